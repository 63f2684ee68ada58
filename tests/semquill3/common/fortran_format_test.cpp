#include "common/fortran_format.hpp"
#include "common/number_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The cases of fortran_format_cases.txt: per descriptor, values where a rounding
// carry, a scale factor, a narrow or processor-chosen width, a long integer part
// or a decade bound decides the text, each with the text the compiler's run time
// writes (see the file's head).
TEST(FortranFormat, MatchesTheCompilersText) {
    const auto path =
        std::filesystem::path(SEMQUILL_TEST_DATA_DIR) / "semquill3" / "common" / "fortran_format_cases.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto sp1 = line.find(' ');
        const auto sp2 = line.find(' ', sp1 + 1);
        const auto open = line.find('[', sp2);
        const auto close = line.rfind(']');
        ASSERT_TRUE(sp2 != std::string::npos && open == sp2 + 1 && close != std::string::npos) << line;
        const std::string desc = line.substr(0, sp1);
        const double x = std::strtod(line.substr(sp1 + 1, sp2 - sp1 - 1).c_str(), nullptr);
        const std::string expected = line.substr(open + 1, close - open - 1);
        std::string got;
        try {
            if (desc == "*")
                got = free_real(x);
            else if (desc == "*4")
                got = free_real(static_cast<float>(x), true);
            else
                got = one("(" + desc + ")", {x});
        } catch (const std::exception& e) {
            got = std::string("exception: ") + e.what();
        }
        EXPECT_EQ(got, expected) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0) << "no cases in " << path;
}

// A list-directed real reads back to the same value: doubles and floats from
// random bit patterns (the whole exponent range, subnormals included), and the
// neighbours of every power of ten, where the text switches between fixed
// point and exponent form and a rounding carry changes the decade.
TEST(FortranFormat, FreeRealsReadBack) {
    std::vector<double> values;
    std::mt19937_64 gen(20240611);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::bit_cast<double>(gen()));
    std::uniform_real_distribution<double> decade(-20.0, 20.0);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::pow(10.0, decade(gen)));
    for (int e = -30; e <= 30; ++e) {
        double p = std::pow(10.0, e);
        for (int k = 0; k < 3; ++k) {
            values.push_back(p);
            values.push_back(-p);
            p = std::nextafter(p, 0.0);
        }
        p = std::pow(10.0, e);
        for (int k = 0; k < 3; ++k)
            values.push_back(p = std::nextafter(p, 1e300));
    }
    for (double x : values) {
        if (!std::isfinite(x)) continue;
        const std::string t = free_real(x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(t.c_str(), nullptr)),
                  std::bit_cast<std::uint64_t>(x))
            << t;
        const float f = static_cast<float>(x);
        if (!std::isfinite(f)) continue;
        const std::string tf = free_real(f, true);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(tf.c_str(), nullptr)),
                  std::bit_cast<std::uint32_t>(f))
            << tf;
    }
}

// Values where rounding to a few significant digits is delicate: random bit
// patterns over the whole range (subnormals included), the neighbours of the
// powers of ten, values that round up into the next decade (9.5, 0.995,
// 99999.95, ...), exact binary ties of a digit (2^-k, k + 0.5, 123456.5) and
// the extremes of the double range.
std::vector<double> delicate_values() {
    std::vector<double> values;
    std::mt19937_64 gen(7261);
    for (int i = 0; i < 10000; ++i)
        values.push_back(std::fabs(std::bit_cast<double>(gen())));
    std::uniform_real_distribution<double> decade(-30.0, 30.0);
    for (int i = 0; i < 10000; ++i)
        values.push_back(std::pow(10.0, decade(gen)));
    for (int e = -323; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        double below = p, above = p;
        values.push_back(p);
        for (int k = 0; k < 3; ++k) {
            values.push_back(below = std::nextafter(below, 0.0));
            values.push_back(above = std::nextafter(above, 1e308));
        }
    }
    for (int n = 1; n <= 17; ++n) {
        // 0.99..95 with n nines and the doubles around it, scaled over many decades
        const double nines = 1.0 - 5.0 * std::pow(10.0, -n - 1);
        for (int e = -40; e <= 40; e += 3)
            for (double v = nines * std::pow(10.0, e), k = 0; k < 3; ++k, v = std::nextafter(v, 1e308))
                values.push_back(v);
    }
    for (int k = 1; k <= 1074; ++k)
        values.push_back(std::ldexp(1.0, -k));
    // m + 0.5 for m of n digits lies exactly halfway between two n-digit values
    for (int n = 1; n <= 15; ++n)
        for (std::uint64_t m : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{7}})
            values.push_back(static_cast<double>(m * static_cast<std::uint64_t>(std::pow(10.0, n - 1)) + 3) +
                             0.5);
    // decimal halves of n digits over many decades, which no double hits
    // exactly: the doubles next to them lie within a rounding error of the tie
    for (int n = 1; n <= 15; ++n) {
        const double half = std::floor(1234567890123456.0 / std::pow(10.0, 16 - n)) + 0.5;
        for (int e = -25; e <= 25; e += 5) {
            double v =
                std::stod(std::to_string(static_cast<long long>(2 * half)) + "e" + std::to_string(e)) / 2;
            values.push_back(v);
            values.push_back(std::nextafter(v, 0.0));
            values.push_back(std::nextafter(v, 1e308));
        }
    }
    for (double v : {123456.5, 999999.5, 100000.5, 1234565.0, 0.001953125, 2.98023223876953125e-08,
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), 5e-4, 0.3, 0.1, 1.0 / 3.0})
        values.push_back(v);
    std::erase_if(values, [](double x) { return !std::isfinite(x) || x == 0.0; });
    return values;
}

// The fast rounding to n significant digits agrees with the exact conversion
// of the C++ library for every digit count the program writes.
TEST(FortranFormat, SignificantDigitsAgreeWithExactConversion) {
    char buf[64];
    for (double x : delicate_values())
        for (int n = 1; n <= 17; ++n) {
            const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, n - 1);
            const std::string text(buf, res.ptr);
            const sq3::number_text::significant r = sq3::number_text::round_significant(x, n);
            std::string digits = std::to_string(r.digits);
            if (n > 1) digits.insert(1, ".");
            const std::string got = digits + "e" + (r.exp10 < 0 ? "-" : "+") +
                                    (std::abs(r.exp10) < 10 ? "0" : "") + std::to_string(std::abs(r.exp10));
            ASSERT_EQ(got, text) << n << " digits of " << x;
        }
}

// The list-directed form of a double keeps its layout: the fixed-point form of
// G0 for values in [0.1, 10^17), else the one-digit exponential form with three
// exponent digits; the column writer's form is the same text.
TEST(FortranFormat, FreeRealLayoutOverTheWholeRange) {
    for (double ax : delicate_values())
        for (double x : {ax, -ax}) {
            const std::string g = format_g(x, 0, 17);
            const std::string expected = g.find('E') == std::string::npos ? g : format_es(x, 0, 16, 3);
            ASSERT_EQ(free_real(x), expected) << x;
        }
    for (double x : {0.0, -0.0, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1.0,
                     -1.0, 1e17, 99999999999999984.0, 0.1, std::nextafter(0.1, 0.0)}) {
        char buf[sq3::number_text::free_real_max];
        EXPECT_EQ(std::string(buf, sq3::number_text::put_free_real(buf, x)), free_real(x)) << x;
    }
    EXPECT_EQ(free_real(-0.0), "-0.0000000000000000");
    EXPECT_EQ(free_real(1e17), "1.0000000000000000E+017");
    EXPECT_EQ(free_real(99999999999999984.0), "99999999999999984.");
    EXPECT_EQ(free_real(0.1), "0.10000000000000001");
    EXPECT_EQ(free_real(std::nextafter(0.1, 0.0)), "9.9999999999999992E-002");
    EXPECT_EQ(free_real(5e-324), "4.9406564584124654E-324");
}

// The column writer's list-directed form takes the decade of a value from its
// rounding and checks it against the bounds of G editing; it gives G editing's
// text at and around every bound between fixed point and exponent forms and
// inside every decade of the fixed-point range, for both zeros, and at the
// largest values that still round below 10^17.
TEST(FortranFormat, FreeRealAtTheDecadeBounds) {
    std::vector<double> values = {
        0.0, 0.05, 0.0999999999999999, 1e17, 9.9999999999999990e16, 99999999999999992.0, 99999999999999999.5};
    std::mt19937_64 gen(3141);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = -2; k <= 18; ++k) {
        const double p = std::stod("1e" + std::to_string(k));
        double below = p, above = p;
        values.push_back(p);
        for (int i = 0; i < 4; ++i) {
            values.push_back(below = std::nextafter(below, 0.0));
            values.push_back(above = std::nextafter(above, 1e300));
        }
        for (int i = 0; i < 200; ++i)
            values.push_back(p * (1.0 + 9.0 * unit(gen)));
    }
    char buf[sq3::number_text::free_real_max];
    for (double ax : values)
        for (double x : {ax, -ax}) {
            const std::string g = format_g(x, 0, 17);
            const std::string expected = g.find('E') == std::string::npos ? g : format_es(x, 0, 16, 3);
            ASSERT_EQ(std::string(buf, sq3::number_text::put_free_real(buf, x)), expected) << x;
        }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(free_real(inf), "Infinity");
    EXPECT_EQ(free_real(-inf), "-Infinity");
    EXPECT_EQ(free_real(std::numeric_limits<double>::quiet_NaN()), "NaN");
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
    // a scale factor leaving no digit (k <= -d) or too many (k >= d + 2) before the exponent
    EXPECT_THROW(render("(-4PE14.4)", {1.5}), std::invalid_argument);
    EXPECT_THROW(render("(6PE14.4)", {1.5}), std::invalid_argument);
    EXPECT_THROW(render("(E10.0)", {1.5}), std::invalid_argument);
    // G with a width needs a digit count; G0 alone does not
    EXPECT_THROW(render("(G10.0)", {1.5}), std::invalid_argument);
    EXPECT_THROW(render("(G10)", {1.5}), std::invalid_argument);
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

// A stop deep in a computation prints the innermost place its callers hold;
// the end of a scope brings back the place around it, also when a stop
// leaves the scope, and without one nothing is printed.
TEST(Stop, PlacesNestAndEndWithTheirScope) {
    sq3::out::capture cap;
    sq3::print_stop_place();
    {
        const sq3::stop_place outer([] { sq3::out::line(" outer place"); });
        {
            const sq3::stop_place inner([] { sq3::out::line(" inner place"); });
            sq3::print_stop_place();
        }
        sq3::print_stop_place();
    }
    sq3::print_stop_place();
    try {
        const sq3::stop_place left([] { sq3::out::line(" place left by a stop"); });
        sq3::stop();
    } catch (const sq3::stop_exception&) {
    }
    sq3::print_stop_place();
    sq3::out::flush();
    EXPECT_EQ(cap.str(), " inner place\n outer place\n");
}

} // namespace
