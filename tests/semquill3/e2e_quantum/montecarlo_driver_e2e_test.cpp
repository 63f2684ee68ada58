// The Monte Carlo mobility driver on the Monte Carlo examples of the
// GaAs/AlGaAs well: the transcript of the driver (kept beside this test as
// golden copies) through the scattering tables up to the carrier ensemble,
// the table files, the files of the ensemble, the subband files of the
// k.p dispersion, and the closed-form mobilities of the "simple" mode. The k.p tables are
// checked against the k.p eigenvalues the same run prints: node (1, 1) of the
// table is k = 0, the [100] line reads the k-parallel point (1, 0) and the
// [110] line the point (1, 1).
#include "sq3_golden.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

class MonteCarloRun : public sq3_run_fixture {
  protected:
    MonteCarloRun() : sq3_run_fixture("e2e_montecarlo_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    static fs::path golden(const std::string& name) {
        return fs::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "e2e_quantum" / name;
    }
    // From the driver's first line to the warning box before the ensemble.
    static std::string driver_lines(const std::string& out) {
        const auto block =
            test_support::section(out, " Monte Carlo transport calculation of low field mobility...", "");
        return block.substr(0, block.find("\n melectron        = ") + 1);
    }
};

// The lists of eigenvalues the k.p solver prints, one per k-parallel point.
std::vector<std::vector<double>> printed_eigenvalues(const std::string& out) {
    std::vector<std::vector<double>> lists;
    const auto l = lines_of(out);
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        if (l[i] == " Eigenvalues (dir):") lists.push_back(numbers_of(l[i + 1]));
    return lists;
}

} // namespace

// Parabolic subbands with acoustic phonon scattering alone: the sizes of
// the analytic branch (one k node, the k step pi / 5.43 Angstrom), the
// material of the well centre, no subband files, the band set-up and the
// rate columns of the tables, the warning box and the stop at the carrier
// ensemble. The polar optical and impurity table files hold zeros; the
// subband acoustic file has a line per subband pair, (7, 7) with the rate
// 1.15 m0 kB T Xi^2 e0^2 F / (2 hbar^3 rho u^2) of the form factor F = 1e8
// 1/m that the driver gives parabolic subbands, computed apart from the
// program.
TEST_F(MonteCarloRun, ParabolicDispersionBuildsTheTablesAndRunsTheEnsemble) {
    const auto r = run(example("mc_parabolic_gaas_qw_1d.in"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(test_support::matches_golden(driver_lines(r.out), golden("mc_parabolic_driver.golden"),
                                             {.relative = 1e-12}));
    EXPECT_TRUE(has_line(r.out, " deltak           =   5785621829.8154573  [m]")) << r.out;
    EXPECT_TRUE(has_line(r.out, " ifullband        =            0  parabolicDisp")) << r.out;
    for (const char* line : {" melectron        =         1000", " niter            =         1000",
                             " naverstart       =          500", " naverstep        =           10",
                             " iterfield =            1"})
        EXPECT_TRUE(has_line(r.out, line)) << line;

    const fs::path mc = dir / "output" / "MonteCarlo";
    ASSERT_TRUE(fs::is_directory(mc));
    const std::pair<const char*, std::size_t> tables[] = {{"table_scattering_phonon_emission_cb.dat", 10},
                                                          {"table_scattering_phonon_emission_vb.dat", 10},
                                                          {"table_scattering_phonon_absorption_cb.dat", 10},
                                                          {"table_scattering_phonon_absorption_vb.dat", 10},
                                                          {"table_scattering_ionized_impurity.dat", 47}};
    for (const auto& [name, columns] : tables) {
        const auto lines = lines_of(read_file(mc / name));
        ASSERT_EQ(lines.size(), 250u) << name;
        for (const auto& line : lines) {
            const auto v = numbers_of(line);
            ASSERT_EQ(v.size(), columns) << name << ": " << line;
            EXPECT_GT(v[0], 0.0) << name;
            ASSERT_TRUE(std::all_of(v.begin() + 1, v.end(), [](double x) { return x == 0.0; }))
                << name << ": " << line;
        }
    }
    for (const char* name : {"table_scattering_acoustic_1st_cb.dat", "table_scattering_acoustic_vb.dat"})
        EXPECT_EQ(lines_of(read_file(mc / name)).size(), 250u) << name;
    const auto acoustic = lines_of(read_file(mc / "table_scattering_acoustic_2DHG.dat"));
    ASSERT_EQ(acoustic.size(), 1600u);
    const auto first = numbers_of(acoustic[0]);
    ASSERT_EQ(first.size(), 3u) << acoustic[0];
    EXPECT_EQ(first[0], 7.0);
    EXPECT_EQ(first[1], 7.0);
    const double m0 = 9.1093837015e-31, kb = 1.380649e-23, e0 = 1.602176634e-19, hbar = 1.054571817e-34;
    const double rate = 1.15 * m0 * kb * 300.0 * 49.0 * e0 * e0 * 1e8 /
                        (2.0 * std::pow(hbar, 3) * 5317.0 * 5240.0 * 5240.0) * 1e-15;
    EXPECT_NEAR(first[2], 1.593751e-3, 1e-6 * 1.593751e-3);
    EXPECT_NEAR(first[2], rate, 1e-6 * rate);
    // 20 progress blocks of three lines; the time is the simulated one [fs].
    const auto log = lines_of(read_file(mc / "statusMC.log"));
    ASSERT_EQ(log.size(), 60u);
    EXPECT_EQ(log[0], " Calculating mobility ...");
    EXPECT_EQ(log[1], " electric field iteration no. = 1 of 1");
    EXPECT_EQ(log[59],
              "iteration no. =     1000     particle no. =   1000     total time   =   0.200000E+04");
    const std::pair<const char*, std::size_t> results[] = {{"mobility10.dat", 5},
                                                           {"mobility11.dat", 4},
                                                           {"subband_energy.dat", 4},
                                                           {"subband_velocity_x.dat", 4},
                                                           {"subband_density.dat", 4}};
    for (const auto& [name, columns] : results) {
        const auto lines = lines_of(read_file(mc / name));
        ASSERT_EQ(lines.size(), 1u) << name;
        const auto v = numbers_of(lines[0]);
        ASSERT_EQ(v.size(), columns) << name << ": " << lines[0];
        EXPECT_EQ(v[0], 1.0) << name;
    }
    // Every carrier is in one of the three subbands: the densities sum to 1000.
    const auto density = numbers_of(lines_of(read_file(mc / "subband_density.dat"))[0]);
    EXPECT_NEAR(density[1] + density[2] + density[3], 1000.0, 1e-3);
    EXPECT_EQ(std::distance(fs::directory_iterator(mc), fs::directory_iterator()), 14);
}

// The k.p dispersion of the electron subbands on 3 by 3 nodes of the first
// quadrant: envelopes, form factors, dispersion, velocities, densities of
// states and the sheet density file.
TEST_F(MonteCarloRun, KpDispersionWritesTheSubbandTables) {
    const auto r = run(example("mc_kp_gaas_qw_1d.in"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(test_support::matches_golden(driver_lines(r.out), golden("mc_kp_driver.golden"),
                                             {.relative = 1e-6, .absolute = 1e-12}));
    EXPECT_EQ(lines_of(read_file(dir / "output" / "MonteCarlo" / "mobility10.dat")).size(), 1u);

    const auto eigenvalues = printed_eigenvalues(r.out);
    // The six points of the irreducible eighth: (0,0), (1,0), (1,1), ...
    ASSERT_EQ(eigenvalues.size(), 6u) << r.out;
    for (const auto& e : eigenvalues)
        ASSERT_EQ(e.size(), 2u);

    const fs::path mc = dir / "output" / "MonteCarlo";
    const double deltak = 3.14159265358979323846 / 5.43 / 3 * 1e10;
    struct line_case {
        const char* file;
        double k_per_line; // the abscissa of line j is j times this
        int point;         // k-parallel point of the second line
    };
    for (const line_case c :
         {line_case{"energy100.dat", deltak, 2}, {"energy110.dat", deltak * std::sqrt(2.0), 3}}) {
        SCOPED_TRACE(c.file);
        const auto rows = lines_of(read_file(mc / c.file));
        ASSERT_EQ(rows.size(), 2u);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const auto v = numbers_of(rows[j]);
            ASSERT_EQ(v.size(), 3u) << rows[j];
            EXPECT_NEAR(v[0], (j + 1) * c.k_per_line, 5e-6 * c.k_per_line);
            const auto& e = eigenvalues[j == 0 ? 0 : static_cast<std::size_t>(c.point - 1)];
            for (std::size_t b = 0; b < 2; ++b)
                EXPECT_NEAR(v[b + 1], e[b], 5e-6 * e[b]) << rows[j];
        }
    }
    // At k = 0 the [100] velocity is the forward difference to the next
    // node (reached through the mirrored table). The files carry six digits,
    // good to 5e-6 of each value.
    const auto e100 = lines_of(read_file(mc / "energy100.dat"));
    const auto v100 = lines_of(read_file(mc / "velocity_k100.dat"));
    ASSERT_EQ(v100.size(), 2u);
    const double forward = (numbers_of(e100[1])[1] - numbers_of(e100[0])[1]) / deltak;
    EXPECT_NEAR(numbers_of(v100[0])[1], forward, 2e-5 * forward);

    // Two rows per subband pair and the header.
    EXPECT_EQ(lines_of(read_file(mc / "form_factors1D_el.dat")).size(), 5u);
    const auto envelopes = lines_of(read_file(mc / "envelope_functions1D_el.dat"));
    ASSERT_EQ(envelopes.size(), 102u);
    for (const char* name : {"DOS_el.dat", "DOS_el_sum.dat", "DOS_el_norm.dat", "DOS_el_sum_norm.dat"})
        EXPECT_EQ(lines_of(read_file(mc / name)).size(), 602u) << name;

    // The reference energy of the sheet density is the table's k = 0 node.
    const auto dens = lines_of(read_file(mc / "dens_ns.dat"));
    ASSERT_GE(dens.size(), 2u);
    const auto shift = numbers_of(dens[1].substr(dens[1].find('=') + 1));
    ASSERT_EQ(shift.size(), 1u) << dens[1];
    EXPECT_NEAR(shift[0], -eigenvalues[0][0], 1e-12);
}

// Settings the driver cannot serve stop it with its message, before any
// table is written.
TEST_F(MonteCarloRun, UnservableSettingsStopTheDriver) {
    struct stop_case {
        const char* example;
        const char* from;
        const char* to;
        const char* message;
    };
    const stop_case cases[] = {
        {"mc_parabolic_gaas_qw_1d.in", "energy-dispersion                        = parabolic",
         "energy-dispersion = kp", " Error MonteCarlo: For k.p dispersion, kpL must be set to true."},
        {"mc_parabolic_gaas_qw_1d.in", "charge-carrier-type                      = electrons",
         "charge-carrier-type = holes",
         " Error MonteCarlo: no single-band states of the carrier in quantum cluster 1."},
        {"mc_kp_gaas_qw_1d.in", "charge-carrier-type                      = electrons",
         "charge-carrier-type = holes", " kp_chargeC must correspond to MCChargeC."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const auto r = run(replaced(example(c.example), c.from, c.to));
        EXPECT_EQ(r.status, 1) << r.out;
        // The message, then the carrier's and the dispersion's items and the cluster's models.
        const auto last = test_support::log_tail(r.out, 16);
        EXPECT_NE(std::find(last.begin(), last.end(), c.message), last.end()) << r.out;
        EXPECT_NE(std::find(last.begin(), last.end(), " Specifier: energy-dispersion"), last.end()) << r.out;
        EXPECT_EQ(last.back(), " Specifier: model-name") << r.out;
        EXPECT_FALSE(contains(r.out, "Call tables...")) << r.out;
    }
}

// The simple mode on the well: the closed-form acoustic and polar optical
// phonon mobilities of the electron gas (mass 0.067, 300 K, 10 nm, 1e11
// cm^-2) combined by Matthiessen's rule, and the line appended to the
// mobility table. Reference values: mu_po = |e| / (m m0 G) with G = N_LO
// k_LO e^2 / (8 hbar eps_p eps0), E_LO 0.03536 eV, eps 12.9 and 10.89;
// mu_ac = |e| / (m m0 G_ac) with G_ac = 3 m m0 kB T Xi^2 e^2 / (2 hbar^3 rho
// u^2 W), computed apart from the program.
TEST_F(MonteCarloRun, SimpleModeAppendsTheClosedFormMobilities) {
    const std::string input = example("mc_simple_gaas_qw_1d.in");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto l = lines_of(r.out);
    auto at = [&](const std::string& line) { return std::find(l.begin(), l.end(), line) - l.begin(); };
    const auto begin = at(" ============== BEGIN TEST ============");
    const auto end = at(" ============== END   TEST ============");
    const auto back = at(" RETURN because 'Monte-Carlo-transport = simple'.");
    EXPECT_LT(at(" Monte Carlo transport calculation of low field mobility..."), begin) << r.out;
    EXPECT_LT(begin, end) << r.out;
    EXPECT_LT(end, back) << r.out;
    EXPECT_LT(back, static_cast<std::ptrdiff_t>(l.size())) << r.out;
    EXPECT_TRUE(contains(r.out, " effective mass                 =   6.7000000000000004E-002  [m0]"))
        << r.out;

    const fs::path table = dir / "output" / "MonteCarlo" / "mobility_TemperatureSweep.dat";
    const auto rows = lines_of(read_file(table));
    ASSERT_EQ(rows.size(), 1u);
    // E20.9E3: two blanks, four of padding, a mantissa below 1.
    EXPECT_EQ(rows[0].substr(0, 22), "      0.300000000E+003");
    const std::vector<double> expected{300.0, 0.587547103, 0.0, 0.0, 9.42383884, 0.626614577, 0.0, 1e15};
    const auto values = numbers_of(rows[0]);
    ASSERT_EQ(values.size(), expected.size()) << rows[0];
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6 * expected[i]) << i;

    // A second run of the sweep appends its line.
    ASSERT_EQ(run(input).status, 0);
    EXPECT_EQ(lines_of(read_file(table)).size(), 2u);
}

// A mechanism without scattering has an infinite mobility, which the table
// carries as the number format writes it, and the run ends at exit 0: with
// every switch off the total (S = 0), with ionized-impurity scattering on and
// no remote impurities the remote-impurity column, with alloy scattering on
// and no alloy (x = 0) the alloy column, the total then taking the finite
// mobilities of the mechanisms switched on (those off are written 0) by
// Matthiessen's rule. Before, the runs ended at exit 1, their results taken
// for numbers that are not finite.
TEST_F(MonteCarloRun, SimpleModeWritesTheInfiniteMobilityOfAMechanismWithoutScattering) {
    const std::string shipped = example("mc_simple_gaas_qw_1d.in");
    const std::string all_off = replaced(replaced(shipped, " acoustic-phonon-scattering               = yes",
                                                  " acoustic-phonon-scattering               = no"),
                                         " polar-optical-phonon-scattering          = yes",
                                         " polar-optical-phonon-scattering          = no");
    const std::string impurities = replaced(shipped, " ionized-impurity-scattering              = no",
                                            " ionized-impurity-scattering              = yes");
    const std::string no_alloy = replaced(
        replaced(shipped, " alloy-scattering                         = no", " alloy-scattering = yes"),
        "xalloy = 0.3d0", "xalloy = 0d0");
    const struct {
        const std::string* input;
        int infinite; // the column (from 1) that holds "Infinity"
    } cases[] = {{&all_off, 2}, {&impurities, 3}, {&no_alloy, 7}};
    for (const auto& c : cases) {
        const auto r = run(*c.input);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(contains(r.out, "not finite")) << r.out;
        const auto rows =
            lines_of(read_file(dir / "output" / "MonteCarlo" / "mobility_TemperatureSweep.dat"));
        ASSERT_EQ(rows.size(), 1u);
        std::istringstream fields(rows[0]);
        std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
        ASSERT_EQ(words.size(), 8u) << rows[0];
        for (std::size_t i = 1; i < 7; ++i)
            EXPECT_EQ(words[i] == "Infinity", static_cast<int>(i) + 1 == c.infinite) << rows[0];
        if (c.infinite == 2) {
            for (std::size_t i = 2; i < 7; ++i)
                EXPECT_EQ(std::stod(words[i]), 0.0) << rows[0];
            EXPECT_TRUE(contains(r.out, " total mobility:              mu_total  =   Infinity  [m^2/Vs]"));
        } else {
            double s = 0;
            for (std::size_t i = 2; i < 7; ++i)
                if (const double mu = std::stod(words[i]); mu != 0.0) s += 1.0 / mu;
            EXPECT_NEAR(std::stod(words[1]), 1.0 / s, 1e-8 / s) << rows[0];
            // Without remote impurities the log's closed form says Infinity too
            // (it said NaN: 0 / 0 without a spacer).
            if (c.infinite == 3) {
                EXPECT_TRUE(contains(r.out,
                                     " Simplified closed form for remote impurities (low-dimensional "
                                     "semiconductors, eq. 9.69):\n                               mu        "
                                     "=   Infinity  [m^2/Vs]\n"))
                    << r.out;
            }
        }
        fs::remove_all(dir / "output");
    }
}

// Alloy scattering over the 501 points of the cluster: one file line per
// point, the mobility from the sum of the terms written there with the mass
// of the last point (0.0919, barrier), and Matthiessen's rule over the three
// mechanisms.
TEST_F(MonteCarloRun, SimpleModeAlloyScatteringSumsTheClusterPoints) {
    const auto r = run(replaced(example("mc_simple_gaas_qw_1d.in"),
                                " alloy-scattering                         = no", " alloy-scattering = yes"));
    ASSERT_EQ(r.status, 0) << r.out;
    // |E_Gamma(GaAs) - E_Gamma(AlAs)| of the barrier material at the first point.
    EXPECT_TRUE(contains(r.out, " alloy-disorder-scattering-potential =   1.05055404  [eV]")) << r.out;
    const fs::path mc = dir / "output" / "MonteCarlo";
    const auto info = lines_of(read_file(mc / "AlloyScatteringInfo.dat"));
    ASSERT_EQ(info.size(), 502u);
    double sum = 0.0, mass = 0.0;
    for (std::size_t l = 1; l < info.size(); ++l) {
        const auto v = numbers_of(info[l]);
        ASSERT_EQ(v.size(), 7u) << info[l];
        EXPECT_EQ(v[0], static_cast<double>(l));
        sum += v[6];
        mass = v[4];
    }
    EXPECT_EQ(mass, 0.0919);
    const double e = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34;
    const double rate = e * e * m0 * sum / (hbar * hbar * hbar);
    const auto line = numbers_of(lines_of(read_file(mc / "mobility_TemperatureSweep.dat")).at(0));
    ASSERT_EQ(line.size(), 8u);
    EXPECT_NEAR(line[6], e / (mass * m0 * rate), 1e-5 * line[6]);
    EXPECT_NEAR(1.0 / line[1], 1.0 / line[4] + 1.0 / line[5] + 1.0 / line[6], 1e-8 / line[1]);
}

// Settings the simple mode cannot serve stop the run with their message.
TEST_F(MonteCarloRun, SimpleModeStopsOnWhatItCannotServe) {
    struct stop_case {
        const char* example;
        const char* from;
        const char* to;
        std::vector<std::string> message; // the last lines of the output
    };
    const stop_case cases[] = {
        // The acoustic mobility divides by the well width, which has no default.
        {"mc_simple_gaas_qw_1d.in",
         " quantum-well-width                       = 10d0",
         "",
         {" Error MonteCarlo: 'Monte-Carlo-transport = simple' divides by 'quantum-well-width' of "
          "$Monte-Carlo:",
          " quantum-well-width =   0.0000000000000000",
          " Give it a positive value in the $Monte-Carlo block."}},
        // The k.p electron model has no single-band equation for the mass.
        {"mc_kp_gaas_qw_1d.in",
         " Monte-Carlo-transport                    = yes",
         " Monte-Carlo-transport = simple\n quantum-well-width = 10d0",
         {" Error MonteCarlo: This special case is not implemented so far."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const auto r = run(replaced(example(c.example), c.from, c.to));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(test_support::log_tail(r.out, c.message.size()), c.message) << r.out;
        EXPECT_FALSE(fs::exists(dir / "output" / "MonteCarlo" / "mobility_TemperatureSweep.dat"));
    }
}
