// The data grid of a column data file and the interpolation of its values
// onto a target grid.
#include "setup_structure/importdatafromfile.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "numerical_library/integration/interpolation.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace sq3::importdatafromfile {

namespace {

// The tolerance is absolute, in the units of the file's coordinates, and it holds for each axis on
// its own. line_index and point_finder::matches must share it, or a point could be filed under a
// cell that the direct comparison rejects.
constexpr double same = 1e-14; // coordinates closer than this are one grid line

// Any axis other than 1 or 2 reads z, so callers keep axis within 1 to 3.
double coordinate(const datamap::datapoints& p, int axis) {
    return axis == 1 ? p.x : axis == 2 ? p.y : p.z;
}

// Returns a reference into l, which lets determine_xyz_grid fill the three lines through one loop
// over the axes.
array1<double>& line_of(data_grid_lines& l, int axis) {
    return axis == 1 ? l.xv : axis == 2 ? l.yv : l.zv;
}
const array1<double>& line_of(const data_grid_lines& l, int axis) {
    return axis == 1 ? l.xv : axis == 2 ? l.yv : l.zv;
}

// The index of the grid line within `same` of c, or 0.
int line_index(const array1<double>& lines, double c) {
    const int n = lines.extent(1);
    const int below = locate(lines.flat(), c, "l");
    // below can be 0 or lie past the last line, hence the range test before lines(i) is read. If
    // two lines lie within the tolerance, the lower index wins.
    for (int i : {below, below + 1})
        if (i >= 1 && i <= n && std::abs(c - lines(i)) < same) return i;
    return 0;
}

// Finds the point at the coordinates of a table cell as a search through the
// points that starts after the point found last and wraps around, taking
// the first that matches. Points listed in the order of the cells match at
// once; for any other order the points are filed by cell once, so that the
// table costs no more than sorting the points.
class point_finder {
  public:
    // The finder keeps references only, so the points and the lines must outlive it and stay
    // unchanged, since the filing is done once and not refreshed.
    point_finder(const datamap::datamapv_type& map, const data_grid_lines& lines)
        : map_(map), lines_(lines) {}

    // The number of the point at (x, y, z) of cell (i, j, k) searched after
    // point `index`, or 0.
    int find(int i, int j, int k, double x, double y, double z, int index) {
        const int n = static_cast<int>(map_.size());
        if (n == 0) return 0;
        // The successor of the last hit, wrapping from n to 1. The start value index = 0 gives
        // point 1.
        const int next = index % n + 1;
        if (matches(next, x, y, z)) return next;
        // An empty offsets_ means that nothing is filed yet. Filing leaves at least one entry per
        // cell plus one, so this runs at most once per finder.
        if (offsets_.empty()) file_by_cell();
        const std::size_t cell = cell_number(i, j, k);
        const auto begin = points_.begin() + offsets_[cell], end = points_.begin() + offsets_[cell + 1];
        if (begin != end) {
            // The slice of a cell is ascending, so the first number above index is the next match
            // of the circular search, and the first entry is the match after wrapping. With points
            // 3, 7, 9 in the cell, index 7 gives 9 and index 9 gives 3.
            const auto after = std::upper_bound(begin, end, index);
            return after != end ? *after : *begin;
        }
        // A point on two lines closer than `same` was filed under one of them.
        for (int step = 1; step <= n; ++step) {
            // Visits index + 1 to n, then 1 to index, so each point is tried once. With n = 3 and
            // index = 2 the order is 3, 1, 2.
            const int p = (index + step - 1) % n + 1;
            if (matches(p, x, y, z)) return p;
        }
        return 0;
    }

  private:
    // Compares all three axes whatever the dimension of the data. On an unused axis the single
    // grid line is 0, so the point's coordinate there has to be 0 as well.
    bool matches(int p, double x, double y, double z) const {
        const auto& q = at1(map_, p);
        return std::abs(q.x - x) < same && std::abs(q.y - y) < same && std::abs(q.z - z) < same;
    }
    // Zero-based cell number with i running fastest, the same order as the loops in
    // determinedatamaptable. With 3 x lines and 2 y lines, cell (2, 2, 1) gets 1 + 3 * 1 = 4. The
    // casts come before the products so that these are formed in size_t.
    std::size_t cell_number(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(lines_.xv.extent(1)) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(lines_.yv.extent(1)) * static_cast<std::size_t>(k - 1));
    }
    // Counting sort of the point numbers by cell, ascending within a cell.
    void file_by_cell() {
        const std::size_t cells = static_cast<std::size_t>(lines_.xv.extent(1)) *
                                  static_cast<std::size_t>(lines_.yv.extent(1)) *
                                  static_cast<std::size_t>(lines_.zv.extent(1));
        // The value cells is one past the last cell number and marks a point that lies on no cell.
        // Such points are left out of both passes.
        std::vector<std::size_t> cell_of(map_.size(), cells);
        offsets_.assign(cells + 1, 0);
        for (std::size_t p = 0; p < map_.size(); ++p) {
            int idx[3];
            for (int axis = 1; axis <= 3; ++axis)
                idx[axis - 1] = line_index(line_of(lines_, axis), coordinate(map_[p], axis));
            if (idx[0] == 0 || idx[1] == 0 || idx[2] == 0) continue;
            cell_of[p] = cell_number(idx[0], idx[1], idx[2]);
            // Counts go one slot higher than their cell, so that the running sum below turns them
            // into start positions. Counts 2, 0, 1 are stored as 0, 2, 0, 1 and become 0, 2, 2, 3:
            // cell 0 owns entries 0 and 1, cell 1 none, cell 2 entry 2.
            ++offsets_[cell_of[p] + 1];
        }
        std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
        points_.assign(static_cast<std::size_t>(offsets_[cells]), 0);
        // A separate write position per cell, because offsets_ itself must keep the starts for
        // find. The last offset is the total and belongs to no cell. Points are placed in rising
        // number, which gives the ascending slices that upper_bound in find relies on.
        std::vector<int> fill(offsets_.begin(), offsets_.end() - 1);
        for (std::size_t p = 0; p < map_.size(); ++p)
            if (cell_of[p] < cells)
                points_[static_cast<std::size_t>(fill[cell_of[p]]++)] = static_cast<int>(p + 1);
    }

    const datamap::datamapv_type& map_;
    const data_grid_lines& lines_;
    std::vector<int> offsets_; // points_ of cell c: offsets_[c] .. offsets_[c + 1] - 1
    std::vector<int> points_;
};

// Called only when the caller gave no target coordinates, which is why the PRESENT line prints a
// fixed false.
[[noreturn]] void dimension_mismatch(int domaindim) {
    out::print({"Error ReadInDataFromFile: domain_dimension /= DomainDim"});
    out::print({"                          domain_dimension  = ", module_common_masks::domain_dimension});
    out::print({"                          DomainDim         = ", domaindim});
    out::print({"If domain_dimension /= DomainDim, then 'Data_xyz_GridV' must be present."});
    out::print({"PRESENT(Data_xyz_GridV) = ", false});
    stop();
}

} // namespace

data_grid_lines determine_xyz_grid(int domaindim, const datamap::datamapv_type& datamapv) {
    data_grid_lines lines;
    for (int axis = 1; axis <= 3; ++axis) {
        array1<double>& v = line_of(lines, axis);
        // Unused axes and an empty point list still get one line, so every extent is at least 1
        // and the loops over the table need no special case for lower dimensions.
        if (axis > domaindim || datamapv.empty()) {
            v.allocate({1}, 0.0);
            continue;
        }
        double lowest = coordinate(datamapv.front(), axis);
        for (const auto& p : datamapv)
            lowest = std::min(lowest, coordinate(p, axis));
        std::vector<double> found{lowest};
        for (const auto& p : datamapv)
            if (coordinate(p, axis) > found.back()) found.push_back(coordinate(p, axis));
        v.allocate({static_cast<int>(found.size())});
        std::copy(found.begin(), found.end(), v.begin());
    }
    if (system_specific_module::debuglevel >= 1) {
        static constexpr const char* names[3] = {
            "x grid coordinates: ", "y grid coordinates: ", "z grid coordinates: "};
        for (int axis = 1; axis <= domaindim && axis <= 3; ++axis) {
            const array1<double>& v = line_of(lines, axis);
            out::print({names[axis - 1], v.extent(1), " in total"});
            std::vector<out::item> items;
            // Single precision is for the printout only; the lines keep their full values.
            for (double c : v)
                items.emplace_back(static_cast<float>(c));
            out::line(fortran_format::free_format(items));
            out::line(" ");
        }
    }
    return lines;
}

void determinedatamaptable(int nvalues, const datamap::datamapv_type& datamapv, const data_grid_lines& lines,
                           datamap::datamaptablem_type& datamaptablem) {
    const int nx = lines.xv.extent(1), ny = lines.yv.extent(1), nz = lines.zv.extent(1);
    datamap::allocatedatamaptablem(nx, ny, nz, nvalues, datamaptablem);
    point_finder finder(datamapv, lines);
    // The last hit is carried from cell to cell. Points listed with x running fastest, then y,
    // then z, are therefore each found by the first comparison in find.
    int index = 0;
    for (int k = 1; k <= nz; ++k)
        for (int j = 1; j <= ny; ++j)
            for (int i = 1; i <= nx; ++i) {
                const double x = lines.xv(i), y = lines.yv(j), z = lines.zv(k);
                index = finder.find(i, j, k, x, y, z, index);
                if (index == 0) {
                    out::print({"x = ", static_cast<float>(x), ", y = ", static_cast<float>(y),
                                ", z = ", static_cast<float>(z)});
                    out::print({"Error Get_num: I have not found corresponding f(x,y,z) value."});
                    out::print({"Did you specify a rectilinear grid in your data that you want to import?"});
                    stop();
                }
                const auto& values = at1(datamapv, index).valuev;
                const auto cell = datamaptablem.valuev(i, j, k);
                // Copies no more than both sides hold. The table then owns its values and no
                // longer depends on datamapv.
                std::copy_n(values.begin(), std::min(values.size(), cell.size()), cell.begin());
            }
}

std::array<double, 3> determine_xyzv(int i, int dim_interpolatedvector) {
    const int n_material = define_geometry::n_material_points;
    const int lengvec = gitter::lengvecv;
    // The vector length is the only thing that tells the two grids apart, so equal sizes would
    // make the choice below ambiguous.
    if (n_material == lengvec) {
        out::print({"Error Determine_xyzV: n_material_points is equal to lengvecV."});
        out::print({"This case is unexpected. If this is correct, then this subroutine needs some changes."});
        out::print({"n_material_points = ", n_material});
        out::print({"lengvecV          = ", lengvec});
        stop();
    }
    const int debug = system_specific_module::debuglevel;
    if (dim_interpolatedvector == n_material) {
        if (debug >= 3)
            out::write("(A,I12,A,I12,A)", {" material grid: i = ", i, " of ", dim_interpolatedvector, ": "});
        return input_block_one::material_coordinates(i);
    }
    if (dim_interpolatedvector == lengvec) {
        // The unknown's number is turned into its grid indices, and each index is looked up in the
        // coordinate line of its own axis. Axes beyond the simulation dimension stay at 0.
        const auto [ix, iy, iz] = structure_functions::getphysicalgridpointfrom_adr(i);
        if (debug >= 3)
            out::write("(A,I12,A,I12,A,I8,I8,I8,A)",
                       {" physical grid: i = ", i, " of ", dim_interpolatedvector, ": (", ix, iy, iz, ")"});
        const int dim = module_common_masks::domain_dimension;
        std::array<double, 3> x{gitter::xgridv_nm(ix), 0.0, 0.0};
        if (dim >= 2) x[1] = gitter::ygridv_nm(iy);
        if (dim == 3) x[2] = gitter::zgridv_nm(iz);
        return x;
    }
    out::print({"Error Determine_xyzV: dim_InterpolatedVector must be equal to"});
    out::print({"n_material_points or equal to lengvecV in order to distinguish between"});
    out::print({"material grid and physical grid."});
    out::print({"dim_InterpolatedVector = ", dim_interpolatedvector});
    out::print({"n_material_points      = ", n_material});
    out::print({"lengvecV               = ", lengvec});
    stop();
}

std::vector<datamap::datagrid> determine_xyz_datagrid(int domaindim, int n_target) {
    if (domaindim < 1 || domaindim > 3) {
        out::print({"Error Determine_xyz_DataGrid: dim ill-defined. dim = ", domaindim});
        stop();
    }
    // A negative n_target is raised to 0 before the cast, which would otherwise turn it into a
    // huge size.
    std::vector<datamap::datagrid> grid(static_cast<std::size_t>(std::max(n_target, 0)));
    for (int i = 1; i <= n_target; ++i) {
        // n_target also serves as the vector length that selects the grid, so it must be the full
        // size of one of them, not a part of it.
        const auto c = determine_xyzv(i, n_target);
        datamap::datagrid& g = at1(grid, i);
        g.x = c[0];
        if (domaindim >= 2) g.y = c[1];
        if (domaindim == 3) g.z = c[2];
    }
    return grid;
}

void readindatafromfile(array2<double>& datam, int domaindim, int nvalues, int n_target,
                        std::string_view filename,
                        std::optional<std::span<const datamap::datagrid>> data_xyz_gridv) {
    if (!data_xyz_gridv && domaindim != module_common_masks::domain_dimension) dimension_mismatch(domaindim);
    // The loop over the targets reads entries 1 to n_target of this list, so the sizes are
    // compared before the file is read.
    if (data_xyz_gridv && static_cast<int>(data_xyz_gridv->size()) != n_target) {
        out::print({"Error ReadInDataFromFile: SIZE(Data_xyz_GridV) /= number of target points"});
        out::print({"SIZE(Data_xyz_GridV) = ", static_cast<int>(data_xyz_gridv->size())});
        out::print({"target points        = ", n_target});
        stop();
    }

    datamap::datamapv_type datamapv;
    readdatafile(filename, domaindim, nvalues, datamapv);
    // Equal neighbours pass, since strict is left false. For x = 0, 1, 1, 2 the lines are 0, 1, 2;
    // point 2 fills the second cell, point 3 is passed over and point 4 fills the third.
    if (domaindim == 1) check_ascending(filename, datamapv);

    const data_grid_lines lines = determine_xyz_grid(domaindim, datamapv);
    datamap::datamaptablem_type table;
    determinedatamaptable(nvalues, datamapv, lines, table);
    // Lines and table hold copies by now, so the raw points can go before the targets are built.
    datamap::deallocatedatamapv(datamapv);

    datam.allocate({n_target, nvalues}, 0.0);
    std::vector<datamap::datagrid> built;
    if (!data_xyz_gridv) built = determine_xyz_datagrid(domaindim, n_target);
    // A view only: built is declared outside the branch above so that its storage lasts through
    // the loop.
    const std::span<const datamap::datagrid> targets = data_xyz_gridv ? *data_xyz_gridv : built;

    const int nx = lines.xv.extent(1), ny = lines.yv.extent(1), nz = lines.zv.extent(1);
    const int debug = system_specific_module::debuglevel;
    std::vector<double> mapped(static_cast<std::size_t>(std::max(nvalues, 0)));
    for (int m = 1; m <= n_target; ++m) {
        const datamap::datagrid& t = at1(targets, m);
        const std::array<double, 3> position{t.x, t.y, t.z};
        // Axes beyond domaindim keep the bracket 1 to 1, their single line.
        int lower[3] = {1, 1, 1}, upper[3] = {1, 1, 1};
        const int extent[3] = {nx, ny, nz};
        for (int axis = 1; axis <= domaindim && axis <= 3; ++axis) {
            const auto v = line_of(lines, axis).flat();
            const double c = position[static_cast<std::size_t>(axis - 1)];
            lower[axis - 1] = std::max(locate(v, c, "l"), 1);
            upper[axis - 1] = std::min(locate(v, c, "u"), extent[axis - 1]);
        }
        interpolation::mapvaluestogridtable(domaindim, position, lower[0], upper[0], lower[1], upper[1],
                                            lower[2], upper[2], lines.xv.flat(), lines.yv.flat(),
                                            lines.zv.flat(), table, nvalues, debug, mapped);
        for (int v = 1; v <= nvalues; ++v)
            datam(m, v) = at1(mapped, v);
    }
    datamap::deallocatedatamaptablem(table);
}

} // namespace sq3::importdatafromfile
