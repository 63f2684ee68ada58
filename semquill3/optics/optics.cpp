#include "optics/optics.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sq3::optics {

namespace {

namespace qs = quantum_solutions;
namespace pc = mod_physical_constants;
using cplx = std::complex<double>;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The checks both oscillator routines open with; the k.p model size and
// carrier code of the cluster.
struct kp_kind {
    std::string size, carrier;
};

kp_kind opening_checks(int num_qc, int k_par_index) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions)
        stop("Error oscillator_strength_kp: num_qc out of range.");
    const int d = grid_sources::dim();
    if (d == 3 && k_par_index != 1)
        stop("Error oscillator_strength_kp: In 3D, k_par_index must be equal to 1.");
    int flag = 0;
    kp_kind k;
    mod_setup_kp_parameters::get_which_kp(num_qc, flag, k.size, k.carrier);
    if (flag != 1) stop("Error oscillator_strength_kp: No k.p done in this region.");
    if (k.size != "8x8" && k.size != "6x6" && k.size != "4x4")
        stop("Error oscillator_strength_kp: Undefined band_kpC from get_which_kp.");
    if (fortran_text::trim(getcontrols::getkpdiscretization(d)) != "box-integration") {
        out::print({"Error oscillator_strength_kp: This method of optical"});
        out::print({"properties calculations requires box-integration method."});
        stop();
    }
    return k;
}

const qs::kp_solution& kp_record(int carrier, int num_qc) {
    const auto& solved = at1(qs::kpchargev, carrier).qcv;
    if (u(num_qc) > solved.size() || !at1(solved, num_qc).eigenvaluesv.allocated() ||
        !at1(solved, num_qc).spinorm.allocated()) {
        out::print({"Error oscillator_strength_kp: no k.p states of carrier ", carrier,
                    " in quantum cluster ", num_qc});
        stop();
    }
    return at1(solved, num_qc);
}

int computed(const qs::kp_solution& s) {
    return std::min(s.num_max_ev, s.eigenvaluesv.extent(1));
}

// The wave vector of the states at k-parallel point k (1/Angstrom).
std::array<double, 3> wave_vector(const qs::kp_solution& s, int k) {
    const int d = grid_sources::dim();
    if (d == 3) return {0.0, 0.0, 0.0};
    if (k < 1 || k > s.k_zv.extent(1)) {
        out::print({"Error oscillator_strength_kp: k_par_index = ", k, " outside the ", s.k_zv.extent(1),
                    " k-parallel points."});
        stop();
    }
    if (d == 2) return {0.0, 0.0, s.k_zv(k)};
    double ky = s.k_yv(k), kz = s.k_zv(k);
    const int code = s.bz_symmetry_case;
    if (code == 1 || code == 2) {
        out::print({"Warning oscillator_strength_kp: Not tested yet for BrillouinZoneSymmetry = '1' or '2' "
                    "(special-axis)."});
        ky = std::abs(ky);
        kz = std::abs(kz);
        if (std::abs(ky) <= 1e-13 && std::abs(kz) > 1e-13) {
            ky = kz;
            kz = 0.0;
        } else if (std::abs(ky - kz) <= 1e-13) {
            ky = std::hypot(ky, kz);
            kz = 0.0;
        }
    } else if (code == 5 || code == 8) {
        ky = std::abs(ky);
        kz = std::abs(kz);
        if (ky > kz) std::swap(ky, kz);
    }
    return {0.0, ky, kz};
}

// The velocity matrix of a cluster along a polarisation, in sparse slot 1
// while the object lives, with the work vectors of the pair products.
class velocity_operator {
  public:
    velocity_operator(int num_qc, const std::array<double, 3>& k, const std::array<std::string, 3>& boundary,
                      const std::array<double, 3>& direction)
        : dim_(mod_setup_kp_mat::get_dim_kp_matrix(num_qc, "opt")), bra_(u(dim_)), ket_(u(dim_)),
          product_(u(dim_)), weight_(u(dim_)) {
        // The matrix takes slot 1 of the run's tables of sparse matrices and
        // their element lists; tables without that slot are replaced for the
        // call and put back, empty, with their former ids afterwards.
        namespace ll = linkedlist_matrixelements;
        const bool sparse_ok = sparse_matrix::sparsev.allocated() && sparse_matrix::sparsev.first() <= 1 &&
                               sparse_matrix::sparsev.last() >= 1;
        const bool list_ok =
            ll::linkedlistv.allocated() && ll::linkedlistv.first() <= 1 && ll::linkedlistv.last() >= 1;
        if (!sparse_ok || !list_ok) {
            if (sparse_matrix::sparsev.allocated())
                old_sparse_ = {sparse_matrix::sparsev.first(), sparse_matrix::sparsev.last()};
            if (ll::linkedlistv.allocated()) old_list_ = {ll::linkedlistv.first(), ll::linkedlistv.last()};
            if (sparse_matrix::sparsev.allocated()) sparse_matrix::deallocatesparse();
            if (ll::linkedlistv.allocated()) ll::deallocatelinkedlist();
            sparse_matrix::allocatesparse(1, 1);
            ll::allocatelinkedlist(1, 1);
            own_tables_ = true;
        }
        box_int_routines::setperiodiclength_global(num_qc, {boundary[0], boundary[1], boundary[2]}, true);
        farray<cplx, 2> matrixm;
        std::vector<double> diag_kpv(u(dim_));
        mod_setup_kp_mat::kp_job job{"opt", direction};
        mod_setup_kp_mat::setup_kp_matrix(1, num_qc, k[0], k[1], k[2], boundary, "iterat", true, matrixm,
                                          diag_kpv, job);
        // The row scale d of the assembly is 1 / sqrt(box volume) of the row's node.
        for (std::size_t n = 0; n < weight_.size(); ++n)
            weight_[n] = diag_kpv[n] != 0.0 ? 1.0 / (diag_kpv[n] * diag_kpv[n]) : 0.0;
        // Under "arpack" the assembly puts the Arnoldi shift of the k.p
        // Hamiltonian on the diagonal of some bands of this matrix too; the
        // elements take it off again (box integration: on the diagonal only).
        shift_ = mod_setup_kp_mat::assembled_arnoldi_shift(1);
    }
    ~velocity_operator() {
        sparse_matrix_rout::deallocate_sparse_matrix(1);
        if (!own_tables_) return;
        namespace ll = linkedlist_matrixelements;
        sparse_matrix::deallocatesparse();
        ll::deallocatelinkedlist();
        if (old_sparse_) sparse_matrix::allocatesparse(old_sparse_->first, old_sparse_->second);
        if (old_list_) ll::allocatelinkedlist(old_list_->first, old_list_->second);
    }
    velocity_operator(const velocity_operator&) = delete;
    velocity_operator& operator=(const velocity_operator&) = delete;

    // Zeroed 8-band work spinors, slot b of node p at 8 (p - 1) + b.
    std::vector<cplx>& bra() { return clear(bra_); }
    std::vector<cplx>& ket() { return clear(ket_); }

    // <bra|V|ket> s / E_H: the element in atomic units of momentum. The
    // stored states are normalised over the cluster's boxes, which end at
    // its outer nodes, while the assembly gives those nodes whole boxes
    // (periodic and Dirichlet directions): the element is taken between
    // the states normalised under the assembly's own boxes.
    cplx element() {
        sparse_matrix_rout::matvec_sparse(dim_, ket_, 1, product_);
        cplx m{}, shifted{};
        double n_bra = 0.0, n_ket = 0.0;
        for (std::size_t n = 0; n < bra_.size(); ++n) {
            m += std::conj(bra_[n]) * product_[n];
            if (shift_.shifts(static_cast<int>(n % 8) + 1)) shifted += std::conj(bra_[n]) * ket_[n];
            n_bra += std::norm(bra_[n]) * weight_[n];
            n_ket += std::norm(ket_[n]) * weight_[n];
        }
        m -= shift_.shift * shifted;
        const double norm = n_bra > 0.0 && n_ket > 0.0 ? std::sqrt(n_bra * n_ket) : 1.0;
        return m / norm * (1e-10 / pc::bohr_radius) / pc::hartree_ev;
    }

  private:
    static std::vector<cplx>& clear(std::vector<cplx>& v) {
        std::fill(v.begin(), v.end(), cplx{});
        return v;
    }
    bool own_tables_ = false;
    std::optional<std::pair<int, int>> old_sparse_, old_list_; // ids of the tables replaced
    int dim_;
    std::vector<cplx> bra_, ket_, product_;
    std::vector<double> weight_;                    // box volume of every row's node
    mod_setup_kp_mat::arnoldi_shift_pattern shift_; // the Arnoldi shift the assembly put on the matrix
};

// Spinor components of state ev at k-parallel point k into the model's
// slots first..last of an 8-band vector.
void embed(const qs::kp_solution& s, int ev, int k, const mod_setup_kp_mat::kp_type_info& t, int nodes,
           std::vector<cplx>& v) {
    for (int p = 1; p <= nodes; ++p)
        for (int b = t.first; b <= t.last; ++b)
            v[u(8 * (p - 1) + b - 1)] = s.spinorm(b - t.first + 1, p, ev, 1, 1, k);
}

std::array<double, 3> normalised(const std::array<double, 3>& v) {
    std::array<double, 3> e = v;
    generalmath::normalizevector_r(e);
    return e;
}

template <class A> void zero(A& a) {
    std::fill(a.flat().begin(), a.flat().end(), typename std::decay_t<decltype(a.flat()[0])>{});
}

// |E1 - E2| in eV, and exactly 0 for a degenerate pair: two levels closer
// than 1e-9 of the larger of their magnitudes and 1 eV. The eigensolvers
// give a level to a few rounding units of the Hamiltonian's scale, so two
// partners of one degenerate level (the spin partners, say) come out apart
// by noise of order 1e-15 eV that depends on the processor's arithmetic; a
// strength divided by that noise would be arbitrary. No optical transition
// lives below a nano-electronvolt.
double transition_energy(double e1, double e2) {
    const double de = std::abs(e1 - e2);
    return de <= 1e-9 * std::max({1.0, std::abs(e1), std::abs(e2)}) ? 0.0 : de;
}

// 2 |M|^2 E_H / E; 0 for a pair without transition energy.
double strength(cplx m, double e) {
    return e != 0.0 ? 2.0 * std::norm(m) * pc::hartree_ev / e : 0.0;
}

template <class A> void scale_elements(A& a) {
    const double f = std::sqrt(pc::hartree_ev) * 1.4142135623730951;
    for (auto& x : a.flat())
        x *= f;
}

// Refuses a pair of carriers whose states were not computed.
void check_carriers(std::string_view t1, std::string_view t2, const std::string& k) {
    if (t1 != "el" && t1 != "hl") stop("Error oscillator_strength_kp: Wrong input particle type1C.");
    if (t2 != "el" && t2 != "hl") stop("Error oscillator_strength_kp: Wrong input particle type2C.");
    const char* refused = nullptr;
    if (t1 == "el" && t2 == "el" && k == "hl")
        refused = "Transitions between electron and electron cannot be calculated";
    else if (t1 != t2 && k != "bo")
        refused = "Transitions between electron and hole cannot be calculated";
    else if (t1 == "hl" && t2 == "hl" && k == "el")
        refused = "Transitions between hole and hole cannot be calculated";
    if (refused) {
        out::print({refused});
        out::print({"because the corresponding eigenstates are not computed."});
        stop();
    }
}

} // namespace

void oscillator_strength_kp(int num_qc, std::string_view type1C, int ev_min1, int ev_max1,
                            std::string_view type2C, int ev_min2, int ev_max2,
                            const std::array<double, 3>& pol_vectorv, int k_par_index,
                            array2<double>& oscillatorstrengthm, array2<double>& e_transition_tablem,
                            array2<cplx>& matr_el_tablem) {
    zero(oscillatorstrengthm);
    zero(e_transition_tablem);
    zero(matr_el_tablem);
    const kp_kind kind = opening_checks(num_qc, k_par_index);
    check_carriers(type1C, type2C, kind.carrier);
    const auto& s1 = kp_record(type1C == "el" ? 1 : 2, num_qc);
    const auto& s2 = kp_record(type2C == "el" ? 1 : 2, num_qc);
    if (s1.num_bc_sets != s2.num_bc_sets)
        stop("Error oscillator_strength_kp: Initial and final states have different dim_boundary.");
    if (s1.num_bc_sets > 1)
        stop("Error oscillator_strength_kp: I don't work with mixed boundary conditions.");
    for (int d = 1; d <= grid_sources::dim(); ++d)
        if (at1(s1.boundarycv, d) != at1(s2.boundarycv, d))
            stop(
                "Error oscillator_strength_kp: Initial and final states have different boundary conditions.");

    const auto e = normalised(pol_vectorv);
    const auto k = wave_vector(s1, k_par_index);
    velocity_operator v(num_qc, k, s1.boundarycv, e);
    const int top1 = std::min(ev_max1, computed(s1)), top2 = std::min(ev_max2, computed(s2));
    out::write("(1x,A2,A,I4,A,I4)",
               {std::string(type1C), ": from ev_min1 = ", ev_min1, " to ev_max1 = ", top1});
    out::write("(1x,A2,A,I4,A,I4)",
               {std::string(type2C), ": from ev_min2 = ", ev_min2, " to ev_max2 = ", top2});
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind.size);
    const int nodes = gitter::dim_qrv(num_qc);
    for (int i = ev_min1; i <= top1; ++i)
        for (int j = ev_min2; j <= top2; ++j) {
            const int a = i - ev_min1 + 1, b = j - ev_min2 + 1;
            if (a > e_transition_tablem.extent(1) || b > e_transition_tablem.extent(2)) continue;
            const double de = transition_energy(s1.eigenvaluesv(i, 1, 1, k_par_index),
                                                s2.eigenvaluesv(j, 1, 1, k_par_index));
            e_transition_tablem(a, b) = de;
            embed(s1, i, k_par_index, t, nodes, v.bra());
            embed(s2, j, k_par_index, t, nodes, v.ket());
            const cplx m = v.element();
            matr_el_tablem(a, b) = m;
            oscillatorstrengthm(a, b) = strength(m, de);
        }
    scale_elements(matr_el_tablem);
}

void oscillator_strength_sb_kp(int num_qc, int ev_min_sb, int ev_max_sb, int ev_min_kp, int ev_max_kp,
                               const std::array<double, 3>& pol_vectorv, int k_par_index,
                               array2<double>& oscillatorstrengthm, array2<double>& e_transition_tablem,
                               array3<cplx>& matr_el_tablem) {
    zero(oscillatorstrengthm);
    zero(e_transition_tablem);
    zero(matr_el_tablem);
    const kp_kind kind = opening_checks(num_qc, k_par_index);
    const auto& holes = kp_record(2, num_qc);
    const auto& eqs = at1(qs::sgchargev, 1).qcv;
    if (u(num_qc) > eqs.size() || at1(eqs, num_qc).sgv.empty() ||
        !at1(eqs, num_qc).sgv.front().eigenvaluesv.allocated()) {
        out::print(
            {"Error oscillator_strength_kp: no single-band electron states in quantum cluster ", num_qc});
        stop();
    }
    const auto& els = at1(eqs, num_qc).sgv.front();
    const auto e = normalised(pol_vectorv);
    const auto k = wave_vector(holes, k_par_index);
    velocity_operator v(num_qc, k, holes.boundarycv, e);
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind.size);
    const int nodes = gitter::dim_qrv(num_qc);
    for (int j = ev_min_sb; j <= ev_max_sb; ++j)
        for (int i = ev_min_kp; i <= ev_max_kp; ++i) {
            const int a = j - ev_min_sb + 1, b = i - ev_min_kp + 1;
            if (a > e_transition_tablem.extent(1) || b > e_transition_tablem.extent(2)) continue;
            oscillatorstrengthm(a, b) = 0.0;
            for (int sigma = 1; sigma <= 2; ++sigma) {
                auto& bra = v.bra();
                for (int p = 1; p <= nodes; ++p)
                    bra[u(8 * (p - 1) + sigma - 1)] = els.psi_complexm.allocated()
                                                          ? els.psi_complexm(p, j, 1, 1)
                                                          : cplx{els.psi_realm(p, j, 1, 1), 0.0};
                embed(holes, i, k_par_index, t, nodes, v.ket());
                const double de =
                    transition_energy(els.eigenvaluesv(j, 1, 1), holes.eigenvaluesv(i, 1, 1, k_par_index));
                e_transition_tablem(a, b) = de;
                const cplx m = v.element();
                matr_el_tablem(a, b, sigma) = m;
                oscillatorstrengthm(a, b) += strength(m, de);
            }
        }
    scale_elements(matr_el_tablem);
}

void optical_matrix_element(int num_qc, const std::array<double, 3>& pol_vectorv, cplx& matrix_element,
                            const std::array<double, 3>& k_vectorv,
                            const std::array<std::string, 3>& boundary_conditionc, array2<cplx>& psi_1,
                            array2<cplx>& psi_2) {
    const double s = 1e-10 / pc::bohr_radius;
    const double root = std::sqrt(std::pow(s, grid_sources::dim()));
    for (auto* psi : {&psi_1, &psi_2})
        for (auto& x : psi->flat())
            x /= root;
    if (psi_1.extent(1) != 8 || psi_2.extent(1) != 8) {
        out::print({"Error optical_matrix_element: spinors of ", psi_1.extent(1), " and ", psi_2.extent(1),
                    " components; 8 needed."});
        stop();
    }
    velocity_operator v(num_qc, k_vectorv, boundary_conditionc, pol_vectorv);
    const int nodes = std::min(psi_1.extent(2), gitter::dim_qrv(num_qc));
    auto& bra = v.bra();
    auto& ket = v.ket();
    for (int p = 1; p <= nodes; ++p)
        for (int b = 1; b <= 8; ++b) {
            bra[u(8 * (p - 1) + b - 1)] = psi_1(b, p) * root;
            ket[u(8 * (p - 1) + b - 1)] = psi_2(b, p) * root;
        }
    matrix_element = v.element();
}

double fermi(double e, double mu, double kt) {
    return 1.0 / (std::exp((e - mu) / kt) + 1.0);
}

} // namespace sq3::optics
