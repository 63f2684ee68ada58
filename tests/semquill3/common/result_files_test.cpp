// The look at a run's files when it ends: which words are numbers that are
// not finite, which files are the run's, and what the end of a run prints.
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace rf = sq3::result_files;

namespace {

bool holds(const std::string& text) {
    return rf::holds_non_finite_number(text.data(), text.size());
}

// A fresh output folder for the run of one test.
class ResultFiles : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        sq3::run_state::reset_all();
        dir = test_support::fresh_dir("result_files");
        sq3::system_specific_module::outputdirc = dir.string() + "/";
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }
};

} // namespace

TEST(ResultFileWords, NotFiniteNumbersAsTheFormatsWriteThem) {
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"   0.100000E+001          NaN", true},
        {"1.0 -Infinity 2.0", true},
        {"-.123457E+001,+Inf", true},
        {"x=nan\n", true},
        {"-nan", true},
        {"INF", true},
        {"(NaN)", true},
        {"0.1E+001 0.2E+001 ***********", false},
        {"Information Infinite nanometer", false},
        {"total_den_NaN.dat", false},
        {"inf.dat", false},
        {"NaNa", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holds(c.text), c.holds) << "[" << c.text << "]";
}

// Files of the folder changed before the run started are not the run's,
// nor are binary files; a word cut by the reading blocks is still found.
TEST_F(ResultFiles, TheRunsTextFilesWithNumbersThatAreNotFinite) {
    test_support::write_file(dir / "old.dat", "1.0 NaN\n");
    fs::last_write_time(dir / "old.dat", fs::last_write_time(dir / "old.dat") - std::chrono::hours(1));
    rf::mark_run_start();
    fs::create_directories(dir / "sub");
    test_support::write_file(dir / "sub" / "den.dat", "  0.1E+001 -Infinity\n");
    test_support::write_file(dir / "fine.dat", "  0.1E+001  0.2E+001\n");
    test_support::write_file(dir / "raw.dat", std::string("\0\0NaN\0", 6));
    // "NaN" across the first 1 MiB block boundary.
    test_support::write_file(dir / "long.dat", std::string((1 << 20) - 2, ' ') + "NaN\n");

    EXPECT_EQ(rf::files_of_run().size(), 4u);
    const auto found = rf::files_with_non_finite_numbers();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(fs::path(found[0]).filename(), "long.dat");
    EXPECT_EQ(fs::path(found[1]).filename(), "den.dat");

    sq3::out::capture cap;
    EXPECT_EQ(rf::check_results(0), 1);
    EXPECT_NE(cap.str().find("not finite"), std::string::npos) << cap.str();
    EXPECT_NE(cap.str().find("den.dat"), std::string::npos) << cap.str();
}

TEST_F(ResultFiles, AStopAfterWritingSaysTheFilesAreIncomplete) {
    rf::mark_run_start();
    {
        sq3::out::capture cap;
        rf::mark_unfinished();
        EXPECT_EQ(cap.str(), "") << "nothing written yet";
    }
    test_support::write_file(dir / "a.dat", "1\n");
    {
        sq3::out::capture cap;
        rf::mark_unfinished();
        EXPECT_EQ(cap.str(),
                  " The run did not finish: the 1 file it wrote in '" + dir.string() + "/' is incomplete.\n");
    }
    test_support::write_file(dir / "b.dat", "2\n");
    sq3::out::capture cap;
    rf::mark_unfinished();
    EXPECT_EQ(cap.str(),
              " The run did not finish: the 2 files it wrote in '" + dir.string() + "/' are incomplete.\n");
    EXPECT_EQ(rf::check_results(0), 0);
}

// Of many such files the report names the first ten in order and counts the
// rest.
TEST_F(ResultFiles, ManyFilesThatAreNotFiniteAreCounted) {
    rf::mark_run_start();
    for (int i = 10; i < 23; ++i)
        test_support::write_file(dir / ("den" + std::to_string(i) + ".dat"), "1.0 NaN\n");
    sq3::out::capture cap;
    EXPECT_EQ(rf::check_results(0), 1);
    const std::string text = cap.str();
    EXPECT_NE(text.find("den19.dat\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("den20.dat"), std::string::npos) << text;
    const std::string last = "   and 3 more files.\n";
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), last.size())), last) << text;
}

// A writer's declared columns pass the positive infinity it wrote there on
// purpose, by any spelling of the path; a NaN or a negative infinity in such a
// column, an infinity in another column, and the same text in a file without
// the declaration still count. Only the run's files are looked at.
TEST_F(ResultFiles, InfinitiesWrittenOnPurposePassInTheirDeclaredColumns) {
    rf::mark_run_start();
    const struct {
        const char* name;
        const char* text;
        bool declared;
        bool counted;
    } cases[] = {
        {"mobility.dat", "  0.3E+003  Infinity  0.0E+000\n  0.4E+003  0.5E+000  Infinity\n", true, false},
        {"negative.dat", "  0.3E+003  -Infinity  0.0E+000\n", true, true},
        {"nan.dat", "  0.3E+003  NaN  0.0E+000\n", true, true},
        {"first_column.dat", "  Infinity  0.1E+001  0.0E+000\n", true, true},
        {"fourth_column.dat", "  0.3E+003  0.1E+001  0.0E+000  Infinity\n", true, true},
        {"undeclared.dat", "  0.3E+003  Infinity  0.0E+000\n", false, true},
    };
    for (const auto& c : cases) {
        test_support::write_file(dir / c.name, c.text);
        if (c.declared) rf::infinity_allowed_in_columns((dir / "." / c.name).string(), {2, 3});
    }
    const auto found = rf::files_with_non_finite_numbers();
    for (const auto& c : cases) {
        const bool listed = std::any_of(found.begin(), found.end(), [&](const std::string& f) {
            return fs::path(f).filename() == c.name;
        });
        EXPECT_EQ(listed, c.counted) << c.name;
    }
    // A run whose only such file is the declared one ends as it would.
    for (const auto& c : cases)
        if (c.counted) fs::remove(dir / c.name);
    EXPECT_EQ(rf::check_results(0), 0);
    // The declarations end with the run.
    sq3::run_state::reset_all();
    sq3::system_specific_module::outputdirc = dir.string() + "/";
    rf::mark_run_start();
    test_support::write_file(dir / "mobility.dat", cases[0].text);
    EXPECT_EQ(rf::check_results(0), 1);
}
