// The five-point operator of the solver tests on an m x m grid (point
// i + j m, diagonal 4 and the four neighbour coefficients) in LAPACK band
// form: m sub- and superdiagonals and m more rows for the factorisation.
#pragma once

#include <cstddef>
#include <vector>

struct five_point_band {
    int kl, ku, ldab;
    std::vector<double> ab;

    five_point_band(int m, double east, double west, double north, double south)
        : kl(m), ku(m), ldab(3 * m + 1), ab(static_cast<std::size_t>(ldab) * m * m, 0.0) {
        auto put = [&](int r, int c, double v) {
            ab[static_cast<std::size_t>(kl + ku + r - c + c * ldab)] = v;
        };
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const int k = i + j * m;
                put(k, k, 4);
                if (i > 0) put(k, k - 1, west);
                if (i < m - 1) put(k, k + 1, east);
                if (j > 0) put(k, k - m, south);
                if (j < m - 1) put(k, k + m, north);
            }
    }
};
