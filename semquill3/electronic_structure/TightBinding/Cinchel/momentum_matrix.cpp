#include "electronic_structure/TightBinding/Cinchel/momentum_matrix.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"

#include <cblas.h>

namespace sq3::cinchel {

void momentum_matrix(int n_d, int N, int b0, int nb, const farray<complex, 2>& Z,
                     const farray<complex, 3>& dH, farray<complex, 3>& P) {
    int halves = 0;
    if (n_d == N / 2 && 2 * n_d == N)
        halves = 2;
    else if (n_d == N)
        halves = 1;
    if (halves == 0) {
        out::print({N, n_d});
        out::print({"ERROR momentum_matrix, dimension H(k), dH/dk incompatible"});
        stop();
    }
    // Factored form through BLAS: first dH_q Z for the bands of one spin
    // half, then the conjugated eigenvectors on the left, summed over the
    // halves.
    const int ldz = Z.extent(1);
    const complex one(1.0), zero(0.0);
    farray<complex, 2> dz({n_d, nb}), c({nb, nb});
    for (int q = 1; q <= 3; ++q) {
        for (int h = 0; h < halves; ++h) {
            const complex* zh = &Z(h * n_d + 1, b0);
            cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n_d, nb, n_d, &one, &dH(1, 1, q), n_d, zh,
                        ldz, &zero, dz.data(), n_d);
            cblas_zgemm(CblasColMajor, CblasConjTrans, CblasNoTrans, nb, nb, n_d, &one, zh, ldz, dz.data(),
                        n_d, h == 0 ? &zero : &one, c.data(), nb);
        }
        // The exact matrix is Hermitian; it is stored so (upper triangle and
        // real diagonal), so that rounding cannot show up as a broken
        // symmetry of the quantities built from it.
        for (int b = 1; b <= nb; ++b) {
            P(q, b0 + b - 1, b0 + b - 1) = c(b, b).real();
            for (int a = 1; a < b; ++a) {
                P(q, b0 + a - 1, b0 + b - 1) = c(a, b);
                P(q, b0 + b - 1, b0 + a - 1) = std::conj(c(a, b));
            }
        }
    }
}

} // namespace sq3::cinchel
