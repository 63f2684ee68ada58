/*
 * Evaluates momentum matrix elements by applying the operator's sparse matrix to one state and
 * projecting the result on the other. The set-up calls mostly forward to the operator, which setup
 * must have created first. Both evaluation routines overwrite the shared work array with the
 * transposed product of A, so one object cannot serve two evaluations at once.
 */
#include "physics/optics/momentum_matrix_element.hpp"

#include <cmath>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

constexpr int OPTICS_BOUNDARY[3] = {2, 2, 2};

template <class Op>
std::unique_ptr<MomentumOperator> makeOperator(int nDim, const int gridSize[3], int nBlock,
                                               const Array<double>& coordinates) {
    return std::make_unique<Op>(nDim, gridSize, OPTICS_BOUNDARY, nBlock, coordinates);
}

} // namespace

std::unique_ptr<MomentumMatrixElement> MomentumMatrixElement::create(bool multiBand) {
    if (multiBand) return std::make_unique<MultiBandMomentumMatrixElement>();
    return std::make_unique<SingleBandMomentumMatrixElement>();
}

// The release is skipped while a stop unwinds, because an exception leaving a destructor during
// unwinding ends the program; op and work are then still destroyed as members.
MomentumMatrixElement::~MomentumMatrixElement() noexcept(false) {
    if (!unwindingAfterStop()) release();
}

void MomentumMatrixElement::setup(int nDim, const int gridSize[3], int nBlock,
                                  const Array<double>& coordinates) {
    op = createOperator(nDim, gridSize, nBlock, coordinates);
    work.undefine();
    // The band range comes from the operator's own nBlock, not from the argument, so that work
    // fits the matrix it receives products from.
    work.allocate(1, gridSize[0], 1, gridSize[1], 1, gridSize[2], 1, op->nBlock);
}

// Mode 0 turns the envelope part off, mode 1 the interband part; 2 leaves both on. The flags live
// in the operator, so a new setup needs this call again.
void MomentumMatrixElement::setMode(int m) {
    mode = m;
    op->useInterbandPart = m != 1;
    op->useEnvelopePart = m != 0;
}

// Only stores the vector; the operator sees it at initialize, so a changed k needs another
// initialize before the next evaluate.
void MomentumMatrixElement::setWaveVector(const double k[3]) {
    for (int d = 0; d < 3; ++d)
        waveVector[d] = k[d];
}

// The three switches are read at this moment, so they have to be set before the call.
void MomentumMatrixElement::setupBulk(const complex8 polarisation[3]) {
    op->setupBulk(polarisation, symmetrize, centralDifferences, zincblende);
}

void MomentumMatrixElement::rotateBulk(const double R[3][3]) {
    op->rotateBulk(R);
}

void MomentumMatrixElement::print() const {
    op->print();
}

void MomentumMatrixElement::initialize() {
    op->setWaveVector(waveVector);
}

complex8 MomentumMatrixElement::weightedOverlap(const Array<complex8>& A, const Array<complex8>& B) const {
    complex8 sum = 0.0;
    for (int x = A.lower(1); x <= A.upper(1); ++x) {
        for (int y = A.lower(2); y <= A.upper(2); ++y) {
            for (int z = A.lower(3); z <= A.upper(3); ++z) {
                // The box volume is the inverse square of the stored weight: w = 0.5 stands for a
                // volume of 4.
                const double w = op->invBoxVol(x, y, z);
                const double volume = 1.0 / (w * w);
                for (int b = A.lower(4); b <= A.upper(4); ++b)
                    sum += std::conj(A(x, y, z, b)) * B(x, y, z, b) * volume;
            }
        }
    }
    return sum;
}

void MomentumMatrixElement::applyTransposed(const Array<complex8>& A) {
    op->matrix.matmul(A, work, true, false);
}

// Forms the sum of conj(B) times transpose(matrix) A. The norms are squared lengths, so 4 and 9
// divide the sum by 2 and 3; a state of zero norm gives no finite result.
complex8 MomentumMatrixElement::evaluate(const Array<complex8>& A, const Array<complex8>& B, bool skipNorms) {
    double nA = 1.0, nB = 1.0;
    if (!skipNorms) {
        nA = weightedOverlap(A, A).real();
        nB = weightedOverlap(B, B).real();
    }
    applyTransposed(A);
    complex8 s = 0.0;
    // A flat index runs through B and work together, so B must have the shape of work; no box
    // volume enters, since the matrix is already box integrated.
    for (int p = 0; p < B.size(); ++p)
        s += std::conj(B[p]) * work[p];
    return s / std::sqrt(nA) / std::sqrt(nB);
}

// Same product as evaluate, but summed over the bands point by point. The loops follow the ranges
// of work while local takes those of A, so the two must agree.
std::array<double, 2> MomentumMatrixElement::evaluateLocal(const Array<complex8>& A, const Array<complex8>& B,
                                                           Array<complex8>& local) {
    const double nB = weightedOverlap(B, B).real();
    const double nA = weightedOverlap(A, A).real();
    const double c = 1.0 / (std::sqrt(nB) * std::sqrt(nA));
    if (local.hasData()) local.undefine();
    local.allocate(A.lower(1), A.upper(1), A.lower(2), A.upper(2), A.lower(3), A.upper(3));
    applyTransposed(A);
    complex8 total = 0.0;
    for (int x = work.lower(1); x <= work.upper(1); ++x) {
        for (int y = work.lower(2); y <= work.upper(2); ++y) {
            for (int z = work.lower(3); z <= work.upper(3); ++z) {
                complex8 v = 0.0;
                for (int b = work.lower(4); b <= work.upper(4); ++b)
                    v += std::conj(B(x, y, z, b)) * work(x, y, z, b);
                // Scaling each point before it is stored makes the entries of local add up to the
                // returned element.
                v *= c;
                local(x, y, z) = v;
                total += v;
            }
        }
    }
    return {total.real(), total.imag()};
}

// The splittings are read with each cell, so they must be set before the first one.
void MomentumMatrixElement::setMaterialCell(const Matrix3& A, const std::array<double, 14>& list, int i,
                                            int j, int k) {
    op->setMatGrid(0.0, 0.0, A, list, splittings, i, j, k);
}

// Leaves op null: setup has to run again before any call that uses the operator.
void MomentumMatrixElement::release() {
    op.reset();
    work.undefine();
}

std::unique_ptr<MomentumOperator>
SingleBandMomentumMatrixElement::createOperator(int nDim, const int gridSize[3], int nBlock,
                                                const Array<double>& coordinates) {
    return makeOperator<SingleBandMomentumOperator>(nDim, gridSize, nBlock, coordinates);
}

std::unique_ptr<MomentumOperator>
MultiBandMomentumMatrixElement::createOperator(int nDim, const int gridSize[3], int nBlock,
                                               const Array<double>& coordinates) {
    return makeOperator<MultiBandMomentumOperator>(nDim, gridSize, nBlock, coordinates);
}

} // namespace semquill
