// The analyses of the cinchel superlattice driver on the two-atom GaP cell
// and on small hand-made matrices: momentum matrix elements against the
// Hellmann-Feynman slope of the bands, the g-tensor of the lowest
// conduction doublet through its basis-independent invariants, the closed
// form of a pure spin doublet, and the solver's failure stop.
#include "electronic_structure/TightBinding/Cinchel/main_cinchel.hpp"
#include "electronic_structure/TightBinding/Cinchel/momentum_matrix.hpp"
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"

#include "numerical_library/integration/generalmath.hpp"

#include "cinchel_fixture.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace sq3::cinchel;
using cinchel_test::stops;

namespace {

using sq3::generalmath::getdeterminant;

// a a^T.
real33 times_transpose(const real33& a) {
    real33 t{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            t[i][j] = a[j][i];
    return sq3::generalmath::matmul3(a, t);
}

class CinchelDriver : public cinchel_test::cinchel_dir {
  protected:
    void SetUp() override {
        cinchel_dir::SetUp();
        m = read_model(write("gap.in", cinchel_test::zincblende_groups + cinchel_test::zincblende_tables));
        stars = all_stars(m, maxstar_lattice(m));
    }
    // H(k) and dH/dk at the Cartesian k (1/Angstrom), H diagonalised with
    // eigenvectors; dH completed to both triangles as the driver does.
    void solve(const vec3& kc) {
        vec3 k{};
        const lattice_record& L = m.lattice;
        for (std::size_t i = 0; i < 3; ++i) {
            const vec3& a = i == 0 ? L.prim1 : (i == 1 ? L.prim2 : L.prim3);
            k[i] = (a[0] * kc[0] + a[1] * kc[1] + a[2] * kc[2]) / (2 * std::numbers::pi);
        }
        const tb_hamiltonian h(m, stars);
        h.build(k, true, zham, &zderiv1, nullptr);
        const int nsu = zderiv1.extent(1);
        for (int q = 1; q <= 3; ++q)
            for (int j = 1; j <= nsu; ++j)
                for (int i = 1; i <= j; ++i)
                    zderiv1(i, j, q) = std::conj(zderiv1(j, i, q));
        e.assign(20, 0.0);
        eigen_solver(20).zheev('V', zham, e);
    }
    cinchel_model m;
    std::vector<pair_stars> stars;
    sq3::farray<complex, 2> zham;
    sq3::farray<complex, 3> zderiv1;
    std::vector<double> e;
};

// <psi_b| dH/dk_q |psi_b> of a non-degenerate band is dE_b/dk_q, and is
// real; checked against central differences of the eigenvalues at a
// general k (no degeneracy without inversion symmetry).
TEST_F(CinchelDriver, MomentumDiagonalIsTheBandSlope) {
    const vec3 k0{0.13, 0.29, -0.07};
    solve(k0);
    sq3::farray<complex, 3> P({3, 20, 20});
    for (int b : {3, 9, 14}) {
        momentum_matrix(10, 20, b, 1, zham, zderiv1, P);
        for (int q = 1; q <= 3; ++q) {
            const double h = 1e-5;
            vec3 kp = k0, km = k0;
            kp[static_cast<std::size_t>(q - 1)] += h;
            km[static_cast<std::size_t>(q - 1)] -= h;
            const std::vector<double> keep = e;
            solve(kp);
            const double ep = e[static_cast<std::size_t>(b - 1)];
            solve(km);
            const double em = e[static_cast<std::size_t>(b - 1)];
            solve(k0);
            EXPECT_EQ(P(q, b, b).imag(), 0.0);
            EXPECT_NEAR(P(q, b, b).real(), (ep - em) / (2 * h), 1e-6) << "band " << b << " q " << q;
        }
    }
    // One band at a time touches nothing else.
    EXPECT_EQ(P(1, 4, 4), complex(0.0));
}

// With spin, eigenvectors that vanish in their spin-down half give the
// spin-free elements of their upper half; any other pair of dimensions
// stops after printing both.
TEST_F(CinchelDriver, MomentumSpinHalvesAndDimensionCheck) {
    const int nd = 3;
    sq3::farray<complex, 3> dH({nd, nd, 3});
    for (int q = 1; q <= 3; ++q)
        for (int j = 1; j <= nd; ++j)
            for (int i = 1; i <= nd; ++i)
                dH(i, j, q) = i == j ? complex(0.3 * i + q) : complex(0.1 * (i + 2 * j), 0.05 * q * (i - j));
    sq3::farray<complex, 2> zs({2 * nd, 2}), z({nd, 2});
    for (int b = 1; b <= 2; ++b)
        for (int r = 1; r <= nd; ++r)
            z(r, b) = zs(r, b) = complex(0.2 * r + b, 0.1 * r * b);
    sq3::farray<complex, 3> ps({3, 2, 2}), p({3, 2, 2});
    momentum_matrix(nd, 2 * nd, 1, 2, zs, dH, ps);
    momentum_matrix(nd, nd, 1, 2, z, dH, p);
    for (int q = 1; q <= 3; ++q)
        for (int a = 1; a <= 2; ++a)
            for (int b = 1; b <= 2; ++b)
                EXPECT_NEAR(std::abs(ps(q, a, b) - p(q, a, b)), 0.0, 1e-13);
    // Element (1, 2) of component 2 by the defining double sum.
    complex sum = 0.0;
    for (int r = 1; r <= nd; ++r)
        for (int s = 1; s <= nd; ++s)
            sum += std::conj(z(r, 1)) * z(s, 2) * dH(r, s, 2);
    EXPECT_NEAR(std::abs(p(2, 1, 2) - sum), 0.0, 1e-13);

    sq3::farray<complex, 2> z6({6, 1});
    sq3::farray<complex, 3> d4({4, 4, 3}), p6({3, 6, 6});
    const std::string out = stops([&] { momentum_matrix(4, 6, 1, 1, z6, d4, p6); });
    EXPECT_TRUE(test_support::has_words(out, "6 4")) << out;
    EXPECT_TRUE(test_support::has_line(out, " ERROR momentum_matrix, dimension H(k), dH/dk incompatible"))
        << out;
}

// The lowest conduction doublet of GaP at Gamma (bands 9 and 10): the
// tensors come in the pseudo-spin basis the solver picks, so the checks
// use invariants. Free: F F^T = 4 I, det F = 8. Total (cubic): G G^T =
// g^2 I with g = det(G)^(1/3) = 1.904804, the value of the same formulas
// evaluated independently on this 20 x 20 H.
TEST_F(CinchelDriver, GTensorOfTheConductionDoubletAtGamma) {
    solve({0, 0, 0});
    sq3::farray<complex, 3> P({3, 20, 20});
    momentum_matrix(10, 20, 1, 20, zham, zderiv1, P);
    g_tensors t;
    std::string printed;
    {
        sq3::out::capture cap;
        t = g_tensor(20, 9, 1, zham, e, P, m.lattice.eps);
        printed = cap.str();
    }
    const real33 ff = times_transpose(t.free), gg = times_transpose(t.total);
    const double g = std::cbrt(getdeterminant(t.total));
    EXPECT_NEAR(getdeterminant(t.free), 8.0, 1e-10);
    EXPECT_NEAR(g, 1.904804, 1e-6);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(ff[i][j], i == j ? 4.0 : 0.0, 1e-10) << i << j;
            EXPECT_NEAR(gg[i][j], i == j ? g * g : 0.0, 1e-6) << i << j;
        }
    // In the symmetric pseudo-spin basis the cubic tensor is g times 1.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.eigenvalues[i], g, 1e-6);
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(t.total[i][j], i == j ? g : 0.0, 1e-6) << i << j;
    }
    EXPECT_TRUE(
        test_support::contains(printed, " g-factor matrix associated with band..  1 (VBM is band 0)"));
    EXPECT_TRUE(test_support::has_line(printed, " Total g-tensor...")) << printed;
    EXPECT_TRUE(test_support::has_line(printed, " Eigenvalues of g-tensor...")) << printed;
}

// A pure spin-up state and its spin-down partner without momentum
// coupling: both tensors are diag(2, 2, 2). A third band at the doublet's
// energy stops the run.
TEST(CinchelGTensor, PureSpinDoubletAndDegenerateBand) {
    const int n = 4;
    sq3::farray<complex, 2> z({n, n});
    z(1, 1) = 1.0; // up, orbital 1
    z(3, 2) = 1.0; // down, orbital 1
    z(2, 3) = 1.0;
    z(4, 4) = 1.0;
    sq3::farray<complex, 3> P({3, n, n});
    const double eps = std::numeric_limits<double>::epsilon();
    g_tensors t;
    {
        sq3::out::capture cap;
        t = g_tensor(n, 1, 1, z, {0.5, 0.5, 1.5, 2.5}, P, eps);
    }
    for (const real33* a : {&t.free, &t.total})
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ((*a)[i][j], i == j ? 2.0 : 0.0) << i << j;
    for (double ev : t.eigenvalues)
        EXPECT_NEAR(ev, 2.0, 1e-12);
    const std::string out = stops([&] { g_tensor(n, 1, 1, z, {0.5, 0.5, 0.5, 2.5}, P, eps); });
    EXPECT_TRUE(test_support::has_words(out, "ERROR -band 3 is degenerate")) << out;
}

// The same doublet in another basis: a unitary mix of the two states turns
// the Pauli columns of both tensors; printed in the symmetric pseudo-spin
// basis they are diag(2, 2, 2) again.
TEST(CinchelGTensor, AnyBasisOfTheDoubletGivesTheSameTensors) {
    const int n = 4;
    const complex a = std::polar(std::cos(0.6), 0.3), b = std::polar(std::sin(0.6), -1.1);
    sq3::farray<complex, 2> z({n, n});
    z(1, 1) = a;
    z(3, 1) = b;
    z(1, 2) = -std::conj(b);
    z(3, 2) = std::conj(a);
    z(2, 3) = 1.0;
    z(4, 4) = 1.0;
    sq3::farray<complex, 3> P({3, n, n});
    g_tensors t;
    {
        sq3::out::capture cap;
        t = g_tensor(n, 1, 1, z, {0.5, 0.5, 1.5, 2.5}, P, std::numeric_limits<double>::epsilon());
    }
    for (const real33* m : {&t.free, &t.total})
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_NEAR((*m)[i][j], i == j ? 2.0 : 0.0, 1e-12) << i << j;
    for (double ev : t.eigenvalues)
        EXPECT_NEAR(ev, 2.0, 1e-12);
}

// A matrix LAPACK cannot diagonalise is never taken as a result.
TEST(CinchelSolver, LapackFailureStops) {
    sq3::farray<complex, 2> h({3, 3});
    for (int i = 1; i <= 3; ++i)
        h(i, i) = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> e(3);
    const std::string out = stops([&] { eigen_solver(3).zheev('N', h, e); });
    EXPECT_TRUE(test_support::contains(out, "WARNING, lapack failed with ...")) << out;
}

} // namespace

namespace {

// The model name fixes the valence-band count only for spin-resolved
// input: there an unknown name stops (the settings reader lets only
// "Scholz" and "Sarma" through, a direct caller may pass others).
TEST_F(CinchelDriver, ModelNameOfSpinResolvedInput) {
    const std::string groups = cinchel_test::zincblende_groups;
    const std::string rel = write("rel.in", groups + cinchel_test::zincblende_tables);
    std::string plain = groups;
    plain.replace(plain.find(".true."), 6, ".false.");
    const std::string nonrel = write("nonrel.in", plain + cinchel_test::zincblende_tables);
    const std::string k = write("k.in", "    0   0.0 0.0 0.0\n");
    cinchel_arguments a{dir_.string() + "/", "Slater", statefile, rel, k, 0, 0, "none", "none", 1, 1, 4};
    const std::string out = stops([&] { cinchel(a); });
    EXPECT_TRUE(test_support::has_line(out, " Error cinchel: TightBindingModelC ill-defined.")) << out;
    EXPECT_TRUE(test_support::has_line(out, "                TightBindingModelC = Slater")) << out;
    a.inputfile = nonrel;
    sq3::out::capture cap;
    cinchel(a);
    EXPECT_TRUE(test_support::has_words(cap.str(), "dimension of Hamiltonian: N = 10")) << cap.str();
    EXPECT_TRUE(test_support::has_words(cap.str(), "This corresponds to eigenvalue no. 4 .")) << cap.str();
}

} // namespace

// Band n of a spinless count is the first of the pair 2n - 1, 2n of the
// spin-resolved count.
TEST(CinchelBands, FirstSpinBandOfASpinlessBand) {
    const std::array<std::array<int, 2>, 4> cases{{{1, 1}, {2, 3}, {5, 9}, {10, 19}}};
    for (const auto& c : cases)
        EXPECT_EQ(sq3::mod_skip::getbandnumberskipspin(c[0]), c[1]) << c[0];
}
