// The GaAs/Al0.3Ga0.7As quantum well of the one-dimensional solver
// benchmarks: 50 nm on N nodes, the GaAs well from 20 to 30 nm (m = 0.067,
// V = 0), barriers of Al0.3Ga0.7As (m = 0.0919, V = 0.25931 eV). A node on
// an interface takes the mean band edge of its two cells, as the cluster's
// potential does.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

struct well_line {
    std::vector<double> hv;        // N - 1 cell widths [Angstrom]
    std::vector<double> massv;     // N - 1 cell masses [m0]
    std::vector<double> potential; // N node band edges [eV]
};

inline well_line gaas_algaas_well(int N) {
    const double length = 500.0, well_begin = 200.0, well_end = 300.0; // Angstrom
    const double h = length / (N - 1);
    well_line w{std::vector<double>(static_cast<std::size_t>(N - 1), h),
                std::vector<double>(static_cast<std::size_t>(N - 1)),
                std::vector<double>(static_cast<std::size_t>(N))};
    for (int i = 1; i <= N; ++i) {
        const double x = (i - 1) * h;
        const bool inside = x > well_begin + 1e-9 && x < well_end - 1e-9;
        const bool interface = std::abs(x - well_begin) < 1e-9 || std::abs(x - well_end) < 1e-9;
        w.potential[static_cast<std::size_t>(i - 1)] = inside ? 0.0 : interface ? 0.25931 / 2 : 0.25931;
        if (i < N) {
            const double mid = x + h / 2;
            w.massv[static_cast<std::size_t>(i - 1)] = mid > well_begin && mid < well_end ? 0.067 : 0.0919;
        }
    }
    return w;
}
