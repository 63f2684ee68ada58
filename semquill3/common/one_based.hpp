// Element access from 1. The numerical code counts nodes, axes, octants,
// states and table entries from 1; at1(v, i) reads element i of a vector,
// array, span or string in those numbers, and the arrays of the grid store
// (farray) and the matrix views take them as well.
//
// In the checked build (SQ3_BOUNDS_CHECK defined) every such access compares
// its index with the bounds and, outside them, prints the place of the
// access, the index and the bounds on standard error and aborts. Otherwise
// the check compiles to nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <source_location>
#include <type_traits>
#include <utility>

namespace sq3 {

namespace bounds {

#ifdef SQ3_BOUNDS_CHECK
inline constexpr bool checked = true;
#else
inline constexpr bool checked = false;
#endif

// An index together with the place in the source that gives it, so that a
// fault names the line of the access and not a line of this header.
struct located_index {
    long long value;
    std::source_location where;

    template <class I>
    requires(std::is_integral_v<I> || std::is_enum_v<I>) constexpr located_index(
        I i, std::source_location at = std::source_location::current())
        : value(static_cast<long long>(i)), where(at) {}
};

[[noreturn]] inline void out_of_bounds(const char* what, int dimension, long long index, long long last,
                                       const std::source_location& where) {
    if (dimension > 0)
        std::fprintf(stderr, "%s:%u: index out of bounds: %s index %d is %lld, outside 1..%lld\n",
                     where.file_name(), static_cast<unsigned>(where.line()), what, dimension, index, last);
    else
        std::fprintf(stderr, "%s:%u: index out of bounds: %s index is %lld, outside 1..%lld\n",
                     where.file_name(), static_cast<unsigned>(where.line()), what, index, last);
    std::fflush(stderr);
    std::abort();
}

// Checks 1 <= index <= last in the checked build. `dimension` numbers the
// index of a multi-dimensional access (0 for a single index).
constexpr void check(const char* what, int dimension, const located_index& index, long long last) {
    if constexpr (checked) {
        if (index.value < 1 || index.value > last)
            out_of_bounds(what, dimension, index.value, last, index.where);
    }
}

} // namespace bounds

// Element i (from 1) of a vector, array, span or string.
template <class C> constexpr decltype(auto) at1(C& c, bounds::located_index i) {
    bounds::check("at1", 0, i, static_cast<long long>(std::size(c)));
    return c[static_cast<std::size_t>(i.value - 1)];
}

} // namespace sq3
