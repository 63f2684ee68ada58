/*
 * Solves the k.p problem of one cluster and carrier in a fixed order. The zone-centre solves come
 * first, on the calling thread, because their first eigenvalue and separation edge can set the k
 * range; only then are the k-parallel points placed and the remaining vectors solved on the
 * threads. One update_state carries what the solves share, and the results go straight into the
 * record of the state store. The potential is published globally for the length of the update. The
 * zone-centre solves need table id 1 to exist on entry, so the tables are put back to that id at
 * the end.
 */
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "control_routines/superlattice.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_new_kp_states/determine_range_for_kpar.hpp"
#include "electronic_structure/calc_new_kp_states/kp_separation_energy.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"
#include "electronic_structure/calc_new_kp_states/parameters_for_kpar_max.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/separation_model/mod_determine_edge_qm.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/static_loop.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/timetest.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace sq3::mod_update_kp {

namespace {

using cplx = std::complex<double>;
namespace qs = quantum_solutions;

// What the solves of one update share.
struct update_state {
    int num_qc = 0;
    int charge = 0; // 1 electrons, 2 holes
    std::string chargec, kind;
    mod_setup_kp_mat::kp_type_info bands;
    int num_bc_sets = 1;
    // Grid points of the cluster; the Hamiltonian has the order bands.N * n_grid.
    int n_grid = 0;
    // Read from the record once at the start, so the smaller number that step 6 may put into the
    // record does not alter the solves of the same update.
    int num_ev = 0; // eigenvalues computed in this update
    double E_separate = 0;
    std::string form; // "iterat", "lapack" or "laband"
    std::string separation_model;
    // Edge tables by octant and grid point, used by the zone-centre solves alone and freed right
    // after them.
    array2<double> pot_condm, pot_valm;
    // One value per grid point of the cluster, refilled before each use because the edge search
    // takes its input from it and leaves its result in it.
    std::vector<double> separationenergyedgev;
};

// The boundary kinds of the simulated directions for a boundary variant.
std::vector<std::string> boundary_kinds(const qs::kp_solution& rec, int num_qc, int dim_boundary,
                                        bool print) {
    const int dim = module_common_masks::domain_dimension;
    std::vector<std::string> kinds(static_cast<std::size_t>(dim));
    for (int d = 1; d <= dim; ++d)
        at1(kinds, d) = std::string(fortran_text::trim(at1(rec.boundarycv, d)));
    convertmixedboundarycondition(dim_boundary, kinds);
    // The views point into the strings of kinds, so they are taken after the conversion has
    // settled the text. Directions that are not simulated keep "---": a 1D cluster with "mix"
    // gives {"neu", "---", "---"} for variant 2.
    std::array<std::string_view, 3> views{"---", "---", "---"};
    for (int d = 1; d <= dim; ++d)
        at1(views, d) = at1(kinds, d);
    box_int_routines::setperiodiclength_global(num_qc, views, print);
    return kinds;
}

// The solve at one k vector (kpar, K) of one boundary variant, filed into
// the record; the zone-centre solve also finds the separation edge. matrixm
// is the assembly's dense or band buffer of the calling thread, refilled at
// every k vector; id is the thread's entry of the sparse and linked-list
// tables. Away from the zone centre the solve only reads u and writes the
// eigenvalues and spinors of its own point (kpar, K), so the points of
// different k-parallel indices may run on different threads.
void calculate_kp_par(update_state& u, farray<cplx, 2>& matrixm, int dim_boundary, int kpar, int K, double kx,
                      double ky, double kz, const std::vector<std::string>& kinds, bool zone_centre,
                      bool verbose, int id) {
    // A reference into the global store, so the assignments below are the update's output and
    // nothing has to be copied back.
    auto& rec = at1(at1(qs::kpchargev, u.charge).qcv, u.num_qc);
    const int n = u.num_ev, G = u.n_grid, nb = u.bands.N, f = u.bands.first;
    const int N = nb * G;
    print_k_vector(kx, ky, kz, zone_centre);
    farray<cplx, 3> spinorm;
    std::vector<double> eigenvaluev, diagv;
    try {
        // The solver array has eight component rows whatever the model. The nb components of the
        // model sit in rows f to f + nb - 1, so nb = 6 with f = 3 would fill rows 3 to 8 and leave
        // rows 1 and 2 at zero here; the record holds the same components as rows 1 to nb.
        spinorm.allocate({8, G, n}, cplx(0));
        eigenvaluev.assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error calculate_kp_par: Allocation failed.");
    }
    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    // The assembly allocates the dense or band buffer at its size; the band
    // buffer comes as its (kd + 1) x N band and needs no compaction.
    if (u.form == "lapack")
        memorymanagement::printrequiredmemory(std::int64_t{N} * N, "COMPLEX", "Allocate Hamiltonian matrix:");
    mod_setup_kp_mat::setup_kp_matrix(id, u.num_qc, kx, ky, kz, kinds, u.form, verbose, matrixm, diagv);

    // The spinors kept at this slot start the iterative solvers.
    const bool keep = control_numeric::sl_savewavefunctionsl || K == 1;
    // Without saved wave functions the record has one superlattice slot, which belongs to K = 1;
    // other K vectors file their eigenvalues but no spinors.
    const int K_slot = control_numeric::sl_savewavefunctionsl ? K : 1;
    // The last test compares kpar with the number of k-parallel points the spinor array was
    // allocated for. If it holds one point, kpar = 2 fails the test, its solve starts from zero
    // spinors and its result is not kept.
    const bool slot_stored = keep && rec.spinorm.allocated() && kpar <= rec.spinorm.extent(6);
    if (slot_stored)
        for (int m = 1; m <= n; ++m)
            for (int j = 1; j <= G; ++j)
                for (int c = 1; c <= nb; ++c)
                    spinorm(f + c - 1, j, m) = rec.spinorm(c, j, m, dim_boundary, K_slot, kpar);

    mod_calculate_kp_eigenvalues::calculate_kp_eigenvalues(id, G, u.num_qc, n, u.E_separate, u.chargec,
                                                           u.kind, kinds, verbose, matrixm, diagv,
                                                           eigenvaluev, spinorm);
    diagv.clear();
    // The factor is 1/sqrt(2). Squared it is 0.5, so the densities of the Dirichlet and Neumann
    // variants add up with a total weight of one. The scaled spinors are what the record stores,
    // and so also what the next update starts from.
    if (u.num_bc_sets == 2)
        for (auto& v : spinorm)
            v *= 0.7071067811865476;
    for (int m = 1; m <= n; ++m)
        rec.eigenvaluesv(m, dim_boundary, K, kpar) = at1(eigenvaluev, m);
    if (slot_stored)
        for (int m = 1; m <= n; ++m)
            for (int j = 1; j <= G; ++j)
                for (int c = 1; c <= nb; ++c)
                    rec.spinorm(c, j, m, dim_boundary, K_slot, kpar) = spinorm(f + c - 1, j, m);

    // The separation edge comes from the zone centre alone. Other k vectors must not enter this
    // block: it writes shared fields of u and rec, while they may be running on different threads.
    if (zone_centre) {
        u.separation_model = std::string(fortran_text::trim(rec.separationmodelc));
        std::fill(u.separationenergyedgev.begin(), u.separationenergyedgev.end(), rec.e_separate2);
        const bool electrons = u.charge == 1;
        mod_determine_edge_qm::determine_edge_qm(u.num_qc, G, electrons ? u.pot_condm : u.pot_valm, n,
                                                 eigenvaluev, u.chargec, u.separationenergyedgev,
                                                 u.separation_model);
        const auto [lo, hi] =
            std::minmax_element(u.separationenergyedgev.begin(), u.separationenergyedgev.end());
        // Electrons keep the lowest edge over the grid points and holes the highest: edges of 1.2
        // and 1.5 eV give 1.2 for electrons, edges of -0.3 and -0.1 eV give -0.1 for holes.
        const double extreme = electrons ? *lo : *hi;
        // Variant 1 overwrites the edge left by the preceding update and variant 2 is merged into
        // it, so the variants have to be solved in ascending order. For electrons 1.40 eV followed
        // by 1.35 eV leaves 1.35 eV; a NaN from variant 2 leaves the value of variant 1.
        if (dim_boundary == 1)
            rec.e_separate = extreme;
        else if (!std::isnan(extreme))
            rec.e_separate =
                electrons ? std::min(rec.e_separate, extreme) : std::max(rec.e_separate, extreme);
    }
    test_time::get_cpu_time();
    test_time::get_system_time();
}

} // namespace

potential_copy::potential_copy(std::span<const double> phiv) {
    try {
        copy_.assign(phiv.begin(), phiv.end());
    } catch (const std::bad_alloc&) {
        stop("Error update_kp: Allocation failed.");
    }
    // Published only after the copy has succeeded, so the global never refers to a half-filled
    // buffer.
    pass_over_mod::phi_kpv = copy_;
}

// Clears the global whichever object set it, so two of these objects must not overlap in time.
potential_copy::~potential_copy() {
    pass_over_mod::phi_kpv = {};
}

// The sampler works in a plane with its own x and y. The confined axis of a well is x in this
// code, so the sampler's x is filed as k_y and its y as k_z, and k_x is left to the superlattice
// vectors.
void fill_k_parallel1d(quantum_solutions::kp_solution& rec, double range_k) {
    std::vector<double> kx(static_cast<std::size_t>(rec.num_kpar)), ky(kx.size()), w(kx.size());
    mod_get_dim_2d_bz::k_xy_map map;
    const auto bz = k_parallel_points::get_k_parallel1d(rec.num_kpar, rec.num_kpar_side1, rec.num_kpar_side2,
                                                        rec.bz_symmetry_case, range_k, kx, ky, w, map);
    for (int p = 1; p <= rec.num_kpar; ++p) {
        rec.k_yv(p) = at1(kx, p);
        rec.k_zv(p) = at1(ky, p);
        rec.weightv(p) = at1(w, p);
    }
    rec.isymmetry = bz.isymmetry;
    rec.num_wedges = bz.num_wedges;
    rec.k_xy_map_complete = bz.k_xy_map_completel ? 1 : 0;
    rec.delta_k = bz.delta_k_par;
    // The map is addressed from -nx to nx and the record's table from 1, hence the shift by nx +
    // 1. With nx = 2 the extent is 5, and i = -2, 0, 2 land in rows 1, 3, 5.
    rec.k_xy_im.allocate({2 * map.nx() + 1, 2 * map.ny() + 1}, -1);
    for (int i = -map.nx(); i <= map.nx(); ++i)
        for (int j = -map.ny(); j <= map.ny(); ++j)
            rec.k_xy_im(i + map.nx() + 1, j + map.ny() + 1) = map(i, j);
}

// The range check comes first because num_qc is used as an index afterwards. The solver name is
// trimmed here, which matrix_form relies on, as it compares whole strings.
kp_entry kp_update_entry(int num_qc, std::span<const double> phiv) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error update_kp: num_qc out of range.");
    if (static_cast<int>(phiv.size()) != gitter::lengvecv) stop("Error update_kp: phiV has wrong size.");
    kp_entry e;
    e.solver = std::string(
        fortran_text::trim(getcontrols::getkpeigenvaluesolver(module_common_masks::domain_dimension)));
    int kp_flag = 0;
    std::string kp_carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, e.kind, kp_carrier);
    e.kp = kp_flag == 1;
    return e;
}

// Several solvers share one storage form, and the form decides which buffer the assembly fills.
// Names are matched exactly, including case: "arpack" gives "iterat", while "ARPACK" stops the
// run.
std::string matrix_form(std::string_view solver) {
    if (solver == "FEASTd" || solver == "LAPACK-ZHEEVX" || solver == "lapack") return "lapack";
    if (solver == "Jacobi-Davidson" || solver == "arpack" || solver == "chearn" || solver == "it_jam")
        return "iterat";
    if (solver == "LAPACK-ZHBGVX" || solver == "laband") return "laband";
    stop("Error update_kp: SchroedingerkpEvSolvC ill-defined.");
}

// Existing tables are released before the new ones are allocated, and whatever they held is lost,
// so this may run only while no thread is assembling or solving.
void recreate_tables(int first, int last) {
    namespace ll = linkedlist_matrixelements;
    if (ll::linkedlistv.allocated()) ll::deallocatelinkedlist();
    ll::allocatelinkedlist(first, last);
    if (sparse_matrix::sparsev.allocated()) sparse_matrix::deallocatesparse();
    sparse_matrix::allocatesparse(first, last);
}

void print_k_vector(double kx, double ky, double kz, bool zone_centre) {
    switch (module_common_masks::domain_dimension) {
    case 1:
        // In 1D the free in-plane components come first: the arguments ky and kz appear under the
        // labels k_x and k_y, and kx, the component along the confined axis, appears last and only
        // when it is not zero.
        if (kx == 0)
            out::write("(A,F15.10,A,F15.10,A)", {" (k_x,k_y) = (", ky, ",", kz, ")  [1/Angstrom]"});
        else
            out::write("(A,F15.10,A,F15.10,A,F15.10,A)",
                       {" (k_x,k_y,k_z) = (", ky, ",", kz, ",", kx, ")  [1/Angstrom]"});
        break;
    case 2:
        if (kx == 0 && ky == 0)
            out::write("(A,F15.10,A)", {" k_z = ", kz, "  [1/Angstrom]"});
        else
            out::write("(A,F15.10,A,F15.10,A,F15.10,A)",
                       {" (k_x,k_y,k_z) = (", kx, ",", ky, ",", kz, ")  [1/Angstrom]"});
        break;
    default:
        if (!zone_centre)
            out::write("(A,F15.10,A,F15.10,A,F15.10,A)",
                       {" (k_x,k_y,k_z) = (", kx, ",", ky, ",", kz, ")  [1/Angstrom]"});
    }
}

void convertmixedboundarycondition(int dim_boundary, std::span<std::string> boundary_conditions) {
    const bool mixed = std::any_of(boundary_conditions.begin(), boundary_conditions.end(),
                                   [](const std::string& b) { return fortran_text::trim(b) == "mix"; });
    // A second variant makes sense only if some direction is "mix"; otherwise it would repeat the
    // first solve. Variant 1 without "mix" passes and leaves the kinds as they are.
    if (!mixed && dim_boundary > 1)
        stop("Error ConvertMixedBoundaryCondition: Inconsistency with boundary conditions.");
    const int dim =
        std::min<int>(module_common_masks::domain_dimension, static_cast<int>(boundary_conditions.size()));
    for (int d = 1; d <= dim; ++d) {
        std::string& b = at1(boundary_conditions, d);
        // Directions of another kind keep it in both variants: {"mix", "dir"} becomes {"dir",
        // "dir"} for variant 1 and {"neu", "dir"} for variant 2.
        if (fortran_text::trim(b) != "mix") continue;
        if (dim_boundary == 1)
            b = "dir";
        else if (dim_boundary == 2)
            b = "neu";
        else
            stop("Error ConvertMixedBoundaryCondition: dim_boundary out of range.");
    }
}

void update_kp(int num_qc, std::span<const double> phiv, std::string_view chargec) {
    // 1. Entry.
    const kp_entry entry = kp_update_entry(num_qc, phiv);
    // Leaves before anything global is touched, so for a cluster without k.p the published
    // potential, the shift and the tables stay as they were.
    if (!entry.kp) return;
    const int dim = module_common_masks::domain_dimension;
    const std::string& solver = entry.solver;
    const std::string& kind = entry.kind;
    out::print({"update_kp - in"});
    update_state u;
    u.num_qc = num_qc;
    u.kind = kind;
    u.bands = mod_setup_kp_mat::get_kp_type_info(kind);
    if (chargec == "el")
        u.charge = 1;
    else if (chargec == "hl")
        u.charge = 2;
    else
        stop("Error update_kp: chargeC ill-defined.");
    u.chargec = std::string(chargec);
    // Has to live until the last solve of step 7, because the assembly reads the potential through
    // the global and not through an argument.
    const potential_copy phi_kp(phiv);
    // The steps before the k loop on the calling thread alone, as on one thread.
    std::optional<static_loop::calling_thread_only> before_loop;
    before_loop.emplace();
    auto& records = at1(qs::kpchargev, u.charge).qcv;
    // The size is tested first, so that a carrier with fewer records than clusters is not indexed
    // beyond its end.
    if (static_cast<int>(records.size()) < num_qc || !at1(records, num_qc).eigenvaluesv.allocated())
        stop("Error update_kp: No k.p states of this carrier in the cluster.");
    auto& rec = at1(records, num_qc);
    u.n_grid = gitter::dim_qrv(num_qc);
    u.num_ev = rec.num_max_ev;
    u.num_bc_sets = rec.num_bc_sets;
    const std::string discretization(fortran_text::trim(getcontrols::getkpdiscretization(dim)));
    // Only the box-integration procedure for 4x4 and 6x6 models sets the shift. Without this reset
    // an 8x8 cluster would inherit the shift of a cluster treated before it.
    discretize_kp_box::e_pot_shift = 0;

    // 2. Separation energy.
    u.E_separate = kp_separation_energy::separation_energy(num_qc, chargec, kind, discretization, phiv,
                                                           u.pot_condm, u.pot_valm);
    // 3. Matrix form.
    u.form = matrix_form(solver);

    // 4. Zone-centre solves.
    u.separationenergyedgev.assign(static_cast<std::size_t>(u.n_grid), 0.0);
    // At least one, so that buffer 1 and table id 0 exist even if the configured thread number is
    // zero.
    const int threads = std::max(1, system_specific_module::numberofthreads);
    // One assembly buffer per thread, the zone-centre solves using thread 0's.
    std::vector<farray<cplx, 2>> matrices(static_cast<std::size_t>(threads));
    for (int b = 1; b <= u.num_bc_sets; ++b) {
        const auto kinds = boundary_kinds(rec, num_qc, b, true);
        out::write("(A,A2,A)", {" Calculate k.p eigenstates (", u.chargec, ") for ..."});
        // Point (1, 1) is the zone centre and its k vector is passed as zeros, since the
        // k-parallel sample of this update does not exist yet. The id 1 is the entry that the
        // preceding update left in the tables.
        calculate_kp_par(u, at1(matrices, 1), b, 1, 1, 0.0, 0.0, 0.0, kinds, true, true, 1);
    }
    u.pot_condm.deallocate();
    u.pot_valm.deallocate();
    u.separationenergyedgev.clear();

    // 5. k range and k-parallel sample (wells and wires).
    if (dim == 1 || dim == 2) {
        double range_k = 0;
        // With a single k-parallel point there is nothing to spread, and the range stays 0.
        if (rec.num_kpar >= 2) {
            if (fortran_text::trim(rec.k_range_det_method) != "k-max-input") {
                // The range depends on the first zone-centre eigenvalue of variant 1 and on the
                // separation edge merged over the variants, which is why step 4 must be complete
                // here.
                determine_range_for_kpar::get_range_k(num_qc, chargec, rec.eigenvaluesv(1, 1, 1, 1),
                                                      rec.e_separate, range_k);
                out::write("(A,EN22.9,A)", {" SeparationEnergyEdge = ", rec.e_separate, " [eV]"});
            } else {
                range_k = rec.k_max;
            }
            out::write("(A,EN22.9,A)", {" range_k              = ", range_k, " [1/Angstrom]"});
        }
        rec.range_k = range_k;
        // Step 7 reads its k vectors from the record, so the sample has to be in place before the
        // loop. A wire has one free axis, z, and its points and weights are written directly into
        // the record's arrays.
        if (dim == 1) {
            fill_k_parallel1d(rec, range_k);
        } else {
            rec.delta_k = k_parallel_points::get_k_parallel2d(rec.num_kpar, range_k, rec.k_zv.flat(),
                                                              rec.weightv.flat());
        }
    }

    // 6. Fewer eigenvalues where the separation edge allows it.
    if ((dim == 1 || dim == 2) &&
        (u.separation_model == "edge_model" || u.separation_model == "max_energy")) {
        const double delta = dim == 2 ? parameters_for_kpar_max::delta_energy_for_separate2d
                                      : parameters_for_kpar_max::delta_energy_for_separate1d;
        const int n = u.num_ev;
        const auto E = [&](int v) { return rec.eigenvaluesv(v, 1, 1, 1); };
        const bool electrons = u.charge == 1;
        // The margin delta moves the edge away from the carrier's own band, upwards for electrons
        // and downwards for holes, so that states slightly beyond the edge are still counted.
        const double threshold = electrons ? rec.e_separate + delta : rec.e_separate - delta;
        // The number is lowered only if the last eigenvalue already lies beyond the threshold.
        // This also guarantees that the search below ends at v <= n.
        if (n >= 1 && (electrons ? E(n) > threshold : threshold > E(n))) {
            int v = 1;
            // The first state beyond the threshold is kept. For electrons with an edge of 1.50 eV
            // and delta = 0.10 eV the threshold is 1.60 eV; eigenvalues 1.40, 1.55, 1.63 and 1.70
            // eV give v = 3.
            while (!(electrons ? E(v) > threshold : threshold > E(v)))
                ++v;
            updatequantumsolutions::updatenumberofmaxeigenvalue(chargec, num_qc, v);
        }
        out::print({"Number of eigenvalues to be calculated changed to: ", rec.num_max_ev});
    }

    // 7. The other k vectors on the threads: the k-parallel points in
    // contiguous blocks, every superlattice vector of a point on the thread
    // of the point, each thread assembling and solving in its own entry of
    // the sparse and linked-list tables (its thread number) and its own
    // buffer. Every point writes only its own slots of the record.
    before_loop.reset();
    mod_parallel::call_omp_set_num_threads(threads);
    // The ids run from 0 because the loop uses the thread number itself as id. This drops id 1 of
    // the zone-centre solves when there is only one thread, so no further solve may ask for it
    // before the tables are restored.
    recreate_tables(0, threads - 1);
    for (int b = 1; b <= u.num_bc_sets; ++b) {
        // Called before the threads start, because it sets the global periodic lengths for the
        // variant that the whole loop then shares.
        const auto kinds = boundary_kinds(rec, num_qc, b, false);
        static_loop::run(rec.num_kpar, [&](int kpar, int) {
            const int t = mod_parallel::getthreadid();
            for (int K = 1; K <= rec.num_k_sl_points; ++K) {
                // Already solved in step 4; a second solve would only repeat it.
                if (kpar == 1 && K == 1) continue;
                const auto k =
                    mod_update_sg::get_kxkykz_values_of_k_vector("kp", u.charge, num_qc, 0, K, kpar);
                const bool calc =
                    mod_update_sg::decidetocalculate_k_vector("kp", u.charge, num_qc, k.kx, k.ky, k.kz);
                if (K > 1)
                    out::write("(A,I6,A,I6,A)", {" Calculate k.p eigenstates for k_superlattice = ", K,
                                                 " of ", rec.num_k_sl_points, ":"});
                // A vector that is not selected leaves its slots of the record unwritten in this
                // update.
                if (!calc) continue;
                if (kpar != 1)
                    out::write("(A,I6,A,I6,A)", {" Calculate k.p eigenstates for k_parallel = ", kpar, " of ",
                                                 rec.num_kpar, ":"});
                // Buffers are counted from 1 and table ids from 0: thread 0 takes buffer 1 with id
                // 0, thread 3 takes buffer 4 with id 3.
                calculate_kp_par(u, at1(matrices, t + 1), b, kpar, K, k.kx, k.ky, k.kz, kinds, false, false,
                                 t);
            }
        });
    }
    // Restores the id that the zone-centre solves of the next k.p update pass to the assembly.
    recreate_tables(1, 1);
    if (!(dim == 3 && !superlattice::superlatticel()))
        out::print({"DONE calculating (k_parallel,k_SL) points."});
}

} // namespace sq3::mod_update_kp
