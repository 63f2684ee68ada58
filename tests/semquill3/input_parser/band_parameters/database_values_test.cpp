// The zincblende binaries of the shipped database against the relations
// their values must keep among themselves (valley degeneracies, the k.p sets
// derived from the Luttinger parameters and the Gamma gap), and the Gamma gap
// of GaP against the temperature law it was fitted to.
#include "band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include <cmath>

namespace {
class DatabaseValues : public BandFixture {};
} // namespace

// Each listed minimum of a conduction band (Gamma, L, X) is one full valley
// with two spin states, so the degeneracy is twice the number of minima (Si
// and Ge list their six Delta valleys); the strain splitting and the
// single-band models take the degeneracy of a minimum from that ratio.
// The k.p sets follow from the Luttinger parameters: L = -(g1 + 4 g2) - 1,
// M = -(g1 - 2 g2) - 1, N = -6 g3 (units hbar^2/2m0), and the 8x8 set takes
// away the conduction band's share E_P/E_g from L and N, E_g the 0 K Gamma
// gap; the Gamma mass then follows from 1/m = S + E_P (E_g + 2 D/3) /
// (E_g (E_g + D)).
TEST_F(DatabaseValues, ZincblendeValleysAndKpSetsAgree) {
    std::vector<std::pair<int, std::string>> binaries;
    for (const auto& m : database_materials())
        if (m.first == 1) binaries.push_back(m);
    load_database(binaries);
    ASSERT_EQ(sq3::material_models::binary_zb_dflt.size(), binaries.size());
    for (int n = 1; n <= static_cast<int>(binaries.size()); ++n) {
        const auto& r = sq3::material_models::binary_zb_dflt[static_cast<std::size_t>(n - 1)];
        SCOPED_TRACE(r.binary_type);
        ASSERT_EQ(sq3::num_cbands(n), 3);
        for (int b = 1; b <= 3; ++b)
            EXPECT_EQ(sq3::cb_degeneracy(n, b), 2 * sq3::num_cb_min(n, b)) << "band " << b;

        ASSERT_EQ(r.luttinger_parameters.size(), 5u);
        ASSERT_EQ(r.kp6x6_parameters.size(), 4u);
        ASSERT_EQ(r.kp8x8_parameters.size(), 6u);
        const double g1 = r.luttinger_parameters[0], g2 = r.luttinger_parameters[1],
                     g3 = r.luttinger_parameters[2];
        const double l = -(g1 + 4 * g2) - 1, m = -(g1 - 2 * g2) - 1, nn = -6 * g3;
        EXPECT_NEAR(r.kp6x6_parameters[0], l, 1e-9);
        EXPECT_NEAR(r.kp6x6_parameters[1], m, 1e-9);
        EXPECT_NEAR(r.kp6x6_parameters[2], nn, 1e-9);
        const double d = r.kp6x6_parameters[3];
        const double eg = r.conduction_band_energies[0] - r.valence_band_energies[0] - d / 3;
        const double ep = r.kp8x8_parameters[4], s = r.kp8x8_parameters[5];
        EXPECT_NEAR(r.kp8x8_parameters[0], l + ep / eg, 1e-8);
        EXPECT_NEAR(r.kp8x8_parameters[1], m, 1e-9);
        EXPECT_NEAR(r.kp8x8_parameters[2], nn + ep / eg, 1e-8);
        const double inverse_mass = s + ep * (eg + 2 * d / 3) / (eg * (eg + d));
        EXPECT_NEAR(inverse_mass * r.conduction_band_masses[0], 1, 5e-3);
    }
}

// E = 2.886 + 0.1081 [1 - coth(164 K / T)] eV (I. Vurgaftman, J. R. Meyer,
// L. R. Ram-Mohan, J. Appl. Phys. 89, 5815 (2001)): the Varshni pair of the
// database meets it within 1 meV at 300 K and within 10 meV from 1 to 300 K.
TEST_F(DatabaseValues, GaPGammaGapFollowsThePublishedLaw) {
    load_database({{1, "GaP"}});
    sq3::control_numeric::varshniparametersonl = true;
    const double dso = 0.08;
    const auto gap = [&](double t) {
        sq3::mod_global_parameters::lattice_temp = t;
        return sq3::cb_energy(1, 1, {}) - sq3::vb_energy(1, 1, {}) - dso / 3;
    };
    const auto law = [](double t) { return 2.886 + 0.1081 * (1 - 1 / std::tanh(164 / t)); };
    EXPECT_NEAR(law(300), 2.777, 5e-4);
    EXPECT_NEAR(gap(300), law(300), 1e-3);
    double worst = 0;
    for (int t = 1; t <= 300; ++t)
        worst = std::max(worst, std::abs(gap(t) - law(t)));
    EXPECT_LT(worst, 0.010);
}
