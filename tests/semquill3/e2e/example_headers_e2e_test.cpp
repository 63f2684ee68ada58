// The figures that shipped examples state in their headers, checked against
// their own runs: each row names the statement as the header words it and
// where the run prints the figure. Before, these headers described runs that
// the examples did not do: a solar cell without a junction or a current, a
// transmission over energies its states did not reach, a superlattice period
// of 15.1 nm, three states where eight are listed, a plateau within 0.1 %
// where it is 0.12 % short, a Monte Carlo mobility given as the Drude value
// and reports of pH 0 for an electrolyte of pH 7.
#include "sq3_run_fixture.hpp"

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
    const char* example; // below examples/semquill3/, without ".in"
    const char* header;  // the statement, its lines joined by single blanks
    const char* file;    // below output/; empty: the run's log
    const char* prefix;  // the figure is on the first line that begins with it ...
    bool next_line;      // ... or on the line after that one
    int column;          // the figure: the number at this place after the prefix; -1: their count
    double value;
    double tolerance; // the last digit the header gives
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
};

// The leading comment lines of an input, without their "!" and joined by
// single blanks.
std::string header_of(const std::string& input) {
    std::string joined;
    for (const auto& line : test_support::lines(input)) {
        if (line.empty()) continue;
        if (line[0] != '!') break;
        std::istringstream words(line.substr(1));
        for (std::string w; words >> w;)
            joined += (joined.empty() ? "" : " ") + w;
    }
    return joined;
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

  private:
    std::map<std::string, fs::path> ran;
};

TEST_F(ExampleHeaders, StatedFiguresAreThoseOfTheRun) {
    const fs::path examples = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";
    for (const stated& c : rows) {
        const std::string what = std::string(c.example) + ": " + c.header;
        EXPECT_TRUE(contains(header_of(read_file(examples / (std::string(c.example) + ".in"))), c.header))
            << what;
        const fs::path folder = run_once(c.example);
        const std::string text = read_file(*c.file ? folder / "output" / c.file : folder / "run.log");
        const auto lines = test_support::lines(text);
        const std::string prefix = c.prefix;
        std::size_t at = 0;
        while (at < lines.size() && !lines[at].starts_with(prefix))
            ++at;
        if (c.next_line) ++at;
        if (at >= lines.size()) {
            ADD_FAILURE() << what << ": no line [" << prefix << "]";
            continue;
        }
        const auto numbers = numbers_of(c.next_line ? lines[at] : lines[at].substr(prefix.size()));
        if (c.column < 0) {
            EXPECT_EQ(static_cast<double>(numbers.size()), c.value) << what << "\n" << lines[at];
            continue;
        }
        if (static_cast<std::size_t>(c.column) >= numbers.size()) {
            ADD_FAILURE() << what << ": no number " << c.column << "\n" << lines[at];
            continue;
        }
        EXPECT_NEAR(numbers[static_cast<std::size_t>(c.column)], c.value, c.tolerance) << what << "\n"
                                                                                       << lines[at];
    }
}

} // namespace
