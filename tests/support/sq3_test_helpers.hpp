// Helpers the semquill3 tests share: the shipped data files, checks on printed
// text, and running code that may stop the program with its output captured.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The text of a shipped data file of semquill3 ("keywords.in", "db_keys.in",
// "database.in").
inline std::string shipped_data_file(const std::string& name) {
    return read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / name);
}

inline std::vector<std::string> lines(const std::string& text) {
    return lines_of(text);
}

inline bool has_line(const std::string& text, const std::string& line) {
    for (const std::string& l : lines_of(text))
        if (l == line) return true;
    return false;
}

// The last n lines of a text (all of them when it has fewer).
inline std::vector<std::string> tail(const std::string& text, std::size_t n) {
    auto all = lines_of(text);
    if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<long>(n));
    return all;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text with its first `from` replaced by `to`; a `from` not found fails
// the test.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

// A keyword-block file without the block of `keyword` (from its opening line
// to its closing line); a block not found fails the test.
inline std::string without_block(std::string text, const std::string& keyword) {
    const auto begin = text.find(keyword + "\n");
    const std::string end = "$end_" + keyword.substr(1) + "\n";
    const auto stop = text.find(end, begin);
    EXPECT_NE(stop, std::string::npos) << keyword;
    text.erase(begin, stop + end.size() - begin);
    return text;
}

// What a call printed and whether it ended the run.
struct captured {
    std::string out;     // everything printed on standard output
    int status = -1;     // exit status of the stop; -1 when the call returned
    std::string message; // the stop's own text (empty for a plain stop)
    bool stopped() const { return status != -1; }
};

template <class F> captured run_captured(F&& f) {
    captured r;
    sq3::out::capture cap;
    try {
        f();
    } catch (const sq3::stop_exception& e) {
        r.status = e.status();
        r.message = e.message();
    }
    r.out = cap.str();
    return r;
}

} // namespace test_support
