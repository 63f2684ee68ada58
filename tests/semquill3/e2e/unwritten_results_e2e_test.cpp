// Result files that cannot be written. A file of a run that is a link to
// /dev/full takes every write with ENOSPC, as a full disk does, and a run
// under a file-size limit gets EFBIG: each ends the run with status 1, a
// stop that names the file and its cause, and the last log line that says
// the run's files are incomplete. Before, the writers of the current-voltage
// table, the material grid and doping profiles, the material parameters, the
// sweep table and the NEGF tables checked only the open, and such runs ended
// with status 0 and no word.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class UnwrittenResults : public sq3_run_fixture {
  protected:
    UnwrittenResults() : sq3_run_fixture("e2e_unwritten_") {}

    void SetUp() override {
        sq3_run_fixture::SetUp();
        if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    }

    test_support::run_result run_input(const std::string& input, unsigned long file_size_bytes = 0) {
        test_support::write_file(dir / "run.in", input);
        test_support::run_options opt;
        opt.cwd = dir;
        opt.timeout_seconds = 120;
        opt.file_size_bytes = file_size_bytes;
        return run_program(SEMQUILL3_EXE, {"-inputfile", "run.in"}, opt);
    }

    // The files below output/ that a run of `input` writes with something
    // in them (an empty file loses nothing on a full disk), relative to the
    // run's folder, in order.
    std::vector<std::string> written_files(const std::string& input) {
        fs::remove_all(dir / "output");
        const auto r = run_input(input);
        EXPECT_EQ(r.status, 0) << tail_of(r);
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir / "output"))
            if (e.is_regular_file() && e.file_size() > 0)
                files.push_back(fs::relative(e.path(), dir).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Runs `input` with the file `file` on a full disk. The run must end
    // with status 1 naming the file and its cause: in a stop, after which
    // the last log line says that the files the run wrote are incomplete
    // (where it wrote others), or, for a file that only the end of the run
    // closes, in the list of files it could not write.
    void expect_stop_naming(const std::string& input, const std::string& file) {
        SCOPED_TRACE(file);
        fs::remove_all(dir / "output");
        fs::create_directories((dir / file).parent_path());
        fs::create_symlink("/dev/full", dir / file);
        last_run_ = run_input(input);
        const auto& r = last_run_;
        EXPECT_EQ(r.status, 1) << tail_of(r);
        EXPECT_TRUE(fs::is_symlink(dir / file));
        const std::string stop_line = test_support::printed_line(r.err, -1);
        const std::vector<std::string> last = tail(r.out, 2);
        if (contains(stop_line, "cannot write the file '" + file + "' (No space left on device).")) {
            bool others = false;
            for (const auto& e : fs::recursive_directory_iterator(dir / "output"))
                others = others || (e.is_regular_file() && !e.is_symlink() && e.file_size() > 0);
            EXPECT_EQ(contains(last.back(), " The run did not finish: the "), others) << tail_of(r);
        } else {
            EXPECT_EQ(last,
                      (std::vector<std::string>{" Error: the run could not write these files completely:",
                                                "   " + file + " (No space left on device)"}))
                << tail_of(r);
        }
    }

    test_support::run_result last_run_; // of expect_stop_naming

    static std::string tail_of(const test_support::run_result& r) {
        return r.err + r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    }
};

std::string example(const std::string& name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// The silicon diode swept in two steps of 0.2 V.
std::string diode() {
    return test_support::replaced(example("si_diode_1d.in"), "step-size = 0.025d0  number-of-steps = 20",
                                  "step-size = 0.2d0  number-of-steps = 2");
}

// One file of each name the run writes, the digits of a name taken as one:
// the writers, not the steps of the sweep.
std::vector<std::string> one_of_each_name(const std::vector<std::string>& files) {
    std::vector<std::string> picked;
    std::set<std::string> names;
    for (const std::string& f : files) {
        std::string name;
        for (char c : f)
            if (!(c >= '0' && c <= '9'))
                name += c;
            else if (name.empty() || name.back() != '#')
                name += '#';
        if (names.insert(name).second) picked.push_back(f);
    }
    return picked;
}

} // namespace

// Every file of the diode's run: the current-voltage tables, the material
// grid, doping and parameter files, the sweep table and the densities.
TEST_F(UnwrittenResults, EveryFileOfTheSiliconDiodeOnAFullDisk) {
    const std::string input = diode();
    const std::vector<std::string> files = written_files(input);
    for (const char* expected : {"output/current/IV_characteristics1D.dat", "output/doping_profile1D.dat",
                                 "output/material_grid1D.dat", "output/sweep_index_to_voltage1D.dat",
                                 "output/material_parameters/MaterialParameters_Material001_Si.dat"})
        EXPECT_TRUE(std::find(files.begin(), files.end(), expected) != files.end()) << expected;
    for (const std::string& file : one_of_each_name(files))
        expect_stop_naming(input, file);
    // These writers stop at once, under their own names, before the run says
    // they are done.
    const struct {
        const char* file;
        const char* writer;
    } own[] = {
        {"output/current/IV_characteristics1D.dat", "Output_IV_characteristics"},
        {"output/current/IV_characteristics1D_new.dat", "Output_IV_characteristics"},
        {"output/material_grid1D.dat", "writematerialgridarrays"},
        {"output/doping_profile1D.dat", "writematerialgridarrays"},
        {"output/material_parameters/MaterialParameters_Material001_Si.dat", "OutputMaterialForDatabase"},
        {"output/sweep_index_to_voltage1D.dat", "main"},
        {"output/densities/intrinsic_density1D_ind001.dat", "write_vectors"}};
    for (const auto& c : own) {
        expect_stop_naming(input, c.file);
        EXPECT_EQ(test_support::printed_line(last_run_.err, -1), std::string("STOP Error ") + c.writer +
                                                                     ": cannot write the file '" + c.file +
                                                                     "' (No space left on device).");
        if (std::string(c.writer) == "Output_IV_characteristics") {
            EXPECT_FALSE(contains(last_run_.out, "Output of I-V characteristics done."));
        }
    }
}

// The writers of a k.p well, a one-band well of two materials and a
// ballistic NEGF barrier (its tables, checkpoint files and structure files).
TEST_F(UnwrittenResults, TheFilesOfQuantumAndNegfRunsOnAFullDisk) {
    const struct {
        const char* example;
        const char* from;
        const char* to;
    } cases[] = {
        {"qw_gaas_algaas_kp_1d.in", " x-nodes        = 79  39  79", " x-nodes        = 39  19  39"},
        {"qw_gaas_algaas_1d.in", " lattice-temperature = 300.0d0", " lattice-temperature = 77.0d0"},
        {"negf_barrier_1d.in", " potential_height = 0.2d0", " potential_height = 0.15d0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.example);
        const std::string input = test_support::replaced(example(c.example), c.from, c.to);
        const std::vector<std::string> files = one_of_each_name(written_files(input));
        ASSERT_GT(files.size(), 3u);
        // Every fourth name: each folder of the run and each kind of writer.
        for (std::size_t i = 0; i < files.size(); i += 4)
            expect_stop_naming(input, files[i]);
    }
}

// Under a file-size limit of 2 KiB the first larger file stops the run.
TEST_F(UnwrittenResults, AFileSizeLimitStopsTheRunAtTheFirstFileItCuts) {
    const auto r = run_input(diode(), 2048);
    EXPECT_EQ(r.status, 1) << tail_of(r);
    EXPECT_EQ(
        test_support::printed_line(r.err, -1),
        "STOP Error writematerialgridarrays: cannot write the file 'output/material_grid1D.dat' (File too "
        "large).");
    EXPECT_TRUE(contains(test_support::printed_line(r.out, -1), " The run did not finish: the "))
        << tail_of(r);
}

// The spinor files of the optics are written record by record: a record
// that cannot be written keeps the report of its handles, and the stop after
// it names the file (before, the report alone).
TEST_F(UnwrittenResults, ASpinorFileOfTheOpticsOnAFullDisk) {
    const std::string input =
        test_support::replaced(example("qw_absorption_kp_1d.in"), " lattice-temperature = 300.0d0",
                               " lattice-temperature = 250.0d0");
    const std::string file = "output/optics/optics_out_spinor_hl1D_thread_id000.raw";
    expect_stop_naming(input, file);
    EXPECT_EQ(test_support::printed_line(last_run_.err, -1),
              "STOP Error save_spinor1D: cannot write the file '" + file + "' (No space left on device).");
    EXPECT_TRUE(has_line(last_run_.out, " Error save_spinor1D: status /= 0")) << tail_of(last_run_);
}
