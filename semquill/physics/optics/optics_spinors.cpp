/*
 * Builds small matrices in the space of spinor components and applies them to every grid point of
 * a wave vector. Rotations, spin operators and the angular-momentum projection are each set up as
 * a matrix, and transform is the one place where a matrix meets a wave vector. Component numbers
 * come from getIndex, so the matrices agree on the band order. The weighted sums overlap and norm
 * supply the integrals, and alignPair combines them with the spin matrix to separate a degenerate
 * pair. Results go into arrays that are reallocated on each call, so an output array must not also
 * be the input.
 */
#include "physics/optics/optics_spinors.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "driver/fatal.hpp"

namespace semquill {

namespace OpticsSpinor {

namespace {

// Earlier contents are discarded and the indices start at 1, as transform expects of its matrices.
void zeroMatrix(Array<complex8>& M, int rows, int columns) {
    M.undefine();
    M.allocate(1, rows, 1, columns);
    std::fill(M.data(), M.data() + M.size(), complex8(0));
}

int componentCount(const Array<complex8>& a) {
    return a.upper(4);
}

} // namespace

// For R = 8, S up and down give 1 and 2, X up gives 2 + 1 + 0 = 3 and Z down gives 2 + 3 + 3 = 8.
// For R = 6 only X, Y and Z are valid, running from 1 to 6, because that layout has no s
// component.
int getIndex(int R, Orbital orbital, Spin spin) {
    if (R == 8) return orbital == S ? 1 + spin : 2 + orbital + 3 * spin;
    if (R == 6) return orbital + 3 * spin;
    fatalMessage("OpticsSpinor::getIndex(): Invalid number of components");
}

// The rows of T decide how many components destination gets, so T need not be square. source and
// destination must be different arrays: destination is released before source is read.
void transform(const Array<complex8>& source, const Array<complex8>& T, Array<complex8>& destination) {
    if (T.dimensions() != 2)
        fatalMessage("OpticsSpinor::transform(): Invalid transformation. Bad dimension.");
    if (T.upper(2) != source.upper(4))
        fatalMessage("OpticsSpinor::transform(): Invalid transformation. Bad column number.");
    const int m = T.upper(1), n = source.upper(4);
    OpticsWavevector::allocateWavevector(source, destination, m);
    for (int x = source.lower(1); x <= source.upper(1); ++x)
        for (int y = source.lower(2); y <= source.upper(2); ++y)
            for (int z = source.lower(3); z <= source.upper(3); ++z)
                for (int i = 1; i <= m; ++i) {
                    complex8 sum = 0.0;
                    for (int j = 1; j <= n; ++j)
                        sum += T(i, j) * source(x, y, z, j);
                    destination(x, y, z, i) = sum;
                }
}

// Row i holds the rotated basis state i written in the old components. The p part is the product
// of a spin factor P and an orbital factor O, while the s part turns with the spin alone. For
// theta = pi / 2 and phi = 0 the row of Z picks out X. Both angles at zero give the identity.
void rotationMatrix(double theta, double phi, int R, Array<complex8>& matrix) {
    // Spin turns with half the angle, so a full turn of 2 pi changes the sign of the spinor, while
    // the orbital factor returns to itself.
    const double c = std::cos(theta / 2), s = std::sin(theta / 2);
    const complex8 minus(std::cos(phi / 2), -std::sin(phi / 2)), plus(std::cos(phi / 2), std::sin(phi / 2));
    const complex8 P[2][2] = {{c * minus, s * plus}, {-s * minus, c * plus}};
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    const double O[3][3] = {{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0, ct}};
    zeroMatrix(matrix, R, R);
    if (R == 8)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                matrix(1 + a, 1 + b) = P[a][b];
    // The loops count on X, Y, Z and UP, DOWN being consecutive enum values.
    for (int sigma = 0; sigma < 2; ++sigma)
        for (int a = 0; a < 3; ++a)
            for (int sigma2 = 0; sigma2 < 2; ++sigma2)
                for (int b = 0; b < 3; ++b)
                    matrix(getIndex(R, Orbital(X + a), Spin(sigma)),
                           getIndex(R, Orbital(X + b), Spin(sigma2))) = P[sigma][sigma2] * O[b][a];
}

void rotate(const Array<complex8>& source, Array<complex8>& destination, double theta, double phi) {
    const int R = componentCount(source);
    if (R != 8 && R != 6) fatalMessage("Single band can not be rotated.");
    Array<complex8> M;
    rotationMatrix(theta, phi, R, M);
    transform(source, M, destination);
    M.undefine();
}

// The same 2 x 2 block is placed on the up and down components of each orbital, so orbitals do not
// mix. For axis (0, 0, 1) it is diag(1, -1). The matrix is Hermitian only if the axis components
// are real.
void spinMatrix(int R, const std::array<complex8, 3>& axis, Array<complex8>& matrix) {
    const complex8 i(0, 1);
    const complex8 block[2][2] = {{axis[2], axis[0] - i * axis[1]}, {axis[0] + i * axis[1], -axis[2]}};
    zeroMatrix(matrix, R, R);
    auto place = [&](int up, int down) {
        matrix(up, up) = block[0][0];
        matrix(up, down) = block[0][1];
        matrix(down, up) = block[1][0];
        matrix(down, down) = block[1][1];
    };
    // The s pair exists only in the 8-band layout.
    if (R == 8) place(1, 2);
    for (Orbital o : {X, Y, Z})
        place(getIndex(R, o, UP), getIndex(R, o, DOWN));
}

void rotateSpin(const Array<complex8>& source, Array<complex8>& destination,
                const std::array<complex8, 3>& axis) {
    const int R = componentCount(source);
    if (R != 8 && R != 6) fatalMessage("Single band spin can not be rotated.");
    Array<complex8> M;
    spinMatrix(R, axis, M);
    transform(source, M, destination);
    M.undefine();
}

// The rows are orthonormal, for example lh+ has 2/3 + 1/6 + 1/6 = 1. As the coefficients are
// already conjugated, a plain matrix product with a wave vector yields the projections on the
// basis states.
void angularMomentumBasis(Array<complex8>& U) {
    const double a = std::sqrt(0.5), b = std::sqrt(1.0 / 6.0), t = std::sqrt(2.0 / 3.0),
                 q = std::sqrt(1.0 / 3.0);
    const complex8 i(0, 1);
    zeroMatrix(U, 8, 8);
    U(1, 1) = 1;
    U(2, 2) = 1;
    U(3, 3) = -a;
    U(3, 4) = i * a;
    U(4, 5) = t;
    U(4, 6) = -b;
    U(4, 7) = i * b;
    U(5, 3) = b;
    U(5, 4) = i * b;
    U(5, 8) = t;
    U(6, 6) = a;
    U(6, 7) = i * a;
    U(7, 5) = q;
    U(7, 6) = q;
    U(7, 7) = -i * q;
    U(8, 3) = q;
    U(8, 4) = i * q;
    U(8, 8) = -q;
}

// Combines the angular-momentum rows with the conjugated rotation, so that the product projects on
// rotated basis states. The squares of n[0] and n[1] must not add up to more than 1, or asin gives
// NaN. For n = (0, 0, 1) phi is still pi, so T differs from the unrotated basis by a phase per
// row, which does not affect componentNorm.
void quantizationTransform(int R, const std::array<double, 3>& n, Array<complex8>& T) {
    if (R != 8 && R != 6)
        fatalMessage("Only 6 and 8 band eigenvectors can be transformed to (S)HhLhSo basis.");
    const double theta = -std::asin(std::sqrt(n[0] * n[0] + n[1] * n[1]));
    const double phi = std::numbers::pi - std::atan2(n[1], n[0]);
    Array<complex8> U, M;
    angularMomentumBasis(U);
    rotationMatrix(theta, phi, 8, M);
    zeroMatrix(T, R, R);
    // For R = 6 the two s rows and columns are left out. Nothing is lost, since neither U nor M
    // mixes s with p components.
    const int shift = R == 8 ? 0 : 2;
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= R; ++c) {
            complex8 sum = 0.0;
            for (int k = 1; k <= 8; ++k)
                sum += U(r + shift, k) * std::conj(M(k, c + shift));
            T(r, c) = sum;
        }
    U.undefine();
    M.undefine();
}

// Conjugates a, not b, so swapping the arguments conjugates the result. b must cover the grid and
// components of a.
complex8 overlap(const Array<complex8>& a, const Array<complex8>& b, const Array<double>& w) {
    complex8 sum = 0.0;
    for (int x = a.lower(1); x <= a.upper(1); ++x)
        for (int y = a.lower(2); y <= a.upper(2); ++y)
            for (int z = a.lower(3); z <= a.upper(3); ++z) {
                const double w2 = w(x, y, z) * w(x, y, z);
                for (int c = a.lower(4); c <= a.upper(4); ++c)
                    sum += std::conj(a(x, y, z, c)) * b(x, y, z, c) / w2;
            }
    return sum;
}

double componentNorm(const Array<complex8>& a, int component, const Array<double>& w) {
    double sum = 0.0;
    for (int x = a.lower(1); x <= a.upper(1); ++x)
        for (int y = a.lower(2); y <= a.upper(2); ++y)
            for (int z = a.lower(3); z <= a.upper(3); ++z) {
                const complex8 v = a(x, y, z, component);
                sum += (v.real() * v.real() + v.imag() * v.imag()) / (w(x, y, z) * w(x, y, z));
            }
    return sum;
}

// Equals overlap(a, a, w), but is summed as a real number.
double norm(const Array<complex8>& a, const Array<double>& w) {
    double sum = 0.0;
    for (int c = a.lower(4); c <= a.upper(4); ++c)
        sum += componentNorm(a, c, w);
    return sum;
}

// Works in the two-dimensional span of a and b: it sets up sigma . axis as a 2 x 2 matrix,
// diagonalises it and recombines the pair. No overlap matrix enters, so a and b must be
// orthonormal under w, and the axis must be real for the matrix to be Hermitian.
void alignPair(const std::array<complex8, 3>& axis, Array<complex8>& a, Array<complex8>& b,
               const Array<double>& w) {
    // The copies are needed because both new states are mixed from both old ones while a and b are
    // being overwritten.
    Array<complex8> A, B, Sa, Sb;
    OpticsWavevector::allocateWavevector(a, A, a.upper(4));
    OpticsWavevector::allocateWavevector(b, B, b.upper(4));
    for (int p = 0; p < a.size(); ++p) {
        A[p] = a[p];
        B[p] = b[p];
    }
    rotateSpin(a, Sa, axis);
    rotateSpin(b, Sb, axis);
    Array<complex8> H(1, 2, 1, 2), Z(1, 2, 1, 2);
    Array<double> E(1, 2);
    H(1, 1) = overlap(a, Sa, w);
    H(2, 2) = overlap(b, Sb, w);
    H(1, 2) = overlap(a, Sb, w);
    H(2, 1) = std::conj(H(1, 2));
    H.symDiagonalize(E, Z, 1, 2, 1e-8, 0, false);
    // Unit columns keep the norm of the states unchanged.
    for (int k = 1; k <= 2; ++k) {
        const double length = std::sqrt(std::norm(Z(1, k)) + std::norm(Z(2, k)));
        Z(1, k) /= length;
        Z(2, k) /= length;
    }
    for (int p = 0; p < a.size(); ++p) {
        a[p] = Z(1, 1) * A[p] + Z(2, 1) * B[p];
        b[p] = Z(1, 2) * A[p] + Z(2, 2) * B[p];
    }
    for (Array<complex8>* t : {&A, &B, &Sa, &Sb, &H, &Z})
        t->undefine();
    E.undefine();
}

} // namespace OpticsSpinor

namespace OpticsWavevector {

// Only the grid ranges come from source, while the component count is m. destination is released
// first and so must not be source itself.
void allocateWavevector(const Array<complex8>& source, Array<complex8>& destination, int m) {
    if (source.dimensions() < 4)
        fatalMessage("OpticsWavevector::allocateWavevector(): Src wavevector has too few dimensions.");
    destination.undefine();
    destination.allocate(source.lower(1), source.upper(1), source.lower(2), source.upper(2), source.lower(3),
                         source.upper(3), 1, m);
}

} // namespace OpticsWavevector

namespace OpticsSpinHelper {

// The count is halved by integer division: 6 states keep 1, 3 and 5, while 5 states keep only 1
// and 3. States are numbered from 1.
template <class T> void cropSpin(const Array<T>& source, Array<T>& destination) {
    const int d = source.dimensions();
    if (d < 1 || d > 3) fatalMessage("OpticsSpinHelper::cropSpin: Dim of source must be 1, 2 or 3.");
    const int kept = source.upper(d) / 2;
    destination.undefine();
    if (kept < 1) return;
    if (d == 1) {
        destination.allocate(1, kept);
        for (int k = 1; k <= kept; ++k)
            destination(k) = source(2 * k - 1);
    } else if (d == 2) {
        destination.allocate(source.lower(1), source.upper(1), 1, kept);
        for (int k = 1; k <= kept; ++k)
            for (int i = source.lower(1); i <= source.upper(1); ++i)
                destination(i, k) = source(i, 2 * k - 1);
    } else {
        destination.allocate(source.lower(1), source.upper(1), source.lower(2), source.upper(2), 1, kept);
        for (int k = 1; k <= kept; ++k)
            for (int j = source.lower(2); j <= source.upper(2); ++j)
                for (int i = source.lower(1); i <= source.upper(1); ++i)
                    destination(i, j, k) = source(i, j, 2 * k - 1);
    }
}

template <class T> void cropSpinInPlace(Array<T>& array) {
    Array<T> cropped;
    cropSpin(array, cropped);
    array.undefine();
    // An array with a single state ends up empty here, as there is no shape to allocate from.
    if (!cropped.hasData()) return;
    array.allocate(cropped);
    array = cropped;
    cropped.undefine();
}

// The header only declares the templates, so these are the element types other sources can link
// against.
template void cropSpin(const Array<double>&, Array<double>&);
template void cropSpin(const Array<int>&, Array<int>&);
template void cropSpinInPlace(Array<double>&);
template void cropSpinInPlace(Array<int>&);

} // namespace OpticsSpinHelper

void writeComplexVector(std::ostream& stream, const std::array<complex8, 3>& v) {
    stream << "(" << v[0] << "," << v[1] << "," << v[2] << ")";
}

} // namespace semquill
