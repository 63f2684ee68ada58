// Runs the built program on the NEGF example with charged-impurity
// scattering (4 nm of flat GaAs with 1e18 donors per cm^3 at 0.05 V) and on
// variants of it: the impurity self-energies in the inner cycle with their
// window tables and a current conserved along the device, the one-shot
// first-order Born run, and Born runs with plasmon and with
// electron-electron scattering.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

class NegfImpurityPlasmonRun : public sq3_run_fixture {
  protected:
    NegfImpurityPlasmonRun() : sq3_run_fixture("e2e_negf_impurities_") {}
    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_impurities_flat_4nm.in");
    }
    fs::path negf() const { return dir / "output" / "NEGF_data"; }
    // Every number after `label` on the lines that hold it.
    static std::vector<double> values_after(const std::string& out, const std::string& label) {
        std::vector<double> v;
        for (const std::string& l : lines_of(out))
            if (l.rfind(label, 0) == 0) v.push_back(numbers_of(l.substr(label.size())).at(0));
        return v;
    }
};

} // namespace

TEST_F(NegfImpurityPlasmonRun, ChargedImpuritiesConvergeAndConserveTheCurrent) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " implementing charged impurities")) << r.out;
    EXPECT_TRUE(has_line(r.out, " excluding plasmon scattering")) << r.out;
    EXPECT_FALSE(values_after(r.out, "      Debye screening length = ").empty()) << r.out;
    EXPECT_TRUE(test_support::contains(r.out, "get_density: outer_convL =  T")) << r.out;
    // 1e18 cm^-3 per cubic Angstrom in every window column.
    const auto doping = lines_of(read_file(dir / "output" / "test_debug" / "dopingM.dat"));
    ASSERT_EQ(doping.size(), 20u);
    for (const std::string& row : doping)
        EXPECT_EQ(row, " 0.100000E-05 0.100000E-05 0.100000E-05");
    const auto current = values_after(r.out, " The maximum current difference is ");
    ASSERT_FALSE(current.empty());
    for (const double d : current)
        EXPECT_LT(d, 1e-3);
    // The scattering lowers the ballistic current of the same device
    // (4.41833e5 A/cm^2) a little.
    const auto iv = lines_of(read_file(negf() / "IV_characteristics1D_NEGF.dat"));
    ASSERT_EQ(iv.size(), 1u);
    const double j = numbers_of(iv[0]).at(1);
    EXPECT_LT(j, 4.41833e5);
    EXPECT_GT(j, 0.9 * 4.41833e5);
}

// The first-order Born run: one correction of the lesser Green's function,
// one density and one current, then a normal end with the current-voltage
// file closed (and without a line, as no bias point converged).
TEST_F(NegfImpurityPlasmonRun, FirstOrderBornEndsAfterOneCorrection) {
    std::string input = replaced(example(), " solve-Poisson-equation = no\n",
                                 " solve-Poisson-equation = no\n first-order-Born-approximation = yes\n");
    input =
        replaced(input, " acoustic-phonon-scattering  = no\n", " acoustic-phonon-scattering  = elastic\n");
    const auto r = run(input);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> want{" " + std::string(44, '-'),
                                        " Applying the first order Born approximation!",
                                        " " + std::string(44, '-'), " Getting new density."};
    const auto lines = lines_of(r.out);
    const auto at = std::find(lines.begin(), lines.end(), want[1]);
    ASSERT_NE(at, lines.end()) << r.out;
    ASSERT_GT(at - lines.begin(), 0);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), at - 1)) << r.out;
    EXPECT_TRUE(has_line(r.out, " Getting new current.")) << r.out;
    EXPECT_EQ(test_support::printed_line(lines, -1), " Finished.") << r.out;
    EXPECT_TRUE(has_line(r.out, " implementing elastic scattering with acoustic phonons:")) << r.out;
    EXPECT_EQ(read_file(negf() / "IV_characteristics1D_NEGF.dat"), "");
}

// The plasmon switch in a Born run on uniform grids of 10 x 8 points (0.034
// eV apart): every point but the last is paired with itself and with its
// upper neighbour, 2 ne - 3 = 17 pairs. At 0.05 V the receiving in-plane
// wave numbers pass the scattering ones by more than the cutoff, and the
// density and current stay finite.
TEST_F(NegfImpurityPlasmonRun, PlasmonsInABornRun) {
    std::string input = replaced(example(), " solve-Poisson-equation = no\n",
                                 " solve-Poisson-equation = no\n first-order-Born-approximation = yes\n");
    input = replaced(input, " grid_points_in_E       = 30\n", " grid_points_in_E       = 10\n");
    input = replaced(input, " grid_points_in_Ez      = 20\n", " grid_points_in_Ez      = 8\n");
    input = replaced(input, " E_grid_power           = 3d0\n", " E_grid_power           = 1d0\n");
    input = replaced(input, " charged-impurity-scattering = yes\n", " plasmon-scattering = yes\n");
    for (const bool biased : {false, true}) {
        SCOPED_TRACE(biased);
        const auto r =
            run(biased ? input : replaced(input, "applied-voltage = -0.05d0", "applied-voltage = 0d0"));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " including plasmon scattering")) << r.out;
        EXPECT_TRUE(has_line(r.out, " implementing plasmons")) << r.out;
        const auto current = values_after(r.out, " The averaged current for applied bias of V = ");
        ASSERT_EQ(current.size(), 1u) << r.out;
        const auto density = values_after(r.out, " The average density in the device is ");
        ASSERT_EQ(density.size(), 2u) << r.out; // before and after the correction
        EXPECT_TRUE(std::isfinite(density[1]) && density[1] > 0.0) << r.out;
        if (biased) {
            // The value after the bias on that line.
            const std::string label =
                " The averaged current for applied bias of V =     -0.050000000 [V] is: ";
            const auto j = values_after(r.out, label);
            ASSERT_EQ(j.size(), 1u) << r.out;
            EXPECT_TRUE(std::isfinite(j[0]) && j[0] > 0.0) << j[0];
            continue;
        }
        EXPECT_TRUE(has_line(r.out, "          17")) << r.out;
        EXPECT_FALSE(has_line(r.out, "          18")) << r.out;
        EXPECT_EQ(read_file(negf() / "plasmon_norm_ab.dat"),
                  " 0.200000E+01 0.200000E+01 0.200000E+01 0.200000E+01 0.200000E+01 0.200000E+01 "
                  "0.200000E+01 0.200000E+01 0.100000E+01 0.000000E+00\n");
        EXPECT_EQ(read_file(negf() / "plasmon_norm_em.dat"),
                  " 0.100000E+01 0.200000E+01 0.200000E+01 0.200000E+01 0.200000E+01 0.200000E+01 "
                  "0.200000E+01 0.200000E+01 0.200000E+01 0.000000E+00\n");
        EXPECT_EQ(lines_of(read_file(negf() / "plasmon_coupling.dat")).size(), 10u);
    }
}

// Electron-electron scattering in a Born run on 40 x 20 points, at 1e17
// donors per cm^3 (the Boltzmann screening model needs a non-degenerate
// gas): the coupling table is announced with its memory, the BesselY table
// is loaded from the working directory and the self-energy reports its
// progress per receiving energy.
TEST_F(NegfImpurityPlasmonRun, ElectronElectronScatteringInABornRun) {
    const fs::path tables = dir / "input_files" / "NEGF";
    fs::create_directories(tables);
    for (const char* f : {"mapping_realBesselY.dat", "real_BesselY.dat"})
        fs::copy_file(fs::path(SEMQUILL_DATA_DIR) / "semquill3" / "input_files" / "NEGF" / f, tables / f);
    std::string input = replaced(example(), " solve-Poisson-equation = no\n",
                                 " solve-Poisson-equation = no\n first-order-Born-approximation = yes\n");
    input = replaced(input, " grid_points_in_E       = 30\n", " grid_points_in_E       = 40\n");
    input = replaced(input, " charged-impurity-scattering = yes\n", " electron-electron-scattering = yes\n");
    input = replaced(input, " doping_density = 1d-6", " doping_density = 1d-7");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l); };
    // (2 + 1) x 20 x 40 x 20 x 40 reals of 8 bytes: 14.6 MiB, above the
    // 10 MiB from which debug level 0 reports.
    const auto table = at(" Allocate array theta_WL_DebyeT5 (electron-electron-scattering = yes).");
    ASSERT_NE(table, lines.end()) << r.out;
    EXPECT_EQ(*(table + 1), " Memory needed [   REAL(8)]:  8 byte *      1920000 =       14.648 MB (MiB)");
    EXPECT_NE(at(" I have found all files required for Re(BesselY(I*x)):"), lines.end()) << r.out;
    const auto ee = at(" implementing inelastic electron-electron scattering");
    ASSERT_NE(ee, lines.end()) << r.out;
    EXPECT_EQ(*(ee + 1), " updating the electron-electron scattering self-energy");
    EXPECT_NE(at("         100 %"), lines.end()) << r.out;
    EXPECT_EQ(test_support::printed_line(lines, -1), " Finished.");
}
