/*
 * Gives every node one address per material region that meets there and fills the arrays indexed
 * by address. generate_multiple_points drives the work: a first pass over the nodes classifies
 * them and hands out addresses, a second one distributes box volumes and node indices, a third
 * assigns materials and cells. Coordinates and a check of the total volume follow. The passes
 * communicate through the grid store and must walk the nodes in the same order, axis 1 fastest.
 * Node counts, spacings, origin and the octant table have to be ready beforehand.
 */
#include "grid_and_geometry/multiple_points.hpp"

#include "common/directoryfileexist.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace sq3::multiple_points {

using namespace sq3::gitter;
namespace src = sq3::grid_sources;
namespace sf = sq3::structure_functions;

namespace {

// Kinds and nodes of the multiple points while they are counted.
struct found_point {
    char kind;
    // Holds i, j, k in every dimension; only the first dim entries are copied to
    // coord_mult_pointsm.
    std::array<int, 3> node;
};

// Allocates an array of the store that must not exist yet.
template <class T, int Rank>
void allocate_or_stop(farray<T, Rank>& a, const std::array<int, Rank>& extents, const T& value,
                      const char* message) {
    // An array that already exists means the mesh is being built a second time without a release
    // or reset in between, so it is refused rather than overwritten.
    if (a.allocated()) stop(message);
    try {
        a.allocate(extents, value);
    } catch (const std::bad_alloc&) {
        stop(message);
    }
}

// Box extent of node p along an axis with spacings h and n nodes.
double box_extent(const array1<double>& h, int n, int p) {
    // Each spacing is shared half and half by its two end nodes, so the extents add up to the
    // device length. Spacings 2 and 4 give the three nodes 1, 3 and 2, in sum 6.
    if (p == 1) return h(1) / 2.0;
    if (p == n) return h(n - 1) / 2.0;
    return (h(p - 1) + h(p)) / 2.0;
}

// Kind of a node from the materials of its octants, first match winning: 0
// for an ordinary node, '|', '-' or '/' for an interface normal to axis 1, 2
// or 3, 'a' for any other pattern.
char kind_of_node(int dim, const std::array<int, 8>& m) {
    // Materials are compared, not cells, so a node between two different cells of the same
    // material stays ordinary.
    if (dim == 1) return m[0] == m[1] ? 0 : '|';
    if (dim == 2) {
        // The uniform case has to be tested first because it also satisfies the interface patterns
        // below. Octant materials 1,2,1,2 give '|', 1,1,2,2 give '-', and 1,1,1,2 or 1,2,2,1 fall
        // through to 'a'.
        if (m[0] == m[1] && m[1] == m[2] && m[2] == m[3]) return 0;
        if (m[0] == m[2] && m[1] == m[3]) return '|';
        if (m[0] == m[1] && m[2] == m[3]) return '-';
        return 'a';
    }
    bool same = true;
    for (std::size_t o = 1; o < 8; ++o)
        same = same && m[o] == m[0];
    if (same) return 0;
    // The two groups are the octants with b1 = 0 (array entries 0, 2, 4, 6) and those with b1 = 1.
    // The next two tests group in the same way by b2 and b3.
    if (m[0] == m[2] && m[2] == m[4] && m[4] == m[6] && m[1] == m[3] && m[3] == m[5] && m[5] == m[7])
        return '|';
    if (m[0] == m[1] && m[1] == m[4] && m[4] == m[5] && m[2] == m[3] && m[3] == m[6] && m[6] == m[7])
        return '-';
    if (m[0] == m[1] && m[1] == m[2] && m[2] == m[3] && m[4] == m[5] && m[5] == m[6] && m[6] == m[7])
        return '/';
    return 'a';
}

// The material grid points and materials of the octants of the nodes, node
// by node in storage order (i fastest, then j, then k).
class octant_walk {
  public:
    octant_walk()
        : noct_(src::noct()), stride_(static_cast<std::size_t>(adjoining_coordm.extent(1))),
          cells_(adjoining_coordm.flat()) {
        // The stride is the allocated octant extent, which may exceed 2^dim but must not be
        // smaller, or get would read into the entries of the next node.
        if (static_cast<int>(stride_) < noct_) stop("Error GenerateMultiplePoints: octant table too small.");
    }
    // Fills the first 2^dim entries of `cells` and `materials` for node n (1-based).
    void get(int n, std::array<int, 8>& cells, std::array<int, 8>& materials) const {
        // The octant index runs fastest in the table, so the entries of node n are contiguous.
        // With a stride of 8, node 3 starts at offset 16.
        const auto c =
            cells_.subspan(static_cast<std::size_t>(n - 1) * stride_, static_cast<std::size_t>(noct_));
        for (int o = 1; o <= noct_; ++o) {
            at1(cells, o) = at1(c, o);
            at1(materials, o) = src::material_of(at1(c, o));
        }
    }

  private:
    int noct_;
    std::size_t stride_;
    std::span<const int> cells_;
};

// Number of addresses a multiple point of the given kind occupies.
int copies_of(char kind, int dim) {
    // Must not be asked about an ordinary node: kind 0 would yield 2 instead of 1.
    return kind == 'a' ? 1 << dim : 2;
}

// The debug file of the address volumes of a one-dimensional grid.
class volume_listing {
  public:
    void open() {
        const std::string name =
            src::debug_directory() + "MultiplePointsGrid" + std::string(src::dimensionc()) + "_1.dat";
        directoryfileexist::fileexistwrite(name);
        file_.open(directoryfileexist::native_path(name), std::ios::out | std::ios::trunc);
        file_.stop_unless_open("GenerateMultiplePoints");
        file_ << " adr    i   volume_element[nm]\n";
    }
    bool is_open() const { return file_.is_open(); }
    // Callers add lines unconditionally; unless open was called, which happens only in 1D at a
    // high debug level, nothing is written.
    void add(int adr, int i, double volume_nm) {
        if (file_.is_open()) file_ << out::sformat("(I12,I12,EN24.9)", {adr, i, volume_nm}) << '\n';
    }
    void close() {
        if (file_.is_open()) file_.close();
    }

  private:
    result_stream file_;
};

} // namespace

// First pass. It writes through flat views of addressm and pointinfom, so both must already be
// allocated with the node counts as extents. It leaves lengvecv, num_mult_points and the kind and
// node of every multiple point in the store, which the later passes rely on.
void countmultiplepoints() {
    const int dim = src::dim();
    if (dim < 1 || dim > 3) stop("Error GenerateMultiplePoints: domain_dimension ill-defined.");
    std::vector<found_point> points;
    long long used = 0;
    long long ordinary = 0, bar = 0, dash = 0, slash = 0, all = 0;
    std::array<int, 8> cells{}, m{};
    const octant_walk walk;
    const std::span<int> address = addressm.flat();
    const std::span<int> info = pointinfom.flat();
    int n = 0;
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                // Runs in step with the storage order, so the flat index n always denotes node (i,
                // j, k).
                ++n;
                // The first address of a node is one past all those handed out so far. In 1D with
                // four nodes and an interface at node 3, the nodes start at 1, 2, 3 and 5, and
                // used ends at 5.
                at1(address, n) = static_cast<int>(used + 1);
                walk.get(n, cells, m);
                const char kind = kind_of_node(dim, m);
                if (kind == 0) {
                    at1(info, n) = 0;
                    ++used;
                    ++ordinary;
                    continue;
                }
                points.push_back({kind, {i, j, k}});
                // Taking the size after the push makes the numbers start at 1, which keeps 0 free
                // as the mark of an ordinary node.
                at1(info, n) = static_cast<int>(points.size());
                used += copies_of(kind, dim);
                switch (kind) {
                case '|':
                    ++bar;
                    break;
                case '-':
                    ++dash;
                    break;
                case '/':
                    ++slash;
                    break;
                default:
                    ++all;
                    break;
                }
            }
    // Each line shows the number of nodes of a kind and, after the arrow, the addresses they
    // occupy.
    out::write("(A,I10,A,I10)", {"  no interface: ", ordinary, " ==> ", ordinary});
    out::write("(A,I10,A,I10)", {"   | interface: ", bar, " ==> ", 2 * bar});
    if (dim >= 2) out::write("(A,I10,A,I10)", {"   - interface: ", dash, " ==> ", 2 * dash});
    if (dim == 3) out::write("(A,I10,A,I10)", {"   / interface: ", slash, " ==> ", 2 * slash});
    out::write("(A,I10,A,I10)", {"   + interface: ", all, " ==> ", (1LL << dim) * all});
    out::line("                               -----------");

    lengvecv = static_cast<int>(used);
    // Recomputes the address count from the tallies per kind. A new kind, or a changed number of
    // copies, must be entered both in copies_of and here, or the run stops.
    if (used != (1LL << dim) * all + 2 * (bar + dash + slash) + ordinary) {
        out::print({"Error GenerateMultiplePoints: lengvecV /= SUM( of InterfacePointsV )"});
        out::print({"lengvecV         = ", lengvecv});
        out::print({"InterfacePointsV = ", ordinary, bar, dash, slash, all});
        stop();
    }

    // The number of points is known only now, which is why they were collected in a vector before
    // the store arrays could be sized.
    num_mult_points = static_cast<int>(points.size());
    const char* failed = "Error GenerateMultiplePoints: Allocation failed.";
    allocate_or_stop(coord_mult_pointsm, {num_mult_points, dim}, 0, failed);
    allocate_or_stop(punktartcv, {num_mult_points}, ' ', failed);
    for (int p = 1; p <= num_mult_points; ++p) {
        const auto& f = at1(points, p);
        punktartcv(p) = f.kind;
        for (int d = 1; d <= dim; ++d)
            coord_mult_pointsm(p, d) = at1(f.node, d);
    }
}

// Second pass. It counts first, since the address arrays are sized by lengvecv, then splits the
// box of each node among its copies, checks the result and finally has materials assigned.
void generatemultiplepoints() {
    countmultiplepoints();
    const int dim = src::dim();
    const double l0 = src::l0();

    volume_listing listing;
    if (dim == 1 && system_specific_module::debuglevel > 3) listing.open();

    // Equals 2^-dim. Case 'a' multiplies full spacings, and this factor turns their product into
    // one of half-spacings.
    const double w = dim == 1 ? 0.5 : (dim == 2 ? 0.25 : 0.125);

    const char* failed = "Error GenerateMultiplePoints: Allocation failed.";
    allocate_or_stop(phys_gridm, {lengvecv, dim}, 0, failed);
    // The initial 0 matters: a copy that receives no volume below is recognised by it in the scan
    // after the loops.
    allocate_or_stop(multiplepointsgridvolumev, {lengvecv}, 0.0, failed);
    auto& volume = multiplepointsgridvolumev;

    // Box extents of the nodes along each axis, as volumeelement takes them.
    const auto extents = [](const array1<double>& h, int n, bool used_axis) {
        // Axes that are not simulated keep the neutral factor 1, and their spacing arrays are not
        // touched.
        std::vector<double> e(static_cast<std::size_t>(n), 1.0);
        if (used_axis)
            for (int p = 1; p <= n; ++p)
                at1(e, p) = box_extent(h, n, p);
        return e;
    };
    const auto e1 = extents(h_1v, n_1, true), e2 = extents(h_2v, n_2, dim >= 2),
               e3 = extents(h_3v, n_3, dim == 3);
    const std::span<const int> address = addressm.flat();
    const std::span<const int> info = pointinfom.flat();
    int n = 0;
    int visited = 0;
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                ++n;
                const int a = at1(address, n);
                const int mp = at1(info, n);
                int copies = 1;
                if (mp == 0) {
                    double v = at1(e1, i);
                    if (dim >= 2) v *= at1(e2, j);
                    if (dim == 3) v *= at1(e3, k);
                    volume(a) = v;
                    listing.add(a, i, volume(a) / l0);
                } else {
                    // Compared with num_mult_points after the loops, to confirm that both passes
                    // met the same multiple points.
                    ++visited;
                    const char kind = punktartcv(mp);
                    if (dim == 1 && kind != '|') {
                        out::print({"Error GenerateMultiplePoints: point_kindC not possible in 1D", kind});
                        stop();
                    }
                    // A two-copy point splits the box across axis d: the copy
                    // below gets the half spacing below, the copy above the
                    // half spacing above; f is the extent along the other axes.
                    auto split = [&](const array1<double>& h, int n, int p, double f) {
                        // At either end of the axis only one half-spacing exists; it goes to
                        // address a, and a + 1 keeps its initial 0.
                        if (p == 1) {
                            volume(a) = f * h(1) / 2.0;
                        } else if (p == n) {
                            volume(a) = f * h(n - 1) / 2.0;
                        } else {
                            volume(a) = f * h(p - 1) / 2.0;
                            // With f = 1 and spacings 2 and 4 the copies get 1 and 2, together the
                            // box extent 3 that an ordinary node would have.
                            volume(a + 1) = f * h(p) / 2.0;
                        }
                    };
                    switch (kind) {
                    case '|': {
                        // Only messages are printed here and the loop goes on; the run ends later,
                        // when the scan finds the copy without volume.
                        if (dim <= 2 && (i == 1 || i == n_1)) {
                            out::print({"Check MultiplePointsGridVolumeV: [i]  (i,j,k) = ", i, j, k});
                            out::print(
                                {"Multiple point '|' at boundary (i)? Is this possible in 1D/2D? No!"});
                            out::print({"(This is only possible for periodic boundary conditions.)"});
                        }
                        double f = 1.0;
                        // Collects the cross-section of the box perpendicular to axis 1; in 1D it
                        // stays 1.
                        if (dim >= 2) f *= box_extent(h_2v, n_2, j);
                        if (dim == 3) f *= box_extent(h_3v, n_3, k);
                        split(h_1v, n_1, i, f);
                        listing.add(a, i, volume(a) / l0);
                        listing.add(a + 1, i, volume(a + 1) / l0);
                        copies = 2;
                        break;
                    }
                    case '-': {
                        if (dim == 2 && (j == 1 || j == n_2)) {
                            out::print({"Check MultiplePointsGridVolumeV: [j]  (i,j,k) = ", i, j, k});
                            out::print(
                                {"Multiple point '-' at boundary (j)? Is this possible in 1D/2D? No!"});
                            out::print(
                                {"(This is only possible for 2D using periodic boundary conditions.)"});
                        }
                        // This kind needs at least two axes, so axis 1 always contributes, while
                        // axis 3 does so only in 3D.
                        double f = box_extent(h_1v, n_1, i);
                        if (dim == 3) f *= box_extent(h_3v, n_3, k);
                        split(h_2v, n_2, j, f);
                        copies = 2;
                        break;
                    }
                    case '/': {
                        const double f = box_extent(h_1v, n_1, i) * box_extent(h_2v, n_2, j);
                        split(h_3v, n_3, k, f);
                        copies = 2;
                        break;
                    }
                    case 'a': {
                        // On a 2D border the outer octants repeat the cells inside, so the
                        // materials agree in pairs and give '-', '|' or an ordinary node, not 'a'.
                        // On a 3D face four independent cells remain, and their pattern can be
                        // 'a'.
                        const bool boundary = sf::is_boundarypoint(i, j, k);
                        if (dim == 2 && boundary) {
                            out::print({"Check MultiplePointsGridVolumeV: (i,j,k) = ", i, j, k});
                            out::print(
                                {" Multiple point 'a' at boundary? Is this possible in 2D? ==> No!, in 3D? "
                                 "==> Yes!"});
                            out::print(
                                {"GenerateMultiplePoints: Internal error - I think this line should not be "
                                 "reached by a 1D or 2D subroutine."});
                            stop();
                        }
                        // Full spacings below and above the node; 0 outside the domain.
                        const std::array<int, 3> p = {i, j, k};
                        const std::array<int, 3> n = {n_1, n_2, n_3};
                        const array1<double>* h[3] = {&h_1v, &h_2v, &h_3v};
                        double lo[3] = {1.0, 1.0, 1.0}, hi[3] = {1.0, 1.0, 1.0};
                        for (int d = 0; d < dim; ++d) {
                            const auto u = static_cast<std::size_t>(d);
                            // Unlike box_extent, a missing side counts as 0 here. For a 3D node on
                            // the face i = 1, lo[0] is 0 and the copies o = 0, 2, 4, 6 end up
                            // without volume.
                            lo[d] = p[u] > 1 ? (*h[d])(p[u] - 1) : 0.0;
                            hi[d] = p[u] < n[u] ? (*h[d])(p[u]) : 0.0;
                        }
                        copies = 1 << dim;
                        for (int o = 0; o < copies; ++o) {
                            double v = w;
                            for (int d = 0; d < dim; ++d)
                                v *= (o >> d) & 1 ? hi[d] : lo[d];
                            volume(a + o) = v;
                        }
                        break;
                    }
                    default:
                        stop("Error in GenerateMultiplePoints: Multiple points ill-defined.");
                    }
                }
                // All copies of a node record the same node indices, which makes phys_gridm the
                // way back from an address to its node.
                for (int b = a; b < a + copies; ++b) {
                    phys_gridm(b, 1) = i;
                    if (dim >= 2) phys_gridm(b, 2) = j;
                    if (dim == 3) phys_gridm(b, 3) = k;
                }
            }

    bool empty_copy = false;
    for (int b = 1; b <= lengvecv && !empty_copy; ++b)
        empty_copy = volume(b) == 0.0;
    if (empty_copy) {
        out::print({"Info GenerateMultiplePoints: At least one multiple grid point has no volume,"});
        out::print(
            {"e.g. eight-fold multiple grid point 'a' in 3D that is outside of the simulation domain."});
        for (int b = 1; b <= lengvecv; ++b) {
            if (volume(b) != 0.0) continue;
            const auto p = sf::getphysicalgridpointfrom_adr(b);
            const int mp = pointinfom(p[0], p[1], p[2]);
            out::write("(A,I6,I6,I6,A,I10,A,L1,A,A)",
                       {" (i,j,k) = (", p[0], p[1], p[2], "), adr = ", b,
                        ", is_boundary_point = ", sf::is_boundarypoint(p[0], p[1], p[2]),
                        ",  kind of interface = ", mp != 0 ? punktartcv(mp) : ' '});
        }
        // In 3D copies without volume are legitimate, since an 'a' node on the surface has octants
        // outside the domain. In 1D and 2D they indicate an inconsistent grid, so the run stops
        // after listing them.
        if (dim <= 2) stop();
    }

    if (visited != num_mult_points) stop("Error in GenerateMultiplePoints: Internal counting error.");

    // Has to come after counting, because it reads the addresses, kinds and lengvecv set there.
    definematerialnumbers();
    listing.close();
}

// Third pass, giving every address the material and cell of the octant it stands for. Where a copy
// covers several octants, the lowest-numbered one supplies the cell.
void definematerialnumbers() {
    const int dim = src::dim();
    const int noct = 1 << dim;
    allocate_or_stop(mat_numberv, {lengvecv}, 0, "Error DefineMaterialNumbers: Allocation failed. (1)");
    allocate_or_stop(materialgridpointv, {lengvecv}, 0,
                     "Error DefineMaterialNumbers: Allocation failed. (2)");
    std::array<int, 8> m{}, g{};
    const octant_walk walk;
    const std::span<const int> address = addressm.flat();
    const std::span<const int> info = pointinfom.flat();
    int n = 0;
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                ++n;
                const int a = at1(address, n);
                walk.get(n, g, m);
                // The first address takes octant 1 for every kind of node. For an ordinary node
                // inside the domain that is the cell on the lower side along each axis.
                mat_numberv(a) = m[0];
                materialgridpointv(a) = g[0];
                auto copy = [&](int b, int o) {
                    mat_numberv(b) = at1(m, o);
                    materialgridpointv(b) = at1(g, o);
                };
                if (dim == 1) {
                    // In 1D two differing materials are the whole criterion, so the kind need not
                    // be looked up.
                    if (m[0] != m[1]) copy(a + 1, 2);
                    continue;
                }
                const int mp = at1(info, n);
                if (mp == 0) {
                    // Repeats the classification of the first pass from the other end: a node
                    // counted as ordinary must show one single material, otherwise the material
                    // grid or octant table no longer matches the addresses.
                    for (int o = 1; o < noct; ++o)
                        if (m[static_cast<std::size_t>(o)] != m[0])
                            stop("Error DefineMaterialNumbers: Internal inconsistency.");
                    continue;
                }
                switch (punktartcv(mp)) {
                case '|':
                    // The second copy takes the first octant on the upper side of the interface.
                    // From o = 1 + b1 + 2 b2 + 4 b3 this is 2 for axis 1, 3 for axis 2 and 5 for
                    // axis 3.
                    copy(a + 1, 2);
                    break;
                case '-':
                    copy(a + 1, 3);
                    break;
                case '/':
                    copy(a + 1, 5);
                    break;
                case 'a':
                    for (int c = 2; c <= noct; ++c)
                        copy(a + c - 1, c);
                    break;
                default:
                    stop("Error DefineMaterialNumbers: punktartCV ill-defined.");
                }
            }
}

// Needs the address count and pointinfom in 1D, so it runs after the multiple points are
// generated. On axes that are not simulated the coordinate stays 0.
void determine_x_y_z_coordv() {
    const int dim = src::dim();
    const double l0 = src::l0();
    xgridv.allocate({n_1}, 0.0);
    ygridv.allocate({n_2}, 0.0);
    zgridv.allocate({n_3}, 0.0);
    auto coordinates = [](array1<double>& x, int n, double origin, const array1<double>& h) {
        double position = origin;
        x(1) = position;
        for (int m = 2; m <= n; ++m) {
            // Coordinates are running sums of the spacings: origin 0 with spacings 2 and 4 gives
            // 0, 2 and 6.
            position += h(m - 1);
            x(m) = position;
        }
    };
    coordinates(xgridv, n_1, x_0, h_1v);
    if (dim >= 2) coordinates(ygridv, n_2, y_0, h_2v);
    if (dim == 3) coordinates(zgridv, n_3, z_0, h_3v);
    auto in_nm = [l0](const array1<double>& x, array1<double>& x_nm) {
        x_nm.allocate({x.extent(1)});
        for (int m = 1; m <= x.extent(1); ++m)
            x_nm(m) = x(m) / l0;
    };
    in_nm(xgridv, xgridv_nm);
    in_nm(ygridv, ygridv_nm);
    in_nm(zgridv, zgridv_nm);

    if (dim != 1) return;
    // A 1D interface adds exactly one address to its node. The fill below relies on this, because
    // it writes one or two entries per node into an array of length lengvecv.
    if (lengvecv != n_1 + num_mult_points) {
        out::print({"Error Determine_x_y_z_coordV: lengvecV /= n_1+num_mult_points"});
        out::print({"                              lengvecV = ", lengvecv});
        out::print({"                                   n_1 = ", n_1});
        out::print({"                       num_mult_points = ", num_mult_points});
        stop();
    }
    xmultigridv_nm.allocate({lengvecv});
    int e = 1;
    // Node 1 gets a single entry: at the domain end both octants name the same cell, so no
    // interface can lie there.
    xmultigridv_nm(e++) = x_0;
    for (int i = 2; i <= n_1; ++i) {
        if (pointinfom(i, 1, 1) != 0) {
            // Still in the internal unit, hence the factor l0; the loop at the end converts all
            // entries to nm. An interface at 10 nm yields 9.999 and 10.001, which keeps the
            // coordinates of the two copies distinct and in order.
            xmultigridv_nm(e++) = xgridv(i) - 0.001 * l0;
            xmultigridv_nm(e++) = xgridv(i) + 0.001 * l0;
        } else {
            xmultigridv_nm(e++) = xgridv(i);
        }
    }
    for (double& x : xmultigridv_nm)
        x /= l0;
}

// Entry point of the multiple-point stage. The expected volume must be given in nm to the power
// dim, because the sum over all addresses is converted to that unit before the comparison.
void generate_multiple_points(double expected_volume) {
    const int dim = src::dim();
    const double l0 = src::l0();
    const char* failed = "Error GenerateMultiplePoints: Allocation failed.";
    // Allocated before the passes start, since these fill both arrays through flat views and never
    // allocate them.
    allocate_or_stop(pointinfom, {n_1, n_2, n_3}, 0, failed);
    allocate_or_stop(addressm, {n_1, n_2, n_3}, 0, failed);
    generatemultiplepoints();
    out::write("(A,I15)",
               {"                           lengvecV (including multiple grid points) = ", lengvecv});
    determine_x_y_z_coordv();

    // Volumes scale with the power dim of the length unit, so dividing by l0^dim gives nm, nm^2 or
    // nm^3.
    const double scale = std::pow(l0, dim);
    if (system_specific_module::debuglevel > 3) {
        std::vector<double> values(static_cast<std::size_t>(lengvecv));
        for (int b = 1; b <= lengvecv; ++b)
            at1(values, b) = multiplepointsgridvolumev(b) / scale;
        const std::string name = "MultiplePointsGrid" + std::string(src::dimensionc());
        const std::string directory = src::debug_directory();
        if (dim == 1)
            write_data1d::output_lengvec(values, directory + name + ".dat");
        else
            out_avs::write_vector_avs(values, 1, name, name, directory);
    }

    // Compensated sum: a million partial volumes summed plainly lose more
    // digits than the consistency check below allows.
    double total = 0.0, carry = 0.0;
    for (double v : multiplepointsgridvolumev) {
        const double t = total + v;
        // Recovers the digits lost in t; the larger operand must come first in the subtraction.
        // For total = 1e16 and v = 1, t stays 1e16 and the carry gains 1. Compiling with
        // value-changing floating-point optimisation would cancel this term.
        carry += std::abs(total) >= std::abs(v) ? (total - t) + v : (v - t) + total;
        total = t;
    }
    total = (total + carry) / scale;
    const char* lines[3] = {" total device length = ", " total device area = ", " total device volume = "};
    const char* units[3] = {" [nm]   (multiple grid points)", " [nm^2] (multiple grid points)",
                            " [nm^3] (multiple grid points)"};
    out::write("(A,EN15.3,A)", {lines[dim - 1], total, units[dim - 1]});
    // The two totals are summed differently, so they agree to rounding: the
    // tolerance is relative for devices larger than 1 nm^dim.
    if (std::abs(total - expected_volume) > 1e-12 * std::max(1.0, std::abs(expected_volume))) {
        // A mismatch is only reported; the run continues with the volumes as they are.
        out::print({"Warning generate_multiple_points: Total volume is inconsistent."});
        out::print({" total volume (multiple grid points) = ", total});
        out::print({" total volume                        = ", expected_volume});
    }

    // Every address starts outside any Poisson cluster; the array can be sized only now that
    // lengvecv is final.
    poissonclusterpointsl = false;
    poissonclusterpointsv.allocate({lengvecv}, 0);
}

} // namespace sq3::multiple_points
