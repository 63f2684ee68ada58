// The bulk k.p Hamiltonian of a material grid point: element by element in
// the crystal frame for an arbitrary 21-value set, invariance of the bands
// under a crystal rotation, the local potential of 1D points, the Kane mass
// of GaAs from the database set, and the eigenvalue solver's limits.
#include "kp_fixture.hpp"

#include "electronic_structure/calc_new_kp_states/determine_range_for_kpar.hpp"
#include "electronic_structure/kp_bulk.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "sq3_cube_operations.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace kb = sq3::kp_bulk;
namespace store = sq3::kp_parameters;
using test_support::run_captured;
using cplx = std::complex<double>;

namespace {

class KpBulk : public KpDevice {
  protected:
    std::vector<double> phi;

    // Three GaAs cells of 1 nm in an 8-band cluster, zero potential.
    void gaas() {
        device({{1, "GaAs"}}, {grid_test::even_planes(3)}, {1, 1, 1}, {1, 1, 1});
        models(1, {eight_band()});
        build_store();
        phi.assign(static_cast<std::size_t>(sq3::gitter::lengvecv), 0.0);
    }
    // The same cells with the 21-value set `p` (the parV layout, kind "8x8_wz").
    void synthetic(const std::vector<double>& p) {
        gaas();
        auto& c = store::kp_parametersv(1);
        c.kind_kpc = "8x8_wz";
        c.length = 21;
        c.values.clear();
        for (int n = 1; n <= c.number_of_sets; ++n)
            c.values.insert(c.values.end(), p.begin(), p.end());
    }
    static void rotate_material(const sq3::matrix3& crystal_to_simulation) {
        sq3::module_type_material_info::material_info[0].transform_cxyz_to_xyz = crystal_to_simulation;
    }
    kb::hamiltonian8 h_at(int i, double kx, double ky, double kz) const {
        kb::hamiltonian8 h;
        const auto r = run_captured([&] { h = kb::setup_kpbulk(i, kx, ky, kz, phi); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return h;
    }
    static std::vector<double> bands(const kb::hamiltonian8& h, int first = 1, int n = 8) {
        std::vector<cplx> block(static_cast<std::size_t>(n * n));
        kb::copy_block(h, first, n, block);
        std::vector<double> e(static_cast<std::size_t>(n));
        kb::eigenvalues_dim_x_dim(n, block, e);
        return e;
    }
};

// L1 L2 M1 M2 M3 N1+ N2+ N1- N2- B1 B2 B3 P1 P2 S1 S2 Ec Ev D1 D2 D3 (eV Angstrom^2, eV Angstrom, eV).
const std::vector<double> set21 = {-3.1, -2.7, -19.0, -18.2, -17.5, 4.1,  3.3,  -16.9, -15.8, 1.7,  2.2,
                                   2.9,  8.4,  7.9,   1.3,   0.8,   1.95, -0.1, 0.021, 0.013, 0.017};

} // namespace

TEST_F(KpBulk, CrystalFrameMatrixElementByElement) {
    synthetic(set21);
    const double kx = 0.013, ky = -0.021, kz = 0.034;
    const auto h = h_at(2, kx, ky, kz);
    const auto p = [](int n) { return set21[static_cast<std::size_t>(n - 1)]; };
    const double hb = KpDevice::h();
    const cplx i(0, 1);
    const double k2 = kx * kx + ky * ky + kz * kz;
    const double n1 = p(6) + p(8), n2 = p(7) + p(9);
    const double d1 = p(19), d2 = p(20), d3 = p(21);
    kb::hamiltonian8 want;
    want(1, 1) = want(2, 2) = p(17) + hb * (p(16) * (kx * kx + ky * ky) + p(15) * kz * kz);
    want(1, 3) = want(2, 6) = p(10) * ky * kz + i * p(14) * kx;
    want(1, 4) = want(2, 7) = p(11) * kx * kz + i * p(14) * ky;
    want(1, 5) = want(2, 8) = p(12) * kx * ky + i * p(13) * kz;
    const double ev = p(18) + hb * k2;
    want(3, 3) = want(6, 6) = ev + p(1) * kx * kx + p(3) * ky * ky + p(4) * kz * kz + d1;
    want(4, 4) = want(7, 7) = ev + p(3) * kx * kx + p(1) * ky * ky + p(4) * kz * kz + d1;
    want(5, 5) = want(8, 8) = ev + p(5) * (kx * kx + ky * ky) + p(2) * kz * kz;
    want(3, 4) = n1 * kx * ky - i * d2;
    want(6, 7) = n1 * kx * ky + i * d2;
    want(3, 5) = want(6, 8) = n2 * kx * kz;
    want(4, 5) = want(7, 8) = n2 * ky * kz;
    want(3, 8) = d3;
    want(4, 8) = -i * d3;
    want(5, 6) = -d3;
    want(5, 7) = i * d3;
    for (int r = 1; r <= 8; ++r)
        for (int c = r + 1; c <= 8; ++c)
            want(c, r) = std::conj(want(r, c));
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r)
            EXPECT_NEAR(std::abs(h(r, c) - want(r, c)), 0.0, 1e-13) << "element (" << r << "," << c << ")";
}

TEST_F(KpBulk, BandsOfARotatedCrystalAreThoseAtTheRotatedWaveVector) {
    synthetic(set21);
    rotate_material(general_rotation());
    const auto rotm = sq3::rotations::rotate_crystal2calculation_new(1);
    const double k[3] = {0.021, -0.013, 0.032};
    const auto rotated = bands(h_at(2, k[0], k[1], k[2]));
    // The identity frame: undo the calculation-axis permutation of the domain.
    rotate_material(sq3::rotations::rotate_calculation2sim_new());
    double kc[3] = {};
    for (int u = 0; u < 3; ++u)
        for (int v = 0; v < 3; ++v)
            kc[u] += rotm[v][u] * k[v];
    const auto crystal = bands(h_at(2, kc[0], kc[1], kc[2]));
    for (std::size_t b = 0; b < 8; ++b)
        EXPECT_NEAR(rotated[b], crystal[b], 1e-12) << "band " << b + 1;
    EXPECT_TRUE(std::is_sorted(rotated.rbegin(), rotated.rend()));
}

TEST_F(KpBulk, PotentialOfOneDimensionalPoints) {
    // GaAs, GaAs, AlAs: node 3 is an interface node with two copies.
    device({{1, "GaAs"}, {1, "AlAs"}}, {grid_test::even_planes(3)}, {1, 1, 2}, {1, 1, 1});
    models(1, {eight_band(), eight_band()});
    build_store();
    ASSERT_NE(sq3::gitter::pointinfom(3, 1, 1), 0);
    phi.resize(static_cast<std::size_t>(sq3::gitter::lengvecv));
    for (std::size_t q = 0; q < phi.size(); ++q)
        phi[q] = 0.1 * static_cast<double>(q + 1);
    const auto at = [&](int adr) { return phi[static_cast<std::size_t>(adr - 1)]; };
    const auto adr = [](int node) { return sq3::gitter::addressm(node, 1, 1); };
    const struct {
        int point;
        double pot;
    } rows[] = {
        {1, at(adr(1))},                      // first point: its outer node alone
        {2, 0.5 * (at(adr(2)) + at(adr(3)))}, // node 3 seen from the left: first copy
        {3, at(adr(4))},                      // last point: its outer node alone
    };
    for (const auto& row : rows) {
        const double e_c = store::kp_parametersv(1).set(row.point)[9];
        EXPECT_NEAR(h_at(row.point, 0, 0, 0)(1, 1).real(), e_c - row.pot, 1e-12) << row.point;
    }
    // Point 3 takes node 3's copy for its own side when it is not the last point.
    reset_all();
    device({{1, "GaAs"}, {1, "AlAs"}}, {grid_test::even_planes(4)}, {1, 1, 2, 2}, {1, 1, 1, 1});
    models(1, {eight_band(), eight_band()});
    build_store();
    phi.resize(static_cast<std::size_t>(sq3::gitter::lengvecv));
    for (std::size_t q = 0; q < phi.size(); ++q)
        phi[q] = 0.1 * static_cast<double>(q + 1);
    const double e_c = store::kp_parametersv(1).set(3)[9];
    EXPECT_NEAR(h_at(3, 0, 0, 0)(1, 1).real(), e_c - 0.5 * (at(adr(3) + 1) + at(adr(4))), 1e-12);
}

TEST_F(KpBulk, KaneMassOfGalliumArsenide) {
    gaas();
    // Database set: S = -2.88, E_P = 28.8 eV, Delta = 0.341 eV, gap 1.422482 eV at 300 K.
    const double e_g = 0.719 - 5.405e-4 * 300.0 * 300.0 / 504.0 + 0.9136666667 - 0.341 / 3;
    const double d = 0.341, kane = 1 / (-2.88 + 28.8 * (e_g + 2 * d / 3) / (e_g * (e_g + d)));
    EXPECT_NEAR(kane, 0.06226, 1e-5);
    const double k = 0.001;
    const auto e0 = bands(h_at(2, 0, 0, 0));
    const auto e = bands(h_at(2, k, 0, 0));
    EXPECT_NEAR(h() * k * k / (e[0] - e0[0]) / kane, 1.0, 1e-3);
    // The zone centre: E_c twice, the four j = 3/2 and the two split-off states.
    EXPECT_NEAR(e0[0], e0[1], 1e-12);
    for (int b = 2; b < 6; ++b)
        EXPECT_NEAR(e0[static_cast<std::size_t>(b)], -0.9136666667 + 0.341 / 3, 1e-9);
    EXPECT_NEAR(e0[6], -0.9136666667 - 2 * 0.341 / 3, 1e-9);
    // The valence block alone gives the six hole bands of the zone centre.
    const auto holes = bands(h_at(2, 0, 0, 0), 3, 6);
    ASSERT_EQ(holes.size(), 6u);
    for (std::size_t b = 0; b < 6; ++b)
        EXPECT_NEAR(holes[b], e0[b + 2], 1e-12);
}

// The band shift of the cluster that bounds the k-parallel range: for
// electrons the lower conduction band's rise, at small k the Kane mass's
// h k^2 / m*; for holes the smallest fall of the six valence bands; in 1D the
// extreme over the directions y, z and their diagonal, isotropic here.
TEST_F(KpBulk, BandShiftOfTheClusterAtAWaveVector) {
    namespace dr = sq3::determine_range_for_kpar;
    gaas();
    sq3::pass_over_mod::phi_kpv = phi;
    sq3::module_common_masks::domain_dimension = 1;
    const double e_g = 0.719 - 5.405e-4 * 300.0 * 300.0 / 504.0 + 0.9136666667 - 0.341 / 3;
    const double d = 0.341, kane = 1 / (-2.88 + 28.8 * (e_g + 2 * d / 3) / (e_g * (e_g + d)));
    const auto e0 = bands(h_at(1, 0, 0, 0));
    for (const double k : {0.001, 0.002}) {
        const auto e = bands(h_at(1, 0, k, 0));
        double hole = e[2] - e0[2];
        for (std::size_t b = 3; b < 8; ++b)
            hole = std::max(hole, e[b] - e0[b]);
        ASSERT_LT(hole, 0.0);
        double el = 0, hl = 0, el_dir = 0;
        const auto r = run_captured([&] {
            el = dr::extremous_energy_for_kbulk(1, "el", 0, k, 0);
            hl = dr::extremous_energy_for_kbulk(1, "hl", 0, k, 0);
            el_dir = dr::extremous_energy(1, "el", k);
        });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        EXPECT_NEAR(el / (h() * k * k / kane), 1.0, 2e-3) << k;
        EXPECT_NEAR(el, std::min(e[0] - e0[0], e[1] - e0[1]), 1e-9 * el) << k;
        EXPECT_NEAR(hl, hole, 1e-9 * std::abs(hole)) << k;
        EXPECT_NEAR(el_dir, el, 1e-3 * el) << k;
    }
}

TEST_F(KpBulk, PointOperationsOfTheSpinorCarryTheHamiltonianToTheImageWaveVector) {
    // The database set of GaAs has no inversion-asymmetry term, so the
    // 8-band Hamiltonian has the full symmetry of the cube: for each of the
    // 48 operations g, with D the matrix of the spinor operation (column j
    // the image of unit spinor j), D H(k) D^H = H(g k).
    gaas();
    const std::array<double, 3> k{0.021, -0.013, 0.032};
    const auto h = h_at(2, k[0], k[1], k[2]);
    double largest = 0;
    for (const auto& v : h.flat())
        largest = std::max(largest, std::abs(v));
    for (const auto& g : test_support::cube_operations()) {
        kb::hamiltonian8 d;
        for (int c = 1; c <= 8; ++c) {
            std::vector<cplx> e(8);
            e[static_cast<std::size_t>(c - 1)] = 1;
            sq3::rotations::transform_spinor(e, g);
            for (int r = 1; r <= 8; ++r)
                d(r, c) = e[static_cast<std::size_t>(r - 1)];
        }
        std::array<double, 3> gk{};
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                gk[r] += g[r][c] * k[c];
        const auto image = h_at(2, gk[0], gk[1], gk[2]);
        double worst = 0;
        for (int c = 1; c <= 8; ++c)
            for (int r = 1; r <= 8; ++r) {
                cplx dhd{};
                for (int p = 1; p <= 8; ++p)
                    for (int q = 1; q <= 8; ++q)
                        dhd += d(r, p) * h(p, q) * std::conj(d(c, q));
                worst = std::max(worst, std::abs(dhd - image(r, c)));
            }
        EXPECT_LT(worst, 1e-12 * largest) << g[0][0] << g[0][1] << g[0][2] << " " << g[1][0] << g[1][1]
                                          << g[1][2] << " " << g[2][0] << g[2][1] << g[2][2];
    }
}

TEST_F(KpBulk, FailuresStopWithTheirMessages) {
    gaas();
    std::vector<cplx> m(81);
    std::vector<double> w(9);
    const auto nine = run_captured([&] { kb::eigenvalues_dim_x_dim(9, m, w); });
    EXPECT_TRUE(nine.stopped());
    EXPECT_EQ(test_support::lines_of(nine.out),
              (std::vector<std::string>{
                  " Error kp_bulk (eigenvalues_dim_x_dim): Non-successful run of LAPACK zheev.",
                  " Error status: info =           -8", " Stopped after diagonalization."}));
    EXPECT_TRUE(run_captured([&] { kb::eigenvalues_dim_x_dim(0, m, w); }).stopped());

    // A point outside the k.p cluster: the k line, then the stop.
    reset_all();
    device({{1, "GaAs"}}, {grid_test::even_planes(2)}, {1, 1}, {1, 0});
    models(1, {eight_band()});
    build_store();
    const auto outside = run_captured([&] { kb::setup_kpbulk(2, 0.01, 0, 0, phi); });
    EXPECT_EQ(outside.message, "Error setup_kpbulk: No k.p done on this point.");
    EXPECT_EQ(outside.out,
              " Calculate bulk k.p eigenvalues for k = (kx,ky,kz) =    10.000000E-03    0.000000E+00    "
              "0.000000E+00 [1/Angstrom]  (with respect to calculation coordinate system)\n");
}
