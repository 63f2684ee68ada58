// Recombination and generation: the three mechanisms with the Si parameters
// of the database against values worked out by hand, their changes against
// central differences, the points that contribute nothing, the rates at
// addresses and over control volumes, the generation rate and the stops.
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "output/mod_import_data.hpp"
#include "output/mod_solar.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/physical_data.hpp"

#include "transport_fixture.hpp"

#include <cmath>
#include <functional>

using transport_test::material_entry;
using transport_test::named_values;
using transport_test::TransportDevice;
namespace rc = sq3::mod_recombination;

namespace {

// Si (database): tau = 3.95e-4 s, N_ref = 7.1e15 cm^-3 for both carriers;
// Auger 2.8e-31 and 9.9e-32 cm^6/s; direct 1.1e-14 cm^3/s.
constexpr double tau0 = 3.95e-4, n_ref = 7.1e21;              // s, m^-3
constexpr double c_n = 2.8e-43, c_p = 9.9e-44, c_d = 1.1e-20; // m^6/s, m^6/s, m^3/s

// Silicon with the mechanisms switched on that `on` names ("SRH", "Auger", "direct").
material_entry silicon(std::initializer_list<std::string_view> on = {"SRH", "Auger", "direct"},
                       const std::string& name = "Si") {
    material_entry si(name, "Si");
    for (auto k : on) {
        if (k == "SRH") si.srh = named_values{};
        if (k == "Auger") si.auger = named_values{};
        if (k == "direct") si.direct = named_values{};
    }
    return si;
}

double srh_by_hand(double doping, double n, double p, double ni) {
    const double tau = tau0 / (1 + doping / n_ref);
    return (n * p - ni * ni) / (tau * (n + ni) + tau * (p + ni));
}

class Recombination : public TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        device({4});
        model("mobility-model-constant", {silicon()});
    }
};

TEST_F(Recombination, MechanismsOfSi) {
    // N_A = 1e16 cm^-3 fully ionised, n = 1e10 cm^-3, n_i = 3.4286e9 cm^-3.
    const double doping = 1e22, p = 1e22, n = 1e16, ni = 3.4286e15;
    const double tau = tau0 / (1 + 1e16 / 7.1e15);
    EXPECT_NEAR(tau, 1.640058e-4, 1e-10);
    const double srh = rc::srh_recombination(1, doping, n, p, 0, 0, ni, false);
    EXPECT_NEAR(srh, 6.0973e19, 1e-4 * 6.0973e19);
    EXPECT_NEAR(srh, (n - ni * ni / p) / tau,
                1e-5 * srh); // the minority electrons' excess over their lifetime
    rc::recombination_parts parts;
    parts.srh = parts.auger = parts.direct = -1;
    const double total = rc::get_recombination(1, doping, n, p, ni, &parts);
    EXPECT_DOUBLE_EQ(parts.srh, srh);
    EXPECT_NEAR(parts.auger, (c_n * n + c_p * p) * (n * p - ni * ni), 1e-12 * parts.auger);
    EXPECT_NEAR(parts.direct, c_d * (n * p - ni * ni), 1e-12 * parts.direct);
    EXPECT_DOUBLE_EQ(total, parts.srh + parts.auger + parts.direct);
    // Undoped the lifetimes are tau0; below equilibrium the rate is a net generation.
    EXPECT_NEAR(rc::srh_recombination(1, 0, 1e21, 2e21, 0, 0, 1e15, false), srh_by_hand(0, 1e21, 2e21, 1e15),
                1e-12 * srh_by_hand(0, 1e21, 2e21, 1e15));
    EXPECT_LT(rc::get_recombination(1, doping, 1e3, p, ni), 0.0);
    // In equilibrium (n p = n_i^2) every mechanism gives 0.
    rc::get_recombination(1, doping, ni / 4, ni * 4, ni, &parts);
    EXPECT_EQ(parts.srh, 0.0);
    EXPECT_EQ(parts.auger, 0.0);
    EXPECT_EQ(parts.direct, 0.0);
}

TEST_F(Recombination, ChangesAreTheDerivativesOfTheRates) {
    const struct {
        double doping, n, p, dn, dp, ni;
    } states[] = {
        {1e22, 1e16, 1e22, 1e15, -1e19, 3.4286e15},
        {0, 1e21, 1e21, 3e18, 1e18, 1e16},
        {5e23, 1e24, 1e10, -1e21, 2e9, 1e16},
    };
    sq3::out::capture cap;
    for (const auto& s : states) {
        const double h = 1e-4;
        const auto central = [&](auto rate) {
            return (rate(s.n + h * s.dn, s.p + h * s.dp) - rate(s.n - h * s.dn, s.p - h * s.dp)) / (2 * h);
        };
        const double srh = rc::srh_recombination(1, s.doping, s.n, s.p, s.dn, s.dp, s.ni, true);
        const double srh_fd = central([&](double n, double p) { return srh_by_hand(s.doping, n, p, s.ni); });
        EXPECT_NEAR(srh, srh_fd, 1e-6 * std::abs(srh_fd)) << s.n;
        const double total = rc::get_deriv_recombination(1, s.doping, s.n, s.p, s.dn, s.dp, s.ni);
        const double total_fd =
            central([&](double n, double p) { return rc::get_recombination(1, s.doping, n, p, s.ni); });
        EXPECT_NEAR(total, total_fd, 1e-6 * std::abs(total_fd)) << s.n;
    }
    EXPECT_EQ(cap.str(), ""); // no warning goes with the changes
}

// Electrons and holes take their own SRH lifetimes, each scaled by its own
// reference doping, in the rate of a point and in the rate that a reuse
// scope keeps for an address.
TEST_F(Recombination, EachCarrierTakesItsOwnLifetime) {
    material_entry si("Si", "Si");
    si.srh = named_values{{"n-tau", 1e-6}, {"p-tau", 3e-5}, {"n-N-ref", 1e17}, {"p-N-ref", 5e16}};
    model("mobility-model-constant", {si});
    const double doping = 2e22, n = 3e21, p = 5e20, ni = 1e16; // m^-3
    const double tau_n = 1e-6 / (1 + doping / 1e23), tau_p = 3e-5 / (1 + doping / 5e22);
    const double want = (n * p - ni * ni) / (tau_p * (n + ni) + tau_n * (p + ni));
    EXPECT_NEAR(rc::srh_recombination(1, doping, n, p, 0, 0, ni, false), want, 1e-12 * want);
    const double q = density_test::q;
    sq3::physical_data::intrinsicdensityv.allocate({5}, q * ni);
    donors(2, doping);
    const double n2 = std::abs(sq3::densities::getdensity_for_multiple_grid(2, "el")) / q;
    const double p2 = std::abs(sq3::densities::getdensity_for_multiple_grid(2, "hl")) / q;
    const double at_2 = (n2 * p2 - ni * ni) / (tau_p * (n2 + ni) + tau_n * (p2 + ni));
    ASSERT_NE(at_2, 0.0);
    const sq3::present_densities::reuse_scope scope;
    // The pass over every address first, which computes the densities, then
    // the address alone, which takes the kept rate.
    std::vector<double> totals(5);
    rc::total_rates(totals);
    EXPECT_NEAR(totals[1], at_2, 1e-12 * std::abs(at_2));
    EXPECT_NEAR(rc::getrecombinationrate(2, "SRH"), at_2, 1e-12 * std::abs(at_2));
}

TEST_F(Recombination, PointsThatContributeNothing) {
    auto& models = sq3::mod_current_model::current_model;
    // All switches off: 0 without looking for the material.
    model("mobility-model-constant", {silicon({}, "GaAs")});
    EXPECT_EQ(rc::get_recombination(1, 1e22, 1e16, 1e22, 1e15), 0.0);
    EXPECT_EQ(rc::get_deriv_recombination(1, 1e22, 1e16, 1e22, 1, 1, 1e15), 0.0);
    model("mobility-model-constant", {silicon()});

    // A deactivated cluster: rate 0, but no change to ask for.
    models[0] = {"deactivated", 0};
    rc::recombination_parts parts{1, 1, 1};
    EXPECT_EQ(rc::get_recombination(1, 1e22, 1e16, 1e22, 1e15, &parts), 0.0);
    EXPECT_EQ(parts.srh + parts.auger + parts.direct, 0.0);
    for (const char* kind : {"SRH", "Auger", "direct", "total"})
        EXPECT_EQ(rc::getrecombinationrate(2, kind), 0.0) << kind;
    auto r = run([] { rc::get_deriv_recombination(1, 1e22, 1e16, 1e22, 1, 1, 1e15); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Error get_deriv_recombination: transport_modelC ill-defined.\n");
    models[0] = {"simple-drift-model", 1};

    // A point of no current cluster, and a run without current clusters.
    auto& clusters = sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster;
    clusters[0] = 0;
    EXPECT_EQ(rc::get_recombination(1, 1e22, 1e16, 1e22, 1e15), 0.0);
    EXPECT_EQ(rc::get_deriv_recombination(1, 1e22, 1e16, 1e22, 1, 1, 1e15), 0.0);
    EXPECT_EQ(rc::getintegratedrecombination(1, 1, 1), 0.0);
    EXPECT_NE(rc::get_recombination(2, 1e22, 1e16, 1e22, 1e15), 0.0);
    clusters.clear();
    EXPECT_EQ(rc::get_recombination(2, 1e22, 1e16, 1e22, 1e15), 0.0);
    EXPECT_EQ(rc::get_deriv_recombination(2, 1e22, 1e16, 1e22, 1, 1, 1e15), 0.0);
}

TEST_F(Recombination, Stops) {
    const struct {
        std::function<void()> call;
        std::string out;
    } cases[] = {
        {[] { rc::getrecombinationrate(2, "Total"); },
         " Error GetRecombinationRate: RecombinationTypeC not implemented yet.\n"
         "                             RecombinationTypeC = Total\n"},
        {[] { rc::get_recombination_input(0, 1, 1, 1, 1); },
         " Error get_recombination_input: i_material out of range.\n"},
        {[] { rc::get_deriv_recombination_input(5, 1, 1, 1, 1, 1, 1); },
         " Error get_deriv_recombination_input: i_material out of range.\n"},
        {[] { rc::getintegratedrecombination(2, 1, 1, false); },
         " Error GetIntegratedRecombination: Internal error.\n"},
        {[] { rc::getgenerationrate(5); }, " Error GetGenerationRate: i_material out of range.\n"},
        {[] {
             sq3::module_type_material_info::material_info[0].material_name = "InP";
             rc::srh_recombination(1, 1, 1, 1, 1, 1, 1, false);
         },
         " material: InP not specified in transport model\n Error SRH_recombination.\n"},
        {[] { rc::auger_recombination(1, 1, 1, 1, 1, 1, false); },
         " material: InP not specified in transport model\n Error Auger_recombination.\n"},
        {[] {
             sq3::mod_current_model::current_model[0].transport_modelc = "simple-drift-models";
             rc::get_recombination(1, 1, 1, 1, 1);
         },
         " Error get_recombination: transport_modelC ill-defined.\n transport_modelC = "
         "simple-drift-models\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.call);
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_EQ(r.out, c.out);
    }
}

// Two materials with an interface node (node 3, two addresses) and a donor
// density that differs on every address: the rate of one kind at an
// address, and over a node's control volume the rate of each octant's
// address weighted with the octant's part of the box.
TEST_F(Recombination, RatesAtAddressesAndOverControlVolumes) {
    device({4}, 1.25, 0.15, {1, 1, 2, 2});
    model("mobility-model-constant", {silicon({"SRH"}), silicon({"SRH"}, "Material2")});
    const double q = density_test::q, ni = 1e16;
    sq3::physical_data::intrinsicdensityv.allocate({6}, q * ni);
    for (int a = 1; a <= 6; ++a)
        donors(a, 1e22 * a);
    const auto by_hand = [&](int adr) {
        const double n = std::abs(sq3::densities::getdensity_for_multiple_grid(adr, "el")) / q;
        const double p = std::abs(sq3::densities::getdensity_for_multiple_grid(adr, "hl")) / q;
        return srh_by_hand(1e22 * adr, n, p, ni);
    };
    for (int adr = 1; adr <= 6; ++adr) {
        const double expected = by_hand(adr);
        ASSERT_GT(expected, 0.0);
        for (const char* kind : {"SRH", "total  "})
            EXPECT_NEAR(rc::getrecombinationrate(adr, kind), expected, 1e-12 * expected) << adr << kind;
        EXPECT_EQ(rc::getrecombinationrate(adr, "Auger"), 0.0);
        EXPECT_EQ(rc::getrecombinationrate(adr, "direct"), 0.0);
    }
    const double h = 5e-9; // m
    const struct {
        int node;
        double integrated; // rate times box length, per address
    } nodes[] = {
        {1, by_hand(1) * h / 2},
        {2, by_hand(2) * h},
        {3, (by_hand(3) + by_hand(4)) * h / 2}, // the interface: left and right material
        {5, by_hand(6) * h / 2},
    };
    for (const auto& n : nodes) {
        EXPECT_NEAR(rc::getintegratedrecombination(n.node, 1, 1), n.integrated * q, 1e-12 * n.integrated * q)
            << n.node;
        const double box = n.node == 1 || n.node == 5 ? h / 2 : h;
        EXPECT_NEAR(rc::getintegratedrecombination(n.node, 1, 1, true), n.integrated / box,
                    1e-12 * n.integrated / box)
            << n.node;
    }
}

TEST_F(Recombination, GenerationFromImportedDataAndLight) {
    EXPECT_EQ(rc::getgenerationrate(2), 0.0);
    namespace id = sq3::mod_import_data;
    namespace ms = sq3::mod_solar;
    // The switches on before their data exist: both are filled at start-up
    // with their switches, so their absence is a plain stop.
    id::import_generation_datal = true;
    EXPECT_TRUE(run([] { rc::getgenerationrate(2); }).stopped());
    id::generation_datam.allocate({4, 2}, 0.0);
    id::generation_datam(2, 1) = 3e-6;
    id::generation_datam(2, 2) = 99;
    EXPECT_DOUBLE_EQ(rc::getgenerationrate(2), 3e-6 * 1e24); // in units of n3d0
    ms::calculatesolarcelll = true;
    EXPECT_TRUE(run([] { rc::getgenerationrate(2); }).stopped());
    ms::generationratelightmatgridv.allocate({4}, 0.0);
    ms::generationratelightmatgridv(2) = 5e17;
    EXPECT_DOUBLE_EQ(rc::getgenerationrate(2), 3e18 + 5e17);
}

// The current equations take the net rate, the recombination less the
// generation of the address's material point; without a generation it is
// the recombination to the last bit. A uniform imported generation moves
// the rate of an octant by q G and the rate over a node's box by q G times
// the box.
TEST_F(Recombination, CurrentEquationsTakeTheRecombinationLessTheGeneration) {
    device({4}, 1.25, 0.15, {1, 1, 2, 2});
    model("mobility-model-constant", {silicon({"SRH"}), silicon({"SRH"}, "Material2")});
    namespace id = sq3::mod_import_data;
    const double q = density_test::q, g = 3e18; // m^-3 s^-1
    sq3::physical_data::intrinsicdensityv.allocate({6}, q * 1e16);
    for (int a = 1; a <= 6; ++a)
        donors(a, 1e22 * a);
    EXPECT_FALSE(rc::generation_on());
    const double dark_octant = sq3::current_functions::get_net_recombination(3, 1, 1, 2, "hl");
    const double dark_box = rc::getintegratednetrate(3, 1, 1, "el");
    EXPECT_EQ(dark_box, rc::getintegratedrecombination(3, 1, 1));
    id::import_generation_datal = true;
    id::generation_datam.allocate({4, 1}, g / 1e24); // in units of n3d0
    EXPECT_TRUE(rc::generation_on());
    for (int a = 1; a <= 6; ++a)
        for (const char* carrier : {"el", "hl"})
            EXPECT_DOUBLE_EQ(rc::generation_at(a, carrier), g) << a << carrier;
    EXPECT_NEAR(sq3::current_functions::get_net_recombination(3, 1, 1, 2, "hl"), dark_octant - q * g,
                1e-12 * std::abs(dark_octant - q * g));
    const double box = 5e-9; // the interface node's box: half of each cell
    for (const char* carrier : {"el", "hl"})
        EXPECT_NEAR(rc::getintegratednetrate(3, 1, 1, carrier), dark_box - q * g * box,
                    1e-12 * std::abs(dark_box - q * g * box))
            << carrier;
}

// The generation of quantum states is a carrier's own: the profile of the
// selected electron state drives the electron equation, that of the hole
// state the hole equation. With profiles that differ node by node, each
// carrier's rate over a node's box moves by q times its own profile's
// generation there, and the two carriers' rates differ by q times the
// difference of the profiles (the recombination is the same for both).
TEST_F(Recombination, EachCarrierTakesTheGenerationOfItsOwnStates) {
    device({4}, 1.25, 0.15);
    model("mobility-model-constant", {silicon({"SRH"})});
    namespace qr = sq3::mod_quant_recombination;
    const double q = density_test::q, g = 4e26; // m^-3 s^-1
    sq3::physical_data::intrinsicdensityv.allocate({5}, q * 1e16);
    for (int a = 1; a <= 5; ++a)
        donors(a, 1e22);
    const double dark[] = {rc::getintegratednetrate(2, 1, 1, "el"), rc::getintegratednetrate(3, 1, 1, "el"),
                           rc::getintegratednetrate(4, 1, 1, "el")};
    // Nodes 2 .. 4 form quantum cluster 1, local nodes 1 .. 3.
    sq3::gitter::quantum_gridm.allocate({5, 1, 1}, 0);
    sq3::gitter::quantumreg_numm.allocate({5, 1, 1}, 0);
    for (int node = 2; node <= 4; ++node) {
        sq3::gitter::quantum_gridm(node, 1, 1) = 1;
        sq3::gitter::quantumreg_numm(node, 1, 1) = node - 1;
    }
    qr::number_of_rates = 1;
    qr::quant_rec.assign(1, sq3::quant_rec_type{});
    sq3::quant_rec_type& rate = qr::quant_rec[0];
    rate.quantum_region = 1;
    rate.netto_gen_rate = -g; // a net generation
    const double el_profile[] = {0.1, 0.7, 0.2}, hl_profile[] = {0.5, 0.2, 0.3};
    rate.profile_elv.allocate({3}, 0.0);
    rate.profile_hlv.allocate({3}, 0.0);
    for (int k = 1; k <= 3; ++k) {
        rate.profile_elv(k) = el_profile[k - 1];
        rate.profile_hlv(k) = hl_profile[k - 1];
    }
    sq3::poisson_control::classl = false;
    const bool on = rc::generation_on();
    sq3::poisson_control::classl = true;
    EXPECT_TRUE(on);
    // The rates at the nodes' addresses, taken in the quantum mode, where the
    // state generation applies; the recombination with the classical
    // densities of the fixture.
    const auto in_quantum_mode = [](auto f) {
        sq3::poisson_control::classl = false;
        const auto v = f();
        sq3::poisson_control::classl = true;
        return v;
    };
    const double box = 5e-9;
    for (int node = 2; node <= 4; ++node) {
        SCOPED_TRACE(node);
        const int a = sq3::gitter::addressm(node, 1, 1);
        const double g_el = in_quantum_mode([&] { return rc::generation_at(a, "el"); });
        const double g_hl = in_quantum_mode([&] { return rc::generation_at(a, "hl"); });
        EXPECT_NEAR(g_el, g * el_profile[node - 2], 1e-12 * g);
        EXPECT_NEAR(g_hl, g * hl_profile[node - 2], 1e-12 * g);
        const double r_el = in_quantum_mode([&] { return rc::getintegratednetrate(node, 1, 1, "el"); });
        const double r_hl = in_quantum_mode([&] { return rc::getintegratednetrate(node, 1, 1, "hl"); });
        EXPECT_NEAR(r_el - r_hl, -q * g * (el_profile[node - 2] - hl_profile[node - 2]) * box,
                    1e-9 * q * g * box);
        EXPECT_NEAR(r_el, dark[node - 2] - q * g * el_profile[node - 2] * box,
                    1e-9 * std::abs(dark[node - 2]) + 1e-9 * q * g * box);
    }
}

} // namespace
