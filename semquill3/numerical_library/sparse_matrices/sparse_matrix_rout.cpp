/*
 * Fills, checks and frees sparse matrices kept as row starts followed by columns, with one set of
 * templates for real and complex values. Setup reserves a fixed room and makes the rows empty;
 * adding then either inserts into the current row (restricted) or queues the element, and a layout
 * pass merges the queue into the arrays. Both ways share the record's stored count and last row,
 * so a restricted add lays out the queue before it touches the arrays. The order is setup, adding,
 * layout, check or reading, then release; a broken rule prints a message and stops the run.
 */
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

namespace sq3::sparse_store {

namespace {

// Any element type other than double takes the Hermitian rules: upper triangle only and a real
// diagonal.
template <class T> constexpr bool is_complex = !std::is_same_v<T, double>;

// The names the two twins print.
template <class T> const char* setup_name() {
    return is_complex<T> ? "setup_sparse_matrix" : "setup_sparse_matrix_real";
}
template <class T> const char* add_name() {
    return is_complex<T> ? "add_element_sparse" : "add_element_sparse_real";
}

// Declared not to return, so the code after a failed test can rely on the tested condition.
[[noreturn]] void fail(const std::string& line) {
    out::print({line});
    stop();
}

// Needs a record that is not allocated: a second setup without a release between stops the run.
// For n = 3 and max_offdiag = 2 the arrays get 3 + 2 + 1 = 6 entries, with ija(1..4) = 5 and the
// free columns ija(5..6) = 0.
template <class T> void setup(record<T>& m, int n, int max_offdiag, int id) {
    if (m.allocatedl) {
        out::print(
            {"Error " + std::string(setup_name<T>()) + ": Sparse matrix (sa,ija) is already allocated."});
        out::print({"id = ", id});
        stop();
    }
    if (!(n > 0 && max_offdiag >= 0)) fail("Error setup_sparse_matrix: Wrong input.");
    // Summed in 64 bits, since two valid int arguments can add up to more than an int holds.
    const std::int64_t l64 = static_cast<std::int64_t>(n) + max_offdiag + 1;
    memorymanagement::printrequiredmemory(l64, is_complex<T> ? "COMPLEX" : "REAL", "Allocate sparse matrix:");
    out::print({"                        dimension             = ", n});
    out::print({"                        off-diagonal elements = ", max_offdiag});
    out::print({"                        total size of array   = ",
                static_cast<int>(std::min<std::int64_t>(l64, INT32_MAX))});
    try {
        // Positions are kept as int in ija, so a longer array is treated like a failed allocation.
        if (l64 > INT32_MAX) throw std::bad_alloc();
        m.sa.assign(static_cast<std::size_t>(l64), T{});
        m.ija.assign(static_cast<std::size_t>(l64), 0);
    } catch (const std::bad_alloc&) {
        // sa may exist already when ija fails, so both are emptied before the message.
        m.sa = {};
        m.ija = {};
        fail("Error " + std::string(setup_name<T>()) + ": Allocation failed.");
    }
    m.allocatedl = true;
    // Equal starts in all n + 1 places make every row empty, and ija(1) = n + 2 records the
    // dimension that the other functions read back.
    std::fill(m.ija.begin(), m.ija.begin() + n + 1, n + 2);
    m.pending.clear();
    m.stored = 0;
    m.last_row = 0;
}

// The matrix must be set up before elements are added.
template <class T> void require_allocated(const record<T>& m, int id) {
    if (!m.allocatedl) {
        out::print({"Error " + std::string(add_name<T>()) + ": Sparse matrix (sa,ija) is not allocated."});
        out::print({"id = ", id});
        stop();
    }
}

// Lays out the pending (unrestricted) elements together with those already
// in place: rows by a counting pass, columns by sorting each row's few
// elements, then one merge per row. A column given twice in a row is the
// overwrite error of the insertion.
template <class T> void lay_out_impl(record<T>& m) {
    if (m.pending.empty()) return;
    const int n = m.ija[0] - 2;
    const std::size_t l = m.ija.size();
    // Start of each row's pending elements in `order` (1-based rows).
    std::vector<int> first(static_cast<std::size_t>(n) + 2, 0);
    // Each count goes one index above its row, so that the running sum leaves first[r] as the
    // start and first[r + 1] as the end of row r. Pending rows 2, 1, 2 give first[1] = 0, first[2]
    // = 1, first[3] = 3.
    for (const auto& e : m.pending)
        ++first[static_cast<std::size_t>(e.row) + 1];
    for (int r = 1; r <= n + 1; ++r)
        first[static_cast<std::size_t>(r)] += first[static_cast<std::size_t>(r) - 1];
    std::vector<pending_element<T>> order(m.pending.size());
    {
        // The scatter advances a copy of the starts, because the merge below still takes the row
        // limits from first.
        std::vector<int> next(first.begin(), first.end());
        for (const auto& e : m.pending)
            order[static_cast<std::size_t>(next[static_cast<std::size_t>(e.row)]++)] = e;
    }
    m.pending.clear();
    m.pending.shrink_to_fit();

    // The merge writes into new arrays, since elements in place may move to higher positions while
    // others are still to be read. add never queues more elements than there are free slots, so p
    // stays within l.
    std::vector<int> ija(l, 0);
    std::vector<T> sa(l, T{});
    std::copy(m.sa.begin(), m.sa.begin() + n + 1, sa.begin());
    std::size_t p = static_cast<std::size_t>(n) + 1; // next free position, 0-based
    int last_row = 0;
    for (int r = 1; r <= n; ++r) {
        ija[static_cast<std::size_t>(r) - 1] = static_cast<int>(p) + 1;
        auto b = order.begin() + first[static_cast<std::size_t>(r)];
        auto e = order.begin() + first[static_cast<std::size_t>(r) + 1];
        std::sort(b, e, [](const auto& x, const auto& y) { return x.column < y.column; });
        // Elements already in place: rows up to last_row, in their positions.
        std::size_t q = 0, qend = 0;
        // Rows above last_row hold no elements in place, and their starts may not have been
        // carried along yet, so they are not read; q = qend then marks an empty list.
        if (r <= m.last_row) {
            q = static_cast<std::size_t>(m.ija[static_cast<std::size_t>(r) - 1]) - 1;
            qend = static_cast<std::size_t>(m.ija[static_cast<std::size_t>(r)]) - 1;
        }
        // Takes the smaller column of the two sorted lists each time: columns 4 and 7 in place
        // with 5 pending become 4, 5, 7.
        while (q < qend || b != e) {
            if (q < qend && b != e && m.ija[q] == b->column)
                fail("Error " + std::string(add_name<T>()) + ": Overwrite existing matrix element!");
            if (b == e || (q < qend && m.ija[q] < b->column)) {
                ija[p] = m.ija[q];
                sa[p] = m.sa[q];
                ++q;
            } else {
                // Sorting has put equal columns side by side, so comparing with the next pending
                // element finds each duplicate within the queue.
                if (b + 1 != e && (b + 1)->column == b->column)
                    fail("Error " + std::string(add_name<T>()) + ": Overwrite existing matrix element!");
                ija[p] = b->column;
                sa[p] = b->value;
                ++b;
            }
            ++p;
            // Moves only when a row receives an element, so restricted filling can later resume at
            // the highest row that is not empty.
            last_row = r;
        }
    }
    // The closing start, one past the last element, gives row n its end.
    ija[static_cast<std::size_t>(n)] = static_cast<int>(p) + 1;
    m.stored = static_cast<int>(p) - (n + 1);
    m.last_row = last_row;
    m.ija.swap(ija);
    m.sa.swap(sa);
}

// The room messages of a matrix whose every slot is taken, as the
// element-by-element insertion into row i prints them.
template <class T> [[noreturn]] void room_exhausted(const record<T>& m, int i, int id) {
    const int n = m.ija[0] - 2;
    const int l = static_cast<int>(m.ija.size());
    // Elements in rows beyond i and the column of the last element of the
    // full layout (the highest row, then the highest column).
    int beyond = 0;
    int last_r = 0, last_c = 0;
    for (int r = 1; r <= m.last_row; ++r) {
        const int b = m.ija[static_cast<std::size_t>(r) - 1], e = m.ija[static_cast<std::size_t>(r)];
        if (r > i) beyond += e - b;
        // Row r ends at position e - 1, which is index e - 2 counted from 0; as columns increase
        // inside a row, that entry is its highest column.
        if (e > b && (r > last_r || (r == last_r && m.ija[static_cast<std::size_t>(e) - 2] > last_c))) {
            last_r = r;
            last_c = m.ija[static_cast<std::size_t>(e) - 2];
        }
    }
    for (const auto& el : m.pending) {
        if (el.row > i) ++beyond;
        if (el.row > last_r || (el.row == last_r && el.column > last_c)) {
            last_r = el.row;
            last_c = el.column;
        }
    }
    const std::string name = add_name<T>();
    // With nothing beyond row i the new element would fall just past the array: n = 3, l = 6 and 2
    // stored elements give targ = 5 + 2 = 7. Otherwise later elements would have to move up, and
    // the message reports the column that occupies the last slot.
    if (beyond == 0) {
        if (is_complex<T>) fail("Error add_element_sparse: Matrix inconsistent (1).");
        out::print({"Error " + name + ": Matrix inconsistent. targ > SIZE(sparseV(id)%ija)"});
        out::print({"targ = ", n + 2 + m.stored + static_cast<int>(m.pending.size()),
                    ", SIZE(sparseV(id)%ija) = ", l});
        stop();
    }
    if (is_complex<T>) fail("Error add_element_sparse: Matrix inconsistent (3).");
    out::print({"Error " + name + ": Matrix inconsistent. sparseV(id)%ija(dim) /= 0"});
    out::print({"sparseV(id)%ija(dim) = ", last_c});
    out::print({"id = ", id, ", dim = ", l});
    stop();
}

// Makes row i the current row of restricted filling. A skipped row between
// the last visited one and i is left empty: the row starts are carried
// along so that it holds no element.
template <class T> void visit_row(record<T>& m, int i) {
    const int n = m.ija[0] - 2;
    // Staying in the same row is allowed. Going back is not, because an insertion shifts only the
    // tail of its own row and would overwrite the rows after it.
    if (i < m.last_row) {
        out::print({"Error " + std::string(add_name<T>()) +
                        "(RestrictedL=.TRUE.): Rows must be added in increasing order. row = ",
                    i, ", previous row = ", m.last_row});
        stop();
    }
    // After row 2, a visit to row 5 sets ija(4), ija(5) and ija(6) to ija(3), the end of row 2, so
    // rows 3 and 4 are empty and row 5 starts there. Before the first visit the starts from setup
    // are still equal and need no carrying.
    if (m.last_row > 0 && i > m.last_row + 1) {
        const int end = m.ija[static_cast<std::size_t>(m.last_row)];
        for (int k = m.last_row + 2; k <= std::min(i + 1, n + 1); ++k)
            m.ija[static_cast<std::size_t>(k) - 1] = end;
    }
    m.last_row = i;
}

// A diagonal value is written at once in both modes, and a second one for the same row replaces
// the first; a repeated off-diagonal element stops the run, in unrestricted mode only when the
// queue is laid out.
template <class T> void add(record<T>& m, int i, int j, T value, bool only_upperl, bool restrictedl, int id) {
    require_allocated(m, id);
    const char* name = add_name<T>();
    const int n = m.ija[0] - 2;
    const int l = static_cast<int>(m.ija.size());
    if (i < 1 || i > n || j < 1 || j > n) fail(std::string("Error ") + name + ": Indices out of range.");
    if ((is_complex<T> || only_upperl) && j < i)
        fail(std::string("Error ") + name + ": Only upper part of matrix.");
    if constexpr (is_complex<T>) {
        if (i == j) {
            // Written as a negated comparison so that a NaN imaginary part is refused too. A
            // smaller rest is dropped: 2 + 1e-13i is stored as 2.
            if (!(std::abs(value.imag()) < 1e-12)) {
                out::print({"value = ", value, " imaginary part = ", value.imag()});
                fail(
                    "Error add_element_sparse: Matrix is not Hermitian because diagonal element is complex.");
            }
            value = T(value.real(), 0.0);
        }
    }
    auto ija = [&](int k) -> int& { return m.ija[static_cast<std::size_t>(k) - 1]; };
    if (restrictedl) {
        // Must come before visit_row: the layout rebuilds the row starts and last_row, which the
        // order test and the direct insertion below depend on.
        lay_out_impl(m);
        visit_row(m, i);
    }
    if (i == j) {
        m.sa[static_cast<std::size_t>(i) - 1] = value;
        // Even a row with only a diagonal hands its end on to the next row. For i = n there is no
        // next row, and ija(n + 2) would be a column slot, not a start.
        if (restrictedl && i < n) ija(i + 2) = ija(i + 1);
        return;
    }
    if (!restrictedl) {
        // l - n - 1 is the number of off-diagonal slots; laid out and waiting elements count
        // together against it.
        if (m.stored + static_cast<int>(m.pending.size()) >= l - n - 1) room_exhausted(m, i, id);
        m.pending.push_back({i, j, value});
        // A matrix whose room is used up is laid out at once, so that a
        // caller that counted its elements exactly finds sa and ija complete.
        if (m.stored + static_cast<int>(m.pending.size()) == l - n - 1) lay_out_impl(m);
        return;
    }
    // One past the end of row i, which is also the first free position, since no later row holds
    // elements yet.
    const int targ = ija(i + 1);
    const int num_el = ija(i + 1) - ija(i);
    // This test also covers a matrix without off-diagonal room: there l = n + 1 and targ = n + 2.
    // It has to precede the test of ija(l), which in that case is a row start and never 0.
    if (targ > l) {
        if (is_complex<T>) fail("Error add_element_sparse: Matrix inconsistent (1).");
        out::print({std::string("Error ") + name + ": Matrix inconsistent. targ > SIZE(sparseV(id)%ija)"});
        out::print({"targ = ", targ, ", SIZE(sparseV(id)%ija) = ", l});
        stop();
    }
    if (num_el < 0) {
        if (is_complex<T>) fail("Error add_element_sparse: Matrix inconsistent (2).");
        out::print({std::string("Error ") + name + ": Matrix inconsistent. num_el <  0"});
        out::print({"num_el = ", num_el});
        stop();
    }
    // Free slots lie at the end with column 0, so a nonzero last column means that nothing can be
    // shifted up.
    if (ija(l) != 0) {
        if (is_complex<T>) fail("Error add_element_sparse: Matrix inconsistent (3).");
        out::print({std::string("Error ") + name + ": Matrix inconsistent. sparseV(id)%ija(dim) /= 0"});
        out::print({"sparseV(id)%ija(dim) = ", ija(l)});
        out::print({"id = ", id, ", dim = ", l});
        stop();
    }
    // The row end grows before the insertion; the scan and the shift use num_el, taken before
    // this, and so see only the old elements.
    ija(i + 1) += 1;
    if (ija(n + 1) > l + 1)
        fail(is_complex<T> ? "Error add_element_sparse: ---d---"
                           : "Error add_element_sparse_real(RestrictedL=.TRUE.): ---d---");
    const int s = ija(i);
    int p = s + num_el;
    // Finds the place that keeps the columns increasing. In a row with columns 4 and 7 at
    // positions 12 and 13, column 5 gets p = 13; if no column is larger, p stays one past the row.
    for (int q = s; q < s + num_el; ++q) {
        if (ija(q) == j) fail(std::string("Error ") + name + ": Overwrite existing matrix element!");
        if (ija(q) > j) {
            p = q;
            break;
        }
    }
    // Runs from the top down so that each entry is copied before it is overwritten; in the example
    // 7 moves from position 13 to 14.
    for (int q = s + num_el; q > p; --q) {
        ija(q) = ija(q - 1);
        m.sa[static_cast<std::size_t>(q) - 1] = m.sa[static_cast<std::size_t>(q) - 2];
    }
    ija(p) = j;
    m.sa[static_cast<std::size_t>(p) - 1] = value;
    ++m.stored;
    // Row i + 1 now starts where the grown row i ends, as its first insertion expects.
    if (i < n) ija(i + 2) = ija(i + 1);
}

template <class T> void release(record<T>& m, int id) {
    if (!m.allocatedl) {
        if (is_complex<T>) {
            out::print({"Error deallocate_sparse_matrix: Sparse matrix (sa,ija) is not allocated."});
            out::print({"id = ", id});
            stop();
        }
        fail("Error deallocate_sparse_matrix_real: Sparse matrix (sa,ija) is not allocated.");
    }
    // Assigning a fresh record clears the filling state along with the arrays, so the same id can
    // be set up again.
    m = record<T>{};
}

} // namespace

// Expects a laid out ija. With n = 3 and l = 6, two elements give ija(4) = 7 = l + 1 and pass;
// with one element, ija(6) is still 0 and the run stops.
void check(std::span<const int> ijav) {
    if (ijav.empty()) fail("Error check_sparse_matrix: Matrix inconsistent (2).");
    const int n = ijav[0] - 2;
    const int l = static_cast<int>(ijav.size());
    for (int k = n + 2; k <= l; ++k) {
        if (ijav[static_cast<std::size_t>(k) - 1] == 0) {
            out::print({" "});
            out::print({" Error check_sparse_matrix: Check if sparse matrix storage scheme is correct."});
            out::print({" Only useful if 'max_offdiag = num_offdiag'."});
            out::write("(A,I12)", {" dimension of matrix = ", n});
            out::write("(A,I12)", {" k      = ", k});
            out::write("(A,I12,A,I12)",
                       {" ijaV(k) = ijaV(", k, ") = ", ijav[static_cast<std::size_t>(k) - 1]});
            out::print({" It seems that zero elements were recorded on the right part of the sparse matrix "
                        "storage scheme."});
            out::print(
                {" (If 'max_offdiag = num_off_diag' this test is useful, otherwise it always fails.)"});
            out::print({" This check leads to an error if max_offdiag is an upper limit."});
            fail(" Error check_sparse_matrix: Matrix inconsistent (1).");
        }
    }
    // No row may start beyond l + 1, the end of a full array.
    for (int k = 1; k <= n; ++k)
        if (ijav[static_cast<std::size_t>(k) - 1] > l + 1)
            fail("Error check_sparse_matrix: Matrix inconsistent (2).");
    out::print({"check_sparse_matrix (ijaV(N+1),SIZE(ijaV)+1):", ijav[static_cast<std::size_t>(n)], l + 1});
    // The end of row n must be one past the array, so that the rows together cover the whole room.
    if (ijav[static_cast<std::size_t>(n)] != l + 1)
        fail("Error check_sparse_matrix: Matrix inconsistent (3).");
}

void lay_out(record<double>& m) {
    lay_out_impl(m);
}
void lay_out(record<std::complex<double>>& m) {
    lay_out_impl(m);
}

} // namespace sq3::sparse_store

namespace sq3::sparse_matrix_rout {

void setup_sparse_matrix(int n, int max_offdiag, int id) {
    sparse_store::setup(sparse_matrix::sparsev(id), n, max_offdiag, id);
}
// The false for only_upperl has no effect here, as add limits complex matrices to the upper
// triangle anyway.
void add_element_sparse(int i, int j, std::complex<double> value, bool restrictedl, int id) {
    sparse_store::add(sparse_matrix::sparsev(id), i, j, value, false, restrictedl, id);
}
void finish_filling_sparse_matrix(int id) {
    sparse_store::lay_out(sparse_matrix::sparsev(id));
}
// Sees only the span and cannot lay out waiting elements; the caller finishes the filling first if
// the room is not used up.
void check_sparse_matrix(std::span<const int> ijav) {
    sparse_store::check(ijav);
}
void deallocate_sparse_matrix(int id) {
    sparse_store::release(sparse_matrix::sparsev(id), id);
}

} // namespace sq3::sparse_matrix_rout

namespace sq3::sparse_matrix_rout_real {

void setup_sparse_matrix_real(int n, int max_offdiag, int id) {
    sparse_store::setup(sparse_matrix_real::sparsev(id), n, max_offdiag, id);
}
void add_element_sparse_real(int i, int j, double value, bool only_upperl, bool restrictedl, int id) {
    sparse_store::add(sparse_matrix_real::sparsev(id), i, j, value, only_upperl, restrictedl, id);
}
void finish_filling_sparse_matrix_real(int id) {
    sparse_store::lay_out(sparse_matrix_real::sparsev(id));
}
// Takes the id instead of a span, so it can lay out waiting elements itself before the check reads
// ija.
void check_sparse_matrix_real(int id) {
    auto& m = sparse_matrix_real::sparsev(id);
    sparse_store::lay_out(m);
    sparse_store::check(m.ija);
}
void deallocate_sparse_matrix_real(int id) {
    sparse_store::release(sparse_matrix_real::sparsev(id), id);
}

} // namespace sq3::sparse_matrix_rout_real
