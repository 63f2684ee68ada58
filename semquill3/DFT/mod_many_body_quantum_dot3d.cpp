/*
 * Computes the ground-state energy of electrons and holes confined in a quantum dot, either for
 * given numbers of spin-up and spin-down carriers with exchange and correlation, or for one
 * electron-hole pair bound by its Coulomb attraction. Both calculations first obtain the potential
 * of the background charges and the applied field and solve the carrier states in it. They then
 * either add the interaction energy once, or cycle from states to densities to potentials to
 * energy until the relative energy change drops below cn::excitonresidual or cn::excitoniterations
 * passes are used up. Poisson solves that miss their tolerance are counted and reported in the
 * result, not treated as fatal.
 */
#include "DFT/mod_many_body_quantum_dot3d.hpp"

#include "DFT/mod_dft_auxiliary_routines.hpp"
#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "DFT/xc_functionals.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <fstream>
#include <numeric>
#include <set>
#include <vector>

namespace sq3::mod_many_body_quantum_dot3d {

namespace g = gitter;
namespace aux = mod_dft_auxiliary_routines;
namespace lp = mod_dft_linear_poisson3d;
namespace si = mod_dft_spin_interpolation;
namespace cn = control_numeric;

namespace {

// The carrier masses (m0) of the correlation functional, the same for every
// material of the dot.
constexpr double electron_mass = 0.1;
constexpr double hole_mass = 0.5;

// Files of this run that were created already: later lines are appended.
std::set<std::string> created_files;
// Forgetting the paths makes the next append_numbers call on each file truncate it again instead
// of adding to it.
void reset() {
    created_files.clear();
}
const run_state::registrar registered{reset};

// Appends one line of numbers, each as one blank and an E14.6 field.
void append_numbers(const char* name, std::initializer_list<double> values) {
    const std::string path = directoryfileexist::getglobaldirectoryname(name);
    // insert().second is true only for a path not yet in the set, so the first line written to a
    // file discards its old content and later lines extend it. The key is the full path, so the
    // same name in another output directory counts as a new file.
    const bool first = created_files.insert(path).second;
    result_stream f(directoryfileexist::native_path(path), first ? std::ios::trunc : std::ios::app);
    if (!f) {
        out::line(std::string("Error many-body dot: Could not open the file ") + path);
        stop();
    }
    std::string line;
    for (double v : values)
        line += out::sformat("(1X,E14.6)", {v});
    f << line << '\n';
    if (!f) {
        out::line(std::string("Error many-body dot: Could not write the file ") + path);
        stop();
    }
}

// The magnitude is used so that the sign of a charge density is set where the density is formed,
// whatever sign the constant carries. Dividing by it also turns energies into eV: a potential in V
// times a density in As/m^3, integrated over m^3, is in joules.
double q_abs() {
    return std::abs(mod_physical_constants::electron_charge);
}

array1<double> grid_vector() {
    return array1<double>({g::lengvecv}, 0.0);
}

// The model names of entry 1 of the quantum-model table, for messages.
std::string model_names(const array2<std::string>& list, int columns) {
    std::string s;
    if (!list.allocated()) return "(none)";
    for (int c = 1; c <= std::min(columns, list.extent(2)); ++c)
        for (int r = 1; r <= list.extent(1); ++r)
            s += (s.empty() ? "" : " ") + list(r, c);
    return s.empty() ? "(none)" : s;
}

// Every name of the first `columns` columns (as far as the list has them) equals `name`.
bool all_equal(const array2<std::string>& list, int columns, std::string_view name) {
    // A list that is not allocated, or has no entries, agrees with every name. A rule is therefore
    // decided by the other carrier's list alone in that case, and with both lists absent the first
    // rule wins.
    if (!list.allocated()) return true;
    for (int c = 1; c <= std::min(columns, list.extent(2)); ++c)
        for (int r = 1; r <= list.extent(1); ++r)
            if (list(r, c) != name) return false;
    return true;
}

// One row pairs the required electron and hole models with the solver mode they lead to.
// hole_columns limits how far the hole list is read; names in later columns have no influence on
// the match.
struct model_rule {
    const char* mode;
    const char* electrons; // every name of electron column 1
    const char* holes;     // every name of the hole columns read
    int hole_columns;
};

// The eigen-solver model of the dot from entry 1 of the table: the first
// rule that holds. No rule holding stops with the names that were found.
std::string choose_model(const model_rule (&rules)[4], const char* routine) {
    // front() needs a non-empty table, which both callers check before they come here.
    const auto& entry = quantum_models::def_quantum_modelsm.front();
    for (const auto& r : rules)
        if (all_equal(entry.treat_elc, 1, r.electrons) && all_equal(entry.treat_hlc, r.hole_columns, r.holes))
            return r.mode;
    out::line(std::string("Error ") + routine +
              ": The quantum models of quantum cluster 1 fit no eigen-solver model of the dot.");
    out::line("  electron models (column 1): " + model_names(entry.treat_elc, 1));
    out::line("  hole models (columns 1 to 3): " + model_names(entry.treat_hlc, 3));
    out::line(
        "  Allowed: electrons sg_1b with holes sg_1b, kp_4b or kp_6b; electrons kp_8b with holes kp_8b.");
    stop();
}

// The potential of a fixed charge density (mode "rh") or of the background
// charges and the field (mode "bg"), counting solves that did not converge.
void poisson(array1<double>& phi, std::string_view mode, const array1<double>* rho, const field_vector* field,
             int& unconverged) {
    // The choice hangs on rho alone: with a null rho, field is dereferenced and must point to a
    // field. On a non-zero status phi holds the last iterate, and the calculation goes on with it.
    const int info = rho ? lp::dft_linear_poisson3d(phi.flat(), mode, rho->flat())
                         : lp::dft_linear_poisson3d(phi.flat(), mode, {}, *field);
    if (info != 0) ++unconverged;
}

double sum_of(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

void print_energy_report(double e_total, double e_single, double e_binding) {
    out::print({"*** Total energy:                  ", e_total});
    out::print({"*** Energy of one-particle states: ", e_single});
    out::print({"*** Total binding energy:          ", e_binding});
}

// One species of the Kohn-Sham calculation.
struct species {
    int count = 0;
    const char* carrier = "el";
    double mass = electron_mass;
    std::vector<double> ev, ev_ext;
    array2<double> psi_sq;
    array1<double> phi, phi_old, n, v_x, v_c, v_x_old, v_c_old;
};

// The working state of one Kohn-Sham calculation, shared by its steps.
class kohn_sham {
  public:
    // Index order is fixed: 0 and 1 are electrons up and down, 2 and 3 holes up and down, and
    // tests such as s < 2 elsewhere rely on it. Negative counts become 0. Every phi starts at
    // zero, so the first solve sees the external potential only, and the zeroed old potentials are
    // what the first mixing step blends with.
    kohn_sham(int num_qc, const std::array<int, 4>& counts, double damping)
        : num_qc_(num_qc), damping_(damping) {
        for (int s = 0; s < 4; ++s) {
            species& sp = sp_[static_cast<std::size_t>(s)];
            sp.count = std::max(counts[static_cast<std::size_t>(s)], 0);
            sp.carrier = s < 2 ? "el" : "hl";
            sp.mass = s < 2 ? electron_mass : hole_mass;
            sp.ev.assign(static_cast<std::size_t>(sp.count), 0.0);
            sp.psi_sq.allocate({sp.count, g::dim_qrv(num_qc)}, 0.0);
            for (auto* v : {&sp.phi, &sp.phi_old, &sp.n, &sp.v_x, &sp.v_c, &sp.v_x_old, &sp.v_c_old})
                *v = grid_vector();
        }
        for (auto* v : {&rho_el_, &rho_hl_, &v_hartree_, &v_hartree_old_, &phi_ext_, &phi_exciton_})
            *v = grid_vector();
    }

    std::string modec = "     ";
    int unconverged = 0;

    species& el_up() { return sp_[0]; }
    species& el_down() { return sp_[1]; }
    species& hl_up() { return sp_[2]; }
    species& hl_down() { return sp_[3]; }
    bool electrons() const { return sp_[0].count >= 1 || sp_[1].count >= 1; }
    bool holes() const { return sp_[2].count >= 1 || sp_[3].count >= 1; }

    void external_potential(const field_vector& field) {
        poisson(phi_ext_, "bg", nullptr, &field, unconverged);
        // The copy into potentials::phiv publishes the external potential to the rest of the
        // program. The interaction potentials of the later steps stay inside this object.
        phi_exciton_ = phi_ext_;
        for (int a = 1; a <= g::lengvecv; ++a)
            potentials::phiv(a) = phi_ext_(a);
    }

    // Solves each occupied species in the external potential plus its own phi, then builds the
    // charge densities from the new particle densities. phi_exciton_ is only a work array,
    // refilled for each species. An empty species gets zero density, and its eigenvalue list has
    // length 0, so it adds nothing to charges or energies.
    void solve_kohn_sham() {
        for (auto& sp : sp_) {
            if (sp.count < 1) {
                sp.n.fill(0.0);
                continue;
            }
            for (int a = 1; a <= g::lengvecv; ++a)
                phi_exciton_(a) = sp.phi(a) + phi_ext_(a);
            aux::solve_eigenvalue_problem(num_qc_, phi_exciton_.flat(), sp.carrier, sp.count, modec,
                                          sp.psi_sq, sp.ev, "LSD");
            aux::get_density(1, num_qc_, sp.count, sp.psi_sq, sp.n);
        }
        const double q = q_abs();
        for (int a = 1; a <= g::lengvecv; ++a) {
            // Electron charge is negative and hole charge positive, so the sum of the two Hartree
            // potentials contains the attraction between the carriers as well as the repulsion
            // within each kind.
            rho_el_(a) = -q * (el_up().n(a) + el_down().n(a));
            rho_hl_(a) = q * (hl_up().n(a) + hl_down().n(a));
        }
    }

    // The Hartree potentials of the electrons (into el_up().phi) and of the
    // holes (into hl_up().phi), and their sum.
    void hartree() {
        // A carrier kind without particles has no charge, so its potential is set to zero without
        // a Poisson solve. Clearing it matters, since phi may still hold a potential from an
        // earlier step.
        if (electrons())
            poisson(el_up().phi, "rh", &rho_el_, nullptr, unconverged);
        else
            el_up().phi.fill(0.0);
        if (holes())
            poisson(hl_up().phi, "rh", &rho_hl_, nullptr, unconverged);
        else
            hl_up().phi.fill(0.0);
        for (int a = 1; a <= g::lengvecv; ++a)
            v_hartree_(a) = el_up().phi(a) + hl_up().phi(a);
    }

    // Builds the potentials for the next solve_kohn_sham from the current densities. hartree()
    // overwrites phi of both spin-up species, so its sum must be saved in v_hartree_ before the
    // last loop stores the full interaction potential into the same arrays.
    void get_potentials_lsd() {
        hartree();
        // Each species' potentials from both spin densities of its carrier;
        // an empty species keeps zero ones. All exchange first, then all
        // correlation.
        const auto per_species = [this](array1<double> species::*field, auto&& compute) {
            for (int s = 0; s < 4; ++s) {
                species& sp = sp_[static_cast<std::size_t>(s)];
                if (sp.count < 1) {
                    (sp.*field).fill(0.0);
                    continue;
                }
                // Picks the up and down densities of the carrier that s belongs to, and the spin
                // sign. For s = 3, a spin-down hole, that gives densities 2 and 3 and sigma = -1;
                // for s = 0, densities 0 and 1 and sigma = 1.
                compute(sp_[s < 2 ? 0u : 2u].n, sp_[s < 2 ? 1u : 3u].n, s % 2 == 0 ? 1 : -1, sp);
            }
        };
        per_species(&species::v_x,
                    [](const array1<double>& up, const array1<double>& down, int sigma, species& sp) {
                        si::get_v_xc_ex_interpolated(up, down, sigma, sp.v_x);
                    });
        per_species(&species::v_c,
                    [](const array1<double>& up, const array1<double>& down, int sigma, species& sp) {
                        si::get_v_xc_co_interpolated(up, down, sigma, sp.mass, sp.v_c);
                    });
        const double d = damping_;
        // Linear mixing that damps oscillation between passes: d is the share of the previous
        // mixed potential. With d = 0.3, an old value of 2 and a new one of 1 give 0.6 + 0.7 =
        // 1.3, which also becomes the old value of the next call. d = 0 takes the new potential
        // unchanged, d = 1 never leaves the old one.
        const auto mix = [d](array1<double>& x, array1<double>& old) {
            for (int a = 1; a <= g::lengvecv; ++a) {
                x(a) = d * old(a) + (1.0 - d) * x(a);
                old(a) = x(a);
            }
        };
        mix(v_hartree_, v_hartree_old_);
        for (auto& sp : sp_)
            mix(sp.v_x, sp.v_x_old);
        for (auto& sp : sp_)
            mix(sp.v_c, sp.v_c_old);
        // Exchange and correlation lower an electron's potential energy,
        // that is raise its potential; for holes the other way round.
        for (int s = 0; s < 4; ++s) {
            species& sp = sp_[static_cast<std::size_t>(s)];
            // For v_x = -0.05 this adds +0.05 to the potential of an electron and -0.05 to that of
            // a hole.
            const double sign = s < 2 ? -1.0 : 1.0;
            for (int a = 1; a <= g::lengvecv; ++a)
                sp.phi(a) = v_hartree_(a) + sign * sp.v_x(a) + sign * sp.v_c(a);
        }
    }

    // Hole eigenvalues lie on the electron energy scale and are therefore subtracted. One electron
    // at 1.2 and one hole at -0.3 give 1.5. With external set, the sum uses the eigenvalues saved
    // by keep_external_eigenvalues, which form the reference for the binding energy.
    double single_particle(bool external) const {
        const auto ev = [external](const species& sp) { return sum_of(external ? sp.ev_ext : sp.ev); };
        return ev(sp_[0]) + ev(sp_[1]) - ev(sp_[2]) - ev(sp_[3]);
    }

    // Must run after the first solve_kohn_sham and before the second, because only the first one
    // is done with zero interaction potentials and the next one overwrites ev.
    void keep_external_eigenvalues() {
        for (auto& sp : sp_)
            sp.ev_ext = sp.ev;
    }

    // The factor 0.5 is there because the potential already comes from the same charges, so the
    // integral meets every pair twice. v_hartree_ is the sum over both carrier kinds, and the
    // electron-hole attraction therefore enters with half its value from each side. The division
    // by q gives eV.
    double hartree_energy() const {
        double i_el = 0.0, i_hl = 0.0;
        if (electrons()) i_el = aux::calc_integral(v_hartree_.flat(), rho_el_.flat());
        if (holes()) i_hl = aux::calc_integral(v_hartree_.flat(), rho_hl_.flat());
        return (0.5 * i_el + 0.5 * i_hl) / q_abs();
    }

    // Evaluated from the densities alone, not from v_x. It can therefore be used in the
    // perturbative calculation, where the exchange potentials are never computed.
    double exchange_energy() const {
        double e = 0.0, t = 0.0;
        if (electrons()) {
            si::get_e_xc_ex_interpolated(sp_[0].n, sp_[1].n, t);
            e += t;
        }
        if (holes()) {
            si::get_e_xc_ex_interpolated(sp_[2].n, sp_[3].n, t);
            e += t;
        }
        return e;
    }

    double correlation_energy() const {
        double e = 0.0, t = 0.0;
        if (electrons()) {
            si::get_e_xc_co_interpolated(sp_[0].n, sp_[1].n, electron_mass, t);
            e += t;
        }
        if (holes()) {
            si::get_e_xc_co_interpolated(sp_[2].n, sp_[3].n, hole_mass, t);
            e += t;
        }
        return e;
    }

    // The eigenvalue sum contains the interaction through the potentials, which counts the Hartree
    // energy twice and holds integrals of v_x and v_c in place of the true exchange and
    // correlation energies. One Hartree energy and both integrals are taken off and e_x + e_c
    // added. With a Hartree energy of 0.02, a self-consistent sum holds 0.04 of it and 0.02
    // remains. The v n integrals need no division by q, as n counts particles, not charge. Each
    // call also appends a line to the energy log.
    double get_total_energy_lsd() const {
        const double e_single = single_particle(false);
        const double e_h = hartree_energy();
        double int_vx_n = 0.0, int_vc_n = 0.0;
        for (const auto& sp : sp_)
            if (sp.count >= 1) int_vx_n += aux::calc_integral(sp.v_x.flat(), sp.n.flat());
        for (const auto& sp : sp_)
            if (sp.count >= 1) int_vc_n += aux::calc_integral(sp.v_c.flat(), sp.n.flat());
        const double e_x = exchange_energy(), e_c = correlation_energy();
        append_numbers(energy_log_name, {e_single, e_h, int_vx_n, int_vc_n, e_x, e_c});
        const std::string stars(66, '*');
        out::text(stars);
        out::print({"total energy results"});
        out::text(stars);
        out::print({e_single, e_h, int_vx_n, int_vc_n, e_x, e_c});
        out::text(stars);
        return e_single - e_h - int_vx_n - int_vc_n + e_x + e_c;
    }

    // Here the eigenvalues come from the external potential alone and contain no interaction, so
    // all three terms are added in full and nothing is subtracted. That holds only if hartree()
    // has been called and get_potentials_lsd plus a further solve have not. The binding energy
    // reduces to e_h + e_x + e_c.
    many_body_result gettotalenergylsdperturbative() const {
        many_body_result r;
        r.e_single_particle = single_particle(false);
        r.e_h = hartree_energy();
        r.e_x = exchange_energy();
        r.e_c = correlation_energy();
        r.e_total = r.e_single_particle + r.e_h + r.e_x + r.e_c;
        r.e_binding = r.e_total - r.e_single_particle;
        return r;
    }

  private:
    int num_qc_;
    double damping_;
    std::array<species, 4> sp_;
    array1<double> rho_el_, rho_hl_, v_hartree_, v_hartree_old_, phi_ext_, phi_exciton_;
};

// The kp_4b rule reads two hole columns, so a different name in the third does not prevent the
// match; kp_6b and kp_8b need all three columns to agree, as far as the list has them.
constexpr model_rule lsd_rules[4] = {{"sg_1b", "sg_1b", "sg_1b", 1},
                                     {"kp_4b", "sg_1b", "kp_4b", 2},
                                     {"kp_6b", "sg_1b", "kp_6b", 3},
                                     {"kp_8b", "kp_8b", "kp_8b", 3}};
// The same pairings as in lsd_rules in another order, which does not change the choice. Several
// rules can hold at once only when the hole list is absent or empty, and then sg_1b, first in both
// tables, is taken unless the electrons are kp_8b.
constexpr model_rule exciton_rules[4] = {{"sg_1b", "sg_1b", "sg_1b", 1},
                                         {"kp_8b", "kp_8b", "kp_8b", 3},
                                         {"kp_6b", "sg_1b", "kp_6b", 3},
                                         {"kp_4b", "sg_1b", "kp_4b", 2}};

// The line after the last pass of a loop that ended at its limit.
void report_not_converged(const char* routine, int passes, double convergence) {
    out::print({std::string("Warning ") + routine +
                    ": The self-consistent loop did NOT converge within exciton-iterations =",
                passes});
    out::print({"         last relative change =", convergence, " exciton-residual =", cn::excitonresidual});
}

} // namespace

// Both branches start from the carriers solved in the external potential. The self-consistent
// branch keeps those eigenvalues as reference and iterates; the other adds the interaction once
// for these densities. If cn::excitoniterations is below 1, the loop is skipped and the result is
// the energy of the starting densities, with converged false and passes 0.
many_body_result calc_many_body_state_lsd(int num_qc, int num_el_up, int num_el_down, int num_hl_up,
                                          int num_hl_down, const field_vector& e_fieldv,
                                          bool self_consistentl, double damping) {
    kohn_sham ks(num_qc, {num_el_up, num_el_down, num_hl_up, num_hl_down}, damping);
    if (!quantum_models::def_quantum_modelsm.empty()) {
        if (damping < 0.0 || damping > 1.0) {
            out::line("Error allocation: Parameter 'damping' must be within [0,1].");
            stop();
        }
        ks.modec = choose_model(lsd_rules, "calc_many_body_state_lsd");
        out::line(" Exciton: modeC = " + ks.modec);
    }
    ks.external_potential(e_fieldv);
    ks.solve_kohn_sham();
    many_body_result r;
    if (self_consistentl) {
        ks.keep_external_eigenvalues();
        ks.get_potentials_lsd();
        double e_prev = ks.get_total_energy_lsd(), e_new = e_prev;
        double convergence = 1.0;
        r.converged = false;
        const double e_single = ks.single_particle(true);
        for (int iteration = 1; iteration <= cn::excitoniterations; ++iteration) {
            ks.solve_kohn_sham();
            ks.get_potentials_lsd();
            e_new = ks.get_total_energy_lsd();
            // Relative change between passes: from 1.500 to 1.497 it is 0.002. A previous energy
            // of exactly zero leaves the last value in place, 1.0 on the first pass, instead of
            // dividing by zero.
            if (e_prev != 0.0) convergence = std::abs(e_new - e_prev) / std::abs(e_prev);
            e_prev = e_new;
            r.passes = iteration;
            out::print({"*** Convergence of ground state energy => iteration = ", iteration});
            out::print({"    convergence (for 'exciton-residual') = ", convergence});
            // The comparison is strict, so with a residual setting of 0 even an unchanged energy
            // does not end the loop and every pass is used. Leaving here skips the report below,
            // which is printed once after the loop anyway.
            if (cn::excitonresidual > convergence) {
                r.converged = true;
                break;
            }
            print_energy_report(e_new, e_single, e_new - e_single);
        }
        r.e_total = e_new;
        r.e_single_particle = e_single;
        r.e_binding = e_new - e_single;
        print_energy_report(r.e_total, r.e_single_particle, r.e_binding);
        append_numbers(results_file_name,
                       {e_fieldv[0], e_fieldv[1], e_fieldv[2], r.e_total, r.e_single_particle, r.e_binding});
        if (!r.converged) report_not_converged("calc_many_body_state_lsd", r.passes, convergence);
    } else {
        ks.hartree();
        r = ks.gettotalenergylsdperturbative();
        // Nine columns here against six in the self-consistent branch: the separate Hartree,
        // exchange and correlation parts follow the binding energy. Both branches write to the
        // same file name.
        append_numbers(results_file_name, {e_fieldv[0], e_fieldv[1], e_fieldv[2], r.e_total,
                                           r.e_single_particle, r.e_binding, r.e_h, r.e_x, r.e_c});
        out::print({"E_total, E_single_particle, E_binding, E_H, E_X, E_C:"});
        out::print({r.e_total, r.e_single_particle, r.e_binding, r.e_h, r.e_x, r.e_c});
    }
    r.unconverged_poisson_solves = ks.unconverged;
    return r;
}

// With no quantum model defined, returns the default result before any solve or output. Otherwise
// the direct mode returns after one Coulomb evaluation, while the self-consistent mode alternates
// between carrier states and the potentials of their charges. The electron-hole overlap exists
// only in the self-consistent mode, because only its solves ask for the wave functions themselves.
many_body_result calc_exciton(int num_qc, int num_el, int num_hl, const field_vector& e_fieldv,
                              bool self_consistentl, std::string_view el_wellc, std::string_view hl_wellc,
                              double damping, int file_index) {
    many_body_result r;
    if (quantum_models::def_quantum_modelsm.empty()) return r;
    const std::string modec = choose_model(exciton_rules, "calc_exciton");
    out::print({"Schroedinger mode (single-band of k.p): " + modec});
    const int points = g::dim_qrv(num_qc);
    num_el = std::max(num_el, 0);
    num_hl = std::max(num_hl, 0);
    // The vectors ending in 0 keep the eigenvalues of the external potential; the loop writes to
    // ev_el and ev_hl, so the single-particle reference is not disturbed.
    std::vector<double> ev_el0(static_cast<std::size_t>(num_el)), ev_hl0(static_cast<std::size_t>(num_hl));
    std::vector<double> ev_el(ev_el0), ev_hl(ev_hl0);
    array2<double> psi_sq_el({num_el, points}, 0.0), psi_sq_hl({num_hl, points}, 0.0);
    array2<double> psi_el({num_el, points}, 0.0), psi_hl({num_hl, points}, 0.0);
    array1<double> phi_ext = grid_vector(), phi_exciton = grid_vector(), phi_el = grid_vector(),
                   phi_hl = grid_vector(), n_el = grid_vector(), n_hl = grid_vector(), rho_el = grid_vector(),
                   rho_hl = grid_vector(), rho_el_old = grid_vector(), rho_hl_old = grid_vector();
    int unconverged = 0;
    poisson(phi_ext, "bg", nullptr, &e_fieldv, unconverged);
    phi_exciton = phi_ext;
    for (int a = 1; a <= g::lengvecv; ++a)
        potentials::phiv(a) = phi_ext(a);

    // The state of the requested half; none there, or a state without
    // weight, leaves nothing to compute with.
    const auto select = [&](const char* carrier, int count, const array2<double>& psi_sq,
                            std::string_view well) {
        // State numbers count from 1, with 0 meaning that no state was found; they index the rows
        // of the arrays directly but need - 1 for the eigenvalue vectors.
        const int which = aux::which_ev(num_qc, count, psi_sq, well);
        const char* half = well == "up" ? "upper" : "lower";
        if (which == 0) {
            out::line(std::string("Error calc_exciton: No ") + (carrier[0] == 'e' ? "electron" : "hole") +
                      " state of the " + std::to_string(count) + " computed has its centre of mass in the " +
                      half + " half of the dot.");
            stop();
        }
        double weight = 0.0;
        for (int c = 1; c <= points; ++c)
            weight += psi_sq(which, c);
        if (weight == 0.0) {
            out::line(std::string("Error calc_exciton: The ") + (carrier[0] == 'e' ? "electron" : "hole") +
                      " state " + std::to_string(which) + " of the " + half +
                      " half has a zero wave function.");
            stop();
        }
        return which;
    };
    const double q = q_abs();
    aux::solve_eigenvalue_problem(num_qc, phi_exciton.flat(), "el", num_el, modec, psi_sq_el, ev_el0, "LSD");
    int which_el = select("el", num_el, psi_sq_el, el_wellc);
    aux::solve_eigenvalue_problem(num_qc, phi_exciton.flat(), "hl", num_hl, modec, psi_sq_hl, ev_hl0, "LSD");
    int which_hl = select("hl", num_hl, psi_sq_hl, hl_wellc);
    aux::get_density(2, num_qc, which_el, psi_sq_el, n_el);
    aux::get_density(2, num_qc, which_hl, psi_sq_hl, n_hl);
    for (int a = 1; a <= g::lengvecv; ++a) {
        // The old densities start equal to the first ones, so damping in the first pass blends
        // with the states of the external potential and not with zero charge.
        rho_el(a) = rho_el_old(a) = -q * n_el(a);
        rho_hl(a) = rho_hl_old(a) = q * n_hl(a);
    }
    // The potentials are named after the carrier that feels them, not the one that makes them:
    // phi_hl comes from the electron charge and acts on the hole, phi_el the reverse. A carrier
    // thus never sees its own charge. Must be called again whenever the densities change.
    const auto coulomb = [&] {
        poisson(phi_hl, "rh", &rho_el, nullptr, unconverged);
        poisson(phi_el, "rh", &rho_hl, nullptr, unconverged);
    };
    if (!self_consistentl) {
        r.e_single_particle = sum_of(ev_el0) - sum_of(ev_hl0);
        coulomb();
        const double int_el = aux::calc_integral(phi_el.flat(), rho_el.flat()) / q;
        const double int_hl = aux::calc_integral(phi_hl.flat(), rho_hl.flat()) / q;
        // Both integrals describe the same attraction, once as the electron in the hole's
        // potential and once as the hole in the electron's, so their mean is taken and not their
        // sum. Values of -0.020 and -0.022 give a binding energy of -0.021.
        r.e_binding = 0.5 * int_el + 0.5 * int_hl;
        r.e_total = r.e_single_particle + r.e_binding;
        append_numbers(results_file_name,
                       {e_fieldv[0], e_fieldv[1], e_fieldv[2], r.e_total, r.e_single_particle, r.e_binding});
        out::print({"E_total, E_single_particle, E_binding: "});
        out::print({r.e_total, r.e_single_particle, r.e_binding});
        r.unconverged_poisson_solves = unconverged;
        return r;
    }
    // Without a pass the wave functions would still be zero and there would be no self-consistent
    // energy to report. The direct mode has already returned and does not depend on this setting.
    if (cn::excitoniterations < 1) {
        out::line("Error calc_exciton: The self-consistent exciton needs at least one pass:");
        out::line("  $numeric-control, exciton-iterations = " + std::to_string(cn::excitoniterations) +
                  " (use 1 or more, or the direct mode).");
        stop();
    }
    coulomb();
    r.e_single_particle =
        ev_el0[static_cast<std::size_t>(which_el - 1)] - ev_hl0[static_cast<std::size_t>(which_hl - 1)];
    // The loop compares against the energy without interaction first, so the residual of pass 1
    // shows how strongly the Coulomb attraction shifts the pair energy.
    double e_prev = r.e_single_particle, e_exciton = e_prev, residual = 1.0;
    r.converged = false;
    // One carrier solved in the external potential plus that of the other
    // carrier's charge: its selected state, written, and that state's density.
    const auto solve_in = [&](const array1<double>& phi_other, const char* carrier, int count,
                              array2<double>& psi_sq, std::vector<double>& ev, array2<double>& psi,
                              std::string_view well, array1<double>& density) {
        for (int a = 1; a <= g::lengvecv; ++a)
            phi_exciton(a) = phi_other(a) + phi_ext(a);
        aux::solve_eigenvalue_problem(num_qc, phi_exciton.flat(), carrier, count, modec, psi_sq, ev, "LSD",
                                      &psi);
        // The state is chosen afresh in each pass, since the changed potential can reorder the
        // levels or move a state to the other half of the dot. The returned number must replace
        // the old one before eigenvalues or wave functions are read.
        const int which = select(carrier, count, psi_sq, well);
        aux::wavefunction_out2(carrier, "selfcon", which, 1, file_index);
        aux::get_density(2, num_qc, which, psi_sq, density);
        return which;
    };
    for (int iteration = 1; iteration <= cn::excitoniterations; ++iteration) {
        which_el = solve_in(phi_el, "el", num_el, psi_sq_el, ev_el, psi_el, el_wellc, n_el);
        // The hole sees the electron potential of the previous pass.
        which_hl = solve_in(phi_hl, "hl", num_hl, psi_sq_hl, ev_hl, psi_hl, hl_wellc, n_hl);
        for (int a = 1; a <= g::lengvecv; ++a) {
            // Here the densities are mixed, unlike in kohn_sham, which mixes potentials. The
            // weights add up to 1, so the total charge is kept when old and new densities carry
            // the same charge. With damping = 0.25, three quarters of the new density and one
            // quarter of the old one enter the next Coulomb potentials.
            rho_el(a) = (1.0 - damping) * (-q * n_el(a)) + damping * rho_el_old(a);
            rho_hl(a) = (1.0 - damping) * (q * n_hl(a)) + damping * rho_hl_old(a);
            rho_el_old(a) = rho_el(a);
            rho_hl_old(a) = rho_hl(a);
        }
        coulomb();
        const double sum_ei =
            ev_el[static_cast<std::size_t>(which_el - 1)] - ev_hl[static_cast<std::size_t>(which_hl - 1)];
        const double int_el = aux::calc_integral(phi_el.flat(), rho_el.flat()) / q;
        const double int_hl = aux::calc_integral(phi_hl.flat(), rho_hl.flat()) / q;
        // Each eigenvalue already contains the full attraction to the other carrier, so the sum
        // counts it twice and half of each integral is taken off again. With both integrals at
        // -0.02, sum_ei lies 0.04 lower through the interaction and the correction returns 0.02,
        // leaving the attraction counted once.
        e_exciton = sum_ei - 0.5 * int_el - 0.5 * int_hl;
        residual = std::abs(e_exciton - e_prev) / std::abs(e_prev);
        r.passes = iteration;
        out::print({"*** Convergence of ground state energy => iteration = ", iteration});
        out::print({"    int_el = ", int_el});
        out::print({"    int_hl = ", int_hl});
        out::print({"    sum_ei = ", sum_ei});
        out::print({"    convergence (for 'exciton-residual') = ", residual});
        if (residual < cn::excitonresidual) {
            r.converged = true;
            break;
        }
        e_prev = e_exciton;
    }
    // The solver may leave the wave functions of a carrier unfilled (k.p
    // holes give densities only): no overlap can be formed then.
    const auto normalise = [points](array2<double>& psi, int row, const char* carrier,
                                    std::string_view well) {
        double norm = 0.0;
        for (int c = 1; c <= points; ++c)
            norm += psi(row, c) * psi(row, c);
        norm = std::sqrt(norm);
        if (norm == 0.0) {
            out::line(std::string("Error calc_exciton: The wave function of the selected ") + carrier +
                      " state " + std::to_string(row) + " (" + (well == "up" ? "upper" : "lower") +
                      " half) is zero; the overlap of electron and hole cannot be normalised.");
            stop();
        }
        for (double& v : psi.flat())
            v /= norm;
        double again = 0.0;
        for (int c = 1; c <= points; ++c)
            again += psi(row, c) * psi(row, c);
        return std::sqrt(again);
    };
    const double norm_hl = normalise(psi_hl, which_hl, "hole", hl_wellc);
    const double norm_el = normalise(psi_el, which_el, "electron", el_wellc);
    double overlap = 0.0;
    for (int c = 1; c <= points; ++c)
        overlap += psi_el(which_el, c) * psi_hl(which_hl, c);
    // The sign of an eigenfunction is arbitrary, so only the square has a meaning: overlaps of 0.9
    // and -0.9 both give 0.81. After the normalisation it lies between 0 and 1 apart from
    // rounding.
    r.overlap_squared = overlap * overlap;
    r.e_total = e_exciton;
    // Negative when the attraction lowers the pair energy below that of the selected electron and
    // hole states in the external potential.
    r.e_binding = r.e_total - r.e_single_particle;
    out::print({"*** Overlap of electron and hole: **********************"});
    out::print({"    Normalization electron: ", norm_el});
    out::print({"    Normalization hole    : ", norm_hl});
    out::print({"    Overlap el - hl       : ", r.overlap_squared});
    out::print({std::string(56, '*')});
    out::print({"*** Converged ground state energy *** E1 = ", e_exciton});
    print_energy_report(r.e_total, r.e_single_particle, r.e_binding);
    append_numbers(results_file_name, {e_fieldv[0], e_fieldv[1], e_fieldv[2], r.e_total, r.e_single_particle,
                                       r.e_binding, r.overlap_squared});
    if (!r.converged) report_not_converged("calc_exciton", r.passes, residual);
    r.unconverged_poisson_solves = unconverged;
    return r;
}

} // namespace sq3::mod_many_body_quantum_dot3d
