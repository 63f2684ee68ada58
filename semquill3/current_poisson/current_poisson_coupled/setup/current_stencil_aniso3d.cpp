/*
 * Turns the mobility tensor of one cell and the grid spacings into one octant's share of a node's
 * current equation. Both set_cur_differential_aniso3d and extract_current_aniso first build the
 * octant's geometric stencil, with the cell's mobility already in it, and then weight each face by
 * a density, or by density derivatives in mode "diffEF". Densities and derivatives come from the
 * shortcut_current cache when it is switched on for the same carrier, and from present_densities
 * otherwise. The potentials, quasi-Fermi levels and any cache must therefore be up to date before
 * a call.
 */
#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>

namespace sq3::setup_currentmatrix3d_aniso {

namespace {

using structure_functions::int3;
using structure_functions::stencil_groups_3d;

// The star point (1 .. 19) at offset (di, dj, dk) from the node; every
// point an octant's faces reach is one of them.
int star_of(const int3& offset) {
    for (int s = 1; s <= star_points; ++s)
        if (at1(stencil_groups_3d, s) == offset) return s;
    // The offsets built in raw_differential have at most two nonzero components, each 1 or -1, so
    // they match a star point; 0 would not be a valid index for at1.
    return 0;
}

[[noreturn]] void fail(const char* text) {
    out::print({text});
    stop();
}

// The tensor note is written once per run.
bool mobility_note_written = false;

void reset() {
    mobility_note_written = false;
}
const run_state::registrar registered{reset};

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The tensor of the octant's cell in m^2/Vs and the octant's stencil.
octant_stencil stencil_of(int i, int j, int k, int oct, std::string_view chargec) {
    // The tensor arrives in cm^2/Vs, and the factor 1.0e-4 brings it to m^2/Vs to suit spacings in
    // metres: 1000 becomes 0.1.
    matrix3 m = get_mobilitym(gitter::adjoining_coordm(oct, i, j, k), chargec);
    for (auto& row : m)
        for (double& v : row)
            v *= 1.0e-4;
    return raw_differential(i, j, k, oct, m);
}

// The density of face d from its two end addresses (mode "matrix" and the
// face currents).
double face_density(const octant_stencil& st, int d, int s, std::string_view chargec) {
    namespace sc = shortcut_current;
    // Star point s must be one that face d touches, because both addresses are 0 elsewhere.
    const int a1 = st.neighbour(d, s), a2 = st.self(d, s);
    const bool cached = sc::use_densityl && sc::short_density_carrier() == chargec;
    const double n1 = cached ? sc::short_densityv(a1) : present_densities::density_at(a1, chargec);
    const double n2 = cached ? sc::short_densityv(a2) : present_densities::density_at(a2, chargec);
    const double mean = std::abs(0.5 * (n1 + n2));
    const double floor = mod_transport_models::getminimumdensity(chargec) * e_charge();
    // A comparison with NaN is false, so NaN needs its own test to end up at the floor. With a
    // floor of 2, end values 3 and -5 have a mean of magnitude 1 and give 2.
    return std::isnan(mean) || mean < floor ? floor : mean;
}

// Half the density derivative at an address, signed by the carrier.
double half_derivative(int a, std::string_view chargec) {
    namespace sc = shortcut_current;
    const bool cached = sc::use_deriv_densityl && sc::short_deriv_density_carrier() == chargec;
    // The face density is the mean of its two ends, so a change at one end counts half. The
    // magnitude drops the stored sign, and the carrier sets it anew below.
    const double q = 0.5 * std::abs(cached ? sc::short_deriv_densityv(a)
                                           : present_densities::deriv_density_at(a, chargec));
    return chargec == "el" ? q : -q;
}

// The quasi-Fermi potential (V) at star point s of node (i, j, k).
double level(int i, int j, int k, int s, std::string_view chargec) {
    // Only the first address of the star point is read, also where an interface node has several.
    const int pos = get_matrix_pos(i, j, k, s);
    return (chargec == "el" ? fermi_level::fermi_nv(pos) : fermi_level::fermi_pv(pos)) / e_charge();
}

// Sums repeated addresses into one entry; star.num_diff must start at 0. An octant has one self
// address and one neighbour address per face, so at most four entries arise.
void add_to_list(octant_star& star, int adr, double value) {
    for (int n = 1; n <= star.num_diff; ++n)
        if (at1(star.diff_adrv, n) == adr) {
            at1(star.diffv, n) += value;
            return;
        }
    ++star.num_diff;
    at1(star.diff_adrv, star.num_diff) = adr;
    at1(star.diffv, star.num_diff) = value;
}

} // namespace

int get_matrix_pos(int i, int j, int k, int ind) {
    if (ind < 1 || ind > star_points) fail("error get_matrix_pos: ind out of range");
    const int3& o = at1(stencil_groups_3d, ind);
    const int3 n = {i + o[0], j + o[1], k + o[2]};
    for (int d = 1; d <= 3; ++d)
        if (at1(n, d) < 1 || at1(n, d) > box_geometry::nodes_along(d))
            fail("error get_matrix_pos: internal inconsistency");
    return gitter::addressm(n[0], n[1], n[2]);
}

octant_stencil raw_differential(int i, int j, int k, int oct, const matrix3& m) {
    if (oct < 1 || oct > 8) fail("error raw_differential : octand out of range");
    const int3 node = {i, j, k};
    // Side sign and cell spacing along each axis.
    int3 side{};
    std::array<double, 3> h{};
    for (int a = 1; a <= 3; ++a) {
        // Spacing n lies between nodes n and n + 1. For node 5 the upper side takes spacing 5 and
        // the lower side spacing 4, hence the different limits checked below.
        const bool up = box_geometry::upper(oct, a);
        const int n = at1(node, a);
        if (up ? n > box_geometry::nodes_along(a) - 1 : n < 2)
            fail("error raw_differential : indices out of range");
        at1(side, a) = up ? 1 : -1;
        at1(h, a) = box_geometry::spacing(a, up ? n : n - 1);
    }
    octant_stencil st;
    const int self = structure_functions::get_address(i, j, k, oct);
    for (int d = 1; d <= 3; ++d) {
        // Q = P + s_d e_d across the face; for each tangential axis t the
        // star points P_t = P + s_t e_t and Q_t = Q + s_t e_t. The gradient
        // component along an axis at a star point enters through row d of M.
        int3 q{};
        at1(q, d) = at1(side, d);
        // The quarter face spans half a spacing along each tangential axis: spacings 2 and 4 give
        // 0.25 * 2 * 4 = 2.
        double area = 0.25;
        for (int t = 1; t <= 3; ++t)
            if (t != d) area *= at1(h, t);
        // The side sign here cancels the one in gn, so the normal term has the same sign on both
        // sides. With area 2, diagonal mobility 3 and normal spacing 2, the neighbour gets -3 and
        // the node +3.
        const double scale = -at1(side, d) * area;
        const auto add = [&](const int3& offset, double g_component, int axis) {
            const int s = star_of(offset);
            // Accumulates, since P and Q receive the normal term as well as both tangential ones.
            st.coef(d, s) += scale * at1(at1(m, d), axis) * g_component;
        };
        const double gn = at1(side, d) / at1(h, d);
        add(q, gn, d);
        add(int3{}, -gn, d);
        for (int t = 1; t <= 3; ++t) {
            if (t == d) continue;
            // The factor 2 takes the mean of the edge differences through P and through Q. The
            // four tangential terms sum to zero, as do the two normal ones, so a constant
            // quasi-Fermi potential drives no flux.
            const double gt = at1(side, t) / (2.0 * at1(h, t));
            int3 pt{}, qt = q;
            at1(pt, t) = at1(side, t);
            at1(qt, t) = at1(side, t);
            add(pt, gt, t);
            add(qt, gt, t);
            add(int3{}, -gt, t);
            add(q, -gt, t);
        }
        // Face d's density pair at the six star points it touches.
        const int3 qn = {i + q[0], j + q[1], k + q[2]};
        // Seen from Q, the same cell lies on the opposite side along axis d, so bit d - 1 of the
        // octant flips: octant 1 becomes 2 across the x face. Both densities thus belong to the
        // material of this cell.
        const int nb =
            structure_functions::get_address(qn[0], qn[1], qn[2], ((oct - 1) ^ (1 << (d - 1))) + 1);
        const auto mark = [&](const int3& offset) {
            const int s = star_of(offset);
            at1(at1(st.adrm, d), s) = nb;
            at1(at1(st.adrm, d + 3), s) = self;
        };
        // The points are marked even where their coefficient is zero, so a nonzero address shows
        // that the face touches the point.
        mark(int3{});
        mark(q);
        for (int t = 1; t <= 3; ++t) {
            if (t == d) continue;
            int3 pt{}, qt = q;
            at1(pt, t) = at1(side, t);
            at1(qt, t) = at1(side, t);
            mark(pt);
            mark(qt);
        }
    }
    return st;
}

matrix3 get_mobilitym(int cell, std::string_view chargec) {
    const auto corners = structure_functions::convertmaterialgrid_to_physgrid(cell);
    if (!mobility_note_written) {
        out::print({"Compare with subroutines get_mobility2D, get_mobility3D. Subtract built-in potential?"});
        mobility_note_written = true;
    }
    std::array<double, 8> u{};
    double doping = 0.0;
    for (int c = 1; c <= 8; ++c) {
        const int a = at1(at1(corners, c), 4);
        // Subtracting the built-in part keeps it out of the field that the mobility model sees.
        at1(u, c) = potentials::phiv(a) - potentials::builtinpotentialv(a);
        double total = 0.0;
        mod_dopant_density::getdopingdensity(a, total);
        doping += total;
    }
    // Corner c - 1 = bx + 2 by + 4 bz; the mean of the four edges along an axis.
    const auto edges = [&u](int step) {
        double sum = 0.0;
        // A corner with the step bit clear is paired with the one that has it set: step 2 pairs
        // corners 1-3, 2-4, 5-7 and 6-8.
        for (int c = 1; c <= 8; ++c)
            if (((c - 1) & step) == 0) sum += at1(u, c + step) - at1(u, c);
        return 0.25 * sum;
    };
    const int3 low = {at1(at1(corners, 1), 1), at1(at1(corners, 1), 2), at1(at1(corners, 1), 3)};
    // Corner 1 is the lowest corner, so its indices select the cell's own spacings. The factor
    // 0.01 turns V/m into V/cm.
    const double ex = 0.01 * std::abs(edges(1) / gitter::h_1v(low[0]));
    const double ey = 0.01 * std::abs(edges(2) / gitter::h_2v(low[1]));
    const double ez = 0.01 * std::abs(edges(4) / gitter::h_3v(low[2]));
    const double field = std::sqrt(ex * ex + ey * ey + ez * ez);
    matrix3 tensor{};
    // 0.125 makes the mean of the eight corner sums, and 1.0e-6 converts m^-3 to cm^-3.
    if (!get_mobility::get_mobility_tensor(cell, chargec, field, 0.125 * doping * 1.0e-6, tensor))
        fail("error get_mobilityM: no mobility defined");
    return tensor;
}

void set_cur_differential_aniso3d(int i, int j, int k, int oct, std::string_view chargec,
                                  std::string_view modec, octant_star& star) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3 || oct < 1 ||
        oct > 8)
        fail("error set_cur_differential_aniso3D:  indices out of range");
    if (chargec != "el" && chargec != "hl") fail("error set_cur_differential_aniso3D: chargeC ill-defined");
    const auto st = stencil_of(i, j, k, oct, chargec);
    // The caller reuses star for one octant after another, so the old sums must be cleared here;
    // adding up the octants is the caller's task.
    star.starv.fill(0.0);
    star.num_diff = 0;
    if (modec == "matrix") {
        for (int d = 1; d <= 3; ++d) {
            // Any touched point will do, because all six carry the same address pair.
            int first = 0; // a star point of face d, for its density pair
            for (int s = 1; s <= star_points && first == 0; ++s)
                if (st.neighbour(d, s) != 0) first = s;
            const double n = face_density(st, d, first, chargec);
            for (int s = 1; s <= star_points; ++s)
                if (st.coef(d, s) != 0.0) at1(star.starv, s) += st.coef(d, s) * n;
        }
        // The derivative arrays may still hold values from an earlier call; num_diff = 0 marks
        // them as empty.
        return;
    }
    if (modec != "diffEF") fail("error set_cur_differential_aniso3D: modeC ill-defined");
    star.diff_adrv.fill(0);
    star.diffv.fill(0.0);
    for (int s = 1; s <= star_points; ++s) {
        for (int d = 1; d <= 3; ++d) {
            // Besides saving work, this skips the points the face does not touch, whose address 0
            // must not be looked up.
            if (st.coef(d, s) == 0.0) continue;
            const double phi = level(i, j, k, s, chargec);
            // Each flux term is coefficient times density times level, and only the density is
            // differentiated; tensor and level are held fixed. A coefficient of 2, half derivative
            // of 3 and level of 0.5 V add 3 at that address.
            add_to_list(star, st.neighbour(d, s),
                        st.coef(d, s) * half_derivative(st.neighbour(d, s), chargec) * phi);
            add_to_list(star, st.self(d, s), st.coef(d, s) * half_derivative(st.self(d, s), chargec) * phi);
        }
    }
}

std::vector<double> extract_current_aniso(int i, int j, int k, int oct, std::string_view chargec) {
    std::vector<double> current(3, 0.0);
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3 || oct < 1 ||
        oct > 8)
        fail("Error extract_current: Indices out of range.");
    if (chargec != "el" && chargec != "hl") fail("error extract_current: chargeC ill-defined");
    const auto st = stencil_of(i, j, k, oct, chargec);
    for (int d = 1; d <= 3; ++d) {
        double n = 0.0;
        for (int s = 1; s <= star_points; ++s) {
            if (st.coef(d, s) == 0.0) continue;
            // Zero means not yet computed. One evaluation serves the whole face, as its star
            // points share the density pair.
            if (n == 0.0) n = face_density(st, d, s, chargec);
            // The coefficients carry the inward sign, so subtracting gives the outward current.
            at1(current, d) -= st.coef(d, s) * n * level(i, j, k, s, chargec);
        }
    }
    return current;
}

} // namespace sq3::setup_currentmatrix3d_aniso
