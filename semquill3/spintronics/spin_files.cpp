/*
 * Matrices become text records through one template, which both write_rows overloads call with
 * their own function for reducing an element to the printed double. write_parts runs the complex
 * overload twice, over two files from debug_file. Records follow the rows of the view, so a caller
 * transposes by passing a strided view, as writepotential does.
 */
#include "spintronics/spin_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/result_stream.hpp"
#include "green/negf_files.hpp"
#include "spintronics/common_spin.hpp"

#include <vector>

namespace sq3::spin_files {

std::string mode_path(std::string_view relative) {
    return directoryfileexist::join_path(fortran_text::trim(global_variables_spin::negfspindirectoryc),
                                         relative);
}

// With n = 3 and spacing 5 the result is 0, 0.5 and 1.0; n must not be negative, because the cast
// to an unsigned size would make it huge.
std::vector<double> coordinates(int n, double spacing) {
    std::vector<double> c(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        at1(c, i) = (i - 1) * spacing / 10.0;
    return c;
}

result_stream debug_file(const std::string& name, std::string_view routine) {
    const auto slash = name.find_last_of('/');
    // The slash stays in the directory name: "test/invgreen.dat" gives "test/". A name without a
    // slash skips this step.
    if (slash != std::string::npos) directoryfileexist::directoryexist(name.substr(0, slash + 1));
    return negf_files::replace_file(name, routine);
}

namespace {
template <class T, class Value>
void rows(result_stream& f, matrix_view<const T> m, std::string_view format, Value value) {
    std::vector<fortran_format::item> row;
    row.reserve(static_cast<std::size_t>(m.cols()));
    for (int i = 1; i <= m.rows(); ++i) {
        // Clearing keeps the reserved capacity, so one buffer serves all rows.
        row.clear();
        for (int j = 1; j <= m.cols(); ++j)
            row.emplace_back(value(m(i, j)));
        negf_files::write_row(f, row, format);
    }
}
} // namespace

void write_rows(result_stream& f, matrix_view<const std::complex<double>> m, part which,
                std::string_view format) {
    rows(f, m, format,
         [which](const std::complex<double>& z) { return which == part::real ? z.real() : z.imag(); });
}

void write_rows(result_stream& f, matrix_view<const double> m, std::string_view format) {
    rows(f, m, format, [](double x) { return x; });
}

void write_parts(const std::string& real_name, const std::string& imaginary_name,
                 matrix_view<const std::complex<double>> m, std::string_view format,
                 std::string_view routine) {
    result_stream re = debug_file(real_name, routine);
    result_stream im = debug_file(imaginary_name, routine);
    write_rows(re, m, part::real, format);
    write_rows(im, m, part::imaginary, format);
}

} // namespace sq3::spin_files
