/*
 * Turns the tight-binding section of the input and the parameter entries of the material database
 * into global records. get_control_tight_binding puts defaults into the settings and then lets
 * read_entry overwrite them for each entry that carries "tight-binding-on".
 * read_tight_binding_params looks at tight_binding_onl, so it has to run after the settings are
 * read; it then builds materials, their parents, and each parent's ions and pair data. The small
 * readers follow one pattern: an absent optional value leaves the target as it was, while an
 * absent required one ends the run with a message.
 */
#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/text_util.hpp"

#include <cmath>
#include <initializer_list>
#include <string>

namespace sq3::control_tight_binding {

bool tight_binding_onl;
bool atomic_positions_outl;
int screen_output;
std::string input_directoryc;
std::string input_parsec;
std::string cinchel_state_filenamec;
std::array<double, 3> supercell_start;
std::array<double, 3> supercell_end;
double saturated_bond_length_factor;
double saturated_onsite_energy_h;
int nearest_neighbors_order;
bool floating_distancel;
double nearest_distance_accuracy;
bool relativisticl;
bool random_alloyl;
int number_of_alloy_loops;
std::string periodic_boundariesc;
std::string k_vector_filenamec;
int basis_output_flag;
std::string xmol_basis_filenamec;
bool tb_strainl;
std::string tb_strain_directoryc;
std::string basis_coord_filenamec;
std::string basis_strain_filenamec;
bool tb_potentiall;
std::string tb_potential_filenamec;
std::string sparse_matrix_formatc;
std::string sparse_matrix_index_filec;
std::string sparse_matrix_values_filec;
bool diagonalizationl;
std::string diagonalization_methodc;
int max_no_of_iterations;
double diagonalization_tolerance;
int number_of_eigenvalues;
std::string eigenvalues_filenamec;
int result_format;
bool conductionl;
bool valencel;
std::array<double, 2> conduction_guess;
std::array<double, 2> valence_guess;
// The input supplies the real part only; the imaginary part is set to 0 wherever this is assigned.
std::complex<double> guess_energy_value;
bool eigenstatesl;
std::string eigenstates_filenamec;

// Puts every setting to false, 0 or empty. These are not the working defaults, which
// get_control_tight_binding sets: nearest_neighbors_order is 0 here but 1 there. A new setting has
// to be added here as well, or its value would outlast a reset.
void reset() {
    tight_binding_onl = atomic_positions_outl = floating_distancel = relativisticl = random_alloyl = false;
    tb_strainl = tb_potentiall = diagonalizationl = conductionl = valencel = eigenstatesl = false;
    for (std::string* s : {&input_directoryc, &input_parsec, &cinchel_state_filenamec, &periodic_boundariesc,
                           &k_vector_filenamec, &xmol_basis_filenamec, &tb_strain_directoryc,
                           &basis_coord_filenamec, &basis_strain_filenamec, &tb_potential_filenamec,
                           &sparse_matrix_formatc, &sparse_matrix_index_filec, &sparse_matrix_values_filec,
                           &diagonalization_methodc, &eigenvalues_filenamec, &eigenstates_filenamec})
        s->clear();
    screen_output = nearest_neighbors_order = number_of_alloy_loops = basis_output_flag = 0;
    max_no_of_iterations = number_of_eigenvalues = result_format = 0;
    supercell_start.fill(0.0);
    supercell_end.fill(0.0);
    saturated_bond_length_factor = saturated_onsite_energy_h = nearest_distance_accuracy = 0.0;
    diagonalization_tolerance = 0.0;
    conduction_guess.fill(0.0);
    valence_guess.fill(0.0);
    guess_energy_value = 0.0;
}

namespace {
const run_state::registrar registered{reset};
// Runs reset once during static initialisation. Objects of one source file are initialised in the
// order they are defined, so this line has to stay below the settings it writes to.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::control_tight_binding

namespace sq3::mod_control_tight_binding {

namespace {

namespace ct = control_tight_binding;
using block_entries::entries;

constexpr block_entries::place_labels place =
    block_entries::labels::padded({"Line:", "Keyword:", "Specifier:"});

// Prints the messages one per line, then the place of the entry, and ends the run. An empty list
// prints the place alone. Callers rely on it not returning: they use a value straight after the
// check that led here.
[[noreturn]] void located_stop(const entries& e, std::initializer_list<std::string_view> message) {
    for (std::string_view m : message)
        out::print({m});
    block_entries::place_lines(e, place);
    stop();
}

constexpr std::string_view positive_integer = "Input for this flag should be a positive integer number.";
constexpr std::string_view non_negative_integer = "Input for this flag should be an integer number >= 0.";
constexpr std::string_view positive_real = "Input for this flag should be a positive real number.";
constexpr std::string_view dimension_three =
    "Input for this flag should be a real number array (dimension=3).";

// All text settings pass through here, so they share the width limit text_width. The result tells
// whether the specifier gave a value, and the callers decide whether its absence matters.
bool text_value(entries& e, std::string_view specifier, std::string& value) {
    return block_entries::get_text(e, specifier, value, ct::text_width);
}

void required_text(entries& e, std::string_view specifier, std::string& value) {
    if (!text_value(e, specifier, value)) located_stop(e, {});
}

// An absent specifier leaves the value untouched, so the default or the value of an earlier entry
// stands. A text that yes_no does not recognise stops the run instead of counting as "no".
void flag(entries& e, std::string_view specifier, bool& value) {
    std::string v;
    if (!text_value(e, specifier, v)) return;
    const auto yes = block_entries::yes_no(v);
    if (!yes) located_stop(e, {"Input for this flag should be either 'yes', or 'no'"});
    value = *yes;
}

// Reads into a local first, so the setting changes only once the number has passed the check. The
// minimum itself is accepted: with minimum 1, an input of 1 is stored and 0 stops the run.
void integer(entries& e, std::string_view specifier, int minimum, std::string_view message, int& value) {
    int v = 0;
    if (!e.get(specifier, v)) return;
    if (v < minimum) located_stop(e, {message});
    value = v;
}

// The Lanczos search checks its recurrence every 20 steps with a bisection
// over all the steps so far, so its time grows with the square of the steps:
// ten times the default of 100000 already takes hours. The Davidson solve
// keeps the same bound.
constexpr int most_iterations = 1000000;

// The lower bound is checked by integer, the upper one here on the stored setting, so this also
// looks at a default left in place. An input of 1000000 passes and 1000001 stops the run with the
// given number in the message.
void iterations(entries& e) {
    integer(e, "maximum-number-of-iterations", 1, positive_integer, ct::max_no_of_iterations);
    if (ct::max_no_of_iterations <= most_iterations) return;
    const std::string given = "maximum-number-of-iterations = " + std::to_string(ct::max_no_of_iterations);
    located_stop(e, {"Input for this flag should be a positive integer number of at most 1000000:",
                     "the checks of the Lanczos search grow with the square of its steps, so that more",
                     "steps would run for days.", given});
}

void non_negative_real(entries& e, std::string_view specifier, double& value) {
    double v = 0.0;
    if (!e.get(specifier, v)) return;
    // Written as a negated comparison so that a NaN, for which every ordered comparison is false,
    // is turned away together with negative numbers. Zero passes.
    if (!(v >= 0.0)) located_stop(e, {positive_real});
    value = v;
}

// Writes straight into the setting and checks no range, so any number the input gives is taken,
// negative ones included.
void required_real(entries& e, std::string_view specifier, double& value) {
    if (e.get(specifier, value)) return;
    out::print({"ERROR detected in SUBROUTINE get_control_tight_binding."});
    out::print({"Keyword   : " + e.keyword()});
    out::print({"Specifier : " + std::string(specifier)});
    out::print({"Maybe something went wrong"});
    stop();
}

// A supercell corner: exactly three lengths in input units, stored in Angstrom.
void corner(entries& e, std::string_view specifier, std::array<double, 3>& value) {
    const std::vector<double>* v = nullptr;
    // The test of get has to come first: v is still null when the specifier is absent, and the
    // short circuit keeps it from being followed. Two or four numbers stop the run just as none
    // do.
    if (!e.get(specifier, v) || v->size() != 3) located_stop(e, {dimension_three});
    // The factor l0 takes the input unit to metres and 1e10 takes metres to Angstrom. With l0 =
    // 1e-9, for example, an input of 2 is stored as 20.
    for (int i = 1; i <= 3; ++i)
        at1(value, i) = at1(*v, i) * mod_input_scaling::l0 * 1e10;
}

// A guess of a band-edge search: the first two values are used, so fewer
// than two stop the run as a missing one does.
void guess(entries& e, std::string_view specifier, std::array<double, 2>& value) {
    const std::vector<double>* v = nullptr;
    // Unlike a corner, a longer list is accepted: from three numbers the first two are kept and
    // the third is ignored.
    if (!e.get(specifier, v) || v->size() < 2) located_stop(e, {positive_real});
    value = {at1(*v, 1), at1(*v, 2)};
}

// Reads one whole entry in a fixed order, so the first missing or bad specifier in this order is
// the one reported. Flags, integers and the two non-negative reals are optional; texts, corners,
// saturation values and guesses must be present. Values land in the shared settings at once, so a
// later entry overwrites an earlier one, and optional values it omits carry over.
void read_entry(entries& e) {
    flag(e, "atomic-positions-out", ct::atomic_positions_outl);
    integer(e, "screen-output", 0, non_negative_integer, ct::screen_output);
    required_text(e, "input-directory", ct::input_directoryc);
    required_text(e, "input-parse", ct::input_parsec);
    required_text(e, "CINCHEL-state-filename", ct::cinchel_state_filenamec);
    corner(e, "supercell-start", ct::supercell_start);
    corner(e, "supercell-end", ct::supercell_end);
    required_real(e, "saturated-bond-length-factor", ct::saturated_bond_length_factor);
    required_real(e, "saturated-onsite-energy-H", ct::saturated_onsite_energy_h);
    integer(e, "nearest-neighbors-order", 0, positive_integer, ct::nearest_neighbors_order);
    flag(e, "floating-distance", ct::floating_distancel);
    non_negative_real(e, "nearest-distance-accuracy", ct::nearest_distance_accuracy);
    flag(e, "relativistic", ct::relativisticl);
    flag(e, "random-alloy", ct::random_alloyl);
    integer(e, "number-of-alloy-loops", 1, positive_integer, ct::number_of_alloy_loops);
    required_text(e, "periodic-boundaries", ct::periodic_boundariesc);
    // Keeps the first three characters and drops the rest without a message; a shorter text stays
    // as short as it was given.
    if (ct::periodic_boundariesc.size() > 3) ct::periodic_boundariesc.resize(3);
    required_text(e, "k-vector-filename", ct::k_vector_filenamec);
    integer(e, "basis-output", 0, non_negative_integer, ct::basis_output_flag);
    required_text(e, "xmol-basis-filename", ct::xmol_basis_filenamec);
    flag(e, "strain", ct::tb_strainl);
    required_text(e, "strain-directory", ct::tb_strain_directoryc);
    required_text(e, "basis-coord-filename", ct::basis_coord_filenamec);
    required_text(e, "basis-strain-filename", ct::basis_strain_filenamec);
    flag(e, "potential", ct::tb_potentiall);
    required_text(e, "potential-filename", ct::tb_potential_filenamec);
    required_text(e, "sparse-matrix-format", ct::sparse_matrix_formatc);
    required_text(e, "sparse-matrix-index-filename", ct::sparse_matrix_index_filec);
    required_text(e, "sparse-matrix-values-filename", ct::sparse_matrix_values_filec);
    flag(e, "diagonalization", ct::diagonalizationl);
    // The comparison that follows is exact and case-sensitive, so "Lanczos" with a capital letter
    // is refused.
    required_text(e, "diagonalization-method", ct::diagonalization_methodc);
    // The engine solves with one of these two methods only; another name
    // would later solve nothing and leave the band edges unset.
    if (ct::diagonalization_methodc != "davidson" && ct::diagonalization_methodc != "lanczos")
        located_stop(e, {"Input for this flag should be either 'davidson' or 'lanczos'."});
    iterations(e);
    non_negative_real(e, "tolerance", ct::diagonalization_tolerance);
    integer(e, "number-of-eigenvalues", 1, positive_integer, ct::number_of_eigenvalues);
    required_text(e, "eigenvalues-filename", ct::eigenvalues_filenamec);
    integer(e, "result-format", 0, non_negative_integer, ct::result_format);
    flag(e, "conduction", ct::conductionl);
    flag(e, "valence", ct::valencel);
    guess(e, "conduction-guess", ct::conduction_guess);
    guess(e, "valence-guess", ct::valence_guess);
    const std::vector<double>* energy = nullptr;
    // At least one number is needed because the first one is used below. Further numbers are
    // ignored.
    if (!e.get("guess-energy-value", energy) || energy->empty())
        located_stop(e, {"Input for this flag should be a double array."});
    ct::guess_energy_value = {at1(*energy, 1), 0.0};
    flag(e, "eigenstates", ct::eigenstatesl);
    required_text(e, "eigenstates-filename", ct::eigenstates_filenamec);
}

} // namespace

// Defaults are set once, before the walk over the entries, and not again for each entry. The
// settings without a default here, such as the strain, diagonalization, conduction and valence
// flags, keep the value they had on entry, which is false after reset().
void get_control_tight_binding() {
    ct::tight_binding_onl = false;
    ct::atomic_positions_outl = false;
    ct::screen_output = 0;
    ct::nearest_neighbors_order = 1;
    ct::floating_distancel = true;
    ct::nearest_distance_accuracy = 20.0;
    ct::relativisticl = true;
    ct::random_alloyl = false;
    ct::number_of_alloy_loops = 5;
    ct::basis_output_flag = 0;
    ct::xmol_basis_filenamec = "xmol.xyz";
    ct::tb_potentiall = false;
    ct::diagonalization_methodc = "davidson";
    ct::max_no_of_iterations = 100000;
    ct::diagonalization_tolerance = 1e-6;
    ct::number_of_eigenvalues = 20;
    ct::result_format = 0;
    ct::guess_energy_value = {0.7, 0.0};
    ct::eigenstatesl = false;

    entries e("$tight-binding");
    while (e.next()) {
        bool on = false;
        std::string value;
        // This specifier decides whether the entry counts at all. Without it the walk moves on
        // before any required specifier is looked for.
        if (!text_value(e, "tight-binding-on", value)) continue;
        const auto yes = block_entries::yes_no(value);
        if (!yes) located_stop(e, {"Input for this flag should be either 'yes', or 'no'"});
        on = *yes;
        ct::tight_binding_onl = on;
        // Called for "no" as well as for "yes". An entry that switches the engine off must
        // therefore still hold all required specifiers, and its values are checked and stored.
        read_entry(e);
    }
}

} // namespace sq3::mod_control_tight_binding

namespace sq3::tbstruc {

// These names are also the tails of the database specifiers: read_pair asks for
// "ion-ion-coupling-1-" followed by the name, so changing a text changes the keyword looked up.
// The position in this table is the index of the coupling in pairdata.
const std::array<std::string, number_of_couplings> coupling_names = {
    "sss",  "sps", "ss*s", "sds",  "pss", "pps", "ps*s", "pds", "s*ss", "s*ps", "s*s*s",
    "s*ds", "dss", "dps",  "ds*s", "dds", "ppp", "pdp",  "dpp", "ddp",  "ddd"};

// One record per quantum cluster, reached by its 1-based number. Clearing or growing the vector
// invalidates the references that read_tight_binding_params hands out.
std::vector<tb_record> tb;

namespace {
void reset_records() {
    tb.clear();
}
const run_state::registrar registered{reset_records};
} // namespace

} // namespace sq3::tbstruc

namespace sq3::mod_read_tight_binding_params {

namespace {

using block_entries::entries;
using block_entries::source;
namespace tbs = tbstruc;

constexpr std::string_view keyword = "$tight-binding-parameters";
constexpr std::size_t name_width = 40;

// Converts a count for use as a vector size. A negative count would turn into a huge size, so the
// counts passed in are checked or come from a container before they get here.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

void error_header(const entries& e) {
    out::print({"ERROR detected in SUBROUTINE read_tight_binding_params."});
    out::print({"Keyword   : " + e.keyword()});
    out::print({"Specifier : " + e.specifier()});
}

// A required value missing from a matching entry.
[[noreturn]] void missing(const entries& e) {
    error_header(e);
    out::print({"Apparently an important entry is missing."});
    stop();
}

// A value the record cannot hold: the message, then where it stands.
[[noreturn]] void bad_value(const entries& e, std::initializer_list<std::string_view> message) {
    out::print({"Error read_tight_binding_params: "});
    for (std::string_view m : message)
        out::print({m});
    out::print({"Database file: " + d_parameters::input_filenamec});
    block_entries::place_lines(e, block_entries::labels::medium);
    stop();
}

// For a vector specifier T is a pointer, so after this returns the pointer has been set and may be
// followed; on absence the run has already ended.
template <class T> void required(entries& e, std::string_view specifier, T& value) {
    if (!e.get(specifier, value)) missing(e);
}

// An ion or pair name: at most 40 characters, as the records hold them.
bool name(entries& e, std::string_view specifier, std::string& value) {
    return block_entries::get_text(e, specifier, value, name_width);
}

void required_name(entries& e, std::string_view specifier, std::string& value) {
    if (!name(e, specifier, value)) missing(e);
}

// Stores one onsite energy and names its orbital, with k running over s, p, s*, d as 1 to 4. When
// an optional value is absent both fields stay untouched, so an empty orbital name tells a value
// not given from an energy given as 0.
void onsite(entries& e, std::string_view specifier, int k, tbs::iondata& ion, bool needed) {
    static constexpr std::array<std::string_view, 4> orbitals = {"s", "p", "s*", "d"};
    double v = 0.0;
    if (!e.get(specifier, v)) {
        if (needed) missing(e);
        return;
    }
    at1(ion.onsite_energy, k) = v;
    at1(ion.orbital, k) = std::string(at1(orbitals, k));
}

// Fills the ion records, which read_parent must have sized before, as the references taken here
// point into ion_list. Apart from the energies' orbital names, values go in as given. Everything
// for ion 1 is required, everything for ion 2 is optional, even when the parent has two ions.
void read_ions(entries& e, tbs::tb_parent_data& parent) {
    tbs::iondata& one = at1(parent.ion_list, 1);
    required_name(e, "name-ion-1", one.ion_name);
    // The second ion's values go to its record; a one-ion parent has none,
    // so they are passed over there.
    tbs::iondata spare;
    // Binding to the local spare lets the reads below run without a test for each. For a one-ion
    // parent, element 2 does not exist and must not be touched.
    tbs::iondata& two = parent.n_ions == 2 ? at1(parent.ion_list, 2) : spare;
    name(e, "name-ion-2", two.ion_name);
    required(e, "spin-orbit-ion-1-p", one.so_p);
    required(e, "spin-orbit-ion-1-d", one.so_d);
    e.get("spin-orbit-ion-2-p", two.so_p);
    e.get("spin-orbit-ion-2-d", two.so_d);
    required(e, "number-of-orbitals-per-ion-1", one.n_orb);
    e.get("number-of-orbitals-per-ion-2", two.n_orb);
    onsite(e, "onsite-ion-1-s", 1, one, true);
    onsite(e, "onsite-ion-1-p", 2, one, true);
    onsite(e, "onsite-ion-1-s*", 3, one, true);
    onsite(e, "onsite-ion-1-d", 4, one, true);
    onsite(e, "onsite-ion-2-s", 1, two, false);
    onsite(e, "onsite-ion-2-p", 2, two, false);
    onsite(e, "onsite-ion-2-s*", 3, two, false);
    onsite(e, "onsite-ion-2-d", 4, two, false);
    required(e, "offset-ion-1", one.offset);
    e.get("offset-ion-2", two.offset);
}

// Reads the data of pair 1. The full table of couplings is required whatever the declared number
// of parameters is: with a count of 9 all 21 must be present, and the count only limits what the
// listing prints.
void read_pair(entries& e, tbs::pairdata& pair) {
    required_name(e, "pair-1-ion-1", pair.ion_1);
    required_name(e, "pair-1-ion-2", pair.ion_2);
    required(e, "pair-1-number-of-parameters", pair.n_param);
    // The listing shows this many couplings of the table of 21.
    if (pair.n_param < 0 || pair.n_param > tbs::number_of_couplings)
        bad_value(e, {"The number of coupling parameters must lie between 0 and 21."});
    required(e, "pair-1-nearest-neighbors", pair.nearest_neighbors);
    for (int k = 1; k <= tbs::number_of_couplings; ++k) {
        const std::vector<double>* v = nullptr;
        const std::string& coupling = at1(tbs::coupling_names, k);
        required(e, "ion-ion-coupling-1-" + coupling, v);
        // Only the first two numbers are stored; any that follow are ignored.
        if (v->size() < 2) bad_value(e, {"A coupling needs two numbers."});
        at1(pair.coupling_value, k) = {at1(*v, 1), at1(*v, 2)};
        at1(pair.coupling_name, k) = coupling;
    }
    required(e, "ion-ion-pair-1-reference-distance-nn", pair.ref_dist);
}

// Echoes the record after it is complete. The loops run over the lists themselves, not over the
// printed counts: with n_pairs = 3 the output says 3 but shows the one pair that is held.
void listing(const tbs::tb_parent_data& parent) {
    out::print({parent.parent_name});
    out::print({parent.n_ions});
    for (const tbs::iondata& ion : parent.ion_list) {
        out::print({ion.ion_name});
        out::print({ion.so_p, ion.so_d});
        out::print({ion.n_orb});
        out::print({ion.onsite_energy[0], ion.onsite_energy[1], ion.onsite_energy[2], ion.onsite_energy[3]});
        out::print({ion.offset});
    }
    out::print({parent.n_pairs});
    for (const tbs::pairdata& pair : parent.pair_list) {
        out::print({pair.ion_1});
        out::print({pair.ion_2});
        out::print({pair.n_param});
        out::print({pair.nearest_neighbors});
        for (int m = 1; m <= pair.n_param; ++m)
            out::print(
                {at1(pair.coupling_name, m), at1(pair.coupling_value, m)[0], at1(pair.coupling_value, m)[1]});
        out::print({pair.ref_dist});
    }
}

// Reads the matching entry the walk stands on into parent p of material i.
void read_parent(entries& e, const std::string& entry_name, int p, int i, tbs::tb_mat_data& material) {
    tbs::tb_parent_data& parent = at1(material.parent_list, p);
    // Starts from an empty record, so nothing of an earlier matching entry mixes with this one.
    parent = {};
    parent.parent_name = entry_name;
    out::write("(A,I8,A,I8,A,A)",
               {" name for parent   = ", p, "  of material = ", i, " = ", parent.parent_name});
    required(e, "number-of-ions", parent.n_ions);
    if (parent.n_ions == 1) {
        parent.model = "simple";
        // Only a material that consists of this single one-ion parent becomes "simple". An alloy
        // of two parents keeps "ternary" even if a parent has one ion.
        if (material.parent_list.size() == 1) material.mat_type = "simple";
    } else if (parent.n_ions == 2) {
        parent.model = "binary";
    } else {
        for (int twice = 0; twice < 2; ++twice)
            error_header(e);
        out::print({"Number of ions should be '1' (e.g. Si) or '2' (e.g. GaAs)."});
        out::print({"Your wrong entry was: ", parent.n_ions});
        stop();
    }
    // Reached only with a count of 1 or 2, which makes the conversion to a size valid and ensures
    // that ion 1 exists.
    parent.ion_list.assign(u(parent.n_ions), {});
    read_ions(e, parent);
    required(e, "number-of-pairs", parent.n_pairs);
    // Only pair 1 has specifiers of its own: a count above 1 keeps pair 1,
    // a count of 0 lists no pair.
    if (parent.n_pairs >= 1) {
        parent.pair_list.assign(1, {});
        read_pair(e, at1(parent.pair_list, 1));
    }
    listing(parent);
}

} // namespace

tbstruc::tb_record& read_tight_binding_params(int qc, const std::vector<std::string>& names,
                                              const std::vector<std::array<std::string, 2>>& parents) {
    // Evaluated before the test of the engine flag, so element qc has to exist even when the
    // engine is off.
    tbs::tb_record& record = at1(tbs::tb, qc);
    if (!control_tight_binding::tight_binding_onl) return record;
    if (qc > 1) {
        out::print(
            {"Error read_tight_binding_params: In tight binding only one quantum cluster possible so far."});
        stop();
    }
    const int n = static_cast<int>(names.size());
    out::print({"number of materials = ", n});
    // Replaces the whole list, so a second call for the same cluster leaves no materials of the
    // first.
    record.mat_list.assign(u(n), {});
    for (int i = 1; i <= n; ++i) {
        tbs::tb_mat_data& material = at1(record.mat_list, i);
        // Only the stored name is cut to 40 characters; the lookup in the database goes by the
        // parent names instead.
        material.mat_name = at1(names, i).substr(0, name_width);
        out::write("(A,A40)", {"Material name: ", material.mat_name});
        // The second column decides the kind of material: {"GaAs", "---"} gives one parent and
        // "binary", {"GaAs", "AlAs"} gives two parents and "ternary". read_parent may still change
        // the first kind to "simple".
        const bool single = input_parser::rtrim(at1(at1(parents, i), 2)) == "---";
        material.mat_type = single ? "binary" : "ternary";
        const int num_parents = single ? 1 : 2;
        out::write("(A,I8,A,I8)", {" number of parents = ", num_parents, " for material = ", i});
        material.parent_list.assign(u(num_parents), {});
        for (int p = 1; p <= num_parents; ++p) {
            const std::string wanted(input_parser::rtrim(at1(at1(parents, i), p)));
            // A new walk for each parent, so the order of the entries in the database need not
            // follow the order of the parents.
            entries e(keyword, source::database);
            while (e.next()) {
                std::string entry_name;
                if (!e.get("material-name", entry_name)) continue;
                // Trailing blanks are removed on both sides before the comparison, so padded names
                // still match. Case matters.
                if (std::string(input_parser::rtrim(entry_name)) != wanted) continue;
                // The walk does not end at a match. If two entries carry the same name, both are
                // read and the later one replaces the earlier.
                read_parent(e, wanted, p, i, material);
            }
        }
    }
    return record;
}

} // namespace sq3::mod_read_tight_binding_params
