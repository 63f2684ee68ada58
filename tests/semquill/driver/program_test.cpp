// End-to-end runs of the built program in run mode -p: output and exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.hpp"
#include "sq3_golden.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::run_options;
using test_support::run_program;
using test_support::write_file;

namespace {

const std::string installFolder = SEMQUILL_DATA_DIR "/semquill";

test_support::run_result runIn(const std::filesystem::path& dir, const std::vector<std::string>& args,
                               bool setInstallFolder = true) {
    run_options options;
    options.cwd = dir;
    if (setInstallFolder)
        options.env["SEMQUILL"] = installFolder;
    else
        options.unset_env.push_back("SEMQUILL");
    return run_program(SEMQUILL_EXE, args, options);
}

std::vector<std::string> lastLines(const std::string& out, std::size_t n) {
    const auto lines = lines_of(out);
    return std::vector<std::string>(lines.end() - static_cast<long>(std::min(n, lines.size())), lines.end());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A copy of the built program in dir/bin, away from the run-time files of the build tree.
std::filesystem::path programCopy(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "bin");
    const auto copy = dir / "bin" / "semquill";
    std::filesystem::copy_file(SEMQUILL_EXE, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    return copy;
}

} // namespace

TEST(Program, ParsesTheExample) {
    const auto dir = fresh_dir("program_example");
    const auto r = runIn(dir, {"-p", SEMQUILL_EXAMPLES_DIR "/semquill/global_settings.in"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "\nsemquill++ (1.0.9) ")) << r.out;
    EXPECT_TRUE(contains(r.out, "Reading input validation file...\nReading input file (")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n DONE.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Simulator Run Time: ")) << r.out;
    EXPECT_FALSE(contains(r.out, "Terminating program !!")) << r.out;
}

TEST(Program, MessagesShowFileNamesWithSlashes) {
    const auto dir = fresh_dir("program_slashes");
    std::filesystem::create_directories(dir / "run");
    write_file(
        dir / "run" / "input.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n");
    const std::string full = (dir / "run" / "input.in").string();
    std::string backslashed = full;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    const struct {
        std::string argument;
        std::string shown;
    } cases[] = {{full, full},
                 {backslashed, full},
                 {"run\\input.in", "run/input.in"},
                 {"./run//input.in", "./run/input.in"}};
    for (const auto& c : cases) {
        const auto r = runIn(dir, {"-p", c.argument});
        EXPECT_EQ(r.status, 0) << c.argument << r.out;
        EXPECT_TRUE(contains(r.out, "\n PROCESSING FILE: " + c.shown + "\n")) << c.argument << r.out;
        EXPECT_TRUE(contains(r.out, "\nReading input file (" + c.shown + ")...\n")) << c.argument << r.out;
    }
}

TEST(Program, DivisionByZeroStopsWithFileAndLine) {
    const auto dir = fresh_dir("program_division");
    write_file(dir / "input.in", "x = 1/0");
    const auto r = runIn(dir, {"-p", "input.in"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(lastLines(r.out, 2),
              (std::vector<std::string>{"Division by zero, in input.in, line 1.", "Terminating program !!"}));
}

TEST(Program, SignsAndLinesAtTheEndOfTheInput) {
    const auto dir = fresh_dir("program_input_language");
    const struct {
        const char* text;
        int status;
        const char* part; // printed on standard output
    } cases[] = {
        {"global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n$x "
         "= 8/-2/2\n$y = 2^-1*4\n!VARS\n",
         0, "   $x = -8\n   $y = 0.0625\n"},
        {"g {\n x = 1\n", 255,
         "\nUnclosed groups at end of file in input.in, line 3.\nLeft open: group 'g', opened on line 1.\n"
         "Terminating program !!\n"},
        {"global {\n}\nx = 1/0\n\n", 255,
         "\nDivision by zero, in input.in, line 3.\nTerminating program !!\n"},
    };
    for (const auto& c : cases) {
        write_file(dir / "input.in", c.text);
        const auto r = runIn(dir, {"-p", "input.in"});
        EXPECT_EQ(r.status, c.status) << c.text << r.out;
        EXPECT_TRUE(contains(r.out, c.part)) << c.text << r.out;
    }
}

TEST(Program, WindowsLineEndsReportTheSameLine) {
    const auto dir = fresh_dir("program_crlf");
    write_file(dir / "input.in", "global {\n  simulate1D {}\n  temperature = 300\n  colour = red\n}\n");
    write_file(dir / "crlf.in",
               "global {\r\n  simulate1D {}\r\n  temperature = 300\r\n  colour = red\r\n}\r\n");
    const auto lf = runIn(dir, {"-p", "input.in"});
    const auto crlf = runIn(dir, {"-p", "crlf.in"});
    EXPECT_EQ(lf.status, 255);
    EXPECT_EQ(crlf.status, 255);
    const std::vector<std::string> report = {"",
                                             "Validation error in line 4 at group:",
                                             "'global'.",
                                             "",
                                             "Undeclared item 'colour'.",
                                             "",
                                             "Terminating program !!"};
    EXPECT_EQ(lastLines(lf.out, 7), report);
    EXPECT_EQ(lastLines(crlf.out, 7), report);
}

TEST(Program, UsageEndsNormallyAndUnprocessedArgumentsFail) {
    const auto dir = fresh_dir("program_usage");
    // No arguments, "-h" and "--help" (before or after other options) print the usage and end normally.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"-h"}, {"--help"}, {"-d", "--help", "good.in"}}) {
        const auto usage = runIn(dir, args);
        const std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(usage.status, 0) << shown << usage.out;
        EXPECT_TRUE(contains(usage.out, "Usage: semquill [runmode] [options] filename1 [filename2 ...]\n"))
            << shown;
        EXPECT_TRUE(contains(usage.out, "   -1:  Run as single task\n\n")) << shown;
        EXPECT_FALSE(contains(usage.out, "Terminating")) << shown;
        EXPECT_FALSE(contains(usage.out, "PROCESSING FILE")) << shown;
    }

    // A named file that is missing or no regular file is reported and skipped, the others are processed in
    // turn, and the exit code tells a script that not everything was done.
    write_file(
        dir / "good.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n");
    std::filesystem::create_directories(dir / "folder.in");
    const std::string missing = " File 'missing.in' not found or not suitable!\n";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> parts; // printed, in this order
    } cases[] = {
        {{"-p", "missing.in"}, {missing}},
        {{"-p", "folder.in"}, {" File 'folder.in' not found or not suitable!\n"}},
        {{"-p", "missing.in", "good.in"}, {missing, " PROCESSING FILE: good.in\n", "\n DONE.\n"}},
        {{"-p", "good.in", "missing.in"}, {missing, " PROCESSING FILE: good.in\n", "\n DONE.\n"}},
        {{"-zz", "good.in"},
         {"Unknown option '-zz'.\n", "Usage: semquill [runmode] [options] filename1 [filename2 ...]\n"}},
        {{"-d", "-r", "good.in"},
         {"Unknown option '-r' (a run mode must come first).\n",
          "Usage: semquill [runmode] [options] filename1 [filename2 ...]\n"}},
    };
    for (const auto& c : cases) {
        const auto r = runIn(dir, c.args);
        const std::string shown = c.args[0] + " " + c.args[1];
        EXPECT_EQ(r.status, 255) << shown << r.out;
        std::size_t at = 0;
        for (const std::string& part : c.parts) {
            at = r.out.find(part, at);
            EXPECT_NE(at, std::string::npos) << shown << ": " << part << r.out;
            if (at == std::string::npos) break;
        }
        EXPECT_FALSE(contains(r.out, "Terminating")) << shown << r.out;
    }
    EXPECT_FALSE(contains(runIn(dir, {"-zz", "good.in"}).out, "PROCESSING FILE"));
}

TEST(Program, InstallationFolderMustHoldTheValidators) {
    const auto dir = fresh_dir("program_install");
    write_file(dir / "input.in", "");
    // Without the variable the folder above the program's is taken; there is no "syntax" above dir/bin.
    run_options unset;
    unset.cwd = dir;
    unset.unset_env.push_back("SEMQUILL");
    const auto alone = run_program(programCopy(dir).string(), {"-p", "input.in"}, unset);
    EXPECT_EQ(alone.status, 255);
    EXPECT_EQ(lastLines(alone.out, 3),
              (std::vector<std::string>{"ERROR: Could not determine installpath!",
                                        "Set environment variable SEMQUILL.", "Terminating program !!"}));
    run_options options;
    options.cwd = dir;
    options.env["SEMQUILL"] = dir.string();
    const auto wrong = run_program(SEMQUILL_EXE, {"-p", "input.in"}, options);
    EXPECT_EQ(wrong.status, 255);
    EXPECT_TRUE(contains(wrong.out, "ERROR: Installpath '" + dir.string() +
                                        "/' is invalid!\nSet or change environment variable SEMQUILL.\n"))
        << wrong.out;
}

// Without SEMQUILL the program finds its run-time files in the build tree, and after an installation into a
// prefix, whether it is started with its folder or through the search path.
TEST(Program, FindsItsFilesInTheBuildTreeAndWhenInstalled) {
    const auto dir = fresh_dir("program_installed");
    const std::string example = SEMQUILL_EXAMPLES_DIR "/semquill/global_settings.in";
    const std::string processing = "\n PROCESSING FILE: " + example + "\n";
    const auto built = runIn(dir, {"-p", example}, false);
    EXPECT_EQ(built.status, 0) << built.out;
    EXPECT_TRUE(contains(built.out, processing)) << built.out;

    const auto prefix = dir / "prefix";
    const std::string buildDir = std::filesystem::path(SEMQUILL_EXE).parent_path().parent_path().string();
    const auto install =
        run_program("/usr/bin/env", {"cmake", "--install", buildDir, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    // The programs under the names of this build (semquill_intel64 and semquill3_alt in the
    // second-compiler build).
    const std::string name = std::filesystem::path(SEMQUILL_EXE).filename().string();
    const std::string name3 = std::filesystem::path(SEMQUILL3_EXE).filename().string();
    for (const std::string& file :
         {"bin/" + name, "bin/" + name3, std::string("syntax/input.val"), std::string("NOTICE.txt")})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;

    run_options unset;
    unset.cwd = dir;
    unset.unset_env.push_back("SEMQUILL");
    const auto installed = run_program((prefix / "bin" / name).string(), {"-p", example}, unset);
    EXPECT_EQ(installed.status, 0) << installed.out;
    EXPECT_TRUE(contains(installed.out, processing)) << installed.out;

    // Started through the search path the program's name has no folder.
    const auto searched = run_program("/bin/sh",
                                      {"-c", "unset SEMQUILL; PATH='" + (prefix / "bin").string() +
                                                 "':$PATH " + name + " -p '" + example + "'"},
                                      {dir, {}, {}, {}});
    EXPECT_EQ(searched.status, 0) << searched.out;
    EXPECT_TRUE(contains(searched.out, processing)) << searched.out;
}

TEST(Program, LogFilePerInputFile) {
    const auto dir = fresh_dir("program_log");
    write_file(dir / "device.in", "x = 1/0\n\n");
    const auto r = runIn(dir, {"-p", "-o", "device.in"});
    EXPECT_EQ(r.status, 255);
    EXPECT_FALSE(contains(r.out, "PROCESSING FILE"));
    const std::string log = read_file(dir / "device.log");
    EXPECT_TRUE(contains(log, " PROCESSING FILE: device.in\n")) << log;
    EXPECT_EQ(lastLines(log, 2), (std::vector<std::string>{"Division by zero, in device.in, line 1.",
                                                           "Terminating program !!"}));
}

// A full run loads the input and the material database, sets up the grid, the run-wide settings and the
// structure and the contacts, then stops at the first set-up step not built.
TEST(Program, LaterStagesAreNotInThisBuild) {
    const auto dir = fresh_dir("program_full");
    // The global settings alone give no grid lines: a one-dimensional simulation on a grid of one point.
    // The stop's line is followed by one that says which dimension the input asks for and what the grid has.
    const struct {
        const char* example;
        const char* last;
        const char* added;
    } cases[] = {{"global_settings.in", "ERROR: Grid is degenerate (Global::setup)!",
                  "The simulation is 1D (group 'global/simulate1D' in "}};
    for (const auto& c : cases) {
        const auto r = runIn(dir, {std::string(SEMQUILL_EXAMPLES_DIR "/semquill/") + c.example});
        EXPECT_EQ(r.status, 255) << c.example;
        const std::vector<std::string> last = lastLines(r.out, 3);
        ASSERT_EQ(last.size(), 3u) << r.out;
        EXPECT_EQ(last[0], c.last) << c.example << r.out;
        EXPECT_EQ(last[1].rfind(c.added, 0), 0u) << last[1];
        EXPECT_NE(
            last[1].find("), but the grid has more than one line along 0 of its directions (lines along "
                         "x, y, z: 1, 1, 1)."),
            std::string::npos)
            << last[1];
        EXPECT_EQ(last[2], "Terminating program !!");
    }
}

// The quantum-well example sets up its optics and runs through, saying once that its optics section plays
// no part without "calculate_optics"; asked to calculate optics, the run says nothing of it, announces the
// quantum region and stops there, since the region solves three band groups.
TEST(Program, QuantumWellExampleReachesTheOptics) {
    const auto dir = fresh_dir("program_quantum_well_optics");
    const std::string example = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/quantum_well_1d.in");
    write_file(dir / "device.in", example);
    const auto plain = runIn(dir, {"device.in"});
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_FALSE(contains(plain.out, "OPTICS")) << plain.out;
    const std::string unused =
        "WARNING: The optics section, group 'optics' in device.in, line 94, plays no part "
        "in this run: the run section gives no group 'calculate_optics', which computes "
        "the optical transitions (Simulator::setup)!\n";
    EXPECT_EQ(test_support::count_of(plain.out, unused), 1u) << plain.out;
    EXPECT_EQ(test_support::count_of(plain.out, "WARNING: The optics section"), 1u) << plain.out;

    std::string text = example;
    const auto at = text.find("run {");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 5, "run {\n    calculate_optics {}");
    write_file(dir / "device.in", text);
    const auto r = runIn(dir, {"device.in"});
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING: The optics section")) << r.out;
    EXPECT_TRUE(
        contains(r.out, "\n*----  OPTICS *---\n  Calculating optics for ...\n   quantum region \"well\"\n"))
        << r.out;
    EXPECT_EQ(
        lastLines(r.out, 3),
        (std::vector<std::string>{"Optics can only be calculated for quantum regions with a single solver.",
                                  "The optics' item 'name' = well of group 'optics' in device.in, line 96 "
                                  "names quantum region 'well', which has 3 solvers.",
                                  "Terminating program !!"}))
        << r.out;
}

// The names used by the structure's regions are looked up when a full run sets up the simulation, after the
// input was loaded: run mode -p does not look at them.
TEST(Program, FullRunResolvesTheNamesOfTheStructure) {
    const auto dir = fresh_dir("program_structure_names");
    const std::string example = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/quantum_well_1d.in");
    // An unknown contact or impurity adds a line that locates the name.
    const struct {
        std::string from, to, message, added;
    } cases[] = {
        {"name = \"AlGaAs\"", "name = \"Foo\"",
         "ERROR: Unknown material 'Foo' (RegionG::MaterialTypeG::initIndex)",
         "The region's item 'name' = \"Foo\" of group 'structure/region/ternary_constant' in device.in, line "
         "50 "
         "is the name of no material of the database " SEMQUILL_DATA_DIR
         "/semquill/syntax/zincblende.in (names are compared with their letter case)."},
        // A material that the zincblende database lacks.
        {"binary { name = \"GaAs\" }", "binary { name = \"CdTe\" }",
         "ERROR: Unknown material 'CdTe' (RegionG::MaterialTypeG::initIndex)",
         "The region's item 'name' = \"CdTe\" of group 'structure/region/binary' in device.in, line 59 is "
         "the "
         "name of no material of the database " SEMQUILL_DATA_DIR
         "/semquill/syntax/zincblende.in (names are compared with their letter case)."},
        {"contact { name = right }", "contact { name = Right }",
         "ERROR: Unknown contact 'Right' (RegionG::ContactG::initIndex)",
         "The region's item 'name' = Right of group 'structure/region/contact' in device.in, line 67 names "
         "no "
         "contact of the section 'contacts'."},
        {"gaussian1D { name = Si", "gaussian1D { name = Se",
         "ERROR: Unknown impurity 'Se' (RegionG::DopingG::DopingTypeG::initIndex)",
         "The item 'name' = Se of group 'structure/region/doping/gaussian1D' in device.in, line 53 names no "
         "impurity of the section 'impurities'."},
        {"binary { name = \"GaAs\" }", "binary { name = \"AlGaAs\" }",
         "ERROR: Compound type of material 'AlGaAs' is incompatible to the compound type of the material "
         "type group "
         "in the input file (RegionG::MaterialTypeG::checkIndex)!",
         ""},
    };
    for (const auto& c : cases) {
        std::string text = example;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        write_file(dir / "device.in", text);
        const auto parsed = runIn(dir, {"-p", "device.in"});
        EXPECT_EQ(parsed.status, 0) << c.to << parsed.out;
        const auto r = runIn(dir, {"device.in"});
        EXPECT_EQ(r.status, 255) << c.to;
        std::vector<std::string> last{c.message, "Terminating program !!"};
        if (!c.added.empty()) last.insert(last.begin() + 1, c.added);
        EXPECT_EQ(lastLines(r.out, last.size()), last) << r.out;
    }
}

// The quantum-well example with option -d: the structure, quantum and optics sections as bound.
TEST(Program, DumpsTheQuantumWellExample) {
    const auto dir = fresh_dir("program_quantum_well");
    const auto r = runIn(dir, {"-p", "-d", SEMQUILL_EXAMPLES_DIR "/semquill/quantum_well_1d.in"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string dump =
        test_support::section(r.out, " *** DIAGNOSTICS (INPUT) ********** ", std::string(77, '='));
    for (const char* part : {"-----------\n Structure \n-----------\nRegion 0\nNumber of shapes 1\n"
                             "delta_x = 0 nx = 1\ndelta_y = 0 ny = 1\ndelta_z = 0 nz = 1\nRegion 1\n",
                             "\nRegion 3\n",
                             "---------\n Quantum \n---------\ndebuglevel = 2\nExchange correlation: none\n"
                             " Region: well\nno_density = 0\nx = (15,35)\ny = (0,0)\nz = (0,0)\n"
                             "boundary_x = dirichlet\nboundary_y = neumann\nboundary_z = neumann\nGamma: \n"
                             "band type = 1\n",
                             "\nHH: \nband type = 8\ncarrier type = 1\n", "\nLH: \nband type = 16\n"}) {
        EXPECT_TRUE(contains(dump, part)) << part << "\n" << dump;
    }
    EXPECT_FALSE(contains(dump, "Region 4")) << dump;
}

// Option -d dumps the material database, then every section as it was bound and prepared, after both were
// loaded. The golden copy holds the input dump of the shipped example that uses every section; the numbers
// converted by unit factors are compared within a tolerance.
TEST(Program, DumpsTheSectionsWithDiagnostics) {
    const auto dir = fresh_dir("program_diagnostics");
    const std::string example = SEMQUILL_EXAMPLES_DIR "/semquill/sections_1d.in";
    const auto r = runIn(dir, {"-p", "-d", example});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "...\n\n\n *** DIAGNOSTICS (DATABASE) ******* \n-----"
                                "-----------------------------\nname: GaAs\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "\n\n\n *** DIAGNOSTICS (INPUT) ********** \n-----------\n Simulator \n"))
        << r.out;
    const std::string dump =
        test_support::section(r.out, " *** DIAGNOSTICS (INPUT) ********** ", std::string(77, '='));
    EXPECT_TRUE(test_support::matches_golden(
        dump, SEMQUILL_TEST_DATA_DIR "/semquill/driver/sections_1d_dump.golden", {1e-12}));
    // Run mode -p sets nothing up.
    EXPECT_FALSE(contains(r.out, "********* SETUP SIMULATION")) << r.out;
    const auto quiet = runIn(dir, {"-p", example});
    EXPECT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_FALSE(contains(quiet.out, "DIAGNOSTICS")) << quiet.out;
}

// The material database a run opens: the one the global section names, relative to the folder of the input
// file, else the shipped table of the crystal structure.
TEST(Program, OpensTheDatabaseOfTheGlobalSection) {
    const auto dir = fresh_dir("program_database");
    std::filesystem::create_directories(dir / "run" / "tables");
    write_file(dir / "run" / "tables" / "mine.in", "binary_zb { name = \"Mine\" valence = IV_IV }\n");
    write_file(dir / "run" / "own.in",
               "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
               "         database = \"tables/mine.in\" }\n");
    const auto own = runIn(dir, {"-p", "-d", (dir / "run" / "own.in").string()});
    EXPECT_EQ(own.status, 0) << own.out;
    EXPECT_TRUE(contains(own.out, "Reading database validation file...\nReading database file (" +
                                      (dir / "run" / "tables" / "mine.in").string() + ")...\n"))
        << own.out;
    EXPECT_TRUE(contains(own.out, "\nname: Mine\nvalence: IV_IV\n")) << own.out;

    const auto shipped = runIn(dir, {"-p", "-d", SEMQUILL_EXAMPLES_DIR "/semquill/wurtzite_gan.in"});
    EXPECT_EQ(shipped.status, 0) << shipped.out;
    EXPECT_TRUE(contains(shipped.out, "/syntax/wurtzite.in)...\n")) << shipped.out;
    EXPECT_TRUE(contains(shipped.out, "\nname: GaN\n")) << shipped.out;
    EXPECT_TRUE(contains(shipped.out, "Crystal orientation wurtzite\n")) << shipped.out;

    write_file(dir / "run" / "lost.in",
               "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
               "         database = \"none.in\" }\n");
    const auto lost = runIn(dir, {"-p", (dir / "run" / "lost.in").string()});
    EXPECT_EQ(lost.status, 255);
    EXPECT_TRUE(contains(lost.out, "ERROR: Cannot find database file '" + (dir / "run" / "none.in").string() +
                                       "' (Database::open)!\n"))
        << lost.out;
}

// Several input files without -1 run one child per file in turn (each child prints its own banner); with -1
// all run in this process.
TEST(Program, SeveralFilesRunInChildProcesses) {
    const auto dir = fresh_dir("program_children");
    const std::string text =
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n";
    write_file(dir / "a.in", text);
    write_file(dir / "b in.in", text);
    auto count = [](const std::string& out, const std::string& part) {
        int n = 0;
        for (std::size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1))
            ++n;
        return n;
    };
    const std::string banner = "semquill++ (1.0.9) ";
    const auto children = runIn(dir, {"-p", "a.in", "b in.in"});
    EXPECT_EQ(children.status, 0) << children.out;
    EXPECT_EQ(count(children.out, banner), 3) << children.out;
    const auto a = children.out.find(" PROCESSING FILE: a.in\n");
    const auto b = children.out.find(" PROCESSING FILE: b in.in\n");
    EXPECT_NE(a, std::string::npos) << children.out;
    EXPECT_NE(b, std::string::npos) << children.out;
    EXPECT_LT(a, b);
    EXPECT_EQ(count(children.out, "\n DONE.\n"), 2) << children.out;

    const auto single = runIn(dir, {"-p", "-1", "a.in", "b in.in"});
    EXPECT_EQ(single.status, 0) << single.out;
    EXPECT_EQ(count(single.out, banner), 1) << single.out;
    EXPECT_EQ(count(single.out, " PROCESSING FILE: "), 2) << single.out;
}

// A child that fails is reported with its file and exit code; the files after it still run, and the parent
// ends with the fatal exit code after the last file.
TEST(Program, FailingChildIsReportedAndTheRunFailsAtTheEnd) {
    const auto dir = fresh_dir("program_failing_child");
    write_file(dir / "bad.in", "x = 1/0\n");
    write_file(
        dir / "good.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n");
    const auto r = runIn(dir, {"-p", "bad.in", "good.in"});
    EXPECT_EQ(r.status, 255) << r.out;
    const auto report = r.out.find("\nERROR: Processing file 'bad.in' failed with exit code -1!\n");
    const auto good = r.out.find(" PROCESSING FILE: good.in\n");
    EXPECT_NE(report, std::string::npos) << r.out;
    EXPECT_NE(good, std::string::npos) << r.out;
    EXPECT_LT(report, good);
    // The failing child ends with its own exit notice; the parent ends without a fatal stop of its own.
    EXPECT_LT(r.out.find("Terminating program !!"), report) << r.out;
    EXPECT_EQ(r.out.find("Terminating program !!", report), std::string::npos) << r.out;
}

// The log of -o lies beside its input file, not in the current folder.
TEST(Program, LogFileLiesBesideTheInput) {
    const auto dir = fresh_dir("program_log_beside");
    std::filesystem::create_directories(dir / "run");
    write_file(
        dir / "run" / "a.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n");
    const auto r = runIn(dir, {"-p", "-o", "run/a.in"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.log"));
    const std::string log = read_file(dir / "run" / "a.log");
    EXPECT_TRUE(contains(log, " PROCESSING FILE: run/a.in\n")) << log;
    EXPECT_TRUE(contains(log, "\n DONE.\n")) << log;
    EXPECT_FALSE(contains(r.out, "PROCESSING FILE")) << r.out;
}

// A log of -o that cannot be written (a full disk, a file-size limit) ends the run with exit code -1, and
// standard error names the log: the messages the user would read there are lost. Before, such a run ended
// with exit code 0 and said nothing. A run that stops ends with -1 either way and names the log too.
TEST(Program, LogThatCannotBeWrittenFailsTheRun) {
    const std::string valid =
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n";
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> args;
        bool full;                   // the log is a link to /dev/full
        unsigned long fileSizeBytes; // else a file-size limit below the log's 551 bytes
    } cases[] = {
        {"full device", valid, {"-p", "-o", "run.in"}, true, 0},
        {"file-size limit", valid, {"-p", "-o", "run.in"}, false, 256},
        {"full device, a stop", "x = 1/0\n", {"-p", "-o", "run.in"}, true, 0},
        {"full device, a full run",
         read_file(SEMQUILL_EXAMPLES_DIR "/semquill/ingaas_strain_1d.in"),
         {"-o", "run.in"},
         true,
         0},
    };
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = fresh_dir("program_log_unwritten");
        write_file(dir / "run.in", c.text);
        if (c.full) std::filesystem::create_symlink("/dev/full", dir / "run.log");
        run_options options;
        options.cwd = dir;
        options.env["SEMQUILL"] = installFolder;
        options.file_size_bytes = c.fileSizeBytes;
        const auto r = run_program(SEMQUILL_EXE, c.args, options);
        EXPECT_EQ(r.status, 255) << r.out << r.err;
        EXPECT_EQ(r.err, "ERROR: Could not write log file 'run.log'; the log is incomplete!\n");
        EXPECT_FALSE(contains(r.out, "PROCESSING FILE")) << r.out;
        test_support::remove_scratch_dir(dir);
    }
}

// The log is judged by its own writes: lines that failed on standard output before the redirection (here
// the banner, with standard output on /dev/full) do not make a complete log count as lost.
TEST(Program, LogIsJudgedByItsOwnWrites) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const auto dir = fresh_dir("program_log_own_writes");
    write_file(
        dir / "run.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 }\n");
    run_options options;
    options.cwd = dir;
    options.env["SEMQUILL"] = installFolder;
    const auto r =
        run_program("/bin/sh", {"-c", "exec \"$0\" -p -o run.in >/dev/full", SEMQUILL_EXE}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(contains(read_file(dir / "run.log"), "\n DONE.\n"));
}

// Names typed on a UTF-8 system: an input file named with "\xC3\xBC" (u with diaeresis) and an output folder
// "output/\xC3\x9C" "bung" (capital U with diaeresis) run as their Latin-1 forms would; the run writes its
// files into that folder, and its log lies beside the input under the same name. Before, the file stopped
// with "not a valid fully qualified name" and the folder with "Unknown character or symbol". An input named
// in Latin-1 still runs.
TEST(Program, NamesWithTheUtf8FormsOfTheirLetters) {
    const std::string u = "\xC3\xBC", U = "\xC3\x9C";
    const auto dir = fresh_dir("program_utf8_names");
    const std::string text = test_support::replaced(
        read_file(SEMQUILL_EXAMPLES_DIR "/semquill/quantum_well_1d.in"),
        "directory = \"output/quantum_well_1d\"", "directory = \"output/" + U + "bung\"");
    const std::string input = "q07_qw_" + u + ".in";
    write_file(dir / input, text);
    const auto r = runIn(dir, {"-o", input});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string log = read_file(dir / ("q07_qw_" + u + ".log"));
    EXPECT_TRUE(contains(log, " PROCESSING FILE: " + input + "\n")) << log;
    EXPECT_TRUE(contains(log, "\n DONE.\n")) << log;
    EXPECT_TRUE(std::filesystem::exists(dir / "output" / (U + "bung") / "region.dat"));

    write_file(dir / "lat\xFC.in", text);
    const auto latin = runIn(dir, {"-p", "lat\xFC.in"});
    EXPECT_EQ(latin.status, 0) << latin.out;
    EXPECT_TRUE(contains(latin.out, " PROCESSING FILE: lat\xFC.in\n")) << latin.out;
}
