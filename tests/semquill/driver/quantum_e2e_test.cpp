// Quantum regions through the built program: the subgrid line of the set-up, the solves of a bias step with
// their banners and band-gap reports, and the set-up errors of band groups, each with the exit code of a
// fatal stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.hpp"
#include "sq3_golden.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::write_file;

namespace {

// A tunnel junction: 30 nm of GaAs with 1e20 cm^-3 acceptors against 30 nm with 1e20 cm^-3 donors, whose
// valence-band maximum on the p side lies above the conduction-band minimum on the n side.
std::string junction(const std::string& quantum, const std::string& classical = "Gamma {} HH {} LH {}") {
    return "global { simulate1D {} crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n"
           "run { solve_poisson {} solve_quantum {} }\n"
           "output { directory = \"out\" }\n"
           "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 60 spacing = 0.5 } } }\n"
           "contacts { charge_neutral { name = p bias = 0 } charge_neutral { name = n bias = 0 } }\n"
           "impurities { acceptor { name = C degeneracy = 4 energy = 0.026 } "
           "donor { name = Si degeneracy = 2 energy = 0.006 } }\n"
           "structure {\n"
           "  region { line { x = [0, 30] } binary { name = \"GaAs\" } doping { constant { name = C conc = "
           "1e20 } } }\n"
           "  region { line { x = [30, 60] } binary { name = \"GaAs\" } doping { constant { name = Si conc = "
           "1e20 } } }\n"
           "  region { line { x = [0, 1] } contact { name = p } }\n"
           "  region { line { x = [59, 60] } contact { name = n } } }\n"
           "classical { " +
           classical + " }\nquantum { " + quantum + " }\n";
}

test_support::run_result run(const std::string& name, const std::string& text) {
    const auto dir = fresh_dir(name);
    write_file(dir / "q.in", text);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    return test_support::run_program(SEMQUILL_EXE, {"q.in"}, o);
}

std::string lastLines(const std::string& out, std::size_t n) {
    const auto lines = lines_of(out);
    std::string text;
    for (std::size_t i = lines.size() - std::min(n, lines.size()); i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A region without band groups is cut and solved in every bias step: its subgrid line at set-up, then the
// three solves of the step (with density, without density, dispersion), of which the first reports the band
// edges, here overlapping, and the run goes on to its end. It solves no states, and the run says so once,
// naming the region and its line.
TEST(QuantumRun, RegionSolvesInEveryStep) {
    const auto r = run("quantum_run_region", junction("region { name = junction x = [10, 50] }"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string none =
        "WARNING: Quantum region 'junction', group 'quantum/region' in q.in, line 13, gives no "
        "band group (Gamma, X, Delta, L, HH, LH, SO, kp_6band or kp_8band) and solves "
        "nothing (QuantumRegionIn::doPrepare)!\n";
    EXPECT_EQ(test_support::count_of(r.out, none), 1u) << r.out;
    EXPECT_EQ(test_support::count_of(r.out, "gives no band group"), 1u) << r.out;
    EXPECT_TRUE(contains(r.out, "\n\n***** Quantum Subgrid ******     Gridsize: 81 * 1 * 1 = 81\n")) << r.out;
    const std::string banner = "\n*----  SOLVING QUANTUM MECHANICS *---";
    const auto first = r.out.find(banner + " (and calculate density)\n\nvalence band maximum: ");
    ASSERT_NE(first, std::string::npos) << r.out;
    const auto warning = r.out.find("\nWARNING: Quantum region has no energy gap !!\n\n", first);
    const auto second = r.out.find(banner + " (quantum regions without density only)\n\n" + banner +
                                       " (determine k-dispersion only)\n\n",
                                   first);
    EXPECT_NE(warning, std::string::npos) << r.out;
    EXPECT_NE(second, std::string::npos) << r.out;
    EXPECT_LT(warning, second);
    EXPECT_TRUE(contains(r.out, "conduction band minimum: ")) << r.out;
    EXPECT_TRUE(contains(lastLines(r.out, 8), " DONE.")) << r.out;
}

// The set-up errors of band groups end the run with the fatal exit code.
TEST(QuantumRun, BandGroupErrors) {
    const struct {
        const char* name;
        std::string text;
        const char* last;
    } cases[] = {
        {"quantum_run_kp8", junction("region { name = well x = [10, 50] kp_8band { num_ev = 8 } }"),
         "ERROR: Density calculation for quantum region 'well' requires k space integration for "
         "kp-8-band!\n"},
        {"quantum_run_band",
         junction("region { name = well x = [10, 50] Gamma { num_ev = 2 } }", "HH {} LH {}"),
         "ERROR: Band structure incompatible with quantum solver (QuantumSolver::QuantumSolver)!\nThe group "
         "'quantum/region/Gamma' in q.in, line 13 solves a band that the section 'classical' does not "
         "give.\n"},
        {"quantum_run_states", junction("region { name = well x = [10, 50] Gamma { } }"),
         "ERROR: Quantum solver 'well_gamma' has no states to solve: num_ev (or num_electrons and num_holes) "
         "must be positive (QuantumSolverTemplate::setup)!\nThe count is the default 'num_ev' = 0 of group "
         "'quantum/region/Gamma' in q.in, line 13.\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.name, c.text);
        EXPECT_EQ(r.status, 255) << c.name;
        const std::string last = std::string(c.last) + "Terminating program !!\n";
        ASSERT_GE(r.out.size(), last.size()) << c.name;
        EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << c.name << r.out;
        EXPECT_TRUE(contains(r.out, "***** Quantum Subgrid ******     Gridsize: 81 * 1 * 1 = 81\n"))
            << c.name;
        EXPECT_FALSE(contains(r.out, "gives no band group")) << c.name;
    }
}
