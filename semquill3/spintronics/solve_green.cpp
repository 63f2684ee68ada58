// The retarded Green's function of the spin NEGF device: the full inverse of
// the device matrix from one LU solve with the identity as right-hand side,
// per unit area, and its diagonal laid out on the grid.
#include "spintronics/subroutines_spin.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;

[[noreturn]] void solver_failed(const char* text, int info) {
    out::print({text, info});
    name_device_field();
    stop();
}

// The imaginary parts of the dense matrix before it is factorised.
void write_debug_matrix(int n) {
    result_stream f = spin_files::debug_file("test/invgreen.dat", "solve_green");
    spin_files::write_rows(f, matrix_view<const complex8>(gv::leftm.data(), n, n),
                           spin_files::part::imaginary, "(3000(1X,E12.6))");
}

} // namespace

void solve_green(int ie) {
    const bool spin = gv::include_spinl;
    const int nx = nc::nx, ny = nc::ny, points = nx * ny;
    const int n = spin ? 2 * points : points;

    spin_arrays::ensure(gv::greenrm, {n, n}, "greenRM");
    gv::greenrm.fill(complex8(0.0));
    for (int i = 1; i <= n; ++i)
        gv::greenrm(i, i) = 1.0;
    spin_arrays::ensure(gv::diag_greenrm,
                        spin ? std::array<int, 2>{2 * nx, 2 * ny} : std::array<int, 2>{nx, ny},
                        "diag_greenRM");
    gv::diag_greenrm.fill(complex8(0.0));
    if (!gv::ipiv.allocated() || static_cast<int>(gv::ipiv.size()) < n)
        spin_arrays::ensure(gv::ipiv, {n}, "ipiv");

    const int kl = spin ? 2 * nx + 1 : nx;
    const bool built = gv::reorderedl
                           ? gv::abm.allocated() && gv::abm.extent(1) == 3 * kl + 1 && gv::abm.extent(2) == n
                           : gv::leftm.allocated() && gv::leftm.extent(1) == n && gv::leftm.extent(2) == n;
    if (!built) {
        out::print({"Error solve_green: the inverse Green's function of the device has not been built."});
        stop();
    }

    if (gv::reorderedl) {
        out::print({"start ZGBSV"});
        const lapack_int info = LAPACKE_zgbsv_work(LAPACK_COL_MAJOR, n, kl, kl, n, gv::abm.data(), 3 * kl + 1,
                                                   gv::ipiv.data(), gv::greenrm.data(), n);
        out::print({"end ZGBSV"});
        if (info != 0) solver_failed("error in ZGBSV, info was", info);
    } else {
        if (control_numeric::debugl) write_debug_matrix(n);
        out::print({"start ZGESV"});
        const lapack_int info = LAPACKE_zgesv_work(LAPACK_COL_MAJOR, n, n, gv::leftm.data(), n,
                                                   gv::ipiv.data(), gv::greenrm.data(), n);
        if (info != 0) solver_failed("error in ZGESV, info was", info);
    }
    for (complex8& g : gv::greenrm)
        g = g / nc::delta_x / nc::delta_y;

    if (!gv::reorderedl && spin && gv::scatteringl) {
        spin_arrays::ensure(gv::int_greenrm, {n, nc::ne}, "self-energies (3)");
        for (int i = 1; i <= n; ++i)
            gv::int_greenrm(i, ie) = gv::greenrm(i, i);
    }

    // Spin up of point p on (i, j), spin down on (nx + i, ny + j).
    for (int iy = 1; iy <= ny; ++iy)
        for (int ix = 1; ix <= nx; ++ix) {
            const int p = ix + (iy - 1) * nx;
            if (!spin) {
                gv::diag_greenrm(ix, iy) = gv::greenrm(p, p);
            } else if (gv::reorderedl) {
                gv::diag_greenrm(ix, iy) = gv::greenrm(2 * p - 1, 2 * p - 1);
                gv::diag_greenrm(nx + ix, ny + iy) = gv::greenrm(2 * p, 2 * p);
            } else {
                gv::diag_greenrm(ix, iy) = gv::greenrm(p, p);
                gv::diag_greenrm(nx + ix, ny + iy) = gv::greenrm(points + p, points + p);
            }
        }
    // With spin the build allocates the dense matrix for every energy; without
    // spin the driver owns it.
    if (!gv::reorderedl && spin) gv::leftm.deallocate();
}

} // namespace sq3::subroutines_spin
