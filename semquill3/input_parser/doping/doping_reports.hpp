// The framed error reports of the doping and impurity readers, the doping
// profile and the band set-up. A report writes a frame naming the routine
// ("! Got troubles in SUBROUTINE <name>", closed by "!"), an empty line and
// the lines of its error number to standard output, then ends the run; none
// returns. Text lines are written at the fixed width of their routine's
// texts (blank-padded, counted in characters, so "´" takes one column);
// lines that carry values write the text and then the values in free format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sq3::doping_reports {

// Width of the text lines of the doping-function and impurity readers and of
// the doping profile.
inline constexpr int reader_text_width = 61;
inline constexpr int profile_text_width = 59;

// The three frame lines and the empty line. `rule_width` is the width of the
// dash rule, which the title line shares.
void frame(std::string_view title, int rule_width = 64);

// A text line padded with blanks to `width` characters.
void text_line(std::string_view text, int width = reader_text_width);

// What the reporter of read_doping_data shows of its routine's state.
struct doping_data_state {
    std::string keyword;
    std::string specifier;
    int line = 0;
    int function_number = 0;        // doping function being read
    int base_function = 0;          // database number of its base function
    std::string base_function_name; // and its name
    std::vector<double> parameters; // values of the base function
    std::vector<int> direction;     // apply-function-n-along-dir
    int position_count = 0;         // number of values of "position"
    std::vector<double> only_region;
    int wrong_material = 0;
    double concentration = 0.0;
    int concentration_line = -1; // the input line of the function's doping-concentration
    double x_final = 0.0;
    double sweep_step_size = 0.0; // "doping-sweep-step-size" and its input line
    int sweep_step_size_line = 0;
    int domain_dimension = 0;
    std::vector<int> simulation_orientation;
};
[[noreturn]] void read_doping_data_error(int number, const doping_data_state& s);

// What the reporter of read_impurity_info shows.
struct impurity_state {
    std::string keyword;
    std::string specifier;
    int line = 0;
    int impurity_number = 0;
    int number_of_levels = 0;
    int values_found = 0;
    int smallest = 0;
    std::vector<bool> present; // per impurity number, from 1, up to largest_table numbers
    int largest = 0;           // the largest impurity number, larger than
    int entries = 0;           // the number of entries (numbering not dense)
    static constexpr int largest_table = 1000;
    std::string type_name;
    // The doping function whose impurity number no impurity entry defines,
    // and the line of that number.
    int doping_function = 0;
    int doping_line = 0;
};
[[noreturn]] void read_impurity_info_error(int number, const impurity_state& s);

// A position with another number of coordinates than the doping function has
// base functions.
[[noreturn]] void doping_concentration_error(int base_functions);

} // namespace sq3::doping_reports
