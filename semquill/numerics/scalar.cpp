/*
 * Tests a double, or both parts of a complex8, for finiteness; overloads of one helper let a
 * single template body serve both types.
 */
#include "numerics/scalar.hpp"

#include <cmath>

namespace semquill {

namespace {

bool finitePart(double part) {
    return std::isfinite(part);
}

bool finitePart(const complex8& value) {
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

} // namespace

template <class T> bool Scalar<T>::isFinite(const T& value) {
    return finitePart(value);
}

template class Scalar<double>;
template class Scalar<complex8>;

} // namespace semquill
