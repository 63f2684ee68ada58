#include "input_parser/grid/module_hpsort.hpp"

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
