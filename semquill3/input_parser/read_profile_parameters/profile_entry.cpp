/*
 * Positions a walk on one material's entry at construction and then serves typed, length-checked
 * values from that entry. The list and number getters end in missing() or count() when a value is
 * absent or a list has the wrong length, so their callers need no error path. The range checks are
 * separate calls that a reader makes on the values it got.
 */
#include "input_parser/read_profile_parameters/profile_entry.hpp"

#include "input_parser/alloy/alloy_messages.hpp"

namespace sq3::read_profile_parameters {

namespace msg = alloy_messages;

// The text breaks off without a full stop because the default closing line, petty_line, carries
// the sentence on. A caller with its own closing must fit it to that.
std::string count_line(int n) {
    if (n == 1) return " Exactly 1 number is expected for this specifier - not more";
    return " Exactly " + std::to_string(n) + " numbers are expected for this specifier - not more";
}

profile_entry::profile_entry(std::string_view routine, std::string_view function_name, int material)
    : routine_(routine), name_(function_name), material_(material) {
    // A name of blanks alone gives npos and becomes empty; without that case, npos + 1 would wrap
    // to 0 only by unsigned arithmetic.
    const auto end = name_.find_last_not_of(' ');
    name_.resize(end == std::string::npos ? 0 : end + 1);
    // Leaving the loop keeps the walk on the matching entry, and the getters and line() work from
    // there, so the walk must not be advanced afterwards.
    while (walk_.next()) {
        int m = 0;
        if (walk_.get("material-number", m) && m == material) break;
    }
}

void profile_entry::frame() const {
    msg::frame(msg::subroutine(routine_));
}

void profile_entry::missing(std::string_view specifier, bool period) const {
    frame();
    msg::line(" Missing input for");
    msg::keyword_line();
    msg::specifier_line(specifier);
    msg::line(period ? " This input is required for the alloying function."
                     : " This input is required for the alloying function");
    msg::line(" " + name_ + " of material no." + msg::value(material_));
    msg::end();
}

void profile_entry::count(std::string_view specifier, std::string_view count_text,
                          std::string_view closing) const {
    frame();
    msg::line(" Inconsistent input for");
    msg::keyword_line();
    msg::specifier_line(specifier);
    msg::line(count_text);
    msg::line(closing);
    msg::end();
}

std::string profile_entry::value_line(std::string_view specifier, std::span<const double> v) const {
    std::string s(" ");
    s += specifier;
    s += " =";
    s += msg::values(v);
    s += " in line no.";
    s += msg::value(walk_.line());
    return s;
}

void profile_entry::unphysical(std::string_view specifier, std::string_view rule,
                               std::span<const double> v) const {
    frame();
    msg::line(" Unphysical input for");
    msg::keyword_line();
    msg::specifier_line(specifier);
    msg::line(rule);
    msg::line(value_line(specifier, v));
    msg::end();
}

void profile_entry::check_contents(std::string_view specifier, std::span<const double> v,
                                   double tolerance) const {
    // The negated comparison also catches NaN, which fails every ordered comparison and would slip
    // through x < -tolerance.
    for (const double x : v)
        if (!(x >= -tolerance)) unphysical(specifier, " Alloy concentration must be positive! I`ve found", v);
    // A second loop rather than a second test in the first: for 1.2 and -0.1 the report is about
    // the negative value, though 1.2 comes earlier.
    for (const double x : v)
        if (x > 1.0 + tolerance)
            unphysical(specifier, " Alloy concentration must be less than >one< ! I`ve found", v);
}

const std::vector<double>& profile_entry::doubles(std::string_view specifier, int n) {
    return doubles(specifier, n, count_line(n));
}

const std::vector<double>& profile_entry::doubles(std::string_view specifier, int n,
                                                  std::string_view count_text, std::string_view closing) {
    const std::vector<double>* v = nullptr;
    // missing() does not return, so v is dereferenced below only when the list was found.
    if (!walk_.get(specifier, v) || v == nullptr) missing(specifier);
    if (static_cast<int>(v->size()) != n) count(specifier, count_text, closing);
    return *v;
}

const std::vector<int>& profile_entry::integers(std::string_view specifier, int n) {
    const std::vector<int>* v = nullptr;
    if (!walk_.get(specifier, v) || v == nullptr) missing(specifier);
    if (static_cast<int>(v->size()) != n) count(specifier, count_line(n));
    return *v;
}

double profile_entry::number(std::string_view specifier) {
    double x = 0.0;
    if (!walk_.get(specifier, x)) missing(specifier);
    return x;
}

} // namespace sq3::read_profile_parameters
