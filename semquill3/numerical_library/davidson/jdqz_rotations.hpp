// Complex plane rotations: the rotation that annihilates g against f and its
// application to a pair of strided vectors.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>

namespace sq3::davidson {

struct plane_rotation {
    double c;
    std::complex<double> s;
    std::complex<double> r;
};

// c real, s complex with [c s; -conj(s) c] (f, g)^T = (r, 0)^T.
inline plane_rotation zlartg(std::complex<double> f, std::complex<double> g) {
    if (g == std::complex<double>(0)) return {1.0, 0.0, f};
    const double af = std::abs(f), ag = std::abs(g);
    if (af == 0) return {0.0, std::conj(g) / ag, ag};
    const double d = std::hypot(af, ag);
    const std::complex<double> phase = f / af;
    return {af / d, phase * std::conj(g) / d, phase * d};
}

// (x, y) := (c x + s y, c y - conj(s) x), element by element.
inline void zrot(int n, std::complex<double>* x, std::ptrdiff_t incx, std::complex<double>* y,
                 std::ptrdiff_t incy, double c, std::complex<double> s) {
    for (int i = 0; i < n; ++i) {
        std::complex<double>& a = x[i * incx];
        std::complex<double>& b = y[i * incy];
        const std::complex<double> t = c * a + s * b;
        b = c * b - std::conj(s) * a;
        a = t;
    }
}

} // namespace sq3::davidson
