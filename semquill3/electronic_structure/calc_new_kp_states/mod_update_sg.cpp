/*
 * Solves the single-band Schroedinger equations of one cluster and carrier. For each equation
 * update_sg tabulates the band edge on the cluster's grid, solves the degeneracy entries and their
 * superlattice vectors in turn, stores eigenvalues and wave functions, and reduces the separation
 * edges to one energy. The work arrays live in thread-local storage between calls, and the matrix
 * tables are rebuilt with id 0 for the solves and left with id 1 for the k.p update. The two
 * k-vector functions serve the k.p update as well, which calls them from its threads, so they must
 * not write to the stores.
 */
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/separation_model/mod_determine_edge_qm.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "output/control_output.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_update_sg {

namespace {

namespace sf = structure_functions;

// Re-creates the three matrix tables with the ids first .. last (the real
// table only when `real` is set).
void recreate_tables(int first, int last, bool real) {
    // Freeing comes first and only where a table exists, so the function also works before
    // anything has been allocated.
    if (linkedlist_matrixelements::linkedlistv.allocated()) linkedlist_matrixelements::deallocatelinkedlist();
    linkedlist_matrixelements::allocatelinkedlist(first, last);
    if (sparse_matrix::sparsev.allocated()) sparse_matrix::deallocatesparse();
    sparse_matrix::allocatesparse(first, last);
    // With real unset the real table is left as it stands, neither freed nor renumbered.
    if (!real) return;
    if (sparse_matrix_real::sparsev.allocated()) sparse_matrix_real::deallocatesparse_real();
    sparse_matrix_real::allocatesparse_real(first, last);
}

void progress_line(int num_sg, int deg, int K, int num_k, const k_vector& k, int dim) {
    if (!superlattice::superlatticel()) {
        out::write("(A,I2,A,I2,A)", {" Solving single-band Schroedinger equation for num_sg = ", num_sg,
                                     ", num_deg = ", deg, "."});
        return;
    }
    // Only as many components are printed as the device has simulated directions, since in
    // single-band solves a K vector has components along confined axes only.
    out::write("(A,I2,A,I2,A,I5,A,I5,A)",
               {" Solving single-band Schroedinger equation for superlattice for num_sg = ", num_sg,
                ", num_deg = ", deg, " (", K, " of ", num_k, ")."});
    out::write("(A,EN18.6,A)", {"   K_x = ", k.kx, " [1/Angstrom]"});
    if (dim >= 2) out::write("(A,EN18.6,A)", {"   K_y = ", k.ky, " [1/Angstrom]"});
    if (dim == 3) out::write("(A,EN18.6,A)", {"   K_z = ", k.kz, " [1/Angstrom]"});
}

// The arrays of an update, kept from one update to the next in one
// dimension (every quantum iteration solves the same sizes, so no update
// pays for fresh pages) and released after each update in two and three
// dimensions, whose arrays are large.
struct update_storage {
    // One row per octant (2^dim) and one column per grid point of the cluster.
    array2<double> bandedgepotentialm;
    std::vector<double> separationv, eigenvaluesv;
    farray<std::complex<double>, 2> eigenfunctionsm;
    // Used only for real states in one dimension without box integration; the other paths solve
    // into the complex array.
    farray<double, 2> real_eigenfunctionsm;
};
// Each thread gets its own set, created at its first call and kept until the thread ends, so
// updates on different threads cannot overwrite each other's arrays.
update_storage& storage() {
    static thread_local update_storage s;
    return s;
}

} // namespace

// Tabulates the potential energy of the carrier's band edge around every grid point, one row per
// octant. Octants outside the cluster receive a value derived from the inside ones, so that
// material beyond the cluster boundary does not enter the separation edge.
void prepare_det_edge(std::string_view chargec, int num_qc, int num_grid, int num_sg,
                      std::span<const double> phiv, array2<double>& bandedgepotentialm) {
    namespace pd = physical_data;
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const bool electrons = chargec == "el";
    // Dividing by the magnitude of the charge brings the stored edges to eV, from which the
    // potential in V is subtracted directly. An edge of 1.5 eV at 0.2 V gives 1.3 eV, for
    // electrons and holes alike.
    const double q = std::abs(mod_physical_constants::electron_charge);
    bandedgepotentialm.fill(0.0);
    std::array<int, 8> addresses{};
    std::array<double, 8> energies{}, volumes{};
    std::array<bool, 8> inside{};
    extract_sg_parameters::octant_energies_1d energies_1d(num_qc, num_sg, chargec, phiv);
    for (int i = 1; i <= num_grid; ++i) {
        const auto p = sf::getphysicalgridpoint_from_iqr(num_qc, i);
        const std::span<int> adr(addresses.data(), static_cast<std::size_t>(noct));
        sf::get_addresses_from_phys(p[0], p[1], p[2], adr);
        if (dim == 1) {
            const auto [left, right] = energies_1d(std::span<const int, 2>(addresses.data(), 2));
            double e1 = left, e2 = right;
            // With one address on both sides there is a single material point, and no side can lie
            // outside the cluster on its own. Only differing addresses need the test.
            if (addresses[0] != addresses[1]) {
                const auto in = sf::octants_in_qc1d(num_qc, p[0]);
                if (!in[0] && !in[1]) {
                    out::print(
                        {"Error GetPotential: Schroedinger equation for one single point does not make "
                         "sense."});
                    stop();
                }
                // After the stop above at most one side is outside, so only one of the two
                // assignments acts. If the left side has 0.3 eV and the right side lies outside
                // with 0.8 eV, both rows become 0.3 eV.
                if (!in[1]) e2 = e1;
                if (!in[0]) e1 = e2;
            }
            bandedgepotentialm(1, i) = e1;
            bandedgepotentialm(2, i) = e2;
            continue;
        }
        for (int o = 1; o <= noct; ++o) {
            const int a = at1(addresses, o);
            // The start value loses against any real edge, so the loops below end with the lowest
            // conduction edge or the highest valence edge at this address.
            double e = electrons ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
            if (electrons)
                for (int b = 1; b <= pd::num_cond_bandsv(a); ++b)
                    e = std::min(e, pd::e_cm(b, a) / q - phiv[static_cast<std::size_t>(a - 1)]);
            else
                for (int b = 1; b <= pd::num_val_bandsv(a); ++b)
                    e = std::max(e, pd::e_vm(b, a) / q - phiv[static_cast<std::size_t>(a - 1)]);
            at1(energies, o) = e;
            at1(volumes, o) = gitter::multiplepointsgridvolumev(a);
            at1(inside, o) = sf::octant_in_qr(p[0], p[1], p[2], o, num_qc);
        }
        const auto n = static_cast<std::size_t>(noct);
        // Formed from the energies, the volumes and the inside flags of the octants, so it can
        // only be taken once the loop over the octants has filled these three arrays.
        const double average =
            sf::averageparameter(std::span(energies.data(), n), std::span(volumes.data(), n),
                                 std::span<const bool>(inside.data(), n));
        // Inside octants keep their own edge and only the outside ones take the average, so every
        // row of the column holds a usable energy.
        for (int o = 1; o <= noct; ++o)
            bandedgepotentialm(o, i) = at1(inside, o) ? at1(energies, o) : average;
    }
}

k_vector get_kxkykz_values_of_k_vector(std::string_view schroedingerc, int charge, int num_qc, int num_sg,
                                       int K, int kpar) {
    const std::string_view kind = fortran_text::trim(schroedingerc);
    if (kind == "sg") {
        // Single-band states have no k-parallel sample, so a point other than 1 is a fault of the
        // caller.
        if (kpar != 1) {
            out::print({"Error Get_KxKyKz_values_of_k_vector: num_k_parallel /= 1. num_k_parallel = ", kpar});
            stop();
        }
        const auto& s = at1(at1(at1(quantum_solutions::sgchargev, charge).qcv, num_qc).sgv, num_sg);
        return {s.k_sl_xV(K), s.k_sl_yV(K), s.k_sl_zV(K)};
    }
    if (kind == "kp") {
        // The k.p branch does not use num_sg, and the k.p update passes 0 for it.
        const auto& s = at1(at1(quantum_solutions::kpchargev, charge).qcv, num_qc);
        // Confined axes are indexed by the superlattice vector, free axes by
        // the k-parallel point.
        switch (module_common_masks::domain_dimension) {
        case 1:
            return {s.k_xv(K), s.k_yv(kpar), s.k_zv(kpar)};
        case 2:
            // A wire is confined in x and y and free along z: K = 3 with kpar = 5 gives k_xv(3),
            // k_yv(3) and k_zv(5).
            return {s.k_xv(K), s.k_yv(K), s.k_zv(kpar)};
        case 3:
            return {s.k_xv(K), s.k_yv(K), s.k_zv(K)};
        default:
            return {};
        }
    }
    out::print({"Error Get_KxKyKz_values_of_k_vector: SchroedingerC ill-defined. SchroedingerC = " +
                std::string(schroedingerc)});
    stop();
}

// Tells whether a k vector is worth a solve. The superlattice rule alone decides for single-band
// states and for k.p in 3D; in 1D it can only add points to those chosen by the dispersion mode,
// and in 2D k.p solves everything.
bool decidetocalculate_k_vector(std::string_view schroedingerc, int charge, int num_qc, double kx, double ky,
                                double kz) {
    const bool sl = superlattice::sl_calceigenstatesl(kx, ky, kz);
    const std::string_view kind = fortran_text::trim(schroedingerc);
    if (kind == "sg") return sl;
    if (kind != "kp") {
        out::print({"SchroedingerC = " + std::string(kind)});
        out::print({"Error DecideToCalculate_k_vector: SchroedingerC ill-defined."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    if (dim == 2) return true;
    if (dim != 1) return sl;
    const std::string& dimc = at1(at1(quantum_solutions::kpchargev, charge).qcv, num_qc).int_methodc;
    const std::string_view mode = fortran_text::trim(control_output::kp_par_dispersionc);
    // Selects the half-line ky = 0, kz > 0: the point (0, 0.05) is solved, while (0.05, 0) needs
    // the superlattice rule. The integration method "1D" takes the whole sample.
    if (mode == "01-00") return dimc == "1D" || (ky == 0.0 && kz > 0.0) || sl;
    // The comparisons with 0.0 are exact, so a point counts as lying on an axis only if its other
    // component is stored as exactly zero.
    if (mode == "01-10") return (ky == 0.0 && kz > 0.0) || (kz == 0.0 && ky > 0.0) || sl;
    // Takes the line ky = 0 and the diagonal. The diagonal has a tolerance because two computed
    // components may differ by rounding: (0.03, 0.03) is solved, (0.03, 0.05) is not.
    if (mode == "01-11") return ky == 0.0 || std::abs(ky - kz) < 1e-10 || sl;
    if (mode == "whole") return true;
    out::print({"KP_PAR_DISPERSIONC = " + std::string(mode)});
    out::print({"Error DecideToCalculate_k_vector: KP_PAR_DISPERSIONC ill-defined."});
    stop();
}

// Refreshes the stored single-band states of the carrier in cluster num_qc. The results are the
// eigenvalues, the wave functions, energy_max and the averaged masses of each equation.
void update_sg(int num_qc, std::span<const double> phiv, std::string_view chargec) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) {
        out::print({"Error update_kp: num_qc out of range."});
        stop();
    }
    if (static_cast<int>(phiv.size()) != gitter::lengvecv) {
        out::print({"Error update_kp: phiV has wrong size."});
        stop();
    }
    const int charge = sg_densities::carrier_index("update_kp", chargec);
    const bool electrons = charge == 1;
    const auto& model = at1(at1(quantum_models::def_quantum_modelsm, num_qc).sg_chargeV, charge);
    const int num_equations = model.num_sg;
    // A carrier without single-band equations, for instance one treated by k.p alone, ends here
    // before the matrix tables are touched.
    if (num_equations < 1) return;
    const int dim = module_common_masks::domain_dimension;
    const int num_grid = gitter::dim_qrv(num_qc);
    auto& solutions = at1(at1(quantum_solutions::sgchargev, charge).qcv, num_qc).sgv;

    for (int num_sg = 1; num_sg <= num_equations; ++num_sg) {
        auto& s = at1(solutions, num_sg);
        const auto& eq = at1(model.sg, num_sg);
        // The store holds the complex set exactly when the states are complex.
        const bool complex_states = s.psi_complexm.allocated();
        // The edge pass zeroes its array first (an array of the right
        // extents is not cleared here as well) and the separation is filled
        // before each use.
        auto& kept = storage();
        auto& bandedgepotentialm = kept.bandedgepotentialm;
        auto& separationv = kept.separationv;
        // Reallocation happens only when the cluster or the dimension changes the extents;
        // prepare_det_edge overwrites the whole table in either case.
        if (!bandedgepotentialm.has_extents({1 << dim, num_grid}))
            bandedgepotentialm.allocate({1 << dim, num_grid}, 0.0);
        separationv.resize(static_cast<std::size_t>(num_grid));
        prepare_det_edge(chargec, num_qc, num_grid, num_sg, phiv, bandedgepotentialm);

        // A local copy, so the cut below holds for this update and the number requested in the
        // store stays as it is.
        int num_ev = s.num_ev;
        if (num_grid < num_ev) {
            out::write("(A)", {" Warning calculate_eigenstates: Too many eigenvalues requested!"});
            out::write("(A,I5,A,I5)", {"         no. of eigenvalues  >  no. of quantum grid points: ", num_ev,
                                       " > ", num_grid});
            out::write("(A,I5,A,I5)",
                       {" Setting no. of eigenvalues to  no. of quantum grid points:   num_ev = ", num_grid});
            // A grid of n points gives a matrix of order n with at most n eigenvalues: 8 requested
            // on 5 points become 5.
            num_ev = num_grid;
        }
        // The eigenvalue array is indexed by eigenvalue, degeneracy entry and K, so its third
        // extent is the number of superlattice vectors.
        const int num_k = s.eigenvaluesv.extent(3);
        // The solves below pass id 0, and the real solver needs its table too, so all three tables
        // are recreated with this single id.
        recreate_tables(0, 0, true);
        // Declared outside both loops because the separation energy is gathered over the
        // degeneracy entries and K vectors together.
        bool separation_set = false;

        for (int deg = 1; deg <= s.num_deg; ++deg) {
            // The strings own the text that the views in kinds point to, so they have to stay
            // alive and unchanged as long as kinds is in use.
            std::vector<std::string> conditions(static_cast<std::size_t>(dim));
            std::array<std::string_view, 3> kinds{"---", "---", "---"};
            for (int a = 1; a <= dim; ++a) {
                at1(conditions, a) = at1(at1(eq.boundary_codes, a), deg);
                at1(kinds, a) = at1(conditions, a);
            }
            // The boundary kinds can differ from one degeneracy entry to the next, so the global
            // periodic lengths are set again before the solves of each entry.
            box_int_routines::setperiodiclength_global(num_qc, kinds, true);

            // Each entry of the solve arrays starts from zeros as fresh arrays
            // did. Real states of the one-dimensional path are solved into a
            // real array; the other paths fill the complex one, of which real
            // states keep the real parts. A solve of the one-dimensional path
            // writes every element of the real array, so an array of the
            // right extents is cleared only where a skipped K vector reads it
            // before the first solve.
            auto& eigenvaluesv = kept.eigenvaluesv;
            auto& eigenfunctionsm = kept.eigenfunctionsm;
            auto& real_eigenfunctionsm = kept.real_eigenfunctionsm;
            // Three conditions have to hold for solving in real arithmetic: real states in the
            // store, one dimension and no box integration. The choice also fixes which of the two
            // wave-function arrays is valid further down.
            const bool real_path = !complex_states && dim == 1 && !control_numeric::boxintegrationl;
            try {
                // Cleared for each degeneracy entry, so that eigenvalues of the preceding entry
                // cannot pass for results of this one.
                eigenvaluesv.assign(static_cast<std::size_t>(num_ev), 0.0);
                if (!real_path)
                    eigenfunctionsm.allocate({num_grid, num_ev}, {0.0, 0.0});
                else if (!real_eigenfunctionsm.has_extents({num_grid, num_ev}))
                    real_eigenfunctionsm.allocate({num_grid, num_ev}, 0.0);
            } catch (const std::bad_alloc&) {
                out::print({"Error calculate_eigenstates: Allocation failed."});
                stop();
            }
            // Until the first solve of the entry the solve arrays hold no
            // states: a K vector skipped before it stores zero wave functions
            // and takes no part in the separation energy.
            bool solved_any = false;

            for (int K = 1; K <= num_k; ++K) {
                const k_vector k = get_kxkykz_values_of_k_vector("sg", charge, num_qc, num_sg, K, 1);
                progress_line(num_sg, deg, K, num_k, k, dim);
                if (decidetocalculate_k_vector("sg", charge, num_qc, k.kx, k.ky, k.kz)) {
                    if (real_path)
                        mod_calculate_sg_eigenvalues::calculate_sg_eigenvalues(
                            0, num_grid, num_qc, num_sg, deg, num_ev, chargec, phiv, k.kx, k.ky, k.kz,
                            conditions, eigenvaluesv, real_eigenfunctionsm);
                    else
                        mod_calculate_sg_eigenvalues::calculate_sg_eigenvalues(
                            0, num_grid, num_qc, num_sg, deg, num_ev, chargec, phiv, k.kx, k.ky, k.kz,
                            conditions, eigenvaluesv, eigenfunctionsm);
                    // Only the first num_ev rows are written, which are fewer than the store
                    // offers if the number was cut to the grid size.
                    for (int ev = 1; ev <= num_ev; ++ev)
                        s.eigenvaluesv(ev, deg, K) = at1(eigenvaluesv, ev);
                    solved_any = true;
                } else {
                    out::print({"(skip Schroedinger equation)"});
                    if (real_path && !solved_any) real_eigenfunctionsm.fill(0.0);
                    // The store keeps its values from one update to the next, so a skipped vector
                    // is set to zero explicitly and no old energies remain.
                    for (int ev = 1; ev <= num_ev; ++ev)
                        s.eigenvaluesv(ev, deg, K) = 0.0;
                }

                if (!complex_states) {
                    // Column ev of the solve is the run of num_grid values
                    // from s.psi_realm(1, ev, deg, K) on.
                    for (int ev = 1; ev <= (num_grid > 0 ? num_ev : 0); ++ev) {
                        // Taking the address of the first element requires a grid with at least
                        // one point, which is why the loop bound drops to 0 for an empty one.
                        double* to = &s.psi_realm(1, ev, deg, K);
                        if (real_path) {
                            const double* from = &real_eigenfunctionsm(1, ev);
                            std::copy(from, from + num_grid, to);
                        } else {
                            // The store has no room for an imaginary part here, so the complex
                            // column is reduced to its real part while it is copied.
                            const std::complex<double>* from = &eigenfunctionsm(1, ev);
                            for (int i = 0; i < num_grid; ++i)
                                to[i] = from[i].real();
                        }
                    }
                } else if (s.psi_complexm.extent(4) >= K) { // all K vectors, or K = 1 alone
                    // If the store has a single K slot, only K = 1 passes the extent test; the
                    // wave functions of later vectors are dropped, their eigenvalues are kept.
                    for (int ev = 1; ev <= num_ev; ++ev)
                        for (int i = 1; i <= num_grid; ++i)
                            s.psi_complexm(i, ev, deg, K) = eigenfunctionsm(i, ev);
                }

                if (solved_any) {
                    // Refilled for every K vector, because the edge search replaces the contents
                    // and would otherwise start from the result of the vector before.
                    std::fill(separationv.begin(), separationv.end(), s.energy_max_input);
                    mod_determine_edge_qm::determine_edge_qm(num_qc, num_grid, bandedgepotentialm, num_ev,
                                                             eigenvaluesv, chargec, separationv,
                                                             fortran_text::trim(s.separationmodelc));
                    double reduced =
                        electrons ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
                    // Reduces the edges of the grid points to the lowest for electrons and the
                    // highest for holes.
                    for (double v : separationv)
                        reduced = electrons ? std::min(reduced, v) : std::max(reduced, v);
                    // The first result replaces the value of the preceding update and later ones
                    // can only tighten it. For electrons 0.90, 0.85 and 0.88 eV leave 0.85 eV;
                    // without the flag an old, lower value would survive for good.
                    if (!separation_set)
                        s.energy_max = reduced;
                    else
                        s.energy_max =
                            electrons ? std::min(s.energy_max, reduced) : std::max(s.energy_max, reduced);
                    separation_set = true;
                }
                // Runs after the wave functions of this K have been stored, and for skipped
                // vectors too.
                sg_densities::setmassparallel_averaged(num_qc, charge, num_sg, deg, num_ev, K);
            }
        }
    }
    // Assigning an empty set releases the memory of the calling thread's arrays; in one dimension
    // they stay for the next call.
    if (dim != 1) storage() = {};
    // Leaves the id that the zone-centre solves of the k.p update expect for the next cluster or
    // carrier. The real table keeps id 0, as nothing outside the single-band solves here asks for
    // it to be renumbered.
    recreate_tables(1, 1, false);
}

} // namespace sq3::mod_update_sg
