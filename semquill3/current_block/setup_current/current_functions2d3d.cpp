#include "current_block/setup_current/current_functions2d3d.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sq3::current_faces {

namespace {

namespace g = gitter;
using structure_functions::int3;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// Whether two short names (carriers, modes) are equal, compared in line:
// the face coefficients compare them for every octant.
bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t c = 0; c < a.size(); ++c)
        if (a[c] != b[c]) return false;
    return true;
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

// Slot `slot` of an octant's coefficients: set, or added to the total it
// holds.
void store(std::span<double> slots, bool add, int slot, double v) {
    if (add)
        at1(slots, slot) += v;
    else
        at1(slots, slot) = v;
}

// The addresses that each octant of each node sees, 2^dim per node in the
// order of the nodes' linear index (i fastest), with the grid they were
// taken from; kept from one assembly to the next while the grid is the same.
struct octant_addresses {
    int dim = 0, n1 = 0, n2 = 0, n3 = 0;
    std::vector<int> addressm, pointinfom;
    std::vector<char> punktartcv;
    std::vector<int> seen;

    static int linear(const int3& node) {
        return (node[2] - 1) * g::n_2 * g::n_1 + (node[1] - 1) * g::n_1 + node[0] - 1;
    }

    template <class T, class A> static bool same(const std::vector<T>& kept, const A& now) {
        const auto flat = now.flat();
        return kept.size() == flat.size() && std::equal(kept.begin(), kept.end(), flat.begin());
    }

    bool holds_grid(int d) const {
        return dim == d && n1 == g::n_1 && n2 == g::n_2 && n3 == g::n_3 && same(addressm, g::addressm) &&
               same(pointinfom, g::pointinfom) && same(punktartcv, g::punktartcv);
    }

    void build(int d) {
        dim = d;
        n1 = g::n_1;
        n2 = g::n_2;
        n3 = g::n_3;
        addressm.assign(g::addressm.flat().begin(), g::addressm.flat().end());
        pointinfom.assign(g::pointinfom.flat().begin(), g::pointinfom.flat().end());
        punktartcv.assign(g::punktartcv.flat().begin(), g::punktartcv.flat().end());
        const int noct = 1 << d;
        seen.assign(static_cast<std::size_t>(n1) * n2 * (d == 3 ? n3 : 1) * noct, 0);
        for (int k = 1; k <= (d == 3 ? n3 : 1); ++k)
            for (int j = 1; j <= n2; ++j)
                for (int i = 1; i <= n1; ++i)
                    structure_functions::get_addresses_from_phys(
                        i, j, k,
                        std::span<int>(seen).subspan(static_cast<std::size_t>(linear({i, j, k})) * noct,
                                                     static_cast<std::size_t>(noct)));
    }

    int at(const int3& node, int oct) const { return at1(seen, linear(node) * (1 << dim) + oct); }
};

// The state of the scope that exists: the rates per address and the
// mobilities per cell edge (not a number until asked for), the carrier
// whose edges are kept. The mobilities of constant-mobility edges, which
// depend only on the grid, the cell's material and the temperature, are
// kept per carrier from one scope to the next while the grid table and the
// temperature are the same.
struct assembly_memo {
    bool active = false;
    std::vector<double> rates, mobilities;
    std::string carrier;
    octant_addresses addresses;
    std::array<std::vector<double>, 2> constant_mobilities; // electrons, holes
    double temperature = std::numeric_limits<double>::quiet_NaN();
    std::optional<double> floor; // the carrier's density floor (C/m^3) once asked for
};

assembly_memo memo;

void reset() {
    memo = {};
}

const run_state::registrar registered{reset};

// The address of the node as the octant's cell sees it, from the table
// while a scope exists; a node off the grid is left to the look-up, which
// stops the run naming it.
int seen_address(const int3& node, int oct, int dim) {
    const bool in_table = node[0] >= 1 && node[0] <= g::n_1 && node[1] >= 1 && node[1] <= g::n_2 &&
                          node[2] >= 1 && node[2] <= (dim == 3 ? g::n_3 : 1);
    return memo.active && in_table ? memo.addresses.at(node, oct) : address_seen(node, oct, dim);
}

// The carriers' densities at an address that the density cache holds for
// the potential with the quantum levels unshifted, as the recombination
// evaluates them; false when the cache does not hold them so.
bool cached_unshifted_densities(int adr, double& n, double& p) {
    namespace sc = shortcut_current;
    if (!sc::use_densityl || !(poisson_control::classl || !pass_over_mod::potv_old.allocated())) return false;
    const bool el = same(sc::short_density_carrier(), "el");
    if (!el && sc::short_density_carrier() != "hl") return false;
    n = el ? sc::short_densityv(adr) : sc::short_other_densityv(adr);
    p = el ? sc::short_other_densityv(adr) : sc::short_densityv(adr);
    return true;
}

// The net rate (recombination less generation) of the node's address seen
// from the octant, as a charge rate per volume. The memo keeps it per
// address for the scope's carrier.
double net_rate(int i, int j, int k, int oct, std::string_view chargec, int dim) {
    if (!memo.active) return current_functions::get_net_recombination(i, j, k, oct, chargec);
    const int adr = seen_address({i, j, k}, oct, dim);
    double& rate = at1(memo.rates, adr);
    if (std::isnan(rate)) {
        double n = 0.0, p = 0.0;
        rate = cached_unshifted_densities(adr, n, p)
                   ? (mod_recombination::getrecombinationrate_from(adr, n, p) -
                      mod_recombination::generation_at(adr, chargec)) *
                         e_charge()
                   : current_functions::get_net_recombination(i, j, k, oct, chargec);
    }
    return rate;
}

// What the faces of one octant read, decided once per octant: the carrier
// and the mode, the cache that stands in for the end values (the
// densities in mode "matrix", their derivatives in mode "diffEF") while it
// holds the carrier, and whether the scope's edge mobilities serve the
// carrier; the density floor of mode "matrix" once the first face asks.
struct face_inputs {
    std::string_view chargec;
    bool el = false, matrix = false, memo_serves = false;
    const array1<double>* cached = nullptr;
    std::optional<double> floor;
};

face_inputs inputs_of(std::string_view chargec, bool matrix) {
    namespace sc = shortcut_current;
    face_inputs in;
    in.chargec = chargec;
    in.el = same(chargec, "el");
    in.matrix = matrix;
    in.memo_serves = memo.active && same(memo.carrier, chargec);
    if (matrix && sc::use_densityl && same(sc::short_density_carrier(), chargec))
        in.cached = &sc::short_densityv;
    else if (!matrix && sc::use_deriv_densityl && same(sc::short_deriv_density_carrier(), chargec))
        in.cached = &sc::short_deriv_densityv;
    return in;
}

// The carrier's minimum density as a charge density, the scope's once
// it has been asked for.
double density_floor(const face_inputs& in) {
    if (in.memo_serves && memo.floor) return *memo.floor;
    const double floor = mod_transport_models::getminimumdensity(in.chargec) * e_charge();
    if (in.memo_serves) memo.floor = floor;
    return floor;
}

double end_value(const face_inputs& in, int adr) {
    if (in.cached) return (*in.cached)(adr);
    return in.matrix ? present_densities::density_at(adr, in.chargec)
                     : present_densities::deriv_density_at(adr, in.chargec);
}

// One face's coupling: mode "matrix" gives g_neighbour = G and g_node = G
// (the floored conductance), mode "diffEF" the two derivative terms.
struct face_terms {
    double neighbour = 0.0, node = 0.0;
};

face_terms face(const face_geometry& f, int dim, double mu, face_inputs& in) {
    const int adr1 = seen_address(f.node1, f.oct1, dim), adr2 = seen_address(f.node2, f.oct2, dim);
    const double q1 = end_value(in, adr1);
    const double q2 = end_value(in, adr2);
    const double q = e_charge();
    if (in.matrix) {
        double n = (std::abs(q1) + std::abs(q2)) * 0.5;
        if (!in.floor) in.floor = density_floor(in);
        if (std::isnan(n) || n < *in.floor) n = *in.floor;
        const double conductance = n * mu * f.area / f.h;
        return {conductance, conductance};
    }
    const auto& levels = in.el ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    const double sign = in.el ? 1.0 : -1.0;
    const double f1 = levels(adr1) / q, f2 = levels(adr2) / q;
    const double d1 = sign * std::abs(q1), d2 = sign * std::abs(q2);
    const double fs = f.node_is_lower ? f1 : f2, fn = f.node_is_lower ? f2 : f1;
    const double ds = f.node_is_lower ? d1 : d2, dn = f.node_is_lower ? d2 : d1;
    const double m = 0.5 * mu * f.area / f.h;
    return {(fs - fn) * dn * m, (fs - fn) * ds * m};
}

double evaluated_mobility(const face_geometry& f, int dim, std::string_view chargec) {
    const auto& a = f.node1;
    const auto& b = f.node2;
    const double mu =
        dim == 2
            ? current_functions::get_mobility2d(a[0], a[1], 1, f.oct1, b[0], b[1], 1, f.oct2, chargec)
            : current_functions::get_mobility3d(a[0], a[1], a[2], f.oct1, b[0], b[1], b[2], f.oct2, chargec);
    return mu * 1.0e-4; // cm^2/Vs -> m^2/Vs
}

// The edge's mobility (m^2/Vs). The edge from node 1 along axis d lies in
// the cell that node 1 sees as oct1 (its bit d set): its slot is node 1's
// linear index, the axis and the octant's other bits.
double edge_mobility(const face_geometry& f, int dim, const face_inputs& in) {
    if (!in.memo_serves) return evaluated_mobility(f, dim, in.chargec);
    int d = 1;
    while (at1(f.node1, d) == at1(f.node2, d))
        ++d;
    const int low = (f.oct1 - 1) & ((1 << (d - 1)) - 1), high = ((f.oct1 - 1) >> d) << (d - 1);
    const auto cells = static_cast<std::size_t>(1) << (dim - 1);
    const std::size_t slot = (static_cast<std::size_t>(octant_addresses::linear(f.node1)) * dim +
                              static_cast<std::size_t>(d - 1)) *
                                 cells +
                             static_cast<std::size_t>(low | high);
    double& mu = memo.mobilities[slot];
    if (!std::isnan(mu)) return mu;
    double& kept = memo.constant_mobilities[in.el ? 0 : 1][slot];
    if (!std::isnan(kept)) return mu = kept;
    mu = evaluated_mobility(f, dim, in.chargec);
    const auto& n = f.node1;
    if (get_mobility::mobility_is_constant(g::adjoining_coordm(f.oct1, n[0], n[1], n[2]))) kept = mu;
    return mu;
}

} // namespace

assembly_cache::assembly_cache(std::string_view chargec) {
    const int dim = module_common_masks::domain_dimension;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    memo.rates.assign(static_cast<std::size_t>(g::lengvecv), nan);
    const std::size_t nodes = static_cast<std::size_t>(g::n_1) * g::n_2 * (dim == 3 ? g::n_3 : 1);
    memo.mobilities.assign(nodes * dim * (static_cast<std::size_t>(1) << (dim - 1)), nan);
    memo.carrier = chargec;
    memo.floor.reset();
    const bool same_temperature = std::bit_cast<std::uint64_t>(memo.temperature) ==
                                  std::bit_cast<std::uint64_t>(physical_data::temperaturev);
    if (!memo.addresses.holds_grid(dim) || !same_temperature) {
        if (!memo.addresses.holds_grid(dim)) memo.addresses.build(dim);
        memo.temperature = physical_data::temperaturev;
        for (auto& kept : memo.constant_mobilities)
            kept.assign(memo.mobilities.size(), nan);
    }
    memo.active = true;
}

assembly_cache::~assembly_cache() {
    memo.active = false;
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
    const bool matrix = cfc::same(modec, "matrix");
    if (!matrix && modec != "diffEF" && !shortcut_current::use_densityl) {
        out::print({"Error set_cur_differential: modeC ill-defined."});
        stop();
    }
    const cfc::face_inputs in = cfc::inputs_of(chargec, matrix);
    dens1 = cfc::end_value(in, adr1);
    dens2 = cfc::end_value(in, adr2);
}

namespace {

// The octant's coefficients into its slots of koeffv: set, the other slots
// cleared (add false), or added to what the slots hold (add true).
void octant2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
              std::span<double> koeffv, bool add) {
    if (oct < 1 || oct > 4) {
        out::print({"Error set_cur_differential: oct out of range."});
        stop();
    }
    const structure_functions::int3 node{i, j, 1};
    if (!cfc::cell_exists(node, oct, 2)) {
        out::print({"Error set_cur_differential: Indices out of range."});
        stop();
    }
    const bool matrix = cfc::same(modec, "matrix");
    if (!matrix && modec != "diffEF") {
        out::print({shortcut_current::use_densityl ? "error set_cur_differential: modeC ill-defined"
                                                   : "Error set_cur_differential: modeC ill-defined."});
        stop();
    }
    if (!add) std::fill(koeffv.begin(), koeffv.begin() + 16, 0.0);
    const auto put = [&koeffv, add](int slot, double v) { cfc::store(koeffv, add, slot, v); };
    const double b = control_magnetic::magnetic_field_strength;
    const cfc::face_geometry fx_face = cfc::face_of(node, oct, 1, 2), fy_face = cfc::face_of(node, oct, 2, 2);
    cfc::face_inputs in = cfc::inputs_of(chargec, matrix);
    const double mux = cfc::edge_mobility(fx_face, 2, in), muy = cfc::edge_mobility(fy_face, 2, in);
    const double fx = 1.0 / (1.0 + (mux * b) * (mux * b)), fy = 1.0 / (1.0 + (muy * b) * (muy * b));
    const cfc::face_terms tx = cfc::face(fx_face, 2, mux, in);
    const cfc::face_terms ty = cfc::face(fy_face, 2, muy, in);
    // Slots of the x-neighbour, the node and the y-neighbour.
    const int base = 3 * (oct - 1);
    const bool x_first = oct == 1 || oct == 3;
    const int sx = base + (x_first ? 1 : 3), ss = base + 2, sy = base + (x_first ? 3 : 1);
    if (matrix) {
        const double x = (tx.node - mux * b * ty.node) * fx;
        const double y = (ty.node + muy * b * tx.node) * fy;
        put(sx, -x);
        put(sy, -y);
        put(ss, x + y);
    } else {
        put(sx, tx.neighbour * fx);
        put(sy, ty.neighbour * fy);
        put(ss, tx.node * fx + ty.node * fy);
    }
    put(12 + oct, cfc::net_rate(i, j, k, oct, chargec, 2) * cfc::box_share(node, oct, 2));
}

} // namespace

void set_cur_differential2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 16>& koeffv) {
    octant2d(i, j, k, oct, chargec, modec, koeffv, false);
}

void add_cur_differential2d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::span<double> totals) {
    octant2d(i, j, k, oct, chargec, modec, totals, true);
}

} // namespace sq3::current_functions2d

namespace sq3::current_functions3d {

namespace cfc = current_faces;

namespace {

// As octant2d, with the slots of set_cur_differential3d.
void octant3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
              std::span<double> koeffv, bool add) {
    if (oct < 1 || oct > 8) {
        out::print({"error set_cur_differential: oct out of range."});
        stop();
    }
    const structure_functions::int3 node{i, j, k};
    if (!cfc::cell_exists(node, oct, 3)) {
        out::print({"error set_cur_differential: indices out of range"});
        stop();
    }
    const bool matrix = cfc::same(modec, "matrix");
    if (!matrix && modec != "diffEF") {
        out::print({"error set_cur_differential: modeC ill-defined"});
        stop();
    }
    if (!add) std::fill(koeffv.begin(), koeffv.begin() + 40, 0.0);
    const auto put = [&koeffv, add](int slot, double v) { cfc::store(koeffv, add, slot, v); };
    const int base = 4 * (oct - 1);
    cfc::face_inputs in = cfc::inputs_of(chargec, matrix);
    // Faces x, y, z; their neighbours' slots are base + 3, + 2, + 1.
    double node_slot = 0.0;
    for (int d = 1; d <= 3; ++d) {
        const cfc::face_geometry f = cfc::face_of(node, oct, d, 3);
        const double mu = cfc::edge_mobility(f, 3, in);
        const cfc::face_terms t = cfc::face(f, 3, mu, in);
        put(base + 4 - d, matrix ? -t.neighbour : t.neighbour);
        node_slot += t.node;
    }
    put(base + 4, node_slot);
    put(32 + oct, cfc::net_rate(i, j, k, oct, chargec, 3) * cfc::box_share(node, oct, 3));
}

} // namespace

void set_cur_differential3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::array<double, 40>& koeffv) {
    octant3d(i, j, k, oct, chargec, modec, koeffv, false);
}

void add_cur_differential3d(int i, int j, int k, int oct, std::string_view chargec, std::string_view modec,
                            std::span<double> totals) {
    octant3d(i, j, k, oct, chargec, modec, totals, true);
}

} // namespace sq3::current_functions3d
