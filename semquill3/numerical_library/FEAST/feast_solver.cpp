/*
 * Turns the return code and the results of a contour-integral run into console text. A run with
 * info = 0 goes through the two typed entries into one shared template, which adds lines when
 * details are wanted. Any other code goes to the message routine, which prints the lines of its
 * case and then stops the program. Each side returns at once on the other's codes, so a caller may
 * call both in turn without testing info.
 */
#include "numerical_library/FEAST/feast_solver.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cstddef>

namespace sq3::feast_solver {

namespace {

template <class T>
void printresults(int info, bool details, int loop, int M0, int M, double Emin, double Emax, double epsout,
                  std::span<const double> eigenvalues, std::span<const T> eigenvectors,
                  std::span<const double> residuals) {
    // The counts and arrays are read only after this test, so they need no valid content after a
    // failed run.
    if (info != 0) return;
    out::write("(A,F16.6,A,F16.6,A)", {" # Search interval [Emin,Emax]:  ", Emin, " < ", Emax, " [eV]"});
    out::write("(A,I8,A,I8)", {" # eigenvalues found / subspace dimension: ", M, " / ", M0});
    if (!details) return;
    out::write("(A,I8)", {" # iterations = ", loop});
    double trace = 0;
    // The sum runs over all M eigenvalues although the list below ends at 30: with M = 45 the
    // trace covers 45 values and 30 lines follow.
    for (int i = 1; i <= M; ++i)
        trace += at1(eigenvalues, i);
    out::write("(A,EN18.9)", {" TRACE = ", trace});
    out::write("(A,EN18.9)", {" Relative error on the Trace = ", epsout});
    out::write("(A)", {" Eigenvalues/Residuals:"});
    const int listed = std::min(M, 30);
    for (int i = 1; i <= listed; ++i)
        out::print({i, at1(eigenvalues, i), at1(residuals, i)});
    out::print({"Eigenvectors"});
    // Column i of the N x M0 vector array starts at (i-1) N.
    const std::size_t rows = M0 > 0 ? eigenvectors.size() / static_cast<std::size_t>(M0) : 0;
    // The row count comes from the size of the span, so the span must hold exactly N M0 entries; a
    // longer one would move the column starts after the first. With 200 entries and M0 = 4 there
    // are 50 rows, and vector 3 starts at index 100.
    for (int i = 1; i <= listed; ++i) {
        const std::size_t c = static_cast<std::size_t>(i - 1) * rows;
        // With fewer than two rows the absent components print as zero instead of being read past
        // the end.
        const T first = rows > 0 ? eigenvectors[c] : T{}, second = rows > 1 ? eigenvectors[c + 1] : T{};
        out::print({i, "(", first, second, ")"});
    }
}

} // namespace

void feast_errormessage(int info, int N, double Emin, double Emax, int loop, int M0, int M,
                        const feast::fpm_array& feastparam, std::string_view advice, std::string_view place) {
    if (info == 0) return;
    out::print({" FEAST OUTPUT: info = ", info});
    switch (info) {
    case 1:
        out::print({"Warning: No eigenvalue found in the search interval."});
        break;
    case 2:
        out::print({"Warning: No convergence (# iteration loops > feastparam(4))"});
        out::print({"         # iteration loops = ", loop});
        out::print({"         feastparam(4)     = ", at1(feastparam, 4)});
        break;
    case 3:
        out::print({"Warning: Size of subspace M0 is too small (M0 < M)."});
        out::print({"         M0 = ", M0});
        out::print({"         M  = ", M, " (# eigenvalues found between [Emin,Emax])"});
        break;
    case 200:
        out::print({"Error: Problem with Emin, Emax (Emin >= Emax)."});
        out::print({"         Emin = ", Emin});
        out::print({"         Emax = ", Emax});
        break;
    case 201:
        out::print({"Error: Problem with size of subspace M0 (M0 > N or M0 <= 0)."});
        out::print({"         M0 = ", M0});
        out::print({"         N  = ", N, " (size of system)"});
        break;
    case 202:
        out::print({"Error: Problem with size of the system N."});
        out::print({"         N  = ", N, " (size of system)"});
        break;
    case -1:
        out::print({"Error: Internal error for allocation memory."});
        break;
    case -2:
        out::print({"Error: Internal error of the inner system solver."});
        break;
    case -3:
        out::print({"Error: Internal error of the reduced eigenvalue solver."});
        out::print({"       Possible cause: matrix B may not be positive definite."});
        break;
    // Codes without a case of their own land here, among them 100 + i: 102 tells that fpm(2) was
    // out of range.
    default:
        out::print(
            {"Please consult the FEAST Solver Package User Guide for the meaning of this return code."});
    }
    // Every case breaks to this point, so the caller's hints follow the explanation whatever the
    // code; an empty hint prints no blank line.
    if (!advice.empty()) out::print({advice});
    if (!place.empty()) out::line(place);
    stop();
}

void feast_printresults_r(int info, bool details, int loop, int M0, int M, double Emin, double Emax,
                          double epsout, std::span<const double> eigenvalues,
                          std::span<const double> eigenvectors, std::span<const double> residuals) {
    printresults<double>(info, details, loop, M0, M, Emin, Emax, epsout, eigenvalues, eigenvectors,
                         residuals);
}

void feast_printresults_c(int info, bool details, int loop, int M0, int M, double Emin, double Emax,
                          double epsout, std::span<const double> eigenvalues,
                          std::span<const std::complex<double>> eigenvectors,
                          std::span<const double> residuals) {
    printresults<std::complex<double>>(info, details, loop, M0, M, Emin, Emax, epsout, eigenvalues,
                                       eigenvectors, residuals);
}

} // namespace sq3::feast_solver
