// The mobility of a carrier along a 1D cell and along the edges of 2D and 3D
// grids: the field, doping, densities and concentrations handed to the
// mobility model, the octant pairing of an edge's two nodes, the density
// floor and the density cache of 2D, and the stops.
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/present_densities.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/densities.hpp"

#include "transport_fixture.hpp"

using transport_test::named_values;
using transport_test::TransportDevice;
namespace tr = sq3::get_transport_on_halv;
namespace cf = sq3::current_functions;
namespace gm = sq3::get_mobility;

namespace {

// SIMBA parameters at T0 = 300 K without temperature laws: mu_0 = mu_min +
// mu_d / (1 + N / N_ref) with N_ref = 2e18 cm^-3, and kind 1 halves it at
// E = E0 = 1e5 V/cm (a_E = b_E = 1).
named_values simba(double mu_min_el, double mu_d_el, double mu_min_hl, double mu_d_hl) {
    named_values v;
    for (const char* c : {"n-", "p-"}) {
        const std::string p(c);
        const bool el = p == "n-";
        v[p + "alpha-doping"] = 1.0;
        v[p + "N-ref-doping"] = 2e18;
        v[p + "mu-min"] = el ? mu_min_el : mu_min_hl;
        v[p + "mu-doping"] = el ? mu_d_el : mu_d_hl;
        v[p + "E0-saturation"] = 1e5;
        v[p + "T0-E-saturation"] = 300.0;
        v[p + "alpha-E"] = 1.0;
        v[p + "beta-E"] = 1.0;
        v[p + "v0-saturation"] = 1e7;
        v[p + "kappa-v"] = 1.0;
        v[p + "ET-perpendicular"] = 1e5;
    }
    return v;
}

} // namespace

TEST_F(TransportDevice, CellMobilityFromTheFieldAcrossTheCellAndTheMeanDoping) {
    device({4});
    model("mobility-model-simba-1", {{"Si", "", simba(4000, 8000, 200, 400)}});
    donors(2, 1e24);
    donors(3, 3e24); // cell 2: a mean of 2e18 cm^-3, so mu_0 = 4000 + 8000 / 2
    double mu = 0, v = -1;
    tr::get_mobility_input(2, "el", mu, &v);
    EXPECT_NEAR(mu, 8000, 1e-9);
    EXPECT_EQ(v, 0.0);
    for (int a = 1; a <= 5; ++a)
        sq3::potentials::phiv(a) = 0.05 * (a - 1); // 0.05 V per 5 nm: 1e5 V/cm
    tr::get_mobility_input(2, "el", mu, &v);
    EXPECT_NEAR(mu, 4000, 1e-9);
    EXPECT_NEAR(v, 4000 * 1e5, 1e-3);
    tr::get_mobility_input(4, "hl", mu); // undoped: mu_0 = 200 + 400
    EXPECT_NEAR(mu, 300, 1e-9);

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
    // A cell of a deactivated cluster has no mobility.
    sq3::mod_current_model::current_model[0] = {"deactivated", 0};
    const auto r = run([&] { tr::get_mobility_input(1, "el", mu); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_line(r.out, "Error get_mobility_input: No mobility defined.")) << r.out;
}

// Within a reuse scope of the present densities a cell keeps its mobility:
// a law that reads the field takes it again at every new field, the others
// keep it whatever the field (their value does not depend on it). A walk
// over the cells takes the same values.
TEST_F(TransportDevice, CellMobilityKeptWithinAScopeFollowsTheFieldOfAFieldLaw) {
    const struct {
        const char* model;
        named_values parameters;
        double at_zero, at_field; // cm^2/Vs at 0 and 1e5 V/cm across cell 2
    } cases[] = {
        {"mobility-model-simba-1", simba(4000, 8000, 200, 400), 8000, 4000},
        {"mobility-model-simba-2", simba(4000, 8000, 200, 400), 8000, 8000 / (1.0 + 8000 * 1e5 / 1e7)},
        {"mobility-model-simba-0", simba(4000, 8000, 200, 400), 8000, 8000},
        {"mobility-model-constant",
         {{"n-mu-lattice-temp", 1400}, {"p-mu-lattice-temp", 450}, {"n-gamma-lattice-temp", 2.5}},
         1400,
         1400},
    };
    for (const auto& c : cases) {
        device({4});
        model(c.model, {{"Si", "", c.parameters}});
        donors(2, 1e24);
        donors(3, 3e24);
        double mu = 0;
        const sq3::present_densities::reuse_scope scope;
        // A walk over the cells, asked first, and the cell alone give each
        // carrier its own mobility at the present field.
        const auto walk_agrees = [&](const char* stage) {
            for (const char* carrier : {"el", "hl"}) {
                const double walked = tr::mobility_walk(carrier)(2);
                double alone = 0;
                tr::get_mobility_input(2, carrier, alone);
                EXPECT_EQ(walked, alone) << c.model << " " << carrier << " " << stage;
            }
        };
        walk_agrees("at zero field");
        tr::get_mobility_input(2, "el", mu);
        EXPECT_NEAR(mu, c.at_zero, 1e-9 * c.at_zero) << c.model;
        double v = -1;
        for (int a = 1; a <= 5; ++a)
            sq3::potentials::phiv(a) = 0.05 * (a - 1);
        walk_agrees("at the field");
        tr::get_mobility_input(2, "el", mu, &v);
        EXPECT_NEAR(mu, c.at_field, 1e-9 * c.at_field) << c.model;
        EXPECT_NEAR(v, c.at_field * 1e5, 1e-9 * c.at_field * 1e5) << c.model; // the velocity at the field
        for (int a = 1; a <= 5; ++a)
            sq3::potentials::phiv(a) = 0.0;
        walk_agrees("at zero field again");
        tr::get_mobility_input(2, "el", mu, &v);
        EXPECT_NEAR(mu, c.at_zero, 1e-9 * c.at_zero) << c.model;
        EXPECT_EQ(v, 0.0) << c.model;
    }
}

TEST_F(TransportDevice, EdgeMobilityAndTheOctantsOfItsEnds) {
    device({2, 2, 2});
    model("mobility-model-simba-1", {{"Si", "", simba(8000, 0, 400, 0)}});
    sq3::potentials::phiv(sq3::gitter::addressm(2, 1, 1)) = 0.05; // 1e5 V/cm along the first x edge
    const struct {
        std::array<int, 8> edge; // i1 j1 k1 oct1 i2 j2 k2 oct2
        const char* message;     // "" when accepted
        double mu;
    } cases[] = {
        {{1, 1, 1, 2, 2, 1, 1, 1}, "", 4000},
        {{2, 1, 1, 1, 1, 1, 1, 2}, "", 4000}, // the same edge from its other end
        {{1, 1, 1, 4, 1, 2, 1, 2}, "", 8000},
        {{1, 1, 1, 5, 1, 1, 2, 1}, "", 8000},
        {{1, 1, 1, 1, 2, 1, 1, 2}, "error get_mobility: octant numbering inconsistent.", 0},
        {{1, 1, 1, 2, 2, 1, 1, 3}, "error get_mobility: octant numbering inconsistent.", 0},
        {{1, 1, 1, 2, 1, 1, 1, 1}, "Error get_mobility: Points inconsistent.", 0},
        {{1, 1, 1, 2, 3, 1, 1, 1}, "Error get_mobility: Points inconsistent.", 0},
        {{3, 1, 1, 2, 4, 1, 1, 1}, "Error get_mobility: Indices out of range.", 0},
    };
    for (const auto& c : cases) {
        const auto& e = c.edge;
        double mu = 0;
        const auto r =
            run([&] { mu = cf::get_mobility3d(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], "el"); });
        EXPECT_EQ(r.message, c.message) << e[3] << " " << e[7];
        if (!*c.message) {
            EXPECT_NEAR(mu, c.mu, 1e-9) << e[3] << " " << e[7];
        }
    }
    EXPECT_EQ(run([] { cf::get_mobility3d(1, 1, 1, 2, 2, 1, 1, 1, "xy"); }).message,
              "Error get_mobility: chargeC ill-defined.");
}

// The Darwish model reads every input of a 2D edge, so an edge mobility that
// equals the tensor at the inputs worked out here, and differs from it when
// any one of them changes, shows what the edge passes.
TEST_F(TransportDevice, TwoDimensionalEdgesPassFieldsDensitiesAndConcentrations) {
    // Degenerate-free electrons and holes of some 1e16 to 1e18 cm^-3.
    device({2, 2}, 1.30, 0.10);
    model("mobility-model-dar", {{"Si", "Si"}});
    namespace gi = sq3::gitter;
    const double q = density_test::q;
    const int a1 = gi::addressm(1, 1, 1), a2 = gi::addressm(2, 1, 1), above = gi::addressm(1, 2, 1);
    sq3::potentials::phiv(a2) = 0.05;    // 1e5 V/cm along the edge
    sq3::potentials::phiv(above) = 0.10; // 2e5 V/cm across it: the row above on the first row
    donors(a1, 2e23);
    acceptors(a1, 1e23);
    donors(a2, 4e23);
    const auto rho = [](int adr, const char* c) {
        return std::abs(
            sq3::densities::density(adr, sq3::potentials::phiv(adr), 0.0, c, 0, 0, "BothSpin", "class"));
    };
    const double n = (rho(a1, "el") + rho(a2, "el")) * 0.5 / q * 1e-6;
    const double p = (rho(a1, "hl") + rho(a2, "hl")) * 0.5 / q * 1e-6;
    ASSERT_GT(n, 1e15);
    ASSERT_GT(p, 1e15);
    struct edge_inputs {
        double field, doping;
        gm::mobility_inputs in;
    };
    const edge_inputs expected{1e5, 3.5e17, {2e5, n, n + p, 5e16, 3e17}};
    const auto tensor_at = [](const edge_inputs& e) {
        sq3::matrix3 t{};
        EXPECT_TRUE(gm::get_mobility_tensor(1, "el", e.field, e.doping, t, e.in));
        return t[0][0];
    };
    const double mu = cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el");
    EXPECT_NEAR(mu, tensor_at(expected), 1e-12 * mu);
    for (int changed = 0; changed < 7; ++changed) {
        edge_inputs e = expected;
        double* inputs[] = {
            &e.field,         &e.doping,    &*e.in.field_perp, &*e.in.density, &*e.in.density_total,
            &*e.in.acceptors, &*e.in.donors};
        *inputs[changed] *= 1.5;
        EXPECT_GT(std::abs(tensor_at(e) - mu), 1e-6 * mu) << "input " << changed;
    }
    EXPECT_EQ(run([] { cf::get_mobility2d(1, 1, 1, 1, 2, 1, 1, 2, "el"); }).message,
              "Error get_mobility: Octant numbering inconsistent.");

    // Below the model's minimum density the minimum counts (1e30 m^-3).
    sq3::mod_transport_models::simple_drift[0].minimum_densityv[0] = 1e30;
    edge_inputs floored = expected;
    floored.in.density = 1e24;
    floored.in.density_total = 1e24 + p;
    EXPECT_NEAR(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el"), tensor_at(floored), 1e-12 * mu);
}

TEST_F(TransportDevice, TheDensityCacheServesTwoDimensionalEdges) {
    device({2, 2}, 1.30, 0.10);
    model("mobility-model-dar", {{"Si", "Si"}});
    namespace sc = sq3::shortcut_current;
    sq3::potentials::phiv(sq3::gitter::addressm(2, 1, 1)) = 0.05;
    const double without = cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el");
    sc::define_shortcut("density_n");
    EXPECT_EQ(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el"), without);
    // The edge reads the cache: other cached values give another mobility.
    for (int a = 1; a <= sq3::gitter::lengvecv; ++a)
        sc::short_densityv(a) *= 4.0;
    EXPECT_GT(std::abs(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el") - without), 1e-6 * without);
    // It takes the holes of the total density from the cache as well.
    for (int a = 1; a <= sq3::gitter::lengvecv; ++a)
        sc::short_densityv(a) /= 4.0;
    EXPECT_EQ(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el"), without);
    for (int a = 1; a <= sq3::gitter::lengvecv; ++a)
        sc::short_other_densityv(a) *= 4.0;
    EXPECT_GT(std::abs(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el") - without), 1e-6 * without);
    sc::deallocate_shortcut("density");
    // A cache of the holes does not stand in for the electrons.
    sc::define_shortcut("density_p");
    for (int a = 1; a <= sq3::gitter::lengvecv; ++a) {
        sc::short_densityv(a) *= 4.0;
        sc::short_other_densityv(a) *= 4.0;
    }
    EXPECT_EQ(cf::get_mobility2d(1, 1, 1, 2, 2, 1, 1, 1, "el"), without);
    sc::deallocate_shortcut("density");
}
