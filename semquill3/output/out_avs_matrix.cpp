// Arrays on a grid of their own (dispersions, maps over position and
// energy, tables, vector fields), given one coordinate vector per axis.
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <type_traits>
#include <vector>

namespace sq3::out_avs {

namespace ft = field_text;

namespace {

// A coordinate vector counts as an axis only with more than one entry and at least one that is not
// 0. The one-element vector {0.0} that the wrappers below pass for a missing axis is thus no axis,
// and neither is a longer vector of zeros.
bool has_axis(std::span<const double> v) {
    if (v.size() <= 1) return false;
    for (double x : v)
        if (x != 0.0) return true;
    return false;
}

void print_values(std::string_view label, std::span<const double> v) {
    std::vector<fortran_format::item> items;
    items.emplace_back(label);
    for (double x : v)
        items.emplace_back(x);
    out::line(fortran_format::free_format(items));
}

// Common body of the real and complex matrix writers. It takes the dimension from the coordinate
// vectors, checks it and their sizes against matrixm before any file is written, then writes
// header, coordinates and data in turn under the names of one get_filenames call.
template <class T>
void writematrixavs(std::span<const double> x_coordv, std::span<const double> y_coordv,
                    std::span<const double> z_coordv, const array3<T>& matrixm, std::string_view labelc,
                    std::string_view filenamec, std::string_view directoryc) {
    constexpr bool cplx = std::is_same_v<T, complex8>;
    const std::string routine = cplx ? "WriteMatrixAVS_c" : "WriteMatrixAVS_r";
    const int dim1 = static_cast<int>(x_coordv.size()), dim2 = static_cast<int>(y_coordv.size()),
              dim3 = static_cast<int>(z_coordv.size());
    const int dimmatrix = dim_of_coordinates(y_coordv, z_coordv);
    if (dimmatrix == 1 && matrixm.extent(2) > 1) {
        out::print({"Error " + routine + ": Inconsistent dimension of matrixM (y)."});
        out::print({"SIZE(matrixM(1, :,1)) = ", matrixm.extent(2)});
        out::print({"            DimMatrix = ", dimmatrix, " (should be equal to 1)"});
        print_values("y_coordV = ", y_coordv);
        out::print({"filename = ", filenamec});
        stop();
    }
    // Unlike the other mismatches this one does not stop the run: the message is printed and the
    // routine returns with no file written. It also applies when z is an axis but y is not, as
    // dim_of_coordinates then gives 1.
    if (matrixm.extent(3) > 1 && dimmatrix != 3) {
        out::print({"Error " + routine + ": Inconsistent dimension of matrixM (z) (3D)."});
        out::print({"SIZE(matrixM(1,1,:)) = ", matrixm.extent(3)});
        out::print({"           DimMatrix = ", dimmatrix, " (should be equal to 3)"});
        out::print({"      dim1,dim2,dim3 = ", dim1, dim2, dim3});
        out::print({"filename = ", ft::trim(filenamec)});
        return;
    }
    // The writers receive the extents and the matrix separately, so all three extents have to
    // agree with the coordinate vectors. A missing axis still needs one coordinate where matrixm
    // has extent 1.
    if (matrixm.extent(1) != dim1) {
        out::print({"Error WriteMatrixAVS: dim1 /= SIZE(matrixM(:,1,1)"});
        stop();
    }
    if (matrixm.extent(2) != dim2) {
        out::print({"Error WriteMatrixAVS: dim2 /= SIZE(matrixM(1,:,1)"});
        stop();
    }
    if (matrixm.extent(3) != dim3) {
        out::print({"Error WriteMatrixAVS: dim3 /= SIZE(matrixM(1,1,:)"});
        stop();
    }
    const filenames names = get_filenames(filenamec, directoryc);
    const bool binaryl = avs_binary(dimmatrix);
    const std::string precisionc = avs_binaryprecision(dimmatrix);
    if constexpr (cplx) {
        writeavsfile_fld(names.fld, filenamec, labelc, binaryl, precisionc, dimmatrix, 2, dim1, dim2, dim3,
                         true);
    } else {
        writeavsfile_fld(names.fld, filenamec, labelc, binaryl, precisionc, dimmatrix, 1, dim1, dim2, dim3);
    }
    writeavsfile_coord(names.coord, dimmatrix, dim1, dim2, dim3, x_coordv, y_coordv, z_coordv);
    // The choice is made at compile time because the two writers take different matrix types; an
    // ordinary if would need both calls to compile for either T.
    if constexpr (cplx)
        writeavsfile_dat_c(names.dat, binaryl, precisionc, dim1, dim2, dim3, matrixm);
    else
        writeavsfile_dat_r(names.dat, binaryl, precisionc, dim1, dim2, dim3, matrixm);
    generateavsfile(dimmatrix, filenamec, directoryc);
}

// Copies the view into an array with third extent 1 so that the three-dimensional body can be
// used. Rows belong to x and columns to y; their counts must equal the sizes of x_coordv and
// y_coordv, or writematrixavs stops.
template <class T>
void write2dmatrixavs(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      matrix_view<const T> m, std::string_view labelc, std::string_view filenamec,
                      std::string_view directoryc) {
    array3<T> work({m.rows(), m.cols(), 1});
    for (int j = 1; j <= m.cols(); ++j)
        for (int i = 1; i <= m.rows(); ++i)
            work(i, j, 1) = m(i, j);
    // One entry matches the third extent, and has_axis does not count it, so the field stays at
    // most two-dimensional.
    const double z0[1] = {0.0};
    writematrixavs<T>(x_coordv, y_coordv, z0, work, labelc, filenamec, directoryc);
}

// The indices themselves are the coordinates, both bounds included: i_min = 0 and i_max = 3 give x
// = 0, 1, 2, 3 and call for a table of four rows. With j_min = j_max, y has one entry and the
// output is one-dimensional.
template <class T>
void write2dtableavs(int i_min, int i_max, int j_min, int j_max, matrix_view<const T> tablem,
                     std::string_view namec, std::string_view directoryc) {
    std::vector<double> x, y;
    for (int i = i_min; i <= i_max; ++i)
        x.push_back(i);
    for (int j = j_min; j <= j_max; ++j)
        y.push_back(j);
    write2dmatrixavs<T>(x, y, tablem, namec, std::string(ft::trim(namec)) + "_2Dplot", directoryc);
}

// The file names and storage of a vector field, and its grid extents.
struct vector_files {
    filenames names;
    bool binaryl = false;
    std::string precisionc;
    int dim1 = 0, dim2 = 0, dim3 = 0;
};

// Writes the header and coordinate files of a vector field with dimvector
// components per grid point; the data file is left to the caller.
vector_files write_vector_header(int dim, std::span<const double> x_coordv, std::span<const double> y_coordv,
                                 std::span<const double> z_coordv, int dimvector, std::string_view labelc,
                                 std::string_view filenamec, std::string_view directoryc) {
    // The entries follow the order in which vector_files declares its members; moving a member
    // there means moving its value here.
    vector_files vf{get_filenames(filenamec, directoryc),
                    avs_binary(dim),
                    avs_binaryprecision(dim),
                    static_cast<int>(x_coordv.size()),
                    static_cast<int>(y_coordv.size()),
                    static_cast<int>(z_coordv.size())};
    writeavsfile_fld(vf.names.fld, filenamec, labelc, vf.binaryl, vf.precisionc, dim, dimvector, vf.dim1,
                     vf.dim2, vf.dim3);
    writeavsfile_coord(vf.names.coord, dim, vf.dim1, vf.dim2, vf.dim3, x_coordv, y_coordv, z_coordv);
    return vf;
}

} // namespace

// z counts only together with y: a z axis without a y axis gives 1. With 50 different y values and
// z = {0.0} the result is 2. The x coordinates are not consulted, so 1 is the smallest result.
int dim_of_coordinates(std::span<const double> y_coordv, std::span<const double> z_coordv) {
    if (has_axis(y_coordv) && has_axis(z_coordv)) return 3;
    if (has_axis(y_coordv)) return 2;
    return 1;
}

void writematrixavs_r(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      std::span<const double> z_coordv, const array3<double>& matrixm,
                      std::string_view labelc, std::string_view filenamec, std::string_view directoryc) {
    writematrixavs<double>(x_coordv, y_coordv, z_coordv, matrixm, labelc, filenamec, directoryc);
}

void writematrixavs_c(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      std::span<const double> z_coordv, const array3<complex8>& matrixm,
                      std::string_view labelc, std::string_view filenamec, std::string_view directoryc) {
    writematrixavs<complex8>(x_coordv, y_coordv, z_coordv, matrixm, labelc, filenamec, directoryc);
}

// vecv must hold at least as many values as x_coordv, whose size sets the length; further values
// are not written. One zero serves as both y and z, which fits the extents of 1 and makes the
// output one-dimensional.
void write1dvectoravs(std::span<const double> x_coordv, std::span<const double> vecv, std::string_view labelc,
                      std::string_view filenamec, std::string_view directoryc) {
    const int n = static_cast<int>(x_coordv.size());
    array3<double> work({n, 1, 1});
    for (int i = 1; i <= n; ++i)
        work(i, 1, 1) = vecv[static_cast<std::size_t>(i - 1)];
    const double zero[1] = {0.0};
    writematrixavs<double>(x_coordv, zero, zero, work, labelc, filenamec, directoryc);
}

void write2dmatrixavs_r(std::span<const double> x_coordv, std::span<const double> y_coordv,
                        matrix_view<const double> matrixm, std::string_view labelc,
                        std::string_view filenamec, std::string_view directoryc) {
    write2dmatrixavs<double>(x_coordv, y_coordv, matrixm, labelc, filenamec, directoryc);
}

void write2dmatrixavs_c(std::span<const double> x_coordv, std::span<const double> y_coordv,
                        matrix_view<const complex8> matrixm, std::string_view labelc,
                        std::string_view filenamec, std::string_view directoryc) {
    write2dmatrixavs<complex8>(x_coordv, y_coordv, matrixm, labelc, filenamec, directoryc);
}

void write2dtableavs_r(int i_min, int i_max, int j_min, int j_max, matrix_view<const double> tablem,
                       std::string_view namec, std::string_view directoryc) {
    write2dtableavs<double>(i_min, i_max, j_min, j_max, tablem, namec, directoryc);
}

void write2dtableavs_c(int i_min, int i_max, int j_min, int j_max, matrix_view<const complex8> tablem,
                       std::string_view namec, std::string_view directoryc) {
    write2dtableavs<complex8>(i_min, i_max, j_min, j_max, tablem, namec, directoryc);
}

// The dimension comes from the caller here and is not derived from the coordinates. The first
// index of vectorfieldmatrixm is the component, and its extent must equal dimvector, the count per
// point that is passed to the header.
void writevectorfieldmatrixavs(int dim, std::span<const double> x_coordv, std::span<const double> y_coordv,
                               std::span<const double> z_coordv, const array4<double>& vectorfieldmatrixm,
                               int dimvector, std::string_view labelc, std::string_view filenamec,
                               std::string_view directoryc) {
    if (vectorfieldmatrixm.extent(1) != dimvector) {
        out::print({"Error WriteVectorfieldMatrixAVS: SIZE(VectorfieldMatrixM, DIM = 1) /= DimVector"});
        out::print({"SIZE(VectorfieldMatrixM, DIM = 1) = ", vectorfieldmatrixm.extent(1)});
        out::print({"DimVector = ", dimvector});
        stop();
    }
    const vector_files vf =
        write_vector_header(dim, x_coordv, y_coordv, z_coordv, dimvector, labelc, filenamec, directoryc);
    writeavsfile_dat_vector_r(vf.names.dat, vf.binaryl, vf.precisionc, dimvector, vf.dim1, vf.dim2, vf.dim3,
                              vectorfieldmatrixm);
}

// Takes the field flat, with one column per grid point and one row per component. Columns are
// written in the order they stand, so they must already follow the point order of the data file.
void writevectorfieldavs(int dim, std::span<const double> x_coordv, std::span<const double> y_coordv,
                         std::span<const double> z_coordv, matrix_view<const double> vecm, int dimvector,
                         std::string_view labelc, std::string_view filenamec, std::string_view directoryc) {
    if (vecm.rows() != dimvector) {
        out::print({"Error write_vectorfield_avs: SIZE(vecM, DIM = 1) /= DimVector"});
        out::print({"SIZE(vecM, DIM = 1) = ", vecm.rows()});
        out::print({"DimVector = ", dimvector});
        stop();
    }
    const vector_files vf =
        write_vector_header(dim, x_coordv, y_coordv, z_coordv, dimvector, labelc, filenamec, directoryc);
    const filenames& names = vf.names;
    const bool binaryl = vf.binaryl;
    const std::string& precisionc = vf.precisionc;
    std::vector<double> point(static_cast<std::size_t>(dimvector));
    if (binaryl) {
        raw_records::record_writer w(names.dat, "WriteVectorFieldAVS");
        // The precision selects the byte count of the record, so the binary form accepts just
        // these two words; the text form does not look at it.
        if (precisionc != "single" && precisionc != "double") {
            out::line(" Error WriteVectorFieldAVS: For binaryL = .TRUE., I expect either 'single' or "
                      "'double' precision.");
            out::write("(A,A)", {" binaryC = ", precisionc});
            stop();
        }
        const bool single = precisionc == "single";
        // The whole field is one record, unlike the record per point in write_vector_avs_cmplx.
        // Three components at 100 points in double precision make 3 * 100 * 8 = 2400 bytes. The
        // product is formed in 64 bits, so it may exceed the int range.
        const std::uint64_t n =
            static_cast<std::uint64_t>(vecm.rows()) * static_cast<std::uint64_t>(vecm.cols());
        w.begin(n * (single ? 4u : 8u));
        for (int p = 1; p <= vecm.cols(); ++p)
            for (int c = 1; c <= vecm.rows(); ++c) {
                if (single)
                    w.put_real4(static_cast<float>(vecm(c, p)));
                else
                    w.put_real(vecm(c, p));
            }
        w.end();
        w.close();
        // The text form below writes to the same names.dat, so the binary branch must end here.
        return;
    }
    ft::text_file f(names.dat, "WriteVectorFieldAVS");
    for (int p = 1; p <= vecm.cols(); ++p) {
        // Gathers a column into contiguous storage, as the values of a point are handed to numbers
        // in one piece; the buffer is reused from point to point.
        for (int c = 1; c <= dimvector; ++c)
            point[static_cast<std::size_t>(c - 1)] = vecm(c, p);
        f.numbers(point, 6);
    }
    f.close();
}

} // namespace sq3::out_avs
