// Golden copies of small transcripts and column files, kept beside the tests
// that produce them. matches_golden() compares a text with its golden copy
// line by line and token by token: runs of blanks and all other text must be
// equal, numbers must agree within the relative tolerance the test gives (or
// within its absolute floor, for values near zero). A failure names the
// golden file and shows the first line that differs in both versions.
//
// With SEMQUILL_UPDATE_GOLDEN=1 in the environment the golden copy is
// rewritten with the text instead and the comparison passes; the change is
// then reviewed with git diff like any other.
//
// A number is a decimal integer or real with an optional exponent (E or D)
// that stands on its own: not glued to a letter, digit, "_" or "." on either
// side, so that names such as "n_1", "2D" or "grid_x1.dat" stay text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct tolerance {
    double relative;       // |a - b| <= relative * max(|a|, |b|) ...
    double absolute = 0.0; // ... or |a - b| <= absolute
};

namespace golden_detail {

struct token {
    enum kind { blank, number, text } what;
    std::string_view s;
};

inline bool glues(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
inline bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the number that starts at `at`, or 0 when none starts there.
inline std::size_t number_at(std::string_view line, std::size_t at) {
    if (at > 0 && glues(line[at - 1])) return 0;
    std::size_t i = at;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    const std::size_t mantissa = i;
    while (i < line.size() && digit(line[i]))
        ++i;
    bool digits = i > mantissa;
    if (i < line.size() && line[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < line.size() && digit(line[i]))
            ++i;
        digits = digits || i > fraction;
    }
    if (!digits) return 0;
    if (i < line.size() && std::string_view("eEdD").find(line[i]) != std::string_view::npos) {
        std::size_t e = i + 1;
        if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
        if (e < line.size() && digit(line[e])) {
            while (e < line.size() && digit(line[e]))
                ++e;
            i = e;
        }
    }
    if (i < line.size() && glues(line[i])) return 0;
    return i - at;
}

inline std::vector<token> tokens(std::string_view line) {
    std::vector<token> list;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            const std::size_t end = line.find_first_not_of(" \t", i);
            const std::size_t n = (end == std::string_view::npos ? line.size() : end) - i;
            list.push_back({token::blank, line.substr(i, n)});
            i += n;
        } else if (const std::size_t n = number_at(line, i); n > 0) {
            list.push_back({token::number, line.substr(i, n)});
            i += n;
        } else {
            // Text up to the next blank or number.
            std::size_t end = i + 1;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && number_at(line, end) == 0)
                ++end;
            list.push_back({token::text, line.substr(i, end - i)});
            i = end;
        }
    }
    return list;
}

inline double value_of(std::string_view number) {
    std::string s(number);
    std::replace(s.begin(), s.end(), 'd', 'e');
    std::replace(s.begin(), s.end(), 'D', 'e');
    return std::strtod(s.c_str(), nullptr);
}

// Whether two lines agree; `why` tells the first token that does not.
inline bool lines_agree(std::string_view golden, std::string_view actual, const tolerance& tol,
                        std::string& why) {
    if (golden == actual) return true;
    const auto g = tokens(golden), a = tokens(actual);
    for (std::size_t k = 0; k < std::min(g.size(), a.size()); ++k) {
        if (g[k].what != a[k].what || (g[k].what != token::number && g[k].s != a[k].s)) {
            why = "\"" + std::string(g[k].s) + "\" became \"" + std::string(a[k].s) + "\"";
            return false;
        }
        if (g[k].what == token::number) {
            const double x = value_of(g[k].s), y = value_of(a[k].s);
            const double diff = std::abs(x - y);
            if (!(diff <= tol.absolute || diff <= tol.relative * std::max(std::abs(x), std::abs(y)))) {
                std::ostringstream m;
                m << std::string(g[k].s) << " became " << std::string(a[k].s)
                  << ", beyond the relative tolerance " << tol.relative << " (absolute " << tol.absolute
                  << ")";
                why = m.str();
                return false;
            }
        }
    }
    if (g.size() != a.size()) {
        why = "the line is " + std::string(g.size() > a.size() ? "shorter" : "longer");
        return false;
    }
    return true;
}

// The lines of a text without their line ends; a line end at the very end
// closes the last line and opens no new one.
inline std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace golden_detail

// Compares `actual` with the golden file, or rewrites the golden file with
// it when SEMQUILL_UPDATE_GOLDEN=1.
inline testing::AssertionResult matches_golden(const std::string& actual, const std::filesystem::path& golden,
                                               const tolerance& tol) {
    const char* update = std::getenv("SEMQUILL_UPDATE_GOLDEN");
    if (update && std::string_view(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << actual;
        return testing::AssertionSuccess() << "rewrote " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in)
        return testing::AssertionFailure()
               << "no golden copy " << golden << "; SEMQUILL_UPDATE_GOLDEN=1 writes it from the text";
    std::stringstream text;
    text << in.rdbuf();
    const std::string expected = text.str();

    const auto g = golden_detail::split_lines(expected), a = golden_detail::split_lines(actual);
    for (std::size_t n = 0; n < std::max(g.size(), a.size()); ++n) {
        std::string why;
        if (n >= g.size())
            why = "the text goes on past the end of the golden copy";
        else if (n >= a.size())
            why = "the text ends before the golden copy";
        else if (golden_detail::lines_agree(g[n], a[n], tol, why))
            continue;
        return testing::AssertionFailure() << golden.string() << ":" << n + 1 << ": " << why
                                           << "\n  golden: " << (n < g.size() ? std::string(g[n]) : "(none)")
                                           << "\n  actual: " << (n < a.size() ? std::string(a[n]) : "(none)")
                                           << "\n(SEMQUILL_UPDATE_GOLDEN=1 rewrites the golden copy)";
    }
    // Both end with a line end, or neither does.
    const bool closed = !expected.empty() && expected.back() == '\n';
    if (closed != (!actual.empty() && actual.back() == '\n'))
        return testing::AssertionFailure() << golden.string() << ":" << g.size() << ": the last line has "
                                           << (closed ? "no" : "a") << " line end in the text";
    return testing::AssertionSuccess();
}

// The lines of `text` from the line `first` up to (without) the line `end`,
// each with its line end; empty when `first` is not a line of the text. An
// `end` that is not found takes the section to the end of the text.
inline std::string section(const std::string& text, const std::string& first, const std::string& end) {
    const std::string lines = "\n" + text;
    const std::size_t at = lines.find("\n" + first + "\n");
    if (at == std::string::npos) return {};
    const std::size_t stop = lines.find("\n" + end + "\n", at + 1);
    return lines.substr(at + 1, stop == std::string::npos ? std::string::npos : stop - at);
}

} // namespace test_support
