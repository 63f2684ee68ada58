// The sparse library on the 7-point Laplacian of an n^3 grid (default 100^3) with Dirichlet borders, as a
// band matrix in symmetric storage and as a 2-block matrix (two Laplacians coupled through a diagonal block):
// the time of one matrix-vector product, one LDL preconditioner solve, and one iteration of
// LDL-preconditioned conjugate gradients (best of five runs for the product and the solve).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "driver/output.hpp"
#include "numerics/krylov_real.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/sparse_matrix.hpp"

using namespace semquill;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

template <class F> double best(int runs, F&& body) {
    double fastest = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        body();
        fastest = std::min(fastest, seconds(start, std::chrono::steady_clock::now()));
    }
    return fastest;
}

// The Laplacian couplings of block (I, I): the diagonal (6, or 6.5 where the coupling of the two blocks needs
// 0.5 more to keep the matrix positive definite), -1 to every neighbour inside the grid.
void fillLaplacian(SparseMatrix<double>& m, int g, int I, double diagonal) {
    m.setCurrentBlock(I, I);
    for (int z = 0; z < g; ++z)
        for (int y = 0; y < g; ++y)
            for (int x = 0; x < g; ++x) {
                const int r = 1 + x + g * (y + g * z);
                m.setCurrentRow(r);
                m.setColVal(r, diagonal);
                if (x + 1 < g) m.setColVal(r + 1, -1.0);
                if (y + 1 < g) m.setColVal(r + g, -1.0);
                if (z + 1 < g) m.setColVal(r + g * g, -1.0);
            }
}

void measure(const char* label, SparseMatrix<double>& m, bool blocked) {
    const int n = m.order() * m.nblk();
    std::vector<double> x(n, 1.0), y(n), b(n, 1.0);
    void* v = m.values().data();
    void* io = const_cast<int*>(m.ioffTable().data());
    void* pt = const_cast<int*>(m.ptrInUse().data());
    RealCallback product = blocked ? spblockr_matmul : spr_matmul;
    RealCallback precond = blocked ? spblockr_ldl : spr_ldl;
    const double tProduct = best(5, [&] { product(v, io, pt, n, x.data(), y.data()); });
    if (blocked) {
        m.factBlockLDL(1, 0.0);
    } else {
        m.factLDL(0, 0.0, 0.0);
    }
    void* f = m.factor().data();
    const double tSolve = best(5, [&] { precond(f, io, pt, n, b.data(), y.data()); });
    std::fill(x.begin(), x.end(), 0.0);
    std::vector<double> w(4 * std::size_t(n));
    int limit = 400, status = 0;
    const auto start = std::chrono::steady_clock::now();
    cg_rs(n, b.data(), x.data(), 1e-8, 0.0, limit, 0, v, io, pt, f, io, pt, precond, product, status,
          w.data(), w.data() + n, w.data() + 2 * std::size_t(n), w.data() + 3 * std::size_t(n));
    const double tSolveAll = seconds(start, std::chrono::steady_clock::now());
    std::printf("%s (order %d, %d stored values)\n", label, n, m.storedCount());
    std::printf("  product            %9.3f ms\n", 1e3 * tProduct);
    std::printf("  LDL solve          %9.3f ms\n", 1e3 * tSolve);
    std::printf("  cg_rs with LDL     %9.3f ms per iteration (%d iterations, status %d, %.2f s)\n",
                1e3 * tSolveAll / std::max(1, limit), limit, status, tSolveAll);
}

} // namespace

int main(int argc, char** argv) {
    const int g = argc > 1 ? std::max(4, std::atoi(argv[1])) : 100;
    {
        SparseMatrix<double> m;
        Array<int> ioff(0, 4);
        ioff(1) = 1;
        ioff(2) = g;
        ioff(3) = g * g;
        m.setup(g * g * g, 3, ioff, true);
        ioff.undefine();
        m.activate();
        m = 0.0;
        fillLaplacian(m, g, 1, 6.0);
        measure("band matrix", m, false);
        m.release();
    }
    {
        SparseMatrix<double> m;
        Array<int> ndiag(1, 2, 1, 2);
        Array<int> ioff(0, 4, 1, 2, 1, 2);
        for (int k = 0; k < ioff.size(); ++k)
            ioff[k] = 0;
        for (int I = 1; I <= 2; ++I) {
            ndiag(I, I) = 3;
            ioff(1, I, I) = 1;
            ioff(2, I, I) = g;
            ioff(3, I, I) = g * g;
        }
        ndiag(1, 2) = ndiag(2, 1) = 0;
        m.blocksetup(g * g * g, 2, ndiag, ioff, true);
        ndiag.undefine();
        ioff.undefine();
        m.activate();
        m = 0.0;
        fillLaplacian(m, g, 1, 6.5);
        fillLaplacian(m, g, 2, 6.5);
        m.setCurrentBlock(1, 2);
        for (int r = 1; r <= g * g * g; ++r) {
            m.setCurrentRow(r);
            m.setColVal(r, -0.5);
        }
        measure("2-block matrix", m, true);
        m.release();
    }
    return 0;
}
