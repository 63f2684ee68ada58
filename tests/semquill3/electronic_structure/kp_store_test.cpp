// The k.p state store: nothing without quantum clusters, the full-band raise
// of the number of eigenstates, the arrays of a k.p cluster and the check of
// the cluster's model.
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

namespace kp = sq3::mod_allocate_quantum_states_kp;
using test_support::lines;

// The models, clusters and solution records are namespace-level data shared by the whole program,
// so the fixture clears them before each test and again afterwards; a cluster left by one test
// would otherwise give the next one something to allocate.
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
        // Index 0 holds the electrons and index 1 the holes. Both slots exist even without a
        // cluster; only their lists of cluster records stay empty.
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
        // For eight components this equals the number of grid points, 10 in the first row: six
        // such shares lie below the gap and two above it.
        const int eighth = r.n_comp * r.n_grid / 8;
        char hole[80], electron[80];
        std::snprintf(hole, sizeof hole, " highest hole    eigenvalue number = %10d (counted from bottom)",
                      6 * eighth);
        std::snprintf(electron, sizeof electron,
                      " lowest electron eigenvalue number = %10d (counted from top)", 2 * eighth);
        const auto l = lines(cap.str());
        // A fatal check, because the next lines index three entries and would read past the end of
        // a shorter list.
        ASSERT_EQ(l.size(), 3u) << cap.str();
        EXPECT_EQ(l[0], hole);
        EXPECT_EQ(l[1], electron);
        // The label itself contains a colon after "full-band-density", so the number has to be
        // looked for behind the last one; stoi then skips the padding blanks.
        EXPECT_EQ(std::stoi(l[2].substr(l[2].rfind(':') + 1)), r.expected);
    }
    sq3::out::capture cap;
    kp::full_band_request(8, 10, "el", 5);
    // The loop builds its expected text with the same kind of format, whereas these literals pin
    // the ten-column width and the wording. printed_line counts from 1, the vector returned by
    // lines from 0.
    EXPECT_EQ(test_support::printed_line(cap.str(), 1),
              " highest hole    eigenvalue number =         60 (counted from bottom)");
    EXPECT_EQ(lines(cap.str())[1], " lowest electron eigenvalue number =         20 (counted from top)");
    EXPECT_EQ(lines(cap.str())[2],
              " broken-gap = full-band-density:  Number of k.p eigenstates to be calculated:         65");
}

// One quantum cluster over a 1D grid of ten 1 nm cells of one zincblende
// material whose holes use the 6x6 model; the hole model is quantized along
// x with the given boundary word code and number of superlattice K points.
void hole_6x6_cluster(int bcon, int num_k) {
    // The mesh has to exist before the cluster maps are built from it, and dim_qrv, which the
    // tests read later, comes from those maps.
    grid_test::mesh({{grid_test::even_planes(10)}, {}, std::vector<int>(10, 1)});
    sq3::quantumregionsetup::build_quantum_cluster_maps();
    sq3::type_material_info m;
    m.material_name = "GaAs";
    m.material_number = 1;
    m.material_model_number = 1;
    // Ones on the diagonal make the crystal axes coincide with the simulation axes.
    for (std::size_t i = 0; i < 3; ++i)
        m.transform_cxyz_to_xyz[i][i] = 1;
    sq3::module_type_material_info::material_info = {m};
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(10, 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    auto& r = sq3::quantum_models::def_quantum_modelsm;
    r.assign(1, {});
    r[0].num_mat_qc = 1;
    // The first argument gives the extents and the second the fill value: one conduction and one
    // valence band for the single material. Electrons stay classical, and only the holes carry a
    // k.p treatment.
    r[0].num_condv.allocate({1}, 1);
    r[0].num_valv.allocate({1}, 1);
    r[0].treat_elc.allocate({1, 1}, "class");
    r[0].treat_hlc.allocate({1, 1}, "kp_6b");
    sq3::type_qm_model q;
    q.cluster_number = 1;
    // Carrier 2 stands for holes and 1 for electrons; model type 3 is the 6x6 model and 2 the 8x8
    // one. These codes must agree with the treat_elc and treat_hlc entries above.
    q.carrier = 2;
    q.model_type = 3;
    q.bands = {1};
    // Only x is quantized, so of the three equal boundary codes just the first takes effect, and
    // the record shows "---" for y.
    q.dirs = {1, 0, 0};
    q.bcon = {bcon, bcon, bcon};
    q.num_ks = {num_k, 1, 1};
    // Zero is a valid request here: the record ends up with one k parallel point.
    q.num_kpar = 0;
    q.eigv = 8;
    q.emax = 0.3;
    q.int_meth = 2;
    q.k_range_meth = 2;
    q.k_range = 0.1;
    sq3::mod_qm_models::qm_models = {q};
}

TEST_F(KpStoreTest, ClusterOfSixBandHolesGetsItsArrays) {
    struct row {
        int bcon, num_k;
        const char* boundary;
        bool save_wave_functions;
        int num_k_store;
    };
    // Without and with a superlattice of five K points along x: the
    // eigenvalues keep every K vector, the spinors all of them only when the
    // superlattice wave functions are saved.
    for (const row& c : {row{1, 1, "dir", true, 1}, row{3, 5, "per", true, 5}, row{3, 5, "per", false, 1}}) {
        SCOPED_TRACE(std::string(c.boundary) + (c.save_wave_functions ? " saved" : " not saved"));
        // Every row starts from a cleared state, and the reset has to come before the cluster and
        // the flag are set, since it would wipe the set-up again.
        sq3::run_state::reset_all();
        hole_6x6_cluster(c.bcon, c.num_k);
        sq3::control_numeric::sl_savewavefunctionsl = c.save_wave_functions;
        sq3::out::capture cap;
        kp::allocate_quantum_states_kp();
        EXPECT_EQ(test_support::printed_line(cap.str(), -1), " main: Allocate quantum states done (k.p).")
            << cap.str();

        // The electrons are classical, yet they get a record for the cluster so that both carriers
        // can be indexed by cluster number; its arrays stay unallocated.
        const auto& el = sq3::quantum_solutions::kpchargev[0].qcv;
        ASSERT_EQ(el.size(), 1u);
        EXPECT_FALSE(el[0].eigenvaluesv.allocated());
        EXPECT_FALSE(sq3::fermi_level::fermi_kpchargev[0].qcv.at(0).fermim.allocated());

        const auto& h = sq3::quantum_solutions::kpchargev[1].qcv.at(0);
        EXPECT_EQ(h.kind_kpc, "6x6");
        EXPECT_EQ(h.num_max_ev, 8);
        EXPECT_EQ(h.num_bc_sets, 1);
        EXPECT_EQ(h.boundarycv[0], c.boundary);
        EXPECT_EQ(h.boundarycv[1], "---");
        EXPECT_EQ(h.num_kpar, 1);
        // The single input energy emax fills both separation energies.
        EXPECT_DOUBLE_EQ(h.e_separate, 0.3);
        EXPECT_DOUBLE_EQ(h.e_separate2, 0.3);
        EXPECT_DOUBLE_EQ(h.k_max, 0.1);
        // The set-up above never assigns this factor, so the check pins the value the store uses
        // without any input for it.
        EXPECT_DOUBLE_EQ(h.mult_num_ev_arnoldi, 1.5);
        EXPECT_EQ(h.eigenvaluesv.extent(1), 8);
        // The K dimension follows num_k in every row, including the one whose spinors keep a
        // single K point.
        EXPECT_EQ(h.eigenvaluesv.extent(3), c.num_k);
        EXPECT_EQ(h.eigenvaluesv.extent(4), 1);
        // The point count is read from the maps because it depends on how they treat the boundary
        // nodes. It must exceed 1, or a swapped dimension could pass as one of the extents of 1.
        const int n_grid = sq3::gitter::dim_qrv(1);
        ASSERT_GT(n_grid, 1);
        // The order is component, grid point, eigenvalue, then the fifth dimension for the stored
        // K points. Extents are counted from 1, hence the d - 1 on the expected side.
        const int spinor[6] = {6, n_grid, 8, 1, c.num_k_store, 1};
        for (int d = 1; d <= 6; ++d)
            EXPECT_EQ(h.spinorm.extent(d), spinor[d - 1]) << "dimension " << d;
        // The K sample of the cluster is kept in the record.
        EXPECT_EQ(h.num_K_x, c.num_k);
        EXPECT_EQ(static_cast<int>(h.k_xv.size()), c.num_k);
        EXPECT_EQ(static_cast<int>(h.k_sl_weightv.size()), c.num_k);
        // The Fermi array holds a value per eigenvalue and grid point and has no K dimension, so
        // its extents are the same in all rows.
        const auto& f = sq3::fermi_level::fermi_kpchargev[1].qcv.at(0).fermim;
        EXPECT_EQ(f.extent(1), 1);
        EXPECT_EQ(f.extent(2), 8);
        EXPECT_EQ(f.extent(3), n_grid);
    }
}

TEST_F(KpStoreTest, EightBandElectronsNeedAnEightBandCluster) {
    // Electrons with the 8x8 model in a cluster whose bands say 6x6 holes.
    hole_6x6_cluster(1, 1);
    // Only the carrier and the model type change. The band treatment still says classical
    // electrons and 6x6 holes, so the request for 8x8 electrons contradicts the cluster's kind.
    auto q = sq3::mod_qm_models::qm_models[0];
    q.carrier = 1;
    q.model_type = 2;
    sq3::mod_qm_models::qm_models = {q};
    sq3::out::capture cap;
    // A stop is thrown as an exception, and the message printed before it stays in the capture for
    // the next check.
    EXPECT_THROW(kp::allocate_quantum_states_kp(), sq3::stop_exception);
    EXPECT_EQ(test_support::printed_line(cap.str(), -1),
              " Error allocate_quantum_states_kp: Internal inconsistency (kind_kpC/=8x8).")
        << cap.str();
}
