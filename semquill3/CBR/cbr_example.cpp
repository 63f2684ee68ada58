/*
 * Computes the transmission of a rectangular two-dimensional test device in one of two ways, and
 * drives a three-dimensional variant. cbr_example fills the shared state in control_cbr, cbr_mod
 * and device_constants_cbr_example (grid size, hopping energy, energy grid, potential, leads),
 * which both calculations then read. The reduced calculation diagonalizes the closed device once,
 * projects its eigenvectors onto the lead modes and works per energy with matrices of size
 * dim_mat. The reference solves a dense system over all device points at each energy. Both leave
 * their result in transmissionm and end the run, so a single run performs one of them.
 */
#include "CBR/cbr_example.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/cbr_routine3d.hpp"
#include "CBR/device_setup_routines3d.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_dispersion.hpp"
#include "CBR/lead_modes.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3 {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;
using cplx = std::complex<double>;
using clock_type = std::chrono::steady_clock;

float seconds_since(clock_type::time_point start) {
    return std::chrono::duration<float>(clock_type::now() - start).count();
}

// Sizes the second dimension of the wave-number tables. mode_vectorm is square in the contact
// points of its lead, so a mode index that fits there fits here too. Contacts of 3 and 5 points
// give 5; without leads the result is 0.
int largest_contact() {
    int n = 0;
    for (int l = 1; l <= cc::num_leads; ++l)
        n = std::max(n, cm::lead(l).num_contact_points);
    return n;
}

// Fills each lead's contact potential and its modes of equation 1 into
// mode_energym (held here) and the first rows of mode_vectorm.
void lead_modes_of_example(std::string_view routine) {
    for (int l = 1; l <= cc::num_leads; ++l) {
        auto& lead = cm::lead(l);
        cm::hold(lead.mode_energym(), {lead.num_contact_points, 1}, routine, "mode_energyM");
        mod_lead_modes::setpotentialforlead(l, dc::pot_xy);
        const int m = lead.modes(1);
        // The energy array has room for one mode per contact point, but only the first m entries
        // are handed over. The clamp matters because a negative m cast to size_t would become a
        // huge span length.
        mod_lead_modes::calc_lead_modes(
            1, l, 1, m, {lead.mode_energym().data(), static_cast<std::size_t>(std::max(m, 0))},
            lead.mode_vectorm());
    }
}

// Counterpart of lead_modes_of_example for the energies alone; the mode vectors stay allocated in
// the leads.
void release_lead_modes(std::string_view routine) {
    for (int l = 1; l <= cc::num_leads; ++l)
        cm::release(cm::lead(l).mode_energym(), routine, "mode_energyM");
}

// The wave numbers (1/m) of every lead mode at the energy (eV).
void k_vectors_per_metre(double energy, array2<cplx>& k) {
    // The factor below turns inverse angstroms into inverse metres, so that k times dc::dx is
    // dimensionless in the self-energy: 0.05 per angstrom becomes 5e8 per metre.
    mod_leaddispersion::setup_k_vectors(1, energy, k);
    for (cplx& v : k)
        v *= 1e10;
}

// One line of values, each after a blank, as "(1000(" ",E14.6))".
void write_values(field_text::text_file& f, std::initializer_list<out::item> items) {
    for (const auto& record : fortran_format::render("(1000(\" \",E14.6))", items))
        f.line(record);
}

} // namespace

namespace mod_cbr_routine2 {

// Adds one outer product per eigenstate. The indices a and b count the modes of all leads in the
// same order: with 2 modes in lead 1 and 3 in lead 2, lead 1 owns 1 and 2 and lead 2 owns 3 to 5.
// So dim must be at least the sum of the mode counts, and the result is symmetric.
void get_g0_reducedm(int isg, double energy, int dim, std::span<const double> eigenvalues, double factor,
                     array2<double>& g0) {
    (void)dim;
    // The caller reuses g0 from one energy to the next and the loops below only add, so the
    // previous sum must go first.
    std::fill(g0.begin(), g0.end(), 0.0);
    const int n_ev = cc::eigenvectors_used(isg);
    for (int n = 1; n <= n_ev; ++n) {
        const double e_n = at1(eigenvalues, n);
        // Only exact equality stops here; an energy merely close to an eigenvalue gives a large
        // finite weight.
        if (energy - e_n == 0.0) mod_cbr_core::division_by_zero("Get_G0_reducedM", n, e_n, energy);
        // Energies and factor must share a unit. With all in eV, factor 0.1 and a distance of 0.05
        // give the weight 2, a pure number.
        const double w = factor / (energy - e_n);
        int a = 0;
        for (int j = 1; j <= cc::num_leads; ++j) {
            const auto& pj = cm::lead(j).mode_projectionm();
            for (int k = 1; k <= cm::lead(j).modes(isg); ++k) {
                ++a;
                const double wa = w * pj(k, n, isg);
                // Restarting b for every row keeps the column order equal to the row order.
                int b = 0;
                for (int l = 1; l <= cc::num_leads; ++l) {
                    const auto& pl = cm::lead(l).mode_projectionm();
                    for (int m = 1; m <= cm::lead(l).modes(isg); ++m)
                        g0(a, ++b) += wa * pl(m, n, isg);
                }
            }
        }
    }
}

// Each overlap is a plain sum over the contact points without a grid-spacing weight. Component c
// of a mode belongs to the c-th point counted from the start of the edge, so modes and edge must
// run in the same direction.
void projectstates_ontoleadmodes(int isg, const array2<double>& psi) {
    const auto& edge = leads_cbr::low_contact_edge;
    for (int i = 1; i <= cc::num_leads; ++i) {
        auto& lead = cm::lead(i);
        const int kind = edge(i, 1);
        // Checked before the walk, because its else branch would take every value other than 0 as
        // a step in y.
        if (kind != 0 && kind != 1)
            stop("Error ProjectStates_ontoLeadModes: Wrong number in low_contact_edge(lead,1): Must be "
                 "either 0 "
                 "or 1.");
        auto& proj = lead.mode_projectionm();
        const auto& modes = lead.mode_vectorm();
        for (int n = 1; n <= cc::eigenvectors_used(isg); ++n)
            for (int k = 1; k <= lead.modes(isg); ++k) {
                // The walk changes x and y, so it restarts for each mode and eigenvector. With n_x
                // = 5 and the start (1, 3), kind 0 visits points 11, 12, 13 and kind 1 visits 11,
                // 16, 21.
                int x = edge(i, 2), y = edge(i, 3);
                double s = 0.0;
                for (int c = 1; c <= lead.num_contact_points; ++c) {
                    s += modes(k, c) * psi(x + dc::n_x * (y - 1), n);
                    if (kind == 0)
                        ++x;
                    else
                        ++y;
                }
                proj(k, n, isg) = s;
            }
    }
}

namespace {

constexpr std::string_view routine2 = "CBR_routine2";

// The upper band (KD = n_x) of the five-point H0 in erg in LAPACK symmetric
// band storage: row n_x + 1 the diagonal, row n_x the x neighbours, row 1
// the y neighbours.
void band_h0(int n, array2<double>& band) {
    const int nx = dc::n_x;
    const double t = dc::t_erg;
    const bool neumann = dc::cbr_boundaryconditionc == "neu";
    for (int b = 1; b <= n; ++b) {
        // The potential is kept in eV and the matrix in erg, hence the conversion. The four
        // neighbour couplings of the stencil give the 4 t.
        double d = 4.0 * t + dc::pot(b) * dc::ev_erg;
        // The boundary vector is in units of t and touches the diagonal alone, so both boundary
        // conditions share one band layout.
        if (neumann) d += t * leads_cbr::neumannboundaryconditionv(b);
        band(nx + 1, b) = d;
        // Element (i, j) of the upper triangle sits in band row nx + 1 + i - j, column j. The
        // modulo test keeps the end of one grid row from coupling to the start of the next: with
        // nx = 4, points 4 and 5 are consecutive numbers but not neighbours.
        if (b % nx != 0 && b < n) band(nx, b + 1) = -t;
        // Point b + nx lies directly above b in y; the bound leaves out the last grid row, which
        // has no such neighbour. With nx = 4 the pair (2, 6) goes to band row 1, column 6.
        if (b <= n - nx) band(1, b + nx) = -t;
    }
}

// T(1,2), T(2,1) with two leads; T(1,2), T(2,1), T(1,3), T(2,3) with three.
void write_transmission_file() {
    const std::string name =
        cc::cbr_directoryc + "transmission" + std::string(grid_sources::dimensionc()) + "_CBR.dat";
    field_text::text_file f(name, routine2);
    // One flag selects both the header and the columns, which keeps them matched. The values come
    // from equation 1 of transmissionm, so the energy loop must have run before.
    const bool three = cc::num_leads >= 3;
    f.line(three ? " energy[eV] lead12 lead21 lead13 lead23" : " energy[eV] lead12 lead21");
    const auto& t = cm::transmissionm;
    for (int e = 1; e <= cc::num_energy_gridpoints; ++e) {
        const double energy = cm::energygridv(e);
        if (three)
            write_values(f, {energy, t(1, 1, 2, e), t(1, 2, 1, e), t(1, 1, 3, e), t(1, 2, 3, e)});
        else
            write_values(f, {energy, t(1, 1, 2, e), t(1, 2, 1, e)});
    }
    f.close();
}

} // namespace

void cbr_routine2(std::optional<int> index) {
    const int dim = cc::dim_mat, n = cm::devicegridpoints, nx = dc::n_x, nl = cc::num_leads;
    // The solver delivers all n eigenpairs, but the projection, the Green's function and the
    // eigenvalue file use just the first n_ev, so n_ev must not exceed n. cbr_example sees to that
    // by its cap.
    const int n_ev = cc::eigenvectors_used(1);
    array2<double> g0({dim, dim}, 0.0), t({nl, nl}, 0.0);
    cm::hold(cm::k_vectorm, {nl, largest_contact()}, routine2, "k_vectorM");
    // The modes must exist before the projection; they do not depend on the energy of the loop.
    lead_modes_of_example(routine2);
    for (int l = 1; l <= nl; ++l) {
        auto& lead = cm::lead(l);
        cm::hold(lead.mode_projectionm(), {std::max(lead.modes(1), 0), n_ev, 1}, routine2,
                 "mode_projectionM");
    }
    array2<double> psi_mainm;
    try {
        // All eigenvectors are stored densely, n by n doubles: 10000 device points take 800 MB.
        // This is why a failed allocation gets its own message.
        psi_mainm.allocate({n, n}, 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error CBR_routine2: Allocation failed. Not enough memory!");
    }
    array2<double> band;
    cm::hold(band, {nx + 1, n}, routine2, "H0");
    cm::hold(cm::main_eigenvaluesm, {n, 1}, routine2, "main_eigenvaluesM");

    out::line("");
    out::line("**** Start diagonalization of H0 ****");
    out::line("");
    out::line(dc::cbr_boundaryconditionc == "neu" ? " -- Neumann BC employed --"
                                                  : " -- Dirichlet BC employed --");
    out::line("");
    band_h0(n, band);
    const auto start = clock_type::now();
    // DSBEV returns the eigenvalues in ascending order with orthonormal eigenvectors in the
    // matching columns, so the first n_ev columns are the lowest states. The leading dimension nx
    // + 1 must equal the row count of band.
    const lapack_int info = LAPACKE_dsbev(LAPACK_COL_MAJOR, 'V', 'U', n, nx, band.data(), nx + 1,
                                          &cm::main_eigenvaluesm(1, 1), psi_mainm.data(), n);
    if (info != 0) {
        out::print({"DSBEV produced an error. INFO=", static_cast<int>(info)});
        stop();
    }
    // From here on the eigenvalues are in eV like the energy grid; the file below and the energy
    // differences in get_g0_reducedm rely on it.
    for (double& e : cm::main_eigenvaluesm)
        e /= dc::ev_erg;
    // The solver has overwritten the band, so it holds no Hamiltonian any more and its memory can
    // go before the energy loop.
    band.deallocate();
    out::print({"Eigenvalue problem finished after ", seconds_since(start), " seconds"});

    {
        field_text::text_file f(cc::cbr_directoryc + "eigenenergies.dat", routine2);
        f.line("num_ev   eigenvalue[eV]");
        for (int i = 1; i <= n_ev; ++i)
            for (const auto& r :
                 fortran_format::render("(I5,A,E14.6)", {i, "    ", cm::main_eigenvaluesm(i, 1)}))
                f.line(r);
        f.close();
    }

    out::line("Project eigenfunctions onto lead modes.");
    // Done once, as the overlaps do not depend on energy. Afterwards the loop needs the
    // eigenvalues and overlaps, no longer the eigenvectors.
    projectstates_ontoleadmodes(1, psi_mainm);

    const auto loop_start = clock_type::now();
    mod_cbr_routine::check_cutoffenergies(1);
    out::line("CBR: Calculating transmission coefficient T(E)...");
    auto& tm = cm::transmissionm;
    std::span<const double> eigenvalues{&cm::main_eigenvaluesm(1, 1), static_cast<std::size_t>(n)};
    // The arrays of one energy point are held over the loop.
    array2<cplx> sigma({dim, dim}, cplx{});
    // The broadening has one value per lead mode, while sigma is held as a full matrix.
    array1<double> gamma({dim}, 0.0);
    mod_cbr_core::core_work work;
    for (int e = 1; e <= cc::num_energy_gridpoints; ++e) {
        const double energy = cm::energygridv(e);
        // The wave numbers of this energy must be ready before the self-energies are built from
        // them.
        k_vectors_per_metre(energy, cm::k_vectorm);
        mod_cbr_core::getselfenergygetbroadening2(1, cm::k_vectorm, sigma, gamma);
        // Passing the hopping energy in eV as the factor makes g0 dimensionless, in units of 1/t.
        get_g0_reducedm(1, energy, dim, eigenvalues, dc::t_evunits, g0);
        mod_cbr_core::cbr_core_transmission(1, dim, g0, sigma, gamma, 1, t, work);
        // t is a work array overwritten at the next energy, so its values are copied to the slice
        // of this energy, under equation 1.
        for (int j = 1; j <= nl; ++j)
            for (int i = 1; i <= nl; ++i)
                tm(1, i, j, e) = t(i, j);
    }
    out::line("");
    out::line("CBR: Calculation of transmission T(E) and LDOS(E) finished.");
    out::print({"Time of operation was ", seconds_since(loop_start), " seconds."});
    out::line("");

    cm::release(cm::k_vectorm, routine2, "k_vectorM");
    cm::release(cm::main_eigenvaluesm, routine2, "main_eigenvaluesM");
    psi_mainm.deallocate();
    release_lead_modes(routine2);
    for (int l = 1; l <= nl; ++l)
        cm::release(cm::lead(l).mode_projectionm(), routine2, "mode_projectionM");
    // The wave numbers, eigenvalues and overlaps are released by now; transmissionm is still held
    // for the files.
    mod_cbr_routine::outputcbr(1, index);
    write_transmission_file();
    stop_normal();
}

} // namespace mod_cbr_routine2

namespace standard_inversion {

namespace {

constexpr std::string_view routine_fi = "full_inversion_algorithm";

// The lead pairs of the reference: (1, 2) with two leads, (1, 2), (1, 3)
// and (2, 3) with three.
std::vector<std::pair<int, int>> reference_pairs() {
    // Each pair has i < j. The reverse directions are not computed and keep the zero written at
    // the start of full_inversion_algorithm.
    if (cc::num_leads >= 3) return {{1, 2}, {1, 3}, {2, 3}};
    return {{1, 2}};
}

} // namespace

// Does not form the whole inverse: it solves A G = unit vectors for the contact columns alone,
// since the trace needs G only between contact points. Two contacts of 10 points in a device of
// 441 points need 20 right-hand sides instead of 441.
void full_inversion_algorithm() {
    const int n = cm::devicegridpoints, nx = dc::n_x, nl = cc::num_leads;
    const double t = dc::t_erg;
    array2<cplx> h, a;
    std::vector<lapack_int> pivots;
    try {
        // Two dense complex matrices are needed because the solver destroys a, while h must
        // survive to rebuild it at each energy. At 16 bytes per element, 1000 points take 16 MB
        // for each matrix.
        h.allocate({n, n}, cplx{});
        a.allocate({n, n}, cplx{});
        pivots.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        out::line("ERROR in subroutine 'full_inversion_algorithm'");
        stop("Allocation failed: Not enough memory!");
    }
    // Closed (Dirichlet) device edges: the open leads enter through Sigma only.
    for (int b = 1; b <= n; ++b) {
        h(b, b) = 4.0 * t + dc::pot(b) * dc::ev_erg;
        // Both triangles are written, as the general solver reads the full matrix. As in band_h0,
        // the modulo test separates neighbouring grid rows.
        if (b % nx != 0 && b < n) h(b, b + 1) = h(b + 1, b) = -t;
        if (b <= n - nx) h(b, b + nx) = h(b + nx, b) = -t;
    }
    lead_modes_of_example(routine_fi);

    // The contact columns of every lead, lead by lead: G is needed only there.
    std::vector<int> first(static_cast<std::size_t>(nl) + 1, 0);
    int ncols = 0;
    for (int l = 1; l <= nl; ++l) {
        // Number of columns before lead l. Contacts of 5 and 7 points give the offsets 0 and 5, so
        // point 3 of lead 2 owns column 8.
        at1(first, l) = ncols;
        ncols += cm::lead(l).num_contact_points;
    }
    at1(first, nl + 1) = ncols;
    array2<cplx> g({n, std::max(ncols, 1)}, cplx{});
    // sigma_l(p, q) of each lead on its contact points; gamma = -2 Im sigma.
    std::vector<array2<cplx>> sigma(static_cast<std::size_t>(nl));
    for (int l = 1; l <= nl; ++l) {
        const int nc = cm::lead(l).num_contact_points;
        at1(sigma, l).allocate({nc, nc}, cplx{});
    }
    array2<cplx> x;

    const auto start = clock_type::now();
    // The traces are added to transmissionm, so old values would otherwise enter the result.
    std::fill(cm::transmissionm.begin(), cm::transmissionm.end(), 0.0);
    field_text::text_file f(cc::cbr_directoryc + "transmission_STD.dat", routine_fi);
    f.line(nl >= 3 ? " energy[eV] lead12 lead13 lead23" : " energy[eV] lead12");
    array2<cplx> k_vecm({nl, largest_contact()}, cplx{});
    const auto pairs = reference_pairs();
    for (int e = 1; e <= cc::num_energy_gridpoints; ++e) {
        const double energy = cm::energygridv(e);
        out::print({"Energy step ", e, " of ", cc::num_energy_gridpoints});
        k_vectors_per_metre(energy, k_vecm);
        // A = E - H - Sigma.
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                a(i, j) = -h(i, j);
        // The grid energy is in eV and h in erg; without the conversion the two could not be
        // combined.
        for (int i = 1; i <= n; ++i)
            a(i, i) += energy * dc::ev_erg;
        for (int l = 1; l <= nl; ++l) {
            const auto& lead = cm::lead(l);
            const auto& modes = lead.mode_vectorm();
            auto& s = at1(sigma, l);
            const int nc = lead.num_contact_points;
            // The modes are summed into s, so the self-energy of the previous energy must be
            // cleared.
            std::fill(s.begin(), s.end(), cplx{});
            for (int m = 1; m <= lead.modes(1); ++m) {
                // Each mode contributes a scalar self-energy, spread over the contact by the
                // product of its real mode vector with itself. That makes s symmetric, which the
                // trace below uses. The "dir" choice goes with the closed edges of h.
                const cplx sm = mod_cbr_core::get_sigma_from_kvec(k_vecm(l, m), dc::dx, t, "dir");
                for (int q = 1; q <= nc; ++q)
                    for (int p = 1; p <= nc; ++p)
                        s(p, q) += sm * modes(m, p) * modes(m, q);
            }
            // The self-energy is subtracted only between points of the same contact; the remaining
            // elements stay those of the closed device.
            for (int q = 1; q <= nc; ++q)
                for (int p = 1; p <= nc; ++p)
                    a(lead.contact_to_gridv()(p), lead.contact_to_gridv()(q)) -= s(p, q);
        }
        // Right-hand sides: the unit vectors of the contact points.
        std::fill(g.begin(), g.end(), cplx{});
        // The solver replaces the right-hand sides by the solution, so they are set anew at each
        // energy. Column first(l) + p then becomes the column of G that belongs to point p of lead
        // l.
        for (int l = 1; l <= nl; ++l) {
            const auto& lead = cm::lead(l);
            for (int p = 1; p <= lead.num_contact_points; ++p)
                g(lead.contact_to_gridv()(p), at1(first, l) + p) = 1.0;
        }
        out::line("Start inversion.");
        const lapack_int info =
            LAPACKE_zgesv(LAPACK_COL_MAJOR, n, ncols, a.data(), n, pivots.data(), g.data(), n);
        out::line("Done inversion.");
        // A positive value means an exactly singular matrix, for which g holds no solution, so
        // this test must precede the trace.
        if (info != 0) {
            out::print({"ERROR IN ZGESV, ERROR:", static_cast<int>(info)});
            stop();
        }
        out::line("Start trace");
        for (const auto& [i, j] : pairs) {
            out::print({"i,j: ", i, j});
            // X = G(C_i, C_j); T_ij = Re Tr(Gamma_i X Gamma_j X^+).
            const auto& li = cm::lead(i);
            const int ni = li.num_contact_points, nj = cm::lead(j).num_contact_points;
            // The contacts may differ in size, so x takes a new shape for each pair.
            x.deallocate();
            x.allocate({ni, nj}, cplx{});
            for (int c = 1; c <= nj; ++c)
                for (int p = 1; p <= ni; ++p)
                    x(p, c) = g(li.contact_to_gridv()(p), at1(first, j) + c);
            const auto& si = at1(sigma, i);
            const auto& sj = at1(sigma, j);
            // Y = Gamma_j X^+ (nj x ni), then Tr(Gamma_i X Y).
            array2<cplx> y({nj, ni}, cplx{});
            // Taking -2 Im element by element equals i (Sigma - Sigma^+) only because Sigma is
            // symmetric. An element 1 - 0.5i gives 1.
            for (int p = 1; p <= ni; ++p)
                for (int s = 1; s <= nj; ++s) {
                    cplx v{};
                    for (int r = 1; r <= nj; ++r)
                        v += mod_cbr_core::get_gamma_from_selfenergy(sj(s, r)) * std::conj(x(p, r));
                    y(s, p) = v;
                }
            double tr = 0.0;
            for (int p = 1; p <= ni; ++p)
                for (int q = 1; q <= ni; ++q) {
                    const double gi = mod_cbr_core::get_gamma_from_selfenergy(si(p, q));
                    // A zero element adds nothing to the trace, so its inner sum is skipped.
                    if (gi == 0.0) continue;
                    cplx v{};
                    for (int s = 1; s <= nj; ++s)
                        v += x(q, s) * y(s, p);
                    // gi is real, so the real part of the inner sum is enough.
                    tr += gi * v.real();
                }
            cm::transmissionm(1, i, j, e) += tr;
        }
        out::line("Done Trace");
        if (nl >= 3)
            write_values(f, {energy, cm::transmissionm(1, 1, 2, e), cm::transmissionm(1, 1, 3, e),
                             cm::transmissionm(1, 2, 3, e)});
        else
            write_values(f, {energy, cm::transmissionm(1, 1, 2, e)});
    }
    release_lead_modes(routine_fi);
    f.close();
    out::line("Calculation of transmission is finished.");
    out::print({"Time of operation was ", seconds_since(start), " seconds"});
    stop_normal();
}

} // namespace standard_inversion

namespace mod_cbr_example {

void cbr_example() {
    if (module_common_masks::domain_dimension != 2) stop("Error CBR_example: Only possible for 2D.");
    // The box holds first and last node indices, both included, hence the + 1: nodes 10 to 30 are
    // 21 points.
    const auto box = quantumregionsetup::getquregionboundarypoints(cc::main_qr_num, false);
    dc::n_x = box[1] - box[0] + 1;
    dc::n_y = box[3] - box[2] + 1;
    const int n = dc::n_x * dc::n_y;
    out::print({"CBR: number of points in x direction:  N_x = ", dc::n_x});
    out::print({"CBR: number of points in y direction:  N_y = ", dc::n_y});
    out::print({"CBR: total number of grid points in device = N_x * N_y = ", n});
    // The arrays are sized by devicegridpoints but addressed through n_x and n_y, so the two
    // counts must agree before anything is set up.
    if (n != cm::devicegridpoints) {
        out::print({"Error CBR_example: Nmax /= DeviceGridPoints"});
        out::print({"Nmax             = ", n});
        out::print({"DeviceGridPoints = ", cm::devicegridpoints});
        out::print({"N_x              = ", dc::n_x});
        out::print({"N_y              = ", dc::n_y});
        stop();
    }
    auto& nev = cc::num_eigenvectors_used;
    // A closed device of n points has just n eigenstates. With n = 441, a request for 1000 is cut
    // to 441. Equation 1 decides, and the cut applies to all entries.
    if (nev.allocated() && cc::eigenvectors_used(1) >= n) {
        out::print({"num-eigenvectors-used = ", nev(1), " (as specified in input file)"});
        std::fill(nev.begin(), nev.end(), n);
        out::line("Taking maximum number of eigenvalues:");
    }
    out::print({"num-eigenvectors-used = ", cc::eigenvectors_used(1)});
    // The same mass goes to the leads and into the hopping energy, so device and leads share one
    // dispersion.
    const double mass = 0.3;
    out::print({"mass = ", mass, " [m0]"});
    for (int l = 1; l <= cc::num_leads; ++l) {
        auto& m = cm::lead(l).effective_massv;
        m.deallocate();
        m.allocate({1}, mass);
    }
    // One joule is 1e7 erg, so 1 eV is about 1.602e-12 erg. The absolute value keeps the factor
    // positive whatever the sign of the charge.
    dc::ev_erg = std::abs(mod_physical_constants::electron_charge) * 1e7;
    out::print({"eV_erg = ", dc::ev_erg});
    const double l0 = mod_input_scaling::l0;
    const auto& h1 = gitter::h_1v;
    const auto& h2 = gitter::h_2v;
    const double dx_nm = h1(h1.extent(1) / 2) / l0, dy_nm = h2(h2.extent(1) / 2) / l0;
    // The stencil has a single hopping energy for both directions, so it requires equal spacings.
    // The interval in the middle of each axis is the one compared.
    if (std::abs(dx_nm - dy_nm) >= 1e-14) {
        out::print({"Error CBR_example: Assuming homogeneous grid spacing along x and y directions."});
        out::print({"dx = ", dx_nm, " [nm]"});
        out::print({"dy = ", dy_nm, " [nm]"});
        stop();
    }
    dc::dx = dx_nm * l0;
    for (int l = 1; l <= cc::num_leads; ++l)
        cm::lead(l).grid_spacing() = dc::dx;
    out::print({"dx = ", dc::dx / l0, " [nm]"});
    // get_t0 takes the spacing in angstroms: 1e-9 m is passed as 10. The result in eV scales g0,
    // and its erg value builds both Hamiltonians.
    dc::t_evunits = mod_leaddispersion::get_t0(mass, 1e10 * dc::dx);
    dc::t_erg = dc::t_evunits * dc::ev_erg;
    out::print({"t_eVunits = ", dc::t_evunits});
    out::print({"t_erg     = ", dc::t_erg});
    out::print({"NUM_ENERGY_GridPoints = ", cc::num_energy_gridpoints});
    out::print({"E_MIN = ", cc::e_min});
    out::print({"E_MAX = ", cc::e_max});
    const int ne = cc::num_energy_gridpoints;
    // Tested before the arrays below take ne as their extent.
    if (ne <= 0) stop("Error CBR_example: num-energy-steps must give at least one energy point.");
    cm::hold(cm::energygridv, {ne}, "CBR_example", "EnergyGridV");
    cm::hold(cm::energygrid_de_v, {ne}, "CBR_example", "EnergyGrid_dE_V");
    double spacing = 0.0;
    generalmath::setupgridarray(cc::e_min, cc::e_max, ne, spacing, cm::energygridv.flat());
    // The grid is uniform, so every energy gets the same width, the spacing returned by
    // setupgridarray.
    std::fill(cm::energygrid_de_v.begin(), cm::energygrid_de_v.end(), spacing);
    // Must be set before cbr_routine2, whose band_h0 reads it. The full inversion keeps closed
    // edges regardless.
    dc::cbr_boundaryconditionc = "neu";
    out::print({"boundary condition for CBR = ", dc::cbr_boundaryconditionc});
    cm::hold(cm::transmissionm, {1, cc::num_leads, cc::num_leads, ne}, "CBR_example", "TransmissionM");
    device_setup_routines_cbr::setup_potential(dc::n_x, dc::n_y, 21, 21, dc::dx, 5e-9, 0.4);
    device_setup_routines_cbr::setup_leads(cc::num_leads, dc::n_x, dc::n_y);
    for (int l = 1; l <= cc::num_leads; ++l) {
        auto& lead = cm::lead(l);
        lead.mode_vectorm().deallocate();
        // Sized from the contact points, hence after setup_leads. lead_modes_of_example fills
        // these arrays later.
        lead.mode_vectorm().allocate({lead.num_contact_points, lead.num_contact_points}, 0.0);
    }
    // cbr_routine2 does not return, so the full inversion below is reached only when this switch
    // is off. The identity matrix is therefore set to the size of the chosen method, dim_mat or n.
    if (cc::calculatecbr_l) {
        allocate_cbr_mod::set_identitymatrixm(cc::dim_mat);
        out::line("CBR_example: **** NOW STARTING CBR ALGORITHM. ****");
        mod_cbr_routine2::cbr_routine2();
    }
    allocate_cbr_mod::set_identitymatrixm(n);
    out::line("CBR_example: **** NOW STARTING FULL INVERSION. ****");
    standard_inversion::full_inversion_algorithm();
}

// Unlike the two-dimensional example this returns to its caller, so it can be run for one sweep
// step after another. The potential is set for the given step before the calculation starts.
void cbr_example3d(int sweep_step) {
    device_setup_routines3d::setup_leads3d();
    device_setup_routines3d::setup_potential3d(sweep_step);
    out::line("**** NOW STARTING CBR ALGORITHM ****");
    const auto& model = leads3d::contact_model;
    // Only the first four characters count, so text after "wire" is ignored. One wire lead with a
    // lead of another model goes to the Woodbury branch.
    if (model[0].substr(0, 4) == "wire" && model[1].substr(0, 4) == "wire") {
        mod_cbr_routine3d::cbr_routine3d_projected(1, sweep_step);
        out::line("Done CBR_routine3D_projected");
        return;
    }
    mod_cbr_routine3d::cbr_routine3d_woodbury(1, sweep_step);
    out::line("Done CBR_routine3D_Woodbury");
}

} // namespace mod_cbr_example

} // namespace sq3
