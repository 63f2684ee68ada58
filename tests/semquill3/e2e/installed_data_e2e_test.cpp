// The data files that a run needs in its working directory (keywords.in,
// db_keys.in, database.in) are kept in share/semquill3/ of the build and of an
// installation; a run without them names that folder, and a run with copies
// of them goes through.
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::contains;
using test_support::fresh_dir;
using test_support::run_options;
using test_support::run_program;

namespace {

const char* const data_files[] = {"keywords.in", "db_keys.in", "database.in"};

// The stop of a working directory without keywords.in, naming the folder of the data files.
void expect_names_data_folder(const std::string& exe, const fs::path& cwd, const fs::path& share) {
    run_options in_dir;
    in_dir.cwd = cwd;
    in_dir.timeout_seconds = 60;
    const auto r =
        run_program(exe, {"-inputfile", SEMQUILL_EXAMPLES_DIR "/semquill3/pn_junction_gaas_1d.in"}, in_dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR in OPEN file = keywords.in")) << r.out;
    EXPECT_TRUE(contains(r.out, "Copy keywords.in, db_keys.in and database.in of " +
                                    fs::weakly_canonical(share).string() + " into the working directory."))
        << r.out;
    for (const char* file : data_files)
        EXPECT_TRUE(fs::is_regular_file(share / file)) << share / file;
}

} // namespace

TEST(InstalledData, BuiltProgramNamesTheDataFolderOfTheBuild) {
    const auto dir = fresh_dir("sq3_build_data");
    const fs::path share = fs::path(SEMQUILL3_EXE).parent_path().parent_path() / "share" / "semquill3";
    expect_names_data_folder(SEMQUILL3_EXE, dir, share);
}

// What a new user does: install, run in an empty folder, copy the files the
// message names, run again.
TEST(InstalledData, InstalledProgramRunsAnExampleWithTheCopiedDataFiles) {
    const auto dir = fresh_dir("sq3_installed_data");
    const auto prefix = dir / "prefix";
    const std::string build_dir = fs::path(SEMQUILL3_EXE).parent_path().parent_path().string();
    const auto install =
        run_program("/usr/bin/env", {"cmake", "--install", build_dir, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const std::string exe = (prefix / "bin" / "semquill3").string();
    const auto share = prefix / "share" / "semquill3";
    const auto work = dir / "work";
    fs::create_directories(work);
    expect_names_data_folder(exe, work, share);

    for (const char* file : data_files)
        fs::copy_file(share / file, work / file);
    run_options in_work;
    in_work.cwd = work;
    in_work.timeout_seconds = 300;
    const auto r =
        run_program(exe, {"-inputfile", SEMQUILL_EXAMPLES_DIR "/semquill3/pn_junction_gaas_1d.in"}, in_work);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    EXPECT_TRUE(fs::is_directory(work / "output")) << r.out;
}

// With keywords.in and db_keys.in but no database.in, the open error of the
// database names the folder to copy it from, as that of keywords.in does.
TEST(InstalledData, MissingDatabaseNamesTheDataFolder) {
    const auto dir = fresh_dir("sq3_missing_database");
    for (const char* file : {"keywords.in", "db_keys.in"})
        test_support::write_file(dir / file, test_support::shipped_data_file(file));
    run_options in_dir;
    in_dir.cwd = dir;
    in_dir.timeout_seconds = 60;
    const auto r = run_program(
        SEMQUILL3_EXE, {"-inputfile", SEMQUILL_EXAMPLES_DIR "/semquill3/pn_junction_gaas_1d.in"}, in_dir);
    EXPECT_EQ(r.status, 1) << r.out;
    const auto last = test_support::tail(r.out, 4);
    EXPECT_EQ(last, (std::vector<std::string>{" Error: Cannot OPEN file = database.in",
                                              " File doesn't exist or unit 10 is already connected!",
                                              " The file was not found.", test_support::data_folder_line()}))
        << r.out;
}
