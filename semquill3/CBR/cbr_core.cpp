/*
 * Turns one energy into the transmission between the leads and, on request, the LDOS and DOS each
 * lead injects. cbr_core drives the chain: wave numbers, diagonal self-energies and broadenings,
 * G0 from the closed eigenstates, a Dyson solve on the contact space, then the transmission. The
 * LDOS branch reuses the same G0, Sigma and gamma and carries the solution out to the grid. Each
 * matrix inverted here is n x n; the grid size enters through plain products. The eigenstates,
 * their contact-space vectors, the mode counts and an n x n identity must be in the CBR modules
 * beforehand, and intermediate arrays live in the caller's core_work.
 */
#include "CBR/cbr_core.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_dispersion.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>

namespace sq3::mod_cbr_core {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;

// pivots.data() goes to LAPACK without conversion, so a LAPACK with 64-bit integers is rejected at
// compile time.
static_assert(std::is_same_v<lapack_int, int>, "the pivot vector of the workspace holds LAPACK integers");

// Gives the array the extents, keeping its storage when they are the same.
template <class T, int R> void shape(farray<T, R>& a, const std::array<int, R>& extents) {
    // On a match the old values stay in the array; only a new allocation is zeroed. Callers
    // therefore have to clear or fully overwrite what they shape, as the fills of sigma, g0 and
    // beta and the products with beta = 0 do.
    if (a.allocated()) {
        bool same = true;
        for (int d = 0; d < R; ++d)
            same = same && a.extent(d + 1) == extents[static_cast<std::size_t>(d)];
        if (same) return;
    }
    // Releasing first keeps the old and the new storage from existing at the same time, which
    // matters for the arrays of ng rows.
    a.deallocate();
    try {
        a.allocate(extents, T{});
    } catch (const std::bad_alloc&) {
        stop("Allocation would exceed memory limit");
    }
}

// C = alpha A B + beta C for column-major complex matrices (m x k times k x n).
void zgemm(int m, int n, int k, cplx alpha, const cplx* a, int lda, const cplx* b, int ldb, cplx beta,
           cplx* c, int ldc) {
    // An empty C needs no work, and BLAS would reject the leading dimension 0 that comes with n =
    // 0.
    if (m == 0 || n == 0) return;
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, &alpha, a, lda, b, ldb, &beta, c, ldc);
}

void to_complex(const array2<double>& r, array2<cplx>& c) {
    shape(c, {r.extent(1), r.extent(2)});
    std::transform(r.begin(), r.end(), c.begin(), [](double x) { return cplx(x, 0.0); });
}

// a = the identity of the contact space, which must be n x n.
void identity_into(int n, array2<cplx>& a) {
    // The identity is copied from module data, not built, so identitymatrixm has to be set up
    // again whenever the size of the contact space changes. A stale size stops here instead of
    // giving a wrong inverse.
    const auto& id = cm::identitymatrixm;
    if (id.extent(1) != n || id.extent(2) != n)
        stop("Error GetInverseOfMatrix: IdentityMatrixM is not of the size of the contact matrix (" +
             std::to_string(n) + ").");
    shape(a, {n, n});
    std::copy(id.begin(), id.end(), a.begin());
}

// The closed-device eigenvalues of CBR equation isg.
std::span<const double> eigenvalues_of(int isg) {
    // The span looks straight into column isg, which is contiguous in column-major storage. It
    // becomes invalid once main_eigenvaluesm is reallocated. The empty case is taken out first
    // because element (1, isg) would not exist.
    const auto& e = cm::main_eigenvaluesm;
    if (e.extent(1) == 0) return {};
    return {&e(1, isg), static_cast<std::size_t>(e.extent(1))};
}

// The reduced index of mode 1 of lead l is offset(l) + 1.
template <class F> void for_each_lead(int isg, F f) {
    // Modes are packed without gaps: leads with 2, 3 and 1 modes get the offsets 0, 2 and 5, so
    // lead 2 owns the entries 3 to 5. The sum, 6 here, has to agree with dim_mat, the size of
    // sigma and gamma. The counts depend on isg, so offsets of one equation do not fit another.
    int offset = 0;
    for (int l = 1; l <= cc::num_leads; ++l) {
        const int modes = cm::lead(l).modes(isg);
        f(l, offset, modes);
        offset += modes;
    }
}

// a_c = I - x y ('A') or I - y x ('B') into w.a_c, then its inverse into inverse.
void reduced_inverse(char aorb_c, int n, const array2<cplx>& x, const array2<cplx>& y, array2<cplx>& inverse,
                     core_work& w) {
    if (aorb_c != 'A' && aorb_c != 'B') stop("Error SetupReducedAndInvertMatrix: AorB_C ill-defined.");
    identity_into(n, w.a_c);
    const array2<cplx>& left = aorb_c == 'A' ? x : y;
    const array2<cplx>& right = aorb_c == 'A' ? y : x;
    // With alpha = -1 and beta = 1 the identity already in a_c turns into I - left right in a
    // single call.
    zgemm(n, n, n, -1.0, left.data(), n, right.data(), n, 1.0, w.a_c.data(), n);
    int failed = 0;
    // The factorization destroys a_c, and inverse starts as the right-hand side, so the two must
    // be different arrays.
    getinverseofmatrix(n, w.a_c, inverse, failed, w.pivots);
    if (failed != 0) stop("Error SetupReducedAndInvertMatrix: Inversion of matrix failed.");
}

} // namespace

[[noreturn]] void division_by_zero(std::string_view routine, int m, double eps, double energy) {
    out::print({"Error " + std::string(routine) + ":"});
    out::print({"                  num_ev  = ", m});
    out::print({"main_eigenvaluesV(num_ev) = ", eps});
    out::print({"energy                    = ", energy});
    out::print({"Division by zero. Change energy grid."});
    stop();
}

// For real k both kinds have the imaginary part -t sin(k dx) and so the same gamma; "neu" merely
// adds t to the real part. With t = 1 and k dx = pi/2 the phase is i, giving -i for "dir", 1 - i
// for "neu" and gamma = 2 for both. For a purely imaginary k the phase is real, Sigma is real and
// gamma is 0: the mode shifts the levels but carries no current.
cplx get_sigma_from_kvec(cplx k, double dx, double t, std::string_view boundary) {
    const cplx phase = std::exp(cplx(0.0, 1.0) * k * dx);
    if (boundary == "dir") return -t * phase;
    if (boundary == "neu") return t * (1.0 - phase);
    stop("Error Get_Sigma_from_kvec: BoundaryConditionC ill-defined.");
}

double get_gamma_from_selfenergy(cplx sigma) {
    return -2.0 * sigma.imag();
}

namespace {

// Sigma = 0, gamma = 0, then the diagonal entry of every mode of every lead
// from its wave number; constants_of(l) gives the lead's spacing, hopping
// energy and boundary kind, mode_t(l, k, t) the hopping energy of mode k
// (the lead's t unless a device has one per mode).
template <class F, class T>
void assemble_self_energies(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma, array1<double>& gamma,
                            F constants_of, T mode_t) {
    // The arrays may still hold the previous energy, and the loop below writes nothing but
    // diagonal entries, so the clearing is what keeps Sigma diagonal.
    std::fill(sigma.begin(), sigma.end(), cplx(0.0, 0.0));
    std::fill(gamma.begin(), gamma.end(), 0.0);
    for_each_lead(isg, [&](int l, int offset, int modes) {
        // Asked once per lead, not per mode, so the parameter printout of
        // getselfenergygetbroadening appears once for each lead.
        const auto [dx, t, boundary] = constants_of(l);
        for (int k = 1; k <= modes; ++k) {
            const int c = offset + k;
            sigma(c, c) = get_sigma_from_kvec(k_vecm(l, k), dx, mode_t(l, k, t), boundary);
            gamma(c) = get_gamma_from_selfenergy(sigma(c, c));
        }
    });
}
// For leads whose modes share one hopping energy: mode_t hands back the t of constants_of
// unchanged.
template <class F>
void assemble_self_energies(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma, array1<double>& gamma,
                            F constants_of) {
    assemble_self_energies(isg, k_vecm, sigma, gamma, constants_of, [](int, int, double t) { return t; });
}

// boundary is a view of a literal or of module text, which must stay unchanged until the lead's
// modes are done.
struct lead_constants {
    double dx, t;
    std::string_view boundary;
};

} // namespace

void getselfenergygetbroadening(int isg, const array2<cplx>& k_vecm, bool firstl, array2<cplx>& sigma,
                                array1<double>& gamma) {
    assemble_self_energies(isg, k_vecm, sigma, gamma, [&](int l) {
        const auto& lead = cm::lead(l);
        // From metres to Angstrom: a spacing of 1e-9 becomes 10, which the printout below divides
        // by 10 to show 1 nm.
        const double dx = lead.grid_spacing() * 1e10;
        const double mass = lead.effective_massv(isg);
        const double t = mod_leaddispersion::get_t0(mass, dx);
        if (firstl) {
            out::write("(A,I2,A,I2)", {" Lead ", l, ":   sg = ", isg});
            out::write("(A,EN22.12,A)", {"          mass = ", mass, " [m0]"});
            out::write("(A,EN22.12,A)", {"            dx = ", dx / 10.0, " [nm]"});
            out::write("(A,EN22.12,A)", {"             t = ", t, " [eV] (kinetic coupling element)"});
            // The discretized kinetic energy 2t (1 - cos(k dx)) spans 0 to 4t for each direction,
            // hence 4t, 8t and 12t for one, two and three dimensions.
            switch (module_common_masks::domain_dimension) {
            case 1:
                out::write("(A,EN22.12,A)", {"            4t = ", 4.0 * t, " [eV] (0 <= E <=  4t)"});
                break;
            case 2:
                out::write("(A,EN22.12,A)", {"            8t = ", 8.0 * t, " [eV] (0 <= E <=  8t)"});
                break;
            case 3:
                out::write("(A,EN22.12,A)", {"           12t = ", 12.0 * t, " [eV] (0 <= E <= 12t)"});
                break;
            default:
                break;
            }
        }
        return lead_constants{dx, t, "neu"};
    });
}

void getselfenergygetbroadening2(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma,
                                 array1<double>& gamma) {
    namespace dc = device_constants_cbr_example;
    assemble_self_energies(isg, k_vecm, sigma, gamma, [](int) {
        return lead_constants{dc::dx, 1.0, dc::cbr_boundaryconditionc};
    });
}

void getselfenergygetbroadening3(int isg, const array2<cplx>& k_vecm, array2<cplx>& sigma,
                                 array1<double>& gamma) {
    namespace dc = device_constants_cbr_example;
    assemble_self_energies(
        isg, k_vecm, sigma, gamma,
        [](int) {
            // The hopping energy 0.0 is a placeholder that never reaches Sigma, since the second
            // function supplies the value of each mode.
            return lead_constants{2.5, 0.0, "neu"};
        },
        [](int l, int k, double) {
            dc::cbr_boundaryconditionc = "neu";
            return leads::couplingm(l, k);
        });
}

void get_g0_reducedm_for_num_ev(int n, double factor, std::span<const double> psi, array2<double>& g0) {
    for (int j = 1; j <= n; ++j) {
        // The factor and psi(j) are constant down column j, so the inner loop runs along
        // contiguous storage. Both triangles are filled although the update is symmetric, because
        // the later products read the full matrix.
        const double fj = factor * at1(psi, j);
        for (int i = 1; i <= n; ++i)
            g0(i, j) += fj * at1(psi, i);
    }
}

// psih0_v is indexed by state alone, so it must hold the contact-space vectors of this same
// equation isg when the sum is formed. With no eigenvectors used G0 stays zero, and the
// transmission between different leads is then zero too.
void get_g0_reducedm(int isg, double energy, int n, std::span<const double> eigenvalues, array2<double>& g0) {
    std::fill(g0.begin(), g0.end(), 0.0);
    const int nev = cc::eigenvectors_used(isg);
    for (int m = 1; m <= nev; ++m) {
        const double d = energy - at1(eigenvalues, m);
        // Only exact equality stops the run. An energy merely close to an eigenvalue goes on with
        // a very large term in the sum.
        if (d == 0.0) division_by_zero("Get_G0_reducedM", m, at1(eigenvalues, m), energy);
        get_g0_reducedm_for_num_ev(n, 1.0 / d, at1(cm::psih0_v, m).vectorv.flat(), g0);
    }
}

// Splits the sum for G0 so that the grid side can be added later: psi beta gives at (g, c) the sum
// of psi_m(g) psi_m(c) / (E - eps_m), the closed Green's function from contact entry c to grid
// point g. The energy denominator is already inside beta and must not be applied again.
void get_beta_matm(int isg, double energy, std::span<const double> eigenvalues, array2<double>& beta) {
    std::fill(beta.begin(), beta.end(), 0.0);
    const int nev = cc::eigenvectors_used(isg);
    const int n = beta.extent(2);
    for (int m = 1; m <= nev; ++m) {
        const double d = energy - at1(eigenvalues, m);
        if (d == 0.0) division_by_zero("Get_beta_matM", m, at1(eigenvalues, m), energy);
        const auto& psi = at1(cm::psih0_v, m).vectorv;
        for (int c = 1; c <= n; ++c)
            beta(m, c) = psi(c) / d;
    }
}

void getinverseofmatrix(int n, array2<cplx>& a, array2<cplx>& ainv, int& failed, std::vector<int>& pivots) {
    failed = 0;
    // ZGESV solves a X = ainv and writes X over the right-hand side, so starting from the identity
    // leaves the inverse there.
    identity_into(n, ainv);
    if (n == 0) return;
    pivots.resize(static_cast<std::size_t>(n));
    const lapack_int info =
        LAPACKE_zgesv_work(LAPACK_COL_MAJOR, n, n, a.data(), n, pivots.data(), ainv.data(), n);
    // A positive INFO is a pivot that is exactly zero, a negative one an invalid argument; both
    // count as failure. A nearly singular matrix passes with INFO = 0.
    if (info != 0) {
        out::print({"Error GetInverseOfMatrix (ZGESV): INFO = ", static_cast<int>(info)});
        failed = 1;
    }
}

void getinverseofmatrix(int n, array2<cplx>& a, array2<cplx>& ainv, int& failed) {
    std::vector<int> pivots;
    getinverseofmatrix(n, a, ainv, failed, pivots);
}

void setupreducedandinvertmatrix(char aorb_c, int n, const array2<cplx>& x, const array2<cplx>& y,
                                 array2<cplx>& inverse) {
    core_work w;
    reduced_inverse(aorb_c, n, x, y, inverse, w);
}

void get_grreduced_from_dyson(int n, const array2<cplx>& g0, const array2<cplx>& sigma, array2<cplx>& gr,
                              core_work& w) {
    // The result goes through w.inverse and w.a_c, so g0, sigma and gr must not be those arrays.
    // gr must also differ from g0, which the product below still reads while it writes gr.
    reduced_inverse('A', n, g0, sigma, w.inverse, w);
    shape(gr, {n, n});
    zgemm(n, n, n, 1.0, w.inverse.data(), n, g0.data(), n, 0.0, gr.data(), n);
}

void get_grreduced_from_dyson(int n, const array2<cplx>& g0, const array2<cplx>& sigma, array2<cplx>& gr) {
    core_work w;
    get_grreduced_from_dyson(n, g0, sigma, gr, w);
}

void get_gr_full_parts(int n, int ng, const double* h, const array2<cplx>& g0, const array2<cplx>& sigma,
                       core_work& w) {
    // The inverse stands to the right of h, which calls for form 'B'. With g0 in place of h, g0 (I
    // - sigma g0)^-1 is the same matrix as the (I - g0 sigma)^-1 g0 of get_grreduced_from_dyson.
    reduced_inverse('B', n, g0, sigma, w.inverse, w);
    // h is real: h (R + i I) as one real product with [R I], half the work
    // of the complex product of h as a complex matrix.
    shape(w.inverse_parts, {n, 2 * n});
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            // Column j takes the real parts and column n + j the imaginary parts: with n = 3,
            // column 2 of the inverse is spread over columns 2 and 5.
            w.inverse_parts(i, j) = w.inverse(i, j).real();
            w.inverse_parts(i, n + j) = w.inverse(i, j).imag();
        }
    // Shaped before the early return, so that the caller finds the right extents even when there
    // is nothing to compute.
    shape(w.hg, {ng, 2 * n});
    if (ng == 0 || n == 0) return;
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ng, 2 * n, n, 1.0, h, ng, w.inverse_parts.data(),
                n, 0.0, w.hg.data(), ng);
}

void get_gr_full(int n, int ng, int nev, const double* psi, const array2<cplx>& g0, const array2<cplx>& sigma,
                 const array2<double>& beta, array2<cplx>& gfull, core_work& w) {
    shape(w.h, {ng, n});
    if (ng > 0 && n > 0) {
        // Without eigenvectors beta has no rows, and its leading dimension 0 would be refused by
        // BLAS. H is then zeroed by hand, because w.h may still hold the values of another energy.
        if (nev > 0)
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ng, n, nev, 1.0, psi, ng, beta.data(),
                        beta.extent(1), 0.0, w.h.data(), ng);
        else
            std::fill(w.h.begin(), w.h.end(), 0.0);
    }
    get_gr_full_parts(n, ng, w.h.data(), g0, sigma, w);
    shape(gfull, {ng, n});
    if (ng == 0 || n == 0) return;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= ng; ++i)
            gfull(i, j) = cplx(w.hg(i, j), w.hg(i, n + j));
}

void get_transmisson_from_gr(int isg, const array2<cplx>& gr, const array1<double>& gamma, int reflections,
                             array2<double>& t) {
    std::fill(t.begin(), t.end(), 0.0);
    // Sum over the modes p of lead i and c of lead j of gamma_p gamma_c |G(p, c)|^2,
    // as Re(conj(G(c, p)) G(p, c)); on the diagonal of the reflection form the
    // term p = c is |i gamma_p G(p, p) - 1|^2.
    const auto pair = [&](int oi, int ni, int oj, int nj) {
        double s = 0.0;
        for (int p = oi + 1; p <= oi + ni; ++p)
            for (int c = oj + 1; c <= oj + nj; ++c) {
                // The leads own disjoint index ranges, so p = c can occur only when a lead is
                // paired with itself.
                if (p == c) {
                    // The reflection amplitude of the mode itself. For a single mode with g0 = 2
                    // and Sigma = -0.5i, gamma is 1 and G = 2 / (1 + i) = 1 - i; then i G - 1 = i,
                    // whose squared modulus is 1: with no other lead everything is reflected.
                    const cplx r = cplx(0.0, std::abs(gamma(p))) * gr(p, p) - 1.0;
                    s += std::norm(r);
                } else {
                    // G is symmetric because G0 is symmetric and Sigma diagonal, so this equals
                    // gamma_p gamma_c |G(p, c)|^2 up to rounding.
                    s += gamma(p) * gamma(c) * (std::conj(gr(c, p)) * gr(p, c)).real();
                }
            }
        return s;
    };
    for_each_lead(isg, [&](int i, int oi, int ni) {
        for_each_lead(isg, [&](int j, int oj, int nj) {
            // The return leaves just this callback, and for_each_lead still advances the offset
            // for the next lead. Skipped pairs keep the zero from the fill: three leads give (1,
            // 2), (1, 3) and (2, 3).
            if (reflections == 0 && j <= i) return;
            t(i, j) = pair(oi, ni, oj, nj);
        });
    });
}

void cbr_core_transmission(int isg, int n, const array2<double>& g0, const array2<cplx>& sigma,
                           const array1<double>& gamma, int reflections, array2<double>& t, core_work& w) {
    to_complex(g0, w.g0c);
    get_grreduced_from_dyson(n, w.g0c, sigma, w.gr, w);
    get_transmisson_from_gr(isg, w.gr, gamma, reflections, t);
}

void cbr_core_transmission(int isg, int n, const array2<double>& g0, const array2<cplx>& sigma,
                           const array1<double>& gamma, int reflections, array2<double>& t) {
    core_work w;
    cbr_core_transmission(isg, n, g0, sigma, gamma, reflections, t, w);
}

namespace {

// The LDOS and DOS of calculate_ldos from norm(g, c) = |gfull(g, c)|^2.
template <class Norm>
void ldos_of(int isg, int ng, const Norm& norm, const array1<double>& gamma, array2<double>& localdosm,
             std::span<double> dosv) {
    std::fill(localdosm.begin(), localdosm.end(), 0.0);
    std::fill(dosv.begin(), dosv.end(), 0.0);
    for_each_lead(isg, [&](int l, int offset, int modes) {
        // Collected before the factor 1 / (2 pi), which is applied to both results below, so the
        // DOS stays the grid sum of the LDOS.
        double sum = 0.0;
        for (int c = offset + 1; c <= offset + modes; ++c)
            for (int g = 1; g <= ng; ++g) {
                const double v = gamma(c) * norm(g, c);
                localdosm(g, l) += v;
                sum += v;
            }
        at1(dosv, l) = sum;
    });
    const double f = 1.0 / (2.0 * std::numbers::pi);
    for (double& v : dosv)
        v *= f;
    for (double& v : localdosm)
        v *= f;
}

} // namespace

void calculate_ldos(int isg, int ng, const array2<cplx>& gfull, const array1<double>& gamma,
                    array2<double>& localdosm, std::span<double> dosv) {
    // std::norm is the squared modulus, as the sum requires, not the modulus.
    ldos_of(
        isg, ng, [&](int g, int c) { return std::norm(gfull(g, c)); }, gamma, localdosm, dosv);
}

void calculate_ldos_parts(int isg, int ng, int n, const array2<double>& parts, const array1<double>& gamma,
                          array2<double>& localdosm, std::span<double> dosv) {
    ldos_of(
        isg, ng, [&](int g, int c) { return std::norm(cplx(parts(g, c), parts(g, n + c))); }, gamma,
        localdosm, dosv);
}

void cbr_core_ldos(int isg, int n, double energy, const array2<double>& g0, const array2<cplx>& sigma,
                   const array1<double>& gamma, array2<double>& localdosm, std::span<double> dosv,
                   core_work& w) {
    const int ng = cm::devicegridpoints;
    const int nev = cc::eigenvectors_used(isg);
    shape(w.beta, {nev, n});
    const auto eigenvalues = eigenvalues_of(isg);
    get_beta_matm(isg, energy, eigenvalues, w.beta);
    to_complex(g0, w.g0c);
    // The eigenvectors of isg lie one after another from this address, ng values each, and are
    // passed on without a copy. The pointer is null when there are no states or grid points, a
    // case in which get_gr_full does not read it.
    const double* psi = nev > 0 && ng > 0 ? &cm::main_eigenvectorsm(1, 1, isg) : nullptr;
    get_gr_full(n, ng, nev, psi, w.g0c, sigma, w.beta, w.gfull, w);
    // Has to come before the scaling below: dosv is the plain sum over grid points and must not
    // contain the division by the measure.
    calculate_ldos(isg, ng, w.gfull, gamma, localdosm, dosv);
    // The measure the states of the device are normalised with (its
    // contacts close it), found once for the energies of a call.
    if (w.measure.empty()) w.measure = state_measures::closed_states(cc::main_qr_num);
    // A factor 1e10 for each simulated dimension, so two dimensions give 1e20. It is applied to
    // localdosm and not to dosv.
    const int dim = module_common_masks::domain_dimension;
    const double scale = dim == 1 ? 1e10 : dim == 2 ? 1e20 : dim == 3 ? 1e30 : 1.0;
    for (int l = 1; l <= localdosm.extent(2); ++l)
        for (int g = 1; g <= ng; ++g)
            localdosm(g, l) = localdosm(g, l) / at1(w.measure, g) * scale;
}

void cbr_core(int isg, double energy, bool firstl, array2<double>& transmission, array2<double>* localdosm,
              std::span<double> dosv, core_work& w) {
    // Both results are cleared up front, so a caller who passes them while the DOS is switched off
    // gets zeros and not the values of the last energy.
    if (localdosm) std::fill(localdosm->begin(), localdosm->end(), 0.0);
    std::fill(dosv.begin(), dosv.end(), 0.0);
    const int n = cc::dim_mat;
    // Every lead gets a row as long as the largest mode count; entries past a lead's own count are
    // not read when Sigma is assembled.
    shape(w.k_vecm, {cc::num_leads, cm::maxval_num_modes});
    mod_leaddispersion::setup_k_vectors(isg, energy, w.k_vecm);
    shape(w.sigma, {n, n});
    shape(w.gamma, {n});
    getselfenergygetbroadening(isg, w.k_vecm, firstl, w.sigma, w.gamma);
    shape(w.g0, {n, n});
    const auto eigenvalues = eigenvalues_of(isg);
    get_g0_reducedm(isg, energy, n, eigenvalues, w.g0);
    // g0, sigma and gamma are members of the same workspace that is passed along as w. The
    // transmission step must therefore write other members only (g0c, a_c, inverse, gr, pivots),
    // since the LDOS step reads these three again.
    cbr_core_transmission(isg, n, w.g0, w.sigma, w.gamma, 0, transmission, w);
    if (localdosm && cc::calculatecbr_dos_l)
        cbr_core_ldos(isg, n, energy, w.g0, w.sigma, w.gamma, *localdosm, dosv, w);
}

} // namespace sq3::mod_cbr_core
