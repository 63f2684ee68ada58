/*
 * Turns a keyword into one of five exponential expressions and applies the matching scalar kernel
 * of the header to a whole vector; trap occupancies get a similar vector loop with a factor per
 * element. The allocating exponentv resolves its flag, sizes a vector and hands both to the span
 * form, which does the arithmetic. Bad keywords print a message and stop, while unequal trap
 * inputs throw. No state is kept between calls.
 */
#include "numerical_library/fermi_functions/exponent_function.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <new>
#include <stdexcept>
#include <string>

namespace sq3::exponent_function {

namespace {

// Only blanks are cut, not tabs: "exp  " has its last other character at 2, so substr(0, 3) gives
// "exp". An all-blank string gives an empty view. The result points into the caller's characters.
std::string_view trim_right(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// The length comes from x alone, so r must hold at least as many elements. Each x[i] is read
// before r[i] is written, so both may be the same storage.
template <class F> void apply(std::span<const double> x, std::span<double> r, F f) {
    for (std::size_t i = 0; i < x.size(); ++i)
        r[i] = f(x[i]);
}

} // namespace

expression exponent_flag(std::string_view flag) {
    const auto f = trim_right(flag);
    if (f == "exp") return expression::exp;
    if (f == "fermi") return expression::fermi;
    if (f == "bernexp") return expression::bernexp;
    if (f == "bern") return expression::bern;
    if (f == "lnexp") return expression::lnexp;
    out::print({"Error exponentV: ", std::string(flag), " is not a valid keyword."});
    out::print({"  Possible flags are:"});
    out::print({"  exp     ...  valueV =        exp(x)"});
    out::print({"  fermi   ...  valueV = 1 / (1+exp(x))"});
    out::print({"  bernexp ...  valueV = x exp(x) / (exp(x)-1)"});
    out::print({"  bern    ...  valueV = x        / (exp(x)-1)"});
    out::print({"  lnexp   ...  valueV = ln(1+exp(x))"});
    stop();
}

void exponentv(std::span<const double> x, expression e, std::span<double> result) {
    switch (e) {
    case expression::exp:
        apply(x, result, guarded_exp);
        break;
    case expression::fermi:
        apply(x, result, fermi);
        break;
    case expression::bernexp:
        apply(x, result, bernexp);
        break;
    case expression::bern:
        apply(x, result, bern);
        break;
    case expression::lnexp:
        apply(x, result, lnexp);
        break;
    }
}

std::vector<double> exponentv(std::span<const double> x, std::string_view flag) {
    const expression e = exponent_flag(flag);
    std::vector<double> value;
    // resize reports a length beyond max_size as length_error and exhausted memory as bad_alloc;
    // both end the run alike.
    try {
        value.resize(x.size());
    } catch (const std::bad_alloc&) {
        out::print({"Error exponentV: Allocation of hugeLV, smallLV and auxV failed."});
        stop();
    } catch (const std::length_error&) {
        out::print({"Error exponentV: Allocation of hugeLV, smallLV and auxV failed."});
        stop();
    }
    exponentv(x, e, value);
    return value;
}

std::vector<double> fermi_trap_levelv(std::span<const double> x, std::span<const double> g,
                                      std::string_view ch) {
    const auto c = trim_right(ch);
    // Once the test below has passed, a false fc can only mean "df".
    const bool fc = c == "fc";
    if (!fc && c != "df") {
        out::print({"Error in fermi_trap_levelV: ch must be 'fc' or 'df'."});
        stop();
    }
    // The loop indexes g by the length of x, so a shorter g would be read past its end.
    if (g.size() != x.size()) throw std::invalid_argument("fermi_trap_levelv: x and g differ in length");
    std::vector<double> value(x.size());
    // For x = 0 and g = 2, "fc" gives 1 / (2 + 1) = 1/3 and "df" gives -1 / 3^2 = -1/9.
    for (std::size_t i = 0; i < x.size(); ++i)
        value[i] = fc ? trap_occupancy(x[i], g[i]) : trap_occupancy_derivative(x[i], g[i]);
    return value;
}

} // namespace sq3::exponent_function
