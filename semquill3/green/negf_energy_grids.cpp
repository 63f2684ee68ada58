/*
 * Chooses the total-energy grid and the in-plane grid for the next pass of the iteration, in three
 * stages led by density_convergence. Above grid_limit, or in the first Poisson steps, a grid is
 * built anew, from a power law or crowded around peaks; between a tenth of the limit and the limit
 * the previous grid is shifted rigidly to the new band minimum; below that it is copied. The
 * previous grids arrive in the grid_pass and the new ones go straight into the global arrays. Both
 * paths end in finish, which enforces rising energies before it writes the grid to file.
 */
#include "green/negf_energy_grids.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "green/energy_grid_subroutines.hpp"
#include "green/global_variables.hpp"
#include "green/negf_grid_routines.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

// The offset that keeps points off the band minimum and off the joint of
// two segments (eV).
constexpr double edge = 1e-5;
// The value of E_grid_power and Ez_grid_power that selects the adaptive grid.
constexpr double adaptive = -1e10;

// gridv(first..last) = start + ((i - first) / (last - first))^p extent.
void segment(std::span<double> gridv, int first, int last, double start, double extent, double p) {
    // A power above 1 crowds points at the start: five points with p = 3 over an extent of 1 put
    // the middle one at 0.5^3 = 0.125. A segment of a single point has no step to divide by and
    // uses r = 0.
    for (int i = first; i <= last; ++i) {
        const double r = last > first ? static_cast<double>(i - first) / (last - first) : 0.0;
        at1(gridv, i) = start + std::pow(r, p) * extent;
    }
}

// True while the grids are still built anew.
bool building() {
    // The test is made afresh in each pass, so a density that starts to change strongly again
    // brings back the building stage.
    return gv::density_convergence > nc::grid_limit || gv::poisson_counter < 5;
}

void building_lines() {
    out::write("(A)", {"    density_convergence > grid_limit    (or poisson_counter < 5)"});
    out::write("(F16.9,A,F16.9,A,I6)",
               {gv::density_convergence, " > ", nc::grid_limit, ", poisson_counter = ", gv::poisson_counter});
}

void finish(std::span<double> gridv, int points, const char* stem, int bias_step_index) {
    // The order matters: the file has to show the grid after the correction, as the solver will
    // use it.
    ensuremonotonousgrid(gridv);
    writeenergygrid(points, gridv, stem, gv::greendirectoryc, bias_step_index);
    out::write("(A)", {std::string(" ").append(92, '+')});
}

void copy(std::span<const double> from, std::span<double> to) {
    // The length comes from the target, so `from` must hold at least as many points.
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(to.size()), to.begin());
}

} // namespace

void power_law_grid(std::span<double> gridv, double min_pot, double max_energy, double p, double voltage) {
    const int n = static_cast<int>(gridv.size());
    // Without a voltage, or with too few points for two segments, one power law runs from just
    // above min_pot exactly to max_energy.
    if (voltage == 0.0 || n < 4) {
        segment(gridv, 1, n, min_pot + edge, max_energy - edge - min_pot, p);
        return;
    }
    // Both segments need two points: L is kept to 2..n-2 (an L of n - 1 or
    // more would divide zero by zero or write past the last point).
    const double share = std::fabs(voltage) / (max_energy - min_pot) * n;
    // An empty energy range makes the share infinite or NaN and L then starts from n. The minimum
    // is taken before the conversion, since a too large double does not fit an int.
    int l = std::isfinite(share) ? static_cast<int>(std::min(share, static_cast<double>(n))) : n;
    l = std::max(l, n / 5);
    // The clamp comes after the floor of n / 5 and needs n - 2 >= 2, which the early return above
    // guarantees.
    l = std::clamp(l, 2, n - 2);
    segment(gridv, 1, l, min_pot + edge, voltage - edge, p);
    // The first segment ends at min_pot + voltage. The second starts one edge above it, so the
    // joint is not a double point, and ends at max_energy.
    const double joint = at1(gridv, l);
    segment(gridv, l + 1, n, joint + edge, max_energy - edge - joint, p);
}

void spot_point_counts(std::span<double> spot_weightingv, int number_of_spots, int nez) {
    const int n = number_of_spots;
    // Requires at least one spot. Half of the points, divided evenly, is reserved as a minimum,
    // and no spot starts with fewer than 4.
    const int least = std::max((nez / 2) / n, 4);
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
        at1(spot_weightingv, k) = std::max(
            static_cast<double>(static_cast<int>(nez * at1(spot_weightingv, k))), static_cast<double>(least));
        sum += at1(spot_weightingv, k);
    }
    // The spot with the most points absorbs the difference. For nez = 100 and weights 0.875 and
    // 0.125 the counts are 87 and 25, together 112, so the first drops to 75. Among equals the
    // first one is taken.
    if (sum != nez) {
        int largest = 1;
        for (int k = 2; k <= n; ++k)
            if (at1(spot_weightingv, k) > at1(spot_weightingv, largest)) largest = k;
        at1(spot_weightingv, largest) -= sum - nez;
    }
    bool negative = false;
    for (int k = 1; k <= n; ++k)
        negative = negative || at1(spot_weightingv, k) < 0.0;
    // Reached with many spots on few points: nez = 10 and five spots give 4 each, 20 in all, and
    // the correction leaves 4 - 10 = -6. The even split gives 2 each, with any remainder going to
    // the last spot.
    if (negative) {
        out::print({"error in spot_weighting, got a negative weight!"});
        out::print({"fixing the weighting to a constant one"});
        std::fill(spot_weightingv.begin(), spot_weightingv.end(), static_cast<double>(nez / n));
        at1(spot_weightingv, n) += nez % n;
    }
}

void total_energy_grid(const grid_pass& pass) {
    const std::span<double> e = gv::e_mappingv.flat();
    if (building()) {
        building_lines();
        // The setting is compared exactly, so only this very value selects the adaptive grid; any
        // other number is used as the exponent.
        if (gv::e_grid_power == adaptive) {
            // The spectrum used by the other branch is filled by get_negf_density, so the first
            // step takes a cubic law that does not depend on it.
            if (gv::poisson_counter < 2)
                power_law_grid(e, pass.min_pot, pass.max_energy, 3.0, 0.0);
            else
                fillinhomogeneousgrid(pass.min_pot, pass.max_energy, gv::average_spectrum_e_v.flat(), e);
        } else {
            power_law_grid(e, pass.min_pot, pass.max_energy, gv::e_grid_power, pass.voltage);
        }
    } else if (gv::density_convergence > 0.1 * nc::grid_limit) {
        out::write("(A16,A,A16)", {"density_convergence", " > 0.1 * ", "grid_limit"});
        out::write("(E16.9,A,E16.9)", {gv::density_convergence, " > 0.1 * ", nc::grid_limit});
        // The shift puts the first point at min_pot + edge and keeps the spacing. An old first
        // point of 0.10001 and a minimum of 0.08 give a shift of -0.02 and a new first point of
        // 0.08001.
        const double shift = pass.min_pot - at1(pass.old_e_mappingv, 1) + edge;
        for (int i = 1; i <= nc::ne; ++i)
            at1(e, i) = at1(pass.old_e_mappingv, i) + shift;
        out::write("(A)", {""});
        out::write("(A,F16.9,A)",
                   {" Calculation is approaching convergency: Shifting previous energy grid (E grid) by ",
                    shift, " [eV]."});
        out::write("(A)", {""});
    } else {
        copy(pass.old_e_mappingv, e);
        out::write("(A)", {""});
        out::write("(A)",
                   {" Calculation has almost converged: Now keeping the total energy grid (E grid) fixed."});
        out::write("(A)", {""});
    }
    finish(e, nc::ne, "mapping_E", pass.bias_step_index);
}

void inplane_energy_grid(const grid_pass& pass) {
    const int nez = nc::nez, nz = nc::nz;
    const std::span<double> ez = gv::ez_mappingv.flat();
    const std::span<const double> old_ez = pass.old_ez_mappingv;
    if (building() && (gv::grid_power == adaptive || gv::grid_power == 0.0)) {
        building_lines();
        // Work arrays indexed from 1 and sized by nez, an upper bound for the number of spots.
        std::vector<int> spot_positionv(static_cast<std::size_t>(nez), 0);
        std::vector<double> spot_valuev(static_cast<std::size_t>(nez), 0.0), tempv(spot_valuev);
        std::vector<double> spot_weightingv(static_cast<std::size_t>(std::max(nc::ne, nez)), 0.0);
        int spots = 0;
        if (gv::grid_power == 0.0) {
            const double ec1 = gv::ex_potentialv(1) - gv::potentialv(1);
            const double ec2 = gv::ex_potentialv(nz) - gv::potentialv(nz);
            // One spot lies 5 meV below the lower band edge of the two device ends and one 5 meV
            // above the higher: edges of 0 and 0.1 eV give -0.005 and 0.105.
            at1(spot_valuev, 1) = std::min(ec1, ec2) - 0.005;
            at1(spot_valuev, 2) = std::max(ec1, ec2) + 0.005;
            spots = at1(spot_valuev, 2) > at1(spot_valuev, 1) + 0.001 ? 2 : 1;
            for (int k = 1; k <= spots; ++k)
                at1(spot_positionv, k) = functions::locate(old_ez, at1(spot_valuev, k));
        } else if (nez >= 2) {
            // The search runs over Ez points 2..nez; the positions it returns
            // count within that range and index the previous grid as they are.
            std::span<double> curve = gv::average_spectrum_ez_v.flat().subspan(1);
            if (gv::contact_typec == 'P') {
                const int ne = nc::ne, c = nc::c_nz;
                // For this contact type the size of the summed imaginary self-energies at the two
                // ends, taken at the highest total energy, is added to the spectrum, so peaks of
                // either can become spots. Element 1 stays zero and is cut off by subspan.
                for (int k = 2; k <= nez; ++k)
                    at1(tempv, k) =
                        std::fabs(gv::selfbrt5(1, 1, k, ne, 1).imag() + gv::selfbrt5(c, c, k, ne, 2).imag()) +
                        gv::average_spectrum_ez_v(k);
                curve = std::span<double>(tempv).subspan(1);
            }
            find_hot_spots(curve, nez - 1, spots, spot_positionv, gv::greendirectorytestdebugc, true,
                           nc::grid_critical);
        }
        // Also taken when the grid has fewer than two points, since no search was made and the
        // count is still 0.
        if (spots < 1) {
            power_law_grid(ez, pass.min_pot, pass.max_energy, 3.0, 0.0);
        } else {
            std::vector<out::item> found{"We have found ", spots, " peaks (local extremum/a) at"};
            std::vector<out::item> energies;
            for (int k = 1; k <= spots; ++k) {
                // The positions index the previous grid, so they must lie within 1..nez.
                found.emplace_back(at1(spot_positionv, k));
                energies.emplace_back(at1(old_ez, at1(spot_positionv, k)));
            }
            out::line(fortran_format::free_format(found));
            out::print({"These peaks correspond to those energies (in units of [eV]]:"});
            out::line(fortran_format::free_format(energies));
            // On the path through the band edges this array still holds the wanted energies; from
            // here on the spots are the previous grid points at the positions found.
            std::fill(spot_valuev.begin(), spot_valuev.end(), 0.0);
            for (int k = 1; k <= spots; ++k)
                at1(spot_valuev, k) = at1(old_ez, at1(spot_positionv, k));
            find_spot_weight2(spots, spot_positionv, spot_valuev, spot_weightingv, old_ez,
                              pass.old_e_mappingv);
            spot_point_counts(spot_weightingv, spots, nez);
            std::vector<out::item> counts{"Ez-spot_weighting:"};
            for (int k = 1; k <= spots; ++k)
                counts.emplace_back(at1(spot_weightingv, k));
            out::line(fortran_format::free_format(counts));
            // tempv may still hold the search curve, so it is cleared first. The spots are passed
            // as distances from the first point of the previous grid, which do not depend on where
            // min_pot has moved.
            std::fill(tempv.begin(), tempv.end(), 0.0);
            for (int k = 1; k <= spots; ++k)
                at1(tempv, k) = at1(old_ez, at1(spot_positionv, k)) - at1(old_ez, 1);
            std::vector<int> channels(spot_weightingv.size());
            // spot_point_counts leaves whole numbers in the first `spots` elements, so the
            // conversion loses nothing there.
            for (std::size_t k = 0; k < channels.size(); ++k)
                channels[k] = static_cast<int>(spot_weightingv[k]);
            fillinhomogeneousgrid2(ez, pass.min_pot, pass.max_energy, nc::grid_exponent, tempv, channels,
                                   spots);
        }
        out::print({" "});
        out::print({"The energy grid Ez (for in-plane momentum k_parallel) has been modified."});
        out::print({" "});
    } else if (building()) {
        building_lines();
        // Of the ways to build this grid, only this one uses the voltage and so can split it into
        // two segments.
        power_law_grid(ez, pass.min_pot, pass.max_energy, gv::grid_power, pass.voltage);
        out::print({" "});
        out::print({"modified energy grid Ez"});
        out::print({" "});
    } else if (gv::density_convergence > 0.1 * nc::grid_limit) {
        out::write("(A)", {"    density_convergence > 0.1 * grid_limit"});
        out::write("(F16.9,A,F16.9)", {gv::density_convergence, " > 0.1 * ", nc::grid_limit});
        // The same rigid shift as for the E grid, so both grids start at min_pot + edge.
        for (int j = 1; j <= nez; ++j)
            at1(ez, j) = pass.min_pot + (at1(old_ez, j) - at1(old_ez, 1)) + edge;
        out::print({" "});
        out::print({"using old Ez!!!"});
        out::print({"Energy grid Ez from previous iteration is used and it is shifted."});
        out::print({" "});
    } else {
        copy(old_ez, ez);
        out::print({" "});
        out::print({"STATIC Ez!!! (energy grid Ez does not change any more)"});
        out::print({" "});
    }
    finish(ez, nez, "mapping_Ez", pass.bias_step_index);
}

} // namespace sq3::subroutines
