/*
 * Integrates the diagonal of greenlt4 over E and Ez into the electron density and decides whether
 * the density has settled. get_density is the driver: it keeps a copy of densityv, lets
 * get_negf_density overwrite it and write its files, compares the two, and applies the outer or
 * the inner test. The result in density_convergence also steers the energy grids, which are
 * rebuilt, shifted or frozen according to it, and average_spectrum_e_v feeds the adaptive E grid.
 * Rescaling of greenlt4 comes last, after the density has been taken from it.
 */
#include "green/negf_density.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_input_sections.hpp"
#include "green/negf_plane_outputs.hpp"
#include "green/negf_result_tables.hpp"
#include "green/numerical_constants.hpp"
#include "green/screening_lengths.hpp"
#include "green/spectral_functions.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace tables = negf_result_tables;
using complex8 = std::complex<double>;

constexpr double two_pi = 6.283185307179586;
// Fixed limits of the inner-cycle test; the relaxed one counts only after
// more than 15 inner cycles.
constexpr double strict_inner_limit = 5e-5;
constexpr double relaxed_inner_limit = 5e-4;

constexpr const char* routine = "get_NEGF_density";

// The prefactor that turns the imaginary part of an energy integral of
// G<(z, z) into a density: 1 / (4 pi^2 t delta^2), t the hopping energy of
// the band-edge mass at the first grid point.
double density_prefactor() {
    return 0.025330295910584444 / (gv::kineticv(1) * nc::delta * nc::delta);
}

// Diagonal element at grid point z; j counts the in-plane energies Ez and i the total energies E,
// so the order of the arguments differs from the loops that run over i first.
complex8 lesser(int z, int j, int i) {
    return gv::greenlt4(z, z, j, i);
}

// A negative element of a table, with the two lines that report it.
bool report_negative(bool negative, const char* what) {
    // Reports only and never stops the run; the returned flag lets the caller collect several
    // reports before one closing line.
    if (!negative) return false;
    out::line(std::string(" Error get_NEGF_density: ") + what + " is negative, at least at one grid point.");
    out::write("(A,A)",
               {" Electron densities have been written to files: e.g. ", "density_energy_resolved_averaged"});
    return true;
}

// The largest of the relative changes |old - new| / |old|; not-a-number
// changes are skipped, all of them not a number gives NaN.
double largest_relative_change(std::span<const double> now, std::span<const double> old) {
    // The start value is never compared: the first usable change replaces it. It comes back only
    // for an empty `now`, and `old` must be at least as long as `now`.
    double largest = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (std::size_t k = 0; k < now.size(); ++k) {
        // An old value of 2.0 and a new one of 1.9 give 0.05. An old value of zero gives infinity,
        // or NaN when the new one is zero too.
        const double r = std::abs(old[k] - now[k]) / std::abs(old[k]);
        if (std::isnan(r)) continue;
        largest = any ? std::max(largest, r) : r;
        any = true;
    }
    // A NaN result fails the `<` and `>` tests of the callers, so it counts as not converged.
    return any || now.empty() ? largest : std::numeric_limits<double>::quiet_NaN();
}

void append_convergence_row(const std::string& name, int& counter, double convergence, double residual) {
    result_stream f = negf_files::append_file(name, "get_density");
    // The counter belongs to the caller and is raised before the row is written, so a counter of 0
    // labels its first row 1.
    ++counter;
    const fortran_format::item row[] = {counter, convergence, residual};
    negf_files::write_row(f, row, "(I12,3000(1X,E16.9))");
}

} // namespace

void get_negf_density(int step) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    const std::string& dir = gv::greendirectoryc;
    auto e = [](int i) { return gv::e_mappingv(i); };
    auto ez = [](int j) { return gv::ez_mappingv(j); };

    // A: n(z, Ez), rectangle rule in E on the left point; B: n(z, E),
    // trapezoid rule in Ez; T: the density, trapezoid rule in both.
    std::vector<complex8> a(static_cast<std::size_t>(nz) * static_cast<std::size_t>(std::max(nez, 0)));
    // The maximum with 0 keeps a negative count from turning into a huge unsigned size.
    std::vector<complex8> b(static_cast<std::size_t>(nz) * static_cast<std::size_t>(std::max(ne, 0)));
    std::vector<complex8> t(static_cast<std::size_t>(nz)), s(static_cast<std::size_t>(nz));
    matrix_view<complex8> am(a.data(), nz, nez), bm(b.data(), nz, ne);
    for (int j = 1; j <= nez; ++j)
        for (int i = 1; i <= ne - 1; ++i) {
            // Only energies above the in-plane energy contribute. The rule uses the left point, so
            // the last energy e(ne) adds nothing to A.
            if (!(ez(j) < e(i))) continue;
            const double de = e(i + 1) - e(i);
            for (int z = 1; z <= nz; ++z)
                am(z, j) += de * lesser(z, j, i);
        }
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez - 1; ++j) {
            // The lower end of the Ez interval decides, so an interval that e(i) falls inside is
            // counted whole.
            if (!(ez(j) < e(i))) continue;
            const double dez = ez(j + 1) - ez(j);
            for (int z = 1; z <= nz; ++z)
                bm(z, i) += dez * (lesser(z, j, i) + lesser(z, j + 1, i)) * 0.5;
        }
    for (int i = 1; i <= ne - 1; ++i)
        for (int j = 1; j <= nez - 1; ++j) {
            if (!(ez(j) < e(i))) continue;
            // The weight is the cell area over four, shared by the four corners: steps of 0.01 and
            // 0.02 eV give 5e-5, and four corner values of 1 then add up to the area 2e-4. The
            // cell is admitted by its lower corner alone.
            const double w = (e(i + 1) - e(i)) * (ez(j + 1) - ez(j)) * 0.25;
            for (int z = 1; z <= nz; ++z)
                at1(t, z) += w * (lesser(z, j, i) + lesser(z, j + 1, i) + lesser(z, j, i + 1) +
                                  lesser(z, j + 1, i + 1));
        }
    // A second route to the density, through B. It can differ from T near Ez = E: B at the upper
    // energy e(i) already takes the intervals that start between e(i - 1) and e(i), while T skips
    // those cells. It serves as a cross-check and does not enter densityv.
    for (int i = 2; i <= ne; ++i)
        for (int z = 1; z <= nz; ++z)
            at1(s, z) += (e(i) - e(i - 1)) * (bm(z, i - 1) + bm(z, i)) * 0.5;

    // Each physical density is C times the imaginary part of its accumulator.
    const double c = density_prefactor();
    // Real arrays laid out like a and b, with z running fastest, so the views below and the flat
    // element-by-element loops further down address the same points.
    std::vector<double> nez_density(a.size()), ne_density(b.size()), test(static_cast<std::size_t>(nz));
    matrix_view<double> n_ez(nez_density.data(), nz, nez), n_e(ne_density.data(), nz, ne);
    for (int z = 1; z <= nz; ++z) {
        gv::densityv(z) = c * at1(t, z).imag();
        at1(test, z) = c * at1(s, z).imag();
        for (int j = 1; j <= nez; ++j)
            n_ez(z, j) = c * am(z, j).imag();
        for (int i = 1; i <= ne; ++i)
            n_e(z, i) = c * bm(z, i).imag();
    }
    // The views am and bm point into these vectors and must not be read past this point.
    a = {};
    b = {};

    const char* header = "position[nm]   density[1e18/cm3]";
    if (gv::originalnegfoutputl)
        tables::write_rows(dir + "density_old_ind" + nnn + ".dat", routine, nz, 1,
                           [](int z, int) { return gv::densityv(z) * 1e6; });
    {
        result_stream f = negf_files::replace_file(dir + "density_ind" + nnn + ".dat", routine);
        f << header << '\n';
        tables::write_rows(f, nz, 2,
                           [](int z, int k) { return k == 1 ? nc::x_coordv(z) : gv::densityv(z) * 1e6; });
    }
    {
        result_stream f = negf_files::replace_file(dir + "density_ind" + nnn + "_test.dat", routine);
        f << header << '\n';
        tables::write_rows(f, nz, 2,
                           [&](int z, int k) { return k == 1 ? nc::x_coordv(z) : at1(test, z) * 1e6; });
    }
    // A copy in file units for the field writer. The unscaled arrays stay as they are, since the
    // occupation map and the sign checks below still use them.
    std::vector<double> scaled(nez_density.size());
    std::transform(nez_density.begin(), nez_density.end(), scaled.begin(), [](double v) { return v * 1e6; });
    const std::string ez_name = "density_Ez_energy_resolved_ind" + nnn;
    // This table has one row per grid point, while the one for n(z, E) below has one row per total
    // energy.
    tables::write_rows(dir + ez_name + ".mtx", routine, nz, nez,
                       [&](int z, int j) { return n_ez(z, j) * 1e6; });
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::ez_mappingv.flat(),
                                matrix_view<const double>(scaled.data(), nz, nez), ez_name + "(z,Ez)",
                                ez_name + "_avs", dir);
    // The buffer is reused for n(z, E); the transform fills its new length completely, so nothing
    // of the Ez values remains.
    scaled.resize(ne_density.size());
    std::transform(ne_density.begin(), ne_density.end(), scaled.begin(), [](double v) { return v * 1e6; });
    const std::string e_name = "density_energy_resolved_ind" + nnn;
    tables::write_rows(dir + e_name + "_0.mtx", routine, ne, nz,
                       [&](int i, int z) { return n_e(z, i) * 1e6; });
    tables::write_ij(dir + e_name + "_ij.dat", routine, nz, ne, [&](int z, int i) {
        return std::array<double, 3>{nc::x_coordv(z), e(i), n_e(z, i) * 1e6};
    });
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::e_mappingv.flat(),
                                matrix_view<const double>(scaled.data(), nz, ne), e_name + "(z,E)",
                                e_name + "_avs", dir);

    // The device average of n(z, E).
    {
        result_stream f =
            negf_files::replace_file(dir + "density_energy_resolved_averaged_ind" + nnn + ".dat", routine);
        f << "energy[eV]     density[eV-1*1e18/cm3]" << '\n';
        for (int i = 1; i <= ne; ++i) {
            double sum = 0.0;
            for (int z = 1; z <= nz; ++z)
                sum += n_e(z, i);
            // The sum times the grid step approximates the integral over z, and division by the
            // device length makes it a mean. The stored value is unscaled and later shapes the
            // adaptive grid in total_energy_grid; only the file gets the factor 1e6.
            gv::average_spectrum_e_v(i) = sum * nc::delta / nc::devicelength;
            f << fortran_format::free_format({e(i), gv::average_spectrum_e_v(i) * 1e6}) << '\n';
        }
    }
    {
        // One row per call is added to the history, so it shows how the profile develops over the
        // iterations.
        result_stream f =
            negf_files::append_or_create(gv::convergencedirectoryc + gv::filenameiterationsdensityc, routine);
        tables::write_rows(f, 1, nz, [](int, int z) { return gv::densityv(z) * 1e6; });
    }

    // The occupation test map: n(z, E) over the local density of states,
    // where both exceed 1e-10 of their largest value, times 2 pi.
    {
        std::vector<double> ldos(ne_density.size());
        matrix_view<double> l(ldos.data(), nz, ne);
        // The spectrum gets the same prefactor c as the density, so that c cancels in the ratio
        // and only the factor 2 pi remains to be applied.
        get_spectrum2(l);
        for (double& v : ldos)
            v *= c;
        const double nmax =
            ne_density.empty() ? 0.0 : *std::max_element(ne_density.begin(), ne_density.end());
        const double lmax = ldos.empty() ? 0.0 : *std::max_element(ldos.begin(), ldos.end());
        std::vector<double> occupation(ldos.size());
        // The two thresholds keep the division away from points where both quantities are nearly
        // nothing. If a maximum is zero, the quotient 0 / 0 is NaN, the comparison is false and
        // the map holds 0 there.
        for (std::size_t k = 0; k < ldos.size(); ++k)
            occupation[k] = (ldos[k] / lmax > 1e-10 && ne_density[k] / nmax > 1e-10)
                                ? ne_density[k] / ldos[k] * two_pi
                                : 0.0;
        out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::e_mappingv.flat(),
                                    matrix_view<const double>(occupation.data(), nz, ne),
                                    "Fermi_occupation_test(z,E)", "Fermi_occupation_test_avs", dir);
    }

    // NaN is not less than zero, so an undefined density is not reported by this check.
    auto any_negative = [](auto&& range) {
        return std::any_of(range.begin(), range.end(), [](double v) { return v < 0.0; });
    };
    bool fired = report_negative(any_negative(gv::densityv), "Electron density");
    // The `|=` evaluates its right side each time, so one negative table does not hide the report
    // of the next.
    fired |= report_negative(any_negative(test), "Electron density (test)");
    fired |= report_negative(any_negative(ne_density), "Energy resolved electron density n(z,E)");
    fired |= report_negative(any_negative(nez_density), "Energy resolved electron density n(z,Ez)");

    double sum = 0.0;
    for (int z = 1; z <= nz; ++z)
        sum += gv::densityv(z);
    const double average = sum / nz;
    out::write("(A,F16.9,A)", {" The average density in the device is ", average * 1e6, " [10^18 cm^-3]."});
    // Only a negative average triggers the change of sign. Single negative points under a positive
    // average stay in densityv, and the files written above keep the values from before the
    // change.
    if (average < 0.0) {
        out::line(" Error get_NEGF_density: Averaged density in the device is negative.");
        out::line("                         Setting the density to its absolute value.");
        for (double& v : gv::densityv)
            v = std::abs(v);
    }
    if (fired) out::line(" The NEGF code could stop here but we continue.");
}

namespace {

// Where the density vanished and what put the band there: no energy of the
// grids reaches the conduction band at that point.
void no_density_lines(int z) {
    // The point number z counts from 1, as in the grid arrays.
    out::write("(A,I0,A,I0,A)", {" The electron density is 0 at point ", z, " of the ", nc::nz,
                                 " NEGF grid points: no energy of the grid reaches its conduction band."});
    // A line number that is not positive means there is no input line to name, and the message
    // then ends after its first sentence.
    const int line = input_driver_mod::sections::potential_line(z);
    if (gv::getcbprofilel)
        out::print({"The band there is that of the main simulation ('get-cb-from-semquill')."});
    else if (line > 0)
        out::write("(A,G0.6,A,I0,A)",
                   {" The external potential there, ", gv::ex_potentialv(z),
                    " [eV], is set by potential_height of $potential-profile, line ", line, "."});
}

} // namespace

bool inner_density_converged(double density_convergence, int cycle_counter) {
    if (density_convergence < strict_inner_limit) {
        out::print({"inner cycle converged: ", density_convergence, " < ", strict_inner_limit});
        return true;
    }
    // A change of 3e-4 is accepted in cycle 16 but not in cycle 15, which ends a slowly creeping
    // inner loop.
    if (density_convergence < relaxed_inner_limit && cycle_counter > 15) {
        out::print({"inner cycle: density_convergence is ~okay."});
        return true;
    }
    out::print({"inner cycle: density_convergence   > ", strict_inner_limit, " (not converged)"});
    out::print({"           ", density_convergence, " > ", strict_inner_limit,
                " (fixed value for convergence criteria here!)"});
    return false;
}

void get_density(int step, std::optional<int> outer, bool* converged) {
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    // The copy has to be taken first, because get_negf_density overwrites densityv in place.
    std::vector<double> old(gv::densityv.begin(), gv::densityv.end());
    get_negf_density(step);
    outputrealpartspectralfunctionkzero(step);

    // Without a comparison the first outer row of a bias point shows no change.
    double residual = 0.0;
    // A comparison needs a flag to report to and a density from an earlier Poisson step; otherwise
    // the change is set to 1.0 below, which lies above both inner limits, so the inner test
    // reports not converged.
    if (converged && gv::poisson_counter > 1) {
        // The relative change divides by the old density, so a zero is caught here, before the
        // division, and the message names the grid point.
        const auto empty = std::find_if(old.begin(), old.end(), [](double v) { return std::abs(v) == 0.0; });
        if (empty != old.end()) {
            out::line("Error get_density: ABS(old_densityV) == 0. Division by zero!");
            no_density_lines(static_cast<int>(empty - old.begin()) + 1);
            stop();
        }
        const std::span<const double> now(gv::densityv.begin(), gv::densityv.end());
        gv::density_convergence = largest_relative_change(now, old);
        residual = generalmath::getresidual(now, old);
        out::write("(A,EN24.12)", {" Delta_density = ", residual});
        const std::string name = "convergence_density_temp_ind" + nnn + ".dat";
        out::line(" Check convergency criteria for electron density n(z)...");
        out::write("(A,EN24.12,A,A,A)",
                   {" density_convergence = ", gv::density_convergence, " (written to file: ", name, " )"});
        out::write("(A,EN24.12,A,A,A)",
                   {" Delta_density       = ", residual, " (written to file: ", name, " )"});
        append_convergence_row(gv::convergencedirectoryc + name, gv::convergencycounter_temp,
                               gv::density_convergence, residual);
    } else {
        gv::density_convergence = 1.0;
    }

    // Only the presence of `outer` matters; its value is not used. The row is also appended when
    // no comparison was made, then with a change of 1 and a residual of 0.
    if (outer && converged) {
        const double limit = nc::limit_density_convergence;
        const bool ok = limit > gv::density_convergence;
        out::print({ok ? "inner cycle: density_convergence   <   limit-for-density-convergence"
                       : "inner cycle: density_convergence   >   limit-for-density-convergence"});
        out::print({"           ", gv::density_convergence, ok ? " < " : " > ", limit});
        *converged = ok;
        const std::string name = gv::convergencedirectoryc + "convergence_density_ind" + nnn + ".dat";
        out::print({"density_convergence = ", gv::density_convergence, " (written to file: ", name, " )"});
        append_convergence_row(name, gv::convergencycounter, gv::density_convergence, residual);
    } else if (converged) {
        *converged = inner_density_converged(gv::density_convergence, gv::cycle_counter);
    }

    out::line(" Calculate Debye screening length (and Lindhard screening length).");
    calculatescreeninglength(step);
    // Rescaling has to follow the density step: densityv and its files stem from the unscaled
    // function, and densityv itself is not rescaled. in_plane_output runs after it.
    if (gv::rescaling_greenl) rescale_greenl();
    if (gv::k_resolvedl) in_plane_output();
}

void rescale_greenl() {
    double f = 1.0;
    if (gv::poisson_counter >= 2) {
        double density = 0.0, doping = 0.0;
        for (int z = 1; z <= nc::nz; ++z) {
            density += gv::densityv(z);
            doping += gv::dopingv(z);
        }
        if (doping == 0.0)
            out::line(
                " rescale_greenl: the doping sums to zero; the lesser Green's function is not rescaled.");
        else
            f = density / doping;
    }
    out::print({" "});
    out::print({"rescaling with factor:", 1.0 / f});
    out::print({" "});
    // Nothing to divide in the first Poisson step or with matching sums, so the pass over the
    // large array is skipped.
    if (f == 1.0) return;
    for (complex8& g : gv::greenlt4.flat())
        g /= f;
}

void getelectrondensity(std::span<double> out) {
    // `out` must have room for at least nz elements.
    for (int z = 1; z <= nc::nz; ++z)
        at1(out, z) = gv::densityv(z);
}

} // namespace sq3::subroutines
