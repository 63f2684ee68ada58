/*
 * For a given energy, computes the states of each lead and reduces them to the self-energy matrix
 * of that lead. The eigenvectors are given group velocities, sorted into four classes (forward
 * propagating, forward evanescent, backward propagating, backward evanescent) and stacked as
 * columns of the D matrices, whose inverses then enter sigma. This order is fixed, since each step
 * reads the result of the one before. Results stay in the lead_data record of the lead and are
 * overwritten at the next energy.
 */
#include "CBR/kp/lead_states_kp.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/kp/complex_bandstructure_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_files.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "CBR/lead_modes.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "common/directoryfileexist.hpp"

#include <cblas.h>

#include <cstdio>

#include <string>
#include <vector>

namespace sq3::cbr_kp::complex_bandstructure {

namespace {

// Serves both as the limit below which Im k counts as zero and as the slack around zero velocity.
constexpr double im_tolerance = 1e-13;
// Number of k columns in a dispersion line, the same for every lead.
constexpr int dispersion_width = 20;

// The array order is forward propagating, forward evanescent, backward propagating, backward
// evanescent; the printout groups the propagating counts first.
void print_counts(const std::array<int, 4>& n) {
    out::print({"propagating states  (forward) = ", n[0]});
    out::print({"propagating states (backward) = ", n[2]});
    out::print({" evanescent states  (forward) = ", n[1]});
    out::print({" evanescent states (backward) = ", n[3]});
}

// Returns the line without a line break, because append_line adds one.
std::string e14_line(const std::vector<double>& values) {
    std::string line;
    for (double v : values) {
        line += ' ';
        line += fortran_format::format_e(v, 14, 6);
    }
    return line;
}

} // namespace

// Evaluates dE/dk from the coupling between neighbouring slices. A band E = a + 2 Re(M exp(i k
// dx)) has the slope -2 dx Im(M exp(i k dx)), where M is the expectation value of m in psi. For M
// = -w and k dx = pi/2 this is +2 dx w, a forward state.
double groupvelocity(int n, cplx k, const cplx* psi, const array2<cplx>& m) {
    const double dx = constants::delta_x;
    // The electron mass cancels between hbar/(2 m) and hbar^2/(2 m), which leaves 1/hbar, the
    // factor from dE/dk to a velocity; 1e-10 converts the Angstrom.
    const double p = mod_physical_constants::reduced_planck_constant /
                     (2.0 * mod_physical_constants::electron_mass) / derived_constants::h2b2m_evaa2 / 1e-10;
    cplx psi_m_psi{};
    double norm = 0.0;
    for (int i = 1; i <= n; ++i) {
        cplx mpsi{};
        // psi is a plain pointer counted from 0, the matrix counts from 1. The n values must be
        // contiguous.
        for (int j = 1; j <= n; ++j)
            mpsi += m(i, j) * psi[j - 1];
        psi_m_psi += std::conj(psi[i - 1]) * mpsi;
        norm += std::norm(psi[i - 1]);
    }
    const double im = (psi_m_psi * std::exp(cplx{0.0, 1.0} * k * dx)).imag();
    // Dividing by the norm makes the result independent of the scaling of psi, which must not be
    // the zero vector.
    return -(im / norm * 2.0 * dx * p);
}

void get_group_velocity(int dim, int t, const array2<cplx>& eigenvectorsm, const array1<cplx>& k_complexv,
                        const array2<cplx>& vg_coupling_matrixm, array1<double>& group_velocitiesv) {
    // The pointer to the top of column j passes rows 1 .. t, the part of the eigenvector on one
    // slice. Velocities are computed for decaying states too, but the sorting uses them only for
    // real k.
    for (int j = 1; j <= dim; ++j)
        group_velocitiesv(j) = groupvelocity(t, k_complexv(j), &eigenvectorsm(1, j), vg_coupling_matrixm);
}

// Assigns every state to one class, logs the counts and orders each class. Row c of sorted_statesm
// then holds state numbers and row c of k_vectorsm the matching wave vectors, with zeros after the
// last state.
void sort_k_vectors(int lead, int dim, int t, const array1<cplx>& k_complexv,
                    const array1<double>& group_velocitiesv, double energy, array2<int>& sorted_statesm,
                    array2<cplx>& k_vectorsm, std::array<int, 4>& num_statesv) {
    sorted_statesm.fill(0);
    k_vectorsm.fill(cplx{});
    num_statesv = {};
    array2<int> classes({4, dim}, 0);
    for (int j = 1; j <= dim; ++j) {
        const cplx k = k_complexv(j);
        int c = 0;
        // A real k does not tell the direction of travel, so the sign of the group velocity
        // decides. Velocity 0 lies above -1e-13 and counts as forward.
        if (std::abs(k.imag()) < im_tolerance)
            c = group_velocitiesv(j) > -im_tolerance ? 1 : 3;
        else
            c = k.imag() > -im_tolerance ? 2 : 4;
        // The count is raised first and then serves as the slot, so each class lists its states in
        // the order of the eigensolver.
        ++at1(num_statesv, c);
        classes(c, at1(num_statesv, c)) = j;
    }
    const int debug = system_specific_module::debuglevel;
    if (debug == 3)
        out::print({"num_statesV = ", num_statesv[0], num_statesv[1], num_statesv[2], num_statesv[3]});
    if (debug > 3) print_counts(num_statesv);

    const std::string counts_file = std::string(fortran_text::trim(control_cbr::cbr_directoryc)) +
                                    std::string(fortran_text::trim(constants::labelstatesc)) + ".dat";
    // Written before the check below, so the counts are on file even for an energy at which the
    // run stops.
    common_routines::append_line(counts_file,
                                 fortran_format::free_format({energy, num_statesv[0], num_statesv[1],
                                                              num_statesv[2], num_statesv[3]}));

    // k_vectorsm has only t columns, so a class with more than t states must be caught before the
    // sorted lists are filled.
    if (num_statesv[0] > t || num_statesv[1] > t || num_statesv[2] > t || num_statesv[3] > t) {
        out::line(" Error sort_k_vectors: Incorrect number of sorted states: ANY(num_statesV > dim / 2).");
        out::print({"dim              = ", dim});
        out::print({"dim / 2          = ", t});
        out::print({"num_statesV      = ", num_statesv[0], num_statesv[1], num_statesv[2], num_statesv[3]});
        print_counts(num_statesv);
        out::print({"lead             = ", lead});
        std::string ks = "k wavevectors    = ", vs = "group velocities = ";
        for (int j = 1; j <= dim; ++j) {
            ks.append(" (").append(fortran_format::free_real(k_complexv(j).real())).append(",");
            ks.append(fortran_format::free_real(k_complexv(j).imag())).append(")");
            vs.append(" ").append(fortran_format::free_real(group_velocitiesv(j)));
        }
        out::print({ks});
        out::print({vs});
        stop();
    }

    // Each class in decreasing order of Re k + Im k; a strict comparison
    // keeps equal keys in the order of their state numbers.
    std::vector<double> key(static_cast<std::size_t>(dim));
    std::vector<char> taken(static_cast<std::size_t>(dim));
    // Repeatedly picks the largest key not yet taken. Keys 0.1, 0.3, 0.3 give the order 2, 3, 1.
    for (int c = 1; c <= 4; ++c) {
        const int n = at1(num_statesv, c);
        for (int m = 1; m <= n; ++m) {
            const cplx k = k_complexv(classes(c, m));
            at1(key, m) = k.real() + k.imag();
            at1(taken, m) = 0;
        }
        for (int next = 1; next <= n; ++next) {
            int best = 0;
            for (int m = 1; m <= n; ++m)
                if (!at1(taken, m) && (best == 0 || at1(key, m) > at1(key, best))) best = m;
            at1(taken, best) = 1;
            sorted_statesm(c, next) = classes(c, best);
        }
        // Keeps column m of k_vectorsm in step with sorted_statesm, so that a wave vector and its
        // eigenvector share the same m.
        for (int m = 1; m <= n; ++m)
            k_vectorsm(c, m) = k_complexv(sorted_statesm(c, m));
    }
}

// Splits the sorted eigenvectors by direction and slice: D1 and D3 hold the forward states on the
// first and second slice, D2 and D4 the backward states on the same slices.
void get_d_matrices(int dim, int t, const std::array<int, 4>& num_statesv, const array2<int>& sorted_statesm,
                    const array2<cplx>& eigenvectorsm, array3<cplx>& d_matricesm) {
    (void)dim;
    d_matricesm.fill(cplx{});
    // Each D matrix is t x t with one state per column, so exactly t forward and t backward states
    // are required.
    if (num_statesv[0] + num_statesv[1] != t || num_statesv[2] + num_statesv[3] != t)
        stop("wrong number of states in subroutine 'get_D_matrices'");
    int forward = 0, backward = 0;
    // The column counters run on from the propagating to the evanescent class. With counts 4 and 8
    // for t = 12, the forward propagating states take columns 1 .. 4 and the evanescent ones 5 ..
    // 12; get_group_velocity2 relies on the propagating states coming first.
    for (int c = 1; c <= 4; ++c) {
        const bool fwd = c <= 2;
        int& column = fwd ? forward : backward;
        const int upper = fwd ? 1 : 2, lower = fwd ? 3 : 4;
        for (int p = 1; p <= at1(num_statesv, c) / 2; ++p)
            for (int s : {sorted_statesm(c, 2 * p - 1), sorted_statesm(c, 2 * p)}) {
                ++column;
                for (int i = 1; i <= t; ++i) {
                    d_matricesm(upper, i, column) = eigenvectorsm(i, s);
                    d_matricesm(lower, i, column) = eigenvectorsm(t + i, s);
                }
            }
    }
}

void get_inverse_d_matrices(int t, const array3<cplx>& d_matricesm, array3<cplx>& inverse_d_matricesm,
                            int& failure_flag) {
    failure_flag = 0;
    // The identity matrix is shared state of another module, so it is set to order t before the
    // loop and released after it.
    allocate_cbr_mod::set_identitymatrixm(t);
    array2<cplx> a({t, t}), b({t, t});
    std::vector<int> pivots;
    for (int s = 1; s <= 4; ++s) {
        // The selector s is the first, fastest index, so one D matrix is not contiguous in memory
        // and has to be copied out.
        for (int j = 1; j <= t; ++j)
            for (int i = 1; i <= t; ++i)
                a(i, j) = d_matricesm(s, i, j);
        mod_cbr_core::getinverseofmatrix(t, a, b, failure_flag, pivots);
        // Leaves by break, not return, so that the identity matrix is still released. The inverses
        // from s onward are not written in this call.
        if (failure_flag != 0) {
            out::print({"Error get_inverse_D_matrices: Inversion of matrix failed."});
            break;
        }
        for (int j = 1; j <= t; ++j)
            for (int i = 1; i <= t; ++i)
                inverse_d_matricesm(s, i, j) = b(i, j);
    }
    allocate_cbr_mod::deallocate_identitymatrixm();
}

// Forms sigma = coupling * D_b * D_a^-1. The product D_b D_a^-1 carries amplitudes from one slice
// to its neighbour using only the states of one direction, and the coupling matrix then acts on
// the result.
void get_sigma(int t, int lead, const array2<cplx>& coupling_matrixm, const array3<cplx>& d_matricesm,
               const array3<cplx>& inverse_d_matricesm, array2<cplx>& sigmam) {
    const int f = leads_kp::low_contact_edge(lead, 1);
    int position = 0, far_edge = 0;
    // The edge is identified by the index across the contact line: y for a lead along x, x for a
    // lead along y.
    if (f == 0) {
        position = leads_kp::low_contact_edge(lead, 3);
        far_edge = constants::ny;
    } else if (f == 1) {
        position = leads_kp::low_contact_edge(lead, 2);
        far_edge = constants::nx;
    } else {
        stop("Error in 'get_sigma': check definition of leads!");
    }
    int b = 0, a = 0;
    // A lead at index 1 uses the backward states, D2 D4^-1, from second to first slice. A lead at
    // the far edge uses the forward states, D3 D1^-1, from first to second slice. A lead inside
    // the grid has no such direction and stops the run.
    if (position == 1) {
        b = 2;
        a = 4;
    } else if (position == far_edge) {
        b = 3;
        a = 1;
    } else {
        stop("Error in 'get_sigma': check definition of leads!");
    }
    array2<cplx> db({t, t}), ea({t, t}), product({t, t});
    for (int j = 1; j <= t; ++j)
        for (int i = 1; i <= t; ++i) {
            db(i, j) = d_matricesm(b, i, j);
            ea(i, j) = inverse_d_matricesm(a, i, j);
        }
    const cplx one{1.0, 0.0}, zero{};
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, t, t, t, &one, db.data(), t, ea.data(), t, &zero,
                product.data(), t);
    // The factor zero makes the product replace the sigma of the previous energy instead of adding
    // to it.
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, t, t, t, &one, coupling_matrixm.data(), t,
                product.data(), t, &zero, sigmam.data(), t);
}

// Repeats the velocity calculation for the forward propagating states, now in sorted order. It
// takes the vectors from D1 in lead_data, so get_d_matrices must have filled them for this lead
// and energy.
void get_group_velocity2(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<cplx>& k_vectorsm, const array2<cplx>& vg_coupling_matrixm,
                         array2<double>& group_velocitym) {
    const auto& d = at1(leads_kp::lead_data, lead).d_matricesm;
    std::vector<cplx> column(static_cast<std::size_t>(t));
    // Only row 1 is set by this routine; places beyond the number of propagating states hold 0.
    for (int m = 1; m <= t; ++m)
        group_velocitym(1, m) = 0.0;
    for (int m = 1; m <= num_statesv[0]; ++m) {
        // Elements of one D column are four apart in memory, while groupvelocity needs them
        // contiguous.
        for (int i = 1; i <= t; ++i)
            at1(column, i) = d(1, i, m);
        group_velocitym(1, m) = groupvelocity(t, k_vectorsm(1, m), column.data(), vg_coupling_matrixm);
    }
}

void output_k_dispersion(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<cplx>& k_vectorsm, double energy) {
    // Every line has 21 numbers, the energy and 20 places for k; places without a state stay 0, so
    // the columns line up over all energies.
    std::vector<double> values(1 + dispersion_width, 0.0);
    values[0] = energy;
    // More forward propagating states than places: the first ones fill the line.
    const int shown = std::min({num_statesv[0], dispersion_width, t});
    // Only the real part is written, since propagating states have |Im k| below im_tolerance.
    for (int m = 1; m <= shown; ++m)
        at1(values, 1 + m) = k_vectorsm(1, m).real();
    common_routines::append_line(
        common_routines::getfilename(lead, control_cbr::cbr_directoryc, constants::labeldispersionc),
        e14_line(values));
}

void outputgroupvelocity(int lead, int t, const std::array<int, 4>& num_statesv,
                         const array2<double>& group_velocitym, double energy) {
    // The line length follows the lead here: 15 contact points give t = 60 and 61 numbers.
    std::vector<double> values(static_cast<std::size_t>(1 + t), 0.0);
    values[0] = energy;
    for (int m = 1; m <= std::min(num_statesv[0], t); ++m)
        at1(values, 1 + m) = group_velocitym(1, m);
    common_routines::append_line(
        common_routines::getfilename(lead, control_cbr::cbr_directoryc, constants::labelgroupvelocityc),
        e14_line(values));
}

// Writes the weight of each mode on each of the n points, one line per point and one column per
// mode. modes needs 4 n rows and 2 count columns, the forward modes first and the backward modes
// after them.
void watch_eigenmodes(int n, int number, const array2<cplx>& modes, int count) {
    const std::string dir(fortran_text::trim(control_cbr::cbr_directoryc));
    for (int half = 0; half < 2; ++half) {
        const std::string name =
            dir + (half == 0 ? "fwd_" : "bwd_") + zero_padded_integer::int_to_char999(number);
        std::vector<double> values(static_cast<std::size_t>(count));
        std::string text;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= count; ++j) {
                double w = 0.0;
                // Sums |psi|^2 over the four bands of point i, so phases between bands are lost.
                for (int b = 1; b <= 4; ++b)
                    w += std::norm(modes(4 * (i - 1) + b, half * count + j));
                at1(values, j) = w;
            }
            text += e14_line(values);
            // The last line gets its line break from append_line.
            if (i < n) text += '\n';
        }
        // append_line adds to an existing file, so an earlier file of this name has to go first.
        std::remove(directoryfileexist::native_path(name).c_str());
        common_routines::append_line(name, text);
    }
}

// Runs the whole chain for one energy, lead after lead. energy_width goes to the eigensolver stage
// as the step for its retries.
void get_complex_bandstructure2d(double energy, double energy_width, int output_flag, int& failure_flag) {
    failure_flag = 0;
    for (int lead = 1; lead <= control_cbr::num_leads; ++lead) {
        const int nc = cbr_mod::lead(lead).num_contact_points;
        const int t = constants::num_bands * nc, dim = 2 * t;
        auto& data = at1(leads_kp::lead_data, lead);
        array1<double> potentialenergyv({nc});
        mod_lead_modes::getpotentialforlead(lead, 1, potentialenergyv.flat());
        array1<cplx> k_complexv({dim}), bloch_factorsv({dim});
        array2<cplx> left_eigenvectorsm({dim, dim}), eigenvectorsm({dim, dim});
        array2<cplx> coupling_matrixm({t, t}), vg_coupling_matrixm({t, t});
        // The boundary matrix is written straight into the lead record, while the other results
        // are local and last only for this lead.
        solve_lead_hamiltonian(lead, nc, t, potentialenergyv, energy, energy_width, k_complexv,
                               left_eigenvectorsm, eigenvectorsm, bloch_factorsv, coupling_matrixm,
                               vg_coupling_matrixm, data.boundary_matrixm);
        array1<double> group_velocitiesv({dim});
        get_group_velocity(dim, t, eigenvectorsm, k_complexv, vg_coupling_matrixm, group_velocitiesv);
        array2<int> sorted_statesm({4, dim});
        array2<cplx> k_vectorsm({4, t});
        sort_k_vectors(lead, dim, t, k_complexv, group_velocitiesv, energy, sorted_statesm, k_vectorsm,
                       data.num_statesv);
        get_d_matrices(dim, t, data.num_statesv, sorted_statesm, eigenvectorsm, data.d_matricesm);
        // Both output lines are written before the inversion, so they are on file even if it
        // fails.
        if (output_flag != 0) output_k_dispersion(lead, t, data.num_statesv, k_vectorsm, energy);
        array2<double> group_velocitym({4, t});
        get_group_velocity2(lead, t, data.num_statesv, k_vectorsm, vg_coupling_matrixm, group_velocitym);
        if (output_flag != 0) outputgroupvelocity(lead, t, data.num_statesv, group_velocitym, energy);
        get_inverse_d_matrices(t, data.d_matricesm, data.inverse_d_matricesm, failure_flag);
        // Ends at the first lead that fails: its sigma and all results of the later leads remain
        // those of an earlier call.
        if (failure_flag != 0) return;
        get_sigma(t, lead, coupling_matrixm, data.d_matricesm, data.inverse_d_matricesm, data.sigmam);
    }
}

} // namespace sq3::cbr_kp::complex_bandstructure
