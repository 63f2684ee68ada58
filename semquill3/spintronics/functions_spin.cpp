/*
 * Tests a grid point against a triangle by turning the distances between points into angles with
 * the law of cosines and comparing them vertex by vertex.
 */
#include "spintronics/functions_spin.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cmath>

namespace sq3::functions_spin {

namespace {

double distance(int xa, int ya, int xb, int yb) {
    return std::hypot(static_cast<double>(xa - xb), static_cast<double>(ya - yb));
}

// The cosine of the angle between the sides p and q opposite the side r.
double cosine(double p, double q, double r) {
    return (p * p + q * q - r * r) / (2.0 * p * q);
}

bool within_one(double c) {
    return c >= -1.0 && c <= 1.0;
}

} // namespace

bool triangle(int x1, int y1, int x2, int y2, int x3, int y3, int x, int y) {
    const double a = distance(x2, y2, x3, y3), b = distance(x1, y1, x3, y3), c = distance(x1, y1, x2, y2);
    const double d1 = distance(x, y, x1, y1), d2 = distance(x, y, x2, y2), d3 = distance(x, y, x3, y3);
    // Must come before the cosines below, which divide by these distances.
    if (d1 == 0.0 || d2 == 0.0 || d3 == 0.0) return true;
    const double cos_alpha = cosine(b, c, a), cos_beta = cosine(a, c, b), cos_gamma = cosine(a, b, c);
    // Comparisons with NaN are false, so a triangle with two equal vertices passes here without
    // stopping the run.
    if (std::fabs(cos_alpha) > 1.0 || std::fabs(cos_beta) > 1.0 || std::fabs(cos_gamma) > 1.0) {
        out::print({"error in triangle"});
        out::print({"got no reasonable angles"});
        out::print({"alpha", cos_alpha, "beta", cos_beta, "gamma", cos_gamma});
        stop();
    }
    const double alpha = std::acos(cos_alpha), beta = std::acos(cos_beta), gamma = std::acos(cos_gamma);
    // A NaN cosine (two equal vertices) is not within [-1, 1] either.
    const double cos1 = cosine(c, d1, d2);
    if (!within_one(cos1)) return false;
    const double cos2 = cosine(a, d2, d3);
    if (!within_one(cos2)) return false;
    const double cos3 = cosine(b, d3, d1);
    if (!within_one(cos3)) return false;
    return std::acos(cos1) <= alpha && std::acos(cos2) <= beta && std::acos(cos3) <= gamma;
}

} // namespace sq3::functions_spin
