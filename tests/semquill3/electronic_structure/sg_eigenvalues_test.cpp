// The single-band eigenvalue driver end to end: the one-dimensional path on
// a cluster of the grid (coefficients, debug file, listing), the dense and
// banded solves of 2D clusters from the box-integration and the isotropic
// assembly against exact discrete energies, the hole end of the spectrum,
// the solver-name checks; the cluster parameters and the eigenvalue listing.
#include "sg_store_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "output/control_output.hpp"
#include "run_program.hpp"
#include "store_data/physical_data.hpp"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

using namespace sg_test;
using grid_test::has_line;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace cn = sq3::control_numeric;
namespace cs = sq3::mod_calculate_sg_eigenvalues;
using cplx = std::complex<double>;

namespace {

constexpr double t0 = 3.8099821; // hbar^2 / 2 m0, eV Angstrom^2
constexpr double pi = std::numbers::pi;
constexpr double e = 1.602176634e-19;

// Energy of mode n of the three-point operator on a uniform line whose zero
// boundary lies one spacing h (Angstrom) beyond its nodes, L = (nodes + 1) h.
double mode(int n, int nodes, double h, double m) {
    return 2 * t0 / (m * h * h) * (1 - std::cos(n * pi / (nodes + 1)));
}

} // namespace

class SgEigenvalues : public SgStore {
  protected:
    std::vector<double> phi;

    void SetUp() override {
        SgStore::SetUp();
        sq3::mod_parallel::use_one_blas_thread(); // as the programs run LAPACK
        sq3::derived_constants::h2b2m_evaa2 = t0;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
        cn::schroedinger1bandresidual1d = cn::schroedinger1bandresidual2d = 1e-6;
        cn::schroedinger1banditerations2d = 10;
    }

    // Every cell in cluster 1, one material (mass 0.067 for electrons, 0.1
    // for holes); band edges 1 eV (el), -0.2 eV (hl), phi 0.3 V: the
    // potential energies are 0.7 eV and -0.5 eV.
    void device2d(const std::vector<double>& x, const std::vector<double>& y,
                  std::vector<int> clusters = {}) {
        if (clusters.empty()) clusters.assign((x.size() - 1) * (y.size() - 1), 1);
        grid_test::mesh({{x, y}, {}, clusters});
        ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
        materials({"GaAs"});
        auto el = model(1, {1});
        el.dirs = {1, 1, 0};
        auto hl = model(2, {1});
        hl.dirs = {1, 1, 0};
        finish({el, hl});
        sq3::physical_data::e_cm.allocate({1, g::lengvecv}, 1.0 * e);
        sq3::physical_data::e_vm.allocate({3, g::lengvecv}, -0.2 * e);
    }

    // A line of cells (nm) with the given materials and cluster numbers; the
    // conduction band edge is 0.3 eV in material 2, 0 elsewhere.
    void device1d(const std::vector<double>& planes, const std::vector<int>& mats,
                  const std::vector<int>& clusters) {
        gamma_mass = {{1, 0.067}, {2, 0.092}};
        device(planes, mats, clusters, {"GaAs", "AlGaAs"});
        bands = {{1, one_band(1)}, {2, one_band(1)}};
        finish({model(1, {1}), model(2, {1})});
        sq3::physical_data::e_cm.allocate({1, g::lengvecv}, 0.0);
        sq3::physical_data::e_vm.allocate({3, g::lengvecv}, -1.0 * e);
        for (int a = 1; a <= g::lengvecv; ++a)
            sq3::physical_data::e_cm(1, a) = g::mat_numberv(a) == 2 ? 0.3 * e : 0.0;
        phi.assign(static_cast<std::size_t>(g::lengvecv), 0.0);
    }

    void materials(const std::vector<std::string>& names) {
        auto& info = sq3::module_type_material_info::material_info;
        info.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            sq3::type_material_info t;
            t.material_name = names[i];
            t.material_number = static_cast<int>(i + 1);
            info.push_back(t);
            bands[static_cast<int>(i + 1)] = one_band(1);
            if (!gamma_mass.count(static_cast<int>(i + 1))) gamma_mass[static_cast<int>(i + 1)] = 0.067;
        }
    }

    void finish(std::vector<sq3::type_qm_model> models) {
        sq3::mod_qm_models::qm_models = std::move(models);
        ASSERT_FALSE(
            run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); }).did_stop);
        phi.assign(static_cast<std::size_t>(g::lengvecv), 0.3);
        fresh_stores();
    }

    static void fresh_stores() {
        sq3::sparse_matrix::reset();
        sq3::sparse_matrix_real::reset();
        sq3::linkedlist_matrixelements::reset();
        sq3::sparse_matrix::allocatesparse(0, 0);
        sq3::sparse_matrix_real::allocatesparse_real(0, 0);
        sq3::linkedlist_matrixelements::allocatelinkedlist(0, 0);
    }

    struct solve_result {
        std::vector<double> E;
        sq3::farray<cplx, 2> psi;
        grid_test::stopped run;
    };

    solve_result solve(const std::string& charge, int num_ev, std::vector<std::string> words) {
        solve_result r;
        const int n = g::dim_qrv(1);
        r.E.assign(static_cast<std::size_t>(num_ev), 0.0);
        r.psi.allocate({n, num_ev});
        r.run = run_stopping([&] {
            cs::calculate_sg_eigenvalues(0, n, 1, 1, 1, num_ev, charge, phi, 0, 0, 0, words, r.E, r.psi);
        });
        return r;
    }

    // The same solve into real states; the run's lines in `out`.
    std::vector<double> solve_real(const std::string& charge, int num_ev, std::vector<std::string> words,
                                   sq3::farray<double, 2>& psi, std::string& out) {
        std::vector<double> E(static_cast<std::size_t>(num_ev), 0.0);
        psi.allocate({g::dim_qrv(1), num_ev});
        const auto run = run_stopping([&] {
            cs::calculate_sg_eigenvalues(0, g::dim_qrv(1), 1, 1, 1, num_ev, charge, phi, 0, 0, 0, words, E,
                                         psi);
        });
        EXPECT_FALSE(run.did_stop) << run.out << run.message;
        out = run.out;
        return E;
    }

    // Real states are the real parts of the complex ones, bit for bit, with
    // the same eigenvalues and lines.
    void expect_real_parts(const solve_result& r, const std::string& charge, std::vector<std::string> words) {
        sq3::farray<double, 2> psi;
        std::string out;
        const auto E = solve_real(charge, static_cast<int>(r.E.size()), std::move(words), psi, out);
        EXPECT_EQ(E, r.E);
        EXPECT_EQ(out, r.run.out);
        for (int j = 1; j <= psi.extent(2); ++j)
            for (int i = 1; i <= psi.extent(1); ++i)
                ASSERT_EQ(psi(i, j), r.psi(i, j).real()) << i << " " << j;
    }
};

TEST_F(SgEigenvalues, OneDimensionalPathSolvesTheClusterLine) {
    // 20 cells of 0.5 nm, all GaAs; the cluster's nodes see zero one cell outside.
    device1d(grid_test::even_planes(20, 0.5), std::vector<int>(20, 1), std::vector<int>(20, 1));
    cn::schroedinger1bandevsolv1d = "lapack";
    const int n = g::dim_qrv(1);
    const auto r = solve("el", 3, {"dir"});
    ASSERT_FALSE(r.run.did_stop) << r.run.out << r.run.message;
    for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(r.E[static_cast<std::size_t>(j - 1)], mode(j, n, 5.0, 0.067), 1e-10) << j;
    EXPECT_TRUE(has_line(r.run.out, " Eigenvalues (dir):")) << r.run.out;
    // The 1D path writes neither the residual nor the iteration line.
    EXPECT_FALSE(
        grid_test::has_line(r.run.out, sq3::out::sformat("(A,ES18.6)", {" Residual:        ", 1e-6})));
    double norm = 0;
    for (int i = 1; i <= n; ++i)
        norm += std::norm(r.psi(i, 1)) * (i == 1 || i == n ? 2.5 : 5.0);
    EXPECT_NEAR(norm, 1.0, 1e-12);
    // Holes: the highest states first (valence edge -1 eV, hole mass 0.1).
    const auto h = solve("hl", 2, {"dir"});
    ASSERT_FALSE(h.run.did_stop) << h.run.out;
    EXPECT_NEAR(h.E[0], -1.0 - mode(1, n, 5.0, 0.1), 1e-10);
    EXPECT_GT(h.E[0], h.E[1]);
    expect_real_parts(r, "el", {"dir"});
    expect_real_parts(h, "hl", {"dir"});
}

TEST_F(SgEigenvalues, DebugFileListsTheCoefficients) {
    device1d(grid_test::even_planes(6, 0.5), {1, 1, 2, 2, 1, 1}, std::vector<int>(6, 1));
    cn::schroedinger1bandevsolv1d = "lapack";
    const auto dir = test_support::fresh_dir("sg1d_debug");
    sq3::control_output::debugdirectoryc = dir.string() + "/";
    const auto file = dir / "SchroedingerEquationInput1D.dat";
    sq3::system_specific_module::debuglevel = 3;
    ASSERT_FALSE(solve("el", 1, {"dir"}).run.did_stop);
    EXPECT_FALSE(std::filesystem::exists(file));
    sq3::system_specific_module::debuglevel = 4;
    ASSERT_FALSE(solve("el", 1, {"dir"}).run.did_stop);
    std::ifstream f(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
        lines.push_back(l);
    const int n = g::dim_qrv(1);
    ASSERT_EQ(static_cast<int>(lines.size()), n + 1);
    EXPECT_EQ(lines[0], " QuantumGridPoint PotentialEnergy[eV] mass[m0] GridSpacing[nm]");
    std::istringstream second(lines[1]);
    int point = 0;
    double V = 0, m = 0, h = 0;
    second >> point >> V >> m >> h;
    EXPECT_EQ(point, 1);
    EXPECT_DOUBLE_EQ(m, 0.067);
    EXPECT_DOUBLE_EQ(h, 0.5); // 5 Angstrom written in nm
    // Fields of 11 and 16 characters; the blank of the next field ends the record.
    EXPECT_EQ(lines[1].size(), 11u + 3 * 16u + 1);
    // The last line: the point number and its potential energy only.
    EXPECT_EQ(lines.back().size(), 11u + 16u + 1);
    EXPECT_EQ(std::stoi(lines.back()), n);
    test_support::remove_scratch_dir(dir);
}

TEST_F(SgEigenvalues, TensorAssemblyDenseSolvesAgree) {
    // The anisotropic-mass assembly of a 5 x 3 cluster (an isotropic tensor
    // here) in its dense forms: the banded generalised solve, the full
    // scaled solve and the X drivers give the exact states of the box,
    // electrons ascending; holes the highest of the assembled matrix,
    // descending.
    device2d({1, 2, 3, 4, 5}, {1, 2, 3});
    cn::schroedmassanisotropic2dl = true;
    cn::schroedinger1bandresidual2d = 0.01;
    const int nx = 5, ny = 3;
    std::vector<double> exact;
    for (int a = 1; a <= nx; ++a)
        for (int b = 1; b <= ny; ++b)
            exact.push_back(mode(a, nx, 10, 1) + mode(b, ny, 10, 1));
    std::sort(exact.begin(), exact.end());
    std::vector<double> first_modulus;
    for (const std::string solver : {"laband", "lapack", "LAPACK-ZHBGVX", "LAPACK-ZHEEVX"}) {
        fresh_stores();
        cn::schroedinger1bandevsolv2d = solver;
        const auto r = solve("el", 4, {"dir", "dir"});
        ASSERT_FALSE(r.run.did_stop) << solver << r.run.out << r.run.message;
        EXPECT_TRUE(has_line(r.run.out, " Eigenvalues (dir dir):")) << r.run.out;
        EXPECT_TRUE(has_line(r.run.out, sq3::out::sformat("(A,ES18.6)", {" Residual:        ", 0.001})));
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(r.E[j], 0.7 + exact[j] / 0.067, 1e-10) << solver << j;
        // The same ground state, normalised with the cluster's box volumes.
        std::vector<double> modulus;
        double norm = 0;
        for (int i = 1; i <= r.psi.extent(1); ++i) {
            modulus.push_back(std::abs(r.psi(i, 1)));
            norm += std::norm(r.psi(i, 1)) * g::qcv(1).norm_sgv(i);
        }
        EXPECT_NEAR(norm, 1.0, 1e-12) << solver;
        if (first_modulus.empty()) first_modulus = modulus;
        for (std::size_t i = 0; i < modulus.size(); ++i)
            EXPECT_NEAR(modulus[i], first_modulus[i], 1e-8) << solver;

        const auto h = solve("hl", 4, {"dir", "dir"});
        ASSERT_FALSE(h.run.did_stop) << solver << h.run.out << h.run.message;
        for (std::size_t j = 0; j < 4; ++j) // the kinetic energy scales with 1/m
            EXPECT_NEAR(h.E[j], -0.5 - exact[j] / 0.1, 1e-10) << solver << j;
    }
}

TEST_F(SgEigenvalues, BoxIntegratedBandSolveGivesTheLowestStatesAscending) {
    // The box stencil reads the conduction band edge of each cell from the
    // material's record: one zincblende binary with its edge at 1 eV. The
    // cluster keeps off the domain boundary: cells 2-5 along x, 2-3 along y.
    std::vector<int> clusters;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 6; ++i)
            clusters.push_back(i >= 2 && i <= 5 && j >= 2 && j <= 3 ? 1 : 0);
    device2d(grid_test::even_planes(6, 1.0), grid_test::even_planes(4, 1.0), clusters);
    auto& info = sq3::module_type_material_info::material_info;
    info[0].material_model_number = 1;
    info[0].nth_model = 1;
    sq3::type_binary_zb_dflt record;
    record.conduction_bands = 1;
    record.conduction_band_energies = {1.0};
    record.conduction_band_degeneracies = {2};
    record.absolute_deformation_potentials_cbs = {-7.0};
    record.uniax_cb_deformation_potentials = {0.0};
    record.number_of_minima_of_cband = {1};
    record.conduction_band_minima = {sq3::band_minima{{sq3::kinfo{}}}};
    sq3::material_models::binary_zb_dflt = {record};
    sq3::mod_belongs_to_cluster::belongs_to_cluster.assign(
        static_cast<std::size_t>(sq3::define_geometry::n_material_points), 1);
    sq3::module_cluster_to_material::cluster_to_material = {1};
    auto nb = std::make_unique<nbs::new_material_band_struc>();
    nb->material.resize(1);
    nb->material[0].num_new_bands = 1;
    nb->material[0].new_band.resize(1);
    nb->material[0].new_band[0].num_minima = 1;
    nb->material[0].new_band[0].minima = {{1, 1, 2}};
    nbs::new_mat_band_struc = std::move(nb);
    cn::varshniparametersonl = false; // the edge as recorded
    cn::boxintegrationl = true;
    // With one mass on a uniform grid the box stencil is the five-point one:
    // the states of the 5 x 3 cluster, zero on the nodes around it.
    ASSERT_EQ(g::dim_qrv(1), 15);
    std::vector<double> exact;
    for (int a = 1; a <= 5; ++a)
        for (int b = 1; b <= 3; ++b)
            exact.push_back(0.7 + (mode(a, 5, 10, 1) + mode(b, 3, 10, 1)) / 0.067);
    std::sort(exact.begin(), exact.end());
    std::vector<double> first, first_modulus;
    for (const std::string solver : {"laband", "LAPACK-ZHBGVX", "lapack", "LAPACK-ZHEEVX"}) {
        fresh_stores();
        cn::schroedinger1bandevsolv2d = solver;
        const auto r = solve("el", 4, {"dir", "dir"});
        ASSERT_FALSE(r.run.did_stop) << solver << r.run.out << r.run.message;
        for (std::size_t j = 1; j < 4; ++j)
            EXPECT_LT(r.E[j - 1], r.E[j] + 1e-12) << solver;
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(r.E[j], exact[j], 1e-10) << solver << j;
        // Normalised with the box volumes, h^2 = 100 Angstrom^2 each.
        std::vector<double> modulus;
        double norm = 0;
        for (int i = 1; i <= r.psi.extent(1); ++i) {
            modulus.push_back(std::abs(r.psi(i, 1)));
            norm += std::norm(r.psi(i, 1)) * 100;
        }
        EXPECT_NEAR(norm, 1.0, 1e-12) << solver;
        if (first.empty()) {
            first = r.E;
            first_modulus = modulus;
        }
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_NEAR(r.E[j], first[j], 1e-10) << solver;
        for (std::size_t i = 0; i < modulus.size(); ++i)
            EXPECT_NEAR(modulus[i], first_modulus[i], 1e-8) << solver;
        // The real form of the two-dimensional path solves in complex.
        fresh_stores();
        expect_real_parts(r, "el", {"dir", "dir"});
    }
}

TEST_F(SgEigenvalues, IsotropicComplexAssemblyIsSolvedDensely) {
    // A magnetic field of strength 0 makes the isotropic assembly complex;
    // the dense solvers build their matrix from the sparse one. The discrete
    // states of the 5 x 3 box are products of the line modes.
    device2d({1, 2, 3, 4, 5}, {1, 2, 3});
    sq3::magnetic_field::magneticl = true;
    const int nx = 5, ny = 3;
    ASSERT_EQ(g::dim_qrv(1), nx * ny);
    std::vector<double> exact;
    for (int a = 1; a <= nx; ++a)
        for (int b = 1; b <= ny; ++b)
            exact.push_back(mode(a, nx, 10, 1) + mode(b, ny, 10, 1));
    std::sort(exact.begin(), exact.end());
    // FEASTd searches the window from the band edge up by the cutoff (holes
    // down): half-way between the third and the fourth state; its subspace
    // is three times the states asked for.
    cn::schroedingerchearnelcutoff = (exact[2] + exact[3]) / 2 / 0.067;
    cn::schroedingerchearnhlcutoff = (exact[2] + exact[3]) / 2 / 0.1;
    for (const std::string solver : {"lapack", "laband", "LAPACK-ZHEEVX", "FEASTd"}) {
        fresh_stores();
        cn::schroedinger1bandevsolv2d = solver;
        const auto r = solve("el", 3, {"dir", "dir"});
        if (solver == "FEASTd") {
            EXPECT_TRUE(has_line(r.run.out, " Emax =        Emin + 'schroedinger-chearn-el-cutoff' ="));
            EXPECT_TRUE(has_line(r.run.out, " # eigenvalues found / subspace dimension:        3 /        9"))
                << r.run.out;
        }
        ASSERT_FALSE(r.run.did_stop) << solver << r.run.out << r.run.message;
        const auto h = solve("hl", 3, {"dir", "dir"});
        ASSERT_FALSE(h.run.did_stop) << solver << h.run.out << h.run.message;
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(r.E[j], 0.7 + exact[j] / 0.067, 1e-10) << solver << j;
            EXPECT_NEAR(h.E[j], -0.5 - exact[j] / 0.1, 1e-10) << solver << j;
        }
        // Normalised with the box volumes of the cluster.
        double norm = 0;
        for (int i = 1; i <= nx * ny; ++i)
            norm += std::norm(r.psi(i, 2)) * g::qcv(1).norm_sgv(i);
        EXPECT_NEAR(norm, 1.0, 1e-12) << solver;
        // The matrix is not left in the sparse store.
        EXPECT_TRUE(sq3::sparse_matrix::sparsev(0).sa.empty()) << solver;
    }
}

TEST_F(SgEigenvalues, JacobiDavidsonGivesTheStatesOfTheBox) {
    // The 14 x 10 cluster with the sparse isotropic assembly, real (no
    // magnetic field) and complex (field of strength 0): the Jacobi-Davidson
    // branch finds the lowest electron states ascending and the highest hole
    // states descending, the products of the line modes, and leaves no
    // matrix in the store.
    std::vector<double> x, y;
    for (int i = 1; i <= 14; ++i)
        x.push_back(i);
    for (int i = 1; i <= 10; ++i)
        y.push_back(i);
    device2d(x, y);
    ASSERT_EQ(g::dim_qrv(1), 140);
    std::vector<double> exact;
    for (int a = 1; a <= 14; ++a)
        for (int b = 1; b <= 10; ++b)
            exact.push_back(mode(a, 14, 10, 1) + mode(b, 10, 10, 1));
    std::sort(exact.begin(), exact.end());
    cn::schroedinger1bandevsolv2d = "Jacobi-Davidson";
    cn::schroedinger1banditerations2d = 1000;
    for (bool magnetic : {false, true}) {
        fresh_stores();
        sq3::magnetic_field::magneticl = magnetic;
        const auto r = solve("el", 4, {"dir", "dir"});
        ASSERT_FALSE(r.run.did_stop) << magnetic << r.run.out << r.run.message;
        EXPECT_TRUE(has_line(r.run.out, " Jacobi-Davidson output:"));
        EXPECT_TRUE(has_line(r.run.out, " num_ev_converged           4")) << r.run.out;
        const auto h = solve("hl", 4, {"dir", "dir"});
        ASSERT_FALSE(h.run.did_stop) << magnetic << h.run.out << h.run.message;
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(r.E[j], 0.7 + exact[j] / 0.067, 1e-9) << magnetic << j;
            EXPECT_NEAR(h.E[j], -0.5 - exact[j] / 0.1, 1e-9) << magnetic << j;
        }
        double norm = 0;
        for (int i = 1; i <= 140; ++i)
            norm += std::norm(r.psi(i, 1)) * g::qcv(1).norm_sgv(i);
        EXPECT_NEAR(norm, 1.0, 1e-12);
        EXPECT_TRUE(sq3::sparse_matrix::sparsev(0).sa.empty());
        EXPECT_TRUE(sq3::sparse_matrix_real::sparsev(0).sa.empty());
    }
}

TEST_F(SgEigenvalues, FilteredArnoldiAndItJamGiveTheStatesOfTheBox) {
    // The 14 x 10 cluster as above: "chearn" (real and complex) with the
    // cutoff half-way between the fourth and the fifth state, and "it_jam"
    // (complex only; its outer test stops on the change between sweeps, some
    // 3e-8 eV from the states here) find the lowest electron states ascending and the
    // highest hole states descending, and leave no matrix in the store.
    std::vector<double> x, y;
    for (int i = 1; i <= 14; ++i)
        x.push_back(i);
    for (int i = 1; i <= 10; ++i)
        y.push_back(i);
    device2d(x, y);
    std::vector<double> exact;
    for (int a = 1; a <= 14; ++a)
        for (int b = 1; b <= 10; ++b)
            exact.push_back(mode(a, 14, 10, 1) + mode(b, 10, 10, 1));
    std::sort(exact.begin(), exact.end());
    cn::schroedingerchearnelcutoff = (exact[3] + exact[4]) / 2 / 0.067;
    cn::schroedingerchearnhlcutoff = (exact[3] + exact[4]) / 2 / 0.1;
    cn::schroedinger1banditerations2d = 1000;
    struct row {
        std::string solver;
        bool magnetic;
        std::string line;
        double tol;
    };
    for (const row& c : {row{"chearn", false, " Chebychev-Arnoldi (real/ARPACK) output:", 1e-9},
                         row{"chearn", true, " Chebychev-Arnoldi (complex/ARPACK) output:", 1e-9},
                         row{"it_jam", true, " it_jam solver output:", 1e-7}}) {
        const std::string what = c.solver + (c.magnetic ? " complex" : " real");
        fresh_stores();
        sq3::magnetic_field::magneticl = c.magnetic;
        cn::schroedinger1bandevsolv2d = c.solver;
        const auto r = solve("el", 4, {"dir", "dir"});
        ASSERT_FALSE(r.run.did_stop) << what << r.run.out << r.run.message;
        EXPECT_TRUE(has_line(r.run.out, c.line)) << what;
        const auto h = solve("hl", 4, {"dir", "dir"});
        ASSERT_FALSE(h.run.did_stop) << what << h.run.out << h.run.message;
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(r.E[j], 0.7 + exact[j] / 0.067, c.tol) << what << j;
            EXPECT_NEAR(h.E[j], -0.5 - exact[j] / 0.1, c.tol) << what << j;
        }
        double norm = 0;
        for (int i = 1; i <= 140; ++i)
            norm += std::norm(r.psi(i, 1)) * g::qcv(1).norm_sgv(i);
        EXPECT_NEAR(norm, 1.0, 1e-12) << what;
        EXPECT_TRUE(sq3::sparse_matrix::sparsev(0).sa.empty()) << what;
        EXPECT_TRUE(sq3::sparse_matrix_real::sparsev(0).sa.empty()) << what;
        EXPECT_EQ(sq3::mod_calculate_sg_eigenvalues::unconverged_solves, 0) << what;
    }
}

TEST_F(SgEigenvalues, SolverNamesOutsideTheBranchesStop) {
    device2d(grid_test::even_planes(4, 1.0), grid_test::even_planes(3, 1.0));
    const std::string real_solvers =
        "arpack, Jacobi-Davidson or chearn (real wave functions: a single-band "
        "equation without box-integration, anisotropic masses, magnetic field or "
        "superlattice).";
    const struct {
        bool complexL;
        std::string solver, charge;
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        // The stop's text, then the line that names the setting and what the
        // path of real wave functions takes.
        {false,
         "lapack",
         "el",
         {" SchroedingerEvSolvC = lapack"},
         "Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (2).\nThe eigensolver is "
         "'schroedinger-1band-ev-solv' = lapack, the default ($numeric-control does not give it for this "
         "dimension); this solve takes " +
             real_solvers},
        {false,
         "it_jam",
         "el",
         {" SchroedingerEvSolvC = it_jam"},
         "Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (2).\nThe eigensolver is "
         "'schroedinger-1band-ev-solv' = it_jam, the default ($numeric-control does not give it for this "
         "dimension); this solve takes " +
             real_solvers},
        {true,
         "LAPACK-DSYEVX",
         "el",
         {" SchroedingerEvSolvC = LAPACK-DSYEVX"},
         "Error calculate_sg_eigenvalues: SchroedingerEvSolvC ill-defined (1).\nThe eigensolver is "
         "'schroedinger-1band-ev-solv' = LAPACK-DSYEVX, the default ($numeric-control does not give it for "
         "this "
         "dimension); this solve takes arpack, Jacobi-Davidson, it_jam, chearn, laband and in one dimension "
         "lapack, LAPACK-ZHEEVX, LAPACK-ZHBGVX and FEASTd (complex wave functions: box-integration, "
         "anisotropic masses, magnetic field or superlattice)."},
        {true, "FEASTr", "el", {}, "'FEASTr' not implemented yet."},
        // Real wave functions: the reverse-communication loop serves the
        // product requests and ends at the first linear solve.
        {false,
         "FEASTr",
         "el",
         {" FEAST (rci): ijob =           40", " FEAST (rci): ijob =           10",
          " FEAST (rci): ijob =           11"},
         "Error FEASTr: CASE ill-defined."},
        {true, "lapack", "xx", {}, "Error calculate_sg_eigenvalues: chargeC ill-defined."},
    };
    for (const auto& c : cases) {
        fresh_stores(); // a stop leaves the assembled matrix behind
        sq3::magnetic_field::magneticl = c.complexL;
        cn::schroedinger1bandevsolv2d = c.solver;
        const auto r = solve(c.charge, 2, {"dir", "dir"});
        EXPECT_TRUE(r.run.did_stop) << c.solver;
        EXPECT_EQ(r.run.message, c.message) << c.solver << r.run.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.run.out, l)) << c.solver << "\n" << r.run.out;
    }
}

TEST_F(SgEigenvalues, ResidualAndIterationSettings) {
    device2d(grid_test::even_planes(4, 1.0), grid_test::even_planes(3, 1.0));
    sq3::magnetic_field::magneticl = true;
    const std::string warning =
        " Max. no. of iterations should be around 10 for Chebychev-Arnoldi ('chearn').";
    const struct {
        std::string solver;
        double residual;
        int iterations;
        double shown;
        bool warned;
    } cases[] = {{"lapack", 0.01, 10, 0.001, false},
                 {"lapack", 1e-6, 10, 1e-6, false},
                 {"lapack", std::numeric_limits<double>::quiet_NaN(), 10, 0.001, false},
                 {"chearn", 1e-6, 11, 1e-6, true},
                 {"chearn", 1e-6, 10, 1e-6, false}};
    for (const auto& c : cases) {
        fresh_stores();
        cn::schroedinger1bandevsolv2d = c.solver;
        cn::schroedinger1bandresidual2d = c.residual;
        cn::schroedinger1banditerations2d = c.iterations;
        const auto r = solve("el", 2, {"dir", "dir"});
        EXPECT_TRUE(has_line(r.run.out, sq3::out::sformat("(A,ES18.6)", {" Residual:        ", c.shown})))
            << r.run.out;
        EXPECT_TRUE(has_line(r.run.out, sq3::out::sformat("(A,I10)", {" Max. iterations: ", c.iterations})));
        EXPECT_EQ(has_line(r.run.out, warning), c.warned) << c.solver << c.iterations;
    }
}

TEST_F(SgEigenvalues, ClusterParametersOfALine) {
    // GaAs well between AlGaAs cells, 0.5 nm cells; the cluster leaves out
    // the first cell, so its first point is an interface point with only its
    // right cell inside.
    device1d(grid_test::even_planes(6, 0.5), {2, 1, 1, 2, 2, 1}, {0, 1, 1, 1, 1, 1});
    const int n = g::dim_qrv(1);
    ASSERT_EQ(n, 6);
    std::vector<double> V(static_cast<std::size_t>(n)), m(static_cast<std::size_t>(n - 1)),
        h(static_cast<std::size_t>(n - 1));
    const auto r = run_stopping([&] { cs::getparametersforschroedinger(n, 1, 1, 1, "el", phi, V, m, h); });
    ASSERT_FALSE(r.did_stop) << r.out << r.message;
    const std::vector<double> expected_V{0.0, 0.0,  0.15,
                                         0.3, 0.15, 0.0}; // interfaces average their two sides
    for (std::size_t i = 0; i < V.size(); ++i)
        EXPECT_NEAR(V[i], expected_V[i], 1e-12) << i;
    const std::vector<double> expected_m{0.067, 0.067, 0.092, 0.092, 0.067};
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_NEAR(m[i], expected_m[i], 1e-12) << i;
        EXPECT_NEAR(h[i], 5.0, 1e-12);
    }
    // The sizes are checked in order, each naming what it expected.
    std::vector<double> wrong_m(static_cast<std::size_t>(n));
    const auto bad =
        run_stopping([&] { cs::getparametersforschroedinger(n, 1, 1, 1, "el", phi, V, wrong_m, h); });
    EXPECT_TRUE(bad.did_stop);
    EXPECT_TRUE(has_line(bad.out, " Error GetParametersForSchroedinger: SIZE(massV)            /= dim_qc-1"));
    EXPECT_TRUE(
        has_line(bad.out, sq3::fortran_format::free_format({"SIZE(massV) = ", n, ", dim_qc-1 = ", n - 1})))
        << bad.out;
    phi.pop_back();
    EXPECT_TRUE(
        has_line(run_stopping([&] { cs::getparametersforschroedinger(n, 1, 1, 1, "el", phi, V, m, h); }).out,
                 " Error GetParametersForSchroedinger: phiV has wrong size."));
}

TEST_F(SgEigenvalues, CellMassesFromTheOctantTable) {
    sq3::farray<char, 2> inside({4, 2});
    sq3::farray<double, 2> masses({4, 2});
    inside(1, 2) = inside(2, 1) = 1; // cell 1: both sides
    masses(1, 2) = 0.067;
    masses(2, 1) = 0.092;
    inside(2, 2) = 1; // cell 2: only the right octant of point 2
    masses(2, 2) = 0.1;
    inside(4, 1) = 1; // cell 3: only the left octant of point 4
    masses(4, 1) = 0.2;
    std::vector<double> m(3);
    ASSERT_FALSE(run_stopping([&] { cs::detail::cell_masses(inside, masses, m); }).did_stop);
    EXPECT_NEAR(m[0], 0.0795, 1e-15);
    EXPECT_EQ(m[1], 0.1);
    EXPECT_EQ(m[2], 0.2);
    inside(4, 1) = 0;
    const auto r = run_stopping([&] { cs::detail::cell_masses(inside, masses, m); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(
        has_line(r.out, " Error GetParametersForSchroedinger: Internal inconsistency for effective masses."));
    EXPECT_TRUE(
        has_line(r.out, " It means that this point is not contained inside any the quantum cluster."));
}

TEST_F(SgEigenvalues, TwoDimensionalClustersHaveNoOctantMasses) {
    device2d(grid_test::even_planes(4, 1.0), grid_test::even_planes(3, 1.0));
    const int n = g::dim_qrv(1);
    std::vector<double> V(static_cast<std::size_t>(n)), m(static_cast<std::size_t>(n - 1)),
        h(static_cast<std::size_t>(n - 1));
    const auto r = run_stopping([&] { cs::getparametersforschroedinger(n, 1, 1, 1, "el", phi, V, m, h); });
    EXPECT_EQ(r.message, "Error MapMassesOnOctants: 3D not implemented yet.");
    EXPECT_NEAR(V[0], 0.7, 1e-12); // the potential came first
}

TEST_F(SgEigenvalues, ListingOfEigenvalues) {
    namespace pk = sq3::mod_calculate_kp_eigenvalues;
    std::vector<double> values(150);
    for (int i = 1; i <= 150; ++i)
        values[static_cast<std::size_t>(i - 1)] = i;
    const auto listed = [](const std::string& out) {
        std::istringstream s(out.substr(out.find('\n') + 1));
        std::vector<int> v;
        for (double x; s >> x;)
            v.push_back(static_cast<int>(x));
        return v;
    };
    const struct {
        int num_ev;
        std::optional<bool> reverse;
        int first, last;
    } cases[] = {{150, std::nullopt, 1, 100}, {150, true, 150, 51}, {30, true, 30, 1}, {30, false, 1, 30}};
    const std::vector<std::string> dir{"dir"};
    for (const auto& c : cases) {
        const auto r = run_stopping([&] { pk::printeigenvaluestoscreen(dir, c.num_ev, values, c.reverse); });
        ASSERT_FALSE(r.did_stop);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), " Eigenvalues (dir):");
        const auto v = listed(r.out);
        ASSERT_EQ(static_cast<int>(v.size()), std::abs(c.last - c.first) + 1) << c.num_ev;
        EXPECT_EQ(v.front(), c.first);
        EXPECT_EQ(v.back(), c.last);
    }
    const std::vector<std::string> three{"per", "per", "dir"}, none;
    EXPECT_TRUE(has_line(run_stopping([&] { pk::printeigenvaluestoscreen(three, 1, values); }).out,
                         " Eigenvalues (per per dir):"));
    const auto bad = run_stopping([&] { pk::printeigenvaluestoscreen(none, 1, values); });
    EXPECT_TRUE(bad.did_stop);
    EXPECT_TRUE(has_line(bad.out, sq3::fortran_format::free_format(
                                      {"Error PrintEigenvaluesToScreen: dim ill-defined. dim = ", 0})));
    const std::vector<double> empty;
    const auto short_list = run_stopping([&] { pk::printeigenvaluestoscreen(dir, 0, empty); });
    EXPECT_TRUE(short_list.did_stop);
    EXPECT_TRUE(
        has_line(short_list.out, " Error PrintEigenvaluesToScreen: num_ev_out_min/max > SIZE(eigenvaluesV)"));
    const std::vector<std::string> two{"dir", "per"};
    const auto all = run_stopping([&] {
        pk::printeigenvaluestoscreen2(two, std::vector<double>{0.25, -1.5});
    });
    EXPECT_TRUE(has_line(all.out, " Eigenvalues (dir per):"));
    EXPECT_TRUE(has_line(all.out, sq3::out::sformat("(1000(\" \", EN22.12))", {0.25, -1.5}))) << all.out;
}
