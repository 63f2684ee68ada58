// The isotropic single-band Hamiltonian of a 2D cluster: stencil shape at
// boundaries, octant masses, Bloch vector and carrier sign, one- and
// two-pass assembly, and the lowest state of a box against its analytic
// energy with second-order convergence.
#include "sg_store_fixture.hpp"

#include "CBR/cbr_data.hpp"

#include "control_routines/control_magnetic.hpp"
#include "electronic_structure/schroedinger_equation/mod_discretize_sg.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg_mat.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "store_data/physical_data.hpp"

#include "common/system_specific_module.hpp"
#include "output/control_output.hpp"
#include "run_program.hpp"
#include "text_edit.hpp"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace sg_test;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace ss = sq3::mod_setup_sg;
using cplx = std::complex<double>;

namespace {

// Upper-triangle entries of a stored matrix as (row, column, value).
struct entry {
    int row, column;
    cplx value;
};

template <class R> std::vector<entry> entries_of(const R& m) {
    std::vector<entry> r;
    const int n = m.ija[0] - 2;
    for (int i = 1; i <= n; ++i) {
        r.push_back({i, i, cplx(m.sa[static_cast<std::size_t>(i - 1)])});
        for (int p = m.ija[static_cast<std::size_t>(i - 1)]; p < m.ija[static_cast<std::size_t>(i)]; ++p)
            r.push_back(
                {i, m.ija[static_cast<std::size_t>(p - 1)], cplx(m.sa[static_cast<std::size_t>(p - 1)])});
    }
    return r;
}

} // namespace

class SetupSg : public SgStore {
  protected:
    std::vector<double> phi;
    std::vector<double> diag;
    double reference = 0;
    std::vector<entry> stored;
    std::string printed;

    void SetUp() override {
        SgStore::SetUp();
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        sq3::mod_physical_constants::reduced_planck_constant = 1.054571817e-34;
    }

    // A 2D device of the given planes (nm), every cell in cluster 1; cell
    // materials optional. Band edges 1 eV (el) and -0.2 eV (hl), phi 0.3 V.
    // With `z` planes the device is 3D.
    void box(const std::vector<double>& x, const std::vector<double>& y, std::vector<int> materials = {},
             const std::vector<double>& z = {}) {
        std::vector<std::vector<double>> planes{x, y};
        std::size_t cells = (x.size() - 1) * (y.size() - 1);
        if (!z.empty()) {
            planes.push_back(z);
            cells *= z.size() - 1;
        }
        grid_test::mesh({planes, materials, std::vector<int>(cells, 1)});
        ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
        int nm = materials.empty() ? 1 : *std::max_element(materials.begin(), materials.end());
        auto& info = sq3::module_type_material_info::material_info;
        info.clear();
        for (int m = 1; m <= nm; ++m) {
            sq3::type_material_info t;
            t.material_name = "GaAs";
            t.material_number = m;
            info.push_back(t);
            bands[m] = one_band(1);
            if (!gamma_mass.count(m)) gamma_mass[m] = 0.067;
        }
        auto el = model(1, {1});
        el.dirs = {1, 1, z.empty() ? 0 : 1};
        auto hl = model(2, {1});
        hl.dirs = el.dirs;
        sq3::mod_qm_models::qm_models = {el, hl};
        ASSERT_NO_FATAL_FAILURE(flat_band_states(phi));
        sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    }

    // Assembles matrix 1 and keeps its entries; false when the run stopped.
    grid_test::stopped assemble(std::vector<std::string> words, std::array<double, 3> K = {0, 0, 0},
                                std::string charge = "el") {
        const int n = g::dim_qrv(1);
        diag.assign(static_cast<std::size_t>(n), -1);
        const auto r = run_stopping(
            [&] { ss::setup_sg(1, 2, 1, 1, 1, charge, phi, K[0], K[1], K[2], words, diag, reference); });
        stored.clear();
        if (!r.did_stop) {
            if (sq3::quantum_models::psi_complexl()) {
                stored = entries_of(sq3::sparse_matrix::sparsev(1));
                sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
            } else {
                stored = entries_of(sq3::sparse_matrix_real::sparsev(1));
                sq3::sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
            }
        }
        printed = r.out;
        return r;
    }

    // The number at the end of the printed line that starts with the label.
    long printed_number(const std::string& label) const {
        const auto at = printed.find(label);
        if (at == std::string::npos) return -1;
        return std::stol(printed.substr(at + label.size(), printed.find('\n', at) - at - label.size()));
    }
    int point(int i, int j, int k = 1) const {
        return sq3::structure_functions::get_numqc_iqc_from_ijk_phys(i, j, k)[1];
    }
    std::vector<entry> row(int r) const {
        std::vector<entry> v;
        for (const auto& e : stored)
            if (e.row == r) v.push_back(e);
        return v;
    }
    cplx diagonal(int r) const { return row(r).at(0).value; }
    // Full Hermitian matrix-vector product of the stored upper triangle.
    std::vector<cplx> apply(const std::vector<cplx>& x) const {
        std::vector<cplx> y(x.size());
        for (const auto& e : stored) {
            const auto r = static_cast<std::size_t>(e.row - 1), c = static_cast<std::size_t>(e.column - 1);
            y[r] += e.value * x[c];
            if (r != c) y[c] += std::conj(e.value) * x[r];
        }
        return y;
    }
};

TEST_F(SetupSg, BoundaryRowsOfAThreeByThreeCluster) {
    box({0, 1, 2}, {0, 1, 2});
    const double c = sq3::derived_constants::h2b2m_evaa2, m = 0.067, h = 10.0; // Angstrom
    // Uniform h: every link coupling is W G / (m h) = 2c (2h) / (m h).
    const double link = 2 * c * 2 * h / (m * h), V = 0.7, B = 4 * h * h;
    ASSERT_FALSE(assemble({"dir", "dir"}).did_stop) << printed;
    const int centre = point(2, 2), corner = point(3, 3);
    ASSERT_EQ(row(centre).size(), 3u);
    EXPECT_EQ(row(centre)[1].column, point(3, 2));
    EXPECT_EQ(row(centre)[2].column, point(2, 3));
    EXPECT_NEAR(row(centre)[1].value.real(), -link, 1e-9 * link);
    EXPECT_EQ(row(corner).size(), 1u);
    for (int r = 1; r <= 9; ++r) // the missing outside neighbours count as couplings
        EXPECT_NEAR(diagonal(r).real(), V * B + 4 * link, 1e-9 * link) << r;
    for (double d : diag)
        EXPECT_NEAR(d, 1 / std::sqrt(B), 1e-15);
    EXPECT_NEAR(reference, V, 1e-12);
    EXPECT_TRUE(grid_test::has_line(printed, " Setup 1x1 Schroedinger matrix (el): (counting elements...)"));
    EXPECT_TRUE(grid_test::has_line(printed, " Setup 1x1 Schroedinger matrix (el): dim =        9"));

    ASSERT_FALSE(assemble({"neu", "neu"}).did_stop) << printed;
    EXPECT_NEAR(diagonal(corner).real(), V * B + 2 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(point(1, 1)).real(), V * B + 2 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(point(2, 1)).real(), V * B + 3 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(centre).real(), V * B + 4 * link, 1e-9 * link);

    // Holes: negative masses flip the kinetic part; the reference is the highest energy.
    ASSERT_FALSE(assemble({"dir", "dir"}, {0, 0, 0}, "hl").did_stop) << printed;
    EXPECT_NEAR(diagonal(centre).real(), -0.5 * B - 4 * link * 0.067 / 0.1, 1e-9 * link);
    EXPECT_NEAR(reference, -0.5, 1e-12);
}

TEST_F(SetupSg, CbrMainRegionIsOpenAtItsLeadContacts) {
    box({0, 1, 2}, {0, 1, 2});
    const double c = sq3::derived_constants::h2b2m_evaa2, m = 0.067, h = 10.0;
    const double link = 2 * c * 2 * h / (m * h), V = 0.7, B = 4 * h * h;
    // A lead along x touches the column x = 1 of the main region 1.
    sq3::control_cbr::calculatecbr_l = true;
    sq3::control_cbr::main_qr_num = 1;
    sq3::cbr_mod::cbr_leadv.resize(1);
    sq3::cbr_mod::lead(1).propagation_direction = 1;
    sq3::cbr_mod::grid_to_contact.allocate({9}, 0);
    for (int j = 1; j <= 3; ++j)
        sq3::cbr_mod::grid_to_contact(point(1, j)) = 1;
    ASSERT_FALSE(assemble({"neu", "neu"}).did_stop) << printed;
    EXPECT_TRUE(
        grid_test::has_line(printed, " Special boundary conditions for CBR (Schroedinger equation):"));
    // Contact points miss their lower x neighbour with a Neumann word, every
    // other missing neighbour is Dirichlet whatever the model says.
    EXPECT_NEAR(diagonal(point(1, 2)).real(), V * B + 3 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(point(1, 1)).real(), V * B + 3 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(point(3, 3)).real(), V * B + 4 * link, 1e-9 * link);
    EXPECT_NEAR(diagonal(point(2, 2)).real(), V * B + 4 * link, 1e-9 * link);
}

TEST_F(SetupSg, ClusterOnePointWideAndBadWordsStop) {
    box({0, 1, 2}, {0, 1, 2});
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {{{"dir", "mix"}, "Error neighbor_points_sg: boundaryCV(2) ill-defined."},
                 {{"Dir", "dir"}, "Error neighbor_points_sg: boundaryCV(1) ill-defined."}};
    for (const auto& c : cases)
        EXPECT_EQ(assemble(c.words).message, c.message);
    diag.assign(9, 0);
    EXPECT_EQ(run_stopping([&] {
                  const std::vector<std::string> w{"dir"};
                  ss::setup_sg(1, 1, 1, 1, 1, "el", phi, 0, 0, 0, w, diag, reference);
              }).message,
              "Error setup_sg: 1D not implemented yet.");
}

TEST_F(SetupSg, ConstantEnvelopeCarriesTheBlochEnergy) {
    // Complex storage through the field switch; a zero field gives phases 1.
    sq3::magnetic_field::magneticl = true;
    box({0, 1, 2, 3, 4}, {0, 1, 2, 3});
    const double c = sq3::derived_constants::h2b2m_evaa2, m = 0.067;
    const struct {
        std::vector<std::string> words;
        std::array<double, 3> K;
        double K2; // over the periodic axes
    } cases[] = {{{"per", "neu"}, {0.02, 0, 0}, 0.02 * 0.02},
                 {{"per", "per"}, {0.02, -0.03, 0}, 0.02 * 0.02 + 0.03 * 0.03},
                 {{"neu", "neu"}, {0, 0, 0}, 0}};
    for (const auto& k : cases) {
        for (bool once : {true, false}) {
            sq3::control_numeric::discretize_only_oncel = once;
            const auto r = assemble(k.words, k.K);
            ASSERT_FALSE(r.did_stop) << r.out << r.message;
            const int n = g::dim_qrv(1);
            const auto y = apply(std::vector<cplx>(static_cast<std::size_t>(n), 1.0));
            for (int r = 1; r <= n; ++r) {
                const double d = diag[static_cast<std::size_t>(r - 1)];
                const cplx lambda = y[static_cast<std::size_t>(r - 1)] * d * d;
                EXPECT_NEAR(lambda.real(), 0.7 + c * k.K2 / m, 1e-10) << k.words[0] << k.words[1] << r;
                EXPECT_NEAR(lambda.imag(), 0, 1e-10);
                EXPECT_EQ(diagonal(r).imag(), 0.0);
            }
        }
    }
}

TEST_F(SetupSg, OneAndTwoPassesStoreTheSameMatrix) {
    gamma_mass = {{1, 0.067}, {2, 0.09}};
    box({0, 1, 2.5, 3}, {0, 0.5, 2, 3}, {1, 2, 1, 2, 2, 1, 1, 1, 2});
    for (const auto& words :
         {std::vector<std::string>{"dir", "neu"}, std::vector<std::string>{"per", "dir"}}) {
        sq3::control_numeric::discretize_only_oncel = true;
        ASSERT_FALSE(assemble(words).did_stop) << printed;
        const auto once = stored;
        const auto count = once.size() - static_cast<std::size_t>(g::dim_qrv(1));
        EXPECT_EQ(printed_number(" Number of off-diagonal matrix elements stored ="),
                  static_cast<long>(count));
        sq3::control_numeric::discretize_only_oncel = false;
        ASSERT_FALSE(assemble(words).did_stop) << printed;
        ASSERT_EQ(stored.size(), once.size());
        for (std::size_t e = 0; e < once.size(); ++e) {
            EXPECT_EQ(stored[e].row, once[e].row);
            EXPECT_EQ(stored[e].column, once[e].column);
            EXPECT_EQ(stored[e].value, once[e].value);
        }
        // Symmetric after scaling: every stored value sits in the upper triangle.
        for (const auto& e : stored)
            EXPECT_LE(e.row, e.column);
    }
}

TEST_F(SetupSg, OctantMassesFillTheBoundingBox) {
    // 2 x 2 cells of four materials: cell (1,1) 0.05, (2,1) 0.06, (1,2) 0.07, (2,2) 0.08.
    gamma_mass = {{1, 0.05}, {2, 0.06}, {3, 0.07}, {4, 0.08}};
    box({5, 6, 7}, {2, 3, 4}, {1, 2, 3, 4});
    const auto m = ss::write_sg_masses(2, 1, 1, 1, "el");
    const struct {
        int i, j;
        std::array<double, 4> octants; // x mass of octants 1..4
    } cases[] = {{1, 1, {0.05, 0.05, 0.05, 0.05}}, {3, 3, {0.08, 0.08, 0.08, 0.08}},
                 {2, 1, {0.05, 0.06, 0.05, 0.06}}, {1, 2, {0.05, 0.05, 0.07, 0.07}},
                 {2, 2, {0.05, 0.06, 0.07, 0.08}}, {3, 2, {0.06, 0.06, 0.08, 0.08}}};
    for (const auto& c : cases)
        for (int o = 1; o <= 4; ++o) {
            EXPECT_NEAR(m(point(c.i, c.j), o, 1), c.octants[static_cast<std::size_t>(o - 1)], 1e-12)
                << c.i << c.j << o;
            EXPECT_NEAR(m(point(c.i, c.j), o, 2), c.octants[static_cast<std::size_t>(o - 1)], 1e-12);
        }
    EXPECT_EQ(run_stopping([] { ss::write_sg_masses(2, 1, 1, 1, "EL"); }).message,
              "Error write_sg_masses: chargeC ill-defined.");
}

TEST_F(SetupSg, LowestStateOfABoxConvergesAtSecondOrder) {
    // Zero boundary 20 nm x 10 nm apart, nodes one h inside it, V = 0.
    const double Lx = 200, Ly = 100, m = 0.067, c = sq3::derived_constants::h2b2m_evaa2;
    const double pi = std::numbers::pi, exact = c * pi * pi * (1 / (Lx * Lx) + 1 / (Ly * Ly)) / m;
    EXPECT_NEAR(exact, 0.07015, 5e-5);
    std::vector<double> error;
    for (double h : {10.0, 5.0}) {
        sq3::run_state::reset_all();
        SetUp();
        const auto planes = [&](double L) {
            std::vector<double> p;
            for (int s = 1; s * h < L - 1e-9; ++s)
                p.push_back(s * h / 10);
            return p;
        };
        box(planes(Lx), planes(Ly));
        phi.assign(phi.size(), 1.0); // band edge 1 eV minus 1 V: V = 0
        ASSERT_FALSE(assemble({"dir", "dir"}).did_stop) << printed;
        // The discrete ground state is the product of sines; check that it
        // is an eigenvector and take its eigenvalue.
        const int n = g::dim_qrv(1);
        std::vector<cplx> v(static_cast<std::size_t>(n));
        for (int q = 1; q <= n; ++q) {
            const auto [i, j, k] = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, q);
            v[static_cast<std::size_t>(q - 1)] = std::sin(pi * i * h / Lx) * std::sin(pi * j * h / Ly);
        }
        const auto y = apply(v);
        double lambda = 0, spread = 0;
        for (int q = 1; q <= n; ++q) {
            const auto u = static_cast<std::size_t>(q - 1);
            const double l = (y[u] * diag[u] * diag[u] / v[u]).real();
            if (q == 1) lambda = l;
            spread = std::max(spread, std::abs(l - lambda));
        }
        EXPECT_LT(spread, 1e-9);
        error.push_back(lambda - exact);
    }
    EXPECT_LT(error[0], 0); // the 5-point stencil lies below the continuum
    EXPECT_GT(error[0] / error[1], 3.8);
    EXPECT_LT(error[0] / error[1], 4.2);
}

namespace {

namespace ds = sq3::mod_discretize_sg;

// R diag(1/m) R^T for a rotation by angle t about z.
sq3::matrix3x3 rotated(double ml, double mt, double t) {
    const double c = std::cos(t), s = std::sin(t);
    const double a = 1 / ml, b = 1 / mt;
    return {{{c * c * a + s * s * b, c * s * (a - b), 0},
             {c * s * (a - b), s * s * a + c * c * b, 0},
             {0, 0, b}}};
}

} // namespace

TEST_F(SetupSg, FiniteDifferenceRowOfAnIsotropicMass) {
    box({0, 1, 2, 3}, {0, 1, 2, 3});
    const double s = sq3::derived_constants::h2b2m_evaa2, c = s / 0.067, h = 10;
    const int p = point(2, 2);
    const auto r = ds::get_differential_sg(p, 1, "el", 1, 1, 0, 0, 0, phi);
    // L = 2h along the other axis: -2 L c / h at the four neighbours.
    for (int e : {2, 3, 5, 6})
        EXPECT_NEAR(r.coefficients[static_cast<std::size_t>(e - 1)].real(), -4 * c, 1e-9 * c) << e;
    EXPECT_NEAR(r.coefficients[3].real(), 4 * (2 * 2 * h * c / h) + 0.7 * 4 * h * h, 1e-9);
    for (int e = 8; e <= 19; ++e)
        EXPECT_EQ(r.coefficients[static_cast<std::size_t>(e - 1)], cplx(0)) << e;
    EXPECT_EQ(r.neighbours[4], point(3, 2));
    EXPECT_EQ(r.neighbours[10], point(3, 3));
    EXPECT_EQ(r.neighbours[0], 0); // no z in 2D
    EXPECT_NEAR(r.diagonal_factor, 1 / (2 * h), 1e-15);
    EXPECT_NEAR(r.potential_energy, 0.7, 1e-12);
    // A corner: the outside neighbours drop out with number 0.
    const auto q = ds::get_differential_sg(point(1, 1), 1, "el", 1, 1, 0, 0, 0, phi);
    EXPECT_EQ(q.neighbours[2], 0);
    EXPECT_EQ(q.coefficients[2], cplx(0));
}

// Rows of a tensor tilted in the x-y plane at a finite Bloch vector, on a
// grid of unequal spacings: the matrix of all rows is Hermitian with a real
// diagonal, in one material and where a second material with another tilt
// (and the opposite sign of its xy element) fills the upper right cells, so
// that the cells around a node differ. Before, the mixed-derivative terms of
// a node read its (-x, -y) cell for all its minus-side couplings and its
// (+x, +y) cell for the plus side, so that the two ends of a link read two
// different cells: with two materials the rows were not Hermitian (1.05e-1
// of the largest element apart).
TEST_F(SetupSg, RotatedTensorAtFiniteKGivesAHermitianMatrix) {
    const struct {
        const char* name;
        std::vector<int> materials; // 4 x 3 cells, x fastest
    } rows[] = {
        {"one material", {}},
        {"two materials", {1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2}},
    };
    for (const auto& row : rows) {
        sq3::run_state::reset_all();
        SetUp();
        sq3::sg_equations::band_access().cb_imxyz = [](int m, int, int, double) {
            return m == 1 ? rotated(0.9, 0.2, 0.6) : rotated(1.6, 0.1, -0.4);
        };
        box({0, 1, 2.5, 3, 4}, {0, 1, 2, 3.5}, row.materials);
        const int n = g::dim_qrv(1);
        std::vector<std::vector<cplx>> M(static_cast<std::size_t>(n),
                                         std::vector<cplx>(static_cast<std::size_t>(n)));
        double largest = 0;
        for (int p = 1; p <= n; ++p) {
            const auto r = ds::get_differential_sg(p, 1, "el", 1, 1, 0.03, -0.02, 0, phi);
            if (r.neighbours[10] > 0) {
                EXPECT_NE(r.coefficients[10], cplx(0)) << row.name; // the tensor couples x and y
            }
            for (std::size_t e = 0; e < 19; ++e) {
                const int c = e == 3 ? p : r.neighbours[e];
                if (c < 1) continue;
                M[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(c - 1)] += r.coefficients[e];
                largest = std::max(largest, std::abs(r.coefficients[e]));
            }
        }
        for (int a = 0; a < n; ++a) {
            EXPECT_EQ(M[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)].imag(), 0.0) << row.name;
            for (int b = 0; b < n; ++b)
                EXPECT_LT(std::abs(M[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] -
                                   std::conj(M[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)])),
                          1e-12 * largest)
                    << row.name << ": " << a << " " << b;
        }
    }
}

// The constant envelope at a node where four cells of two materials with
// tensors tilted their own ways meet in a corner (three cells of one, one of
// the other): at K = 0 each interior row sums to the potential times the
// volume of the node's box, as in one material, since the kinetic operator
// takes nothing from a constant. The point entry of the mixed derivative
// holds the two cells off the diagonal against the four couplings of the
// cells beside them; the diagonal cells there leave a flux at every material
// corner.
TEST_F(SetupSg, RowsOfTiltedTensorsSumToThePotentialAtMaterialCorners) {
    sq3::sg_equations::band_access().cb_imxyz = [](int m, int, int, double) {
        return m == 1 ? rotated(0.9, 0.2, 0.6) : rotated(1.6, 0.1, -0.4);
    };
    // 4 x 3 cells, x fastest: material 2 in the upper right 2 x 2 cells, so
    // that node (3, 2) is a corner of it and node (3, 3) lies on its edge.
    box({0, 1, 2.5, 3, 4}, {0, 1, 2, 3.5}, {1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2});
    for (const auto& [i, j] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 2}, std::pair{2, 3},
                               std::pair{3, 3}, std::pair{4, 3}}) {
        const auto r = ds::get_differential_sg(point(i, j), 1, "el", 1, 1, 0, 0, 0, phi);
        cplx sum = 0;
        double largest = 0;
        for (const cplx& v : r.coefficients) {
            sum += v;
            largest = std::max(largest, std::abs(v));
        }
        const double volume = 1 / (r.diagonal_factor * r.diagonal_factor);
        EXPECT_NEAR(sum.real(), 0.7 * volume, 1e-12 * largest) << "node " << i << " " << j;
        EXPECT_NEAR(sum.imag(), 0, 1e-12 * largest) << "node " << i << " " << j;
    }
}

// A 3D cluster layered along z, tensors tilted in the x-y plane their own
// ways below and above z = 2 nm (cells of 1 nm), at a Bloch vector in that
// plane: each interior row applied to the constant envelope gives the energy
// of K times the volume of the node's box. Inside a material that is the
// continuum's V + hbar^2 / 2 K M^-1 K; a node of the interface, whose box lies
// half in each material, takes the mean of the two, its mixed term too:
// there the cells around the node in the x-y plane are each the mean of the
// two cells above and below them.
TEST_F(SetupSg, NodesOfAnInterfaceAlongTheThirdAxisTakeTheMeanOfBothTensors) {
    const sq3::matrix3x3 below = rotated(0.9, 0.2, 0.6), above = rotated(1.6, 0.1, -0.4);
    sq3::sg_equations::band_access().cb_imxyz = [&](int m, int, int, double) {
        return m == 1 ? below : above;
    };
    std::vector<int> materials;
    for (int z = 1; z <= 4; ++z)
        materials.insert(materials.end(), 4 * 3, z <= 2 ? 1 : 2);
    box({0, 1, 2, 3, 4}, {0, 1, 2, 3}, materials, {0, 1, 2, 3, 4});
    const double c = sq3::derived_constants::h2b2m_evaa2, kx = 0.03, ky = -0.02;
    const auto energy = [&](const sq3::matrix3x3& w) {
        return 0.7 + c * (kx * kx * w[0][0] + 2 * kx * ky * w[0][1] + ky * ky * w[1][1]);
    };
    for (const int k : {2, 3, 4}) {
        const double want = k == 2   ? energy(below)
                            : k == 4 ? energy(above)
                                     : (energy(below) + energy(above)) / 2;
        for (const int i : {2, 3, 4})
            for (const int j : {2, 3}) {
                const auto r = ds::get_differential_sg(point(i, j, k), 1, "el", 1, 1, kx, ky, 0, phi);
                cplx sum = 0;
                for (const cplx& v : r.coefficients)
                    sum += v;
                const double volume = 1 / (r.diagonal_factor * r.diagonal_factor);
                EXPECT_NEAR(sum.real() / volume, want, 1e-10) << "node " << i << " " << j << " " << k;
                EXPECT_NEAR(sum.imag() / volume, 0, 1e-10) << "node " << i << " " << j << " " << k;
            }
    }
}

namespace {

namespace sm = sq3::mod_setup_sg_mat;

} // namespace

class SetupSgMatrix : public SetupSg {
  protected:
    // The assembled matrix as a full Hermitian matrix, whatever its form.
    std::vector<std::vector<cplx>> full;

    grid_test::stopped assemble_form(std::vector<std::string> words, const std::string& form,
                                     std::array<double, 3> K = {0, 0, 0}) {
        const int n = g::dim_qrv(1);
        diag.assign(static_cast<std::size_t>(n), -1);
        const auto r = run_stopping([&] {
            sm::setup_sg_matrix(1, 1, 1, 1, "el", phi, K[0], K[1], K[2], words, form, true, diag, reference);
        });
        printed = r.out;
        full.assign(static_cast<std::size_t>(n), std::vector<cplx>(static_cast<std::size_t>(n)));
        if (r.did_stop) return r;
        const auto put = [&](int row, int col, cplx v) {
            full[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = v;
            if (row != col)
                full[static_cast<std::size_t>(col - 1)][static_cast<std::size_t>(row - 1)] = std::conj(v);
        };
        if (form == "iterat") {
            for (const auto& e : entries_of(sq3::sparse_matrix::sparsev(1)))
                put(e.row, e.column, e.value);
            sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
        } else {
            auto& m = sq3::lapack_mat::lapack_fullm;
            const int rows = m.extent(1);
            for (int c = 1; c <= n; ++c)
                for (int row = 1; row <= n; ++row) {
                    if (row > c) continue;
                    const int band_row = rows + row - c;
                    if (form == "lapack")
                        put(row, c, m(row, c));
                    else if (band_row >= 1)
                        put(row, c, m(band_row, c));
                }
            m = {};
        }
        return r;
    }
};

TEST_F(SetupSgMatrix, AllFormsAndBothPassesAgree) {
    sq3::sg_equations::band_access().cb_imxyz = [](int, int, int, double) { return rotated(0.9, 0.2, 0.6); };
    box({0, 1, 2.5, 3, 4}, {0, 1, 2, 3.5});
    std::vector<std::vector<cplx>> first;
    for (const std::string form : {"iterat", "lapack", "laband"})
        for (bool once : {true, false}) {
            sq3::control_numeric::discretize_only_oncel = once;
            const auto r = assemble_form({"dir", "neu"}, form, {0.01, 0.02, 0});
            ASSERT_FALSE(r.did_stop) << printed << r.message;
            if (first.empty()) first = full;
            EXPECT_EQ(full, first) << form << once;
        }
    // Hermitian with a real diagonal, and the couplings of the rotated tensor reach the diagonal neighbours.
    EXPECT_NE(first[0][static_cast<std::size_t>(point(2, 2) - 1)], cplx(0));
}

TEST_F(SetupSgMatrix, ConstantEnvelopeAndInputChecks) {
    box({0, 1, 2, 3, 4}, {0, 1, 2, 3});
    // The stencils read the boundary words of the equation's store.
    auto& codes = sq3::quantum_models::def_quantum_modelsm[0].sg_chargeV[0].sg[0].boundary_codes;
    codes[0][0] = "per";
    codes[1][0] = "neu";
    const double c = sq3::derived_constants::h2b2m_evaa2, m = 0.067;
    ASSERT_FALSE(assemble_form({"per", "neu"}, "iterat", {0.02, 0, 0}).did_stop) << printed;
    // The stencil wraps the periodic axis around (the rows below sum to the
    // Bloch energy only so). The set-up's two warning lines of a periodic
    // direction are followed by the line that says so, once per direction
    // and solve (before, nothing was printed).
    const std::string warning =
        " Warning Setup_kp_Matrix: Periodic boundary conditions not implemented yet.\n"
        "   direction #1: The boundary condition is: per\n"
        "   The finite differences are periodic along direction #1: the last grid node "
        "couples to the first over the mean of the two end spacings.\n";
    EXPECT_EQ(test_support::count_of(printed, warning), 1u) << printed;
    EXPECT_EQ(test_support::count_of(printed, "direction #2"), 0u) << printed;
    const int n = g::dim_qrv(1);
    for (int r = 1; r <= n; ++r) {
        cplx y = 0;
        for (const auto& v : full[static_cast<std::size_t>(r - 1)])
            y += v;
        const double d = diag[static_cast<std::size_t>(r - 1)];
        EXPECT_NEAR((y * d * d).real(), 0.7 + c * 0.02 * 0.02 / m, 1e-10) << r;
        EXPECT_NEAR((y * d * d).imag(), 0, 1e-10);
    }
    EXPECT_NEAR(reference, 0.7, 1e-12);

    const auto bad = assemble_form({"dir", "abc"}, "iterat");
    EXPECT_TRUE(bad.did_stop);
    EXPECT_TRUE(grid_test::has_line(printed, " Error Setup_kp_Matrix: Undefined boundary conditions."));
    EXPECT_TRUE(grid_test::has_line(printed, "   Direction #2: The boundary condition is: abc"));
    phi.pop_back();
    const auto shorter = assemble_form({"dir", "dir"}, "iterat");
    EXPECT_EQ(shorter.message, "Error Setup_sg_Matrix: phiV wrong size.");
    EXPECT_EQ(sq3::linkedlist_matrixelements::linkedlistv(1).num_elements, 0);
}

TEST_F(SetupSgMatrix, DebugLevel200DumpsTheDenseForms) {
    box({0, 1, 2, 3}, {0, 1, 2});
    const auto dir = test_support::fresh_dir("sg_dump");
    sq3::control_output::debugdirectoryc = dir.string() + "/";
    const int n = g::dim_qrv(1);
    const auto lines = [](const std::filesystem::path& p) {
        std::ifstream f(p);
        std::vector<std::string> v;
        for (std::string l; std::getline(f, l);)
            v.push_back(l);
        return v;
    };
    for (const std::string form : {"lapack", "laband"}) {
        const auto base = dir / ("2Dsparse_matrix_1x1kp_" + form + "_real.mtx");
        sq3::system_specific_module::debuglevel = 199;
        ASSERT_FALSE(assemble_form({"dir", "dir"}, form).did_stop) << printed;
        EXPECT_FALSE(std::filesystem::exists(base));
        sq3::system_specific_module::debuglevel = 200;
        ASSERT_FALSE(assemble_form({"dir", "dir"}, form).did_stop) << printed;
        const int kd = form == "laband"
                           ? static_cast<int>(printed_number("Maximal diagonal number                ="))
                           : 0;
        const auto re = lines(base);
        const auto im = lines(dir / ("2Dsparse_matrix_1x1kp_" + form + "_imag.mtx"));
        ASSERT_EQ(static_cast<int>(re.size()), form == "lapack" ? n : kd + 1) << form;
        EXPECT_EQ(im.size(), re.size());
        EXPECT_EQ(re[0].size(), static_cast<std::size_t>(11 * n)); // " " plus ten characters per value
    }
    test_support::remove_scratch_dir(dir);
}
