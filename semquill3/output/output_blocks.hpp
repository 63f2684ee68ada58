// What the readers of the output-control blocks share: the yes/no flags,
// the place lines of a bad value, the destination directories, the
// numbered error report and the range check of band numbers. Included only
// by the reader's own source files.
#pragma once

#include "input_parser/block_entries.hpp"
#include "output/get_control_output.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::get_control_output::detail {

using block_entries::entries;

// The labels of the reader's place lines, and the shorter ones of its
// numbered error report.
inline constexpr block_entries::place_labels place = block_entries::labels::medium;
inline constexpr block_entries::place_labels short_place = block_entries::labels::compact;

// Writes the message lines and the place lines and ends the run.
[[noreturn]] void located_stop(const entries& e, std::initializer_list<std::string_view> message);

// A yes/no flag: the value when given, `absent` otherwise; any other text ends the run.
bool flag(entries& e, std::string_view specifier, bool absent = false);

// The numbered error report (codes 1 to 4) with the last values fetched.
struct error_values {
    int integer = 0;
    const std::vector<double>* array = nullptr;
};
[[noreturn]] void error(const entries& e, int code, const error_values& values = {});

// Band numbers of a band list: a negative one ends the run with
// "band numbers must be positive!", one outside the bands a material has
// (1 to max_band_number) with a message that shows the list. The material
// models have three conduction bands (valleys) and three valence bands
// (heavy, light and split-off or crystal-field hole), and the writers name
// only these, so a wrong number is caught here and not at the first output.
inline constexpr int max_band_number = 3;
void check_band_numbers(const entries& e, const std::vector<int>& bands);

// "max must be >= min !" with the comparison and the two bounds, then the
// place lines.
[[noreturn]] void window_stop(const entries& e, std::string_view comparison, std::string_view min_label,
                              int min, std::string_view max_label, int max);

// The size of a position must equal the domain dimension.
void check_position_size(const entries& e, const std::vector<double>& position);

// The blocks read after "$output-strain".
void read_1_band_schroedinger();
void read_kp_data();
void read_raw_data();

} // namespace sq3::get_control_output::detail
