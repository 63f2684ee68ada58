#include "main/sweep_checks.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sq3::sweep_checks {

namespace {

std::string number(double v) {
    const std::string field = fortran_format::format_es_lettered(v, 14, 6);
    return field.substr(field.find_first_not_of(' '));
}

} // namespace

double swept_at(double start, double step, long long k) {
    return start + static_cast<double>(k) * step;
}

long long first_bad_step(const swept_value& v) {
    if (v.steps < 1) return 0;
    if (v.how == stepping::from_start) {
        // start + k x step is linear in k: its magnitude is largest at an
        // end, so the last step decides, and halving finds the first bad one.
        if (std::isfinite(swept_at(v.start, v.step, v.steps))) return 0;
        long long good = 0, bad = v.steps;
        while (bad - good > 1) {
            const long long mid = good + (bad - good) / 2;
            (std::isfinite(swept_at(v.start, v.step, mid)) ? good : bad) = mid;
        }
        return bad;
    }
    // A running sum of k steps lies within k x 2^-53 of start + k x step in
    // relative terms; far below the largest double no step of it can leave
    // the doubles. Nearer, the loops' own sums are walked, step by step.
    const long double reach =
        std::fabs(static_cast<long double>(v.start)) + std::fabs(static_cast<long double>(v.step)) * v.steps;
    if (reach < 0.5L * std::numeric_limits<double>::max()) return 0;
    double value = v.start;
    for (long long k = 1; k <= v.steps; ++k) {
        value += v.step;
        if (!std::isfinite(value)) return k;
    }
    return 0;
}

namespace {

// The refusal of step k of a sweep whose value there is start + k x step.
[[noreturn]] void refuse(const swept_value& v, long long k, std::string_view what) {
    const std::string unit(v.unit);
    out::line(" Error main: Step " + std::to_string(k) + " of the " + std::to_string(v.steps) +
              " steps of the " + std::string(v.sweep) + " would take " + std::string(what) + " to " +
              number(v.start) + " " + unit + " + " + std::to_string(k) + " x " + number(v.step) + " " + unit +
              ",");
    out::line(" beyond " + number(std::numeric_limits<double>::max()) + " " + unit +
              ", the largest number the program computes with.");
    out::line(" The sweep's step size stands at:");
    block_entries::place_lines(v.step_line, v.keyword, v.step_specifier, block_entries::labels::compact);
    stop();
}

// Products of step counts, held at a ceiling far above any step number the
// output can name.
constexpr long long ceiling = 1LL << 62;
long long times(long long a, long long b) {
    if (a == 0 || b == 0) return 0;
    return a > ceiling / b ? ceiling : std::min(ceiling, a * b);
}

} // namespace

long long highest_named_step(const loop_counts& c) {
    if (c.outer_sweep && c.outer < 0) return -1;
    // The steps of one outer step and the stride of each loop's index.
    long long stride[4];
    long long per_outer = 1;
    for (int k = 3; k >= 0; --k) {
        stride[k] = per_outer;
        per_outer = c.loops[k] < 0 ? 0 : times(per_outer, c.loops[k] + 1LL);
    }
    long long highest = -1; // within one outer step
    if (c.negf_first_loop) {
        // The passes of the first loop's index 0 each solve one step and
        // write its output, the others skip the rest of the innermost loop.
        per_outer = c.loops[3] < 0 ? 0 : times(times(c.loops[0] + 1LL, c.loops[1] + 1LL), c.loops[2] + 1LL);
        if (per_outer > 0) highest = times(c.loops[1] + 1LL, c.loops[2] + 1LL) - 1;
    } else if (per_outer > 0 && c.every_step_named) {
        highest = per_outer - 1;
    } else if (per_outer > 0) {
        // A voltage sweep's index m triggers the output at its first pass,
        // where every other index is 0: step m x stride, for the last
        // multiple m of its interval.
        for (int k = 0; k < 4; ++k)
            if (c.every[k] >= 1 && c.loops[k] >= 0)
                highest = std::max(highest, times(c.loops[k] / c.every[k] * c.every[k], stride[k]));
    }
    if (!c.outer_sweep) return highest;
    // The step counter runs on through the outer steps, which also number
    // the files of their set-up.
    const long long last_outer = c.outer;
    return highest < 0 ? last_outer
                       : std::max(last_outer, std::min(ceiling, times(last_outer, per_outer) + highest));
}

namespace {

namespace gp = mod_global_parameters;
namespace dop = mod_para_doping_func;
namespace cm = control_magnetic;
namespace ce = control_electricfield;
namespace vs = voltage_sweep;

// The line of `count` in the first entry of `keyword` whose `active` flag
// is yes (and, for a voltage sweep, whose sweep-number is `number`).
int count_line(std::string_view keyword, std::string_view active, std::string_view count, int number = 0) {
    block_entries::entries e(keyword);
    while (e.next()) {
        std::string flag;
        if (!e.get(active, flag) || block_entries::yes_no(flag) != true) continue;
        int n = 0;
        if (number > 0 && (!e.get("sweep-number", n) || n != number)) continue;
        if (e.get(count, n)) return e.line();
    }
    return 0;
}

struct count_item {
    std::string_view keyword, specifier;
    int value, line;
};

// The outer sweep's count, each active voltage sweep's and the inner
// sweep's, as the loops take them.
std::vector<count_item> sweep_counts(loop_counts& c) {
    std::vector<count_item> items;
    c.outer_sweep = gp::temperaturesweepl || mod_para_constant::alloysweepl;
    if (gp::temperaturesweepl) {
        c.outer = gp::temperaturesweepnumberofsteps;
        items.push_back({"$global-parameters", "temperature-sweep-number-of-steps", c.outer,
                         count_line("$global-parameters", "temperature-sweep-active",
                                    "temperature-sweep-number-of-steps")});
    } else if (mod_para_constant::alloysweepl) {
        c.outer = mod_para_constant::alloysweepnumberofsteps;
        items.push_back({"$alloy-function", "alloy-sweep-number-of-steps", c.outer,
                         count_line("$alloy-function", "alloy-sweep-active", "alloy-sweep-number-of-steps")});
    }
    for (int k = 1; k <= std::min(vs::numberofvoltagesweeps, 4); ++k) {
        const type_of_voltagesweep& s = at1(vs::voltagesweepv, k);
        if (!s.sweepactivel) continue;
        c.loops[k - 1] = s.numberofsteps;
        c.every[k - 1] = std::max(1, s.dataouteverynthstep);
        items.push_back({"$voltage-sweep", "number-of-steps", s.numberofsteps,
                         count_line("$voltage-sweep", "sweep-active", "number-of-steps", k)});
    }
    const auto inner = [&](int steps, std::string_view keyword, std::string_view active,
                           std::string_view specifier) {
        c.loops[1] = steps;
        c.every_step_named = true;
        items.push_back({keyword, specifier, steps, count_line(keyword, active, specifier)});
    };
    if (dop::dopingsweepl)
        inner(dop::dopingsweepnumberofsteps, "$doping-function", "doping-sweep-active",
              "doping-sweep-number-of-steps");
    else if (cm::magneticfieldsweepl)
        inner(cm::magneticfieldsweepnumberofsteps, "$magnetic-field", "magnetic-field-sweep-active",
              "magnetic-field-sweep-number-of-steps");
    else if (ce::electricfieldsweepl)
        inner(ce::electricfieldsweepnumberofsteps, "$electric-field", "electric-field-sweep-active",
              "electric-field-sweep-number-of-steps");
    if (c.outer_sweep) c.every_step_named = true;
    const int scheme = flow_control::control_scheme;
    if (scheme == 40 || scheme == 41) {
        // The NEGF modes write the output of each step they solve.
        c.negf_first_loop = c.loops[0] > 0;
        c.every_step_named = true;
    }
    return items;
}

// The modes that end the run in their first step.
bool ends_in_first_step(int scheme) {
    for (int s : {11, 111, 703, 1001, 1002, 1100})
        if (s == scheme) return true;
    return false;
}

// The output names a step's files and folders by three digits ("_ind042"):
// a run whose output would name a step past 999 is refused before its first
// step, rather than stopped there after the work of all the steps before it.
void check_named_steps() {
    loop_counts c;
    const std::vector<count_item> items = sweep_counts(c);
    for (const count_item& i : items)
        if (i.value < 0) {
            out::print({"Warning main: " + std::string(i.specifier) + " =", i.value,
                        "is below 0: the sweep runs no step."});
            block_entries::place_lines(i.line, i.keyword, i.specifier, block_entries::labels::compact);
        }
    if (ends_in_first_step(flow_control::control_scheme)) return;
    constexpr long long most = 999;
    const long long highest = highest_named_step(c);
    if (highest <= most) return;
    out::line(" Error main: The output of this run would name step " +
              (highest >= ceiling ? std::string("beyond 2^62") : std::to_string(highest)) +
              " in its file names, which hold a step's number in three digits (000 to 999).");
    out::line(" The steps are numbered from 0 on through all the sweeps of the run.");
    out::line(c.every_step_named
                  ? " Fewer steps keep the numbers the output names at 999 or below."
                  : " Fewer steps, or a larger data-out-every-nth-step of a voltage sweep, keep the"
                    " numbers the output names at 999 or below.");
    out::line(" The numbers of steps stand at:");
    for (const count_item& i : items) {
        if (i.value < 1) continue;
        out::print({std::string(i.specifier) + " =", i.value});
        block_entries::place_lines(i.line, i.keyword, i.specifier, block_entries::labels::compact);
    }
    stop();
}

// Voltage sweep 2 takes the step index of the second loop, whose count an
// inner sweep takes over: the two step together. A sweep by step size steps
// on past its own count, to start + g x step at index g of the loop. A table
// holds a voltage for each of its own steps only, so an inner sweep of more
// steps than a table of voltage sweep 2 holds is refused before its first
// step; one of as many steps or fewer runs as the loops give it.
void check_second_loop() {
    if (vs::numberofvoltagesweeps < 2) return;
    const type_of_voltagesweep& v = at1(vs::voltagesweepv, 2);
    if (!v.sweepactivel) return;
    struct inner_sweep {
        std::string_view name, keyword, active, specifier;
        int steps;
    };
    std::optional<inner_sweep> inner;
    if (dop::dopingsweepl)
        inner = {"doping sweep", "$doping-function", "doping-sweep-active", "doping-sweep-number-of-steps",
                 dop::dopingsweepnumberofsteps};
    else if (cm::magneticfieldsweepl)
        inner = {"magnetic-field sweep", "$magnetic-field", "magnetic-field-sweep-active",
                 "magnetic-field-sweep-number-of-steps", cm::magneticfieldsweepnumberofsteps};
    else if (ce::electricfieldsweepl)
        inner = {"electric-field sweep", "$electric-field", "electric-field-sweep-active",
                 "electric-field-sweep-number-of-steps", ce::electricfieldsweepnumberofsteps};
    if (!inner || !v.tableofvoltagespresentl || inner->steps <= v.numberofsteps) return;
    const std::string held = std::to_string(v.numberofsteps);
    out::line(" Error main: The " + std::string(inner->name) +
              " takes over the second loop of the sweeps with its " + std::to_string(inner->steps) +
              (inner->steps == 1 ? " step." : " steps."));
    out::line(" Voltage sweep 2 steps along with that loop and holds " + held +
              (v.numberofsteps == 1 ? " step" : " steps") + ": the steps past step " + held + " would take");
    out::line(" it past the end of its table-of-voltages.");
    out::line(" Give the two sweeps the same number of steps, give voltage sweep 2 a step-size, or set"
              " sweep-active = no for it.");
    out::line(" The numbers of steps stand at:");
    out::print({std::string(inner->specifier) + " =", inner->steps});
    block_entries::place_lines(count_line(inner->keyword, inner->active, inner->specifier), inner->keyword,
                               inner->specifier, block_entries::labels::compact);
    out::print({"number-of-steps =", v.numberofsteps});
    block_entries::place_lines(count_line("$voltage-sweep", "sweep-active", "number-of-steps", 2),
                               "$voltage-sweep", "number-of-steps", block_entries::labels::compact);
    stop();
}

} // namespace

void check(const swept_value& v) {
    if (const long long k = first_bad_step(v); k > 0) refuse(v, k, v.quantity);
}

void check_run_sweeps() {
    check_second_loop();
    check_named_steps();
    if (gp::temperaturesweepl)
        check({"temperature sweep", "lattice-temperature", "[K]", gp::lattice_temp,
               gp::temperaturesweepstepsize, gp::temperaturesweepnumberofsteps,
               gp::temperaturesweepstepsize_line, "$global-parameters", "temperature-sweep-step-size",
               stepping::running_sum});
    if (dop::dopingsweepl) {
        // The loops step the first doping function whose sweep is active.
        if (!dop::para_doping_func) return;
        for (const type_doping_function& f : *dop::para_doping_func) {
            if (!f.sweep_activel) continue;
            check({"doping sweep", "doping-concentration", "[1e18 cm^-3]", f.concentration,
                   dop::dopingsweepconcstep, dop::dopingsweepnumberofsteps, f.sweep_step_size_line,
                   "$doping-function", "doping-sweep-step-size"});
            return;
        }
    } else if (cm::magneticfieldsweepl) {
        check({"magnetic-field sweep", "magnetic-field-strength", "[T]", cm::magnetic_field_strength,
               cm::magneticfieldsweepstepsize, cm::magneticfieldsweepnumberofsteps,
               cm::magneticfieldsweepstepsize_line, "$magnetic-field", "magnetic-field-sweep-step-size"});
    } else if (ce::electricfieldsweepl) {
        check({"electric-field sweep", "electric-field-strength", "[V/m]", ce::electric_field_strength,
               ce::electricfieldsweepstepsize, ce::electricfieldsweepnumberofsteps,
               ce::electricfieldsweepstepsize_line, "$electric-field", "electric-field-sweep-step-size"});
    }
}

void check_voltage_sweep(int sweep, std::span<const double> start_voltages, int steps) {
    const type_of_voltagesweep& s = at1(vs::voltagesweepv, sweep);
    if (!s.sweepactivel || !s.stepsizepresentl) return;
    const std::string name = "voltage sweep " + std::to_string(sweep);
    for (std::size_t j = 0; j < start_voltages.size() && j < s.stepsizev.size(); ++j) {
        const std::string what = "the voltage of poisson-cluster-number " +
                                 std::to_string(static_cast<long long>(s.poissonclusternumberv[j]));
        const swept_value v{name,           what,  "[V]",          start_voltages[j],
                            s.stepsizev[j], steps, s.stepsizeline, "$voltage-sweep",
                            "step-size"};
        if (const long long k = first_bad_step(v); k > 0) refuse(v, k, what);
    }
}

} // namespace sq3::sweep_checks
