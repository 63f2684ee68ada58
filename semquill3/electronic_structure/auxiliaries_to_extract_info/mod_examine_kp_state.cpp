/*
 * Turns one stored k.p spinor into band weights by summing squared amplitudes over the cluster's
 * points, each scaled by the size of its grid box. examine_kp_state checks the indices, then takes
 * one of two paths by discretization: band-basis norms that are reordered into slots, or orbital
 * amplitudes that are rotated and projected. Both paths read the shared store
 * quantum_solutions::kpchargev. The two basis routines check the carrier and cluster but not ev,
 * kpar or K, so a direct caller must keep those within the stored spinor array.
 */
#include "electronic_structure/auxiliaries_to_extract_info/mod_examine_kp_state.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_examine_kp_state {

namespace {

using cplx = std::complex<double>;

// Checks both indices before touching the store and returns null when either is out of range; the
// callers turn that into all-zero weights. The pointer refers to the store itself, not to a copy.
const quantum_solutions::kp_solution* stored_state(int num_qc, int charge) {
    if (charge < 1 || charge > 2) return nullptr;
    const auto& qcv = at1(quantum_solutions::kpchargev, charge).qcv;
    if (num_qc < 1 || num_qc > static_cast<int>(qcv.size())) return nullptr;
    return &at1(qcv, num_qc);
}

} // namespace

// Only the four J = 3/2 states move: stored components 3, 4, 5, 6 go to slots 3, 5, 6, 4, which
// puts the two heavy-hole states side by side.
slot_weights band_order_to_slots(const slot_weights& w) {
    return {at1(w, 1), at1(w, 2), at1(w, 3), at1(w, 6), at1(w, 4), at1(w, 5), at1(w, 7), at1(w, 8)};
}

// Each slot is the squared magnitude of one overlap, and the divisors normalize the combinations.
// For "zb" with c1 = 1 and the rest 0, slots 3, 6 and 8 receive 1/2, 1/6 and 1/3, which add up to
// 1, so the projection keeps the total probability.
slot_weights orbital_projections(std::string_view lattice, std::span<const cplx, 6> c, double weight) {
    const cplx i(0, 1);
    const cplx c1 = at1(c, 1), c2 = at1(c, 2), c3 = at1(c, 3), c4 = at1(c, 4), c5 = at1(c, 5), c6 = at1(c, 6);
    slot_weights s{};
    if (lattice == "zb") {
        at1(s, 3) = std::norm(c1 - i * c2) / 2;
        at1(s, 4) = std::norm(c5 - i * c4) / 2;
        at1(s, 5) = std::norm(2.0 * i * c3 - i * c4 - c5) / 6;
        at1(s, 6) = std::norm(c1 + i * c2 + 2.0 * c6) / 6;
        at1(s, 7) = std::norm(c3 + c4 - i * c5) / 3;
        at1(s, 8) = std::norm(i * c1 - c2 - i * c6) / 3;
    } else if (lattice == "wz") {
        // Here up and down spins never mix: slots 3 and 5 split the X and Y up part, slots 4 and 6
        // the down part, and slots 7 and 8 hold Z up and Z down alone. With c1 = 1 only, slots 3
        // and 5 receive 1/2 each.
        at1(s, 3) = std::norm(c1 - i * c2) / 2;
        at1(s, 4) = std::norm(c4 + i * c5) / 2;
        at1(s, 5) = std::norm(c1 + i * c2) / 2;
        at1(s, 6) = std::norm(c4 - i * c5) / 2;
        at1(s, 7) = std::norm(c3);
        at1(s, 8) = std::norm(c6);
    }
    for (double& v : s)
        v *= weight;
    return s;
}

namespace {

// The box of every cluster point: its length in 1D, area in 2D, volume in
// 3D, periodic ends wrapping round.
std::vector<double> box_measures(int num_qc, const quantum_solutions::kp_solution& rec) {
    const std::vector<std::string> words(rec.boundarycv.begin(), rec.boundarycv.end());
    return state_measures::row_boxes(num_qc, words, state_measures::closing::last_cell);
}

} // namespace

slot_weights examine_kp_state_basishhlhso(int num_qc, int charge, std::string_view kind_kp, int ev, int kpar,
                                          int K, int dim_boundary) {
    slot_weights w{};
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind_kp);
    if (dim_boundary > 1)
        out::line(
            " Error Examine_kp_State_BasisHHLHSO: Mixed boundary conditions not implemented yet in this "
            "routine.");
    const auto* rec = stored_state(num_qc, charge);
    if (rec == nullptr) return w;
    const std::vector<double> measures = box_measures(num_qc, *rec);
    // The smaller of the model's and the stored component count bounds the loop. Component c of
    // the model lands at band t.first + c - 1, so a model without conduction bands leaves those
    // entries at 0.
    const int n_comp = std::min(t.N, rec->spinorm.extent(1));
    for (int p = 1; p <= gitter::dim_qrv(num_qc); ++p)
        for (int c = 1; c <= n_comp; ++c)
            at1(w, t.first + c - 1) += std::norm(rec->spinorm(c, p, ev, 1, K, kpar)) * at1(measures, p);
    return w;
}

slot_weights examine_kp_state_basisxyz(int num_qc, int charge, std::string_view kind_kp, int ev, int kpar,
                                       int K, int dim_boundary) {
    slot_weights s{};
    const auto* rec = stored_state(num_qc, charge);
    if (rec == nullptr) return s;
    const std::string lattice = input_kp_parameters::get_kp_lattice_type(num_qc);
    std::array<std::string, 3> boundary = rec->boundarycv;
    // A mixed axis has no box rule of its own: variant 1 is measured as "dir" and any other as
    // "neu", matching the dim_boundary whose spinor is read below.
    if (fortran_text::trim(boundary[0]) == "mix") boundary[0] = dim_boundary == 1 ? "dir" : "neu";
    const int G = gitter::dim_qrv(num_qc);
    // The box length along the one axis in 1D; in 2D and 3D the area or
    // volume of the point's box, so that the weights of a normalized state
    // add up to 1 there too.
    const std::vector<double> hv = module_common_masks::domain_dimension == 1
                                       ? mod_discretize_kp::get_hv1d(num_qc, G, boundary)
                                       : box_measures(num_qc, *rec);
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind_kp);
    // 1-based position of the first valence component: an 8x8 spinor has two conduction components
    // ahead, so its projections read components 3 to 8.
    int first = 0;
    if (kind_kp == "6x6")
        first = 1;
    else if (kind_kp == "8x8")
        first = 3;
    else if (kind_kp == "4x4") {
        out::line(" Error Examine_kp_State_BasisXYZ: Not implemented yet for 4x4 k.p");
        stop();
    }
    // The copy below reads t.N components at each point, so a store of another size has to stop
    // the run here.
    if (rec->spinorm.extent(1) != t.N) {
        out::line(" Error Examine_kp_State: SIZE(spinorV) /= "
                  "SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,1,1))");
        out::print({" SIZE(spinorV)                                            = ", t.N});
        out::print({" SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,1,1)) = ", rec->spinorm.extent(1)});
        stop();
    }
    // A well's holes are heavy or light with respect to its growth axis,
    // calculation axis 1: the spinor is turned so that this axis becomes the
    // quantization axis of the projections (x to z, y to x, z to y, orbitals
    // and spin alike).
    static constexpr matrix3 growth_to_z{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    // The rotation must precede the projection, because heavy and light weights depend on the
    // quantization axis. All other cases are turned from calculation to simulation axes instead.
    const bool growth_axis = module_common_masks::domain_dimension == 1 && lattice == "zb";
    std::vector<cplx> spinor(static_cast<std::size_t>(t.N));
    for (int p = 1; p <= G; ++p) {
        for (int c = 1; c <= t.N; ++c)
            at1(spinor, c) = rec->spinorm(c, p, ev, dim_boundary, K, kpar);
        if (growth_axis)
            rotations::transform_spinor(spinor, growth_to_z);
        else
            rotations::rotate_spinor_calculation2sim(spinor);
        const auto add = orbital_projections(
            lattice, std::span<const cplx, 6>(spinor.data() + (first - 1), 6), at1(hv, p));
        for (int q = 1; q <= 8; ++q)
            at1(s, q) += at1(add, q);
    }
    return s;
}

// The order of the checks matters: the spinor extents are read only once the array is known to be
// allocated, and the boundary variant is tested last, so a bad ev, kpar or K gives zeros even when
// dim_boundary is wrong too.
state_character examine_kp_state(int num_qc, int charge, int ev, int kpar, int K, int dim_boundary) {
    state_character r{};
    int kp_flag = 0;
    std::string kind, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kind, carrier);
    const auto* rec = stored_state(num_qc, charge);
    if (kp_flag != 1 || rec == nullptr || !rec->spinorm.allocated()) return r;
    if (K < 1 || K > rec->num_k_sl_points || (K != 1 && !control_numeric::sl_savewavefunctionsl)) return r;
    // Indices beyond the stored spinors count as out of range as well.
    if (K > rec->spinorm.extent(5)) return r;
    if (ev < 1 || ev > rec->num_max_ev || ev > rec->spinorm.extent(3)) return r;
    if (kpar < 1 || kpar > rec->num_kpar || kpar > rec->spinorm.extent(6)) return r;
    if (dim_boundary < 1 || dim_boundary > rec->num_bc_sets)
        stop("Error Examine_kp_State: dim_boundary out of range.");
    const int dim = module_common_masks::domain_dimension;
    slot_weights s{};
    if (fortran_text::trim(getcontrols::getkpdiscretization(dim)) == "box-integration") {
        s = band_order_to_slots(
            examine_kp_state_basishhlhso(num_qc, charge, kind, ev, kpar, K, dim_boundary));
    } else {
        if (charge == 1 || kind == "4x4") return r;
        s = examine_kp_state_basisxyz(num_qc, charge, kind, ev, kpar, K, dim_boundary);
    }
    // Slot 9 adds up just the slots filled above. For an 8x8 state under finite differences it
    // therefore lacks the conduction share and falls below 1 by that amount.
    for (int q = 1; q <= 8; ++q) {
        at1(r, q) = at1(s, q);
        at1(r, 9) += at1(s, q);
    }
    return r;
}

} // namespace sq3::mod_examine_kp_state
