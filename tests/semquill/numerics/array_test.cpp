// Index spaces, views, reshapes and the lifetime rules of the arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/array.hpp"
#include "stop_capture.hpp"

using semquill::Array;
using semquill::ArrayDefinition;
using semquill::complex8;
using semquill::Matrix3;

// Each row gives ranges as lower, upper pairs with the size, base offset and strides they must
// yield. A stride is the product of the extents before it, and the base offset is minus the sum of
// lower bound times stride. For (1,2, 0,3, -1,1) the extents 2, 4, 3 give strides 1, 2, 8, size 24
// and base -(1*1 + 0*2 - 1*8) = 7. The last row uses seven dimensions, the most an array may have.
TEST(ArrayDefinition, StridesSizeAndBaseOfRanges) {
    const struct {
        ArrayDefinition def;
        int size, base;
        std::vector<int> strides;
    } cases[] = {
        {ArrayDefinition(-3, 3), 7, 3, {1}},
        {ArrayDefinition(1, 2, 0, 3, -1, 1), 24, 7, {1, 2, 8}},
        {ArrayDefinition(0, 4, 1, 3), 15, -5, {1, 5}},
        {ArrayDefinition(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2), 2, -7, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.def.size(), c.size);
        EXPECT_EQ(c.def.baseOffset(), c.base);
        ASSERT_EQ(c.def.dimensions(), int(c.strides.size()));
        for (int d = 1; d <= c.def.dimensions(); ++d)
            EXPECT_EQ(c.def.stride(d), c.strides[d - 1]) << d;
    }
}

TEST(ArrayDefinition, PrintSubimportAndImport) {
    testing::internal::CaptureStdout();
    ArrayDefinition(0, 4, 1, 3).print();
    ArrayDefinition().print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dimensions = (0,4,1,3) ;  size = 15\nUndefined ArrayDefinition !!\n");

    const ArrayDefinition matrix(0, 4, 1, 3);
    ArrayDefinition column;
    // The second argument is the number of trailing dimensions to drop. Dropping one of two leaves
    // (0,4), hence five elements and base offset 0. Dropping all of them, or more than there are,
    // leaves an undefined definition, whose size still reads 1, so isDefined() and not size()
    // tells the two apart.
    column.subimport(matrix, 1);
    EXPECT_EQ(column.dimensions(), 1);
    EXPECT_EQ(column.size(), 5);
    EXPECT_EQ(column.baseOffset(), 0);
    ArrayDefinition none;
    none.subimport(matrix, 2);
    EXPECT_EQ(none.size(), 1);
    EXPECT_FALSE(none.isDefined());
    none.subimport(matrix, 3);
    EXPECT_FALSE(none.isDefined());

    // Import copies only the meaningful entries.
    ArrayDefinition receiver(5, 6, 7, 9);
    receiver.import(ArrayDefinition(-1, 1));
    EXPECT_EQ(receiver.dimensions(), 1);
    EXPECT_EQ(receiver.lower(1), -1);
    // The receiver now has one dimension, yet its second entry still reads 7 and 9 from its old
    // ranges: lower() and upper() are not limited by dimensions(), so callers must not take such
    // leftovers for valid ranges.
    EXPECT_EQ(receiver.lower(2), 7);
    EXPECT_EQ(receiver.upper(2), 9);
}

TEST(ArrayDefinition, StopsOnBadRangesAndChecks) {
    const ArrayDefinition def(1, 3, 0, 2);
    // The range (5,4) has extent 0 and already counts as negative, so empty ranges are refused.
    // 70000 * 70000 = 4.9e9 elements overflow a 32-bit size. In the base offset row the size is
    // only 8, but stride 4 times lower bound 1000000000 puts the offset at -4e9, so size and
    // offset need separate checks.
    const struct {
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {[] { ArrayDefinition(5, 4); }, "ArrayDefinition::init()  error: Index 1 has negative size !!"},
        {[] { ArrayDefinition(0, 1, 3, 1); }, "ArrayDefinition::init()  error: Index 2 has negative size !!"},
        {[] { ArrayDefinition(1, 70000, 1, 70000); }, "ArrayDefinition::init()  error: Index space exceeds"},
        {[] { ArrayDefinition(0, 3, 1000000000, 1000000001); }, "Base offset exceeds the 32-bit range"},
        {[&] { def.checkBounds("here", 2, 3); }, "here bounds error: Index 2, access to 3 within (0,2) !!"},
        {[&] { def.checkDimension("here", 3); },
         "here wrong number of dimensions: 3 requested, 2 defined !!"},
        {[&] { def.checkMinDimension("here", 3); },
         "here wrong number of dimensions: minimum 3 requested, 2 defined !!"},
        {[] {
             ArrayDefinition self(1, 2);
             self.import(self);
         },
         "ArrayDefinition::import: Illegal import onto itself."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(contains(stopText(c.body), c.message)) << c.message;
    }
    // One index per dimension: 3 is the upper end of (1,3) and 0 the lower end of (0,2), so both
    // ends are inclusive. Empty text means that the body did not stop.
    EXPECT_EQ(stopText([&] { def.checkBounds("here", 3, 0); }), "");
}

// Every body breaks one ownership rule and must stop with the listed lines. Owners have to be
// undefined before they are destroyed, views have to be undefined before they or their targets go,
// and an array that is viewed can be neither released nor re-pointed.
TEST(Array, LifetimeRules) {
    const struct {
        const char* name;
        std::function<void()> body;
        std::vector<std::string> lines;
    } cases[] = {
        {"destroying an owner", [] { Array<double> a(1, 3); }, {"Array::~Array(): Memory leak detected !!"}},
        {"destroying a view",
         [] {
             Array<double> target(1, 3);
             // An explicit delete runs the destructor of a view that still points, while its
             // target is alive and counts it.
             auto* view = new Array<double>;
             view->pointsTo(target);
             delete view;
         },
         {"Array::~Array(): Pointer is still defined !!"}},
        {"undefining a viewed target",
         [] {
             Array<int> target(1, 4, 0, 2);
             Array<int> view;
             view.pointsTo(target, 2);
             target.undefine();
         },
         {"Array::undefine(): Array is a subarray or pointer target !! (ref=1)"}},
        {"reshape to another size",
         [] {
             // The old ranges hold 3 * 4 = 12 elements and (0,10) holds 11. A reshape only
             // reinterprets existing storage, so the counts have to agree.
             Array<double> a(1, 3, 1, 4);
             a.reshape(0, 10);
         },
         {"Reshape in Array: Sizes do not match !!", "Old size:  12", "New size:  11"}},
        {"allocating an owner",
         [] {
             Array<double> a(1, 3);
             a.allocate(1, 2);
         },
         {"Array::allocate(1D): Array has already been allocated !!"}},
        {"re-pointing a viewed view",
         [] {
             Array<double> a(1, 3), b(1, 3);
             Array<double> v, w;
             v.pointsTo(a);
             // This makes v a target as well as a view, so v can't move to b before w lets go, or
             // w would be left on storage that v no longer describes.
             w.pointsTo(v);
             v.pointsTo(b);
         },
         {"Array::pointsTo(): Array is a subarray or pointer target !!"}},
        {"view of an empty target",
         [] {
             Array<double> empty, v;
             v.pointsTo(empty);
         },
         {"Array::pointsTo(): (Target) array contains no data !!"}},
        {"fixed index on too few dimensions",
         [] {
             Array<double> a(1, 3), v;
             v.pointsTo(a, 1);
         },
         {"Array::pointsTo(1): Target dimension < 2 !!"}},
        {"fixed index outside the target",
         [] {
             // The fixed index belongs to the last dimension: 3 would fit the first range (1,4)
             // but not (0,2).
             Array<double> a(1, 4, 0, 2), v;
             v.pointsTo(a, 3);
         },
         {"Array::pointsTo(1): Index 3 outside the range (0,2) of dimension 2 !!"}},
        {"second fixed index outside the target",
         [] {
             // Several fixed indices are given in dimension order, so 0 is meant for dimension 2
             // and 1 for dimension 3.
             Array<double> a(1, 2, 1, 2, 1, 2), v;
             v.pointsTo(a, 0, 1);
         },
         {"Array::pointsTo(2): Index 0 outside the range (1,2) of dimension 2 !!"}},
        {"narrowed range outside the target",
         [] {
             Array<double> a(1, 5, 1, 4), v;
             v.pointsToRange(a, 3, 5);
         },
         {"Array::pointsToRange(): Range (3,5) outside the range (1,4) of the last dimension !!"}},
        {"more than seven dimensions",
         [] {
             // Six dimensions from the definition plus two ranges would make eight.
             Array<double> a;
             a.allocate(ArrayDefinition(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 1, 2, 1, 2);
         },
         {"Array::allocate(ArrayDef,2): The dimension of the resulting Array may not exceed 7!!"}},
        {"combined with an undefined definition",
         [] {
             Array<double> a;
             a.allocate(1, 2, ArrayDefinition());
         },
         {"Array::allocate(1,ArrayDef): Undefined ArrayDefinition !!"}},
        {"combined allocation on an owner",
         [] {
             Array<double> a(1, 2);
             a.allocate(ArrayDefinition(1, 2), 1, 2);
         },
         {"Array::allocateList(): Array has already been allocated !!"}},
        {"copy between unequal sizes",
         [] {
             Array<double> a(1, 2), b(1, 3);
             a = b;
         },
         {"Array::operator=Array: Incompatible array sizes."}},
    };
    for (const auto& c : cases) {
        const std::string printed = stopText(c.body);
        // The appended newline makes each expected line match up to its end, so a size of 110
        // would not pass for 11.
        for (const auto& line : c.lines)
            EXPECT_TRUE(contains(printed, line + "\n")) << c.name << ": " << printed;
        // One message only: the destructors that run while the stop unwinds add nothing.
        EXPECT_EQ(printed.find("Array::~Array"), printed.rfind("Array::~Array")) << c.name;
    }
}

// A view of an array that outlives the view's scope: a stop inside the scope leaves the plain view counted
// by its target, whose release then stops a second time; the guard ends the view on that way out too, and
// on the ordinary one.
TEST(Array, ViewScopeEndsTheViewOnEveryWayOut) {
    for (const bool stops : {true, false}) {
        Array<double> target(1, 3, 1, 2);
        const std::string printed = stopText([&] {
            Array<double> view;
            view.pointsTo(target, 2);
            // The guard has to be declared after the view. Locals are destroyed in reverse order,
            // so the guard ends the view before the view's own destructor checks whether it still
            // points somewhere.
            const semquill::ViewScope viewEnds(view);
            if (stops) semquill::fatalStop("the plot stops\n");
        });
        EXPECT_EQ(printed, stops ? "the plot stops\n" : "") << stops;
        EXPECT_EQ(target.viewCount(), 0) << stops;
        EXPECT_EQ(stopText([&] { target.undefine(); }), "") << stops;
        EXPECT_FALSE(target.hasData()) << stops;
    }
}

TEST(Array, ViewsShareTheTargetsStorage) {
    Array<int> target(1, 4, 0, 2);
    for (int k = 0; k < target.size(); ++k)
        target[k] = k;

    Array<int> column;
    column.pointsTo(target, 2);
    EXPECT_EQ(column.dimensions(), 1);
    EXPECT_EQ(column.lower(1), 1);
    EXPECT_EQ(column.upper(1), 4);
    // Fixing the second index at 2 selects the third column, as that range starts at 0: (2 - 0) *
    // 4 = 8 elements into the storage.
    EXPECT_EQ(column.data() - target.data(), 8);
    EXPECT_EQ(column(1), target(1, 2));
    EXPECT_EQ(target.viewCount(), 1);

    // Re-targeting gives the first target its count back.
    Array<int> other(1, 2, 1, 2);
    // No undefine() is needed first, because nothing views column itself.
    column.pointsTo(other, 1);
    EXPECT_EQ(target.viewCount(), 0);
    EXPECT_EQ(other.viewCount(), 1);
    column.undefine();

    Array<double> wide(1, 5, 1, 4);
    for (int k = 0; k < wide.size(); ++k)
        wide[k] = k * 0.5;
    Array<double> narrow;
    // Only the last range is narrowed and its index values are kept, so the view starts at index
    // 2, not 1, and holds 5 * 2 = 10 elements. Comparing addresses below shows that nothing was
    // copied.
    narrow.pointsToRange(wide, 2, 3);
    EXPECT_EQ(narrow.size(), 10);
    EXPECT_EQ(narrow.lower(2), 2);
    EXPECT_EQ(narrow.upper(2), 3);
    for (int j = 2; j <= 3; ++j) {
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(&narrow(i, j), &wide(i, j));
    }
    // A view of a view counts against the intermediate view.
    Array<double> second;
    second.pointsTo(narrow);
    EXPECT_EQ(narrow.viewCount(), 1);
    EXPECT_EQ(wide.viewCount(), 1);
    // Views are released from the innermost outwards: narrow is a target until second is gone.
    second.undefine();
    narrow.undefine();

    // Reshape keeps the storage; a view fixing three indices of a four-dimensional array.
    Array<double> block(1, 3, 1, 4);
    block.reshape(0, 11);
    EXPECT_EQ(block.dimensions(), 1);
    block.reshape(1, 2, 1, 2, 1, 3, 1, 1);
    Array<double> line;
    // The fixed indices fill dimensions 2, 3 and 4, which leaves the first one free. Element 2
    // lies at offset 1 + 2 * 4 = 9 of the twelve.
    line.pointsTo(block, 1, 3, 1);
    EXPECT_EQ(line.size(), 2);
    EXPECT_EQ(&line(2), &block(2, 1, 3, 1));
    line.undefine();

    // Combined definitions: a five-dimensional definition with two extra ranges gives seven dimensions.
    Array<complex8> seven;
    seven.allocate(ArrayDefinition(1, 1, 1, 1, 1, 1, 1, 1, 1, 2), 1, 2, 0, 1);
    EXPECT_EQ(seven.dimensions(), 7);
    EXPECT_EQ(seven.size(), 8);
    // Nothing has been written yet, so this checks that allocation clears the storage.
    for (int k = 0; k < seven.size(); ++k)
        EXPECT_EQ(seven[k], complex8(0, 0));

    // A double view of matrices: element (i, j, k) is row j, column i of matrix k.
    Array<Matrix3> tensors(0, 1);
    for (int k = 0; k <= 1; ++k) {
        for (int p = 0; p < 9; ++p)
            tensors(k).v[p] = 10 * k + p;
    }
    Array<double> entries;
    entries.pointsTo(tensors);
    EXPECT_EQ(entries.size(), 18);
    // The offset is (3-1) + (2-1)*3 + (1-0)*9 = 14, which is v[5] of the second matrix, value 15.
    // The third index keeps the range (0,1) of the tensors, while the two inner ones start at 1.
    EXPECT_EQ(entries(3, 2, 1), tensors(1)(1, 2));
    entries.undefine();

    for (auto* a : {&block, &wide})
        a->undefine();
    for (auto* a : {&target, &other})
        a->undefine();
    seven.undefine();
    tensors.undefine();
}

TEST(Array, WholeArrayHelpersAndPrint) {
    // The ranges differ on purpose: the helpers pair elements by storage position, not by index.
    Array<double> a(1, 7), b(0, 6);
    for (int k = 0; k < 7; ++k) {
        a[k] = k + 1;
        b[k] = 2 * (k + 1);
    }
    // The squares of 1 to 7 sum to 140 and b is twice a. The differences are 1 to 7, so their
    // absolute sum is 28 and their maximum 7.
    EXPECT_EQ(Array<double>::dot(a, b), 2 * 140.0);
    EXPECT_EQ(Array<double>::delta1(a, b), 28.0);
    // Comparisons with a NaN are false, so a running maximum can lose it depending on its
    // position; hence first, middle and last are tried.
    EXPECT_EQ(Array<double>::deltaMax(a, b), 7.0);
    // A level that turned into not a number anywhere is no converged level, wherever it lies.
    for (const int k : {0, 3, 6}) {
        const double kept = b[k];
        b[k] = std::nan("");
        EXPECT_TRUE(std::isnan(Array<double>::deltaMax(a, b))) << k;
        EXPECT_TRUE(std::isnan(Array<double>::delta1(a, b))) << k;
        b[k] = kept;
    }
    Array<complex8> u(1, 2), v(1, 2);
    u[0] = complex8(0, 1);
    u[1] = complex8(1, 0);
    v[0] = complex8(0, 1);
    v[1] = complex8(2, 0);
    // conj(i) * i + 1 * 2 = 3, whereas without conjugation the result would be 1.
    EXPECT_EQ(Array<complex8>::dot(u, v), complex8(3, 0)); // the first factor conjugated

    testing::internal::CaptureStdout();
    a.print(3, 0, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dimensions = (1,7) ;  size = 7\n1 \t2 \t3 \t\n4 \t5 \t6 \t\n7 \t\n");
    b = a;
    // Assignment copies values and keeps the receiver's range: index 6 is the last element of
    // (0,6), value 7. Under the range of a it would be 6.
    EXPECT_EQ(b(6), 7.0);
    for (auto* x : {&a, &b})
        x->undefine();
    u.undefine();
    v.undefine();
}
