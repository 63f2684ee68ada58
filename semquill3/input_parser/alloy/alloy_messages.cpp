/*
 * Formats and writes the error messages of the alloy code. A caller writes the frame, then its own
 * lines with values appended as text, and finishes with end, which stops the run.
 */
#include "input_parser/alloy/alloy_messages.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

namespace sq3::alloy_messages {

void frame(std::string_view title) {
    const std::string rule = "!--------------------------------------------------------------!";
    std::string t(title);
    // Only shorter titles are padded; a longer one is kept whole and pushes the closing mark to
    // the right.
    if (t.size() < 63) t.resize(63, ' ');
    out::line(rule);
    out::line(t + "!");
    out::line(rule);
    out::line("");
}

std::string values(std::span<const double> v) {
    std::string s;
    for (const double x : v) {
        s += ' ';
        s += fortran_format::free_real(x);
    }
    return s;
}

std::string values(std::span<const int> v) {
    std::string s;
    for (const int x : v) {
        s += ' ';
        s += std::to_string(x);
    }
    return s;
}

std::string value(double v) {
    // Views the parameter as a span of one element, so single values and lists share one format.
    return values(std::span<const double>(&v, 1));
}

std::string value(int v) {
    return values(std::span<const int>(&v, 1));
}

void line(std::string_view text) {
    out::line(text);
}

void line(std::string_view text, std::string_view more) {
    std::string s(text);
    s += more;
    out::line(s);
}

void keyword_line(std::string_view keyword) {
    out::line(" Keyword  : " + std::string(keyword));
}

void specifier_line(std::string_view specifier) {
    out::line(" Specifier: " + std::string(specifier));
}

void end() {
    // Flushes first, so that the message is written out before the run stops.
    out::flush();
    stop();
}

} // namespace sq3::alloy_messages
