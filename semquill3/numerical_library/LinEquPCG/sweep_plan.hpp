// The incomplete-LU solve x = M^-1 b as the iterations apply it: many times
// over one factor. The forward sweep reads the factor as stored; the
// backward sweep visits the rows from the last to the first, and reads a
// copy of their entries laid out in that order, so that both sweeps stream
// through memory ascending (read descending, the backward sweep of a large
// factor took about 1.6 times as long as the forward one). The pivots are
// kept as reciprocals.
//
// `apply` also folds in the two vector passes around each solve of the
// iterations: the scaling of the right-hand side (x = M^-1 (b / scale)) and
// the inner product of the result with a given vector, summed as the
// backward sweep completes each x(i).
#pragma once

#include "numerical_library/LinEquPCG/pcg_arrays.hpp"

#include <span>
#include <string_view>
#include <vector>

namespace sq3::mod_ilus {

template <class T, lin_equ_pcg::family F> class sweep_plan {
  public:
    // The factor (ju, u) of the incomplete factorisation, the solve as for
    // ilus with this itrans. Running out of memory stops with `allocation`.
    sweep_plan(int itrans, int n, std::span<const int> ju, std::span<const T> u, std::string_view allocation);

    // x = M^-1 (b / scale), scale > 0. Returns the sum over i of x(i) w(i)
    // (conj(x(i)) w(i) for the Hermitian family), or 0 when w is empty. b and
    // w may be the same vector; neither may be x.
    T apply(std::span<T> x, std::span<const T> b, double scale, std::span<const T> w) const;

  private:
    int n_ = 0;
    bool diagonal_ = false;
    const int* row_ = nullptr;   // ju
    const T* forward_ = nullptr; // weights of the forward sweep, 1-based like ju
    bool conj_forward_ = false;
    std::vector<T> inverse_;       // 1 / pivot(i), 0-based
    std::vector<int> back_start_;  // row n - q of the backward sweep: entries back_start_[q] .. [q + 1]
    std::vector<int> back_column_; // 0-based columns
    std::vector<T> back_weight_;   // conjugated where the sweep conjugates
};

} // namespace sq3::mod_ilus
