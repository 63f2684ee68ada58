/*
 * Gathers matrix elements in a list the caller owns and later copies them into a sparse matrix or
 * a dense or band array. Starting a list clears the counters of its table entry, and each append
 * updates them. The banded transfer then reads max_diagonal, and the real sparse transfer reads
 * only_upperl, so the flags must be set before the append or transfer that uses them. Transfers
 * leave the nodes in place; freeing them is a separate call. The real and complex list functions
 * share the templates below.
 */
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace sq3::linkedlist_matrixelements {

sparse_tables::id_table<linkedlistinfo> linkedlistv;

namespace {

// Strips blanks at both ends, so a padded "  full " (first letter at 2, last at 5) gives the four
// characters "full". An all-blank string returns early, because substr would throw on npos. The
// result still points into the caller's characters.
std::string_view trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The old tail would dangle once head.reset() has freed the nodes, so both pointers are cleared
// together.
template <class T> void init_list(std::unique_ptr<list_node<T>>& head, list_node<T>*& tail, int id) {
    init_linked_list(id);
    head.reset();
    tail = nullptr;
}

// The tail pointer owns nothing; it only spares a walk through the list on each append. The node
// must not be null. A repeated (row, column) is kept and counted as a node of its own.
template <class T>
void add_new(std::unique_ptr<list_node<T>> node, std::unique_ptr<list_node<T>>& head, list_node<T>*& tail,
             int id) {
    auto& info = linkedlistv(id);
    // Starting from zero, nodes (1,1), (1,3) and (2,3) give 2; a lower-triangle node has a
    // negative difference and never raises the value.
    if (info.count_diagonall) info.max_diagonal = std::max(info.max_diagonal, node->column - node->row);
    if (node->row != node->column) ++info.num_offdiag;
    ++info.num_elements;
    // The node becomes the end of the list, so any successors it still owns are freed; otherwise
    // tail would not point at the last node.
    node->next.reset();
    // Taken before the move, which leaves node null.
    list_node<T>* raw = node.get();
    if (!head) {
        head = std::move(node);
    } else {
        tail->next = std::move(node);
    }
    tail = raw;
}

// Walks the list itself and does not use the table's counters, so it needs no id.
template <class T> void count_whole_list(const list_node<T>* head, const char* type_word) {
    std::int64_t n = 0;
    for (const auto* p = head; p; p = p->next.get())
        ++n;
    if (n == 0) {
        out::print({"count_whole_list: Linked list (for storage of sparse matrix) is empty."});
        return;
    }
    memorymanagement::printrequiredmemory(
        n, type_word, "Temporary memory that was needed for linked list array of matrix values.");
    out::write("(A)", {" Use $numeric-control"});
    out::write("(A)", {"      discretize-only-once = no  ! (default: 'yes')"});
    out::write("(A)", {" if this is too much for your computer."});
}

// The order of the moves matters. Moving head into removed frees any node removed held before;
// taking its next afterwards leaves the handed-over node without successors, so freeing it cannot
// free the remaining list.
template <class T>
void delete_element(std::unique_ptr<list_node<T>>& head, list_node<T>*& tail,
                    std::unique_ptr<list_node<T>>& removed) {
    if (!head) {
        removed.reset();
        return;
    }
    removed = std::move(head);
    head = std::move(removed->next);
    // The node taken out was the last one, so tail would otherwise point at a node the list no
    // longer owns.
    if (!head) tail = nullptr;
}

// Each pass frees the node taken out in the pass before; the last one goes when removed leaves
// scope.
template <class T> void delete_whole_list(std::unique_ptr<list_node<T>>& head, list_node<T>*& tail) {
    if (!head) {
        out::print({"Linked list (for storage of sparse matrix) is empty."});
        return;
    }
    std::unique_ptr<list_node<T>> removed;
    while (head)
        delete_element(head, tail, removed);
    tail = nullptr;
}

} // namespace

void allocatelinkedlist(int first, int last) {
    linkedlistv.allocate(first, last, "allocatelinkedlist");
}

void deallocatelinkedlist() {
    linkedlistv.release("deallocatelinkedlist");
}

void init_linked_list(int id) {
    auto& info = linkedlistv(id);
    info.num_elements = 0;
    info.num_offdiag = 0;
    info.max_diagonal = 0;
}

void init_list_r(std::unique_ptr<element>& head, element*& tail, int id) {
    init_list(head, tail, id);
}
void init_list_c(std::unique_ptr<element_complex>& head, element_complex*& tail, int id) {
    init_list(head, tail, id);
}

void add_new_r(std::unique_ptr<element> node, std::unique_ptr<element>& head, element*& tail, int id) {
    add_new(std::move(node), head, tail, id);
}
void add_new_c(std::unique_ptr<element_complex> node, std::unique_ptr<element_complex>& head,
               element_complex*& tail, int id) {
    add_new(std::move(node), head, tail, id);
}

void count_whole_list_r(const element* head) {
    count_whole_list(head, "REAL");
}
void count_whole_list_c(const element_complex* head) {
    count_whole_list(head, "COMPLEX");
}

// An empty list returns before the finishing call, so the target matrix is not touched. The
// finishing call must follow the last element added.
void put_list_into_sparse_matrix_r(const element* head, bool restrictedl, int id) {
    if (!head) {
        out::print({"Linked list (for storage of sparse matrix) is empty."});
        return;
    }
    const bool only_upperl = linkedlistv(id).only_upperl;
    for (const auto* p = head; p; p = p->next.get())
        sparse_matrix_rout_real::add_element_sparse_real(p->row, p->column, p->value, only_upperl,
                                                         restrictedl, id);
    sparse_matrix_rout_real::finish_filling_sparse_matrix_real(id);
}

// The list is not const because tiny imaginary parts on the diagonal are cleared in the nodes
// themselves.
void put_list_into_sparse_matrix_c(element_complex* head, bool restrictedl, int id) {
    if (!head) {
        out::print({"Linked list (for storage of sparse matrix) is empty."});
        return;
    }
    for (auto* p = head; p; p = p->next.get()) {
        if (p->row == p->column) {
            // A Hermitian matrix has a real diagonal: an imaginary part of 1e-13 counts as
            // rounding and is cleared, one of 1e-11 stops the run.
            if (std::abs(p->value.imag()) > 1e-12) {
                out::print({"Error put_list_into_sparse_matrix_c: Complex diagonal element."});
                out::print({" M(", p->row, ",", p->column, ") = ", p->value});
                stop();
            }
            p->value.imag(0.0);
        }
        sparse_matrix_rout::add_element_sparse(p->row, p->column, p->value, restrictedl, id);
    }
    sparse_matrix_rout::finish_filling_sparse_matrix(id);
}

// The array is zeroed before the test for an empty list, so an empty list leaves a zero matrix.
// The kind is compared node by node, after blanks are trimmed.
void put_list_into_full_matrix(element_complex* head, std::string_view kind_of_matrixc, int id,
                               farray<std::complex<double>, 2>& m) {
    std::fill(m.data(), m.data() + m.size(), std::complex<double>{});
    const std::string kind(trimmed(kind_of_matrixc));
    if (!head) {
        out::print({"Error put_list_into_full_matrix: Linked list (for storage of matrix) is empty."});
        out::print({"kind_of_matrixC = ", kind});
        return;
    }
    // This stays 0 unless count_diagonall was set while the nodes were appended; elements above
    // the diagonal then fail the bounds test in banded storage.
    const int max_diagonal = linkedlistv(id).max_diagonal;
    for (auto* p = head; p; p = p->next.get()) {
        if (p->row == p->column) {
            if (std::abs(p->value.imag()) > 1e-12) {
                out::print({"Error put_list_into_full_matrix: Complex diagonal element."});
                stop();
            }
            p->value.imag(0.0);
        }
        int r = 0;
        if (kind == "full") {
            r = p->row;
        } else if (kind == "banded") {
            // The column is kept and the row is shifted so that the diagonal lies in row
            // max_diagonal + 1. With max_diagonal = 2, element (1,3) goes to row 1 and (3,3) to
            // row 3.
            r = max_diagonal + 1 + p->row - p->column;
        } else {
            out::print({"Error put_list_into_full_matrix: kind_of_matrixC ill-defined."});
            out::print({"kind_of_matrixC = ", kind});
            stop();
        }
        // An element outside the array (a band wider than max_diagonal, a
        // lower-triangle node in band storage) would land in another column.
        if (r < 1 || r > m.extent(1) || p->column < 1 || p->column > m.extent(2)) {
            out::print({"Error put_list_into_full_matrix: element outside the array. row = ", p->row,
                        ", column = ", p->column});
            out::print({"kind_of_matrixC = ", kind});
            stop();
        }
        // Assignment, not a sum: of several nodes with the same row and column the last one in the
        // list wins.
        m(r, p->column) = p->value;
    }
}

// The unnamed id is unused: the counters still include nodes that have been removed.
void delete_element_r(std::unique_ptr<element>& head, element*& tail, std::unique_ptr<element>& removed,
                      int) {
    delete_element(head, tail, removed);
}
void delete_element_c(std::unique_ptr<element_complex>& head, element_complex*& tail,
                      std::unique_ptr<element_complex>& removed, int) {
    delete_element(head, tail, removed);
}

void delete_whole_list_r(std::unique_ptr<element>& head, element*& tail, int) {
    delete_whole_list(head, tail);
}
void delete_whole_list_c(std::unique_ptr<element_complex>& head, element_complex*& tail, int) {
    delete_whole_list(head, tail);
}

// The fresh table counts as not allocated, so allocatelinkedlist can be called again.
void reset() {
    linkedlistv = {};
}

// Constructing this object hands reset to run_state; nothing else here refers to it.
const run_state::registrar registered{reset};

} // namespace sq3::linkedlist_matrixelements
