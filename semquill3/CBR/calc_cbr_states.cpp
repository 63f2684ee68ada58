#include "CBR/calc_cbr_states.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_data_files.hpp"
#include "CBR/lead_modes.hpp"
#include "CBR/setup_geometry.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sq3::calc_cbr_states_mod {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace qs = quantum_solutions;

// The single-band states of equation e of quantum region q for the CBR
// carrier; the count of eigenvalues asked for must be there.
const qs::sg_solution& states(int q, int e, int wanted, std::string_view routine) {
    const auto& carrier = qs::sgchargev[cc::cbr_chargec == "hl" ? 1u : 0u];
    const auto& sol = at1(at1(carrier.qcv, q).sgv, e);
    if (sol.num_ev < wanted || !sol.eigenvaluesv.allocated()) {
        out::print({"Error ", routine, ": quantum region no. ", q, " holds ", sol.num_ev,
                    " eigenstates of Schroedinger equation no. ", e, ", but the CBR uses ", wanted, "."});
        stop();
    }
    return sol;
}

// Wave function k of degeneracy index v at point p (k point 1).
double psi(const qs::sg_solution& sol, int p, int k, int v) {
    if (sol.psi_realm.allocated()) return sol.psi_realm(p, k, v, 1);
    return sol.psi_complexm(p, k, v, 1).real();
}

int common_modes(const cm::cbr_lead& l) {
    return l.num_modes_used.allocated() ? l.num_modes_used(1) : 0;
}

int eigenvectors_used() {
    return cc::num_eigenvectors_used.allocated() ? cc::num_eigenvectors_used(1) : 0;
}

// The modes of a lead from the states of its own quantum region. The region
// is two planes of points along the lead, so every transverse profile comes
// back in a second state with the same profile on the contact plane, excited
// between the planes (2t higher with finite differences), and the stored
// states interleave the two kinds. The lead modes are the transverse ones: in
// the order of the stored states (from the band edge on), each state whose
// contact values bring a new profile. Distinct transverse profiles are
// orthogonal on the cross-section, so a new one lies wholly outside the span
// of the profiles taken before and a repeat lies in it; a state with less
// than 1 % of its contact weight outside that span repeats a profile. Mode k
// takes the energy of its state and, as its shape, the part of the state's
// contact values outside that span. Where a new profile and the excited
// repeat of a lower one have the same energy (on a uniform grid when the
// profile energies differ by 2t), the solver returns any mixture of the two
// states; the part outside the span is the new profile alone. A region with
// fewer than m distinct profiles stops the run.
void lead_cluster_modes(cm::cbr_lead& l, int lead, int s, int e, int v, int m) {
    const auto& sol = states(l.lead_qr_num, e, m, "MapLeadModesToCBR");
    const int nc = l.num_contact_points;
    const int region_points = gitter::dim_qrv(l.lead_qr_num);
    std::vector<double> profile(static_cast<std::size_t>(nc));
    std::vector<std::vector<double>> basis; // orthonormal span of the profiles taken
    basis.reserve(static_cast<std::size_t>(m));
    int taken = 0;
    for (int k = 1; k <= sol.num_ev && taken < m; ++k) {
        double weight = 0.0, region = 0.0;
        for (int c = 1; c <= nc; ++c) {
            at1(profile, c) = psi(sol, l.contact_to_leadv(c), k, v);
            weight += at1(profile, c) * at1(profile, c);
        }
        for (int p = 1; p <= region_points; ++p)
            region += psi(sol, p, k, v) * psi(sol, p, k, v);
        // A state that vanishes on the contact plane carries no profile.
        if (!(weight > 1e-12 * region)) continue;
        std::vector<double> rest = profile;
        for (const auto& b : basis) {
            double overlap = 0.0;
            for (int c = 1; c <= nc; ++c)
                overlap += at1(b, c) * at1(profile, c);
            for (int c = 1; c <= nc; ++c)
                at1(rest, c) -= overlap * at1(b, c);
        }
        double outside = 0.0;
        for (double x : rest)
            outside += x * x;
        if (!(outside > 1e-2 * weight)) continue;
        const double h = std::sqrt(outside);
        for (double& x : rest)
            x /= h;
        basis.push_back(std::move(rest));
        ++taken;
        l.mode_energiesm(taken, s) = sol.eigenvaluesv(k, v, 1);
        for (int c = 1; c <= nc; ++c)
            l.lead_modesm(taken, c) = at1(basis.back(), c);
    }
    if (taken < m) {
        const std::string region = std::to_string(l.lead_qr_num);
        out::text("Error MapLeadModesToCBR: lead no. " + std::to_string(lead) + ": quantum region no. " +
                  region + " holds " + std::to_string(taken) + " distinct transverse modes in its " +
                  std::to_string(sol.num_ev) + " eigenstates of Schroedinger equation no. " +
                  std::to_string(e) + ", but num-modes-per-lead = " + std::to_string(m) + ".");
        out::text("The states of a lead region of two planes repeat each transverse profile, excited between "
                  "the planes:");
        out::text("raise number-of-eigenvalues-per-band of quantum region no. " + region +
                  " or lower num-modes-per-lead.");
        stop();
    }
}

[[noreturn]] void unknown_option() {
    out::print({"Error MapLeadModesToCBR: CBR_LeadModesC ill-defined. CBR_LeadModesC = ",
                mod_lead_modes::option30()});
    stop();
}

} // namespace

void mapeigenfunctionstocbr(int s) {
    const int n = eigenvectors_used();
    if (n <= 0) return;
    const auto [e, v] = allocate_cbr_mod::getschroedingerinfo(s);
    const auto& sol = states(cc::main_qr_num, e, n, "MapEigenfunctionsToCBR");
    const int points = cm::devicegridpoints;
    const int dim = module_common_masks::domain_dimension;
    const double f = dim == 1 ? 0.1 : (dim == 2 ? 0.01 : 0.001);
    const char* unit = dim == 1 ? "[nm]" : (dim == 2 ? "[nm]^2" : "[nm]^3");
    for (int k = 1; k <= n; ++k) {
        cm::main_eigenvaluesm(k, s) = sol.eigenvaluesv(k, v, 1);
        double sum = 0.0;
        for (int p = 1; p <= points; ++p) {
            const double x = psi(sol, p, k, v);
            cm::main_eigenvectorsm(p, k, s) = x;
            sum += x * x;
        }
        const double h = std::sqrt(sum);
        if (k <= 9)
            out::write(
                "(A,I4,A,F12.8,A,F12.8,A,A)",
                {" num_ev = ", k, ": norm = ", h, ", grid spacing (area/volume) = ", f / (h * h), " ", unit});
        if (h > 0.0)
            for (int p = 1; p <= points; ++p)
                cm::main_eigenvectorsm(p, k, s) /= h;
    }
}

void mapleadmodestocbr(int s) {
    const auto [e, v] = allocate_cbr_mod::getschroedingerinfo(s);
    const int dim = module_common_masks::domain_dimension;
    const std::string& option = cc::cbr_leadmodesc;
    const bool own_cluster = option == "semquill3-quantum-cluster";
    const bool hamiltonian = option == "CBR-lead-Hamiltonian" || option == "CBR-quantum-cluster";
    for (int lead = 1; lead <= cc::num_leads; ++lead) {
        auto& l = cm::lead(lead);
        const int m = common_modes(l);
        const int nc = l.num_contact_points;
        if (dim == 1) {
            l.mode_energiesm(1, s) = l.lead_potentialm(1, s);
            out::write("(A,I2,A,en18.8,A)",
                       {" Lead ", lead, ": Band edge = ", l.mode_energiesm(1, s), " [eV]"});
            for (int c = 1; c <= nc; ++c)
                l.lead_modesm(1, c) = 1.0;
        } else if (own_cluster) {
            lead_cluster_modes(l, lead, s, e, v, m);
        } else if (hamiltonian) {
            std::vector<double> energies(static_cast<std::size_t>(m));
            mod_lead_modes::calc_lead_modes(dim - 1, lead, s, m, energies, l.lead_modesm);
            for (int k = 1; k <= m; ++k)
                l.mode_energiesm(k, s) = at1(energies, k);
        } else {
            unknown_option();
        }
        for (int k = 1; k <= m; ++k) {
            double sum = 0.0;
            for (int c = 1; c <= nc; ++c)
                sum += l.lead_modesm(k, c) * l.lead_modesm(k, c);
            if (sum > 0.0) {
                const double h = std::sqrt(sum);
                for (int c = 1; c <= nc; ++c)
                    l.lead_modesm(k, c) /= h;
            }
        }
        out::line(" CBR: Check normalization of lead modes. They have been normalized to 1, i.e. they are "
                  "dimensionless.");
        if (own_cluster) {
            // A line has no cross-section: its single mode has nothing to write.
            if (dim > 1) {
                std::vector<double> energies(static_cast<std::size_t>(m));
                for (int k = 1; k <= m; ++k)
                    at1(energies, k) = l.mode_energiesm(k, s);
                mod_lead_modes::writeleadmodes(dim - 1, s, lead, m,
                                               control_output::sg_complex_wavefunctions_outl, energies,
                                               l.lead_modesm);
            }
        } else if (!hamiltonian) {
            unknown_option();
        }
    }
}

void projectstates_ontoleadmodes(int s) {
    const int n = eigenvectors_used();
    for (int lead = 1; lead <= cc::num_leads; ++lead) {
        auto& l = cm::lead(lead);
        const int m = common_modes(l);
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= m; ++k) {
                double sum = 0.0;
                for (int c = 1; c <= l.num_contact_points; ++c)
                    sum += l.lead_modesm(k, c) * cm::main_eigenvectorsm(l.contact_to_devicev(c), j, s);
                l.projectionsm(k, j, s) = sum;
            }
    }
}

void calc_cbr_states(std::span<const double> potential, std::optional<int> data_set) {
    if (cc::read_in_cbr_statesl) {
        read_cbr_data(data_set);
    } else {
        setup_geometry(potential);
        out::line("CBR method: Calculating eigenstates...");
        mod_calculate_eigenstates::calculate_eigenstates(potential);
        for (int s = 1; s <= cm::total_num_sg; ++s) {
            mapeigenfunctionstocbr(s);
            mapleadmodestocbr(s);
            out::line("Project eigenfunctions onto lead modes.");
            projectstates_ontoleadmodes(s);
        }
        save_cbr_data(data_set);
    }
    for (auto& l : cm::cbr_leadv)
        if (l.lead_modesm.allocated()) l.lead_modesm.deallocate();
}

} // namespace sq3::calc_cbr_states_mod
