#include "CBR/cbr_routine3d.hpp"

#include "CBR/device_setup_routines3d.hpp"
#include "CBR/lead_modes3d.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <ctime>
#include <string>

namespace sq3::matrix {

array1<double> diag, l1_diag, r1_diag, l2_diag, r2_diag, l3_diag, r3_diag;
int sd1 = 0, sd2 = 0;

void reset() {
    for (auto* a : {&diag, &l1_diag, &r1_diag, &l2_diag, &r2_diag, &l3_diag, &r3_diag})
        *a = {};
    sd1 = sd2 = 0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::matrix

namespace sq3::device_constants3d {

int max_num_ev_cbr = 100;

void reset() {
    max_num_ev_cbr = 100;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::device_constants3d

namespace sq3::mod_cbr_routine3d {

namespace {

namespace l3 = leads3d;
namespace mx = matrix;

std::string file_name(std::string_view directory, std::optional<int> ind) {
    std::string name(field_text::trim(directory));
    name += "save_eigenstates";
    if (ind) name += zero_padded_integer::int_to_char999(*ind);
    return name + ".raw";
}

void cannot_open(const std::string& name) {
    out::line(" Unable to open file: " + name);
    out::line(" See if directory exists.");
    stop();
}

// y(i) += c(i) x(i + shift) for the rows i in [first, last].
void add_band(std::span<const double> c, std::span<const double> x, int shift, int first, int last,
              std::span<double> y) {
    for (int i = first; i <= last; ++i)
        at1(y, i) += at1(c, i) * at1(x, i + shift);
}

} // namespace

void matvec_3d(int n, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y) {
    (void)flag;
    for (int i = 1; i <= n; ++i)
        at1(y, i) = at1(d, i) * at1(x, i);
    // Each band over the rows whose column lies inside 1..n: no index tests
    // in the loops.
    add_band(mx::l1_diag.flat(), x, -1, 2, n, y);
    add_band(mx::r1_diag.flat(), x, 1, 1, n - 1, y);
    add_band(mx::l2_diag.flat(), x, -mx::sd1, mx::sd1 + 1, n, y);
    add_band(mx::r2_diag.flat(), x, mx::sd1, 1, n - mx::sd1, y);
    add_band(mx::l3_diag.flat(), x, -mx::sd2, mx::sd2 + 1, n, y);
    add_band(mx::r3_diag.flat(), x, mx::sd2, 1, n - mx::sd2, y);
}

void check_converged(int asked, int converged) {
    if (converged < asked)
        stop("Error calc_eigenvalues3D: only " + std::to_string(converged) + " of " + std::to_string(asked) +
             " closed-device eigenvalues converged.");
}

void build_hamiltonian3d() {
    const int side = l3::side, n = l3::points;
    const double t0 = lead_modes3d::t0;
    for (auto* a :
         {&mx::diag, &mx::l1_diag, &mx::r1_diag, &mx::l2_diag, &mx::r2_diag, &mx::l3_diag, &mx::r3_diag}) {
        a->deallocate();
        a->allocate({n}, 0.0);
    }
    for (int z = 1; z <= side; ++z)
        for (int y = 1; y <= side; ++y)
            for (int x = 1; x <= side; ++x) {
                const int i = x + side * (y - 1) + side * side * (z - 1);
                mx::l1_diag(i) = x == 1 ? 0.0 : -t0;
                mx::r1_diag(i) = x == side ? 0.0 : -t0;
                mx::l2_diag(i) = y == 1 ? 0.0 : -t0;
                mx::r2_diag(i) = y == side ? 0.0 : -t0;
                mx::l3_diag(i) = z == 1 ? 0.0 : -t0;
                mx::r3_diag(i) = z == side ? 0.0 : -t0;
            }
    for (int i = 1; i <= n; ++i)
        mx::diag(i) = common_arrays3d::pot(i) + 6.0 * t0 + l3::neu_bc(i) * t0;
    mx::sd1 = side;
    mx::sd2 = side * side;
}

void calc_eigenvalues3d(array2<double>& evecs, std::span<double> evals) {
    out::line(" **** Start diagonalization of H0 ****");
    build_hamiltonian3d();
    const int n = l3::points;
    std::fill(evals.begin(), evals.end(), 0.0);
    std::fill(evecs.begin(), evecs.end(), 0.0);
    const std::clock_t start = std::clock();
    out::line("Start solver");
    out::line("Start Arnoldi eigensolver without preconditioning");
    int nconv = 0;
    mod_eigensolver_arpack::eigensolver_real_arpack(
        0, n, true, "SA", num_states, 1e-14, 100, 0.0, 1e-10, 1, nconv, evals, evecs, mx::diag.flat(), {},
        [](int rows, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y) {
            matvec_3d(rows, d, x, flag, y);
        });
    out::print({"Number of asked eigenvalues    : ", num_states});
    out::print({"Number of converged eigenvalues: ", nconv});
    out::print({"Eigenvalue problem finished after ",
                static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC), " seconds"});
    check_converged(num_states, nconv);
}

void save_eigenstates(const array2<double>& evecs, std::span<const double> evals, std::string_view directory,
                      std::optional<int> ind) {
    const std::string name = file_name(directory, ind);
    raw_records::record_writer w(name, "save_eigenstates", [&] { cannot_open(name); });
    w.int_record(num_states);
    w.int_record(l3::points);
    w.reals_record(evecs.flat());
    w.reals_record(evals.first(static_cast<std::size_t>(num_states)));
    w.close();
}

void read_eigenstates(array2<double>& evecs, std::span<double> evals, std::string_view directory,
                      std::optional<int> ind) {
    const std::string name = file_name(directory, ind);
    raw_records::record_reader r(name, "read_eigenstates", [&] { cannot_open(name); });
    const int states = r.int_record("max_num_ev");
    const int points = r.int_record("Nmax");
    out::print({"max_num_ev_in ", states});
    out::print({"Nmax_in       ", points});
    if (states != num_states) stop("ERROR in 'read_eigenstates': number of eigenvalues not the same!");
    if (points != l3::points) stop("ERROR in 'read_eigenstates': number of grid points not the same!");
    r.reals_record("eigenvectors", evecs.flat());
    r.reals_record("eigenvalues", evals.first(static_cast<std::size_t>(num_states)));
}

} // namespace sq3::mod_cbr_routine3d
