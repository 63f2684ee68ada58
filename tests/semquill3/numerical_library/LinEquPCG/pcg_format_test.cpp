// The package format: conversion from the row-indexed storage, the
// minimum-degree ordering, the symmetric renumbering and the products.
#include "numerical_library/LinEquPCG/amult.hpp"
#include "numerical_library/LinEquPCG/ija2ja.hpp"
#include "numerical_library/LinEquPCG/md.hpp"
#include "numerical_library/LinEquPCG/nrutil.hpp"
#include "numerical_library/LinEquPCG/permute.hpp"

#include "common/output.hpp"

#include "pcg_test_matrices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace sq3;
using namespace sq3::mod_ija2ja;
using cplx = std::complex<double>;

// Six distinct off-diagonal and diagonal values, with a12 unlike a21 and a23 unlike a32, so a
// value taken from the wrong triangle or row changes the result. The arrays in these tests hold
// 1-based positions in 0-based vectors: for order n, entries 1..n+1 of an index array are row
// starts, the first being n+2, and the columns follow. A value array has the diagonal in 1..n, a
// flag at n+1 and off-diagonal values from n+2 on.
constexpr double d1 = 11, d2 = 22, d3 = 33, a12 = 0.5, a21 = -1.5, a23 = 2.5, a32 = -3.5;

// Gives ija2ja an output as long as the input and cuts it to the length reported in lenja. The
// fill of -7 is no valid position or column, so an element that was counted but not written shows
// up in the comparison.
std::vector<int> converted(const std::vector<int>& ija, int n, int& lenja) {
    std::vector<int> ja(ija.size(), -7);
    ija2ja(n, ija, ja, lenja);
    ja.resize(static_cast<std::size_t>(lenja));
    return ja;
}

TEST(PcgFormat, EveryTriangleLayoutGivesTheUpperPattern) {
    // Row starts 5, 6, 7, 7 for n = 3, then the columns: row 1 owns position 5 (column 2), row 2
    // owns position 6 (column 3) and row 3 is empty because its start equals the end.
    const std::vector<int> expected{5, 6, 7, 7, 2, 3};
    struct row {
        const char* name;
        std::vector<int> ija;
    };
    // The inputs describe the same pairs {1,2} and {2,3}. In the lower layout row 1 is empty, row
    // 2 holds column 1 and row 3 holds column 2. In the last one row 1 holds 2, 1, 2, so its
    // diagonal entry and the second 2 have to disappear, as do the mirrored entries of rows 2 and
    // 3.
    for (const auto& c : {row{"upper", {5, 6, 7, 7, 2, 3}}, row{"lower", {5, 5, 6, 7, 1, 2}},
                          row{"both", {5, 6, 8, 9, 2, 1, 3, 2}},
                          row{"both, repeated and diagonal", {5, 8, 9, 10, 2, 1, 2, 3, 2}}}) {
        int lenja = 0;
        EXPECT_EQ(converted(c.ija, 3, lenja), expected) << c.name;
        EXPECT_EQ(lenja, 6) << c.name;
    }
    // Columns of a row in any order are sorted when the triangles are mixed.
    int lenja = 0;
    // Row 1 lists 3 then 2 and row 2 lists 1. The pair {1,2} is therefore met from both sides and
    // kept once, leaving row 1 with 2, 3 and the other rows empty.
    EXPECT_EQ(converted({5, 7, 8, 8, 3, 2, 1}, 3, lenja), (std::vector<int>{5, 7, 7, 7, 2, 3}));
}

TEST(PcgFormat, ValuesByFlag) {
    struct row {
        const char* name;
        std::vector<int> ija;
        std::vector<double> sa;
        std::vector<double> a;
        int lena;
    };
    // The input flag at position n+1 selects the layout of the result. With 0 or 0.7 one value per
    // pair is stored and the flag becomes 0. With 1 the upper values are followed by the lower
    // ones in the same pair order, and the flag becomes the number of pairs, 2.0 here and 0.0 when
    // there are none. A negative flag leaves only the diagonal and the flag, so the length is n+1
    // = 4.
    const std::vector<row> rows{
        {"symmetric upper", {5, 6, 7, 7, 2, 3}, {d1, d2, d3, 0, a12, a23}, {d1, d2, d3, 0, a12, a23}, 6},
        {"nonsymmetric both",
         {5, 6, 8, 9, 2, 1, 3, 2},
         {d1, d2, d3, 1, a12, a21, a23, a32},
         {d1, d2, d3, 2.0, a12, a23, a21, a32},
         8},
        {"diagonal ignores the rest", {5, 6, 7, 7, 2, 3}, {d1, d2, d3, -1, a12, a23}, {d1, d2, d3, -1.0}, 4},
        {"nonsymmetric without entries", {5, 5, 5, 5}, {d1, d2, d3, 1}, {d1, d2, d3, 0.0}, 4},
        {"flag 0.7 is symmetric, later entry wins",
         {5, 6, 8, 9, 2, 1, 3, 2},
         {d1, d2, d3, 0.7, a12, a21, a23, a32},
         {d1, d2, d3, 0, a21, a32},
         6},
        {"diagonal inside the rows replaces it",
         {5, 7, 7, 7, 2, 1},
         {d1, d2, d3, 0, a12, 9.0},
         {9.0, d2, d3, 0, a12},
         5},
    };
    for (const auto& c : rows) {
        int lenja = 0;
        const auto ja = converted(c.ija, 3, lenja);
        std::vector<double> a(c.sa.size());
        // The start value -1 differs from the expected 0, so a conversion that never sets ierr
        // fails the check.
        int lena = 0, ierr = -1;
        sa2a_r(3, c.ija, c.sa, ja, a, lena, ierr);
        EXPECT_EQ(ierr, 0) << c.name;
        EXPECT_EQ(lena, c.lena) << c.name;
        // The array was as long as sa, which can exceed the result: six values go in for the
        // diagonal case and four come out. The surplus is cut off before the whole vectors are
        // compared.
        a.resize(static_cast<std::size_t>(lena));
        EXPECT_EQ(a, c.a) << c.name;
    }
}

TEST(PcgFormat, NonsymmetricOneTriangleGrowsTheValues) {
    // Upper triangle only with the nonsymmetric flag: lena exceeds the length
    // of sa, the values array is grown instead of written past its end.
    const std::vector<int> ija{5, 6, 7, 7, 2, 3};
    const std::vector<double> sa{d1, d2, d3, 1, a12, a23};
    int lenja = 0;
    const auto ja = converted(ija, 3, lenja);
    std::vector<double> a(sa.size());
    int lena = 0, ierr = 0;
    sa2a_r(3, ija, sa, ja, a, lena, ierr);
    // Three diagonal values, the flag, two upper values and two lower values make 8, against 6 in
    // sa. The lower values that the input never gave are expected as zeros.
    EXPECT_EQ(lena, 8);
    EXPECT_EQ(a, (std::vector<double>{d1, d2, d3, 2.0, a12, a23, 0, 0}));
}

TEST(PcgFormat, EntryOutsideThePatternIsReported) {
    // ja of the pair {1,2} only; the input also holds (2,3) at position 6.
    const std::vector<int> ja{5, 6, 6, 6, 2};
    const std::vector<int> ija{5, 6, 7, 7, 2, 3};
    struct row {
        const char* message;
        int which;
    };
    for (const auto& c :
         {row{"SA2A_R : no edge", 0}, row{"SA2SA_C : no edge", 1}, row{"SA2SA_H : no edge", 2}}) {
        int lena = 0, ierr = 0;
        // Collects the text written while it is in scope, so it has to exist before the conversion
        // that reports the error.
        out::capture cap;
        if (c.which == 0) {
            std::vector<double> a(6);
            sa2a_r(3, ija, std::vector<double>{d1, d2, d3, 0, a12, a23}, ja, a, lena, ierr);
            EXPECT_EQ(a[4], a12); // what was converted before stays
        } else {
            // The complex and Hermitian conversions share this input; only the routine called and
            // the name in its message differ.
            std::vector<cplx> sa{d1, d2, d3, 0, a12, a23}, a(6);
            if (c.which == 1)
                sa2a_c(3, ija, sa, ja, a, lena, ierr);
            else
                sa2a_h(3, ija, sa, ja, a, lena, ierr);
        }
        // The error code is the position of the offending entry in ija, and the message carries
        // row 2, column 3 and that same position 6.
        EXPECT_EQ(ierr, 6) << c.message;
        EXPECT_EQ(cap.str(), fortran_format::free_format({c.message, 2, 3, 6}) + "\n") << c.message;
    }
}

TEST(PcgFormat, HermitianPairGivenTwiceIsStoredOnceAndPositiveFlagIsReset) {
    const cplx z{1.0, 2.0};
    // With n = 2 the row starts are 4, 5, 6: position 4 is the entry (1,2) and position 5 is
    // (2,1), so the one pair is present from both sides with conjugate values.
    const std::vector<int> ija{4, 5, 6, 2, 1};
    std::vector<cplx> sa{3.0, 4.0, 1.0, z, std::conj(z)};
    int lenja = 0;
    const auto ja = converted(ija, 2, lenja);
    std::vector<cplx> a(sa.size());
    int lena = 0, ierr = 0;
    sa2a_h(2, ija, sa, ja, a, lena, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(lena, 4); // one copy whatever the flag
    a.resize(4);
    EXPECT_EQ(a, (std::vector<cplx>{3.0, 4.0, 1.0, z}));
    // The Hermitian conversion writes to its input: the flag 1.0 in sa is now 0. That is why the
    // complex conversion below starts from an array of its own that still carries the flag 1.0.
    EXPECT_EQ(sa[2], cplx(0.0)); // the caller's flag
    // sa2a_c keeps both values, unchanged.
    std::vector<cplx> sc{3.0, 4.0, 1.0, z, std::conj(z)}, c(5);
    // The same ja serves here, since the pattern does not depend on the values. With the flag 1.0
    // the length is 2 + 1 + 2 * 1 = 5.
    sa2a_c(2, ija, sc, ja, c, lena, ierr);
    EXPECT_EQ(lena, 5);
    EXPECT_EQ(c, (std::vector<cplx>{3.0, 4.0, 1.0, z, std::conj(z)}));
}

TEST(PcgFormat, JasortAndInvja) {
    struct row {
        std::vector<int> list;
        std::vector<int> head;
    };
    // The expected head is the sorted list without duplicates and m is its length. Elements past m
    // are not specified, so only the first m are compared: the nine numbers of the last case
    // contain 4 and 9 twice and leave seven.
    for (const auto& c : {row{{3, 1, 3, 2}, {1, 2, 3}}, row{{5}, {5}}, row{{}, {}},
                          row{{9, 8, 7, 6, 5, 4, 4, 1, 9}, {1, 4, 5, 6, 7, 8, 9}}}) {
        auto list = c.list;
        int m = -1;
        jasort(static_cast<int>(list.size()), m, list);
        ASSERT_EQ(m, static_cast<int>(c.head.size()));
        EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + m), c.head);
    }
    // Star with centre 1: the transpose lists row 1 in every column 2..4.
    const std::vector<int> ja{6, 9, 9, 9, 9, 2, 3, 4};
    std::vector<int> ia(ja.size());
    invja(4, ja, ia);
    // Column 1 has no entry, so its start and the start of column 2 are both 6. Columns 2, 3 and 4
    // own positions 6, 7 and 8, which all name row 1, and 9 closes the last one.
    EXPECT_EQ(ia, (std::vector<int>{6, 6, 7, 8, 9, 1, 1, 1}));
}

// The two lists are inverse to each other: prev[k-1] is the node placed at step k, and next[i-1]
// is the step at which node i is placed. Both hold 1-based numbers.
struct ordering {
    std::vector<int> prev, next;
    int error;
};
// Runs the ordering with a storage size of n + 2 * nza, plus extra, where nza is the number of
// stored pairs. A negative extra makes the storage too small on purpose. The error starts at -1,
// so success has to be written by md itself.
ordering order(int n, const std::vector<int>& ja, int extra = 0) {
    ordering o{std::vector<int>(static_cast<std::size_t>(n)), std::vector<int>(static_cast<std::size_t>(n)),
               -1};
    const int nza = ja[static_cast<std::size_t>(n)] - ja[0];
    mod_md::md(n, ja, n + 2 * nza + extra, o.prev, o.next, o.error);
    return o;
}

TEST(MinimumDegree, OrderingsAndTieBreaks) {
    struct row {
        const char* name;
        int n;
        std::vector<int> ja;
        std::vector<int> prev;
    };
    // Equal degrees leave several valid orders, and the expected lists pin the one chosen. In the
    // star the leaves 4 and 3 go first; centre 1 then has one neighbour left, just like leaf 2,
    // and the centre is taken before it. Without any entries the nodes come out from the highest
    // number down.
    for (const auto& c : std::vector<row>{
             {"single", 1, {3, 3}, {1}},
             {"no entries", 3, {5, 5, 5, 5}, {3, 2, 1}},
             {"path", 3, {5, 6, 7, 7, 2, 3}, {3, 2, 1}},
             {"star", 4, {6, 9, 9, 9, 9, 2, 3, 4}, {4, 3, 1, 2}},
             {"square", 4, {6, 8, 9, 10, 10, 2, 3, 4, 4}, {4, 2, 3, 1}},
             {"triangle", 3, {5, 7, 8, 8, 2, 3, 3}, {3, 2, 1}},
         }) {
        const auto o = order(c.n, c.ja);
        EXPECT_EQ(o.error, 0) << c.name;
        EXPECT_EQ(o.prev, c.prev) << c.name;
        // Checks that next undoes prev: the node placed at step k must map back to k. For the
        // star, prev[0] is 4 and next[3] is 1.
        for (int k = 1; k <= c.n; ++k)
            EXPECT_EQ(o.next[static_cast<std::size_t>(o.prev[static_cast<std::size_t>(k - 1)] - 1)], k)
                << c.name;
    }
    EXPECT_EQ(order(4, {6, 9, 9, 9, 9, 2, 3, 4}).next, (std::vector<int>{3, 4, 2, 1}));
    EXPECT_EQ(order(3, {5, 5, 5, 5}).next, (std::vector<int>{3, 2, 1}));
}

TEST(MinimumDegree, TooLittleStorageIsAnError) {
    // The path has n = 3 and two pairs, so the normal size is 3 + 2 * 2 = 7; one less already has
    // to produce this error code.
    EXPECT_EQ(order(3, {5, 6, 7, 7, 2, 3}, -1).error, 4011);
}

// The 5-point grid of nx x ny nodes in package format (upper triangle).
std::vector<int> grid_pattern(int nx, int ny) {
    const int n = nx * ny;
    std::vector<int> ja(static_cast<std::size_t>(n + 1));
    std::vector<int> cols;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Nodes are numbered from 1 along x first. Only the neighbours p + 1 and p + nx are
            // recorded, since the other two have smaller numbers and have already recorded this
            // link in their own rows.
            const int p = j * nx + i + 1;
            // The row start is taken before the row's columns are added. For a 2 x 2 grid this
            // yields 6, 8, 9, 10, 10 and the columns 2, 3, 4, 4, which is the square of the test
            // above.
            ja[static_cast<std::size_t>(p - 1)] = n + 2 + static_cast<int>(cols.size());
            if (i + 1 < nx) cols.push_back(p + 1);
            if (j + 1 < ny) cols.push_back(p + nx);
        }
    ja[static_cast<std::size_t>(n)] = n + 2 + static_cast<int>(cols.size());
    ja.insert(ja.end(), cols.begin(), cols.end());
    return ja;
}

TEST(MinimumDegree, GridOrderingIsAPermutation) {
    const int nx = 12, ny = 9, n = nx * ny;
    const auto ja = grid_pattern(nx, ny);
    const auto o = order(n, ja);
    ASSERT_EQ(o.error, 0);
    // Sorting a copy and comparing it with 1..n shows that no node is missing or placed twice,
    // whatever order the tie-breaks lead to.
    auto sorted = o.prev;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(static_cast<std::size_t>(n));
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(sorted, identity);
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(o.next[static_cast<std::size_t>(o.prev[static_cast<std::size_t>(k - 1)] - 1)], k);
}

// Package format (upper triangle) of the rows `upper` (columns j > i).
std::vector<int> package_pattern(const std::vector<std::vector<int>>& upper) {
    const int n = static_cast<int>(upper.size());
    std::vector<int> ja, cols;
    for (const auto& row : upper) {
        // A row without columns adds nothing to cols, so the following start is the same number;
        // this is how isolated nodes are expressed. Columns are kept in the order given and are
        // not sorted here.
        ja.push_back(n + 2 + static_cast<int>(cols.size()));
        cols.insert(cols.end(), row.begin(), row.end());
    }
    // The closing start is needed to find the length of the last row, and its difference from the
    // first start is the number of pairs.
    ja.push_back(n + 2 + static_cast<int>(cols.size()));
    ja.insert(ja.end(), cols.begin(), cols.end());
    return ja;
}

// The box stencil (every node within one step on each axis) on nx x ny x nz
// nodes, then `isolated` nodes without neighbours.
std::vector<int> box_pattern(int nx, int ny, int nz, int isolated) {
    // The isolated nodes get the last numbers, and the loops below never reach their rows, which
    // therefore stay empty.
    std::vector<std::vector<int>> upper(static_cast<std::size_t>(nx * ny * nz + isolated));
    const auto node = [&](int i, int j, int k) { return (k * ny + j) * nx + i + 1; };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                for (int dk = -1; dk <= 1; ++dk)
                    for (int dj = -1; dj <= 1; ++dj)
                        for (int di = -1; di <= 1; ++di) {
                            const int a = i + di, b = j + dj, c = k + dk;
                            // Neighbours outside the box are dropped before they are numbered;
                            // otherwise a step off the end of one line would yield the number of a
                            // node on the next.
                            if (a < 0 || b < 0 || c < 0 || a >= nx || b >= ny || c >= nz) continue;
                            // Comparing the numbers stores a pair once, in the row of its smaller
                            // node, and also excludes the node itself. With nz = 1 the steps in
                            // the third direction fall outside, which leaves the 9-point stencil.
                            if (node(a, b, c) > node(i, j, k))
                                upper[static_cast<std::size_t>(node(i, j, k) - 1)].push_back(node(a, b, c));
                        }
    return package_pattern(upper);
}

// Short links to the next few nodes and now and then a long one, the
// columns of a row in the order drawn (not sorted).
std::vector<int> clustered_pattern(int n) {
    // A generator written out here, starting from a fixed state, gives the same pattern with any
    // standard library, whereas the standard distributions may differ between implementations. The
    // pinned hash depends on that.
    std::uint32_t state = 12345;
    const auto draw = [&] {
        // The unsigned arithmetic wraps by definition. Shifting by 8 leaves at most 24 bits, so
        // the result fits an int and is never negative, and the remainders taken from it below are
        // valid counts and offsets.
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 8);
    };
    std::vector<std::vector<int>> upper(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        // Stores the link in the row of the smaller node whichever way round it is given, and
        // skips one already there, so the rows hold no repeated columns. New columns go to the
        // end, which leaves them unsorted.
        const auto add = [&](int a, int b) {
            auto& r = upper[static_cast<std::size_t>(std::min(a, b) - 1)];
            if (std::find(r.begin(), r.end(), std::max(a, b)) == r.end()) r.push_back(std::max(a, b));
        };
        // Between 0 and 5 short links are drawn, to nodes i + 1 to i + 8. A target beyond n is
        // discarded rather than drawn again, so the last nodes tend to have fewer links.
        for (int q = draw() % 6; q > 0; --q) {
            const int j = i + 1 + draw() % 8;
            if (j <= n) add(i, j);
        }
        if (draw() % 10 == 0) {
            // The long link may go to a smaller number, in which case it is added to the row of an
            // earlier node, behind the columns already there.
            const int j = 1 + draw() % n;
            if (j != i) add(i, j);
        }
    }
    return package_pattern(upper);
}

// Mixes in the elements one after the other, so the result depends on their order as well as their
// values: two nodes that swap places change it. The conversion to 32 unsigned bits makes the
// widening to 64 bits independent of sign.
std::uint64_t ordering_hash(const std::vector<int>& prev, const std::vector<int>& next) {
    std::uint64_t h = 1469598103934665603ull;
    for (const auto* v : {&prev, &next})
        for (const int x : *v)
            h = (h ^ static_cast<std::uint32_t>(x)) * 1099511628211ull;
    return h;
}

// Patterns with many indistinguishable vertices (box stencils), isolated
// vertices, columns out of order and enough elements that the element room
// is reused: their orderings are pinned by a hash of prevlinkv and
// nextlinkv, so that a change of any tie-break shows.
TEST(MinimumDegree, OrderingsOfIrregularPatternsStayTheSame) {
    struct row {
        const char* name;
        std::vector<int> ja;
        std::uint64_t hash;
    };
    for (const auto& c : std::vector<row>{
             {"27-point box and isolated nodes", box_pattern(14, 12, 10, 3), 0x3c76bbe4fde2539bull},
             {"9-point box and isolated nodes", box_pattern(41, 37, 1, 5), 0x5575c0b85aa7d947ull},
             {"5-point grid", grid_pattern(40, 30), 0x188bab92e6537ae3ull},
             {"clustered, columns unsorted", clustered_pattern(6000), 0xdfcf412cf0a25847ull},
         }) {
        // The first row start is n + 2, so the order can be read back from the pattern, isolated
        // nodes included.
        const int n = c.ja[0] - 2;
        const auto o = order(n, c.ja);
        ASSERT_EQ(o.error, 0) << c.name;
        // The inverse relation is checked first, so that a broken ordering is told apart from a
        // valid one that merely differs from the pinned hash.
        for (int k = 1; k <= n; ++k)
            ASSERT_EQ(o.next[static_cast<std::size_t>(o.prev[static_cast<std::size_t>(k - 1)] - 1)], k)
                << c.name;
        EXPECT_EQ(ordering_hash(o.prev, o.next), c.hash) << c.name;
    }
}

TEST(SymmetricPermutation, PathReversed) {
    // Element i of the list is the new number of node i, so here nodes 1 and 3 change places. The
    // pair {1,2} becomes {3,2} and is stored in row 2 under column 3, which is why a12 ends up
    // behind a23.
    const std::vector<int> perm{3, 2, 1};
    std::vector<int> ja{5, 6, 7, 7, 2, 3};
    std::vector<double> a{d1, d2, d3, 0, a12, a23};
    mod_ja2ja::ja2ja_r(3, ja, perm, a);
    EXPECT_EQ(ja, (std::vector<int>{5, 6, 7, 7, 2, 3}));
    EXPECT_EQ(a, (std::vector<double>{d3, d2, d1, 0, a23, a12}));

    // The renumbering overwrites the pattern together with the values, so the index array is set
    // up afresh for the next matrix.
    ja = {5, 6, 7, 7, 2, 3};
    std::vector<double> b{d1, d2, d3, 2.0, a12, a23, a21, a32};
    mod_ja2ja::ja2ja_r(3, ja, perm, b);
    // Turning a pair round also exchanges its triangles. The new entry (1,2) is the old (3,2),
    // hence a32 comes first, and the old (1,2) becomes (3,2) and moves to the last place.
    EXPECT_EQ(b, (std::vector<double>{d3, d2, d1, 2.0, a32, a21, a23, a12}));

    std::vector<cplx> c{d1, d2, d3, 2.0, a12, a23, a21, a32};
    ja = {5, 6, 7, 7, 2, 3};
    mod_ja2ja::ja2ja_c(3, ja, perm, c);
    EXPECT_EQ(c, (std::vector<cplx>{d3, d2, d1, 2.0, a32, a21, a23, a12}));
}

TEST(SymmetricPermutation, HermitianFlipConjugatesAndDiagonalMovesAlone) {
    std::vector<int> ja{4, 5, 5, 2};
    std::vector<cplx> h{1.0, 2.0, 0.0, {1.0, 2.0}};
    mod_ja2ja::ja2ja_h(2, ja, std::vector<int>{2, 1}, h);
    // The swap makes the stored entry the old (2,1). A Hermitian matrix has the conjugate of (1,2)
    // there, so 1 + 2i becomes 1 - 2i, and the diagonal values trade places.
    EXPECT_EQ(h, (std::vector<cplx>{2.0, 1.0, 0.0, {1.0, -2.0}}));

    // Flagged diagonal with a pattern: only a(1..n) exist and move.
    ja = {5, 6, 7, 7, 2, 3};
    // The pattern lists two pairs but the array ends at the flag, so the renumbering must not
    // touch values for them. Nodes 1, 2, 3 become 2, 3, 1, which puts d3 first.
    std::vector<double> d{d1, d2, d3, -1.0};
    mod_ja2ja::ja2ja_r(3, ja, std::vector<int>{2, 3, 1}, d);
    EXPECT_EQ(d, (std::vector<double>{d3, d1, d2, -1.0}));
}

TEST(SymmetricPermutation, IdentitySortsAndInverseRestores) {
    // Identity on unsorted rows sorts them, values with them.
    std::vector<int> ja{5, 7, 8, 8, 3, 2, 3};
    // The off-diagonal values spell their row and column: 13 belongs to (1,3) and 12 to (1,2).
    // After sorting they must still stand beside their own columns.
    std::vector<double> a{1, 2, 3, 0, 13, 12, 23};
    mod_ja2ja::ja2ja_r(3, ja, std::vector<int>{1, 2, 3}, a);
    EXPECT_EQ(ja, (std::vector<int>{5, 7, 8, 8, 2, 3, 3}));
    EXPECT_EQ(a, (std::vector<double>{1, 2, 3, 0, 12, 13, 23}));

    // A random renumbering of a nonsymmetric grid matrix and back; the dense
    // matrices agree entry by entry.
    const int nx = 7, ny = 6, n = nx * ny;
    auto pattern = grid_pattern(nx, ny);
    const int nza = pattern[static_cast<std::size_t>(n)] - pattern[0];
    std::vector<double> v(static_cast<std::size_t>(n + 1 + 2 * nza));
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (auto& x : v)
        x = dist(gen);
    // Replaces the random number at position n + 1 by the flag. A positive value marks the
    // nonsymmetric layout, in which the lower values start nza places after the upper ones.
    v[static_cast<std::size_t>(n)] = nza;
    // Expands the package format to a full matrix stored by rows. The value at position k goes to
    // (i,j) and the one nza places later to (j,i); pairs not in the pattern stay 0.
    const auto dense = [&](const std::vector<int>& p, const std::vector<double>& w) {
        std::vector<double> m(static_cast<std::size_t>(n * n), 0.0);
        for (int i = 1; i <= n; ++i) {
            m[static_cast<std::size_t>((i - 1) * n + i - 1)] = w[static_cast<std::size_t>(i - 1)];
            for (int k = p[static_cast<std::size_t>(i - 1)]; k < p[static_cast<std::size_t>(i)]; ++k) {
                const int j = p[static_cast<std::size_t>(k - 1)];
                m[static_cast<std::size_t>((i - 1) * n + j - 1)] = w[static_cast<std::size_t>(k - 1)];
                m[static_cast<std::size_t>((j - 1) * n + i - 1)] = w[static_cast<std::size_t>(k - 1 + nza)];
            }
        }
        return m;
    };
    const auto before = dense(pattern, v);
    std::vector<int> perm(static_cast<std::size_t>(n)), inv(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), gen);
    // Builds the inverse list: if node i + 1 got the number p, then p is sent back to i + 1.
    for (int i = 0; i < n; ++i)
        inv[static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] - 1)] = i + 1;
    auto ja2 = pattern;
    auto w = v;
    mod_ja2ja::ja2ja_r(n, ja2, perm, w);
    const auto after = dense(ja2, w);
    // Entry (i,j) has to be found at (perm(i), perm(j)). Exact comparison is right because values
    // are moved and never computed with.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            ASSERT_EQ(after[static_cast<std::size_t>((perm[i - 1] - 1) * n + perm[j - 1] - 1)],
                      before[static_cast<std::size_t>((i - 1) * n + j - 1)]);
    // The renumbered pattern must again be a strict upper triangle with ascending columns in a
    // row. The first column of a row has no predecessor within it, so the order test starts at the
    // second.
    for (int i = 1; i <= n; ++i)
        for (int k = ja2[static_cast<std::size_t>(i - 1)]; k < ja2[static_cast<std::size_t>(i)]; ++k) {
            ASSERT_GT(ja2[static_cast<std::size_t>(k - 1)], i);
            if (k > ja2[static_cast<std::size_t>(i - 1)]) {
                ASSERT_GT(ja2[static_cast<std::size_t>(k - 1)], ja2[static_cast<std::size_t>(k - 2)]);
            }
        }
    // Going back with the inverse list restores both arrays element by element, which is possible
    // because grid_pattern already delivers sorted rows.
    mod_ja2ja::ja2ja_r(n, ja2, inv, w);
    EXPECT_EQ(ja2, pattern);
    EXPECT_EQ(w, v);
}

TEST(ResizableArrays, KeepLeadingValues) {
    std::vector<double> r{1.0, 2.0, 3.0};
    const double* storage = r.data();
    mod_nrutil::reallocate_rv(r, 3);
    // Asking for the present size must not move the data, so pointers into the array stay valid in
    // that case.
    EXPECT_EQ(r.data(), storage);
    mod_nrutil::reallocate_rv(r, 2);
    EXPECT_EQ(r, (std::vector<double>{1.0, 2.0}));
    std::vector<int> i;
    mod_nrutil::reallocate_iv(i, 4);
    EXPECT_EQ(i.size(), 4u);
    mod_nrutil::reallocate_iv(i, 0);
    EXPECT_TRUE(i.empty());
    // A size of 0 has to release the storage as well, which clearing a vector alone does not do.
    EXPECT_EQ(i.capacity(), 0u);
}

// On random grid matrices of every kind and a random renumbering, the
// result is the package format of P A P^T built directly.
TEST(SymmetricPermutation, RandomRenumberingGivesThePermutedMatrix) {
    using pcg_test::grid_kind;
    const int nx = 6, ny = 5, n = nx * ny;
    std::mt19937 gen(11);
    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), gen);
    // Forms the renumbered matrix entry by entry on the full matrix, as a reference that does not
    // use the routine under test. The copy only supplies the size; its entries are all overwritten
    // because the list is a permutation.
    const auto permuted = [&](const auto& m) {
        auto b = m;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                b(perm[static_cast<std::size_t>(i - 1)], perm[static_cast<std::size_t>(j - 1)]) = m(i, j);
        return b;
    };
    for (const bool nonsymmetric : {false, true}) {
        const auto m = pcg_test::grid_matrix<double>(
            nx, ny, nonsymmetric ? grid_kind::nonsymmetric : grid_kind::symmetric, 2);
        auto p = pcg_test::to_package(m, nonsymmetric);
        const auto want = pcg_test::to_package(permuted(m), nonsymmetric);
        mod_ja2ja::ja2ja_r(n, p.ja, perm, p.a);
        EXPECT_EQ(p.ja, want.ja) << nonsymmetric;
        EXPECT_EQ(p.a, want.a) << nonsymmetric;
    }
    for (const grid_kind kind :
         {grid_kind::complex_symmetric, grid_kind::nonsymmetric, grid_kind::hermitian}) {
        const auto m = pcg_test::grid_matrix<cplx>(nx, ny, kind, 4);
        const bool nonsymmetric = kind == grid_kind::nonsymmetric;
        auto p = pcg_test::to_package(m, nonsymmetric);
        const auto want = pcg_test::to_package(permuted(m), nonsymmetric);
        // The Hermitian matrix keeps one triangle like the symmetric one, but pairs that are
        // turned round need conjugation, so it has its own routine.
        if (kind == grid_kind::hermitian)
            mod_ja2ja::ja2ja_h(n, p.ja, perm, p.a);
        else
            mod_ja2ja::ja2ja_c(n, p.ja, perm, p.a);
        EXPECT_EQ(p.ja, want.ja) << static_cast<int>(kind);
        EXPECT_EQ(p.a, want.a) << static_cast<int>(kind);
    }
}

TEST(PackageProducts, RealComplexHermitian) {
    // One pair, (1,2), for n = 2. In the nonsymmetric case a12 = 1 and a21 = 5, so with x = (1,1)
    // the product is (2 + 1, 3 + 5) and the transposed one is (2 + 5, 3 + 1). The diagonal case
    // uses the same pattern although its values end at the flag.
    const std::vector<int> ja{4, 5, 5, 2};
    struct row {
        const char* name;
        std::vector<double> a;
        std::vector<double> x;
        std::vector<double> y0, y1; // itrans 0 and 1
    };
    for (const auto& c : std::vector<row>{
             {"symmetric", {2, 3, 0, 1}, {1, 1}, {3, 4}, {3, 4}},
             {"nonsymmetric", {2, 3, 1.0, 1, 5}, {1, 1}, {3, 8}, {7, 4}},
             {"diagonal", {2, 3, -1.0}, {1, 2}, {2, 6}, {2, 6}},
         }) {
        for (int itrans : {0, 1}) {
            // The fill of 99 shows that the product overwrites y and does not add to it.
            std::vector<double> y(2, 99.0);
            mod_amult::amult_r(itrans, 2, ja, c.a, c.x, y);
            EXPECT_EQ(y, itrans == 0 ? c.y0 : c.y1) << c.name;
            std::vector<cplx> ac(c.a.begin(), c.a.end()), xc(c.x.begin(), c.x.end()), yc(2);
            mod_amult::amult_c(itrans, 2, ja, ac, xc, yc);
            const auto& want = itrans == 0 ? c.y0 : c.y1;
            EXPECT_EQ(yc, (std::vector<cplx>{want[0], want[1]})) << c.name;
        }
    }
    const cplx i1{0.0, 1.0};
    // The matrix has i at (1,2) and therefore -i at (2,1). Multiplying by the first unit vector
    // picks out the first column (1, -i), and with itrans 1 that of the conjugated matrix, (1, i).
    std::vector<cplx> h{1.0, 1.0, 0.0, i1}, y(2);
    mod_amult::amult_h(0, 2, ja, h, std::vector<cplx>{1.0, 0.0}, y);
    EXPECT_EQ(y, (std::vector<cplx>{1.0, -i1}));
    mod_amult::amult_h(1, 2, ja, h, std::vector<cplx>{1.0, 0.0}, y);
    EXPECT_EQ(y, (std::vector<cplx>{1.0, i1}));
}

// The products with mixed operands against the dense product of the same
// matrix, as the package stores it, with the real operand taken as complex
// of imaginary part 0: a complex (symmetric, nonsymmetric) or Hermitian
// matrix times a real x, a real (symmetric, nonsymmetric) one times a
// complex x, each also transposed (for the Hermitian matrix: conjugated).
TEST(PackageProducts, MixedRealAndComplexOperandsGiveTheDenseProduct) {
    using pcg_test::grid_kind;
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = 35;
    const auto transposed = [](const auto& m, bool conjugate) {
        auto t = m;
        for (int i = 1; i <= m.n; ++i)
            for (int j = 1; j <= m.n; ++j)
                t(i, j) = conjugate ? pcg_test::conjugate(m(i, j)) : m(j, i);
        return t;
    };
    const auto near = [](const std::vector<cplx>& got, const std::vector<cplx>& want,
                         const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        // The dense product adds its terms in another order, so the results may differ by rounding
        // and are compared with a tolerance instead of exactly.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(std::abs(got[i] - want[i]), 0.0, 1e-13) << what << ", row " << i + 1;
    };
    for (const grid_kind kind :
         {grid_kind::complex_symmetric, grid_kind::nonsymmetric, grid_kind::hermitian}) {
        const auto m = pcg_test::grid_matrix<cplx>(7, 5, kind, 3);
        const auto p = pcg_test::to_package(m, kind == grid_kind::nonsymmetric);
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& e : x)
            e = u(gen);
        const std::vector<cplx> xc(x.begin(), x.end());
        for (const int itrans : {0, 1}) {
            const bool hermitian = kind == grid_kind::hermitian;
            // The conditional yields a temporary matrix, and binding it to a const reference keeps
            // it alive to the end of the loop body.
            const auto& a = itrans == 0 ? m : transposed(m, hermitian);
            std::vector<cplx> y(static_cast<std::size_t>(n), cplx(99.0));
            const std::string what =
                std::to_string(static_cast<int>(kind)) + ", itrans " + std::to_string(itrans);
            if (hermitian)
                mod_amult::amult_hr(itrans, n, p.ja, p.a, x, y);
            else
                mod_amult::amult_cr(itrans, n, p.ja, p.a, x, y);
            near(y, pcg_test::times(a, xc), what);
        }
    }
    for (const bool nonsymmetric : {false, true}) {
        const auto m = pcg_test::grid_matrix<double>(
            7, 5, nonsymmetric ? grid_kind::nonsymmetric : grid_kind::symmetric, 5);
        const auto p = pcg_test::to_package(m, nonsymmetric);
        // The real matrix is copied into a complex one so that the dense product can be formed
        // with a complex x; the package routine still receives the real values.
        pcg_test::dense<cplx> mc(n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                mc(i, j) = m(i, j);
        std::vector<cplx> x(static_cast<std::size_t>(n));
        for (cplx& e : x)
            e = cplx(u(gen), u(gen));
        for (const int itrans : {0, 1}) {
            std::vector<cplx> y(static_cast<std::size_t>(n), cplx(99.0));
            mod_amult::amult_rc(itrans, n, p.ja, p.a, x, y);
            near(y, pcg_test::times(itrans == 0 ? mc : transposed(mc, false), x),
                 "real, nonsymmetric " + std::to_string(nonsymmetric) + ", itrans " + std::to_string(itrans));
        }
    }
    // A diagonal matrix (flag below 0) takes the diagonal only.
    std::vector<int> ja(3, 4);
    std::vector<cplx> y(2);
    // The row starts are all 4 = n + 2, so there are no pairs. The results are plain products: 2(1
    // + i) and 3 * 2i here, 2i * 1 and 3 * 2 in the call after it.
    mod_amult::amult_rc(0, 2, ja, std::vector<double>{2, 3, -1.0}, std::vector<cplx>{{1, 1}, {0, 2}}, y);
    EXPECT_EQ(y, (std::vector<cplx>{{2, 2}, {0, 6}}));
    mod_amult::amult_cr(1, 2, ja, std::vector<cplx>{{0, 2}, 3, -1.0}, std::vector<double>{1, 2}, y);
    EXPECT_EQ(y, (std::vector<cplx>{{0, 2}, 6}));
}

TEST(PackageProducts, InnerProductsAndNorms) {
    const std::vector<cplx> x{{1.0, 2.0}, {-3.0, 0.5}};
    // One factor is conjugated, so a vector with itself gives the sum of squared moduli, 5 + 9.25,
    // with no imaginary part. The complex product on the next line does not conjugate, hence i * i
    // = -1.
    EXPECT_EQ(mod_norms::hl2ip(x, x), cplx(1 + 4 + 9 + 0.25, 0.0));
    EXPECT_EQ(mod_norms::cl2ip(1, std::vector<cplx>{{0, 1}}, std::vector<cplx>{{0, 1}}), cplx(-1.0));
    EXPECT_DOUBLE_EQ(mod_norms::cl2nrm(2, x), std::sqrt(14.25));
    EXPECT_DOUBLE_EQ(mod_norms::rl2nrm(2, std::vector<double>{3, 4}), 5.0);
    EXPECT_EQ(mod_norms::rl2nrm(0, std::vector<double>{}), 0.0);
    // No overflow or underflow of the squares.
    EXPECT_DOUBLE_EQ(mod_norms::rl2nrm(2, std::vector<double>{3e200, 4e200}), 5e200);
    // The squares would be about 1e-399 and vanish to 0 in double precision, so the norm has to
    // scale the elements before it squares them. The large values above would overflow in the same
    // way.
    EXPECT_DOUBLE_EQ(mod_norms::rl2nrm(2, std::vector<double>{3e-200, 4e-200}), 5e-200);
    EXPECT_TRUE(std::isnan(mod_norms::rl2nrm(2, std::vector<double>{1.0, std::nan("")})));
    EXPECT_EQ(mod_norms::rl2ip(std::vector<double>{1, 2}, std::vector<double>{3, 4}), 11.0);
}

// The products that return an inner product with them, and the norms of a
// sum formed elsewhere, give the numbers of the separate kernels bit for
// bit (the solvers rely on it), on random grid matrices of every kind and
// on vectors whose squares leave the safe range.
TEST(PackageProducts, FusedKernelsGiveTheSeparateResultsBitForBit) {
    using pcg_test::grid_kind;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = 35;
    // The argument only selects the element type; its value is not used. A complex element takes
    // two random numbers.
    const auto random_vector = [&](auto zero) {
        std::vector<decltype(zero)> v(static_cast<std::size_t>(n));
        for (auto& e : v) {
            if constexpr (std::is_same_v<decltype(zero), double>)
                e = u(gen);
            else
                e = cplx(u(gen), u(gen));
        }
        return v;
    };
    for (const bool nonsymmetric : {false, true}) {
        const auto m = pcg_test::grid_matrix<double>(
            7, 5, nonsymmetric ? grid_kind::nonsymmetric : grid_kind::symmetric, 3);
        const auto p = pcg_test::to_package(m, nonsymmetric);
        for (int itrans : {0, 1}) {
            const auto x = random_vector(0.0), w = random_vector(0.0);
            std::vector<double> y(static_cast<std::size_t>(n)), yf(y.size());
            mod_amult::amult_r(itrans, n, p.ja, p.a, x, y);
            // One pass writes the product to yf and returns its inner product with w. Exact
            // equality with the two separate calls requires the same order of additions in both,
            // so a reordered loop in one of them can fail here.
            const double dot = mod_amult::amult_ip_r(itrans, n, p.ja, p.a, x, yf, w);
            EXPECT_EQ(yf, y) << nonsymmetric << itrans;
            EXPECT_EQ(dot, mod_norms::rl2ip(w, y)) << nonsymmetric << itrans;
        }
    }
    for (const grid_kind kind :
         {grid_kind::complex_symmetric, grid_kind::nonsymmetric, grid_kind::hermitian}) {
        const auto m = pcg_test::grid_matrix<cplx>(7, 5, kind, 5);
        const auto p = pcg_test::to_package(m, kind == grid_kind::nonsymmetric);
        for (int itrans : {0, 1}) {
            const auto x = random_vector(cplx{}), w = random_vector(cplx{});
            std::vector<cplx> y(static_cast<std::size_t>(n)), yf(y.size());
            cplx dot;
            if (kind == grid_kind::hermitian) {
                mod_amult::amult_h(itrans, n, p.ja, p.a, x, y);
                dot = mod_amult::amult_ip_h(itrans, n, p.ja, p.a, x, yf, w);
                // The Hermitian inner product conjugates one factor, so the order of w and y
                // matters: exchanging them would give the conjugate number.
                EXPECT_EQ(dot, mod_norms::hl2ip(w, y));
            } else {
                mod_amult::amult_c(itrans, n, p.ja, p.a, x, y);
                dot = mod_amult::amult_ip_c(itrans, n, p.ja, p.a, x, yf, w);
                EXPECT_EQ(dot, mod_norms::cl2ip(n, w, y));
            }
            EXPECT_EQ(yf, y) << static_cast<int>(kind) << itrans;
        }
    }
    // A diagonal matrix.
    {
        // All n + 1 row starts are equal, so no pairs exist, and the -1.0 appended after the n
        // diagonal values becomes the flag that marks a diagonal matrix.
        std::vector<int> ja(static_cast<std::size_t>(n + 1), n + 2);
        auto a = random_vector(0.0);
        a.push_back(-1.0);
        const auto x = random_vector(0.0), w = random_vector(0.0);
        std::vector<double> y(static_cast<std::size_t>(n)), yf(y.size());
        mod_amult::amult_r(0, n, ja, a, x, y);
        EXPECT_EQ(mod_amult::amult_ip_r(0, n, ja, a, x, yf, w), mod_norms::rl2ip(w, y));
        EXPECT_EQ(yf, y);
    }
    // With 1e200 squares overflow to infinity, with 1e-200 they underflow to 0, and NaN has to
    // pass through both ways of forming the norm.
    for (const double scale : {1.0, 1e200, 1e-200, std::nan("")}) {
        auto r = random_vector(0.0);
        auto c = random_vector(cplx{});
        for (auto& e : r)
            e *= scale;
        for (auto& e : c)
            e *= scale;
        // Sums the squares element by element outside the norm routines, as a caller that already
        // runs over the vector would. The vectors are passed along with the sum because a sum that
        // left the range no longer determines the norm.
        double sr = 0.0, sc = 0.0;
        for (int i = 0; i < n; ++i) {
            sr += mod_norms::square_of(r[static_cast<std::size_t>(i)]);
            sc += mod_norms::square_of(c[static_cast<std::size_t>(i)]);
        }
        const double nr = mod_norms::rl2nrm(n, r), nc = mod_norms::cl2nrm(n, c);
        const double fr = mod_norms::rl2nrm_of_sum(n, r, sr), fc = mod_norms::cl2nrm_of_sum(n, c, sc);
        // NaN compares unequal to itself, so the equality checks below cannot be used for this
        // scale.
        if (std::isnan(scale)) {
            EXPECT_TRUE(std::isnan(fr) && std::isnan(fc) && std::isnan(nr) && std::isnan(nc));
            continue;
        }
        EXPECT_EQ(fr, nr) << scale;
        EXPECT_EQ(fc, nc) << scale;
        // Guards against both norms agreeing on a wrong 0: with 1e-200 the sum sr is 0 and its
        // plain square root would satisfy the equality but not this bound.
        EXPECT_GT(fr, 0.1 * scale) << scale; // the scaled sum where the squares leave the range
    }
}

} // namespace
