#include "numerics/exponentials.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace semquill {

namespace {

void oneByOne(const double* x, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::exp(x[i]);
}

#if defined(__x86_64__) && defined(__GNUC__)

constexpr int tableBits = 7;
constexpr int tableSize = 1 << tableBits;

// ln 2 as the sum of two doubles, to about 2^-104: the series sum over k of 1 / (k 2^k), its terms in
// double-double arithmetic from the smallest up.
void ln2Parts(double& high, double& low) {
    high = low = 0;
    for (int k = 110; k >= 1; --k) {
        // 1 / k to twice double precision, then the exact scaling by 2^-k.
        const double q = 1.0 / k, r = std::fma(-q, double(k), 1.0) / k;
        const double th = std::ldexp(q, -k), tl = std::ldexp(r, -k);
        // (high, low) += (th, tl) with the rounding of the leading sum kept.
        const double s = high + th, b = s - high, e = (high - (s - b)) + (th - b);
        const double t = e + low + tl;
        high = s + t;
        low = t - (high - s);
    }
}

// 2^(j / 128) as the sum of two doubles (from the long double function, to about 2^-63), and ln 2 / 128 in
// two parts, the first with 18 trailing zero bits, so that k times it is exact for |k| < 2^18.
struct Constants {
    Constants() {
        for (int j = 0; j < tableSize; ++j) {
            const long double t = std::exp2l((long double)j / tableSize);
            parts[j][0] = double(t);
            parts[j][1] = double(t - (long double)parts[j][0]);
        }
        double high2 = 0, low2 = 0;
        ln2Parts(high2, low2);
        const double stepHigh = high2 / tableSize, stepLow = low2 / tableSize; // exact scalings
        ln2High = std::bit_cast<double>(std::bit_cast<std::uint64_t>(stepHigh) & ~std::uint64_t(0x3ffff));
        ln2Low = (stepHigh - ln2High) + stepLow;
        inverseStep = tableSize / high2;
    }
    alignas(16) double parts[tableSize][2]; // the leading and the trailing part of each
    double ln2High, ln2Low, inverseStep;
};

const Constants& constants() {
    static const Constants c;
    return c;
}

bool vectorsWithFma() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return yes;
}

// Four at a time; the arguments beyond the range, which the densities meet seldom, are given to std::exp
// one by one. out may not be x.
[[gnu::target("avx2,fma")]] void fourByFour(const double* x, double* out, std::size_t n) {
    const Constants& c = constants();
    const __m256d shifter = _mm256_set1_pd(0x1.8p52); // adding it rounds to an integer in the low bits
    const __m256d inverseStep = _mm256_set1_pd(c.inverseStep), ln2High = _mm256_set1_pd(c.ln2High),
                  ln2Low = _mm256_set1_pd(c.ln2Low);
    const __m256d limit = _mm256_set1_pd(700.0), negativeLimit = _mm256_set1_pd(-700.0);
    const __m256d c2 = _mm256_set1_pd(1.0 / 2), c3 = _mm256_set1_pd(1.0 / 6), c4 = _mm256_set1_pd(1.0 / 24),
                  c5 = _mm256_set1_pd(1.0 / 120), c6 = _mm256_set1_pd(1.0 / 720);
    const __m256i shifterBits = _mm256_set1_epi64x(std::bit_cast<std::int64_t>(0x1.8p52));
    const __m256i biasedIndex = _mm256_set1_epi64x(std::int64_t(1023) << tableBits);
    const __m256i indexMask = _mm256_set1_epi64x(tableSize - 1);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(x + i);
        // Arguments beyond +-700 are held there and a number in place of one that is not: their lanes
        // are given to std::exp.
        const __m256d a = _mm256_max_pd(_mm256_min_pd(v, limit), negativeLimit);
        const __m256d inRange = _mm256_cmp_pd(a, v, _CMP_EQ_OQ);
        // k = a 128 / ln 2 to the nearest integer, r = a - k ln 2 / 128.
        const __m256d shifted = _mm256_fmadd_pd(a, inverseStep, shifter);
        const __m256d k = _mm256_sub_pd(shifted, shifter);
        const __m256d r = _mm256_fnmadd_pd(k, ln2Low, _mm256_fnmadd_pd(k, ln2High, a));
        // exp(r) - 1 to degree 6; the next term is below 2^-70.
        __m256d q = _mm256_fmadd_pd(r, c6, c5);
        q = _mm256_fmadd_pd(q, r, c4);
        q = _mm256_fmadd_pd(q, r, c3);
        q = _mm256_fmadd_pd(q, r, c2);
        const __m256d p = _mm256_fmadd_pd(_mm256_mul_pd(r, r), q, r);
        // j = k mod 128 and the power of two 2^((k - j) / 128) from k + 1023 128, which is positive.
        const __m256i kb =
            _mm256_add_epi64(_mm256_sub_epi64(_mm256_castpd_si256(shifted), shifterBits), biasedIndex);
        const __m256i j = _mm256_and_si256(kb, indexMask);
        // Both parts of an entry in one load, four loads in all: the gather instructions are slower than
        // them on some processors.
        const __m128i j01 = _mm256_castsi256_si128(j), j23 = _mm256_extracti128_si256(j, 1);
        const __m128d t0 = _mm_load_pd(c.parts[_mm_cvtsi128_si64(j01)]),
                      t1 = _mm_load_pd(c.parts[_mm_extract_epi64(j01, 1)]),
                      t2 = _mm_load_pd(c.parts[_mm_cvtsi128_si64(j23)]),
                      t3 = _mm_load_pd(c.parts[_mm_extract_epi64(j23, 1)]);
        const __m256d t02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(t0), t2, 1),
                      t13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(t1), t3, 1);
        const __m256d high = _mm256_unpacklo_pd(t02, t13), low = _mm256_unpackhi_pd(t02, t13);
        // T (1 + p) = high + (high p + low (1 + p)), rounded once.
        const __m256d rest = _mm256_fmadd_pd(high, p, _mm256_fmadd_pd(low, p, low));
        const __m256d s = _mm256_add_pd(high, rest);
        const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(kb, tableBits), 52));
        _mm256_storeu_pd(out + i, _mm256_mul_pd(s, scale));
        const int in = _mm256_movemask_pd(inRange);
        if (in != 0xf) [[unlikely]]
            for (std::size_t l = 0; l < 4; ++l)
                if (!(in >> l & 1)) out[i + l] = std::exp(x[i + l]);
    }
    oneByOne(x + i, out + i, n - i);
}

#endif

} // namespace

void exponentials(const double* x, double* out, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (vectorsWithFma()) {
        fourByFour(x, out, n);
        return;
    }
#endif
    oneByOne(x, out, n);
}

} // namespace semquill
