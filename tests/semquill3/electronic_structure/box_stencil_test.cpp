// The box-integration row of the single-band operator: hand-computed rows on
// uniform and graded grids in 1D and 2D, the band-edge extreme it keeps, and
// the lowest state of a rectangle against its closed form with second-order
// convergence. The band data are the strain-split bands of the store fixture.
#include "sg_store_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/discretize_sg_box.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg_mat.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <complex>
#include <numbers>

using namespace sg_test;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace sb = sq3::discretize_sg_box;
using cplx = std::complex<double>;

class BoxStencil : public SgStore {
  protected:
    std::vector<double> phi;
    std::vector<double> diag;
    double reference = 0;
    std::string printed;
    int dim = 2;

    void SetUp() override {
        SgStore::SetUp();
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212;
        sq3::control_numeric::boxintegrationl = true;
        sq3::control_numeric::schroedinger1bandevsolv1d = "lapack";
        sq3::control_numeric::schroedinger1bandevsolv2d = "lapack";
    }

    // A device of the given planes (nm) along x (and y), its cells in
    // cluster 1, of mass 0.067 and conduction band edge 1 eV; phi 0.3 V, so
    // that V = 0.7 eV for electrons.
    // With `margin` the outermost cells stay outside the cluster, so that its
    // points lie one cell inside the grid and see zero outside.
    void cluster(const std::vector<double>& x, const std::vector<double>& y = {}, bool margin = false,
                 std::vector<int> materials = {}) {
        dim = y.empty() ? 1 : 2;
        const int nx = static_cast<int>(x.size()) - 1, ny = y.empty() ? 1 : static_cast<int>(y.size()) - 1;
        std::vector<int> members;
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i)
                members.push_back(!margin || (i > 1 && i < nx && (dim == 1 || (j > 1 && j < ny))) ? 1 : 0);
        if (materials.empty()) materials.assign(members.size(), 1);
        const int kinds = *std::max_element(materials.begin(), materials.end());
        if (dim == 1)
            grid_test::mesh({{x}, materials, members});
        else
            grid_test::mesh({{x, y}, materials, members});
        ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
        material(std::vector<double>(static_cast<std::size_t>(kinds), 1.0));
        for (int m = 1; m <= kinds; ++m) {
            bands[m] = one_band(1);
            gamma_mass[m] = 0.067;
        }
        auto el = model(1, {1});
        auto hl = model(2, {1});
        if (dim == 2) el.dirs = hl.dirs = {1, 1, 0};
        sq3::mod_qm_models::qm_models = {el, hl};
        ASSERT_NO_FATAL_FAILURE(flat_band_states(phi));
    }

    // Zincblende materials 1, 2, ... whose single conduction band (one Gamma
    // minimum, no deformation potentials) lies at the given edges (eV); the
    // strain-split structure keeps it as band 1.
    static void material(const std::vector<double>& edges) {
        auto& records = sq3::material_models::binary_zb_dflt;
        auto& info = sq3::module_type_material_info::material_info;
        records.clear();
        info.clear();
        auto nb = std::make_unique<sq3::mod_new_band_struc::new_material_band_struc>();
        for (const double e_c : edges) {
            sq3::type_binary_zb_dflt r;
            r.binary_type = "B" + std::to_string(records.size() + 1);
            r.conduction_bands = 1;
            r.conduction_band_energies = {e_c};
            r.conduction_band_masses = {0.067, 0.067, 0.067};
            r.conduction_band_degeneracies = {2};
            r.varshni_parameters = {0, 0, 0, 1, 1, 1}; // no shift with temperature
            r.absolute_deformation_potentials_cbs = {0};
            r.uniax_cb_deformation_potentials = {0};
            r.number_of_minima_of_cband = {1};
            r.conduction_band_minima = {{{sq3::kinfo{}}}};
            records.push_back(r);
            sq3::type_material_info t;
            t.material_name = r.binary_type;
            t.material_number = static_cast<int>(records.size());
            t.material_model_number = 1;
            t.nth_model = t.material_number;
            for (int i = 0; i < 3; ++i)
                t.transform_cxyz_to_xyz[i][i] = 1;
            info.push_back(t);
            auto& m = nb->material.emplace_back();
            m.num_new_bands = 1;
            m.new_band.resize(1);
            m.new_band[0].num_minima = 1;
            m.new_band[0].minima = {{1, 1, 2}};
        }
        sq3::mod_new_band_struc::new_mat_band_struc = std::move(nb);
        // Region cluster m holds material m; the cells keep their materials.
        auto& to_material = sq3::module_cluster_to_material::cluster_to_material;
        to_material.clear();
        for (std::size_t m = 1; m <= edges.size(); ++m)
            to_material.push_back(static_cast<int>(m));
        sq3::mod_belongs_to_cluster::belongs_to_cluster = sq3::define_geometry::material_gridv;
    }

    int point(int i, int j = 1) const { return g::quantumreg_numm(i, j, 1); }

    // The box row of cluster point p with the cluster's settings in place.
    sb::box_row row(int p, std::string charge = "el") {
        std::array<std::string_view, 3> kinds{"dir", "dir", "dir"};
        sq3::box_int_routines::setperiodiclength_global(1, kinds, false);
        sb::edge_sb = charge == "el" ? 1e10 : -1e10;
        return sb::get_differential_sg_box(p, 1, charge, 1, 1, {0, 0, 0}, phi);
    }
};

namespace {

// The finite-volume row of -div(c grad) + V at a point whose spacings below
// and above it along each simulated axis are h[0][a], h[1][a] (Angstrom):
// the coupling to a neighbour is -c times the face measure over the
// distance, the diagonal the sum of the couplings plus V times the box
// measure, the diagonal factor 1 / sqrt(box measure).
struct fv_row {
    std::array<double, 27> v{};
    double factor = 0;
};
fv_row finite_volume(int dim, const std::array<std::array<double, 3>, 2>& h, double c, double V) {
    fv_row r;
    const auto half = [&](int a) { return 0.5 * (h[0][a] + h[1][a]); };
    double box = 1;
    for (int a = 0; a < dim; ++a)
        box *= half(a);
    for (int a = 0; a < dim; ++a)
        for (int side = 0; side < 2; ++side) {
            const double coupling = -c * box / half(a) / h[side][a];
            r.v[static_cast<std::size_t>(13 + (side == 0 ? -1 : 1) * (a == 0   ? 1
                                                                      : a == 1 ? 3
                                                                               : 9))] = coupling;
            r.v[13] -= coupling;
        }
    r.v[13] += V * box;
    r.factor = 1 / std::sqrt(box);
    return r;
}

} // namespace

TEST_F(BoxStencil, RowsOnUniformAndGradedGrids) {
    const double c = sq3::derived_constants::h2b2m_evaa2 / 0.067;
    const struct {
        const char* name;
        std::vector<double> x, y;
        int i, j;
        std::array<std::array<double, 3>, 2> h; // Angstrom below, above
    } cases[] = {
        {"1D uniform", {0, 1, 2, 3, 4}, {}, 3, 1, {{{10, 0, 0}, {10, 0, 0}}}},
        {"1D graded", {0, 1, 2.5, 3, 4}, {}, 2, 1, {{{10, 0, 0}, {15, 0, 0}}}},
        {"2D uniform", {0, 1, 2, 3}, {0, 1, 2, 3}, 2, 2, {{{10, 10, 0}, {10, 10, 0}}}},
        {"2D graded", {0, 1, 2, 3.5, 4}, {0, 1, 1.5, 3, 4}, 3, 3, {{{10, 5, 0}, {15, 15, 0}}}},
    };
    for (const auto& t : cases) {
        sq3::run_state::reset_all();
        SetUp();
        cluster(t.x, t.y, true);
        const auto r = row(point(t.i, t.j));
        const auto want = finite_volume(dim, t.h, c, 0.7);
        for (std::size_t o = 0; o < 27; ++o) {
            // Only offsets along the simulated axes couple; all values are real.
            EXPECT_NEAR(r.coefficients[o].real(), want.v[o], 1e-9 * c) << t.name << " offset " << o;
            EXPECT_EQ(r.coefficients[o].imag(), 0.0) << t.name << " offset " << o;
        }
        EXPECT_NEAR(r.diagonal_factor, want.factor, 1e-15) << t.name;
        EXPECT_NEAR(sb::edge_sb, 0.7, 1e-12) << t.name;
    }
    // Uniform h in 2D: the diagonal factor is 1/h.
    EXPECT_NEAR(finite_volume(2, {{{10, 10, 0}, {10, 10, 0}}}, c, 0).factor, 0.1, 1e-15);
}

TEST_F(BoxStencil, BandEdgeExtremeOverBothMaterialsAndRepeatedCalls) {
    // Two materials side by side; the point on their interface sees both.
    cluster({0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, true, {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2});
    sq3::material_models::binary_zb_dflt[1].conduction_band_energies = {1.2};
    const int p = point(3, 3);
    const auto first = row(p);
    EXPECT_NEAR(sb::edge_sb, 1.0 - 0.3, 1e-12); // never above the lower edge
    // The same point again, as the counting pass does: same row, same extreme.
    const auto again = sb::get_differential_sg_box(p, 1, "el", 1, 1, {0, 0, 0}, phi);
    EXPECT_EQ(again.coefficients, first.coefficients);
    EXPECT_NEAR(sb::edge_sb, 0.7, 1e-12);
    // The diagonal carries the mean band edge of the box: half of it at 0.7, half at 0.9 eV.
    const double c = sq3::derived_constants::h2b2m_evaa2 / 0.067;
    EXPECT_NEAR(first.coefficients[13].real(), 4 * c + 100 * 0.8, 1e-9 * c);
    // A point of material 2 alone.
    row(point(4, 3));
    EXPECT_NEAR(sb::edge_sb, 0.9, 1e-12);
}

TEST_F(BoxStencil, LowestStateOfARectangleConvergesAtSecondOrder) {
    // Zero boundary 20 nm x 10 nm apart: the cells next to it stay outside
    // the cluster, whose points start one h inside. m = 0.067, V = 0.
    const double Lx = 20, Ly = 10, m = 0.067, s = sq3::derived_constants::h2b2m_evaa2;
    const double pi = std::numbers::pi, exact = s * pi * pi * (1 / (100 * Lx * Lx) + 1 / (100 * Ly * Ly)) / m;
    EXPECT_NEAR(exact, 0.07015, 5e-5);
    std::vector<double> error;
    for (const double h : {1.0, 0.5}) {
        sq3::run_state::reset_all();
        SetUp();
        const auto planes = [h](double L) {
            std::vector<double> p;
            for (int k = 0; k * h < L + 1e-9; ++k)
                p.push_back(k * h);
            return p;
        };
        cluster(planes(Lx), planes(Ly), true);
        phi.assign(phi.size(), 1.0); // band edge 1 eV minus 1 V
        const int n = g::dim_qrv(1);
        ASSERT_EQ(n, static_cast<int>(std::lround((Lx / h - 1) * (Ly / h - 1))));
        diag.assign(static_cast<std::size_t>(n), -1);
        const std::vector<std::string> words{"dir", "dir"};
        const auto r = run_stopping([&] {
            sq3::mod_setup_sg_mat::setup_sg_matrix(1, 1, 1, 1, "el", phi, 0, 0, 0, words, "lapack", false,
                                                   diag, reference);
        });
        ASSERT_FALSE(r.did_stop) << r.out;
        EXPECT_NEAR(reference, 0.0, 1e-12);
        // The scaled problem D A D, A's upper triangle as assembled.
        auto& A = sq3::lapack_mat::lapack_fullm;
        std::vector<cplx> H(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
        for (int col = 1; col <= n; ++col)
            for (int row_ = 1; row_ <= col; ++row_)
                H[static_cast<std::size_t>((col - 1) * n + row_ - 1)] =
                    A(row_, col) * diag[static_cast<std::size_t>(row_ - 1)] *
                    diag[static_cast<std::size_t>(col - 1)];
        std::vector<double> w(static_cast<std::size_t>(n));
        ASSERT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', n, H.data(), n, w.data()), 0);
        error.push_back(w[0] - exact);
    }
    EXPECT_LT(std::abs(error[1]), 2e-3 * exact);
    EXPECT_GT(error[0] / error[1], 3.8);
    EXPECT_LT(error[0] / error[1], 4.2);
}
