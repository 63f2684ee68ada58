// The optics run by the built program. A 50 nm GaAs line with synthesized states (an electron and a
// heavy-hole plane-wave pair, parabolic bands) against the closed forms of its transition strength, radiative
// lifetime and the absorption of a two-dimensional parabolic pair, over two bias steps; the selection
// settings on the same line; and the 8-band GaAs/Al(0.3)Ga(0.7)As well of the example against its absorption
// edge and the TE/TM selection of heavy and light holes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::numeric_rows;
using test_support::read_file;

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<double>>;
using Finished = test_support::SemquillRun;

Finished run(const std::string& name, const std::string& text, const std::string& outputFolder) {
    return test_support::runSemquillText("optics_" + name, text, outputFolder);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The value of column 1 of the row whose energy is E (spectra have a row every 1 meV).
double at(const Rows& rows, double E) {
    for (const auto& row : rows)
        if (std::abs(row[0] - E) < 1e-9) return row[1];
    ADD_FAILURE() << "no row at " << E;
    return NAN;
}

// 50 nm of GaAs, 101 points 0.5 nm apart (V = 50.5 nm), 8 bands: one electron and one heavy-hole pair of
// synthesized states, edges 1.5 and 0 eV, masses 0.067 and 0.35, TE light along y; refractive index
// sqrt(10.89) = 3.3 from the substrate's optical dielectric constant.
std::string syntheticLine(const std::string& optics, const std::string& bias = "0") {
    return "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
           "  substrate { name = \"GaAs\" } }\n"
           "run { solve_quantum {} calculate_optics {} }\noutput { directory = \"out\" }\n"
           "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 50 spacing = 0.5 } } }\n"
           "contacts { fermi { name = c bias = " +
           bias +
           " } }\n"
           "structure { region { line { x = [0, 50] } binary { name = \"GaAs\" } }\n"
           "  region { line { x = [0, 0.5] } contact { name = c } } }\n"
           "classical { Gamma {} HH {} LH {} }\n"
           "quantum { region { name = line x = [0, 50] no_density = yes\n"
           "  kp_8band { num_electrons = 2 num_holes = 2 } } }\n"
           "optics { name = line polarization { name = TE re = [0, 1, 0] } " +
           optics +
           "\n  test { synthesize { E = 2 HH = 2 CB_bandedge = 1.5 VB_bandedge = 0 E_mass = 0.067 "
           "HH_mass = 0.35 } } }\n";
}

const char* const TRANSITIONS_HEADER = "Energy [eV]\tFrom\tTo\tIntensity [eV]\t1/Radiative Rate [s]\n";

} // namespace

// The merged pair holds E_P / 2 = 14.4 eV (E_P = 28.8 eV); tau = 1 / (2 Gamma) with Gamma = (dE / hbar)
// 2 alpha E_P n / (3 m0 c^2). The absorption of the parabolic pair, alpha(E) = e^2 E_P (m_r / m0) /
// (4 eps0 V E hbar n c) = 2227.97 cm^-1 eV / E (m_r = 0.056235), from 1.5 eV on.
TEST(OpticsE2e, ClosedFormsOfASynthesizedLineInEveryBiasStep) {
    const auto f =
        run("closed_form",
            syntheticLine("output_transitions = yes output_components = yes", "[0, 0.1] steps = 1"), "out");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(
        contains(f.r.out, "   Integrating Im[Epsilon] for polarization TE ((0,0),(1,0),(0,0)) (nref=3.3)\n"));
    EXPECT_TRUE(contains(f.r.out, "Total Optics Calculation Time: "));
    for (const char* step : {"sweep_000", "sweep_001"}) {
        SCOPED_TRACE(step);
        const fs::path folder = f.folder / step;
        EXPECT_EQ(read_file(folder / "transitions_line_TE.dat"),
                  std::string(TRANSITIONS_HEADER) + "1.5\t1\t2\t14.4\t2.42484e-10\n");
        EXPECT_EQ(read_file(folder / "evs_line.dat"),
                  "Eigenvalue [eV]\tOccupation\tCharge [e]\n0\t0\t1\n1.5\t0\t-1\n");
        // One row per pair; the synthesized electron is pure s.
        const std::string components = read_file(folder / "componentk0_line.dat");
        EXPECT_EQ(components.substr(0, components.find('\n')), "index\ts\thh\tlh\tso");
        const Rows c = numeric_rows(folder / "componentk0_line.dat");
        ASSERT_EQ(c.size(), 2u);
        EXPECT_NEAR(c[1][1], 1.0, 1e-12);

        const Rows alpha = numeric_rows(folder / "absorption_line_TE.dat");
        ASSERT_EQ(alpha.size(), 2001u); // 0 .. 2 eV by 1 meV
        for (const auto& row : alpha)
            if (row[0] < 1.5 - 1e-9) {
                ASSERT_EQ(row[1], 0.0) << row[0];
            }
        for (double E : {1.6, 1.7, 1.9})
            EXPECT_NEAR(at(alpha, E) / (2227.97 / E), 1.0, 0.02) << E;
        const Rows imEpsilon = numeric_rows(folder / "imepsilon_line_TE.dat");
        EXPECT_NEAR(at(imEpsilon, 1.7) / 0.050201, 1.0, 0.02);
        // The only transition's own spectrum is the whole spectrum.
        const Rows own = numeric_rows(folder / "absorption_line_TE_1_2.dat");
        ASSERT_EQ(own.size(), alpha.size());
        EXPECT_EQ(at(own, 1.7), at(alpha, 1.7));
    }
}

// Without spin merging the two spin transitions appear on their own, each with half the strength and their
// sum unchanged; "interband" off leaves only equal charges (none here), "energy_allowed_only" off adds the
// downward transition; "intraband" off prints the limit up to which the k grid holds the transitions.
TEST(OpticsE2e, SelectionSettingsOnASynthesizedLine) {
    const auto reference = run("selection_reference", syntheticLine(""), "out");
    ASSERT_EQ(reference.r.status, 0) << reference.r.out;
    const double alpha = at(reference.rows("absorption_line_TE.dat"), 1.7);
    EXPECT_FALSE(contains(reference.r.out, "Integration reliable up to"));
    const struct {
        const char* settings;
        std::vector<std::vector<double>> rows; // energy, from, to, intensity
        double absorption;                     // relative to the reference at 1.7 eV
    } cases[] = {
        {"spin_degeneracy = no", {{1.5, 1, 3, 14.4}, {1.5, 2, 4, 14.4}}, 1.0},
        {"interband = no", {}, 0.0},
        {"energy_allowed_only = no", {{1.5, 1, 2, 14.4}, {-1.5, 2, 1, 14.4}}, 1.0},
        {"intraband = no", {{1.5, 1, 2, 14.4}}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const auto f =
            run("selection", syntheticLine(std::string("output_transitions = yes ") + c.settings), "out");
        ASSERT_EQ(f.r.status, 0) << f.r.out;
        const std::string table = f.text("transitions_line_TE.dat");
        EXPECT_EQ(table.substr(0, table.find('\n') + 1), TRANSITIONS_HEADER);
        const Rows rows = f.rows("transitions_line_TE.dat");
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t n = 0; n < rows.size(); ++n)
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(rows[n][k], c.rows[n][k], 1e-9) << n << " " << k;
        EXPECT_NEAR(at(f.rows("absorption_line_TE.dat"), 1.7), c.absorption * alpha, 1e-9 * alpha);
        EXPECT_EQ(contains(f.r.out, "   Integration reliable up to "),
                  std::string(c.settings) == "intraband = no");
    }
}

// An independent 8-band finite-difference solution of the same well gives e1 - hh1 = 1.4633 eV at k = 0.
// TE light is absorbed from that edge on; TM light, which does not couple heavy holes at k = 0, only weakly
// until the light-hole edge, where it exceeds TE (TM/TE of the light-hole step 4 in the bulk limit).
TEST(OpticsE2e, QuantumWellAbsorptionEdgeAndPolarizations) {
    const auto f = run("well", read_file(SEMQUILL_EXAMPLES_DIR "/semquill/optics_qw_kp8_1d.in"),
                       "output/optics_qw_kp8_1d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const Rows E = f.rows("evs_well.dat");
    ASSERT_EQ(E.size(), 4u); // hh2, lh1, hh1, e1
    EXPECT_EQ(E[2][2], 1);
    EXPECT_EQ(E[3][2], -1);
    const double edge = E[3][0] - E[2][0], lightEdge = E[3][0] - E[1][0];
    EXPECT_NEAR(edge, 1.4633, 0.0015);
    const Rows te = f.rows("absorption_well_TE.dat"), tm = f.rows("absorption_well_TM.dat");
    ASSERT_EQ(te.size(), tm.size());
    const double te10 = at(te, std::round((edge + 0.010) * 1000) / 1000);
    ASSERT_GT(te10, 0);
    for (std::size_t n = 0; n < te.size(); ++n) {
        const double x = te[n][0];
        if (x < edge - 0.003) {
            EXPECT_EQ(te[n][1], 0.0) << x;
        }
        if (x > edge + 0.003 && x < edge + 0.1) {
            EXPECT_GT(te[n][1], 0.2 * te10) << x;
        }
        // TM rises from zero at the heavy-hole edge.
        if (x > edge && x < edge + 0.002) {
            EXPECT_LT(tm[n][1], 0.05 * te[n][1]) << x;
        }
    }
    const double above = std::round((lightEdge + 0.002) * 1000) / 1000;
    EXPECT_GT(at(tm, above), at(te, above));
    // The transitions at k = 0: hh1 -> e1 (pairs 3 -> 4) in TE, lh1 -> e1 (2 -> 4) in both.
    const Rows teTransitions = f.rows("transitions_well_TE.dat"),
               tmTransitions = f.rows("transitions_well_TM.dat");
    auto strength = [](const Rows& rows, int from, int to) {
        for (const auto& row : rows)
            if (row[1] == from && row[2] == to) return row[3];
        return -1.0;
    };
    EXPECT_NEAR(strength(teTransitions, 3, 4) / 14.4, 1.0, 0.05);
    EXPECT_LT(strength(tmTransitions, 3, 4), 1e-5);
    EXPECT_NEAR(strength(tmTransitions, 2, 4) / strength(teTransitions, 2, 4), 4.0, 0.6);
}

// A single-band dot: every transition is a Gaussian line whose area is W = pi (hbar^2 / m0) S g / (2 eps0
// dE^2 V) with the spin factor g = 2 of a single band, F = 1 ("occupation_ignore") and V = 11^3 nm^3 (11
// lines 1 nm apart per direction).
TEST(OpticsE2e, DotLinesCarryTheirWeight) {
    const std::string text =
        "global { simulate3D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
        "  substrate { name = \"GaAs\" } }\n"
        "run { solve_quantum {} calculate_optics {} }\noutput { directory = \"out\" }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } }\n"
        "  ygrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } }\n"
        "  zgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
        "contacts { fermi { name = c bias = 0 } }\n"
        "structure { region { everywhere {} binary { name = \"GaAs\" } }\n"
        "  region { cuboid { x = [0, 1] y = [0, 1] z = [0, 1] } contact { name = c } } }\n"
        "classical { Gamma {} }\n"
        "quantum { region { name = dot x = [0, 10] y = [0, 10] z = [0, 10]\n"
        "  boundary { x = dirichlet y = dirichlet z = dirichlet } Gamma { num_ev = 4 } } }\n"
        "optics { name = dot energy_max = 0.5 output_transitions = yes occupation_ignore = yes\n"
        "  polarization { name = X re = [1, 0, 0] } }\n";
    const auto f = run("dot", text, "out");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out,
                         "   Sorry, only C1 symmetry is currently supported for single band calculations.\n"
                         "\n   Summing Im[Epsilon] for polarization X ((1,0),(0,0),(0,0))\n"));
    const Rows transitions = f.rows("transitions_dot_X.dat");
    ASSERT_FALSE(transitions.empty());
    // hbar^2 / m0 in eV nm^2 and eps0 in e^2 / (eV nm), CODATA 2002.
    const double h2m = 2 * 0.0380998208, eps0 = 8.854187817e-12 / (1.60217653e-19 * 1e9),
                 pi = std::acos(-1.0);
    for (const auto& t : transitions) {
        SCOPED_TRACE(std::to_string(int(t[1])) + " -> " + std::to_string(int(t[2])));
        const Rows line =
            f.rows("imepsilon_dot_X_" + std::to_string(int(t[1])) + "_" + std::to_string(int(t[2])) + ".dat");
        double area = 0, peak = 0, where = 0;
        for (const auto& row : line) {
            area += row[1] * 0.001;
            if (row[1] > peak) {
                peak = row[1];
                where = row[0];
            }
        }
        const double W = pi * h2m * t[3] * 2 / (2 * eps0 * t[0] * t[0] * 1331);
        EXPECT_NEAR(area / W, 1.0, 1e-4);
        EXPECT_NEAR(where, t[0], 0.0005);
    }
}

// The optics solves the states it needs itself: without the quantum solve of the run (a classical device)
// it still finds the well's states and writes its spectra. Before, the materials of the cells were
// released before the optics read them, and the run ended in a segmentation fault.
TEST(OpticsE2e, OpticsWithoutTheQuantumSolveOfTheRun) {
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/optics_qw_kp8_1d.in");
    const std::string solve = "    solve_quantum {}\n";
    const auto at = text.find(solve);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, solve.size());
    const auto f = run("classical_well", text, "output/optics_qw_kp8_1d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_EQ(f.rows("evs_well.dat").size(), 4u);
    EXPECT_FALSE(f.rows("absorption_well_TE.dat").empty());
}

// The example's line all of GaAs and without its Dirichlet boundary: its hole pairs 2 and 3 are degenerate.
// A transition between equal energies emits no light and is not listed; before, its lifetime was written
// as "inf".
TEST(OpticsE2e, DegenerateStatesListNoTransition) {
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/optics_qw_kp8_1d.in");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"boundary { x = dirichlet }", ""},
                                   {"alloy_x = 0.3", "alloy_x = 0"}}) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    const auto f = run("degenerate_pairs", text, "output/optics_qw_kp8_1d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    for (const char* name : {"transitions_well_TE.dat", "transitions_well_TM.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(f.folder / name).find("inf"), std::string::npos);
        const Rows rows = f.rows(name);
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows) {
            EXPECT_NE(row[0], 0.0) << row[1] << " -> " << row[2];
            EXPECT_TRUE(std::isfinite(row[4])) << row[1] << " -> " << row[2];
        }
    }
}

// Result files that cannot be written end the run with exit code -1 and name them in its last lines, after
// each writer's own line (the run goes on after that line, as before). Under a file-size limit of 2 KiB the
// four spectra of the synthesized line are cut (EFBIG) and removed; a file that is a link to /dev/full takes
// every write with ENOSPC, as a full disk does. Before, such runs ended with exit code 0.
TEST(OpticsE2e, ResultFilesThatCannotBeWrittenFailTheRun) {
    const struct {
        const char* linked; // linked to /dev/full, or none
        unsigned long fileSize;
        std::vector<std::string> lines;  // printed in the run, each once
        std::vector<std::string> listed; // the files of the last lines
    } cases[] = {
        {nullptr,
         2048,
         {"OpticsOutput::outputHistogram(): Could not write file 'out/imepsilon_line_TE.dat'",
          "OpticsOutput::outputHistogram(): Could not write file 'out/absorption_line_TE.dat'",
          "OpticsOutput::outputHistogram(): Could not write file 'out/imepsilon_line_TE_1_2.dat'",
          "OpticsOutput::outputHistogram(): Could not write file 'out/absorption_line_TE_1_2.dat'"},
         {"out/imepsilon_line_TE_1_2.dat", "out/absorption_line_TE_1_2.dat", "out/imepsilon_line_TE.dat",
          "out/absorption_line_TE.dat"}},
        {"wf_spectrum_line_kp8.dat",
         0,
         {"WARNING: Could not write file 'out/wf_spectrum_line_kp8.dat'!"},
         {"out/wf_spectrum_line_kp8.dat"}},
        {"evs_line.dat",
         0,
         {"Optics::outputEigenvalueSpectrum(): Could not write file 'out/evs_line.dat'"},
         {"out/evs_line.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked ? c.linked : "file-size limit");
        if (c.linked && !fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
        const fs::path dir = test_support::fresh_dir("optics_unwritten");
        test_support::write_file(dir / "run.in", syntheticLine("output_transitions = yes"));
        if (c.linked) {
            fs::create_directories(dir / "out");
            fs::create_symlink("/dev/full", dir / "out" / c.linked);
        }
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        o.file_size_bytes = c.fileSize;
        const auto r = test_support::run_program(SEMQUILL_EXE, {"run.in"}, o);
        EXPECT_EQ(r.status, 255) << r.out;
        for (const std::string& line : c.lines)
            EXPECT_EQ(test_support::count_of(r.out, line + "\n"), 1u) << line << "\n" << r.out;
        std::vector<std::string> last{"ERROR: The run could not write " + std::to_string(c.listed.size()) +
                                      (c.listed.size() == 1 ? " result file" : " result files") +
                                      "; its results are incomplete:"};
        for (const std::string& file : c.listed)
            last.push_back("  " + file);
        EXPECT_EQ(test_support::tail(r.out, last.size()), last) << r.out;
        for (const std::string& file : c.listed) {
            if (!c.linked) {
                EXPECT_FALSE(fs::exists(dir / file)) << file;
            }
        }
        EXPECT_TRUE(fs::exists(dir / "out" / "transitions_line_TE.dat"));
        test_support::remove_scratch_dir(dir);
    }
}
