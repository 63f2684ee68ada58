/*
 * Applies, scales, transposes and bounds band matrices and block matrices whose blocks are band
 * matrices, and solves tridiagonal systems and eigenproblems. A _use call records the shape of a
 * matrix in one of four file-level states; the client functions then compare the caller's order
 * with that state and pass its sizes to templates shared by the real and complex variants. The
 * _core functions take their sizes as arguments and read no state, which lets the block routines
 * run them on single blocks. A later _use call of the same family replaces the shape, so it has to
 * precede the products meant for another matrix.
 */
#include "numerics/sparse_library.hpp"

#include "numerics/lapacke_cpp.hpp"
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/tridiagonal_solve.hpp"

namespace semquill {

namespace {

// One shape per number type: general and hermitian complex products both read complexBand, so
// switching between two complex matrices of different shape needs a new spc_use in between.
BandState realBand;
BandState complexBand;
BlockState realBlock;
BlockState complexBlock;

// The work storage of the tridiagonal solves, kept so that the solves of a Newton loop allocate nothing.
struct TridiagonalBuffers {
    // One instance serves every spr_lintridiag call, so two solves must not run at the same time.
    TridiagonalWork work;
    // Holds a copy of the right-hand side when the caller solves in place; its capacity survives
    // from call to call.
    std::vector<double> rhs;
};
TridiagonalBuffers tridiagonal;

// How a band product reads the matrix: Transposed swaps the two sides of every band; the three conjugation
// switches act on the diagonal, the lower and the upper side as read.
struct ProductKind {
    // The kind is a template argument, so these switches are settled at compile time and cost
    // nothing inside the loops.
    bool transposed;
    bool conjDiag;
    bool conjLower;
    bool conjUpper;
};
constexpr ProductKind Plain{false, false, false, false};
constexpr ProductKind Trans{true, false, false, false};
constexpr ProductKind Conj{false, true, true, true};
constexpr ProductKind Herm{true, true, true, true};
// Symmetric storage keeps one side, with ptr(-k) equal to ptr(k). Entry (3,1) of a band with
// offset 2 is therefore read from the stored (1,3) and conjugated. For conj(A) the two
// conjugations cancel on the lower side, and the upper side takes one instead. The diagonal is
// left alone in both kinds, which relies on a hermitian diagonal being real.
constexpr ProductKind HermStored{false, false, true, false};     // A x, hermitian symmetric storage
constexpr ProductKind HermStoredConj{false, false, false, true}; // conj(A) x, hermitian symmetric storage

// Overwrite ignores what y held before, so y may be uninitialized; Add and Subtract need a valid
// y.
enum class Update { Overwrite, Add, Subtract };

// The branch is chosen at compile time because std::conj of a double returns a complex number,
// which would not convert back to T.
template <class T> inline T conjIf(const T& v, bool c) {
    if constexpr (std::is_same_v<T, complex8>) {
        return c ? std::conj(v) : v;
    } else {
        (void)c;
        return v;
    }
}

// y op= op(A) x, one streaming pass per band side over contiguous values. Per row the terms are taken in the
// order diagonal, then for each band the lower side before the upper side.
template <class T, ProductKind K, Update U>
void bandProduct(int n, int nb, const T* values, const int* ioff, const int* ptr, const T* x0, T* y0) {
    // Indices run from 1 after this shift. A lower entry is addressed by its row and an upper
    // entry by its column, both counted from ptr(k). A packed tridiagonal matrix with n = 4 has
    // its diagonal in values[0..3], its upper side in values[4..6] with ptr(1) = 3, and its lower
    // side in values[7..9] with ptr(-1) = 6. The vectors x and y must not overlap, since y is
    // written while x is still being read.
    const T* v = values - 1;
    const T* x = x0 - 1;
    T* y = y0 - 1;
    const int* p = ptr + nb; // p[k] = ptr(k)
    const T* diag = v + p[0];
    if (nb == 1) {
        // One band: a single pass, each row taking its terms in the same order as the passes below.
        const int o = ioff[1];
        const T* lower = K.transposed ? v + p[1] : v + p[-1];
        const T* upper = K.transposed ? v + p[-1] : v + p[1];
        // The switches belong to the stored sides: when transposed, the lower term of a row comes
        // from the upper storage and so takes conjUpper. Trans and Herm set both switches alike,
        // so the exchange matters only for a transposed kind in which they differ.
        constexpr bool cl = K.transposed ? K.conjUpper : K.conjLower;
        constexpr bool cu = K.transposed ? K.conjLower : K.conjUpper;
        // Collects the whole row in a local sum and writes y once. The order diagonal, lower,
        // upper has to stay as it is, because another order could round differently from the
        // general passes.
        const auto row = [&](int i, bool withLower, bool withUpper) {
            const T d = conjIf(diag[i], K.conjDiag) * x[i];
            T sum;
            if constexpr (U == Update::Overwrite) {
                sum = d;
            } else if constexpr (U == Update::Add) {
                sum = y[i] + d;
            } else {
                sum = y[i] - d;
            }
            if (withLower) {
                const T t = conjIf(lower[i], cl) * x[i - o];
                if constexpr (U == Update::Subtract) {
                    sum -= t;
                } else {
                    sum += t;
                }
            }
            if (withUpper) {
                const T t = conjIf(upper[i + o], cu) * x[i + o];
                if constexpr (U == Update::Subtract) {
                    sum -= t;
                } else {
                    sum += t;
                }
            }
            y[i] = sum;
        };
        // Rows without a lower term (i <= o), with both, and without an upper term (i > n - o).
        const int firstBoth = o + 1, lastBoth = n - o;
        // The ranges with only a lower and only an upper term meet or cross here, so each row
        // tests for itself. With n = 5 and offset 3, firstBoth is 4 and lastBoth is 2: rows 1 and
        // 2 have an upper term, row 3 has only the diagonal, and rows 4 and 5 have a lower term.
        if (firstBoth > lastBoth) {
            for (int i = 1; i <= n; ++i)
                row(i, i > o, i <= n - o);
            return;
        }
        // With n = 5 and offset 2 the three loops cover rows 1 to 2, row 3 and rows 4 to 5.
        // Passing constant flags lets the tests in the lambda fold away.
        for (int i = 1; i < firstBoth; ++i)
            row(i, false, true);
        for (int i = firstBoth; i <= lastBoth; ++i)
            row(i, true, true);
        for (int i = lastBoth + 1; i <= n; ++i)
            row(i, true, false);
        return;
    }
    // The diagonal pass comes first because under Overwrite it gives y its initial value; the band
    // passes below only accumulate. With nb = 0 it is the whole product.
    for (int i = 1; i <= n; ++i) {
        const T d = conjIf(diag[i], K.conjDiag) * x[i];
        if constexpr (U == Update::Overwrite) {
            y[i] = d;
        } else if constexpr (U == Update::Add) {
            y[i] += d;
        } else {
            y[i] -= d;
        }
    }
    for (int k = 1; k <= nb; ++k) {
        const int o = ioff[k];
        // Row i reads the entry (i, i - o) and (i, i + o) of op(A). Without transposition they lie on the
        // lower side at row i and the upper side at column i + o; transposed, at the upper side column i and
        // the lower side row i + o.
        const T* lower = K.transposed ? v + p[k] : v + p[-k];
        const T* upper = K.transposed ? v + p[-k] : v + p[k];
        constexpr bool cl = K.transposed ? K.conjUpper : K.conjLower;
        constexpr bool cu = K.transposed ? K.conjLower : K.conjUpper;
        for (int i = o + 1; i <= n; ++i) {
            const T t = conjIf(lower[i], cl) * x[i - o];
            if constexpr (U == Update::Subtract) {
                y[i] -= t;
            } else {
                y[i] += t;
            }
        }
        for (int i = 1; i <= n - o; ++i) {
            const T t = conjIf(upper[i + o], cu) * x[i + o];
            if constexpr (U == Update::Subtract) {
                y[i] -= t;
            } else {
                y[i] += t;
            }
        }
    }
}

// Replaces A(i,j) by dl(i) A(i,j) dr(j) in place: an entry (1,2) of 3 with dl(1) = 2 and dr(2) = 5
// becomes 30. In symmetric storage the result stands for a symmetric matrix only if dl(i) dr(j)
// equals dl(j) dr(i) on the stored pattern, as it does when dl and dr are the same vector.
template <class T>
void twoDiag(int n, int nb, T* values, const int* ioff, const int* ptr, const double* dl0, const double* dr0,
             int symmetric) {
    T* v = values - 1;
    const double* dl = dl0 - 1;
    const double* dr = dr0 - 1;
    const int* p = ptr + nb;
    for (int i = 1; i <= n; ++i)
        v[p[0] + i] *= dl[i] * dr[i];
    for (int k = 1; k <= nb; ++k) {
        const int o = ioff[k];
        T* up = v + p[k];
        for (int i = 1; i <= n - o; ++i)
            up[i + o] *= dl[i] * dr[i + o];
        // In symmetric storage both sides are the same memory, so a second pass would scale every
        // off-diagonal entry twice.
        if (symmetric == 0) {
            T* lo = v + p[-k];
            for (int i = o + 1; i <= n; ++i)
                lo[i] *= dl[i] * dr[i - o];
        }
    }
}

// Multiplies row i by d(i). An upper entry is stored by its column i + o but still takes the
// factor of its row i. There is no symmetric switch: both sides are always scaled, so they must be
// stored separately.
template <class T>
void diagLeft(int n, int nb, T* values, const int* ioff, const int* ptr, const double* d0) {
    T* v = values - 1;
    const double* d = d0 - 1;
    const int* p = ptr + nb;
    for (int i = 1; i <= n; ++i)
        v[p[0] + i] *= d[i];
    for (int k = 1; k <= nb; ++k) {
        const int o = ioff[k];
        T* up = v + p[k];
        for (int i = 1; i <= n - o; ++i)
            up[i + o] *= d[i];
        T* lo = v + p[-k];
        for (int i = o + 1; i <= n; ++i)
            lo[i] *= d[i];
    }
}

// Adds to r(j) the absolute values of the off-diagonal entries in column j: (j - o, j) from the
// upper side and (j + o, j) from the lower. The diagonal is left out. The sums accumulate, so the
// caller clears r first; blockLimits uses this to add up several blocks. For a symmetric or
// hermitian matrix the column sums are also the row sums.
template <class T> void absSum(int n, int nb, const T* values, const int* ioff, const int* ptr, double* r0) {
    const T* v = values - 1;
    double* r = r0 - 1;
    const int* p = ptr + nb;
    for (int k = 1; k <= nb; ++k) {
        const int o = ioff[k];
        const T* up = v + p[k];
        for (int j = o + 1; j <= n; ++j)
            r[j] += std::abs(up[j]);
        const T* lo = v + p[-k];
        for (int j = 1; j <= n - o; ++j)
            r[j] += std::abs(lo[j + o]);
    }
}

// A band whose offset reaches the order has no entries, and the run length n - o is then zero or
// negative; such a run is skipped.
void swapRun(int n, double* a, double* b) {
    if (n > 0) cblas_dswap(n, a, 1, b, 1);
}
void swapRun(int n, complex8* a, complex8* b) {
    if (n > 0) cblas_zswap(n, a, 1, b, 1);
}

// The entries (i, i + o) and (i + o, i) sit at the same distance from ptr(k) and ptr(-k), so a
// transposition is a plain exchange of two equal runs. Complex values are not conjugated. When
// both sides share their memory nothing is moved.
template <class T> void bandTranspose(int n, int nb, T* values, const int* ioff, const int* ptr) {
    const int* p = ptr + nb;
    for (int k = 1; k <= nb; ++k) {
        const int o = ioff[k];
        // values(ptr(+-k) + o + 1) is element ptr(+-k) + o of the 0-based array.
        if (p[k] != p[-k]) swapRun(n - o, values + p[k] + o, values + p[-k] + o);
    }
}

// Only the order is compared. The band count is taken from the state, so ioff and ptr must belong
// to the matrix announced by the last _use call.
void checkBand(const BandState& s, int n, const char* routine) {
    if (n != s.n) sparseSizeStop(routine);
}
// The expected length is that of the whole vector, nblk times bsize, not the size of one block.
void checkBlock(const BlockState& s, int n, const char* routine) {
    if (n != s.nblk * s.bsize) sparseSizeStop(routine);
}

// One block of a block table: its band count, ioff slice (from element 0) and pointer slice (from -d).
struct BlockView {
    // Negative for an absent block. For a present one, ptr[d] is the pointer of the block's own
    // diagonal and ptr[d + m] that of its band m, the layout the band cores expect.
    int d;
    const int* ioff;
    const int* ptr;
};
BlockView blockAt(const BlockState& s, const int* ioff, const int* ptr, int I, int J) {
    // The band count is clamped at zero for the pointer index only; the view keeps the negative
    // count, by which callers such as blockTranspose recognize an absent block.
    const int d = s.ndiag[ndiagIndex(I, J, s.nblk)];
    return {d, ioff + blockIoffIndex(0, I, J, s.ndiagmax, s.nblk),
            ptr + blockPtrIndex(-std::max(d, 0), I, J, s.ndiagmax, s.nblk)};
}

using RealCore = void (*)(const int&, const int&, const double*, const int*, const int*, const double*,
                          double*);
using ComplexCore = void (*)(const int&, const int&, const complex8*, const int*, const int*, const complex8*,
                             complex8*);

// Block product: y_I = D_II x_I by the diagonal core, then every present block J != I adds its term through
// the upper core (J > I) or the lower core (J < I); a core applied to the mirrored block (J, I) is marked.
template <class T, class Core>
void blockProduct(const BlockState& s, const T* values, const int* ioff, const int* ptr, const T* x, T* y,
                  Core diagonal, Core above, bool aboveMirrored, Core below, bool belowMirrored) {
    const int a = s.bsize;
    for (int I = 1; I <= s.nblk; ++I) {
        const BlockView dI = blockAt(s, ioff, ptr, I, I);
        T* yI = y + (I - 1) * a;
        // The diagonal core has to run first: it overwrites this part of y, and the blocks after
        // it add to the result. As y is filled block by block while x is still needed for later
        // rows, the two must not overlap.
        diagonal(a, dI.d, values, dI.ioff, dI.ptr, x + (I - 1) * a, yI);
        for (int J = 1; J <= s.nblk; ++J) {
            // Presence is looked up at (I, J) even when the mirrored block (J, I) is the one read,
            // so ndiag has to mark both positions of a pair as present or both as absent.
            if (J == I || s.ndiag[ndiagIndex(I, J, s.nblk)] < 0) continue;
            const bool mirrored = J > I ? aboveMirrored : belowMirrored;
            const BlockView b = mirrored ? blockAt(s, ioff, ptr, J, I) : blockAt(s, ioff, ptr, I, J);
            (J > I ? above : below)(a, b.d, values, b.ioff, b.ptr, x + (J - 1) * a, yI);
        }
    }
}

template <class T>
void blockScale(const BlockState& s, T* values, const int* ioff, const int* ptr, const double* dl,
                const double* dr, int symmetric, bool small,
                void (*core)(const int&, const int&, T*, const int*, const int*, const double*, const double*,
                             const int&)) {
    const int a = s.bsize;
    const int zero = 0;
    for (int I = 1; I <= s.nblk; ++I) {
        const BlockView dI = blockAt(s, ioff, ptr, I, I);
        const int offI = small ? 0 : (I - 1) * a;
        core(a, dI.d, values, dI.ioff, dI.ptr, dl + offI, dr + offI, symmetric);
        // In symmetric storage only blocks above the diagonal are visited. Each of them is a
        // general band matrix with two sides of its own, so the core is called with zero and
        // scales both.
        for (int J = (symmetric != 0 ? I + 1 : 1); J <= s.nblk; ++J) {
            if (J == I || s.ndiag[ndiagIndex(I, J, s.nblk)] < 0) continue;
            const BlockView b = blockAt(s, ioff, ptr, I, J);
            const int offJ = small ? 0 : (J - 1) * a;
            core(a, b.d, values, b.ioff, b.ptr, dl + offI, dr + offJ, zero);
        }
    }
}

// Transposes each diagonal block within itself, then exchanges every off-diagonal block with its
// mirror image. Both steps are needed: the first leaves the other blocks untouched, and the second
// never visits the diagonal ones.
template <class T> void blockTranspose(const BlockState& s, T* values, const int* ioff, const int* ptr) {
    const int a = s.bsize;
    for (int I = 1; I <= s.nblk; ++I) {
        const BlockView b = blockAt(s, ioff, ptr, I, I);
        bandTranspose(a, b.d, values, b.ioff, b.ptr);
    }
    for (int I = 1; I <= s.nblk; ++I) {
        for (int J = I + 1; J <= s.nblk; ++J) {
            const BlockView u = blockAt(s, ioff, ptr, I, J);
            if (u.d < 0) continue;
            const BlockView l = blockAt(s, ioff, ptr, J, I);
            // Band m of block (I, J) trades places with band -m of block (J, I), since entry (p,
            // q) of one becomes entry (q, p) of the other. Offsets come from the upper block
            // alone, so both blocks must have the same bands. For m = 0 the offset is ioff(0),
            // which has to be 0 for the full diagonal to move.
            for (int m = -u.d; m <= u.d; ++m) {
                const int o = u.ioff[std::abs(m)];
                const int pu = u.ptr[u.d + m];
                const int pl = l.ptr[l.d - m];
                if (pu != pl) swapRun(a - o, values + pu + o, values + pl + o);
            }
        }
    }
}

// The limits are taken on the real axis, so a complex diagonal entry contributes its real part.
double realPart(double v) {
    return v;
}
double realPart(const complex8& v) {
    return v.real();
}

// Gershgorin bounds: every eigenvalue has its real part between the smallest d - r and the largest
// d + r. An interior row of a tridiagonal matrix with diagonal 4 and neighbours -1 has r = 2 and
// gives the interval 2 to 6. On return r holds the radii, so it needs room for s.n values.
template <class T>
void bandLimits(const BandState& s, const T* values, const int* ioff, const int* ptr, double* r,
                double& lower, double& upper) {
    std::fill(r, r + s.n, 0.0);
    absSum(s.n, s.nb, values, ioff, ptr, r);
    for (int i = 0; i < s.n; ++i) {
        // The diagonal is read from the start of values, without ptr(0), so this routine needs
        // ptr(0) to be 0.
        const double d = realPart(values[i]);
        // The first row sets both limits, so whatever the caller passed in does not matter.
        if (i == 0 || d - r[i] < lower) lower = d - r[i];
        if (i == 0 || d + r[i] > upper) upper = d + r[i];
    }
}

template <class T>
void blockLimits(const BlockState& s, const T* values, const int* ioff, const int* ptr, double* r,
                 double& lower, double& upper) {
    const int a = s.bsize;
    std::fill(r, r + s.nblk * a, 0.0);
    for (int I = 1; I <= s.nblk; ++I) {
        double* rI = r + (I - 1) * a;
        for (int J = 1; J <= s.nblk; ++J) {
            if (s.ndiag[ndiagIndex(I, J, s.nblk)] < 0) continue;
            // The column sums of block (J, I) are the absolute sums of the rows of block row I: the entries
            // of block (I, J) seen from its transpose, so that the discs are the rows of the whole matrix.
            const BlockView b = blockAt(s, ioff, ptr, J, I);
            // The sums of all blocks of this block row gather in the same part of r, which is why
            // r is cleared once before the loops and not per block.
            absSum(a, b.d, values, b.ioff, b.ptr, rI);
            if (J != I)
                for (int p = 1; p <= a; ++p)
                    rI[p - 1] += std::abs(values[b.ptr[b.d] + p - 1]);
        }
        const BlockView dI = blockAt(s, ioff, ptr, I, I);
        for (int p = 1; p <= a; ++p) {
            const double d = realPart(values[dI.ptr[dI.d] + p - 1]);
            const bool first = I == 1 && p == 1;
            if (first || d - rI[p - 1] < lower) lower = d - rI[p - 1];
            if (first || d + rI[p - 1] > upper) upper = d + rI[p - 1];
        }
    }
}

// The state is changed only after both checks have passed. No bands at all, nb = 0, is accepted
// and describes a diagonal matrix.
void useBand(BandState& s, int n, int nb, const char* family) {
    if (n < 2) fatalError(std::string(family) + "_use: Input is too small for a matrix.");
    if (nb < 0) fatalError(std::string(family) + "_use: Not enough bands defined.");
    s.n = n;
    s.nb = nb;
}

void useBlock(BlockState& s, int nblk, int bsize, int ndiagMax, const int* ndiag, const char* family) {
    const std::string f(family);
    if (bsize < 2) fatalError(f + "_use: Input is too small for a matrix.");
    if (nblk < 1) fatalError(f + "_use: Not enough blocks defined.");
    if (ndiagMax < 0) fatalError(f + "_use: Not enough bands defined.");
    // Every diagonal block must be present because the products, scalings and limits use it
    // without asking; off-diagonal blocks may be absent, marked by a negative count. A count of 0
    // is a present block that has only its diagonal.
    for (int I = 1; I <= nblk; ++I)
        if (ndiag[ndiagIndex(I, I, nblk)] < 0) fatalError(f + "_use: Diagonal block is missing.");
    s.nblk = nblk;
    s.bsize = bsize;
    s.ndiagmax = ndiagMax;
    // The table itself is not duplicated here, so the caller must keep it alive and unchanged for
    // as long as the block routines are used.
    s.ndiag = ndiag;
}

} // namespace

// Declared as not returning, so the checks that call it need no code path for a wrong size.
[[noreturn]] void sparseSizeStop(const char* routine) {
    fatalError(std::string(routine) + ": Wrong input size.");
}

// Returns a reference to the live state: a later spr_use or sparse_reset shows through it.
const BandState& spr_state() {
    return realBand;
}
const BandState& spc_state() {
    return complexBand;
}
const BlockState& spblockr_state() {
    return realBlock;
}
const BlockState& spblockc_state() {
    return complexBlock;
}
// Clears all four shapes together with the tridiagonal work storage, so each family needs its _use
// call again before its client functions can be used.
void sparse_reset() {
    realBand = {};
    complexBand = {};
    realBlock = {};
    complexBlock = {};
    tridiagonal = {};
}

void spr_use(const int& n, const int& nb) {
    useBand(realBand, n, nb, "spr");
}
void spc_use(const int& n, const int& nb) {
    useBand(complexBand, n, nb, "spc");
}
void spblockr_use(const int& nblk, const int& bsize, const int& ndiagMax, const int* ndiag) {
    useBlock(realBlock, nblk, bsize, ndiagMax, ndiag, "spblockr");
}
void spblockc_use(const int& nblk, const int& bsize, const int& ndiagMax, const int* ndiag) {
    useBlock(complexBlock, nblk, bsize, ndiagMax, ndiag, "spblockc");
}

// Turns one instantiation of bandProduct into an ordinary function, so that it has an address and
// can be passed to blockProduct as a core.
#define SQ_CORE(name, T, kind, update)                                                                       \
    void name(const int& n, const int& nb, const T* values, const int* ioff, const int* ptr, const T* x,     \
              T* y) {                                                                                        \
        bandProduct<T, kind, Update::update>(n, nb, values, ioff, ptr, x, y);                                \
    }
// Names do not tell the update: spr_matmul_core overwrites y, while spblockr_matmul_core adds to
// it and does the same work as spr_matmul_add_core. The block products depend on this, using an
// overwriting core for the diagonal block and adding cores for the others.
SQ_CORE(spr_matmul_core, double, Plain, Overwrite)
SQ_CORE(spr_tmatmul_core, double, Trans, Overwrite)
SQ_CORE(spr_matmul_add_core, double, Plain, Add)
SQ_CORE(spr_tmatmul_add_core, double, Trans, Add)
SQ_CORE(spr_matmul_sub_core, double, Plain, Subtract)
SQ_CORE(spblockr_matmul_core, double, Plain, Add)
SQ_CORE(spblockr_tmatmul_core, double, Trans, Add)
SQ_CORE(spblockr_submul_core, double, Plain, Subtract)
SQ_CORE(spblockr_tsubmul_core, double, Trans, Subtract)
SQ_CORE(spc_matmul_core, complex8, Plain, Overwrite)
SQ_CORE(spc_tmatmul_core, complex8, Trans, Overwrite)
SQ_CORE(spc_cmatmul_core, complex8, Conj, Overwrite)
SQ_CORE(spc_hmatmul_core, complex8, Herm, Overwrite)
SQ_CORE(spc_matmul_add_core, complex8, Plain, Add)
SQ_CORE(spc_tmatmul_add_core, complex8, Trans, Add)
SQ_CORE(spc_cmatmul_add_core, complex8, Conj, Add)
SQ_CORE(spc_hmatmul_add_core, complex8, Herm, Add)
SQ_CORE(spblockc_matmul_core, complex8, Plain, Add)
SQ_CORE(spblockc_tmatmul_core, complex8, Trans, Add)
SQ_CORE(spblockc_cmatmul_core, complex8, Conj, Add)
SQ_CORE(spblockc_hmatmul_core, complex8, Herm, Add)
SQ_CORE(spblockc_submul_core, complex8, Plain, Subtract)
SQ_CORE(spblockc_tsubmul_core, complex8, Trans, Subtract)
SQ_CORE(spblockc_csubmul_core, complex8, Conj, Subtract)
SQ_CORE(spblockc_hsubmul_core, complex8, Herm, Subtract)
SQ_CORE(spch_matmul_core, complex8, HermStored, Overwrite)
SQ_CORE(spch_cmatmul_core, complex8, HermStoredConj, Overwrite)
SQ_CORE(spch_addmul_core, complex8, HermStored, Add)
SQ_CORE(spch_caddmul_core, complex8, HermStoredConj, Add)
SQ_CORE(spch_submul_core, complex8, HermStored, Subtract)
SQ_CORE(spch_csubmul_core, complex8, HermStoredConj, Subtract)
#undef SQ_CORE

void spr_2diagmul_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr,
                       const double* dl, const double* dr, const int& symmetric) {
    twoDiag(n, nb, values, ioff, ptr, dl, dr, symmetric);
}
void spc_2diagmul_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr,
                       const double* dl, const double* dr, const int& symmetric) {
    twoDiag(n, nb, values, ioff, ptr, dl, dr, symmetric);
}
void spr_diaglmul_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr,
                       const double* d) {
    diagLeft(n, nb, values, ioff, ptr, d);
}
void spc_diaglmul_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr,
                       const double* d) {
    diagLeft(n, nb, values, ioff, ptr, d);
}
void spr_abssum_core(const int& n, const int& nb, const double* values, const int* ioff, const int* ptr,
                     double* r) {
    absSum(n, nb, values, ioff, ptr, r);
}
void spc_abssum_core(const int& n, const int& nb, const complex8* values, const int* ioff, const int* ptr,
                     double* r) {
    absSum(n, nb, values, ioff, ptr, r);
}
void spr_transpose_core(const int& n, const int& nb, double* values, const int* ioff, const int* ptr) {
    bandTranspose(n, nb, values, ioff, ptr);
}
void spc_transpose_core(const int& n, const int& nb, complex8* values, const int* ioff, const int* ptr) {
    bandTranspose(n, nb, values, ioff, ptr);
}

// The untyped pointers give all products one signature that an iterative solver can call without
// knowing the storage. The stringized name goes into the message when the size check fails.
#define SQ_BAND_CLIENT(name, T, state, core)                                                                 \
    void name(void* const& values, void* const& ioff, void* const& ptr, const int& n, const T* x, T* y) {    \
        checkBand(state, n, #name);                                                                          \
        core(state.n, state.nb, static_cast<const T*>(values), static_cast<const int*>(ioff),                \
             static_cast<const int*>(ptr), x, y);                                                            \
    }
SQ_BAND_CLIENT(spr_matmul, double, realBand, spr_matmul_core)
SQ_BAND_CLIENT(spr_tmatmul, double, realBand, spr_tmatmul_core)
SQ_BAND_CLIENT(spc_matmul, complex8, complexBand, spc_matmul_core)
SQ_BAND_CLIENT(spc_tmatmul, complex8, complexBand, spc_tmatmul_core)
SQ_BAND_CLIENT(spc_cmatmul, complex8, complexBand, spc_cmatmul_core)
SQ_BAND_CLIENT(spc_hmatmul, complex8, complexBand, spc_hmatmul_core)
SQ_BAND_CLIENT(spch_matmul, complex8, complexBand, spch_matmul_core)
SQ_BAND_CLIENT(spch_cmatmul, complex8, complexBand, spch_cmatmul_core)
#undef SQ_BAND_CLIENT

void spr_2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                  const double* dr, const int& symmetric) {
    checkBand(realBand, n, "spr_2diagmul");
    twoDiag(realBand.n, realBand.nb, values, ioff, ptr, dl, dr, symmetric);
}
void spr_diaglmul(double* values, const int* ioff, const int* ptr, const int& n, const double* d) {
    checkBand(realBand, n, "spr_diaglmul");
    diagLeft(realBand.n, realBand.nb, values, ioff, ptr, d);
}
void spc_2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                  const double* dr, const int& symmetric) {
    checkBand(complexBand, n, "spc_2diagmul");
    twoDiag(complexBand.n, complexBand.nb, values, ioff, ptr, dl, dr, symmetric);
}
void spc_diaglmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* d) {
    checkBand(complexBand, n, "spc_diaglmul");
    diagLeft(complexBand.n, complexBand.nb, values, ioff, ptr, d);
}

// The two flags say whether the core for blocks above or below the diagonal is given block (J, I)
// in place of (I, J); a mirrored block needs a core that transposes it back.
#define SQ_BLOCK_CLIENT(name, T, state, diag, above, aboveMirrored, below, belowMirrored)                    \
    void name(void* const& values, void* const& ioff, void* const& ptr, const int& n, const T* x, T* y) {    \
        checkBlock(state, n, #name);                                                                         \
        blockProduct<T>(state, static_cast<const T*>(values), static_cast<const int*>(ioff),                 \
                        static_cast<const int*>(ptr), x, y, diag, above, aboveMirrored, below,               \
                        belowMirrored);                                                                      \
    }
// The transposed products read the mirrored block on both sides of the diagonal. The spblockch
// products use only the stored upper blocks: for I = 2 and J = 1, spblockch_matmul applies the
// conjugate transpose of block (1,2). In spblockch_cmatmul that block would be conjugated once
// more, which leaves the plain transpose, hence spblockc_tmatmul_core.
SQ_BLOCK_CLIENT(spblockr_matmul, double, realBlock, RealCore(spr_matmul_core), spblockr_matmul_core, false,
                spblockr_matmul_core, false)
SQ_BLOCK_CLIENT(spblockr_tmatmul, double, realBlock, RealCore(spr_tmatmul_core), spblockr_tmatmul_core, true,
                spblockr_tmatmul_core, true)
SQ_BLOCK_CLIENT(spblockc_matmul, complex8, complexBlock, ComplexCore(spc_matmul_core), spblockc_matmul_core,
                false, spblockc_matmul_core, false)
SQ_BLOCK_CLIENT(spblockc_tmatmul, complex8, complexBlock, ComplexCore(spc_tmatmul_core),
                spblockc_tmatmul_core, true, spblockc_tmatmul_core, true)
SQ_BLOCK_CLIENT(spblockc_hmatmul, complex8, complexBlock, ComplexCore(spc_hmatmul_core),
                spblockc_hmatmul_core, true, spblockc_hmatmul_core, true)
SQ_BLOCK_CLIENT(spblockch_matmul, complex8, complexBlock, ComplexCore(spch_matmul_core), spblockc_matmul_core,
                false, spblockc_hmatmul_core, true)
SQ_BLOCK_CLIENT(spblockch_cmatmul, complex8, complexBlock, ComplexCore(spch_cmatmul_core),
                spblockc_cmatmul_core, false, spblockc_tmatmul_core, true)
#undef SQ_BLOCK_CLIENT

// The full-storage conjugated product; the hermitian one (spblockch_cmatmul) is its symmetric-storage twin.
void spblockc_cmatmul(void* const& values, void* const& ioff, void* const& ptr, const int& n,
                      const complex8* x, complex8* y) {
    checkBlock(complexBlock, n, "spblockc_cmatmul");
    blockProduct<complex8>(complexBlock, static_cast<const complex8*>(values), static_cast<const int*>(ioff),
                           static_cast<const int*>(ptr), x, y, ComplexCore(spc_cmatmul_core),
                           spblockc_cmatmul_core, false, spblockc_cmatmul_core, false);
}

void spblockr_2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                       const double* dr, const int& symmetric) {
    checkBlock(realBlock, n, "spblockr_2diagmul");
    blockScale<double>(realBlock, values, ioff, ptr, dl, dr, symmetric, false, spr_2diagmul_core);
}
void spblockr_small2diagmul(double* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                            const double* dr, const int& symmetric) {
    // The length expected here is that of one block, because the same short dl and dr are applied
    // to every block.
    if (n != realBlock.bsize) sparseSizeStop("spblockr_small2diagmul");
    blockScale<double>(realBlock, values, ioff, ptr, dl, dr, symmetric, true, spr_2diagmul_core);
}
void spblockc_2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                       const double* dr, const int& symmetric) {
    checkBlock(complexBlock, n, "spblockc_2diagmul");
    blockScale<complex8>(complexBlock, values, ioff, ptr, dl, dr, symmetric, false, spc_2diagmul_core);
}
void spblockc_small2diagmul(complex8* values, const int* ioff, const int* ptr, const int& n, const double* dl,
                            const double* dr, const int& symmetric) {
    if (n != complexBlock.bsize) sparseSizeStop("spblockc_small2diagmul");
    blockScale<complex8>(complexBlock, values, ioff, ptr, dl, dr, symmetric, true, spc_2diagmul_core);
}
// No order is passed and so none is checked; the blocks are taken as described by the last
// spblockr_use.
void spblockr_transpose(double* values, const int* ioff, const int* ptr) {
    blockTranspose(realBlock, values, ioff, ptr);
}
void spblockc_transpose(complex8* values, const int* ioff, const int* ptr) {
    blockTranspose(complexBlock, values, ioff, ptr);
}

// Works on the shape of the last spr_use without a size check; r is work space of that order and
// is overwritten.
void spr_eiglimits(const double* values, const int* ioff, const int* ptr, double* r, double& lower,
                   double& upper) {
    bandLimits(realBand, values, ioff, ptr, r, lower, upper);
}
void spc_eiglimits(const complex8* values, const int* ioff, const int* ptr, double* r, double& lower,
                   double& upper) {
    bandLimits(complexBand, values, ioff, ptr, r, lower, upper);
}
void spblockr_eiglimits(const double* values, const int* ioff, const int* ptr, double* r, double& lower,
                        double& upper) {
    blockLimits(realBlock, values, ioff, ptr, r, lower, upper);
}
void spblockc_eiglimits(const complex8* values, const int* ioff, const int* ptr, double* r, double& lower,
                        double& upper) {
    blockLimits(complexBlock, values, ioff, ptr, r, lower, upper);
}

// Computes neig eigenpairs of a symmetric tridiagonal matrix, the lowest ones or, with highest
// positive, the highest. The matrix is read as packed storage, n diagonal values followed by n - 1
// upper ones, without looking at ioff or ptr. Eigenvector j fills column j of eigenvectors, which
// needs n times neig values. Eigenvalues come in ascending order, also when the highest are asked
// for.
void sprs_eigtridiag(const double* values, const int& n, const int& neig, const int& highest,
                     double* eigenvalues, double* eigenvectors, const int& verbosity) {
    if (n != realBand.n) sparseSizeStop("sprs_eigtridiag");
    if (verbosity >= 1) {
        out::stream() << " Solving tridiagonal real symmetric eigenvalue problem, neig = " << neig << '\n';
    }
    // The workspaces follow from n; they are taken from the heap because a stack of 8n doubles would not hold
    // the orders of three-dimensional grids.
    std::vector<double> d(values, values + n), e(values + n, values + 2 * n - 1), w(n), work(5 * n);
    // Pads the off-diagonal to n entries; only the first n - 1 couple neighbouring rows.
    e.push_back(0.0);
    std::vector<lapack_int> iwork(5 * n), ifail(n);
    char range = 'I';
    lapack_int il = 1, iu = neig;
    // Index ranges count from 1 in ascending order. For n = 10 and neig = 3 the range is 1 to 3,
    // or 8 to 10 for the highest. Asking for all n switches to range A, where il and iu are
    // ignored. A neig below 1 or above n is rejected by LAPACK and ends in the info stop below.
    if (neig == n) {
        range = 'A';
    } else if (highest > 0) {
        il = n - neig + 1;
        iu = n;
    }
    lapack_int found = 0;
    const lapack_int info =
        LAPACKE_dstevx_work(LAPACK_COL_MAJOR, 'V', range, n, d.data(), e.data(), 0.0, 0.0, il, iu, 0.0,
                            &found, w.data(), eigenvectors, n, work.data(), iwork.data(), ifail.data());
    // Covers both a rejected argument, a negative info, and eigenvectors that did not converge, a
    // positive one.
    if (info != 0) {
        out::stream() << " sprs_eigtridiag: info = " << info << '\n';
        fatalError("sprs_eigtridiag: LAPACK solver failure.");
    }
    if (found < neig) {
        out::stream() << " sprs_eigtridiag: nconv = " << found << '\n';
        fatalError("sprs_eigtridiag: Not all eigenvalues have converged.");
    }
    std::copy(w.begin(), w.begin() + std::min<int>(neig, found), eigenvalues);
}

// Solves a tridiagonal system from packed storage. For n = 4 the diagonal is values[0..3], the
// upper side values[4..6] and the lower side values[7..9]; a symmetric matrix stops after the
// upper side, which then serves as both. A non-null diagonal replaces the stored one, so a system
// with a changed diagonal can be solved without touching the matrix.
void spr_lintridiag(const double* values, const int& n, const double* b, double* x, const int& symmetric,
                    const double* diagonal) {
    if (n != realBand.n) sparseSizeStop("spr_lintridiag");
    TridiagonalSystem system;
    system.diagonal = diagonal == nullptr ? values : diagonal;
    system.upper = values + n;
    system.lower = symmetric != 0 ? system.upper : values + 2 * n - 1;
    system.columns = 1;
    system.rhs[0] = b;
    system.solution[0] = x;
    // The elimination keeps the right-hand side: one that is also the solution is solved from a copy.
    if (x == b) {
        tridiagonal.rhs.assign(b, b + n);
        system.rhs[0] = tridiagonal.rhs.data();
    }
    int info = 0;
    solveTridiagonal(n, &system, 1, tridiagonal.work, &info);
    // One system was solved, so there is one status to check; a failure ends the program and x is
    // not to be used.
    stopOnTridiagonalFailure(&info, 1);
}

// Reports the first nonzero status among count systems and stops there, so later failures are not
// printed. A count of 0 passes. The messages carry the name spr_lintridiag whichever routine calls
// this.
void stopOnTridiagonalFailure(const int* info, int count) {
    for (int s = 0; s < count; ++s)
        if (info[s] != 0) {
            out::stream() << " spr_lintridiag: info = " << info[s] << '\n';
            fatalError("spr_lintridiag: LAPACK solver failure.");
        }
}

} // namespace semquill
