/*
 * Computes the physical parameters of a material at a temperature and an alloy content from the
 * values stored in its database record. A query usually passes through a crystal-specific hook,
 * which picks the stored fields it needs and combines the results, and each field goes through
 * interpolate, where the composition class mixes the values of the constituents. The getters
 * select the field, so one composition rule serves every parameter. Alloys work only after
 * setDependencies has resolved their constituents, because interpolate reads them by slot number.
 * The check functions repeat the path in reverse: from a bad interpolated value back to the binary
 * records, or the bowing, that caused it.
 */
#include "database/material_db.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/global_in.hpp"
#include "input/keywords.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// Parameter getters: one stored field of a record.
constexpr ParameterGetter latticeA = [](const MaterialDb& m, int) { return m.lattice_consts.a; };
// The unnamed second argument is the index that interpolate passes on to every getter. These
// fields exist once per record, so the index is ignored and callers pass 0.
constexpr ParameterGetter latticeC = [](const MaterialDb& m, int) { return m.lattice_consts.c; };
constexpr ParameterGetter expansionA = [](const MaterialDb& m, int) { return m.lattice_consts.a_expansion; };
constexpr ParameterGetter expansionC = [](const MaterialDb& m, int) { return m.lattice_consts.c_expansion; };
constexpr ParameterGetter staticA = [](const MaterialDb& m, int) { return m.dielectric_consts.static_a; };
constexpr ParameterGetter staticC = [](const MaterialDb& m, int) { return m.dielectric_consts.static_c; };
constexpr ParameterGetter opticalA = [](const MaterialDb& m, int) { return m.dielectric_consts.optical_a; };
constexpr ParameterGetter opticalC = [](const MaterialDb& m, int) { return m.dielectric_consts.optical_c; };
constexpr ParameterGetter c11 = [](const MaterialDb& m, int) { return m.elastic_consts.c11; };
constexpr ParameterGetter c12 = [](const MaterialDb& m, int) { return m.elastic_consts.c12; };
constexpr ParameterGetter c13 = [](const MaterialDb& m, int) { return m.elastic_consts.c13; };
constexpr ParameterGetter c33 = [](const MaterialDb& m, int) { return m.elastic_consts.c33; };
constexpr ParameterGetter c44 = [](const MaterialDb& m, int) { return m.elastic_consts.c44; };
constexpr ParameterGetter e14 = [](const MaterialDb& m, int) { return m.piezoelectric_consts.e14; };
constexpr ParameterGetter e15 = [](const MaterialDb& m, int) { return m.piezoelectric_consts.e15; };
constexpr ParameterGetter e31 = [](const MaterialDb& m, int) { return m.piezoelectric_consts.e31; };
constexpr ParameterGetter e33 = [](const MaterialDb& m, int) { return m.piezoelectric_consts.e33; };
constexpr ParameterGetter pyro = [](const MaterialDb& m, int) { return m.pyroelectric_const; };

// Here the index is a band type. The lookup goes through band, so for BandX the value comes from
// the Delta group when the record gives one, and an unknown type ends the run.
constexpr ParameterGetter massL = [](const MaterialDb& m, int t) { return m.band(t).mass_l; };
constexpr ParameterGetter massT = [](const MaterialDb& m, int t) { return m.band(t).mass_t; };
constexpr ParameterGetter gap = [](const MaterialDb& m, int t) { return m.band(t).bandgap; };
constexpr ParameterGetter gapAlpha = [](const MaterialDb& m, int t) { return m.band(t).bandgap_alpha; };
constexpr ParameterGetter gapBeta = [](const MaterialDb& m, int t) { return m.band(t).bandgap_beta; };
constexpr ParameterGetter gL = [](const MaterialDb& m, int t) { return m.band(t).g_l; };
constexpr ParameterGetter gT = [](const MaterialDb& m, int t) { return m.band(t).g_t; };

// Conduction-valley deformation potentials of the valley of band type t.
constexpr ParameterGetter cbAbsolute = [](const MaterialDb& m, int t) {
    // Valence band types stop here, although band accepts them: these fields belong to conduction
    // valleys.
    return m.conductionValley(t).defpot_absolute;
};
constexpr ParameterGetter cbAbsoluteL = [](const MaterialDb& m, int t) {
    return m.conductionValley(t).defpot_absolute_l;
};
constexpr ParameterGetter cbAbsoluteT = [](const MaterialDb& m, int t) {
    return m.conductionValley(t).defpot_absolute_t;
};
constexpr ParameterGetter cbUniaxial = [](const MaterialDb& m, int t) {
    return m.conductionValley(t).defpot_uniaxial;
};

constexpr ParameterGetter bandoffset = [](const MaterialDb& m, int) { return m.valence_bands.bandoffset; };
constexpr ParameterGetter vbAbsolute = [](const MaterialDb& m, int) {
    return m.valence_bands.defpot_absolute;
};
constexpr ParameterGetter vbB = [](const MaterialDb& m, int) { return m.valence_bands.defpot_uniaxial_b; };
constexpr ParameterGetter vbD = [](const MaterialDb& m, int) { return m.valence_bands.defpot_uniaxial_d; };
constexpr ParameterGetter deltaSO = [](const MaterialDb& m, int) { return m.valence_bands.delta_SO; };
// The index is a plain array position here, not a band type: 0 to 5 for the deformation potentials
// and 0 to 2 for the splittings below.
constexpr ParameterGetter vbDefpot = [](const MaterialDb& m, int i) {
    return m.valence_bands.defpotentials[static_cast<std::size_t>(i)];
};
constexpr ParameterGetter vbDelta = [](const MaterialDb& m, int i) {
    return m.valence_bands.delta[static_cast<std::size_t>(i)];
};

// A field of one k.p group.
template <auto Group, auto Field> double kpField(const MaterialDb& m, int) {
    return (m.*Group).*Field;
}
// The field is a template argument, so every field gets a function of its own. A plain function
// address can then serve as the getter, with no captured state.
template <auto Field> constexpr ParameterGetter kp6 = &kpField<&MaterialDb::kp_6_bands, Field>;
template <auto Field> constexpr ParameterGetter kp8 = &kpField<&MaterialDb::kp_8_bands, Field>;

// A per-carrier field of one mobility model; the index is the carrier.
template <auto Group, auto Field> double mobilityField(const MaterialDb& m, int carrier) {
    // Carrier 0 is the electron and 1 the hole, as in the messages of the mobility checks.
    return (m.*Group).carrier[static_cast<std::size_t>(carrier)].*Field;
}
template <auto Field>
constexpr ParameterGetter constantP = &mobilityField<&MaterialDb::mobility_constant, Field>;
template <auto Field>
constexpr ParameterGetter masettiP = &mobilityField<&MaterialDb::mobility_masetti, Field>;
template <auto Field> constexpr ParameterGetter aroraP = &mobilityField<&MaterialDb::mobility_arora, Field>;
template <auto Field>
constexpr ParameterGetter minimosP = &mobilityField<&MaterialDb::mobility_minimos, Field>;

constexpr ParameterGetter tauN = [](const MaterialDb& m, int) { return m.recombination_params.SRH.tau_n; };
constexpr ParameterGetter nrefN = [](const MaterialDb& m, int) { return m.recombination_params.SRH.nref_n; };
constexpr ParameterGetter tauP = [](const MaterialDb& m, int) { return m.recombination_params.SRH.tau_p; };
constexpr ParameterGetter nrefP = [](const MaterialDb& m, int) { return m.recombination_params.SRH.nref_p; };
constexpr ParameterGetter augerN = [](const MaterialDb& m, int) { return m.recombination_params.Auger.c_n; };
constexpr ParameterGetter augerP = [](const MaterialDb& m, int) { return m.recombination_params.Auger.c_p; };
constexpr ParameterGetter radiativeC = [](const MaterialDb& m, int) {
    return m.recombination_params.radiative.c;
};

Matrix3 diagonal(double a, double b, double c) {
    Matrix3 m{};
    m(0, 0) = a;
    m(1, 1) = b;
    m(2, 2) = c;
    return m;
}

// In 64 bits: sums of two indices and the magnitude of any index fit.
long long gcd(long long a, long long b) {
    a = std::llabs(a);
    b = std::llabs(b);
    // Euclid's algorithm on the magnitudes. For 12 and -18 the pair runs (12, 18), (18, 12), (12,
    // 6), (6, 0) and gives 6. With one argument 0 the result is the magnitude of the other, and
    // two zeros give 0.
    while (b != 0) {
        const long long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The common divisor of a reduction; indices that reduce to nothing (a zero divisor) cannot name a plane.
long long reductionDivisor(long long a, long long b, long long c, const std::array<int, 3>& hkl,
                           const char* where) {
    // The divisor is 0 only when all three numbers are 0. Otherwise it is positive, so dividing by
    // it keeps the signs of the indices.
    const long long g = gcd(gcd(a, b), c);
    if (g == 0)
        fatalError("ERROR: Miller indices (" + std::to_string(hkl[0]) + ", " + std::to_string(hkl[1]) + ", " +
                   std::to_string(hkl[2]) + ") have no reduced form (" + where + ")!");
    return g;
}

// The three sums are, up to the factor a / 2, the products of the plane normal with the primitive
// vectors from doLatticeVectors. Their divisor tells how many times the indices overcount the
// plane: (1, 1, 1) gives the sums 2, 2, 2 and divisor 2, while (1, 0, 0) gives 1, 1, 0 and divisor
// 1. All three sums vanish only for (0, 0, 0).
long long zincblendeDivisor(const std::array<int, 3>& hkl, const char* where) {
    const long long h = hkl[0], k = hkl[1], l = hkl[2];
    return reductionDivisor(h + k, k + l, h + l, hkl, where);
}

// The hexagonal vectors are themselves primitive, so the indices are reduced directly: (0, 0, 2)
// has divisor 2.
long long wurtziteDivisor(const std::array<int, 3>& hkl, const char* where) {
    return reductionDivisor(hkl[0], hkl[1], hkl[2], hkl, where);
}

// The Varshni gap of band t at T; the band group is selected first, so an unknown t stops there.
double varshniGap(const MaterialDb& m, int t, double T, double x, double y, double z) {
    m.band(t);
    // Gap, alpha and beta are interpolated separately, each with its own bowing, and the
    // temperature law is applied to the results; the gaps of the constituents at T are not mixed.
    // A gap of 1.5 eV with alpha 5e-4 eV/K and beta 200 K gives 1.5 - 5e-4 * 90000 / 500 = 1.41 eV
    // at 300 K.
    return m.interpolate(t, x, y, z, gap) -
           m.interpolate(t, x, y, z, gapAlpha) * T * T / (T + m.interpolate(t, x, y, z, gapBeta));
}

// Being noreturn, it can close the default branch of a switch in functions that must return a
// value.
[[noreturn]] void bandStop(const char* text) {
    fatalStop(std::string("\n") + text + "\n");
}

} // namespace

// ---- The record part ----

MaterialDb::MaterialDb() {
    addEnum("valence", valence, valenceAssignmentTable());
    addGroup("lattice_consts", lattice_consts);
    addGroup("elastic_consts", elastic_consts);
    addGroup("dielectric_consts", dielectric_consts);
    addGroup("piezoelectric_consts", piezoelectric_consts);
    // The default lets a record leave this item out; it then has no pyroelectric polarisation.
    addReal("pyroelectric_const", pyroelectric_const, Units::C / Units::m2).setDefault(0.0);
    addGroup("conduction_bands", conduction_bands);
    addGroup("valence_bands", valence_bands);
    addGroup("kp_6_bands", kp_6_bands);
    addGroup("kp_8_bands", kp_8_bands);
    addGroup("mobility_constant", mobility_constant);
    addGroup("mobility_masetti", mobility_masetti);
    addGroup("mobility_arora", mobility_arora);
    addGroup("mobility_minimos", mobility_minimos);
    addGroup("recombination", recombination_params);
}

// Turns the groups present in the file into bit masks, with the same bits that mobility and
// recombination take as model codes. A record with the constant and the Arora group gets mobility
// mask 1 + 4 = 5. For an alloy these bits say only which bowings its own record gives;
// setDependencies later replaces them by what the constituents support.
void MaterialDb::doPrepare() {
    if (mobility_constant.isLinked()) mobilityModels |= 1;
    if (mobility_masetti.isLinked()) mobilityModels |= 2;
    if (mobility_arora.isLinked()) mobilityModels |= 4;
    if (mobility_minimos.isLinked()) mobilityModels |= 8;
    if (recombination_params.SRH.isLinked()) recombinationModels |= 1;
    if (recombination_params.Auger.isLinked()) recombinationModels |= 2;
    if (recombination_params.radiative.isLinked()) recombinationModels |= 4;
}

void MaterialDb::print() const {
    std::ostream& os = out::stream();
    os << std::string(34, '-') << std::endl;
    os << "name: " << getName() << std::endl;
    os << "valence: " << toText(KeywordTable::ValenceAssignment, valence) << std::endl;
    lattice_consts.print();
    dielectric_consts.print();
    elastic_consts.print();
    piezoelectric_consts.print();
    os << "pyroelectric_const: " << pyroelectric_const << std::endl;
    conduction_bands.print();
    valence_bands.print();
    kp_6_bands.print();
    kp_8_bands.print();
    mobility_constant.print();
    // The groups tested here and below may be absent from a record, and are then left out of the
    // listing.
    if (mobility_masetti.isLinked()) mobility_masetti.print();
    if (mobility_arora.isLinked()) mobility_arora.print();
    if (mobility_minimos.isLinked()) mobility_minimos.print();
    if (recombination_params.isLinked()) recombination_params.print();
}

double MaterialDb::varshniGapAt(int band, double T, double x, double y, double z) const {
    return semquill::varshniGap(*this, band, T, x, y, z);
}

namespace {

// The binary records behind a material: itself for a binary, else those of its constituents, through the
// ternaries of a quaternary; each once.
void binaryRecords(const MaterialDb& m, std::vector<const MaterialDb*>& out) {
    if (m.kind & KindBinary) {
        // Binaries are compared by address. A quaternary meets the same binary again through its
        // ternaries, and a message should name it once, in the order of first appearance.
        if (std::find(out.begin(), out.end(), &m) == out.end()) out.push_back(&m);
        return;
    }
    // Bowing records are passed over because they hold corrections, not values of a material. A
    // slot without a record is skipped too.
    for (const CompMaterialDb* c : dynamic_cast<const CompMaterialDb&>(m).constituents)
        if (c && !(c->kind & KindBowing)) binaryRecords(*c, out);
}

std::string storedLocation(const MaterialDb& record, const MaterialDb::StoredValue& v) {
    // A linked group can point to the place of the item in the file. Without one the value did not
    // come from the file, so the text names the record instead.
    if (v.group->isLinked()) return v.group->itemLocation(v.item, formatG(v.value));
    return "the material's record (" + record.groupLocation() + "), which gives no value, so it is 0";
}

// Where the records behind m at (x, y, z) give a value: `items` of every binary record (the places of its
// items) and, for an alloy, its composition and its own record, whose bowing enters too.
template <class Items>
std::string recordsLocation(const MaterialDb& m, double x, double y, double z, Items items) {
    std::vector<const MaterialDb*> records;
    binaryRecords(m, records);
    std::string text;
    const bool alloy = !(m.kind & KindBinary);
    // For an alloy the text reads: the alloy with its content, "through" the binaries separated by
    // semicolons, and at the end its own record. For a binary only the single record entry
    // remains.
    if (alloy) text = "material '" + m.getName() + "'" + m.alloyText(x, y, z) + " through ";
    for (std::size_t i = 0; i < records.size(); ++i)
        text += std::string(i == 0 ? "" : "; ") + "material '" + records[i]->getName() + "', " +
                items(*records[i]);
    if (alloy) text += "; and the bowing of its own record, " + m.groupLocation();
    return text;
}

} // namespace

bool MaterialDb::givesValue(StoredValue (*stored)(const MaterialDb& record, int index), int index) const {
    std::vector<const MaterialDb*> records;
    binaryRecords(*this, records);
    // Every binary behind the material has to give the item in a linked group; one binary without
    // it makes the answer false. Bowing is not asked for.
    return std::all_of(records.begin(), records.end(), [&](const MaterialDb* r) {
        const StoredValue v = stored(*r, index);
        return v.given && v.group->isLinked();
    });
}

std::string MaterialDb::alloyText(double x, double y, double z) const {
    // A binary has no content to report. The text for an alloy starts with a space, so callers
    // append it directly to the quoted name.
    if (kind & KindBinary) return "";
    return " at alloy content (" + formatG(x) + ", " + formatG(y) + ", " + formatG(z) + ")";
}

// Ends the run with a message that traces a bad interpolated value to its origin. The value must
// come in the same unit that the stored function uses, because both appear in one text. The stored
// function is also what re-reads the item from every binary record.
void MaterialDb::refuseNonPositive(const std::string& what, double value, double x, double y, double z,
                                   StoredValue (*stored)(const MaterialDb& record, int index), int index,
                                   const std::string& caller, bool zeroAllowed) const {
    std::string text = "ERROR: " + what + " of material '" + getName() + "'";
    text += alloyText(x, y, z);
    text += " is " + formatG(value) + ", but it must be " + (zeroAllowed ? "0 or above: " : "positive: ");
    std::vector<const MaterialDb*> records;
    binaryRecords(*this, records);
    std::vector<std::string> places;
    for (const MaterialDb* r : records) {
        const StoredValue v = stored(*r, index);
        // The comparison is negated so that a NaN counts as a bad value as well.
        if (!(zeroAllowed ? v.value >= 0 : v.value > 0))
            places.push_back("material '" + r->getName() + "', " + storedLocation(*r, v));
    }
    // All binaries are acceptable on their own, so the bowing alone has pushed the value down. Two
    // binaries with the value 1 and a bowing of 8 give 0.5 + 0.5 - 0.25 * 8 = -1 at content 0.5.
    // The stored function applied to the alloy itself then reads that bowing.
    if (places.empty()) {
        const StoredValue v = stored(*this, index);
        text += "the bowing of the alloy's record takes it there, " + storedLocation(*this, v);
    } else {
        for (std::size_t i = 0; i < places.size(); ++i)
            text += (i == 0 ? "" : "; ") + places[i];
    }
    fatalError(text + " (" + caller + ")!");
}

namespace {

// The dielectric items of a record: index 0 static_a, 1 static_c, 2 optical_a, 3 optical_c.
MaterialDb::StoredValue dielectricItem(const MaterialDb& record, int index) {
    const DielectricConstsG& d = record.dielectric_consts;
    switch (index) {
    case 0:
        return {&d, "static_a", d.static_a};
    case 1:
        return {&d, "static_c", d.static_c};
    case 2:
        return {&d, "optical_a", d.optical_a};
    default:
        return {&d, "optical_c", d.optical_c};
    }
}

} // namespace

// Checks the diagonal in order and ends the run at the first element that is not positive. The
// tensor must already be interpolated at the same content (x, y, z), since the message repeats
// that content.
void MaterialDb::checkDielectricTensor(const Matrix3& eps, bool optical, double x, double y, double z,
                                       const std::string& caller) const {
    for (int i = 0; i < 3; ++i) {
        const double e = eps(i, i);
        // Written as a test for the good case, so that NaN falls through to the refusal.
        if (e > 0) continue;
        // The c element is the last diagonal element of a wurtzite tensor; every other is the a element.
        const int index = (optical ? 2 : 0) + (crystal == CrystalWurtzite && i == 2 ? 1 : 0);
        refuseNonPositive(std::string(optical ? "The high-frequency" : "The static") + " dielectric constant",
                          e, x, y, z, dielectricItem, index, caller);
    }
}

namespace {

// The mumax item of a carrier of the constant or the Masetti mobility model of a record, in cm^2/Vs.
template <class G> MaterialDb::StoredValue mumaxItem(const G& group, int carrier) {
    // The returned pointer refers to the carrier's group inside the record, so the record must
    // outlive the result.
    const auto& p = group.carrier[static_cast<std::size_t>(carrier)];
    return {&p, "mumax", p.mumax / (Units::cm2 / Units::s)};
}
MaterialDb::StoredValue constantMumax(const MaterialDb& record, int carrier) {
    return mumaxItem(record.mobility_constant, carrier);
}
MaterialDb::StoredValue masettiMumax(const MaterialDb& record, int carrier) {
    return mumaxItem(record.mobility_masetti, carrier);
}

} // namespace

void MaterialDb::checkMobilityScale(int model, int carrier, double x, double y, double z,
                                    const char* caller) const {
    // Only the constant and the Masetti model have a mumax; for the other model codes nothing is
    // checked here.
    if (model != 1 && model != 2) return;
    // The interpolated value is tested, not the stored ones: a strong bowing can make mumax
    // negative between two binaries with positive values.
    const double mumax = model == 1
                             ? interpolate(carrier, x, y, z, constantP<&MobilityConstantParamsG::mumax>)
                             : interpolate(carrier, x, y, z, masettiP<&MobilityMasettiParamsG::mumax>);
    if (mumax > 0) return;
    // A mobility of 0 or below lets no current flow or drives it against the field: the current equations
    // then take a run of unconverged bias steps.
    refuseNonPositive(std::string(carrier == 0 ? "The electron" : "The hole") + " mobility mumax of model '" +
                          (model == 1 ? "constant" : "masetti") + "'",
                      mumax / (Units::cm2 / Units::s), x, y, z, model == 1 ? constantMumax : masettiMumax,
                      carrier, caller);
}

namespace {

// The SRH lifetimes of a record, in s: index 0 tau_n, 1 tau_p.
MaterialDb::StoredValue srhLifetime(const MaterialDb& record, int index) {
    const SrhG& srh = record.recombination_params.SRH;
    return index == 0 ? MaterialDb::StoredValue{&srh, "tau_n", srh.tau_n / Units::s}
                      : MaterialDb::StoredValue{&srh, "tau_p", srh.tau_p / Units::s};
}

} // namespace

void MaterialDb::checkSrhLifetimes(const SrhParameters& s, double x, double y, double z,
                                   const char* caller) const {
    if (s.tauN > 0 && s.tauP > 0) return;
    // With both lifetimes bad, tau_n is the one reported; tau_p is chosen only when tau_n is
    // positive.
    const int index = s.tauN > 0 ? 1 : 0;
    refuseNonPositive(std::string("The SRH lifetime ") + (index == 0 ? "tau_n" : "tau_p"),
                      (index == 0 ? s.tauN : s.tauP) / Units::s, x, y, z, srhLifetime, index, caller);
}

void MaterialDb::checkMobilityIsFinite(double mu, int model, int carrier, double T, double N, double x,
                                       double y, double z, const std::string& temperatureLocation,
                                       const char* caller) const {
    if (std::isfinite(mu)) return;
    // Evaluates the same model, carrier, doping and content at another temperature, so the search
    // below varies nothing but T.
    const auto finiteAt = [&](double t) { return std::isfinite(mobility(model, carrier, t, N, x, y, z)); };
    std::string text = std::string("ERROR: The ") + (carrier == 0 ? "electron" : "hole") +
                       " mobility of model '" + lowered(toText(KeywordTable::MobilityModel, model)) +
                       "' of material '" + getName() + "'";
    text += alloyText(x, y, z);
    text += " is " + formatG(mu / (Units::cm2 / Units::s)) + " cm^2/Vs at " + temperatureLocation;
    // The search needs one end where the mobility is finite and one where it is not. At 300 K or
    // above, or when 300 K is not finite either, the message stays without a limit.
    if (T < 300 && finiteAt(300)) {
        // Bisection of log T between the temperature and 300 K, where the mobility is finite.
        double low = std::log(T), high = std::log(300.0);
        // At every step the mobility is not finite at low and finite at high. From 1 K the
        // interval in log T is about 5.7 wide and falls below 1e-9 after 33 halvings. The cap of
        // 200 ends the loop where halving cannot narrow the interval, as for T = 0, whose
        // logarithm is minus infinity.
        for (int i = 0; i < 200 && high - low > 1e-9; ++i) {
            const double mid = (low + high) / 2;
            (finiteAt(std::exp(mid)) ? high : low) = mid;
        }
        // The limit is taken from high, the end at which the mobility was found finite.
        text += ": its temperature law, a power of T / 300 K, leaves the range of the numbers the program "
                "computes with; the mobility is finite above " +
                formatG(roundedToPrinted(std::exp(high), true)) + " K";
    }
    fatalError(text + " (" + caller + ")!");
}

namespace {

// The elastic items of a record, in GPa, by the index of MaterialDb::elasticConstants: 0 c11, 1 c12, 2 c44,
// 3 c13, 4 c33.
MaterialDb::StoredValue elasticItem(const MaterialDb& record, int index) {
    const ElasticConstsG& e = record.elastic_consts;
    switch (index) {
    case 0:
        return {&e, "c11", e.c11 / Units::GPa};
    case 1:
        return {&e, "c12", e.c12 / Units::GPa};
    case 2:
        return {&e, "c44", e.c44 / Units::GPa};
    case 3:
        return {&e, "c13", e.c13 / Units::GPa};
    default:
        return {&e, "c33", e.c33 / Units::GPa};
    }
}

} // namespace

// Expects the array in the order elasticConstants returns, since the same index selects the value
// here and the item in the message. A zincblende record passes with c33 at 0, as that element is
// tested for wurtzite alone.
void MaterialDb::checkElasticConstants(const std::array<double, 5>& c, double x, double y, double z,
                                       const std::string& caller) const {
    // A crystal is stable only when its diagonal stiffnesses c11, c44 (and c33 of a wurtzite crystal) are
    // positive; one of 0 divides by 0 in the pseudomorphic strain.
    for (const int index : {0, 2, 4}) {
        if (index == 4 && crystal != CrystalWurtzite) continue;
        const double value = c[static_cast<std::size_t>(index)];
        if (value > 0) continue;
        refuseNonPositive("The elastic constant " + elasticItem(*this, index).item, value / Units::GPa, x, y,
                          z, elasticItem, index, caller);
    }
}

// Returns a reference into this record, with the raw stored values; for an alloy these are
// bowings. Interpolated values come through interpolate, whose getters call this on each
// constituent.
const BandG& MaterialDb::band(int bandType) const {
    switch (bandType) {
    case BandGamma:
    case BandX:
    case BandL:
        return conductionValley(bandType);
    case BandHH:
        return valence_bands.HH;
    case BandLH:
        return valence_bands.LH;
    case BandSO:
        return valence_bands.SO;
    default:
        bandStop("ERROR: Unknown band type (MaterialDb::band)!");
    }
}

const CbBandG& MaterialDb::conductionValley(int bandType) const {
    switch (bandType) {
    case BandGamma:
        return conduction_bands.Gamma;
    case BandX:
        // A record describes this valley either as Delta or as X, and delta_given decides which
        // group answers for BandX. setDependencies makes an alloy and its constituents agree on
        // the choice, so an interpolation does not mix the two.
        return conduction_bands.delta_given ? conduction_bands.Delta : conduction_bands.X;
    case BandL:
        return conduction_bands.L;
    default:
        bandStop("ERROR: Unknown band type (MaterialDb::band)!");
    }
}

// The stored constants hold at 300 K and change linearly with temperature. Constants and expansion
// coefficients are interpolated first and combined afterwards: 5.65 with a coefficient of 4e-5 per
// K becomes 5.65 + 100 * 4e-5 = 5.654 at 400 K.
std::array<double, 3> MaterialDb::latticeConstants(double T, double x, double y, double z) const {
    const std::array<double, 3> expansion = doThermalExpansion(x, y, z);
    std::array<double, 3> constants = doLatticeConstants(x, y, z);
    for (std::size_t i = 0; i < 3; ++i)
        constants[i] = (T - 300) * expansion[i] + constants[i];
    return constants;
}

Matrix3 MaterialDb::latticeVectors(double T, double x, double y, double z) const {
    return doLatticeVectors(latticeConstants(T, x, y, z));
}

// The spacing is computed from the constants at T, so thermal expansion is included.
double MaterialDb::layerSpacing(const std::array<int, 3>& hkl, double T, double x, double y, double z) const {
    return doLayerSpacing(hkl, latticeConstants(T, x, y, z));
}

// Like its neighbours, this forwards to a hook that the crystal classes implement; the number of
// independent elements depends on the crystal.
Matrix3 MaterialDb::staticDielectricTensor(double x, double y, double z) const {
    return doStaticDielectricTensor(x, y, z);
}

Matrix3 MaterialDb::opticalDielectricTensor(double x, double y, double z) const {
    return doOpticalDielectricTensor(x, y, z);
}

// The order c11, c12, c44, c13, c33 is a contract with elasticItem and checkElasticConstants,
// which address the same five by index. c44 comes before the two constants that only the wurtzite
// check uses.
std::array<double, 5> MaterialDb::elasticConstants(double x, double y, double z) const {
    return {interpolate(0, x, y, z, c11), interpolate(0, x, y, z, c12), interpolate(0, x, y, z, c44),
            interpolate(0, x, y, z, c13), interpolate(0, x, y, z, c33)};
}

std::array<double, 2> MaterialDb::deformationPotentialsCb(int band, double x, double y, double z) const {
    return doDeformationPotentialsCb(band, x, y, z);
}

std::array<double, 7> MaterialDb::deformationPotentialsVb(double x, double y, double z) const {
    return doDeformationPotentialsVb(x, y, z);
}

std::array<double, 3> MaterialDb::piezoelectricConstants(double x, double y, double z) const {
    return doPiezoelectricConstants(x, y, z);
}

// Needs no hook, because one item serves both crystal structures; a record that omits it
// contributes the default 0.
double MaterialDb::pyroelectricConstant(double x, double y, double z) const {
    return interpolate(0, x, y, z, pyro);
}

std::array<double, 3> MaterialDb::valenceBandSplittings(double x, double y, double z) const {
    return doValenceBandSplittings(x, y, z);
}

std::array<double, 14> MaterialDb::kp6Parameters(double x, double y, double z) const {
    return doKp6Parameters(x, y, z);
}

namespace {

// The Kane energy E_P of the 8-band group of a zincblende record, in eV.
MaterialDb::StoredValue kaneEnergyItem(const MaterialDb& record, int) {
    return {&record.kp_8_bands, "E_P", record.kp_8_bands.E_P / Units::eV};
}

} // namespace

// Names the places of both E_P and S for every binary behind the material, for messages about the
// 8-band conduction band.
std::string MaterialDb::kaneItemsLocation(double x, double y, double z) const {
    return recordsLocation(*this, x, y, z, [](const MaterialDb& r) {
        const StoredValue ep = kaneEnergyItem(r, 0), s = {&r.kp_8_bands, "S", r.kp_8_bands.S};
        return storedLocation(r, ep) + " and " + storedLocation(r, s);
    });
}

std::string MaterialDb::mobilityItemsLocation(int model, int carrier, double x, double y, double z) const {
    return recordsLocation(*this, x, y, z, [model, carrier](const MaterialDb& r) {
        const auto c = std::size_t(carrier);
        // The first two models point to their mumax item. The other two have no single scale item,
        // so the location of the carrier's whole group is given.
        switch (model) {
        case 1:
            return storedLocation(r, constantMumax(r, carrier));
        case 2:
            return storedLocation(r, masettiMumax(r, carrier));
        case 4:
            return r.mobility_arora.carrier[c].groupLocation();
        default:
            return r.mobility_minimos.carrier[c].groupLocation();
        }
    });
}

// How far the split-off band lies above the heavy and light hole bands. doBandOffset puts it at
// top - delta, so only a negative delta_SO raises it: -0.1 eV gives 0.1 eV, and a positive one
// gives 0.
double MaterialDb::splitOffRise(double x, double y, double z) const {
    if (crystal != CrystalZincblende) return 0;
    const double delta = interpolate(0, x, y, z, deltaSO);
    return delta < 0 ? -delta : 0;
}

std::string MaterialDb::splitOffItemsLocation(double x, double y, double z) const {
    return recordsLocation(*this, x, y, z, [](const MaterialDb& r) {
        return storedLocation(r, {&r.valence_bands, "delta_SO", r.valence_bands.delta_SO / Units::eV});
    });
}

std::array<double, 14> MaterialDb::kp8Parameters(double x, double y, double z) const {
    // The Kane parameter P is the root of E_P: a negative E_P gives no real root (an E_P of 0 is a model
    // without coupling of the conduction and valence bands, P = 0).
    if (crystal == CrystalZincblende) {
        // The interpolated E_P is checked, because bowing can take it below 0 although the
        // binaries are positive. This must precede doKp8Parameters, which takes the square root.
        // The final argument true lets an E_P of 0 pass.
        const double ep = interpolate(0, x, y, z, kp8<&Kp8G::E_P>);
        if (!(ep >= 0))
            refuseNonPositive("The Kane energy E_P", ep / Units::eV, x, y, z, kaneEnergyItem, 0,
                              "MaterialDb::kp8Parameters", true);
    }
    return doKp8Parameters(x, y, z);
}

double MaterialDb::bandOffset(int band, double T, double x, double y, double z) const {
    return doBandOffset(band, T, x, y, z);
}

std::array<double, 3> MaterialDb::inverseMassTensor(int band, double x, double y, double z) const {
    const double l = 1 / interpolate(band, x, y, z, massL);
    const double t = 1 / interpolate(band, x, y, z, massT);
    return {l, t, t};
}

// Same order as inverseMassTensor, longitudinal and then twice transverse, but the values are used
// as stored, without inversion.
std::array<double, 3> MaterialDb::gFactor(int band, double x, double y, double z) const {
    const double l = interpolate(band, x, y, z, gL);
    const double t = interpolate(band, x, y, z, gT);
    return {l, t, t};
}

// ---- Transport ----

double MaterialDb::mobility(int model, int carrier, double T, double N, double x, double y, double z) const {
    // The model is a single bit of the mask that doPrepare collected and setDependencies narrowed
    // for alloys. Code 0 or a model without parameters ends the run here, before missing
    // parameters could be read as zeros.
    if ((model & mobilityModels) == 0)
        fatalError("ERROR: Mobility model '" + toText(KeywordTable::MobilityModel, model) +
                   "' not supported for material '" + getName() + "'!");
    switch (model) {
    case 1:
        return mobilityConstant(carrier, T, x, y, z);
    case 2:
        return mobilityMasetti(carrier, T, N, x, y, z);
    case 4:
        return mobilityArora(carrier, T, N, x, y, z);
    case 8:
        return mobilityMinimos(carrier, T, N, x, y, z);
    default:
        return 0;
    }
}

double MaterialDb::mobilityConstant(int carrier, double T, double x, double y, double z) const {
    using P = MobilityConstantParamsG;
    // The sign is turned in the formula, so a positive stored exponent lowers the mobility with
    // temperature. With mumax 8500 and exponent 2, at 600 K the result is 8500 / 4 = 2125.
    return interpolate(carrier, x, y, z, constantP<&P::mumax>) *
           std::pow(T / 300, -interpolate(carrier, x, y, z, constantP<&P::exponent>));
}

double MaterialDb::mobilityMasetti(int carrier, double T, double N, double x, double y, double z) const {
    using P = MobilityMasettiParamsG;
    const auto p = [&](ParameterGetter getter) { return interpolate(carrier, x, y, z, getter); };
    // The doping divides in two places below. The tiny floor keeps these quotients defined for
    // undoped material and replaces a negative N as well.
    const double floor = 1e-10 / Units::cm3;
    const double Nf = N > floor ? N : floor;
    double e = -p(masettiP<&P::pc>) / Nf;
    // Keeps exp within the range of a double, which ends near exp(709). In undoped material a
    // positive pc divided by the floor gives a huge negative exponent; clamped to -650 it makes
    // the mumin1 term practically 0.
    if (!(e < 650)) e = 650;
    if (!(e > -650)) e = -650;
    const double t = T / 300;
    // Only the mumax part depends on temperature. At N = cr the middle term has half its
    // low-doping value, and the last term, which lowers the mobility at very high doping, reaches
    // half of mu1 at N = cs.
    return p(masettiP<&P::mumin1>) * std::exp(e) +
           (p(masettiP<&P::mumax>) * std::pow(t, -p(masettiP<&P::exponent>)) - p(masettiP<&P::mumin2>)) /
               (1 + std::pow(Nf / p(masettiP<&P::cr>), p(masettiP<&P::alpha>))) -
           p(masettiP<&P::mu1>) / (1 + std::pow(p(masettiP<&P::cs>) / Nf, p(masettiP<&P::beta>)));
}

double MaterialDb::mobilityArora(int carrier, double T, double N, double x, double y, double z) const {
    using P = MobilityAroraParamsG;
    const auto p = [&](ParameterGetter getter) { return interpolate(carrier, x, y, z, getter); };
    // Every parameter is scaled by its own power of T / 300, so at 300 K the stored values enter
    // unchanged. With positive a and n0, undoped material then has mumin + mud, and N = n0 gives
    // mumin + mud / 2. N must be 0 or above, as pow of a negative base with a fractional exponent
    // is NaN.
    const double t = T / 300;
    return p(aroraP<&P::mumin>) * std::pow(t, p(aroraP<&P::alm>)) +
           p(aroraP<&P::mud>) * std::pow(t, p(aroraP<&P::ald>)) /
               (1 + std::pow(N / (p(aroraP<&P::n0>) * std::pow(t, p(aroraP<&P::aln>))),
                             p(aroraP<&P::a>) * std::pow(t, p(aroraP<&P::ala>))));
}

double MaterialDb::mobilityMinimos(int carrier, double T, double N, double x, double y, double z) const {
    using P = MobilityMinimosParamsG;
    const auto p = [&](ParameterGetter getter) { return interpolate(carrier, x, y, z, getter); };
    const double t = T / 300;
    const double muL = p(minimosP<&P::muL300>) * std::pow(t, p(minimosP<&P::muLexpT>));
    // The lower limit follows one power law above TSwitch and another below it. The factor
    // (2/3)^muLIexpTabove is the upper law at 200 K, since 200 / 300 = 2/3, and the lower law
    // continues from there in T / 200. Both branches therefore agree at 200 K.
    const double muLI = T >= p(minimosP<&P::TSwitch>)
                            ? p(minimosP<&P::muLImin300>) * std::pow(t, p(minimosP<&P::muLIexpTabove>))
                            : p(minimosP<&P::muLImin300>) *
                                  std::pow(2.0 / 3.0, p(minimosP<&P::muLIexpTabove>)) *
                                  std::pow(T / 200, p(minimosP<&P::muLIexpTbelow>));
    const double cref = p(minimosP<&P::Cref300>) * std::pow(t, p(minimosP<&P::CrefexpT>));
    const double alpha = p(minimosP<&P::alpha300>) * std::pow(t, p(minimosP<&P::alphaexpT>));
    // Falls from muL in undoped material towards muLI at high doping; at N = cref the result is
    // the mean of the two.
    return muLI + (muL - muLI) / (1 + std::pow(N / cref, alpha));
}

// Gathers the four interpolated values in the order lifetime and reference density of electrons,
// then of holes. The rate and checkSrhLifetimes both work on this bundle.
MaterialDb::SrhParameters MaterialDb::srhParameters(double x, double y, double z) const {
    return {interpolate(0, x, y, z, tauN), interpolate(0, x, y, z, nrefN), interpolate(0, x, y, z, tauP),
            interpolate(0, x, y, z, nrefP)};
}

double MaterialDb::recombinationSrh(double N, const RecombinationDensities& d, double x, double y,
                                    double z) const {
    return recombinationSrh(N, d, srhParameters(x, y, z));
}

double MaterialDb::recombinationAuger(const RecombinationDensities& d, double x, double y, double z) const {
    const double r =
        (interpolate(0, x, y, z, augerN) * d.n + interpolate(0, x, y, z, augerP) * d.p) * d.excess;
    // The excess n p - ni^2 is negative where carriers are depleted. The rate is cut at 0 there,
    // so this process does not report generation: n = 2, p = 3, ni = 3 has the excess -3 and gives
    // 0.
    return r < 0 ? 0 : r;
}

double MaterialDb::recombinationRadiative(const RecombinationDensities& d, double x, double y,
                                          double z) const {
    const double r = interpolate(0, x, y, z, radiativeC) * d.excess;
    return r < 0 ? 0 : r;
}

double MaterialDb::recombinationSrh(double N, double n, double p, double ni, double x, double y,
                                    double z) const {
    // The fourth member is the excess n p - ni^2. It is 0 in equilibrium; the density overloads
    // take it ready-made, so this is the place where it is formed from plain densities.
    return recombinationSrh(N, {n, p, ni, n * p - ni * ni}, x, y, z);
}

double MaterialDb::recombinationAuger(double n, double p, double ni, double x, double y, double z) const {
    return recombinationAuger({n, p, ni, n * p - ni * ni}, x, y, z);
}

double MaterialDb::recombinationRadiative(double n, double p, double ni, double x, double y, double z) const {
    return recombinationRadiative({n, p, ni, n * p - ni * ni}, x, y, z);
}

double MaterialDb::recombination(int models, double N, double n, double p, double ni, double x, double y,
                                 double z) const {
    // Here models may combine several bits, and all of them must be supported, whereas mobility
    // takes one. With only SRH supported, the request 5 (SRH and radiative) leaves bit 4 over and
    // ends the run. A request of 0 passes and gives the rate 0.
    if ((models & ~recombinationModels) != 0)
        fatalError("ERROR: Some selected recombination model(s) not supported for material '" + getName() +
                   "'!");
    double sum = 0;
    if (models & 1) sum += recombinationSrh(N, n, p, ni, x, y, z);
    if (models & 2) sum += recombinationAuger(n, p, ni, x, y, z);
    if (models & 4) sum += recombinationRadiative(n, p, ni, x, y, z);
    return sum;
}

// ---- Constituents ----

void CompMaterialDb::declareConstituents(const std::vector<const char*>& keys) {
    // The vector gets its full size before the loop, because addString is handed each element to
    // be filled later from the file, and growing the vector afterwards would move the strings. The
    // order of the keys fixes the slot numbers that interpolate and checkConstituents use.
    constituentNames.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        addString(keys[i], constituentNames[i]);
}

void CompMaterialDb::printConstituents(const std::vector<const char*>& labels) const {
    std::ostream& os = out::stream();
    for (std::size_t i = 0; i < labels.size(); ++i)
        os << labels[i] << constituentNames[i] << std::endl;
}

// Resolves the constituent names to records of the list, checks that they fit this alloy and
// settles which models it supports. It appends to constituents, so it must run once per alloy, and
// after the ternaries it builds on, whose masks and band choice it reads.
void CompMaterialDb::setDependencies(const std::vector<std::unique_ptr<MaterialDb>>& materials) {
    // All bits set is the neutral start for the intersections below.
    int mobilityMask = ~0, recombinationMask = ~0;
    const std::string& alloy = getName();
    for (const std::string& slot : constituentNames) {
        const CompMaterialDb* found = nullptr;
        for (const std::unique_ptr<MaterialDb>& record : materials)
            if (record->hasName(slot)) {
                // A record of another class gives a null pointer, and the slot is then reported as
                // not found.
                found = dynamic_cast<const CompMaterialDb*>(record.get());
                break;
            }
        if (!found)
            fatalError("ERROR: Constituent '" + slot + "' for material '" + alloy +
                       "' not found (CompMaterialDb::setDependencies)!");
        // Appended in slot order, so constituents[i] is the record named by constituentNames[i];
        // later code relies on the two running in parallel.
        constituents.push_back(found);
        // Bowing records add to the set of models for which this alloy has corrections, while the
        // other constituents narrow the set that can be interpolated at all.
        if (found->kind == KindBowing) {
            mobilityModels |= found->mobilityModels;
            recombinationModels |= found->recombinationModels;
        } else {
            mobilityMask &= found->mobilityModels;
            recombinationMask &= found->recombinationModels;
        }
        if (found->valence != valence)
            fatalError("ERROR: Constituent '" + slot + "' of material '" + alloy +
                       "' has incompatible valence (CompMaterialDb::setDependencies)!");
        if (found->crystal != crystal)
            fatalError("ERROR: Constituent '" + slot + "' of material '" + alloy +
                       "' has incompatible crystal structure (CompMaterialDb::setDependencies)!");
        // The alloy's own Delta or X group holds the bowing of that valley. It can correct only
        // constituents that describe the valley in the same way.
        if (conduction_bands.Delta.isLinked() && !found->conduction_bands.delta_given)
            fatalError("ERROR: Material '" + alloy + "' is assumed to be delta, but constituent '" + slot +
                       "' is not (CompMaterialDb::setDependencies)!");
        if (conduction_bands.X.isLinked() && found->conduction_bands.delta_given)
            fatalError("ERROR: Material '" + alloy + "' is assumed to be x, but constituent '" + slot +
                       "' is not (CompMaterialDb::setDependencies)!");
    }
    // A bowing for a model that some constituent lacks has nothing to correct, so it is refused.
    // With constituent masks 3 and 5 the intersection is 1: an alloy that gives bowings for model
    // 1 passes, and one that gives them for model 2 stops here.
    if ((mobilityModels & ~mobilityMask) != 0)
        fatalError("ERROR: Material '" + alloy +
                   "': not all mobility models have been defined for the constituents "
                   "(CompMaterialDb::setDependencies)!");
    // The alloy takes the whole intersection, including models for which its own record gives no
    // bowing; these are then interpolated without that correction.
    mobilityModels = mobilityMask;
    if ((recombinationModels & ~recombinationMask) != 0)
        fatalError("ERROR: Material '" + alloy +
                   "': not all recombination models have been defined for the constituents "
                   "(CompMaterialDb::setDependencies)!");
    recombinationModels = recombinationMask;
    // Runs after the loop, since it reads the resolved records by slot. It prints a line for every
    // unsuitable slot, and the run ends here once.
    if (!checkConstituents())
        fatalError("ERROR: Failed to check constituents of Material '" + alloy +
                   "' (CompMaterialDb::setDependencies)!");
    if (constituents.empty()) return;
    // The choice is taken from the first constituent, and the others must share it.
    // conductionValley then selects the same group in the alloy's record, where the bowing stands,
    // as in the constituents.
    conduction_bands.delta_given = constituents.front()->conduction_bands.delta_given;
    for (std::size_t j = 1; j < constituents.size(); ++j)
        if (constituents[j]->conduction_bands.delta_given != conduction_bands.delta_given)
            fatalError("ERROR: Material '" + alloy + "' has different band structure than constituent '" +
                       constituentNames[j] + "' (CompMaterialDb::setDependencies)!");
}

// ---- Zincblende ----

std::array<double, 3> ZincblendeDb::doLatticeConstants(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, latticeA);
    return {a, a, a};
}

std::array<double, 3> ZincblendeDb::doThermalExpansion(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, expansionA);
    return {a, a, a};
}

Matrix3 ZincblendeDb::doLatticeVectors(const std::array<double, 3>& constants) const {
    // The primitive vectors of the face-centred cubic lattice, a / 2 times (1, 1, 0), (0, 1, 1)
    // and (1, 0, 1). They span a volume of a^3 / 4, a quarter of the cubic cell.
    const double h = constants[0] / 2;
    return Matrix3{{h, h, 0, 0, h, h, h, 0, h}};
}

// Converts cubic indices to indices on the primitive vectors, in the order of doLatticeVectors,
// and removes their common divisor. (1, 1, 1) gives 2, 2, 2 and thus (1, 1, 1); (1, 1, 0) becomes
// (2, 1, 1).
std::array<int, 3> ZincblendeDb::doReducedIndices(const std::array<int, 3>& hkl) const {
    const char* where = "ZincblendeDb::doReducedIndices";
    const long long g = zincblendeDivisor(hkl, where);
    const long long h = hkl[0], k = hkl[1], l = hkl[2];
    const long long reduced[3] = {(h + k) / g, (k + l) / g, (h + l) / g};
    // The sums of two indices can leave the range of the indices themselves.
    for (const long long r : reduced)
        if (r < -maxMillerIndex || r > maxMillerIndex)
            fatalError("ERROR: Miller indices (" + std::to_string(hkl[0]) + ", " + std::to_string(hkl[1]) +
                       ", " + std::to_string(hkl[2]) + ") reduce to indices beyond " +
                       std::to_string(maxMillerIndex) + " (" + where + ")!");
    // The range check above makes the narrowing to int lossless.
    return {int(reduced[0]), int(reduced[1]), int(reduced[2])};
}

double ZincblendeDb::doLayerSpacing(const std::array<int, 3>& hkl,
                                    const std::array<double, 3>& constants) const {
    const double g = double(zincblendeDivisor(hkl, "ZincblendeDb::doLayerSpacing"));
    const double h = hkl[0], k = hkl[1], l = hkl[2];
    // The divisor makes the spacing independent of a common factor in the indices. For (0, 0, 1)
    // it is 1 and the spacing a / 2; for (1, 1, 1) it is 2 and the spacing a / sqrt(3). (0, 0, 2)
    // has divisor 2 and gives a / 2 again.
    return constants[0] / 2 * g / std::sqrt(h * h + k * k + l * l);
}

Matrix3 ZincblendeDb::doStaticDielectricTensor(double x, double y, double z) const {
    const double e = interpolate(0, x, y, z, staticA);
    return diagonal(e, e, e);
}

Matrix3 ZincblendeDb::doOpticalDielectricTensor(double x, double y, double z) const {
    const double e = interpolate(0, x, y, z, opticalA);
    return diagonal(e, e, e);
}

std::array<double, 2> ZincblendeDb::doDeformationPotentialsCb(int band, double x, double y, double z) const {
    switch (band) {
    case BandGamma:
        // The pair is the absolute and the uniaxial potential. The Gamma valley is isotropic and
        // has no uniaxial part.
        return {interpolate(band, x, y, z, cbAbsolute), 0};
    case BandX:
    case BandL:
        return {interpolate(band, x, y, z, cbAbsolute), interpolate(band, x, y, z, cbUniaxial)};
    default:
        bandStop("ERROR: Incorrect band type (ZincblendeDb::doDeformationPotentialsCb)!");
    }
}

std::array<double, 7> ZincblendeDb::doDeformationPotentialsVb(double x, double y, double z) const {
    const double av = interpolate(0, x, y, z, vbAbsolute);
    const double b = interpolate(0, x, y, z, vbB);
    const double d = interpolate(0, x, y, z, vbD);
    // The slots are those of the wurtzite version, so callers can treat both crystals alike. Cubic
    // symmetry leaves three independent values: with av = 1 and b = -2, slot 0 is -3 and slot 2 is
    // 3, and slot 5 carries the shear potential d.
    return {av + 2 * b, 0, av - b, 0, 0, std::sqrt(3.0) * d, 0};
}

std::array<double, 3> ZincblendeDb::doPiezoelectricConstants(double x, double y, double z) const {
    // The meaning of the three slots depends on the crystal: here e14 and two zeros, for wurtzite
    // e31, e33 and e15.
    return {interpolate(0, x, y, z, e14), 0, 0};
}

std::array<double, 3> ZincblendeDb::doValenceBandSplittings(double x, double y, double z) const {
    // The spin-orbit splitting sits in the middle slot, from which doBandOffset reads it.
    return {0, interpolate(0, x, y, z, deltaSO), 0};
}

std::array<double, 14> ZincblendeDb::doKp6Parameters(double x, double y, double z) const {
    const auto p = [&](ParameterGetter getter) { return interpolate(0, x, y, z, getter); };
    const double N = p(kp6<&Kp6G::N>), kappa = p(kp6<&Kp6G::kappa>);
    // N is split by kappa into two parts that add up to N again: N = -20 and kappa = 1 give -14
    // and -6. The array has 14 slots because the 8-band version shares its layout; the last seven
    // stay 0 here.
    return {p(kp6<&Kp6G::L>), 0, p(kp6<&Kp6G::M>), 0, 0, N / 2 - 3 * kappa - 1, N / 2 + 3 * kappa + 1};
}

std::array<double, 14> ZincblendeDb::doKp8Parameters(double x, double y, double z) const {
    const auto p = [&](ParameterGetter getter) { return interpolate(0, x, y, z, getter); };
    const double N = p(kp8<&Kp8G::N>), kappa = p(kp8<&Kp8G::kappa>);
    // The first seven slots are as in doKp6Parameters. Then follow two for S, two for the Kane
    // parameter P and three for B; cubic symmetry needs one of each, and the others are 0. The
    // root requires E_P of at least 0, which kp8Parameters ensures before calling this.
    return {p(kp8<&Kp8G::L>),
            0,
            p(kp8<&Kp8G::M>),
            0,
            0,
            N / 2 - 3 * kappa - 1,
            N / 2 + 3 * kappa + 1,
            p(kp8<&Kp8G::S>),
            0,
            std::sqrt(p(kp8<&Kp8G::E_P>) * Units::hbar2_2m0),
            0,
            p(kp8<&Kp8G::B>),
            0,
            0};
}

double ZincblendeDb::doBandOffset(int band, double T, double x, double y, double z) const {
    // The gap comes first for every band, so an unknown band type already ends the run in this
    // call.
    const double eg = varshniGap(*this, band, T, x, y, z);
    const double delta = doValenceBandSplittings(x, y, z)[1];
    // The stored offset is the mean of the three valence bands, and the top lies a third of the
    // splitting above it. With offset 0, delta 0.3 and gap 1.5 the heavy and light holes are at
    // 0.1, the split-off band is at -0.2 and the Gamma valley is at 1.6; the three valence
    // energies average to 0.
    const double top = interpolate(0, x, y, z, bandoffset) + delta / 3;
    switch (band) {
    case BandGamma:
    case BandX:
    case BandL:
        return top + eg;
    case BandHH:
    case BandLH:
        return top;
    case BandSO:
        return top - delta;
    default:
        bandStop("ERROR: Unknown band type (ZincblendeDb::doBandOffset)!");
    }
}

// ---- Wurtzite ----

std::array<double, 3> WurtziteDb::doLatticeConstants(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, latticeA);
    return {a, a, interpolate(0, x, y, z, latticeC)};
}

std::array<double, 3> WurtziteDb::doThermalExpansion(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, expansionA);
    return {a, a, interpolate(0, x, y, z, expansionC)};
}

Matrix3 WurtziteDb::doLatticeVectors(const std::array<double, 3>& constants) const {
    const double a = constants[0], c = constants[2];
    // Two in-plane vectors of length a at 120 degrees, followed by one of length c along the third
    // axis.
    return Matrix3{{std::sqrt(3.0) / 2 * a, -a / 2, 0, 0, a, 0, 0, 0, c}};
}

std::array<int, 3> WurtziteDb::doReducedIndices(const std::array<int, 3>& hkl) const {
    const long long g = wurtziteDivisor(hkl, "WurtziteDb::doReducedIndices");
    // The quotients cannot exceed the indices in magnitude, so no range check is needed, unlike
    // for zincblende, where sums are formed.
    return {int(hkl[0] / g), int(hkl[1] / g), int(hkl[2] / g)};
}

double WurtziteDb::doLayerSpacing(const std::array<int, 3>& hkl,
                                  const std::array<double, 3>& constants) const {
    const double g = double(wurtziteDivisor(hkl, "WurtziteDb::doLayerSpacing"));
    const double a = constants[0], c = constants[2];
    const double h = hkl[0], k = hkl[1], l = hkl[2];
    // The components of the reciprocal vector, chosen so that its products with the three lattice
    // vectors are h, k and l. (0, 0, 1) gives the spacing c, (1, 0, 0) gives sqrt(3) / 2 * a, and
    // (0, 0, 2) gives c again through its divisor 2.
    const double u = (2 * h + k) / (std::sqrt(3.0) * a), v = k / a, w = l / c;
    return g / std::sqrt(u * u + v * v + w * w);
}

Matrix3 WurtziteDb::doStaticDielectricTensor(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, staticA);
    return diagonal(a, a, interpolate(0, x, y, z, staticC));
}

Matrix3 WurtziteDb::doOpticalDielectricTensor(double x, double y, double z) const {
    const double a = interpolate(0, x, y, z, opticalA);
    return diagonal(a, a, interpolate(0, x, y, z, opticalC));
}

std::array<double, 2> WurtziteDb::doDeformationPotentialsCb(int band, double x, double y, double z) const {
    // Wurtzite records are evaluated for the Gamma valley only. The pair is transverse first and
    // longitudinal second, which differs in meaning from the zincblende pair.
    if (band != BandGamma) bandStop("ERROR: Incorrect band type (WurtziteDb::doDeformationPotentialsCb)!");
    return {interpolate(band, x, y, z, cbAbsoluteT), interpolate(band, x, y, z, cbAbsoluteL)};
}

std::array<double, 7> WurtziteDb::doDeformationPotentialsVb(double x, double y, double z) const {
    std::array<double, 6> d{};
    // The index selects one of the six stored potentials, which are interpolated one by one before
    // they are combined.
    for (int i = 0; i < 6; ++i)
        d[static_cast<std::size_t>(i)] = interpolate(i, x, y, z, vbDefpot);
    // The combinations follow those of A1 to A6 in doKp6Parameters, with d[0] in the place of A1
    // and so on, but without the subtracted 1. Strain terms and k.p terms thus share one slot
    // order.
    return {d[1] + d[3] + d[4], d[0], d[1] + d[3] - d[4], d[0] + d[2], d[1], 2 * d[4], std::sqrt(2.0) * d[5]};
}

std::array<double, 3> WurtziteDb::doPiezoelectricConstants(double x, double y, double z) const {
    return {interpolate(0, x, y, z, e31), interpolate(0, x, y, z, e33), interpolate(0, x, y, z, e15)};
}

std::array<double, 3> WurtziteDb::doValenceBandSplittings(double x, double y, double z) const {
    return {interpolate(0, x, y, z, vbDelta), interpolate(1, x, y, z, vbDelta),
            interpolate(2, x, y, z, vbDelta)};
}

std::array<double, 14> WurtziteDb::doKp6Parameters(double x, double y, double z) const {
    const auto p = [&](ParameterGetter getter) { return interpolate(0, x, y, z, getter); };
    const double A1 = p(kp6<&Kp6G::A1>), A2 = p(kp6<&Kp6G::A2>), A3 = p(kp6<&Kp6G::A3>);
    const double A4 = p(kp6<&Kp6G::A4>), A5 = p(kp6<&Kp6G::A5>), A6 = p(kp6<&Kp6G::A6>);
    // Seven slots are filled and the other seven stay 0. The 1 is subtracted in the five diagonal
    // combinations but not in the two mixed ones, with A5 and A6.
    return {A2 + A4 + A5 - 1, A1 - 1, A2 + A4 - A5 - 1, A1 + A3 - 1, A2 - 1, 2 * A5, std::sqrt(2.0) * A6};
}

std::array<double, 14> WurtziteDb::doKp8Parameters(double x, double y, double z) const {
    const auto p = [&](ParameterGetter getter) { return interpolate(0, x, y, z, getter); };
    const double A1 = p(kp8<&Kp8G::A1>), A2 = p(kp8<&Kp8G::A2>), A3 = p(kp8<&Kp8G::A3>);
    const double A4 = p(kp8<&Kp8G::A4>), A5 = p(kp8<&Kp8G::A5>), A6 = p(kp8<&Kp8G::A6>);
    // Repeats the layout of the 6-band array with the 8-band values, then adds two S, two P and
    // three B parameters. All seven added slots are used here, as the axis of the crystal
    // separates directions that are equal in zincblende.
    return {A2 + A4 + A5 - 1,
            A1 - 1,
            A2 + A4 - A5 - 1,
            A1 + A3 - 1,
            A2 - 1,
            2 * A5,
            std::sqrt(2.0) * A6,
            p(kp8<&Kp8G::S1>),
            p(kp8<&Kp8G::S2>),
            std::sqrt(p(kp8<&Kp8G::E_P1>) * Units::hbar2_2m0),
            std::sqrt(p(kp8<&Kp8G::E_P2>) * Units::hbar2_2m0),
            p(kp8<&Kp8G::B1>),
            p(kp8<&Kp8G::B2>),
            p(kp8<&Kp8G::B3>)};
}

double WurtziteDb::doBandOffset(int band, double T, double x, double y, double z) const {
    const double eg = varshniGap(*this, band, T, x, y, z);
    const auto [d1, d2, d3] = doValenceBandSplittings(x, y, z);
    // Half the distance between the two bands that the splitting d3 mixes. With d1 = 5, d2 = 1, d3
    // = 4 and offset 0 it is sqrt(4 + 32) = 6; the heavy hole is then at 6, the light hole at 2 +
    // 6 = 8 and the split-off band at 8 - 12 = -4.
    const double r = std::sqrt((d1 - d2) / 2 * ((d1 - d2) / 2) + 2 * d3 * d3);
    const double ev = interpolate(0, x, y, z, bandoffset);
    const double eHH = ev + d1 + d2;
    const double eLH = ev + (d1 - d2) / 2 + r;
    const double eSO = eLH - 2 * r;
    switch (band) {
    case BandGamma:
        // The gap is measured from the highest valence band. Which of the two that is depends on
        // the splittings: in the example above it is the light hole. The split-off band cannot be
        // highest, as r is not negative.
        return eg + (eHH > eLH ? eHH : eLH);
    case BandHH:
        return eHH;
    case BandLH:
        return eLH;
    case BandSO:
        return eSO;
    default:
        bandStop("ERROR: Unknown band type (WurtziteDb::doBandOffset)!");
    }
}

// ---- Compositions ----

double BinaryDb::interpolate(int index, double, double, double, ParameterGetter getter) const {
    // A binary has no composition, so the contents are ignored and the stored value is returned.
    return getter(*this, index);
}

double BowingDb::interpolate(int index, double, double, double, ParameterGetter getter) const {
    // Returns the bowing parameter itself, not the value of a material; it gains meaning inside
    // the alloy that refers to it.
    return getter(*this, index);
}

bool TernaryBaseDb::checkConstituents() {
    bool ok = true;
    // The binary slots come first and the bowing slots after them, as in the key lists of the
    // constructors. The loop goes on after a failure, so one run reports every wrong slot.
    for (int k = 0; k < binaryCount + bowingCount; ++k) {
        const bool binarySlot = k < binaryCount;
        const int bit = binarySlot ? KindBinary : KindBowing;
        if ((constituents[static_cast<std::size_t>(k)]->kind & bit) != 0) continue;
        out::line("ERROR: Constituent '" + constituentNames[static_cast<std::size_t>(k)] + "' of material '" +
                  getName() + "' is not " + (binarySlot ? "a binary" : "a set of bowing parameters") +
                  " (TernaryBaseDb::checkConstituents)!");
        ok = false;
    }
    return ok;
}

TernaryDb::TernaryDb() {
    // The counts must match the key list, because checkConstituents uses them to divide the slots
    // into kinds.
    binaryCount = 2;
    bowingCount = 0;
    declareConstituents({"binary_x", "binary_1_x"});
    kind = KindTernary;
}

void TernaryDb::print() const {
    MaterialDb::print();
    printConstituents({"binary_x: ", "binary_1_x: "});
}

double TernaryDb::interpolate(int index, double x, double, double, ParameterGetter getter) const {
    const double A = getter(*constituents[0], index), B = getter(*constituents[1], index);
    // x is the share of binary_x, and the alloy's own record holds the bowing. With A = 3, B =
    // 1.4, a bowing of 0.4 and x = 0.25 the result is 0.75 + 1.05 - 0.1875 * 0.4 = 1.725. At x = 0
    // and x = 1 the bowing drops out and the binaries are returned.
    return x * A + (1 - x) * B - x * (1 - x) * getter(*this, index);
}

Ternary2Db::Ternary2Db() {
    binaryCount = 2;
    bowingCount = 2;
    declareConstituents({"binary_x", "binary_1_x", "bowing_x", "bowing_1_x"});
    kind = KindTernary2;
}

void Ternary2Db::print() const {
    MaterialDb::print();
    printConstituents({"binary_x: ", "binary_1_x: ", "bowing_x: ", "bowing_1_x: "});
}

double Ternary2Db::interpolate(int index, double x, double, double, ParameterGetter getter) const {
    const double A = getter(*constituents[0], index), B = getter(*constituents[1], index);
    const double Cx = getter(*constituents[2], index), C1x = getter(*constituents[3], index);
    // The bowing itself runs linearly from C1x at small x to Cx near x = 1; at x = 0.25 it is 0.25
    // * Cx + 0.75 * C1x. Its values come from the two bowing records, not from this record.
    return x * A + (1 - x) * B - x * (1 - x) * (x * Cx + (1 - x) * C1x);
}

bool QuaternaryDb::checkConstituents() {
    bool ok = true;
    const std::string& alloy = getName();
    for (int k = 0; k < binaryCount; ++k)
        if ((constituents[static_cast<std::size_t>(k)]->kind & KindBinary) == 0) {
            out::line("ERROR: Constituent '" + constituentNames[static_cast<std::size_t>(k)] +
                      "' of material '" + alloy + "' is not a binary (QuaternaryDb::checkConstituents)!");
            ok = false;
        }
    // The ternaries follow the binaries in the slots, so their position is shifted by binaryCount.
    for (int k = 0; k < ternaryCount; ++k) {
        const auto slot = static_cast<std::size_t>(binaryCount + k);
        const CompMaterialDb& ternary = *constituents[slot];
        if ((ternary.kind & KindTernary) == 0) {
            out::line("ERROR: Constituent '" + constituentNames[slot] + "' of material '" + alloy +
                      "' is not a ternary (QuaternaryDb::checkConstituents)!");
            ok = false;
            // Without two constituent names of its own, such a record cannot be compared below, so
            // the remaining test is skipped.
            continue;
        }
        // Ternary k must join binary k and its successor, counted in a circle. With three binaries
        // the last ternary, "ternary13", has k = 2 and joins slots 2 and 0.
        const std::string& first = constituentNames[static_cast<std::size_t>(k % binaryCount)];
        const std::string& second = constituentNames[static_cast<std::size_t>((k + 1) % binaryCount)];
        const std::string& a = ternary.constituentNames[0];
        const std::string& b = ternary.constituentNames[1];
        // The ternary may list its two binaries in either order; edgeBowing later finds out which
        // one is its binary_x.
        if (!((a == first || b == first) && (a == second || b == second))) {
            out::line("ERROR: Material '" + alloy +
                      "': incompatible constituents (QuaternaryDb::checkConstituents)");
            ok = false;
        }
    }
    return ok;
}

// A ternary with composition-dependent bowing enters with its two bowing sets weighted by the fractions of
// its two binaries, normalised over the edge ("bowing_x" with "binary_x"): on the edge the quaternary then
// equals that ternary. Where both fractions vanish the edge term has a zero prefactor; the halves keep the
// value finite.
double QuaternaryDb::edgeBowing(int slot, int i, double fi, double fj, int index,
                                ParameterGetter getter) const {
    const CompMaterialDb& ternary = *constituents[static_cast<std::size_t>(slot)];
    // A simple ternary has one bowing for its whole range, stored in its own record.
    if (ternary.kind != KindTernary2) return getter(ternary, index);
    const double sum = fi + fj;
    double u = 0.5;
    if (sum != 0) {
        // The addresses can be compared because both alloys were resolved against the same list.
        // If binary i is the ternary's binary_x, with fi = 0.3 and fj = 0.1, then u = 0.75; if the
        // ternary lists them the other way round, u = 0.25.
        const double fx = ternary.constituents[0] == constituents[static_cast<std::size_t>(i)] ? fi : fj;
        u = fx / sum;
    }
    return u * getter(*ternary.constituents[2], index) + (1 - u) * getter(*ternary.constituents[3], index);
}

Quaternary3Db::Quaternary3Db() {
    binaryCount = 3;
    ternaryCount = 3;
    declareConstituents({"binary1", "binary2", "binary3", "ternary12", "ternary23", "ternary13"});
    kind = KindQuaternary3;
}

void Quaternary3Db::print() const {
    MaterialDb::print();
    printConstituents({"binary1: ", "binary2: ", "binary3: ", "ternary12: ", "ternary23: ", "ternary13: "});
}

double Quaternary3Db::interpolate(int index, double x, double y, double, ParameterGetter getter) const {
    // x, y and the rest w are the shares of the three binaries and add up to 1.
    const double w = 1 - x - y;
    const double A1 = getter(*constituents[0], index), A2 = getter(*constituents[1], index),
                 A3 = getter(*constituents[2], index);
    // The arguments name the edge by its first binary and pass the shares in the same order. The
    // last edge starts at binary 3, so its share w comes before x.
    const double T12 = edgeBowing(3, 0, x, y, index, getter);
    const double T23 = edgeBowing(4, 1, y, w, index, getter);
    const double T13 = edgeBowing(5, 2, w, x, index, getter);
    // Where one share is 0 the result is the ternary of the other two: at y = 0 it is x * A1 + w *
    // A3 - x * w * T13. The alloy's own record enters only inside the triangle, with the weight x
    // * y * w, which is 0.03125 at x = 0.5 and y = w = 0.25.
    return x * A1 + y * A2 + w * A3 - x * y * T12 - y * w * T23 - x * w * T13 -
           x * y * w * getter(*this, index);
}

Quaternary4Db::Quaternary4Db() {
    binaryCount = 4;
    ternaryCount = 4;
    declareConstituents(
        {"binary1", "binary2", "binary3", "binary4", "ternary12", "ternary23", "ternary34", "ternary14"});
    kind = KindQuaternary4;
}

void Quaternary4Db::print() const {
    MaterialDb::print();
    printConstituents({"binary1: ", "binary2: ", "binary3: ", "binary4: ", "ternary12: ", "ternary23: ",
                       "ternary34: ", "ternary14: "});
}

double Quaternary4Db::interpolate(int index, double x, double y, double, ParameterGetter getter) const {
    // The binaries are the corners of a square, numbered around it, with x mixing along one side
    // and y along the other. The four shares add up to 1: x = 0.25 and y = 0.5 give 0.125, 0.375,
    // 0.375 and 0.125.
    const double f1 = x * y, f2 = (1 - x) * y, f3 = (1 - x) * (1 - y), f4 = x * (1 - y);
    const double A1 = getter(*constituents[0], index), A2 = getter(*constituents[1], index),
                 A3 = getter(*constituents[2], index), A4 = getter(*constituents[3], index);
    const double T12 = edgeBowing(4, 0, f1, f2, index, getter);
    const double T23 = edgeBowing(5, 1, f2, f3, index, getter);
    const double T34 = edgeBowing(6, 2, f3, f4, index, getter);
    const double T14 = edgeBowing(7, 3, f4, f1, index, getter);
    // Every ternary bowing belongs to a side of the square and keeps its full weight there: at y =
    // 1 the result is x * A1 + (1 - x) * A2 - x * (1 - x) * T12. The bowing of the alloy's own
    // record vanishes on all four sides.
    return f1 * A1 + f2 * A2 + f3 * A3 + f4 * A4 - x * (1 - x) * y * T12 - (1 - x) * y * (1 - y) * T23 -
           x * (1 - x) * (1 - y) * T34 - x * y * (1 - y) * T14 -
           x * (1 - x) * y * (1 - y) * getter(*this, index);
}

bool QuinternaryBaseDb::checkConstituents() {
    bool ok = true;
    for (int k = 0; k < binaryCount + ternaryCount + bowingCount; ++k) {
        // The slot number alone decides the expected kind: binaries, then ternaries, then bowing
        // records, with limits from the counts set in the constructor. Bits are tested, so a kind
        // that contains the ternary bit is accepted as a ternary.
        const int bit = k < binaryCount                  ? KindBinary
                        : k < binaryCount + ternaryCount ? KindTernary
                                                         : KindBowing;
        const char* what = bit == KindBinary    ? "a binary"
                           : bit == KindTernary ? "a ternary"
                                                : "a set of bowing parameters";
        if ((constituents[static_cast<std::size_t>(k)]->kind & bit) != 0) continue;
        out::line("ERROR: Constituent '" + constituentNames[static_cast<std::size_t>(k)] + "' of material '" +
                  getName() + "' is not " + what + " (QuinternaryBaseDb::checkConstituents)!");
        ok = false;
    }
    return ok;
}

// Every key has a slot of its own: six binaries, then nine ternaries.
Quinternary32Db::Quinternary32Db() {
    // Together the counts cover the 15 keys declared below. checkConstituents indexes the resolved
    // records up to this sum.
    binaryCount = 6;
    ternaryCount = 9;
    bowingCount = 0;
    declareConstituents({"binary_ad", "binary_bd", "binary_cd", "binary_ae", "binary_be", "binary_ce",
                         "ternary_abd", "ternary_abe", "ternary_acd", "ternary_ace", "ternary_bcd",
                         "ternary_bce", "ternary_ade", "ternary_bde", "ternary_cde"});
    kind = KindQuinternary;
}

// All parameter lookups of a material pass through interpolate, so the first query to a
// quinternary ends the run here with its name, instead of returning a number without a composition
// rule behind it.
double Quinternary32Db::interpolate(int, double, double, double, ParameterGetter) const {
    fatalError("ERROR: Material '" + getName() +
               "': parameters of quinternary alloys cannot be interpolated (Quinternary32Db::interpolate)!");
}

} // namespace semquill
