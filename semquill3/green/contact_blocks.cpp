/*
 * Supplies the shared steps of the NEGF contact models, all working on one `work` and on the
 * arrays of global_variables. allocate has to run first, because it sets the block size every
 * matrix view depends on. For one energy pair and contact, solve_block leaves the inverse of leftm
 * in rightm, couplings fills tau1m and tau2m, and boundary_self_energy multiplies these three into
 * selfbrt5. The three matrices are reused, so a product must be taken before another pair or
 * contact overwrites them. The drift, potential and output helpers stand outside that sequence.
 */
#include "green/contact_blocks.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "green/coherent_problem.hpp"
#include "green/drift_momentum.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

namespace sq3::blocks::contact {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;

void clear(std::vector<complex8>& v) {
    std::fill(v.begin(), v.end(), complex8{});
}

// c = a b for c_nz x c_nz blocks.
void product(int n, const complex8* a, const complex8* b, complex8* c) {
    const complex8 one(1.0, 0.0), zero(0.0, 0.0);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, &one, a, n, b, n, &zero, c, n);
}

// The potential slope (V per Angstrom per point count) of one quasi-periodic
// region, first point a, last point b.
double region_slope(int a, int b, const char* side, const char* routine) {
    // With a single point b - a is 0 and the quotient below would be NaN, so the run ends here
    // with the region named.
    if (a == b) {
        const std::string s(side);
        out::print({"Error " + std::string(routine) + ": the " + s +
                        " quasi-periodic region has a single grid point: start_" + s + " = ",
                    a, ", end_" + s + " = ", b});
        out::print(
            {"contact_poisson = periodic needs at least two points to take the potential slope from."});
        stop();
    }
    return (gv::potentialv(b) - gv::potentialv(a)) / nc::delta / (b - a);
}

} // namespace

// n and nr are stored before the arrays because m() and the taur accessors index with them.
// `group` moves ahead of each batch so that the handler can name the one that failed. For
// kind::periodic spectrumm stays empty, so output_phase, which writes into it, needs a work of
// another kind.
void allocate(work& w, kind k) {
    const int n = nc::c_nz, nr = nc::nr_dself;
    const auto n2 = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    w.n = n;
    w.nr = nr;
    const char* group = "";
    try {
        if (k == kind::indirect) {
            group = "lead_green";
            for (auto* v : {&w.lead_greenrm, &w.lead_greenlm, &w.lead_selflm})
                v->assign(n2, complex8{});
            group = "contact0";
            w.taurm.assign(static_cast<std::size_t>(2 * (2 * nr + 1)), complex8{});
            w.taur2m.assign(w.taurm.size(), complex8{});
        }
        group = "contact2";
        for (auto* v : {&w.leftm, &w.rightm, &w.onem})
            v->assign(n2, complex8{});
        w.poissonm.assign(2 * static_cast<std::size_t>(n), 0.0);
        group = "contact";
        for (auto* v : {&w.tau1m, &w.tau2m, &w.ergm, &w.temp_ergm})
            v->assign(n2, complex8{});
        if (k != kind::periodic)
            w.spectrumm.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(nc::nez), complex8{});
        w.ipivv.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - " + std::string(group) + "!!!"});
        stop();
    }
    auto one = w.m(w.onem);
    for (int i = 1; i <= n; ++i)
        one(i, i) = complex8(1.0, 0.0);
}

std::string contact_directory() {
    return gv::greendirectoryc + gv::greendirectorycontactc;
}

std::array<double, 2> refresh_drift(double voltage, bool rescale_right) {
    out::print({"calculating the drift vector"});
    std::array<double, 2> d{};
    at1(d, 1) = functions::get_drift_momentum(1, voltage) + gv::off_drift;
    // rescaled_right_drift already contains off_drift; adding it here as well would count it
    // twice.
    at1(d, 2) = rescale_right ? subroutines::rescaled_right_drift(voltage)
                              : functions::get_drift_momentum(2, voltage) + gv::off_drift;
    return d;
}

void append_drift(const std::array<double, 2>& drift, const char* routine) {
    const std::string dir = contact_directory();
    result_stream l = negf_files::append_file(dir + "drift.dat", routine);
    negf_files::write_row(l, {at1(drift, 1)});
    result_stream r = negf_files::append_file(dir + "drift2.dat", routine);
    negf_files::write_row(r, {at1(drift, 2)});
}

void contact_potentials(work& w, bool extrapolate, const char* routine) {
    const int n = w.n, nz = nc::nz;
    for (int i = 1; i <= n; ++i) {
        w.poisson(i, 1) = gv::potentialv(1);
        w.poisson(i, 2) = gv::potentialv(nz);
    }
    if (!extrapolate || !gv::contact_poissl || n < 1) return;
    const auto& p = gv::periodic_boundarym;
    const double sl = region_slope(at1(p, 1), at1(p, 2), "left", routine);
    const double sr = region_slope(at1(p, 3), at1(p, 4), "right", routine);
    // Point counts multiply the slopes: the left block continues the slope
    // to the left of point 1, the right block to the right of point nz.
    for (int i = 1; i <= n; ++i) {
        // Both profiles join the device at its end potentials: i = n gives potentialv(1) on the
        // left, i = 1 gives potentialv(nz) on the right. With n = 3 and sl = 0.01 the left points
        // lie 0.02, 0.01 and 0 below potentialv(1).
        w.poisson(i, 1) = gv::potentialv(1) + (i - n) * sl;
        w.poisson(i, 2) = gv::potentialv(nz) + (i - 1) * sr;
    }
}

void write_contact_potentials(work& w, const char* routine) {
    const std::string dir = contact_directory();
    std::vector<fortran_format::item> row;
    for (int c = 1; c <= 2; ++c) {
        row.clear();
        for (int i = 1; i <= w.n; ++i)
            row.emplace_back(-w.poisson(i, c));
        result_stream f = negf_files::replace_file(
            dir + (c == 1 ? "left_contact_potential.dat" : "right_contact_potential.dat"), routine);
        negf_files::write_row(f, row);
    }
}

complex8 lead_sigma(int c, int d, int iez, int ie) {
    // A band element is stored under the smaller of its two point indices, so nz - |d| picks the
    // pair ending at the last point: with nz = 100, d = -2 and d = 2 both couple points 98 and
    // 100.
    const int p = c == 1 ? 1 : nc::nz - std::abs(d);
    return gv::selfrt4(p, d, iez, ie);
}

// Callers treat the result as c_nz x c_nz consecutive elements, which requires the first two
// dimensions of these arrays to be exactly the block size. A selector other than the first three
// yields contact_selflt5.
complex8* slice(int which, int iez, int ie, int c) {
    switch (which) {
    case green_r:
        return &gv::contact_greenrt5(1, 1, iez, ie, c);
    case self_br:
        return &gv::selfbrt5(1, 1, iez, ie, c);
    case self_bl:
        return &gv::selfblt5(1, 1, iez, ie, c);
    default:
        return &gv::contact_selflt5(1, 1, iez, ie, c);
    }
}

void clear_pair(int iez, int ie, int c) {
    const auto n2 = static_cast<std::size_t>(nc::c_nz) * static_cast<std::size_t>(nc::c_nz);
    // These arrays outlive the call, so a skipped pair would otherwise keep the values of an
    // earlier pass.
    for (int which : {green_r, self_br, self_bl, contact_sl})
        std::fill_n(slice(which, iez, ie, c), n2, complex8{});
}

bool band_edge_open(int c, int iez) {
    const int p = c == 1 ? 1 : nc::nz;
    return gv::ez_mappingv(iez) > gv::ex_potentialv(p) - gv::potentialv(p);
}

int energy_points() {
    return nc::ne;
}
int ez_points() {
    return nc::nez;
}
bool pair_open(int iez, int ie) {
    return gv::e_mappingv(ie) > gv::ez_mappingv(iez);
}

// With the identity as right-hand side, rightm ends up as the inverse of leftm. The factorization
// destroys leftm, which must be refilled before the next call. A positive info means an exactly
// zero pivot, and rightm then holds no solution.
lapack_int solve_block(work& w) {
    std::copy(w.onem.begin(), w.onem.end(), w.rightm.begin());
    return LAPACKE_zgesv_work(LAPACK_COL_MAJOR, w.n, w.n, w.leftm.data(), w.n, w.ipivv.data(),
                              w.rightm.data(), w.n);
}

void print_solve_failure(lapack_int info) {
    out::print({"problem in get_boundary - 2"});
    out::print({"info was", static_cast<int>(info)});
}

void couplings(work& w, int c, double t, int iez, int ie) {
    const int n = w.n;
    clear(w.tau1m);
    clear(w.tau2m);
    auto t1 = w.m(w.tau1m), t2 = w.m(w.tau2m);
    for (int d = 1; d <= w.nr; ++d) {
        const complex8 below = -nc::delta * lead_sigma(c, -d, iez, ie);
        const complex8 above = -nc::delta * lead_sigma(c, d, iez, ie);
        // Point m of the following block counts as n + m, so t1(n - d + m, m) has row minus column
        // -d, and t2 is the mirror for +d. With n = 4 and nr = 2, offset 2 fills t1(3, 1) and
        // t1(4, 2), offset 1 fills t1(4, 1). nr must not exceed n, or the index falls below 1.
        for (int m = 1; m <= d; ++m) {
            t1(n - d + m, m) = below;
            t2(m, n - d + m) = above;
        }
    }
    // The corner already holds the offset 1 self-energy, so t is added, and only after the loop
    // that assigns.
    t1(n, 1) += t;
    t2(1, n) += t;
}

void boundary_self_energy(work& w, int iez, int ie, int c) {
    const int n = w.n;
    const complex8* first = c == 1 ? w.tau2m.data() : w.tau1m.data();
    const complex8* last = c == 1 ? w.tau1m.data() : w.tau2m.data();
    product(n, first, w.rightm.data(), w.temp_ergm.data());
    product(n, w.temp_ergm.data(), last, w.ergm.data());
    std::copy(w.ergm.begin(), w.ergm.end(), slice(self_br, iez, ie, c));
}

// For a diagonal element 0.2 - 0.3i and f = 0.5 the difference is -0.6i and the result 0.3i.
// Without `elementwise`, out must not overlap s: s(j, i) is still needed after position (j, i) of
// out has been written.
void lesser_form(const complex8* s, double f, complex8* out, int n, bool elementwise) {
    const matrix_view<const complex8> sv(s, n, n);
    matrix_view<complex8> o(out, n, n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            o(i, j) = -f * (sv(i, j) - std::conj(elementwise ? sv(i, j) : sv(j, i)));
}

void output_phase(work& w, const char* ext, const char* routine) {
    const int ne = nc::ne, nez = nc::nez, n = w.n;
    std::vector<fortran_format::item> row;
    if (system_specific_module::debuglevel > 3) {
        const std::string dir = gv::greendirectorytestdebugc;
        const std::string e(ext);
        result_stream re1 = negf_files::replace_file(dir + "real_selfR1" + e, routine);
        result_stream im1 = negf_files::replace_file(dir + "aimag_selfR1" + e, routine);
        result_stream re2 = negf_files::replace_file(dir + "real_selfR2" + e, routine);
        result_stream im2 = negf_files::replace_file(dir + "aimag_selfR2" + e, routine);
        const int r = nc::nr_dself;
        for (int ie = 1; ie <= ne; ++ie) {
            const auto table = [&](result_stream& f, int c, bool imag) {
                row.clear();
                for (int iez = 1; iez <= nez; ++iez) {
                    const complex8 s =
                        c == 1 ? gv::selfbrt5(1, 1, iez, ie, 1) : gv::selfbrt5(r, r, iez, ie, 2);
                    row.emplace_back(imag ? s.imag() : s.real());
                }
                negf_files::write_row(f, row);
            };
            table(re1, 1, false);
            table(im1, 1, true);
            table(re2, 2, false);
            table(im2, 2, true);
        }
    }
    // The spectral function i (G - G*) of the left block's diagonal at the
    // last total energy; the block point c_nz next to the device is left out.
    std::fill(w.spectrumm.begin(), w.spectrumm.end(), complex8{});
    matrix_view<complex8> spec(w.spectrumm.data(), n, nez);
    const std::string dir = contact_directory();
    result_stream mtx = negf_files::replace_file(dir + "contact_spec.mtx", routine);
    result_stream re = negf_files::replace_file(dir + "Re_contact_spec_ij.dat", routine);
    result_stream im = negf_files::replace_file(dir + "Im_contact_spec_ij.dat", routine);
    for (int i = 1; i <= n - 1; ++i) {
        row.clear();
        for (int j = 1; j <= nez; ++j) {
            const complex8 g = ne >= 1 ? gv::contact_greenrt5(i, i, j, ne, 1) : complex8{};
            // For g = a + ib this is -2b, a real number: g = 0.1 - 0.4i gives 0.8. The imaginary
            // part is zero by construction.
            spec(i, j) = complex8(0.0, 1.0) * (g - std::conj(g));
            row.emplace_back(spec(i, j).real());
        }
        negf_files::write_row(mtx, row);
        for (int j = 1; j <= nez; ++j) {
            negf_files::write_row(re, {static_cast<double>(i), gv::ez_mappingv(j), spec(i, j).real()});
            negf_files::write_row(im, {static_cast<double>(i), gv::ez_mappingv(j), spec(i, j).imag()});
        }
    }
}

// Inverts the chain dispersion Ez = u + 2t (1 - cos(k delta)). With t = 1, Ez - u = 2 gives a = 0
// and k = pi / (2 delta), and Ez - u = 4 gives a = -1 and k = pi / delta. For positive t an Ez
// below u makes a > 1 and also returns `outside`; acos would give NaN there.
double lead_wave_number(double ez, double u, double t, double outside) {
    const double a = 1.0 - (ez - u) * 0.5 / t;
    return std::fabs(a) <= 1.0 ? std::acos(a) / nc::delta : outside;
}

} // namespace sq3::blocks::contact
