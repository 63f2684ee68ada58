/*
 * Builds the sparse finite-difference matrix of one band in a 2D or 3D quantum cluster, for a mass
 * that is diagonal along the grid axes. First the masses of the material cells are spread over the
 * octants of each grid point. Then each point passes through three steps: its neighbours,
 * spacings, link masses and potential are gathered, turned into a diagonal and its couplings to
 * the upper neighbours, and stored as one row. The steps share one assembly object, which setup_sg
 * fills before its loop. The sparse matrix needs its size before it is filled, so elements either
 * wait in a linked list or are counted in a first pass and computed again in a second.
 */
#include "electronic_structure/schroedinger_equation/mod_setup_sg.hpp"

#include "CBR/allocate_cbr.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace sq3::mod_setup_sg {

namespace {

namespace g = gitter;
namespace sf = structure_functions;
namespace ll = linkedlist_matrixelements;

// Where the quantum models of cluster `qc` make axis d (from 0) periodic: the
// lines of their boundary-condition specifier of that axis.
void place_periodic_boundary(int qc, int d) {
    out::print({"The boundary of quantum cluster " + std::to_string(qc) +
                " is periodic along the axis, which the cluster's grid points do not span; it stands at:"});
    getboundarycondschroed::place_periodic_entries(qc, d + 1);
}

using cplx = std::complex<double>;

// The neighbourhood of one point: per axis d (0 = x) the lower and upper
// neighbour (local number, 0 missing with "neu", -1 missing with "dir"),
// spacings (Angstrom), link masses and the kind letter.
struct neighbourhood {
    // Values from 1 up are local point numbers. On a periodic axis the wrapped point's number
    // replaces the 0, so 0 and -1 remain only at faces across which nothing couples.
    std::array<int, 3> lo{}, up{};
    // Suffix 1 is the lower side and 2 the upper. A side without a neighbour still gets a spacing
    // and a mass; its mass is that of the link on the other side.
    std::array<double, 3> h1{}, h2{}, m1{}, m2{};
    // 'i' with a neighbour on both sides, 'd' or 'n' with one side missing under "dir" or "neu".
    std::array<char, 3> kind{};
    double V = 0;
};

// Entry 0 is the diagonal and entry d + 1 the coupling to the upper neighbour on axis d. Couplings
// to lower neighbours are left out, because they are the Hermitian partners of entries in the rows
// of those neighbours.
struct stencil {
    std::array<cplx, 4> value{};
    std::array<int, 4> column{};
    int row = 0;
};

// What one call shares between its steps.
struct assembly {
    int id = 0, dim = 0, num_qc = 0, num_sg = 0;
    std::string_view chargeC;
    // The views borrow the caller's data, so an assembly must not outlive the call of setup_sg
    // that made it.
    std::span<const double> phiV;
    std::span<const std::string> boundaryCV;
    // In 1/Angstrom, as K stands beside 1/h with h in Angstrom; the third component is 0 in 2D.
    std::array<double, 3> K{};
    array3<double> mass_sgm;
    bool any_periodic = false;
    // Chooses the complex or the real store throughout; the fill, the size and the final check
    // must all follow the same choice.
    bool complexl = false;
};

int axis_extent(int d) {
    return d == 0 ? g::n_1 : d == 1 ? g::n_2 : g::n_3;
}
// Spacing i lies between nodes i and i + 1, in metres, so the link below node c has index c - 1
// and the link above it index c.
double spacing(int d, int i) {
    return d == 0 ? g::h_1v(i) : d == 1 ? g::h_2v(i) : g::h_3v(i);
}

// Octants of a node on the upper (side 1) or lower (side 0) side of axis d.
std::array<int, 4> side_octants(int dim, int d, int side, int& count) {
    std::array<int, 4> r{};
    count = 0;
    // Bit d of o - 1 tells the side of axis d. In 2D the upper x side (d = 0, side 1) gives
    // octants 2 and 4, the upper y side (d = 1) octants 3 and 4.
    for (int o = 1; o <= (1 << dim); ++o)
        if ((((o - 1) >> d) & 1) == side) r[static_cast<std::size_t>(count++)] = o;
    return r;
}

// Mass of the link between two points that differ by one step on exactly one axis, or that are the
// two ends of a periodic axis. It is the mean over the octants that touch the link from both ends,
// so a link at a material interface sees the cells on each side of it. The letter must name the
// axis found from the two points.
double get_mass_qr(const assembly& a, int i_qc1, int i_qc2, char letter) {
    const auto p1 = sf::getphysicalgridpoint_from_iqr(a.num_qc, i_qc1);
    const auto p2 = sf::getphysicalgridpoint_from_iqr(a.num_qc, i_qc2);
    int axis = 0, largest = -1, differing = 0;
    bool periodic_pair = false;
    for (int d = 0; d < 3; ++d) {
        const int diff = std::abs(p1[static_cast<std::size_t>(d)] - p2[static_cast<std::size_t>(d)]);
        if (diff != 0) ++differing;
        if (diff > largest) largest = diff, axis = d;
        const int lo = std::min(p1[static_cast<std::size_t>(d)], p2[static_cast<std::size_t>(d)]);
        const int hi = std::max(p1[static_cast<std::size_t>(d)], p2[static_cast<std::size_t>(d)]);
        // With diff > 1, an axis of only two nodes counts as an ordinary pair of neighbours and
        // not as a closing link.
        if (diff > 1 && lo == 1 && hi == axis_extent(d)) periodic_pair = true;
    }
    if (!(differing == 1 && (largest == 1 || periodic_pair)))
        stop("Error in subroutine get_mass_qr: In this version just adjoining  points are allowed.");
    if (axis == 1 && a.dim == 1) stop("Error get_mass_qr: CASE(2) not possible for 1D.");
    if (axis == 2 && a.dim == 2) stop("Error get_mass_qr: CASE(3) not possible for 2D.");
    if (letter != "xyz"[axis]) stop("error get_mass_qr: internal inconsistency");
    const auto ax = static_cast<std::size_t>(axis);
    const bool p1_lower = p1[ax] < p2[ax] || (p2[ax] == 1 && p1[ax] == axis_extent(axis) && p1[ax] != 1);
    const int lower = p1_lower ? i_qc1 : i_qc2, upper = p1_lower ? i_qc2 : i_qc1;
    int nl = 0, nr = 0;
    // The link leaves the lower point through its upper octants and enters the upper point through
    // its lower ones.
    const auto lo_oct = side_octants(a.dim, axis, 1, nl);
    const auto up_oct = side_octants(a.dim, axis, 0, nr);
    double sl = 0, sr = 0;
    bool zl = false, zr = false;
    for (int n = 0; n < nl; ++n) {
        const double m = a.mass_sgm(lower, lo_oct[static_cast<std::size_t>(n)], axis + 1);
        sl += m, zl = zl || m == 0;
        const double mr = a.mass_sgm(upper, up_oct[static_cast<std::size_t>(n)], axis + 1);
        sr += mr, zr = zr || mr == 0;
    }
    if (zl) out::line("Error get_mass_qr: ANY(l_massV)=0");
    if (zr) out::line("Error get_mass_qr: ANY(r_massV)=0");
    // Each end adds half of its octants, so the count is 2^dim: 2 + 2 = 4 in 2D and 4 + 4 = 8 in
    // 3D.
    return (sl + sr) / (1 << a.dim);
}

// Two kinds of request: "be" with iwhichC 2 to 4 gives the mass between two points along x, y or
// z, and "on" with iwhichC 1 gives the potential energy at i_qc1, where i_qc2 is not read. Other
// combinations stop the run.
double get_parameter_sg(const assembly& a, int iwhichC, std::string_view whereC, int i_qc1, int i_qc2) {
    if (whereC == "be") {
        if (iwhichC == 1) stop("Error get_parameter_sg: Energies just on points implemented.");
        if (iwhichC < 2 || iwhichC > 4) stop("Error get_parameter_sg: iwhichC wrong.");
        const double m = get_mass_qr(a, i_qc1, i_qc2, "xyz"[iwhichC - 2]);
        // The minus sign turns the kinetic term of holes over, so that their energies run
        // downwards from the band edge with the same stencil as for electrons.
        return a.chargeC == "hl" ? -m : m;
    }
    if (whereC == "on") {
        if (iwhichC >= 2 && iwhichC <= 4)
            stop("Error get_parameter_sg: Masses just between points implemented.");
        if (iwhichC != 1) stop("Error get_parameter_sg: iwhichC wrong.");
        const auto [i, j, k] = sf::getphysicalgridpoint_from_iqr(a.num_qc, i_qc1);
        const auto no = static_cast<std::size_t>(1 << a.dim);
        std::array<int, 8> adr{}, bands{};
        std::array<double, 8> volumes{}, energies{};
        // The steps feed each other: octant addresses give the band numbers, both give the volumes
        // and energies, and these give the average at the point. The arrays hold 8 octants, but
        // the spans pass only the first 4 in 2D.
        sf::get_addresses_from_phys(i, j, k, std::span<int>(adr.data(), no));
        extract_sg_parameters::get_band_numbers(a.num_qc, a.num_sg, a.chargeC,
                                                std::span<const int>(adr.data(), no),
                                                std::span<int>(bands.data(), no));
        extract_sg_parameters::getpotentialenergy(
            std::span<const int>(adr.data(), no), std::span<const int>(bands.data(), no), a.phiV, a.chargeC,
            std::span<double>(volumes.data(), no), std::span<double>(energies.data(), no));
        return sf::averageparameterinquantumcluster(i, j, k, a.num_qc,
                                                    std::span<const double>(volumes.data(), no),
                                                    std::span<const double>(energies.data(), no));
    }
    stop("Error get_parameter_sg: whereC wrong.");
}

// Collects what the stencil needs at one point. The order matters: neighbours found on the grid
// come first, then the boundary words decide what a missing one means, and only then can the kind
// be chosen and the link masses be read.
neighbourhood get_parameters_for_setup(const assembly& a, int i_qc) {
    if (i_qc < 1 || i_qc > g::dim_qrv(a.num_qc)) stop("Error in neighbor_points_sg: iqr out of range.");
    const auto ijk = sf::getphysicalgridpoint_from_iqr(a.num_qc, i_qc);
    neighbourhood nb;
    const auto local = [&](std::array<int, 3> p) {
        const auto [owner, q] = sf::get_numqc_iqc_from_ijk_phys(p[0], p[1], p[2]);
        // A grid neighbour that belongs to another cluster or to none counts as missing.
        return owner == a.num_qc ? q : 0;
    };
    for (int d = 0; d < a.dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        const int c = ijk[ud], n = axis_extent(d);
        auto p = ijk;
        if (c >= 2) {
            p[ud] = c - 1;
            nb.lo[ud] = local(p);
            nb.h1[ud] = spacing(d, c - 1);
        } else {
            // Node 1 has nothing below it. The first spacing is taken again, so that the sum of
            // the two spacings remains a full one at the edge.
            nb.h1[ud] = spacing(d, 1);
        }
        if (c < n) {
            p[ud] = c + 1;
            nb.up[ud] = local(p);
            nb.h2[ud] = spacing(d, c);
        } else {
            nb.h2[ud] = spacing(d, n - 1);
        }
        // Metres to Angstrom, the unit of the stencil; the closing spacing below is converted in
        // the same way.
        nb.h1[ud] *= 1e10;
        nb.h2[ud] *= 1e10;
    }
    // The contact-block reduction may replace the words of this point (its
    // main region only); the copy holds them.
    std::array<std::string, 3> words;
    for (int d = 0; d < a.dim; ++d)
        words[static_cast<std::size_t>(d)] = a.boundaryCV[static_cast<std::size_t>(d)];
    allocate_cbr_mod::specialboundaryconditionscbr(
        a.num_qc, i_qc, std::span<std::string>(words.data(), static_cast<std::size_t>(a.dim)));
    for (int d = 0; d < a.dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        const std::string_view word = std::string_view(words[ud]).substr(0, 3);
        if (word == "dir") {
            // Only a 0 is overwritten, so neighbours inside the cluster are kept and the boundary
            // word matters at faces alone.
            if (nb.lo[ud] == 0) nb.lo[ud] = -1;
            if (nb.up[ud] == 0) nb.up[ud] = -1;
        } else if (word == "per") {
            // The first and the last node on the grid line through this point; both must belong to
            // the cluster, or the period could not close.
            auto p = ijk;
            p[ud] = axis_extent(d);
            const auto last = sf::get_numqc_iqc_from_ijk_phys(p[0], p[1], p[2]);
            p[ud] = 1;
            const auto first = sf::get_numqc_iqc_from_ijk_phys(p[0], p[1], p[2]);
            if (last[0] != a.num_qc || first[0] != a.num_qc) {
                // Each message is one literal written over several lines.
                static const char* const tail[3] = {
                    ("Error neighbor_points_sg: When using periodic boundary conditions       for "
                     "quantum-models, "
                     "quantum cluster must extend over whole x direction."),
                    ("Error neighbor_points_sg: When using periodic boundary conditions       for "
                     "quantum-models, "
                     "quantum cluster must extend over whole y direction."),
                    ("Error neighbor_points_sg: When using periodic boundary conditions  for quantum-models, "
                     "quantum cluster must extend over whole z direction.")};
                stop_at(tail[d], [&] { place_periodic_boundary(a.num_qc, d); });
            }
            if (nb.lo[ud] == 0) nb.lo[ud] = last[1];
            if (nb.up[ud] == 0) nb.up[ud] = first[1];
            // The link from the last node to the first closes the period
            // over one spacing, the mean of the first and the last (as in
            // one dimension), seen alike from both of its ends.
            const double closing = gridpostprocessing::getextragridspacingperiodic(d + 1) * 1e10;
            if (ijk[ud] == 1) nb.h1[ud] = closing;
            if (ijk[ud] == axis_extent(d)) nb.h2[ud] = closing;
        } else if (word != "neu") {
            stop("Error neighbor_points_sg: boundaryCV(" + std::to_string(d + 1) + ") ill-defined.");
        }
    }
    const int n = g::dim_qrv(a.num_qc);
    for (int d = 0; d < a.dim; ++d)
        if (nb.lo[static_cast<std::size_t>(d)] > n || nb.up[static_cast<std::size_t>(d)] > n) {
            if (a.dim == 1) stop("Error get_parameters_for_setup:i1,i2 must be <= dim_qr.");
            if (a.dim == 2) stop("Error get_parameters_for_setup:i1,i2,j1,j2 must be <= dim_qr.");
            stop("Error in get_parameters_for_setup:i1,i2,j1,j2,k1,k2 must be <= dim_qr.");
        }
    // One neighbour per axis has to exist, since its link mass also serves the missing side. A
    // cluster one point wide on an axis that does not wrap ends here.
    for (int d = 0; d < a.dim; ++d)
        if (nb.lo[static_cast<std::size_t>(d)] < 1 && nb.up[static_cast<std::size_t>(d)] < 1)
            stop("Error get_parameters_for_setup: Boundary just in one direction allowed.");
    for (int d = 0; d < a.dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        if (nb.lo[ud] >= 1 && nb.up[ud] >= 1)
            nb.kind[ud] = 'i';
        else
            nb.kind[ud] = (nb.lo[ud] < 1 ? nb.lo[ud] : nb.up[ud]) == -1 ? 'd' : 'n';
    }
    nb.V = get_parameter_sg(a, 1, "on", i_qc, i_qc);
    for (int d = 0; d < a.dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        // At a face both names point to the one neighbour that exists, so m1 and m2 are equal
        // there; a missing number would not be a valid point for get_mass_qr.
        const int lower = nb.lo[ud] >= 1 ? nb.lo[ud] : nb.up[ud];
        const int upper = nb.up[ud] >= 1 ? nb.up[ud] : nb.lo[ud];
        nb.m1[ud] = get_parameter_sg(a, d + 2, "be", i_qc, lower);
        nb.m2[ud] = get_parameter_sg(a, d + 2, "be", i_qc, upper);
    }
    return nb;
}

// Turns a neighbourhood into the row entries of -hbar^2/2m0 d(1/m d) + V, multiplied by B, the
// product of the spacing sums. Without that factor, the coupling between two points would carry
// 1/(h1 + h2) of its own row and differ between its two ends on an uneven grid.
stencil set_differentials_sg(const assembly& a, int i_qc, const neighbourhood& nb) {
    const double c = derived_constants::h2b2m_evaa2, W = 2 * c;
    // An unused third axis keeps the factor 1, so in 2D B is the product of two sums.
    std::array<double, 3> S{1, 1, 1};
    for (int d = 0; d < a.dim; ++d)
        S[static_cast<std::size_t>(d)] =
            nb.h1[static_cast<std::size_t>(d)] + nb.h2[static_cast<std::size_t>(d)];
    const double B = S[0] * S[1] * S[2];
    stencil st;
    st.row = i_qc;
    double D = nb.V * B;
    for (int d = 0; d < a.dim; ++d) {
        const auto ud = static_cast<std::size_t>(d);
        // G is the product of the sums of the other axes. It is the same at both ends of a link
        // along d, because the two points differ only in their position on d.
        const double G = B / S[ud], h1 = nb.h1[ud], h2 = nb.h2[ud], m1 = nb.m1[ud], m2 = nb.m2[ud];
        const double Kd = a.K[ud];
        auto& e = st.value[ud + 1];
        auto& col = st.column[ud + 1];
        switch (nb.kind[ud]) {
        case 'i':
            // The two link terms balance the couplings to both neighbours; the last term is hbar^2
            // K^2/2m with the mean inverse mass, times B.
            D += W * G / (m1 * h1) + W * G / (m2 * h2) + c * (1 / m1 + 1 / m2) / 2 * Kd * Kd * S[ud] * G;
            // With h1 = 2, h2 = 4 and m2 = 0.5 the real part is -W * G / 2. The upper neighbour
            // sees the same link as its lower one, with h1 = 4 and m1 = 0.5, so its coupling back
            // has the same size and the matrix stays Hermitian.
            e = cplx(-W * G / (m2 * h2), -W * G * Kd / m2);
            col = nb.up[ud];
            break;
        case 'd':
            // The wave function is 0 on the missing side, so that link keeps its diagonal part but
            // has no coupling. No K terms enter at a face.
            D += W * G / (m1 * h1) + W * G / (m2 * h2);
            if (nb.up[ud] >= 1) {
                e = -W * G / (m2 * h2);
                col = nb.up[ud];
            } else {
                // Without an upper neighbour there is nothing to store. The zero makes set_matrix
                // skip the entry, and the column is only a valid filler.
                e = 0;
                col = nb.lo[ud];
            }
            break;
        case 'n':
            if (nb.lo[ud] >= 1 && nb.up[ud] >= 1)
                stop("error in set_differentials_sg: kind_of_point_sgC wrong.");
            if (nb.up[ud] < 1) {
                // Only the link that exists adds to the diagonal. No flux crosses the missing one,
                // so a constant function gets no kinetic energy from this axis.
                D += W * G / (m1 * h1);
                e = 0;
                col = nb.lo[ud];
            } else {
                D += W * G / (m2 * h2);
                e = -W * G / (m2 * h2);
                col = nb.up[ud];
            }
            break;
        default:
            stop("error in set_differentials_sg: kind_of_point_sgC wrong.");
        }
    }
    st.value[0] = D;
    st.column[0] = i_qc;
    if (a.complexl) {
        const auto [i, j, k] = sf::getphysicalgridpoint_from_iqr(a.num_qc, i_qc);
        const auto ph = magnetic_functions::get_vectorpot_for_kp(i, j, k);
        // Links 3, 4 and 5 are x+, y+ and z+, which match entries 1 to 3. The diagonal has no
        // displacement and takes no phase.
        for (int d = 0; d < a.dim; ++d)
            st.value[static_cast<std::size_t>(d + 1)] *= ph.link_phase[static_cast<std::size_t>(3 + d)];
    }
    return st;
}

// The head owns the chain and the tail is a plain pointer into it for appending. Only the pair
// that fits complexl is used, and only in the one-pass setup.
struct lists {
    std::unique_ptr<ll::element_complex> head_c;
    ll::element_complex* tail_c = nullptr;
    std::unique_ptr<ll::element> head_r;
    ll::element* tail_r = nullptr;
};

// Stores the non-zero entries; a periodic closure below the diagonal goes
// to the upper triangle as its Hermitian partner.
void set_matrix(const assembly& a, lists& l, bool save, const stencil& st) {
    // A periodic closure moved to the upper triangle lands in a row that was passed long before,
    // so the elements no longer arrive row by row.
    const bool in_order = !a.any_periodic;
    for (int e = 0; e <= a.dim; ++e) {
        cplx v = st.value[static_cast<std::size_t>(e)];
        int r = st.row, c = st.column[static_cast<std::size_t>(e)];
        if (a.complexl ? v == cplx(0) : v.real() == 0) continue;
        // The last node of a periodic axis couples to the first. With 10 points in a row, (10, 1)
        // is stored as (1, 10) with the conjugate value, which keeps the sign of K and of the
        // phase right.
        if (a.any_periodic && c < r) std::swap(r, c), v = std::conj(v);
        if (a.complexl) {
            if (save)
                sparse_matrix_rout::add_element_sparse(r, c, v, in_order, a.id);
            else
                ll::add_new_c(std::make_unique<ll::element_complex>(v, r, c), l.head_c, l.tail_c, a.id);
        } else {
            // The real store takes the real part alone, so the K part of a coupling reaches the
            // matrix only when complexl is set.
            if (save)
                sparse_matrix_rout_real::add_element_sparse_real(r, c, v.real(), true, in_order, a.id);
            else
                ll::add_new_r(std::make_unique<ll::element>(v.real(), r, c), l.head_r, l.tail_r, a.id);
        }
    }
}

void progress(int i_qc, int n) {
    if (system_specific_module::debuglevel > 5 && i_qc % 10000 == 0)
        out::write("(A,I7,A,I7)", {" i_qc = ", i_qc, " of dim_qr = ", n});
}

// Each octant of a point on the bounding box whose cell lies outside the
// box takes the masses of its mirror octant inside it.
void account_for_boundaries(int dim, int num_qc, array3<double>& mass_sgm) {
    std::array<std::array<int, 2>, 3> box{{{1, 1}, {1, 1}, {1, 1}}};
    box[0] = sf::getquclusterminmaxgridpoints(num_qc, 1);
    box[1] = sf::getquclusterminmaxgridpoints(num_qc, 2);
    if (dim == 3) box[2] = sf::getquclusterminmaxgridpoints(num_qc, 3);
    if (dim != 2 && dim != 3) stop("Error account_for_boundaries: CASE(dim) ill-defined.");
    const int n = g::dim_qrv(num_qc), noct = 1 << dim;
    for (int i_qc = 1; i_qc <= n; ++i_qc) {
        int set = 0, clear = 0;
        for (int d = 0; d < dim; ++d) {
            const int c = g::inv_quantumreg_numm(num_qc, i_qc, d + 1);
            // At the lower end of the box the octants with bit d = 0 lie outside, so the bit is to
            // be set; at the upper end those with bit d = 1, so it is to be cleared.
            if (c == box[static_cast<std::size_t>(d)][0]) set |= 1 << d;
            if (c == box[static_cast<std::size_t>(d)][1]) clear |= 1 << d;
        }
        if (set == 0 && clear == 0) continue;
        for (int o = 1; o <= noct; ++o) {
            // In 2D at the lower x and upper y corner, set = 1 and clear = 2: octants 1, 3 and 4
            // all map to octant 2, the one inside. A mirror octant maps to itself and is not
            // overwritten, so the order of the loop does not matter.
            const int mirror = (((o - 1) | set) & ~clear) + 1;
            if (mirror == o) continue;
            for (int d = 1; d <= dim; ++d)
                mass_sgm(i_qc, o, d) = mass_sgm(i_qc, mirror, d);
        }
    }
}

} // namespace

// Masses indexed by local point, octant and axis, all from 1. The tables give masses per material
// cell, while the links need them around grid points, so each cell hands its masses to the points
// at its corners.
array3<double> write_sg_masses(int dim, int num_qc, int num_sg, int num_deg, std::string_view chargeC) {
    int charge = 0;
    if (chargeC == "el")
        charge = 1;
    else if (chargeC == "hl")
        charge = 2;
    else
        stop("Error write_sg_masses: chargeC ill-defined.");
    const int n = g::dim_qrv(num_qc), noct = 1 << dim;
    array3<double> mass_sgm;
    try {
        // The 0 marks an octant that no cell has written; get_mass_qr looks for it and reports it.
        mass_sgm.allocate({n, noct, dim}, 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error write_sg_masses: Allocation failed.");
    }
    const auto& sg = quantum_models::def_quantum_modelsm.at(static_cast<std::size_t>(num_qc - 1))
                         .sg_chargeV[static_cast<std::size_t>(charge - 1)]
                         .sg.at(static_cast<std::size_t>(num_sg - 1));
    const auto& masses = dim == 2 ? sg.mass_xym : sg.mass_xyzm;
    // The second index of the mass table is the position p in this map, not the cell number on the
    // grid and not the local number of a quantum point.
    const auto& map = g::map_qr_halvardv(num_qc);
    for (int p = 1; p <= map.number_of_points; ++p) {
        const int i_j_k = map.halvard_grid_points(p);
        const auto table = sf::convertmaterialgrid_to_physgrid(i_j_k);
        for (int c = 1; c <= noct; ++c) {
            const auto [i, j, k] = sf::get_ijk(i_j_k, c, table);
            const auto [owner, i_qc] = sf::get_numqc_iqc_from_ijk_phys(i, j, k);
            // A corner can lie on a point of another cluster, or of none; its local number would
            // address the wrong row here.
            if (owner != num_qc) continue;
            for (int d = 1; d <= dim; ++d)
                mass_sgm(i_qc, noct + 1 - c, d) = masses(num_deg, p, d);
        }
    }
    // Must follow the loop over all cells, since it copies from octants that the loop fills.
    account_for_boundaries(dim, num_qc, mass_sgm);
    return mass_sgm;
}

// Fills sparse matrix id with the upper triangle of the operator times B, diag_sgv with the factor
// that undoes B, and reference_energy with the band edge of the cluster. diag_sgv needs one
// element per cluster point and boundaryCV one word per axis.
void setup_sg(int id, int dim, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
              std::span<const double> phiV, double K1, double K2, double K3,
              std::span<const std::string> boundaryCV, std::span<double> diag_sgv, double& reference_energy) {
    for (auto& x : diag_sgv)
        x = 0;
    if (dim < 1 || dim > 3) stop("Error setup_sg: dim must be either 1, 2 or 3.");
    if (dim == 1) stop("Error setup_sg: 1D not implemented yet.");
    assembly a;
    a.id = id, a.dim = dim, a.num_qc = num_qc, a.num_sg = num_sg, a.chargeC = chargeC, a.phiV = phiV;
    a.boundaryCV = boundaryCV;
    a.K = {K1, K2, dim == 3 ? K3 : 0.0};
    for (int d = 0; d < dim; ++d)
        if (std::string_view(boundaryCV[static_cast<std::size_t>(d)]).substr(0, 3) == "per")
            a.any_periodic = true;
    const int N = mod_setup_kp_mat::get_kp_type_info("1x1").N;
    const int n = g::dim_qrv(num_qc);
    a.complexl = quantum_models::psi_complexl();
    a.mass_sgm = write_sg_masses(dim, num_qc, num_sg, num_deg, chargeC);
    // One pass holds all elements in memory at once; two passes save that memory but compute each
    // neighbourhood twice.
    const bool one_pass = control_numeric::discretize_only_oncel;
    lists l;
    if (one_pass) {
        if (a.complexl)
            ll::init_list_c(l.head_c, l.tail_c, id);
        else
            ll::init_list_r(l.head_r, l.tail_r, id);
        out::line("Setup Schroedinger matrix: Writing matrix elements into linked list.");
    }
    const bool electrons = chargeC == "el";
    // The start value lies beyond any band edge, so the first point replaces it: electrons keep
    // the lowest potential energy, holes the highest.
    reference_energy = electrons ? 1e10 : -1e10;
    const std::string title = " Setup " + std::to_string(N) + "x" + std::to_string(N) +
                              " Schroedinger matrix (" + std::string(chargeC) + "): ";
    out::line(title + "(counting elements...)");
    long long offdiag = 0;
    for (int i_qc = 1; i_qc <= n; ++i_qc) {
        progress(i_qc, n);
        const auto nb = get_parameters_for_setup(a, i_qc);
        reference_energy = electrons ? std::min(reference_energy, nb.V) : std::max(reference_energy, nb.V);
        double B = 1;
        for (int d = 0; d < dim; ++d)
            B *= nb.h1[static_cast<std::size_t>(d)] + nb.h2[static_cast<std::size_t>(d)];
        if (B <= 0) stop("Error setup_sg: Division by zero.");
        // Applied to both the row and the column, 1/sqrt(B) removes the scale and keeps the matrix
        // Hermitian. Spacing sums of 2 and 8 Angstrom give B = 16 and a factor of 0.25.
        diag_sgv[static_cast<std::size_t>(i_qc - 1)] = 1 / std::sqrt(B);
        const auto st = set_differentials_sg(a, i_qc, nb);
        if (one_pass) {
            set_matrix(a, l, false, st);
        } else {
            // The same zero test as in set_matrix, because this count sizes the matrix that the
            // second pass fills. The diagonal, entry 0, is not counted.
            for (int e = 1; e <= dim; ++e) {
                const cplx v = st.value[static_cast<std::size_t>(e)];
                if (a.complexl ? v != cplx(0) : v.real() != 0) ++offdiag;
            }
        }
    }
    if (one_pass) {
        if (a.complexl)
            ll::count_whole_list_c(l.head_c.get());
        else
            ll::count_whole_list_r(l.head_r.get());
        out::print({"Total number of matrix elements stored        = ", ll::linkedlistv(id).num_elements});
        offdiag = ll::linkedlistv(id).num_offdiag;
    }
    out::print({"Number of off-diagonal matrix elements stored = ", static_cast<int>(offdiag)});
    // The size has to be fixed before any element goes in, which is why both ways know the
    // off-diagonal count by now.
    if (a.complexl)
        sparse_matrix_rout::setup_sparse_matrix(N * n, static_cast<int>(offdiag), id);
    else
        sparse_matrix_rout_real::setup_sparse_matrix_real(N * n, static_cast<int>(offdiag), id);
    out::write("(A,I8)", {title + "dim = ", N * n});
    if (one_pass) {
        if (a.complexl) {
            // The second argument states whether the list is already in row order, which holds
            // only without periodic closures.
            ll::put_list_into_sparse_matrix_c(l.head_c.get(), !a.any_periodic, id);
            ll::delete_whole_list_c(l.head_c, l.tail_c, id);
        } else {
            ll::put_list_into_sparse_matrix_r(l.head_r.get(), !a.any_periodic, id);
            ll::delete_whole_list_r(l.head_r, l.tail_r, id);
        }
    } else {
        // Second pass: the inputs have not changed since the count, so the same non-zero elements
        // come out and now go straight into the sparse matrix.
        for (int i_qc = 1; i_qc <= n; ++i_qc) {
            progress(i_qc, n);
            const auto nb = get_parameters_for_setup(a, i_qc);
            set_matrix(a, l, true, set_differentials_sg(a, i_qc, nb));
        }
    }
    if (a.complexl) {
        sparse_matrix_rout::finish_filling_sparse_matrix(id);
        sparse_matrix_rout::check_sparse_matrix(sparse_matrix::sparsev(id).ija);
    } else {
        sparse_matrix_rout_real::check_sparse_matrix_real(id);
    }
}

} // namespace sq3::mod_setup_sg
