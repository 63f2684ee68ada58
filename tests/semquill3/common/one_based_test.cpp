// Element access from 1: at1() on the standard containers, the column-major
// layout of farray and the matrices, and, in the checked build, the abort of
// an access outside the bounds with the place of the access in the message.
#include "common/one_based.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/matrix_view.hpp"

#include <gtest/gtest.h>

#include <array>
#include <new>
#include <numeric>
#include <span>
#include <string>
#include <vector>

namespace {

TEST(OneBased, At1IsElementIMinusOneOfEveryContainer) {
    std::vector<int> v{10, 20, 30};
    std::array<double, 3> a{1.5, 2.5, 3.5};
    std::string s = "xyz";
    const std::vector<int>& cv = v;
    std::span<int> sp(v);
    std::vector<char> flags{0, 1};
    for (int i = 1; i <= 3; ++i) {
        const auto u = static_cast<std::size_t>(i - 1);
        EXPECT_EQ(&sq3::at1(v, i), &v[u]) << i;
        EXPECT_EQ(&sq3::at1(cv, i), &v[u]) << i;
        EXPECT_EQ(&sq3::at1(sp, i), &v[u]) << i;
        EXPECT_EQ(&sq3::at1(a, std::size_t(i)), &a[u]) << i;
        EXPECT_EQ(sq3::at1(s, i), s[u]) << i;
    }
    sq3::at1(v, 3) = 31; // a reference to the element, not a copy
    sq3::at1(flags, 1) = 1;
    EXPECT_EQ(v, (std::vector<int>{10, 20, 31}));
    EXPECT_EQ(flags, (std::vector<char>{1, 1}));
}

// Every element of arrays of each rank sits at the column-major offset of
// its indices, with odd extents so that a swapped extent shows.
TEST(OneBased, FarrayAndMatricesAreColumnMajorFromOne) {
    sq3::array1<int> a1({3});
    sq3::array2<int> a2({3, 2});
    sq3::array3<int> a3({3, 2, 5});
    sq3::array4<int> a4({2, 3, 1, 4});
    std::iota(a1.begin(), a1.end(), 0);
    std::iota(a2.begin(), a2.end(), 0);
    std::iota(a3.begin(), a3.end(), 0);
    std::iota(a4.begin(), a4.end(), 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(a1(i), i - 1);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(a2(i, j), (i - 1) + 3 * (j - 1));
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(a3(i, j, k), (i - 1) + 3 * ((j - 1) + 2 * (k - 1)));
    for (int l = 1; l <= 4; ++l)
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 2; ++i)
                EXPECT_EQ(a4(i, j, 1, l), (i - 1) + 2 * ((j - 1) + 3 * (l - 1)));

    sq3::matrix<int> m(3, 2);
    std::iota(m.data(), m.data() + 6, 0);
    const sq3::matrix_view<const int> v = m.view();
    // The transposed layout of the same storage: rows of m become columns.
    const sq3::matrix_view<const int> t(m.data(), 2, 3, 3, 1);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(m(i, j), (i - 1) + 3 * (j - 1));
            EXPECT_EQ(v(i, j), m(i, j));
            EXPECT_EQ(t(j, i), m(i, j));
        }
}

TEST(OneBased, FarrayWhoseElementCountOverflowsIsAnAllocationFailure) {
    // 2^64 elements: the product of the extents wrapped round to 0, and the
    // array took every index of its extents over no storage at all.
    sq3::array4<char> a;
    EXPECT_THROW(a.allocate({65536, 65536, 65536, 65536}), std::bad_alloc);
    EXPECT_FALSE(a.allocated());
    EXPECT_EQ(a.size(), 0u);
    a.allocate({2, 2, 2, 2});
    EXPECT_EQ(a.size(), 16u);
}

#ifdef SQ3_BOUNDS_CHECK

// The indices at the bounds are accepted; one past either bound aborts with
// this file's line, the array, which index and its bounds.
TEST(OneBasedDeathTest, AccessOutsideTheBoundsAborts) {
    std::vector<int> v(4);
    std::array<int, 2> a{};
    sq3::array3<double> f({2, 3, 4});
    sq3::matrix<double> m(2, 5);
    const sq3::matrix_view<double> view = m.view();
    EXPECT_EQ(&sq3::at1(v, 4), &v[3]);
    EXPECT_EQ(&f(2, 3, 4), &f.flat().back());
    EXPECT_EQ(&view(2, 5), m.data() + 9);

    const std::string here = "one_based_test\\.cpp:[0-9]+: index out of bounds: ";
    EXPECT_DEATH(sq3::at1(v, 0), here + "at1 index is 0, outside 1\\.\\.4");
    EXPECT_DEATH(sq3::at1(v, 5), here + "at1 index is 5, outside 1\\.\\.4");
    EXPECT_DEATH(sq3::at1(a, -1), here + "at1 index is -1, outside 1\\.\\.2");
    EXPECT_DEATH(f(0, 1, 1), here + "farray index 1 is 0, outside 1\\.\\.2");
    EXPECT_DEATH(f(1, 4, 1), here + "farray index 2 is 4, outside 1\\.\\.3");
    EXPECT_DEATH(f(1, 1, 5), here + "farray index 3 is 5, outside 1\\.\\.4");
    EXPECT_DEATH(m(3, 1), here + "matrix index 1 is 3, outside 1\\.\\.2");
    EXPECT_DEATH(view(1, 6), here + "matrix_view index 2 is 6, outside 1\\.\\.5");
}

#endif

} // namespace
