// The local relations of the octant-box scheme on meshed 2D and 3D grids:
// the stencil coefficients of the displacement derivatives, exact on a
// linear displacement field whatever the spacing; the strain of a box
// against the reference lattice; the stress of a box; and their stops.
#include "common/run_state.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_matrix.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <array>
#include <vector>

namespace sm = sq3::strain_matrix;
namespace g = sq3::gitter;
using test_support::run_captured;

namespace {

using offset = std::array<int, 3>;
// The neighbour groups of the stencils (the documented layout).
const std::vector<offset> groups_2d = {{0, -1, 0},  {-1, 0, 0}, {0, 0, 0},  {1, 0, 0}, {0, 1, 0},
                                       {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
const std::vector<offset> groups_3d = {{0, 0, -1},  {0, -1, 0},  {-1, 0, 0},  {0, 0, 0},  {1, 0, 0},
                                       {0, 1, 0},   {0, 0, 1},   {-1, -1, 0}, {1, -1, 0}, {-1, 1, 0},
                                       {1, 1, 0},   {-1, 0, -1}, {1, 0, -1},  {-1, 0, 1}, {1, 0, 1},
                                       {0, -1, -1}, {0, 1, -1},  {0, -1, 1},  {0, 1, 1}};

class BoxStrain : public ::testing::Test {
  protected:
    int dim = 0;

    // An uneven 2D or 3D mesh of two zincblende materials (a = 0.5 and
    // 0.55 nm), material 2 in the cells of the upper half along axis 1.
    void device(int d) {
        sq3::run_state::reset_all();
        dim = d;
        std::vector<std::vector<double>> planes = {{0, 1, 2.5}, {0, 2, 3}, {0, 1.5, 2.5}};
        planes.resize(static_cast<std::size_t>(d));
        std::vector<int> materials;
        const int cells = d == 2 ? 4 : 8;
        for (int c = 0; c < cells; ++c)
            materials.push_back(c % 2 == 0 ? 1 : 2);
        grid_test::mesh({planes, materials});
        sq3::type_binary_zb_dflt a, b;
        a.lattice_constants = {0.5, 0.5, 0.5};
        b.lattice_constants = {0.55, 0.55, 0.55};
        a.lattice_constants_temp_coeff = b.lattice_constants_temp_coeff = {0, 0, 0};
        sq3::material_models::binary_zb_dflt = {a, b};
        auto& info = sq3::module_type_material_info::material_info;
        info.assign(2, {});
        for (int m = 1; m <= 2; ++m) {
            auto& r = info[static_cast<std::size_t>(m - 1)];
            r.material_number = m;
            r.material_model_number = 1;
            r.nth_model = m;
        }
        sq3::mod_belongs_to_cluster::belongs_to_cluster = materials;
        sq3::module_cluster_to_material::cluster_to_material = {1, 2};
        sm::a_ref = sm::c_ref = 0.5e-9;
    }
    const std::vector<offset>& groups() const { return dim == 2 ? groups_2d : groups_3d; }
    double coordinate(int axis, int n) const {
        return axis == 1 ? g::xgridv(n) : axis == 2 ? g::ygridv(n) : g::zgridv(n);
    }
    // D . u over the stencil for u_c(x) = sum over e of A(c, e) x_e at node (2, 2, 2 or 1).
    double apply(const std::vector<double>& D, const std::array<std::array<double, 3>, 3>& A) const {
        const offset node = {2, 2, dim == 3 ? 2 : 1};
        double sum = 0;
        for (std::size_t s = 0; s < D.size(); ++s) {
            const offset& o = groups()[s / 3];
            const std::size_t c = s % 3;
            double u = 0;
            for (int e = 1; e <= dim; ++e)
                u +=
                    A[c][static_cast<std::size_t>(e - 1)] *
                    coordinate(e, node[static_cast<std::size_t>(e - 1)] + o[static_cast<std::size_t>(e - 1)]);
            sum += D[s] * u;
        }
        return sum;
    }
};

const std::array<std::array<double, 3>, 3> gradient = {
    {{0.01, -0.02, 0.03}, {0.04, 0.05, -0.06}, {0.07, 0.08, 0.09}}};

} // namespace

TEST_F(BoxStrain, StencilLengthsAndTheDocumentedCoefficients) {
    device(3);
    EXPECT_EQ(sm::face_stencil_length(), 57);
    EXPECT_EQ(sm::node_stencil_length(), 21);
    std::vector<double> D(57);
    // Octant 1, component x, derivative along x on the face normal to x.
    sm::dui_dxj(1, 1, 1, 1, 2, 2, 2, D);
    const double h1 = g::h_1v(1), h2 = g::h_2v(1);
    std::vector<double> want(57, 0.0);
    want[7 - 1] = 1 / h1;
    want[10 - 1] = -1 / h1;
    EXPECT_EQ(D, want);
    // The cross derivative along y: groups 2 and 8 with +1/(2 h), 3 and 4 with -1/(2 h).
    sm::dui_dxj(1, 2, 1, 1, 2, 2, 2, D);
    want.assign(57, 0.0);
    want[3 * 1] = want[3 * 7] = 1 / (2 * h2);
    want[3 * 2] = want[3 * 3] = -1 / (2 * h2);
    EXPECT_EQ(D, want);
    device(2);
    EXPECT_EQ(sm::face_stencil_length(), 27);
    EXPECT_EQ(sm::node_stencil_length(), 15);
    std::vector<double> n(15);
    sm::dui_dxj_extract(1, 1, 1, 2, 2, 1, n);
    std::vector<double> w(15, 0.0);
    w[4 - 1] = 1 / g::h_1v(1);
    w[7 - 1] = -1 / g::h_1v(1);
    EXPECT_EQ(n, w);
}

// Every derivative vector of every octant, face and component gives the
// negated gradient of a linear field exactly, and zero for a rigid shift.
TEST_F(BoxStrain, DerivativesAreExactOnLinearFields) {
    for (const int d : {2, 3}) {
        device(d);
        const int Lf = sm::face_stencil_length(), Ln = sm::node_stencil_length();
        const std::array<std::array<double, 3>, 3> shift = {};
        for (int o = 1; o <= 1 << d; ++o)
            for (int ii = 1; ii <= 3; ++ii)
                for (int jj = 1; jj <= d; ++jj) {
                    std::vector<double> D(static_cast<std::size_t>(Ln));
                    sm::dui_dxj_extract(ii, jj, o, 2, 2, d == 3 ? 2 : 1, D);
                    const double want =
                        -gradient[static_cast<std::size_t>(ii - 1)][static_cast<std::size_t>(jj - 1)];
                    EXPECT_NEAR(apply(D, gradient), want, 1e-15) << d << "D o " << o << " " << ii << jj;
                    EXPECT_EQ(apply(D, shift), 0.0);
                    for (int n = 1; n <= d; ++n) {
                        std::vector<double> F(static_cast<std::size_t>(Lf));
                        sm::dui_dxj(ii, jj, n, o, 2, 2, d == 3 ? 2 : 1, F);
                        EXPECT_NEAR(apply(F, gradient), want, 1e-15) << d << "D o " << o << " face " << n;
                        double total = 0; // a shift of the whole stencil
                        for (int s = ii; s <= Lf; s += 3)
                            total += F[static_cast<std::size_t>(s - 1)];
                        EXPECT_NEAR(total, 0.0, 1e-6) << d << "D o " << o;
                    }
                }
    }
}

// The strain of a box measured against the reference lattice: a normal
// component is F (1 + D.u) - 1 with F = a_ref / a (zincblende, any
// orientation); a shear carries F on both derivatives without a half.
TEST_F(BoxStrain, StrainAgainstTheReferenceLattice) {
    device(3);
    std::vector<double> eps(57), D(57), E(57);
    double e0 = 0;
    for (const int o : {1, 2}) { // material 1 (a = a_ref) and material 2 (a = 0.55 nm)
        const double F = o == 1 ? 1.0 : 0.5 / 0.55;
        sm::set_epsilon(1, 1, o, 2, 2, 2, eps, e0);
        sm::dui_dxj(1, 1, 1, o, 2, 2, 2, D);
        EXPECT_NEAR(e0, 1 - F, 1e-15) << o;
        for (std::size_t s = 0; s < 57; ++s)
            EXPECT_NEAR(eps[s], F * D[s], 1e-6) << o << " s " << s;
        // Strain of the linear field: F (1 - A11) - 1, the mismatch included.
        EXPECT_NEAR(apply(eps, gradient) - e0, F * (1 - gradient[0][0]) - 1, 1e-14);
        sm::set_epsilon(6, 1, o, 2, 2, 2, eps, e0);
        sm::dui_dxj(1, 2, 1, o, 2, 2, 2, D);
        sm::dui_dxj(2, 1, 1, o, 2, 2, 2, E);
        EXPECT_EQ(e0, 0.0);
        for (std::size_t s = 0; s < 57; ++s)
            EXPECT_NEAR(eps[s], F * (D[s] + E[s]), 1e-6) << o << " s " << s;
    }
    // In 2D the zz strain is the mismatch alone.
    device(2);
    std::vector<double> flat(27);
    sm::set_epsilon(3, 1, 2, 2, 2, 1, flat, e0);
    EXPECT_EQ(flat, std::vector<double>(27, 0.0));
    EXPECT_NEAR(e0, 1 - 0.5 / 0.55, 1e-15);
}

TEST_F(BoxStrain, StressOfABoxFace) {
    device(3);
    const auto C = sq3::mod_get_elasticity::elasticity_of_constants(1, {122, 57, 60, 0, 0}, 1e9);
    sq3::matrix<double> S(57, 3, 7.0);
    std::array<double, 3> b = {7, 7, 7};
    // sigma_xx on the face normal to x: c11 e_xx + c12 (e_yy + e_zz).
    sm::set_stress(1, 1, 1, 2, 2, 2, 2, C, S.view(), b);
    std::vector<double> e1(57), e2(57), e3(57);
    double m1 = 0, m2 = 0, m3 = 0;
    sm::set_epsilon(1, 1, 2, 2, 2, 2, e1, m1);
    sm::set_epsilon(2, 1, 2, 2, 2, 2, e2, m2);
    sm::set_epsilon(3, 1, 2, 2, 2, 2, e3, m3);
    for (int s = 1; s <= 57; ++s) {
        const std::size_t k = static_cast<std::size_t>(s - 1);
        EXPECT_NEAR(S(s, 1), 122e9 * e1[k] + 57e9 * (e2[k] + e3[k]), 1e-6 * 122e9 / g::h_1v(1)) << s;
        EXPECT_EQ(S(s, 2), 0.0);
        EXPECT_EQ(S(s, 3), 0.0);
    }
    EXPECT_NEAR(b[0], 122e9 * m1 + 57e9 * (m2 + m3), 1e-3);
    EXPECT_EQ(b[1], 0.0);
    // A zero row of the elasticity matrix gives nothing.
    sm::set_stress(1, 1, 1, 2, 2, 2, 2, sq3::mod_get_elasticity::matrix6{}, S.view(), b);
    for (int s = 1; s <= 57; ++s)
        EXPECT_EQ(S(s, 1), 0.0);
    EXPECT_EQ(b[0], 0.0);
}

TEST_F(BoxStrain, StopsOfTheBoxRoutines) {
    const struct {
        int dim;
        std::function<void()> call;
        std::string lines;
    } cases[] = {
        {3,
         [] {
             std::vector<double> D(57);
             sm::dui_dxj(4, 1, 1, 1, 2, 2, 2, D);
         },
         "Error dui_dxj: ii,jj out of range.\n"},
        {2,
         [] {
             std::vector<double> D(27);
             sm::dui_dxj(1, 3, 1, 1, 2, 2, 1, D);
         },
         "Error dui_dxj: ii,jj out of range.\n"},
        {3,
         [] {
             std::vector<double> D(57);
             sm::dui_dxj(1, 1, 1, 1, 4, 2, 2, D);
         },
         "Error dui_dxj: indices out of range.\n"},
        {2,
         [] {
             std::vector<double> D(27);
             sm::dui_dxj(1, 1, 1, 5, 2, 2, 1, D);
         },
         "Error dui_dxj: boxnum out of range.\n"},
        {2,
         [] {
             std::vector<double> D(27);
             sm::dui_dxj(1, 1, 3, 1, 2, 2, 1, D);
         },
         "Error dui_dxj: int_dir out of range.\n"},
        {3,
         [] {
             std::vector<double> D(21);
             sm::dui_dxj_extract(1, 1, 9, 2, 2, 2, D);
         },
         "Error dui_dxj_extract: boxnum out of range.\n"},
        {1,
         [] {
             std::vector<double> D(9);
             sm::dui_dxj_extract(1, 1, 1, 2, 1, 1, D);
         },
         "Error dui_dxj_extract: 1D not implemented yet.\n"},
        {1,
         [] {
             std::vector<double> e(9);
             double e0 = 0;
             sm::set_epsilon(2, 1, 1, 2, 1, 1, e, e0);
         },
         "Error dui_dxj: ii,jj out of range.\n"},
        {3,
         [] {
             std::vector<double> e(57);
             double e0 = 0;
             sm::set_epsilon(7, 1, 1, 2, 2, 2, e, e0);
         },
         "Error set_epsilon: n_voigt ill-defined.\n"},
        {3,
         [] {
             std::vector<double> e(21);
             double e0 = 0;
             sm::set_epsilon_extract(0, 1, 2, 2, 2, e, e0);
         },
         "Error set_epsilon_extract: n_voigt ill-defined.\n"},
        {3,
         [] {
             sq3::matrix<double> S(57, 3);
             std::array<double, 3> b{};
             sm::set_stress(0, 1, 1, 1, 2, 2, 2, {}, S.view(), b);
         },
         "error set_stress: ii,jj out of range\n"},
        {3,
         [] {
             sq3::module_type_material_info::material_info[1].material_model_number = 6;
             double a = 0, c = 0;
             sm::get_lattice_const(2, a, c);
         },
         "ERROR in get_lattice_const:\n Material model number =            6  not implemented yet.\n"},
    };
    for (const auto& c : cases) {
        if (c.dim == 1) {
            sq3::run_state::reset_all();
            grid_test::mesh({{{0, 1, 2}}});
            dim = 1;
        } else {
            device(c.dim);
        }
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1) << c.lines;
        EXPECT_EQ(r.out, c.lines);
    }
    // In 1D the derivative vectors are zero.
    sq3::run_state::reset_all();
    grid_test::mesh({{{0, 1, 2}}});
    std::vector<double> D(9, 1.0);
    sm::dui_dxj(1, 1, 1, 2, 2, 1, 1, D);
    EXPECT_EQ(D, std::vector<double>(9, 0.0));
}
