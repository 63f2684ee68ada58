#include "grid_and_geometry/rotations.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <string>

namespace sq3::rotations {

namespace src = sq3::grid_sources;

namespace {

// The permutation matrix whose row r has its 1 in column axes[r] (1 = x).
matrix3 permutation(int a1, int a2, int a3) {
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
    if (a >= b) stop("Error " + std::string(routine) + ": mask_domain_to_xyz inconsistent.");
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
    if (n < 1 || n > gitter::num_materials) stop("Error rotate_crystal2sim: Material number out of range.");
    return src::crystal_to_simulation(n);
}

matrix3 rotate_sim2crystal(int n) {
    if (n < 1 || n > gitter::num_materials) stop("Error rotate_sim2crystal: Material number out of range.");
    return transpose(src::crystal_to_simulation(n));
}

matrix3 rotate_crystal2calculation(int n) {
    const matrix3 t = rotate_crystal2sim(n);
    return generalmath::matmul3(rotate_sim2calculation(), t);
}

matrix3 rotate_crystal2calculation_new(int n) {
    const matrix3 t = rotate_crystal2sim(n);
    return generalmath::matmul3(rotate_sim2calculation_new(), t);
}

void rotate_spinor_calculation2sim(std::span<std::complex<double>> spinor) {
    if (fortran_text::trim(src::kp_discretization(src::dim())) == "box-integration") return;
    const matrix3 q = rotate_calculation2sim_new();
    auto rotate_part = [&](std::size_t first) {
        const std::complex<double> v[3] = {spinor[first], spinor[first + 1], spinor[first + 2]};
        for (std::size_t r = 0; r < 3; ++r)
            spinor[first + r] = q[r][0] * v[0] + q[r][1] * v[1] + q[r][2] * v[2];
    };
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

matrix3 rotate_tensor(const matrix3& R, const matrix3& t) {
    return generalmath::matmul3(R, generalmath::matmul3(t, transpose(R)));
}

} // namespace sq3::rotations
