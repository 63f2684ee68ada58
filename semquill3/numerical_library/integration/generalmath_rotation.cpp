// Analysis of rotation matrices: identity test, rotation angle from the trace
// and rotation axis from the eigenvector of eigenvalue 1, with the report of
// the eigen-analysis that the orientation output prints.
#include "numerical_library/integration/generalmath.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq3::generalmath {

namespace {

// Absolute bound per element; a deviation equal to it still passes.
constexpr double identity_tolerance = 1e-13;
// Strict bound on how far the real part of an eigenvalue may lie from 1 and still mark the
// rotation axis.
constexpr double unit_eigenvalue_tolerance = 1e-12;

// Rounding can push cos or sin of an exact angle just past 1 in magnitude;
// the inverse functions are then taken at the nearest valid argument.
double clamped(double x) {
    return std::clamp(x, -1.0, 1.0);
}

// Pads with blanks, or cuts, to exactly 50 characters so that the report lines have equal length.
// The two e^(i theta) labels below fill all 50, so a longer text would lose its end.
std::string label50(std::string_view text) {
    std::string s(text);
    s.resize(50, ' ');
    return s;
}

void print_row(const matrix_view<const double>& m, int i) {
    out::print({m(i, 1), m(i, 2), m(i, 3)});
}

} // namespace

// The diagonal is tested first, then everything off it, leaving at the first element out of
// tolerance. A non-square matrix stops the run instead of returning false, and a 0 x 0 matrix
// counts as the identity.
bool is_identitymatrix(matrix_view<const double> M) {
    const int dim = M.rows();
    const int dim2 = M.cols();
    if (dim != dim2) {
        out::print({"dim /= dim2"});
        out::print({"dim  = ", dim});
        out::print({"dim2 = ", dim2});
        out::print({"Quadratic (N x N) matrix expected. Matrix is: ", dim, " x ", dim2});
        stop();
    }
    for (int i = 1; i <= dim; ++i)
        if (std::abs(M(i, i) - 1.0) > identity_tolerance) return false;
    for (int j = 1; j <= dim; ++j)
        for (int i = 1; i <= dim; ++i)
            if (i != j && std::abs(M(i, j)) > identity_tolerance) return false;
    return true;
}

double getangleofrotationmatrix(matrix_view<const double> M) {
    const int dim = M.rows();
    if (dim != 2 && dim != 3) {
        out::print({"Error GetAngleOfRotationMatrix: 2x2 or 3x3 matrix is required."});
        out::print({"dim = ", dim});
        stop();
    }
    // The trace is 2 cos(theta) in two dimensions and 1 + 2 cos(theta) in three, so subtracting
    // dim - 2 leaves 2 cos(theta) in both. A quarter turn in 3D has trace 1, giving (1 - 1) * 0.5
    // = 0 and an angle of pi/2. The sense of rotation is lost, since theta and -theta have the
    // same trace.
    return std::acos(clamped((tr_r(M) - static_cast<double>(dim - 2)) * 0.5));
}

// A rotation by a general angle theta has the eigenvalues 1, e^(+i theta) and e^(-i theta). The
// loop sorts the solver's output into these three roles, and the report then recovers theta from
// the complex pair as a cross-check. Only axis is handed back; the rest goes to the log.
void getaxisofrotationmatrix(vector3& axis, matrix_view<const double> RotationMatrixM) {
    const int dim = RotationMatrixM.rows();
    if (dim != 3) {
        out::print({"Error GetAxisOfRotationMatrix: A 3x3 matrix is required."});
        out::print({"dim = ", dim});
        stop();
    }

    double eigenvalues[3] = {};
    double imaginary[3] = {};
    matrix<double> vectors(3, 3);
    diagonalizematrix_r(3, RotationMatrixM, eigenvalues, vectors.view(), imaginary);

    using cplx = std::complex<double>;
    // Columns in report order: the axis first, then the two members of the complex pair, whatever
    // order the solver returned them in.
    matrix<cplx> report_vectors(3, 3);
    int axis_index = 0;
    int first_index = 0;
    int second_index = 0;
    int non_unit_count = 0;
    cplx p{}, q{};
    for (int j = 1; j <= 3; ++j) {
        // If several eigenvalues pass this test, the last one sets the axis.
        if (std::abs(eigenvalues[j - 1] - 1.0) < unit_eigenvalue_tolerance) {
            for (int i = 1; i <= 3; ++i) {
                axis[i - 1] = vectors(i, j);
                report_vectors(i, 1) = cplx(vectors(i, j), 0.0);
            }
            axis_index = j;
            continue;
        }
        ++non_unit_count;
        // DGEEV returns the members of a complex pair next to each other, the one with positive
        // imaginary part first. The first non-unit eigenvalue of such a pair is therefore e^(+i
        // theta) with theta between 0 and pi, and the second is its conjugate.
        const cplx lambda(eigenvalues[j - 1], imaginary[j - 1]);
        if (non_unit_count == 1) {
            p = lambda;
            first_index = j;
            // the imaginary part is in the next column; a last column has none
            for (int i = 1; i <= 3; ++i)
                report_vectors(i, 2) = cplx(vectors(i, j), j < 3 ? vectors(i, j + 1) : 0.0);
        } else if (non_unit_count == 2) {
            q = lambda;
            second_index = j;
            // The second eigenvector of a pair is the conjugate of the first: the real part comes
            // from the previous column, and the imaginary part from this one with its sign
            // reversed.
            for (int i = 1; i <= 3; ++i)
                report_vectors(i, 3) = cplx(vectors(i, j - 1), -vectors(i, j));
        } else {
            out::print({"Error GetAxisOfRotationMatrix: Something went wrong."});
            out::print({"RotationMatrixM:"});
            for (int i = 1; i <= 3; ++i)
                print_row(RotationMatrixM, i);
            out::print({"EigenvaluesV:"});
            out::print({eigenvalues[0], eigenvalues[1], eigenvalues[2]});
            out::print({"EigenvaluesV (imag):"});
            out::print({imaginary[0], imaginary[1], imaginary[2]});
            out::print({"EigenvectorsM:"});
            for (int i = 1; i <= 3; ++i)
                print_row(vectors.view(), i);
        }
    }
    if (axis_index == 0) out::print({"Error GetAxisOfRotationMatrix: Rotation axis not found."});

    out::line(" ");
    out::print({"Eigenvalues:"});
    // Eigenvalues are listed in solver order and the label tells their role, while the
    // eigenvectors further down follow the fixed order of report_vectors.
    for (int j = 1; j <= 3; ++j) {
        std::string label;
        if (j == axis_index)
            label = label50("    ==>   eigenvalue = 1: axis of rotation");
        else if (j == first_index)
            label = label50("    ==>   e^(+i theta) = cos(theta) + i sin(theta)");
        else if (j == second_index || non_unit_count > 2)
            label = label50("    ==>   e^(-i theta) = cos(theta) - i sin(theta)");
        else
            label = label50("");
        out::write("(A,F16.9,A,F16.9,A,A)", {" (", eigenvalues[j - 1], ",", imaginary[j - 1], ")", label});
    }
    out::line(" ");
    for (int c = 1; c <= 3; ++c) {
        if (c == 1) out::print({"Eigenvector: axis of rotation"});
        if (c == 2) out::print({"Eigenvector: 2nd and 3rd"});
        for (int i = 1; i <= 3; ++i)
            out::write("(A,F16.9,F16.9,A)",
                       {" ( ", report_vectors(i, c).real(), report_vectors(i, c).imag(), " ) "});
        out::line(" ");
    }

    // Euler's formulas with p = e^(+i theta) and q = e^(-i theta). For a quarter turn p = i and q
    // = -i, so the sine is 2i / 2i = 1 and the cosine is 0.
    const cplx sine = (p - q) / cplx(0.0, 2.0);
    const cplx cosine = (p + q) / 2.0;
    out::print({"sin(theta) = ", sine});
    out::print({"cos(theta) = ", cosine});
    // The arcsine covers only -pi/2 to pi/2, so the two printed angles agree just up to 90
    // degrees. At 120 degrees the sine is about 0.866 and gives 60, while the cosine of -0.5 gives
    // 120.
    const double theta_s = std::asin(clamped(sine.real()));
    const double theta_c = std::acos(clamped(cosine.real()));
    const std::string degree = " \xC2\xB0 = "; // UTF-8 degree sign
    out::write("(A32,F16.9,A,F16.9,A,F16.9)",
               {" theta = arcsin( sin(theta) ) = ", getdegreefromradiant(theta_s), degree, theta_s / pi,
                " [pi] = ", theta_s});
    out::write("(A32,F16.9,A,F16.9,A,F16.9)",
               {" theta = arccos( cos(theta) ) = ", getdegreefromradiant(theta_c), degree, theta_c / pi,
                " [pi] = ", theta_c});
}

} // namespace sq3::generalmath
