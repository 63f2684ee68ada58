/*
 * Writes the spectral function, the densities of states derived from it and the occupation to
 * result files in the directory greendirectoryc. spectralfunction_ldos first fills three complex
 * matrices over grid point and energy, then hands them to write_spectral_tables and reuses the one
 * over in-plane energy for the densities of states. outputquasifermilevel works independently of
 * it and forms a ratio of the lesser and retarded functions. Both read the Green's functions and
 * energy grids of global_variables, which must be filled beforehand and are not changed here.
 */
#include "green/spectral_output.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_result_tables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/spectral_functions.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <array>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace tables = negf_result_tables;
using complex8 = std::complex<double>;

constexpr double two_pi = 2.0 * 3.141592653589793;
constexpr const char* routine = "SpectralFunction_LDOS";

double e(int i) {
    return gv::e_mappingv(i);
}
double ez(int j) {
    return gv::ez_mappingv(j);
}

// The largest in-plane point n in 1..nez-1 with Ez(n) < E strictly, or 1.
int last_point_below(double energy) {
    // Starting at 1 keeps the result a valid index when no point lies below the energy. The later
    // match wins, which is the largest point as long as Ez ascends.
    int n = 1;
    for (int k = 1; k <= nc::nez - 1; ++k)
        if (ez(k) < energy) n = k;
    return n;
}

// The in-plane point that brackets E, clamped to 1..nez-1.
int bracketing_point(double energy) {
    return functions::locate(gv::ez_mappingv.flat(), energy);
}

// The ".mtx" table (one row per energy point), the "_ij" table and the
// field over (x_coordv, energies) of the real parts of `m`; with
// `imaginary` also the field of the imaginary parts under `imaginary_base`.
void write_spectral_tables(const std::string& base, matrix_view<const complex8> m,
                           std::span<const double> energies, const char* axis, bool imaginary,
                           const std::string& imaginary_base) {
    const int nz = m.rows(), n = m.cols();
    const std::string& dir = gv::greendirectoryc;
    // The callbacks of the table writers take the row first, here the energy, while the matrices
    // are indexed by grid point first; hence the swapped arguments.
    tables::write_rows(dir + base + ".mtx", routine, n, nz, [&](int i, int z) { return m(z, i).real(); });
    tables::write_ij(dir + base + "_ij.dat", routine, n, nz, [&](int i, int z) {
        return std::array<double, 3>{nc::x_coordv(z), at1(energies, i), m(z, i).real()};
    });
    // The field writer is given real numbers, so one part of the complex matrix is copied out at a
    // time; the same buffer later serves the imaginary part.
    std::vector<double> part(static_cast<std::size_t>(nz) * static_cast<std::size_t>(n));
    matrix_view<double> p(part.data(), nz, n);
    for (int i = 1; i <= n; ++i)
        for (int z = 1; z <= nz; ++z)
            p(z, i) = m(z, i).real();
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), energies, p, base + axis, base + "_avs", dir);
    if (!imaginary) return;
    for (int i = 1; i <= n; ++i)
        for (int z = 1; z <= nz; ++z)
            p(z, i) = m(z, i).imag();
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), energies, p, imaginary_base + axis,
                                imaginary_base + "_avs", dir);
}

} // namespace

void spectralfunction_ldos(int step) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    const std::string& dir = gv::greendirectoryc;
    const bool debug = system_specific_module::debuglevel > 0;
    // Uses the imaginary part alone, so unlike getspectral it does not turn an undefined real part
    // into an undefined result.
    auto spectral = [](int z, int j, int i) { return -2.0 * gv::greenrt4(z, z, j, i).imag(); };

    // The elements start at zero, which the summation below relies on; the column of the first
    // total energy keeps that zero and is written out as such.
    std::vector<complex8> integrated(static_cast<std::size_t>(nz) * static_cast<std::size_t>(ne));
    std::vector<complex8> over_e(integrated.size());
    std::vector<complex8> over_ez(static_cast<std::size_t>(nz) * static_cast<std::size_t>(nez));
    matrix_view<complex8> im(integrated.data(), nz, ne), em(over_e.data(), nz, ne),
        ezm(over_ez.data(), nz, nez);
    // Left-point rule over the in-plane intervals that start below E; the
    // first total energy is skipped.
    for (int i = 2; i <= ne; ++i)
        for (int k = 2; k <= nez; ++k) {
            if (!(e(i) > ez(k - 1))) continue;
            // The value at the lower end stands for the whole interval: with Ez = 0, 1, 2 and E =
            // 1.5, points 1 and 2 each enter with weight 1. get_spectrum2 averages both ends
            // instead.
            const double w = ez(k) - ez(k - 1);
            for (int z = 1; z <= nz; ++z)
                im(z, i) += w * getspectral(gv::greenrt4(z, z, k - 1, i));
        }
    get_spectralmatrix("E_M", em);
    get_spectralmatrix("E_zM", ezm);

    const std::string e_name = "spectral_E_ind" + nnn;
    const std::string ez_name = "spectral_Ez_ind" + nnn;
    if (gv::k_resolvedl) {
        std::vector<double> k_resolved(integrated.size());
        matrix_view<double> kr(k_resolved.data(), nz, ne);
        result_stream f = negf_files::replace_file(dir + e_name + "_k_resolved_zEEk_ij.dat", routine);
        for (int z = 1; z <= nz; ++z)
            for (int i = 1; i <= ne; ++i) {
                // Each total energy is paired with the highest in-plane point below it, so the
                // third column, E - Ez(n), is the small positive remainder. If no point lies below
                // E, n is 1 and that column is zero or negative.
                const int n = last_point_below(e(i));
                kr(z, i) = spectral(z, n, i);
                negf_files::write_row(f, {nc::x_coordv(z), e(i), e(i) - ez(n), kr(z, i)});
            }
        f.close();
        out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::e_mappingv.flat(), kr,
                                    e_name + "_k_resolved(z,E)", e_name + "_k_resolved_avs", dir);
    }
    write_spectral_tables(e_name + "_Re", em, gv::e_mappingv.flat(), "(z,E)", debug, e_name + "_Im");
    write_spectral_tables(ez_name + "_Re", ezm, gv::ez_mappingv.flat(), "(z,Ez)", debug, ez_name + "_Im");
    // This matrix is a sum of spectral values, whose imaginary part is zero for finite input, so
    // no field of it is requested and the base name stays empty.
    write_spectral_tables("spectrum_int_E_total_ind" + nnn, im, gv::e_mappingv.flat(), "(z,E)", false, {});

    // Raw cuts of G^R at the bracketing in-plane point of each total energy.
    if (debug)
        tables::write_rows(dir + "spectral_function_E_Re_ind" + nnn + ".mtx", routine, ne, nz,
                           [](int i, int z) {
                               const complex8 g = gv::greenrt4(z, z, bracketing_point(e(i)), i);
                               // Zero for a finite real part and not a number otherwise, so this
                               // table shows where G^R is undefined rather than its real part.
                               return g.real() - g.real();
                           });
    tables::write_rows(dir + "spectral_function_E_Im_ind" + nnn + ".mtx", routine, ne, nz,
                       [&](int i, int z) { return spectral(z, bracketing_point(e(i)), i); });
    tables::write_rows(dir + "tau_E_ind" + nnn + ".mtx", routine, ne - 1, nz, [](int r, int z) {
        // The table starts at the second total energy: row 1 holds E(2), and the last of the ne -
        // 1 rows holds E(ne). The value is half the spectral function at that point.
        const int i = r + 1;
        return -gv::greenrt4(z, z, last_point_below(e(i)), i).imag();
    });

    std::vector<double> dos(static_cast<std::size_t>(nez));
    std::vector<double> ldos(over_ez.size());
    matrix_view<double> lm(ldos.data(), nz, nez);
    for (int j = 1; j <= nez; ++j) {
        double sum = 0.0;
        for (int z = 1; z <= nz; ++z) {
            sum += ezm(z, j).real();
            // Dividing by 2 pi turns the spectral value into a density. Each grid point carries
            // the same weight delta, so dos(j) equals delta times the sum of lm(z, j) over z.
            lm(z, j) = ezm(z, j).real() / two_pi;
        }
        at1(dos, j) = nc::delta * sum / two_pi;
    }
    out_avs::write1dvector_ijk(gv::ez_mappingv.flat(), dos, "energy[eV]  DOS[1/eV]", "DOS_ind" + nnn, dir);
    const std::string ldos_name = "local_density_of_states_ind" + nnn;
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::ez_mappingv.flat(), lm, ldos_name + "(z,Ez)",
                                ldos_name + "_avs", dir);
}

void outputquasifermilevel() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    std::vector<double> fermi;
    try {
        // Each factor is widened before multiplying, so the product of the three grid sizes is not
        // formed in int.
        fermi.assign(
            static_cast<std::size_t>(nz) * static_cast<std::size_t>(nez) * static_cast<std::size_t>(ne), 0.0);
    } catch (const std::bad_alloc&) {
        out::line("Error: Allocation failed. - fermiT3");
        stop();
    }
    // Position in the flat block, with z running fastest, then j, then i. For nz = 10 and nez = 5,
    // (3, 2, 1) lands at 2 + 10 * (1 + 5 * 0) = 12.
    auto at = [nz, nez](int z, int j, int i) {
        return static_cast<std::size_t>(z - 1) +
               static_cast<std::size_t>(nz) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(nez) * static_cast<std::size_t>(i - 1));
    };
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez; ++j) {
            // The margin treats energies that agree up to rounding as equal: a difference of
            // -1e-13 is skipped, and the element keeps the zero it was assigned.
            if (!(ez(j) - e(i) < -1e-12)) continue;
            for (int z = 1; z <= nz; ++z) {
                const double x = gv::greenrt4(z, z, j, i).imag();
                // A vanishing spectral function would mean dividing by zero, so the occupation is
                // set to 0 there. With Im G^R = -0.5 and Im G< = 0.25 the result is 0.25 / 1 =
                // 0.25.
                fermi[at(z, j, i)] = x == 0.0 ? 0.0 : gv::greenlt4(z, z, j, i).imag() / (-2.0 * x);
            }
        }
    const std::string& dir = gv::greendirectoryc;
    for (int z = 1; z <= nz; ++z)
        tables::write_rows(dir + "fermi" + zero_padded_integer::int_to_char999(z) + ".dat",
                           "outputquasifermilevel", nez - 1, ne,
                           [&](int r, int i) { return fermi[at(z, r + 1, i)]; });
    tables::write_rows(dir + "fermi_Emapping.dat", "outputquasifermilevel", ne - 1, 1,
                       [](int r, int) { return e(r + 1); });
}

} // namespace sq3::subroutines
