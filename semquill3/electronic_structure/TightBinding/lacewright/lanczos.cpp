// The folded-spectrum Lanczos solver on the stored Hamiltonian.
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "electronic_structure/TightBinding/lacewright/stored_blocks.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::lacewright {

namespace {

using cplx = std::complex<double>;

// Finds the eigenvalues nearest a given energy by a Lanczos recurrence on the squared, shifted
// matrix, and solves linear systems with the same stored matrix by biconjugate gradients. lanczos
// chooses real or complex arithmetic and calls lanczos_steps, which fills alpha and beta and
// passes them to eig at intervals; eig writes parameter.energy and raises the flag that ends the
// recurrence. This array is what eig remembers between calls: the smallest value of the last ten
// checks, oldest first. It outlives a single solve and returns to zeros through reset_history.
// zbicg and plot stand outside this path.
std::array<double, 10> energy_test{};

void reset_history() {
    energy_test.fill(0.0);
}
const run_state::registrar registered{reset_history};

using scalar::conj_times;
using scalar::times;

// std::norm of a complex number is its squared modulus, so one root at the end gives the length.
template <class T> double norm(std::span<const T> v) {
    double s = 0.0;
    for (const T& x : v)
        s += std::norm(x);
    return std::sqrt(s);
}

// a / b, and 0 when a is 0 (two vanishing values agree).
double ratio(double a, double b) {
    // A nonzero a over a zero b gives infinity, which fails the tolerance tests in eig.
    return a == 0.0 ? 0.0 : a / b;
}

} // namespace

void prod_z(std::span<cplx> y, std::span<const cplx> x) {
    // The blocks are gathered anew at each call; lanczos_steps and zbicg gather once and reuse
    // them for all their products.
    blocked_product<cplx>(gather_blocks<cplx>(static_cast<int>(y.size())), y, x);
}

void eig(std::span<const cplx> alpha, std::span<const double> beta, int k, bool& converged,
         std::ostream& result) {
    // T_k is real symmetric (its diagonal is real up to rounding, and only
    // its real part counts); the check needs its ten smallest eigenvalues
    // only, found by bisection in O(k) each.
    const std::size_t nk = static_cast<std::size_t>(std::max(k, 1));
    std::vector<double> d(nk), e(nk, 0.0), w(nk);
    std::vector<lapack_int> block(nk), split(nk);
    for (int j = 1; j <= k; ++j) {
        at1(d, j) = at1(alpha, j).real();
        // T_k has k - 1 off-diagonal elements; beta(k) is the norm of the next residual and stays
        // out.
        if (j < k) at1(e, j) = at1(beta, j);
    }
    const int wanted = std::min(10, k);
    lapack_int found = 0;
    lapack_int pieces = 0;
    // 'I' with 1 to wanted selects eigenvalues by index, and 'E' orders them ascending over the
    // whole matrix, so w(1) is the smallest even where T_k splits into blocks.
    const lapack_int info =
        LAPACKE_dstebz('I', 'E', k, 0.0, 0.0, 1, wanted, 2.0 * LAPACKE_dlamch('S'), d.data(), e.data(),
                       &found, &pieces, w.data(), block.data(), split.data());
    if (info != 0 || found < wanted) stop("diagonalization errors");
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
    for (const double x : energy_test)
        mean += x;
    mean /= 10.0;
    double var = 0.0;
    for (const double x : energy_test)
        var += (x - mean) * (x - mean);
    // Places not yet filled count as zeros: nine equal values E and one zero have mean 0.9 E and
    // deviation 0.3 E, a spread of 1/3. From an empty window, a tolerance below that waits for ten
    // checks unless the values themselves are 0.
    const double spread = ratio(std::sqrt(var / 10.0), mean);
    const double gap =
        ratio(std::fabs(at1(parameter.energy, 1) - at1(parameter.energy, 2)), at1(parameter.energy, 1));
    if (k % 100 == 0)
        out::write("(I5,4G20.10)", {k, at1(parameter.energy, 1), at1(parameter.energy, 2), spread, gap});
    // The smallest value must have settled and the second smallest must coincide with it, as for a
    // degenerate pair or a repeated copy from a recurrence without reorthogonalization. The flag
    // is only raised here, so the caller has to clear it first.
    if (spread < parameter.tolerance && gap < parameter.tolerance) converged = true;
}

namespace {

// The recurrence in the scalar type T of the stored values: real numbers
// when every value is real (a real matrix keeps the real start vector
// real), complex otherwise. Both give the same sums.
template <class T>
void lanczos_steps(int max_steps, std::vector<cplx>& alpha, std::vector<double>& beta, std::ostream& result) {
    const int n = parameter.n_ham;
    const stored_blocks<T> m = gather_blocks<T>(n);
    const double lambda = parameter.lambda;
    std::vector<T> q(static_cast<std::size_t>(n), T{});
    std::vector<T> bt(static_cast<std::size_t>(n), T{});
    std::vector<T> t(static_cast<std::size_t>(n), T{});
    std::vector<T> h(static_cast<std::size_t>(n), T{});
    // The start vector is the first unit vector, so the recurrence reaches only states that H
    // couples, directly or in steps, to element 1.
    if (n > 0) at1(bt, 1) = 1.0;
    int k = 0;
    while (k < max_steps && n > 0) {
        // One pass turns the residual into the next unit vector and leaves -beta(k) times the old
        // one in q, so bt and q carry the whole recurrence. The old element must be saved before
        // bt(i) is overwritten.
        if (k > 0) {
            const double b = at1(beta, k);
            for (int i = 1; i <= n; ++i) {
                const T previous = at1(bt, i);
                at1(bt, i) = at1(q, i) / b;
                at1(q, i) = -b * previous;
            }
        }
        // Two shifted products in a row apply (H - lambda)^2 without forming the square.
        blocked_product<T>(m, h, bt, lambda);
        blocked_product<T>(m, t, h, lambda);
        ++k;
        T a{};
        for (int i = 1; i <= n; ++i) {
            at1(q, i) += at1(t, i);
            a += conj_times(at1(bt, i), at1(q, i));
        }
        at1(alpha, k) = a;
        double squares = 0.0;
        for (int i = 1; i <= n; ++i) {
            at1(q, i) -= times(a, at1(bt, i));
            squares += std::norm(at1(q, i));
        }
        at1(beta, k) = std::sqrt(squares);
        // At k = 1 the relative test compares beta(1) with a fraction of itself, so the comparison
        // with 0 is what catches a start vector that is already an eigenvector.
        if (at1(beta, k) < 1e-14 * at1(beta, 1) || at1(beta, k) == 0.0) {
            // The Krylov space is exhausted: dividing by this norm would
            // make no new vector, so the last check runs on T as it is.
            eig(alpha, beta, k, parameter.test, result);
            break;
        }
        // Checks fall on steps 40, 60, 80 and so on, which fills an empty window at step 220.
        // Reaching max_steps adds no check: a limit of 50 leaves the energies of step 40.
        if (k > 20 && k % 20 == 0) {
            eig(alpha, beta, k, parameter.test, result);
            if (parameter.test) break;
        }
    }
}

} // namespace

void lanczos(int max_steps, std::string_view result_file) {
    out::line("");
    out::print({"number of final Lanczos steps   = ", max_steps});
    out::print({"lambda [eV]  = ", parameter.lambda});
    std::vector<cplx> alpha(static_cast<std::size_t>(std::max(max_steps, 0)), cplx{});
    std::vector<double> beta(alpha.size(), 0.0);
    out::line(" Shift done");
    // Opened before the first step, so a file that cannot be opened ends the run before the long
    // computation.
    result_stream result{std::string(result_file), std::ios::trunc};
    result.stop_unless_open("lanczos");
    parameter.test = false;
    out::line("Start standard Lanczos");
    const bool real =
        std::all_of(parameter.ab.begin(), parameter.ab.end(), [](const cplx& v) { return v.imag() == 0.0; });
    if (real)
        lanczos_steps<double>(max_steps, alpha, beta, result);
    else
        lanczos_steps<cplx>(max_steps, alpha, beta, result);
    out::line("End standard Lanczos");
    result.close();
}

void zbicg(double shift, std::span<cplx> x, std::span<const cplx> b, int max_iterations, double tolerance,
           double& error, int& iterations, int& status) {
    // The shift stays in parameter.lambda after the return, where lanczos and plot read it.
    parameter.lambda = shift;
    iterations = 0;
    status = 0;
    const std::size_t n = x.size();
    double bnorm = norm<cplx>(b);
    // With b = 0 the error becomes the absolute residual norm instead of a division by 0.
    if (bnorm == 0.0) bnorm = 1.0;
    std::vector<cplx> r(n), rt(n), p(n), pt(n), q(n), qt(n);
    const stored_blocks<cplx> m = gather_blocks<cplx>(static_cast<int>(n));
    blocked_product<cplx>(m, q, x);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = b[i] - q[i];
    rt = r;
    error = norm<cplx>(r) / bnorm;
    if (error < tolerance) return;
    cplx rho_old{};
    int i = 1;
    for (; i <= max_iterations; ++i) {
        out::print({"bicg iter=", i, error});
        // Inner products conjugate their first factor.
        cplx rho{};
        for (std::size_t j = 0; j < n; ++j)
            rho += std::conj(rt[j]) * r[j];
        // A zero rho would give a zero step and then 0 / 0 in the next beta; x keeps the last
        // iterate.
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
        blocked_product<cplx>(m, q, p);
        // The shadow vectors need the adjoint of H; using the same product for them rests on H
        // being Hermitian.
        blocked_product<cplx>(m, qt, pt);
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
        error = norm<cplx>(r) / bnorm;
        if (error <= tolerance) break;
    }
    // After a full loop i stands one past the limit: 50 allowed iterations without convergence
    // return 51 and status 1.
    iterations = i;
    status = error <= tolerance ? 0 : 1;
}

namespace {

result_stream open_plot_file(const std::string& name) {
    result_stream f(name, std::ios::trunc);
    if (!f) stop("Error plot: the file '" + name + "' cannot be opened for writing.");
    return f;
}

} // namespace

void plot(std::span<const cplx> v, int j1, int j2) {
    const int layers = (j1 - 2) / 2;
    const int cells = (j2 - 1) / 2;
    out::print({"sub - plot", layers, cells});
    // Layer l holds two half-layers of C atoms of ten orbitals each.
    const long long needed = 20LL * std::max(layers, 0) * std::max(cells, 0);
    if (static_cast<long long>(v.size()) < needed) {
        out::print({"Error plot: the vector has", static_cast<long long>(v.size()), "elements;", layers,
                    "layers of", cells, "cells need", needed});
        stop();
    }
    // The product is cut towards 0: 0.5 eV gives 500 and the tag 0500, 12 eV gives 12000, which
    // overflows four digits and is written as 12000.
    const int milli = static_cast<int>(1000.0 * parameter.lambda);
    // Four digits with leading zeros; a value that needs more (negative or
    // from 10 eV on) is written in full rather than as asterisks.
    std::string tag = out::sformat("(I4.4)", {milli});
    if (tag.find('*') != std::string::npos) tag = std::to_string(milli);
    result_stream vec = open_plot_file("vec_" + tag);
    vec << fortran_format::free_format({milli, layers, cells}) << '\n';
    for (const cplx& x : v)
        vec << fortran_format::free_format({x.real(), x.imag()}) << '\n';
    result_stream density = open_plot_file("plot_" + tag);
    for (int l = 1; l <= layers; ++l) {
        for (int c = 1; c <= cells; ++c) {
            // A layer stores the first atoms of all its cells, then the second atoms, 10 * cells
            // further on. With 4 cells, layer 2, cell 3 starts at 101 and its second atom at 141;
            // the last cell of the last layer ends at 20 * layers * cells.
            const int s = (l - 1) * 20 * cells + (c - 1) * 10 + 1;
            double d = 0.0;
            for (int i = 0; i <= 9; ++i)
                d += std::norm(at1(v, s + i)) + std::norm(at1(v, s + 10 * cells + i));
            // Layers 3, 4, 7, 8 and so on lie half a cell further along: cell 2 is written there
            // as 2.5.
            const bool shifted = (l - 1) % 4 == 2 || (l - 1) % 4 == 3;
            density << (shifted ? fortran_format::free_format({l, static_cast<float>(c + 0.5), d})
                                : fortran_format::free_format({l, c, d}))
                    << '\n';
        }
        density << '\n';
    }
    if (!vec || !density) stop("Error plot: writing 'vec_" + tag + "' or 'plot_" + tag + "' failed.");
}

} // namespace sq3::lacewright
