// Small text helpers with the meaning of the Fortran intrinsics the program's
// texts are written against: TRIM (trailing blanks only) and LEN_TRIM.
#pragma once

#include <string>
#include <string_view>

namespace sq3::fortran_text {

// The text without its trailing blanks.
inline std::string_view trim(std::string_view s) {
    auto end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// The length of the text without its trailing blanks.
inline int len_trim(std::string_view s) {
    return static_cast<int>(trim(s).size());
}

// The text without leading and trailing blanks (ADJUSTL followed by TRIM).
inline std::string_view trim_both(std::string_view s) {
    auto begin = s.find_first_not_of(' ');
    return begin == std::string_view::npos ? std::string_view() : trim(s.substr(begin));
}

} // namespace sq3::fortran_text
