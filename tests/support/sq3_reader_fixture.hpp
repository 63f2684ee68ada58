// In-process tests of the semquill3 input readers: every test runs in a fresh
// temporary working directory, with all run-wide state put back to that of a
// fresh program before and after it. The fixtures of the test folders derive
// from sq3_reader_fixture, write the keyword definitions they need and, where
// their tests share a starting point, set it after the reset (reset_state()).
#pragma once

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/program_restrictions.hpp"
#include "input_parser/read_and_analyze_input.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using test_support::contains;
using test_support::has_line;
using test_support::lines;
using test_support::replaced;
using test_support::shipped_data_file;
using test_support::tail;

// The blocks of the shipped keywords.in from `first` up to the closing line of
// `last`.
inline std::string keyword_blocks(const std::string& first, const std::string& last) {
    const std::string all = shipped_data_file("keywords.in");
    const std::size_t begin = all.find("\n" + first + " ");
    const std::size_t end = all.find("\n$end_" + last.substr(1) + " ");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return all.substr(begin + 1, all.find('\n', end + 1) - begin);
}

// Parses the input file `name` of the working directory and returns what was
// printed; an input that is not accepted fails the test.
inline std::string parse_accepted(const std::string& name) {
    sq3::out::capture cap;
    try {
        sq3::read_and_analyze_input(name, true, false);
    } catch (const sq3::stop_exception&) {
        ADD_FAILURE() << "the input was not accepted:\n" << cap.str();
        throw;
    }
    return cap.str();
}

class sq3_reader_fixture : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    // `dir_prefix` goes before the test's name in the name of its directory.
    explicit sq3_reader_fixture(std::string dir_prefix = "") : dir_prefix_(std::move(dir_prefix)) {}

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(dir_prefix_ + info->test_suite_name() + "_" + info->name());
        std::filesystem::current_path(dir);
        reset_state();
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        test_support::remove_scratch_dir(dir);
        reset_state();
    }

    // Runs before and after every test; a folder's fixture calls reset_all()
    // and then sets the starting point its tests share.
    virtual void reset_state() { reset_all(); }

    // The run-wide state of every module, as at program start.
    static void reset_all() { sq3::run_state::reset_all(); }

    void write(const std::string& name, const std::string& text) const {
        test_support::write_file(dir / name, text);
    }

    // Reads the shipped material database as "test.db", with `from` replaced
    // by `to`.
    void read_database(const std::string& from = "", const std::string& to = "") {
        std::string db = shipped_data_file("database.in");
        if (!from.empty()) {
            const auto p = db.find(from);
            ASSERT_NE(p, std::string::npos) << from;
            db.replace(p, from.size(), to);
        }
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("test.db", db);
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
    }

    // Parses `input` as the input file "test.in" and returns what was
    // printed; an input that is not accepted fails the test.
    std::string parse(const std::string& input) {
        write("test.in", input);
        return parse_accepted("test.in");
    }

    // The same for an input that must end the run.
    std::string parse_stops(const std::string& input) {
        write("test.in", input);
        sq3::out::capture cap;
        EXPECT_THROW(sq3::read_and_analyze_input("test.in", true, false), sq3::stop_exception);
        return cap.str();
    }

    // Parses the input, runs the reader and returns what it printed; a stop
    // of the reader fails the test.
    std::string run(const std::string& input, const std::function<void()>& reader) {
        parse(input);
        const auto r = test_support::run_captured(reader);
        if (r.stopped()) ADD_FAILURE() << "the reader stopped (" << r.message << ") after:\n" << r.out;
        return r.out;
    }

    // The same for an input that must end the run with exit status 1;
    // `message` gets the stop's text.
    std::string run_stops(const std::string& input, const std::function<void()>& reader,
                          std::string* message = nullptr) {
        parse(input);
        const auto r = test_support::run_captured(reader);
        if (!r.stopped()) {
            ADD_FAILURE() << "the reader returned";
        } else {
            EXPECT_EQ(r.status, 1);
            if (message) *message = r.message;
        }
        return r.out;
    }

  private:
    std::string dir_prefix_;
};
