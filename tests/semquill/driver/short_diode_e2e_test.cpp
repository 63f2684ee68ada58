// The 40 um silicon diode of short_diode.in end to end, with the default density floor and with a floor far
// below every density: the minority carriers of the neutral sides (about 1e4 cm^-3 in equilibrium) must
// not conduct as if they were denser, so the default floor gives the diode law of the lower one, and both
// contacts carry the same current at every bias, also where the holes carry it next to the biased p
// contact in level differences far below the rounding unit of the bias.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::interpolated;
using test_support::read_file;
using test_support::replaced;

namespace {

using Rows = std::vector<std::vector<double>>;

constexpr double Q = 1.60217653e-19;             // C
constexpr double KT = 1.3806505e-23 * 300 / Q;   // V
constexpr double MU_N = 1400, MU_P = 450;        // cm^2/Vs: the database's constant silicon mobilities
constexpr double P_SIDE = 20000, LENGTH = 40000; // nm
constexpr double CONTACT = 200;                  // nm: the contact cells at both ends

struct Step {
    double V, p, n; // bias (V), p and n contact currents (A/cm^2)
};

struct Diode {
    std::string name;
    test_support::SemquillRun run;
    std::vector<Step> steps;
};

// The fixture with its "minimum_density" line when floor is given (cm^-3).
Diode runDiode(const std::string& name, const std::string& floor) {
    std::string text = read_file(SEMQUILL_TEST_DATA_DIR "/semquill/driver/short_diode.in");
    if (!floor.empty())
        text = replaced(text, "    recombination_model { SRH = yes }\n",
                        "    recombination_model { SRH = yes }\n    minimum_density = " + floor + "\n");
    Diode d{name, test_support::runSemquillText("short_diode_" + name, text, "output/short_diode"), {}};
    for (const auto& row : d.run.rows("iv_characteristics.dat"))
        if (row.size() == 4) d.steps.push_back({row[0], row[2], row[3]});
    return d;
}

} // namespace

TEST(ShortDiode, DefaultFloorGivesTheDiodeLawAndBothContactsAgree) {
    const Diode runs[] = {runDiode("default", ""), runDiode("low_floor", "1e-6")};
    for (const Diode& d : runs) {
        const std::string& where = d.name;
        const std::string& out = d.run.r.out;
        ASSERT_EQ(d.run.r.status, 0) << where << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        ASSERT_EQ(d.steps.size(), 21u) << where;
        EXPECT_LT(std::abs(d.steps.front().p), 1e-12 * d.steps.back().p) << where;
        for (const Step& s : d.steps) {
            if (s.V < 0.02) continue;
            EXPECT_GT(s.p, 0) << where << " at " << s.V << " V";
            EXPECT_NEAR(s.p, -s.n, 1e-3 * std::abs(s.n)) << where << " at " << s.V << " V";
        }
    }
    const std::vector<Step>& J = runs[0].steps;
    ASSERT_EQ(J.size(), 21u);
    ASSERT_EQ(runs[1].steps.size(), 21u);
    const double ideality = (0.1 / KT) / std::log(J[20].p / J[16].p);
    std::printf("short diode: J(0.4 V) = %.6e, J(0.5 V) = %.6e A/cm^2, ideality %.4f; floor 1e-6: J(0.5 V) = "
                "%.6e A/cm^2\n",
                J[16].p, J[20].p, ideality, runs[1].steps[20].p);
    EXPECT_GE(ideality, 0.99);
    EXPECT_LE(ideality, 1.10);
    EXPECT_NEAR(J[20].p, runs[1].steps[20].p, 0.02 * runs[1].steps[20].p);

    // The short-diode law at 0.4 V with the run's intrinsic and majority densities: J = q ni^2 (D_n /
    // (p W_p) + D_p / (n W_n)) (exp(V / V_T) - 1), W the neutral widths between the depletion edges
    // (full depletion, eps_r 11.7) and the contacts' inner points. Within 3 %: the depletion edges are
    // approximate and the depletion region recombines a little.
    const auto& root = runs[0].run;
    const double ni = interpolated(root.rows("density_intrinsic.dat"), P_SIDE / 2); // cm^-3
    ASSERT_GT(ni, 5e9);
    ASSERT_LT(ni, 2e10);
    // The densities in 1e18 cm^-3, in the middle of each side.
    const Rows holes = root.rows("sweep_016/density_hole.dat");
    const Rows electrons = root.rows("sweep_016/density_electron.dat");
    const double p = interpolated(holes, P_SIDE / 2) * 1e18,
                 n = interpolated(electrons, (P_SIDE + LENGTH) / 2) * 1e18;
    ASSERT_GT(p, 0.9e16);
    ASSERT_GT(n, 0.9e16);
    const double V = J[16].V, eps = 11.7 * 8.854187817e-14;
    const double Vbi = KT * std::log(p * n / (ni * ni));
    const double depletion = std::sqrt(2 * eps * (Vbi - V) / Q * (1 / p + 1 / n)) * 1e7; // nm
    const double xp = depletion * n / (p + n), xn = depletion * p / (p + n);
    const double Wp = (P_SIDE - CONTACT - xp) * 1e-7, Wn = (LENGTH - P_SIDE - CONTACT - xn) * 1e-7; // cm
    const double law = Q * ni * ni * (MU_N * KT / (p * Wp) + MU_P * KT / (n * Wn)) * (std::exp(V / KT) - 1);
    std::printf("short diode: ni = %.6e cm^-3, J(0.4 V) / short-diode law = %.4f\n", ni, J[16].p / law);
    EXPECT_NEAR(J[16].p / law, 1, 0.03);
}
