// The strain examples run by the built program, against numbers computed independently from the database
// values: In(0.2)Ga(0.8)As on GaAs(001) (a = 5.73426 A, c11 = 114.338 and c12 = 54.332 GPa, eps_par =
// (5.65325 - 5.73426) / 5.73426 = -1.412737 %, eps_perp = -2 c12/c11 eps_par = +1.342630 %; band-edge shifts
// from a_c = -6.752, a_v = 1.128, b = -1.96, Delta_SO = 0.3268 eV) and the GaN / 5 nm Al(0.3)Ga(0.7)N / GaN
// barrier along [0001] (eps_a = +0.729650 %, P_pz = -0.011445, P_sp = -0.04681 C/m^2, sigma = +0.024255 C/m^2
// = 1.5139e13 e/cm^2, barrier field sigma / (eps0 8.78) = 3120.0 kV/cm, 1647.8 kV/cm from P_sp alone); and
// the runs that must stop or report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "run_program.hpp"
#include "semquill_text_run.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::numeric_rows;
using test_support::read_file;
using test_support::replaced;
using test_support::write_file;

namespace {

using Rows = std::vector<std::vector<double>>;

struct Finished {
    test_support::run_result r;
    std::filesystem::path folder;
    Rows rows(const std::string& name) const { return numeric_rows(folder / (name + ".dat")); }
};

std::string example(const std::string& name) {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/" + name + ".in");
}

// Runs text as the input file in a fresh folder; extra files are written beside it first.
Finished run(const std::string& name, const std::string& text, const std::string& outputFolder,
             const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    const auto dir = fresh_dir("strain_e2e_" + name);
    write_file(dir / "run.in", text);
    for (const auto& [file, content] : extra)
        write_file(dir / file, content);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 120;
    return {test_support::run_program(SEMQUILL_EXE, {"run.in"}, o), dir / "output" / outputFolder};
}

bool inLayer(double x) {
    return x > 20 && x < 30;
}

// The value of column k at position x of a band-edge file.
double at(const Rows& rows, double x, std::size_t k = 1) {
    for (const auto& row : rows)
        if (std::abs(row[0] - x) < 1e-9) return row[k];
    ADD_FAILURE() << "no row at " << x;
    return NAN;
}

} // namespace

// The InGaAs example as shipped (both models, the minimisation last), and with each model alone: the strain
// inside the layer in crystal and simulation axes and its trace, none in the GaAs, no polarization charge
// along [001]; the printed progress lines and the strain timer.
TEST(StrainExamples, InGaAsOnGaAs001) {
    const std::string shipped = example("ingaas_strain_1d");
    const struct {
        std::string name, text;
        std::vector<std::string> lines, absent;
        double tolerance;
    } cases[] = {
        {"both",
         shipped,
         {"Calculating pseudomorphic strain...", "Performing strain minimization..."},
         {},
         1e-4},
        {"pseudomorphic",
         replaced(shipped, "    minimized_strain {}\n", ""),
         {"Calculating pseudomorphic strain..."},
         {"Performing strain minimization..."},
         1e-6},
        {"minimized",
         replaced(shipped, "    pseudomorphic_strain {}\n", ""),
         {"Performing strain minimization..."},
         {"Calculating pseudomorphic strain..."},
         1e-4},
    };
    for (const auto& c : cases) {
        const Finished out = run(c.name, c.text, "ingaas_strain_1d");
        ASSERT_EQ(out.r.status, 0) << out.r.out;
        for (const std::string& line : c.lines)
            EXPECT_NE(out.r.out.find("\n" + line + "\n"), std::string::npos) << c.name << ": " << line;
        for (const std::string& line : c.absent)
            EXPECT_EQ(out.r.out.find(line), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(out.r.out.find("\nTotal Strain Solution Time: "), std::string::npos) << out.r.out;
        const Rows crystal = out.rows("strain_crystal"), simulation = out.rows("strain_simulation"),
                   trace = out.rows("hydrostatic_strain"), charge = out.rows("density_polarization_charge");
        ASSERT_EQ(crystal.size(), 100u) << c.name;
        ASSERT_EQ(simulation.size(), crystal.size());
        ASSERT_EQ(trace.size(), crystal.size());
        auto near = [&](double got, double want) {
            return std::abs(got - want) <= c.tolerance * std::abs(want) + (want == 0 ? 1e-8 : 0);
        };
        for (std::size_t i = 0; i < crystal.size(); ++i) {
            const bool layer = inLayer(crystal[i][0]);
            const double par = layer ? -1.412737 : 0, perp = layer ? 1.342630 : 0;
            const std::vector<double> wantCrystal = {par, 0, par, 0, 0, perp};
            const std::vector<double> wantSimulation = {perp, 0, par, 0, 0, par};
            for (int k = 0; k < 6; ++k) {
                EXPECT_TRUE(near(crystal[i][k + 1], wantCrystal[k]))
                    << c.name << " x = " << crystal[i][0] << " " << k << ": " << crystal[i][k + 1];
                EXPECT_TRUE(near(simulation[i][k + 1], wantSimulation[k]))
                    << c.name << " x = " << simulation[i][0] << " " << k << ": " << simulation[i][k + 1];
            }
            EXPECT_TRUE(near(trace[i][1], layer ? -1.482844 : 0)) << c.name << " " << trace[i][1];
        }
        for (const auto& row : charge)
            EXPECT_NEAR(row[1], 0, 1e-9) << c.name;
    }
}

// Strained minus unstrained band edges inside the layer: Gamma by a_c tr(eps), the holes from the 6x6
// Hamiltonian; the Gamma-HH gap opens by 62.84 meV.
TEST(StrainExamples, InGaAsBandEdgeShifts) {
    const std::string shipped = example("ingaas_strain_1d");
    const Finished strained = run("strained", shipped, "ingaas_strain_1d");
    const Finished plain =
        run("unstrained", replaced(shipped, "    solve_strain {}\n", ""), "ingaas_strain_1d");
    ASSERT_EQ(strained.r.status, 0) << strained.r.out;
    ASSERT_EQ(plain.r.status, 0) << plain.r.out;
    EXPECT_EQ(plain.r.out.find("Total Strain Solution Time"), std::string::npos);
    const struct {
        const char* band;
        double shift;
    } bands[] = {{"gamma", 0.100122}, {"hh", 0.037279}, {"lh", -0.050804}, {"so", -0.036654}};
    for (double x : {21.0, 25.0, 29.0}) {
        for (const auto& b : bands) {
            const std::string file = std::string("bandedge_") + b.band;
            EXPECT_NEAR(at(strained.rows(file), x) - at(plain.rows(file), x), b.shift, 2e-4)
                << b.band << " " << x;
        }
        const double gap = at(strained.rows("bandedge_gamma"), x) - at(strained.rows("bandedge_hh"), x) -
                           (at(plain.rows("bandedge_gamma"), x) - at(plain.rows("bandedge_hh"), x));
        EXPECT_NEAR(gap, 0.06284, 2e-4) << x;
    }
}

// Grown along [111] the layer has equal diagonal (-0.707428 %) and equal off-diagonal (+0.705309 %) strain,
// whose shear leaves piezoelectric charges of opposite sign at its two interfaces and none elsewhere.
TEST(StrainExamples, InGaAsOnGaAs111) {
    const std::string text =
        replaced(replaced(example("ingaas_strain_1d"), "x_hkl = [0, 0, 1] y_hkl = [1, 0, 0]",
                          "x_hkl = [1, 1, 1] y_hkl = [1, -1, 0]"),
                 "    minimized_strain {}\n", "");
    const Finished out = run("111", text, "ingaas_strain_1d");
    ASSERT_EQ(out.r.status, 0) << out.r.out;
    for (const auto& row : out.rows("strain_crystal"))
        for (int k = 1; k <= 6; ++k) {
            const bool diagonal = k == 1 || k == 3 || k == 6;
            EXPECT_NEAR(row[k], inLayer(row[0]) ? (diagonal ? -0.707428 : 0.705309) : 0, 1e-6) << row[0];
        }
    double lower = 0, upper = 0;
    for (const auto& row : out.rows("density_polarization_charge")) {
        if (std::abs(row[0] - 20) < 1e-9)
            lower = row[1];
        else if (std::abs(row[0] - 30) < 1e-9)
            upper = row[1];
        else
            EXPECT_NEAR(row[1], 0, 1e-9) << row[0];
    }
    EXPECT_GT(std::abs(lower), 1);
    EXPECT_NEAR(upper, -lower, 1e-9 * std::abs(lower));
}

// The AlGaN barrier: its in-plane strain, the bound charge of each interface summed over the interface's
// boxes
// (+-sigma within 1 %, nothing in the bulk) and the field in the barrier within 0.3 %; the same after a
// minimisation, and from the spontaneous polarization alone without a strain model.
TEST(StrainExamples, GaNAlGaNBarrierCharges) {
    const std::string shipped = example("gan_algan_polarization_1d");
    const struct {
        std::string name, text;
        double field, sigma;
    } cases[] = {
        {"pseudomorphic", shipped, 3120.0, 1.5139e13},
        {"minimized", replaced(shipped, "pseudomorphic_strain {}", "minimized_strain {}"), 3120.0, 1.5139e13},
        {"none", replaced(shipped, "    pseudomorphic_strain {}\n", ""), 1647.8,
         0.01281 / 1.60217653e-19 * 1e-4},
    };
    for (const auto& c : cases) {
        const Finished out = run("gan_" + c.name, c.text, "gan_algan_polarization_1d");
        ASSERT_EQ(out.r.status, 0) << out.r.out;
        if (c.name == "pseudomorphic") {
            for (const auto& row : out.rows("strain_crystal"))
                EXPECT_NEAR(row[1], row[0] > 50 && row[0] < 55 ? 0.729650 : 0, 1e-6) << row[0];
        }
        // Density (1e18 cm^-3) times the box length (nm) is 1e11 cm^-2.
        const Rows charge = out.rows("density_polarization_charge");
        double lower = 0, upper = 0;
        for (std::size_t i = 0; i < charge.size(); ++i) {
            const double x = charge[i][0];
            const double left = i > 0 ? charge[i - 1][0] : x,
                         right = i + 1 < charge.size() ? charge[i + 1][0] : x;
            const double sheet = charge[i][1] * (right - left) / 2 * 1e11;
            if (std::abs(x - 50) < 1)
                lower += sheet;
            else if (std::abs(x - 55) < 1)
                upper += sheet;
            else
                EXPECT_NEAR(sheet, 0, 1e-3 * c.sigma) << c.name << " x = " << x;
        }
        EXPECT_NEAR(lower, c.sigma, 0.01 * c.sigma) << c.name;
        EXPECT_NEAR(upper, -c.sigma, 0.01 * c.sigma) << c.name;
        for (const auto& row : out.rows("electric_field"))
            if (row[0] > 50.2 && row[0] < 54.8) {
                EXPECT_NEAR(row[1], c.field, 0.003 * c.field) << c.name << " x = " << row[0];
            } else if (row[0] < 49.8 || row[0] > 55.2) {
                EXPECT_NEAR(row[1], 0, 1e-3 * c.field) << c.name << " x = " << row[0];
            }
    }
}

// Runs that cannot give a strain stop with exit code -1 and write no strain file: no substrate, and a
// material whose elastic constants are all zero (a database without them), which names the material and
// its record before the solver is set up. A
// minimisation whose linear solver runs out of iterations is reported as unconverged and ends with -1.
TEST(StrainExamples, RunsThatStopOrReport) {
    const std::string shipped = example("ingaas_strain_1d");
    std::string database = read_file(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    const auto from = database.find("binary_zb {\n    name = \"GaAs\"");
    const auto to = database.find("\n}\n", from) + 3;
    database += replaced(replaced(database.substr(from, to - from), "name = \"GaAs\"", "name = \"Soft\""),
                         "    elastic_consts { c11 = 122.1  c12 = 56.6  c44 = 60 }\n", "");
    const struct {
        std::string name, text;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    } cases[] = {
        {"no_substrate",
         replaced(shipped, "    substrate { name = \"GaAs\" }\n", ""),
         {},
         "StrainSolver::calcDistortionPseudomorph(): lattice constant of substrate has not been set"},
        {"soft",
         replaced(replaced(replaced(shipped, "temperature = 300     # K",
                                    "temperature = 300 database = \"soft.in\""),
                           "ternary_constant { name = \"InGaAs\" alloy_x = 0.2 }",
                           "binary { name = \"Soft\" }"),
                  "    minimized_strain {}\n", ""),
         {{"soft.in", database}},
         "ERROR: The elastic constant c11 of material 'Soft' is 0, but it must be positive: material 'Soft', "
         "the material's record (group 'binary_zb' in soft.in, line "},
    };
    for (const auto& c : cases) {
        const Finished out = run(c.name, c.text, "ingaas_strain_1d", c.files);
        EXPECT_EQ(out.r.status, 255) << out.r.out;
        EXPECT_NE(out.r.out.find(c.message), std::string::npos) << out.r.out;
        EXPECT_FALSE(std::filesystem::exists(out.folder / "strain_crystal.dat")) << c.name;
        EXPECT_EQ(out.r.out.find("Total Strain Solution Time"), std::string::npos) << c.name;
    }
    const Finished limited =
        run("limited",
            replaced(replaced(shipped, "    pseudomorphic_strain {}\n", ""), "    minimized_strain {}\n",
                     "    minimized_strain {}\n    linear_solver { iterations = 1 }\n"),
            "ingaas_strain_1d");
    EXPECT_EQ(limited.r.status, 255) << limited.r.out;
    EXPECT_NE(
        limited.r.out.find("WARNING: The strain minimization did not converge: its linear solver reached the "
                           "limit of 1 iterations (Strain::calculate)!"),
        std::string::npos)
        << limited.r.out;
    EXPECT_NE(limited.r.out.find("\nWARNING: The strain minimization did not converge.\n"), std::string::npos)
        << limited.r.out;
}

// A strain file that cannot be written stops the run as every plot file does: its line, exit code -1 and
// the exit notice, with nothing after it. The crystal-axes tensors are members of the strain: before, the
// plot's view of them outlived the stop and the strain's release while the stop unwound ended the program
// with "Array::undefine(): Array is a subarray or pointer target !!" and an abort (exit 134).
TEST(StrainExamples, StrainFilesThatCannotBeWrittenStopTheRun) {
    const std::string shipped = example("ingaas_strain_1d");
    const std::string folder = "output/ingaas_strain_1d/";
    // On 0.1 nm cells a tensor file passes 8 KiB; the simulation axes, written first, are left out.
    const std::string fine = replaced(replaced(shipped, "spacing = 0.5", "spacing = 0.1"),
                                      "output_strain_tensor { crystal_system = yes simulation_system = yes }",
                                      "output_strain_tensor { crystal_system = yes }");
    const struct {
        const char* name;
        std::string text;
        test_support::WriteObstacles obstacles;
        std::string line;
    } cases[] = {
        {"strain_crystal_folder",
         shipped,
         {{folder + "strain_crystal.dat"}},
         "ERROR: Could not open file '" + folder + "strain_crystal.dat'!"},
        {"distortion_crystal_folder",
         shipped,
         {{folder + "distortion_crystal.dat"}},
         "ERROR: Could not open file '" + folder + "distortion_crystal.dat'!"},
        {"strain_simulation_folder",
         shipped,
         {{folder + "strain_simulation.dat"}},
         "ERROR: Could not open file '" + folder + "strain_simulation.dat'!"},
        {"file_size_limit",
         fine,
         {{}, 8192},
         "ERROR: Could not write file '" + folder + "strain_crystal.dat'!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = test_support::runSemquillText(std::string("strain_unwritten_") + c.name, c.text,
                                                     "output/ingaas_strain_1d", c.obstacles);
        EXPECT_EQ(f.r.status, 255) << f.r.out << f.r.err;
        EXPECT_EQ(test_support::tail(f.r.out, 2),
                  (std::vector<std::string>{c.line, "Terminating program !!"}))
            << f.r.out;
        EXPECT_EQ(f.r.err, "");
        test_support::remove_scratch_dir(f.folder.parent_path().parent_path());
    }
}
