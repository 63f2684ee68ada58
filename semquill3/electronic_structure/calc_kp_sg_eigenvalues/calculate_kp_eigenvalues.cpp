#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/routines_for_eigensolver/locked_levels.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <new>

namespace sq3::mod_calculate_kp_eigenvalues {

namespace {

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool iterative(std::string_view solver) {
    return one_of(solver, {"Jacobi-Davidson", "arpack", "chearn", "it_jam"});
}

bool banded(std::string_view solver) {
    return one_of(solver, {"LAPACK-ZHBGVX", "laband"});
}

bool dense(std::string_view solver) {
    return one_of(solver, {"FEASTd", "LAPACK-ZHEEVX", "lapack"});
}

// Settings 4 of the set-up: iteration limit, residual and extra eigenvalues
// of the simulation dimension.
void dimension_settings(kp_solve& s) {
    namespace cn = control_numeric;
    switch (module_common_masks::domain_dimension) {
    case 1:
        s.maxit = cn::schroedingerkpiterations1d;
        s.residual = cn::schroedingerkpresidual1d;
        s.moreev = cn::schroedingerkpmoreev1d;
        break;
    case 2:
        s.maxit = cn::schroedingerkpiterations2d;
        s.residual = cn::schroedingerkpresidual2d;
        s.moreev = cn::schroedingerkpmoreev2d;
        break;
    case 3:
        s.maxit = cn::schroedingerkpiterations3d;
        s.residual = cn::schroedingerkpresidual3d;
        s.moreev = cn::schroedingerkpmoreev3d;
        break;
    default:
        break;
    }
}

// Set-up 8: the matrix handed over must have the order of the cluster's model.
void check_matrix(const kp_solve& s, const farray<cplx, 2>& kp_matrixM) {
    if (iterative(s.solver)) {
        const auto& m = sparse_matrix::sparsev(s.id);
        const int stored = m.ija.empty() ? 0 : m.ija.front() - 2;
        if (stored == s.N) return;
        out::print({"Error calculate_kp_eigenvalues: Grid and matrix inconsistent ( N /= ija(1)-2 )."});
        out::print({"ija(1)-2            = ", stored});
        out::print({"N = dim_qc * kp_dim = ", s.N});
        out::print({"dim_qc              = ", s.dim_qc});
        out::print({"kp_dim              = ", s.kp_dim});
        stop();
    }
    const int rows = kp_matrixM.allocated() ? kp_matrixM.extent(1) : 0;
    const int columns = kp_matrixM.allocated() ? kp_matrixM.extent(2) : 0;
    if (columns == s.N) return;
    out::print({"dim_kp_matrix(DIM=1) = ", rows});
    out::print({"dim_kp_matrix(DIM=2) = ", columns});
    out::print({"N = dim_qc * kp_dim  = ", s.N});
    out::print({"dim_qc               = ", s.dim_qc});
    out::print({"kp_dim               = ", s.kp_dim});
    out::print(
        {"Error calculate_kp_eigenvalues: Grid and matrix inconsistent ( N /= dim_kp_matrix(DIM=2) )."});
    stop();
}

// Set-up 12: the weights of the norm of every row.
void norm_weights(kp_solve& s) {
    s.normv.assign(static_cast<std::size_t>(s.N), 0.0);
    bool by_volume = dense(s.solver);
    if (iterative(s.solver)) {
        if (s.discretization == "box-integration")
            by_volume = false;
        else if (s.discretization == "finite-differences" || s.discretization == "finitedifference1D")
            by_volume = true;
        else
            stop("Error calculate_kp_eigenvalues: SchroedingerkpDiscrC ill-defined.");
    }
    // A periodic cluster's states are normalised with the measure of the
    // rows its Hamiltonian is assembled on, 1/d^2 for box integration and
    // 1/(2^dim d^2) for finite differences: the node volumes of the cluster
    // lack the cell that closes the period (or hold the cell beyond a
    // cluster inside its domain), so the band shares of its states summed to
    // 1.06 (box) and 1.10 (finite differences) in a 1D well filling its period.
    const int dim = module_common_masks::domain_dimension;
    bool periodic = false;
    for (int d = 1; d <= std::min<int>(dim, static_cast<int>(s.boundary.size())); ++d)
        periodic = periodic || std::string_view(at1(s.boundary, d)).substr(0, 3) == "per";
    const double rows = s.discretization == "box-integration" ? 1.0 : std::ldexp(1.0, -dim);
    const auto& volumes = gitter::qcv(s.num_qc).norm_sgv;
    for (int j = 1; j <= s.dim_qc; ++j)
        for (int c = 1; c <= s.kp_dim; ++c) {
            const int i = (j - 1) * s.kp_dim + c;
            const double d = at1(s.diagV, i);
            if (periodic)
                at1(s.normv, i) = rows / (d * d);
            else
                at1(s.normv, i) = by_volume ? volumes(j) : 1.0 / (d * d);
        }
}

// Step 7 of the dense and banded branch: fewer states on the carrier's side
// of E_separate than asked for.
[[noreturn]] void too_few_states(const kp_solve& s, int count) {
    const bool electrons = s.chargeC == "el";
    out::print({"Error calculate_kp_eigenvalues: Too many eigenvalues specified. charge = " + s.chargeC});
    out::print({" dimension of k.p Hamiltonian: N = ", s.N});
    out::print({" number of states found          = ", count});
    out::print({" number of states requested      = ", s.num_ev});
    if (electrons)
        out::print({" Upper limit for electron states cannot exceed: N * 2/8 = ", s.N / 4});
    else
        out::print({" Upper limit for hole states cannot exceed:     N * 6/8 = ", (6 * s.N) / 8});
    for (const char* text : {
             "  Sometimes it seems that the solvers 'LAPACK-ZHEEVX' or 'LAPACK-ZHBGVX' do not return",
             "  the requested eigenvalue numbers [i_min,i_max] of the interior of the spectrum.",
             "  However, this is not the case.",
             "  Very likely, there are spurious states in the band gap.",
             "  Use 'LAPACK-ZHEEV' or 'LAPACK-ZHBGV' instead. This will work but you",
             "  probably will not see the spurious states.",
             "  Use 'broken-gap' or 'full-band-density' to see the eigenstates in the band gap.",
         })
        out::write("(A)", {text});
    out::print({" E_separate = ", s.E_separate, " [eV]"});
    out::print({electrons ? " Only eigenvalues above E_separate were taken into account."
                          : " Only eigenvalues below E_separate were taken into account."});
    // The band edges, and E_separate between them, are those of the lattice
    // temperature: a hot device narrows its gaps until the states asked for
    // no longer lie on their side (the GaAs well from about 1500 K).
    namespace gp = mod_global_parameters;
    out::print(
        {"The band edges and E_separate are those at lattice-temperature =", gp::lattice_temp, "[K]:"});
    block_entries::place_lines(gp::lattice_temp_line,
                               gp::lattice_temp_from_input ? "$global-parameters"
                                                           : "$global-parameters (database)",
                               "lattice-temperature", block_entries::labels::compact);
    if (gp::temperaturesweepl && gp::temperaturesweepstepsize_line > 0)
        block_entries::place_lines(gp::temperaturesweepstepsize_line, "$global-parameters",
                                   "temperature-sweep-step-size", block_entries::labels::compact);
    mod_allocate_quantum_states_kp::place_eigenvalue_count(s.chargeC, s.num_qc, s.num_ev);
    stop();
}

// The dense and banded branch ("lapack", "LAPACK-ZHEEVX", "FEASTd",
// "laband", "LAPACK-ZHBGVX").
void dense_and_banded(const kp_solve& s, const farray<cplx, 2>& kp_matrixM, std::span<double> eigenvaluesV,
                      farray<cplx, 3>& spinorM) {
    namespace mm = memorymanagement;
    using i64 = std::int64_t;
    const int N = s.N;
    const bool band = banded(s.solver);
    // The solver's copy of the matrix and its vector block keep their storage
    // from one solve to the next (allocate refills in place), so the solves
    // of a k grid do not map and clear fresh pages for every point.
    farray<cplx, 2>& hamiltonianmatrixm = mod_setup_kp_mat::dense_solve_copy();
    static thread_local farray<cplx, 2> hambandm;
    if (band) {
        const int B = kp_matrixM.extent(1);
        mm::printrequiredmemory(i64{B} * N, "COMPLEX", "Allocate B x N matrix for banded Hamiltonian:");
        try {
            hamiltonianmatrixm = kp_matrixM;
        } catch (const std::bad_alloc&) {
            stop("Error calculate_kp_eigenvalues: Allocation failed.");
        }
    } else {
        mm::printrequiredmemory(i64{N} * N, "COMPLEX", "Allocate N x N HamiltonianMatrixM:");
        if (!(hamiltonianmatrixm.allocated() && hamiltonianmatrixm.extent(1) == N &&
              hamiltonianmatrixm.extent(2) == N)) {
            // The assembled matrix is held already: its scaled copy and the
            // solve are still to come.
            const bool periodic =
                !s.boundary.empty() && std::string_view(s.boundary.front()).substr(0, 3) == "per";
            const mod_setup_kp_mat::dense_kp_solve solve{
                s.solver, s.num_ev, module_common_masks::domain_dimension == 1 && !periodic};
            mod_setup_kp_mat::check_dense_kp_memory(
                s.num_qc, s.dim_qc, s.kp_dim, s.solver == "FEASTd" ? 2 : 1,
                "the solver's scaled copy of the k.p Hamiltonian", s.solver == "FEASTd" ? nullptr : &solve);
        }
        try {
            hamiltonianmatrixm.allocate({N, N});
        } catch (const std::bad_alloc&) {
            stop("Error: Allocation of HamiltonianMatrixM failed.");
        }
        for (int k = 1; k <= N; ++k) {
            const double dk = at1(s.diagV, k);
            for (int i = 1; i <= N; ++i)
                hamiltonianmatrixm(i, k) = at1(s.diagV, i) * kp_matrixM(i, k) * dk;
        }
    }
    // The drivers of an index window return the vectors of the window only;
    // those of the whole spectrum compute the states on the carrier's side
    // of E_separate and one more at each end, which the loop below chooses
    // from as it would from the whole spectrum.
    const bool window_only = s.interval == "number" && one_of(s.solver, {"LAPACK-ZHEEVX", "LAPACK-ZHBGVX"});
    const bool whole_spectrum = one_of(s.solver, {"lapack", "laband"});
    mod_sg_1d::states_beside beside;
    beside.energy = s.E_separate;
    beside.above = s.chargeC == "el";
    beside.count = s.num_ev;
    const int window_states = s.window.i_max - s.window.i_min + 1;
    const int columns = window_only      ? std::min(N, window_states)
                        : whole_spectrum ? std::min(N, s.num_ev + 2)
                                         : N;
    mm::printrequiredmemory(i64{N} * columns, "COMPLEX", "Allocate N x N matrix for Hamiltonian:");
    // The vectors of every state (the contour solver) are a matrix of that size again.
    if (columns == N && !(hambandm.allocated() && hambandm.extent(1) == N && hambandm.extent(2) == N))
        mod_setup_kp_mat::check_dense_kp_memory(s.num_qc, s.dim_qc, s.kp_dim, 1,
                                                "the solver's vectors of every state");
    std::vector<double> eigvalv;
    try {
        hambandm.allocate({N, columns});
        eigvalv.assign(static_cast<std::size_t>(N), 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error: Allocation of hambandM failed.");
    }
    int nfound = 0;
    mod_sg_1d::feast_controls controls = mod_sg_1d::kp_controls;
    controls.window_place = [&s] { return mod_sg_1d::window_cutoff_place(s.chargeC, s.Emin, s.Emax); };
    // A solver that finds fewer states than asked for names the count of the cluster's quantum model.
    const stop_place count_place(
        [&s] { mod_allocate_quantum_states_kp::place_eigenvalue_count(s.chargeC, s.num_qc, s.num_ev); });
    mod_sg_1d::geteigenvectorsstandard(N, window_only ? window_states : s.num_ev, s.location, s.solver,
                                       s.discretization, true, system_specific_module::debuglevel > 1, s.Emin,
                                       s.Emax, s.window.i_min, s.window.i_max, s.interval, hamiltonianmatrixm,
                                       s.normv, s.id, nfound, eigvalv, hambandm,
                                       whole_spectrum ? &beside : nullptr, controls);

    std::fill(eigenvaluesV.begin(), eigenvaluesV.end(), 0.0);
    spinorM.fill(cplx(0));
    const bool electrons = s.chargeC == "el";
    const int found = std::clamp(nfound, 0, std::min(N, columns));
    std::vector<cplx> v(static_cast<std::size_t>(N));
    int count = 0;
    // The carrier's state num_ev + 1, when the solve holds one: whether the
    // count cuts a degenerate level.
    std::vector<double> listed;
    for (int k = 1; k <= found; ++k) {
        const int n = electrons ? k : found + 1 - k;
        const double E = at1(eigvalv, n);
        if (electrons ? E < s.E_separate : s.E_separate < E) continue;
        listed.push_back(E);
        if (++count > s.num_ev) break;
        for (int i = 1; i <= N; ++i)
            at1(v, i) = hambandm(i, n);
        // The banded drivers return the vectors of the weighted problem,
        // normalised already; the dense ones those of the scaled matrix.
        if (!store_kp_state(s, count, v, E, !band, !band, eigenvaluesV, spinorM)) {
            out::print({"Error calculate_kp_eigenvalues (lapack): Eigenfunction zero (" + s.chargeC + ")."});
            stop();
        }
    }
    printeigenvaluestoscreen(std::vector<std::string>(s.boundary.begin(), s.boundary.end()),
                             std::min(count, s.num_ev), eigenvaluesV);
    if (count < s.num_ev) too_few_states(s, count);
    locked_levels::warn_if_cut("calculate_kp_eigenvalues", listed, s.num_ev, false,
                               locked_levels::values_gap(listed, 0.0));
}

} // namespace

index_window kp_index_window(std::string_view location, int N, int n, bool brokengap) {
    index_window w;
    const int conduction_start = (N / 8) * 6;
    if (location == "bottom") {
        w.i_min = 1;
        w.i_max = std::min(n, N);
    } else {
        if (location == "bottom-interior") {
            w.i_min = conduction_start - n + 1;
            if (brokengap) w.i_min += static_cast<int>(0.05 * w.i_min);
        } else if (location == "top") {
            w.i_min = N - n + 1;
        } else {
            w.i_min = conduction_start + 1;
            if (brokengap) w.i_min -= static_cast<int>(0.15 * w.i_min);
            w.i_min = std::min(w.i_min, N - n + 1);
        }
        w.i_max = w.i_min + n - 1;
        if (w.i_min <= 0) w.i_min = 1;
        if (w.i_max > N) w.i_max = N;
    }
    w.i_min = std::min(w.i_min, N - n + 1);
    w.i_max = std::max(w.i_max, n);
    return w;
}

index_window kp_solve_window(std::string_view chargeC, std::string_view location, int N, int n,
                             bool brokengap) {
    index_window w = kp_index_window(location, N, n, brokengap);
    if (chargeC == "el" && w.i_max < N) ++w.i_max;
    if (chargeC != "el" && w.i_min > 1) --w.i_min;
    return w;
}

std::string kp_spectrum_location(std::string_view chargeC, int kp_dim, bool fullbanddensity) {
    if (chargeC == "el") return fullbanddensity ? "bottom" : "top-interior";
    if (chargeC == "hl") return kp_dim == 8 && !fullbanddensity ? "bottom-interior" : "top";
    stop("Error calculate_kp_eigenvalues: chargeC ill-defined.");
}

bool store_kp_state(const kp_solve& s, int m, std::span<cplx> v, double E, bool scaled, bool normalise,
                    std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    at1(eigenvaluesV, m) = E;
    // The scale of the norm: the vector's length times the largest weight
    // of a row (its scaling included).
    double length = 0, weight = 0;
    for (int i = 1; i <= s.N; ++i) {
        const double d = scaled ? at1(s.diagV, i) : 1.0;
        length += std::norm(at1(v, i));
        weight = std::max(weight, d * d * at1(s.normv, i));
    }
    if (scaled)
        for (int i = 1; i <= s.N; ++i)
            at1(v, i) *= at1(s.diagV, i);
    if (normalise) {
        const double nrm = generalmath::getnorm(v.first(static_cast<std::size_t>(s.N)), s.normv);
        // A norm at the rounding level of that scale is none: a state that
        // lies on rows of weight zero keeps the rounding of its solve there,
        // which a division would make a state.
        if (!(nrm > 1e-12 * std::sqrt(length * weight))) return false;
        for (int i = 1; i <= s.N; ++i)
            at1(v, i) /= nrm;
    }
    for (int j = 1; j <= s.dim_qc; ++j)
        for (int c = 1; c <= s.kp_dim; ++c)
            spinorM(s.first + c - 1, j, m) = at1(v, (j - 1) * s.kp_dim + c);
    return true;
}

void calculate_kp_eigenvalues(int id, int dim_qc, int num_qc, int num_ev, double E_separate,
                              std::string_view chargeC, std::string_view kind_kpC,
                              std::span<const std::string> boundary_conditionsC, bool print_detailsL,
                              const farray<cplx, 2>& kp_matrixM, std::span<const double> diagV,
                              std::span<double> eigenvaluesV, farray<cplx, 3>& spinorM) {
    using fortran_text::trim;
    kp_solve s;
    s.id = id;
    s.dim_qc = dim_qc;
    s.num_qc = num_qc;
    s.num_ev = num_ev;
    s.E_separate = E_separate;
    s.chargeC = std::string(chargeC);
    s.kind_kpC = std::string(trim(kind_kpC));
    s.boundary = boundary_conditionsC;
    s.print_detailsL = print_detailsL;
    s.diagV = diagV;

    // 1.-3. The model against the carrier.
    if (!one_of(s.kind_kpC, {"8x8", "6x6", "4x4"}))
        stop("Error calculate_kp_eigenvalues: kind_kpC not allowed.");
    magnetic_functions::warn_field_not_entered("calculate_kp_eigenvalues",
                                               "the k.p states, whose assembly takes no Peierls phases");
    if (print_detailsL) out::print({s.kind_kpC + " k.p:"});
    if (s.kind_kpC != "8x8" && chargeC == "el")
        stop("Error calculate_kp_eigenvalues: For electrons only 8x8 k.p is possible.");
    // 4. Settings of the dimension.
    const int dim = module_common_masks::domain_dimension;
    dimension_settings(s);
    s.solver = std::string(trim(getcontrols::getkpeigenvaluesolver(dim)));
    s.discretization = std::string(trim(getcontrols::getkpdiscretization(dim)));
    if (print_detailsL)
        out::write("(A,A,A,A)", {"  schroedinger-kp-discretization = ", s.discretization,
                                 ", schroedinger-kp-ev-solv        = ", s.solver});
    // 5.-7. Bands, spectrum location, order.
    const auto t = mod_setup_kp_mat::get_kp_type_info(s.kind_kpC);
    s.kp_dim = t.N;
    s.first = t.first;
    s.last = t.last;
    const std::string label = s.kp_dim != 1 ? "k.p" : "   ";
    s.location = kp_spectrum_location(chargeC, s.kp_dim, control_numeric::fullbanddensityl);
    s.N = s.kp_dim * dim_qc;
    if (print_detailsL) out::write("(A,A,A,I12)", {" dimension of ", label, " Schroedinger matrix = ", s.N});
    // 8. The matrix against the model.
    if (!iterative(s.solver) && !banded(s.solver) && !dense(s.solver))
        stop("Error calculate_kp_eigenvalues: SchroedingerEvSolvC ill-defined.");
    check_matrix(s, kp_matrixM);
    // 9.-11. Energy window, number of states, index window.
    const bool window = s.solver == "FEASTd" || s.solver == "chearn";
    s.interval = window ? "energy" : "number";
    if (window) mod_sg_1d::geteminemaxforevspectrum(chargeC, E_separate, s.Emin, s.Emax);
    s.n = s.solver == "arpack" ? num_ev + s.moreev : num_ev;
    s.window = kp_solve_window(chargeC, s.location, s.N, s.n, control_numeric::brokengapl);
    // 12. Weights of the norm.
    norm_weights(s);
    out::write("(A,F16.6,A)",
               {" Calculating eigenvalues with respect to E_separate = ", E_separate, " [eV]."});

    // 14. Dispatch.
    if (dense(s.solver) || banded(s.solver))
        dense_and_banded(s, kp_matrixM, eigenvaluesV, spinorM);
    else if (s.solver == "arpack")
        kp_branch_arpack(s, eigenvaluesV, spinorM);
    else if (s.solver == "Jacobi-Davidson")
        kp_branch_davidson(s, eigenvaluesV, spinorM);
    else if (s.solver == "it_jam")
        kp_branch_it_jam(s, eigenvaluesV, spinorM);
    else
        kp_branch_chearn(s, eigenvaluesV, spinorM);
}

} // namespace sq3::mod_calculate_kp_eigenvalues
