/*
 * Builds incomplete LDL and LU factors of matrices stored by diagonals, either one band matrix or
 * a grid of such blocks, and applies them as preconditioners. The factorizations store inverted
 * pivots, so the solves multiply by them and never divide. The triangular sweeps are templates
 * whose arguments choose upper or lower bands and conjugation; the _core functions expose them
 * singly, and the callbacks at the end chain them into full solves. Those callbacks take their
 * dimensions from shared state such as spr_state(), which must describe the same matrix as the
 * pointers passed in. Band offsets must ascend, because loops stop at the first one out of range.
 */
#include "numerics/sparse_factor.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/fatal.hpp"
#include "numerics/sparse_library.hpp"

namespace semquill {

namespace {

// Conjugate of a complex value, a real value unchanged, so that one template body serves symmetric
// and hermitian matrices.
template <class T> inline T cj(const T& v) {
    if constexpr (std::is_same_v<T, complex8>) {
        return std::conj(v);
    } else {
        return v;
    }
}
// Conjugation chosen at compile time, so the inner loops of the sweeps carry no run-time test for
// it.
template <class T, bool C> inline T cjIf(const T& v) {
    if constexpr (C) {
        return cj(v);
    } else {
        return v;
    }
}
inline double re(double v) {
    return v;
}
inline double re(const complex8& v) {
    return v.real();
}

// Inverted pivot of an LDL factorization: real matrices keep the sign of a small pivot, complex ones take the
// sign of the tolerance.
template <class T> T ldlPivot(const T& value, double tolerance, const char* routine) {
    // The imaginary part of a complex pivot is ignored: the pivots of a hermitian matrix are real
    // up to rounding, and the result is real as well.
    const double p = re(value);
    // The floor of 1e-150 keeps 1 / g finite when the tolerance is zero.
    const double g = std::max(1e-150, std::abs(tolerance));
    // NaN has to be caught here: it fails the comparison below and would otherwise come back as an
    // ordinary finite pivot.
    if (std::isnan(p)) fatalError(std::string(routine) + ": Factorization failed.");
    if (std::abs(p) > g) return T(1.0 / p);
    if constexpr (std::is_same_v<T, complex8>) {
        // With tolerance -1e-3 a complex pivot of 2e-4 gives -1000, where a real one gives +1000.
        return T((tolerance < 0 ? -1.0 : 1.0) / g);
    } else {
        return p >= 0 ? 1.0 / g : -1.0 / g;
    }
}

// Inverted pivot of the LU factorizations; a first pivot that is not a number counts as zero.
template <class T> T luPivot(const T& p, double tolerance, bool first, const char* routine) {
    const double g = std::max(1e-150, std::abs(tolerance));
    const double mod = std::abs(p);
    if (std::isnan(mod)) {
        if (!first) fatalError(std::string(routine) + ": Factorization failed.");
        return T(1.0 / g);
    }
    if (mod > g) return T(1.0) / p;
    // Zero has no phase to keep, and the complex branch below divides by mod.
    if (mod == 0) return T(1.0 / g);
    if constexpr (std::is_same_v<T, complex8>) {
        // The modulus is raised to g and the phase kept: p = 3e-4 i with g = 1e-3 counts as 1e-3
        // i, so the result is -1000 i.
        return T(1.0) / (g * p / mod);
    } else {
        return p >= 0 ? 1.0 / g : -1.0 / g;
    }
}

// Incomplete factorization A ~ U^H D U on the pattern of A. F receives the inverted pivots and
// U(c, r) = A(c, r) / D(c); the unit diagonal of U is implied. Off-diagonal entries come straight
// from A with no fill subtracted, and only the pivots are corrected. A tridiagonal matrix with 2
// on the diagonal and -1 beside it (shift 0) gives pivots 2, 1.5, ..., stored as 0.5, 0.667, ....
// A nonzero shift scales the diagonal by 1 + shift. The result is 0; a NaN pivot goes to
// fatalError.
template <class T>
int bandLdl(int n, int nb, const T* A0, T* F0, const int* ioff, const int* ptr, int modified, double shift,
            double tolerance, const char* routine) {
    // The shifted pointers make rows and columns count from 1, and p is centred so that p[k]
    // belongs to upper band k and p[-k] to lower band k. An entry sits at its band's pointer plus
    // the larger of its row and column.
    const T* A = A0 - 1;
    T* F = F0 - 1;
    const int* p = ptr + nb;
    for (int r = 1; r <= n; ++r) {
        T f = (1.0 + shift) * A[p[0] + r];
        for (int k = 1; k <= nb; ++k) {
            const int c = r - ioff[k];
            // Offsets ascend, so the remaining bands would reach above row 1 as well.
            if (c < 1) break;
            // This is A(c, r) in the upper triangle. Its pivot F[p[0] + c] is final, since c < r.
            const T h = A[p[k] + r];
            const T m = h * F[p[0] + c];
            F[p[k] + r] = m;
            f -= cj(m) * h;
            // The modified variant also takes from pivot r the products that row c would spread
            // over the other columns of row r, instead of dropping them.
            if (modified > 0) {
                // For columns t = c + ioff[j] before r, U(c, t) is already in F from the pass of
                // t. Columns after r have not had theirs, so the second loop forms the same
                // product from A and the scaled m.
                for (int j = 1; j < k; ++j)
                    f -= cj(h) * F[p[j] + c + ioff[j]];
                for (int j = k + 1; j <= nb && c + ioff[j] <= n; ++j)
                    f -= A[p[j] + c + ioff[j]] * cj(m);
            }
        }
        F[p[0] + r] = ldlPivot(f, tolerance, routine);
    }
    return 0;
}

template <class T>
int blockLdl(int a, int nblk, int ndiagMax, const int* ndiag, const T* A0, T* F0, const int* ioff,
             const int* ptr, int modified, double tolerance, const char* routine) {
    const T* A = A0 - 1;
    T* F = F0 - 1;
    // Pointer and offset of diagonal m of block (I, J); a negative m names a diagonal below the
    // main one.
    auto pt = [&](int m, int I, int J) { return ptr[blockPtrIndex(m, I, J, ndiagMax, nblk)]; };
    auto of = [&](int m, int I, int J) { return ioff[blockIoffIndex(m, I, J, ndiagMax, nblk)]; };
    for (int I = 1; I <= nblk; ++I) {
        const int dII = ndiag[ndiagIndex(I, I, nblk)];
        const int diagI = pt(0, I, I);
        for (int x = 1; x <= a; ++x) {
            T f = A[diagI + x];
            for (int m = 1; m <= dII; ++m) {
                const int c = x - of(m, I, I);
                if (c < 1) break;
                const int pos = pt(m, I, I) + x;
                const T h = A[pos];
                const T u = h * F[diagI + c];
                F[pos] = u;
                f -= cj(u) * h;
            }
            for (int J = I - 1; J >= 1; --J) {
                const int d = ndiag[ndiagIndex(I, J, nblk)];
                // A negative entry marks a block without diagonals, so there is nothing to look
                // up.
                if (d < 0) continue;
                const int diagJ = pt(0, J, J);
                auto couple = [&](int pos, int y) {
                    const T av = A[pos];
                    const T u = av * F[diagJ + y];
                    F[pos] = u;
                    if (modified > 0) f -= cj(u) * av;
                };
                // Diagonals from the main one up lead to y = x + offset and are indexed by y; the
                // loop after this one takes those below, with y = x - offset, indexed by x. The
                // larger index again gives the position.
                for (int m = 0; m <= d; ++m) {
                    const int y = x + of(m, I, J);
                    if (y > a) break;
                    couple(pt(m, I, J) + y, y);
                }
                for (int m = 1; m <= d; ++m) {
                    const int y = x - of(m, I, J);
                    if (y < 1) break;
                    couple(pt(-m, I, J) + x, y);
                }
            }
            F[diagI + x] = ldlPivot(f, tolerance, routine);
        }
    }
    return 0;
}

// Band k with offset d, or 0 when d is not an offset of the pattern.
int bandOf(int nb, const int* ioff, int d) {
    // With offsets 1 and 5, d = 4 passes 1, meets 5 and ends with 0 without looking further.
    for (int k = 1; k <= nb; ++k) {
        if (ioff[k] == d) return k;
        if (ioff[k] > d) break;
    }
    return 0;
}

// Incomplete LU in place, row by row: the lower bands become the unit lower factor, the upper
// bands U, and the diagonal the inverted pivots. Updates that land outside the pattern are
// dropped. It needs n >= 1, because the first pivot is handled before the loop.
template <class T>
void bandLu(int n, int nb, T* A0, const int* ioff, const int* ptr, double tolerance, const char* routine) {
    T* A = A0 - 1;
    const int* p = ptr + nb;
    T* D = A + p[0];
    D[1] = luPivot(D[1], tolerance, true, routine);
    for (int r = 2; r <= n; ++r) {
        // From the largest offset down, so that the columns c ascend: A(r, c) must have received
        // the updates from earlier columns before it becomes a multiplier. The large offsets are
        // the ones that fall outside, hence continue and not break.
        for (int k = nb; k >= 1; --k) {
            const int c = r - ioff[k];
            if (c < 1) continue;
            // D[c] is already inverted, so this product is the division by pivot c.
            const T l = A[p[-k] + r] * D[c];
            A[p[-k] + r] = l;
            for (int j = 1; j <= nb; ++j) {
                const int t = c + ioff[j];
                if (t > n) break;
                const T u = A[p[j] + t];
                // l * U(c, t) is subtracted from A(r, t), wherever that is stored. With offsets 1
                // and 3, r = 5 and c = 2, t = 3 would need a band of offset 2 and is dropped,
                // while t = 5 corrects the pivot.
                if (t == r) {
                    D[r] -= l * u;
                } else if (t < r) {
                    const int kk = bandOf(nb, ioff, r - t);
                    if (kk > 0) A[p[-kk] + r] -= l * u;
                } else {
                    const int kk = bandOf(nb, ioff, t - r);
                    if (kk > 0) A[p[kk] + t] -= l * u;
                }
            }
        }
        // Inverted only now, after every column before r has contributed.
        D[r] = luPivot(D[r], tolerance, false, routine);
    }
}

// Unit lower substitution y = T^-1 b in groups of rows between consecutive offsets; q(k) = ptr(sign k).
template <class T, bool C>
void unitForward(int /*n*/, int nb, const T* F0, const int* ioff, const int* ptr, const T* b0, T* y0,
                 int mirror) {
    // Group g holds the rows that exactly g bands reach. ioff[nb + 1] is read as the end of the
    // last group, so it must equal the order. For order 10 and offsets 1 and 3, row 1 is copied,
    // rows 2 to 3 use one band and rows 4 to 10 use both. b and y may be the same array, because
    // b[i] is read before y[i] is written and not needed afterwards.
    const T* F = F0 - 1;
    const T* b = b0 - 1;
    T* y = y0 - 1;
    const int* p = ptr + nb;
    // An odd mirror reads the lower bands. An even one reads the upper bands at the same position
    // i, which holds U(i - ioff[k], i), the transposed entry.
    const int sign = (mirror & 1) != 0 ? -1 : 1;
    for (int i = 1; i <= ioff[1]; ++i)
        y[i] = b[i];
    for (int g = 1; g <= nb; ++g) {
        for (int i = ioff[g] + 1; i <= ioff[g + 1]; ++i) {
            T s = b[i];
            for (int k = 1; k <= g; ++k)
                s -= cjIf<T, C>(F[p[sign * k] + i]) * y[i - ioff[k]];
            y[i] = s;
        }
    }
}

// Backward counterpart, in place and from the bottom up. The last ioff[1] rows have nothing to
// their right and stay as they are; with n = 10 and offsets 1 and 3, rows 9 to 8 use one band and
// rows 7 to 1 both. An odd mirror reads the lower bands and so solves with the transpose of the
// lower factor.
template <class T, bool C>
void unitBackward(int n, int nb, const T* F0, const int* ioff, const int* ptr, T* x0, int mirror) {
    const T* F = F0 - 1;
    T* x = x0 - 1;
    const int* p = ptr + nb;
    const int sign = (mirror & 1) != 0 ? -1 : 1;
    for (int g = 1; g <= nb; ++g) {
        for (int i = n - ioff[g]; i >= n - ioff[g + 1] + 1; --i) {
            T s = x[i];
            for (int k = 1; k <= g; ++k)
                s -= cjIf<T, C>(F[p[sign * k] + i + ioff[k]]) * x[i + ioff[k]];
            x[i] = s;
        }
    }
}

// U x = x in place with the upper factor of an LU and its inverted pivots.
template <class T, bool C>
void diagBackward(int n, int nb, const T* F0, const int* ioff, const int* ptr, T* x0) {
    const T* F = F0 - 1;
    T* x = x0 - 1;
    const int* p = ptr + nb;
    // These rows have no unknowns to their right, but the diagonal is not one as in unitBackward,
    // so the pivot still applies.
    for (int i = n - ioff[1] + 1; i <= n; ++i)
        x[i] *= cjIf<T, C>(F[p[0] + i]);
    for (int g = 1; g <= nb; ++g) {
        for (int i = n - ioff[g]; i >= n - ioff[g + 1] + 1; --i) {
            T s = x[i];
            for (int k = 1; k <= g; ++k)
                s -= cjIf<T, C>(F[p[k] + i + ioff[k]]) * x[i + ioff[k]];
            x[i] = s * cjIf<T, C>(F[p[0] + i]);
        }
    }
}

// U^T y = b (conjugated: U^H y = b) with the same factor.
template <class T, bool C>
void diagForward(int /*n*/, int nb, const T* F0, const int* ioff, const int* ptr, const T* b0, T* y0) {
    const T* F = F0 - 1;
    const T* b = b0 - 1;
    T* y = y0 - 1;
    const int* p = ptr + nb;
    for (int i = 1; i <= ioff[1]; ++i)
        y[i] = b[i] * cjIf<T, C>(F[p[0] + i]);
    for (int g = 1; g <= nb; ++g) {
        for (int i = ioff[g] + 1; i <= ioff[g + 1]; ++i) {
            // Row i of U^T is column i of U, so the band position is i here, where diagBackward
            // needs i + ioff[k].
            T s = b[i];
            for (int k = 1; k <= g; ++k)
                s -= cjIf<T, C>(F[p[k] + i]) * y[i - ioff[k]];
            y[i] = s * cjIf<T, C>(F[p[0] + i]);
        }
    }
}

// Applies D^-1: F has to point at the first inverted pivot, which for a block lies inside the
// factor.
template <class T> void scaleBy(int n, const T* F, T* x) {
    for (int i = 0; i < n; ++i)
        x[i] *= F[i];
}

// One block in the layout the band sweeps expect: ptr starts at the lowest diagonal, so ptr[d]
// belongs to the main one. A negative d means the block is absent.
struct BlockSlice {
    int d;
    const int* ioff;
    const int* ptr;
};
BlockSlice sliceOf(const BlockState& s, const int* ioff, const int* ptr, int I, int J) {
    const int d = s.ndiag[ndiagIndex(I, J, s.nblk)];
    // For an absent block max() holds the index at diagonal 0. The callers test d >= 0 on
    // off-diagonal blocks before they use the pointers.
    return {d, ioff + blockIoffIndex(0, I, J, s.ndiagmax, s.nblk),
            ptr + blockPtrIndex(-std::max(d, 0), I, J, s.ndiagmax, s.nblk)};
}

} // namespace

// The routine name handed on is the one a failed pivot reports.
int sprs_factudu_core(const int& n, const int& nb, const double* A, double* F, const int* ioff,
                      const int* ptr, const int& modified, const double& shift, const double& tolerance) {
    return bandLdl(n, nb, A, F, ioff, ptr, modified, shift, tolerance, "sprs_factudu_core");
}
int spch_factudu_core(const int& n, const int& nb, const complex8* A, complex8* F, const int* ioff,
                      const int* ptr, const int& modified, const double& shift, const double& tolerance) {
    return bandLdl(n, nb, A, F, ioff, ptr, modified, shift, tolerance, "spch_factudu_core");
}
// Takes no shift, unlike the band version, so a shifted matrix has to arrive with its diagonal
// already changed.
int spblockrs_factudu_core(const int& bsize, const int& nblk, const int& ndiagMax, const int* ndiag,
                           const double* A, double* F, const int* ioff, const int* ptr, const int& modified,
                           const double& tolerance) {
    return blockLdl(bsize, nblk, ndiagMax, ndiag, A, F, ioff, ptr, modified, tolerance,
                    "spblockrs_factudu_core");
}
int spblockch_factudu_core(const int& bsize, const int& nblk, const int& ndiagMax, const int* ndiag,
                           const complex8* A, complex8* F, const int* ioff, const int* ptr,
                           const int& modified, const double& tolerance) {
    return blockLdl(bsize, nblk, ndiagMax, ndiag, A, F, ioff, ptr, modified, tolerance,
                    "spblockch_factudu_core");
}
// The factors overwrite A, so a caller that still needs the matrix has to keep a copy.
void spru_factlu_core(const int& n, const int& nb, double* A, const int* ioff, const int* ptr,
                      const double& tolerance) {
    bandLu(n, nb, A, ioff, ptr, tolerance, "spru_factlu_core");
}
void spcu_factlu_core(const int& n, const int& nb, complex8* A, const int* ioff, const int* ptr,
                      const double& tolerance) {
    bandLu(n, nb, A, ioff, ptr, tolerance, "spcu_factlu_core");
}

void spr_lsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                     const double* b, double* y, const int& mirror) {
    unitForward<double, false>(n, nb, F, ioff, ptr, b, y, mirror);
}
// x holds the right-hand side on entry and the solution on return.
void spr_usolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr, double* x,
                     const int& mirror) {
    unitBackward<double, false>(n, nb, F, ioff, ptr, x, mirror);
}
void spr_udsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                      double* x) {
    diagBackward<double, false>(n, nb, F, ioff, ptr, x);
}
void spr_utdsolve_core(const int& n, const int& nb, const double* F, const int* ioff, const int* ptr,
                       const double* b, double* y) {
    diagForward<double, false>(n, nb, F, ioff, ptr, b, y);
}
void spc_lsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                     const complex8* b, complex8* y, const int& mirror) {
    unitForward<complex8, false>(n, nb, F, ioff, ptr, b, y, mirror);
}
// Conjugates the entries it reads: with an even mirror it solves with U^H from the upper bands,
// the forward step of a hermitian LDL.
void spch_lsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* y, const int& mirror) {
    unitForward<complex8, true>(n, nb, F, ioff, ptr, b, y, mirror);
}
void spc_usolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                     complex8* x, const int& mirror) {
    unitBackward<complex8, false>(n, nb, F, ioff, ptr, x, mirror);
}
void spc_udsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      complex8* x) {
    diagBackward<complex8, false>(n, nb, F, ioff, ptr, x);
}
void spc_utdsolve_core(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       const complex8* b, complex8* y) {
    diagForward<complex8, false>(n, nb, F, ioff, ptr, b, y);
}
// The same sweep as spc_lsolve_core, with lower in the part of mirror.
void spc_unit_forward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* x, const int& lower) {
    unitForward<complex8, false>(n, nb, F, ioff, ptr, b, x, lower & 1);
}
void spc_unit_forward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                           const complex8* b, complex8* x, const int& lower) {
    unitForward<complex8, true>(n, nb, F, ioff, ptr, b, x, lower & 1);
}
void spc_unit_backward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       complex8* x, const int& lower) {
    unitBackward<complex8, false>(n, nb, F, ioff, ptr, x, lower & 1);
}
// With an odd lower this solves with L^H, which follows spc_diag_forward_conj in a
// conjugate-transposed LU solve.
void spc_unit_backward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                            complex8* x, const int& lower) {
    unitBackward<complex8, true>(n, nb, F, ioff, ptr, x, lower & 1);
}
void spc_diag_backward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                       complex8* x) {
    diagBackward<complex8, false>(n, nb, F, ioff, ptr, x);
}
void spc_diag_forward(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                      const complex8* b, complex8* x) {
    diagForward<complex8, false>(n, nb, F, ioff, ptr, b, x);
}
// Bands and pivots are both conjugated but not transposed, so the system solved is conj(U) x = x,
// not U^H.
void spc_diag_backward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                            complex8* x) {
    diagBackward<complex8, true>(n, nb, F, ioff, ptr, x);
}
void spc_diag_forward_conj(const int& n, const int& nb, const complex8* F, const int* ioff, const int* ptr,
                           const complex8* b, complex8* x) {
    diagForward<complex8, true>(n, nb, F, ioff, ptr, b, x);
}

// ---- Preconditioner solves ----

#define SQ_ARGS(T)                                                                                           \
    const T* f = static_cast<const T*>(F);                                                                   \
    const int* io = static_cast<const int*>(ioff);                                                           \
    const int* pt = static_cast<const int*>(ptr);                                                            \
    (void)io;                                                                                                \
    (void)pt;

void spr_ldl(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b, double* x) {
    // The callback arguments carry no band count, so nb comes from the shared state. Comparing n
    // guards against a state set for a matrix of another order.
    const BandState& s = spr_state();
    if (n != s.n) sparseSizeStop("spr_ldl");
    // The forward sweep reads the lower positions ptr(-k), while bandLdl writes the upper ones, so
    // the pointer table must lead both to the same values.
    SQ_ARGS(double)
    unitForward<double, false>(s.n, s.nb, f, io, pt, b, x, 1);
    // The pivots go between the sweeps, since A ~ U^T D U. For the matrix (2, -1; -1, 2) and b =
    // (1, 0) the forward sweep gives (1, 0.5), the pivots (0.5, 0.333) and the backward sweep
    // (0.667, 0.333).
    scaleBy(s.n, f, x);
    unitBackward<double, false>(s.n, s.nb, f, io, pt, x, 0);
}
void spr_lu(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b, double* x) {
    const BandState& s = spr_state();
    if (n != s.n) sparseSizeStop("spr_lu");
    SQ_ARGS(double)
    unitForward<double, false>(s.n, s.nb, f, io, pt, b, x, 1);
    // This sweep applies the pivots itself, so an LU solve has no separate scaling step.
    diagBackward<double, false>(s.n, s.nb, f, io, pt, x);
}
void spr_lutrans(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b,
                 double* x) {
    const BandState& s = spr_state();
    if (n != s.n) sparseSizeStop("spr_lutrans");
    // The transpose of L U is U^T L^T, so the order turns round: U^T with its pivots first, then
    // L^T read from the lower bands.
    SQ_ARGS(double)
    diagForward<double, false>(s.n, s.nb, f, io, pt, b, x);
    unitBackward<double, false>(s.n, s.nb, f, io, pt, x, 1);
}
void spr_diagsolve(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b,
                   double* x) {
    if (n != spr_state().n) sparseSizeStop("spr_diagsolve");
    SQ_ARGS(double)
    std::copy(b, b + n, x);
    // Relies on the inverted diagonal filling the first n values of F; offsets and pointers play
    // no part.
    scaleBy(n, f, x);
}
void spblockr_diagsolve(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b,
                        double* x) {
    const BlockState& s = spblockr_state();
    if (n != s.nblk * s.bsize) sparseSizeStop("spblockr_diagsolve");
    SQ_ARGS(double)
    std::copy(b, b + n, x);
    // One pass covers all blocks, which requires their inverted diagonals to lie one after another
    // from the start of F.
    scaleBy(n, f, x);
}
void spc_ldl(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
             complex8* x) {
    const BandState& s = spc_state();
    if (n != s.n) sparseSizeStop("spc_ldl");
    // Mirror 0 with conjugation takes U^H from the upper bands, so the lower positions are not
    // read, unlike in spr_ldl.
    SQ_ARGS(complex8)
    unitForward<complex8, true>(s.n, s.nb, f, io, pt, b, x, 0);
    scaleBy(s.n, f, x);
    unitBackward<complex8, false>(s.n, s.nb, f, io, pt, x, 0);
}
void spc_lu(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
            complex8* x) {
    const BandState& s = spc_state();
    if (n != s.n) sparseSizeStop("spc_lu");
    SQ_ARGS(complex8)
    unitForward<complex8, false>(s.n, s.nb, f, io, pt, b, x, 1);
    diagBackward<complex8, false>(s.n, s.nb, f, io, pt, x);
}
void spc_lutrans(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
                 complex8* x) {
    const BandState& s = spc_state();
    if (n != s.n) sparseSizeStop("spc_lutrans");
    // A plain transpose: nothing is conjugated in either sweep, so this is not the solve with the
    // adjoint.
    SQ_ARGS(complex8)
    diagForward<complex8, false>(s.n, s.nb, f, io, pt, b, x);
    unitBackward<complex8, false>(s.n, s.nb, f, io, pt, x, 1);
}
void spc_diagsolve(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
                   complex8* x) {
    if (n != spc_state().n) sparseSizeStop("spc_diagsolve");
    SQ_ARGS(complex8)
    std::copy(b, b + n, x);
    scaleBy(n, f, x);
}
void spblockc_diagsolve(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
                        complex8* x) {
    const BlockState& s = spblockc_state();
    if (n != s.nblk * s.bsize) sparseSizeStop("spblockc_diagsolve");
    SQ_ARGS(complex8)
    std::copy(b, b + n, x);
    scaleBy(n, f, x);
}

// Block forward sweep with L = U^T (blocks below the block diagonal read the transposed upper factor blocks),
// the pivots, then the block backward sweep with U.
void spblockr_ldl(void* const& F, void* const& ioff, void* const& ptr, const int& n, const double* b,
                  double* x) {
    const BlockState& s = spblockr_state();
    if (n != s.nblk * s.bsize) sparseSizeStop("spblockr_ldl");
    SQ_ARGS(double)
    const int a = s.bsize;
    for (int I = 1; I <= s.nblk; ++I) {
        double* xI = x + (I - 1) * a;
        std::copy(b + (I - 1) * a, b + I * a, xI);
        for (int J = 1; J < I; ++J) {
            const BlockSlice c = sliceOf(s, io, pt, I, J);
            if (c.d >= 0) spr_matmul_sub_core(a, c.d, f, c.ioff, c.ptr, x + (J - 1) * a, xI);
        }
        const BlockSlice d = sliceOf(s, io, pt, I, I);
        // xI is both right-hand side and result, which unitForward permits.
        unitForward<double, false>(a, d.d, f, d.ioff, d.ptr, xI, xI, 1);
    }
    for (int I = s.nblk; I >= 1; --I) {
        double* xI = x + (I - 1) * a;
        const BlockSlice d = sliceOf(s, io, pt, I, I);
        // The pivots come before the couplings: the stored rows of U are already divided by their
        // pivots, so scaling after the subtraction would divide those terms twice.
        scaleBy(a, f + d.ptr[d.d], xI);
        for (int J = I + 1; J <= s.nblk; ++J) {
            const BlockSlice c = sliceOf(s, io, pt, I, J);
            if (c.d >= 0) spr_matmul_sub_core(a, c.d, f, c.ioff, c.ptr, x + (J - 1) * a, xI);
        }
        unitBackward<double, false>(a, d.d, f, d.ioff, d.ptr, xI, 0);
    }
}

// The hermitian twin: the forward sweep applies the conjugate transposes of the stored upper blocks.
void spblockc_ldl(void* const& F, void* const& ioff, void* const& ptr, const int& n, const complex8* b,
                  complex8* x) {
    const BlockState& s = spblockc_state();
    if (n != s.nblk * s.bsize) sparseSizeStop("spblockc_ldl");
    SQ_ARGS(complex8)
    const int a = s.bsize;
    for (int I = 1; I <= s.nblk; ++I) {
        complex8* xI = x + (I - 1) * a;
        std::copy(b + (I - 1) * a, b + I * a, xI);
        for (int J = 1; J < I; ++J) {
            // The indices are swapped against the real version: the stored upper block (J, I) is
            // read and its conjugate transpose stands for block (I, J).
            const BlockSlice c = sliceOf(s, io, pt, J, I);
            if (c.d >= 0) spblockc_hsubmul_core(a, c.d, f, c.ioff, c.ptr, x + (J - 1) * a, xI);
        }
        const BlockSlice d = sliceOf(s, io, pt, I, I);
        unitForward<complex8, true>(a, d.d, f, d.ioff, d.ptr, xI, xI, 0);
    }
    for (int I = s.nblk; I >= 1; --I) {
        complex8* xI = x + (I - 1) * a;
        const BlockSlice d = sliceOf(s, io, pt, I, I);
        scaleBy(a, f + d.ptr[d.d], xI);
        for (int J = s.nblk; J > I; --J) {
            const BlockSlice c = sliceOf(s, io, pt, I, J);
            if (c.d >= 0) spblockc_submul_core(a, c.d, f, c.ioff, c.ptr, x + (J - 1) * a, xI);
        }
        unitBackward<complex8, false>(a, d.d, f, d.ioff, d.ptr, xI, 0);
    }
}

#undef SQ_ARGS

} // namespace semquill
