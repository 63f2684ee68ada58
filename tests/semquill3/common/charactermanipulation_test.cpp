#include "common/charactermanipulation.hpp"
#include "common/output.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace sq3::charactermanipulation;

namespace {

struct read_case {
    const char* text;
    double value;
    int ierror;
    int length;
};

std::string padded(const std::string& s, std::size_t n) {
    std::string r = s;
    r.resize(n, ' ');
    return r;
}

} // namespace

TEST(StringHelpers, CharacterPrimitives) {
    char c = 'q';
    ch_cap(c);
    EXPECT_EQ(c, 'Q');
    c = '1';
    ch_cap(c);
    EXPECT_EQ(c, '1');
    EXPECT_TRUE(ch_eqi('e', 'E'));
    EXPECT_FALSE(ch_eqi('e', 'D'));
    int d = 7;
    ch_to_digit(' ', d);
    EXPECT_EQ(d, 0);
    ch_to_digit('x', d);
    EXPECT_EQ(d, -1);
    ch_to_digit('8', d);
    EXPECT_EQ(d, 8);
    digit_to_ch(10, c);
    EXPECT_EQ(c, '*');
    digit_to_ch(3, c);
    EXPECT_EQ(c, '3');
}

TEST(StringHelpers, ReadsTheNumberAtTheStartOfAText) {
    const read_case rows[] = {
        {"  -1.5e3, 7", -1500.0, 0, 9}, // the closing comma is counted
        {"12abc", 12.0, 0, 2},
        {"1.5 2", 1.5, 0, 4}, // a digit after trailing blanks ends the number
        {"-", 0.0, 2, 1},
        {"1e", 0.0, 6, 2},
        {"", 0.0, 1, 0},
        {"     ", 0.0, 1, 0},
        {"1.5D-2", 0.015, 0, 6},
        {"2e1.5", 2.0 * std::pow(10.0, 1.5), 0, 5},
        {"1e ", 0.0, 6, 2},
        {"+.5;", 0.5, 0, 4},
        {", 3", 3.0, 0, 3},
        {"1-2", 1.0, 0, 1},
    };
    for (const auto& row : rows) {
        double r = -99.0;
        int ierror = -99, length = -99;
        s_to_r8(row.text, r, ierror, length);
        EXPECT_DOUBLE_EQ(r, row.value) << "'" << row.text << "'";
        EXPECT_EQ(ierror, row.ierror) << "'" << row.text << "'";
        EXPECT_EQ(length, row.length) << "'" << row.text << "'";
    }
}

TEST(StringHelpers, ReadsSeveralNumbersAndReportsTheFirstFailure) {
    std::vector<double> v;
    int ierror = 0;
    checkifstringcharacters("1 2 x", 3, v, ierror);
    EXPECT_EQ(ierror, -3);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(v[2], 0.0);
    checkifstringcharacters("0.5, -2e1; 3", 3, v, ierror);
    EXPECT_EQ(ierror, 0);
    EXPECT_EQ(v, (std::vector<double>{0.5, -20.0, 3.0}));
}

TEST(StringHelpers, WritesNumbersLeftAdjusted) {
    const std::pair<int, const char*> ints[] = {{1, "1     "},      {-1, "-1    "},      {0, "0     "},
                                                {123456, "123456"}, {1234567, "******"}, {-12345, "-12345"},
                                                {-123456, "******"}};
    for (const auto& [value, expected] : ints) {
        std::string s(6, 'x');
        i4_to_s_left(value, s);
        EXPECT_EQ(s, expected) << value;
    }
    std::string one(1, ' ');
    i4_to_s_left(-5, one);
    EXPECT_EQ(one, "*");

    std::string r(20, ' ');
    r8_to_s_left(0.0, r);
    EXPECT_EQ(r, padded("0.0", 20));
    std::string short_text(10, ' ');
    r8_to_s_left(1.0, short_text);
    EXPECT_EQ(short_text, "**********");
    std::string g(20, ' ');
    r8_to_s_left(1.5, g);
    EXPECT_EQ(g, padded("1.50000000", 20));
}

TEST(StringHelpers, ReplacesSubstringsInAFixedLengthText) {
    sq3::out::capture cap;
    int irep = 0;
    std::string s = padded("aXbXc", 10);
    stringreplace(s, "X", "YY", irep);
    EXPECT_EQ(s, padded("aYYbYYc", 10));
    EXPECT_EQ(irep, 2);

    s = "abbbbb";
    stringreplace(s, "ab", "a", irep); // no repeated replacement of the written text
    EXPECT_EQ(s, "abbbb ");
    EXPECT_EQ(irep, 1);

    s = padded("a-b-c", 8);
    stringreplace(s, "-", "+", irep);
    EXPECT_EQ(s, padded("a+b+c", 8));
    EXPECT_EQ(irep, 2);

    s = padded("aXXbX", 6);
    stringreplace(s, "X", "", irep);
    EXPECT_EQ(s, padded("ab", 6));
    EXPECT_EQ(irep, 3);
    EXPECT_EQ(cap.str(), "");
}

TEST(StringHelpers, ReplacementWarningsAndErrors) {
    struct row {
        std::string text;
        const char* sub1;
        const char* sub2;
        std::string after;
        int irep;
        const char* output;
    };
    const row rows[] = {
        {"aXb", "X", "X", "aXb", 0, " \nS_REPLACE - Warning!\n  Replacement = original!\n"},
        {"", "X", "Y", "", 0, " \nS_REPLACE - Serious error!\n  Null string not allowed!\n"},
        {"aXb", "  ", "Y", "aXb", 0, " \nS_REPLACE - Serious error!\n  Null SUB1 not allowed!\n"},
        // Too short for the second replacement: negative count.
        {"aXbX ", "X", "YY", "aYYbX", -2, " \nS_REPLACE - Warning!\n  Some replaceable elements remain!\n"},
        // Growing the text would push the trailing "c" out: nothing is lost.
        {"aXbc", "X", "YY", "aXbc", -1, " \nS_REPLACE - Warning!\n  Some replaceable elements remain!\n"},
    };
    for (const auto& r : rows) {
        sq3::out::capture cap;
        std::string s = r.text;
        int irep = 99;
        stringreplace(s, r.sub1, r.sub2, irep);
        EXPECT_EQ(s, r.after) << r.text;
        EXPECT_EQ(irep, r.irep) << r.text;
        EXPECT_EQ(cap.str(), r.output) << r.text;
    }
}

TEST(StringHelpers, InPlaceEditing) {
    std::string s = "ab\tc\td";
    replacetab(s);
    EXPECT_EQ(s, "ab c d");
    s = "no tabs";
    replacetab(s);
    EXPECT_EQ(s, "no tabs");
    s = "1,2,3";
    characterreplace(s, ",", " ");
    EXPECT_EQ(s, "1 2 3");

    s = "abcdef";
    s_chop(s, 2, 3);
    EXPECT_EQ(s, "adef  ");
    s = "abcdef";
    s_chop(s, 0, 99); // bounds are clipped to the text
    EXPECT_EQ(s, "      ");
    s = "abcdef";
    s_chop(s, 4, 3);
    EXPECT_EQ(s, "abcdef");

    s = "abcdef";
    s_blanks_insert(s, 2, 3);
    EXPECT_EQ(s, "a  bcd");
    s = "abcdef";
    s_blanks_insert(s, 7, 8);
    EXPECT_EQ(s, "abcdef");
    s = "abcdef";
    s_blanks_insert(s, 5, 9);
    EXPECT_EQ(s, "abcd  ");
}
