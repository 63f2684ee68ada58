// Inputs at the limits of what a run can hold, through the built program: a temperature of 0 K, indices,
// step, state and point counts and grids that do not fit the program's integers, memory or time stop at
// once with exit code -1 and a message that names the item, its value and where it stands, before any
// result is written; a loop that may not iterate runs through and ends as not converged. Section names that
// hold a path write their files in the output folder all the same, and a file named like an option is
// processed as a file.
#include <gtest/gtest.h>

#include <filesystem>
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
    options.timeout_seconds = 60;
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

} // namespace

TEST(InputLimits, EachStopsAtOnceNamingItsItem) {
    const std::string pn = test_support::pn_example();
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> message; // parts of the output, in this order
        bool writesResults;
        // Run under a 4 GiB address space (not in a sanitized build, whose shadow memory needs more).
        bool fourGiB = false;
    } cases[] = {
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
          "GiB) of the address-space limit of this process; at most 2147483 points fit; most of them come "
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
          "'optics' in device.in, line 82 and item 'energy_resolution' = 0.001 of group 'optics' in "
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
          "GiB) of the address-space limit of this process; at most 3579139 points fit; most of them come "
          "from "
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
          "components each: more than the 169 eigenvalues of its Hamiltonian (points x components); at most "
          "169 states fit (QuantumSolver::checkStateMemory)!\n"},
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
    for (const auto& c : cases) {
        if (c.fourGiB && test_support::sanitized_build) continue;
        const auto dir = fresh_dir("input_limits");
        write_file(dir / "device.in", c.input);
        const auto r = runIn(dir, {"device.in"}, c.fourGiB ? 4ul << 30 : 0);
        EXPECT_EQ(r.status, 255) << c.what << "\n" << r.out;
        EXPECT_LT(r.seconds, 2.0) << c.what;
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
