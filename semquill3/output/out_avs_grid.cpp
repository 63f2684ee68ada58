// Fields over the unknowns of the device and over its material grid. An
// unknown lives at a grid node; a node on a material interface carries one
// copy per adjoining material, and the resolved output shows an interior
// interface line twice, its two sides 0.001 nm apart.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"

#include <array>
#include <cmath>
#include <vector>

namespace sq3::out_avs {

namespace g = gitter;
namespace ft = field_text;

namespace {

// One output plane of an axis: its grid line, its side (0 the lower, 1 the
// upper copy of the line) and its position in nm.
struct plane {
    int line;
    int side;
    double position;
};

// The lines of an axis inside the range: the first line not below the lower
// limit (the last line when none is), the last line not above the upper
// limit searched from the top (line 1 when none is).
std::array<int, 2> line_range(const array1<double>& grid, int n, std::optional<double> lower,
                              std::optional<double> upper) {
    // Without limits the whole axis is kept. With lines at 0, 1, 2 and 3, a range of 0.5 to 2.5
    // gives first = 2 and last = 3. Limits that both fall between two neighbouring lines give
    // first > last, and planes_of then returns no planes.
    int first = 1, last = n;
    if (lower) {
        first = n;
        for (int i = 1; i <= n; ++i)
            if (grid(i) >= *lower) {
                first = i;
                break;
            }
    }
    if (upper) {
        last = 1;
        for (int i = n; i >= 1; --i)
            if (grid(i) <= *upper) {
                last = i;
                break;
            }
    }
    return {first, last};
}

// Limits are compared in the unit of grid, positions are taken from grid_nm. With lines at 0, 5,
// 10 and 15 nm, no limits and an interface on the second, the resolved positions are 0, 4.999,
// 5.001, 10 and 15, with sides 1, 0, 1, 0 and 0.
std::vector<plane> planes_of(int axis, const array1<double>& grid, const array1<double>& grid_nm, int n,
                             std::optional<double> lower, std::optional<double> upper, bool resolvel) {
    const auto [first, last] = line_range(grid, n, lower, upper);
    std::vector<plane> p;
    for (int l = first; l <= last; ++l) {
        const double x = grid_nm(l);
        // The ends of the range are not doubled, even on an interface: the first line shows its
        // upper side and the last its lower side, so both look into the range. This test must stay
        // ahead of the one for the last line, or a one-line range would take the lower side.
        if (l == first) {
            p.push_back({l, 1, x});
            continue;
        }
        if (l == last) {
            p.push_back({l, 0, x});
            continue;
        }
        const bool split =
            resolvel && checkforinterface(axis == 1 ? l : 0, axis == 2 ? l : 0, axis == 3 ? l : 0);
        if (split) {
            p.push_back({l, 0, x - 0.001});
            p.push_back({l, 1, x + 0.001});
        } else {
            p.push_back({l, 0, x});
        }
    }
    // A range of one line: first and last at once, the upper side.
    return p;
}

bool kind_splits(char kind, int axis) {
    if (kind == 'a') return true;
    switch (axis) {
    case 1:
        return kind == '|';
    case 2:
        return kind == '-';
    default:
        return kind == '/';
    }
}

} // namespace

// Scans the nodes of the plane selected by the one nonzero index. A single node split across that
// axis is enough for true, because the output is a product of axis positions and a line can only
// be doubled over its whole extent.
bool checkforinterface(int ii, int jj, int kk) {
    // For indices that are not negative, the sum equals the maximum exactly when at most one is
    // nonzero: (3, 0, 0) gives 3 and 3, while (3, 2, 0) gives 5 and 3 and stops. Three zeros pass
    // and end in the final false.
    if (ii + jj + kk != std::max({ii, jj, kk}))
        stop("Error CheckForInterface: Two values of ii, jj and kk must be zero.");
    const auto any = [](int i0, int i1, int j0, int j1, int k0, int k1, int axis) {
        for (int k = k0; k <= k1; ++k)
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const int m = g::pointinfom(i, j, k);
                    if (m != 0 && kind_splits(g::punktartcv(m), axis)) return true;
                }
        return false;
    };
    if (ii > 0) return any(ii, ii, 1, g::n_2, 1, g::n_3, 1);
    if (jj > 0) return any(1, g::n_1, jj, jj, 1, g::n_3, 2);
    if (kk > 0 && module_common_masks::domain_dimension == 3) return any(1, g::n_1, 1, g::n_2, kk, kk, 3);
    return false;
}

void write_vector_avs(std::span<const double> vecv, bool resolvel, std::string_view labelc,
                      std::string_view filenamec, std::string_view directoryc, const limits& range) {
    std::vector<complex8> vec_complexv(vecv.begin(), vecv.end());
    // The range takes effect only with a directory that is not blank and with all_given() true;
    // otherwise it is replaced by default limits as a whole, not limit by limit.
    const bool pass_limits = !ft::trim(directoryc).empty() && range.all_given();
    write_vector_avs_cmplx(vec_complexv, true, resolvel, labelc, filenamec, directoryc,
                           pass_limits ? range : limits{});
}

// In one dimension directory and name are joined without a separator, so debugdirectoryc has to
// end in one. Other dimensions get a field with resolved interfaces.
void write_debug_vector(std::span<const double> vecv, std::string_view name) {
    const std::string_view directory = control_output::debugdirectoryc;
    if (module_common_masks::domain_dimension == 1)
        write_data1d::output_lengvec(vecv,
                                     std::string(ft::trim(directory)) + std::string(ft::trim(name)) + ".dat");
    else
        write_vector_avs(vecv, true, name, name, directory);
}

void write_vector_avs_cmplx(std::span<const complex8> vec, bool only_reall, bool resolvel,
                            std::string_view labelc, std::string_view filenamec, std::string_view directoryc,
                            const limits& range) {
    // The addresses used further down index vec directly, so it must hold one value per unknown.
    if (static_cast<int>(vec.size()) != g::lengvecv) stop("Error write_vector_avs: vecV has wrong size.");
    const int dim = module_common_masks::domain_dimension;
    const auto px = planes_of(1, g::xgridv, g::xgridv_nm, g::n_1, range.x_min, range.x_max, resolvel);
    const auto py = planes_of(2, g::ygridv, g::ygridv_nm, g::n_2, range.y_min, range.y_max, resolvel);
    // Below three dimensions one placeholder plane keeps the loop over z running once, while dim3
    // goes to the header as 0 and no z coordinates are written.
    const auto pz = dim == 3
                        ? planes_of(3, g::zgridv, g::zgridv_nm, g::n_3, range.z_min, range.z_max, resolvel)
                        : std::vector<plane>{{1, 1, 0.0}};
    const int dim1 = static_cast<int>(px.size()), dim2 = static_cast<int>(py.size());
    const int dim3 = dim == 3 ? static_cast<int>(pz.size()) : 0;
    const filenames names = get_filenames(filenamec, directoryc);

    {
        ft::text_file c(names.coord, "write_vector_avs");
        const auto axis = [&](const std::vector<plane>& p) {
            for (const plane& q : p) {
                c.number(q.position);
                c.end_line();
            }
        };
        axis(px);
        axis(py);
        if (dim == 3) axis(pz);
        c.close();
    }
    const bool binaryl = avs_binary(dim);
    const std::string precisionc = avs_binaryprecision(dim);
    writeavsfile_fld(names.fld, filenamec, labelc, binaryl, precisionc, dim, only_reall ? 1 : 2, dim1, dim2,
                     dim3, !only_reall);

    const int noct = 1 << dim;
    std::array<int, 8> octants{};
    // Unresolved, the value is the mean over the 2^dim octants around the node, so a copy counts
    // as often as octants refer to it: addresses 7, 7, 7 and 9 in two dimensions give three
    // quarters of one value and one quarter of the other. Resolved, it is the one copy on the
    // requested side.
    const auto value = [&](int i, int j, int k, int sx, int sy, int sz) -> complex8 {
        if (!resolvel) {
            structure_functions::get_addresses_from_phys(
                i, j, k, std::span<int>(octants.data(), static_cast<std::size_t>(noct)));
            complex8 sum = 0.0;
            for (int o = 0; o < noct; ++o)
                sum += vec[static_cast<std::size_t>(octants[static_cast<std::size_t>(o)] - 1)];
            return sum / static_cast<double>(noct);
        }
        if (g::pointinfom(i, j, k) == 0) return vec[static_cast<std::size_t>(g::addressm(i, j, k) - 1)];
        if (dim == 1) stop("Error write_vector_avs: Internal error.");
        structure_functions::get_addresses_from_phys(
            i, j, k, std::span<int>(octants.data(), static_cast<std::size_t>(noct)));
        // Octants are numbered from 0 with x as the lowest bit: sx = 1, sy = 0, sz = 1 gives 1 + 0
        // + 4 = 5. The addresses stored in them count from 1, hence the subtraction below.
        const int o = sx + 2 * sy + (dim == 3 ? 4 * sz : 0);
        return vec[static_cast<std::size_t>(octants[static_cast<std::size_t>(o)] - 1)];
    };

    const bool single = precisionc == "single";
    // x runs fastest, then y, then z, matching the loops with which read_avs_real and
    // read_avs_complex read a plane back.
    const auto each_point = [&](auto&& emit) {
        for (const plane& z : pz)
            for (const plane& y : py)
                for (const plane& x : px)
                    emit(value(x.line, y.line, z.line, x.side, y.side, z.side));
    };
    if (binaryl) {
        raw_records::record_writer w(names.dat, "write_vector_avs");
        // One record per grid point. The length given to begin must agree with the values put
        // before end: a complex point in double precision takes 2 * 8 = 16 bytes.
        const std::uint64_t bytes = (only_reall ? 1u : 2u) * (single ? 4u : 8u);
        each_point([&](complex8 v) {
            w.begin(bytes);
            if (single) {
                w.put_real4(static_cast<float>(v.real()));
                if (!only_reall) w.put_real4(static_cast<float>(v.imag()));
            } else {
                w.put_real(v.real());
                if (!only_reall) w.put_real(v.imag());
            }
            w.end();
        });
        w.close();
    } else {
        ft::text_file f(names.dat, "write_vector_avs");
        each_point([&](complex8 v) {
            if (only_reall) {
                const double r[1] = {v.real()};
                f.numbers(r, 4);
            } else {
                // Real and imaginary part have to come first, as read_avs_complex takes these two
                // from the start of a point and skips the rest.
                const double r[4] = {v.real(), v.imag(), std::abs(v), std::fabs(v.imag())};
                f.numbers(r, 4);
            }
        });
        f.close();
    }
    if (ft::trim(directoryc).empty())
        generateavsfile(dim, filenamec);
    else
        generateavsfile(dim, filenamec, directoryc);
}

// Writes a field with one value per material cell rather than per node. An axis gets one point per
// selected cell plus one at either end of the range that repeats the outermost cell's value, so
// the field reaches the edges.
void writematerialgridvectoravs(std::span<const double> vecv, std::string_view labelc,
                                std::string_view filenamec, std::string_view directoryc,
                                const limits& range) {
    namespace ib = input_block_one;
    const int dim = module_common_masks::domain_dimension;
    if (static_cast<int>(vecv.size()) != define_geometry::n_material_points)
        stop("Error WriteMaterialGridVectorAVS: vecV has wrong size.");
    const double l0 = mod_input_scaling::l0;

    // Per axis the cells of every output point and the coordinates.
    struct axis_points {
        std::vector<int> cell;
        std::vector<double> coord;
    };
    // Cell c lies between the grid lines c and c + 1. With lines at 0, 2, 4 and 6 and a range of 2
    // to 6, f = 2 and l = 3, and the output points show the cells 2, 2, 3, 3. Without limits they
    // show 1, 1, 2, 3, 3.
    const auto axis = [&](int a, int ncells, const array1<double>& grid, const array1<double>& grid_nm,
                          double start0, std::optional<double> lower, std::optional<double> upper) {
        int f = 1, l = ncells;
        // Grid lines that meet a limit to within rounding count as on it. A
        // cell that starts on the upper limit lies wholly outside the range
        // and is not shown, so a range from grid line to grid line shows the
        // cells between them: one output point more than it has grid lines.
        const double tolerance = 1e-9 * std::abs(grid(ncells + 1) - grid(1));
        if (lower) {
            f = ncells;
            for (int c = 1; c <= ncells; ++c)
                if (grid(c) >= *lower - tolerance) {
                    f = c;
                    break;
                }
        }
        if (upper) {
            l = 1;
            for (int c = ncells; c >= 1; --c)
                if (grid(c) < *upper - tolerance) {
                    l = c;
                    break;
                }
        }
        axis_points p;
        p.cell.push_back(f);
        // Limits and start0 are in the unit of grid; dividing by l0 brings them to that of
        // grid_nm, which supplies the upper end directly when no limit is given.
        p.coord.push_back(lower ? *lower / l0 : start0 / l0);
        for (int c = f; c <= l; ++c) {
            const int idx[3] = {a == 1 ? c : 1, a == 2 ? c : 1, a == 3 ? c : 1};
            p.cell.push_back(c);
            p.coord.push_back(ib::material_coordinates(
                ib::ijk_2_i_j_k(idx[0], idx[1], idx[2]))[static_cast<std::size_t>(a - 1)]);
        }
        p.cell.push_back(l);
        p.coord.push_back(upper ? *upper / l0 : grid_nm(ncells + 1));
        return p;
    };
    const axis_points ax = axis(1, g::n_1_matgrid, g::xgridv, g::xgridv_nm, g::x_0, range.x_min, range.x_max);
    const axis_points ay = axis(2, g::n_2_matgrid, g::ygridv, g::ygridv_nm, g::y_0, range.y_min, range.y_max);
    // Below three dimensions the z axis is one cell without a coordinate, so matrixm has one layer
    // and dim3 is 1 here, not 0 as in write_vector_avs_cmplx.
    const axis_points az =
        dim == 3 ? axis(3, g::n_3_matgrid, g::zgridv, g::zgridv_nm, g::z_0, range.z_min, range.z_max)
                 : axis_points{{1}, {}};
    const int dim1 = static_cast<int>(ax.cell.size()), dim2 = static_cast<int>(ay.cell.size());
    const int dim3 = static_cast<int>(az.cell.size());
    array3<double> matrixm({dim1, dim2, dim3});
    for (int r = 1; r <= dim3; ++r)
        for (int q = 1; q <= dim2; ++q)
            for (int p = 1; p <= dim1; ++p)
                matrixm(p, q, r) =
                    vecv[static_cast<std::size_t>(ib::ijk_2_i_j_k(ax.cell[static_cast<std::size_t>(p - 1)],
                                                                  ay.cell[static_cast<std::size_t>(q - 1)],
                                                                  az.cell[static_cast<std::size_t>(r - 1)]) -
                                                  1)];

    const filenames names = get_filenames(filenamec, directoryc);
    const bool binaryl = avs_binary(dim);
    const std::string precisionc = avs_binaryprecision(dim);
    writeavsfile_fld(names.fld, filenamec, labelc, binaryl, precisionc, dim, 1, dim1, dim2, dim3);
    writeavsfile_coord(names.coord, dim, dim1, dim2, dim3, ax.coord, ay.coord, az.coord);
    writeavsfile_dat_r(names.dat, binaryl, precisionc, dim1, dim2, dim3, matrixm);
    if (ft::trim(directoryc).empty())
        generateavsfile(dim, filenamec);
    else
        generateavsfile(dim, filenamec, directoryc);
}

} // namespace sq3::out_avs
