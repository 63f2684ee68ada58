// Matrix-element lists: the elements of one assembly pass are appended to a
// singly linked list while the size of the matrix is still unknown; the
// counters of the list's table entry then size the target exactly, and the
// list is moved into a sparse matrix, a dense array or a LAPACK band array
// and deleted. The list (head and tail) belongs to the caller; the table
// `linkedlistv` holds only the counters, under the same id as the sparse
// matrix the list goes to.
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/sparse_matrices/id_table.hpp"

#include <complex>
#include <memory>
#include <string_view>

namespace sq3::linkedlist_matrixelements {

struct linkedlistinfo {
    int num_elements = 0; // nodes appended since the last start
    int num_offdiag = 0;  // appended nodes with row /= column
    int max_diagonal = 0; // largest column - row (band half-width), while count_diagonall
    bool only_upperl = false;
    bool count_diagonall = false;
};

extern sparse_tables::id_table<linkedlistinfo> linkedlistv;

// A node of a list. Each node owns the rest of the list; freeing a node
// frees the nodes after it one by one (no recursion on long lists).
template <class T> struct list_node {
    T value{};
    int row = 0;
    int column = 0;
    std::unique_ptr<list_node> next;

    list_node() = default;
    list_node(T v, int r, int c) : value(v), row(r), column(c) {}
    list_node(const list_node&) = delete;
    list_node& operator=(const list_node&) = delete;
    ~list_node() {
        auto rest = std::move(next);
        while (rest)
            rest = std::move(rest->next);
    }
};
using element = list_node<double>;
using element_complex = list_node<std::complex<double>>;

// Creates the table with ids first..last, all fields zero.
void allocatelinkedlist(int first, int last);
// Frees the table.
void deallocatelinkedlist();

// Counters of id back to zero; the two flags are kept.
void init_linked_list(int id);
// init_linked_list(id) and an empty list (an earlier list is freed).
void init_list_r(std::unique_ptr<element>& head, element*& tail, int id);
void init_list_c(std::unique_ptr<element_complex>& head, element_complex*& tail, int id);
// Appends the node (value, row and column set) and updates the counters.
void add_new_r(std::unique_ptr<element> node, std::unique_ptr<element>& head, element*& tail, int id);
void add_new_c(std::unique_ptr<element_complex> node, std::unique_ptr<element_complex>& head,
               element_complex*& tail, int id);
// Counts the nodes and prints the memory they take with the advice to
// switch the lists off.
void count_whole_list_r(const element* head);
void count_whole_list_c(const element_complex* head);
// Adds every node, in list order, to sparse matrix id of the real / complex
// table. The complex transfer stops on a diagonal with an imaginary part
// beyond 1e-12 and clears smaller ones.
void put_list_into_sparse_matrix_r(const element* head, bool restrictedl, int id);
void put_list_into_sparse_matrix_c(element_complex* head, bool restrictedl, int id);
// Writes the nodes into m: "full" as m(row, column), "banded" in the upper
// band storage of LAPACK with linkedlistv(id).max_diagonal superdiagonals.
void put_list_into_full_matrix(element_complex* head, std::string_view kind_of_matrixc, int id,
                               farray<std::complex<double>, 2>& m);
// Unlinks the head node and hands it over (null for an empty list).
void delete_element_r(std::unique_ptr<element>& head, element*& tail, std::unique_ptr<element>& removed,
                      int id);
void delete_element_c(std::unique_ptr<element_complex>& head, element_complex*& tail,
                      std::unique_ptr<element_complex>& removed, int id);
// Frees every node; head and tail become null.
void delete_whole_list_r(std::unique_ptr<element>& head, element*& tail, int id);
void delete_whole_list_c(std::unique_ptr<element_complex>& head, element_complex*& tail, int id);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::linkedlist_matrixelements
