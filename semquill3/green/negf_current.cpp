/*
 * Turns the lesser Green's function greenlt4 into current profiles by two integrations. For each
 * total energy, the elements next to the diagonal give a bond current at the inner grid points,
 * which a trapezoid rule sums over Ez into cm and, weighted with energy, into ecm. Both go out as
 * energy-resolved maps; cm alone is then integrated over E into the current and the dissipated
 * power. Results leave through files and the globals currv and aver_current, so greenlt4 and the
 * grids and masses that belong to it must be in place before the call.
 */
#include "green/negf_current.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_result_tables.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
namespace tables = negf_result_tables;
using complex8 = std::complex<double>;

constexpr double pi = 3.141592653589793;
constexpr const char* routine = "get_current";

// The two energy-resolved maps of one kind: the table of the inner points
// per energy, the "_ij" table and the field over all nz rows.
void write_map(const std::string& base, const std::string& nnn, matrix_view<const double> map) {
    // The tables cover points 2..nz-1 only, hence k + 1, while the field takes the map whole, so
    // its rows 1 and nz must hold defined values too.
    const int nz = nc::nz, ne = nc::ne;
    const std::string& dir = gv::greendirectoryc;
    tables::write_rows(dir + base + "_ind" + nnn + ".mtx", routine, ne, nz - 2,
                       [&](int i, int k) { return map(k + 1, i); });
    tables::write_ij(dir + base + "_ind" + nnn + "_ij.dat", routine, nz - 2, ne, [&](int k, int i) {
        return std::array<double, 3>{nc::x_coordv(k + 1), gv::e_mappingv(i), map(k + 1, i)};
    });
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::e_mappingv.flat(), map, base + "(z,E)",
                                base + "_avs_ind" + nnn, dir);
}

} // namespace

void get_current(int step, double bias, bool* converged) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    // One inner point and one energy interval are the minimum: ni = nz - 2 divides the averages
    // below, and minmax_element on an empty profile would give iterators that cannot be
    // dereferenced.
    if (nz < 3 || ne < 2) {
        out::print({"Error get_current: the current needs at least 3 grid points and 2 total energies. nz = ",
                    nz, " ne = ", ne});
        stop();
    }
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    const std::string rule(76, '-');
    out::print({" "});
    out::print({rule});
    out::print({" Calculating current density and dissipated power due to Green's functions."});
    out::print({rule});

    const int ni = nz - 2; // inner points j = 2..nz-1 stored at j - 1
    // The slice holds one total energy and is overwritten in full for each ie, while cm and ecm
    // start at zero and accumulate.
    std::vector<complex8> slice(static_cast<std::size_t>(ni) * static_cast<std::size_t>(nez));
    std::vector<complex8> currentm(static_cast<std::size_t>(ni) * static_cast<std::size_t>(ne));
    std::vector<double> e_currentm(currentm.size());
    matrix_view<complex8> t3(slice.data(), ni, nez), cm(currentm.data(), ni, ne);
    matrix_view<double> ecm(e_currentm.data(), ni, ne);
    const double e1 = gv::e_mappingv(1);
    for (int ie = 1; ie <= ne; ++ie) {
        auto m = [ie](int z) { return gv::non_par_massm(z, ie); };
        // The sum of the bond currents into and out of point j, each the
        // difference of its two off-diagonal elements over the bond's masses.
        for (int k = 1; k <= nez; ++k)
            for (int j = 2; j <= nz - 1; ++j) {
                auto g = [&](int a, int b) { return gv::greenlt4(a, b, k, ie); };
                // With one uniform mass each quotient carries m / (2 m) = 1/2, so the result is
                // the mean of the right and left bond currents, both counted in the same
                // direction. The neighbours j - 1 and j + 1 are read, which is why j stops short
                // of both ends.
                t3(j - 1, k) = m(1) * ((g(j + 1, j) - g(j, j + 1)) / (m(j) + m(j + 1)) -
                                       (g(j - 1, j) - g(j, j - 1)) / (m(j - 1) + m(j)));
            }
        const double e = gv::e_mappingv(ie);
        for (int k = 1; k <= nez - 1; ++k) {
            // The lower end of the interval decides: with Ez points 0.1 and 0.2, a total energy of
            // 0.15 takes the whole interval and one of 0.1 takes nothing from it.
            if (!(e > gv::ez_mappingv(k))) continue;
            const double dez = gv::ez_mappingv(k + 1) - gv::ez_mappingv(k);
            for (int j = 1; j <= ni; ++j) {
                const complex8 pair = (t3(j, k) + t3(j, k + 1)) * 0.5;
                cm(j, ie) += dez * pair;
                // The energy in this map counts from the first grid energy e1, whereas the profile
                // further down counts from min_pot.
                ecm(j, ie) += dez * (e - e1) * pair.real();
            }
        }
    }
    // The view t3 points into slice and must not be read from here on.
    slice = {};

    const double q = pc::elementary_charge, h = pc::planck_constant, delta = nc::delta;
    {
        // Zero-filled, and the loops set only rows 2..nz-1, so rows 1 and nz stay zero in the
        // field. The second map reuses the buffer and overwrites exactly the same rows.
        std::vector<double> map(static_cast<std::size_t>(nz) * static_cast<std::size_t>(ne));
        matrix_view<double> mv(map.data(), nz, ne);
        for (int ie = 1; ie <= ne; ++ie)
            for (int j = 2; j <= nz - 1; ++j)
                mv(j, ie) = -(q * cm(j - 1, ie) / delta / h).real() / (2.0 * pi) * 1e16;
        write_map("current_energy_resolved", nnn, mv);
        for (int ie = 1; ie <= ne; ++ie)
            for (int j = 2; j <= nz - 1; ++j)
                mv(j, ie) = -q * (ecm(j - 1, ie) / delta / h / (2.0 * pi)) * 1e16;
        write_map("energy_current_energy_resolved", nnn, mv);
    }

    // Trapezoid rule in E; the energy of the energy current is measured
    // from the band minimum at the lower end of each interval.
    std::vector<double> current(static_cast<std::size_t>(ni)), e_current(static_cast<std::size_t>(ni));
    for (int j = 1; j <= ni; ++j) {
        complex8 c = 0.0, ec = 0.0;
        for (int ie = 1; ie <= ne - 1; ++ie) {
            const double de = gv::e_mappingv(ie + 1) - gv::e_mappingv(ie);
            const complex8 pair = (cm(j, ie) + cm(j, ie + 1)) * 0.5;
            c += de * pair;
            ec += de * (gv::e_mappingv(ie) - gv::min_pot) * pair;
        }
        at1(current, j) = (-q * c / delta / h / (2.0 * pi)).real();
        at1(e_current, j) = (-ec / delta / h / (2.0 * pi)).real();
    }

    const std::string& dir = gv::greendirectoryc;
    double power = 0.0;
    {
        result_stream f = negf_files::replace_file(dir + "dissipated_power_ind" + nnn + ".dat", routine);
        f << "position[nm]  DissipatedPower[Watts/cm^2] " << '\n';
        for (int j = 1; j <= ni; ++j) {
            negf_files::write_row(f, {nc::x_coordv(j + 1), q * 1e16 * at1(e_current, j)});
            power += at1(e_current, j);
        }
    }
    power = q * 1e16 * power / ni;
    tables::write_rows(dir + "dissipated_power_averaged_ind" + nnn + ".dat", routine, 1, 1,
                       [&](int, int) { return power; });
    out::write("(A,F16.9,A)", {" The (averaged) dissipated power is ", power, " [Watts/cm^2]."});

    if (gv::poisson_counter > 1) {
        const auto [lo, hi] = std::minmax_element(current.begin(), current.end());
        // The spread is relative to the largest signed value: a profile between 0.99995 and 1.0
        // gives 5e-5 and passes. A current of zero everywhere gives 0 / 0, and the comparison with
        // NaN below is false.
        const double spread = std::abs((*hi - *lo) / *hi);
        out::write("(A,F16.9)", {" The maximum current difference is ", spread});
        // The flag is only ever raised here; a larger spread leaves the caller's value as it was.
        if (converged && spread < 1e-4) {
            *converged = true;
            out::print({"current is well enough conserved!"});
        }
    }

    {
        result_stream f =
            negf_files::append_or_create(gv::convergencedirectoryc + gv::filenameiterationscurrentc, routine);
        tables::write_rows(f, 1, ni, [&](int, int j) { return 1e16 * at1(current, j); });
    }
    double sum = 0.0;
    {
        result_stream f = negf_files::replace_file(dir + "current_ind" + nnn + ".dat", routine);
        f << "position[nm]   j[A/cm^2] " << '\n';
        for (int j = 1; j <= ni; ++j) {
            negf_files::write_row(f, {nc::x_coordv(j + 1), 1e16 * at1(current, j)});
            sum += 1e16 * at1(current, j);
            // currv keeps the value without the factor 1e16, and its elements 1 and nz are not
            // touched; aver_current below includes the factor.
            gv::currv(j + 1) = at1(current, j);
        }
    }
    gv::aver_current = sum / ni;
    out::print({" "});
    out::write("(A,F16.9,A,F16.9,A)", {" The averaged current for applied bias of V = ", bias,
                                       " [V] is: ", gv::aver_current, " [A/cm^2]."});
    out::print({" "});
}

} // namespace sq3::subroutines
