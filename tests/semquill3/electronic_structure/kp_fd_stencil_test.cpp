// The finite-difference k.p stencil of one node: the operator blocks of the
// terms against the bulk Hamiltonian (a rotated crystal with a 21-value set),
// the neighbour numbers and blocks at the cluster's borders, the spacings of
// the 1D scheme, the Neumann sides and the failures.
#include "kp_matrix_fixture.hpp"

#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"

#include <cmath>

namespace {

namespace dk = sq3::mod_discretize_kp;
using sq3::at1;
using test_support::run_captured;

class KpFdStencil : public KpMatrix {
  protected:
    dk::fd_point at(int iqr, const std::vector<std::string>& boundary, double kx = 0, double ky = 0,
                    double kz = 0) {
        dk::fd_point p;
        const auto r = run_captured([&] { p = dk::get_differential_kp(iqr, 1, kx, ky, kz, boundary); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return p;
    }
    static bool zero(const dk::kp_block& b) {
        for (const auto& v : b.flat())
            if (v != cplx(0)) return false;
        return true;
    }
    // Node iqr's physical x index.
    static int node_x(int iqr) { return sq3::gitter::inv_quantumreg_numm(1, iqr, 1); }
};

// L1 L2 M1 M2 M3 N1+ N2+ N1- N2- B1 B2 B3 P1 P2 S1 S2 Ec Ev D1 D2 D3 (eV Angstrom^2, eV Angstrom, eV).
const std::vector<double> set21 = {-3.1, -2.7, -19.0, -18.2, -17.5, 4.1,  3.3,  -16.9, -15.8, 1.7,  2.2,
                                   2.9,  8.4,  7.9,   1.3,   0.8,   1.95, -0.1, 0.021, 0.013, 0.017};

} // namespace

TEST_F(KpFdStencil, OperatorBlocksAreTheTermsOfTheBulkHamiltonian) {
    // A rotated crystal with an anisotropic 21-value set: the bulk Hamiltonian
    // is quadratic in k, so its differences at unit steps are its terms.
    gaas(1, 4);
    auto& c = sq3::kp_parameters::kp_parametersv(1);
    c.kind_kpc = "8x8_wz";
    c.length = 21;
    c.values.clear();
    for (int n = 1; n <= c.number_of_sets; ++n)
        c.values.insert(c.values.end(), set21.begin(), set21.end());
    sq3::module_type_material_info::material_info[0].transform_cxyz_to_xyz = general_rotation();

    dk::par_vector p{};
    ASSERT_TRUE(sq3::extract_kp_parameters::get_kp_parameters(1, p));
    sq3::mod_update_rotation::kp_rotation_tables tables;
    sq3::mod_update_rotation::updaterotation_kp_strain_i_mat(1, p[18], p[19], p[20], tables);
    const auto bulk_h = [&](double kx, double ky, double kz) {
        sq3::kp_bulk::hamiltonian8 m;
        run_captured([&] { m = sq3::kp_bulk::setup_kpbulk(1, kx, ky, kz, phi); });
        return m;
    };
    const auto unit = [](int a) {
        std::array<double, 3> e{};
        e[static_cast<std::size_t>(a - 1)] = 1;
        return e;
    };
    const auto h0 = bulk_h(0, 0, 0);
    const auto expect_block = [&](const dk::kp_block& got, auto want, const std::string& term) {
        for (int col = 1; col <= 8; ++col)
            for (int row = 1; row <= 8; ++row)
                EXPECT_NEAR(std::abs(got(row, col) - want(row, col)), 0.0, 1e-12)
                    << term << " (" << row << "," << col << ")";
    };
    for (int a = 1; a <= 3; ++a) {
        const auto e = unit(a);
        const auto hp = bulk_h(e[0], e[1], e[2]), hm = bulk_h(-e[0], -e[1], -e[2]);
        expect_block(
            dk::put_together(a, p, tables),
            [&](int i, int j) { return 0.5 * (hp(i, j) + hm(i, j)) - h0(i, j); },
            "k_a k_a, a = " + std::to_string(a));
        expect_block(
            dk::put_together(7 + a, p, tables), [&](int i, int j) { return 0.5 * (hp(i, j) - hm(i, j)); },
            "k_a, a = " + std::to_string(a));
    }
    // A mixed term: B + B^H is the coefficient of k_a k_b.
    const int pairs[3][3] = {{4, 1, 2}, {5, 1, 3}, {6, 2, 3}};
    for (const auto& pr : pairs) {
        const auto ea = unit(pr[1]), eb = unit(pr[2]);
        const auto hab = bulk_h(ea[0] + eb[0], ea[1] + eb[1], ea[2] + eb[2]),
                   ha = bulk_h(ea[0], ea[1], ea[2]), hb = bulk_h(eb[0], eb[1], eb[2]);
        const auto b = dk::put_together(pr[0], p, tables);
        dk::kp_block sum;
        for (int col = 1; col <= 8; ++col)
            for (int row = 1; row <= 8; ++row)
                sum(row, col) = b(row, col) + std::conj(b(col, row));
        expect_block(
            sum, [&](int i, int j) { return hab(i, j) - ha(i, j) - hb(i, j) + h0(i, j); },
            "mixed " + std::to_string(pr[0]));
    }
    expect_block(
        dk::put_together(7, p, tables, true), [&](int i, int j) { return h0(i, j); }, "constant");

    // Without the band edges and the strain the constant term is the spin-orbit
    // and crystal-field part alone; all terms but the free-electron one vanish
    // for a zero set.
    const auto so = dk::put_together(7, p, tables);
    EXPECT_EQ(so(1, 1), cplx(0));
    EXPECT_NEAR(std::abs(h0(3, 4) - so(3, 4)), 0.0, 1e-12);
    const dk::par_vector none{};
    for (int n = 1; n <= 10; ++n) {
        const auto b = dk::put_together(n, none, tables);
        for (int col = 1; col <= 8; ++col)
            for (int row = 1; row <= 8; ++row) {
                const cplx free = n <= 3 && row == col && row >= 3 ? cplx(h()) : cplx(0);
                if (n == 7) continue; // the rotated splittings of the tables
                EXPECT_EQ(b(row, col), free) << "term " << n << " (" << row << "," << col << ")";
            }
    }
    EXPECT_EQ(run_captured([&] { dk::put_together(11, p, tables); }).message,
              "Error put_together: num_diff out of range.");
    EXPECT_EQ(run_captured([&] { dk::put_together(7, p, tables, false); }).message,
              "Error put_together: Something went wrong. Ec_Ev_StrainL = .FALSE. but it should be .TRUE.");
}

TEST_F(KpFdStencil, NeighboursOutsideTheClusterGetNumberZero) {
    // 1D: six nodes, the cluster starts at the first node of the grid.
    gaas(1, 6);
    for (const char* scheme : {"finite-differences", "finitedifference1D"}) {
        controls(1, scheme);
        const auto first = at(1, {"dir"});
        const auto inner = at(3, {"dir"});
        for (int m = 1; m <= 19; ++m) {
            if (m == 3 || m == 4 || m == 5) continue;
            EXPECT_EQ(at1(inner.neighbours, m), 0) << scheme << " position " << m;
            EXPECT_TRUE(zero(at1(inner.blocks, m))) << scheme << " position " << m;
        }
        EXPECT_EQ(at1(inner.neighbours, 3), 2);
        EXPECT_EQ(at1(inner.neighbours, 4), 3);
        EXPECT_EQ(at1(inner.neighbours, 5), 4);
        // The lower neighbour of the first grid node: number 0; the 1D scheme
        // keeps its block.
        EXPECT_EQ(at1(first.neighbours, 3), 0) << scheme;
        EXPECT_EQ(zero(at1(first.blocks, 3)), std::string(scheme) == "finite-differences") << scheme;
    }
    // 2D: the positions with a z offset stay empty.
    fresh();
    gaas(2, 4);
    controls(2, "finite-differences");
    const auto inner2 = at(1 + 1 + 4, {"dir", "dir"});
    for (int m = 1; m <= 19; ++m) {
        const bool z = at1(dk::stencil_offsets, m)[2] != 0;
        EXPECT_EQ(at1(inner2.neighbours, m) == 0, z) << "position " << m;
        if (z) {
            EXPECT_TRUE(zero(at1(inner2.blocks, m))) << "position " << m;
        }
    }
}

TEST_F(KpFdStencil, ScaleFactorAndNeighbourOfAnotherCluster) {
    // 3D nodes 1 Angstrom apart: V = 2 x 2 x 2.
    gaas(3, 3);
    controls(3, "finite-differences");
    const auto centre = at(1 + 1 + 3 + 9, {"dir", "dir", "dir"});
    EXPECT_DOUBLE_EQ(centre.scale, 1 / std::sqrt(8.0));
    for (int m : {1, 2, 3, 5, 6, 7})
        EXPECT_NE(at1(centre.neighbours, m), 0) << m;
    fresh();
    // 1D: cells of clusters 1, 1, 2, 2; node 3 is cluster 2's, so node 2 of
    // cluster 1 has no upper neighbour, even on a periodic axis.
    gaas(1, 5, 1.0, {1, 1, 2, 2});
    for (const char* scheme : {"finite-differences", "finitedifference1D"}) {
        controls(1, scheme);
        const auto p = at(2, {"per"});
        EXPECT_EQ(at1(p.neighbours, 5), 0) << scheme;
        EXPECT_EQ(at1(p.neighbours, 3), 1) << scheme;
    }
}

TEST_F(KpFdStencil, SpacingsOfTheOneDimensionalScheme) {
    // Nodes 0, 1, 3, 6, 10 Angstrom: the cluster spans the whole grid.
    sq3::control_numeric::kp_8x8_rescale_s_to_one = true;
    device({{1, "GaAs"}}, {{0.0, 0.1, 0.3, 0.6, 1.0}}, {1, 1, 1, 1}, {1, 1, 1, 1});
    models(1, {eight_band()});
    finish();
    const double outside = (1.0 + 4.0) / 2; // (h(min) + h(max - 1)) / 2
    const struct {
        const char* word;
        double first_lower, last_upper;
        int lower_index, upper_index;
    } cases[] = {{"dir", 1.0, 4.0, 1, 5}, {"neu", 1.0, 4.0, 1, 5}, {"per", outside, outside, 5, 1}};
    for (const auto& c : cases) {
        const std::vector<std::string> b{c.word};
        const auto first = dk::get_h_i_min_and_h_i(1, 1, 1, b);
        const auto last = dk::get_h_i_min_and_h_i(1, 5, 1, b);
        EXPECT_NEAR(first.h_minus, c.first_lower, 1e-12) << c.word;
        EXPECT_NEAR(first.h_plus, 1.0, 1e-12) << c.word;
        EXPECT_EQ(first.lower, c.lower_index) << c.word;
        EXPECT_NEAR(last.h_minus, 4.0, 1e-12) << c.word;
        EXPECT_NEAR(last.h_plus, c.last_upper, 1e-12) << c.word;
        EXPECT_EQ(last.upper, c.upper_index) << c.word;
        const auto mean = dk::get_hv1d(1, 5, b);
        ASSERT_EQ(mean.size(), 5u);
        EXPECT_NEAR(mean[0], 0.5 * (c.first_lower + 1.0), 1e-12) << c.word;
        EXPECT_NEAR(mean[2], 2.5, 1e-12) << c.word;
        EXPECT_NEAR(mean[4], 0.5 * (4.0 + c.last_upper), 1e-12) << c.word;
    }
    // The 1D scheme weighs its rows with those spacings, the other with the grid's.
    controls(1, "finitedifference1D");
    EXPECT_DOUBLE_EQ(at(1, {"per"}).scale, 1 / std::sqrt(outside + 1.0));
    controls(1, "finite-differences");
    EXPECT_DOUBLE_EQ(at(1, {"per"}).scale, 1 / std::sqrt(2.0));
}

TEST_F(KpFdStencil, NeumannSideDropsItsFaceFromTheSecondOrderTerm) {
    // The cluster starts at node 2: node 2's lower neighbour is outside it.
    gaas(1, 6, 1.0, {0, 1, 1, 1, 1});
    controls(1, "finite-differences");
    const auto dir = at(1, {"dir"});
    const auto neu = at(1, {"neu"});
    ASSERT_EQ(node_x(1), 2);
    // At k = 0 the only difference at the node is 2 A_lower / h of kxkx,
    // A_lower the kxkx block of the lower face (octant 1).
    const auto node = sq3::extract_kp_parameters::get_kp_materialparameters(2, 1, 1);
    sq3::mod_update_rotation::kp_rotation_tables tables;
    sq3::mod_update_rotation::updaterotation_kp_strain(2, 1, 1, node.parv[18], node.parv[19], node.parv[20],
                                                       tables);
    const auto a_lower = dk::put_together(1, node.octants.row(1), tables);
    for (int col = 1; col <= 8; ++col)
        for (int row = 1; row <= 8; ++row)
            EXPECT_NEAR(std::abs(at1(dir.blocks, 4)(row, col) - at1(neu.blocks, 4)(row, col) -
                                 2.0 * a_lower(row, col)),
                        0.0, 1e-12)
                << "(" << row << "," << col << ")";
}

TEST_F(KpFdStencil, FailuresStopWithTheirMessages) {
    gaas(2, 3);
    controls(2, "finite-differences");
    // A node whose neighbours along y both lie outside the cluster, on a "neu" axis.
    for (int i = 1; i <= 3; ++i) {
        sq3::gitter::quantum_gridm(i, 1, 1) = 0;
        sq3::gitter::quantum_gridm(i, 3, 1) = 0;
    }
    const auto thin = run_captured([] { dk::get_differential_kp(5, 1, 0, 0, 0, {{"dir", "neu"}}); });
    EXPECT_TRUE(thin.stopped());
    EXPECT_EQ(test_support::lines_of(thin.out),
              (std::vector<std::string>{" Error discretize_kp: neuVL = .TRUE. only in one direction allowed.",
                                        " i_phys,j_phys,k_phys =            2           2           1",
                                        " neuVL(1:2) =  F F", " neuVL(3:4) =  T T", " neuVL(5:6) =  F F"}));
    const auto word = run_captured([] { dk::get_differential_kp(5, 1, 0, 0, 0, {{"dir", "mix"}}); });
    EXPECT_TRUE(word.stopped());
    EXPECT_EQ(test_support::lines_of(word.out),
              (std::vector<std::string>{" dim   =            2", " bndCV = dir mix",
                                        " Error get_differential_kp: bndCV ill-defined."}));
}
