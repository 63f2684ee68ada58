/*
 * Supplies the 3x3 matrices that carry vectors between crystal, simulation and calculation axes,
 * and applies such matrices to tensors and k.p spinors. The axis reordering is derived from the
 * domain dimension and the simulated axes, the crystal matrix is looked up per material, and the
 * combined matrices are products of the two; the reverse directions are transposes. For a general
 * point operation, transform_spinor splits off the sign of the determinant and gets the matching
 * spin matrix from spin_rotation. Nothing is cached here: dimension, axes and material data are
 * read at each call, so they must be set beforehand. Ill-defined input ends the run through stop.
 */
#include "grid_and_geometry/rotations.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <cmath>
#include <string>

namespace sq3::rotations {

namespace src = sq3::grid_sources;

namespace {

// The permutation matrix whose row r has its 1 in column axes[r] (1 = x).
matrix3 permutation(int a1, int a2, int a3) {
    // The arguments name the source axes in target order: permutation(2, 3, 1) applied to (vx, vy,
    // vz) gives (vy, vz, vx).
    matrix3 m{};
    at1(m[0], a1) = 1.0;
    at1(m[1], a2) = 1.0;
    at1(m[2], a3) = 1.0;
    return m;
}

// Simulation to calculation; the two variants differ only in one dimension.
matrix3 sim2calculation(bool new_variant) {
    // A name, not a string: the rotations are asked per grid point.
    const std::string_view routine = new_variant ? "rotate_sim2calculation_new" : "rotate_sim2calculation";
    const std::string_view text = src::dimensionc();
    const int dim = text == "1D" ? 1 : (text == "2D" ? 2 : (text == "3D" ? 3 : 0));
    if (dim == 0) stop("Dimension ill-defined.");
    if (dim == 3) return permutation(1, 2, 3);
    // The 1D matrices are cyclic permutations, so the handedness of the axes is kept. For a domain
    // along y, the new variant puts y in row 1 through (2, 3, 1), the other one puts it in row 3
    // through (3, 1, 2).
    if (dim == 1) {
        switch (src::axis_xyz(1)) {
        case 1:
            return new_variant ? permutation(1, 2, 3) : permutation(2, 3, 1);
        case 2:
            return new_variant ? permutation(2, 3, 1) : permutation(3, 1, 2);
        case 3:
            return new_variant ? permutation(3, 1, 2) : permutation(1, 2, 3);
        default:
            stop("Error " + std::string(routine) + ": Simulation direction ill-defined.");
        }
    }
    const int a = src::axis_xyz(1), b = src::axis_xyz(2);
    // The two simulated axes must come in ascending order, so the pair (2, 1) stops here instead
    // of being sorted.
    if (a >= b) stop("Error " + std::string(routine) + ": mask_domain_to_xyz inconsistent.");
    // In 2D the simulated axes take calculation axes 1 and 2 in their own order, and the remaining
    // axis goes to 3; a y-z domain therefore gives (2, 3, 1).
    if (a == 1 && b == 2) return permutation(1, 2, 3);
    if (a == 1 && b == 3) return permutation(1, 3, 2);
    if (a == 2 && b == 3) return permutation(2, 3, 1);
    stop("Error " + std::string(routine) + ": Simulation direction ill-defined.");
}

} // namespace

matrix3 transpose(const matrix3& m) {
    matrix3 t{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            t[r][c] = m[c][r];
    return t;
}

matrix3 rotate_sim2calculation() {
    return sim2calculation(false);
}
matrix3 rotate_calculation2sim() {
    return transpose(sim2calculation(false));
}
matrix3 rotate_sim2calculation_new() {
    return sim2calculation(true);
}
matrix3 rotate_calculation2sim_new() {
    return transpose(sim2calculation(true));
}

matrix3 rotate_crystal2sim(int n) {
    // Material numbers are 1-based; the check comes before the lookup so that a bad number is
    // reported under this routine's name.
    if (n < 1 || n > gitter::num_materials) stop("Error rotate_crystal2sim: Material number out of range.");
    return src::crystal_to_simulation(n);
}

matrix3 rotate_sim2crystal(int n) {
    if (n < 1 || n > gitter::num_materials) stop("Error rotate_sim2crystal: Material number out of range.");
    return transpose(src::crystal_to_simulation(n));
}

matrix3 rotate_crystal2calculation(int n) {
    // This call also does the range check on n. In the product the crystal matrix stands on the
    // right because it acts on the vector first.
    const matrix3 t = rotate_crystal2sim(n);
    return generalmath::matmul3(rotate_sim2calculation(), t);
}

matrix3 rotate_crystal2calculation_new(int n) {
    const matrix3 t = rotate_crystal2sim(n);
    return generalmath::matmul3(rotate_sim2calculation_new(), t);
}

void rotate_spinor_calculation2sim(std::span<std::complex<double>> spinor) {
    // The early return comes before the switch on the spinor size, so under box integration the
    // size is not examined.
    if (fortran_text::trim(src::kp_discretization(src::dim())) == "box-integration") return;
    const matrix3 q = rotate_calculation2sim_new();
    auto rotate_part = [&](std::size_t first) {
        // The three components are copied first because the loop overwrites them while later rows
        // still need the old values.
        const std::complex<double> v[3] = {spinor[first], spinor[first + 1], spinor[first + 2]};
        for (std::size_t r = 0; r < 3; ++r)
            spinor[first + r] = q[r][0] * v[0] + q[r][1] * v[1] + q[r][2] * v[2];
    };
    // Six components are two vectors, at offsets 0 and 3. Eight components have two leading ones
    // that are left as they are, which moves the vectors to offsets 2 and 5. Four components pass
    // through unchanged.
    switch (spinor.size()) {
    case 4:
        break;
    case 6:
        rotate_part(0);
        rotate_part(3);
        break;
    case 8:
        rotate_part(2);
        rotate_part(5);
        break;
    default:
        out::print({"Error rotate_spinor_calculation2sim: dim_kp ill-defined. dim_kp = ",
                    static_cast<int>(spinor.size())});
        stop();
    }
}

spin_matrix spin_rotation(const matrix3& rotation) {
    const auto q = [&](int r, int c) { return at1(at1(rotation, r), c); };
    // The unit quaternion (w, x, y, z) of the rotation, from the largest of
    // the four diagonal combinations so that no division is by a small number.
    const double t = q(1, 1) + q(2, 2) + q(3, 3);
    // The squares of w, x, y, z sum to 1, so the largest component is at least 0.5 in size and the
    // divisors below are at least 2. The other three follow from sums or differences of mirrored
    // off-diagonal elements.
    double w = 0, x = 0, y = 0, z = 0;
    // Example: a quarter turn about z has q(2,1) = 1, q(1,2) = -1, q(3,3) = 1 and t = 1, so this
    // branch gives w = z = 0.7071 and x = y = 0.
    if (t >= q(1, 1) && t >= q(2, 2) && t >= q(3, 3)) {
        w = 0.5 * std::sqrt(1.0 + t);
        x = (q(3, 2) - q(2, 3)) / (4 * w);
        y = (q(1, 3) - q(3, 1)) / (4 * w);
        z = (q(2, 1) - q(1, 2)) / (4 * w);
    } else if (q(1, 1) >= q(2, 2) && q(1, 1) >= q(3, 3)) {
        // A half turn about x has the diagonal (1, -1, -1), so t = -1 and w is 0; dividing by w
        // would fail, while here x = 1 and the result is -i sigma_x.
        x = 0.5 * std::sqrt(1.0 + q(1, 1) - q(2, 2) - q(3, 3));
        w = (q(3, 2) - q(2, 3)) / (4 * x);
        y = (q(1, 2) + q(2, 1)) / (4 * x);
        z = (q(1, 3) + q(3, 1)) / (4 * x);
    } else if (q(2, 2) >= q(3, 3)) {
        y = 0.5 * std::sqrt(1.0 - q(1, 1) + q(2, 2) - q(3, 3));
        w = (q(1, 3) - q(3, 1)) / (4 * y);
        x = (q(1, 2) + q(2, 1)) / (4 * y);
        z = (q(2, 3) + q(3, 2)) / (4 * y);
    } else {
        z = 0.5 * std::sqrt(1.0 - q(1, 1) - q(2, 2) + q(3, 3));
        w = (q(2, 1) - q(1, 2)) / (4 * z);
        x = (q(1, 3) + q(3, 1)) / (4 * z);
        y = (q(2, 3) + q(3, 2)) / (4 * z);
    }
    // w - i (x sigma_x + y sigma_y + z sigma_z)
    using c = std::complex<double>;
    return {{{c(w, -z), c(-y, -x)}, {c(y, -x), c(w, z)}}};
}

void transform_spinor(std::span<std::complex<double>> spinor, const matrix3& g) {
    const int n = static_cast<int>(spinor.size());
    if (n != 6 && n != 8) {
        out::print({"Error transform_spinor: dim_kp ill-defined. dim_kp = ", n});
        stop();
    }
    // Under an improper operation (inversion times a rotation) the spin
    // follows the rotation; the p-like parts change sign with the inversion.
    const double sign = generalmath::getdeterminant(g) < 0 ? -1.0 : 1.0;
    // Multiplying by the sign turns an improper g into a matrix of determinant +1, which
    // spin_rotation requires. For the pure inversion this is the unit matrix: the spin stays, and
    // the p-like parts change sign through g below.
    matrix3 proper = g;
    for (auto& row : proper)
        for (double& v : row)
            v *= sign;
    const spin_matrix u = spin_rotation(proper);
    using c = std::complex<double>;
    const auto spin = [&](c& up, c& down) {
        // Both inputs are copied because up and down are references that are overwritten in turn.
        const c a = up, b = down;
        up = at1(at1(u, 1), 1) * a + at1(at1(u, 1), 2) * b;
        down = at1(at1(u, 2), 1) * a + at1(at1(u, 2), 2) * b;
    };
    // Component of orbital a (1 X, 2 Y, 3 Z) and spin s (1 up, 2 down).
    const int first = n == 8 ? 2 : 0;
    const auto p_part = [&](int s, int a) -> c& { return at1(spinor, first + 3 * (s - 1) + a); };
    if (n == 8) spin(at1(spinor, 1), at1(spinor, 2));
    // The orbital rotation is accumulated here from zero, since the spinor must stay unmodified
    // until its old components have been read for both spins.
    std::array<std::array<c, 3>, 2> v{};
    for (int s = 1; s <= 2; ++s)
        for (int b = 1; b <= 3; ++b)
            for (int a = 1; a <= 3; ++a)
                at1(at1(v, s), b) += at1(at1(g, b), a) * p_part(s, a);
    // The spin matrix mixes the up and down parts of the same orbital. It acts on the rotated
    // copy, and the finished pair is then written back.
    for (int b = 1; b <= 3; ++b) {
        spin(at1(at1(v, 1), b), at1(at1(v, 2), b));
        p_part(1, b) = at1(at1(v, 1), b);
        p_part(2, b) = at1(at1(v, 2), b);
    }
}

matrix3 rotate_tensor(const matrix3& R, const matrix3& t) {
    // Element (r, s) becomes the sum over a and b of R[r][a] t[a][b] R[s][b]; both indices are
    // carried over, so the transpose belongs on the right.
    return generalmath::matmul3(R, generalmath::matmul3(t, transpose(R)));
}

} // namespace sq3::rotations
