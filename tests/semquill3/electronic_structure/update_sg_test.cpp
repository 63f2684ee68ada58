// The single-band state update and the eigenstate entry on a small well
// whose store comes from the single-band set-up: the checks of their
// arguments, the passes that return without a solve, superlattice vectors
// that are all skipped, the potential-energy table of the separation search,
// and the look-up and solve-or-skip decision of a stored k vector.
#include "sg_store_fixture.hpp"

#include "control_routines/superlattice.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "output/control_output.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace sg_test;
using grid_test::has_line;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace pd = sq3::physical_data;
namespace qm = sq3::quantum_models;
namespace qs = sq3::quantum_solutions;
namespace us = sq3::mod_update_sg;
using sq3::mod_calculate_eigenstates::calculate_eigenstates;

namespace {

constexpr double q = 1.602176634e-19;

long count(const std::string& text, const std::string& line) {
    long n = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        n += text.compare(start, end - start, line) == 0 && end - start == line.size();
        start = end + 1;
    }
    return n;
}

class UpdateSg : public SgStore {
  protected:
    std::vector<double> phi;

    // AlAs | GaAs | GaAs | AlAs (or the materials given: 1 GaAs, 2 AlAs), 2 nm
    // cells; cluster membership per cell.
    void build(const std::vector<int>& clusters, const std::vector<int>& materials = {2, 1, 1, 2}) {
        bands = {{1, one_band(1)}, {2, one_band(1)}};
        gamma_mass = {{1, 0.067}, {2, 0.15}};
        device({0, 2, 4, 6, 8}, materials, clusters, {"GaAs", "AlAs"});
        sq3::mod_qm_models::qm_models = {model(1, {1})};
        const auto r = run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        // Conduction edges of 1.5 eV in GaAs and 1.8 eV in AlAs, one band each.
        const int n = g::lengvecv;
        pd::num_cond_bandsv.allocate({n}, 1);
        pd::num_val_bandsv.allocate({n}, 1);
        pd::e_cm.allocate({1, n}, 0.0);
        pd::e_vm.allocate({1, n}, 0.0);
        for (int a = 1; a <= n; ++a)
            pd::e_cm(1, a) = (g::mat_numberv(a) == 1 ? 1.5 : 1.8) * q;
        if (!g::multiplepointsgridvolumev.allocated()) g::multiplepointsgridvolumev.allocate({n}, 1.0);
        phi.assign(static_cast<std::size_t>(n), 0.1);
        sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    }
    void SetUp() override { SgStore::SetUp(); }

    static qs::sg_solution& electrons() { return qs::sgchargev[0].qcv.at(0).sgv.at(0); }
};

} // namespace

TEST_F(UpdateSg, ArgumentsAreCheckedBeforeAnyCluster) {
    build({1, 1, 1, 1});
    struct row {
        const char* what;
        std::function<void()> call;
        std::string line;
    };
    const auto shorter = [this] { return std::vector<double>(phi.begin(), phi.end() - 1); };
    const std::vector<row> rows = {
        {"entry, short potential", [&] { calculate_eigenstates(shorter()); },
         " Error calculate_eigenstates: Potential phiV  has wrong size."},
        {"entry, long potential",
         [&] {
             auto p = phi;
             p.push_back(0.0);
             calculate_eigenstates(p, "el");
         },
         " Error calculate_eigenstates: Potential phiV  has wrong size."},
        {"entry, carrier", [&] { calculate_eigenstates(phi, "xy"); },
         " Error calculate_eigenstates: chargeC ill-defined. chargeC = xy"},
        {"update, cluster 0", [&] { us::update_sg(0, phi, "el"); }, " Error update_kp: num_qc out of range."},
        {"update, cluster 2", [&] { us::update_sg(2, phi, "el"); }, " Error update_kp: num_qc out of range."},
        {"update, potential", [&] { us::update_sg(1, shorter(), "el"); },
         " Error update_kp: phiV has wrong size."},
        {"update, carrier", [&] { us::update_sg(1, phi, "bo"); }, " Error update_kp: chargeC ill-defined."},
    };
    for (const row& r : rows) {
        const auto c = run_stopping(r.call);
        EXPECT_TRUE(c.did_stop) << r.what;
        EXPECT_TRUE(has_line(c.out, r.line)) << r.what << "\n" << c.out;
        EXPECT_EQ(c.out.find("Solving single-band"), std::string::npos) << r.what;
    }
}

TEST_F(UpdateSg, HolePassLeavesTheElectronStatesAndTablesAlone) {
    build({1, 1, 1, 1});
    auto& s = electrons();
    for (std::size_t i = 0; i < s.eigenvaluesv.size(); ++i)
        s.eigenvaluesv.flat()[i] = 0.01 * static_cast<double>(i);
    for (std::size_t i = 0; i < s.psi_realm.size(); ++i)
        s.psi_realm.flat()[i] = -0.3 * static_cast<double>(i);
    s.energy_max = 0.123;
    const auto eigenvalues = std::vector<double>(s.eigenvaluesv.begin(), s.eigenvaluesv.end());
    const auto psi = std::vector<double>(s.psi_realm.begin(), s.psi_realm.end());
    // No hole equation: the hole pass returns at once, and no table is re-created.
    const auto r = run_stopping([this] { calculate_eigenstates(phi, "hl"); });
    ASSERT_FALSE(r.did_stop) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::vector<double>(s.eigenvaluesv.begin(), s.eigenvaluesv.end()), eigenvalues);
    EXPECT_EQ(std::vector<double>(s.psi_realm.begin(), s.psi_realm.end()), psi);
    EXPECT_EQ(s.energy_max, 0.123);
    EXPECT_EQ(sq3::sparse_matrix_real::sparsev.first(), 1);
    EXPECT_EQ(sq3::linkedlist_matrixelements::linkedlistv.first(), 1);
}

TEST_F(UpdateSg, KpCarrierReachesTheKpUpdate) {
    build({1, 1, 1, 1});
    auto& rec = qm::def_quantum_modelsm.at(0);
    for (int m = 1; m <= rec.num_mat_qc; ++m)
        for (int b = 1; b <= rec.num_valv(m); ++b)
            rec.treat_hlc(m, b) = "kp_6b";
    const auto r = run_stopping([this] { calculate_eigenstates(phi, "hl"); });
    EXPECT_TRUE(r.did_stop);
    // The fixture allocated no k.p states: the update stops there.
    EXPECT_TRUE(has_line(r.out + "\n " + r.message,
                         " Error update_kp: No k.p states of this carrier in the cluster."))
        << r.out;
}

TEST_F(UpdateSg, SkippedSuperlatticeVectorsStoreZerosAndKeepTheSeparation) {
    build({1, 1, 1, 1});
    const int G = g::dim_qrv(1);
    // Two superlattice vectors on the negative half of x, which "100-only"
    // excludes, and one eigenvalue more than the cluster has points.
    sq3::superlattice::superlattice1dl = true;
    sq3::control_numeric::superlatticeoptionc = "100-only";
    auto& s = electrons();
    const int N = G + 1;
    s.num_ev = N;
    s.eigenvaluesv.allocate({N, 1, 2}, 7.0);
    s.psi_realm.deallocate();
    s.psi_complexm.allocate({G, N, 1, 1}, {1.0, 1.0});
    s.mass_par_averagedm.allocate({1, N, 2}, 9.0);
    s.k_sl_xV.allocate({2}, 0.0);
    s.k_sl_xV(1) = -0.2;
    s.k_sl_xV(2) = -0.1;
    s.k_sl_yV.allocate({2}, 0.0);
    s.k_sl_zV.allocate({2}, 0.0);
    s.k_sl_weightV.allocate({2}, 0.5);
    s.energy_max = 0.42;
    for (int call = 1; call <= 2; ++call) {
        const auto r = run_stopping([this] { us::update_sg(1, phi, "el"); });
        ASSERT_FALSE(r.did_stop) << r.out;
        // The cap warns at every call.
        EXPECT_EQ(count(r.out, " Warning calculate_eigenstates: Too many eigenvalues requested!"), 1)
            << r.out;
        EXPECT_TRUE(
            has_line(r.out, "         no. of eigenvalues  >  no. of quantum grid points:     6 >     5"));
        EXPECT_TRUE(
            has_line(r.out, " Setting no. of eigenvalues to  no. of quantum grid points:   num_ev =     5"));
        EXPECT_TRUE(has_line(r.out,
                             " Solving single-band Schroedinger equation for superlattice for num_sg =  1, "
                             "num_deg =  1 (    2 of     2)."))
            << r.out;
        EXPECT_TRUE(has_line(r.out, "   K_x =    -100.000000E-03 [1/Angstrom]")) << r.out;
        EXPECT_EQ(count(r.out, " (skip Schroedinger equation)"), 2) << r.out;
    }
    for (int K = 1; K <= 2; ++K)
        for (int ev = 1; ev <= N; ++ev)
            EXPECT_EQ(s.eigenvaluesv(ev, 1, K), ev <= G ? 0.0 : 7.0) << ev << " " << K;
    // No solve of the entry: zero wave functions (and masses), no part in
    // the separation energy.
    for (int ev = 1; ev <= G; ++ev)
        for (int i = 1; i <= G; ++i)
            EXPECT_EQ(s.psi_complexm(i, ev, 1, 1), std::complex<double>(0.0, 0.0));
    EXPECT_EQ(s.mass_par_averagedm(1, 1, 2), 0.0);
    EXPECT_EQ(s.energy_max, 0.42);
    // The matrix tables: slot 1 again, the real one at slot 0.
    EXPECT_EQ(sq3::linkedlist_matrixelements::linkedlistv.first(), 1);
    EXPECT_EQ(sq3::sparse_matrix::sparsev.last(), 1);
    EXPECT_EQ(sq3::sparse_matrix_real::sparsev.first(), 0);
    EXPECT_EQ(sq3::sparse_matrix_real::sparsev.last(), 0);
}

TEST_F(UpdateSg, SkippedVectorsStoreZeroRealStatesAfterAnUpdateThatSolved) {
    // The real solve array of the one-dimensional path keeps its storage from
    // one update to the next: an update whose vectors are all skipped stores
    // zero wave functions, not the states of the update before.
    build({1, 1, 1, 1});
    const int G = g::dim_qrv(1);
    auto& s = electrons();
    ASSERT_FALSE(s.psi_complexm.allocated());
    ASSERT_TRUE(s.psi_realm.allocated());
    const auto solved = run_stopping([this] { us::update_sg(1, phi, "el"); });
    ASSERT_FALSE(solved.did_stop) << solved.out;
    double sum = 0;
    for (int i = 1; i <= G; ++i)
        sum += std::abs(s.psi_realm(i, 1, 1, 1));
    ASSERT_GT(sum, 0.0);
    sq3::superlattice::superlattice1dl = true;
    sq3::control_numeric::superlatticeoptionc = "100-only";
    s.k_sl_xV(1) = -0.2;
    const auto skipped = run_stopping([this] { us::update_sg(1, phi, "el"); });
    ASSERT_FALSE(skipped.did_stop) << skipped.out;
    EXPECT_EQ(count(skipped.out, " (skip Schroedinger equation)"), 1) << skipped.out;
    for (int ev = 1; ev <= s.num_ev; ++ev)
        for (int i = 1; i <= G; ++i)
            EXPECT_EQ(s.psi_realm(i, ev, 1, 1), 0.0) << ev << " " << i;
}

TEST_F(UpdateSg, PotentialEnergyOfTheOctants) {
    // The interface nodes keep the energy of each side; where the cluster
    // ends at an interface the inside side serves both octants.
    struct row {
        std::vector<int> clusters;
        int node;            // physical node, at an interface
        double lower, upper; // eV: band edge - phi of octants 1 and 2
    };
    const std::vector<row> rows = {
        {{1, 1, 1, 1}, 2, 1.8 - 0.1, 1.5 - 0.1},
        {{0, 1, 1, 1}, 2, 1.5 - 0.1, 1.5 - 0.1},
    };
    for (const row& r : rows) {
        sq3::run_state::reset_all();
        SgStore::SetUp();
        build(r.clusters);
        const int G = g::dim_qrv(1);
        sq3::array2<double> table({2, G}, -1.0);
        us::prepare_det_edge("el", 1, G, 1, phi, table);
        const int iqr = g::quantumreg_numm(r.node, 1, 1);
        ASSERT_GE(iqr, 1);
        EXPECT_NEAR(table(1, iqr), r.lower, 1e-12) << r.clusters[0];
        EXPECT_NEAR(table(2, iqr), r.upper, 1e-12) << r.clusters[0];
    }
}

TEST_F(UpdateSg, KVectorLookupAndDecision) {
    build({1, 1, 1, 1});
    auto& s = electrons();
    s.k_sl_xV(1) = 0.25;
    const auto k = us::get_kxkykz_values_of_k_vector("sg  ", 1, 1, 1, 1, 1);
    EXPECT_EQ(k.kx, 0.25);
    EXPECT_EQ(k.ky, 0.0);
    // No superlattice: K = 0 is solved, any other vector skipped.
    EXPECT_TRUE(us::decidetocalculate_k_vector("sg", 1, 1, 0.0, 0.0, 0.0));
    EXPECT_FALSE(us::decidetocalculate_k_vector("sg", 1, 1, 0.25, 0.0, 0.0));
    sq3::superlattice::superlattice1dl = true;
    sq3::control_numeric::superlatticeoptionc = "100-only";
    EXPECT_TRUE(us::decidetocalculate_k_vector("sg ", 1, 1, 0.25, 0.0, 0.0));
    EXPECT_FALSE(us::decidetocalculate_k_vector("sg", 1, 1, -0.25, 0.0, 0.0));

    // k.p in one dimension: the k-parallel selection at an excluded K.
    qs::kpchargev[0].qcv.assign(1, {});
    auto& kp = qs::kpchargev[0].qcv[0];
    struct row {
        const char* dispersion;
        const char* method;
        double ky, kz;
        bool calc;
    };
    const std::vector<row> rows = {
        {"01-00", "2D", 0.0, 0.0, false},        {"01-00", "1D", 0.0, 0.0, true},
        {"01-00", "2D", 0.0, 0.1, true},         {"01-10", "2D", 0.1, 0.0, true},
        {"01-10", "2D", 0.1, 0.1, false},        {"01-11", "2D", 0.0, 0.0, true},
        {"01-11", "2D", 0.1, 0.1 + 5e-11, true}, {"01-11", "2D", 0.1, 0.2, false},
        {"whole", "2D", 0.3, 0.1, true},
    };
    for (const row& r : rows) {
        sq3::control_output::kp_par_dispersionc = r.dispersion;
        kp.int_methodc = r.method;
        EXPECT_EQ(us::decidetocalculate_k_vector("kp", 1, 1, -0.25, r.ky, r.kz), r.calc)
            << r.dispersion << " " << r.method << " " << r.ky << " " << r.kz;
    }
    sq3::module_common_masks::domain_dimension = 2;
    EXPECT_TRUE(us::decidetocalculate_k_vector("kp", 1, 1, -0.25, -0.25, 0.3));
    sq3::module_common_masks::domain_dimension = 1;

    struct stop_row {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> lines;
    };
    const std::vector<stop_row> stops = {
        {"single-band k-parallel point",
         [] { us::get_kxkykz_values_of_k_vector("sg", 1, 1, 1, 1, 2); },
         {" Error Get_KxKyKz_values_of_k_vector: num_k_parallel /= 1. num_k_parallel =            2"}},
        {"lookup kind",
         [] { us::get_kxkykz_values_of_k_vector("xx", 1, 1, 1, 1, 1); },
         {" Error Get_KxKyKz_values_of_k_vector: SchroedingerC ill-defined. SchroedingerC = xx"}},
        {"decision kind",
         [] { us::decidetocalculate_k_vector("xx ", 1, 1, 0.0, 0.0, 0.0); },
         {" SchroedingerC = xx", " Error DecideToCalculate_k_vector: SchroedingerC ill-defined."}},
        {"dispersion",
         [] {
             sq3::control_output::kp_par_dispersionc = "01-01  ";
             us::decidetocalculate_k_vector("kp", 1, 1, 0.0, 0.0, 0.0);
         },
         {" KP_PAR_DISPERSIONC = 01-01",
          " Error DecideToCalculate_k_vector: KP_PAR_DISPERSIONC ill-defined."}},
    };
    for (const auto& r : stops) {
        const auto c = run_stopping(r.call);
        EXPECT_TRUE(c.did_stop) << r.what;
        for (const auto& l : r.lines)
            EXPECT_TRUE(has_line(c.out, l)) << r.what << ": " << l << "\n" << c.out;
    }
}

// The last node of a periodic axis is a node of its own, joined to the
// first by the link that closes the period (it repeats nothing): with every
// node in a box of one 2 nm cell (the ends mirror their cell, a periodic
// axis closes with one), a flat state's averaged mass is the mean of all the
// node masses under every boundary word and scheme. Before, finite
// differences left out the last node of a periodic axis as a repetition of
// the first, which made the subband densities of a period depend on where
// it starts.
TEST_F(UpdateSg, AveragedInPlaneMassWeighsEveryNodeOfAPeriodicAxis) {
    build({1, 1, 1, 1});
    const int G = g::dim_qrv(1);
    auto& s = electrons();
    s.psi_realm.fill(0.0);
    for (int i = 1; i <= G; ++i)
        s.psi_realm(i, 1, 1, 1) = 1.0;
    double all = 0.0, last = 0.0;
    for (int i = 1; i <= G; ++i) {
        const auto p = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, i);
        const double m = qm::getparallelmass("el", 1, 1, 1, p[0], p[1], p[2]);
        all += m;
        if (p[0] == g::n_1) last = m;
    }
    // The last node's mass differs from the mean of the others.
    ASSERT_GT(std::abs(last - (all - last) / (G - 1)), 1e-3);
    struct row {
        const char* boundary;
        bool box;
        double expected;
    };
    for (const row& r :
         std::vector<row>{{"dir", false, all / G}, {"per", false, all / G}, {"per", true, all / G}}) {
        qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0).boundary_codes[0][0] = r.boundary;
        sq3::control_numeric::boxintegrationl = r.box;
        sq3::sg_densities::setmassparallel_averaged(1, 1, 1, 1, 1, 1);
        EXPECT_NEAR(sq3::sg_densities::get_mass_par_averaged(1, 1, 1, 1, 1, 1), r.expected, 1e-12 * all)
            << r.boundary << " " << r.box;
    }
    const auto c = run_stopping([] { sq3::sg_densities::getmassparallel_averaged(1, 3, 1, 1, 1, "dir", 1); });
    EXPECT_TRUE(c.did_stop);
    EXPECT_TRUE(has_line(c.out, " Error GetMassParallel_averaged: charge ill-defined."));
}

TEST_F(UpdateSg, AveragedInPlaneMassOfStatesInOneMaterialIsItsMass) {
    // All GaAs: whatever the states look like and however the solver
    // normalised them, their averaged mass is the material's 0.067; so is
    // the mass of a state scaled afterwards.
    build({1, 1, 1, 1}, {1, 1, 1, 1});
    const auto solved = run_stopping([this] { us::update_sg(1, phi, "el"); });
    ASSERT_FALSE(solved.did_stop) << solved.out;
    auto& s = electrons();
    ASSERT_GE(s.num_ev, 1);
    for (int ev = 1; ev <= s.num_ev; ++ev)
        EXPECT_NEAR(sq3::sg_densities::get_mass_par_averaged(1, 1, 1, 1, ev, 1), 0.067, 1e-9) << ev;
    for (int i = 1; i <= g::dim_qrv(1); ++i)
        s.psi_realm(i, 1, 1, 1) *= 3.0;
    EXPECT_NEAR(sq3::sg_densities::getmassparallel_averaged(1, 1, 1, 1, 1, "dir", 1), 0.067, 1e-9);
}
