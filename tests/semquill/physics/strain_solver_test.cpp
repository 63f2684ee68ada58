// The strain operator: pseudomorphic distortions against the traction-free condition and their closed forms,
// the minimisation over nodal displacements against the pseudomorphic result where the two must agree, and
// the stops of the solver and of the operator rotations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numerics/units.hpp"
#include "physics/operator_rotations.hpp"
#include "physics/strain_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

using Units::Angstrom;
using Units::GPa;

// Constants of one material: c11, c12, c44, c13, c33 in GPa and the lattice constants a, c in Angstrom.
struct Constants {
    std::array<double, 5> c;
    double a, cLattice;
};

// In(0.2)Ga(0.8)As and GaAs, linear in the binaries of I. Vurgaftman, J. R. Meyer, L. R. Ram-Mohan, J.
// Appl. Phys. 89, 5815 (2001); Al(0.3)Ga(0.7)N and GaN of I. Vurgaftman, J. R. Meyer, J. Appl. Phys. 94,
// 3675 (2003).
const Constants InGaAs{{114.338, 54.332, 55.918, 0, 0}, 5.73426, 5.73426};
const Constants GaAs{{122.1, 56.6, 60, 0, 0}, 5.65325, 5.65325};
const Constants AlGaN{{391.8, 142.6, 108.3, 106.6, 390.5}, 3.1659, 5.1241};
const Constants GaN{{390, 145, 105, 106, 398}, 3.189, 5.185};

Matrix3 rotationOf(const double x[3], const double y[3]) {
    Matrix3 R{};
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const double* axes[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        const double n =
            std::sqrt(axes[k][0] * axes[k][0] + axes[k][1] * axes[k][1] + axes[k][2] * axes[k][2]);
        for (int i = 0; i < 3; ++i)
            R(i, k) = axes[k][i] / n;
    }
    return R;
}

const Matrix3 identity = [] {
    Matrix3 I{};
    I(0, 0) = I(1, 1) = I(2, 2) = 1;
    return I;
}();

// sigma = C : eps of a cubic (c13 = c12, c33 = c11) or hexagonal crystal with c along z.
Matrix3 stress(const Matrix3& e, const Constants& m, bool zincblende) {
    const double c11 = m.c[0], c12 = m.c[1], c44 = m.c[2];
    const double c13 = zincblende ? c12 : m.c[3], c33 = zincblende ? c11 : m.c[4];
    const double c66 = zincblende ? c44 : (c11 - c12) / 2;
    Matrix3 s{};
    s(0, 0) = c11 * e(0, 0) + c12 * e(1, 1) + c13 * e(2, 2);
    s(1, 1) = c12 * e(0, 0) + c11 * e(1, 1) + c13 * e(2, 2);
    s(2, 2) = c13 * (e(0, 0) + e(1, 1)) + c33 * e(2, 2);
    s(0, 1) = s(1, 0) = 2 * c66 * e(0, 1);
    s(0, 2) = s(2, 0) = 2 * c44 * e(0, 2);
    s(1, 2) = s(2, 1) = 2 * c44 * e(1, 2);
    return s;
}

// A solver on a grid of n[d] points per direction (1 nm apart); every device cell gets the constants of
// layer(x, y, z), the substrate is the second argument.
struct Solver {
    int n[3], bc[3];
    Array<double> sim;
    std::unique_ptr<StrainSolver> s;
    Array<Matrix3> D, eps;
    Array<double> u;

    Solver(int dim, const int size[3], const int boundary[3], const Matrix3& R, bool zincblende,
           const Constants& substrate, const std::function<const Constants&(int, int, int)>& layer) {
        for (int d = 0; d < 3; ++d) {
            n[d] = size[d];
            bc[d] = boundary[d];
        }
        const int largest = std::max({n[0], n[1], n[2]});
        sim.allocate(0, largest + 1, 1, dim);
        for (int d = 1; d <= dim; ++d)
            for (int i = 0; i <= largest + 1; ++i)
                sim(i, d) = i - 1.0;
        s = std::make_unique<StrainSolver>(dim, n, bc, R, zincblende);
        s->substrateLattice[0] = s->substrateLattice[1] = substrate.a * Angstrom;
        s->substrateLattice[2] = substrate.cLattice * Angstrom;
        for (int z = 1; z <= s->nCells[2]; ++z)
            for (int y = 1; y <= s->nCells[1]; ++y)
                for (int x = 1; x <= s->nCells[0]; ++x) {
                    const Constants& m = layer(x, y, z);
                    std::array<double, 5> c{};
                    for (int k = 0; k < 5; ++k)
                        c[k] = m.c[k] * GPa;
                    s->setMaterial(x, y, z, c, {m.a * Angstrom, m.a * Angstrom, m.cLattice * Angstrom});
                }
        D.allocate(0, n[0], 0, n[1], 0, n[2]);
        eps.allocate(0, n[0], 0, n[1], 0, n[2]);
        u.allocate(1, n[0], 1, n[1], 1, n[2], 1, 3);
        std::fill(u.data(), u.data() + u.size(), 0.0);
    }
    ~Solver() noexcept(false) {
        s.reset();
        for (auto* a : {&D, &eps})
            a->undefine();
        u.undefine();
        sim.undefine();
    }
    void pseudomorphic(const double g[3]) {
        EXPECT_TRUE(s->calcDistortionPseudomorph(D, g));
        StrainSolver::calcStrain(eps, D);
    }
    int minimized() {
        const int status = s->calcDisplacementMinimized(u, sim, false, 1e-11, 0, 2000, 0, false);
        s->calcDistortionMinimized(D, u);
        StrainSolver::calcStrain(eps, D);
        return status;
    }
};

const int line4[3] = {4, 1, 1}, free3[3] = {2, 2, 2};

} // namespace

// For every growth direction the strain is traction-free on the planes normal to it and matches the
// substrate in them; the closed forms of the (001) and c-axis cases and the (111) values hold; a cell of the
// substrate's material has no distortion.
TEST(StrainSolver, PseudomorphicStrainIsTractionFreeAndMatchesTheSubstrateInPlane) {
    const struct {
        bool zincblende;
        std::array<double, 3> n;
    } cases[] = {{true, {0, 0, 1}}, {true, {1, 1, 1}},  {true, {1, 2, 3}},  {true, {1, 0, 0}},
                 {true, {0, 1, 1}}, {false, {0, 0, 1}}, {false, {1, 0, 0}}, {false, {1, 2, 3}}};
    for (const auto& c : cases) {
        const Constants& layer = c.zincblende ? InGaAs : AlGaN;
        const Constants& substrate = c.zincblende ? GaAs : GaN;
        Solver solver(1, line4, free3, identity, c.zincblende, substrate,
                      [&](int x, int, int) -> const Constants& { return x == 2 ? substrate : layer; });
        const double len = std::sqrt(c.n[0] * c.n[0] + c.n[1] * c.n[1] + c.n[2] * c.n[2]);
        const double n[3] = {c.n[0] / len, c.n[1] / len, c.n[2] / len};
        solver.pseudomorphic(n);
        const std::string where = (c.zincblende ? "zb " : "wz ") + std::to_string(c.n[0]) +
                                  std::to_string(c.n[1]) + std::to_string(c.n[2]);
        const Matrix3& e = solver.eps(1, 1, 1);
        Matrix3 eps0{};
        solver.s->mismatchStrain(eps0, 1, 1, 1);
        const Matrix3 sigma = stress(e, layer, c.zincblende);
        const double scale = std::abs(stress(eps0, layer, c.zincblende)(0, 0));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sigma(i, 0) * n[0] + sigma(i, 1) * n[1] + sigma(i, 2) * n[2], 0, 1e-12 * scale)
                << where;
        // Two unit vectors in the plane of growth.
        const double t1[3] = {std::abs(n[2]) < 0.9 ? -n[1] : 1, std::abs(n[2]) < 0.9 ? n[0] : 0, 0};
        const double t2[3] = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2],
                              n[0] * t1[1] - n[1] * t1[0]};
        for (const double* a : {t1, t2})
            for (const double* b : {t1, t2}) {
                double got = 0, want = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        got += a[i] * e(i, j) * b[j];
                        want += a[i] * eps0(i, j) * b[j];
                    }
                const double norm = std::sqrt((a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) *
                                              (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
                EXPECT_NEAR(got / norm, want / norm, 1e-14) << where;
            }
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(solver.D(2, 1, 1).v[k], 0.0) << where;
        if (c.n == std::array<double, 3>{0, 0, 1}) {
            const double ratio = c.zincblende ? 2 * layer.c[1] / layer.c[0] : 2 * layer.c[3] / layer.c[4];
            EXPECT_NEAR(e(2, 2), -ratio * eps0(0, 0), 1e-15) << where;
            EXPECT_EQ(e(0, 1), 0.0);
            EXPECT_EQ(e(0, 2), 0.0);
            EXPECT_EQ(e(1, 2), 0.0);
        }
        if (c.zincblende && c.n == std::array<double, 3>{1, 1, 1}) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(100 * e(i, j), i == j ? -0.707428 : 0.705309, 1e-6) << i << j;
        }
    }
}

// Constants that leave no pseudomorphic solution (all zero, or a wurtzite c44 of 0) never give non-finite
// strain: the cell is reported, the distortion stays finite, and without a report the solver stops naming the
// cell. The substrate must be set.
TEST(StrainSolver, CellsWithoutAPseudomorphicSolutionAreReported) {
    const Constants zero{{0, 0, 0, 0, 0}, 5.73426, 5.73426};
    const Constants noShear{{391.8, 142.6, 0, 106.6, 390.5}, 3.1659, 5.1241};
    const double along[3] = {0, 0, 1}, tilted[3] = {0.6, 0, 0.8};
    const struct {
        bool zincblende;
        const Constants* cell;
        const double* n;
    } cases[] = {
        {true, &zero, along}, {true, &zero, tilted}, {false, &zero, along}, {false, &noShear, tilted}};
    for (const auto& c : cases) {
        Solver solver(1, line4, free3, identity, c.zincblende, c.zincblende ? GaAs : GaN,
                      [&](int x, int, int) -> const Constants& {
                          return x == 3 ? *c.cell : (c.zincblende ? GaAs : GaN);
                      });
        int bad[3] = {0, 0, 0};
        EXPECT_FALSE(solver.s->calcDistortionPseudomorph(solver.D, c.n, bad));
        EXPECT_EQ((std::array<int, 3>{bad[0], bad[1], bad[2]}), (std::array<int, 3>{3, 1, 1}));
        for (int k = 0; k < solver.D.size(); ++k)
            for (double v : solver.D[k].v)
                EXPECT_TRUE(std::isfinite(v));
        const auto r = run_stopping([&] { solver.s->calcDistortionPseudomorph(solver.D, c.n); });
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.code, -1);
        EXPECT_NE(
            r.text.find("StrainSolver::calcDistortionPseudomorph(): the elastic constants of cell (3, 1, 1) "
                        "give no pseudomorphic strain"),
            std::string::npos)
            << r.text;
    }
    Solver unset(1, line4, free3, identity, true, GaAs,
                 [](int, int, int) -> const Constants& { return InGaAs; });
    for (double& a : unset.s->substrateLattice)
        a = 0;
    const double n[3] = {0, 0, 1};
    const struct {
        std::function<void()> call;
        std::string text;
    } stops[] = {
        {[&] { unset.s->calcDistortionPseudomorph(unset.D, n); },
         "StrainSolver::calcDistortionPseudomorph(): lattice constant of substrate has not been set"},
        {[&] { unset.minimized(); },
         "StrainSolver::calcDisplacementMinimized(): lattice constant of substrate has not been set"},
    };
    // The stop's own line, then the line that says which input is missing.
    for (const auto& s : stops) {
        const auto r = run_stopping(s.call);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.text, "\n" + s.text +
                              "\nThe strain is taken against the lattice of the substrate, and the section "
                              "'global' gives no group 'substrate'.\n");
    }
}

// Minimising over the displacements reproduces the pseudomorphic strain wherever the layers may relax only
// along the growth direction: a 1D stack, and stacks along [110] that are periodic across it in 2D and 3D
// (so the rotations of the operator and the wrapped cell corners take part). A device of the substrate's
// material stays unstrained.
TEST(StrainSolver, MinimisationReproducesThePseudomorphicStrainOfLayeredStacks) {
    const double x001[3] = {0, 0, 1}, y100[3] = {1, 0, 0}, x110[3] = {1, 1, 0}, y110[3] = {-1, 1, 0};
    const double c0001[3] = {0, 0, 1}, a1000[3] = {1, 0, 0};
    const struct {
        const char* name;
        int dim;
        std::array<int, 3> n, bc;
        Matrix3 R;
        bool zincblende;
    } cases[] = {
        {"1D zb [001]", 1, {12, 1, 1}, {2, 2, 2}, rotationOf(x001, y100), true},
        {"1D wz [0001]", 1, {12, 1, 1}, {2, 2, 2}, rotationOf(c0001, a1000), false},
        {"1D zb [110]", 1, {12, 1, 1}, {2, 2, 2}, rotationOf(x110, y110), true},
        {"2D zb [110], periodic y", 2, {10, 4, 1}, {2, 3, 2}, rotationOf(x110, y110), true},
        {"3D zb [110], periodic y z", 3, {8, 4, 4}, {2, 3, 3}, rotationOf(x110, y110), true},
    };
    for (const auto& c : cases) {
        const Constants& substrate = c.zincblende ? GaAs : GaN;
        const Constants& layer = c.zincblende ? InGaAs : AlGaN;
        auto stack = [&](int x, int, int) -> const Constants& {
            return x > c.n[0] / 3 && x <= 2 * c.n[0] / 3 ? layer : substrate;
        };
        Solver pseudo(c.dim, c.n.data(), c.bc.data(), c.R, c.zincblende, substrate, stack);
        const double g[3] = {c.R(0, 0), c.R(1, 0), c.R(2, 0)};
        pseudo.pseudomorphic(g);
        Solver minimal(c.dim, c.n.data(), c.bc.data(), c.R, c.zincblende, substrate, stack);
        EXPECT_EQ(minimal.minimized(), 0) << c.name;
        double largest = 0, error = 0;
        for (int z = 1; z <= minimal.s->nCells[2]; ++z)
            for (int y = 1; y <= minimal.s->nCells[1]; ++y)
                for (int x = 1; x <= minimal.s->nCells[0]; ++x)
                    for (int k = 0; k < 9; ++k) {
                        largest = std::max(largest, std::abs(pseudo.eps(x, y, z).v[k]));
                        error =
                            std::max(error, std::abs(minimal.eps(x, y, z).v[k] - pseudo.eps(x, y, z).v[k]));
                    }
        EXPECT_GT(largest, 1e-3) << c.name;
        EXPECT_LT(error, 1e-7 * largest) << c.name;
    }
    Solver plain(2, std::array<int, 3>{6, 5, 1}.data(), free3, identity, true, GaAs,
                 [](int, int, int) -> const Constants& { return GaAs; });
    EXPECT_EQ(plain.minimized(), 0);
    for (int k = 0; k < plain.u.size(); ++k)
        EXPECT_EQ(plain.u[k], 0.0);
    for (int k = 0; k < plain.eps.size(); ++k)
        for (double v : plain.eps[k].v)
            EXPECT_EQ(v, 0.0);
}

// An InAs cube in the middle of a GaAs cube with free faces, crystal and simulation axes alike: the strain
// field has the symmetry of the arrangement (eps_xx at (x, y, z) is eps_yy at (y, x, z) and eps_zz at (z, y,
// x); eps_xy changes sign with x mirrored), and the cube is compressed.
TEST(StrainSolver, MinimisedCubeKeepsItsSymmetry) {
    const Constants InAs{{83.29, 45.26, 39.59, 0, 0}, 6.0583, 6.0583};
    const int n[3] = {8, 8, 8};
    Solver solver(3, n, free3, identity, true, GaAs, [&](int x, int y, int z) -> const Constants& {
        return x >= 3 && x <= 5 && y >= 3 && y <= 5 && z >= 3 && z <= 5 ? InAs : GaAs;
    });
    EXPECT_EQ(solver.minimized(), 0);
    double largest = 0;
    for (int k = 0; k < solver.eps.size(); ++k)
        for (double v : solver.eps[k].v)
            largest = std::max(largest, std::abs(v));
    const double tolerance = 1e-7 * largest;
    for (int z = 1; z <= 7; ++z)
        for (int y = 1; y <= 7; ++y)
            for (int x = 1; x <= 7; ++x) {
                const Matrix3& e = solver.eps(x, y, z);
                EXPECT_NEAR(e(0, 0), solver.eps(y, x, z)(1, 1), tolerance);
                EXPECT_NEAR(e(0, 0), solver.eps(z, y, x)(2, 2), tolerance);
                EXPECT_NEAR(e(0, 1), -solver.eps(8 - x, y, z)(0, 1), tolerance);
                EXPECT_NEAR(e(1, 2), solver.eps(8 - x, y, z)(1, 2), tolerance);
            }
    const Matrix3& centre = solver.eps(4, 4, 4);
    EXPECT_LT(centre(0, 0) + centre(1, 1) + centre(2, 2), -0.01);
    EXPECT_NEAR(centre(0, 0), centre(1, 1), tolerance);
    EXPECT_NEAR(centre(0, 1), 0, tolerance);
}

// Shapes the operator code refuses.
TEST(StrainSolver, MisshapenArraysStop) {
    Solver solver(1, line4, free3, identity, true, GaAs,
                  [](int, int, int) -> const Constants& { return InGaAs; });
    Array<Matrix3> small(0, 2, 0, 1, 0, 1);
    Array<double> twoIndex(1, 2, 1, 16), threeIndex(1, 2, 1, 16, 1, 3), terms15(1, 2, 1, 15),
        base0(1, 2, 1, 16, 0, 2, 1, 3), displacement3(1, 4, 1, 1, 1, 1, 1, 2), result,
        wrongU(1, 4, 1, 1, 1, 1, 0, 2);
    const struct {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { StrainSolver::calcStrain(small, solver.D); },
         "StrainSolver::calcStrain(): strain array has incorrect size!"},
        {[&] { rotateOperators(threeIndex, identity); }, "rotateOperators(): incorrect array dimension"},
        {[&] { rotateOperators(terms15, identity); }, "rotateOperators(): incorrect array ranges"},
        {[&] { rotateOperators(base0, identity); }, "rotateOperators(): incorrect array bases"},
        {[&] { StrainSolver::rotateDisplacement(result, displacement3, identity); },
         "StrainSolver::rotateDisplacement(): illegal input size"},
        {[&] { solver.s->calcDisplacementMinimized(wrongU, solver.sim, false, 1e-12, 0, 10, 0, false); },
         "StrainSolver::calcDisplacementMinimized(): displacement array has incorrect dimensions!"},
        {[&] { solver.s->calcDisplacementMinimized(solver.u, twoIndex, false, 1e-12, 0, 10, 0, false); },
         "StrainSolver::calcDisplacementMinimized(): simGrid has incorrect dimensions!"},
    };
    for (const auto& c : cases) {
        const auto r = run_stopping(c.call);
        EXPECT_TRUE(r.stopped) << c.text;
        EXPECT_EQ(r.text, "\n" + c.text + "\n");
    }
    for (auto* a : {&twoIndex, &threeIndex, &terms15, &base0, &displacement3, &result, &wrongU})
        a->undefine();
    small.undefine();
}
