/*
 * Answers node-wise questions of the matrix assembly from the boundary planes, the permittivities
 * and the contact maps. boundary_value and epsilon_poisson are plain look-ups, while
 * irregular_boundary_at classifies a node by the contacts that own the cells around it and reports
 * the values that flux contacts impose. A contact_view hides whether the Poisson or the current
 * contacts are meant. Nothing shared is changed here, and inconsistent arguments end the run
 * through fail.
 */
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/physical_data.hpp"

#include <array>

namespace sq3::poisson_functions {

namespace {

using gitter::n_1, gitter::n_2, gitter::n_3;

[[noreturn]] void fail(std::string_view routine, std::string_view text) {
    out::print({"Error " + std::string(routine) + ": " + std::string(text)});
    stop();
}

bool inside(int i, int j, int k) {
    return i >= 1 && i <= n_1 && j >= 1 && j <= n_2 && k >= 1 && k <= n_3;
}

double face(const array4<int>& codes, const array4<double>& values, int side, int a, int b, int f) {
    return codes(side, a, b, f) == 1 ? values(side, a, b, f) : 0.0;
}

// The contacts of one kind as irregular_boundary sees them.
struct contact_view {
    // Points to one of the two global maps and does not own it.
    const cell_owner_map* cells;
    bool poisson;
    // The contact fixes its unknown (Poisson: kind 2 and above; current: 2 and below).
    bool fixing(int c) const {
        // The two kind numberings run in opposite directions, so the comparison has to be turned
        // round: Poisson kind 1 is a flux contact and does not fix, while current kinds up to 2
        // do.
        return poisson ? poisson::cluster(c).kind_point >= 2
                       : at1(current::current_clusterm, c).kind_point <= 2;
    }
    double value(int c, int d) const {
        // Poisson takes component d of the record; a current contact has the same voltage for any
        // axis.
        return poisson ? at1(poisson::cluster(c).bndvalv, d) : at1(current::current_clusterm, c).voltage;
    }
    // The value a contact hands to the 1D octants next to it.
    double value_1d(int c) const {
        if (poisson) return poisson::cluster(c).bndvalv[0];
        const auto& cc = at1(current::current_clusterm, c);
        // A current contact of another kind hands over 0 here, so its voltage does not reach the
        // 1D octants.
        return cc.kind_point == 3 ? cc.voltage : 0.0;
    }
};

} // namespace

double boundary_value(char ch, int i, int j, int k, int whichinterface) {
    constexpr std::string_view me = "boundary_value";
    // Only the simulated axes have boundary planes: with one node along an
    // axis every node would lie on it.
    const int dim = module_common_masks::domain_dimension;
    const bool on_x = i == 1 || i == n_1, on_y = dim >= 2 && (j == 1 || j == n_2),
               on_z = dim == 3 && (k == 1 || k == n_3);
    if (!on_x && !on_y && !on_z) fail(me, "No boundary point.");
    if (!inside(i, j, k)) fail(me, "(i,j,k) out of range.");
    // The limit gives parts 1 to 2 in 2D and 1 to 4 in 3D.
    if (dim >= 2 && (whichinterface < 1 || whichinterface > 2 * dim - 2))
        fail(me, "whichinterface out of range.");
    if (dim == 1) {
        if (ch != 'l' && ch != 'r') fail(me, "ch ill-defined.");
        // In 1D ch alone selects the end; i has been tested for being one of the two ends, not for
        // matching ch.
        const int s = ch == 'l' ? 1 : 2;
        return at1(poisson_1d::poissonbnd1dv, s) == 1 ? at1(poisson_1d::bndval1dv, s) : 0.0;
    }
    // The z planes exist only in three dimensions.
    if (ch == 'x') {
        // A corner node lies on several planes, so ch has to say which one is meant, and the node
        // must lie on that one.
        if (i != 1 && i != n_1) fail(me, "Internal inconsistency.");
        return face(poisson::poissonbnd_xm, poisson::bndval_xm, i == 1 ? 1 : 2, j, k, whichinterface);
    }
    if (ch == 'y') {
        if (j != 1 && j != n_2) fail(me, "Internal inconsistency.");
        return face(poisson::poissonbnd_ym, poisson::bndval_ym, j == 1 ? 1 : 2, i, k, whichinterface);
    }
    if (ch == 'z' && dim == 3) {
        if (k != 1 && k != n_3) fail(me, "Internal inconsistency.");
        return face(poisson::poissonbnd_zm, poisson::bndval_zm, k == 1 ? 1 : 2, i, j, whichinterface);
    }
    fail(me, "ch ill-defined.");
}

double epsilon_poisson(int octant, int i, int j, int k) {
    int a = 0;
    if (octant == 0) {
        a = gitter::addressm(i, j, k);
    } else {
        // The span covers 2^dim entries of the eight, so octant must not exceed 4 in 2D; a larger
        // one would read an entry that was not requested.
        std::array<int, 8> addresses{};
        const auto n = static_cast<std::size_t>(1) << module_common_masks::domain_dimension;
        structure_functions::get_addresses_from_phys(i, j, k, std::span<int>(addresses.data(), n));
        a = at1(addresses, octant);
    }
    return physical_data::epsilonv(a) * mod_physical_constants::vacuum_permeability;
}

node_position irregular_boundary_at(std::string_view poisson_or_currentc, int i, int j, int k,
                                    std::span<int> free_octantv, array2<double>& bndval_octm) {
    constexpr std::string_view me = "irregular_boundary";
    // The outputs are set to free octants and zero values before any contact is looked at, so the
    // early returns below leave them complete. The caller supplies at least 2^dim octants and a
    // (2^dim, dim) array.
    if (!inside(i, j, k)) fail(me, "(i,j,k) out of range.");
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    if (dim == 1) {
        // The two octants of a 1D node, without the loops over octants and
        // axes: the assemblies ask at every node.
        at1(free_octantv, 1) = at1(free_octantv, 2) = 1;
        bndval_octm(1, 1) = bndval_octm(2, 1) = 0.0;
    } else {
        for (int o = 1; o <= noct; ++o) {
            at1(free_octantv, o) = 1;
            for (int d = 1; d <= dim; ++d)
                bndval_octm(o, d) = 0.0;
        }
    }
    contact_view contacts{};
    int n = 0;
    if (poisson_or_currentc == "Poisson") {
        contacts = {&poisson::poisson_contact_cells, true};
        n = poisson::num_poisson_clusters;
    } else if (poisson_or_currentc == "Current") {
        contacts = {&current::current_contact_cells, false};
        n = current::num_current_clusters;
    } else {
        fail(me, "Poisson_or_CurrentC must be 'Current' or 'Poisson'.");
    }
    // Without contacts an end node of a 1D domain is "in" as well; the test for the ends comes
    // later.
    if (n <= 0) return node_position::in;

    if (dim == 1) {
        // An end node returns before the cells are read, because node 1 would ask for cell 0 and
        // node n_1 for cell n_1. Its octants stay free and its values 0.
        if (i == 1 || i == n_1) return node_position::on;
        // Octant 1 is cell i - 1, octant 2 cell i. Of the contacts found the
        // one listed last gives the value.
        int last = 0;
        for (int l = 1; l <= 2; ++l) {
            const int cell = i - 2 + l;
            // Overlapping contacts stop the run in 1D, while the general branch below settles on
            // one owner.
            if (contacts.cells->several(cell))
                fail(me, "One point in more than one Poisson/Current cluster!");
            const int c = contacts.cells->owner(cell);
            if (c == 0) continue;
            at1(free_octantv, l) = 0;
            if (c > last) last = c;
        }
        // Both octants get the value, also the one inside the contact, so a caller may read either
        // of them.
        if (last > 0) bndval_octm(1, 1) = bndval_octm(2, 1) = contacts.value_1d(last);
        const int free = at1(free_octantv, 1) + at1(free_octantv, 2);
        return free == 2 ? node_position::in : free == 0 ? node_position::ot : node_position::on;
    }

    std::array<int, 8> cells{}, owner{};
    structure_functions::getmaterialgridnumofoctants(i, j, k,
                                                     std::span<int>(cells.data(), std::size_t(noct)));
    int free = 0;
    bool any_fixed = false;
    for (int o = 1; o <= noct; ++o) {
        // A cell of several contacts belongs to the first of them.
        const int c = contacts.cells->owner(at1(cells, o));
        at1(owner, o) = c;
        if (c == 0) {
            ++free;
            continue;
        }
        at1(free_octantv, o) = 0;
        any_fixed = any_fixed || contacts.fixing(c);
    }
    const node_position position = free == noct ? node_position::in
                                   : free == 0  ? node_position::ot
                                                : node_position::on;
    // As soon as one contact around the node fixes its unknown, no flux value is handed out and
    // bndval_octm stays 0.
    if (any_fixed) return position;
    // Flux contacts hand their value to the free octants across each axis.
    for (int o = 1; o <= noct; ++o) {
        if (at1(owner, o) != 0) continue;
        for (int d = 1; d <= dim; ++d) {
            // Octant numbers less one are bit patterns, one bit per axis, and flipping bit d - 1
            // crosses axis d. In 2D, octant 2 faces octant 1 along axis 1 and octant 4 along axis
            // 2.
            const int across = ((o - 1) ^ (1 << (d - 1))) + 1;
            const int c = at1(owner, across);
            // A free octant that meets the contact just diagonally gets nothing: with a 2D contact
            // in octant 1, octant 2 takes a value for axis 1, octant 3 for axis 2 and octant 4
            // none.
            if (c != 0) bndval_octm(o, d) = contacts.value(c, d);
        }
    }
    return position;
}

void irregular_boundary(std::string_view poisson_or_currentc, int i, int j, int k, std::string& positionc,
                        std::span<int> free_octantv, array2<double>& bndval_octm) {
    const node_position position =
        irregular_boundary_at(poisson_or_currentc, i, j, k, free_octantv, bndval_octm);
    positionc = position == node_position::in ? "in" : position == node_position::ot ? "ot" : "on";
}
} // namespace sq3::poisson_functions
