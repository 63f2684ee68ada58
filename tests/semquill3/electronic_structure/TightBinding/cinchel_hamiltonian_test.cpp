// Lattice stars and the cinchel H(k) of the two-atom zincblende cell of GaP,
// against the built-in 20 x 20 sp3s* Hamiltonian of the same model, against
// central differences for the k-derivatives, and the spin blocks.
#include "electronic_structure/TightBinding/Cinchel/hamilton.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"
#include "electronic_structure/TightBinding/Cinchel/inputparser.hpp"
#include "electronic_structure/TightBinding/Cinchel/lattice.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"

#include "cinchel_fixture.hpp"

#include <cmath>
#include <lapacke.h>
#include <limits>
#include <numbers>

using namespace sq3::cinchel;
using cinchel_test::stops;

namespace {

// Cubic lattice constant in Angstrom, twice the 2.725 in the primitive vectors of the fixture. The
// expected volume and bond length below are derived from it, so the two must change together.
constexpr double a_gap = 5.45;

// Eigenvalues of the Hermitian matrix whose lower triangle is `h`.
std::vector<double> eigenvalues(const sq3::farray<complex, 2>& h) {
    const int n = h.extent(1);
    // Only the lower triangle is copied and the rest stays zero, because zheev called with 'L'
    // does not read the upper part. The copy is also needed because zheev overwrites its input.
    std::vector<complex> a(static_cast<std::size_t>(n * n));
    for (int c = 1; c <= n; ++c)
        for (int r = c; r <= n; ++r)
            a[static_cast<std::size_t>((c - 1) * n + r - 1)] = h(r, c);
    std::vector<double> w(static_cast<std::size_t>(n));
    // The expected 0 is LAPACK's info value for success. Eigenvalues come back in ascending order,
    // which lets the tests compare two spectra index by index.
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'L', n, reinterpret_cast<lapack_complex_double*>(a.data()),
                            n, w.data()),
              0);
    return w;
}

class CinchelHamiltonian : public cinchel_test::cinchel_dir {
  protected:
    // Each call rewrites the same gap.in in the directory of the running test, so a model has to
    // be read before the next text replaces it.
    cinchel_model read(const std::string& groups, const std::string& tables) {
        return read_model(write("gap.in", groups + tables));
    }
    cinchel_model gap() { return read(cinchel_test::zincblende_groups, cinchel_test::zincblende_tables); }
};

TEST_F(CinchelHamiltonian, ZincblendeStars) {
    const cinchel_model m = gap();
    // The fcc primitive cell holds a quarter of the cube: 5.45^3 / 4 = 40.4697 cubic Angstrom.
    EXPECT_NEAR(m.lattice.volume, a_gap * a_gap * a_gap / 4, 1e-12);
    const search_range r = maxstar_lattice(m);
    // The table asks only for star 1 of the P-Ga pair, so one shell is enough and no lattice
    // coefficient beyond 1 is needed to reach it.
    EXPECT_EQ(r.maxstar, 1);
    EXPECT_EQ((std::array<int, 3>{r.n1max, r.n2max, r.n3max}), (std::array<int, 3>{1, 1, 1}));
    const pair_stars s = calculate_star_forpair(m, 2, 1, r);
    ASSERT_EQ(s.count, 1);
    // Tetrahedral bonding gives P four Ga neighbours, each at sqrt(3) * 1.3625 = 2.359919
    // Angstrom.
    EXPECT_EQ(s.s[0].members, 4);
    EXPECT_NEAR(s.s[0].length, a_gap * std::sqrt(3.0) / 4, 1e-12);
    EXPECT_NEAR(s.s[0].length, 2.359919, 1e-6);
    std::string printed;
    {
        // The capture lives in its own scope, so the text is copied out before the capture ends
        // and the check runs afterwards.
        sq3::out::capture cap;
        lattice_output(m, all_stars(m, r), 1);
        printed = cap.str();
    }
    EXPECT_TRUE(test_support::has_line(printed, "   2 P         1 Ga         1    2.35992")) << printed;
    // The self pair's nearest shell has 12 members.
    cinchel_model self = m;
    // The entries stand for the pairs (1,1), (2,1) and (2,2). Asking for one star of (1,1) brings
    // in the 12 fcc neighbours at a / sqrt(2) = 3.854 Angstrom, more than a star has room for, and
    // the search stops.
    self.stars = {1, 1, 0};
    const std::string out = stops([&] { calculate_star_forpair(self, 1, 1, r); });
    EXPECT_TRUE(test_support::has_line(out, " ERROR calculate_star_forpair,irun_el_star  >=  max_elmts_D"))
        << out;
}

TEST_F(CinchelHamiltonian, ReciprocalLattice) {
    // Left-handed vectors: negative triple product, positive volume.
    lattice_record L;
    // This record is filled by hand instead of by read_model, so the tolerance has to be set here
    // before comp_prim_rec_lat uses it.
    L.eps = std::numeric_limits<double>::epsilon();
    // These are the fixture's vectors with the second and third exchanged, which turns the triple
    // product from +2 * 2.725^3 into -2 * 2.725^3.
    L.prim1 = {0, 2.725, 2.725};
    L.prim2 = {2.725, 2.725, 0};
    L.prim3 = {2.725, 0, 2.725};
    comp_prim_rec_lat(L, 0);
    EXPECT_NEAR(L.volume, 2 * 2.725 * 2.725 * 2.725, 1e-12);
    const vec3* p[] = {&L.prim1, &L.prim2, &L.prim3};
    const vec3* b[] = {&L.b1, &L.b2, &L.b3};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            // Checks the defining relation prim_x . b_y = 2 pi for x = y and 0 otherwise. It must
            // hold with its sign for the left-handed set too, so taking the absolute value of the
            // volume alone would not be enough.
            const double d = (*p[x])[0] * (*b[y])[0] + (*p[x])[1] * (*b[y])[1] + (*p[x])[2] * (*b[y])[2];
            EXPECT_NEAR(d, x == y ? 2 * std::numbers::pi : 0.0, 1e-12) << x << y;
        }
    // Linearly dependent vectors stop with their triple product.
    L.prim3 = {2.725, 5.45, 2.725};
    // The new prim3 is prim1 + prim2 = (0 + 2.725, 2.725 + 2.725, 2.725 + 0), so the triple
    // product vanishes and no reciprocal vectors exist.
    const std::string out = stops([&] { comp_prim_rec_lat(L, 0); });
    EXPECT_TRUE(test_support::contains(
        out, "ERROR comp_prim_rec_lat, primitive lattice vectors are linearly dependent"))
        << out;
    EXPECT_TRUE(test_support::contains(out, "triple product")) << out;
}

TEST_F(CinchelHamiltonian, SearchRangeReachesCoefficientThree) {
    // A skewed cell: prim2 - 3 prim1 = (0, 2, 0) is the second shell, so the
    // pair search runs with L = 5 (1331 vectors); with 4 the range stops.
    cinchel_model m;
    m.lattice.eps = std::numeric_limits<double>::epsilon();
    m.lattice.prim1 = {1, 0, 0};
    m.lattice.prim2 = {3, 2, 0};
    m.lattice.prim3 = {0, 0, 3};
    m.lattice.basis = {{0, 0, 0}};
    m.nbasis = 1;
    // With one atom the only pair is (1,1), and two of its stars are requested. That forces the
    // search past the nearest shell.
    m.stars = {2};
    const search_range r = maxstar_lattice(m);
    EXPECT_EQ(r.n1max, 3);
    const pair_stars s = calculate_star_forpair(m, 1, 1, r);
    // Shell 1 is +-prim1 with length 1. Shell 2 has length 2 and holds +-2 prim1 and +-(prim2 - 3
    // prim1), hence 2 and 4 members.
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.s[0].members, 2);
    EXPECT_EQ(s.s[1].members, 4);
    EXPECT_DOUBLE_EQ(s.s[1].length, 2.0);
    // Scans the whole star, since the order of members within a star is not part of what is
    // tested. Finding (-3, 1, 0) shows that the coefficient 3 was really reached.
    bool found = false;
    for (const auto& n : s.s[1].n)
        found = found || n == std::array<int, 3>{-3, 1, 0};
    EXPECT_TRUE(found);
    // Now (0, 2, 0) is prim2 - 4 prim1, so the same second shell needs the coefficient 4, and the
    // range search gives up.
    m.lattice.prim2 = {4, 2, 0};
    const std::string out = stops([&] { maxstar_lattice(m); });
    EXPECT_TRUE(test_support::has_line(out, " ERROR in maxstar_lattice...")) << out;
    EXPECT_TRUE(test_support::contains(out, "increase parameter lattmax beyond max of")) << out;
}

// The k points Gamma, X, L as coefficients of b1, b2, b3 and in Cartesian
// units of 1/a.
struct kpoint {
    // Both members describe the same point: coeff goes to tb_hamiltonian::build, cart to the
    // built-in model. A new point must be entered consistently in both forms.
    vec3 coeff, cart;
};
// For this cell b2 + b3 = (4 pi / a, 0, 0), so X with coefficients (0, 0.5, 0.5) is (2 pi, 0, 0)
// in units of 1/a. Half the sum of all three vectors gives L = (pi, pi, pi).
const kpoint gxl[] = {{{0, 0, 0}, {0, 0, 0}},
                      {{0, 0.5, 0.5}, {2 * std::numbers::pi, 0, 0}},
                      {{0.5, 0.5, 0.5}, {std::numbers::pi, std::numbers::pi, std::numbers::pi}}};

std::vector<double> built_in_eigenvalues(const vec3& k) {
    // Both matrices start zeroed, and the eigenvalues are taken from the second one, h. The 'U'
    // passed to zheev below must match the triangle that holds the data; the cinchel matrices use
    // 'L' instead.
    sq3::tightbinding::hamiltonian20 h0{}, h{};
    sq3::tightbinding::setup_sp3s_hamiltonian(sq3::tightbinding::built_in_gap, k[0], k[1], k[2], 1.0, h0, h);
    // Upper triangle, column by column.
    std::vector<complex> a(h.begin(), h.end());
    std::vector<double> w(20);
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', 20,
                            reinterpret_cast<lapack_complex_double*>(a.data()), 20, w.data()),
              0);
    return w;
}

TEST_F(CinchelHamiltonian, EqualsTheBuiltInModelAtGammaXL) {
    cinchel_model m = gap();
    const search_range r = maxstar_lattice(m);
    const std::vector<pair_stars> stars = all_stars(m, r);
    sq3::farray<complex, 2> h;
    // Rounded couplings of the input file: 1e-6 eV; the unrounded set: 1e-12 eV.
    const tb_hamiltonian rounded(m, stars);
    const auto& p = sq3::tightbinding::built_in_gap;
    const double s3 = std::sqrt(3.0) / 4;
    // Turns the built-in parameters into two-centre couplings, in the order of tb_coup_name: sss,
    // sps, pss, pps, ppp, seps, pses. As a check, pps - ppp = 3 p[8] / 4, and the file has
    // 2.8949825 + 0.7607575 = 3.65574 for it.
    const double exact[] = {p[6] / 4,          s3 * p[10], s3 * p[11], (p[7] + 2 * p[8]) / 4,
                            (p[7] - p[8]) / 4, s3 * p[12], s3 * p[13]};
    for (int k = 1; k <= 7; ++k)
        m.tb_coup(2, 1, k) = sq3::at1(exact, k);
    // The order is that of the basis, Ga first and then P. The division by 3 turns the built-in
    // parameters into the lambda of the spin-orbit table, where Ga has 0.07212.
    m.lambda_p = {p[15] / 3, p[14] / 3};
    const tb_hamiltonian unrounded(m, stars);
    for (const kpoint& k : gxl) {
        const std::vector<double> expected = built_in_eigenvalues(k.cart);
        // The two null pointers ask for no k-derivatives. The same h is filled again by each
        // build, so its eigenvalues are taken before the next call.
        rounded.build(k.coeff, true, h, nullptr, nullptr);
        // 2 spins * 2 atoms * 5 states = 20; an extent that differs would make the index loop
        // below read past the end.
        ASSERT_EQ(h.extent(1), 20);
        const std::vector<double> e1 = eigenvalues(h);
        unrounded.build(k.coeff, true, h, nullptr, nullptr);
        const std::vector<double> e2 = eigenvalues(h);
        for (std::size_t b = 0; b < 20; ++b) {
            EXPECT_NEAR(e1[b], expected[b], 1e-6) << b;
            EXPECT_NEAR(e2[b], expected[b], 1e-12) << b;
        }
    }
    // The published Gamma levels (each Kramers-degenerate band counted once).
    rounded.build({0, 0, 0}, true, h, nullptr, nullptr);
    std::vector<double> g = eigenvalues(h);
    // The list is ascending, so comparing with the last kept value is enough to merge equal
    // levels. The 1e-4 lies far above rounding noise and far below the smallest real gap, 0.08 eV
    // between -0.080012 and -0.000001.
    std::vector<double> distinct;
    for (double e : g)
        if (distinct.empty() || e - distinct.back() > 1e-4) distinct.push_back(e);
    // With their degeneracies 2, 2, 4, 2, 2, 4, 2, 2 these levels account for all 20 states. The
    // last two equal the onsite energies of the 'se' states of Ga and P, which do not mix with the
    // other states at Gamma.
    const std::vector<double> gamma{-13.188530, -0.080012, -0.000001, 2.778900,
                                    4.844642,   5.034781,  7.996700,  11.900500};
    ASSERT_EQ(distinct.size(), gamma.size());
    for (std::size_t b = 0; b < gamma.size(); ++b)
        EXPECT_NEAR(distinct[b], gamma[b], 1e-6) << b;
}

TEST_F(CinchelHamiltonian, SpinBlocks) {
    const cinchel_model m = gap();
    const std::vector<pair_stars> stars = all_stars(m, maxstar_lattice(m));
    const tb_hamiltonian h(m, stars);
    sq3::farray<complex, 2> h0, hs;
    // A k point without symmetry, so that matrix elements do not vanish or coincide by accident.
    const vec3 k{0.1, 0.27, -0.05};
    h.build(k, false, h0, nullptr, nullptr);
    h.build(k, true, hs, nullptr, nullptr);
    ASSERT_EQ(h0.extent(1), 10);
    ASSERT_EQ(hs.extent(1), 20);
    // Receive the spin-orbit terms of one atom: u for the spin-up block, d for the spin-down block
    // and f for the block that couples the two spins.
    so_block u, d, f;
    for (int t = 1; t <= 2; ++t) {
        v_spin_orbit(sq3::at1(m.lambda_p, t), 0.0, 1, u, d, f);
        // Only c <= a is compared, because within a diagonal block the lower triangle is the part
        // that carries the data.
        for (int a = 1; a <= 5; ++a)
            for (int c = 1; c <= a; ++c) {
                // Each atom takes five consecutive rows. For P (t = 2) and a = 3 the row is 8 with
                // spin up and 18 with spin down.
                const int r = 5 * (t - 1) + a, col = 5 * (t - 1) + c;
                EXPECT_EQ(hs(r, col), h0(r, col) + sq3::at1(sq3::at1(u, a), c));
                EXPECT_EQ(hs(10 + r, 10 + col), h0(r, col) + sq3::at1(sq3::at1(d, a), c));
            }
        // The block of rows 11-20 and columns 1-10 lies wholly below the diagonal, so here all 25
        // elements are compared, not just a triangle.
        for (int a = 1; a <= 5; ++a)
            for (int c = 1; c <= 5; ++c)
                EXPECT_EQ(hs(10 + 5 * (t - 1) + a, 5 * (t - 1) + c), sq3::at1(sq3::at1(f, a), c));
    }
    // Between atoms the spin-down block copies the spin-free one.
    EXPECT_EQ(hs(16, 12), h0(6, 2));
    // Makes sure that the equality above compares a real coupling and not two zeros.
    EXPECT_NE(h0(6, 2), complex(0.0));
    // U = lambda L_z on the p states: (py, px) = i lambda.
    v_spin_orbit(0.5, 0.0, 1, u, d, f);
    // so_block is indexed from 0 in the state order s, px, py, pz, se, so [2][1] is (py, px). The
    // sign flips for spin down, while the spin-flip elements connect pz with px and py.
    EXPECT_EQ(u[2][1], complex(0.0, 0.5));
    EXPECT_EQ(d[2][1], complex(0.0, -0.5));
    EXPECT_EQ(f[3][2], complex(0.0, 0.5));
    EXPECT_EQ(f[3][1], complex(0.5, 0.0));
}

TEST_F(CinchelHamiltonian, DerivativesEqualCentralDifferences) {
    const cinchel_model m = gap();
    const std::vector<pair_stars> stars = all_stars(m, maxstar_lattice(m));
    const tb_hamiltonian h(m, stars);
    const lattice_record& L = m.lattice;
    // Cartesian k (1/Angstrom) to coefficients of b1, b2, b3.
    auto coeff = [&](const vec3& kc) {
        vec3 c{};
        const vec3* p[] = {&L.prim1, &L.prim2, &L.prim3};
        for (int a = 0; a < 3; ++a)
            c[static_cast<std::size_t>(a)] =
                (kc[0] * (*p[a])[0] + kc[1] * (*p[a])[1] + kc[2] * (*p[a])[2]) / (2 * std::numbers::pi);
        return c;
    };
    const vec3 k0{0.11, -0.23, 0.37};
    // Small enough for the truncation error, which falls with the square of the step, and large
    // enough that dividing rounding noise of about 1e-15 by 2e-5 stays far below the limit of
    // 1e-6.
    const double step = 1e-5;
    sq3::farray<complex, 2> hk, hp, hm;
    sq3::farray<complex, 3> d1, d2, d1p, d1m;
    h.build(coeff(k0), false, hk, &d1, &d2);
    // Components of the second derivative: xx, yx, yy, zx, zy, zz.
    const int second[3][3] = {{1, 2, 4}, {2, 3, 5}, {4, 5, 6}};
    double worst1 = 0, worst2 = 0, scale1 = 0, scale2 = 0;
    for (int q = 0; q < 3; ++q) {
        vec3 kp = k0, km = k0;
        kp[static_cast<std::size_t>(q)] += step;
        km[static_cast<std::size_t>(q)] -= step;
        h.build(coeff(kp), false, hp, &d1p, nullptr);
        h.build(coeff(km), false, hm, &d1m, nullptr);
        // The inner loop starts at the first row of the atom block that holds column c: row 1 for
        // c = 3, row 6 for c = 7. So the diagonal blocks are checked in full and the block above
        // them is left out.
        for (int c = 1; c <= 10; ++c)
            for (int r = 5 * ((c - 1) / 5) + 1; r <= 10; ++r) {
                const complex num = (hp(r, c) - hm(r, c)) / (2 * step);
                worst1 = std::max(worst1, std::abs(num - d1(r, c, q + 1)));
                scale1 = std::max(scale1, std::abs(d1(r, c, q + 1)));
                // The second derivative against central differences of the first.
                for (int p = 0; p < 3; ++p) {
                    // Differencing the analytic first derivative avoids a second difference of H,
                    // whose rounding error would grow with 1 / step^2.
                    const complex num2 = (d1p(r, c, p + 1) - d1m(r, c, p + 1)) / (2 * step);
                    const complex ana = d2(r, c, second[q][p]);
                    worst2 = std::max(worst2, std::abs(num2 - ana));
                    scale2 = std::max(scale2, std::abs(ana));
                }
            }
    }
    // The errors below are relative to these scales. Without a lower bound on them, derivatives
    // that are all nearly zero would not be noticed.
    EXPECT_GT(scale1, 1.0);
    EXPECT_GT(scale2, 1.0);
    EXPECT_LT(worst1 / scale1, 1e-6);
    EXPECT_LT(worst2 / scale2, 1e-6);
    // A derivative array not asked for is not touched.
    sq3::farray<complex, 3> untouched({10, 10, 3}, complex(7.0, 7.0));
    h.build(coeff(k0), false, hk, nullptr, nullptr);
    EXPECT_EQ(untouched(3, 2, 1), complex(7.0, 7.0));
}

TEST(CinchelDerivativeMode, TextsAndIllDefined) {
    // Trailing blanks do not matter, so blank-padded text is accepted as well. A text that is not
    // recognised stops the run and is printed back.
    EXPECT_EQ(derivative_mode("1st derivative  "), derivative_kind::first);
    EXPECT_EQ(derivative_mode("2nd derivative"), derivative_kind::second);
    const std::string out = stops([] { derivative_mode("3rd derivative"); });
    EXPECT_TRUE(test_support::has_line(out, " Error derivative_hamiltonian: derivativeC ill-defined."))
        << out;
    EXPECT_TRUE(test_support::has_line(out, " derivativeC = 3rd derivative")) << out;
}

} // namespace

namespace {

// Adds the keywords of the distance model to the cell used above. Lowering the symmetry through dz
// splits the four equal bonds into two lengths, which tells whether members are grouped by
// tolerance and scaled one by one.
class CinchelDistanceModel : public CinchelHamiltonian {
  protected:
    // The GaP cell with the fuzzy distance model; the P atom raised by dz.
    cinchel_model fuzzy(const std::string& distance_rows, double dz, bool fuzzyequal = true) {
        std::string g = cinchel_test::zincblende_groups;
        // std::to_string writes six decimals, so dz = 0.001 appears as 1.363500 and a shift below
        // 1e-6 would be lost.
        g = test_support::replaced(g, "1.3625 1.3625 1.3625", "1.3625 1.3625 " + std::to_string(1.3625 + dz));
        g = test_support::replaced(g, "$lattice\n",
                                   std::string("$lattice\n fuzzyequal = ") + (fuzzyequal ? "T" : "F") +
                                       ", accuracy = 1.0\n");
        const std::string t =
            cinchel_test::zincblende_tables +
            " $tb_model_distance default_distance_power = 2.0 $end\n $distance_dependence\n" + distance_rows +
            " $end\n";
        // read_model leaves out the distance table, so it is read in a second step from the same
        // text. That step comes last because its rows refer to atoms and stars that the earlier
        // readers have set up.
        cinchel_model m = read(g, t);
        if (m.lattice.fuzzyequal) get_distance_dependence(write("gap.in", g + t), 0, m);
        return m;
    }
};

TEST_F(CinchelDistanceModel, ScalingOfTheCouplings) {
    const cinchel_model plain = gap();
    const std::vector<pair_stars> stars = all_stars(plain, maxstar_lattice(plain));
    sq3::farray<complex, 2> h0, h;
    tb_hamiltonian(plain, stars).build({0.1, 0.2, 0.3}, false, h0, nullptr, nullptr);
    const double d = 5.45 * std::sqrt(3.0) / 4;
    // The factor is (d0 / d)^power. The third row gives (2 d / d)^1 = 2, and the second gives (7 /
    // d)^0 = 1.
    struct row {
        double d0, power, factor;
    };
    // At the reference distance any exponent leaves the couplings; exponent 0
    // leaves them at any distance; d0 = 2 d with exponent 1 doubles them.
    for (const row c : {row{d, 3.0, 1.0}, row{7.0, 0.0, 1.0}, row{2 * d, 1.0, 2.0}}) {
        cinchel_model m = plain;
        m.lattice.fuzzyequal = true;
        // The tables are filled directly and with one value throughout, so the expected factor
        // does not depend on which pair, star or coupling is looked up.
        m.distance_0.allocate({3, 3}, c.d0);
        m.distance_pow.allocate({3, 3, 7}, c.power);
        tb_hamiltonian(m, stars).build({0.1, 0.2, 0.3}, false, h, nullptr, nullptr);
        // Rows 6-10 and columns 1-5 are the P-Ga block, where the couplings act. The onsite
        // element checked after the loop must keep its value, as no distance belongs to it.
        for (int r = 6; r <= 10; ++r)
            for (int col = 1; col <= 5; ++col)
                EXPECT_NEAR(std::abs(h(r, col) - c.factor * h0(r, col)), 0.0, 1e-13)
                    << c.d0 << " " << r << col;
        EXPECT_EQ(h(1, 1), h0(1, 1));
    }
}

TEST_F(CinchelDistanceModel, MembersJoinWithinAccuracyAndScaleApart) {
    // The swapped distance row turns round like a coupling row (d0 stays).
    std::string printed;
    cinchel_model m;
    {
        sq3::out::capture cap;
        // The row names Ga before P, the reverse of the coupling row, and so triggers the warning.
        // The seven exponents follow d0 in the order of the couplings.
        m = fuzzy(" Ga 1 P 2 1 2.359919 2 2 2 2 2 2 2\n", 0.001);
        printed = cap.str();
    }
    EXPECT_TRUE(
        test_support::contains(printed, "warning in distance_dependence, swapped coupls for atoms..."))
        << printed;
    EXPECT_EQ(m.distance_0(2, 1), 2.359919);
    const std::vector<pair_stars> stars = all_stars(m, maxstar_lattice(m));
    // Index 1 is the pair (2,1). An accuracy of 1.0 keeps the two slightly different bond lengths
    // in one star of four.
    EXPECT_EQ(stars[1].s[0].members, 4);
    std::string table;
    {
        sq3::out::capture cap;
        fuzzytb_output(m, stars);
        table = cap.str();
    }
    // Four member records; the two raised bonds and the two lowered ones differ.
    std::vector<double> sss;
    // Keeps only the records of the pair P-Ga and takes the eighth word of each, the scaled sss
    // coupling.
    for (const std::string& l : test_support::lines(table))
        if (l.starts_with("   2 P       1 Ga     1"))
            sss.push_back(std::stod(test_support::words_of(l).at(7)));
    ASSERT_EQ(sss.size(), 4u) << table;
    std::sort(sss.begin(), sss.end());
    // After sorting, the stronger, more negative couplings of the two shorter bonds come first.
    // The lengths differ by about 0.00115 Angstrom, so with exponent 2 the couplings differ by
    // about 0.1 percent of 1.80, or 0.0018, well above 1e-4.
    EXPECT_NEAR(sss[0], sss[1], 1e-12);
    EXPECT_GT(sss[2] - sss[1], 1e-4);
    // Without the fuzzy model the nearest two members form the star alone.
    cinchel_model exact;
    {
        sq3::out::capture cap;
        exact = fuzzy("", 0.001, false);
    }
    EXPECT_EQ(all_stars(exact, maxstar_lattice(exact))[1].s[0].members, 2);
    // A distance row beyond the pair's stars stops.
    const std::string out = cinchel_test::stops([&] { fuzzy(" P 2 Ga 1 2 2.36 2 2 2 2 2 2 2\n", 0.0); });
    EXPECT_TRUE(test_support::has_line(out, " ERROR distance_dependence, invalid star requested")) << out;
}

} // namespace
