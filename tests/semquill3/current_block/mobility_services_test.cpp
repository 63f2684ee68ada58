// The mobility of a carrier along a 1D cell and along the edges of 2D and 3D
// grids: the field and doping handed to the model, the octant pairing of an
// edge's two nodes, the density floor of 2D, and the stops.
#include "current_block/mobility_services.hpp"
#include "densities/densities.hpp"

#include "mobility_fixture.hpp"

using mobility_test::MobilityDevice;
namespace tr = sq3::get_transport_on_halv;
namespace cf = sq3::current_functions;

TEST_F(MobilityDevice, CellMobilityFromTheFieldAcrossTheCell) {
    device({4});
    for (int a = 1; a <= 5; ++a)
        sq3::potentials::phiv(a) = 0.05 * (a - 1); // 0.05 V per 5 nm: 1e5 V/cm
    donors(2, 1e24);
    donors(3, 3e24);
    double mu = 0, v = 0;
    tr::get_mobility_input(2, "el", mu, &v);
    EXPECT_NEAR(last_field, 1e5, 1e-6);
    EXPECT_NEAR(last_doping, 2e18, 1e3); // mean of the two nodes, cm^-3
    EXPECT_EQ(last_cell, 2);
    EXPECT_NEAR(mu, 8100, 1e-9);
    EXPECT_NEAR(v, 8100 * 1e5, 1e-3);
    tr::get_mobility_input(4, "hl", mu);
    EXPECT_NEAR(mu, 500, 1e-9);

    const struct {
        int cell;
        const char* carrier;
        const char* message;
    } stops[] = {
        {0, "el", "Error get_mobility_input: i_material out of range."},
        {5, "el", "Error get_mobility_input: i_material out of range."},
        {1, "xx", "Error get_mobility_input: chargeC ill-defined."},
    };
    for (const auto& s : stops) {
        const auto r = run([&] { tr::get_mobility_input(s.cell, s.carrier, mu); });
        EXPECT_EQ(r.message, s.message) << s.cell << s.carrier;
    }
    // A cell of no current cluster has no mobility.
    sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster[0] = 0;
    const auto r = run([&] { tr::get_mobility_input(1, "el", mu); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::has_line(r.out, "Error get_mobility_input: No mobility defined.")) << r.out;
}

TEST_F(MobilityDevice, EdgeMobilityAndTheOctantsOfItsEnds) {
    device({2, 2, 2});
    for (int a = 1; a <= sq3::gitter::lengvecv; ++a)
        sq3::potentials::phiv(a) = 0.0;
    sq3::potentials::phiv(sq3::gitter::addressm(2, 1, 1)) = 0.05; // 1e5 V/cm along the first x edge
    const struct {
        std::array<int, 8> edge; // i1 j1 k1 oct1 i2 j2 k2 oct2
        const char* message;     // "" when accepted
    } cases[] = {
        {{1, 1, 1, 2, 2, 1, 1, 1}, ""},
        {{2, 1, 1, 1, 1, 1, 1, 2}, ""}, // the same edge from its other end
        {{1, 1, 1, 4, 1, 2, 1, 2}, ""},
        {{1, 1, 1, 5, 1, 1, 2, 1}, ""},
        {{1, 1, 1, 1, 2, 1, 1, 2}, "error get_mobility: octant numbering inconsistent."},
        {{1, 1, 1, 2, 2, 1, 1, 3}, "error get_mobility: octant numbering inconsistent."},
        {{1, 1, 1, 2, 1, 1, 1, 1}, "Error get_mobility: Points inconsistent."},
        {{1, 1, 1, 2, 3, 1, 1, 1}, "Error get_mobility: Points inconsistent."},
        {{3, 1, 1, 2, 4, 1, 1, 1}, "Error get_mobility: Indices out of range."},
    };
    for (const auto& c : cases) {
        const auto& e = c.edge;
        double mu = 0;
        const auto r =
            run([&] { mu = cf::get_mobility3d(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], "el"); });
        EXPECT_EQ(r.message, c.message) << e[3] << " " << e[7];
        if (!*c.message) {
            EXPECT_EQ(last_cell, 1);
            EXPECT_GE(mu, 8000.0);
        }
    }
    double mu = cf::get_mobility3d(1, 1, 1, 2, 2, 1, 1, 1, "el");
    EXPECT_NEAR(last_field, 1e5, 1e-6);
    EXPECT_NEAR(mu, 8100, 1e-9);
    EXPECT_EQ(run([] { cf::get_mobility3d(1, 1, 1, 2, 2, 1, 1, 1, "xy"); }).message,
              "Error get_mobility: chargeC ill-defined.");
}

TEST_F(MobilityDevice, TwoDimensionalEdgesPassTheDensitiesWithTheirFloor) {
    device({2, 2});
    const double q = density_test::q;
    const double n_el = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "el")) / q;
    const double n_hl = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "hl")) / q;
    // The perpendicular field of an x edge on the first row comes from the row above.
    sq3::potentials::phiv(sq3::gitter::addressm(1, 2, 1)) = 0.1;
    double mu = cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el");
    EXPECT_NEAR(mu, 8000, 1e-9);
    ASSERT_TRUE(last.field_perp && last.density && last.density_total);
    EXPECT_NEAR(*last.field_perp, 2e5, 1e-6);
    EXPECT_NEAR(*last.density, n_el * 1e-6, 1e-9 * n_el * 1e-6);
    EXPECT_NEAR(*last.density_total, (n_el + n_hl) * 1e-6, 1e-9 * n_el * 1e-6);
    EXPECT_EQ(run([] { cf::get_mobility2d(1, 1, 1, 1, 2, 1, 1, 2, "el"); }).message,
              "Error get_mobility: Octant numbering inconsistent.");
    // Below the model's minimum density the minimum counts.
    sq3::get_mobility::model_stand_in m;
    m.mobility = [this](int, std::string_view, double, double, const sq3::get_mobility::mobility_inputs& in) {
        last = in;
        return 1.0;
    };
    sq3::get_mobility::set_model_stand_in(m);
    sq3::mod_transport_models::simple_drift[0].minimum_densityv[0] = 1e30;
    cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el");
    EXPECT_NEAR(*last.density, 1e24, 1e12);
}
