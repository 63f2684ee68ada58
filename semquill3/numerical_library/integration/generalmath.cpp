/*
 * Small numerical helpers for grids, vectors, 3x3 matrices, iteration residuals, quadratic
 * equations, line shapes and angles. The functions share no state: each works on its arguments
 * alone and returns a value or fills the caller's storage. The real and complex versions of
 * length, normalisation and trace forward to one template each. Input that a routine rejects is
 * reported through out::print and ends in stop(), and the code after such a check relies on stop()
 * not returning.
 */
#include "numerical_library/integration/generalmath.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace sq3::generalmath {

namespace {

int size_of(std::size_t n) {
    return static_cast<int>(n);
}

// Sum of |v(i)|^2 for real or complex entries.
template <class T> double sum_of_squares(std::span<const T> v) {
    double s = 0.0;
    for (const T& e : v)
        s += std::norm(e);
    return s;
}

template <class T> void normalize(std::span<T> v) {
    double length = std::sqrt(sum_of_squares(std::span<const T>(v)));
    // Dividing by a zero length would fill the vector with NaN. The length is also 0 when the
    // squares underflow, as for entries near 1e-200, and such entries are set to exact zero here.
    if (length == 0.0) {
        for (T& e : v)
            e = T{};
        return;
    }
    for (T& e : v)
        e /= length;
}

template <class T> T trace(matrix_view<const T> m, const char* kind) {
    if (m.rows() != m.cols()) {
        out::print({std::string("Error Trace (Tr): ") + kind + " matrix is not a square matrix."});
        out::print({"dimension N = SIZE(matrixM(:,1)) = ", m.rows()});
        out::print({"              SIZE(matrixM(1,:)) = ", m.cols()});
        stop();
    }
    // An empty matrix passes the check above and has trace 0.
    T s{};
    for (int i = 1; i <= m.rows(); ++i)
        s += m(i, i);
    return s;
}

} // namespace

void determinegridvolumes(std::span<const double> GridV, std::span<double> Grid_dx_V) {
    if (Grid_dx_V.size() != GridV.size()) {
        out::print({"Error DetermineGridVolumes: SIZE(Grid_dx_V) /=  SIZE(GridV) = NUM_GridPoints"});
        out::print({"SIZE(Grid_dx_V) = ", size_of(Grid_dx_V.size())});
        out::print({"SIZE(GridV)     = ", size_of(GridV.size())});
        out::print({"NUM_GridPoints  = ", size_of(GridV.size())});
        stop();
    }
    const std::size_t n = GridV.size();
    if (n == 0) return;
    // A single point has no neighbour and so no extent.
    if (n == 1) {
        Grid_dx_V[0] = 0.0;
        return;
    }
    // Each point owns the stretch half way to its neighbours, and the end points have a neighbour
    // on one side only. The volumes therefore add up to last minus first point: the grid 0, 1, 3
    // gives 0.5, 1.5 and 1, together 3. A descending grid gives negative volumes.
    Grid_dx_V[0] = (GridV[1] - GridV[0]) * 0.5;
    for (std::size_t i = 1; i + 1 < n; ++i)
        Grid_dx_V[i] = (GridV[i + 1] - GridV[i - 1]) * 0.5;
    Grid_dx_V[n - 1] = (GridV[n - 1] - GridV[n - 2]) * 0.5;
}

double getgridspacing(double start, double end, int NUM_E_GridPoints) {
    if (NUM_E_GridPoints <= 0) {
        out::print({"Error GetGridSpacing: NUM_E_GridPoints  = ", NUM_E_GridPoints});
        out::print({"Nonsense input (if NUM_E_GridPoints <= 0)."});
        stop();
    }
    // One point has no interval, and the division below would be by zero. Otherwise n points
    // enclose n-1 intervals: 0 to 10 with 11 points gives 1.
    if (NUM_E_GridPoints == 1) return 0.0;
    return (end - start) / static_cast<double>(NUM_E_GridPoints - 1);
}

void setupgridarray(double start, double end, int NUM_E_GridPoints, double& spacing,
                    std::span<double> E_GridV) {
    // This call comes first because it also rejects counts <= 0, which the cast to an unsigned
    // size below would turn into huge numbers.
    spacing = getgridspacing(start, end, NUM_E_GridPoints);
    if (E_GridV.size() != static_cast<std::size_t>(NUM_E_GridPoints)) {
        out::print({"Error SetupGridArray:"});
        out::print({"SIZE(E_GridV) /= NUM_E_GridPoints  (They must be equal!)"});
        out::print({"SIZE(E_GridV)    = ", size_of(E_GridV.size())});
        out::print({"NUM_E_GridPoints = ", NUM_E_GridPoints});
        stop();
    }
    // Each point is computed from start rather than from its predecessor, so rounding errors do
    // not pile up along the grid. A grid of one point holds start, and end has no effect.
    for (int i = 0; i < NUM_E_GridPoints; ++i)
        E_GridV[i] = start + static_cast<double>(i) * spacing;
}

double getnorm(std::span<const std::complex<double>> v, std::span<const double> w) {
    if (w.size() != v.size()) {
        out::print({"Error GetNorm: SIZE(v) /= SIZE(w)"});
        out::print({"SIZE(v) = ", size_of(v.size())});
        out::print({"SIZE(w) = ", size_of(w.size())});
        stop();
    }
    // With the volumes of determinegridvolumes as weights, this sum approximates the integral of
    // |v|^2 over the grid.
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i)
        s += std::norm(v[i]) * w[i];
    return std::sqrt(s);
}

double getlength_ofvector_c(std::span<const std::complex<double>> v) {
    return std::sqrt(sum_of_squares(v));
}
double getlength_ofvector_r(std::span<const double> v) {
    return std::sqrt(sum_of_squares(v));
}
void normalizevector_c(std::span<std::complex<double>> v) {
    normalize(v);
}
void normalizevector_r(std::span<double> v) {
    normalize(v);
}

vector3 crossproduct(const vector3& a, const vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Computes a . (b x c), the signed volume spanned by the three vectors. It is 0 when they lie in
// one plane and changes sign when two of them are swapped.
double tripleproduct(const vector3& a, const vector3& b, const vector3& c) {
    vector3 bc = crossproduct(b, c);
    return a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2];
}

double getdeterminant(const matrix3& M) {
    // It does not matter whether M[i] is read as a row or a column, since a matrix and its
    // transpose have the same determinant.
    return tripleproduct(M[0], M[1], M[2]);
}

std::complex<double> tr_c(matrix_view<const std::complex<double>> matrixM) {
    return trace(matrixM, "Complex");
}
double tr_r(matrix_view<const double> matrixM) {
    return trace(matrixM, "Real");
}

double getresidual_or_zero(std::span<const double> vectorV, std::span<const double> vector_oldV) {
    double sum = 0.0;
    for (double v : vectorV)
        sum += v * v;
    // getresidual stops when vectorV is zero but vector_oldV is not; this test returns 0 for every
    // zero vectorV instead, without looking at vector_oldV.
    return sum > 0.0 ? getresidual(vectorV, vector_oldV) : 0.0;
}

namespace {

// Both iterates must describe the same unknowns; comparing vectors of
// different length would read past the shorter one.
void same_size(std::string_view routine, std::span<const double> vectorV,
               std::span<const double> vector_oldV) {
    if (vectorV.size() == vector_oldV.size()) return;
    out::print({"Error " + std::string(routine) + ": SIZE(vectorV) /= SIZE(vector_oldV)"});
    out::print({"SIZE(vectorV)     = ", size_of(vectorV.size())});
    out::print({"SIZE(vector_oldV) = ", size_of(vector_oldV.size())});
    stop();
}

} // namespace

// Returns the squared change relative to the squared length of the new vector, with no square root
// taken: new (3, 4) and old (3, 3) give 1/25 = 0.04. A tolerance compared with it must be meant
// for squares.
double getresidual(std::span<const double> vectorV, std::span<const double> vector_oldV) {
    same_size("GetResidual", vectorV, vector_oldV);
    double d = 0.0;
    double change = 0.0;
    for (std::size_t i = 0; i < vectorV.size(); ++i) {
        d += vectorV[i] * vectorV[i];
        double diff = vectorV[i] - vector_oldV[i];
        change += diff * diff;
    }
    if (d != 0.0) return change / d;
    // The new vector is zero here. If the old one is zero too, nothing has changed and the
    // residual is 0; otherwise the ratio is undefined.
    double old = sum_of_squares(vector_oldV);
    if (old == 0.0) return 0.0;
    out::print({"Error GetResidual: Division by zero (vectorV = 0)."});
    out::print({"DOT_PRODUCT(vector_oldV,vector_oldV) = ", old});
    stop();
}

double largest_change(std::span<const double> vectorV, std::span<const double> vector_oldV) {
    same_size("largest_change", vectorV, vector_oldV);
    double largest = 0.0;
    for (std::size_t i = 0; i < vectorV.size(); ++i) {
        const double change = std::abs(vectorV[i] - vector_oldV[i]);
        // std::max(largest, NaN) would return largest and hide the NaN, so it is handed to the
        // caller at once.
        if (std::isnan(change)) return change;
        largest = std::max(largest, change);
    }
    return largest;
}

void quadraticequation(double a, double b, double c, std::array<double, 2>& roots) {
    const double d = b * b - 4.0 * a * c;
    double sqrt_d = 0.0;
    // A discriminant within rounding of zero is a double root.
    if (std::abs(d) >= 1e-13) {
        if (d < 0.0) {
            out::print({"Error QuadraticEquation: Discriminant is smaller than zero: b^2 - 4ac < 0"});
            out::print({b * b, " - ", 4.0 * a * c, " < 0, i.e."});
            out::print({d, " < 0"});
            stop();
        }
        sqrt_d = std::sqrt(d);
    }
    if (a == 0.0) {
        out::print({"Error QuadraticEquation: a must not be zero."});
        out::print({"a = ", a});
        stop();
    }
    // For a > 0 the larger root comes first: x^2 - 3x + 2 has d = 1 and gives 2, then 1. For a < 0
    // the order is reversed.
    roots[0] = (sqrt_d - b) / (2.0 * a);
    roots[1] = (-b - sqrt_d) / (2.0 * a);
}

void quadraticequationcomplex(std::complex<double> a, std::complex<double> b, std::complex<double> c,
                              std::array<std::complex<double>, 2>& roots) {
    // The complex root exists for any discriminant, so no sign test is needed: a = 1, b = 0, c = 1
    // gives s = 2i and the roots i and -i.
    const std::complex<double> s = std::sqrt(b * b - 4.0 * a * c);
    if (a == std::complex<double>(0.0, 0.0)) {
        out::print({"Error QuadraticEquation: a must not be zero."});
        out::print({"a = ", a});
        stop();
    }
    roots[0] = (s - b) / (2.0 * a);
    roots[1] = (-b - s) / (2.0 * a);
}

double lorentzian(double x, double x0, double gamma) {
    // gamma is the full width at half maximum, so the curve falls to half its peak at a distance
    // of gamma/2 from x0.
    const double half = gamma * 0.5;
    return half * one_over_pi / ((x0 - x) * (x0 - x) + half * half);
}

double gaussiandistribution(double x, double center, double sigma) {
    if (sigma == 0.0) {
        out::print({"Error GaussianDistribution: Division by zero."});
        out::print({"x,center,sigma = ", x, center, sigma});
        stop();
    }
    return std::exp(-(x - center) * (x - center) / (2.0 * sigma * sigma)) / (sigma * sqrt_two_pi);
}

double factorial(int n) {
    if (n < 0) {
        out::print({"Error Factorial: n < 0! n = ", n});
        stop();
    }
    // 170! is the largest factorial a double holds; beyond it the product
    // would silently become infinite.
    if (n > 170) {
        out::print({"Error Factorial: n! exceeds the range of double precision. n = ", n});
        stop();
    }
    // The product from 1 upwards equals the recursion n * (n - 1)!.
    double f = 1.0;
    // The loop does not run for n = 0 or 1, which leaves 0! = 1! = 1. Results are exact up to 22!;
    // larger ones are rounded.
    for (int k = 2; k <= n; ++k)
        f *= static_cast<double>(k);
    return f;
}

double polylog(int s, double x, int n) {
    // Sums the first n terms of x^k / k^s and does not test for convergence, so the caller chooses
    // n to suit x. For s = 2, x = 0.5, n = 2 the sum is 0.5 + 0.0625 = 0.5625; n <= 0 gives 0.
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        // k^s in floating point: an integer power overflows 32 bits already
        // for moderate k and s, and a negative order needs 1/k^|s|.
        sum += std::pow(x, k) / std::pow(static_cast<double>(k), s);
        // Every partial sum is printed, so a call writes n lines of output.
        out::print({"k,PolyLog = ", k, sum});
    }
    return sum;
}

double getradiant_in_pi(double angle) {
    // Expresses an angle in radians as a multiple of pi: pi/2 becomes 0.5.
    return angle / pi;
}
double getradiantfromdegree(double angle) {
    return angle * pi / 180.0;
}
double getdegreefromradiant(double angle) {
    return angle * 180.0 / pi;
}
bool is_odd(int n) {
    // The lowest bit also works for negative numbers, whereas -3 % 2 is -1 and would fail a
    // comparison with 1.
    return (n & 1) != 0;
}
bool is_even(int n) {
    return (n & 1) == 0;
}

} // namespace sq3::generalmath
