/*
 * Multiplies a five-diagonal grid operator by a vector, one row at a time, and empties its
 * storage.
 */
#include "CBR/five_point.hpp"

namespace sq3::five_point {

void diagonals::product(int n, std::span<const double> d, std::span<const double> x,
                        std::span<double> y) const {
    const int s = side_dist;
    for (int i = 1; i <= n; ++i) {
        double v = at1(d, i) * at1(x, i);
        // The test covers just 1..n: the last node of a grid row still couples to the next row
        // unless r1_diag is 0 there.
        if (i + 1 <= n) v += r1_diag(i) * at1(x, i + 1);
        if (i - 1 >= 1) v += l1_diag(i) * at1(x, i - 1);
        if (i + s <= n) v += r2_diag(i) * at1(x, i + s);
        if (i - s >= 1) v += l2_diag(i) * at1(x, i - s);
        // y must not overlap x, whose earlier entries later rows still read.
        at1(y, i) = v;
    }
}

void diagonals::clear() {
    for (auto* a : {&diag, &r1_diag, &l1_diag, &r2_diag, &l2_diag})
        *a = {};
    side_dist = 0;
}

} // namespace sq3::five_point
