/*
 * Writes column text files for a one-dimensional device and prepares the header lines and plot
 * definitions that go with them. output_lengvec checks its vector and passes it on as a one-row
 * matrix to write_vectors, which settles the x window, writes the header and then walks the grid
 * points, finding the unknowns of each through the address table. The grid and the length scale
 * must therefore be set up first. generate_headerc only builds a string, and generate_plt_file
 * writes its own small file, so neither depends on the other routines.
 */
#include "output/write_data1d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <vector>

namespace sq3::write_data1d {

namespace ft = field_text;
namespace g = gitter;

namespace {
// Numbers and header items per line before a line is continued.
constexpr int max_per_line = 5000;
} // namespace

void output_lengvec(std::span<const double> vectorv, std::string_view filename,
                    std::span<const std::string> headercv, std::optional<int> sweep_index) {
    if (static_cast<int>(vectorv.size()) != g::lengvecv) {
        out::print({"Error output_lengvec: SIZE(vectorV) /= lengvecV"});
        stop();
    }
    if (sweep_index) stop("Error output_lengvec: sweep_index not implemented yet.");
    // The view refers to the caller's numbers without copying them; with a single row, the unknown
    // is the column index.
    write_vectors(filename, matrix_view<const double>(vectorv.data(), 1, static_cast<int>(vectorv.size())),
                  headercv);
}

void write_vectors(std::string_view filename, matrix_view<const double> matrixm,
                   std::span<const std::string> headercv, std::optional<double> x_start,
                   std::optional<double> x_end) {
    if (module_common_masks::domain_dimension != 1)
        stop("Error write_vectors: This routine only makes sense for 1D so far.");
    if (matrixm.cols() != g::lengvecv)
        stop("Error write_vectors: Vector contained in matrixM has wrong size.");
    const double l0 = mod_input_scaling::l0;

    // The window starts as the whole device. A bound outside it only gives a warning and leaves
    // the device edge in place.
    double start = g::x_0;
    if (x_start) {
        // The negated comparison also sends a NaN to the warning branch.
        if (!(*x_start >= g::x_0))
            out::print({"Warning write_vectors: x_start < x_0"});
        else
            start = *x_start;
    }
    // Bounds arrive in internal units and are divided by l0, because the grid positions below are
    // compared in nm.
    const double start_nm = start / l0;
    double end_nm = g::xgridv_nm(g::n_1);
    if (x_end) {
        if (*x_end <= g::xgridv(g::n_1))
            end_nm = *x_end / l0;
        else
            out::print({"Warning write_vectors: x_end > xGridV(n_1)"});
    }
    // Equal bounds stop the run too, so a window cannot be a single point. The test comes before
    // the file is opened.
    if (!(start_nm < end_nm)) stop("Error write_vectors: It is strange that x_start_nm >= x_end_nm.");

    directoryfileexist::fileexistwrite(filename);
    ft::text_file f(filename, "write_vectors");
    if (!headercv.empty()) {
        int n = 0;
        for (const std::string& item : headercv) {
            f.put(' ');
            f.put(fortran_format::format_a(item, 21));
            // A full line is ended here and a remainder after the loop: 5001 items give one line
            // of 5000 and one of 1, while exactly 5000 leave nothing to end.
            if (++n % max_per_line == 0) f.end_line();
        }
        // As the layout "(5000(" ", A21))" writes it: the blank before the
        // next, unused item ends a shorter line.
        if (n % max_per_line != 0) {
            f.put(' ');
            f.end_line();
        }
    }
    // Each matrix row becomes a file column; the buffer has one more place, for the position in
    // front, and is reused for every line.
    const int columns = matrixm.rows();
    std::vector<double> line(static_cast<std::size_t>(columns) + 1);
    const auto write_unknown = [&](int a) {
        line[0] = g::xmultigridv_nm(a);
        for (int c = 1; c <= columns; ++c)
            line[static_cast<std::size_t>(c)] = matrixm(c, a);
        f.numbers(line, max_per_line);
    };
    for (int i = 1; i <= g::n_1; ++i) {
        const double x = g::xgridv_nm(i);
        // Both bounds are inclusive: a point lying exactly on one is written.
        if (x < start_nm || x > end_nm) continue;
        const int a = g::addressm(i, 1, 1);
        write_unknown(a);
        // A nonzero entry marks an interface point, whose second unknown directly follows the
        // first. With n_1 = 3 and an interface at point 2, the full window gives four lines.
        if (g::pointinfom(i, 1, 1) != 0) write_unknown(a + 1);
    }
    f.close();
}

std::string generate_headerc(std::string_view first_item, std::string_view prefix, int first_index,
                             int last_index, std::string_view suffix,
                             std::optional<std::string_view> last_item, std::size_t width) {
    const std::string pre(ft::trim(prefix)), suf(ft::trim(suffix));
    // The 3 counts the index digits: a prefix of 4 and a suffix of 5 characters give 12. Above 20
    // there is only a warning, and the item is cut below.
    const std::size_t longest = std::max({pre.size() + suf.size() + 3, ft::trim(first_item).size(),
                                          suf.size() + (last_item ? ft::trim(*last_item).size() : 0)});
    if (longest > 20) {
        out::line(" Warning generate_headerC: HeaderItemStringLength > 20");
        out::write("(A,I3)", {" HeaderItemStringLength         = ", static_cast<int>(longest)});
        out::line(" Some characters are missing in header of output files.");
    }
    // Items are 20 characters wide, cut or padded, and then trimmed again.
    const auto item = [](std::string s) {
        s.resize(20, ' ');
        return std::string(ft::trim(s));
    };
    std::string result;
    // Trimming the result first keeps the gap at two blanks: "x", prefix "E", indices 1 to 2 and
    // no suffix give "  x  E001  E002".
    const auto add = [&](const std::string& s) { result = std::string(ft::trim(result)) + "  " + item(s); };
    add(std::string(first_item));
    // A last index below the first adds no numbered items.
    for (int i = first_index; i <= last_index; ++i)
        add(pre + zero_padded_integer::int_to_char999(i) + suf);
    if (last_item) add(std::string(ft::trim(*last_item)) + suf);
    // The cut can fall inside an item; a shorter result is not padded.
    if (result.size() > width) result.resize(width);
    return result;
}

void generate_plt_file(std::string_view directory, std::string_view filename, std::string_view title,
                       std::string_view x_label, std::string_view y_label,
                       std::span<const std::string> legend) {
    // With another output format no file is created and the call has no effect.
    if (ft::trim(control_output::output_format1d_c) != "Origin") return;
    const std::string name = directoryfileexist::file_label(filename);
    ft::text_file f(directoryfileexist::join_path(directory, name + ".plt"), "generate_plt_file");
    f.line("plot2d");
    f.line(name + ".dat");
    f.line(ft::trim(title));
    f.line(ft::trim(x_label));
    f.line(ft::trim(y_label));
    f.line("noxlog");
    f.line("noylog");
    if (legend.empty()) {
        f.line("nolegend");
    } else {
        f.line("legend");
        // The number of entries comes before the entries themselves.
        f.line(fortran_format::format_i(static_cast<long long>(legend.size()), 10));
        for (const std::string& entry : legend)
            f.line(entry);
    }
    f.close();
}

} // namespace sq3::write_data1d
