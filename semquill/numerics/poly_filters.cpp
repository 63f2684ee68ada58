/*
 * Applies a polynomial of a shifted and scaled matrix to a vector through repeated products,
 * without forming any matrix. The public functions, in pairs for double and complex8, pass their
 * arguments to shared templates; these build a Scaled operator and rotate intermediate vectors
 * through slots of the caller's work array. The contents of work on entry do not matter.
 */
#include "numerics/poly_filters.hpp"

#include <cstddef>

namespace semquill {

namespace {

template <class V, class Callback> struct Scaled {
    int n;
    void* a1;
    void* a2;
    void* a3;
    Callback matmul;
    double q;
    double u;

    // w = B v.
    void apply(const V* v, V* w) const {
        // The product fills w before v is read again in the loop, so the two vectors must not
        // overlap.
        matmul(a1, a2, a3, n, v, w);
        for (int i = 0; i < n; ++i)
            w[i] = q * w[i] + u * v[i];
    }
};

template <class V, class Callback>
Scaled<V, Callback> scaled(const int& n, void* const& a1, void* const& a2, void* const& a3, Callback matmul,
                           const double& emin, const double& emax) {
    // emax and emin must differ, as their difference is the divisor. For emin = -2 and emax = 6, q
    // is 0.25 and u is -0.5, which sends 6 to 1 and -2 to -1.
    const double q = 2.0 / (emax - emin);
    return {n, a1, a2, a3, matmul, q, -(emax + emin) / 2.0 * q};
}

template <class V, class Callback>
void power(const int& n, const V* x, V* y, const int& degree, void* const& a1, void* const& a2,
           void* const& a3, Callback matmul, V* work, const double& emin, const double& emax) {
    const auto b = scaled<V>(n, a1, a2, a3, matmul, emin, emax);
    if (degree <= 1) {
        b.apply(x, y);
        return;
    }
    V* slot[2] = {work, work + std::size_t(n > 0 ? n : 0)};
    b.apply(x, slot[0]);
    // Each pass reads one slot and writes the other. For degree 4, slot 0 holds B x, slot 1 then
    // B^2 x and slot 0 B^3 x; the product after the loop writes B^4 x straight to y.
    for (int k = 2; k < degree; ++k)
        b.apply(slot[(k - 2) % 2], slot[(k - 1) % 2]);
    b.apply(slot[(degree - 2) % 2], y);
}

template <class V, class Callback>
void recurrence(const int& n, const V* x, V* y, const int& degree, const bool& legendre, void* const& a1,
                void* const& a2, void* const& a3, Callback matmul, V* work, const double& emin,
                const double& emax) {
    const auto b = scaled<V>(n, a1, a2, a3, matmul, emin, emax);
    if (degree <= 0) {
        for (int i = 0; i < n; ++i)
            y[i] = x[i];
        return;
    }
    if (degree == 1) {
        b.apply(x, y);
        return;
    }
    const std::size_t len = std::size_t(n > 0 ? n : 0);
    V* slot[3] = {work, work + len, work + 2 * len};
    b.apply(x, slot[0]);
    // T_0 has to be in slot 2 because the first pass, k = 1, looks for T_(k-1) at (1 + 1) mod 3.
    for (int i = 0; i < n; ++i)
        slot[2][i] = x[i];
    // T_k lives in slot (k - 1) mod 3, T_0 in slot 2; T_(k+1) is formed where T_(k-2) was.
    for (int k = 1; k < degree; ++k) {
        // For degree 3, k = 1 combines slots 0 and 2 into slot 1, then k = 2 combines slots 1 and
        // 0 into slot 2, which is the slot copied to y. The three are always distinct, so next
        // overwrites nothing still needed.
        const V* tk = slot[(k - 1) % 3];
        const V* tkm1 = slot[(k + 1) % 3];
        V* next = slot[k % 3];
        double c1 = 2.0, c0 = 1.0;
        if (legendre) {
            // Legendre's recurrence m P_m = (2m - 1) B P_(m-1) - (m - 1) P_(m-2), divided by m:
            // for m = 2 the factors are 1.5 and 0.5. Chebyshev keeps 2 and 1 at every step.
            const double m = k + 1;
            c1 = 2.0 - 1.0 / m;
            c0 = 1.0 - 1.0 / m;
        }
        b.apply(tk, next);
        for (int i = 0; i < n; ++i)
            next[i] = c1 * next[i] - c0 * tkm1[i];
    }
    const V* last = slot[(degree - 1) % 3];
    for (int i = 0; i < n; ++i)
        y[i] = last[i];
}

} // namespace

void poly_rs_linear(const int& n, const double* x, double* y, void* const& a1, void* const& a2,
                    void* const& a3, RealCallback matmul, const double& emin, const double& emax) {
    // A single product goes directly into y, so no work vector is needed.
    scaled<double>(n, a1, a2, a3, matmul, emin, emax).apply(x, y);
}
void poly_ch_linear(const int& n, const complex8* x, complex8* y, void* const& a1, void* const& a2,
                    void* const& a3, ComplexCallback matmul, const double& emin, const double& emax) {
    scaled<complex8>(n, a1, a2, a3, matmul, emin, emax).apply(x, y);
}

void poly_rs_power(const int& n, const double* x, double* y, const int& degree, void* const& a1,
                   void* const& a2, void* const& a3, RealCallback matmul, double* work, const double& emin,
                   const double& emax) {
    power(n, x, y, degree, a1, a2, a3, matmul, work, emin, emax);
}
void poly_ch_power(const int& n, const complex8* x, complex8* y, const int& degree, void* const& a1,
                   void* const& a2, void* const& a3, ComplexCallback matmul, complex8* work,
                   const double& emin, const double& emax) {
    power(n, x, y, degree, a1, a2, a3, matmul, work, emin, emax);
}

void poly_rs_recurrence(const int& n, const double* x, double* y, const int& degree, const bool& legendre,
                        void* const& a1, void* const& a2, void* const& a3, RealCallback matmul, double* work,
                        const double& emin, const double& emax) {
    recurrence(n, x, y, degree, legendre, a1, a2, a3, matmul, work, emin, emax);
}
void poly_ch_recurrence(const int& n, const complex8* x, complex8* y, const int& degree, const bool& legendre,
                        void* const& a1, void* const& a2, void* const& a3, ComplexCallback matmul,
                        complex8* work, const double& emin, const double& emax) {
    recurrence(n, x, y, degree, legendre, a1, a2, a3, matmul, work, emin, emax);
}

} // namespace semquill
