// Direct solves of tridiagonal systems A x = b of order n by Gaussian elimination, with LAPACK's dgtsv
// (partial pivoting) where a system needs row swaps.
//
// A solve is a chain of dependent divisions, one per row on the way down and one on the way back, so its
// time is the latency of that chain. Two systems with up to two right-hand sides each are solved side by
// side, their chains interleaved, in dgtsv's operations, so that each solution is the one dgtsv gives, bit
// for bit. One system alone is eliminated from both of its ends towards its middle row, which halves its
// chains; its solution agrees with dgtsv's to the rounding of the elimination.
//
// The own eliminations take the rows that need no swap. Where a system would swap two rows (a pivot is
// smaller in magnitude than the entry it eliminates, or not a number) or meets a zero pivot, that system
// is solved again by dgtsv itself from its untouched inputs, which also gives dgtsv's info. Rows are
// numbered from 1; the arrays are plain storage of n (diagonal, right-hand sides, solutions) or n - 1
// (lower and upper side) entries.
#pragma once

#include <vector>

namespace semquill {

struct TridiagonalSystem {
    const double* lower = nullptr;    // A(i + 1, i), i = 1..n-1
    const double* diagonal = nullptr; // A(i, i), i = 1..n
    const double* upper = nullptr;    // A(i, i + 1), i = 1..n-1
    // The right-hand sides and where their solutions go; a solution may not be a right-hand side of the
    // same call, which the elimination keeps for the case that dgtsv has to take over.
    int columns = 0; // 1 or 2
    const double* rhs[2] = {nullptr, nullptr};
    double* solution[2] = {nullptr, nullptr};
};

// Storage of the eliminations that a caller keeps between solves, so that they allocate nothing.
class TridiagonalWork {
  public:
    std::vector<double> pivots[2];
    std::vector<double> lower, diagonal, upper;
};

// Solves `count` systems of order n (count 1 or 2; two systems with different column counts are solved
// one after the other). info[s] is 0, or dgtsv's info for system s (its solutions are then dgtsv's
// output, which the caller must not take for a solution).
void solveTridiagonal(int n, TridiagonalSystem* systems, int count, TridiagonalWork& work, int* info);

} // namespace semquill
