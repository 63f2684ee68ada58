/*
 * Solves the k.p Schroedinger problem of one quantum cluster for the optics, first at the zone
 * centre and then on the k-parallel grid. The zone-centre solve fixes how many electron and hole
 * states a point may keep; those two numbers, held in optics1d, size the store, the thread buffers
 * and the spinor records, so it has to come before all of them. In the threaded loop a point is
 * assembled, solved, split into electron and hole states, and written: eigenvalues to its own
 * slots of the shared store, spinors to the files of its thread. A table notes thread and record
 * of a point, and it goes to disk with the eigenvalues once the loop is over. When states are read
 * back, the checks and the grid set-up still run, but the solves do not.
 */
#include "optics/optics_update_kp1d.hpp"

#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/parallel/static_loop.hpp"
#include "numerical_library/timetest.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/read_save_optics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

namespace sq3::mod_optics_update_kp1d {

namespace {

// After the stop on a boundary condition the optics cannot take: the
// boundary conditions of the models of quantum cluster `cluster`.
void place_boundary_conditions(int cluster) {
    out::line(" The optics take Dirichlet boundary conditions; those of quantum cluster " +
              std::to_string(cluster) + " stand at:");
    getboundarycondschroed::place_model_boundaries(cluster, 1);
}

using cplx = std::complex<double>;
namespace o1 = optics1d;
namespace co = control_optics;
namespace qs = quantum_solutions;

// The comparison is exact, so names padded with blanks have to be trimmed by the caller first.
bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Carrier 1 is electrons and 2 is holes, and num_qc counts from 1. The result refers to the entry
// in the global store, so a write through it is seen by the output routines.
qs::kp_solution& record(int carrier, int num_qc) {
    auto& qcv = at1(qs::kpchargev, carrier).qcv;
    if (num_qc > static_cast<int>(qcv.size())) {
        out::print({std::string("Error optics_update_kp1D: the optics cluster holds no k.p states of the ") +
                    (carrier == 1 ? "electrons." : "holes.")});
        out::print({"quantum cluster number: ", num_qc});
        stop();
    }
    return at1(qcv, num_qc);
}

// Used for messages: the trimmed conditions of the directions follow each other without a
// separator, so "dir" in two directions reads "dirdir".
std::string joined(const qs::kp_solution& r) {
    std::string s;
    for (int d = 1; d <= module_common_masks::domain_dimension; ++d)
        s += std::string(fortran_text::trim(at1(r.boundarycv, d)));
    return s;
}

// What the solves of one optics update share; during the k loop only read.
struct update {
    int num_qc = 0;
    // N is the order of the k.p matrix, bands times grid points: 100 points of an 8x8 model give N
    // = 800.
    int n_points = 0, N = 0;
    // kind_kp holds the bare three characters such as "8x8", since later tests compare it exactly;
    // form is the storage layout that belongs to the chosen solver.
    std::string kind_kp, form;
    std::vector<std::string> boundary;
};

// The work arrays of the solves of one thread, sized at its first point and
// refilled at every further one.
struct thread_work {
    optics_states states;
    farray<cplx, 2> matrixm; // the assembly's buffer
    // The spinors of the kept states of the last point (8, grid points,
    // max_num_el1d or max_num_hl1d), the record the thread writes.
    farray<cplx, 3> spinor_elm, spinor_hlm;
};

// One k-parallel point on the thread that owns w and the table entries
// `thread`: assembly, solve, and on the first pass the numbers of states per
// point; otherwise the point's eigenvalues and state counts into the store
// (its own slots ik) and the spinors of its kept states into w's buffers.
void calculate_kp_par(const update& u, thread_work& w, int ik, double kx, double ky, double kz,
                      bool first_pass, bool verbose, int thread) {
    mod_update_kp::print_k_vector(kx, ky, kz, false);
    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    // The product is formed in 64 bits because N * N leaves the range of a 32-bit int early: N =
    // 50000 already gives 2.5e9.
    if (u.form == "lapack" || u.form == "laband")
        memorymanagement::printrequiredmemory(std::int64_t{u.N} * u.N, "COMPLEX",
                                              "Allocate Hamiltonian matrix:");
    if (u.form == "laband" && system_specific_module::debuglevel >= 4)
        out::line(" CHECK: matrixM is much larger than actually needed for 'laband'. Modify code "
                  "appropriately!!!");
    // The assembly returns the band form of "laband" already cut to its
    // B rows, and under "iterat" keeps the matrix in the thread's slot.
    std::vector<double> diagv;
    // Fills w.matrixm and diagv, which belong together: the solve needs these row weights to turn
    // the matrix into the problem it hands to the solver. thread picks the table entry, so two
    // threads must not pass the same one.
    mod_setup_kp_mat::setup_kp_matrix(thread, u.num_qc, kx, ky, kz, u.boundary, u.form, verbose, w.matrixm,
                                      diagv);
    // The upper end of the window goes before the lower one. Both are doubles, so a swap would
    // compile and leave a window that no state can satisfy.
    optics_calculate_kp_eigenvalues(thread, u.n_points, u.num_qc, o1::e_max_states1d, o1::e_min_states1d,
                                    u.kind_kp, u.boundary, verbose, w.matrixm, diagv, w.states);
    const auto& s = w.states;
    // The first pass runs before the store is allocated, so it leaves counts and no states. These
    // counts are written ahead of the threaded loop and just read inside it, which is why they
    // need no lock.
    if (first_pass) {
        out::write("(I5,A)",
                   {s.n_hl, " hole     eigenvalues within energy interval [e-min-state,e-max-state]"});
        out::write("(I5,A)",
                   {s.n_el, " electron eigenvalues within energy interval [e-min-state,e-max-state]"});
        o1::max_num_hl1d = s.n_hl;
        o1::max_num_el1d = s.n_el;
        updatequantumsolutions::updatenumberofmaxeigenvalue("el", u.num_qc, s.n_el);
        updatequantumsolutions::updatenumberofmaxeigenvalue("hl", u.num_qc, s.n_hl);
    } else {
        if (!one_of(u.kind_kp, {"8x8", "6x6", "4x4"})) stop("Error calculate_kp_par: kind_kpC ill-defined.");
        // A point keeps no more states than the zone centre had. With 12 electron states there, a
        // point that finds 14 keeps its first 12, and one that finds 10 records 10. As electrons
        // are ordered upward and holes downward, the states cut are those farthest from the gap.
        const int m_el = std::min(o1::max_num_el1d, s.n_el);
        const int m_hl = std::min(o1::max_num_hl1d, s.n_hl);
        auto& el = record(1, u.num_qc);
        auto& hl = record(2, u.num_qc);
        // Threads write to the shared store at the same time; this works without a lock because
        // the slots touched here all carry the index ik of the thread's own point.
        el.num_ev_kparv(ik) = m_el;
        hl.num_ev_kparv(ik) = m_hl;
        for (int m = 1; m <= m_el; ++m)
            el.eigenvaluesv(m, 1, 1, ik) = at1(s.eigenvalue_elv, m);
        for (int m = 1; m <= m_hl; ++m)
            hl.eigenvaluesv(m, 1, 1, ik) = at1(s.eigenvalue_hlv, m);
        // The states beyond the point's own count stay zero in the record.
        const auto copy = [&](const farray<cplx, 3>& from, int count, farray<cplx, 3>& to) {
            // The buffer still holds the thread's previous point. Without this fill, a point with
            // fewer states would write the old spinors again in its upper slots.
            to.fill(cplx{});
            for (int m = 1; m <= count; ++m)
                for (int p = 1; p <= u.n_points; ++p)
                    for (int c = 1; c <= 8; ++c)
                        to(c, p, m) = from(c, p, m);
        };
        // Electron states arise in the 8x8 model alone; for the others the electron count is zero
        // and save_spinor1d writes no electron record.
        if (u.kind_kp == "8x8") copy(s.spinor_elm, m_el, w.spinor_elm);
        copy(s.spinor_hlm, m_hl, w.spinor_hlm);
    }
    test_time::get_cpu_time();
    test_time::get_system_time();
}

} // namespace

// Either list may have to take all N states of a solve, so both are given N slots. For 100 points
// of an 8x8 model one spinor array holds 8 * 100 * 800 = 640,000 complex values, about 10 MB, and
// each thread owns two of them.
void optics_states::size_for(int n_points, int N) {
    try {
        eigenvalue_elv.assign(static_cast<std::size_t>(N), 0.0);
        eigenvalue_hlv.assign(static_cast<std::size_t>(N), 0.0);
        spinor_elm.allocate({8, n_points, N}, cplx{});
        spinor_hlm.allocate({8, n_points, N}, cplx{});
    } catch (const std::bad_alloc&) {
        stop("Error calculate_kp_par: Allocation failed.");
    }
}

// Works on copies kept in `states`: the matrix is copied or scaled for the solver, the vectors
// found are sorted into two index lists by their component weights, and the lists are then walked
// to normalise and store the states inside the window. Whatever `states` held from an earlier
// point is overwritten, so an object may serve one thread at a time. diagv needs N nonzero
// entries.
void optics_calculate_kp_eigenvalues(int thread, int n_points, int num_qc, double e_max, double e_min,
                                     std::string_view kind_kp, std::span<const std::string> boundary,
                                     bool verbose, const farray<cplx, 2>& matrix,
                                     std::span<const double> diagv, optics_states& states) {
    namespace mm = memorymanagement;
    using i64 = std::int64_t;
    const std::string kind(fortran_text::trim(kind_kp));
    if (!one_of(kind, {"8x8", "6x6", "4x4"})) stop("Error calculate_kp_eigenvalues: kind_kpC not allowed.");
    if (verbose) {
        out::print({"optical absorption..."});
        out::print({kind + " k.p:"});
    }
    const int dim = module_common_masks::domain_dimension;
    const std::string solver(fortran_text::trim(getcontrols::getkpeigenvaluesolver(dim)));
    const std::string discretization(fortran_text::trim(getcontrols::getkpdiscretization(dim)));
    if (verbose)
        out::write("(A,A,A,A)", {"  schroedinger-kp-discretization = ", discretization,
                                 ", schroedinger-kp-ev-solv        = ", solver});
    const auto t = mod_setup_kp_mat::get_kp_type_info(kind);
    const int kp_dim = t.N;
    const std::string location = kp_dim == 8 ? "bottom-interior" : "top";
    const int N = kp_dim * n_points;
    if (verbose) out::write("(A,I12)", {" dimension of k.p Schroedinger matrix = ", N});
    // This choice decides three things together: the storage expected of `matrix`, whether the
    // weights go to the solver or into the matrix, and whether the vectors must be scaled back.
    // The assembly's form has to match it, and a new solver name needs a place in one of the two
    // lists.
    const bool band = one_of(solver, {"LAPACK-ZHBGVX", "laband"});
    const bool dense = one_of(solver, {"FEASTd", "LAPACK-ZHEEVX", "lapack"});
    // The stop's text, then the line that names the setting.
    if (!band && !dense)
        stop("Error calculate_kp_eigenvalues: SchroedingerEvSolvC ill-defined.\n" +
             get_control_numeric::eigenvalue_solver_origin(
                 "schroedinger-kp-ev-solv", solver,
                 "lapack, laband, LAPACK-ZHEEVX, LAPACK-ZHBGVX or FEASTd (the k.p states of the optics)"));
    // Columns are compared because both layouts have N of them, while the band layout has fewer
    // rows. An unallocated matrix counts as 0 columns and so ends in the stop below.
    const int columns = matrix.allocated() ? matrix.extent(2) : 0;
    if (columns != N) {
        out::print({"dim_kp_matrix(DIM=1) = ", matrix.allocated() ? matrix.extent(1) : 0});
        out::print({"dim_kp_matrix(DIM=2) = ", columns});
        out::print({"N = dim_qr * kp_dim  = ", N});
        out::print({"dim_qr               = ", n_points});
        out::print({"kp_dim               = ", kp_dim});
        out::print(
            {"Error calculate_kp_eigenvalues: Grid and matrix inconsistent ( N /= dim_kp_matrix(DIM=2) )."});
        stop();
    }
    // The banded drivers solve M x = E diag(1/diagv^2) x; the dense ones the
    // scaled standard problem diag(diagv) M diag(diagv).
    std::vector<double>& normv = states.normv;
    // Stays zero for the dense solvers, whose weights are worked into the matrix instead. For the
    // banded ones an entry of 0.5 in diagv becomes 1 / 0.25 = 4 on the right-hand side.
    normv.assign(static_cast<std::size_t>(N), 0.0);
    if (band)
        for (int i = 1; i <= N; ++i)
            at1(normv, i) = 1.0 / (at1(diagv, i) * at1(diagv, i));
    out::write("(A,F11.6,A,F11.6,A)",
               {" Calculating eigenvalues in energy interval [", e_min, ",", e_max, "] [eV]."});
    farray<cplx, 2>& copy = states.matrix_copy;
    // The solver gets a copy because LAPACK's eigenvalue drivers overwrite the matrix passed to
    // them; `matrix` itself is const and stays as assembled.
    if (band) {
        mm::printrequiredmemory(i64{matrix.extent(1)} * N, "COMPLEX",
                                "Allocate B x N matrix for banded Hamiltonian:");
        try {
            copy = matrix;
        } catch (const std::bad_alloc&) {
            stop("Error calculate_kp_eigenvalues: Allocation failed.");
        }
    } else {
        mm::printrequiredmemory(i64{N} * N, "COMPLEX", "Allocate N x N HamiltonianMatrixM:");
        try {
            copy.allocate({N, N});
        } catch (const std::bad_alloc&) {
            stop("Error: Allocation of HamiltonianMatrixM failed.");
        }
        // With D = diag(diagv) and x = D y, the problem M x = E D^-2 x becomes D M D y = E y. The
        // eigenvalues are unchanged, but the solver returns y, so the classification loop has to
        // multiply by D again.
        for (int j = 1; j <= N; ++j)
            for (int i = 1; i <= N; ++i)
                copy(i, j) = at1(diagv, i) * matrix(i, j) * at1(diagv, j);
    }
    mm::printrequiredmemory(i64{N} * N, "COMPLEX", "Allocate N x N matrix for Hamiltonian:");
    farray<cplx, 2>& vectors = states.vectors;
    std::vector<double>& eigvalv = states.eigvalv;
    try {
        // Room for the full spectrum, since the number of states inside the window is not known
        // before the solve.
        vectors.allocate({N, N}, cplx{});
        eigvalv.assign(static_cast<std::size_t>(N), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error calculate_kp_eigenvalues: Allocation failed.");
    }
    int found = 0;
    mod_sg_1d::geteigenvectorsstandard(
        N, N, location, solver, discretization, true, control_numeric::debugl, e_min, e_max, 1, N, "energy",
        copy, normv, thread, found, eigvalv, vectors, nullptr,
        {"'e-min-state' / 'e-max-state' of $optical-absorption", "'schroedinger-kp-ev-solv'", nullptr, [&] {
             return mod_sg_1d::window_entries_place("$optical-absorption", "e-min-state", "e-max-state",
                                                    e_min, e_max);
         }});
    // The count bounds the loops over the columns of vectors, of which there are N, so it is held
    // within 0 and N.
    found = std::clamp(found, 0, N);

    // Spare state slots do no harm, so a larger third extent is kept; the number of grid points
    // has to match exactly. A thread whose arrays were not sized beforehand gets them here.
    if (states.spinor_elm.extent(3) < N || states.spinor_elm.extent(2) != n_points)
        states.size_for(n_points, N);
    states.n_el = states.n_hl = 0;
    std::fill(states.eigenvalue_elv.begin(), states.eigenvalue_elv.end(), 0.0);
    std::fill(states.eigenvalue_hlv.begin(), states.eigenvalue_hlv.end(), 0.0);
    // Clearing whole arrays keeps two promises: slots beyond n_el and n_hl are zero, and so are
    // components that the model does not have, such as 1 and 2 of a 6x6 state.
    states.spinor_elm.fill(cplx{});
    states.spinor_hlm.fill(cplx{});

    if (control_numeric::debugl) {
        out::print({" eigenvalue [eV]  electronlike   holelike   total number of electrons/holes"});
        out::print({std::string(" ") + std::string(74, '-')});
    }
    // Classification of every state found: undo the dense scaling, then
    // weigh the conduction (1, 2) against the valence components (3-8).
    std::vector<int> electron_like, hole_like;
    // Column numbers are collected instead of states, so that the holes can be taken in reverse
    // order once the whole list is known.
    electron_like.reserve(static_cast<std::size_t>(found));
    hole_like.reserve(static_cast<std::size_t>(found));
    for (int l = 1; l <= found; ++l) {
        // Turns the dense solver's y back into x = D y. It must come before the weights and the
        // norm are summed, as both are meant for the real state. The banded solvers already return
        // x.
        if (dense)
            for (int j = 1; j <= N; ++j)
                vectors(j, l) *= at1(diagv, j);
        double w_el = 0.0, w_hl = 0.0;
        for (int p = 1; p <= n_points; ++p)
            for (int c = 1; c <= kp_dim; ++c) {
                // The components of a grid point lie next to each other: point 3, component 2 of
                // an 8x8 model is row (3 - 1) * 8 + 2 = 18. t.first shifts the model's component
                // into the 8-band basis, so a 6x6 model, which starts at 3, adds all its weight to
                // w_hl.
                const double w = std::norm(vectors((p - 1) * kp_dim + c, l));
                (t.first + c - 1 <= 2 ? w_el : w_hl) += w;
            }
        if (kind == "4x4") stop("Error optics_calculate_kp_eigenvalues: kind_kpC ill-defined.");
        // The comparison is strict, so a state with equal weights counts as a hole, and models
        // other than 8x8 give no electrons at all.
        const bool electron = kind == "8x8" && w_hl < w_el;
        (electron ? electron_like : hole_like).push_back(l);
        if (control_numeric::debugl)
            out::write("(EN16.6,A,EN16.6,EN16.6,I6,I6)",
                       {at1(eigvalv, l), " [eV]", w_el, w_hl, static_cast<int>(electron_like.size()),
                        static_cast<int>(hole_like.size())});
    }
    // Each kept state is normalised with the nodes' box volumes, the weights
    // of every matrix element of the optics (the solver's row measure is
    // not that volume, so its vectors alone would carry another norm).
    const auto& volumes = gitter::qcv(num_qc).norm_sgv;
    // Tests the window once more, ends included, before count moves, so a rejected state leaves no
    // gap in the slots and n_el + n_hl may be smaller than found. The arrays have N slots, enough
    // for every state found.
    const auto keep = [&](int l, std::vector<double>& ev, farray<cplx, 3>& spinor, int& count) {
        const double E = at1(eigvalv, l);
        if (E < e_min || E > e_max) return;
        double norm = 0.0;
        for (int p = 1; p <= n_points; ++p)
            for (int c = 1; c <= kp_dim; ++c)
                norm += volumes(p) * std::norm(vectors((p - 1) * kp_dim + c, l));
        // Written as a negated comparison so that a NaN norm is caught as well as zero; either
        // would spread through the scale factor into the spinor.
        if (!(norm > 0.0)) {
            out::print(
                {"Error optics_calculate_kp_eigenvalues: eigenvector of zero norm at E = ", E, " [eV]"});
            stop();
        }
        // Makes the volume-weighted sum of the squared components 1: a norm of 4 gives the scale
        // 0.5, and 4 * 0.5 * 0.5 = 1.
        const double scale = 1.0 / std::sqrt(norm);
        ++count;
        at1(ev, count) = E;
        // The state moves from the model's components to the 8-band basis: c = 1 to 6 of a 6x6
        // model land in 3 to 8, the shift used in the weighing above.
        for (int p = 1; p <= n_points; ++p)
            for (int c = 1; c <= kp_dim; ++c)
                spinor(t.first + c - 1, p, count) = scale * vectors((p - 1) * kp_dim + c, l);
    };
    // Electrons keep the order of the solver, so slot 1 is the lowest of them.
    for (const int l : electron_like)
        keep(l, states.eigenvalue_elv, states.spinor_elm, states.n_el);
    // Holes go backwards: columns 1, 2 and 5 fill the slots as 5, 2, 1, which puts the highest
    // hole state first. calculate_kp_par relies on this order when it cuts a point to the first
    // slots.
    for (auto it = hole_like.rbegin(); it != hole_like.rend(); ++it)
        keep(*it, states.eigenvalue_hlv, states.spinor_hlm, states.n_hl);

    const std::vector<std::string> names(boundary.begin(), boundary.end());
    out::print({"electron eigenvalues:"});
    mod_calculate_kp_eigenvalues::printeigenvaluestoscreen(names, states.n_el, states.eigenvalue_elv);
    out::print({"hole eigenvalues:"});
    mod_calculate_kp_eigenvalues::printeigenvaluestoscreen(names, states.n_hl, states.eigenvalue_hlv);
}

// One record of the store, that of `charge`, supplies the boundary conditions and the k grid for
// the whole update. For interband absorption it is the electron record, and the hole record is
// first checked against it and later given the same grid.
void optics_update_kp1d(int num_qc, std::span<const double> phiv) {
    const auto entry = mod_update_kp::kp_update_entry(num_qc, phiv);
    if (!entry.kp) return;
    const int dim = module_common_masks::domain_dimension;
    out::print({"update_kp - in (optics)"});

    const std::string& absorption = co::kindabsorptionc;
    int charge = 1;
    if (absorption == "in_vb") {
        charge = 2;
    } else if (absorption == "in_cb") {
        charge = 1;
    } else if (absorption == "inter") {
        const auto& el = record(1, num_qc);
        const auto& hl = record(2, num_qc);
        // A single solve per k point yields both carriers, so two different sets of boundary
        // conditions could not both be met.
        bool same = true;
        for (int d = 1; d <= dim; ++d)
            same = same &&
                   fortran_text::trim(at1(el.boundarycv, d)) == fortran_text::trim(at1(hl.boundarycv, d));
        if (!same) {
            out::line(
                " Error optics_update_kp1D: 'boundaryCV' for electrons is not equal to 'boundaryCV' for "
                "holes.");
            out::line(" electrons: boundaryCV = " + joined(el));
            out::line(" holes:     boundaryCV = " + joined(hl));
            out::line(" Interband optics take the same boundary conditions for electrons and holes; those of "
                      "quantum cluster " +
                      std::to_string(num_qc) + " stand at:");
            getboundarycondschroed::place_model_boundaries(num_qc, dim);
            stop();
        }
    } else {
        stop("Error optics_update_kp1D: kind_transitionC ill-defined.");
    }
    auto& rec = record(charge, num_qc);
    // A named object, so that it lives until the function returns and thus through all the solves
    // below.
    const mod_update_kp::potential_copy phi_kp(phiv);

    update u;
    u.num_qc = num_qc;
    // The entry's kind may be longer than the model name; three characters are kept because the
    // solve compares with "8x8", "6x6" and "4x4" exactly.
    u.kind_kp = entry.kind.substr(0, 3);
    u.n_points = gitter::dim_qrv(num_qc);
    u.N = mod_setup_kp_mat::get_dim_kp_matrix(num_qc);
    u.form = mod_update_kp::matrix_form(entry.solver);

    // The solves below use a single boundary set for all k points and carriers, so a record with
    // more than one is refused.
    if (rec.num_bc_sets != 1) {
        out::print({"Mixed boundary conditions not implemented for optics."});
        out::print({"dim_boundary = ", rec.num_bc_sets, " (must be equal to 1)"});
        stop();
    }
    u.boundary.resize(static_cast<std::size_t>(dim));
    for (int d = 1; d <= dim; ++d)
        at1(u.boundary, d) = std::string(fortran_text::trim(at1(rec.boundarycv, d)));
    // Conversion comes before the test, so the loop below judges the conditions that the assembly
    // will really receive.
    mod_update_kp::convertmixedboundarycondition(1, u.boundary);
    for (const auto& b : u.boundary)
        if (b != "dir")
            stop_at("Error optics_update_kp1D: Only Dirichlet boundary conditions supported so far,",
                    [num_qc] { place_boundary_conditions(num_qc); });
    // Directions outside the simulation keep "---"; in one dimension the array reads "dir", "---",
    // "---". The views point into u.boundary, which must not be changed while they are in use.
    std::array<std::string_view, 3> views{"---", "---", "---"};
    for (int d = 1; d <= dim; ++d)
        at1(views, d) = at1(u.boundary, d);
    box_int_routines::setperiodiclength_global(num_qc, views, false);

    const bool reading = co::readindataforopticsl;
    // At least one thread, so that work has an entry for the zone-centre solve even when the
    // setting is zero.
    const int threads = std::max(1, system_specific_module::numberofthreads);
    // The zone-centre solve on the calling thread alone, as on one thread.
    std::optional<static_loop::calling_thread_only> before_loop;
    // Held in an optional so that the restriction can be lifted by reset() right before the loop;
    // on the reading path it ends with the function.
    before_loop.emplace();
    // The work arrays of every thread, the zone-centre solve using thread 0's.
    std::vector<thread_work> work;
    if (!reading) {
        out::print({"Solve k.p Hamiltonian once for k_par = 0 to get maximum number of eigenvalues."});
        out::line(" Calculate k.p eigenstates for ...");
        work.resize(static_cast<std::size_t>(threads));
        // Index 1 is the entry of thread 0, because the loop finds its work arrays at t + 1.
        at1(work, 1).states.size_for(u.n_points, u.N);
        calculate_kp_par(u, at1(work, 1), 1, 0.0, 0.0, 0.0, true, true, 1);
        // Has to follow the solve above, which sets the two state counts passed here. The
        // zone-centre states themselves are not stored; the loop solves all grid points afresh.
        mod_generate_optics1d::allocate_kp_optics_1d(o1::num_k_points1d, o1::max_num_el1d, o1::max_num_hl1d,
                                                     u.n_points);
    }

    // The k-parallel grid of the driving record (for interband absorption
    // shared by the hole record).
    if (fortran_text::trim(rec.k_range_det_method) != "k-max-input") {
        out::print({"Not implemented yet for optics:"});
        out::print({"k-range-determination-method = bulk-dispersion-analysis"});
        stop();
    }
    if (absorption == "inter") {
        const auto& el = record(1, num_qc);
        const auto& hl = record(2, num_qc);
        // The carriers share one grid, so their ranges must agree; the tolerance of 1e-12 per
        // Angstrom lets rounding pass.
        if (std::abs(el.k_max - hl.k_max) > 1e-12) {
            out::line(
                " Error generate_optics1D:  k-range for electrons and holes must be equal and larger than "
                "zero for interband transitions.");
            out::print({"   k-range (el) = ", el.k_max});
            out::print({"   k-range (hl) = ", hl.k_max});
            stop();
        }
    }
    const double range_k = rec.k_max;
    out::write("(A,EN22.9,A)", {" range_k              = ", range_k, " [1/Angstrom]"});
    rec.range_k = range_k;
    mod_update_kp::fill_k_parallel1d(rec, range_k);
    // Code that reads the hole record must find the grid the states were solved on, so every grid
    // quantity is copied from the electron record. If fill_k_parallel1d comes to set a further
    // one, it belongs in this list too.
    if (absorption == "inter") {
        auto& hl = record(2, num_qc);
        hl.k_yv = rec.k_yv;
        hl.k_zv = rec.k_zv;
        hl.weightv = rec.weightv;
        hl.k_xy_im = rec.k_xy_im;
        hl.isymmetry = rec.isymmetry;
        hl.num_wedges = rec.num_wedges;
        hl.k_xy_map_complete = rec.k_xy_map_complete;
        hl.delta_k = rec.delta_k;
        hl.k_max = rec.k_max;
        hl.range_k = rec.range_k;
    }
    // Published for the output: save_eigenvalues1d writes k_max_optics into the head of both
    // eigenvalue files.
    o1::k_max_optics = rec.k_max;
    o1::delta_k1d = rec.delta_k;
    out::write("(A,F14.6,A)", {" grid spacing in k space: delta_k     = ", o1::delta_k1d, " [1/Angstrom]"});
    out::write("(A,F14.6,A)", {" 0 <= k_max <= ", o1::k_max_optics, " [1/Angstrom]"});

    // The reader replaces the values set above by those of the files, among them the number of
    // spinor files, which follows the threads of the run that wrote them and not those of this
    // one.
    if (reading) {
        out::print({"Reading in k.p eigenstates."});
        read_and_save_optics::read_eigenvalues1d(co::opticsdirectoryc, o1::numberofthreadsforoutput);
        return;
    }

    // Without this the loop below would still run on the calling thread alone.
    before_loop.reset();
    o1::numberofthreadsforoutput = threads;
    mod_parallel::call_omp_set_num_threads(threads);
    read_and_save_optics::open_spinor1d(15, 16, co::opticsdirectoryc, threads, "write");
    // Thread ids run from 0, so the tables need the entries 0 to threads - 1 before any thread
    // assembles a matrix.
    mod_update_kp::recreate_tables(0, threads - 1);
    // Records written so far by each thread (thread t at index t + 1).
    std::vector<int> recordcountv(static_cast<std::size_t>(threads), 0);
    if (o1::k_parallel_tablev.allocated())
        stop("Error optics_update_kp1D: k_parallel_tableV allocated twice.");
    o1::k_parallel_tablev.allocate({o1::num_k_points1d}, {});
    // The spinor buffer of every thread, of the shape of the cluster's slot.
    for (auto& w : work) {
        // The third extent is the common maximum and not a point's own count, because records of a
        // file must all have the same length.
        w.spinor_elm.allocate({8, u.n_points, std::max(o1::max_num_el1d, 0)}, cplx{});
        w.spinor_hlm.allocate({8, u.n_points, std::max(o1::max_num_hl1d, 0)}, cplx{});
    }
    // The k points in contiguous blocks, one per thread; thread t writes its
    // records 1, 2, ... to its own files and notes in the table where each of
    // its points went.
    static_loop::run(o1::num_k_points1d, [&](int ik, int) {
        const int t = mod_parallel::getthreadid();
        thread_work& w = at1(work, t + 1);
        // Incremented before use, so a thread's records start at 1. If thread 2 gets the points 7,
        // 8 and 9, the table holds {2,1}, {2,2} and {2,3} for them, and read_spinor1d finds point
        // 8 in record 2 of that thread's files.
        const int r = ++at1(recordcountv, t + 1);
        o1::k_parallel_tablev(ik) = {t, r};
        const auto k = mod_update_sg::get_kxkykz_values_of_k_vector("kp", charge, num_qc, 0, 1, ik);
        out::write("(A,I6,A,I6,A)",
                   {" Calculate k.p eigenstates for k_parallel = ", ik, " of ", o1::num_k_points1d, ":"});
        calculate_kp_par(u, w, ik, k.kx, k.ky, k.kz, false, false, t);
        // Writes from the thread's own buffers into the thread's own files, so no two threads
        // share a spinor array or a file position here.
        read_and_save_optics::save_spinor1d(15, 16, r, t, w.spinor_elm, w.spinor_hlm);
    });
    // Frees the matrices and spinors of all threads; the eigenvalues are in the store and the
    // spinors in the files by now.
    work.clear();
    // Back to the single entry 1, the index that the zone-centre solve passes.
    mod_update_kp::recreate_tables(1, 1);
    out::line(" DONE calculating (k_parallel,k_SL) points.");
    // Must wait for the end of the loop, since it writes the eigenvalues of all points and the
    // complete k-point table. The spinor files opened above remain open on return.
    read_and_save_optics::save_eigenvalues1d(co::opticsdirectoryc, threads);
}

} // namespace sq3::mod_optics_update_kp1d
