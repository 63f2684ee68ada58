#include "current_block/setup_current/current_extraction.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/carrier_share.hpp"
#include "current_block/setup_current/current_setup1d.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sq3::current_functions {

namespace {

namespace g = gitter;
using structure_functions::int3;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

bool debug_100() {
    return system_specific_module::debuglevel > 99;
}

using box_geometry::address_seen;
using box_geometry::cell_exists;

void index_lines(int i, int j, int k, std::string_view oct_label, int oct) {
    out::print({"i,j,k       = ", i, j, k});
    out::print({"n_1,n_2,n_3 = ", g::n_1, g::n_2, g::n_3});
    out::print({oct_label, oct});
}

} // namespace

std::vector<double> extract_current(int i, int j, int k, int oct, std::string_view chargec,
                                    bool minimum_densityl, bool current_densityl, double* conductance,
                                    double* level_conductance) {
    const int dim = module_common_masks::domain_dimension;
    std::vector<double> currentv(static_cast<std::size_t>(dim), 0.0);
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3 || oct < 1 || oct > (1 << dim)) {
        index_lines(i, j, k, "oct         = ", oct);
        out::print({"Error extract_current: Indices out of range."});
        stop();
    }
    const int3 node{i, j, k};
    if (!cell_exists(node, oct, dim)) {
        if (dim < 3) {
            out::print({"Error extract_current: Indices out of range."});
        } else {
            index_lines(i, j, k, "CASE(oct)   = ", oct);
            out::print({"Error extract_current: Indices out of range. (" + std::to_string(oct) + ")"});
        }
        stop();
    }
    const double q = e_charge();
    const auto& levels = chargec == "el" ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    for (int d = 1; d <= dim; ++d) {
        const box_geometry::face_geometry f = box_geometry::face_of(node, oct, d, dim);
        const int3 &node1 = f.node1, &node2 = f.node2;
        const int oct1 = f.oct1, oct2 = f.oct2;
        const double h = f.h, area = f.area;
        double mu = 0.0;
        if (dim == 1) {
            get_transport_on_halv::get_mobility_input(node1[0], chargec, mu);
            if (debug_100())
                out::write("(A,I8,A,EN22.9,A)", {" mobility: i1 = ", node1[0], ": ", mu, " [cm^2/Vs]"});
        } else if (dim == 2) {
            mu = get_mobility2d(node1[0], node1[1], node1[2], oct1, node2[0], node2[1], node2[2], oct2,
                                chargec);
        } else {
            mu = get_mobility3d(node1[0], node1[1], node1[2], oct1, node2[0], node2[1], node2[2], oct2,
                                chargec);
        }
        mu *= 1e-4;
        const int adr1 = address_seen(node1, oct1, dim), adr2 = address_seen(node2, oct2, dim);
        const double rho1 = present_densities::density_at(adr1, chargec),
                     rho2 = present_densities::density_at(adr2, chargec);
        if (dim == 1 && debug_100()) {
            for (auto [a, rho] : {std::pair{adr1, rho1}, std::pair{adr2, rho2}})
                out::write("(A,I8,A,EN22.9,A)",
                           {" density(adr1 = ", a, "): ", std::abs(rho) / q / mod_input_scaling::n3d0,
                            " [10^18/cm^-3]"});
        }
        double n = (std::abs(rho1) + std::abs(rho2)) * 0.5;
        if (minimum_densityl) {
            const double floor = mod_transport_models::getminimumdensity(chargec) * q;
            if (std::isnan(n) || floor > n) {
                if (dim == 1 && debug_100()) out::print({"minimum density is used for current calculation."});
                n = floor;
            }
        }
        if (dim == 1 && debug_100())
            out::write("(A,EN22.9,A)", {" dens = ", n / q / mod_input_scaling::n3d0, " [10^18/cm^-3]"});
        const double f1 = levels(adr1) / q, f2 = levels(adr2) / q;
        const double gradient = (f2 - f1) / h;
        double component = n * mu * gradient * area;
        if (conductance) *conductance += n * mu * area / h;
        if (level_conductance) *level_conductance += n * mu * area / h * std::max(std::abs(f1), std::abs(f2));
        if (dim == 1 && debug_100()) {
            out::write("(A,I8,A,EN25.12,A)", {" Fermi level(adr1 = ", adr1, "): ", f1, " [eV]"});
            out::write("(A,I8,A,EN25.12,A)", {" Fermi level(adr1 = ", adr2, "): ", f2, " [eV]"});
            out::write("(A,EN22.9,A)", {" d/dx Fermi level", gradient, " [eV]/[m]"});
        }
        if (!f.node_is_lower) component = -component;
        if (current_densityl) component /= area;
        at1(currentv, d) = component;
    }
    return currentv;
}

namespace {

// A node on the border of a contact with, per octant, 1 when its cell
// belongs to the contact.
struct surface_node {
    int3 node;
    std::array<int, 8> flags;
};

std::vector<surface_node> surface_of_contact(int contact) {
    namespace c = current;
    if (c::current_clusterm.empty()) {
        out::print({"Error current_through_contact: Current clusters must be allocated."});
        stop();
    }
    if (contact < 1 || contact > c::num_current_clusters) {
        out::print({"Error current_through_contact: num_current_clusters out of range."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const c::current_cluster& cl = at1(c::current_clusterm, contact);
    std::vector<surface_node> list;
    std::unordered_map<long long, std::size_t> listed;
    std::vector<char> in_contact;
    try {
        in_contact.assign(static_cast<std::size_t>(define_geometry::n_material_points), 0);
        list.reserve(cl.grid_pointsv.size());
    } catch (const std::bad_alloc&) {
        out::print({"Error current_through_contact: Allocation failed."});
        stop();
    }
    for (int p : cl.grid_pointsv)
        at1(in_contact, p) = 1;
    std::array<int, 8> cells{};
    for (int p : cl.grid_pointsv) {
        std::array<int3, 8> corners{};
        if (dim == 1) {
            corners[0] = {p, 1, 1};
            corners[1] = {p + 1, 1, 1};
        } else {
            const auto table = structure_functions::convertmaterialgrid_to_physgrid(p);
            for (int corner = 1; corner <= noct; ++corner)
                at1(corners, corner) = structure_functions::get_ijk(p, corner, table);
        }
        for (int corner = 1; corner <= noct; ++corner) {
            const int3& nd = at1(corners, corner);
            if (dim == 1) {
                const int last = define_geometry::n_material_points;
                cells[0] = corner == 1 ? std::max(p - 1, 1) : p;
                cells[1] = corner == 1 ? p : std::min(p + 1, last);
            } else {
                structure_functions::getmaterialgridnumofoctants(
                    nd[0], nd[1], nd[2], std::span<int>(cells.data(), std::size_t(noct)));
            }
            std::array<int, 8> flags{};
            int set = 0;
            for (int o = 0; o < noct; ++o) {
                flags[static_cast<std::size_t>(o)] = at1(in_contact, cells[static_cast<std::size_t>(o)]);
                set += flags[static_cast<std::size_t>(o)];
            }
            if (set == 0) {
                out::print({"Error current_through_contact: Internal inconsistency."});
                stop();
            }
            if (set == noct) continue;
            const long long key =
                (static_cast<long long>(nd[2]) * (g::n_2 + 1) + nd[1]) * (g::n_1 + 1) + nd[0];
            if (const auto it = listed.find(key); it != listed.end()) {
                if (list[it->second].flags != flags) {
                    out::print({"Error current_through_contact: Internal list error."});
                    stop();
                }
                continue;
            }
            listed.emplace(key, list.size());
            list.push_back({nd, flags});
        }
    }
    return list;
}

// The largest level of each carrier, electrons first (V).
std::array<double, 2> level_scales() {
    std::array<double, 2> scale{};
    for (int carrier = 1; carrier <= 2; ++carrier) {
        const auto& levels = carrier == 1 ? fermi_level::fermi_nv : fermi_level::fermi_pv;
        double largest = 0.0;
        for (double v : levels)
            largest = std::max(largest, std::abs(v));
        at1(scale, carrier) = largest / e_charge();
    }
    return scale;
}

// The rounding of a face current x on conductance g (A/V per unit of the
// current) between levels of at most `level` (V): its level difference
// holds `level_ulps` units in the last place of the levels (a few where
// each level is taken as it stands), its product a few of its own value.
double face_rounding(double g, double level, double x, double level_ulps = 4.0) {
    const double eps = std::numeric_limits<double>::epsilon();
    return level_ulps * eps * g * level + 8.0 * eps * std::abs(x);
}

// The units in the last place of the largest level that a plane's face
// counts in its level difference. The levels of the block iteration reach
// the faces through its linear solve, their conversion to and from the
// stored unit and the relaxation, each of which rounds them anew, and the
// errors of one node layer agree across the plane: in the planes of 3D
// p+n bars whose rows stand at their rounding floor (2 um, 12.7 nm cells,
// p side 3e18 cm^-3, block loop bound 1d-13) the majority holes' faces
// carry up to 6.6 units (1.65 times the 4 of a level difference taken as
// it stands; measured under three kernels), while levels that do not
// solve the rows leave the plane beside the p contact of the 2D diode 23
// times those 4 off (their conjugate gradients preconditioned by the
// diagonal, at 0.1 V), its written hole current density 13 % off. 16 lies
// 2.4 times above the one and 5.8 times below the other.
constexpr double plane_level_ulps = 16.0;

// What face_current sums besides the current: the conductance of the faces
// and the rounding of their currents (face_rounding at the levels of each
// face's ends).
struct face_sums {
    double conductance = 0.0, rounding = 0.0;
};

// The current of the carrier leaving the contact through the faces of its
// surface nodes; with `sums` also the sum of the conductances of those
// faces, in A/V per unit of the current, and of their rounding (isotropic
// stencil only: the anisotropic one leaves both 0).
double face_current(const std::vector<surface_node>& list, std::string_view chargec, face_sums* sums) {
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const bool aniso = dim == 3 && control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
    double current = 0.0;
    for (const surface_node& s : list) {
        for (int o = 1; o <= noct; ++o) {
            if (at1(s.flags, o) != 0 || !cell_exists(s.node, o, dim)) continue;
            double conductance = 0.0, level_conductance = 0.0;
            const std::vector<double> v =
                aniso ? setup_currentmatrix3d_aniso::extract_current_aniso(s.node[0], s.node[1], s.node[2], o,
                                                                           chargec)
                      : extract_current(s.node[0], s.node[1], s.node[2], o, chargec, true, false,
                                        sums ? &conductance : nullptr, sums ? &level_conductance : nullptr);
            double size = 0.0;
            for (double x : v) {
                current += x;
                size += std::abs(x);
            }
            if (sums && !aniso) {
                sums->conductance += conductance;
                sums->rounding += face_rounding(level_conductance, 1.0, size);
            }
            if (debug_100()) {
                structure_functions::printgridpoint_i_j_k_nm(s.node[0], s.node[1], s.node[2]);
                out::print({" octant = ", o, " current = ", current, " = "});
                std::vector<fortran_format::item> items{"         ( "};
                for (double x : v)
                    items.emplace_back(x);
                items.emplace_back(" )");
                out::line(fortran_format::free_format(items));
            }
        }
    }
    return current;
}

} // namespace

double current_through_contact(int contact, std::string_view chargec) {
    return face_current(surface_of_contact(contact), chargec, nullptr);
}

carrier_contact_currents balanced_contact_currents(std::string_view chargec) {
    namespace c = current;
    const int contacts = c::num_current_clusters;
    std::vector<std::vector<surface_node>> surfaces;
    std::vector<double> direct;
    std::vector<face_sums> sums(static_cast<std::size_t>(contacts));
    for (int i = 1; i <= contacts; ++i) {
        surfaces.push_back(surface_of_contact(i));
        direct.push_back(face_current(surfaces.back(), chargec, &at1(sums, i)));
    }
    std::vector<double> rounding;
    for (const face_sums& f : sums)
        rounding.push_back(f.rounding);
    const int dim = module_common_masks::domain_dimension;
    const bool aniso = dim == 3 && control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
    if (contacts < 2 || dim == 1 || aniso || c::diagv.allocated())
        return {std::move(direct), std::move(rounding)};
    // The net source of the free nodes: the right-hand sides of their rows
    // before any contact row is set. Nodes inside a contact have none; the
    // surface nodes' rows are those the contact fixes.
    mod_deallocate_current::currentmatrix(chargec);
    double source = 0.0;
    for (int a = 1; a <= g::lengvecv; ++a)
        source += c::bv(a);
    for (const auto& list : surfaces)
        for (const surface_node& s : list)
            source -= c::bv(g::addressm(s.node[0], s.node[1], s.node[2]));
    mod_deallocate_current::deallocate_current();
    double total = 0.0, total_conductance = 0.0, total_rounding = 0.0;
    for (int i = 1; i <= contacts; ++i) {
        total += at1(direct, i);
        total_conductance += at1(sums, i).conductance;
        total_rounding += at1(sums, i).rounding;
    }
    // The faces of a contact where the carrier is in the majority carry its
    // current on level differences of a few units in the last place of the
    // levels, so their current holds only the digits those leave: the face
    // current is off by an error proportional to the conductance of the
    // faces. The free nodes' equations say the currents of all contacts add
    // up to their net source, so a contact can equally take that source less
    // the currents of the other contacts; each takes the form whose faces
    // conduct less, and the rounding of the faces that form sums.
    std::vector<double> currents = direct;
    for (int i = 1; i <= contacts; ++i) {
        const double others = total_conductance - at1(sums, i).conductance;
        if (others < at1(sums, i).conductance) {
            at1(currents, i) = source - (total - at1(direct, i));
            at1(rounding, i) = total_rounding - at1(sums, i).rounding;
        }
    }
    if (debug_100()) out::print({" balanced_contact_currents: source = ", source, " face sum = ", total});
    return {std::move(currents), std::move(rounding)};
}

namespace {

// The gap between two contacts of which one lies wholly before the other
// along `axis`: the node layers `from` (the last of the lower contact's
// surface) to `to` (the first of the upper one's), and whether contact 1 is
// the lower one. axis 0: no such gap (not exactly two contacts, or contacts
// that overlap along every axis).
struct contact_gap {
    int axis = 0, from = 0, to = 0;
    bool first_is_lower = true;
};

contact_gap gap_between_contacts() {
    namespace c = current;
    contact_gap gap;
    if (c::num_current_clusters != 2) return gap;
    const int dim = module_common_masks::domain_dimension;
    std::array<std::vector<surface_node>, 2> lists{surface_of_contact(1), surface_of_contact(2)};
    if (lists[0].empty() || lists[1].empty()) return gap;
    for (int axis = 1; axis <= dim; ++axis) {
        // The extent of each contact's surface nodes along the axis.
        std::array<int, 2> low{}, high{};
        for (int contact = 1; contact <= 2; ++contact) {
            int lo = std::numeric_limits<int>::max(), hi = 0;
            for (const surface_node& n : at1(lists, contact)) {
                lo = std::min(lo, at1(n.node, axis));
                hi = std::max(hi, at1(n.node, axis));
            }
            at1(low, contact) = lo;
            at1(high, contact) = hi;
        }
        if (high[0] < low[1]) return {axis, high[0], low[1], true};
        if (high[1] < low[0]) return {axis, high[1], low[0], false};
    }
    return gap;
}

} // namespace

plane_check plane_conservation(double first_contact_current, double carrier_scale,
                               double first_contact_rounding) {
    plane_check check;
    const int dim = module_common_masks::domain_dimension;
    const contact_gap gap = gap_between_contacts();
    if (gap.axis == 0) return check;
    const int d = gap.axis;
    // The planes carry the current from the lower contact to the upper one.
    const double want = gap.first_is_lower ? first_contact_current : -first_contact_current;
    // Each address's densities once, for the two faces it ends.
    const present_densities::reuse_scope reuse;
    const std::array<double, 2> level_scale = level_scales();
    // The octants whose cell lies on the upper side along the axis: their
    // faces normal to it make up the plane above the node's layer.
    std::vector<int> octants;
    for (int o = 1; o <= (1 << dim); ++o)
        if (box_geometry::upper(o, d)) octants.push_back(o);
    const std::array<int, 3> nodes{g::n_1, g::n_2, g::n_3};
    check.contact_current = want;
    const current_share rule = share_of_current(std::abs(want), carrier_scale);
    check.carriers = rule.carriers;
    check.scale = rule.scale;
    check.share = rule.allowance();
    check.axis = d;
    for (int layer = gap.from; layer <= gap.to - 1; ++layer) {
        // The plane's current and the rounding of its face currents: each
        // face's conductance times plane_level_ulps units in the last place
        // of the largest level, and a few of its own product.
        double plane = 0.0, rounding = 0.0;
        int3 node{1, 1, 1};
        at1(node, d) = layer;
        const int e1 = d == 1 ? 2 : 1, e2 = d == 3 ? 2 : 3;
        for (int a = 1; a <= at1(nodes, e1); ++a)
            for (int b = 1; b <= at1(nodes, e2); ++b) {
                at1(node, e1) = a;
                at1(node, e2) = b;
                for (int oct : octants) {
                    if (!cell_exists(node, oct, dim)) continue;
                    for (int carrier = 1; carrier <= 2; ++carrier) {
                        double conductance = 0.0;
                        const std::vector<double> v =
                            extract_current(node[0], node[1], node[2], oct, carrier == 1 ? "el" : "hl", true,
                                            false, &conductance);
                        const double x = at1(v, d);
                        plane += x;
                        rounding +=
                            face_rounding(conductance, at1(level_scale, carrier), x, plane_level_ulps);
                    }
                }
            }
        const double deviation = std::abs(plane - want),
                     allowance = rule.allowance() + rounding + first_contact_rounding;
        // A plane whose rounding exceeds the share cannot tell a current
        // off by the share from its rounding; it still shows levels that
        // leave it further off than that rounding.
        if (rounding + first_contact_rounding > rule.allowance()) check.resolves = false;
        if (!(deviation <= rule.allowance())) {
            if (check.off_planes == 0) check.off_from = layer;
            check.off_to = layer + 1;
            ++check.off_planes;
            check.off_largest = std::max(check.off_largest, deviation);
        }
        if (deviation > allowance) ++check.beyond_planes;
        check.deviations.push_back(deviation);
        check.allowances.push_back(allowance);
        if (check.planes == 0 || deviation * check.plane_allowance > check.plane_deviation * allowance) {
            check.plane_deviation = deviation;
            check.plane_allowance = allowance;
        }
        ++check.planes;
        check.largest_deviation = std::max(check.largest_deviation, deviation);
    }
    check.applies = check.planes > 0;
    return check;
}

bool planes_brought_nearer(const plane_check& before, const plane_check& after) {
    if (!before.applies || !after.applies || before.deviations.size() != after.deviations.size())
        return false;
    // Every plane within its allowance (a deviation that is no number is not).
    bool all_within = before.beyond_planes > 0;
    for (std::size_t m = 0; all_within && m < after.deviations.size(); ++m)
        all_within = after.deviations[m] <= after.allowances[m];
    if (all_within) return true;
    for (std::size_t m = 0; m < before.deviations.size(); ++m) {
        const double d0 = before.deviations[m], d1 = after.deviations[m];
        if (!(d0 > before.share)) continue;
        if (d0 > before.allowances[m] && d1 <= std::max(after.share, 0.1 * d0)) return true;
        // A plane off within its allowance moves with the rounding of its
        // faces: a fall within the share shows the field resolved only where
        // that rounding is at most the share, a fall within a tenth of the
        // share where it is at most the current the share is of (a thousand
        // shares); a plane whose faces round by more than the current does
        // not resolve it at all.
        const double rounding = before.allowances[m] - before.share;
        if (rounding <= before.share && d1 <= after.share) return true;
        if (rounding <= 1e3 * before.share && d1 <= 0.1 * after.share) return true;
    }
    return false;
}

double planes_shift(std::span<const double> row_values) {
    const contact_gap gap = gap_between_contacts();
    double sum = 0.0;
    if (gap.axis == 0) {
        for (double v : row_values)
            sum += std::abs(v);
        return sum;
    }
    // The rows of every node layer strictly between the contacts, summed.
    const int d = gap.axis;
    std::vector<double> layers(static_cast<std::size_t>(std::max(gap.to - gap.from - 1, 0)), 0.0);
    for (int a = 1; a <= static_cast<int>(row_values.size()); ++a) {
        const int layer = g::phys_gridm(a, d);
        if (layer > gap.from && layer < gap.to) at1(layers, layer - gap.from) += at1(row_values, a);
    }
    // The plane above layer m carries the contact current changed by the
    // rows between it and either contact.
    double total = 0.0;
    for (double v : layers)
        total += v;
    double from_lower = 0.0, shift = std::abs(total);
    for (double v : layers) {
        from_lower += v;
        shift = std::max({shift, std::abs(from_lower), std::abs(total - from_lower)});
    }
    return shift;
}

double get_net_recombination(int i, int j, int k, int octant, std::string_view chargec) {
    const int dim = module_common_masks::domain_dimension;
    if (octant < 1 || octant > (1 << dim)) {
        out::print({"Error get_net_recombination: octant out of range."});
        stop();
    }
    const int adr = address_seen({i, j, k}, octant, dim);
    return (mod_recombination::getrecombinationrate(adr, "total") -
            mod_recombination::generation_at(adr, chargec)) *
           e_charge();
}

double getcurrent(int a, int b, std::span<const double> v) {
    const auto term = [&v](int i) { return i >= 1 && i < static_cast<int>(v.size()) ? at1(v, i) : 0.0; };
    return term(b) - term(a);
}

double current_1d_of_contact(int contact, std::span<const double> v) {
    const auto& points = at1(current::current_clusterm, contact).grid_pointsv;
    if (points.empty()) return 0.0;
    return getcurrent(points.front() - 2, points.back() + 2, v);
}

namespace {

// The cell currents j(t) (A/m^2 along +x) of one carrier between its fixed
// nodes, from the balance of its discrete current equation rather than from
// the level difference of each cell alone.
//
// A majority carrier in a neutral region carries its current on a level
// difference of a few units in the last place of the level: at a p contact
// at 0.1 V a 2 nm cell of 1e16 cm^-3 holes passes 1e-4 A/m^2 on 3e-15 V. Its
// cell current then holds only the digits the levels leave, and the current
// leaving the contact is off by percent. The equation of a free node i says
// j(i - 1) - j(i) = b(i) (its box-integrated net recombination and boundary
// terms), so along a run of free nodes between the fixed nodes A and B every
// cell current is j(A) minus the sum of b up to its cell, and the level
// differences sum to x(B) - x(A): j(t) = G(t) dx(t) for the conductance G of
// cell t gives j(A) from the end levels, whose difference is the applied
// voltage. Runs that end at a domain end without contact start from the
// zero flux there.
// Returns, per cell, whether the balance set its current (empty where it
// set none).
std::vector<char> balance_cell_currents(std::string_view chargec, array1<double>& j) {
    namespace c = current;
    const int n = g::n_1;
    if (n < 3 || c::current_clusterm.empty() || c::diagv.allocated()) return {};
    std::vector<char> set(static_cast<std::size_t>(n - 1), 0);
    std::vector<char> fixed(static_cast<std::size_t>(n), 0);
    for (const c::current_cluster& cl : c::current_clusterm)
        for (int p : cl.grid_pointsv) {
            at1(fixed, p) = 1;
            if (p + 1 <= n) at1(fixed, p + 1) = 1;
        }
    // The right-hand side of every node's rows before any contact row is set.
    std::vector<double> node_b(static_cast<std::size_t>(n), 0.0);
    mod_deallocate_current::currentmatrix(chargec);
    for (int i = 1; i <= n; ++i) {
        const int adr = g::addressm(i, 1, 1);
        at1(node_b, i) = c::bv(adr) + (g::pointinfom(i, 1, 1) != 0 ? c::bv(adr + 1) : 0.0);
    }
    mod_deallocate_current::deallocate_current();
    const double q = e_charge();
    const auto& levels = chargec == "el" ? fermi_level::fermi_nv : fermi_level::fermi_pv;
    // Cell t joins the copy of node t in the cell to node t + 1.
    const auto level_step = [&](int t) {
        const int a1 = g::addressm(t, 1, 1) + (g::pointinfom(t, 1, 1) != 0 ? 1 : 0);
        return levels(g::addressm(t + 1, 1, 1)) / q - levels(a1) / q;
    };
    const auto conductance = [&](int t) {
        return current_functions1d::differential(t, 1, 1, 2, chargec, "matrix") / g::h_1v(t);
    };
    for (int first = 1; first <= n;) {
        if (at1(fixed, first) != 0) {
            ++first;
            continue;
        }
        int last = first;
        while (last < n && at1(fixed, last + 1) == 0)
            ++last;
        // Free nodes first .. last; cells first - 1 .. last.
        if (first == 1) {
            double sum = 0.0;
            for (int t = 1; t <= last && t <= n - 1; ++t) {
                sum -= at1(node_b, t);
                j(t) = sum;
                at1(set, t) = 1;
            }
        } else if (last == n) {
            double sum = 0.0;
            for (int t = n - 1; t >= first - 1; --t) {
                sum += at1(node_b, t + 1);
                j(t) = sum;
                at1(set, t) = 1;
            }
        } else {
            double drop = 0.0, weighted = 0.0, resistance = 0.0, partial = 0.0;
            for (int t = first - 1; t <= last; ++t) {
                if (t >= first) partial += at1(node_b, t);
                const double g_t = conductance(t);
                drop += level_step(t);
                weighted += partial / g_t;
                resistance += 1.0 / g_t;
            }
            const double j_first = (drop + weighted) / resistance;
            partial = 0.0;
            for (int t = first - 1; t <= last; ++t) {
                if (t >= first) partial += at1(node_b, t);
                j(t) = j_first - partial;
                at1(set, t) = 1;
            }
        }
        first = last + 1;
    }
    return set;
}

} // namespace

void box_face_current_1d() {
    // The cells the balance leaves (those within a contact, or all where it
    // does not apply) take their face current.
    for (const auto& [carrier, j] :
         {std::pair<std::string_view, array1<double>*>{"el", &current_1d::current_el1dv},
          std::pair<std::string_view, array1<double>*>{"hl", &current_1d::current_hl1dv}}) {
        const std::vector<char> set = balance_cell_currents(carrier, *j);
        for (int t = 1; t <= g::n_1 - 1; ++t)
            if (set.empty() || at1(set, t) == 0) (*j)(t) = extract_current(t, 1, 1, 2, carrier, true)[0];
    }
    current_1d::integrated_currentl = false;
}

} // namespace sq3::current_functions
