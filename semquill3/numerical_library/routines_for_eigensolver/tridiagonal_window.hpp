// The eigenpairs il .. iu of a real symmetric tridiagonal matrix: first by
// Sturm sequences and twisted factorisations (tridiagonal_pairs), which
// vouch for well separated spectra in O(n) work per pair, and for the
// spectra that solve declines by LAPACK's dstevr driver.
#pragma once

#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/routines_for_eigensolver/tridiagonal_pairs.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace sq3::tridiagonal_window {

// Storage the driver writes before it reads. It grows without being filled,
// so the part of the workspace the driver never reaches is never touched
// (and never paged in).
template <class T> class driver_scratch {
  public:
    T* get(std::size_t n) {
        if (n > size_) {
            data_.reset(new T[n]);
            size_ = n;
        }
        return data_.get();
    }

  private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

// Scratch storage of a solve, kept by the caller from one solve to the next
// so that repeated solves of one order touch no fresh memory.
struct workspace {
    std::vector<lapack_int> isuppz;
    driver_scratch<double> work;
    driver_scratch<lapack_int> iwork;
    tridiagonal_pairs::workspace pairs;
    bool driver_used = false; // the last solve went to dstevr
};

// The pairs il .. iu (counted from 1 at the lowest eigenvalue, 1 <= il,
// iu <= n) of the matrix with diagonal d(1..n) and off-diagonal e(1..n-1)
// (e may hold more entries; they are not read): on return found holds the
// number of pairs, w(1..found) the eigenvalues in ascending order (w holds
// at least n entries) and column j of z (column-major, leading dimension
// ldz >= n, at least iu-il+1 columns) the unit eigenvector of w(j). d and e
// may be overwritten. An empty window (iu < il) finds nothing. Returns the
// driver's info: not zero when dstevr failed, and then nothing is a result.
lapack_int solve(std::span<double> d, std::span<double> e, int il, int iu, std::span<double> w, double* z,
                 int ldz, workspace& ws, int& found);

} // namespace sq3::tridiagonal_window
