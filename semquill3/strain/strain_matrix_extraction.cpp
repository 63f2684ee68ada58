// The octant-box solution read off at material grid points: the strain of a
// cell from the boxes its corners see it as, the displacement of a cell and
// the displacement gradient between neighbouring cells.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/voigt.hpp"

#include <cmath>

namespace sq3::strain_matrix {

namespace {

int dim() {
    return module_common_masks::domain_dimension;
}

using structure_functions::stencil_groups_2d;
using structure_functions::stencil_groups_3d;

} // namespace

// Strain is linear in the displacements here: for each of the six components, set_epsilon_extract
// supplies one coefficient per unknown and a constant e0, and the component is the scalar product
// of coefficients and unknowns less e0. o picks the octant of the node's box, so the same node can
// give different strains for different o.
voigt6 get_eps_for_octant(int i, int j, int k, int o) {
    const int d = dim();
    // Number of coefficients used per component; it must not exceed the 21 entries of the buffers,
    // which hold 7 groups of 3 unknowns: the node and its six face neighbours in 3D.
    const int Ln = node_stencil_length();
    // The scheme's unknowns w = -um at the node and its face neighbours
    // (groups 1 to 2 d + 1); a neighbour outside the grid gives zeros.
    std::array<double, 21> w{};
    // Group g fills entries 3g - 2 to 3g, so group 3 lands in w(7) to w(9). In 2D the loop ends at
    // group 5 and entries 16 to 21 stay zero.
    for (int g = 1; g <= 2 * d + 1; ++g) {
        const auto& off = d == 2 ? at1(stencil_groups_2d, g) : at1(stencil_groups_3d, g);
        const int x = i + off[0], y = j + off[1], z = k + off[2];
        if (x < 1 || x > gitter::n_1 || y < 1 || y > gitter::n_2 || z < 1 || z > gitter::n_3) continue;
        for (int c = 1; c <= 3; ++c)
            at1(w, 3 * (g - 1) + c) = -strain_data::um(c, x, y, z);
    }
    voigt6 eps{};
    std::array<double, 21> coefficients{};
    const std::span<double> e(coefficients.data(), static_cast<std::size_t>(Ln));
    for (int v = 1; v <= 6; ++v) {
        double e0 = 0;
        set_epsilon_extract(v, o, i, j, k, e, e0);
        double sum = 0;
        for (int s = 1; s <= Ln; ++s)
            sum += at1(e, s) * at1(w, s);
        // e0 is the share that does not depend on the displacements: with all unknowns zero the
        // component comes out as -e0.
        at1(eps, v) = sum - e0;
    }
    return eps;
}

// Averages the octant strains over the cell's corners. Each corner node is asked for the strain in
// that octant of its box which covers cell n. The result is in the calculation axes, or in the
// crystal axes if crystal is true.
matrix3 extract_strain_for_halvard(int n, bool crystal) {
    if (n < 1 || n > define_geometry::n_material_points) {
        out::line("Error extract_strain_for_halvard: Number of point out of range.");
        stop();
    }
    // Two corners per simulated axis: 4 in 2D, 8 in 3D. The spans cut the arrays of 8 to this
    // length.
    const int corners = 1 << dim();
    std::array<int, 8> iv{}, jv{}, kv{}, octant{};
    const auto part = [corners](std::array<int, 8>& a) {
        return std::span<int>(a.data(), static_cast<std::size_t>(corners));
    };
    structure_functions::getoctantsformaterialgridpoint(n, part(iv), part(jv), part(kv), part(octant));
    voigt::voigt_vector sum{};
    int counted = 0;
    for (int c = 1; c <= corners; ++c) {
        std::array<int, 8> strained{};
        get_regions_strained(at1(iv, c), at1(jv, c), at1(kv, c), strained);
        // An unstrained octant is left out of the sum and of the count, so it does not dilute the
        // mean: with 3 strained corners of 4 the sum is divided by 3.
        if (!at1(strained, at1(octant, c))) continue;
        const auto e = get_eps_for_octant(at1(iv, c), at1(jv, c), at1(kv, c), at1(octant, c));
        for (std::size_t v = 0; v < 6; ++v)
            sum[v] += e[v];
        ++counted;
    }
    // A cell without any strained octant keeps zero strain instead of dividing by zero.
    if (counted > 0)
        for (double& x : sum)
            x /= counted;
    matrix3 eps{};
    voigt::convert_voigt_to_tensor(sum, eps);
    if (crystal) {
        const matrix3 R = rotations::rotate_crystal2calculation(at1(define_geometry::material_gridv, n));
        // R leads from crystal to calculation axes; its transpose, the inverse of a rotation,
        // leads back.
        eps = rotations::rotate_tensor(rotations::transpose(R), eps);
    }
    return eps;
}

void get_displacementv(int i, int j, int k, std::span<double> u) {
    for (int c = 1; c <= static_cast<int>(u.size()); ++c)
        at1(u, c) = strain_data::um(c, i, j, k);
}

std::array<double, 3> get_displacementv_on_halv(int n) {
    const int d = dim();
    const auto cell = input_block_one::i_j_k_2_ijk(n);
    const int i = cell[0], j = cell[1], k = cell[2];
    const auto h1 = [](int m) { return gitter::h_1v(m); };
    const auto h2 = [](int m) { return gitter::h_2v(m); };
    const auto h3 = [](int m) { return gitter::h_3v(m); };
    // The cell volume is only printed in the error message below and does not enter the mean. The
    // halving matches the weights: in the last cell of an axis the corners on the outer node plane
    // count nothing.
    double V = d == 2 ? h1(i) * h2(j) : h1(i) * h2(j) * h3(k);
    if (i == gitter::n_1 - 1) V *= 0.5;
    if (j == gitter::n_2 - 1) V *= 0.5;
    if (d == 3 && k == gitter::n_3 - 1) V *= 0.5;
    const int corners = 1 << d;
    std::array<double, 8> weight{};
    std::array<std::array<double, 3>, 8> corner_u{};
    double total = 0;
    for (int c = 1; c <= corners; ++c) {
        // The bits of c - 1 are the offsets along x, y and z: c = 6 gives 5, binary 101, hence x +
        // 1, y, z + 1.
        const int x = i + ((c - 1) & 1), y = j + (((c - 1) >> 1) & 1),
                  z = k + (d == 3 ? ((c - 1) >> 2) & 1 : 0);
        get_displacementv(x, y, z, at1(corner_u, c));
        const bool inside = x < gitter::n_1 && y < gitter::n_2 && (d == 2 || z < gitter::n_3);
        if (inside) at1(weight, c) = d == 2 ? h1(x) * h2(y) / 4 : h1(x) * h2(y) * h3(z) / 8;
        total += at1(weight, c);
    }
    // On a graded grid the weights need not add up to the cell's volume:
    // they are normalised, so that the result is a mean of the corners.
    if (total == 0) {
        out::line("Error get_displacementV_on_halv:");
        out::print({"volume = ", V});
        out::print({"SUM(volume_octM(:)) = ", total});
        for (int c = 1; c <= corners; ++c)
            out::print({"n, volume_octM(n) = ", c, at1(weight, c)});
        stop();
    }
    std::array<double, 3> u{};
    for (int c = 1; c <= corners; ++c)
        for (int a = 1; a <= 3; ++a)
            at1(u, a) += at1(weight, c) / total * at1(at1(corner_u, c), a);
    return u;
}

// D(c, axis) is the change of displacement component c along axis, a difference quotient between
// the cells on either side. Columns of axes that are not simulated stay zero.
matrix3 get_displacement_tensor_halv(int n) {
    const int d = dim();
    const auto cell = input_block_one::i_j_k_2_ijk(n);
    const std::array<int, 3> count = {gitter::n_1, gitter::n_2, gitter::n_3};
    matrix3 D{};
    for (int axis = 1; axis <= d; ++axis) {
        std::array<int, 3> lower = cell, upper = cell;
        // Cells run from 1 to the node count less 1. With 10 nodes, cell 5 uses cells 4 and 6,
        // while cell 1 uses 1 and 2 and cell 9 uses 8 and 9: one-sided at the ends.
        if (at1(cell, axis) >= 2) at1(lower, axis) -= 1;
        if (at1(cell, axis) < at1(count, axis) - 1) at1(upper, axis) += 1;
        // A single cell along the axis has no neighbour: no gradient along it.
        if (lower == upper) continue;
        const int pl = input_block_one::ijk_2_i_j_k(lower[0], lower[1], lower[2]);
        const int pu = input_block_one::ijk_2_i_j_k(upper[0], upper[1], upper[2]);
        const auto ul = get_displacementv_on_halv(pl), uu = get_displacementv_on_halv(pu);
        // Cell centres in nm, displacements in the internal length unit.
        const auto xl = input_block_one::material_coordinates(pl),
                   xu = input_block_one::material_coordinates(pu);
        // l0 brings the distance to the unit of the displacements, so that D is dimensionless.
        const double dx = (at1(xu, axis) - at1(xl, axis)) * mod_input_scaling::l0;
        for (int c = 1; c <= 3; ++c)
            at1(at1(D, c), axis) = (at1(uu, c) - at1(ul, c)) / dx;
    }
    return D;
}

} // namespace sq3::strain_matrix
