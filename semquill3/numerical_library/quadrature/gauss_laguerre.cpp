/*
 * Builds the quadrature rule one node at a time: gaulag guesses a root of the generalised Laguerre
 * polynomial, refines it by Newton steps and takes the weight from the values the last step left
 * behind. gammln supplies the logarithms for the Gamma factor shared by the weights. The nodes
 * have to be found in ascending order, because later guesses extrapolate from earlier nodes.
 */
#include "numerical_library/quadrature/gauss_laguerre.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3::gausslaguerre {

namespace {
constexpr int max_newton_steps = 35;
constexpr double node_tolerance = 3.0e-14;
} // namespace

double gammln(double x) {
    static constexpr double cof[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                      -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
    const double t = x + 5.5;
    double ser = 1.000000000190015;
    double y = x;
    // y is raised before each division, so the denominators run from x + 1 to x + 6.
    for (double c : cof)
        ser += c / ++y;
    return (x + 0.5) * std::log(t) - t + std::log(2.5066282746310005 * ser / x);
}

void gaulag(int n, double alpha, std::span<double> x, std::span<double> w) {
    if (n < 1) return;
    const auto nn = static_cast<std::size_t>(n);
    std::fill_n(x.begin(), nn, 0.0);
    std::fill_n(w.begin(), nn, 0.0);
    // The weights share this factor; it does not depend on the node.
    const double gamma_ratio = std::exp(gammln(alpha + n) - gammln(static_cast<double>(n)));
    double z = 0.0;
    for (int i = 1; i <= n; ++i) {
        // Empirical starting guesses that march upwards from the smallest node.
        if (i == 1) {
            z = (1.0 + alpha) * (3.0 + 0.92 * alpha) / (1.0 + 2.4 * n + 1.8 * alpha);
        } else if (i == 2) {
            z += (15.0 + 6.25 * alpha) / (1.0 + 0.9 * alpha + 2.5 * n);
        } else {
            // a is at least 1 here, so 1.9 * a cannot be zero. For i = 3 and alpha = 0 the guess
            // lies 3.55 / 1.9 = 1.87 times the last node gap above node 2.
            const double a = i - 2;
            z += ((1.0 + 2.55 * a) / (1.9 * a) + 1.26 * a * alpha / (1.0 + 3.5 * a)) *
                 (z - x[static_cast<std::size_t>(i - 3)]) / (1.0 + 0.3 * alpha);
        }
        double p2 = 0.0;
        double pp = 0.0;
        double z1 = z;
        bool converged = false;
        for (int its = 1; its <= max_newton_steps; ++its) {
            // Three-term recurrence: p1 = L_n^(alpha)(z), p2 = L_(n-1)^(alpha)(z).
            double p1 = 1.0;
            p2 = 0.0;
            for (int j = 1; j <= n; ++j) {
                const double p3 = p2;
                p2 = p1;
                p1 = ((2 * j - 1 + alpha - z) * p2 - (j - 1 + alpha) * p3) / j;
            }
            // Derivative from the same recurrence values; it needs z != 0. For n = 1, alpha = 0:
            // p1 = 1 - z, p2 = 1, pp = -1, and one step lands on z = 1.
            pp = (n * p1 - (n + alpha) * p2) / z;
            z1 = z;
            z = z1 - p1 / pp;
            if (std::abs(z - z1) <= node_tolerance) {
                converged = true;
                break;
            }
        }
        if (!converged) {
            out::print({"Error gaulag: Too many iterations in gaulag."});
            out::print({"DO its=1,MAXIT: its = ", max_newton_steps + 1});
            out::print({"     MAXIT = ", max_newton_steps});
            out::print({"successL = ", false});
            out::print({"IF (ABS(z-z1) <= EPS) successL = .TRUE."});
            out::print({"    ABS(z-z1) = ", std::abs(z - z1)});
            out::print({"          EPS = ", node_tolerance});
            out::print({"Increase EPS if you don't have this precision."});
            stop();
        }
        x[static_cast<std::size_t>(i - 1)] = z;
        // pp and p2 were evaluated at z1, within node_tolerance of the stored z. For n = 1, alpha
        // = 0 this gives -1 / (-1 * 1 * 1) = 1.
        w[static_cast<std::size_t>(i - 1)] = -gamma_ratio / (pp * n * p2);
    }
}

} // namespace sq3::gausslaguerre
