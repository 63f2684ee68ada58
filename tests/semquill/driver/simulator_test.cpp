// The simulation object run in-process on the pn-junction example: set-up, structure output, bias sweep,
// Poisson solve and the files of every step, checked against the junction's closed forms. The test holds
// the quasi-Fermi levels at the equilibrium values the drift-diffusion solver starts from, -e V of the
// contacts' Dirichlet values (the mean contact bias at free points), so the Poisson solve is seen alone.
#include "driver/simulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/output.hpp"
#include "numerics/fermi_dirac.hpp"
#include "numerics/units.hpp"
#include "run_program.hpp"
#include "semquill_equilibrium_simulator.hpp"
#include "semquill_pn_example.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::fresh_dir;
using test_support::pn_example;
using test_support::pn_example_newton_limited;
using test_support::read_file;
using test_support::replaced;
using test_support::run_stopping;
using test_support::write_file;

namespace {

struct SimulatorRun {
    test_support::stop_result result;
    std::vector<UnconvergedStep> unconverged;
    double permittivity = 0; // static relative permittivity of the device's GaAs
};

// Runs text as device.in in dir in run mode mode.
SimulatorRun runSimulator(const std::filesystem::path& dir, const std::string& text, int mode) {
    write_file(dir / "device.in", text);
    SimulatorRun run;
    const auto precision = out::stream().precision(14);
    run.result = run_stopping([&] {
        test_support::EquilibriumSimulator simulator(true);
        simulator.load((dir / "device.in").string(), Path(SEMQUILL_DATA_DIR "/semquill").toString());
        for (const auto& m : simulator.database.materials)
            if (m->getName() == "GaAs") run.permittivity = m->staticDielectricTensor(0, 0, 0)(0, 0);
        simulator.run(mode);
        run.unconverged = simulator.unconvergedSteps;
    });
    out::stream().precision(precision);
    return run;
}

// The (coordinate, value) rows of a one-dimensional column file.
std::vector<std::pair<double, double>> columns(const std::filesystem::path& file) {
    std::vector<std::pair<double, double>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        double x, v;
        if (s >> x >> v) rows.emplace_back(x, v);
    }
    return rows;
}

double afterLabel(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    return at == std::string::npos ? NAN : std::stod(text.substr(at + label.size()));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

const double kT = Units::kB * 300;

// N = 2 (m kT / 2 pi hbar^2)^(3/2) per nm^3.
double effectiveDensity(double mass) {
    return 2 * std::pow(mass * Units::m0 * kT / (2 * M_PI * Units::hbar * Units::hbar), 1.5);
}

// The root of f, increasing, in [lo, hi].
template <class F> double root(F&& f, double lo, double hi) {
    for (int i = 0; i < 200; ++i)
        (f((lo + hi) / 2) > 0 ? hi : lo) = (lo + hi) / 2;
    return (lo + hi) / 2;
}

// V_bi = Eg - (Ec - EF)_n - (EF - Ev)_p, each side from its neutrality condition with incomplete ionization
// (masses and gap of the shipped GaAs record).
double builtInPotential() {
    const double Eg = 1.42248, N = 1e17 / Units::cm3;
    const double Nc = effectiveDensity(0.067), Nv = effectiveDensity(0.3497) + effectiveDensity(0.0901);
    // eta_n = (EF - Ec) / kT on the n side, eta_p = (Ev - EF) / kT on the p side.
    const double etaN = root(
        [&](double e) { return Nc * fermiDiracHalf(e) - N / (1 + 2 * std::exp(e + 0.006 / kT)); }, -30, 5);
    const double etaP = root(
        [&](double e) { return Nv * fermiDiracHalf(e) - N / (1 + 4 * std::exp(e + 0.026 / kT)); }, -30, 5);
    return Eg + etaN * kT + etaP * kT;
}

} // namespace

// Both bias steps of the example: the built-in potential, the -0.2 V of the p contact added to it, the
// peak field of the depletion approximation and neutral total charges, each step in its own folder.
TEST(Simulator, PnJunctionExampleMatchesTheJunctionsClosedForms) {
    const auto dir = fresh_dir("simulator_pn");
    const SimulatorRun run = runSimulator(dir, pn_example(), 3);
    ASSERT_FALSE(run.result.stopped) << run.result.out;
    EXPECT_TRUE(run.unconverged.empty());
    const std::string& out = run.result.out;
    EXPECT_EQ(count(out, "======== STARTING NEW BIAS SWEEP STEP ========"), 1) << out;
    EXPECT_EQ(count(out, "Solving nonlinear Poisson equation..."), 2) << out;
    EXPECT_EQ(out.find("NOT converge"), std::string::npos) << out;

    const double Vbi = builtInPotential();
    EXPECT_NEAR(Vbi, 1.2677, 1e-3) << "the reference itself";
    const auto root = dir / "output" / "pn_junction_1d";
    double drop[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        const auto folder = root / (step == 0 ? "sweep_000" : "sweep_001");
        const auto phi = columns(folder / "potential.dat");
        ASSERT_EQ(phi.size(), 1001u) << folder;
        EXPECT_DOUBLE_EQ(phi.front().first, 0);
        EXPECT_DOUBLE_EQ(phi.back().first, 1000);
        drop[step] = phi.back().second - phi.front().second;
        // In equilibrium the device is neutral as a whole. Under bias the quasi-Fermi levels away from the
        // contacts are not those of the contacts, and the neutral regions are no longer neutral.
        const std::string totals = read_file(folder / "total_charges.dat");
        if (step == 0) {
            EXPECT_LT(std::abs(afterLabel(totals, "total:    ")), 1e-6 * afterLabel(totals, "donor:    "))
                << totals;
        }
        for (const char* file : {"electric_field.dat", "density_electron.dat", "density_hole.dat",
                                 "density_donor_ionized.dat", "density_acceptor_ionized.dat"})
            EXPECT_TRUE(std::filesystem::exists(folder / file)) << folder / file;
    }
    EXPECT_NEAR(drop[0], Vbi, 5e-4);
    EXPECT_NEAR(drop[1] - drop[0], 0.2, 1e-6);

    ASSERT_GT(run.permittivity, 12);
    const double N = 1e17 / Units::cm3;
    const double peak = std::sqrt(2 * Units::e * N * N * (Vbi - 2 * kT / Units::e) /
                                  (run.permittivity * Units::eps0 * 2 * N)) /
                        (1000 / Units::cm); // kV/cm
    double largest = 0;
    for (const auto& [x, E] : columns(root / "sweep_000" / "electric_field.dat"))
        largest = std::max(largest, std::abs(E));
    EXPECT_NEAR(largest / peak, 1, 0.05) << largest << " kV/cm against " << peak;
}

// Run mode 1 writes the structure files and ends before the calculation.
TEST(Simulator, StructureOnlyStopsBeforeTheCalculation) {
    const auto dir = fresh_dir("simulator_structure");
    const SimulatorRun run = runSimulator(dir, pn_example(), 1);
    ASSERT_FALSE(run.result.stopped) << run.result.out;
    EXPECT_NE(run.result.out.find("********* STRUCTURE OUTPUT"), std::string::npos);
    EXPECT_EQ(run.result.out.find("********* START CALCULATION"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "output" / "pn_junction_1d" / "generation.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "output" / "pn_junction_1d" / "sweep_000"));
}

// A Newton limit the solve cannot meet: the warnings stay, both steps still go on to their output, and each
// is named for the closing report.
TEST(Simulator, UnconvergedPoissonStepsAreKept) {
    const auto dir = fresh_dir("simulator_unconverged");
    const SimulatorRun run = runSimulator(dir, pn_example_newton_limited(), 3);
    ASSERT_FALSE(run.result.stopped) << run.result.out;
    EXPECT_EQ(count(run.result.out, "WARNING: Newton-Raphson Iteration did NOT converge!!"), 2);
    std::vector<std::string> steps;
    for (const UnconvergedStep& u : run.unconverged) {
        EXPECT_EQ(u.solve, StepSolve::Poisson);
        steps.push_back(u.step);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"bias step 0 (sweep_000)", "bias step 1 (sweep_001)"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "output" / "pn_junction_1d" / "sweep_001" / "potential.dat"));
    const auto report = run_stopping([&] { printUnconvergedSteps(run.unconverged); });
    EXPECT_EQ(report.out, "\nWARNING: The Poisson solution did not converge in 2 bias steps:\n"
                          "  bias step 0 (sweep_000)\n  bias step 1 (sweep_001)\n");
    EXPECT_EQ(run_stopping([] { printUnconvergedSteps({}); }).out, "");
}

// The closing report has one heading per kind of solve that failed, in a fixed order whatever the order of
// the steps, each naming its steps.
TEST(Simulator, ClosingReportNamesTheSolveThatFailed) {
    const std::vector<UnconvergedStep> steps = {
        {StepSolve::HoleContinuity, "bias step 2 (sweep_002)"},
        {StepSolve::ElectronContinuity, "bias step 2 (sweep_002)"},
        {StepSolve::CurrentPoisson, "bias step 3 (sweep_003)"},
        {StepSolve::ElectronContinuity, "bias step 4 (sweep_004)"},
        {StepSolve::Poisson, "bias step 5 (sweep_005): linear solver at its iteration limit"},
        {StepSolve::EigenSolution, "bias step 6 (sweep_006): well_gamma, k index 0: 3 of 4 states"},
        {StepSolve::CbrDyson, "bias step 1 (sweep_001): 2 energies of 'dev_gamma' (cbr 'dev') with "
                              "transmission nan"},
        {StepSolve::OuterIteration, "bias step 6 (sweep_006)"}};
    EXPECT_EQ(run_stopping([&] { printUnconvergedSteps(steps); }).out,
              "\nWARNING: The Poisson solution did not converge in 1 bias step:\n"
              "  bias step 5 (sweep_005): linear solver at its iteration limit\n"
              "\nWARNING: The current-Poisson iteration did not converge in 1 bias step:\n"
              "  bias step 3 (sweep_003)\n"
              "\nWARNING: The electron continuity solution did not converge in 2 bias steps:\n"
              "  bias step 2 (sweep_002)\n  bias step 4 (sweep_004)\n"
              "\nWARNING: The hole continuity solution did not converge in 1 bias step:\n"
              "  bias step 2 (sweep_002)\n"
              "\nWARNING: The outer iteration did not converge in 1 bias step:\n"
              "  bias step 6 (sweep_006)\n"
              "\nWARNING: The eigenvalue solution did not converge in 1 bias step:\n"
              "  bias step 6 (sweep_006): well_gamma, k index 0: 3 of 4 states\n"
              "\nWARNING: The CBR Dyson solution did not converge in 1 bias step:\n"
              "  bias step 1 (sweep_001): 2 energies of 'dev_gamma' (cbr 'dev') with transmission nan\n");
}

// A file that an earlier run of the process could not write belongs to that run: a new run starts with none
// recorded, so that its end does not name another run's file nor end as a failure for it.
TEST(Simulator, ARunStartsWithNoFileRecordedAsUnwritten) {
    out::unwrittenFile("earlier_run/spectrum.dat");
    const Simulator simulator(false, false);
    EXPECT_TRUE(out::takeUnwrittenFiles().empty());
}

// Negative step counts are refused where they are read, with the file and line.
TEST(Simulator, NegativeStepCountsAreRefused) {
    const struct {
        std::string from, to, key;
    } cases[] = {
        {"bias = [0, -0.2] steps = 1", "bias = [0, -0.2] steps = -1", "steps"},
        {"output_potential {}", "output_potential {} newton_solver { search_steps = -2 }", "search_steps"},
    };
    for (const auto& c : cases) {
        const auto dir = fresh_dir("simulator_negative");
        const SimulatorRun run = runSimulator(dir, replaced(pn_example(), c.from, c.to), 0);
        ASSERT_TRUE(run.result.stopped) << c.key;
        EXPECT_EQ(run.result.code, FATAL_EXIT_CODE);
        EXPECT_NE(run.result.out.find("device.in"), std::string::npos) << run.result.out;
        EXPECT_NE(run.result.out.find(c.key), std::string::npos) << run.result.out;
    }
}
