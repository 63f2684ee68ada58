// How runs of the built program end: a run that ends normally but whose
// results hold numbers that are not finite exits 1 naming the files (before,
// exit 0); a run that stops after writing files says so in its last log line
// (before, nothing told its files from a finished run's); a note that each
// flight of a long Monte Carlo time step repeats is printed a few times and
// then counted (before, once per flight).
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RunEnd : public sq3_run_fixture {
  protected:
    RunEnd() : sq3_run_fixture("e2e_run_end_") {}

    test_support::run_result run_example(const std::string& example,
                                         const std::vector<std::pair<std::string, std::string>>& changes) {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        for (const auto& [from, to] : changes)
            input = test_support::replaced(input, from, to);
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.timeout_seconds = 120;
        return run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    }
};

const std::string unfinished_head = " The run did not finish: the ";
const std::string unfinished_tail = " it wrote in 'output/' are incomplete.";

bool starts_with(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}
bool ends_with(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

} // namespace

// A voltage offset of 1e308 V makes the Stark shifts and the dipole matrix
// of the well not numbers.
TEST_F(RunEnd, ResultsThatAreNotFiniteFailTheRun) {
    const auto r = run_example(
        "qw_stark_1d.in", {{" voltage-offset            = 0.05d0", " voltage-offset            = 1d308"}});
    EXPECT_EQ(r.status, 1) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(tail(r.out, 3),
              (std::vector<std::string>{
                  " Error: the results of this run hold numbers that are not finite (NaN or Infinity):",
                  "   output/Schroedinger_1band/matrix_o_qc001_sgel001_sghl001_degel001_deghl001.dat",
                  "   output/Schroedinger_1band/stark_effect_qc001_sgel001_sghl001_degel001_deghl001.dat"}))
        << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
}

// A stop in the eigenvalue solve comes after the first files; a stop in the
// input reader before any.
TEST_F(RunEnd, AStopAfterWritingMarksTheFilesIncomplete) {
    const struct {
        const char* example;
        const char* from;
        const char* to;
        bool wrote;
    } cases[] = {
        {"well_gaas_algaas_arpack_box_1d.in", " number-of-eigenvalues-per-band = 3",
         " number-of-eigenvalues-per-band = 41", true},
        {"qw_gaas_algaas_1d.in", " flow-scheme ", "  flow-schem ", false},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir / "output");
        const auto r = run_example(c.example, {{c.from, c.to}});
        EXPECT_EQ(r.status, 1) << c.example;
        const std::string last = test_support::printed_line(r.out, -1);
        const bool marked = starts_with(last, unfinished_head) && ends_with(last, unfinished_tail);
        EXPECT_EQ(marked, c.wrote) << c.example << ": " << last;
        EXPECT_EQ(contains(r.out, unfinished_head), c.wrote) << c.example;
    }
}

// Carriers of a 1 ns time step leave the zone in most flights.
TEST_F(RunEnd, RepeatedFlightNotesAreCounted) {
    const auto r = run_example(
        "mc_parabolic_gaas_qw_1d.in",
        {{"number-of-simulated-carriers             = 1000", "number-of-simulated-carriers             = 10"},
         {"number-of-timesteps                      = 1000", "number-of-timesteps                      = 2"},
         {"timestep                                 = 2d0", "timestep                                 = 1d6"},
         {"start-averaging-after-timesteps          = 500", "start-averaging-after-timesteps          = 1"},
         {"execute-averaging-after-timesteps        = 10", "execute-averaging-after-timesteps        = 1"}});
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    int full = 0, summaries = 0;
    for (const std::string& l : lines_of(r.out)) {
        if (l == " reciprocal lattice !") ++full;
        if (starts_with(l, " reciprocal lattice ! (more flights, not shown: ")) ++summaries;
    }
    EXPECT_EQ(full, 3);
    EXPECT_EQ(summaries, 1);
}
