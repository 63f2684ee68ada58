#include "CBR/kp/transmission_kp.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_files.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <cblas.h>

#include <cmath>
#include <string>
#include <vector>

namespace sq3::cbr_kp::cbr_method {

namespace {

using cplx = std::complex<double>;
namespace cc = control_cbr;
namespace cm = cbr_mod;

const cplx one{1.0, 0.0}, zero{};

// c = a^op b (column-major, leading dimensions given), dims m x n, inner k.
void gemm(CBLAS_TRANSPOSE ta, int m, int n, int k, const cplx* a, int lda, const cplx* b, int ldb, cplx* c,
          int ldc) {
    cblas_zgemm(CblasColMajor, ta, CblasNoTrans, m, n, k, &one, a, lda, b, ldb, &zero, c, ldc);
}

} // namespace

void b_gamma_b_equation24(int n, const array2<cplx>& b, const array2<cplx>& gamma, array2<cplx>& r) {
    array2<cplx> q({n, n});
    // Q = Gamma B^H, then R = B Q.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasConjTrans, n, n, n, &one, gamma.data(), n, b.data(), n,
                &zero, q.data(), n);
    gemm(CblasNoTrans, n, n, n, b.data(), n, q.data(), n, r.data(), n);
}

void cbr_transmission2d(double energy, double de, int ntot, std::span<double> t, double& dos) {
    dos = 0.0;
    const int n = cc::dim_mat, num_leads = cc::num_leads, nev = constants::max_num_ev;
    allocate_cbr_mod::set_identitymatrixm(n);
    bool open = false;
    for (int l = 1; l <= num_leads; ++l) {
        const auto& s = at1(leads_kp::lead_data, l).num_statesv;
        open = open || s[0] >= 1 || s[2] >= 1;
    }
    if (num_leads < 1 || !open) return;
    if (nev > ntot) stop("Error CBR_transmission2D: Max_num_ev must be <= Ntot");
    if (nev < 1) stop("Error CBR_transmission2D: Max_num_ev must be > 0 ");

    const auto& e = cm::main_eigenvaluesm;
    std::vector<double> w(static_cast<std::size_t>(nev));
    for (int a = 1; a <= nev; ++a) {
        const double d = energy - e(a, 1);
        if (d == 0.0) mod_cbr_core::division_by_zero("CBR_transmission2D", a, e(a, 1), energy);
        at1(w, a) = 1.0 / d;
    }
    // G0 = Psi diag(w) Psi^H on the contact space.
    const auto& psi = matrices::psim;
    array2<cplx> y({n, nev}), g0({n, n});
    for (int a = 1; a <= nev; ++a)
        for (int r = 1; r <= n; ++r)
            y(r, a) = psi(r, a) * at1(w, a);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasConjTrans, n, n, nev, &one, y.data(), n, psi.data(), n,
                &zero, g0.data(), n);
    y.deallocate();

    // Block-diagonal self-energy and broadenings; lead l starts at start[l].
    array2<cplx> sigma({n, n}), gamma_tot({n, n});
    std::vector<int> start(static_cast<std::size_t>(num_leads) + 1),
        size(static_cast<std::size_t>(num_leads) + 1);
    const bool neu = fortran_text::trim(constants::boundary_conditionsc) == "neu";
    for (int l = 1, s = 1; l <= num_leads; ++l) {
        const int tl = constants::num_bands * cm::lead(l).num_contact_points;
        at1(start, l) = s;
        at1(size, l) = tl;
        const auto& data = at1(leads_kp::lead_data, l);
        for (int c = 1; c <= tl; ++c)
            for (int r = 1; r <= tl; ++r) {
                sigma(s + r - 1, s + c - 1) =
                    data.sigmam(r, c) - (neu ? data.boundary_matrixm(r, c) : cplx{});
                gamma_tot(s + r - 1, s + c - 1) =
                    cplx{0.0, 1.0} * (data.sigmam(r, c) - std::conj(data.sigmam(c, r)));
            }
        s += tl;
    }

    array2<cplx> g({n, n});
    mod_cbr_core::get_grreduced_from_dyson(n, g0, sigma, g);

    // T_ij = Re Tr[Gamma_j G_ji Gamma_i G_ji^H], from the diagonal blocks of
    // Gamma_tot (each lead's own broadening).
    std::fill(t.begin(), t.end(), 0.0);
    std::size_t pair = 0;
    std::vector<cplx> m1, m2;
    for (int i = 1; i < num_leads; ++i)
        for (int j = i + 1; j <= num_leads; ++j, ++pair) {
            const int si = at1(start, i), ti = at1(size, i), sj = at1(start, j), tj = at1(size, j);
            m1.assign(static_cast<std::size_t>(tj) * ti, cplx{});
            m2.assign(static_cast<std::size_t>(tj) * ti, cplx{});
            // m1 = Gamma_j G_ji (tj x ti); m2 = m1 Gamma_i (tj x ti).
            gemm(CblasNoTrans, tj, ti, tj, &gamma_tot(sj, sj), n, &g(sj, si), n, m1.data(), tj);
            gemm(CblasNoTrans, tj, ti, ti, m1.data(), tj, &gamma_tot(si, si), n, m2.data(), tj);
            // Tr[m2 G_ji^H] = sum over (r, c) of m2(r, c) conj(G_ji(r, c)).
            cplx trace{};
            for (int c = 1; c <= ti; ++c)
                for (int r = 1; r <= tj; ++r)
                    trace += m2[static_cast<std::size_t>((r - 1) + tj * (c - 1))] *
                             std::conj(g(sj + r - 1, si + c - 1));
            if (pair < t.size()) t[pair] = trace.real();
        }
    if (!t.empty()) {
        for (double v : t)
            out::print({"transmission T_ij(E) = ", v});
        std::string line(" ");
        line.append(fortran_format::format_e(energy, 14, 6));
        for (double v : t)
            line.append(" ").append(fortran_format::format_e(v, 14, 6));
        common_routines::append_line(
            std::string(fortran_text::trim(cc::cbr_directoryc)) + "transmission_kp.dat", line);
    }

    array2<cplx> b({n, n});
    mod_cbr_core::setupreducedandinvertmatrix('B', n, g0, sigma, b);
    allocate_cbr_mod::deallocate_identitymatrixm();
    array2<cplx> r({n, n});
    b_gamma_b_equation24(n, b, gamma_tot, r);

    // X = R Psi (n x nev) by one product. S_ab = psi_b^H R psi_a is then a
    // dot product of length n: the density matrix takes it only for the
    // pairs that pass the cut-off (a small fraction), the DOS only a = b, so
    // the full nev x nev matrix is never formed.
    array2<cplx> x({n, nev});
    gemm(CblasNoTrans, n, nev, n, r.data(), n, psi.data(), n, x.data(), n);
    const auto s = [&](int row, int column) {
        cplx v{};
        cblas_zdotc_sub(n, &psi(1, row), 1, &x(1, column), 1, &v);
        return v;
    };

    if (energy < constants::fermi_level && constants::calculatedensityl) {
        const double c = constants::density_energy_cutoff, h = 1.0 / (c * c);
        long long used = 0;
        for (int a = 1; a <= nev; ++a)
            for (int bb = 1; bb <= nev; ++bb) {
                const double f = (1.0 / (energy - e(bb, 1))) / (energy - e(a, 1));
                if (!(std::abs(f) > h)) continue;
                ++used;
                matrices::densitymatrixm(a, bb) += de * f * s(bb, a);
            }
        out::write("(A,F18.9,A)",
                   {" fraction of states used in density matrix: ",
                    100.0 * static_cast<double>(used) / (static_cast<double>(nev) * nev), " %"});
    }
    for (int a = 1; a <= nev; ++a) {
        const double d = energy - e(a, 1);
        dos += s(a, a).real() / (d * d);
    }
}

} // namespace sq3::cbr_kp::cbr_method
