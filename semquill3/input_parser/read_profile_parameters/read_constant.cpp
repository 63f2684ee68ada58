// The constant profile (kind 7) with the alloy sweep it may ask for.
#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/read_profile_parameters/profile_entry.hpp"
#include "input_parser/read_profile_parameters/profile_readers.hpp"

#include "common/one_based.hpp"

#include <initializer_list>
#include <string>

namespace sq3::read_profile_parameters {

namespace {

namespace msg = alloy_messages;
namespace pc = mod_para_constant;

// The last content a sweep passes through may miss [0, 1] by rounding.
constexpr long double sweep_tolerance = 1e-13L;

// Prints the entry's frame, the given lines and the closing part. Because it is declared
// [[noreturn]], msg::end() must not come back, and the code after a call may rely on the faulty
// case being gone.
[[noreturn]] void sweep_fault(const profile_entry& e, std::initializer_list<std::string_view> lines) {
    e.frame();
    for (const auto l : lines)
        msg::line(l);
    msg::end();
}

} // namespace

void read_para_constant(int instance, int function_number, std::string_view function_name,
                        int material_number) {
    auto& p = at1(pc::para_constant, instance);
    p.function_name = std::string(function_name.substr(0, 89));
    p.function_number = function_number;
    profile_entry e("read_para_constant.", function_name, material_number);

    if (!e.get("xalloy", p.xalloy)) e.missing("xalloy", true);
    const double content[] = {p.xalloy};
    e.check_contents("xalloy", content, static_cast<double>(sweep_tolerance));

    std::string active;
    const bool given = e.get("alloy-sweep-active", active);
    // Three outcomes are kept apart: a missing specifier counts as 'no', a readable answer gives
    // true or false, and an unreadable one leaves the optional empty, which the first test in the
    // branch below reports.
    const auto yes = given ? block_entries::yes_no(active) : std::optional<bool>(false);
    if (given && yes != std::optional<bool>(false)) {
        if (!yes) sweep_fault(e, {" Entry for 'alloy-sweep-active' must be 'yes' or 'no'."});
        p.sweep_activel = true;
        // The flag is shared by all constant profiles of the run: the first active sweep sets it,
        // and a second profile that asks for a sweep finds it set and stops.
        if (pc::alloysweepl)
            sweep_fault(
                e, {" Only one alloy 'function-number' can have", " 'alloy-sweep-active = yes' at present."});
        pc::alloysweepl = true;
    } else {
        p.sweep_activel = false;
    }

    double step = 0.0;
    int step_line = 0;
    // The step size is stored even when the sweep is off; its absence is a fault only for an
    // active sweep. The line is kept now because the report at the end is written after another
    // specifier has been read.
    if (e.get("alloy-sweep-step-size", step)) {
        p.sweep_step_size = step;
        step_line = e.line();
    } else if (p.sweep_activel) {
        sweep_fault(
            e, {" Entry for 'alloy-sweep-step-size' must be present if", " 'alloy-sweep-active = yes'."});
    }

    int steps = 0;
    if (!e.get("alloy-sweep-number-of-steps", steps)) {
        if (p.sweep_activel)
            sweep_fault(e, {" Entry for 'alloy-sweep-number-of-steps' must be present if",
                            " 'alloy-sweep-active = yes'."});
        return;
    }
    p.sweep_number_of_steps = steps;
    // An inactive sweep must leave here, before the shared step values, so that it cannot
    // overwrite those of the one active profile.
    if (!p.sweep_activel) return;
    pc::alloysweepconcstep = p.sweep_step_size;
    pc::alloysweepnumberofsteps = steps;
    if (steps < 0) sweep_fault(e, {" Entry for 'alloy-sweep-number-of-steps' must not be negative."});
    // Contents change linearly, so with xalloy itself in range, testing the end point covers the
    // steps between. With xalloy = 0.2 and a step of 0.1, 8 steps end at 1.0 and pass, while 9 end
    // at 1.1 and stop. A negative step is allowed: -0.1 taken 3 times ends at -0.1 and gets the
    // first message.
    const long double last = static_cast<long double>(p.sweep_step_size) * steps + p.xalloy;
    if (last < -sweep_tolerance || last > 1.0L + sweep_tolerance) {
        e.frame();
        msg::line(" It seems that 'alloy-sweep-number-of-steps' multiplied by");
        if (last < 0) {
            msg::line(" 'alloy-sweep-step-size' leads to a negative alloy");
            msg::line(" concentration which does not make sense.");
        } else {
            msg::line(" 'alloy-sweep-step-size' leads to an alloy");
            msg::line(" concentration larger than 1 which does not make sense.");
        }
        msg::line(" x =", msg::value(static_cast<double>(last)));
        // Where the sweep's step stands: the sum of the contents it steps through is checked here, once.
        msg::line(" alloy-sweep-step-size =" + msg::value(p.sweep_step_size) + " in line no. " +
                  std::to_string(step_line) + ", taken" + msg::value(steps) +
                  " times from xalloy =" + msg::value(p.xalloy) + ".");
        msg::end();
    }
}

} // namespace sq3::read_profile_parameters
