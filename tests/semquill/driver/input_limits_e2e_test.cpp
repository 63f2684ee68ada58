// Inputs at the limits of what a run can hold, through the built program: a temperature of 0 K, indices,
// step, state and point counts and grids that do not fit the program's integers, memory or time stop at
// once with exit code -1 and a message that names the item, its value and where it stands, before any
// result is written; a loop that may not iterate runs through and ends as not converged. Section names that
// hold a path write their files in the output folder all the same, and a file named like an option is
// processed as a file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "sanitizer.hpp"
#include "semquill_pn_example.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::read_file;
using test_support::replaced;
using test_support::run_options;
using test_support::run_program;
using test_support::write_file;

namespace {

// addressSpace: the child's address-space cap in bytes (0: none).
test_support::run_result runIn(const std::filesystem::path& dir, const std::vector<std::string>& args,
                               unsigned long addressSpace = 0) {
    run_options options;
    options.cwd = dir;
    options.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    // A hang guard on the run's processor time, ten times its longest run or more: the search for copies
    // of degenerate levels takes 18 s of it in the checked build and 7 s in the release build (its wall
    // time beside other jobs on every core was 133 s in the checked build).
    options.timeout_seconds = test_support::sanitized_build ? 700 : 300;
    options.address_space_bytes = addressSpace;
    return run_program(SEMQUILL_EXE, args, options);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string example(const std::string& name) {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/" + name);
}

// What a sanitizer prints when it finds a fault.
bool sanitizerReport(const test_support::run_result& r) {
    for (const char* mark : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
        if (contains(r.out, mark) || contains(r.err, mark)) return true;
    return false;
}

constexpr unsigned long fourGiBytes = 4ul << 30;

struct StopCase {
    const char* what;
    std::string input;
    std::vector<std::string> message; // parts of the output, in this order
    bool writesResults;
    // Run under a 4 GiB address space (not in a sanitized build, whose shadow memory needs more).
    bool fourGiB = false;
    // A material database beside the input (db.in), which the input's global key "database" names.
    std::string database = {};
};

// Each case ends with exit code -1 within `seconds` of processor time (which the machine's other jobs leave
// as it is; the checked build has ten times that), its message parts in order, and writes results only when
// it says so. The cases that stop at their input take 0.04 s at most, against 2 s; those that set up a
// device 1.3 s at most (the memory stops), against 15 s. A case whose message names the 4 GiB bound is
// skipped, saying why, under an outer address-space limit below it, which would set another bound; the other
// cases run.
void expectStops(const std::vector<StopCase>& cases, double seconds) {
    std::string skipped;
    for (const auto& c : cases) {
        if (c.fourGiB && test_support::sanitized_build) continue;
        if (const std::string why = test_support::outer_limit_below(fourGiBytes, "that its message names");
            c.fourGiB && !why.empty()) {
            skipped += std::string(skipped.empty() ? "" : "; ") + c.what + ": " + why;
            continue;
        }
        const auto dir = fresh_dir("input_limits");
        write_file(dir / "device.in", c.input);
        if (!c.database.empty()) write_file(dir / "db.in", c.database);
        const auto r = runIn(dir, {"device.in"}, c.fourGiB ? fourGiBytes : 0);
        EXPECT_EQ(r.status, 255) << c.what << "\n" << r.out;
        EXPECT_LT(r.cpu_seconds, test_support::sanitized_build ? 10 * seconds : seconds) << c.what;
        EXPECT_FALSE(sanitizerReport(r)) << c.what << "\n" << r.err;
        std::size_t at = 0;
        for (const std::string& part : c.message) {
            const auto found = r.out.find(part, at);
            EXPECT_NE(found, std::string::npos) << c.what << ": " << part << "\n" << r.out;
            if (found != std::string::npos) at = found + part.size();
        }
        // The output folder may be made before the stop, but no file in it.
        bool wrote = false;
        if (std::filesystem::exists(dir / "output"))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "output"))
                wrote = wrote || entry.is_regular_file();
        EXPECT_EQ(wrote, c.writesResults) << c.what;
        std::filesystem::remove_all(dir);
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

} // namespace

TEST(InputLimits, EachStopsAtOnceNamingItsItem) {
    const std::string pn = test_support::pn_example();
    const std::vector<StopCase> cases = {
        {"a loop that may not iterate",
         replaced(replaced(example("diode.in"), "iterations = 200", "iterations = 0"), "steps = 20",
                  "steps = 1"),
         {"max_iter = 0", "\n DONE.\n",
          "WARNING: The current-Poisson iteration did not converge in 2 bias steps:\n",
          "  bias step 0 (sweep_000): no iteration (iterations = 0)\n",
          "  bias step 1 (sweep_001): no iteration"},
         true},
        {"a temperature of 0 K",
         replaced(pn, "temperature = 300", "temperature = 0"),
         {"ERROR: The temperature must be above 0 K: item 'temperature' = 0 of group 'global' in device.in, "
          "line 13 (GlobalIn::doPrepare)!\n"},
         false},
        {"a step count at the integer limit",
         replaced(pn, "steps = 1 }", "steps = 2147483647 }"),
         {"ERROR: The bias sweep has more than 1000000 steps (the product of steps + 1 over the contacts): "
          "item "
          "'steps' = 2147483647 of group 'contacts/charge_neutral' in device.in, line 33"},
         false},
        {"a product of step counts past the limit",
         replaced(replaced(pn, "steps = 1 }", "steps = 999 }"), "name = n_side bias = 0 }",
                  "name = n_side bias = [0, 1] steps = 1000 }"),
         {"more than 1000000 steps",
          "item 'steps' = 1000 of group 'contacts/charge_neutral' in device.in, line 34"},
         false},
        {"a Miller index at the integer limit",
         replaced(pn, "x_hkl = [1, 0, 0]", "x_hkl = [-2147483648, 0, 0]"),
         {"ERROR: Miller indices must lie within -2147483646 and 2147483646: item 'x_hkl' = [-2147483648, 0, "
          "0] of "
          "group 'global/crystal_zb' in device.in, line 12 (CrystalIn::doPrepare)!\n"},
         false},
        {"a Miller index one short of it",
         replaced(pn, "y_hkl = [0, 1, 0]", "y_hkl = [0, 2147483647, 0]"),
         {"item 'y_hkl' = [0, 2147483647, 0]"},
         false},
        {"Miller indices within the range whose sums are not",
         replaced(pn, "x_hkl = [1, 0, 0] y_hkl = [0, 1, 0]",
                  "x_hkl = [2147483646, 2147483645, 0] y_hkl = [0, 0, 1]"),
         {"ERROR: Miller indices (2147483646, 2147483645, 0) reduce to indices beyond 2147483646"},
         false},
        {"a grid of 1e8 cells",
         replaced(pn, "$length = 1000 ", "$length = 1e8 "),
         {"ERROR: The simulation grid of 100000001 * 1 * 1 = 100000001 points is larger than the limit of "
          "20000000 points; most of them come from the interval between item 'pos' = 0 of group "
          "'grid/xgrid/line' in device.in, line 27 (spacing = 1) and item 'pos' = 1e+08 of group "
          "'grid/xgrid/line' in device.in, line 28 (spacing = 1) (setGridFromInput)!\n"},
         false},
        // Between a line 1e47 nm away and its neighbours the ratio of the graded steps rounds to 1: the
        // count must not become infinite, negative or wrap around as an int.
        {"a grid line 1e47 nm away",
         replaced(example("diode.in"), "pos = $junction + 600", "pos = $junction + 1e47"),
         {"ERROR: The simulation grid of 7.251E+42 * 1 * 1 = 7.251E+42 points is larger than the limit of "
          "20000000 points; most of them come from the interval between item 'pos' = 6.5e+06 of group "
          "'grid/xgrid/line' in device.in, line 37 (spacing = 120000) and item 'pos' = 1e+47 of group "
          "'grid/xgrid/line' in device.in, line 36 (spacing = 20) (setGridFromInput)!\n"},
         false},
        {"a grid line 1e22 nm away",
         replaced(example("diode.in"), "pos = $junction + 600", "pos = $junction + 1e22"),
         {"ERROR: The simulation grid of ", " points is larger than the limit of 20000000 points",
          "item 'pos' = 1e+22 of group 'grid/xgrid/line' in device.in, line 36 (spacing = 20)"},
         false},
        {"a strain grid of 5000001 points",
         replaced(replaced(example("ingaas_strain_1d.in"), "spacing = 0.5", "spacing = 0.00001"),
                  "spacing = 0.5", "spacing = 0.00001"),
         {"ERROR: The simulation grid of 5000001 * 1 * 1 = 5000001 points needs 2000 bytes a point for the "
          "device tables, the strain solver: 1.000E+10 bytes (9.3 GiB), more than the 4.295E+09 bytes (4.0 "
          "GiB) of the address-space limit of this process (of which the run holds ",
          " of address space already and keeps an eighth free for the libraries); at most ",
          " points fit; most of them come "
          "from the interval between item 'pos' = 0 of group 'grid/xgrid/line' in device.in, line 31 "
          "(spacing = 1e-05) and item 'pos' = 50 of group 'grid/xgrid/line' in device.in, line 32 (spacing "
          "= 1e-05) (setGridFromInput)!\n"},
         false,
         true},
        {"a CBR energy window of 5.6e8 energies",
         replaced(example("cbr_barrier_1d.in"), "abs_min_energy = 0.63", "abs_min_energy = 1e6"),
         {"ERROR: The energy window of CBR 'dev' from 1 to 1e+06 eV in steps of 0.0018 eV has "
          "5.556E+08 energies, whose transmissions take ",
          "item 'abs_min_energy' = 1e+06 of group 'cbr' in device.in, line 68, item 'abs_max_energy' = 1 of "
          "group 'cbr' in device.in, line 69 and item 'delta_energy' = 0.0018 of group 'cbr' in device.in, "
          "line "
          "70 (Cbr::setup)!\n"},
         false,
         true},
        {"a CBR energy step of 0",
         replaced(example("cbr_barrier_1d.in"), "delta_energy = 0.0018", "delta_energy = 0"),
         {"ERROR: The energy step must be positive: item 'delta_energy' = 0 of group 'cbr' in device.in, "
          "line "
          "70 (Cbr::setup)!\n"},
         false},
        {"optical spectra of 1e9 energies",
         replaced(example("optics_qw_kp8_1d.in"), "energy_max = 1.7", "energy_max = 1e6"),
         {"ERROR: The optical spectra of 1.000E+09 energies take 6.400E+10 bytes (59.6 GiB), more than the ",
          "item 'energy_min' = 1.4 of group 'optics' in device.in, line 81, item 'energy_max' = 1e+06 of "
          "group "
          "'optics' in device.in, line 82 and the default 'energy_resolution' = 0.001 of group 'optics' in "
          "device.in, line 79 (Optics::checkSpectrumSize)!\n"},
         false},
        {"an optics k grid of 1e6 points a direction",
         replaced(example("optics_qw_kp8_1d.in"), "k_integration { num_points = 4",
                  "k_integration { num_points = 1000000"),
         {"ERROR: The k grid of the optics has 4.000E+12 k points of 8 states and 6.605E+04 samples, more "
          "than "
          "an int counts: item 'num_points' = 1000000 of group 'optics/k_integration' in device.in, line 84 "
          "(Optics::setup)!\n"},
         false},
        // The 8-band states come in spin pairs, which the optics merge: a third hole state has no partner.
        {"an odd count of 8-band hole states with optics",
         replaced(example("optics_qw_kp8_1d.in"), "num_holes = 6", "num_holes = 3"),
         {"ERROR: The optics combine spin pairs of states, so the state counts of quantum solver 'well_kp8' "
          "must be even: item 'num_holes' = 3 of group 'quantum/region/kp_8band' in device.in, line 75 "
          "(Optics::setup)!\n"},
         false},
        {"a quantum grid of 5000001 points",
         replaced(example("quantum_well_flat_1d.in"), "$spacing = 0.1 ", "$spacing = 0.00001 "),
         {"ERROR: The simulation grid of 5000001 * 1 * 1 = 5000001 points needs 1200 bytes a point for the "
          "device tables, the quantum solvers: 6.000E+09 bytes (5.6 GiB), more than the 4.295E+09 bytes (4.0 "
          "GiB) of the address-space limit of this process (of which the run holds ",
          " of address space already and keeps an eighth free for the libraries); at most ",
          " points fit; most of them come from "
          "the interval between item 'pos' = 0 of group 'grid/xgrid/line' in device.in, line "},
         false,
         true},
        // The electron and hole counts are summed in 64 bits: the int sum wraps to a negative count.
        {"electron states at the integer limit with holes",
         replaced(example("optics_qw_kp8_1d.in"), "num_electrons = 2 ", "num_electrons = 2147483647 "),
         {"ERROR: Too many states: item 'num_electrons' = 2147483647 of group 'quantum/region/kp_8band' in "
          "device.in, line 75 sizes the eigenvectors of quantum solver 'well_kp8', 2147483647 states of "},
         false},
        {"a mixing factor above 1",
         replaced(example("diode.in"), "alpha_classical = 0.5", "alpha_classical = 46341"),
         {"ERROR: The mixing factor must lie in (0, 1]: item 'alpha_classical' = 46341 of group "
          "'run/solve_current_poisson' in device.in, line 24 (CurrentPoissonIterationIn::doPrepare)!\n"},
         false},
        {"a negative mixing factor",
         replaced(example("diode.in"), "alpha_classical = 0.5", "alpha_classical = -0.5"),
         {"item 'alpha_classical' = -0.5 of group 'run/solve_current_poisson' in device.in, line 24"},
         false},
        {"a negative doping",
         replaced(pn, "conc = 1e17", "conc = -1e17"),
         {"\nValidation error in line 46 at group:\n'structure/region/doping/constant'.\n\n"
          "Item 'conc' is out of range (0,1e+100)\n"},
         false},
        {"a negative alloy content",
         replaced(example("ingaas_strain_1d.in"), "alloy_x = 0.2", "alloy_x = -0.2"),
         {"\nValidation error in line 49 at group:\n'structure/region/ternary_constant'.\n\n"
          "Item 'alloy_x' is out of range (0,1)\n"},
         false},
        {"an alloy content above 1",
         replaced(example("quantum_well_flat_1d.in"), "alloy_x = 0.3", "alloy_x = 1.3"),
         {"\nValidation error in line 43 at group:\n'structure/region/ternary_constant'.\n\n"
          "Item 'alloy_x' is out of range (0,1)\n"},
         false},
        {"a negative density floor",
         replaced(example("diode.in"), "minimum_density = 1e-6", "minimum_density = -1"),
         {"\nValidation error in line 83 at group:\n'currents'.\n\n"
          "Item 'minimum_density' is out of range (0,1e+100)\n"},
         false},
        {"more states than the Hamiltonian has",
         replaced(example("quantum_well_1d.in"), "Gamma { num_ev = 4 }", "Gamma { num_ev = 100000000 }"),
         {"ERROR: Too many states: item 'num_ev' = 100000000 of group 'quantum/region/Gamma' in device.in, "
          "line 87 sizes the eigenvectors of quantum solver 'well_gamma', 100000000 states of 169 points x 1 "
          "components each: more than the 167 eigenvalues of its Hamiltonian (points x components, without "
          "the 2 points that its Dirichlet boundaries fix); at most 167 states fit "
          "(QuantumSolver::checkStateMemory)!\n"},
         false},
        {"electron states of the 8-band model",
         replaced(example("kp8_bulk_gaas.in"), "num_electrons = 2", "num_electrons = 100000000"),
         {"ERROR: Too many states: item 'num_electrons' = 100000000 of group 'quantum/region/kp_8band' in "
          "device.in, line 60"},
         false},
        {"hole states of the 8-band model",
         replaced(example("kp8_bulk_gaas.in"), "num_holes = 6", "num_holes = 100000000"),
         {"item 'num_holes' = 100000000 of group 'quantum/region/kp_8band' in device.in, line 60"},
         false},
        {"the device states of a CBR example, given by a symbol",
         replaced(example("cbr_waveguide_2d.in"), "$states = 49", "$states = 100000000"),
         {"item 'num_ev' = 100000000 of group 'quantum/region/Gamma' in device.in, line 67"},
         false},
        {"the lead modes of a CBR example, given by a symbol",
         replaced(example("cbr_waveguide_2d.in"), "$modes = 3", "$modes = 100000000"),
         {"item 'num_ev' = 100000000 of group 'quantum/region/Gamma' in device.in, line 75"},
         false},
        {"a negative count of one carrier's states",
         replaced(example("optics_qw_kp8_1d.in"), "num_electrons = 2", "num_electrons = -1"),
         {"\nValidation error in line 75 at group:\n'quantum/region/kp_8band'.\n\n"
          "Item 'num_electrons' is out of range (0,1e+100)\n"},
         false},
        {"a dispersion of 1e9 points",
         replaced(example("kp8_bulk_gaas.in"), "num_points = 11", "num_points = 1000000000"),
         {"\nValidation error in line 61 at group:\n'quantum/region/calculate_dispersion'.\n\n"
          "Item 'num_points' is out of range (1,1e+06)\n"},
         false},
        {"a grid whose directions multiply past it",
         replaced(replaced(pn, "simulate1D {}", "simulate3D {}"), "grid {\n",
                  "grid {\n ygrid { line { pos = 0 spacing = 1 } line { pos = 399 spacing = 1 } }\n"
                  " zgrid { line { pos = 0 spacing = 1 } line { pos = 99 spacing = 1 } }\n"),
         {"The simulation grid of 1001 * 400 * 100 = 40040000 points is larger than the limit"},
         false},
    };
    expectStops(cases, 2.0);
}

namespace {

// The diode example on a grid of evenly spaced points, with one bias step.
std::string uniformDiode(long points) {
    const std::string spacing = std::to_string(6.5e6 / double(points - 1));
    std::string diode =
        replaced(example("diode.in"), "bias = [0, 0.5] steps = 20", "bias = [0, 0.5] steps = 1");
    return replaced(diode,
                    "        line { pos = 0 spacing = 120000 }\n"
                    "        line { pos = $junction - 600 spacing = 20 }\n"
                    "        line { pos = $junction spacing = 10 }\n"
                    "        line { pos = $junction + 600 spacing = 20 }\n"
                    "        line { pos = $length spacing = 120000 }\n",
                    "        line { pos = 0 spacing = " + spacing +
                        " }\n        line { pos = $length spacing = " + spacing + " }\n");
}

// The quantum region of the flat well example with another extent.
std::string wellRegion(const std::string& extent) {
    return replaced(example("quantum_well_flat_1d.in"), "        x = [0, $device]\n        boundary",
                    "        " + extent + "\n        boundary");
}

// The pn example with its first contact region changed.
std::string pnContact(const std::string& region) {
    return replaced(test_support::pn_example(), "region { line { x = [0, 1] } contact { name = p_side } }",
                    region);
}

} // namespace

// Arrays that the process cannot hold stop before they are made, with the item that sizes them: what the
// run holds already and an eighth of the bound are left out of what fits, so that a count said to fit
// runs; the dense k.p solver's full matrix and the sparse one's blocks and vectors are counted.
TEST(InputLimits, MemoryStopsNameWhatSizesTheArrays) {
    const std::string kp = example("optics_qw_kp8_1d.in");
    const std::string kpFine =
        replaced(replaced(kp, "spacing = 0.2", "spacing = 0.01"), "spacing = 0.2", "spacing = 0.01");
    const std::string kpFiner =
        replaced(replaced(kp, "spacing = 0.2", "spacing = 0.002"), "spacing = 0.2", "spacing = 0.002");
    const std::string kpSparse = replaced(
        replaced(replaced(kp, "spacing = 0.2", "spacing = 0.00002"), "spacing = 0.2", "spacing = 0.00002"),
        "lapack {}", "arpack_inv {}");
    const std::string denseSolver = "ERROR: The dense eigensolver of quantum solver 'well_kp8' (group "
                                    "'quantum/region/kp_8band/lapack' in device.in, line 75) stores the "
                                    "Hamiltonian of ";
    const std::string region =
        " points fit it; the points are those of quantum region 'well', item 'x' = [0, "
        "20] of group 'quantum/region' in device.in, line 70 ";
    const std::vector<StopCase> cases = {
        // 1.7e6 points fit the 4 GiB at 2400 bytes a point, but not beside what the run holds already.
        {"a diode grid within the bound but not within what is left of it",
         uniformDiode(1700000),
         {"ERROR: The simulation grid of 1700000 * 1 * 1 = 1700000 points needs 2400 bytes a point for the "
          "device tables, the Poisson solver, the current solver: 4.080E+09 bytes (3.8 GiB), more than the ",
          " that the run has left of the 4.295E+09 bytes (4.0 GiB) of the address-space limit of this "
          "process "
          "(it holds ",
          " already and keeps an eighth free for the libraries); at most ",
          " points fit; most of them come from "},
         false,
         true},
        {"the full 8-band matrix of 2001 points",
         kpFine,
         {denseSolver + "2001 points x 8 components as a full matrix of 16008 x 16008 complex values: "
                        "4.119E+09 bytes (3.8 GiB), more than the ",
          " of the address-space limit of this process (", "; at most ",
          region + "(QuantumSolver::checkSolverMemory)!\n"},
         false,
         true},
        {"the full 8-band matrix of 10001 points",
         kpFiner,
         {denseSolver + "10001 points x 8 components as a full matrix of 80008 x 80008 complex values: "
                        "6.401E+09 values, more than the 2147483647 an array can index; at most ",
          region + "(QuantumSolver::checkSolverMemory)!\n"},
         false},
        {"the sparse 8-band matrix of 1000001 points",
         kpSparse,
         {"ERROR: Quantum solver 'well_kp8' of 1000001 points x 8 components and 8 states takes about "
          "6.912E+09 "
          "bytes (6.4 GiB), more than the 4.295E+09 bytes (4.0 GiB) of the address-space limit of this "
          "process (of which the run holds ",
          " of address space already and keeps an eighth free for the libraries); at most ",
          region + "(QuantumSolver::checkSolverMemory)!\n"},
         false,
         true},
    };
    expectStops(cases, 15.0);
}

// The points said to fit leave what the run holds and the reserve of an eighth free: their bytes are at
// most what the message says is left, within one point of it, and what is left, with what the run holds,
// is seven eighths of the bound (the numbers are printed to four digits).
TEST(InputLimits, PointsSaidToFitLeaveTheReserve) {
    if (test_support::sanitized_build) GTEST_SKIP() << "runs under a 4 GiB address space";
    // 4 GiB, or the hard limit set outside the test where that lies lower, which has been checked down to
    // 1 GiB. The grid's bytes, 95 % of the bound (1.7e6 points of 2400 bytes under 4 GiB), lie within it but
    // beyond what the run has left of it.
    if (const std::string why =
            test_support::outer_limit_below(1ul << 30, "in which the run has been checked");
        !why.empty())
        GTEST_SKIP() << why;
    const unsigned long cap = test_support::cap_within_outer_limit(fourGiBytes);
    const auto dir = fresh_dir("points_fit");
    write_file(dir / "device.in", uniformDiode(std::lround(1700000.0 * double(cap) / double(fourGiBytes))));
    const auto r = runIn(dir, {"device.in"}, cap);
    EXPECT_EQ(r.status, 255) << r.out;
    const auto number = [&](const std::string& before) {
        const auto at = r.out.find(before);
        return at == std::string::npos ? -1.0 : std::stod(r.out.substr(at + before.size()));
    };
    const double left = number("GiB), more than the "), held = number("(it holds ");
    const double points = number("; at most "), perPoint = 2400;
    ASSERT_TRUE(left > 0 && held > 0 && points > 0) << r.out;
    const double bound = 0.875 * double(cap);
    EXPECT_NEAR((left + held) / bound, 1, 1e-3) << r.out;
    EXPECT_LE(points * perPoint, left * (1 + 1e-3)) << r.out;
    EXPECT_GT(points * perPoint, left * (1 - 1e-3) - perPoint) << r.out;
    std::filesystem::remove_all(dir);
}

// Geometry and values that ran to a crash, ran with their input ignored, or stopped naming no item stop at
// once naming it; a loop that ends at its iteration limit names the item that sets it.
TEST(InputLimits, GeometryAndValuesStopNamingTheirItem) {
    const std::string pn = test_support::pn_example();
    const std::string noCell =
        " owns no cell of the grid: the regions that name it (group 'structure/region/contact' in device.in, "
        "line 53) hold no cell centre";
    std::string asymmetric =
        replaced(replaced(example("diode.in"), "name = B conc = 1e16", "name = B conc = 1e17"),
                 "bias = [0, 0.5] steps = 20", "bias = [0, 0.05] steps = 1");
    std::string crOnly = pn;
    for (char& c : crOnly)
        if (c == '\n') c = '\r';
    const std::string trumpet =
        replaced(example("quantum_well_flat_1d.in"), "ternary_constant { name = \"AlGaAs\" alloy_x = 0.3 }",
                 "ternary_trumpet { name = \"AlGaAs\" alloy_x = [0.1, 0.3] x = [0, 1] "
                 "z0 = 10 rho0 = 5 }");
    const std::string cbr1d = replaced(
        replaced(example("cbr_barrier_1d.in"), "        Gamma { num_ev = 301 }\n    }\n",
                 "        Gamma { num_ev = 301 }\n    }\n    region { name = l1 x = [0, 0] no_density = yes "
                 "Gamma { num_ev = 1 } }\n"),
        "    delta_energy = 0.0018   # eV\n", "    delta_energy = 0.0018   # eV\n    lead { name = l1 }\n");
    const std::vector<StopCase> cases = {
        {"a contact of zero width",
         pnContact("region { line { x = [0, 0] } contact { name = p_side } }"),
         {"ERROR: Contact 'p_side' (group 'contacts/charge_neutral' in device.in, line 33)" + noCell,
          " (Contacts::setup)!\n"},
         false},
        {"a contact outside the device",
         pnContact("region { line { x = [2000, 3000] } contact { name = p_side } }"),
         {"ERROR: Contact 'p_side' (group 'contacts/charge_neutral' in device.in, line 33)" + noCell},
         false},
        {"a contact that covers the device",
         replaced(pnContact("region { line { x = [0, 1000] } contact { name = p_side } }"),
                  "region { line { x = [$length - 1, $length] } contact { name = n_side } }", ""),
         {"ERROR: Contact 'p_side' (group 'contacts/charge_neutral' in device.in, line 33) covers every cell "
          "of "
          "the device (named by group 'structure/region/contact' in device.in, line 53): no cell is left for "
          "the device between its contacts (Contacts::setup)!\n"},
         false},
        {"two ohmic contacts that cover the device between them",
         replaced(
             replaced(replaced(pnContact("region { line { x = [0, 500] } contact { name = p_side } }"),
                               "region { line { x = [$length - 1, $length] } contact { name = n_side } }",
                               "region { line { x = [500, $length] } contact { name = n_side } }"),
                      "charge_neutral { name = p_side", "ohmic { name = p_side"),
             "charge_neutral { name = n_side", "ohmic { name = n_side"),
         {"ERROR: The contacts fix the potential at every grid point, so that no point is left free for the "
          "device: contact 'p_side' (group 'contacts/ohmic' in device.in, line 33), contact 'n_side' (group "
          "'contacts/ohmic' in device.in, line 34) (Contacts::setup)!\n"},
         false},
        // The grid's one cell lies between the contacts: each says why it owns none.
        {"a spacing larger than the device",
         replaced(replaced(pn, "line { pos = 0 spacing = 1 }", "line { pos = 0 spacing = 5000 }"),
                  "line { pos = $length spacing = 1 }", "line { pos = $length spacing = 5000 }"),
         {"WARNING: A grid spacing that is not shorter than its interval leaves the interval without lines "
          "between its ends: item 'spacing' = 5000 of group 'grid/xgrid/line' in device.in, line 27, on the "
          "interval from 0 to 1000 nm (setGridFromInput)!\n",
          "ERROR: No dirichlet points for Fermi levels were found!\nContact 'p_side' (group "
          "'contacts/charge_neutral' in device.in, line 33)" +
              noCell,
          "\nContact 'n_side' (group 'contacts/charge_neutral' in device.in, line 34) owns no cell"},
         false},
        {"a grid of one line",
         replaced(pn, "line { pos = $length spacing = 1 }", ""),
         {"ERROR: Grid is degenerate (Global::setup)!\nThe simulation is 1D (group 'global/simulate1D' in "
          "device.in, line 11), but the grid has more than one line along 0 of its directions (lines along "
          "x, "
          "y, z: 1, 1, 1).\n"},
         false},
        {"a bias of 1e19 V",
         replaced(pn, "bias = [0, -0.2]", "bias = [0, 1e19]"),
         {"\nValidation error in line 33 at group:\n'contacts/charge_neutral'.\n\n"
          "Vector 'bias' is out of range (-10000,10000)\n"},
         false},
        {"a grid spacing of 1e-300 nm",
         replaced(pn, "line { pos = 0 spacing = 1 }", "line { pos = 0 spacing = 1e-300 }"),
         {"\nValidation error in line 27 at group:\n'grid/xgrid/line'.\n\n"
          "Item 'spacing' is out of range (1e-06,1e+100)\n"},
         false},
        {"a quantum region of one x value",
         wellRegion("x = [5]"),
         {"ERROR: The extent of quantum region 'well' takes two values, its lower and its upper bound: item "
          "'x' = [5] of group 'quantum/region' in device.in, line 64 (QuantumRegionIn::doPrepare)!\n"},
         false},
        {"a quantum region of two equal x values",
         wellRegion("x = [5, 5]"),
         {"ERROR: Quantum region 'well' holds a single grid point: item 'x' = [5, 5] of group "
          "'quantum/region' "
          "in device.in, line 64 selects one grid line in each direction; a quantum region needs more than "
          "one point along at least one direction (QuantumRegion::setup)!\n"},
         false},
        {"a 1D lead of one point",
         cbr1d,
         {"ERROR: Quantum region 'l1' holds a single grid point: item 'x' = [0, 0] of group "
          "'quantum/region'"},
         false},
        {"a quantum region outside the device",
         wellRegion("x = [500, 600]"),
         {"ERROR: Subgrid is empty (Subgrid::setup)\nQuantum region 'well': item 'x' = [500, 600] of group "
          "'quantum/region' in device.in, line 64 holds none of the grid lines along x, which run from 0 to "
          "50 "
          "nm (an extent gives its lower bound first).\n"},
         false},
        {"a quantum region of reversed bounds",
         wellRegion("x = [$device, 0]"),
         {"ERROR: Subgrid is empty (Subgrid::setup)\nQuantum region 'well': item 'x' = [50, 0] of group"},
         false},
        {"a trumpet profile of radial scale 0",
         replaced(trumpet, "rho0 = 5", "rho0 = 0"),
         {"ERROR: The length scales of a trumpet alloy profile must be positive: item 'rho0' = 0 of group "
          "'structure/region/ternary_trumpet' in device.in, line 43 "
          "(RegionG::TernaryTrumpetG::doPrepare)!\n"},
         false},
        {"a trumpet profile of negative axial scale",
         replaced(trumpet, "z0 = 10", "z0 = -1"),
         {"item 'z0' = -1 of group 'structure/region/ternary_trumpet' in device.in, line 43"},
         false},
        {"a Miller index past the int range",
         replaced(pn, "x_hkl = [1, 0, 0]", "x_hkl = [3e9, 0, 0]"),
         {"ERROR: Value 3000000000 of symbol '' is not an integer in the range -2147483648 to "
          "2147483647!\nThe "
          "value is that of item 'x_hkl' of group 'global/crystal_zb' in device.in, line 12.\n"},
         false},
        {"Miller indices of norm zero",
         replaced(pn, "y_hkl = [0, 1, 0]", "y_hkl = [0, 0, 0]"),
         {"ERROR: Vector with norm zero (GlobalIn::doPrepare)\nThe Miller indices item 'y_hkl' = [0, 0, 0] "
          "of "
          "group 'global/crystal_zb' in device.in, line 12 give no direction.\n"},
         false},
        {"a substrate not in the database",
         replaced(pn, "substrate { name = \"GaAs\" }", "substrate { name = \"GAAS\" }"),
         {"ERROR: Substrate material not found in database!\nThe substrate's item 'name' = \"GAAS\" of group "
          "'global/substrate' in device.in, line 14 is the name of no material of the database (names are "
          "compared with their letter case).\n"},
         false},
        {"a file whose lines end in CR alone",
         crOnly,
         {"WARNING: device.in ends its lines with a carriage return (CR) alone: the comment on line 1 then "
          "runs "
          "to the last CR of the file, and the lines after it are read as part of that comment. Save the "
          "file "
          "with LF or CR LF line ends (InputTree::parse)!\n",
          "Required object 'global' is missing."},
         false},
        {"an asymmetric diode at its iteration limit",
         asymmetric,
         {"WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to converge!!\nThe limit "
          "is "
          "item 'iterations' = 200 of group 'run/solve_current_poisson' in device.in, line 24.\n",
          "  bias step 1 (sweep_001): at its iteration limit, item 'iterations' = 200 of group "
          "'run/solve_current_poisson' in device.in, line 24\n"},
         true},
    };
    expectStops(cases, 15.0);
}

// What mutants of the examples found: inputs that stopped in a solver with a message that names no item,
// or with a message that does not say which input gives it, stop naming the item (a line added after a
// stop's own message where the stop had one).
TEST(InputLimits, MutantsOfTheExamplesStopNamingTheirItem) {
    const std::string pn = test_support::pn_example();
    const std::string kp = example("kp8_bulk_gaas.in");
    const std::vector<StopCase> cases = {
        {"a k.p region of three points",
         replaced(kp, "        x = [0, $cell]\n", "        x = [0, 0.5]\n"),
         {"ERROR: Quantum region 'bulk' holds 3 grid points along x: item 'x' = [0, 0.5] of group "
          "'quantum/region' in device.in, line 58; its operators need at least 4 points along each direction "
          "that has more than one (QuantumRegion::setup)!\n"},
         false},
        // Found by the mixed round: a Gaussian of no width, a polarization of no length.
        {"a Gaussian doping of negative width",
         replaced(example("quantum_well_1d.in"), "x = $barrier + $well + 5 sigma_x = 1 }",
                  "x = $barrier + $well + 5 sigma_x = -2 }"),
         {"ERROR: sigma_x, sigma_y, and sigma_z must be positive "
          "(RegionG::DopingG::GaussianG::doPrepare)!\nThe "
          "width is item 'sigma_x' = -2 of group 'structure/region/doping/gaussian1D' in device.in, line "
          "54.\n"},
         false},
        {"a polarization of no length",
         replaced(example("quantum_well_1d.in"), "polarization { name = TM re = [1, 0, 0] }",
                  "polarization { name = TM re = [0, 0, 0] }"),
         {"ERROR: Polarization 'TM' has zero length: \"re\" and \"im\" are both (0, 0, 0) "
          "(Optics::setupPolarizations)!\nThe polarization is group 'optics/polarization' in device.in, line "
          "99.\n"},
         false},
        // The CBR stops name the region's boundary item, or the periodic grid that it spans whole, and the
        // extents of a lead that lies inside the device.
        {"a CBR region with a periodic boundary",
         replaced(replaced(example("cbr_waveguide_2d.in"), "boundary { x = cbr y = dirichlet }",
                           "boundary { x = cbr y = periodic }"),
                  "        line { pos = $width spacing = $spacing }\n    }\n}",
                  "        line { pos = $width spacing = $spacing }\n    }\n    periodic { y = yes }\n}"),
         {"ERROR: No periodic boundary conditions allowed (Cbr::setup)!\nThe boundary of quantum region "
          "'dev' "
          "along y is item 'y' = periodic of group 'quantum/region/boundary' in device.in, line 67.\n"},
         false},
        {"a CBR region that spans the periodic grid whole",
         replaced(example("cbr_waveguide_2d.in"),
                  "        line { pos = $width spacing = $spacing }\n    }\n}",
                  "        line { pos = $width spacing = $spacing }\n    }\n    periodic { y = yes }\n}"),
         {"ERROR: No periodic boundary conditions allowed (Cbr::setup)!\nQuantum region 'dev' spans the "
          "periodic grid along y whole (item 'y' = [0, 4] of group 'quantum/region' in device.in, line 66), "
          "which makes its boundary there periodic.\n"},
         false},
        {"a lead inside its CBR region",
         replaced(example("cbr_waveguide_2d.in"), "x = [$length, $length]", "x = [5, 5]"),
         {"ERROR: Lead 'l2' not in contact with cbr quantum region (Lead::setup)!\nAlong x the lead lies at "
          "grid line 11 (item 'x' = [5, 5] of group 'quantum/region' in device.in, line 79), where the "
          "region "
          "'dev' spans lines 1 to 21 (item 'x' = [0, 10] of group 'quantum/region' in device.in, line 64); a "
          "lead lies on its first or last line.\n"},
         false},
        {"a dispersion without a substrate",
         replaced(kp, "    substrate { name = \"GaAs\" }\n", ""),
         {"ERROR: No substrate given: the \"global\" section needs a \"substrate\" "
          "(QuantumRegion::setup)!\n"},
         false},
        {"an 8-band model without a conduction band",
         replaced(kp, "classical {\n    Gamma {}\n", "classical {\n"),
         {"ERROR: The group 'quantum/region/kp_8band' in device.in, line 59 has electron components, but the "
          "section 'classical' gives no conduction band whose edges they could take "
          "(QuantumSolver::QuantumSolver)!\n"},
         false},
        {"a single-band model whose band the classical section lacks",
         replaced(example("quantum_well_flat_1d.in"), "classical {\n    Gamma {}\n    HH {}",
                  "classical {\n    Gamma {}"),
         {"ERROR: Band structure incompatible with quantum solver (QuantumSolver::QuantumSolver)!\nThe group "
          "'quantum/region/HH' in device.in, line 66 solves a band that the section 'classical' does not "
          "give.\n"},
         false},
        {"a region that holds the end of a period but not its start",
         replaced(kp, "        x = [0, $cell]\n", "        x = [1, $cell]\n"),
         {"ERROR: Second non-unique grid line belongs to subgrid but first one does not (Subgrid:setup)!\n"
          "Quantum region 'bulk': item 'x' = [1, 2] of group 'quantum/region' in device.in, line 58 holds "
          "the "
          "end of the period along x, which run from 0 to 2 nm, but not its start: a box takes the whole "
          "period or stays inside it.\n"},
         false},
        // The optics stop where the run reaches them, after the files of the step's solution.
        {"optics of a region without a solver",
         replaced(example("optics_qw_kp8_1d.in"), "kp_8band { num_electrons = 2 num_holes = 6 lapack {} }",
                  ""),
         {"Optics can only be calculated for quantum regions with a single solver.\nThe optics' item 'name' "
          "= "
          "well of group 'optics' in device.in, line 80 names quantum region 'well', which has 0 solvers.\n"},
         true},
        {"a CBR device of Neumann boundaries",
         replaced(example("cbr_waveguide_2d.in"), "        boundary { x = cbr y = dirichlet }\n", ""),
         {"ERROR: Neumann boundary conditions not supported by CBR in 2D and 3D, use CBR boundary "
          "conditions!\nThe boundary of quantum region 'dev' along x, where lead 'l1' meets it, is Neumann "
          "(its group 'boundary' gives the kind).\n"},
         false},
        // Found by the mixed round: the Neumann boundary that the input gives, and a symmetry order of the
        // optics k grid that has no scheme.
        {"a CBR device whose input gives a Neumann boundary",
         replaced(example("cbr_waveguide_2d.in"), "boundary { x = cbr y = dirichlet }",
                  "boundary { x = neumann y = dirichlet }"),
         {"is Neumann (its group 'boundary' gives the kind).\nIt stands at item 'x' = neumann of group "
          "'quantum/region/boundary' in device.in, line 66.\n"},
         false},
        {"an optics k grid of a negative symmetry order",
         replaced(example("optics_qw_kp8_1d.in"), "symmetry = 4 }", "symmetry = -1 }"),
         {"symmetry not supported\nThe symmetry order -1 comes from item 'symmetry' = -1 of group "
          "'optics/k_integration' in device.in, line 84; the k grid of the optics takes 1, 2, 3 or 4.\n"},
         true},
        // The intrinsic density came out not a number, with exit code 0.
        {"currents without a conduction band",
         replaced(example("diode.in"), "classical {\n    Delta {}\n", "classical {\n"),
         {"ERROR: The currents need a conduction and a valence band, but the section 'classical' (group "
          "'classical' in device.in, line 66) gives no conduction band (Simulator::setupCurrents)!\n"},
         false},
        // The strain is solved after the structure's files are written.
        {"strain without a substrate",
         replaced(example("gan_algan_polarization_1d.in"), "    substrate { name = \"GaN\" }\n", ""),
         {"StrainSolver::calcDistortionPseudomorph(): lattice constant of substrate has not been set\nThe "
          "strain "
          "is taken against the lattice of the substrate, and the section 'global' gives no group "
          "'substrate'.\n"},
         true},
        // The GaN layers' width sizes the grid lines, which then reach below the structure's regions.
        {"GaN layers of no width",
         replaced(example("gan_algan_polarization_1d.in"), "$gan = 50 ", "$gan = 0 "),
         {"ERROR: No material assigned to point (-4.95,0,0)!\nNo region of the structure covers the point; "
          "the grid's line nearest to it is item 'pos' = -5 of group 'grid/xgrid/line' in device.in, line "
          "36.\n"},
         false},
        {"GaN layers of negative width",
         replaced(example("gan_algan_polarization_1d.in"), "$gan = 50 ", "$gan = -1 "),
         {"ERROR: No material assigned to point (-5.95,0,0)!\nNo region of the structure covers the point; "
          "the grid's line nearest to it is item 'pos' = -6 of group 'grid/xgrid/line' in device.in, line "
          "36.\n"},
         false},
        {"a grid direction without lines",
         replaced(
             replaced(example("cbr_waveguide_2d.in"), "        line { pos = 0 spacing = $spacing }\n", ""),
             "        line { pos = $length + $spacing spacing = $spacing }\n", ""),
         {"ExponentialGridder ERROR: No grid lines are specified!\nThe group 'grid/xgrid' in device.in, line "
          "32 "
          "gives no group 'line'.\n"},
         false},
        {"a region naming an unknown contact",
         replaced(pn, "contact { name = p_side }", "contact { name = p_sid }"),
         {"ERROR: Unknown contact 'p_sid' (RegionG::ContactG::initIndex)\nThe region's item 'name' = p_sid "
          "of "
          "group 'structure/region/contact' in device.in, line 53 names no contact of the section "
          "'contacts'.\n"},
         false},
        {"a doping of an unknown impurity",
         replaced(pn, "name = C conc", "name = Cx conc"),
         {"ERROR: Unknown impurity 'Cx' (RegionG::DopingG::DopingTypeG::initIndex)\nThe item 'name' = Cx of "
          "group 'structure/region/doping/constant' in device.in, line 46 names no impurity of the section "
          "'impurities'.\n"},
         false},
        {"a grid position given twice",
         replaced(pn, "line { pos = 0 spacing = 1 }\n",
                  "line { pos = 0 spacing = 1 }\nline { pos = 0 spacing = 2 }\n"),
         {"ERROR: Position 0 occurs more than once in one direction of the grid!\nThe lines are item 'pos' = "
          "0 "
          "of group 'grid/xgrid/line' in device.in, line 27 and item 'pos' = 0 of group 'grid/xgrid/line' in "
          "device.in, line 28.\n"},
         false},
    };
    expectStops(cases, 15.0);
}

namespace {

// The example with its temperature line followed by the line given (the temperature stays on its line).
std::string afterTemperature(const std::string& name, const std::string& line) {
    const std::string text = example(name);
    const auto at = text.find('\n', text.find("temperature = "));
    return text.substr(0, at + 1) + "    " + line + "\n" + text.substr(at + 1);
}

// A shipped database (zincblende.in or wurtzite.in) with one value of one record changed.
std::string databaseWith(const std::string& file, const std::string& record, const std::string& from,
                         const std::string& to) {
    std::string db = read_file(SEMQUILL_DATA_DIR "/semquill/syntax/" + file);
    const auto at = db.find(from, db.find("name = \"" + record + "\""));
    return db.replace(at, from.size(), to);
}
std::string zincblendeWith(const std::string& record, const std::string& from, const std::string& to) {
    return databaseWith("zincblende.in", record, from, to);
}

// The record's item of the database beside the input, and the place the message names.
std::string dbItem(const std::string& item, const std::string& value, const std::string& group, int line) {
    return "item '" + item + "' = " + value + " of group '" + group + "' in db.in, line " +
           std::to_string(line);
}

} // namespace

// Inputs that are well formed but physically impossible: a field or a barrier beyond what the models hold,
// a temperature at which a material's gap closes, database masses, dielectric constants, mobilities, Kane
// energies and stiffnesses of 0 or below, a field without a direction and an optics k grid without a step.
// Before, each ran to an eigensolver's stop naming no input (or for 300 s and more, or into a sweep of
// unconverged steps), or to results that were not a number, far off or of closed gaps with exit code 0.
TEST(InputLimits, PhysicallyImpossibleValuesStopNamingTheirItem) {
    const std::string pn = test_support::pn_example();
    const std::string withDb = "database = \"db.in\"";
    const std::string closes = "ERROR: The temperature closes the gap of a material of the device: at item "
                               "'temperature' = 100000 of group 'global' in device.in, line ";
    const std::string lowestClosing =
        " K, the lowest temperature at which a material of the device closes its gap (BandEdges::setup)!\n";
    const std::vector<StopCase> cases = {
        // A field takes what any real of the input takes; beyond 1000 T the 8-band solve stops, naming it.
        {"a field of 1e300 T on the CBR barrier",
         afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [1, 1, 1] strength = 1e300 }"),
         {"\nValidation error in line 16 at group:\n'global/magnetic_field'.\n\n"
          "Item 'strength' is out of range (-1e+100,1e+100)\n"},
         false},
        // Whether the solve converges at a given field beyond 1000 T depends on its rounding (-9900 and
        // -10200 T converge here, -1e4 T does not): one iteration makes it fail at any field.
        {"a field of -2000 T on the 8-band bulk whose solve fails",
         replaced(afterTemperature("kp8_bulk_gaas.in",
                                   "magnetic_field { direction = [1, 1, 1] strength = -2000 }"),
                  "kp_8band { num_electrons = 2 num_holes = 6 }",
                  "kp_8band { num_electrons = 2 num_holes = 6 iterations = 1 }"),
         {"arpack_ch_inv ERROR: maximum number of iterations exceeded.",
          "\nSchroedinger<complex8>::calcEigenval: Diagonalization failed!\nThe magnetic field of item "
          "'strength' = -2000 of group 'global/magnetic_field' in device.in, line 15 is 2000 T in "
          "magnitude, "
          "beyond 1000 T, where the magnetic length (25.7 nm / sqrt(B/T)) nears the lattice constant and the "
          "eigensolver may not converge.\n"},
         true},
        // The strain run's substrate lattice expands with the temperature past any search of in-plane
        // vectors before the band edges' gap check is reached.
        {"the strained layer at 1e100 K",
         replaced(example("ingaas_strain_1d.in"), "temperature = 300 ", "temperature = 1e100 "),
         {"ERROR: No in-plane lattice found for x_hkl = (0,0,1) within 1000 candidates (Global::setup)!\n"
          "The plane is item 'x_hkl' = [0, 0, 1] of group 'global/crystal_zb' in device.in, line 16; the "
          "substrate 'GaAs' has the lattice constants 3.88e+94, 3.88e+94, 3.88e+94 nm at item 'temperature' "
          "= "
          "1e+100 of group 'global' in device.in, line 17.\n"},
         false},
        {"a Schottky barrier of 1e3 eV",
         replaced(example("cbr_waveguide_2d.in"), "fermi { name = left bias = 0 }",
                  "schottky { name = left barrier = 1e3 bias = 0 }"),
         {"\nValidation error in line 43 at group:\n'contacts/schottky'.\n\n"
          "Item 'barrier' is out of range (-20,20)\n"},
         false},
        // The well's GaAs closes its gap before the barrier's AlGaAs (at 3285.09 K); the stated temperatures
        // are checked in ClosingTemperatureIsStatedRoundedDown.
        {"a quantum well at 1e5 K",
         replaced(example("quantum_well_1d.in"), "temperature = 300 ", "temperature = 1e5 "),
         {closes +
              "14 the Varshni gap of the gamma band of material 'GaAs', bandgap - bandgap_alpha T^2 / (T + "
              "bandgap_beta), is ",
          " eV; it is positive below ", lowestClosing},
         false},
        // A negative spin-orbit splitting puts the split-off band on top: warming closes the gap to it at
        // 2070.99 K, where the Varshni gap alone stays open up to 3001.38 K (before: exit 0 with the
        // split-off
        // edge 0.23 eV above the conduction band and no split-off state among the holes).
        {"an 8-band bulk whose split-off band the temperature lifts above the conduction band",
         replaced(afterTemperature("kp8_bulk_gaas.in", withDb), "temperature = 4 ", "temperature = 2500 "),
         {"ERROR: The temperature closes the gap of a material of the device: at item 'temperature' = 2500 "
          "of "
          "group 'global' in device.in, line 14 the gap of the gamma band of material 'GaAs' to its "
          "split-off "
          "band, bandgap - bandgap_alpha T^2 / (T + bandgap_beta) + delta_SO, is -0.230307 eV; it is "
          "positive "
          "below 2070.99 K, the lowest temperature at which a material of the device closes its gap; a "
          "negative "
          "spin-orbit splitting puts the split-off band -delta_SO above the heavy and light holes: material "
          "'GaAs', " +
          dbItem("delta_SO", "-0.5", "binary_zb/valence_bands", 67) + " (BandEdges::setup)!\n"},
         false,
         false,
         zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -0.5")},
        // Closed at 0 K already: no temperature opens it (before: exit 0).
        {"an 8-band bulk whose split-off band lies above the conduction band",
         afterTemperature("kp8_bulk_gaas.in", withDb),
         {"ERROR: The split-off band of material 'GaAs' lies at or above its gamma band: at item "
          "'temperature' "
          "= 4 of group 'global' in device.in, line 14 the gap to it, bandgap - bandgap_alpha T^2 / (T + "
          "bandgap_beta) + delta_SO, is -0.481042 eV (-0.481 eV at 0 K); a negative spin-orbit splitting "
          "puts "
          "the split-off band -delta_SO above the heavy and light holes: material 'GaAs', " +
          dbItem("delta_SO", "-2", "binary_zb/valence_bands", 67) + " (BandEdges::setup)!\n"},
         false,
         false,
         zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -2")},
        // Of the two materials that the splitting leaves no gap, the one with the lower gap is named (before:
        // exit 0 with a local gap of -3.58 eV at 101 points).
        {"a strained InGaAs layer whose GaAs puts the split-off band on top",
         afterTemperature("ingaas_strain_1d.in", withDb),
         {"ERROR: The split-off band of material 'GaAs' lies at or above its gamma band: at item "
          "'temperature' "
          "= 300 of group 'global' in device.in, line 17 the gap to it, ",
          " is -3.57752 eV (-3.481 eV at 0 K); ", dbItem("delta_SO", "-5", "binary_zb/valence_bands", 67)},
         false,
         false,
         zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -5")},
        // The layer's alloy has the lower gap, though the cap's GaAs comes first on the grid: -2.20172 eV at
        // 0 K is 0.2 Eg(InAs) + 0.8 Eg(GaAs) - 0.16 (0.477) + 0.2 (-5) + 0.8 (-3) - 0.16 (0.15).
        {"a strained InGaAs layer whose binaries both put the split-off band on top",
         afterTemperature("ingaas_strain_1d.in", withDb),
         {"ERROR: The split-off band of material 'InGaAs' at alloy content (0.2, 0, 0) lies at or above its "
          "gamma band: ",
          " is -2.2928 eV (-2.20172 eV at 0 K); ",
          "material 'InGaAs' at alloy content (0.2, 0, 0) through material 'InAs', " +
              dbItem("delta_SO", "-5", "binary_zb/valence_bands", 179) + "; material 'GaAs', " +
              dbItem("delta_SO", "-3", "binary_zb/valence_bands", 67) +
              "; and the bowing of its own record, group 'ternary_zb' in db.in, line 638 "
              "(BandEdges::setup)!\n"},
         false,
         false,
         replaced(zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -3"), "delta_SO = 0.39",
                  "delta_SO = -5")},
        {"a silicon diode at 1e5 K",
         replaced(example("diode.in"), "temperature = 300 ", "temperature = 1e5 "),
         {closes + "17 the Varshni gap of the x band of material 'Si', bandgap - bandgap_alpha T^2 / (T + "
                   "bandgap_beta), is ",
          " eV; it is positive below ", lowestClosing},
         false},
        {"a Gamma mass of 0",
         afterTemperature("quantum_well_1d.in", withDb),
         {"ERROR: The mass along the axis of the gamma band of material 'GaAs' is 0, but it must be "
          "positive: "
          "material 'GaAs', " +
          dbItem("mass", "0", "binary_zb/conduction_bands/Gamma", 45) + " (Band::setup)!\n"},
         false,
         false,
         zincblendeWith("GaAs", "mass = 0.067", "mass = 0")},
        // The barrier's alloy takes the negative mass of its binary.
        {"a negative Gamma mass",
         afterTemperature("quantum_well_1d.in", withDb),
         {"ERROR: The mass along the axis of the gamma band of material 'AlGaAs' at alloy content (0.3, 0, "
          "0) "
          "is -0.0019, but it must be positive: material 'GaAs', " +
          dbItem("mass", "-0.067", "binary_zb/conduction_bands/Gamma", 45)},
         false,
         false,
         zincblendeWith("GaAs", "mass = 0.067", "mass = -0.067")},
        {"a negative transverse mass of silicon",
         afterTemperature("diode.in", withDb),
         {"ERROR: The mass across the axis of the x band of material 'Si' is -0.19, but it must be positive: "
          "material 'Si', " +
          dbItem("mass_t", "-0.19", "binary_zb/conduction_bands/Delta", 544) + " (Band::setup)!\n"},
         false,
         false,
         zincblendeWith("Si", "mass_t = 0.19", "mass_t = -0.19")},
        // A negative hole mobility ran 20 bias steps into their iteration limits (51 s and 53 MB of log). The
        // equilibrium's files are written before the first current solve.
        {"a negative hole mobility of silicon",
         afterTemperature("diode.in", withDb),
         {"ERROR: The hole mobility mumax of model 'constant' of material 'Si' is -450, but it must be "
          "positive: "
          "material 'Si', " +
          dbItem("mumax", "-450", "binary_zb/mobility_constant/holes", 574) + " (Currents::calcMobility)!\n"},
         true,
         false,
         zincblendeWith("Si", "mumax = 450", "mumax = -450")},
        // The structure's files are written before the Poisson equation is discretized.
        {"a static permittivity of 0",
         afterTemperature("pn_junction_1d.in", withDb),
         {"ERROR: The static dielectric constant of material 'GaAs' is 0, but it must be positive: material "
          "'GaAs', " +
          dbItem("static_a", "0", "binary_zb/dielectric_consts", 37) + " (PoissonSolver::discretize)!\n"},
         true,
         false,
         zincblendeWith("GaAs", "static_a = 12.9", "static_a = 0")},
        {"an optical permittivity of 0",
         afterTemperature("optics_qw_kp8_1d.in", withDb),
         {"ERROR: The high-frequency dielectric constant of material 'GaAs' is 0, but it must be positive: "
          "material 'GaAs', " +
          dbItem("optical_a", "0", "binary_zb/dielectric_consts", 37) + " (Optics::setupPolarizations)!\n"},
         false,
         false,
         zincblendeWith("GaAs", "optical_a = 10.89", "optical_a = 0")},
        // Each stopped with a message of the cell that named no item of the database. The structure's files
        // are written before the Schroedinger equation is set up and before the strain is computed.
        {"a negative Kane energy",
         afterTemperature("kp8_bulk_gaas.in", withDb),
         {"ERROR: The Kane energy E_P of material 'GaAs' is -1, but it must be 0 or above: material "
          "'GaAs', " +
          dbItem("E_P", "-1", "binary_zb/kp_8_bands", 74) + " (MaterialDb::kp8Parameters)!\n"},
         true,
         false,
         zincblendeWith("GaAs", "E_P = 28.8", "E_P = -1")},
        // E_P = 0 is a model without coupling of the bands, but S = -2.88 leaves the rescaling to S' = 1 no
        // real Kane parameter: the stop named the cell alone.
        {"a Kane energy of 0 with the shipped S",
         afterTemperature("kp8_bulk_gaas.in", withDb),
         {"MultiBandSolver::setMatGrid(): rescaled P'^2 = -", " gives no real Kane parameter; S' = ",
          "\nThe conduction-band coefficient S + (E_P / 3) (2 / Eg + 1 / (Eg + Delta)) (in hbar^2 / 2 m0), "
          "of "
          "which P'^2 takes what S' leaves, comes from material 'GaAs', " +
              dbItem("E_P", "0", "binary_zb/kp_8_bands", 74) + " and " +
              dbItem("S", "-2.88", "binary_zb/kp_8_bands", 74) + ".\n"},
         true,
         false,
         zincblendeWith("GaAs", "E_P = 28.8  S = -2.88", "E_P = 0  S = -2.88")},
        // In an alloy's cell: its composition, the items of both binaries and the alloy's own record.
        {"an AlAs record that leaves the barrier no real Kane parameter",
         afterTemperature("optics_qw_kp8_1d.in", withDb),
         {" gives no real Kane parameter; S' = ",
          "comes from material 'AlGaAs' at alloy content (0.3, 0, 0) through material 'AlAs', " +
              dbItem("E_P", "0", "binary_zb/kp_8_bands", 133) + " and " +
              dbItem("S", "-40", "binary_zb/kp_8_bands", 133) + "; material 'GaAs', " +
              dbItem("E_P", "28.8", "binary_zb/kp_8_bands", 74) + " and " +
              dbItem("S", "-2.88", "binary_zb/kp_8_bands", 74) +
              "; and the bowing of its own record, group 'ternary2_zb' in db.in, line 803.\n"},
         true,
         false,
         zincblendeWith("AlAs", "E_P = 21.1  S = 0.04", "E_P = 0  S = -40")},
        // Found by the mixed round: a split-off energy of 2 eV in the barrier under a field of 1 T, where
        // the heavy-hole solve fails; the stop names the solver and its iteration limit.
        {"a heavy-hole solve that fails under a field",
         afterTemperature("quantum_well_sp_1d.in",
                          "magnetic_field { direction = [1, 0, 0] strength = 1 }\n    " + withDb),
         {"Schroedinger<complex8>::calcEigenval: Diagonalization failed!\nThe eigen solve is that of quantum "
          "solver 'well_hh', with the default 'iterations' = 500 of group 'quantum/region/HH' in device.in, "
          "line 77.\n"},
         true,
         false,
         zincblendeWith("AlAs", "delta_SO = 0.28", "delta_SO = 2")},
        {"a shear stiffness c44 of 0",
         afterTemperature("gan_algan_polarization_1d.in", withDb),
         {"ERROR: The elastic constant c44 of material 'GaN' is 0, but it must be positive: material "
          "'GaN', " +
          dbItem("c44", "0", "binary_wz/elastic_consts", 22) + " (Strain::prepareSolver)!\n"},
         true,
         false,
         databaseWith("wurtzite.in", "GaN", "c44 = 105", "c44 = 0")},
        {"a field of no direction",
         afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [0, 0, 0] strength = 1 }"),
         {"ERROR: Direction of the magnetic field has length zero (GlobalIn::doPrepare)!\nThe field's item "
          "'direction' = [0, 0, 0] of group 'global/magnetic_field' in device.in, line 16 gives no "
          "direction.\n"},
         false},
        {"an optics k grid of no step",
         replaced(example("optics_qw_kp8_1d.in"), "k_integration { num_points = 4",
                  "k_integration { num_points = 0"),
         {"\nValidation error in line 84 at group:\n'optics/k_integration'.\n\n"
          "Item 'num_points' is out of range (1,1e+100)\n"},
         false},
    };
    expectStops(cases, 15.0);
}

// A continuity equation along x whose elimination fails in double precision: its stop ("spr_lintridiag:
// LAPACK solver failure.", or the operator that keeps no coupling) is followed by the step, the equation,
// its cells of the smallest and the largest conductance and where the database and the input give their
// mobilities and dopings. A hole mobility of 1e-300 cm^2/Vs, whose conductances fall to 0 where the holes
// are few, and a doping of 1e30 cm^-3 under light, whose conductances span more than double precision
// holds, each stopped with the elimination's lines alone; a mobility of 1e-320 (below the smallest normal
// double) leaves no coupling at all and stopped with the operator's line alone. Which cells the note names
// follows the diverging solves, so only the items are checked. Mobilities from 1e-280 on run and end at
// their iteration limit, which the run reports with its item.
TEST(InputLimits, FailedContinuityEliminationNamesItsEquationCellsAndInputs) {
    const std::string withDb = "database = \"db.in\"";
    const std::string stepLine = "The stop came in the continuity solves of bias step 0 (sweep_000).\n";
    const std::string holeMobility = " comes from material 'Si', item 'mumax' = ";
    const auto lit = [](std::string s) {
        for (const char* doping :
             {"doping { constant { name = B conc = 1e16 } }", "doping { constant { name = P conc = 1e16 } }"})
            s = replaced(s, doping,
                         std::string(doping) + "\n        generation { constant { rate = 1e10 } }");
        return replaced(s, "name = B conc = 1e16", "name = B conc = 1e30");
    };
    const std::vector<StopCase> cases = {
        {"a hole mobility of 1e-300 in silicon",
         afterTemperature("diode.in", withDb),
         {"spr_lintridiag: LAPACK solver failure.\n", stepLine,
          "The hole continuity equation along x has no solution in double precision: its elimination meets a "
          "pivot of 0 at grid point ",
          "\nIts smallest conductance, the mobility times the density of a cell, is that of cell ",
          "\nThe hole mobility of cell",
          holeMobility + "1e-300 of group 'binary_zb/mobility_constant/holes' in db.in, line 574.\n",
          "The doping of cell"},
         true,
         false,
         zincblendeWith("Si", "mumax = 450", "mumax = 1e-300")},
        {"a hole mobility of 1e-320 in silicon",
         afterTemperature("diode.in", withDb),
         {"SparseMatrix:tridiagonal(): Only possible for tridiagonal matrices.\n", stepLine,
          "The hole continuity equation along x has no solution in double precision: its operator keeps no "
          "coupling between neighbouring points.\n",
          // Every conductance is 0: one cell is the smallest and the largest, and no two differ.
          " gives 0 cm^-1 V^-1 s^-1.\nThe hole mobility of cell", holeMobility,
          " of group 'binary_zb/mobility_constant/holes' in db.in, line 574.\n"},
         true,
         false,
         zincblendeWith("Si", "mumax = 450", "mumax = 1e-320")},
        {"a doping of 1e30 cm^-3 under light",
         lit(example("diode.in")),
         {"WARNING: A doping of 1e+30 cm^-3 is more than 1e+21 cm^-3",
          "spr_lintridiag: LAPACK solver failure.\n", stepLine,
          " continuity equation along x has no solution in double precision: ",
          " comes from item 'conc' = 1e+30 of group 'structure/region/doping/constant' in device.in, line "
          "55.\n"},
         true},
    };
    expectStops(cases, 15.0);
}

// Values that the input takes and the run handles soundly: fields just beyond 1000 T (refused before), a
// database Kane energy of 0 with S = 1, an 8-band model without coupling of the bands (refused before), and a
// negative spin-orbit splitting that keeps the gap open.
TEST(InputLimits, UnusualValuesThatRunSoundlyRun) {
    const std::string withDb = "database = \"db.in\"";
    const struct {
        const char* what;
        std::string input;
        std::string database = {};
    } cases[] = {
        {"a field of 1001 T on the CBR barrier",
         afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [1, 1, 1] strength = 1001 }")},
        {"a field of -1001 T on the 8-band bulk",
         afterTemperature("kp8_bulk_gaas.in", "magnetic_field { direction = [1, 1, 1] strength = -1001 }")},
        {"a Kane energy of 0", afterTemperature("kp8_bulk_gaas.in", withDb),
         zincblendeWith("GaAs", "E_P = 28.8  S = -2.88", "E_P = 0  S = 1")},
        {"a negative spin-orbit splitting of the 8-band bulk", afterTemperature("kp8_bulk_gaas.in", withDb),
         zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -0.1")},
    };
    for (const auto& c : cases) {
        const auto dir = fresh_dir("runs_soundly");
        write_file(dir / "device.in", c.input);
        if (!c.database.empty()) write_file(dir / "db.in", c.database);
        const auto r = runIn(dir, {"device.in"});
        EXPECT_EQ(r.status, 0) << c.what << "\n"
                               << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        EXPECT_FALSE(contains(r.out, "ERROR")) << c.what;
        if (contains(c.database, "delta_SO = -0.1")) {
            // The split-off pair on top, 0.1 eV above the four heavy and light holes, is among the six holes
            // (before, the hole solve searched below the heavy and light holes, which put its shift on the
            // split-off level: "Diagonalization failed!", exit code -1); the gap to it is the Varshni gap of
            // 4 K less 0.1 eV.
            std::ifstream spectrum(dir / "output" / "kp8_bulk_gaas" / "wf_spectrum_bulk_kp8.dat");
            std::string header;
            std::getline(spectrum, header);
            std::vector<double> energies;
            for (double n = 0, e = 0, occupation = 0; spectrum >> n >> e >> occupation;)
                energies.push_back(e);
            ASSERT_EQ(energies.size(), 8u) << c.what;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(energies[5] - energies[std::size_t(i)], 0.1, 1e-6) << i;
            EXPECT_NEAR(energies[5] - energies[4], 0, 1e-6);
            const double varshni = 1.519 - 0.0005405 * 16 / (4 + 204);
            EXPECT_NEAR(energies[6] - energies[5], varshni - 0.1, 1e-5);
        }
        std::filesystem::remove_all(dir);
    }
}

// The temperature at which a gap closes is stated rounded down to six digits, within 0.01 K below the closed
// form of the Varshni gap, Eg - alpha T^2 / (T + beta) = 0, of the material that closes it first, and the
// stated temperature runs: the GaAs junction at 3001.38 K is refused "below 3001.37 K" and runs at 3001.37 K
// (before: "below 3001.38 K", which was refused). The well names its GaAs, whose gap closes at 3001.3776 K,
// before its Al(0.3)Ga(0.7)As (3285.0888 K; before, the barrier was named, the first material on the grid).
// The 8-band bulk whose negative spin-orbit splitting puts the split-off band on top closes its gap to that
// band (before, the check took the Varshni gap alone, and the bulk ran at exit code 0 up to 3001.38 K).
TEST(InputLimits, ClosingTemperatureIsStatedRoundedDown) {
    // bandgap, bandgap_alpha and bandgap_beta of zincblende.in: GaAs Gamma, Si X.
    const auto closedForm = [](double g0, double alpha, double beta) {
        return (g0 + std::sqrt(g0 * g0 + 4 * alpha * g0 * beta)) / (2 * alpha);
    };
    const double gaas = closedForm(1.519, 0.0005405, 204), si = closedForm(1.17, 0.000473, 636);
    // With delta_SO = -0.5 eV the split-off band lies 0.5 eV above the heavy and light holes: the gap to it
    // is the Varshni gap less 0.5 eV.
    const double gaasSplitOffOnTop = closedForm(1.519 - 0.5, 0.0005405, 204);
    const struct {
        const char* example;
        const char* temperature;
        double closing;
        std::string database = {};
    } cases[] = {
        {"pn_junction_1d.in", "temperature = 3001.38 ", gaas},
        {"quantum_well_1d.in", "temperature = 1e5 ", gaas},
        {"diode.in", "temperature = 1e5 ", si},
        {"kp8_bulk_gaas.in", "temperature = 2500 ", gaasSplitOffOnTop,
         zincblendeWith("GaAs", "delta_SO = 0.341", "delta_SO = -0.5")},
    };
    for (const auto& c : cases) {
        const auto dir = fresh_dir("closing_temperature");
        // The shipped temperature, the database beside the input where the case changes it.
        const auto input = [&](const std::string& temperature) {
            const std::string text = example(c.example);
            const auto at = text.find("temperature = ");
            std::string changed = text.substr(0, at) + temperature +
                                  text.substr(text.find(' ', at + std::string("temperature = ").size()) + 1);
            if (c.database.empty()) return changed;
            const auto end = changed.find('\n', at);
            return changed.substr(0, end + 1) + "    database = \"db.in\"\n" + changed.substr(end + 1);
        };
        write_file(dir / "device.in", input(c.temperature));
        if (!c.database.empty()) write_file(dir / "db.in", c.database);
        const auto r = runIn(dir, {"device.in"});
        EXPECT_EQ(r.status, 255) << c.example;
        const std::string below = "it is positive below ";
        const auto at = r.out.find(below);
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string stated =
            r.out.substr(at + below.size(), r.out.find(' ', at + below.size()) - at - below.size());
        EXPECT_LE(std::stod(stated), c.closing) << c.example;
        EXPECT_GT(std::stod(stated), c.closing - 0.01) << c.example;
        if (std::string(c.example) == "pn_junction_1d.in") {
            EXPECT_EQ(stated, "3001.37");
        }
        if (std::string(c.example) == "pn_junction_1d.in" || !c.database.empty()) {
            write_file(dir / "device.in", input("temperature = " + stated + " "));
            const auto accepted = runIn(dir, {"device.in"});
            EXPECT_EQ(accepted.status, 0) << accepted.out;
        }
        std::filesystem::remove_all(dir);
    }
}

// Mutants that mixed changes: a band group given twice in one quantum region (two solvers of one name at
// exit code 0, the ground level moved and its occupation halved), temperatures near 0 K whose densities
// and mobilities leave the range of a double (58 s of NaN line searches, "-nan" band edges, nan in the
// field files), a state count the Dirichlet boundaries leave unreachable ("only 499 of 501 states found")
// and repeats named without their line.
TEST(InputLimits, RepeatsTemperaturesNearZeroAndUnreachableCountsStopAtTheirLine) {
    const std::string sp = example("quantum_well_sp_1d.in");
    const auto at = [](const std::string& name, const std::string& temperature) {
        return replaced(example(name), "temperature = 300 ", "temperature = " + temperature + " ");
    };
    // The densities' own check: the temperature's item and line, the first term that is not finite and
    // the temperature above which the terms are finite at the potential the solution reached.
    const auto densities = [](const std::string& temperature, int line, const char* caller) {
        return std::vector<std::string>{
            "ERROR: The classical densities leave the range of the numbers the program computes with at item "
            "'temperature' = " +
                temperature + " of group 'global' in device.in, line " + std::to_string(line) +
                ": at grid point (",
            " density of a band ", "; at this potential they are finite above ",
            std::string(" K (") + caller + ")!\n"};
    };
    std::string strainTwice = example("gan_algan_polarization_1d.in");
    const std::string strain = "strain {\n    pseudomorphic_strain {}\n    output_strain_tensor {}\n"
                               "    output_polarization_charges {}\n}\n";
    strainTwice = replaced(strainTwice, strain, strain + strain);
    const std::vector<StopCase> cases = {
        {"a Gamma group given twice in one region",
         replaced(sp, "        Gamma { num_ev = 2 }\n",
                  "        Gamma { num_ev = 2 }\n        Gamma { num_ev = 2 }\n"),
         {"ERROR: Quantum region 'well' gives the band Gamma twice: group 'quantum/region/Gamma' in "
          "device.in, "
          "line 75 repeats group 'quantum/region/Gamma' in device.in, line 74; a region solves each band "
          "once "
          "(QuantumRegionIn::doPrepare)!\n"},
         false},
        // The files of the set-up (generation, strain, intrinsic density) are written before the Poisson
        // solution that stops. The diode's starting potential is solved point by point: the end of a
        // point's interval whose charge is not finite stops there.
        {"the diode at 1e-300 K", at("diode.in", "1e-300"),
         densities("1e-300", 17, "ClassicalDensity::chargeAtPoint"), true},
        // Not finite from 5.647e-203 K down (sound at 5.6472e-203 K), quantum_well_1d.in from 2.2947e-203 K
        // and pn_junction_1d.in from 3.075e-207 K.
        {"the well at 3e-203 K", at("quantum_well_sp_1d.in", "3e-203"),
         densities("3e-203", 16, "ClassicalDensity::refuseTemperatureOfNonFiniteTerms"), true},
        {"the doped well at 1e-203 K", at("quantum_well_1d.in", "1e-203"),
         densities("1e-203", 14, "ClassicalDensity::refuseTemperatureOfNonFiniteTerms"), true},
        // From 1.5046e-201 K down.
        {"the GaN heterostructure at 1e-201 K", at("gan_algan_polarization_1d.in", "1e-201"),
         densities("1e-201", 20, "ClassicalDensity::refuseTemperatureOfNonFiniteTerms"), true},
        // The equilibrium's files are written before the mobilities of the first current solve.
        {"the diode at 1e-150 K",
         at("diode.in", "1e-150"),
         {"ERROR: The electron mobility of model 'constant' of material 'Si' is inf cm^2/Vs at item "
          "'temperature' = 1e-150 of group 'global' in device.in, line 17: its temperature law, a power of T "
          "/ "
          "300 K, leaves the range of the numbers the program computes with; the mobility is finite above ",
          " K (Currents::calcMobility)!\n"},
         true},
        {"the well's count of states at its grid points",
         replaced(sp, "Gamma { num_ev = 2 }", "Gamma { num_ev = 501 }"),
         {"ERROR: Too many states: item 'num_ev' = 501 of group 'quantum/region/Gamma' in device.in, line 74 "
          "sizes the eigenvectors of quantum solver 'well_gamma', 501 states of 501 points x 1 components "
          "each: "
          "more than the 499 eigenvalues of its Hamiltonian (points x components, without the 2 points that "
          "its Dirichlet boundaries fix); at most 499 states fit (QuantumSolver::checkStateMemory)!\n"},
         false},
        {"the strain section given twice",
         strainTwice,
         {"\nValidation error at top level:\n\nToo many instances of 'strain'.\nAt most 1 may be given; "
          "instance 2 stands in line 63.\n"},
         false},
        {"a contact name given twice",
         replaced(example("cbr_barrier_1d.in"), "    fermi { name = left bias = 0 }\n",
                  "    fermi { name = left bias = 0 }\n    fermi { name = left bias = 0 }\n"),
         {"ERROR: Contact named 'left' is duplicate (ContactsIn::doPrepare)!\nThe name comes again at group "
          "'contacts/fermi' in device.in, line 36; it was given first at group 'contacts/fermi' in "
          "device.in, "
          "line 35.\n"},
         false},
    };
    expectStops(cases, 15.0);
}

// Just above the temperatures at which their densities leave the range of a double, the examples run as
// they do far above them: no refusal, and no number in their text files that is NaN. The edges lie at
// 5.647e-203 K (the undoped well), 2.2947e-203 K (the doped well), 3.075e-207 K (the pn junction) and
// 1.5046e-201 K (the GaN heterostructure); a fixed lowest temperature of 1e-200 K refused all four runs.
// The doped well's Poisson solve does not converge at 1 K or 1e-100 K, nor the pn junction's at 1e-100 K:
// there they end with exit code 255 saying so, as they must here too. The rounding floor of their equations
// overflows there, and a floor that bounds nothing ended these two runs at exit code 0 before.
TEST(InputLimits, TemperaturesJustAboveTheirEdgeRun) {
    const struct {
        const char* name;
        const char* temperature;
        bool converges;
    } cases[] = {{"quantum_well_sp_1d.in", "1e-202", true},
                 {"quantum_well_1d.in", "5e-203", false},
                 {"pn_junction_1d.in", "1e-206", false},
                 {"gan_algan_polarization_1d.in", "3e-201", true}};
    for (const auto& c : cases) {
        const auto dir = fresh_dir("temperature_edge");
        write_file(dir / "device.in", replaced(example(c.name), "temperature = 300 ",
                                               std::string("temperature = ") + c.temperature + " "));
        const auto r = runIn(dir, {"device.in"});
        if (c.converges) {
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
        } else {
            EXPECT_EQ(r.status, 255) << c.name << "\n" << r.out;
            EXPECT_TRUE(contains(r.out, "WARNING: The Poisson solution did not converge")) << c.name << "\n"
                                                                                           << r.out;
            EXPECT_FALSE(contains(r.out, "(floor inf)")) << c.name << "\n" << r.out;
        }
        EXPECT_FALSE(contains(r.out, "ERROR")) << c.name << "\n" << r.out;
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "output")) {
            // The raw_ files hold doubles in binary.
            const std::string file = entry.path().filename().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".dat" || file.rfind("raw_", 0) == 0)
                continue;
            ++files;
            std::string text = read_file(entry.path());
            for (char& ch : text)
                ch = char(std::tolower((unsigned char)ch));
            EXPECT_FALSE(contains(text, "nan")) << c.name << ": " << entry.path();
        }
        EXPECT_GT(files, 0) << c.name;
        std::filesystem::remove_all(dir);
    }
}

// The numbers of the densities' stop follow from each other as the Fermi integral defines them: its
// largest finite argument is that of eta^1.5 in a double, DBL_MAX^(2/3), and the temperature above which
// the band's density is finite is its depth below the Fermi level over kB times that argument, rounded up.
TEST(InputLimits, TemperatureOfTheDensitiesStopFollowsFromTheDepth) {
    const auto dir = fresh_dir("temperature_edge_numbers");
    write_file(dir / "device.in",
               replaced(example("quantum_well_sp_1d.in"), "temperature = 300 ", "temperature = 3e-203 "));
    const auto r = runIn(dir, {"device.in"});
    std::filesystem::remove_all(dir);
    ASSERT_EQ(r.status, 255) << r.out;
    const auto number = [&](const std::string& before) {
        const auto at = r.out.find(before);
        EXPECT_NE(at, std::string::npos) << before << "\n" << r.out;
        return at == std::string::npos ? 0.0 : std::stod(r.out.substr(at + before.size()));
    };
    const double depth = number("electron density of a band "); // eV
    const double largest = number("lies above ");
    const double stated = number("they are finite above ");
    const double kB = 1.3806505e-23 / 1.60217653e-19; // eV/K
    EXPECT_NEAR(largest / std::pow(std::numeric_limits<double>::max(), 2.0 / 3.0), 1.0, 1e-5);
    const double edge = depth / (kB * std::pow(std::numeric_limits<double>::max(), 2.0 / 3.0));
    // Six printed digits of the depth; the stated temperature is rounded up and accepted.
    EXPECT_NEAR(stated / edge, 1.0, 2e-5);
    EXPECT_GT(stated, 3e-203);
}

// A field beyond 1000 T that makes the eigen solve stop is named after the stop, whichever layer stops:
// ARPACK's reverse communication (info 3), the inner conjugate-gradient solve of the shift-invert ARPACK
// (a matrix that holds NaN) or the check of the solve's status. Before, the first two stopped directly and
// named nothing ("Terminating program !!" followed at once). Which layer stops first can depend on the
// rounding of the BLAS kernel; the field's line follows each. Whether the solve stops at all depends on it
// too: the GaN bulk at 1e50 T converges under some kernels (its levels, of the Zeeman energy's size, near
// 1e45 eV) and stops under others. A run that converges ends as any run does, its values finite.
TEST(InputLimits, EigenSolveStopsAtAStrongFieldNameTheField) {
    // The GaAs bulk cell of the example made of GaN, its substrate and its region.
    const std::string bulk = replaced(
        replaced(replaced(example("kp8_bulk_gaas.in"), "crystal_zb", "crystal_wz"), "\"GaAs\"", "\"GaN\""),
        "\"GaAs\"", "\"GaN\"");
    const auto gan = [&bulk](const std::string& field) {
        const auto at = bulk.find('\n', bulk.find("temperature = "));
        return bulk.substr(0, at + 1) + "    magnetic_field { " + field + " }\n" + bulk.substr(at + 1);
    };
    const auto note = [](const std::string& strength, const std::string& magnitude, int line) {
        return "The magnetic field of item 'strength' = " + strength +
               " of group 'global/magnetic_field' in device.in, line " + std::to_string(line) + " is " +
               magnitude +
               " T in magnitude, beyond 1000 T, where the magnetic length (25.7 nm / sqrt(B/T)) nears the "
               "lattice constant and the eigensolver may not converge.";
    };
    const struct {
        const char* what;
        std::string input, note;
    } cases[] = {
        {"the GaN 8-band bulk at 1e50 T along z", gan("direction = [0, 0, 1] strength = 1e50"),
         note("1e+50", "1e+50", 15)},
        {"the GaN 8-band bulk at -1e99 T along x", gan("direction = [1, 0, 0] strength = -1e99"),
         note("-1e+99", "1e+99", 15)},
        {"the CBR barrier at 5e10 T along y",
         afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [0, 1, 0] strength = 5e10 }"),
         note("5e+10", "5e+10", 16)},
        {"the CBR barrier at 1e12 T along y",
         afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [0, 1, 0] strength = 1e12 }"),
         note("1e+12", "1e+12", 16)},
    };
    const std::vector<std::string> stops = {"ERROR in znaupd, info = ", ": Failure 1 - Undefined Matrix !!",
                                            ": Failure 2 - Undefined Matrix !!", ": Diagonalization failed!"};
    for (const auto& c : cases) {
        const auto dir = fresh_dir("field_stops");
        write_file(dir / "device.in", c.input);
        const auto r = runIn(dir, {"device.in"});
        const std::string tail = r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        EXPECT_FALSE(sanitizerReport(r)) << c.what << "\n" << r.err;
        if (r.status == 0) {
            EXPECT_TRUE(contains(r.out, "\n DONE.\n")) << c.what << "\n" << tail;
            EXPECT_FALSE(contains(r.out, "Terminating program")) << c.what << "\n" << tail;
            std::size_t files = 0;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "output")) {
                if (!entry.is_regular_file() || entry.path().extension() != ".dat") continue;
                ++files;
                // No word of the files that reads whole as a number is NaN or infinite.
                std::istringstream words(read_file(entry.path()));
                for (std::string w; words >> w;) {
                    char* end = nullptr;
                    const double v = std::strtod(w.c_str(), &end);
                    EXPECT_TRUE(end != w.c_str() + w.size() || std::isfinite(v))
                        << c.what << ": " << entry.path() << ": " << w;
                }
            }
            EXPECT_GT(files, 0u) << c.what;
            std::filesystem::remove_all(dir);
            continue;
        }
        EXPECT_EQ(r.status, 255) << c.what << "\n" << tail;
        // The last lines: the stop of a solver layer, the field's note, the program's end.
        const std::string last = c.note + "\nTerminating program !!\n";
        const auto end = r.out.rfind(last);
        ASSERT_NE(end, std::string::npos) << c.what << "\n" << tail;
        const auto stop = r.out.rfind('\n', end - 2);
        const std::string stopLine = r.out.substr(stop + 1, end - stop - 2);
        bool known = false;
        for (const std::string& s : stops)
            known = known || contains(stopLine, s);
        EXPECT_TRUE(known) << c.what << ": " << stopLine;
        EXPECT_EQ(end + last.size(), r.out.size()) << c.what << "\n" << tail;
        std::filesystem::remove_all(dir);
    }
}

// The search for further copies of degenerate levels ends: the CBR barrier under 1e6 T finds a "further
// copy" in every round (10,092 rounds in 300 s before); the rounds end at the 301 states asked for, the run
// says which level it would have searched further, and the run ends. About 9 s in the release build, 40 s
// in the checked build.
TEST(InputLimits, SearchForCopiesOfDegenerateLevelsEnds) {
    const auto dir = fresh_dir("copies_search");
    write_file(
        dir / "device.in",
        afterTemperature("cbr_barrier_1d.in", "magnetic_field { direction = [1, 1, 1] strength = 1e6 }"));
    const auto r = runIn(dir, {"device.in"});
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_FALSE(r.stopped);
    const std::string warning =
        "WARNING: SparseMatrix:arpack(), the search for further copies of degenerate "
        "levels ended after 301 rounds, each of which found a copy; the further copies of "
        "the levels at ";
    EXPECT_TRUE(contains(r.out, warning)) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_TRUE(contains(r.out, " eV were not looked for: sums over the states may lack them.\n"));
    EXPECT_TRUE(contains(r.out, "\n DONE.\n"));
    std::filesystem::remove_all(dir);
}

// Values that the program takes as they are, but that are seldom what was meant, are warned of at their
// line, and the run goes on with one warning more than the example gives. A contact that no region names
// keeps its record and the run goes on with the contacts that own cells: the diode without its swept p
// contact stays at equilibrium, so the contact-sum check, which takes only the contacts that own cells,
// has no bias to test and reports no step.
TEST(InputLimits, DoubtfulValuesWarnAtTheirLine) {
    const std::string pn = test_support::pn_example();
    const std::string pnPotential = "output/pn_junction_1d/sweep_001/potential.dat";
    const std::string diode = example("diode.in");
    const struct {
        const char* what;
        std::string input;
        std::string warning;
        std::string file;    // a file the run writes
        std::string example; // the shipped input it changes
    } cases[] = {
        {"two of three Miller indices", replaced(pn, "x_hkl = [1, 0, 0]", "x_hkl = [1, 0]"),
         "WARNING: item 'x_hkl' of group 'global/crystal_zb' in device.in, line 12 gives 2 of its 3 values, "
         "and "
         "the others keep what they held: [1, 0, 0] (Group::link)!\n",
         pnPotential, pn},
        {"a doping of 1e22 cm^-3", replaced(pn, "name = C conc = 1e17", "name = C conc = 1e22"),
         "WARNING: A doping of 1e+22 cm^-3 is more than 1e+21 cm^-3, about the highest density any dopant "
         "dissolves to; the solvers may not converge at it: item 'conc' = 1e+22 of group "
         "'structure/region/doping/constant' in device.in, line 46 (RegionG::DopingG)!\n",
         pnPotential, pn},
        {"a spacing larger than its interval",
         replaced(pn, "line { pos = 0 spacing = 1 }",
                  "line { pos = 0 spacing = 1 } line { pos = 0.5 spacing = 1 }"),
         "WARNING: A grid spacing that is not shorter than its interval leaves the interval without lines "
         "between its ends: item 'spacing' = 1 of group 'grid/xgrid/line' in device.in, line 27, on the "
         "interval from 0 to 0.5 nm (setGridFromInput)!\n",
         pnPotential, pn},
        {"a contact that no region names", pnContact(""),
         "WARNING: Contact 'p_side' (group 'contacts/charge_neutral' in device.in, line 33) is named by no "
         "region of the structure: a contact takes the cells of the regions whose group 'contact' names it; "
         "the run goes on without it (Contacts::setup)!\n",
         pnPotential, pn},
        {"the diode's swept contact named by no region",
         replaced(diode, "    region { line { x = [0, 100000] } contact { name = p } }\n", ""),
         "WARNING: Contact 'p' (group 'contacts/ohmic' in device.in, line 42) is named by no region of the "
         "structure: a contact takes the cells of the regions whose group 'contact' names it; the run goes "
         "on without it (Contacts::setup)!\n",
         "output/diode/iv_characteristics.dat", diode},
        // 13 unconverged Newton steps of the diode at exit code 0 before, without a word on the period.
        {"a period that joins the two contacts",
         replaced(pn, "grid {\n", "grid {\n    periodic { x = yes }\n"),
         "WARNING: The grid is periodic along x (item 'x' = yes of group 'grid/periodic' in device.in, line "
         "26), "
         "which joins contact 'p_side' at its start to contact 'n_side' at its end: they touch across the "
         "period, so that their biases meet within one cell, and the solvers may not converge "
         "(Simulator::setup)!\n",
         pnPotential, pn},
        {"the example itself", pn, "", pnPotential, pn},
    };
    const auto warnings = [](const std::string& out) {
        std::size_t n = 0;
        for (std::size_t at = out.find("WARNING"); at != std::string::npos; at = out.find("WARNING", at + 1))
            ++n;
        return n;
    };
    std::map<std::string, std::size_t> exampleWarnings;
    for (const auto& c : cases) {
        if (!exampleWarnings.contains(c.example)) {
            const auto dir = fresh_dir("doubtful");
            write_file(dir / "device.in", c.example);
            const auto r = runIn(dir, {"device.in"});
            ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
            exampleWarnings[c.example] = warnings(r.out);
            std::filesystem::remove_all(dir);
        }
        const auto dir = fresh_dir("doubtful");
        write_file(dir / "device.in", c.input);
        const auto r = runIn(dir, {"device.in"});
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
        if (c.warning.empty()) {
            EXPECT_FALSE(contains(r.out, "WARNING")) << c.what << "\n" << r.out;
        } else {
            EXPECT_TRUE(contains(r.out, c.warning)) << c.what << "\n" << r.out;
            EXPECT_EQ(warnings(r.out), exampleWarnings[c.example] + 1) << c.what << "\n" << r.out;
        }
        EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << c.what;
        std::filesystem::remove_all(dir);
    }
}

// Every pair of contacts that a period joins is named, along every periodic axis: before, the warning ended
// after the first pair, and a second pair or a second periodic axis went unwarned. Contacts a and b share the
// first x layer, c lies on the last one and spans y.
TEST(InputLimits, EveryPairOfContactsThatAPeriodJoinsIsWarnedOf) {
    const std::string input = "global {\n"
                              "    simulate2D {}\n"
                              "    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }\n"
                              "    temperature = 300     # K\n"
                              "    substrate { name = \"GaAs\" }\n"
                              "}\n"
                              "\n"
                              "run {\n"
                              "    solve_poisson {}\n"
                              "}\n"
                              "\n"
                              "output {\n"
                              "    directory = \"output/periodic\"\n"
                              "}\n"
                              "\n"
                              "grid {\n"
                              "    periodic { x = yes y = yes }\n"
                              "    xgrid {\n"
                              "        line { pos = 0 spacing = 1 }\n"
                              "        line { pos = 20 spacing = 1 }\n"
                              "    }\n"
                              "    ygrid {\n"
                              "        line { pos = 0 spacing = 1 }\n"
                              "        line { pos = 10 spacing = 1 }\n"
                              "    }\n"
                              "}\n"
                              "\n"
                              "contacts {\n"
                              "    charge_neutral { name = a bias = 0 }\n"
                              "    charge_neutral { name = b bias = 0 }\n"
                              "    charge_neutral { name = c bias = 0 }\n"
                              "}\n"
                              "\n"
                              "impurities {\n"
                              "    donor { name = Si degeneracy = 2 energy = 0.006 }\n"
                              "}\n"
                              "\n"
                              "structure {\n"
                              "    region {\n"
                              "        rectangle { x = [0, 20] y = [0, 10] }\n"
                              "        binary { name = \"GaAs\" }\n"
                              "        doping { constant { name = Si conc = 1e17 } }\n"
                              "    }\n"
                              "    region { rectangle { x = [0, 1] y = [0, 5] } contact { name = a } }\n"
                              "    region { rectangle { x = [0, 1] y = [5, 10] } contact { name = b } }\n"
                              "    region { rectangle { x = [19, 20] y = [0, 10] } contact { name = c } }\n"
                              "}\n"
                              "\n"
                              "classical {\n"
                              "    Gamma {}\n"
                              "}\n";
    const auto dir = fresh_dir("periodic_pairs");
    write_file(dir / "device.in", input);
    const auto r = runIn(dir, {"device.in"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string end =
        ": they touch across the period, so that their biases meet within one cell, and the "
        "solvers may not converge (Simulator::setup)!\n";
    EXPECT_TRUE(
        contains(r.out, "WARNING: The grid is periodic along x (item 'x' = yes of group 'grid/periodic' in "
                        "device.in, line 17), which joins contact 'a' at its start to contact 'c' at its "
                        "end and contact 'b' at its start to contact 'c' at its end" +
                            end))
        << r.out;
    EXPECT_TRUE(
        contains(r.out, "WARNING: The grid is periodic along y (item 'y' = yes of group 'grid/periodic' in "
                        "device.in, line 17), which joins contact 'a' at its start to contact 'b' at its "
                        "end, contact 'a' at its start to contact 'c' at its end and contact 'c' at its "
                        "start to contact 'b' at its end" +
                            end))
        << r.out;
    std::filesystem::remove_all(dir);
}

// A density floor above a tenth of the smallest doping lifts the minority carriers: the run goes on and
// warns, naming the item; the example's own floor does not warn.
TEST(InputLimits, DensityFloorNearTheDopingWarns) {
    const std::string warning = "WARNING: The density floor exceeds a tenth of the smallest doping of the "
                                "device, 1e+16 cm^-3: item 'minimum_density' = 1e+20 of group 'currents' in "
                                "device.in, line 83; the carrier densities are raised to it";
    for (const bool raised : {true, false}) {
        const auto dir = fresh_dir("density_floor");
        const std::string diode = example("diode.in");
        write_file(dir / "device.in",
                   raised ? replaced(diode, "minimum_density = 1e-6", "minimum_density = 1e20") : diode);
        const auto r = runIn(dir, {"device.in"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(contains(r.out, warning), raised) << r.out;
        EXPECT_EQ(contains(r.out, "WARNING: The density floor"), raised) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir / "output" / "diode" / "iv_characteristics.dat"));
        std::filesystem::remove_all(dir);
    }
}

// A section whose name holds separators and a way up writes its files beside the others, the separators
// turned into "_"; no file lands outside the output folder.
TEST(InputLimits, SectionNamesStayInTheOutputFolder) {
    const auto dir = fresh_dir("section_label");
    const auto run = dir / "a" / "b" / "c";
    std::filesystem::create_directories(run);
    write_file(run / "device.in",
               replaced(test_support::pn_example(), "directory = \"output/pn_junction_1d\"",
                        "directory = \"out\"\n"
                        "    section1D { name = \"a/../../../sect_escaped\" range_x = [100, 900] }\n"
                        "    section1D { name = \"..\\..\\back\" range_x = [100, 900] }"));
    const auto r = runIn(run, {"device.in"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> outside, escaped, back;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(entry.path(), run).generic_string();
        const std::string name = entry.path().filename().string();
        if (relative != "device.in" && relative.rfind("out/", 0) != 0) outside.push_back(relative);
        if (contains(name, "sect_escaped")) escaped.push_back(relative);
        if (contains(name, "back")) back.push_back(relative);
    }
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_FALSE(escaped.empty());
    for (const std::string& file : escaped)
        EXPECT_TRUE(contains(file, "_1d_a_.._.._.._sect_escaped.")) << file;
    EXPECT_TRUE(
        std::filesystem::exists(run / "out" / "sweep_000" / "potential_1d_a_.._.._.._sect_escaped.dat"));
    EXPECT_TRUE(std::filesystem::exists(run / "out" / "sweep_001" / "potential_1d_.._.._back.dat"));
    EXPECT_FALSE(back.empty());
    std::filesystem::remove_all(dir);
}

// "semquill pn.in -d" with a file named "-d": both files run, each in its own child, and the second is read
// as the file it is; with "-d" missing it is reported and the run fails after pn.in.
TEST(InputLimits, FileNamedLikeAnOptionIsProcessed) {
    const auto dir = fresh_dir("option_file");
    const std::string pn = test_support::pn_example();
    write_file(dir / "pn.in", pn);
    write_file(dir / "-d",
               replaced(pn, "directory = \"output/pn_junction_1d\"", "directory = \"output/dash\""));
    const auto both = runIn(dir, {"pn.in", "-d"});
    EXPECT_EQ(both.status, 0) << both.out;
    EXPECT_FALSE(contains(both.out, "Usage:")) << both.out;
    EXPECT_TRUE(contains(both.out, " PROCESSING FILE: pn.in\n")) << both.out;
    EXPECT_TRUE(contains(both.out, " PROCESSING FILE: ./-d\n")) << both.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "output" / "pn_junction_1d" / "sweep_001" / "potential.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "output" / "dash" / "sweep_001" / "potential.dat"));

    std::filesystem::remove(dir / "-d");
    const auto missing = runIn(dir, {"pn.in", "-d"});
    EXPECT_EQ(missing.status, 255) << missing.out;
    EXPECT_TRUE(contains(missing.out, " File '-d' not found or not suitable!\n")) << missing.out;
    EXPECT_TRUE(contains(missing.out, " PROCESSING FILE: pn.in\n")) << missing.out;
    std::filesystem::remove_all(dir);
}
