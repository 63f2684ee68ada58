// The separation energy of a quantum cluster: the order check of the
// eigenvalues and the three separation models.
#include "common/run_state.hpp"
#include "electronic_structure/separation_model/mod_determine_edge_qm.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <string>
#include <vector>

using sq3::array2;
using sq3::mod_determine_edge_qm::determine_edge_qm;
using test_support::lines_of;

namespace {

class SeparationEnergy : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = 1;
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // A 1D table of n points, two octants each, every value `v`.
    static array2<double> table(int n, double v) { return array2<double>({2, n}, v); }

    struct result {
        std::vector<double> s;
        test_support::captured run;
    };
    static result separate(const array2<double>& t, std::vector<double> ev, const std::string& carrier,
                           const std::string& model, double passed_in, int num_ev = -1) {
        const int n = t.extent(2);
        result r;
        r.s.assign(static_cast<std::size_t>(n), passed_in);
        if (num_ev < 0) num_ev = static_cast<int>(ev.size());
        r.run =
            test_support::run_captured([&] { determine_edge_qm(1, n, t, num_ev, ev, carrier, r.s, model); });
        return r;
    }
};

} // namespace

TEST_F(SeparationEnergy, ModelsOnUniformInput) {
    struct model_case {
        const char* what;
        std::string carrier, model;
        std::vector<double> ev;
        double table_extreme, passed_in, expected;
    };
    // The table holds 1.0 (electrons) or -1.0 (holes) except one value, the
    // extreme that "max_energy" takes.
    const model_case cases[] = {
        {"max_energy electrons", "el", "max_energy", {0.1}, 0.2, 0.3, 0.5},
        {"max_energy holes", "hl", "max_energy", {0.1}, -0.1, 0.3, -0.4},
        {"eigenvalue electrons: the last one", "el", "eigenvalue", {0.1, 0.4, 0.9}, 0.2, 7.0, 0.9},
        {"eigenvalue holes: the lowest", "hl", "eigenvalue", {0.1, -0.4, -0.9}, -0.1, 7.0, -0.9},
        {"edge_model electrons, last one above the edge", "el", "edge_model", {0.1, 0.2, 0.6}, 0.5, 7.0, 0.2},
        {"edge_model electrons, all above", "el", "edge_model", {0.6, 0.7}, 0.5, 7.0, 7.0},
        {"edge_model electrons, last one on the edge", "el", "edge_model", {0.1, 0.5}, 0.5, 7.0, 0.5},
        {"edge_model holes, last one below the edge", "hl", "edge_model", {0.2, -0.1, -0.6}, -0.5, 7.0, -0.1},
    };
    for (const auto& c : cases) {
        const bool el = c.carrier == "el";
        array2<double> t = table(4, el ? 1.0 : -1.0);
        // The 1D edge is the extreme of octant 2 of the first and octant 1 of
        // the last point: put the extreme there for edge_model, elsewhere
        // inside for the others.
        if (c.model == "edge_model") {
            t(2, 1) = c.table_extreme;
            t(1, 4) = el ? 2.0 : -2.0;
        } else {
            t(1, 3) = c.table_extreme;
        }
        const auto r = separate(t, c.ev, c.carrier, c.model, c.passed_in);
        ASSERT_FALSE(r.run.stopped()) << c.what << r.run.out;
        for (double s : r.s)
            EXPECT_NEAR(s, c.expected, 1e-15) << c.what;
    }
}

TEST_F(SeparationEnergy, OneDimensionalEdgeReadsOnlyTheTwoOuterOctants) {
    array2<double> t = table(3, 0.4);
    t(1, 1) = -5.0; // outside the cell range of the cluster
    t(2, 3) = -5.0;
    t(1, 2) = -5.0; // inner point
    const auto r = separate(t, {0.1, 0.2, 0.45}, "el", "edge_model", 7.0);
    for (double s : r.s)
        EXPECT_EQ(s, 0.2);
}

TEST_F(SeparationEnergy, TwoDimensionalEdgeIgnoresInnerPoints) {
    // A 3 x 3 cluster; its centre point (2, 2) has the lowest values.
    sq3::module_common_masks::domain_dimension = 2;
    sq3::gitter::dim_qrv.allocate({1}, 9);
    sq3::gitter::inv_quantumreg_numm.allocate({1, 9, 3}, 1);
    for (int p = 1; p <= 9; ++p) {
        sq3::gitter::inv_quantumreg_numm(1, p, 1) = (p - 1) % 3 + 1;
        sq3::gitter::inv_quantumreg_numm(1, p, 2) = (p - 1) / 3 + 1;
    }
    array2<double> t({4, 9}, 0.3);
    for (int o = 1; o <= 4; ++o)
        t(o, 5) = -1.0;
    t(3, 2) = 0.45; // raises only the highest value of boundary point 2
    t(1, 7) = std::nan("");
    std::vector<double> s(9, 7.0);
    const std::vector<double> ev{0.1, 0.35, 0.5};
    const auto r =
        test_support::run_captured([&] { determine_edge_qm(1, 9, t, 3, ev, "el", s, "edge_model"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Edge 0.3 (every boundary point's highest value is at least 0.3, the
    // lowest of them 0.3): 0.5 lies above, so the last eigenvalue below it.
    for (double v : s)
        EXPECT_EQ(v, 0.1);
}

TEST_F(SeparationEnergy, EigenvalueOrder) {
    // Electrons out of order are reported pair by pair and used as they are.
    const auto el = separate(table(2, 0.0), {1.0, 0.5, 0.7, 0.6}, "el", "eigenvalue", 0.0);
    ASSERT_FALSE(el.run.stopped()) << el.run.out;
    const auto lines = lines_of(el.run.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         " Error determine_edge_qm: Wrong ordering for eigenvalues. (el)"),
              2);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(" (okay)") != std::string::npos; }),
              4); // the block for n = 4 lists m = 2 and 3
    EXPECT_EQ(el.s[0], 0.6);

    // Holes: the first pair out of order ends the run.
    const auto hl = separate(table(2, 0.0), {0.0, -0.2, 0.1}, "hl", "eigenvalue", 0.0);
    EXPECT_TRUE(hl.run.stopped());
    EXPECT_EQ(hl.run.status, 1);
    const auto h = lines_of(hl.run.out);
    ASSERT_EQ(h.size(), 7u) << hl.run.out;
    EXPECT_EQ(h[0], sq3::fortran_format::free_format({"ev(m) < ev(m-1): ", "m = ", 2, " (okay)"}));
    EXPECT_EQ(h[2], sq3::fortran_format::free_format({"ev(n) < ev(n-1): ", "n = ", 3, " (not okay)"}));
    EXPECT_EQ(h[3], sq3::fortran_format::free_format({0.1, " > ", -0.2, " (but it must be the opposite)"}));
    EXPECT_EQ(h[4], " Error determine_edge_qm: Wrong ordering for eigenvalues. (hl)");

    // Equal neighbours pass for both.
    EXPECT_EQ(separate(table(2, 0.0), {0.2, 0.2}, "hl", "eigenvalue", 0.0).run.out, "");
}

TEST_F(SeparationEnergy, BadArgumentsStop) {
    const struct {
        const char* what;
        std::string carrier, model;
        int num_ev;
        std::string first_line;
    } cases[] = {
        {"carrier in capitals", "EL", "eigenvalue", 1, " Error determine_edge_qm: chargeC ill-defined."},
        {"input name of a model", "el", "energy    ", 1,
         " Error determine_edge_qm: SeparationModelC ill-defined."},
        {"no eigenvalue", "el", "eigenvalue", 0,
         " Error determine_edge_qm: num_ev must lie between 1 and the number of eigenvalues."},
    };
    for (const auto& c : cases) {
        const auto r = separate(table(2, 0.0), {0.1}, c.carrier, c.model, 0.0, c.num_ev);
        EXPECT_EQ(r.run.status, 1) << c.what;
        ASSERT_FALSE(lines_of(r.run.out).empty()) << c.what;
        EXPECT_EQ(test_support::printed_line(r.run.out, 1), c.first_line) << c.what;
    }
}
