#include "numerical_library/LinEquPCG/amult.hpp"

#include "numerical_library/parallel/row_products.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace sq3::mod_amult {

using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

namespace {

// y = A x; with Dot also the sum of w(i) y(i) (conj(w(i)) y(i) for the
// Hermitian family) in increasing i, each y(i) taken once it is complete:
// every contribution to y(i) comes from rows up to i. The matrix values M,
// the entries of x (X) and those of y (T) may differ: a real x times a
// complex matrix, or a complex x times a real one, gives a complex y.
template <class T, family F, bool Dot, class M = T, class X = T>
T amult(int itrans, int n, std::span<const int> ja_s, std::span<const M> a_s, std::span<const X> x_s,
        std::span<T> y_s, std::span<const T> w_s) {
    T dot{};
    if (n <= 0) return dot;
    fvec<const int> ja(ja_s);
    fvec<const M> a(a_s);
    fvec<const X> x(x_s);
    fvec<T> y(y_s);
    // The real product clears all of y, also what lies beyond row n.
    if constexpr (F == family::r) std::fill(y_s.begin(), y_s.end(), T{});
    const auto term = [&](int i, const T& yi) {
        if constexpr (Dot) {
            const T wi = w_s[static_cast<std::size_t>(i - 1)];
            if constexpr (F == family::h)
                dot += std::conj(wi) * yi;
            else
                dot += wi * yi;
        }
    };
    const int iflag = lin_equ_pcg::kind_flag(a(n + 1));
    // The real product adds each diagonal term inside its row's pass, after
    // what earlier rows gave; the complex ones start from the diagonal.
    constexpr bool diagonal_in_row = F == family::r;
    for (int i = 1; i <= n; ++i)
        y(i) = diagonal_in_row && iflag >= 0 ? T{} : a(i) * x(i);
    if (iflag < 0) {
        if constexpr (Dot)
            for (int i = 1; i <= n; ++i)
                term(i, y(i));
        return dot;
    }
    const int nza = ja(n + 1) - ja(1);
    if constexpr (F == family::h) {
        const bool plain = itrans == 0;
        for (int i = 1; i <= n; ++i) {
            T yi = y(i);
            const X xi = x(i);
            for (int k = ja(i); k < ja(i + 1); ++k) {
                const int j = ja(k);
                const M v = a(k);
                const M w = std::conj(v);
                yi += (plain ? v : w) * x(j);
                y(j) += (plain ? w : v) * xi;
            }
            y(i) = yi;
            term(i, yi);
        }
    } else {
        int lo = 0, up = 0;
        if (iflag > 0) {
            if (itrans == 0)
                up = nza;
            else
                lo = nza;
        }
        const auto row = [&](int i, auto acc) {
            T yi = acc(i);
            const X xi = x(i);
            if constexpr (diagonal_in_row) yi += a(i) * xi;
            for (int k = ja(i); k < ja(i + 1); ++k) {
                const int j = ja(k);
                yi += a(k + lo) * x(j);
                acc(j) += a(k + up) * xi;
            }
            acc(i) = yi;
            return yi;
        };
        // The real product shares its rows among the threads of the OpenMP
        // build, each collecting its terms in a vector of its own.
        if constexpr (F == family::r) {
            if (thread_region::team_limit() > 1) {
                static std::mutex lock;
                row_products::private_vectors<T>(n, y, lock, row);
                if constexpr (Dot)
                    for (int i = 1; i <= n; ++i)
                        term(i, y(i));
                return dot;
            }
        }
        for (int i = 1; i <= n; ++i)
            term(i, row(i, y));
    }
    return dot;
}

} // namespace

void amult_r(int itrans, int n, std::span<const int> ja, std::span<const double> a, std::span<const double> x,
             std::span<double> y) {
    amult<double, family::r, false>(itrans, n, ja, a, x, y, {});
}
void amult_c(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
             std::span<const complex8> x, std::span<complex8> y) {
    amult<complex8, family::c, false>(itrans, n, ja, a, x, y, {});
}
void amult_h(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
             std::span<const complex8> x, std::span<complex8> y) {
    amult<complex8, family::h, false>(itrans, n, ja, a, x, y, {});
}
double amult_ip_r(int itrans, int n, std::span<const int> ja, std::span<const double> a,
                  std::span<const double> x, std::span<double> y, std::span<const double> w) {
    return amult<double, family::r, true>(itrans, n, ja, a, x, y, w);
}
complex8 amult_ip_c(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
                    std::span<const complex8> x, std::span<complex8> y, std::span<const complex8> w) {
    return amult<complex8, family::c, true>(itrans, n, ja, a, x, y, w);
}
complex8 amult_ip_h(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
                    std::span<const complex8> x, std::span<complex8> y, std::span<const complex8> w) {
    return amult<complex8, family::h, true>(itrans, n, ja, a, x, y, w);
}
void amult_hr(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
              std::span<const double> x, std::span<complex8> y) {
    amult<complex8, family::h, false, complex8, double>(itrans, n, ja, a, x, y, {});
}
void amult_cr(int itrans, int n, std::span<const int> ja, std::span<const complex8> a,
              std::span<const double> x, std::span<complex8> y) {
    amult<complex8, family::c, false, complex8, double>(itrans, n, ja, a, x, y, {});
}
void amult_rc(int itrans, int n, std::span<const int> ja, std::span<const double> a,
              std::span<const complex8> x, std::span<complex8> y) {
    amult<complex8, family::c, false, double, complex8>(itrans, n, ja, a, x, y, {});
}

} // namespace sq3::mod_amult

namespace sq3::mod_norms {

double rl2ip(std::span<const double> x, std::span<const double> y) {
    double s = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i)
        s += x[i] * y[i];
    return s;
}

complex8 cl2ip(int n, std::span<const complex8> x, std::span<const complex8> y) {
    complex8 s{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i)
        s += x[i] * y[i];
    return s;
}

complex8 hl2ip(std::span<const complex8> x, std::span<const complex8> y) {
    complex8 s{};
    for (std::size_t i = 0; i < y.size(); ++i)
        s += std::conj(x[i]) * y[i];
    return s;
}

namespace {
// The plain sum of squares (given, or formed here); where it leaves the
// safe range (overflow, underflow), the sum is taken again scaled by the
// largest modulus.
template <class F> double two_norm(int n, F&& component, const double* given = nullptr) {
    double s = 0.0;
    if (given != nullptr)
        s = *given;
    else
        for (int i = 0; i < n; ++i)
            s += component(i, [](double v) { return v * v; });
    if ((s > 1e-280 && s < 1e280) || std::isnan(s)) return std::sqrt(s);
    double big = 0.0;
    for (int i = 0; i < n; ++i)
        component(i, [&](double v) {
            big = std::max(big, std::abs(v));
            return 0.0;
        });
    if (big == 0.0 || !std::isfinite(big)) return big == 0.0 ? 0.0 : big;
    double t = 0.0;
    for (int i = 0; i < n; ++i)
        t += component(i, [&](double v) { return (v / big) * (v / big); });
    return big * std::sqrt(t);
}

auto real_components(std::span<const double> x) {
    return [x](int i, auto&& f) { return f(x[static_cast<std::size_t>(i)]); };
}
auto complex_components(std::span<const complex8> x) {
    return [x](int i, auto&& f) {
        const complex8 v = x[static_cast<std::size_t>(i)];
        return f(v.real()) + f(v.imag());
    };
}
} // namespace

double rl2nrm(int n, std::span<const double> x) {
    return two_norm(n, real_components(x));
}

double cl2nrm(int n, std::span<const complex8> x) {
    return two_norm(n, complex_components(x));
}

double rl2nrm_of_sum(int n, std::span<const double> x, double s) {
    return two_norm(n, real_components(x), &s);
}

double cl2nrm_of_sum(int n, std::span<const complex8> x, double s) {
    return two_norm(n, complex_components(x), &s);
}

} // namespace sq3::mod_norms
