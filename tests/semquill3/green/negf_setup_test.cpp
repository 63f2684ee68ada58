// The steps of the NEGF run set-up, in process: the scattering prefactors,
// the crystal type, the contacts' chemical potentials, the check of the lead
// masses, the allocation of the run-wide state with its lower bounds and
// refusals, and the profile and output files.
#include "control_routines/flow_control.hpp"
#include "green/grid_point_coordinates.hpp"
#include "green/negf_array.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"

#include "negf_input_fixture.hpp"

#include <climits>
#include <cmath>
#include <filesystem>

using namespace negf_test;
namespace fs = std::filesystem;
namespace msg = sq3::mod_scattered_green;

namespace {

// A small run: 4 points of 5 Angstrom, 3 x 2 energies, band width 1.
void small_run() {
    // The counts for points and the two energies differ (4, 3, 2), so a size check can tell most
    // dimensions apart. With nr_dself = 1 the self-energies keep the diagonals -1, 0 and 1, which
    // gives 4 x 3 x 3 x 2 = 72 elements where a full matrix in the points takes 4 x 4 x 3 x 2 =
    // 96.
    nc::nz = 4;
    nc::nez = 3;
    nc::ne = 2;
    nc::nr_dself = 1;
    nc::c_nz = 2;
    nc::delta = 5.0;
}

// Builds a contact held at a given voltage; the remaining fields keep their defaults.
sq3::pois_info ohmic(double voltage) {
    sq3::pois_info c;
    c.typeC = "ohmic";
    c.ohmic_bc.controlc = "voltage";
    c.ohmic_bc.applied_voltage = voltage;
    return c;
}

} // namespace

TEST_F(NegfInput, ScatteringPrefactors) {
    namespace mpc = sq3::mod_physical_constants;
    // The constants are set here so that the expected values below rest on known numbers and not
    // on the start values of the module.
    mpc::boltzmann_constant = 1.380649e-23;
    pc::elementary_charge = 1.602176634e-19;
    // The vacuum permittivity per Angstrom, not per metre, hence 1e-22 in place of 1e-12; lengths
    // such as delta are in Angstrom too.
    pc::dielectric_const = 8.8541878128e-22;
    pc::lo_phononenergy = 0.03536;
    nc::delta = 2.0;
    // The start values: 10 eV, 5320 kg/m^3, 5200 m/s; and 300 K.
    msg::scattering_prefactors();
    // D^2 k_B T / (rho v_s^2) x 1e20 / delta with rho in kg/Angstrom^3 and
    // v_s in Angstrom/s.
    const double kappa =
        10.0 * 10.0 * 1.380649e-23 * 300.0 / (5320.0e-30 * 5200.0e10 * 5200.0e10) * 1e20 / 2.0;
    // Checks the expected formula itself against a number worked out apart from it: 4.141947e-19 /
    // 14.38528 x 1e20 / 2 = 1.43965. A slip in a power of ten above would show here and not as a
    // fault of the routine.
    EXPECT_NEAR(kappa, 1.43965, 1e-5);
    EXPECT_NEAR(gv::kappa, kappa, 1e-12 * kappa);
    // e / eps0 is about 180.95, so the value is 180.95 x 0.03536 / 2, about 3.2. It falls with the
    // grid spacing like kappa, while eta below has no delta in it.
    EXPECT_NEAR(gv::beta, 1.602176634e-19 / 8.8541878128e-22 * 0.03536 / 2.0, 1e-12);
    // (e / (4 pi eps0))^2.
    const double coulomb = 1.602176634e-19 / (4.0 * M_PI * 8.8541878128e-22);
    // The root is about 14.40 eV Angstrom and its square about 207.35, so the tolerance is scaled
    // with the value.
    EXPECT_NEAR(gv::eta, coulomb * coulomb, 1e-12 * coulomb * coulomb);
}

TEST_F(NegfInput, CrystalTypeFromTheLatticeConstants) {
    struct row {
        double c;
        const char* type;
        const char* line;
    };
    // The first c differs from a by 1e-14, several units in the last place of a double. Zincblende
    // must still be chosen, so the comparison needs a tolerance; an exact test for equality would
    // report wurtzite.
    for (const row& r : {row{5.6534 + 1e-14, "zb", " Assuming zincblende crystal type in NEGF algorithm."},
                         row{5.2, "wz", " Assuming wurtzite crystal type in NEGF algorithm."}}) {
        pc::lattice_constv = {5.6534, 5.6534, r.c};
        const auto out = test_support::run_captured(msg::choose_crystal_type).out;
        EXPECT_EQ(gv::crystal_type_negf_c, r.type);
        EXPECT_EQ(out, std::string(r.line) + "\n");
    }
}

TEST_F(NegfInput, ChemicalPotentialsOfTheTwoContacts) {
    namespace mpr = sq3::mod_poisson_regions;
    // Starting from 1.0 shows that the routine writes all three results, even when they are zero
    // because no contact has been set up.
    double mu1 = 1.0, mu2 = 1.0, bias = 1.0;
    msg::determinechempots_and_bias(1, 2, mu1, mu2, bias);
    EXPECT_EQ(std::vector<double>({mu1, mu2, bias}), std::vector<double>({0.0, 0.0, 0.0}));

    // A potential is the negative of the applied voltage: 0.2 V gives mu1 = -0.2, and the bias is
    // mu2 - mu1 = 0.0 - (-0.2) = 0.2.
    mpr::poisson_regions = {ohmic(0.2), ohmic(0.0)};
    msg::determinechempots_and_bias(1, 2, mu1, mu2, bias);
    EXPECT_EQ(std::vector<double>({mu1, mu2, bias}), std::vector<double>({-0.2, 0.0, 0.2}));

    // A third region has no place among two contacts, so the run must stop with status 1 and print
    // the count it found.
    mpr::poisson_regions.push_back(ohmic(0.1));
    const auto r = test_support::run_captured([&] { msg::determinechempots_and_bias(1, 2, mu1, mu2, bias); });
    EXPECT_EQ(r.status, 1);
    // Makes sure that three lines exist before they are addressed from the end, where -1 is the
    // last line.
    ASSERT_EQ(tail(r.out, 3).size(), 3u);
    EXPECT_EQ(test_support::printed_line(r.out, -3),
              " Error DetermineChemPots_and_bias: For a 1D NEGF simulation,");
    EXPECT_TRUE(has_words(test_support::printed_line(r.out, -1),
                          "SIZE(poisson_regions) = 3 (should be equal to '2')"))
        << r.out;
}

TEST_F(NegfInput, LeadMassesMustBeConstantAndEqual) {
    small_run();
    gv::massv.allocate({4});
    struct row {
        // One mass for each of the four grid points. The values are copied into massv without a
        // length check, so a row must not be longer than four.
        std::vector<double> mass;
        const char* first; // "" when the check passes
        const char* second;
    };
    // The order of the checks shows in the second row: its points 1 and Nz differ as well (0.067
    // and 0.07), yet the message names Nz and Nz-1. The pair inside each lead is therefore
    // compared before the two leads are compared with each other.
    const row rows[] = {
        {{0.067, 0.07, 0.067, 0.067},
         "massV(1) = 6.7000000000000004E-002 /=",
         "massV(2) = 7.0000000000000007E-002"},
        {{0.067, 0.067, 0.067, 0.07},
         "massV(Nz) = 7.0000000000000007E-002 /=",
         "massV(Nz-1) = 6.7000000000000004E-002"},
        // Constant in each lead, but the leads differ.
        {{0.067, 0.067, 0.09, 0.09},
         "massV(1) = 6.7000000000000004E-002 /=",
         "massV(Nz) = 8.9999999999999997E-002"},
        {{0.067, 0.067, 0.067, 0.067}, "", ""},
    };
    for (const row& r : rows) {
        std::copy(r.mass.begin(), r.mass.end(), gv::massv.begin());
        const auto c = test_support::run_captured(msg::check_lead_masses);
        if (std::string(r.first).empty()) {
            EXPECT_FALSE(c.stopped()) << c.out;
            continue;
        }
        EXPECT_TRUE(c.stopped());
        const auto l = lines(c.out);
        // The lines are indexed below, so a wrong count has to end the test here.
        ASSERT_EQ(l.size(), 4u) << c.out;
        EXPECT_TRUE(has_words(l[0], r.first)) << c.out;
        EXPECT_TRUE(has_words(l[1], r.second)) << c.out;
        EXPECT_EQ(l[2], " The effective masses have to be constant at the boundaries.");
    }
}

TEST_F(NegfInput, AllocationFollowsTheSwitches) {
    small_run();
    gv::pop_phononl = false;
    auto r = test_support::run_captured(msg::allocate_arrays);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Allocation of arrays finished.")) << r.out;
    // No optional mechanism: none of their tables.
    for (bool allocated :
         {gv::theta_integral6t4.allocated(), gv::lo_theta_intt5.allocated(), gv::lo_pairsv.allocated(),
          gv::plasmon_theta_intt5.allocated(), gv::theta_wl_debyet5.allocated()})
        EXPECT_FALSE(allocated);
    // The self-energies by diagonals, the current between the end points,
    // the couplings of neighbouring points.
    EXPECT_EQ(gv::selfrt4.lbound(2), -1);
    EXPECT_EQ(gv::selfrt4.ubound(2), 1);
    EXPECT_EQ(gv::selflt4.size(), 4u * 3u * 3u * 2u);
    // The current runs over the inner points 2 to Nz-1, which are 2 and 3 for four points.
    EXPECT_EQ(gv::currv.lbound(1), 2);
    EXPECT_EQ(gv::currv.ubound(1), 3);
    // Four points have three neighbouring pairs, hence Nz-1 entries.
    EXPECT_EQ(gv::g0_upt3.extent(1), 3);
    EXPECT_EQ(gv::selfbrt5.extent(5), 2);
    EXPECT_EQ(gv::greenrt4.size(), 4u * 4u * 3u * 2u);

    // A second allocation of the same run is a fault of the run's order.
    r = test_support::run_captured(msg::allocate_arrays);
    EXPECT_TRUE(r.stopped());
    EXPECT_EQ(test_support::printed_line(r.out, -1),
              " Error scattered_green: Array is already allocated: min_potV");

    // The tables of the switched-on mechanisms, with the distance from 0.
    msg::release_run();
    // The release just before is what lets the next allocation succeed; without it the call would
    // end in the same "already allocated" error.
    gv::charged_impl = gv::pop_phononl = gv::electron_electronl = true;
    r = test_support::run_captured(msg::allocate_arrays);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(gv::theta_integral6t4.lbound(1), 0);
    EXPECT_EQ(gv::theta_integral6t4.size(), 2u * 3u * 3u * 2u);
    EXPECT_EQ(gv::lo_theta_intt5.extent(4), 10);
    EXPECT_EQ(gv::lo_pairsv.extent(1), 10);
    EXPECT_EQ(gv::theta_wl_debyet5.size(), 2u * 3u * 2u * 3u * 2u);
    // The three switches set above do not bring in the plasmon tables.
    EXPECT_FALSE(gv::plasmon_pairsv.allocated());
}

// A request the system cannot serve names its group.
TEST_F(NegfInput, RefusedAllocationNamesItsGroup) {
    small_run();
    // Two extents of INT_MAX give about 2^62 elements, and at 8 bytes each about 2^65 bytes. That
    // exceeds a 64-bit address space, so the refusal does not depend on the memory of the machine.
    nc::nez = nc::ne = INT_MAX;
    const auto r = test_support::run_captured(msg::allocate_arrays);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::printed_line(r.out, -1), " Error: Allocation failed. - smaller1");
}

TEST_F(NegfInput, ProfileFilesOfTheStructureDirectory) {
    small_run();
    ASSERT_FALSE(test_support::run_captured(msg::allocate_arrays).stopped());
    nc::x_coordv.allocate({4});
    sq3::subroutines::setgridpointcoordinates_nm();
    // The points are cell centres in nm: (i - 0.5) x 0.5, so 0.25 for i = 1 and 1.75 for i = 4.
    // These values are exact in binary, which allows the comparison without a tolerance.
    EXPECT_EQ(std::vector<double>(nc::x_coordv.begin(), nc::x_coordv.end()),
              (std::vector<double>{0.25, 0.75, 1.25, 1.75}));
    // The fields are filled in Angstrom units and written in others: 1e-6 per cubic Angstrom
    // becomes 1.0 in units of 1e18 cm^-3, and a width of 6 Angstrom becomes 0.6 nm.
    gv::dopingv.fill(1e-6); // 1e18 cm^-3
    gv::roughness_widthv.fill(6.0);
    gv::alloy_concentrationv.fill(0.3);
    // Only the second point gets a value, which ties the record to its position: at(0) is the
    // header, so at(2) is the point at 0.75 nm.
    gv::alloy_pot_differencev(2) = -0.5;
    gv::structuredirectoryc = "structure/";
    fs::create_directories(dir / "structure");
    ASSERT_FALSE(test_support::run_captured(msg::write_profile_files).stopped());

    EXPECT_EQ(test_support::read_file(dir / "structure/doping_concentration.dat"),
              "position[nm]   n_type_doping[1e18/cm3]\n"
              " 0.250000E+00 0.100000E+01\n 0.750000E+00 0.100000E+01\n"
              " 0.125000E+01 0.100000E+01\n 0.175000E+01 0.100000E+01\n");
    EXPECT_EQ(lines(test_support::read_file(dir / "structure/interface_roughness_width.dat")).at(1),
              " 0.250000E+00 0.600000E+00");
    const auto alloy = lines(test_support::read_file(dir / "structure/alloy_profile.dat"));
    EXPECT_EQ(alloy.at(0), "position[nm]   alloy_conc[]   alloy_pot_energy[eV]");
    // The negative number loses its leading zero to stay within the same twelve characters as its
    // neighbours.
    EXPECT_EQ(alloy.at(2), " 0.750000E+00 0.300000E+00 -.500000E+00");
    int files = 0;
    for (const auto& f : fs::directory_iterator(dir / "structure")) {
        EXPECT_EQ(f.path().string().find("_old"), std::string::npos) << f.path();
        ++files;
    }
    EXPECT_EQ(files, 10);

    // The older layout adds one record of each of six profiles.
    gv::originalnegfoutputl = true;
    // The second call writes the ten files again under the same names, so the total grows by six,
    // to 16.
    ASSERT_FALSE(test_support::run_captured(msg::write_profile_files).stopped());
    // The older record holds the raw values in a single line, without header, positions or
    // scaling: 1e-6 stays 0.1E-05.
    EXPECT_EQ(test_support::read_file(dir / "structure/doping_concentration_old.dat"),
              " 0.100000E-05 0.100000E-05 0.100000E-05 0.100000E-05\n");
    files = 0;
    for ([[maybe_unused]] const auto& f : fs::directory_iterator(dir / "structure"))
        ++files;
    EXPECT_EQ(files, 16);
}

TEST_F(NegfInput, OutputFilesOfTheRun) {
    settings("$other\n x = 1\n$end_other\n");
    // The dimension becomes part of a file name, as in IV_characteristics1D_NEGF.dat below.
    sq3::dimension::dimensionc = "1D";
    ASSERT_FALSE(test_support::run_captured(msg::create_output_files).stopped());
    EXPECT_TRUE(msg::iv_characteristics.is_open());
    for (const char* f :
         {"out/NEGF_data/IV_characteristics1D_NEGF.dat", "out/NEGF_data/second_div_low.dat",
          "out/NEGF_data/convergence/iterations_density.mtx", "out/NEGF_data/contact/drift2.dat",
          "out/NEGF_data/contact/second_derright.dat", "out/NEGF_data/sc_rates/E_mappingV.mtx"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
        // The files are created empty at this step.
        EXPECT_EQ(fs::file_size(dir / f), 0u) << f;
    }
    msg::release_run();
    // The release of the run also closes this stream, which creating the files leaves open.
    EXPECT_FALSE(msg::iv_characteristics.is_open());
}

TEST_F(NegfInput, GreensFunctionDumpOnlyFromDebugLevelTwo) {
    small_run();
    ASSERT_FALSE(test_support::run_captured(msg::allocate_arrays).stopped());
    nc::x_coordv.allocate({4});
    sq3::subroutines::setgridpointcoordinates_nm();
    // The energy grids are filled after allocate_arrays.
    for (int i = 1; i <= nc::nez; ++i)
        gv::ez_mappingv(i) = 0.01 * i;
    for (int i = 1; i <= nc::ne; ++i)
        gv::e_mappingv(i) = 0.02 * i;
    gv::greendirectorytestdebugc = "debug/";
    fs::create_directories(dir / "debug");
    // Level 1 has to come first: the directory must still be empty for the check, and the call at
    // level 2 leaves files in it.
    sq3::system_specific_module::debuglevel = 1;
    ASSERT_FALSE(test_support::run_captured(msg::furtheroutput).stopped());
    EXPECT_TRUE(fs::is_empty(dir / "debug"));
    sq3::system_specific_module::debuglevel = 2;
    const auto r = test_support::run_captured(msg::furtheroutput);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_FALSE(fs::is_empty(dir / "debug"));
}

TEST(NegfArray, BoundsZeroesAndRefusals) {
    sq3::negf_array<double, 2> a;
    // The extents are 2 - (-2) + 1 = 5 and 3 - 1 + 1 = 3, hence 15 elements.
    ASSERT_TRUE(a.allocate({-2, 1}, {2, 3}));
    EXPECT_EQ(a.size(), 15u);
    EXPECT_EQ(std::count(a.begin(), a.end(), 0.0), 15);
    a(-2, 1) = 1.0;
    a(2, 3) = 2.0;
    a(0, 2) = 3.0;
    // Column-major from the lower bounds.
    EXPECT_EQ(a.data()[0], 1.0);
    EXPECT_EQ(a.data()[14], 2.0);
    // Offset of (0, 2): (0 + 2) + 5 x (2 - 1) = 7; a row-major layout would put it at 2 x 3 + 1 =
    // 7 as well, so the position of a(0, 2) alone does not tell the two apart.
    EXPECT_EQ(a.data()[7], 3.0);
    // A refusal is reported by the return value, and the array has to be deallocated before it can
    // take new bounds.
    EXPECT_FALSE(a.allocate({1, 1}, {1, 1})); // still allocated
    a.deallocate();
    EXPECT_FALSE(a.allocated());
    // An extent product that does not fit the address space.
    EXPECT_FALSE(a.allocate({INT_MAX, INT_MAX}));
    EXPECT_FALSE(a.allocated());
    // An upper bound below the lower one: an empty array.
    ASSERT_TRUE(a.allocate({1, 1}, {0, 5}));
    // The first extent is 0, not negative, so the array counts as allocated although it holds
    // nothing.
    EXPECT_EQ(a.size(), 0u);
}
