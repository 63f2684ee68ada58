/*
 * Applies the transposed rotation from the left, then the rotation from the right.
 */
#include "numerics/matrix3.hpp"

namespace semquill {

void Matrix3::rotate(const Matrix3& R) {
    // The first product goes to a local matrix because each old entry is needed for three new
    // ones.
    Matrix3 t{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += R(k, r) * (*this)(k, c);
            t(r, c) = sum;
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += t(r, k) * R(k, c);
            (*this)(r, c) = sum;
        }
    }
}

} // namespace semquill
