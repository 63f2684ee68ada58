// Runs the built program on the built-in 2D example device of the CBR (flow
// scheme 17) once with the CBR and once with the reference by direct
// inversion of the whole device, and compares the transmissions of the two
// files; also the two-lead layout of both files, the cap on the number of
// states and the stops of an unsuitable grid.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

class CbrExampleRun : public sq3_run_fixture {
  protected:
    CbrExampleRun() : sq3_run_fixture("e2e_cbr_example_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    static std::string reference(const std::string& input) {
        return replaced(input, "calculate-CBR         = yes", "calculate-CBR         = no");
    }
    // The rows of numbers of a file of the CBR directory; the header line is
    // checked and left out.
    std::vector<std::vector<double>> table(const std::string& name, const std::string& header) const {
        const auto l = test_support::lines(read_file(dir / "output" / "CBR" / name));
        EXPECT_FALSE(l.empty()) << name;
        if (l.empty()) return {};
        EXPECT_EQ(l.front(), header) << name;
        std::vector<std::vector<double>> rows;
        for (std::size_t i = 1; i < l.size(); ++i)
            rows.push_back(test_support::numbers_of(l[i]));
        return rows;
    }
    // One unit of the last digit of a value printed as E14.6 (0.dddddd E+xx).
    static double last_digit(double v) {
        if (v == 0.0) return 0.0;
        return std::pow(10.0, std::floor(std::log10(std::abs(v))) + 1 - 6);
    }
    static void agree_in_print(double a, double b, const std::string& what) {
        EXPECT_LE(std::abs(a - b), 1.0001 * std::max(last_digit(a), last_digit(b)))
            << what << ": " << a << " " << b;
    }
};

// The reduced CBR over all 930 states and every lead mode is exact, so it
// reproduces the inversion of the whole open device pair by pair; the
// transmission matrix is reciprocal.
TEST_F(CbrExampleRun, CbrOverAllStatesReproducesTheFullInversion) {
    const std::string in =
        replaced(example("cbr_example_2d.in"), "num-eigenvectors-used = 930", "num-eigenvectors-used = 1000");
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " CBR: total number of grid points in device = N_x * N_y =          930"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " num-eigenvectors-used =          930  (as specified in input file)"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "Taking maximum number of eigenvalues:")) << r.out;
    EXPECT_TRUE(has_line(r.out, " num-eigenvectors-used =          930")) << r.out;
    EXPECT_TRUE(has_line(r.out, " -- Neumann BC employed --")) << r.out;
    const auto cbr = table("transmission2D_CBR.dat", " energy[eV] lead12 lead21 lead13 lead23");
    const auto eig = table("eigenenergies.dat", "num_ev   eigenvalue[eV]");
    ASSERT_EQ(eig.size(), 930u);
    for (std::size_t i = 1; i < eig.size(); ++i) {
        EXPECT_EQ(eig[i][0], static_cast<double>(i + 1));
        EXPECT_GE(eig[i][1], eig[i - 1][1]) << i;
    }

    const auto s = run(reference(in));
    ASSERT_EQ(s.status, 0) << s.out << s.err;
    EXPECT_TRUE(has_line(s.out, "CBR_example: **** NOW STARTING FULL INVERSION. ****")) << s.out;
    const auto ref = table("transmission_STD.dat", " energy[eV] lead12 lead13 lead23");
    ASSERT_EQ(cbr.size(), 10u);
    ASSERT_EQ(ref.size(), 10u);
    int open = 0;
    for (std::size_t e = 0; e < 10; ++e) {
        ASSERT_EQ(cbr[e].size(), 5u);
        ASSERT_EQ(ref[e].size(), 4u);
        EXPECT_NEAR(cbr[e][0], 0.05 + 0.05 * static_cast<double>(e), 1e-12);
        EXPECT_EQ(cbr[e][0], ref[e][0]);
        EXPECT_EQ(cbr[e][1], cbr[e][2]) << "reciprocity at " << cbr[e][0];
        agree_in_print(cbr[e][1], ref[e][1], "T12");
        agree_in_print(cbr[e][3], ref[e][2], "T13");
        agree_in_print(cbr[e][4], ref[e][3], "T23");
        if (cbr[e][1] > 0.1) ++open;
    }
    // Transmission flows above the lowest lead modes; below lead 3's first
    // mode (0.072 eV at its contact) nothing reaches it.
    EXPECT_GE(open, 8);
    EXPECT_EQ(cbr[0][3], 0.0);
    EXPECT_EQ(ref[0][3], 0.0);
}

// Two leads: the CBR file holds T(1,2) and T(2,1), the reference T(1,2), and
// neither reads a third lead.
TEST_F(CbrExampleRun, TwoLeadFilesNameTheirColumns) {
    std::string in = example("cbr_example_2d.in");
    in = replaced(in, "num-leads             = 3", "num-leads             = 2");
    in = replaced(in, "lead-qr-numbers       = 2 3 4", "lead-qr-numbers       = 2 4");
    in = replaced(in, "propagation-direction = 1 2 1", "propagation-direction = 1 1");
    in = replaced(in, "num-modes-per-lead    = 30 13 30", "num-modes-per-lead    = 15 20");
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto cbr = table("transmission2D_CBR.dat", " energy[eV] lead12 lead21");
    const auto s = run(reference(in));
    ASSERT_EQ(s.status, 0) << s.out << s.err;
    const auto ref = table("transmission_STD.dat", " energy[eV] lead12");
    ASSERT_EQ(cbr.size(), 10u);
    ASSERT_EQ(ref.size(), 10u);
    for (std::size_t e = 0; e < 10; ++e) {
        ASSERT_EQ(cbr[e].size(), 3u);
        ASSERT_EQ(ref[e].size(), 2u);
        EXPECT_EQ(cbr[e][1], cbr[e][2]);
        agree_in_print(cbr[e][1], ref[e][1], "T12");
    }
    EXPECT_GT(cbr.back()[1], 0.5);
}

TEST_F(CbrExampleRun, UnsuitableGridsStop) {
    struct row {
        std::string input, message;
    };
    const std::vector<row> rows{
        {replaced(example("cbr_barrier_1d.in"), "flow-scheme        = 10", "flow-scheme        = 17"),
         "Error CBR_example: Only possible for 2D."},
        {replaced(example("cbr_example_2d.in"), " y-nodes        = 32", " y-nodes        = 30"),
         "Error CBR_example: Assuming homogeneous grid spacing along x and y directions."},
    };
    for (const auto& [input, message] : rows) {
        const auto r = run(input);
        EXPECT_NE(r.status, 0) << message;
        EXPECT_TRUE(test_support::contains(r.out + r.err, message)) << r.out << r.err;
        EXPECT_FALSE(fs::exists(dir / "output" / "CBR" / "transmission2D_CBR.dat")) << message;
    }
}

// Flow scheme 19 runs the built-in 3D device: 100 closed-device states (up
// to 0.417 eV), 44 wire modes per lead, and the transmission at 100 energies
// from 0 to 0.495 eV in steps of 5 meV. The modes of the hard-wall 21 x 21
// wire lie at 2 t0 (2 - cos(pi m1 / 22) - cos(pi m2 / 22)), the lowest at
// 23.15 meV: below it T = 0, above it T steps up by one unit per open mode,
// within 2 % of their count up to 0.15 eV and within 3.5 % up to 0.29 eV (17
// modes). Above that the states do not reach: T falls behind the count, to
// 2.41 at 0.495 eV with 28 modes open.
TEST_F(CbrExampleRun, ThreeDimensionalExampleConductsByOpenModes) {
    const auto r = run(example("cbr_example_3d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "**** NOW STARTING CBR ALGORITHM ****")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Number of asked eigenvalues    :          100")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Number of converged eigenvalues:          100")) << r.out;
    EXPECT_TRUE(has_line(r.out, "Done CBR_routine3D_projected")) << r.out;
    int progress = 0;
    for (const auto& line : test_support::lines(r.out))
        if (line.size() == 5 && line.back() == '%') ++progress;
    EXPECT_EQ(progress, 10);
    EXPECT_TRUE(has_line(r.out, "  10%"));
    EXPECT_TRUE(has_line(r.out, " 100%"));
    const auto contacts = test_support::lines(read_file(dir / "output" / "CBR" / "contacts.dat"));
    ASSERT_EQ(contacts.size(), 9261u);
    EXPECT_EQ(test_support::numbers_of(contacts.front()).at(0), -1.0);
    EXPECT_EQ(test_support::numbers_of(contacts[4410]).at(0), 0.0);
    EXPECT_EQ(test_support::numbers_of(contacts.back()).at(0), -1.0);
    EXPECT_EQ(test_support::lines(read_file(dir / "output" / "CBR" / "Potential000.dat")).size(), 9261u);
    EXPECT_TRUE(fs::exists(dir / "output" / "CBR" / "save_eigenstates000.raw"));
    EXPECT_TRUE(fs::exists(dir / "output" / "CBR" / "save_lead_modes_l001_ind000.raw"));

    const auto t = test_support::lines(read_file(dir / "output" / "CBR" / "Transmission_CBR001.dat"));
    ASSERT_EQ(t.size(), 101u);
    EXPECT_EQ(t.front(), " E[eV] lead12 lead21");
    constexpr double t0_ev = 9.110980114018972e-13 / 1.60219e-12, pi = 3.141592653589793;
    std::vector<double> modes;
    for (int m1 = 1; m1 <= 21; ++m1)
        for (int m2 = 1; m2 <= 21; ++m2)
            modes.push_back(2 * t0_ev * (2 - std::cos(pi * m1 / 22) - std::cos(pi * m2 / 22)));
    std::sort(modes.begin(), modes.end());
    modes.resize(44);
    int followed = 0, behind = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        const auto v = test_support::numbers_of(t[i]);
        ASSERT_EQ(v.size(), 3u);
        const double e = v[0];
        EXPECT_NEAR(e, 0.005 * static_cast<double>(i - 1), 1e-12);
        EXPECT_EQ(v[1], v[2]) << e;
        const auto open =
            static_cast<double>(std::count_if(modes.begin(), modes.end(), [e](double m) { return m < e; }));
        if (open == 0) {
            EXPECT_EQ(v[1], 0.0) << e;
        } else if (e < 0.2925) {
            EXPECT_NEAR(v[1], open, (e > 0.150 + 1e-12 ? 0.035 : 0.02) * open) << e;
            ++followed;
        } else {
            EXPECT_LT(v[1], (1 - 0.035) * open) << e;
            ++behind;
        }
    }
    EXPECT_EQ(followed, 54);
    EXPECT_EQ(behind, 41);
    EXPECT_EQ(t.back().substr(0, 17), " 0.4950000000E+00");
    EXPECT_NEAR(test_support::numbers_of(t.back()).at(1), 2.41, 0.005);
}

} // namespace
