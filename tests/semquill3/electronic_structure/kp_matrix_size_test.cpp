// The table of k.p models and the order of a cluster's k.p matrix.
#include "common/run_state.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <string>

namespace km = sq3::mod_setup_kp_mat;

// Each range satisfies last - first + 1 = N, so the smaller models are windows into the numbering
// of the eight bands: "4x4" takes 3 to 6 and "6x6" takes 3 to 8, both leaving out bands 1 and 2.
TEST(KpModelTable, BandRangesOfTheModels) {
    const struct {
        const char* name;
        int N, first, last;
    } cases[] = {{"1x1", 1, 1, 1}, {"4x4", 4, 3, 6}, {"6x6", 6, 3, 8}, {"8x8", 8, 1, 8}};
    for (const auto& c : cases) {
        const auto t = km::get_kp_type_info(c.name);
        EXPECT_EQ(t.N, c.N) << c.name;
        EXPECT_EQ(t.first, c.first) << c.name;
        EXPECT_EQ(t.last, c.last) << c.name;
        // The bands of one point are consecutive rows; point 3 starts after 2 N rows.
        EXPECT_EQ(km::kp_row(t, 3, c.first), 2 * c.N + 1) << c.name;
        // kp_row takes the band number of the eight-band numbering and subtracts the model's first
        // band. For "4x4" at point 3, band 3 gives row 9 and band 6 gives row 12.
        EXPECT_EQ(km::kp_row(t, 3, c.last), 3 * c.N) << c.name;
    }
    EXPECT_EQ(test_support::run_captured([] { km::get_kp_type_info("2x2"); }).message,
              "Error get_kp_type_info: band_kpC ill-defined. band_kpC = 2x2");
}

namespace {

// Cluster 1 of 100 points whose first material treats its holes by `model`
// (and its electrons single-band).
void cluster(const std::string& model) {
    // The cluster tables are global, so each call starts from a reset state before it allocates
    // them again.
    sq3::run_state::reset_all();
    sq3::gitter::num_qr_regions = 1;
    sq3::gitter::dim_qrv.allocate({1}, 100);
    sq3::quantum_models::def_quantum_modelsm.assign(1, {});
    auto& m = sq3::quantum_models::def_quantum_modelsm[0];
    m.num_mat_qc = 1;
    m.num_condv.allocate({1}, 1);
    m.num_valv.allocate({1}, 1);
    m.treat_elc.allocate({1, 1}, "sg_1b");
    m.treat_hlc.allocate({1, 1}, model);
}

} // namespace

// The order is points times bands, 100 * 8, 100 * 6 or 100 * 4. With the job "opt" it is 800 for
// each model, and trailing blanks in the job word do not matter.
TEST(KpModelTable, MatrixOrderOfACluster) {
    const struct {
        const char* model;
        int dim;
    } cases[] = {{"kp_8b", 800}, {"kp_6b", 600}, {"kp_4b", 400}};
    for (const auto& c : cases) {
        cluster(c.model);
        EXPECT_EQ(km::get_dim_kp_matrix(1), c.dim) << c.model;
        EXPECT_EQ(km::get_dim_kp_matrix(1, "opt"), 800) << c.model;
        EXPECT_EQ(km::get_dim_kp_matrix(1, "opt  "), 800) << c.model;
        EXPECT_EQ(test_support::run_captured([] { km::get_dim_kp_matrix(1, "ham"); }).message,
                  "Error Get_Dim_kp_Matrix: jobC ill-defined.");
    }
    // A purely single-band cluster has no k.p matrix order, so the call stops both with and
    // without the job argument.
    cluster("sg_1b");
    for (const bool job : {false, true})
        EXPECT_EQ(test_support::run_captured([&] {
                      if (job)
                          km::get_dim_kp_matrix(1, "opt");
                      else
                          km::get_dim_kp_matrix(1);
                  }).message,
                  "Error Get_Dim_kp_Matrix: No k.p done in this region.");
    sq3::run_state::reset_all();
}

// A diagonal block counts only the entries strictly above its diagonal, N (N - 1) / 2, which is 28
// for N = 8 and 0 for N = 1. An off-diagonal block counts all N * N.
TEST(KpModelTable, CountOfTheEntriesOfABlock) {
    sq3::mod_discretize_kp::kp_block full;
    for (auto& v : full.flat())
        v = {0.0, 1.0};
    const struct {
        const char* model;
        std::int64_t diagonal, off_diagonal;
    } cases[] = {{"8x8", 28, 64}, {"6x6", 15, 36}, {"4x4", 6, 16}, {"1x1", 0, 1}};
    for (const auto& c : cases) {
        // Starting from 5 shows that count_matrix adds to the counter instead of overwriting it.
        std::int64_t n = 5;
        km::count_matrix(n, full, c.model, "diagonal");
        EXPECT_EQ(n, 5 + c.diagonal) << c.model;
        n = 0;
        km::count_matrix(n, full, c.model, "off_diag");
        EXPECT_EQ(n, c.off_diagonal) << c.model;
    }
    // Exact zeros are absent; a real or an imaginary part is enough.
    sq3::mod_discretize_kp::kp_block sparse;
    // The "4x4" model looks at bands 3 to 6, so all three entries lie inside its window. The tiny
    // 1e-300 shows that the test for zero is exact, without a tolerance.
    sparse(3, 4) = {1e-300, 0.0};
    sparse(4, 3) = {0.0, -2.0};
    sparse(5, 5) = 7.0;
    std::int64_t n = 0;
    km::count_matrix(n, sparse, "4x4", "diagonal");
    // Only (3, 4) lies above the diagonal; (4, 3) is below it and (5, 5) is on it. The
    // off-diagonal count then adds all three to this 1, which gives 4.
    EXPECT_EQ(n, 1);
    km::count_matrix(n, sparse, "4x4", "off_diag");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(test_support::run_captured([&] { km::count_matrix(n, sparse, "8x8", "upper"); }).message,
              "Error set_matrix: modeC ill-defined.");
}
