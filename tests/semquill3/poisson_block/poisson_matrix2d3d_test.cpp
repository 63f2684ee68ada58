// The Poisson problem of two- and three-dimensional devices: the stencil of
// the stored matrix, the charge weights, the copies of multiple points, the
// capacity of the element lists, and solutions against closed forms.
#include "device23_fixture.hpp"

#include "poisson_block/linear_problem/mod_linear_poisson3d.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/setup_poisson/mod_right_hand_side_poisson2d3d.hpp"

#include <cmath>

using namespace poisson_test;
namespace p = sq3::poisson;

namespace {

// Device23 with its own small solver, so that the assembled matrix can be judged by the potentials
// it gives. A test sets the spacings, permittivity and multiple points first, then calls
// build(dim), which lays out the unknowns, then assemble(), which fills the arrays of
// sq3::poisson. Only after that do solve, rhs and the element look-ups have something to read.
// Loops over several cases call reset_all() and reset() themselves, because gtest runs SetUp once
// per test and not once per case.
class Matrix23 : public Device23 {
  protected:
    // Solves A phi = b for the unknowns not in `fixed`, which keep phi.
    static void solve(std::vector<double>& phi, std::vector<double> b, const std::vector<bool>& fixed) {
        const std::size_t n = phi.size();
        std::vector<double> known(n, 0.0);
        for (std::size_t a = 0; a < n; ++a)
            if (fixed[a]) known[a] = phi[a];
        // Elimination of the fixed unknowns: their share A * known moves to the right-hand side
        // and their own rows become zero, which leaves a system for the free unknowns alone.
        const auto ak = apply(known);
        for (std::size_t a = 0; a < n; ++a)
            b[a] = fixed[a] ? 0.0 : b[a] - ak[a];
        // The operator is masked on both sides. Zeroing the input and the output of the fixed
        // entries keeps it symmetric, which conjugate gradients need, and x is taken by value so
        // that the search direction of the caller stays as it is. As b is zero in the fixed rows,
        // r, d and x stay zero there throughout.
        const auto op = [&](std::vector<double> x) {
            for (std::size_t a = 0; a < n; ++a)
                if (fixed[a]) x[a] = 0.0;
            auto y = apply(x);
            for (std::size_t a = 0; a < n; ++a)
                if (fixed[a]) y[a] = 0.0;
            return y;
        };
        // The start x = 0 makes the first residual equal to b, without a matrix product.
        std::vector<double> x(n, 0.0), r = b, d = b;
        double rr = 0.0, bb = 0.0;
        for (std::size_t a = 0; a < n; ++a)
            rr += r[a] * r[a];
        bb = rr;
        // rr and bb are squared norms, so 1e-30 means a relative residual of 1e-15. The comparison
        // is strict: a zero right-hand side gives 0 > 0, the loop is skipped and alpha is never
        // 0/0. Reaching the cap of 10 n steps is not reported; it would show only in the
        // potentials the tests compare.
        for (int it = 0; it < 10 * static_cast<int>(n) && rr > 1e-30 * bb; ++it) {
            const auto q = op(d);
            double dq = 0.0;
            for (std::size_t a = 0; a < n; ++a)
                dq += d[a] * q[a];
            const double alpha = rr / dq;
            double rn = 0.0;
            for (std::size_t a = 0; a < n; ++a) {
                x[a] += alpha * d[a];
                r[a] -= alpha * q[a];
                rn += r[a] * r[a];
            }
            // The new direction needs the ratio of the new to the old squared residual, so rr may
            // be overwritten only after this loop.
            for (std::size_t a = 0; a < n; ++a)
                d[a] = r[a] + rn / rr * d[a];
            rr = rn;
        }
        // Fixed entries of phi are left untouched, so they keep the caller's values exactly.
        for (std::size_t a = 0; a < n; ++a)
            if (!fixed[a]) phi[a] = x[a];
    }

    // Position of node i, counted from 1, as the sum of the i - 1 spacings before it. Node 1 lies
    // at 0; with spacings of 1, 2 and 0.5 nm node 3 lies at 3 nm.
    static double x_of(const std::vector<double>& h, int i) {
        double x = 0.0;
        for (int t = 1; t < i; ++t)
            x += h[static_cast<std::size_t>(t - 1)];
        return x;
    }

    // Right-hand side for a volume charge given per unknown. The sheet charges and boundary arrays
    // are passed as zeros, so rho alone contributes.
    static std::vector<double> rhs(const std::vector<double>& rho, int mode) {
        const int dim = masks::domain_dimension;
        const int w = dim == 2 ? 2 : 4;
        // The second extent is at least 1, so the array has a valid shape on a grid without
        // multiple points as well.
        sq3::array2<double> sigma({dim == 2 ? 4 : 12, std::max(1, g::num_mult_points)}, 0.0);
        sq3::array4<double> sx({w, 2, g::n_2, g::n_3}, 0.0), sy({w, 2, g::n_1, g::n_3}, 0.0),
            sz({w, 2, g::n_1, g::n_2}, 0.0);
        std::vector<double> b(rho.size());
        sq3::mod_right_hand_side_poisson2d3d::righthandside_poisson(rho, sigma, sx, sy, sz, mode, b);
        return b;
    }
};

} // namespace

// Checks the five-point and seven-point stencils at the centre of a grid with 5 nodes per axis,
// where all neighbours exist and no boundary term enters.
TEST_F(Matrix23, InnerNodeStencilOfUniformGrid) {
    const double h = 2e-9, er = 12.9, e = er * vacuum_eps;
    for (int dim : {2, 3}) {
        sq3::run_state::reset_all();
        reset();
        hx = hy = uniform(4, h);
        hz = uniform(4, h);
        eps_r = [er](int, int, int, int) { return er; };
        build(dim);
        const auto r = assemble();
        ASSERT_FALSE(r.stopped()) << r.out;
        const int kc = dim == 3 ? 3 : 1;
        const int l = g::addressm(3, 3, kc);
        // A link is -eps times face area over distance: in 3D the face is h * h and the distance
        // h, which leaves e * h; in 2D the face is h per unit depth, which leaves e alone. The
        // diagonal is the negative sum of the links, 4e in 2D and 6 e h in 3D.
        const double link = dim == 3 ? -e * h : -e;
        const int nb = 2 * dim;
        EXPECT_NEAR(p::diagv(l), -nb * link, 1e-12 * e) << dim;
        EXPECT_NEAR(p::rho_singlepointv(l), std::pow(h, dim), 1e-12 * std::pow(h, dim)) << dim;
        EXPECT_NEAR(element(l, g::addressm(4, 3, kc)), link, 1e-12 * e) << dim;
        EXPECT_NEAR(element(l, g::addressm(3, 4, kc)), link, 1e-12 * e) << dim;
        // The lower neighbour is looked up from its own row, with the smaller node indices named
        // first as in the other pairs.
        EXPECT_NEAR(element(g::addressm(2, 3, kc), l), link, 1e-12 * e) << dim;
        if (dim == 3) {
            EXPECT_NEAR(element(l, g::addressm(3, 3, 4)), link, 1e-12 * e);
        }
        // The corner (1,1,1) keeps one octant: a quarter (eighth) box.
        EXPECT_NEAR(p::rho_singlepointv(1), std::pow(h / 2, dim), 1e-12 * std::pow(h, dim)) << dim;
        EXPECT_EQ(r.out.find("Warning poissonmatrix"), std::string::npos);
    }
}

// The permittivity is given per node here, so the link between nodes 3 and 4 sees 1 on one side
// and 5 on the other and takes (1 + 5) / 2 = 3. Nodes 2 and 3 both have 1. With equal spacings in
// 2D the geometric factor is 1, so the link is the bare permittivity.
TEST_F(Matrix23, EdgeBetweenTwoPermittivitiesTakesTheirMean) {
    hx = hy = uniform(4, 1e-9);
    eps_r = [](int, int i, int, int) { return i >= 4 ? 5.0 : 1.0; };
    build(2);
    ASSERT_FALSE(assemble().stopped());
    EXPECT_NEAR(element(g::addressm(3, 3, 1), g::addressm(4, 3, 1)), -3.0 * vacuum_eps, 1e-12 * vacuum_eps);
    EXPECT_NEAR(element(g::addressm(2, 3, 1), g::addressm(3, 3, 1)), -1.0 * vacuum_eps, 1e-12 * vacuum_eps);
}

// Without fixed values and boundary fields a constant potential carries no
// charge: every row sums to zero, on any spacing and permittivity, periodic
// or not; the boxes tile the domain.
TEST_F(Matrix23, ConstantPotentialIsChargeFreeAndBoxesTileTheDomain) {
    struct c {
        int dim;
        const char* periodic; // x, y, z
    };
    // The word is applied to x and y only; z keeps the setting of reset().
    for (const c& t : {c{2, "neu"}, c{3, "neu"}, c{2, "per"}, c{3, "per"}}) {
        sq3::run_state::reset_all();
        reset();
        sq3::control_numeric::poissonboundcond_x_c = t.periodic;
        sq3::control_numeric::poissonboundcond_y_c = t.periodic;
        hx = {1e-9, 2e-9, 1.5e-9, 3e-9};
        hy = {2e-9, 1e-9, 1e-9};
        hz = {1e-9, 4e-9, 2e-9};
        eps_r = [](int, int i, int j, int k) { return 1.0 + i + 2.0 * j + 0.5 * k; };
        build(t.dim);
        const auto r = assemble();
        ASSERT_FALSE(r.stopped()) << r.out;
        // Applying the matrix to a vector of ones gives the row sums. Rows differ in size with
        // spacing and permittivity, so each is held against its own diagonal.
        const auto y = apply(std::vector<double>(static_cast<std::size_t>(g::lengvecv), 1.0));
        for (int a = 1; a <= g::lengvecv; ++a)
            EXPECT_NEAR(y[static_cast<std::size_t>(a - 1)], 0.0, 1e-12 * p::diagv(a))
                << t.dim << t.periodic << a;
        const bool per = std::string(t.periodic) == "per";
        // The comparison works both ways: the warning must appear in the periodic cases and must
        // be absent in the others.
        EXPECT_EQ(
            r.out.find("Warning poissonmatrix: Boundary values for nonperiodic directions might be wrong.") !=
                std::string::npos,
            per);
        // The box volumes must add up to 7.5 nm * 4 nm, times 7 nm in 3D or unit depth in 2D.
        // Periodic cases are left out because their end boxes also take in the wrap distance, so
        // the sum exceeds the domain.
        if (!per) {
            double v = 0.0;
            for (int a = 1; a <= g::lengvecv; ++a)
                v += p::rho_singlepointv(a);
            const double lz = t.dim == 3 ? 7e-9 : 1.0;
            EXPECT_NEAR(v, 7.5e-9 * 4e-9 * lz, 1e-9 * v) << t.dim;
        }
    }
}

// The last x spacing is 3h so that the mean end spacing, (h + 3h) / 2 = 2h, differs from both end
// cells; an assembly that used either one alone would fail here.
TEST_F(Matrix23, PeriodicCornersAndEndFaceAreas) {
    sq3::control_numeric::poissonboundcond_x_c = "per";
    sq3::control_numeric::poissonboundcond_y_c = "per";
    const double h = 1e-9;
    hx = {h, h, h, 3 * h};
    hy = hz = uniform(3, h);
    build(3);
    const auto r = assemble();
    ASSERT_FALSE(r.stopped()) << r.out;
    // Corner e8 with x and y periodic: the four octants below it, the ones
    // across the x wrap over the mean end spacing 2h: (3h + 2h) * 2 * h^2 / 8.
    const int e8 = g::addressm(g::n_1, g::n_2, g::n_3);
    // Along y the cell and the wrap are both h, and the open z end adds a single h, hence 5h * 2h
    // * h / 8 = 1.25 h^3.
    EXPECT_NEAR(p::rho_singlepointv(e8), 1.25 * h * h * h, 1e-12 * h * h * h);
    // The wrap coupling of row (1, j, k) over the mean end spacing 2h.
    EXPECT_NEAR(element(g::addressm(1, 2, 2), g::addressm(g::n_1, 2, 2)), -vacuum_eps * h * h / (2 * h),
                1e-12 * vacuum_eps * h);
    // The y faces: the open x ends take (h(n-1) + h(1))/4 = h.
    EXPECT_NEAR(p::ska_bnd_ym(1, 1, 1, 2), h * (h / 2), 1e-30);
    EXPECT_NEAR(p::ska_bnd_ym(2, 2, g::n_1, 2), h * (h / 2), 1e-30);
    EXPECT_NEAR(p::ska_bnd_zm(2, 1, g::n_1, 1), h * (h / 2), 1e-30);
    // Away from the ends an octant has a quarter of an h * h face. The areas are of order 1e-19,
    // so the absolute tolerance of 1e-30 is still a tight one.
    EXPECT_NEAR(p::ska_bnd_zm(1, 1, 2, 2), (h / 2) * (h / 2), 1e-30);
}

// The first address of a multiple point carries the ordinary stencil and the further copies hang
// on it by couplings of one percent of its diagonal. Kind '-' has one further copy; kind 'a' has
// one address per octant.
TEST_F(Matrix23, CopiesOfMultiplePointsAreTiedByWeakCouplings) {
    struct c {
        int dim;
        char kind;
    };
    for (const c& t : {c{2, '-'}, c{3, 'a'}, c{2, 'a'}}) {
        sq3::run_state::reset_all();
        reset();
        hx = hy = hz = uniform(4, 1e-9);
        multiple_points = {{{3, 3, t.dim == 3 ? 3 : 1}, t.kind}};
        build(t.dim);
        const auto r = assemble();
        ASSERT_FALSE(r.stopped()) << r.out;
        const int l = g::addressm(3, 3, t.dim == 3 ? 3 : 1);
        const double centre = (t.dim == 3 ? 6e-9 : 4.0) * vacuum_eps;
        const double cc = 0.01 * centre;
        // One coupling to the next copy is added to the stencil's sum, hence 1.01 times the
        // centre.
        EXPECT_NEAR(p::diagv(l), 1.01 * centre, 1e-9 * centre) << t.kind;
        EXPECT_NEAR(element(l, l + 1), -cc, 1e-9 * cc);
        EXPECT_EQ(p::rho_singlepointv(l), 0.0);
        // With kind 'a' the copy l + 1 is a hub: it is tied to l and to each remaining copy. In 3D
        // that is 1 + 6 = 7 couplings, in 2D 1 + 2 = 3, while every outer copy has just its single
        // one.
        if (t.kind == 'a') {
            EXPECT_NEAR(p::diagv(l + 1), (t.dim == 3 ? 7 : 3) * cc, 1e-9 * cc);
            for (int s = l + 2; s < l + (1 << t.dim); ++s) {
                EXPECT_NEAR(element(l + 1, s), -cc, 1e-9 * cc);
                EXPECT_NEAR(p::diagv(s), cc, 1e-9 * cc);
            }
        } else {
            EXPECT_NEAR(p::diagv(l + 1), cc, 1e-9 * cc);
        }
        // The single-point weight of a multiple point is zero because its volume is kept per
        // octant; the octants together must give the full box h^dim.
        double octants = 0.0;
        for (int o = 1; o <= (1 << t.dim); ++o)
            octants += p::skarhom(o, 1);
        EXPECT_NEAR(octants, std::pow(1e-9, t.dim), 1e-12 * std::pow(1e-9, t.dim));
        const auto y = apply(std::vector<double>(static_cast<std::size_t>(g::lengvecv), 1.0));
        for (double v : y)
            EXPECT_NEAR(v, 0.0, 1e-12 * centre);
    }
}

// A grid of 5 x 5 nodes has 2 * 5 * 4 = 40 links between neighbours, well above the 10 set here,
// so the assembly must stop with status 1 before it runs past its lists.
TEST_F(Matrix23, TooSmallElementListsStopNamingTheKeyword) {
    sq3::control_numeric::poissonallocateauxiliary2d = 10;
    hx = hy = uniform(4, 1e-9);
    build(2);
    const auto r = assemble();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error CreateMatrix: Please use a larger value for\n  $numeric-control\n"
                         "   poisson-allocate-auxiliary-matrix\n"
                         " (for number of off-diagonal matrix elements (upper limit))"),
              std::string::npos)
        << r.out;
}

// A slab charged uniformly, field-free at x = 0 and grounded at x = L, has
// phi = rho (L^2 - x^2) / (2 eps); box integration is exact for it on any
// spacing, in 2D and 3D.
TEST_F(Matrix23, UniformlyChargedSlabMatchesTheClosedForm) {
    const double rho = 3e5, er = 4.0;
    for (int dim : {2, 3}) {
        sq3::run_state::reset_all();
        reset();
        hx = {1e-9, 2e-9, 0.5e-9, 1.5e-9, 1e-9, 3e-9};
        hy = {1e-9, 2e-9, 1e-9};
        hz = {2e-9, 1e-9};
        eps_r = [er](int, int, int, int) { return er; };
        build(dim);
        ASSERT_FALSE(assemble().stopped());
        const auto len = static_cast<std::size_t>(g::lengvecv);
        const auto b = rhs(std::vector<double>(len, rho), 1);
        std::vector<double> phi(len, 0.0);
        std::vector<bool> fixed(len, false);
        // Only the plane at x = L is fixed, at the 0 that phi starts with. The plane x = 0 stays
        // free, and a free end without a boundary field is field-free by itself.
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                fixed[static_cast<std::size_t>(g::addressm(g::n_1, j, k) - 1)] = true;
        solve(phi, b, fixed);
        const double l = x_of(hx, g::n_1), e = er * vacuum_eps;
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i) {
                    const double x = x_of(hx, i);
                    const double exact = rho * (l * l - x * x) / (2 * e);
                    EXPECT_NEAR(phi[static_cast<std::size_t>(g::addressm(i, j, k) - 1)], exact,
                                1e-8 * rho * l * l / e)
                        << dim << " " << i << " " << j << " " << k;
                }
    }
}

// Two dielectrics in series between 0 and V, the interface a plane of
// multiple points: D is continuous, phi linear in each layer.
TEST_F(Matrix23, DielectricStackMatchesTheSeriesCapacitor) {
    const double e1 = 2.0, e2 = 10.0, v = 1.0;
    for (int dim : {2, 3}) {
        sq3::run_state::reset_all();
        reset();
        hx = {1e-9, 1e-9, 2e-9, 1e-9, 0.5e-9};
        hy = {1e-9, 1e-9};
        hz = {1e-9, 2e-9};
        const int m = 3; // interface node along x
        multiple_points.clear();
        for (int k = 1; k <= (dim == 3 ? 3 : 1); ++k)
            for (int j = 1; j <= 3; ++j)
                multiple_points[{m, j, k}] = '|';
        // At the interface node the permittivity depends on the octant: odd octants lie on the
        // lower x side and take e1, even ones take e2. Elsewhere the side of the node decides.
        eps_r = [&](int o, int i, int, int) {
            if (i == m) return (o - 1) % 2 == 0 ? e1 : e2;
            return i < m ? e1 : e2;
        };
        build(dim);
        const auto r = assemble();
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto len = static_cast<std::size_t>(g::lengvecv);
        std::vector<double> phi(len, 0.0);
        std::vector<bool> fixed(len, false);
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j) {
                fixed[static_cast<std::size_t>(g::addressm(1, j, k) - 1)] = true;
                const auto last = static_cast<std::size_t>(g::addressm(g::n_1, j, k) - 1);
                fixed[last] = true;
                phi[last] = v;
            }
        solve(phi, rhs(std::vector<double>(len, 0.0), 1), fixed);
        const double d1 = x_of(hx, m), d2 = x_of(hx, g::n_1) - d1;
        // From e1 * ef1 = e2 * ef2 and ef1 * d1 + ef2 * d2 = v. With d1 = 2 nm and d2 = 3.5 nm,
        // ef1 = 1 / (2 + 3.5 * 0.2) = 0.370 V/nm, so the interface lies at 0.741 V and the second
        // layer takes the remaining 0.259 V.
        const double ef1 = v / (d1 + d2 * e1 / e2);
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i) {
                    const double x = x_of(hx, i);
                    const double exact = x <= d1 ? ef1 * x : ef1 * d1 + ef1 * e1 / e2 * (x - d1);
                    const int a = g::addressm(i, j, k);
                    EXPECT_NEAR(phi[static_cast<std::size_t>(a - 1)], exact, 1e-9) << dim << " " << i;
                    // Addresses count from 1 and phi from 0, so index a is the second copy of the
                    // interface node. Without charge nothing flows through the weak coupling, so
                    // the copy must have the same potential.
                    if (i == m) {
                        EXPECT_NEAR(phi[static_cast<std::size_t>(a)], exact, 1e-9);
                    }
                }
    }
}

// A uniform charge in a cube whose faces are grounded: the series solution
// gives phi(centre) = 0.05621 rho L^2 / eps. The contact cell at a corner
// makes the faces grounded; without contacts no node is fixed.
TEST_F(Matrix23, LinearSolveOfAChargedGroundedCube) {
    const int cells = 40;
    const double l = 40e-9, rho = 1e5, er = 10.0;
    hx = hy = hz = uniform(cells, l / cells);
    eps_r = [er](int, int, int, int) { return er; };
    build(3);
    region_clusters({{1}, {1, 2}});
    contacts({contact("Dirichlet", 1, 0.0), contact("Dirichlet", 2, 0.0)});
    sq3::array1<double> phi({g::lengvecv}, 0.0), charge({g::lengvecv}, rho);
    const auto r =
        test_support::run_captured([&] { sq3::mod_linear_poisson3d::linear_poisson3d(phi, charge); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NE(r.out.find("cg info:"), std::string::npos);
    // With 40 cells per edge, node 21 of 41 is the exact centre. The one percent tolerance leaves
    // room for the error of the grid and of the rounded series coefficient.
    const double centre = phi(g::addressm(21, 21, 21));
    EXPECT_NEAR(centre, 0.05621 * rho * l * l / (er * vacuum_eps), 0.01 * centre)
        << r.out.substr(r.out.find("cg info:"));
    // Exact equality is meant: a grounded node holds its contact value and is not merely close to
    // it.
    EXPECT_EQ(phi(g::addressm(1, 5, 7)), 0.0);
    // The linear solve builds its own matrix and releases it before it returns.
    EXPECT_FALSE(p::diagv.allocated());
    EXPECT_FALSE(sq3::pass_over_mod::jacv.allocated());
    // A second call is allowed: the problem was released.
    const auto again =
        test_support::run_captured([&] { sq3::mod_linear_poisson3d::linear_poisson3d(phi, charge); });
    EXPECT_FALSE(again.stopped()) << again.out;
    // Three entries against 41^3 = 68921 unknowns: the size must be rejected with a message.
    sq3::array1<double> short_rho({3}, 0.0);
    const auto bad =
        test_support::run_captured([&] { sq3::mod_linear_poisson3d::linear_poisson3d(phi, short_rho); });
    EXPECT_TRUE(test_support::has_line(bad.out, "Error DFT_linear_poisson3D: rhoV has wrong size."))
        << bad.out;
}
