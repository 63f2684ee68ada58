/*
 * Turns the number of an alloy function and the number of its record into the content at a
 * position. The function number picks one evaluator, which looks up the record itself and computes
 * the value. Numbers without an evaluator end the run with a report, so a caller never receives a
 * made-up content.
 */
#include "input_parser/treat_profiles/mod_alloy.hpp"

#include "input_parser/alloy/alloy_messages.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/treat_profiles/profile_evaluators.hpp"

#include "common/fortran_format.hpp"

#include <string>

namespace sq3::mod_alloy {

namespace {

namespace msg = alloy_messages;
namespace tp = treat_profiles;

[[noreturn]] void unknown_function(int f) {
    msg::frame("! Got troubles in FUNCTION alloy.");
    msg::line(" I need a subroutine to read in data for alloy function");
    msg::line(" number", msg::value(f));
    msg::line(" Defined functions are:");
    // Kinds count from 1 but the name table from 0, hence k - 1 for the name.
    for (int k = 1; k <= alloy_records::number_of_functions; ++k)
        msg::line(" For function no. " + fortran_format::format_i(k, 2) + " >" +
                  std::string(alloy_records::function_names[static_cast<std::size_t>(k - 1)]) + "<");
    msg::end();
}

// The kinds 10 to 18 have records but no evaluator: the run ends rather than
// answer with a content nobody defined.
[[noreturn]] void no_evaluator(int f) {
    msg::frame("! Got troubles in FUNCTION alloy.");
    msg::line(" Alloy function number" + msg::value(f) + " >" +
              std::string(alloy_records::function_names[static_cast<std::size_t>(f - 1)]) + "<");
    msg::line(" is read from the input, but no alloy concentration can be");
    msg::line(" evaluated for this kind of function. Use one of the kinds");
    msg::line(" whose names do not begin with >xy-<.");
    msg::end();
}

} // namespace

// n counts from 1 within the records of kind f, not over all functions, so f and n must be passed
// as a pair.
double alloy_content(int f, int n, std::span<const double> r) {
    switch (f) {
    // Kind 0 needs no record: n and r are not looked at.
    case 0:
        return 0.0;
    case 1:
        return tp::gaussian_3d(n, r);
    case 2:
        return tp::gaussian_2d(n, r);
    case 3:
        return tp::gaussian_1d(n, r);
    case 4:
        return tp::one_m_gaussian_3d(n, r);
    case 5:
        return tp::one_m_gaussian_2d(n, r);
    case 6:
        return tp::one_m_gaussian_1d(n, r);
    case 7:
        return tp::constant(n);
    case 8:
        return tp::linear(n, r);
    case 9:
        return tp::bilinear(n, r);
    case 19:
        return tp::inv_triangle(n, r);
    case 20:
        return tp::trumpet(n, r);
    case 21:
        return tp::parabolic(n, r);
    case 22:
        return tp::biparabolic(n, r);
    case 23:
        return tp::triparabolic(n, r);
    case 24:
        return tp::fermifunctionalloyprofile(n, r);
    case 25:
        return tp::onion(n, r);
    default:
        // This test must come first, since these kinds are known by name and get a report of their
        // own. Both reports are [[noreturn]], so the switch needs no value after it.
        if (f >= 10 && f <= 18) no_evaluator(f);
        unknown_function(f);
    }
}

// Wraps the single content in a vector of one element; errors end the run just as in
// alloy_content.
std::vector<double> alloy(int f, int n, std::span<const double> r) {
    return {alloy_content(f, n, r)};
}

} // namespace sq3::mod_alloy
