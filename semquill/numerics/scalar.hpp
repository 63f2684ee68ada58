// The scalar types of the numerics, and the pattern that its class templates follow.
//
// The numerical classes of semquill (arrays, sparse matrices, discretizations, solvers) are class templates
// over the scalar type, and the program uses two: double and complex8. Each such template is declared in
// its header, defined in a .cpp file and explicitly instantiated there for exactly these two types:
//
//     name.hpp:  template <class T> class Name { ...declarations only... };
//                extern template class Name<double>;
//                extern template class Name<complex8>;
//     name.cpp:  template <class T> ... Name<T>::member(...) { ...definition... }
//                template class Name<double>;
//                template class Name<complex8>;
//
// So a header stays light (no kernel bodies, no heavy includes), every kernel is compiled once, in its own
// file of the flat build, and a use with a third type fails at link time instead of compiling another copy
// unnoticed. Kernels take their arguments by reference. Scalar below is the smallest class of this kind.
#pragma once

#include <complex>

namespace semquill {

// A complex number of two doubles, real part first (16 bytes), as the complex kernels and files take it.
using complex8 = std::complex<double>;

template <class T> class Scalar {
  public:
    // True when no part of value is infinite or not a number: a result that may be used. The input
    // language refuses a literal or a result that fails this test, and so do the solvers.
    static bool isFinite(const T& value);
};

extern template class Scalar<double>;
extern template class Scalar<complex8>;

} // namespace semquill
