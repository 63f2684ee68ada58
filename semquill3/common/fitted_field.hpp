// A fixed-point table field that never fills with asterisks: tables whose
// values mostly fit Fw.d keep that layout, and a value out of its range
// (a lifetime of a forbidden transition, say) takes the exponent form of
// the same width.
#pragma once

#include <string>

namespace sq3::fortran_format {

// Fw.d when the value fits the field, else ESw.(w - 7) (w >= 9).
std::string format_f_or_es(double value, int w, int d);

} // namespace sq3::fortran_format
