// The figures that shipped examples of both programs state in their headers, checked against
// their own runs: each row names the statement as the header words it and
// where the run prints the figure. Before, these headers described runs that
// the examples did not do: a solar cell without a junction or a current, a
// transmission over energies its states did not reach, a superlattice period
// of 15.1 nm, three states where eight are listed, a plateau within 0.1 %
// where it is 0.12 % short, a Monte Carlo mobility given as the Drude value
// and reports of pH 0 for an electrolyte of pH 7.
#include "sq3_run_fixture.hpp"
#include "warning_kinds.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;

namespace {

struct stated {
    const char* example; // below examples/semquill3/ (or examples/semquill/), without ".in"
    const char* header;  // the statement, its lines joined by single blanks
    const char* file;    // below output/ (semquill: below the run's folder); empty: the run's log
    const char* prefix;  // the figure is on the first line that begins with it ...
    bool next_line;      // ... or on the line after that one
    int column;          // the figure: the number at this place after the prefix; -1: their count
    double value;
    double tolerance; // the last digit the header gives
    // A figure stated from a reference, such as a level above a band edge: the number of the first line
    // of ref_file that begins with ref_prefix, at ref_column after it, is subtracted, and the difference
    // is multiplied by scale.
    const char* ref_file = nullptr;
    const char* ref_prefix = nullptr;
    int ref_column = 0;
    double scale = 1;
    // A figure derived from the number found (and the run's files below files): for example its ratio to
    // a law.
    double (*derive)(const stated& row, double figure, const fs::path& files) = nullptr;
};

// The number of the line nearest to x of a two-column table.
double value_near(const fs::path& table, double x) {
    double best = NAN, distance = INFINITY;
    for (const auto& line : test_support::lines(read_file(table))) {
        const auto v = numbers_of(line);
        if (v.size() >= 2 && std::abs(v[0] - x) < distance) {
            distance = std::abs(v[0] - x);
            best = v[1];
        }
    }
    return best;
}

// semquill's diode: the current (A/cm^2) of the step whose voltage begins the row's prefix, over the
// long-diode law J_S (exp(V / V_T) - 1), J_S = q ni^2 (D_n / (L_n N_A) + D_p / (L_p N_D)), L = sqrt(D tau),
// with the database's silicon record (mu_n 1400, mu_p 450 cm^2/Vs, tau 3.95e-4 s, nref 7.1e15 cm^-3) and
// the run's intrinsic density in the p region.
double over_long_diode_law(const stated& row, double J, const fs::path& files) {
    const double q = 1.60217653e-19, kT = 1.3806505e-23 * 300 / q; // V
    const double N = 1e16, tau = 3.95e-4 / (1 + N / 7.1e15);
    const double Dn = 1400 * kT, Dp = 450 * kT;
    const double ni = value_near(files / "output/diode/density_intrinsic.dat", 2.0e6);
    const double V = std::stod(row.prefix);
    const double JS = q * ni * ni * (Dn / (std::sqrt(Dn * tau) * N) + Dp / (std::sqrt(Dp * tau) * N));
    return std::abs(J) / (JS * (std::exp(V / kT) - 1));
}

// semquill3's diode: the total current of the p contact (A/m^2, column 7) of the step whose voltage begins
// the row's prefix, over the same law with the database's silicon record and the run's intrinsic density.
double over_long_diode_law_sq3(const stated& row, double J, const fs::path& files) {
    const double q = 1.60217653e-19, kT = 1.3806505e-23 * 300 / q; // V
    const double N = 1e16, tau = 3.95e-4 / (1 + N / 7.1e15);
    const double Dn = 1400 * kT, Dp = 450 * kT;
    const double ni = value_near(files / "densities" / "intrinsic_density1D_ind000.dat", 0);
    const double V = std::stod(row.prefix);
    const double JS = q * ni * ni * (Dn / (std::sqrt(Dn * tau) * N) + Dp / (std::sqrt(Dp * tau) * N));
    return std::abs(J) * 1e-4 / (JS * (std::exp(V / kT) - 1));
}

// The rows of semquill's examples: their inputs comment with "#", and their files lie below the run's folder.
const stated semquill_rows[] = {
    {"quantum_well_flat_1d", "on this grid the run gives 30.8535, 121.3365 and 7.7905 meV",
     "output/quantum_well_flat_1d/wf_spectrum_well_gamma.dat", "1 ", false, 0, 30.8535, 5e-5,
     "output/quantum_well_flat_1d/bandedge_gamma.dat", "25.001", 0, 1e3},
    {"quantum_well_flat_1d", "on this grid the run gives 30.8535, 121.3365 and 7.7905 meV",
     "output/quantum_well_flat_1d/wf_spectrum_well_gamma.dat", "2 ", false, 0, 121.3365, 5e-5,
     "output/quantum_well_flat_1d/bandedge_gamma.dat", "25.001", 0, 1e3},
    {"quantum_well_flat_1d", "on this grid the run gives 30.8535, 121.3365 and 7.7905 meV",
     "output/quantum_well_flat_1d/wf_spectrum_well_hh.dat", "1 ", false, 0, 7.7905, 5e-5,
     "output/quantum_well_flat_1d/bandedge_hh.dat", "25.001", 0, -1e3},
    {"diode", "dominates: 6.0 times the law at 25 mV", "output/diode/iv_characteristics.dat", "0.025 0 ",
     false, 0, 6.0, 0.05, nullptr, nullptr, 0, 1, over_long_diode_law},
    {"diode", "2.6 times at 0.1 V.", "output/diode/iv_characteristics.dat", "0.1 0 ", false, 0, 2.6, 0.05,
     nullptr, nullptr, 0, 1, over_long_diode_law},
    {"diode", "within 2 % from 0.375 V on", "output/diode/iv_characteristics.dat", "0.375 0 ", false, 0, 1.0,
     0.02, nullptr, nullptr, 0, 1, over_long_diode_law},
    {"diode", "within 2 % from 0.375 V on", "output/diode/iv_characteristics.dat", "0.5 0 ", false, 0, 1.0,
     0.02, nullptr, nullptr, 0, 1, over_long_diode_law},
};

const stated rows[] = {
    {"solar_cell_si_1d", "I_sc = -429.4 A/m^2", "", " short-circuit current:     I_sc  = ", false, 0, -429.4,
     0.05},
    {"solar_cell_si_1d", "U_oc = 0.555 V", "", "  open-circuit voltage:     U_oc  = ", false, 0, 0.555, 5e-4},
    {"solar_cell_si_1d", "FF = 0.823", "", " fill factor:               FF    = ", false, 0, 0.823, 5e-4},
    {"solar_cell_si_1d", "eta = 21.8 %", "", " ideal conversion efficiency: eta = P_max / P_in = ", false, 0,
     21.8, 0.05},
    {"superlattice_gaas_algaas_1d", "one period of 15 nm", "", " L_x = ", false, 0, 15.0, 5e-7},
    {"well_gaas_algaas_arpack_box_1d", "the run lists all eight converged states", "",
     " Eigenvalues (dir):", true, -1, 8, 0},
    {"well_gaas_algaas_arpack_box_1d", "the three asked for at 0.686, 0.860 and 1.063 eV", "",
     " Eigenvalues (dir):", true, 2, 1.063, 5e-4},
    {"dot_gaas_algaas_arpack_2d", "the run lists all eight converged states", "",
     " Eigenvalues (dir dir):", true, -1, 8, 0},
    {"dot_gaas_algaas_arpack_2d", "the three asked for at 0.745 eV and twice 0.908 eV", "",
     " Eigenvalues (dir dir):", true, 2, 0.908, 5e-4},
    {"cbr_example_3d", "100 lowest closed-device states (up to 0.417 eV)", "",
     " Done calculation and saving of eigenstates!", true, 99, 0.417, 5e-4},
    {"cbr_example_3d", "16.4 of 17 at 0.29 eV", "CBR/Transmission_CBR001.dat", " 0.2900000000E+00", false, 0,
     16.4, 0.05},
    {"cbr_example_3d", "16.1 of 17 open modes at 0.3 eV", "CBR/Transmission_CBR001.dat", " 0.3000000000E+00",
     false, 0, 16.1, 0.05},
    {"cbr_example_3d", "2.41 of 28 at 0.495 eV", "CBR/Transmission_CBR001.dat", " 0.4950000000E+00", false, 0,
     2.41, 0.005},
    {"cbr_channel_2d", "0.12 % on the fourth plateau (3.9953 at 0.872 eV)",
     "CBR/transmission2D_cb_sg001_CBR.dat", " 0.872482000000E+00", false, 0, 3.9953, 5e-5},
    {"mc_holes_gaas_qw_1d", "this run gives 978.7 cm^2/Vs", "MonteCarlo/mobility10.dat", "    0.100000E+01",
     false, 2, 978.7, 0.05},
    {"electrolyte_gouy_chapman_1d", "reports of the electrolyte at its pH 7",
     "electrolyte/IonicStrength1D.dat", "  pH value:      pH = ", false, 0, 7.0, 5e-7},
    {"electrolyte_gouy_chapman_1d", "reports of the electrolyte at its pH 7",
     "electrolyte/DebyeScreeningLength1D.dat", "  pH value:                    pH = ", false, 0, 7.0, 5e-7},
    {"electrolyte_gouy_chapman_1d", "the Debye length lambda = 0.965 nm",
     "electrolyte/DebyeScreeningLength1D.dat", "  Debye screening length: 1/kappa = ", false, 0, 0.965, 5e-4},
    {"qw_gaas_algaas_feast_1d", "holds the lower two: they are listed", "", " Eigenvalues (dir):", true, -1,
     2, 0},
    {"qw_gaas_algaas_feast_1d", "three single-band electron states (0.6533, 0.7438 and 0.8718 eV", "",
     " Eigenvalues (dir):", true, 0, 0.6533, 5e-5},
    {"qw_gaas_algaas_feast_1d", "three single-band electron states (0.6533, 0.7438 and 0.8718 eV", "",
     " Eigenvalues (dir):", true, 1, 0.7438, 5e-5},
    {"si_diode_1d", "the run's current is 6.0 times the law at 25 mV", "current/IV_characteristics1D.dat",
     "        0.250000E-001 ", false, 5, 6.0, 0.05, nullptr, nullptr, 0, 1, over_long_diode_law_sq3},
    {"si_diode_1d", "and 2.6 times at 0.1 V", "current/IV_characteristics1D.dat", "        0.100000E+000 ",
     false, 5, 2.6, 0.05, nullptr, nullptr, 0, 1, over_long_diode_law_sq3},
    {"si_diode_1d", "within 2 % from 0.375 V on", "current/IV_characteristics1D.dat",
     "        0.375000E+000 ", false, 5, 1.0, 0.02, nullptr, nullptr, 0, 1, over_long_diode_law_sq3},
    {"si_diode_1d", "within 2 % from 0.375 V on", "current/IV_characteristics1D.dat",
     "        0.500000E+000 ", false, 5, 1.0, 0.02, nullptr, nullptr, 0, 1, over_long_diode_law_sq3},
};

// The leading comment lines of an input, without their comment mark and
// joined by single blanks.
std::string header_of(const std::string& input, char mark) {
    std::string joined;
    for (const auto& line : test_support::lines(input)) {
        if (line.empty()) continue;
        if (line[0] != mark) break;
        std::istringstream words(line.substr(1));
        for (std::string w; words >> w;)
            joined += (joined.empty() ? "" : " ") + w;
    }
    return joined;
}

// The numbers of the first line of a file that begins with prefix (or of the
// line after it), after the prefix; empty when there is no such line.
std::vector<double> numbers_at(const std::string& text, const std::string& prefix, bool next_line,
                               std::string& line) {
    const auto lines = test_support::lines(text);
    std::size_t at = 0;
    while (at < lines.size() && !lines[at].starts_with(prefix))
        ++at;
    if (next_line) ++at;
    if (at >= lines.size()) return {};
    line = lines[at];
    return numbers_of(next_line ? lines[at] : lines[at].substr(prefix.size()));
}

class ExampleHeaders : public sq3_run_fixture {
  protected:
    ExampleHeaders() : sq3_run_fixture("e2e_example_headers_") {}

    // Runs an example once, in a folder of its own with its data files and
    // the files beside it that are not inputs; returns that folder.
    fs::path run_once(const std::string& example) {
        if (const auto at = ran.find(example); at != ran.end()) return at->second;
        const fs::path folder = dir / example, examples = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";
        fs::create_directories(folder);
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            fs::copy_file(dir / name, folder / name);
        for (const auto& f : fs::directory_iterator(examples))
            if (f.is_regular_file() && f.path().extension() != ".in")
                fs::copy_file(f.path(), folder / f.path().filename());
        fs::copy_file(examples / (example + ".in"), folder / "run.in");
        test_support::run_options opt;
        opt.cwd = folder;
        const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
        EXPECT_EQ(r.status, 0) << example << "\n" << r.out;
        test_support::write_file(folder / "run.log", r.out);
        ran[example] = folder;
        return folder;
    }

    // The same for an example of semquill, with its installation's validator and databases.
    fs::path run_semquill_once(const std::string& example) {
        const std::string key = "semquill/" + example;
        if (const auto at = ran.find(key); at != ran.end()) return at->second;
        const fs::path folder = dir / "semquill" / example;
        fs::create_directories(folder);
        fs::copy_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill" / (example + ".in"), folder / "run.in");
        test_support::run_options opt;
        opt.cwd = folder;
        opt.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        opt.timeout_seconds = 300;
        const auto r = run_program(SEMQUILL_EXE, {"run.in"}, opt);
        EXPECT_EQ(r.status, 0) << example << "\n" << r.out;
        test_support::write_file(folder / "run.log", r.out);
        ran[key] = folder;
        return folder;
    }

    // Checks one row against the header of its input and the files of its run in folder (whose files lie
    // below files_below).
    void check(const stated& c, const std::string& header, const fs::path& folder,
               const fs::path& files_below) {
        const std::string what = std::string(c.example) + ": " + c.header;
        EXPECT_TRUE(contains(header, c.header)) << what;
        const auto text_of = [&](const char* file) {
            return read_file(*file ? files_below / file : folder / "run.log");
        };
        std::string line;
        const auto numbers = numbers_at(text_of(c.file), c.prefix, c.next_line, line);
        if (line.empty()) {
            ADD_FAILURE() << what << ": no line [" << c.prefix << "]";
            return;
        }
        if (c.column < 0) {
            EXPECT_EQ(static_cast<double>(numbers.size()), c.value) << what << "\n" << line;
            return;
        }
        if (static_cast<std::size_t>(c.column) >= numbers.size()) {
            ADD_FAILURE() << what << ": no number " << c.column << "\n" << line;
            return;
        }
        double figure = numbers[static_cast<std::size_t>(c.column)];
        if (c.ref_file) {
            std::string ref_line;
            const auto ref = numbers_at(text_of(c.ref_file), c.ref_prefix, false, ref_line);
            if (static_cast<std::size_t>(c.ref_column) >= ref.size()) {
                ADD_FAILURE() << what << ": no reference [" << c.ref_prefix << "] in " << c.ref_file;
                return;
            }
            figure = c.scale * (figure - ref[static_cast<std::size_t>(c.ref_column)]);
        }
        if (c.derive) figure = c.derive(c, figure, files_below);
        EXPECT_NEAR(figure, c.value, c.tolerance) << what << "\n" << line;
    }

  private:
    std::map<std::string, fs::path> ran;
};

TEST_F(ExampleHeaders, StatedFiguresAreThoseOfTheRun) {
    const fs::path examples = fs::path(SEMQUILL_EXAMPLES_DIR);
    for (const stated& c : rows) {
        const fs::path folder = run_once(c.example);
        check(c, header_of(read_file(examples / "semquill3" / (std::string(c.example) + ".in")), '!'), folder,
              folder / "output");
    }
    for (const stated& c : semquill_rows) {
        const fs::path folder = run_semquill_once(c.example);
        check(c, header_of(read_file(examples / "semquill" / (std::string(c.example) + ".in")), '#'), folder,
              folder);
    }
}

// The rule by which the rows "ExampleHeaders.NamesEveryWarningKind/..." (tests/CMakeLists.txt) take the kinds
// of warning line of a run and match them with the kinds its header names: each case a few lines of output,
// a header, and the kinds and faults that must come out.
TEST_F(ExampleHeaders, WarningKindsOfARunAndTheKindsItsHeaderNames) {
    namespace wk = test_support::warning_kinds;
    const std::string log =
        " Warnings are switched on.\n"
        " Warning:   range_k   too small!\n"
        "          range_k is set to range_k_min =   1.0E-003\n"
        " --- WARNING --- WARNING--- WARNING---\n"
        " -----------------------------------\n"
        " Grid spacing is bigger than maximum grid width defined as\n"
        "Error subroutine get_intmass: (j /= NEz). The spectrum is not positive at j = 7\n"
        " I have not found required specifier doping_density\n"
        " An error of 1e-3 is a line of output, not an Error line.\n"
        "WARNING: No Poisson dirichlet point was found!\n"
        " warnings and forewarnings are words of other kinds\n"
        " inner cycle: density_convergence   >   5.0E-005  (not converged)\n"
        " LAPACK routine for k.p eigenvalue solver NOT IMPLEMENTED in 2D.\n"
        " Info allocate_one:  Dirichlet boundary conditions on current clusters ignored.\n"
        "Number of bisection failures during potential initialization: 452\n"
        " newton_correction_precor (DPBSV): INFO =            0\n"
        " material_info(1)%transform_cxyz_to_xyz, done read_alloy_info: names, not notes\n"
        " Support? Information? ==> support@semquill.example.org\n"
        " the inner cycle converged, nothing failed\n";
    const std::vector<std::string> kinds = {
        "Warning: range_k too small!",
        "Grid spacing is bigger than maximum grid width defined as",
        "Error subroutine get_intmass: (j /= NEz). The spectrum is not "
        "positive at j = 7",
        "I have not found required specifier doping_density",
        "WARNING: No Poisson dirichlet point was found!",
        "inner cycle: density_convergence > 5.0E-005 (not converged)",
        "LAPACK routine for k.p eigenvalue solver NOT IMPLEMENTED in 2D.",
        "Info allocate_one: Dirichlet boundary conditions on current "
        "clusters ignored.",
        "Number of bisection failures during potential initialization: 452",
        "newton_correction_precor (DPBSV): INFO = 0"};
    EXPECT_EQ(wk::warning_lines(log), kinds);
    EXPECT_EQ(wk::warning_lines(" ---- WARNING ----\n ----\n"),
              std::vector<std::string>{"(a banner at the end of the output)"});

    const std::string input = "! A well.\n"
                              "! Warnings: \"Warning: range_k too small!\": the range is 0.\n"
                              "!   \"Error subroutine get_intmass: ... The spectrum is not\n"
                              "!     positive\": see Error lines.\n"
                              "! Error lines: the \"Error subroutine\" lines, see above.\n"
                              "\n"
                              "$global-settings ! \"not a kind\"\n";
    const std::vector<std::string> named = wk::named_kinds(input);
    EXPECT_EQ(named,
              (std::vector<std::string>{"Warning: range_k too small!",
                                        "Error subroutine get_intmass: ... The spectrum is not positive"}));
    EXPECT_EQ(wk::kinds_on_some_processors(input), (std::vector<bool>{false, false}));
    // A kind that the rounding of the processor decides is marked after its phrase.
    EXPECT_EQ(
        wk::kinds_on_some_processors("! Warnings: \"a copy\" (on some processors): where the first run\n"
                                     "!     missed it.\n!   \"range_k\": none.\n"),
        (std::vector<bool>{true, false}));
    const struct {
        const char* phrase;
        const char* line;
        bool names;
    } matches[] = {
        {"Warning: range_k too small!", "Warning: range_k too small!", true},
        {"range_k too small", "Warning: range_k too small!", true},
        {"Error subroutine get_intmass: ... The spectrum is not positive",
         "Error subroutine get_intmass: (j /= NEz). The spectrum is not positive at j = 7", true},
        {"The spectrum is not positive ... get_intmass",
         "Error subroutine get_intmass: (j /= NEz). The spectrum is not positive at j = 7", false},
        {"Warning: range_k  too small!", "Warning: range_k too small!", true},
        {"Warning: range_k too large!", "Warning: range_k too small!", false},
        {"...", "anything", false},
    };
    for (const auto& m : matches)
        EXPECT_EQ(wk::names(m.phrase, m.line), m.names) << m.phrase << " / " << m.line;
}

// The 2D Si diode's currents per width against those of its own input solved in 1D, as its header states
// them: the 1D currents on the same x grid, how little 245 + 245 x nodes change them, and how far the 2D
// currents lie above them on either grid (the 2D scheme's discretisation, which the finer grid shrinks).
TEST_F(ExampleHeaders, TwoDimensionalDiodeStatesItsGapToTheOneDimensionalRun) {
    const auto replace_all = [](std::string text, const std::string& from, const std::string& to) {
        for (auto p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
            text.replace(p, from.size(), to);
        return text;
    };
    const std::string two_d =
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "pn_junction_si_current_2d.in");
    std::string one_d = replace_all(two_d, "base-geometry = rectangle", "base-geometry = line");
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {" dimension   = 2\n orientation = 1 1 0", " dimension   = 1\n orientation = 1 0 0"},
             {" y-coordinates = 0d0 100d0\n", ""},
             {" y-grid-lines   = 0d0 100d0\n y-nodes        = 3\n y-grid-factors = 1d0\n", ""},
             {" simulation-dimension = 2", " simulation-dimension = 1"}})
        one_d = test_support::replaced(one_d, from, to);
    one_d = replace_all(replace_all(one_d, "  y-coordinates = 0d0 100d0", ""), " 0d0 100d0\n", "\n");
    const auto finer = [](const std::string& input) {
        return test_support::replaced(input, " x-nodes        = 1 99 99 1", " x-nodes        = 1 245 245 1");
    };
    // The total current of the p contact at 0.1, 0.2 and 0.3 V (A/cm^2 in 1D, A/m in 2D).
    const auto currents = [&](const std::string& input, const char* file) {
        const auto r = run(input);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
        std::vector<double> j;
        for (const auto& line : test_support::lines(read_file(dir / "output" / "current" / file))) {
            const auto v = numbers_of(line);
            if (v.size() == 8 && v[0] > 0.05) j.push_back(v[6]);
        }
        EXPECT_EQ(j.size(), 3u) << file;
        j.resize(3);
        return j;
    };
    const auto j1 = currents(one_d, "IV_characteristics1D.dat"),
               j1_fine = currents(finer(one_d), "IV_characteristics1D.dat");
    const auto j2 = currents(two_d, "IV_characteristics2D.dat"),
               j2_fine = currents(finer(two_d), "IV_characteristics2D.dat");
    const double width = 100e-9, a_per_m2_in_a_per_cm2 = 1e-4;
    const double stated_1d[] = {4.896e-8, 2.336e-6, 1.092e-4}, stated_gap[] = {0.10, 0.66, 1.09},
                 stated_fine_gap[] = {0.00, 0.19, 0.40};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(0.1 * double(k + 1));
        const double one = j1[k] * a_per_m2_in_a_per_cm2;
        // Half a unit of the fourth digit the header gives.
        EXPECT_NEAR(one, stated_1d[k], 0.5 * std::pow(10.0, std::floor(std::log10(stated_1d[k])) - 3));
        EXPECT_LT(100 * std::abs(j1[k] / j1_fine[k] - 1), 0.003);
        EXPECT_NEAR(100 * (j2[k] / width / j1[k] - 1), stated_gap[k], 0.005);
        EXPECT_NEAR(100 * (j2_fine[k] / width / j1_fine[k] - 1), stated_fine_gap[k], 0.005);
    }
    EXPECT_TRUE(
        contains(header_of(two_d, '!'), "they lie 0.10 % (0.1 V), 0.66 % (0.2 V) and 1.09 % (0.3 V) above"));
}

} // namespace
