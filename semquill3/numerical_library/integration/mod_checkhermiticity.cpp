/*
 * Stops the run unless a matrix equals its own conjugate transpose within a tolerance proportional
 * to its largest entry. The check itself is a plain scan that leaves a good matrix without any
 * output. At the first violation it hands over to a report that goes through all elements again,
 * prints them with a pattern map, and ends the run.
 */
#include "numerical_library/integration/mod_checkhermiticity.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_checkhermiticity {

namespace {

// Symmetric in i and j. On the diagonal it is twice the imaginary part, so diagonal entries have
// to be real: 1 + 0.5i gives 1.
double violation(const matrix_view<const std::complex<double>>& H, int i, int j) {
    return std::abs(H(i, j) - std::conj(H(j, i)));
}

// Exact test, used to leave out pairs that are zero on both sides and keep the listing of sparse
// matrices short.
bool is_zero(std::complex<double> z) {
    return z.real() == 0.0 && z.imag() == 0.0;
}

double largest_entry(const matrix_view<const std::complex<double>>& H) {
    double largest = 0.0;
    for (int j = 1; j <= H.cols(); ++j)
        for (int i = 1; i <= H.rows(); ++i)
            largest = std::max(largest, std::abs(H(i, j)));
    return largest;
}

// Never returns. H must be square, as (i, j) and (j, i) are both read; checkhermiticity ensures
// that before calling.
[[noreturn]] void report(const matrix_view<const std::complex<double>>& H, std::string_view label,
                         double tolerance, double second_tier) {
    const int rows = H.rows();
    const int cols = H.cols();
    // One character per element, stored row by row: 0 where both partners are zero, 1 where they
    // agree within the tolerance, x where they do not.
    std::vector<char> map(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), '0');
    auto entry = [&](int i, int j) -> char& {
        return map[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(cols) +
                   static_cast<std::size_t>(j - 1)];
    };

    out::print({});
    out::print({"-----------------------------------------"});
    out::print({"Error CheckHermiticity: Matrix is not hermitian."});
    out::print({rows, " x ", cols, " matrix:"});

    double worst = 0.0;
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
            const std::complex<double> hij = H(i, j);
            const std::complex<double> hji = H(j, i);
            if (is_zero(hij) && is_zero(hji)) continue;
            const double d = violation(H, i, j);
            if (d > worst) worst = d;
            out::write("(A,I10,I10,EN26.16,EN26.16)", {" i,j,Hij = ", i, j, hij.real(), hij.imag()});
            out::write("(A,I10,I10,EN26.16,EN26.16)", {" j,i,Hji = ", j, i, hji.real(), hji.imag()});
            if (d > tolerance) {
                out::write("(A,EN26.16,A,EN16.6,A)",
                           {" ABS(Hij-CONJG(Hji)) = ", d, " > ", tolerance, " *** ERROR *** "});
                entry(i, j) = 'x';
            } else {
                out::write("(A,EN26.16)", {" ABS(Hij-CONJG(Hji)) = ", d});
                entry(i, j) = '1';
            }
            out::print({});
        }
    }

    out::print({});
    std::vector<out::item> row;
    row.reserve(static_cast<std::size_t>(cols));
    for (int i = 1; i <= rows; ++i) {
        row.clear();
        for (int j = 1; j <= cols; ++j)
            row.emplace_back(entry(i, j));
        // The format holds 100 entries per record, so a wider matrix row can come back as several
        // records.
        for (const auto& record : fortran_format::render("(100(\" \", A1))", row))
            out::line(record);
    }
    out::text(label);

    // Pairs that are zero on both sides have no violation, so the worst
    // violation over the listed pairs is the worst over all pairs.
    if (worst > second_tier)
        out::print({"ERROR ERROR: Check the hermiticity!!!"});
    else
        out::print({"WARNING WARNING: Check the hermiticity!!!"});
    // Both verdicts end the run; the second tier only decides how severe the message sounds.
    stop();
}

} // namespace

void checkhermiticity(matrix_view<const std::complex<double>> H, std::string_view label) {
    // The comparison of (i, j) with (j, i) is defined for square matrices only.
    if (H.rows() != H.cols()) {
        out::print({"Error CheckHermiticity: Matrix is not a square matrix."});
        out::print({H.rows(), " x ", H.cols(), " matrix:"});
        out::text(label);
        stop();
    }
    // Scaling by the largest entry makes the verdict independent of the units of H. For an
    // all-zero matrix the tolerance is 0, and the strict comparison below still lets it pass.
    const double scale = largest_entry(H);
    const double tolerance = hermiticity_tolerance * scale;
    for (int j = 1; j <= H.cols(); ++j)
        for (int i = 1; i <= H.rows(); ++i)
            if (violation(H, i, j) > tolerance) report(H, label, tolerance, second_tier_tolerance * scale);
}

} // namespace sq3::mod_checkhermiticity
