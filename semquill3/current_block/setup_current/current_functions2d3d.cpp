#include "current_block/setup_current/current_functions2d3d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "store_data/fermi_level.hpp"

#include <cmath>
#include <limits>
#include <span>

namespace sq3::current_faces {

namespace {

namespace g = gitter;
using structure_functions::int3;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

using box_geometry::address_seen;
using box_geometry::cell_exists;
using box_geometry::face_geometry;
using box_geometry::face_of;
using box_geometry::spacing;
using box_geometry::upper;

// The cell's volume share of the node's box: a quarter of the cell area
// (2D), an eighth of the cell volume (3D).
double box_share(const int3& node, int oct, int dim) {
    double v = dim == 2 ? 0.25 : 0.125;
    for (int d = 1; d <= dim; ++d) {
        const int m = at1(node, d);
        v *= spacing(d, upper(oct, d) ? m : m - 1);
    }
    return v;
}

// The rates of the cache that exists, per address (not a number until
// asked for); null without one.
std::vector<double>* cached_rates = nullptr;

// The net recombination of the node's address seen from the octant, as a
// charge rate per volume.
double net_rate(int i, int j, int k, int oct, std::string_view chargec, int dim) {
    if (!cached_rates) return current_functions::get_net_recombination(i, j, k, oct, chargec);
    double& rate = at1(*cached_rates, address_seen({i, j, k}, oct, dim));
    if (std::isnan(rate)) rate = current_functions::get_net_recombination(i, j, k, oct, chargec);
    return rate;
}

// The densities (mode "matrix") or their derivatives (mode "diffEF") at two
// addresses, from the cache of that kind while it holds the carrier.
void end_values(int adr1, int adr2, std::string_view chargec, bool matrix, double& dens1, double& dens2) {
    namespace sc = shortcut_current;
    if (matrix && sc::use_densityl && sc::short_density_carrier() == chargec) {
        dens1 = sc::short_densityv(adr1);
        dens2 = sc::short_densityv(adr2);
    } else if (!matrix && sc::use_deriv_densityl && sc::short_deriv_density_carrier() == chargec) {
        dens1 = sc::short_deriv_densityv(adr1);
        dens2 = sc::short_deriv_densityv(adr2);
    } else if (matrix) {
        dens1 = present_densities::density_at(adr1, chargec);
        dens2 = present_densities::density_at(adr2, chargec);
    } else {
        dens1 = present_densities::deriv_density_at(adr1, chargec);
        dens2 = present_densities::deriv_density_at(adr2, chargec);
    }
}

// One face's coupling: mode "matrix" gives g_neighbour = G and g_node = G
// (the floored conductance), mode "diffEF" the two derivative terms.
struct face_terms {
    double neighbour = 0.0, node = 0.0;
};

face_terms face(const face_geometry& f, int dim, double mu, std::string_view chargec, bool matrix) {
    const int adr1 = address_seen(f.node1, f.oct1, dim), adr2 = address_seen(f.node2, f.oct2, dim);
    double q1 = 0.0, q2 = 0.0;
    end_values(adr1, adr2, chargec, matrix, q1, q2);
    const double q = e_charge();
    if (matrix) {
        double n = (std::abs(q1) + std::abs(q2)) * 0.5;
        const double floor = mod_transport_models::getminimumdensity(chargec) * q;
        if (std::isnan(n) || n < floor) n = floor;
        const double conductance = n * mu * f.area / f.h;
        return {conductance, conductance};
    }
    const bool el = chargec == "el";
    const auto& levels = el ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    const double sign = el ? 1.0 : -1.0;
    const double f1 = levels(adr1) / q, f2 = levels(adr2) / q;
    const double d1 = sign * std::abs(q1), d2 = sign * std::abs(q2);
    const double fs = f.node_is_lower ? f1 : f2, fn = f.node_is_lower ? f2 : f1;
    const double ds = f.node_is_lower ? d1 : d2, dn = f.node_is_lower ? d2 : d1;
    const double m = 0.5 * mu * f.area / f.h;
    return {(fs - fn) * dn * m, (fs - fn) * ds * m};
}

double edge_mobility(const face_geometry& f, int dim, std::string_view chargec) {
    const auto& a = f.node1;
    const auto& b = f.node2;
    const double mu =
        dim == 2
            ? current_functions::get_mobility2d(a[0], a[1], 1, f.oct1, b[0], b[1], 1, f.oct2, chargec)
            : current_functions::get_mobility3d(a[0], a[1], a[2], f.oct1, b[0], b[1], b[2], f.oct2, chargec);
    return mu * 1.0e-4; // cm^2/Vs -> m^2/Vs
}

} // namespace

net_recombination_cache::net_recombination_cache() {
    rates_.assign(static_cast<std::size_t>(g::lengvecv), std::numeric_limits<double>::quiet_NaN());
    cached_rates = &rates_;
}

net_recombination_cache::~net_recombination_cache() {
    cached_rates = nullptr;
}

} // namespace sq3::current_faces

namespace sq3::current_functions2d {

namespace cfc = current_faces;

void get_i1_i2_j1_j2_oct1_oct2(std::string_view directionc, int i, int j, int oct, int& i1, int& i2, int& j1,
                               int& j2, int& oct1, int& oct2) {
    if (oct < 1 || oct > 4) {
        out::print({"Error Get_i1_i2_j1_j2_oct1_oct2: Only allowed: 1 <= oct <= 4"});
        stop();
    }
    if (directionc != "x" && directionc != "y") {
        out::print({"Error Get_i1_i2_j1_j2_oct1_oct2: Only 'x' and 'y' is allowed for 'directionC'."});
        stop();
    }
    const cfc::face_geometry f = cfc::face_of({i, j, 1}, oct, directionc == "x" ? 1 : 2, 2);
    i1 = f.node1[0];
    j1 = f.node1[1];
    i2 = f.node2[0];
    j2 = f.node2[1];
    oct1 = f.oct1;
    oct2 = f.oct2;
}

void get_dens1_dens2(int adr1, int adr2, std::string_view chargec, std::string_view modec, double& dens1,
                     double& dens2) {
    const bool matrix = modec == "matrix";
    if (!matrix && modec != "diffEF" && !shortcut_current::use_densityl) {
        out::print({"Error set_cur_differential: modeC ill-defined."});
        stop();
    }
    cfc::end_values(adr1, adr2, chargec, matrix, dens1, dens2);
}

void set_cur_differential2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 16>& koeffv) {
    if (oct < 1 || oct > 4) {
        out::print({"Error set_cur_differential: oct out of range."});
        stop();
    }
    const structure_functions::int3 node{i, j, 1};
    if (!cfc::cell_exists(node, oct, 2)) {
        out::print({"Error set_cur_differential: Indices out of range."});
        stop();
    }
    const bool matrix = modec == "matrix";
    if (!matrix && modec != "diffEF") {
        out::print({shortcut_current::use_densityl ? "error set_cur_differential: modeC ill-defined"
                                                   : "Error set_cur_differential: modeC ill-defined."});
        stop();
    }
    koeffv.fill(0.0);
    const double b = control_magnetic::magnetic_field_strength;
    const cfc::face_geometry fx_face = cfc::face_of(node, oct, 1, 2), fy_face = cfc::face_of(node, oct, 2, 2);
    const double mux = cfc::edge_mobility(fx_face, 2, chargec), muy = cfc::edge_mobility(fy_face, 2, chargec);
    const double fx = 1.0 / (1.0 + (mux * b) * (mux * b)), fy = 1.0 / (1.0 + (muy * b) * (muy * b));
    const cfc::face_terms tx = cfc::face(fx_face, 2, mux, chargec, matrix);
    const cfc::face_terms ty = cfc::face(fy_face, 2, muy, chargec, matrix);
    // Slots of the x-neighbour, the node and the y-neighbour.
    const int base = 3 * (oct - 1);
    const bool x_first = oct == 1 || oct == 3;
    const int sx = base + (x_first ? 1 : 3), ss = base + 2, sy = base + (x_first ? 3 : 1);
    if (matrix) {
        const double x = (tx.node - mux * b * ty.node) * fx;
        const double y = (ty.node + muy * b * tx.node) * fy;
        at1(koeffv, sx) = -x;
        at1(koeffv, sy) = -y;
        at1(koeffv, ss) = x + y;
    } else {
        at1(koeffv, sx) = tx.neighbour * fx;
        at1(koeffv, sy) = ty.neighbour * fy;
        at1(koeffv, ss) = tx.node * fx + ty.node * fy;
    }
    at1(koeffv, 12 + oct) = cfc::net_rate(i, j, k, oct, chargec, 2) * cfc::box_share(node, oct, 2);
}

} // namespace sq3::current_functions2d

namespace sq3::current_functions3d {

namespace cfc = current_faces;

void set_cur_differential3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 40>& koeffv) {
    if (oct < 1 || oct > 8) {
        out::print({"error set_cur_differential: oct out of range."});
        stop();
    }
    const structure_functions::int3 node{i, j, k};
    if (!cfc::cell_exists(node, oct, 3)) {
        out::print({"error set_cur_differential: indices out of range"});
        stop();
    }
    const bool matrix = modec == "matrix";
    if (!matrix && modec != "diffEF") {
        out::print({"error set_cur_differential: modeC ill-defined"});
        stop();
    }
    koeffv.fill(0.0);
    const int base = 4 * (oct - 1);
    // Faces x, y, z; their neighbours' slots are base + 3, + 2, + 1.
    for (int d = 1; d <= 3; ++d) {
        const cfc::face_geometry f = cfc::face_of(node, oct, d, 3);
        const double mu = cfc::edge_mobility(f, 3, chargec);
        const cfc::face_terms t = cfc::face(f, 3, mu, chargec, matrix);
        at1(koeffv, base + 4 - d) = matrix ? -t.neighbour : t.neighbour;
        at1(koeffv, base + 4) += t.node;
    }
    at1(koeffv, 32 + oct) = cfc::net_rate(i, j, k, oct, chargec, 3) * cfc::box_share(node, oct, 3);
}

} // namespace sq3::current_functions3d
