/*
 * Sets, for one carrier of one quantum cluster, the energy that bounds its quantum-mechanical
 * states, after checking that the eigenvalues are in order. Eigenvalues and band edges are
 * read-only; the result goes into the caller's separation_energyv, which the "max_energy" model
 * also reads as input. Electrons and holes share the code with the comparisons mirrored, because
 * hole energies count downwards. Nothing is kept between calls.
 */
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/separation_model/mod_determine_edge_qm.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sq3::mod_determine_edge_qm {

namespace {

// The lines that report the eigenvalue n out of order, after the pairs
// 2 .. n-1 that are in order: ascending for electrons, descending for holes.
void order_report(std::span<const double> ev, int n, std::string_view chargeC, bool electrons) {
    const char* good = electrons ? " > " : " < ";
    const char* bad = electrons ? " < " : " > ";
    for (int m = 2; m < n; ++m) {
        out::print({electrons ? "ev(m) > ev(m-1): " : "ev(m) < ev(m-1): ", "m = ", m, " (okay)"});
        out::print({at1(ev, m), good, at1(ev, m - 1), " (okay)"});
    }
    out::print({electrons ? "ev(n) > ev(n-1): " : "ev(n) < ev(n-1): ", "n = ", n, " (not okay)"});
    out::print({at1(ev, n), bad, at1(ev, n - 1), " (but it must be the opposite)"});
    out::print({"Error determine_edge_qm: Wrong ordering for eigenvalues. (", std::string(chargeC), ")"});
    out::print({"Check eigenvalues. Maybe they are not converged. If this is the case,"});
    out::print({"try to use another eigenvalue solver or calculate more eigenvalues."});
}

void fill(std::span<double> v, double value) {
    std::fill(v.begin(), v.end(), value);
}

// The band-edge energy on the boundary of the cluster: electrons the lowest
// of the points' highest octant values, holes the highest of their lowest.
double edge_energy(int num_qc, int n, const array2<double>& table, bool electrons) {
    const int d = module_common_masks::domain_dimension;
    // In one dimension the boundary is the two end points, and each gives a single value: octant 2
    // of the first point and octant 1 of the last.
    if (d == 1) return electrons ? std::min(table(2, 1), table(1, n)) : std::max(table(2, 1), table(1, n));
    const int points = gitter::dim_qrv(num_qc);
    // The limits start inverted so that the first point sets both. They end as the smallest and
    // largest grid index of the cluster along each axis in use.
    std::array<int, 3> lo{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::max()};
    std::array<int, 3> hi{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::min()};
    for (int p = 1; p <= points; ++p) {
        const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
        for (int a = 0; a < d; ++a) {
            lo[static_cast<std::size_t>(a)] =
                std::min(lo[static_cast<std::size_t>(a)], ijk[static_cast<std::size_t>(a)]);
            hi[static_cast<std::size_t>(a)] =
                std::max(hi[static_cast<std::size_t>(a)], ijk[static_cast<std::size_t>(a)]);
        }
    }
    const int octants = 1 << d;
    double edge = electrons ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    for (int p = 1; p <= points; ++p) {
        const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
        // A point lies on the boundary when one of its indices equals a limit of that axis: with i
        // from 3 to 7 and j from 2 to 5, the point (3,4) does and (5,3) does not.
        bool boundary = false;
        for (int a = 0; a < d; ++a)
            boundary = boundary || ijk[static_cast<std::size_t>(a)] == lo[static_cast<std::size_t>(a)] ||
                       ijk[static_cast<std::size_t>(a)] == hi[static_cast<std::size_t>(a)];
        if (!boundary) continue;
        double extreme = electrons ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        for (int o = 1; o <= octants; ++o) {
            const double v = table(o, p);
            if (std::isnan(v)) continue;
            extreme = electrons ? std::max(extreme, v) : std::min(extreme, v);
        }
        // For electrons, two boundary points with octant values 0.1, 0.3 and 0.2, 0.25 have the
        // highs 0.3 and 0.25, which makes the edge 0.25.
        edge = electrons ? std::min(edge, extreme) : std::max(edge, extreme);
    }
    return edge;
}

} // namespace

void determine_edge_qm(int num_qc, int n, const array2<double>& bandedgepotentialm, int num_ev,
                       std::span<const double> ev, std::string_view chargeC,
                       std::span<double> separation_energyv, std::string_view SeparationModelC) {
    if (chargeC != "el" && chargeC != "hl") {
        out::print({"Error determine_edge_qm: chargeC ill-defined."});
        stop();
    }
    const bool electrons = chargeC == "el";
    // The reads below run from 1 to num_ev and the last eigenvalue is needed in two of the models,
    // so the count is checked before the first access.
    if (num_ev < 1 || static_cast<std::size_t>(num_ev) > ev.size()) {
        out::print({"Error determine_edge_qm: num_ev must lie between 1 and the number of eigenvalues."});
        out::print({"num_ev                = ", num_ev});
        out::print({"number of eigenvalues = ", static_cast<int>(ev.size())});
        stop();
    }

    // Electrons ascend (every pair out of order is reported), holes descend
    // (the first pair out of order ends the run).
    for (int k = 2; k <= num_ev; ++k) {
        // Both comparisons are strict, so equal (degenerate) eigenvalues count as being in order.
        if (electrons && at1(ev, k) < at1(ev, k - 1)) order_report(ev, k, chargeC, true);
        if (!electrons && at1(ev, k) > at1(ev, k - 1)) {
            order_report(ev, k, chargeC, false);
            stop();
        }
    }

    const double last = at1(ev, num_ev);
    if (SeparationModelC == "eigenvalue") {
        fill(separation_energyv, last);
    } else if (SeparationModelC == "max_energy") {
        // The incoming values are distances from the band edge and become absolute energies: with
        // a lowest electron edge of 0.2 a value of 0.5 turns into 0.7, with a highest hole edge of
        // -1.0 it turns into -1.5. The caller must supply them afresh for each call, or the edge
        // is added twice.
        double extreme = electrons ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
        for (double v : std::span(bandedgepotentialm.data(), bandedgepotentialm.size())) {
            if (std::isnan(v)) continue;
            extreme = electrons ? std::min(extreme, v) : std::max(extreme, v);
        }
        for (double& s : separation_energyv)
            s = electrons ? extreme + s : extreme - s;
    } else if (SeparationModelC == "edge_model") {
        const double edge = edge_energy(num_qc, n, bandedgepotentialm, electrons);
        if (electrons ? last <= edge : last >= edge) {
            fill(separation_energyv, last);
        } else {
            // With ordered eigenvalues each fill overwrites the one before, so the last level
            // inside the edge stays: edge 0.3 and electrons at 0.1, 0.2 and 0.4 leave 0.2 at every
            // point. If no level lies inside, no fill runs and the caller's values remain.
            for (int i = 1; i <= num_ev; ++i)
                if (electrons ? at1(ev, i) < edge : at1(ev, i) > edge) fill(separation_energyv, at1(ev, i));
        }
    } else {
        out::print({"Error determine_edge_qm: SeparationModelC ill-defined."});
        stop();
    }
}

} // namespace sq3::mod_determine_edge_qm
