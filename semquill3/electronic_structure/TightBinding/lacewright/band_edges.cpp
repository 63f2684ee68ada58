// Band edges of a realisation from its eigenvalues.
#include "electronic_structure/TightBinding/lacewright/band_edges.hpp"

#include "common/one_based.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <cmath>
#include <limits>

namespace sq3::lacewright {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
}

edges davidson_edges(std::span<const double> eigenvalues, double s) {
    double conduction = nan;
    for (const double e : eigenvalues)
        if (!std::isnan(e) && e >= s && (std::isnan(conduction) || e < conduction)) conduction = e;
    if (std::isnan(conduction)) return {nan, nan};
    // The highest eigenvalue below the conduction edge; the edge itself when
    // it is the lowest one found.
    double valence = nan;
    for (const double e : eigenvalues)
        if (!std::isnan(e) && e < conduction && (std::isnan(valence) || e > valence)) valence = e;
    return {std::isnan(valence) ? conduction : valence, conduction};
}

double lanczos_edge(double l1, double l2, double e1, double e2, bool conduction) {
    if (l1 == l2) {
        if (std::isnan(e1)) return nan;
        return conduction ? l2 + e1 : l1 - e1;
    }
    if (std::isnan(e1) || std::isnan(e2)) return nan;
    const double de = e2 - e1;
    const double dl = l2 - l1;
    if (equiv_val(1.0e-4, de, dl)) return l2 - e2;
    if (equiv_val(1.0e-4, de, -dl)) return l2 + e2;
    return nan;
}

void tb_sparse_davidson() {
    const int n = parameter.n_ham;
    // The off-diagonal slots are counted: a row whose diagonal the zero
    // filter dropped has one element fewer than n_value - n_ham assumes.
    int off_diagonal = 0;
    {
        int row = 0;
        for (const int e : parameter.a) {
            if (e < 0)
                row = -e;
            else if (e != row)
                ++off_diagonal;
        }
    }
    if (!sparse_matrix::sparsev.allocated()) sparse_matrix::allocatesparse(1, 1);
    sparse_matrix_rout::setup_sparse_matrix(n, off_diagonal, 1);
    auto& m = sparse_matrix::sparsev(1);
    int h = n + 2;
    int l = 0;
    int r = 0;
    for (const int e : parameter.a) {
        if (e < 0) {
            r = -e;
            at1(m.ija, r) = h;
            continue;
        }
        ++l;
        if (e == r) {
            at1(m.sa, r) = at1(parameter.ab, l);
        } else {
            at1(m.ija, h) = e;
            at1(m.sa, h) = at1(parameter.ab, l);
            ++h;
        }
    }
    at1(m.ija, n + 1) = h;
    parameter.a = {};
    parameter.ab = {};
}

} // namespace sq3::lacewright
