#include "MonteCarlo/control_montecarlo.hpp"

#include "common/directoryfileexist.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace sq3::control_montecarlo {

bool montecarlol = false;
bool scatteringsimplel = false;
std::string mcdirectoryc;
std::vector<double> mcgridpositionv;
std::string mcenergydispersionc = "parabolicDisp";
std::string mcchargec = "hl";
int mcsimulatedcarriers = 10000;
int mcnumberoftimesteps = 1;
double mctimestep = 1.0;
int mcnumberofelectricfieldsteps = 1;
double mcelectricfieldstartvaluev[2] = {100000.0, 0.0};
double mcelectricfieldstep = 1000.0;
double mcelectricfieldstepfactor = 1.0;
int mcstartaveragaftertimesteps = 1;
int mcexeaveragaftertimesteps = 1;
double mcimpbackgrounddopingconc = 5.0e11;
double mcdopingconc = 1.0e18;

bool laphononscatteringl = true;
bool lophononscatteringl = true;
bool taphononscatteringl = true;
bool tophononscatteringl = true;
bool acousticphononscatteringl = true;
bool polaropticalphononscatteringl = true;
bool plasmonscatteringl = true;
bool ionizedimpurityscatteringl = true;
bool surfaceroughnessscatteringl = true;
bool electronholescatteringl = true;
bool impactionizationscatteringl = true;
bool alloyscatteringl = true;

double alloyscatteringpotential = 0.0;
bool alloyscatteringpotentiall = false;
double massdensity = 0.0;
bool massdensityl = false;
double soundvelocity = 0.0;
bool soundvelocityl = false;
double acousticdeformationpotential = 0.0;
bool acousticdeformationpotentiall = false;
double quantumwellwidth = 0.0;
double spacerwidth = 0.0;
double remotedopingsheetdensity = 0.0;
double sheetdensity2deg = 0.0;
bool sheetdensity2degl = false;
int sheetdensity2degnumsubbands = 1;

namespace {

// The twelve scattering switches in reading order.
struct switch_row {
    std::string_view specifier;
    bool* value;
};
const std::array<switch_row, 12> switches = {{
    {"LA-phonon-scattering", &laphononscatteringl},
    {"LO-phonon-scattering", &lophononscatteringl},
    {"TA-phonon-scattering", &taphononscatteringl},
    {"TO-phonon-scattering", &tophononscatteringl},
    {"acoustic-phonon-scattering", &acousticphononscatteringl},
    {"polar-optical-phonon-scattering", &polaropticalphononscatteringl},
    {"plasmon-scattering", &plasmonscatteringl},
    {"ionized-impurity-scattering", &ionizedimpurityscatteringl},
    {"surface-roughness-scattering", &surfaceroughnessscatteringl},
    {"electron-hole-scattering", &electronholescatteringl},
    {"impact-ionization-scattering", &impactionizationscatteringl},
    {"alloy-scattering", &alloyscatteringl},
}};

void set_values(std::string directory) {
    montecarlol = false;
    scatteringsimplel = false;
    mcdirectoryc = std::move(directory);
    mcgridpositionv.clear();
    mcenergydispersionc = "parabolicDisp";
    mcchargec = "hl";
    mcsimulatedcarriers = 10000;
    mcnumberoftimesteps = 1;
    mctimestep = 1.0;
    mcnumberofelectricfieldsteps = 1;
    mcelectricfieldstartvaluev[0] = 100000.0;
    mcelectricfieldstartvaluev[1] = 0.0;
    mcelectricfieldstep = 1000.0;
    mcelectricfieldstepfactor = 1.0;
    mcstartaveragaftertimesteps = 1;
    mcexeaveragaftertimesteps = 1;
    mcimpbackgrounddopingconc = 5.0e11;
    mcdopingconc = 1.0e18;
    for (const switch_row& s : switches)
        *s.value = true;
    alloyscatteringpotential = massdensity = soundvelocity = acousticdeformationpotential = 0.0;
    alloyscatteringpotentiall = massdensityl = soundvelocityl = acousticdeformationpotentiall = false;
    quantumwellwidth = spacerwidth = remotedopingsheetdensity = sheetdensity2deg = 0.0;
    sheetdensity2degl = false;
    sheetdensity2degnumsubbands = 1;
}

void reset() {
    set_values("");
}
const run_state::registrar registered{reset};

} // namespace

void set_defaults() {
    set_values(directoryfileexist::getglobaldirectoryname(""));
}

void place_scattering_switches() {
    out::line(" No scattering mechanism gives the carrier a rate; the switches of the mechanisms stand at:");
    for (const switch_row& s : switches) {
        std::string value;
        int line = -1;
        block_entries::count_given("$Monte-Carlo", block_entries::source::input_file, s.specifier, value,
                                   line);
        // Built up one text at a time: the one-expression form trips a false
        // overlap warning of the compiler.
        std::string text = " ";
        text += s.specifier;
        text += " = ";
        text += *s.value ? "yes" : "no";
        if (line > 0) {
            text += ": input file ";
            text += block_entries::input_file();
            text += ", line " + std::to_string(line) + ", $Monte-Carlo";
        } else {
            text += " (not given: the default)";
        }
        out::line(text);
    }
}

} // namespace sq3::control_montecarlo

namespace sq3::mod_control_montecarlo {

namespace {

namespace cm = control_montecarlo;
using block_entries::entries;

constexpr std::string_view keyword = "$Monte-Carlo";
constexpr std::string_view head = "Error detected in SUBROUTINE get_control_MonteCarlo.";

[[noreturn]] void flag_stop(const entries& e, std::string_view message) {
    out::print({message});
    block_entries::place_lines(e, block_entries::labels::compact);
    stop();
}

// The reader's numbered messages: 1 an integer below its bound, 2 a double
// out of its range, 3 a field start value without exactly two components.
[[noreturn]] void error(const entries& e, int code, int integer = 0, double real = 0.0,
                        const std::vector<double>& array = {}) {
    out::print({head});
    block_entries::place_lines(e, block_entries::labels::compact);
    switch (code) {
    case 1:
        out::print({"Expected integer number must be positive."});
        out::print({"I found: ", integer});
        break;
    case 2:
        out::print({"Expected double value must be positive."});
        out::print({"I found: ", real});
        break;
    case 3:
        out::print({"Expected size of double array: 2"});
        block_entries::values_line("I found: ", array);
        out::print({"which has a SIZE of: ", static_cast<int>(array.size())});
        out::print({"Exactly two entries are expected."});
        break;
    default:
        out::print({"Number of error message not defined."});
        break;
    }
    stop();
}

// A text that must be one of the listed words; nullopt when absent.
template <std::size_t N>
std::optional<std::size_t> choice(entries& e, std::string_view specifier,
                                  const std::array<std::string_view, N>& words, std::string_view message) {
    std::string value;
    if (!e.get(specifier, value)) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (value == words[i]) return i;
    flag_stop(e, message);
}

// An integer with its lower bound. Absent: stop when the calculation is on.
void integer_row(entries& e, std::string_view specifier, int lower, int& target) {
    int value = 0;
    if (!e.get(specifier, value)) {
        if (cm::montecarlol) flag_stop(e, "Input for this flag is missing. It should be an integer value.");
        return;
    }
    if (value < lower) error(e, 1, value);
    target = value;
}

// Each field step runs the whole ensemble through every time step and adds a
// line to each result file: more steps than a bias sweep may have would run
// for days.
constexpr int most_field_steps = 1000000;
// The time steps of one field step are bounded alike: each moves every
// carrier and logs a line.
constexpr int most_time_steps = 1000000;

// A count above its upper bound: the located report and a stop.
[[noreturn]] void above_limit(const entries& e, int value, int limit, std::string_view why) {
    out::print({head});
    block_entries::place_lines(e, block_entries::labels::compact);
    out::print({"Expected integer number must not be above ", limit, "."});
    out::print({"I found: ", value});
    out::print({why});
    stop();
}

// The averages of a field step take the time steps from the first averaged
// one on at every averaging interval; without any the results of the step
// would be no numbers.
void check_averaging(const entries& e, int line) {
    const int steps = cm::mcnumberoftimesteps, first = cm::mcstartaveragaftertimesteps,
              every = cm::mcexeaveragaftertimesteps;
    if (steps / every * every >= first) return;
    out::print({head});
    block_entries::place_lines(line, e.keyword(), "start-averaging-after-timesteps",
                               block_entries::labels::compact);
    out::print({"No time step is averaged: the averages start after time step ", first});
    out::print({"and are taken every ", every, " time steps, but there are only ", steps,
                " time steps (number-of-timesteps)."});
    stop();
}

// A value outside its physical range: the entry's line, the value and the range.
[[noreturn]] void beyond(const entries& e, std::string_view specifier, double value, std::string_view range,
                         std::string_view why) {
    out::print({head});
    block_entries::place_lines(e, block_entries::labels::compact);
    out::print({std::string(specifier) + " =", value});
    out::print({std::string("must be ") + std::string(range) + "."});
    out::print({why});
    stop();
}

// A double that every entry must give; `positive` asks for a value above 0.
void required_double(entries& e, std::string_view specifier, bool positive, double& target) {
    double value = 0.0;
    if (!e.get(specifier, value)) flag_stop(e, "Input for this flag should be a double value.");
    if (positive && !(value > 0.0)) error(e, 2, 0, value);
    target = value;
}

void set_via_input(std::string_view label, double value, std::string_view unit, int digits = 9) {
    out::line(" Set via input file:");
    out::line(std::string(label) + fortran_format::format_en(value, 22, digits) + std::string(unit));
}

// An optional material constant above 0, echoed as given.
bool constant_row(entries& e, std::string_view specifier, std::string_view label, std::string_view unit,
                  double& target) {
    double value = 0.0;
    if (!e.get(specifier, value)) return false;
    if (!(value > 0.0)) error(e, 2, 0, value);
    set_via_input(label, value, unit);
    target = value;
    return true;
}

// The material parameters are those of the material grid point nearest to
// the position. One outside the domain takes the point at its border, with
// a warning that names the position and the point; a position so far away
// that the nearest-point search finds no point stops.
void check_inside_domain(const entries& e, const std::vector<double>& position) {
    const int dim = static_cast<int>(position.size());
    std::vector<int> outside;
    for (int d = 1; d <= dim; ++d) {
        const double lo = at1(mod_grid_planes::x_min, d), hi = at1(mod_grid_planes::x_max, d);
        const double x = at1(position, d), slack = 1e-9 * (hi - lo);
        if (!(lo < hi)) return; // no grid read
        if (x < lo - slack || x > hi + slack) outside.push_back(d);
    }
    if (outside.empty()) return;
    const auto axis_lines = [&] {
        for (int d : outside)
            out::write("(A,I0,A,G0.6,A,G0.6,A,G0.6,A)",
                       {"  Coordinate ", d, " is ", at1(position, d), " [nm], but the domain spans ",
                        at1(mod_grid_planes::x_min, d), " .. ", at1(mod_grid_planes::x_max, d),
                        " [nm] along that axis."});
        block_entries::place_lines(e, block_entries::labels::compact);
        block_entries::values_line("grid-position = ", position);
    };
    if (!structure_functions::material_point_within_search_radius(position)) {
        out::print({head});
        out::line(" The position lies outside the simulated domain, and the search for the nearest material "
                  "grid point finds none:");
        axis_lines();
        out::write("(A,ES10.3,A)",
                   {" No material grid point lies within", structure_functions::material_search_radius_nm,
                    " [nm] of it along any axis."});
        stop();
    }
    const auto p = structure_functions::nearest_material_point_place(position);
    out::line(" Warning get_control_MonteCarlo: The position lies outside the simulated domain; the material "
              "parameters are taken at the nearest material grid point.");
    axis_lines();
    std::string coordinates;
    for (int d = 1; d <= dim; ++d)
        coordinates += out::sformat("(1x,G0.6)", {at1(p.x, d)});
    out::write("(A,I0,A,A,A)", {" Material grid point taken: ",
                                input_block_one::ijk_2_i_j_k(p.index[0], p.index[1], p.index[2]), " at",
                                coordinates, " [nm]"});
}

void read_grid_position(entries& e) {
    const std::vector<double>* given = nullptr;
    if (!e.get("grid-position", given)) {
        if (cm::montecarlol) flag_stop(e, "Input for this flag is missing.");
        return;
    }
    const int dimension = module_common_masks::domain_dimension;
    if (static_cast<int>(given->size()) != dimension) {
        block_entries::place_lines(e, block_entries::labels::medium);
        out::print({"Error get_control_MonteCarlo: SIZE(xdarval) /= domain_dimension"});
        out::print({"domain_dimension = ", dimension});
        out::print({"SIZE(xdarval)    = ", static_cast<int>(given->size())});
        block_entries::values_line("     xdarval     = ", *given);
        stop();
    }
    if (cm::montecarlol) check_inside_domain(e, *given);
    cm::mcgridpositionv = *given;
    out::print({"Taking material parameters for mobility calculations at position (x,y,z):"});
    std::vector<fortran_format::item> items(given->begin(), given->end());
    items.emplace_back(" [nm]");
    out::line(fortran_format::free_format(items));
}

// One entry that gives "Monte-Carlo-transport".
void read_entry(entries& e, std::size_t transport) {
    // yes, no, simple
    if (transport < 3) {
        cm::montecarlol = true;
    } else if (transport < 6) {
        cm::montecarlol = false;
    } else {
        cm::montecarlol = cm::scatteringsimplel = true;
    }

    std::string directory;
    if (e.get("destination-directory", directory)) {
        cm::mcdirectoryc = directoryfileexist::getglobaldirectoryname(directory);
        directoryfileexist::directoryexist(cm::mcdirectoryc);
    } else if (cm::montecarlol) {
        flag_stop(e, "Input for this flag is missing.");
    }

    read_grid_position(e);

    const auto missing = [&](const std::optional<std::size_t>& v) {
        if (!v && cm::montecarlol) flag_stop(e, "Input for this flag is missing.");
        return v.has_value();
    };
    const auto dispersion =
        choice(e, "energy-dispersion",
               std::array<std::string_view, 6>{"kp", "Kp", "KP", "parabolic", "Parabolic", "PARABOLIC"},
               "Input for this flag should be either 'kp' or 'parabolic'.");
    if (missing(dispersion)) cm::mcenergydispersionc = *dispersion < 3 ? "kp_Dispersion" : "parabolicDisp";

    const auto carrier =
        choice(e, "charge-carrier-type",
               std::array<std::string_view, 18>{"electrons", "Electrons", "ELECTRONS", "electron", "Electron",
                                                "ELECTRON", "el", "El", "EL", "holes", "Holes", "HOLES",
                                                "hole", "Hole", "HOLE", "hl", "Hl", "HL"},
               "Input for this flag should be either 'electrons' or 'holes'.");
    if (missing(carrier)) cm::mcchargec = *carrier < 9 ? "el" : "hl";

    integer_row(e, "number-of-simulated-carriers", 1, cm::mcsimulatedcarriers);
    // Each carrier holds its current and trial states (seven doubles and an
    // int each) and eight doubles and three ints of flight scratch: a count
    // whose ensemble does not fit stops here, before the tables are made.
    constexpr double bytes_per_carrier = 2 * (7 * 8 + 4) + 8 * 8 + 3 * 4;
    const auto ensemble_bytes = [](long long n) { return bytes_per_carrier * static_cast<double>(n); };
    if (!memorymanagement::can_hold(ensemble_bytes(cm::mcsimulatedcarriers))) {
        out::print({head});
        block_entries::place_lines(e, block_entries::labels::compact);
        memorymanagement::too_large_lines(
            "number-of-simulated-carriers", cm::mcsimulatedcarriers,
            "the states and flight times of the carriers", ensemble_bytes(cm::mcsimulatedcarriers),
            memorymanagement::largest_held(cm::mcsimulatedcarriers, ensemble_bytes));
        stop();
    }
    integer_row(e, "number-of-timesteps", 1, cm::mcnumberoftimesteps);
    if (cm::mcnumberoftimesteps > most_time_steps)
        above_limit(e, cm::mcnumberoftimesteps, most_time_steps,
                    "Each time step moves the whole ensemble and adds a line to the log.");
    required_double(e, "timestep", true, cm::mctimestep);
    integer_row(e, "number-of-electric-field-steps", 0, cm::mcnumberofelectricfieldsteps);
    if (cm::montecarlol && cm::mcnumberofelectricfieldsteps == 0)
        out::print({"Note: number-of-electric-field-steps = 0: no electric-field step runs and no mobility "
                    "file is written."});
    if (cm::mcnumberofelectricfieldsteps > most_field_steps)
        above_limit(e, cm::mcnumberofelectricfieldsteps, most_field_steps,
                    "Each field step runs the whole ensemble over every time step.");

    const std::vector<double>* field = nullptr;
    if (!e.get("electric-field-start-value", field))
        flag_stop(e, "Input for this flag should be a double array of size '2'.");
    if (field->size() != 2) error(e, 3, 0, 0.0, *field);
    // The mobility of a run divides the drift velocity by the field: 0 has
    // none, and a field far above any breakdown field gives no finite flight.
    if (const double start = at1(*field, 1);
        cm::montecarlol && !(std::abs(start) > 0.0 && std::abs(start) <= 1e9))
        beyond(e, "electric-field-start-value", start,
               "nonzero and at most 1e9 [V/m] in magnitude (value 1, the field of the first step)",
               "The mobility of a step is its drift velocity divided by its field.");
    cm::mcelectricfieldstartvaluev[0] = (*field)[0];
    cm::mcelectricfieldstartvaluev[1] = (*field)[1];

    required_double(e, "electric-field-step", false, cm::mcelectricfieldstep);
    required_double(e, "electric-field-step-factor", false, cm::mcelectricfieldstepfactor);
    integer_row(e, "start-averaging-after-timesteps", 1, cm::mcstartaveragaftertimesteps);
    const int averaging_line = e.line();
    integer_row(e, "execute-averaging-after-timesteps", 1, cm::mcexeaveragaftertimesteps);
    if (cm::montecarlol) check_averaging(e, averaging_line);
    // The background doping must be above 0, with no bound above. Of the
    // scattering tables it enters the surface roughness rates alone (their
    // depletion field): where they take a table's total above its limit,
    // the tables' stop names the doping and, where a lower one keeps every
    // total within it, the highest doping the tables hold.
    required_double(e, "impurity-background-doping-concentration", true, cm::mcimpbackgrounddopingconc);
    required_double(e, "doping-concentration", true, cm::mcdopingconc);

    // A switch left out is on, also when an earlier entry switched it off.
    for (const auto& s : cm::switches) {
        const auto v =
            choice(e, s.specifier, std::array<std::string_view, 6>{"yes", "YES", "Yes", "no", "NO", "No"},
                   "Input for this flag should be either 'yes' or 'no'.");
        *s.value = !v || *v < 3;
    }

    double value = 0.0;
    cm::alloyscatteringpotentiall = e.get("alloy-disorder-scattering-potential", value);
    if (cm::alloyscatteringpotentiall) {
        set_via_input(" alloy-disorder-scattering-potential = ", value, " [eV]", 8);
        cm::alloyscatteringpotential = value;
    }
    cm::massdensityl =
        constant_row(e, "mass-density", " mass-density                   = ", " [kg/m^3]", cm::massdensity);
    cm::soundvelocityl =
        constant_row(e, "sound-velocity", " sound-velocity                 = ", " [m/s]", cm::soundvelocity);
    cm::acousticdeformationpotentiall =
        constant_row(e, "acoustic-deformation-potential", " acoustic-deformation-potential = ", " [eV]",
                     cm::acousticdeformationpotential);

    // The geometry is echoed as typed and stored in SI units.
    cm::quantumwellwidth = 0.0;
    if (constant_row(e, "quantum-well-width", " quantum-well-width             = ", " [nm]", value))
        cm::quantumwellwidth = value * 1e-9;
    cm::spacerwidth = 0.0;
    if (e.get("spacer-width", value)) {
        if (value < 0.0) error(e, 2, 0, value);
        set_via_input(" spacer-width                   = ", value, " [nm]");
        cm::spacerwidth = value * 1e-9;
    }
    cm::remotedopingsheetdensity = 0.0;
    if (constant_row(e, "remote-doping-sheet-density", " remote-doping-sheet-density    = ", " [1/cm^2]",
                     value))
        cm::remotedopingsheetdensity = value * 1e4;
    cm::sheetdensity2degl = false;
    if (constant_row(e, "2DEG-sheet-density", " 2DEG-sheet-density             = ", " [1/cm^2]", value)) {
        cm::sheetdensity2degl = true;
        cm::sheetdensity2deg = value * 1e4;
    }

    int count = 0;
    if (e.get("2DEG-sheet-density-number-of-subbands", count)) {
        if (count < 1) error(e, 1, count);
        cm::sheetdensity2degnumsubbands = count;
        out::line(" Set via input file:");
        out::write("(A,I3)", {" 2DEG-sheet-density-number-of-subbands = ", count});
        if (cm::sheetdensity2degl) {
            out::line(" '2DEG-sheet-density' is specified in the input file, thus entry");
            out::write("(A,I3)", {"  2DEG-sheet-density-number-of-subbands = ", count});
            out::line("  is ignored.");
        }
    }
}

} // namespace

void get_control_montecarlo() {
    cm::set_defaults();
    entries e(keyword);
    static constexpr std::array<std::string_view, 7> transport_words = {"yes", "Yes", "YES",   "no",
                                                                        "No",  "NO",  "simple"};
    while (e.next()) {
        const auto transport = choice(e, "Monte-Carlo-transport", transport_words,
                                      "Input for this flag should be either 'yes' or 'no'.");
        if (!transport) continue;
        read_entry(e, *transport);
    }
}

} // namespace sq3::mod_control_montecarlo
