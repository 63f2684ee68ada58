// Runs the built program on the 2D wire example (GaAs 8 x 8 nm in
// Al(0.3)Ga(0.7)As, 1 nm cells, single-band electrons, 6-band k.p holes):
// the state fields of both carriers, their normalization (the densities in
// 1/nm^2 integrate to 1 over the 1 nm^2 boxes), the shifted densities and
// the band character of the hole states.
#include "sq3_output_files.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class WireFields : public sq3_run_fixture {
  protected:
    WireFields() : sq3_run_fixture("e2e_wire_fields_") {}
};

// The energies of the listing after " Eigenvalues (dir dir):", the first
// listing for the electrons and the second for the holes.
std::vector<double> listing(const std::string& out, int which) {
    const auto lines = lines_of(out);
    int seen = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == " Eigenvalues (dir dir):" && ++seen == which) {
            std::istringstream s(lines[i + 1]);
            std::vector<double> v;
            for (double x = 0; s >> x;)
                v.push_back(x);
            return v;
        }
    return {};
}

std::string field_label(const fs::path& fld) {
    for (const auto& l : lines_of(read_file(fld)))
        if (l.rfind("label", 0) == 0) return l.substr(l.find('=') + 2);
    return {};
}

} // namespace

TEST_F(WireFields, StateFieldsOfBothCarriers) {
    const auto r =
        run_file((fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "wire_gaas_algaas_kp6_2d.in").string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "not available in this build")) << r.out;
    const auto el = listing(r.out, 1), hl = listing(r.out, 2);
    ASSERT_EQ(el.size(), 2u) << r.out;
    ASSERT_EQ(hl.size(), 4u) << r.out;
    const fs::path sg = dir / "output" / "Schroedinger_1band", kp = dir / "output" / "kp";

    // Electrons: density, wave function, both shifted.
    for (int n = 1; n <= 2; ++n) {
        const std::string ev = "_ev00" + std::to_string(n);
        const auto d = test_support::read_field(sg, "2Dcb001_qc001_sg001_deg001_dir" + ev);
        ASSERT_EQ(d.values.size(), 121u) << n; // the 11 x 11 nodes of the cluster
        EXPECT_NEAR(std::accumulate(d.values.begin(), d.values.end(), 0.0), 1.0, 1e-3) << n;
        const auto s = test_support::read_field(sg, "2Dcb001_qc001_sg001_deg001_dir" + ev + "_shift");
        ASSERT_EQ(s.values.size(), d.values.size());
        for (std::size_t i = 0; i < d.values.size(); ++i)
            ASSERT_NEAR(s.values[i], d.values[i] + el[static_cast<std::size_t>(n - 1)], 2e-6) << i;
        for (const std::string& stem : {"2Dcb001_qc001_sg001_deg001_dir_cmplx" + ev,
                                        "2Dcb001_qc001_sg001_deg001_dir_cmplx" + ev + "_shift"})
            EXPECT_TRUE(fs::exists(sg / (stem + ".fld"))) << stem;
    }
    EXPECT_EQ(field_label(sg / "2Dcb001_qc001_sg001_deg001_dir_ev001.fld"), "psi_squared");

    // Holes: density fields and complex sums of states 1 .. 4, no shift.
    for (int n = 1; n <= 4; ++n) {
        const std::string tail = "hl_qc001_ev00" + std::to_string(n);
        const auto d = test_support::read_field(kp, "2Dkp6x6_wave_" + tail);
        ASSERT_EQ(d.values.size(), 121u) << n;
        EXPECT_NEAR(std::accumulate(d.values.begin(), d.values.end(), 0.0), 1.0, 1e-3) << n;
        EXPECT_EQ(field_label(kp / ("2Dkp6x6_wave_" + tail + ".fld")), "psi_squared");
        EXPECT_TRUE(fs::exists(kp / ("2Dkp6x6_wave_cmplx_" + tail + ".fld"))) << n;
        EXPECT_FALSE(fs::exists(kp / ("2Dkp6x6_wave_" + tail + "_shift.fld"))) << n;
    }
    // The hole table: the energies of the listing, weights adding up to 1.
    const auto table = lines_of(read_file(kp / "kp_6x6eigenvalues_qc001_hl_2D_dir.dat"));
    ASSERT_EQ(table.size(), 5u);
    for (int n = 1; n <= 4; ++n) {
        std::istringstream s(table[static_cast<std::size_t>(n)]);
        int num = 0;
        double e = 0, p_cb = 0, p_hh = 0, p_lh = 0, p_so = 0, sum = 0;
        s >> num >> e >> p_cb >> p_hh >> p_lh >> p_so >> sum;
        EXPECT_EQ(num, n);
        EXPECT_NEAR(e, hl[static_cast<std::size_t>(n - 1)], 1e-8);
        EXPECT_EQ(p_cb, 0.0);
        EXPECT_NEAR(sum, 1.0, 1e-6) << table[static_cast<std::size_t>(n)];
        EXPECT_NEAR(p_hh + p_lh + p_so, sum, 1e-9);
    }
}

// The wire with the contour solver for the holes in place of LAPACK. Its
// subspace is three times the 4 states asked for: the default hole window
// of 5 eV below the edge holds nearly all 726 states, so the run stops at
// once, with the return code's lines, one more naming the hole cutoff and
// the solver setting, and one that gives the window and where its cutoff
// stands; a window of 0.15 eV holds 8 states and gives LAPACK's hole levels.
TEST_F(WireFields, ContourSolverNeedsAHoleWindowThatItsSubspaceHolds) {
    const std::string example =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "wire_gaas_algaas_kp6_2d.in");
    const auto lapack = run(example);
    ASSERT_EQ(lapack.status, 0) << lapack.out;
    const auto reference = listing(lapack.out, 2);
    ASSERT_EQ(reference.size(), 4u) << lapack.out;
    const std::string feast = test_support::replaced(example, " schroedinger-kp-ev-solv   = lapack",
                                                     " schroedinger-kp-ev-solv   = FEASTd");
    const auto wide = run(feast);
    EXPECT_EQ(wide.status, 1) << wide.out;
    const auto lines = lines_of(wide.out);
    // The return code's lines, the added line, the window's line, then only the program's word
    // on its files.
    const auto code = static_cast<std::size_t>(
        std::find(lines.begin(), lines.end(), "  FEAST OUTPUT: info =            3") - lines.begin());
    ASSERT_LT(code + 6, lines.size()) << wide.out;
    EXPECT_EQ(lines[code + 1], " Warning: Size of subspace M0 is too small (M0 < M).");
    EXPECT_EQ(lines[code + 2], "          M0 =           12");
    EXPECT_EQ(lines[code + 4],
              " FEASTd: the window [Emin,Emax] holds more states than the subspace M0; narrow it with "
              "'schroedinger-chearn-el-cutoff' (electrons) / 'schroedinger-chearn-hl-cutoff' (holes), "
              "or choose another eigensolver with 'schroedinger-kp-ev-solv'.")
        << wide.out;
    // The window's line: the default cutoff of 5 eV below the hole edge.
    const std::string& window = lines[code + 5];
    EXPECT_EQ(window.rfind(" The window of the contour solver, [Emin,Emax] = [", 0), 0u) << window;
    EXPECT_TRUE(window.ends_with("] eV, is Emax minus 'schroedinger-chearn-hl-cutoff' (the default: "
                                 "$numeric-control does not give it for this dimension): it must hold fewer "
                                 "states than the subspace M0."))
        << window;
    EXPECT_EQ(lines[code + 6].rfind(" The run did not finish:", 0), 0u) << wide.out;

    const auto r = run(test_support::replaced(feast, " schroedinger-kp-ev-solv   = FEASTd",
                                              " schroedinger-kp-ev-solv   = FEASTd\n"
                                              " schroedinger-chearn-hl-cutoff = 0.15d0"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " # eigenvalues found / subspace dimension:        8 /       12")) << r.out;
    const auto hl = listing(r.out, 2);
    ASSERT_EQ(hl.size(), 4u) << r.out;
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(hl[i], reference[i], 1e-9) << i;
}
