#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"

namespace sq3::setup_currentmatrix3d_aniso {

namespace {

using structure_functions::int3;
using structure_functions::stencil_groups_3d;

// The star point (1 .. 19) at offset (di, dj, dk) from the node; every
// point an octant's faces reach is one of them.
int star_of(const int3& offset) {
    for (int s = 1; s <= star_points; ++s)
        if (at1(stencil_groups_3d, s) == offset) return s;
    return 0;
}

[[noreturn]] void fail(const char* text) {
    out::print({text});
    stop();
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
        double area = 0.25;
        for (int t = 1; t <= 3; ++t)
            if (t != d) area *= at1(h, t);
        const double scale = -at1(side, d) * area;
        const auto add = [&](const int3& offset, double g_component, int axis) {
            const int s = star_of(offset);
            st.coef(d, s) += scale * at1(at1(m, d), axis) * g_component;
        };
        const double gn = at1(side, d) / at1(h, d);
        add(q, gn, d);
        add(int3{}, -gn, d);
        for (int t = 1; t <= 3; ++t) {
            if (t == d) continue;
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
        const int nb =
            structure_functions::get_address(qn[0], qn[1], qn[2], ((oct - 1) ^ (1 << (d - 1))) + 1);
        const auto mark = [&](const int3& offset) {
            const int s = star_of(offset);
            at1(at1(st.adrm, d), s) = nb;
            at1(at1(st.adrm, d + 3), s) = self;
        };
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

} // namespace sq3::setup_currentmatrix3d_aniso
