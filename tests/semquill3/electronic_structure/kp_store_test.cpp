// The k.p state store: nothing without quantum clusters, the full-band raise
// of the number of eigenstates, and the model services it relies on.
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

namespace kp = sq3::mod_allocate_quantum_states_kp;
using test_support::lines;

class KpStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(KpStoreTest, NoQuantumClusterCreatesNothingAndPrintsNothing) {
    sq3::out::capture cap;
    kp::allocate_quantum_states_kp();
    EXPECT_EQ(cap.str(), "");
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(sq3::quantum_solutions::kpchargev[static_cast<std::size_t>(c)].qcv.empty());
        EXPECT_TRUE(sq3::fermi_level::fermi_kpchargev[static_cast<std::size_t>(c)].qcv.empty());
    }
}

TEST_F(KpStoreTest, FullBandDensityRaisesTheRequestByTheOtherBands) {
    struct row {
        int n_comp, n_grid;
        const char* carrier;
        int requested, expected;
        bool printed;
    };
    // 8x8 on 10 points: 80 states, 60 below the gap and 20 above it.
    const row rows[] = {{8, 10, "el", 5, 65, true},
                        {8, 10, "hl", 5, 25, true},
                        {8, 3, "el", 1, 19, true},
                        {6, 10, "hl", 5, 5, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.carrier) + " " + std::to_string(r.n_comp) + "x" +
                     std::to_string(r.n_grid));
        sq3::out::capture cap;
        EXPECT_EQ(kp::full_band_request(r.n_comp, r.n_grid, r.carrier, r.requested), r.expected);
        if (!r.printed) {
            EXPECT_EQ(cap.str(), "");
            continue;
        }
        const int eighth = r.n_comp * r.n_grid / 8;
        char hole[80], electron[80];
        std::snprintf(hole, sizeof hole, " highest hole    eigenvalue number = %10d (counted from bottom)",
                      6 * eighth);
        std::snprintf(electron, sizeof electron,
                      " lowest electron eigenvalue number = %10d (counted from top)", 2 * eighth);
        const auto l = lines(cap.str());
        ASSERT_EQ(l.size(), 3u) << cap.str();
        EXPECT_EQ(l[0], hole);
        EXPECT_EQ(l[1], electron);
        EXPECT_EQ(std::stoi(l[2].substr(l[2].rfind(':') + 1)), r.expected);
    }
    sq3::out::capture cap;
    kp::full_band_request(8, 10, "el", 5);
    EXPECT_EQ(lines(cap.str())[0], " highest hole    eigenvalue number =         60 (counted from bottom)");
    EXPECT_EQ(lines(cap.str())[1], " lowest electron eigenvalue number =         20 (counted from top)");
    EXPECT_EQ(lines(cap.str())[2],
              " broken-gap = full-band-density:  Number of k.p eigenstates to be calculated:         65");
}

TEST_F(KpStoreTest, ClustersNeedTheQuantumModelSetUp) {
    sq3::gitter::num_qr_regions = 1;
    sq3::out::capture cap;
    EXPECT_THROW(kp::allocate_quantum_states_kp(), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error get_which_kp: not available in this build.\n");
    // The store is made before the clusters are asked about.
    EXPECT_EQ(sq3::quantum_solutions::kpchargev[0].qcv.size(), 1u);
}
