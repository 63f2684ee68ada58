// Rotations between crystal, simulation and calculation axes, and the
// rotation of k.p spinors back to simulation axes.
#include "grid_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "sq3_cube_operations.hpp"

#include <gtest/gtest.h>

#include <complex>

using namespace grid_test;
namespace rot = sq3::rotations;
using sq3::matrix3;

namespace {

// A domain of the given dimension along the given simulation axes.
void domain(std::vector<int> axes) {
    install({std::vector<std::vector<double>>(axes.size(), even_planes(2))});
    // Set after install, so the mask holds these axes whatever install left in it.
    sq3::module_common_masks::mask_domain_to_xyz = axes;
}

// The permutation matrix with R[r][axes[r] - 1] = 1.
matrix3 rows(int a, int b, int c) {
    // The matrix starts at zero, so three entries are enough. rows(2, 3, 1) sets m[0][1], m[1][2]
    // and m[2][0], which takes (x, y, z) to (y, z, x).
    matrix3 m{};
    m[0][static_cast<std::size_t>(a - 1)] = m[1][static_cast<std::size_t>(b - 1)] =
        m[2][static_cast<std::size_t>(c - 1)] = 1.0;
    return m;
}

} // namespace

TEST(Rotations, SimulationToCalculation) {
    struct case_ {
        std::vector<int> axes;
        matrix3 first, second;
    };
    // In 1D the first variant puts the domain axis on calculation axis 3, the second on axis 1:
    // for {2} that is z, x, y against y, z, x. In 2D and 3D the domain axes come first in both, so
    // the two matrices agree.
    const case_ cases[] = {
        {{1}, rows(2, 3, 1), rows(1, 2, 3)},       {{2}, rows(3, 1, 2), rows(2, 3, 1)},
        {{3}, rows(1, 2, 3), rows(3, 1, 2)},       {{1, 2}, rows(1, 2, 3), rows(1, 2, 3)},
        {{1, 3}, rows(1, 3, 2), rows(1, 3, 2)},    {{2, 3}, rows(2, 3, 1), rows(2, 3, 1)},
        {{1, 2, 3}, rows(1, 2, 3), rows(1, 2, 3)},
    };
    for (const auto& c : cases) {
        domain(c.axes);
        EXPECT_EQ(rot::rotate_sim2calculation(), c.first) << c.axes.size() << c.axes.back();
        EXPECT_EQ(rot::rotate_sim2calculation_new(), c.second) << c.axes.size() << c.axes.back();
        // The inverse of a permutation matrix is its transpose, hence the exchanged indices in the
        // comparison.
        const matrix3 back = rot::rotate_calculation2sim_new();
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(back[r][k], c.second[k][r]);
    }
    // Domain axes in descending order match no case of the table, and both variants stop under
    // their own name.
    domain({3, 1});
    EXPECT_EQ(run_stopping([] { rot::rotate_sim2calculation(); }).message,
              "Error rotate_sim2calculation: mask_domain_to_xyz inconsistent.");
    EXPECT_EQ(run_stopping([] { rot::rotate_sim2calculation_new(); }).message,
              "Error rotate_sim2calculation_new: mask_domain_to_xyz inconsistent.");
    // The inverse is called here, but the error carries the name of the forward function.
    domain({4});
    EXPECT_EQ(run_stopping([] { rot::rotate_calculation2sim(); }).message,
              "Error rotate_sim2calculation: Simulation direction ill-defined.");
    // The mask still holds axis 4, so the different message comes from the dimension string.
    sq3::dimension::dimensionc = "4D";
    EXPECT_EQ(run_stopping([] { rot::rotate_sim2calculation(); }).message, "Dimension ill-defined.");
}

TEST(Rotations, CrystalAxes) {
    domain({2});
    sq3::gitter::num_materials = 2;
    namespace mi = sq3::module_type_material_info;
    // Material numbers count from 1: entry 0 is material 1, whose identity transform leaves only
    // the simulation-to-calculation step.
    mi::material_info.assign(2, {});
    mi::material_info[0].transform_cxyz_to_xyz = rows(1, 2, 3);
    mi::material_info[1].transform_cxyz_to_xyz = rows(2, 3, 1);
    EXPECT_EQ(rot::rotate_crystal2calculation(1), rot::rotate_sim2calculation());
    // The transpose of rows(2, 3, 1): its ones at [0][1], [1][2], [2][0] move to [1][0], [2][1],
    // [0][2].
    EXPECT_EQ(rot::rotate_sim2crystal(2), rows(3, 1, 2));
    // v_calc = P T v_crystal. Material 2 has simulation x, y, z along crystal
    // y, z, x; calculation axes 1, 2, 3 are simulation z, x, y (first
    // variant) or y, z, x (second variant).
    EXPECT_EQ(rot::rotate_crystal2calculation(2), rows(1, 2, 3));
    // T turns (v1, v2, v3) into (v2, v3, v1); taking entries 2, 3, 1 of that gives (v3, v1, v2),
    // which is rows(3, 1, 2).
    EXPECT_EQ(rot::rotate_crystal2calculation_new(2), rows(3, 1, 2));
    EXPECT_EQ(run_stopping([] { rot::rotate_crystal2sim(3); }).message,
              "Error rotate_crystal2sim: Material number out of range.");
    EXPECT_EQ(run_stopping([] { rot::rotate_sim2crystal(0); }).message,
              "Error rotate_sim2crystal: Material number out of range.");
}

TEST(Rotations, SpinorBackToSimulationAxes) {
    domain({2}); // 1D along y: calculation axes 1, 2, 3 are simulation y, z, x
    using c = std::complex<double>;
    // Each component n - ni is distinct, so a misplaced entry shows, and so does a conjugated one.
    std::vector<c> spinor;
    for (int n = 1; n <= 8; ++n)
        spinor.emplace_back(n, -n);
    namespace cn = sq3::control_numeric;
    cn::schroedingerkpdiscrc1d = "finite-differences";
    auto rotated = spinor;
    rot::rotate_spinor_calculation2sim(rotated);
    // Entries 1 and 2 stay; 3 to 5 and 6 to 8 are permuted as axis triples. Simulation x is
    // calculation axis 3, so place 3 takes entry 5 and place 6 takes entry 8.
    const int expected[] = {1, 2, 5, 3, 4, 8, 6, 7};
    for (std::size_t n = 0; n < 8; ++n)
        EXPECT_EQ(rotated[n], spinor[static_cast<std::size_t>(expected[n] - 1)]) << n;
    // A 4-component spinor and the box-integration discretization leave it as it is.
    std::vector<c> four(spinor.begin(), spinor.begin() + 4);
    // Finite differences are still selected, so it is the size that keeps these four components in
    // place.
    rot::rotate_spinor_calculation2sim(four);
    EXPECT_EQ(four, std::vector<c>(spinor.begin(), spinor.begin() + 4));
    cn::schroedingerkpdiscrc1d = "box-integration   ";
    rotated = spinor;
    rot::rotate_spinor_calculation2sim(rotated);
    EXPECT_EQ(rotated, spinor);
    cn::schroedingerkpdiscrc1d = "finitedifference1D";
    std::vector<c> five(5);
    EXPECT_EQ(run_stopping([&] { rot::rotate_spinor_calculation2sim(five); }).out,
              " Error rotate_spinor_calculation2sim: dim_kp ill-defined. dim_kp =            5\n");
}

TEST(Rotations, SpinMatrixTurnsThePauliMatricesAsTheRotationTurnsTheAxes) {
    // u sigma_j u^H = sum_i q_ij sigma_i for the 24 rotations of the cube and
    // a rotation about (1, 2, 3) by 0.7 rad (Rodrigues' formula).
    using c = std::complex<double>;
    using m2 = std::array<std::array<c, 2>, 2>;
    const m2 sigma[3] = {{{{0, 1}, {1, 0}}}, {{{0, c(0, -1)}, {c(0, 1), 0}}}, {{{1, 0}, {0, -1}}}};
    std::vector<matrix3> rotations;
    // The cube operations include improper ones with determinant -1, which no spin matrix can
    // represent; half of them remain.
    for (const auto& g : test_support::cube_operations())
        if (test_support::determinant(g) > 0) rotations.push_back(g);
    ASSERT_EQ(rotations.size(), 24u);
    const double n[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)}, t = 0.7;
    matrix3 general{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            // Entry of the cross-product matrix of n, e.g. [0][1] = -n[2]. Adding 3 before
            // subtracting i keeps the unsigned difference from wrapping, and the diagonal must not
            // evaluate n[3 - i - j], which for i = j = 2 would be out of range.
            const double cross = i == j ? 0.0 : (((j + 3 - i) % 3 == 1) ? -1.0 : 1.0) * n[3 - i - j];
            general[i][j] =
                (i == j ? std::cos(t) : 0.0) + (1 - std::cos(t)) * n[i] * n[j] + std::sin(t) * cross;
        }
    ASSERT_NEAR(test_support::determinant(general), 1.0, 1e-14);
    rotations.push_back(general);
    for (const auto& q : rotations) {
        // u and -u give the same product u sigma u^H, so the test does not depend on the overall
        // sign of u.
        const auto u = rot::spin_rotation(q);
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t a = 0; a < 2; ++a)
                for (std::size_t b = 0; b < 2; ++b) {
                    // Column j of q is the image of axis j. A quarter turn about z takes x to y,
                    // so sigma_x must become sigma_y.
                    c turned{}, wanted{};
                    for (std::size_t p = 0; p < 2; ++p)
                        for (std::size_t r = 0; r < 2; ++r)
                            turned += u[a][p] * sigma[j][p][r] * std::conj(u[b][r]);
                    for (std::size_t i = 0; i < 3; ++i)
                        wanted += q[i][j] * sigma[i][a][b];
                    EXPECT_NEAR(std::abs(turned - wanted), 0.0, 1e-14) << "sigma " << j;
                }
    }
}
