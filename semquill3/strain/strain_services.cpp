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
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/templates/bicg_templates.hpp"
#include "numerical_library/timetest.hpp"
#include "output/control_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/strain_tensor_access.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::strain_services {

int unconverged_solves = 0;

namespace {

void reset() {
    unconverged_solves = 0;
}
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
    double residual = 0;
    std::string solver;
    int limit = 0;
};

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

void strain_matvec(double alpha, std::span<const double> x, double beta, std::span<double> y) {
    // One work vector for the whole run, grown to the largest system.
    thread_local std::vector<double> hv;
    hv.resize(x.size());
    sparse_matrix_rout_real::matvec_sparse_real(static_cast<int>(x.size()), x,
                                                control_numeric::strainsymmsparsematrixl, 1, hv);
    if (beta == 0) {
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = alpha * hv[i];
    } else {
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = alpha * hv[i] + beta * y[i];
    }
}

void psolve_strain(std::span<double> x, std::span<const double> b) {
    const auto& sa = strain_matrix_record().sa;
    for (std::size_t i = 0; i < b.size(); ++i)
        x[i] = b[i] / sa[i];
}

void pcg_drem_r(int n, std::span<double> x, std::span<const double> b, bool symmetric, int& maxit,
                double& tol, int& info) {
    info = 0;
    auto& m = strain_matrix_record();
    // Entry n + 1 of the values marks the storage kind for the package.
    m.sa[static_cast<std::size_t>(n)] = symmetric ? 0.0 : 1.0;
    std::vector<double> copy(b.begin(), b.end());
    int fresh = 1;
    mod_pcg::pcgija_real(fresh, n, 0, m.ija, m.sa, x, copy, control_numeric::fillingfactorilu, maxit, tol,
                         info);
}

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

void calculate_strain() {
    if (!strain_info::strain_calcl) return;
    const solve_settings set = settings_of_dimension();
    // The box-integration scheme ("new-strain-routine = yes") has its own
    // set-up, which this build does not contain.
    if (control_numeric::newstrainroutinel) not_available("setup_strain_matrix");
    namespace g = gitter;
    const int N = 3 * g::n_1 * g::n_2 * g::n_3;
    std::vector<double> uv(static_cast<std::size_t>(N), 0.0);
    strain_data::um.deallocate();
    strain_data::um.allocate({3, g::n_1, g::n_2, g::n_3}, 0.0);

    // The octant-box scheme makes one pass.
    test_time::initialize_cpu_time();
    out::line("calculate_strain: Setup of the strain matrix ...");
    bool symmetric = control_numeric::strainsymmsparsematrixl;
    strain_matrix::define_strain_problem(symmetric);
    control_numeric::strainsymmsparsematrixl = symmetric;
    out::line("calculate_strain: Setup of the strain matrix is done.");
    test_time::get_cpu_time();
    test_time::initialize_cpu_time();
    test_time::initialize_system_time();

    out::print({"Starting " + set.solver + " for strain minimization. Dim=", N});
    out::print({"Maximum no. of iterations, residual =", set.limit, set.residual});
    int it = set.limit;
    double res = set.residual;
    int info = 0;
    const std::string name(fortran_text::trim(set.solver));
    // The system is solved for displacements in nm: forces of about 1e-8 N
    // on unknowns in metres would bring the solver's inner products near its
    // absolute breakdown thresholds long before the relative residual is
    // reached.
    constexpr double per_nm = 1e9;
    std::vector<double> rhs(static_cast<std::size_t>(N));
    for (int r = 1; r <= N; ++r)
        at1(rhs, r) = per_nm * strain_data::b_strainv(r);
    if (name == "BiCGSTAB") {
        bicg_templates::bicgstab_modified(N, uv, it, res, info, rhs, strain_matvec, psolve_strain);
    } else if (name == "PCG_Drem") {
        pcg_drem_r(N, uv, rhs, control_numeric::strainsymmsparsematrixl, it, res, info);
    } else {
        out::line("Error calculate_strain: StrainLinEqSolv ill-defined.");
        stop();
    }
    for (double& u : uv)
        u /= per_nm;
    out::print({"No. of iterations, residual =", it, res});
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
    // The unknowns are the negated displacements (metres).
    const auto [lo, hi] = std::minmax_element(uv.begin(), uv.end());
    out::write("(A,EN24.12,A)", {" maximum displacement = ", -*lo * 1e9, " nm"});
    out::write("(A,EN24.12,A)", {" minimum displacement = ", -*hi * 1e9, " nm"});
    if (info != 0) {
        out::line("Warning calculate_strain: Linear Equation Solver = " + set.solver);
        out::print({"info, resid, iter =", info, res, it});
        // Not fatal, but the run does not end as converged.
        ++unconverged_solves;
    }
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const int p = i + g::n_1 * (j - 1) + g::n_1 * g::n_2 * (k - 1);
                for (int c = 1; c <= 3; ++c)
                    strain_data::um(c, i, j, k) = -at1(uv, 3 * (p - 1) + c);
            }
    sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
    test_time::get_cpu_time();
    test_time::get_system_time();
    strain_data::b_strainv.deallocate();
    definestrainvoigtcrmaterialgrid();
}

void allocateepsilonstraintensor() {
    // A later calculation of the run replaces the table of the previous one.
    strain_data::eps_gridm.deallocate();
    strain_data::eps_gridm.allocate({6, define_geometry::n_material_points}, 0.0);
}

void definestrainvoigtcrmaterialgrid() {
    allocateepsilonstraintensor();
    for (int p = 1; p <= define_geometry::n_material_points; ++p) {
        voigt::voigt_vector e{};
        voigt::convert_tensor_to_voigt(strain_matrix::extract_strain_for_halvard(p, true), e);
        for (int a = 1; a <= 6; ++a)
            strain_data::eps_gridm(a, p) = at1(e, a);
    }
}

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

void energy_lines(double E, const std::string& ev_unit, const std::string& gj_unit) {
    const int dim = module_common_masks::domain_dimension;
    const double e = std::abs(mod_physical_constants::electron_charge);
    const double volume = gitter::simulationvolume;
    out::write("(A,EN18.8,1x,A)", {" energy density of elastic deformation (average) = ",
                                   E / volume * std::pow(mod_input_scaling::l0, dim), ev_unit});
    out::write("(A,EN18.8,1x,A)", {std::string(49, ' ') + "= ", E / volume * e / 1e9, gj_unit});
}

} // namespace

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
            double q = 0;
            for (int a = 1; a <= 6; ++a)
                for (int b = 1; b <= 6; ++b)
                    q += at1(e2, a) * strain_matrix::elasticitymatrix_materialgridm(a, b, i) * at1(e2, b);
            E2 += V * 0.5 * q;
        }
    }
    const double charge = std::abs(mod_physical_constants::electron_charge);
    E /= charge;
    E2 /= charge;
    out::write("(A,EN18.8,A)", {" energy of elastic deformation = ", E, " [eV]"});
    if (second) out::write("(A,EN18.8,A)", {" energy of elastic deformation = ", E2, " [eV]"});
    const std::string ev_unit = dim == 1 ? "[eV/nm]" : dim == 2 ? "[eV/nm^2]" : "[eV/nm^3]";
    const std::string gj_unit = dim == 1 ? "[GJ/m]" : dim == 2 ? "[GJ/m^2]" : "[GJ/m^3]";
    energy_lines(E, ev_unit, gj_unit);
    if (second) {
        energy_lines(E2, ev_unit, gj_unit);
        strain_matrix::elasticitymatrix_materialgridm.deallocate();
        out::print({"ElasticityMatrix_MaterialGridM has been deallocated."});
    }
}

} // namespace sq3::strain_services
