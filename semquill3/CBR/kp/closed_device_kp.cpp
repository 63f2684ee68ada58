/*
 * Builds the closed device's Hamiltonian from difference stars and lead boundary matrices,
 * diagonalises it and keeps the eigenvectors' values at the lead contacts, or reloads all of this
 * from a save file. Results go to module-wide arrays rather than to return values. Eigenvector
 * rows are numbered with the band running fastest within a grid point, and points are numbered
 * along y first; assembly, projection and plotting all depend on this. The grid constants, the
 * leads' contact maps and, for "neu", their boundary matrices must be set beforehand.
 */
#include "CBR/kp/closed_device_kp.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/grid_conversion.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"

#include <algorithm>
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace sq3::cbr_kp::cbr_method {

namespace {

using cplx = std::complex<double>;
namespace cc = control_cbr;
namespace cm = cbr_mod;

// Column a of the first two indices of main_eigenvectors_cm (dim entries).
cplx* eigenvector(int a) {
    // The column is contiguous, so band b at point g sits at zero-based offset (g - 1) * num_bands
    // + b - 1. The pointer holds only as long as the array is not reallocated.
    return &cm::main_eigenvectors_cm(1, a, 1);
}

// Copies the eigenvector rows that belong to contact points into two layouts. Each lead's own
// matrix has the state as first index and keeps all dim states; psim has the state as second
// index, stacks the contacts of all leads and keeps just the max_num_ev states used.
void contact_projections(int dim) {
    const int nb = constants::num_bands, nev = constants::max_num_ev;
    // First psim row of the current contact point. It runs on from lead to lead: with four bands
    // and 21 contact points, lead 1 fills rows 1 to 84 and lead 2 starts at 85. The row count
    // dim_mat must cover the contacts of all leads.
    int r = 1;
    for (int l = 1; l <= cc::num_leads; ++l) {
        const auto& lead = cm::lead(l);
        auto& proj = at1(leads_kp::lead_data, l).contact_eigenvectorsm;
        for (int k = 1; k <= lead.num_contact_points; ++k) {
            const int g = lead.contact_to_gridv()(k);
            for (int b = 1; b <= nb; ++b) {
                // For example, point 3 and band 2 of four give row (3 - 1) * 4 + 2 = 10.
                const int row = (g - 1) * nb + b;
                for (int a = 1; a <= dim; ++a)
                    proj(a, (k - 1) * nb + b) = cm::main_eigenvectors_cm(row, a, 1);
                for (int a = 1; a <= nev; ++a)
                    matrices::psim(r + b - 1, a) = cm::main_eigenvectors_cm(row, a, 1);
            }
            r += nb;
        }
    }
}

std::size_t bytes_of(const auto& a, std::size_t item) {
    return a.size() * item;
}

// The order of the records is the file format: contact matrices lead by lead, psim, eigenvalues,
// eigenvectors. read_states must be changed along with it. A complex entry counts as 16 bytes.
void save_states(const std::string& name) {
    raw_records::record_writer w(name, "diagonalize_h0_2d");
    for (int l = 1; l <= cc::num_leads; ++l) {
        const auto& p = at1(leads_kp::lead_data, l).contact_eigenvectorsm;
        w.begin(bytes_of(p, 16));
        w.put_complexes(p.flat());
        w.end();
    }
    w.begin(bytes_of(matrices::psim, 16));
    w.put_complexes(matrices::psim.flat());
    w.end();
    w.reals_record(cm::main_eigenvaluesm.flat());
    w.begin(bytes_of(cm::main_eigenvectors_cm, 16));
    w.put_complexes(cm::main_eigenvectors_cm.flat());
    w.end();
}

// Takes the record sizes from the arrays as they are now allocated, so every target needs its
// final shape before the call. A file that cannot be opened stops the run.
void read_states(const std::string& name) {
    raw_records::record_reader r(name, "diagonalize_h0_2d", [&] {
        out::print({"unable to open file: " + name});
        stop();
    });
    for (int l = 1; l <= cc::num_leads; ++l) {
        auto& p = at1(leads_kp::lead_data, l).contact_eigenvectorsm;
        r.begin("contact eigenvectors of lead " + std::to_string(l), bytes_of(p, 16));
        r.get_complexes(p.flat());
        r.end();
    }
    r.begin("psiM", bytes_of(matrices::psim, 16));
    r.get_complexes(matrices::psim.flat());
    r.end();
    r.reals_record("main_eigenvaluesM", cm::main_eigenvaluesm.flat());
    r.begin("main_eigenvectors_cM", bytes_of(cm::main_eigenvectors_cm, 16));
    r.get_complexes(cm::main_eigenvectors_cm.flat());
    r.end();
}

// The carrier decides which output limit applies; a carrier other than "el" or "hl" gives no
// plots.
void plots() {
    const std::string charge(fortran_text::trim(cc::cbr_chargec));
    if (charge == "el")
        plotwavefunctions(control_output::kp_cb_max_ev_out);
    else if (charge == "hl")
        plotwavefunctions(control_output::kp_vb_max_ev_out);
}

} // namespace

void printeigenvalueinfo() {
    const std::string stars = " " + std::string(54, '*');
    const int m = constants::max_num_ev;
    out::line(stars);
    out::write("(A,I7)", {" number of eigenstates used in CBR = ", m});
    out::write("(A,I7)", {" number of all eigenstates         = ", cm::main_eigenvaluesm.extent(1)});
    // With no states in use there is no entry m to read, so 0.0 is printed instead.
    out::write("(A,EN22.9,A)", {" energy of highest eigenvalue used = ",
                                m >= 1 ? cm::main_eigenvaluesm(m, 1) : 0.0, " [eV]"});
    out::line(stars);
}

void plotwavefunctions(int count) {
    const int nx = constants::nx, ny = constants::ny, nb = constants::num_bands;
    // Limits the request to the eigenvectors present; before any have been allocated the count is
    // 0 and the routine returns without output.
    const int states =
        std::min(count, cm::main_eigenvectors_cm.allocated() ? cm::main_eigenvectors_cm.extent(2) : 0);
    if (states < 1) return;
    const double d = constants::delta_x;
    array2<double> p({nx, ny});
    for (int a = 1; a <= states; ++a) {
        const cplx* v = eigenvector(a);
        for (int ix = 1; ix <= nx; ++ix)
            for (int iy = 1; iy <= ny; ++iy) {
                // Must be the numbering used when the Hamiltonian was assembled, or densities land
                // on the wrong points. With ny = 21, point (2, 3) has index 3 + 21 * 1 = 24.
                const int g = grid_conversion::convert_xy_to_i(ix, iy, nx, ny, "y_row");
                double sum = 0.0;
                for (int b = 1; b <= nb; ++b)
                    sum += std::norm(v[(g - 1) * nb + b - 1]);
                // The sum over the bands is the weight of one grid cell. The spacing is in
                // Angstrom and 1e-16 converts its square to cm^2, so 5 Angstrom gives a cell of
                // 2.5e-15 cm^2.
                p(ix, iy) = sum / (d * d * 1e-16);
            }
        device_setup_routines_cbr::output2ddata(nx, ny, d, d, p, cc::cbr_directoryc,
                                                "psi_squared_kp_ev" + zero_padded_integer::int_to_char999(a));
    }
}

void diagonalize_h0_2d(int size_of_hamiltonian, const array2<double>& pot_xym) {
    magnetic_functions::warn_field_not_entered(
        "diagonalize_H0_2D", "the k.p states of the contact block reduction's closed device, whose "
                             "assembly takes no Peierls phases");
    const int dim = size_of_hamiltonian, nb = constants::num_bands, nx = constants::nx, ny = constants::ny;
    const int n = cm::devicegridpoints, nev = constants::max_num_ev;
    const std::string save_name = std::string(fortran_text::trim(cc::cbr_directoryc)) + "save_2D_kp" + ".raw";
    // A second run of the mode replaces the states of the first.
    matrices::psim.allocate({cc::dim_mat, nev});
    matrices::densitymatrixm.allocate({nev, nev});
    // The solver branch overwrites just the converged entries, so the rest of the spectrum reads
    // as 0.
    cm::main_eigenvaluesm.fill(0.0);

    // The file already holds the contact projections, so this branch needs neither the Hamiltonian
    // nor contact_projections. The eigenvector array is allocated first because the reader derives
    // its record size from it.
    if (cc::read_in_cbr_statesl) {
        cm::main_eigenvectors_cm.allocate({dim, dim, 1});
        read_states(save_name);
        printeigenvalueinfo();
        plots();
        return;
    }

    // The product is formed in 64 bits. A 41 x 41 grid with four bands needs 1681 * 1681 * 16 =
    // 45,212,176 complex entries.
    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(n) * n * nb * nb, "COMPLEX",
                                          "Allocate Hamiltonian matrix (4D):");
    array4<cplx> hamiltonian_4d({n, n, nb, nb});
    std::array<int, 9> neighbours{};
    array3<cplx> blocks({9, nb, nb});
    for (int ix = 1; ix <= nx; ++ix)
        for (int iy = 1; iy <= ny; ++iy) {
            matrices::setup_diff_star(ix, iy, nx, ny, neighbours, blocks, pot_xym, "y_row");
            const int p = grid_conversion::convert_xy_to_i(ix, iy, nx, ny, "y_row");
            for (int s = 1; s <= 9; ++s) {
                const int q = at1(neighbours, s);
                // Index 0 marks a star position without a grid point; it has no column in the
                // matrix.
                if (q == 0) continue;
                for (int bp = 1; bp <= nb; ++bp)
                    for (int b = 1; b <= nb; ++b)
                        hamiltonian_4d(p, q, b, bp) = blocks(s, b, bp);
            }
        }
    const std::string bc(fortran_text::trim(constants::boundary_conditionsc));
    if (bc == "neu") {
        // Has to follow the assembly above, which assigns its blocks and would overwrite these
        // additions. Only the block coupling a contact point to itself is added, not those between
        // different contact points. A point shared by two leads receives both contributions, and
        // "dir" leaves the matrix as assembled.
        for (int l = 1; l <= cc::num_leads; ++l) {
            const auto& lead = cm::lead(l);
            const auto& bm = at1(leads_kp::lead_data, l).boundary_matrixm;
            for (int k = 1; k <= lead.num_contact_points; ++k) {
                const int g = lead.contact_to_gridv()(k);
                for (int bp = 1; bp <= nb; ++bp)
                    for (int b = 1; b <= nb; ++b)
                        hamiltonian_4d(g, g, b, bp) += bm((k - 1) * nb + b, (k - 1) * nb + bp);
            }
        }
    } else if (bc != "dir") {
        stop("wrong parameter boundary_conditionsC: must be either 'neu', or 'dir'");
    }

    memorymanagement::printrequiredmemory(static_cast<std::int64_t>(dim) * dim, "COMPLEX",
                                          "Allocate Hamiltonian matrix:");
    array2<cplx> hamiltonianmatrixm({dim, dim});
    // Flattens point and band pairs into the single row index used for the eigenvectors; the
    // four-index array is then released before the solver needs its own memory.
    matrices::convert4darraysto2darray(n, nb, hamiltonian_4d, hamiltonianmatrixm);
    hamiltonian_4d.deallocate();

    const int dimension = module_common_masks::domain_dimension;
    const std::string discretization = getcontrols::getkpdiscretization(dimension);
    const std::string solver(fortran_text::trim(getcontrols::getkpeigenvaluesolver(dimension)));
    out::write("(A,A,A,A)",
               {"  schroedinger-kp-discretization = ", std::string(fortran_text::trim(discretization)),
                ", schroedinger-kp-ev-solv        = ", solver});
    // FEASTd is asked for max_num_ev states by energy, while the two LAPACK choices are asked for
    // the full spectrum. Other solver names stop the run.
    std::string interval;
    int asked = 0;
    if (solver == "FEASTd") {
        interval = "energy";
        asked = nev;
    } else if (solver == "LAPACK-ZHEEVX" || solver == "lapack") {
        interval = "default";
        asked = dim;
    } else {
        out::print({solver + " not tested yet for k.p CBR."});
        stop();
    }
    out::write("(A,I15)", {" dimension of matrix to be diagonalized = ", dim});
    // The solver writes into a square matrix; the run-wide three-index copy
    // is made after the Hamiltonian is released, so at most two dense
    // matrices of this order are held at once.
    std::vector<double> eigenvalues(static_cast<std::size_t>(dim)), residuals(static_cast<std::size_t>(dim));
    int converged = 0;
    {
        array2<cplx> vectors({dim, dim});
        mod_sg_1d::geteigenvectorsstandard(
            dim, asked, "top", solver, discretization, true, control_numeric::debugl, cc::e_min, cc::e_max, 1,
            dim, interval, hamiltonianmatrixm, residuals, 1, converged, eigenvalues, vectors, nullptr,
            {"'E-min' / 'E-max' of $CBR-current", "'schroedinger-kp-ev-solv'", nullptr, [] {
                 return mod_sg_1d::window_entries_place("$CBR-current", "E-min", "E-max", cc::e_min,
                                                        cc::e_max);
             }});
        hamiltonianmatrixm.deallocate();
        cm::main_eigenvectors_cm.allocate({dim, dim, 1});
        // A flat copy is enough: the target's third extent is 1, so both arrays hold dim * dim
        // entries in the same order.
        std::copy(vectors.begin(), vectors.end(), cm::main_eigenvectors_cm.begin());
    }
    out::print({"NumberOfConvergedEvals = ", converged});
    for (int i = 1; i <= converged; ++i)
        cm::main_eigenvaluesm(i, 1) = at1(eigenvalues, i);
    out::print({" eigenvalues: [eV]"});
    std::string list;
    for (int i = 1; i <= converged; ++i)
        list.append(" ").append(fortran_format::free_real(at1(eigenvalues, i)));
    out::print({list});
    printeigenvalueinfo();
    // The projections read the eigenvectors just copied, and the save file stores those
    // projections, so this order must be kept.
    contact_projections(dim);
    save_states(save_name);
    plots();
}

} // namespace sq3::cbr_kp::cbr_method
