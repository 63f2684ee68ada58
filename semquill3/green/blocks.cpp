/*
 * Solves for the retarded and lesser Green's functions, one dense nz x nz block per pair of
 * energies Ez and E, and rebuilds the scattering self-energies from which later solves start. For
 * a pair with Ez below E the retarded block comes first, from a tridiagonal or banded solve, and
 * the lesser block then follows from it by matrix products. get_green and get_green_resc share one
 * driver, which mixes new with old blocks, writes the spectra and tests convergence.
 * getselfenergies refills selfrt4 and selflt4, which the driver reads. The two halves exchange
 * their data through the arrays of global_variables.
 */
#include "green/blocks.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/electron_electron_self_energy.hpp"
#include "green/energy_dependent_mass.hpp"
#include "green/global_variables.hpp"
#include "green/impurity_self_energy.hpp"
#include "green/interface_roughness.hpp"
#include "green/lo_phonon_self_energy.hpp"
#include "green/local_self_energies.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/plasmon_self_energy.hpp"
#include "green/spectral_functions.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/matrix_view.hpp"
#include "numerical_library/timetest.hpp"
#include "output/out_avs.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace sq3::blocks {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

// Machine epsilon of double; a change below max|G| x eps x 1e10 counts as none.
constexpr double eps = 2.220446049250313e-16;

// Cuts trailing blanks so that a file name can follow a directory directly; a string of blanks
// alone gives an empty one.
std::string trimmed(const std::string& s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : s.substr(0, last + 1);
}

// The work storage of one call, reused for every energy pair.
struct work {
    int nz = 0;
    std::vector<complex8> old_greenrm, leftm, rightm, bm, abm, greenam, old_greenlm, selflm, temp_matrix1m;
    std::vector<complex8> diagv, upv, downv;
    std::vector<lapack_int> ipiv;
    std::vector<double> total_potentialv;

    // Views a vector as a 1-based, column-major nz x nz matrix. This fits the vectors of nz * nz
    // elements; abm, the diagonals and the pivots have other sizes.
    matrix_view<complex8> m(std::vector<complex8>& v) { return {v.data(), nz, nz}; }
};

// Sets the sizes from the current nz and zeroes the storage. A failed allocation ends the run, so
// callers need no check.
void allocate(work& w) {
    const int nz = nc::nz;
    const auto n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    const auto n = static_cast<std::size_t>(nz);
    try {
        w.nz = nz;
        for (auto* v : {&w.old_greenrm, &w.leftm, &w.rightm, &w.bm, &w.greenam, &w.old_greenlm, &w.selflm,
                        &w.temp_matrix1m})
            v->assign(n2, complex8{});
        // zgbsv needs 2 kl + ku + 1 rows with kl = ku = nr_dself, of which kl take the fill-in of
        // pivoting. With at most one off-diagonal on each side retarded() uses the tridiagonal
        // solver, and abm stays empty.
        if (nc::nr_dself >= 2) w.abm.assign(static_cast<std::size_t>(3 * nc::nr_dself + 1) * n, complex8{});
        w.diagv.assign(n, complex8{});
        // One element at least: the off-diagonals of a 1 x 1 system are empty.
        w.upv.assign(n > 1 ? n - 1 : 1, complex8{});
        w.downv.assign(n > 1 ? n - 1 : 1, complex8{});
        w.ipiv.assign(n, 0);
        w.total_potentialv.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - blocks"});
        stop();
    }
}

// The largest modulus of f(k), k = 0..n - 1, not-a-number values skipped;
// NaN when every value is. Compared by the squared modulus (one root at the
// end instead of one per element); beyond 1e150, where the square would
// overflow, the element's own modulus is taken.
template <class F> double largest(std::size_t n, F f) {
    double m2 = std::numeric_limits<double>::quiet_NaN();
    double big = -1.0; // the largest modulus of an element too large to square
    for (std::size_t k = 0; k < n; ++k) {
        const complex8 x = f(k);
        const double d2 = std::norm(x);
        if (std::isnan(d2)) continue;
        if (d2 > 1e300) {
            big = std::max(big, std::abs(x));
            continue;
        }
        // The first number has to replace the initial NaN explicitly, since a comparison with NaN
        // is false and m2 would otherwise stay NaN.
        if (std::isnan(m2) || d2 > m2) m2 = d2;
    }
    // A modulus in big exceeds 1e150, more than the root of m2 can reach, so the two need not be
    // compared.
    if (big >= 0.0) return big;
    return std::sqrt(m2);
}

// Largest modulus of the difference of two blocks.
double block_change(const complex8* now, const complex8* before, std::size_t n) {
    return largest(n, [&](std::size_t k) { return now[k] - before[k]; });
}

// A running maximum takes m when m is larger or the maximum is not a number.
void fold_max(double& running, double m) {
    if (m > running || std::isnan(running)) running = m;
}

// Mixing weight of the call and its line.
double mixing_weight(const bool* convl) {
    // Returns the weight of the new solution, 1 meaning undamped. The cycle number picks one of
    // three damping values: cycle 7 falls in stage 2, and a value of 0.3 there gives 0.7 to the
    // new block and leaves 0.3 to the old one. Cycles below 2 and from 100 on are undamped, as are
    // ballistic runs and calls without convl.
    if (convl == nullptr || gv::ballisticl) return 1.0;
    const int c = gv::cycle_counter;
    const int stage = c >= 2 && c <= 4 ? 1 : c >= 5 && c <= 9 ? 2 : c >= 10 && c <= 99 ? 3 : 0;
    if (stage == 0) {
        out::write("(A)", {" Using no scattering-self-energies-damping."});
        return 1.0;
    }
    const double d = at1(nc::self_dampingv, stage);
    out::write("(A,I1,A,F12.6,A)", {" Using scattering-self-energies-damping-", stage, " = ", d, "."});
    return 1.0 - d;
}

// Writes a single row holding, for each Ez, the imaginary part of the first element of contact 1's
// retarded self-energy summed over E. The sum is plain, without weights for the energy spacing.
void contact_diagnostic() {
    result_stream f =
        negf_files::replace_file(trimmed(gv::greendirectorytestdebugc) + "aimag_selfRT3.dat", "blocks");
    std::vector<fortran_format::item> row;
    for (int iez = 1; iez <= nc::nez; ++iez) {
        complex8 sum{};
        for (int ie = 1; ie <= nc::ne; ++ie)
            sum += gv::selfbrt5(1, 1, iez, ie, 1);
        row.emplace_back(sum.imag());
    }
    f << fortran_format::free_format(row) << '\n';
}

// Besides writing the files this fills w.total_potentialv, which retarded() subtracts from the
// diagonal. It must therefore run before the energy loop, even if the files are of no interest.
void band_edge_files(work& w, const std::string& nnn) {
    const int nz = nc::nz;
    for (int k = 1; k <= nz; ++k)
        at1(w.total_potentialv, k) = gv::ex_potentialv(k) - gv::potentialv(k);
    const std::string dir = trimmed(gv::greendirectoryc);
    const std::string base = "conduction_band_edge_ind" + nnn;
    if (gv::originalnegfoutputl) {
        result_stream f = negf_files::replace_file(dir + base + "_old.dat", "blocks");
        for (int k = 1; k <= nz; ++k)
            negf_files::write_row(f, {at1(w.total_potentialv, k)});
    }
    {
        result_stream f = negf_files::replace_file(dir + base + ".dat", "blocks");
        f << "position[nm]   E_c[eV]\n";
        for (int k = 1; k <= nz; ++k)
            negf_files::write_row(f, {nc::x_coordv(k), at1(w.total_potentialv, k)});
    }
    out_avs::write1dvectoravs(nc::x_coordv.flat(), w.total_potentialv, base, base + "_avs", dir);
}

// Ends the run after a failed zgtsv and leaves the real and imaginary parts of a rebuilt matrix in
// two files. w.leftm can be overwritten for this because control does not return to retarded().
[[noreturn]] void tridiagonal_failed(work& w, int iez, int ie, lapack_int info) {
    const int nz = nc::nz;
    out::print({"ZGTSV hasn't found the solution at i=", iez, "and j=", ie});
    out::print({"there the energies are:"});
    out::print({"Ez=", gv::ez_mappingv(iez), "and E=", gv::e_mappingv(ie)});
    out::print({"info was", static_cast<int>(info)});
    const std::string dir = trimmed(gv::greendirectoryc);
    result_stream fi = negf_files::replace_file(dir + "aimag_emergency.dat", "blocks");
    result_stream fr = negf_files::replace_file(dir + "real_emergency.dat", "blocks");
    // The device matrix without contacts, the band edge measured from the
    // lower of the two contact potentials.
    auto a = w.m(w.leftm);
    std::fill(w.leftm.begin(), w.leftm.end(), complex8{});
    const double floor = std::min(gv::potentialv(1), gv::potentialv(nz));
    for (int k = 1; k <= nz; ++k)
        a(k, k) = gv::g0_diagt3(k, iez, ie) + (gv::potentialv(k) - floor);
    for (int k = 1; k <= nz - 1; ++k) {
        a(k, k + 1) = gv::g0_upt3(k, iez, ie);
        a(k + 1, k) = gv::g0_downt3(k, iez, ie);
    }
    // Keeps to the tridiagonal form: one off-diagonal on each side at most, and just the diagonal
    // when nr_dself is 0.
    const int nd = std::min(1, nc::nr_dself);
    for (int d = 0; d <= nd; ++d)
        for (int k = 1; k <= nz - d; ++k)
            a(k + d, k) -= nc::delta * gv::selfrt4(k, d, iez, ie);
    for (int d = -nd; d <= -1; ++d)
        for (int k = 1; k <= nz + d; ++k)
            a(k, k - d) -= nc::delta * gv::selfrt4(k, d, iez, ie);
    std::vector<fortran_format::item> im, re;
    for (int r = 1; r <= nz; ++r) {
        im.clear();
        re.clear();
        for (int c = 1; c <= nz; ++c) {
            im.emplace_back(a(r, c).imag());
            re.emplace_back(a(r, c).real());
        }
        negf_files::write_row(fi, im);
        negf_files::write_row(fr, re);
    }
    fi.close();
    fr.close();
    stop();
}

// Reports the failure on the output and in error.dat but returns, unlike tridiagonal_failed(): the
// caller keeps the old block of this pair and the run goes on.
void band_failed(int iez, int ie, lapack_int info) {
    const std::string lines[] = {
        fortran_format::free_format({"ZGBSV hasn't found the solution at i=", iez, "and j=", ie}),
        fortran_format::free_format({"there the energies are:"}),
        fortran_format::free_format({"Ez=", gv::ez_mappingv(iez), "and E=", gv::e_mappingv(ie)}),
        fortran_format::free_format({"info was", static_cast<int>(info)}),
    };
    result_stream f = negf_files::replace_file("error.dat", "blocks");
    for (const std::string& l : lines) {
        out::line(l);
        f << l << '\n';
    }
    f << fortran_format::free_format({"using the old retarded Green function there"}) << '\n';
}

// G^R of the pair: assembly of A, the structured solve against the unit
// matrix and the mixed storage; returns the change of the block.
double retarded(work& w, int iez, int ie, double mix) {
    const int nz = nc::nz, nr = nc::nr_dself, cn = nc::c_nz;
    const double delta = nc::delta;
    // The block is read and written through a plain pointer, which requires the first two indices
    // of greenrt4 to be contiguous in memory with the first running fastest.
    complex8* g = &gv::greenrt4(1, 1, iez, ie);
    const std::size_t n2 = w.leftm.size();
    // The old block serves three purposes: the mixing, the measure of the change, and the fallback
    // when the banded solve fails.
    std::copy(g, g + n2, w.old_greenrm.begin());
    std::fill(w.leftm.begin(), w.leftm.end(), complex8{});
    auto a = w.m(w.leftm);
    for (int k = 1; k <= nz - 1; ++k) {
        a(k, k) = gv::g0_diagt3(k, iez, ie) - at1(w.total_potentialv, k);
        a(k, k + 1) = gv::g0_upt3(k, iez, ie);
        a(k + 1, k) = gv::g0_downt3(k, iez, ie);
    }
    a(nz, nz) = gv::g0_diagt3(nz, iez, ie) - at1(w.total_potentialv, nz);
    // Offset of the second contact's corner. With nz = 50 and c_nz = 3 it is 47, so contact 2 acts
    // on rows and columns 48 to 50 and contact 1 on 1 to 3.
    const int s = nz - cn;
    for (int c = 1; c <= cn; ++c)
        for (int r = 1; r <= cn; ++r) {
            a(r, c) -= delta * gv::selfbrt5(r, c, iez, ie, 1);
            a(s + r, s + c) -= delta * gv::selfbrt5(r, c, iez, ie, 2);
        }
    // selfrt4 is stored by diagonals: d is row minus column and k the smaller of the two point
    // numbers. k = 3 with d = 2 is element (5, 3), and k = 3 with d = -2 is element (3, 5), which
    // the second loop handles.
    for (int d = 0; d <= nr; ++d)
        for (int k = 1; k <= nz - d; ++k)
            a(k + d, k) -= delta * gv::selfrt4(k, d, iez, ie);
    for (int d = -nr; d <= -1; ++d)
        for (int k = 1; k <= nz + d; ++k)
            a(k, k - d) -= delta * gv::selfrt4(k, d, iez, ie);

    const complex8* unit = gv::unitym.data();
    const complex8* x = nullptr;
    if (nr <= 1) {
        // zgtsv overwrites the right-hand sides with the solution and the three diagonals with its
        // factors, so they are filled afresh for each pair.
        std::copy(unit, unit + n2, w.rightm.begin());
        for (int k = 1; k <= nz - 1; ++k) {
            at1(w.diagv, k) = a(k, k);
            at1(w.downv, k) = a(k + 1, k);
            at1(w.upv, k) = a(k, k + 1);
        }
        at1(w.diagv, nz) = a(nz, nz);
        const lapack_int info = LAPACKE_zgtsv_work(LAPACK_COL_MAJOR, nz, nz, w.downv.data(), w.diagv.data(),
                                                   w.upv.data(), w.rightm.data(), nz);
        if (info != 0) tridiagonal_failed(w, iez, ie, info);
        x = w.rightm.data();
    } else {
        const int ldab = 3 * nr + 1;
        std::fill(w.abm.begin(), w.abm.end(), complex8{});
        matrix_view<complex8> ab(w.abm.data(), ldab, nz);
        // Band storage puts the diagonal in row 2 nr + 1. For nr = 2 there are 7 rows: in column
        // 3, a(1, 3) goes to row 3, a(3, 3) to row 5 and a(5, 3) to row 7, while rows 1 and 2 stay
        // free for the fill-in.
        for (int c = 1; c <= nz; ++c)
            for (int r = std::max(1, c - nr); r <= std::min(nz, c + nr); ++r)
                ab(2 * nr + 1 + r - c, c) = a(r, c);
        std::copy(unit, unit + n2, w.bm.begin());
        const lapack_int info = LAPACKE_zgbsv_work(LAPACK_COL_MAJOR, nz, nr, nr, nz, w.abm.data(), ldab,
                                                   w.ipiv.data(), w.bm.data(), nz);
        if (info != 0) {
            band_failed(iez, ie, info);
            // The pair keeps its old block, and the reported change of 0 leaves the running
            // maximum in solve() as it is.
            std::copy(w.old_greenrm.begin(), w.old_greenrm.end(), g);
            return 0.0;
        }
        x = w.bm.data();
    }
    // The self-energies entered A with a factor delta, and the solution is divided by delta to
    // give the stored function. The change returned below includes the mixing: with mix = 0.7, a
    // step of 1e-3 from the old block to the undamped solution counts as 7e-4.
    for (std::size_t k = 0; k < n2; ++k)
        g[k] = mix * x[k] / delta + (1.0 - mix) * w.old_greenrm[k];
    return block_change(g, w.old_greenrm.data(), n2);
}

// delta^2 G^R Sigma^< G^A of the pair times `alpha_share` (the first product
// scaled by delta, the second by alpha_share delta) plus beta times the block.
void lesser_product(work& w, const complex8* g, complex8* l, double alpha_share, double beta) {
    const int nz = nc::nz;
    const complex8 alpha1(nc::delta, 0.0), zero(0.0, 0.0);
    // The order of the factors matters: G^R times Sigma^< goes to temp_matrix1m, and G^A is then
    // applied from the right. selflm and greenam must already hold the values of this pair.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &alpha1, g, nz, w.selflm.data(), nz,
                &zero, w.temp_matrix1m.data(), nz);
    const complex8 alpha2(alpha_share * nc::delta, 0.0), beta2(beta, 0.0);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, nz, nz, nz, &alpha2, w.temp_matrix1m.data(), nz,
                w.greenam.data(), nz, &beta2, l, nz);
}

// G^< of the pair, in place; returns the change of the block. The solve:
// w P + (1 - w) G^<_old with P = delta^2 G^R Sigma^< G^A. The rescaled test
// mode: while poisson_counter <= 1 the contacts enter Sigma^< and the block
// becomes w P + (2 - w) w P; afterwards only the scattering part enters and
// the block becomes w P + (2 - w) G^<_old.
double lesser(work& w, int iez, int ie, double mix, bool rescaled) {
    const int nz = nc::nz, cn = nc::c_nz;
    const complex8* g = &gv::greenrt4(1, 1, iez, ie);
    complex8* l = &gv::greenlt4(1, 1, iez, ie);
    const std::size_t n2 = w.leftm.size();
    // The products overwrite l, so the old block is saved first to measure the change against it.
    std::copy(l, l + n2, w.old_greenlm.begin());
    auto sl = w.m(w.selflm);
    // This reads the retarded block of the same pair, so retarded() must have finished with it;
    // any mixing in that block carries over into P.
    advanced_and_lesser_self(iez, ie, w.m(w.greenam), sl);
    const bool contacts = !rescaled || gv::poisson_counter <= 1;
    if (contacts) {
        // The contact parts are added without the factor delta they have in retarded(), because
        // lesser_product() supplies delta squared for the whole self-energy.
        const int s = nz - cn;
        for (int c = 1; c <= cn; ++c)
            for (int r = 1; r <= cn; ++r)
                sl(r, c) += gv::selfblt5(r, c, iez, ie, 1);
        for (int c = 1; c <= cn; ++c)
            for (int r = 1; r <= cn; ++r)
                sl(s + r, s + c) += gv::selfblt5(r, c, iez, ie, 2);
    }
    // Take one element with P = 2, old value 1 and mix 0.7. The normal update gives 0.7 x 2 + 0.3
    // x 1 = 1.7. The rescaled one with contacts first stores 1.4 and then gives 1.4 + 1.3 x 1.4 =
    // 3.22; without contacts it starts from the old value and gives 1.4 + 1.3 x 1 = 2.7.
    if (!rescaled) {
        lesser_product(w, g, l, mix, 1.0 - mix);
    } else {
        if (contacts) lesser_product(w, g, l, mix, 0.0);
        lesser_product(w, g, l, mix, 2.0 - mix);
    }
    return block_change(l, w.old_greenlm.data(), n2);
}

void write_matrix_rows(result_stream& f, matrix_view<const double> m) {
    std::vector<fortran_format::item> row;
    for (int r = 1; r <= m.rows(); ++r) {
        row.clear();
        for (int c = 1; c <= m.cols(); ++c)
            row.emplace_back(m(r, c));
        negf_files::write_row(f, row);
    }
}

double spectral(int z, int iez, int ie) {
    return subroutines::getspectral(gv::greenrt4(z, z, iez, ie)).real();
}

// The in-plane point of the total energy: the interval below `e`, one lower
// when its start is not below `e_own`.
int below(double e, double e_own) {
    // solve() sets the blocks with Ez at or above E to zero, so a point there would show an empty
    // spectrum. Stepping back one point avoids this, except at the first point, which has no lower
    // neighbour.
    int p = functions::locate(gv::ez_mappingv.flat(), e);
    if (gv::ez_mappingv(p) >= e_own) p = std::max(p - 1, 1);
    return p;
}

// The spectra and files after the loops; the rescaled test mode takes the
// spectra of one total energy at the last point instead of the last but one.
void spectra(const std::string& nnn, bool rescaled) {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    const std::string d = trimmed(gv::greendirectoryc);
    const bool kres = gv::k_resolvedl;
    std::vector<double> spectrumm, spectrumm2, aux, diag;
    try {
        spectrumm.assign(static_cast<std::size_t>(nz) * static_cast<std::size_t>(nez), 0.0);
        spectrumm2.assign(static_cast<std::size_t>(nz) * static_cast<std::size_t>(ne), 0.0);
        if (kres) aux.assign(static_cast<std::size_t>(nz) * static_cast<std::size_t>(ne), 0.0);
        diag.assign(static_cast<std::size_t>(nz), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - blocks"});
        stop();
    }
    result_stream ana = negf_files::replace_file(d + "spectrum_ana_ind" + nnn + ".mtx", "blocks");
    result_stream aux_file;
    if (kres) aux_file = negf_files::replace_file(d + "aux_spectrum_ana.dat", "blocks");
    result_stream diag_file = negf_files::replace_file(d + "diag_spectrum_ind" + nnn + ".dat", "blocks");
    const std::string label2 = "spectrum_ana2_ind" + nnn;
    result_stream ana2;
    if (gv::originalnegfoutputl) ana2 = negf_files::replace_file(d + label2 + ".mtx", "blocks");
    result_stream aver = negf_files::replace_file(d + "spectrum_aver_ind" + nnn + ".dat", "blocks");
    result_stream deriv = negf_files::replace_file(d + "deriv_spectrum_ind" + nnn + ".dat", "blocks");

    matrix_view<double> sm(spectrumm.data(), nz, nez);
    matrix_view<double> am(aux.data(), nz, ne);
    // The loop over z adds to this average, so values left from an earlier call have to be cleared
    // first.
    for (int j = 1; j <= nez; ++j)
        gv::average_spectrum_ez_v(j) = 0.0;
    // Index of the one total energy at which the Ez-resolved spectra are taken; both sm and
    // ez_spectrumm use it.
    const int fixed = rescaled ? ne : subroutines::spectrum_energy_index();
    if (rescaled) {
        for (int z = 1; z <= nz; ++z)
            for (int j = 1; j <= nez; ++j)
                sm(z, j) = spectral(z, j, fixed);
    } else {
        subroutines::get_spectrum(sm);
    }
    for (int z = 1; z <= nz; ++z) {
        if (kres)
            for (int ie = 1; ie <= ne; ++ie)
                am(z, ie) = spectral(z, below(gv::e_mappingv(ie), gv::e_mappingv(ie)), ie);
        const bool left_out = gv::laser_contactl && z <= 5 && z >= nz - 5;
        if (left_out) continue;
        for (int j = 1; j <= nez; ++j) {
            gv::ez_spectrumm(z, j) = spectral(z, j, fixed);
            gv::average_spectrum_ez_v(j) += gv::ez_spectrumm(z, j) / nz;
        }
    }
    write_matrix_rows(ana, sm);
    if (kres) {
        // am has to be written out here because the loop over j below reuses it for the shifted
        // spectra.
        write_matrix_rows(aux_file, am);
        aux_file.close();
        const std::string k = trimmed(gv::greendirectory_k_resolvedc);
        result_stream kp = negf_files::replace_file(d + k + "aux_kp_energy.dat", "blocks");
        for (int j = 1; j <= nez; ++j) {
            result_stream fj = negf_files::replace_file(
                d + k + "aux_spectrum_ana" + zero_padded_integer::int_to_char999(j) + ".mtx", "blocks");
            // One file per Ez offset: the spectrum at E is looked up at E - shift. With Ez points
            // 0, 0.01 and 0.02, j = 3 gives a shift of 0.02, and E = 0.05 is looked up at 0.03.
            // The upper limit for the point remains the unshifted E, since that is the block being
            // read.
            const double shift = gv::ez_mappingv(j) - gv::ez_mappingv(1);
            negf_files::write_row(kp, {shift});
            for (int z = 1; z <= nz; ++z)
                for (int ie = 1; ie <= ne; ++ie)
                    am(z, ie) = spectral(z, below(gv::e_mappingv(ie) - shift, gv::e_mappingv(ie)), ie);
            write_matrix_rows(fj, am);
        }
    }
    matrix_view<double> s2(spectrumm2.data(), nz, ne);
    subroutines::get_spectrum2(s2);
    // Rows are energies and columns positions here, the transpose of what write_matrix_rows()
    // would give for s2. The stream is open only when originalnegfoutputl is set.
    if (ana2.is_open()) {
        std::vector<fortran_format::item> row;
        for (int ie = 1; ie <= ne; ++ie) {
            row.clear();
            for (int z = 1; z <= nz; ++z)
                row.emplace_back(s2(z, ie));
            negf_files::write_row(ana2, row);
        }
    }
    out_avs::write2dmatrixavs_r(nc::x_coordv.flat(), gv::e_mappingv.flat(),
                                matrix_view<const double>(spectrumm2.data(), nz, ne), label2, label2 + "_avs",
                                d);
    // Trapezoidal integral over E at each position, valid for uneven spacing. Energies 0, 0.1 and
    // 0.3 with values 2, 4 and 1 give 0.5 x 0.1 x 6 + 0.5 x 0.2 x 5 = 0.8.
    for (int z = 1; z <= nz; ++z)
        for (int ie = 1; ie <= ne - 1; ++ie)
            at1(diag, z) += 0.5 * (gv::e_mappingv(ie + 1) - gv::e_mappingv(ie)) * (s2(z, ie) + s2(z, ie + 1));
    for (int j = 1; j <= nez; ++j)
        negf_files::write_row(aver, {gv::ez_mappingv(j), gv::average_spectrum_ez_v(j)});
    for (int z = 1; z <= nz; ++z)
        negf_files::write_row(diag_file, {nc::x_coordv(z), at1(diag, z)});
}

// The change test of one Green's function; true when converged.
bool converged(const char* label, double change, double largest) {
    // The tolerance is about 2.2e-6 of the largest modulus, so a maximum of 5 allows changes below
    // roughly 1.1e-5. The comparison is strict: a function that is zero everywhere has tolerance 0
    // and does not count as converged.
    const double t = largest * eps * 1e10;
    const bool ok = t > change;
    out::print({label, change, ok ? "<" : ">", t});
    return ok;
}

// One built mechanism of the self-energy update: its progress line, then its routine.
void apply(bool on, const char* line, void (*routine)()) {
    // A mechanism that is switched off leaves neither a progress line nor a contribution.
    if (!on) return;
    out::print({line});
    routine();
}

// One solve of both Green's functions; `rescaled` the lesser update and the
// spectra of the rescaled test mode.
void solve(int ind, bool* convl, bool rescaled) {
    // The work storage lives for this one call and is released on return; the results stay in the
    // global arrays.
    work w;
    allocate(w);
    // Clears a flag left from an earlier cycle. A ballistic run keeps the caller's value unless
    // the test at the end sets it.
    if (convl != nullptr && !gv::ballisticl) *convl = false;
    const double mix = mixing_weight(convl);
    contact_diagnostic();
    const std::string nnn = zero_padded_integer::int_to_char999(ind);
    band_edge_files(w, nnn);
    test_time::initialize_cpu_time();
    out::print({"initial: maxval(abs(greenRT4)) = ", max_modulus(gv::greenrt4.flat())});
    out::print({"         maxval(abs(greenLT4)) = ", max_modulus(gv::greenlt4.flat())});

    double max_change_retarded = 0.0, max_change_lesser = 0.0;
    const auto n2 = static_cast<std::size_t>(nc::nz) * static_cast<std::size_t>(nc::nz);
    for (int ie = 1; ie <= nc::ne; ++ie)
        for (int iez = 1; iez <= nc::nez; ++iez) {
            // Pairs with Ez at or above E are not solved. Their blocks are zeroed instead, so that
            // no stale values enter the maxima and spectra taken after the loop.
            if (gv::ez_mappingv(iez) - gv::e_mappingv(ie) < 0.0) {
                // The retarded block must come first, because lesser() builds G^A from it and
                // multiplies by it.
                fold_max(max_change_retarded, retarded(w, iez, ie, mix));
                fold_max(max_change_lesser, lesser(w, iez, ie, mix, rescaled));
            } else {
                std::fill_n(&gv::greenrt4(1, 1, iez, ie), n2, complex8{});
                std::fill_n(&gv::greenlt4(1, 1, iez, ie), n2, complex8{});
            }
        }

    // Taken after the loop, since the tolerances of the convergence test scale with the maxima of
    // the updated functions.
    const double rt = max_modulus(gv::greenrt4.flat()), lt = max_modulus(gv::greenlt4.flat());
    out::print({"final:   maxval(abs(greenRT4)) = ", rt});
    out::print({"         maxval(abs(greenLT4)) = ", lt});
    test_time::get_cpu_time();
    out::print({"finished get retarded greenRT4 and lesser greenLT4."});
    spectra(nnn, rescaled);
    const bool ret_convl = converged(rescaled ? "ret:" : "ret:  ", max_change_retarded, rt);
    out::print({"maxval(abs(greenLT4)) = ", lt});
    out::print({"epsilon(1d0) = ", eps});
    const bool less_convl = converged(rescaled ? "less:" : "less: ", max_change_lesser, lt);
    // Both functions have to pass, and not before cycle 3, so small changes in the first cycles
    // cannot end the iteration. Without convl the test results are printed but not reported to the
    // caller.
    if (convl != nullptr && gv::cycle_counter >= 3 && ret_convl && less_convl) {
        *convl = true;
        out::print({"convL = .TRUE. (ret_convL = less_convL = .TRUE.)"});
    }
    subroutines::get_intmass();
}

} // namespace

// Fills both nz x nz outputs for one pair: G^A as the conjugate transpose of the current retarded
// block, and the scattering part of Sigma^< unpacked from its diagonals. selflm is cleared first
// because elements farther than nr_dself from the diagonal are not assigned. Contact parts are
// left to the caller, and the diagonals are indexed as in selfrt4.
void advanced_and_lesser_self(int iez, int ie, matrix_view<complex8> greenam, matrix_view<complex8> selflm) {
    const int nz = nc::nz, nr = nc::nr_dself;
    const matrix_view<const complex8> gr(&gv::greenrt4(1, 1, iez, ie), nz, nz);
    for (int c = 1; c <= nz; ++c)
        for (int r = 1; r <= nz; ++r) {
            greenam(r, c) = std::conj(gr(c, r));
            selflm(r, c) = complex8{};
        }
    for (int d = 0; d <= nr; ++d)
        for (int k = 1; k <= nz - d; ++k)
            selflm(k + d, k) = gv::selflt4(k, d, iez, ie);
    for (int d = -nr; d <= -1; ++d)
        for (int k = 1; k <= nz + d; ++k)
            selflm(k, k - d) = gv::selflt4(k, d, iez, ie);
}

// An empty span gives the most negative double, as Fortran's MAXVAL does, so it is lower than any
// modulus.
double max_modulus(std::span<const complex8> v) {
    if (v.empty()) return -std::numeric_limits<double>::max();
    return largest(v.size(), [&](std::size_t k) { return v[k]; });
}

// The global switch rescaling_greenl redirects this call to the rescaled update, so callers need
// not choose between the two. convl may be null; the solve is then undamped and no convergence
// flag is returned.
void get_green(int ind, bool* convl) {
    if (gv::rescaling_greenl) {
        out::print({"(test: rescaling the lesser Green's function)"});
        get_green_resc(ind, convl);
        return;
    }
    solve(ind, convl, false);
}

// Runs the rescaled update whatever the switch says, with the same driver and the same handling of
// convl.
void get_green_resc(int ind, bool* convl) {
    solve(ind, convl, true);
}

// Recomputes selfrt4 and selflt4 from zero with the mechanisms switched on, then mixes in the old
// values if damping is configured. The damping values are those mixing_weight() uses for the
// Green's functions, but here the density convergence picks the stage instead of the cycle number.
void getselfenergies() {
    out::print({"Get the new self-energies."});
    const auto& dv = nc::self_dampingv;
    const bool damped = at1(dv, 1) != 0.0 || at1(dv, 2) != 0.0 || at1(dv, 3) != 0.0;
    double d = 0.0;
    std::vector<complex8> old_r, old_l;
    if (damped) {
        const double c = gv::density_convergence;
        // The stage advances as the density settles: 0.5 gives stage 1, 0.05 stage 2 and 0.005
        // stage 3. A value exactly at 0.1 or 0.01 belongs to the later stage.
        const int stage = c > 0.1 ? 1 : c > 0.01 ? 2 : 3;
        d = at1(dv, stage);
        out::write("(A,I1,A,F12.6,A)", {" Using scattering-self-energies-damping-", stage, " = ", d, "."});
        const std::size_t n = gv::selfrt4.size();
        memorymanagement::printrequiredmemory(
            2 * static_cast<std::int64_t>(n), "COMPLEX",
            "Allocate temporary array for scattering self-energies (selfRT4,selfLT4).");
        try {
            // Both arrays are cleared below, so the copies are what remains of the old
            // self-energies for the mixing at the end.
            old_r.assign(gv::selfrt4.begin(), gv::selfrt4.end());
            old_l.assign(gv::selflt4.begin(), gv::selflt4.end());
        } catch (const std::bad_alloc&) {
            out::print({"Error: Allocation failed. - self-energies"});
            stop();
        }
    } else {
        out::write("(A)", {" Using no scattering-self-energies-damping."});
    }
    gv::selfrt4.fill(complex8{});
    gv::selflt4.fill(complex8{});
    // This branch is tested first and does not look at ballisticl. Without it a ballistic run
    // applies no mechanism, and the arrays keep their zeros until the mixing.
    if (gv::tormig_approximationl) {
        out::print({"implementing scattering self-energies"});
        out::print({"ignoring momentum dependency of scattering potential, thereby"});
        out::print({"this affects scattering with LO-phonons, LA-phonons, charged impurities and at rough "
                    "interfaces"});
        apply(gv::elastic_acoustic_phonon_scatteringl,
              "implementing elastic scattering with acoustic phonons:", self_energies::ac_ela_selfl);
        apply(gv::inelastic_acoustic_phonon_scatteringl,
              "implementing inelastic scattering with acoustic phonons:",
              self_energies::lesserselfenergyinelasticacousticphonons);
        apply(gv::pop_phononl, "implementing polar optical phonons", self_energies::tormig_inel_opt_comb3);
        apply(gv::charged_impl, "implementing charged impurities", self_energies::tormig_el_imp_comb);
        apply(gv::inter_facel, "implementing interface roughness",
              self_energies::tormig_inter_face_roughness);
    } else if (!gv::ballisticl) {
        apply(gv::alloy_scatteringl, "implementing elastic scattering on alloy disorder",
              self_energies::alloy_ela_scattering);
        apply(gv::elastic_acoustic_phonon_scatteringl,
              "implementing elastic scattering with acoustic phonons:", self_energies::ac_ela_selfl);
        apply(gv::inelastic_acoustic_phonon_scatteringl,
              "implementing inelastic scattering with acoustic phonons:",
              self_energies::lesserselfenergyinelasticacousticphonons);
        apply(gv::pop_phononl, "Compute the lesser self-energy due to inelastic scattering with LO-phonons.",
              self_energies::lesserselfenergyinelasticlophonons);
        apply(gv::plasmonl, "implementing plasmons", self_energies::plasmons);
        // apply() takes a plain function pointer, which a lambda can convert to only as long as it
        // captures nothing.
        apply(gv::electron_electronl, "implementing inelastic electron-electron scattering", [] {
            out::print({"updating the electron-electron scattering self-energy"});
            self_energies::electron_electron_debye3();
        });
        apply(gv::charged_impl, "implementing charged impurities", self_energies::el_imp_comb);
        // The two roughness versions exclude each other through gaussian_correlationl, so the
        // mechanism is not applied twice.
        apply(gv::inter_facel && gv::gaussian_correlationl,
              "implementing interface roughness (gaussian version)", self_energies::inter_face_roughness);
        apply(gv::inter_facel && !gv::gaussian_correlationl,
              "implementing interface roughness (exponential version)",
              self_energies::inter_face_roughness_exp);
    }
    out::print({"Get the new self-energies. (finished)"});
    if (damped) {
        // k runs along with the loop, which relies on flat() visiting the elements in the order in
        // which begin() to end() copied them. With d = 0.3, a new value of 4 and an old one of 2
        // give 0.7 x 4 + 0.3 x 2 = 3.4.
        std::size_t k = 0;
        for (complex8& x : gv::selfrt4.flat())
            x = (1.0 - d) * x + d * old_r[k++];
        // The counter has to restart, because old_l is a separate copy read from its first
        // element.
        k = 0;
        for (complex8& x : gv::selflt4.flat())
            x = (1.0 - d) * x + d * old_l[k++];
    }
}

} // namespace sq3::blocks
