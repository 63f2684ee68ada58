/*
 * Solves the strain minimisation as a sparse linear system and turns the solution into node
 * displacements, strains at the material grid points and elastic energies. calculate_strain drives
 * this: it sets up the matrix by box integration or octant boxes, hands it to BiCGSTAB or the PCG
 * package, copies the unknowns to strain_data::um and then fills eps_gridm. With the
 * deformed-volume correction, set-up and solve repeat until the unknowns settle. Matrix,
 * right-hand side and switches are shared through namespaces rather than passed along, so
 * getstrainvoigtcalcsystem reads whatever the last solve left in um.
 */
#include "strain/strain_services.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/templates/bicg_templates.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/box_integration_strain.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/new_strain.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/strain_tensor_access.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace sq3::strain_services {

// Counts the passes whose solve ended with a nonzero info although the right-hand side was not
// zero. An octant-box solve that succeeds when repeated in nm is not counted.
int unconverged_solves = 0;

namespace {

// Whether the run has said that an octant-box solve is taken again on the
// displacements in nm.
bool nm_solve_said = false;

void reset() {
    unconverged_solves = 0;
    nm_solve_said = false;
}
// Constructing this object hands reset to run_state, so state added at namespace scope here
// belongs in reset too if it must not outlive a run.
const run_state::registrar registered{reset};

namespace sr = sparse_matrix_real;

// The strain matrix A: real sparse matrix 1, laid out.
sparse_store::record<double>& strain_matrix_record() {
    auto& m = sr::sparsev(1);
    sparse_store::lay_out(m);
    return m;
}

// Solver settings of the run's dimension.
struct solve_settings {
    // The order of the fields matters: settings_of_dimension fills them by position, as residual,
    // solver name, iteration limit.
    double residual = 0;
    std::string solver;
    int limit = 0;
};

// A dimension other than 1, 2 or 3 stops the run, so callers get complete settings or do not
// continue.
solve_settings settings_of_dimension() {
    namespace cn = control_numeric;
    switch (module_common_masks::domain_dimension) {
    case 1:
        return {cn::strainresidual1d, cn::strainlineqsolv1d, cn::strainiterations1d};
    case 2:
        return {cn::strainresidual2d, cn::strainlineqsolv2d, cn::strainiterations2d};
    case 3:
        return {cn::strainresidual3d, cn::strainlineqsolv3d, cn::strainiterations3d};
    default:
        out::line("Error calculate_strain: domain_dimension ill_defined.");
        stop();
    }
}

} // namespace

// Computes y = alpha A x + beta y in the form bicgstab_modified expects as a callback. Whether the
// matrix is read as symmetric comes from the global switch, which therefore has to agree with the
// way the matrix was set up.
void strain_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    // One work vector for the whole run, grown to the largest system.
    thread_local std::vector<double> hv;
    hv.resize(x.size());
    sparse_matrix_rout_real::matvec_sparse_real(static_cast<int>(x.size()), x,
                                                control_numeric::strainsymmsparsematrixl, 1, hv);
    // With beta zero the old y is not read at all. Multiplying it by zero would not be the same: a
    // NaN or infinity left in an unset y would spread into the result.
    if (beta == 0) {
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = alpha * hv[i];
    } else {
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = alpha * hv[i] + beta * y[i];
    }
}

// The preconditioner of the BiCGSTAB solve: it divides by the diagonal of A, which is stored in
// the first n values of sa. Each of these must be nonzero.
void psolve_strain(std::span<double> x, std::span<const double> b) {
    const auto& sa = strain_matrix_record().sa;
    for (std::size_t i = 0; i < b.size(); ++i)
        x[i] = b[i] / sa[i];
}

// maxit and tol go in as the limit and the wanted residual, and calculate_strain prints what they
// hold afterwards as the iterations and residual reached. x holds the starting guess on entry and
// the solution on return.
void pcg_drem_r(int n, std::span<double> x, std::span<const double> b, bool symmetric, int& maxit,
                double& tol, int& info) {
    info = 0;
    auto& m = strain_matrix_record();
    // Entry n + 1 of the values marks the storage kind for the package.
    m.sa[static_cast<std::size_t>(n)] = symmetric ? 0.0 : 1.0;
    // The package works on its own copy, so the caller's right-hand side stays as it was.
    std::vector<double> copy(b.begin(), b.end());
    // Set to 1 on each call, so no call relies on a factorisation kept from an earlier matrix.
    int fresh = 1;
    mod_pcg::pcgija_real(fresh, n, 0, m.ija, m.sa, x, copy, control_numeric::fillingfactorilu, maxit, tol,
                         info);
}

// Counterpart for complex systems. It takes matrix 1 of the complex store, not the strain matrix,
// and passes the symmetry both in the values and as an argument.
void pcg_drem_c(int n, std::span<std::complex<double>> x, std::span<const std::complex<double>> b,
                bool symmetric, int& maxit, double& tol, int& info) {
    info = 0;
    auto& m = sparse_matrix::sparsev(1);
    sparse_store::lay_out(m);
    m.sa[static_cast<std::size_t>(n)] = symmetric ? 0.0 : 1.0;
    std::vector<std::complex<double>> copy(b.begin(), b.end());
    int fresh = 1;
    mod_pcg::pcgija_complex(fresh, n, symmetric, 0, m.ija, m.sa, x, copy, control_numeric::fillingfactorilu,
                            maxit, tol, info);
}

namespace {

namespace ns = new_strain;

// Boundary code of calculation axis d.
std::string code_of_axis(int d) {
    const std::string& c = d == 1   ? strain_info::bnd_strain_cond_xc
                           : d == 2 ? strain_info::bnd_strain_cond_yc
                                    : strain_info::bnd_strain_cond_zc;
    // The codes may carry trailing blanks; without the trim a padded "per" would not equal "per"
    // in the comparison that detects periodic axes.
    return std::string(fortran_text::trim(c));
}

// The free reference lattice constants and shears of a freestanding
// structure: along an axis that is not simulated or is periodic.
void choose_extra_unknowns() {
    // Needs periodiclv to be set and add_variableslm to be cleared beforehand, because flags are
    // only ever switched on here. Everything is counted first, since the index tables are
    // allocated to the exact number.
    ns::num_add_lat_const = 0;
    ns::num_add_shears = 0;
    // A 1D run with periodic x has three free axes, hence 3 lattice constants and 3 shears. A 2D
    // run without periodic axes frees only axis 3: one lattice constant and no shear.
    const auto free_axis = [](int d) {
        return d > module_common_masks::domain_dimension || at1(ns::periodiclv, d);
    };
    for (int d = 1; d <= 3; ++d)
        if (free_axis(d)) {
            at1(at1(ns::add_variableslm, d), d) = true;
            ++ns::num_add_lat_const;
            out::print({"calculate_strain: reference lattice constant #", d, "is a variable"});
        }
    // A shear involves two axes and is free only if both are. Both mirror entries are set, but it
    // counts as one unknown.
    for (const auto& [i, j] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{3, 2}})
        if (free_axis(i) && free_axis(j)) {
            at1(at1(ns::add_variableslm, i), j) = at1(at1(ns::add_variableslm, j), i) = true;
            ++ns::num_add_shears;
            out::print({"calculate_strain: reference shear deformation ", i, j, "is a variable"});
        }
    ns::num_add = ns::num_add_lat_const + ns::num_add_shears;
    // Tables of an earlier calculation go first, also when no extra unknown is left, in which case
    // they stay unallocated.
    ns::add_var_lumpindexv.deallocate();
    ns::add_var_indexesm.deallocate();
    if (ns::num_add == 0) return;
    ns::add_var_lumpindexv.allocate({ns::num_add}, 0);
    ns::add_var_indexesm.allocate({ns::num_add, 2}, 0);
    // n is also the position of the unknown in the solution vector: lattice constants first by
    // axis, then shears. report_box_integration and calculate_strain use the tables to tell which
    // entry is which.
    int n = 0;
    for (int d = 1; d <= 3; ++d)
        if (at1(at1(ns::add_variableslm, d), d)) {
            ++n;
            ns::add_var_lumpindexv(n) = d;
            ns::add_var_indexesm(n, 1) = ns::add_var_indexesm(n, 2) = d;
        }
    // Axes a and b with their index: 4 for 12, 5 for 13, 6 for 23, which is not the usual Voigt
    // order. In 2D with only y periodic, axes 2 and 3 are free, and the three unknowns get the
    // indices 2, 3 and 6.
    const std::array<std::array<int, 3>, 3> shears = {{{1, 2, 4}, {1, 3, 5}, {2, 3, 6}}};
    for (const auto& [a, b, lump] : shears)
        if (at1(at1(ns::add_variableslm, a), b)) {
            ++n;
            ns::add_var_lumpindexv(n) = lump;
            ns::add_var_indexesm(n, 1) = a;
            ns::add_var_indexesm(n, 2) = b;
        }
}

// The set-up of the box-integration scheme before its passes; the number of
// unknowns.
int prepare_box_integration(bool& symmetric) {
    ns::init_rotm();
    // Only simulated axes can be marked periodic; free_axis treats the others as free by their
    // number.
    ns::periodiclv = {false, false, false};
    for (int d = 1; d <= module_common_masks::domain_dimension; ++d)
        at1(ns::periodiclv, d) = code_of_axis(d) == "per";
    ns::init_min_max_point();
    ns::init_air_cluster();
    ns::print_advise();
    ns::define_a_ref();
    // Flags of an earlier calculation would otherwise survive, as choose_extra_unknowns never
    // clears one.
    ns::add_variableslm = {};
    if (strain_minimization_model::grownonsubstratel) {
        out::line("Message calculate_strain: The structure is grown on a substrate.");
        ns::num_add = ns::num_add_lat_const = ns::num_add_shears = 0;
    } else {
        out::line("Message calculate_strain: The structure is freestanding.");
        if (control_numeric::strainsymmsparsematrixl) {
            out::line("Strain matrix cannot be symmetric in the case of a freestanding structure.");
            out::line("Despite of the user's input it will be nonsymmetric.");
            // The global itself is changed, because strain_matvec and the PCG call read it during
            // the solve.
            control_numeric::strainsymmsparsematrixl = false;
        }
        choose_extra_unknowns();
    }
    // The extra unknowns come first, then three displacement components per distinct node. With 2
    // extras and 10 by 1 by 1 nodes, N = 2 + 30 = 32.
    const int N = ns::num_add + 3 * ns::max_pointv[0] * ns::max_pointv[1] * ns::max_pointv[2];
    // The vector must be free on entry; calculate_strain releases it once its passes are done.
    if (strain_data::b_strainv.allocated()) {
        out::line("Error define_strain_problem: Allocation of b_strainV failed.");
        stop();
    }
    strain_data::b_strainv.allocate({N}, 0.0);
    symmetric = control_numeric::strainsymmsparsematrixl;
    return N;
}

// The box-integration report of the solution: displacements (Angstrom) and
// lattice constants in nm; shears are strains and print as they are.
void report_box_integration(const std::vector<double>& uv) {
    // The search starts behind the extra unknowns, as a lattice constant would otherwise pass for
    // the largest displacement. The extremes are signed and taken over all components.
    const auto first = uv.begin() + ns::num_add;
    const auto [lo, hi] = std::minmax_element(first, uv.end());
    out::write("(A,EN24.12,A)", {" maximum displacement = ", *hi / 10, " nm"});
    out::write("(A,EN24.12,A)", {" minimum displacement = ", *lo / 10, " nm"});
    for (int n = 1; n <= ns::num_add; ++n)
        if (ns::add_var_lumpindexv(n) <= 3)
            out::write("(A,I1,A,EN21.9,A)",
                       {" lattice constant #", ns::add_var_lumpindexv(n), " = ", at1(uv, n) / 10, " nm"});
    for (int n = 1; n <= ns::num_add; ++n)
        if (ns::add_var_lumpindexv(n) > 3)
            out::write("(A,I1,I1,A,EN21.9)", {" shear deformation", ns::add_var_indexesm(n, 1),
                                              ns::add_var_indexesm(n, 2), " = ", at1(uv, n)});
}

} // namespace

// Each pass sets up the matrix, solves, stores the result in um and frees the matrix. Without the
// volume correction there is exactly one pass.
void calculate_strain() {
    if (!strain_info::strain_calcl) return;
    const solve_settings set = settings_of_dimension();
    const bool box = control_numeric::newstrainroutinel;
    // The correction exists for box integration only; the octant-box scheme ignores the switch.
    const bool volume = box && strain_minimization_model::defvolumecorl;
    namespace g = gitter;
    bool box_symmetric = false;
    const int N = box ? prepare_box_integration(box_symmetric) : 3 * g::n_1 * g::n_2 * g::n_3;
    // The start is zero for the first pass. uv is not cleared afterwards, so a later pass starts
    // from the previous solution, which shortens the solve when little has changed.
    std::vector<double> uv(static_cast<std::size_t>(N), 0.0), uv_old;
    if (volume) uv_old.assign(static_cast<std::size_t>(N), 0.0);
    strain_data::um.deallocate();
    strain_data::um.allocate({3, g::n_1, g::n_2, g::n_3}, 0.0);
    if (box) {
        // The set-up of the first pass finds the reference lattice constants and no shears; later
        // passes find those of the pass before.
        ns::latticeconstantsresultv = ns::a_refv;
        ns::eps_off_diag_resm = {};
    }
    std::vector<double> rhs(static_cast<std::size_t>(N));
    for (int pass = 1;; ++pass) {
        test_time::initialize_cpu_time();
        out::line("calculate_strain: Setup of the strain matrix ...");
        if (box) {
            strain_data::b_strainv.fill(0.0);
            if (volume) {
                out::line(" ");
                out::line(std::string(57, '-'));
                out::print({"deformed-volume-correction: iteration = ", pass});
                out::line(std::string(57, '-'));
                // Kept before the solve overwrites uv, to measure at the end of the pass how far
                // the solution has moved.
                uv_old = uv;
            }
            ns::setup_strain_matrix(box_symmetric);
        } else {
            // The set-up gets a variable it may change, and the outcome goes back to the global so
            // that the matrix products read the storage in the form it was built.
            bool symmetric = control_numeric::strainsymmsparsematrixl;
            strain_matrix::define_strain_problem(symmetric);
            control_numeric::strainsymmsparsematrixl = symmetric;
        }
        out::line("calculate_strain: Setup of the strain matrix is done.");
        test_time::get_cpu_time();
        test_time::initialize_cpu_time();
        test_time::initialize_system_time();

        out::print({"Starting " + set.solver + " for strain minimization. Dim=", N});
        out::print({"Maximum no. of iterations, residual =", set.limit, set.residual});
        const std::string name(fortran_text::trim(set.solver));
        // Without any load (one material, or every node held) the solution
        // is zero, which the solvers return as they break down on a zero
        // right-hand side: that solve is no failure of the run.
        const bool unloaded = std::all_of(strain_data::b_strainv.begin(), strain_data::b_strainv.end(),
                                          [](double b) { return b == 0; });
        // One solve of A uv = b from the start in uv, with its lines (pass
        // steps 6 to 9), on the unknowns times `unit`; returns the solver's
        // info, iterations and residual.
        const auto solve_and_report = [&](double unit) {
            // Fresh copies for each solve: the solvers overwrite them, while set must keep the
            // limit for the check below and for a repeated solve.
            int it = set.limit;
            double res = set.residual;
            int info = 0;
            // A is left alone: since it is linear, A (unit u) = unit b. Scaling the right-hand
            // side and the start by the same factor solves for unit times u, and 1e9 turns 1e-9 m
            // into 1.
            for (int r = 1; r <= N; ++r)
                at1(rhs, r) = unit * strain_data::b_strainv(r);
            for (double& u : uv)
                u *= unit;
            if (name == "BiCGSTAB") {
                bicg_templates::bicgstab_modified(N, uv, it, res, info, rhs, strain_matvec, psolve_strain);
            } else if (name == "PCG_Drem") {
                pcg_drem_r(N, uv, rhs, control_numeric::strainsymmsparsematrixl, it, res, info);
            } else {
                out::line("Error calculate_strain: StrainLinEqSolv ill-defined.");
                stop();
            }
            // Undone before anything reads uv, so the report and the copy to um see the same units
            // whatever the factor.
            for (double& u : uv)
                u /= unit;
            out::print({"No. of iterations, residual =", it, res});
            // A single iteration only brings a message, while reaching the limit stops the run.
            // The order matters for a limit of 1: this branch is taken first and the run goes on.
            if (it == 1) {
                out::line("Error calculate_strain: No. of iterations = 1. This is strange.");
                out::line("Very likely, the chosen residual is too large.");
                out::line("Try to set 'strain-residual' in '$numeric-control' to a smaller value.");
            } else if (it == set.limit) {
                out::line("Error calculate_strain: No. of iterations = max. no. of iterations.");
                out::line("Very likely, the chosen residual is too small ('strain-residual'  )");
                out::line("or the number of iterations      is too small ('strain-iterations').");
                out::line("Try to change the values of these specifiers in '$numeric-control'.");
                stop();
            }
            out::line("Maximum and minimum value of displacements:");
            if (box) {
                report_box_integration(uv);
            } else {
                // The octant-box unknowns are the negated displacements (metres).
                const auto [lo, hi] = std::minmax_element(uv.begin(), uv.end());
                // The sign turns the extremes round: unknowns between -2e-9 and 1e-9 mean a
                // largest displacement of 2 nm and a smallest of -1 nm.
                out::write("(A,EN24.12,A)", {" maximum displacement = ", -*lo * 1e9, " nm"});
                out::write("(A,EN24.12,A)", {" minimum displacement = ", -*hi * 1e9, " nm"});
            }
            if (info != 0) {
                out::line("Warning calculate_strain: Linear Equation Solver = " + set.solver);
                out::print({"info, resid, iter =", info, res, it});
            }
            return std::pair{info, std::pair{it, res}};
        };
        auto [info, reached] = solve_and_report(1.0);
        // Box integration is not repeated: its unknowns are in Angstrom, not metres.
        if (info != 0 && !unloaded && !box) {
            // The octant-box forces, some 1e-8 N on unknowns in metres, bring
            // the solver's inner products near its absolute breakdown
            // thresholds (2^-104) long before the relative residual is
            // reached (a 3D InAs cube in GaAs breaks down at 5e-9): the solve
            // is taken again from zero on the displacements in nm.
            if (!nm_solve_said) {
                nm_solve_said = true;
                out::write(
                    "(1X,A,A,A,I0,A,I0,A,ES10.3,A)",
                    {"Warning calculate_strain: ", name,
                     " on the displacements in metres stopped with info = ", info, " (iteration ",
                     reached.first, ", residual ", reached.second,
                     "); this strain solve, and every later one of the run that stops so, is taken again "
                     "from zero on the displacements in nm, which keep the solver's inner products clear of "
                     "its absolute breakdown thresholds. This is not said again."});
            }
            // The iterate left by the breakdown is dropped, so the second solve does not depend on
            // where the first one stopped.
            std::fill(uv.begin(), uv.end(), 0.0);
            // The second info replaces the first, and only this one decides whether the solve
            // counts as unconverged.
            info = solve_and_report(1e9).first;
        }
        // Not fatal, but the run does not end as converged.
        if (info != 0 && !unloaded) ++unconverged_solves;
        // Fills um for all grid nodes, also the repeated last plane of a periodic axis, which has
        // no unknowns of its own.
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i)
                    for (int c = 1; c <= 3; ++c) {
                        if (box) {
                            // The last node plane of a periodic axis is the first one.
                            const int x = i > ns::max_pointv[0] ? 1 : i, y = j > ns::max_pointv[1] ? 1 : j,
                                      z = k > ns::max_pointv[2] ? 1 : k;
                            // x runs fastest, then y. With 10 distinct nodes along x, node (2, 3,
                            // 1) has p = 2 + 10 * 2 = 22, and its second component is entry
                            // num_add + 3 * 21 + 2 = num_add + 65.
                            const int p = x + ns::max_pointv[0] * (y - 1) +
                                          ns::max_pointv[0] * ns::max_pointv[1] * (z - 1);
                            strain_data::um(c, i, j, k) = at1(uv, ns::num_add + 3 * (p - 1) + c);
                        } else {
                            const int p = i + g::n_1 * (j - 1) + g::n_1 * g::n_2 * (k - 1);
                            strain_data::um(c, i, j, k) = -at1(uv, 3 * (p - 1) + c);
                        }
                    }
        if (box) {
            // Reset to the reference first, so that axes without a free lattice constant keep
            // their reference value and shears without an unknown are zero.
            ns::latticeconstantsresultv = ns::a_refv;
            ns::eps_off_diag_resm = {};
            if (!strain_minimization_model::grownonsubstratel)
                for (int n = 1; n <= ns::num_add; ++n) {
                    const int lump = ns::add_var_lumpindexv(n);
                    // Indices up to 3 are the axis of a lattice constant itself; larger ones are
                    // shears, whose two axes come from the table and which are written to both
                    // mirror entries.
                    if (lump <= 3) {
                        at1(ns::latticeconstantsresultv, lump) = at1(uv, n);
                    } else {
                        const int a = ns::add_var_indexesm(n, 1), b = ns::add_var_indexesm(n, 2);
                        at1(at1(ns::eps_off_diag_resm, a), b) = at1(at1(ns::eps_off_diag_resm, b), a) =
                            at1(uv, n);
                    }
                }
        }
        // Freed ahead of the break, so the matrix is released after the last pass too, and the
        // next set-up starts without it.
        sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
        test_time::get_cpu_time();
        test_time::get_system_time();
        if (!volume) break;
        const double r = generalmath::getresidual(uv, uv_old);
        double d = 0;
        // The largest absolute change of any unknown decides about convergence; r is only printed.
        // In the first pass uv_old is zero, so d is then the largest magnitude in uv itself.
        for (std::size_t n = 0; n < uv.size(); ++n)
            d = std::max(d, std::abs(uv[n] - uv_old[n]));
        const int limit = control_numeric::strainvolumecoriteration;
        const double wanted = control_numeric::strainvolumecorresidual;
        out::write("(A,I8,A,I8)", {" deformed-volume-correction iteration ", pass, " of ", limit});
        out::write("(A,ES16.6,A,ES16.6)", {" achieved precision = ", r, ", required = ", wanted});
        out::write("(A,ES16.6,A,ES16.6)", {"           residual = ", d, ", required = ", wanted});
        if (d <= wanted) break;
        // Checked after the convergence test, so a pass that converges is accepted whatever its
        // number. With a limit of 5 a sixth pass still runs, and the run stops if that one has not
        // settled.
        if (pass > limit) {
            out::line("Number of iterations exceeded for deformed-volume-correction.");
            out::line("We recommend to change the tolerance (strain-volume-correction-residual).");
            stop();
        }
    }
    strain_data::b_strainv.deallocate();
    // Has to follow the copy to um, from which the octant-box strains are read. The tables of the
    // extra unknowns are still allocated at this point and go afterwards.
    definestrainvoigtcrmaterialgrid();
    if (box && ns::num_add > 0) {
        ns::add_var_lumpindexv.deallocate();
        ns::add_var_indexesm.deallocate();
    }
}

void allocateepsilonstraintensor() {
    // A later calculation of the run replaces the table of the previous one.
    strain_data::eps_gridm.deallocate();
    strain_data::eps_gridm.allocate({6, define_geometry::n_material_points}, 0.0);
}

// Stores the six strain components of each material grid point, from the scheme that did the
// solve. The octant-box strain is asked for in crystal axes.
void definestrainvoigtcrmaterialgrid() {
    allocateepsilonstraintensor();
    for (int p = 1; p <= define_geometry::n_material_points; ++p) {
        voigt::voigt_vector e{};
        if (control_numeric::newstrainroutinel) {
            matrix3 eps{};
            new_strain::extract_new_strain_for_halvard(p, 1, eps);
            voigt::convert_tensor_to_voigt(eps, e);
        } else {
            voigt::convert_tensor_to_voigt(strain_matrix::extract_strain_for_halvard(p, true), e);
        }
        for (int a = 1; a <= 6; ++a)
            strain_data::eps_gridm(a, p) = at1(e, a);
    }
}

// The strain in calculation axes, computed anew from um on each call rather than taken from
// eps_gridm. Only the octant-box scheme provides it; under box integration the call stops the run.
voigt::voigt_vector getstrainvoigtcalcsystem(int n) {
    if (control_numeric::newstrainroutinel) {
        out::line("Error GetStrainVoigtCalcSystem: Internal error. Routine has to be generalized.");
        stop();
    }
    voigt::voigt_vector e{};
    voigt::convert_tensor_to_voigt(strain_matrix::extract_strain_for_halvard(n, false), e);
    return e;
}

namespace {

// The average energy density of the elastic deformation, E / volume, in
// eV/nm^3 and GJ/m^3 (= GPa) in every dimension; E in eV per m^(3 - dim) of
// the directions not simulated.
void energy_lines(double E) {
    const double e = std::abs(mod_physical_constants::electron_charge);
    const double average = E / gitter::simulationvolume; // eV/m^3
    // l0 cubed turns a value per cubic metre into one per cubic nanometre; the charge turns eV
    // into joule. An average of 1e27 eV/m^3 prints as 1 eV/nm^3 and about 0.16 GJ/m^3.
    out::write("(A,EN18.8,1x,A)", {" energy density of elastic deformation (average) = ",
                                   average * std::pow(mod_input_scaling::l0, 3), "[eV/nm^3]"});
    out::write("(A,EN18.8,1x,A)", {std::string(49, ' ') + "= ", average * e / 1e9, "[GJ/m^3]"});
}

// The total energy of the elastic deformation: in 3D in eV; in 2D per length
// and in 1D per area of the directions not simulated, in eV/nm and eV/nm^2.
void total_energy_line(double E) {
    const int dim = module_common_masks::domain_dimension;
    const char* unit = dim == 1 ? " [eV/nm^2]" : dim == 2 ? " [eV/nm]" : " [eV]";
    out::write("(A,EN18.8,A)",
               {" energy of elastic deformation = ", E * std::pow(mod_input_scaling::l0, 3 - dim), unit});
}

} // namespace

// Fills the energy density per point and prints the integrated energy. The density must be
// unallocated on entry and stays allocated on return for later readers.
void calculateelasticenergy() {
    if (!control_output::elasticenergydensityout_l) return;
    auto& density = strain_data::elasticenergydensityv;
    const int np = define_geometry::n_material_points;
    if (density.allocated()) {
        out::line("Error CalculateElasticEnergy: Allocation failed.");
        stop();
    }
    density.allocate({np}, 0.0);
    const int dim = module_common_masks::domain_dimension;
    // A second energy is built only where getstrainvoigtcalcsystem can answer, which excludes box
    // integration, and only in 2D or 3D with strain minimisation.
    const bool second = !control_numeric::newstrainroutinel && dim > 1 && flow_control::strain_minimization;
    double E = 0, E2 = 0;
    for (int i = 1; i <= np; ++i) {
        const double V = gitter::materialgridvolumev(i);
        const auto e = strain_access::getstrain_voigtnotation_cxyz(i);
        const double w = mod_get_elasticity::getelasticenergydensity(i, e);
        density(i) = w;
        E += V * w;
        if (second) {
            const auto e2 = getstrainvoigtcalcsystem(i);
            // The quadratic form over the full 6 by 6 elasticity matrix of the point, with the
            // strain in calculation axes; the factor one half follows when it is added to E2.
            double q = 0;
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b)
                    q += at1(e2, a) * strain_matrix::elasticitymatrix_materialgridm(a, b, i) * at1(e2, b);
            E2 += V * 0.5 * q;
        }
    }
    const double charge = std::abs(mod_physical_constants::electron_charge);
    // The sums are in joule up to here. The magnitude of the charge is used, so the sign
    // convention of the constant cannot flip the energy.
    E /= charge;
    E2 /= charge;
    total_energy_line(E);
    if (second) total_energy_line(E2);
    energy_lines(E);
    if (second) {
        energy_lines(E2);
        // Released only after the loop has read it for the last point; without the second energy
        // the matrix is left untouched.
        strain_matrix::elasticitymatrix_materialgridm.deallocate();
        out::print({"ElasticityMatrix_MaterialGridM has been deallocated."});
    }
}

} // namespace sq3::strain_services
