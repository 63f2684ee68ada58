// The indirect bulk contacts and the indirect laser contacts. Each lead is a
// chain of identical blocks of c_nz points carrying the device's band edge
// and its scattering: the ratios of the device's scattering self-energies to
// its Green's functions at the contact (first column and row on the left,
// last row and column on the right) turn the block's own Green's functions
// into its scattering self-energies, made consistent in ten block passes.
// The rest of the chain enters through the selfbrt5 of the previous call;
// after the passes the new boundary self-energy is formed and stored.
// The laser variant adds the contact potential profiles on the block
// diagonal and has no heated leads.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "green/contact_blocks.hpp"
#include "green/contact_models.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sq3::blocks {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using contact::complex8;
using contact::work;

// The drift vectors of each model, kept between calls.
std::array<double, 2> indirect_drift{};
std::array<double, 2> laser_drift{};

void reset() {
    indirect_drift = {};
    laser_drift = {};
}
const run_state::registrar registered{reset};

constexpr int block_passes = 10;

bool is_zero(complex8 x) {
    return x.real() == 0.0 && x.imag() == 0.0;
}

// The device matrix element (row minus column = d) that the kernel of
// offset d of contact c divides by: (1 + d, 1) and (1, 1 - d) on the left,
// (nz, nz - d) and (nz + d, nz) on the right.
struct device_element {
    int row, col;
};
device_element kernel_element(int c, int d) {
    const int nz = nc::nz;
    if (c == 1) return d > 0 ? device_element{1 + d, 1} : device_element{1, 1 - d};
    return d > 0 ? device_element{nz, nz - d} : device_element{nz + d, nz};
}

// The scattering ratios of contact c: self-energy over device Green's
// function at the same element, zero where that element is zero, all zero
// before the second inner pass or where the end point's functions vanish.
void kernels(work& w, int c, int iez, int ie) {
    const int p = c == 1 ? 1 : nc::nz, nr = w.nr;
    const bool on = !is_zero(gv::greenrt4(p, p, iez, ie)) && !is_zero(gv::greenlt4(p, p, iez, ie)) &&
                    gv::cycle_counter >= 2;
    for (int d = -nr; d <= nr; ++d) {
        w.taur(d, c) = w.taur2(d, c) = complex8{};
        if (!on) continue;
        const device_element x = kernel_element(c, d);
        const complex8 gr = gv::greenrt4(x.row, x.col, iez, ie), gl = gv::greenlt4(x.row, x.col, iez, ie);
        if (is_zero(gr) || is_zero(gl)) continue;
        const int q = std::min(x.row, x.col);
        w.taur(d, c) = gv::selfrt4(q, d, iez, ie) / gr;
        w.taur2(d, c) = gv::selflt4(q, d, iez, ie) / gl;
    }
}

// The settings that set the two models apart.
struct model {
    const char* routine;
    bool laser;
    std::array<double, 2>& drift;
};

// One energy pair of contact c (open lead): the ten passes, then the new
// boundary and lesser self-energies.
void contact_block(work& w, const model& md, int c, int iez, int ie, double voltage) {
    const int n = w.n, nr = w.nr, p = c == 1 ? 1 : nc::nz;
    const auto n2 = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const double e = gv::e_mappingv(ie), ez = gv::ez_mappingv(iez), delta = nc::delta;
    const double t = gv::kineticm(p, ie), ex = gv::ex_potentialv(p);
    const double u = ex - gv::potentialv(p);
    const double kd = at1(md.drift, c), mu = at1(pc::muv, c);
    // Above the band of the chain (Ez - u > 4t) the wave number is taken as
    // 1 per Angstrom, as in the other models.
    const double k = contact::lead_wave_number(ez, u, t, 1.0);
    const double shifted = e + t * delta * delta * kd * (kd - 2.0 * k);
    kernels(w, c, iez, ie);
    std::fill(w.lead_greenrm.begin(), w.lead_greenrm.end(), complex8{});
    std::fill(w.lead_greenlm.begin(), w.lead_greenlm.end(), complex8{});
    const complex8* old_br = contact::slice(contact::self_br, iez, ie, c);
    complex8* stored = contact::slice(contact::green_r, iez, ie, c);
    const double f_pass = functions::fermi(shifted, md.laser ? mu : mu + ex);
    auto a = w.m(w.leftm);
    auto gr = w.m(w.lead_greenrm), gl = w.m(w.lead_greenlm), sl = w.m(w.lead_selflm);
    for (int pass = 1; pass <= block_passes; ++pass) {
        std::fill(w.leftm.begin(), w.leftm.end(), complex8{});
        for (int i = 1; i <= n; ++i)
            a(i, i) = ez - 2.0 * t + w.poisson(i, c) - ex -
                      (md.laser ? (c == 1 ? gv::left_contact_potv(i) : gv::right_contact_potv(i)) : 0.0);
        for (int i = 1; i <= n - 1; ++i)
            a(i + 1, i) = a(i, i + 1) = t;
        // The block's scattering from the previous pass.
        for (int d = 1; d <= nr; ++d)
            for (int i = 1; i <= n - d; ++i)
                a(i + d, i) -= delta * w.taur(d, c) * gr(i + d, i);
        for (int d = -nr; d <= 0; ++d)
            for (int i = 1; i <= n + d; ++i)
                a(i, i - d) -= delta * w.taur(d, c) * gr(i, i - d);
        for (std::size_t x = 0; x < n2; ++x)
            w.leftm[x] -= delta * old_br[x];
        gv::coh_selfbrt3(iez, ie, c) = -t * std::exp(complex8(0.0, k * delta)) / delta;
        const lapack_int info = contact::solve_block(w);
        if (info != 0) {
            // The pass goes on with the stored block Green's function.
            contact::print_solve_failure(info);
            std::copy(stored, stored + n2, w.rightm.begin());
            std::copy(stored, stored + n2, w.lead_greenrm.begin());
            std::fill(w.lead_selflm.begin(), w.lead_selflm.end(), complex8{});
            continue;
        }
        for (complex8& x : w.rightm)
            x /= delta;
        std::copy(w.rightm.begin(), w.rightm.end(), stored);
        std::copy(w.rightm.begin(), w.rightm.end(), w.lead_greenrm.begin());
        std::fill(w.lead_selflm.begin(), w.lead_selflm.end(), complex8{});
        for (int d = -nr; d <= 0; ++d)
            for (int i = 1; i <= n + d; ++i)
                sl(i, i - d) = w.taur2(d, c) * gl(i, i - d);
        for (int d = 1; d <= nr; ++d)
            for (int i = 1; i <= n - d; ++i)
                sl(i + d, i) = w.taur2(d, c) * gl(i + d, i);
        // Injection from the rest of the chain.
        const matrix_view<const complex8> b(old_br, n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                sl(i, j) -= f_pass * (b(i, j) - std::conj(b(j, i)));
        // lead_greenlm = delta^2 g (s g^H).
        const complex8 one(1.0, 0.0), zero(0.0, 0.0), d2(delta * delta, 0.0);
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasConjTrans, n, n, n, &one, w.lead_selflm.data(), n,
                    w.lead_greenrm.data(), n, &zero, w.temp_ergm.data(), n);
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, &d2, w.lead_greenrm.data(), n,
                    w.temp_ergm.data(), n, &zero, w.lead_greenlm.data(), n);
    }
    contact::couplings(w, c, t, iez, ie);
    contact::boundary_self_energy(w, iez, ie, c);
    const complex8* s = contact::slice(contact::self_br, iez, ie, c);
    complex8* bl = contact::slice(contact::self_bl, iez, ie, c);
    const double f_contact = functions::fermi(shifted, mu + ex);
    if (md.laser) {
        contact::lesser_form(s, f_contact, bl, n);
    } else if (gv::heated_leadsl) {
        const double x = e + gv::potentialv(p) - ex - voltage;
        const double mu_l = ex + mu;
        const double cold = (1.0 - gv::heated_part) * functions::fermi(e, mu_l);
        if (x > 0.0)
            contact::lesser_form(s, gv::heated_part * functions::fermi(e - voltage, mu_l) + cold, bl, n);
        else
            contact::lesser_form(s, cold, bl, n, true);
    } else {
        const double p_out = c == 1 ? gv::left_contact_potv(1) : gv::right_contact_potv(n);
        contact::lesser_form(s, functions::fermi(shifted, mu + p_out), bl, n);
    }
    contact::lesser_form(s, f_contact, contact::slice(contact::contact_sl, iez, ie, c), n);
}

void indirect(const model& md, const char* banner, double voltage) {
    work w;
    contact::allocate(w, contact::kind::indirect);
    out::print({banner});
    if (gv::cycle_counter == 1) {
        md.drift = contact::refresh_drift(voltage, false);
        contact::append_drift(md.drift, md.routine);
    }
    contact::contact_potentials(w, false, md.routine);
    gv::contact_selflt5.fill(complex8{});
    contact::energy_pairs(contact::band_edge_open,
                          [&](int c, int iez, int ie) { contact_block(w, md, c, iez, ie, voltage); });
    contact::output_phase(w, ".dat", md.routine);
}

} // namespace

void get_indirect_bulk_contacts(double voltage) {
    indirect({"get_indirect_bulk_contacts", false, indirect_drift}, "indirect contacts!", voltage);
}

void get_laser_contacts(double voltage) {
    indirect({"get_laser_contacts", true, laser_drift}, "indirect laser contacts!", voltage);
}

} // namespace sq3::blocks
