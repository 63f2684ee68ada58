// The folded-spectrum Lanczos solver on the stored Hamiltonian.
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"

#include <lapacke.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::lacewright {

namespace {

using cplx = std::complex<double>;

std::array<double, 10> energy_test{};

void reset_history() {
    energy_test.fill(0.0);
}
const run_state::registrar registered{reset_history};

// y = (H - lambda) x. The shift is applied to every row, also to one whose
// diagonal element the zero filter left out of the stored matrix.
void shifted_product(std::span<cplx> y, std::span<const cplx> x) {
    prod_z(y, x);
    const double lambda = parameter.lambda;
    const std::size_t n = y.size();
    for (std::size_t i = 0; i < n; ++i)
        y[i] -= lambda * x[i];
}

double norm(std::span<const cplx> v) {
    double s = 0.0;
    for (const cplx& x : v)
        s += std::norm(x);
    return std::sqrt(s);
}

// a / b, and 0 when a is 0 (two vanishing values agree).
double ratio(double a, double b) {
    return a == 0.0 ? 0.0 : a / b;
}

} // namespace

const std::array<double, 10>& energy_history() {
    return energy_test;
}

void prod_z(std::span<cplx> y, std::span<const cplx> x) {
    std::fill(y.begin(), y.end(), cplx{});
    int row = 0;
    int k = 0;
    for (const int c : parameter.a) {
        if (c < 0) {
            row = -c;
            continue;
        }
        const cplx v = at1(parameter.ab, ++k);
        if (v == cplx{}) continue;
        at1(y, row) += v * at1(x, c);
        if (c != row) at1(y, c) += std::conj(v) * at1(x, row);
    }
}

void eig(std::span<const cplx> alpha, std::span<const double> beta, int k, bool& converged,
         std::ostream& result) {
    std::vector<cplx> ab(static_cast<std::size_t>(2 * k), cplx{});
    for (int j = 1; j <= k; ++j) {
        ab[static_cast<std::size_t>(2 * (j - 1) + 1)] = at1(alpha, j);
        if (j > 1) ab[static_cast<std::size_t>(2 * (j - 1))] = cplx{at1(beta, j - 1), 0.0};
    }
    std::vector<double> w(static_cast<std::size_t>(k));
    cplx z_dummy{};
    const lapack_int info =
        LAPACKE_zhbev(LAPACK_COL_MAJOR, 'N', 'U', k, 1, reinterpret_cast<lapack_complex_double*>(ab.data()),
                      2, w.data(), reinterpret_cast<lapack_complex_double*>(&z_dummy), 1);
    if (info != 0) stop("diagonalization errors");
    // Fewer than ten Ritz values (an exhausted Krylov space) repeat the largest.
    for (int i = 1; i <= 10; ++i)
        at1(parameter.energy, i) = std::sqrt(std::max(at1(w, std::min(i, k)), 0.0));
    result << out::sformat("(I5,10F25.18)",
                           {k, at1(parameter.energy, 1), at1(parameter.energy, 2), at1(parameter.energy, 3),
                            at1(parameter.energy, 4), at1(parameter.energy, 5), at1(parameter.energy, 6),
                            at1(parameter.energy, 7), at1(parameter.energy, 8), at1(parameter.energy, 9),
                            at1(parameter.energy, 10)})
           << '\n';
    for (int i = 1; i <= 9; ++i)
        at1(energy_test, i) = at1(energy_test, i + 1);
    at1(energy_test, 10) = at1(parameter.energy, 1);
    double mean = 0.0;
    for (const double e : energy_test)
        mean += e;
    mean /= 10.0;
    double var = 0.0;
    for (const double e : energy_test)
        var += (e - mean) * (e - mean);
    const double spread = ratio(std::sqrt(var / 10.0), mean);
    const double gap =
        ratio(std::fabs(at1(parameter.energy, 1) - at1(parameter.energy, 2)), at1(parameter.energy, 1));
    if (k % 100 == 0)
        out::write("(I5,4G20.10)", {k, at1(parameter.energy, 1), at1(parameter.energy, 2), spread, gap});
    if (spread < parameter.tolerance && gap < parameter.tolerance) converged = true;
}

void lanczos(int max_steps, std::string_view result_file) {
    const int n = parameter.n_ham;
    out::line("");
    out::print({"number of final Lanczos steps   = ", max_steps});
    out::print({"lambda [eV]  = ", parameter.lambda});
    std::vector<cplx> q(static_cast<std::size_t>(n), cplx{});
    std::vector<cplx> bt(static_cast<std::size_t>(n), cplx{});
    std::vector<cplx> t(static_cast<std::size_t>(n), cplx{});
    std::vector<cplx> h(static_cast<std::size_t>(n), cplx{});
    std::vector<cplx> alpha(static_cast<std::size_t>(std::max(max_steps, 0)), cplx{});
    std::vector<double> beta(alpha.size(), 0.0);
    out::line(" Shift done");
    std::ofstream result{std::string(result_file), std::ios::trunc};
    if (n > 0) at1(bt, 1) = 1.0;
    int k = 0;
    parameter.test = false;
    out::line("Start standard Lanczos");
    while (k < max_steps && n > 0) {
        if (k > 0) {
            const double b = at1(beta, k);
            for (int i = 1; i <= n; ++i) {
                at1(t, i) = at1(bt, i);
                at1(bt, i) = at1(q, i) / b;
                at1(q, i) = -b * at1(t, i);
            }
        }
        shifted_product(h, bt);
        shifted_product(t, h);
        ++k;
        cplx a{};
        for (int i = 1; i <= n; ++i) {
            at1(q, i) += at1(t, i);
            a += std::conj(at1(bt, i)) * at1(q, i);
        }
        at1(alpha, k) = a;
        for (int i = 1; i <= n; ++i)
            at1(q, i) -= a * at1(bt, i);
        at1(beta, k) = norm(q);
        if (at1(beta, k) < 1e-14 * at1(beta, 1) || at1(beta, k) == 0.0) {
            // The Krylov space is exhausted: dividing by this norm would
            // make no new vector, so the last check runs on T as it is.
            eig(alpha, beta, k, parameter.test, result);
            break;
        }
        if (k > 20 && k % 20 == 0) {
            eig(alpha, beta, k, parameter.test, result);
            if (parameter.test) break;
        }
    }
    out::line("End standard Lanczos");
    result.close();
}

void zbicg(double shift, std::span<cplx> x, std::span<const cplx> b, int max_iterations, double tolerance,
           double& error, int& iterations, int& status) {
    parameter.lambda = shift;
    iterations = 0;
    status = 0;
    const std::size_t n = x.size();
    double bnorm = norm(b);
    if (bnorm == 0.0) bnorm = 1.0;
    std::vector<cplx> r(n), rt(n), p(n), pt(n), q(n), qt(n);
    prod_z(q, x);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = b[i] - q[i];
    rt = r;
    error = norm(r) / bnorm;
    if (error < tolerance) return;
    cplx rho_old{};
    int i = 1;
    for (; i <= max_iterations; ++i) {
        out::print({"bicg iter=", i, error});
        // Inner products conjugate their first factor.
        cplx rho{};
        for (std::size_t j = 0; j < n; ++j)
            rho += std::conj(rt[j]) * r[j];
        if (rho == cplx{}) {
            status = -1;
            iterations = i;
            return;
        }
        if (i == 1) {
            p = r;
            pt = rt;
        } else {
            const cplx beta = rho / rho_old;
            for (std::size_t j = 0; j < n; ++j) {
                p[j] = r[j] + beta * p[j];
                pt[j] = rt[j] + std::conj(beta) * pt[j];
            }
        }
        prod_z(q, p);
        prod_z(qt, pt);
        cplx ptq{};
        for (std::size_t j = 0; j < n; ++j)
            ptq += std::conj(pt[j]) * q[j];
        const cplx alpha = rho / ptq;
        for (std::size_t j = 0; j < n; ++j) {
            x[j] += alpha * p[j];
            r[j] -= alpha * q[j];
            rt[j] -= std::conj(alpha) * qt[j];
        }
        rho_old = rho;
        error = norm(r) / bnorm;
        if (error <= tolerance) break;
    }
    iterations = i;
    status = error <= tolerance ? 0 : 1;
}

} // namespace sq3::lacewright
