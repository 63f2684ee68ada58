// For a compiler whose standard library declares no std::source_location
// (clang 14 with the GNU library lacks the built-in that the library's
// version needs): the same class, from the built-ins that give the file and
// line of a call. The second-compiler build includes it in every file when
// its configuration finds the library's version missing; the other builds
// never see it.
#pragma once

#include <version>

#ifndef __cpp_lib_source_location
namespace std {
struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             unsigned line = __builtin_LINE(),
                                             const char* function = __builtin_FUNCTION()) noexcept {
        source_location l;
        l.file_ = file;
        l.line_ = line;
        l.function_ = function;
        return l;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return 0; }
    constexpr const char* function_name() const noexcept { return function_; }

  private:
    const char* file_ = "";
    unsigned line_ = 0;
    const char* function_ = "";
};
} // namespace std
#endif
