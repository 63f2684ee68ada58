/*
 * Computes how far strain moves the three top valence levels by filling a 6x6 Hermitian matrix,
 * diagonalising it and subtracting closed-form unstrained energies. Both crystal variants run
 * setStrainBlock first and addSpinOrbitAndSolve second, then read the twofold levels from e_[1],
 * e_[3] and e_[5]. H_ and e_ are members that the next call overwrites.
 */
#include "physics/valence_shifts.hpp"

#include <algorithm>
#include <cmath>

namespace semquill {

namespace {

// Column-major position of (i, j), 0-based.
constexpr int at(int i, int j) {
    return i + 6 * j;
}

} // namespace

void ValenceShifts::setStrainBlock(const double S[3][3]) {
    // The spin-orbit terms are added with +=, so entries left from an earlier call would otherwise
    // pile up.
    std::fill(H_, H_ + 36, complex8(0));
    for (int spin = 0; spin < 2; ++spin)
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                H_[at(3 * spin + i, 3 * spin + j)] = S[i][j];
}

void ValenceShifts::addSpinOrbitAndSolve(double s, double t) {
    const complex8 I(0, 1);
    // Each entry has its row below its column, as in the strain block; the lower triangle stays
    // zero.
    H_[at(0, 1)] += -I * s;
    H_[at(3, 4)] += I * s;
    H_[at(0, 5)] += t;
    H_[at(1, 5)] += -I * t;
    H_[at(2, 3)] += -t;
    H_[at(2, 4)] += I * t;
    solver_.solve(H_, e_);
}

std::array<double, 3> ValenceShifts::zincblende(const Matrix3& eps, const std::array<double, 7>& r,
                                                double deltaSO, const Matrix3& frame) {
    const double l = r[0], m = r[2], n = r[5];
    const double S[3][3] = {{l * eps(0, 0) + m * (eps(1, 1) + eps(2, 2)), n * eps(0, 1), n * eps(0, 2)},
                            {0, l * eps(1, 1) + m * (eps(0, 0) + eps(2, 2)), n * eps(1, 2)},
                            {0, 0, l * eps(2, 2) + m * (eps(0, 0) + eps(1, 1))}};
    setStrainBlock(S);
    // Without strain the levels are s (fourfold) and -2s (twofold): deltaSO = 0.3 gives 0.1 and
    // -0.2, which the subtractions below turn into zero shifts.
    const double s = deltaSO / 3;
    addSpinOrbitAndSolve(s, s);
    // Along the growth direction: biaxial compression (in-plane strain below the normal one) puts the heavy
    // hole on top.
    Matrix3 grown = eps;
    grown.rotate(frame);
    const bool heavyOnTop = grown(1, 1) + grown(2, 2) - 2 * grown(0, 0) < 0;
    const double upper = e_[5] - s, middle = e_[3] - s;
    return {heavyOnTop ? upper : middle, heavyOnTop ? middle : upper, e_[1] + 2 * s};
}

std::array<double, 3> ValenceShifts::wurtzite(const Matrix3& eps, const std::array<double, 7>& r,
                                              const std::array<double, 3>& delta) {
    const double l1 = r[0], l2 = r[1], m1 = r[2], m2 = r[3], m3 = r[4], n1 = r[5], n2 = r[6];
    const double d1 = delta[0], d2 = delta[1], d3 = delta[2];
    const double S[3][3] = {
        {l1 * eps(0, 0) + m1 * eps(1, 1) + m2 * eps(2, 2) + d1, n1 * eps(0, 1), n2 * eps(0, 2)},
        {0, m1 * eps(0, 0) + l1 * eps(1, 1) + m2 * eps(2, 2) + d1, n2 * eps(1, 2)},
        {0, 0, m3 * (eps(0, 0) + eps(1, 1)) + l2 * eps(2, 2)}};
    setStrainBlock(S);
    addSpinOrbitAndSolve(d2, d3);
    // The unstrained levels, and the eigenvalues handed to the bands in the order of those levels.
    const double Ehh = d1 + d2, half = (d1 - d2) / 2, root = std::sqrt(half * half + 2 * d3 * d3);
    const double Eplus = half + root, Eminus = half - root;
    const double Emax = std::max({Ehh, Eplus, Eminus}), Emin = std::min({Ehh, Eplus, Eminus});
    const double e2 = e_[1], e4 = e_[3], e6 = e_[5];
    double hh, lh, so;
    // The unstrained order alone picks the ranks, so a band keeps its rank even where strain
    // reorders the levels. The exact comparison holds because Emax is a copy of one of the three
    // values. With delta = (0.01, 0.005, 0.005), Ehh = 0.015, Eplus = 0.01 and Eminus = -0.005, so
    // hh, lh and so take e6, e4 and e2.
    if (Ehh == Emax) {
        hh = e6;
        lh = Eminus != Emin ? e2 : e4;
        so = Eminus != Emin ? e4 : e2;
    } else if (Ehh != Emin) {
        hh = e4;
        lh = Eminus != Emax ? e6 : e2;
        so = Eminus != Emax ? e2 : e6;
    } else {
        hh = e2;
        lh = Eminus != Emax ? e6 : e4;
        so = Eminus != Emax ? e4 : e6;
    }
    return {hh - Ehh, lh - Eplus, so - Eminus};
}

} // namespace semquill
