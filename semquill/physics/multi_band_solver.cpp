/*
 * Builds the 2-, 6- or 8-band Hamiltonian from a coefficient table and per-cell parameters, then
 * discretizes it for a wave vector. The parameter number ties the two together: setupBulk sizes
 * and fills the table, while setMatGrid and setStrain write cell values under the same numbers.
 * The strain, magnetic, g-factor and spurious settings decide how many numbers exist, so they must
 * be final before setupBulk. Zeeman terms bypass the bulk table and join the operators in
 * discretizeHamilton.
 */
#include "physics/multi_band_solver.hpp"

#include <algorithm>
#include <cmath>

#include "driver/fatal.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/kp_rotation.hpp"
#include "physics/kp_tables.hpp"
#include "physics/operator_forms.hpp"

namespace semquill {

// Carrier type 1 marks the S-like conduction bands and 0 the valence bands. Another nBlock passes
// here unmarked and is stopped in setupBulk.
MultiBandSolver::MultiBandSolver(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_)
    : Schroedinger<complex8>(nDim_, gridSize_, boundary_, nBlock_) {
    static constexpr int SIX_SPINS[6] = {1, 1, 1, -1, -1, -1};
    static constexpr int EIGHT_SPINS[8] = {1, -1, 1, 1, 1, -1, -1, -1};
    if (nBlock == 2) {
        carrierTypes(1) = 1;
        carrierTypes(2) = 0;
    } else if (nBlock == 6) {
        for (int c = 1; c <= 6; ++c) {
            spinSigns(c) = SIX_SPINS[c - 1];
            carrierTypes(c) = 0;
        }
    } else if (nBlock == 8) {
        for (int c = 1; c <= 8; ++c) {
            spinSigns(c) = EIGHT_SPINS[c - 1];
            carrierTypes(c) = c <= 2 ? 1 : 0;
        }
    }
}

double MultiBandSolver::weight(int, int, int, int, int, int, int, int) {
    return 1.0;
}

void MultiBandSolver::setupBulk(bool symmetrize, bool zincblende, bool strained) {
    if (nBlock != 2 && nBlock != 6 && nBlock != 8)
        fatalMessage("setupBulk(): number of bands not implemented!");
    zincblende_ = zincblende;
    // The 2-band model has no strain or Zeeman parameters.
    strained_ = strained && nBlock != 2;
    // n is the highest parameter number needed, not a count, so unused numbers in between keep
    // zero coefficients. Zincblende with 8 bands needs 11, with strain 21, and with a magnetic
    // field and gFactorGap_ >= 0 as well 23.
    int n = 0;
    if (nBlock == 2)
        n = spuriousMeasure_ ? kp::Spurious : 10;
    else if (zincblende)
        n = nBlock == 6 ? 7 : (spuriousMeasure_ ? kp::Spurious : 11);
    else
        n = nBlock == 6 ? 12 : 20;
    if (nBlock != 2) {
        if (strained_) n = std::max(n, zincblende ? kp::StrainCbZb : kp::StrainCbWz);
        if (useMagnetic_)
            n = std::max(n, zincblende ? (gFactorGap_ >= 0 ? kp::GFactorZb : kp::ZeemanZb) : kp::ZeemanWz);
    }
    nMatParam = n;
    bulkHam_.undefine();
    bulkHam_.allocate(1, n, 1, 16, 1, nBlock, 1, nBlock);
    std::fill(bulkHam_.data(), bulkHam_.data() + bulkHam_.size(), complex8(0));
    if (nBlock == 2) {
        addTwoBandHamiltonian(bulkHam_);
    } else {
        addKpHamiltonian(bulkHam_, zincblende, nBlock);
    }
    if (symmetrize) symmetrizeTable(bulkHam_, zincblende);
    if (strained_) addStrainEntries(bulkHam_, zincblende, nBlock);
}

// The strain entries are already in the table and turn with it, so setStrain expects its tensor in
// crystal axes.
void MultiBandSolver::rotateBulk(const double R[3][3]) {
    rotateBulkTable(bulkHam_, nBlock, R);
}

void MultiBandSolver::setMatGrid(Array<double>& grid, double Ev, double Ec, double c,
                                 const std::array<double, 14>& list, const std::array<double, 3>& splittings,
                                 int i, int j, int k, const std::function<std::string()>& origin) {
    if (nBlock != 6 && nBlock != 8)
        fatalMessage("setMatGrid(): this function is implemented for 6band and 8band, only");
    placeKpParameters(grid, zincblende_, nBlock, Ev, Ec, c, list, splittings, i, j, k);
    if (!zincblende_) {
        if (useMagnetic_) grid(kp::ZeemanWz, i, j, k) = muB_ * absB_ / 2;
        return;
    }
    if (nBlock == 8) {
        const double L = list[0], M = list[2], NP = list[5], NM = list[6], S = list[7], P = list[9];
        const double Delta = splittings[1];
        // Ev is the average valence edge and the upper edge lies Delta / 3 above it: Ec = 1.6, Ev
        // = 0 and Delta = 0.3 give a gap of 1.5.
        const double Eg = Ec - Ev - Delta / 3;
        const double P2 = P * P;
        double Pnew2 = P2;
        if (rescaleS_) {
            auto larger = [](double a, double b) { return a > b ? a : b; };
            const double K100 = (L + c) * S;
            const double K110 = (L + M + NP + NM + 2 * c) * S / 4;
            const double K111 = (L + 2 * M + 2 * (NP + NM) + 3 * c) * S / 9;
            const double K = larger(K100, larger(K110, K111));
            // In measuring mode the root of the largest K is stored, 0 where none is positive, and
            // the band parameters stay unscaled.
            if (spuriousMeasure_) {
                grid(kp::Spurious, i, j, k) = K > 0 ? std::sqrt(K) : 0;
            } else if (K > 0 || forceRescale_) {
                const double Snew = (1 + sOffset_) * c;
                const double a = 2 * Delta / 3 + Eg;
                // Solves for the P'^2 that keeps S + a P^2 / (Eg (Eg + Delta)) unchanged when S
                // becomes Snew. With Delta = 0, Eg = 1, P^2 = 0.8, S = -0.1 and Snew = 0.04, P'^2
                // is 0.66 and both sums are 0.7.
                Pnew2 = (a * P2 / ((Delta + Eg) * Eg) + S - Snew) * Eg * (Delta + Eg) / a;
                // A negative P'^2 (S' above the whole conduction-band coefficient) has no real root.
                if (!(Pnew2 >= 0))
                    fatalMessage(
                        formatString("MultiBandSolver::setMatGrid(): rescaled P'^2 = %.6g eV nm^2 in cell "
                                     "(%d, %d, %d) gives no real Kane parameter; S' = %.6g eV nm^2 is "
                                     "too large (spurious_handling)",
                                     Pnew2, i, j, k, Snew) +
                        (origin ? "\nThe conduction-band coefficient S + (E_P / 3) (2 / Eg + 1 / (Eg + "
                                  "Delta)) (in hbar^2 / 2 m0), "
                                  "of which P'^2 takes what S' leaves, comes from " +
                                      origin() + "."
                                : std::string()));
                // These replace values placeKpParameters has just written, so they must follow it.
                // L and N+ shift together so that L - P^2 / Eg and N+ - P^2 / Eg keep their
                // values; M and N- are left alone.
                grid(kp::S, i, j, k) = Snew;
                grid(kp::P, i, j, k) = std::sqrt(Pnew2);
                grid(kp::L, i, j, k) = L + (Pnew2 - P2) / Eg;
                grid(kp::NP, i, j, k) = NP + (Pnew2 - P2) / Eg;
            }
        }
        if (useMagnetic_ && gFactorGap_ >= 0) {
            // A positive gFactorGap_ replaces the cell's own gap, 0 selects Eg, and a negative one
            // switches the correction off. Without rescaling Pnew2 equals P2 and the correction is
            // 0.
            const double D = gFactorGap_ > 0 ? gFactorGap_ : Eg;
            grid(kp::GFactorZb, i, j, k) =
                (Pnew2 - P2) * 2 * Delta / ((Delta + D) * 3 * c * D) * muB_ * absB_ / 2;
        }
    }
    if (useMagnetic_) grid(kp::ZeemanZb, i, j, k) = muB_ * absB_ / 2;
}

// Writes to the member paramGrid, whereas setMatGrid writes to the grid it is handed. Shear
// strains are read from the upper triangle of e only.
void MultiBandSolver::setStrain(const std::array<double, 2>& cb, const std::array<double, 7>& vb,
                                const Matrix3& e, int i, int j, int k) {
    if (!strained_) fatalMessage("MultiBandSolver::setStrain(): flag strained_ set to false!");
    const double exx = e(0, 0), exy = e(0, 1), exz = e(0, 2), eyy = e(1, 1), eyz = e(1, 2), ezz = e(2, 2);
    Array<double>& g = paramGrid;
    if (zincblende_) {
        const double l = vb[0], m = vb[2], n = vb[5];
        const double values[9] = {l * exx, l * eyy, l * ezz, m * exx, m * eyy,
                                  m * ezz, n * exy, n * exz, n * eyz};
        for (int p = 0; p < 9; ++p)
            g(kp::StrainZb + p, i, j, k) = values[p];
        if (nBlock == 8) g(kp::StrainCbZb, i, j, k) = cb[0] * (exx + eyy + ezz);
        return;
    }
    const double l1 = vb[0], l2 = vb[1], m1 = vb[2], m2 = vb[3], m3 = vb[4], n1 = vb[5], n2 = vb[6];
    const double values[11] = {l1 * exx, l1 * eyy, l2 * ezz, m1 * exx, m3 * exx, m1 * eyy,
                               m3 * eyy, m2 * ezz, n1 * exy, n2 * exz, n2 * eyz};
    for (int p = 0; p < 11; ++p)
        g(kp::StrainWz + p, i, j, k) = values[p];
    if (nBlock == 8) g(kp::StrainCbWz, i, j, k) = cb[0] * (exx + eyy) + cb[1] * ezz;
}

void MultiBandSolver::addZeemanTerms() {
    if (!useMagnetic_ || (nBlock != 6 && nBlock != 8)) return;
    // A field of zero length has no direction; its Zeeman parameter is 0 as well.
    const double scale = absB_ > 0 ? 1 / absB_ : 0;
    const double b1 = B_[0] * scale, b2 = B_[1] * scale, b3 = B_[2] * scale;
    // The Pauli matrices projected on the field direction; for a field along z this is diag(1,
    // -1).
    const complex8 sigma[2][2] = {{b3, {b1, -b2}}, {{b1, b2}, -b3}};
    auto addPair = [&](int param, double factor, int up, int down) {
        const int band[2] = {up, down};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                operators_(param, 1, band[r], band[c]) += factor * sigma[r][c];
    };
    const int zeeman = zincblende_ ? kp::ZeemanZb : kp::ZeemanWz;
    const int v0 = nBlock == 8 ? 3 : 1;
    // The parameter holds muB B / 2, so the factor 2 puts spin up and down at +muB B and -muB B
    // for a field along z. The valence pairs lie three apart: (3, 6), (4, 7), (5, 8) for 8 bands,
    // (1, 4), (2, 5), (3, 6) for 6.
    if (nBlock == 8) addPair(zeeman, 2, 1, 2);
    for (int a = 0; a < 3; ++a)
        addPair(zeeman, 2, v0 + a, v0 + 3 + a);
    if (zincblende_ && nBlock == 8 && gFactorGap_ >= 0) addPair(kp::GFactorZb, 1, 1, 2);
}

// addZeemanTerms accumulates into operators_, so it runs after they are set and before
// discretizeOperators uses them. The magnetic phase is applied last, to the discretized result.
void MultiBandSolver::discretizeHamilton(Array<double>& sim, Array<double>& params, const double k[3]) {
    double K[3], kParallel[3];
    splitWaveVector(k, nDim, K, kParallel);
    setOperators(kParallel);
    setSuperlatVector(K);
    if (useMagnetic_) addZeemanTerms();
    discretizeOperators(sim, params);
    if (useMagnetic_) addMagneticPhase();
}

} // namespace semquill
