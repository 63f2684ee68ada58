// Assembly of the 8-band zincblende k.p operator as a quantum solver does it for one wave vector: the
// parameter grid, every cell's parameters (GaAs-like values, rescaled), and discretizeHamilton at a
// k_parallel vector, in a 2D region of 100 x 100 points whose x axis is the crystal [110] (table rotated
// once beforehand), and in a 1D region of 1000 points along [001]. Prints the matrix size, the stored
// values and the best time of a few repetitions (targets: 2 s and 0.05 s).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "numerics/array.hpp"
#include "numerics/blas_threads.hpp"
#include "numerics/units.hpp"
#include "physics/global.hpp"
#include "physics/multi_band_solver.hpp"

using namespace semquill;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One assembly on an n[0] x n[1] grid of spacing h: returns the seconds it took.
double assemble(int nDim, const int n[3], double h, const double R[3][3], int& order, int& stored) {
    const int bc[3] = {2, 2, 2};
    Array<double> coords(0, std::max(n[0], n[1]) + 1, 1, nDim);
    std::fill(coords.data(), coords.data() + coords.size(), 0.0);
    for (int d = 1; d <= nDim; ++d)
        for (int i = 1; i <= n[d - 1]; ++i)
            coords(i, d) = (i - 1) * h;
    setSimulationGrid(coords, bc, nDim, n);
    auto op = std::make_unique<MultiBandSolver>(nDim, n, bc, 8);
    op->symmetric = true;
    op->setupBulk(false, true, false);
    op->rotateBulk(R);
    const double c = Units::hbar2_2m0, Delta = 0.341, Eg = 1.519;
    const std::array<double, 14> list{0.66 * c,  0, -5.42 * c,           0, 0, -7.1 * c, -1.1 * c,
                                      -2.88 * c, 0, std::sqrt(28.8 * c), 0, 0, 0,        0};
    const std::array<double, 3> split{0, Delta, 0};
    const double k[3] = {0, nDim == 1 ? 0.05 : 0, 0.1};
    const auto start = std::chrono::steady_clock::now();
    op->allocParamGrid();
    const int cy = nDim > 1 ? n[1] - 1 : 1;
    for (int y = 1; y <= cy; ++y)
        for (int x = 1; x <= n[0] - 1; ++x) {
            // An Al-rich barrier in one half shifts the edges.
            const double shift = x > n[0] / 2 ? 0.2 : 0;
            op->setMatGrid(op->paramGrid, -Delta / 3 - 0.1 * shift, Eg + shift, c, list, split, x, y, 1);
        }
    op->discretizeHamilton(coords, op->paramGrid, k);
    op->releaseMaterialGrids();
    const auto stop = std::chrono::steady_clock::now();
    order = op->matrix.order() * op->matrix.nblk();
    stored = op->matrix.storedCount();
    op->matrix.release();
    op.reset();
    coords.undefine();
    return seconds(start, stop);
}

} // namespace

int main(int argc, char** argv) {
    useOneBlasThread();
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const double s = 1 / std::sqrt(2.0);
    const double R110[3][3] = {{s, -s, 0}, {s, s, 0}, {0, 0, 1}};
    const double I3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const struct {
        const char* name;
        int nDim;
        int n[3];
        double h;
        const double (*R)[3];
        double target;
    } cases[] = {{"2D 100 x 100, x = [110]", 2, {100, 100, 1}, 0.5, R110, 2.0},
                 {"1D 1000, x = [001]", 1, {1000, 1, 1}, 0.1, I3, 0.05}};
    for (const auto& c : cases) {
        double best = 1e30;
        int order = 0, stored = 0;
        for (int r = 0; r < repeats; ++r)
            best = std::min(best, assemble(c.nDim, c.n, c.h, c.R, order, stored));
        std::printf("8-band k.p assembly, %s: order %d, %d stored values, %.4f s (target %.2f s)\n", c.name,
                    order, stored, best, c.target);
    }
    return 0;
}
