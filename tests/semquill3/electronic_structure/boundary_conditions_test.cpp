// The boundary-condition getters of a quantum cluster and the eigenvalue
// count of its k.p solve.
#include "common/run_state.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace bc = sq3::getboundarycondschroed;
namespace store = sq3::quantum_solutions;
using test_support::lines_of;

namespace {

// The getters read process-wide stores that each test fills by hand, so the state is reset before
// and after each test; otherwise a cluster or a dimension set by one test would still be there in
// the next.
class BoundaryConditions : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // One cluster; the k.p codes of electrons and holes per direction.
    static void kp_codes(int dimension, std::array<std::string, 3> el, std::array<std::string, 3> hl) {
        // The dimension decides how many of the three codes count: with 2 the getters fill two
        // elements and leave the third alone.
        sq3::module_common_masks::domain_dimension = dimension;
        // Index 0 holds the electrons and 1 the holes. Assigning one fresh entry drops what an
        // earlier call left, so a test may call this repeatedly. The getters count clusters from
        // 1, so their cluster 1 is qcv[0] here.
        store::kpchargev[0].qcv.assign(1, {});
        store::kpchargev[1].qcv.assign(1, {});
        store::kpchargev[0].qcv[0].boundaryCV = el;
        store::kpchargev[1].qcv[0].boundaryCV = hl;
    }
};

} // namespace

TEST_F(BoundaryConditions, KpCodesAndTheirCombination) {
    const struct {
        int dimension;
        std::array<std::string, 3> codes;
        // Widths of the caller's strings, which the getter keeps: a shorter code is filled up with
        // blanks and a longer combination is cut.
        std::size_t element_length, combined_length;
        std::vector<std::string> expected_codes;
        // Equal codes in all simulated directions collapse to one, so per, per gives "per";
        // otherwise they are joined in order, as in "dirdirneu". The joined pieces have the
        // element width: with width 5 they form "dir  neu  per  ", of which a string of 6 keeps
        // "dir  n".
        std::string combined;
    } cases[] = {
        {2, {"per", "per", "---"}, 3, 9, {"per", "per", "xxx"}, "per      "},
        {2, {"dir", "neu", "---"}, 3, 9, {"dir", "neu", "xxx"}, "dirneu   "},
        {3, {"dir", "dir", "neu"}, 3, 9, {"dir", "dir", "neu"}, "dirdirneu"},
        {3, {"neu", "dir", "dir"}, 3, 9, {"neu", "dir", "dir"}, "neudirdir"},
        {3, {"neu", "neu", "neu"}, 3, 9, {"neu", "neu", "neu"}, "neu      "},
        {1, {"mix", "---", "---"}, 3, 9, {"mix", "xxx", "xxx"}, "mix      "},
        {3, {"dir", "neu", "per"}, 5, 6, {"dir  ", "neu  ", "per  "}, "dir  n"},
    };
    for (const auto& c : cases) {
        kp_codes(c.dimension, c.codes, c.codes);
        // The filler x shows which elements the getter writes.
        std::vector<std::string> v(3, std::string(c.element_length, 'x'));
        std::string combined(c.combined_length, 'x');
        bc::getboundarycondition_kp("hl", 1, v, &combined);
        std::vector<std::string> expected = c.expected_codes;
        for (auto& e : expected)
            if (e == "xxx") e = std::string(c.element_length, 'x'); // beyond the dimension: untouched
        EXPECT_EQ(v, expected) << c.combined;
        EXPECT_EQ(combined, c.combined);
    }
}

TEST_F(BoundaryConditions, NoClusterGivesDashes) {
    kp_codes(2, {"dir", "neu", "---"}, {"dir", "neu", "---"});
    std::vector<std::string> v(3, "xxx");
    std::string combined(9, 'x');
    // Cluster number 0 yields dashes although cluster 1 has codes stored. They fill the two
    // simulated directions only and, being equal, collapse to a single "---" in the combination.
    bc::getboundarycondition_kp("el", 0, v, &combined);
    EXPECT_EQ(v, (std::vector<std::string>{"---", "---", "xxx"}));
    EXPECT_EQ(combined, "---      ");
    bc::getboundarycondition_sg("el", 1, 0, 1, v, &combined);
    EXPECT_EQ(v[0], "---");
}

TEST_F(BoundaryConditions, SingleBandCodesByEquationAndDegeneracy) {
    sq3::module_common_masks::domain_dimension = 2;
    sq3::quantum_models::def_quantum_modelsm.assign(1, {});
    auto& holes = sq3::quantum_models::def_quantum_modelsm[0].sg_chargev[1];
    holes.num_sg = 2;
    holes.data_sgv.resize(2);
    holes.data_sgv[1].degeneracy = 2;
    // The outer index is the direction, the inner one the degeneracy. Degeneracy 2 therefore reads
    // the second entry of each row, per and neu, and degeneracy 1 reads dir and dir.
    holes.data_sgv[1].boundary_condm = {{"dir", "per"}, {"dir", "neu"}};
    std::vector<std::string> v(2, "xxx");
    std::string combined(9, ' ');
    // The arguments after the carrier are cluster, equation and degeneracy, all counted from 1, so
    // equation 2 is data_sgv[1].
    bc::getboundarycondition_sg("hl", 1, 2, 2, v, &combined);
    EXPECT_EQ(v, (std::vector<std::string>{"per", "neu"}));
    EXPECT_EQ(combined, "perneu   ");
    // The combined string is optional.
    bc::getboundarycondition_sg("hl", 1, 2, 1, v);
    EXPECT_EQ(v, (std::vector<std::string>{"dir", "dir"}));
}

TEST_F(BoundaryConditions, OpticsCodes) {
    kp_codes(2, {"per", "dir", "---"}, {"per", "neu", "---"});
    EXPECT_EQ(bc::getboundaryconditionoptics(1, "in_cb"), (std::vector<std::string>{"per", "dir"}));
    // Intraband kinds read one carrier, "in_cb" the electrons and "in_vb" the holes. Trailing
    // blanks in the kind are ignored.
    EXPECT_EQ(bc::getboundaryconditionoptics(1, "in_vb  "), (std::vector<std::string>{"per", "neu"}));
    // An interband kind needs the same codes for both carriers; here they differ in the second
    // direction, dir against neu, so the call stops with status 1.
    const auto differ = test_support::run_captured([] { bc::getboundaryconditionoptics(1, "inter   "); });
    EXPECT_EQ(differ.status, 1);
    const auto l = lines_of(differ.out);
    ASSERT_EQ(l.size(), 4u) << differ.out;
    EXPECT_EQ(l[0], " Error GetBoundaryConditionOptics: 'boundaryCV' for electrons is not equal to");
    EXPECT_NE(l[2].find("electrons: boundaryCV = "), std::string::npos);
    EXPECT_EQ(l[3].substr(l[3].size() - 3), "neu");
    // A leading blank is not ignored, so this kind is unknown.
    const auto unknown = test_support::run_captured([] { bc::getboundaryconditionoptics(1, " inter"); });
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, " Error GetBoundaryConditionOptics: KindAbsorptionC ill-defined.\n");

    // With equal codes the interband kind returns them, one element for the single direction.
    kp_codes(1, {"per", "---", "---"}, {"per", "---", "---"});
    EXPECT_EQ(bc::getboundaryconditionoptics(1, "inter"), std::vector<std::string>{"per"});
}

TEST_F(BoundaryConditions, EigenvalueCountAndBadCarriers) {
    kp_codes(1, {"dir", "---", "---"}, {"dir", "---", "---"});
    sq3::updatequantumsolutions::updatenumberofmaxeigenvalue("el", 1, 12);
    // The second call leaves 20, not the sum of 32, and the holes' count stays untouched.
    sq3::updatequantumsolutions::updatenumberofmaxeigenvalue("el", 1, 20);
    EXPECT_EQ(store::kpchargev[0].qcv[0].num_max_ev, 20);
    EXPECT_EQ(store::kpchargev[1].qcv[0].num_max_ev, 0);

    std::vector<std::string> v(3, "xxx");
    // The carrier word is case-sensitive, and the message quotes it as given.
    const auto kp = test_support::run_captured([&] { bc::getboundarycondition_kp("EL", 1, v); });
    EXPECT_EQ(kp.status, 1);
    EXPECT_EQ(kp.out, " Error getboundarycondition_kp: chargeC ill-defined: >EL<\n");
    const auto up = test_support::run_captured(
        [] { sq3::updatequantumsolutions::updatenumberofmaxeigenvalue("xx", 1, 3); });
    EXPECT_EQ(up.status, 1);
    EXPECT_EQ(up.out, " Error updatenumberofmaxeigenvalue: chargeC ill-defined: >xx<\n");
}
