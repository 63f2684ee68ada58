/*
 * Blends two end values linearly, less a bowing term that vanishes at both ends; the vector form
 * repeats this per element.
 */
#include "input_parser/material_models/materialinterpolation.hpp"

namespace sq3::materialinterpolation {

double interpolateinclbowing(double x, double a, double b, double c) {
    // For example, x = 0.5, a = 2, b = 4, c = 1 gives 1 + 2 - 0.25 = 2.75.
    return x * a + (1.0 - x) * b - (1.0 - x) * x * c;
}

std::vector<double> interpolateinclbowingv(double x, const std::vector<double>& a,
                                           const std::vector<double>& b, const std::vector<double>& c) {
    std::vector<double> r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        r[i] = interpolateinclbowing(x, a[i], b[i], c[i]);
    return r;
}

} // namespace sq3::materialinterpolation
