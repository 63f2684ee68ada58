#include "numerics/exponentials.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace semquill;

namespace {

// The arguments whose values lie more than 0.51 of a last digit from the exponential, taken in long double
// (to about 2^-63 of it): the double nearest to it is within 0.5. With the first few named.
void expectNearest(const std::vector<double>& x, const char* what) {
    std::vector<double> out(x.size(), -1.0);
    exponentials(x.data(), out.data(), x.size());
    int far = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double e = std::exp(x[i]);
        bool near = std::bit_cast<std::uint64_t>(e) == std::bit_cast<std::uint64_t>(out[i]);
        if (!near && std::isfinite(e) && e >= std::numeric_limits<double>::min()) {
            const long double exact = std::exp((long double)x[i]);
            const double digit = std::nextafter(double(exact), 0.0) - double(exact);
            near = std::abs(((long double)out[i] - exact) / (long double)digit) <= 0.51L;
        }
        if (near) continue;
        if (++far <= 5)
            ADD_FAILURE() << what << ": exp(" << x[i] << ") is " << out[i] << ", std::exp gives " << e;
    }
    EXPECT_EQ(far, 0) << what << ": " << far << " of " << x.size() << " values are off";
}

} // namespace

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
