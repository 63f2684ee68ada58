/*
 * Builds the node grid of the simulation from the grid of material cells and stores it in the
 * variables of gitter. Nodes lie on the boundaries of the cells, so each axis in use has one node
 * more than cells, and the spacings are recovered from the cell centres. generate_mesh runs the
 * steps in a fixed order: material check, node counts, cells around each node, spacings, scaling
 * by l0, checks and printed totals, and last the cell volumes, multiple points and normal vectors,
 * which come after the finished spacings. Inconsistent input stops the run with a message, where
 * possible pointing to the grid entry responsible.
 */
#include "grid_and_geometry/generate_mesh.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/multiple_points.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <array>
#include <climits>
#include <cmath>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sq3::generate_mesh_module {

using namespace sq3::gitter;
namespace src = sq3::grid_sources;
using input_block_one::i_j_k_2_ijk;
using input_block_one::ijk_2_i_j_k;

namespace {

// Every number 1 .. num_materials must occur on the material grid.
void check_material_numbering() {
    const int npoints = src::n_material_points();
    // Slot 0 stays unused so that a material number is its own index; the maximum keeps the size
    // valid should the count be negative.
    std::vector<char> present(static_cast<std::size_t>(std::max(num_materials, 0)) + 1, 0);
    for (int p = 1; p <= npoints; ++p) {
        const int m = src::material_of(p);
        // Numbers outside the range are passed over here; the check finds numbers that are
        // missing, not ones that are superfluous.
        if (m >= 1 && m <= num_materials) present[static_cast<std::size_t>(m)] = 1;
    }
    for (int m = 1; m <= num_materials; ++m) {
        if (present[static_cast<std::size_t>(m)]) continue;
        out::write("(A,I5)", {" no. of materials present in device: ", num_materials});
        out::write("(A,I5)", {"                    material number: ", m});
        out::text("Error generate_mesh: material_gridV has wrong numbering.");
        out::text("Possible reason: You assigned a material to a cluster which consists");
        out::text("of at least one region. But none of these regions is defined.");
        out::text("Please check the values of 'region-priority'.");
        out::text("This error is very likely related to overlapping regions.");
        out::text("One region overlaps another region entirely so that it is not defined at all.");
        out::text("And then you try to assign a material to this undefined number.");
        stop();
    }
}

// The cells of the octants of every node.
void build_adjoining_cells(int dim) {
    const long long noct = 1LL << dim;
    // noct is 64 bits wide and stands first, so the whole product is formed in 64 bits. A
    // three-dimensional grid of 100 nodes per axis gives 8 * 1000000 = 8000000 entries, while
    // totals beyond INT_MAX are refused before allocating.
    const long long entries = noct * n_1 * static_cast<long long>(n_2) * n_3;
    if (entries > INT_MAX) stop("Error generate_mesh: Allocation failed.");
    try {
        adjoining_coordm.allocate({static_cast<int>(noct), n_1, n_2, n_3});
    } catch (const std::bad_alloc&) {
        stop("Error generate_mesh: Allocation failed.");
    }
    // The cell number is i + s1 (j - 1) + s1 s2 (k - 1) over the cell
    // indices of the octant along each axis: its parts along y and z are
    // summed once per row and plane.
    const int s1 = dim >= 2 ? src::grid_size(1) : 0;
    // A stride is 0 along an axis the run does not have, which removes that axis from the sum
    // whatever index its octants report. With 4 cells along x, cell (2, 3) of a plane is number 2
    // + 4 * 2 = 10.
    const int s12 = dim >= 3 ? src::grid_size(1) * src::grid_size(2) : 0;
    const std::span<int> cells = adjoining_coordm.flat();
    // The pair of cell indices along x depends on i alone, so it is looked up once here instead of
    // for each row.
    std::vector<std::array<int, 2>> xs(static_cast<std::size_t>(n_1));
    for (int i = 1; i <= n_1; ++i)
        at1(xs, i) = structure_functions::getadjacentoctantcoordinates(i, 1, 1)[0];
    // Runs straight through the flat storage, so the loops must nest with the octant innermost,
    // then i, j and k, matching the order of the extents given to allocate.
    std::size_t at = 0;
    for (int k = 1; k <= n_3; ++k) {
        const auto zs = structure_functions::getadjacentoctantcoordinates(1, 1, k)[2];
        const std::array<int, 2> z = {s12 * (zs[0] - 1), s12 * (zs[1] - 1)};
        for (int j = 1; j <= n_2; ++j) {
            const auto ys = structure_functions::getadjacentoctantcoordinates(1, j, 1)[1];
            const std::array<int, 2> y = {s1 * (ys[0] - 1), s1 * (ys[1] - 1)};
            for (int i = 1; i <= n_1; ++i) {
                const auto& x = at1(xs, i);
                // Bit 0 of the octant picks the side along x, bit 1 along y and bit 2 along z: o =
                // 5 takes x[1], y[0] and z[1]. In lower dimensions the higher bits stay 0.
                for (int o = 0; o < noct; ++o)
                    cells[at++] = x[static_cast<std::size_t>(o & 1)] +
                                  y[static_cast<std::size_t>((o >> 1) & 1)] +
                                  z[static_cast<std::size_t>((o >> 2) & 1)];
            }
        }
    }
}

void allocate_spacings(array1<double>& h, int n) {
    try {
        h.allocate({n - 1}, 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error: Allocation in generate_mesh failed.");
    }
}

// Spacings along axis d (nm): node 1 on the lowest grid plane, node m+1 the
// mirror image of node m in the centre of cell m.
void build_spacings(int d, array1<double>& h, int n, double& origin) {
    origin = src::lowest_plane(d);
    double node = origin;
    for (int m = 1; m <= n - 1; ++m) {
        // Walks the cells along axis d with the other indices held at 1; that one line of cells
        // fixes the spacings for the entire grid.
        const int p = ijk_2_i_j_k(d == 1 ? m : 1, d == 2 ? m : 1, d == 3 ? m : 1);
        if (src::dim() == 1 && p != m) stop("Error generate_mesh: Compare with previous version!");
        const auto centre = input_block_one::material_coordinates(p);
        // The centre lies half a spacing past the node, so twice the distance gives the cell
        // width. From an origin at 0 with centres 1 and 3.5, the spacings are 2 and 3 and the
        // nodes fall at 2 and 5. Each step builds on the node before, so the cells must be taken
        // in order.
        h(m) = 2.0 * (at1(centre, d) - node);
        node += h(m);
    }
}

std::string length_text(double nm) {
    const std::string t = out::sformat("(ES13.6)", {nm});
    // The edit descriptor pads the number to 13 characters; the leading blanks are cut so that it
    // fits into a sentence.
    return t.substr(t.find_first_not_of(' ')) + " [nm]";
}

// Where a spacing of axis d that is not positive comes from: the spacings
// are rebuilt from the centres of the material cells, each node the mirror
// image of the one before, so where the grid factor of an interval shrinks
// its spacings to the rounding of the coordinates the rebuilt spacings
// scatter around 0. Names the spacing, the interval of the grid lines that
// holds it and the entry of $grid-specification that gives that interval.
void place_spacing(int d, const array1<double>& h, int m, double origin, double l0) {
    // Rebuilds the position of node m in nm. origin arrives in nm already, while h holds scaled
    // spacings and is divided by l0; for m = 1 the loop is empty and x is the origin.
    double x = origin;
    for (int k = 1; k < m; ++k)
        x += h(k) / l0;
    const std::string a(1, "xyz"[d - 1]);
    // The gap between |x| and the next larger double, the finest step a coordinate of that size
    // can show: about 1.4e-14 near 100.
    const double resolved = std::nextafter(std::abs(x), INFINITY) - std::abs(x);
    out::line(" Spacing " + std::to_string(m) + " of the grid along " + a + ", from the node at " + a +
              " = " + length_text(x) + ", comes out at " + length_text(h(m) / l0) + ":");
    out::line(" a coordinate of that size resolves only " + length_text(resolved) +
              ", and the spacings of the grid there are that fine.");
    const std::string lines_item = a + "-grid-lines", nodes_item = a + "-nodes",
                      factors_item = a + "-grid-factors";
    // The interval whose spacings shrink to the rounding: of those that hold
    // x (within far more than the rounding, as x may lie a few roundings
    // past a grid line), the one of the finest spacing, which its factor
    // gives at one of its ends.
    struct interval {
        int lines_line = 0, nodes_line = 0, factors_line = 0;
        double lower = 0, upper = 0, factor = 1, finest = 0;
        int nodes = 0;
    };
    const double near = 1e6 * resolved;
    std::optional<interval> found;
    block_entries::entries e("$grid-specification");
    while (e.next()) {
        const std::vector<double>* lines = nullptr;
        const std::vector<int>* nodes = nullptr;
        const std::vector<double>* factors = nullptr;
        if (!e.get(lines_item, lines) || !lines) continue;
        interval at{.lines_line = e.line()};
        const bool with_nodes = e.get(nodes_item, nodes) && nodes;
        // The line number is fetched directly after each get, before the next item is asked for,
        // so that it belongs to the item just read.
        at.nodes_line = e.line();
        const bool with_factors = e.get(factors_item, factors) && factors;
        at.factors_line = e.line();
        for (std::size_t k = 0; k + 1 < lines->size(); ++k) {
            at.lower = (*lines)[k];
            at.upper = (*lines)[k + 1];
            if (!(at.lower - near <= x && x <= at.upper + near)) continue;
            // An entry with too few node counts or factors falls back to no inner nodes and a
            // factor of 1, that is, one undivided interval.
            at.nodes = with_nodes && k < nodes->size() ? (*nodes)[k] : 0;
            at.factor = with_factors && k < factors->size() ? (*factors)[k] : 1.0;
            // The n nodes cut the interval into n + 1 spacings h0 f^p.
            const double f = at.factor, n = std::max(at.nodes, 0);
            // The spacings form a geometric series that must fill the interval. For a length of 7,
            // f = 2 and n = 2, h0 = 7 * 1 / (8 - 1) = 1, giving 1, 2 and 4. A factor of exactly 1
            // would divide zero by zero and is handled as equal spacings.
            const double h0 = f == 1.0 ? (at.upper - at.lower) / (n + 1)
                                       : (at.upper - at.lower) * (f - 1.0) / (std::pow(f, n + 1) - 1.0);
            // Spacings shrink towards the upper end when f is below 1, so the last one is the
            // finest: with length 7, f = 0.5 and n = 2, h0 is 4 and the finest is 4 * 0.25 = 1.
            at.finest = f < 1.0 ? h0 * std::pow(f, n) : h0;
            if (!found || at.finest < found->finest) found = at;
        }
    }
    // With no interval around x there are no lines to quote, so the report falls back to the
    // general pointer to the node entry.
    if (!found) {
        block_entries::place_grid_nodes(nodes_item);
        return;
    }
    out::line(" It lies in the interval from " + length_text(found->lower) + " to " +
              length_text(found->upper) + " of the grid lines, whose nodes and grid factor stand at:");
    block_entries::place_lines(found->lines_line, "$grid-specification", lines_item,
                               block_entries::labels::compact);
    out::print({nodes_item + " =", found->nodes});
    block_entries::place_lines(found->nodes_line, "$grid-specification", nodes_item,
                               block_entries::labels::compact);
    out::print({factors_item + " =", found->factor});
    block_entries::place_lines(found->factors_line, "$grid-specification", factors_item,
                               block_entries::labels::compact);
}

// The stop on a spacing that is not positive, followed by where it comes from.
void check_positive(int d, const array1<double>& h, double origin, double l0, const char* message) {
    // Zero is refused along with negative values, as two nodes would then coincide. The spacings
    // are scanned from the lowest node upwards, so the first bad one is reported.
    for (int m = 1; m <= static_cast<int>(h.size()); ++m)
        if (h(m) <= 0.0) stop_at(message, [&] { place_spacing(d, h, m, origin, l0); });
}

double sum_of(const array1<double>& h) {
    double s = 0.0;
    for (double v : h)
        s += v;
    return s;
}

} // namespace

void generate_mesh() {
    const int dim = src::dim();
    const double l0 = src::l0();
    if (dim < 1 || dim > 3) stop("Error generate_mesh: domain_dimension ill-defined.");
    // Cleared on entry because only the axes in use are set below; the others keep an origin of 0.
    x_0 = y_0 = z_0 = 0.0;

    check_material_numbering();

    // The last point has the highest index along every axis, so its indices are the numbers of
    // cells.
    const auto last = i_j_k_2_ijk(src::n_material_points());
    n_1_matgrid = last[0];
    n_2_matgrid = last[1];
    n_3_matgrid = last[2];

    n_1 = n_1_matgrid + 1;
    // An axis the run does not have keeps a single node, which lets loops over all three axes run
    // unchanged.
    n_2 = n_3 = 1;
    if (dim >= 2) n_2 = n_2_matgrid + 1;
    if (dim == 3) n_3 = n_3_matgrid + 1;
    if (dim == 1 && n_1_matgrid != src::n_material_points())
        stop("Error generate_mesh: Compare with previous version!");
    // Each axis needs three points; its nodes come from the grid specification.
    const std::pair<int, const char*> axes[] = {{n_1, "x-nodes"}, {n_2, "y-nodes"}, {n_3, "z-nodes"}};
    for (int d = 1; d <= dim; ++d) {
        const int points = axes[d - 1].first;
        const char* nodes = axes[d - 1].second;
        // Three nodes mean two cells: an axis with a single cell has n = 2 and stops here.
        if (points >= 3) continue;
        std::string text = "Error: n_";
        text += std::to_string(d);
        text += " must be at least 3.";
        stop_at(text, [&] {
            out::line(" The grid has " + std::to_string(points) + " points along that axis: the nodes of " +
                      std::string(nodes) + " give each interval of the grid lines its points.");
            block_entries::place_grid_nodes(nodes);
        });
    }

    // Needs the node counts set above, as they give the extents of the array.
    build_adjoining_cells(dim);

    allocate_spacings(h_1v, n_1);
    if (dim >= 2) allocate_spacings(h_2v, n_2);
    if (dim == 3) allocate_spacings(h_3v, n_3);
    build_spacings(1, h_1v, n_1, x_0);
    if (dim >= 2) build_spacings(2, h_2v, n_2, y_0);
    if (dim == 3) build_spacings(3, h_3v, n_3, z_0);

    // Up to here origins and spacings are in nm, the unit of the material coordinates; from here
    // on they are multiplied by l0, and printed values are divided by it again.
    x_0 *= l0;
    y_0 *= l0;
    z_0 *= l0;
    for (auto* h : {&h_1v, &h_2v, &h_3v})
        for (double& v : *h)
            v *= l0;

    simulationlengthv = {};
    // The product runs over the axes in use only, so this is a length in one dimension, an area in
    // two and a volume in three.
    simulationvolume = 1.0;
    const array1<double>* spacings[3] = {&h_1v, &h_2v, &h_3v};
    for (int d = 0; d < dim; ++d) {
        simulationlengthv[static_cast<std::size_t>(d)] = sum_of(*spacings[d]);
        simulationvolume *= simulationlengthv[static_cast<std::size_t>(d)];
    }

    const char* axis_lines[3] = {" device length along x direction: ", " device length along y direction: ",
                                 " device length along z direction: "};
    for (int d = 0; d < dim; ++d)
        out::write("(A,EN15.3,A)",
                   {axis_lines[d], simulationlengthv[static_cast<std::size_t>(d)] / l0, " [nm]"});

    // The spacings are already scaled at this point, while the origin is turned back into nm, the
    // mixture that place_spacing expects.
    check_positive(1, h_1v, x_0 / l0, l0, "Error generate_mesh: Negative grid spacing h_1V.");
    if (dim >= 2) check_positive(2, h_2v, y_0 / l0, l0, "Error generate_mesh: Negative grid spacing h_2V.");
    if (dim == 3) check_positive(3, h_3v, z_0 / l0, l0, "Error generate_mesh: Negative grid spacing h_3V.");

    out::text("Mesh finished.");
    // Held in 64 bits because the products can exceed int: 2000 cells along each of three axes
    // make 8000000000.
    const long long m1 = n_1 - 1, m2 = n_2 - 1, m3 = n_3 - 1;
    long long material_count = 0;
    if (dim == 1) {
        out::write("(A,I15)", {"  n_1         = ", n_1});
        out::text("Material grid points:");
        material_count = m1;
        out::write("(A,I15)", {"  n_1_MatGrid = ", material_count});
    } else if (dim == 2) {
        out::write("(A,I9,A,I9,A,I15)", {"  n_1         * n_2         = ", n_1, " * ", n_2, " = ",
                                         static_cast<long long>(n_1) * n_2});
        out::text("Material grid points:");
        material_count = m1 * m2;
        out::write("(A,I9,A,I9,A,I15)", {"  n_1_MatGrid * n_2_MatGrid = ", n_1_matgrid, " * ", n_2_matgrid,
                                         " = ", material_count});
    } else {
        out::write("(A,I9,A,I9,A,I9,A,I15)", {"  n_1         * n_2         * n_3         = ", n_1, " * ", n_2,
                                              " * ", n_3, " = ", static_cast<long long>(n_1) * n_2 * n_3});
        out::text("Material grid points:");
        material_count = m1 * m2 * m3;
        out::write("(A,I9,A,I9,A,I9,A,I15)", {"  n_1_MatGrid * n_2_MatGrid * n_3_MatGrid = ", n_1_matgrid,
                                              " * ", n_2_matgrid, " * ", n_3_matgrid, " = ", material_count});
    }
    // Cross-check that the cells implied by the node counts add up to the number of material
    // points the grid started from.
    if (material_count != src::n_material_points()) {
        out::print({"Error generate_mesh: n_material_points_check /= n_material_points"});
        out::print({"n_material_points       = ", src::n_material_points()});
        out::print({"n_material_points_check = ", material_count});
        stop();
    }

    // l0 entered once per axis, so dividing by its power dim returns the total to nm, nm^2 or
    // nm^3; this value is also what generate_multiple_points receives.
    const double volume = simulationvolume / std::pow(l0, dim);
    const char* total_lines[3] = {
        " total device length = ", " total device area = ", " total device volume = "};
    const char* units[3] = {" [nm]", " [nm^2]", " [nm^3]"};
    out::write("(A,EN15.3,A)", {total_lines[dim - 1], volume, units[dim - 1]});

    setmaterialgridvolume();
    multiple_points::generate_multiple_points(volume);
    box_int_routines::init_normal_vectors();
}

// Gives every material cell its size as the product of its spacings along the axes in use. It
// reads the scaled spacings, so it must run after they are complete.
void setmaterialgridvolume() {
    const int dim = src::dim();
    const int npoints = src::n_material_points();
    materialgridvolumev.allocate({npoints}, 0.0);
    // Point p counts the cell along x fastest, then y, then z.
    const auto c = i_j_k_2_ijk(npoints);
    int p = 0;
    for (int k = 1; k <= c[2]; ++k)
        for (int j = 1; j <= c[1]; ++j)
            for (int i = 1; i <= c[0]; ++i) {
                // In two dimensions a cell with spacings 2 and 3 gets 6. With 3 cells along x,
                // cell (1, 2) is the fourth one stored.
                double v = h_1v(i);
                if (dim >= 2) v *= h_2v(j);
                if (dim == 3) v *= h_3v(k);
                materialgridvolumev(++p) = v;
            }
    if (p != npoints) stop("Error setmaterialgridvolume: material grid points miscounted.");
}

} // namespace sq3::generate_mesh_module
