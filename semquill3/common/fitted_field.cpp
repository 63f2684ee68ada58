/*
 * Detects overflow by the asterisks of format_f: 123456.0 with w = 9, d = 4 becomes " 1.23E+05".
 */
#include "common/fitted_field.hpp"

#include "common/fortran_format.hpp"

#include <algorithm>

namespace sq3::fortran_format {

std::string format_f_or_es(double value, int w, int d) {
    std::string f = format_f(value, w, d);
    if (f.find('*') == std::string::npos) return f;
    return format_es(value, w, std::max(w - 7, 1));
}

} // namespace sq3::fortran_format
