// End-to-end runs of the solar cell on the shipped example
// "solar_cell_si_1d.in": a 100 micrometre silicon pn cell under a flat
// spectrum of 1 W/(m^2 nm), absorbing 1e4 cm^-1 up to 1107 nm and nothing
// from 1108 nm, swept from short circuit to beyond open circuit. All light
// above the gap is absorbed (exp(-100) remains), so the quantum efficiencies
// are 1 there and the generation integral is the closed form of the photon
// flux above the gap; the short-circuit current is that integral less what
// recombines, and the open-circuit voltage is where the dark characteristic
// carries the short-circuit current.
#include "sq3_conservation_lines.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::numbers_of;

class solar_cell : public sq3_run_fixture {
  protected:
    solar_cell() : sq3_run_fixture("sq3_solar_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "solar_cell_si_1d.in");
    }

    test_support::run_result run_example(const std::string& input = example()) {
        const fs::path examples = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";
        for (const char* name : {"solar_flat_spectrum.dat", "si_absorption_step.dat"})
            test_support::write_file(dir / name, read_file(examples / name));
        return run(input);
    }

    // The rows (voltage of the swept contact in V, total current of the
    // swept contact in A/m^2) of the current-voltage characteristic.
    std::vector<std::pair<double, double>> characteristic() const {
        std::vector<std::pair<double, double>> r;
        const auto lines = lines_of(read_file(dir / "output" / "current" / "IV_characteristics1D_new.dat"));
        for (std::size_t k = 1; k < lines.size(); ++k)
            if (auto v = numbers_of(lines[k]); v.size() >= 8) r.emplace_back(v[0], v[6]);
        return r;
    }

    // The rows of numbers of an optics file, without its header.
    std::vector<std::vector<double>> rows(const std::string& name) const {
        std::vector<std::vector<double>> r;
        const auto lines = lines_of(read_file(dir / "output" / "optics" / name));
        for (std::size_t k = 1; k < lines.size(); ++k)
            if (auto v = numbers_of(lines[k]); !v.empty()) r.push_back(v);
        return r;
    }
};

TEST_F(solar_cell, LightGenerationQuantumEfficiencyAndResponse) {
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out;

    const auto qe = rows("QuantumEfficiency_sun0001.dat");
    ASSERT_EQ(qe.size(), 901u);
    for (const auto& row : qe) {
        ASSERT_EQ(row.size(), 3u);
        const double expected = row[0] < 1107.5 ? 1.0 : 0.0;
        EXPECT_NEAR(row[1], expected, 1e-4) << row[0]; // external
        EXPECT_NEAR(row[2], expected, 1e-4) << row[0]; // internal: nothing reflected or transmitted
    }

    // q * integral of the depth-integrated generation over the wavelengths.
    const double q = 1.602176634e-19, h = 6.62607015e-34, c = 299792458.0;
    const auto g = rows("GenerationRate_Wavelength_sun0001.dat");
    ASSERT_EQ(g.size(), 901u);
    double current = 0.0;
    for (std::size_t k = 0; k + 1 < g.size(); ++k)
        current += (g[k + 1][0] - g[k][0]) * (g[k][1] + g[k + 1][1]) / 2.0;
    current *= 1e18 * q;
    EXPECT_NEAR(current, 458.35, 0.003 * 458.35);
    double at_gap = NAN;
    for (const auto& row : rows("PhotoCurrent_BandGap_eV_sun0001.dat"))
        if (std::abs(row[0] - 1.12) < 1e-6) at_gap = row[1];
    EXPECT_LT(std::abs(current - at_gap), 0.003 * at_gap);
    // The closed form of the photon flux above the gap: q (l_g^2 - l_1^2) 1e9 / (2 h c).
    const double lambda_g = h * c / (1.12 * q) * 1e9;
    EXPECT_NEAR(q * (lambda_g * lambda_g - 300.0 * 300.0) * 1e-18 * 1e9 / (2.0 * h * c), 457.90, 0.01);

    // Spectral response q lambda / (h c) where the quantum efficiency is 1.
    for (const auto& row : rows("SpectralResponse_sun0001.dat"))
        if (row[0] == 800.0) {
            EXPECT_NEAR(row[1], q * 800e-9 / (h * c), 2e-6);
            EXPECT_NEAR(row[2], q * 800e-9 / (h * c), 2e-6);
        }

    // The depth profile decays as exp(-alpha z) over the first micrometres;
    // its first point lies at the illuminated surface, one per material
    // point (2 of 5 nm, 99 of 10 nm, 990 of 100 nm).
    const auto light = rows("GenerationRateLight_sun0001.dat");
    ASSERT_EQ(light.size(), 1091u);
    EXPECT_EQ(light[0][0], 0.0);
    EXPECT_NEAR(light[101][0], 1000.0, 1e-6);
    EXPECT_NEAR(light[101][1] / light[0][1], std::exp(-1.0), 1e-4); // 1 micrometre = 1/alpha
    for (const char* name : {"GenerationRateLight_AVS_sun0001.fld", "GenerationRateLight_AVS_eV_sun0001.fld"})
        EXPECT_TRUE(fs::exists(dir / "output" / "optics" / name)) << name;
}

// The figures of the solar-cell table after the sweep.
double table_value(const std::string& out, const std::string& label) {
    for (const auto& line : lines_of(out))
        if (line.starts_with(label)) return std::stod(line.substr(label.size()));
    ADD_FAILURE() << "no line " << label << "\n" << out;
    return NAN;
}

// The short-circuit current is the generation integral (458.35 A/m^2, the
// test above) less what recombines: some per cent, no more than a tenth; the
// open-circuit voltage is where the dark characteristic (the run without
// light) reaches the short-circuit current, which it does by the diode law of
// ideality 1; the fill factor and the efficiency follow from the point of
// maximum power.
TEST_F(solar_cell, CurrentVoltageSweepGivesTheCellFigures) {
    const auto r = run_example();
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, " Solar cell results")) << r.out;
    EXPECT_FALSE(contains(r.out, "Division by zero")) << r.out;
    EXPECT_FALSE(contains(r.out, "computed no current-voltage characteristic")) << r.out;
    const double i_sc = table_value(r.out, " short-circuit current:     I_sc  = ");
    const double u_oc = table_value(r.out, "  open-circuit voltage:     U_oc  = ");
    const double i_max = table_value(r.out, " current at maximum power:  I_max = ");
    const double u_max = table_value(r.out, " voltage at maximum power:  U_max = ");
    const double p_in = table_value(r.out, " incident power:            P_in  =                 ");
    const double eta = table_value(r.out, " ideal conversion efficiency: eta = P_max / P_in = ");
    const double ff = table_value(r.out, " fill factor:               FF    = ");
    const double generation = 458.35;
    EXPECT_LT(i_sc, -0.9 * generation);
    EXPECT_GT(i_sc, -generation);
    EXPECT_NEAR(p_in, 900.0, 1e-6);
    EXPECT_NEAR(ff, i_max * u_max / (i_sc * u_oc), 1e-5);
    EXPECT_NEAR(eta, 100.0 * std::abs(i_max * u_max) / p_in, 1e-5);
    EXPECT_GT(ff, 0.7);
    EXPECT_LT(ff, 0.9);
    // Short circuit is the first row, and the light current changes sign
    // once, in the step of U_oc.
    const auto lit = characteristic();
    ASSERT_EQ(lit.size(), 61u);
    EXPECT_EQ(lit.front().first, 0.0);
    EXPECT_NEAR(std::abs(lit.front().second), std::abs(i_sc), 1e-3 * std::abs(i_sc));

    // The dark characteristic: the same cell without the light.
    const auto dark = run_example(test_support::without_block(example(), "$optical-absorption"));
    ASSERT_EQ(dark.status, 0) << dark.out;
    EXPECT_FALSE(contains(dark.out, "Solar cell results")) << dark.out;
    const auto iv = characteristic();
    ASSERT_EQ(iv.size(), 61u);
    const double v_t = 1.380649e-23 * 300.0 / 1.602176634e-19;
    double at_i_sc = NAN;
    for (std::size_t k = 1; k < iv.size(); ++k) {
        const double v0 = std::abs(iv[k - 1].first), v1 = std::abs(iv[k].first);
        const double j0 = std::abs(iv[k - 1].second), j1 = std::abs(iv[k].second);
        // Ideality 1 from 0.4 V to 0.56 V: the current grows by e per
        // thermal voltage (above, high injection sets in).
        if (v0 >= 0.4 - 1e-9 && v1 <= 0.56 + 1e-9) {
            EXPECT_NEAR(std::log(j1 / j0) * v_t / (v1 - v0), 1.0, 0.03) << v0;
        }
        if (std::isnan(at_i_sc) && j0 < std::abs(i_sc) && j1 >= std::abs(i_sc))
            at_i_sc = v0 + (v1 - v0) * std::log(std::abs(i_sc) / j0) / std::log(j1 / j0);
    }
    ASSERT_FALSE(std::isnan(at_i_sc));
    // The diode law J_0 (exp(U / V_T) - 1) with J_0 of the dark current at 0.45 V.
    double j_045 = NAN;
    for (const auto& [v, j] : iv)
        if (std::abs(std::abs(v) - 0.45) < 1e-9) j_045 = std::abs(j);
    const double j_s = j_045 / std::expm1(0.45 / v_t);
    EXPECT_NEAR(v_t * std::log1p(std::abs(i_sc) / j_s), at_i_sc, 2e-3);
    // U_oc is the middle of its 10 mV step.
    EXPECT_NEAR(u_oc, at_i_sc, 0.005 + 1e-3);
}

// The light reaches every path of the current equations: the box
// equations of the block iteration's band solve and of the coupled Newton
// take the net rate less the light's generation, as the integration does,
// and carry its short-circuit current within 1 % (the box equations' face
// densities, the mean of their two ends, put them 0.26 % below it); before,
// both carried the dark current, 7e-18 A/cm^2 at short circuit, with exit 0.
// The short circuit is measured although its contacts share their voltage.
// With a current-Poisson bound of 1d-3 the integration ended with exit 0 and
// +7.48e-3 A/cm^2 at -0.56 V where the converged run gives -0.89e-3 (the
// sign flipped); the step is reported now, and every step that is not
// carries the converged current within 1e-3.
TEST_F(solar_cell, EveryPathTakesTheLightAndItsChecksMeasureEveryStep) {
    const std::string swept = " step-size = -0.01d0  number-of-steps = 60";
    const std::string shortened =
        test_support::replaced(example(), swept, " step-size = -0.25d0  number-of-steps = 2");
    const auto with = [&](const std::string& controls) {
        return test_support::replaced(shortened, " current-poisson-method = block-iterative\n",
                                      " current-poisson-method = block-iterative\n" + controls);
    };
    const auto integrated = run_example(shortened);
    ASSERT_EQ(integrated.status, 0) << test_support::ending(integrated.out, 20);
    const auto reference = test_support::step_currents_of(integrated.out).total;
    ASSERT_EQ(reference.size(), 3u);
    // 42.94 mA/cm^2 at short circuit: 94 % of the generation integral.
    EXPECT_LT(reference[0], 0.99 * 45.835e-3);
    EXPECT_GT(reference[0], 0.9 * 45.835e-3);
    for (const std::string& controls : {std::string(" current-poisson-method = couple-all-true\n"),
                                        std::string(" current-problem = solve-for-fermi-LAPACK\n")}) {
        SCOPED_TRACE(controls);
        const auto r = run_example(with(controls));
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 20);
        const auto current = test_support::step_currents_of(r.out).total;
        ASSERT_EQ(current.size(), 3u);
        EXPECT_NEAR(current[0], reference[0], 0.01 * reference[0]);
        const auto records = test_support::conservation_records(r.out);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_TRUE(contains(records[0].checks, " moves a contact current by ")) << records[0].checks;
        // The cell's figures are evaluated on the integrated equations'
        // characteristic: where the band solve gave the currents, the note
        // says so and names it (it said that no characteristic was computed).
        const bool band = contains(controls, "LAPACK");
        EXPECT_EQ(has_line(r.out,
                           " Note: these figures are evaluated on the current-voltage characteristic of "
                           "the integrated current equations ('current-problem = integrate-current' in "
                           "1D);"),
                  band);
        EXPECT_EQ(has_line(r.out, " this run solved them with 'current-problem = solve-for-fermi-LAPACK', so "
                                  "these figures are not the cell's."),
                  band);
        EXPECT_FALSE(contains(r.out, "computed no current-voltage characteristic"));
    }

    const auto converged = run_example();
    ASSERT_EQ(converged.status, 0) << test_support::ending(converged.out, 20);
    const auto twin = test_support::step_currents_of(converged.out);
    const auto loose = run_example(test_support::replaced(
        example(), " current-poisson-method = block-iterative\n",
        " current-poisson-method = block-iterative\n current-poisson-residual = 1d-3\n"));
    EXPECT_EQ(loose.status, 1);
    const auto r = test_support::step_currents_of(loose.out);
    ASSERT_EQ(r.total.size(), 61u);
    ASSERT_EQ(twin.total.size(), 61u);
    EXPECT_NE(std::find(r.unconverged.begin(), r.unconverged.end(), 56), r.unconverged.end());
    for (std::size_t s = 0; s < r.total.size(); ++s)
        if (std::find(r.unconverged.begin(), r.unconverged.end(), static_cast<int>(s)) ==
            r.unconverged.end()) {
            EXPECT_NEAR(r.total[s], twin.total[s], 1e-3 * std::abs(twin.total[s])) << "step " << s;
        }
}

// A GaAs cell of 5 micrometres made from the example (the light absorbed up
// to 873 nm, the gap; 20 mV steps up to 1.1 V). The block iteration's
// low-bias steps may end at its iteration limit and be listed (steps 0-6
// under the kernels tried, and 9 under some), the coupled Newton's converge:
// the table of the figures names, after its closing line, each figure taken
// from a listed step (short circuit at step 0, the maximum-power point at
// U_max, the two steps of the current's sign change around U_oc) and says
// that they are not converged; where none of those steps is listed it adds
// nothing. Before, the table gave I_sc of an unconverged step 0 without a
// word, and the listing came some forty lines after it.
TEST_F(solar_cell, TableNamesItsFiguresFromListedSteps) {
    std::string cell = example();
    const auto all = [&cell](const std::string& from, const std::string& to) {
        ASSERT_NE(cell.find(from), std::string::npos) << from;
        for (auto p = cell.find(from); p != std::string::npos; p = cell.find(from, p + to.size()))
            cell.replace(p, from.size(), to);
    };
    all("100000d0", "5000d0");
    all("99900d0", "4900d0");
    all("= Si", "= GaAs");
    all(" x-nodes        = 1   98   989", " x-nodes        = 1   98   39");
    all("si_absorption_step.dat", "gaas_absorption_step.dat");
    all("step-size = -0.01d0  number-of-steps = 60", "step-size = -0.02d0  number-of-steps = 55");
    const std::string block = " current-poisson-method = block-iterative";
    for (const std::string& method : {block, std::string(" current-poisson-method = couple-all-true")}) {
        SCOPED_TRACE(method);
        test_support::write_file(dir / "gaas_absorption_step.dat",
                                 "wavelength[nm] absorption[1/cm]\n300 1e4\n873 1e4\n874 0\n1200 0\n");
        const auto r = run_example(test_support::replaced(cell, block, method));
        const std::vector<int> listed = test_support::step_currents_of(r.out).unconverged;
        ASSERT_EQ(r.status, listed.empty() ? 0 : 1) << test_support::ending(r.out, 20);
        const auto is_listed = [&listed](int step) {
            return std::find(listed.begin(), listed.end(), step) != listed.end();
        };

        // The steps of the figures, from the table and the characteristic.
        const double u_oc = table_value(r.out, "  open-circuit voltage:     U_oc  = ");
        const double u_max = table_value(r.out, " voltage at maximum power:  U_max = ");
        const auto iv = characteristic();
        ASSERT_EQ(iv.size(), 56u);
        const int maximum = static_cast<int>(std::lround(u_max / 0.02));
        const int later = static_cast<int>(std::lround(u_oc / 0.02 + 0.5)), earlier = later - 1;
        ASSERT_TRUE(earlier >= 0 && later < 56) << u_oc;
        EXPECT_LT(iv[static_cast<std::size_t>(earlier)].second * iv[static_cast<std::size_t>(later)].second,
                  0.0);

        std::vector<std::string> want, inputs;
        if (is_listed(0)) {
            want.emplace_back("   I_sc: bias step 0");
            inputs.emplace_back("I_sc");
        }
        if (is_listed(earlier) || is_listed(later)) {
            const std::string e = std::to_string(earlier), l = std::to_string(later);
            want.push_back("   U_oc: the current changes sign between bias steps " + e + " and " + l + "; " +
                           (is_listed(earlier) && is_listed(later)
                                ? std::string("neither converged")
                                : "step " + (is_listed(earlier) ? e : l) + " did not converge"));
            inputs.emplace_back("U_oc");
        }
        if (is_listed(maximum)) {
            want.push_back("   I_max, U_max, P_max, P_solar and eta: bias step " + std::to_string(maximum));
            inputs.insert(inputs.end(), {"I_max", "U_max"});
        }
        if (!want.empty()) {
            std::string from;
            for (const std::string& name : inputs)
                from += (from.empty() ? "" : name == inputs.back() ? " and " : ", ") + name;
            want.insert(want.begin(),
                        " Warning SolarCellFeatures: figures of this table come from bias steps "
                        "whose current-Poisson iteration did NOT converge:");
            want.push_back("   FF: from " + from + " above");
            want.emplace_back(" These figures are not converged; the end of the run lists those steps.");
        }

        // The table as it was, then those lines up to the blank line after it.
        const auto lines = lines_of(r.out);
        const auto title = std::find(lines.begin(), lines.end(), " Solar cell results");
        ASSERT_GE(lines.end() - title, 16) << r.out;
        EXPECT_TRUE(title[2].starts_with(" short-circuit current:     I_sc  = ")) << title[2];
        EXPECT_EQ(
            title[13],
            " They are only correct if a lot of voltage steps have been used (i.e. a high resolution).");
        EXPECT_EQ(title[14], " " + std::string(88, '*'));
        auto end = title + 15;
        while (end != lines.end() && end->find_first_not_of(' ') != std::string::npos)
            ++end;
        EXPECT_EQ(std::vector<std::string>(title + 15, end), want)
            << "steps listed: " << testing::PrintToString(listed);
    }
}

// Without a current-voltage characteristic (no current equations) the run
// still prints the fill factor's division message and the table, of zeros,
// and after the table a note that says that no characteristic was computed.
TEST_F(solar_cell, NoCharacteristicPrintsTheTableAndANote) {
    std::string in = example();
    for (const char* block : {"$voltage-sweep", "$current-regions", "$current-cluster", "$current-models",
                              "$simple-drift-models", "$output-current-data"})
        in = test_support::without_block(in, block);
    in = test_support::replaced(in, " flow-scheme        = 4", " flow-scheme        = 1");
    const auto r = run_example(in);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "output" / "optics" / "GenerationRateLight_sun0001.dat"));
    const std::string stars = " " + std::string(88, '*');
    const auto lines = lines_of(r.out);
    // The fill factor's message comes right before the table.
    const std::vector<std::string> table = {
        " I_ShortCircuit =   0.0000000000000000  = 0.  ==> Division by zero!!!", stars, " Solar cell results",
        stars};
    const auto found = std::search(lines.begin(), lines.end(), table.begin(), table.end());
    ASSERT_NE(found, lines.end()) << r.out;
    const auto head = found + 1;
    ASSERT_GE(lines.end() - head, 18) << r.out;
    EXPECT_EQ(head[3], " short-circuit current:     I_sc  =         0.000000 [A/m^2]  (photo current: It "
                       "increases with smaller band gap.)");
    EXPECT_EQ(head[11], " fill factor:               FF    =         0.000000");
    EXPECT_EQ(head[15], stars);
    EXPECT_EQ(head[16],
              " Note: this run computed no current-voltage characteristic, so these figures are not "
              "the cell's.");
    EXPECT_EQ(head[17], " The characteristic needs a two-contact device in one dimension with its current "
                        "equations solved.");
}

} // namespace
