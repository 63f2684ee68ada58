#include "current_poisson/current_poisson_coupled/setup/functionals_coupled.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_block/setup_current/scale_current.hpp"
#include "current_block/setup_current/set_dirichlet_current.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace sq3::functionals_coupled {

int dim_problem = 0;
std::array<int, 3> mask_problemm{};
array2<int> mask_numelementsm({3, 3}, 0);
array3<int> mask_elementsm({3, 3, 3}, 0);
int ipoisson = 0, fpoisson = 0, ifermi_n = 0, ffermi_n = 0, ifermi_p = 0, ffermi_p = 0;
array1<double> deriv_dens_efnv, deriv_dens_efpv;
array1<double> drec_defn8v, drec_defp9v, drec_dphi10v, drec_defp11v, drec_defn12v, drec_dphi13v;

namespace {

// The preconditioner's diagonal of the last build and whether it holds a zero.
std::vector<double> jacobian_diagonal;
bool diagonal_has_zero = false;
bool built = false;

// Row m of a matrix term applied to a block vector v, as the term's own
// product routine forms it: first(m) v(m) (after 0 + where `from_zero`),
// then value(e) v(index(e) + 1) added for e = start(m) + 1 .. start(m + 1),
// in the order in which the routine adds them to that row (1-based through
// at1; the offsets in start and the columns in index count from 0, as the
// product's loop reads them).
struct ordered_rows {
    bool from_zero = false;
    std::vector<double> first, value;
    std::vector<int> start, index;
};

// One term of a row block of J in the products' order: its diagonal, or
// its matrix as ordered rows, and the column block it takes.
struct planned_term {
    const double* diagonal = nullptr;
    int matrix = 0;         // 1 .. 5: element of product_plan::matrices (kind 1, then 4 .. 7)
    std::size_t column = 0; // offset of the column block in x
};

// The terms of every row block, in the order of the products (column block,
// then term), and the ordered rows of every matrix term of the last build:
// made at the first product after a build, dropped at the next build.
struct product_plan {
    bool made = false;
    std::array<std::vector<planned_term>, 3> blocks;
    std::array<ordered_rows, 5> matrices; // kind 1, then 4 .. 7
};
product_plan plan;

} // namespace

void reset() {
    dim_problem = 0;
    mask_problemm = {};
    mask_numelementsm.allocate({3, 3}, 0);
    mask_elementsm.allocate({3, 3, 3}, 0);
    ipoisson = fpoisson = ifermi_n = ffermi_n = ifermi_p = ffermi_p = 0;
    for (array1<double>* a : {&deriv_dens_efnv, &deriv_dens_efpv, &drec_defn8v, &drec_defp9v, &drec_dphi10v,
                              &drec_defp11v, &drec_defn12v, &drec_dphi13v})
        a->deallocate();
    jacobian_diagonal.clear();
    diagonal_has_zero = false;
    built = false;
    plan = {};
}

namespace {

const run_state::registrar registered{reset};

namespace g = gitter;

int dimension() {
    return module_common_masks::domain_dimension;
}

bool anisotropic() {
    return std::string_view(control_numeric::currentpoissonmethod3d).substr(0, 7) == "anisotr";
}

// Whether some block of the compressed tables lists the kind.
bool listed(int kind) {
    for (int i = 1; i <= dim_problem; ++i)
        for (int j = 1; j <= dim_problem; ++j)
            for (int k = 1; k <= mask_numelementsm(i, j); ++k)
                if (mask_elementsm(k, i, j) == kind) return true;
    return false;
}

// The recombination diagonals: kind 8 .. 13.
array1<double>& recombination_array(int kind) {
    std::array<array1<double>*, 6> v{&drec_defn8v,  &drec_defp9v,  &drec_dphi10v,
                                     &drec_defp11v, &drec_defn12v, &drec_dphi13v};
    return *at1(v, kind - 7);
}

// The diagonal of a diagonal kind; null for a matrix kind.
const array1<double>* diagonal_of(int kind) {
    if (kind == 2) return &deriv_dens_efnv;
    if (kind == 3) return &deriv_dens_efpv;
    if (kind >= 8 && kind <= 13) return &recombination_array(kind);
    return nullptr;
}

void allocate_or_stop(array1<double>& a) {
    try {
        a.allocate({g::lengvecv}, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error define_jacobian_coupled: Allocation failed."});
        stop();
    }
}

// Minus the Poisson right-hand side of d(rho_carrier + rho_dopants)/d phi.
void density_derivative(array1<double>& target, std::string_view carrier) {
    const int n = g::lengvecv;
    const int d = dimension();
    allocate_or_stop(target);
    std::vector<double> dopdensv(static_cast<std::size_t>(n), 0.0);
    const routines_poisson_class::charge_work w(d);
    // The current blocks' value; classical, the shift it is taken at does
    // not enter.
    for (int i = 1; i <= n; ++i)
        target(i) = present_densities::deriv_density_at(i, carrier);
    if (carrier == "el")
        mod_dopant_density::deriv_donor_density(potentials::phiv.flat(), dopdensv);
    else
        mod_dopant_density::deriv_acceptor_density(potentials::phiv.flat(), dopdensv);
    for (int i = 1; i <= n; ++i)
        at1(dopdensv, i) += target(i);
    routines_poisson_class::right_hand_side_poisson(dopdensv, w.interfacedensm, w.bnd_sigma_xm,
                                                    w.bnd_sigma_ym, w.bnd_sigma_zm, 1, target.flat());
    for (double& v : target)
        v = -v;
}

void current_block(int kind) {
    const int k = kind - 3;
    const std::string_view carrier = k <= 2 ? "el" : "hl";
    const std::string_view mode = k % 2 == 1 ? "diffEF" : "matrix";
    const int d = dimension();
    if (d > 1)
        shortcut_current::define_shortcut(k == 1   ? "deriv_d_n"
                                          : k == 2 ? "density_n"
                                          : k == 3 ? "deriv_d_p"
                                                   : "density_p");
    if (d == 1)
        setup_currentmatrix1d::currentmatrix_for_coupled1d(k, carrier, mode);
    else if (d == 3 && anisotropic())
        setup_currentmatrix3d_aniso::currentmatrix_for_coupled_aniso(k, carrier, mode);
    else
        setup_currentmatrix3d::currentmatrix_for_coupled2d3d(k, carrier, mode);
    mod_set_dirichlet_current::set_dirichlet_current(true, k);
    mod_scale_current::scale_current(k);
    if (d > 1) shortcut_current::deallocate_shortcut(k % 2 == 1 ? "deriv_d" : "density");
}

// The option of the recombination derivative that term `kind` (8 .. 13) takes.
int recombination_option(int kind) {
    return kind == 8 || kind == 12 ? 2 : kind == 9 || kind == 11 ? 3 : 1;
}

// The derivatives of the recombination at every node by option (1: both
// levels, 2: electrons, 3: holes), each found once per Jacobian: the
// electron and the hole rows take the same derivative with opposite signs.
// The first request at a node finds all the options the Jacobian takes
// there, which share the node's densities.
class recombination_derivatives {
  public:
    explicit recombination_derivatives(std::vector<int> options) : options_(std::move(options)) {
        for (auto& v : values)
            v.assign(static_cast<std::size_t>(std::max(g::n_1, 0)), 0.0);
        for (auto& k : known)
            k.assign(static_cast<std::size_t>(std::max(g::n_1, 0)), 0);
    }
    double operator()(int ix, int option) {
        auto& v = at1(values, option);
        auto& k = at1(known, option);
        if (!at1(k, ix)) {
            const bool listed = std::find(options_.begin(), options_.end(), option) != options_.end();
            std::array<double, 3> found{};
            const std::span<const int> wanted =
                listed ? std::span<const int>(options_) : std::span<const int>(&option, 1);
            setup_currentmatrix1d::d_recombination_d_pot(ix, wanted,
                                                         std::span<double>(found).first(wanted.size()));
            for (std::size_t m = 0; m < wanted.size(); ++m) {
                at1(at1(values, wanted[m]), ix) = found[m];
                at1(at1(known, wanted[m]), ix) = 1;
            }
        }
        return at1(v, ix);
    }

  private:
    std::vector<int> options_;
    std::array<std::vector<double>, 3> values;
    std::array<std::vector<char>, 3> known;
};

void recombination_block(int kind, recombination_derivatives& derivative) {
    array1<double>& a = recombination_array(kind);
    allocate_or_stop(a);
    // Electron rows take the electron "diffEF" block's factors, hole rows the hole one's.
    const array1<double>& mask = current::block(kind <= 10 ? 1 : 3).db1dv;
    const int option = recombination_option(kind);
    const double sign = kind <= 10 ? 1.0 : -1.0;
    for (int ix = 1; ix <= g::n_1; ++ix) {
        const int adr = g::addressm(ix, 1, 1);
        if (mask(adr) == 0.0) continue;
        a(adr) = sign * derivative(ix, option) * mask(adr);
    }
}

// w += term `kind` applied to v (transposed when asked).
void apply_term(int kind, bool transposed, std::span<const double> v, std::span<double> w,
                const char* routine) {
    namespace cr = current_routines;
    namespace cr3 = current_routines3d;
    if (kind < 1 || kind > 13) {
        out::print({std::string("Error ") + routine + ": mask out of range."});
        stop();
    }
    if (kind == 1) {
        routines_poisson_class::poisson_matvec(1.0, v, 1.0, w);
        return;
    }
    if (const array1<double>* d = diagonal_of(kind)) {
        for (int m = 1; m <= g::lengvecv; ++m)
            at1(w, m) += (*d)(m)*at1(v, m);
        return;
    }
    using product = void (*)(double, std::span<const double>, double, std::span<double>);
    static constexpr std::array<product, 4> plain{cr::current_matvec_coupled_1, cr::current_matvec_coupled_2,
                                                  cr::current_matvec_coupled_3, cr::current_matvec_coupled_4};
    static constexpr std::array<product, 4> plain_t{
        cr::tcurrent_matvec_coupled_1, cr::tcurrent_matvec_coupled_2, cr::tcurrent_matvec_coupled_3,
        cr::tcurrent_matvec_coupled_4};
    static constexpr std::array<product, 4> rows{
        cr3::current_matvec_coupled_1_3d, cr3::current_matvec_coupled_2_3d, cr3::current_matvec_coupled_3_3d,
        cr3::current_matvec_coupled_4_3d};
    static constexpr std::array<product, 4> rows_t{
        cr3::tcurrent_matvec_coupled_1_3d, cr3::tcurrent_matvec_coupled_2_3d,
        cr3::tcurrent_matvec_coupled_3_3d, cr3::tcurrent_matvec_coupled_4_3d};
    const auto& table = anisotropic() ? (transposed ? rows_t : rows) : (transposed ? plain_t : plain);
    at1(table, kind - 3)(1.0, v, 1.0, w);
}

// The ordered rows of a coordinate matrix, as its product routine adds its
// elements (current_routines, routines_poisson_class): row r of element
// (r, c) takes value x(c), and, stored once for both triangles (`both`),
// row c takes value x(r) right after; each row in the order of the
// elements. `first` is the factor that starts each row.
void coordinate_rows(int elements, const int* rows, const int* columns, const double* values, bool both,
                     std::span<const double> first, ordered_rows& o) {
    const int L = g::lengvecv;
    const auto n = static_cast<std::size_t>(elements);
    const std::span<const int> row(rows, n), column(columns, n);
    const std::span<const double> value(values, n);
    o.from_zero = false;
    o.first.assign(first.begin(), first.end());
    // Counts first: at1(start, m + 1) the entries of row m; then the offsets.
    o.start.assign(static_cast<std::size_t>(L) + 1, 0);
    for (int e = 1; e <= elements; ++e) {
        ++at1(o.start, at1(row, e) + 1);
        if (both) ++at1(o.start, at1(column, e) + 1);
    }
    for (int m = 1; m <= L; ++m)
        at1(o.start, m + 1) += at1(o.start, m);
    o.index.resize(static_cast<std::size_t>(at1(o.start, L + 1)));
    o.value.resize(o.index.size());
    // The next free place of every row, 0-based as the offsets.
    std::vector<int> next(o.start.begin(), o.start.end() - 1);
    const auto put = [&](int r, int c, double v) {
        const int at = at1(next, r)++ + 1;
        at1(o.index, at) = c - 1;
        at1(o.value, at) = v;
    };
    for (int e = 1; e <= elements; ++e) {
        put(at1(row, e), at1(column, e), at1(value, e));
        if (both) put(at1(column, e), at1(row, e), at1(value, e));
    }
}

// The ordered rows of matrix kind `kind` (1, 4 .. 7) of the last build.
void matrix_rows(int kind, ordered_rows& o) {
    const auto L = static_cast<std::size_t>(g::lengvecv);
    if (kind == 1) {
        // t = (diag + 0) x, then both triangles of every stored pair.
        std::vector<double> first(L);
        for (int m = 1; m <= g::lengvecv; ++m)
            at1(first, m) = poisson::diagv(m) + 0.0;
        const int ne = poisson::nummaelemente;
        const int* rows = poisson::matrixindicesm.data();
        coordinate_rows(ne, rows, rows + poisson::matrixindicesm.extent(1), poisson::matrixwertev.data(),
                        true, first, o);
        return;
    }
    const int k = kind - 3;
    if (anisotropic()) {
        // w = 0, then w(i) += sa(i) x(i) and the row's entries in order.
        const array1<double>& sa = current_3d::sa(k);
        const array1<int>& ija = current_3d::ija(k);
        if (!ija.allocated() || ija(1) != g::lengvecv + 2) {
            out::print({"error current_matvec_coupled_1_3D:   vector has wrong size"});
            stop();
        }
        o.from_zero = true;
        o.first.assign(sa.flat().begin(), sa.flat().begin() + static_cast<std::ptrdiff_t>(L));
        // Row i's entries stand at ija(i) .. ija(i + 1) - 1.
        const int n = g::lengvecv;
        o.start.resize(L + 1);
        for (int i = 1; i <= n + 1; ++i)
            at1(o.start, i) = ija(i) - ija(1);
        o.index.resize(static_cast<std::size_t>(at1(o.start, n + 1)));
        o.value.resize(o.index.size());
        for (int e = 1; e <= static_cast<int>(o.index.size()); ++e) {
            at1(o.index, e) = ija(n + 1 + e) - 1;
            at1(o.value, e) = sa(n + 1 + e);
        }
        return;
    }
    // The "matrix" blocks of 2D and 3D keep one element per symmetric pair.
    const current::currentmatrixv& b = current::block(k);
    const bool both = (k == 2 || k == 4) && dimension() > 1;
    const int ne = b.nummaelemente;
    const int* rows = b.matrixindicesm.data();
    coordinate_rows(ne, rows, rows + b.matrixindicesm.extent(1), b.matrixwertev.data(), both,
                    b.diagv.flat().first(L), o);
}

void make_plan() {
    plan = {};
    try {
        const auto L = static_cast<std::size_t>(g::lengvecv);
        for (int i = 1; i <= dim_problem; ++i)
            for (int j = 1; j <= dim_problem; ++j)
                for (int k = 1; k <= mask_numelementsm(i, j); ++k) {
                    const int kind = mask_elementsm(k, i, j);
                    if (kind < 1 || kind > 13) {
                        out::print({"Error matvec_DF: mask out of range."});
                        stop();
                    }
                    planned_term t;
                    t.column = (static_cast<std::size_t>(j) - 1) * L;
                    if (const array1<double>* d = diagonal_of(kind)) {
                        t.diagonal = d->data();
                    } else {
                        t.matrix = kind == 1 ? 1 : kind - 2;
                        ordered_rows& o = at1(plan.matrices, t.matrix);
                        if (o.start.empty()) matrix_rows(kind, o);
                    }
                    at1(plan.blocks, i).push_back(t);
                }
    } catch (const std::bad_alloc&) {
        out::print({"Error matvec_DF: Allocation failed."});
        stop();
    }
    plan.made = true;
}

// sum := w + sum (w + 0 for the block's first term, as sum starts from 0)
// for w each row of the matrix term applied to v, formed as the term's own
// product routine forms it; the routine's y = 1 w + 1 y adds it so.
void add_matrix_term(const ordered_rows& o, const double* v, bool first, double* sum, std::size_t L) {
    const double* f = o.first.data();
    const double* value = o.value.data();
    const int* index = o.index.data();
    const int* start = o.start.data();
    // -0 + w is w; +0 + w as the routine that starts from zero adds.
    const double zero = o.from_zero ? 0.0 : -0.0;
    for (std::size_t m = 0; m < L; ++m) {
        double w = zero + f[m] * v[m];
        int e = start[m];
        const int end = start[m + 1];
        // Most rows hold two entries (the neighbours along a 1D grid, or
        // the pairs of a face): taken without the loop.
        if (end - e == 2) {
            w += value[e] * v[index[e]];
            w += value[e + 1] * v[index[e + 1]];
        } else {
            for (; e < end; ++e)
                w += value[e] * v[index[e]];
        }
        sum[m] = w + (first ? 0.0 : sum[m]);
    }
}

// y := alpha J x + beta y term by term: each term of a row block adds its
// rows to the block's sum in the products' order, each row formed as the
// term's own product routine forms it, so that y is that of the products of
// the terms bit for bit.
void planned_product(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    if (!plan.made) make_plan();
    const auto L = static_cast<std::size_t>(g::lengvecv);
    thread_local std::vector<double> sums;
    sums.resize(L);
    double* r = sums.data();
    for (int i = 1; i <= dim_problem; ++i) {
        const std::vector<planned_term>& terms = at1(plan.blocks, i);
        double* yi = y.data() + (static_cast<std::size_t>(i) - 1) * L;
        bool first = true;
        for (const planned_term& t : terms) {
            const double* v = x.data() + t.column;
            if (t.matrix != 0) {
                add_matrix_term(at1(plan.matrices, t.matrix), v, first, r, L);
            } else if (first) {
                for (std::size_t m = 0; m < L; ++m)
                    r[m] = 0.0 + t.diagonal[m] * v[m];
            } else {
                for (std::size_t m = 0; m < L; ++m)
                    r[m] += t.diagonal[m] * v[m];
            }
            first = false;
        }
        if (first) std::fill(r, r + L, 0.0);
        if (beta == 0.0)
            for (std::size_t m = 0; m < L; ++m)
                yi[m] = alpha * r[m];
        else
            for (std::size_t m = 0; m < L; ++m)
                yi[m] = alpha * r[m] + beta * yi[m];
    }
}

void product(bool transposed, double alpha, std::span<const double> x, double beta, std::span<double> y) {
    const char* routine = transposed ? "Tmatvec_DF" : "matvec_DF";
    const auto L = static_cast<std::size_t>(g::lengvecv);
    if (y.size() != static_cast<std::size_t>(dim_problem) * L) {
        out::print({std::string("Error ") + routine + ": Wrong dimension."});
        stop();
    }
    // Work storage of the products, kept by the thread: the solvers call
    // them once or twice per iteration.
    thread_local std::vector<double> r;
    try {
        r.assign(y.size(), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({std::string("Error ") + routine + ": Allocation failed."});
        stop();
    }
    for (int i = 1; i <= dim_problem; ++i)
        for (int j = 1; j <= dim_problem; ++j)
            for (int k = 1; k <= mask_numelementsm(i, j); ++k) {
                const std::size_t from = (static_cast<std::size_t>(transposed ? i : j) - 1) * L;
                const std::size_t to = (static_cast<std::size_t>(transposed ? j : i) - 1) * L;
                apply_term(mask_elementsm(k, i, j), transposed, x.subspan(from, L),
                           std::span<double>(r).subspan(to, L), routine);
            }
    for (std::size_t m = 0; m < y.size(); ++m)
        y[m] = beta == 0.0 ? alpha * r[m] : alpha * r[m] + beta * y[m];
}

} // namespace

void define_jacobian_coupled(bool poissonl, bool fermi_nl, bool fermi_pl) {
    dim_problem = 0;
    mask_problemm[0] = 0;
    const std::array<bool, 3> solved{poissonl, fermi_nl, fermi_pl};
    for (int kind = 1; kind <= 3; ++kind)
        if (at1(solved, kind)) at1(mask_problemm, ++dim_problem) = kind;
    if (dim_problem == 0) {
        out::print({"define_jacobian_coupled: No equation solved, thus RETURN."});
        return;
    }
    const bool one_d = dimension() == 1;
    // The full table by equation kinds (row, column); 0 ends a list.
    array3<int> full({3, 3, 3}, 0);
    const auto set = [&](int r, int c, std::initializer_list<int> kinds) {
        if (!at1(solved, r) || !at1(solved, c)) return;
        int k = 0;
        for (int kind : kinds)
            if (kind > 0) full(++k, r, c) = kind;
    };
    set(1, 1, {1, 2, 3});
    set(1, 2, {2});
    set(1, 3, {3});
    set(2, 1, {4, one_d ? 10 : 0});
    set(2, 2, {5, 4, one_d ? 8 : 0});
    set(2, 3, {one_d ? 9 : 0});
    set(3, 1, {6, one_d ? 13 : 0});
    set(3, 2, {one_d ? 12 : 0});
    set(3, 3, {7, 6, one_d ? 11 : 0});
    mask_numelementsm.allocate({3, 3}, 0);
    mask_elementsm.allocate({3, 3, 3}, 0);
    for (int i = 1; i <= dim_problem; ++i)
        for (int j = 1; j <= dim_problem; ++j) {
            const int r = at1(mask_problemm, i), c = at1(mask_problemm, j);
            for (int k = 1; k <= 3; ++k) {
                mask_elementsm(k, i, j) = full(k, r, c);
                if (full(k, r, c) != 0) mask_numelementsm(i, j) = k;
            }
        }
    const int last_kind = one_d ? 13 : 7;
    std::vector<int> options;
    for (int kind = 8; kind <= last_kind; ++kind) {
        const int option = recombination_option(kind);
        if (listed(kind) && std::find(options.begin(), options.end(), option) == options.end())
            options.push_back(option);
    }
    recombination_derivatives derivative(std::move(options));
    for (int kind = 1; kind <= last_kind; ++kind) {
        if (!listed(kind)) continue;
        if (kind == 1) {
            if (!poisson::diagv.allocated()) {
                out::print({"Error define_jacobian_coupled: poissonmatrix must be defined here."});
                stop();
            }
        } else if (kind == 2) {
            density_derivative(deriv_dens_efnv, "el");
        } else if (kind == 3) {
            density_derivative(deriv_dens_efpv, "hl");
        } else if (kind <= 7) {
            current_block(kind);
        } else {
            recombination_block(kind, derivative);
        }
    }
    ipoisson = fpoisson = ifermi_n = ffermi_n = ifermi_p = ffermi_p = 0;
    const std::array<int*, 6> ranges{&ipoisson, &fpoisson, &ifermi_n, &ffermi_n, &ifermi_p, &ffermi_p};
    for (int p = 1; p <= dim_problem; ++p) {
        const auto kind = static_cast<std::size_t>(at1(mask_problemm, p));
        *ranges[2 * kind - 2] = (p - 1) * g::lengvecv + 1;
        *ranges[2 * kind - 1] = p * g::lengvecv;
    }
    gather_jacobian_diagonal();
    built = true;
}

bool jacobian_built() {
    return built;
}

void deallocate_jacobian_coupled() {
    built = false;
    plan = {};
    jacobian_diagonal.clear();
    const auto release = [](array1<double>& a, const char* message) {
        if (!a.allocated()) {
            out::print({message});
            stop();
        }
        a.deallocate();
    };
    for (int kind = 1; kind <= 13; ++kind) {
        if (!listed(kind)) continue;
        if (kind == 2)
            release(deriv_dens_efnv, "Error deallocate_jacobian_coupled: deriv_dens_EFnV must be allocated.");
        else if (kind == 3)
            release(deriv_dens_efpv, "Error deallocate_jacobian_coupled: deriv_dens_EFpV must be allocated.");
        else if (kind >= 4 && kind <= 7)
            mod_deallocate_current::deallocate_current_coupled(kind - 3);
        else if (kind == 8 || kind == 12)
            release(recombination_array(kind),
                    "Error deallocate_jacobian_coupled: drec_dEFnV must be allocated.");
        else if (kind == 9 || kind == 11)
            release(recombination_array(kind),
                    "Error deallocate_jacobian_coupled: drec_dEFpV must be allocated.");
        else if (kind == 10 || kind == 13)
            release(recombination_array(kind),
                    "Error deallocate_jacobian_coupled: drec_dphiV must be allocated.");
    }
}

namespace {
long long products_formed = 0;
} // namespace

void matvec_df(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    if (y.size() != static_cast<std::size_t>(dim_problem) * static_cast<std::size_t>(g::lengvecv)) {
        out::print({"Error matvec_DF: Wrong dimension."});
        stop();
    }
    planned_product(alpha, x, beta, y);
    ++products_formed;
}

long long jacobian_products() {
    return products_formed;
}

void tmatvec_df(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    product(true, alpha, x, beta, y);
}

void gather_jacobian_diagonal() {
    plan = {};
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const std::size_t n = static_cast<std::size_t>(dim_problem) * L;
    std::vector<double>& d = jacobian_diagonal;
    try {
        d.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error psolve_jac_current_DF: Allocation failed."});
        stop();
    }
    for (int i = 1; i <= dim_problem; ++i) {
        double* block = d.data() + (static_cast<std::size_t>(i) - 1) * L;
        for (int k = 1; k <= mask_numelementsm(i, i); ++k) {
            const int kind = mask_elementsm(k, i, i);
            if (kind == 1) {
                for (std::size_t m = 0; m < L; ++m)
                    block[m] += poisson::diagv.flat()[m];
            } else if (const array1<double>* diag = diagonal_of(kind)) {
                for (std::size_t m = 0; m < L; ++m)
                    block[m] += diag->flat()[m];
            } else if (anisotropic()) {
                const int c = kind - 3;
                if (current_3d::ija(c)(1) != g::lengvecv + 2) {
                    out::print(
                        {"Error psolve_jac_current_DF: ija_" + std::to_string(c) + "(1)-2 /= legvecV"});
                    stop();
                }
                for (std::size_t m = 0; m < L; ++m)
                    block[m] += current_3d::sa(c).flat()[m];
            } else {
                const auto diag = current::block(kind - 3).diagv.flat();
                for (std::size_t m = 0; m < L; ++m)
                    block[m] += diag[m];
            }
        }
    }
    diagonal_has_zero = std::find(d.begin(), d.end(), 0.0) != d.end();
}

void psolve_jac_current_df(std::span<double> x, std::span<const double> b) {
    const std::size_t n = static_cast<std::size_t>(dim_problem) * static_cast<std::size_t>(g::lengvecv);
    if (x.size() != n || jacobian_diagonal.size() != n) {
        out::print({"Error precond-jac"});
        stop();
    }
    if (diagonal_has_zero) {
        out::print({"Error  psolve_jac_current_DF: Diagonal element zero"});
        stop();
    }
    for (std::size_t j = 0; j < n; ++j)
        x[j] = b[j] / jacobian_diagonal[j];
}

void set_potentials(std::span<const double> vecv, bool poisson, bool electrons, bool holes) {
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const std::size_t blocks = (poisson ? 1u : 0u) + (electrons ? 1u : 0u) + (holes ? 1u : 0u);
    if (vecv.size() != blocks * L) {
        out::print({"Error set_potentials: Size of vecV inconsistent."});
        stop();
    }
    std::size_t offset = 0;
    if (poisson) {
        std::copy(vecv.begin(), vecv.begin() + static_cast<std::ptrdiff_t>(L), potentials::phiv.begin());
        offset += L;
    }
    const double q = std::abs(mod_physical_constants::electron_charge);
    const auto install = [&](std::string_view carrier) {
        std::vector<double> fermv;
        try {
            fermv.resize(L);
        } catch (const std::bad_alloc&) {
            out::print({"Error set_potentials: Allocation failed."});
            stop();
        }
        for (std::size_t m = 0; m < L; ++m)
            fermv[m] = q * vecv[offset + m];
        modify_fermi_level::setnewfermilevel(fermv, carrier);
        offset += L;
    };
    if (electrons) install("el");
    if (holes) install("hl");
}

} // namespace sq3::functionals_coupled
