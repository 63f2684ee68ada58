// The strain accessors on database materials: the pseudomorphic strain of
// In(0.2)Ga(0.8)As on GaAs and of Al(0.3)Ga(0.7)N on GaN against the
// closed forms of coherent growth, the two ways of solving it (crystal and
// simulation axes), the traction-free growth plane, the piezoelectric
// polarization it drives, the other strain sources and the stops.
#include "control_routines/control_numeric.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "interface_to_input_parser/piezo_polarization.hpp"
#include "output/mod_import_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_tensor_access.hpp"

#include "strain_layers_fixture.hpp"

#include <gtest/gtest.h>

#include "sq3_imported_strain.hpp"

#include <cmath>

namespace sa = sq3::strain_access;
namespace fc = sq3::flow_control;
using test_support::contains;
using test_support::run_captured;
using tensor = sa::tensor;

namespace {

// In(0.2)Ga(0.8)As from the database: lattice constant and c11, c12, c44 (GPa).
constexpr double a_ingaas = 0.2 * 0.60583 + 0.8 * 0.565325;
constexpr double c11 = 0.2 * 83.29 + 0.8 * 122.1, c12 = 0.2 * 45.26 + 0.8 * 56.6,
                 c44 = 0.2 * 39.59 + 0.8 * 60;
constexpr double e_par = (0.565325 - a_ingaas) / a_ingaas;

// The traction sigma . g (Pa) of strain e at point p, crystal axes.
std::array<double, 3> traction(int p, const tensor& e, const std::array<double, 3>& g) {
    sq3::voigt::voigt_vector v{};
    sq3::voigt::convert_tensor_to_voigt(e, v);
    const auto C = sq3::mod_get_elasticity::get_elasticity(p);
    std::array<double, 6> s{};
    for (std::size_t a = 0; a < 6; ++a)
        for (std::size_t b = 0; b < 6; ++b)
            s[a] += C[a][b] * v[b];
    const tensor sigma = {{{s[0], s[5], s[4]}, {s[5], s[1], s[3]}, {s[4], s[3], s[2]}}};
    std::array<double, 3> t{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            t[i] += sigma[i][j] * g[j];
    return t;
}

void expect_tensor(const tensor& got, const tensor& want, double tol, const std::string& what) {
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(got[i][j], want[i][j], tol) << what << " (" << i + 1 << "," << j + 1 << ")";
}

tensor diagonal(double a, double b, double c) {
    return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
}

} // namespace

class StrainAccess : public StrainLayers {};

// Grown on (001) along [100]: in-plane the substrate lattice, along the
// growth axis the Poisson expansion -2 c12/c11 e_par; the substrate point
// is unstrained.
TEST_F(StrainAccess, InGaAsOnGaAsAlong100) {
    gaas_ingaas(rows({1, 0, 0}, {0, 1, 0}));
    EXPECT_NEAR(a_ingaas, 0.573426, 1e-12);
    EXPECT_NEAR(e_par, -0.01412737, 5e-9);
    const double e_perp = -2 * c12 / c11 * e_par;
    EXPECT_NEAR(e_perp, 0.01342630, 5e-9);
    const tensor want = diagonal(e_perp, e_par, e_par);
    expect_tensor(sa::getstraintensor_cxyz(2), want, 1e-9, "crystal");
    expect_tensor(sa::getstraintensor_xyz(2), want, 1e-9, "simulation");
    expect_tensor(sa::getdisplacementtensor_cxyz(2), want, 1e-9, "distortion");
    EXPECT_EQ(sa::getstraintensor_cxyz(1), tensor{});
    // The energy density 1/2 e.C.e: c11 (sum of squares) + 2 c12 (cross terms), over 2.
    const double w = 0.5e9 * (c11 * (e_perp * e_perp + 2 * e_par * e_par) +
                              2 * c12 * (2 * e_perp * e_par + e_par * e_par));
    EXPECT_NEAR(w / 1e9, 0.0233580, 5e-8);
    EXPECT_NEAR(sq3::mod_get_elasticity::getelasticenergydensity(2, sa::getstrain_voigtnotation_cxyz(2)), w,
                1e-9 * w);
    // Solved in simulation axes the same strain comes out.
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    expect_tensor(sa::getstraintensor_xyz(2), want, 1e-12, "simulation-axes solve");
    expect_tensor(sa::getstraintensor_cxyz(2), want, 1e-12, "simulation-axes solve, crystal");
}

// Grown on (111) (x = [111], y = [1-10]): with S = c11 + 2 c12 + 4 c44 the
// crystal strain has diagonal 4 c44/S e_par and off-diagonal
// -(c11 + 2 c12)/S e_par; along [111] e_perp = -2 (c11 + 2 c12 - 2 c44)/S e_par.
TEST_F(StrainAccess, InGaAsOnGaAsAlong111) {
    gaas_ingaas(rows({1, 1, 1}, {1, -1, 0}));
    const double S = c11 + 2 * c12 + 4 * c44;
    const double diag = 4 * c44 / S * e_par, off = -(c11 + 2 * c12) / S * e_par;
    const double e_perp = -2 * (c11 + 2 * c12 - 2 * c44) / S * e_par;
    EXPECT_NEAR(e_perp, 0.00703190, 5e-9);
    EXPECT_NEAR(diag, -0.00707428, 5e-9);
    EXPECT_NEAR(off, 0.00705309, 5e-9);
    const tensor crystal = {{{diag, off, off}, {off, diag, off}, {off, off, diag}}};
    expect_tensor(sa::getstraintensor_cxyz(2), crystal, 1e-9, "crystal");
    expect_tensor(sa::getstraintensor_xyz(2), diagonal(e_perp, e_par, e_par), 1e-12, "simulation");
    // No traction on the growth plane (1e-12 GPa).
    const double g = 1 / std::sqrt(3.0);
    for (double t : traction(2, sa::getstraintensor_cxyz(2), {g, g, g}))
        EXPECT_NEAR(t, 0.0, 1e-3);
    // The simulation-axes solve gives the same tensor in both axes.
    const tensor c = sa::getstraintensor_cxyz(2), s = sa::getstraintensor_xyz(2);
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    expect_tensor(sa::getstraintensor_cxyz(2), c, 1e-12, "simulation-axes solve, crystal");
    expect_tensor(sa::getstraintensor_xyz(2), s, 1e-12, "simulation-axes solve");
    // Its shear drives the polarization 2 e14 e_off (1, 1, 1), along [111]:
    // 2 e14 e_off sqrt(3) with e14 = -0.137 C/m^2.
    const double P = 2 * -0.137 * off * std::sqrt(3.0);
    EXPECT_NEAR(P, -3.3473e-3, 5e-8);
    const auto p = sq3::mod_piezo_polarization_xyz::piezo_polarization_xyz(2);
    EXPECT_NEAR(p[0], P, 1e-12);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    EXPECT_NEAR(p[2], 0.0, 1e-15);
}

// Any growth axis: the in-plane strain is the substrate's (t.e.t = e_par for
// t normal to g) and the growth plane is free of traction; the crystal-axes
// closed form and the simulation-axes solve agree.
TEST_F(StrainAccess, ArbitraryGrowthAxisIsCoherentAndTractionFree) {
    const auto orientation = rows({1, 2, 3}, {-2, 1, 0});
    gaas_ingaas(orientation);
    const tensor e = sa::getstraintensor_cxyz(2);
    const auto in_plane = [&](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        double s = 0;
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                s += u[i] * e[i][j] * v[j];
        return s;
    };
    EXPECT_NEAR(in_plane(orientation[1], orientation[1]), e_par, 1e-14);
    EXPECT_NEAR(in_plane(orientation[2], orientation[2]), e_par, 1e-14);
    EXPECT_NEAR(in_plane(orientation[1], orientation[2]), 0.0, 1e-14);
    for (double t : traction(2, e, orientation[0]))
        EXPECT_NEAR(t, 0.0, 1e-3);
    // The distortion is the mismatch plus g b^T: only its growth row differs
    // from e_par times the unit tensor in simulation axes.
    const tensor d = sa::getdisplacementtensor_xyz(2);
    EXPECT_NEAR(d[1][1], e_par, 1e-14);
    EXPECT_NEAR(d[2][1], 0.0, 1e-14);
    EXPECT_NEAR(d[1][2], 0.0, 1e-14);
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    expect_tensor(sa::getstraintensor_cxyz(2), e, 1e-12, "simulation-axes solve");
}

// Hydrostatic strain: e_par on all three diagonals along a crystal axis; any
// other growth axis stops.
TEST_F(StrainAccess, HydrostaticStrain) {
    gaas_ingaas(rows({1, 0, 0}, {0, 1, 0}));
    fc::homogeneous_strain = false;
    fc::hydrostatic_strain = true;
    expect_tensor(sa::getstraintensor_cxyz(2), diagonal(e_par, e_par, e_par), 1e-15, "[100]");
    gaas_ingaas(rows({1, 1, 0}, {-1, 1, 0}));
    fc::homogeneous_strain = false;
    fc::hydrostatic_strain = true;
    const auto r = run_captured([] { sa::getstraintensor_cxyz(2); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error homogeneous_strain_pseudomorph: Hydrostatic strain for other\n"
                                " growth direction than [001] not allowed yet: "))
        << r.out;
    EXPECT_TRUE(contains(r.out, "For wurtzite, please uncomment this error message.\n"));
}

// Al(0.3)Ga(0.7)N on GaN(0001): e_a = +0.00729650 in the c plane,
// e_zz = -2 c13/c33 e_a along c; the piezoelectric polarization
// 2 e_a (e31 - e33 c13/c33) along c.
TEST_F(StrainAccess, AlGaNOnGaNAlongC) {
    const auto c_plane = rows({0, 0, 1}, {1, 0, 0});
    gan_algan(c_plane);
    const double a = 0.3 * 0.3112 + 0.7 * gan_a, e_a = (gan_a - a) / a;
    const double c13 = 0.3 * 108 + 0.7 * 106, c33 = 0.3 * 373 + 0.7 * 398;
    EXPECT_NEAR(e_a, 0.00729650, 5e-9);
    EXPECT_NEAR(-2 * c13 / c33 * e_a, -0.00398365, 5e-9);
    const tensor crystal = diagonal(e_a, e_a, -2 * c13 / c33 * e_a);
    expect_tensor(sa::getstraintensor_cxyz(2), crystal, 1e-12, "crystal");
    expect_tensor(sa::getstraintensor_xyz(2), diagonal(-2 * c13 / c33 * e_a, e_a, e_a), 1e-12, "simulation");
    const double e31 = 0.3 * -0.5 + 0.7 * -0.35, e33 = 0.3 * 1.79 + 0.7 * 1.27;
    const double P = 2 * e_a * (e31 - e33 * c13 / c33);
    EXPECT_NEAR(P, -0.0114449, 5e-7);
    EXPECT_NEAR(sq3::mod_piezo_polarization_cxyz::piezo_polarization_cxyz(2)[2], P, 1e-12);
    EXPECT_EQ(sa::getstraintensor_cxyz(1), tensor{});
    // Solved in simulation axes with the rotated hexagonal stiffness: the same.
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    expect_tensor(sa::getstraintensor_cxyz(2), crystal, 1e-12, "simulation-axes solve");
    // Hydrostatic along [0001]: e_a on all diagonals.
    sq3::control_numeric::homogeneousstrainsimsysteml = false;
    fc::homogeneous_strain = false;
    fc::hydrostatic_strain = true;
    expect_tensor(sa::getstraintensor_cxyz(2), diagonal(e_a, e_a, e_a), 1e-15, "hydrostatic");
}

// The other sources: zero strain hides everything; imported strain is read
// as xx, yy, zz, xy, xz, yz for strain and distortion alike; round-off below
// 1e-15 is cleared in simulation axes.
TEST_F(StrainAccess, ZeroAndImportedStrain) {
    gaas_ingaas(rows({1, 1, 1}, {1, -1, 0}));
    fc::no_strain_l = true;
    sq3::control_numeric::homogeneousstrainsimsysteml = true;
    for (int p : {1, 2}) {
        EXPECT_EQ(sa::getstraintensor_cxyz(p), tensor{});
        EXPECT_EQ(sa::getstraintensor_xyz(p), tensor{});
        EXPECT_EQ(sa::getdisplacementtensor_cxyz(p), tensor{});
        EXPECT_EQ(sa::getdisplacementtensor_xyz(p), tensor{});
    }
    sq3::control_numeric::homogeneousstrainsimsysteml = false;
    test_support::import_strain(2, [](int p) {
        return p == 1 ? tensor{{{1, 4, 5}, {4, 2, 6}, {5, 6, 3}}} : diagonal(5e-16, 0.01, 0.02);
    });
    const tensor imported = {{{1, 4, 5}, {4, 2, 6}, {5, 6, 3}}};
    EXPECT_EQ(sa::get_strain_tensor_cxyz(1, false, false), imported);
    EXPECT_EQ(sa::get_strain_tensor_cxyz(1, false, true), imported);
    for (auto& m : sq3::module_type_material_info::material_info)
        m.transform_cxyz_to_xyz = diagonal(1, 1, 1);
    EXPECT_EQ(sa::getstraintensor_xyz(2), diagonal(0, 0.01, 0.02));
    // Under the zero-tensor switch a node reads zero, its indices unchecked.
    sq3::strain_data::straintensorzerol = true;
    EXPECT_EQ(sa::getstrain_on_phys_grid_cxyz(99, 1, 1), tensor{});
}

// Stops of the accessors, each with its lines.
TEST_F(StrainAccess, StopsNameTheirCause) {
    const struct {
        const char* what;
        std::function<void()> setup;
        int point;
        std::vector<std::string> lines;
    } cases[] = {
        {"symmL",
         [] {},
         0,
         {"Error get_strain_tensor_cxyz: symmL should be .FALSE.  to give correct results "
          "for arbitrary [hkl] growth directions."}},
        {"cubic constants all zero",
         [] {
             sq3::material_models::binary_zb_dflt[0].elastic_constants_values = {0, 0, 0};
         },
         1,
         {"Error homogeneous_strain_pseudomorph: d=0 -> Division by zero.  Check database.in. Possible "
          "source "
          "of error: elastic constants c_11 = c_12."}},
        {"unknown material model",
         [] { sq3::module_type_material_info::material_info[0].material_model_number = 7; },
         1,
         {"ERROR in FUNCTION get_strain_tensor_cxyz(...)",
          " Material model number =            7  not implemented yet."}},
        {"box integration without displacements",
         [] { sq3::control_numeric::newstrainroutinel = true; },
         2,
         {"Error get_strain_tensor_cxyz: uM is not associated."}},
        {"a strain model that gives no strain",
         [] {
             fc::homogeneous_strain = false;
             fc::strain_calculation_model = "my-own-model";
         },
         2,
         {"Error get_strain_tensor_cxyz: The strain model gives no strain tensor.",
          "strain-calculation = my-own-model"}},
    };
    for (const auto& c : cases) {
        gaas_ingaas(rows({1, 0, 0}, {0, 1, 0}));
        c.setup();
        const int p = c.point;
        const auto r = run_captured([p] {
            if (p == 0)
                sa::get_strain_tensor_cxyz(1, true, false);
            else
                sa::getstraintensor_cxyz(p);
        });
        EXPECT_EQ(r.status, 1) << c.what;
        for (const auto& l : c.lines)
            EXPECT_TRUE(contains(r.out, l + "\n")) << c.what << ": " << l << "\n" << r.out;
    }
    // Hexagonal constants all zero: the c44 lines.
    gan_algan(rows({0, 0, 1}, {1, 0, 0}));
    sq3::material_models::binary_wz_dflt[0].elastic_constants_values = {0, 0, 0, 0, 0};
    const auto r = run_captured([] { sa::getstraintensor_cxyz(1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out,
                         "Error homogeneous_strain_pseudomorph: Elastic constant 'c44' equal to zero.\n"
                         "Division by zero. Change relevant entry for 'c44' in input file or database.\n"))
        << r.out;
}
