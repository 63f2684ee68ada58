// The density cache of the coupled system: what it holds in each mode and
// phase, the independence of its two caches, and every misuse.
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include "../current_block/transport_fixture.hpp"

using transport_test::TransportDevice;
namespace sc = sq3::shortcut_current;

namespace {

// Fixture for the density cache tests: on top of the transport device it gives five addresses a
// potential of their own. The caches and their flags are namespace-level state in
// shortcut_current, so a define in one step stays in force until the matching release.
class DensityCache : public TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        device({4}, 1.30, 0.10);
        // The potential rises from 0.02 at address 1 to 0.10 at address 5, so a density computed
        // with a neighbour's potential would not match. This has to follow device(), which sets up
        // what the loop writes to.
        for (int a = 1; a <= 5; ++a)
            sq3::potentials::phiv(a) = 0.02 * a;
    }
};

TEST_F(DensityCache, EveryModeHoldsItsQuantityAtEveryAddress) {
    namespace pd = sq3::pass_over_mod;
    // A previous potential shifts the densities outside the classical phase only.
    pd::potv_old.allocate({5}, -0.3);
    for (const bool classical : {true, false}) {
        sq3::poisson_control::classl = classical;
        const struct {
            const char* mode;
            const char* carrier;
            bool derivative;
        } modes[] = {{"density_n", "el", false},
                     {"density_p", "hl", false},
                     {"deriv_d_n", "el", true},
                     {"deriv_d_p", "hl", true}};
        for (const auto& m : modes) {
            sc::define_shortcut(m.mode);
            // A reference, not a copy: the allocated() check after the release must see the state
            // of the module's own vector.
            const auto& cache = m.derivative ? sc::short_deriv_densityv : sc::short_densityv;
            ASSERT_EQ(cache.extent(1), 5);
            for (int a = 1; a <= 5; ++a) {
                const double phi = sq3::potentials::phiv(a);
                // Outside the classical phase the shift is the potential minus the previous one,
                // phi - (-0.3); at address 1 that is 0.02 + 0.3 = 0.32.
                const double shift = classical ? 0.0 : phi + 0.3;
                const std::optional<std::string_view> kind =
                    classical ? std::optional<std::string_view>("class") : std::nullopt;
                const double expected =
                    m.derivative ? sq3::deriv_densities::deriv_density(a, phi, shift, m.carrier, kind)
                                 : sq3::densities::density(a, phi, shift, m.carrier, 0, 0, "BothSpin", kind);
                // Compared exactly, since the cache must hold the result of this very call. The
                // check against zero keeps two vanishing densities from passing as agreement.
                EXPECT_EQ(cache(a), expected) << m.mode << " " << a << " " << classical;
                EXPECT_NE(cache(a), 0.0);
                // The density modes hold the other carrier's densities beside.
                if (m.derivative) continue;
                // For density_n the main vector holds "el" and the one beside it "hl"; for
                // density_p they change places.
                const std::string_view other = std::string_view(m.carrier) == "el" ? "hl" : "el";
                ASSERT_TRUE(sc::short_other_densityv.allocated()) << m.mode;
                EXPECT_EQ(sc::short_other_densityv(a),
                          sq3::densities::density(a, phi, shift, other, 0, 0, "BothSpin", kind))
                    << m.mode << " " << a << " " << classical;
            }
            // The release takes the cache's name without a carrier, so "density" ends both
            // density_n and density_p. It must come before the next pass, because define_shortcut
            // refuses a cache whose flag is still set.
            sc::deallocate_shortcut(m.derivative ? "deriv_d" : "density");
            EXPECT_FALSE(cache.allocated());
            EXPECT_FALSE(sc::short_other_densityv.allocated()) << m.mode;
        }
    }
    EXPECT_FALSE(sc::use_densityl || sc::use_deriv_densityl);
}

TEST_F(DensityCache, TheTwoCachesAreIndependentAndMisuseStops) {
    sc::define_shortcut("density_n");
    sc::define_shortcut("deriv_d_p");
    EXPECT_TRUE(sc::use_densityl && sc::use_deriv_densityl);
    // The carrier belongs to the density cache alone: defining the derivative cache for "hl"
    // afterwards leaves it at "el".
    EXPECT_EQ(sc::short_density_carrier(), "el");
    // These calls run while both caches are in use. Even density_p is refused, as both carriers
    // share one density flag. The last two rows swap the names: "density" is valid only for a
    // release, "density_n" only for a definition.
    const struct {
        const char* call;
        const char* mode;
        const char* out;
    } misuse[] = {
        {"define", "density_n",
         " Error define_shortcut: 'use_densityL'  must be .FALSE. when 'define_shortcut' is called.\n"},
        {"define", "density_p",
         " Error define_shortcut: 'use_densityL'  must be .FALSE. when 'define_shortcut' is called.\n"},
        {"define", "deriv_d_n",
         " Error define_shortcut: 'use_deriv_densityL'  must be .FALSE. when 'define_shortcut' is called.\n"},
        {"define", "density", " Error define_shortcut: 'modeC' ill-defined.\n"},
        {"release", "density_n", " Error deallocate_shortcut: 'modeC' ill-defined.\n"},
    };
    for (const auto& m : misuse) {
        const auto r = run([&] {
            if (std::string_view(m.call) == "define")
                sc::define_shortcut(m.mode);
            else
                sc::deallocate_shortcut(m.mode);
        });
        EXPECT_EQ(r.status, 1) << m.mode;
        EXPECT_EQ(r.out, m.out) << m.mode;
    }
    // Neither cache was touched by the refused calls.
    EXPECT_TRUE(sc::use_densityl && sc::use_deriv_densityl);
    sc::deallocate_shortcut("density");
    sc::deallocate_shortcut("deriv_d");
    // Both caches have just been released, so a second release of either one must stop on its
    // flag.
    for (const char* mode : {"density", "deriv_d"}) {
        const auto r = run([&] { sc::deallocate_shortcut(mode); });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, std::string(" Error deallocate_shortcut: '") +
                             (mode == std::string_view("density") ? "use_densityL" : "use_deriv_densityL") +
                             "'  must be .TRUE. when 'deallocate_shortcut' is called.\n");
    }
    // A flag without its vector (or the other way round) is refused as well.
    sc::use_densityl = true;
    // With the flag set by hand the release gets past the flag check and stops at the missing
    // vector.
    EXPECT_EQ(run([] { sc::deallocate_shortcut("density"); }).out,
              " Error deallocate_shortcut: 'short_densityV'  must be allocated when 'deallocate_shortcut' is "
              "called.\n");
    sc::use_densityl = false;
    // The reverse case: the flag is off since the release above, so the definition stops at the
    // vector that is already there.
    sc::short_deriv_densityv.allocate({5}, 0.0);
    EXPECT_EQ(
        run([] { sc::define_shortcut("deriv_d_n"); }).out,
        " Error define_shortcut: 'short_deriv_densityV'  must not be allocated when 'define_shortcut' is "
        "called.\n");
}

} // namespace
