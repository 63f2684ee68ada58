// Valence-band deformation potentials of a material point, the strain
// Hamiltonian in crystal and simulation axes, the node average of the
// deformation potentials and the spin-orbit matrix.
#include "../input_parser/band_parameters/band_fixture.hpp"

#include "control_routines/flow_control.hpp"
#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"
#include "electronic_structure/strain_for_kp/set_strain_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_imported_strain.hpp"

#include <algorithm>
#include <cmath>

namespace rk = sq3::mod_setup_rot_kp;
namespace dp = sq3::input_deformation_pot;
using test_support::run_captured;

namespace {

// Two cells on a line; cell 1 holds material 1, cell 2 material 2.
class StrainHamiltonians : public BandFixture {
  protected:
    // Same chain as for the other grid fixtures: point i belongs to cluster i, which holds
    // material i. No material is loaded here, so each test adds its own and they are numbered from
    // 1 in the order of adding.
    void SetUp() override {
        BandFixture::SetUp();
        load_database({}); // the scaling constants come from the database
        ASSERT_FALSE(run_captured([] { sq3::read_constants_and_scaling(); }).stopped());
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_grid_conversion::grid_size = {2};
        sq3::mod_grid_planes::grid_planes = {sq3::grid_type{{0.0, 1.0}}};
        sq3::define_geometry::n_material_points = 2;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 2};
        sq3::module_cluster_to_material::cluster_to_material = {1, 2};
    }
    // k.p energy scale of zincblende materials (eV -> k.p units).
    static double s_zb() {
        // Expected values for a material point carry this factor. The coefficient tests pass a
        // scale of 1.0 instead and stay in eV.
        return sq3::mod_input_scaling::kp_k0_zb / std::abs(sq3::mod_physical_constants::electron_charge);
    }
};

// av and ac are arguments because the point checks compare them with each other. The uniaxial
// potentials are b = -2.0 and d = -4.8.
sq3::type_binary_zb_dflt zb(double av, double ac) {
    auto r = zb_binary();
    r.absolute_deformation_potential_vb = av;
    r.absolute_deformation_potentials_cbs = {ac, ac, ac};
    r.uniax_vb_deformation_potentials = {-2.0, -4.8};
    return r;
}

// a1 and a2 are the two potentials perpendicular to the c axis, which have to be equal for a valid
// material. The six uniaxial values are D1 to D6.
sq3::type_binary_wz_dflt wz(double a1, double a2) {
    sq3::type_binary_wz_dflt r;
    r.absolute_deformation_potentials_cbs = {a1, a2, -4.9};
    r.uniax_vb_deformation_potentials = {-3.7, 4.5, 8.2, -4.1, -4.0, -5.5};
    return r;
}

sq3::matrix3 diag(double a, double b, double c) {
    return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
}

} // namespace

TEST_F(StrainHamiltonians, ZincblendeCoefficientsAndStrainMatrix) {
    // With a_v = 1.16 the formulas give L = a_v + 2b = -2.84, M = a_v - b = 3.16 and N = sqrt(3) d
    // = -8.3138. Each potential list goes in as a pointer with its length, and the last argument
    // is the energy scale.
    const auto c = dp::deformation_coefficients_of("zb", std::array<double, 1>{-7.17}.data(), 1,
                                                   std::array<double, 2>{-2.0, -4.8}.data(), 2, 1.16, 1.0);
    EXPECT_NEAR(c.l1, -2.84, 1e-14);
    EXPECT_NEAR(c.l2, -2.84, 1e-14);
    for (double m : {c.m1, c.m2, c.m3})
        EXPECT_NEAR(m, 3.16, 1e-14);
    EXPECT_NEAR(c.n1, -8.31384387633061, 1e-13);
    EXPECT_NEAR(c.n2, -8.31384387633061, 1e-13);
    // The single conduction band value is copied to all three entries.
    EXPECT_EQ(c.a_c, (std::array<double, 3>{-7.17, -7.17, -7.17}));

    const rk::strain_coefficients k{c.l1, c.l2, c.m1, c.m2, c.m3, c.n1, c.n2};
    sq3::matrix3 shear{};
    shear[0][1] = shear[1][0] = 0.01;
    // The one shear pair gives N e12 = -8.3138 * 0.01 in the elements (0,1) and (1,0), the two
    // places where i + j is 1.
    const auto h = rk::getstrainhamiltonianh_vv(shear, k);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(h[i][j], (i + j == 1) ? -0.0831384387633061 : 0.0, 1e-15) << i << j;
    // Hydrostatic e I: 3 a_v e on every orbital, nothing off the diagonal.
    const double e = 0.004;
    // The diagonal is (L + 2M) e, where b cancels: -2.84 + 6.32 = 3.48 = 3 * 1.16.
    const auto hy = rk::getstrainhamiltonianh_vv(diag(e, e, e), k);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(hy[i][j], i == j ? 3 * 1.16 * e : 0.0, 1e-15);
    // The crystal-axis form reads only the upper triangle.
    sq3::matrix3 skew{};
    // The lower element stays zero, yet the result is symmetric. An asymmetric input therefore
    // goes unnoticed here, which is why the rotating form below has to check for it.
    skew[0][1] = 0.01;
    EXPECT_NEAR(rk::getstrainhamiltonianh_vv(skew, k)[1][0], -0.0831384387633061, 1e-15);
    const auto stop = run_captured([&] { rk::getstrainhamiltonianvb3x3(skew, k, diag(1, 1, 1)); });
    EXPECT_EQ(stop.message, "Error GetStrainHamiltonianVB3x3: Strain tensor not symmetric.");

    // A rotation keeps the eigenvalues; the identity keeps the matrix.
    sq3::matrix3 eps{{{-0.01, 0.002, 0.001}, {0.002, -0.01, 0.003}, {0.001, 0.003, 0.009}}};
    const auto h0 = rk::getstrainhamiltonianh_vv(eps, k);
    const auto same = rk::getstrainhamiltonianvb3x3(eps, k, diag(1, 1, 1));
    const double a = 0.3;
    // Rotation about z by 0.3 rad.
    const sq3::matrix3 rz{{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}};
    const auto turned = rk::getstrainhamiltonianvb3x3(eps, k, rz);
    std::vector<std::complex<double>> m0(9), m1(9), v(9);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // With the identity the result is compared exactly, so the rotation must not add
            // rounding in that case.
            EXPECT_EQ(same[i][j], std::complex<double>(h0[i][j], 0));
            EXPECT_EQ(turned[i][j].imag(), 0.0);
            // The solver takes column-major storage, hence i + 3 * j.
            m0[i + 3 * j] = h0[i][j];
            m1[i + 3 * j] = turned[i][j];
        }
    std::vector<double> w0(3), w1(3);
    // The eigenvalues come back in ascending order, so the two sets can be compared index by
    // index. The eigenvectors are not needed, and both calls share one buffer for them.
    sq3::generalmath::diagonalizematrix_c(3, {m0.data(), 3, 3}, w0, {v.data(), 3, 3});
    sq3::generalmath::diagonalizematrix_c(3, {m1.data(), 3, 3}, w1, {v.data(), 3, 3});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w0[i], w1[i], 1e-14);
}

TEST_F(StrainHamiltonians, WurtziteCoefficients) {
    const std::array<double, 3> acb{-4.9, -4.9, -4.9};
    const std::array<double, 6> d{-3.7, 4.5, 8.2, -4.1, -4.0, -5.5};
    const auto c = dp::deformation_coefficients_of("wz", acb.data(), 3, d.data(), 6, 0, 1.0);
    // In terms of D1 to D6: L1 = D2 + D4 + D5 = -3.6, L2 = D1, M1 = D2 + D4 - D5 = 4.4, M2 = D1 +
    // D3 = 4.5, M3 = D2, N1 = 2 D5 and N2 = sqrt(2) D6.
    EXPECT_NEAR(c.l1, 4.5 - 4.1 - 4.0, 1e-14);
    EXPECT_NEAR(c.l2, -3.7, 1e-14);
    EXPECT_NEAR(c.m1, 4.5 - 4.1 + 4.0, 1e-14);
    EXPECT_NEAR(c.m2, -3.7 + 8.2, 1e-14);
    EXPECT_NEAR(c.m3, 4.5, 1e-14);
    EXPECT_NEAR(c.n1, -8.0, 1e-14);
    EXPECT_NEAR(c.n2, std::sqrt(2.0) * -5.5, 1e-14);
    const double e = 0.01;
    const auto h = rk::getstrainhamiltonianh_vv(diag(e, e, e), {c.l1, c.l2, c.m1, c.m2, c.m3, c.n1, c.n2});
    // The element is L1 + M1 + M2, where D5 cancels: (-3.6 + 4.4 + 4.5) * 0.01 = 0.053.
    EXPECT_NEAR(h[0][0], (2 * 4.5 + 2 * -4.1 - 3.7 + 8.2) * e, 1e-15);
    EXPECT_NEAR(h[1][1], h[0][0], 1e-15);
    // The z element is 2 M3 + L2, also 0.053, because D3 = -2 D4 in this set.
    EXPECT_NEAR(h[2][2], (2 * 4.5 - 3.7) * e, 1e-15);
}

TEST_F(StrainHamiltonians, MaterialPointChecks) {
    const double av = 1.16;
    add(1, zb(av, av)); // a_c = a_v passes
    // The next double above a_v, the smallest excess possible: the check allows equality and has
    // no tolerance.
    add(1, zb(av, std::nextafter(av, 2.0)));
    const auto ok = dp::get_deformation_pot_vb(1);
    // a_v + 2b with b = -2, converted to k.p units.
    EXPECT_NEAR(ok.l1, (av - 4.0) * s_zb(), 1e-12);
    const auto c = run_captured([] { dp::get_deformation_pot_vb(2); });
    EXPECT_EQ(c.status, 1);
    const auto got = lines(c.out);
    // The stop's own nine lines, then where both potentials of the material stand.
    ASSERT_EQ(got.size(), 12u) << c.out;
    EXPECT_EQ(got[0], " Error get_deformation_pot_vb: Conduction band deformation potential a_c");
    EXPECT_EQ(got[5], " semquill3 definition of a_c  =>  a_c = a_gap + a_v");
    // rfind with position 0 tests for a prefix, as the numbers that follow are not fixed here.
    EXPECT_EQ(got[6].rfind(" a_c (Gamma) = ", 0), 0u);
    EXPECT_EQ(got[8].rfind(" a_gap (Gamma) = a_c (Gamma) - a_v = ", 0), 0u);
    EXPECT_EQ(got[9], " a_c and a_v of material 2 'material2' stand at:");
    EXPECT_EQ(got[10].rfind(" absolute-deformation-potentials-cbs of binary-type ", 0), 0u);
    EXPECT_EQ(got[11].rfind(" absolute-deformation-potential-vb of binary-type ", 0), 0u);
    // A NaN potential fails the check instead of passing it.
    sq3::material_models::binary_zb_dflt[1].absolute_deformation_potentials_cbs[0] = std::nan("");
    const auto nan_stop = run_captured([] { dp::get_deformation_pot_vb(2); });
    EXPECT_EQ(nan_stop.status, 1);
    EXPECT_EQ(lines(nan_stop.out).size(), 12u) << nan_stop.out;

    struct row {
        std::function<void()> call;
        std::string message;
    };
    // One uniaxial value where zincblende needs two. a_c = -7 lies below a_v, so the check of a_c
    // against a_v does not stop first.
    auto bad_d = zb(av, -7);
    bad_d.uniax_vb_deformation_potentials = {-2.0};
    // Three uniaxial values where wurtzite needs six. The two perpendicular potentials are equal,
    // so their own check passes.
    auto bad_w = wz(-4.9, -4.9);
    bad_w.uniax_vb_deformation_potentials = {1, 2, 3};
    // Starts the material numbers again at 1, so the three materials added next are 1, 2 and 3.
    sq3::module_type_material_info::material_info.clear();
    add(1, bad_d);
    // The two perpendicular potentials differ by one rounding step, which must already count as
    // unequal.
    add(3, wz(-4.9, std::nextafter(-4.9, 0.0)));
    add(3, bad_w);
    // The order of the rows matters: the third one redirects the cluster map and leaves it so. The
    // first two need the original map, and the last two stop on their index, 3 of 2 material
    // points and node 0.
    const std::vector<row> rows = {
        {[] { dp::get_deformation_pot_vb(1); },
         "Error input_deformation_pot: Wrong dimension  for uniax_vb_defpots (zincblende)."},
        {[] { dp::get_deformation_pot_vb(2); }, "Error get_deformation_pot_vb: a_cV(1) /= a_cV(2)  "
                                                "(deformation potentials perpendicular to c axis in "
                                                "wurtzite)."},
        {[] {
             // There are two material points for three materials, so material 3 is reached by
             // redirecting the clusters.
             sq3::module_cluster_to_material::cluster_to_material = {3, 3};
             dp::get_deformation_pot_vb(1);
         },
         "Error input_deformation_pot: Wrong dimension  for uniax_vb_defpots (wurtzite)."},
        {[] { sq3::set_strain_mat::getstrainhvvmaterialpoint(3, diag(1, 1, 1)); },
         "Error GetStrainHvvMaterialPoint: Index out of range."},
        {[] { sq3::set_strain_mat::getstrainhvvphysgridpoint(0, 1, 1, diag(1, 1, 1)); },
         "Error GetStrainHvvPhysGridPoint: Index out of range."},
    };
    for (const auto& r : rows) {
        const auto s = run_captured(r.call);
        EXPECT_EQ(s.status, 1);
        EXPECT_EQ(s.message, r.message) << s.out;
    }
}

TEST_F(StrainHamiltonians, NodeAveragesItsOctants) {
    add(1, zb(1.0, -7));
    add(1, zb(3.0, -7));
    namespace g = sq3::gitter;
    g::n_1 = 3;
    g::n_2 = g::n_3 = 1;
    // On a line each node has two octants, one per side. The array gives the material point that
    // each of them lies in.
    g::adjoining_coordm.allocate({2, 3, 1, 1});
    // The outer nodes have the same cell on both sides, and node 2 lies on the interface.
    const int cells[3][2] = {{1, 1}, {1, 2}, {2, 2}};
    for (int i = 1; i <= 3; ++i)
        for (int o = 1; o <= 2; ++o)
            g::adjoining_coordm(o, i, 1, 1) = cells[i - 1][o - 1];
    const double s = s_zb();
    for (int i = 1; i <= 3; ++i) {
        // Half the a_v of each side, which gives 1, 2 and 3 for the three nodes. L is then a_v - 4
        // and M is a_v + 2, before scaling.
        const double av = (cells[i - 1][0] == 1 ? 1.0 : 3.0) / 2 + (cells[i - 1][1] == 1 ? 1.0 : 3.0) / 2;
        const auto c = sq3::set_strain_mat::getdeformationpotentials(i, 1, 1);
        EXPECT_NEAR(c.l1, (av - 4.0) * s, 1e-12) << i;
        EXPECT_NEAR(c.m1, (av + 2.0) * s, 1e-12) << i;
    }
    // The strain at a node is the plain mean over its octants' points: an
    // imported strain of 0.001 p on the diagonal of point p.
    sq3::define_geometry::n_material_points = 2;
    test_support::import_strain(2, [](int p) {
        sq3::matrix3 t{};
        t[0][0] = t[1][1] = t[2][2] = 0.001 * p;
        return t;
    });
    for (int i = 1; i <= 3; ++i) {
        // 0.001, 0.0015 and 0.002 for the three nodes: the interface node takes the mean of both
        // cells.
        const double mean = 0.001 * (cells[i - 1][0] + cells[i - 1][1]) / 2;
        const auto e = sq3::getstrain_on_phys_grid_cxyz(i, 1, 1);
        EXPECT_NEAR(e[0][0], mean, 1e-18) << i;
        EXPECT_EQ(e[0][1], 0.0) << i;
    }
    const auto c = run_captured([] { sq3::getstrain_on_phys_grid_cxyz(4, 1, 1); });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, "Error GetStrain_on_phys_grid_cxyz: i_phys, jphys o k_phys out of range.\n");
    // The imported strain has to be dropped before the strain is switched off, so that the last
    // check does not see it.
    sq3::mod_import_data::reset();
    sq3::flow_control::no_strain_l = true;
    // Under zero strain the node's strain Hamiltonian is zero.
    const auto h = sq3::set_strain_mat::getstrainhvvphysgridpoint(2, 1, 1, diag(1, 1, 1));
    for (const auto& row : h)
        for (const auto& v : row)
            EXPECT_EQ(v, std::complex<double>(0, 0));
}

TEST_F(StrainHamiltonians, SpinOrbitEigenvalues) {
    struct row {
        double d1, d2, d3;
    };
    // The triples are a zincblende case with no crystal field, one with a small positive Delta1
    // and one with a large negative Delta1, which changes the order of the levels.
    for (const row& r :
         {row{0, 0.341 / 3, 0.341 / 3}, row{0.01, 0.0057, 0.0057}, row{-0.169, 0.006, 0.007}}) {
        auto h = rk::getspinorbitcouplingham(r.d1, r.d2, r.d3);
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 6; ++j)
                EXPECT_EQ(h(i, j), std::conj(h(j, i)));
        std::vector<double> w(6);
        rk::cmatrix6 v;
        sq3::generalmath::diagonalizematrix_c(6, h.view(), w, v.view());
        // Two states lie at Delta1 + Delta2. The other four come from a 2x2 block for each spin
        // with centre (Delta1 - Delta2)/2 and off-diagonal sqrt(2) Delta3, which gives centre plus
        // and minus root.
        const double c = (r.d1 - r.d2) / 2, root = std::sqrt(c * c + 2 * r.d3 * r.d3);
        std::vector<double> want = {r.d1 + r.d2, r.d1 + r.d2, c + root, c + root, c - root, c - root};
        // Which level is highest depends on the signs. For the second triple it is Delta1 + Delta2
        // = 0.0157, for the third it is centre + root = 0.0006, so the list is sorted to match the
        // ascending solver output.
        std::sort(want.begin(), want.end());
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(w[i], want[i], 1e-14) << i;
    }
    // Zincblende: Delta/3 four times, -2 Delta/3 twice.
    auto h = rk::getspinorbitcouplingham(0, 0.341 / 3, 0.341 / 3);
    std::vector<double> w(6);
    rk::cmatrix6 v;
    sq3::generalmath::diagonalizematrix_c(6, h.view(), w, v.view());
    EXPECT_NEAR(w[0], -2 * 0.341 / 3, 1e-14);
    EXPECT_NEAR(w[1], -2 * 0.341 / 3, 1e-14);
    for (int i = 2; i < 6; ++i)
        EXPECT_NEAR(w[i], 0.341 / 3, 1e-14);
    // Crystal field alone: Delta1 on x and y of both spins, z at 0.
    h = rk::getspinorbitcouplingham(0.2, 0, 0);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j)
            EXPECT_EQ(h(i, j),
                      (i == j && i != 3 && i != 6) ? std::complex<double>(0.2) : std::complex<double>(0));
}
