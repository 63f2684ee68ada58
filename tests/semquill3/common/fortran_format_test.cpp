#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sq3::fortran_format;

namespace {

std::string one(std::string_view fmt, std::initializer_list<item> items) {
    auto recs = render(fmt, items);
    EXPECT_EQ(recs.size(), 1u) << fmt;
    return recs.empty() ? "" : recs[0];
}

struct case_row {
    const char* format;
    item value;
    const char* expected;
};

TEST(FortranFormat, SingleDescriptors) {
    const case_row rows[] = {
        {"(1x,A)", item("text"), " text"},
        {"(A6)", item("abc"), "   abc"},
        {"(A2)", item("abc"), "ab"},
        {"(I11)", item(42), "         42"},
        {"(I5.3)", item(7), "  007"},
        {"(I5.3)", item(-7), " -007"},
        {"(I3)", item(1000), "***"},
        {"(I2)", item(-10), "**"},
        {"(I0)", item(-123), "-123"},
        {"(F10.4)", item(3.14159265), "    3.1416"},
        {"(F10.4)", item(-0.5), "   -0.5000"},
        {"(F5.4)", item(0.5), ".5000"},
        {"(F4.1)", item(9.96), "10.0"},
        {"(F3.1)", item(99.96), "***"},
        // exact binary ties go to the even neighbour
        {"(F5.2)", item(0.125), " 0.12"},
        {"(F5.2)", item(0.375), " 0.38"},
        {"(F3.0)", item(2.5), " 2."},
        {"(F3.0)", item(0.5), " 0."},
        {"(F5.2)", item(0.135), " 0.14"}, // 0.135 is stored slightly above the tie
        {"(F6.2)", item(0.004), "  0.00"},
        {"(F12.3)", item(7.62939453125), "       7.629"},
        {"(E16.6)", item(1.5), "    0.150000E+01"},
        {"(E16.6)", item(-1.5e-10), "   -0.150000E-09"},
        {"(E12.4)", item(0.0), "  0.0000E+00"},
        {"(E12.4)", item(1.0e120), "  0.1000+121"},
        {"(E12.4E3)", item(1.0e5), " 0.1000E+006"},
        {"(E10.4)", item(-1.5), "-.1500E+01"},
        {"(E9.4)", item(-1.5), "*********"},
        {"(D12.4)", item(2.5), "  0.2500D+01"},
        {"(1PE12.4)", item(2.5), "  2.5000E+00"},
        {"(ES12.4)", item(12345.678), "  1.2346E+04"},
        {"(ES12.4)", item(-0.00099999), " -9.9999E-04"},
        {"(EN16.6)", item(12345.678), "   12.345678E+03"},
        {"(EN16.6)", item(0.001), "    1.000000E-03"},
        {"(EN12.2)", item(999.999), "    1.00E+03"},
        {"(G12.4)", item(3.14159), "   3.142    "},
        {"(G12.4)", item(1.0e-3), "  0.1000E-02"},
        {"(G17.9)", item(0.0), "   0.00000000    "},
        {"(L3)", item(true), "  T"},
        {"(F8.3)", item(std::numeric_limits<double>::quiet_NaN()), "     NaN"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(one(r.format, {r.value}), r.expected) << r.format;
}

TEST(FortranFormat, RecordRules) {
    // a line ends at the first value descriptor without an item; literals before it are written
    EXPECT_EQ(one("(A,I3,' end',I3)", {"n=", 5}), "n=  5 end");
    // trailing nX blanks are not written
    EXPECT_EQ(one("(A,5x)", {"ab"}), "ab");
    // an empty text after 1x still gives the blank
    EXPECT_EQ(one("(1x,A)", {""}), " ");
    // repeat counts and groups
    EXPECT_EQ(one("(3I3)", {1, 2, 3}), "  1  2  3");
    EXPECT_EQ(one("(2(A,I2))", {"a", 1, "b", 2}), "a 1b 2");
    // "/" starts a new record
    auto two = render("(A,/,A)", {"x", "y"});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1], "y");
}

TEST(FortranFormat, FormatReversion) {
    // without an inner group the whole format is reused
    auto recs = render("(I3,I3)", {1, 2, 3, 4, 5});
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0], "  1  2");
    EXPECT_EQ(recs[2], "  5");
    // with an inner group, reversion goes to the last top-level group
    recs = render("(A,2(1x,I2))", {"v:", 1, 2, 3, 4, 5});
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0], "v:  1  2");
    EXPECT_EQ(recs[1], "  3  4");
    EXPECT_EQ(recs[2], "  5");
}

TEST(FortranFormat, ComplexTakesTwoDescriptors) {
    EXPECT_EQ(one("(2F6.2)", {std::complex<double>(1.0, -2.0)}), "  1.00 -2.00");
}

TEST(FortranFormat, FreeFormat) {
    EXPECT_EQ(free_format({"a", "b"}), " ab");
    EXPECT_EQ(free_format({"n =", 3}), " n =           3");
    EXPECT_EQ(free_format({3, "x"}), "           3 x");
    EXPECT_EQ(free_format({static_cast<long long>(5)}), "                    5");
    EXPECT_EQ(free_format({true, false}), " T F");
    EXPECT_EQ(free_format({1.5}), "  1.5000000000000000");
    EXPECT_EQ(free_format({-1.5}), " -1.5000000000000000");
    EXPECT_EQ(free_format({0.0}), "  0.0000000000000000");
    EXPECT_EQ(free_format({1.0e20}), "  1.0000000000000000E+020");
    EXPECT_EQ(free_format({}), " ");
}

TEST(FortranFormat, BadFormatIsAProgrammingError) {
    EXPECT_THROW(render("A,I3", {1}), std::invalid_argument);
    EXPECT_THROW(render("(I3", {1}), std::invalid_argument);
    EXPECT_THROW(render("(I3)", {"text"}), std::invalid_argument);
    EXPECT_THROW(render("(F8)", {1.0}), std::invalid_argument);
}

TEST(Stop, CarriesStatusAndText) {
    sq3::out::capture cap;
    try {
        sq3::stop("x-coord. must be ascending");
        FAIL();
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(sq3::report_stop(e), 1);
    }
    EXPECT_EQ(cap.err(), "STOP x-coord. must be ascending\n");
    try {
        sq3::stop_normal();
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(sq3::report_stop(e), 0);
    }
    EXPECT_THROW(sq3::not_available("generate_mesh"), sq3::stop_exception);
    EXPECT_NE(cap.str().find(" Error generate_mesh: not available in this build."), std::string::npos);
}

} // namespace
