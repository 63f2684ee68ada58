// Array: the container of every numerical table of semquill (grids of potentials and densities, coordinate
// tables, dense matrices, eigenvector blocks, stencils, the index tables of the sparse matrices).
//
// Vocabulary. An array has one to seven dimensions, each with its own inclusive index range, first index
// fastest (ArrayDefinition). It is in one of three states: empty (no data), owner (storage allocated by it)
// or view (it points into the storage of another array, its target). Views are counted: every target knows
// how many arrays view it, and a viewed array can be neither released nor re-allocated nor re-pointed. A view
// is always one contiguous run of its target's storage (views fix trailing indices or narrow the last one),
// so positional loops over size() elements are valid for views too.
//
// Lifetime is explicit: every array is released with undefine() before it is destroyed. Destroying an array
// that still owns storage, is a view or is viewed stops the program; breaking any other rule of this class
// stops it too (the fatal stop of driver/fatal.hpp). While an earlier stop unwinds, the destructor stays
// silent.
//
// Element types: double, complex8, int and Matrix3. Indexed access is a multiply-add per index on the origin
// pointer (where the element with all indices 0 would lie), without checks; checkBounds() serves diagnosis.
#pragma once

#include <concepts>
#include <memory>

#include "numerics/array_definition.hpp"
#include "numerics/linear_operator.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

template <class T> class Array : public ArrayDefinition, public LinearOperator<T> {
  public:
    // An empty array.
    Array();
    // Owners over explicit ranges, pairs in dimension order.
    Array(int l1, int u1);
    Array(int l1, int u1, int l2, int u2);
    Array(int l1, int u1, int l2, int u2, int l3, int u3);
    Array(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4);
    Array(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5);
    // An owner over the index space of definition (values not initialised, not copied).
    explicit Array(const ArrayDefinition& definition) requires std::same_as<T, double>;
    // Only checks the lifetime rules; it never releases anything itself.
    ~Array() noexcept(false) override;

    Array(const Array&) = delete;
    // Copies size() elements in storage order from an array of equal size; the index space stays as it is.
    Array& operator=(const Array& other);

    // Makes the array empty: ends its view or releases its storage. Stops when the array is viewed.
    void undefine();

    // Owned storage over a new index space (a view the array still holds is ended first).
    void allocate(int l1, int u1);
    void allocate(int l1, int u1, int l2, int u2);
    void allocate(int l1, int u1, int l2, int u2, int l3, int u3);
    void allocate(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4);
    void allocate(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4, int l5, int u5);
    void allocate(const ArrayDefinition& definition);
    void allocate(int l, int u, const ArrayDefinition& definition);
    void allocate(const ArrayDefinition& definition, int l, int u);
    void allocate(const ArrayDefinition& definition, int l1, int u1, int l2, int u2);
    // The bounds already written (setBounds) into the first n entries.
    void allocateList(int n);

    // Views into target's storage.
    void pointsTo(Array& target);
    // The last index fixed at i; the last two at (i, j); the last three at (i, j, k).
    void pointsTo(Array& target, int i);
    void pointsTo(Array& target, int i, int j);
    void pointsTo(Array& target, int i, int j, int k);
    // The whole target with its last range narrowed to a..b.
    void pointsToRange(Array& target, int a, int b);
    // A double view of an array of matrices: (1..3, 1..3) followed by the target's ranges; element (i, j,
    // ...) is the entry in row j, column i of the matrix at (...). A member template, so that an array of
    // matrices, whose pointsTo(Array&) has the same signature, does not get a second definition of it.
    template <class U = T> void pointsTo(Array<Matrix3>& target) requires std::same_as<U, double>;

    // The same storage under a new index space of equal size.
    void reshape(int l1, int u1);
    void reshape(int l1, int u1, int l2, int u2);
    void reshape(int l1, int u1, int l2, int u2, int l3, int u3, int l4, int u4);
    void reshape(const ArrayDefinition& definition);
    void reshape(const ArrayDefinition& definition, int l, int u);
    void reshape(const ArrayDefinition& definition, int l1, int u1, int l2, int u2);
    void reshape(int l1, int u1, int l2, int u2, const ArrayDefinition& definition);
    void reshapeList(int n);

    // Element access by indices (no range check) and by storage position 0..size()-1.
    T& operator()(int i) { return origin_[i]; }
    const T& operator()(int i) const { return origin_[i]; }
    T& operator()(int i, int j) { return origin_[i + std::ptrdiff_t(j) * stride_[1]]; }
    const T& operator()(int i, int j) const { return origin_[i + std::ptrdiff_t(j) * stride_[1]]; }
    T& operator()(int i, int j, int k) { return origin_[offset(i, j, k)]; }
    const T& operator()(int i, int j, int k) const { return origin_[offset(i, j, k)]; }
    T& operator()(int i, int j, int k, int l) {
        return origin_[offset(i, j, k) + std::ptrdiff_t(l) * stride_[3]];
    }
    const T& operator()(int i, int j, int k, int l) const {
        return origin_[offset(i, j, k) + std::ptrdiff_t(l) * stride_[3]];
    }
    T& operator[](int k) { return data_[k]; }
    const T& operator[](int k) const { return data_[k]; }

    T* data() { return data_; }
    const T* data() const { return data_; }
    bool hasData() const { return data_ != nullptr; }
    bool ownsStorage() const { return owns_; }
    bool isView() const { return targetCounter_ != nullptr; }
    int viewCount() const { return viewCount_; }

    // Inner product over all storage positions (conjugating the first factor for complex8), the sum and the
    // largest of the absolute element differences (not a number when one difference is); the arrays must
    // have equal sizes.
    static T dot(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>);
    static double delta1(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>);
    static double deltaMax(const Array& a, const Array& b) requires(!std::same_as<T, Matrix3>);

    // The first count elements (all when count <= 0 or > size()), perLine values per line, each followed by
    // " \t"; with header the definition first.
    void print(int perLine, int count, bool header) const requires std::same_as<T, double>;

    // Dense matrix operations: the first index is the row, the second the column.
    void linmul(const int& n, const T* x, T* y, bool transpose, bool conjugate) override;
    void appsolve(const int& n, const T* b, T* x) override;
    // this := alpha opA(A) opX(X) + beta this; trans codes 0 "N", 2 "C", other "T".
    void blas_gemm(const complex8& alpha, const Array& A, const Array& X, const complex8& beta, int transA,
                   int transX) requires std::same_as<T, complex8>;
    // The real product, with transposes where the flags are set.
    void blas_gemm(double alpha, const Array& A, const Array& X, double beta, bool transA,
                   bool transX) requires std::same_as<T, double>;
    // this := this + alpha x y^T with plain set (as zgeru), this + alpha x y^H with it clear (as zgerc).
    void blas_ger(const complex8& alpha, const Array& x, const Array& y,
                  bool plain) requires std::same_as<T, complex8>;
    // Eigenvalues lo..hi (1-based, ascending) into E and their eigenvectors as columns of Z, of the Hermitian
    // matrix whose upper triangle this array holds. On return the array is that Hermitian matrix. Returns 0.
    int symDiagonalize(Array<double>& E, Array& Z, int lo, int hi, double abstol, int verbosity,
                       bool rrr) requires(std::same_as<T, double> || std::same_as<T, complex8>);

    // The binary array file: three bytes 4, 4, 8, the tag "@SQ\0", the definition, the values.
    void saveBinary(const char* fileName) const requires std::same_as<T, double>;
    void loadBinary(const char* fileName) requires std::same_as<T, double>;

  private:
    std::ptrdiff_t offset(int i, int j, int k) const {
        return i + std::ptrdiff_t(j) * stride_[1] + std::ptrdiff_t(k) * stride_[2];
    }
    void refuseOwnerOrViewed(const char* op) const;
    void endView();
    void makeOwner(const char* op);
    void beginView(const char* op, Array& target);
    void finishView(Array& target, T* data);
    void checkFixedIndex(const char* op, const Array& target, int d, int index) const;
    void checkCombined(const char* op, const ArrayDefinition& definition, int extra) const;
    void storeCombined(int before, const int* bounds, const ArrayDefinition& definition);
    void checkMatrixOperands(const char* op, const char* otherName, int n, const T* x, const T* y) const;
    // The operand checks of blas_gemm; returns the inner dimension.
    int checkGemmOperands(const Array& A, const Array& X, bool transA, bool transX) const;

    T* data_ = nullptr;
    T* origin_ = nullptr;
    int* targetCounter_ = nullptr;
    int viewCount_ = 0;
    bool owns_ = false;
    std::unique_ptr<T[]> storage_;

    template <class> friend class Array;
};

extern template class Array<double>;
extern template class Array<complex8>;
extern template class Array<int>;
extern template class Array<Matrix3>;
extern template void Array<double>::pointsTo<double>(Array<Matrix3>& target);

// Ends the view an array holds when the scope of this guard ends, on every way out of it. Declared after
// the view, it serves views of arrays that outlive the scope: a stop that unwinds past a plain view leaves
// the view's destructor silent, so the target would still count it, and the target's owner, releasing it
// while the stop unwinds, would then stop a second time and end the program with an abort.
template <class T> class ViewScope {
  public:
    explicit ViewScope(Array<T>& view) : view_(view) {}
    ViewScope(const ViewScope&) = delete;
    ViewScope& operator=(const ViewScope&) = delete;
    // A view that is itself viewed stays, for the lifetime check of its own destructor.
    ~ViewScope() noexcept(false) {
        if (view_.isView() && view_.viewCount() == 0) view_.undefine();
    }

  private:
    Array<T>& view_;
};

namespace detail {
// Some compilers (clang 14) compile, with the explicit instantiation of a whole class template, also the
// members whose constraints exclude its element type. Their bodies are kept from that by `if constexpr`; a
// member with a value ends in this stop there, which no call reaches (the constraint rejects every call).
[[noreturn]] void excludedElementType(const char* member);
} // namespace detail

} // namespace semquill
