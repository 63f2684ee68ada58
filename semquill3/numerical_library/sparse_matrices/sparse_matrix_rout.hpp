// Operations on the row-indexed sparse store (layout in sparse_record.hpp):
// setting a matrix up with a fixed room, adding elements, checking that the
// room was used exactly, and freeing it. The complex matrices of
// sparse_matrix::sparsev are Hermitian with their upper triangle stored; the
// real matrices of sparse_matrix_real::sparsev are symmetric (upper triangle,
// `only_upperl` true) or general. One implementation serves both tables,
// each with its own messages.
//
// Restricted filling (`RestrictedL` true) visits the rows in increasing order
// and costs a scan of the current row per element; a return to an earlier
// row stops the run. Unrestricted filling accepts the rows in any order: its
// elements are laid out in one sorted pass when the room is used up, when
// the matrix is next used by an operation of the store, or by
// finish_filling_sparse_matrix(_real), which a caller that reads sa and ija
// of a matrix with room to spare calls first.
#pragma once

#include <complex>
#include <span>

namespace sq3::sparse_matrix_rout {

void setup_sparse_matrix(int n, int max_offdiag, int id);
void add_element_sparse(int i, int j, std::complex<double> value, bool restrictedl, int id);
// Lays out the elements added in unrestricted mode (nothing to do otherwise).
void finish_filling_sparse_matrix(int id);
// Stops unless a completely filled matrix used exactly its room.
void check_sparse_matrix(std::span<const int> ijav);
void deallocate_sparse_matrix(int id);

} // namespace sq3::sparse_matrix_rout

namespace sq3::sparse_matrix_rout_real {

void setup_sparse_matrix_real(int n, int max_offdiag, int id);
void add_element_sparse_real(int i, int j, double value, bool only_upperl, bool restrictedl, int id);
void finish_filling_sparse_matrix_real(int id);
void check_sparse_matrix_real(int id);
void deallocate_sparse_matrix_real(int id);

} // namespace sq3::sparse_matrix_rout_real
