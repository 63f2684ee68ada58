#include "current_block/current_block.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/current_work.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/recombination_models/calc_quant_recombination.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_block/setup_current/integrate_current1d.hpp"
#include "current_block/setup_current/scale_current.hpp"
#include "current_block/setup_current/set_dirichlet_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/templates/band_cholesky.hpp"
#include "numerical_library/templates/cg_templates.hpp"
#include "store_data/fermi_level.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace sq3::current_block {

namespace {

namespace g = gitter;
namespace cn = control_numeric;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The settings of the current problem for the simulation's dimension.
struct settings {
    std::string method;
    int iterations = 0;
    double residual = 0.0;
    int cg_iterations = 0;
    double cg_residual = 0.0;
    int block_iterations = 0;
    double block_residual = 0.0;
    double relaxation = 0.0;
};

settings settings_of(int dim, std::string_view routine) {
    switch (dim) {
    case 1:
        return {cn::currentproblemc1d,           cn::currentproblemiterations1d,
                cn::currentproblemresidual1d,    cn::currentproblemcgiterations1d,
                cn::currentproblemcgresidual1d,  cn::currentblockiterationsfermi1d,
                cn::currentblockresidualfermi1d, cn::currentblockrelaxationfermi1d};
    case 2:
        return {cn::currentproblemc2d,           cn::currentproblemiterations2d,
                cn::currentproblemresidual2d,    cn::currentproblemcgiterations2d,
                cn::currentproblemcgresidual2d,  cn::currentblockiterationsfermi2d,
                cn::currentblockresidualfermi2d, cn::currentblockrelaxationfermi2d};
    case 3:
        return {cn::currentproblemc3d,           cn::currentproblemiterations3d,
                cn::currentproblemresidual3d,    cn::currentproblemcgiterations3d,
                cn::currentproblemcgresidual3d,  cn::currentblockiterationsfermi3d,
                cn::currentblockresidualfermi3d, cn::currentblockrelaxationfermi3d};
    default:
        out::print({"Error " + std::string(routine) + ": domain_dimension ill-defined."});
        stop();
    }
}

// The method value as the messages show it: 17 characters.
std::string padded(std::string_view method) {
    std::string s(method);
    s.resize(std::max<std::size_t>(s.size(), 17), ' ');
    return s;
}

} // namespace

void updaterecombinationrate() {
    for (int m = 1; m <= define_geometry::n_material_points; ++m)
        current::generationmaterialgridv(m) = mod_recombination::getgenerationrate(m);
    for (int r = 1; r <= mod_quant_recombination::number_of_rates; ++r)
        mod_calc_quant_recombination::get_quantum_rec_states(r);
    for (int a = 1; a <= g::lengvecv; ++a) {
        const int m = structure_functions::getmaterialgridpointfrom_adr(a);
        const double r = mod_recombination::getrecombinationrate(a, "total");
        // The quantum-state rates act at the node of the address.
        const int node = g::phys_gridm(a, 1);
        const double q_n = get_transport_on_halv::get_quant_gen("el", node);
        const double q_p = get_transport_on_halv::get_quant_gen("hl", node);
        current::gen_rec_elv(a) = r - current::generationmaterialgridv(m) - q_n;
        current::gen_rec_hlv(a) = r - current::generationmaterialgridv(m) - q_p;
    }
}

void lapack_solver(int n, std::span<double> b, std::span<double> x) {
    if (module_common_masks::domain_dimension != 1) {
        out::print({"Error LAPACK_solver: This solver only works for 1D."});
        stop();
    }
    std::fill(x.begin(), x.end(), 0.0);
    // Band storage of the upper triangle: AB(3 + i - j, j) = A(i, j), column-major.
    constexpr int rows = 3;
    std::vector<double> ab(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n), 0.0);
    const auto at = [&](int row, int column) -> double& {
        return ab[static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(rows) * (column - 1)];
    };
    for (int a = 1; a <= n; ++a)
        at(3, a) = current::diagv(a);
    for (int e = 1; e <= current::nummaelemente; ++e) {
        const int i = current::matrixindicesm(e, 1), j = current::matrixindicesm(e, 2);
        at(3 + i - j, j) = current::matrixwertev(e);
    }
    const lapack_int info = LAPACKE_dpbsv(LAPACK_COL_MAJOR, 'U', n, 2, 1, ab.data(), rows, b.data(), n);
    if (info != 0) {
        out::write("(A,A)", {" Error LAPACK_solver: Error in ", "BandedMatrix"});
        out::write("(A,I12)", {" INFO                = ", static_cast<int>(info)});
        out::write("(A,I12)", {" dimension of matrix = ", n});
        out::write("(A)", {" Try to use another solver for: ..."});
        out::write("(A)", {"                      You used: ..."});
        stop();
    }
    std::copy(b.begin(), b.begin() + n, x.begin());
}

void calculate_new_fermi_disc_fermi(std::string_view chargec, std::string_view currentproblemc,
                                    std::span<double> fermiv) {
    if (static_cast<int>(fermiv.size()) != g::lengvecv) {
        out::print({"Error calculate_new_fermi_disc_fermi: fermiV has wrong size."});
        stop();
    }
    if (chargec != "el" && chargec != "hl") {
        out::print({"Error calculate_new_fermi_disc_fermi: chargeC ill-defined."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const settings s = settings_of(dim, "calculate_new_fermi_disc_fermi");
    int cg_iterations = s.cg_iterations;
    double cg_residual = s.cg_residual;
    std::vector<double> fermi_auxv(static_cast<std::size_t>(g::lengvecv), 0.0);

    {
        const current_work::timer t(current_work::spent.assembly_seconds);
        mod_deallocate_current::currentmatrix(chargec);
        mod_set_dirichlet_current::set_dirichlet_current(false, 1);
        mod_scale_current::scale_current();
    }

    if (currentproblemc == "solve-for-fermi-1") {
        if (dim != 1) {
            out::print({"Error calculate_new_fermi_disc_fermi: LAPACK not applicable for 2D or 3D."});
            out::print({"current-problem = ", padded(currentproblemc)});
            stop();
        }
        lapack_solver(g::lengvecv, current::bv.flat(), fermi_auxv);
    } else if (currentproblemc == "solve-for-fermi-2") {
        int info = 0;
        {
            const current_work::timer t(current_work::spent.cg_seconds);
            // A 2D or 3D grid narrow along one axis (a diode extruded over a
            // few nodes) takes the complete factor of its reordered band as
            // the preconditioner: across a junction the couplings span many
            // decades, and the diagonal one needs some thousand steps there.
            thread_local band_cholesky factor;
            cg_templates::psolve_procedure precondition = current_routines::psolve_jac_current;
            if (dim > 1 && factor.factor(current::diagv.flat(), {}, current::matrixindicesm,
                                         current::matrixwertev.flat(), current::nummaelemente))
                precondition = [](std::span<double> x, std::span<const double> b) { factor.solve(x, b); };
            cg_templates::cg(g::lengvecv, fermi_auxv, cg_iterations, cg_residual, info, current::bv.flat(),
                             current_routines::current_matvec, precondition);
        }
        current_work::spent.cg_iterations.push_back(cg_iterations);
        if (info != 0) {
            ++current_work::spent.unconverged_cg_solves;
            out::print({"Warning calculate_new_fermi_disc_fermi (conjugate gradient):"});
            out::print({"  info                          = ", info});
            out::print({"  current-problem-cg-iterations = ", cg_iterations});
            out::print({"  current-problem-cg-residual   = ", cg_residual});
        }
    } else {
        out::print({"Error calculate_new_fermi_disc_fermi: CurrentProblemC not applicable here."});
        out::print({"current-problem = ", padded(currentproblemc)});
        stop();
    }
    mod_deallocate_current::deallocate_current();
    const double q = e_charge();
    for (std::size_t a = 0; a < fermiv.size(); ++a)
        fermiv[a] = q * fermi_auxv[a];
}

void solve_current_problem() {
    const int dim = module_common_masks::domain_dimension;
    const settings s = settings_of(dim, "solve_current_problem");
    const std::string carriers = mod_transport_models::getchargecarriersc();
    const bool electrons = carriers == "el - hl" || carriers == "el-only";
    const bool holes = carriers == "el - hl" || carriers == "hl-only";

    std::vector<double> fermiv, fermi_elv, fermi_hlv, fermi_el_oldv, fermi_hl_oldv, rec_old_elv, rec_old_hlv;
    try {
        const auto n = static_cast<std::size_t>(g::lengvecv);
        fermiv.assign(n, 0.0);
        rec_old_elv.assign(n, 0.0);
        rec_old_hlv.assign(n, 0.0);
        fermi_elv.assign(fermi_level::fermi_nv.begin(), fermi_level::fermi_nv.end());
        fermi_el_oldv = fermi_elv;
        fermi_hlv.assign(fermi_level::fermi_pv.begin(), fermi_level::fermi_pv.end());
        fermi_hl_oldv = fermi_hlv;
    } catch (const std::bad_alloc&) {
        out::print({"Error solve_current_problem: Allocation failed."});
        stop();
    }

    current_functions::define_current_clusters();

    // The integration of a 1D region gives the levels of the current through
    // it at the present rates. Relaxed by w, the change of the levels shrinks
    // only by 1 - w per iteration, and at the default of 0.2 the test of
    // 1e-10 on their squared change needs some fifty iterations where fifteen
    // are allowed. Unless the input gives a relaxation, the integrated levels
    // are taken as they are while their change shrinks. In a region some
    // diffusion lengths long the rates then swing from one iteration to the
    // next and the change grows: from that iteration on, to the end of this
    // solve, the relaxation of the settings applies.
    const bool unrelaxed =
        dim == 1 && s.method == "integrate-current" && !cn::currentblockrelaxationfermigiven1d;
    double w = unrelaxed ? 1.0 : s.relaxation;

    const auto solve = [&](std::string_view carrier, std::vector<double>& target) {
        if (s.method == "integrate-current") {
            if (dim != 1) {
                out::print({"Error solve_current_problem: 'integrate-current' only makes sense for 1D."});
                stop();
            }
            mod_integrate_current1d::calculate_new_fermi_int_current(carrier, fermiv);
        } else if (s.method == "solve-for-fermi-1" || s.method == "solve-for-fermi-2") {
            calculate_new_fermi_disc_fermi(carrier, s.method, fermiv);
        } else {
            out::print({"Error current_block: CurrentProblemC ill-defined."});
            stop();
        }
        target = fermiv;
    };

    for (int k = 1; k <= s.block_iterations; ++k) {
        out::print({"current-block-iterations-Fermi = ", k, " (updating recombination)"});
        rec_old_elv.assign(current::gen_rec_elv.begin(), current::gen_rec_elv.end());
        rec_old_hlv.assign(current::gen_rec_hlv.begin(), current::gen_rec_hlv.end());
        updaterecombinationrate();
        const double delta_rec = generalmath::getresidual_or_zero(current::gen_rec_elv.flat(), rec_old_elv);
        out::write("(A,EN22.9)", {" current-block-residual-Fermi = ", s.block_residual});
        out::write("(A,EN22.9)", {" Recombination: ==> delta_rec = ", delta_rec});
        if (s.block_residual > delta_rec && k > 2) break;
        fermi_el_oldv = fermi_elv;
        fermi_hl_oldv = fermi_hlv;

        double last_change = 0.0;
        for (int j = 1; j <= s.iterations; ++j) {
            // The integration takes the net rates at the levels of this
            // iteration, as the discretized matrices evaluate their
            // recombination at every assembly: refreshed only once per block
            // iteration, the rates of a region longer than a few diffusion
            // lengths swing from one block iteration to the next and never settle.
            if (s.method == "integrate-current" && j > 1) updaterecombinationrate();
            // Both carriers see the same run-wide levels: those change only below.
            if (electrons) solve("el", fermi_elv);
            if (holes) solve("hl", fermi_hlv);
            // A carrier not solved keeps its level exactly.
            for (std::size_t a = 0; a < fermi_elv.size(); ++a) {
                if (electrons) fermi_elv[a] = w * fermi_elv[a] + (1.0 - w) * fermi_el_oldv[a];
                if (holes) fermi_hlv[a] = w * fermi_hlv[a] + (1.0 - w) * fermi_hl_oldv[a];
            }
            modify_fermi_level::setnewfermilevel(fermi_elv, "el");
            modify_fermi_level::setnewfermilevel(fermi_hlv, "hl");
            const double delta_n = generalmath::getresidual_or_zero(fermi_elv, fermi_el_oldv);
            const double delta_p = generalmath::getresidual_or_zero(fermi_hlv, fermi_hl_oldv);
            const double change = std::max(electrons ? delta_n : 0.0, holes ? delta_p : 0.0);
            if (j > 1 && change > last_change) w = s.relaxation;
            last_change = change;
            fermi_el_oldv = fermi_elv;
            fermi_hl_oldv = fermi_hlv;
            out::write("(A,I8)", {" current-problem-iterations (linear)   = ", j});
            out::write("(A,EN22.9)", {"    Fermi level electrons: delta E_F,n = ", delta_n});
            out::write("(A,EN22.9)", {"    Fermi level holes:     delta E_F,p = ", delta_p});
            if (j == s.iterations)
                out::write("(A,I8)", {" Warning solve_current_problem: Maximum number of ", j,
                                      " current-problem-iterations (linear) reached."});
            const double r = s.residual;
            bool converged = false;
            if (carriers == "el - hl")
                converged = r > delta_n && r > delta_p;
            else if (carriers == "el-only")
                converged = r > delta_n;
            else if (carriers == "hl-only")
                converged = r > delta_p;
            else {
                out::print({"Error current_poisson: ChargeCarriersC ill-defined."});
                stop();
            }
            if (converged) break;
        }
        if (k == s.block_iterations) break;
    }

    // A step solved from the discretized equation leaves the box-face current
    // of every cell, so that the 1D current densities are never those of an
    // earlier integration.
    if (dim == 1 && s.method != "integrate-current") current_functions::box_face_current_1d();
    mod_deallocate_current::deallocate_current_cluster();
}

} // namespace sq3::current_block
