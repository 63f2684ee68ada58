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
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "model_solid_theory/small_eigen.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_examine_kp_state {

namespace {

using cplx = std::complex<double>;

const quantum_solutions::kp_solution* stored_state(int num_qc, int charge) {
    if (charge < 1 || charge > 2) return nullptr;
    const auto& qcv = at1(quantum_solutions::kpchargev, charge).qcv;
    if (num_qc < 1 || num_qc > static_cast<int>(qcv.size())) return nullptr;
    return &at1(qcv, num_qc);
}

} // namespace

slot_weights band_order_to_slots(const slot_weights& w) {
    return {at1(w, 1), at1(w, 2), at1(w, 3), at1(w, 6), at1(w, 4), at1(w, 5), at1(w, 7), at1(w, 8)};
}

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

// The box measure of every cluster point: its length in 1D, area in 2D,
// volume in 3D, periodic ends wrapping round.
std::vector<double> box_measures(int num_qc, const quantum_solutions::kp_solution& rec) {
    const auto& b = rec.boundarycv;
    box_int_routines::int3 min{}, max{}, neumann{}, periodic{};
    box_int_routines::getperiodiclength(num_qc, {b[0], b[1], b[2]}, false, min, max, neumann, periodic);
    const int dim = module_common_masks::domain_dimension;
    std::vector<double> m(static_cast<std::size_t>(gitter::dim_qrv(num_qc)));
    for (int p = 1; p <= gitter::dim_qrv(num_qc); ++p) {
        const auto [i, j, k] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
        const auto h = box_int_routines::get_hv_periodic(i, j, k, periodic, neumann, min, max);
        double measure = (h[0][0] + h[1][0]) * 0.5;
        if (dim == 2) measure = (h[0][0] + h[1][0]) * 0.25 * (h[0][1] + h[1][1]);
        if (dim == 3) measure = (h[0][0] + h[1][0]) * 0.125 * (h[0][1] + h[1][1]) * (h[0][2] + h[1][2]);
        at1(m, p) = measure;
    }
    return m;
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
    if (fortran_text::trim(boundary[0]) == "mix") boundary[0] = dim_boundary == 1 ? "dir" : "neu";
    const int G = gitter::dim_qrv(num_qc);
    // The box length along the one axis in 1D; in 2D and 3D the area or
    // volume of the point's box, so that the weights of a normalized state
    // add up to 1 there too.
    const std::vector<double> hv = module_common_masks::domain_dimension == 1
                                       ? mod_discretize_kp::get_hv1d(num_qc, G, boundary)
                                       : box_measures(num_qc, *rec);
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind_kp);
    int first = 0;
    if (kind_kp == "6x6")
        first = 1;
    else if (kind_kp == "8x8")
        first = 3;
    else if (kind_kp == "4x4") {
        out::line(" Error Examine_kp_State_BasisXYZ: Not implemented yet for 4x4 k.p");
        stop();
    }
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

namespace {

// The slot amplitudes of one point's valence components (as
// orbital_projections, whose weights are their squared moduli).
std::array<cplx, 8> orbital_amplitudes(std::string_view lattice, std::span<const cplx, 6> c) {
    const cplx i(0, 1);
    const cplx c1 = at1(c, 1), c2 = at1(c, 2), c3 = at1(c, 3), c4 = at1(c, 4), c5 = at1(c, 5), c6 = at1(c, 6);
    const double r2 = std::sqrt(0.5), r3 = std::sqrt(1.0 / 3.0), r6 = std::sqrt(1.0 / 6.0);
    std::array<cplx, 8> a{};
    if (lattice == "zb") {
        a = {0.0,
             0.0,
             (c1 - i * c2) * r2,
             (c5 - i * c4) * r2,
             (2.0 * i * c3 - i * c4 - c5) * r6,
             (c1 + i * c2 + 2.0 * c6) * r6,
             (c3 + c4 - i * c5) * r3,
             (i * c1 - c2 - i * c6) * r3};
    } else if (lattice == "wz") {
        a = {0.0, 0.0, (c1 - i * c2) * r2, (c4 + i * c5) * r2, (c1 + i * c2) * r2, (c4 - i * c5) * r2,
             c3,  c6};
    }
    return a;
}

// The slot amplitudes of state ev at every point of the cluster, times the
// square root of the point's measure, at index 8 (p - 1) + (q - 1): the
// squared moduli summed over the points are the weights of
// examine_kp_state.
std::vector<cplx> slot_amplitudes(int num_qc, const quantum_solutions::kp_solution& rec,
                                  std::string_view kind, bool box, int ev, int kpar, int K,
                                  int dim_boundary) {
    const int G = gitter::dim_qrv(num_qc);
    std::vector<cplx> a(8 * static_cast<std::size_t>(G), cplx{});
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind);
    const auto at = [&](int p, int q) -> cplx& {
        return a[8 * static_cast<std::size_t>(p - 1) + static_cast<std::size_t>(q - 1)];
    };
    if (box) {
        // Band order (CB up, down, (3/2,3/2), (3/2,1/2), (3/2,-1/2),
        // (3/2,-3/2), (1/2,1/2), (1/2,-1/2)) to slots.
        static constexpr std::array<int, 8> slot_of_band{1, 2, 3, 5, 6, 4, 7, 8};
        const std::vector<double> measures = box_measures(num_qc, rec);
        const int n_comp = std::min(t.N, rec.spinorm.extent(1));
        for (int p = 1; p <= G; ++p)
            for (int c = 1; c <= n_comp; ++c)
                at(p, at1(slot_of_band, t.first + c - 1)) =
                    rec.spinorm(c, p, ev, 1, K, kpar) * std::sqrt(at1(measures, p));
        return a;
    }
    const std::string lattice = input_kp_parameters::get_kp_lattice_type(num_qc);
    std::array<std::string, 3> boundary = rec.boundarycv;
    if (fortran_text::trim(boundary[0]) == "mix") boundary[0] = dim_boundary == 1 ? "dir" : "neu";
    const std::vector<double> hv = module_common_masks::domain_dimension == 1
                                       ? mod_discretize_kp::get_hv1d(num_qc, G, boundary)
                                       : box_measures(num_qc, rec);
    const int first = kind == "6x6" ? 1 : 3;
    static constexpr matrix3 growth_to_z{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    const bool growth_axis = module_common_masks::domain_dimension == 1 && lattice == "zb";
    std::vector<cplx> spinor(static_cast<std::size_t>(t.N));
    for (int p = 1; p <= G; ++p) {
        for (int c = 1; c <= t.N; ++c)
            at1(spinor, c) = rec.spinorm(c, p, ev, dim_boundary, K, kpar);
        if (growth_axis)
            rotations::transform_spinor(spinor, growth_to_z);
        else
            rotations::rotate_spinor_calculation2sim(spinor);
        const auto s = orbital_amplitudes(lattice, std::span<const cplx, 6>(spinor.data() + (first - 1), 6));
        const double root = std::sqrt(at1(hv, p));
        for (int q = 1; q <= 8; ++q)
            at(p, q) = at1(s, q) * root;
    }
    return a;
}

} // namespace

std::vector<state_character> examine_kp_level(int num_qc, int charge, std::span<const int> evs, int kpar,
                                              int K, int dim_boundary) {
    const std::size_t n = evs.size();
    std::vector<state_character> out;
    for (int ev : evs)
        out.push_back(examine_kp_state(num_qc, charge, ev, kpar, K, dim_boundary));
    bool any = false;
    for (const auto& c : out)
        any = any || at1(c, 9) != 0.0;
    if (n < 2 || !any) return out;
    const auto mean_of = [&](std::size_t from, std::size_t to) {
        state_character m{};
        for (std::size_t k = from; k < to; ++k)
            for (std::size_t q = 0; q < 9; ++q)
                m[q] += out[k][q] / double(to - from);
        for (std::size_t k = from; k < to; ++k)
            out[k] = m;
    };
    if (n > 6) {
        mean_of(0, n);
        return out;
    }
    int kp_flag = 0;
    std::string kind, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kind, carrier);
    const auto* rec = stored_state(num_qc, charge);
    // Every state of the level among the stored spinors (else the states
    // keep their own characters).
    for (int ev : evs)
        if (ev < 1 || ev > rec->spinorm.extent(3) || K > rec->spinorm.extent(5) ||
            kpar > rec->spinorm.extent(6) || dim_boundary > rec->spinorm.extent(4))
            return out;
    const bool box =
        fortran_text::trim(getcontrols::getkpdiscretization(module_common_masks::domain_dimension)) ==
        "box-integration";
    // G_q(a, b) = sum_p conj(A_q,a(p)) A_q,b(p) for every slot q.
    std::vector<std::vector<cplx>> amp;
    for (int ev : evs)
        amp.push_back(slot_amplitudes(num_qc, *rec, kind, box, ev, kpar, K, dim_boundary));
    const std::size_t points = amp[0].size() / 8;
    std::vector<cplx> gram(8 * n * n, cplx{}); // index (q - 1) n^2 + n b + a
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a; b < n; ++b)
            for (std::size_t p = 0; p < points; ++p)
                for (std::size_t q = 0; q < 8; ++q)
                    gram[q * n * n + n * b + a] += std::conj(amp[a][8 * p + q]) * amp[b][8 * p + q];
    for (std::size_t q = 0; q < 8; ++q)
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                gram[q * n * n + n * a + b] = std::conj(gram[q * n * n + n * b + a]);
    // J_z of the slots (zincblende: CB up and down, (3/2, +-3/2), (3/2,
    // +-1/2), (1/2, +-1/2); wurtzite: the same with its two light slots the
    // other way round).
    const bool wz = input_kp_parameters::get_kp_lattice_type(num_qc) == "wz";
    const std::array<double, 8> jz = wz ? std::array<double, 8>{0.5, -0.5, 1.5, -1.5, -0.5, 0.5, 0.5, -0.5}
                                        : std::array<double, 8>{0.5, -0.5, 1.5, -1.5, 0.5, -0.5, 0.5, -0.5};
    std::array<cplx, 36> j{}; // column-major n x n
    for (std::size_t q = 0; q < 8; ++q)
        for (std::size_t k = 0; k < n * n; ++k)
            j[k] += jz[q] * gram[q * n * n + k];
    std::array<double, 6> value{};
    if (small_eigen::zheev(static_cast<int>(n), j.data(), value.data()) != 0) {
        mean_of(0, n);
        return out;
    }
    // Largest J_z first: eigenvector n - 1 - k of the ascending values.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t e = n - 1 - k;
        state_character c{};
        for (std::size_t q = 0; q < 8; ++q) {
            cplx w{};
            for (std::size_t a = 0; a < n; ++a)
                for (std::size_t b = 0; b < n; ++b)
                    w += std::conj(j[n * e + a]) * gram[q * n * n + n * b + a] * j[n * e + b];
            c[q] = std::max(w.real(), 0.0); // a weight, not a rounding residue below 0
            c[8] += c[q];
        }
        out[k] = c;
    }
    for (std::size_t k = 0; k < n;) {
        std::size_t end = k + 1;
        while (end < n && std::abs(value[n - 1 - k] - value[n - 1 - end]) < 1e-8)
            ++end;
        if (end - k > 1) mean_of(k, end);
        k = end;
    }
    return out;
}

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
    for (int q = 1; q <= 8; ++q) {
        at1(r, q) = at1(s, q);
        at1(r, 9) += at1(s, q);
    }
    return r;
}

} // namespace sq3::mod_examine_kp_state
