// The Poisson operator: assembly (lists, matrix structure, values and Dirichlet records) and solve of
// -lap u = 1 with u = 0 on the border, on n x n points (default 400) by ICCG to relative residual 1e-10,
// and on m points in 1D (default 10^4) by the direct tridiagonal solve. Arguments: n, m, the diagonal shift
// of the incomplete factorization (default 0).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "driver/output.hpp"
#include "numerics/blas_threads.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/poisson.hpp"

using namespace semquill;

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

struct Timing {
    double assembly = 0, solve = 0, residual = 0;
    int status = 0;
};

Timing run(int dim, int n, double shift) {
    const int size[3] = {n, dim == 2 ? n : 1, 1};
    const int boundary[3] = {1, 1, 2};
    Array<double> sim(0, n + 1, 1, dim), mat, values(1, size[0], 1, size[1], 1, size[2]);
    Array<double> rhs(1, size[0], 1, size[1], 1, size[2]), u(1, size[0], 1, size[1], 1, size[2]);
    Array<int> dirichlet;
    for (int d = 1; d <= dim; ++d)
        for (int i = 1; i <= n; ++i)
            sim(i, d) = double(i - 1) / (n - 1);
    std::fill(values.data(), values.data() + values.size(), 0.0);
    Timing t;
    auto poisson = std::make_unique<Poisson>(dim, size, boundary, true);
    const auto start = std::chrono::steady_clock::now();
    poisson->setCoefficients();
    poisson->allocMatGrid(mat);
    const double eps[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int y = 1; y <= std::max(size[1] - 1, 1); ++y)
        for (int x = 1; x < n; ++x)
            poisson->setMaterialTensor(mat, eps, x, y, 1);
    Poisson::setDirichletGrid(dirichlet, boundary, size);
    poisson->initialize(sim, mat, dirichlet, values);
    const auto assembled = std::chrono::steady_clock::now();
    const double h = 1.0 / (n - 1);
    for (int k = 0; k < rhs.size(); ++k)
        rhs[k] = dirichlet[k] ? (dim == 2 ? h * h : h) : 0.0;
    std::fill(u.data(), u.data() + u.size(), 0.0);
    t.status = poisson->solveOperator(u, rhs, 0, 1e-10, 0, 100000, 0, false, false, shift);
    const auto solved = std::chrono::steady_clock::now();
    t.assembly = seconds(start, assembled);
    t.solve = seconds(assembled, solved);
    poisson.reset();
    sim.undefine();
    mat.undefine();
    values.undefine();
    rhs.undefine();
    u.undefine();
    dirichlet.undefine();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    // As the program does: the library's kernels on the calling thread.
    semquill::useOneBlasThread();
    const int n2 = argc > 1 ? std::atoi(argv[1]) : 400;
    const int n1 = argc > 2 ? std::atoi(argv[2]) : 10000;
    // Diagonal shift of the incomplete factorization (negative: no row-sum compensation).
    const double shift = argc > 3 ? std::atof(argv[3]) : 0.0;
    const Timing two = run(2, n2, shift);
    out::text(formatString("2D %d x %d: assembly %.3f s, ICCG solve %.3f s (status %d)\n", n2, n2,
                           two.assembly, two.solve, two.status));
    const Timing one = run(1, n1, shift);
    out::text(formatString("1D %d points: assembly %.2f ms, tridiagonal solve %.3f ms (status %d)\n", n1,
                           1e3 * one.assembly, 1e3 * one.solve, one.status));
    out::flush();
    return 0;
}
