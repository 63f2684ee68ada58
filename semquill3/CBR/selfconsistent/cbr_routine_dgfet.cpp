/*
 * Solves the open device by contact block reduction for three valleys in two passes. The first
 * pass finds each valley's lead modes and closed-device eigenstates, projects the states onto the
 * modes, and moves bound states out into separate tables. The energy grid is then set up once,
 * after all valleys are known. The second pass builds the reduced matrices on that grid and solves
 * the Dyson equation for transmission, DOS and local DOS, which end up in the lead records. Much
 * of the data passes through shared arrays in cbr_mod and common_arrays, so the order of the calls
 * matters.
 */
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"

#include "CBR/adaptive_energy_grid.hpp"
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_example.hpp"
#include "CBR/cbr_routine.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_dispersion.hpp"
#include "CBR/selfconsistent/dgfet_constants.hpp"
#include "CBR/selfconsistent/dgfet_files.hpp"
#include "CBR/selfconsistent/lead_routines.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "green/energy_grid_subroutines.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "output/field_text.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace sq3::mod_cbr_routine_dgfet {

namespace {

namespace ca = common_arrays;
namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;
namespace sp = stearing_parameters;
namespace mp = material_to_phys_grid;

// std::clock counts processor time of the whole process, so with a threaded BLAS the printed
// seconds can exceed the elapsed time.
float seconds_since(std::clock_t start) {
    return static_cast<float>(std::clock() - start) / static_cast<float>(CLOCKS_PER_SEC);
}

// The most a lead holds in the bound-state tables.
constexpr int max_bound_states = 40;

} // namespace

// One entry per energy point, all zeroed; earlier contents are replaced. For each energy g0 and
// sigma are full dim x dim matrices while gamma holds just dim values, so memory grows as energies
// * dim^2.
void reduced_tables::allocate(int dim, int energies) {
    g0.assign(static_cast<std::size_t>(energies), array2<double>({dim, dim}, 0.0));
    sigma.assign(static_cast<std::size_t>(energies), array2<cplx>({dim, dim}, cplx{}));
    gamma.assign(static_cast<std::size_t>(energies), array1<double>({dim}, 0.0));
}

// Fills the five diagonals of the closed-device Hamiltonian for one valley. The arrays are made
// anew here and stay allocated for the eigensolver; diagonalize_h0 releases them.
void setup_h0(int valley) {
    namespace h = hamiltoncbr;
    const int n_x = dc::n_x, n_y = dc::n_y, n = n_x * n_y;
    for (auto* a :
         {&h::matrix.diag, &h::matrix.r1_diag, &h::matrix.l1_diag, &h::matrix.r2_diag, &h::matrix.l2_diag}) {
        a->deallocate();
        cm::hold(*a, {n}, "Diagonalize_H0", "hamiltonCBR");
    }
    const double u0x = device_constants::u0x, u0y = device_constants::u0y;
    const auto& neumann = leads_cbr::neumannboundaryconditionv;
    const bool exchange = control_numeric::xc_exchangel, correlation = control_numeric::xc_correlationl;
    for (int i = 1; i <= n_x; ++i)
        for (int j = 1; j <= n_y; ++j) {
            const int p = i + n_x * (j - 1);
            // At an edge the missing outer link is the inner one (hard wall).
            double right = 0.0, left = 0.0, up = 0.0, down = 0.0;
            // A device one point wide has no neighbour in x, and p + 1 or p - 1 would then be a
            // point of another row, so its x links stay zero. The y direction is treated alike.
            if (n_x > 1) {
                right = mp::get_mass_ij(valley, p, i < n_x ? p + 1 : p - 1) * u0x;
                left = mp::get_mass_ij(valley, p, i > 1 ? p - 1 : p + 1) * u0x;
            }
            if (n_y > 1) {
                up = mp::get_mass_ij(valley, p, j < n_y ? p + n_x : p - n_x) * u0y;
                down = mp::get_mass_ij(valley, p, j > 1 ? p - n_x : p + n_x) * u0y;
            }
            // Only the right and upper links are stored, as each point's left and lower links are
            // written by those neighbours. The last point of a row writes none: with n_x = 3,
            // point 3 leaves l1_diag(4) alone, so the end of one row is not tied to the start of
            // the next.
            if (i < n_x) h::matrix.l1_diag(p + 1) = -right;
            if (j < n_y) h::matrix.l2_diag(p + n_x) = -up;
            // The four links enter with a plus sign here and a minus sign off the diagonal, so
            // away from the edges they cancel for a constant wave function and leave the potential
            // terms.
            double d = mp::get_band_edge(p) + dc::pot(p) + (right + up + left + down) - neumann(p);
            if (exchange) d += potentials::pot_xc_exv(p);
            if (correlation) d += potentials::pot_xc_cov(p);
            h::matrix.diag(p) = d;
        }
    h::matrix.side_dist = n_x;
    // The right-hand diagonals are copies of the left-hand ones moved by one point and by one row,
    // which makes the matrix symmetric by construction. Both eigensolver paths rely on that
    // symmetry.
    for (int p = 1; p < n; ++p)
        h::matrix.r1_diag(p) = h::matrix.l1_diag(p + 1);
    for (int p = 1; p <= n - n_x; ++p)
        h::matrix.r2_diag(p) = h::matrix.l2_diag(p + n_x);
}

namespace {

// Whether the run has said that the closed-device states are taken again by
// shift-invert Lanczos.
bool shift_invert_said = false;
// The registered function puts the flag back to false, after which the warning can be printed once
// more.
const run_state::registrar registered_said{[] { shift_invert_said = false; }};

// The nev lowest states of the five-diagonal Hamiltonian by the Lanczos
// iteration on (H - sigma)^-1, sigma below its Gershgorin bound.
void shift_invert_states(int n, int nev, int& nconv, std::span<double> eigenvalues,
                         array2<double>& eigenvectors) {
    namespace h = hamiltoncbr;
    // Each eigenvalue lies within the sum of the off-diagonal magnitudes of some diagonal entry,
    // so the smallest diag - radius bounds the spectrum from below without solving anything.
    double lower = std::numeric_limits<double>::max(), upper = std::numeric_limits<double>::lowest();
    for (int p = 1; p <= n; ++p) {
        const double radius = std::abs(h::matrix.l1_diag(p)) + std::abs(h::matrix.r1_diag(p)) +
                              std::abs(h::matrix.l2_diag(p)) + std::abs(h::matrix.r2_diag(p));
        lower = std::min(lower, h::matrix.diag(p) - radius);
        upper = std::max(upper, h::matrix.diag(p) + radius);
    }
    // The margin keeps sigma strictly below the bound, without which H - sigma could be singular.
    // With lower = -0.5 and upper = 3.5 it is 0.004 and sigma = -0.504; for a spectrum narrower
    // than 1 the margin stays at 0.001.
    const double sigma = lower - 1e-3 * std::max(upper - lower, 1.0);
    const int kd = h::matrix.side_dist, ld = kd + 1;
    std::vector<double> band(static_cast<std::size_t>(ld) * static_cast<std::size_t>(n), 0.0);
    // Upper band storage: H(i, j) at row kd + 1 + i - j of column j.
    const auto entry = [&](int row, int column) -> double& { return at1(band, row + ld * (column - 1)); };
    for (int p = 1; p <= n; ++p) {
        entry(ld, p) = h::matrix.diag(p) - sigma;
        // With kd = 3 the diagonal sits in row 4, the x link in row 3 and the y link in row 1.
        // With kd = 1 the last two rows coincide, and the row is left to the y link, the only one
        // such a device has.
        if (p > 1 && kd > 1) entry(kd, p) = h::matrix.r1_diag(p - 1);
        if (p > kd) entry(1, p) = h::matrix.r2_diag(p - kd);
    }
    const lapack_int info = LAPACKE_dpbtrf(LAPACK_COL_MAJOR, 'U', n, kd, band.data(), ld);
    if (info != 0)
        stop("Error Diagonalize_H0: the shifted closed-device Hamiltonian could not be factorised (DPBTRF "
             "INFO = " +
             std::to_string(info) + ").");
    // "LM" asks for the largest 1 / (E - sigma), which belong to the lowest E because all E lie
    // above sigma: a level 0.01 above it gives 100, one 0.1 above it only 10.
    mod_eigensolver_arpack::eigensolver_real_arpack(
        1, n, true, "LM", nev, 1e-13, 1000, sigma, 1e-10, 3, nconv, eigenvalues, eigenvectors, {},
        [&](int rows, std::span<double> y, std::span<const double> x, double, int& ierr, double) {
            // The solver overwrites its right-hand side with the solution, so x is copied into y
            // first and stays unchanged.
            std::copy(x.begin(), x.end(), y.begin());
            // The factor was checked once when it was formed; the plain
            // driver would scan it for NaN at every solve.
            ierr = LAPACKE_dpbtrs_work(LAPACK_COL_MAJOR, 'U', rows, kd, 1, band.data(), ld, y.data(), rows);
        },
        {});
}

} // namespace

// Gives the lowest eigenvectors_used(valley) states of the closed device. Both outputs are zeroed
// first, so the entries beyond that number, present when another valley uses more states, stay
// zero.
void diagonalize_h0(std::span<double> eigenvalues, array2<double>& eigenvectors, int valley) {
    namespace h = hamiltoncbr;
    std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0);
    std::fill(eigenvectors.begin(), eigenvectors.end(), 0.0);
    setup_h0(valley);
    const int n = dc::n_x * dc::n_y;
    const int nev = cc::eigenvectors_used(valley);
    const std::clock_t start = std::clock();
    // The input's shift-invert switch of the single-band solver (with its own
    // shift and linear solver) is not served by this device.
    if (control_numeric::schroedinger1bandshiftinvertl)
        stop("Shift-invert not implemented yet. Linear equation solver is missing.");
    // The lowest states by the Lanczos iteration in regular mode on the
    // product with the five diagonals.
    int nconv = 0;
    // Receives the news that the restarts ran out, which sends the solve on to the shift-invert
    // path instead of ending it.
    bool at_limit = false;
    mod_eigensolver_arpack::eigensolver_real_arpack(
        1, n, true, "SA", nev, 1e-13, 1000, 0.0, 1e-10, 1, nconv, eigenvalues, eigenvectors,
        h::matrix.diag.flat(), {},
        [](int rows, std::span<const double> d, std::span<const double> x, int flag, std::span<double> y) {
            eigensolver_arpack_routines2d::matvec_sg_arpack2d(rows, d, x, flag, y);
        },
        nullptr, &at_limit);
    if (at_limit) {
        // The iteration did not converge within its restarts (a few states of a
        // device whose levels lie far apart). The lowest states are then the
        // largest of (H - sigma)^-1 for a shift below the whole spectrum, which
        // separates them far better than H itself: the shift lies below the
        // lower Gershgorin bound, so H - sigma is positive definite and its band
        // Cholesky factor (half-bandwidth n_x) serves every solve.
        if (!shift_invert_said) {
            shift_invert_said = true;
            out::print(
                {"Warning Diagonalize_H0: the Lanczos iteration on the closed-device Hamiltonian of valley ",
                 valley,
                 " did not converge in 1000 restarts; its states, and those of every later solve "
                 "that does not either, are taken again by the Lanczos iteration on the inverse of the "
                 "Hamiltonian shifted below its spectrum. This is not said again."});
        }
        shift_invert_states(n, nev, nconv, eigenvalues, eigenvectors);
    }
    // The diagonals may go only now, since shift_invert_states reads them again. The check after
    // this covers both paths: fewer converged states than asked for stop the run.
    for (auto* a :
         {&h::matrix.diag, &h::matrix.r1_diag, &h::matrix.l1_diag, &h::matrix.r2_diag, &h::matrix.l2_diag})
        a->deallocate();
    if (nconv < nev)
        stop("Error Diagonalize_H0: only " + std::to_string(nconv) + " of " + std::to_string(nev) +
             " closed-device eigenvalues of valley " + std::to_string(valley) + " converged.");
    out::print({"Eigenvalue problem finished after ", seconds_since(start), " seconds"});
}

void getparallelmass(int sg, double& mass) {
    auto& m = ca::inv_effective_mass;
    if (!m.allocated()) m.allocate({2, 3});
    std::fill(m.begin(), m.end(), 1.0 / 0.067);
    if (sg < 1 || sg > 3) {
        out::print({"Error GetParallelMass: sg ill-defined. sg = ", sg});
        stop();
    }
    // The value handed back is the square root of the mass, sqrt(0.067) = 0.2588, and not the mass
    // itself. The callers use it as a factor on densities.
    mass = std::sqrt(1.0 / m(1, 1));
}

// Sorts the closed-device states of one valley into bound and extended ones. A state judged bound
// is added as a density to the tables of its dominant lead and erased from the eigenvectors and
// projections, so that the later Dyson solution does not count it again. The projections and mode
// energies of this valley must be in the lead records beforehand.
void extractboundstates(std::span<const double> eigenvalues, array2<double>& eigenvectors, int valley,
                        array3<double>& bound_states, array2<double>& energies, array1<int>& counts) {
    const int nev = cc::eigenvectors_used(valley);
    const int nl = cc::num_leads;
    const int n = eigenvectors.extent(1);
    const double offset = sp::bound_state_offset;
    const auto modes_of = [&](int l) { return cm::lead(l).modes(valley); };
    const auto energy_of = [&](int l, int k) { return cm::lead(l).mode_energym()(k, valley); };
    const auto projection = [&](int l, int k, int i) -> double& {
        return cm::lead(l).mode_projectionm()(k, i, valley);
    };

    array2<double> coupling({nev, nl}, 0.0);
    for (int i = 1; i <= nev; ++i)
        for (int l = 1; l <= nl; ++l) {
            double s = 0.0;
            for (int k = 1; k <= modes_of(l); ++k) {
                // Leaving at the first mode above the limit relies on ascending mode energies.
                // Only modes the state can reach in energy count: projections 0.3 and 0.4 onto two
                // such modes give a coupling of sqrt(0.09 + 0.16) = 0.5.
                if (energy_of(l, k) > at1(eigenvalues, i) + offset) break;
                s += projection(l, k, i) * projection(l, k, i);
            }
            coupling(i, l) = std::sqrt(s);
        }
    const auto summed = [&](int i) {
        double s = 0.0;
        for (int l = 1; l <= nl; ++l)
            s += coupling(i, l);
        return s;
    };
    if (sp::optional_output) {
        field_text::text_file f(
            dgfet_files::in_directory("coupling_val" + zero_padded_integer::int_to_char99(valley) + "_index" +
                                      zero_padded_integer::int_to_char99(sp::sweep_index) + ".dat"),
            "ExtractBoundStates");
        // The row holds the energy, one coupling per lead and their sum, hence nl + 2 columns.
        std::vector<double> row(static_cast<std::size_t>(nl) + 2);
        for (int i = 1; i <= nev; ++i) {
            at1(row, 1) = at1(eigenvalues, i);
            for (int l = 1; l <= nl; ++l)
                at1(row, l + 1) = coupling(i, l);
            at1(row, nl + 2) = summed(i);
            f.line(dgfet_files::e14_line(row));
        }
        f.close();
    }
    double top_min = std::numeric_limits<double>::max(), bottom_min = std::numeric_limits<double>::max();
    for (int l = 1; l <= nl; ++l) {
        // The lower limit of 1 keeps a lead without modes from reading row 0 of its table.
        top_min = std::min(top_min, energy_of(l, std::max(modes_of(l), 1)));
        bottom_min = std::min(bottom_min, energy_of(l, 1));
    }
    // The tables collect all three valleys, so they are reset only at valley 1, which must
    // therefore come first. With the predictor on, the old densities are kept with weight
    // omega_bstates, while counts and energies start from zero in either case.
    if (valley == 1) {
        if (sp::bstate_predictor == 1)
            for (double& v : bound_states)
                v *= sp::omega_bstates;
        else
            std::fill(bound_states.begin(), bound_states.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(energies.begin(), energies.end(), 0.0);
    }

    // The lead of largest summed projection onto the modes above E_i (the
    // lowest lead number on ties).
    const auto dominant = [&](int i) {
        // Starting below zero makes lead 1 the answer even when no lead has weight above E_i, so
        // the result is a valid lead number.
        int best = 1;
        double w_best = -1.0;
        for (int l = 1; l <= nl; ++l) {
            double w = 0.0;
            for (int k = 1; k <= modes_of(l); ++k)
                if (energy_of(l, k) > at1(eigenvalues, i)) w += std::abs(projection(l, k, i));
            if (w > w_best) {
                w_best = w;
                best = l;
            }
        }
        return best;
    };
    // The fraction of the state inside the device: its tails into the leads
    // decay with the depth below the next mode of the dominant lead (mass 0.9).
    const auto new_norm = [&](int dom, int i) {
        double tail = 0.0;
        const double e_i = at1(eigenvalues, i);
        for (int j = 1; j <= nl; ++j) {
            const auto& lead = cm::lead(j);
            const int kj = modes_of(j);
            if (kj <= 0) continue;
            double threshold = 0.0;
            bool found = false;
            // The search for the threshold runs over the dominant lead's table, while kj belongs
            // to lead j, so it is also held to the rows that table has.
            const int rows = cm::lead(dom).mode_energym().extent(1);
            for (int k = 1; k <= std::min(kj, rows); ++k)
                if (energy_of(dom, k) > e_i) {
                    threshold = energy_of(dom, k);
                    found = true;
                    break;
                }
            // Without a mode above E_i there is no decay length, and the lead adds no tail. The
            // strict comparison in the search keeps kappa above zero for the division below.
            if (!found) continue;
            double sum = 0.0;
            for (int c = 1; c <= lead.num_contact_points; ++c) {
                double psi = 0.0;
                for (int k = 1; k <= kj; ++k)
                    psi += projection(j, k, i) * lead.mode_vectorm()(k, c);
                sum += psi * psi;
            }
            const double kappa = std::sqrt((threshold - e_i) * 0.9 / derived_constants::h2b2m_evaa2);
            // A density that decays as exp(-2 kappa x) integrates to 1 / (2 kappa), so a state
            // close below the threshold gets a long tail and a small norm.
            tail += 2.5 * sum / (2.0 * kappa);
        }
        // Lies between 0 and 1: no tail gives 1, and a tail of 6.25 gives 6.25 / 12.5 = 0.5.
        const double norm = 6.25 / (tail + 6.25);
        out::print({"New norm of quasi bound state: ", norm});
        return norm;
    };
    const auto add = [&](int dom, int i, double norm) {
        double f = 0.0;
        getparallelmass(valley, f);
        // Checked before the count is raised, so slot max_bound_states is still used and the next
        // state stops the run instead of writing past the tables.
        if (counts(dom) >= max_bound_states)
            stop("Error ExtractBoundStates: lead " + std::to_string(dom) + " has more than " +
                 std::to_string(max_bound_states) + " bound states (valley " + std::to_string(valley) + ").");
        const int b = ++counts(dom);
        energies(dom, b) = at1(eigenvalues, i);
        for (int p = 1; p <= n; ++p) {
            const double w = f * norm * eigenvectors(p, i) * eigenvectors(p, i);
            // Completes the damping begun at valley 1: with omega_bstates = 0.3, an old density of
            // 2.0 and a new one of 1.0 give 0.6 + 0.7 = 1.3. Old and new meet by slot number, that
            // is by the order in which states are accepted.
            if (sp::bstate_predictor == 1)
                bound_states(dom, b, p) += (1.0 - sp::omega_bstates) * w;
            else
                bound_states(dom, b, p) = w;
        }
        // From here on the state is gone for the rest of the calculation: its zero projections and
        // zero wave function add nothing to later products over the states.
        for (int l = 1; l <= nl; ++l) {
            const int kmax = std::min(leads::max_num_modes(valley), cm::lead(l).mode_projectionm().extent(1));
            for (int k = 1; k <= kmax; ++k)
                projection(l, k, i) = 0.0;
        }
        for (int p = 1; p <= n; ++p)
            eigenvectors(p, i) = 0.0;
    };
    const auto accept = [&](int dom, int i, const char* message) {
        // The norm must be taken before add, which clears the projections it is computed from.
        const double norm = new_norm(dom, i);
        add(dom, i, norm);
        out::print({message});
        out::print({"   Valley:        Lead:           Energy:"});
        out::print({valley, dom, at1(eigenvalues, i)});
    };

    for (int i = 1; i <= nev; ++i) {
        const double e_i = at1(eigenvalues, i);
        // Ends the whole search, not just this state, which relies on ascending eigenvalues.
        // States above the highest mode of some lead are not judged, as that lead's modes no
        // longer cover their energy.
        if (e_i > top_min) break;
        const bool weak = summed(i) < sp::bound_state_threshold;
        bool below_some = false, above_all = true;
        for (int l = 1; l <= nl; ++l) {
            below_some = below_some || energy_of(l, 1) > e_i + offset;
            above_all = above_all && e_i > energy_of(l, 1);
        }
        // With lowest modes at 0.10 and 0.20 and an offset of 0.01, a state at 0.05 lies below
        // every lead and is bound whatever its coupling. One at 0.15 is below only the second lead
        // and one at 0.25 above both; these two must also couple weakly.
        if (e_i + offset < bottom_min) {
            const int dom = dominant(i);
            out::print({dom, i});
            accept(dom, i, "*** Truly bound state found ***");
        } else if (below_some && weak) {
            const int dom = dominant(i);
            // Quasi-bound states and sharp resonances are taken only when lead 3 or 4 dominates;
            // for another lead the state stays among the extended ones.
            if (dom == 3 || dom == 4) accept(dom, i, "*** Quasi bound state found ***");
        } else if (above_all && weak) {
            const int dom = dominant(i);
            out::print({dom, i});
            if (dom == 3 || dom == 4) accept(dom, i, "*** Sharp resonance bound state found ***");
        }
    }
}

// Tabulates the self-energy, broadening and reduced closed-device Green's function at each energy
// of the grid, which must be final by now.
void setup_reduced_matrices(int valley, int dim, std::span<const double> eigenvalues, reduced_tables& t) {
    const int ne = cc::num_energy_gridpoints;
    for (int e = 1; e <= ne; ++e) {
        const double energy = cm::energygridv(e);
        // cm::k_vectorm is one shared array rewritten at each energy, so the self-energy and
        // broadening must be taken from it before the loop moves on.
        mod_leaddispersion::setup_k_vectors(valley, energy, cm::k_vectorm);
        mod_cbr_core::getselfenergygetbroadening3(valley, cm::k_vectorm, at1(t.sigma, e), at1(t.gamma, e));
        mod_cbr_routine2::get_g0_reducedm(valley, energy, dim, eigenvalues, 1.0, at1(t.g0, e));
    }
}

// Combines the tables of one valley with its eigenstates into transmission, lead-resolved DOS and
// local DOS. The local DOS and DOS arrays hold this valley only and are overwritten by the next
// call; transmission has a valley index and keeps the others.
void solve_dyson_equation(int valley, int dim, std::span<const double> eigenvalues,
                          const array2<double>& eigenvectors, const reduced_tables& t, array3<double>& ldos,
                          array2<double>& dos, array4<double>& transmission) {
    const int ne = cc::num_energy_gridpoints, nl = cc::num_leads, ng = cm::devicegridpoints;
    const int nev = cc::eigenvectors_used(valley);
    // Runs over the full energy extent of the array, which may exceed ne, so that points not
    // computed below read as zero.
    for (int e = 1; e <= transmission.extent(4); ++e)
        for (int b = 1; b <= nl; ++b)
            for (int a = 1; a <= nl; ++a)
                transmission(valley, a, b, e) = 0.0;
    std::fill(dos.begin(), dos.end(), 0.0);
    allocate_cbr_mod::set_identitymatrixm(dim);
    // The products psi beta of a few consecutive energies share one pass
    // over the eigenvectors (ng x nev), which a product of one energy's
    // beta (nev x dim) alone would read anew at every energy: their betas
    // side by side, and their H = psi beta side by side.
    const int block = std::clamp(energies_per_product, 1, std::max(ne, 1));
    array2<double> beta({nev, dim}, 0.0), betas({nev, dim * block}, 0.0), hs({ng, dim * block}, 0.0);
    array2<cplx> g0c({dim, dim}, cplx{});
    array2<double> pair({nl, nl}, 0.0), local({ng, nl}, 0.0);
    std::vector<double> lead_dos(static_cast<std::size_t>(nl), 0.0);
    mod_cbr_core::core_work w;
    allocate_cbr_mod::allocatepsih0_v(nev, dim);
    // Fills the shared cm::psih0_v for this valley; it has to exist before the energy loop and is
    // released only after it.
    mod_cbr_routine::projecteigenvectors_to_reduced(valley, cm::psih0_v);
    double mass = 0.0;
    getparallelmass(valley, mass);

    const std::clock_t start = std::clock();
    // With ne = 10 and block = 4 the passes start at 1, 5 and 9 and hold 4, 4 and 2 energies. The
    // last one uses just the front part of betas and hs.
    for (int first = 1; first <= ne; first += block) {
        const int count = std::min(block, ne - first + 1);
        for (int b = 0; b < count; ++b) {
            mod_cbr_core::get_beta_matm(valley, cm::energygridv(first + b), eigenvalues, beta);
            std::copy(beta.begin(), beta.end(),
                      betas.begin() +
                          static_cast<std::ptrdiff_t>(b) * static_cast<std::ptrdiff_t>(beta.size()));
        }
        // Without states H stays zero.
        if (ng > 0 && dim > 0 && nev > 0)
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, ng, dim * count, nev, 1.0,
                        eigenvectors.data(), ng, betas.data(), nev, 0.0, hs.data(), ng);
        for (int b = 0; b < count; ++b) {
            const int e = first + b;
            const auto& g0 = at1(t.g0, e);
            const auto& sigma = at1(t.sigma, e);
            const auto& gamma = at1(t.gamma, e);
            mod_cbr_core::cbr_core_transmission(valley, dim, g0, sigma, gamma, 1, pair, w);
            for (int j = 1; j <= nl; ++j)
                for (int i = 1; i <= nl; ++i)
                    transmission(valley, i, j, e) = pair(i, j);
            std::transform(g0.begin(), g0.end(), g0c.begin(), [](double x) { return cplx(x, 0.0); });
            // Each energy owns dim consecutive columns of ng values in hs, so the product of
            // energy b starts b * dim * ng values in.
            const double* h = hs.data() + static_cast<std::ptrdiff_t>(b) * dim * ng;
            // Leaves its result in the work space w, from which the next call takes w.hg; the two
            // must stay together and in this order.
            mod_cbr_core::get_gr_full_parts(dim, ng, h, g0c, sigma, w);
            mod_cbr_core::calculate_ldos_parts(valley, ng, dim, w.hg, gamma, local, lead_dos);
            for (int l = 1; l <= nl; ++l) {
                for (int g = 1; g <= ng; ++g)
                    ldos(g, l, e) = local(g, l) * mass;
                dos(l, e) = at1(lead_dos, l);
            }
        }
    }
    allocate_cbr_mod::deallocatepsih0_v(nev);
    allocate_cbr_mod::deallocate_identitymatrixm();
    out::print({"Calculation of local DOS finished after ", seconds_since(start), " seconds."});
    for (int e = 1; e <= transmission.extent(4); ++e)
        for (int b = 1; b <= nl; ++b)
            for (int a = 1; a <= nl; ++a)
                transmission(valley, a, b, e) *= 4.0;
    for (double& v : dos)
        v *= 4.0;
}

// Runs the whole calculation for the current potential. Of the arrays renewed here, the leads'
// local DOS and DOS outlive the call as results, while projections, mode energies, eigenvalues and
// wave numbers are released at the end.
void cbr_routine_dgfet() {
    constexpr std::string_view routine = "CBR_routine_DGFET";
    const int nl = cc::num_leads, ne = cc::num_energy_gridpoints, ng = cm::devicegridpoints;
    int nev_max = 0;
    for (int v = 1; v <= 3; ++v)
        nev_max = std::max(nev_max, cc::eigenvectors_used(v));
    const int modes_max =
        std::max({leads::max_num_modes(1), leads::max_num_modes(2), leads::max_num_modes(3)});

    cm::hold(cm::k_vectorm, {nl, leads::max_contact_size}, routine, "k_vectorM");
    for (int l = 1; l <= nl; ++l) {
        auto& lead = cm::lead(l);
        // The sizes are the largest over the three valleys because one array serves them all; a
        // valley with fewer modes or states leaves the rest of its slice unused.
        cm::renew(lead.mode_projectionm(), {modes_max, nev_max, 3}, routine, "mode_projectionM");
        cm::renew(lead.mode_energym(), {lead.num_contact_points, 3}, routine, "mode_energyM");
        cm::renew(lead.ldosm(), {ng, ne, 1}, routine, "LDOSM");
        cm::renew(lead.dosm(), {3, ne}, routine, "DOSM");
    }
    std::vector<array2<double>> eigen_vectors(3);
    for (auto& a : eigen_vectors)
        cm::hold(a, {ng, nev_max}, routine, "eigen_vectors");
    cm::hold(cm::main_eigenvaluesm, {nev_max, 3}, routine, "main_eigenvaluesM");
    array3<double> localdos_totalm;
    array2<double> dos_m;
    cm::hold(localdos_totalm, {ng, nl, ne}, routine, "localDOS_totalM");
    cm::hold(dos_m, {nl, ne}, routine, "DOS_M");

    // A view of one valley's column, with no copy: the first index runs fastest, so the nev_max
    // eigenvalues of a valley lie side by side in memory.
    const auto eigenvalues = [](int v) {
        return std::span<double>(&cm::main_eigenvaluesm(1, v),
                                 static_cast<std::size_t>(cm::main_eigenvaluesm.extent(1)));
    };
    const auto lead_modes = [&](int v) {
        for (int l = 1; l <= nl; ++l)
            lead_routines::calc_lead_modes(l, v);
    };
    for (int v = 1; v <= 3; ++v) {
        out::print({"0. Obtain lead modes and k vectors in the leads"});
        for (int l = 1; l <= nl; ++l) {
            auto& lead = cm::lead(l);
            // This table has no valley index, unlike the projections and mode energies, so each
            // valley replaces the mode vectors of the one before.
            cm::renew(lead.mode_vectorm(), {lead.num_contact_points, lead.num_contact_points}, routine,
                      "mode_vectorM");
            out::print({"Calculate lead modes."});
            lead_routines::calc_lead_modes(l, v);
        }
        out::print({"1. Solve closed system eigenproblem: Diagonalize_H0"});
        diagonalize_h0(eigenvalues(v), at1(eigen_vectors, v), v);
        out::print({"Project eigenfunctions onto lead modes."});
        // Must follow the eigenproblem and the lead modes of the same valley, and must precede the
        // bound-state search, which reads the projections and then clears some of them.
        mod_cbr_routine2::projectstates_ontoleadmodes(v, at1(eigen_vectors, v));
        mod_cbr_routine::check_cutoffenergies(v);
        if (!sp::ignoreboundstatesl) {
            out::print({"Extract bound states"});
            extractboundstates(eigenvalues(v), at1(eigen_vectors, v), v, ca::bound_states,
                               ca::bound_state_energiesm, ca::num_bound_statesv);
        }
    }
    out::print({"Setup adaptive energy grid."});
    // Placed between the two valley loops because one grid serves all valleys: the first loop has
    // finished every valley's spectrum, and the second needs the same points throughout.
    mod_cbr_routine::setupadaptiveenergygrid(1, ne, cm::energygridv.flat(), cm::energygrid_de_v.flat());
    subroutines::writeenergygrid(ne, cm::energygridv.flat(), "EnergyGrid", cc::cbr_directoryc);

    for (int v = 1; v <= 3; ++v) {
        const int dim = leads::dim_matv(v);
        reduced_tables tables;
        tables.allocate(dim, ne);
        out::print({"Calculate lead modes."});
        // Taken again because the mode vectors left by the first loop are those of valley 3.
        lead_modes(v);
        out::print({"Setup reduced matrices."});
        setup_reduced_matrices(v, dim, eigenvalues(v), tables);
        out::print({"Solve Dyson equation."});
        solve_dyson_equation(v, dim, eigenvalues(v), at1(eigen_vectors, v), tables, localdos_totalm, dos_m,
                             cm::transmissionm);
        for (int l = 1; l <= nl; ++l) {
            auto& lead = cm::lead(l);
            auto& sum = lead.ldosm();
            // The local DOS is summed over the valleys, so it is cleared once at the first; the
            // DOS keeps a row per valley and is simply assigned.
            if (v == 1) std::fill(sum.begin(), sum.end(), 0.0);
            for (int e = 1; e <= ne; ++e)
                for (int g = 1; g <= ng; ++g)
                    sum(g, e, 1) += localdos_totalm(g, l, e);
            for (int e = 1; e <= ne; ++e)
                lead.dosm()(v, e) = dos_m(l, e);
        }
    }
    for (int l = 1; l <= nl; ++l) {
        cm::lead(l).mode_projectionm().deallocate();
        cm::lead(l).mode_energym().deallocate();
    }
    cm::main_eigenvaluesm.deallocate();
    cm::k_vectorm.deallocate();
}

} // namespace sq3::mod_cbr_routine_dgfet
