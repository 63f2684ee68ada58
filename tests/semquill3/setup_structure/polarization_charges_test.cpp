// Polarization charges of small meshed devices: a homogeneous zincblende
// line (nothing anywhere), a GaN/AlN line along z (the interface charge,
// the domain ends with and without the boundary switch), and a 2D GaN/AlN
// interface (interface faces, and the outer faces with the switch).
#include "material_setup_fixture.hpp"

#include "common/run_state.hpp"
#include "setup_structure/material_data_block_four.hpp"
#include "store_data/polarizations.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_imported_strain.hpp"

namespace mdb4 = sq3::material_data_block_four;
namespace pol = sq3::polarizations;
using test_support::run_captured;

namespace {

class PolarizationCharges : public MaterialSetupFixture {
  protected:
    std::string run(void (*setup)()) {
        const auto r = run_captured(setup);
        EXPECT_FALSE(r.stopped()) << r.message << "\n" << r.out;
        return r.out;
    }
};

constexpr double p_gan = -0.034, p_aln = -0.090; // spontaneous polarization, C/m^2

} // namespace

TEST_F(PolarizationCharges, HomogeneousZincblendeLineCarriesNothing) {
    device({{1, "GaAs"}}, {{grid_test::even_planes(4)}}, false);
    std::string out = run(mdb4::setup_pyroelectricity);
    EXPECT_EQ(out, " Setup  pyroelectricity:\n"
                   " boundary  (pyro):           0.00000000E+00 [C/m^2]  (left boundary)\n"
                   " boundary  (pyro):           0.00000000E+00 [C/m^2] (right boundary)\n");
    out = run(mdb4::setup_piezoelectricity);
    EXPECT_EQ(out, " Setup piezoelectricity:\n"
                   " boundary  (piezo):          0.00000000E+00 [C/m^2]  (left boundary)\n"
                   " boundary  (piezo):          0.00000000E+00 [C/m^2] (right boundary)\n");
    ASSERT_EQ(pol::background_pyrov.size(), static_cast<std::size_t>(sq3::gitter::lengvecv));
    for (double v : pol::background_pyrov)
        EXPECT_EQ(v, 0.0);
    for (double v : pol::background_piezov)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(pol::interface_pyrov.size(), 0u);
}

TEST_F(PolarizationCharges, GaNBelowAlNAlongZ) {
    // Cells 1-2 GaN, 3-4 AlN, the domain along z.
    device({{3, "GaN"}, {3, "AlN"}}, {{grid_test::even_planes(4)}, {1, 1, 2, 2}}, false);
    sq3::module_common_masks::mask_domain_to_xyz = {3};
    std::string out = run(mdb4::setup_pyroelectricity);
    ASSERT_EQ(sq3::gitter::num_mult_points, 1);
    // P(lower) - P(upper): +0.056 C/m^2, 3.50e13 elementary charges per cm^2.
    EXPECT_NEAR(pol::interface_pyrov(1, 1), p_gan - p_aln, 1e-15);
    EXPECT_NEAR(pol::interface_pyrov(1, 1) / q * 1e-4, 3.50e13, 0.01e13);
    const auto l = test_support::lines(out);
    const std::vector<std::string> expected = {
        " Setup  pyroelectricity:",
        " interface (pyro)     1:    56.00000000E-03 [C/m^2]",
        " boundary  (pyro):          34.00000000E-03 [C/m^2]  (left boundary)",
        " Special treatment at boundaries:  Pyroelectric polarization set to zero.  (left boundary)",
        " boundary  (pyro):           0.00000000E+00 [C/m^2]  (left boundary)",
        " boundary  (pyro):         -90.00000000E-03 [C/m^2] (right boundary)",
        " Special treatment at boundaries:  Pyroelectric polarization set to zero. (right boundary)",
        " boundary  (pyro):           0.00000000E+00 [C/m^2] (right boundary)"};
    EXPECT_EQ(l, expected);
    EXPECT_EQ(pol::boundary_pyro1dv(1), 0.0);
    EXPECT_EQ(pol::boundary_pyro1dv(2), 0.0);
    // Inside one unstrained material nothing varies.
    for (double v : pol::background_pyrov)
        EXPECT_EQ(v, 0.0);

    // With the switch the ends keep -P(first cell) and +P(last cell), without a note.
    sq3::control_numeric::pyrochargeatboundariesl = true;
    out = run(mdb4::setup_pyroelectricity);
    EXPECT_NEAR(pol::boundary_pyro1dv(1), -p_gan, 1e-15);
    EXPECT_NEAR(pol::boundary_pyro1dv(2), p_aln, 1e-15);
    EXPECT_FALSE(test_support::contains(out, "Special treatment")) << out;
    // Unstrained: no piezoelectric charge at all.
    out = run(mdb4::setup_piezoelectricity);
    EXPECT_EQ(pol::interface_piezov(1, 1), 0.0);
    EXPECT_TRUE(test_support::has_line(out, " interface (piezo)    1:     0.00000000E+00 [C/m^2]")) << out;
}

TEST_F(PolarizationCharges, TwoDimensionalInterfaceAndOuterFaces) {
    // Three columns of cells, GaN in the lower row, AlN in the upper; the
    // second domain axis is z.
    device({{3, "GaN"}, {3, "AlN"}},
           {{grid_test::even_planes(3), grid_test::even_planes(2)}, {1, 1, 1, 2, 2, 2}}, false);
    sq3::module_common_masks::mask_domain_to_xyz = {1, 3};
    run(mdb4::setup_pyroelectricity);
    const int mp = sq3::gitter::pointinfom(2, 2, 1);
    ASSERT_NE(mp, 0);
    ASSERT_EQ(pol::interface_pyrov.size(), 4u * static_cast<std::size_t>(sq3::gitter::num_mult_points));
    // Faces 2 (octants 1|3) and 4 (2|4) cross the interface; 1 and 3 lie in one material each.
    const double expected[] = {0.0, p_gan - p_aln, 0.0, p_gan - p_aln};
    for (int f = 1; f <= 4; ++f)
        EXPECT_NEAR(pol::interface_pyrov(f, mp), expected[f - 1], 1e-15) << "face " << f;
    // Without the switch the outer faces carry nothing.
    for (double v : pol::background_pyrov)
        EXPECT_EQ(v, 0.0);

    // With it the bottom face of node (2, 1) carries -P_z(GaN) over its
    // area h1 (two half faces) and box volume h1 h2 / 2: -P / (h2 / 2).
    sq3::control_numeric::pyrochargeatboundariesl = true;
    run(mdb4::setup_pyroelectricity);
    const double h2 = sq3::gitter::h_2v(1);
    EXPECT_NEAR(pol::background_pyrov(sq3::gitter::addressm(2, 1, 1)) * h2 / 2, -p_gan, 1e-12);
    EXPECT_NEAR(pol::background_pyrov(sq3::gitter::addressm(2, 3, 1)) * h2 / 2, p_aln, 1e-12);
    // Sideways faces (normal to x) carry nothing: the polarization has no x component.
    EXPECT_NEAR(pol::background_pyrov(sq3::gitter::addressm(1, 1, 1)) * h2 / 2, -p_gan, 1e-12);

    sq3::module_common_masks::domain_dimension = 1;
    EXPECT_EQ(run_captured([] { mdb4::getinterfacemapping(); }).message,
              "Error GetInterfaceMapping: This routine makes only sense for 2D and 3D but not for 1D.");
}

TEST_F(PolarizationCharges, PolarizationVaryingInsideOneMaterialGoesToTheBackground) {
    // 1D GaN along z whose strain e33 grows cell by cell: P(c) = e33 strain(c).
    device({{3, "GaN"}}, {{grid_test::even_planes(4)}}, false);
    sq3::module_common_masks::mask_domain_to_xyz = {3};
    test_support::import_strain(sq3::define_geometry::n_material_points, [](int c) {
        sq3::strain_access::tensor t{};
        t[2][2] = 0.001 * c;
        return t;
    });
    run(mdb4::setup_piezoelectricity);
    const double step = 1.27 * 0.001; // P(c) - P(c - 1), e33 of GaN 1.27 C/m^2
    for (int i = 1; i <= 5; ++i) {
        const int u = sq3::gitter::addressm(i, 1, 1);
        const double expected = i == 1 || i == 5 ? 0.0 : -step;
        EXPECT_NEAR(pol::background_piezov(u) * sq3::gitter::h_1v(1), expected, 1e-15) << "node " << i;
    }

    // 2D: GaN below AlN (axes x, z); the two GaN cells differ in their shear
    // strain, so the face between them at the '-' point carries a charge
    // that goes to the node's first unknown, not to the interface array.
    sq3::run_state::reset_all();
    device({{3, "GaN"}, {3, "AlN"}}, {{grid_test::even_planes(2), grid_test::even_planes(2)}, {1, 1, 2, 2}},
           false);
    sq3::module_common_masks::mask_domain_to_xyz = {1, 3};
    test_support::import_strain(sq3::define_geometry::n_material_points, [](int c) {
        sq3::strain_access::tensor t{};
        if (c <= 2) t[0][2] = t[2][0] = c == 1 ? 0.01 : -0.01;
        return t;
    });
    run(mdb4::setup_piezoelectricity);
    const int mp = sq3::gitter::pointinfom(2, 2, 1);
    ASSERT_NE(mp, 0);
    const int adr = sq3::gitter::addressm(2, 2, 1);
    // P_x = 2 e15 e13 = -0.008 and +0.008 C/m^2; face 1 has area h2 / 2, the box h1 h2.
    const double h1 = sq3::gitter::h_1v(1);
    EXPECT_NEAR(pol::background_piezov(adr) * h1 * 2, -0.016, 1e-14);
    EXPECT_EQ(pol::background_piezov(adr + 1), 0.0);
    for (int f = 1; f <= 4; ++f)
        EXPECT_EQ(pol::interface_piezov(f, mp), 0.0) << "face " << f;
}

// Cells whose strain alternates between two values: the second and later
// cells of each strain take the polarization of the first one, and each
// node still sees the difference of its own two cells.
TEST_F(PolarizationCharges, RepeatedStrainsShareTheirPolarization) {
    device({{3, "GaN"}}, {{grid_test::even_planes(4)}}, false);
    sq3::module_common_masks::mask_domain_to_xyz = {3};
    test_support::import_strain(sq3::define_geometry::n_material_points, [](int c) {
        sq3::strain_access::tensor t{};
        t[2][2] = c % 2 == 1 ? 0.001 : 0.003;
        return t;
    });
    run(mdb4::setup_piezoelectricity);
    const double jump = 1.27 * (0.001 - 0.003); // P(odd cell) - P(even cell)
    const double expected[] = {0.0, jump, -jump, jump, 0.0};
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(pol::background_piezov(sq3::gitter::addressm(i, 1, 1)) * sq3::gitter::h_1v(1),
                    expected[i - 1], 1e-15)
            << "node " << i;
}
