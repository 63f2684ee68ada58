// The preconditioned CG package (fill limit 10) on the Dirichlet Laplacian:
// the 5-point stencil of 800 x 200 nodes and the 7-point stencil of 100^3
// nodes, upper triangle in row-indexed storage. For each: the full set-up
// (conversion, minimum-degree ordering, symbolic fill, factor) plus the solve
// to 1e-10, split into its phases, and a same-pattern solve of new values
// (no ordering, no symbolic fill); a hash of the bits of both solutions
// shows whether a change of the kernels changed any number.
// Usage: bench_semquill3_pcg [2D nodes x] [2D nodes y] [3D nodes per axis]
#include "common/output.hpp"
#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/ilu.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

struct rowindexed {
    int n = 0;
    std::vector<int> ija;
    std::vector<double> sa;
};

rowindexed laplacian(int nx, int ny, int nz) {
    rowindexed m;
    m.n = nx * ny * nz;
    const int dims = (nx > 1) + (ny > 1) + (nz > 1);
    m.ija.assign(static_cast<std::size_t>(m.n + 1), 0);
    m.sa.assign(static_cast<std::size_t>(m.n + 1), 2.0 * dims);
    m.sa[static_cast<std::size_t>(m.n)] = 0.0;
    const int strides[3] = {1, nx, nx * ny}, extents[3] = {nx, ny, nz};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int p = (k * ny + j) * nx + i + 1;
                const int at[3] = {i, j, k};
                m.ija[static_cast<std::size_t>(p - 1)] = static_cast<int>(m.ija.size()) + 1;
                for (int d = 0; d < 3; ++d)
                    if (at[d] + 1 < extents[d]) {
                        m.ija.push_back(p + strides[d]);
                        m.sa.push_back(-1.0);
                    }
            }
    m.ija[static_cast<std::size_t>(m.n)] = static_cast<int>(m.ija.size()) + 1;
    return m;
}

// A hash of the bits of a solution: equal hashes show kernels that give
// the same numbers bit for bit.
unsigned long long bits_hash(const std::vector<double>& v) {
    unsigned long long h = 1469598103934665603ull;
    for (double d : v) {
        unsigned long long b = 0;
        std::memcpy(&b, &d, sizeof b);
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// Iterations and products from the solver's lines.
std::string solver_figures(const std::string& printed) {
    const std::string key = " cscg_R: iter,nstep,tol: ";
    const auto at = printed.find(key);
    const auto c = printed.rfind("= ");
    if (at == std::string::npos || c == std::string::npos) return "(no solver line)";
    std::string line = printed.substr(at + key.size(), printed.find('\n', at) - at - key.size());
    return "iter,nstep,tol:" + line + "  products: " + std::to_string(std::atoi(printed.c_str() + c + 2));
}

void run(const char* label, int nx, int ny, int nz, double limit) {
    using namespace sq3;
    auto m = laplacian(nx, ny, nz);
    const int n = m.n;
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int p = 0; p < n; ++p)
        b[static_cast<std::size_t>(p)] = 1.0 + std::sin(0.001 * p);

    // The phases of the set-up, timed one by one on a copy of the matrix.
    std::ostringstream quiet;
    out::set_stream(&quiet);
    std::vector<int> ja(m.ija.size()), ip(static_cast<std::size_t>(n)), ju;
    std::vector<double> a(m.sa.size()), u;
    int lenja = 0, lena = 0, ierr = 0;
    auto t = clock_type::now();
    mod_ija2ja::ija2ja(n, m.ija, ja, lenja);
    mod_ija2ja::sa2a_r(n, m.ija, m.sa, ja, a, lena, ierr);
    const double t_convert = seconds_since(t);
    t = clock_type::now();
    mod_ilu::ilu_real(110, 10, n, ja, a, ip, ju, u, ierr);
    const double t_order_fill = seconds_since(t);
    const int nzu = ju[static_cast<std::size_t>(n)] - ju[0];
    // Factor only: the matrix is ordered already, so the permutation is the identity.
    std::iota(ip.begin(), ip.end(), 1);
    t = clock_type::now();
    mod_ilu::ilu_real(1, 10, n, ja, a, ip, ju, u, ierr);
    const double t_factor = seconds_since(t);

    // The full call and a same-pattern call with new values.
    std::vector<double> x(static_cast<std::size_t>(n)), r = b;
    int newpattern = 1, maxit = 5000;
    double tol = 1e-10;
    quiet.str("");
    t = clock_type::now();
    mod_pcg::pcgija_real(newpattern, n, 0, m.ija, m.sa, x, r, 10, maxit, tol, ierr);
    const double t_full = seconds_since(t);
    const std::string full_lines = quiet.str();
    const int full_ierr = ierr;
    const unsigned long long full_hash = bits_hash(x);
    for (int p = 0; p < n; ++p)
        m.sa[static_cast<std::size_t>(p)] += 0.01 * std::cos(0.01 * p);
    r = b;
    maxit = 5000;
    tol = 1e-10;
    quiet.str("");
    t = clock_type::now();
    mod_pcg::pcgija_real(newpattern, n, 0, m.ija, m.sa, x, r, 10, maxit, tol, ierr);
    const double t_same = seconds_since(t);
    const std::string same_lines = quiet.str();
    const unsigned long long same_hash = bits_hash(x);
    out::set_stream(nullptr);

    std::printf("%s: n = %d, nonzeros of the upper triangle %d, of the factor %d\n", label, n,
                m.ija[static_cast<std::size_t>(n)] - m.ija[0], nzu);
    std::printf("  conversion %.3f s, ordering + symbolic fill %.3f s, factor %.3f s\n", t_convert,
                t_order_fill, t_factor);
    std::printf("  full set-up + solve: %.3f s (limit %.0f s), ierr %d, %s\n", t_full, limit, full_ierr,
                solver_figures(full_lines).c_str());
    std::printf("  same-pattern solve of new values: %.3f s, ierr %d, %s, set-up line %s\n", t_same, ierr,
                solver_figures(same_lines).c_str(),
                same_lines.find("ILU_r preconditioner") == std::string::npos ? "absent" : "PRESENT");
    std::printf("  bits of the solutions (hash): full %016llx, same-pattern %016llx\n", full_hash, same_hash);
}

} // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 800;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 200;
    const int n3 = argc > 3 ? std::atoi(argv[3]) : 100;
    run("2D 5-point", nx, ny, 1, 2.0);
    sq3::mod_pcg::reset();
    run("3D 7-point", n3, n3, n3, 15.0);
    return 0;
}
