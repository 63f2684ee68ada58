// Inputs that silently built another device, or stopped far from their cause, by runs of the built program
// on shipped examples with one edit: an optics energy range without an energy (before, the quantum solves ran
// and the spectra stopped on an array of negative size), SRH lifetimes of 0 or below (before, a negative
// tau_n ran to exit 0 with 7.6 times the diode's current), grid lines typed out of order, a doped region
// that holds no cell of the grid, and quantum regions that overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"
#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::read_file;
using test_support::replaced;

namespace {

std::string example(const std::string& name) {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/" + name);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

std::string ending(const std::string& text) {
    return text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
}

test_support::SemquillRun run(const std::string& name, const std::string& text) {
    return test_support::runSemquillText("input_geometry_" + name, text, "output");
}

// A range whose energy_max lies below its energy_min, or below 0 where only allowed energies count, stops
// before the quantum solves, naming both items and their lines; a range of one energy runs.
TEST(InputGeometry, OpticsRangeWithoutAnEnergyStopsBeforeTheQuantumSolves) {
    const std::string well = example("optics_qw_kp8_1d.in");
    const struct {
        const char* name;
        std::string from, to, message;
    } rows[] = {
        {"reversed", "energy_max = 1.7", "energy_max = 1.2",
         "ERROR: The energy range of the optics is empty: item 'energy_max' = 1.2 of group 'optics' in "
         "run.in, "
         "line 82 lies below item 'energy_min' = 1.4 of group 'optics' in run.in, line 81 "
         "(Optics::checkSpectrumSize)!"},
        {"below_by_a_step_and_a_half", "energy_max = 1.7", "energy_max = 1.3985",
         "ERROR: The energy range of the optics is empty: item 'energy_max' = 1.3985 of group 'optics' in "
         "run.in, "
         "line 82 lies below item 'energy_min' = 1.4 of group 'optics' in run.in, line 81 "
         "(Optics::checkSpectrumSize)!"},
        {"below_zero", "energy_min = 1.4\n    energy_max = 1.7", "energy_min = -0.5\n    energy_max = -0.2",
         "ERROR: The energy range of the optics is empty: item 'energy_max' = -0.2 of group 'optics' in "
         "run.in, "
         "line 82 lies below 0 eV, where energy_allowed_only takes the spectra from (item 'energy_min' = "
         "-0.5 of "
         "group 'optics' in run.in, line 81) (Optics::checkSpectrumSize)!"},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const auto r = run(std::string("optics_") + c.name, replaced(well, c.from, c.to));
        EXPECT_NE(r.r.status, 0);
        EXPECT_TRUE(contains(r.r.out, c.message)) << ending(r.r.out);
        EXPECT_FALSE(contains(r.r.out, "SOLVING QUANTUM MECHANICS")) << ending(r.r.out);
        EXPECT_FALSE(contains(r.r.out, "ArrayDefinition::init()"));
    }
    const auto one = run("optics_one_energy", replaced(well, "energy_max = 1.7", "energy_max = 1.4"));
    EXPECT_EQ(one.r.status, 0) << ending(one.r.out);
}

// A lifetime of 0 or below is refused as the other program refuses it, naming the item and its line in the
// database; the shipped lifetimes run (the diode's first bias step).
TEST(InputGeometry, SrhLifetimesOfZeroOrBelowAreRefused) {
    const std::string zb = read_file(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    const std::string si = "SRH { tau_n = 3.95e-4  nref_n = 7.1e15  tau_p = 3.95e-4  nref_p = 7.1e15 }";
    const std::string diode = replaced(replaced(example("diode.in"), "substrate { name = \"Si\" }",
                                                "substrate { name = \"Si\" }\n    database = \"db.in\""),
                                       "bias = [0, 0.5] steps = 20", "bias = 0");
    const auto lines = test_support::lines_of(zb);
    const auto at =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return contains(l, si); });
    ASSERT_NE(at, lines.end());
    const std::string line = std::to_string(at - lines.begin() + 1);
    const struct {
        const char* name;
        std::string srh, message;
    } rows[] = {
        {"tau_n_negative", "SRH { tau_n = -1e-6  nref_n = 7.1e15  tau_p = 3.95e-4  nref_p = 7.1e15 }",
         "ERROR: The SRH lifetime tau_n of material 'Si' is -1e-06, but it must be positive: material 'Si', "
         "item "
         "'tau_n' = -1e-06 of group 'binary_zb/recombination/SRH' in "},
        {"tau_n_zero", "SRH { tau_n = 0  nref_n = 7.1e15  tau_p = 3.95e-4  nref_p = 7.1e15 }",
         "ERROR: The SRH lifetime tau_n of material 'Si' is 0, but it must be positive"},
        {"tau_p_negative", "SRH { tau_n = 3.95e-4  nref_n = 7.1e15  tau_p = -1e-6  nref_p = 7.1e15 }",
         "ERROR: The SRH lifetime tau_p of material 'Si' is -1e-06, but it must be positive"},
        {"shipped", si, ""},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const auto dir = test_support::fresh_dir(std::string("input_geometry_srh_") + c.name);
        test_support::write_file(dir / "db.in", replaced(zb, si, c.srh));
        test_support::write_file(dir / "run.in", diode);
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        const auto r = test_support::run_program(SEMQUILL_EXE, {"run.in"}, o);
        if (c.message.empty()) {
            EXPECT_EQ(r.status, 0) << ending(r.out);
            continue;
        }
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(contains(r.out, c.message)) << ending(r.out);
        EXPECT_TRUE(contains(r.out, "db.in, line " + line + " (Currents::planRecombination)!"))
            << ending(r.out);
    }
}

// Lines typed out of order are taken sorted, as before, and said once with the line that does not ascend
// and the span the grid then has; lines in order say nothing.
TEST(InputGeometry, GridLinesOutOfOrderAreSaidWithTheirLine) {
    const std::string well = example("quantum_well_1d.in");
    const auto swapped = run("grid_swapped", replaced(well,
                                                      "line { pos = $barrier spacing = 0.1 }\n"
                                                      "        line { pos = $barrier + $well spacing = 0.1 }",
                                                      "line { pos = $barrier + $well spacing = 0.1 }\n"
                                                      "        line { pos = $barrier spacing = 0.1 }"));
    EXPECT_EQ(swapped.r.status, 0) << ending(swapped.r.out);
    const std::string warning =
        "WARNING: The grid lines along x do not ascend: item 'pos' = 20 of group 'grid/xgrid/line' in "
        "run.in, "
        "line 32 follows item 'pos' = 30 of group 'grid/xgrid/line' in run.in, line 31. The lines are taken "
        "sorted by position: the grid along x spans 0 to 50 nm (GridLinesIn::doPrepare).";
    EXPECT_EQ(count(swapped.r.out, warning), 1u) << swapped.r.out.substr(0, 3000);
    const auto cut = run("grid_cut", replaced(well, "line { pos = $device spacing = 0.5 }",
                                              "line { pos = 15 spacing = 0.5 }"));
    EXPECT_TRUE(contains(cut.r.out,
                         "item 'pos' = 15 of group 'grid/xgrid/line' in run.in, line 33 follows item "
                         "'pos' = 30 of group 'grid/xgrid/line' in run.in, line 32. The lines are "
                         "taken sorted by position: the grid along x spans 0 to 30 nm"))
        << cut.r.out.substr(0, 3000);
    const auto shipped = run("grid_shipped", well);
    EXPECT_FALSE(contains(shipped.r.out, "do not ascend"));
}

// A doped region that holds no cell centre dopes nothing: said once, naming the region and its doping; a
// region partly outside the device dopes its cells inside and says nothing, and so do a region of doping
// alone inside the device and one of a material alone outside it.
TEST(InputGeometry, DopedRegionsOutsideTheGridAreSaid) {
    const std::string pn = example("pn_junction_1d.in");
    const std::string material = "region { line { x = [$junction, $length] } binary { name = \"GaAs\" } }\n"
                                 "    region { line { x = [0, 1] } contact { name = p_side } }";
    const struct {
        const char* name;
        std::string x;
        bool said;
    } rows[] = {
        {"outside", "line { x = [$length + 100, $length + 200] }", true},
        {"no_width", "line { x = [$junction, $junction] }", true},
        {"partly_outside", "line { x = [$junction, $length + 100] }", false},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        std::string text = replaced(pn, "line { x = [$junction, $length] }", c.x);
        text = replaced(text, "region { line { x = [0, 1] } contact { name = p_side } }", material);
        const auto r = run(std::string("doping_") + c.name, text);
        EXPECT_EQ(r.r.status, 0) << ending(r.r.out);
        const std::string warning =
            "WARNING: The region group 'structure/region' in run.in, line 48 holds no cell centre of the "
            "grid: it "
            "lies outside the device, between two grid lines or has no width, so its doping (item 'conc' = "
            "1e+17 of group 'structure/region/doping/constant' in run.in, line 51) dopes nothing "
            "(Structure::build)!";
        EXPECT_EQ(count(r.r.out, "holds no cell centre of the grid"), c.said ? 1u : 0u)
            << r.r.out.substr(0, 3000);
        if (c.said) {
            EXPECT_TRUE(contains(r.r.out, warning)) << r.r.out.substr(0, 3000);
        }
    }
    // A region of doping alone inside the device, and one of a material alone outside it: nothing is said.
    for (const char* extra :
         {"region { line { x = [600, 700] } doping { constant { name = Si conc = 1e16 } } }",
          "region { line { x = [$length + 100, $length + 200] } binary { name = \"GaAs\" } }"}) {
        SCOPED_TRACE(extra);
        const auto r = run(
            "doping_extra",
            replaced(pn, "region { line { x = [0, 1] } contact { name = p_side } }",
                     std::string(extra) + "\n    region { line { x = [0, 1] } contact { name = p_side } }"));
        EXPECT_EQ(r.r.status, 0) << ending(r.r.out);
        EXPECT_FALSE(contains(r.r.out, "holds no cell centre of the grid")) << r.r.out.substr(0, 3000);
    }
}

// Two quantum regions that solve the same band and overlap both add their density there: said once, naming
// both extents; regions that only touch, or of which one adds no density, say nothing.
TEST(InputGeometry, OverlappingQuantumRegionsAreSaidOnce) {
    const std::string well = example("quantum_well_1d.in");
    const auto second = [&](const std::string& x, const std::string& extra) {
        return replaced(
            well, "        output_wavefunctions { max_num = 4 }\n    }",
            "        output_wavefunctions { max_num = 4 }\n    }\n    region {\n        name = well2\n"
            "        x = " +
                x + "\n        boundary { x = dirichlet }\n" + extra + "        Gamma { num_ev = 2 }\n    }");
    };
    const struct {
        const char* name;
        std::string x, extra;
        bool said;
    } rows[] = {
        {"overlap", "[20, 40]", "", true},
        {"touch", "[35, 45]", "", false},
        {"no_density", "[20, 40]", "        no_density = yes\n", false},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.name);
        const auto r = run(std::string("quantum_") + c.name, second(c.x, c.extra));
        EXPECT_EQ(r.r.status, 0) << ending(r.r.out);
        EXPECT_EQ(count(r.r.out, "overlap, and both solve"), c.said ? 1u : 0u) << r.r.out.substr(0, 4000);
        if (c.said) {
            EXPECT_TRUE(contains(
                r.r.out, "WARNING: The extents of quantum region 'well' (item 'x' = [15, 35] of group "
                         "'quantum/region' in run.in, line 85) and quantum region 'well2' (item 'x' = "
                         "[20, 40] of group 'quantum/region' in run.in, line 94) overlap, and both solve "
                         "Gamma: where they overlap, the density of that band is the sum of both "
                         "regions' (QuantumIn::doPrepare)!"))
                << r.r.out.substr(0, 4000);
        }
    }
}

} // namespace
