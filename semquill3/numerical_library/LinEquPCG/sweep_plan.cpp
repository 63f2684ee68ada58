/*
 * Applies M = (D + L) D^-1 (D + U) inverse to a vector, with everything that depends only on the
 * factor worked out once in the constructor. That step inverts the pivots, picks the values each
 * sweep reads and copies the backward entries; apply then runs both sweeps over these. The plan
 * still points into the caller's ju and u for the forward sweep, so those arrays must outlive it
 * and stay unchanged.
 */
#include "numerical_library/LinEquPCG/sweep_plan.hpp"

#include <algorithm>

namespace sq3::mod_ilus {

using lin_equ_pcg::complex8;
using lin_equ_pcg::family;
using lin_equ_pcg::fvec;

template <class T, family F>
sweep_plan<T, F>::sweep_plan(int itrans, int n, std::span<const int> ju_s, std::span<const T> u_s,
                             std::string_view allocation)
    : n_(n > 0 ? n : 0) {
    if (n_ == 0) return;
    fvec<const int> ju(ju_s);
    fvec<const T> u(u_s);
    const int iflag = lin_equ_pcg::kind_flag(u(n + 1));
    const auto un = static_cast<std::size_t>(n_);
    diagonal_ = iflag < 0;
    int forward = 0, backward = 0;
    // A nonsymmetric factor holds two sets of values nzu places apart. itrans = 0 gives the second
    // set to the forward sweep and the first to the backward one; any other itrans exchanges them,
    // which solves the transposed system.
    if (!diagonal_ && F != family::h && iflag > 0) {
        const int nzu = ju(n + 1) - ju(1);
        if (itrans == 0)
            forward = nzu;
        else
            backward = nzu;
    }
    conj_forward_ = F == family::h && itrans == 0;
    const bool conj_backward = F == family::h && itrans != 0;
    const int nzu = diagonal_ ? 0 : ju(n + 1) - ju(1);
    lin_equ_pcg::allocate_or_stop(allocation, [&] {
        inverse_.resize(un);
        if (!diagonal_) {
            back_start_.resize(un + 1);
            back_column_.resize(static_cast<std::size_t>(nzu));
            back_weight_.resize(static_cast<std::size_t>(nzu));
        }
    });
    for (int i = 1; i <= n; ++i)
        inverse_[static_cast<std::size_t>(i - 1)] = T(1.0) / u(i);
    if (diagonal_) return;
    // The columns and the weights of both sweeps exist (checked access once,
    // here; the sweeps read through plain pointers).
    if (ju(n + 1) > ju(1)) (void)ju(ju(n + 1) - 1);
    (void)u(std::max(ju(n + 1) - 1 + std::max(forward, backward), n + 1));
    row_ = ju_s.data();
    // The - 1 lets the 1-based positions in ju index the weights directly: forward_[k] is u(k +
    // forward).
    forward_ = u_s.data() - 1 + forward;
    // Row starts (5, 7, 8, 8) for n = 3 give back_start_ = (0, 0, 1, 3): row 3 is empty, row 2 has
    // one entry, row 1 has two.
    int e = 0;
    for (int q = 0; q < n; ++q) {
        const int i = n - q;
        back_start_[static_cast<std::size_t>(q)] = e;
        for (int k = ju(i); k < ju(i + 1); ++k, ++e) {
            back_column_[static_cast<std::size_t>(e)] = ju(k) - 1;
            const T w = u(k + backward);
            back_weight_[static_cast<std::size_t>(e)] = conj_backward ? lin_equ_pcg::conj_of(w) : w;
        }
    }
    back_start_[un] = e;
}

template <class T, family F>
T sweep_plan<T, F>::apply(std::span<T> x_s, std::span<const T> b_s, double scale,
                          std::span<const T> w_s) const {
    T dot{};
    if (n_ == 0) return dot;
    fvec<T> x(x_s);
    fvec<const T> b(b_s);
    (void)x(n_);
    (void)b(n_);
    const bool with_dot = !w_s.empty();
    if (with_dot) (void)fvec<const T>(w_s)(n_);
    const auto term = [](const T& xi, const T& wi) {
        if constexpr (F == family::h)
            return std::conj(xi) * wi;
        else
            return xi * wi;
    };
    T* xp = x_s.data();
    const T* inv = inverse_.data();
    const auto n = static_cast<std::size_t>(n_);
    if (diagonal_) {
        for (std::size_t i = 0; i < n; ++i) {
            xp[i] = b_s[i] / scale * inv[i];
            if (with_dot) dot += term(xp[i], w_s[i]);
        }
        return dot;
    }
    if (scale == 1.0)
        std::copy(b_s.begin(), b_s.begin() + n_, xp);
    else
        for (std::size_t i = 0; i < n; ++i)
            xp[i] = b_s[i] / scale;
    // Forward: (D + U)^T (or the lower factor) with the division folded in.
    const int* row = row_;
    // Columns lie to the right of their row, so x(i) has received its last subtraction when row i
    // is reached.
    for (std::size_t i = 0; i < n; ++i) {
        const T xi = xp[i] * inv[i];
        xp[i] = xi;
        const long long end = row[i + 1];
        for (long long k = row[i]; k < end; ++k) {
            const T wk = conj_forward_ ? lin_equ_pcg::conj_of(forward_[k]) : forward_[k];
            xp[row[k - 1] - 1] -= xi * wk;
        }
    }
    // Backward, rows n .. 1, entries in the order stored for it.
    const int* start = back_start_.data();
    const int* column = back_column_.data();
    const T* weight = back_weight_.data();
    for (std::size_t q = 0; q < n; ++q) {
        const std::size_t i = n - 1 - q;
        T s{};
        for (int k = start[q]; k < start[q + 1]; ++k)
            s += weight[k] * xp[column[k]];
        // The forward sweep has already divided by the pivot, so only the sum is scaled here. With
        // pivots (2, 4), u(1,2) = 1 and b = (2, 5), the forward sweep leaves (1, 1) and this one
        // gives x = (0.5, 1).
        const T xi = xp[i] - s * inv[i];
        xp[i] = xi;
        if (with_dot) dot += term(xi, w_s[i]);
    }
    return dot;
}

// The member bodies are visible only here, so another combination of type and family needs its own
// line to link.
template class sweep_plan<double, family::r>;
template class sweep_plan<complex8, family::c>;
template class sweep_plan<complex8, family::h>;

} // namespace sq3::mod_ilus
