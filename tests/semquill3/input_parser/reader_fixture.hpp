// A temporary working directory with a "keywords.in" for tests of the input
// reader, and the reader's run-wide state put back to its start.
#pragma once

#include "sq3_reader_fixture.hpp"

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

class ReaderTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", test_keywords);
    }

    // Reads `input` as the input file "test.in"; returns what was printed.
    std::string read(const std::string& input) { return parse(input); }

    // The same for an input that must end the run.
    std::string read_stops(const std::string& input) { return parse_stops(input); }
};
