// The box-integration strain scheme: the force balance of every node's box,
// the outward surface integral of the stress sigma = C : (eps(u) + eps0) of
// its octants, and the node's share of the extra equations of a
// freestanding structure; then the assembly of the whole system into real
// sparse matrix 1 with the extra rows first and the node rows after them.
// Units: Angstrom for spacings, lattice constants and displacements; the
// elastic constants in units of 1e11 of the internal pressure unit.
#include "strain/box_integration_strain.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/new_strain.hpp"
#include "strain/voigt.hpp"

#include <cmath>
#include <memory>
#include <string>

namespace sq3::new_strain {

namespace {

namespace bi = box_int_routines;
namespace ll = linkedlist_matrixelements;
namespace sr = sparse_matrix_rout_real;
namespace smm = strain_minimization_model;
using tensor4 = mod_transform_elasticity::elasticity_tensor;

// The test is absolute, so it depends on the elastic constants being brought to units of 1e11
// first.
constexpr double drop = 1e-12; // elements and right-hand sides at or below are dropped

int dim() {
    return module_common_masks::domain_dimension;
}

bi::int3 flags_of(const std::array<bool, 3>& b) {
    return {b[0] ? 1 : 0, b[1] ? 1 : 0, b[2] ? 1 : 0};
}

// The octant quantities of one node.
struct octant_operator {
    // Stress per displacement gradient. Octants that strain_operator skips keep zeros in all three
    // arrays and so add nothing to the integrals.
    std::array<tensor4, 8> C{};
    // Stress at zero displacement and zero extra unknowns.
    std::array<matrix3, 8> sigma0{};
    // Entry (l, n, q, r) is the change of stress (l, n) per unit of the extra unknown with index
    // pair (q, r); it is not summed over q and r.
    std::array<tensor4, 8> dsigma{};
};

// Material points of the octants of node (i, j, k), 0 where none.
std::array<int, 8> octant_points(int i, int j, int k) {
    // Only the first 2^dim entries are handed to the box routine; in two dimensions entries 5 to 8
    // stay 0.
    std::array<int, 8> p{};
    bi::adjoining_mat_points(i, j, k, flags_of(periodiclv), flags_of(neumannlv), min_pointv, box_last_nodes(),
                             true, std::span<int>(p.data(), static_cast<std::size_t>(1 << dim())));
    return p;
}

// Spacings of every octant (Angstrom, as the box routines give them), lower
// or upper side per axis.
bi::octant_spacings octant_spacings(int i, int j, int k) {
    const auto hv =
        bi::get_hv_periodic(i, j, k, flags_of(periodiclv), flags_of(neumannlv), min_pointv, box_last_nodes());
    bi::octant_spacings h{};
    // Bit d - 1 of o - 1 selects the side along axis d. Octant 3 has o - 1 = 2, binary 10: lower
    // side along axis 1, upper side along axis 2.
    for (int o = 1; o <= 1 << dim(); ++o)
        for (int d = 1; d <= dim(); ++d)
            at1(at1(h, o), d) = (((o - 1) >> (d - 1)) & 1 ? hv[1] : hv[0])[d - 1];
    return h;
}

octant_operator strain_operator(int i, int j, int k, const bi::octant_flags& flags) {
    octant_operator op;
    const auto points = octant_points(i, j, k);
    for (int o = 1; o <= 1 << dim(); ++o) {
        if (!at1(flags, o)) continue;
        const int p = at1(points, o);
        // A flagged octant without a material point is reported but does not end the run; its
        // entries stay zero and the other octants are still filled.
        if (p == 0) {
            out::line("Error get_strain_operator (point error): i_materialV(i) = 0");
            out::print({"(i,j,k) on physical grid: (", i, j, k, ")"});
            out::print({" octant               = ", o});
            out::print({" i_materialV(octant)  = ", p});
            std::vector<fortran_format::item> all = {" i_materialV          = "};
            for (int q = 1; q <= 1 << dim(); ++q)
                all.emplace_back(at1(points, q));
            out::line(fortran_format::free_format(all));
            std::vector<fortran_format::item> f = {" internal_octants1_LV = "};
            for (int q = 1; q <= 1 << dim(); ++q)
                f.emplace_back(at1(flags, q) ? 1 : 0);
            out::line(fortran_format::free_format(f));
            continue;
        }
        auto C6 = mod_get_elasticity::get_elasticity(p);
        for (auto& row : C6)
            for (double& x : row)
                x /= 1e11;
        tensor4& C = at1(op.C, o);
        // The tensor is transformed with rotm before use, so its indices match those of the
        // displacement components and box faces.
        C = mod_transform_elasticity::get_elasticity_mod_tensor(C6, rotm);
        const auto a = get_calc_lattice_constants(p);
        const auto e = get_eps0_const(a);
        const auto v = get_eps0_var(a);
        matrix3& s0 = at1(op.sigma0, o);
        tensor4& ds = at1(op.dsigma, o);
        for (int l = 1; l <= 3; ++l)
            for (int n = 1; n <= 3; ++n) {
                // Only the diagonal of eps0 comes from the lattice constants, hence C(l, n, q, q);
                // the off-diagonal substrate strain is added separately when that option is on.
                double s = 0;
                for (int q = 1; q <= 3; ++q)
                    s += C(l, n, q, q) * at1(e, q);
                if (smm::substratestressorstrainl)
                    for (int q = 1; q <= 3; ++q)
                        for (int r = 1; r <= 3; ++r)
                            s += C(l, n, q, r) * at1(at1(eps_substrate_off_diagm, q), r);
                at1(at1(s0, l), n) = s;
                for (int q = 1; q <= 3; ++q)
                    for (int r = 1; r <= 3; ++r)
                        ds(l, n, q, r) = C(l, n, q, r) * at1(at1(v, q), r);
            }
    }
    return op;
}

// jac_o = 1 - tr eps and W_o (units of 1e11) of the flagged octants.
void jacobian_elastic_energy(int i, int j, int k, const bi::octant_flags& flags, std::array<double, 8>& jac,
                             std::array<double, 8>& W) {
    // The defaults are neutral: a skipped octant is later scaled by 1 and contributes no elastic
    // energy.
    jac.fill(1.0);
    W.fill(0.0);
    const auto points = octant_points(i, j, k);
    for (int o = 1; o <= 1 << dim(); ++o) {
        const int p = at1(points, o);
        if (!at1(flags, o) || p == 0) continue;
        matrix3 eps{};
        extract_new_strain_for_halvard(p, 1, eps);
        voigt::voigt_vector e{};
        voigt::convert_tensor_to_voigt(eps, e);
        // Diagonal strains 0.01, 0.01 and -0.005 give 1 - 0.015 = 0.985.
        at1(jac, o) = 1 - (eps[0][0] + eps[1][1] + eps[2][2]);
        // W needs the same factor 1e11 as the elastic constants, because both end up in the same
        // right-hand side.
        at1(W, o) = mod_get_elasticity::getelasticenergydensity(p, e) / 1e11;
    }
}

// Scales every octant quantity of octant o by f.
void scale(octant_operator& op, int o, double f) {
    for (double& x : at1(op.C, o).v)
        x *= f;
    for (auto& row : at1(op.sigma0, o))
        for (double& x : row)
            x *= f;
    for (double& x : at1(op.dsigma, o).v)
        x *= f;
}

// The flux field of row l of a per-octant 3 x 3 quantity.
template <class Of> bi::octant_vectors<double> field(Of of) {
    // Evaluates of(o, n) for the octants of the current dimension; the remaining octants stay
    // zero.
    bi::octant_vectors<double> v{};
    for (int o = 1; o <= 1 << dim(); ++o)
        for (int n = 1; n <= 3; ++n)
            at1(at1(v, o), n) = of(o, n);
    return v;
}

} // namespace

std::array<int, 8> get_internal_octants(int i, int j, int k) {
    std::array<int, 8> flag{};
    const bi::int3 node = {i, j, k};
    const bi::int3 count = {gitter::n_1, gitter::n_2, gitter::n_3};
    for (int o = 1; o <= 1 << dim(); ++o) {
        bool inside = true;
        for (int d = 1; d <= dim(); ++d) {
            // Gives the neighbour index n - 1 on the lower side and n + 1 on the upper side. At
            // the corner node (1, 1) of a non-periodic 2D grid only octant 4, upper along both
            // axes, has its neighbour inside.
            int n = at1(node, d) - 1 + 2 * (((o - 1) >> (d - 1)) & 1);
            // Only the lower side is wrapped; the upper neighbour is compared with the full grid
            // count, not with max_pointv.
            if (n == 0 && at1(periodiclv, d)) n = at1(max_pointv, d);
            inside = inside && n >= 1 && n <= at1(count, d);
        }
        at1(flag, o) = inside ? 1 : 0;
    }
    return flag;
}

std::array<double, 3> get_eps0_const(const std::array<double, 3>& a) {
    std::array<double, 3> e{};
    for (int d = 1; d <= 3; ++d) {
        // With a reference of 5.1 and a = 5.0 the built-in strain is 0.02.
        at1(e, d) = (at1(a_refv, d) - at1(a, d)) / at1(a, d);
        // With the reference length A unknown the strain is A/a - 1. The -1 stays here and the
        // factor 1/a comes from get_eps0_var, so the two functions must change together: a = 5.0
        // and a solved A of 5.05 give -1 + 1.01 = 0.01.
        if (!smm::grownonsubstratel && at1(at1(add_variableslm, d), d)) at1(e, d) = -1;
    }
    return e;
}

matrix3 get_eps0_var(const std::array<double, 3>& a) {
    matrix3 v{};
    // On a substrate the reference lattice is given, so no strain depends on an extra unknown.
    if (smm::grownonsubstratel) return v;
    for (int p = 1; p <= 3; ++p)
        for (int q = 1; q <= 3; ++q)
            if (at1(at1(add_variableslm, p), q)) at1(at1(v, p), q) = p == q ? 1 / at1(a, p) : 1.0;
    return v;
}

namespace {

bi::octant_flags internal_flags(int i, int j, int k) {
    const auto internal = get_internal_octants(i, j, k);
    bi::octant_flags flags{};
    for (int o = 1; o <= 8; ++o)
        at1(flags, o) = at1(internal, o) == 1;
    return flags;
}

} // namespace

// Builds the stress of each octant, integrates its flux through the box faces and sorts the result
// by what it multiplies: displacements into stencil, extra unknowns into coupling, constants into
// rhs. Signs are those of the outward flux until the final loops turn all three parts round
// together.
node_record discretize_master(int i, int j, int k) {
    node_record r;
    const auto flags = internal_flags(i, j, k);
    auto op = strain_operator(i, j, k, flags);
    const auto h = octant_spacings(i, j, k);
    // This block must come before the flux integrals: it assigns rhs, from which the sigma0 flux
    // is then subtracted, and it scales the octant quantities that the integrals read. W itself is
    // not scaled by jac.
    if (smm::defvolumecorl) {
        std::array<double, 8> jac{}, W{};
        jacobian_elastic_energy(i, j, k, flags, jac, W);
        for (int d = 1; d <= dim(); ++d)
            at1(r.rhs, d) = bi::discretize_zero_order_diff(
                field([&](int o, int n) { return n == d ? at1(W, o) : 0.0; }), h);
        for (int o = 1; o <= 1 << dim(); ++o)
            scale(op, o, at1(jac, o));
    }
    for (int l = 1; l <= 3; ++l) {
        for (int p = 1; p <= 3; ++p) {
            // D(n, q) is the flux through faces normal to n per derivative of displacement p along
            // q. The plain gradient suffices, since C is symmetric in its last two indices and
            // gives the same stress as the symmetrised strain.
            bi::octant_tensors<double> D{};
            for (int o = 1; o <= 1 << dim(); ++o)
                for (int n = 1; n <= 3; ++n)
                    for (int q = 1; q <= 3; ++q)
                        at1(at1(at1(D, o), n), q) = at1(op.C, o)(l, n, p, q);
            bi::discretize_2nd_order_23d_r(at1(at1(r.stencil, l), p), D, h);
        }
        // The constant stress moves to the right-hand side, hence the minus; -= keeps the energy
        // term that the volume correction may have put there.
        at1(r.rhs, l) -= bi::discretize_zero_order_diff(
            field([&](int o, int n) { return at1(at1(at1(op.sigma0, o), l), n); }), h);
        for (int m = 1; m <= num_add; ++m) {
            const int a = add_var_indexesm(m, 1), b = add_var_indexesm(m, 2);
            const double c = bi::discretize_zero_order_diff(
                field([&](int o, int n) { return at1(op.dsigma, o)(l, n, a, b); }), h);
            // A shear unknown acts through both (a, b) and (b, a), but add_var_indexesm names the
            // pair once. The two contributions are equal, so one is computed and doubled.
            at1(at1(r.coupling, l), m) = a != b ? 2 * c : c;
        }
    }
    // The balance is stored as minus the outward flux, so that a node's
    // stiffness is positive (a positive definite system with the identity
    // rows of the held nodes).
    for (auto& block : r.stencil)
        for (auto& st : block)
            for (double& v : st.v)
                v = -v;
    for (auto& row : r.coupling)
        for (double& v : row)
            v = -v;
    for (double& v : r.rhs)
        v = -v;
    return r;
}

// Integrates stress component (p, q) over the box volume instead of its flux over the surface. The
// terms keep their sign here, unlike in discretize_master, and the caller sums the shares of the
// nodes into one row per unknown.
extra_record discretize_add_eq(int i, int j, int k, int p, int q) {
    extra_record x;
    const auto flags = internal_flags(i, j, k);
    auto op = strain_operator(i, j, k, flags);
    const auto h = octant_spacings(i, j, k);
    const int noct = 1 << dim();
    std::array<double, 8> jac{}, W{}, a{};
    jac.fill(1.0);
    if (smm::defvolumecorl) jacobian_elastic_energy(i, j, k, flags, jac, W);
    // A change of the reference length changes the strain by 1/a, so the diagonal equations carry
    // that weight per octant; shear equations have weight 1.
    if (p == q) {
        const auto points = octant_points(i, j, k);
        for (int o = 1; o <= noct; ++o) {
            if (!at1(flags, o) || at1(points, o) == 0) continue;
            const auto lattice = get_calc_lattice_constants(at1(points, o));
            // a stays 0 for octants without material, and the volume term below uses this to avoid
            // dividing by it.
            at1(a, o) = at1(lattice, p);
            scale(op, o, 1 / at1(a, o));
        }
    }
    if (smm::defvolumecorl) {
        if (p == q) {
            // Needs a nonzero latticeconstantsresultv(p). With jac = 0.99 and both lattice
            // constants 5.0, V is -(0.198 - 0.2) W = 0.002 W.
            bi::octant_scalars<double> V{};
            for (int o = 1; o <= noct; ++o)
                if (at1(flags, o) && at1(a, o) != 0)
                    at1(V, o) = -(at1(jac, o) / at1(latticeconstantsresultv, p) - 1 / at1(a, o)) * at1(W, o);
            x.rhs = bi::discretize_zero_order_int(V, h, flags);
        }
        // Comes after V has been formed, which already contains jac explicitly; from here C,
        // sigma0 and dsigma carry both 1/a and jac.
        for (int o = 1; o <= noct; ++o)
            scale(op, o, at1(jac, o));
    }
    // All three displacement components enter, but derivatives exist only along the axes of the
    // simulation domain, so s ends at dim().
    for (int r = 1; r <= 3; ++r) {
        bi::octant_vectors<double> D{};
        for (int o = 1; o <= noct; ++o)
            for (int s = 1; s <= dim(); ++s)
                at1(at1(D, o), s) = at1(op.C, o)(p, q, r, s);
        bi::discretize_1st_order_right_int(at1(x.displacement, r), D, h, flags);
    }
    bi::octant_scalars<double> s0{};
    for (int o = 1; o <= noct; ++o)
        at1(s0, o) = at1(at1(at1(op.sigma0, o), p), q);
    x.rhs -= bi::discretize_zero_order_int(s0, h, flags);
    for (int m = 1; m <= num_add; ++m) {
        const int r = add_var_indexesm(m, 1), s = add_var_indexesm(m, 2);
        bi::octant_scalars<double> d{};
        for (int o = 1; o <= noct; ++o)
            at1(d, o) = at1(op.dsigma, o)(p, q, r, s);
        const double c = bi::discretize_zero_order_int(d, h, flags);
        // Doubled for the same reason as the coupling in discretize_master: a shear pair is listed
        // once but acts twice.
        at1(x.extra, m) = r != s ? 2 * c : c;
    }
    return x;
}

namespace {

// What a pass over the node equations does with an element: collect it in the linked list, count
// it, or write it into the sparse matrix.
enum class mode { list, numb, save };

int node_number(int i, int j, int k) {
    // Numbers from 1 with i fastest. With max_pointv = (4, 3, 1), node (2, 3, 1) is 2 + 4 * 2 =
    // 10, and its displacements are node rows 28 to 30, before the shift by num_add.
    return i + max_pointv[0] * (j - 1) + max_pointv[0] * max_pointv[1] * (k - 1);
}

// Neighbour index along axis d, wrapped on a periodic axis.
int wrapped(int n, int d) {
    if (at1(periodiclv, d)) {
        if (n == 0) return at1(max_pointv, d);
        if (n == at1(max_pointv, d) + 1) return 1;
    }
    // On a non-periodic axis an index outside the grid is returned unchanged, so that callers can
    // detect it.
    return n;
}

// The identity record of a fixed node.
node_record fixed_record() {
    // Ones on the diagonal and a zero right-hand side hold the three displacements at zero.
    node_record r;
    for (int c = 1; c <= 3; ++c)
        at1(at1(r.stencil, c), c)(0, 0, 0) = 1;
    return r;
}

// State shared by the calls of one assembly; counted grows only in numb mode.
struct placement {
    bool symmetric = false;
    long long counted = 0;
};

// Places the three rows of one node. The numb and save passes must apply the same tests, or the
// size reserved from the count will not match the elements written.
void setup_master_equation(const node_record& rec, bool fixed, int i, int j, int k, mode how, placement& pl) {
    const int d = dim();
    const int r0 = 3 * (node_number(i, j, k) - 1);
    const int reach_y = d >= 2 ? 1 : 0, reach_z = d >= 3 ? 1 : 0;
    for (int c = 1; c <= 3; ++c) {
        const int row = r0 + c;
        for (int cp = 1; cp <= 3; ++cp)
            for (int dz = -reach_z; dz <= reach_z; ++dz)
                for (int dy = -reach_y; dy <= reach_y; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const double v = at1(at1(rec.stencil, c), cp)(dx, dy, dz);
                        // Must precede the range test: a node at the grid edge has zero
                        // coefficients for neighbours that do not exist, and these have to be
                        // skipped before their index is judged an error.
                        if (std::abs(v) <= drop) continue;
                        const int x = wrapped(i + dx, 1), y = wrapped(j + dy, 2), z = wrapped(k + dz, 3);
                        const bool inside = x >= 1 && x <= max_pointv[0] && y >= 1 && y <= max_pointv[1] &&
                                            z >= 1 && z <= max_pointv[2];
                        // Substrate displacements are zero, so their columns can be left out
                        // without a term on the right-hand side. A fixed node is exempt, as its
                        // own diagonal element must survive.
                        if (inside && !fixed && belongs_to_substrate(x, y, z, smm::substrate_cluster))
                            continue;
                        if (!inside) {
                            out::line("strain discretization error");
                            stop();
                        }
                        const int col = 3 * (node_number(x, y, z) - 1) + cp;
                        // In symmetric storage the upper triangle stands for both halves.
                        if (pl.symmetric && col < row) continue;
                        const int R = num_add + row, C = num_add + col;
                        if (how == mode::list)
                            ll::add_new_r(std::make_unique<ll::element>(v, R, C), strain_data::head,
                                          strain_data::tail, 1);
                        else if (how == mode::numb)
                            pl.counted += col != row ? 1 : 0;
                        else
                            sr::add_element_sparse_real(R, C, v, pl.symmetric, false, 1);
                    }
        // Assigned rather than added, so the second pass of the two-pass route writes the same
        // value again without doubling it.
        if (std::abs(at1(rec.rhs, c)) > drop) strain_data::b_strainv(num_add + row) = at1(rec.rhs, c);
        // The extra unknowns occupy columns 1 to num_add, ahead of all node columns, so a coupling
        // is never a diagonal element and is counted without a test.
        for (int m = 1; m <= num_add; ++m) {
            const double v = at1(at1(rec.coupling, c), m);
            if (std::abs(v) <= drop) continue;
            if (how == mode::list)
                ll::add_new_r(std::make_unique<ll::element>(v, num_add + row, m), strain_data::head,
                              strain_data::tail, 1);
            else if (how == mode::numb)
                ++pl.counted;
            else
                sr::add_element_sparse_real(num_add + row, m, v, pl.symmetric, false, 1);
        }
    }
}

} // namespace

// Assembles by one of two routes. With discretize_only_oncel each node is discretised once and its
// elements wait in a linked list until the matrix can be sized; otherwise a first pass only counts
// and a second discretises again and stores. The extra rows are summed in the dense add_um during
// the first pass in both cases.
void setup_strain_matrix(bool symmetric) {
    const int d = dim();
    const int M1 = max_pointv[0], M2 = max_pointv[1], M3 = max_pointv[2];
    // Three displacements per node plus the extra unknowns: a 4 x 3 x 1 grid with 3 extra unknowns
    // gives 3 + 36 = 39.
    const int N = num_add + 3 * M1 * M2 * M3;
    const bool once = control_numeric::discretize_only_oncel;
    placement pl;
    pl.symmetric = symmetric;
    if (once) ll::init_list_r(strain_data::head, strain_data::tail, 1);
    ll::linkedlistv(1).only_upperl = symmetric;
    out::write("(A,I3)", {" material number of substrate material (reference material) for strain = ",
                          smm::substrate_cluster});
    // Angstrom to nm.
    out::write("(A,F14.6,A)", {" lattice constants of substrate: a = ", a_refv[0] / 10, " [nm]"});
    out::write("(A,F14.6,A)", {"                                 a = ", a_refv[1] / 10, " [nm]"});
    out::write("(A,F14.6,A)", {"                                 c = ", a_refv[2] / 10, " [nm]"});
    // Starts at zero because many nodes add to the same entries; without extra unknowns it is not
    // allocated and the loops over it do not run.
    if (num_add > 0) add_um.allocate({num_add, N}, 0.0);
    const mode first = once ? mode::list : mode::numb;
    for (int k = 1; k <= M3; ++k)
        for (int j = 1; j <= M2; ++j)
            for (int i = 1; i <= M1; ++i) {
                const bool air = inside_the_airl(i, j, k);
                // Air nodes are held like substrate nodes, which keeps their rows from being
                // empty.
                const bool fixed = belongs_to_substrate(i, j, k, smm::substrate_cluster) || air;
                const node_record rec = fixed ? fixed_record() : discretize_master(i, j, k);
                setup_master_equation(rec, fixed, i, j, k, first, pl);
                // Air takes no part in the extra equations. A substrate node passes on, but its
                // record x stays empty and adds only zeros.
                if (num_add < 1 || air) continue;
                for (int n = 1; n <= num_add; ++n) {
                    extra_record x;
                    if (!fixed)
                        x = discretize_add_eq(i, j, k, add_var_indexesm(n, 1), add_var_indexesm(n, 2));
                    for (int c = 1; c <= 3; ++c)
                        for (int dz = d >= 3 ? -1 : 0; dz <= (d >= 3 ? 1 : 0); ++dz)
                            for (int dy = d >= 2 ? -1 : 0; dy <= (d >= 2 ? 1 : 0); ++dy)
                                for (int dx = -1; dx <= 1; ++dx) {
                                    const double v = at1(x.displacement, c)(dx, dy, dz);
                                    if (std::abs(v) <= drop) continue;
                                    const int X = wrapped(i + dx, 1), Y = wrapped(j + dy, 2),
                                              Z = wrapped(k + dz, 3);
                                    if (X < 1 || X > M1 || Y < 1 || Y > M2 || Z < 1 || Z > M3) {
                                        out::line("strain discretization error");
                                        stop();
                                    }
                                    if (!fixed && belongs_to_substrate(X, Y, Z, smm::substrate_cluster))
                                        continue;
                                    // Neighbouring boxes share nodes, so an entry collects several
                                    // contributions and is final only after the last node. That is
                                    // why the extra rows cannot go straight into the sparse
                                    // matrix.
                                    add_um(n, num_add + 3 * (node_number(X, Y, Z) - 1) + c) += v;
                                }
                    // Accumulates over the nodes, so this must run in one pass only; the storing
                    // pass below therefore leaves the extra equations alone.
                    strain_data::b_strainv(n) += x.rhs;
                    for (int m = 1; m <= num_add; ++m)
                        add_um(n, m) += at1(x.extra, m);
                }
            }
    long long count = once ? ll::linkedlistv(1).num_offdiag : pl.counted;
    if (num_add > 0) {
        for (int n = 1; n <= num_add; ++n) {
            for (int c = 1; c <= N; ++c)
                count += std::abs(add_um(n, c)) > drop ? 1 : 0;
            count += std::abs(add_um(n, n)) > drop ? 1 : 0;
        }
    }
    if (once) ll::count_whole_list_r(strain_data::head.get());
    out::print({"number of off-diagonal elements = ", count});
    // The matrix needs its size before it takes elements, hence the list or the counting pass
    // beforehand.
    sr::setup_sparse_matrix_real(N, static_cast<int>(count), 1);
    // Rows 1 to num_add go in first and the node rows follow, in the list route as well as in the
    // two-pass route.
    for (int n = 1; n <= num_add; ++n)
        for (int c = 1; c <= N; ++c)
            if (std::abs(add_um(n, c)) > drop)
                sr::add_element_sparse_real(n, c, add_um(n, c), false, false, 1);
    if (once) {
        ll::put_list_into_sparse_matrix_r(strain_data::head.get(), false, 1);
        ll::delete_whole_list_r(strain_data::head, strain_data::tail, 1);
    } else {
        // Same node order as the counting pass, and ascending in node_number, since i runs
        // fastest.
        for (int k = 1; k <= M3; ++k)
            for (int j = 1; j <= M2; ++j)
                for (int i = 1; i <= M1; ++i) {
                    const bool fixed =
                        belongs_to_substrate(i, j, k, smm::substrate_cluster) || inside_the_airl(i, j, k);
                    // The record is computed afresh, which costs a second discretisation but
                    // avoids holding all elements in a list.
                    setup_master_equation(fixed ? fixed_record() : discretize_master(i, j, k), fixed, i, j, k,
                                          mode::save, pl);
                }
    }
    add_um.deallocate();
}

} // namespace sq3::new_strain
