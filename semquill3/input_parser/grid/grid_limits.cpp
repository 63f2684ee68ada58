/*
 * Checks numbers of the grid specification before planes are built from them and stops the run
 * with the place in the input when one cannot be used. Coordinates and interval formulas are
 * tested on their own, while point_count carries a running total from axis to axis. Its caller
 * begins an axis with start_axis and then adds lines and nodes, each addition being tested against
 * the limit at once.
 */
#include "input_parser/grid/grid_limits.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::grid_limits {

namespace {

constexpr std::int64_t largest_count = std::numeric_limits<std::int64_t>::max();

void place_lines(const place& at) {
    out::print({"input file: ", std::string(block_entries::input_file()), " line no. ", at.line});
    out::print({"keyword   = ", std::string(at.keyword)});
}

template <class T> void specifier_line(std::string_view specifier, std::span<const T> values) {
    std::vector<out::item> items{"specifier = ", std::string(specifier), " ="};
    for (T v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

std::string error_head(const place& at) {
    return "Error " + std::string(at.routine) + ": ";
}

} // namespace

void check_coordinates(const place& at, std::span<const double> values) {
    // A NaN fails this comparison as well, so it is refused together with infinities and oversized
    // values.
    const bool usable =
        std::all_of(values.begin(), values.end(), [](double v) { return std::abs(v) <= largest_coordinate; });
    if (usable) return;
    out::print({error_head(at) + "a coordinate is too large to be used."});
    out::print({"Coordinates must be finite and at most ", largest_coordinate, " in magnitude,"});
    out::print({"so that the widths, centres and lengths formed from them stay finite."});
    place_lines(at);
    specifier_line(at.specifier, values);
    stop();
}

double integer_power(double f, std::uint64_t p) {
    double result = 1.0;
    double base = f;
    // Walks the binary digits of p from the lowest. For f = 3 and p = 5 the digits 1, 0, 1
    // multiply in 3 and 81, giving 243. The base is squared once more after the last digit, but
    // that value is not used, so its overflow does no harm.
    for (std::uint64_t e = p; e != 0; e >>= 1) {
        if (e & 1u) result *= base;
        base *= base;
    }
    return result;
}

void check_interval(const place& at, std::string_view nodes_specifier, double lower, double upper, int nodes,
                    double factor, double delta) {
    // No nodes means no planes to compute, and inside the band the spacing is equal and takes no
    // powers.
    if (nodes <= 0 || (1.0 - delta <= factor && factor <= 1.0 + delta)) return;
    // The planes are lower + h0 (f^p - 1) / (f - 1) for p = 1 ... n, which grow
    // with p; the power f^(n + 1) bounds every power the formula takes.
    const auto n = static_cast<std::uint64_t>(nodes);
    // With lower 0, upper 13, 2 nodes and factor 3, the power is 27, h0 is 13 * 2 / 26 = 1 and the
    // last plane is 4, leaving gaps of 1, 3 and 9.
    const double power = integer_power(factor, n + 1);
    const double h0 = (upper - lower) * (factor - 1.0) / (power - 1.0);
    const double last = lower + h0 * (integer_power(factor, n) - 1.0) / (factor - 1.0);
    // The power needs its own test: an infinite one can turn h0 into 0. Two equal lines also give
    // h0 = 0 and end in the stop below.
    if (std::isfinite(power) && std::isfinite(h0) && h0 > 0.0 && std::isfinite(last)) return;
    out::print({error_head(at) + "the planes of an interval cannot be computed in double precision."});
    out::print({"The grid factor to the power of the number of nodes plus one overflows,"});
    out::print({"or the first spacing is not a positive finite number."});
    out::print({"Give fewer nodes or a grid factor closer to 1."});
    place_lines(at);
    const double f[] = {factor};
    specifier_line<double>(at.specifier, f);
    const int k[] = {nodes};
    specifier_line<int>(nodes_specifier, k);
    out::print({"interval from ", lower, " to ", upper});
    stop();
}

std::int64_t saturating_product(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    // Dividing first detects the overflow without performing it; the zero case above keeps b from
    // being a zero divisor.
    return a > largest_count / b ? largest_count : a * b;
}

std::int64_t point_count::points() const {
    // Planes bound one cell fewer than their number, so 5 planes on top of a finished product of
    // 10 give 40 points. The floor of 1 keeps an axis with no planes yet from zeroing the product.
    return saturating_product(finished_, std::max<std::int64_t>(planes_ - 1, 1));
}

void point_count::start_axis() {
    // Must run before planes_ is cleared, since points() still needs it. On the first call there
    // is no axis to close.
    if (planes_ > 0) finished_ = points();
    planes_ = 0;
    axis_lines_.clear();
}

void point_count::add_lines(std::span<const double> lines, const place& at) {
    for (double x : lines)
        if (axis_lines_.insert(x).second) ++planes_;
    check(at, nullptr);
}

void point_count::add_nodes(int nodes, const place& at) {
    if (nodes <= 0) return;
    // Compares before adding, so the sum cannot overflow.
    planes_ = planes_ > largest_count - nodes ? largest_count : planes_ + nodes;
    check(at, &nodes);
}

void point_count::check(const place& at, const int* nodes) const {
    const std::int64_t total = points();
    if (total <= limit_) return;
    out::print({error_head(at) + "the grid has too many points."});
    out::print({"The grid specification asks for at least ", total, " points, more than"});
    out::print({"maximum-number-of-grid-points = ", limit_, " of $program_restrictions in the data base."});
    place_lines(at);
    // add_lines passes null because it has no node count to show.
    if (nodes)
        specifier_line<int>(at.specifier, std::span(nodes, 1));
    else
        out::print({"specifier = ", std::string(at.specifier)});
    stop();
}

void repeated_warning::summary(std::string_view what, int axis) const {
    if (not_shown() == 0) return;
    out::line("");
    out::print({std::string(what), " along axis no. ", axis, ", not shown: ", not_shown()});
}

} // namespace sq3::grid_limits
