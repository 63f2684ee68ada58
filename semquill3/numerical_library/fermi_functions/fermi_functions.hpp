// Complete and incomplete Fermi-Dirac integrals of any real order, to a
// relative error the caller requests, by the algorithm of M. Goano (ACM
// Algorithm 745, ACM Trans. Math. Softw. 21, 221 (1995)), and the
// order-specific entry points through which the density code reaches either
// that algorithm or the rational approximations of fmdirac.hpp.
//
// Normalisation: F_j(x) = 1/Gamma(j+1) int_0^inf t^j/(exp(t-x)+1) dt,
// continued to every real j by F_{j-1} = dF_j/dx; the incomplete integral
// F_j(x, b) runs from b >= 0 instead of 0.
//
// The routines of the algorithm return their value with an error code and
// never end the run; each failure prints one diagnostic line:
//   0 success; 1 relerr below the machine precision; 2 b < 0 (ferinc);
//   3 integer order below -101; 4 relerr not reached within 100 terms;
//   5 an argument is NaN (the value is NaN).
//
// Accuracy of fermid, measured against 30-digit values for x in [-50, 100]
// (steps of 0.01, finer where the series change) and out to 1e6: asked for
// relerr 1e-14, the orders -1/2, 1/2 and 3/2 stay within 6e-15 relative, and
// for any relerr from 1e-14 to 1e-6 within relerr. Rounding sets a floor of
// about 6e-15, so a request between the machine precision and that floor gets
// the floor.
#pragma once

#include "numerical_library/fermi_functions/fermi_special_functions.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"

#include <string_view>

namespace sq3::fermi_functions {

// Largest k of the closed form of the integer orders -k-1.
inline constexpr int nmax = 100;

struct fd_result {
    double fd = 0.0;
    int ierr = 0;
};

// F_ord(x).
fd_result fermid(double ord, double x, double relerr);
// F_ord(x, b), b >= 0.
fd_result ferinc(double ord, double x, double b, double relerr);

// The regions of fermid (called by fermid only).
fd_result fdnint(int n, double x);                                               // integer n <= 0
fd_result fdneg(double ord, double x, double xmin_, double relerr);              // x <= 0
fd_result fdeta(double ord, double x, double eps_, double xmax_, double relerr); // 0 < x < 2/3
fd_result fdpos(double ord, double x, double eps_, double xmax_, double relerr); // x > 0
fd_result fdasym(double ord, double x, double eps_, double xmax_, double xmin_, double relerr); // large x

// Entry points of the orders -3/2, -1/2, 1/2, 3/2. The first character of ch
// chooses the method: "3" the general algorithm, "1", "2" or "4" the rational
// approximation. Any other character, or a failure of the algorithm, prints the
// error and stops.
// The approximations are taken inline (the densities call them per node and
// band); the algorithm and the errors are out of line.
namespace detail {
// The characters of the rational approximation.
inline bool approximated(std::string_view ch) {
    const char c = ch.empty() ? '\0' : ch.front();
    return c == '1' || c == '2' || c == '4';
}
double fermi_min_3_2_other(double x, std::string_view ch, double relerr);
double fermi_min_1_2_other(double x, std::string_view ch, double relerr);
double fermi1_2_other(double x, std::string_view ch, double relerr);
double fermi3_2_other(double x, std::string_view ch, double relerr);
} // namespace detail

inline double fermi_min_3_2(double x, std::string_view ch, double relerr) {
    return detail::approximated(ch) ? fmdirac::fd_m3half(x) : detail::fermi_min_3_2_other(x, ch, relerr);
}
inline double fermi_min_1_2(double x, std::string_view ch, double relerr) {
    return detail::approximated(ch) ? fmdirac::fd_mhalf(x) : detail::fermi_min_1_2_other(x, ch, relerr);
}
inline double fermi1_2(double x, std::string_view ch, double relerr) {
    return detail::approximated(ch) ? fmdirac::fd_phalf(x) : detail::fermi1_2_other(x, ch, relerr);
}
inline double fermi3_2(double x, std::string_view ch, double relerr) {
    return detail::approximated(ch) ? fmdirac::fd_p3half(x) : detail::fermi3_2_other(x, ch, relerr);
}
// Orders 0 and 1 by the general algorithm.
double fermi0_0(double x, double relerr);
double fermi1_1(double x, double relerr);

} // namespace sq3::fermi_functions
