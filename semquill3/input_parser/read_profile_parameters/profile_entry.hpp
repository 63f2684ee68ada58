// What the readers of the alloy profiles share: the walk to the material's
// entry of "$alloy-function" and the message lines of all of them. A reader
// names its routine once (the title of its frames); each fault then prints
// the frame and its lines and ends the run.
#pragma once

#include "input_parser/block_entries.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::read_profile_parameters {

inline constexpr std::string_view alloy_keyword = "$alloy-function";
inline constexpr std::string_view petty_line = " and not less - I`m somewhat petty with respect to that.";

// " Exactly 1 number is expected ..." or " Exactly n numbers are expected ...".
std::string count_line(int n);

class profile_entry {
  public:
    // Moves to the material's entry: the first whose "material-number" is the
    // material, or else the last one. `routine` is the routine's name in the
    // frame title ("! Got troubles in SUBROUTINE <routine>").
    profile_entry(std::string_view routine, std::string_view function_name, int material);

    template <class T> bool get(std::string_view specifier, T& value) { return walk_.get(specifier, value); }
    int line() const { return walk_.line(); }
    const std::string& function_name() const { return name_; }
    int material() const { return material_; }

    // The frame of the routine.
    void frame() const;

    // A required value: absent, "Missing input for" (`period` closes the
    // line of the alloying function with a full stop).
    [[noreturn]] void missing(std::string_view specifier, bool period = false) const;
    // A list of the wrong length: "Inconsistent input for", the count line
    // and the closing line.
    [[noreturn]] void count(std::string_view specifier, std::string_view count_text,
                            std::string_view closing = petty_line) const;
    // "Unphysical input for" with the rule broken and the value line.
    [[noreturn]] void unphysical(std::string_view specifier, std::string_view rule,
                                 std::span<const double> v) const;
    // Alloy contents outside [0, 1], widened by `tolerance` on both sides:
    // "Unphysical input for" with the rule broken (a negative value is
    // reported first).
    void check_contents(std::string_view specifier, std::span<const double> v, double tolerance = 0.0) const;
    // " <specifier> = <values> in line no. <line>".
    std::string value_line(std::string_view specifier, std::span<const double> v) const;

    // The list of the specifier, stopping when it is absent or not of n values.
    const std::vector<double>& doubles(std::string_view specifier, int n);
    const std::vector<double>& doubles(std::string_view specifier, int n, std::string_view count_text,
                                       std::string_view closing = petty_line);
    const std::vector<int>& integers(std::string_view specifier, int n);
    double number(std::string_view specifier);

  private:
    block_entries::entries walk_{alloy_keyword};
    std::string routine_;
    std::string name_;
    int material_;
};

} // namespace sq3::read_profile_parameters
