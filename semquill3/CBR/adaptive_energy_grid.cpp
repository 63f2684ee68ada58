#include "CBR/adaptive_energy_grid.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/lead_routines.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <algorithm>
#include <queue>
#include <vector>

namespace sq3::mod_cbr_routine {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;

// Mode energies of one lead that the grid resolves. 1D: the lowest mode of
// the first equation (the band edge). 2D: the lowest (up to 8) modes of the
// lead record for every CBR equation.
std::vector<double> lead_thresholds(int l, int dim) {
    const auto& lead = cm::lead(l);
    std::vector<double> modes;
    if (dim == 1) {
        const double e = lead.mode_energym()(1, 1);
        out::write("(A,I2,A,en18.8,A)", {" lead ", l, ": ", e, " [eV] (eigenvalue = band edge [in 1D])"});
        modes.push_back(e);
        return modes;
    }
    for (int t = 1; t <= cm::total_num_sg; ++t) {
        const int n = std::min(8, std::min(lead.modes(t), lead.mode_energym().extent(1)));
        for (int k = 1; k <= n; ++k)
            modes.push_back(lead.mode_energym()(k, t));
    }
    return modes;
}

// (lead, 24): the 8 lowest lead energies of valley e in columns 8 (e - 1) + 1 .. 8 e.
array2<double> dgfet_thresholds() {
    const int nl = cc::num_leads;
    array2<double> all({nl, 24}, 0.0);
    array2<double> table({nl, 8}, 0.0);
    for (int e = 1; e <= 3; ++e) {
        for (int l = 1; l <= nl; ++l) {
            lead_routines::calc_lead_modes(l, e, &table);
            for (int k = 1; k <= 8; ++k)
                all(l, 8 * (e - 1) + k) = table(l, k);
        }
        out::print({"Error SetupAdaptiveEnergyGrid: 2D not implemented yet."});
    }
    return all;
}

// The 20 points of one threshold E.
void append_cluster(int kind, double e, std::vector<double>& candidates) {
    if (kind == 1) {
        double point = e - 5e-5, step = 1e-4;
        candidates.push_back(point);
        for (int k = 2; k <= 20; ++k) {
            point += step;
            candidates.push_back(point);
            step *= cc::grid_factor;
        }
    } else {
        for (int k = 1; k <= 20; ++k)
            candidates.push_back(e + (k - 1.5) * 1e-4);
    }
}

// One interval of the grid: its lower end and its width (both as the
// bisection keeps them, the width halved exactly on each split).
struct interval {
    double low, width;
    int order; // position among the intervals of equal lower end
};
// Widest first; on ties the lower one, i.e. the first position.
struct narrower {
    bool operator()(const interval& a, const interval& b) const {
        if (a.width != b.width) return a.width < b.width;
        if (a.low != b.low) return a.low > b.low;
        return a.order > b.order;
    }
};

} // namespace

void setupadaptiveenergygrid(int kind, int n, std::span<double> energies, std::span<double> widths) {
    const int dim = module_common_masks::domain_dimension;
    if (dim == 3) stop("Error SetupAdaptiveEnergyGrid: 3D not implemented yet.");
    // The double-gate device takes the 8 lowest cross-section energies of
    // every lead in each of its three valleys from its own lead routine.
    const bool dgfet = dim == 2 && device_constants_cbr_example::cbr_dgfet_l;
    array2<double> dgfet_modes;
    if (dgfet) dgfet_modes = dgfet_thresholds();

    // Every lead adds the clusters of its own thresholds: a threshold that
    // several leads share (both leads of a symmetric device) gives each of
    // its points once per lead. The widths of the equal points add up to the
    // width that one point there would have, so the integrals over the grid
    // stay those of the distinct energies.
    std::vector<double> candidates;
    double emin = 0.0;
    bool first = true;
    for (int l = 1; l <= cc::num_leads; ++l) {
        std::vector<double> modes;
        if (dgfet)
            for (int c = 1; c <= dgfet_modes.extent(2); ++c)
                modes.push_back(dgfet_modes(l, c));
        else
            modes = lead_thresholds(l, dim);
        for (double e : modes) {
            emin = first ? e : std::min(emin, e);
            first = false;
        }
        std::stable_sort(modes.begin(), modes.end());
        std::size_t j = 0;
        while (j < modes.size()) {
            const double e = modes[j++];
            // Degenerate copies of a cross-section mode give one cluster.
            if (dim != 1)
                for (int copies = 0; copies < 5 && j < modes.size() && modes[j] - e < 1e-12; ++copies)
                    ++j;
            if (e - modes.front() > 0.4) break;
            append_cluster(kind, e, candidates);
        }
    }
    // A two-dimensional grid resolves only the lowest modes of each lead: the
    // line that says so follows the leads' modes, as the double-gate device
    // prints it after each valley's.
    if (dim == 2 && !dgfet) out::print({"Error SetupAdaptiveEnergyGrid: 2D not implemented yet."});
    std::stable_sort(candidates.begin(), candidates.end());
    const double emax = (candidates.empty() ? emin : candidates.back()) + 0.3;
    out::write("(A,en18.8,A)", {" Adaptive energy grid: Emin = ", emin, " [eV]"});
    out::write("(A,en18.8,A)", {"                       Emax = ", emax, " [eV]"});
    candidates.push_back(emax);

    const int point = static_cast<int>(candidates.size());
    const int homogeneous = n - point;
    if (homogeneous <= 99) {
        out::print({"NumE_homo = NUM_ENERGY_GridPoints - point"});
        out::print({"NumE_homo = ", homogeneous});
        out::print({"NUM_ENERGY_GridPoints = ", n});
        out::print({"point                 = ", point});
        out::print({"Error SetupAdaptiveEnergyGrid: Not enough energy grid points to resolve density."});
        // The count of the input that gives the grid points, and the least one that resolves the clusters.
        int steps = n - 1, line = -1;
        block_entries::count_given("$CBR-current", block_entries::source::input_file, "num-energy-steps",
                                   steps, line);
        out::print({"The grid of num-energy-steps + 1 points holds the " + std::to_string(point) +
                    " cluster points and at least 100 more: num-energy-steps = " + std::to_string(n - 1) +
                    " must be at least " + std::to_string(point + 99) + "."});
        if (line > 0)
            block_entries::place_lines(line, "$CBR-current", "num-energy-steps",
                                       block_entries::labels::compact);
        stop();
    }

    // Bisect the widest interval, the first on ties, homogeneous times. The
    // midpoints lie inside their intervals, so sorting the points at the end
    // restores the order the insertions give.
    std::priority_queue<interval, std::vector<interval>, narrower> widest;
    for (int k = 1; k < point; ++k)
        widest.push({at1(candidates, k), at1(candidates, k + 1) - at1(candidates, k), k});
    std::vector<double> grid = candidates;
    grid.reserve(static_cast<std::size_t>(n));
    for (int s = 1; s <= homogeneous; ++s) {
        const interval w = widest.top();
        widest.pop();
        const double half = 0.5 * w.width;
        const double mid = w.low + half;
        grid.push_back(mid);
        widest.push({w.low, half, w.order});
        widest.push({mid, half, w.order});
    }
    std::stable_sort(grid.begin(), grid.end());
    for (int k = 1; k <= n; ++k)
        at1(energies, k) = at1(grid, k);
    generalmath::determinegridvolumes(energies.first(static_cast<std::size_t>(n)),
                                      widths.first(static_cast<std::size_t>(n)));
}

} // namespace sq3::mod_cbr_routine
