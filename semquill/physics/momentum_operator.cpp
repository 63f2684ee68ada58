/*
 * Turns a polarisation into a table of velocity coefficients per parameter, term and band pair,
 * and that table with the cell parameters into a discretized matrix. setupBulk fills bulkP_ and
 * allocates paramGrid, rotateBulk changes the table in place, and setMatGrid writes one cell at a
 * time. setWaveVector comes last, since it reads both arrays. The print functions use the same
 * term numbers as the table, so they show what the discretization will be given.
 */
#include "physics/momentum_operator.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/kp_rotation.hpp"
#include "physics/kp_tables.hpp"
#include "physics/operator_forms.hpp"

namespace semquill {

namespace {

// The comparison is exact: a rounding residue of 1e-17 left by a rotation still counts as a term
// and prints as "+0.000".
bool hasTerm(const complex8& v) {
    return v.real() != 0 || v.imag() != 0;
}

// One term "coefficient left-factor name right-factor", as the printers write it.
void printTerm(const complex8& v, int term, const char* name) {
    printComplexCoefficient(v, true);
    printLeftK(term);
    out::text(name);
    printRightK(term);
}

const char* singleBandName(int p) {
    static const char* const NAMES[] = {"V", "M11", "M22", "M12", "M33", "M13", "M23"};
    return p >= 1 && p <= 7 ? NAMES[p - 1] : "?";
}

const char* kpParameterName(int p, bool zincblende) {
    static const char* const ZINCBLENDE[] = {"Ev", "m0", "L", "M", "NP", "NM", "Delta", "Ec", "S", "P", "B"};
    static const char* const WURTZITE[] = {"Ev", "m0", "L1",     "L2",     "M1",     "M2",   "M3",
                                           "N1", "N2", "Delta1", "Delta2", "Delta3", "EcWZ", "S1",
                                           "S2", "P1", "P2",     "B1",     "B2",     "B3"};
    if (zincblende) return p >= 1 && p <= 11 ? ZINCBLENDE[p - 1] : "?";
    return p >= 1 && p <= 20 ? WURTZITE[p - 1] : "?";
}

} // namespace

MomentumOperator::MomentumOperator(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_,
                                   const Array<double>& source)
    : Discretization<complex8>(nDim_, gridSize_, boundary_, nBlock_) {
    coordinates.allocate(source);
    std::copy(source.data(), source.data() + source.size(), coordinates.data());
}

// Destructors are noexcept by default, and an exception leaving one would then end the program;
// noexcept(false) lets a stop raised during the release travel on.
MomentumOperator::~MomentumOperator() noexcept(false) {
    // The simulation and material grids view the coordinate copy and the parameter grid.
    releaseGrids();
    if (unwindingAfterStop()) return;
    bulkP_.undefine();
    paramGrid.undefine();
    coordinates.undefine();
}

// std::norm is the squared magnitude, so (1, i, 0) sums to 2 and becomes (0.707, 0.707i, 0). The
// negated test below also stops on a NaN length, which a test for 0 would let through.
void MomentumOperator::normalisedPolarisation(const complex8 e[3], complex8 unit[3], const char* kind) {
    double norm = 0;
    for (int d = 0; d < 3; ++d)
        norm += std::norm(e[d]);
    norm = std::sqrt(norm);
    if (!(norm > 0)) fatalMessage(std::string(kind) + "::setupBulk(): polarization vector has zero length!");
    for (int d = 0; d < 3; ++d)
        unit[d] = e[d] / norm;
}

// The test is on the components as given, without tolerance or removal of a common phase: (i, 0,
// 0) counts as complex although it is parallel to (1, 0, 0).
void MomentumOperator::setStorageFor(const complex8 e[3]) {
    symmetric = e[0].imag() == 0 && e[1].imag() == 0 && e[2].imag() == 0;
}

void MomentumOperator::setOperators(const Array<complex8>& bulk, const double kParallel[3]) {
    setDerivativeForm(operators_, bulk, nDim, nBlock, kParallel, "MomentumOperator", "bulkP_");
}

void MomentumOperator::setSuperlatVector(const double K[3]) {
    addSuperlatticeVector(operators_, nDim, nBlock, boundary, K, "MomentumOperator");
}

// The order matters: setOperators assigns operators_ from bulkP_ and kParallel, setSuperlatVector
// adds the contribution of K to them, and initialize then discretizes the result. Swapping the
// first two would overwrite K's part.
void MomentumOperator::setWaveVector(const double k[3]) {
    double K[3], kParallel[3];
    splitWaveVector(k, nDim, K, kParallel);
    setOperators(bulkP_, kParallel);
    setSuperlatVector(K);
    initialize(coordinates, paramGrid);
}

// ---- single band ----

void SingleBandMomentumOperator::setupBulk(const complex8 e[3], bool, bool centralDifferences, bool) {
    complex8 u[3];
    normalisedPolarisation(e, u, "SingleBandMomentumOperator");
    nMatParam = 7;
    bulkP_.undefine();
    bulkP_.allocate(1, 7, 1, 16);
    std::fill(bulkP_.data(), bulkP_.data() + bulkP_.size(), complex8(0));
    if (useEnvelopePart) {
        // d/dk_K of k_a M_ab k_b: one front- and one back-factor term of direction b for K = a, of a for
        // K = b. LEFT[a] is k_a M, LEFT[a] + 1 is M k_a.
        static constexpr int LEFT[3] = {3, 8, 15};
        // The parameter of M_ab (a, b from 0).
        static constexpr int PARAM[3][3] = {{2, 4, 6}, {4, 3, 7}, {6, 7, 5}};
        // Only pairs with b >= a are visited, as M_ab and M_ba share one parameter. For e = (1, 0,
        // 0), M11 gets 1 on terms 3 and 4, M12 on terms 8 and 9, and M13 on terms 15 and 16: the
        // velocity is k1 M11 + M11 k1 + k2 M12 + M12 k2 + k3 M13 + M13 k3.
        for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b) {
                const int p = PARAM[a][b];
                for (int t : {LEFT[a], LEFT[a] + 1})
                    bulkP_(p, t) += u[b];
                // On the diagonal this second half would add the same two terms again and double
                // M11, M22 and M33.
                if (b != a)
                    for (int t : {LEFT[b], LEFT[b] + 1})
                        bulkP_(p, t) += u[a];
            }
        oneSidedFirstOrder = !centralDifferences;
    }
    setStorageFor(e);
    allocParamGrid(paramGrid);
}

// Nothing is turned here, so the polarisation given to setupBulk and the matrix given to
// setMatGrid have to be in the axes of the wave vector already.
void SingleBandMomentumOperator::rotateBulk(const double[3][3]) {}

void SingleBandMomentumOperator::setMatGrid(double, double, const Matrix3& A, const std::array<double, 14>&,
                                            const std::array<double, 3>&, int i, int j, int k) {
    // The order follows PARAM in setupBulk. The first value is 0 because a potential has no
    // wave-vector derivative; the lower triangle of A is not read, so A is taken as symmetric.
    const double values[7] = {0, A(0, 0), A(1, 1), A(0, 1), A(2, 2), A(0, 2), A(1, 2)};
    for (int p = 1; p <= 7; ++p)
        paramGrid(p, i, j, k) = values[p - 1];
}

void SingleBandMomentumOperator::print() const {
    for (int p = 1; p <= nMatParam; ++p)
        for (int t = 1; t <= 16; ++t)
            if (hasTerm(bulkP_(p, t))) printTerm(bulkP_(p, t), t, singleBandName(p));
}

// ---- multi band ----

void MultiBandMomentumOperator::setupBulk(const complex8 e[3], bool symmetrize, bool centralDifferences,
                                          bool zincblende) {
    complex8 u[3];
    normalisedPolarisation(e, u, "MultiBandMomentumOperator");
    isZincblende = zincblende;
    oneSidedFirstOrder = !centralDifferences;
    setStorageFor(e);
    // This has to come before the parameter count, whose choices treat whatever is not 6 as 8
    // bands.
    if (nBlock != 6 && nBlock != 8) fatalMessage("setupBulk(): number of bands not implemented!");
    nMatParam = zincblende ? (nBlock == 6 ? 7 : 11) : (nBlock == 6 ? 12 : 20);
    Array<complex8> H(1, nMatParam, 1, 16, 1, nBlock, 1, nBlock);
    std::fill(H.data(), H.data() + H.size(), complex8(0));
    addKpHamiltonian(H, zincblende, nBlock);
    // Symmetrizing would undo this step: the mean of N+ - M and N- + M is (N+ + N-) / 2, in which
    // M has cancelled.
    if (zincblende && !symmetrize) addAntisymmetricM(H, nBlock);
    // The wurtzite velocity always comes from the symmetrized Hamiltonian.
    if (symmetrize || !zincblende) symmetrizeTable(H, zincblende);
    bulkP_.undefine();
    bulkP_.allocate(H);
    velocityTable(H, u, zincblende, useInterbandPart, useEnvelopePart, bulkP_);
    H.undefine();
    allocParamGrid(paramGrid);
}

// The table is turned in place, so a second call would rotate it again; a new orientation starts
// from setupBulk.
void MultiBandMomentumOperator::rotateBulk(const double R[3][3]) {
    rotateBulkTable(bulkP_, nBlock, R);
}

void MultiBandMomentumOperator::setMatGrid(double Ev, double Ec, const Matrix3& A,
                                           const std::array<double, 14>& list,
                                           const std::array<double, 3>& splittings, int i, int j, int k) {
    if (nBlock != 6 && nBlock != 8)
        fatalMessage(
            "MultiBandMomentumOperator::setMatGrid(): this method is implemented for 6band and 8band only");
    placeKpParameters(paramGrid, isZincblende, nBlock, Ev, Ec, A(0, 0), list, splittings, i, j, k);
}

void MultiBandMomentumOperator::print() const {
    for (int i = 1; i <= nBlock; ++i) {
        for (int j = 1; j <= nBlock; ++j) {
            bool any = false;
            for (int p = 1; p <= nMatParam; ++p)
                for (int t = 1; t <= 16; ++t) {
                    const complex8 v = bulkP_(p, t, i, j);
                    if (!hasTerm(v)) continue;
                    printTerm(v, t, kpParameterName(p, isZincblende));
                    any = true;
                }
            if (!any) out::text("0      ");
            out::text("\t");
        }
        out::text("\n");
    }
}

// Must agree with printRightK on the term numbers. Term 11 is k1*...*k3 and its mirror 12 is
// k3*...*k1; term 3 has a left factor alone, and 1, 4, 9 and 16 print nothing here.
void printLeftK(int term) {
    switch (term) {
    case 2:
    case 3:
    case 6:
    case 11:
        out::text("k1*");
        break;
    case 5:
    case 7:
    case 8:
    case 13:
        out::text("k2*");
        break;
    case 10:
    case 12:
    case 14:
    case 15:
        out::text("k3*");
        break;
    default:
        break;
    }
}

void printRightK(int term) {
    switch (term) {
    case 2:
    case 4:
    case 7:
    case 12:
        out::text("*k1");
        break;
    case 5:
    case 6:
    case 9:
    case 14:
        out::text("*k2");
        break;
    case 10:
    case 11:
    case 13:
    case 16:
        out::text("*k3");
        break;
    default:
        break;
    }
}

// A part equal to 0 is dropped unless both are, which prints "+0.000". The plus sign is written
// explicitly while a minus comes from the number itself, so terms can be joined without a
// separator.
void printComplexCoefficient(const complex8& z, bool compact) {
    const double re = z.real(), im = z.imag();
    if (re == 0 && im == 0) {
        out::text(formatString("+%.3f", re));
        return;
    }
    if (re != 0) {
        if (compact && re == 1)
            out::text("+");
        else if (compact && re == -1)
            out::text("-");
        else
            out::text(formatString(re >= 0 ? "+%.3f" : "%.3f", re));
    }
    if (im == 0) return;
    if (compact && im == 1)
        out::text("+i");
    else if (compact && im == -1)
        out::text("-i");
    else
        out::text(formatString(im >= 0 ? "+%.3fi" : "%.3fi", im));
}

} // namespace semquill
