// A temporary working directory for tests of the database reader and of the
// run-control readers that take values from the database and from the input
// file; the run-wide state of both readers is put back to its start.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/read_and_analyze_input.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <filesystem>
#include <string>

inline std::string shipped_data_file(const std::string& name) {
    return test_support::read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / name);
}

class DatabaseTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    std::filesystem::path old_dir;

    void SetUp() override {
        old_dir = std::filesystem::current_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = test_support::fresh_dir(std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::current_path(dir);
        reset_readers();
    }

    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
        reset_readers();
    }

    static void reset_readers() {
        sq3::common_queues::keywords = {};
        sq3::common_queues::collected_input = {};
        sq3::common_nodes::position = {};
        sq3::d_common_queues::keywords = {};
        sq3::d_common_queues::collected_input = {};
        sq3::d_common_nodes::position = {};
        sq3::d_parameters::input_filename_presentl = false;
        sq3::d_parameters::input_filename_newc = "---";
        sq3::d_parameters::input_filenamec.clear();
        sq3::system_specific_module::reset();
    }

    void write(const std::string& name, const std::string& text) {
        test_support::write_file(dir / name, text);
    }

    // Reads `database` as "test.db" against the definitions `keys`; returns
    // what was printed.
    std::string read_db(const std::string& keys, const std::string& database) {
        write("db_keys.in", keys);
        write("test.db", database);
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
        return cap.str();
    }

    // The same for a database that must end the run.
    std::string read_db_stops(const std::string& keys, const std::string& database) {
        write("db_keys.in", keys);
        write("test.db", database);
        sq3::out::capture cap;
        EXPECT_THROW(sq3::d_read_and_analyze_input("test.db", true), sq3::stop_exception);
        return cap.str();
    }

    // Reads the shipped "db_keys.in" and the shipped database, with the
    // database text changed by the caller when given.
    std::string read_shipped_db(const std::string* database = nullptr) {
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("database.in", database ? *database : shipped_data_file("database.in"));
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("", false);
        return cap.str();
    }

    // Reads `input` as "test.in" against the shipped "keywords.in".
    std::string read_input(const std::string& input) {
        write("keywords.in", shipped_data_file("keywords.in"));
        write("test.in", input);
        sq3::out::capture cap;
        sq3::read_and_analyze_input("test.in", true, false);
        return cap.str();
    }
};

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
