/*
 * Answers geometric questions about the tensor grid: which nodes are the corners of a cell, which
 * cells and addresses surround a node, which node or cell lies nearest to a position, and which
 * octants of a node belong to a quantum cluster. Corners and octants share one numbering, in which
 * bits 0, 1 and 2 of the number minus one select the upper side along i, j and k. A node may carry
 * several consecutive addresses, and the octant decides which of them applies. The functions read
 * the tables of the grid store and do not change them, so those must be filled first. Indices are
 * 1-based, and axes beyond the dimension use index 1.
 */
#include "grid_and_geometry/structure_functions.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace sq3::structure_functions {

using namespace sq3::gitter;
namespace src = sq3::grid_sources;
using input_block_one::i_j_k_2_ijk;
using input_block_one::ijk_2_i_j_k;

namespace {

bool inside_nodes(int i, int j, int k) {
    return i >= 1 && i <= n_1 && j >= 1 && j <= n_2 && k >= 1 && k <= n_3;
}

// Node count of axis d.
int nodes_along(int d) {
    return d == 1 ? n_1 : (d == 2 ? n_2 : n_3);
}

// Index of the grid line nearest to x among n increasing coordinates; the
// lower index wins a tie. Every grid line is a candidate, however far the
// position lies outside the grid.
template <class Coordinate> int nearest_line(int n, double x, Coordinate coordinate) {
    // The strict comparison below keeps the lower index on a tie: for lines at 0, 2, 4 and x = 3
    // the distances are 3, 1, 1 and the result is 2.
    int best = 1;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int m = 1; m <= n; ++m) {
        const double distance = std::abs(coordinate(m) - x);
        if (distance < best_distance) {
            best_distance = distance;
            best = m;
        }
    }
    return best;
}

// The second line of the nearest-point reports: the coordinates found.
void print_position(const std::array<double, 3>& x) {
    switch (src::dim()) {
    case 1:
        out::write("(A,EN16.6,A)", {" at (x) = ", x[0], " [nm]."});
        break;
    case 2:
        out::write("(A,EN16.6,EN16.6,A)", {" at (x,y) = ", x[0], x[1], " [nm]."});
        break;
    case 3:
        out::write("(A,EN16.6,EN16.6,EN16.6,A)", {" at (x,y,z) = ", x[0], x[1], x[2], " [nm]."});
        break;
    default:
        break;
    }
}

enum class place { lower, inner, upper };

// The lower end is tested first, so an axis with a single node counts as lower.
place place_along(int p, int n) {
    return p == 1 ? place::lower : (p == n ? place::upper : place::inner);
}

// Code 1 means that no octant was selected, any other code that the selected volumes add up to
// zero. An empty flag span stands for all octants and is therefore printed as true for each of
// them.
[[noreturn]] void averageparameter_error(int code, std::span<const bool> flags,
                                         std::span<const double> parameterv, std::span<const double> volumev,
                                         int n) {
    out::print({"Error AverageParameter:"});
    if (code == 1)
        out::print({"At least one of TakeIntoAccountLV should be .TRUE."});
    else
        out::print({"Division by zero: TotalVolume = 0."});
    std::vector<fortran_format::item> items;
    items.emplace_back("TakeIntoAccountLV = ");
    for (int o = 0; o < n; ++o)
        items.emplace_back(flags.empty() ? true : flags[static_cast<std::size_t>(o)]);
    out::line(fortran_format::free_format(items));
    items.clear();
    items.emplace_back("ParameterV        = ");
    for (int o = 0; o < n; ++o)
        items.emplace_back(parameterv[static_cast<std::size_t>(o)]);
    out::line(fortran_format::free_format(items));
    items.clear();
    items.emplace_back("volumeV           = ");
    for (int o = 0; o < n; ++o)
        items.emplace_back(volumev[static_cast<std::size_t>(o)]);
    out::line(fortran_format::free_format(items));
    out::print({"At least one of volumeV should be /= 0d0."});
    stop();
}

} // namespace

// The four lines of an address outside 1 .. lengvecV, then a plain stop.
void detail::address_out_of_range(const char* first_line, int adr) {
    out::print({first_line});
    out::print({"It must hold: 1 <= adr <= lengvecV"});
    out::print({"adr      = ", adr});
    out::print({"lengvecV = ", lengvecv});
    stop();
}

void detail::dimension_ill_defined(const char* line) {
    out::print({line});
    stop();
}

void detail::local_node_out_of_range(int num_qc, int i_qc) {
    out::print({"Error GetPhysicalGridPoint_from_iqr: 'i_qc' out of range."});
    out::print({"It must hold: 1 <= i_qc <= dim_qrV(num_qc)"});
    out::print({"i_qc            = ", i_qc});
    out::print({"dim_qrV(num_qc) = ", dim_qrv(num_qc)});
    stop();
}

// --- cells and their corners ---

void getoctantsformaterialgridpoint(int i_j_k, std::span<int> iv, std::span<int> jv, std::span<int> kv,
                                    std::span<int> octants) {
    const int dim = src::dim();
    if (dim < 1 || dim > 3) {
        out::print({"Error GetOctantsForMaterialGridPoint: domain_dimension ill-defined."});
        stop();
    }
    // Corner c of the cell is its lowest node shifted by the bits of c - 1: in 3D corner 6 has
    // bits 101 and lies at (i+1, j, k+1).
    const auto c0 = i_j_k_2_ijk(i_j_k);
    const int ncorner = 1 << dim;
    for (int c = 1; c <= ncorner; ++c) {
        const int b = c - 1;
        at1(iv, c) = c0[0] + (b & 1);
        at1(jv, c) = dim >= 2 ? c0[1] + ((b >> 1) & 1) : 1;
        at1(kv, c) = dim == 3 ? c0[2] + ((b >> 2) & 1) : 1;
        // Seen from a corner, the cell lies on the opposite side, which inverts the bits. In 2D
        // the lowest corner 1 sees the cell as octant 4 and corner 4 sees it as octant 1. The
        // octant list is optional; an empty span skips it.
        if (!octants.empty()) at1(octants, c) = ncorner + 1 - c;
    }
}

corner_table convertmaterialgrid_to_physgrid(int i_j_k) {
    // The check precedes the index conversion, so a bad cell number is reported instead of being
    // turned into corner nodes.
    if (i_j_k < 1 || i_j_k > src::n_material_points()) {
        out::print({"Error ConvertMaterialGrid_to_PhysGrid: i_j_k out of range."});
        out::print({"i_j_k = ", i_j_k});
        stop();
    }
    const int dim = src::dim();
    if (dim < 1 || dim > 3) stop("Error ConvertMaterialGrid_to_PhysGrid: domain_dimension ill-defined.");
    const auto c0 = i_j_k_2_ijk(i_j_k);
    const int ncorner = 1 << dim;
    corner_table table{};
    for (int c = 1; c <= ncorner; ++c) {
        const int b = c - 1;
        const int3 node = {c0[0] + (b & 1), dim >= 2 ? c0[1] + ((b >> 1) & 1) : 1,
                           dim == 3 ? c0[2] + ((b >> 2) & 1) : 1};
        // A row holds the dim node indices followed directly by the address, so the column of the
        // address depends on the dimension: the second in 1D, the third in 2D, the fourth in 3D.
        auto& row = at1(table, c);
        for (int d = 0; d < dim; ++d)
            row[static_cast<std::size_t>(d)] = node[static_cast<std::size_t>(d)];
        // The octant passed is the one in which this corner sees the cell. At a node with several
        // addresses this picks the copy that belongs to this cell's side.
        row[static_cast<std::size_t>(dim)] = get_address(node[0], node[1], node[2], ncorner + 1 - c);
    }
    return table;
}

// Expects the table that convertmaterialgrid_to_physgrid filled for the same cell. In 1D the table
// is not read: the corners of cell m are nodes m and m + 1.
int3 get_ijk(int i_j_k, int c, const corner_table& table) {
    const int dim = src::dim();
    if (dim == 1) {
        if (i_j_k < 1 || i_j_k > src::n_material_points()) {
            out::print({"Error get_ijk: material grid point out of range."});
            out::print({"i_j_k = ", i_j_k});
            stop();
        }
        return {c == 1 ? i_j_k : i_j_k + 1, 1, 1};
    }
    const auto& row = at1(table, c);
    // In 2D the third entry of the row is the address, not a node index, so k is set to 1 instead
    // of being read.
    return {row[0], row[1], dim == 3 ? row[2] : 1};
}

// --- nodes and their octants ---

std::array<std::array<int, 2>, 3> getadjacentoctantcoordinates(int i, int j, int k) {
    const int dim = src::dim();
    const int3 p = {i, j, k};
    // An axis with n nodes has n - 1 cells, and node q lies between cells q - 1 and q. At either
    // end just one cell exists and is entered for both sides: with n = 5, node 1 gives {1, 1},
    // node 3 gives {2, 3} and node 5 gives {4, 4}.
    std::array<std::array<int, 2>, 3> sides{};
    for (int d = 1; d <= 3; ++d) {
        auto& s = at1(sides, d);
        const int n = nodes_along(d);
        const int q = at1(p, d);
        if (d > dim || q == 1)
            s = {1, 1};
        else if (q == n)
            s = {n - 1, n - 1};
        else
            s = {q - 1, q};
    }
    return sides;
}

void getmaterialgridnumofoctants(int i, int j, int k, std::span<int> list) {
    // The length of the list decides how many octants are returned. An empty list must leave
    // before the block copy, which takes the address of a table element.
    if (list.empty()) return;
    if (static_cast<int>(list.size()) > adjoining_coordm.extent(1)) {
        // More octants than the table holds: the element access reports it.
        for (std::size_t o = 0; o < list.size(); ++o)
            list[o] = adjoining_coordm(static_cast<int>(o) + 1, i, j, k);
        return;
    }
    // The octants of one node are adjacent in the table (its first index runs fastest).
    const int* first = &adjoining_coordm(1, i, j, k);
    std::copy(first, first + list.size(), list.begin());
}

void getmaterialnumberofoctants(int i, int j, int k, std::span<int> list) {
    // The list needs room for one entry per octant; the cell next to each octant is looked up
    // first and then translated to its material.
    if (!inside_nodes(i, j, k)) stop("Error GetMaterialNumberOfOctants: Index i,j,k out of range.");
    const int noct = src::noct();
    for (int o = 1; o <= noct; ++o)
        at1(list, o) = src::material_of(adjoining_coordm(o, i, j, k));
}

int3 getgridpointformultiplepoint(int mp) {
    const int dim = src::dim();
    if (dim < 1 || dim > 3) stop("Error GetGridPointForMultiplePoint: domain_dimension ill-defined.");
    // The coordinate table is read just for the axes of the domain; the others get index 1, so
    // that the result can index the three-dimensional node tables directly.
    return {coord_mult_pointsm(mp, 1), dim >= 2 ? coord_mult_pointsm(mp, 2) : 1,
            dim == 3 ? coord_mult_pointsm(mp, 3) : 1};
}

void getoctantsformultiplepoint(int mp, std::span<int> list) {
    const auto p = getgridpointformultiplepoint(mp);
    const int noct = src::noct();
    for (int o = 1; o <= noct; ++o)
        at1(list, o) = adjoining_coordm(o, p[0], p[1], p[2]);
}

// --- addresses ---

int get_address(int i, int j, int k, int octant) {
    // Zero marks a node with a single address, valid for whatever octant is asked. Otherwise the
    // value is the number of the multiple point, and its addresses follow one another from adr.
    const int mp = pointinfom(i, j, k);
    const int adr = addressm(i, j, k);
    if (mp == 0) return adr;
    // In 1D a multiple point has two copies, left and right, and its kind is not consulted.
    if (src::dim() == 1) {
        if (octant == 1) return adr;
        if (octant == 2) return adr + 1;
        stop("Error get_address: octant ill-defined.");
    }
    // The kind tells which bit of the octant separates the two copies: '|' splits along i, '-'
    // along j and '/' along k. For '-' with adr = 10, octant 2 has b = 1 and stays at 10, while
    // octant 3 has b = 2 and gives 11.
    const int b = octant - 1;
    switch (punktartcv(mp)) {
    case '|':
        if (octant < 1 || octant > 8) stop("Error get_address: octant ill-defined.");
        return adr + (b & 1);
    case '-':
        if (octant < 1 || octant > 8) stop("Error get_address: octant ill-defined.");
        return adr + ((b >> 1) & 1);
    case '/':
        if (octant < 1 || octant > 8) stop("Error get_address: octant ill-defined.");
        return adr + ((b >> 2) & 1);
    case 'a':
        // One copy per octant: an octant the node does not have would name
        // the address of another node.
        if (octant < 1 || octant > src::noct()) stop("Error get_address: octant ill-defined.");
        return adr + b;
    default:
        stop("Error get_address: Multiple point ill-defined.");
    }
}

// Gives the same addresses as get_address for octants 1 to noct, but looks up the node and its
// kind once. The list must hold noct entries.
void get_addresses_from_phys(int i, int j, int k, std::span<int> list) {
    if (!inside_nodes(i, j, k)) {
        out::print({"Error get_addresses_from_phys: Index i,j,k out of range."});
        out::print({"( i , j , k ) = ", i, j, k});
        out::print({"(n_1,n_2,n_3) = ", n_1, n_2, n_3});
        stop();
    }
    const int noct = src::noct();
    const int mp = pointinfom(i, j, k);
    const int adr = addressm(i, j, k);
    if (mp == 0) {
        for (int o = 1; o <= noct; ++o)
            at1(list, o) = adr;
        return;
    }
    if (src::dim() == 1) {
        list[0] = adr;
        list[1] = adr + 1;
        return;
    }
    // The shift is the number of the bit that separates the copies. With four octants and adr =
    // 10, shift 0 yields 10, 11, 10, 11 and shift 1 yields 10, 10, 11, 11.
    int shift = 0;
    switch (punktartcv(mp)) {
    case '|':
        shift = 0;
        break;
    case '-':
        shift = 1;
        break;
    case '/':
        shift = 2;
        break;
    case 'a':
        // Here the octants have separate copies, so the addresses run from adr to adr + noct - 1.
        for (int o = 1; o <= noct; ++o)
            at1(list, o) = adr + o - 1;
        return;
    default:
        // An unknown kind has no addresses to give: stop as get_address does.
        stop("Error get_addresses_from_phys: Multiple point ill-defined.");
    }
    for (int o = 1; o <= noct; ++o)
        at1(list, o) = adr + (((o - 1) >> shift) & 1);
}

int getmaterialgridpointfrom_adr(int adr) {
    // The address is checked against lengvecv first; the error routine prints both numbers and
    // stops the run.
    if (adr < 1 || adr > lengvecv)
        detail::address_out_of_range("Error GetMaterialGridPointFrom_adr: 'adr' out of range.", adr);
    return materialgridpointv(adr);
}

// --- volumes and averages ---

double volumeelement(int i, int j, int k) {
    if (i < 1 || i > n_1) stop("Error VolumeElement: i out of range.");
    if (j < 1 || j > n_2) stop("Error VolumeElement: j out of range.");
    if (k < 1 || k > n_3) stop("Error VolumeElement: k out of range.");
    // A node's box reaches halfway to its neighbours, so an end node gets just half a spacing.
    // With spacings 2 and 4 the three boxes are 1, 3 and 2, which add up to the full length 6.
    // Element h(p) is the spacing between nodes p and p + 1.
    auto extent = [](const array1<double>& h, int n, int p) {
        if (p == 1) return h(1) / 2.0;
        if (p == n) return h(n - 1) / 2.0;
        return (h(p - 1) + h(p)) / 2.0;
    };
    const int dim = src::dim();
    // Only the axes of the domain enter the product, so the result is a length in 1D, an area in
    // 2D and a volume in 3D.
    double v = extent(h_1v, n_1, i);
    if (dim >= 2) v *= extent(h_2v, n_2, j);
    if (dim == 3) v *= extent(h_3v, n_3, k);
    return v;
}

double averageparameter(std::span<const double> parameterv, std::span<const double> volumev,
                        std::span<const bool> takeintoaccountlv) {
    const int n = src::noct();
    // An empty flag span means that every octant counts. If flags are given, at least one must be
    // set, since there would be nothing to average.
    if (!takeintoaccountlv.empty()) {
        bool any = false;
        for (int o = 0; o < n; ++o)
            any = any || takeintoaccountlv[static_cast<std::size_t>(o)];
        if (!any) averageparameter_error(1, takeintoaccountlv, parameterv, volumev, n);
    }
    double total = 0.0, weighted = 0.0;
    for (int o = 0; o < n; ++o) {
        const auto u = static_cast<std::size_t>(o);
        // A skipped octant enters neither sum, so the weights of the rest still normalise to one.
        // Volumes 1 and 3 with values 10 and 20 give 70 / 4 = 17.5.
        if (!takeintoaccountlv.empty() && !takeintoaccountlv[u]) continue;
        total += volumev[u];
        weighted += volumev[u] * parameterv[u];
    }
    // Selected octants may still have zero total volume; this stops the run before the division.
    if (total == 0.0) averageparameter_error(2, takeintoaccountlv, parameterv, volumev, n);
    return weighted / total;
}

double integratemultiplegrid_data(std::span<const double> datav) {
    // The data must have one value per address, not per node, because the loop below pairs it with
    // the volume of each address. At a multiple point the copies thus contribute separately.
    if (datav.size() != static_cast<std::size_t>(lengvecv)) {
        out::print({"Error IntegrateMultipleGrid_data: SIZE(dataV) /= lengvecV"});
        out::print({"SIZE(dataV) = ", static_cast<int>(datav.size())});
        out::print({"lengvecV    = ", lengvecv});
        stop();
    }
    double sum = 0.0;
    for (int adr = 1; adr <= lengvecv; ++adr)
        sum += at1(datav, adr) * multiplepointsgridvolumev(adr);
    return sum;
}

// --- boundary ---

bool is_boundarypoint(int i, int j, int k) {
    const int dim = src::dim();
    if (dim < 1 || dim > 3) {
        out::print({"Error is_BoundaryPoint: domain_dimension ill-defined."});
        stop();
    }
    // Just the axes of the domain are tested. Without the conditions on dim, index 1 on an unused
    // axis would make every node a boundary point.
    if (i == 1 || i == n_1) return true;
    if (dim >= 2 && (j == 1 || j == n_2)) return true;
    if (dim == 3 && (k == 1 || k == n_3)) return true;
    return false;
}

std::string whichkindofboundarypoint(int i, int j, int k) {
    if (!inside_nodes(i, j, k)) stop("Error in WhichKindOfBoundaryPoint: (i,j,k) out of range.");
    // From here on at least one axis of the domain is at an end, which the later cases rely on
    // when they leave the last alternative untested.
    if (!is_boundarypoint(i, j, k)) return "in";
    const int dim = src::dim();
    const place pi = place_along(i, n_1);
    if (dim == 1) return pi == place::lower ? "le" : "ri";
    const place pj = place_along(j, n_2);
    if (dim == 2) {
        // A corner is "e" plus a digit that counts the upper ends with weights 1 for i and 2 for
        // j, so (n_1, n_2) gives "e4". The remaining 2D boundary points are sides.
        if (pi != place::inner && pj != place::inner)
            return std::string("e") +
                   static_cast<char>('1' + (pi == place::upper) + 2 * (pj == place::upper));
        if (pi == place::lower) return "lm";
        if (pi == place::upper) return "rm";
        return pj == place::lower ? "vm" : "hm";
    }
    const place pk = place_along(k, n_3);
    // The 3D cases go from corners to edges to faces, and this order matters: a corner also
    // satisfies the edge tests, and an edge the face tests. In the edge and face codes l and r
    // stand for the lower and upper end of i, v and h for those of j, u and o for those of k;
    // faces add "m".
    const bool bi = pi != place::inner, bj = pj != place::inner, bk = pk != place::inner;
    // With weight 4 for k, the corner (n_1, 1, n_3) gets 1 + 1 + 4 and is "e6".
    if (bi && bj && bk)
        return std::string("e") + static_cast<char>('1' + (pi == place::upper) + 2 * (pj == place::upper) +
                                                    4 * (pk == place::upper));
    if (bi && bj) { // edge along k
        if (pi == place::lower) return pj == place::lower ? "vl" : "hl";
        return pj == place::lower ? "vr" : "hr";
    }
    if (bi && bk) { // edge along j
        if (pi == place::lower) return pk == place::lower ? "lu" : "lo";
        return pk == place::lower ? "ru" : "ro";
    }
    if (bj && bk) { // edge along i
        if (pj == place::lower) return pk == place::lower ? "vu" : "vo";
        return pk == place::lower ? "hu" : "ho";
    }
    if (bi) return pi == place::lower ? "lm" : "rm";
    if (bj) return pj == place::lower ? "vm" : "hm";
    // Neither i nor j is at an end here, so k must be.
    return pk == place::lower ? "um" : "om";
}

std::array<double, 3> getsimulationdomainboundarypoint() {
    return {x_0, y_0, z_0};
}

// --- coordinates and printing ---

int3 getphysicalgridpointfromcoord(std::span<const double> position, bool print) {
    const int dim = src::dim();
    int3 p = {1, 1, 1};
    // The grid is a product of lines, so the axes can be searched separately. A position outside
    // the grid is not rejected but goes to the end line nearest to it.
    p[0] = nearest_line(n_1, position[0], [](int m) { return xgridv_nm(m); });
    if (dim >= 2) p[1] = nearest_line(n_2, position[1], [](int m) { return ygridv_nm(m); });
    if (dim == 3) p[2] = nearest_line(n_3, position[2], [](int m) { return zgridv_nm(m); });
    if (print) {
        out::write("(A,I12,I12,I12,A)",
                   {" physical grid point (", p[0], p[1], p[2], ") corresponds to position"});
        // The coordinates printed are those of the node found, not the position asked for, so the
        // report shows how far the search moved.
        print_position({xgridv_nm(p[0]), dim >= 2 ? ygridv_nm(p[1]) : 0.0, dim == 3 ? zgridv_nm(p[2]) : 0.0});
    }
    return p;
}

material_point_place nearest_material_point_place(std::span<const double> position) {
    material_point_place p;
    for (int d = 1; d <= src::dim(); ++d) {
        // The same search as for nodes, but over cell centres, whose number along an axis is the
        // cell count. The centre found is kept with the index so that callers can compare it with
        // the position.
        at1(p.index, d) =
            nearest_line(src::grid_size(d), at1(position, d), [d](int q) { return src::cell_centre(d, q); });
        at1(p.x, d) = src::cell_centre(d, at1(p.index, d));
    }
    return p;
}

bool material_point_within_search_radius(std::span<const double> position) {
    const material_point_place p = nearest_material_point_place(position);
    for (int d = 1; d <= src::dim(); ++d)
        if (std::abs(at1(p.x, d) - at1(position, d)) < material_search_radius_nm) return true;
    return false;
}

int getmaterialgridpointfromcoord(std::span<const double> position, bool print) {
    const int3 m = nearest_material_point_place(position).index;
    // The cell indices per axis are combined into the running cell number by which materials and
    // clusters are looked up.
    const int i_j_k = ijk_2_i_j_k(m[0], m[1], m[2]);
    if (print) {
        out::write("(A,I12,A)", {" Material grid point = ", i_j_k, " corresponds to position"});
        print_position(input_block_one::material_coordinates(i_j_k));
    }
    return i_j_k;
}

void printgridpoint_i_j_k_nm(int i, int j, int k) {
    switch (src::dim()) {
    case 1:
        out::write("(A,I9,A,EN22.9,A)", {" grid point (", i, "): ", xgridv_nm(i), " [nm]"});
        break;
    case 2:
        out::write("(A,I9,A,I9,A,EN22.9,A,EN22.9,A)",
                   {" grid point (", i, ",", j, "): ", xgridv_nm(i), " [nm] , ", ygridv_nm(j), " [nm]"});
        break;
    case 3:
        out::write("(A,I9,A,I9,A,I9,A,EN22.9,A,EN22.9,A,EN22.9,A)",
                   {" grid point (", i, ",", j, ",", k, "): ", xgridv_nm(i), " [nm] , ", ygridv_nm(j),
                    " [nm] , ", zgridv_nm(k), " [nm]"});
        break;
    default:
        break;
    }
}

// --- quantum clusters ---

bool octant_in_qr(int i, int j, int k, int oct, int num_qc) {
    // An octant belongs to the cluster if the nodes at the corners of its cell all carry the
    // number num_qc; one foreign corner is enough to exclude it.
    const int dim = src::dim();
    if (oct < 1 || oct > (1 << dim)) stop("Error octant_in_qr: oct has inconsistent number.");
    const int3 p = {i, j, k};
    // Node pair spanned by the octant's cell along each axis.
    int3 lo = {1, 1, 1}, hi = {1, 1, 1};
    for (int d = 1; d <= dim; ++d) {
        const int q = at1(p, d);
        // A set bit selects the cell above the node along this axis, a clear bit the one below. At
        // an end of the axis that cell may not exist, and the octant is then outside. In 1D,
        // octant 2 of node 5 spans nodes 5 and 6.
        if (((oct - 1) >> (d - 1)) & 1) {
            if (q == nodes_along(d)) return false;
            at1(lo, d) = q;
            at1(hi, d) = q + 1;
        } else {
            if (q == 1) return false;
            at1(lo, d) = q - 1;
            at1(hi, d) = q;
        }
    }
    // Axes beyond the dimension are not visited by the bits of c and keep index 1.
    for (int c = 0; c < (1 << dim); ++c) {
        const int ci = c & 1 ? hi[0] : lo[0];
        const int cj = (c >> 1) & 1 ? hi[1] : lo[1];
        const int ck = (c >> 2) & 1 ? hi[2] : lo[2];
        if (quantum_gridm(ci, cj, ck) != num_qc) return false;
    }
    return true;
}

double averageparameterinquantumcluster(int i, int j, int k, int num_qc, std::span<const double> volumev,
                                        std::span<const double> parameterv) {
    // The average runs over the node's octants inside the cluster. A node without such an octant
    // leaves the flags false, and averageparameter then stops the run.
    std::array<bool, 8> flags{};
    const int noct = src::noct();
    for (int o = 1; o <= noct; ++o)
        at1(flags, o) = octant_in_qr(i, j, k, o, num_qc);
    return averageparameter(parameterv, volumev,
                            std::span<const bool>(flags.data(), static_cast<std::size_t>(noct)));
}

std::array<bool, 2> octants_in_qc1d(int num_qc, int i) {
    // The node itself must be in the cluster, so that testing its neighbour is enough to decide
    // about the cell between them.
    if (quantum_gridm(i, 1, 1) != num_qc) stop("Error octants_in_qc1D: Internal inconsistency.");
    // The result is {left, right}. The index tests come first and keep the neighbour lookup within
    // 1 to n_1 at both ends.
    return {i > 1 && quantum_gridm(i - 1, 1, 1) == num_qc, i < n_1 && quantum_gridm(i + 1, 1, 1) == num_qc};
}

void getquclusternumberofoctants(int i, int j, int k, std::span<int> list) {
    // Membership is taken here from the cluster number of the adjoining cells, unlike
    // octant_in_qr, which tests the nodes at the corners of a cell.
    if (!inside_nodes(i, j, k)) stop("Error GetQuClusterNumberOfOctants: Index i,j,k out of range.");
    const int noct = src::noct();
    for (int o = 1; o <= noct; ++o)
        at1(list, o) = src::quantum_cluster_of(adjoining_coordm(o, i, j, k));
}

std::array<int, 2> getquclusterminmaxgridpoints(int num_qc, int d) {
    // The extent kept by the set-up, when it describes this cluster.
    if (qr_extentm.allocated() && num_qc >= 1 && num_qc <= qr_extentm.extent(1) && d >= 1 &&
        d <= qr_extentm.extent(2))
        return {qr_extentm(num_qc, d, 1), qr_extentm(num_qc, d, 2)};
    // Without a stored extent the cluster's nodes are scanned. A cluster with no nodes returns
    // {INT_MAX, INT_MIN}, that is a lower bound above the upper one, which callers must expect.
    int lo = INT_MAX, hi = INT_MIN;
    const int n = dim_qrv(num_qc);
    for (int i_qc = 1; i_qc <= n; ++i_qc) {
        const int p = inv_quantumreg_numm(num_qc, i_qc, d);
        if (p < lo) lo = p;
        if (p > hi) hi = p;
    }
    return {lo, hi};
}

void getquantumgridcoordinates(int num_qc, array2<double>& table) {
    const int dim = src::dim();
    const int n = dim_qrv(num_qc);
    // The table is allocated here with one column per local node and one row per axis of the
    // domain, so the rows for y and z exist just when the dimension calls for them.
    table.allocate({dim, n}, 0.0);
    for (int i_qc = 1; i_qc <= n; ++i_qc) {
        const auto p = getphysicalgridpoint_from_iqr(num_qc, i_qc);
        table(1, i_qc) = xgridv_nm(p[0]);
        if (dim >= 2) table(2, i_qc) = ygridv_nm(p[1]);
        if (dim == 3) table(3, i_qc) = zgridv_nm(p[2]);
    }
}

void get_addresses_from_iqc(int num_qc, int i_qc, std::span<int> list) {
    // The local node number is first turned into grid indices; the addresses then follow as for
    // any node, so the list needs noct entries here too.
    const auto p = getphysicalgridpoint_from_iqr(num_qc, i_qc);
    get_addresses_from_phys(p[0], p[1], p[2], list);
}

} // namespace sq3::structure_functions
