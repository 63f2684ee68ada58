#include "densities/density_dispatch.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/mod_ion_services.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/graphene_density.hpp"
#include "densities/special_densities/mod_special_densities1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace sq3::density_dispatch {

namespace {

namespace pd = physical_data;
namespace ff = fermi_functions;

double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

// w, a literal, is s: the length compared first, the characters then in
// one comparison of known length (no call per node).
template <std::size_t N> bool is(std::string_view s, const char (&w)[N]) {
    return s.size() == N - 1 && std::memcmp(s.data(), w, N - 1) == 0;
}

// The Fermi integrals of a classical band at the last reduced energy one
// call took (degenerate bands share it): the first integral of the law and,
// with a nonparabolicity, the second, each found when first needed.
struct band_integrals {
    std::uint64_t eta_bits = 0;
    bool first_set = false, second_set = false;
    double first = 0.0, second = 0.0;
};

// What the local routines of one call share.
struct point {
    const request& r;
    const fermi_settings& fs;
    double e_fermi = 0.0; // J, quasi-Fermi level of the carrier
    node_memo* memo = nullptr;
    mutable band_integrals last{};
    std::string_view mode() const { return {&fs.mode, 1}; }
};

// Reduced energy, density of states and nonparabolicity of band b.
struct band_data {
    double eta, n, alpha, edge; // edge: the band edge shifted by -|q| phi, J
};

[[gnu::always_inline]] inline band_data band_of(const point& p, int b) {
    const int adr = p.r.adr;
    const double beta = pd::betav;
    if (p.r.electron) {
        const double ec = pd::e_cm(b, adr) - abs_q() * p.r.phi;
        return {beta * (p.e_fermi - ec), pd::n_cm(b, adr), pd::alpha_condm(b, adr), ec};
    }
    const double ev = pd::e_vm(b, adr) - abs_q() * p.r.phi;
    return {beta * (ev - p.e_fermi), pd::n_vm(b, adr), pd::alpha_valm(b, adr), ev};
}

// Density of band b: N F_1/2(eta) + 2.5 alpha N F_3/2(eta); the derivative
// N beta_eV (F_-1/2 + 2.5 alpha F_1/2), negative for holes (eta falls with phi).
// The integrals depend on the reduced energy, the order and the call's Fermi
// settings alone, so a band at the reduced energy of the band before (the
// same bits) takes that band's values.
[[gnu::always_inline]] inline double calculateclassicaldensityband(const point& p, int b) {
    const band_data d = band_of(p, b);
    const double prec = p.fs.precision;
    band_integrals& f = p.last;
    const auto bits = std::bit_cast<std::uint64_t>(d.eta);
    if (f.eta_bits != bits || !f.first_set) f = {bits, false, false, 0.0, 0.0};
    if (!f.first_set) {
        f.first =
            p.r.deriv == 0 ? ff::fermi1_2(d.eta, p.mode(), prec) : ff::fermi_min_1_2(d.eta, p.mode(), prec);
        f.first_set = true;
    }
    if (d.alpha != 0.0 && !f.second_set) {
        f.second = p.r.deriv == 0 ? ff::fermi3_2(d.eta, p.mode(), prec) : ff::fermi1_2(d.eta, p.mode(), prec);
        f.second_set = true;
    }
    if (p.r.deriv == 0) {
        double n = d.n * f.first;
        if (d.alpha != 0.0) n += 2.5 * d.alpha * d.n * f.second;
        return n;
    }
    double dn = d.n * pd::beta_ev_v * f.first;
    if (d.alpha != 0.0) dn += 2.5 * d.alpha * d.n * pd::beta_ev_v * f.second;
    return p.r.electron ? dn : -dn;
}

// The incomplete integrals of the last arguments at each address, keyed on
// the bits of all four arguments: the integral is a function of these alone,
// so a slot that matches holds the very value. The output of a converged
// run asks for the tails at the potential and the levels of the last Newton
// evaluation, which then need no series. The address only picks the slot.
struct tail_slot {
    std::uint64_t ord = 0, eta = 0, b = 0, precision = 0;
    double fd = 0.0;
    bool used = false;
};

std::vector<tail_slot>& tail_slots() {
    thread_local std::vector<tail_slot> slots;
    return slots;
}

double ferinc_or_stop(const point& p, const char* routine, double ord, double eta, double b) {
    constexpr std::size_t most_slots = std::size_t{1} << 16;
    auto& slots = tail_slots();
    const auto wanted =
        std::bit_ceil(std::min(static_cast<std::size_t>(std::max(gitter::lengvecv, 1)), most_slots));
    if (slots.size() < wanted) slots.assign(wanted, tail_slot{});
    tail_slot& slot = slots[static_cast<std::size_t>(p.r.adr - 1) & (slots.size() - 1)];
    const tail_slot key{std::bit_cast<std::uint64_t>(ord),
                        std::bit_cast<std::uint64_t>(eta),
                        std::bit_cast<std::uint64_t>(b),
                        std::bit_cast<std::uint64_t>(p.fs.precision),
                        0.0,
                        true};
    if (slot.used && slot.ord == key.ord && slot.eta == key.eta && slot.b == key.b &&
        slot.precision == key.precision)
        return slot.fd;
    const auto f = ff::ferinc(ord, eta, b, p.fs.precision);
    if (f.ierr == 0) {
        slot = key;
        slot.fd = f.fd;
    }
    if (f.ierr != 0) {
        const std::string text = std::string("Error ") + routine +
                                 ": Error in evaluating FERINC: " + (p.r.deriv == 0 ? "ierr = " : "ierr= ");
        out::print({text, f.ierr});
        stop();
    }
    return f.fd;
}

// The part of band b above the edge energy e_edge (J): the complete
// integrals replaced by incomplete ones from the lower limit
// b = beta (e_edge - E_c) (electrons) or beta (E_v - e_edge) (holes),
// clipped to 0 when negative or not a number. The derivative holds the
// limit fixed (the edge moves with the potential) and gains the boundary
// term of the lower limit.
double classicaldensityfromedgeband(const point& p, int b, double e_edge) {
    const band_data d = band_of(p, b);
    const bool el = p.r.electron;
    double lim = pd::betav * (el ? e_edge - d.edge : d.edge - e_edge);
    if (!(lim >= 0.0)) lim = 0.0;
    const char* name0 = el ? "class_dens_el_0_from_edge" : "class_dens_hl_0_from_edge";
    const char* name1 = el ? "class_dens_el_1_from_edge" : "class_dens_hl_1_from_edge";
    if (p.r.deriv == 0) {
        double n = d.n * ferinc_or_stop(p, name0, 0.5, d.eta, lim);
        if (d.alpha != 0.0) n += 2.5 * d.alpha * d.n * ferinc_or_stop(p, name1, 1.5, d.eta, lim);
        return n;
    }
    const double e = exponent_function::guarded_exp(lim - d.eta);
    const double b0 = lim > 0.0 ? 1.1283791670955126 * std::sqrt(lim) / (e + 1.0) : 0.0;
    double dn = d.n * pd::beta_ev_v * (ferinc_or_stop(p, name0, -0.5, d.eta, lim) + b0);
    if (d.alpha != 0.0) {
        const double b1 = lim > 0.0 ? 0.7522527780636751 * lim * std::sqrt(lim) / (e + 1.0) : 0.0;
        dn += 2.5 * d.alpha * d.n * pd::beta_ev_v * (ferinc_or_stop(p, name1, 0.5, d.eta, lim) + b1);
    }
    return el ? dn : -dn;
}

int point_kind(int adr) {
    const auto& e = gitter::electrolyte_presentm;
    if (e.size() == 0 || adr > e.extent(1)) return 0;
    return e(adr, 1);
}

int bands_at(int adr, bool electron) {
    return electron ? pd::num_cond_bandsv(adr) : pd::num_val_bandsv(adr);
}

[[noreturn]] void band_out_of_range(const request& r, int bands) {
    out::print({"Error density: Band selector out of range."});
    out::print({"band selector   = ", r.band});
    out::print({"number of bands = ", bands});
    out::print({"address         = ", r.adr});
    out::print({"chargeC         = ", std::string(r.chargec)});
    stop();
}

// Charge of ion species i at the address, or its derivative: the
// linearised form q^2 z^2 n beta (independent of phi), the Boltzmann form
// -q^2 z^2 beta n exp(-(z |q| beta psi + w)).
double single_ion(const point& p, int i) {
    namespace ion = mod_ion_services;
    const request& r = p.r;
    if (r.deriv == 0) return ion::calc_class_dens_single_ion(r.adr, r.phi, i);
    if (gitter::electrolyte_presentm(r.adr, i + 1) != 1) return 0.0;
    const double z = ion::valency_of_ion(i);
    double c = ion::concentration_of_ion(i);
    const int all = ion::number_of_all_ions();
    if (ion::pka_spatialdependence(1)) {
        const int nb = ion::number_of_all_bufferions(1);
        if (nb > 1 && i > all - nb - 4 && i < all - 3)
            c = ion::bufferionconcentration(i - all + nb + 4, r.adr);
    }
    const double w = ion::usepotentialmeanforcel() ? ion::pmf_of_ion(i, r.adr) : 0.0;
    const double n = 1000.0 * mod_physical_constants::avogadro_number * c;
    const double psi = mod_interfacedensity::poissonboltzmannpotential(r.phi);
    const double q = abs_q();
    const std::string eq = ion::name_of_electrolyteequation(1);
    if (eq == "Debye-Hueckel-app") return q * q * z * z * n * pd::betav;
    if (eq == "Poisson-Boltzmann")
        return -q * q * z * z * pd::betav * n *
               exponent_function::guarded_exp(-(z * q * pd::betav * psi + w));
    out::print({"Error calc_class_dens_single_ion: ElectrolyteEquationC ill-defined."});
    stop();
}

// Ion charge at an electrolyte point (electrolyte 1).
double calculate_class_dens_ion(const point& p) {
    namespace ion = mod_ion_services;
    const request& r = p.r;
    const std::string eq = ion::name_of_electrolyteequation(1);
    const double g = mod_ionconcentrationcorrection::ionconcentrationcorrection;
    const double s = std::signbit(g) ? -1.0 : 1.0;
    const bool debye = eq == "Debye-Hueckel-app";
    const bool boltzmann = eq == "Poisson-Boltzmann";
    if (!debye && !boltzmann) {
        out::print({"Error calculate_class_dens_ion: ElectrolyteEquationC ill-defined."});
        out::print({"ElectrolyteEquationC = " + eq});
        stop();
    }
    const double q = abs_q();
    const double beta = pd::betav;
    double result = 0.0;
    const int n = ion::number_of_all_ions();
    for (int i = 1; i <= n; ++i) {
        const double z = ion::valency_of_ion(i);
        if (debye) {
            if (r.electron)
                result += single_ion(p, i);
            else
                result = 0.0;
        } else if ((z < 0.0 && r.electron) || (z > 0.0 && !r.electron)) {
            result += single_ion(p, i);
        }
    }
    if (boltzmann && !r.electron) {
        const double psi = mod_interfacedensity::poissonboltzmannpotential(r.phi);
        const double ex = exponent_function::guarded_exp(s * q * beta * psi);
        result += r.deriv == 0 ? -s * std::abs(g) * ex : -std::abs(g) * q * beta * ex;
    }
    if (boltzmann && r.electron) {
        result = -result;
        if (result < 0.0) {
            out::print({r.deriv == 0 ? "Error calculate_class_dens_ion: Internal error."
                                     : "Error calculate_class_dens_ion: Internal error (deriv_density)."});
            stop();
        }
    }
    return result;
}

double calculatepureclassicaldensity(const point& p) {
    const request& r = p.r;
    switch (point_kind(r.adr)) {
    case 1:
        return calculate_class_dens_ion(p);
    case 2: {
        const bool print = r.deriv == 0 && (r.adr == 1 || system_specific_module::debuglevel > 5);
        return graphene_density::calculate_class_dens_graphene(
            r.adr, r.phi, r.chargec, r.deriv == 0 ? r.band : 0, p.e_fermi, print, r.deriv, p.fs.precision);
    }
    case 0: {
        const int nb = bands_at(r.adr, r.electron);
        if (r.band > nb) band_out_of_range(r, nb);
        if (r.band > 0) return calculateclassicaldensityband(p, r.band);
        double sum = 0.0;
        for (int b = 1; b <= nb; ++b)
            sum += calculateclassicaldensityband(p, b);
        return sum;
    }
    default:
        return 0.0;
    }
}

std::string padded(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}

// The classical band density of band b, through the node's memo when there is one.
double classical_band(const point& p, int b) {
    if (!p.memo) return calculateclassicaldensityband(p, b);
    for (const auto& e : p.memo->bands)
        if (e.band == b && !e.from_edge) return e.value;
    const double v = calculateclassicaldensityband(p, b);
    p.memo->bands.push_back({b, false, 0, v});
    return v;
}

double classical_band_from_edge(const point& p, int b, double e_edge) {
    if (!p.memo) return classicaldensityfromedgeband(p, b, e_edge);
    const auto bits = std::bit_cast<std::uint64_t>(e_edge);
    for (const auto& e : p.memo->bands)
        if (e.band == b && e.from_edge && e.edge_bits == bits) return e.value;
    const double v = classicaldensityfromedgeband(p, b, e_edge);
    p.memo->bands.push_back({b, true, bits, v});
    return v;
}

// sg_dens at the node, through the node's memo when there is one: the first
// request of an equation computes all its states at once, or, when the
// requests at the node ask for the states 1 .. needed alone (needed > 0),
// those states; a later request beyond them computes all.
double sg_part(const point& p, int num_qc, int num_sg, int num_ev, int iqc, int mat, int needed) {
    const request& r = p.r;
    if (!p.memo || !sg_densities::sg_dens_states_apply(num_qc))
        return sg_densities::sg_dens(r.chargec, num_qc, num_sg, num_ev, iqc, mat, r.delta, r.deriv);
    node_memo& m = *p.memo;
    node_memo::sg_part* part = nullptr;
    for (auto& e : m.sg)
        if (e.num_qc == num_qc && e.num_sg == num_sg && e.iqc == iqc && e.mat == mat) part = &e;
    if (!part) {
        const int count = std::max(sg_densities::sg_dens_state_count(r.chargec, num_qc, num_sg), 0);
        const int first = static_cast<int>(m.states.size()) + 1;
        m.states.resize(m.states.size() + static_cast<std::size_t>(count));
        m.sg.push_back({num_qc, num_sg, iqc, mat, first, count, 0, false, 0.0});
        part = &m.sg.back();
    }
    if (num_ev > part->count) return 0.0;
    if (!part->whole && (num_ev == 0 || num_ev > part->known)) {
        const auto slots = std::span<double>(m.states).subspan(static_cast<std::size_t>(part->first - 1),
                                                               static_cast<std::size_t>(part->count));
        if (num_ev != 0 && needed >= num_ev && needed < part->count) {
            sg_densities::sg_dens_first_states(r.chargec, num_qc, num_sg, iqc, mat, r.delta, r.deriv,
                                               slots.first(static_cast<std::size_t>(needed)));
            part->known = needed;
        } else {
            part->all =
                sg_densities::sg_dens_states(r.chargec, num_qc, num_sg, iqc, mat, r.delta, r.deriv, slots);
            part->known = part->count;
            part->whole = true;
        }
    }
    if (num_ev == 0) return part->all;
    return at1(m.states, part->first + num_ev - 1);
}

[[noreturn, gnu::noinline, gnu::cold]] void band_count_differs(const request& r) {
    out::print({r.electron ? "Error density: Internal inconsistency (num_cond(num_mat))."
                           : "Error density: Internal inconsistency (num_val(num_mat))."});
    stop();
}

// Stops unless the cluster material's band count nb is that of the node:
// the comparison inline at every node, the stop out of line.
[[gnu::always_inline]] inline void check_band_count(const request& r, int nb) {
    if (nb != bands_at(r.adr, r.electron)) band_count_differs(r);
}

// Walks the bands of material mat of cluster num_qc that the request r
// asks for, in band order, passing each step to take; returns the band
// count of the material. Stops on the faults of the treatments in the band
// order.
template <class Take> int for_each_band_step(const request& r, int num_qc, int mat, Take&& take) {
    const int c = r.electron ? 1 : 2;
    const auto& model = at1(quantum_models::def_quantum_modelsm, num_qc);
    const int nb = r.electron ? model.num_condv(mat) : model.num_valv(mat);
    check_band_count(r, nb);
    if (r.band > nb) return nb;
    const int first = r.band > 0 ? r.band : 1;
    const int last = r.band > 0 ? r.band : nb;
    const bool no_classical = r.opt == option::quantum_part || r.opt == option::full_band_background;
    const bool fullband = control_numeric::fullbanddensityl;
    const int equations = at1(model.sg_chargeV, c).num_sg;
    int num_sg = 0;
    bool kp_done = false;
    for (int i = first; i <= last; ++i) {
        const std::string_view treat = r.electron ? model.treat_elc(mat, i) : model.treat_hlc(mat, i);
        if (is(treat, "class")) {
            if (!fullband && !no_classical)
                take(band_step{band_step::kind::classical, i, 0, false, false, 0.0});
        } else if (is(treat, "kp_4b") || is(treat, "kp_6b") || is(treat, "kp_8b")) {
            if (r.electron && !is(treat, "kp_8b")) {
                out::print({"Error density: 4x4 or 6x6 k.p not possible for electrons."});
                stop();
            }
            const bool states = !kp_done && r.opt != option::classical_part;
            kp_done = true;
            const double e_sep =
                no_classical ? 0.0 : at1(at1(quantum_solutions::kpchargev, c).qcv, num_qc).e_separate;
            take(band_step{band_step::kind::kp, i, 0, states, !no_classical, e_sep});
        } else if (is(treat, "sg_1b")) {
            if (fullband) continue;
            ++num_sg;
            if (r.band != 0) {
                num_sg = r.band;
                for (int lowered = 0; lowered < (r.electron ? 3 : 2) && num_sg > equations; ++lowered)
                    --num_sg;
            }
            if (num_sg > equations) {
                out::print({"Error density: num_sg > def_quantum_modelsM(num_qc)%sg_chargeV(charge)%num_sg"});
                out::print({padded("charge", 54) + "= " + std::string(r.chargec)});
                out::print({padded("num_sg", 54) + "= ", num_sg});
                out::print({"def_quantum_modelsM(num_qc)%sg_chargeV(charge)%num_sg = ", equations});
                stop();
            }
            const double e_sep =
                no_classical
                    ? 0.0
                    : at1(at1(at1(quantum_solutions::sgchargev, c).qcv, num_qc).sgv, num_sg).energy_max;
            take(band_step{band_step::kind::sg, i, num_sg, r.opt != option::classical_part, !no_classical,
                           e_sep});
        } else {
            out::print({"Error density: treatC ill-defined. treatC = " + padded(std::string(treat), 5)});
            stop();
        }
    }
    return nb;
}

// The density of the node for each state selector num_evs[j] into
// results[j]: the bands in their order, every selector with its own
// quantum parts and the shared classical ones, each sum in the order of a
// single request. plan, when given, holds the steps of an earlier node of
// the same pass and request; else the memo keeps one for each carrier,
// option and band selector. A plan is rebuilt when the node's cluster or
// material differs from that of its steps.
void quantum_cluster_densities(const point& p, int num_qc, int iqc, std::span<const int> num_evs,
                               std::span<double> results, cluster_plan* plan) {
    const request& r = p.r;
    int mat = p.memo ? p.memo->mat : 0;
    if (mat == 0) {
        mat = structure_functions::get_qc_material_from_adr(num_qc, r.adr);
        if (p.memo) p.memo->mat = mat;
    }
    thread_local cluster_plan scratch;
    if (!plan && p.memo) plan = &p.memo->plan_of(r);
    if (!plan) {
        scratch.built = false;
        plan = &scratch;
    }
    if (!plan->built || plan->num_qc != num_qc || plan->mat != mat) {
        plan->steps.clear();
        plan->nb =
            for_each_band_step(r, num_qc, mat, [plan](const band_step& s) { plan->steps.push_back(s); });
        plan->built = true, plan->num_qc = num_qc, plan->mat = mat;
    } else {
        check_band_count(r, plan->nb);
    }
    // A single result, as a grid pass asks for, is cleared without a call.
    if (results.size() == 1)
        at1(results, 1) = 0.0;
    else
        std::fill(results.begin(), results.end(), 0.0);
    const double q = abs_q();
    const auto add_to_all = [&results](double v) {
        for (double& x : results)
            x += v;
    };

    // The states the selectors ask for, when none asks for all of them.
    int needed = 0;
    for (const int num_ev : num_evs) {
        if (num_ev == 0) {
            needed = 0;
            break;
        }
        needed = std::max(needed, num_ev);
    }
    const auto apply = [&](const band_step& s) {
        switch (s.what) {
        case band_step::kind::classical:
            add_to_all(classical_band(p, s.band));
            break;
        case band_step::kind::kp:
            if (s.states)
                for (std::size_t j = 0; j < results.size(); ++j) {
                    // The background of a state the carrier does not hold is
                    // none: the background of a state of the other carrier
                    // asks both carriers for that state, and the two carriers
                    // of a cluster hold their own numbers of states.
                    if (r.opt == option::full_band_background &&
                        num_evs[j] > at1(at1(quantum_solutions::kpchargev, r.electron ? 1 : 2).qcv, num_qc)
                                         .num_max_ev) {
                        results[j] = 0.0;
                        continue;
                    }
                    const auto kp =
                        kp_densities::kp_dens(r.chargec, num_qc, num_evs[j], iqc, r.delta, r.spinc, r.deriv);
                    results[j] += kp.density;
                    if (r.opt == option::full_band_background) results[j] = kp.background;
                }
            if (s.tail) add_to_all(classicaldensityfromedgeband(p, s.band, q * (s.e_sep - r.delta)));
            break;
        case band_step::kind::sg:
            if (s.states)
                for (std::size_t j = 0; j < results.size(); ++j)
                    results[j] += sg_part(p, num_qc, s.num_sg, num_evs[j], iqc, mat, needed);
            if (s.tail) add_to_all(classical_band_from_edge(p, s.band, q * (s.e_sep - r.delta)));
            break;
        }
    };
    for (const band_step& s : plan->steps)
        apply(s);
}

} // namespace

void check_size(std::string_view routine, std::string_view name, std::size_t size) {
    if (size != static_cast<std::size_t>(gitter::lengvecv)) {
        out::print({"Error " + std::string(routine) + ": " + std::string(name) + " has wrong size."});
        stop();
    }
}

void check_band(const request& r) {
    if (r.band < 0) band_out_of_range(r, bands_at(r.adr, r.electron));
}

void check_address(int adr) {
    if (adr < 1 || adr > gitter::lengvecv) {
        out::print({"Error density: Index i out of range."});
        stop();
    }
}

bool electron_carrier(std::string_view chargec) {
    if (is(chargec, "el")) return true;
    if (is(chargec, "hl")) return false;
    out::print({"Error density: chargeC ill-defined."});
    stop();
}

option translate_option(const std::string_view* optionc, bool background_allowed) {
    if (!optionc) return option::full;
    const std::string_view o = fortran_text::trim(*optionc);
    if (is(o, "class")) return option::classical;
    if (is(o, "cl_pt")) return option::classical_part;
    if (is(o, "qm_pt")) return option::quantum_part;
    if (is(o, "fb_bg") && background_allowed) return option::full_band_background;
    out::print({"Error density: optionC_in ill-defined."});
    stop();
}

namespace {

// The hole and electron requests of a pass over the grid, with the Fermi
// settings of the domain's dimension taken once for the whole pass.
struct carrier_requests {
    request hole, electron;
};

carrier_requests grid_pass_requests(int deriv, option opt, fermi_settings& settings) {
    const int dim = module_common_masks::domain_dimension;
    settings.precision = sg_densities::getfermifunctionprecision(dim);
    settings.mode = sg_densities::getfermifunctionmode(dim);
    carrier_requests r;
    r.hole.electron = false;
    r.hole.chargec = "hl";
    r.electron.chargec = "el";
    r.hole.opt = r.electron.opt = opt;
    r.hole.deriv = r.electron.deriv = deriv;
    return r;
}

// The classical densities of both carriers over the addresses of a pass:
// node(adr, hole, electron) gets the two densities of address adr as calls,
// taken in the order its result needs.
template <class Node>
void classical_pass(std::span<const double> phiv, int deriv, fermi_settings& settings, Node&& node) {
    const int n = gitter::lengvecv;
    if (n < 1) return;
    carrier_requests r = grid_pass_requests(deriv, option::classical, settings);
    for (int adr = 1; adr <= n; ++adr) {
        r.hole.adr = r.electron.adr = adr;
        r.hole.phi = r.electron.phi = at1(phiv, adr);
        const auto hole = [&] {
            return calculatepureclassicaldensity(point{r.hole, settings, fermi_level::fermi_pv(adr)});
        };
        const auto electron = [&] {
            return calculatepureclassicaldensity(point{r.electron, settings, fermi_level::fermi_nv(adr)});
        };
        node(adr, hole, electron);
    }
}

// node_densities with the cluster plan of the pass, when there is one.
void densities_at_node(const request& r, const fermi_settings& settings, node_memo* memo,
                       std::span<const int> num_evs, std::span<double> results, cluster_plan* plan) {
    const int dim = module_common_masks::domain_dimension;
    if (memo) memo->enter(r, settings);
    point p{r, settings, r.electron ? fermi_level::fermi_nv(r.adr) : fermi_level::fermi_pv(r.adr), memo};

    const auto fill = [&results](double v) { std::fill(results.begin(), results.end(), v); };
    if (r.opt == option::classical) return fill(calculatepureclassicaldensity(p));
    // Without quantum clusters no address lies in one; the grid look-up is skipped.
    std::array<int, 2> location{0, 0};
    if (memo && memo->located) {
        location = {memo->num_qc, memo->iqc};
    } else {
        if (gitter::num_qr_regions > 0) location = structure_functions::get_numqc_iqc_from_adr(r.adr);
        if (memo) memo->located = true, memo->num_qc = location[0], memo->iqc = location[1];
    }
    const auto [num_qc, iqc] = location;
    if (num_qc == 0) {
        if (r.opt == option::quantum_part || r.opt == option::full_band_background) return fill(0.0);
        return fill(calculatepureclassicaldensity(p));
    }
    const int layer = mod_special_densities1d::dot_layer_of_cluster(num_qc);
    if (dim == 1 && layer >= 1 && !at1(mod_special_densities1d::dotlayerv, layer).use_sg_states) {
        // The set number of the layer's levels is also the band they sit on.
        const auto& d = at1(mod_special_densities1d::dotlayerv, layer);
        const int b = r.electron ? d.cb_set_number : d.vb_set_number;
        const int nb = bands_at(r.adr, r.electron);
        if (b < 1 || b > nb) {
            out::print({"Error density: the band of quantum-dot layer", layer, "does not exist."});
            out::print({r.electron ? "cb-set-number = " : "vb-set-number = ", b, "  number of bands = ", nb});
            out::print({"keyword: $quantum-dot-layer-density"});
            stop();
        }
        const double edge = (r.electron ? pd::e_cm(b, r.adr) : pd::e_vm(b, r.adr)) - abs_q() * r.phi;
        return fill(
            mod_calc_special_dens1d::special_density(r.chargec, layer, edge, pd::betav, p.e_fermi, r.deriv));
    }
    quantum_cluster_densities(p, num_qc, iqc, num_evs, results, plan);
}

} // namespace

void classical_charge(std::span<const double> phiv, int deriv, std::span<double> chargev,
                      fermi_settings& settings) {
    classical_pass(phiv, deriv, settings, [chargev](int adr, const auto& hole, const auto& electron) {
        const double p = hole();
        const double e = electron();
        at1(chargev, adr) = p - e;
    });
}

void classical_products(std::span<const double> phiv, std::span<double> productv, fermi_settings& settings) {
    classical_pass(phiv, 0, settings, [productv](int adr, const auto& hole, const auto& electron) {
        const double e = electron();
        const double p = hole();
        at1(productv, adr) = e * p;
    });
}

void carrier_charge(std::span<const double> phiv, std::span<const double> deltav, int deriv,
                    std::span<double> chargev, fermi_settings& settings) {
    const int n = gitter::lengvecv;
    if (n < 1) return;
    auto [hole, electron] = grid_pass_requests(deriv, request{}.opt, settings);
    const int all_states = 0;
    const std::span<const int> states(&all_states, 1);
    // The treatments of the bands are looked up once per run of nodes of one cluster material.
    cluster_plan hole_plan, electron_plan;
    for (int adr = 1; adr <= n; ++adr) {
        hole.adr = electron.adr = adr;
        hole.phi = electron.phi = at1(phiv, adr);
        hole.delta = electron.delta = at1(deltav, adr);
        double p = 0.0, e = 0.0;
        densities_at_node(hole, settings, nullptr, states, std::span<double>(&p, 1), &hole_plan);
        densities_at_node(electron, settings, nullptr, states, std::span<double>(&e, 1), &electron_plan);
        at1(chargev, adr) = p + -e;
    }
}

cluster_plan& node_memo::plan_search(const request& r) {
    // All plans from the one after the last found, then a new plan.
    const auto n = plans.size();
    std::size_t j = last_plan_;
    for (std::size_t k = 0; k < n; ++k) {
        if (++j >= n) j = 0;
        const cluster_plan& e = plans[j];
        if (e.electron == r.electron && e.opt == r.opt && e.band == r.band) {
            last_plan_ = j;
            return plans[j];
        }
    }
    cluster_plan& e = plans.emplace_back();
    e.electron = r.electron, e.opt = r.opt, e.band = r.band;
    last_plan_ = n;
    return e;
}

void node_memo::change_node(const request& r, const fermi_settings& fs) {
    const auto phi = std::bit_cast<std::uint64_t>(r.phi), delta = std::bit_cast<std::uint64_t>(r.delta);
    const auto precision = std::bit_cast<std::uint64_t>(fs.precision);
    valid_ = true;
    adr_ = r.adr, phi_ = phi, delta_ = delta, electron_ = r.electron, deriv_ = r.deriv;
    mode_ = fs.mode, precision_ = precision;
    sg.clear();
    states.clear();
    bands.clear();
    located = false;
    num_qc = iqc = mat = 0;
}

void point_densities(const request& r, fermi_settings& settings, node_memo* memo,
                     std::span<const int> num_evs, std::span<double> results) {
    check_address(r.adr);
    for (const int num_ev : num_evs)
        if (num_ev < 0) {
            out::print({"Error density: Eigenvalue must be >= 0."});
            stop();
        }
    check_band(r);

    const int dim = module_common_masks::domain_dimension;
    settings.precision = sg_densities::getfermifunctionprecision(dim);
    settings.mode = sg_densities::getfermifunctionmode(dim);
    node_densities(r, settings, memo, num_evs, results);
}

void node_densities(const request& r, const fermi_settings& settings, node_memo* memo,
                    std::span<const int> num_evs, std::span<double> results) {
    densities_at_node(r, settings, memo, num_evs, results, nullptr);
}

namespace {

// The classical magnitude of classical_point_density, its checks made.
double classical_magnitude(int adr, double phi, bool electron, std::string_view chargec, int deriv,
                           const fermi_settings& settings) {
    request r;
    r.adr = adr;
    r.phi = phi;
    r.electron = electron;
    r.chargec = chargec;
    r.opt = option::classical;
    r.deriv = deriv;
    return calculatepureclassicaldensity(
        point{r, settings, electron ? fermi_level::fermi_nv(adr) : fermi_level::fermi_pv(adr)});
}

} // namespace

fermi_settings dimension_settings() {
    const int dim = module_common_masks::domain_dimension;
    fermi_settings settings;
    settings.precision = sg_densities::getfermifunctionprecision(dim);
    settings.mode = sg_densities::getfermifunctionmode(dim);
    return settings;
}

double classical_point_density(int adr, double phi, std::string_view chargec, int deriv, double& precision,
                               char& mode) {
    check_address(adr);
    const bool electron = electron_carrier(chargec);
    const fermi_settings settings = dimension_settings();
    const double n = classical_magnitude(adr, phi, electron, chargec, deriv, settings);
    precision = settings.precision;
    mode = settings.mode;
    return electron ? -n : n;
}

double classical_density_at(int adr, double phi, bool electron, const fermi_settings& settings) {
    const double n = classical_magnitude(adr, phi, electron, electron ? "el" : "hl", 0, settings);
    return electron ? -n : n;
}

double point_density(const request& r, fermi_settings& settings, node_memo* memo) {
    const int num_ev = r.num_ev;
    double result = 0.0;
    point_densities(r, settings, memo, std::span<const int>(&num_ev, 1), std::span<double>(&result, 1));
    return result;
}

} // namespace sq3::density_dispatch
