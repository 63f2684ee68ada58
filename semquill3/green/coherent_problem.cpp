/*
 * Sets up the scattering-free part of the device problem for every pair of total energy and
 * longitudinal energy. A call first fixes the drift momenta of the two leads, then fills the
 * boundary self-energies from the analytic solution of a semi-infinite chain, with the lesser part
 * weighted by the lead's occupation, and finally the three diagonals of E - H. Results go to the
 * global arrays; the retarded lead terms are also copied to coh_selfbrt3, which survives calls
 * that skip the leads.
 */
#include "green/coherent_problem.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "green/drift_momentum.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "numerical_library/farray.hpp"

#include <cmath>
#include <complex>
#include <string>

namespace sq3::subroutines {

// Element 1 is the left lead, element 2 the right; each coherent_problem call sets both afresh.
std::array<double, 2> drift_momentumv{};

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

void reset() {
    drift_momentumv = {};
}
const run_state::registrar registered{reset};

// The boundary self-energy (times delta) of a semi-infinite chain with
// hopping t and band bottom u at the longitudinal energy ez, and the wave
// number of the propagating state (0 for an evanescent one).
struct lead_term {
    complex8 sigma;
    double wave_number = 0.0;
    bool propagating = false;
};

// For ez above u the chain obeys ez = u + 2t(1 - cos theta), with theta the phase per grid step.
// Example: ez - u = t gives c = 0.5 and theta = pi/3, hence a wave number of pi/3 over delta.
lead_term lead(double t, double u, double ez) {
    lead_term r;
    if (ez > u) {
        const double c = 1.0 - (ez - u) * 0.5 / t;
        const double theta = std::fabs(c) > 1.0 ? 0.0 : std::acos(c);
        r.wave_number = theta / nc::delta;
        r.sigma = -t * std::exp(complex8(0.0, theta)) / nc::delta;
        r.propagating = true;
    } else {
        const double c = 1.0 + (ez - u) * 0.5 / t;
        const double phi = std::fabs(c) > 1.0 ? 0.0 : std::acos(c);
        r.sigma = -t * std::exp(-phi) / nc::delta;
    }
    return r;
}

// The occupation of a lead at total energy e: the Fermi function of the
// energy seen from the drift-shifted Fermi sphere, or with heated leads the
// mixture of the cold and the heated distribution.
struct occupation_of {
    double mu_cold, mu_heated, potential, band_edge;
};

// Without heated leads only shifted and mu_cold count. With them shifted is ignored: for
// heated_part = 0.2 the result is 0.8 of the Fermi function at e, plus 0.2 of the one at e -
// voltage if that energy still lies above the band bottom.
double occupation(const occupation_of& o, double e, double shifted, double voltage) {
    if (!gv::heated_leadsl) return functions::fermi(shifted, o.mu_cold);
    double f = (1.0 - gv::heated_part) * functions::fermi(e, o.mu_heated);
    if (e + o.potential - o.band_edge - voltage > 0.0)
        f += gv::heated_part * functions::fermi(e - voltage, o.mu_heated);
    return f;
}

void append_drift(const char* name, double value) {
    result_stream f =
        negf_files::append_file(gv::greendirectoryc + gv::greendirectorycontactc + name, "coherent_problem");
    negf_files::write_row(f, {value});
}

// Both momenta stay zero when no average current flows or the input asks for zero drift; the files
// get a line either way, so they keep one entry per call.
void drift_momenta(double voltage) {
    drift_momentumv = {};
    if (gv::aver_current != 0.0 && !gv::zero_driftvector_in_contactsl) {
        out::print({" Determine drift momentum... (zero-drift = no)"});
        at1(drift_momentumv, 1) = functions::get_drift_momentum(1, voltage) + gv::off_drift;
        at1(drift_momentumv, 2) = rescaled_right_drift(voltage);
    }
    const double d1 = at1(drift_momentumv, 1), d2 = at1(drift_momentumv, 2);
    out::print({"optional shift of the Fermi sphere in z-direction: "});
    out::print({"drift_momentumV(left  contact) = ", d1});
    out::print({"drift_momentumV(right contact) = ", d2});
    append_drift("drift.dat", d1);
    append_drift("drift2.dat", d2);
    out::print({"Writing 'drift_momentumV' of left and right contacts to files"});
    out::print({std::string(" - ") + gv::greendirectorycontactc + "drift.dat  (left  contact)"});
    out::print({std::string(" - ") + gv::greendirectorycontactc + "drift2.dat (right contact)"});
}

} // namespace

// Scales the momentum by the doping and mass ratios of the two ends: with equal masses and twice
// the doping on the left, it doubles before off_drift is added. Zero doping at the right end would
// divide by zero, so it returns plain zero, without off_drift.
double rescaled_right_drift(double voltage) {
    const int nz = nc::nz;
    if (gv::dopingv(nz) == 0.0) {
        out::print({" "});
        out::print({"error: cannot determine the drift vector in the right lead"});
        out::print({"finite doping close to right lead required"});
        out::print({"setting drift vector in right lead to zero"});
        out::print({" "});
        return 0.0;
    }
    return functions::get_drift_momentum(2, voltage) * gv::dopingv(1) / gv::dopingv(nz) * gv::massv(nz) /
               gv::massv(1) +
           gv::off_drift;
}

void coherent_problem(double voltage) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne, c = nc::c_nz;
    const double delta2 = nc::delta * nc::delta;
    const auto& m = gv::non_par_massm;
    array2<double> mass_pm({nz, ne}), mass_mm({nz, ne});
    for (int i = 1; i <= ne; ++i)
        for (int z = 1; z <= nz; ++z) {
            // The end points lack one neighbour, so they use their own mass on both sides.
            const bool inner = z >= 2 && z <= nz - 1;
            mass_pm(z, i) = inner ? 0.5 * (m(z, i) + m(z + 1, i)) : m(z, i);
            mass_mm(z, i) = inner ? 0.5 * (m(z - 1, i) + m(z, i)) : m(z, i);
        }
    // Clearing matters because the loop skips pairs with e <= ez and writes no lesser term for
    // evanescent states; those entries must read zero.
    for (auto* a : {&gv::selfbrt5, &gv::selfblt5})
        a->fill(complex8{});
    for (auto* a : {&gv::g0_diagt3, &gv::g0_upt3, &gv::g0_downt3})
        a->fill(complex8{});

    drift_momenta(voltage);
    const double d1 = at1(drift_momentumv, 1), d2 = at1(drift_momentumv, 2);

    // With contact type 'P' the leads are computed only while poisson_counter is at most 1; later
    // calls leave both boundary self-energies at zero here.
    const bool leads = !(gv::poisson_counter > 1 && gv::contact_typec == 'P');
    const double u_left = gv::left_contact_potv(1) - gv::potentialv(1);
    const double u_right = gv::right_contact_potv(c) - gv::potentialv(nz);
    // Below the higher of the two band bottoms a state is open to at most one lead, and its
    // occupation is taken at the unshifted energy.
    const double u_max = std::max(u_left, u_right);
    const occupation_of left{at1(pc::muv, 1) + gv::left_contact_potv(1),
                             at1(pc::muv, 1) + gv::ex_potentialv(1), gv::potentialv(1), gv::ex_potentialv(1)};
    const occupation_of right{at1(pc::muv, 2) + gv::right_contact_potv(c),
                              at1(pc::muv, 2) + gv::ex_potentialv(nz), gv::potentialv(nz),
                              gv::ex_potentialv(nz)};
    const double t0 = 0.067 * pc::kinetic;
    bool any_state = false;
    for (int i = 1; i <= ne; ++i) {
        const double e = gv::e_mappingv(i);
        for (int j = 1; j <= nez; ++j) {
            const double ez = gv::ez_mappingv(j);
            if (e <= ez) continue;
            // Squared in-plane wave number, set by the coupling of the left end and conserved
            // across the device; the skip above keeps it positive for a positive coupling.
            const double k2 = (e - ez) / (gv::kineticm(1, i) * delta2);
            if (leads) {
                any_state = true;
                const double tl = gv::kineticm(1, i);
                const lead_term l = lead(tl, u_left, ez);
                gv::selfbrt5(1, 1, j, i, 1) = l.sigma;
                if (l.propagating) {
                    // The added term equals tl * delta2 * ((k - d1)^2 - k^2), the kinetic energy
                    // relative to the displaced sphere: k = 3 and d1 = 1 give 4 - 9 = -5 times tl
                    // * delta2.
                    const double shifted = ez > u_max ? e + tl * delta2 * d1 * (d1 - 2.0 * l.wave_number) : e;
                    const double f = occupation(left, e, shifted, voltage);
                    // This is -2i f Im(sigma). The chain couples to a single end point, so only
                    // element (1, 1) is filled on the left and (c, c) on the right.
                    gv::selfblt5(1, 1, j, i, 1) = -f * (l.sigma - std::conj(l.sigma));
                }
                const double tr = gv::kineticm(nz, i);
                // The right lead sees e less the in-plane energy rescaled to its own coupling: e =
                // 0.10, ez = 0.04 and tr = tl / 2 leave 0.10 - 0.03 = 0.07.
                const lead_term r = lead(tr, u_right, e - k2 * tr * delta2);
                gv::selfbrt5(c, c, j, i, 2) = r.sigma;
                if (r.propagating) {
                    const double shifted = ez > u_max ? e + tr * delta2 * d2 * (d2 - 2.0 * r.wave_number) : e;
                    const double f = occupation(right, e, shifted, voltage);
                    gv::selfblt5(c, c, j, i, 2) = -f * (r.sigma - std::conj(r.sigma));
                }
            }
            // Diagonal of E - H with the kinetic terms only; no potential enters here. The last
            // term is the in-plane energy with the local coupling, so it varies along the device
            // although k2 does not.
            for (int z = 1; z <= nz; ++z)
                gv::g0_diagt3(z, j, i) =
                    e - t0 * (1.0 / mass_pm(z, i) + 1.0 / mass_mm(z, i)) - k2 * delta2 * gv::kineticm(z, i);
            for (int z = 1; z <= nz - 1; ++z) {
                // Positive because it belongs to E - H; equal masses m reduce it to t0 / m.
                const double hop = 2.0 * t0 / (m(z, i) + m(z + 1, i));
                gv::g0_upt3(z, j, i) = hop;
                gv::g0_downt3(z, j, i) = hop;
            }
        }
    }
    // The coherent lead self-energies are kept for the passes that do not
    // compute them (periodic contacts after the first Poisson step).
    if (any_state)
        for (int i = 1; i <= ne; ++i)
            for (int j = 1; j <= nez; ++j) {
                // Pairs skipped above are copied as zeros.
                gv::coh_selfbrt3(j, i, 1) = gv::selfbrt5(1, 1, j, i, 1);
                gv::coh_selfbrt3(j, i, 2) = gv::selfbrt5(c, c, j, i, 2);
            }
    out::print({"... coherent Hamiltonian finished."});
}

} // namespace sq3::subroutines
