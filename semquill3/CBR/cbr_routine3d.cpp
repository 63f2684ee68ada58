/*
 * Computes the transmission of a three-dimensional two-lead device on a cubic grid by contact
 * block reduction. Both cbr_routine3d_projected and cbr_routine3d_woodbury first get the lead
 * modes, then let closed_device_states build the Hamiltonian, solve for its lowest states and save
 * them, and finally loop over the energies and write a transmission file. The projected routine
 * works entirely in the space of the lead modes; the other keeps the contact points and uses
 * woodbury_gr12 to solve a system of mode size only. Energies are in erg inside and in eV in the
 * output, and the Green's functions are carried in units of 1/t0.
 */
#include "CBR/cbr_routine3d.hpp"

#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines3d.hpp"
#include "CBR/lead_modes3d.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cblas.h>
#include <complex>
#include <ctime>
#include <string>
#include <vector>

namespace sq3::matrix_cbr3d {

// The seven bands of the Hamiltonian, each indexed by row: the diagonal, then the lower and upper
// neighbours along x, y and z. sd1 and sd2 are the column distances of the y and z neighbours.
// build_hamiltonian3d sets them all, and matvec_3d relies on them.
array1<double> diag, l1_diag, r1_diag, l2_diag, r2_diag, l3_diag, r3_diag;
int sd1 = 0, sd2 = 0;

void reset() {
    for (auto* a : {&diag, &l1_diag, &r1_diag, &l2_diag, &r2_diag, &l3_diag, &r3_diag})
        *a = {};
    sd1 = sd2 = 0;
}

namespace {
// Constructing this object hands reset to run_state, so the module variables can be put back
// without this code being called by name.
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::matrix_cbr3d

namespace sq3::device_constants3d {

// The number of closed-device states used in the transmission. Both routines stop when it exceeds
// num_states, since no more states are solved for.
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
namespace mx = matrix_cbr3d;

// Saving and reading both take the name from here, so they agree for the same directory and ind.
// The directory must bring its own separator.
std::string file_name(std::string_view directory, std::optional<int> ind) {
    std::string name(field_text::trim(directory));
    name += "save_eigenstates";
    if (ind) name += zero_padded_integer::int_to_char999(*ind);
    return name + ".raw";
}

// y(i) += c(i) x(i + shift) for the rows i in [first, last].
void add_band(std::span<const double> c, std::span<const double> x, int shift, int first, int last,
              std::span<double> y) {
    // No index is tested here: the caller has to pick first and last so that i + shift stays
    // inside 1..n. A range with first > last does nothing.
    for (int i = first; i <= last; ++i)
        at1(y, i) += at1(c, i) * at1(x, i + shift);
}

} // namespace

void matvec_3d(int n, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y) {
    (void)flag;
    // The diagonal term sets y and the bands then add to it, so this loop must come first and y
    // needs no clearing. x and y must not overlap, because the bands still read x after y has been
    // written.
    for (int i = 1; i <= n; ++i)
        at1(y, i) = at1(d, i) * at1(x, i);
    // Each band over the rows whose column lies inside 1..n: no index tests
    // in the loops.
    add_band(mx::l1_diag.flat(), x, -1, 2, n, y);
    add_band(mx::r1_diag.flat(), x, 1, 1, n - 1, y);
    // For a side of 3, n is 27, sd1 is 3 and sd2 is 9: the lower y band runs over rows 4 to 27 and
    // the upper z band over rows 1 to 18.
    add_band(mx::l2_diag.flat(), x, -mx::sd1, mx::sd1 + 1, n, y);
    add_band(mx::r2_diag.flat(), x, mx::sd1, 1, n - mx::sd1, y);
    add_band(mx::l3_diag.flat(), x, -mx::sd2, mx::sd2 + 1, n, y);
    add_band(mx::r3_diag.flat(), x, mx::sd2, 1, n - mx::sd2, y);
}

// Missing states would leave zero or unfinished columns that the projection would use like real
// ones, so the run stops instead.
void check_converged(int asked, int converged) {
    if (converged < asked)
        stop("Error calc_eigenvalues3D: only " + std::to_string(converged) + " of " + std::to_string(asked) +
             " closed-device eigenvalues converged.");
}

void build_hamiltonian3d() {
    const int side = l3::side, n = l3::points;
    const double t0 = lead_modes3d::t0;
    // The bands are made anew because the grid may have changed size since the last build.
    for (auto* a :
         {&mx::diag, &mx::l1_diag, &mx::r1_diag, &mx::l2_diag, &mx::r2_diag, &mx::l3_diag, &mx::r3_diag}) {
        a->deallocate();
        a->allocate({n}, 0.0);
    }
    for (int z = 1; z <= side; ++z)
        for (int y = 1; y <= side; ++y)
            for (int x = 1; x <= side; ++x) {
                // x runs fastest, then y, then z: with a side of 10, the point (2, 3, 4) is 2 + 20
                // + 300 = 322.
                const int i = x + side * (y - 1) + side * side * (z - 1);
                // Neighbours across a face are cut by a zero here, since matvec_3d leaves out only
                // rows whose column falls outside 1..n. With a side of 3, row 4 is x = 1, y = 2
                // and its lower neighbour in the array is row 3, at the far end of the previous
                // line.
                mx::l1_diag(i) = x == 1 ? 0.0 : -t0;
                mx::r1_diag(i) = x == side ? 0.0 : -t0;
                mx::l2_diag(i) = y == 1 ? 0.0 : -t0;
                mx::r2_diag(i) = y == side ? 0.0 : -t0;
                mx::l3_diag(i) = z == 1 ? 0.0 : -t0;
                mx::r3_diag(i) = z == side ? 0.0 : -t0;
            }
    // Each axis adds 2 t0 from its second difference, 6 t0 in all. neu_bc changes this in units of
    // t0, so a value of -1 would leave 5 t0 at that point.
    for (int i = 1; i <= n; ++i)
        mx::diag(i) = common_arrays3d::pot(i) + 6.0 * t0 + l3::neu_bc(i) * t0;
    // The band distances have to be set before the eigensolver makes its first call to matvec_3d.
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
    // "SA" asks ARPACK for the algebraically smallest eigenvalues, that is the lowest states. The
    // solver sees the matrix only through the products of matvec_3d: the diagonal is handed in as
    // d, while the six other bands are read from the module.
    mod_eigensolver_arpack::eigensolver_real_arpack(
        0, n, true, "SA", num_states, 1e-14, 100, 0.0, 1e-10, 1, nconv, evals, evecs, mx::diag.flat(), {},
        [](int rows, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y) {
            matvec_3d(rows, d, x, flag, y);
        });
    out::print({"Number of asked eigenvalues    : ", num_states});
    out::print({"Number of converged eigenvalues: ", nconv});
    // std::clock counts processor time, so with a threaded library the figure can exceed the time
    // that passed.
    out::print({"Eigenvalue problem finished after ",
                static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC), " seconds"});
    // The check follows the printout so that both counts stand in the output even when the run
    // stops.
    check_converged(num_states, nconv);
}

void save_eigenstates(const array2<double>& evecs, std::span<const double> evals, std::string_view directory,
                      std::optional<int> ind) {
    const std::string name = file_name(directory, ind);
    raw_records::record_writer w(name, "save_eigenstates",
                                 [&] { device_setup_routines3d::unable_to_open(name); });
    // The order of the records is the file format: state count, point count, vectors, energies.
    // read_eigenstates reads them in the same order, so a change here has to be made there too.
    w.int_record(num_states);
    w.int_record(l3::points);
    w.reals_record(evecs.flat());
    w.reals_record(evals.first(static_cast<std::size_t>(num_states)));
    w.close();
}

void read_eigenstates(array2<double>& evecs, std::span<double> evals, std::string_view directory,
                      std::optional<int> ind) {
    const std::string name = file_name(directory, ind);
    raw_records::record_reader r(name, "read_eigenstates",
                                 [&] { device_setup_routines3d::unable_to_open(name); });
    const int states = r.int_record("max_num_ev");
    const int points = r.int_record("Nmax");
    out::print({"max_num_ev_in ", states});
    out::print({"Nmax_in       ", points});
    // Both counts are compared before the large records are read, because evecs and evals are
    // sized for the current run and not for the file.
    if (states != num_states) stop("ERROR in 'read_eigenstates': number of eigenvalues not the same!");
    if (points != l3::points) stop("ERROR in 'read_eigenstates': number of grid points not the same!");
    r.reals_record("eigenvectors", evecs.flat());
    r.reals_record("eigenvalues", evals.first(static_cast<std::size_t>(num_states)));
}

// The closed device's count lowest states: solved, saved for the sweep
// step and their energies printed, as both transmission routines start.
void closed_device_states(int count, int sweep_step, array2<double>& evecs, std::vector<double>& evals) {
    magnetic_functions::warn_field_not_entered(
        "CBR_routine",
        "the closed-device states of the contact block reduction, whose device Hamiltonian takes no "
        "Peierls phases");
    // The vectors are the largest array of the calculation: a side of 100 with 100 states takes
    // 1,000,000 x 100 x 8 bytes, or 800 MB. calc_eigenvalues3d asks for num_states states whatever
    // count says, so count must match that; both callers pass num_states.
    try {
        evecs.allocate({l3::points, count}, 0.0);
        evals.assign(count, 0.0);
    } catch (const std::bad_alloc&) {
        out::line("ERROR in 'CBR_routine'");
        stop("Allocation failed: Not enough memory!");
    }
    calc_eigenvalues3d(evecs, evals);
    save_eigenstates(evecs, evals, control_cbr::cbr_directoryc, sweep_step);
    out::line(" Done calculation and saving of eigenstates!");
    std::vector<fortran_format::item> items;
    for (double e : evals)
        items.emplace_back(e / l3::ev_to_erg);
    out::line(fortran_format::free_format(items));
}

// The banner of the transmission step: the states and lead modes used with
// their cut-off energies, and the size of the reduced matrix.
void print_cutoffs(int nev, const std::vector<double>& evals, const std::vector<std::vector<double>>& eps,
                   int dimension) {
    const double ev = l3::ev_to_erg;
    out::line("");
    out::line("");
    out::line(" ***** Start calculation of transmission *****");
    out::line("");
    out::line(" -------- energy cutoffs employed for device and lead eigenstates ------");
    out::line("");
    out::line("           states_used:      cutoff_energy [eV]:");
    out::line("");
    // The cut-off is the energy of the last state used, and for a lead that of its last mode,
    // converted from erg to eV.
    out::print({"Device:", nev, "     ", at1(evals, nev) / ev});
    out::print({"LEAD:"});
    for (int l = 1; l <= 2; ++l)
        out::print({l, at1(l3::num_modes, l), "     ", at1(at1(eps, l), at1(l3::num_modes, l)) / ev});
    out::line("");
    out::print({"--- Dimension of reduced matrix :", dimension});
}

void cbr_routine3d_projected(int ind, int sweep_step) {
    using cplx = std::complex<double>;
    namespace ca = common_arrays3d;
    const int d = l3::dim_modes, mm = l3::max_num_modes, nc = l3::max_contact_size,
              ne = lead_modes3d::num_energies;
    const double t0 = lead_modes3d::t0, ev = l3::ev_to_erg, a = l3::spacing_cm;
    std::vector<array2<cplx>> modes(2), kvec(2);
    std::vector<std::vector<double>> eps(2, std::vector<double>(static_cast<std::size_t>(mm)));
    for (int l = 1; l <= 2; ++l) {
        // Here the whole name must be "wire". The bulk model gets its own message because the
        // Woodbury routine accepts it.
        const std::string& model = at1(l3::contact_model, l);
        if (model == "bulk") stop("ERROR for use of projected CBR contact_model must 'wire' for all leads");
        if (model != "wire") stop("ERROR contact_model must be either 'bulk' or 'wire'");
        at1(modes, l).allocate({mm, nc}, cplx{});
        at1(kvec, l).allocate({mm, ne}, cplx{});
        lead_modes3d::calc_lead_modes3d(l, at1(modes, l), at1(kvec, l), at1(eps, l), sweep_step);
    }
    array2<double> evecs;
    std::vector<double> evals;
    closed_device_states(num_states, sweep_step, evecs, evals);
    const std::clock_t start = std::clock();
    const int nev = device_constants3d::max_num_ev_cbr;
    // evecs has num_states columns and the projection reads nev of them, so a larger nev would run
    // past the array.
    if (nev > num_states)
        stop("Error in CBR routine: number of calculated eigenvalues  lower than number of eigenvalues "
             "specified "
             "in max_num_ev_CBR ");
    print_cutoffs(nev, evals, eps, d);
    out::line("");
    out::print({"-- Projecting onto lead modes..."});
    // P(n, mu): state n on mode mu, the modes of lead 1 first.
    array2<cplx> p({nev, d}, cplx{});
    std::vector<double> gamma(static_cast<std::size_t>(d));
    int offset = 0;
    for (int l = 1; l <= 2; ++l) {
        const int s1 = l3::contact_size(l, 1);
        for (int j = 1; j <= l3::contact_size(l, 2); ++j)
            for (int i = 1; i <= s1; ++i) {
                // Contact points are numbered with i fastest: for s1 = 4, the point (2, 3) is pt =
                // 2 + 4 * 2 = 10. The modes are stored by this number, the device states by the
                // grid index g.
                const int g = l3::contact_to_grid(l, i, j), pt = i + s1 * (j - 1);
                for (int m = 1; m <= at1(l3::num_modes, l); ++m)
                    for (int n = 1; n <= nev; ++n)
                        p(n, offset + m) += evecs(g, n) * at1(modes, l)(m, pt);
            }
        // The modes of lead 2 follow those of lead 1 in the columns of P. With 3 and 4 modes, lead
        // 2 takes columns 4 to 7, and d has to be 7.
        offset += at1(l3::num_modes, l);
    }
    out::print({"-- Start energy loop:"});
    // The energy loop adds to the transmission, so it must start from zero: an existing array is
    // cleared and a new one is allocated with zeros.
    std::fill(ca::transmission.begin(), ca::transmission.end(), 0.0);
    if (!ca::transmission.allocated()) ca::transmission.allocate({ne, 2, 2}, 0.0);
    array2<cplx> sigma({d, d}), g0({d, d}), amat({d, d}), x({d, d}), g({d, d});
    std::vector<lapack_int> pivots(static_cast<std::size_t>(d));
    const cplx one(1.0, 0.0), zero(0.0, 0.0), minus_one(-1.0, 0.0);
    for (int e = 1; e <= ne; ++e) {
        if ((10 * e) % 100 == 0)
            for (const auto& r : fortran_format::render("(I4,A)", {e, "%"}))
                out::line(r);
        std::fill(sigma.begin(), sigma.end(), zero);
        int mu = 0;
        for (int l = 1; l <= 2; ++l)
            for (int m = 1; m <= at1(l3::num_modes, l); ++m) {
                ++mu;
                // The self-energy of a mode in units of t0, diagonal in mode space, with gamma as
                // its broadening. For k a = pi/2 the exponential is i, so z = 1 - i and gamma = 2.
                // For a purely imaginary k, z is real and gamma is 0: a decaying mode shifts the
                // levels but carries no current.
                const cplx z = 1.0 - std::exp(cplx(0.0, 1.0) * at1(kvec, l)(m, e) * a);
                sigma(mu, mu) = z;
                at1(gamma, mu) = -2.0 * z.imag();
            }
        // G0 in units of 1/t0; an energy on a used state stops.
        std::fill(g0.begin(), g0.end(), zero);
        const double energy = ca::energy(e).real();
        for (int n = 1; n <= nev; ++n) {
            if (energy - at1(evals, n) == 0.0)
                mod_cbr_core::division_by_zero("Get_G0_reducedM", n, at1(evals, n) / ev, energy / ev);
            // The weight t0 / (E - E_n) of state n. Summing conj(P(n, m)) weight P(n, nu) over the
            // states gives G0 = P^H W P, which has no dimension and so fits sigma in units of t0.
            const double gn = (t0 / (ca::energy(e) - at1(evals, n))).real();
            for (int nu = 1; nu <= d; ++nu) {
                const cplx pn = gn * p(n, nu);
                for (int m = 1; m <= d; ++m)
                    g0(m, nu) += std::conj(p(n, m)) * pn;
            }
        }
        // A = I - G0 Sigma, X = A^-1, G = X G0.
        std::fill(amat.begin(), amat.end(), zero);
        std::fill(x.begin(), x.end(), zero);
        for (int i = 1; i <= d; ++i) {
            amat(i, i) = one;
            x(i, i) = one;
        }
        // The identity already stands in amat and is kept by the factor one, while minus_one
        // subtracts G0 Sigma from it.
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, d, d, d, &minus_one, g0.data(), d,
                    sigma.data(), d, &one, amat.data(), d);
        // The solver overwrites amat with its LU factors and x, which went in as the identity,
        // with the inverse. Both are therefore set up again at each energy.
        const lapack_int info =
            LAPACKE_zgesv(LAPACK_COL_MAJOR, d, d, amat.data(), d, pivots.data(), x.data(), d);
        if (info != 0) {
            out::print({"ERROR IN ZGESV, ERROR:", static_cast<int>(info)});
            stop();
        }
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, d, d, d, &one, x.data(), d, g0.data(), d,
                    &zero, g.data(), d);
        // oi and oj are the offsets of the modes of leads i and j, so each pair of leads sums over
        // its own block of G only.
        int oi = 0;
        for (int i = 1; i <= 2; ++i) {
            int oj = 0;
            for (int j = 1; j <= 2; ++j) {
                double t = 0.0;
                for (int m = oi + 1; m <= oi + at1(l3::num_modes, i); ++m)
                    for (int nu = oj + 1; nu <= oj + at1(l3::num_modes, j); ++nu)
                        t += (at1(gamma, m) * g(m, nu) * at1(gamma, nu) * std::conj(g(nu, m))).real();
                ca::transmission(e, i, j) += t;
                oj += at1(l3::num_modes, j);
            }
            oi += at1(l3::num_modes, i);
        }
    }
    out::print({"Calculation of transmission finished after ",
                static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC), " seconds"});
    // The file is written in one go after the loop, so a run that stops at some energy leaves no
    // partial table from this step.
    field_text::text_file f(std::string(field_text::trim(control_cbr::cbr_directoryc)) + "Transmission_CBR" +
                                zero_padded_integer::int_to_char999(ind) + ".dat",
                            "CBR_routine3D_projected");
    f.line(" E[eV] lead12 lead21");
    for (int e = 1; e <= ne; ++e)
        for (const auto& r : fortran_format::render(
                 "(1000(\" \",E16.10))",
                 {ca::energy(e).real() / ev, ca::transmission(e, 1, 2), ca::transmission(e, 2, 1)}))
            f.line(r);
    f.close();
}

void woodbury_gr12(int p1, int p2, int m1, const array2<std::complex<double>>& g0,
                   const array2<std::complex<double>>& u, const array2<std::complex<double>>& v,
                   woodbury_work& w, array2<std::complex<double>>& gr12) {
    using cplx = std::complex<double>;
    // g0 covers the points of both contacts, so ds must be p1 + p2, and the modes of lead 2 are
    // what remains of dm after the m1 of lead 1. The method evaluates (g0^-1 - U V)^-1 = g0 + g0 U
    // (I - V g0 U)^-1 V g0. With 40 and 30 points and 9 modes in all, it solves a 9 x 9 system
    // instead of a 70 x 70 one.
    const int ds = g0.extent(1), dm = u.extent(2), m2 = dm - m1;
    const cplx one(1.0, 0.0), zero(0.0, 0.0), minus_one(-1.0, 0.0);
    // The work arrays keep their shape over an energy loop: allocated once.
    if (w.ug.extent(1) != ds || w.ug.extent(2) != dm || w.y.extent(2) != p2) {
        w.ug.allocate({ds, dm});
        w.amm.allocate({dm, dm});
        w.y.allocate({dm, p2});
        w.pivots.assign(static_cast<std::size_t>(dm), 0);
    }
    // U and V are block-diagonal (lead l's modes live on lead l's rows), so
    // each product takes one block: ug = -g0 U column block by column block.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ds, m1, p1, &minus_one, g0.data(), ds, u.data(),
                ds, &zero, w.ug.data(), ds);
    // This block starts at column p1 + 1 of g0 and row p1 + 1, column m1 + 1 of U. The leading
    // dimension stays ds, since it is the row count of the whole array and not of the block.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ds, m2, p2, &minus_one, &g0(1, p1 + 1), ds,
                &u(p1 + 1, m1 + 1), ds, &zero, &w.ug(1, m1 + 1), ds);
    // A = I + V ug = I - V g0 U, row block by row block.
    std::fill(w.amm.begin(), w.amm.end(), zero);
    // The two products below add to amm, so the identity must be in place before them. ug already
    // carries the minus sign, hence the factor one there.
    for (int i = 1; i <= dm; ++i)
        w.amm(i, i) = one;
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m1, dm, p1, &one, v.data(), dm, w.ug.data(), ds,
                &one, w.amm.data(), dm);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m2, dm, p2, &one, &v(m1 + 1, p1 + 1), dm,
                &w.ug(p1 + 1, 1), ds, &one, &w.amm(m1 + 1, 1), dm);
    // Y = A^-1 (V g0(:, B2)) by one LU with p2 right-hand sides.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m1, p2, p1, &one, v.data(), dm, &g0(1, p1 + 1), ds,
                &zero, w.y.data(), dm);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m2, p2, p2, &one, &v(m1 + 1, p1 + 1), dm,
                &g0(p1 + 1, p1 + 1), ds, &zero, &w.y(m1 + 1, 1), dm);
    // The solver replaces amm by its LU factors and y by the solution, so neither survives from
    // one energy to the next; only their memory is reused.
    const lapack_int info =
        LAPACKE_zgesv(LAPACK_COL_MAJOR, dm, p2, w.amm.data(), dm, w.pivots.data(), w.y.data(), dm);
    if (info != 0) {
        out::print({"ERROR IN ZGESV, ERROR:", static_cast<int>(info)});
        stop();
    }
    // Only the block gr(B1, B2) = g0(B1, B2) - ug(B1, :) Y is needed.
    for (int c = 1; c <= p2; ++c)
        for (int r = 1; r <= p1; ++r)
            gr12(r, c) = g0(r, p1 + c);
    // Minus ug times Y is g0 U A^-1 V g0, so the correction is added to the g0 block copied just
    // before. gr12 must come in allocated as p1 x p2, because its leading dimension is given as
    // p1.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, p1, p2, dm, &minus_one, w.ug.data(), ds,
                w.y.data(), dm, &one, gr12.data(), p1);
}

void cbr_routine3d_woodbury(int ind, int sweep_step) {
    using cplx = std::complex<double>;
    namespace ca = common_arrays3d;
    const int dm = l3::dim_modes, ds = l3::dim_space, mm = l3::max_num_modes, nc = l3::max_contact_size;
    const int ne = lead_modes3d::num_energies;
    const double t0 = lead_modes3d::t0, ev = l3::ev_to_erg, a = l3::spacing_cm;
    std::vector<array2<cplx>> modes(2), kvec(2);
    std::vector<std::vector<double>> eps(2, std::vector<double>(static_cast<std::size_t>(mm)));
    for (int l = 1; l <= 2; ++l) {
        // Only the first four characters count here, so a longer name that begins with "bulk" or
        // "wire" is accepted as well.
        const std::string model = at1(l3::contact_model, l).substr(0, 4);
        if (model != "bulk" && model != "wire") stop("ERROR contact_model must be either 'bulk' or 'wire'");
        at1(modes, l).allocate({mm, nc}, cplx{});
        at1(kvec, l).allocate({mm, ne}, cplx{});
        if (model == "bulk")
            lead_modes3d::bulk_lead_modes3d(l, at1(modes, l), at1(kvec, l), at1(eps, l));
        else
            lead_modes3d::calc_lead_modes3d(l, at1(modes, l), at1(kvec, l), at1(eps, l), sweep_step);
    }
    array2<double> evecs;
    std::vector<double> evals;
    closed_device_states(num_states, sweep_step, evecs, evals);
    const std::clock_t start = std::clock();
    const int nev = device_constants3d::max_num_ev_cbr;
    if (nev > num_states) {
        out::line(" Error in CBR routine: number of calculated eigenvalues ");
        stop("lower than number of eigenvalues specified in max_num_ev_CBR ");
    }
    print_cutoffs(nev, evals, eps, dm);
    out::line("");
    out::print({"-- Projecting onto lead modes..."});
    out::print({"-- Start energy loop:"});

    // The closed-device states on the contact rows (lead 1, then lead 2; x
    // slow, y fast) and the row and column offsets of each lead.
    const int p1 = l3::contact_size(1, 3), p2 = l3::contact_size(2, 3);
    // The contact rows of both leads are stacked in ds rows. phi holds the states on these rows,
    // weighted the same states times their energy weight, and g0r their product.
    array2<double> phi({ds, nev}, 0.0), weighted({ds, nev}, 0.0), g0r({ds, ds}, 0.0);
    std::vector<int> row_of(3, 0), col_of(3, 0);
    {
        int r = 0;
        for (int l = 1; l <= 2; ++l) {
            at1(row_of, l) = r;
            // This loop order, x slow and y fast, fixes the row numbering. The loop that fills u0
            // and v must run the same way, or states and modes would meet at different points.
            for (int x = 1; x <= l3::contact_size(l, 1); ++x)
                for (int y = 1; y <= l3::contact_size(l, 2); ++y) {
                    ++r;
                    for (int n = 1; n <= nev; ++n)
                        phi(r, n) = evecs(l3::contact_to_grid(l, x, y), n);
                }
        }
        // Lead 1 starts at column offset 0, and lead 2 after the modes of lead 1.
        at1(col_of, 2) = at1(l3::num_modes, 1);
    }
    array2<cplx> g0({ds, ds}), u0({ds, dm}), v({dm, ds});
    array2<cplx> gr12({p1, p2}), x21({p2, p1}), z11({p1, p1});
    woodbury_work work;
    std::vector<array2<cplx>> gamma(2);
    at1(gamma, 1).allocate({p1, p1});
    at1(gamma, 2).allocate({p2, p2});
    std::vector<double> trans(static_cast<std::size_t>(ne), 0.0);
    const cplx one(1.0, 0.0), zero(0.0, 0.0);
    for (int e = 1; e <= ne; ++e) {
        if ((10 * e) % 100 == 0)
            for (const auto& line : fortran_format::render("(I4,A)", {e, "%"}))
                out::line(line);
        const double energy = ca::energy(e).real();
        // g0 (times t0) = phi diag(w) phi^T on the contact rows.
        for (int n = 1; n <= nev; ++n) {
            // An energy exactly on a used state would divide by zero below, so it is reported with
            // the state and both energies in eV.
            if (energy - at1(evals, n) == 0.0)
                mod_cbr_core::division_by_zero("Get_G0_reducedM", n, at1(evals, n) / ev, energy / ev);
            const double w = (t0 / (ca::energy(e) - at1(evals, n))).real();
            for (int r = 1; r <= ds; ++r)
                weighted(r, n) = w * phi(r, n);
        }
        // States and weights are real, so a real product is enough; it costs less than a complex
        // one, and only the result is widened to complex.
        cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, ds, ds, nev, 1.0, weighted.data(), ds,
                    phi.data(), ds, 0.0, g0r.data(), ds);
        std::transform(g0r.begin(), g0r.end(), g0.begin(), [](double q) { return cplx(q, 0.0); });
        // U = (1 - exp(i k a)) chi, V = chi^H, and each lead's broadening on its block.
        std::fill(u0.begin(), u0.end(), zero);
        std::fill(v.begin(), v.end(), zero);
        for (int l = 1; l <= 2; ++l) {
            const int s1 = l3::contact_size(l, 1), ro = at1(row_of, l), co = at1(col_of, l);
            auto& gl = at1(gamma, l);
            std::fill(gl.begin(), gl.end(), zero);
            int r = ro;
            for (int xx = 1; xx <= s1; ++xx)
                for (int yy = 1; yy <= l3::contact_size(l, 2); ++yy) {
                    ++r;
                    // Rows count y fastest but mode points count x fastest. On a 3 x 2 contact, xx
                    // = 2 and yy = 1 is the third row of the lead but mode point 2.
                    const int i = xx + s1 * (yy - 1);
                    for (int m = 1; m <= at1(l3::num_modes, l); ++m) {
                        const cplx chi = at1(modes, l)(m, i);
                        // The same factor 1 - exp(i k a) as in the projected routine, here
                        // multiplied onto the mode at each contact point, so that U V is the
                        // self-energy in units of t0 on the points.
                        u0(r, co + m) = (1.0 - std::exp(cplx(0.0, 1.0) * at1(kvec, l)(m, e) * a)) * chi;
                        v(co + m, r) = std::conj(chi);
                    }
                }
            // a = U_l V_l on the lead's block; gamma = i (a - a^H).
            const int pl = l3::contact_size(l, 3), ml = at1(l3::num_modes, l);
            cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, pl, pl, ml, &one, &u0(ro + 1, co + 1), ds,
                        &v(co + 1, ro + 1), dm, &zero, gl.data(), pl);
            for (int q = 1; q <= pl; ++q)
                for (int pp = 1; pp <= q; ++pp) {
                    // Both elements are read before either is written, because each new value
                    // needs the old value of the other. On the diagonal the formula gives -2 Im a:
                    // a = 1 - i becomes 2.
                    const cplx apq = gl(pp, q), aqp = gl(q, pp);
                    gl(pp, q) = cplx(0.0, 1.0) * (apq - std::conj(aqp));
                    gl(q, pp) = cplx(0.0, 1.0) * (aqp - std::conj(apq));
                }
        }
        woodbury_gr12(p1, p2, at1(l3::num_modes, 1), g0, u0, v, work, gr12);
        // T12 = Re Tr[Gamma1 gr12 Gamma2 gr12^H].
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasConjTrans, p2, p1, p2, &one, at1(gamma, 2).data(), p2,
                    gr12.data(), p1, &zero, x21.data(), p2);
        // x21 holds Gamma2 gr12^H, and z11 becomes gr12 times that. The product order keeps the
        // shapes p2 x p1 and p1 x p1.
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, p1, p1, p2, &one, gr12.data(), p1, x21.data(),
                    p2, &zero, z11.data(), p1);
        // The trace needs only the diagonal of Gamma1 z11, so it is summed from p1 * p1 element
        // pairs without forming another matrix product.
        double t = 0.0;
        const auto& g1 = at1(gamma, 1);
        for (int j = 1; j <= p1; ++j)
            for (int i = 1; i <= p1; ++i)
                t += (g1(i, j) * z11(j, i)).real();
        at1(trans, e) += t;
    }
    // The name is the same as in the projected routine for an equal ind, so the routine that runs
    // later replaces the file. This one has a single transmission column, the other has two.
    field_text::text_file f(std::string(field_text::trim(control_cbr::cbr_directoryc)) + "Transmission_CBR" +
                                zero_padded_integer::int_to_char999(ind) + ".dat",
                            "CBR_routine3D_Woodbury");
    f.line(" E[eV] lead12 ");
    for (int e = 1; e <= ne; ++e)
        for (const auto& line :
             fortran_format::render("(1000(\" \",E16.10))", {ca::energy(e).real() / ev, at1(trans, e)}))
            f.line(line);
    f.close();
    out::print({"Calculation of transmission finished after ",
                static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC), " seconds"});
}

} // namespace sq3::mod_cbr_routine3d
