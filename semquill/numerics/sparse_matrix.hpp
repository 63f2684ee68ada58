// SparseMatrix: the band or block-band matrix of the finite-volume operators, on the sparse library of
// numerics/sparse_library.hpp. SpMatrix holds the structure (offsets, pointer tables, counts, the grid from
// which stencil offsets follow); SparseMatrix adds the values, the factor (inverted diagonal or incomplete
// LDL) and the work vectors of the iterative solvers, and offers the operations on them.
//
// Lifecycle: constructed (structure kind -1) -> setup/blocksetup (kind 0 band, 1 block) -> factorized. One
// matrix per element type is active (its sizes are the library's state); every value operation requires its
// matrix to be defined and active. To redefine or destroy a matrix its owner calls release(), which returns
// it to the constructed state. Every failure stops the program (driver/fatal.hpp) with the texts of the
// messages.
#pragma once

#include "numerics/array.hpp"
#include "numerics/linear_operator.hpp"
#include "numerics/scalar.hpp"
#include "numerics/tridiagonal_solve.hpp"

namespace semquill {

class SpMatrix {
  public:
    SpMatrix();
    virtual ~SpMatrix() noexcept(false);
    SpMatrix(const SpMatrix&) = delete;
    SpMatrix& operator=(const SpMatrix&) = delete;

    void setDimensions(int nx, int ny, int nz);
    void setPeriodic(bool x, bool y, bool z);
    // Upper-side band offsets of a stencil (-1..1)^3 whose positive entries mark coupled neighbours, in
    // discovery order into offsets(1..nb) (offsets(0) = 0); the caller provides room.
    void getDiagonals(const Array<int>& stencil, int& nb, Array<int>& offsets);
    void undefine();
    void clearFactorization();

    int structureKind() const { return kind_; }
    bool hermitian() const { return hermitian_; }
    int nblk() const { return nblk_; }
    int order() const { return n_; }
    int ndiagMax() const { return ndiagMax_; }
    int s1() const { return s1_; }
    int s2() const { return s2_; }
    int storedCount() const { return stored_; }
    int factorKind() const { return factorKind_; }
    const Array<int>& ioffTable() const { return ioff_; }
    const Array<int>& ndiagTable() const { return ndiag_; }
    const Array<int>& ptrSym() const { return ptrSym_; }
    const Array<int>& ptrFull() const { return ptrFull_; }
    const Array<int>& ptrInUse() const { return ptr_; }

    // The entry being assembled: its block (I, J) and row (1..n within the block).
    void setCurrentBlock(int I, int J) {
        curBlockRow_ = I;
        curBlockCol_ = J;
    }
    void setCurrentRow(int row) { curRow_ = row; }

  protected:
    void setupCore(int n, int nb, const Array<int>& ioff, bool hermitian);
    void setupBlockCore(int n, int nblk, const Array<int>& ndiag, const Array<int>& ioffBlock,
                        bool hermitian);
    // Value position (0-based) of the entry (r, c) of the current block; the second result tells whether it
    // lies below the diagonal (of a diagonal block) or in a block below the block diagonal.
    int entryPosition(int r, int c, bool& mirrored) const;
    // The same, or -1 when the entry's diagonal is not stored.
    int findPosition(int r, int c, bool& mirrored) const;

    Array<int> ioff_;
    Array<int> ndiag_;
    Array<int> ptrSym_;
    Array<int> ptrFull_;
    Array<int> ptr_;
    int kind_ = -1;
    bool hermitian_ = false;
    int nblk_ = -1;
    int n_ = -1;
    int ndiagMax_ = -1;
    int s1_ = -1;
    int s2_ = -1;
    int stored_ = -1;
    int curBlockRow_ = 1;
    int curBlockCol_ = 1;
    int curRow_ = 1;
    int curCol_ = 1;
    int nx_ = 0, ny_ = 0, nz_ = 0;
    bool periodic_[3] = {false, false, false};
    int factorKind_ = -1;
    bool symFactor_ = false;
    Array<int> factorPtr_;
    Array<int> factorIoff_;
};

// What the neighbour sweep of SparseMatrix::setColVal reads of the discretization that owns the matrix: the
// grid counts and periodic directions, the shift of each stencil neighbour, the operator coefficient of a
// neighbour and component pair at every grid point, and the coupling weight of two points (the product of
// their point flags, so that pairs with a flagged-out point get 0).
template <class T> class DiscretizationInterface {
  public:
    virtual ~DiscretizationInterface() noexcept(false) = default;
    virtual double couplingWeight(int x, int y, int z, int xq, int yq, int zq, int a, int b) = 0;
    // Fills out (1..nx, 1..ny, 1..nz) with the coefficient of the neighbour for components a, b.
    virtual void applyOperatorTerm(Array<T>& out, int neighbour, int a, int b) = 0;
    // Grid count and periodic flag of direction 1 (x), 2 (y) or 3 (z).
    virtual int gridCount(int direction) const = 0;
    virtual bool periodic(int direction) const = 0;
    virtual void neighbourShift(int neighbour, int& sx, int& sy, int& sz) const = 0;
};

template <class T> class SparseMatrix : public SpMatrix, public LinearOperator<T> {
  public:
    SparseMatrix() = default;
    ~SparseMatrix() noexcept(false) override;

    void setup(int n, int nb, const Array<int>& ioff, bool hermitian);
    void blocksetup(int n, int nblk, const Array<int>& ndiag, const Array<int>& ioffBlock, bool hermitian);
    void activate();
    // The active matrix of this element type (nullptr when none).
    static SparseMatrix* active();
    // Back to the constructed state: value arrays released, factorization and structure forgotten, no longer
    // active.
    void release();

    // Writes value at the entry (current row, column) of the current block.
    void setColVal(int column, const T& value);
    // Where setColVal(column, ...) on row `row` of the current block writes: the value position (0-based),
    // and in flags bit 1 for an entry below the diagonal or in a block below the block diagonal, bit 2 for
    // a diagonal entry of a diagonal block. Stops when the entry's diagonal is not stored.
    int valuePosition(int row, int column, char& flags) const;
    // Writes value as setColVal does at a position and flags from valuePosition of the same structure; the
    // matrix must be active.
    void setValueAt(int position, char flags, const T& value) {
        T v = value;
        if constexpr (std::is_same_v<T, complex8>) {
            if (hermitian_) {
                if (flags & 2)
                    v = complex8(value.real(), 0);
                else if (flags & 1)
                    v = std::conj(value);
            }
        }
        values_[position] = v;
    }
    // The entry (row, column) of the current block: 0 when its diagonal is not stored; with hermitian
    // storage an entry of the triangle that is not kept reads as the conjugate of its mirror.
    T getEntry(int row, int column) const;
    // Writes, for every grid point p whose neighbour q lies inside the grid (wrapped in periodic directions),
    // the coupling weight of p and q times the coefficient at p into the entry (p, q) of the current block.
    void setColVal(DiscretizationInterface<T>& discretization, int neighbour, int a, int b);

    SparseMatrix& operator=(double scalar);
    // The main diagonal, block after block, into or from an array of nblk * n entries (setDiag with
    // sameForAllBlocks: n entries that every block takes). A complex matrix also takes real values.
    void getDiag(Array<T>& d);
    void getRealDiag(Array<double>& d);
    void setDiag(const Array<T>& d, bool sameForAllBlocks);
    // A member template, so that a real matrix, whose setDiag(const Array<T>&, bool) has the same
    // signature, does not get a second definition of it.
    template <class U = T>
    void setDiag(const Array<double>& d, bool sameForAllBlocks) requires std::same_as<U, complex8>;
    // Adds s (subtracts s) to the real part of every main-diagonal entry.
    SparseMatrix& operator+=(double s) requires std::same_as<T, complex8>;
    SparseMatrix& operator-=(double s) requires std::same_as<T, complex8>;
    // A := diag(d) A diag(d); with oneBlockVector a block matrix takes one value per block row.
    void diagmul(const Array<double>& d, bool oneBlockVector);
    void matmul(const Array<T>& x, Array<T>& y, bool transpose, bool conjugate);
    void linmul(const int& n, const T* x, T* y, bool transpose, bool conjugate) override;
    void appsolve(const int& n, const T* b, T* x) override;

    int factLDL(int full, double shift, double pivotFloor) requires std::same_as<T, double>;
    int factBlockLDL(int full, double pivotFloor) requires std::same_as<T, double>;
    // The diagonal preconditioner: factor(i) = 1 / (A(i, i) - shift).
    void factDiag(double shift);
    // The factor vector sized to the order and the factorization dropped (kind 0, nothing factorized yet).
    void resetWork();
    // x with A x = b; with a diagonal given, A's own diagonal replaced by it (the matrix stays unchanged).
    int solveTridiag(const Array<double>& b, Array<double>& x,
                     const Array<double>* diagonal = nullptr) requires std::same_as<T, double>;
    // The three diagonals of a tridiagonal matrix for solveTridiagonal (no right-hand side yet), with a
    // diagonal given in place of its own; they stay valid while the matrix keeps its values.
    TridiagonalSystem tridiagonal(const Array<double>* diagonal = nullptr) requires std::same_as<T, double>;
    // Returns the solver's status: 0 converged, 5 ended without meeting the tolerance.
    int solveLinear(const Array<double>& b, Array<double>& x, int method, bool precondition,
                    double relAccuracy, double absAccuracy, int iterationLimit, int outputLevel,
                    bool changeCriterion) requires std::same_as<T, double>;
    // Gershgorin bounds of a hermitian matrix.
    void getEigLimits(double& lower, double& upper);

    // Eigenpairs of hermitian matrices, eigenvalues ascending into eigvals(1..) and eigenvector j as column
    // j of eigvecs (n values each). The three share the debug levels: above 2 every eigenvalue is listed,
    // at 2 the first and the last.
    //
    // The k lowest (top clear) or k highest (top set) pairs of a tridiagonal matrix by LAPACK; all of them
    // for k = n. Returns 0.
    int eigtridiag(int n, int k, bool top, Array<double>& eigvals, Array<double>& eigvecs,
                   int debug) requires std::same_as<T, double>;
    // ARPACK on a polynomial filter of A (kind 0 plain power, 1 Chebyshev, 2 Legendre) that suppresses
    // [m, upper] (top clear: the lowest are wanted) or [lower, m] (top set) of the Gershgorin interval; m is
    // its midpoint for kind 0 and the cutoff otherwise. basis is the requested number of Arnoldi vectors
    // (see arpackBasisSize). Returns 0, -1 when the iteration limit was reached, -10 for a cutoff outside
    // the Gershgorin interval (nothing solved) and, with debug above 2, -11 when a converged eigenvalue lies
    // beyond the cutoff. The eigenvector array is scratch until it receives the result.
    int arpack(int n, int k, double tolerance, int iterations, int order, int basis, double cutoff, bool top,
               int kind, int& nconv, Array<double>& eigvals, Array<T>& eigvecs, int debug);
    // ARPACK on (A - shift)^-1: side 0 the pairs nearest to the shift, +1 those just above it, -1 those just
    // below. Each inverse is a conjugate-gradient solve to the inner accuracies, preconditioned by the
    // diagonal or (diagonalPreconditioner clear) by the incomplete LDL factor of A - shift with the pivot
    // threshold factorParameter, which stays behind as the matrix's factor. The shift is undone when the
    // iteration succeeded, so the eigenvalues are those of A. Returns the iteration's status: 0, -1 at the
    // iteration limit, or the code of a failed inner solve.
    int arpack_inv(int n, int k, double tolerance, int iterations, int basis, double shift,
                   double innerAbsolute, double innerRelative, int innerIterations,
                   bool diagonalPreconditioner, double factorParameter, int& nconv, Array<double>& eigvals,
                   Array<T>& eigvecs, int debug, int side) requires std::same_as<T, complex8>;
    // The whole matrix as a dense N x N array (a hermitian one completed from its stored triangle). D is
    // replaced unless it is already an N x N array over 1..N.
    void createDense(Array<T>& D) requires std::same_as<T, complex8>;
    void ensureWorkArray(int k);

    Array<T>& values() { return values_; }
    Array<T>& factor() { return factor_; }
    Array<T>& work() { return work_; }

  private:
    void guard(const char* prefix) const;
    template <class U> void writeDiag(const Array<U>& d, bool sameForAllBlocks);
    // The factor array sized to the hermitian layout and marked as an LDL factor with the symmetric tables.
    void useLdlFactor();
    // The request checks shared by the ARPACK members, prefix "SparseMatrix:<name>():".
    void checkEigenRequest(const char* name, int n, int k, const Array<double>& eigvals,
                           const Array<T>& eigvecs) const;
    void eigLimits(double& lower, double& upper) const;

    Array<T> values_;
    Array<T> factor_;
    Array<T> work_;
};

// The number of Arnoldi vectors for k eigenpairs of an order-n matrix: max(k + 2, requested, 10) for a
// positive request, else max(k + 2, 20, 2.5 k); never more than n.
int arpackBasisSize(int k, int requested, int n);

// Starts the notes of the eigensolves afresh for a new run: a warning said once in a run is said again.
void resetEigenNotes();

extern template class SparseMatrix<double>;
extern template class SparseMatrix<complex8>;
extern template void SparseMatrix<complex8>::setDiag<complex8>(const Array<double>& d, bool sameForAllBlocks);

} // namespace semquill
