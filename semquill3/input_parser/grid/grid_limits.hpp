// What keeps a grid within what the program can represent and hold: domain
// borders and grid lines small enough that every sum and difference of two of
// them is finite, planes of an interval whose spacing formula stays finite,
// a count of the geometry-grid points checked against the database limit
// before any plane is built, and warnings that could repeat once per cell.
// Every stop names the input file, the line, the keyword and the specifier.
#pragma once

#include "common/repeated_message.hpp"

#include <cstdint>
#include <limits>
#include <set>
#include <span>
#include <string_view>

namespace sq3::grid_limits {

// Where a value stands in the input file.
struct place {
    std::string_view routine; // "get_domain_info", "get_grid_info": begins the message
    std::string_view keyword;
    std::string_view specifier;
    int line = 0;
};

// The largest magnitude of a coordinate: half the largest double, so that the
// sum and the difference of any two coordinates (cell widths, cell centres,
// device lengths) are finite.
inline constexpr double largest_coordinate = std::numeric_limits<double>::max() / 2;

// Stops the run unless every value is a finite number of magnitude at most
// `largest_coordinate`.
void check_coordinates(const place& at, std::span<const double> values);

// f to the power p, by repeated squaring.
double integer_power(double f, std::uint64_t p);

// Stops the run when the planes that `nodes` and `factor` insert between the
// lines `lower` and `upper` cannot be computed in double precision: a factor
// outside the band of equal spacing (`delta` around 1) whose power
// factor^(nodes + 1) overflows, or a first spacing or a plane that is not
// finite. `at` names the factors; the node count is shown with them.
void check_interval(const place& at, std::string_view nodes_specifier, double lower, double upper, int nodes,
                    double factor, double delta);

// The number of geometry-grid points a grid specification asks for, counted
// while its entries are read: per axis the distinct grid lines of all its
// entries and the planes inserted into their intervals, less one, multiplied
// over the axes. Planes that coincide are merged later, so the grid never has
// more points than this. The count saturates instead of overflowing. One
// object serves one reading of the grid specification.
class point_count {
  public:
    explicit point_count(int limit) : limit_(limit) {}

    // Ends the current axis (if any) and starts counting the next one.
    void start_axis();

    // Add the grid lines of an entry, or the planes inserted into one of its
    // intervals, to the current axis. Each stops the run, naming `at` (and
    // the node count), as soon as the points exceed the limit.
    void add_lines(std::span<const double> lines, const place& at);
    void add_nodes(int nodes, const place& at);

    // The points counted so far.
    std::int64_t points() const;

  private:
    void check(const place& at, const int* nodes) const;

    int limit_;
    std::int64_t finished_ = 1;   // product over the axes already ended
    std::int64_t planes_ = 0;     // planes of the current axis
    std::set<double> axis_lines_; // distinct lines of the current axis
};

// Multiplication of counts that saturates at the largest 64-bit integer;
// both factors are 0 or more.
std::int64_t saturating_product(std::int64_t a, std::int64_t b);

// A warning that may repeat once per cell, so that a fine grid cannot flood
// the output: three occurrences are printed in full, the others counted.
class repeated_warning : public out::repeated_message {
  public:
    // Prints how many occurrences were not shown, if any: `what` followed by
    // the axis number and the count.
    void summary(std::string_view what, int axis) const;
};

} // namespace sq3::grid_limits
