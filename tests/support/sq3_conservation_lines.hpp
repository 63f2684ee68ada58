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
#include "text_edit.hpp"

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

// The lines of `out` from the start of bias step `step` to the start of the
// next (or the end); empty where the step is not there.
inline std::string step_lines(const std::string& out, int step) {
    const auto key = [](int s) {
        std::string n = std::to_string(s);
        return "       Sweep step:" + std::string(n.size() < 4 ? 4 - n.size() : 0, ' ') + n + "\n";
    };
    const auto from = out.find(key(step));
    if (from == std::string::npos) return {};
    const auto to = out.find(key(step + 1), from);
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The listed steps of a run of the coupled Newton (`out` whole, `listed` the
// steps its closing lines name) that took another means of the Newton ("
// From there on the run ...") and kept it: the step does not say once that
// it gives its means up again, or the step after it (up to `last`) does not
// start its first Newton solve on the residual itself with its first
// correction by BiCGSTAB on the products with the Jacobian. One line each,
// and the count of listed steps that took means.
struct kept_means {
    int took = 0;
    std::vector<std::string> faults;
};
inline kept_means kept_means_of(const std::string& out, const std::vector<int>& listed, int last) {
    kept_means k;
    for (int step : listed) {
        const std::string lines = step_lines(out, step);
        if (lines.find("\n From there on the run ") == std::string::npos) continue;
        ++k.took;
        const std::string given_up = " Warning current_poisson_coupled: Bias step " + std::to_string(step) +
                                     " stays unconverged with the means the run took for it; for its later "
                                     "steps the run takes again ";
        if (count_of(lines, given_up) != 1)
            k.faults.push_back("bias step " + std::to_string(step) + " does not give up its means once");
        if (step >= last) continue;
        const std::string next = step_lines(out, step + 1);
        const auto newton = next.find("\n Solving coupled current-Poisson equation with Newton method...\n");
        const auto first = newton == std::string::npos ? newton : next.find("\n Residual = ", newton);
        const std::string solve =
            first == std::string::npos ? std::string() : next.substr(newton, first - newton);
        if (solve.empty() || solve.find(" The residuals below are in units of") != std::string::npos ||
            solve.find("\n newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'.\n") ==
                std::string::npos)
            k.faults.push_back("bias step " + std::to_string(step + 1) +
                               " does not start on the residual itself and BiCGSTAB on the products");
    }
    return k;
}

// The number of `width` characters that follows `key` in `line`; NaN when the key is not there.
inline double figure_after(const std::string& line, const std::string& key, std::size_t width = 10) {
    const auto at = line.find(key);
    if (at == std::string::npos) return std::numeric_limits<double>::quiet_NaN();
    return std::stod(line.substr(at + key.size(), width));
}

} // namespace test_support
