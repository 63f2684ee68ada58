// Reads a small input file with the program's own keyword definitions of the
// run controls, then runs a reader of the run controls on it.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The blocks of keywords.in from `first` up to the closing line of `last`.
inline std::string keyword_blocks(const std::string& first, const std::string& last) {
    const std::string all =
        test_support::read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / "keywords.in");
    const std::size_t begin = all.find("\n" + first + " ");
    const std::size_t end = all.find("\n$end_" + last.substr(1) + " ");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return all.substr(begin + 1, all.find('\n', end + 1) - begin);
}

class ControlTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::current_path(dir);
        reset();
        test_support::write_file(dir / "keywords.in",
                                 keyword_blocks("$simulation-flow-control", "$numeric-control"));
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        reset();
    }

    static void reset() {
        sq3::common_queues::keywords = {};
        sq3::common_queues::collected_input = {};
        sq3::common_nodes::position = {};
        sq3::d_common_queues::keywords = {};
        sq3::d_common_queues::collected_input = {};
        sq3::d_common_nodes::position = {};
        sq3::system_specific_module::reset();
        sq3::control_numeric::set_defaults();
        sq3::superlattice::reset();
        sq3::module_common_masks::domain_dimension = 1;
        sq3::mod_input_scaling::l0 = 1.0;
    }

    // Reads the shipped material database, with `from` replaced by `to`.
    void read_database(const std::string& from = "", const std::string& to = "") {
        const auto data = std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3";
        std::string db = test_support::read_file(data / "database.in");
        if (!from.empty()) {
            const auto p = db.find(from);
            ASSERT_NE(p, std::string::npos) << from;
            db.replace(p, from.size(), to);
        }
        test_support::write_file(dir / "db_keys.in", test_support::read_file(data / "db_keys.in"));
        test_support::write_file(dir / "test.db", db);
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
    }

    // Parses `input` as the input file (its own output is dropped).
    void parse(const std::string& input) {
        test_support::write_file(dir / "test.in", input);
        sq3::out::capture cap;
        try {
            sq3::read_and_analyze_input("test.in", true, false);
        } catch (const sq3::stop_exception&) {
            ADD_FAILURE() << "the input was not accepted:\n" << cap.str();
            throw;
        }
    }

    // Parses the input, runs the reader and returns what it printed.
    std::string run(const std::string& input, const std::function<void()>& reader) {
        parse(input);
        sq3::out::capture cap;
        try {
            reader();
        } catch (const sq3::stop_exception& e) {
            ADD_FAILURE() << "the reader stopped (" << e.message() << ") after:\n" << cap.str();
        }
        return cap.str();
    }

    // The same for an input that must end the run; `message` gets the stop's text.
    std::string run_stops(const std::string& input, const std::function<void()>& reader,
                          std::string* message = nullptr) {
        parse(input);
        sq3::out::capture cap;
        try {
            reader();
            ADD_FAILURE() << "the reader returned";
        } catch (const sq3::stop_exception& e) {
            EXPECT_EQ(e.status(), 1);
            if (message) *message = e.message();
        }
        return cap.str();
    }
};

inline std::vector<std::string> lines(const std::string& text) {
    return test_support::lines_of(text);
}

inline bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : test_support::lines_of(text))
        if (l == line) return true;
    return false;
}

// The last n lines of a text.
inline std::vector<std::string> tail(const std::string& text, std::size_t n) {
    auto all = test_support::lines_of(text);
    if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<long>(n));
    return all;
}
