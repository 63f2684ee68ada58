/*
 * Keeps square band matrices, and block matrices built from such bands, diagonal by diagonal in
 * one value array, with assembly, products, factorization and iterative solution on top. Setup
 * builds integer tables that turn a row and column into a position in that array; ptr_ views the
 * table that fits the storage, half for hermitian matrices and full otherwise. The working order
 * is setup or blocksetup, activate, entries, a factorization if a preconditioner is wanted,
 * solveLinear, and finally release. The numerical work is done by free kernels on raw pointers,
 * and one matrix per element type is active at a time, which guard() checks before values are
 * used.
 */
#include "numerics/sparse_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "numerics/krylov_real.hpp"
#include "numerics/sparse_factor.hpp"
#include "numerics/sparse_library.hpp"
#include "numerics/vector_ops.hpp"

namespace semquill {

namespace {

[[noreturn]] void stop(const std::string& text) {
    fatalError(text);
}

// Band tables of one band matrix of order n with nb bands: ioff(0..nb+1) (entries 1..nb given), ptr_sym and
// ptr_full over -nb..nb (ps and pf point at element -nb). Returns S1 and S2.
void sparseSetup(int n, int nb, int* ioff, int* ps, int* pf, int& S1, int& S2, const char* prefix) {
    // With the pointers moved to the middle, s and f take indices -nb..nb: positive for diagonals
    // above the main one, negative for those below.
    int* s = ps + nb;
    int* f = pf + nb;
    ioff[0] = 0;
    s[0] = f[0] = 0;
    // S1 ends as n plus the lengths n - ioff[k] of the upper diagonals. For n = 5 and offsets 1
    // and 3 it is 15 - 1 - 3 = 11, that is 5 + 4 + 2.
    S1 = n * (nb + 1);
    for (int k = 1; k <= nb; ++k) {
        if (ioff[k] < 1 || ioff[k] > n - 1)
            stop(std::string(prefix) + "(): ioff must be positive and inside matrix.");
        if (ioff[k] <= ioff[k - 1]) stop(std::string(prefix) + "(): ioff must increasing.");
        // The table value is chosen so that s[k] + column is the 1-based position. With n = 5 and
        // offsets 1 and 3, s[1] = 4 and s[2] = 6, so entry (1,2) is element 6, right after the
        // five diagonal elements, and (1,4) is element 10.
        s[k] = s[k - 1] + n - ioff[k];
        // In half storage the lower entry (c,r) shares the slot of (r,c), so both signs of k carry
        // the same table value.
        s[-k] = s[k];
        S1 -= ioff[k];
    }
    // This needs the final S1 and so cannot be merged into the loop above. Full storage places the
    // lower diagonals after all S1 upper elements: in the example f[-1] = 4 + 11 - 5 = 10, so
    // entry (2,1) is element 12, the first one past the upper part.
    for (int k = 1; k <= nb; ++k) {
        f[k] = s[k];
        f[-k] = s[k] + S1 - n;
    }
    // The main diagonal is stored once, hence the - n: 2 * 11 - 5 = 17 elements in the example.
    S2 = 2 * S1 - n;
    // The closing entry holds n, an offset no diagonal can have. It is the reason offset tables
    // need room for nb + 2 entries.
    ioff[nb + 1] = n;
}

void checkEmpty(int S1, int S2, const char* prefix) {
    // A purely diagonal matrix of order 3 gives S1 = S2 = 3 and is refused, while order 2 with one
    // band gives 3 and 4 and passes.
    if (S1 <= 2 || S2 <= 3) stop(std::string(prefix) + "(): Empty matrix !!");
}

// There is one slot for each element type, so a real and a complex matrix can be active at the
// same time. The slot does not own the matrix.
template <class T> SparseMatrix<T>*& activeSlot() {
    static SparseMatrix<T>* slot = nullptr;
    return slot;
}

} // namespace

// ---- SpMatrix ----

SpMatrix::SpMatrix() = default;

// noexcept(false) lets an exception raised on the way leave the destructor instead of ending the
// program. The factor views are dropped before undefine() removes the tables they may point to.
SpMatrix::~SpMatrix() noexcept(false) {
    if (unwindingAfterStop()) return;
    clearFactorization();
    undefine();
}

// Only the grid size is recorded here, for getDiagonals(). It must come before setup, because
// kind_ is no longer -1 afterwards. Unused directions are given as 1 and must be the last ones:
// (8,1,1) and (8,6,1) pass, (8,1,6) does not.
void SpMatrix::setDimensions(int nx, int ny, int nz) {
    if (kind_ != -1) stop("SpMatrix:setDimensions(): Matrix structure already defined.");
    if (nx <= 0 || ny <= 0 || nz <= 0) stop("SpMatrix::setDimensions(): Nonpositive input dimension.");
    if (nx == 1) stop("SpMatrix::setDimensions(): The x-direction must always be defined!");
    if (ny == 1 && nz > 1) stop("SpMatrix::setDimensions(): Only x, x-y, x-y-z allowed!");
    for (int c : {nx, ny, nz})
        if (c == 2 || c == 3) stop("SpMatrix::setDimensions(): Need at least 4 lines for a valid dimension!");
    nx_ = nx;
    ny_ = ny;
    nz_ = nz;
}

void SpMatrix::setPeriodic(bool x, bool y, bool z) {
    if (kind_ != -1) stop("SpMatrix:setPeriodic(): Matrix structure already defined.");
    periodic_[0] = x;
    periodic_[1] = y;
    periodic_[2] = z;
}

// Derives from a 3x3x3 coupling stencil the positive diagonal offsets that setup expects, with
// grid points numbered x fastest, then y, then z. On a 4x4x1 grid with couplings along the axes
// this yields 1 and 4, and with x periodic 1, 3 and 4.
void SpMatrix::getDiagonals(const Array<int>& stencil, int& nb, Array<int>& offsets) {
    const char* p = "SpMatrix::getDiagonals(): ";
    if (nx_ <= 0 || ny_ <= 0 || nz_ <= 0) stop(std::string(p) + "Undefined grid dimensions.");
    if (stencil.dimensions() != 3) stop(std::string(p) + "Stencil must be 3D array.");
    for (int d = 1; d <= 3; ++d)
        if (stencil.lower(d) != -1 || stencil.upper(d) != 1)
            stop(std::string(p) + "Stencil must have dimensions (-1:1,-1:1,-1:1).");
    // Steps of -2 and 2 stand for the couplings that wrap around a periodic direction; a direction
    // with a single line gets no steps at all.
    const int rx = periodic_[0] ? 2 : 1;
    const int ry = ny_ == 1 ? 0 : (periodic_[1] ? 2 : 1);
    const int rz = nz_ == 1 ? 0 : (periodic_[2] ? 2 : 1);
    const long total = long(nx_) * ny_ * nz_;
    nb = 0;
    offsets(0) = 0;
    auto clamp = [](int s) { return std::clamp(s, -1, 1); };
    // Starting at 0 is enough for z, because the stencil test below looks at both a step and its
    // opposite.
    for (int sz = 0; sz <= rz; ++sz) {
        for (int sy = -ry; sy <= ry; ++sy) {
            for (int sx = -rx; sx <= rx; ++sx) {
                const int dx = clamp(sx), dy = clamp(sy), dz = clamp(sz);
                // An offset stands for the diagonals on both sides of the main one, so a coupling
                // in either direction is enough to create it.
                if (!(stencil(dx, dy, dz) > 0 || stencil(-dx, -dy, -dz) > 0)) continue;
                long m = dx + (dy + long(dz) * ny_) * nx_;
                // The correction turns the single step into the long way round: with nx = 4, sx =
                // 2 gives 1 + 2 = 3 and sx = -2 gives -1 - 2 = -3. The y and z corrections do the
                // same in units of nx and nx * ny.
                if (sx == -2) m += 2 - nx_;
                if (sx == 2) m += nx_ - 2;
                if (sy == -2) m += long(2 - ny_) * nx_;
                if (sy == 2) m += long(ny_ - 2) * nx_;
                if (sz == 2) m += long(nz_ - 2) * nx_ * ny_;
                // Offset 0 is the main diagonal, which is stored in any case, and negative offsets
                // are covered by their positive counterparts.
                if (m <= 0) continue;
                if (m >= total) stop(std::string(p) + "Internal error!");
                // Different steps can land on the same offset. With nx = 4 the wrapped step sx =
                // -2 combined with sy = 1 gives -3 + 4 = 1, the same as a plain step in x.
                bool known = false;
                for (int k = 1; k <= nb; ++k)
                    known = known || offsets(k) == m;
                if (known) continue;
                // The caller's table ends where it ends: a stencil with more offsets than it holds is
                // refused.
                if (offsets.dimensions() != 1 || nb + 1 > offsets.upper(1))
                    stop(std::string(p) + "Offset table too small.");
                // Offsets are kept in the order they are met and are not sorted here, whereas
                // sparseSetup() stops unless they strictly increase. The entry at nb + 1 is left
                // alone, yet setupCore() needs the table to reach that far.
                offsets(++nb) = int(m);
            }
        }
    }
}

// Returns the object to the state in which kind_ is -1, so that a new structure can be defined.
// Grid size and periodicity are lost too and must be given again before getDiagonals(). The view
// ptr_ goes before the two tables it can point to.
void SpMatrix::undefine() {
    nblk_ = n_ = ndiagMax_ = s1_ = s2_ = stored_ = -1;
    curBlockRow_ = curBlockCol_ = curRow_ = curCol_ = 1;
    nx_ = ny_ = nz_ = 0;
    periodic_[0] = periodic_[1] = periodic_[2] = false;
    ptr_.undefine();
    ndiag_.undefine();
    ioff_.undefine();
    ptrSym_.undefine();
    ptrFull_.undefine();
    kind_ = -1;
}

// factorKind_ is -1 for no factor, 0 for an inverted diagonal and 1 for a factor in the symmetric
// band layout. The factor values themselves belong to the derived class and are not touched here.
void SpMatrix::clearFactorization() {
    factorPtr_.undefine();
    factorIoff_.undefine();
    symFactor_ = false;
    factorKind_ = -1;
}

// Builds the structure of a single band matrix as the one-block case, so that loops over nblk_
// serve both kinds. The caller's ioff must start at 0 and reach nb + 1; it is copied, and entries
// 0 and nb + 1 of the copy are then overwritten by sparseSetup().
void SpMatrix::setupCore(int n, int nb, const Array<int>& ioff, bool hermitian) {
    const char* p = "SparseMatrixBase::setupCore(): ";
    if (n <= 1) stop(std::string(p) + "Input is too small for a matrix.");
    if (nb < 0 || nb >= n) stop(std::string(p) + "Not enough or too many bands defined.");
    if (!ioff.hasData()) stop("SparseMatrixBase:setupCore(): ioff is not defined.");
    if (ioff.dimensions() != 1 || ioff.lower(1) != 0 || ioff.upper(1) < nb + 1)
        stop("SpMatrix:setupCore(): ioff has incorrect dimensions.");
    n_ = n;
    nblk_ = 1;
    ndiag_.allocate(1, 1, 1, 1);
    ndiag_(1, 1) = nb;
    ndiagMax_ = nb;
    ioff_.allocate(0, nb + 1);
    for (int k = 0; k <= nb + 1; ++k)
        ioff_(k) = ioff(k);
    ptrSym_.allocate(-nb, nb);
    ptrFull_.allocate(-nb, nb);
    sparseSetup(n, nb, ioff_.data(), ptrSym_.data(), ptrFull_.data(), s1_, s2_, "sparse_setup");
    checkEmpty(s1_, s2_, "sparse_setup");
    // kind_ is set only after the checks in sparseSetup() and checkEmpty() have passed; 0 marks a
    // band matrix and 1 a block matrix.
    kind_ = 0;
    // Both tables are kept, since the symmetric one also describes LDL factors; ptr_ selects the
    // one that matches the values, and stored_ is their number.
    ptr_.pointsTo(hermitian ? ptrSym_ : ptrFull_);
    stored_ = hermitian ? s1_ : s2_;
}

// Builds the structure of nblk x nblk blocks of order n, each with its own offsets. A negative
// ndiag entry marks an absent block, which is allowed off the diagonal only. The pattern must be
// symmetric across the block diagonal even when the values are not.
void SpMatrix::setupBlockCore(int n, int nblk, const Array<int>& ndiag, const Array<int>& ioffBlock,
                              bool hermitian) {
    const std::string p = "SpMatrix:setupBlockCore(): ";
    n_ = n;
    nblk_ = nblk;
    if (nblk <= 0 || n <= 1) stop(p + "Undefined sparse matrix size.");
    if (!ioffBlock.hasData()) stop(p + "ioff is not defined.");
    if (!ndiag.hasData()) stop(p + "ndiag is not defined.");
    if (ndiag.dimensions() != 2 || ndiag.lower(1) != 1 || ndiag.upper(1) != nblk || ndiag.lower(2) != 1 ||
        ndiag.upper(2) != nblk)
        stop(p + "ndiag has incorrect dimensions.");
    ndiag_.allocate(1, nblk, 1, nblk);
    ndiagMax_ = -1;
    // Plain brackets walk the elements in storage order; the two tables have just been checked to
    // have equal bounds, so the orders agree.
    for (int k = 0; k < nblk * nblk; ++k) {
        ndiag_[k] = ndiag[k];
        ndiagMax_ = std::max(ndiagMax_, ndiag[k]);
    }
    if (ndiagMax_ < 0 || ndiagMax_ >= n) stop(p + "ndiagMax_ is negative or too large.");
    if (ioffBlock.dimensions() != 3 || ioffBlock.lower(1) != 0 || ioffBlock.upper(1) < ndiagMax_ + 1 ||
        ioffBlock.lower(2) != 1 || ioffBlock.upper(2) != nblk || ioffBlock.lower(3) != 1 ||
        ioffBlock.upper(3) != nblk)
        stop(p + "ioff has incorrect dimensions.");
    // All blocks get tables sized for the widest one. Blocks with fewer diagonals use just the
    // middle part, from -d to d.
    const int dm = ndiagMax_;
    ioff_.allocate(0, dm + 1, 1, nblk, 1, nblk);
    for (int J = 1; J <= nblk; ++J)
        for (int I = 1; I <= nblk; ++I)
            for (int m = 0; m <= dm + 1; ++m)
                ioff_(m, I, J) = ioffBlock(m, I, J);
    ptrSym_.allocate(-dm, dm, 1, nblk, 1, nblk);
    ptrFull_.allocate(-dm, dm, 1, nblk, 1, nblk);

    // The block tables: diagonal blocks first, then the off-diagonal blocks in block-row order.
    int S1 = 0, S2 = 0;
    for (int I = 1; I <= nblk; ++I) {
        const int d = ndiag_(I, I);
        if (d < 0) stop("blocksparse_setup(): Diagonal blocks must exist.");
        int s1, s2;
        int* ps = &ptrSym_(-d, I, I);
        int* pf = &ptrFull_(-d, I, I);
        sparseSetup(n, d, &ioff_(0, I, I), ps, pf, s1, s2, "sparse_setup");
        // sparseSetup() numbers each block from zero, so the totals so far are added. As its
        // middle entry was 0, ptr_(0, I, I) becomes the zero-based start of the main diagonal of
        // block I, which the diagonal methods rely on.
        for (int m = 0; m <= 2 * d; ++m) {
            ps[m] += S1;
            pf[m] += S2;
        }
        S1 += s1;
        S2 += s2;
    }
    for (int I = 1; I <= nblk; ++I) {
        for (int J = 1; J <= nblk; ++J) {
            if (J == I) continue;
            if (ndiag_(I, J) != ndiag_(J, I)) stop("blocksparse_setup(): Block structure must be symmetric.");
            const int e = ndiag_(I, J);
            if (e < 0) continue;
            // The offsets given for block (I,J) must equal those of (J,I), because both blocks are
            // going to share storage in the hermitian case.
            for (int m = 1; m <= e; ++m)
                if (ioff_(m, I, J) != ioff_(m, J, I))
                    stop("blocksparse_setup(): Matrix structure must be symmetric.");
            int s1, s2;
            int* ps = &ptrSym_(-e, I, J);
            int* pf = &ptrFull_(-e, I, J);
            sparseSetup(n, e, &ioff_(0, I, J), ps, pf, s1, s2, "sparse_setup");
            for (int m = 0; m <= 2 * e; ++m) {
                // An off-diagonal block is not symmetric in itself, so even half storage keeps it
                // whole and takes the full layout. This line must read pf[m] before the next one
                // shifts it.
                ps[m] = pf[m] + S1;
                pf[m] += S2;
            }
            // Half storage counts a pair of blocks once. With two blocks of order 5, all
            // tridiagonal, the diagonal blocks give 9 + 9 and the pair 13, so S1 = 31, while S2 =
            // 4 * 13 = 52.
            if (I < J) {
                S1 += s2;
            } else {
                for (int m = -e; m <= e; ++m)
                    ptrSym_(m, I, J) = ptrSym_(-m, J, I);
            }
            S2 += s2;
        }
    }
    if (S1 <= 2 || S2 <= 3) stop("blocksparse_setup(): Empty matrix !!");
    s1_ = S1;
    s2_ = S2;
    kind_ = 1;
    ptr_.pointsTo(hermitian ? ptrSym_ : ptrFull_);
    stored_ = hermitian ? s1_ : s2_;
}

// Turns a row and column into a zero-based position, or returns -1 if that diagonal or block is
// not part of the structure. For block matrices r and c count within the current block, so the
// block must be chosen first. Both are expected in 1..n, as the search goes by their distance
// alone. mirrored is set only on success.
int SpMatrix::findPosition(int r, int c, bool& mirrored) const {
    const int d = std::abs(r - c);
    if (kind_ == 0) {
        const int nb = ndiag_(1, 1);
        int k = 0;
        // Offset 0 sits at index 0, so the main diagonal is found by the same search.
        while (k <= nb && ioff_(k) != d)
            ++k;
        if (k > nb) return -1;
        mirrored = c < r;
        // The larger of the two indices is added to the table value: the column above the
        // diagonal, the row on or below it.
        return (c > r ? ptr_(k) + c : r + ptr_(-k)) - 1;
    }
    const int I = curBlockRow_, J = curBlockCol_;
    const int nd = ndiag_(I, J);
    int k = 0;
    while (k <= nd && ioff_(k, I, J) != d)
        ++k;
    if (nd < 0 || k > nd) return -1;
    // Blocks below the block diagonal count as mirrored as a whole, and those above it never do.
    // The flag describes the place of the entry and not the storage, so callers combine it with
    // hermitian_.
    mirrored = (I == J && c < r) || I > J;
    return (c > r ? ptr_(k, I, J) + c : r + ptr_(-k, I, J)) - 1;
}

// The strict form of findPosition(), for places where a missing diagonal is an error; getEntry()
// uses the lenient one and reads zero instead.
int SpMatrix::entryPosition(int r, int c, bool& mirrored) const {
    const int pos = findPosition(r, c, mirrored);
    if (pos < 0)
        stop(kind_ == 0 ? "SparseMatrix::setEntryInternal: Diagonal not defined."
                        : "SparseMatrix::setBlockEntryInternal: Diagonal not defined.");
    return pos;
}

// ---- SparseMatrix ----

template <class T> SparseMatrix<T>::~SparseMatrix() noexcept(false) {
    if (unwindingAfterStop()) return;
    if (kind_ != -1 || factorKind_ != -1) stop("SparseMatrix: Memory leak detected !!");
}

template <class T> SparseMatrix<T>* SparseMatrix<T>::active() {
    return activeSlot<T>();
}

// The factor views are cleared before undefine() drops the tables behind them. The active slot is
// emptied only if it holds this matrix, which leaves another active one in place and avoids a
// dangling pointer.
template <class T> void SparseMatrix<T>::release() {
    values_.undefine();
    factor_.undefine();
    work_.undefine();
    clearFactorization();
    undefine();
    if (activeSlot<T>() == this) activeSlot<T>() = nullptr;
}

// A structure can be replaced only after release(). The matrix is not made active here, so
// activate() must follow before entries are set.
template <class T> void SparseMatrix<T>::setup(int n, int nb, const Array<int>& ioff, bool hermitian) {
    if (kind_ != -1) stop("SparseMatrix:setup(): Matrix structure already defined.");
    hermitian_ = hermitian;
    setupCore(n, nb, ioff, hermitian);
    values_.allocate(1, stored_);
}

template <class T>
void SparseMatrix<T>::blocksetup(int n, int nblk, const Array<int>& ndiag, const Array<int>& ioffBlock,
                                 bool hermitian) {
    if (kind_ != -1) stop("SparseMatrix:blocksetup(): Matrix structure already defined.");
    hermitian_ = hermitian;
    setupBlockCore(n, nblk, ndiag, ioffBlock, hermitian);
    values_.allocate(1, stored_);
}

// Hands the sizes and, for blocks, the table of band counts to the kernel library. The product and
// scaling kernels get no band count in their own arguments, so this must be repeated whenever
// another matrix of the same element type has been active in between.
template <class T> void SparseMatrix<T>::activate() {
    if (kind_ == -1) stop("SparseMatrix:activate(): Undefined matrix structure.");
    const bool real = std::is_same_v<T, double>;
    if (kind_ == 0) {
        const int nb = ndiag_(1, 1);
        real ? spr_use(n_, nb) : spc_use(n_, nb);
    } else {
        real ? spblockr_use(nblk_, n_, ndiagMax_, ndiag_.data())
             : spblockc_use(nblk_, n_, ndiagMax_, ndiag_.data());
    }
    activeSlot<T>() = this;
}

template <class T> void SparseMatrix<T>::guard(const char* prefix) const {
    if (kind_ == -1) stop(std::string(prefix) + " Undefined matrix structure.");
    if (activeSlot<T>() != this) stop(std::string(prefix) + " Matrix is not active.");
}

// The row comes from curRow_ and, for block matrices, the block from the current block setting;
// both must be in place before the call. A column outside the structure stops the program.
template <class T> void SparseMatrix<T>::setColVal(int column, const T& value) {
    guard("SparseMatrix:setColVal():");
    curCol_ = column;
    char flags = 0;
    const int pos = valuePosition(curRow_, column, flags);
    setValueAt(pos, flags, value);
}

template <class T> int SparseMatrix<T>::valuePosition(int row, int column, char& flags) const {
    bool mirrored = false;
    const int pos = entryPosition(row, column, mirrored);
    const bool diagonal = row == column && (kind_ == 0 || curBlockRow_ == curBlockCol_);
    // Bit 0 says the entry lies in the mirrored half, bit 1 that it is on the main diagonal. In a
    // band matrix (3,2) gives 1 and (3,3) gives 2, but (3,3) inside block (2,1) gives 1, because
    // that block lies off the diagonal.
    flags = char((mirrored ? 1 : 0) | (diagonal ? 2 : 0));
    return pos;
}

template <class T> T SparseMatrix<T>::getEntry(int row, int column) const {
    guard("SparseMatrix:getEntry():");
    bool mirrored = false;
    const int pos = findPosition(row, column, mirrored);
    if (pos < 0) return T(0);
    const T v = values_[pos];
    if constexpr (std::is_same_v<T, complex8>) {
        // The slot holds the entry from the other side of the diagonal, which for a hermitian
        // matrix is the complex conjugate. With full storage the entry has its own slot and is
        // returned unchanged.
        if (hermitian_ && mirrored) return std::conj(v);
    }
    return v;
}

// Assembles one operator term for one neighbour direction: each grid point is a row, the shifted
// point its column, and the value is the coefficient at the point times the coupling weight. The
// offsets that arise must be part of the structure.
template <class T>
void SparseMatrix<T>::setColVal(DiscretizationInterface<T>& discretization, int neighbour, int a, int b) {
    const int count[3] = {discretization.gridCount(1), discretization.gridCount(2),
                          discretization.gridCount(3)};
    bool wrap[3];
    for (int d = 0; d < 3; ++d)
        wrap[d] = discretization.periodic(d + 1);
    Array<T> coefficient(1, count[0], 1, count[1], 1, count[2]);
    discretization.applyOperatorTerm(coefficient, neighbour, a, b);
    // Replaces whatever matrix of this element type was active, which the guarded setColVal() in
    // the loop requires.
    activate();
    int shift[3];
    discretization.neighbourShift(neighbour, shift[0], shift[1], shift[2]);
    for (int z = 1; z <= count[2]; ++z)
        for (int y = 1; y <= count[1]; ++y)
            for (int x = 1; x <= count[0]; ++x) {
                const int p[3] = {x, y, z};
                int q[3];
                bool inside = true;
                for (int d = 0; d < 3; ++d) {
                    q[d] = p[d] + shift[d];
                    if (wrap[d]) {
                        // Wraps a 1-based index: with 4 points, 5 becomes 8 % 4 + 1 = 1 and 0
                        // becomes 3 % 4 + 1 = 4. A shift may not reach below -count, or the
                        // remainder would turn negative.
                        q[d] = (q[d] + count[d] - 1) % count[d] + 1;
                    } else if (q[d] < 1 || q[d] > count[d]) {
                        inside = false;
                    }
                }
                if (!inside) continue;
                // The numbering matches the offsets of getDiagonals(). On a 4x4x1 grid, point
                // (4,2,1) is row 8; its wrapped right neighbour (1,2,1) is column 5, which lies on
                // diagonal 3.
                curRow_ = x + (y - 1 + (z - 1) * count[1]) * count[0];
                const int column = q[0] + (q[1] - 1 + (q[2] - 1) * count[1]) * count[0];
                const T value =
                    discretization.couplingWeight(x, y, z, q[0], q[1], q[2], a, b) * coefficient(x, y, z);
                setColVal(column, value);
            }
    coefficient.undefine();
}

// Makes the matrix scalar times the identity; the structure stays and the stored off-diagonal
// values become zero.
template <class T> SparseMatrix<T>& SparseMatrix<T>::operator=(double scalar) {
    guard("SparseMatrix::operator=scalar:");
    std::fill(values_.data(), values_.data() + stored_, T(0));
    for (int I = 1; I <= nblk_; ++I) {
        const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
        for (int i = 0; i < n_; ++i)
            values_[start + i] = T(scalar);
    }
    return *this;
}

template <class T> void SparseMatrix<T>::getDiag(Array<T>& d) {
    guard("SparseMatrix:getDiag():");
    if (d.size() != nblk_ * n_) stop("SparseMatrix:getDiag(): Wrong input size.");
    for (int I = 1; I <= nblk_; ++I) {
        const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
        for (int i = 0; i < n_; ++i)
            d[(I - 1) * n_ + i] = values_[start + i];
    }
}

template <class T> void SparseMatrix<T>::getRealDiag(Array<double>& d) {
    guard("SparseMatrix:getRealDiag():");
    if (d.size() != nblk_ * n_) stop("SparseMatrix:getRealDiag(): Wrong input size.");
    for (int I = 1; I <= nblk_; ++I) {
        const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
        for (int i = 0; i < n_; ++i)
            d[(I - 1) * n_ + i] = std::real(values_[start + i]);
    }
}

// Serves both public setDiag() forms, with U as the element type of the input. Either one diagonal
// of length n_ is repeated in all diagonal blocks, or d holds nblk_ of them in a row.
template <class T>
template <class U>
void SparseMatrix<T>::writeDiag(const Array<U>& d, bool sameForAllBlocks) {
    guard("SparseMatrix:setDiag():");
    if (d.size() != (sameForAllBlocks ? n_ : nblk_ * n_)) stop("SparseMatrix:setDiag(): Wrong input size.");
    for (int I = 1; I <= nblk_; ++I) {
        const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
        const int from = sameForAllBlocks ? 0 : (I - 1) * n_;
        for (int i = 0; i < n_; ++i) {
            T v = T(d[from + i]);
            if constexpr (std::is_same_v<T, complex8>) {
                // The diagonal of a hermitian matrix is real by definition, so an imaginary part
                // in the input is dropped.
                if (hermitian_) v = complex8(v.real(), 0);
            }
            values_[start + i] = v;
        }
    }
}

template <class T> void SparseMatrix<T>::setDiag(const Array<T>& d, bool sameForAllBlocks) {
    writeDiag(d, sameForAllBlocks);
}

template <class T>
template <class U>
void SparseMatrix<T>::setDiag(const Array<double>& d,
                              bool sameForAllBlocks) requires std::same_as<U, complex8> {
    writeDiag(d, sameForAllBlocks);
}

// Adds s to the main diagonal only, that is s times the identity, and not to every stored value.
template <class T> SparseMatrix<T>& SparseMatrix<T>::operator+=(double s) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        guard("SparseMatrix::operator+=scalar:");
        for (int I = 1; I <= nblk_; ++I) {
            const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
            for (int i = 0; i < n_; ++i)
                values_[start + i] += s;
        }
        return *this;
    } else {
        detail::excludedElementType("SparseMatrix::operator+=");
    }
}

template <class T> SparseMatrix<T>& SparseMatrix<T>::operator-=(double s) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        guard("SparseMatrix::operator-=scalar:");
        return *this += -s;
    } else {
        detail::excludedElementType("SparseMatrix::operator-=");
    }
}

// Expands the matrix into a square array of order nblk_ * n_, reusing D if its bounds already fit
// and reallocating it otherwise. Places outside the structure become zero.
template <class T> void SparseMatrix<T>::createDense(Array<T>& D) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        guard("SparseMatrix:createDense():");
        const int N = nblk_ * n_;
        const bool fits =
            D.dimensions() == 2 && D.lower(1) == 1 && D.upper(1) == N && D.lower(2) == 1 && D.upper(2) == N;
        if (D.hasData() && !fits) D.undefine();
        if (!D.hasData()) D.allocate(1, N, 1, N);
        std::fill(D.data(), D.data() + D.size(), T(0));
        // Every stored diagonal of every present block, read through the entry positions of the assembly,
        // which also mirror the triangle a hermitian matrix does not keep.
        const int savedRow = curBlockRow_, savedCol = curBlockCol_;
        for (int I = 1; I <= nblk_; ++I)
            for (int J = 1; J <= nblk_; ++J) {
                const int c = ndiag_(I, J);
                if (c < 0) continue;
                // entryPosition() works on the current block, so the loop has to move it; the
                // caller's setting is put back at the end.
                setCurrentBlock(I, J);
                for (int l = -c; l <= c; ++l) {
                    const int offset = kind_ == 0 ? ioff_(std::abs(l)) : ioff_(std::abs(l), I, J);
                    const int F = l < 0 ? -offset : offset;
                    for (int m = 0; m < n_ - std::abs(F); ++m) {
                        // Gives the first entry of the diagonal column - row = F. With n_ = 5 and
                        // F = -2 that is row 3, column 1, followed by (4,2) and (5,3), three
                        // entries in all.
                        const int r = std::max(1, 1 - F) + m, col = std::max(1, 1 + F) + m;
                        bool mirrored = false;
                        T v = values_[entryPosition(r, col, mirrored)];
                        if (hermitian_ && mirrored) v = std::conj(v);
                        D(n_ * (I - 1) + r, n_ * (J - 1) + col) = v;
                    }
                }
            }
        setCurrentBlock(savedRow, savedCol);
    }
}

// The one array d fills both vector arguments of the kernel, and its length is passed on as it is.
// oneBlockVector picks the kernel for block matrices and has no effect on a band matrix. A factor
// computed earlier is not updated.
template <class T> void SparseMatrix<T>::diagmul(const Array<double>& d, bool oneBlockVector) {
    guard("SparseMatrix:diagmul(1):");
    const int sym = hermitian_ ? 1 : 0;
    const int len = d.size();
    T* v = values_.data();
    const int* io = ioff_.data();
    const int* pt = ptr_.data();
    if constexpr (std::is_same_v<T, complex8>) {
        if (kind_ == 0) {
            spc_2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        } else if (oneBlockVector) {
            spblockc_small2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        } else {
            spblockc_2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        }
    } else {
        if (kind_ == 0) {
            spr_2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        } else if (oneBlockVector) {
            spblockr_small2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        } else {
            spblockr_2diagmul(v, io, pt, len, d.data(), d.data(), sym);
        }
    }
}

template <class T>
void SparseMatrix<T>::matmul(const Array<T>& x, Array<T>& y, bool transpose, bool conjugate) {
    guard("SparseMatrix:matmul():");
    if (x.size() != y.size()) stop("SparseMatrix:matmul(): Inconsistent input sizes.");
    linmul(x.size(), x.data(), y.data(), transpose, conjugate);
}

template <class T>
void SparseMatrix<T>::linmul(const int& n, const T* x, T* y, bool transpose, bool conjugate) {
    guard("SparseMatrix:linmul():");
    void* v = values_.data();
    void* io = ioff_.data();
    void* pt = ptr_.data();
    const bool band = kind_ == 0;
    if constexpr (std::is_same_v<T, double>) {
        // A symmetric matrix equals its transpose, and its half storage is read by the plain
        // product, so the transposed kernel is needed for full storage only. conjugate means
        // nothing for real values.
        const bool t = transpose && !hermitian_;
        if (band) {
            (t ? spr_tmatmul : spr_matmul)(v, io, pt, n, x, y);
        } else {
            (t ? spblockr_tmatmul : spblockr_matmul)(v, io, pt, n, x, y);
        }
    } else {
        ComplexCallback f;
        if (hermitian_) {
            // For a hermitian matrix the transpose is the conjugate, so transposing and
            // conjugating together cancel out. Only when exactly one of them is asked for is the
            // product with the conjugated matrix needed.
            const bool plain = transpose == conjugate;
            f = band ? (plain ? spch_matmul : spch_cmatmul) : (plain ? spblockch_matmul : spblockch_cmatmul);
        } else if (!transpose) {
            f = band ? (conjugate ? spc_cmatmul : spc_matmul)
                     : (conjugate ? spblockc_cmatmul : spblockc_matmul);
        } else {
            f = band ? (conjugate ? spc_hmatmul : spc_tmatmul)
                     : (conjugate ? spblockc_hmatmul : spblockc_tmatmul);
        }
        f(v, io, pt, n, x, y);
    }
}

template <class T> void SparseMatrix<T>::appsolve(const int& n, const T* b, T* x) {
    guard("SparseMatrix:appsolve():");
    if (n != n_ * nblk_) stop("SparseMatrix:appsolve(): Incorrect size input vectors.");
    std::copy(b, b + n, x);
}

// An empty factor array is allocated with the length the factorization needs; one of another length is
// replaced.
template <class T> static void sizeFactor(Array<T>& factor, int length) {
    if (!factor.hasData() || factor.size() != length) {
        factor.undefine();
        factor.allocate(1, length);
    }
}

template <class T>
int SparseMatrix<T>::factLDL(int full, double shift, double pivotFloor) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        guard("SparseMatrix:factLDL():");
        if (!hermitian_) stop("SparseMatrix:factLDL(): Hermitian matrix required.");
        if (kind_ != 0) stop("SparseMatrix:factLDL(): Matrix is blocked.");
        // This sizes factor_ and must come before the call, whose arguments include its data
        // pointer. The values must be in half storage, since they are read through ptrSym_. The
        // kernel's result is passed back unexamined.
        useLdlFactor();
        return sprs_factudu_core(n_, ndiag_(1, 1), values_.data(), factor_.data(), ioff_.data(),
                                 ptrSym_.data(), full, shift, pivotFloor);
    } else {
        detail::excludedElementType("SparseMatrix::factLDL");
    }
}

template <class T>
int SparseMatrix<T>::factBlockLDL(int full, double pivotFloor) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        guard("SparseMatrix:factBlockLDL():");
        if (!hermitian_) stop("SparseMatrix:factBlockLDL(): Hermitian matrix required.");
        if (kind_ != 1) stop("SparseMatrix:factBlockLDL(): Matrix is not blocked.");
        useLdlFactor();
        return spblockrs_factudu_core(n_, nblk_, ndiagMax_, ndiag_.data(), values_.data(), factor_.data(),
                                      ioff_.data(), ptrSym_.data(), full, pivotFloor);
    } else {
        detail::excludedElementType("SparseMatrix::factBlockLDL");
    }
}

template <class T> void SparseMatrix<T>::useLdlFactor() {
    // The factor has the same layout as the half-stored matrix, so it takes s1_ elements and can
    // share the offset and pointer tables.
    sizeFactor(factor_, s1_);
    factorPtr_.undefine();
    factorIoff_.undefine();
    factorKind_ = 1;
    symFactor_ = true;
    // These are views and not copies, so they hold only as long as the matrix structure does.
    factorPtr_.pointsTo(ptrSym_);
    factorIoff_.pointsTo(ioff_);
}

template <class T> void SparseMatrix<T>::resetWork() {
    // A diagonal factor needs one value per row and no tables. With the views undefined,
    // solveLinear() passes null pointers in their place.
    sizeFactor(factor_, n_ * nblk_);
    factorPtr_.undefine();
    factorIoff_.undefine();
    factorKind_ = 0;
    symFactor_ = true;
}

// Stores the inverse of the shifted diagonal as preconditioner: a diagonal value 4 with shift 1
// gives 1/3. No diagonal element may equal the shift. The factor is a snapshot, so it must be
// recomputed after the values change.
template <class T> void SparseMatrix<T>::factDiag(double shift) {
    guard("SparseMatrix:factDiag():");
    resetWork();
    for (int I = 1; I <= nblk_; ++I) {
        const int start = kind_ == 0 ? 0 : ptr_(0, I, I);
        for (int i = 0; i < n_; ++i)
            factor_[(I - 1) * n_ + i] = 1.0 / (values_[start + i] - shift);
    }
}

template <class T>
int SparseMatrix<T>::solveTridiag(const Array<double>& b, Array<double>& x,
                                  const Array<double>* diagonal) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        guard("SparseMatrix:solveTridiag():");
        if (kind_ != 0) stop("SparseMatrix:solveTridiag(): Not possible for block matrices.");
        if (b.size() != n_ || x.size() != n_ || (diagonal != nullptr && diagonal->size() != n_))
            stop("SparseMatrix:solveTridiag(): Inconsistent input sizes.");
        // The single band must be the one next to the main diagonal; one band at any other offset
        // is refused as well.
        if (ndiag_(1, 1) != 1 || ioff_(1) != 1)
            stop("SparseMatrix:solveTridiag(): Only possible for tridiagonal matrices.");
        const int sym = hermitian_ ? 1 : 0;
        spr_lintridiag(values_.data(), n_, b.data(), x.data(), sym, diagonal ? diagonal->data() : nullptr);
        return 0;
    } else {
        detail::excludedElementType("SparseMatrix::solveTridiag");
    }
}

// Returns pointers into values_, and into the caller's diagonal if one is given, without copying.
// They become invalid when the matrix is released or that array goes away.
template <class T>
TridiagonalSystem
SparseMatrix<T>::tridiagonal(const Array<double>* diagonal) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        guard("SparseMatrix:tridiagonal():");
        if (kind_ != 0) stop("SparseMatrix:tridiagonal(): Not possible for block matrices.");
        if (diagonal != nullptr && diagonal->size() != n_)
            stop("SparseMatrix:tridiagonal(): Inconsistent input sizes.");
        if (ndiag_(1, 1) != 1 || ioff_(1) != 1)
            stop("SparseMatrix:tridiagonal(): Only possible for tridiagonal matrices.");
        TridiagonalSystem t;
        const double* values = values_.data();
        t.diagonal = diagonal ? diagonal->data() : values;
        t.upper = values + n_;
        // Full storage holds n diagonal, n - 1 upper and n - 1 lower elements in this order, so
        // for n = 5 they start at 0, 5 and 9. Half storage has no lower part, and the upper one
        // stands for both.
        t.lower = hermitian_ ? t.upper : values + 2 * n_ - 1;
        return t;
    } else {
        detail::excludedElementType("SparseMatrix::tridiagonal");
    }
}

// Work space only grows: an array with enough columns is kept for later solves. The row count
// needs no check, since the matrix order can change only through release(), which drops the array.
template <class T> void SparseMatrix<T>::ensureWorkArray(int k) {
    if (work_.ownsStorage() && work_.dimensions() == 2 && work_.upper(2) >= k) return;
    work_.undefine();
    work_.allocate(1, n_ * nblk_, 1, k);
}

// Runs conjugate gradients for method 0, cscg_r for 1 and csbicg_r for 2; the first two need a
// symmetric matrix. x is passed to the solver along with b, and the solver's status is returned as
// it is.
template <class T>
int SparseMatrix<T>::solveLinear(const Array<double>& b, Array<double>& x, int method, bool precondition,
                                 double relAccuracy, double absAccuracy, int iterationLimit, int outputLevel,
                                 bool changeCriterion) requires std::same_as<T, double> {
    if constexpr (std::same_as<T, double>) {
        const std::string p = "SparseMatrix:solveLinear(): ";
        guard("SparseMatrix:solveLinear():");
        if (x.size() != b.size() || x.size() != n_ * nblk_) stop(p + "Inconsistent input sizes.");
        if (method != 2 && !hermitian_) stop(p + "Symmetric (hermitian) matrix required.");
        if (precondition && factorKind_ == -1) stop(p + "No preconditioner has been defined.");
        // -1 means no preconditioner, 0 the inverted diagonal and 1 the triangular factor. A
        // factor that exists is ignored when precondition is false.
        const int code = !precondition ? -1 : (factorKind_ == 1 ? 1 : 0);
        if (hermitian_ && method != 2 && code == 1 && !symFactor_)
            stop(p + "Symmetric (hermitian) factorization required.");
        if (method < 0 || method > 2) stop(p + "Unknown solver method.");
        const double rel = std::abs(relAccuracy);
        // The sign carries the choice of stopping criterion to the solver, so the caller's own
        // sign is removed first.
        const double abs = changeCriterion ? -std::abs(absAccuracy) : std::abs(absAccuracy);
        int limit = iterationLimit;
        void* a1 = values_.data();
        void* a2 = ioff_.data();
        void* a3 = ptr_.data();
        void* m1 = factor_.data();
        void* m2 = factorIoff_.hasData() ? static_cast<void*>(factorIoff_.data()) : nullptr;
        void* m3 = factorPtr_.hasData() ? static_cast<void*>(factorPtr_.data()) : nullptr;
        const bool band = kind_ == 0;
        RealCallback product = band ? spr_matmul : spblockr_matmul;
        RealCallback precond = precond_none_r8;
        if (code == 0) precond = band ? spr_diagsolve : spblockr_diagsolve;
        if (code == 1) precond = band ? spr_ldl : spblockr_ldl;
        const int n = x.size();
        int status = 0;
        // Number of work vectors for methods 0, 1 and 2. The range check on method above has to
        // come before this table is indexed.
        const int needed[3] = {4, 6, 12};
        ensureWorkArray(needed[method]);
        double* w = work_.data();
        // Work vectors are the columns of one array, n elements apart; the index is widened before
        // the multiplication so that large problems do not overflow int.
        auto col = [&](int k) { return w + std::ptrdiff_t(k - 1) * n; };
        if (method == 0) {
            cg_rs(n, b.data(), x.data(), rel, abs, limit, outputLevel, a1, a2, a3, m1, m2, m3, precond,
                  product, status, col(1), col(2), col(3), col(4));
        } else if (method == 1) {
            cscg_r(n, b.data(), x.data(), rel, abs, limit, outputLevel, a1, a2, a3, m1, m2, m3, precond,
                   product, status, col(1), col(2), col(3), col(4), col(5), col(6));
        } else {
            // Method 2 also needs products and preconditioning with the transposed matrix. A
            // diagonal preconditioner is its own transpose, so the same function serves both.
            RealCallback precondT = precond;
            RealCallback productT = band ? spr_tmatmul : spblockr_tmatmul;
            if (code == 1) {
                // With a symmetric matrix and factor nothing changes under transposition, so the
                // plain product, which can read half storage, is used twice. Otherwise the factor
                // is applied as separate LU solves for the matrix and its transpose, available for
                // band matrices only.
                if (hermitian_ && symFactor_) {
                    productT = band ? spr_matmul : spblockr_matmul;
                } else if (band) {
                    precond = spr_lu;
                    precondT = spr_lutrans;
                } else {
                    stop("blocksparse_csbicg<double>: Method not implemented !!");
                }
            }
            csbicg_r(n, b.data(), x.data(), rel, abs, limit, outputLevel, a1, a2, a3, m1, m2, m3, precond,
                     product, precondT, productT, status, col(1), col(2), col(3), col(4), col(5), col(6),
                     col(7), col(8), col(9), col(10), col(11), col(12));
        }
        return status;
    } else {
        detail::excludedElementType("SparseMatrix::solveLinear");
    }
}

// The member definitions live in this source, so these two element types are the ones other
// sources can link against.
template class SparseMatrix<double>;
template class SparseMatrix<complex8>;
// Instantiating the class does not instantiate its member templates, so the form that takes a real
// diagonal for a complex matrix has to be named separately.
template void SparseMatrix<complex8>::setDiag<complex8>(const Array<double>& d, bool sameForAllBlocks);

} // namespace semquill
