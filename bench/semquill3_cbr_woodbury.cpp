// One energy of the 3D CBR transmission in contact space, at one thread:
// the Woodbury step of the program (woodbury_gr12: one LU of the order of
// the lead modes) against the contact-space Dyson solve
// (I - g0 U V) gr = g0 by one LU of order 882 (both contacts of 21 x 21
// points), for the block gr(B1, B2) that the transmission reads. The data
// have the shapes of the built-in device: g0 = Phi diag(t0 / (E - e_n)) Phi^T
// over 100 orthonormal closed-device states, per lead orthonormal modes chi
// (44 "wire" or 176 "bulk" modes), U = (1 - exp(i k a)) chi, V = chi^H with
// real k a for the modes below E and imaginary k a above. Prints the best of
// five times of each and the largest relative difference of gr(B1, B2).
// Usage: bench_semquill3_cbr_woodbury
#include "CBR/cbr_routine3d.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cblas.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using cplx = std::complex<double>;
using sq3::array2;

// m x n with orthonormal columns (QR of a random matrix).
array2<double> orthonormal(int m, int n, std::mt19937& rng) {
    std::normal_distribution<double> d;
    array2<double> q({m, n});
    for (double& x : q)
        x = d(rng);
    std::vector<double> tau(static_cast<std::size_t>(n));
    LAPACKE_dgeqrf(LAPACK_COL_MAJOR, m, n, q.data(), m, tau.data());
    LAPACKE_dorgqr(LAPACK_COL_MAJOR, m, n, n, q.data(), m, tau.data());
    return q;
}

struct case_figures {
    double woodbury = 1e30, dyson = 1e30, difference = 0;
};

case_figures run(int modes_per_lead, std::mt19937& rng) {
    const int p = 441, ds = 2 * p, dm = 2 * modes_per_lead, nev = 100;
    const double t0 = 1.0, energy = 0.1 / 0.568658; // 0.1 eV in units of t0
    // g0 on the contact rows (real, symmetric).
    const array2<double> phi = orthonormal(ds, nev, rng);
    array2<double> weighted({ds, nev}), g0r({ds, ds});
    for (int n = 1; n <= nev; ++n) {
        const double e_n = (0.023 + 0.6 * (n - 1) / (nev - 1.0)) / 0.568658 + 1e-3;
        for (int r = 1; r <= ds; ++r)
            weighted(r, n) = t0 / (energy - e_n) * phi(r, n);
    }
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, ds, ds, nev, 1.0, weighted.data(), ds, phi.data(),
                ds, 0.0, g0r.data(), ds);
    array2<cplx> g0({ds, ds});
    std::transform(g0r.begin(), g0r.end(), g0.begin(), [](double q) { return cplx(q, 0.0); });
    // U and V, lead 1 on rows 1..p and modes 1..m, lead 2 after them.
    array2<cplx> u({ds, dm}, cplx{}), v({dm, ds}, cplx{});
    for (int l = 0; l < 2; ++l) {
        const array2<double> chi = orthonormal(p, modes_per_lead, rng);
        for (int m = 1; m <= modes_per_lead; ++m) {
            const double e_m = 0.5 * energy * m / 10.0; // the lowest ten or so are open
            const cplx ka = e_m < energy ? cplx(std::acos(1.0 - (energy - e_m) / (2.0 * t0)), 0.0)
                                         : cplx(0.0, std::acosh(1.0 + (e_m - energy) / (2.0 * t0)));
            const cplx f = 1.0 - std::exp(cplx(0.0, 1.0) * ka);
            for (int r = 1; r <= p; ++r) {
                u(l * p + r, l * modes_per_lead + m) = f * chi(r, m);
                v(l * modes_per_lead + m, l * p + r) = chi(r, m);
            }
        }
    }
    case_figures f;
    sq3::mod_cbr_routine3d::woodbury_work work;
    array2<cplx> gw({p, p}), a({ds, ds}), gu({ds, dm}), x({ds, p});
    std::vector<lapack_int> pivots(static_cast<std::size_t>(ds));
    const cplx one(1.0, 0.0), zero{}, minus_one(-1.0, 0.0);
    for (int round = 0; round < 5; ++round) {
        auto t = std::chrono::steady_clock::now();
        sq3::mod_cbr_routine3d::woodbury_gr12(p, p, modes_per_lead, g0, u, v, work, gw);
        f.woodbury =
            std::min(f.woodbury, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());

        // A = I - (g0 U) V; A X = g0(:, B2); gr(B1, B2) = X(B1, :).
        t = std::chrono::steady_clock::now();
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ds, dm, ds, &one, g0.data(), ds, u.data(), ds,
                    &zero, gu.data(), ds);
        std::fill(a.begin(), a.end(), zero);
        for (int i = 1; i <= ds; ++i)
            a(i, i) = one;
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ds, ds, dm, &minus_one, gu.data(), ds,
                    v.data(), dm, &one, a.data(), ds);
        for (int c = 1; c <= p; ++c)
            for (int r = 1; r <= ds; ++r)
                x(r, c) = g0(r, p + c);
        if (LAPACKE_zgesv(LAPACK_COL_MAJOR, ds, p, a.data(), ds, pivots.data(), x.data(), ds) != 0) {
            std::printf("Dyson LU failed\n");
            return f;
        }
        f.dyson =
            std::min(f.dyson, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    double diff = 0, norm = 0;
    for (int c = 1; c <= p; ++c)
        for (int r = 1; r <= p; ++r) {
            diff = std::max(diff, std::abs(gw(r, c) - x(r, c)));
            norm = std::max(norm, std::abs(x(r, c)));
        }
    f.difference = diff / norm;
    return f;
}

} // namespace

int main() {
    openblas_set_num_threads(1);
    std::mt19937 rng(20261220);
    std::printf("3D CBR, gr(B1, B2) at one energy, contact space of order 882, one thread (best of 5)\n");
    for (int modes : {44, 176}) {
        const case_figures f = run(modes, rng);
        std::printf("  %3d modes per lead (%s): Woodbury %.4f s, Dyson LU of order 882 %.4f s, ratio %.2f "
                    "(target >= 2.5); max |difference| / max |gr| = %.2e (target 1e-8)\n",
                    modes, modes == 44 ? "wire" : "bulk", f.woodbury, f.dyson, f.dyson / f.woodbury,
                    f.difference);
    }
    return 0;
}
