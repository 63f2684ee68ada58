// Scattering by longitudinal-acoustic phonons in the spin NEGF mode, in the
// elastic, local approximation: the self-energy of an unknown at energy E is
// C times the energy integral of its own Green's function over E +- 0.03 eV,
// C = D^2 kB T / (v_s^3 rho dx dy) / (2 pi h), for the retarded and the
// lesser function alike. The integral is the trapezoidal rule of the whole
// energy grid restricted to the window.
#include "spintronics/subroutines_spin.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/occupation_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "spintronics/common_spin.hpp"

#include <algorithm>
#include <span>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;

constexpr double half_window = 0.03; // eV

// The trapezoid weight of grid point k on the whole grid.
double trapezoid_weight(const negf_array<double, 1>& e, int k) {
    const int n = e.extent(1);
    if (k == 1) return (e(2) - e(1)) / 2.0;
    if (k == n) return (e(n) - e(n - 1)) / 2.0;
    return (e(k + 1) - e(k - 1)) / 2.0;
}

} // namespace

double la_phonon_prefactor() {
    const double d = pc::acoustic_deformation_potential, v = pc::sound_velocity;
    return d * d * (mod_physical_constants::boltzmann_constant * pc::temperature) /
           (v * v * v * pc::mass_density * nc::delta_x * nc::delta_y * 1e-20) * 0.5 / 3.141592653589793 /
           pc::planck_constant_evs;
}

void inelastic_la_phonons() {
    const int ne = nc::ne, n = gv::int_greenrm.extent(1);
    // The weights need two energies; the set-up refuses scattering with one.
    if (ne < 2) {
        out::print({"Error inelastic_LA_phonons: the energy integral needs at least two energies; "
                    "grid-points-in-energy = ",
                    ne});
        stop();
    }
    const double c = la_phonon_prefactor();
    // Only selfrm and selflm are written, so every energy reads the
    // diagonals of the same sweep.
    const negf_array<complex8, 2>& green_r = gv::int_greenrm;
    const negf_array<complex8, 2>& green_l = gv::int_greenlm;
    out::print({"calculation of the self-energies"});
    const std::span<const double> grid(gv::e_mappingv.data(), static_cast<std::size_t>(ne));
    for (int ie = 1; ie <= ne; ++ie) {
        const double e = gv::e_mappingv(ie);
        const int lo = std::max(1, functions::locate(grid, e - half_window));
        const int hi = std::min(ne, functions::locate(grid, e + half_window));
        for (int i = 1; i <= n; ++i) {
            gv::selfrm(i, ie) = 0.0;
            gv::selflm(i, ie) = 0.0;
        }
        for (int k = lo; k <= hi; ++k) {
            const double w = c * trapezoid_weight(gv::e_mappingv, k);
            for (int i = 1; i <= n; ++i) {
                gv::selfrm(i, ie) += w * green_r(i, k);
                gv::selflm(i, ie) += w * green_l(i, k);
            }
        }
        out::print({ie * 100.0 / ne, "% done"});
    }
}

void spin_current() {
    if (gv::x_spin_currentt3.allocated()) return;
    if (!gv::include_spinl) {
        out::print({"spin not included!"});
        stop();
    }
    spin_arrays::ensure(gv::x_spin_currentt3, {nc::nx, nc::ny, 2}, "spin_currentT3");
    spin_arrays::ensure(gv::y_spin_currentt3, {nc::nx, nc::ny, 2}, "spin_currentT3");
}

} // namespace sq3::subroutines_spin
