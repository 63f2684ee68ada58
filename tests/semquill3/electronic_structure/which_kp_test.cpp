// The k.p model of a quantum cluster, decided from the band models of its
// materials: the first material decides, later materials must agree.
#include "common/run_state.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "kp_models.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace kp = sq3::mod_setup_kp_parameters;

namespace {

// Checks how the k.p model, its carriers and the electron and hole flags are derived from the
// bands of one cluster. Each table row is written into the run-wide model store by cluster(), and
// the queries then read it from there, so the store has to be filled before any query. Resetting
// before and after each test keeps one test's models out of the next.
class WhichKpOfACluster : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // One cluster; per material the models of its conduction bands and of
    // its valence bands.
    using material = kp_test::material_bands;
    // Clearing the store first drops the materials of the previous row, which a shorter row would
    // not overwrite. With one region set, 1 is the only valid cluster number.
    static void cluster(const std::vector<material>& mats) {
        sq3::gitter::num_qr_regions = 1;
        sq3::quantum_models::def_quantum_modelsm.clear();
        kp_test::set_cluster_models(1, mats);
    }
};

} // namespace

TEST_F(WhichKpOfACluster, ModelsOfTheMaterialsDecide) {
    // Within a material the first brace holds the conduction bands and the second the valence
    // bands. In row two the k.p model is only the second valence band, which is enough for "8x8"
    // with "hl".
    const struct {
        std::vector<material> mats;
        int kpl;
        std::string kind, carrier;
        int any;
    } cases[] = {
        {{{{"kp_8b"}, {"sg_1b"}}}, 1, "8x8", "el", 1},
        {{{{"sg_1b"}, {"sg_1b", "kp_8b"}}}, 1, "8x8", "hl", 1},
        {{{{"kp_8b"}, {"kp_8b"}}}, 1, "8x8", "bo", 1},
        {{{{"class"}, {"kp_4b"}}}, 1, "4x4", "hl", 1},
        {{{{"class"}, {"kp_6b", "kp_6b"}}}, 1, "6x6", "hl", 1},
        {{{{"sg_1b"}, {"sg_1b"}}}, 0, "---", "--", 0},
        {{}, 0, "---", "--", 0},
        // A later material without k.p is not checked.
        {{{{"kp_8b"}, {"class"}}, {{"sg_1b"}, {"class"}}}, 1, "8x8", "el", 1},
        // Only the first five characters of a model name count; bands beyond the count do not.
        {{{{"kp_8b_x"}, {}}}, 1, "8x8", "el", 1},
    };
    for (const auto& c : cases) {
        cluster(c.mats);
        // Starting from -1 makes an output that was never written differ from both expected
        // values, 0 and 1.
        int kpl = -1;
        std::string kind, carrier;
        kp::get_which_kp(1, kpl, kind, carrier);
        EXPECT_EQ(kpl, c.kpl) << c.kind << c.carrier;
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(carrier, c.carrier);
        EXPECT_EQ(kp::check_if_any_kp(1), c.any);
        int electrons = -1, holes = -1;
        kp::check_if_kp(1, electrons, holes);
        // The two flags must follow from the carrier code: "bo" gives 1 and 1, "el" gives 1 and 0,
        // "--" gives 0 and 0.
        EXPECT_EQ(electrons, c.carrier == "el" || c.carrier == "bo" ? 1 : 0);
        EXPECT_EQ(holes, c.carrier == "hl" || c.carrier == "bo" ? 1 : 0);
    }
}

// The message names the model that contradicts, not the one already chosen: kp_8b electrons
// followed by kp_6b holes report 6x6 / holes. Row three shows that order matters, since a first
// material without k.p rules out a later kp_8b.
TEST_F(WhichKpOfACluster, ContradictingModelsAndClusterNumbersStop) {
    const struct {
        std::vector<material> mats;
        std::string message;
    } cases[] = {
        {{{{"kp_8b"}, {"kp_6b"}}}, "Error get_which_kp: Inconsistency with k.p models (6x6 / holes)."},
        {{{{"class"}, {"kp_8b", "kp_4b"}}},
         "Error get_which_kp: Inconsistency with k.p models (4x4 / holes)."},
        {{{{"sg_1b"}, {}}, {{"kp_8b"}, {}}},
         "Error get_which_kp: Inconsistency with k.p models (8x8 / electrons)."},
        {{{{}, {"kp_6b"}}, {{}, {"kp_4b"}}},
         "Error get_which_kp: Inconsistency with k.p models (4x4 / holes)."},
        {{{{}, {"kp_4b"}}, {{}, {"kp_8b"}}},
         "Error get_which_kp: Inconsistency with k.p models (8x8 / holes)."},
    };
    for (const auto& c : cases) {
        cluster(c.mats);
        const auto r = test_support::run_captured([] {
            int kpl = 0;
            std::string kind, carrier;
            kp::get_which_kp(1, kpl, kind, carrier);
        });
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.message, c.message);
    }
    cluster({{{"kp_8b"}, {}}});
    // These are the numbers just below and just above the only cluster, 1.
    for (int q : {0, 2}) {
        const auto r = test_support::run_captured([q] { kp::check_if_any_kp(q); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(
            test_support::has_line(r.out, " Error get_which_kp: Number of quantum region out of range."))
            << r.out;
        // The number is right-aligned in twelve columns, hence eleven blanks before one digit.
        EXPECT_TRUE(
            test_support::has_line(r.out, " num_qc         = " + std::string(11, ' ') + std::to_string(q)))
            << r.out;
    }
}
