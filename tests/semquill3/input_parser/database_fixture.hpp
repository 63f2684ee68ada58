// A temporary working directory for tests of the database reader and of the
// run-control readers that take values from the database and from the input
// file; the run-wide state of both readers is put back to its start.
#pragma once

#include "sq3_reader_fixture.hpp"

#include <string>

class DatabaseTest : public sq3_reader_fixture {
  protected:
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
        return parse(input);
    }
};
