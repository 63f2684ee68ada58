/*
 * Turns the cluster numbers of the material points into the lookup tables that quantum
 * calculations need. Contact points are taken out of the clusters first; then every grid node is
 * assigned to at most one cluster and numbered within it, once per node and once per address. From
 * these numbers follow the inverse maps, index extents, material lists and box volumes of the
 * nodes. The results live in shared arrays indexed from 1, where 0 means that a node belongs to no
 * cluster. The volume and boundary queries read those arrays and therefore work only after the
 * maps are built.
 */
#include "grid_and_geometry/quantumregionsetup.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/auxiliaries_input_parser/convert_int_character.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace sq3::quantumregionsetup {

using namespace sq3::gitter;
namespace src = sq3::grid_sources;
namespace sf = sq3::structure_functions;

namespace {

// Ends the run with the array's name when memory runs out, instead of letting bad_alloc escape.
// Rank is deduced from the array, so a braced extent list with too few entries still compiles and
// leaves the remaining extents 0.
template <class T, int Rank>
void allocate_or_stop(farray<T, Rank>& a, const std::array<int, Rank>& extents, const T& value,
                      const char* what) {
    try {
        a.allocate(extents, value);
    } catch (const std::bad_alloc&) {
        stop(std::string("Error setup_quantumregion: Allocation failed. (") + what + ")");
    }
}

// Entry p is the spacing between nodes p and p+1 of the axis, so an axis with n nodes has n-1
// cells. A direction other than 1 or 2 selects the third axis; callers must keep d in range.
const array1<double>& spacings_along(int d) {
    return d == 1 ? h_1v : (d == 2 ? h_2v : h_3v);
}
const array1<double>& coordinates_along(int d) {
    return d == 1 ? xgridv : (d == 2 ? ygridv : zgridv);
}
int nodes_along(int d) {
    return d == 1 ? n_1 : (d == 2 ? n_2 : n_3);
}

// Leaves a valid state without clusters. It needs quantum_gridm to be allocated already, and it
// does not touch the other maps.
void no_clusters() {
    quantum_gridm.fill(0);
    num_qr_regions = 0;
}

// Expects q to be the largest cluster number among the octants and octant to be one with a
// different, nonzero number. The message then names both clusters and where the input defines
// them.
[[noreturn]] void report_two_clusters(int i, int j, int k, int octant, std::span<const int> clusters, int q) {
    out::print({" grid point: (i,j,k) = (", i, ",", j, ",", k, ")"});
    out::print({" octant = ", octant});
    out::print({" quantum cluster: cluster-number of octant = ", at1(clusters, octant)});
    out::print({" number of total quantum clusters          = ", num_qr_regions});
    std::vector<fortran_format::item> items;
    items.emplace_back("        materialV  = ");
    for (int c : clusters)
        items.emplace_back(c);
    out::line(fortran_format::free_format(items));
    out::print({" MAXVAL(materialV) = ", q});
    out::line(
        " Error setup_quantumregion: For one point (i,j,k) there may be only one quantum region specified.");
    out::line(" Each grid point will be assigned to be part of a unique quantum cluster (quantum_gridM).");
    // Where the two clusters that share the point stand in the input.
    const int other = at1(clusters, octant);
    out::write("(A,I0,A,I0,A,I0,A,I0,A,I0,A)",
               {" Quantum clusters ", std::min(other, q), " and ", std::max(other, q),
                " both hold grid point (", i, ",", j, ",", k,
                "): the regions of the two overlap or touch there. The clusters stand at:"});
    for (int c : {std::min(other, q), std::max(other, q)})
        block_entries::place_numbered_list("$quantum-cluster", "cluster-number", c, "region-numbers");
    stop();
}

// Takes the node counts per cluster rather than dim_qrv, because it is called before dim_qrv is
// filled.
[[noreturn]] void report_empty_clusters(const array1<int>& nodes) {
    out::print({"Error setup_quantumregion: More quantum clusters"});
    out::print({"specified than actually used: ANY(indV)=0"});
    out::print({"Number of quantum clusters specified: ", num_qr_regions});
    for (int c = 1; c <= num_qr_regions; ++c)
        out::print({"Quantum cluster no.", c, "=> no. of physical grid points =", nodes(c)});
    out::print({"Possible source of error: Quantum cluster does not contain any grid point."});
    out::print({"Note: Contacts do not contain any quantum grid points as no Schroedinger"});
    out::print({"equation has to be solved here."});
    // Where the clusters that hold no point stand.
    for (int c = 1; c <= num_qr_regions; ++c)
        if (nodes(c) == 0) block_entries::place_quantum_cluster(c);
    stop();
}

// Call it only once norm_sgv of cluster q is filled, since the volume query also prints its sum.
// Coordinates are divided by l0 and the volume by l0 to the power dim: in 2D, a bounding box of 20
// by 10 length units prints an area of 200.
void print_cluster_summary(int q) {
    const int dim = src::dim();
    const double l0 = src::l0();
    out::write("(A,I2,A,I8)",
               {" number of (quantum) grid points in quantum cluster no. ", q, ": ", dim_qrv(q)});
    getquregionboundarypoints(q, true);
    const auto box = getquregionboundaries(q);
    const char* axis_names[3] = {"x", "y", "z"};
    const char* lower_names[3] = {"     xmin = ", "     ymin = ", "     zmin = "};
    const char* upper_names[3] = {" [nm] , xmax = ", " [nm] , ymax = ", " [nm] , zmax = "};
    for (int d = 0; d < dim; ++d) {
        const double lo = box[static_cast<std::size_t>(2 * d)], hi = box[static_cast<std::size_t>(2 * d + 1)];
        out::write("(A,F10.2,A,F10.2,A,F10.2,A)",
                   {lower_names[d], lo / l0, upper_names[d], hi / l0,
                    std::string(" [nm], length of quantum cluster in ") + axis_names[d] + " direction = ",
                    (hi - lo) / l0, " [nm]"});
    }
    const double v = getquclustervolume(q, true);
    const char* measure[3] = {"length", "area", "volume"};
    const char* unit[3] = {"[nm]", "[nm^2]", "[nm^3]"};
    out::write("(A,A,A,EN21.6,A,A)",
               {" quantum cluster ", measure[dim - 1], " = ", v / std::pow(l0, dim), " ", unit[dim - 1]});
}

} // namespace

// The node map is allocated before the early returns, so later code can read it and find zeros
// even in a run without clusters.
void setup_quantumregion() {
    allocate_or_stop(quantum_gridm, {n_1, n_2, n_3}, 0, "quantum_gridM");
    if (src::iquantumregions() == 0) {
        no_clusters();
        return;
    }
    // One deactivated cluster switches off all of them. The stored region count is set to 0 too,
    // so that later readers of it agree with the empty node map.
    if (src::some_quantum_cluster_deactivated()) {
        out::print({"All quantum clusters are ignored because at least one quantum cluster"});
        out::print({"was set to: 'deactivate-cluster = yes'."});
        src::set_iquantumregions(0);
        no_clusters();
        return;
    }
    // Contacts must be cleared before the maps are built, because the counts and point lists below
    // are taken from the cluster numbers of the material points.
    remove_contact_points();
    build_quantum_cluster_maps();
}

// Goes from the running number of a contact to its cluster number c, and from there to the
// material points of c, for ohmic and then Schottky contacts.
void remove_contact_points() {
    const int ohmics = mod_num_of_ohmics::num_of_ohmics("voltage");
    for (int n = 1; n <= ohmics; ++n) {
        const int c = mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(n, "voltage");
        for (int m : mod_ohmic_grid_points::ohmic_grid_points(c))
            src::clear_quantum_cluster_of(m);
    }
    const int schottkys = mod_num_of_schottkys::num_of_schottkys("voltage");
    for (int n = 1; n <= schottkys; ++n) {
        const int c = mod_apply_schottky_to_cluster::apply_schottky_to_cluster(n, "voltage");
        for (int m : mod_schottky_grid_points::schottky_grid_points(c))
            src::clear_quantum_cluster_of(m);
    }
}

// Works in passes: number the nodes, reject empty clusters, then size and fill the tables that
// depend on the counts. The passes cannot be swapped, since each uses results of an earlier one.
void build_quantum_cluster_maps() {
    const int dim = src::dim();
    const int noct = 1 << dim;
    // Allows a call that did not go through setup_quantumregion.
    if (!quantum_gridm.allocated()) allocate_or_stop(quantum_gridm, {n_1, n_2, n_3}, 0, "quantum_gridM");
    num_qr_regions = src::iquantumregions();
    allocate_or_stop(dim_qrv, {num_qr_regions}, 0, "dim_qrV");
    allocate_or_stop(dim_qr_dblev, {num_qr_regions}, 0, "dim_qr_dbleV");
    // Two running counters per cluster: indv counts nodes, ind_dblev counts addresses. They drift
    // apart at material interfaces, where one node has several addresses.
    array1<int> indv({num_qr_regions}, 0), ind_dblev({num_qr_regions}, 0);
    allocate_or_stop(quantumreg_num_dblev, {lengvecv}, 0, "quantumreg_num_dbleV");
    allocate_or_stop(quantumreg_numm, {n_1, n_2, n_3}, 0, "quantumreg_numM");

    // Buffer for the values around one node, 2, 4 or 8 depending on dim. It holds cluster numbers
    // here and is reused for material numbers further down.
    std::array<int, 8> materialv{};
    const std::span<int> octants(materialv.data(), static_cast<std::size_t>(noct));
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                const int a = addressm(i, j, k);
                const int p = pointinfom(i, j, k);
                sf::getquclusternumberofoctants(i, j, k, octants);
                // A node joins a cluster as soon as one octant lies in it; zeros do not count
                // against it. In 2D, octants 0, 2, 2, 0 give q = 2, while 1, 2, 2, 0 also give q =
                // 2 but stop the run because of the 1.
                int q = 0;
                bool any = false, wrong = false;
                for (int c : octants) {
                    any = any || c != 0;
                    wrong = wrong || c < 0 || c > num_qr_regions;
                    q = std::max(q, c);
                }
                if (!any) {
                    quantum_gridm(i, j, k) = 0;
                    continue;
                }
                if (wrong) stop("Error setup_quantumregion: quantum_halvardV wrong.");
                // In 1D this check is skipped, so a node between clusters 1 and 2 goes to the
                // higher number, 2.
                if (dim >= 2)
                    for (int o = 1; o <= noct; ++o) {
                        const int c = at1(octants, o);
                        if (c != 0 && c != q) report_two_clusters(i, j, k, o, octants, q);
                    }
                quantum_gridm(i, j, k) = q;
                // Numbers start at 1 and follow the loop order, with i running fastest. The
                // inverse table relies on them being gapless within a cluster.
                quantumreg_numm(i, j, k) = ++indv(q);
                quantumreg_num_dblev(a) = ++ind_dblev(q);
                // Zero marks a node with a single address, which is already numbered. Otherwise p
                // is the index of the node's interface type.
                if (p == 0) continue;
                int extra;
                if (dim == 1) {
                    extra = 1;
                } else {
                    // A flat interface has two sides and so one further address. Type 'a' has one
                    // address per octant, which makes 3 further ones in 2D and 7 in 3D.
                    const char kind = punktartcv(p);
                    if (kind == '-' || kind == '|' || (dim == 3 && kind == '/'))
                        extra = 1;
                    else if (kind == 'a')
                        extra = noct - 1;
                    else
                        stop("Error setup_quantumregion: Multiple points ill-defined.");
                }
                // The further addresses of a node directly follow a. If the first one got number 7
                // and extra is 3, then a+1 to a+3 get 8 to 10, and the counter has to move on to
                // 10 so that the next node starts at 11.
                for (int c = 1; c <= extra; ++c)
                    quantumreg_num_dblev(a + c) = ind_dblev(q) + c;
                ind_dblev(q) += extra;
            }

    // Must come before the tables below, which read the first node of every cluster. A cluster can
    // end up empty when its points all belong to contacts.
    for (int q = 1; q <= num_qr_regions; ++q)
        if (indv(q) == 0) report_empty_clusters(indv);
    for (int q = 1; q <= num_qr_regions; ++q) {
        dim_qrv(q) = indv(q);
        dim_qr_dblev(q) = ind_dblev(q);
    }

    int largest = 0;
    for (int q = 1; q <= num_qr_regions; ++q)
        largest = std::max(largest, dim_qrv(q));
    // Inverse of quantumreg_numm: cluster, local number and axis give the grid index. The second
    // extent fits the largest cluster; with sizes 40 and 25, entries 26 to 40 of the second
    // cluster stay 0, so loops must end at dim_qrv(q).
    allocate_or_stop(inv_quantumreg_numm, {num_qr_regions, largest, dim}, 0, "inv_quantumreg_numM");
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                const int q = quantum_gridm(i, j, k);
                if (q == 0) continue;
                const int n = quantumreg_numm(i, j, k);
                inv_quantumreg_numm(q, n, 1) = i;
                if (dim >= 2) inv_quantumreg_numm(q, n, 2) = j;
                if (dim == 3) inv_quantumreg_numm(q, n, 3) = k;
            }
    // Lowest and highest grid index per cluster and axis. This is a bounding box, so for a cluster
    // of another shape it also covers nodes outside the cluster.
    allocate_or_stop(qr_extentm, {num_qr_regions, dim, 2}, 0, "qr_extentM");
    for (int q = 1; q <= num_qr_regions; ++q)
        for (int d = 1; d <= dim && dim_qrv(q) > 0; ++d) {
            int lo = inv_quantumreg_numm(q, 1, d), hi = lo;
            for (int n = 2; n <= dim_qrv(q); ++n) {
                lo = std::min(lo, inv_quantumreg_numm(q, n, d));
                hi = std::max(hi, inv_quantumreg_numm(q, n, d));
            }
            qr_extentm(q, d, 1) = lo;
            qr_extentm(q, d, 2) = hi;
        }

    // Material points of every cluster, by increasing number.
    try {
        map_qr_halvardv.allocate({num_qr_regions});
    } catch (const std::bad_alloc&) {
        stop("Error setup_quantumregion: Allocation failed. (map_qr_halvardV)");
    }
    // Counts first, then allocates, then fills. These are material points, not grid nodes, so
    // number_of_points is unrelated to dim_qrv.
    const int npoints = src::n_material_points();
    for (int m = 1; m <= npoints; ++m) {
        const int q = src::quantum_cluster_of(m);
        if (q != 0) ++map_qr_halvardv(q).number_of_points;
    }
    for (int q = 1; q <= num_qr_regions; ++q) {
        auto& record = map_qr_halvardv(q);
        try {
            record.halvard_grid_points.allocate({record.number_of_points}, 0);
        } catch (const std::bad_alloc&) {
            stop("Error setup_quantumregion: Allocation failed. (map_qr_halvardV(i)%halvard_grid_points)");
        }
    }
    // From here on indv holds the next free slot of each cluster. Overwriting the node counts is
    // possible because dim_qrv already has them.
    indv.fill(1);
    for (int m = 1; m <= npoints; ++m) {
        const int q = src::quantum_cluster_of(m);
        if (q != 0) map_qr_halvardv(q).halvard_grid_points(indv(q)++) = m;
    }

    // Local material indices in the order of first appearance at the nodes.
    allocate_or_stop(map_qr_to_materialv, {num_materials, num_qr_regions}, 0, "map_qr_to_materialV");
    // Every octant of a cluster node counts, including those outside the cluster, so a material
    // that only borders it gets an index as well. If materials 3, 3, 5 appear in that order, 3
    // becomes 1 and 5 becomes 2; 0 means the material does not occur.
    array1<int> next_local({num_qr_regions}, 0);
    for (int k = 1; k <= n_3; ++k)
        for (int j = 1; j <= n_2; ++j)
            for (int i = 1; i <= n_1; ++i) {
                const int q = quantum_gridm(i, j, k);
                if (q == 0) continue;
                sf::getmaterialnumberofoctants(i, j, k, octants);
                for (int t : octants)
                    if (map_qr_to_materialv(t, q) == 0) map_qr_to_materialv(t, q) = ++next_local(q);
            }

    // Building the maps again while qcv is still allocated ends the run here.
    if (qcv.allocated()) stop("Error setup_quantumregion: Allocation failed. (qcV)");
    try {
        qcv.allocate({num_qr_regions});
    } catch (const std::bad_alloc&) {
        stop("Error setup_quantumregion: Allocation failed. (qcV)");
    }
    for (int q = 1; q <= num_qr_regions; ++q)
        allocate_or_stop(qcv(q).norm_sgv, {dim_qrv(q)}, 0.0, "qcV(num_qc)%norm_sgV");

    // Each axis contributes half the sum of the two adjacent spacings, converted from metres to
    // angstrom. In 1D, 1e-9 on both sides gives 1e10 * 0.5 * 2e-9 = 10.
    const double factor = dim == 1 ? 1e10 * 0.5 : (dim == 2 ? 1e20 * 0.25 : 1e30 * 0.125);
    for (int q = 1; q <= num_qr_regions; ++q) {
        for (int n = 1; n <= dim_qrv(q); ++n) {
            const auto node = sf::getphysicalgridpoint_from_iqr(q, n);
            double v = factor;
            for (int d = 1; d <= dim; ++d) {
                const auto& h = spacings_along(d);
                const int p = at1(node, d);
                const int last = nodes_along(d);
                // At the ends of the domain the missing neighbour counts as 0, which also keeps
                // the index of h in range. The neighbours are those of the whole grid: a node at
                // the edge of a cluster inside the domain includes half a cell beyond the cluster.
                v *= (p == 1 ? 0.0 : h(p - 1)) + (p == last ? 0.0 : h(p));
            }
            qcv(q).norm_sgv(n) = v;
        }
        output_norm_sg(q, qcv(q));
        print_cluster_summary(q);
    }

    // Inverse of halvard_grid_points: if a cluster holds points 4, 5 and 9, point 9 maps to 3.
    // Points outside the clusters keep 0.
    allocate_or_stop(number_halv_whole_to_qrv, {npoints}, 0, "number_halv_whole_to_qrV");
    for (int q = 1; q <= num_qr_regions; ++q) {
        const auto& record = map_qr_halvardv(q);
        for (int s = 1; s <= record.number_of_points; ++s)
            number_halv_whole_to_qrv(record.halvard_grid_points(s)) = s;
    }
}

// Multiplies the lengths of the bounding box along the axes, in the units of the grid coordinates.
// Method and boundary words only change how an axis is closed. For nodes 3 to 7 with spacings 1,
// 1, 1, 2 the plain length is 5; a periodic axis gives 7 with box integration and 6.5 with other
// methods.
double getquclustervolume(int num_qc, bool print, std::optional<std::string_view> method,
                          std::span<const std::string> boundary_words) {
    bool box = false;
    if (method) {
        std::string_view m = *method;
        // Trailing blanks are dropped so that a padded method name still matches.
        while (!m.empty() && m.back() == ' ')
            m.remove_suffix(1);
        box = m == "box" || m == "box-integration";
    }
    double v = 1.0;
    for (int d = 1; d <= src::dim(); ++d) {
        const auto extent = sf::getquclusterminmaxgridpoints(num_qc, d);
        int upper = extent[1];
        double extra = 0.0;
        // The other methods (finite differences) close a periodic axis over
        // the mean of the cluster's end cells, which the bounding box lacks:
        // the states of a periodic cluster are normalised over the period.
        if (method && !box && static_cast<std::size_t>(d) <= boundary_words.size() &&
            at1(boundary_words, d) == "per")
            extra = get_h_periodic_outside(num_qc, d);
        if (box && static_cast<std::size_t>(d) <= boundary_words.size()) {
            const std::string_view w = at1(boundary_words, d);
            const int last = nodes_along(d);
            // A periodic axis closes with the cluster's own last cell, as the
            // box assembly closes its period: the cell beyond a cluster that
            // ends inside its domain lies outside it, and the mean of the end
            // spacings of a cluster that fills its axis is no cell of it.
            if (w == "per") {
                // The lower bound of 1 keeps the index valid when the cluster has only node 1 on
                // this axis.
                extra = spacings_along(d)(std::max(extent[1] - 1, 1));
            } else if (w == "dir" || w == "neu") {
                // Takes in the cell after the cluster's last node, or nothing more if that node is
                // the last of the grid.
                upper = std::min(extent[1] + 1, last);
            }
        }
        const auto& x = coordinates_along(d);
        v *= extra + x(upper) - x(extent[0]);
    }
    // Needs norm_sgv of this cluster. The sum is scaled from angstrom to nm and need not equal v:
    // three inner nodes 1 nm apart sum to 3 nm, while their bounding length is 2 nm.
    if (print) {
        double sum = 0.0;
        for (double s : qcv(num_qc).norm_sgv)
            sum += s;
        out::write("(A,EN21.6)", {" SUM( qcV(num_qc)%norm_sgV(:) ) = ", sum / std::pow(10.0, src::dim())});
    }
    return v;
}

// Length of the cell that closes a period, as the mean of the cluster's first and last cells: 1
// and 2 give 1.5. The cluster needs at least two nodes along the axis, otherwise the second index
// points before it.
double get_h_periodic_outside(int num_qc, int direction) {
    if (direction < 1 || direction > 3) stop("Error get_h_periodic_outside: direction ill-defined.");
    const auto extent = sf::getquclusterminmaxgridpoints(num_qc, direction);
    const auto& h = spacings_along(direction);
    return (h(extent[0]) + h(extent[1] - 1)) / 2.0;
}

// Returns the lowest and highest index for each axis in turn. Cluster 0 is refused because 0 marks
// nodes outside the clusters.
std::array<int, 6> getquregionboundarypoints(int num_qc, bool print) {
    if (num_qc == 0) stop("Error GetQuRegionBoundaryPoints: num_qc = 0.");
    const int dim = src::dim();
    // Starts with the bounds reversed so that the first matching node sets both. If no node
    // matches, the used axes come back reversed, with the minimum at the grid size.
    std::array<int, 6> b = {n_1, 1, n_2, 1, n_3, 1};
    // Runs over addresses, so interface nodes are visited several times, which does not change a
    // minimum or maximum.
    for (int adr = 1; adr <= lengvecv; ++adr) {
        const auto p = sf::getphysicalgridpointfrom_adr(adr);
        if (quantum_gridm(p[0], p[1], p[2]) != num_qc) continue;
        for (std::size_t d = 0; d < 3; ++d) {
            b[2 * d] = std::min(b[2 * d], p[d]);
            b[2 * d + 1] = std::max(b[2 * d + 1], p[d]);
        }
    }
    if (dim == 1) b[2] = b[3] = 1;
    if (dim <= 2) b[4] = b[5] = 1;
    if (print) {
        out::write("(A,I2)",
                   {" minimum and maximum grid points on physical grid for quantum cluster no. ", num_qc});
        out::write("(A,I7,A,I7)", {"     imin = ", b[0], "         , imax = ", b[1]});
        if (dim >= 2) out::write("(A,I7,A,I7)", {"     jmin = ", b[2], "         , jmax = ", b[3]});
        if (dim == 3) out::write("(A,I7,A,I7)", {"     kmin = ", b[4], "         , kmax = ", b[5]});
    }
    return b;
}

// Coordinates of the outermost nodes, not of the cell edges around them. Entries of axes beyond
// the dimension stay 0.
std::array<double, 6> getquregionboundaries(int num_qc) {
    const int dim = src::dim();
    const auto b = getquregionboundarypoints(num_qc, false);
    std::array<double, 6> x{};
    x[0] = xgridv(b[0]);
    x[1] = xgridv(b[1]);
    if (dim >= 2) {
        x[2] = ygridv(b[2]);
        x[3] = ygridv(b[3]);
    }
    if (dim == 3) {
        x[4] = zgridv(b[4]);
        x[5] = zgridv(b[5]);
    }
    return x;
}

// Writes only in 1D and at a debug level above 3. The division by 10 turns angstrom into the nm of
// the header.
void output_norm_sg(int num_qc, const norm& qc) {
    if (system_specific_module::debuglevel <= 3 || src::dim() != 1) return;
    const std::string header = " position[nm]   norm_sgV[nm]";
    const std::string filename =
        "norm_sg" + std::string(src::dimensionc()) + "_num_qc" + mod_int_to_char999::int_to_char999(num_qc);
    array2<double> xyz_coordm;
    sf::getquantumgridcoordinates(num_qc, xyz_coordm);
    std::vector<double> x(static_cast<std::size_t>(dim_qrv(num_qc))), values(x.size());
    for (int n = 1; n <= dim_qrv(num_qc); ++n) {
        at1(x, n) = xyz_coordm(1, n);
        at1(values, n) = qc.norm_sgv(n) / 10.0;
    }
    out_avs::write1dvector_ijk(x, values, header, filename, src::debug_directory());
}

} // namespace sq3::quantumregionsetup
