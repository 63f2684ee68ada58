/*
 * Supplies the geometry that a box integration around one grid node starts from: octant normals,
 * volumes and face areas, the material cells next to the node and the spacings on its two sides.
 * The extent and boundary flags of one quantum cluster at a time sit in mod_box_int_routines,
 * written by setperiodiclength_global and copied out by getperiodiclength_global.
 * adjoining_mat_points and get_hv_periodic take such values as arguments instead of reading the
 * shared copy, and they close a periodic axis over the same cell, so material and spacing match.
 * init_normal_vectors has to run before exim is read, since the table is all zeros until then and
 * again after reset.
 */
#include "discretization/box_int_routines.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <string>

namespace sq3::mod_box_int_routines {

std::array<int, 3> periodiclv{};
std::array<int, 3> neumannlv{};
std::array<int, 3> min_pointv{};
std::array<int, 3> max_pointv{};

void reset() {
    periodiclv = {};
    neumannlv = {};
    min_pointv = {};
    max_pointv = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_box_int_routines

namespace sq3::box_int_routines {

namespace src = sq3::grid_sources;

normals_table exim;

namespace {

// Any d other than 1 or 2 selects axis 3, here and in spacings_along, so d has to stay within 1 ..
// 3.
int nodes_along(int d) {
    return d == 1 ? gitter::n_1 : (d == 2 ? gitter::n_2 : gitter::n_3);
}

const array1<double>& spacings_along(int d) {
    return d == 1 ? gitter::h_1v : (d == 2 ? gitter::h_2v : gitter::h_3v);
}

} // namespace

// Bit j - 1 of o - 1 tells on which side of axis j octant o lies. For o = 6, o - 1 = 5 is binary
// 101, so the signs along axes 1, 2, 3 are +1, -1, +1.
void init_normal_vectors() {
    for (int o = 1; o <= 8; ++o)
        for (int j = 1; j <= 3; ++j)
            for (int c = 1; c <= 3; ++c)
                at1(at1(at1(exim.v, o), j), c) = c == j ? (((o - 1) >> (j - 1)) & 1 ? 1 : -1) : 0;
}

// Each simulated axis contributes half its spacing, because the control box reaches halfway to the
// neighbour. In 2D, spacings 2 and 4 give 2 * 4 / 4 = 2. Entries of h above dim are not read, and
// one zero spacing among those read makes the volume 0.
double getvolumeelement(int dim, const axis_spacings& h) {
    switch (dim) {
    case 1:
        return h[0] / 2.0;
    case 2:
        return h[0] * h[1] / 4.0;
    case 3:
        return h[0] * h[1] * h[2] / 8.0;
    default:
        stop("Error GetVolumeElement: dim ill-defined.");
    }
}

// The face is spanned by the half spacings of the axes other than j, so h along j itself does not
// enter and an octant of zero volume can still have a face with an area. In 2D, h = (2, 4) gives 2
// for j = 1 and 1 for j = 2.
double getsurfaceelement(int dim, int j, const axis_spacings& h) {
    switch (dim) {
    case 1:
        return 1.0;
    case 2:
        if (j == 1) return h[1] / 2.0;
        if (j == 2) return h[0] / 2.0;
        return 0.0;
    case 3:
        if (j == 1) return h[1] * h[2] / 4.0;
        if (j == 2) return h[0] * h[2] / 4.0;
        if (j == 3) return h[0] * h[1] / 4.0;
        return 0.0;
    default:
        stop("Error GetSurfaceElement: dim ill-defined.");
    }
}

void getperiodiclength(int num_qc, const std::array<std::string_view, 3>& kinds, bool print, int3& min,
                       int3& max, int3& neumann, int3& periodic) {
    // The flags of all three axes are cleared, but min and max are written for the simulated axes
    // only, so their entries above dim keep what the caller had in them. A kind other than "neu"
    // and "per" leaves both flags 0, and an axis cannot have both set.
    neumann = {0, 0, 0};
    periodic = {0, 0, 0};
    for (int d = 1; d <= src::dim(); ++d) {
        const auto extent = structure_functions::getquclusterminmaxgridpoints(num_qc, d);
        at1(min, d) = extent[0];
        at1(max, d) = extent[1];
        if (at1(kinds, d) == "neu") {
            at1(neumann, d) = 1;
        } else if (at1(kinds, d) == "per") {
            at1(periodic, d) = 1;
            // Counts nodes with both ends included: a cluster from node 5 to node 14 has the
            // length 10.
            const int length = extent[1] - extent[0] + 1;
            if (print)
                out::write("(A,I3,A,I1,A,I8,A)",
                           {" Quantum cluster", num_qc, " is periodic along the direction ", d,
                            ". Length of the period is equal to", length, " grid points."});
        }
    }
}

// Replaces the values of the cluster set before, so it has to be called again before the shared
// values are used for another cluster.
void setperiodiclength_global(int num_qc, const std::array<std::string_view, 3>& kinds, bool print) {
    namespace m = sq3::mod_box_int_routines;
    getperiodiclength(num_qc, kinds, print, m::min_pointv, m::max_pointv, m::neumannlv, m::periodiclv);
}

// Hands out copies, which do not follow a later setperiodiclength_global.
void getperiodiclength_global(int3& min, int3& max, int3& neumann, int3& periodic) {
    namespace m = sq3::mod_box_int_routines;
    min = m::min_pointv;
    max = m::max_pointv;
    neumann = m::neumannlv;
    periodic = m::periodiclv;
}

// A cell carries the number of its lower node: cell m lies between nodes m and m + 1, so an axis
// of n nodes has the cells 1 .. n - 1. A result of 0 means no cell on that side and must not be
// used as a material index.
void adjoining_mat_points(int i, int j, int k, const int3& periodic, const int3& neumann, const int3& min,
                          const int3& max, bool domain_limits, std::span<int> material_pointv) {
    const int dim = src::dim();
    const int noct = 1 << dim;
    if (dim == 1) {
        const int n = gitter::n_1;
        int lower, upper;
        // A periodic axis closes the period from the cluster's last node to
        // its first over the cluster's own last cell: its material lies
        // within the cluster also where the cluster ends inside the domain.
        if (i == min[0]) {
            // For a cluster of nodes 5 .. 14, node 5 gets the upper cell 5, and as lower cell 13
            // if periodic, 0 if Neumann and 4 otherwise.
            upper = i;
            if (periodic[0] == 1)
                lower = max[0] - 1;
            else if (neumann[0] == 1)
                lower = 0;
            else
                lower = i - 1;
        } else {
            lower = i - 1;
            upper = i;
            // At node 14 of the same cluster both sides are cell 13 if periodic, while a Neumann
            // end has no upper cell.
            if (i == max[0]) {
                if (periodic[0] == 1)
                    upper = i - 1;
                else if (neumann[0] == 1)
                    upper = 0;
            }
        }
        // A cell outside the domain is no neighbour.
        material_pointv[0] = lower >= 1 && lower <= n - 1 ? lower : 0;
        material_pointv[1] = upper >= 1 && upper <= n - 1 ? upper : 0;
    } else {
        const int3 p = {i, j, k};
        for (int o = 1; o <= noct; ++o) {
            // Axes above dim keep the cell index 1 for the conversion to a material number.
            int3 cell = {1, 1, 1};
            bool excluded = false;
            for (int d = 1; d <= dim; ++d) {
                const int n = nodes_along(d);
                int c = at1(p, d) - 1 + (((o - 1) >> (d - 1)) & 1);
                // With cluster nodes 5 .. 14, cell 4 below the first node and cell 14 above the
                // last both become 13. This has to come before the exclusion tests, which would
                // otherwise judge the unwrapped index.
                if (at1(periodic, d) == 1 && (c == at1(min, d) - 1 || c == at1(max, d))) c = at1(max, d) - 1;
                if (domain_limits) {
                    if (c < at1(min, d) || c == n) excluded = true;
                } else if (at1(neumann, d) == 1 && (c < at1(min, d) || c == at1(max, d))) {
                    excluded = true;
                }
                // A cell outside the domain is no neighbour, whatever the
                // boundary kind of the axis.
                if (c < 1 || c > n - 1) excluded = true;
                at1(cell, d) = c;
            }
            // The conversion runs only for cells that were not excluded, as an excluded one can
            // carry an index such as 0 or n.
            at1(material_pointv, o) = excluded ? 0 : input_block_one::ijk_2_i_j_k(cell[0], cell[1], cell[2]);
        }
    }
    // 0 passes this test because it marks an excluded cell. A negative number or one above the
    // total ends the run after the numbers are printed in octant order.
    const int npoints = src::n_material_points();
    bool bad = false;
    for (int o = 1; o <= noct; ++o)
        bad = bad || at1(material_pointv, o) < 0 || at1(material_pointv, o) > npoints;
    if (bad) {
        std::string numbers;
        for (int o = 1; o <= noct; ++o)
            numbers += fortran_format::format_i(at1(material_pointv, o), 10);
        out::line(" Error adjoining_mat_points: ANY(material_pointV) > n_material_points");
        out::line(" material_pointV = " + numbers);
        out::write("(A,I10,A)", {" There is only  a total of 'n_material_points = ", npoints,
                                 "' available in the simulation domain."});
        out::line(" However, you want to access a material grid point number which is not defined.");
        stop();
    }
}

node_spacings get_hv_periodic(int i, int j, int k, const int3& periodic, const int3& neumann, const int3& min,
                              const int3& max) {
    // All three indices are tested whatever the dimension, so j and k must be valid node numbers
    // in 1D too.
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3)
        stop("Error get_hV_periodic: Indices out of range.");
    node_spacings hv{};
    const int3 node = {i, j, k};
    for (int d = 1; d <= src::dim(); ++d) {
        const int n = nodes_along(d);
        const auto& h = spacings_along(d);
        // Spacing m, an index below 1 reading the first and one above n - 1 the last.
        auto spacing = [&](int m) { return h(m < 1 ? 1 : (m > n - 1 ? n - 1 : m)); };
        const int p = at1(node, d);
        // A periodic axis closes the period from the cluster's last node to
        // its first with the cluster's own last cell, whose material
        // adjoining_mat_points gives that side: the spacing beyond the
        // cluster's last node lies outside the cluster where it ends inside
        // the domain.
        const double closing = spacing(at1(max, d) - 1);
        double lower, upper;
        if (p == at1(min, d)) {
            if (at1(periodic, d) == 1) {
                lower = closing;
                upper = spacing(p);
            } else if (at1(neumann, d) == 1) {
                // The zero spacing empties the octants on this side. Second-order coefficients of
                // these octants have to be 0 as well, since second_order divides by the spacing
                // and stops the run when it meets a nonzero one on a face with an area.
                lower = 0.0;
                upper = spacing(p);
            } else {
                // At node 1 of the domain this reads spacing 0, which the clamp turns into spacing
                // 1: the side keeps a width, though adjoining_mat_points reports no cell there.
                lower = spacing(p - 1);
                upper = spacing(p);
            }
        } else if (p == at1(max, d)) {
            if (at1(periodic, d) == 1) {
                lower = spacing(p - 1);
                upper = closing;
            } else if (at1(neumann, d) == 1) {
                lower = spacing(p - 1);
                upper = 0.0;
            } else {
                lower = spacing(p - 1);
                upper = spacing(p);
            }
        } else {
            lower = spacing(p - 1);
            upper = spacing(p);
        }
        // Converts the grid's metres to Angstrom: 5e-10 becomes 5.
        at1(hv[0], d) = lower * 1e10;
        at1(hv[1], d) = upper * 1e10;
    }
    return hv;
}

void reset() {
    exim = {};
}

const run_state::registrar registered{reset};

} // namespace sq3::box_int_routines
