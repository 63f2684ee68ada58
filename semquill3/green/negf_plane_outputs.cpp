/*
 * Writes diagonal elements of the Green's functions and the retarded self-energy from the shared
 * arrays of global_variables to result files, without changing those arrays. The two writers do
 * not depend on each other, but both need the arrays filled by a finished Green's-function solve.
 * One opens a set of files per total energy and writes row by row; the other gathers a single map
 * and passes it to two output formats.
 */
#include "green/negf_plane_outputs.hpp"

#include "common/result_stream.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_result_tables.hpp"
#include "green/numerical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

} // namespace

void in_plane_output() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const std::string dir = gv::greendirectoryc + gv::greendirectory_k_resolvedc;
    std::vector<fortran_format::item> row;
    row.reserve(static_cast<std::size_t>(nz) + 1);
    for (int ie = 1; ie <= ne; ++ie) {
        const std::string iii = zero_padded_integer::int_to_char999(ie);
        std::array<result_stream, 4> f{
            negf_files::replace_file(dir + "im_G_lesser" + iii + ".dat", "in_plane_output"),
            negf_files::replace_file(dir + "spectral" + iii + ".dat", "in_plane_output"),
            negf_files::replace_file(dir + "im_sigma_R" + iii + ".dat", "in_plane_output"),
            negf_files::replace_file(dir + "re_sigma_R" + iii + ".dat", "in_plane_output")};
        const double e = gv::e_mappingv(ie);
        for (int j = nez; j >= 1; --j) {
            // An Ez above the total energy would put a negative number under the root below, so
            // such pairs get no row; at Ez = E the row stays, with k = 0.
            if (!(gv::ez_mappingv(j) <= e)) continue;
            // Solves E - Ez = h2b2m k^2 / m for k. The mass is that of grid point 1 at this total
            // energy, so one k serves the whole row; 1e8 turns 1/Angstrom into 1/cm.
            const double k = std::sqrt((e - gv::ez_mappingv(j)) / derived_constants::h2b2m_evaa2 *
                                       gv::non_par_massm(1, ie)) *
                             1e8;
            for (std::size_t which = 0; which < f.size(); ++which) {
                row.clear();
                row.emplace_back(k);
                for (int z = 1; z <= nz; ++z) {
                    double v = 0.0;
                    switch (which) {
                    case 0:
                        v = gv::greenlt4(z, z, j, ie).imag();
                        break;
                    case 1:
                        // On the diagonal i (G - G^H) reduces to -2 Im G^R: G = 0.5 - 2i gives 4.
                        v = -2.0 * gv::greenrt4(z, z, j, ie).imag();
                        break;
                    case 2:
                        v = gv::selfrt4(z, 0, j, ie).imag();
                        break;
                    default:
                        v = gv::selfrt4(z, 0, j, ie).real();
                        break;
                    }
                    row.emplace_back(v);
                }
                negf_files::write_row(f[which], row);
            }
        }
    }
}

void outputrealpartspectralfunctionkzero(int step) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    std::vector<double> map(static_cast<std::size_t>(nz) * static_cast<std::size_t>(nez));
    matrix_view<double> m(map.data(), nz, nez);
    for (int j = 1; j <= nez; ++j)
        for (int z = 1; z <= nz; ++z)
            m(z, j) = gv::greenrt4(z, z, j, ne).real() * 1e24;
    const std::string name = "LOS_ind" + zero_padded_integer::int_to_char999(step);
    if (gv::originalnegfoutputl)
        negf_result_tables::write_rows(gv::greendirectoryc + name + ".mtx",
                                       "outputrealpartspectralfunctionkzero", nez, nz,
                                       [&](int j, int z) { return m(z, j); });
    // The field is written whether or not the plain table was asked for; it takes position as the
    // first index, while the table has one row per Ez.
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::ez_mappingv.flat(),
                                matrix_view<const double>(map.data(), nz, nez), name, name + "_avs",
                                gv::greendirectoryc);
}

} // namespace sq3::subroutines
