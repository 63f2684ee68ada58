// The direct bulk contacts and the real periodic contacts. Both leads are
// repeated cells of c_nz points carrying the device's end point: its band
// edge, coupling t and retarded scattering self-energy. One call makes one
// step of the surface fixed point g = [M - delta Sigma_B]^-1, Sigma_B =
// tau g tau', from the Sigma_B the previous call left. The real periodic
// cells add an artificial broadening i eta on the diagonal that shrinks as
// the density converges.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "green/contact_blocks.hpp"
#include "green/contact_models.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace sq3::blocks {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using contact::complex8;
using contact::work;

// Kept between calls, zero at program start.
std::array<double, 2> direct_drift{};
std::array<double, 2> real_drift{};
double scat_damp_contact = 0.0;

void reset() {
    direct_drift = {};
    real_drift = {};
    scat_damp_contact = 0.0;
}
const run_state::registrar registered{reset};

int end_point(int c) {
    return c == 1 ? 1 : nc::nz;
}

double contact_profile(int c, int i) {
    return c == 1 ? gv::left_contact_potv(i) : gv::right_contact_potv(i);
}

// The cell matrix cell_energy 1 - H - delta Sigma + i eta of contact c in
// leftm: on-site 2t plus the band edge and the block's own potential, the
// hopping t, and the lead's copy of the device's scattering self-energy.
void cell_matrix(work& w, int c, double cell_energy, double t, int iez, int ie, double eta) {
    const int n = w.n, p = end_point(c);
    const double delta = nc::delta;
    std::fill(w.leftm.begin(), w.leftm.end(), complex8{});
    auto a = w.m(w.leftm);
    const complex8 s0 = delta * contact::lead_sigma(c, 0, iez, ie);
    for (int i = 1; i <= n; ++i)
        a(i, i) =
            complex8(cell_energy - 2.0 * t + w.poisson(i, c) - gv::ex_potentialv(p) - contact_profile(c, i),
                     eta) -
            s0;
    if (n >= 2) {
        const complex8 below = t - delta * contact::lead_sigma(c, 1, iez, ie);
        const complex8 above = t - delta * contact::lead_sigma(c, -1, iez, ie);
        for (int i = 1; i <= n - 1; ++i) {
            a(i + 1, i) = below;
            a(i, i + 1) = above;
        }
    }
    for (int d = 2; d <= w.nr; ++d) {
        const complex8 below = -delta * contact::lead_sigma(c, d, iez, ie);
        const complex8 above = -delta * contact::lead_sigma(c, -d, iez, ie);
        for (int i = 1; i <= n - d; ++i) {
            a(i + d, i) = below;
            a(i, i + d) = above;
        }
    }
}

struct cell_result {
    lapack_int info = 0;
    double t = 0.0;
    // The energy at which the drift-shifted Fermi sphere is evaluated.
    double shifted = 0.0;
};

// One fixed-point step of contact c at the pair (iez, ie): the cell matrix
// less the previous boundary self-energy, the coherent chain's value, the
// solve and, when it succeeded, contact_greenrt5 = g / delta and the new
// selfbrt5. A failed solve leaves both as they were: its right-hand side
// is no Green's function.
cell_result cell_step(work& w, int c, int iez, int ie, double cell_energy, double eta, double drift) {
    const int p = end_point(c);
    const double e = gv::e_mappingv(ie), ez = gv::ez_mappingv(iez), delta = nc::delta;
    cell_result r;
    r.t = gv::kineticm(p, ie);
    const double t = r.t;
    cell_matrix(w, c, cell_energy, t, iez, ie, eta);
    const double k = contact::lead_wave_number(ez, gv::ex_potentialv(p) - gv::potentialv(p), t, 1.0);
    r.shifted = e + t * delta * delta * drift * (drift - 2.0 * k);
    const complex8* old = contact::slice(contact::self_br, iez, ie, c);
    for (std::size_t x = 0; x < w.leftm.size(); ++x)
        w.leftm[x] -= delta * old[x];
    gv::coh_selfbrt3(iez, ie, c) = -t * std::exp(complex8(0.0, k * delta)) / delta;
    r.info = contact::solve_block(w);
    if (r.info != 0) return r;
    for (complex8& x : w.rightm)
        x /= delta;
    std::copy(w.rightm.begin(), w.rightm.end(), contact::slice(contact::green_r, iez, ie, c));
    contact::couplings(w, c, t, iez, ie);
    contact::boundary_self_energy(w, iez, ie, c);
    return r;
}

// The lesser self-energies of the direct model's lead c from its new selfbrt5.
void direct_lesser(work& w, int c, int iez, int ie, double shifted, double voltage) {
    const int p = end_point(c), n = w.n;
    const double e = gv::e_mappingv(ie);
    const double mu = at1(pc::muv, c);
    const double temp = c == 1 ? gv::left_contact_temperature : gv::right_contact_temperature;
    const complex8* s = contact::slice(contact::self_br, iez, ie, c);
    complex8* bl = contact::slice(contact::self_bl, iez, ie, c);
    if (gv::heated_leadsl) {
        const double mu_h = gv::ex_potentialv(p) + mu;
        const double x = e + gv::potentialv(p) - gv::ex_potentialv(p) - voltage;
        const double cold = (1.0 - gv::heated_part) * functions::fermi(e, mu_h, temp);
        if (x > 0.0)
            contact::lesser_form(s, gv::heated_part * functions::fermi(e - voltage, mu_h, temp) + cold, bl,
                                 n);
        else
            contact::lesser_form(s, cold, bl, n, true);
    } else {
        const double p_out = c == 1 ? gv::left_contact_potv(1) : gv::right_contact_potv(n);
        contact::lesser_form(s, functions::fermi(shifted, mu + p_out, temp), bl, n);
    }
    contact::lesser_form(s, functions::fermi(shifted, mu + gv::ex_potentialv(p), temp),
                         contact::slice(contact::contact_sl, iez, ie, c), n);
}

// The in-plane wave number of the pair, fixed by the left end.
double k_parallel(int iez, int ie) {
    const double delta = nc::delta;
    return std::sqrt((gv::e_mappingv(ie) - gv::ez_mappingv(iez)) / gv::kineticm(1, ie) / (delta * delta));
}

// The longitudinal energy of the right cell: E less the in-plane energy
// rescaled to the right end's coupling (Ez itself for equal couplings).
double right_cell_energy(int iez, int ie) {
    const double kp = k_parallel(iez, ie);
    return gv::e_mappingv(ie) - kp * kp * gv::kineticm(nc::nz, ie) * nc::delta * nc::delta;
}

void clear_contact_lesser() {
    gv::contact_selflt5.fill(complex8{});
}

} // namespace

void get_direct_bulk_contacts(double voltage) {
    const char* routine = "get_direct_bulk_contacts";
    work w;
    contact::allocate(w, contact::kind::bulk);
    out::print({"direct contacts!"});
    if (gv::cycle_counter == 1) direct_drift = contact::refresh_drift(voltage, true);
    contact::append_drift(direct_drift, routine);
    contact::contact_potentials(w, true, routine);
    contact::write_contact_potentials(w, routine);
    clear_contact_lesser();
    contact::energy_pairs(contact::band_edge_open, [&](int c, int iez, int ie) {
        const double cell_energy = c == 1 ? gv::ez_mappingv(iez) : right_cell_energy(iez, ie);
        const cell_result r = cell_step(w, c, iez, ie, cell_energy, 0.0, at1(direct_drift, c));
        if (r.info != 0) {
            // The previous self-energies of this lead and pair stay.
            contact::print_solve_failure(r.info);
            out::print({"trying to use old contact self-energy"});
            return;
        }
        direct_lesser(w, c, iez, ie, r.shifted, voltage);
    });
    contact::output_phase(w, ".dat", routine);
}

void get_real_barrier_contacts(double voltage) {
    const char* routine = "get_real_barrier_contacts";
    work w;
    contact::allocate(w, contact::kind::bulk);
    out::print({"real_periodic contacts!"});
    if (gv::poisson_counter <= 2) {
        scat_damp_contact = 1.0;
    } else if (gv::contact_sc_limit > gv::density_convergence) {
        const double reduced = 0.8 * scat_damp_contact;
        scat_damp_contact = std::isnan(reduced) ? 0.00005 : std::max(reduced, 0.00005);
    }
    const double eta = gv::contact_sc_pot * scat_damp_contact;
    const std::string hyphens(51, '-');
    out::print({hyphens});
    out::print({scat_damp_contact});
    out::print({hyphens});
    const std::string dir = contact::contact_directory();
    {
        result_stream f = negf_files::replace_file(dir + "scat_damp.dat", routine);
        negf_files::write_row(f, {scat_damp_contact});
    }
    if (gv::cycle_counter == 1) {
        real_drift = {};
        real_drift = contact::refresh_drift(voltage, false);
    }
    contact::append_drift(real_drift, routine);
    contact::contact_potentials(w, true, routine);
    contact::write_contact_potentials(w, routine);
    clear_contact_lesser();
    result_stream scat10 = negf_files::replace_file(dir + "left_scat10.dat", routine);
    result_stream compare = negf_files::replace_file(dir + "left_scatcompare0.dat", routine);
    std::vector<fortran_format::item> row;
    const int n = w.n;
    const auto lead = [&](int c, int iez, int ie) {
        const double cell_energy = c == 1 ? gv::ez_mappingv(iez) : right_cell_energy(iez, ie);
        const cell_result r = cell_step(w, c, iez, ie, cell_energy, eta, at1(real_drift, c));
        if (r.info != 0) {
            contact::print_solve_failure(r.info);
            stop();
        }
        const double mu = gv::ex_potentialv(end_point(c)) + at1(pc::muv, c);
        const complex8* s = contact::slice(contact::self_br, iez, ie, c);
        const double f = functions::fermi(r.shifted, mu);
        contact::lesser_form(s, f, contact::slice(contact::self_bl, iez, ie, c), n);
        contact::lesser_form(s, f, contact::slice(contact::contact_sl, iez, ie, c), n);
    };
    // After each total energy: the scattering of the first device point,
    // and the largest over the device.
    const auto scattering_lines = [&](int ie) {
        row.clear();
        for (int iez = 1; iez <= nc::nez; ++iez)
            row.emplace_back(gv::selfrt4(1, 0, iez, ie).imag());
        negf_files::write_row(scat10, row);
        row.clear();
        for (int iez = 1; iez <= nc::nez; ++iez) {
            double m = -std::numeric_limits<double>::max();
            for (int p = 1; p <= nc::nz; ++p)
                m = std::max(m, std::fabs(gv::selfrt4(p, 0, iez, ie).imag()));
            row.emplace_back(m);
        }
        negf_files::write_row(compare, row);
    };
    contact::energy_pairs(contact::band_edge_open, lead, scattering_lines);
    scat10.close();
    compare.close();
    contact::output_phase(w, ".mtx", routine);
}

} // namespace sq3::blocks
