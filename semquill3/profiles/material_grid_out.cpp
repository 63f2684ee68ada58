// The material grid profile and the column files over material grid cells.
#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "output/profile_output.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::profile_output {

// Writes filename plus ".dat" as text: the header line, then one line per material point with its
// coordinates followed by that point's column of tablem. Rows of tablem are quantities and columns
// are points, so a table of 2 rows in 1D gives lines of 1 + 2 = 3 numbers. The column count must
// equal the number of material points; a mismatch prints the sizes and ends the run before the
// file is opened.
void writematerialgridarrays(matrix_view<const double> tablem, std::string_view filename,
                             std::string_view header) {
    const int n = grid_sources::n_material_points();
    if (tablem.cols() != n) {
        out::print({"Error WriteMaterialGridArray: SIZE(arraysM(1,:))  /=  n_material_points"});
        out::print({"                              n_material_points   = ", n});
        out::print({"                              SIZE(arraysM(1,:))  = ", tablem.cols()});
        out::print({"                              SIZE(arraysM(:,1))  = ", tablem.rows()});
        stop();
    }
    const std::string name = std::string(filename) + ".dat";
    directoryfileexist::fileexistwrite(name);
    field_text::text_file f(name, "writematerialgridarrays");
    f.put(header);
    f.end_line();
    // One list-directed line per point: its coordinates, then its column of the table.
    const int dim = grid_sources::dim();
    // The columns of the table repeat their values over a material's points;
    // the coordinates differ from point to point.
    std::array<double, 3> c{};
    // One memo per row lives through the whole point loop, so each quantity is compared with its
    // own earlier values and not with its neighbour in the line. The coordinates are written
    // without a memo.
    std::vector<field_text::text_file::free_memo> memos(static_cast<std::size_t>(tablem.rows()));
    for (int p = 1; p <= n; ++p) {
        module_common_grid_conversion::get_geo_coordinates(c, p);
        for (int d = 1; d <= dim; ++d)
            f.free_number(at1(c, d));
        for (int r = 1; r <= tablem.rows(); ++r)
            f.free_number(tablem(r, p), at1(memos, r));
        f.end_line();
    }
    f.close();
}

// Presents the vector as a table of one row, so its length has to pass the same point count check.
void writematerialgridarray(std::span<const double> vectorv, std::string_view filename,
                            std::string_view header) {
    writematerialgridarrays(matrix_view<const double>(vectorv.data(), 1, static_cast<int>(vectorv.size())),
                            filename, header);
}

void material_grid_out(std::string_view directory) {
    const int n = grid_sources::n_material_points();
    const std::string name = "material_grid" + std::string(grid_sources::dimensionc());
    // Sized for the 1D branch, which stores two values per point; the other branch cuts it to one
    // per point before filling it.
    std::vector<double> g(static_cast<std::size_t>(2 * n));
    if (grid_sources::dim() == 1) {
        const double l0 = grid_sources::l0();
        for (int p = 1; p <= n; ++p) {
            // The two values of a point lie side by side and form one column of the view: point 3
            // fills g[4] and g[5].
            g[static_cast<std::size_t>(2 * (p - 1))] = grid_sources::material_of(p);
            g[static_cast<std::size_t>(2 * (p - 1) + 1)] = gitter::materialgridvolumev(p) / l0;
        }
        writematerialgridarrays(matrix_view<const double>(g.data(), 2, n), std::string(directory) + name,
                                "MaterialGrid[nm] MaterialNumber[] MaterialGridLength[nm]");
    } else {
        g.resize(static_cast<std::size_t>(n));
        for (int p = 1; p <= n; ++p)
            g[static_cast<std::size_t>(p - 1)] = grid_sources::material_of(p);
        out_avs::writematerialgridvectoravs(g, name, name, directory);
    }
    out::line(" Plotted " + name + ".dat");
}

} // namespace sq3::profile_output
