// The three files of a field: names, format choice, header, coordinates and
// the data of real, complex and vector fields.
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <cmath>

namespace sq3::out_avs {

namespace ft = field_text;
namespace ff = fortran_format;

// The directory and label are joined once, so the three names differ only in their extension. The
// header file relies on this, as it refers to its partners as one base name plus .dat and .coord.
filenames get_filenames(std::string_view filenamec, std::string_view directoryc) {
    const std::string base =
        directoryfileexist::join_path(directoryc, directoryfileexist::file_label(filenamec));
    return {base + ".fld", base + ".dat", base + ".coord"};
}

namespace {

// Returns a reference to the setting itself. The callers keep a string_view of the trimmed text,
// which would dangle if this returned a temporary string.
const std::string& format_of(int dim) {
    switch (dim) {
    case 1:
        return control_output::output_format1d_c;
    case 2:
        return control_output::output_format2d_c;
    case 3:
        return control_output::output_format3d_c;
    default:
        break;
    }
    out::print({"Error AVS_binary: dim ill-defined. dim = ", dim});
    stop();
}

// The precision word checked before binary data are written.
void check_precision(std::string_view precisionc) {
    // The words must match exactly. The "------" that avs_binaryprecision gives for a text format
    // therefore stops the run if it arrives together with binary output.
    if (precisionc == "single" || precisionc == "double") return;
    out::line(
        " Error WriteAVSFile_dat: For binaryL = .TRUE., I expect either 'single' or 'double' precision.");
    out::write("(A,A)", {" PrecisionC = ", precisionc});
    stop();
}

// what, lhs and rhs only supply message text; the decision rests on dim and extent alone.
void check_extent(std::string_view what, std::string_view lhs, int dim, std::string_view rhs, int extent) {
    if (dim == extent) return;
    out::print({std::string("Error WriteAVSFile_dat: ") + std::string(what)});
    out::print({lhs, dim});
    out::print({rhs, extent});
    stop();
}

// The extents of a three-index matrix against the dimensions of its header.
template <class A> void check_extents(int dim1, int dim2, int dim3, const A& matrixm) {
    // write_values writes the whole flat array and never sees the dimensions, so a mismatch here
    // would give a data file whose length disagrees with the sizes in its header.
    check_extent("dim1 /= SIZE(matrixM(:,1,1))", "dim1 = ", dim1,
                 " /= SIZE(matrixM(:,1,1) = ", matrixm.extent(1));
    check_extent("dim2 /= SIZE(matrixM(1,:,1))", "dim2 = ", dim2,
                 " /= SIZE(matrixM(1,:,1) = ", matrixm.extent(2));
    check_extent("dim3 /= SIZE(matrixM(1,1,:))", "dim3 = ", dim3,
                 " /= SIZE(matrixM(1,1,:) = ", matrixm.extent(3));
}

// Writes the values of a field as one binary record, or as text lines of
// per_line values each after a blank. The text layout repeats a group of a
// blank and a number; a line with fewer numbers than the group ends with
// the blank that precedes the first unused number.
void write_values(std::string_view dat_name, bool binaryl, std::string_view precisionc,
                  std::span<const double> values, int per_line, int group) {
    if (binaryl) {
        raw_records::record_writer w(dat_name, "WriteAVSFile_dat");
        check_precision(precisionc);
        const bool single = precisionc == "single";
        // The record length in bytes is announced before the values: 1000 values give 4000 bytes
        // in single and 8000 in double precision. The cast comes first so that the product is
        // formed in 64 bits. per_line and group play no part in the binary branch.
        w.begin(static_cast<std::uint64_t>(values.size()) * (single ? 4u : 8u));
        if (single)
            w.put_reals4(values);
        else
            w.put_reals(values);
        w.end();
        w.close();
        return;
    }
    ft::text_file f(dat_name, "WriteAVSFile_dat");
    // per_line must divide the number of values, because subspan may not reach past the end. The
    // text callers pass 1 or the checked first extent of the array, so this holds.
    const auto per = static_cast<std::size_t>(per_line);
    for (std::size_t p = 0; p < values.size(); p += per)
        f.numbers(values.subspan(p, per), group);
    f.close();
}

} // namespace

// Any setting other than the two exact words, after trimming, means text output.
bool avs_binary(int dim) {
    const std::string_view f = ft::trim(format_of(dim));
    return f == "AVS_binary_single" || f == "AVS_binary_double";
}

// Must recognise the same words as avs_binary, so that every format reported as binary also has a
// valid precision.
std::string avs_binaryprecision(int dim) {
    const std::string_view f = ft::trim(format_of(dim));
    if (f == "AVS_binary_single") return "single";
    if (f == "AVS_binary_double") return "double";
    return "------";
}

// Writes the header in a fixed order: sizes, data type, labels, then one line per variable and one
// per axis saying where its numbers lie in the other two files. The layout described here has to
// agree with what the writeavsfile_dat functions and writeavsfile_coord produce.
void writeavsfile_fld(std::string_view fld_name, std::string_view base, std::string_view labelc, bool binaryl,
                      std::string_view precisionc, int ndim, int dimvector, int dim1, int dim2, int dim3,
                      std::optional<bool> complexl) {
    const bool cplx = complexl.value_or(false);
    if (cplx && dimvector != 2) {
        out::print({"Error WriteAVSFile_fld: DimVector /= 2 .AND. complexL"});
        out::print({"This is unexpected."});
        stop();
    }
    // A complex field in text form carries four numbers per point, the two parts and two absolute
    // values, so veclen is 2 + 2 = 4. In binary form it carries only the two parts and veclen
    // stays 2.
    const int veclen = dimvector + (cplx && !binaryl ? 2 : 0);
    ft::text_file f(fld_name, "WriteAVSFile_fld");
    f.line("# AVS/Express field file");
    f.line("#");
    f.line("ndim   = " + ff::format_i(ndim, 1));
    f.line("dim1   = " + ff::format_i(dim1, 8));
    if (ndim >= 2) f.line("dim2   = " + ff::format_i(dim2, 8));
    if (ndim == 3) f.line("dim3   = " + ff::format_i(dim3, 8));
    f.line("nspace = " + ff::format_i(ndim, 8));
    f.line("veclen = " + ff::format_i(veclen, 8));
    // Checked before the data line, which would otherwise declare float for any unknown word. The
    // file is closed first, since stop() ends the run.
    if (binaryl && precisionc != "single" && precisionc != "double") {
        f.close();
        out::line(
            " Error WriteAVSFile_fld: For binaryL = .TRUE., I expect either 'single' or 'double' precision.");
        out::write("(A,A)", {" PrecisionC = ", precisionc});
        stop();
    }
    // Text data are declared as float whatever precisionc says; only binary double data are
    // declared double.
    f.line(binaryl && precisionc == "double" ? "data   = double" : "data   = float");
    f.line("field  = rectilinear");

    const std::string l(ft::trim(labelc));
    std::string labels;
    // The labels follow the order of the numbers within a point, and their count equals veclen:
    // two for binary complex data, four for text.
    if (cplx) {
        labels = l + "_real " + l + "_imag ";
        if (!binaryl) labels += l + "_ABS(real+i_imag) " + l + "_ABS(imag) ";
    } else {
        // Only 1, 2, 3 and 6 components have label sets, so any other count stops the run.
        switch (dimvector) {
        case 1:
            labels = l;
            break;
        case 2:
            labels = l + "_x  " + l + "_y  ";
            break;
        case 3:
            labels = l + "_x  " + l + "_y  " + l + "_z  ";
            break;
        case 6:
            labels = l + "_x  " + l + "_y  " + l + "_z  " + l + "_xy " + l + "_xz " + l + "_yz ";
            break;
        default:
            f.close();
            out::print({"Error WriteAVSFile_fld: DimVector = ", dimvector});
            out::print({"This is unexpected. DimVector ill-defined."});
            out::print({"Note: 'I1' must be changed to 'I2' or more if DimVector > 9 ('veclen = ...')."});
            stop();
        }
    }
    if (labels.size() > directoryfileexist::path_length) labels.resize(directoryfileexist::path_length);
    f.line("label  = " + std::string(ft::trim(labels)));
    f.line(" ");
    const std::string b = directoryfileexist::file_label(base);
    // The text word is padded to the 11 characters of "unformatted", which keeps the columns of
    // the variable lines aligned.
    const std::string filetype = binaryl ? "unformatted" : "ascii      ";
    // The components of a point lie next to each other in the data file, so variable v starts at
    // offset v-1 and takes every veclen-th number. With veclen 3, variable 2 reads numbers 1, 4, 7
    // and so on, counted from 0.
    for (int v = 1; v <= veclen; ++v)
        f.line("variable " + ff::format_i(v, 2) + "  file=" + b + ".dat  " + "  filetype=" + filetype +
               "  skip=0  offset=" + ff::format_i(v - 1, 1) + "  stride=" + ff::format_i(veclen, 1));
    f.line(" ");
    // The axes follow one another in a single coordinate file, so each offset is the number of
    // values before that axis. With dim1 = 10 and dim2 = 20, x starts at 0, y at 10 and z at 30.
    const int offsets[3] = {0, dim1, dim1 + dim2};
    for (int a = 1; a <= ndim; ++a)
        f.line("coord " + ff::format_i(a, 1) + "      file=" + b + ".coord" + "  filetype=ascii      " +
               "  skip=0  offset=" + ff::format_i(offsets[a - 1], 6) + "  stride=1");
    f.close();
}

void writeavsfile_coord(std::string_view coord_name, int ndim, int dim1, int dim2, int dim3,
                        std::span<const double> x_coordv, std::span<const double> y_coordv,
                        std::span<const double> z_coordv) {
    ft::text_file f(coord_name, "WriteAVSFile_coord");
    // Puts one number on each line and reads the first n entries without a bounds check, so the
    // span must hold at least n values.
    const auto axis = [&](std::span<const double> v, int n) {
        for (int i = 0; i < n; ++i) {
            f.number(v[static_cast<std::size_t>(i)]);
            f.end_line();
        }
    };
    axis(x_coordv, dim1);
    // Spans of axes beyond ndim are not read and may be empty.
    if (ndim > 1) axis(y_coordv, dim2);
    if (ndim == 3) axis(z_coordv, dim3);
    f.close();
}

void writeavsfile_dat_r(std::string_view dat_name, bool binaryl, std::string_view precisionc, int dim1,
                        int dim2, int dim3, const array3<double>& matrixm) {
    check_extents(dim1, dim2, dim3, matrixm);
    // One value per line in a group of two, so by the rule of write_values each text line ends
    // with a blank.
    write_values(dat_name, binaryl, precisionc, matrixm.flat(), 1, 2);
}

void writeavsfile_dat_c(std::string_view dat_name, bool binaryl, std::string_view precisionc, int dim1,
                        int dim2, int dim3, const array3<complex8>& matrixm) {
    check_extents(dim1, dim2, dim3, matrixm);
    const auto m = matrixm.flat();
    if (binaryl) {
        // complex<double> is two doubles, real part first.
        const std::span<const double> parts(reinterpret_cast<const double*>(m.data()), 2 * m.size());
        // The array is passed on as twice as many doubles, real and imaginary parts alternating,
        // which matches the veclen of 2 in the header of a binary complex field.
        write_values(dat_name, true, precisionc, parts, 2, 2);
        return;
    }
    ft::text_file f(dat_name, "WriteAVSFile_dat");
    for (const complex8& z : m) {
        // The order matches the four text labels in writeavsfile_fld. For 3 - 4i the line holds 3,
        // -4, 5 and 4.
        const double v[4] = {z.real(), z.imag(), std::abs(z), std::fabs(z.imag())};
        f.numbers(v, 2);
    }
    f.close();
}

// The component is the first and so the fastest index of the array, which places all components of
// a point side by side, as the offsets and stride in the header expect.
void writeavsfile_dat_vector_r(std::string_view dat_name, bool binaryl, std::string_view precisionc,
                               int dimvector, int dim1, int dim2, int dim3, const array4<double>& matrixm) {
    check_extent("DimVector /= SIZE(matrixM(:,1,1,1))", "DimVector = ", dimvector,
                 " /= SIZE(matrixM(:,1,1,1) = ", matrixm.extent(1));
    check_extent("dim1 /= SIZE(matrixM(1,:,1,1))", "     dim1 = ", dim1,
                 " /= SIZE(matrixM(1,:,1,1) = ", matrixm.extent(2));
    check_extent("dim2 /= SIZE(matrixM(1,1,:,1))", "     dim2 = ", dim2,
                 " /= SIZE(matrixM(1,1,:,1) = ", matrixm.extent(3));
    check_extent("dim3 /= SIZE(matrixM(1,1,1,:))", "     dim3 = ", dim3,
                 " /= SIZE(matrixM(1,1,1,:) = ", matrixm.extent(4));
    // One line per point. With dimvector 3 only half of the group of six is used and the line ends
    // with a blank; with 6 the group is filled.
    write_values(dat_name, binaryl, precisionc, matrixm.flat(), dimvector, 6);
}

} // namespace sq3::out_avs
