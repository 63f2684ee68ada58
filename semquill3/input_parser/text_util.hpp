// Small text and report helpers of the keyword-language reader.
#pragma once

#include "common/fortran_text.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sq3::input_parser {

inline std::string_view rtrim(std::string_view s) {
    return fortran_text::trim(s);
}

inline std::string_view ltrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

inline std::string_view trim(std::string_view s) {
    return fortran_text::trim_both(s);
}

inline bool is_blank(std::string_view s) {
    return trim(s).empty();
}

// A fixed report text that fills a whole line is printed 55 characters wide.
inline std::string pad55(std::string_view s) {
    std::string t(s);
    if (t.size() < 55) t.resize(55, ' ');
    return t;
}

inline std::string padded(std::string_view s, std::size_t width) {
    std::string t(s);
    if (t.size() < width) t.resize(width, ' ');
    return t;
}

// A file saved with a UTF-8 byte order mark reads as one saved without it,
// as one saved with Windows line ends does: the mark is dropped from the
// start of the file's first line.
inline void skip_byte_order_mark(std::string& first_line) {
    if (first_line.starts_with("\xEF\xBB\xBF")) first_line.erase(0, 3);
}

// At most the first `width` characters of a line, for echoes of input lines:
// a comment may run past the line width, an echo never does.
inline std::string_view echoed(std::string_view line, std::size_t width) {
    return line.substr(0, width);
}

// Joins texts (a chain of operator+ on temporaries trips a false warning of GCC 12).
template <class... T> std::string cat(const T&... parts) {
    std::string s;
    (s.append(std::string_view(parts)), ...);
    return s;
}

// The common frame lines of the reader's reports.
inline constexpr std::string_view error_banner = ">>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<";
inline constexpr std::string_view warning_banner = ">>>> WARNING <<<< >>>> WARNING <<<< >>>> WARNING <<<<<<";

// Hash maps keyed by text that can be searched with a string_view.
struct string_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class T> using string_map = std::unordered_map<std::string, T, string_hash, std::equal_to<>>;

// Stops the run on input text longer than its fixed width: such text is never
// cut, so that a cut number or name cannot pass for a valid one. `what` names
// the text ("line", "value", "specifier name", ...).
[[noreturn]] void too_long_input(std::string_view what, std::string_view file, int line_number,
                                 std::string_view keyword, std::string_view specifier, std::size_t limit,
                                 std::size_t actual);

} // namespace sq3::input_parser
