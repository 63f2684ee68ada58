// The resume files of a bias step: written into the step's folder and read back into the arrays.
#include "driver/resume_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/output_settings.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;

namespace {

struct Arrays {
    Array<double> potential, efermi, hfermi, xc;
    Arrays(int n, double scale) {
        for (Array<double>* a : {&potential, &efermi, &hfermi}) {
            a->allocate(1, n, 1, 1, 1, 1);
            for (int i = 0; i < n; ++i)
                (*a)[i] = scale * (i + 1) + (a == &efermi ? 0.25 : a == &hfermi ? 0.5 : 0);
        }
    }
    ~Arrays() noexcept(false) {
        for (Array<double>* a : {&potential, &efermi, &hfermi, &xc})
            a->undefine();
    }
};

OutputSettings stepFolder(const std::filesystem::path& root, const std::string& step) {
    OutputSettings s;
    s.rootFolder = root.string() + "/";
    s.setSweepFolder(step);
    return s;
}

} // namespace

TEST(ResumeFiles, WrittenFilesAreReadBackIntoTheArrays) {
    const auto root = test_support::fresh_dir("resume_round_trip");
    OutputSettings out = stepFolder(root, "sweep_001");
    Arrays written(5, 1.5);
    written.xc.allocate(1, 3);
    for (int i = 0; i < 3; ++i)
        written.xc[i] = -i;
    Array<double> noXc; // a solver without exchange-correlation potential leaves no file
    const std::vector<ExchangeCorrelationFile> solvers = {{"well_el", &written.xc}, {"well_hl", &noXc}};
    writeResumeFiles(out, written.potential, written.efermi, written.hfermi, solvers);
    const auto folder = root / "sweep_001";
    for (const char* name :
         {"raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat", "raw_xcpot_well_el.dat"}) {
        const std::string bytes = test_support::read_file(folder / name);
        ASSERT_GE(bytes.size(), 3u) << name;
        EXPECT_EQ(bytes.substr(0, 3), std::string("\x04\x04\x08")) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "raw_xcpot_well_hl.dat"));

    Arrays read(5, 0);
    OutputSettings again = stepFolder(root, "sweep_001");
    const std::vector<ExchangeCorrelationFile> targets = {{"well_el", &read.xc}, {"well_hl", &noXc}};
    EXPECT_TRUE(readResumeFiles(again, read.potential, read.efermi, read.hfermi, targets));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read.potential[i], written.potential[i]);
        EXPECT_EQ(read.efermi[i], written.efermi[i]);
        EXPECT_EQ(read.hfermi[i], written.hfermi[i]);
    }
    ASSERT_TRUE(read.xc.hasData());
    EXPECT_EQ(read.xc[2], -2.0);
    EXPECT_FALSE(noXc.hasData());
}

// A step folder with only the potential: false, with the potential read; an empty folder: false, nothing
// read; files of another grid stop with the size error of the array loader.
TEST(ResumeFiles, IncompleteOrForeignFiles) {
    const auto root = test_support::fresh_dir("resume_partial");
    {
        Arrays written(4, 2);
        OutputSettings out = stepFolder(root, "");
        writeResumeFiles(out, written.potential, written.efermi, written.hfermi, {});
    }
    std::filesystem::create_directories(root / "only");
    std::filesystem::copy_file(root / "raw_potential.dat", root / "only" / "raw_potential.dat");

    Arrays partial(4, 0);
    OutputSettings only = stepFolder(root, "only");
    EXPECT_FALSE(readResumeFiles(only, partial.potential, partial.efermi, partial.hfermi, {}));
    EXPECT_EQ(partial.potential[3], 8.0);
    EXPECT_EQ(partial.efermi[3], 0.25);

    OutputSettings empty = stepFolder(root, "empty");
    EXPECT_FALSE(readResumeFiles(empty, partial.potential, partial.efermi, partial.hfermi, {}));
    EXPECT_TRUE(std::filesystem::is_directory(root / "empty"));

    Arrays other(6, 0);
    OutputSettings top = stepFolder(root, "");
    const auto r = test_support::run_stopping(
        [&] { readResumeFiles(top, other.potential, other.efermi, other.hfermi, {}); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "\n\nArray::loadBinary(): Incompatible file size !!\n");
}

// A resume file that cannot be created (here a folder of its name; a folder without write permission gives
// "Permission denied") stops with the array writer's line and, on the next, the file and the reason: the
// writer's line alone names no file.
TEST(ResumeFiles, FileThatCannotBeOpenedIsNamed) {
    for (const char* name : {"raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat"}) {
        SCOPED_TRACE(name);
        const auto root = test_support::fresh_dir("resume_unopened");
        std::filesystem::create_directories(root / name);
        Arrays written(4, 1);
        OutputSettings out = stepFolder(root, "");
        const auto r = test_support::run_stopping(
            [&] { writeResumeFiles(out, written.potential, written.efermi, written.hfermi, {}); });
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.text, "\n\nArray::saveBinary(): Could not open file !!\nNote: - The file is '" +
                              (root / name).string() + "' (Is a directory).\n");
        test_support::remove_scratch_dir(root);
    }
}
