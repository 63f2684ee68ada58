#include "current_block/matrix_vector_multiplication/current_routines.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current_matrix.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace sq3::current_routines {

namespace {

enum class way { forward, backward, both };

// y := alpha w + beta y, y read only when beta is not 0.
void combine(double alpha, const std::vector<double>& w, double beta, std::span<double> y) {
    for (std::size_t i = 0; i < w.size(); ++i)
        y[i] = beta == 0.0 ? alpha * w[i] : alpha * w[i] + beta * y[i];
}

void coordinate_product(int elements, const array2<int>& ij, const array1<double>& values,
                        const array1<double>& diag, way w_, double alpha, std::span<const double> x,
                        double beta, std::span<double> y, std::string_view name, int block = 0) {
    if (static_cast<int>(y.size()) != gitter::lengvecv) {
        // The routine's name, with its block number when it has one.
        out::print(
            {"Error " + std::string(name) + (block > 0 ? std::to_string(block) : "") + ": Wrong dimension."});
        stop();
    }
    // Work storage kept by the thread: the Krylov solvers call the products
    // once or twice per iteration.
    thread_local std::vector<double> w;
    w.resize(y.size());
    for (int i = 1; i <= static_cast<int>(w.size()); ++i)
        at1(w, i) = diag(i) * at1(x, i);
    if (w_ == way::backward) {
        for (int e = 1; e <= elements; ++e)
            at1(w, ij(e, 2)) += values(e) * at1(x, ij(e, 1));
        combine(alpha, w, beta, y);
        return;
    }
    // The entries come row after row: the sum of the open row is kept in a
    // register and stored when the row changes, in the order of the
    // element-by-element update (the same sums, bit for bit), so that the
    // updates of one row do not wait on each other through memory.
    int open = 0;
    double sum = 0.0;
    for (int e = 1; e <= elements; ++e) {
        const int r = ij(e, 1), c = ij(e, 2);
        const double v = values(e);
        if (r != open) {
            if (open != 0) at1(w, open) = sum;
            open = r;
            sum = at1(w, r);
        }
        sum += v * at1(x, c);
        if (w_ == way::both) {
            if (c == open)
                sum += v * at1(x, r);
            else
                at1(w, c) += v * at1(x, r);
        }
    }
    if (open != 0) at1(w, open) = sum;
    combine(alpha, w, beta, y);
}

void block_product(int k, bool transposed, double alpha, std::span<const double> x, double beta,
                   std::span<double> y) {
    const current::currentmatrixv& b = current::block(k);
    const bool symmetric = (k == 2 || k == 4) && module_common_masks::domain_dimension > 1;
    const way w_ = symmetric ? way::both : transposed ? way::backward : way::forward;
    coordinate_product(b.nummaelemente, b.matrixindicesm, b.matrixwertev, b.diagv, w_, alpha, x, beta, y,
                       transposed ? "Tcurrent_matvec_coupled_" : "current_matvec_coupled_", k);
}

} // namespace

void current_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    coordinate_product(current::nummaelemente, current::matrixindicesm, current::matrixwertev, current::diagv,
                       way::both, alpha, x, beta, y, "current_matvec");
}

void row_product::take_store() {
    namespace c = current;
    const int n = gitter::lengvecv, elements = c::nummaelemente;
    const auto& ij = c::matrixindicesm;
    bool same = n == n_ && static_cast<int>(rows_.size()) == elements;
    for (int e = 1; same && e <= elements; ++e)
        same = at1(rows_, e) == ij(e, 1) && at1(columns_, e) == ij(e, 2);
    if (!same) {
        n_ = n;
        rows_.resize(static_cast<std::size_t>(elements));
        columns_.resize(static_cast<std::size_t>(elements));
        for (int e = 1; e <= elements; ++e) {
            at1(rows_, e) = ij(e, 1);
            at1(columns_, e) = ij(e, 2);
        }
        // Element e adds value e times x(column) to row `row`, then value
        // e times x(row) to row `column` (to the row itself on the diagonal):
        // each row's terms in that order.
        // The count of row r (from 1) at start_[r], then the sums: row i
        // (from 0) runs from start_[i] to start_[i + 1].
        start_.assign(static_cast<std::size_t>(n) + 1, 0);
        for (int e = 1; e <= elements; ++e) {
            ++start_[static_cast<std::size_t>(at1(rows_, e))];
            ++start_[static_cast<std::size_t>(at1(columns_, e))];
        }
        for (int i = 1; i <= n; ++i)
            start_[static_cast<std::size_t>(i)] += start_[static_cast<std::size_t>(i) - 1];
        std::vector<int> next(start_.begin(), start_.end() - 1);
        from_.resize(2 * static_cast<std::size_t>(elements));
        term_.resize(from_.size());
        for (int e = 1; e <= elements; ++e) {
            const int r = at1(rows_, e), k = at1(columns_, e);
            const auto put = [&](int row, int column) {
                const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(row) - 1]++);
                from_[at] = column - 1;
                term_[at] = e - 1;
            };
            put(r, k);
            put(k, r);
        }
    }
    diag_.assign(c::diagv.begin(), c::diagv.begin() + n);
    values_.resize(term_.size());
    const double* v = c::matrixwertev.data();
    for (std::size_t t = 0; t < term_.size(); ++t)
        values_[t] = v[term_[t]];
}

namespace {

// Row i of A x, as current_matvec sums it.
[[gnu::always_inline]] inline double row_of(int i, const double* diag, const int* start, const int* from,
                                            const double* values, const double* x) {
    double w = diag[i] * x[i];
    for (int t = start[i]; t < start[i + 1]; ++t)
        w += values[t] * x[from[t]];
    return w;
}

void check_sizes(int n, std::size_t x, std::size_t y) {
    if (static_cast<int>(y) == n && static_cast<int>(x) >= n) return;
    out::print({"Error current_matvec: Wrong dimension."});
    stop();
}

} // namespace

void row_product::operator()(double alpha, std::span<const double> x, double beta,
                             std::span<double> y) const {
    check_sizes(n_, x.size(), y.size());
    for (int i = 0; i < n_; ++i) {
        const double w = row_of(i, diag_.data(), start_.data(), from_.data(), values_.data(), x.data());
        y[static_cast<std::size_t>(i)] =
            beta == 0.0 ? alpha * w : alpha * w + beta * y[static_cast<std::size_t>(i)];
    }
}

double row_product::times(std::span<const double> x, std::span<double> y) const {
    check_sizes(n_, x.size(), y.size());
    double dot = 0.0;
    for (int i = 0; i < n_; ++i) {
        const double yi =
            1.0 * row_of(i, diag_.data(), start_.data(), from_.data(), values_.data(), x.data());
        y[static_cast<std::size_t>(i)] = yi;
        dot += x[static_cast<std::size_t>(i)] * yi;
    }
    return dot;
}

void psolve_jac_current(std::span<double> x, std::span<const double> b) {
    // Each entry of x takes its own entry of b alone, so that x may be b:
    // no work vector is needed, and the conjugate gradients call this once
    // per iteration.
    const int n = gitter::lengvecv;
    const double* diag = current::diagv.data();
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] / diag[i];
}

void current_matvec_coupled_1(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(1, false, alpha, x, beta, y);
}
void current_matvec_coupled_2(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(2, false, alpha, x, beta, y);
}
void current_matvec_coupled_3(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(3, false, alpha, x, beta, y);
}
void current_matvec_coupled_4(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(4, false, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_1(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(1, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_2(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(2, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_3(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(3, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_4(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    block_product(4, true, alpha, x, beta, y);
}

} // namespace sq3::current_routines

namespace sq3::current_routines3d {

namespace {

// Row-indexed block k: sa(1 .. N) the diagonal, then the off-diagonal values
// of row i at positions ija(i) .. ija(i + 1) - 1 with their columns in ija.
void row_indexed_product(int k, bool transposed, double alpha, std::span<const double> x, double beta,
                         std::span<double> y) {
    const array1<double>& sa = current_3d::sa(k);
    const array1<int>& ija = current_3d::ija(k);
    if (!ija.allocated() || ija(1) != static_cast<int>(x.size()) + 2) {
        out::print({"error current_matvec_coupled_1_3D:   vector has wrong size"});
        stop();
    }
    const int n = ija(1) - 2;
    thread_local std::vector<double> w;
    w.assign(static_cast<std::size_t>(n), 0.0);
    for (int i = 1; i <= n; ++i) {
        at1(w, i) += sa(i) * at1(x, i);
        for (int p = ija(i); p < ija(i + 1); ++p) {
            if (transposed)
                at1(w, ija(p)) += sa(p) * at1(x, i);
            else
                at1(w, i) += sa(p) * at1(x, ija(p));
        }
    }
    for (int i = 1; i <= n; ++i)
        at1(y, i) = beta == 0.0 ? alpha * at1(w, i) : alpha * at1(w, i) + beta * at1(y, i);
}

} // namespace

void current_matvec_coupled_1_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(1, false, alpha, x, beta, y);
}
void current_matvec_coupled_2_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(2, false, alpha, x, beta, y);
}
void current_matvec_coupled_3_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(3, false, alpha, x, beta, y);
}
void current_matvec_coupled_4_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(4, false, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_1_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(1, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_2_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(2, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_3_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(3, true, alpha, x, beta, y);
}
void tcurrent_matvec_coupled_4_3d(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    row_indexed_product(4, true, alpha, x, beta, y);
}

} // namespace sq3::current_routines3d
