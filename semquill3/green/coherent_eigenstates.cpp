/*
 * Builds the tridiagonal Hamiltonian of the isolated device, diagonalises it, writes the
 * eigenvalues and eigenvectors to files and hands the eigenvectors back as the columns of the
 * caller's matrix. Those columns serve as the first argument of the transformation functions,
 * which turn a grid-point matrix into one between eigenstates. Masses and potentials come from the
 * global variables, which must be filled before the solve.
 */
#include "green/coherent_eigenstates.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;

// Reads n contiguous doubles from values; a matrix column qualifies because the arrays are stored
// column by column.
void write_record(const std::string& name, const double* values, int n) {
    result_stream f = negf_files::replace_file(name, "solve_schroedinger");
    std::vector<fortran_format::item> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        row.emplace_back(values[i]);
    negf_files::write_row(f, row);
}

} // namespace

void solve_schroedinger(negf_array<double, 2>& states) {
    const int nz = nc::nz;
    if (states.extent(1) != nz || states.extent(2) != nz) {
        out::print({"error in solve Schroedinger:"});
        out::print({"mismatch in matrix size"});
        stop();
    }
    negf_array<double, 2> h;
    negf_array<double, 1> eigenv;
    if (!h.allocate({nz, nz}) || !eigenv.allocate({nz})) {
        out::print({"error in solve_schroedinger"});
        stop();
    }
    // Masses at the first total-energy point; the half-point masses of the
    // interior points are the means with the neighbours.
    const auto& m = gv::non_par_massm;
    // The hopping between neighbours is t0 over their mean mass: with 0.067 everywhere, the
    // kinetic part of the diagonal is 2 pc::kinetic and the off-diagonal element is -pc::kinetic.
    const double t0 = pc::kinetic * 0.067;
    for (int i = 1; i <= nz; ++i) {
        const double right = i > 1 && i < nz ? 0.5 * (m(i + 1, 1) + m(i, 1)) : m(i, 1);
        const double left = i > 1 && i < nz ? 0.5 * (m(i, 1) + m(i - 1, 1)) : m(i, 1);
        h(i, i) = pc::kinetic * 2.0 * 0.067 * 0.5 * (1.0 / right + 1.0 / left) - gv::potentialv(i) +
                  gv::ex_potentialv(i);
    }
    for (int i = 1; i <= nz - 1; ++i) {
        h(i, i + 1) = -2.0 * t0 / (m(i, 1) + m(i + 1, 1));
        h(i + 1, i) = h(i, i + 1);
    }
    // The call overwrites h: on success column n is the eigenvector of eigenv(n) and the
    // Hamiltonian is gone.
    const lapack_int info = LAPACKE_dsyev(LAPACK_COL_MAJOR, 'V', 'U', nz, h.data(), nz, eigenv.data());
    if (info != 0) {
        out::print({"error in solve schroedinger"});
        out::print({"failed to get eigenvalues and -vectors"});
        return;
    }
    const std::string dir = gv::greendirectoryc + "schroedinger/";
    write_record(dir + "eigenvalue.dat", eigenv.data(), nz);
    for (int n = 1; n <= nz; ++n)
        write_record(dir + "eigenvector" + zero_padded_integer::int_to_char999(n) + ".dat", &h(1, n), nz);
    std::copy(h.begin(), h.end(), states.begin());
}

// Forms work = a^T b, then c = work a. BLAS allows no overlap of an output with an input, so work
// must be distinct from a, b and c, and c from a.
void transformation(const negf_array<double, 2>& a, const negf_array<double, 2>& b, negf_array<double, 2>& c,
                    negf_array<double, 2>& work) {
    const int nz = a.extent(1);
    cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, nz, nz, nz, 1.0, a.data(), nz, b.data(), nz, 0.0,
                work.data(), nz);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, 1.0, work.data(), nz, a.data(), nz,
                0.0, c.data(), nz);
}

void transformation(const negf_array<double, 2>& a, const negf_array<double, 2>& b,
                    negf_array<double, 2>& c) {
    negf_array<double, 2> work;
    if (!work.allocate({a.extent(1), a.extent(1)})) {
        out::print({"error in transformation"});
        stop();
    }
    transformation(a, b, c, work);
}

} // namespace sq3::subroutines
