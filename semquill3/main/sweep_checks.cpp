#include "main/sweep_checks.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/program_restrictions.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace sq3::sweep_checks {

namespace {

std::string number(double v) {
    const std::string field = fortran_format::format_es_lettered(v, 14, 6);
    return field.substr(field.find_first_not_of(' '));
}

bool bad(const swept_value& v, double value) {
    return !std::isfinite(value) || (!v.lowest_reason.empty() && value < v.lowest);
}

} // namespace

int first_bad_step(const swept_value& v) {
    // The sweep loops add the step to the value of the step before: the same
    // sums, so that the step found is the one a run would take.
    double value = v.start;
    for (int k = 1; k <= v.steps; ++k) {
        value += v.step;
        if (bad(v, value)) return k;
    }
    return 0;
}

namespace {

// The refusal of step k of a sweep whose value there is start + k x step.
[[noreturn]] void refuse(const swept_value& v, int k, std::string_view what) {
    const std::string unit(v.unit);
    const long double exact = static_cast<long double>(v.start) + static_cast<long double>(k) * v.step;
    out::line(" Error main: Step " + std::to_string(k) + " of the " + std::to_string(v.steps) +
              " steps of the " + std::string(v.sweep) + " would take " + std::string(what) + " to " +
              number(v.start) + " " + unit + " + " + std::to_string(k) + " x " + number(v.step) + " " + unit +
              ",");
    if (std::isfinite(static_cast<double>(exact)) && !v.lowest_reason.empty() && exact < v.lowest)
        out::line(" which is " + number(static_cast<double>(exact)) + " " + unit + ", below " +
                  number(v.lowest) + " " + unit + ", " + std::string(v.lowest_reason) + ".");
    else
        out::line(" beyond " + number(std::numeric_limits<double>::max()) + " " + unit +
                  ", the largest number the program computes with.");
    out::line(" The sweep's step size stands at:");
    block_entries::place_lines(v.step_line, v.keyword, v.step_specifier, block_entries::labels::compact);
    stop();
}

} // namespace

void check(const swept_value& v) {
    if (const int k = first_bad_step(v); k > 0) refuse(v, k, v.quantity);
}

void check_run_sweeps() {
    namespace gp = mod_global_parameters;
    if (gp::temperaturesweepl) {
        const auto& lowest = program_restrictions::lowest_temperature_allowed();
        const std::string reason =
            "the lowest-temperature-allowed of the database (line " + std::to_string(lowest.line) + ")";
        check({"temperature sweep", "lattice-temperature", "[K]", gp::lattice_temp,
               gp::temperaturesweepstepsize, gp::temperaturesweepnumberofsteps,
               gp::temperaturesweepstepsize_line, "$global-parameters", "temperature-sweep-step-size",
               lowest.value, reason});
    }
    namespace dop = mod_para_doping_func;
    namespace cm = control_magnetic;
    namespace ce = control_electricfield;
    if (dop::dopingsweepl) {
        // The loops step the first doping function whose sweep is active.
        if (!dop::para_doping_func) return;
        for (const type_doping_function& f : *dop::para_doping_func) {
            if (!f.sweep_activel) continue;
            check({"doping sweep",
                   "doping-concentration",
                   "[1e18 cm^-3]",
                   f.concentration,
                   dop::dopingsweepconcstep,
                   dop::dopingsweepnumberofsteps,
                   f.sweep_step_size_line,
                   "$doping-function",
                   "doping-sweep-step-size",
                   0.0,
                   {}});
            return;
        }
    } else if (cm::magneticfieldsweepl) {
        check({"magnetic-field sweep",
               "magnetic-field-strength",
               "[T]",
               cm::magnetic_field_strength,
               cm::magneticfieldsweepstepsize,
               cm::magneticfieldsweepnumberofsteps,
               cm::magneticfieldsweepstepsize_line,
               "$magnetic-field",
               "magnetic-field-sweep-step-size",
               0.0,
               {}});
    } else if (ce::electricfieldsweepl) {
        check({"electric-field sweep",
               "electric-field-strength",
               "[V/m]",
               ce::electric_field_strength,
               ce::electricfieldsweepstepsize,
               ce::electricfieldsweepnumberofsteps,
               ce::electricfieldsweepstepsize_line,
               "$electric-field",
               "electric-field-sweep-step-size",
               0.0,
               {}});
    }
}

void check_voltage_sweep(int sweep, std::span<const double> start_voltages) {
    const type_of_voltagesweep& s = at1(voltage_sweep::voltagesweepv, sweep);
    if (!s.sweepactivel || !s.stepsizepresentl) return;
    const std::string name = "voltage sweep " + std::to_string(sweep);
    // A voltage sweep takes start + g x step at its step g, not a running
    // sum, whose magnitude grows with g: the first step whose value is not
    // finite is found by halving.
    for (std::size_t j = 0; j < start_voltages.size() && j < s.stepsizev.size(); ++j) {
        const double start = start_voltages[j], step = s.stepsizev[j];
        const auto value = [&](int g) { return start + static_cast<double>(g) * step; };
        if (s.numberofsteps < 1 || std::isfinite(value(s.numberofsteps))) continue;
        int good = 0, bad_step = s.numberofsteps;
        while (bad_step - good > 1) {
            const int mid = good + (bad_step - good) / 2;
            (std::isfinite(value(mid)) ? good : bad_step) = mid;
        }
        const std::string what = "the voltage of poisson-cluster-number " +
                                 std::to_string(static_cast<long long>(s.poissonclusternumberv[j]));
        refuse({name,
                what,
                "[V]",
                start,
                step,
                s.numberofsteps,
                s.stepsizeline,
                "$voltage-sweep",
                "step-size",
                0.0,
                {}},
               bad_step, what);
    }
}

} // namespace sq3::sweep_checks
