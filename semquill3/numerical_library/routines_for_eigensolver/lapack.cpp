/*
 * Diagonalizes a real symmetric 3x3 matrix with LAPACK's dsyev: the nested array is flattened
 * column by column, the driver is called once for its work length and once for the solve, and the
 * eigenvectors that replace the flat copy are unpacked into z. A nonzero info from either call
 * ends the run before z is filled.
 */
#include "numerical_library/routines_for_eigensolver/lapack.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <vector>

namespace sq3::lapack {

void diag_matrix(const matrix3& a, std::array<double, 3>& w, matrix3& z) {
    // Column-major copy of a for the driver, which overwrites it with the
    // eigenvectors.
    std::array<double, 9> v{};
    // Counted from zero, a[0][2] lands in v[6]; with 'U' the driver reads the entries with i <= j.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            v[static_cast<std::size_t>(i + 3 * j)] =
                a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    // The work length comes from the driver's own query.
    double query = 0.0;
    lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', 3, v.data(), 3, w.data(), &query, -1);
    if (info == 0) {
        std::vector<double> work(static_cast<std::size_t>(query) > 1 ? static_cast<std::size_t>(query) : 1);
        info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', 3, v.data(), 3, w.data(), work.data(),
                                  static_cast<lapack_int>(work.size()));
    }
    if (info != 0) {
        out::print({"Error in DSYEV (diagonalization of 3x3 matrix)!"});
        out::print({"INFO = ", static_cast<int>(info)});
        stop();
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            z[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                v[static_cast<std::size_t>(i + 3 * j)];
}

} // namespace sq3::lapack
