// A temporary working directory with a "keywords.in" for tests of the input
// reader, and the reader's run-wide state put back to its start.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <filesystem>
#include <string>

// Definitions used by most reader tests: $abc with the separating specifier
// sep, and $def whose text specifier name is required.
inline const char* const test_keywords = "$abc optional\n"
                                         "sep integer required\n"
                                         "width double_array optional\n"
                                         "x integer optional\n"
                                         "r real optional\n"
                                         "d double optional\n"
                                         "t character optional\n"
                                         "flag logical optional\n"
                                         "list integer_array optional\n"
                                         "reals real_array optional\n"
                                         "$end_abc optional\n"
                                         "$def optional\n"
                                         "name character required\n"
                                         "v double optional\n"
                                         "$end_def optional\n";

class ReaderTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::current_path(dir);
        reset_reader();
        write("keywords.in", test_keywords);
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        reset_reader();
    }

    static void reset_reader() {
        sq3::common_queues::keywords = {};
        sq3::common_queues::collected_input = {};
        sq3::common_nodes::position = {};
        sq3::system_specific_module::reset();
    }

    void write(const std::string& name, const std::string& text) {
        test_support::write_file(dir / name, text);
    }

    // Reads `input` as the input file "test.in"; returns what was printed.
    std::string read(const std::string& input) {
        write("test.in", input);
        sq3::out::capture cap;
        sq3::read_and_analyze_input("test.in", true, false);
        return cap.str();
    }

    // The same for an input that must end the run.
    std::string read_stops(const std::string& input) {
        write("test.in", input);
        sq3::out::capture cap;
        EXPECT_THROW(sq3::read_and_analyze_input("test.in", true, false), sq3::stop_exception);
        return cap.str();
    }
};

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
