// Tables over one or two coordinate vectors as column files.
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <vector>

namespace sq3::out_avs {

namespace ft = field_text;

namespace {
constexpr int max_per_line = 1000;

// A table counts as two-dimensional only when there are at least two y values and one of them is
// nonzero. So {0, 0, 5} gives 2, while {5}, {0, 0} and an empty vector give 1.
int table_dim(std::span<const double> y_coordv) {
    if (y_coordv.size() <= 1) return 1;
    for (double y : y_coordv)
        if (y != 0.0) return 2;
    return 1;
}

void print_values(std::string_view label, std::span<const double> v) {
    std::vector<fortran_format::item> items;
    items.emplace_back(label);
    for (double x : v)
        items.emplace_back(x);
    out::line(fortran_format::free_format(items));
}
} // namespace

// The first index of matrixM runs over the value columns, the second over x and the third over y.
// The sizes are compared before the output file is opened.
void writematrixv_ijk(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      const array3<double>& matrixm, std::string_view header, std::string_view filename,
                      std::string_view directory) {
    const int dim = table_dim(y_coordv);
    if (dim == 1 && matrixm.extent(3) > 1) {
        out::print({"Error WriteMatrixV_ijk: Inconsistent dimension of matrixM (y)."});
        out::print({"SIZE(matrixM(1,1,:,1) = ", matrixm.extent(3)});
        out::print({"            DimMatrix = ", 1, " (should be equal to 1)"});
        print_values("y_coordV = ", y_coordv);
        out::print({"filename = ", filename});
        stop();
    }
    if (matrixm.extent(2) != static_cast<int>(x_coordv.size())) {
        out::print({"Error WriteMatrixV_ijk: dim1 /= SIZE(matrixM(1,:,1))"});
        stop();
    }
    // An empty y_coordv passes as one-dimensional above but fails here against an extent of 1, so
    // callers with x alone must still hand over one y entry.
    if (matrixm.extent(3) != static_cast<int>(y_coordv.size())) {
        out::print({"Error WriteMatrixV_ijk: dim2 /= SIZE(matrixM(1,1,:))"});
        stop();
    }
    // The suffix _ij keeps a two-dimensional table apart from a one-dimensional one written under
    // the same name.
    std::string name = directoryfileexist::join_path(directory, directoryfileexist::file_label(filename)) +
                       (dim == 2 ? "_ij" : "") + ".dat";
    if (name.size() > directoryfileexist::path_length) name.resize(directoryfileexist::path_length);
    ft::text_file f(name, "WriteMatrixV_ijk");
    // Two-dimensional files get no header line and begin directly with numbers.
    if (dim == 1) f.line(ft::trim(header));
    const int nc = matrixm.extent(1);
    std::vector<double> line;
    line.reserve(static_cast<std::size_t>(nc) + 2);
    // The x index runs fastest: two x and two y nodes come out as (x1,y1), (x2,y1), (x1,y2),
    // (x2,y2).
    for (int j = 1; j <= matrixm.extent(3); ++j)
        for (int i = 1; i <= matrixm.extent(2); ++i) {
            line.clear();
            line.push_back(x_coordv[static_cast<std::size_t>(i - 1)]);
            if (dim == 2) line.push_back(y_coordv[static_cast<std::size_t>(j - 1)]);
            for (int c = 1; c <= nc; ++c)
                line.push_back(matrixm(c, i, j));
            f.numbers(line, max_per_line);
        }
    f.close();
}

// Each row of vectorsM becomes one value column, and its columns must match x_coordv in number.
void write1dvectors_ijk(std::span<const double> x_coordv, matrix_view<const double> vectorsm,
                        std::string_view header, std::string_view filename, std::string_view directory) {
    array3<double> table({vectorsm.rows(), vectorsm.cols(), 1});
    for (int i = 1; i <= vectorsm.cols(); ++i)
        for (int v = 1; v <= vectorsm.rows(); ++v)
            table(v, i, 1) = vectorsm(v, i);
    // One entry of 0 makes table_dim return 1 and also matches the third extent of 1, so both
    // checks on y pass.
    const double y0[1] = {0.0};
    writematrixv_ijk(x_coordv, y0, table, header, filename, directory);
}

// The vector is seen as a matrix of one row, which yields a file of two columns, x and value.
void write1dvector_ijk(std::span<const double> x_coordv, std::span<const double> vectorv,
                       std::string_view header, std::string_view filename, std::string_view directory) {
    write1dvectors_ijk(x_coordv,
                       matrix_view<const double>(vectorv.data(), 1, static_cast<int>(vectorv.size())), header,
                       filename, directory);
}

// Rows of matrixM belong to x and columns to y; the leading extent of 1 gives one value per line.
void write2dmatrix_ijk(std::span<const double> x_coordv, std::span<const double> y_coordv,
                       matrix_view<const double> matrixm, std::string_view header, std::string_view filename,
                       std::string_view directory) {
    array3<double> table({1, matrixm.rows(), matrixm.cols()});
    for (int j = 1; j <= matrixm.cols(); ++j)
        for (int i = 1; i <= matrixm.rows(); ++i)
            table(1, i, j) = matrixm(i, j);
    writematrixv_ijk(x_coordv, y_coordv, table, header, filename, directory);
}

} // namespace sq3::out_avs
