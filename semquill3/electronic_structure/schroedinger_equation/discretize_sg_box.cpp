#include "electronic_structure/schroedinger_equation/discretize_sg_box.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/one_based.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace sq3::discretize_sg_box {

double edge_sb = 0;

void reset() {
    edge_sb = 0;
}

namespace {
const run_state::registrar registered{reset};

struct kinds {
    std::array<int, 3> periodic, neumann;
    bool cbr = false; // the main region of a CBR device with its contacts known
};

// The periodic and Neumann flags per axis at point i_qc: those of its
// cluster, except in the main region of a CBR device once its contacts are
// known, where the contact points are Neumann along their lead's direction
// and every other boundary Dirichlet.
kinds boundary_kinds(int num_qc, int i_qc, int dim) {
    namespace br = mod_box_int_routines;
    auto periodic = br::periodiclv;
    auto neumann = br::neumannlv;
    if (!control_cbr::calculatecbr_l || num_qc != control_cbr::main_qr_num ||
        !allocate_cbr_mod::cbr_arrays_held())
        return {periodic, neumann, false};
    std::array<std::string, 3> words;
    for (std::size_t d = 0; d < static_cast<std::size_t>(dim); ++d)
        words[d] = periodic[d] == 1 ? "per" : neumann[d] == 1 ? "neu" : "dir";
    allocate_cbr_mod::specialboundaryconditionscbr(
        num_qc, i_qc, std::span<std::string>(words.data(), static_cast<std::size_t>(dim)));
    for (std::size_t d = 0; d < static_cast<std::size_t>(dim); ++d) {
        periodic[d] = words[d] == "per" ? 1 : 0;
        neumann[d] = words[d] == "neu" ? 1 : 0;
    }
    return {periodic, neumann, true};
}
} // namespace

box_row get_differential_sg_box(int i_qc, int num_qc, std::string_view chargeC, int num_sg, int num_deg,
                                const std::array<double, 3>& k, std::span<const double> phi) {
    namespace bi = box_int_routines;
    namespace br = mod_box_int_routines;
    using cplx = std::complex<double>;
    if (num_qc < 1 || num_qc > gitter::num_qr_regions)
        stop("Error get_differential_kp_box: num_qr out of range.");
    if (i_qc < 1 || i_qc > gitter::dim_qrv(num_qc)) stop("Error get_differential_kp_box: iqr out of range.");
    const int dim = module_common_masks::domain_dimension;
    const auto no = static_cast<std::size_t>(1 << dim);
    const auto [i, j, kk] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, i_qc);
    const auto bk = boundary_kinds(num_qc, i_qc, dim);
    const auto& periodic = bk.periodic;
    const auto& neumann = bk.neumann;
    // A CBR contact point on the border of the main region takes the full box
    // along its lead's direction (the lead's spacing outside), with no flux
    // through the outer face: the closed-device row is then the lead chain
    // cut between two nodes, the one the lead's Neumann self-energy
    // t (1 - exp(i k dx)) completes exactly. outward[d] is -1 or +1 there.
    std::array<int, 3> outward{};
    auto box_neumann = neumann;
    if (bk.cbr) {
        const std::array<int, 3> node{i, j, kk};
        for (int d = 1; d <= dim; ++d) {
            if (at1(neumann, d) != 1) continue;
            if (at1(node, d) == at1(br::min_pointv, d))
                at1(outward, d) = -1;
            else if (at1(node, d) == at1(br::max_pointv, d))
                at1(outward, d) = 1;
            if (at1(outward, d) != 0) at1(box_neumann, d) = 0;
        }
    }
    std::array<int, 8> cells{};
    bi::adjoining_mat_points(i, j, kk, periodic, box_neumann, br::min_pointv, br::max_pointv, false,
                             std::span<int>(cells.data(), no));
    std::array<double, 8> edges{};
    std::array<extract_sg_parameters::matrix3, 8> tensors{};
    extract_sg_parameters::get_sg_material_parameters(
        num_qc, num_sg, num_deg, chargeC, std::span<const int>(cells.data(), no), phi,
        std::span<double>(edges.data(), no), std::span<extract_sg_parameters::matrix3>(tensors.data(), no));
    double extreme = edges[0];
    for (std::size_t o = 1; o < no; ++o)
        extreme = chargeC == "el" ? std::min(extreme, edges[o]) : std::max(extreme, edges[o]);
    if (std::isnan(edge_sb))
        edge_sb = extreme;
    else
        edge_sb = chargeC == "el" ? std::min(edge_sb, extreme) : std::max(edge_sb, extreme);
    const auto hv = bi::get_hv_periodic(i, j, kk, periodic, box_neumann, br::min_pointv, br::max_pointv);
    bi::octant_tensors<cplx> a2{};
    bi::octant_vectors<cplx> a1{};
    bi::octant_scalars<cplx> a0{};
    const double s = derived_constants::h2b2m_evaa2;
    for (std::size_t o = 0; o < no; ++o) {
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                a2[o][r][c] = s * tensors[o][c][r];
        a0[o] = edges[o];
    }
    bi::stencil_c st;
    bi::discretize_element(st, a2, a1, a1, a0, k, {hv[0][0], hv[1][0]}, {hv[0][1], hv[1][1]},
                           {hv[0][2], hv[1][2]});
    // No flux through the outer face: the value beyond it equals the node's
    // own, so each outward coefficient joins its partner in the node's plane.
    for (int d = 1; d <= 3; ++d) {
        if (at1(outward, d) == 0) continue;
        const int first = d == 1 ? 2 : 1, second = d == 3 ? 2 : 3; // the two other axes
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b) {
                std::array<int, 3> beyond{}, partner{};
                at1(beyond, first) = at1(partner, first) = a;
                at1(beyond, second) = at1(partner, second) = b;
                at1(beyond, d) = at1(outward, d);
                auto& coefficient = st(beyond[0], beyond[1], beyond[2]);
                st(partner[0], partner[1], partner[2]) += coefficient;
                coefficient = 0.0;
            }
    }
    box_row r;
    r.coefficients = st.v;
    r.diagonal_factor =
        discretize_kp_box::get_diag({hv[0][0], hv[1][0], hv[0][1], hv[1][1], hv[0][2], hv[1][2]});
    return r;
}

} // namespace sq3::discretize_sg_box
