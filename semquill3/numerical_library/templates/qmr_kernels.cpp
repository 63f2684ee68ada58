#include "numerical_library/templates/qmr_kernels.hpp"

#include "common/run_state.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace sq3::qmr_kernels {

namespace {

// The generator's state for the whole run.
struct generator_state {
    std::int32_t im = 0; // the multiplier; 0 until the first call
    std::int32_t imax = 0;
    double dmax = 0.0;
    std::int32_t is = 0;
};
generator_state gen;

// a * b in 32-bit two's-complement arithmetic, wrapping on overflow: formed
// in unsigned arithmetic, where wrapping is defined.
std::int32_t wrapping_product(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// |a rem m| for m > 0; the remainder keeps the sign of a (as the built-in %
// does), so its magnitude is below m and the absolute value cannot overflow.
std::int32_t abs_rem(std::int32_t a, std::int32_t m) {
    return std::abs(a % m);
}

void set_up() {
    // The largest power of two whose double stays in the positive 32-bit
    // range, and the number of passes that found it.
    std::int32_t power = 1;
    int j = 0;
    for (int pass = 1; pass <= 31; ++pass) {
        j = pass;
        if (power > std::numeric_limits<std::int32_t>::max() / 2) break;
        power *= 2;
    }
    gen.imax = static_cast<std::int32_t>(2 * static_cast<std::int64_t>(power) - 1);
    gen.dmax = gen.imax;
    for (int k = 0; k < j % 3; ++k)
        power /= 2;
    gen.im = power + 5;
    gen.is = abs_rem(wrapping_product(gen.im, 30107), gen.imax);
}

} // namespace

void daxpby(int n, double* z, double a, const double* x, double b, const double* y) {
    if (n < 1) return;
    const auto m = static_cast<std::size_t>(n);
    // Which shortcut applies: 0, 1, -1 or any other value (a NaN included).
    auto kind = [](double c) { return c == 0.0 ? 0 : c == 1.0 ? 1 : c == -1.0 ? 2 : 3; };
    const int ka = kind(a), kb = kind(b);
    auto each = [&](auto f) {
        for (std::size_t i = 0; i < m; ++i)
            z[i] = f(i);
    };
    switch (ka * 4 + kb) {
    case 0:
        each([](std::size_t) { return 0.0; });
        break;
    case 1:
        each([&](std::size_t i) { return y[i]; });
        break;
    case 2:
        each([&](std::size_t i) { return -y[i]; });
        break;
    case 3:
        each([&](std::size_t i) { return b * y[i]; });
        break;
    case 4:
        each([&](std::size_t i) { return x[i]; });
        break;
    case 5:
        each([&](std::size_t i) { return x[i] + y[i]; });
        break;
    case 6:
        each([&](std::size_t i) { return x[i] - y[i]; });
        break;
    case 7:
        each([&](std::size_t i) { return x[i] + b * y[i]; });
        break;
    case 8:
        each([&](std::size_t i) { return -x[i]; });
        break;
    case 9:
        each([&](std::size_t i) { return y[i] - x[i]; });
        break;
    case 10:
        each([&](std::size_t i) { return -x[i] - y[i]; });
        break;
    case 11:
        each([&](std::size_t i) { return b * y[i] - x[i]; });
        break;
    case 12:
        each([&](std::size_t i) { return a * x[i]; });
        break;
    case 13:
        each([&](std::size_t i) { return y[i] + a * x[i]; });
        break;
    case 14:
        each([&](std::size_t i) { return a * x[i] - y[i]; });
        break;
    default:
        each([&](std::size_t i) { return a * x[i] + b * y[i]; });
        break;
    }
}

void drandn(int n, double* x, int seed) {
    if (gen.im == 0) set_up();
    if (seed > 0) gen.is = (seed / 2) * 2 + 1;
    for (int i = 0; i < n; ++i) {
        x[i] = gen.is / gen.dmax;
        gen.is = abs_rem(wrapping_product(gen.im, gen.is), gen.imax);
    }
}

void reset() {
    gen = generator_state{};
}

const run_state::registrar registered{reset};

} // namespace sq3::qmr_kernels
