#include "input_parser/grid/module_hpsort.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::module_hpsort {

void hpsort(std::span<double> ra) {
    const int n = static_cast<int>(ra.size());
    if (n < 2) return;
    auto a = [&](int p) -> double& { return ra[static_cast<std::size_t>(p - 1)]; }; // 1-based
    // Grid planes mostly come in ascending order. Strictly ascending values
    // (distinct, no NaN, not both zeros) are their own sorted order, which
    // the sort below would give them as well.
    bool ascending = true;
    for (int p = 2; p <= n && ascending; ++p)
        ascending = a(p - 1) < a(p);
    if (ascending) return;
    // Without a NaN, and with zeros of one sign only, values that compare
    // equal have the same bits, so that every ascending order of them is the
    // same sequence: the library sort then gives what the heap sort below
    // gives, in n log n on the grid lines and planes as they are built.
    bool nan = false, positive_zero = false, negative_zero = false;
    for (const double v : ra) {
        if (std::isnan(v))
            nan = true;
        else if (v == 0.0)
            (std::signbit(v) ? negative_zero : positive_zero) = true;
    }
    if (!nan && !(positive_zero && negative_zero)) {
        std::sort(ra.begin(), ra.end());
        return;
    }
    int l = n / 2 + 1;
    int ir = n;
    while (true) {
        double t;
        if (l > 1) {
            --l;
            t = a(l);
        } else {
            t = a(ir);
            a(ir) = a(1);
            --ir;
            if (ir == 1) {
                a(1) = t;
                return;
            }
        }
        int i = l;
        int j = 2 * l;
        while (j <= ir) {
            if (j < ir && a(j) < a(j + 1)) ++j;
            if (t < a(j)) {
                a(i) = a(j);
                i = j;
                j *= 2;
            } else {
                break;
            }
        }
        a(i) = t;
    }
}

} // namespace sq3::module_hpsort
