// Runs the built program on the shipped GaAs pn junction and on variants of
// it: the voltage-sweep loops, the step sequence with its output and the
// dispatch over the flow-scheme number, checked from what the run prints,
// the files it writes and how it ends.
#include "sq3_output_files.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::columns;
using test_support::value_at;

namespace {

std::string pn_junction() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_gaas_1d.in");
}

// The example with another flow-scheme number.
std::string with_scheme(const std::string& scheme) {
    std::string in = pn_junction();
    const std::string key = "flow-scheme        = 4";
    const auto at = in.find(key);
    EXPECT_NE(at, std::string::npos);
    in.replace(at, key.size(), "flow-scheme = " + scheme);
    return in;
}

// Index of the first line equal to `l` after `from`, or the number of lines.
long find_line(const std::vector<std::string>& lines, const std::string& l, long from = 0) {
    return std::find(lines.begin() + from, lines.end(), l) - lines.begin();
}

class LoopsRun : public sq3_run_fixture {
  protected:
    LoopsRun() : sq3_run_fixture("e2e_loops_") {}
    fs::path band() const { return dir / "output" / "band_structure"; }
};

} // namespace

TEST_F(LoopsRun, PnJunctionRunsTheClassicalStepAndWritesItsResults) {
    const auto r = run(pn_junction());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    long at = 0;
    for (const std::string l :
         {" main: flow-scheme =            4",
          " main: Calculate nonlinear Poisson equation (no quantum mechanics!).",
          " main: flow-scheme part finished.", " main: Output of integrated density done.",
          " main: Now output...", " main: Output done.", " Thank you for using semquill3!"}) {
        const long next = find_line(lines, l, at);
        ASSERT_LT(next, static_cast<long>(lines.size())) << "missing or out of order: " << l << "\n" << r.out;
        at = next;
    }
    // Built-in potential across the junction and the peak field at the
    // metallurgical junction, from the depletion approximation with
    // NA = ND = 1e17 cm^-3 in GaAs at 300 K.
    const auto phi = columns(band() / "potential1D.dat");
    EXPECT_NEAR(value_at(phi, 1500.0) - value_at(phi, 500.0), 1.2815, 1e-3);
    double e_max = 0;
    for (const auto& [x, e] : columns(band() / "electric_field1D.dat"))
        e_max = std::max(e_max, std::abs(e));
    EXPECT_NEAR(e_max * 1e-5, 131.3, 0.01 * 131.3); // V/m -> kV/cm
    EXPECT_FALSE(fs::exists(dir / "output" / "sweep_index_to_voltage1D.dat"));
}

TEST_F(LoopsRun, FlowSchemesEndAsTheirModeSays) {
    struct row {
        std::string scheme;
        int status;
        std::string mode_line; // the line after the flow-scheme number
        std::string last_line; // the last line of a run that ends before the closing lines
    };
    for (const row& c : std::vector<row>{
             {"0", 0, " main: Do nothing.", ""},
             {"5", 0, " main: Do nothing.", ""},
             {"3", 0, " main: Calculate eigenstates (Schroedinger equation).", ""},
             {"10", 0, " main: Transmission via CBR", ""},
             {"60", 0, " Tight-binding: Calculate band structure E(kx,ky,kz).", ""},
             {"11", 0, " -----------------------------------------------------------------------",
              "    (==> This is the SYSTEM time for the whole output.)"},
             {"13", 1, " Error main: flow-scheme = 13 writes one line per step of a temperature sweep,",
              "            but no temperature sweep is active: set 'temperature-sweep-active = yes' in "
              "$global-parameters."},
             {"20", 0, " main: The electrostatic potential is calculated as specified in input file.", ""},
             {"21", 0, " main: The electrostatic potential is assumed to be constant.", ""},
             {"111", 0, " main: Special feature: Output of post-processing of results done.",
              " main: Program ends successfully."},
             {"30", 1, " main: Electrolyte", "             Keyword: $electrolyte"},
             {"33", 1, " main: Buffer", "             Keyword: $electrolyte"},
             {"702", 1, " main: ",
              "             but no voltage sweep is defined (keyword $voltage-sweep, sweep-number = 1)."},
             // The modes pin quantum clusters 1 and 2 and region clusters 1, 2
             // and 6, which this device does not have: the stop of the cluster
             // is followed by the flow scheme's clusters and line.
             {"703", 1, " main: Cheat Fermi (QV)", " Specifier: flow-scheme"},
             {"704", 1, " main: ", " Specifier: flow-scheme"},
             // The potential of the background charges is solved, then the
             // mode's parameter file is missing from the output directory.
             {"710", 1, " main: CBR (ext. voltage sweep) (QV)",
              "             Looked for it in the output directory: " +
                  (fs::canonical(dir) / "output").string()},
             // The stop is followed by the line of the flow scheme.
             {"9999", 1, " Error main: This flow-scheme number is not implemented yet:         9999",
              " Specifier: flow-scheme"},
         }) {
        SCOPED_TRACE("flow-scheme " + c.scheme);
        fs::remove_all(dir / "output");
        const auto r = run(with_scheme(c.scheme));
        EXPECT_EQ(r.status, c.status) << r.out;
        const auto lines = lines_of(r.out);
        const long scheme_line =
            find_line(lines, " main: flow-scheme =" + std::string(13 - c.scheme.size(), ' ') + c.scheme);
        ASSERT_LT(scheme_line + 1, static_cast<long>(lines.size())) << r.out;
        EXPECT_EQ(lines[static_cast<std::size_t>(scheme_line + 1)], c.mode_line);
        if (c.status == 0 && c.last_line.empty()) {
            EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
            // In equilibrium and without a field the potential is the
            // built-in one, whether the mode solved the Poisson equation or not.
            const auto phi = columns(band() / "potential1D.dat");
            EXPECT_NEAR(value_at(phi, 1500.0) - value_at(phi, 500.0), 1.2815, 1e-3);
        } else {
            EXPECT_EQ(test_support::printed_line(test_support::log_tail(r.out, 1), -1), c.last_line);
            EXPECT_FALSE(has_line(r.out, " main: flow-scheme part finished."));
        }
    }
}

TEST_F(LoopsRun, VoltageSweepsWriteOutputEveryNthStep) {
    struct row {
        std::string sweeps;
        std::vector<int> written, ignored;
        std::vector<std::string> table;
    };
    const std::string one = " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
                            "  step-size = 0.1d0  number-of-steps = 4  data-out-every-nth-step = 2\n";
    const std::string two = " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
                            "  step-size = 0.1d0  number-of-steps = 1  data-out-every-nth-step = 1\n"
                            " sweep-number = 2  sweep-active = yes  poisson-cluster-number = 1"
                            "  step-size = -0.1d0  number-of-steps = 2  data-out-every-nth-step = 2\n";
    for (const row& c : std::vector<row>{
             {one,
              {0, 2, 4},
              {1, 3},
              {"             0  0.000000E+00 ", "             1  0.100000E+00 ",
               "             2  0.200000E+00 ", "             3  0.300000E+00 ",
               "             4  0.400000E+00 "}},
             {two,
              {0, 2, 3},
              {1, 4, 5},
              {"             0  0.000000E+00  0.000000E+00 ", "             1  0.000000E+00 -0.100000E+00 ",
               "             2  0.000000E+00 -0.200000E+00 ", "             3  0.100000E+00  0.000000E+00 ",
               "             4  0.100000E+00 -0.100000E+00 ", "             5  0.100000E+00 -0.200000E+00 "}},
         }) {
        SCOPED_TRACE(c.sweeps);
        fs::remove_all(dir / "output");
        const auto r = run(pn_junction() + "\n$voltage-sweep\n" + c.sweeps + "$end_voltage-sweep\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        for (int s : c.written) {
            EXPECT_TRUE(
                has_line(r.out, " main: Output done for sweep step =            " + std::to_string(s)));
            char name[32];
            std::snprintf(name, sizeof name, "potential1D_ind%03d.dat", s);
            EXPECT_TRUE(fs::exists(band() / name)) << name;
        }
        for (int s : c.ignored) {
            EXPECT_TRUE(
                has_line(r.out, " main: Output ignored for sweep step =            " + std::to_string(s)));
            char name[32];
            std::snprintf(name, sizeof name, "potential1D_ind%03d.dat", s);
            EXPECT_FALSE(fs::exists(band() / name)) << name;
        }
        EXPECT_EQ(lines_of(read_file(dir / "output" / "sweep_index_to_voltage1D.dat")), c.table);
    }
}

TEST_F(LoopsRun, AppliedVoltageReachesThePoissonStep) {
    // Reverse bias of 0.4 V on the n side: the potential step grows by it.
    const auto r = run(pn_junction() +
                       "\n$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
                       "  step-size = 0.2d0  number-of-steps = 2\n$end_voltage-sweep\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto at0 = columns(band() / "potential1D_ind000.dat");
    const auto at2 = columns(band() / "potential1D_ind002.dat");
    const double step0 = value_at(at0, 1995.0) - value_at(at0, 5.0);
    const double step2 = value_at(at2, 1995.0) - value_at(at2, 5.0);
    EXPECT_NEAR(std::abs(step2 - step0), 0.4, 1e-3);
}

namespace {

std::string with_doping_sweep() {
    std::string in = pn_junction();
    const std::string key = "doping-function-number = 2  impurity-number = 1  doping-concentration = 0.1d0";
    const auto at = in.find(key);
    EXPECT_NE(at, std::string::npos);
    in.insert(
        at + key.size(),
        "  doping-sweep-active = yes  doping-sweep-step-size = 0.05d0  doping-sweep-number-of-steps = 3");
    return in;
}

const std::string field_sweep =
    "\n$electric-field\n electric-field-on = yes  electric-field-strength = 1d7"
    "  electric-field-direction = 1 0 0  electric-field-sweep-active = yes"
    "  electric-field-sweep-step-size = 1d6  electric-field-sweep-number-of-steps = 1\n"
    "$end_electric-field\n";

} // namespace

TEST_F(LoopsRun, InnerSweepsAdvanceTheirQuantityAtEveryStep) {
    struct row {
        std::string input;
        std::vector<std::string> heads; // the swept quantity of steps 0, 1, ...
    };
    for (const row& c : std::vector<row>{
             {with_doping_sweep(),
              {"       doping concentration =   100.000000E-03 [1 * 10^18 cm^-3]",
               "       doping concentration =   150.000000E-03 [1 * 10^18 cm^-3]",
               "       doping concentration =   200.000000E-03 [1 * 10^18 cm^-3]",
               "       doping concentration =   250.000000E-03 [1 * 10^18 cm^-3]"}},
             {pn_junction() + field_sweep,
              {"       electric-field-strength =   100.000000E+00 [kV/cm]",
               "       electric-field-strength =   110.000000E+00 [kV/cm]"}},
         }) {
        fs::remove_all(dir / "output");
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const auto lines = lines_of(r.out);
        long at = 0;
        for (std::size_t k = 0; k < c.heads.size(); ++k) {
            SCOPED_TRACE(c.heads[k]);
            const std::string head =
                "       Sweep step: " + std::string(k < 10 ? "  " : " ") + std::to_string(k);
            at = find_line(lines, head, at);
            ASSERT_LT(at + 2, static_cast<long>(lines.size())) << r.out;
            EXPECT_EQ(lines[static_cast<std::size_t>(at + 2)], c.heads[k]);
            EXPECT_TRUE(
                has_line(r.out, " main: Output done for sweep step =            " + std::to_string(k)));
        }
        EXPECT_EQ(
            find_line(lines, "       Sweep step: " + std::string("  ") + std::to_string(c.heads.size())),
            static_cast<long>(lines.size()));
    }
}

namespace {

// The first column of each line of a file after its header: one value per step.
std::vector<double> first_column(const fs::path& p) {
    std::vector<double> v;
    const auto lines = lines_of(read_file(p));
    for (std::size_t i = 1; i < lines.size(); ++i)
        v.push_back(std::stod(lines[i]));
    return v;
}

} // namespace

TEST_F(LoopsRun, InnerSweepsBesideAVoltageSweepTakeTheValueOfTheirOwnIndex) {
    // A two-step voltage sweep drives loop 1, the inner sweep loop 2: the six
    // steps take the inner sweep's start and end by turns, on every pass.
    const std::string voltage_sweep =
        "\n$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
        "  step-size = 0.1d0  number-of-steps = 2\n$end_voltage-sweep\n";
    const std::string densities = "\n$output-densities\n destination-directory = dens/  electrons = yes"
                                  "  integrated-density = yes\n$end_output-densities\n";
    std::string doping_down = pn_junction();
    const std::string key = "doping-function-number = 2  impurity-number = 1  doping-concentration = 0.1d0";
    doping_down.insert(doping_down.find(key) + key.size(),
                       "  doping-sweep-active = yes  doping-sweep-step-size = -0.05d0"
                       "  doping-sweep-number-of-steps = 1");
    const std::string field_up =
        "\n$electric-field\n electric-field-on = yes  electric-field-strength = 1d7"
        "  electric-field-direction = 1 0 0  electric-field-sweep-active = yes"
        "  electric-field-sweep-step-size = 1d6  electric-field-sweep-number-of-steps = 1\n"
        "$end_electric-field\n";
    const std::string magnetic_up =
        "\n$magnetic-field\n magnetic-field-on = yes  magnetic-field-strength = 0.5d0"
        "  magnetic-field-direction = 0 0 1  magnetic-field-sweep-active = yes"
        "  magnetic-field-sweep-step-size = 1.0d0  magnetic-field-sweep-number-of-steps = 1\n"
        "$end_magnetic-field\n";
    struct row {
        std::string input;
        std::string table; // a file with a line per step, the swept value first
        double start, end;
    };
    for (const row& c : std::vector<row>{
             {doping_down + voltage_sweep + densities, "output/dens/int_el_dens1D.dat", 0.1, 0.05},
             {pn_junction() + field_up + voltage_sweep + densities, "output/dens/int_el_dens1D.dat", 100.0,
              110.0},
             {read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_gaas_2d.in") +
                  magnetic_up + voltage_sweep,
              "LandauLevels2D.dat", 0.5, 1.5},
         }) {
        SCOPED_TRACE(c.table);
        fs::remove_all(dir / "output");
        fs::remove(dir / "LandauLevels2D.dat");
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<double> values = first_column(dir / c.table);
        ASSERT_EQ(values.size(), 6u);
        for (std::size_t k = 0; k < values.size(); ++k)
            // The tables print six digits.
            EXPECT_NEAR(values[k], k % 2 == 0 ? c.start : c.end, 1e-6 * std::abs(c.end)) << "step " << k;
    }
}

// Voltage sweep 2 steps along with the inner sweep, which runs the second
// loop: beside an inner sweep of as many steps as it holds, it takes each of
// its own voltages; a sweep by step size steps on beside a longer inner
// sweep, to start + g x step at each index g of the loop (a table shorter
// than the inner sweep is refused before the first step,
// InputSizes.InnerSweepOfMoreStepsThanTheTableOfVoltageSweepTwo...). An
// inactive voltage sweep 2 keeps its start voltage beside an inner sweep of
// any count. Before, the 3-step doping sweep beside a by-step sweep of 2
// steps was refused, and where it ran (before that refusal) the marks of the
// steps done were read past their end; the 3-step doping sweep read a 2-entry
// table past its end and ended in SIGSEGV, and the 3-step field sweep took an
// inactive sweep to 0.15 V.
TEST_F(LoopsRun, VoltageSweepTwoStepsWithTheInnerSweep) {
    std::string doping = pn_junction();
    const std::string key = "doping-function-number = 2  impurity-number = 1  doping-concentration = 0.1d0";
    const auto doping_steps = [&](const char* steps) {
        std::string in = doping;
        in.insert(in.find(key) + key.size(),
                  std::string("  doping-sweep-active = yes  doping-sweep-step-size = 0.01d0"
                              "  doping-sweep-number-of-steps = ") +
                      steps);
        return in;
    };
    const auto field_steps = [](const char* steps) {
        return std::string(
                   "\n$electric-field\n electric-field-on = yes  electric-field-strength = 1d7"
                   "  electric-field-direction = 1 0 0  electric-field-sweep-active = yes"
                   "  electric-field-sweep-step-size = 1d6  electric-field-sweep-number-of-steps = ") +
               steps + "\n$end_electric-field\n";
    };
    // Voltage sweep 1 of one step on the n contact, voltage sweep 2 on the p contact.
    const auto sweeps = [](const char* active, const std::string& second) {
        return "\n$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
               "  step-size = 0.1d0  number-of-steps = 1\n sweep-number = 2  sweep-active = " +
               std::string(active) + "  poisson-cluster-number = 1  " + second + "\n$end_voltage-sweep\n";
    };
    const std::string table = "table-of-voltages = -0.01d0 -0.02d0  number-of-steps = 2";
    const std::string by_step = "step-size = 0.05d0  number-of-steps = 2";
    // Every second index of voltage sweep 2 asks for the full output: the marks of the indices done
    // reach the inner sweep's last index.
    const std::string by_step_every_2 = by_step + "  data-out-every-nth-step = 2";
    const std::string no_step = "step-size = -0.05d0  number-of-steps = 0";
    struct row {
        std::string input;
        std::vector<double> second; // the p contact's voltage at the inner sweep's steps 0, 1, ...
    };
    for (const row& c : std::vector<row>{
             {doping_steps("2") + sweeps("yes", table), {0.0, -0.01, -0.02}},
             {pn_junction() + field_steps("2") + sweeps("yes", by_step), {0.0, 0.05, 0.1}},
             {doping_steps("3") + sweeps("yes", by_step_every_2), {0.0, 0.05, 0.1, 0.15}},
             {pn_junction() + field_steps("3") + sweeps("yes", no_step), {0.0, -0.05, -0.1, -0.15}},
             {doping_steps("3") + sweeps("no", table), {0.0, 0.0, 0.0, 0.0}},
             {pn_junction() + field_steps("3") + sweeps("no", by_step), {0.0, 0.0, 0.0, 0.0}},
         }) {
        SCOPED_TRACE(c.input.substr(c.input.rfind("sweep-number = 2")));
        fs::remove_all(dir / "output");
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // A line per step: the step, the voltage of sweep 1, that of sweep 2.
        const auto lines = lines_of(read_file(dir / "output" / "sweep_index_to_voltage1D.dat"));
        ASSERT_EQ(lines.size(), 2 * c.second.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::istringstream in(lines[k]);
            int step = -1;
            double first = 0, second = 0;
            ASSERT_TRUE(in >> step >> first >> second) << lines[k];
            EXPECT_EQ(step, static_cast<int>(k));
            // The table prints six digits.
            EXPECT_NEAR(first, k < c.second.size() ? 0.0 : 0.1, 1e-6) << lines[k];
            EXPECT_NEAR(second, c.second[k % c.second.size()], 1e-6) << lines[k];
        }
    }
}

TEST_F(LoopsRun, TwoInnerSweepsStopTheRun) {
    const auto r = run(with_doping_sweep() + field_sweep);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::printed_line(test_support::log_tail(r.out, 1), -1),
              " Error main: Either 'doping-sweep-active = yes' or 'magnetic-field-sweep-active = "
              "yes' or 'electric-field-sweep-active = yes' can be active but not several of them.");
    EXPECT_FALSE(has_line(r.out, " main: flow-scheme =            4"));
}

TEST_F(LoopsRun, MaterialTableHasOneRowPerMaterialPoint) {
    std::string in = with_scheme("100");
    const std::string nodes = "x-nodes        = 1 989 989 1";
    in.replace(in.find(nodes), nodes.size(), "x-nodes = 1 46 48 1"); // 100 material points
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto lines =
        lines_of(read_file(dir / "output" / "material_parameters" / "database_materials_zincblende.dat"));
    ASSERT_EQ(lines.size(), 102u);
    for (const auto& l : lines)
        EXPECT_EQ(l.size(), 826u); // 55 fields of 15 characters and the closing ";"
    EXPECT_EQ(lines[0].substr(0, 15), ";      material");
    EXPECT_EQ(lines[0].substr(52 * 15, 15), ";band_gap_Gamma");
    EXPECT_EQ(lines[2].substr(0, 15), ";          GaAs");
    EXPECT_TRUE(
        std::all_of(lines.begin() + 2, lines.end(), [&](const std::string& l) { return l == lines[2]; }));
    // The Gamma gap of GaAs at 300 K, 1.424 eV.
    EXPECT_NEAR(std::stod(lines[2].substr(52 * 15 + 1, 14)), 1.424, 0.005);
}
