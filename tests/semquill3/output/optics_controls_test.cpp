// The optical-absorption reader: defaults, the values a calculation of the
// optics needs, the light source and the solar-cell settings.
#include "controls_fixture.hpp"

#include <algorithm>
#include <array>

namespace {

using namespace sq3;
using get_control_optics::get_control_optics;
namespace co = control_optics;
namespace ms = mod_solar;

// A complete entry of a switched-on calculation; `extra` is added at its end.
std::string optics(const std::string& extra = "", const std::string& kpoints = "") {
    return "$optical-absorption\n"
           " destination-directory = optics/\n"
           " calculate-optics = yes\n"
           " kind-of-absorption = interband-only\n" +
           kpoints +
           " num-quantum-cluster = 2\n"
           " e-min-state = 0d0 e-max-state = 1d0\n"
           " e-min-photon = 1d0 e-max-photon = 2d0\n"
           " smoothing-damping-parameter = 0d0\n"
           " num-energy-steps = 100\n"
           " polarization-vector-1 = 1d0 0d0 0d0\n"
           " polarization-vector-2 = 0d0 1d0 0d0\n"
           " magnitude-relation-1-2 = 1d0\n"
           " phase = 0d0\n" +
           extra + "$end_optical-absorption\n";
}

class OpticsControls : public ControlsTest {};

TEST_F(OpticsControls, WithoutBlockDefaultsAndNoDirectory) {
    // A missing block is not an error: the reader prints nothing, leaves the defaults in place and
    // creates no directory.
    EXPECT_EQ(run(no_blocks, get_control_optics), "");
    EXPECT_FALSE(co::calculateopticsl);
    EXPECT_EQ(co::opticsdirectoryc, "output/");
    EXPECT_EQ(co::kspacesymmetryc, "default");
    EXPECT_EQ(ms::numberofsuns, 1.0);
    EXPECT_EQ(directories(), std::vector<std::string>{});
}

TEST_F(OpticsControls, CompleteEntry) {
    const std::string printed =
        run(optics(" fermi_in_el = 0.5d0\n k-space-symmetry = four-fold\n"), get_control_optics);
    EXPECT_TRUE(exists("output/optics"));
    // The directory from the input is placed below output/, and is created during the read.
    EXPECT_EQ(co::opticsdirectoryc, "output/optics/");
    EXPECT_TRUE(co::calculateopticsl);
    EXPECT_EQ(co::kindabsorptionc, "inter");
    EXPECT_EQ(co::num_quantum_cluster, 2);
    // 100 steps need 101 points, since both ends of the energy range are grid points.
    EXPECT_EQ(co::num_energy_gridpoints, 101);
    EXPECT_EQ(co::pol_vec_2v, (std::array<double, 3>{0.0, 1.0, 0.0}));
    // The damping parameter in the entry is 0, yet smoothing is on: giving the specifier sets the
    // flag, not the size of its value.
    EXPECT_TRUE(co::smoothing_of_curvel);
    EXPECT_TRUE(co::getfermielectronsl);
    // The electron Fermi level was given and the hole level was not, so the two flags are set
    // independently of each other.
    EXPECT_FALSE(co::getfermiholesl);
    EXPECT_EQ(co::device_thickness_in, 1e-6);
    EXPECT_EQ(co::kspacesymmetryc, "four-fold");
    // The energy is printed with an exponent that is a multiple of three, so 0.5 appears as
    // 500.000000E-03.
    EXPECT_TRUE(has_line(printed, " Fermi level for electrons set to: E_F,n =   500.000000E-03 [eV]"))
        << printed;
    EXPECT_TRUE(has_line(printed, " Using four-fold symmetry for k_parallel space.")) << printed;
    // The entry names no light direction, and the first axis is then taken.
    EXPECT_EQ(ms::incidentlightdirectionlv, (std::array<bool, 3>{true, false, false}));
}

TEST_F(OpticsControls, CalculationOffNeedsNoWindows) {
    // The energy windows, the kind of absorption and the polarization are demanded for a
    // calculation that is switched on. With it off, an entry without them is read to the end.
    const std::string printed = run("$optical-absorption destination-directory = o/ calculate-optics = no\n"
                                    "$end_optical-absorption\n",
                                    get_control_optics);
    EXPECT_FALSE(co::calculateopticsl);
    // The default number of quantum clusters is announced.
    EXPECT_TRUE(has_line(printed, " The following optional specifier is not present:")) << printed;
    EXPECT_TRUE(has_line(printed, " num-quantum-cluster =            1")) << printed;
}

TEST_F(OpticsControls, ReadInKPointsIsLowerCaseOnly) {
    // The capital letter alone makes this input fail. Other flags are more lenient:
    // import-absorption-spectrum accepts Yes in the solar-cell test below.
    const std::string printed = run_stops(optics("", " read-in-k-points = Yes\n"), get_control_optics);
    EXPECT_EQ(messages(printed).front(), " Input for this flag should be either 'yes' or 'no'.") << printed;
    EXPECT_TRUE(contains(printed, " specifier:read-in-k-points")) << printed;

    // The results live in namespace variables, so a second read in the same test has to start from
    // reset(), or values of the first would carry over.
    reset();
    const std::string quiet = run(optics("", " read-in-k-points = yes\n"), get_control_optics);
    EXPECT_TRUE(co::readindataforopticsl);
    EXPECT_FALSE(contains(quiet, "The following optional specifier is not present:"));
}

TEST_F(OpticsControls, MissingAndInconsistentValues) {
    struct row {
        std::string remove, add, message;
    };
    // Each row spoils the complete entry in one way: remove is cut out and add is appended at the
    // end. Where only add is given, as for intra-band, the valid specifier stays earlier in the
    // entry and the appended one is what gets refused.
    const row rows[] = {
        {" kind-of-absorption = interband-only\n", "", " specifier missing"},
        {"", " kind-of-absorption = intra-band\n",
         " possible input: 'interband-only', 'intra-vb-only', 'intra-cb-only'"},
        {" e-min-state = 0d0 e-max-state = 1d0\n", "",
         " SINCE read-in-k-points = 'no', you have to specify:"},
        {" e-min-photon = 1d0 e-max-photon = 2d0\n", " e-min-photon = 1d0 e-max-photon = 0.5d0\n",
         " 'e-max-photon' must be larger than 'e-min-photon'"},
        {" phase = 0d0\n", "", " PLEASE SPECIFY:"},
        {" polarization-vector-1 = 1d0 0d0 0d0\n", " polarization-vector-1 = 1d0 0d0\n",
         " Please specify 3 coordinates (x y z) in "},
        {" smoothing-damping-parameter = 0d0\n", " smoothing-damping-parameter = -1d0\n",
         " 'smoothing-damping-parameter' must be positive."},
        {"", " k-space-symmetry = eight-fold\n",
         " Input for this flag should be either 'default', 'none' or 'four-fold'."},
        {"", " import-solar-spectrum = y\n", " Input for this flag should be either 'yes' or 'no'."},
        // A window of states with no width: the eigen solvers take no empty interval.
        {" e-min-state = 0d0 e-max-state = 1d0\n", " e-min-state = 0.5d0 e-max-state = 0.5d0\n",
         " 'e-max-state' must be larger than 'e-min-state'"},
        // The absorption is divided by the thickness.
        {"", " device_thickness_in = 0d0\n", " 'device_thickness_in' must be positive."},
        {"", " device_thickness_in = -1d-6\n", " 'device_thickness_in' must be positive."},
    };
    for (const row& r : rows) {
        reset();
        std::string input = optics(r.add);
        // The text in remove has to match a line of optics() exactly. If it is not found, find
        // returns npos and erase throws std::out_of_range. As add stands at the end, the first
        // match is the original line.
        if (!r.remove.empty()) input.erase(input.find(r.remove), r.remove.size());
        const std::string printed = run_stops(input, get_control_optics);
        EXPECT_TRUE(has_line(printed, r.message)) << r.remove << r.add << "\n" << printed;
    }
}

TEST_F(OpticsControls, EqualPhotonEnergiesPass) {
    // The entry already has e-min-photon = 1d0; the appended 2d0 replaces it and equals
    // e-max-photon. A photon window of no width is accepted, whereas the window of states in the
    // table above must have one.
    std::string input = optics(" e-min-photon = 2d0\n");
    run(input, get_control_optics);
    EXPECT_EQ(co::e_min_photon, 2.0);
    EXPECT_EQ(co::e_max_photon, 2.0);
}

// A thickness is refused only where the absorption takes it.
TEST_F(OpticsControls, DeviceThicknessOfTheAbsorption) {
    const std::string printed = run_stops(optics(" device_thickness_in = -1d-6\n"), get_control_optics);
    const auto all = test_support::lines(printed);
    const auto at = std::find(all.begin(), all.end(), " 'device_thickness_in' must be positive.");
    // Guards the accesses up to at[4] below. If the message is missing, find returns the end, the
    // distance is 0 and the test stops here instead of reading past the vector.
    ASSERT_GE(std::distance(at, all.end()), 5) << printed;
    EXPECT_TRUE(contains(at[1], "line:") && contains(at[1], "14")) << at[1];
    EXPECT_TRUE(contains(at[3], "device_thickness_in")) << at[3];
    EXPECT_EQ(at[4], " You specified: -1.00000E-06");

    reset();
    run(optics(" device_thickness_in = 2d-9\n"), get_control_optics);
    EXPECT_TRUE(co::getdevicethicknessl);
    EXPECT_EQ(co::device_thickness_in, 2e-9);
    reset();
    // With the calculation off nothing is divided by the thickness, so the 0 that was refused
    // above is stored as given.
    run("$optical-absorption destination-directory = o/ calculate-optics = no device_thickness_in = 0d0\n"
        "$end_optical-absorption\n",
        get_control_optics);
    EXPECT_EQ(co::device_thickness_in, 0.0);
}

TEST_F(OpticsControls, IncidentLightPerDimension) {
    // orientation marks with 1 the axes among x, y, z that are simulated. line is a message
    // expected in the output, or empty. In rows with stops set, flags and positive are
    // placeholders, as the loop leaves before comparing them.
    struct row {
        int dimension;
        std::vector<int> orientation;
        std::string direction;
        std::array<bool, 3> flags;
        bool positive, stops;
        std::string line;
    };
    // The flags count simulated axes, not x, y, z. In the (x,z) plane z is the second axis and
    // sets the second flag; in the (y,z) plane y is the first and sets the first. A direction
    // outside the simulation stops a 2D run, but in 1D along x the y only brings a message and the
    // first flag is set all the same.
    const row rows[] = {
        {3, {1, 1, 1}, "-y", {false, true, false}, false, false, ""},
        {2,
         {1, 0, 1},
         "-y",
         {},
         true,
         true,
         " 'incident-light-along-direction = ...' must be either along x or z direction in a 2D simulation "
         "in the "
         "(x,z) plane."},
        {2, {1, 0, 1}, "z", {false, true, false}, true, false, ""},
        {2, {0, 1, 1}, "y", {true, false, false}, true, false, ""},
        {1,
         {1, 0, 0},
         "y",
         {true, false, false},
         true,
         false,
         " 'incident-light-along-direction = ...' must be along x direction in a 1D simulation along the x "
         "direction."},
        {1, {0, 1, 0}, "y", {true, false, false}, true, false, ""},
        {1, {1, 0, 0}, "-x", {true, false, false}, false, false, ""},
        {3,
         {1, 1, 1},
         "w",
         {},
         true,
         true,
         " Input for this flag should be either 'x', '-x', 'y', '-y', 'z' or '-z'."},
    };
    for (const row& r : rows) {
        reset();
        // The dimension and orientation have to be in place before the reader runs, because it
        // judges the direction and numbers the flags by them.
        domain(r.dimension, r.orientation);
        // The direction stands on the third line of this input, and the warning checked below
        // quotes that line number. The entry leaves calculate-optics out, so no energy windows are
        // needed.
        const std::string input = "$optical-absorption destination-directory = o/\n"
                                  " num-quantum-cluster = 1\n"
                                  " incident-light-along-direction = " +
                                  r.direction + "\n$end_optical-absorption\n";
        const std::string printed =
            r.stops ? run_stops(input, get_control_optics) : run(input, get_control_optics);
        if (!r.line.empty()) {
            EXPECT_TRUE(has_line(printed, r.line)) << r.dimension << r.direction << "\n" << printed;
        }
        if (r.stops) continue;
        EXPECT_TRUE(has_line(printed, " Incident light along " + r.direction + " direction is assumed."))
            << printed;
        EXPECT_EQ(ms::incidentlightdirectionlv, r.flags) << r.dimension << "D " << r.direction;
        EXPECT_EQ(ms::incidentlightpositivedirectionl, r.positive) << r.dimension << "D " << r.direction;
        // The light's generation takes the axis alone: a negative sign is warned of once, at its line.
        const std::string axis = r.direction.substr(r.direction.size() - 1);
        // A count rather than a search, so that a warning printed twice fails as well as one that
        // is absent.
        EXPECT_EQ(test_support::count_of(printed, " Warning get_control_optics: the sign of"),
                  r.positive ? 0u : 1u)
            << printed;
        if (!r.positive) {
            EXPECT_TRUE(contains(
                printed, " Warning get_control_optics: the sign of 'incident-light-along-direction' = " +
                             r.direction + " ($optical-absorption, line 3 of "))
                << printed;
            EXPECT_TRUE(contains(printed, ") plays no part: the light enters at the first grid node along " +
                                              axis + ", as for +" + axis + "."))
                << printed;
        }
    }
}

TEST_F(OpticsControls, SolarCellNeedsBothSpectra) {
    // Only the solar spectrum is imported here. Without an absorption spectrum there is no
    // solar-cell calculation, and the 5 suns of the input are not taken over: numberofsuns keeps
    // its default of 1.
    const std::string printed = run("$optical-absorption destination-directory = o/ num-quantum-cluster = 1\n"
                                    " import-solar-spectrum = yes file-solar-spectrum = sun.dat\n"
                                    " number-of-suns = 5d0\n"
                                    "$end_optical-absorption\n",
                                    get_control_optics);
    EXPECT_TRUE(ms::importsolarspectruml);
    EXPECT_EQ(ms::filenamesolarspectrumc, "sun.dat");
    EXPECT_FALSE(ms::calculatesolarcelll);
    EXPECT_EQ(ms::numberofsuns, 1.0);
    EXPECT_TRUE(has_line(printed, " filename for solar spectrum:              sun.dat")) << printed;

    reset();
    // With both spectra the calculation is switched on. number-of-suns is left out this time, so
    // the printed 1.000000 carries the mark (default). Yes and YES show that these flags ignore
    // letter case.
    const std::string both = run("$optical-absorption destination-directory = o/ num-quantum-cluster = 1\n"
                                 " import-absorption-spectrum = Yes file-absorption-spectrum = abs.dat\n"
                                 " import-solar-spectrum = yes file-solar-spectrum = sun.dat\n"
                                 " calculate-black-body-spectrum = YES\n"
                                 "$end_optical-absorption\n",
                                 get_control_optics);
    EXPECT_TRUE(ms::calculatesolarcelll);
    EXPECT_TRUE(ms::calculateblackbodyspectruml);
    EXPECT_TRUE(has_line(both, " Calculating solar cell properties...")) << both;
    EXPECT_TRUE(has_line(both, " number of suns:         1.000000 (light intensity) (default)")) << both;
    EXPECT_TRUE(has_line(both, " The black body spectrum will be calculated.")) << both;
}

} // namespace
