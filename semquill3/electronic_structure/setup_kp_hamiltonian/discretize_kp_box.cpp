/*
 * Builds the row of a cluster node by box integration, summing over the 2^dim octants around it.
 * get_differential_kp_box finds the octants' cells, builds or reuses their orbital-basis operators
 * in the caller's workspace, lets node_stencil sum them into 8x8 blocks, turns these into the
 * crystal's basis and adds the scale from get_diag. The same path serves the Hamiltonian ("ham")
 * and its k gradient along e ("opt"). discretize_nabla_operator forms that gradient stencil for
 * scalar coefficients.
 */
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <cmath>

namespace sq3::discretize_kp_box {

double e_pot_shift = 0.0;

void reset() {
    e_pot_shift = 0.0;
}

namespace {

const run_state::registrar registered{reset};

namespace bi = box_int_routines;

// The cell-size table: octant o spans the lower spacing of axis d when it
// lies below the node along d, else the upper one.
bi::octant_spacings cell_sizes(const std::array<double, 2>& hx, const std::array<double, 2>& hy,
                               const std::array<double, 2>& hz) {
    bi::octant_spacings t{};
    // Bit d - 1 of o - 1 picks the side along axis d: octant 6 has o - 1 = 5, binary 101, and
    // takes the upper x, lower y and upper z spacing.
    const std::array<double, 2>* pair[3] = {&hx, &hy, &hz};
    for (int o = 1; o <= 8; ++o)
        for (int d = 1; d <= 3; ++d)
            at1(at1(t, o), d) = (*at1(pair, d))[static_cast<std::size_t>(((o - 1) >> (d - 1)) & 1)];
    return t;
}

// The 8x8 matrices of one octant, stored by columns.
using matrix8 = std::array<complex, 64>;

// y += f x over the 64 entries (the product written out: the factors are
// finite, so the library's special cases of the complex product are not needed).
void axpy(complex* y, complex f, const complex* x) {
    if (f == complex(0.0)) return;
    const double fr = f.real(), fi = f.imag();
    for (std::size_t e = 0; e < 64; ++e) {
        const double xr = x[e].real(), xi = x[e].imag();
        y[e] += complex(fr * xr - fi * xi, fr * xi + fi * xr);
    }
}
void axpy(complex* y, double f, const complex* x) {
    if (f == 0.0) return;
    for (std::size_t e = 0; e < 64; ++e)
        y[e] += f * x[e];
}

bool any_above(const complex* x, double t) {
    for (std::size_t e = 0; e < 64; ++e)
        if (std::norm(x[e]) > t * t) return true;
    return false;
}

// The stencil blocks of a node from the operators of its octants, all band
// pairs at once: for "ham" the box integral of the operator at k (the scheme
// of box_int_routines::discretize_element), for "opt" that of e . grad_k H
// (discretize_nabla_operator). The blocks are linear in the coefficients,
// so each term adds a multiple of one 8x8 coefficient matrix to a block.
void node_stencil(const std::array<cell_operator, 8>& op, const std::array<int, 8>& cells, int dim,
                  const bi::octant_spacings& hxi, const std::array<double, 3>& k, bool optics,
                  const std::array<double, 3>& e, box_blocks& out) {
    const complex minus_i(0.0, -1.0);
    const int n = 1 << dim;
    out.fill(0.0);
    // Position 14 is the node itself and x runs fastest: offset (1, 0, -1) lands at 14 + 1 - 9 =
    // 6. The pointer stands for a whole block, so the band indices must be stored first and
    // contiguously.
    const auto block = [&](int dx, int dy, int dz) { return &out(1, 1, 14 + dx + 3 * dy + 9 * dz); };
    for (int o = 1; o <= n; ++o) {
        if (at1(cells, o) == 0) continue;
        const cell_operator& h = at1(op, o);
        const bi::axis_spacings& t = at1(hxi, o);
        const auto side = [&](int d) { return ((o - 1) >> (d - 1)) & 1 ? 1 : -1; };
        const auto c2 = [&](int i, int j) { return &h.c2(1, 1, i, j); };
        // The first-order coefficients with the derivative on the product
        // (left) and on the function (right), and the zero-order one.
        std::array<matrix8, 3> left{}, right{};
        matrix8 zero{};
        // All three axes are covered even in 1D or 2D, since k along an axis that is not simulated
        // still enters as a plain number.
        for (int a = 1; a <= 3; ++a) {
            complex* l = at1(left, a).data();
            complex* r = at1(right, a).data();
            const double ka = at1(k, a), ea = at1(e, a);
            // Differentiating by k strips the linear terms of their derivative, so for the
            // gradient they leave only the constant e . (cl + cr).
            if (!optics) {
                axpy(l, 1.0, &h.cl(1, 1, a));
                axpy(r, 1.0, &h.cr(1, 1, a));
                axpy(zero.data(), ka, &h.cl(1, 1, a));
                axpy(zero.data(), ka, &h.cr(1, 1, a));
            } else {
                axpy(zero.data(), ea, &h.cl(1, 1, a));
                axpy(zero.data(), ea, &h.cr(1, 1, a));
            }
            // In (k - i d) C2 (k - i d) one factor k leaves a first-order term and two leave a
            // constant. For "opt" the product rule turns k_a k_b into k_b e_a + k_a e_b, and e
            // replaces k in the first-order terms.
            for (int b = 1; b <= 3; ++b) {
                const double w = optics ? at1(e, b) : at1(k, b);
                axpy(l, w, c2(a, b));
                axpy(r, w, c2(b, a));
                axpy(zero.data(), optics ? at1(k, b) * ea + ka * at1(e, b) : ka * at1(k, b), c2(a, b));
            }
        }
        if (!optics) axpy(zero.data(), 1.0, &h.c0(1, 1));
        axpy(block(0, 0, 0), bi::getvolumeelement(dim, t), zero.data());
        for (int a = 1; a <= dim; ++a) {
            const double w = side(a) * bi::getsurfaceelement(dim, a, t);
            const int dx = a == 1 ? side(1) : 0, dy = a == 2 ? side(2) : 0, dz = a == 3 ? side(3) : 0;
            // The left part becomes a surface term and weighs the function's mean on the middle
            // face, half of node plus neighbour. The right part integrates the slope over half a
            // spacing, where the spacing cancels and half the difference remains; hence the
            // opposite sign at the node.
            const complex f = minus_i * (0.5 * w);
            axpy(block(dx, dy, dz), f, at1(left, a).data());
            axpy(block(0, 0, 0), f, at1(left, a).data());
            axpy(block(dx, dy, dz), f, at1(right, a).data());
            axpy(block(0, 0, 0), -f, at1(right, a).data());
        }
        // The pure second derivatives carry no k, so the gradient has no part in them.
        if (optics) continue;
        // Second order: the face j of the octant and the derivative along i.
        for (int i = 1; i <= dim; ++i)
            for (int j = 1; j <= dim; ++j) {
                const double area = bi::getsurfaceelement(dim, j, t);
                if (area == 0.0) continue;
                const double hi = at1(t, i);
                // The weight below divides by hi, so a vanishing spacing is handled first:
                // coefficients of magnitude up to 1e-14 are skipped, larger ones go to the library
                // scheme one band pair at a time.
                if (hi < 1e-10) {
                    if (!any_above(c2(j, i), 1e-14)) continue;
                    // The scheme's own report of the offending octant.
                    for (int b2 = 1; b2 <= 8; ++b2)
                        for (int b1 = 1; b1 <= 8; ++b1) {
                            if (std::norm(h.c2(b1, b2, j, i)) <= 1e-28) continue;
                            bi::octant_tensors<complex> m{};
                            for (int a = 1; a <= 3; ++a)
                                for (int b = 1; b <= 3; ++b)
                                    m[static_cast<std::size_t>(o - 1)][static_cast<std::size_t>(a - 1)]
                                     [static_cast<std::size_t>(b - 1)] = -h.c2(b1, b2, a, b);
                            bi::stencil_c st;
                            bi::discretize_2nd_order_23d_c(st, m, hxi);
                        }
                }
                const double w = -area * side(i) * side(j) / hi; // the coefficient is -C2(j, i)
                const int ix = i == 1 ? side(1) : 0, iy = i == 2 ? side(2) : 0, iz = i == 3 ? side(3) : 0;
                // The two side signs cancel here. With area 1 and hi 2 the neighbour gets -0.5 C2
                // and the node +0.5 C2, so a constant function gives zero.
                if (i == j) {
                    axpy(block(ix, iy, iz), w, c2(j, i));
                    axpy(block(0, 0, 0), -w, c2(j, i));
                    continue;
                }
                // For a mixed term the slope along i is averaged over the node and its neighbour
                // along j, which brings in the corner node; the four weights again sum to zero.
                const int jx = j == 1 ? side(1) : 0, jy = j == 2 ? side(2) : 0, jz = j == 3 ? side(3) : 0;
                axpy(block(ix, iy, iz), 0.5 * w, c2(j, i));
                axpy(block(0, 0, 0), -0.5 * w, c2(j, i));
                axpy(block(ix + jx, iy + jy, iz + jz), 0.5 * w, c2(j, i));
                axpy(block(jx, jy, jz), -0.5 * w, c2(j, i));
            }
    }
    if (optics) return;
    // Entries of magnitude below 1e-10 become exact zeros, as std::norm is the squared magnitude.
    for (auto& v : out.flat())
        if (std::norm(v) < 1e-20) v = 0.0;
}

} // namespace

double get_diag(const std::array<double, 6>& hv) {
    const int dim = module_common_masks::domain_dimension;
    double v = 1;
    for (int d = 0; d < dim; ++d)
        v *= hv[static_cast<std::size_t>(2 * d)] + hv[static_cast<std::size_t>(2 * d + 1)];
    if (!(v > 0)) {
        out::print({"hV(1) = ", hv[0], "  hV(2) = ", hv[1]});
        out::print({"hV(3) = ", hv[2], "  hV(4) = ", hv[3]});
        out::print({"hV(5) = ", hv[4], "  hV(6) = ", hv[5]});
        out::print({"val = ", v});
        out::print({"Error Get_diag: Division by zero."});
        stop();
    }
    // The constants are the roots of 2, 4 and 8, which turn sums of spacings into means: 1 and 3
    // in 1D give V = 4 and 1.414 / 2 = 0.707, or 1 / sqrt(2) for the mean spacing 2.
    static constexpr double c[3] = {1.4142135623730951, 2.0, 2.8284271247461903};
    return c[dim - 1] / std::sqrt(v);
}

stencil27 discretize_nabla_operator(const octant_tensors& e2, const octant_vectors& el,
                                    const octant_vectors& er, const std::array<double, 3>& k,
                                    const std::array<double, 2>& hx, const std::array<double, 2>& hy,
                                    const std::array<double, 2>& hz, const std::array<double, 3>& e) {
    const bi::octant_spacings t = cell_sizes(hx, hy, hz);
    const int n = 1 << module_common_masks::domain_dimension;
    bi::octant_vectors<complex> l{}, r{};
    bi::octant_scalars<complex> z{};
    for (std::size_t o = 0; o < static_cast<std::size_t>(n); ++o) {
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j) {
                // l takes e on the right index of the tensor and r on the left, the two halves of
                // the product rule; contracting both with k gives their share of the constant
                // term.
                l[o][i] += e2[o][i][j] * e[j];
                r[o][j] += e[i] * e2[o][i][j];
            }
        for (std::size_t i = 0; i < 3; ++i)
            z[o] += e[i] * (el[o][i] + er[o][i]) + k[i] * (l[o][i] + r[o][i]);
    }
    bi::stencil_c left, right, zero;
    bi::discretize_1st_order(left, l, t, "left");
    bi::discretize_1st_order(right, r, t, "right");
    bi::discretize_zero_order_23d_c(zero, z, t);
    stencil27 s;
    for (std::size_t m = 0; m < 27; ++m) {
        const complex lr = left.v[m] + right.v[m];
        // Multiplies the first-order sum by -i, written out: 2 + 3i turns into 3 - 2i before the
        // zero-order part is added.
        s[m] = complex(lr.imag() + zero.v[m].real(), -lr.real() + zero.v[m].imag());
    }
    return s;
}

void get_differential_kp_box(int iqr, int num_qc, const std::array<double, 3>& k, std::string_view job,
                             const std::array<double, 3>& e, box_point& out, box_workspace& work) {
    namespace br = mod_box_int_routines;
    // num_qc is checked first because it indexes dim_qrv in the next test.
    if (num_qc < 1 || num_qc > gitter::num_qr_regions)
        stop("Error get_differential_kp_box: num_qc out of range.");
    if (iqr < 1 || iqr > gitter::dim_qrv(num_qc)) stop("Error get_differential_kp_box: iqr out of range.");
    const bool optics = job == "opt";
    if (!optics && job != "ham") stop("discretize_kp_box: job name error");
    const int dim = module_common_masks::domain_dimension;
    const int n = 1 << dim;
    const auto [i1, i2, i3] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, iqr);
    std::array<int, 8> cells{};
    bi::adjoining_mat_points(i1, i2, i3, br::periodiclv, br::neumannlv, br::min_pointv, br::max_pointv, false,
                             std::span<int>(cells.data(), static_cast<std::size_t>(n)));
    std::string crystal;
    const auto par = extract_kp_parameters::get_kp_material_parameters(i1, i2, i3, optics, crystal);
    const auto hv =
        bi::get_hv_periodic(i1, i2, i3, br::periodiclv, br::neumannlv, br::min_pointv, br::max_pointv);
    // The operators stay in the orbital basis; the stencil is linear in
    // them, so the node's blocks are turned into the crystal's basis instead
    // (a few blocks rather than sixteen coefficient matrices of every cell).
    auto& previous = at1(work.sets, 1 + work.current);
    // The two sets swap roles on every call: the last call's is read while the other is
    // overwritten, so previous must be bound before this flip. Calls running at the same time need
    // a workspace each.
    work.current = 1 - work.current;
    auto& now = at1(work.sets, 1 + work.current);
    now.optics = optics;
    for (int o = 1; o <= n; ++o) {
        cell_operator& h = at1(now.op, o);
        const int cell = at1(cells, o);
        at1(now.cell, o) = cell;
        if (cell == 0) {
            h.clear();
            continue;
        }
        // Adjacent nodes share cells, so their operators can be copied. Only the cell number and
        // the job are compared: k may change freely, as it enters later in node_stencil, but a
        // workspace must not be carried over a change of the cells' parameters.
        int reuse = 0;
        for (int q = 1; q <= n && previous.optics == optics && reuse == 0; ++q)
            if (at1(previous.cell, q) == cell) reuse = q;
        if (reuse != 0) {
            h = at1(previous.op, reuse);
        } else {
            // Only a newly built operator is tested; a copied one went through this when it was
            // built.
            kphamiltonian_orbitals(cell, par.row(o), h);
            checkhermiticity(h, "before transformation");
        }
    }
    for (int o = n + 1; o <= 8; ++o)
        at1(now.cell, o) = 0;
    node_stencil(now.op, now.cell, dim,
                 cell_sizes({hv[0][0], hv[1][0]}, {hv[0][1], hv[1][1]}, {hv[0][2], hv[1][2]}), k, optics, e,
                 out.blocks);
    // Only offsets within the dimension's reach are turned: 3 blocks in 1D, positions 13 to 15, 9
    // in 2D and 27 in 3D.
    const int ny = dim >= 2 ? 1 : 0, nz = dim == 3 ? 1 : 0;
    for (int dz = -nz; dz <= nz; ++dz)
        for (int dy = -ny; dy <= ny; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                change_block_basis(out.blocks, 14 + dx + 3 * dy + 9 * dz, crystal);
    out.diag = get_diag({hv[0][0], hv[1][0], hv[0][1], hv[1][1], hv[0][2], hv[1][2]});
}

} // namespace sq3::discretize_kp_box
