#include "densities/auxiliaries/sg_densities.hpp"

#include "CBR/cbr_data.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace sq3::sg_densities {

namespace {

namespace ef = exponent_function;
namespace ff = fermi_functions;
using derived_constants::h2b2m_jm2;

double abs_q() {
    return std::abs(mod_physical_constants::electron_charge);
}

bool holes(std::string_view chargec) {
    return chargec == "hl";
}

const char* word_of(int charge) {
    return charge == 2 ? "hl" : "el";
}

const quantum_solutions::sg_solution& record(int charge, int num_qc, int num_sg) {
    return at1(at1(at1(quantum_solutions::sgchargev, charge).qcv, num_qc).sgv, num_sg);
}

// |psi|^2 of a state. The store holds the complex set when the states are
// complex; complex states kept for the first superlattice vector only serve
// every vector, each with its own eigenvalue.
[[gnu::always_inline]] inline double psi2_of(const quantum_solutions::sg_solution& s, int iqr, int ev, int d,
                                             int K) {
    if (s.psi_complexm.allocated())
        return std::norm(s.psi_complexm(iqr, ev, d, s.psi_complexm.extent(4) == 1 ? 1 : K));
    const double p = s.psi_realm(iqr, ev, d, K);
    return p * p;
}

// The weight of degeneracy entry d (0.5 for each of the two entries of a
// mixed boundary, else 1), by which the solver scales the entry's states.
double entry_weight(int num_qc, int charge, int num_sg, int d) {
    const auto& sg = at1(at1(quantum_models::def_quantum_modelsm, num_qc).sg_chargeV, charge).sg;
    if (num_sg < 1 || num_sg > static_cast<int>(sg.size())) return 1.0;
    const auto& w = at1(sg, num_sg).scalev;
    return w.allocated() && d >= 1 && d <= w.extent(1) ? w(d) : 1.0;
}

// The averaged mass from the sums of |psi|^2 m w and |psi|^2 w over the
// nodes, w their boxes: the weighted mean of the node masses times the
// entry's weight, which is what the sum of |psi|^2 m w gives for a state
// normalised with the weights w (the 1D densities divide the weight out).
// The mean does not depend on the weights the solver normalised with (half
// a box at the grid's ends). A state without weight has no mass.
double normalized_mass(double weighted_masses, double norm, double weight) {
    return norm > 0.0 ? weight * (weighted_masses / norm) : 0.0;
}

// The boundary words of `bc`, three characters per direction.
std::vector<std::string> words_of(std::string_view bc) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < bc.size(); at += 3)
        words.emplace_back(bc.substr(at, 3));
    return words;
}

// The weights of the nodes of a periodic entry in the averaged mass: the
// measure its states are normalised with, whose boxes at the ends of a
// periodic axis hold the cell that closes the period (the last node of the
// axis is a node of its own, not a copy of the first); empty for an entry
// with no periodic axis, whose nodes take their box lengths.
std::vector<double> periodic_weights(int num_qc, std::string_view bc) {
    const std::vector<std::string> words = words_of(bc);
    if (!state_measures::periodic_single_band(num_qc, words)) return {};
    return state_measures::single_band_states(num_qc, words);
}

// Box length (Angstrom) of node p of n along a grid with spacings h (m).
double box_length(const array1<double>& h, int p, int n) {
    if (n < 2) return 1.0;
    if (p == 1) return h(1) * 1e10;
    if (p == n) return h(n - 1) * 1e10;
    return 0.5 * (h(p - 1) + h(p)) * 1e10;
}

// f(x) remembered for the last arguments seen, keyed on their exact bits,
// so a repeated argument returns the very value f gave it. Subband
// densities ask for the same reduced energies at every node of a flat Fermi
// level (the argument depends on the node only through e_f), which makes
// the logarithms and exponentials once per subband instead of once per node.
struct remembered_slot {
    std::uint64_t key = 0;
    double value = 0.0;
    bool used = false;
};
constexpr int remembered_bits = 6;
template <double (*F)(double)>
std::array<remembered_slot, std::size_t{1} << remembered_bits>& remembered_table() {
    thread_local std::array<remembered_slot, std::size_t{1} << remembered_bits> table{};
    return table;
}
// The slot's new value, out of line: the look-up that finds it stays small
// enough to sit in the loops over the states.
template <double (*F)(double)>
[[gnu::noinline]] double remember(remembered_slot& s, std::uint64_t key, double x) {
    s = {key, F(x), true};
    return s.value;
}
template <double (*F)(double)> [[gnu::always_inline]] inline double remembered(double x) {
    const auto key = std::bit_cast<std::uint64_t>(x);
    const auto hash = ((key ^ (key >> 31)) * 0x9E3779B97F4A7C15ULL) >> (64 - remembered_bits);
    remembered_slot& s = at1(remembered_table<F>(), static_cast<int>(hash) + 1);
    if (!s.used || s.key != key) return remember<F>(s, key, x);
    return s.value;
}

double lnexp_of(double x) {
    return exponent_function::lnexp(x);
}

double fermi_of(double x) {
    return exponent_function::fermi(x);
}

// The term of the cut-off energy e_cut in the subband law: ln(1 + t_c)
// (deriv 0) or the Fermi function there (deriv 1). It depends on the node
// only through e_f, so the states of a node that share a Fermi level share it.
[[gnu::always_inline]] inline double cut_term(bool hl, double e_cut, double beta, double e_f, int deriv) {
    if (deriv == 0) return remembered<lnexp_of>((hl ? e_cut - e_f : e_f - e_cut) * beta);
    return remembered<fermi_of>(-(hl ? e_cut - e_f : e_f - e_cut) * beta);
}

// cut_term at e_f, remembered in cut (keyed on e_f) for the next call at
// the same Fermi level.
[[gnu::always_inline]] inline double cut_term_of_level(last_value& cut, bool hl, double e_cut, double beta,
                                                       double e_f, int deriv) {
    const auto bits = std::bit_cast<std::uint64_t>(e_f);
    if (!cut.known || bits != cut.key) cut = {bits, cut_term(hl, e_cut, beta, e_f, deriv), true};
    return cut.value;
}

// remembered<F>(x), first tried against the argument of the call before
// (last, keyed on its bits): the nodes of one state at a flat Fermi level
// ask for the same argument one after the other.
template <double (*F)(double)> [[gnu::always_inline]] inline double remembered(double x, last_value* last) {
    if (!last) return remembered<F>(x);
    const auto key = std::bit_cast<std::uint64_t>(x);
    if (last->known && last->key == key) return last->value;
    const double v = remembered<F>(x);
    *last = {key, v, true};
    return v;
}

// The subband law of a state on the quantum side of the cut-off, with the
// cut-off's term given (0 without a cut-off); last, when given, keeps the
// value of the reduced energy of the call before.
[[gnu::always_inline]] inline double subband1d_law(bool hl, double m, double psi2, double de, double beta,
                                                   double e_f, double g, int deriv, double cut,
                                                   last_value* last = nullptr) {
    const double eta = (hl ? de - e_f : e_f - de) * beta;
    const double prefactor = g * m / (4.0 * std::numbers::pi * h2b2m_jm2) * psi2;
    if (deriv == 0) {
        // ln(1 + t) - ln(1 + t_c) without forming 1 + exp(eta) for large eta.
        const double l = remembered<lnexp_of>(eta, last) - cut;
        return prefactor / beta * l;
    }
    const double f = remembered<fermi_of>(-eta, last) - cut;
    const double d = abs_q() * prefactor * f;
    return hl ? -d : d;
}

// dens_subband1d with the carrier as a flag and the cut-off, when there is
// one, at e_cut: inline in the sum over the states of a node.
[[gnu::always_inline]] inline double subband1d(bool hl, double m, double psi2, double de, double beta,
                                               double e_f, double g, int deriv, const double* e_cut) {
    if (e_cut && (hl ? de < *e_cut : de > *e_cut)) return 0.0;
    const double cut = e_cut ? cut_term(hl, *e_cut, beta, e_f, deriv) : 0.0;
    return subband1d_law(hl, m, psi2, de, beta, e_f, g, deriv, cut);
}

} // namespace

double dens_subband1d(std::string_view chargec, double m, double psi2, double de, double beta, double e_f,
                      double g, int deriv, std::optional<double> e_cut) {
    return subband1d(holes(chargec), m, psi2, de, beta, e_f, g, deriv, e_cut ? &*e_cut : nullptr);
}

subband1d_at_cut::subband1d_at_cut(std::string_view chargec, double beta, double e_cut, int deriv)
    : hl_(holes(chargec)), beta_(beta), e_cut_(e_cut), deriv_(deriv) {}

double subband1d_at_cut::operator()(double m, double psi2, double de, double e_f, double g) {
    if (hl_ ? de < e_cut_ : de > e_cut_) return 0.0;
    const double cut = cut_term_of_level(cut_, hl_, e_cut_, beta_, e_f, deriv_);
    return subband1d_law(hl_, m, psi2, de, beta_, e_f, g, deriv_, cut, &last_);
}

double dens_subband2d(std::string_view chargec, double m, double psi2, double de, double beta, double beta_ev,
                      double e_f, double g, int deriv, double e_cut) {
    const bool hl = holes(chargec);
    if (hl ? de < e_cut : de > e_cut) return 0.0;
    const double eta = (hl ? de - e_f : e_f - de) * beta;
    const double b = std::max(0.0, (hl ? de - e_cut : e_cut - de) * beta);
    if (b == 0.0) return 0.0;
    const char mode_character = getfermifunctionmode(2);
    const std::string_view mode(&mode_character, 1);
    const double precision = getfermifunctionprecision(2);
    const double s = std::sqrt(m / (4.0 * std::numbers::pi * beta * h2b2m_jm2));
    const auto tail = ff::ferinc(deriv == 0 ? -0.5 : -1.5, eta, b, precision);
    if (tail.ierr != 0) {
        out::print({"Error dens_subband2D: Error in evaluating FERINC: ierr = ", tail.ierr});
        out::print({"chargeC = " + std::string(chargec)});
        stop();
    }
    if (deriv == 0) return s * g * psi2 * (ff::fermi_min_1_2(eta, mode, precision) - tail.fd);
    const double t = ef::guarded_exp(b - eta);
    const double boundary = (1.0 / std::sqrt(std::numbers::pi)) / std::sqrt(b) / (1.0 + t);
    const double d =
        beta_ev * g * s * psi2 * (ff::fermi_min_3_2(eta, mode, precision) - (boundary + tail.fd));
    return hl ? -d : d;
}

double dens_subband3d(std::string_view chargec, double psi2, double de, double beta, double beta_ev,
                      double e_f, double g, int deriv, std::optional<double> factor) {
    if (factor && *factor <= 0.0) return 0.0;
    const bool hl = holes(chargec);
    const double x = (hl ? e_f - de : de - e_f) * beta;
    if (deriv == 0) {
        double f = ef::fermi(x);
        if (factor) {
            if (*factor > 1.0) {
                out::print({"Fermi function should be between [0 <= Fermi <= 1].  Fermi = ", *factor});
                stop();
            }
            f = *factor;
        }
        return g * psi2 * f;
    }
    if (factor) return 0.0;
    const double d = -(beta_ev * g * psi2 * ef::trap_occupancy_derivative(x, 1.0));
    return hl ? -d : d;
}

std::optional<double> checkspecialfermifactor(int ev, double n_max, double n_min) {
    if (n_max < 0.0 && n_min < 0.0) return std::nullopt;
    const auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
    std::optional<double> factor;
    double c = 1.0;
    if (n_max > 0.0) {
        c = clamp(n_max - ev + 1);
        factor = c;
    }
    if (n_min > 0.0) factor = std::max(0.0, c - clamp(n_min - ev + 1));
    return factor;
}

double getmassparallel_averaged(int num_qc, int charge, int num_sg, int d, int ev, std::string_view bc,
                                int K) {
    if (charge != 1 && charge != 2) {
        out::print({"Error GetMassParallel_averaged: charge ill-defined."});
        stop();
    }
    namespace g = gitter;
    const int dim = module_common_masks::domain_dimension;
    const std::vector<double> periodic =
        periodic_weights(num_qc, bc.substr(0, 3 * static_cast<std::size_t>(dim)));
    const auto& s = record(charge, num_qc, num_sg);
    double m_avg = 0.0, norm = 0.0;
    for (int iqr = 1; iqr <= g::dim_qrv(num_qc); ++iqr) {
        const auto p = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
        const double m =
            quantum_models::getparallelmass(word_of(charge), num_qc, num_sg, d, p[0], p[1], p[2]);
        double hx = 1.0, hy = 1.0;
        if (!periodic.empty()) {
            hx = at1(periodic, iqr);
        } else {
            hx = box_length(g::h_1v, p[0], g::n_1);
            if (dim == 2) hy = box_length(g::h_2v, p[1], g::n_2);
        }
        const double w = psi2_of(s, iqr, ev, d, K) * hx * hy;
        m_avg += w * m;
        norm += w;
    }
    return normalized_mass(m_avg, norm, entry_weight(num_qc, charge, num_sg, d));
}

void setmassparallel_averaged(int num_qc, int charge, int num_sg, int d, int n_ev, int K) {
    const int dim = module_common_masks::domain_dimension;
    if (dim == 3) return;
    if (dim != 1 && dim != 2)
        stop("Error SetMassParallel_averaged: This function only makes sense for 1D and 2D (In 3D, let's "
             "return).");
    const auto& eq = at1(at1(quantum_models::def_quantum_modelsm, num_qc).sg_chargeV, charge).sg;
    const auto& codes = at1(eq, num_sg).boundary_codes;
    std::string bc;
    for (int a = 1; a <= dim; ++a)
        bc += at1(at1(codes, a), d);
    auto& s = at1(at1(at1(quantum_solutions::sgchargev, charge).qcv, num_qc).sgv, num_sg);
    if (n_ev < 1) return;
    // The same sums as getmassparallel_averaged gives state by state, with
    // the mass and the box lengths of each node found once for all states.
    if (charge != 1 && charge != 2) {
        out::print({"Error GetMassParallel_averaged: charge ill-defined."});
        stop();
    }
    namespace g = gitter;
    const std::vector<double> periodic = periodic_weights(num_qc, bc);
    struct node_factors {
        double m, hx, hy;
    };
    thread_local std::vector<node_factors> factors;
    const int nodes = g::dim_qrv(num_qc);
    factors.resize(static_cast<std::size_t>(std::max(nodes, 0)));
    for (int iqr = 1; iqr <= nodes; ++iqr) {
        const auto p = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
        node_factors& f = at1(factors, iqr);
        f.m = quantum_models::getparallelmass(word_of(charge), num_qc, num_sg, d, p[0], p[1], p[2]);
        f.hy = 1.0;
        if (!periodic.empty()) {
            f.hx = at1(periodic, iqr);
        } else {
            f.hx = box_length(g::h_1v, p[0], g::n_1);
            if (dim == 2) f.hy = box_length(g::h_2v, p[1], g::n_2);
        }
    }
    const double weight = entry_weight(num_qc, charge, num_sg, d);
    for (int ev = 1; ev <= n_ev; ++ev) {
        double m_avg = 0.0, norm = 0.0;
        if (s.psi_complexm.allocated() || nodes < 1) {
            for (int iqr = 1; iqr <= nodes; ++iqr) {
                const node_factors& f = at1(factors, iqr);
                const double w = psi2_of(s, iqr, ev, d, K) * f.hx * f.hy;
                m_avg += w * f.m;
                norm += w;
            }
        } else {
            // A real state's values of the nodes lie next to each other.
            const std::span<const double> psi(&s.psi_realm(1, ev, d, K), static_cast<std::size_t>(nodes));
            for (int iqr = 1; iqr <= nodes; ++iqr) {
                const node_factors& f = at1(factors, iqr);
                const double p = at1(psi, iqr);
                const double w = p * p * f.hx * f.hy;
                m_avg += w * f.m;
                norm += w;
            }
        }
        s.mass_par_averagedm(d, ev, K) = normalized_mass(m_avg, norm, weight);
    }
}

double get_mass_par_averaged(int num_qc, int charge, int num_sg, int d, int ev, int K) {
    return record(charge, num_qc, num_sg).mass_par_averagedm(d, ev, K);
}

int carrier_index(std::string_view routine, std::string_view chargec) {
    // The two letters compared as characters: no call to compare strings.
    if (chargec.size() == 2 && chargec[1] == 'l') {
        if (chargec[0] == 'e') return 1;
        if (chargec[0] == 'h') return 2;
    }
    out::print({"Error " + std::string(routine) + ": chargeC ill-defined."});
    stop();
}

namespace {

// The elements of a column-major array along one index from first to last,
// the other indices fixed: element(i) gives the element of index i.
struct strided_row {
    std::span<const double> v;
    std::size_t stride = 1;
    int first = 1;
    double operator()(int i) const { return at1(v, static_cast<std::size_t>(i - first) * stride + 1); }
};
// The stride is the distance of two neighbouring elements: the elements of
// an array lie at equal distances along each index, and no division is
// needed.
template <class Element> strided_row row_of(Element element, int first, int last) {
    const double* a = &element(first);
    const double* b = &element(std::max(first, last));
    const auto span = static_cast<std::size_t>(b - a);
    return {std::span<const double>(a, span + 1),
            last > first ? static_cast<std::size_t>(&element(first + 1) - a) : 1, first};
}

// The terms of the states first .. last of degeneracy entry d at node iqr
// of a 1D domain, for real states of the averaged masses at one
// superlattice vector, added to sum (and to per_state) in the order of the
// states as the general loop of sg_dens_sums adds them: the rows of the node
// are found once, the cut-off's term once per Fermi level.
void add_states_1d(const quantum_solutions::sg_solution& s, const array3<double>& fermi, bool hl, int d,
                   int iqr, int first, int last, double g, double delta, double e_cut, int deriv, double& sum,
                   std::span<double> per_state) {
    if (last < first) return;
    const double q = abs_q();
    const double weight = s.k_sl_weightV(1);
    const strided_row levels =
        row_of([&](int ev) -> const double& { return fermi(d, ev, iqr); }, first, last);
    const strided_row energies =
        row_of([&](int ev) -> const double& { return s.eigenvaluesv(ev, d, 1); }, first, last);
    const strided_row psi =
        row_of([&](int ev) -> const double& { return s.psi_realm(iqr, ev, d, 1); }, first, last);
    const strided_row masses =
        row_of([&](int ev) -> const double& { return s.mass_par_averagedm(d, ev, 1); }, first, last);
    const double beta = physical_data::betav;
    last_value cut;
    // The running sum in a local: the stores into per_state then need not
    // be read back into it.
    double total = sum;
    for (int ev = first; ev <= last; ++ev) {
        const double e_f = levels(ev);
        const double de = q * (energies(ev) - delta);
        if (hl ? de < e_cut : de > e_cut) continue;
        const double c = cut_term_of_level(cut, hl, e_cut, beta, e_f, deriv);
        const double p = psi(ev);
        const double term = subband1d_law(hl, masses(ev), p * p * 1e10, de, beta, e_f, g, deriv, c) * weight;
        total += term;
        if (!per_state.empty()) at1(per_state, ev) += term;
    }
    sum = total;
}

// The sum of sg_dens over the states first .. last, and, when per_state is
// given, the sum of each state alone in per_state[ev - 1]: every state adds
// its terms in the order of the degeneracy entries and the superlattice
// vectors, as a call for that state alone adds them.
// With num_ev 0 and last_state > 0, the states 1 .. last_state alone (fewer
// when fewer are stored): the per-state sums as before, the returned sum
// then of those states only.
double sg_dens_sums(std::string_view chargec, int num_qc, int num_sg, int num_ev, int iqr, int num_mat,
                    double delta, int deriv, std::span<double> per_state, int last_state = 0) {
    if (num_ev < 0) {
        out::print({"Error sg_dens: Eigenvalue must be >= 0."});
        stop();
    }
    const int charge = carrier_index("sg_dens", chargec);
    const int dim = module_common_masks::domain_dimension;
    if (dim == 2 && superlattice::superlatticel())
        out::print({"Warning sg_dens: Superlattice not implemented yet for 2D."});
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) {
        out::print({"Error sg_dens: num_qc out of range. (No. of quantum region)"});
        stop();
    }
    const auto& model = at1(quantum_models::def_quantum_modelsm, num_qc);
    const auto& equations = at1(model.sg_chargeV, charge);
    if (num_sg < 1 || num_sg > equations.num_sg) {
        out::print({"Error sg_dens: num_sg out of range. (No. of Schroedinger equation)"});
        stop();
    }
    if (num_mat < 1 || num_mat > model.num_mat_qc) {
        out::print({"Error sg_dens: num_mat out of range."});
        stop();
    }
    const auto& eq = at1(equations.sg, num_sg);
    const auto& s = record(charge, num_qc, num_sg);
    const auto& fermi = at1(at1(at1(fermi_level::fermi_sgchargev, charge).qcv, num_qc).sgv, num_sg).fermim;
    const double q = abs_q();
    const double e_cut = q * (s.energy_max - delta);
    std::fill(per_state.begin(), per_state.end(), 0.0);
    if (num_ev > s.num_ev) return 0.0;
    const int first = num_ev == 0 ? 1 : num_ev;
    const int last = num_ev != 0 ? num_ev : last_state > 0 ? std::min(s.num_ev, last_state) : s.num_ev;
    const int num_k = s.eigenvaluesv.extent(3);
    const bool hl = charge == 2;
    const bool cbr = control_cbr::calculatecbr_l && control_cbr::returncbrdensityl &&
                     num_qc == control_cbr::main_qr_num && num_ev == 0;
    const bool local_mass = control_numeric::discontinouschargedens1bandl && dim != 3;
    structure_functions::int3 node{};
    if (local_mass) node = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
    namespace pd = physical_data;
    // The common case of a 1D domain: real states of the averaged masses at
    // one superlattice vector.
    const bool one_row = dim == 1 && !local_mass && num_k == 1 && !s.psi_complexm.allocated();

    double sum = 0.0;
    for (int d = 1; d <= s.num_deg; ++d) {
        const double g = eq.degeneracy(d, num_mat);
        if (cbr) {
            sum += sg_dens_cbr(iqr, num_sg, d, g, delta, deriv);
            continue;
        }
        if (one_row) {
            add_states_1d(s, fermi, hl, d, iqr, first, last, g, delta, e_cut, deriv, sum, per_state);
            continue;
        }
        double m = 0.0;
        if (local_mass)
            m = quantum_models::getparallelmass(chargec, num_qc, num_sg, d, node[0], node[1], node[2]);
        for (int ev = first; ev <= last; ++ev) {
            const std::optional<double> factor =
                dim == 3 ? checkspecialfermifactor(ev, s.qm_occupancy_max, s.qm_occupancy_min) : std::nullopt;
            const double e_f = fermi(d, ev, iqr);
            for (int K = 1; K <= num_k; ++K) {
                const double de = q * (s.eigenvaluesv(ev, d, K) - delta);
                if (hl ? de < e_cut : de > e_cut) continue;
                const double psi2 = psi2_of(s, iqr, ev, d, K);
                if (dim != 3 && !local_mass) m = s.mass_par_averagedm(d, ev, K);
                double n = 0.0;
                if (dim == 1)
                    n = subband1d(hl, m, psi2 * 1e10, de, pd::betav, e_f, g, deriv, &e_cut);
                else if (dim == 2)
                    n = dens_subband2d(chargec, m, psi2 * 1e20, de, pd::betav, pd::beta_ev_v, e_f, g, deriv,
                                       e_cut);
                else
                    n = dens_subband3d(chargec, psi2 * 1e30, de, pd::betav, pd::beta_ev_v, e_f, g, deriv,
                                       factor);
                const double term = n * s.k_sl_weightV(K);
                sum += term;
                if (!per_state.empty()) at1(per_state, ev) += term;
            }
        }
    }
    double scale = 1.0;
    if (dim == 1) {
        scale = eq.scalev(1);
        for (int i = 2; i <= eq.scalev.extent(1); ++i)
            if (eq.scalev(i) != scale) {
                out::print({"Error sg_dens: scaleV(1) /= scaleV(i). i = ", i});
                out::print({"  scaleV(1) = ", scale});
                out::print({"  scaleV(i) = ", eq.scalev(i)});
                out::print({"  chargeC   = " + std::string(chargec)});
                stop();
            }
        if (scale == 0.0) {
            out::print({"Error sg_dens: Division by zero (scale = 0)."});
            stop();
        }
    }
    for (double& v : per_state)
        v = q * v / scale;
    return q * sum / scale;
}

} // namespace

double sg_dens(std::string_view chargec, int num_qc, int num_sg, int num_ev, int iqr, int num_mat,
               double delta, int deriv) {
    return sg_dens_sums(chargec, num_qc, num_sg, num_ev, iqr, num_mat, delta, deriv, {});
}

void sg_dens_first_states(std::string_view chargec, int num_qc, int num_sg, int iqr, int num_mat,
                          double delta, int deriv, std::span<double> per_state) {
    sg_dens_sums(chargec, num_qc, num_sg, 0, iqr, num_mat, delta, deriv, per_state,
                 std::max(static_cast<int>(per_state.size()), 1));
}

int sg_dens_state_count(std::string_view chargec, int num_qc, int num_sg) {
    return record(carrier_index("sg_dens", chargec), num_qc, num_sg).num_ev;
}

bool sg_dens_states_apply(int num_qc) {
    return !(control_cbr::calculatecbr_l && control_cbr::returncbrdensityl &&
             num_qc == control_cbr::main_qr_num);
}

double sg_dens_states(std::string_view chargec, int num_qc, int num_sg, int iqr, int num_mat, double delta,
                      int deriv, std::span<double> per_state) {
    return sg_dens_sums(chargec, num_qc, num_sg, 0, iqr, num_mat, delta, deriv, per_state);
}

int cbr_equation_of(int num_sg, int d) {
    for (int t = 1; t <= cbr_mod::total_num_sg; ++t)
        if (cbr_mod::total_to_sgv(t) == num_sg && cbr_mod::total_to_degv(t) == d) return t;
    out::print(
        {"Error sg_dens_cbr: No CBR equation for Schroedinger equation ", num_sg, " and degeneracy ", d});
    stop();
}

double cbr_parallel_mass(int iqr, int num_sg, int d) {
    if (module_common_masks::domain_dimension == 3) return 0.0;
    const int qc = control_cbr::main_qr_num;
    const auto node = structure_functions::getphysicalgridpoint_from_iqr(qc, iqr);
    return quantum_models::getparallelmass(control_cbr::cbr_chargec, qc, num_sg, d, node[0], node[1],
                                           node[2]);
}

double cbr_transverse_factor(int ie, int lead, double m, double g, double delta, int deriv) {
    namespace pd = physical_data;
    const double q = abs_q();
    const double de = q * (cbr_mod::energygridv(ie) - delta);
    const double mu =
        q * (cbr_mod::quasifermilevell ? cbr_mod::quasifermilevel : cbr_mod::lead(lead).chemical_potential);
    const std::string_view carrier = control_cbr::cbr_chargec;
    switch (module_common_masks::domain_dimension) {
    case 1:
        return std::abs(dens_subband1d(carrier, m, 1.0, de, pd::betav, mu, g, deriv));
    case 2:
        // A cut far above every state: the whole 1D subband counts.
        return std::abs(dens_subband2d(carrier, m, 1.0, de, pd::betav, pd::beta_ev_v, mu, g, deriv,
                                       1e10 * (mu + 10.0 * q)));
    default:
        return std::abs(dens_subband3d(carrier, 1.0, de, pd::betav, pd::beta_ev_v, mu, g, deriv));
    }
}

double sg_dens_cbr_forenergylead(int iqr, int ie, int lead, int num_sg, int d, double g, double delta,
                                 int deriv) {
    if (control_numeric::debugl && iqr == 1 && ie == 1)
        out::write("(A,en18.8,A)", {" ChemicalPotential = ",
                                    cbr_mod::quasifermilevell ? cbr_mod::quasifermilevel
                                                              : cbr_mod::lead(lead).chemical_potential,
                                    " [eV]"});
    const double t = cbr_transverse_factor(ie, lead, cbr_parallel_mass(iqr, num_sg, d), g, delta, deriv);
    return t * cbr_mod::lead(lead).ldosm()(iqr, ie, cbr_equation_of(num_sg, d)) *
           cbr_mod::energygrid_de_v(ie);
}

double sg_dens_cbr_forenergy(int iqr, int ie, int num_sg, int d, double g, double delta, int deriv) {
    double n = 0.0;
    for (int l = 1; l <= control_cbr::num_leads; ++l)
        n += sg_dens_cbr_forenergylead(iqr, ie, l, num_sg, d, g, delta, deriv);
    return n;
}

double sg_dens_cbr(int iqr, int num_sg, int d, double g, double delta, int deriv) {
    // The same sum as over sg_dens_cbr_forenergy, with the mass and the
    // equation looked up once for the point.
    const double m = cbr_parallel_mass(iqr, num_sg, d);
    const int t = cbr_equation_of(num_sg, d);
    double n = 0.0;
    for (int ie = 1; ie <= control_cbr::num_energy_gridpoints; ++ie) {
        const double de = cbr_mod::energygrid_de_v(ie);
        for (int l = 1; l <= control_cbr::num_leads; ++l)
            n += cbr_transverse_factor(ie, l, m, g, delta, deriv) * cbr_mod::lead(l).ldosm()(iqr, ie, t) * de;
    }
    return n;
}

void fermi_dimension_error(const char* routine, int dim) {
    out::print({std::string("Error ") + routine + ": dim ill-defined. dim = ", dim});
    stop();
}

} // namespace sq3::sg_densities
