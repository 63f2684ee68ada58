// The Monte Carlo generator against its published integer form, its table
// wrap-around, the ends of its range and its uniformity.
#include "MonteCarlo/mod_random.hpp"

#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace mr = sq3::mod_random;

namespace {

// The subtractive generator in exact integers, seeded with the published
// integer seed convention (161803398 minus the seed).
struct integer_generator {
    static constexpr long long big = 1000000000;
    std::array<long long, 56> ma{};
    int inext = 0, inextp = 31;

    explicit integer_generator(long long seed) {
        long long mj = (161803398 - std::llabs(seed)) % big;
        ma[55] = mj;
        long long mk = 1;
        for (int i = 1; i <= 54; ++i) {
            const int ii = (21 * i) % 55;
            ma[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += big;
            mj = ma[ii];
        }
        for (int k = 0; k < 4; ++k)
            for (int i = 1; i <= 55; ++i) {
                ma[i] -= ma[1 + (i + 30) % 55];
                if (ma[i] < 0) ma[i] += big;
            }
    }
    long long next() {
        if (++inext == 56) inext = 1;
        if (++inextp == 56) inextp = 1;
        long long mj = ma[inext] - ma[inextp];
        if (mj < 0) mj += big;
        ma[inext] = mj;
        return mj;
    }
};

class RandomTest : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(RandomTest, FixedSeedGivesThePublishedSequence) {
    mr::inirand(161803398);
    EXPECT_DOUBLE_EQ(mr::drandom(), 0.684440382);
    EXPECT_DOUBLE_EQ(mr::drandom(), 0.187199213);
    EXPECT_DOUBLE_EQ(mr::drandom(), 0.186841164);

    // Every draw is the integer sequence of seed 1234 times 1e-9, far past
    // the first passes through the table; a second seeding restarts it.
    for (int pass = 0; pass < 2; ++pass) {
        mr::inirand(161803398);
        integer_generator reference(1234);
        for (int n = 1; n <= 2000; ++n) {
            const double r = mr::drandom();
            ASSERT_EQ(std::llround(r * 1e9), reference.next()) << "draw " << n;
        }
    }
}

TEST_F(RandomTest, IndicesWrapAtTheEndOfTheTable) {
    mr::inirand(161803398);
    EXPECT_EQ(mr::drandomizer.inext, 0);
    EXPECT_EQ(mr::drandomizer.inextp, 31);
    for (int n = 1; n <= 56; ++n) {
        mr::drandom();
        if (n == 24) {
            EXPECT_EQ(mr::drandomizer.inextp, 55);
        } else if (n == 25) {
            EXPECT_EQ(mr::drandomizer.inextp, 1);
        } else if (n == 55) {
            EXPECT_EQ(mr::drandomizer.inext, 55);
        }
    }
    EXPECT_EQ(mr::drandomizer.inext, 1);
    EXPECT_EQ(mr::drandomizer.inextp, 32);
}

TEST_F(RandomTest, EndsOfTheRange) {
    // Equal entries give 0, returned as 1e-50 so its logarithm exists.
    mr::inirand(161803398);
    mr::drandomizer.ma[0] = mr::drandomizer.ma[31];
    EXPECT_EQ(mr::drandom(), 1e-50);
    // The largest entry gives the largest deviate, still below 1.
    mr::inirand(161803398);
    mr::drandomizer.ma[0] = 999999999.0;
    mr::drandomizer.ma[31] = 0.0;
    const double top = mr::drandom();
    EXPECT_DOUBLE_EQ(top, 0.999999999);
    EXPECT_LT(top, 1.0);
}

TEST_F(RandomTest, DrawsAreUniform) {
    // 200000 draws: mean 1/2 and variance 1/12 within five standard errors,
    // and every tenth of the interval holds its share within 2 percent.
    mr::inirand(161803398);
    constexpr int n = 200000;
    double sum = 0.0, sum2 = 0.0;
    std::array<int, 10> bins{};
    for (int i = 0; i < n; ++i) {
        const double r = mr::drandom();
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
        sum += r;
        sum2 += r * r;
        ++bins[static_cast<std::size_t>(r * 10.0)];
    }
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0.5, 5.0 * std::sqrt(1.0 / 12.0 / n));
    EXPECT_NEAR(sum2 / n - mean * mean, 1.0 / 12.0, 5.0 * std::sqrt(1.0 / 180.0 / n));
    for (int b : bins)
        EXPECT_NEAR(b, n / 10, n / 10 * 0.02);
}
