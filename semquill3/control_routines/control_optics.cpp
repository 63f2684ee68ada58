/*
 * Reads the optical-absorption block of the input into global settings and into the light and
 * solar-cell values of mod_solar. get_control_optics sets a few defaults, then walks the entries
 * and passes those that name a destination directory to read_entry. The order inside read_entry
 * matters: calculate-optics comes first because it decides which later specifiers are compulsory,
 * and read-in-k-points decides whether the window of the states is read. Small helpers fetch and
 * check one kind of value each, and the stop functions print where the bad input stands and end
 * the run.
 */
#include "control_routines/control_optics.hpp"

#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/get_control_output.hpp"
#include "output/mod_solar.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace sq3::control_optics {

std::string opticsdirectoryc;
bool calculateopticsl = false;
std::string kindabsorptionc;
bool readindataforopticsl = false;
int num_quantum_cluster = 1;
double e_min_state = 0.0;
double e_max_state = 0.0;
double e_min_photon = 0.0;
double e_max_photon = 0.0;
bool smoothing_of_curvel = true;
double gamma_damping = 0.0;
int num_energy_gridpoints = 0;
std::array<double, 3> pol_vec_1v = {0.0, 0.0, 0.0};
std::array<double, 3> pol_vec_2v = {0.0, 0.0, 0.0};
double mag_relation = 0.0;
double phase = 0.0;
// 0.0 is a possible Fermi level, so this flag, not the value, tells whether the input gave one.
// The flags for holes and for the device thickness work the same way.
bool getfermielectronsl = false;
double fermi_in_el = 0.0;
bool getfermiholesl = false;
double fermi_in_hl = 0.0;
bool getdevicethicknessl = false;
double device_thickness_in = 1e-6;
std::string kspacesymmetryc = "default";

// Repeats the initialisers above. A new setting needs a line in both places, or its value would
// survive a reset.
void reset() {
    opticsdirectoryc.clear();
    calculateopticsl = false;
    kindabsorptionc.clear();
    readindataforopticsl = false;
    num_quantum_cluster = 1;
    e_min_state = e_max_state = e_min_photon = e_max_photon = 0.0;
    smoothing_of_curvel = true;
    gamma_damping = 0.0;
    num_energy_gridpoints = 0;
    pol_vec_1v = pol_vec_2v = {0.0, 0.0, 0.0};
    mag_relation = phase = 0.0;
    getfermielectronsl = getfermiholesl = getdevicethicknessl = false;
    fermi_in_el = fermi_in_hl = 0.0;
    device_thickness_in = 1e-6;
    kspacesymmetryc = "default";
}

// Hands reset to run_state during static initialisation. The settings stand above it in the same
// file, so they are constructed before it.
const run_state::registrar registered{reset};

} // namespace sq3::control_optics

namespace sq3::get_control_optics {

namespace {

namespace co = control_optics;
namespace ms = mod_solar;
using block_entries::entries;

constexpr std::string_view keyword = "$optical-absorption";
constexpr std::string_view yes_or_no = "Input for this flag should be either 'yes' or 'no'.";
constexpr std::string_view star_line = "**************** ERROR ***************************";

constexpr block_entries::place_labels layout1 = block_entries::labels::medium_lower;
constexpr block_entries::place_labels layout3 =
    block_entries::labels::padded(block_entries::labels::bare_lower);

// Layout 1: the message and the place lines.
[[noreturn]] void stop1(const entries& e, std::string_view message) {
    out::print({message});
    block_entries::place_lines(e, layout1);
    stop();
}

// Layout 2: Layout 1 and the value given.
[[noreturn]] void stop2(const entries& e, std::string_view message, std::string_view value,
                        const block_entries::place_labels& labels = layout1) {
    out::print({message});
    block_entries::place_lines(e, labels);
    out::print({"You specified: ", value});
    stop();
}

// Layout 3, behind the lines that head it.
[[noreturn]] void stop3(const entries& e, std::initializer_list<std::string_view> head,
                        std::string_view message) {
    for (std::string_view h : head)
        out::print({h});
    out::print({message});
    block_entries::place_lines(e, layout3);
    stop();
}

// Layout 4: the frame, the place lines, then the message.
[[noreturn]] void stop4(const entries& e, std::string_view message) {
    out::print({"*************** ERROR ***************************"});
    block_entries::place_lines(e, layout3);
    out::print({message});
    stop();
}

// A yes/no flag with the report of the layout that `bad` writes.
template <class Bad> std::optional<bool> flag(entries& e, std::string_view specifier, Bad bad) {
    std::string value;
    if (!e.get(specifier, value)) return std::nullopt;
    const auto v = block_entries::yes_no(value);
    if (!v) bad(value);
    return v;
}

std::optional<bool> flag1(entries& e, std::string_view specifier) {
    return flag(e, specifier, [&](const std::string&) { stop1(e, yes_or_no); });
}

std::optional<bool> flag2(entries& e, std::string_view specifier) {
    return flag(e, specifier, [&](const std::string& value) { stop2(e, yes_or_no, value); });
}

// A double that a calculation of the optics needs.
void required(entries& e, bool needed, std::string_view specifier, double& value, std::string_view message) {
    if (!e.get(specifier, value) && needed) stop3(e, {star_line}, message);
}

// A window of the states must hold energies: the eigen solvers take no
// empty interval. A window of photon energies may be one energy.
void energy_window(entries& e, bool needed, std::string_view name, double& min, double& max,
                   std::string_view missing, bool empty_allowed) {
    const std::string n(name);
    required(e, needed, "e-min-" + n, min, missing);
    if (e.get("e-max-" + n, max)) {
        // With both limits at 1.5, the photon window passes because it allows an empty interval,
        // while the state window stops the run. A maximum of 1.4 stops both.
        if (max < min || (!empty_allowed && max == min))
            stop3(e, {star_line}, "'e-max-" + n + "' must be larger than 'e-min-" + n + "'");
    } else if (needed) {
        stop3(e, {star_line}, missing);
    }
}

// Takes exactly three numbers and copies them without normalising. An absent vector stops the run
// only when the optics are calculated; otherwise the old components stay.
void polarization(entries& e, bool needed, std::string_view specifier, std::array<double, 3>& vector) {
    const std::vector<double>* values = nullptr;
    if (!e.get(specifier, values)) {
        if (needed) stop3(e, {star_line}, "PLEASE SPECIFY:");
        return;
    }
    if (values->size() != 3)
        stop3(e, {"**************** ERROR ************************"},
              "Please specify 3 coordinates (x y z) in ");
    for (std::size_t i = 0; i < 3; ++i)
        vector[i] = (*values)[i];
}

void fermi_level(entries& e, std::string_view specifier, bool& given, double& value, std::string_view text) {
    // The level goes back to 0.0 when the entry does not give it, so a level from an earlier entry
    // cannot outlive its flag.
    given = e.get(specifier, value);
    if (given)
        out::write("(A,EN16.6,A)", {text, value, " [eV]"});
    else
        value = 0.0;
}

// "incident-light-along-direction" and its match with the simulation's axes.
void incident_light(entries& e) {
    auto& flags = ms::incidentlightdirectionlv;
    // Each entry gives the direction anew.
    flags = {false, false, false};
    ms::incidentlightpositivedirectionl = true;
    std::string value;
    if (!e.get("incident-light-along-direction", value)) {
        // Without the specifier the light is taken along x, and this assumption goes through the
        // same checks below as a direction that was given.
        flags[0] = true;
    } else {
        static constexpr std::string_view axes[] = {"x", "y", "z"};
        bool known = false;
        // Only a two-character text can carry a sign: "-z" gives the name "z", whereas "-" alone
        // stays as it is and matches no axis.
        const bool negative = value.size() == 2 && value.front() == '-';
        // The view is made before substr is called, so name points into value. Calling substr on
        // the string itself would give a temporary and leave name dangling.
        const std::string_view name = negative ? std::string_view(value).substr(1) : std::string_view(value);
        for (std::size_t i = 0; i < 3; ++i) {
            if (name == axes[i]) {
                flags[i] = true;
                ms::incidentlightpositivedirectionl = !negative;
                known = true;
            }
        }
        if (!known)
            stop2(e, "Input for this flag should be either 'x', '-x', 'y', '-y', 'z' or '-z'.", value,
                  block_entries::labels::wide_lower);
        out::write("(A,A,A)", {" Incident light along ", value, " direction is assumed."});
        // The generation of the light takes the axis alone: the light enters at the first grid node
        // along it whatever the sign.
        if (negative)
            out::write("(A,A,A,A,A,I0,A,A,A,A,A,A,A)",
                       {" Warning get_control_optics: the sign of 'incident-light-along-direction' = ", value,
                        " (", e.keyword(), ", line ", e.line(), " of ", block_entries::input_file(),
                        ") plays no part: the light enters at the first grid node along ", name, ", as for +",
                        name, "."});
    }

    const auto& mask = module_common_masks::mask_domain_to_xyz;
    // Gives the axis number 1, 2 or 3 for x, y, z of a simulation direction, or 0 when the mask
    // has no such element. The cases below reject the 0.
    const auto axis = [&](std::size_t d) { return d < mask.size() ? mask[d] : 0; };
    switch (module_common_masks::domain_dimension) {
    case 1: {
        const int a = axis(0);
        if (a < 1 || a > 3) {
            out::print({"Error get_control_optics: Simulation direction ill-defined."});
            stop();
        }
        // Axis numbers count from 1, so axis 3 picks "xyz"[2], which is 'z'.
        const std::string name(1, "xyz"[a - 1]);
        // At most one flag is set at this point, so the first hit ends the search. A direction off
        // the axis is reported here and the run goes on with the light along the simulation axis.
        for (int i = 1; i <= 3; ++i) {
            if (i != a && at1(flags, i)) {
                out::line(" 'incident-light-along-direction = ...' must be along " + name +
                          " direction in a 1D simulation along the " + name + " direction.");
                break;
            }
        }
        // The light runs along the simulation axis.
        flags = {true, false, false};
        break;
    }
    case 2: {
        const int a = axis(0), b = axis(1);
        // The two axes must be in ascending order, since the branches below know only the pairs
        // (1,2), (1,3) and (2,3). A missing second axis counts as 0 and is caught here too.
        if (a >= b) {
            out::print({"Error get_control_optics: mask_domain_to_xyz inconsistent."});
            stop();
        }
        // Ends the run, so the re-indexing after each call only sees a direction that lies in the
        // simulated plane.
        const auto outside = [&](std::string_view plane_axes, std::string_view plane) {
            out::line(" 'incident-light-along-direction = ...' must be either along " +
                      std::string(plane_axes) + " direction in a 2D simulation in the " + std::string(plane) +
                      " plane.");
            stop();
        };
        // In the (x,y) plane the first two flags already stand for the first and second simulation
        // axis, so nothing has to move.
        if (a == 1 && b == 2) {
            if (flags[2]) outside("x or y", "(x,y)");
        } else if (a == 1 && b == 3) {
            if (flags[1]) outside("x or z", "(x,z)");
            // Closes the gap left by y. Light along z arrives as {false, false, true} and leaves
            // as {false, true, false}, the second simulation axis.
            flags = {flags[0], flags[2], false};
        } else if (a == 2 && b == 3) {
            if (flags[0]) outside("y or z", "(y,z)");
            // Shifts both flags down by one: light along y becomes the first axis and light along
            // z the second. The x taken for an absent specifier has already stopped the run above,
            // so a (y,z) simulation needs the direction given.
            flags = {flags[1], flags[2], false};
        } else {
            out::print({"Error get_control_optics: Internal error."});
            stop();
        }
        break;
    }
    // In 3D the flags for x, y, z are left as they are.
    default:
        break;
    }
}

// One imported spectrum: its switch, its file and the lines that confirm them.
struct spectrum {
    std::string_view import, file, will_be_read, filename_label;
    bool& imported;
    std::string& filename;
};

void read_spectrum(entries& e, const spectrum& s) {
    // An absent switch counts as 'no'. The file specifier is then not looked up and the stored
    // file name is not touched, so the switch has to be tested before the name is used.
    s.imported = flag2(e, s.import).value_or(false);
    if (!s.imported) return;
    out::line(s.will_be_read);
    if (e.get(s.file, s.filename))
        out::write("(A,A)", {s.filename_label, s.filename});
    else
        s.filename.clear();
}

void read_entry(entries& e) {
    co::calculateopticsl = flag1(e, "calculate-optics").value_or(false);
    // From here on, needed makes a missing specifier fatal. With the optics switched off, given
    // values are still read and checked.
    const bool needed = co::calculateopticsl;

    std::string value;
    if (e.get("kind-of-absorption", value)) {
        if (value == "interband-only")
            co::kindabsorptionc = "inter";
        else if (value == "intra-cb-only")
            co::kindabsorptionc = "in_cb";
        else if (value == "intra-vb-only")
            co::kindabsorptionc = "in_vb";
        else
            stop4(e, "possible input: 'interband-only', 'intra-vb-only', 'intra-cb-only'");
    } else if (needed) {
        stop4(e, "specifier missing");
    }

    co::readindataforopticsl = false;
    if (e.get("read-in-k-points", value)) {
        // Lower case only, unlike the other flags of the block.
        if (value != "yes" && value != "no") stop3(e, {}, yes_or_no);
        co::readindataforopticsl = value == "yes";
    }
    // The cluster number and the state window belong to the case in which k points are not read
    // in. With 'yes' they are neither required nor looked up, and they keep their former values.
    if (!co::readindataforopticsl) {
        if (!e.get("num-quantum-cluster", co::num_quantum_cluster)) {
            co::num_quantum_cluster = 1;
            out::print({"The following optional specifier is not present:"});
            out::print({"Keyword:  ", e.keyword()});
            // The name printed comes from e.specifier(), so no other lookup should be put between
            // the failed one and these lines.
            out::print({"Specifier: ", e.specifier()});
            out::print({"I take the default one."});
            out::print({e.specifier() + " = ", co::num_quantum_cluster});
        }
        energy_window(e, needed, "state", co::e_min_state, co::e_max_state,
                      "SINCE read-in-k-points = 'no', you have to specify:", false);
    }
    energy_window(e, needed, "photon", co::e_min_photon, co::e_max_photon, "PLEASE SPECIFY:", true);

    co::smoothing_of_curvel = flag1(e, "smoothing-of-curve").value_or(true);
    required(e, needed, "smoothing-damping-parameter", co::gamma_damping, "PLEASE SPECIFY:");
    // Applies to the stored value whether or not this entry gave it. Zero passes.
    if (co::gamma_damping < 0.0) {
        out::print({star_line});
        stop1(e, "'smoothing-damping-parameter' must be positive.");
    }
    int steps = 0;
    if (e.get("num-energy-steps", steps)) {
        // Each energy step is a point of every spectrum and of its tables.
        if (steps < 1 || steps > 1000000) {
            out::print({star_line});
            stop1(e, "'num-energy-steps' must lie in 1 .. 1000000.");
        }
        // Steps are intervals and the grid has a point at both ends: 100 steps make 101 points.
        // The upper limit above also keeps the sum far from integer overflow.
        co::num_energy_gridpoints = steps + 1;
    } else if (needed)
        stop3(e, {star_line}, "PLEASE SPECIFY:");
    polarization(e, needed, "polarization-vector-1", co::pol_vec_1v);
    polarization(e, needed, "polarization-vector-2", co::pol_vec_2v);
    required(e, needed, "magnitude-relation-1-2", co::mag_relation, "PLEASE SPECIFY:");
    required(e, needed, "phase", co::phase, "PLEASE SPECIFY:");

    fermi_level(e, "fermi_in_el", co::getfermielectronsl, co::fermi_in_el,
                " Fermi level for electrons set to: E_F,n = ");
    fermi_level(e, "fermi_in_hl", co::getfermiholesl, co::fermi_in_hl,
                " Fermi level for holes     set to: E_F,p = ");
    co::getdevicethicknessl = e.get("device_thickness_in", co::device_thickness_in);
    if (!co::getdevicethicknessl) co::device_thickness_in = 1e-6;
    // The absorption is divided by the thickness: 0 gives no finite
    // absorption, a negative one an absorption of the wrong sign.
    if (needed && !(co::device_thickness_in > 0.0)) {
        out::print({star_line});
        stop2(e, "'device_thickness_in' must be positive.",
              out::sformat("(ES12.5)", {co::device_thickness_in}));
    }

    if (e.get("k-space-symmetry", value)) {
        if (value == "default")
            out::print({"Using default symmetry for k_parallel space."});
        else if (value == "none")
            out::print({"Using no symmetry for k_parallel space."});
        else if (value == "four-fold")
            out::print({"Using four-fold symmetry for k_parallel space."});
        else
            stop1(e, "Input for this flag should be either 'default', 'none' or 'four-fold'.");
        // Reached only for one of the three accepted texts. Without the specifier the setting
        // keeps its value, which is "default" unless an earlier entry changed it.
        co::kspacesymmetryc = value;
    }

    incident_light(e);

    read_spectrum(e, {"import-absorption-spectrum", "file-absorption-spectrum",
                      " The absorption spectrum will be read in.",
                      " filename for optical absorption spectrum: ", ms::importabsorptionspectruml,
                      ms::filenameabsorptionspectrumc});
    read_spectrum(e, {"import-reflectivity-spectrum", "file-reflectivity-spectrum",
                      " The reflectivity spectrum will be read in.",
                      " filename for reflectivity spectrum:       ", ms::importreflectivityspectruml,
                      ms::filenamereflectivityspectrumc});
    read_spectrum(e, {"import-transmission-spectrum", "file-transmission-spectrum",
                      " The transmission spectrum will be read in.",
                      " filename for transmission spectrum:       ", ms::importtransmissionspectruml,
                      ms::filenametransmissionspectrumc});
    read_spectrum(e, {"import-solar-spectrum", "file-solar-spectrum", " The solar spectrum will be read in.",
                      " filename for solar spectrum:              ", ms::importsolarspectruml,
                      ms::filenamesolarspectrumc});

    // Needs both the solar and the absorption spectrum, so it must follow the read_spectrum calls
    // that set the two switches. The number of suns is looked up only in this case.
    ms::calculatesolarcelll = ms::importsolarspectruml && ms::importabsorptionspectruml;
    if (ms::calculatesolarcelll) {
        out::line(" Calculating solar cell properties...");
        if (e.get("number-of-suns", ms::numberofsuns))
            out::write("(A,F16.6,A)", {" number of suns: ", ms::numberofsuns, " (light intensity)"});
        else
            out::write("(A,F16.6,A)",
                       {" number of suns: ", ms::numberofsuns, " (light intensity) (default)"});
    }

    ms::calculateblackbodyspectruml = flag2(e, "calculate-black-body-spectrum").value_or(false);
    if (ms::calculateblackbodyspectruml) out::line(" The black body spectrum will be calculated.");
}

} // namespace

void get_control_optics() {
    // Only these settings and those of mod_solar are set anew here; the others keep what they held
    // until an entry gives them.
    co::smoothing_of_curvel = true;
    co::calculateopticsl = false;
    co::opticsdirectoryc = directoryfileexist::getglobaldirectoryname("");
    co::kspacesymmetryc = "default";
    ms::reset();

    entries e(keyword);
    while (e.next()) {
        std::string directory;
        // The destination directory decides whether an entry counts: without it the whole entry is
        // skipped, including its calculate-optics flag.
        if (!e.get("destination-directory", directory)) continue;
        co::opticsdirectoryc = get_control_output::destination_directory(directory);
        read_entry(e);
    }
}

} // namespace sq3::get_control_optics
