// Vector and matrix helpers of the engine's lattice code: products and norms
// against hand-computed values, the groups of equal values in both
// comparison modes, the stable sorts, and the determinant and inverse with
// their stops.
#include "electronic_structure/TightBinding/lacewright/matrix_functions.hpp"
#include "electronic_structure/TightBinding/lacewright/vectors.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::run_captured;

// Checks the lattice code's small numeric helpers against values worked out by hand. The products,
// norms and matrix functions are called directly, while the grouping and sorting of real values
// also depend on the comparison mode in the global lw::parameter. The fixture therefore resets
// that state around each test and then sets emach. Calls expected to stop the program run under
// run_captured, which turns the stop into a status and a message that can be compared.
class LacewrightVectors : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        lw::parameter.emach = std::ldexp(1.0, -52);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(LacewrightVectors, ProductsAndNorms) {
    EXPECT_EQ(lw::cross_product<int>({1, 0, 0}, {0, 1, 0}), (lw::vec3<int>{0, 0, 1}));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    EXPECT_EQ(lw::cross_product<double>({1, 2, 3}, {4, 5, 6}), (lw::vec3<double>{-3, 6, -3}));
    // The volume of the parallelepiped of three vectors and its sign under exchange.
    EXPECT_EQ(lw::triple_product<int>({2, 0, 0}, {0, 3, 0}, {1, 1, 4}), 24);
    EXPECT_EQ(lw::triple_product<int>({0, 3, 0}, {2, 0, 0}, {1, 1, 4}), -24);
    // The cross product of the last two vectors is (1, 1, -1), and its dot product with (1, 1, 0)
    // is 2.
    EXPECT_FLOAT_EQ(lw::triple_product<float>({1, 1, 0}, {0, 1, 1}, {1, 0, 1}), 2.0f);

    // An empty vector is valid input and has length zero.
    EXPECT_EQ(lw::norm(std::span<const double>()), 0.0);
    EXPECT_EQ(lw::norm(std::span<const int>()), 0.0);
    EXPECT_EQ(lw::norm(std::array<double, 2>{3, 4}), 5.0);
    EXPECT_EQ(lw::norm(std::array<float, 2>{3, 4}), 5.0f);
    // Integer input gives a floating-point result, so a length such as sqrt(2) below is not
    // truncated.
    EXPECT_EQ(lw::norm(std::array<int, 2>{3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(lw::norm(std::array<int, 2>{1, -1}), std::sqrt(2.0));
    // Squares of large integers are summed without overflow.
    EXPECT_DOUBLE_EQ(lw::norm(std::array<int, 2>{100000, 100000}), 100000 * std::sqrt(2.0));
}

TEST_F(LacewrightVectors, GroupsOfEqualValuesInBothModes) {
    struct count_case {
        bool fuzzy;
        std::vector<double> v;
        int groups;
    };
    // The pair 1.0 and 1.0001 separates the modes: the difference of 0.0001 is inside the absolute
    // tolerance of 0.001, giving two groups, but counts as distinct in relative mode, giving
    // three.
    const std::vector<count_case> cases = {
        {true, {1.0, 1.00000001, 2.0}, 2},
        {false, {1.0, 1.00000001, 2.0}, 2},
        {true, {1.0, 1.0001, 2.0}, 3},
        {false, {1.0, 1.0001, 2.0}, 2},
        {false, {}, 0},
        // Compared with the smallest value only: 1.0008 is within 0.001 of 1.0, 1.0016 is not.
        {false, {1.0016, 1.0008, 1.0}, 2},
    };
    for (const count_case& c : cases) {
        lw::parameter.fuzzy = c.fuzzy;
        EXPECT_EQ(lw::vec_count(std::span<const double>(c.v)), c.groups) << "fuzzy " << c.fuzzy;
        // The temporary float vector lives until the end of the full expression, so the span over
        // it stays valid during the call.
        EXPECT_EQ(lw::vec_count(std::span<const float>(std::vector<float>(c.v.begin(), c.v.end()))), c.groups)
            << "float, fuzzy " << c.fuzzy;
    }
    const std::vector<int> fives = {5, 5, 5};
    EXPECT_EQ(lw::vec_count(std::span<const int>(fives)), 1);
    EXPECT_EQ(lw::vec_count(std::span<const int>()), 0);

    // The input has only two distinct values but three are requested: they come in ascending
    // order, and the surplus place holds the largest value plus one, 3 + 1 = 4. Absolute mode is
    // still set here from the last case above.
    const std::vector<double> v = {3.0, 1.0, 3.0};
    EXPECT_EQ(lw::vec_val(std::span<const double>(v), 3), (std::vector<double>{1.0, 3.0, 4.0}));
    const std::vector<int> iv = {3, 1, 3};
    EXPECT_EQ(lw::vec_val(std::span<const int>(iv), 3), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(lw::vec_val(std::span<const int>(iv), 0).empty());
}

TEST_F(LacewrightVectors, SortsKeepEqualItemsInInputOrder) {
    const std::vector<int> v = {3, 1, 2, 1};
    EXPECT_EQ(lw::sort_vec(std::span<const int>(v)), (std::vector<int>{1, 1, 2, 3}));
    // Real values of one group keep their input order even when they differ slightly.
    lw::parameter.fuzzy = false;
    const std::vector<double> r = {2.0, 1.0005, 1.0, 0.5};
    // 1.0005 and 1.0 are 0.0005 apart and so form one group, which is why the expected result is
    // not strictly ascending.
    EXPECT_EQ(lw::sort_vec(std::span<const double>(r)), (std::vector<double>{0.5, 1.0005, 1.0, 2.0}));

    // The 27 lattice translations, listed with the first component varying slowest.
    std::vector<lw::vec3<int>> translations;
    // This nesting fixes the input order, on which the expected order among translations of equal
    // length depends.
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b)
            for (int c = -1; c <= 1; ++c)
                translations.push_back({a, b, c});
    const auto sorted = lw::sort_by_norm(std::span<const lw::vec3<int>>(translations));
    ASSERT_EQ(sorted.size(), 27u);
    EXPECT_EQ(sorted.front(), (lw::vec3<int>{0, 0, 0}));
    const std::vector<lw::vec3<int>> unit = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                             {0, 0, 1},  {0, 1, 0},  {1, 0, 0}};
    // Places 2 to 7 hold the six translations of length 1, in the order in which the loops
    // produced them.
    EXPECT_EQ(std::vector<lw::vec3<int>>(sorted.begin() + 1, sorted.begin() + 7), unit);
    auto squared = [](const lw::vec3<int>& x) {
        return sq3::at1(x, 1) * sq3::at1(x, 1) + sq3::at1(x, 2) * sq3::at1(x, 2) +
               sq3::at1(x, 3) * sq3::at1(x, 3);
    };
    for (int k = 1; k <= 27; ++k) {
        // The sets of equal length have 1, 6, 12 and 8 members, so they end at places 1, 7, 19 and
        // 27. Squared lengths are integers and can be compared exactly.
        const int expected = k == 1 ? 0 : k <= 7 ? 1 : k <= 19 ? 2 : 3;
        EXPECT_EQ(squared(sq3::at1(sorted, k)), expected) << k;
    }
    // Within the set of length sqrt(2): input order.
    EXPECT_EQ(sq3::at1(sorted, 8), (lw::vec3<int>{-1, -1, 0}));
    EXPECT_EQ(sq3::at1(sorted, 19), (lw::vec3<int>{1, 1, 0}));

    // The first two vectors both have length 1 and must keep their order behind the shorter ones.
    const std::vector<lw::vec3<double>> reals = {{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5}, {0, 0, 0}};
    EXPECT_EQ(lw::sort_by_norm(std::span<const lw::vec3<double>>(reals)),
              (std::vector<lw::vec3<double>>{{0, 0, 0}, {0, 0, 0.5}, {0, 1, 0}, {1, 0, 0}}));
}

TEST_F(LacewrightVectors, DeterminantAndInverse) {
    EXPECT_EQ(lw::determinant(lw::real_matrix{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 1.0);
    EXPECT_EQ(lw::determinant(lw::real_matrix{{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}), 0.0);
    // Expanded along the first row: 2*(3*2 - 2*1) + 1*(1*1 - 3*1) = 8 - 2 = 6.
    EXPECT_EQ(lw::determinant(lw::real_matrix{{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}), 6.0);
    // The matrix consists of two diagonal blocks, so the determinant is the product of theirs: (4
    // - 6) * (4 - 1) = -6.
    EXPECT_EQ(lw::determinant(lw::real_matrix{{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}}), -6.0);
    // By this function's convention an empty matrix has determinant 0, not the 1 of the usual
    // mathematical definition.
    EXPECT_EQ(lw::determinant(lw::real_matrix(0, 0)), 0.0);

    EXPECT_EQ(lw::inverse(lw::real_matrix{{2, 0}, {0, 4}}), (lw::real_matrix{{0.5, 0}, {0, 0.25}}));
    EXPECT_EQ(lw::inverse(lw::real_matrix{{4}}), (lw::real_matrix{{0.25}}));
    // A non-symmetric matrix against its adjugate by hand (determinant 6).
    const lw::real_matrix a{{2, 0, 1}, {1, 3, 2}, {1, 1, 2}};
    const lw::real_matrix adjugate{{4, 1, -3}, {0, 3, -3}, {-2, -2, 6}};
    const lw::real_matrix inv = lw::inverse(a);
    // Matrix elements are indexed from 1. Sixths are not exact in binary, so a tolerance replaces
    // the exact comparison used for the inverses above.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(inv(i, j), adjugate(i, j) / 6.0, 1e-15) << i << "," << j;
    EXPECT_EQ(lw::transp(lw::real_matrix{{1, 2, 3}, {4, 5, 6}}), (lw::real_matrix{{1, 4}, {2, 5}, {3, 6}}));

    // Each call is stored as a function so that it runs only inside run_captured, not while the
    // table is being built.
    struct stop_case {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<stop_case> stops = {
        {[] { lw::determinant(lw::real_matrix(2, 3)); },
         "ERROR in function 'determinant' : argument is not a square matrix."},
        {[] { lw::inverse(lw::real_matrix(3, 2)); },
         "ERROR in function 'inverse' : argument is not a square matrix"},
        {[] {
             // The second row is twice the first, so the determinant is exactly 1*4 - 2*2 = 0.
             lw::inverse(lw::real_matrix{{1, 2}, {2, 4}});
         },
         "Warning in function 'inverse' : argument has zero determinant - inverse does not exist"},
        {[] {
             // Here the determinant is about 1e-18, not exactly zero but far below the emach of
             // about 2.2e-16 set in SetUp, and it is expected to stop in the same way.
             lw::inverse(lw::real_matrix{{1e-17, 0}, {0, 1e-1}});
         },
         "Warning in function 'inverse' : argument has zero determinant - inverse does not exist"},
    };
    for (const stop_case& s : stops) {
        auto r = run_captured(s.call);
        // The singular cases also end with status 1, although their message is worded as a
        // warning.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, s.message);
    }
}

} // namespace
