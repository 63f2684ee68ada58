// The polarization charge: minus the box-integrated divergence of a per-cell polarization, the halved border
// planes, and the displacement operator against that divergence of the polarization its strain carries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "physics/piezo_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

const Matrix3 identity = [] {
    Matrix3 I{};
    I(0, 0) = I(1, 1) = I(2, 2) = 1;
    return I;
}();

// Coordinate table of the given lines per direction.
void coordinates(Array<double>& sim, const std::vector<std::vector<double>>& lines) {
    std::size_t largest = 0;
    for (const auto& l : lines)
        largest = std::max(largest, l.size());
    sim.allocate(0, int(largest) + 1, 1, int(lines.size()));
    std::fill(sim.data(), sim.data() + sim.size(), 0.0);
    for (std::size_t d = 0; d < lines.size(); ++d)
        for (std::size_t i = 0; i < lines[d].size(); ++i)
            sim(int(i) + 1, int(d) + 1) = lines[d][i];
}

} // namespace

// A step profile of P along x: each interface point carries minus the jump of P (e/nm^2 in 1D), the points
// inside a layer nothing, and the two outer points half of their inner neighbours; with two points the second
// is halved from the already halved first. Without a polarization array the route stops.
TEST(PiezoSolver, PolarizationStepsLeaveTheirJumpsOnTheInterfacePoints) {
    const struct {
        std::vector<double> lines, P, charge;
    } cases[] = {
        {{0, 1, 2, 3, 4, 5}, {1, 2, 2, 5, 5}, {-0.5, -1, 0, -3, 0, 0}},
        {{0, 0.5, 2, 2.25, 4, 7}, {0.3, -0.2, -0.2, 0.4, 0.4}, {0.25, 0.5, 0, -0.6, 0, 0}},
        {{0, 1}, {2}, {1, 0.5}},
    };
    for (const auto& c : cases) {
        const int n[3] = {int(c.lines.size()), 1, 1}, bc[3] = {2, 2, 2};
        Array<double> sim, q(1, n[0], 1, 1, 1, 1);
        coordinates(sim, {c.lines});
        std::fill(q.data(), q.data() + q.size(), 0.0);
        {
            PiezoSolver p(1, n, bc, identity, false, true);
            for (int x = 1; x < n[0]; ++x) {
                // The c axis is crystal z, so P_x = 2 e15 eps_xz.
                Matrix3 shear{};
                shear(0, 2) = shear(2, 0) = 0.5;
                p.setPiezoConstants(x, 1, 1, {0, 0, c.P[x - 1]});
                p.setPolarization(x, 1, 1, shear, 0);
            }
            p.calcChargePolarization(q, sim);
        }
        for (int x = 1; x <= n[0]; ++x)
            EXPECT_NEAR(q(x, 1, 1), c.charge[x - 1], 1e-14) << c.lines.size() << " points, point " << x;
        q.undefine();
        sim.undefine();
    }
    Array<double> sim, q(1, 3, 1, 1, 1, 1);
    coordinates(sim, {{0, 1, 2}});
    const int n[3] = {3, 1, 1}, bc[3] = {2, 2, 2};
    PiezoSolver bare(1, n, bc, identity, true, false);
    const auto r = run_stopping([&] { bare.calcChargePolarization(q, sim); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "\nPiezoSolver::calcChargePolarization(): polarization not set\n");
    q.undefine();
    sim.undefine();
}

// For a displacement that is affine across the whole device, the charge of the displacement operator is
// exactly minus the divergence of the polarization of its (constant) strain in every material: a cube of a
// second material with other constants inside a 3D device with uneven spacing and axes turned against the
// crystal. The wurtzite operator, whose blocks are not self-adjoint when e15 differs from e31, must not be
// mirrored from half its blocks; the zincblende one may be.
TEST(PiezoSolver, DisplacementOperatorGivesTheDivergenceOfTheStrainPolarization) {
    const std::vector<double> xs = {0, 0.7, 1.5, 2.0, 3.1, 4.0, 4.4}, ys = {0, 1, 1.6, 2.9, 3.5, 4.5},
                              zs = {0, 0.8, 1.9, 2.4, 3.4};
    const int n[3] = {int(xs.size()), int(ys.size()), int(zs.size())}, bc[3] = {2, 2, 2};
    // Simulation axes [1, 1, 0], [-1, 1, 1] and their cross product, in crystal coordinates.
    Matrix3 R{};
    const double x[3] = {1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0},
                 y[3] = {-1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    for (int i = 0; i < 3; ++i) {
        R(i, 0) = x[i];
        R(i, 1) = y[i];
        R(i, 2) = z[i];
    }
    std::mt19937 random(76);
    std::uniform_real_distribution<double> value(-1, 1);
    double A[3][3], b[3];
    for (int m = 0; m < 3; ++m) {
        b[m] = value(random);
        for (int d = 0; d < 3; ++d)
            A[m][d] = 0.01 * value(random);
    }
    for (bool zincblende : {true, false}) {
        Array<double> sim, u(1, n[0], 1, n[1], 1, n[2], 1, 3), viaDisplacement(1, n[0], 1, n[1], 1, n[2]),
            viaPolarization(1, n[0], 1, n[1], 1, n[2]);
        coordinates(sim, {xs, ys, zs});
        const double* line[3] = {xs.data(), ys.data(), zs.data()};
        for (int k = 1; k <= n[2]; ++k)
            for (int j = 1; j <= n[1]; ++j)
                for (int i = 1; i <= n[0]; ++i) {
                    const double p[3] = {line[0][i - 1], line[1][j - 1], line[2][k - 1]};
                    for (int m = 0; m < 3; ++m)
                        u(i, j, k, m + 1) = b[m] + A[m][0] * p[0] + A[m][1] * p[1] + A[m][2] * p[2];
                }
        std::fill(viaDisplacement.data(), viaDisplacement.data() + viaDisplacement.size(), 0.0);
        std::fill(viaPolarization.data(), viaPolarization.data() + viaPolarization.size(), 0.0);
        // The strain of u in crystal axes: R G R^T with G[d][m] = du_m/dx_d, symmetrised.
        Matrix3 eps{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double Dij = 0, Dji = 0;
                for (int d = 0; d < 3; ++d)
                    for (int m = 0; m < 3; ++m) {
                        Dij += R(i, d) * A[m][d] * R(j, m);
                        Dji += R(j, d) * A[m][d] * R(i, m);
                    }
                eps(i, j) = (Dij + Dji) / 2;
            }
        const std::array<double, 3> outer =
            zincblende ? std::array<double, 3>{-0.16, 0, 0} : std::array<double, 3>{-0.35, 1.27, -0.3};
        const std::array<double, 3> inner =
            zincblende ? std::array<double, 3>{-0.045, 0, 0} : std::array<double, 3>{-0.5, 1.79, -0.48};
        auto constants = [&](int i, int j, int k) {
            return i >= 3 && i <= 4 && j >= 2 && j <= 3 && k >= 2 && k <= 3 ? inner : outer;
        };
        {
            PiezoSolver route(3, n, bc, R, zincblende, false);
            EXPECT_EQ(route.symmetric, zincblende);
            PiezoSolver direct(3, n, bc, R, zincblende, true);
            for (int k = 1; k < n[2]; ++k)
                for (int j = 1; j < n[1]; ++j)
                    for (int i = 1; i < n[0]; ++i) {
                        route.setPiezoConstants(i, j, k, constants(i, j, k));
                        direct.setPiezoConstants(i, j, k, constants(i, j, k));
                        direct.setPolarization(i, j, k, eps, 0);
                    }
            route.calcChargeDisplacement(viaDisplacement, sim, u);
            direct.calcChargePolarization(viaPolarization, sim);
        }
        double largest = 0;
        for (int k = 0; k < viaPolarization.size(); ++k)
            largest = std::max(largest, std::abs(viaPolarization[k]));
        EXPECT_GT(largest, 1e-4) << zincblende;
        for (int k = 0; k < viaPolarization.size(); ++k)
            EXPECT_NEAR(viaDisplacement[k], viaPolarization[k], 1e-12 * largest)
                << zincblende << " point " << k;
        for (auto* a : {&sim, &u, &viaDisplacement, &viaPolarization})
            a->undefine();
    }
}
