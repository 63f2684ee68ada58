/*
 * Checks integer-to-text conversions from both sides: the text for values in range and the stop
 * for values outside it. The table and the helper take the conversion as a std::function, so one
 * loop and one helper serve different widths. For a value that must be refused, stop_text runs the
 * conversion under an output capture and hands back the printed text, which the tests compare with
 * the expected wording.
 */
#include "common/zero_padded_integer.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace sq3::zero_padded_integer;

namespace {

struct padded_case {
    std::function<std::string(int)> f;
    int value;
    const char* expected;
};

// Runs f(value), expects a plain fatal stop and returns what was printed.
std::string stop_text(const std::function<std::string(int)>& f, int value) {
    // The capture is declared ahead of the try block, so it outlives the throw and the handler can
    // still read what was printed.
    sq3::out::capture cap;
    try {
        f(value);
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
        EXPECT_TRUE(e.message().empty());
        return cap.str();
    }
    // Reached only when f returns normally; the text is returned all the same, so the caller's
    // comparison still runs.
    ADD_FAILURE() << "no stop for " << value;
    return cap.str();
}

} // namespace

TEST(ZeroPaddedStrings, EveryWidthPadsWithZeros) {
    const padded_case rows[] = {
        {int_to_char9, 0, "0"},
        {int_to_char9, 9, "9"},
        {int_to_char99, 0, "00"},
        {int_to_char99, 7, "07"},
        {int_to_char999, 0, "000"},
        {int_to_char999, 42, "042"},
        {int_to_char999, 999, "999"},
        {int_to_char9999, 5, "0005"},
        {int_to_char9999, 2026, "2026"},
        {int_to_char99999, 123, "00123"},
        {int_to_char999999, 1, "000001"},
        {int_to_char9999999, 1234567, "1234567"},
        {int_to_char9999999, 0, "0000000"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.f(row.value), row.expected) << row.value;
}

TEST(ZeroPaddedStrings, OutOfRangeStopsWithMessageAndValue) {
    // The value is right-aligned in 13 columns after the equals sign: 1000 follows nine spaces, -1
    // follows eleven.
    EXPECT_EQ(stop_text(int_to_char999, 1000),
              " Error int_to_char999: Only integers 0 <= x <= 999 are allowed.\n i =         1000\n");
    EXPECT_EQ(stop_text(int_to_char999, -1),
              " Error int_to_char999: Only integers 0 <= x <= 999 are allowed.\n i =           -1\n");
    EXPECT_EQ(stop_text(int_to_char99, 100),
              " Error int_to_char99: Only integers 0 <= x <= 99 are allowed.\n i =          100\n");
    EXPECT_EQ(stop_text(int_to_char9, 10),
              " Error int_to_char9: Only integers 0 <= x <= 9 are allowed.\n i =           10\n");
    EXPECT_NE(stop_text(int_to_char9999999, 10000000).find("0 <= x <= 9999999"), std::string::npos);
}

TEST(ZeroPaddedStrings, UnpaddedDigits) {
    EXPECT_EQ(int_to_char(0), "0");
    EXPECT_EQ(int_to_char(999999999), "999999999");
    // The accepted range ends at 999999999, so 1000000000 already stops.
    EXPECT_EQ(stop_text(int_to_char, 1000000000),
              " Error int_to_char: Numbers larger than 1000000000 were not thought to be relevant for this "
              "routine.\n i =   1000000000\n");
    EXPECT_EQ(stop_text(int_to_char, -5),
              " Error int_to_char: Only integers 0 <= x are allowed.\n i =           -5\n");
}
