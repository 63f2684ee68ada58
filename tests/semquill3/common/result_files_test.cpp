// The look at a run's files when it ends: which words are numbers that are
// not finite, which files are the run's, and what the end of a run prints;
// and the files whose writes fail, which the writers record and the next
// open or the end of the run names.
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "output/field_text.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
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

namespace {

// The message of the stop that `body` ends in; empty when it does not stop.
std::string stop_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const sq3::stop_exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

// /dev/full takes every write with ENOSPC, as a full disk does. A short text
// stays in a writer's buffer until the file is closed, so it fails only
// there: where the writer closes without looking, or leaves the close to the
// destructor, the file is recorded, the next file the run opens stops the run
// naming it (no file is created then), and the end of the run names what no
// stop named and ends with status 1. A writer that closes with
// close_or_stop() stops at once under its own name.
TEST_F(ResultFiles, FilesThatCouldNotBeWrittenStopTheRunAtTheNextOpen) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const fs::path full = dir / "full.dat";
    fs::create_symlink("/dev/full", full);
    const std::string no_space = " (No space left on device).";
    const struct {
        const char* writer;
        std::function<void(const std::string&)> write;
    } cases[] = {
        {"result_stream left to its destructor",
         [](const std::string& p) {
             sq3::result_stream f(p);
             f << "  0.1E+001  0.2E+001\n";
         }},
        {"result_stream closed without a look",
         [](const std::string& p) {
             sq3::result_stream f(p, std::ios::trunc);
             f << "1 2\n";
             f.close();
         }},
        {"result_stream moved out of its opener",
         [](const std::string& p) {
             const auto open = [](const std::string& q) { return sq3::result_stream(q); };
             sq3::result_stream f = open(p);
             f << "3\n";
         }},
        {"result_stream of more than its buffer",
         [](const std::string& p) {
             sq3::result_stream f(p);
             f << std::string(1 << 17, 'x');
         }},
        {"result_stream of many short lines",
         [](const std::string& p) {
             sq3::result_stream f(p);
             for (int i = 0; i < 5000; ++i)
                 f << i << ' ' << 0.5 * i << '\n';
         }},
        {"result_stream flushed line by line",
         [](const std::string& p) {
             sq3::result_stream f(p);
             for (int i = 0; i < 3; ++i)
                 f << i << std::endl;
         }},
        {"text_file left to its destructor",
         [](const std::string& p) {
             sq3::field_text::text_file f(p, "writer");
             f.number(1.0);
         }},
        {"record_writer left to its destructor",
         [](const std::string& p) {
             sq3::raw_records::record_writer f(p, "writer");
             f.begin(4);
             f.put_int(7);
             f.end();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        sq3::run_state::reset_all();
        sq3::system_specific_module::outputdirc = dir.string() + "/";
        EXPECT_EQ(stop_of([&] { c.write(full.string()); }), "");
        const std::string message = "Error: cannot write the file '" + full.string() + "'" + no_space;
        EXPECT_EQ(stop_of([&] { sq3::result_stream next((dir / "next.dat").string()); }), message);
        EXPECT_FALSE(fs::exists(dir / "next.dat"));
        // Named by the stop the run reported, the file is not named again at the end.
        rf::stop_reported(message);
        sq3::out::capture cap;
        EXPECT_EQ(rf::check_written(1), 1);
        EXPECT_EQ(cap.str(), "");
    }

    sq3::run_state::reset_all();
    const auto closed_here = [&] {
        sq3::result_stream f(full.string());
        f << "4\n";
        f.close_or_stop("Output_IV_characteristics");
    };
    const std::string own =
        "Error Output_IV_characteristics: cannot write the file '" + full.string() + "'" + no_space;
    EXPECT_EQ(stop_of(closed_here), own);
    rf::stop_reported(own);
    EXPECT_EQ(stop_of([&] { sq3::field_text::text_file((dir / "next.dat").string(), "writer"); }), "");
}

// A writer's check of its open stops the run naming the file and the cause
// the system gave, as for a file that could not be written; the stop names
// it, so the end of the run does not name it again. An open file passes.
TEST_F(ResultFiles, AFileThatCannotBeOpenedStopsItsWriterNamingIt) {
    const fs::path folder = dir / "a_folder.dat";
    fs::create_directory(folder);
    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {{folder, "Is a directory"}, {dir / "no_such_folder" / "x.dat", "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        sq3::result_stream f(c.path.string(), std::ios::trunc);
        const std::string message =
            "Error writer: cannot write the file '" + c.path.string() + "' (" + c.reason + ").";
        EXPECT_EQ(stop_of([&] { f.stop_unless_open("writer"); }), message);
        rf::stop_reported(message);
        sq3::out::capture cap;
        EXPECT_EQ(rf::check_written(1), 1);
        EXPECT_EQ(cap.str(), "");
    }
    sq3::result_stream fine((dir / "fine.dat").string());
    EXPECT_EQ(stop_of([&] { fine.stop_unless_open("writer"); }), "");
    fine << "1\n";
    fine.close();
    sq3::out::capture cap;
    EXPECT_EQ(rf::check_written(0), 0);
    EXPECT_EQ(cap.str(), "");
}

// Two files that fail before the next open are both named: the open stops
// naming the first, and a stop counts as naming it only once the run has
// reported it. A stop that a caller takes as the failure of one attempt and
// goes on from (as a solver's fallback does) names nothing: the next open
// stops on the same file again, and the end of the run names the file that
// no reported stop named.
TEST_F(ResultFiles, EveryFileThatCouldNotBeWrittenIsNamed) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    const fs::path a = dir / "a.dat", b = dir / "b.dat";
    fs::create_symlink("/dev/full", a);
    fs::create_symlink("/dev/full", b);
    {
        sq3::result_stream first(a.string()), second(b.string());
        first << "1\n";
        second << "2\n";
    } // the second is closed first
    const std::string names_b =
        "Error: cannot write the file '" + b.string() + "' (No space left on device).";
    const auto next = [&] { sq3::result_stream f((dir / "next.dat").string()); };
    EXPECT_EQ(stop_of(next), names_b); // caught, and the run went on
    EXPECT_EQ(stop_of(next), names_b);
    rf::stop_reported(names_b);
    sq3::out::capture cap;
    EXPECT_EQ(rf::check_written(1), 1);
    EXPECT_EQ(cap.str(), " Error: the run could not write these files completely:\n   " + a.string() +
                             " (No space left on device)\n");
}

// A table that a writer keeps open across the steps of a run is closed by
// the end of the run, which names it with the other files no stop named (the
// last file a run writes has no next open) and returns 1; a run whose files
// were written, and a file that could not even be opened (its writer says
// so), leave the status as it is.
TEST_F(ResultFiles, TheEndOfTheRunNamesTheFilesItCouldNotWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
    {
        sq3::result_stream fine((dir / "fine.dat").string());
        fine << "1\n";
        sq3::result_stream unopened((dir / "no_such_folder" / "x.dat").string());
        EXPECT_FALSE(unopened.is_open());
    }
    {
        sq3::out::capture cap;
        EXPECT_EQ(rf::check_written(0), 0);
        EXPECT_EQ(cap.str(), "");
    }
    const fs::path table = dir / "table.dat", last = dir / "last.dat";
    fs::create_symlink("/dev/full", table);
    fs::create_symlink("/dev/full", last);
    // Kept by a pointer, as a table that lives across the steps, after a move.
    auto kept = std::make_unique<sq3::result_stream>(sq3::result_stream(table.string()));
    *kept << "  300.0  0.1E+001\n";
    {
        sq3::field_text::text_file f(last.string(), "writer");
        f.line("5");
    }
    sq3::out::capture cap;
    EXPECT_EQ(rf::check_written(0), 1);
    EXPECT_EQ(cap.str(), " Error: the run could not write these files completely:\n   " + last.string() +
                             " (No space left on device)\n   " + table.string() +
                             " (No space left on device)\n");
    EXPECT_FALSE(kept->is_open());
    kept.reset();
    EXPECT_EQ(rf::check_written(1), 1);
}
