// The table field that never fills with asterisks: fixed point while the
// value fits its width, else the exponent form of the same width.
#include "common/fitted_field.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(FittedField, FixedPointWhileItFitsElseTheExponentForm) {
    namespace ff = sq3::fortran_format;
    struct row {
        double v;
        const char* text;
    };
    const row rows[] = {
        {0.458123, "  0.458123000"}, {-99.25, "-99.250000000"},    {999.25, "999.250000000"},
        {-1234.5, "-1.234500E+03"},  {12345.678, " 1.234568E+04"}, {3.2e-20, "  0.000000000"},
    };
    for (const auto& r : rows) {
        const std::string f = ff::format_f_or_es(r.v, 13, 9);
        EXPECT_EQ(f, r.text) << r.v;
    }
}
