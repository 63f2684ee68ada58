// What the NEGF contact models share: their work arrays, the set-up
// of drift vectors and contact-block potentials, the dense block solve and
// products, the coupling of a block to the next one, the lesser forms and
// the output phase with the contact spectrum. Internal to the models.
//
// Vocabulary: contact c = 1 (left, device end point p = 1) or 2 (right,
// p = nz); the block has c_nz points, indices from 1; `poissonm`(i, c) is
// the electrostatic potential (V) of block point i. Every block matrix is
// column-major c_nz x c_nz. Energies in eV, delta in Angstrom.
#pragma once

#include "common/one_based.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/matrix_view.hpp"

#include <array>
#include <complex>
#include <string>
#include <vector>

namespace sq3::blocks::contact {

using complex8 = std::complex<double>;

// Which groups of work arrays a model allocates.
enum class kind { bulk, indirect, periodic };

// The work arrays of one call, allocated on entry, reused for every energy
// pair and both contacts.
struct work {
    int n = 0;  // c_nz
    int nr = 0; // nr_dself
    std::vector<complex8> leftm, rightm, onem, tau1m, tau2m, ergm, temp_ergm, spectrumm;
    std::vector<double> poissonm; // (c_nz, 2)
    std::vector<lapack_int> ipivv;
    // The indirect models only: scattering ratios per offset -nr..nr and
    // contact, and the block's Green's functions and lesser self-energy.
    std::vector<complex8> taurm, taur2m, lead_greenrm, lead_greenlm, lead_selflm;

    matrix_view<complex8> m(std::vector<complex8>& v) { return {v.data(), n, n}; }
    double& poisson(int i, int c) { return at1(poissonm, i + (c - 1) * n); }
    complex8& taur(int d, int c) { return at1(taurm, d + nr + 1 + (c - 1) * (2 * nr + 1)); }
    complex8& taur2(int d, int c) { return at1(taur2m, d + nr + 1 + (c - 1) * (2 * nr + 1)); }
};

// Allocates the groups of `k` (a failure stops the run naming the group),
// clears the block matrices and sets onem to the identity.
void allocate(work& w, kind k);

// The contact directory of the NEGF output: greendirectoryc followed by
// greendirectorycontactc.
std::string contact_directory();

// "calculating the drift vector", then both drift vectors (1/Angstrom):
// the left one get_drift_momentum(1) + off_drift, the right one rescaled by
// doping and mass (`rescale_right`) or get_drift_momentum(2) + off_drift.
std::array<double, 2> refresh_drift(double voltage, bool rescale_right);
// One line each appended to "drift.dat" (left) and "drift2.dat" (right).
void append_drift(const std::array<double, 2>& drift, const char* routine);

// poissonm flat at the device's end potentials; with `extrapolate` and
// contact_poisson periodic, continued with the slope of each contact's
// quasi-periodic region (a region of one point stops the run naming it).
void contact_potentials(work& w, bool extrapolate, const char* routine);
// "left_contact_potential.dat" and "right_contact_potential.dat": one
// record each of -poissonm(i, c), i = 1..c_nz.
void write_contact_potentials(work& w, const char* routine);

// The device's retarded scattering self-energy that a lead copies for
// offset d (row minus column): at grid point 1 for the left lead, at
// nz - |d| for the right one.
complex8 lead_sigma(int c, int d, int iez, int ie);

// The first element of a (c_nz, c_nz) slice of a contact array.
complex8* slice(int which, int iez, int ie, int c);
enum : int { green_r = 0, self_br = 1, self_bl = 2, contact_sl = 3 };
// contact_greenrt5, contact_selflt5, selfbrt5 and selfblt5 of (iez, ie, c) zero.
void clear_pair(int iez, int ie, int c);

// Whether the lead of contact c is open at longitudinal energy Ez(iez): above
// the band edge ex_potentialv(p) - potentialv(p) of its end point (strictly).
bool band_edge_open(int c, int iez);

// The energy-pair loop of the models, ie outside and iez inside: a pair
// with E <= Ez is cleared for both contacts; for E > Ez each contact c
// whose lead `is_open`(c, iez) is computed by `lead`(c, iez, ie), the others
// are cleared; `after_energy`(ie) follows every total energy.
template <class Open, class Lead, class After> void energy_pairs(Open is_open, Lead lead, After after_energy);
template <class Open, class Lead> void energy_pairs(Open is_open, Lead lead) {
    energy_pairs(is_open, lead, [](int) {});
}

// rightm = onem, then leftm X = rightm by LU with partial pivoting; X in
// rightm, the factors in leftm. Returns LAPACK's info.
lapack_int solve_block(work& w);
// The two lines of a failed block solve.
void print_solve_failure(lapack_int info);

// tau1m and tau2m of contact c: the lead's band matrix between one block and
// the next, -delta Sigma(-+d) for d = 1..nr_dself, plus t in the corners
// tau1m(c_nz, 1) and tau2m(1, c_nz).
void couplings(work& w, int c, double t, int iez, int ie);
// selfbrt5(:, :, iez, ie, c) = tau2m rightm tau1m (left) or tau1m rightm
// tau2m (right), by two products.
void boundary_self_energy(work& w, int iez, int ie, int c);

// out(i, j) = -f (s(i, j) - conj(s(j, i))): the lesser form of a retarded
// self-energy; `elementwise` takes the conjugate without transposition.
void lesser_form(const complex8* s, double f, complex8* out, int n, bool elementwise = false);

// The output phase of four models: the debug tables of selfbrt5 (debug
// level above 3, with the extension `ext`) and the contact spectrum files.
void output_phase(work& w, const char* ext, const char* routine);

// The wave number (1/Angstrom) of the lead state at longitudinal energy Ez
// above the band edge u, acos(1 - (Ez - u) / (2t)) / delta; beyond the top
// of the band (Ez - u > 4t) `outside`.
double lead_wave_number(double ez, double u, double t, double outside);

// The contact arrays' sizes and grids live in the NEGF modules; the loop
// reads them through these two.
int energy_points();
int ez_points();
bool pair_open(int iez, int ie);

template <class Open, class Lead, class After>
void energy_pairs(Open is_open, Lead lead, After after_energy) {
    const int ne = energy_points(), nez = ez_points();
    for (int ie = 1; ie <= ne; ++ie) {
        for (int iez = 1; iez <= nez; ++iez) {
            if (!pair_open(iez, ie)) {
                clear_pair(iez, ie, 1);
                clear_pair(iez, ie, 2);
                continue;
            }
            for (int c = 1; c <= 2; ++c) {
                if (is_open(c, iez))
                    lead(c, iez, ie);
                else
                    clear_pair(iez, ie, c);
            }
        }
        after_energy(ie);
    }
}

} // namespace sq3::blocks::contact
