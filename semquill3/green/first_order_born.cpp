/*
 * Walks over all (E, Ez) pairs and adds a triple matrix product, built from the retarded function
 * and the lesser self-energy, to the lesser Green's function held in the global arrays. The
 * retarded function and self-energy are only read and must be filled beforehand. The three work
 * matrices are allocated once and reused for each pair.
 */
#include "green/first_order_born.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "numerical_library/matrix_view.hpp"

#include <cblas.h>

#include <algorithm>
#include <complex>
#include <cstddef>

namespace sq3::subroutines {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

void first_order_born() {
    const int nz = nc::nz, nr = nc::nr_dself;
    negf_array<complex8, 2> greenam, temp_matrix1m, fullselflm;
    for (auto* m : {&greenam, &temp_matrix1m, &fullselflm})
        if (!m->allocate({nz, nz})) {
            out::print({"Error: Allocation failed. - first_order_Born"});
            stop();
        }
    const auto n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    const complex8 alpha(nc::delta, 0.0), zero(0.0, 0.0), one(1.0, 0.0);
    for (int ie = 1; ie <= nc::ne; ++ie)
        for (int iez = 1; iez <= nc::nez; ++iez) {
            // The nz by nz block of one pair is handed to BLAS as a bare pointer, which relies on
            // it being contiguous and column-major.
            complex8* l = &gv::greenlt4(1, 1, iez, ie);
            if (!(gv::e_mappingv(ie) > gv::ez_mappingv(iez))) {
                std::fill_n(l, n2, complex8{});
                continue;
            }
            const complex8* g = &gv::greenrt4(1, 1, iez, ie);
            const matrix_view<const complex8> gr(g, nz, nz);
            for (int c = 1; c <= nz; ++c)
                for (int r = 1; r <= nz; ++r)
                    greenam(r, c) = std::conj(gr(c, r));
            // Only the diagonals up to nr are written below, so the rest must be cleared of any
            // earlier content.
            fullselflm.fill(complex8{});
            for (int d = 0; d <= nr; ++d)
                for (int k = 1; k <= nz - d; ++k)
                    fullselflm(k + d, k) = gv::selflt4(k, d, iez, ie);
            // Negative d fills the upper triangle: d = -2, k = 1 goes to row 1, column 3.
            for (int d = -nr; d <= -1; ++d)
                for (int k = 1; k <= nz + d; ++k)
                    fullselflm(k, k - d) = gv::selflt4(k, d, iez, ie);
            // Each product carries one factor delta, which together make delta squared.
            cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &alpha, g, nz,
                        fullselflm.data(), nz, &zero, temp_matrix1m.data(), nz);
            // The second product adds itself to the block.
            cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &alpha, temp_matrix1m.data(),
                        nz, greenam.data(), nz, &one, l, nz);
        }
}

} // namespace sq3::subroutines
