/*
 * Writes stored sparse matrices to text files and supplies the symbols the Fortran library expects
 * at link time. A print call picks a store by id, has lay_out prepare its ija and sa arrays,
 * checks the order against ija, and expands the store into CSR arrays. If asked, it adds the
 * transpose (conjugated for complex values) so that one stored triangle becomes a full matrix. The
 * result goes out in Harwell-Boeing form, through the library for real values and through code
 * here for complex ones, followed by a raw listing of the store. Indices and row pointers count
 * from 1 throughout, while the C++ containers count from 0, hence the many "- 1" terms.
 */
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>

// The library's sum of two CSR matrices and its Harwell-Boeing writer, and
// the unit helpers of fortran_unit.f90.
extern "C" {
// Fortran takes its arguments by address, so even scalars are pointers here, and the trailing
// underscore is part of the symbol name.
void aplb1_(const int* nrow, const int* ncol, const int* job, const double* a, const int* ja, const int* ia,
            const double* b, const int* jb, const int* ib, double* c, int* jc, int* ic, const int* nzmax,
            int* ierr);
// The four lengths at the end are the hidden arguments Fortran expects for its character
// arguments. They must follow the order of guesol, title, key and type.
void prtmt_(const int* nrow, const int* ncol, const double* a, const int* ja, const int* ia,
            const double* rhs, const char* guesol, const char* title, const char* key, const char* type,
            const int* ifmt, const int* job, const int* iounit, std::size_t guesol_len, std::size_t title_len,
            std::size_t key_len, std::size_t type_len);
// Unlike the library routines, these helpers take their integers by value and carry no trailing
// underscore. The name comes with its length, and ios reports failure when it is not zero.
void sq3_open_write_unit(int unit, const char* name, int namelen, int* ios);
void sq3_close_unit(int unit);
}

// The library leaves some procedures to the application: the
// coefficient functions of its finite-difference and finite-element matrix
// generators and the dot product of its iterative solvers. This program uses
// only the library's conversions and writers, but an executable that links
// the library must still define these names. The dot product is real; the
// coefficient functions stop, since no part of the program asks for them.
// They live in this file, so that every executable that calls the library
// links them.

extern "C" {

// ix and iy are the strides through x and y: with *ix = 2 the elements x[0], x[2], x[4] are used.
// A count of zero or less gives 0.
double distdot_(const int* n, const double* x, const int* ix, const double* y, const int* iy) {
    double s = 0.0;
    for (int k = 0; k < *n; ++k)
        s += x[k * *ix] * y[k * *iy];
    return s;
}

// For afun this defines the symbol afun_ and passes the text "afun" on for the message. The
// definitions take no parameters, since the arguments of a call are of no use to them.
#define SQ3_LIBRARY_CALLBACK(name)                                                                           \
    void name##_() {                                                                                         \
        sq3::not_available(#name);                                                                           \
    }

SQ3_LIBRARY_CALLBACK(afun)
SQ3_LIBRARY_CALLBACK(bfun)
SQ3_LIBRARY_CALLBACK(cfun)
SQ3_LIBRARY_CALLBACK(dfun)
SQ3_LIBRARY_CALLBACK(efun)
SQ3_LIBRARY_CALLBACK(ffun)
SQ3_LIBRARY_CALLBACK(gfun)
SQ3_LIBRARY_CALLBACK(hfun)
SQ3_LIBRARY_CALLBACK(afunbl)
SQ3_LIBRARY_CALLBACK(bfunbl)
SQ3_LIBRARY_CALLBACK(cfunbl)
SQ3_LIBRARY_CALLBACK(dfunbl)
SQ3_LIBRARY_CALLBACK(efunbl)
SQ3_LIBRARY_CALLBACK(ffunbl)
SQ3_LIBRARY_CALLBACK(gfunbl)
SQ3_LIBRARY_CALLBACK(betfun)
SQ3_LIBRARY_CALLBACK(gamfun)
SQ3_LIBRARY_CALLBACK(funb)
SQ3_LIBRARY_CALLBACK(func)
SQ3_LIBRARY_CALLBACK(fung)

#undef SQ3_LIBRARY_CALLBACK
}

namespace sq3::sparskit_detail {

namespace {

// Strips blanks at both ends but no tabs or other white space.
std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(' ');
    // An all-blank name must leave here, because substr with npos as its start would throw.
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Gives exactly width characters, cutting or filling with blanks as a Fortran character assignment
// does. The fixed columns of the file header and the lengths passed to prtmt_ depend on it.
std::string padded(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

// This overload lets transpose serve both value types. std::conj of a double returns a complex
// number, which could not be stored back into a double.
inline double conj_value(double v) {
    return v;
}
inline std::complex<double> conj_value(std::complex<double> v) {
    return std::conj(v);
}

// MSR store entry to CSR, the diagonal inserted before the first column
// greater than the row (and written also when it is zero).
template <class T>
void msr_to_csr(const sparse_store::record<T>& m, int n, std::vector<T>& a, std::vector<int>& ja,
                std::vector<int>& ia) {
    // In the MSR store sa(1..n) is the diagonal, ija(1..n+1) the row pointers, and the
    // off-diagonal columns and values start at n+2. With l positions that makes n + (l - n - 1) =
    // l - 1 entries. Example: n = 2 and ija = 4 5 6 2 1 has l = 5 and gives four entries, ja = 1 2
    // 1 2 and ia = 1 3 5.
    const std::size_t l = m.ija.size();
    a.assign(l - 1, T{});
    ja.assign(l - 1, 0);
    ia.assign(static_cast<std::size_t>(n) + 1, 0);
    std::size_t k = 0;
    for (int i = 1; i <= n; ++i) {
        ia[static_cast<std::size_t>(i) - 1] = static_cast<int>(k) + 1;
        bool diagonal_written = false;
        for (int p = m.ija[static_cast<std::size_t>(i) - 1]; p < m.ija[static_cast<std::size_t>(i)]; ++p) {
            const int c = m.ija[static_cast<std::size_t>(p) - 1];
            // The result is ascending within a row only if the stored off-diagonal columns already
            // are; nothing is sorted here.
            if (!diagonal_written && c > i) {
                a[k] = m.sa[static_cast<std::size_t>(i) - 1];
                ja[k++] = i;
                diagonal_written = true;
            }
            a[k] = m.sa[static_cast<std::size_t>(p) - 1];
            ja[k++] = c;
        }
        // A row without a column beyond the diagonal, such as the last one, gets its diagonal
        // entry at the end.
        if (!diagonal_written) {
            a[k] = m.sa[static_cast<std::size_t>(i) - 1];
            ja[k++] = i;
        }
    }
    ia[static_cast<std::size_t>(n)] = static_cast<int>(k) + 1;
}

// Transpose of a CSR matrix (conjugated for complex values), every diagonal
// value of the result set to zero.
template <class T>
void transpose(int n, std::span<const T> a, std::span<const int> ja, std::span<const int> ia,
               std::vector<T>& b, std::vector<int>& jb, std::vector<int>& ib) {
    const int nnz = ia[static_cast<std::size_t>(n)] - 1;
    b.assign(static_cast<std::size_t>(std::max(nnz, 0)), T{});
    jb.assign(b.size(), 0);
    // One element more than the n + 1 row pointers, because the count for column c is kept at ib[c
    // + 1], up to index n + 1.
    ib.assign(static_cast<std::size_t>(n) + 2, 0);
    for (int k = 0; k < nnz; ++k)
        ++ib[static_cast<std::size_t>(ja[static_cast<std::size_t>(k)]) + 1];
    ib[0] = 1;
    ib[1] += 1;
    // The running sum turns counts into starts. For n = 2 and entries in columns 1, 2, 2 the
    // counts ib[2] = 1 and ib[3] = 2 become ib[1] = 1, ib[2] = 2, ib[3] = 4.
    for (int i = 2; i <= n + 1; ++i)
        ib[static_cast<std::size_t>(i)] += ib[static_cast<std::size_t>(i) - 1];
    ib[1] = ib[0];
    // ib[c] is now the next free position (1-based) of column c's row.
    std::vector<int> next(ib.begin(), ib.end());
    // Rows are visited in ascending order, so the column indices in each row of the result ascend
    // even if those of the input do not. The diagonal keeps its place with value zero, so that
    // adding the transpose to the matrix does not double it.
    for (int i = 1; i <= n; ++i) {
        for (int k = ia[static_cast<std::size_t>(i) - 1]; k < ia[static_cast<std::size_t>(i)]; ++k) {
            const int c = ja[static_cast<std::size_t>(k) - 1];
            const int pos = next[static_cast<std::size_t>(c)]++;
            jb[static_cast<std::size_t>(pos) - 1] = i;
            b[static_cast<std::size_t>(pos) - 1] =
                c == i ? T{} : conj_value(a[static_cast<std::size_t>(k) - 1]);
        }
    }
    // Row starts 1..n+1 of the result.
    for (int i = 1; i <= n + 1; ++i)
        ib[static_cast<std::size_t>(i) - 1] = next[static_cast<std::size_t>(i) - 1];
    ib[0] = 1;
    ib.resize(static_cast<std::size_t>(n) + 1);
}

// Replaces an existing file. The caller has to test the result, since a failed open is only
// reported here.
bool open_write(result_stream& f, const std::string& name) {
    f.open(name, std::ios::out | std::ios::trunc);
    return static_cast<bool>(f);
}

// Declared noreturn, so a caller may go on after the test without a branch for the failed case.
[[noreturn]] void file_error() {
    out::print({"error during file writing"});
    stop();
}

// The raw listing: one line k, ija(k), sa(k) per position.
template <class T> void write_listing(const sparse_store::record<T>& m, const std::string& name) {
    // Relies on the caller having laid out the store, and on sa being at least as long as ija.
    result_stream f;
    if (!open_write(f, name)) file_error();
    for (std::size_t k = 1; k <= m.ija.size(); ++k)
        f << fortran_format::free_format({static_cast<int>(k), m.ija[k - 1], m.sa[k - 1]}) << '\n';
    if (!f) file_error();
}

} // namespace

} // namespace sq3::sparskit_detail

namespace sq3::sparskit_real {

using namespace sparskit_detail;

// Calls lay_out itself, so it can be used without a print routine having prepared the store. The
// output vectors are resized, and their old contents are lost.
void msrcsr_real(int id, int n, std::vector<double>& a, std::vector<int>& ja, std::vector<int>& ia) {
    auto& m = sparse_matrix_real::sparsev(id);
    sparse_store::lay_out(m);
    msr_to_csr(m, n, a, ja, ia);
}

void csrcsc_real(int n, std::span<const double> a, std::span<const int> ja, std::span<const int> ia,
                 std::vector<double>& b, std::vector<int>& jb, std::vector<int>& ib) {
    transpose(n, a, ja, ia, b, jb, ib);
}

void print_sparse_matrix_real(int n, std::string_view name, bool only_upperl, int id) {
    auto& m = sparse_matrix_real::sparsev(id);
    // A store that was never allocated is passed over silently, and no file is written.
    if (!m.allocatedl) return;
    sparse_store::lay_out(m);
    // The first row's off-diagonals start right after the n diagonal positions and one closing
    // pointer, so ija(1) reveals the order: 5 for n = 3.
    if (m.ija[0] != n + 2) {
        out::print({"Error PRINT_sparse_matrix_real: Wrong dimension."});
        stop();
    }
    const std::string base = trimmed(name);
    out::write("(A,A)", {" Writing sparse matrix (real) to file: ", base});
    std::vector<double> a, b, c;
    std::vector<int> ja, ia, jb, ib, jc, ic;
    msrcsr_real(id, n, a, ja, ia);
    // Meant for a store that holds one triangle. If both (i,j) and (j,i) were stored, the sum
    // would add them together.
    if (only_upperl) {
        csrcsc_real(n, a, ja, ia, b, jb, ib);
        // The matrix and its transpose have size - 1 entries each, so their sum has at most 2 *
        // size - 2 and always fits.
        const int nzmax = 2 * static_cast<int>(m.ija.size()) - 1;
        c.assign(static_cast<std::size_t>(nzmax), 0.0);
        jc.assign(static_cast<std::size_t>(nzmax), 0);
        ic.assign(static_cast<std::size_t>(n) + 1, 0);
        // Job 1 makes the library compute the values as well as the structure; 0 would give the
        // structure alone.
        const int job = 1;
        int ierr = 0;
        aplb1_(&n, &n, &job, a.data(), ja.data(), ia.data(), b.data(), jb.data(), ib.data(), c.data(),
               jc.data(), ic.data(), &nzmax, &ierr);
        if (ierr != 0) {
            out::print(
                {"Error PRINT_sparse_matrix_real: the sum of the matrix and its transpose exceeds nzmax. "
                 "ierr = ",
                 ierr});
            stop();
        }
        // The summed arrays keep their full length nzmax, so their tails are unused; ia(n+1) - 1
        // is the true number of entries.
        a.swap(c);
        ja.swap(jc);
        ia.swap(ic);
    }
    const std::string hb = base + ".dat";
    const int unit = 8;
    int ios = 0;
    // Pending output goes out before control passes to the Fortran runtime, which keeps buffers of
    // its own.
    out::flush();
    sq3_open_write_unit(unit, hb.data(), static_cast<int>(hb.size()), &ios);
    if (ios != 0) file_error();
    // These lengths must agree with the 2, 72, 8 and 3 at the end of the prtmt_ call, as Fortran
    // sees no terminating zero.
    const std::string title = padded("TITLE", 72), key = padded("KEY", 8), type = "TYP", guesol = "NN";
    // Format 4 asks for four digits after the point, and job 2 for structure and values without a
    // right-hand side, so rhs is just a placeholder.
    const int ifmt = 4, job = 2;
    const double rhs = 0.0;
    prtmt_(&n, &n, a.data(), ja.data(), ia.data(), &rhs, guesol.data(), title.data(), key.data(), type.data(),
           &ifmt, &job, &unit, 2, 72, 8, 3);
    sq3_close_unit(unit);
    // The suffix is appended without a separator: the name H gives H.dat and Hija_sa_real.dat.
    write_listing(m, base + "ija_sa_real.dat");
}

} // namespace sq3::sparskit_real

namespace sq3::sparskit_complex {

using namespace sparskit_detail;

void msrcsr(int id, int n, std::vector<complex8>& a, std::vector<int>& ja, std::vector<int>& ia) {
    auto& m = sparse_matrix::sparsev(id);
    sparse_store::lay_out(m);
    msr_to_csr(m, n, a, ja, ia);
}

void csrcsc_complex(int n, std::span<const complex8> a, std::span<const int> ja, std::span<const int> ia,
                    std::vector<complex8>& b, std::vector<int>& jb, std::vector<int>& ib) {
    transpose(n, a, ja, ia, b, jb, ib);
}

// Merges the two matrices row by row, which requires ascending columns in each row of both. For n
// = 3, columns 1 3 and 2 3 give 1 2 3, with the two values of column 3 added.
void aplb1_complex(int n, std::span<const complex8> a, std::span<const int> ja, std::span<const int> ia,
                   std::span<const complex8> b, std::span<const int> jb, std::span<const int> ib,
                   std::vector<complex8>& c, std::vector<int>& jc, std::vector<int>& ic, int nzmax) {
    c.assign(static_cast<std::size_t>(std::max(nzmax, 0)), complex8{});
    jc.assign(c.size(), 0);
    ic.assign(static_cast<std::size_t>(n) + 1, 0);
    int kc = 1;
    auto put = [&](int col, complex8 v) {
        // Tested before the store, so an overflow ends the program instead of writing past the
        // arrays.
        if (kc > nzmax) {
            out::print({"aplb1_complex stopped"});
            out::print({"because the number of elements in C exceeds nzmax"});
            stop();
        }
        jc[static_cast<std::size_t>(kc) - 1] = col;
        c[static_cast<std::size_t>(kc) - 1] = v;
        ++kc;
    };
    for (int i = 1; i <= n; ++i) {
        ic[static_cast<std::size_t>(i) - 1] = kc;
        int ka = ia[static_cast<std::size_t>(i) - 1], kamax = ia[static_cast<std::size_t>(i)];
        int kb = ib[static_cast<std::size_t>(i) - 1], kbmax = ib[static_cast<std::size_t>(i)];
        while (ka < kamax || kb < kbmax) {
            // An exhausted row reports column n + 1, larger than any real column, so the other
            // row's remaining entries are taken. The loop condition ensures that both are never
            // exhausted here.
            const int ca = ka < kamax ? ja[static_cast<std::size_t>(ka) - 1] : n + 1;
            const int cb = kb < kbmax ? jb[static_cast<std::size_t>(kb) - 1] : n + 1;
            if (ca == cb) {
                put(ca, a[static_cast<std::size_t>(ka++) - 1] + b[static_cast<std::size_t>(kb++) - 1]);
            } else if (ca < cb) {
                put(ca, a[static_cast<std::size_t>(ka++) - 1]);
            } else {
                put(cb, b[static_cast<std::size_t>(kb++) - 1]);
            }
        }
    }
    ic[static_cast<std::size_t>(n)] = kc;
}

namespace {

// Lines of count integers (or reals) of the given per-line layout.
int lines_for(std::size_t count, int per_line) {
    // Division rounded up: 10 numbers at 4 per line take 3 lines, and no numbers take none.
    return static_cast<int>((count + static_cast<std::size_t>(per_line) - 1) /
                            static_cast<std::size_t>(per_line));
}

int digits(int v) {
    return static_cast<int>(std::to_string(v).size());
}

// Right-justifies without separators, so a reader needs the matching format: at width 2 the
// numbers 1 and 12 become " 112". No number may be longer than width, because the unsigned
// subtraction would wrap around.
void put_integers(std::string& text, std::span<const int> v, int width, int per_line) {
    std::string line;
    int on_line = 0;
    for (int x : v) {
        std::string s = std::to_string(x);
        line += std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
        if (++on_line == per_line) {
            text += line + '\n';
            line.clear();
            on_line = 0;
        }
    }
    if (on_line > 0) text += line + '\n';
}

} // namespace

std::string prtmt_complex(int nrow, int ncol, std::span<const complex8> a, std::span<const int> ja,
                          std::span<const int> ia, std::string_view title, std::string_view key,
                          std::string_view type, int ifmt) {
    // ia must have at least ncol + 1 entries, the last of which gives the number of values.
    const int nnz = ia[static_cast<std::size_t>(ncol)] - 1;
    // Pointers and indices: as many columns as the largest number needs.
    const int ptr_width = digits(nnz + 1);
    // The largest pointer is nnz + 1. For nnz = 120 it has 3 digits, so 26 pointers fit into 80
    // columns.
    const int ptr_per_line = 80 / ptr_width;
    const int ind_width = digits(nrow);
    // The lower bound 1 keeps lines_for from dividing by zero when the matrix has no entries.
    const int ind_per_line = std::max(1, std::min(80 / ind_width, nnz));
    // Six columns beyond the digits hold the sign, the point and a four-character exponent: ifmt =
    // 4 gives D10.4, as in -.1234D+01, with 8 values per line.
    const int val_width = ifmt + 6;
    const int val_per_line = 80 / val_width;
    const int ptrcrd = lines_for(static_cast<std::size_t>(ncol) + 1, ptr_per_line);
    const int indcrd = lines_for(static_cast<std::size_t>(nnz), ind_per_line);
    // Each complex value counts as two reals.
    const int valcrd = lines_for(2 * static_cast<std::size_t>(nnz), val_per_line);
    const int totcrd = ptrcrd + indcrd + valcrd;
    // The formats as the library's writer states them: "(nnIw)" with the
    // count in two columns.
    const std::string ptrfmt = out::sformat("(A,I2,A,I1,A)", {"(", ptr_per_line, "I", ptr_width, ")"});
    const std::string indfmt = out::sformat("(A,I2,A,I1,A)", {"(", ind_per_line, "I", ind_width, ")"});
    // ifmt has a single column in this text, so it must stay below 10.
    const std::string valfmt =
        out::sformat("(A,I2,A,I2,A,I1,A)", {"(", val_per_line, "D", val_width, ".", ifmt, ")"});
    std::string text;
    text += padded(title, 72) + padded(key, 8) + '\n';
    text += out::sformat("(5I14)", {totcrd, ptrcrd, indcrd, valcrd, 0}) + '\n';
    text += out::sformat("(A3,11X,4I14)", {std::string(padded(type, 3)), nrow, ncol, nnz, 0}) + '\n';
    // The value format appears twice because the header also has a field for the right-hand-side
    // format, though none is written.
    text += padded(ptrfmt, 16) + padded(indfmt, 16) + padded(valfmt, 20) + padded(valfmt, 20) + '\n';
    // Only the used part of each array is written; after a sum with the transpose, ja is longer
    // than nnz.
    put_integers(text, ia.first(static_cast<std::size_t>(ncol) + 1), ptr_width, ptr_per_line);
    put_integers(text, ja.first(static_cast<std::size_t>(nnz)), ind_width, ind_per_line);
    const std::string one = "(D" + std::to_string(val_width) + "." + std::to_string(ifmt) + ")";
    std::string line;
    int on_line = 0;
    for (int k = 0; k < nnz; ++k) {
        // Real and imaginary parts are counted separately, so a pair may be split between lines
        // when val_per_line is odd, as with ifmt = 5 and 7 per line.
        for (double part : {a[static_cast<std::size_t>(k)].real(), a[static_cast<std::size_t>(k)].imag()}) {
            line += out::sformat(one, {part});
            if (++on_line == val_per_line) {
                text += line + '\n';
                line.clear();
                on_line = 0;
            }
        }
    }
    if (on_line > 0) text += line + '\n';
    return text;
}

void print_sparse_matrix_complex(int n, std::string_view name, bool only_upperl, int id) {
    auto& m = sparse_matrix::sparsev(id);
    if (!m.allocatedl) return;
    sparse_store::lay_out(m);
    if (m.ija[0] != n + 2) {
        out::print({"Error print_sparse_matrix_complex: Wrong dimension."});
        stop();
    }
    const std::string base = trimmed(name);
    out::write("(A,A)", {" Writing sparse matrix (complex) to file: ", base});
    std::vector<complex8> a, b, c;
    std::vector<int> ja, ia, jb, ib, jc, ic;
    msrcsr(id, n, a, ja, ia);
    if (only_upperl) {
        // The transpose is conjugated, so a stored triangle is completed to a Hermitian matrix,
        // not to a complex symmetric one.
        csrcsc_complex(n, a, ja, ia, b, jb, ib);
        aplb1_complex(n, a, ja, ia, b, jb, ib, c, jc, ic, 2 * static_cast<int>(m.ija.size()) - 1);
        a.swap(c);
        ja.swap(jc);
        ia.swap(ic);
    }
    {
        // The inner scope closes this file before the listing is opened.
        result_stream f;
        if (!open_write(f, base + ".dat")) file_error();
        f << prtmt_complex(n, n, a, ja, ia, "TITLE", "KEY", "TYP", 4);
        if (!f) file_error();
    }
    write_listing(m, base + "ija_sa_complex.dat");
}

} // namespace sq3::sparskit_complex

namespace sq3::sparse_matrix_rout_real {

void write2file_sparse_matrix_real(int n, std::string_view whichpart) {
    // Works on store 1 alone, whatever other stores hold.
    auto& m = sparse_matrix_real::sparsev(1);
    sparse_store::lay_out(m);
    if (m.ija.empty() || m.ija[0] != n + 2) {
        out::print({"Error write2file_sparse_matrix_real: Matrix has inconsistent dimension."});
        stop();
    }
    const std::string part = sparskit_detail::trimmed(whichpart);
    // Checked before the file is opened, so an unknown word does not truncate an existing file.
    if (part != "DLower" && part != "DUpper" && part != "Diagon" && part != "LoDiUp") {
        out::print({"WhichPart = ", part});
        out::print({"Error write2file_sparse_matrix_real: WhichPart ill-defined."});
        stop();
    }
    const std::string filename =
        directoryfileexist::getglobaldirectoryname("sparse_matrix_real_" + part + ".dat");
    result_stream f(filename, std::ios::out | std::ios::trunc);
    if (!f) {
        out::print(
            {"Error write2file_sparse_matrix_real: The file cannot be opened for writing: " + filename});
        stop();
    }
    // These accessors take positions counted from 1, so the loops below can use the store's own
    // pointers directly.
    auto ija = [&](int k) { return m.ija[static_cast<std::size_t>(k) - 1]; };
    auto sa = [&](int k) { return m.sa[static_cast<std::size_t>(k) - 1]; };
    auto put = [&](int i, int j, double v) { f << fortran_format::free_format({i, j, v}) << '\n'; };
    // Columns are not tested against the diagonal: all stored off-diagonals are written. Rows run
    // from n down to 1 with the diagonal last. For n = 2 and a stored entry (2,1) the order is
    // (2,1), (2,2), (1,1).
    if (part == "DLower") {
        for (int i = n; i >= 1; --i) {
            for (int p = ija(i); p < ija(i + 1); ++p)
                put(i, ija(p), sa(p));
            put(i, i, sa(i));
        }
    } else if (part == "DUpper") {
        // The reverse arrangement, with rows ascending and the diagonal first: a stored entry
        // (1,2) gives (1,1), (1,2), (2,2).
        for (int i = 1; i <= n; ++i) {
            put(i, i, sa(i));
            for (int p = ija(i); p < ija(i + 1); ++p)
                put(i, ija(p), sa(p));
        }
    } else {
        for (int i = 1; i <= n; ++i)
            put(i, i, sa(i));
    }
}

} // namespace sq3::sparse_matrix_rout_real
