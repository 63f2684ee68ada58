// Small stateless numerical routines shared by the whole program: grids and
// their control volumes, norms, products, traces, the relative residual of the
// iterative loops, quadratic equations, line shapes, the factorial, angle
// conversions, the two dense diagonalisers and the analysis of rotation
// matrices.
//
// Vectors are spans indexed from 0 in C++; matrices are column-major views
// addressed from 1 (see matrix_view.hpp). A routine that meets input it cannot
// handle prints its error lines and stops the run.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <array>
#include <complex>
#include <span>

namespace sq3::generalmath {

inline constexpr double pi = 3.141592653589793;
inline constexpr double one_over_pi = 0.3183098861837907;
inline constexpr double sqrt_two_pi = 2.5066282746310002;

// ---- grids -----------------------------------------------------------------

// Control volume of every grid point: half the distance to each neighbour.
void determinegridvolumes(std::span<const double> GridV, std::span<double> Grid_dx_V);
// (end - start) / (NUM_E_GridPoints - 1); 0 for one point.
double getgridspacing(double start, double end, int NUM_E_GridPoints);
// Equidistant grid start + (i - 1) * spacing, i = 1 .. NUM_E_GridPoints.
void setupgridarray(double start, double end, int NUM_E_GridPoints, double& spacing,
                    std::span<double> E_GridV);

// ---- norms and products ----------------------------------------------------

// sqrt(sum |v(i)|^2 w(i)).
double getnorm(std::span<const std::complex<double>> v, std::span<const double> w);
double getlength_ofvector_c(std::span<const std::complex<double>> v);
double getlength_ofvector_r(std::span<const double> v);
// Divide by the length; a vector of length 0 becomes all zeros.
void normalizevector_c(std::span<std::complex<double>> v);
void normalizevector_r(std::span<double> v);

vector3 crossproduct(const vector3& a, const vector3& b);
double tripleproduct(const vector3& a, const vector3& b, const vector3& c);
// Triple product of the three rows of M.
double getdeterminant(const matrix3& M);
// The matrix product a b of two 3 x 3 matrices.
inline matrix3 matmul3(const matrix3& a, const matrix3& b) {
    matrix3 p{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t m = 0; m < 3; ++m)
                p[r][c] += a[r][m] * b[m][c];
    return p;
}
std::complex<double> tr_c(matrix_view<const std::complex<double>> matrixM);
double tr_r(matrix_view<const double> matrixM);

// Squared change between two iterates relative to the squared length of the
// new one: sum (v - v_old)^2 / sum v^2; 0 when both are zero.
double getresidual(std::span<const double> vectorV, std::span<const double> vector_oldV);
// getresidual, but 0 when vectorV is all zero (the self-consistent loops'
// measure of a change of levels that may all be 0).
double getresidual_or_zero(std::span<const double> vectorV, std::span<const double> vector_oldV);
// The largest |v(i) - v_old(i)| of two iterates of the same length; not a
// number where any difference is not, so that a step that left a NaN
// anywhere is not taken for a small one.
double largest_change(std::span<const double> vectorV, std::span<const double> vector_oldV);

// ---- equations, line shapes, special numbers ---------------------------------

// Real roots of a x^2 + b x + c = 0: roots[0] = (sqrt(D) - b)/2a, roots[1] = (-b - sqrt(D))/2a.
void quadraticequation(double a, double b, double c, std::array<double, 2>& roots);
void quadraticequationcomplex(std::complex<double> a, std::complex<double> b, std::complex<double> c,
                              std::array<std::complex<double>, 2>& roots);

// Lorentzian of full width gamma at half maximum, area 1.
double lorentzian(double x, double x0, double gamma);
double gaussiandistribution(double x, double center, double sigma);

// n! in double precision (exact up to 22!, 30! and beyond to 16 digits).
double factorial(int n);
// sum_{k=1..n} x^k / k^s, printing every partial sum.
double polylog(int s, double x, int n);

double getradiant_in_pi(double angle);
double getradiantfromdegree(double angle);
double getdegreefromradiant(double angle);
bool is_odd(int n);
bool is_even(int n);

// ---- dense eigenproblems -----------------------------------------------------

// All eigenvalues (ascending) and orthonormal eigenvectors of a Hermitian
// n x n matrix; the matrix is checked for Hermiticity first.
void diagonalizematrix_c(int n, matrix_view<const std::complex<double>> matrixM,
                         std::span<double> eigenvalues, matrix_view<std::complex<double>> eigenvectors);
// Eigenvalues (real parts, and imaginary parts in the second form) and right
// eigenvectors of a general real n x n matrix; a complex pair j, j+1 keeps
// the real part of its eigenvector in column j and the imaginary part in j+1.
void diagonalizematrix_r(int n, matrix_view<const double> matrixM, std::span<double> eigenvalues,
                         matrix_view<double> eigenvectors);
void diagonalizematrix_r(int n, matrix_view<const double> matrixM, std::span<double> eigenvalues,
                         matrix_view<double> eigenvectors, std::span<double> imaginary_parts);

// ---- rotation matrices -------------------------------------------------------

// True when M is the identity within 1e-13 (inclusive).
bool is_identitymatrix(matrix_view<const double> M);
// Rotation angle in [0, pi] of a 2 x 2 or 3 x 3 rotation matrix, from its trace.
double getangleofrotationmatrix(matrix_view<const double> M);
// Axis of a 3 x 3 rotation matrix (the eigenvector of eigenvalue 1), with a
// report of the eigen-analysis on the log.
void getaxisofrotationmatrix(vector3& axis, matrix_view<const double> RotationMatrixM);

} // namespace sq3::generalmath
