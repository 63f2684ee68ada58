// The mobility models behind get_mobility_tensor: the selection by name,
// the parameter row of a point (carrier halves, alloys), the formulas
// against values worked out independently from the shipped Si parameters,
// the limits the models put on their inputs, and every stop.
#include "current_block/get_mobility_tensor.hpp"

#include "transport_fixture.hpp"

#include <cmath>

using transport_test::material_entry;
using transport_test::named_values;
using transport_test::TransportDevice;
namespace gm = sq3::get_mobility;

namespace {

// Only the perpendicular field.
gm::mobility_inputs perp(std::optional<double> field) {
    gm::mobility_inputs in;
    in.field_perp = field;
    return in;
}

class MobilityModels : public TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        device({4});
    }
    // The scalar of the tensor at cell 1, which must be isotropic.
    static double mu(const char* carrier, double field, double doping, const gm::mobility_inputs& in = {},
                     int cell = 1) {
        sq3::matrix3 t{};
        t[0][1] = 7.0;
        EXPECT_TRUE(gm::get_mobility_tensor(cell, carrier, field, doping, t, in));
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(t[a][b], a == b ? t[0][0] : 0.0);
        return t[0][0];
    }
    static void temperature(double t) { sq3::physical_data::temperaturev = t; }
};

// Every doping-dependent model against the Si parameters of the database.
TEST_F(MobilityModels, BulkModelsOfSi) {
    const double t4 = 400.0 / 300.0;
    model("mobility-model-constant", {{"Si", "Si"}});
    EXPECT_DOUBLE_EQ(mu("el", 1e5, 1e19), 1400.0);
    EXPECT_DOUBLE_EQ(mu("hl", 0, 0), 450.0);
    temperature(400);
    EXPECT_NEAR(mu("el", 0, 0), 681.9950054802455, 1e-9);
    EXPECT_NEAR(mu("hl", 0, 0), 238.97215129652207, 1e-9);

    temperature(300);
    model("mobility-model-arora", {{"Si", "Si"}});
    EXPECT_NEAR(mu("el", 0, 1.26e17), 88.0 + 1252.0 / 2, 1e-9); // N = N_0
    EXPECT_NEAR(mu("hl", 0, 2.35e17), 54.3 + 407.0 / 2, 1e-9);
    EXPECT_NEAR(mu("el", 0, 0), 88.0 + 1252.0, 1e-9);
    temperature(400); // undoped: mu_min t^a_min + mu_d t^a_d
    EXPECT_NEAR(mu("el", 0, 0), 88.0 * std::pow(t4, -0.57) + 1252.0 * std::pow(t4, -2.33), 1e-9);

    model("mobility-model-masetti", {{"Si", "Si"}});
    // Undoped holes: mu_L t^-gamma - mu_min2, the first and last terms vanish.
    EXPECT_NEAR(mu("hl", 0, 0), 470.5 * std::pow(t4, -2.2) - 0.0, 1e-9);
    // The electrons have no p_c: their first term is mu_min1 at every doping.
    EXPECT_NEAR(mu("el", 0, 0), 52.2 + 1417.0 * std::pow(t4, -2.5) - 52.2, 1e-9);
    temperature(300);
    const double n = 1e17; // worked out from the Masetti formula
    const double masetti_el =
        52.2 + (1417.0 - 52.2) / (1 + std::pow(n / 9.68e16, 0.68)) - 43.4 / (1 + std::pow(3.43e20 / n, 2.0));
    EXPECT_NEAR(mu("el", 0, n), masetti_el, 1e-9);

    model("mobility-model-minimos", {{"Si", "Si"}});
    // The two laws of the minimum mobility meet at 200 K.
    temperature(200);
    const double at200 = mu("el", 0, 1e60);
    temperature(200 - 1e-9);
    EXPECT_NEAR(mu("el", 0, 1e60), at200, 1e-9);
    EXPECT_NEAR(at200, 80.0 * std::pow(2.0 / 3.0, -0.45), 1e-6);
    temperature(150); // (2/3)^a_min (3/4)^a_min2 far above N_ref, mu_L t^-gamma undoped
    EXPECT_NEAR(mu("el", 0, 1e60), 100.24711063650412, 1e-6);
    EXPECT_NEAR(mu("el", 0, 0), 5720.0, 1e-9);
}

TEST_F(MobilityModels, SimbaKinds) {
    temperature(350);
    // At 350 K and 2e4 V/cm, N = 1e17 cm^-3, worked out from the SIMBA laws.
    const double expected[] = {449.29327328974045, 145.50022587916254, 242.7583266936595,
                               4132.343232106262,  315.20679446778445, 514.8373735971029};
    for (int kind = 0; kind <= 5; ++kind) {
        model("mobility-model-simba-" + std::to_string(kind), {{"Si", "Si"}});
        sq3::out::capture cap;
        EXPECT_NEAR(mu("el", 2e4, 1e17), expected[kind], 1e-9 * expected[kind]) << kind;
        // Over 1e4 V/cm the overshoot kinds warn and go on.
        const bool warns = kind == 3 || kind == 5;
        EXPECT_EQ(test_support::has_line(cap.str(), " E_field > 1*10^4 V/cm"), warns) << kind << cap.str();
        if (warns) {
            EXPECT_TRUE(
                test_support::has_line(cap.str(), " -> Check get_mobility_tensor for validity of SIMBA "
                                                  "model no. " +
                                                      std::to_string(kind) + "."));
        }
        // Exactly at 1e4 V/cm they do not.
        sq3::out::capture at_limit;
        mu("el", 1e4, 1e17);
        EXPECT_EQ(at_limit.str(), "") << kind;
        // No field: kinds 0 to 4 give mu_0 (kind 5 too, a_E being above 1).
        EXPECT_NEAR(mu("el", 0, 1e17), expected[0], 1e-9 * expected[0]) << kind;
    }
    // A critical field and a saturation velocity that are exactly 0 at 350 K
    // do not stop; without a field every kind still gives mu_0.
    const named_values zero_at_350 = {{"n-E0-saturation", 6400},
                                      {"n-temp-dependence-E", 128},
                                      {"n-v0-saturation", 1e7},
                                      {"n-temp-dependence-v", 2e5}};
    for (int kind = 0; kind <= 4; ++kind) {
        model("mobility-model-simba-" + std::to_string(kind), {{"Si", "Si", zero_at_350}});
        EXPECT_NEAR(mu("el", 0, 1e17), expected[0], 1e-9 * expected[0]) << kind;
    }
    // Kind 0 ignores the driving field.
    model("mobility-model-simba-0", {{"Si", "Si"}});
    EXPECT_EQ(mu("el", 1e6, 1e17), mu("el", 0, 1e17));
    // Only the "e" names reduce by the perpendicular field: 3 E_T halves the mobility.
    const double e_t = 64940.0;
    const double plain = mu("el", 0, 1e17, perp(3 * e_t));
    EXPECT_EQ(plain, mu("el", 0, 1e17));
    model("mobility-model-simba-0e", {{"Si", "Si"}});
    EXPECT_NEAR(mu("el", 0, 1e17, perp(3 * e_t)), plain / 2, 1e-12 * plain);
    EXPECT_NEAR(mu("el", 0, 1e17, perp(-3 * e_t)), plain / 2, 1e-12 * plain);
    EXPECT_EQ(mu("el", 0, 1e17), plain);
}

TEST_F(MobilityModels, SurfaceModels) {
    temperature(350);
    model("mobility-model-lom", {{"Si", "Si"}});
    // 1e17 cm^-3, 1e5 V/cm across and 1e3 V/cm along the current path.
    EXPECT_NEAR(mu("el", 1e3, 1e17, perp(1e5)), 384.5339785314014, 1e-9 * 384.5);
    // The perpendicular field is at least 100 V/cm, the doping at least 1e15 cm^-3.
    const double at100 = mu("el", 1e3, 1e17, perp(100.0));
    for (const std::optional<double> low :
         {std::optional<double>{}, std::optional<double>{50.0}, std::optional<double>{-1e5}})
        EXPECT_EQ(mu("el", 1e3, 1e17, perp(low)), at100);
    EXPECT_NE(mu("el", 1e3, 1e17, perp(100.5)), at100);
    EXPECT_EQ(mu("el", 1e3, 1e14, perp(1e5)), mu("el", 1e3, 1e15, perp(1e5)));
    EXPECT_EQ(mu("el", 1e3, -1e16, perp(1e5)), mu("el", 1e3, 1e16, perp(1e5)));
    // The saturation-velocity parameters are the only ones of the critical-field rows used.
    named_values other;
    other["n-alpha-E"] = -3;
    other["n-beta-E"] = 0;
    other["n-E0-saturation"] = 1e-9;
    model("mobility-model-lom", {{"Si", "Si", other}});
    EXPECT_NEAR(mu("el", 1e3, 1e17, perp(1e5)), 384.5339785314014, 1e-9 * 384.5);

    // A saturation velocity of exactly 0 does not stop; without a driving
    // field the mobility is the low-field one, which does not depend on it.
    const double low_field = mu("el", 0, 1e17, perp(1e5));
    model(
        "mobility-model-lom",
        {{"Si", "Si", {{"n-v0-saturation", 1e7}, {"n-temp-dependence-v", 2e5}, {"n-T0-v-saturation", 300}}}});
    EXPECT_EQ(mu("el", 0, 1e17, perp(1e5)), low_field);

    model("mobility-model-dar", {{"Si", "Si"}});
    const gm::mobility_inputs in{1e5, 1e17, 1.3e17, 2e16, 1e17};
    EXPECT_NEAR(mu("hl", 1e3, 1.2e17, in), 128.47587098528058, 1e-9 * 128.5);
    EXPECT_NEAR(mu("el", 1e3, 1.2e17, in), 326.2284898808707, 1e-9 * 326.2);
}

TEST_F(MobilityModels, AlloysInterpolateWithBowingAndTheCarriersTakeTheirHalves) {
    // Row 1 the alloy (its bowing values), rows 2 and 3 its x and 1 - x ends.
    material_entry alloy("Al(x)Ga(1-x)As", "", {{"n-mu-lattice-temp", 400}, {"p-mu-lattice-temp", 40}});
    alloy.ends = {2, 3};
    const std::vector<material_entry> rows = {
        alloy,
        {"AlAs", "", {{"n-mu-lattice-temp", 1000}, {"p-mu-lattice-temp", 100}}},
        {"GaAs", "", {{"n-mu-lattice-temp", 2000}, {"p-mu-lattice-temp", 300}}}};
    const struct {
        double x, el, hl;
    } cases[] = {{1.0, 1000, 100}, {0.0, 2000, 300}, {0.5, 1500 - 400 / 4.0, 200 - 40 / 4.0}};
    for (const auto& c : cases) {
        device({4}); // a fresh alloy profile
        model("mobility-model-constant", rows);
        name_material(1, "Al(x)Ga(1-x)As");
        alloy_content(1, c.x);
        EXPECT_NEAR(mu("el", 0, 0), c.el, 1e-9) << c.x;
        EXPECT_NEAR(mu("hl", 0, 0), c.hl, 1e-9) << c.x;
    }
    // The surface models refuse the alloy that the bulk models take.
    material_entry surface_alloy("Al(x)Ga(1-x)As", "Si");
    surface_alloy.ends = {2, 3};
    for (const char* surface : {"mobility-model-lom", "mobility-model-dar"}) {
        model(surface, {surface_alloy, {"AlAs", "Si"}, {"GaAs", "Si"}});
        const auto r = run([] {
            sq3::matrix3 t{};
            gm::get_mobility_tensor(1, "el", 0, 0, t, {1e5, 1e17, 1e17, 1e15, 1e15});
        });
        EXPECT_EQ(r.status, 1) << surface;
        EXPECT_EQ(r.out, " Error occured in module 'get_mobility'\n"
                         " alloys are not yet allowed for mobility model lobardi!!\n")
            << surface;
    }
}

// Which laws read the driving field: SIMBA in all its kinds and the two
// surface models; the bulk laws read the doping and the temperature alone.
TEST_F(MobilityModels, LawsThatReadTheField) {
    const struct {
        const char* model;
        bool reads;
    } laws[] = {
        {"mobility-model-constant", false}, {"mobility-model-arora", false},
        {"mobility-model-masetti", false},  {"mobility-model-minimos", false},
        {"mobility-model-simba-0", true},   {"mobility-model-simba-3e", true},
        {"mobility-model-simba-5", true},   {"mobility-model-lom", true},
        {"mobility-model-dar", true},
    };
    for (const auto& law : laws) {
        sq3::simple_drift_type r;
        r.mobility_modelc = law.model;
        sq3::mod_transport_models::simple_drift = {r};
        EXPECT_EQ(gm::mobility_reads_field(1), law.reads) << law.model;
    }
}

TEST_F(MobilityModels, NoTensorWithoutADriftDiffusionModel) {
    sq3::matrix3 t{};
    t[1][1] = 3.0;
    sq3::mod_current_model::current_model[0] = {"deactivated", 0};
    EXPECT_FALSE(gm::get_mobility_tensor(1, "el", 0, 0, t));
    EXPECT_EQ(t, sq3::matrix3{});
    t[1][1] = 3.0;
    sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.clear();
    EXPECT_FALSE(gm::get_mobility_tensor(1, "el", 0, 0, t));
    EXPECT_EQ(t, sq3::matrix3{});
}

TEST_F(MobilityModels, Stops) {
    const auto at = [](const char* carrier, const gm::mobility_inputs& in = {}) {
        return test_support::run_captured([&] {
            sq3::matrix3 t{};
            gm::get_mobility_tensor(1, carrier, 2e4, 1e17, t, in);
        });
    };
    struct stop_case {
        std::string model;
        named_values values;
        const char* carrier;
        std::string out, message;
    };
    const stop_case cases[] = {
        {"mobility-model-simba",
         {},
         "el",
         " Error get_mobility_tensor: Mobility model:mobility-model-simbanot implemented.\n"
         " The mobility model 'mobility-model-simba' is not implemented: the models are "
         "mobility-model-constant, "
         "-arora, -masetti, -minimos, -lom, -dar and -simba-0 .. -simba-5, -simba-0e .. -simba-5e.\n",
         ""},
        {"mobility-model-constant",
         {},
         "xl",
         " chargeC: xl not valid in subroutine MobilityModel_constant.\n",
         ""},
        {"mobility-model-minimos",
         {},
         "e",
         " chargeC: e not valid in subroutine MobilityModel_Minimos.\n",
         ""},
        {"mobility-model-simba-2", {}, "xl", " Error MobilityModel_SIMBA: chargeC xl not valid.\n", ""},
        {"mobility-model-lom", {}, "xl", " chargeC: xl not valid in module get mobility\n", ""},
        {"mobility-model-simba-1",
         {{"n-mu-min", 0}},
         "el",
         "",
         "ERROR in get_mobility_tensor: Parameter mu_min <=0 ! Not possible."},
        {"mobility-model-simba-1",
         {{"n-beta-E", -1}},
         "el",
         "",
         "ERROR in get_mobility_tensor: Parameter b_E <=0 ! Not possible."},
        {"mobility-model-simba-1",
         {{"n-ET-perpendicular", 0}},
         "el",
         "",
         "ERROR in get_mobility_tensor: Parameter ET_perp <=0 ! Not possible."},
        // At 300 K, E0(T) = E0 + 10 d_E at T0 = 310 K.
        {"mobility-model-simba-1",
         {{"n-T0-E-saturation", 310}, {"n-temp-dependence-E", -700}},
         "el",
         "",
         "Error MobilityModel_SIMBA: E0 < 0. Mobility parameters seem to be wrong."},
        {"mobility-model-simba-1",
         {{"n-T0-E-saturation", 310}, {"n-temp-dependence-v", -2e6}},
         "el",
         "",
         "Error MobilityModel_SIMBA: v0 < 0. Mobility parameters seem to be wrong."},
        {"mobility-model-lom",
         {{"p-acoust-C", 0}},
         "hl",
         "",
         "ERROR in get_mobility_tensor: Parameter acoust_C <=0 ! Not possible."},
        {"mobility-model-lom",
         {{"n-T0-v-saturation", -1}},
         "el",
         "",
         "ERROR in get_mobility_tensor: Parameter T0 <=0 ! Not possible."},
        {"mobility-model-lom",
         {{"n-T0-v-saturation", 400}, {"n-temp-dependence-v", -2e5}},
         "el",
         "",
         "Error MobilityModel_Lombardi: v0 < 0. Mobility parameters seem to be wrong."},
        {"mobility-model-dar",
         {{"n-acoust-B", 0}},
         "el",
         "",
         "ERROR in 'get_mobility_tensor: parameter acoust_B <=0 ! not possible"},
    };
    for (const auto& c : cases) {
        model(c.model, {{"Si", c.model == "mobility-model-simba" ? "" : "Si", c.values}});
        const auto r = at(c.carrier, {1e5, 1e17, 1e17, 1e15, 1e15});
        EXPECT_EQ(r.status, 1) << c.model;
        EXPECT_EQ(r.out, c.out) << c.model;
        EXPECT_EQ(r.message, c.message) << c.model;
    }
    // A material the model does not list.
    name_material(1, "GaAs");
    const struct {
        const char* model;
        const char* out;
    } unlisted[] = {
        {"mobility-model-arora",
         " Material: GaAs not specified in transport model.\n Error MobilityModel_Arora.\n"},
        {"mobility-model-simba-3e",
         " Material: GaAs not specified in transport model.\n Error MobilityModel_SIMBA.\n"},
        {"mobility-model-dar",
         " material: GaAs not specified in transport model\n Error occured in module 'get_mobility'\n"},
    };
    for (const auto& u : unlisted) {
        model(u.model, {{"Si", "Si"}});
        const auto r = at("el", {1e5, 1e17, 1e17, 1e15, 1e15});
        EXPECT_EQ(r.status, 1) << u.model;
        EXPECT_EQ(r.out, u.out) << u.model;
    }
    // The Darwish model without the densities of the 2D current equations.
    name_material(1, "Si");
    model("mobility-model-dar", {{"Si", "Si"}});
    const auto r = at("el", perp(1e5));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, "mobility-model-dar needs the carrier densities")) << r.out;
}

TEST(ConductivityFunctions, AbsoluteDensitiesAndZeroResistivity) {
    EXPECT_EQ(gm::calculateconductivity(-2, 3), 6);
    EXPECT_EQ(gm::calculatetotalconductivity(-2, 3, 4, -1), 2);
    EXPECT_EQ(gm::calculateresistivity(0), 0);
    EXPECT_EQ(gm::calculateresistivity(-4), -0.25);
}

} // namespace
