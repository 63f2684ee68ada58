// Helpers the semquill3 tests share: the shipped data files, checks on printed
// text, and running code that may stop the program with its output captured.
#pragma once

#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "text_edit.hpp"

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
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

// The lines of `text` that name the linear solver of a coupled Newton
// correction ("CurrentPoissonLinEqSolv set to") other than the three that
// the solver's choice prints: BiCGSTAB, and the band LU of the electron or
// the hole block alone.
inline std::vector<std::string> other_solver_choice_lines(const std::string& text) {
    const std::string choice = " newton_corr_coupled: CurrentPoissonLinEqSolv set to ";
    std::vector<std::string> other;
    for (const std::string& l : lines_of(text))
        if (l.find("CurrentPoissonLinEqSolv set to") != std::string::npos && l != choice + "'BiCGSTAB'." &&
            l != choice + "'Lapack' (1)." && l != choice + "'Lapack' (2).")
            other.push_back(l);
    return other;
}

// A working directory for a run of a shipped example: the data files of
// semquill3 and the example (a path below examples/) as "run.in". The options
// run in it and let semquill find its installation folder.
inline run_options example_run_dir(const std::filesystem::path& dir, const std::string& example) {
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        write_file(dir / name, shipped_data_file(name));
    write_file(dir / "run.in", read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / example));
    run_options opt;
    opt.cwd = dir;
    opt.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    return opt;
}

// The line that follows the open error of a missing definition file in a
// build's run: the folder of the build that holds copies of the data files.
inline std::string data_folder_line() {
    const auto share =
        std::filesystem::path(SEMQUILL3_EXE).parent_path().parent_path() / "share" / "semquill3";
    return " Copy keywords.in, db_keys.in and database.in of " +
           std::filesystem::weakly_canonical(share).string() + " into the working directory.";
}

// The values of every eigenvalue listing of a run's output, in the order
// printed (one listing per carrier and k point); the heading names the
// directories of the simulation (" Eigenvalues (dir dir dir):" in 3D).
inline std::vector<std::vector<double>>
eigenvalue_listings(const std::string& out, std::string_view heading = " Eigenvalues (dir):") {
    const auto text = lines_of(out);
    std::vector<std::vector<double>> all;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != heading) continue;
        std::istringstream s(text[i + 1]);
        std::vector<double> row;
        for (double v = 0; s >> v;)
            row.push_back(v);
        all.push_back(row);
    }
    return all;
}

// The last n lines of a run's log before the line with which a run that
// stopped after writing files ends its log (" The run did not finish: ...");
// the last n lines of a log without it.
inline std::vector<std::string> log_tail(const std::string& text, std::size_t n) {
    auto all = lines_of(text);
    if (!all.empty() && all.back().rfind(" The run did not finish: the ", 0) == 0) all.pop_back();
    if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<long>(n));
    return all;
}

// The whitespace-separated numbers of line, up to the first word that is
// not a number.
inline std::vector<double> numbers_of(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// The whitespace-separated words of line (the header cells of a table).
inline std::vector<std::string> words_of(const std::string& line) {
    std::istringstream s(line);
    std::vector<std::string> v;
    for (std::string w; s >> w;)
        v.push_back(w);
    return v;
}

// The line with its runs of blanks made one and its ends trimmed: the words
// of a line whose free-format numbers have a width of their own.
inline std::string squeezed(const std::string& line) {
    std::string s;
    for (char c : line)
        if (c != ' ' || (!s.empty() && s.back() != ' ')) s += c;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Whether a line of `text` reads `words` once squeezed.
inline bool has_words(const std::string& text, const std::string& words) {
    for (const auto& l : lines_of(text))
        if (squeezed(l) == words) return true;
    return false;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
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
