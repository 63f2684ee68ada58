// What a user sees of a run's log written to a pipe or a file: every line
// as soon as it is written (a log followed with "tail -f"), and UTF-8 text
// throughout (the temperature report wrote a Latin-1 degree sign, so that
// grep took the log for binary data).
#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Whether the text is well-formed UTF-8 (shortest forms, no surrogates);
// else the offset of the first bad byte.
std::size_t first_bad_utf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return i;
        unsigned cp = len == 1 ? c : c & (0x7Fu >> len);
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::string::npos;
}

struct program_run {
    const char* exe;
    const char* example; // below examples/
    std::vector<std::string> args;
};

test_support::run_result run_in(const fs::path& dir, const program_run& c, double timeout = 0) {
    auto opt = test_support::example_run_dir(dir, c.example);
    opt.timeout_seconds = timeout;
    return test_support::run_program(c.exe, c.args, opt);
}

TEST(LogText, LinesReachThePipeAsTheyAreWritten) {
    // Runs that take several seconds, ended after one: what they printed by
    // then is there, up to a line end. Fully buffered, the first 4 KB came
    // only when the buffer was full, cut anywhere in a line. (The NEGF run of
    // the tunnelling diode takes 8.3 s of processor time on a fast machine;
    // the 3D pn diode, taken before, ended within the second there.)
    const program_run rows[] = {
        {SEMQUILL3_EXE, "semquill3/negf_rtd_1d.in", {"-inputfile", "run.in"}},
#ifdef SEMQUILL_EXE
        {SEMQUILL_EXE, "semquill/optics_qw_kp8_1d.in", {"run.in"}}, // about 5 s
#endif
    };
    for (const program_run& c : rows) {
        const auto r = run_in(test_support::fresh_dir("log_lines"), c, 1.0);
        ASSERT_TRUE(r.stopped) << c.example << " ended within a second; pick a longer run";
        ASSERT_FALSE(r.out.empty()) << c.example;
        EXPECT_EQ(r.out.back(), '\n')
            << c.example << ": ..." << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 300));
        EXPECT_TRUE(
            test_support::contains(r.out, c.example[8] == '3' ? " Reading in database:" : "PROCESSING FILE"))
            << c.example;
    }
}

TEST(LogText, LogsAreUtf8) {
    const program_run rows[] = {
        {SEMQUILL3_EXE, "semquill3/pn_junction_gaas_1d.in", {"-inputfile", "run.in"}}, // temperature report
        {SEMQUILL3_EXE, "semquill3/orientation_110_1d.in", {"-inputfile", "run.in"}},  // rotation angle
#ifdef SEMQUILL_EXE
        {SEMQUILL_EXE, "semquill/pn_junction_1d.in", {"run.in"}},
#endif
    };
    for (const program_run& c : rows) {
        const auto r = run_in(test_support::fresh_dir("log_utf8"), c);
        ASSERT_EQ(r.status, 0) << c.example;
        for (const std::string* text : {&r.out, &r.err}) {
            const std::size_t bad = first_bad_utf8(*text);
            EXPECT_EQ(bad, std::string::npos)
                << c.example << ": byte " << bad << " in ..." << text->substr(bad > 80 ? bad - 80 : 0, 120);
        }
    }
    // The degree sign is there, as UTF-8.
    const auto r = run_in(test_support::fresh_dir("log_utf8"), rows[0]);
    EXPECT_TRUE(test_support::contains(r.out, "E+00 [\xC2\xB0"
                                              "C]\n"))
        << r.out;
}

} // namespace
