/*
 * Computes the chemistry of an electrolyte region and lays it out on the grid: ionic strength,
 * buffer speciation, pKa', Debye screening length, and the water density with its dielectric
 * constant. check_electrolyte marks the grid addresses that belong to the electrolyte and to each
 * ion's region, sets the water ions from the pH, allocates the grid arrays and then writes the
 * reports. The bulk routines communicate through the shared ion table and the pKa vectors, so the
 * buffer iteration has to run before anything that reads those. The grid point routines repeat the
 * chemistry with ion densities at the local potential, and checkconvergence_pka compares two
 * rounds of it. Indices start at 1, and the last four ions are H3O+, OH-, the anion and the
 * cation, with the buffer ions directly before them.
 */
#include "bio/check_electrolyte.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/add_interface_states.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "setup_structure/importdatafromfile.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>

namespace sq3::mod_check_electrolyte {

namespace {

namespace g = gitter;
namespace ii = mod_ion_inquiry_funcs;
namespace ei = mod_electrolyteinquiryfuncs;
namespace ec = mod_electrolytecontent;
namespace ep = mod_electrolyte_present;
namespace pc = mod_physical_constants;
namespace pd = physical_data;
using fortran_format::item;

// The sign of the constant is dropped, so the valency alone decides the sign of a charge.
double abs_e() {
    return std::abs(pc::electron_charge);
}
// Particles per m^3 of one mol/l.
double per_molar() {
    // A cubic metre holds 1000 litres: 0.1 mol/l is about 6.02e25 particles per m^3.
    return 1000.0 * pc::avogadro_number;
}

// Column 1 of electrolyte_presentm holds the material mark of an address; the columns 1 + ion hold
// the region mark of each ion. The array has to be allocated and filled by check_electrolyte
// first.
bool in_electrolyte(int a) {
    return g::electrolyte_presentm(a, 1) == ep::numberelectrolyte;
}

// ---- the output files of the electrolyte ----

std::string electrolyte_file(const std::string& stem, std::optional<int> index) {
    // The index keeps the files of successive steps apart; without it, repeated calls give the
    // same name.
    std::string name = std::string(fortran_text::trim(ei::electrolytedirectoryc(1))) + stem +
                       std::string(fortran_text::trim(dimension::dimensionc));
    if (index) name += "_ind" + zero_padded_integer::int_to_char999(*index);
    return name + ".dat";
}

// Writes the lines as the file's whole new content (or appends them).
void write_file(const std::string& name, const std::vector<std::string>& lines, bool append = false) {
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name), append ? std::ios::app : std::ios::trunc);
    // A result file that cannot be opened ends the run, after its name is printed.
    if (!f) {
        out::print({"Error check_electrolyte: Unable to open file: ", name});
        stop();
    }
    for (const auto& l : lines)
        f << l << '\n';
}

std::string free(std::initializer_list<item> items) {
    return fortran_format::free_format(items);
}

const char* const ion_header = "ion-number   ion-valency    ion-concentration [mol/l]  ion-name";

// The numbers are narrowed to single precision, which leaves about seven significant digits in the
// reports; the ion table itself keeps double precision.
std::string ion_line(int i) {
    return free({i, static_cast<float>(ii::valency_of_ion(i)),
                 static_cast<float>(ii::concentration_of_ion(i)),
                 std::string(13, ' ') + std::string(fortran_text::trim(ii::name_of_ion(i)))});
}

// ---- buffer models ----

struct buffer_model {
    const char* name;
    // The count includes the counter ion that balances the charge, so a buffer has one
    // dissociation step fewer than ions: PBS has 4 ions and 3 pKa values, ACETATE 2 ions and 1 pKa
    // value.
    int ions;
    const char* neutral;
};
constexpr std::array<buffer_model, 5> buffer_models{{{"ACETATE", 2, "CH3COOH"},
                                                     {"HEPES", 2, "HepesNeutral"},
                                                     {"MOPS", 2, "MopsNeutral"},
                                                     {"TRIS", 2, "TrisNeutral"},
                                                     {"PBS", 4, "H3PO4"}}};

// The comparison is exact, including case. The pointer refers to the constant table and stays
// valid; an unknown name gives nullptr.
const buffer_model* find_model(std::string_view name) {
    for (const auto& m : buffer_models)
        if (name == m.name) return &m;
    return nullptr;
}

// The buffer of electrolyte 1 must have the ion and pKa counts of its model;
// a name without a model is left to the speciation, which rejects it.
void check_buffer_counts(const std::string& name) {
    const auto* m = find_model(name);
    if (m == nullptr) return;
    const int ions = ei::number_of_all_bufferions(1);
    const int steps = static_cast<int>(ei::get_pka_values(1).size());
    const int z = static_cast<int>(ei::get_z_acid_values(1).size());
    const int dt = static_cast<int>(ei::get_dpka_dt_values(1).size());
    // All four counts must fit, because later loops index the pKa, dpKa_dT and z_acid values with
    // one common index and the buffer ions up to the model's count.
    if (ions == m->ions && steps == m->ions - 1 && z == steps && dt == steps) return;
    const auto text = [](int v) { return std::to_string(v); };
    out::print({"Error CalcBufferIonConcentration: The buffer " + name + " needs " + text(m->ions) +
                " buffer ions and " + text(m->ions - 1) + " pKa, dpKa_dT and z_acid values."});
    out::print({" buffer ions = " + text(ions) + ", pKa values = " + text(steps) +
                ", dpKa_dT values = " + text(dt) + ", z_acid values = " + text(z)});
    out::print({"            Keyword: $buffer-solutions"});
    stop();
}

// The speciation at the pH: the neutral (fully protonated) species and the
// buffer-ion concentrations; with stop_prefix the routine named in the stop.
struct speciation {
    double neutral = 0.0;
    // The order is that of the buffer ions in the ion table, from the first dissociation step on,
    // with the counter ion last.
    std::vector<double> conc;
};
speciation speciate(const std::string& name, double c_buf, double ph, const std::vector<double>& pka,
                    const std::vector<double>& valency, std::string_view routine) {
    speciation s;
    const auto* m = find_model(name);
    if (m == nullptr) {
        out::print({"BufferNameC = " + name});
        out::print({"Error " + std::string(routine) + ": BufferNameC ill-defined."});
        stop();
    }
    // Ratio of the dissociated to the undissociated form of step j: one pH unit above the pKa
    // gives 10, one below gives 0.1.
    auto r = [&](int j) { return std::pow(10.0, ph - at1(pka, j)); };
    s.conc.assign(static_cast<std::size_t>(m->ions), 0.0);
    if (m->ions == 2) {
        s.neutral = c_buf / (1.0 + r(1));
        at1(s.conc, 1) = r(1) * s.neutral;
        at1(s.conc, 2) = std::abs(at1(s.conc, 1) * at1(valency, 1));
    } else {
        // The nested product is 1 + r1 + r1 r2 + r1 r2 r3, so the neutral form and the three ions
        // add up to c_buf. With ratios 10, 1 and 0 the denominator is 21, and the shares are 1/21,
        // 10/21, 10/21 and 0.
        s.neutral = c_buf / (1.0 + r(1) * (1.0 + r(2) * (1.0 + r(3))));
        at1(s.conc, 1) = r(1) * s.neutral;
        at1(s.conc, 2) = r(2) * at1(s.conc, 1);
        at1(s.conc, 3) = r(3) * at1(s.conc, 2);
        // The signed charges are summed before the absolute value is taken, which gives the amount
        // of a monovalent counter ion. Valencies -1, -2 and -3 with 0.01, 0.02 and 0 mol/l need
        // 0.05 mol/l.
        at1(s.conc, 4) = std::abs(at1(valency, 1) * at1(s.conc, 1) + at1(valency, 2) * at1(s.conc, 2) +
                                  at1(valency, 3) * at1(s.conc, 3));
    }
    return s;
}

std::vector<double> pka_prime(double ionic) {
    std::vector<double> p = ec::pkav;
    if (!ei::pka_ionicstrengthdependence(1)) return p;
    const double s = std::sqrt(ionic);
    for (std::size_t j = 0; j < p.size(); ++j)
        p[j] = ec::pkav[j] + (2.0 * ec::z_acidv[j] - 1.0) * (ec::constanta * s / (1.0 + s) - 0.1 * ionic);
    return p;
}

std::string concentration_line(const std::string& name, double c) {
    return out::sformat("(A25,1X,A,1X,F18.15,1X,A)", {name, " = ", c, " [M]"});
}

// Stores buffer ion k of b in the table of t ions, directly before the four last ones. With t = 8
// and b = 2 the slots are 3 and 4, and 5 to 8 belong to the water ions and their counter ions. The
// same offset is used wherever buffer ions are looked up, so a change of the order has to be made
// in all of these places.
void buffer_ion_record(int k, int t, int b, double c) {
    ii::concentration_of_ion(t - 4 - b + k) = c;
}

// ---- the buffer report ----

struct buffer_state {
    std::string name;
    double c_buf = 0.0;
    // Input values at 25 degrees centigrade, kept for the report; the values at the lattice
    // temperature are in ec::pkav.
    std::vector<double> pka25, dpka_dt;
    // Rewritten in each pass of calcbufferionconc, so it is final only after that has returned.
    double neutral = 0.0;
    std::string neutral_name;
};

std::string value_line(const char* label, const std::vector<double>& v) {
    std::vector<item> items{std::string(label)};
    for (double x : v)
        items.emplace_back(x);
    // The format has room for three values, as many as the largest buffer model has steps, and
    // just the first rendered record is used.
    return fortran_format::render("(A,\" \",F16.13,\"   \",F16.13,\"   \",F16.13,\"  \")",
                                  std::span<const item>(items))
        .front();
}

// Writes the report and adds one row to the table over the pH. It reads pka_primev, pkav,
// constanta and the ion table, so it has to follow the iteration that fills them.
void writebufferoutput(const buffer_state& s, double ph, double ionic, std::optional<int> index) {
    const double t = pd::temperaturev, c2k = ec::centigrade2kelvin;
    const std::string eq = free({std::string(67, '=')}), dash = free({std::string(67, '-')});
    const int n = ii::number_of_all_ions(), b = ei::number_of_all_bufferions(1);
    std::vector<std::string> l{eq,   free({"Buffer name: " + s.name}), eq,  "", "",
                               dash, free({" Input quantities:"}),     dash};
    l.push_back(free({"Buffer concentration: [" + s.name + "] = ", s.c_buf, "[M]"}));
    l.emplace_back();
    l.push_back(free({"pH value:             pH = ", static_cast<float>(ph)}));
    l.emplace_back();
    l.push_back(free({"Temperature:          T = ", static_cast<float>(t), "[K], i.e. ",
                      static_cast<float>(t - c2k), "[C]"}));
    l.emplace_back();
    l.push_back(
        free({ei::pka_temperaturedependence(1) ? "The pKa value depends on temperature 'T'."
                                               : "The pKa value does not depend on temperature 'T'."}));
    l.push_back(
        free({ei::pka_ionicstrengthdependence(1) ? "The pKa value depends on ionic strength 'I'."
                                                 : "The pKa value does not depend on ionic strength 'I'."}));
    l.emplace_back();
    l.push_back(value_line(" z_acid     = ", ec::z_acidv));
    l.push_back(value_line(" dpKa/dT    = ", s.dpka_dt));
    l.push_back(value_line(" pKa (25 C) = ", s.pka25));
    l.insert(l.end(), {"", "", "", dash, free({" Calculated quantities:"}), dash});
    l.push_back(value_line(" pKa (T)    = ", ec::pkav));
    l.push_back(value_line(" pKa'(T,I)  = ", ec::pka_primev));
    l.emplace_back();
    l.push_back(free({"A = ", ec::constanta}));
    l.push_back(free({"Note: A always depends on temperature."}));
    l.emplace_back();
    l.push_back(free({"Ionic strength:       I = ", ionic, "[M]"}));
    l.insert(l.end(), {"", ""});
    l.push_back(free({"Concentration of buffer ions:"}));
    l.push_back(free({std::string(29, '-')}));
    l.push_back(free({ion_header}));
    // The neutral species has no slot in the ion table, so its row is put together by hand, with a
    // 0 in the valency column.
    l.push_back(free({"              0           ", static_cast<float>(s.neutral),
                      std::string(13, ' ') + s.neutral_name}));
    // These bounds are the slots filled by buffer_ion_record: n = 8 and b = 2 give 3 to 4.
    for (int i = n - b - 3; i <= n - 4; ++i)
        l.push_back(ion_line(i));
    l.insert(l.end(), {"", ""});
    l.push_back(free({"Concentration of acid/base ions:"}));
    l.push_back(free({std::string(32, '-')}));
    l.push_back(free({ion_header}));
    for (int i = n - 3; i <= n; ++i)
        l.push_back(ion_line(i));
    write_file(electrolyte_file("Buffer", index), l);

    // One row holds the pH, the concentration of every ion, the ionic strength and the pKa'
    // values. It is appended under a name without index, so calls for successive pH values build
    // one table. The order of the columns follows the ion table.
    std::vector<item> row{static_cast<float>(ph)};
    for (int i = 1; i <= n; ++i)
        row.emplace_back(static_cast<float>(ii::concentration_of_ion(i)));
    row.emplace_back(static_cast<float>(ionic));
    for (double p : ec::pka_primev)
        row.emplace_back(static_cast<float>(p));
    write_file(electrolyte_file("BufferIonConc_vs_pH", {}),
               fortran_format::render("(100(\" \", E14.6E3))", std::span<const item>(row)), true);
}

// A at the lattice temperature from the table A(T), linear between the
// bracketing entries and held constant beyond the ends.
void constant_a() {
    const double t = pd::temperaturev, c2k = ec::centigrade2kelvin;
    const auto& a = ec::constantav;
    const int n = static_cast<int>(a.size());
    // The table temperatures are in degrees centigrade and are compared with the lattice
    // temperature in kelvin.
    auto tk = [&](int i) { return at1(ec::temperaturedatav, i) + c2k; };
    // The first entry is the value below the table and for a table of one entry; an empty table
    // gives 0.
    double value = n > 0 ? at1(a, 1) : 0.0;
    int k = 1;
    if (n == 0 || t < tk(1)) {
        k = 1;
    } else if (t > tk(n)) {
        value = at1(a, n);
        // The last two entries are the ones printed below. With a single entry k becomes 0, and
        // the test before the print skips it.
        k = n - 1;
    } else if (n > 1) {
        // There is no early exit: the last entry not above t decides, which needs ascending
        // temperatures. With entries of 0.50 at 20 C and 0.52 at 30 C, a temperature of 25 C gives
        // 0.51. At exactly the last temperature the formula returns the last entry.
        for (int i = 1; i <= n - 1; ++i)
            if (t >= tk(i)) {
                k = i;
                value = at1(a, i) + (at1(a, i + 1) - at1(a, i)) / (tk(i + 1) - tk(i)) * (t - tk(i));
            }
    }
    ec::constanta = value;
    if (k < n && k >= 1) {
        out::print({" A(", static_cast<float>(tk(k) - c2k), " C) = ", static_cast<float>(at1(a, k))});
        out::print({" A(", static_cast<float>(tk(k + 1) - c2k), " C) = ", static_cast<float>(at1(a, k + 1))});
    }
    out::print({" A = ", static_cast<float>(value)});
    out::print(
        {" temperature [K] = ", static_cast<float>(t), " temperature [C] = ", static_cast<float>(t - c2k)});
}

// The change is measured against the older value, which must not be 0; the callers test the ionic
// strength for that before they call.
double relative_change(double now, double before) {
    return std::abs((now - before) / before);
}

// The fixed point between the ionic strength and pKa'.
double calcbufferionconc(double ph, buffer_state& s) {
    const int n = ii::number_of_all_ions(), b = ei::number_of_all_bufferions(1);
    const auto& valency = ei::valency_of_bufferions(1);
    // The first pass compares pKa' with the uncorrected pKa.
    std::vector<double> previous = ec::pkav;
    double previous_i = 0.0, delta_i = 0.0;
    for (int pass = 1;; ++pass) {
        // The sum runs over the ion table, including the buffer ions stored by the pass before.
        // That is the feedback of the iteration: concentrations give the ionic strength, this
        // gives pKa', and pKa' gives new concentrations.
        const double ionic = calculateionicstrength();
        out::print({" "});
        out::print({"iteration =", pass, " ionic strength [M] = ", ionic});
        ec::pka_primev = pka_prime(ionic);
        if (ei::pka_ionicstrengthdependence(1))
            for (int j = 1; j <= static_cast<int>(ec::pkav.size()); ++j) {
                out::print({"    z_acid(", j, ") = ", at1(ec::z_acidv, j)});
                out::print({"    pKa   (", j, ") = ", at1(ec::pkav, j)});
                out::print({"    pKa'  (", j, ") = ", at1(ec::pka_primev, j)});
            }
        const auto sp = speciate(s.name, s.c_buf, ph, ec::pka_primev, valency, "CalcBufferIonConcentration");
        // The message does not end the run: the iteration continues, and the message comes once
        // per pass.
        if (s.name == "HEPES" || s.name == "TRIS") {
            out::print({"BufferNameC = " + s.name});
            out::print({"Error CalcBufferIonConcentration: BufferNameC not tested yet."});
        }
        s.neutral = sp.neutral;
        // The lookup cannot give nullptr here, since speciate has already stopped on an unknown
        // name.
        s.neutral_name = find_model(s.name)->neutral;
        out::line(concentration_line(s.neutral_name, s.neutral));
        // The ratios are powers of ten and so positive, which means that a negative value comes
        // from a negative buffer concentration.
        for (double c : sp.conc)
            if (c < 0.0) stop("Error CalcBufferIonConcentration: Ion concentration cannot be negative.");
        // check_buffer_counts has made sure that b equals the number of ions of the model, so
        // sp.conc has an entry for every k.
        for (int k = 1; k <= b; ++k) {
            buffer_ion_record(k, n, b, at1(sp.conc, k));
            const int rec = n - 4 - b + k;
            out::line(concentration_line(ii::name_of_ion(rec), ii::concentration_of_ion(rec)));
        }
        // A value of 0 means that there is no ionic strength to compare with yet, and it would
        // also be a zero divisor.
        if (previous_i != 0.0) {
            delta_i = relative_change(ionic, previous_i);
            out::print({" DeltaIonicStrength       = ", delta_i});
        }
        bool converged = delta_i < 1e-12;
        for (int j = 1; j <= static_cast<int>(previous.size()); ++j) {
            const double d = relative_change(at1(ec::pka_primev, j), at1(previous, j));
            out::print({" delta_pKa(", j, ") = ", d});
            converged = converged && d < 1e-12;
        }
        if (converged) return ionic;
        previous_i = ionic;
        previous = ec::pka_primev;
        // The limit is tested after the convergence test, so a pass 100 that converges still
        // returns its result.
        if (pass == 100) stop("Error CalcBufferIonConcentration: Maximum number of iterations exceeded.");
    }
}

// Spreads the bulk values evenly over the electrolyte addresses. They are what the grid holds
// until calcgridpointdepionicstrength replaces them by local ones. Addresses outside the
// electrolyte are skipped.
void set_grid_arrays(double ionic, double ph) {
    const int n = ii::number_of_all_ions(), b = ei::number_of_all_bufferions(1);
    const bool buffer = ei::includebuffer(1);
    if (!buffer) std::fill(ep::pkam.flat().begin(), ep::pkam.flat().end(), 0.0);
    for (int p = 1; p <= g::lengvecv; ++p) {
        if (!in_electrolyte(p)) continue;
        ep::ionicstrengthv(p) = ionic;
        ep::ph_gridv(p) = ph;
        if (buffer)
            for (int j = 1; j <= ep::pkam.extent(1); ++j)
                ep::pkam(j, p) = at1(ec::pka_primev, j);
        // The second bound keeps the loop inside the array when it has fewer rows than there are
        // buffer ions.
        for (int k = 1; k <= b && k <= ep::bufferionconcentrationm.extent(1); ++k)
            ep::bufferionconcentrationm(k, p) = ii::concentration_of_ion(n - 4 - b + k);
    }
}

// ---- water density and potentials of mean force ----

struct rho_fit {
    // Three Gaussians with amplitude a, centre c and width factor w, two tanh steps with height t,
    // steepness k and position d, and the offset r0. Far from the surface the Gaussians vanish and
    // both tanh reach 1, so t1 + t2 + r0 is the bulk density ratio. The hydrophilic set gives
    // 2.136 - 1.636 + 0.5 = 1 and the hydrophobic one -3.102 + 3.998 + 0.104 = 1; new coefficients
    // have to keep that sum.
    double a1, c1, w1, a2, c2, w2, a3, c3, w3, t1, k1, d1, t2, k2, d2, r0;
};
constexpr rho_fit hydrophilic_rho{0.109, 0.225, 200.012, -0.084, 0.347,  300.074, 0,     0,
                                  0,     2.136, 13.851,  0.143,  -1.636, 12.945,  0.161, 0.5};
constexpr rho_fit hydrophobic_rho{0.908,  0.45,   104.373, -0.09, 0.862, 162.505, 0.252, 0.771,
                                  37.409, -3.102, 3.437,   0.036, 3.998, 2.575,   0.047, 0.104};

struct pmf_fit {
    // s shifts the distance in the a12 and a8 power terms, g1 belongs to the Gaussian multiplied
    // by its distance from c1, m0 to m2 form a Morse well, k is a constant, and the other g, c and
    // w are plain Gaussians. The tables are filled by position, so the order of the fields must
    // not change.
    double s, a12, a8, g1, c1, w1, g2, c2, w2, m0, m1, m2, k, g3, c3, w3, g4, c4, w4;
};
// Per surface: the sets of Cl-/OH-/anion-, F-, Na+/H3O+/cation+ and I-.
constexpr std::array<pmf_fit, 4> hydrophobic_pmf{{
    {0.26, 0.002, 0.131, 3.147, 0.22, 1.74, 3.216, 0.429, 5.895, 2.868, 3.744, 0.654, 0.001, 0, 0, 0, 0, 0,
     0},
    {0.441, 0.246, 2.513, 2.201, 1.108, 3.788, 2.937, 0.81, 4.985, 2.223, 2.742, 0.887, -0.009, 0, 0, 0, 0, 0,
     0},
    {0.931, 0.561, 1.373, 6.399, 0.404, 1.258, 1.83, 0.679, 10.043, 3.436, 2.031, 0.838, 0.004, 0, 0, 0, 0, 0,
     0},
    {0.645, 5.874, 45.773, 6.396, 0.416, 2.59, 1.216, 0.713, 41.603, 0.848, 3.42, 0.98, -0.008, 0, 0, 0, 0, 0,
     0},
}};
// A row is found by the number from pmf_set, so the rows must keep the order used there. The third
// and fourth Gaussians are switched off by an amplitude of 0.
constexpr std::array<pmf_fit, 4> hydrophilic_pmf{{
    {0.913, -10.386, -0.291, 15.729, -0.906, 1.365, 0.44, 0.344, 136.747, 1.469, 4.593, 0.396, 0.004, 0.129,
     0.55, 300, 0, 0, 0},
    {1.038, 19.422, 17.91, 296.829, -3.509, 0.254, 0.487, 0.332, 499.729, 32.708, 2.201, 0.041, -0.038, 0.31,
     0.52, 300, 0, 0, 0},
    {1.048, 5.227, -2.989, 7.154, 0.122, 11.907, -4.78, -0.11, 5.028, 3.8e-9, 4.018, 2.633, -0.002, 0.532,
     0.325, 2000, 0.176, 0.49, 500},
    {0.582, 0.064, 1.642, 4.013, -0.069, 2.887, 0.388, 0.477, 30.339, 0.126, 4.653, 0.722, 0.006, 0, 0, 0, 0,
     0, 0},
}};

// Returns the 1-based row of the coefficient tables, or 0 for an ion without coefficients, for
// which potentialmeanforce gives 0. Names have to match exactly; H3O+ shares the row of Na+, and
// OH- that of Cl-.
int pmf_set(std::string_view name) {
    if (name == "Cl-" || name == "OH-" || name == "anion-") return 1;
    if (name == "F-") return 2;
    if (name == "Na+" || name == "H3O+" || name == "cation+") return 3;
    if (name == "I-") return 4;
    return 0;
}

// w multiplies the squared distance, so a larger w makes a narrower peak: with w = 100 the value
// falls to 1/e at a distance of 0.1. With w = 0 the result is the constant g, so an unused term
// needs g = 0 as well.
double gauss(double g, double w, double x, double c) {
    return g * std::exp(-w * (x - c) * (x - c));
}

} // namespace

// ---- bulk chemistry ----

double calculateionicstrength() {
    // Half the sum of z^2 c in mol/l. A salt of 0.1 mol/l gives 0.1 when both ions are monovalent,
    // and (4 * 0.1 + 0.2) / 2 = 0.3 when it has one divalent and two monovalent ions. An empty ion
    // table gives 0.
    double sum = 0.0;
    for (int i = 1; i <= ii::number_of_all_ions(); ++i) {
        const double z = ii::valency_of_ion(i);
        sum += 0.5 * z * z * ii::concentration_of_ion(i);
    }
    return sum;
}

// Loads the buffer input, fills the shared z_acidv, constanta and pkav, runs the iteration and
// writes the report. Without a buffer it returns 0 and changes nothing, so callers take
// calculateionicstrength instead. The buffer ions in the shared ion table are overwritten.
double calcbufferionconcentration(double ph, std::optional<int> index) {
    if (ei::number_of_all_electrolytes() > 1)
        stop("Error CalcBufferIonConcentration: Only one electrolyte region possible so far.");
    if (!ei::includebuffer(1)) return 0.0;
    out::print({"CalcBufferIonConcentration:"});
    buffer_state s;
    s.name = std::string(fortran_text::trim(ei::name_of_buffer(1)));
    s.c_buf = ei::concentration_of_buffer(1);
    // The counts are checked before the vectors are used, because the temperature loop below reads
    // dpka_dt with the index of pka25.
    check_buffer_counts(s.name);
    s.pka25 = ei::get_pka_values(1);
    s.dpka_dt = ei::get_dpka_dt_values(1);
    ec::z_acidv = ei::get_z_acid_values(1);
    const double t = pd::temperaturev, c2k = ec::centigrade2kelvin;
    // pka_prime needs A during the iteration, so it is looked up first.
    constant_a();
    out::print({"pKa value at temperature of 25 degrees centigrade (298.15 K):"});
    for (int j = 1; j <= static_cast<int>(s.pka25.size()); ++j)
        out::print({"pKa(", j, ") = ", at1(s.pka25, j)});
    ec::pkav = s.pka25;
    if (ei::pka_temperaturedependence(1)) {
        // Linear in the distance from 25 degrees centigrade: with dpKa/dT = -0.02 and a lattice 10
        // K warmer, the pKa falls by 0.2.
        for (std::size_t j = 0; j < s.pka25.size(); ++j)
            ec::pkav[j] = s.pka25[j] + s.dpka_dt[j] * (t - (25.0 + c2k));
        out::print({"pKa value at temperature of: ", static_cast<float>(t), "[K], i.e. ",
                    static_cast<float>(t - c2k), "[C]:"});
        for (int j = 1; j <= static_cast<int>(ec::pkav.size()); ++j)
            out::print({"pKa(", j, ") = ", at1(ec::pkav, j)});
    }
    const double ionic = calcbufferionconc(ph, s);
    writebufferoutput(s, ph, ionic, index);
    return ionic;
}

void outputionicstrength(double ph, std::optional<int> index) {
    // With a buffer this call also writes its ions into the ion table, so it has to come before
    // the ion lines are built below.
    const double ionic =
        ei::includebuffer(1) ? calcbufferionconcentration(ph, index) : calculateionicstrength();
    const std::string name = electrolyte_file("IonicStrength", index);
    std::vector<std::string> l{free({ion_header})};
    for (int i = 1; i <= ii::number_of_all_ions(); ++i)
        l.push_back(ion_line(i));
    // The grid arrays exist only after check_electrolyte has found electrolyte and allocated them;
    // otherwise the report alone is written.
    if (ep::ionicstrengthv.allocated()) set_grid_arrays(ionic, ph);
    l.insert(l.end(),
             {"", free({std::string(68, '-')}), "", free({" pH value:      pH = ", static_cast<float>(ph)}),
              "", free({std::string(68, '=')}),
              free({" Ionic strength: I = ", ionic, " [M]    ([M]= [mol/l])"}),
              free({std::string(68, '=')})});
    write_file(name, l);
}

// ---- Debye screening length ----

double calculatedebyescreeninglength(double eps_r) {
    const int n = ii::number_of_all_ions();
    double kappa2 = 0.0;
    const double e = pc::electron_charge;
    for (int i = 1; i <= n; ++i) {
        const double z = ii::valency_of_ion(i);
        // The factor 1000 turns mol/l into mol/m^3. The valency enters squared, so the signs of
        // the charges do not cancel, and a divalent ion counts four times as much as a monovalent
        // one.
        kappa2 += z * z * e * e * pc::avogadro_number * ii::concentration_of_ion(i) * 1000.0 /
                  (eps_r * pc::vacuum_permeability) * pd::betav;
    }
    // From 1/m to 1/nm, so that the result is a length in nm. A monovalent salt of 0.1 mol/l in
    // water at room temperature gives about 1 nm.
    const double kappa = std::sqrt(kappa2) * 1e-9;
    // Without charged ions kappa is 0 and the length would be infinite. The last test also catches
    // a NaN or an infinity that comes from the dielectric constant.
    if (n == 0 || kappa == 0.0 || !std::isfinite(kappa))
        stop("Error CalculateDebyeScreeningLength: Division by zero. kappa = 0");
    return 1.0 / kappa;
}

double calcdebyescrlengthgridpoint(int address) {
    if (address < 1 || address > g::lengvecv)
        stop("Error CalcDebyeScrLengthGridPoint: grid_point ill-defined.");
    // Outside the electrolyte there is no screening length, and 0 marks that. Inside, the local
    // dielectric constant is combined with the bulk ion concentrations.
    if (!in_electrolyte(address)) return 0.0;
    return calculatedebyescreeninglength(pd::epsilonv(address));
}

void outputdebyescreeninglength(double ph, std::optional<int> index) {
    // The callers write the report only when some address is electrolyte;
    // without one the dielectric constant of water stands in.
    double eps = 78.5;
    // The first electrolyte address supplies the dielectric constant for the whole report.
    // check_electrolyte calls this before waterdensityprofile rewrites epsilonv, so there the
    // value is the one from before the profile.
    for (int a = 1; a <= g::lengvecv; ++a)
        if (in_electrolyte(a)) {
            eps = pd::epsilonv(a);
            break;
        }
    const std::string name = electrolyte_file("DebyeScreeningLength", index);
    directoryfileexist::fileexistwrite(name);
    const double lambda = calculatedebyescreeninglength(eps);
    std::vector<std::string> l{free({ion_header})};
    for (int i = 1; i <= ii::number_of_all_ions(); ++i)
        l.push_back(ion_line(i));
    l.insert(l.end(),
             {"", free({std::string(68, '-')}), "",
              free({" pH value:                    pH = ", static_cast<float>(ph)}), "",
              free({" dielectric constant:    epsilon = ", static_cast<float>(eps)}), "",
              free({std::string(68, '=')}), free({" Debye screening length: 1/kappa = ", lambda, " [nm]"}),
              free({std::string(68, '=')})});
    write_file(name, l);
}

// ---- the ions at the local potential ----

double calc_class_dens_single_ion(int address, double phi, int ion) {
    // An ion contributes only inside its own region, which column 1 + ion records.
    if (g::electrolyte_presentm(address, 1 + ion) != ep::numberelectrolyte) return 0.0;
    const double z = ii::valency_of_ion(ion);
    double c = ii::concentration_of_ion(ion);
    // The potential of mean force is in units of kBT, so it enters the exponent below without
    // betav. The arrays have entries only after waterdensityprofile has sized them.
    const double w = ep::usepotentialmeanforcel ? at1(ii::pmf_of_ion(ion), address) : 0.0;
    const int t = ii::number_of_all_ions(), b = ei::number_of_all_bufferions(1);
    // The two bounds enclose the slots of the buffer ions: with t = 8 and b = 2 they are ions 3
    // and 4, which map to rows 1 and 2 of the local concentrations. Other ions keep their bulk
    // concentration.
    if (ei::pka_spatialdependence(1) && b > 1 && ion > t - b - 4 && ion < t - 3)
        c = ep::bufferionconcentrationm(ion - (t - b - 4), address);
    const double psi = mod_interfacedensity::poissonboltzmannpotential(phi);
    const std::string& eq = ei::name_of_electrolyteequation(1);
    const double e = pc::electron_charge;
    if (eq == "Debye-Hueckel-app") return per_molar() * e * e * z * z * c * pd::betav * psi;
    // A charge density whose sign is that of the valency. Where psi is one kBT/|e| and w is 0, a
    // monovalent cation is reduced to 0.37 of its concentration and a monovalent anion raised to
    // 2.72 times its own.
    if (eq == "Poisson-Boltzmann")
        return per_molar() * abs_e() * z * c *
               exponent_function::guarded_exp(-(z * abs_e() * pd::betav * psi + w));
    // The equation name has to match one of the two texts exactly; anything else ends the run.
    stop("Error calc_class_dens_single_ion: ElectrolyteEquationC ill-defined.");
}

double calcionicstrengthforgridpoint(int address) {
    if (address < 1 || address > g::lengvecv)
        stop("Error CalcIonicStrengthForGridPoint: 'grid_point' out of range.");
    if (!in_electrolyte(address)) return 0.0;
    // The charge density of a species is z e c_local: weighting it with |z|
    // gives z^2 c_local, so multivalent ions count as in the bulk sum.
    double sum = 0.0;
    for (int i = 1; i <= ii::number_of_all_ions(); ++i)
        sum += 0.5 * std::abs(ii::valency_of_ion(i)) *
               std::abs(calc_class_dens_single_ion(address, potentials::phiv(address), i));
    // Dividing by the elementary charge and by the particles per mol/l leads back to mol/l, the
    // unit of the bulk ionic strength.
    return sum / abs_e() / per_molar();
}

std::vector<double> calc_pka_forgridpoint(int address) {
    if (address < 1 || address > g::lengvecv) stop("Error Calc_pKa_forGridPoint: 'grid_point' out of range.");
    // The zeros have the length of pkav, so the caller can copy a full column for an address
    // outside the electrolyte as well.
    if (!in_electrolyte(address)) return std::vector<double>(ec::pkav.size(), 0.0);
    return pka_prime(calcionicstrengthforgridpoint(address));
}

double calc_ph_forgridpoint(int address) {
    if (address < 1 || address > g::lengvecv) stop("Error Calc_pH_forGridPoint: 'grid_point' out of range.");
    if (!in_electrolyte(address)) return 0.0;
    // Slot n - 3 is the one set_water_ions fills with 10^-pH. The valency test below catches an
    // ion table in another order, and h < 1 is tested first so that no ion is looked up with an
    // index below 1.
    const int h = ii::number_of_all_ions() - 3;
    if (h < 1 || ii::valency_of_ion(h) != 1.0)
        stop("Error Calc_pH_forGridPoint: valency of H3O+ ions must be equal to '+1'");
    // The charge density of a monovalent ion divided by charge and particles per mol/l is its
    // local concentration. From a bulk pH of 7 under the Poisson-Boltzmann equation, a psi of one
    // kBT/|e| lowers it to 3.7e-8 mol/l, a local pH of 7.43.
    const double c =
        std::abs(calc_class_dens_single_ion(address, potentials::phiv(address), h) / abs_e() / per_molar());
    // The concentration is 0 where the address lies outside the region of the ion; the logarithm
    // would be infinite there, so 0 is returned.
    return c == 0.0 ? 0.0 : -std::log10(c);
}

local_buffer calcbufferionconcforgridpoint(int address, double ph) {
    local_buffer r;
    // Both vectors get their full length before the first return, so the caller can copy them in
    // every case. Zeros are the answer without a buffer and outside the electrolyte.
    r.pka.assign(ec::pkav.size(), 0.0);
    r.conc.assign(static_cast<std::size_t>(std::max(0, ei::number_of_all_bufferions(1))), 0.0);
    if (ei::number_of_all_electrolytes() > 1)
        stop("Error CalcBufferIonConcentration: Only one electrolyte region possible so far.");
    if (!ei::includebuffer(1)) return r;
    if (address < 1 || address > g::lengvecv)
        stop("Error CalcBufferIonConcentration: 'grid_point' out of range.");
    if (!in_electrolyte(address)) return r;
    const std::string name(fortran_text::trim(ei::name_of_buffer(1)));
    std::vector<double> previous = ec::pkav;
    double previous_i = 0.0, delta_i = 0.0;
    constexpr double tolerance = 1e-12;
    for (int pass = 1; pass <= 100; ++pass) {
        // The local ionic strength is computed from the stored potential and grid concentrations,
        // which this function only reads. The new buffer concentrations take effect once
        // calcgridpointdepionicstrength has stored them.
        const double ionic = calcionicstrengthforgridpoint(address);
        const auto pka = pka_prime(ionic);
        const auto sp = speciate(name, ei::concentration_of_buffer(1), ph, pka, ei::valency_of_bufferions(1),
                                 "CalcBufferIonConc");
        for (double c : sp.conc)
            if (c < 0.0) stop("Error CalcBufferIonConc: Ion concentration cannot be negative.");
        if (previous_i != 0.0) delta_i = relative_change(ionic, previous_i);
        std::vector<double> d(pka.size());
        bool converged = delta_i < tolerance;
        for (std::size_t j = 0; j < pka.size(); ++j) {
            // The first pass compares with the uncorrected pKa at the lattice temperature, so pkav
            // has to be filled by the bulk calculation before.
            d[j] = relative_change(pka[j], previous[j]);
            converged = converged && d[j] < tolerance;
        }
        if (converged) {
            r.ionic_strength = ionic;
            r.pka = pka;
            r.conc = sp.conc;
            return r;
        }
        previous_i = ionic;
        previous = pka;
        r.ionic_strength = ionic;
        r.pka = pka;
        if (pass == 100) {
            out::print({"CalcBufferIonConc:"});
            out::print({"iter                    = ", 100});
            out::print({"residual                = ", tolerance});
            for (int j = 1; j <= static_cast<int>(d.size()); ++j)
                out::print({"delta_pKaV(", j, ") = ", at1(d, j)});
            out::print({"DeltaIonicStrength      = ", delta_i});
            stop("Error CalcBufferIonConc: Maximum number of iterations exceeded.");
        }
    }
    return r;
}

// Makes one round of the local chemistry for the present potential. Each address reads its own
// potential and concentrations and no neighbour's, so the arrays can be updated in place and the
// order of the addresses does not matter.
void calcgridpointdepionicstrength(bool recompute_buffer) {
    const bool buffer = ei::includebuffer(1);
    for (int p = 1; p <= g::lengvecv; ++p) {
        ep::ionicstrengthv(p) = calcionicstrengthforgridpoint(p);
        if (buffer) {
            const auto pka = calc_pka_forgridpoint(p);
            for (int j = 1; j <= ep::pkam.extent(1); ++j)
                ep::pkam(j, p) = at1(pka, j);
        }
        // The local pH is stored before the buffer is recomputed, because the speciation below
        // takes it from the array.
        ep::ph_gridv(p) = calc_ph_forgridpoint(p);
        // Without the recomputation the buffer concentrations on the grid stay as they are, and
        // just ionic strength, pKa' and pH follow the potential.
        if (!recompute_buffer) continue;
        const auto local = calcbufferionconcforgridpoint(p, ep::ph_gridv(p));
        ep::ionicstrengthv(p) = local.ionic_strength;
        for (int j = 1; j <= ep::pkam.extent(1); ++j)
            ep::pkam(j, p) = at1(local.pka, j);
        // These values are written last for the address: the ionic strength above was computed
        // with the former ones.
        for (int k = 1; k <= ep::bufferionconcentrationm.extent(1); ++k)
            ep::bufferionconcentrationm(k, p) = at1(local.conc, k);
    }
}

namespace {

// Gathers the values of one species j over the grid addresses, so that its residual can be formed
// separately from the other species.
std::vector<double> row_of(const array2<double>& m, int j) {
    std::vector<double> r(static_cast<std::size_t>(m.extent(2)));
    for (int p = 1; p <= m.extent(2); ++p)
        at1(r, p) = m(j, p);
    return r;
}

} // namespace

// The old arrays are the caller's copies from before the update, with the same shape as the
// present ones. Potential, ionic strength, pH and each single pKa and buffer ion must change by
// less than 1e-12. Each residual is computed and printed even when an earlier one has already
// failed.
bool checkconvergence_pka(int iteration, const array1<double>& phi_old, const array1<double>& ionic_old,
                          const array1<double>& ph_old, const array2<double>& pka_old,
                          const array2<double>& buffer_old) {
    using generalmath::getresidual;
    const double r_phi = getresidual(potentials::phiv.flat(), phi_old.flat());
    const double r_i = getresidual(ep::ionicstrengthv.flat(), ionic_old.flat());
    const double r_ph = getresidual(ep::ph_gridv.flat(), ph_old.flat());
    out::write("(A,I7)", {" No. of grid point dependent pKa' iteration = ", iteration});
    out::write("(A,EN22.9)", {"    Electrostatic potential: delta phi      = ", r_phi});
    out::write("(A,EN22.9)", {"    Ionic strength:          delta I        = ", r_i});
    out::write("(A,EN22.9)", {"    pH:                      delta pH       = ", r_ph});
    bool converged = r_phi < 1e-12 && r_i < 1e-12 && r_ph < 1e-12;
    for (int j = 1; j <= pka_old.extent(1); ++j) {
        const double r = getresidual(row_of(ep::pkam, j), row_of(pka_old, j));
        out::print({"   pKa(", j, "):      delta pKa_i = ", r});
        converged = converged && r < 1e-12;
    }
    for (int k = 1; k <= buffer_old.extent(1); ++k) {
        const double r = getresidual(row_of(ep::bufferionconcentrationm, k), row_of(buffer_old, k));
        out::print({"   Conc. buffer ion (", k, "): delta conc_i = ", r});
        converged = converged && r < 1e-12;
    }
    return converged;
}

// ---- water density and potentials of mean force ----

double calculate_rho(double z, double z_rho, int hydrophobic) {
    const double d = z - z_rho;
    // No water in front of the surface or closer to it than the shift z_rho.
    if (z < 0.0 || d < 0.0) return 0.0;
    // The value 1 selects the hydrophobic fit; any other value selects the hydrophilic one.
    const rho_fit& f = hydrophobic == 1 ? hydrophobic_rho : hydrophilic_rho;
    return gauss(f.a1, f.w1, d, f.c1) + gauss(f.a2, f.w2, d, f.c2) + gauss(f.a3, f.w3, d, f.c3) +
           f.t1 * std::tanh(f.k1 * (d - f.d1)) + f.t2 * std::tanh(f.k2 * (d - f.d2)) + f.r0;
}

double potentialmeanforce(double z, double z_pmf, int hydrophobic, std::string_view ion_name) {
    const double x = z - z_pmf;
    const int set = pmf_set(ion_name);
    // Beyond 1.4 nm from the shifted origin the potential is cut to 0, as it is for ions without
    // coefficients.
    if (z < 0.0 || x > 1.4 || set == 0) return 0.0;
    const pmf_fit& f = at1(hydrophobic == 1 ? hydrophobic_pmf : hydrophilic_pmf, set);
    const double y = x + f.s;
    // The Morse term is -m0 at x = m2, where this factor is 0, and goes to 0 for large x, where
    // the factor becomes 1.
    const double morse = 1.0 - std::exp(-f.m1 * (x - f.m2));
    const double v = f.a12 / std::pow(y, 12) - f.a8 / std::pow(y, 8) +
                     (x - f.c1) * gauss(f.g1, f.w1, x, f.c1) + gauss(f.g2, f.w2, x, f.c2) +
                     f.m0 * (morse * morse - 1.0) + f.k + gauss(f.g3, f.w3, x, f.c3) +
                     gauss(f.g4, f.w4, x, f.c4);
    // The powers of 1/y grow without bound near y = 0, and at y = 0 itself the difference of two
    // infinities is NaN. Both cases become 10000 kBT, which lets the Boltzmann factor vanish and
    // keeps the exponent finite.
    return v > 10000.0 || std::isnan(v) ? 10000.0 : v;
}

void waterdensityprofile(std::string_view model, double eps_min, double eps_max,
                         std::span<const double> region, array1<double>& epsilonv) {
    const auto& e = at1(mod_params_electrolyte::params_electrolyte, ep::numberelectrolyte);
    const int t = ii::number_of_all_ions(), n1 = g::n_1, l = g::lengvecv;
    // The flag is set and the arrays are sized before any return, because
    // calc_class_dens_single_ion indexes them whenever the flag is on. The zeros mean a Boltzmann
    // factor of 1, so models without a profile leave the ions unchanged.
    ep::usepotentialmeanforcel = ei::usepmf(ep::numberelectrolyte);
    if (ep::usepotentialmeanforcel)
        for (int i = 1; i <= t; ++i)
            ii::pmf_of_ion(i).assign(static_cast<std::size_t>(l), 0.0);
    const std::string name(fortran_text::trim(model));
    // A constant density leaves epsilonv as it is and writes no profile files.
    if (name == "constant-water-density") return;
    int hydrophobic = 0;
    if (name == "hydrophilic" || name == "hydrophobic") {
        hydrophobic = name == "hydrophobic" ? 1 : 0;
        // The profile depends on the distance along x alone. In 2D and 3D the message is printed
        // and the run goes on with epsilonv unchanged.
        if (module_common_masks::domain_dimension != 1) {
            out::print(
                {"Error WaterDensityProfile: " + std::string(hydrophobic ? "Hydrophobic" : "Hydrophilic") +
                 " water density profile not implemented yet for 2D/3D."});
            return;
        }
    } else {
        out::print(
            {"Error WaterDensityProfile: HydrophobicHydrophilicC ill-defined. HydrophobicHydrophilicC = ",
             name});
        stop();
    }
    std::vector<double> raw(static_cast<std::size_t>(n1), 0.0), used(raw);
    matrix<double> pmf(std::max(1, t), n1, 0.0);
    datamap::datamapv_type data;
    std::vector<double> data_x;
    if (e.readinwaterdensity) {
        importdatafromfile::readdatafile(e.waterdensityfile, 1, 1, data);
        for (const auto& p : data)
            data_x.push_back(p.x);
    }
    const double xmin = at1(region, 1), xmax = at1(region, 2);
    for (int k = 1; k <= n1; ++k) {
        const double x = g::xgridv_nm(k);
        // The tolerance keeps a node on the region boundary in the profile when round-off puts it
        // slightly outside. Nodes farther out keep density 0 in the output, and their dielectric
        // constant is not touched.
        if (!(xmin - x <= 1e-12 && xmax - x >= -1e-12)) continue;
        const double zl = x - xmin, zr = xmax - x;
        // A node closer than 1.5 nm to both ends lies in a region narrower than 3 nm, where the
        // two surface profiles would overlap. A node in the middle of a 2 nm region is 1 nm from
        // each end and stops the run.
        if (std::abs(zl) < 1.5 && std::abs(zr) < 1.5) {
            out::print({"Your electrolyte seems to be very small (~ 1.5 nm)."});
            out::print({"Not sure if the hydrophobic/hydrophilic water density model is applicable."});
            stop();
        }
        // The nearer end of the region counts as the surface, which makes the profile symmetric. A
        // tiny negative distance from round-off is set to 0, since the fit functions treat
        // negative distances as outside the water.
        double z = std::min(zl, zr);
        if (z < 0.0 && z > -1e-12) z = 0.0;
        double rho = 0.0;
        if (e.readinwaterdensity) {
            // The index is kept between 1 and the number of data points, and the value of that
            // point is taken without interpolation.
            const int j = std::max(1, importdatafromfile::locate(data_x, z - e.shiftwaterdensity));
            rho = at1(at1(data, std::min(j, static_cast<int>(data.size()))).valuev, 1);
        } else {
            rho = calculate_rho(z, e.shiftwaterdensity, hydrophobic);
        }
        at1(raw, k) = rho;
        // raw keeps the density as calculated or read, and used cuts it off at 0, so that a
        // negative value cannot push the dielectric constant beyond eps_min.
        at1(used, k) = std::max(rho, 0.0);
        // Linear between the two limits: with 5 and 78, a density ratio of 0.5 gives 41.5. A ratio
        // above 1 gives a value beyond eps_max.
        const double eps = eps_min + at1(used, k) * (eps_max - eps_min);
        if (ep::usepotentialmeanforcel)
            for (int i = 1; i <= t; ++i)
                pmf(i, k) =
                    potentialmeanforce(z, e.shiftpmf, hydrophobic, fortran_text::trim(ii::name_of_ion(i)));
        const int p = g::addressm(k, 1, 1);
        // A node on an interface has two addresses in 1D, one for each side. Both are visited, and
        // the one on the side of the other material is skipped, so its dielectric constant
        // remains.
        const int copies = g::pointinfom(k, 1, 1) != 0 ? 2 : 1;
        for (int a = p; a < p + copies; ++a) {
            if (!in_electrolyte(a)) continue;
            epsilonv(a) = eps;
            if (ep::usepotentialmeanforcel)
                for (int i = 1; i <= t; ++i)
                    at1(ii::pmf_of_ion(i), a) = pmf(i, k);
        }
    }
    const std::string dir(fortran_text::trim(ei::electrolytedirectoryc(1)));
    matrix<double> rho(2, n1);
    for (int k = 1; k <= n1; ++k) {
        // The cut density comes first and the raw one second, as in the header text of the file.
        rho(1, k) = at1(used, k);
        rho(2, k) = at1(raw, k);
    }
    out_avs::write1dvectors_ijk(g::xgridv_nm.flat(), rho.view(), "z[nm]  rho/rho0_used[]  rho/rho0_calc[]",
                                "water_density_profile_" + name, dir);
    if (ep::usepotentialmeanforcel) {
        const std::vector<std::string> header{"z[nm]", "V_PMF[kBT]", "V_PMF[eV]"};
        for (int i = 1; i <= t; ++i) {
            matrix<double> v(2, l);
            for (int a = 1; a <= l; ++a) {
                v(1, a) = at1(ii::pmf_of_ion(i), a);
                // The second column repeats the first, converted from kBT to eV.
                v(2, a) = v(1, a) * pd::kbt;
            }
            write_data1d::write_vectors(dir + "PotentialMeanForce_" + name + "_" +
                                            std::string(fortran_text::trim(ii::name_of_ion(i))) + ".dat",
                                        v.view(), header);
        }
    }
    const std::vector<std::string> header{"z[nm]", "eps[]"};
    write_data1d::output_lengvec(epsilonv.flat(), dir + "static_dielectric_constant_" + name + ".dat",
                                 header);
}

// ---- the set-up of the outer step ----

void set_water_ions(double ph) {
    const int n = ii::number_of_all_ions();
    // The last four slots are written without looking at their names, so the ion table has to end
    // with them in the order proton, hydroxide, anion, cation.
    if (n < 4) {
        out::print({"Error main: The pH of the electrolyte sets the proton, hydroxide, anion and cation"});
        out::print({"            concentrations, the last four ion species, but only ", n, " are defined."});
        out::print({"            Keyword: $electrolyte-ion-content"});
        stop();
    }
    // The ionic product of water is taken as 10^-14, so pH and pOH add up to 14.
    const double h = std::pow(10.0, -ph), oh = std::pow(10.0, -(14.0 - ph));
    ii::concentration_of_ion(n - 3) = h;
    ii::concentration_of_ion(n - 2) = oh;
    // The anion or the cation makes up the charge difference, so that the four ions are neutral
    // together. At pH 5 the anion gets 1e-5 - 1e-9 = 9.999e-6 mol/l and the cation 0; at pH 9 the
    // roles are exchanged, and at pH 7 both are 0.
    ii::concentration_of_ion(n - 1) = ph < 7.0 ? h - oh : 0.0;
    ii::concentration_of_ion(n) = ph > 7.0 ? oh - h : 0.0;
}

namespace {

// Per material number (index m - 1), whether the material bears the name.
std::vector<char> materials_named(std::string_view name) {
    const auto& info = module_type_material_info::material_info;
    std::vector<char> named(info.size());
    for (std::size_t m = 0; m < info.size(); ++m)
        named[m] = info[m].material_name == name ? 1 : 0;
    return named;
}

// Writes number into column col at the addresses of node (i, j, k) whose
// octants all carry a material of the name, flagged per material number in
// `name_of` (see the octant groups of gitter.hpp).
void checkmaterial(int p, std::span<const int> materials, char kind, const std::vector<char>& name_of,
                   int number, int col) {
    // A material number outside the table, such as 0, counts as not named.
    auto named = [&](int o) {
        const int m = at1(materials, o);
        return m >= 1 && m <= static_cast<int>(name_of.size()) && at1(name_of, m) != 0;
    };
    // An address is written only if all its octants carry the material; otherwise its former value
    // stays. This lets the calls for electrolyte and graphene follow each other on the same
    // column.
    auto mark_group = [&](int a, std::initializer_list<int> octants) {
        for (int o : octants)
            if (!named(o)) return;
        g::electrolyte_presentm(a, col) = number;
    };
    const int d = module_common_masks::domain_dimension;
    // A node without a multiple point has a single address, and its first octant stands for all of
    // them.
    if (kind == '\0') {
        mark_group(p, {1});
    } else if (d == 1) {
        mark_group(p, {1});
        mark_group(p + 1, {2});
    } else if (kind == 'a') {
        // Each octant has its own address here: four in 2D, p to p + 3, and eight in 3D.
        for (int o = 1; o <= (1 << d); ++o)
            mark_group(p + o - 1, {o});
    } else if (d == 2 && kind == '|') {
        // The octants are numbered with x running fastest, then y, then z. Here 1 and 3 are the
        // lower x side and 2 and 4 the upper one; the groups of the other kinds follow the same
        // way, with '-' splitting along y and '/' along z.
        mark_group(p, {1, 3});
        mark_group(p + 1, {2, 4});
    } else if (d == 2 && kind == '-') {
        mark_group(p, {1, 2});
        mark_group(p + 1, {3, 4});
    } else if (d == 3 && kind == '|') {
        mark_group(p, {1, 3, 5, 7});
        mark_group(p + 1, {2, 4, 6, 8});
    } else if (d == 3 && kind == '-') {
        mark_group(p, {1, 2, 5, 6});
        mark_group(p + 1, {3, 4, 7, 8});
    } else if (d == 3 && kind == '/') {
        mark_group(p, {1, 2, 3, 4});
        mark_group(p + 1, {5, 6, 7, 8});
    }
}

// Node coordinates in nm along one axis: the first node's coordinate plus
// the spacings before each node, in the input length unit.
std::vector<double> node_positions(const array1<double>& h, double first, int n) {
    std::vector<double> x(static_cast<std::size_t>(std::max(n, 1)));
    double sum = first;
    for (int m = 1; m <= n; ++m) {
        // Division by l0 gives nm, the unit in which the positions are compared with the ion
        // regions.
        at1(x, m) = sum / mod_input_scaling::l0;
        // h(m) is the spacing between nodes m and m + 1, so the last node needs none. A first node
        // at 0 with spacings 1 and 2 gives 0, 1 and 3.
        if (m < n) sum += h(m);
    }
    return x;
}

} // namespace

void check_electrolyte() {
    ep::materialnameelectrolytec = "Electrolyte";
    ep::numberelectrolyte = 1;
    ep::materialnamegraphenec = "Graphene";
    ep::numbergraphene = 2;
    mod_ionconcentrationcorrection::ionconcentrationcorrection = 0.0;
    const int t = ii::number_of_all_ions(), l = g::lengvecv, d = module_common_masks::domain_dimension;
    // Allocated anew and set to 0, which means neither electrolyte nor graphene. Column 1 is for
    // the material, and one further column follows for each ion.
    g::electrolyte_presentm.allocate({l, t + 1}, 0);
    if (t >= 1) {
        const auto phi = ei::electrolytephiinfinity(1);
        out::write("(A,2F16.6,A)", {" check_electrolyte: phi(infinity) = ", phi[0], phi[1], " [V]"});
    }
    const auto xs = node_positions(g::h_1v, g::x_0, g::n_1);
    const auto ys = d >= 2 ? node_positions(g::h_2v, g::y_0, g::n_2) : std::vector<double>(1, 0.0);
    const auto zs = d >= 3 ? node_positions(g::h_3v, g::z_0, g::n_3) : std::vector<double>(1, 0.0);
    std::array<int, 8> materials{};
    // As many octants as the dimension has: 2 in 1D, 4 in 2D and 8 in 3D.
    const std::span<int> octants(materials.data(), static_cast<std::size_t>(1 << d));
    const auto electrolyte = materials_named(ep::materialnameelectrolytec);
    const auto graphene = materials_named(ep::materialnamegraphenec);
    // Without either material no node is marked; only the check of the 1D
    // multiple points needs the walk then.
    const bool named = std::any_of(electrolyte.begin(), electrolyte.end(), [](char c) { return c != 0; }) ||
                       std::any_of(graphene.begin(), graphene.end(), [](char c) { return c != 0; });
    for (int k = 1; k <= g::n_3 && (named || d == 1); ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const std::array<double, 3> pos{at1(xs, i), d >= 2 ? at1(ys, j) : 0.0,
                                                d >= 3 ? at1(zs, k) : 0.0};
                const int p = g::addressm(i, j, k), mp = g::pointinfom(i, j, k);
                const char kind = mp == 0 ? '\0' : g::punktartcv(mp);
                structure_functions::getmaterialnumberofoctants(i, j, k, octants);
                if (d == 1 && mp != 0 && materials[0] == materials[1])
                    stop("Error check_electrolyte: Internal error (materialV(1) == materialV(2)).");
                checkmaterial(p, octants, kind, electrolyte, ep::numberelectrolyte, 1);
                checkmaterial(p, octants, kind, graphene, ep::numbergraphene, 1);
                if (g::electrolyte_presentm(p, 1) != ep::numberelectrolyte) continue;
                for (int ion = 1; ion <= t; ++ion) {
                    const auto& region = ii::region_of_ion(ion);
                    // A region is a list of lower and upper bounds, one pair per axis. A list that
                    // is too short puts the ion nowhere, and the bounds themselves belong to the
                    // region.
                    bool inside = static_cast<int>(region.size()) >= 2 * d;
                    for (int a = 1; a <= d && inside; ++a)
                        inside = at1(region, 2 * a - 1) <= at1(pos, a) && at1(pos, a) <= at1(region, 2 * a);
                    if (inside) checkmaterial(p, octants, kind, electrolyte, ep::numberelectrolyte, 1 + ion);
                }
            }
    namespace ist = interfacestates;
    // The pH of the reports is the electrolyte's "pH-value"; an interface
    // state of type electrolyte carries the same value and sets the water
    // ions from it.
    double ph = ei::number_of_all_electrolytes() >= 1 ? ei::electrolyte_ph_value(1) : 0.0;
    // All interface states are visited, so with several of type electrolyte the last one sets both
    // the pH and the water ions.
    for (int s = 1; s <= ist::num_interface_states; ++s)
        if (fortran_text::trim(at1(ist::state_typev, s)) == "electrolyte") {
            ph = at1(ist::ph_valuev, s);
            set_water_ions(ph);
        }
    bool any = false;
    for (int a = 1; a <= l && !any; ++a)
        any = g::electrolyte_presentm(a, 1) == 1;
    // Without electrolyte the pH sweep is switched off, and neither reports nor grid arrays are
    // made.
    if (!any) {
        ec::ph_valuesweepstepsize = 1.0;
        ec::ph_valuesweepnumberofsteps = 0;
        ec::ph_valuesweepl = false;
        return;
    }
    ec::ph_valuesweepstepsize = ei::phsweepstepsize(1);
    ec::ph_valuesweepnumberofsteps = ei::phsweepnumberofsteps(1);
    ec::ph_valuesweepl = ei::phsweepactive(1);
    // A new step of an outer sweep starts from fresh arrays.
    const int b = ei::number_of_all_bufferions(1);
    // One dissociation step fewer than buffer ions, as in the buffer models; without buffer ions
    // the pKa vectors are empty.
    const int steps = std::max(0, b - 1);
    ec::pkav.assign(static_cast<std::size_t>(steps), 0.0);
    ec::pka_primev.assign(static_cast<std::size_t>(steps), 0.0);
    ec::z_acidv.assign(static_cast<std::size_t>(steps), 0.0);
    // The grid arrays must exist before the report of the ionic strength, which fills them only if
    // they are allocated.
    ep::ionicstrengthv.allocate({l}, 0.0);
    ep::ph_gridv.allocate({l}, 0.0);
    ep::pkam.allocate({steps, l}, 0.0);
    ep::bufferionconcentrationm.allocate({std::max(0, b), l}, 0.0);
    // This comes first because it writes the converged buffer ions into the ion table, and the
    // screening length below sums over that table.
    outputionicstrength(ph);
    outputdebyescreeninglength(ph);
    // Runs last and rewrites the dielectric constant at the electrolyte addresses, for which the
    // marks in column 1 have to be complete.
    waterdensityprofile(ei::localdielectricconstant(1), ei::localdielectricconstantminmax(1, "min"),
                        ei::localdielectricconstantminmax(1, "max"), ei::electrolyteregionofions(1),
                        pd::epsilonv);
}

} // namespace sq3::mod_check_electrolyte
