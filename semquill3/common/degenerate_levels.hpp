// Pair quantities of states that fall into degenerate levels.
//
// Any orthonormal basis of a degenerate level (a Kramers pair, or a level of
// higher multiplicity) is an equally valid answer of an eigensolver, so a
// quantity printed per pair of states must not depend on it. States whose
// energies differ by less than 1e-9 max(1 eV, |E|) form one level. The
// tables here take the elements M(j, i) = <psi_j|O|psi_i> of the states
// 1 .. n of a set (row j, column i, flat index n (i - 1) + (j - 1), states
// counted from 1) and return, per pair, the mean over the partners of both
// levels, which a unitary change of basis inside a level leaves alone:
// - two different levels A and B: sum_{a in A, b in B} |M(b, a)|^2 / (nA nB),
//   so the sum over the partners of a level keeps the invariant sum;
// - inside one level A, with M_A = t 1 + T split into its mean diagonal
//   t = tr(M_A) / nA and its traceless rest T: |t|^2 on the diagonal (the
//   level's mean expectation value) and |T|_F^2 / (nA (nA - 1)) off it, whose
//   sum over the partners is again |M_A|_F^2 / nA.
#pragma once

#include <complex>
#include <span>
#include <utility>
#include <vector>

namespace sq3::degenerate_levels {

// True when the two energies (eV) belong to one level.
bool same_level(double a, double b);

// The level of each state (1-based numbers in ascending energy): sorted by
// energy, a state joins the level of its lower neighbour when the two
// energies are one level.
std::vector<int> level_numbers(std::span<const double> energies);

// The number of states of each level (index level - 1).
std::vector<int> level_sizes(std::span<const int> level);

// The basis-free intensities (|element|^2) of the pair table `elements`
// (n x n as above) of states in levels `level`.
std::vector<double> mean_intensities(std::span<const std::complex<double>> elements,
                                     std::span<const int> level);

// The plain mean over the partners of both levels of a real pair table (a
// quantity that is a sum of squares of elements, such as a scattering
// rate): the mean of values(b, a) over a in A and b in B.
std::vector<double> level_means(std::span<const double> values, std::span<const int> level);
// The same for a table between two sets of states: values(i, j) at the flat
// index nj (i - 1) + (j - 1), i of the first set (levels level_i), j of the
// second (level_j, nj states).
std::vector<double> level_means(std::span<const double> values, std::span<const int> level_i,
                                std::span<const int> level_j);

// The range first .. last of states (energies energy(k), k = 1 .. stored,
// ascending) widened to whole levels, so that means over the partners see
// every partner the range touches.
template <class Energy> std::pair<int, int> whole_levels(int first, int last, int stored, Energy&& energy) {
    if (first > last) return {first, last};
    while (first > 1 && same_level(energy(first - 1), energy(first)))
        --first;
    while (last < stored && same_level(energy(last + 1), energy(last)))
        ++last;
    return {first, last};
}

} // namespace sq3::degenerate_levels
