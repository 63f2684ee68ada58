// Input numbers that size tables, output or loops: runs of the built program
// on shipped examples with one number raised far past what the input holds.
// Each stops at once with its reader's located message, in little memory;
// before, each allocated gigabytes first (and the impurity message printed
// one flag per number up to it), wrote gigabytes or ran for hours. Settings
// that would give no result, or drop a request, stop the same way.
#include "sanitizer.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct row {
    const char* example;
    const char* from;
    const char* to;
    std::vector<std::string> lines; // in this order among the last lines
    // The count's bound is the memory the run may take: only the address-space
    // cap, which the sanitized build cannot set, brings it below what a machine
    // with that much memory holds.
    bool needs_memory_cap = false;
};

class InputSizes : public sq3_run_fixture {
  protected:
    InputSizes() : sq3_run_fixture("e2e_input_sizes_") {}
    // Runs each example with its one change: a stop within a second, in
    // little memory, whose last lines hold the row's lines in order.
    void expect_located_stops(std::span<const row> rows) {
        for (const row& c : rows) {
            if (c.needs_memory_cap && test_support::sanitized_build) continue;
            const std::string input = test_support::replaced(
                read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example), c.from, c.to);
            test_support::write_file(dir / "run.in", input);
            test_support::run_options opt;
            opt.cwd = dir;
            // The sanitized build runs several times slower, beside other tests.
            opt.timeout_seconds = test_support::sanitized_build ? 300 : 20;
            opt.output_limit = 4 << 20;
            // The address sanitizer reserves far more address space than any cap
            // and makes the run slower and larger: no cap and no bounds there.
            if (!test_support::sanitized_build) opt.address_space_bytes = 4ul << 30;
            const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
            EXPECT_FALSE(r.stopped) << c.example;
            EXPECT_EQ(r.status, 1) << c.example << "\n" << r.out;
            if (!test_support::sanitized_build) {
                EXPECT_LT(r.seconds, 1.0) << c.example;
                EXPECT_LT(r.max_rss_kib, 50 * 1024) << c.example;
            }
            EXPECT_LT(r.out.size(), 100u << 10) << c.example;
            const auto last = tail(r.out, 12);
            auto at = last.begin();
            for (const std::string& l : c.lines) {
                at = std::find(at, last.end(), l);
                EXPECT_NE(at, last.end()) << c.example << ": [" << l << "]\n"
                                          << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
                if (at == last.end()) break;
            }
        }
    }
};

TEST_F(InputSizes, NumbersThatSizeTablesAreCheckedFirst) {
    const row rows[] = {
        {"pn_junction_gaas_1d.in",
         " impurity-number = 2  impurity-name = acceptor",
         " impurity-number = 100000000  impurity-name = acceptor",
         {" Impurity numbering not dense. I`ve found input as follows:  ",
          " Largest impurity number = 100000000, but only 2 impurity entries.",
          " Keyword         = $impurity-parameters", " Specifier       = impurity-number",
          " Last line read  =           58"}},
        {"qw_gaas_algaas_1d.in",
         " conduction-band-numbers        = 1",
         " conduction-band-numbers        = 100000000",
         {" number            1 , a conduction band number    100000000",
          " only            3  bands are defined for this material.",
          " Keyword        : $quantum-model-electrons", " Specifier      : conduction-band-numbers",
          " Line           :           74"}},
        // The Green's functions of 1e8 x 1e8 x 8 x 8 points.
        {"negf_gaas_1d.in",
         " grid_points_in_z              = 20\n",
         " grid_points_in_z              = 100000000\n",
         {" grid_points_in_z = 100000000 is too large for the memory of this run:", " Line:           83",
          " Keyword:  $global-parameters-NEGF", " Specifier: grid_points_in_z"}},
        {"qw_gaas_algaas_kp_1d.in",
         " num-kp-parallel                      = 25\n",
         " num-kp-parallel                      = 100000000\n",
         {" Keyword   = $quantum-model-electrons", " Specifier = num-kp-parallel",
          " Line      =          101",
          " At most      1000000  points are taken: each is a solve of the Hamiltonian."}},
        {"qw_gaas_algaas_kp6_dos_1d.in",
         " DOS-points            = 251",
         " DOS-points            = 100000000",
         {" DOS-points = 100000000 is above 1000000:", " Line:               104",
          " Keyword:   $output-kp-data", " Specifier: DOS-points"}},
        {"superlattice_gaas_algaas_1d.in",
         " num-ks-100                     = 5\n",
         " num-ks-100                     = 2147483647\n",
         {" Too many k points in superlattice direction in input file.", " Specifier = num-ks-100",
          " Line      =           78"}},
        // A count below 1 would size the tables of the band's states negatively.
        {"qw_gaas_algaas_kp6_1d.in",
         " number-of-eigenvalues-per-band       = 4\n",
         " number-of-eigenvalues-per-band       = -1\n",
         {" Every number of eigenvalues per band must be at least 1.",
          " Specifier      : number-of-eigenvalues-per-band", " Line           :           83"}},
        // The report of a numbering with a gap printed a flag per number up to the largest.
        {"gas_sensor_1d.in",
         " state-number = 2  state-type = gas",
         " state-number = 2147483647  state-type = gas",
         {" State numbering must be dense (after sort) and start at 1.",
          " Largest interface state number = 2147483647, but only 2 entries."}},
        // The table of the bound-state sets has a place per cluster and equation.
        {"dot_layer_well_1d.in",
         " set-number = 2  quantum-region = 1  num-schroedinger-equation = 1",
         " set-number = 2  quantum-region = 1  num-schroedinger-equation = 2147483647",
         {" num-schroedinger-equation = 2147483647 is too large for the memory of this run:",
          " it sizes the table of the sets of each cluster and equation,",
          " line in input file:         104"},
         true},
        {"dot_layer_well_1d.in",
         " set-number = 2  quantum-region = 1",
         " set-number = 2  quantum-region = 2147483647",
         {" quantum region   2147483647  is not a quantum cluster of this run: 1 ..           1",
          " line in input file:         104"}},
        {"mc_kp_gaas_qw_1d.in",
         " number-of-simulated-carriers             = 1000",
         " number-of-simulated-carriers             = 2147483647",
         {" Line:           98", " Specifier: number-of-simulated-carriers",
          " number-of-simulated-carriers = 2147483647 is too large for the memory of this run:",
          " it sizes the states and flight times of the carriers,"}},
        {"lacewright_gaas_1d/lacewright_gaas_1d.in",
         " maximum-number-of-iterations  = 1000\n",
         " maximum-number-of-iterations  = 100000000\n",
         {" Input for this flag should be a positive integer number of at most 1000000:",
          " maximum-number-of-iterations = 100000000", " Line:         115"}},
    };
    expect_located_stops(rows);
}

// Counts whose output or loops would not end, settings that would give a run
// without results, and a request that the device cannot meet.
TEST_F(InputSizes, CountsAndSettingsWithoutAResultAreRefused) {
    const row rows[] = {
        {"kp_bulk_gaas_algaas_1d.in",
         " number-of-k-points    = 10\n",
         " number-of-k-points    = 100000000\n",
         {" number-of-k-points = 100000000 is above 100000:", " Line:                98",
          " Specifier: number-of-k-points"}},
        {"mc_simple_gaas_qw_1d.in",
         " number-of-electric-field-steps           = 1\n",
         " number-of-electric-field-steps           = 1000000000\n",
         {" Line:          102", " Specifier: number-of-electric-field-steps",
          " Expected integer number must not be above      1000000 .", " I found:   1000000000"}},
        {"mc_simple_gaas_qw_1d.in",
         " start-averaging-after-timesteps          = 500",
         " start-averaging-after-timesteps          = 1001",
         {" Line:          106", " Specifier: start-averaging-after-timesteps",
          " No time step is averaged: the averages start after time step         1001"}},
        {"cbr_channel_2d.in",
         " num-eigenvectors-used = 200",
         " num-eigenvectors-used = 0",
         {" 'num-eigenvectors-used' must be at least 1.", " num-eigenvectors-used =            0",
          " line:         110"}},
        {"cbr_channel_2d.in",
         " E-max                 = 0.872482d0",
         " E-max                 = 0.5d0",
         {" E-min must be less than E-max.", " line:         112"}},
        // Ten times it, in eV Angstrom, is not a double: every density of the
        // spin NEGF mode was not a number.
        {"rashba_wire_2d.in",
         "structure-inversion-asymmetry = 0.1d0",
         "structure-inversion-asymmetry = 1.797d308",
         {" The coupling is not finite in eV Angstrom, ten times its value in eV nm.",
          " Input for this flag should be a finite coupling.", " Line:           73",
          " Specifier: structure-inversion-asymmetry"}},
        {"gan_pyro_override_1d.in",
         " apply-to-material-numbers = 1",
         " apply-to-material-numbers = 7",
         {" Error $binary-wz-default: 'apply-to-material-numbers' names material number 7,",
          " but the input defines the material numbers:           1           2", " Line:           62"}},
    };
    expect_located_stops(rows);
}

// A first specifier on the line after its keyword is reported at its own
// line; before, at the keyword's.
TEST_F(InputSizes, MisspeltFirstSpecifierIsReportedAtItsLine) {
    const row rows[] = {
        {"qw_gaas_algaas_1d.in",
         " flow-scheme ",
         "  flow-schem ",
         {" got invalid specifier = >flow-schem<  in line number = 55",
          " Actual specifier in line number = 55"}},
    };
    expect_located_stops(rows);
}

// The ARPACK check of a request above a third of the states names the extra
// states that the numeric control adds to those of the input.
TEST_F(InputSizes, ArpackRequestNamesItsExtraStates) {
    const row rows[] = {
        {"well_gaas_algaas_arpack_box_1d.in",
         " number-of-eigenvalues-per-band = 3",
         " number-of-eigenvalues-per-band = 41",
         {" ERROR eigensolver_complex_arpack: Too many eigenvalues requested:           30",
          " That is 25 wanted eigenvalues and 5 more of 'schroedinger-1band-more-ev' in $numeric-control.",
          " Reset max_eigval to:            8"}},
    };
    expect_located_stops(rows);
}

} // namespace
