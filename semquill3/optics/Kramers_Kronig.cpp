#include "optics/Kramers_Kronig.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <string>

namespace sq3::kramers_kronig {

namespace {

void check_table(const char* routine, std::span<const double> f, std::span<const double> x, int n) {
    if (n < 0 || static_cast<std::size_t>(n) > f.size() || static_cast<std::size_t>(n) > x.size()) {
        out::print({std::string("Error ") + routine + ": n exceeds the tabulated function."});
        out::print({"n       = ", n});
        out::print({"SIZE(f) = ", static_cast<int>(f.size())});
        out::print({"SIZE(x) = ", static_cast<int>(x.size())});
        stop();
    }
}

} // namespace

void green(double& result, std::span<const double> f, std::span<const double> x, double h, int n, int j) {
    result = 0.0;
    check_table("green", f, x, n);
    const int K = std::max(n - j, j - 1);
    if (K < 2) return;
    if (j < 3 || j > n - 2) {
        out::print({"Error green: The singular point must lie between the 3rd and the (n-2)th grid point."});
        out::print({"j = ", j});
        out::print({"n = ", n});
        stop();
    }
    // 1-based access to the table
    auto F = [&](int k) { return at1(f, k); };
    const double x0 = at1(x, j);
    auto g = [&](int k) { return F(k) / (x0 - at1(x, k)); };
    const double s = h / 3.0;

    // The four intervals around the singular point: the part of the kernel
    // that is odd about x(j) integrates to zero, leaving -4h times the
    // five-point derivative of f.
    result += (8.0 * (F(j - 1) - F(j + 1)) + F(j + 2) - F(j - 2)) / 3.0;
    // Simpson panels below and above it, each only where it fits the table.
    for (int i = 4; i <= K; i += 2) {
        if (j - i >= 1) result += s * (g(j - i) + 4.0 * g(j - i + 1) + g(j - i + 2));
        if (j + i <= n) result += s * (g(j + i - 2) + 4.0 * g(j + i - 1) + g(j + i));
    }
}

void green_reg(double& result, std::span<const double> f, std::span<const double> x, double h, int n,
               double x0) {
    result = 0.0;
    check_table("green_reg", f, x, n);
    if (n >= 1 && x[0] < x0 && x0 < at1(x, n)) stop("error in green_reg ..sing not outside");
    if (n < 3) return;
    auto g = [&](int k) { return at1(f, k) / (x0 - at1(x, k)); };
    const double s = h / 3.0;
    for (int i = 1; i <= n - 2; i += 2)
        result += s * (g(i) + 4.0 * g(i + 1) + g(i + 2));
}

} // namespace sq3::kramers_kronig
