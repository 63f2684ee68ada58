// Field files of semquill3: a result on a rectilinear grid of one to three
// axes as three files of one base name, a header ".fld" that describes the
// field and points into the other two, a coordinate file ".coord" (always
// text) and a data file ".dat" (text or a binary record file, as the output
// format setting of the field's number of axes says). Also the tables over
// coordinate vectors written as column files, the readers of text fields
// and the visualisation scripts that load a field.
//
// Directories are prefixes of the file names; one that does not end in a
// separator is joined with one. Coordinates are written as given (nm,
// energies, k values or indices). Points run with x fastest, then y, then z.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/matrix_view.hpp"

#include <complex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::out_avs {

using complex8 = std::complex<double>;

// --- core of the three files ---

struct filenames {
    std::string fld, dat, coord;
};
// directory + base name + ".fld", ".dat", ".coord" (trailing blanks removed).
filenames get_filenames(std::string_view filenamec, std::string_view directoryc = {});
// Whether the format setting of that number of axes asks for binary data.
bool avs_binary(int dim);
// "single", "double" or "------" for that number of axes.
std::string avs_binaryprecision(int dim);

// The header file. base is the name of the data and coordinate files
// without directory. complexl true asks for a complex field (dimvector 2).
void writeavsfile_fld(std::string_view fld_name, std::string_view base, std::string_view labelc, bool binaryl,
                      std::string_view precisionc, int ndim, int dimvector, int dim1, int dim2, int dim3,
                      std::optional<bool> complexl = {});
// dim1 x values, then (ndim > 1) dim2 y values, then (ndim 3) dim3 z values.
void writeavsfile_coord(std::string_view coord_name, int ndim, int dim1, int dim2, int dim3,
                        std::span<const double> x_coordv, std::span<const double> y_coordv,
                        std::span<const double> z_coordv);
void writeavsfile_dat_r(std::string_view dat_name, bool binaryl, std::string_view precisionc, int dim1,
                        int dim2, int dim3, const array3<double>& matrixm);
void writeavsfile_dat_c(std::string_view dat_name, bool binaryl, std::string_view precisionc, int dim1,
                        int dim2, int dim3, const array3<complex8>& matrixm);
// matrixm(component, i, j, k).
void writeavsfile_dat_vector_r(std::string_view dat_name, bool binaryl, std::string_view precisionc,
                               int dimvector, int dim1, int dim2, int dim3, const array4<double>& matrixm);

// --- vectors over the unknowns and over the material grid (2D and 3D) ---

// Optional range limits in the internal length unit.
struct limits {
    std::optional<double> x_min, x_max, y_min, y_max, z_min, z_max;
    bool all_given() const { return x_min && x_max && y_min && y_max && z_min && z_max; }
};

// One real value per unknown. resolvel writes every copy of a multiple
// point (an interface line twice, 0.001 nm apart), else their mean. The
// limits count only when the directory and all six are given.
void write_vector_avs(std::span<const double> vecv, bool resolvel, std::string_view labelc,
                      std::string_view filenamec, std::string_view directoryc = {}, const limits& range = {});
// One complex value per unknown; only_reall writes the real parts alone.
void write_vector_avs_cmplx(std::span<const complex8> vec, bool only_reall, bool resolvel,
                            std::string_view labelc, std::string_view filenamec,
                            std::string_view directoryc = {}, const limits& range = {});
// A vector over the unknowns into the debug directory under one name: in 1D
// the column file name + ".dat" without header, otherwise a field with every
// copy of a multiple point.
void write_debug_vector(std::span<const double> vecv, std::string_view name);
// Whether grid line ii of x (or jj of y, or plane kk of z; the other two 0)
// carries an interface that splits it.
bool checkforinterface(int ii, int jj, int kk);
// One value per material grid point, at the cell centres and extended to
// the borders of the shown range.
void writematerialgridvectoravs(std::span<const double> vecv, std::string_view labelc,
                                std::string_view filenamec, std::string_view directoryc = {},
                                const limits& range = {});

// --- arrays on a grid of their own ---

// The number of axes of coordinate vectors: an axis counts when it has more
// than one entry and a non-zero one.
int dim_of_coordinates(std::span<const double> y_coordv, std::span<const double> z_coordv);

void writematrixavs_r(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      std::span<const double> z_coordv, const array3<double>& matrixm,
                      std::string_view labelc, std::string_view filenamec, std::string_view directoryc = {});
void writematrixavs_c(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      std::span<const double> z_coordv, const array3<complex8>& matrixm,
                      std::string_view labelc, std::string_view filenamec, std::string_view directoryc = {});
void write1dvectoravs(std::span<const double> x_coordv, std::span<const double> vecv, std::string_view labelc,
                      std::string_view filenamec, std::string_view directoryc = {});
// matrixm(i, j) over x_coordv(i), y_coordv(j).
void write2dmatrixavs_r(std::span<const double> x_coordv, std::span<const double> y_coordv,
                        matrix_view<const double> matrixm, std::string_view labelc,
                        std::string_view filenamec, std::string_view directoryc = {});
void write2dmatrixavs_c(std::span<const double> x_coordv, std::span<const double> y_coordv,
                        matrix_view<const complex8> matrixm, std::string_view labelc,
                        std::string_view filenamec, std::string_view directoryc = {});
// tablem(i - i_min + 1, j - j_min + 1) for i_min..i_max, j_min..j_max; file
// name namec + "_2Dplot".
void write2dtableavs_r(int i_min, int i_max, int j_min, int j_max, matrix_view<const double> tablem,
                       std::string_view namec, std::string_view directoryc = {});
void write2dtableavs_c(int i_min, int i_max, int j_min, int j_max, matrix_view<const complex8> tablem,
                       std::string_view namec, std::string_view directoryc = {});
// vectorfieldmatrixm(component, i, j, k).
void writevectorfieldmatrixavs(int dim, std::span<const double> x_coordv, std::span<const double> y_coordv,
                               std::span<const double> z_coordv, const array4<double>& vectorfieldmatrixm,
                               int dimvector, std::string_view labelc, std::string_view filenamec,
                               std::string_view directoryc = {});
// The field on the grid nodes of the device (positions in nm).
void write_vectorfield_avs(int dim, const array4<double>& vectorfieldmatrixm, int dimvector,
                           std::string_view labelc, std::string_view filenamec,
                           std::string_view directoryc = {});
// vecm(component, point), the points in file order.
void writevectorfieldavs(int dim, std::span<const double> x_coordv, std::span<const double> y_coordv,
                         std::span<const double> z_coordv, matrix_view<const double> vecm, int dimvector,
                         std::string_view labelc, std::string_view filenamec,
                         std::string_view directoryc = {});

// --- tables over coordinate vectors as column files ---

// matrixm(component, i, j) over x_coordv(i) and y_coordv(j). One axis: file
// directory + filename + ".dat" with the header line first; two axes:
// filename + "_ij.dat" without header, lines of x, y and the components.
void writematrixv_ijk(std::span<const double> x_coordv, std::span<const double> y_coordv,
                      const array3<double>& matrixm, std::string_view header, std::string_view filename,
                      std::string_view directory = {});
// vectorsm(vector, i): one line per x with one column per vector.
void write1dvectors_ijk(std::span<const double> x_coordv, matrix_view<const double> vectorsm,
                        std::string_view header, std::string_view filename, std::string_view directory = {});
void write1dvector_ijk(std::span<const double> x_coordv, std::span<const double> vectorv,
                       std::string_view header, std::string_view filename, std::string_view directory = {});
// matrixm(i, j) over x_coordv(i), y_coordv(j).
void write2dmatrix_ijk(std::span<const double> x_coordv, std::span<const double> y_coordv,
                       matrix_view<const double> matrixm, std::string_view header, std::string_view filename,
                       std::string_view directory = {});

// --- readers of text fields ---

struct sizes {
    int dim1 = 1, dim2 = 1, dim3 = 1;
};
// The sizes from path + ".fld" (dimension 1 to 3).
sizes get_size_coordinates_avs(std::string_view path, int dim);
// nx x values, (dim > 1) ny y values, (dim 3) nz z values from path + ".coord".
void read_coordinates_avs(std::string_view path, int dim, int nx, int ny, int nz, std::span<double> xv,
                          std::span<double> yv, std::span<double> zv);
// The data of a two-dimensional field, x fastest; the extents of the matrix
// give the counts.
void read_avs_real(std::string_view path, int dim, matrix_view<double> matrixm);
void read_avs_complex(std::string_view path, int dim, matrix_view<complex8> matrixm);

// --- visualisation scripts ---

// The script of a known field name in two or three dimensions; nothing for
// other names and for one dimension.
void generateavsfile(int dim, std::string_view filenamec, std::string_view directoryc = {});
// The interpolation script of an energy-resolved field.
void negf_interpolation_v_file(std::string_view filenamec, std::string_view directoryc = {});

} // namespace sq3::out_avs
