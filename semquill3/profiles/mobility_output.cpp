/*
 * Computes electron and hole mobilities cell by cell on the material grid, derives conductivities
 * from them and writes both out. In 1D a cell's mobility and drift velocity come from one call to
 * the transport model; in 2D and 3D the mobility is a mean over the cell's edges parallel to an
 * axis, which fixed tables describe. The per-cell arrays are addressed by the cell number minus
 * one and start at zero, so a skipped contact cell needs no special treatment later. The
 * conductivities need finished mobilities and densities, so they follow the grid loop, and the
 * files come last.
 */
#include "profiles/mobility_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/mobility_services.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "profiles/fermi_levels.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::outputroutines {

namespace {

namespace gi = gitter;

// An edge of a cell parallel to one axis: its two end nodes as offsets from
// the cell's lower corner, each with the octant the cell occupies there.
struct edge_end {
    // The octant follows from the offsets: 4 - di - 2 dj in 2D and 8 - di - 2 dj - 4 dk in 3D. The
    // node at offset (1, 0, 1) thus has octant 8 - 1 - 4 = 3. Offsets and octant must be changed
    // together.
    int di, dj, dk, octant;
};
// The ends differ in one offset only, the one along the edge's axis, and a is the lower end.
struct cell_edge {
    edge_end a, b;
};

// 2D cell (i, j) is octant 4 at node (i, j), 3 at (i+1, j), 2 at (i, j+1),
// 1 at (i+1, j+1); 3D adds 4 for the lower z plane.
const std::array<cell_edge, 2> edges2d_x = {{{{0, 0, 0, 4}, {1, 0, 0, 3}}, {{0, 1, 0, 2}, {1, 1, 0, 1}}}};
const std::array<cell_edge, 2> edges2d_y = {{{{0, 0, 0, 4}, {0, 1, 0, 2}}, {{1, 0, 0, 3}, {1, 1, 0, 1}}}};
const std::array<cell_edge, 4> edges3d_x = {{{{0, 0, 0, 8}, {1, 0, 0, 7}},
                                             {{0, 1, 0, 6}, {1, 1, 0, 5}},
                                             {{0, 0, 1, 4}, {1, 0, 1, 3}},
                                             {{0, 1, 1, 2}, {1, 1, 1, 1}}}};
const std::array<cell_edge, 4> edges3d_y = {{{{0, 0, 0, 8}, {0, 1, 0, 6}},
                                             {{1, 0, 0, 7}, {1, 1, 0, 5}},
                                             {{0, 0, 1, 4}, {0, 1, 1, 2}},
                                             {{1, 0, 1, 3}, {1, 1, 1, 1}}}};
const std::array<cell_edge, 4> edges3d_z = {{{{0, 0, 0, 8}, {0, 0, 1, 4}},
                                             {{1, 0, 0, 7}, {1, 0, 1, 3}},
                                             {{0, 1, 0, 6}, {0, 1, 1, 2}},
                                             {{1, 1, 0, 5}, {1, 1, 1, 1}}}};

// w times the sum of the edge mobilities of cell (i, j, k) along one axis.
template <std::size_t N>
double cell_mobility(const std::array<cell_edge, N>& edges, int dim, int i, int j, int k,
                     std::string_view carrier) {
    // The weight is one over the number of edges, 2 in 2D and 4 in 3D, so the result is a plain
    // mean: edge values 1000 and 1400 in 2D give 0.5 * 2400 = 1200. It is chosen by dim and not by
    // N, so the caller must pass a table that fits dim.
    const double w = dim == 2 ? 0.5 : 0.25;
    double sum = 0;
    for (const cell_edge& e : edges) {
        // Turns the cell index into node indices. For 2D cell (3, 5) with edges2d_x the pairs are
        // (3, 5) octant 4 with (4, 5) octant 3, then (3, 6) octant 2 with (4, 6) octant 1. Node
        // indices therefore reach one beyond the cell index.
        const int i1 = i + e.a.di, j1 = j + e.a.dj, k1 = k + e.a.dk;
        const int i2 = i + e.b.di, j2 = j + e.b.dj, k2 = k + e.b.dk;
        sum +=
            dim == 2
                ? current_functions::get_mobility2d(i1, j1, k1, e.a.octant, i2, j2, k2, e.b.octant, carrier)
                : current_functions::get_mobility3d(i1, j1, k1, e.a.octant, i2, j2, k2, e.b.octant, carrier);
    }
    return w * sum;
}

} // namespace

// File names are appended directly to the trimmed directory, so it must already end in its
// separator.
void mobility_out(std::string_view directory, std::optional<int> sweep_index) {
    if (mod_belongs_to_current_cluster::belongs_to_current_cluster.empty()) return;
    const int dim = grid_sources::dim();
    const int n = define_geometry::n_material_points;
    const auto nv = static_cast<std::size_t>(n);
    std::vector<double> mob_nv_x(nv), mob_nv_y(nv), mob_nv_z(nv), mob_pv_x(nv), mob_pv_y(nv), mob_pv_z(nv);
    std::vector<double> position, vd_n(nv), vd_p(nv), dens_n(nv), dens_p(nv);
    if (dim == 1) position.assign(nv, 0.0);
    // Flags the cells listed in a Poisson cluster, which the grid loop then skips. Point numbers
    // outside 1 to n are ignored, which keeps the writes inside the array.
    std::vector<char> contact(nv, 0);
    for (int c = 1;
         c <= poisson::num_poisson_clusters && c <= static_cast<int>(poisson::poisson_clusterm.size()); ++c)
        for (const int p : poisson::cluster(c).grid_pointsv)
            if (p >= 1 && p <= n) contact[static_cast<std::size_t>(p - 1)] = 1;
    for (int k = 1; k <= gi::n_3_matgrid; ++k)
        for (int j = 1; j <= gi::n_2_matgrid; ++j)
            for (int i = 1; i <= gi::n_1_matgrid; ++i) {
                const int c = input_block_one::ijk_2_i_j_k(i, j, k);
                const auto u = static_cast<std::size_t>(c - 1);
                // Set before the contact test, so a contact cell still appears in the 1D files at
                // its own position.
                if (dim == 1) position[u] = input_block_one::material_coordinates(c)[0];
                if (contact[u]) continue;
                if (dim == 1) {
                    // One call fills both the mobility and, through the pointer, the drift
                    // velocity; the other dimensions have no drift velocity output.
                    get_transport_on_halv::get_mobility_input(c, "el", mob_nv_x[u], &vd_n[u]);
                    get_transport_on_halv::get_mobility_input(c, "hl", mob_pv_x[u], &vd_p[u]);
                } else if (dim == 2) {
                    mob_nv_x[u] = cell_mobility(edges2d_x, 2, i, j, k, "el");
                    mob_nv_y[u] = cell_mobility(edges2d_y, 2, i, j, k, "el");
                    mob_pv_x[u] = cell_mobility(edges2d_x, 2, i, j, k, "hl");
                    mob_pv_y[u] = cell_mobility(edges2d_y, 2, i, j, k, "hl");
                } else {
                    mob_nv_x[u] = cell_mobility(edges3d_x, 3, i, j, k, "el");
                    mob_nv_y[u] = cell_mobility(edges3d_y, 3, i, j, k, "el");
                    mob_nv_z[u] = cell_mobility(edges3d_z, 3, i, j, k, "el");
                    mob_pv_x[u] = cell_mobility(edges3d_x, 3, i, j, k, "hl");
                    mob_pv_y[u] = cell_mobility(edges3d_y, 3, i, j, k, "hl");
                    mob_pv_z[u] = cell_mobility(edges3d_z, 3, i, j, k, "hl");
                }
                dens_n[u] = densities::getdensity_for_materialgridpoint(c, "el");
                dens_p[u] = densities::getdensity_for_materialgridpoint(c, "hl");
            }
    // Only the x mobility enters the conductivity, in every dimension.
    std::vector<double> sigma_n(nv), sigma_p(nv), sigma(nv);
    for (std::size_t u = 0; u < nv; ++u) {
        // The factor 1e-4 turns cm^2/Vs into m^2/Vs, to fit a conductivity in Ohm^-1 m^-1: 1500
        // cm^2/Vs enters as 0.15.
        sigma_n[u] = get_mobility::calculateconductivity(dens_n[u], mob_nv_x[u] * 1e-4);
        sigma_p[u] = get_mobility::calculateconductivity(dens_p[u], mob_pv_x[u] * 1e-4);
        sigma[u] = sigma_n[u] + sigma_p[u];
    }

    const std::string dir(fortran_text::trim(directory));
    const std::string suffix = profiles::index_suffix(sweep_index);
    const std::string d(grid_sources::dimensionc());
    if (dim == 1) {
        const std::string mobility_file = dir + "mobility" + d + suffix + ".dat";
        directoryfileexist::fileexistwrite(mobility_file);
        field_text::text_file fm(mobility_file, "mobility_out");
        field_text::text_file fv(dir + "drift_velocity" + d + suffix + ".dat", "mobility_out");
        field_text::text_file fs(dir + "conductivity" + d + suffix + ".dat", "mobility_out");
        fm.line("position[nm]    mu_n[cm^2/Vs]      mu_p[cm^2/Vs]");
        fv.line("position[nm]    vd_n[cm/s]         vd_p[cm/s]");
        fs.line("position[nm]    sigma[Ohm^-1m^-1]  sigma_n[Ohm^-1m^-1] sigma_p[Ohm^-1m^-1]");
        // Rows are read at i - 1, while the arrays were filled at ijk_2_i_j_k(i, j, k) - 1, so
        // this loop relies on the 1D cell number being i.
        for (int i = 1; i <= gi::n_1_matgrid; ++i) {
            const auto u = static_cast<std::size_t>(i - 1);
            for (const double v : {position[u], mob_nv_x[u], mob_pv_x[u]})
                fm.blank_number(v);
            for (const double v : {position[u], vd_n[u], vd_p[u]})
                fv.blank_number(v);
            for (const double v : {position[u], sigma[u], sigma_n[u], sigma_p[u]})
                fs.blank_number(v);
            fm.end_line();
            fv.end_line();
            fs.end_line();
        }
        fm.close();
        fv.close();
        fs.close();
        return;
    }
    // The sweep suffix goes into the third argument only; the label in the second stays the same
    // from step to step.
    const auto field = [&](const std::vector<double>& v, const std::string& label) {
        out_avs::writematerialgridvectoravs(v, label, label + suffix, dir);
    };
    field(mob_nv_x, "mobility_el" + d + "_x");
    field(mob_nv_y, "mobility_el" + d + "_y");
    if (dim == 3) field(mob_nv_z, "mobility_el" + d + "_z");
    field(mob_pv_x, "mobility_hl" + d + "_x");
    field(mob_pv_y, "mobility_hl" + d + "_y");
    if (dim == 3) field(mob_pv_z, "mobility_hl" + d + "_z");
    field(sigma_n, "conductivity_el" + d + "_x");
    field(sigma_p, "conductivity_hl" + d + "_x");
    field(sigma, "conductivity" + d + "_x");
}

} // namespace sq3::outputroutines
