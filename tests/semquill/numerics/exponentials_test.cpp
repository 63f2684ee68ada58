#include "numerics/exponentials.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace semquill;

namespace {

// Whether `value` lies within `digits` of a last digit of the double nearest `exact` from `exact`; the last
// digit is that of the binade of `exact`, or of the subnormal numbers below the normal ones. An exact value
// that rounds beyond the largest double wants infinity, one below half the smallest subnormal zero or the
// smallest subnormal.
bool within(double value, long double exact, long double digits) {
    if (std::isinf(double(exact))) return value == double(exact);
    int binade = 0;
    std::frexp(exact, &binade);
    const long double digit = std::ldexp(1.0L, std::max(binade - 53, -1074));
    return std::isfinite(value) && std::abs((long double)value - exact) <= digits * digit;
}

// The four-at-a-time kernel places each value within 0.51 of a last digit of the exponential; the library's
// exp, which arguments beyond +-700, the last few of a count that is no multiple of four and every argument
// on a processor without 256-bit vectors and fused multiply-add take, is held to its documented 0.511.
bool kernelTakes(const std::vector<double>& x, std::size_t i) {
    static const bool vectors = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return vectors && i < x.size() / 4 * 4 && std::abs(x[i]) <= 700;
}

// The arguments whose values lie farther from the exponential, taken in long double (to about 2^-63 of
// it), than the digits said above allow, with the first few named; those that are not numbers want a value
// that is none.
void expectNearest(const std::vector<double>& x, const char* what) {
    std::vector<double> out(x.size(), -1.0);
    exponentials(x.data(), out.data(), x.size());
    int far = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const long double exact = std::exp((long double)x[i]);
        const bool near =
            std::isnan(x[i]) ? std::isnan(out[i]) : within(out[i], exact, kernelTakes(x, i) ? 0.51L : 0.52L);
        if (near) continue;
        if (++far <= 5)
            ADD_FAILURE() << what << ": exp(" << x[i] << ") is " << out[i] << ", in long double "
                          << double(exact);
    }
    EXPECT_EQ(far, 0) << what << ": " << far << " of " << x.size() << " values are off";
}

} // namespace

// Exponentials of arguments that doubles hold exactly, against their values to 34 digits (decimal
// arithmetic of 40 digits): every value within 0.51 of a last digit, whichever path a processor takes.
TEST(Exponentials, ExactValues) {
    const struct {
        double x;
        long double value;
    } table[] = {{1, 2.718281828459045235360287471352662L},
                 {-1, 0.3678794411714423215955237701614609L},
                 {0.5, 1.648721270700128146848650787814164L},
                 {-0.125, 0.8824969025845954028648921432290507L},
                 {0x1p-33, 1.000000000116415321833711078031422L},
                 {3.25, 25.79033991719306208908010766937722L},
                 {10, 22026.46579480671651695790064528424L},
                 {-20.5, 1.250152866386742628937553119231222e-9L},
                 {-37.5, 5.175555005801868534851090705738830e-17L},
                 {100, 2.688117141816135448412625551580014e43L},
                 {-300.25, 4.009422364622857039951283217028113e-131L},
                 {650, 1.956199921370271886821566849827147e282L},
                 {-690.75, 1.025856525435808358437742705262926e-300L}};
    for (const std::size_t count : {std::size_t(4), std::size_t(1)}) {
        for (const auto& row : table) {
            // Four copies in one call take the kernel where the processor has it, one alone the library's.
            const std::vector<double> x(count, row.x);
            std::vector<double> out(count, -1.0);
            exponentials(x.data(), out.data(), count);
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_TRUE(within(out[i], row.value, 0.51L))
                    << "exp(" << row.x << ") is " << out[i] << ", to 34 digits " << double(row.value);
        }
    }
}

// Random arguments over the ranges the densities take and over the whole range of normal values, every
// count from 0 to 9 (the tails after groups of four) and a count across several blocks.
TEST(Exponentials, GiveTheNearestDouble) {
    std::mt19937_64 random(20270102);
    const struct {
        const char* what;
        double from, to;
        std::size_t count;
    } ranges[] = {{"the densities' range", -40, 0, 400000},  {"around zero", -5, 5, 400000},
                  {"normal values", -720, 720, 400000},      {"tiny arguments", -1e-6, 1e-6, 100000},
                  {"near the underflow", -746, -700, 50000}, {"near the overflow", 700, 710, 50000}};
    for (const auto& r : ranges) {
        std::uniform_real_distribution<double> d(r.from, r.to);
        std::vector<double> x(r.count);
        for (double& v : x)
            v = d(random);
        expectNearest(x, r.what);
    }
    for (std::size_t n = 0; n <= 9; ++n) {
        std::vector<double> x;
        for (std::size_t i = 0; i < n; ++i)
            x.push_back(-3.7 * double(i) + 0.1);
        expectNearest(x, "a short count");
    }
}

// The arguments where the reduction, the table or the rounding meet their edges: multiples of ln 2 / 128
// and halfway between them, whose values are near powers of two and table entries; values that are
// powers of two; limits of the normal range; numbers that are not finite.
TEST(Exponentials, EdgesOfTheReductionAndOfTheRange) {
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x = {0.0,         -0.0,         1.0,           -1.0,          700.0,   -700.0,
                             700.0000001, -700.0000001, 709.78,        709.79,        -745.13, -745.2,
                             -708.4,      1e-300,       -1e-300,       5e-324,        inf,     -inf,
                             nan,         -nan,         std::log(2.0), std::log(0.5), 1000.0,  -1000.0};
    const double step = std::log(2.0) / 128;
    for (int k = -6000; k <= 6000; k += 7) {
        const double at = k * step;
        for (const double a : {at, std::nextafter(at, -inf), std::nextafter(at, inf), at + step / 2})
            x.push_back(a);
    }
    expectNearest(x, "edges");
}
