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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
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
    // A stop after the grid is set up holds the grid's arrays.
    long max_rss_kib = 50 * 1024;
    // A stop that carries its own text writes "STOP <text>" to standard error.
    const char* error_line = nullptr;
    // One change of the shipped database beside the input.
    const char* database_from = nullptr;
    const char* database_to = nullptr;
    // What the run prints before its stop (the k.p well lists its states).
    std::size_t most_output = 100u << 10;
    // A second change of the input, elsewhere in it.
    const char* from2 = nullptr;
    const char* to2 = nullptr;
    // How many of the last lines hold the row's lines.
    std::size_t last_lines = 12;
    // A third change of the input.
    const char* from3 = nullptr;
    const char* to3 = nullptr;
};

class InputSizes : public sq3_run_fixture {
  protected:
    InputSizes() : sq3_run_fixture("e2e_input_sizes_") {}
    // Every row has run within an address space of 1 GiB; below that, set outside the test, the rows are
    // not checked.
    void SetUp() override {
        sq3_run_fixture::SetUp();
        const std::string too_low =
            test_support::outer_limit_below(1ul << 30, "in which these runs have been checked");
        if (!too_low.empty()) GTEST_SKIP() << too_low;
    }
    // Runs the example with its one change in the test's folder, beside the
    // shipped database or the database with its own change.
    test_support::run_result run_changed(const char* example, const std::string& from, const std::string& to,
                                         const char* database_from = nullptr,
                                         const char* database_to = nullptr, const char* from2 = nullptr,
                                         const char* to2 = nullptr, const char* from3 = nullptr,
                                         const char* to3 = nullptr) {
        std::vector<std::pair<std::string, std::string>> changes{{from, to}};
        if (from2) changes.emplace_back(from2, to2);
        if (from3) changes.emplace_back(from3, to3);
        return run_changed(example, changes, database_from, database_to);
    }
    // The same with each change of the input made in turn.
    test_support::run_result run_changed(const char* example,
                                         const std::vector<std::pair<std::string, std::string>>& changes,
                                         const char* database_from = nullptr,
                                         const char* database_to = nullptr) {
        const fs::path path = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example;
        std::string input = read_file(path);
        for (const auto& [from, to] : changes)
            input = test_support::replaced(input, from, to);
        test_support::write_file(dir / "run.in", input);
        // An example of a folder reads the folder's other files.
        if (std::string_view(example).find('/') != std::string_view::npos)
            for (const auto& side : fs::directory_iterator(path.parent_path()))
                if (side.path() != path)
                    fs::copy(side.path(), dir / side.path().filename(), fs::copy_options::overwrite_existing);
        const std::string database = test_support::shipped_data_file("database.in");
        test_support::write_file(dir / "database.in",
                                 database_from ? test_support::replaced(database, database_from, database_to)
                                               : database);
        test_support::run_options opt;
        opt.cwd = dir;
        // A hang guard on the run's processor time, ten times the longest run or more: 10 s in the
        // sanitized build, 1.6 s in the release build (their wall times beside other jobs on every core:
        // 80 s and 8 s).
        opt.timeout_seconds = test_support::sanitized_build ? 600 : 120;
        opt.output_limit = 4 << 20;
        // The runs are capped at 4 GiB of address space, or at the hard limit
        // set outside the test where that lies lower. The address sanitizer
        // reserves far more address space than any cap and makes the run
        // slower and larger: no cap and no bounds there.
        if (!test_support::sanitized_build)
            opt.address_space_bytes = test_support::cap_within_outer_limit(4ul << 30);
        return run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    }
    // Runs each example with its one change: a stop within a second, in
    // little memory, whose last lines hold the row's lines in order.
    void expect_located_stops(std::span<const row> rows) {
        for (const row& c : rows) {
            if (c.needs_memory_cap && test_support::sanitized_build) continue;
            const auto r = run_changed(c.example, c.from, c.to, c.database_from, c.database_to, c.from2,
                                       c.to2, c.from3, c.to3);
            EXPECT_FALSE(r.stopped) << c.example;
            EXPECT_EQ(r.status, 1) << c.example << "\n" << r.out;
            if (!test_support::sanitized_build) {
                // The processor time of the run, which the machine's other jobs change far less than the
                // wall time: 1.5 s at most (the k.p optics well), 4.7 s in a run beside other jobs on
                // every core, where a stop after gigabytes or hours of work takes far more.
                EXPECT_LT(r.cpu_seconds, 30.0) << c.example;
                EXPECT_LT(r.max_rss_kib, c.max_rss_kib) << c.example;
            }
            EXPECT_LT(r.out.size(), c.most_output) << c.example;
            if (c.error_line) {
                EXPECT_NE(r.err.find(c.error_line), std::string::npos) << c.example << "\n" << r.err;
            }
            const auto last = tail(r.out, c.last_lines);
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
         {" grid_points_in_z = 100000000 is too large for the memory of this run:", " Line:           90",
          " Keyword:  $global-parameters-NEGF", " Specifier: grid_points_in_z"}},
        {"qw_gaas_algaas_kp_1d.in",
         " num-kp-parallel                      = 25\n",
         " num-kp-parallel                      = 100000000\n",
         {" Keyword   = $quantum-model-electrons", " Specifier = num-kp-parallel",
          " Line      =          101",
          " At most      1000000  points are taken: each is a solve of the Hamiltonian."}},
        {"qw_gaas_algaas_kp6_dos_1d.in",
         " DOS-points            = 251",
         " DOS-points            = 1000000",
         {" DOS-points = 1000000 is above 259739:", " Line:               104", " Keyword:   $output-kp-data",
          " Specifier: DOS-points"}},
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
        // The table of the bound-state sets has a place per cluster and
        // equation; an electron set's number is checked against its equations
        // only once they are set up, after the table.
        {"dot_layer_well_1d.in",
         " set-number = 1  quantum-region = 1  num-schroedinger-equation = 1",
         " set-number = 1  quantum-region = 1  num-schroedinger-equation = 2147483647",
         {" num-schroedinger-equation = 2147483647 is too large for the memory of this run:",
          " it sizes the table of the sets of each cluster and equation,",
          " line in input file:         102"},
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
        // Each energy step is a point of every spectrum: 1e9 of them ended in
        // an allocation failure that named nothing.
        {"qw_absorption_kp_1d.in",
         " num-energy-steps        = 200",
         " num-energy-steps        = 1000000000",
         {" 'num-energy-steps' must lie in 1 .. 1000000.", " line:               115",
          " specifier: num-energy-steps"}},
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
        // Only the grid lines: the quantum cluster takes the border point.
        {"well_gaas_algaas_arpack_box_1d.in",
         " x-nodes        = 9  11  9",
         " x-nodes        = 0  0  0",
         {" Error write_elements: Array bounds exceeded of quantum_gridM.",
          " Quantum cluster 1 holds the first grid point along x, the border of the domain: its quantum "
          "regions "
          "cover the first cell of the grid that these nodes give.",
          " Line:           36", " Keyword:  $grid-specification", " Specifier: x-nodes"}},
        // A second value on the row starts an entry without a range, which
        // lifts the band of the whole device above every energy of the grids.
        {"negf_ballistic_flat_4nm.in",
         " potential_height = 0d0  start_point = 1  end_point = 20",
         " potential_height = 0d0  start_point = 1  end_point = 20  potential_height = 10d0",
         {"Error get_density: ABS(old_densityV) == 0. Division by zero!",
          " The electron density is 0 at point 1 of the 20 NEGF grid points: no energy of the grid reaches "
          "its "
          "conduction band.",
          " The external potential there, 10.0000 [eV], is set by potential_height of $potential-profile, "
          "line 80."}},
        {"gan_pyro_override_1d.in",
         " apply-to-material-numbers = 1",
         " apply-to-material-numbers = 7",
         {" Error $binary-wz-default: 'apply-to-material-numbers' names material number 7,",
          " but the input defines the material numbers:           1           2", " Line:           62"}},
    };
    expect_located_stops(rows);
}

// Inputs that are well formed but physically impossible, and counts beyond
// what they count, each refused at its line before anything is solved from
// it, or, where a stop of the program names no input, with the lines that
// say where its cause stands after the stop's own. Before: band gaps of
// -62 eV at exit 0 (1e5 K), stops far from the input (a dielectric constant
// of 0, a negative E_P), results that were not finite (elastic constants of
// 0) or a Landau-level count of -2147483648 (1e300 T), missing files and
// number formats instead of the counts, 37 s of 8-band solves before the
// refusal of the count, and stops that named no input.
TEST_F(InputSizes, PhysicallyImpossibleValuesAndCountsAreRefusedAtTheirLine) {
    const std::string end_override = "$end_binary-zb-default";
    const auto override_row = [&](const char* specifier) {
        return std::string(" ") + specifier + "\n" + end_override;
    };
    const std::string eps0 = override_row("static-dielectric-constants = 0d0 0d0 0d0");
    const std::string elastic0 = override_row("elastic-constants = 0d0 0d0 0d0");
    const std::string lo0 = override_row("LO-phonon-energy = 0d0");
    const std::string optical0 = override_row("optical-dielectric-constant = 0d0");
    const std::string so_beyond = override_row("6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 -10.5d0");
    const std::string ep_negative =
        override_row("8x8kp-parameters = 2.739842001d0 -3.86d0 1.379842001d0 0d0 -28.8d0 -2.88d0");
    // The dot layer's electron model made a hole model: its electron set
    // belongs to a carrier without equations.
    const std::string electron_model = "$quantum-model-electrons\n"
                                       " model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
                                       " conduction-band-numbers        = 1\n"
                                       " number-of-eigenvalues-per-band = 3\n"
                                       " separation-model               = eigenvalue\n"
                                       " boundary-condition-100         = Dirichlet\n"
                                       "$end_quantum-model-electrons\n\n\n"
                                       "$output-densities\n"
                                       " destination-directory = densities/\n"
                                       " electrons             = yes\n"
                                       "$end_output-densities\n\n"
                                       "$quantum-bound-states\n"
                                       " set-number = 1  quantum-region = 1  num-schroedinger-equation = 1";
    std::string hole_model =
        test_support::replaced(electron_model, "$quantum-model-electrons", "$quantum-model-holes");
    hole_model =
        test_support::replaced(hole_model, "$end_quantum-model-electrons", "$end_quantum-model-holes");
    hole_model = test_support::replaced(hole_model, " conduction-band-numbers        = 1",
                                        " valence-band-numbers           = 1");
    hole_model = test_support::replaced(hole_model, "num-schroedinger-equation = 1",
                                        "num-schroedinger-equation = 2147483647");
    const auto field = [](const char* strength, const char* direction) {
        return std::string("$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = ") +
               strength + "\n magnetic-field-direction = " + direction +
               "\n$end_magnetic-field\n\n$numeric-control";
    };
    const std::string field_1e300 = field("1d300", "0 0 1"), field_no_direction = field("1d0", "0 0 0");
    const row rows[] = {
        // The temperature's place, then the values that give the gap.
        {"qw_gaas_algaas_1d.in",
         "lattice-temperature = 300.0d0",
         "lattice-temperature = 1d5",
         {" Error $global-parameters: the lattice temperature closes the band gap of material 2 'GaAs'.",
          " Line:           51", " Keyword:  $global-parameters", " Specifier: lattice-temperature",
          " The gap follows from these values:",
          " 6x6kp-parameters of binary-type GaAs: database database.in, line 581, $binary-zb-default"},
         false,
         50 * 1024,
         nullptr,
         nullptr,
         nullptr,
         100u << 10,
         nullptr,
         nullptr,
         17},
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         eps0.c_str(),
         {" Error $binary-zb-default: every value of 'static-dielectric-constants' must be positive and at "
          "most 1e6 [].",
          " Line:           48", " Specifier: static-dielectric-constants"}},
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         elastic0.c_str(),
         {" Error $binary-zb-default: value 1 (c11) of 'elastic-constants' must be positive and at most 1e6 "
          "[GPa].",
          " Line:           48", " Specifier: elastic-constants"}},
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         lo0.c_str(),
         {" Error $binary-zb-default: every value of 'LO-phonon-energy' must be positive and at most 1 [eV].",
          " Line:           48", " Specifier: LO-phonon-energy"}},
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         optical0.c_str(),
         {" Error $binary-zb-default: every value of 'optical-dielectric-constant' must be positive and at "
          "most 1e6 [].",
          " Line:           48"}},
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         ep_negative.c_str(),
         {" Error $binary-zb-default: value 5 (E_P) of '8x8kp-parameters' must be within 0 .. 1000 [eV].",
          " Line:           48", " Specifier: 8x8kp-parameters"}},
        // A splitting takes any size; one that puts the split-off band above the conduction band is
        // refused by the gap check, which names the splitting's line (before, a range of -10 .. 10 eV).
        {"gaas_mass_override_1d.in",
         end_override.c_str(),
         so_beyond.c_str(),
         {" Error check_gaps: the band gap of material 1 'GaAs' is 0 or below at the run's temperature and "
          "at 0 K.",
          " Delta_so = -10.500000000000000 [eV]",
          " 6x6kp-parameters of binary-type GaAs: input file run.in, line 48, $binary-zb-default"}},
        {"dot_exciton_3d.in",
         "$numeric-control",
         field_1e300.c_str(),
         {" The count is the flux of magnetic-field-strength =  1.0000000000000001E+300 [T] through the "
          "cluster in flux quanta h/|e|.",
          " Line:           70", " Keyword:  $magnetic-field", " Specifier: magnetic-field-strength"}},
        {"dot_exciton_3d.in",
         "$numeric-control",
         field_no_direction.c_str(),
         {" Error CalculateBxByBz: norm is zero.", " Line:           71", " Keyword:  $magnetic-field",
          " Specifier: magnetic-field-direction"}},
        {"wire_exciton_2d.in",
         "number-of-hole-states-for-exciton     = 1",
         "number-of-hole-states-for-exciton     = 3",
         {" Error check_state_counts: number-of-hole-states-for-exciton = 3 asks for the wave functions of "
          "states 1 .. 3 of band 1 of quantum cluster 1,",
          " The count must lie within 1 .. 1.", " Line:           74", " Keyword:  $numeric-control",
          " Specifier: number-of-hole-states-for-exciton"}},
        {"wire_exciton_2d.in",
         "number-of-hole-states-for-exciton     = 1",
         "number-of-hole-states-for-exciton     = 2147483647",
         {" The count must lie within 1 .. 1.", " Line:           74"}},
        // A hole model of band 2 solves no state of band 1: no count is possible.
        {"wire_exciton_2d.in",
         " valence-band-numbers           = 1",
         " valence-band-numbers           = 2",
         {" No count is possible: no state of band 1 of quantum cluster 1 is solved.", " Line:           74",
          " Specifier: number-of-hole-states-for-exciton"}},
        {"wire_exciton_2d.in",
         "cb-min-ev = 1  cb-max-ev = 2",
         "cb-min-ev = 1  cb-max-ev = 1",
         {" but the run solves 2 of them (number-of-eigenvalues-per-band) and writes the states 1 .. 1 "
          "(cb-min-ev, cb-max-ev of $output-1-band-schroedinger).",
          " The count must lie within 1 .. 1.", " Line:           73",
          " Specifier: number-of-electron-states-for-exciton"}},
        {"mc_kp_gaas_qw_1d.in",
         "num-kp-parallel                      = 25",
         "num-kp-parallel                      = 1",
         {" num-kp-parallel = 1; it must be at least 2.", " Line:           89",
          " Keyword:  $quantum-model-electrons", " Specifier: num-kp-parallel"},
         false,
         100 * 1024},
        {"mc_kp_gaas_qw_1d.in",
         "num-kp-parallel                      = 25",
         "num-kp-parallel                      = 0",
         {" num-kp-parallel = 0; it must be at least 2.", " Line:           89"},
         false,
         100 * 1024},
        {"mc_parabolic_gaas_qw_1d.in",
         "number-of-eigenvalues-per-band = 3",
         "number-of-eigenvalues-per-band = 1",
         {" (number-of-eigenvalues-per-band of its quantum model): 2DEG-sheet-density-number-of-subbands = 2 "
          "must lie within 1 .. 1.",
          " Line:          128", " Keyword:  $Monte-Carlo",
          " Specifier: 2DEG-sheet-density-number-of-subbands"},
         false,
         300 * 1024},
        // The background doping drives the surface roughness rates, whose
        // table total stops the run; a start field of 0 or 1e300 V/m gave
        // mobilities that are no numbers.
        {"mc_kp_gaas_qw_1d.in",
         "impurity-background-doping-concentration = 1d10",
         "impurity-background-doping-concentration = 2d21",
         {" Without surface roughness scattering the total would stay within 100 [1/fs]; its rate grows "
          "with:",
          " impurity-background-doping-concentration =  2.00000E+21", " Line:          107",
          " Keyword:  $Monte-Carlo", " Specifier: impurity-background-doping-concentration",
          " surface-roughness-scattering is on: no entry of $Monte-Carlo gives it."},
         false,
         300 * 1024},
        {"mc_holes_gaas_qw_1d.in",
         "electric-field-start-value               = 1d5 0d0",
         "electric-field-start-value               = 0d0 0d0",
         {" Line:          101", " Specifier: electric-field-start-value",
          " electric-field-start-value =  0.0000000000000000",
          " must be nonzero and at most 1e9 [V/m] in magnitude (value 1, the field of the first step)."}},
        {"mc_parabolic_gaas_qw_1d.in",
         "electric-field-start-value               = 1d5 0d0",
         "electric-field-start-value               = 1d300 0d0",
         {" Line:          106", " electric-field-start-value =  1.0000000000000001E+300",
          " must be nonzero and at most 1e9 [V/m] in magnitude (value 1, the field of the first step)."}},
        {"qw_gaas_algaas_kp_1d.in",
         "number-of-eigenvalues-per-band       = 4",
         "number-of-eigenvalues-per-band       = 2147483647",
         {" Error allocate_quantum_states_kp: Too many eigenvalues specified for quantum cluster 1.",
          " number-of-eigenvalues-per-band = 2147483647 must lie within 1 .. 402.", " Line:           97",
          " Keyword:  $quantum-model-electrons", " Specifier: number-of-eigenvalues-per-band"}},
        // The single-band count was cut to the grid, whose states the contour
        // solver's window does not hold: it stopped naming no input.
        {"qw_gaas_algaas_feast_1d.in",
         "number-of-eigenvalues-per-band = 2",
         "number-of-eigenvalues-per-band = 2147483647",
         {" Warning allocate_quantum_states_sg: Too many eigenvalues requested!",
          " Error allocate_quantum_states_sg: Too many eigenvalues specified for quantum cluster 1.",
          " number-of-eigenvalues-per-band = 2147483647 must lie within 1 .. 501.", " Line:           78",
          " Keyword:  $quantum-model-electrons", " Specifier: number-of-eigenvalues-per-band"}},
        {"cbr_density_1d.in",
         "num-energy-steps      = 499",
         "num-energy-steps      = 1",
         {" Error SetupAdaptiveEnergyGrid: Not enough energy grid points to resolve density.",
          " The grid of num-energy-steps + 1 points holds the 41 cluster points and at least 100 more: "
          "num-energy-steps = 1 must be at least 140.",
          " Line:           86", " Keyword:  $CBR-current", " Specifier: num-energy-steps"}},
        {"gaas_mass_override_1d.in",
         "x-nodes        = 99",
         "x-nodes        = 0",
         {" The grid has 2 points along that axis: the nodes of x-nodes give each interval of the grid lines "
          "its points.",
          " Line:           31", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         false,
         50 * 1024,
         "STOP Error: n_1 must be at least 3.\n"},
        {"double_barrier_resonance_1d.in",
         "x-nodes        = 104  29  49  29  184",
         "x-nodes        = 104  29  49  29  0",
         {" The resonance search takes the points 100 .. 220 of quantum cluster 1, which has 217 points: the "
          "grid must give the cluster at least 221.",
          " Line:           32", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         false,
         50 * 1024,
         "STOP Error calc_resonance_1D: i_quant_right out of bounds.\n"},
        {"qw_gaas_algaas_1d.in",
         "pseudomorphic-on = GaAs",
         "pseudomorphic-on = Al(x)Ga(1-x)As",
         {"be useful - wouldn`t it?", "The substrate 'Al(x)Ga(1-x)As' (pseudomorphic-on, line 20, "
                                      "$domain-coordinates) is a ternary: give "
                                      "its content with 'alloy-concentration' in $domain-coordinates."}},
        {"negf_poisson_flat_1d.in",
         "doping_density = 1d-6",
         "doping_density = 1d25",
         {" problem with DGTSV in poissolve",
          " a doping above 1e21 [1/cm^3], the highest density a dopant dissolves to, is no device.",
          " Line:           95", " Keyword:  $doping-function-NEGF", " Specifier: doping_density"},
         false,
         200 * 1024},
        // An equation number of 2^31-1 sized a table of 16 GiB before the
        // set was checked against the cluster's equations of its carrier:
        // no hole equation, no electron equation, one hole equation.
        {"dot_layer_well_1d.in",
         "num-schroedinger-equation = 1  charge = hl",
         "num-schroedinger-equation = 2147483647  charge = hl",
         {" Schroedinger equation does not exist: num-schroedinger-equation =  2147483647",
          " quantum cluster           1 solves           0 single-band hole equations: the number must lie "
          "within 1 ..           1",
          " specifier:num-schroedinger-equation               ", " line in input file:         104"}},
        {"dot_layer_well_1d.in",
         electron_model.c_str(),
         hole_model.c_str(),
         {" quantum cluster           1 solves           0 single-band electron equations: the number must "
          "lie within 1 ..           1",
          " line in input file:         102"}},
        {"qw_stark_1d.in",
         "num-schroedinger-equation = 1  charge = hl",
         "num-schroedinger-equation = 2147483647  charge = hl",
         {" quantum cluster           1 solves           1 single-band hole equations: the number must lie "
          "within 1 ..           1",
          " line in input file:          94"}},
        // A negative mass stopped in the NEGF set-up naming no input; a
        // dielectric constant of 0 or below ran past 60 s.
        {"negf_poisson_flat_1d.in",
         "effective_mass = 0.067d0",
         "effective_mass = -1d0",
         {" Error $mass-profile: effective_mass = -1.0000000000000000 [m0] must be positive:",
          " Line:           90", " Keyword:  $mass-profile", " Specifier: effective_mass"}},
        {"negf_lo_phonons_1d.in",
         "dielectric_const = 12.93d0",
         "dielectric_const = 0d0",
         {" Error $dielectric-profile: dielectric_const =  0.0000000000000000 [] must be positive:",
          " Line:          100", " Keyword:  $dielectric-profile", " Specifier: dielectric_const"}},
    };
    expect_located_stops(rows);
}

// A doping above 1e21 cm^-3 runs as before, with a warning at its line (the
// 2D silicon diode at 1e25 cm^-3 ran 51 s into unconverged steps without a
// word on the doping); the example's own 1e17 cm^-3 gives none.
TEST_F(InputSizes, DopingAboveWhatDissolvesIsWarnedAtItsLine) {
    const std::string warning = " Warning $doping-function: doping-concentration =  10000.000000000000 "
                                "[1e18/cm^3] (line 42) is  1.00E+22 cm^-3,";
    for (const bool high : {true, false}) {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gaas_pn_1d.in");
        if (high)
            input =
                test_support::replaced(input, "doping-concentration = 0.1d0", "doping-concentration = 1d4");
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.timeout_seconds = test_support::sanitized_build ? 300 : 60;
        opt.output_limit = 4 << 20;
        const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
        const auto lines = lines_of(r.out);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), high ? 1 : 0) << high;
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             " more than 1e21 cm^-3, about the highest density any dopant dissolves to;"),
                  high ? 1 : 0);
    }
}

// The band gap as the program prints it (MaterialParameters "band-gaps"),
// computed here from the database's records: the lowest conduction band with
// its Varshni shift, less the valence-band maximum, Delta_so/3 above the
// valence-band energy of a zincblende crystal (with a negative Delta_so the
// split-off band on top, -2 Delta_so/3 above it) and the highest edge of
// Delta_1 .. Delta_3 above that of a wurtzite one; a ternary interpolates
// its binaries (x the first) with its bowing.
struct record {
    std::vector<double> ec, alpha, beta; // per conduction band: eV, eV/K, K
    double ev;                           // eV
    std::vector<double> splittings;      // zincblende Delta_so; wurtzite Delta_1 .. Delta_3 (eV)
};
// The records of database.in.
const record gaas{
    {0.719, 1.015, 1.181}, {0.0005405, 0.000605, 0.00046}, {204, 204, 204}, -0.9136666667, {0.341}};
const record alas{{1.769, 1.13, 0.91}, {0.000885, 0.000605, 0.0007}, {530, 204, 530}, -1.423333333, {0.28}};
const record gan{{0.87}, {0.000909}, {830}, -2.655666667, {0.01, 0.005666666667, 0.005666666667}};
const record aln{{2.81}, {0.001799}, {1462}, -3.440456353, {-0.169, 0.006333333333, 0.006333333333}};

struct material {
    const char* name;
    const record* a;              // binary(x), or the binary itself
    const record* b = nullptr;    // binary(1-x) of a ternary
    double x = 1.0;               // alloy content
    std::vector<double> bow_ec{}; // bowing of the conduction-band energies
};

double printed_gap(const material& m, double t) {
    const auto mix = [&](double a, double b, double bow) {
        return m.x * a + (1 - m.x) * b - m.x * (1 - m.x) * bow;
    };
    const record& a = *m.a;
    const record& b = m.b ? *m.b : *m.a;
    double lowest = 1e300;
    for (std::size_t k = 0; k < a.ec.size(); ++k) {
        const auto shifted = [&](const record& r) { return r.ec[k] - r.alpha[k] * t * t / (t + r.beta[k]); };
        lowest = std::min(lowest, mix(shifted(a), shifted(b), m.bow_ec.empty() ? 0.0 : m.bow_ec[k]));
    }
    std::vector<double> d;
    for (std::size_t k = 0; k < a.splittings.size(); ++k)
        d.push_back(mix(a.splittings[k], b.splittings[k], 0.0));
    double top = mix(a.ev, b.ev, 0.0);
    if (d.size() == 1) {
        top += std::max(d[0] / 3, -2 * d[0] / 3);
    } else {
        const double h = (d[0] - d[1]) / 2, r = std::sqrt(h * h + 2 * d[2] * d[2]);
        top += std::max({d[0] + d[1], h + r, h - r});
    }
    return lowest - top;
}

// The temperature at which the printed gap of the material closes, by bisection.
double closing_temperature(const material& m) {
    double open = 0, closed = 1e5;
    while (closed - open > 1e-9)
        (printed_gap(m, 0.5 * (open + closed)) > 0 ? open : closed) = 0.5 * (open + closed);
    return open;
}

// A temperature at which a material of the device closes the gap that the
// program prints is refused once, at the temperature's line, naming the
// material that closes it at the lowest temperature and that temperature,
// within 1e-3 K of the bisection here, in a form the run then accepts; so is
// the end of a temperature sweep. Before, the check subtracted Delta_so/3 too
// little: GaAs was refused only from 3212.48 K (a well at 3100 K ran with a
// gap of -0.053 eV and a ground level below the valence-band top), and the
// first material in grid order was named (AlGaAs at 3478.6 K, then GaAs at
// that temperature). 3000 K, where the printed gap of GaAs is 0.74 meV, runs.
// With a negative Delta_so of GaAs the split-off band is the top: 3200 K,
// where the heavy holes' gap is still open, is refused (it ran with 402
// "Root must be bracketed" lines before).
TEST_F(InputSizes, TemperatureThatClosesAPrintedGapIsRefusedAtTheLowestClosingOne) {
    const material well_gaas{"GaAs", &gaas};
    const material well_algaas{"Al(x)Ga(1-x)As", &alas, &gaas, 0.3, {0.266, 0, 0.055}};
    record gaas_split_off_on_top = gaas;
    gaas_split_off_on_top.splittings = {-0.05};
    const material well_gaas_so{"GaAs", &gaas_split_off_on_top};
    const material well_algaas_so{"Al(x)Ga(1-x)As", &alas, &gaas_split_off_on_top, 0.3, {0.266, 0, 0.055}};
    const std::vector<material> well_so = {well_algaas_so, well_gaas_so};
    const char* const shipped_splitting = "6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 0.341d0";
    const char* const negative_splitting = "6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 -0.05d0";
    const material gan_binary{"GaN", &gan};
    const material algan{"Al(x)Ga(1-x)N", &aln, &gan, 0.3, {0.8}};
    const std::vector<material> well = {well_algaas, well_gaas}, heterostructure = {gan_binary, algan};
    const std::string sweep =
        "lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
        " temperature-sweep-step-size = 100d0\n temperature-sweep-number-of-steps = 50\n"
        " data-out-every-nth-step = 1";
    const struct {
        const char* example;
        std::string to;
        const std::vector<material>* device;
        const char* named; // the material line of the refusal
        const char* database_from = nullptr;
        const char* database_to = nullptr;
    } cases[] = {
        {"qw_gaas_algaas_1d.in", "lattice-temperature = 3100d0", &well, "material 2 'GaAs'."},
        {"qw_gaas_algaas_1d.in", "lattice-temperature = 3479d0", &well, "material 2 'GaAs'."},
        {"qw_gaas_algaas_1d.in", sweep, &well, "material 2 'GaAs'."},
        {"qw_gaas_algaas_1d.in", "lattice-temperature = 3200d0", &well_so, "material 2 'GaAs'.",
         shipped_splitting, negative_splitting},
        // The barrier of the wurtzite ternary closes its gap before the GaN does.
        {"gan_algan_2deg_1d.in", "lattice-temperature = 1d5", &heterostructure,
         "material 2 'Al(x)Ga(1-x)N'."},
        {"gan_algan_2deg_1d.in", sweep, &heterostructure, "material 2 'Al(x)Ga(1-x)N'."},
    };
    const std::string closes = " Error $global-parameters: the lattice temperature closes the band gap of ";
    const std::string below = " The gap is positive below T = ";
    for (const auto& c : cases) {
        const auto r =
            run_changed(c.example, "lattice-temperature = 300.0d0", c.to, c.database_from, c.database_to);
        EXPECT_EQ(r.status, 1) << c.example << " " << c.to << "\n" << r.out;
        const auto lines = lines_of(r.out);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(closes); }),
                  1)
            << c.to;
        EXPECT_TRUE(has_line(r.out, closes + c.named)) << c.to << "\n" << r.out;
        EXPECT_TRUE(has_line(r.out, " Line:           " + std::string(c.example[0] == 'q' ? "51" : "84")))
            << r.out;
        EXPECT_EQ(has_line(r.out, " The temperature sweep ends at  5300.0000000000000 [K]."), c.to == sweep)
            << r.out;
        const auto at = r.out.find(below);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string stated =
            r.out.substr(at + below.size(), r.out.find(' ', at + below.size()) - at - below.size());
        double lowest = 1e300;
        for (const material& m : *c.device)
            lowest = std::min(lowest, closing_temperature(m));
        EXPECT_NEAR(std::stod(stated), lowest, 1e-3) << c.to;
        // The stated temperature itself passes the check.
        const auto accepted =
            run_changed(c.example, "lattice-temperature = 300.0d0", "lattice-temperature = " + stated + "d0",
                        c.database_from, c.database_to);
        EXPECT_EQ(accepted.out.find(closes), std::string::npos) << stated << "\n" << accepted.out;
        EXPECT_EQ(accepted.status, 0) << stated << "\n" << test_support::ending(accepted.out, 12);
    }
    // Where the check lets the well run, the gap the run prints is open and
    // is the one computed here.
    const auto r =
        run_changed("qw_gaas_algaas_1d.in", "lattice-temperature = 300.0d0", "lattice-temperature = 3000d0");
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
    const std::string parameters =
        read_file(dir / "output" / "material_parameters" / "MaterialParameters_Material002_GaAs.dat");
    const auto at = parameters.find("!band-gaps");
    ASSERT_NE(at, std::string::npos);
    std::istringstream gaps(parameters.substr(parameters.find('=', at) + 1));
    double printed[3] = {};
    std::string g;
    for (double& p : printed) {
        gaps >> g;
        std::replace(g.begin(), g.end(), 'D', 'E');
        p = std::stod(g);
    }
    EXPECT_GT(printed[0], 0.0);
    // The file prints six digits.
    EXPECT_NEAR(std::min({printed[0], printed[1], printed[2]}), printed_gap(well_gaas, 3000), 1e-8);

    // Sweeps that the check lets through run at their own temperatures, 300 .. 800 K up and 800 .. 300 K
    // down, not from the last temperature the check looked at: the file of the levels holds one line per
    // step, the temperature and the three levels, and the ground level lies 30 meV (the well's confinement
    // at any of these temperatures) above the Gamma edge of GaAs at the step's temperature.
    for (const double step : {100.0, -100.0}) {
        fs::remove_all(dir / "output");
        const double start = step > 0 ? 300.0 : 800.0;
        const auto swept =
            run_changed("qw_gaas_algaas_1d.in", "lattice-temperature = 300.0d0",
                        test_support::replaced(
                            test_support::replaced(
                                test_support::replaced(sweep, "number-of-steps = 50", "number-of-steps = 5"),
                                "step-size = 100d0", step > 0 ? "step-size = 100d0" : "step-size = -100d0"),
                            "lattice-temperature = 300.0d0",
                            step > 0 ? "lattice-temperature = 300.0d0" : "lattice-temperature = 800.0d0"));
        EXPECT_EQ(swept.status, 0) << step << "\n" << test_support::ending(swept.out, 12);
        std::istringstream steps(read_file(dir / "output" / "Schroedinger_1band" /
                                           "temperature_ev1D_cb001_qc001_sg001_deg001_dir.dat"));
        std::vector<double> temperatures;
        for (double t = 0, e1 = 0, e2 = 0, e3 = 0; steps >> t >> e1 >> e2 >> e3;) {
            temperatures.push_back(t);
            const double edge = gaas.ec[0] - gaas.alpha[0] * t * t / (t + gaas.beta[0]);
            EXPECT_NEAR(e1 - edge, 0.030, 0.002) << t;
        }
        EXPECT_EQ(temperatures.size(), 6u) << step;
        for (std::size_t i = 0; i < temperatures.size(); ++i)
            EXPECT_NEAR(temperatures[i], start + step * static_cast<double>(i), 1e-3) << step;
    }
}

// The gap that the values of a material leave it, closed at 0 K already, is
// refused once at any temperature, naming the material with the lowest gap,
// its gap at the run's temperature and at 0 K (within 1e-9 eV of the records
// here) and the lines that give it: a splitting of the input's override or
// of the database, in either crystal, with the Varshni law on or off.
// Before, the check passed over every material whose gap was closed at 0 K,
// and nothing was checked without the Varshni law: each ran to exit 0 with
// a printed gap of -1.80 eV (the +10 eV splitting at 300 K) or -51.3 eV
// (-3 eV at 1e5 K).
TEST_F(InputSizes, GapThatTheValuesOfAMaterialCloseIsRefusedNamingThem) {
    const std::string temperature_300 = "$global-parameters\n lattice-temperature = 300.0d0";
    const auto zincblende = [](const char* splitting, const char* temperature) {
        return std::string("$binary-zb-default\n binary-type      = GaAs\n"
                           " 6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 ") +
               splitting +
               "\n$end_binary-zb-default\n\n$global-parameters\n lattice-temperature = " + temperature;
    };
    const auto with_splittings = [](const record& r, std::vector<double> d) {
        record changed = r;
        changed.splittings = std::move(d);
        return changed;
    };
    const record gaas_m3 = with_splittings(gaas, {-3}), gaas_p10 = with_splittings(gaas, {10});
    const record gan_d2 = with_splittings(gan, {0.01, 20, 0.005666666667});
    // Without the Varshni law the conduction bands keep their energies at any temperature.
    record gaas_p10_fixed = gaas_p10;
    gaas_p10_fixed.alpha = {0, 0, 0};
    const std::string gan_splitting =
        "$binary-wz-default\n binary-type      = GaN\n 6x6kp-parameters = -7.21d0 -0.44d0 6.68d0 -3.46d0 "
        "-3.4d0 -4.9d0 0.01d0 20d0 0.005666666667d0\n$end_binary-wz-default\n\n" +
        temperature_300;
    const std::string override_at = " 6x6kp-parameters of binary-type GaAs: input file run.in, line 52, "
                                    "$binary-zb-default";
    using changes = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* example;
        changes input;
        material closed; // the material named
        double temperature;
        const char* named;
        std::string splitting_place;
        const char* database_from = nullptr;
        const char* database_to = nullptr;
    } cases[] = {
        // The override of GaAs also gives the binary of the barrier's alloy, whose gap is closed less.
        {"qw_gaas_algaas_1d.in",
         {{temperature_300, zincblende("-3d0", "1d5")}},
         {"GaAs", &gaas_m3},
         1e5,
         "material 2 'GaAs'",
         override_at},
        {"qw_gaas_algaas_1d.in",
         {{temperature_300, zincblende("10d0", "300.0d0")}},
         {"GaAs", &gaas_p10},
         300,
         "material 2 'GaAs'",
         override_at},
        {"qw_gaas_algaas_1d.in",
         {},
         {"GaAs", &gaas_m3},
         300,
         "material 2 'GaAs'",
         " 6x6kp-parameters of binary-type GaAs: database database.in, line 581, $binary-zb-default",
         "6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 0.341d0",
         "6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 -3d0"},
        {"qw_gaas_algaas_1d.in",
         {{temperature_300, zincblende("10d0", "300.0d0")},
          {" simulation-dimension = 1", " simulation-dimension = 1\n varshni-parameters-on = no"}},
         {"GaAs", &gaas_p10_fixed},
         300,
         "material 2 'GaAs'",
         override_at},
        {"gan_algan_2deg_1d.in",
         {{temperature_300, gan_splitting}},
         {"GaN", &gan_d2},
         300,
         "material 1 'GaN'",
         " 6x6kp-parameters of binary-type GaN: input file run.in, line 85, $binary-wz-default"},
    };
    for (const auto& c : cases) {
        const auto r = run_changed(c.example, c.input, c.database_from, c.database_to);
        const std::string what = c.input.empty() ? c.database_to : c.input.back().second;
        EXPECT_EQ(r.status, 1) << what << "\n" << r.out;
        const auto lines = lines_of(r.out);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.starts_with(" Error "); }),
                  1)
            << what << "\n"
            << r.out;
        EXPECT_TRUE(has_line(r.out, std::string(" Error check_gaps: the band gap of ") + c.named +
                                        " is 0 or below at the run's temperature and at 0 K."))
            << what << "\n"
            << r.out;
        EXPECT_TRUE(has_line(r.out, c.splitting_place)) << what << "\n" << r.out;
        // The gaps stated, at the run's temperature and at 0 K.
        const std::string gap = " gap = ";
        const auto at = r.out.find(gap);
        ASSERT_NE(at, std::string::npos) << r.out;
        std::istringstream stated(r.out.substr(at + gap.size()));
        double hot = 0, t = 0, cold = 0;
        std::string unit, word;
        stated >> hot >> unit >> word >> t >> unit >> word >> cold;
        EXPECT_NEAR(t, c.temperature, 1e-9 * c.temperature) << r.out;
        EXPECT_NEAR(hot, printed_gap(c.closed, c.temperature), 1e-9) << what;
        EXPECT_NEAR(cold, printed_gap(c.closed, 0), 1e-9) << what;
    }
}

// Values that the input takes and the program runs soundly: fields beyond 1000 T
// (refused before; the Landau count of each level grows with the field), a
// Monte Carlo background doping above 1e21 cm^-3 without surface roughness
// scattering, which enters no rate (refused before, with ionized-impurity
// scattering on; the run writes the files of its run at 1e10 cm^-3), and a
// negative spin-orbit splitting, which puts the split-off band on top
// (refused before).
TEST_F(InputSizes, UnusualValuesThatRunSoundlyRun) {
    for (const auto& [strength, degeneracy] : {std::pair{"1001d0", 24}, std::pair{"1d4", 241}}) {
        const auto r = run_changed(
            "dot_exciton_3d.in", "$numeric-control",
            std::string("$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = ") + strength +
                "\n magnetic-field-direction = 0 0 1\n$end_magnetic-field\n\n"
                "$numeric-control");
        EXPECT_EQ(r.status, 0) << strength << "\n" << test_support::ending(r.out, 12);
        const std::string count = " Degeneracy of each Landau level = ";
        const auto at = r.out.find(count);
        ASSERT_NE(at, std::string::npos) << strength << "\n" << r.out;
        EXPECT_EQ(std::stoi(r.out.substr(at + count.size())), degeneracy) << strength;
    }

    // Each run writes below output/: the doping runs start without the field runs' files.
    fs::remove_all(dir / "output");
    // Without surface roughness scattering the background doping enters no
    // rate: the k.p well with ionized-impurity scattering on (refused above
    // 1e21 before) writes the files of its run at 1e10 as well.
    const std::string doping = "impurity-background-doping-concentration = ";
    for (const char* example : {"mc_parabolic_gaas_qw_1d.in", "mc_kp_gaas_qw_1d.in"}) {
        const std::string rough_off =
            std::string_view(example) == "mc_kp_gaas_qw_1d.in" ? "\n surface-roughness-scattering = no" : "";
        std::map<std::string, std::string> shipped;
        for (const char* value : {"1d10", "2d21"}) {
            const auto r = run_changed(example, doping + "1d10", doping + value + rough_off);
            EXPECT_EQ(r.status, 0) << example << " " << value << "\n" << test_support::ending(r.out, 12);
            std::size_t files = 0;
            for (const auto& entry : fs::recursive_directory_iterator(dir / "output")) {
                if (!entry.is_regular_file()) continue;
                const std::string name = fs::relative(entry.path(), dir / "output").string();
                if (std::string(value) == "1d10") {
                    shipped[name] = read_file(entry.path());
                } else {
                    EXPECT_EQ(read_file(entry.path()), shipped[name]) << example << ": " << name;
                }
                ++files;
            }
            EXPECT_EQ(files, shipped.size()) << example;
            EXPECT_GT(files, 0u) << example;
            fs::remove_all(dir / "output");
        }
    }

    const auto r =
        run_changed("qw_gaas_algaas_kp6_1d.in", "$global-parameters",
                    "$binary-zb-default\n binary-type      = GaAs\n"
                    " 6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 -0.05d0\n$end_binary-zb-default\n\n"
                    "$global-parameters");
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
    std::istringstream levels(read_file(dir / "output" / "kp" / "kp_6x6eigenvalues_qc001_hl_1D_dir.dat"));
    std::string header;
    std::getline(levels, header);
    int state = 0;
    double energy = 0, p_cb = 0, p_hh = 0, p_lh = 0, p_so = 0;
    ASSERT_TRUE(levels >> state >> energy >> p_cb >> p_hh >> p_lh >> p_so);
    EXPECT_TRUE(std::isfinite(energy));
    // The highest hole state is mostly split-off (the shipped 0.341 eV gives a heavy hole).
    EXPECT_GT(p_so, 0.5) << energy;

    // A splitting beyond 10 eV in magnitude (refused by a range before) where the conduction bands leave
    // the gap open: the highest hole state is the split-off band's, confined in the well less than 0.05 eV
    // below its edge, e_v - 2 Delta_so / 3 of GaAs.
    const auto wide = run_changed(
        "qw_gaas_algaas_kp6_1d.in", "$global-parameters",
        "$binary-zb-default\n binary-type      = GaAs\n conduction-band-energies = 20d0 20d0 20d0\n"
        " 6x6kp-parameters = -16.22d0 -3.86d0 -17.58d0 -10.5d0\n$end_binary-zb-default\n\n"
        "$global-parameters");
    EXPECT_EQ(wide.status, 0) << test_support::ending(wide.out, 12);
    EXPECT_EQ(wide.out.find(" Error "), std::string::npos) << wide.out;
    std::istringstream wide_levels(
        read_file(dir / "output" / "kp" / "kp_6x6eigenvalues_qc001_hl_1D_dir.dat"));
    std::getline(wide_levels, header);
    ASSERT_TRUE(wide_levels >> state >> energy >> p_cb >> p_hh >> p_lh >> p_so);
    const double split_off_edge = gaas.ev - 2 * -10.5 / 3;
    EXPECT_LT(energy, split_off_edge);
    EXPECT_GT(energy, split_off_edge - 0.05);
    EXPECT_GT(p_so, 0.99) << energy;

    // The box-integrated 1D well of 30018 nodes by "laband", refused before for the transformation its
    // whole-problem driver formed (30014 x 30014 complex values): the states kept come from the band, in
    // well under 100 MB.
    const auto long_well = run_changed(
        "well_gaas_algaas_arpack_box_1d.in",
        {{" x-nodes        = 9  11  9", " x-nodes        = 9  30000  9"},
         {" schroedinger-1band-ev-solv      = arpack", " schroedinger-1band-ev-solv      = laband"}});
    EXPECT_EQ(long_well.status, 0) << test_support::ending(long_well.out, 12);
    EXPECT_FALSE(test_support::contains(long_well.out, "does not fit"))
        << test_support::ending(long_well.out, 12);
    // The address sanitizer's shadow memory makes every run larger.
    if (!test_support::sanitized_build) {
        EXPECT_LT(long_well.max_rss_kib, 100 * 1024);
    }
}

// A wurtzite crystal field of any size, the gap check deciding (a range of -10 .. 10 eV refused -11 eV
// before): GaN with Delta_1 = -11 eV keeps its gap open, and the 2DEG's field at 47 nm lies within 1e-6
// of the run at -9 eV, which the range took (the two differ by 3e-7 of the field).
TEST_F(InputSizes, CrystalFieldOfAnySizeRunsWhereTheGapStaysOpen) {
    const auto field_at_47_nm = [&](const char* delta_1) {
        const auto r = run_changed(
            "gan_algan_2deg_1d.in", "$global-parameters",
            std::string("$binary-wz-default\n binary-type      = GaN\n"
                        " 6x6kp-parameters = -7.21d0 -0.44d0 6.68d0 -3.46d0 -3.4d0 -4.9d0 ") +
                delta_1 + " 0.005666666667d0 0.005666666667d0\n$end_binary-wz-default\n\n$global-parameters");
        EXPECT_EQ(r.status, 0) << delta_1 << "\n" << r.out;
        EXPECT_EQ(r.out.find(" Error "), std::string::npos) << delta_1 << "\n" << r.out;
        std::istringstream rows(read_file(dir / "output" / "band_structure" / "electric_field1D.dat"));
        std::string header;
        std::getline(rows, header);
        double x = 0, e = 0;
        while (rows >> x >> e)
            if (std::abs(x - 47.0) < 1e-6) return e;
        ADD_FAILURE() << delta_1 << ": no field at 47 nm";
        return 0.0;
    };
    const double wide = field_at_47_nm("-11d0"), within = field_at_47_nm("-9d0");
    EXPECT_NEAR(wide, within, 1e-6 * std::abs(within));
    // The polarization charges of the heterointerfaces set a field there: a run that read no field
    // would agree with itself at 0.
    EXPECT_GT(std::abs(within), 1.0);
}

// With "broken-gap = yes" the input allows a conduction band below the valence band: the gap check
// leaves GaAs with its Gamma edge at -0.9 eV, 0.1 eV below its valence-band top, to the 8x8 set-up,
// which warns of the broken gap and runs on (here to its own stop on the states, with none above the
// separation energy). Without it the check refuses the run as before. Before, both were refused.
TEST_F(InputSizes, BrokenGapLeavesAClosedGapToTheKpSetUp) {
    const std::string closed =
        "$binary-zb-default\n binary-type      = GaAs\n"
        " conduction-band-energies = -0.9d0 1.015d0 1.181d0\n$end_binary-zb-default\n\n"
        "$global-parameters";
    for (const bool broken : {true, false}) {
        const auto r = run_changed(
            "qw_gaas_algaas_kp_1d.in",
            {{"$global-parameters", closed},
             {" 8x8kp-params-rescale-S-to = one\n", broken ? " broken-gap                = yes\n" : ""}});
        EXPECT_EQ(r.status, 1) << broken << "\n" << r.out;
        const bool refused =
            r.out.find(" Error check_gaps: the band gap of material 2 'GaAs' is 0 or below") !=
            std::string::npos;
        EXPECT_EQ(refused, !broken) << r.out;
        EXPECT_EQ(
            has_line(r.out,
                     " Warning update_kp: Conduction band below valence band (E_cond_min < E_val_max)."),
            broken)
            << r.out;
        EXPECT_EQ(has_line(r.out, " 'broken-gap = yes' has been set (type-II band alignment)."), broken)
            << r.out;
    }
}

// The holes in 6-band or 4-band k.p with GaAs's conduction band moved below
// its valence band: the k.p set-up takes the broken gap with its own warning
// (finite differences; box integration has no such test) and the run goes
// on, where before the gap check refused it. The holes' states do not take
// the conduction band: they are those of the open gap. A run of the same
// gap with the single-band or the 8-band model stays refused
// (GapThatTheValuesOfAMaterialCloseIsRefusedNamingThem,
// BrokenGapLeavesAClosedGapToTheKpSetUp), also where 6-band holes stand
// beside 8-band electrons in one cluster, whose 8-band set-up stops on it
// (a cluster of each, ClosedGapGoesOnInTheClustersWhoseKpSetUpWarnsOfIt).
TEST_F(InputSizes, ClosedGapOfHolesInFourOrSixBandsGoesOnWithTheKpSetUpsWarning) {
    const std::pair<std::string, std::string> closed = {
        "$global-parameters", "$binary-zb-default\n binary-type      = GaAs\n"
                              " conduction-band-energies = -0.9d0 1.015d0 1.181d0\n$end_binary-zb-default\n\n"
                              "$global-parameters"};
    // The 4-band holes by box integration, on a cluster within the domain.
    const std::vector<std::pair<std::string, std::string>> four_bands = {
        {" schroedinger-kp-ev-solv   = LAPACK-ZHEEVX",
         " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX\n schroedinger-kp-discretization = box-integration"},
        {"base-geometry = line  x-coordinates = 0d0 50d0\n$end_quantum-regions",
         "base-geometry = line  x-coordinates = 1d0 49d0\n$end_quantum-regions"},
        {"model-name = 6x6kp", "model-name = 4x4kp"},
        {"valence-band-numbers                 = 1 2 3", "valence-band-numbers                 = 1 2"},
        {"number-of-eigenvalues-per-band       = 6 6 6", "number-of-eigenvalues-per-band       = 6 6"},
        {" intraband-matrix-elements = yes\n intraband-lifetime        = yes\n", ""}};
    // The hole levels of a run [eV].
    const auto levels = [this](const char* model) {
        std::vector<double> v;
        const auto lines = lines_of(read_file(
            dir / "output" / "kp" / (std::string("kp_") + model + "eigenvalues_qc001_hl_1D_dir.dat")));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            int state = 0;
            double e = 0;
            if (in >> state >> e) v.push_back(e);
        }
        return v;
    };
    const std::string warning = " Special case for broken gap and 6x6 k.p: Set E_separate to MAX(E_v).";
    struct variant {
        const char* model;
        std::vector<std::pair<std::string, std::string>> changes;
        bool warned;
    };
    for (const variant& c : {variant{"6x6", {}, true}, variant{"4x4", four_bands, false}}) {
        SCOPED_TRACE(c.model);
        fs::remove_all(dir / "output");
        const auto open = run_changed("qw_gaas_algaas_kp6_1d.in", c.changes);
        ASSERT_EQ(open.status, 0) << test_support::ending(open.out);
        const std::vector<double> open_levels = levels(c.model);
        ASSERT_FALSE(open_levels.empty());
        fs::remove_all(dir / "output");
        auto changes = c.changes;
        changes.push_back(closed);
        const auto r = run_changed("qw_gaas_algaas_kp6_1d.in", changes);
        ASSERT_EQ(r.status, 0) << test_support::ending(r.out);
        EXPECT_EQ(r.out.find("Error check_gaps"), std::string::npos);
        EXPECT_EQ(has_line(r.out, " Your structure has a broken gap band edge profile."), c.warned);
        EXPECT_EQ(has_line(r.out, warning), c.warned);
        const std::vector<double> closed_levels = levels(c.model);
        ASSERT_EQ(closed_levels.size(), open_levels.size());
        for (std::size_t k = 0; k < open_levels.size(); ++k)
            // The file prints nine digits after the point.
            EXPECT_NEAR(closed_levels[k], open_levels[k], 2e-9) << "state " << k + 1;
    }
    // Beside an 8-band model of the electrons of the same cluster, whose
    // set-up stops on a closed gap, the gap check still refuses it.
    const auto mixed = run_changed("qw_gaas_algaas_kp_1d.in",
                                   {closed,
                                    {" model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n"
                                     " valence-band-numbers",
                                     " model-number = 1  cluster-numbers = 1  model-name = 6x6kp\n"
                                     " valence-band-numbers"}});
    EXPECT_EQ(mixed.status, 1) << test_support::ending(mixed.out);
    EXPECT_NE(mixed.out.find(" Error check_gaps: the band gap of material 2 'GaAs' is 0 or below"),
              std::string::npos)
        << test_support::ending(mixed.out);
}

// The k.p set-up looks at the band edges of each quantum cluster: a 6-band
// cluster whose gap is closed warns and goes on, an 8-band one stops. A
// 100 nm device of two clusters, the 6-band holes of the shipped GaAs well
// (0 to 50 nm) and the 8-band electrons of an Al(0.1)Ga(0.9)As well (55 to
// 95 nm) in Al(0.3)Ga(0.7)As, with GaAs's conduction band moved below its
// valence band: the 6-band cluster's warning, and the run ends at exit 0;
// with the two models exchanged, so that the 8-band cluster holds the
// closed gap, the gap check refuses it, and so it does where the closed gap
// lies partly outside every quantum cluster. Before, all three were refused. A
// temperature at which a gap closes is refused whatever the models: the
// shipped 6-band well at 3100 K, as its single-band twin is (before, it ran
// to exit 0 with 162 lines "Error RootBisection: Root must be bracketed").
TEST_F(InputSizes, ClosedGapGoesOnInTheClustersWhoseKpSetUpWarnsOfIt) {
    const std::pair<std::string, std::string> closed = {
        "$global-parameters", "$binary-zb-default\n binary-type      = GaAs\n"
                              " conduction-band-energies = -0.9d0 1.015d0 1.181d0\n$end_binary-zb-default\n\n"
                              "$global-parameters"};
    const std::string electrons = " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n"
                                  " conduction-band-numbers";
    const std::string holes =
        " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n valence-band-numbers";
    const auto two_clusters = [&](const char* electron_cluster, const char* hole_cluster) {
        return std::vector<std::pair<std::string, std::string>>{
            {"x-coordinates = 0d0 50d0\n pseudomorphic-on", "x-coordinates = 0d0 100d0\n pseudomorphic-on"},
            {" region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 30d0 50d0",
             " region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 30d0 100d0\n"
             " region-number = 4  base-geometry = line  region-priority = 2  x-coordinates = 70d0 80d0"},
            {" x-grid-lines   = 0d0 20d0 30d0 50d0\n x-nodes        = 79  39  79",
             " x-grid-lines   = 0d0 20d0 30d0 100d0\n x-nodes        = 79  39  279"},
            {" cluster-number = 1  region-numbers = 1 3 4\n cluster-number = 2  region-numbers = 2",
             " cluster-number = 1  region-numbers = 1 3 5\n cluster-number = 2  region-numbers = 2\n"
             " cluster-number = 3  region-numbers = 4"},
            {" material-number = 2  material-name = GaAs            cluster-numbers = 2",
             " material-number = 2  material-name = GaAs            cluster-numbers = 2\n"
             " material-number = 3  material-name = Al(x)Ga(1-x)As  alloy-function = constant  "
             "cluster-numbers = 3"},
            {" material-number = 1  function-name = constant  xalloy = 0.3d0",
             " material-number = 1  function-name = constant  xalloy = 0.3d0\n"
             " material-number = 3  function-name = constant  xalloy = 0.1d0"},
            {" region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0d0 50d0\n",
             " region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0d0 50d0\n"
             " region-number = 2  region-priority = 1  base-geometry = line  x-coordinates = 55d0 95d0\n"},
            {" cluster-number = 1  region-numbers = 1\n$end_quantum-cluster",
             " cluster-number = 1  region-numbers = 1\n cluster-number = 2  region-numbers = 2\n"
             "$end_quantum-cluster"},
            {electrons, std::string(" model-number = 1  cluster-numbers = ") + electron_cluster +
                            "  model-name = 8x8kp\n conduction-band-numbers"},
            {holes, std::string(" model-number = 1  cluster-numbers = ") + hole_cluster +
                        "  model-name = 6x6kp\n valence-band-numbers"},
            closed};
    };
    const auto six_band_closed = run_changed("qw_gaas_algaas_kp_1d.in", two_clusters("2", "1"));
    EXPECT_EQ(six_band_closed.status, 0) << test_support::ending(six_band_closed.out);
    EXPECT_EQ(six_band_closed.out.find("Error check_gaps"), std::string::npos);
    for (const char* l : {" Your structure has a broken gap band edge profile.",
                          " Special case for broken gap and 6x6 k.p: Set E_separate to MAX(E_v)."})
        EXPECT_TRUE(has_line(six_band_closed.out, l)) << l << "\n"
                                                      << test_support::ending(six_band_closed.out);
    EXPECT_FALSE(has_line(six_band_closed.out,
                          " Error update_kp: Cannot handle conduction band below valence band "
                          "(E_cond_min < E_val_max)."));

    const auto eight_band_closed = run_changed("qw_gaas_algaas_kp_1d.in", two_clusters("1", "2"));
    EXPECT_EQ(eight_band_closed.status, 1) << test_support::ending(eight_band_closed.out);
    EXPECT_NE(
        eight_band_closed.out.find(" Error check_gaps: the band gap of material 2 'GaAs' is 0 or below"),
        std::string::npos)
        << test_support::ending(eight_band_closed.out);

    // The 6-band cluster over the first 25 nm only: the GaAs from 25 to 30 nm,
    // outside every quantum cluster, is refused as before.
    auto half = two_clusters("2", "1");
    half.push_back(
        {" region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0d0 50d0\n",
         " region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0d0 25d0\n"});
    const auto outside = run_changed("qw_gaas_algaas_kp_1d.in", half);
    EXPECT_EQ(outside.status, 1) << test_support::ending(outside.out);
    EXPECT_NE(outside.out.find(" Error check_gaps: the band gap of material 2 'GaAs' is 0 or below"),
              std::string::npos)
        << test_support::ending(outside.out);

    for (const char* example : {"qw_gaas_algaas_kp6_1d.in", "qw_gaas_algaas_1d.in"}) {
        const auto hot =
            run_changed(example, " lattice-temperature = 300.0d0", " lattice-temperature = 3100.0d0");
        EXPECT_EQ(hot.status, 1) << example << "\n" << test_support::ending(hot.out);
        EXPECT_TRUE(has_line(hot.out,
                             " Error $global-parameters: the lattice temperature closes the band gap of "
                             "material 2 'GaAs'."))
            << example << "\n"
            << test_support::ending(hot.out);
        EXPECT_EQ(hot.out.find("Error RootBisection"), std::string::npos) << example;
    }
}

// The spin NEGF path takes the device's field as Zeeman energies of B eV and
// has no Peierls phases whose digits a strong field could take: at 1e100 and
// 1e300 T it runs to its end with every value finite, and no state lies
// within reach of the leads: what leaves a lead returns to it. The
// field lines print the strength in double precision where a float, as the
// mode prints them, holds none (they read "Infinity" before).
TEST_F(InputSizes, SpinPathTakesEveryFiniteFieldAsItsZeemanEnergy) {
    for (const auto& [strength, printed] : {std::pair{"1d100", " B_z =   1.0000000000000000E+100  [T]"},
                                            std::pair{"1d300", " B_z =   1.0000000000000001E+300  [T]"}}) {
        const auto r = run_changed("rashba_wire_2d.in", "$numeric-control",
                                   std::string("$magnetic-field\n magnetic-field-on = yes\n"
                                               " magnetic-field-strength = ") +
                                       strength +
                                       "\n magnetic-field-direction = 0 0 1\n$end_magnetic-field\n\n"
                                       "$numeric-control");
        EXPECT_EQ(r.status, 0) << strength << "\n" << test_support::ending(r.out, 12);
        EXPECT_NE(r.out.find(std::string(printed) + "\n"), std::string::npos) << strength;
        std::size_t values = 0;
        for (const auto& entry : fs::directory_iterator(dir / "output" / "NEGF_spin" / "transmissions")) {
            // "<from>_<to>_spin<s>.dat": what leaves a lead comes back to it, none reaches another.
            const std::string name = entry.path().filename().string();
            const auto first = name.find('_');
            const bool back =
                name.compare(0, first, name, first + 1, first) == 0 && name[2 * first + 1] == '_';
            std::istringstream rows(read_file(entry.path()));
            double energy = 0, transmission = 0;
            while (rows >> energy >> transmission) {
                EXPECT_TRUE(std::isfinite(energy)) << name;
                EXPECT_NEAR(transmission, back ? 1.0 : 0.0, 1e-6) << name << " " << energy;
                ++values;
            }
        }
        EXPECT_EQ(values, 32u * 50u) << strength;
        fs::remove_all(dir / "output");
    }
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

// Values outside their physical range, each refused at its line: alloy
// contents outside [0, 1], band masses that are not positive and finite,
// grid powers that give a grid of equal or infinite energies, and a solver
// that the coupled method cannot take. Before, each ran on: to an eigenvalue
// of -217 eV, to an energy grid of infinities for minutes, or to a failure at
// every bias step.
TEST_F(InputSizes, ValuesOutsideTheirRangeAreRefusedAtTheirLine) {
    const std::string method = " current-poisson-method     = couple-all-true\n";
    const std::string pcg = method + " current-poisson-lin-eq-solv = PCG_Drem\n";
    const std::string unknown_solver = method + " current-poisson-lin-eq-solv = CG\n";
    const row rows[] = {
        {"qw_exciton_1d.in",
         "xalloy = 0.3d0",
         "xalloy = -0.3d0",
         {" Specifier: xalloy", " Alloy concentration must be positive! I`ve found",
          " xalloy = -0.29999999999999999 in line no. 45"}},
        {"gan_algan_2deg_1d.in",
         "xalloy = 0.3d0",
         "xalloy = 1.3d0",
         {" Specifier: xalloy", " Alloy concentration must be less than >one< ! I`ve found",
          " xalloy = 1.3000000000000000 in line no. 62"}},
        {"gaas_mass_override_1d.in",
         " conduction-band-masses = 0.07d0 0.07d0 0.07d0",
         " conduction-band-masses = -0.07d0 -0.07d0 -0.07d0",
         {" Error $binary-zb-default: every mass of 'conduction-band-masses' must be positive and at most "
          "1e6 [m0].",
          " Line:           47", " Specifier: conduction-band-masses"}},
        {"gaas_mass_override_1d.in",
         " conduction-band-masses = 0.07d0 0.07d0 0.07d0",
         " conduction-band-masses = 1d308 0.07d0 0.07d0",
         {" Error $binary-zb-default: every mass of 'conduction-band-masses' must be positive and at most "
          "1e6 [m0].",
          " Line:           47"}},
        {"negf_ballistic_flat_4nm.in",
         " E_grid_power           = 3d0",
         " E_grid_power           = -3d0",
         {" Error input_start: E_grid_power must be positive or -1d10 (adaptive grid).",
          " Your value was:  -3.0000000000000000", " Line:          62", " Specifier:E_grid_power"}},
        {"negf_ballistic_flat_4nm.in",
         " Ez_grid_power          = 3d0",
         " Ez_grid_power          = -2d0",
         {" Error input_start: Ez_grid_power must be positive, 0 or -1d10 (adaptive grid).",
          " Line:          63"}},
        {"quantum_channel_gaas_current_2d.in",
         method.c_str(),
         pcg.c_str(),
         {" Error get_numeric_control: current-poisson-lin-eq-solv = PCG_Drem solves one current equation "
          "alone,",
          " Input for this flag should be 'BiCGSTAB' with this method.", " Line:               90"}},
        // The refusal's own line, then every spelling the dimension takes.
        {"quantum_channel_gaas_current_2d.in",
         method.c_str(),
         unknown_solver.c_str(),
         {" Input for this flag should be 'BiCGSTAB' or 'QMRducpl' (2D).",
          " The accepted values in 2D are 'BiCGSTAB', 'BICGSTAB', 'bicgstab', 'lapack', 'LAPACK', 'Lapack', "
          "'PCG_Drem', 'PCG_DREM', 'pcg_drem', 'QMRducpl', 'QMRDUCPL' and 'qmrducpl'.",
          " Line:               90"}},
        // Bounded as the field steps: 1e9 time steps ran for about 21 hours.
        {"mc_holes_gaas_qw_1d.in",
         " number-of-timesteps                      = 2000",
         " number-of-timesteps                      = 1000000000",
         {" Line:           98", " Specifier: number-of-timesteps",
          " Expected integer number must not be above      1000000 .", " I found:   1000000000"}},
        // The tables take the k.p points at the steps pi / (a numky): other k
        // ranges gave a mobility of -1.4e-2 (1e-3), 0 (0) or 8.4e11 cm^2/Vs
        // (1e3) with exit 0, and a negative range ran on silently.
        // The stop comes after the k.p states, whose named dense solve holds
        // the whole matrix and its vectors (57 MB of memory).
        {.example = "mc_kp_gaas_qw_1d.in",
         .from = " k-range                              = 0.3857d0",
         .to = " k-range                              = 1d-3",
         .lines = {" Error MonteCarlo: the k range of the k.p states does not fit the Monte Carlo tables.",
                   " k-range =   1.0000E-03 [1/Angstrom]", " Line:           88", " Specifier: k-range"},
         .max_rss_kib = 100 * 1024},
        {.example = "mc_kp_gaas_qw_1d.in",
         .from = " k-range                              = 0.3857d0",
         .to = " k-range                              = 0d0",
         .lines = {" k-range =   0.0000E+00 [1/Angstrom]", " Line:           88"},
         .max_rss_kib = 100 * 1024},
        {.example = "mc_kp_gaas_qw_1d.in",
         .from = " k-range                              = 0.3857d0",
         .to = " k-range                              = -0.3857d0",
         .lines = {" k-range =  -3.8570E-01 [1/Angstrom]", " Line:           88"},
         .max_rss_kib = 100 * 1024},
        {.example = "mc_kp_gaas_qw_1d.in",
         .from = " k-range                              = 0.3857d0",
         .to = " k-range                              = 1d3",
         .lines = {" k-range =   1.0000E+03 [1/Angstrom]",
                   " so the k range must be  0.385708 [1/Angstrom] within 1 %, positive and below the zone "
                   "edge 2 pi "
                   "/ a "
                   "=  1.157124 [1/Angstrom].",
                   " Line:           88"},
         .max_rss_kib = 100 * 1024},
        // A position that the search for the nearest material point does
        // not reach (from 1e5 nm on along every axis) has no material.
        {"mc_kp_gaas_qw_1d.in",
         " grid-position                            = 25d0",
         " grid-position                            = 200050d0",
         {" The position lies outside the simulated domain, and the search for the nearest material grid "
          "point finds none:",
          "  Coordinate 1 is 200050. [nm], but the domain spans 0.00000 .. 50.0000 [nm] along that axis.",
          " Line:           95", " Specifier: grid-position",
          " No material grid point lies within 1.000E+05 [nm] of it along any axis."}},
        // Names are matched exactly: the crystal-type message alone did not say so.
        {"qw_gaas_algaas_1d.in",
         "pseudomorphic-on = GaAs",
         "pseudomorphic-on = GAAS",
         {"Error get_lattice_cos: crystal_typeC not known.",
          "The substrate 'GAAS' (pseudomorphic-on, line 20, $domain-coordinates) is not a material of the "
          "database, whose names are matched exactly.",
          "The database has 'GaAs'."}},
    };
    expect_located_stops(rows);
}

// Grids whose tables the run cannot hold, with everything they size
// counted: before, the Monte Carlo run asked for a table of 1.25 TB, the
// NEGF run allocated its Green's functions and the quantum states their
// wave functions, each then failing with a message that named no input.
TEST_F(InputSizes, GridsAreCheckedAgainstEverythingTheySize) {
    const row rows[] = {
        {"mc_simple_gaas_qw_1d.in",
         " x-nodes        = 199  99  199",
         " x-nodes        = 199  99  46341",
         {" Error MonteCarlo: the quantum grid is too large for the Monte Carlo tables.",
          " the number of grid points of quantum cluster 1 = 46643 is too large for the memory of this run:",
          " Line:           33", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         true,
         100 * 1024},
        // The largest value that the check of a grid of 1e8 points called
        // fitting: the copy of a Green's function on a new energy grid and
        // the work matrices did not fit beside the functions.
        {"negf_ballistic_flat_4nm.in",
         " grid_points_in_z       = 20",
         " grid_points_in_z       = 1414",
         {" grid_points_in_z = 1414 is too large for the memory of this run:", " Line:           58",
          " Keyword:  $global-parameters-NEGF", " Specifier: grid_points_in_z"},
         true},
        // The dense Hamiltonian of the FEAST solver on 99,402 points: 147 GiB.
        {"qw_gaas_algaas_feast_1d.in",
         " x-nodes        = 199  99  199",
         " x-nodes        = 199  99000  199",
         {" Error sg_1D: the dense Hamiltonian of the FEAST solver does not fit in the memory of this run.",
          " the number of quantum grid points = 99402 is too large for the memory of this run:",
          " Line:           33", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         true,
         200 * 1024},
        // The full matrix that the one-dimensional Poisson solve falls back
        // to when the band solve fails: 64 GiB on 65,537 points. The flat
        // device's start potential passes the default residual test, so a
        // tolerance below its residual (6e-14) makes the solve take a step.
        {"negf_ballistic_flat_4nm.in",
         " x-nodes        = 19\n x-grid-factors = 1d0\n$end_grid-specification\n",
         " x-nodes        = 65536\n x-grid-factors = 1d0\n$end_grid-specification\n\n$numeric-control\n"
         " simulation-dimension = 1\n nonlinear-poisson-residual = 1d-20\n$end_numeric-control\n",
         {" Error LAPACK_solver: the full matrix of the Poisson equation does not fit in the memory of this "
          "run.",
          " Line:           36", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         true,
         100 * 1024},
        // The dense 8-band matrix of 40,008 rows and the solver's copy: 48 GiB,
        // allocated before with a message that named nothing.
        {"qw_gaas_algaas_kp_1d.in",
         " x-nodes        = 79  39  79",
         " x-nodes        = 1999  999  1999",
         {" Error Setup_kp_Matrix: the dense k.p Hamiltonian does not fit in the memory of this run.",
          " the number of grid points of quantum cluster 1 = 5001 is too large for the memory of this run:",
          " Line:           39", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         true},
        // The wave functions of 930 eigenvalues on a grid of 250,000 points:
        // before, an allocation failure that named nothing.
        {"cbr_example_3d.in",
         " x-nodes        = 35\n",
         " x-nodes        = 10000\n",
         {" number-of-eigenvalues-per-band = 930 is too large for the memory of this run:",
          " Line:           86", " Keyword:  $quantum-model-electrons",
          " Specifier: number-of-eigenvalues-per-band"},
         true,
         300 * 1024},
    };
    expect_located_stops(rows);
}

// The NEGF switches that take any word keep doing so, each taken as on or
// off as its reader says; a word that is neither yes nor no is named with its
// line and what it was taken as. Before, "ballistic-calculation = other" ran
// a non-ballistic calculation without a word.
TEST_F(InputSizes, NegfSwitchWordsThatAreNeitherYesNorNoAreNamed) {
    const struct {
        const char* line; // the switch, added where the section ends
        const char* keyword;
        const char* warning;
    } rows[] = {
        {" calculate-transmission = true", "$end_global-parameters-NEGF",
         " Warning: calculate-transmission = true (line 65, $global-parameters-NEGF) is neither yes nor no: "
         "taken as no."},
        {" gain = perhaps", "$end_global-parameters-NEGF",
         " Warning: gain = perhaps (line 66, $global-parameters-NEGF) is neither yes nor no: taken as yes."},
        {" zero-drift-vector-in-contacts = metallic", "$end_global-parameters-NEGF",
         " Warning: zero-drift-vector-in-contacts = metallic (line 67, $global-parameters-NEGF) is neither "
         "yes "
         "nor no: taken as yes."},
        {" ballistic-calculation = other", "$end_scattering-mechanisms",
         " Warning: ballistic-calculation = other (line 74, $scattering-mechanisms) is neither yes nor no: "
         "taken as no."},
        {" tormig_approximation = maybe", "$end_scattering-mechanisms",
         " Warning: tormig_approximation = maybe (line 75, $scattering-mechanisms) is neither yes nor no: "
         "taken as no."},
        {" plasmon-scattering = on", "$end_scattering-mechanisms",
         " Warning: plasmon-scattering = on (line 76, $scattering-mechanisms) is neither yes nor no: taken "
         "as "
         "no."},
        // Read again at every outer step, named once.
        {" electron-electron-scattering = on", "$end_scattering-mechanisms",
         " Warning: electron-electron-scattering = on (line 77, $scattering-mechanisms) is neither yes nor "
         "no: "
         "taken as no."},
        {" scattering_boost = on", "$end_scattering-mechanisms",
         " Warning: scattering_boost = on (line 78, $scattering-mechanisms) is neither yes nor no: taken as "
         "no."},
        {" contact_poisson = flat", "$end_contact-type",
         " Warning: contact_poisson = flat (line 83, $contact-type) is neither yes nor no: taken as no."},
    };
    std::string input = test_support::replaced(
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "negf_ballistic_flat_4nm.in"),
        " ballistic-calculation      = yes\n", "");
    for (const auto& r : rows)
        input = test_support::replaced(input, r.keyword, std::string(r.line) + "\n" + r.keyword);
    test_support::write_file(dir / "run.in", input);
    test_support::run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = test_support::sanitized_build ? 300 : 60;
    opt.output_limit = 4 << 20;
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
    const auto lines = lines_of(r.out);
    for (const auto& row : rows)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), row.warning), 1) << row.warning;
}

// Places outside the domain that the program takes as they are: a Monte
// Carlo position takes the material grid point nearest to it, a doping
// function whose region lies wholly outside dopes no point. Each run goes
// on with one warning more than the shipped example, at the input line,
// that names the value and what was taken; the shipped example gives none
// of them.
TEST_F(InputSizes, PlacesOutsideTheDomainAreWarnedOfAtTheirLine) {
    const struct {
        const char* example;
        const char* from;
        const char* to;
        const char* warning;
        std::vector<std::string> lines; // after the warning, in this order
    } rows[] = {
        {"mc_kp_gaas_qw_1d.in",
         " grid-position                            = 25d0",
         " grid-position                            = 500d0",
         " Warning get_control_MonteCarlo: The position lies outside the simulated domain; the material "
         "parameters are taken at the nearest material grid point.",
         {"  Coordinate 1 is 500.000 [nm], but the domain spans 0.00000 .. 50.0000 [nm] along that axis.",
          " Line:           95", " Keyword:  $Monte-Carlo", " Specifier: grid-position",
          " Material grid point taken: 100 at 49.7500 [nm]"}},
        // Just beyond the upper border the point is the same.
        {"mc_kp_gaas_qw_1d.in",
         " grid-position                            = 25d0",
         " grid-position                            = 50.001d0",
         " Warning get_control_MonteCarlo: The position lies outside the simulated domain; the material "
         "parameters are taken at the nearest material grid point.",
         {"  Coordinate 1 is 50.0010 [nm], but the domain spans 0.00000 .. 50.0000 [nm] along that axis.",
          " Material grid point taken: 100 at 49.7500 [nm]"}},
        {"mc_kp_gaas_qw_1d.in",
         " grid-position                            = 25d0",
         " grid-position                            = -3d0",
         " Warning get_control_MonteCarlo: The position lies outside the simulated domain; the material "
         "parameters are taken at the nearest material grid point.",
         {"  Coordinate 1 is -3.00000 [nm], but the domain spans 0.00000 .. 50.0000 [nm] along that axis.",
          " Material grid point taken: 1 at 0.250000 [nm]"}},
        {"pn_junction_gaas_1d.in",
         "only-region = 1000d0 2000d0",
         "only-region = 3000d0 4000d0",
         " Warning read_doping_data: The region of doping function 2 lies wholly outside the simulated "
         "domain: it dopes no point.",
         {" Along axis 1 it spans 3000.00 .. 4000.00 [nm], the domain 0.00000 .. 2000.00 [nm].",
          " Line:           51", " Keyword:  $doping-function", " Specifier: only-region"}},
    };
    const auto warnings = [](const std::string& out) {
        const auto lines = lines_of(out);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Warning") != std::string::npos || l.find("WARNING") != std::string::npos;
        });
    };
    test_support::run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = test_support::sanitized_build ? 300 : 60;
    opt.output_limit = 4 << 20;
    std::map<std::string, std::string> shipped_out;
    for (const auto& c : rows) {
        SCOPED_TRACE(c.to);
        const std::string shipped = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example);
        if (!shipped_out.contains(c.example)) {
            fs::remove_all(dir / "output");
            test_support::write_file(dir / "run.in", shipped);
            const auto base = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
            ASSERT_EQ(base.status, 0) << test_support::ending(base.out, 12);
            shipped_out[c.example] = base.out;
        }
        const std::string& base = shipped_out[c.example];
        EXPECT_FALSE(contains(base, c.warning));
        fs::remove_all(dir / "output");
        test_support::write_file(dir / "run.in", test_support::replaced(shipped, c.from, c.to));
        const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out, 12);
        EXPECT_EQ(warnings(r.out), warnings(base) + 1);
        const auto lines = lines_of(r.out);
        auto at = std::find(lines.begin(), lines.end(), c.warning);
        ASSERT_NE(at, lines.end());
        for (const std::string& l : c.lines) {
            at = std::find(at, lines.end(), l);
            EXPECT_NE(at, lines.end()) << l;
            if (at == lines.end()) break;
        }
    }
}

// The bound of the density-of-states points is the output they write: at
// the bound the run ends normally with about 100 MB of files.
TEST_F(InputSizes, DensityOfStatesAtItsBoundRuns) {
    if (test_support::sanitized_build) GTEST_SKIP() << "100 MB of output in the sanitized build";
    const std::string input = test_support::replaced(
        read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp6_dos_1d.in"),
        " DOS-points            = 251", " DOS-points            = 259739");
    test_support::write_file(dir / "run.in", input);
    test_support::run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = 60;
    opt.output_limit = 4 << 20;
    const auto r = run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out, 12);
    std::uintmax_t bytes = 0;
    for (const auto& f : fs::recursive_directory_iterator(dir / "output"))
        if (f.is_regular_file()) bytes += f.file_size();
    EXPECT_GT(bytes, 90'000'000u);
    EXPECT_LT(bytes, 105'000'000u);
}

// Values within their bounds that end in a stop of their own: each stop is
// followed by the located lines of the value or count that leads to it.
// Before, the Kane energy that the rescaled S derives from a Gamma mass of
// 1 m0 or more stopped in "get_P: negative radicand", a static dielectric
// constant below the optical one, elastic constants without c11 > |c12|, a
// contour-solver count above the states of its window, a grid of one cell
// and a supercell whose atom count wraps an int ("Allocation failed: out of
// memory.") named no input; the 2D field-direction check added 1 to the
// largest int.
TEST_F(InputSizes, StopsOfValuesWithinTheirBoundsNameTheValue) {
    const auto gamma_mass = [](const char* mass) {
        return std::string("$binary-zb-default\n binary-type            = GaAs\n conduction-band-masses = ") +
               mass + " " + mass + " " + mass + "  1.9d0 0.0754d0 0.0754d0  1.3d0 0.23d0 0.23d0\n" +
               "$end_binary-zb-default\n\n$global-parameters";
    };
    const std::string mass_1_1 = gamma_mass("1.1d0"), mass_1000 = gamma_mass("1000d0");
    const std::string static_5 =
        "$binary-zb-default\n binary-type = GaAs\n static-dielectric-constants = 5d0 5d0 "
        "5d0\n$end_binary-zb-default\n\n$global-parameters";
    const std::string elastic = "$binary-zb-default\n binary-type = GaAs\n elastic-constants = 1d0 56.6d0 "
                                "60d0\n$end_binary-zb-default\n\n$global-parameters";
    // The shipped constants of GaAs for the well's material 2 alone: the barrier's alloy takes the
    // database's.
    const std::string elastic_of_material_2 = "$binary-zb-default\n binary-type = GaAs\n "
                                              "apply-to-material-numbers = 2\n elastic-constants = 122.1d0 "
                                              "56.6d0 60d0\n$end_binary-zb-default\n\n$global-parameters";
    const std::string field = "$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = 1d0\n"
                              " magnetic-field-direction = 2147483647 2147483647 2147483647\n"
                              "$end_magnetic-field\n\n$numeric-control";
    const char* const rescaled = "STOP Error get_P: negative radicand E_P * hbar^2/2m0 = ";
    // The FEAST well solved by box integration takes the single-band path of 2D and 3D (the only one on
    // which FEASTd is taken); its quantum region leaves the domain's end points, which box integration
    // cannot hold. The count asks for 3 states of a window that holds 2.
    const std::string feast_box =
        " schroedinger-chearn-el-cutoff = 0.2d0\n$end_numeric-control\n\n$quantum-regions\n region-number = "
        "1  "
        "region-priority = 1  base-geometry = line  x-coordinates = 0d0 50d0\n$end_quantum-regions\n\n"
        "$quantum-cluster\n cluster-number = 1  region-numbers = 1\n$end_quantum-cluster\n\n"
        "$quantum-model-electrons\n model-number = 1  cluster-numbers = 1  model-name = effective-mass\n "
        "conduction-band-numbers        = 1\n number-of-eigenvalues-per-band = 2";
    const std::string feast_box_3 = test_support::replaced(
        test_support::replaced(
            test_support::replaced(feast_box, "0.2d0\n", "0.2d0\n schroedinger-masses-anisotropic = box\n"),
            "0d0 50d0", "1d0 49d0"),
        "per-band = 2", "per-band = 3");
    const row rows[] = {
        {"qw_gaas_algaas_kp_1d.in",
         "$global-parameters",
         mass_1_1.c_str(),
         {" with this S the mass must lie below 1/S =  1.00000E+00 [m0].",
          " 8x8kp-params-rescale-S-to = one sets S:", " Line:           74", " Keyword:  $numeric-control",
          " Specifier: 8x8kp-params-rescale-S-to", " The mass stands at:",
          " conduction-band-masses of binary-type GaAs: input file run.in, line 59, $binary-zb-default"},
         false,
         50 * 1024,
         rescaled},
        {"qw_gaas_algaas_kp_1d.in",
         "$global-parameters",
         mass_1000.c_str(),
         {" with this S the mass must lie below 1/S =  1.00000E+00 [m0].",
          " conduction-band-masses of binary-type GaAs: input file run.in, line 59, $binary-zb-default"},
         false,
         50 * 1024,
         rescaled},
        {"mc_kp_gaas_qw_1d.in",
         "$global-parameters",
         static_5.c_str(),
         {" Error epsilon_polar: eps_polar <= 0.",
          "  The static dielectric constant must be larger than the optical dielectric constant.",
          " Material grid point 50 is of material 2 'GaAs'; its dielectric constants stand at:",
          " static-dielectric-constants of binary-type GaAs: input file run.in, line 55, $binary-zb-default",
          " optical-dielectric-constant of binary-type GaAs: database database.in, line 571, "
          "$binary-zb-default"},
         false,
         300 * 1024},
        // The override of GaAs applies to the end binary of the alloy too.
        {"qw_gaas_algaas_kp6_1d.in",
         "$global-parameters",
         elastic.c_str(),
         {" Error CheckElasticConstants: It must hold: c11 > |c12|.", " material name     = Al(x)Ga(1-x)As",
          " The elastic constants stand at:",
          " Material 1 'Al(x)Ga(1-x)As' takes it from binary(x) AlAs, binary(1-x) GaAs and the bowing of "
          "ternary-type Al(x)Ga(1-x)As:",
          " elastic-constants of binary-type AlAs: database database.in, line 620, $binary-zb-default",
          " elastic-constants of binary-type GaAs: input file run.in, line 59, $binary-zb-default",
          " bow-elastic-constants of ternary-type Al(x)Ga(1-x)As: database database.in, line 1101, "
          "$ternary-zb-default"}},
        {"qw_gaas_algaas_kp6_1d.in",
         "",
         "",
         {" Error CheckElasticConstants: It must hold: c11 > |c12|.",
          " elastic-constants of binary-type GaAs: database database.in, line 579, $binary-zb-default"},
         false,
         50 * 1024,
         nullptr,
         "elastic-constants = 122.1d0 56.6d0 60d0",
         "elastic-constants = 1d0 56.6d0 60d0"},
        // An override that applies to another material is not where the alloy's value stands.
        {"qw_gaas_algaas_kp6_1d.in",
         "$global-parameters",
         elastic_of_material_2.c_str(),
         {" Error CheckElasticConstants: It must hold: c11 > |c12|.", " material name     = Al(x)Ga(1-x)As",
          " elastic-constants of binary-type GaAs: database database.in, line 579, $binary-zb-default"},
         false,
         50 * 1024,
         nullptr,
         "elastic-constants = 122.1d0 56.6d0 60d0",
         "elastic-constants = 1d0 56.6d0 60d0"},
        {"qw_gaas_algaas_feast_1d.in",
         "number-of-eigenvalues-per-band = 2",
         "number-of-eigenvalues-per-band = 3",
         {" Error GetEigenvectorsStandard: Too many eigenvalues requested!",
          " The count of states asked for must lie within 1 .. 2, the states found.",
          " number-of-eigenvalues-per-band = 3 of quantum cluster 1 asks for them:", " Line:           78",
          " Keyword:  $quantum-model-electrons", " Specifier: number-of-eigenvalues-per-band"},
         false,
         100 * 1024},
        {"qw_gaas_algaas_feast_1d.in",
         feast_box.c_str(),
         feast_box_3.c_str(),
         {" Error calculate_sg_eigenvalues: Division by zero.",
          " The count of states asked for must lie within 1 .. 2, the states found.",
          " number-of-eigenvalues-per-band = 3 of quantum cluster 1 asks for them:", " Line:           79",
          " Keyword:  $quantum-model-electrons", " Specifier: number-of-eigenvalues-per-band"},
         false,
         100 * 1024},
        // The bound the refusal of 502 gives: the window holds 2 of the 501 states.
        {"qw_gaas_algaas_feast_1d.in",
         "number-of-eigenvalues-per-band = 2",
         "number-of-eigenvalues-per-band = 501",
         {" The count of states asked for must lie within 1 .. 2, the states found.",
          " number-of-eigenvalues-per-band = 501 of quantum cluster 1 asks for them:", " Line:           78"},
         false,
         100 * 1024},
        {"qw_gaas_algaas_1d.in",
         " x-grid-lines   = 0d0 20d0 30d0 50d0\n x-nodes        = 199  99  199\n x-grid-factors = 1d0  1d0  "
         "1d0",
         " x-grid-lines   = 0d0 50d0\n x-nodes        = 0\n x-grid-factors = 1d0",
         {" Missing grid coordinate is  20.000000000000000 for axis no.            1 .",
          " Define your grid in an appropriate way.",
          " The planes along x are the lines of x-grid-lines and the nodes of x-nodes between them:",
          " Line:           31", " Keyword:  $grid-specification", " Specifier: x-grid-lines",
          " x-grid-lines =   0.0000000000000000  50.000000000000000", " Line:           32",
          " Specifier: x-nodes"}},
        {"cbr_kp_zero_potential_2d.in",
         "$numeric-control",
         field.c_str(),
         {" Magnetic field vector direction is NOT perpendicular to", " Line:           67",
          " Keyword:  $magnetic-field", " Specifier: magnetic-field-direction"}},
        // The electric field's components at the int limits: their magnitudes sum past 1 (an int sum
        // overflowed, and the magnitude of -2147483648 was undefined: the 1D "parallel" message).
        {"qw_stark_1d.in",
         "electric-field-direction             = 1 0 0",
         "electric-field-direction             = 2147483647 2147483647 2147483647",
         {" Currently it is only allowed for the electric field to be",
          " oriented parallel to any of the simulation domain coordinate axes,", " Line:          110",
          " Keyword:  $electric-field", " Specifier: electric-field-direction"}},
        {"qw_stark_1d.in",
         "electric-field-direction             = 1 0 0",
         "electric-field-direction             = -2147483648 0 0",
         {" Currently it is only allowed for the electric field to be",
          " oriented parallel to any of the simulation domain coordinate axes,", " Line:          110",
          " Keyword:  $electric-field", " Specifier: electric-field-direction"}},
        // Flow-scheme 21 adds the field's potential whether or not the field is on, taking the axis
        // from the direction, which the reader checks only for a field that is on.
        {"qw_stark_1d.in",
         " electric-field-on                    = yes\n electric-field-strength              = 0d0\n"
         " electric-field-direction             = 1 0 0",
         " electric-field-on                    = no\n electric-field-strength              = 0d0\n"
         " electric-field-direction             = -2147483648 0 0",
         {" Error main: Electric field direction must be either '1 0 0', '0 1 0' or '0 0 1'.",
          " electric-field-direction =  -2147483648           0           0", " Keyword:  $electric-field",
          " Specifier: electric-field-direction"},
         false,
         50 * 1024,
         nullptr,
         nullptr,
         nullptr,
         100u << 10,
         " flow-scheme        = 2\n",
         " flow-scheme        = 21\n"},
        // 1199^3 cells of 8 atoms: 1.379e10 atoms, which an int product wrapped.
        {"lacewright_gaas_1d/lacewright_gaas_1d.in",
         "",
         "",
         {" more than the 2147483647 atoms a run counts.",
          " The substrate is 'GaAs' (pseudomorphic-on, line 28, $domain-coordinates); its lattice constants "
          "stand at:",
          " lattice-constants of binary-type GaAs: database database.in, line 573, $binary-zb-default"},
         false,
         50 * 1024,
         nullptr,
         "lattice-constants = 0.565325d0 0.565325d0 0.565325d0",
         "lattice-constants = 0.001d0 0.001d0 0.001d0"},
    };
    expect_located_stops(rows);
}

// A field that makes a solve fail, or give NaN, is named in the failure's
// report: the 2D current equations take it in the Hall factors of their
// faces, and at 1e300 T (mobility x field)^2 leaves the doubles, the current
// solves give NaN and the run ends unconverged; its report named no field.
TEST_F(InputSizes, FieldThatMakesTheCurrentSolvesFailIsNamedInTheirReport) {
    const std::string strong = "$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = 1d300\n"
                               " magnetic-field-direction = 0 0 1\n$end_magnetic-field\n\n$numeric-control";
    const row current_row[] = {
        {"pn_junction_si_current_2d.in",
         "$numeric-control",
         strong.c_str(),
         {" Warning main: The current equations of those steps take the magnetic field of "
          "magnetic-field-strength =  1.0000000000000001E+300 [T] in the Hall factors 1 / (1 + (mu B)^2) of "
          "their faces (mu the mobility of a face):",
          " Line:          107", " Keyword:  $magnetic-field", " Specifier: magnetic-field-strength",
          " Warning main: The results of those steps are not converged."}},
    };
    expect_located_stops(current_row);
}

// A sweep whose steps would take its value past the largest double, or a
// temperature below the lowest the database allows, is refused before its
// first step, naming the step and where its size stands. Before, the steps
// were added with no check: the magnetic-field sweep of the dot ran its
// first steps and stopped on the count of a Landau level at 1e308 T, naming
// only the strength's line (of 1e3 T); the spin wire, the Stark well and the
// diode took infinite values into their solves (a ZGESV stop, NaN in the
// levels, a current stop naming nothing), the doping sweep failed its
// Poisson solve and the temperature sweep ran its last step at 0.1 K in
// place of -100 K.
TEST_F(InputSizes, SweepStepsThatLeaveTheirValuesRangeAreRefusedBeforeTheFirstStep) {
    const auto magnetic_sweep = [](const char* start) {
        return std::string("$magnetic-field\n magnetic-field-on = yes\n magnetic-field-strength = ") + start +
               "\n magnetic-field-direction = 0 0 1\n magnetic-field-sweep-active = yes\n"
               " magnetic-field-sweep-step-size = 1d308\n magnetic-field-sweep-number-of-steps = 2\n"
               "$end_magnetic-field\n\n$numeric-control";
    };
    const std::string dot = magnetic_sweep("1d3"), wire = magnetic_sweep("-1d3");
    const auto temperature_sweep = [](const char* step) {
        return std::string(" lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                           " temperature-sweep-step-size = ") +
               step + "\n temperature-sweep-number-of-steps = 2\n data-out-every-nth-step = 1";
    };
    const std::string hotter = temperature_sweep("1d308");
    const std::string beyond = " beyond 1.797693E+308 [T], the largest number the program computes with.";
    const row dot_row[] = {
        {"dot_gaas_algaas_arpack_2d.in",
         "$numeric-control",
         dot.c_str(),
         {" Error main: Step 2 of the 2 steps of the magnetic-field sweep would take magnetic-field-strength "
          "to 1.000000E+03 [T] + 2 x 1.000000E+308 [T],",
          beyond, " The sweep's step size stands at:", " Line:           72", " Keyword:  $magnetic-field",
          " Specifier: magnetic-field-sweep-step-size"}},
    };
    expect_located_stops(dot_row);
    // No step was taken: the degeneracy file of the first step is not written.
    EXPECT_FALSE(fs::exists(dir / "LandauLevels2D.dat"));
    const row rows[] = {
        {"rashba_wire_2d.in",
         "$numeric-control",
         wire.c_str(),
         {" Error main: Step 2 of the 2 steps of the magnetic-field sweep would take magnetic-field-strength "
          "to -1.000000E+03 [T] + 2 x 1.000000E+308 [T],",
          " Line:           65", " Specifier: magnetic-field-sweep-step-size"}},
        {"qw_stark_1d.in",
         "electric-field-sweep-step-size       = 5d6",
         "electric-field-sweep-step-size       = 1d308",
         {" Error main: Step 2 of the 2 steps of the electric-field sweep would take electric-field-strength "
          "to "
          "0.000000E+00 [V/m] + 2 x 1.000000E+308 [V/m],",
          " Line:          112", " Keyword:  $electric-field", " Specifier: electric-field-sweep-step-size"}},
        // Its end is not a number the gap check can bisect to.
        {"qw_gaas_algaas_1d.in",
         " lattice-temperature = 300.0d0",
         hotter.c_str(),
         {" Error main: Step 2 of the 2 steps of the temperature sweep would take lattice-temperature to "
          "3.000000E+02 [K] + 2 x 1.000000E+308 [K],",
          " Line:           53"}},
        {"pn_junction_gaas_1d.in",
         "only-region = 0d0 1000d0",
         "only-region = 0d0 1000d0 doping-sweep-active = yes doping-sweep-step-size = 1d308 "
         "doping-sweep-number-of-steps = 2",
         {" Error main: Step 2 of the 2 steps of the doping sweep would take doping-concentration to "
          "1.000000E-01 [1e18 cm^-3] + 2 x 1.000000E+308 [1e18 cm^-3],",
          " Line:           50", " Keyword:  $doping-function", " Specifier: doping-sweep-step-size"}},
        // The doping sweep's end is checked as it is read: its report names the last specifier read, then
        // the step's line (before, the frame named the step size in place of the specifier read).
        {"pn_junction_gaas_1d.in",
         "only-region = 0d0 1000d0",
         "only-region = 0d0 1000d0 doping-sweep-active = yes doping-sweep-step-size = -1d0 "
         "doping-sweep-number-of-steps = 2",
         {" x_final =  -1.8999999999999999", " Last keyword  : $doping-function",
          " Last specifier: doping-sweep-number-of-steps", " Last line read:           50",
          " The step: doping-sweep-step-size = -1.000000E+00 [1e18 cm^-3] (line 50 of run.in, "
          "$doping-function)."}},
        // The alloy sweep's contents are checked as it is read: its own lines, then where the step stands.
        {"qw_gaas_algaas_1d.in",
         "xalloy = 0.3d0",
         "xalloy = 0.3d0 alloy-sweep-active = yes alloy-sweep-step-size = 1d308 alloy-sweep-number-of-steps "
         "= 2",
         {" concentration larger than 1 which does not make sense.", " x = Infinity",
          " alloy-sweep-step-size = 1.0000000000000000E+308 in line no. 47, taken 2 times from xalloy = "
          "0.29999999999999999."}},
        {"si_diode_1d.in",
         "step-size = 0.025d0  number-of-steps = 20",
         "step-size = 1d308  number-of-steps = 2",
         {" Error main: Step 2 of the 2 steps of the voltage sweep 1 would take the voltage of "
          "poisson-cluster-number 1 to 0.000000E+00 [V] + 2 x 1.000000E+308 [V],",
          " Line:           85", " Keyword:  $voltage-sweep", " Specifier: step-size"}},
        // Voltage sweep 2 of one step steps on with the inner sweep's two: its step 2 is checked too.
        {.example = "si_diode_1d.in",
         .from = " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0  "
                 "number-of-steps = 20",
         .to = " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0  "
               "number-of-steps = 0\n sweep-number = 2  sweep-active = yes  poisson-cluster-number = 2  "
               "step-size = 1d308  number-of-steps = 1",
         .lines = {" Error main: Step 2 of the 2 steps of the voltage sweep 2 would take the voltage of "
                   "poisson-cluster-number 2 to 0.000000E+00 [V] + 2 x 1.000000E+308 [V],",
                   " Line:           86", " Keyword:  $voltage-sweep", " Specifier: step-size"},
         .from2 = "doping-function-number = 1  impurity-number = 2  doping-concentration = 0.01d0",
         .to2 = "doping-function-number = 1  impurity-number = 2  doping-concentration = 0.01d0  "
                "doping-sweep-active = yes  doping-sweep-step-size = 0.0001d0  doping-sweep-number-of-steps "
                "= 2"},
    };
    expect_located_stops(rows);
}

// The output names each step's files by its number in three digits: a run
// whose output would name step 1000 or beyond is refused before its first
// step, naming its counts (before, it ran every step and stopped at the
// output of step 1000 with "Error int_to_char999"). Runs whose output names
// step 999 at most run: the output of a voltage sweep every 333rd step, and a
// sweep of 1000 steps whose output names step 0 only.
TEST_F(InputSizes, SweepCountsWhoseStepsTheOutputCannotNameAreRefusedBeforeTheFirstStep) {
    const auto voltage_sweep = [](const char* steps, const char* every) {
        return std::string(
                   "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2\n"
                   " step-size = 1d-4\n number-of-steps = ") +
               steps + "\n data-out-every-nth-step = " + every + "\n$end_voltage-sweep\n\n$global-parameters";
    };
    const auto temperature_sweep = [](const char* steps) {
        return std::string(" lattice-temperature = 300.0d0\n temperature-sweep-active = yes\n"
                           " temperature-sweep-step-size = 0.1d0\n temperature-sweep-number-of-steps = ") +
               steps + "\n data-out-every-nth-step = 1";
    };
    const std::string every_step = voltage_sweep("1000", "1"), every_500th = voltage_sweep("1000", "500"),
                      t1000 = temperature_sweep("1000"), t_int_max = temperature_sweep("2147483647");
    const std::string head = " Error main: The output of this run would name step ";
    const std::string digits = " in its file names, which hold a step's number in three digits (000 to 999).";
    const std::string step_1000 = head + "1000" + digits;
    const row rows[] = {
        {"pn_junction_gaas_1d.in",
         "$global-parameters",
         every_step.c_str(),
         {step_1000,
          " Fewer steps, or a larger data-out-every-nth-step of a voltage sweep, keep the numbers the "
          "output names at 999 or below.",
          " The numbers of steps stand at:", " number-of-steps =        1000", " Line:           72",
          " Keyword:  $voltage-sweep", " Specifier: number-of-steps"}},
        {"pn_junction_gaas_1d.in",
         "$global-parameters",
         every_500th.c_str(),
         {step_1000, " Line:           72"}},
        {"si_diode_1d.in",
         "step-size = 0.025d0  number-of-steps = 20",
         "step-size = 0.001d0  number-of-steps = 1000",
         {step_1000, " number-of-steps =        1000", " Line:           85", " Specifier: number-of-steps"}},
        {"qw_gaas_algaas_1d.in",
         " lattice-temperature = 300.0d0",
         t1000.c_str(),
         {step_1000, " Fewer steps keep the numbers the output names at 999 or below.",
          " temperature-sweep-number-of-steps =        1000", " Line:           54",
          " Keyword:  $global-parameters", " Specifier: temperature-sweep-number-of-steps"}},
        // Before, the check of the sweep's temperatures walked 2^31 steps with no end in sight.
        {"qw_gaas_algaas_1d.in",
         " lattice-temperature = 300.0d0",
         t_int_max.c_str(),
         {head + "2147483647" + digits, " temperature-sweep-number-of-steps =  2147483647",
          " Line:           54"}},
    };
    expect_located_stops(rows);

    for (const auto& [steps, every, last] : {std::tuple{"999", "333", "potential1D_ind999.dat"},
                                             std::tuple{"1000", "1001", "potential1D_ind000.dat"}}) {
        fs::remove_all(dir / "output");
        const auto r =
            run_changed("pn_junction_gaas_1d.in", "$global-parameters", voltage_sweep(steps, every));
        EXPECT_EQ(r.status, 0) << steps << "\n" << test_support::ending(r.out);
        EXPECT_TRUE(fs::exists(dir / "output" / "band_structure" / last)) << steps;
        // The step head names the step past 999 in its digits.
        EXPECT_EQ(has_line(r.out, "       Sweep step: 1000"), std::string(steps) == "1000") << steps;
        // Every step ran: the voltage table has a line per step.
        EXPECT_EQ(lines_of(read_file(dir / "output" / "sweep_index_to_voltage1D.dat")).size(),
                  static_cast<std::size_t>(std::stoi(steps) + 1));
    }
}

// Voltage sweep 2 steps along with the second loop, whose count an inner
// sweep takes over: a table of voltage sweep 2 holds a voltage for each of
// its own steps only, so an inner sweep of more steps than the table holds is
// refused before the first step, naming both counts. Before, the 3-step
// doping sweep read the 2-entry table past its end (SIGSEGV at step 3). A
// voltage sweep 2 by step size steps on beside such an inner sweep (rows of
// LoopsRun.VoltageSweepTwoStepsWithTheInnerSweep).
TEST_F(InputSizes, InnerSweepOfMoreStepsThanTheTableOfVoltageSweepTwoIsRefusedBeforeTheFirstStep) {
    const char* const shipped_sweep = " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  "
                                      "step-size = 0.025d0  number-of-steps = 20";
    const char* const shipped_doping =
        "doping-function-number = 1  impurity-number = 2  doping-concentration = 0.01d0";
    const std::string doping_3 =
        std::string(shipped_doping) +
        "  doping-sweep-active = yes  doping-sweep-step-size = 0.0001d0  doping-sweep-number-of-steps = 3";
    // The diode's voltage sweep followed by a second one on the n contact.
    const std::string table_sweeps =
        " sweep-number = 1  sweep-active = yes  poisson-cluster-number = 1  step-size = 0.025d0  "
        "number-of-steps = 1\n"
        " sweep-number = 2  sweep-active = yes  poisson-cluster-number = 2  table-of-voltages = 0.01d0 0.02d0"
        "  number-of-steps = 2";
    // The classical junction (the magnetic field in 2D) with two voltage
    // sweeps, the second a table of one step, beside a field sweep of two.
    const auto field_run = [](const std::string& field) {
        return "$voltage-sweep\n sweep-number = 1  sweep-active = yes  poisson-cluster-number = 2"
               "  table-of-voltages = 0.1d0  number-of-steps = 1\n"
               " sweep-number = 2  sweep-active = yes  poisson-cluster-number = 1  table-of-voltages = 0.1d0"
               "  number-of-steps = 1\n$end_voltage-sweep\n\n" +
               field + "\n$global-parameters";
    };
    const std::string electric =
        field_run("$electric-field\n electric-field-on = yes  electric-field-strength = 1d7  "
                  "electric-field-direction = 1 0 0\n"
                  " electric-field-sweep-active = yes  electric-field-sweep-step-size = 1d6"
                  "  electric-field-sweep-number-of-steps = 2\n$end_electric-field\n");
    const std::string magnetic =
        field_run("$magnetic-field\n magnetic-field-on = yes  magnetic-field-strength = 0.5d0  "
                  "magnetic-field-direction = 0 0 1\n"
                  " magnetic-field-sweep-active = yes  magnetic-field-sweep-step-size = 1.0d0"
                  "  magnetic-field-sweep-number-of-steps = 2\n$end_magnetic-field\n");
    const std::string holds_2 =
        " Voltage sweep 2 steps along with that loop and holds 2 steps: the steps past step 2 "
        "would take";
    const std::string holds_1 =
        " Voltage sweep 2 steps along with that loop and holds 1 step: the steps past step 1 "
        "would take";
    const row rows[] = {
        {.example = "si_diode_1d.in",
         .from = shipped_sweep,
         .to = table_sweeps.c_str(),
         .lines = {" Error main: The doping sweep takes over the second loop of the sweeps with its 3 steps.",
                   holds_2, " it past the end of its table-of-voltages.",
                   " The numbers of steps stand at:", " doping-sweep-number-of-steps =           3",
                   " Line:           64", " Keyword:  $doping-function",
                   " Specifier: doping-sweep-number-of-steps", " number-of-steps =           2",
                   " Line:           86", " Keyword:  $voltage-sweep", " Specifier: number-of-steps"},
         .from2 = shipped_doping,
         .to2 = doping_3.c_str(),
         .last_lines = 16},
        {.example = "pn_junction_gaas_1d.in",
         .from = "$global-parameters",
         .to = electric.c_str(),
         .lines = {" Error main: The electric-field sweep takes over the second loop of the sweeps with its "
                   "2 steps.",
                   holds_1, " it past the end of its table-of-voltages.",
                   " electric-field-sweep-number-of-steps =           2", " Line:           76",
                   " Keyword:  $electric-field", " number-of-steps =           1", " Line:           71"},
         .last_lines = 16},
        {.example = "pn_junction_gaas_2d.in",
         .from = "$global-parameters",
         .to = magnetic.c_str(),
         .lines = {" Error main: The magnetic-field sweep takes over the second loop of the sweeps with its "
                   "2 steps.",
                   " magnetic-field-sweep-number-of-steps =           2", " Line:           79",
                   " Keyword:  $magnetic-field", " number-of-steps =           1", " Line:           74"},
         .last_lines = 16},
    };
    for (const row& c : rows) {
        fs::remove_all(dir / "output");
        expect_located_stops(std::span<const row>(&c, 1));
        // No step was taken: the table of each step's voltages is not written.
        EXPECT_FALSE(fs::exists(dir / "output" / "sweep_index_to_voltage1D.dat")) << c.to;
        EXPECT_FALSE(fs::exists(dir / "output" / "sweep_index_to_voltage2D.dat")) << c.to;
    }
}

// A temperature sweep takes every step below 0.1 K at 0.1 K, with the warning
// of the temperature set-up, in every quantity of the step: the 3 K to 0 K
// sweep gives the levels of runs at 3, 2, 1 and 0.1 K, and a step on to -1 K
// that of 0.1 K again (before, such a sweep was refused below the database's
// lowest allowed temperature, and with that check taken out the -1 K step took
// the band gap of +1 K, whose level lies 2.6e-6 eV lower).
TEST_F(InputSizes, TemperatureSweepStepsBelowTheLowestLatticeTemperatureRunAtIt) {
    // The well's temperature swept from `start` in `steps` steps of `step`.
    const auto sweep = [this](const char* start, const char* step, const char* steps,
                              const char* lowest = nullptr) {
        return run_changed("qw_gaas_algaas_1d.in", " lattice-temperature = 300.0d0",
                           std::string(" lattice-temperature = ") + start +
                               "\n temperature-sweep-active = yes\n temperature-sweep-step-size = " + step +
                               "\n temperature-sweep-number-of-steps = " + steps +
                               "\n data-out-every-nth-step = 1",
                           lowest ? " lowest-temperature-allowed = 1.0d0" : nullptr, lowest);
    };
    // The lowest level of the well in the file of sweep step `step` (-1: the file of a run without a sweep).
    const auto lowest_level = [this](int step) {
        const std::string index = step < 0 ? "" : "_ind00" + std::to_string(step);
        const fs::path f =
            dir / "output" / "Schroedinger_1band" / ("ev1D_cb001" + index + "_qc001_sg001_deg001_dir.dat");
        const auto lines = lines_of(read_file(f));
        int state = 0;
        double energy = 0;
        if (lines.size() < 2 || !(std::istringstream(lines[1]) >> state >> energy))
            ADD_FAILURE() << f << " holds no level";
        return energy;
    };
    // The levels of runs at 3, 2, 1 and 0.1 K, the database's lowest allowed temperature lowered for the
    // last.
    std::vector<double> at_fixed;
    for (const char* t : {"3.0d0", "2.0d0", "1.0d0", "0.1d0"}) {
        const bool cold = std::string_view(t) == "0.1d0";
        const auto fixed = run_changed("qw_gaas_algaas_1d.in", " lattice-temperature = 300.0d0",
                                       std::string(" lattice-temperature = ") + t,
                                       cold ? " lowest-temperature-allowed = 1.0d0" : nullptr,
                                       cold ? " lowest-temperature-allowed = 0.01d0" : nullptr);
        ASSERT_EQ(fixed.status, 0) << t << "\n" << test_support::ending(fixed.out);
        at_fixed.push_back(lowest_level(-1));
    }
    // Each a few ueV apart, far above the solve's rounding: a step at the wrong temperature shows.
    for (std::size_t k = 1; k < at_fixed.size(); ++k)
        EXPECT_GT(at_fixed[k] - at_fixed[k - 1], 1e-6) << k;

    const auto r = sweep("3.0d0", "-1.0d0", "4");
    ASSERT_EQ(r.status, 0) << test_support::ending(r.out);
    // Steps 0-4 at 3, 2, 1, 0 and -1 K: the last two at 0.1 K. The files print 15 digits.
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(lowest_level(k), at_fixed[static_cast<std::size_t>(std::min(k, 3))], 1e-8)
            << "step " << k;
    // The warning at the 0 K and the -1 K step, each followed by the raised value.
    const auto lines = lines_of(r.out);
    std::vector<std::string> raised;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Warning setup_temperature: Temperature too low.") raised.push_back(lines[i + 1]);
    EXPECT_EQ(raised, std::vector<std::string>(2, " Automatically set to:   0.10000000000000001  Kelvin"));
    for (const char* t : {" temperature:       T =        3.000000000E+00 [K]",
                          " temperature:       T =      100.000000000E-03 [K]"})
        EXPECT_TRUE(has_line(r.out, t)) << t;

    // The gap check takes the sweep's end below 0.1 K at 0.1 K as the steps do:
    // an end at -203.9 K lies 0.1 K above the pole of the Varshni form of GaAs
    // (beta = 204 K), where that form would close every gap.
    const auto far = sweep("3.0d0", "-103.45d0", "2");
    ASSERT_EQ(far.status, 0) << test_support::ending(far.out);
    EXPECT_EQ(test_support::count_of(far.out, "Warning setup_temperature: Temperature too low."), 2u);

    // A database that accepts a start below 0.1 K: the start runs at 0.1 K, the
    // next step at the start plus the step, not at 0.1 K plus the step.
    const auto up = sweep("0.05d0", "1.0d0", "1", " lowest-temperature-allowed = 0.01d0");
    ASSERT_EQ(up.status, 0) << test_support::ending(up.out);
    for (const char* t : {" temperature:       T =      100.000000000E-03 [K]",
                          " temperature:       T =        1.050000000E+00 [K]"})
        EXPECT_TRUE(has_line(up.out, t)) << t;

    // A count below 0 runs no step, says so at its line and ends cleanly
    // (before, the release of the run's arrays stopped on the doping that no
    // step had set up).
    const auto none = sweep("3.0d0", "-1.0d0", "-1");
    EXPECT_EQ(none.status, 0) << test_support::ending(none.out) << none.err;
    EXPECT_TRUE(none.err.empty()) << none.err;
    for (const char* l :
         {" Warning main: temperature-sweep-number-of-steps =          -1 is below 0: the sweep runs "
          "no step.",
          " Line:           54", " Specifier: temperature-sweep-number-of-steps"})
        EXPECT_TRUE(has_line(none.out, l)) << l << "\n" << none.out.substr(0, 20000);
}

// Stops whose own lines named no input are followed by where their cause
// stands: the temperature whose narrowed gaps leave fewer k.p states on the
// holes' side than asked for (1000 K passes, 1500 K stops), the records of
// the band edges of a gap broken between two materials (a gap closed within
// one material the gap check refuses first), the flow scheme whose fixed
// clusters the device lacks, the boundary conditions of a lead's model, and
// the grid and dimension items.
TEST_F(InputSizes, StopsThatNamedNoItemNameWhereTheirCauseStands) {
    // GaAs raised by 10 eV with its gap kept: every material keeps its own gap, but the alloy, which
    // takes 70 % of the raise, has its conduction band below the valence band of the well.
    const std::string broken_gap = "$binary-zb-default\n binary-type      = GaAs\n"
                                   " conduction-band-energies = 10.719d0 11.015d0 11.181d0\n"
                                   " valence-band-energies = 9.0863333333d0 9.0863333333d0 9.0863333333d0\n"
                                   "$end_binary-zb-default\n\n$global-parameters";
    const row rows[] = {
        {"qw_gaas_algaas_kp_1d.in",
         " lattice-temperature = 300.0d0",
         " lattice-temperature = 1500d0",
         {" The band edges and E_separate are those at lattice-temperature =  1500.0000000000000 [K]:",
          " Line:           58", " Keyword:  $global-parameters", " Specifier: lattice-temperature",
          " number-of-eigenvalues-per-band = 6 of quantum cluster 1 asks for them:", " Line:          108",
          " Keyword:  $quantum-model-holes", " Specifier: number-of-eigenvalues-per-band"},
         false,
         300 * 1024,
         nullptr,
         nullptr,
         nullptr,
         4u << 20},
        {"qw_gaas_algaas_kp_1d.in",
         "$global-parameters",
         broken_gap.c_str(),
         {" Error update_kp: Cannot handle conduction band below valence band (E_cond_min < E_val_max).",
          " The lowest conduction-band edge, 7.881788E+00 [eV], lies at material grid point 1 of material 1 "
          "'Al(x)Ga(1-x)As', whose values stand at:",
          " conduction-band-energies of binary-type GaAs: input file run.in, line 59, $binary-zb-default",
          " The highest valence-band edge, 9.200000E+00 [eV], lies at material grid point 82 of material 2 "
          "'GaAs', whose values stand at:",
          " valence-band-energies of binary-type GaAs: input file run.in, line 60, $binary-zb-default"},
         false,
         100 * 1024},
        {"qw_gaas_algaas_1d.in",
         " flow-scheme        = 3",
         " flow-scheme        = 703",
         {" Error ApplyFermiToQuantumCluster: cluster_number out of range.",
          " Flow-scheme 703 sets the Fermi levels of quantum clusters 1 and 2 and of region cluster 7; the "
          "device has 2 region clusters and 1 quantum clusters.",
          " Line:           55", " Keyword:  $simulation-flow-control", " Specifier: flow-scheme"}},
        {"cbr_example_2d.in",
         " boundary-condition-100         = Neumann\n boundary-condition-010         = Dirichlet",
         " boundary-condition-100         = Dirichlet\n boundary-condition-010         = Dirichlet",
         {" The lead propagates along x; quantum cluster 2 takes the boundary conditions of its model in "
          "$quantum-model-electrons:",
          " boundary-condition-100 = Dirichlet, where the lead needs Neumann:", " Line:           95",
          " Keyword:  $quantum-model-electrons", " Specifier: boundary-condition-100",
          " boundary-condition-010 = Dirichlet, where the lead needs Dirichlet:", " Line:           96"},
         false,
         100 * 1024},
        // A negative Kane energy of the database has no momentum matrix element (the rescaling's
        // negative E_P has rows of its own).
        {"qw_gaas_algaas_kp_1d.in",
         "",
         "",
         {" The Kane energy E_P = -1.00000E+00 [eV] of material 'GaAs' must not be negative; it stands at:",
          " 8x8kp-parameters of binary-type GaAs: database database.in, line 582, $binary-zb-default"},
         false,
         100 * 1024,
         "STOP Error get_P: negative radicand E_P * hbar^2/2m0 = ",
         "8x8kp-parameters = 2.739842001d0 -3.86d0 1.379842001d0 0d0 28.8d0 -2.88d0",
         "8x8kp-parameters = 2.739842001d0 -3.86d0 1.379842001d0 0d0 -1d0 -2.88d0"},
        {"qw_gaas_algaas_1d.in",
         " x-nodes        = 199  99  199",
         " x-nodes        = 199  99",
         {" Error get_grid_info: Inconsistent no. of x-nodes.", " Line:           31",
          " Keyword:  $grid-specification", " Specifier: x-grid-lines", " Line:           32",
          " Specifier: x-nodes"}},
        {"qw_gaas_algaas_1d.in",
         "strain-calculation = zero-strain-amorphous",
         "strain-calculation = strain-minimization",
         {"for the strain-minimization-model model!",
          " strain-calculation = strain-minimization asks for it:", " Line:           56",
          " Keyword:  $simulation-flow-control", " Specifier: strain-calculation"}},
        // A periodic boundary of a quantum cluster that does not span the grid along that axis.
        {"dot_exciton_3d.in",
         " boundary-condition-010         = Dirichlet",
         " boundary-condition-010         = periodic",
         {" The boundary of quantum cluster 1 is periodic along the axis, which the cluster's grid points do "
          "not "
          "span; it stands at:",
          " Line:           91", " Keyword:  $quantum-model-electrons", " Specifier: boundary-condition-010"},
         false,
         100 * 1024,
         "STOP Error neighbor_points_sg: When using periodic boundary conditions       for quantum-models, "
         "quantum cluster must extend over whole y direction."},
        {"qw_gaas_algaas_1d.in",
         "x-grid-factors = 1d0  1d0  1d0",
         "x-grid-factors = 1d0  1d-9  1d0",
         {" x-grid-factors takes the factor  1.0000000000000001E-009 below the minimum-grid-factor  "
          "1.0000000000000000E-002 of the database (line 73):",
          " Line:           33", " Keyword:  $grid-specification", " Specifier: x-grid-factors"},
         false,
         50 * 1024,
         "STOP x-grid-factor too small"},
        {"qw_gaas_algaas_1d.in",
         "x-grid-factors = 1d0  1d0  1d0",
         "x-grid-factors = 1d0  1d9  1d0",
         {" x-grid-factors takes the factor  1000000000.0000000 above the maximum-grid-factor  "
          "100.00000000000000 of the database (line 74):",
          " Line:           33"},
         false,
         50 * 1024,
         "STOP x-grid-factor too big"},
        {"qw_gaas_algaas_1d.in",
         "x-grid-lines   = 0d0 20d0 30d0 50d0",
         "x-grid-lines   = 0d0 30d0 20d0 50d0",
         {" Ascending order for x-grid-lines required.",
          " Its values 2 and 3,  30.000000000000000 and  20.000000000000000 [nm], do not ascend:",
          " Line:           31", " Keyword:  $grid-specification", " Specifier: x-grid-lines"}},
        {"qw_gaas_algaas_1d.in",
         "$end_domain-coordinates",
         "$end_domain-coordinates\n\n$domain-coordinates\n x-coordinates = 0d0 50d0\n$end_domain-coordinates",
         {" Only one entry allowed for x-coord. $domain-coordinates",
          " The coordinates along x stand at:", " Line:           19", " Keyword:  $domain-coordinates",
          " Specifier: x-coordinates", " Line:           24"}},
        // Found by the mixed round's number mutants: a bound of the reader with no place.
        {"qw_gaas_algaas_1d.in",
         " dimension   = 1",
         " dimension   = 4",
         {" domain dimension must be <            4", " Line:           14",
          " Keyword:  $simulation-dimension", " Specifier: dimension"}},
        {"qw_gaas_algaas_1d.in",
         " x-nodes        = 199  99  199",
         " x-nodes        = 199  -99  199",
         {" Line:           32", " Keyword:  $grid-specification", " Specifier: x-nodes"},
         false,
         50 * 1024,
         "STOP number of x-nodes must be >= 0"},
        {"qw_gaas_algaas_1d.in",
         "alloy-function = constant  cluster-numbers = 1",
         "alloy-function = constant  cluster-numbers = 7",
         {" cluster number            7 . This cluster number doesn`t exist! ",
          " The device has region clusters 1 to           2 ; the material's cluster numbers stand at:",
          " Line:           42", " Keyword:  $material", " Specifier: cluster-numbers"}},
        {"qw_gaas_algaas_1d.in",
         "x-grid-lines   = 0d0 20d0 30d0 50d0",
         "x-grid-lines   = 0d0 20d0 30d0 60d0",
         {" Detected input, x-grid plane out of simulation domain",
          " The grid line  60.000000000000000 [nm] lies outside the domain from  0.0000000000000000 to  "
          "50.000000000000000 [nm]; the two stand at:",
          " Line:           31", " Keyword:  $grid-specification", " Specifier: x-grid-lines",
          " Line:           19", " Keyword:  $domain-coordinates", " Specifier: x-coordinates"}},
        {"qw_gaas_algaas_1d.in",
         " x-coordinates = 0d0 50d0",
         " x-coordinates = 50d0 0d0",
         {" The coordinates along x,  50.000000000000000 and  0.0000000000000000 [nm], stand at:",
          " Line:           19", " Keyword:  $domain-coordinates", " Specifier: x-coordinates"},
         false,
         50 * 1024,
         "STOP x-coord. $domain-coordinates must be ascending ordered"},
        // The optics state window that holds no electron state once the gap has widened at 77 K.
        {"qw_absorption_kp_1d.in",
         " lattice-temperature = 300.0d0",
         " lattice-temperature = 77.0d0",
         {" Error save_spinor1D: status /= 0", " max_Num_el1D  =            0",
          " The optics state window, e-min-state = -0.94999999999999996 to e-max-state = 0.69999999999999996 "
          "[eV], holds no electron state at the first k point (0 electron and 12 hole states); it stands at:",
          " Line:          113", " Keyword:  $optical-absorption", " Specifier: e-min-state",
          " Line:          113", " Specifier: e-max-state"},
         false,
         300 * 1024,
         nullptr,
         nullptr,
         nullptr,
         4u << 20,
         nullptr,
         nullptr,
         16},
        {"qw_absorption_kp_1d.in",
         " boundary-condition-100               = Dirichlet",
         " boundary-condition-100               = Neumann",
         {" The optics take Dirichlet boundary conditions; those of quantum cluster 1 stand at:",
          " boundary-condition-100 = Neumann", " Line:           87", " Keyword:  $quantum-model-electrons",
          " Specifier: boundary-condition-100", " boundary-condition-100 = Neumann", " Line:           99",
          " Keyword:  $quantum-model-holes"},
         false,
         300 * 1024,
         "STOP Error optics_update_kp1D: Only Dirichlet boundary conditions supported so far,",
         nullptr,
         nullptr,
         4u << 20,
         " boundary-condition-100               = Dirichlet",
         " boundary-condition-100               = Neumann"},
        // The integrated current's exponentials at 4 K and a quarter volt.
        {"si_diode_1d.in",
         " lattice-temperature = 300.0d0",
         " lattice-temperature = 4.0d0",
         {" Error integrate_current1D: exp_fermiV < 0.",
          " their exponentials span more than the integration resolves. The temperature stands at:",
          " Line:           89", " Keyword:  $global-parameters", " Specifier: lattice-temperature",
          " The voltages of voltage sweep 1 [V]:  0.25000000000000000", " Line:           85",
          " Keyword:  $voltage-sweep", " Specifier: step-size"},
         false,
         100 * 1024,
         nullptr,
         nullptr,
         nullptr,
         1u << 20,
         "step-size = 0.025d0  number-of-steps = 20",
         "step-size = 0.25d0  number-of-steps = 1"},
        {"dot_gaas_algaas_arpack_2d.in",
         " schroedinger-masses-anisotropic = box",
         " schroedinger-masses-anisotropic = yes",
         {" Box integration is chosen by 'schroedinger-masses-anisotropic = box' in the same dimension; the "
          "solver stands at:",
          " Line:           70", " Keyword:  $numeric-control", " Specifier: schroedinger-1band-ev-solv"},
         false,
         50 * 1024,
         "STOP You need box-integration to use Laband solver.",
         nullptr,
         nullptr,
         100u << 10,
         " schroedinger-1band-ev-solv      = arpack",
         " schroedinger-1band-ev-solv      = laband"},
        {"dot_gaas_algaas_arpack_2d.in",
         " schroedinger-1band-ev-solv      = arpack",
         " schroedinger-1band-ev-solv      = lapack",
         {" LAPACK routine for 1-Band Schroedinger eigenvalue solver not implemented in 2D.",
          " The dense solver 'lapack' serves 1D; in 2D the solver stands at:", " Line:           70",
          " Keyword:  $numeric-control", " Specifier: schroedinger-1band-ev-solv"}},
        // A second quantum cluster whose region overlaps the first.
        {"dot_gaas_algaas_arpack_2d.in",
         "$end_quantum-regions\n\n$quantum-cluster\n cluster-number = 1  region-numbers = 1\n",
         " region-number = 2  region-priority = 1  base-geometry = rectangle  x-coordinates = 8d0 16d0  "
         "y-coordinates = 8d0 16d0\n$end_quantum-regions\n\n$quantum-cluster\n cluster-number = 1  "
         "region-numbers = 1\n cluster-number = 2  region-numbers = 2\n",
         {" Error setup_quantumregion: For one point (i,j,k) there may be only one quantum region specified.",
          " Quantum clusters 1 and 2 both hold grid point (29,17,1): the regions of the two overlap or touch "
          "there. The clusters stand at:",
          " Line:           80", " Keyword:  $quantum-cluster", " Specifier: region-numbers",
          " Line:           81"},
         false,
         50 * 1024,
         nullptr,
         nullptr,
         nullptr,
         100u << 10,
         "cluster-numbers = 1  model-name = effective-mass",
         "cluster-numbers = 1 2  model-name = effective-mass"},
        // Every Monte Carlo mechanism switched off: no rate to fly with.
        {"mc_parabolic_gaas_qw_1d.in",
         "$end_Monte-Carlo",
         " acoustic-phonon-scattering = no\n$end_Monte-Carlo",
         {" No scattering mechanism gives the carrier a rate; the switches of the mechanisms stand at:",
          " LA-phonon-scattering = no: input file run.in, line 113, $Monte-Carlo",
          " acoustic-phonon-scattering = no: input file run.in, line 129, $Monte-Carlo",
          " alloy-scattering = no: input file run.in, line 123, $Monte-Carlo"},
         false,
         300 * 1024,
         nullptr,
         nullptr,
         nullptr,
         1u << 20,
         nullptr,
         nullptr,
         16},
        // The new strain routine's displacements under a model that computes none.
        {"ingaas_stack_strain_min_1d.in",
         " strain-calculation = strain-minimization",
         " strain-calculation = hydrostatic-strain",
         {"Error get_strain_tensor_cxyz: uM is not associated.",
          " The displacements uM of 'new-strain-routine = yes' are those of the strain minimization; "
          "strain-calculation = hydrostatic-strain computes none. The two stand at:",
          " Line:           72", " Keyword:  $numeric-control", " Specifier: new-strain-routine",
          " Line:           62", " Keyword:  $simulation-flow-control", " Specifier: strain-calculation"}},
        {"qw_gaas_algaas_1d.in",
         " dimension   = 1\n orientation = 1 0 0",
         " dimension   = 1\n orientation = 1 0 0\n dimension   = 1\n orientation = 1 0 0",
         {" The keyword gives 2 entries; their dimensions stand at:", " Line:           14",
          " Keyword:  $simulation-dimension", " Specifier: dimension", " Line:           16"},
         false,
         50 * 1024,
         "STOP Only one entry allowed for $simulation-dimension"},
        // Found by the fresh mixed round after the mends above: the exciton and Monte Carlo switch sets,
        // clusters at and next to a border and the solver and strain choices.
        {"qw_intersubband_1d.in",
         "$end_numeric-control",
         " calculate-exciton = yes\n exciton-lambda = -1.0d0\n$end_numeric-control",
         {" Error get_numeric_control: 'exciton-lambda' must be positive.", " Line:           67",
          " Keyword:  $numeric-control", " Specifier: exciton-lambda"}},
        {.example = "qw_absorption_kp_1d.in",
         .from = "$end_numeric-control",
         .to = " calculate-exciton = yes\n$end_numeric-control",
         .lines = {" calculate-exciton = yes takes the single-band (effective-mass) states of the electrons "
                   "and holes of quantum cluster 1; the switch and the cluster's quantum models stand at:",
                   " Line:           69", " Specifier: calculate-exciton", " model-name = 8x8kp",
                   " Line:           83", " Keyword:  $quantum-model-electrons", " Line:           95",
                   " Keyword:  $quantum-model-holes"},
         .max_rss_kib = 300 * 1024,
         .error_line = "STOP Error CalculateExciton1D: no single-band equation of quantum cluster 1.",
         .most_output = 4u << 20,
         .last_lines = 16},
        {.example = "mc_kp_gaas_qw_1d.in",
         .from = " energy-dispersion                        = kp",
         .to = " energy-dispersion                        = parabolic",
         .lines = {" Error MonteCarlo: no single-band states of the carrier in quantum cluster 1.",
                   " charge-carrier-type = electrons", " Line:           97",
                   " energy-dispersion = parabolic", " Line:           96", " Specifier: energy-dispersion",
                   " model-name = 8x8kp", " Line:           81", " Keyword:  $quantum-model-electrons"},
         .max_rss_kib = 300 * 1024,
         .most_output = 1u << 20,
         .last_lines = 16},
        // An exciton cluster of 99,302 points: its table of point pairs would take 147 GiB.
        {.example = "qw_exciton_1d.in",
         .from = " x-nodes        = 149  99  149",
         .to = " x-nodes        = 149  99000  149",
         .lines = {" Error CalculateExciton1D: the table of the pairs of points of the exciton is too large.",
                   " Line:           30", " Specifier: x-nodes",
                   " The regions of quantum cluster 1 stand at:", " Line:           69",
                   " Keyword:  $quantum-cluster"},
         .needs_memory_cap = true,
         .max_rss_kib = 300 * 1024,
         .last_lines = 24},
        // A cluster of two points at the domain's first border.
        {"qw_intersubband_hardwall_1d.in",
         "base-geometry = line  x-coordinates = 20.1d0 29.9d0",
         "base-geometry = line  x-coordinates = 0.0d0 0.1d0",
         {" Error sg_1D: At least 3 quantum grid points are needed.",
          " The regions of quantum cluster 1 stand at:", " Line:           69", " Keyword:  $quantum-cluster",
          " Line:           65", " Specifier: x-coordinates"}},
        // A lead cluster moved onto the device's border, and a cluster left with no point.
        {.example = "cbr_example_2d.in",
         .from = "x-coordinates =  1.0d0 16.0d0  y-coordinates = 0.0d0  0.5d0",
         .to = "x-coordinates =  1.0d0 16.0d0  y-coordinates = -0.5d0 0.0d0",
         .lines = {" lead_min =            1  , lead_max =            2", " Line:           72",
                   " Specifier: y-coordinates", " The regions of quantum cluster 1 stand at:",
                   " Line:           77", " Keyword:  $quantum-cluster", " Line:           70"},
         .max_rss_kib = 100 * 1024,
         .last_lines = 30},
        {.example = "cbr_kp_zero_potential_2d.in",
         .from = "x-coordinates =  1.0d0  5.5d0  y-coordinates = 0d0 25d0",
         .to = "x-coordinates =  6.25d0 6.75d0  y-coordinates = 0d0 25d0",
         .lines = {" equation has to be solved here.",
                   " The regions of quantum cluster 3 stand at:", " Line:           82",
                   " Keyword:  $quantum-cluster", " Line:           76", " Specifier: x-coordinates"},
         .max_rss_kib = 100 * 1024,
         .last_lines = 16},
        {"qw_gaas_algaas_kp6_dos_1d.in",
         " schroedinger-kp-ev-solv   = LAPACK-ZHEEVX",
         " schroedinger-kp-ev-solv   = laband\n schroedinger-kp-discretization = finite-differences-1D",
         {"  ==> Not implemented yet for 'finite-differences-1D'.",
          " The banded solver is 'schroedinger-kp-ev-solv' = laband ($numeric-control, line 67 of run.in); "
          "the "
          "discretization is 'schroedinger-kp-discretization' = finite-differences-1D ($numeric-control, "
          "line "
          "68 of run.in)."},
         false,
         100 * 1024},
        {"ingaas_stack_strain_min_1d.in",
         " new-strain-routine",
         " new-strain-routine = no !",
         {"Error set_strain: Numerical strain in 1D is possible only if 'new-strain-routine = yes'.",
          " strain-calculation = strain-minimization in 1D takes 'new-strain-routine = yes' in "
          "$numeric-control; "
          "the input gives new-strain-routine = no.",
          " The model stands at:", " Line:           62", " Specifier: strain-calculation",
          " The switch stands at:", " Line:           72", " Specifier: new-strain-routine"}},
        {"qw_gaas_algaas_1d.in",
         " flow-scheme        = 3",
         " flow-scheme        = 47",
         {" Error main: This flow-scheme number is not implemented yet:           47", " Line:           55",
          " Keyword:  $simulation-flow-control", " Specifier: flow-scheme"}},
        // Found by the tenth round: an odd keyword count names the keyword left open, or the end line
        // that closes none.
        {"qw_gaas_algaas_1d.in",
         "$end_output-densities",
         "",
         {" Odd number of keywords in input file.",
          " The keyword $output-densities in line 87 of run.in is left open: no \"$end_output-densities\" "
          "line follows it before the end of the file."}},
        {"qw_gaas_algaas_1d.in",
         "$end_numeric-control",
         "",
         {" Odd number of keywords in input file.",
          " The keyword $numeric-control in line 59 of run.in is left open: no \"$end_numeric-control\" line "
          "follows it before the keyword $quantum-regions in line 64."}},
        {"qw_gaas_algaas_1d.in",
         "$global-settings",
         "$end_global-settings\n$global-settings",
         {" Odd number of keywords in input file.", " The end keyword $end_global-settings in line 7 of "
                                                    "run.in closes no keyword: none is open there."}},
        {"qw_gaas_algaas_1d.in",
         "\n$end_global-settings",
         "\n$end_simulation-dimension\n$end_global-settings",
         {" Odd number of keywords in input file.", " The end keyword $end_simulation-dimension in line 11 "
                                                    "of run.in closes no keyword: $global-settings, "
                                                    "opened in line 7, is open there."}},
        {"si_diode_1d.in",
         "boundary-condition-type = ohmic",
         "boundary-condition-type = ohmix",
         {" Don't know that type of boundary condition = ohmix",
          " Known types are: Dirichlet, Neumann, mixed, Ohmic, Schottky, Fermi, Fermi-linear",
          " keyword  : $poisson-boundary-conditions", " specifier: boundary-condition-type",
          " line     :           77"}},
        // The grid factor 0.7 over 197 nodes shrinks the spacings towards 3999.4 um below what its
        // coordinates resolve; which spacing turns negative first is the rounding's, so only the
        // interval is checked.
        {.example = "si_diode_1d.in",
         .from = " x-nodes        = 1 200 119 180 1",
         .to = " x-nodes        = 1 197 119 180 1",
         .lines =
             {" It lies in the interval from 1.000000E+05 [nm] to 3.999400E+06 [nm] of the grid lines, whose "
              "nodes and grid factor stand at:",
              " Line:           46", " Specifier: x-grid-lines", " x-nodes =         197",
              " Line:           47", " Specifier: x-nodes", " x-grid-factors =  0.69999999999999996",
              " Line:           48", " Specifier: x-grid-factors"},
         .error_line = "STOP Error generate_mesh: Negative grid spacing h_1V.",
         .from2 = "x-grid-factors = 1d0 0.952004248787766d0",
         .to2 = "x-grid-factors = 1d0 0.7d0",
         .last_lines = 16},
        {"si_diode_1d.in",
         "poisson-cluster-number = 2  region-cluster-number = 4",
         "poisson-cluster-number = 2  region-cluster-number = 3",
         {" Various Poisson boundary conditions applied to the same", " region cluster.",
          " Problem with cluster number :            3",
          " Poisson clusters 1 and 2 both take this region cluster; their entries stand at:",
          " keyword  : $poisson-boundary-conditions", " specifier: region-cluster-number",
          " line     :           77", " line     :           79"}},
        {.example = "qw_gaas_algaas_1d.in",
         .from = "x-coordinates = 0d0 50d0\n$end_quantum-regions",
         .to = "x-coordinates = 0d0 24d0\n region-number = 2  region-priority = 1  base-geometry = line"
               "  x-coordinates = 26d0 50d0\n$end_quantum-regions",
         .lines = {" ERROR - I need a model for active quantum-cluster            2",
                   " Quantum cluster 2 stands at:", " Line:           71", " Keyword:  $quantum-cluster",
                   " Specifier: cluster-number", " The quantum models name these clusters:",
                   " cluster-numbers =           1", " Line:           75",
                   " Keyword:  $quantum-model-electrons", " Specifier: cluster-numbers"},
         .from2 = " cluster-number = 1  region-numbers = 1\n$end_quantum-cluster",
         .to2 = " cluster-number = 1  region-numbers = 1\n cluster-number = 2  region-numbers = 2\n"
                "$end_quantum-cluster",
         .last_lines = 16},
        {"qw_gaas_algaas_1d.in",
         " lattice-temperature = 300.0d0",
         " lattice-temperature = 0.01d0",
         {" It is too cold in this device to start any work.",
          " Frozen entry was found in line no. 66 of database.",
          " The lattice temperature, 1.0000000000000000E-002 K, stands at:", " Line:           51",
          " Keyword:  $global-parameters", " Specifier: lattice-temperature"}},
        {"si_diode_1d.in",
         "impurity-number = 2  doping-concentration = 0.01d0",
         "impurity-number = 3  doping-concentration = 0.01d0",
         {" input for the parameters of this impurity.                  ",
          " Doping function 1 gives impurity-number = 3; $impurity-parameters defines the impurities 1 to 2. "
          "The doping function stands at:",
          " Line:           64", " Keyword:  $doping-function", " Specifier: impurity-number"}},
        {.example = "si_diode_1d.in",
         .from = " cluster-number = 2  region-numbers = 2 5",
         .to = " cluster-number = 2  region-numbers = 2",
         .lines =
             {" Zeros indicate missing assignments.",
              " Region 5 is the default region, the points that no entry of $regions claims; no entry of "
              "$region-cluster names it.",
              " The region lists of the clusters stand at:", " region-numbers =           2",
              " Line:           53", " Keyword:  $region-cluster", " Specifier: region-numbers"},
         .last_lines = 24},
        {.example = "si_diode_1d.in",
         .from = " cluster-number = 2  region-numbers = 2 5",
         .to = " cluster-number = 2  region-numbers = 5",
         .lines = {" Region 2 belongs to no cluster; it stands at:", " Line:           39",
                   " Keyword:  $regions", " Specifier: region-number",
                   " The region lists of the clusters stand at:", " region-numbers =           5",
                   " Line:           53"},
         .last_lines = 24},
        // Found by the eleventh round: the simple Monte Carlo mode's position in the barrier, outside the
        // quantum cluster over the well, stopped with the mass look-up's line alone.
        {.example = "mc_simple_gaas_qw_1d.in",
         .from = "base-geometry = line  x-coordinates = 0d0 50d0\n$end_quantum-regions",
         .to = "base-geometry = line  x-coordinates = 10d0 40d0\n$end_quantum-regions",
         .lines =
             {" The Monte Carlo position, grid-position = 5.00000 [nm], lies at grid node (51) at 5.00000 "
              "[nm], which no quantum cluster holds: the simple mode takes the in-plane mass of the ground "
              "state of quantum cluster 1 there. The position stands at:",
              " Line:           96", " Keyword:  $Monte-Carlo", " Specifier: grid-position",
              " The regions of quantum cluster 1 stand at:", " Line:           70",
              " Keyword:  $quantum-cluster", " x-coordinates =   10.000000000000000  40.000000000000000",
              " Line:           66", " Keyword:  $quantum-regions"},
         .max_rss_kib = 300 * 1024,
         .error_line = "STOP Error GetParallelMass: idble out of range.",
         .most_output = 1u << 20,
         .from2 = "grid-position                            = 25d0",
         .to2 = "grid-position                            = 5d0",
         .last_lines = 16},
        // The position in the well, which a second quantum cluster holds: the simple mode took the mass of
        // the barrier of quantum cluster 1 at that cluster's own number of the point (0.0919 m0 for the
        // 0.067 m0 of GaAs), at exit 0.
        {.example = "mc_simple_gaas_qw_1d.in",
         .from = "base-geometry = line  x-coordinates = 0d0 50d0\n$end_quantum-regions",
         .to = "base-geometry = line  x-coordinates = 31d0 49d0\n region-number = 2  region-priority = 1  "
               "base-geometry = line  x-coordinates = 20d0 30d0\n$end_quantum-regions",
         .lines =
             {" The Monte Carlo position, grid-position = 25.0000 [nm], lies at grid node (251) at 25.0000 "
              "[nm], which quantum cluster 2 holds: the simple mode takes the in-plane mass of the ground "
              "state of quantum cluster 1 there. The position stands at:",
              " Line:           98", " Specifier: grid-position",
              " The regions of quantum cluster 1 stand at:",
              " x-coordinates =   31.000000000000000  49.000000000000000"},
         .max_rss_kib = 300 * 1024,
         .error_line = "STOP Error GetParallelMass: idble out of range.",
         .most_output = 1u << 20,
         .from2 = " cluster-number = 1  region-numbers = 1\n$end_quantum-cluster",
         .to2 = " cluster-number = 1  region-numbers = 1\n cluster-number = 2  region-numbers = 2\n"
                "$end_quantum-cluster",
         .last_lines = 16,
         .from3 = "model-number = 1  cluster-numbers = 1  model-name = effective-mass",
         .to3 = "model-number = 1  cluster-numbers = 1 2  model-name = effective-mass"},
        // Box integration of a 1D well of 30018 nodes by the banded expert solver, whose driver forms the
        // transformation of the band reduction, 30014 x 30014 complex values (13.4 GiB): found by the
        // eleventh round with "laband", whose allocation failed with no item named. "laband" now solves
        // the states it keeps on the band and runs there (UnusualValuesThatRunSoundlyRun); the check counts
        // what the driver allocates.
        {.example = "well_gaas_algaas_arpack_box_1d.in",
         .from = " x-nodes        = 9  11  9",
         .to = " x-nodes        = 9  30000  9",
         .lines =
             {" The solve of quantum cluster 1 by 'LAPACK-ZHBGVX' does not fit in the memory of this run.",
              " the number of rows of the Hamiltonian = 30014 is too large for the memory of this run:",
              " it sizes what the solver 'LAPACK-ZHBGVX' allocates beside the matrix: the transformation of "
              "the "
              "band reduction, 4 eigenvectors, the copy of the band and the workspace,",
              " The solver is 'schroedinger-1band-ev-solv' = LAPACK-ZHBGVX ($numeric-control, line 66 of "
              "run.in); the grid and the cluster stand at:",
              " Line:           36", " Specifier: x-nodes", " x-nodes =            9       30000           9",
              " The regions of quantum cluster 1 stand at:"},
         .needs_memory_cap = true,
         .max_rss_kib = 100 * 1024,
         .from2 = " schroedinger-1band-ev-solv      = arpack",
         .to2 = " schroedinger-1band-ev-solv      = LAPACK-ZHBGVX",
         .last_lines = 24},
        // The same well of 7500 nodes by ARPACK for 2495 states (2500 with the 5 more): its basis, its
        // eigenvectors and its Hessenberg workspace take 3.9e9 bytes, more than the run may take of 4 GiB
        // whatever it holds. Found by the eleventh round on a 2D dot of 5e6 rows: the allocation of the basis
        // failed naming no grid, cluster or solver.
        {.example = "well_gaas_algaas_arpack_box_1d.in",
         .from = " x-nodes        = 9  11  9",
         .to = " x-nodes        = 9  7486  9",
         .lines =
             {" The solve of quantum cluster 1 by 'arpack' does not fit in the memory of this run.",
              " the number of rows of the Hamiltonian = 7500 is too large for the memory of this run:",
              " it sizes the Arnoldi basis, the eigenvectors and the work arrays that the solver 'arpack' "
              "forms "
              "for 2500 eigenpairs, 16 bytes x rows x 10006 and more,",
              " The solver is 'schroedinger-1band-ev-solv' = arpack ($numeric-control, line 66 of run.in); "
              "the grid and the cluster stand at:",
              " Line:           36", " Specifier: x-nodes", " x-nodes =            9        7486           9",
              " The regions of quantum cluster 1 stand at:"},
         .needs_memory_cap = true,
         .max_rss_kib = 1400 * 1024,
         .most_output = 1u << 20,
         .from2 = " number-of-eigenvalues-per-band = 3\n",
         .to2 = " number-of-eigenvalues-per-band = 2495\n",
         .last_lines = 24},
        // A database electron mobility of 1e-300 cm^2/Vs (0 stops alike): the integration of the current
        // stopped with its own line alone.
        {.example = "si_diode_1d.in",
         .from = "",
         .to = "",
         .lines =
             {" Error integrate_current1D: mobility is zero.",
              " The electron mobility of cell 3 (x =  1.00000E+05 to  2.87164E+05 [nm]) of material 'Si' is "
              "1.00000E-300 [cm^2/Vs], below the 1E-100 that the integration divides by.",
              " Its mobility model is 'mobility-model-constant'; the entry of the material stands in the "
              "database database.in:",
              " Line:          192", " Keyword:  $mobility-model-constant", " Specifier: n-mu-lattice-temp"},
         .max_rss_kib = 100 * 1024,
         .database_from = "n-mu-lattice-temp = 1400.0d0",
         .database_to = "n-mu-lattice-temp = 1d-300"},
        // A negative database electron mobility of -1400 cm^2/Vs: the integration of the current stopped
        // with "Integration wrong." alone; the flow scheme that only writes the mobilities wrote it at exit
        // 0.
        {.example = "si_diode_1d.in",
         .from = "",
         .to = "",
         .lines =
             {" Error MobilityModel_constant: the electron mobility of material 'Si' at the lattice "
              "temperature is -1.40000E+03 [cm^2/Vs]; a mobility must not be negative.",
              " Its mobility model is 'mobility-model-constant'; the entry of the material stands in the "
              "database database.in:",
              " Line:          192", " Keyword:  $mobility-model-constant", " Specifier: n-mu-lattice-temp"},
         .max_rss_kib = 100 * 1024,
         .database_from = "n-mu-lattice-temp = 1400.0d0",
         .database_to = "n-mu-lattice-temp = -1400d0"},
        {.example = "pn_junction_si_current_1d.in",
         .from = "",
         .to = "",
         .lines = {" Error MobilityModel_constant: the electron mobility of material 'Si' at the lattice "
                   "temperature is -1.40000E+03 [cm^2/Vs]; a mobility must not be negative.",
                   " Line:          192", " Keyword:  $mobility-model-constant",
                   " Specifier: n-mu-lattice-temp"},
         .max_rss_kib = 100 * 1024,
         .database_from = "n-mu-lattice-temp = 1400.0d0",
         .database_to = "n-mu-lattice-temp = -1400d0"},
        // A negative doping concentration, a database static dielectric constant of 0 and one of -12.9:
        // each stopped with its own lines alone, which name no line of the input or the database.
        {.example = "pn_junction_si_current_1d.in",
         .from = "doping-concentration = 0.01d0  only-region = 0d0 1000d0",
         .to = "doping-concentration = -0.01d0  only-region = 0d0 1000d0",
         .lines = {" is hard to realize - think about that.                      ",
                   " A doping concentration must not be negative; doping function 1 gives it at:",
                   " Line:           57", " Keyword:  $doping-function", " Specifier: doping-concentration"}},
        {.example = "gaas_pn_1d.in",
         .from = "",
         .to = "",
         .lines =
             {"Error epsilon_material: epsilon must be positive (static dielectric constant).",
              " Material grid point 1 is of material 1 'GaAs'; its static dielectric constants stand at:",
              " static-dielectric-constants of binary-type GaAs: database database.in, line 570, "
              "$binary-zb-default"},
         .database_from = "static-dielectric-constants = 12.9d0 12.9d0 12.9d0",
         .database_to = "static-dielectric-constants = 0d0 0d0 0d0"},
        {.example = "gaas_pn_1d.in",
         .from = "",
         .to = "",
         .lines = {" The static dielectric constants of material 1 'GaAs' stand at:",
                   " static-dielectric-constants of binary-type GaAs: database database.in, line 570, "
                   "$binary-zb-default"},
         .database_from = "static-dielectric-constants = 12.9d0 12.9d0 12.9d0",
         .database_to = "static-dielectric-constants = -12.9d0 -12.9d0 -12.9d0"},
        // The same with a mobility of 0 that the input file gives.
        {.example = "si_diode_1d.in",
         .from = "$end_global-parameters",
         .to = "$end_global-parameters\n\n$mobility-model-constant\n material-name = Si\n n-mu-lattice-temp "
               "= 0d0\n"
               "$end_mobility-model-constant",
         .lines =
             {" Error integrate_current1D: mobility is zero.",
              " Its mobility model is 'mobility-model-constant'; the entry of the material stands in the "
              "input file:",
              " Line:           94", " Keyword:  $mobility-model-constant", " Specifier: n-mu-lattice-temp"},
         .max_rss_kib = 100 * 1024},
        // A wire of 11 x 30000 x 11 nodes along x whose single-band electrons take the banded solver on a
        // quantum cluster of two rows of nodes, periodic along y: its 30006 superdiagonals over 60012 rows
        // take 26.8 GiB. Before, the allocation failed with no item named (a wire of 100000
        // nodes, 298 GiB, stops alike, with more memory held by its grid).
        {.example = "wire_gaas_algaas_kp6_2d.in",
         .from =
             " x-nodes        = 7  7  7\n x-grid-factors = 1d0 1d0 1d0\n y-grid-lines   = 0d0 8d0 16d0 24d0\n"
             " y-nodes        = 7  7  7",
         .to = " x-nodes        = 11  30000  11\n x-grid-factors = 1d0 1d0 1d0\n"
               " y-grid-lines   = 0d0 8d0 16d0 24d0\n y-nodes        = 1  0  1",
         .lines =
             {" The banded Hamiltonian of quantum cluster 1 does not fit in the memory of this run.",
              " the band width of the Hamiltonian = 30006 is too large for the memory of this run:",
              " it sizes the banded Hamiltonian, 16 bytes x (band width + 1) x 60012 rows,",
              " The solver is 'schroedinger-1band-ev-solv' = laband ($numeric-control, line 72 of run.in); "
              "the grid and the cluster stand at:",
              " Line:           38", " Specifier: x-nodes", " x-nodes =           11       30000          11",
              " Specifier: y-nodes", " The regions of quantum cluster 1 stand at:",
              " y-coordinates =   8.0000000000000000  16.000000000000000"},
         .needs_memory_cap = true,
         .max_rss_kib = 300 * 1024,
         .from2 = "x-coordinates = 7d0 17d0  y-coordinates = 7d0 17d0\n$end_quantum-regions",
         .to2 = "x-coordinates = 7d0 17d0  y-coordinates = 8d0 16d0\n$end_quantum-regions",
         .last_lines = 32,
         .from3 = " boundary-condition-010         = Dirichlet\n$end_quantum-model-electrons",
         .to3 = " boundary-condition-010         = periodic\n$end_quantum-model-electrons"},
    };
    expect_located_stops(rows);
}

// The stop of the Monte Carlo tables on a total above 100 [1/fs] is followed
// by the shares of the mechanisms and the items of the one that takes the
// total above the limit: the background doping of the surface roughness
// rates, with the doping the tables hold, which a run just below it builds
// and one just above it stops on; a mass density of 0.01 kg/m^3 drives the
// phonon rates instead (each of the two phonon mechanisms takes the total
// above the limit alone), and the doping is not named. The ensembles are
// short (10 carriers, 20 steps) so that the run below the bound ends soon.
TEST_F(InputSizes, MonteCarloTableStopNamesTheMechanismThatDrivesIt) {
    const std::string block = " number-of-simulated-carriers             = 1000\n"
                              " number-of-timesteps                      = 1000\n"
                              " timestep                                 = 2d0\n"
                              " number-of-electric-field-steps           = 1\n"
                              " electric-field-start-value               = 1d5 0d0\n"
                              " electric-field-step                      = 0d0\n"
                              " electric-field-step-factor               = 1d0\n"
                              " start-averaging-after-timesteps          = 500\n"
                              " execute-averaging-after-timesteps        = 10\n"
                              " impurity-background-doping-concentration = 1d10";
    const auto short_run = [&](const std::string& doping, const std::string& more = "") {
        std::string to =
            test_support::replaced(block, "= 1000\n number-of-timesteps                      = 1000",
                                   "= 10\n number-of-timesteps                      = 20");
        to = test_support::replaced(to, "= 500", "= 10");
        return run_changed("mc_kp_gaas_qw_1d.in", block,
                           test_support::replaced(to, "= 1d10", "= " + doping) + more);
    };
    // A number as the input writes it: 8.650341d+18.
    const auto input_number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6e", v);
        std::string t = text;
        t[t.find('e')] = 'd';
        return t;
    };
    const std::string stop_line = " i,j,total_probabilityM(i,j) > 100!! in tables_silicon.";
    const auto r = short_run("1d19");
    EXPECT_EQ(r.status, 1) << test_support::ending(r.out, 12);
    const std::string up_to = " With this sheet density the tables hold an "
                              "impurity-background-doping-concentration up to ";
    const auto at = r.out.find(up_to);
    ASSERT_NE(at, std::string::npos) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_LT(r.out.find(stop_line),
              r.out.find(" Without surface roughness scattering the total would stay"));
    const double highest = std::stod(r.out.substr(at + up_to.size()));
    EXPECT_NEAR(highest, 8.659e18, 1e-3 * 8.659e18);
    fs::remove_all(dir / "output");
    const auto below = short_run(input_number(0.999 * highest));
    EXPECT_EQ(below.status, 0) << test_support::ending(below.out, 12);
    EXPECT_EQ(below.out.find(stop_line), std::string::npos);
    fs::remove_all(dir / "output");
    const auto above = short_run(input_number(1.001 * highest));
    EXPECT_EQ(above.status, 1) << test_support::ending(above.out, 12);
    EXPECT_NE(above.out.find(stop_line), std::string::npos);
    fs::remove_all(dir / "output");

    const auto light = short_run("1d10", "\n mass-density = 1d-2");
    EXPECT_EQ(light.status, 1) << test_support::ending(light.out, 12);
    const auto last = tail(light.out, 12);
    const std::vector<std::string> lines = {
        " Without LO phonon scattering among the subbands or acoustic phonon scattering among the subbands "
        "the "
        "total would stay within 100 [1/fs]; their rates grow with:",
        " mass-density =  1.00000E-02",
        " Line:          108",
        " Specifier: mass-density",
        " LO-phonon-scattering is on: no entry of $Monte-Carlo gives it.",
        " acoustic-deformation-potential is not given in $Monte-Carlo: the run takes its own value.",
        " acoustic-phonon-scattering is on: no entry of $Monte-Carlo gives it."};
    auto line = last.begin();
    for (const std::string& l : lines) {
        line = std::find(line, last.end(), l);
        EXPECT_NE(line, last.end()) << l << "\n"
                                    << light.out.substr(light.out.size() > 3000 ? light.out.size() - 3000
                                                                                : 0);
        if (line == last.end()) break;
    }
    EXPECT_EQ(std::find(last.begin(), last.end(), " Specifier: impurity-background-doping-concentration"),
              last.end());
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
