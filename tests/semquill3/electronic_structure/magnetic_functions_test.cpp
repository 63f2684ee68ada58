// The magnetic field for the quantum parts: field components, the symmetric
// gauge, Peierls phases and the Landau-level degeneracy with its file.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "control_routines/control_magnetic.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "run_program.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using grid_test::has_line;
using grid_test::run_stopping;
namespace mf = sq3::magnetic_functions;
namespace cm = sq3::control_magnetic;

namespace {
// Blank lines inside the text are kept, but a final newline adds no empty entry, so the size of
// the result is the number of lines written.
std::vector<std::string> test_lines(const std::string& text) {
    std::vector<std::string> v;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        v.push_back(l);
    return v;
}
} // namespace

class Magnetic : public ::testing::Test {
  protected:
    // The constants are assigned after the reset so that it cannot overwrite them. The electron
    // charge carries its negative sign, while the tests below work with its magnitude. With these
    // values h / e is 4.1357e-15 T m^2, the flux quantum behind the degeneracies.
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
        sq3::mod_physical_constants::planck_constant = 6.62607015e-34;
        sq3::mod_physical_constants::reduced_planck_constant = 6.62607015e-34 / (2 * M_PI);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // A 2D cluster of 100 nm x 100 nm (ten 10 nm cells along each axis).
    static void square_cluster() {
        // Ten cells of 10 nm per axis give an area of 1e-14 m^2, the factor used in the expected
        // degeneracies. The last argument has one entry for each of the 10 x 10 cells.
        grid_test::mesh({{grid_test::even_planes(10, 10.0), grid_test::even_planes(10, 10.0)},
                         {},
                         std::vector<int>(100, 1)});
        const auto r = run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
    }
};

TEST_F(Magnetic, FieldComponentsAndVectorPotential) {
    // A zero direction is accepted as long as the strength is zero; with a strength of 1 the same
    // direction cannot be normalized and ends the run. The direction's length does not matter:
    // strength 2 along (0, 0, 5) gives (0, 0, 2).
    EXPECT_EQ(mf::calculatebxbybz(0, {0, 0, 0}), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(mf::calculatebxbybz(2, {0, 0, 5}), (std::array<double, 3>{0, 0, 2}));
    const auto r = run_stopping([] { mf::calculatebxbybz(1, {0, 0, 0}); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_EQ(r.out, " magnetic-field-direction =  0 0 0\n Error CalculateBxByBz: norm is zero.\n");

    sq3::module_common_masks::domain_dimension = 2;
    cm::magnetic_field_onc = "yes";
    cm::magnetic_field_strength = 1;
    // In the symmetric gauge A = (-y B/2, x B/2, 0), so x = 2 nm and B = 1 T give A_y = 1e-9 T m.
    const auto a = mf::vectorpotential(2e-9, 0, 0);
    EXPECT_NEAR(a[0], 0, 1e-30);
    EXPECT_NEAR(a[1], 1e-9, 1e-24);
    // The switch alone turns the potential off, as the strength is still 1 here. The value keeps a
    // trailing blank to fill three characters.
    cm::magnetic_field_onc = "no ";
    EXPECT_EQ(mf::vectorpotential(2e-9, 3e-9, 0), (std::array<double, 3>{0, 0, 0}));
    // The field is still switched off, so this also shows that the dimension is checked before the
    // switch.
    sq3::module_common_masks::domain_dimension = 1;
    EXPECT_EQ(run_stopping([] { mf::vectorpotential(0, 0, 0); }).message,
              "Error vectorpotential: 1D not possible.");
}

TEST_F(Magnetic, PeierlsPhasesAroundAPoint) {
    // The x nodes lie at 0, 2, 4, 6 and 8 nm and the y nodes at 0, 1, 2 and 3 nm. The unequal
    // spacings make a link that uses the wrong axis's spacing show up.
    grid_test::mesh({{grid_test::even_planes(4, 2.0), grid_test::even_planes(3, 1.0)}});
    cm::magnetic_field_onc = "yes";
    cm::magnetic_field_strength = 5;
    const double ce = 1.602176634e-19 / sq3::mod_physical_constants::reduced_planck_constant;
    // Node (3, 2) at (4 nm, 1 nm): A = (-y B/2, x B/2, 0).
    const auto p = mf::get_vectorpot_for_kp(3, 2, 1);
    const double ax_plus = (-1e-9 * 5 / 2 + -1e-9 * 5 / 2) / 2; // A_x is the same at x = 4 and 6 nm
    EXPECT_NEAR(p.link_potential[3][0], ax_plus, 1e-24);
    // The phase of a link is -|e| / hbar times its length times the mean A along it. For 2 nm and
    // A_x = -2.5e-9 T m that is about +0.0076. Index 2 is the x- link, 3 the x+ link and 4 the y+
    // link.
    EXPECT_NEAR(std::arg(p.link_phase[3]), -ce * 2e-9 * ax_plus, 1e-12);
    // y+ link from y = 1 to 2 nm at x = 4 nm: mean A_y = 4e-9 * 5 / 2.
    EXPECT_NEAR(std::arg(p.link_phase[4]), -ce * 1e-9 * (4e-9 * 5 / 2), 1e-12);
    // The slot of a link that does not exist holds zero, not the unit phase of a link without
    // field.
    EXPECT_EQ(p.link_phase[0], std::complex<double>(0, 0)); // no z links in 2D
    // In 2D there is one phase for each of the four diagonal neighbours, and a pure phase has
    // magnitude 1.
    ASSERT_EQ(p.diagonal_phase.size(), 4u);
    for (const auto& z : p.diagonal_phase)
        EXPECT_NEAR(std::abs(z), 1.0, 1e-14);
    // x index 1: the x- link uses the point itself and h_1v(1).
    const auto end = mf::get_vectorpot_for_kp(1, 2, 1);
    EXPECT_NEAR(end.link_potential[2][0], -1e-9 * 5 / 2, 1e-24);
    // Field off: every phase is 1.
    cm::magnetic_field_onc = "no ";
    const auto off = mf::get_vectorpot_for_kp(3, 2, 1);
    for (int l = 1; l <= 4; ++l)
        EXPECT_EQ(off.link_phase[static_cast<std::size_t>(l)], std::complex<double>(1, 0));
}

TEST_F(Magnetic, LandauDegeneracyAndItsFile) {
    square_cluster();
    cm::magnetic_field_directionv = {0, 0, 1};
    // The degeneracy is area times B_z over h / e, cut down to an integer. Along z, 10 T gives
    // 24.18 and so 24, and 0.1 T gives 0.24 and so 0. Along (0, 1, 1) only 10 / sqrt(2) T counts,
    // 17.1 and so 17. The last case gives 13.96 and still 13, which tells cutting from rounding. A
    // direction off the z axis also brings the warning.
    const struct {
        double B;
        std::array<int, 3> direction;
        int g;
        bool warned;
    } cases[] = {{10, {0, 0, 1}, 24, false},
                 {0.1, {0, 0, 1}, 0, false},
                 {10, {0, 1, 1}, 17, true},
                 // A component of -2147483648 has no int magnitude: 24.18 / sqrt(3).
                 {10, {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1}, 13, true}};
    for (const auto& c : cases) {
        cm::magnetic_field_strength = c.B;
        cm::magnetic_field_directionv = c.direction;
        // Starting from -1 keeps a run that stops before the assignment from passing as the
        // expected 0 of the 0.1 T case.
        int g = -1;
        const auto r = run_stopping([&] { g = mf::calcdegeneracylandaulevel(); });
        EXPECT_EQ(g, c.g) << c.B; // 1e-14 m^2 x 10 T / 4.1357e-15 T m^2 = 24.18
        EXPECT_EQ(has_line(r.out, " Warning CalcDegeneracyLandauLevel: Subroutine has to be "), c.warned);
        EXPECT_TRUE(
            has_line(r.out, " Length of quantum cluster along x direction =           100.000000 [nm]"))
            << r.out;
    }
    const auto dir = test_support::fresh_dir("landau_levels");
    sq3::control_output::sg_directory_out = dir.string() + "/";
    cm::magnetic_field_strength = 10;
    cm::magnetic_field_directionv = {0, 0, 1};
    const auto first = run_stopping([] { mf::outputdegeneracylandaulevel(0); });
    // Two spin states per orbital state turn the 24 of the table into 48.
    EXPECT_TRUE(has_line(first.out, sq3::fortran_format::free_format(
                                        {"Degeneracy of each Landau level = ", 48, " (including spin)"})));
    run_stopping([] { mf::outputdegeneracylandaulevel(3); });
    std::ifstream f(dir / "LandauLevels2D.dat");
    std::stringstream s;
    s << f.rdbuf();
    const auto lines = test_lines(s.str());
    // The header and two lines below it are expected; the first of these is compared in full, with
    // the field of 10 T as the sweep variable.
    ASSERT_EQ(lines.size(), 3u) << s.str();
    EXPECT_EQ(lines[0], "SweepVariable  DegeneracyOfLandauLevel  DegeneracyOfLandauLevelInclSpin");
    EXPECT_EQ(lines[1], sq3::fortran_format::free_format({10.0, 24, 48}));
    test_support::remove_scratch_dir(dir);
    // No sweep and no field: no file.
    cm::magnetic_field_strength = 0;
    // The path lies below the directory just removed, so it does not exist. With zero strength and
    // argument 0 the routine has to return without printing anything.
    sq3::control_output::sg_directory_out = (dir / "absent").string() + "/";
    EXPECT_EQ(run_stopping([] { mf::outputdegeneracylandaulevel(0); }).out, "");
}
