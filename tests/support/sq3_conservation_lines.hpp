// The "conservation of current" lines of a semquill3 log and the line of
// the convergence checks' figures after each. The conservation line has a
// fixed layout: "        conservation of current " (eight blanks before,
// one after), the sum of the contact currents in EN22.9, a blank, the unit
// label and " (should be ~zero)", with nothing after it. The figures that
// the step's checks held against their allowances stand on a line after it,
// after the lines of the step's probe, which begins with eight blanks and
// the first check's words; steps without a check have none.
#pragma once

#include "run_program.hpp"

#include <cstddef>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

struct conservation_record {
    std::string line;   // the conservation line
    std::string checks; // the line of the checks' figures after it, empty when none follows
};

inline const std::string conservation_prefix = "        conservation of current ";

// The words a line of the checks' figures begins with, after its eight blanks.
inline const std::vector<std::string> checks_openings = {"planes between the contacts",
                                                         "rows beyond their rounding floor", "one more ",
                                                         "a further solve of the step"};

// Whether `line` is the warning of a block iteration that solves a bias
// step again with another means of its current equations.
inline bool solved_again(const std::string& line) {
    static const std::regex warning(R"(^ Warning [A-Za-z0-9_]+: (Bias step [0-9]+|The bias step) did not )"
                                    R"(converge with .*; the run solves it again, .*\.$)");
    return std::regex_match(line, warning);
}

// The lines of a transcript without the attempts of the bias steps that the
// run solved again: from the line that opens the attempt's block iteration
// to the warning that says the step is solved again, both included.
inline std::vector<std::string> lines_without_failed_attempts(const std::string& out) {
    std::vector<std::string> kept;
    std::size_t attempt = 0;
    for (const std::string& line : lines_of(out)) {
        if (line == " Solving block-iterative Current-Poisson equation.") attempt = kept.size();
        if (solved_again(line)) {
            kept.resize(attempt);
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}

// Whether `line` says that the run solves the step it has just closed again
// from its start (the coupled Newton leaving the residual itself for its
// weighted rows, or its BiCGSTAB solves): the step's lines before it are
// those of an attempt the run does not keep.
inline bool step_solved_again(const std::string& line) {
    return line.rfind(" From there on the run ", 0) == 0 &&
           line.ends_with(" and this step again from its start.");
}

// The records of the steps as the run left them: the attempts of steps
// solved again are left out.
inline std::vector<conservation_record> conservation_records(const std::string& out) {
    const std::vector<std::string> lines = lines_without_failed_attempts(out);
    std::vector<conservation_record> records;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (step_solved_again(lines[l]) && !records.empty()) records.pop_back();
        if (lines[l].find("conservation of current") == std::string::npos) continue;
        conservation_record r{lines[l], {}};
        for (std::size_t k = l + 1; k < lines.size() && r.checks.empty(); ++k) {
            if (lines[k].find("conservation of current") != std::string::npos) break;
            for (const std::string& words : checks_openings)
                if (lines[k].rfind("        " + words, 0) == 0) r.checks = lines[k];
        }
        records.push_back(r);
    }
    return records;
}

// The lines that name "conservation of current" but do not keep the layout.
inline std::vector<std::string> conservation_line_faults(const std::string& out) {
    static const std::regex layout(
        R"(^        conservation of current ( *-?[0-9]{1,3}\.[0-9]{9}E[-+][0-9]{2,3}) )"
        R"(\[A(/cm\^2|/cm)?\] \(should be ~zero\)$)");
    std::vector<std::string> faults;
    for (const conservation_record& r : conservation_records(out)) {
        std::smatch m;
        if (!std::regex_match(r.line, m, layout) || m[1].length() != 22) faults.push_back(r.line);
    }
    return faults;
}

// The total current of contact `contact` of every step as the contact table
// of the step's last attempt prints it (ten digits, in the unit of the log),
// and the steps that the closing lines name unconverged. A step that the
// run solves again from its start counts with the table of its second solve.
struct step_currents {
    std::vector<double> total;
    std::vector<int> unconverged;
};

inline step_currents step_currents_of(const std::string& out, int contact = 1) {
    step_currents r;
    const std::string number = std::to_string(contact);
    const std::string key =
                          " Contact no." + std::string(3 - number.size(), ' ') + number + " - total current ",
                      steps = " Warning main: Those bias steps (sweep_step):";
    for (const auto& l : lines_without_failed_attempts(out)) {
        if (l.rfind(key, 0) == 0) r.total.push_back(std::stod(l.substr(key.size(), 22)));
        if (step_solved_again(l) && !r.total.empty()) r.total.pop_back();
        if (l.rfind(steps, 0) == 0) {
            std::istringstream in(l.substr(steps.size()));
            for (int s; in >> s;)
                r.unconverged.push_back(s);
        }
    }
    return r;
}

// The number of `width` characters that follows `key` in `line`; NaN when the key is not there.
inline double figure_after(const std::string& line, const std::string& key, std::size_t width = 10) {
    const auto at = line.find(key);
    if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
    return std::stod(line.substr(at + key.size(), width));
}

} // namespace test_support
