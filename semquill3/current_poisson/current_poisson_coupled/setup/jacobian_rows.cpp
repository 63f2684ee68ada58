#include "current_poisson/current_poisson_coupled/setup/jacobian_rows.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_matrix.hpp"
#include "current_poisson/current_poisson_coupled/setup/functionals_coupled.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace sq3::jacobian_rows {

namespace {

namespace fc = functionals_coupled;
namespace g = gitter;

bool anisotropic() {
    return std::string_view(control_numeric::currentpoissonmethod3d).substr(0, 7) == "anisotr";
}

const array1<double>* diagonal_of(int kind) {
    static const std::array<const array1<double>*, 13> diagonals{nullptr,
                                                                 &fc::deriv_dens_efnv,
                                                                 &fc::deriv_dens_efpv,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 nullptr,
                                                                 &fc::drec_defn8v,
                                                                 &fc::drec_defp9v,
                                                                 &fc::drec_dphi10v,
                                                                 &fc::drec_defp11v,
                                                                 &fc::drec_defn12v,
                                                                 &fc::drec_dphi13v};
    return at1(diagonals, kind);
}

// Calls f(r, c, v) for every stored entry of term `kind`, in the numbering of
// its own block (1 .. lengvecv); an entry may come more than once, as the
// products add it more than once.
template <class F> void each_entry(int kind, F&& f) {
    const int n = g::lengvecv;
    if (kind == 1) {
        // The Poisson matrix: its diagonal and each stored pair both ways.
        for (int i = 1; i <= n; ++i)
            f(i, i, poisson::diagv(i));
        for (int e = 1; e <= poisson::nummaelemente; ++e) {
            const int r = poisson::matrixindicesm(e, 1), c = poisson::matrixindicesm(e, 2);
            f(r, c, poisson::matrixwertev(e));
            f(c, r, poisson::matrixwertev(e));
        }
        return;
    }
    if (const array1<double>* d = diagonal_of(kind)) {
        for (int i = 1; i <= n; ++i)
            f(i, i, (*d)(i));
        return;
    }
    const int k = kind - 3;
    if (module_common_masks::domain_dimension == 3 && anisotropic()) {
        const array1<double>& sa = current_3d::sa(k);
        const array1<int>& ija = current_3d::ija(k);
        for (int i = 1; i <= n; ++i) {
            f(i, i, sa(i));
            for (int p = ija(i); p < ija(i + 1); ++p)
                f(i, ija(p), sa(p));
        }
        return;
    }
    // The "matrix" blocks of 2D and 3D keep one element per symmetric pair.
    const current::currentmatrixv& b = current::block(k);
    const bool both_ways = (k == 2 || k == 4) && module_common_masks::domain_dimension > 1;
    for (int i = 1; i <= n; ++i)
        f(i, i, b.diagv(i));
    for (int e = 1; e <= b.nummaelemente; ++e) {
        const int r = b.matrixindicesm(e, 1), c = b.matrixindicesm(e, 2);
        f(r, c, b.matrixwertev(e));
        if (both_ways) f(c, r, b.matrixwertev(e));
    }
}

// Calls f(row, column, value) for every entry of J in the interleaved numbering.
template <class F> void each_jacobian_entry(F&& f) {
    for (int i = 1; i <= fc::dim_problem; ++i)
        for (int j = 1; j <= fc::dim_problem; ++j)
            for (int k = 1; k <= fc::mask_numelementsm(i, j); ++k)
                each_entry(fc::mask_elementsm(k, i, j),
                           [&](int r, int c, double v) { f(row_of(i, r), row_of(j, c), v); });
}

} // namespace

int row_of(int p, int m) {
    return (m - 1) * fc::dim_problem + p;
}

void gather(matrix& a) {
    const int n = fc::dim_problem * g::lengvecv;
    try {
        // Rows by counting: the entries of every row, the diagonal included,
        // then each row's entries sorted by column and summed.
        a.n = n;
        a.per_address = fc::dim_problem;
        a.start.assign(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> fill(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 1; i <= n; ++i)
            at1(fill, i) = 1;
        each_jacobian_entry([&](int r, int, double) { ++at1(fill, r); });
        std::vector<int> next(static_cast<std::size_t>(n) + 1, 1);
        for (int i = 1; i < n; ++i)
            at1(next, i + 1) = at1(next, i) + at1(fill, i);
        const int total = at1(next, n) + at1(fill, n) - 1;
        std::vector<std::pair<int, double>> entries(static_cast<std::size_t>(total));
        for (int i = 1; i <= n; ++i)
            at1(entries, at1(next, i)++) = {i, 0.0};
        each_jacobian_entry([&](int r, int c, double v) { at1(entries, at1(next, r)++) = {c, v}; });
        a.column.clear();
        a.value.clear();
        a.column.reserve(static_cast<std::size_t>(total));
        a.value.reserve(static_cast<std::size_t>(total));
        int first = 1;
        for (int i = 1; i <= n; ++i) {
            at1(a.start, i) = static_cast<int>(a.column.size()) + 1;
            const auto begin = entries.begin() + (first - 1);
            const auto end = begin + at1(fill, i);
            // A row holds a few entries: insertion sort, stable like the
            // summation order it fixes, and without the buffer that
            // std::stable_sort would allocate for every row.
            for (auto e = begin + 1; e < end; ++e) {
                const auto moved = *e;
                auto hole = e;
                for (; hole != begin && moved.first < (hole - 1)->first; --hole)
                    *hole = *(hole - 1);
                *hole = moved;
            }
            for (auto e = begin; e != end; ++e) {
                if (static_cast<int>(a.column.size()) >= at1(a.start, i) && a.column.back() == e->first)
                    a.value.back() += e->second;
                else {
                    a.column.push_back(e->first);
                    a.value.push_back(e->second);
                }
            }
            first += at1(fill, i);
        }
        at1(a.start, n + 1) = static_cast<int>(a.column.size()) + 1;
    } catch (const std::bad_alloc&) {
        out::print({"Error newton_corr_coupled: Allocation of the gathered Jacobian failed."});
        stop();
    }
}

namespace {

// The band widths of the last gathered Jacobian and its order: a Newton
// solve gathers the same pattern at every step.
struct band_widths {
    int n = 0, kl = -1, ku = -1;
};
band_widths last_widths;

const run_state::registrar registered{[] { last_widths = {}; }};

// Allocates a's band for widths kl, ku, all zero.
void allocate_band(band& a, int kl, int ku) {
    a.kl = kl;
    a.ku = ku;
    a.ldab = 2 * a.kl + a.ku + 1;
    try {
        a.ab.assign(static_cast<std::size_t>(a.ldab) * static_cast<std::size_t>(a.n), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error newton_corr_coupled: Allocation of the gathered Jacobian failed."});
        stop();
    }
}

} // namespace

void gather_band(band& a) {
    const int n = fc::dim_problem * g::lengvecv;
    a.n = n;
    // One pass with the widths of the last pattern, which checks them: where
    // the entries reach other widths, a pass that finds them and one that
    // fills the band.
    if (last_widths.n == n && last_widths.kl >= 0) {
        allocate_band(a, last_widths.kl, last_widths.ku);
        const int offset = a.kl + a.ku + 1;
        int kl = 0, ku = 0;
        each_jacobian_entry([&](int r, int c, double v) {
            kl = std::max(kl, r - c);
            ku = std::max(ku, c - r);
            if (r - c <= a.kl && c - r <= a.ku) at1(a.ab, (c - 1) * a.ldab + offset + r - c) += v;
        });
        if (kl == a.kl && ku == a.ku) return;
    }
    int kl = 0, ku = 0;
    each_jacobian_entry([&](int r, int c, double) {
        kl = std::max(kl, r - c);
        ku = std::max(ku, c - r);
    });
    allocate_band(a, kl, ku);
    last_widths = {n, kl, ku};
    const int offset = a.kl + a.ku + 1;
    each_jacobian_entry([&](int r, int c, double v) { at1(a.ab, (c - 1) * a.ldab + offset + r - c) += v; });
}

void multiply(const matrix& a, std::span<const double> x, std::span<double> y) {
    for (int i = 1; i <= a.n; ++i) {
        double s = 0.0;
        for (int e = at1(a.start, i); e < at1(a.start, i + 1); ++e)
            s += at1(a.value, e) * at1(x, at1(a.column, e));
        at1(y, i) = s;
    }
}

void interleave(std::span<const double> blocks, std::span<double> rows) {
    const int n = g::lengvecv;
    for (int p = 1; p <= fc::dim_problem; ++p)
        for (int m = 1; m <= n; ++m)
            at1(rows, row_of(p, m)) = at1(blocks, (p - 1) * n + m);
}

void deinterleave(std::span<const double> rows, std::span<double> blocks) {
    const int n = g::lengvecv;
    for (int p = 1; p <= fc::dim_problem; ++p)
        for (int m = 1; m <= n; ++m)
            at1(blocks, (p - 1) * n + m) = at1(rows, row_of(p, m));
}

} // namespace sq3::jacobian_rows
