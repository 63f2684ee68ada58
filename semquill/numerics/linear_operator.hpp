// A matrix applied to a vector: the interface the iterative solvers see, implemented by dense arrays and by
// the sparse matrices.
#pragma once

namespace semquill {

template <class T> class LinearOperator {
  public:
    // Not noexcept: an Array destructor stops the program when its lifetime rules are broken.
    virtual ~LinearOperator() noexcept(false) = default;
    // y := op(A) x for vectors of n elements; op is A, its transpose, its conjugate or its conjugate
    // transpose (conjugate has no effect for real element types).
    virtual void linmul(const int& n, const T* x, T* y, bool transpose, bool conjugate) = 0;
    // x := M^-1 b for an approximate inverse M of the operator (a preconditioning step).
    virtual void appsolve(const int& n, const T* b, T* x) = 0;
};

} // namespace semquill
