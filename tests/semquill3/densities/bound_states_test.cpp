// Bound-state sets of 1D quantum clusters: the reader of
// "$quantum-bound-states" with its numbering, uniqueness and located stops,
// and the selection of states by their probability inside the interval on
// a small hand-made cluster.
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/get_bound_states_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "../input_parser/current_cluster/current_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace {

namespace bs = sq3::bound_states_1d;
namespace gb = sq3::get_bound_states_1d;
namespace qs = sq3::quantum_solutions;
namespace qm = sq3::quantum_models;
namespace gi = sq3::gitter;

// The body comes without a final newline because one is added here before the end marker. Several
// sets go into one block when the caller separates them with a newline inside the body.
std::string sets(const std::string& body) {
    return "$quantum-bound-states\n" + body + "\n$end_quantum-bound-states\n";
}
// The place lines: label directly followed by the name padded to 40 characters.
std::string specifier_line(std::string name) {
    // Besides padding with blanks, resize would cut a name longer than 40 characters. The name is
    // taken by value, so the caller's string stays as it was.
    name.resize(40, ' ');
    return " specifier:" + name;
}
// The leading blank lets this be appended directly after the charge value. It supplies the
// specifiers other than set number, region and carrier, so a body that must lack one of them, such
// as the row without a threshold, has to be written out in full.
const std::string rest = " num-schroedinger-equation = 1 x-left = 10d0 x-right = 20d0 threshold = 0.5d0";

// The sets name clusters of a run with two quantum clusters.
class BoundStateInput : public CurrentTest {
  protected:
    outcome read(const std::string& extra) {
        // Results live in namespace-level variables, so they are cleared before a read; otherwise
        // the sets of an earlier read in the same test could be mistaken for new ones.
        sq3::run_state::reset_all();
        return run_current(current_device(50, extra).text(), [] {
            // The cluster count has to be in place before the reader runs, since regions are
            // checked against it: with 2, regions 1 and 2 pass and 3 stops.
            gi::num_qr_regions = 2;
            sq3::mod_read_bound_states::read_bound_states();
        });
    }
};

TEST_F(BoundStateInput, SetsOfBothCarriersForOneEquation) {
    const outcome r = read(sets(" set-number = 1 quantum-region = 2 charge = el" + rest +
                                "\n set-number = 2 quantum-region = 2 charge = hl" + rest));
    ASSERT_FALSE(r.stopped) << r.out;
    ASSERT_EQ(bs::num_of_sets, 2);
    // The vector counts from 0 while set numbers count from 1, so set 2 is found at index 1.
    EXPECT_EQ(bs::bound_states[0].chargec, "el");
    EXPECT_EQ(bs::bound_states[1].chargec, "hl");
    EXPECT_EQ(bs::bound_states[0].x_left, 10.0);
    EXPECT_EQ(bs::bound_states[0].x_right, 20.0);
    EXPECT_EQ(bs::bound_states[0].threshold, 0.5);
    EXPECT_EQ(bs::max_num_qr, 2);
    EXPECT_EQ(bs::max_num_sg, 1);
    // Indexed by cluster and equation, both from 1, the map holds the set number for either
    // carrier. Sets 1 and 2 both name cluster 2, so its entry holds 1 and 2, while cluster 1 holds
    // 0 for no set.
    EXPECT_EQ(bs::set_to_qreg(2, 1).el_set, 1);
    EXPECT_EQ(bs::set_to_qreg(2, 1).hl_set, 2);
    EXPECT_EQ(bs::set_to_qreg(1, 1).el_set, 0);

    // An input without the block is legal: it leaves no sets and an unallocated map, so code using
    // the map has to allow for that.
    const outcome none = read("");
    ASSERT_FALSE(none.stopped) << none.out;
    EXPECT_EQ(bs::num_of_sets, 0);
    EXPECT_FALSE(bs::set_to_qreg.allocated());
}

// Each body departs from a valid block in one respect, which ties the expected lines to that
// fault. Regions 0 and 3 lie just outside the valid range 1 .. 2.
TEST_F(BoundStateInput, FaultsStopWithTheirPlace) {
    const struct {
        std::string what, body;
        std::vector<std::string> lines; // in this order among the printed lines
    } rows[] = {
        {"numbering",
         " set-number = 1 quantum-region = 1 charge = el" + rest +
             "\n set-number = 3 quantum-region = 1 charge = hl" + rest,
         {" rate numbers have to be ordered from 1 .. n", specifier_line("set-number")}},
        {"two electron sets",
         " set-number = 1 quantum-region = 1 charge = el" + rest +
             "\n set-number = 2 quantum-region = 1 charge = el" + rest,
         {" ERROR in keyword '$quantum-bound-states'",
          " FOR each quantum region, num_schroedinger and charge only",
          " one set of bound states can be used!", " Please check set_number:           2"}},
        {"missing threshold",
         " set-number = 1 quantum-region = 1 charge = el num-schroedinger-equation = 1 x-left = 1d0 x-right "
         "= 2d0",
         {" **********************************************", " missing specifier for threshold",
          specifier_line("threshold")}},
        {"cluster below 1",
         " set-number = 1 quantum-region = 0 charge = el" + rest,
         {" quantum region must be at least 1:            0", specifier_line("quantum-region")}},
        {"cluster beyond those of the run",
         " set-number = 1 quantum-region = 3 charge = el" + rest,
         {" quantum region            3  is not a quantum cluster of this run: 1 ..           2",
          specifier_line("quantum-region")}},
    };
    for (const auto& row : rows) {
        const outcome r = read(sets(row.body));
        EXPECT_TRUE(r.stopped) << row.what;
        expect_lines_in_order(r.out, row.lines, row.what);
        EXPECT_TRUE(contains(r.out, "line in input file:")) << row.what << "\n" << r.out;
    }
    // A wrong carrier is reported and the set stays without one.
    const outcome r = read(sets(" set-number = 1 quantum-region = 1 charge = xx" + rest));
    ASSERT_FALSE(r.stopped) << r.out;
    expect_lines_in_order(r.out, {" wrong input for :", " input should be either 'el' or 'hl' !"}, "carrier");
    EXPECT_EQ(bs::bound_states[0].chargec, "  ");
}

// A cluster of five points 1 Angstrom apart (h = 1e-10 m), one equation
// with `variants` degeneracy entries of the given real wave functions.
class BoundStateSelection : public ::testing::Test {
  protected:
    void TearDown() override { sq3::run_state::reset_all(); }
    // Builds the global model and solution that the selection reads. Each row of psi is one state
    // and must hold at least five values, because they are read without a range check.
    void cluster(int variants, const std::vector<std::vector<double>>& psi) {
        sq3::run_state::reset_all();
        const int n = 5, num_ev = static_cast<int>(psi.size());
        gi::num_qr_regions = 1;
        gi::dim_qrv.allocate({1}, n);
        // The fill value 1 remains in the second and third components; only the first is
        // overwritten with the point number.
        gi::inv_quantumreg_numm.allocate({1, n, 3}, 1);
        for (int i = 1; i <= n; ++i)
            gi::inv_quantumreg_numm(1, i, 1) = i;
        gi::h_1v.allocate({n - 1}, 1e-10);
        qm::def_quantum_modelsm.assign(1, {});
        auto& eqs = qm::def_quantum_modelsm[0].sg_chargeV[0];
        eqs.num_sg = 1;
        eqs.sg.assign(1, {});
        // The degeneracy count is stored in the model here and again in the solution below; both
        // come from the same argument and must stay equal.
        eqs.sg[0].num_deg = variants;
        eqs.sg[0].scalev.allocate({variants}, 1.0);
        qs::sgchargev[0].qcv.assign(1, {});
        qs::sgchargev[0].qcv[0].sgv.assign(1, {});
        auto& s = qs::sgchargev[0].qcv[0].sgv[0];
        s.num_ev = num_ev;
        s.num_deg = variants;
        s.eigenvaluesv.allocate({num_ev, variants, 1}, 0.0);
        s.psi_realm.allocate({n, num_ev, variants, 1}, 0.0);
        // Only variant 1 receives the given wave functions. Further variants stay zero everywhere,
        // so they have eigenvalues but no probability in any interval.
        for (int v = 1; v <= variants; ++v)
            for (int j = 1; j <= num_ev; ++j) {
                // Energies rise with the state number, so a kept energy tells which state it came
                // from: 0.02 is state 2.
                s.eigenvaluesv(j, v, 1) = 0.01 * j;
                for (int i = 1; i <= n; ++i)
                    s.psi_realm(i, j, v, 1) =
                        v == 1 ? psi[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] : 0.0;
            }
    }
    // Sets the interval directly as point numbers, counted from 1 with both ends included. The
    // positions x_left and x_right are left alone.
    static bs::set_of_states located(double threshold, int left, int right) {
        bs::set_of_states s;
        s.quantum_region = 1;
        s.num_sg = 1;
        s.chargec = "el";
        s.threshold = threshold;
        s.i_left = left;
        s.i_right = right;
        return s;
    }
};

TEST_F(BoundStateSelection, ProbabilityInsideTheIntervalAgainstTheThreshold) {
    // The end points weigh half a spacing, the inner points a whole one: on
    // points 1 .. 3 state 1 holds 2, state 2 holds 0.5 + 1 = 1.5, state 3 none.
    cluster(2, {{0, 1, 1, 1, 0}, {1, 0, 1, 0, 0}, {0, 0, 0, 0, 1}});
    bs::num_of_sets = 1;
    bs::bound_states = {located(0.5, 1, 3)};
    const auto c = test_support::run_captured([] { gb::get_em_all(); });
    ASSERT_FALSE(c.stopped()) << c.out;
    // The half weight belongs to the ends of the cluster, not of the interval: point 3 closes the
    // interval yet counts fully, giving 0 + 1 + 1 = 2 for state 1.
    EXPECT_TRUE(test_support::has_line(c.out, " int:           1  2.0000000000000000")) << c.out;
    const auto& s = bs::bound_states[0];
    ASSERT_EQ(s.num_variants, 2);
    EXPECT_EQ(s.num_bound_states(1), 2);
    EXPECT_EQ(s.num_bound_states(2), 0);
    // Entries are indexed by variant and by place among the kept states, and hold the original
    // state number. Unused places hold 0, as variant 2 shows.
    EXPECT_EQ(s.num_ev(1, 1), 1);
    EXPECT_EQ(s.num_ev(1, 2), 2);
    EXPECT_EQ(s.num_ev(2, 1), 0);
    EXPECT_EQ(s.num_ev(2, 2), 0);
    EXPECT_DOUBLE_EQ(s.e_val(1, 2), 0.02);
    // Variant, kept state and point is the index order here, the reverse of the solution array,
    // which starts with the point.
    EXPECT_DOUBLE_EQ(s.psi(1, 2, 3), 1.0);
    EXPECT_TRUE(test_support::has_line(c.out, " bound_states:el          1          1          2")) << c.out;
    EXPECT_TRUE(test_support::has_line(c.out, " bound_states:el          2          0          0")) << c.out;

    // A probability at the threshold is not kept.
    bs::bound_states = {located(1.5, 1, 3)};
    test_support::run_captured([] { gb::get_em_all(); });
    // State 1 with 2 exceeds 1.5, while state 2 with exactly 1.5 drops out.
    EXPECT_EQ(bs::bound_states[0].num_bound_states(1), 1);
    // An empty interval keeps nothing.
    bs::bound_states = {located(0.0, 4, 2)};
    test_support::run_captured([] { gb::get_em_all(); });
    // With left 4 beyond right 2 no point is summed, and a probability of 0 does not exceed a
    // threshold of 0.
    EXPECT_EQ(bs::bound_states[0].num_bound_states(1), 0);
    // The last point weighs half its spacing.
    bs::bound_states = {located(0.4, 5, 5)};
    test_support::run_captured([] { gb::get_em_all(); });
    EXPECT_EQ(bs::bound_states[0].num_bound_states(1), 1);
    // Point 5 gives state 3 a probability of 0.5, above 0.4. It takes the first place but keeps
    // its number 3.
    EXPECT_EQ(bs::bound_states[0].num_ev(1, 1), 3);
}

TEST_F(BoundStateSelection, SetsOutsideTheModelAndTooManyStatesStop) {
    const struct {
        const char* what;
        int region, equation, states;
        const char* line;
    } rows[] = {
        {"cluster beyond the clusters", 2, 1, 1, " quantum region does not exist:           2"},
        {"equation beyond the equations", 1, 3, 1, " Schroedinger equation does not exist:           3"},
        {"more states than the work arrays hold", 1, 1, bs::max_kept_states + 1,
         " Error get_bound_state: more than        1000 states above the threshold in set           1"},
    };
    for (const auto& row : rows) {
        // Every state is 1 at all five points and so holds 0.5 + 3 + 0.5 = 4, above the threshold
        // 0. In the last row that makes one state more than the limit.
        cluster(1, std::vector<std::vector<double>>(static_cast<std::size_t>(row.states), {1, 1, 1, 1, 1}));
        bs::num_of_sets = 1;
        auto s = located(0.0, 1, 5);
        s.quantum_region = row.region;
        s.num_sg = row.equation;
        bs::bound_states = {s};
        const auto c = test_support::run_captured([] { gb::get_em_all(); });
        EXPECT_EQ(c.status, 1) << row.what;
        EXPECT_TRUE(test_support::has_line(c.out, row.line)) << row.what << "\n" << c.out;
    }
    // A set of a wrong carrier stops when it is updated.
    cluster(1, {{1, 1, 1, 1, 1}});
    bs::num_of_sets = 1;
    auto s = located(0.0, 1, 5);
    // Two blanks are what the reader leaves after a wrong carrier, so such a set passes the input
    // stage and is stopped only here.
    s.chargec = "  ";
    bs::bound_states = {s};
    const auto c = test_support::run_captured([] { gb::get_em_all(); });
    EXPECT_TRUE(test_support::has_line(c.out, " Error get_bound_state: chargeC ill-defined.")) << c.out;
}

} // namespace
