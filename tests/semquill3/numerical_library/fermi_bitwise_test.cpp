// The Fermi-Dirac integrals feed every classical density, and the outputs of
// the simulator are compared byte for byte between versions. These tests hold
// the routines to the bits they gave before their evaluation was made cheaper:
// a digest of every value and error code over tables of arguments of both
// signs, at the branch boundaries and far out, recorded from the series as
// they stood then. Any changed bit of any value changes its digest.
#include "common/output.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace ff = sq3::fermi_functions;

namespace {

std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// FNV-1a over the bytes of the values fed in, in their order.
struct digest {
    std::uint64_t h = 14695981039346656037ull;
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    void add(double v) { add(bits(v)); }
    void add(int v) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
};

// Reduced energies of both signs: the splits of the series and of the
// approximations (0, 2/3, 2, 4, 20, the asymptotic thresholds), the band
// around 354 where the entry points keep the approximation, tiny and huge
// values, and a spread of ordinary ones.
std::vector<double> arguments() {
    std::vector<double> xs = {0.0,   -0.0,  1e-300, 5e-324, 1e-12, 1e-6,  0.1,   0.5,    2.0 / 3.0,
                              0.67,  1.0,   1.999,  2.0,    2.001, 3.9,   4.0,   7.5,    13.4,
                              19.99, 20.0,  30.0,   45.0,   60.0,  100.0, 353.6, 353.61, 354.0,
                              354.2, 400.0, 700.0,  701.0,  1e4,   1e8,   1e300};
    const std::size_t fixed = xs.size();
    for (std::size_t i = 0; i < fixed; ++i)
        if (xs[i] != 0.0) xs.push_back(-xs[i]);
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-90.0, 60.0);
    for (int i = 0; i < 60; ++i)
        xs.push_back(u(gen));
    return xs;
}

} // namespace

TEST(FermiBitwise, AcceleratorKeepsItsBitsOnRandomSeries) {
    // Series of mixed sign and size up to the longest the algorithm sums,
    // with terms below the smallest normal number that whiz replaces: the
    // sums and the replaced terms.
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-40, 40);
    digest d;
    for (int series = 0; series < 200; ++series) {
        ff::whiz_state st;
        const int length = series < 10 ? ff::itmax : 1 + series % 30;
        for (int n = 1; n <= length; ++n) {
            double t = std::ldexp(mant(gen), expo(gen));
            if (series % 7 == 3 && n % 5 == 2) t = (n % 2 ? 1.0 : -1.0) * 1e-320;
            if (series % 11 == 5 && n == 3) t = 0.0;
            d.add(ff::whiz(t, n, st));
            d.add(t);
        }
    }
    EXPECT_EQ(d.h, 0x890fb3ab2a236231ull) << std::hex << d.h;
}

TEST(FermiBitwise, AcceleratorStatesAreIndependent) {
    // Two series summed in alternation give the sums of each summed alone.
    const auto term = [](int series, int n) { return (n % 2 ? 1.0 : -1.0) / (series == 0 ? n : n * n); };
    std::vector<double> alone[2];
    for (int series = 0; series < 2; ++series) {
        ff::whiz_state st;
        for (int n = 1; n <= 40; ++n) {
            double t = term(series, n);
            alone[series].push_back(ff::whiz(t, n, st));
        }
    }
    ff::whiz_state a, b;
    for (int n = 1; n <= 40; ++n) {
        double ta = term(0, n), tb = term(1, n);
        EXPECT_EQ(bits(ff::whiz(ta, n, a)), bits(alone[0][static_cast<std::size_t>(n - 1)])) << n;
        EXPECT_EQ(bits(ff::whiz(tb, n, b)), bits(alone[1][static_cast<std::size_t>(n - 1)])) << n;
    }
}

TEST(FermiBitwise, CompleteIntegralsKeepTheirBits) {
    struct order {
        double ord;
        std::uint64_t expected;
    };
    for (const order& o : {order{-2.0, 0x716e82c53890f26bull}, order{-1.5, 0x267645760b52675cull},
                           order{-1.0, 0x109f67ca32079802ull}, order{-0.5, 0xe902c47dca5a1770ull},
                           order{0.0, 0xca26d3b667bae738ull}, order{0.5, 0xb2ce722e747e1e8full},
                           order{1.0, 0x20c8b5fe719c28adull}, order{1.5, 0xccfece1b5c56ba6cull},
                           order{2.0, 0x369277aebd3735eaull}, order{2.5, 0xa4f17d920483511full},
                           order{3.7, 0x6c702ce776216b59ull}}) {
        digest d;
        for (double relerr : {1e-6, 1e-10, 1e-14})
            for (double x : arguments()) {
                if (std::abs(x) > 1e5 && o.ord > 2.0) continue;
                const ff::fd_result r = ff::fermid(o.ord, x, relerr);
                d.add(r.ierr);
                d.add(r.fd);
            }
        EXPECT_EQ(d.h, o.expected) << "order " << o.ord << ": " << std::hex << d.h;
    }
}

TEST(FermiBitwise, IncompleteIntegralsKeepTheirBits) {
    // Lower limits below, at and above the reduced energy, as the band tails
    // of the densities ask for them (b - x near 13), and the special ones.
    const std::vector<double> limits = {0.0, 5e-324, 1e-10, 0.3, 1.0, 2.5, 5.5925, 15.64, 40.0, 800.0};
    struct order {
        double ord;
        std::uint64_t expected;
    };
    for (const order& o : {order{-1.5, 0x9410ad4b9d57acc1ull}, order{-0.5, 0xd8e90606496f3934ull},
                           order{0.0, 0x0b55d22c38b52765ull}, order{0.5, 0x8add0c944e9d0cb8ull},
                           order{1.5, 0x6ba2a773b12d17b8ull}, order{2.5, 0x6db0b8ab32c0e0e9ull}}) {
        digest d;
        for (double relerr : {1e-6, 1e-10, 1e-14})
            for (double x : arguments()) {
                if (std::abs(x) > 1e3) continue;
                std::vector<double> bs = limits;
                for (double step : {-13.4, -1.0, 0.0, 1e-9, 13.4, 13.9})
                    if (x + step >= 0.0) bs.push_back(x + step);
                for (double b : bs) {
                    const ff::fd_result r = ff::ferinc(o.ord, x, b, relerr);
                    d.add(r.ierr);
                    d.add(r.fd);
                }
            }
        EXPECT_EQ(d.h, o.expected) << "order " << o.ord << ": " << std::hex << d.h;
    }
}

TEST(FermiBitwise, IncompleteIntegralsInputErrorsKeepTheirCodes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct input {
        double ord, x, b, relerr;
    };
    digest d;
    for (const input& in :
         {input{0.5, 1.0, -1.0, 1e-6}, input{0.5, 1.0, 2.0, 1e-17}, input{nan, 1.0, 2.0, 1e-6},
          input{0.5, nan, 2.0, 1e-6}, input{0.5, 1.0, nan, 1e-6}, input{-3.0, 1.0, 2.0, 1e-6}}) {
        sq3::out::capture cap;
        const ff::fd_result r = ff::ferinc(in.ord, in.x, in.b, in.relerr);
        d.add(r.ierr);
        d.add(r.fd);
    }
    EXPECT_EQ(d.h, 0x1258b3ab54a9c23aull) << std::hex << d.h;
}

TEST(FermiBitwise, EntryPointsMatchTheirMethod) {
    // The approximation for the characters 1, 2 and 4 (and in the band around
    // 354 for 3), the algorithm otherwise.
    struct entry_point {
        const char* name;
        double (*entry)(double, std::string_view, double);
        double order;
        double (*approximation)(double);
    };
    const entry_point entries[] = {
        {"fermi1_2", ff::fermi1_2, 0.5, sq3::fmdirac::fd_phalf},
        {"fermi_min_1_2", ff::fermi_min_1_2, -0.5, sq3::fmdirac::fd_mhalf},
        {"fermi3_2", ff::fermi3_2, 1.5, sq3::fmdirac::fd_p3half},
        {"fermi_min_3_2", ff::fermi_min_3_2, -1.5, sq3::fmdirac::fd_m3half},
    };
    for (double x : arguments())
        for (const char* ch : {"1", "2", "4", "3", "4x"}) {
            const bool algorithm = ch[0] == '3' && !(353.6 < std::abs(x) && std::abs(x) < 354.2);
            if (algorithm && std::abs(x) > 1e5) continue;
            const double relerr = 1e-10;
            for (const entry_point& e : entries)
                EXPECT_EQ(bits(e.entry(x, ch, relerr)),
                          bits(algorithm ? ff::fermid(e.order, x, relerr).fd : e.approximation(x)))
                    << e.name << " " << x << " " << ch;
        }
}

TEST(FermiBitwise, RememberedGammaFollowsEveryArgument) {
    // Each call changes one argument from the call before, by one bit or to
    // a value seen some calls earlier (more distinct sets than the memo
    // holds), among them poles, reflections and overflows of Gamma.
    struct input {
        double x, eps_, xmax_;
    };
    const double e = ff::eps, m = ff::xmax;
    std::vector<input> calls;
    for (double x : {1.5, 0.5, 2.5, -0.5, -2.0, 1e-17, 171.5, 200.0, -170.5, 13.0, 12.0})
        for (int round = 0; round < 2; ++round) {
            calls.push_back({x, e, m});
            calls.push_back({std::nextafter(x, 1e300), e, m});
            calls.push_back({x, e, m});
            calls.push_back({x, 1e-17, m});
            calls.push_back({x, e, 1e30});
            calls.push_back({x, e, m});
            calls.push_back({1.5, e, m});
        }
    for (const input& in : calls) {
        const ff::gamma_result r = ff::gamma_of_order(in.x, in.eps_, in.xmax_);
        const ff::gamma_result g = ff::gammac(in.x, in.eps_, in.xmax_);
        ASSERT_EQ(r.ierr, g.ierr) << in.x << " " << in.eps_ << " " << in.xmax_;
        ASSERT_EQ(bits(r.gamma), bits(g.gamma)) << in.x << " " << in.eps_ << " " << in.xmax_;
    }
}

TEST(FermiBitwise, PairedTricomiFunctionsAreTheSingleOnes) {
    // The two continued fractions stepped side by side end where each ends
    // alone: either may settle first, both in the same step, or one not be a
    // fraction at all (small x, the series and the recurrence of U).
    const double e = ff::eps, m = ff::xmax;
    const std::vector<double> xs = {0.0, 0.2, 1.2, 1.5, 1.500001, 2.0, 5.59, 11.18, 40.0, 700.0, 1e8};
    for (double a : {-1.5, -0.5, 0.0, 0.5, 1.5, 2.5, 3.7})
        for (double relerr : {1e-6, 1e-10, 1e-14})
            for (double x1 : xs)
                for (double x2 : xs) {
                    const std::array<double, 2> u = ff::u1kumm_pair(a, x1, x2, e, m, relerr);
                    ASSERT_EQ(bits(u[0]), bits(ff::u1kumm(a, x1, e, m, relerr)))
                        << a << " " << x1 << " " << x2 << " " << relerr;
                    ASSERT_EQ(bits(u[1]), bits(ff::u1kumm(a, x2, e, m, relerr)))
                        << a << " " << x1 << " " << x2 << " " << relerr;
                }
}
