/*
 * Derives two screening lengths from the current density, dielectric profile and Green's
 * functions, and decides whether the coupling tables must be rebuilt. The Debye length is stored
 * globally before the rebuild is considered; the Lindhard length goes to the log and a file. The
 * decision compares the new Debye length with old_debye, which is kept between calls and is not
 * updated when the tables are left alone. Small changes therefore add up until they pass the
 * threshold: from 100, a step to 100.6 is ignored, but 101.2 triggers a rebuild.
 */
#include "green/screening_lengths.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/initialisation.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

// The Debye length the coupling tables were last built for (Angstrom).
double old_debye = 0.0;

// Zero stands for no rebuild yet: any positive Debye length then differs by more than 1 % of it
// and counts as outdated.
void reset() {
    old_debye = 0.0;
}
const run_state::registrar registered{reset};

// Each grid point has the same weight, with no regard to spacing. Dividing inside the loop means
// that nz = 0 returns 0 instead of dividing by zero.
double mean(const negf_array<double, 1>& v) {
    double sum = 0.0;
    for (int z = 1; z <= nc::nz; ++z)
        sum += v(z) / nc::nz;
    return sum;
}

void append_length(const std::string& name, double length_nm) {
    result_stream f = negf_files::append_file(name, "CalculateScreeningLength");
    negf_files::write_row(f, {length_nm});
}

} // namespace

double old_debye_screening_length() {
    return old_debye;
}

bool coupling_tables_outdated(double debye, double old, int cycle_counter, int poisson_counter) {
    // The limit is relative to the old length: from 100, a new length of 100.5 passes and 101.5
    // does not. The counter rule holds regardless of the length, for example at cycle 6 and
    // Poisson iteration 11.
    return std::abs(debye - old) > 0.01 * std::abs(old) ||
           (cycle_counter % 5 == 1 && poisson_counter % 5 == 1);
}

void calculatescreeninglength(int step) {
    const double n = mean(gv::densityv);
    const double eps = mean(gv::dielec_eps0v);
    if (n != 0.0) {
        const auto [lo, hi] = std::minmax_element(gv::densityv.begin(), gv::densityv.end());
        out::write("(A,F16.9,A)",
                   {" The density variance is ( max(n) - min(n) / n_average ) = ", (*hi - *lo) / n, "."});
    }
    if (gv::poisson_counter <= 1) {
        // The computed length is never below 1, so with this start value any length above 1.01
        // leads to a rebuild in the first Poisson iteration.
        old_debye = 1.0;
        out::line(" We use default value for old Debye screening length because poisson_counter < 2.");
    }
    out::write("(A,F16.9,A)", {"  old Debye screening length = ", old_debye / 10.0, " [nm]"});
    // In the first-order Born case the function ends here: the global Debye length and the
    // coupling tables are not touched, and no files are written.
    if (gv::first_order_bornl) return;

    double debye = 0.0;
    if (n > 0.0) {
        const double e = pc::elementary_charge;
        // The square of the length is eps_0 eps k_B T / (e^2 n), with n per cubic Angstrom, so
        // four times the density halves the length.
        debye = std::sqrt(mod_physical_constants::boltzmann_constant * pc::temperature *
                          pc::dielectric_const / (e * e)) *
                std::sqrt(eps / n);
        // NaN needs its own test because a comparison with it is false. A negative mean eps, for
        // instance, would give NaN and end up at the floor of 1 Angstrom.
        if (std::isnan(debye) || debye < 1.0) debye = 1.0;
    } else {
        // Reached for a zero, negative or NaN average density, where the formula has no usable
        // result. The printed factor converts units: 1e-6 per cubic Angstrom is 1e18 cm^-3 and
        // prints as 1.
        out::print({"A problem in the calculation of the Debye screening length has occured."});
        out::print({"The average density in the device is = ", n * 1e24 / 1e18, " [10^18 cm^-3]."});
        debye = 300.0;
        out::print({"Now using the preliminary Debye screening length of ", debye / 10.0, " [nm]."});
    }
    pc::debye_screening_length = debye;
    const double lindhard = lindhardscreeninglength();

    const std::string nnn = zero_padded_integer::int_to_char999(step);
    append_length(gv::convergencedirectoryc + "screening_length_Debye_ind" + nnn + ".dat", debye / 10.0);
    append_length(gv::convergencedirectoryc + "screening_length_Lindhard_ind" + nnn + ".dat",
                  lindhard / 10.0);
    out::write("(A,F16.9,A)", {"      Debye screening length = ", debye / 10.0, " [nm]"});
    out::write("(A,F16.9,A)", {"   Lindhard screening length = ", lindhard / 10.0, " [nm]"});

    if (coupling_tables_outdated(debye, old_debye, gv::cycle_counter, gv::poisson_counter)) {
        // The reference length moves together with the tables, so it keeps describing the length
        // they were built for.
        old_debye = debye;
        out::line(
            " CalculateScreeningLength: The electron density (and thus the Debye screening length) changed "
            "strongly.");
        out::line("                       ==> Update the coupling integrals of the self-energies.");
        fill_theta_integrals2();
    } else {
        out::line(
            " CalculateScreeningLength: The electron density (and thus the Debye screening length) did not "
            "change strongly.");
        out::line("                       ==> It is not necessary to update the coupling integrals of the "
                  "self-energies (==> using boost).");
    }
}

// Multiplies the distance-averaged retarded and lesser Green's functions, integrates the product
// over the energy cells and sums it over distance. The result is an inverse squared length, from
// which the screening length follows.
double lindhardscreeninglength() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const double delta = nc::delta;
    // Distances d = 1 - nz .. nz - 1 stored from index 0.
    const std::size_t nd = static_cast<std::size_t>(std::max(2 * nz - 1, 0));
    // Shifts a signed distance to an index from 0: for nz = 3, distance -2 maps to 0, 0 to 2 and 2
    // to 4.
    auto at = [nz](int d) { return static_cast<std::size_t>(d + nz - 1); };
    // Sums over the pairs of each distance, per in-plane point, for the
    // total energies at the lower (lo) and upper (hi) edge of a row of cells:
    // each energy pair is summed once and serves up to four cells.
    const std::size_t row = nd * static_cast<std::size_t>(std::max(nez, 0));
    std::vector<complex8> lo_r(row), lo_l(row), hi_r(row), hi_l(row);
    auto sums = [&](int ie, std::vector<complex8>& r, std::vector<complex8>& l) {
        std::fill(r.begin(), r.end(), complex8());
        std::fill(l.begin(), l.end(), complex8());
        for (int j = 1; j <= nez; ++j) {
            const std::size_t base = nd * static_cast<std::size_t>(j - 1);
            for (int z2 = 1; z2 <= nz; ++z2)
                for (int z1 = 1; z1 <= nz; ++z1) {
                    r[base + at(z2 - z1)] += gv::greenrt4(z1, z2, j, ie);
                    l[base + at(z2 - z1)] += gv::greenlt4(z1, z2, j, ie);
                }
        }
    };
    std::vector<complex8> avg_r(nd), avg_l(nd), polarization(nd);
    complex8 total = 0.0;
    if (ne >= 2) sums(1, hi_r, hi_l);
    for (int ie = 1; ie <= ne - 1; ++ie) {
        // The upper edge of the previous row becomes the lower edge of this one without being
        // recomputed. The old data swapped into hi are cleared by sums before it adds the next
        // energy.
        std::swap(lo_r, hi_r);
        std::swap(lo_l, hi_l);
        sums(ie + 1, hi_r, hi_l);
        for (int j = 1; j <= nez - 1; ++j) {
            if (!(gv::ez_mappingv(j) < gv::e_mappingv(ie))) continue;
            // Mean over the nz - |d| pairs of each distance and the four corners.
            const std::size_t b = nd * static_cast<std::size_t>(j - 1), b1 = b + nd;
            for (int d = 1 - nz; d <= nz - 1; ++d) {
                const std::size_t k = at(d);
                // For nz = 3 and d = 1 there are two pairs, (1, 2) and (2, 3), and with four
                // corners the divisor is 8.
                const double norm = 4.0 * (nz - std::abs(d));
                avg_r[k] = (lo_r[b + k] + lo_r[b1 + k] + hi_r[b + k] + hi_r[b1 + k]) / norm;
                avg_l[k] = (lo_l[b + k] + lo_l[b1 + k] + hi_l[b + k] + hi_l[b1 + k]) / norm;
            }
            // Since E - Ez = t delta^2 k^2, the in-plane element k dk equals dE / (2 t delta^2),
            // which is the factor applied to the cell area here.
            const double w = (gv::ez_mappingv(j + 1) - gv::ez_mappingv(j)) *
                             (gv::e_mappingv(ie + 1) - gv::e_mappingv(ie)) / gv::kineticm(1, ie) * 0.5 /
                             (delta * delta);
            // A separate loop is needed because the product pairs the retarded average at -d with
            // the lesser average at d, so both must be complete for all distances first.
            for (int d = 1 - nz; d <= nz - 1; ++d) {
                const complex8 term = delta * 2.0 * avg_r[at(-d)].real() * avg_l[at(d)];
                polarization[at(d)] += w * term;
                total += w * term;
            }
        }
    }
    const double eps = mean(gv::dielec_eps0v);
    // The prefactor is purely imaginary, so the real parts taken below come from the imaginary
    // part of the polarization.
    const complex8 c(0.0, pc::elementary_charge * 0.05066059182116889 / pc::dielectric_const);
    result_stream f = negf_files::replace_file(gv::greendirectorytestdebugc + "Lindhard_test.dat",
                                               "CalculateScreeningLength");
    for (int d = 1 - nz; d <= nz - 1; ++d) {
        const fortran_format::item row[] = {d, (c * polarization[at(d)] / eps).real()};
        negf_files::write_row(f, row, "(I12,3000(1X,E16.9))");
    }
    const double kappa2 = (c * total / eps).real();
    // The magnitude keeps the root real for either sign: kappa2 = -0.0004 gives 50 Angstrom. If no
    // energy cell contributes, kappa2 is 0 and the length becomes infinite.
    return std::sqrt(1.0 / std::abs(kappa2));
}

} // namespace sq3::subroutines
