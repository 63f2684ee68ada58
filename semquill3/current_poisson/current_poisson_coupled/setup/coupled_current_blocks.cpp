#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_setup1d.hpp"
#include "current_block/setup_current/current_setup2d3d.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

namespace sq3 {
namespace {

// The checks every fixed contact row makes before it touches a block: the
// grid point and the block number; `routine` names the caller in the
// second message.
void check_fixed_row(int i, int j, int k, int whichmatrix, const char* routine) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3) {
        out::print({"Error DIRICHLET_coupled: (i,j,k) out of range."});
        stop();
    }
    if (whichmatrix < 1 || whichmatrix > 4) {
        out::print({"Error " + std::string(routine) + ": whichmatrix ill-defined."});
        stop();
    }
}

} // namespace
} // namespace sq3

namespace sq3::setup_currentmatrix1d {

namespace {

namespace g = gitter;
namespace c = current;

// The growing lists of one block build; copied into the block at the end.
struct lists {
    array2<int> indices;
    array1<double> values, bv, diagv, db1dv;
    array1<int> matrixposv;
    int counter = 0;

    void add(int row, int column, double value) {
        ++counter;
        indices(counter, 1) = row;
        indices(counter, 2) = column;
        values(counter) = value;
    }
};

std::array<double, 5> coefficients(int i, int oct, std::string_view chargec, std::string_view modec) {
    std::array<double, 5> k{};
    current_functions1d::set_cur_differential1d(i, 1, 1, oct, chargec, modec, k);
    return k;
}

// The coefficients of the faces of one block build. The right face of node
// i and the left face of node i + 1 lie on cell i and take its conductance
// (or its derivative) with opposite signs, so each cell's densities are
// computed once instead of at both of its nodes.
class cell_faces {
  public:
    cell_faces(std::string_view chargec, std::string_view modec)
        : chargec_(chargec), modec_(modec), matrix_(modec == "matrix"),
          right_(static_cast<std::size_t>(std::max(g::n_1 - 1, 0))),
          known_(static_cast<std::size_t>(std::max(g::n_1 - 1, 0)), 0) {}

    std::array<double, 5> operator()(int i, int oct) {
        const bool right = oct == 2 && i >= 1 && i < g::n_1;
        const bool left = oct == 1 && i >= 2 && i <= g::n_1;
        if (!right && !left) return coefficients(i, oct, chargec_, modec_);
        const int cell = right ? i : i - 1;
        if (!at1(known_, cell)) {
            at1(right_, cell) = coefficients(cell, 2, chargec_, modec_);
            at1(known_, cell) = 1;
        }
        const std::array<double, 5>& k = at1(right_, cell);
        if (right) return k;
        // The left face of node cell + 1: -sigma/h and sigma/h ("matrix"),
        // or the differences of the levels with the other sign ("diffEF").
        if (matrix_) return {k[3], k[2], 0.0, 0.0, 0.0};
        return {-k[2], -k[3], 0.0, 0.0, 0.0};
    }

  private:
    std::string_view chargec_, modec_;
    bool matrix_;
    std::vector<std::array<double, 5>> right_;
    std::vector<char> known_;
};

std::array<double, 5> sum(const std::array<double, 5>& a, const std::array<double, 5>& b) {
    std::array<double, 5> s{};
    for (std::size_t n = 0; n < s.size(); ++n)
        s[n] = a[n] + b[n];
    return s;
}

void allocate(lists& l, int elements) {
    try {
        l.indices.allocate({elements, 2}, 0);
        l.values.allocate({elements}, 0.0);
    } catch (const std::bad_alloc&) {
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(elements), "REAL",
                                              "Allocate array matrixindicesM:");
        out::line("ERROR currentmatrix_for_coupled: Allocation of matrixindicesM and");
        out::line("matrixwerteV failed. Try to use a smaller number.");
        out::line("  $numeric-control");
        out::line("   current-allocate-auxiliary-matrix");
        out::line(" (for number of off-diagonal matrix elements (upper limit))");
        stop();
    }
    try {
        l.bv.allocate({g::lengvecv}, 0.0);
        l.diagv.allocate({g::lengvecv}, 0.0);
        l.db1dv.allocate({g::lengvecv}, 0.0);
        l.matrixposv.allocate({g::lengvecv}, 0);
    } catch (const std::bad_alloc&) {
        out::print({"ERROR currentmatrix_for_coupled: Allocation of bV,diagV,matrixposV failed."});
        stop();
    }
}

// The stored positions of row r: first .. last (last < first: none).
std::array<int, 2> row_span(const c::currentmatrixv& m, int r) {
    const int last = r < g::lengvecv ? m.matrixposv(r + 1) - 1 : m.nummaelemente;
    return {m.matrixposv(r), last};
}

} // namespace

void currentmatrix_for_coupled1d(int whichmatrix, std::string_view chargec, std::string_view modec) {
    c::check_coupled_block(whichmatrix, chargec, modec);
    c::currentmatrixv& m = c::block(whichmatrix);
    if (m.diagv.allocated() || m.matrixwertev.allocated()) {
        out::print({"Error currentmatrix_for_coupled: CurMatV(whichmatrix) is still allocated."});
        out::print({" whichmatrix = ", whichmatrix});
        stop();
    }
    const bool matrix = modec == "matrix";
    const int elements = 2 * g::lengvecv - 2;
    lists l;
    allocate(l, elements);
    array2<double> boundary({2, 1}, 0.0);
    std::array<int, 2> flags{};
    using poisson_functions::node_position;
    cell_faces faces(chargec, modec);

    // Left end: node 1 couples to address 2 only.
    {
        const auto k = faces(1, 2);
        l.diagv(1) = k[2];
        l.matrixposv(1) = 1;
        l.add(1, 2, k[3]);
        l.bv(1) = k[4] - current_functions::boundary_value_current('l', 1, 1, 1, 1);
    }
    for (int i = 2; i <= g::n_1 - 1; ++i) {
        const node_position which =
            poisson_functions::irregular_boundary_at("Current", i, 1, 1, flags, boundary);
        const int a = g::addressm(i, 1, 1);
        const int prev = g::addressm(i - 1, 1, 1), next = g::addressm(i + 1, 1, 1);
        const bool left = flags[0] == 1, right = flags[1] == 1;
        const bool interface = g::pointinfom(i, 1, 1) != 0;
        if (which == node_position::in && !interface && g::pointinfom(i - 1, 1, 1) == 0 &&
            g::pointinfom(i + 1, 1, 1) == 0) {
            const auto k = sum(faces(i, 1), faces(i, 2));
            l.diagv(a) = k[1] + k[2];
            l.matrixposv(a) = l.counter + 1;
            l.add(a, prev, k[0]);
            l.add(a, next, k[3]);
            l.bv(a) = k[4];
            l.db1dv(a) = 1.0;
            continue;
        }
        if (!left && !right) {
            // Inside contacts: identity rows with zero placeholders.
            l.diagv(a) = 1.0;
            l.matrixposv(a) = l.counter + 1;
            l.add(a, next, 0.0);
            l.add(a, prev, 0.0);
            if (interface) {
                l.diagv(a + 1) = 1.0;
                l.add(a, a + 1, 0.0);
                l.matrixposv(a + 1) = l.counter + 1;
                l.add(a + 1, a, 0.0);
            }
            continue;
        }
        std::array<double, 5> k{};
        if (left) k = sum(k, faces(i, 1));
        if (right) k = sum(k, faces(i, 2));
        if (!interface) {
            l.diagv(a) = k[1] + k[2];
            l.matrixposv(a) = l.counter + 1;
            l.add(a, prev, k[0]);
            l.add(a, next, k[3]);
            l.bv(a) = k[4];
            l.db1dv(a) = 1.0;
            continue;
        }
        // The second copy follows the first. The tie is the right cell's
        // conductance, as in the current equation the functional assembles,
        // so that the "matrix" block is that equation's matrix; its
        // derivative with respect to the potential vanishes while the two
        // copies agree.
        const double tie =
            matrix ? current_functions1d::differential(i, 1, 1, 2, chargec, "matrix") / g::h_1v(i) : 0.0;
        l.diagv(a) = k[1] + k[2] + tie;
        l.db1dv(a) = 1.0;
        l.matrixposv(a) = l.counter + 1;
        l.add(a, a + 1, -tie);
        l.add(a, next, k[3]);
        l.add(a, prev, k[0]);
        l.diagv(a + 1) = tie;
        l.matrixposv(a + 1) = l.counter + 1;
        l.add(a + 1, a, -tie);
        if (left != right) {
            l.bv(a) = left ? k[4] - boundary(1, 1) : boundary(1, 1) + k[4];
            l.db1dv(a) = 0.0;
        }
    }
    // Right end: node n_1 couples to address N - 1 only.
    {
        const int n = g::lengvecv;
        const auto k = faces(g::n_1, 1);
        l.diagv(n) = k[1];
        l.matrixposv(g::addressm(g::n_1, 1, 1)) = l.counter + 1;
        l.add(n, n - 1, k[0]);
        l.bv(n) = current_functions::boundary_value_current('r', 1, 1, 1, 1) + k[4];
    }
    if (l.counter != elements) {
        out::print(
            {"Error currentmatrix_for_coupled: ", l.counter, " elements stored, ", elements, " expected."});
        stop();
    }
    m.nummaelemente = elements;
    m.matrixwertev = std::move(l.values);
    m.matrixindicesm = std::move(l.indices);
    m.bv = std::move(l.bv);
    m.diagv = std::move(l.diagv);
    m.db1dv = std::move(l.db1dv);
    m.matrixposv = std::move(l.matrixposv);
}

void dirichlet_coupled1d(int i, int j, int k, double value, int whichmatrix) {
    check_fixed_row(i, j, k, whichmatrix, "DIRICHLET_coupled1D");
    c::currentmatrixv& m = c::block(whichmatrix);
    const bool potential = whichmatrix == 1 || whichmatrix == 3;
    const int a = g::addressm(i, j, k);
    const bool interface = g::pointinfom(i, j, k) != 0;
    // A fixed row balances no current: no recombination derivative on it.
    m.db1dv(a) = 0.0;
    if (interface) m.db1dv(a + 1) = 0.0;
    m.diagv(a) = potential ? 0.0 : 10.0;
    m.bv(a) = potential ? 0.0 : 10.0 * value;
    // Column a in the rows of the two neighbours (every copy's row).
    const auto clear_column = [&](int first_row, int last_row) {
        for (int r = first_row; r <= last_row; ++r) {
            const auto [first, last] = row_span(m, r);
            for (int e = first; e <= last; ++e) {
                if (m.matrixindicesm(e, 1) != r || m.matrixindicesm(e, 2) != a) continue;
                if (!potential) m.bv(r) -= value * m.matrixwertev(e);
                m.matrixwertev(e) = 0.0;
            }
        }
    };
    if (i > 1) {
        const int l = g::addressm(i - 1, j, k);
        clear_column(l, l);
    }
    if (i < g::n_1) {
        const int r = g::addressm(i + 1, j, k);
        clear_column(r, i + 1 < g::n_1 ? g::addressm(i + 2, j, k) - 1 : g::lengvecv);
    }
    const int last_row = interface ? a + 1 : a;
    for (int r = a; r <= last_row; ++r) {
        const auto [first, last] = row_span(m, r);
        for (int e = first; e <= last; ++e)
            m.matrixwertev(e) = 0.0;
    }
    if (interface) {
        m.diagv(a + 1) = m.diagv(a);
        m.bv(a + 1) = m.bv(a);
    }
}

double d_recombination_d_pot(int i, int optionc) {
    return mod_recombination::getintegratedrecombination_derivative(i, 1, 1, optionc);
}

void d_recombination_d_pot(int i, std::span<const int> options, std::span<double> values) {
    mod_recombination::getintegratedrecombination_derivatives(i, 1, 1, options, values);
}

} // namespace sq3::setup_currentmatrix1d

namespace sq3::setup_currentmatrix3d {

namespace {
namespace g = gitter;
namespace c = current;
} // namespace

void dirichlet_coupled(int i, int j, int k, double value, int whichmatrix) {
    check_fixed_row(i, j, k, whichmatrix, "DIRICHLET_coupled");
    c::currentmatrixv& m = c::block(whichmatrix);
    const int dim = module_common_masks::domain_dimension;
    const bool potential = whichmatrix == 1 || whichmatrix == 3;
    // The fixed row of the current equation the functional assembles is
    // s (x - value), s = 1 in 2D and 10 in 3D: the level block takes the
    // same s, so that it is that row's derivative.
    const double s = dim == 2 ? 1.0 : 10.0;
    const double diag = potential ? 0.0 : s;
    const double rhs = potential ? 0.0 : s * value;
    const int a = g::addressm(i, j, k);
    const auto row_span = [&m](int r) -> std::array<int, 2> {
        return {m.matrixposv(r), r < g::lengvecv ? m.matrixposv(r + 1) - 1 : m.nummaelemente};
    };
    m.diagv(a) = diag;
    m.bv(a) = rhs;
    const auto clear_column = [&](int ni, int nj, int nk) {
        const int n = g::addressm(ni, nj, nk);
        const auto [first, last] = row_span(n);
        for (int e = first; e <= last; ++e) {
            if (m.matrixindicesm(e, 1) != n || m.matrixindicesm(e, 2) != a) continue;
            if (!potential) m.bv(n) -= value * m.matrixwertev(e);
            m.matrixwertev(e) = 0.0;
        }
    };
    if (dim == 3 && k > 1) clear_column(i, j, k - 1);
    if (j > 1) clear_column(i, j - 1, k);
    if (i > 1) clear_column(i - 1, j, k);
    {
        const auto [first, last] = row_span(a);
        for (int e = first; e <= last; ++e) {
            if (!potential) m.bv(m.matrixindicesm(e, 2)) -= value * m.matrixwertev(e);
            m.matrixwertev(e) = 0.0;
        }
    }
    const int mp = g::pointinfom(i, j, k);
    if (mp == 0) return;
    m.diagv(a + 1) = diag;
    m.bv(a + 1) = rhs;
    if (g::punktartcv(mp) != 'a') return;
    const auto [first, last] = row_span(a + 1);
    for (int e = first; e <= last; ++e)
        m.matrixwertev(e) = 0.0;
    for (int b = a + 2; b <= a + (1 << dim) - 1; ++b) {
        m.diagv(b) = diag;
        m.bv(b) = rhs;
    }
}

void currentmatrix_for_coupled2d3d(int whichmatrix, std::string_view chargec, std::string_view modec) {
    current_setup2d3d::currentmatrix_for_coupled2d3d(whichmatrix, chargec, modec);
}

} // namespace sq3::setup_currentmatrix3d

namespace sq3::setup_currentmatrix3d_aniso {

void dirichlet_coupled3d_aniso(int i, int j, int k, double value, int whichmatrix) {
    check_fixed_row(i, j, k, whichmatrix, "DIRICHLET_coupled");
    namespace g = gitter;
    array1<double>& sa = current_3d::sa(whichmatrix);
    const array1<int>& ija = current_3d::ija(whichmatrix);
    array1<double>& bv = current::block(whichmatrix).bv;
    // A block of the level's equation gets x = value; the derivative with
    // respect to the potential of that row is 0.
    const bool potential = current_3d::built_as_diffef(whichmatrix);
    const int t = g::addressm(i, j, k);
    const int mp = g::pointinfom(i, j, k);
    const int copies = mp == 0 ? 1 : g::punktartcv(mp) == 'a' ? 8 : 2;
    for (int r = t; r < t + copies; ++r) {
        sa(r) = potential ? 0.0 : 1.0;
        bv(r) = potential ? 0.0 : value;
        for (int p = ija(r); p < ija(r + 1); ++p)
            sa(p) = 0.0;
    }
}

} // namespace sq3::setup_currentmatrix3d_aniso
