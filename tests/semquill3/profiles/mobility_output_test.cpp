// The mobility, drift-velocity and conductivity files of 1D devices and the
// mobility and conductivity fields of 2D and 3D devices.
#include "densities/densities.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "profiles/mobility_output.hpp"

#include "../current_block/transport_fixture.hpp"
#include "profile_text.hpp"

#include <filesystem>

using profile_test::numbers_of;
using transport_test::TransportDevice;
namespace mo = sq3::outputroutines;

namespace {

// A constant mobility of 8000 (el) and 400 (hl) cm^2/Vs at 300 K, or at
// 8000 and 400 halved by a field of 1e5 V/cm (SIMBA kind 1 with E0 = 1e5 V/cm).
transport_test::named_values field_halved() {
    transport_test::named_values v;
    for (const char* c : {"n-", "p-"}) {
        const std::string p(c);
        v[p + "alpha-doping"] = v[p + "alpha-E"] = v[p + "beta-E"] = v[p + "kappa-v"] = 1.0;
        v[p + "N-ref-doping"] = 1e18;
        v[p + "mu-min"] = p == "n-" ? 8000 : 400;
        v[p + "E0-saturation"] = v[p + "ET-perpendicular"] = 1e5;
        v[p + "T0-E-saturation"] = 300.0;
        v[p + "v0-saturation"] = 1e7;
    }
    return v;
}
const transport_test::named_values constant = {{"n-mu-lattice-temp", 8000}, {"p-mu-lattice-temp", 400}};

int count(const std::string& extension) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == extension) ++n;
    return n;
}

} // namespace

TEST_F(TransportDevice, OneDimensionalFilesWithAContactCell) {
    device({4});
    model("mobility-model-simba-1", {{"Si", "", field_halved()}});
    for (int a = 1; a <= 5; ++a)
        sq3::potentials::phiv(a) = 0.05 * (a - 1);
    // Cell 4 is a contact.
    sq3::poisson::poisson_clusterm.assign(1, {});
    sq3::poisson::poisson_clusterm[0].grid_pointsv = {4};
    sq3::poisson::num_poisson_clusters = 1;
    const auto r = run([] { mo::mobility_out("", 4); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto mob = lines("mobility1D_ind004.dat");
    const auto vd = lines("drift_velocity1D_ind004.dat");
    const auto sig = lines("conductivity1D_ind004.dat");
    ASSERT_EQ(mob.size(), 5u);
    ASSERT_EQ(vd.size(), 5u);
    ASSERT_EQ(sig.size(), 5u);
    EXPECT_EQ(mob[0], "position[nm]    mu_n[cm^2/Vs]      mu_p[cm^2/Vs]");
    EXPECT_EQ(sig[0], "position[nm]    sigma[Ohm^-1m^-1]  sigma_n[Ohm^-1m^-1] sigma_p[Ohm^-1m^-1]");
    for (int i = 1; i <= 3; ++i) {
        const auto m = numbers_of(mob[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(m[0], 5.0 * i - 2.5, 1e-9);
        EXPECT_NEAR(m[1], 4000, 1e-3);
        EXPECT_NEAR(m[2], 200, 1e-3);
        EXPECT_NEAR(numbers_of(vd[static_cast<std::size_t>(i)])[1], 4000 * 1e5, 1e3);
        const auto s = numbers_of(sig[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(s[1], s[2] + s[3], 1e-6 * s[1]) << i; // the total is the sum
        // sigma_n = |rho| mu with mu in m^2/Vs.
        const double rho_n = std::abs(sq3::densities::getdensity_for_materialgridpoint(i, "el"));
        EXPECT_NEAR(s[2], rho_n * 4000e-4, 1e-5 * rho_n * 4000e-4) << i;
    }
    // The contact cell: its position and zeros.
    for (const auto* f : {&mob, &vd, &sig}) {
        const auto v = numbers_of((*f)[4]);
        EXPECT_NEAR(v[0], 17.5, 1e-9);
        for (std::size_t k = 1; k < v.size(); ++k)
            EXPECT_EQ(v[k], 0.0);
    }
}

TEST_F(TransportDevice, NoCurrentClustersWriteNothing) {
    device({4});
    sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.clear();
    ASSERT_FALSE(run([] { mo::mobility_out(""); }).stopped());
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(TransportDevice, FieldsOfTwoAndThreeDimensions) {
    const struct {
        std::vector<int> cells;
        int fields;
        const char* first;
    } cases[] = {{{2, 3}, 7, "mobility_el2D_x_ind002.fld"}, {{2, 2, 2}, 9, "mobility_el3D_x_ind002.fld"}};
    for (const auto& c : cases) {
        for (const auto& e : std::filesystem::directory_iterator("."))
            std::filesystem::remove(e.path());
        device(c.cells);
        model("mobility-model-constant", {{"Si", "", constant}});
        const auto r = run([] { mo::mobility_out("", 2); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        EXPECT_EQ(count(".fld"), c.fields);
        EXPECT_TRUE(exists(c.first)) << c.first;
        // A homogeneous device at zero field: every edge, and so every cell,
        // has the model's constant mobility along each axis.
        for (const char* axis : {"x", "y"}) {
            const std::string base =
                std::string("mobility_hl") + (c.cells.size() == 2 ? "2D_" : "3D_") + axis;
            std::ifstream f(base + "_ind002.dat");
            int values = 0;
            for (double v; f >> v; ++values)
                EXPECT_NEAR(v, 400, 1e-9) << base;
            EXPECT_GT(values, 0) << base;
        }
    }
}
