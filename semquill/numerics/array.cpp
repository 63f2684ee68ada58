/*
 * Implements a column-major array with free lower bounds that either owns its storage or views
 * another array's. The bounds, strides and size live in the inherited definition; data_ is the
 * first element and origin_ = data_ + base_ the address from which index sums count. A view raises
 * the viewCount_ of its target, and undefine() has to release views before their target and each
 * array before its destructor runs. On this rest reshapes that keep the data, dense products, a
 * hermitian eigensolver and a binary file format. Misuse ends in arrayStop, which does not return,
 * so the code after a check relies on it.
 */
#include "numerics/array.hpp"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/dense_blas.hpp"
#include "numerics/dense_eigen.hpp"
#include "numerics/vector_ops.hpp"

namespace semquill {

namespace {

[[noreturn]] void arrayStop(const std::string& text) {
    fatalStop("\n\n" + text + "\n");
}

// The second part brings its own colon and blank, so op can be passed as the bare member name.
[[noreturn]] void arrayStop(const char* op, const char* what) {
    arrayStop(std::string(op) + what);
}

// n elements of storage; complex8 values start at zero, the other types are left uninitialised.
template <class T> std::unique_ptr<T[]> v_allocate(std::int64_t n) {
    // A request for zero elements still gets one, so an empty array has a non-null pointer too.
    // The nothrow form turns a failed allocation into the message below instead of std::bad_alloc.
    std::unique_ptr<T[]> storage(new (std::nothrow) T[std::size_t(n > 0 ? n : 1)]);
    if (!storage) {
        std::ostringstream text;
        text << "v_allocate(): Attempt to allocate " << n * std::int64_t(sizeof(T))
             << "byte vector failed.\nTerminating program !!";
        arrayStop(text.str());
    }
    if constexpr (std::same_as<T, complex8>) {
        for (std::int64_t k = 0; k < n; ++k)
            storage[k] = complex8(0, 0);
    }
    return storage;
}

double absDiff(double a, double b) {
    return std::fabs(a - b);
}
// The modulus of the difference, so 3 + 4i against 0 counts as 5.
double absDiff(const complex8& a, const complex8& b) {
    return std::abs(a - b);
}
// The subtraction is done in double because it can leave the int range: 2147483647 and -1 differ
// by 2147483648.
double absDiff(int a, int b) {
    return std::fabs(double(a) - double(b));
}

} // namespace

template <class T> Array<T>::Array() = default;

// The constructors go through allocate, whose ownership checks pass on a fresh object. Bounds are
// inclusive, so (0, 9) makes ten elements.
template <class T> Array<T>::Array(int l1, int u1) {
    allocate(l1, u1);
}
template <class T> Array<T>::Array(int l1, int u1, int l2, int u2) {
    allocate(l1, u1, l2, u2);
}
template <class T> Array<T>::Array(int l1, int u1, int l2, int u2, int l3, int u3) {
    allocate(l1, u1, l2, u2, l3, u3);
}
template <class T> Array<T>::Array(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4) {
    allocate(l1, u1, l2, u2, l3, u3, l4, u4);
}

template <class T>
Array<T>::Array(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5) {
    allocate(l1, u1, l2, u2, l3, u3, l4, u4, l5, u5);
}
// The constraint restricts callers to double; the test in the body keeps the definition well
// formed for the other element types as well.
template <class T> Array<T>::Array(const ArrayDefinition& definition) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        allocate(definition);
    }
}

// noexcept(false) allows a stop raised here to leave the destructor. While an earlier stop is
// unwinding the checks are skipped, since those arrays had no chance to be undefined; owned
// storage is still freed by storage_.
template <class T> Array<T>::~Array() noexcept(false) {
    if (unwindingAfterStop()) return;
    // The owner test has to come first: an owner also has a non-null data_ and would otherwise be
    // reported as a pointer that is still defined.
    if (owns_) arrayStop("Array::~Array(): Memory leak detected !!");
    if (data_ != nullptr) arrayStop("Array::~Array(): Pointer is still defined !!");
    if (viewCount_ > 0) arrayStop("Array::~Array(): Internal data corruption !!");
}

// Copies values and leaves the bounds alone. Just the total sizes must agree, so a 2 x 3 array can
// be assigned to one of 6 elements; on a view the values land in the target's storage.
// Self-assignment skips the copy, whose ranges must not start at the same place.
template <class T> Array<T>& Array<T>::operator=(const Array& other) {
    if (other.size_ != size_ || !other.hasData() || !hasData()) {
        arrayStop("Array::operator=Array: Incompatible array sizes.");
    }
    if (&other != this) std::copy(other.data_, other.data_ + size_, data_);
    return *this;
}

// Requires a view, as targetCounter_ is dereferenced unchecked. The pointer leads into the target
// object itself, so a viewed array must stay at its address until its views have ended.
template <class T> void Array<T>::endView() {
    --*targetCounter_;
    targetCounter_ = nullptr;
    data_ = nullptr;
    origin_ = nullptr;
}

// The way back to an empty array for owners and views alike, and the step that lets the destructor
// pass. A view just lets go of its target; an owner frees its storage, which is why it is refused
// while views still point into it.
template <class T> void Array<T>::undefine() {
    if (viewCount_ > 0) {
        arrayStop("Array::undefine(): Array is a subarray or pointer target !! (ref=" +
                  std::to_string(viewCount_) + ")");
    }
    if (isView()) endView();
    if (owns_) {
        storage_.reset();
        owns_ = false;
        data_ = nullptr;
        origin_ = nullptr;
    }
    reset();
    for (int& s : stride_)
        s = -1;
}

// An owner has to be undefined before it gets new storage or a target, so data are not dropped
// silently. A view passes this test, and the callers detach it themselves.
template <class T> void Array<T>::refuseOwnerOrViewed(const char* op) const {
    if (owns_) arrayStop(op, ": Array has already been allocated !!");
    if (viewCount_ > 0) arrayStop(op, ": Array is a subarray or pointer target !!");
}

// Turns a view loose before it gets storage of its own, so the old target's counter does not stay
// raised.
template <class T> void Array<T>::makeOwner(const char* op) {
    refuseOwnerOrViewed(op);
    if (isView()) endView();
}

// Shared by the fixed-size allocation overloads: checks, bounds already in the tables, then storage.
#define SQ_ALLOCATE(op, n)                                                                                   \
    do {                                                                                                     \
        makeOwner(op);                                                                                       \
        init(n);                                                                                             \
        storage_ = v_allocate<T>(size_);                                                                     \
        owns_ = true;                                                                                        \
        data_ = storage_.get();                                                                              \
        origin_ = data_ + base_;                                                                             \
    } while (false)

// makeOwner is called here before setBounds, so that a refused call leaves the bounds as they
// were; its second run inside the macro then finds nothing left to do. The macro's order matters:
// init() supplies the size for the storage and the base_ for origin_.
template <class T> void Array<T>::allocate(int l1, int u1) {
    makeOwner("Array::allocate(1D)");
    setBounds(1, l1, u1);
    SQ_ALLOCATE("Array::allocate(1D)", 1);
}
template <class T> void Array<T>::allocate(int l1, int u1, int l2, int u2) {
    makeOwner("Array::allocate(2D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    SQ_ALLOCATE("Array::allocate(2D)", 2);
}
template <class T> void Array<T>::allocate(int l1, int u1, int l2, int u2, int l3, int u3) {
    makeOwner("Array::allocate(3D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    SQ_ALLOCATE("Array::allocate(3D)", 3);
}
template <class T> void Array<T>::allocate(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4) {
    makeOwner("Array::allocate(4D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    SQ_ALLOCATE("Array::allocate(4D)", 4);
}
template <class T>
void Array<T>::allocate(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5) {
    makeOwner("Array::allocate(5D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    setBounds(5, l5, u5);
    SQ_ALLOCATE("Array::allocate(5D)", 5);
}
template <class T> void Array<T>::allocate(const ArrayDefinition& definition) {
    makeOwner("Array::allocate(ArrayDef)");
    if (!definition.isDefined()) arrayStop("Array::allocate(ArrayDef)", ": Undefined ArrayDefinition !!");
    const int n = definition.dimensions();
    // The bounds go through a local copy because the definition may be the one inside this array,
    // which setBounds overwrites. Dimension d uses slots 2d - 2 and 2d - 1, so dimension 3 sits in
    // slots 4 and 5.
    int bounds[2 * MAX_DIMENSIONS];
    for (int d = 1; d <= n; ++d) {
        bounds[2 * d - 2] = definition.lower(d);
        bounds[2 * d - 1] = definition.upper(d);
    }
    for (int d = 1; d <= n; ++d)
        setBounds(d, bounds[2 * d - 2], bounds[2 * d - 1]);
    SQ_ALLOCATE("Array::allocate(ArrayDef)", n);
}
// Expects the bounds of dimensions 1 to n to be stored already, and completes the allocation from
// them.
template <class T> void Array<T>::allocateList(int n) {
    SQ_ALLOCATE("Array::allocateList()", n);
}
#undef SQ_ALLOCATE

// Runs before storeCombined, which writes to tables of fixed length without a test of its own. Six
// dimensions plus one pass, six plus two stop.
template <class T>
void Array<T>::checkCombined(const char* op, const ArrayDefinition& definition, int extra) const {
    if (!definition.isDefined()) arrayStop(op, ": Undefined ArrayDefinition !!");
    if (definition.dimensions() + extra > MAX_DIMENSIONS) {
        arrayStop(op, ": The dimension of the resulting Array may not exceed 7!!");
    }
}

// Writes `before` ranges from bounds, then the definition's ranges, then the remaining ranges of bounds; the
// definition may be this array itself, so its bounds are copied out first.
template <class T>
void Array<T>::storeCombined(int before, const int* bounds, const ArrayDefinition& definition) {
    // Example: before = 1 with bounds 0:2 and a definition of 1:4, 1:5 gives the dimensions 0:2,
    // 1:4, 1:5. Just the bounds are written; size, strides and base_ stay outdated until the
    // caller gets to init().
    const int n = definition.dimensions();
    int copied[2 * MAX_DIMENSIONS];
    for (int d = 1; d <= n; ++d) {
        copied[2 * d - 2] = definition.lower(d);
        copied[2 * d - 1] = definition.upper(d);
    }
    for (int d = 1; d <= before; ++d)
        setBounds(d, bounds[2 * d - 2], bounds[2 * d - 1]);
    for (int d = 1; d <= n; ++d)
        setBounds(before + d, copied[2 * d - 2], copied[2 * d - 1]);
    return;
}

template <class T> void Array<T>::allocate(int l, int u, const ArrayDefinition& definition) {
    checkCombined("Array::allocate(1,ArrayDef)", definition, 1);
    // The count is read before storeCombined writes the bounds, because the definition may belong
    // to this array.
    const int n = definition.dimensions();
    const int bounds[2] = {l, u};
    storeCombined(1, bounds, definition);
    allocateList(n + 1);
}
// The additional range becomes the last dimension, so the array is a row of u - l + 1 contiguous
// blocks shaped like the definition.
template <class T> void Array<T>::allocate(const ArrayDefinition& definition, int l, int u) {
    checkCombined("Array::allocate(ArrayDef,1)", definition, 1);
    const int n = definition.dimensions();
    storeCombined(0, nullptr, definition);
    setBounds(n + 1, l, u);
    allocateList(n + 1);
}
template <class T>
void Array<T>::allocate(const ArrayDefinition& definition, int l1, int u1, int l2, int u2) {
    checkCombined("Array::allocate(ArrayDef,2)", definition, 2);
    const int n = definition.dimensions();
    storeCombined(0, nullptr, definition);
    setBounds(n + 1, l1, u1);
    setBounds(n + 2, l2, u2);
    allocateList(n + 2);
}

// First half of making a view. An existing view is detached here, so one array can be moved from
// slice to slice without undefine() in between.
template <class T> void Array<T>::beginView(const char* op, Array& target) {
    refuseOwnerOrViewed(op);
    if (isView()) endView();
    if (!target.hasData()) arrayStop(op, ": (Target) array contains no data !!");
}

// Second half; base_ must already describe the view. The immediate target's counter rises even if
// that target is a view itself, so chains of views have to be released from the far end.
template <class T> void Array<T>::finishView(Array& target, T* data) {
    data_ = data;
    origin_ = data_ + base_;
    ++target.viewCount_;
    targetCounter_ = &target.viewCount_;
}

// Checks one index that a view will hold fixed, before it is used as a pointer offset.
template <class T>
void Array<T>::checkFixedIndex(const char* op, const Array& target, int d, int index) const {
    if (index < target.lower(d) || index > target.upper(d)) {
        std::ostringstream text;
        text << op << ": Index " << index << " outside the range (" << target.lower(d) << ","
             << target.upper(d) << ") of dimension " << d << " !!";
        arrayStop(text.str());
    }
}

template <class T> void Array<T>::pointsTo(Array& target) {
    beginView("Array::pointsTo()", target);
    import(target);
    finishView(target, target.data_);
}

// Fixes the last index. In column-major order what remains is one contiguous block: for a target
// of 1:3, 1:4 and i = 3 the offset is (3 - 1) * 3 = 6, and the view covers data_[6] to data_[8].
template <class T> void Array<T>::pointsTo(Array& target, int i) {
    const char* op = "Array::pointsTo(1)";
    beginView(op, target);
    const int n = target.dimensions();
    if (n < 2) arrayStop("Array::pointsTo(1): Target dimension < 2 !!");
    checkFixedIndex(op, target, n, i);
    subimport(target, 1);
    finishView(target, target.data_ + std::ptrdiff_t(i - target.lower(n)) * target.stride(n));
}

// i belongs to the last dimension but one and j to the last. For a 2 x 3 x 4 target with bounds
// from 1, i = 2 and j = 3 give 1 * 2 + 2 * 6 = 14, the start of a view of two elements.
template <class T> void Array<T>::pointsTo(Array& target, int i, int j) {
    const char* op = "Array::pointsTo(2)";
    beginView(op, target);
    const int n = target.dimensions();
    if (n < 3) arrayStop("Array::pointsTo(2): Target dimension < 3 !!");
    checkFixedIndex(op, target, n - 1, i);
    checkFixedIndex(op, target, n, j);
    subimport(target, 2);
    finishView(target, target.data_ + std::ptrdiff_t(i - target.lower(n - 1)) * target.stride(n - 1) +
                           std::ptrdiff_t(j - target.lower(n)) * target.stride(n));
}

// i, j and k fix the last three dimensions in their stored order. The cast to std::ptrdiff_t makes
// each product pointer-wide, so a large offset is not limited to the int range.
template <class T> void Array<T>::pointsTo(Array& target, int i, int j, int k) {
    const char* op = "Array::pointsTo(3)";
    beginView(op, target);
    const int n = target.dimensions();
    if (n < 4) arrayStop("Array::pointsTo(3): Target dimension < 4 !!");
    checkFixedIndex(op, target, n - 2, i);
    checkFixedIndex(op, target, n - 1, j);
    checkFixedIndex(op, target, n, k);
    subimport(target, 3);
    finishView(target, target.data_ + std::ptrdiff_t(i - target.lower(n - 2)) * target.stride(n - 2) +
                           std::ptrdiff_t(j - target.lower(n - 1)) * target.stride(n - 1) +
                           std::ptrdiff_t(k - target.lower(n)) * target.stride(n));
}

// Narrows the last dimension and keeps the others. The view goes on using the target's indices: a
// range of 4 to 6 is addressed as 4 to 6.
template <class T> void Array<T>::pointsToRange(Array& target, int a, int b) {
    const char* op = "Array::pointsToRange()";
    beginView(op, target);
    const int n = target.dimensions();
    // An empty range is refused as well, because a must not exceed b.
    if (a > b || a < target.lower(n) || b > target.upper(n)) {
        std::ostringstream text;
        text << op << ": Range (" << a << "," << b << ") outside the range (" << target.lower(n) << ","
             << target.upper(n) << ") of the last dimension !!";
        arrayStop(text.str());
    }
    import(target);
    // The last extent enters no stride, so the imported strides stay valid and just the bounds,
    // size and base need correcting.
    lower_[n - 1] = a;
    upper_[n - 1] = b;
    size_ = (b - a + 1) * stride_[n - 1];
    // data_ moves up by as much as base_ goes down, which leaves origin_ equal to the target's.
    // With lower bound 1, stride 6 and a = 4 the two shifts are +18 and -18.
    base_ = target.base_ - (a - target.lower(n)) * stride_[n - 1];
    finishView(target, target.data_ + std::ptrdiff_t(a - target.lower(n)) * stride_[n - 1]);
}

template <class T>
template <class U>
void Array<T>::pointsTo(Array<Matrix3>& target) requires std::same_as<U, double> {
    // Shows an array of Matrix3 as doubles with two leading 3 x 3 dimensions: a target of 1:10
    // becomes 1:3, 1:3, 1:10 with 90 elements. beginView and finishView take an array of the same
    // element type, so their steps are written out here.
    const char* op = "Array::pointsTo(Vector)";
    refuseOwnerOrViewed(op);
    if (isView()) endView();
    if (!target.hasData()) arrayStop(op, ": (Target) array contains no data !!");
    const int n = target.dimensions();
    // Two dimensions are added and seven are the limit.
    if (n > 5) arrayStop(op, ": Target dimension > 5 !!");
    setBounds(1, 1, 3);
    setBounds(2, 1, 3);
    for (int d = 1; d <= n; ++d)
        setBounds(d + 2, target.lower(d), target.upper(d));
    init(n + 2);
    // Relies on Matrix3 being nine contiguous doubles without padding.
    data_ = reinterpret_cast<double*>(target.data_);
    origin_ = data_ + base_;
    ++target.viewCount_;
    targetCounter_ = &target.viewCount_;
}

// Gives the existing data new bounds without moving them. The caller has stored the bounds
// already; a reshaped view leaves its target's own bounds alone.
template <class T> void Array<T>::reshapeList(int n) {
    if (!hasData()) arrayStop("Array::reshapeList()", ": (Target) array contains no data !!");
    // The product is formed in 64 bits so that a wrapped int cannot match by accident: 65536 *
    // 65536 would wrap to 0.
    std::int64_t product = 1;
    for (int d = 0; d < n; ++d)
        product *= std::int64_t(upper_[d]) - lower_[d] + 1;
    if (product != size_) {
        std::ostringstream text;
        text << "Reshape in Array: Sizes do not match !!\nOld size:  " << size_ << "\nNew size:  " << product;
        arrayStop(text.str());
    }
    init(n);
    // base_ depends on the new bounds, so origin_ has to follow although data_ is unchanged.
    origin_ = data_ + base_;
}

// The fixed-size reshapes check for data under their own name before the bounds are written.
#define SQ_RESHAPE_CHECK(op)                                                                                 \
    if (!hasData()) arrayStop(op, ": (Target) array contains no data !!")

template <class T> void Array<T>::reshape(int l1, int u1) {
    SQ_RESHAPE_CHECK("Array::reshape(1D)");
    setBounds(1, l1, u1);
    reshapeList(1);
}
template <class T> void Array<T>::reshape(int l1, int u1, int l2, int u2) {
    SQ_RESHAPE_CHECK("Array::reshape(2D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    reshapeList(2);
}
template <class T> void Array<T>::reshape(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4) {
    SQ_RESHAPE_CHECK("Array::reshape(4D)");
    setBounds(1, l1, u1);
    setBounds(2, l2, u2);
    setBounds(3, l3, u3);
    setBounds(4, l4, u4);
    reshapeList(4);
}
template <class T> void Array<T>::reshape(const ArrayDefinition& definition) {
    SQ_RESHAPE_CHECK("Array::reshape");
    if (!definition.isDefined()) arrayStop("Array::reshape", ": Undefined ArrayDefinition !!");
    storeCombined(0, nullptr, definition);
    reshapeList(definition.dimensions());
}
// Splits the data into blocks shaped like the definition: 24 elements with a definition of 1:6 and
// the range 1:4 become a 6 x 4 array.
template <class T> void Array<T>::reshape(const ArrayDefinition& definition, int l, int u) {
    checkCombined("Array::reshape(ArrayDef,1)", definition, 1);
    const int n = definition.dimensions();
    storeCombined(0, nullptr, definition);
    setBounds(n + 1, l, u);
    reshapeList(n + 1);
}
template <class T> void Array<T>::reshape(const ArrayDefinition& definition, int l1, int u1, int l2, int u2) {
    checkCombined("Array::reshape(ArrayDef,2)", definition, 2);
    const int n = definition.dimensions();
    storeCombined(0, nullptr, definition);
    setBounds(n + 1, l1, u1);
    setBounds(n + 2, l2, u2);
    reshapeList(n + 2);
}
// Here the two ranges come first and so vary fastest in memory, followed by the dimensions of the
// definition.
template <class T> void Array<T>::reshape(int l1, int u1, int l2, int u2, const ArrayDefinition& definition) {
    checkCombined("Array::reshape(2,ArrayDef)", definition, 2);
    const int bounds[4] = {l1, u1, l2, u2};
    storeCombined(2, bounds, definition);
    reshapeList(definition.dimensions() + 2);
}
#undef SQ_RESHAPE_CHECK

template <class T> T Array<T>::dot(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>) {
    if constexpr (!std::same_as<T, Matrix3>) {
        // Total sizes are compared, not shapes, so a matrix can be combined with a vector of equal
        // length.
        if (a.size_ != b.size_) arrayStop("Array::dot: Incompatible array sizes.");
        if constexpr (std::same_as<T, double>) {
            return dot_r(a.size_, a.data_, b.data_);
        } else if constexpr (std::same_as<T, complex8>) {
            return dot_c(a.size_, a.data_, b.data_);
        } else {
            T sum = 0;
            for (int k = 0; k < a.size_; ++k)
                sum += a.data_[k] * b.data_[k];
            return sum;
        }
    } else {
        // Does not return, which is why this branch needs no return value.
        detail::excludedElementType("Array::dot");
    }
}

// Sum of the absolute differences: (1, 5) against (2, 3) gives 1 + 2 = 3.
template <class T>
double Array<T>::delta1(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>) {
    if constexpr (!std::same_as<T, Matrix3>) {
        if (a.size_ != b.size_) arrayStop("Array::delta1: Incompatible array sizes.");
        double sum = 0;
        for (int k = 0; k < a.size_; ++k)
            sum += absDiff(a.data_[k], b.data_[k]);
        return sum;
    } else {
        detail::excludedElementType("Array::delta1");
    }
}

template <class T>
double Array<T>::deltaMax(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>) {
    if constexpr (!std::same_as<T, Matrix3>) {
        if (a.size_ != b.size_) arrayStop("Array::deltaMax: Incompatible array sizes.");
        // Starting from zero, two empty arrays have the distance 0.
        double largest = 0;
        for (int k = 0; k < a.size_; ++k) {
            // A difference that is not a number makes the whole measure not a number: no limit is met by it.
            const double d = absDiff(a.data_[k], b.data_[k]);
            // Needs its own test because std::max(largest, d) compares largest < d, which is false
            // for a NaN, and would drop it.
            if (std::isnan(d)) return d;
            largest = std::max(largest, d);
        }
        return largest;
    } else {
        detail::excludedElementType("Array::deltaMax");
    }
}

template <class T>
void Array<T>::print(int perLine, int count, bool header) const requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        if (header) ArrayDefinition::print();
        if (!hasData()) return;
        // A count of zero or less, or one beyond the size, prints the whole array.
        const int n = count <= 0 || count > size_ ? size_ : count;
        std::ostream& os = out::stream();
        if (perLine <= 1) {
            for (int k = 0; k < n; ++k)
                os << data_[k] << "\n";
        } else {
            for (int k = 0; k < n; ++k) {
                os << data_[k] << " \t";
                // Ends a line after each perLine values and after the last one: five values at
                // three per line give lines of three and two.
                if ((k + 1) % perLine == 0 || k + 1 == n) os << "\n";
            }
        }
        out::flush();
    }
}

// ---- Dense matrix operations ----

template <class T>
void Array<T>::checkMatrixOperands(const char* op, const char* otherName, int n, const T* x,
                                   const T* y) const {
    // The shared entry test of the matrix-vector members. x and y must differ because y is written
    // while x is still being read.
    if (nDim_ != 2) arrayStop(op, ": Array is not a matrix.");
    if (x == y) arrayStop(std::string(op) + ": Argument " + otherName + " are the same.");
    if (extent(1) != extent(2)) arrayStop(op, ": Matrix is not square.");
    if (n != extent(1)) arrayStop(op, ": Incorrect size input vectors. Incompatible input array size.");
}

// Overwrites y with A x, A^T x or, for complex values, the conjugated forms; the zero factor
// discards y's old content. The conjugate flag has no effect on real and integer arrays.
template <class T> void Array<T>::linmul(const int& n, const T* x, T* y, bool transpose, bool conjugate) {
    checkMatrixOperands("Array::linmul()", "x and y", n, x, y);
    const int rows = extent(1);
    const int cols = extent(2);
    if constexpr (std::same_as<T, double>) {
        const double one = 1, zero = 0;
        const int flag = transpose ? 1 : 0;
        dense_dgemv(rows, cols, one, data_, x, zero, y, flag);
    } else if constexpr (std::same_as<T, complex8>) {
        const complex8 one(1, 0), zero(0, 0);
        // Conjugation without transposition has a routine of its own, as the BLAS matrix-vector
        // product offers just plain, transposed and conjugate-transposed.
        if (conjugate && !transpose) {
            dense_zgemv_conj(rows, cols, one, data_, x, zero, y);
        } else {
            const int mode = transpose ? (conjugate ? 2 : 1) : 0;
            dense_zgemv(rows, cols, one, data_, x, zero, y, mode);
        }
    } else if constexpr (std::same_as<T, int>) {
        // y is cleared first because the loops add to it column by column. The matrix with rows
        // (1, 2) and (3, 4) is stored as 1, 3, 2, 4; with x = (1, 1) it gives y = (3, 7), and
        // transposed (4, 6).
        for (int i = 0; i < rows; ++i)
            y[i] = 0;
        for (int j = 0; j < cols; ++j) {
            for (int i = 0; i < rows; ++i) {
                if (transpose) {
                    y[j] += data_[i + std::ptrdiff_t(j) * rows] * x[i];
                } else {
                    y[i] += data_[i + std::ptrdiff_t(j) * rows] * x[j];
                }
            }
        }
    } else {
        arrayStop("Array::linmul(): Not defined for arrays of Matrix3.");
    }
}

// The matrix values take no part: after the operand checks x becomes a copy of b, so this acts as
// the identity.
template <class T> void Array<T>::appsolve(const int& n, const T* b, T* x) {
    checkMatrixOperands("Array::appsolve()", "x and b", n, b, x);
    std::copy(b, b + n, x);
}

template <class T>
int Array<T>::checkGemmOperands(const Array& A, const Array& X, bool transA, bool transX) const {
    // Checks Y = op(A) op(X), with Y this array, and returns the inner dimension. Example: A of 2
    // x 3 and a transposed X of 4 x 3 need Y to be 2 x 4 and return 3.
    const std::string suffix = " Incompatible input array size.";
    if (nDim_ != 2) arrayStop("Array::blas_gemm: Array is not a matrix.");
    if (A.nDim_ != 2) arrayStop("Array::blas_gemm: Argument A is not a matrix.");
    if (X.nDim_ != 2) arrayStop("Array::blas_gemm: Argument X is not a matrix.");
    // The result must not share storage with an input, since the product is written while the
    // inputs are still being read.
    if (data_ == A.data_) arrayStop("Array::blas_gemm: Array and argument A are the same.");
    if (data_ == X.data_) arrayStop("Array::blas_gemm: Array and argument X are the same.");
    const int rowY = extent(1), colY = extent(2);
    const int rowA = A.extent(1), colA = A.extent(2);
    const int rowX = X.extent(1), colX = X.extent(2);
    if (!transA && rowY != rowA) arrayStop("Array::blas_gemm(row_y-row_a mismatch):" + suffix);
    if (transA && rowY != colA) arrayStop("Array::blas_gemm(row_y-col_a mismatch):" + suffix);
    if (!transX && colY != colX) arrayStop("Array::blas_gemm(col_y-col_x mismatch):" + suffix);
    if (transX && colY != rowX) arrayStop("Array::blas_gemm(col_y-row_x mismatch):" + suffix);
    if (!transA && !transX && colA != rowX) arrayStop("Array::blas_gemm(NN, col_a-row_x mismatch):" + suffix);
    if (transA && !transX && rowA != rowX) arrayStop("Array::blas_gemm(TN, row_a-row_x mismatch):" + suffix);
    if (!transA && transX && colA != colX) arrayStop("Array::blas_gemm(NT, col_a-col_x mismatch):" + suffix);
    if (transA && transX && rowA != colX) arrayStop("Array::blas_gemm(TT, row_a-col_x mismatch):" + suffix);
    return transX ? colX : rowX;
}

template <class T>
void Array<T>::blas_gemm(const complex8& alpha, const Array& A, const Array& X, const complex8& beta,
                         int transA, int transX) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        // transA and transX are integers here because the complex product may be asked for more
        // than one kind of transposition; for the dimensions each nonzero value means swapped.
        const int K = checkGemmOperands(A, X, transA != 0, transX != 0);
        dense_zgemm(transA, transX, extent(1), extent(2), K, alpha, A.data_, A.extent(1), X.data_,
                    X.extent(1), beta, data_, extent(1));
    }
}

template <class T>
void Array<T>::blas_gemm(double alpha, const Array& A, const Array& X, double beta, bool transA,
                         bool transX) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        // The leading dimensions passed below are the stored row counts of A and X, whatever the
        // transposition flags say.
        const int K = checkGemmOperands(A, X, transA, transX);
        dense_dgemm(transA, transX, extent(1), extent(2), K, alpha, A.data_, A.extent(1), X.data_,
                    X.extent(1), beta, data_, extent(1));
    }
}

template <class T>
void Array<T>::blas_ger(const complex8& alpha, const Array& x, const Array& y,
                        bool plain) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        const std::string suffix = " Incompatible input array size.";
        if (nDim_ != 2) arrayStop("Array::blas_ger: Array is not a matrix.");
        const int m = extent(1), n = extent(2);
        // x and y count by their total sizes, so they may have several dimensions.
        if (x.size_ != m) arrayStop("Array::blas_ger(size of x incorrect):" + suffix);
        if (y.size_ != n) arrayStop("Array::blas_ger(size of y incorrect):" + suffix);
        for (int j = 0; j < n; ++j) {
            // Adds alpha x y^H, or alpha x y^T when plain is set. With alpha = 1, x = (1, i) and a
            // single y = i the factor is -i, and the column grows by (-i, 1).
            const complex8 t = alpha * (plain ? y.data_[j] : std::conj(y.data_[j]));
            complex8* column = data_ + std::ptrdiff_t(j) * m;
            for (int i = 0; i < m; ++i)
                column[i] += t * x.data_[i];
        }
    }
}

template <class T>
int Array<T>::symDiagonalize(Array<double>& E, Array& Z, int lo, int hi, double abstol, int verbosity,
                             bool rrr) requires(std::same_as<T, double> || std::same_as<T, complex8>) {
    if constexpr (std::same_as<T, double> || std::same_as<T, complex8>) {
        // Computes eigenpairs lo to hi, counted from 1, into E and Z, and puts the matrix back
        // afterwards. Rejected arguments stop the program, and the return value is the constant 0.
        if (verbosity > 0) {
            out::line(rrr ? "Solving dense hermitian eigenvalue problem (RRR solver)..."
                          : "Solving dense hermitian eigenvalue problem (standard solver)...");
        }
        if (nDim_ != 2) arrayStop("Array::symDiagonalize: Array is not a matrix.");
        const int n = extent(1);
        if (extent(2) != n) arrayStop("Array::symDiagonalize: Matrix is not quadratic.");
        if (lo < 1 || hi < lo || hi > n) arrayStop("Array::symDiagonalize: Invalid eigenvalue interval.");
        // lo = 3 and hi = 7 give m = 5, so E needs 5 entries and Z needs 5 n.
        const int m = hi - lo + 1;
        if (!E.hasData() || E.size() < m)
            arrayStop("Array::symDiagonalize: Array for eigenvalues too small.");
        if (!Z.hasData() || Z.size() < std::int64_t(m) * n) {
            arrayStop("Array::symDiagonalize: Array for eigenvectors too small.");
        }
        // Eigenvectors are stored n values apart, so another first extent would shear the columns
        // of Z.
        if (Z.extent(1) != n)
            arrayStop("Array::symDiagonalize: Incorrect leading dimension of eigenvector array.");

        // The solver overwrites the lower triangle; the upper triangle and the diagonal's real parts are the
        // input.
        std::unique_ptr<double[]> diagonal(new double[std::size_t(n)]);
        auto at = [&](int i, int j) -> T& { return data_[i + std::ptrdiff_t(j) * n]; };
        // Rebuilds the lower triangle from the upper one. It runs before the solve to make the
        // input exactly hermitian, and after it to undo the overwriting.
        auto mirror = [&]() {
            for (int j = 1; j < n; ++j) {
                for (int i = 0; i < j; ++i) {
                    if constexpr (std::same_as<T, complex8>) {
                        at(j, i) = std::conj(at(i, j));
                    } else {
                        at(j, i) = at(i, j);
                    }
                }
            }
        };
        for (int i = 0; i < n; ++i) {
            // The diagonal has no second copy in the upper triangle, so it is saved separately. An
            // imaginary part on it is dropped for good.
            diagonal[i] = std::real(at(i, i));
            at(i, i) = T(diagonal[i]);
        }
        mirror();
        // Has n slots although m values are wanted: LAPACK's interval solvers ask for an
        // eigenvalue array of the full order.
        std::unique_ptr<double[]> values(new double[std::size_t(n)]);
        const int found = lapack_diagonalize(n, data_, lo, hi, abstol, values.get(), Z.data(), rrr);
        // Bounded by both counts; if fewer values are found, the rest of E keeps its earlier
        // content.
        for (int k = 0; k < found && k < m; ++k)
            E[k] = values[k];
        // The diagonal is put back from the saved copy, and mirror() then restores the lower
        // triangle.
        for (int i = 0; i < n; ++i)
            at(i, i) = T(diagonal[i]);
        mirror();

        if (verbosity == 2) {
            std::ostringstream line;
            line.precision(out::stream().precision());
            line << "    " << E(E.lower(1)) << "  ...  " << E[m - 1];
            out::line(line.str());
        } else if (verbosity > 2) {
            // print cuts the count n down to the size of E, so a short eigenvalue array is printed
            // whole.
            E.print(3, n, false);
        }
        return 0;
    } else {
        detail::excludedElementType("Array::symDiagonalize");
    }
}

// ---- Binary array files ----

namespace {

// First bytes of the header. loadBinary compares against the same numbers written out as literals,
// so the two places have to change together.
constexpr unsigned char FILE_BYTES[3] = {4, 4, 8};
constexpr std::int32_t FILE_TAG = 0x00515340; // "@SQ\0" read as a little-endian 32-bit integer

void checkFileName(const char* op, const char* fileName) {
    // The null test must come first, because the next line reads the first character.
    if (fileName == nullptr) arrayStop(op, ": Undefined filename !!");
    if (fileName[0] == '\0') arrayStop(op, ": Empty filename !!");
}

// The stop for a file that could not be opened: its own line names no file, so the next line names it with
// the system's reason (a folder without write permission, a folder of that name).
[[noreturn]] void couldNotOpen(const char* op, const char* fileName) {
    // Saved at once, since building the message can change errno.
    const int openErrno = errno;
    arrayStop(std::string(op) + ": Could not open file !!\nNote: - The file is '" + fileName + "' (" +
              std::strerror(openErrno) + ").");
}

} // namespace

// Layout: three bytes, the tag, the array definition, then size_ doubles in memory order and the
// machine's own byte order.
template <class T> void Array<T>::saveBinary(const char* fileName) const requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        const char* op = "Array::saveBinary()";
        checkFileName(op, fileName);
        std::FILE* file = std::fopen(fileName, "wb");
        if (file == nullptr) couldNotOpen(op, fileName);
        bool written =
            std::fwrite(FILE_BYTES, 1, 3, file) == 3 && std::fwrite(&FILE_TAG, sizeof FILE_TAG, 1, file) == 1;
        if (!isDefined()) {
            // writeBinary stops on an undefined definition; the header alone is not left behind as a file.
            std::fclose(file);
            std::error_code ignored;
            // The test for a regular file keeps a device or pipe given as the name from being
            // removed; the error_code form does not throw.
            if (std::filesystem::is_regular_file(fileName, ignored)) std::remove(fileName);
            writeBinary(nullptr);
        }
        // writeBinary stands on the left so that it is called even if the header failed; the
        // earlier failure is still carried along in written.
        written = writeBinary(file) && written;
        written =
            written && std::fwrite(data_, sizeof(double), std::size_t(size_), file) == std::size_t(size_);
        // Taken before fclose, which may set errno itself. If it is zero, the message falls back
        // on the value that fclose left.
        const int writeErrno = errno;
        // Buffered data may reach the disk as late as here, so a full disk can show up first in
        // the result of fclose.
        written = (std::fclose(file) == 0) && written;
        if (!written) {
            // A file cut short must not stay behind as if it held the array.
            std::error_code ignored;
            if (std::filesystem::is_regular_file(fileName, ignored)) std::remove(fileName);
            std::ostringstream text;
            text << op << ": Could not write file '" << fileName << "' ("
                 << std::strerror(writeErrno ? writeErrno : errno) << ") !!";
            arrayStop(text.str());
        }
    }
}

// Fills an empty array, which then becomes an owner, or an owner of equal size. Header and
// definition are checked before this array is changed.
template <class T> void Array<T>::loadBinary(const char* fileName) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        const char* op = "Array::loadBinary()";
        if (hasData() && !owns_) arrayStop(op, ": Load into pointer not allowed !!");
        checkFileName(op, fileName);
        std::FILE* file = std::fopen(fileName, "rb");
        if (file == nullptr) couldNotOpen(op, fileName);
        // Closes the file on each way out of the function, including a stop that unwinds.
        struct Closer {
            std::FILE* f;
            ~Closer() { std::fclose(f); }
        } closer{file};
        unsigned char bytes[3] = {};
        std::int32_t tag = 0;
        // A file written in the other byte order fails here as well, since its tag reads back
        // reversed.
        if (std::fread(bytes, 1, 3, file) != 3 || std::fread(&tag, sizeof tag, 1, file) != 1 ||
            bytes[0] != 4 || bytes[1] != 4 || bytes[2] != 8 || tag != FILE_TAG) {
            arrayStop(op, ": Incompatible file type !!");
        }
        // Kept for the messages' sake and for the comparison below, which needs the size from
        // before the import.
        const int oldSize = size_;
        // Read into a separate definition so that damaged bounds do not reach this array.
        ArrayDefinition read;
        if (!read.readBinary(file) || !read.isConsistent()) {
            arrayStop(std::string(op) + ": Invalid array definition in file '" + fileName + "' !!");
        }
        // Just the total size has to match: an owner of 2 x 6 may load a 3 x 4 file and takes over
        // its bounds.
        if (owns_ && read.size() != oldSize) arrayStop(op, ": Incompatible file size !!");
        import(read);
        if (!owns_) {
            storage_ = v_allocate<double>(size_);
            owns_ = true;
            data_ = storage_.get();
        }
        // Needed for an existing owner too, because the imported bounds bring a new base_.
        origin_ = data_ + base_;
        if (std::fread(data_, sizeof(double), std::size_t(size_), file) != std::size_t(size_)) {
            arrayStop(std::string(op) + ": File '" + fileName + "' ends before all values are read !!");
        }
    }
}

// The member bodies are defined here and not in the header, so these instantiations decide which
// element types can be linked.
template class Array<double>;
template class Array<complex8>;
template class Array<int>;
template class Array<Matrix3>;
// A member template is not covered by the instantiation of its class and needs this line of its
// own.
template void Array<double>::pointsTo<double>(Array<Matrix3>& target);

[[noreturn]] void detail::excludedElementType(const char* member) {
    arrayStop(std::string(member) + ": not defined for this element type.");
}

} // namespace semquill
