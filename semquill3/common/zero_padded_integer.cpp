/*
 * Turns integers into digit texts, stopping the run for a value outside the range of the routine
 * called. The fixed-width routines share padded(), to which each gives its width, the largest
 * number of that width and its own name for the error.
 */
#include "common/zero_padded_integer.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <string_view>

namespace sq3::zero_padded_integer {

namespace {

// Checks the range first, then writes the value with exactly `width` digits.
std::string padded(int i, int width, int max, std::string_view routine) {
    if (i < 0 || i > max) {
        // Both lines are printed before stop() throws, since the exception carries no text of its
        // own.
        out::print({"Error " + std::string(routine) + ": Only integers 0 <= x <= " + std::to_string(max) +
                    " are allowed."});
        out::print({"i = ", i});
        stop();
    }
    // The second width is the least number of digits, which brings the zeros: 42 with width 3
    // gives "042".
    return fortran_format::format_i(i, width, width);
}

} // namespace

std::string int_to_char9(int i) {
    return padded(i, 1, 9, "int_to_char9");
}
std::string int_to_char99(int i) {
    return padded(i, 2, 99, "int_to_char99");
}
std::string int_to_char999(int i) {
    return padded(i, 3, 999, "int_to_char999");
}
std::string int_to_char9999(int i) {
    return padded(i, 4, 9999, "int_to_char9999");
}
std::string int_to_char99999(int i) {
    return padded(i, 5, 99999, "int_to_char99999");
}
std::string int_to_char999999(int i) {
    return padded(i, 6, 999999, "int_to_char999999");
}
std::string int_to_char9999999(int i) {
    return padded(i, 7, 9999999, "int_to_char9999999");
}

std::string int_to_char(int i) {
    if (i < 0) {
        out::print({"Error int_to_char: Only integers 0 <= x are allowed."});
        out::print({"i = ", i});
        stop();
    }
    // The limit itself is refused: 999999999 passes as nine digits, 1000000000 stops.
    if (i >= 1000000000) {
        out::print(
            {"Error int_to_char: Numbers larger than 1000000000 were not thought to be relevant for this "
             "routine."});
        out::print({"i = ", i});
        stop();
    }
    return std::to_string(i);
}

} // namespace sq3::zero_padded_integer
