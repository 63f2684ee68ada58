// Harwell-Boeing dumps of stored sparse matrices and the format conversions
// they need. The row-indexed store is the modified sparse row (MSR) form;
// the conversions produce the compressed sparse row (CSR) form: values a,
// columns ja and row starts ia, all 1-based, columns sorted in each row,
// diagonal included. The real dump writes through the library writer; the
// complex routines are this program's own versions for complex values.
#pragma once

#include <complex>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::sparskit_real {

// Writes real matrix id as name + ".dat" (Harwell-Boeing) and the raw arrays
// as name + "ija_sa_real.dat". With only_upperl the stored upper triangle
// is completed to the whole symmetric matrix. A matrix not set up is skipped.
void print_sparse_matrix_real(int n, std::string_view name, bool only_upperl, int id);
// Store entry id to CSR (a and ja of L - 1 entries, ia of n + 1).
void msrcsr_real(int id, int n, std::vector<double>& a, std::vector<int>& ja, std::vector<int>& ia);
// Transpose of a CSR matrix with its diagonal values set to zero.
void csrcsc_real(int n, std::span<const double> a, std::span<const int> ja, std::span<const int> ia,
                 std::vector<double>& b, std::vector<int>& jb, std::vector<int>& ib);

} // namespace sq3::sparskit_real

namespace sq3::sparskit_complex {

using complex8 = std::complex<double>;

void print_sparse_matrix_complex(int n, std::string_view name, bool only_upperl, int id);
void msrcsr(int id, int n, std::vector<complex8>& a, std::vector<int>& ja, std::vector<int>& ia);
// Conjugate transpose with zero diagonal: the strictly lower triangle of the
// Hermitian matrix whose upper triangle is given.
void csrcsc_complex(int n, std::span<const complex8> a, std::span<const int> ja, std::span<const int> ia,
                    std::vector<complex8>& b, std::vector<int>& jb, std::vector<int>& ib);
// C = A + B for square CSR matrices with sorted columns; more than nzmax
// entries stop the run.
void aplb1_complex(int n, std::span<const complex8> a, std::span<const int> ja, std::span<const int> ia,
                   std::span<const complex8> b, std::span<const int> jb, std::span<const int> ib,
                   std::vector<complex8>& c, std::vector<int>& jc, std::vector<int>& ic, int nzmax);
// Harwell-Boeing text of a complex CSR matrix (job 2: structure and values;
// value format code ifmt < 100: D(ifmt+6).ifmt). Each value takes two fields
// (real part, imaginary part), and the header counts the value lines so
// written.
std::string prtmt_complex(int nrow, int ncol, std::span<const complex8> a, std::span<const int> ja,
                          std::span<const int> ia, std::string_view title, std::string_view key,
                          std::string_view type, int ifmt);

} // namespace sq3::sparskit_complex

namespace sq3::sparse_matrix_rout_real {

// Writes one part ("DUpper", "DLower", "Diagon", "LoDiUp") of real matrix
// id 1 as (row, column, value) lines into the output directory.
void write2file_sparse_matrix_real(int n, std::string_view whichpart);

} // namespace sq3::sparse_matrix_rout_real
