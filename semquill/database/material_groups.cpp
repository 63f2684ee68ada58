/*
 * Binds the input keys of the material parameter groups to their members, fills the members that
 * follow from others and prints the result. The constructors declare the keys together with the
 * factor that takes a database number to internal units. The doPrepare methods work on the values
 * read, so they have to run after reading and before anything uses the parameters. Where a
 * derivation depends on whether a key was present, a given flag filled through optional decides.
 * Printing shows the stored members, thus internal units and derived values, and not the text of
 * the database.
 */
#include "database/material_groups.hpp"

#include <ostream>

#include "driver/output.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

// The free-electron g-factor, the default of both directional g-factors.
constexpr double freeElectronG = 2.0023193048;

// A mobility is scaled by cm^2/s alone; no volt factor enters here.
const double mobilityUnit = Units::cm2 / Units::s;
// Reciprocal because densities are typed per cm^3: a typed 1e18 stands for 1e18 / cm^3.
const double densityUnit = 1 / Units::cm3;
const double polarizationUnit = Units::C / Units::m2;

// Every key of a material group is optional with default 0.
void optional(Group& group, const char* key, double& target, double factor = 1.0, int* given = nullptr) {
    // An absent key and a typed 0 both leave 0 in the target, so a caller that has to tell them
    // apart passes given. Dimensionless keys and temperatures keep the factor 1.
    group.addReal(key, target, factor, given).setDefault(0.0);
}

// Writes no line end, so the caller closes the line; three elements come out as "(1,2,3)".
template <std::size_t N> void printVector(std::ostream& os, const std::array<double, N>& v) {
    os << "(";
    for (std::size_t i = 0; i < N; ++i)
        os << (i ? "," : "") << v[i];
    os << ")";
}

// Labels bring their own separator, since nothing is written between label and value.
void printLines(std::initializer_list<std::pair<const char*, double>> lines) {
    std::ostream& os = out::stream();
    for (const auto& [label, value] : lines)
        os << label << value << std::endl;
}

} // namespace

// The expansion keys are scaled as lengths, like a and c themselves. They therefore hold a change
// of length, and a relative coefficient in 1/K would have to be multiplied by the lattice constant
// first.
LatticeConstsG::LatticeConstsG() {
    optional(*this, "a", a, Units::Angstrom);
    optional(*this, "c", c, Units::Angstrom);
    optional(*this, "a_expansion", a_expansion, Units::Angstrom);
    optional(*this, "c_expansion", c_expansion, Units::Angstrom);
}

void LatticeConstsG::print() const {
    printLines({{"lattice_consts/a: ", a},
                {"lattice_consts/a_expansion: ", a_expansion},
                {"lattice_consts/c: ", c},
                {"lattice_consts/c_expansion: ", c_expansion}});
}

// Relative constants, hence no unit factor. Nothing is checked while reading; a tensor element
// that is not positive is stopped later by MaterialDb::checkDielectricTensor.
DielectricConstsG::DielectricConstsG() {
    optional(*this, "static_a", static_a);
    optional(*this, "optical_a", optical_a);
    optional(*this, "static_c", static_c);
    optional(*this, "optical_c", optical_c);
}

void DielectricConstsG::print() const {
    std::ostream& os = out::stream();
    os << "dielectric_consts/static: " << static_a << " " << static_c << std::endl;
    os << "dielectric_consts/optical: " << optical_a << " " << optical_c << std::endl;
}

// A constant left out stays 0 here without complaint; MaterialDb::checkElasticConstants is where
// c11, c44 and, for wurtzite, c33 must be positive. The order of keys differs from the array of
// MaterialDb::elasticConstants, which is c11, c12, c44, c13, c33.
ElasticConstsG::ElasticConstsG() {
    optional(*this, "c11", c11, Units::GPa);
    optional(*this, "c12", c12, Units::GPa);
    optional(*this, "c13", c13, Units::GPa);
    optional(*this, "c33", c33, Units::GPa);
    optional(*this, "c44", c44, Units::GPa);
}

void ElasticConstsG::print() const {
    printLines({{"elastic_consts/c11: ", c11},
                {"elastic_consts/c12: ", c12},
                {"elastic_consts/c13: ", c13},
                {"elastic_consts/c33: ", c33},
                {"elastic_consts/c44: ", c44}});
}

// A zincblende crystal has e14 as its independent constant, a wurtzite crystal has e15, e31 and
// e33; the group takes both sets and the others stay 0.
PiezoelectricConstsG::PiezoelectricConstsG() {
    optional(*this, "e14", e14, polarizationUnit);
    optional(*this, "e15", e15, polarizationUnit);
    optional(*this, "e31", e31, polarizationUnit);
    optional(*this, "e33", e33, polarizationUnit);
}

void PiezoelectricConstsG::print() const {
    printLines({{"piezoelectric_consts/e14: ", e14},
                {"piezoelectric_consts/e15: ", e15},
                {"piezoelectric_consts/e31: ", e31},
                {"piezoelectric_consts/e33: ", e33}});
}

BandG::BandG() {
    optional(*this, "mass", mass, 1.0, &mass_given);
    optional(*this, "mass_l", mass_l, 1.0, &mass_l_given);
    optional(*this, "mass_t", mass_t, 1.0, &mass_t_given);
    // These three feed the Varshni law bandgap - bandgap_alpha T^2 / (T + bandgap_beta) with T in
    // K, which is why bandgap_beta has no factor and bandgap_alpha only that of eV. With 1.5 eV,
    // 5e-4 and 200, the gap at 300 K is 1.5 - 45 / 500 = 1.41 eV.
    optional(*this, "bandgap", bandgap, Units::eV);
    optional(*this, "bandgap_alpha", bandgap_alpha, Units::eV);
    optional(*this, "bandgap_beta", bandgap_beta);
    optional(*this, "g", g, 1.0, &g_given);
    // Unlike the other keys these do not default to 0, so a band without any g key gets the
    // free-electron value in both directions.
    addReal("g_l", g_l).setDefault(freeElectronG);
    addReal("g_t", g_t).setDefault(freeElectronG);
}

void BandG::doPrepare() {
    // An isotropic mass wins over directional ones, even when mass_l or mass_t was given as well.
    // The test is on the flag because a mass left out also reads 0 and would otherwise wipe out
    // the directional values.
    if (mass_given == 1) mass_l = mass_t = mass;
    // Without the flag, the default 0 of g would replace the free-electron default of g_l and g_t.
    if (g_given == 1) g_l = g_t = g;
}

// The lines say only "band/", so the enclosing group has to write a header that tells which band
// follows. The isotropic mass and g print as 0 when just the directional values were given.
void BandG::print() const {
    printLines({{"band/mass: ", mass},
                {"band/mass_l: ", mass_l},
                {"band/mass_t: ", mass_t},
                {"band/bandgap: ", bandgap},
                {"band/bandgap_alpha: ", bandgap_alpha},
                {"band/bandgap_beta: ", bandgap_beta},
                {"band/g: ", g},
                {"band/g_l: ", g_l},
                {"band/g_t: ", g_t}});
}

CbBandG::CbBandG() {
    optional(*this, "defpot_absolute", defpot_absolute, Units::eV);
    optional(*this, "defpot_absolute_l", defpot_absolute_l, Units::eV);
    optional(*this, "defpot_absolute_t", defpot_absolute_t, Units::eV);
    optional(*this, "defpot_uniaxial", defpot_uniaxial, Units::eV);
}

void CbBandG::print() const {
    BandG::print();
    printLines({{"band/defpot_absolute: ", defpot_absolute},
                {"band/defpot_absolute_l: ", defpot_absolute_l},
                {"band/defpot_absolute_t: ", defpot_absolute_t},
                {"band/defpot_uniaxial: ", defpot_uniaxial}});
}

ConductionBandsG::ConductionBandsG() {
    addGroup("Gamma", Gamma);
    addGroup("X", X);
    addGroup("L", L);
    addGroup("Delta", Delta);
}

// Records whether the database has a Delta valley, so that later code can choose it in place of X
// for band type 2. The numbers alone could not tell, because the group exists with its defaults
// either way.
void ConductionBandsG::doPrepare() {
    delta_given = Delta.isLinked();
}

void ConductionBandsG::print() const {
    std::ostream& os = out::stream();
    const std::pair<const char*, const CbBandG*> valleys[] = {{"conduction_bands/Gamma:", &Gamma},
                                                              {"conduction_bands/X:", &X},
                                                              {"conduction_bands/L:", &L},
                                                              {"conduction_bands/delta:", &Delta}};
    // Valleys that are not linked are skipped, so their default zeros do not appear as if they
    // were data.
    for (const auto& [header, valley] : valleys)
        if (valley->isLinked()) {
            os << header << std::endl;
            valley->print();
        }
}

ValenceBandsG::ValenceBandsG() {
    optional(*this, "bandoffset", bandoffset, Units::eV);
    addGroup("HH", HH);
    addGroup("LH", LH);
    addGroup("SO", SO);
    optional(*this, "defpot_absolute", defpot_absolute, Units::eV);
    optional(*this, "defpot_uniaxial_b", defpot_uniaxial_b, Units::eV);
    optional(*this, "defpot_uniaxial_d", defpot_uniaxial_d, Units::eV);
    // The vectors go through addRealVector and are marked optional without setDefault, unlike the
    // scalar keys. The template argument fixes the number of elements: six deformation potentials,
    // and three splittings for delta below.
    addRealVector<6>("defpotentials", defpotentials, Units::eV, nullptr).setOptional();
    optional(*this, "delta_SO", delta_SO, Units::eV);
    addRealVector<3>("delta", delta, Units::eV, nullptr).setOptional();
}

void ValenceBandsG::print() const {
    std::ostream& os = out::stream();
    os << "valence_bands/bandoffset: " << bandoffset << std::endl;
    const std::pair<const char*, const BandG*> bands[] = {
        {"valence_bands/HH:", &HH}, {"valence_bands/LH:", &LH}, {"valence_bands/SO:", &SO}};
    for (const auto& [header, band] : bands)
        if (band->isLinked()) {
            os << header << std::endl;
            band->print();
        }
    printLines({{"valence_bands/defpot_absolute: ", defpot_absolute},
                {"valence_bands/defpot_uniaxial_b: ", defpot_uniaxial_b},
                {"valence_bands/defpot_uniaxial_d: ", defpot_uniaxial_d}});
    os << "valence_bands/defpotentials: ";
    printVector(os, defpotentials);
    os << std::endl;
    os << "valence_bands/delta_SO: " << delta_SO << std::endl;
    os << "valence_bands/delta: ";
    printVector(os, delta);
    os << std::endl;
}

namespace {

// L, M and N from the Luttinger parameters when gamma1 was given; kappa from L, M and N when not given.
template <class Kp> void deriveKp(Kp& kp) {
    // The choice hangs on gamma1 alone: when it is given, typed L, M and N are overwritten, and a
    // missing gamma2 or gamma3 enters as 0. When it is absent, gamma2 and gamma3 have no effect.
    // The gammas are not computed back from L, M and N, so they stay 0 in that case.
    if (kp.gamma1_given == 1) {
        // For gamma1 = 7, gamma2 = 2, gamma3 = 3 this gives L = -7 - 8 - 1 = -16, M = 4 - 7 - 1 =
        // -4 and N = -18. The -1 is the free-electron term, which L and M contain here.
        kp.L = -kp.gamma1 - 4 * kp.gamma2 - 1;
        kp.M = 2 * kp.gamma2 - kp.gamma1 - 1;
        kp.N = -6 * kp.gamma3;
    }
    // Must follow the block above, since it reads the derived L, M and N. With the values -16, -4
    // and -18, kappa = (-18 + 8 + 2) * (-1/6) = 1.333. If none of the keys is given, L, M and N
    // are 0 and kappa becomes -1/3, not 0.
    if (kp.kappa_given != 1) kp.kappa = (kp.N - 2 * kp.M + 2) * -0.16666666666666666;
}

// Only gamma1 and kappa get a flag, because they are the two keys whose presence deriveKp tests.
// The template relies on the member names, which the 6-band and 8-band groups have in common.
template <class Kp> void declareLuttinger(Kp& kp) {
    optional(kp, "L", kp.L);
    optional(kp, "M", kp.M);
    optional(kp, "N", kp.N);
    optional(kp, "gamma1", kp.gamma1, 1.0, &kp.gamma1_given);
    optional(kp, "gamma2", kp.gamma2);
    optional(kp, "gamma3", kp.gamma3);
    optional(kp, "kappa", kp.kappa, 1.0, &kp.kappa_given);
}

template <class Kp> void declareA(Kp& kp) {
    optional(kp, "A1", kp.A1);
    optional(kp, "A2", kp.A2);
    optional(kp, "A3", kp.A3);
    optional(kp, "A4", kp.A4);
    optional(kp, "A5", kp.A5);
    optional(kp, "A6", kp.A6);
}

} // namespace

Kp6G::Kp6G() {
    declareLuttinger(*this);
    declareA(*this);
}

void Kp6G::doPrepare() {
    deriveKp(*this);
}

void Kp6G::print() const {
    printLines({{"kp_6_bands/L: ", L},
                {"kp_6_bands/M: ", M},
                {"kp_6_bands/N: ", N},
                {"kp_6_bands/gamma1: ", gamma1},
                {"kp_6_bands/gamma2: ", gamma2},
                {"kp_6_bands/gamma3: ", gamma3},
                {"kp_6_bands/kappa: ", kappa},
                {"kp_6_bands/A1: ", A1},
                {"kp_6_bands/A2: ", A2},
                {"kp_6_bands/A3: ", A3},
                {"kp_6_bands/A4: ", A4},
                {"kp_6_bands/A5: ", A5},
                {"kp_6_bands/A6: ", A6}});
}

Kp8G::Kp8G() {
    optional(*this, "S", S);
    optional(*this, "E_P", E_P, Units::eV);
    optional(*this, "B", B);
    declareLuttinger(*this);
    optional(*this, "S1", S1);
    optional(*this, "S2", S2);
    optional(*this, "E_P1", E_P1, Units::eV);
    optional(*this, "E_P2", E_P2, Units::eV);
    optional(*this, "B1", B1);
    optional(*this, "B2", B2);
    optional(*this, "B3", B3);
    declareA(*this);
}

// The same conversion as for six bands: no term with E_P or a gap enters, so the gammas of this
// group are taken as 8-band parameters and not reduced here.
void Kp8G::doPrepare() {
    deriveKp(*this);
}

void Kp8G::print() const {
    printLines(
        {{"kp_8_bands/S: ", S},           {"kp_8_bands/E_P: ", E_P},       {"kp_8_bands/B: ", B},
         {"kp_8_bands/L: ", L},           {"kp_8_bands/M: ", M},           {"kp_8_bands/N: ", N},
         {"kp_8_bands/gamma1: ", gamma1}, {"kp_8_bands/gamma2: ", gamma2}, {"kp_8_bands/gamma3: ", gamma3},
         {"kp_8_bands/kappa: ", kappa},   {"kp_8_bands/S1: ", S1},         {"kp_8_bands/S2: ", S2},
         {"kp_8_bands/E_P1: ", E_P1},     {"kp_8_bands/E_P2: ", E_P2},     {"kp_8_bands/B1: ", B1},
         {"kp_8_bands/B2: ", B2},         {"kp_8_bands/B3: ", B3},         {"kp_8_bands/A1: ", A1},
         {"kp_8_bands/A2: ", A2},         {"kp_8_bands/A3: ", A3},         {"kp_8_bands/A4: ", A4},
         {"kp_8_bands/A5: ", A5},         {"kp_8_bands/A6: ", A6}});
}

// The default mumax of 0 is accepted while reading; MaterialDb::checkMobilityScale stops for it in
// the constant and Masetti models.
MobilityConstantParamsG::MobilityConstantParamsG() {
    optional(*this, "mumax", mumax, mobilityUnit);
    optional(*this, "exponent", exponent);
}

void MobilityConstantParamsG::print() const {
    printLines({{"parameters/mumax: ", mumax}, {"parameters/exponent: ", exponent}});
}

// Keys fall into three sorts by factor: mobilities, the densities pc, cr and cs, and the plain
// exponents. A key added with the wrong sort would still read without an error but be off by the
// unit.
MobilityMasettiParamsG::MobilityMasettiParamsG() {
    optional(*this, "mumax", mumax, mobilityUnit);
    optional(*this, "exponent", exponent);
    optional(*this, "mumin1", mumin1, mobilityUnit);
    optional(*this, "mumin2", mumin2, mobilityUnit);
    optional(*this, "mu1", mu1, mobilityUnit);
    optional(*this, "pc", pc, densityUnit);
    optional(*this, "cr", cr, densityUnit);
    optional(*this, "cs", cs, densityUnit);
    optional(*this, "alpha", alpha);
    optional(*this, "beta", beta);
}

void MobilityMasettiParamsG::print() const {
    printLines({{"parameters/mumax: ", mumax},
                {"parameters/exponent: ", exponent},
                {"parameters/mumin1: ", mumin1},
                {"parameters/mumin2: ", mumin2},
                {"parameters/mu1: ", mu1},
                {"parameters/pc: ", pc},
                {"parameters/cr: ", cr},
                {"parameters/cs: ", cs},
                {"parameters/alpha: ", alpha},
                {"parameters/beta: ", beta}});
}

MobilityAroraParamsG::MobilityAroraParamsG() {
    optional(*this, "mumin", mumin, mobilityUnit);
    optional(*this, "alm", alm);
    optional(*this, "mud", mud, mobilityUnit);
    optional(*this, "ald", ald);
    optional(*this, "n0", n0, densityUnit);
    optional(*this, "aln", aln);
    optional(*this, "a", a);
    optional(*this, "ala", ala);
}

void MobilityAroraParamsG::print() const {
    printLines({{"parameters/mumin: ", mumin},
                {"parameters/alm: ", alm},
                {"parameters/mud: ", mud},
                {"parameters/ald: ", ald},
                {"parameters/n0: ", n0},
                {"parameters/aln: ", aln},
                {"parameters/a: ", a},
                {"parameters/ala: ", ala}});
}

MobilityMinimosParamsG::MobilityMinimosParamsG() {
    optional(*this, "muL300", muL300, mobilityUnit);
    optional(*this, "muLexpT", muLexpT);
    optional(*this, "muLImin300", muLImin300, mobilityUnit);
    optional(*this, "muLIexpTabove", muLIexpTabove);
    optional(*this, "muLIexpTbelow", muLIexpTbelow);
    // A temperature in K, so no factor.
    optional(*this, "TSwitch", TSwitch);
    optional(*this, "Cref300", Cref300, densityUnit);
    optional(*this, "CrefexpT", CrefexpT);
    optional(*this, "alpha300", alpha300);
    optional(*this, "alphaexpT", alphaexpT);
}

void MobilityMinimosParamsG::print() const {
    printLines({{"parameters/muL300: ", muL300},
                {"parameters/muLexpT: ", muLexpT},
                {"parameters/muLImin300: ", muLImin300},
                {"parameters/muLIexpTabove: ", muLIexpTabove},
                {"parameters/muLIexpTbelow: ", muLIexpTbelow},
                {"parameters/TSwitch: ", TSwitch},
                {"parameters/Cref300: ", Cref300},
                {"parameters/CrefexpT: ", CrefexpT},
                {"parameters/alpha300: ", alpha300},
                {"parameters/alphaexpT: ", alphaexpT}});
}

// The slots are the carrier index used throughout the records, 0 for electrons and 1 for holes;
// swapping the two lines would exchange the carriers' data without any error.
template <class Params> MobilityG<Params>::MobilityG(const char* title) : title_(title) {
    addGroup("electrons", carrier[0]);
    addGroup("holes", carrier[1]);
}

// Both carriers are printed whether or not they were given, so zeros can be defaults.
template <class Params> void MobilityG<Params>::print() const {
    std::ostream& os = out::stream();
    os << title_ << "/electrons:" << std::endl;
    carrier[0].print();
    os << title_ << "/holes:" << std::endl;
    carrier[1].print();
}

// The member definitions of the template stand in this source file, so other files can link only
// against the parameter types instantiated here. A new mobility model needs its own line.
template class MobilityG<MobilityConstantParamsG>;
template class MobilityG<MobilityMasettiParamsG>;
template class MobilityG<MobilityAroraParamsG>;
template class MobilityG<MobilityMinimosParamsG>;

// A lifetime left at 0 is refused by MaterialDb::checkSrhLifetimes. A reference density of 0 does
// not switch the doping dependence off: recombinationSrh raises it to 1e-40 / cm^3, so N = 1e17 /
// cm^3 divides the lifetime by about 1e57.
SrhG::SrhG() {
    optional(*this, "tau_n", tau_n, Units::s);
    optional(*this, "nref_n", nref_n, densityUnit);
    optional(*this, "tau_p", tau_p, Units::s);
    optional(*this, "nref_p", nref_p, densityUnit);
}

AugerG::AugerG() {
    // The unit is cm^6/s, written as cm^3 twice: an Auger coefficient multiplies three densities
    // to give a rate per volume and time. With 1e-30 cm^6/s and three densities of 1e18 / cm^3 the
    // rate is 1e24 / (cm^3 s).
    optional(*this, "c_n", c_n, Units::cm3 * Units::cm3 / Units::s);
    optional(*this, "c_p", c_p, Units::cm3 * Units::cm3 / Units::s);
}

RadiativeG::RadiativeG() {
    // One density fewer than for Auger, hence cm^3/s.
    optional(*this, "c", c, Units::cm3 / Units::s);
}

RecombinationG::RecombinationG() {
    addGroup("SRH", SRH);
    addGroup("Auger", Auger);
    addGroup("radiative", radiative);
}

// Prints the members of the three subgroups itself, and only for those that are linked, so a model
// the database leaves out gives no lines at all.
void RecombinationG::print() const {
    std::ostream& os = out::stream();
    if (SRH.isLinked()) {
        os << "recombination/SRH:" << std::endl;
        printLines({{"SRH/tau_n:  ", SRH.tau_n},
                    {"SRH/nref_n: ", SRH.nref_n},
                    {"SRH/tau_p:  ", SRH.tau_p},
                    {"SRH/nref_p: ", SRH.nref_p}});
    }
    if (Auger.isLinked()) {
        os << "recombination/Auger:" << std::endl;
        printLines({{"Auger/c_n: ", Auger.c_n}, {"Auger/c_p: ", Auger.c_p}});
    }
    if (radiative.isLinked()) {
        os << "recombination/radiative:" << std::endl;
        printLines({{"radiative/c: ", radiative.c}});
    }
}

} // namespace semquill
