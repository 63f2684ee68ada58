// Spinor algebra of the optics on wave vectors: complex arrays (x, y, z, component) over a solver's
// subgrid, the component index 1..R last, in the k.p band basis: R = 8 is s up, s down, x, y, z up, x, y, z
// down; R = 6 the last six. Matrices are complex arrays (1..m rows of new components, 1..n columns of old
// ones). Weight arrays hold the box factors w of the grid points (square roots of the inverse box volumes),
// so that sums of |a|^2 / w^2 are integrals over the subgrid. Nothing here keeps state.
#pragma once

#include <array>
#include <ostream>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

namespace OpticsSpinor {

enum Orbital { S = 0, X = 1, Y = 2, Z = 3 };
enum Spin { UP = 0, DOWN = 1 };

// The component of orbital and spin in a wave vector of R components (6 or 8).
int getIndex(int R, Orbital orbital, Spin spin);
// destination(x, y, z, i) = sum over j of T(i, j) source(x, y, z, j).
void transform(const Array<complex8>& source, const Array<complex8>& T, Array<complex8>& destination);
// The rotation of R-band spinors (R = 8 or 6) by the polar angle theta and the azimuth phi, into matrix.
void rotationMatrix(double theta, double phi, int R, Array<complex8>& matrix);
void rotate(const Array<complex8>& source, Array<complex8>& destination, double theta, double phi);
// sigma . axis acting on the spin of every orbital.
void spinMatrix(int R, const std::array<complex8, 3>& axis, Array<complex8>& matrix);
void rotateSpin(const Array<complex8>& source, Array<complex8>& destination,
                const std::array<complex8, 3>& axis);
// Rows: the conjugated coefficients of s+, s-, hh+, lh+, lh-, hh-, so+, so- in the 8-band layout.
void angularMomentumBasis(Array<complex8>& U);
// The projection on the angular-momentum basis with the spin quantized along axis n (R = 6 or 8).
void quantizationTransform(int R, const std::array<double, 3>& n, Array<complex8>& T);
complex8 overlap(const Array<complex8>& a, const Array<complex8>& b, const Array<double>& w);
double componentNorm(const Array<complex8>& a, int component, const Array<double>& w);
double norm(const Array<complex8>& a, const Array<double>& w);
// Replaces a spin-degenerate pair by the combinations that diagonalise sigma . axis in its span, the lower
// expectation value first.
void alignPair(const std::array<complex8, 3>& axis, Array<complex8>& a, Array<complex8>& b,
               const Array<double>& w);

} // namespace OpticsSpinor

namespace OpticsWavevector {

// destination (re)allocated with source's grid ranges and components 1..m.
void allocateWavevector(const Array<complex8>& source, Array<complex8>& destination, int m);

} // namespace OpticsWavevector

namespace OpticsSpinHelper {

// destination holds the states 1, 3, 5, ... of source (its last index counts states; 1 to 3 dimensions).
// A source of a single state leaves destination empty.
template <class T> void cropSpin(const Array<T>& source, Array<T>& destination);
template <class T> void cropSpinInPlace(Array<T>& array);

} // namespace OpticsSpinHelper

// "((re,im),(re,im),(re,im))" in the stream's format.
void writeComplexVector(std::ostream& stream, const std::array<complex8, 3>& v);

} // namespace semquill
