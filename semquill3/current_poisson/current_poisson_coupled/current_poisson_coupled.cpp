#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_block/setup_current/scale_current.hpp"
#include "current_block/setup_current/set_dirichlet_current.hpp"
#include "current_poisson/current_poisson_coupled/setup/functionals_coupled.hpp"
#include "current_poisson/current_poisson_coupled/setup/jacobian_rows.hpp"
#include "current_poisson/current_poisson_coupled/setup/jacobian_solves.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/text_util.hpp"
#include "input_parser/unit_conversions.hpp"
#include "numerical_library/LinEquPCG/pcg.hpp"
#include "numerical_library/newton/mod_newton.hpp"
#include "numerical_library/newton/mod_newton2.hpp"
#include "numerical_library/newton/mod_newton3.hpp"
#include "numerical_library/newton/newton_common.hpp"
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "numerical_library/templates/bicg_templates.hpp"
#include "output/control_output.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <lapacke.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace sq3::functionals_newton_coupled {

int total_length = 0;
bool poissonl = false, fermi_nl = false, fermi_pl = false;
std::vector<double> row_floorv, row_floor_unscaledv;

// While positive, the rounding floor of the current rows counts every
// quasi-Fermi level (V) at least at this size. The row weights of a solve
// are set from that floor: at the first bias step the levels are all 0, so
// the floors of the current rows would be 0, their weights 1/tolerance, and
// once the levels move by the bias, the rounding noise of those rows,
// weighted by 1/tolerance, would decide every line search.
double level_scale = 0.0;

namespace {

// The evaluations of F and builds of J under way: one that a stop ends
// stays counted, which tells a stop of theirs from one of the line search
// or of a linear solve.
int open_evaluations = 0;

} // namespace

void reset() {
    level_scale = 0.0;
    open_evaluations = 0;
    total_length = 0;
    poissonl = fermi_nl = fermi_pl = false;
    row_floorv.clear();
    row_floor_unscaledv.clear();
}

namespace {

const run_state::registrar registered{reset};

namespace g = gitter;
namespace c = current;
namespace cn = control_numeric;
namespace fc = functionals_coupled;

int dimension() {
    return module_common_masks::domain_dimension;
}

// The setting of the simulation's dimension.
template <class T> T of_dimension(const T& d1, const T& d2, const T& d3) {
    const int d = dimension();
    return d == 1 ? d1 : d == 2 ? d2 : d3;
}

bool anisotropic() {
    return cn::currentpoissonmethod3d.substr(0, 7) == "anisotr";
}

void printcurrent2screen(int dim, std::string_view carrier) {
    out::line(carrier == "el" ? " Electron current through poisson-cluster-number = ..."
                              : " Hole     current through poisson-cluster-number = ...");
    // The contact currents are in A/m^2 (1D), A/m (2D), A (3D); printed in the label's unit.
    const std::string unit(input_parser::rtrim(unitcurrent(dim, "cm")));
    const double factor = dim == 1 ? 1e-4 : dim == 2 ? 0.01 : 1.0;
    for (int i = 1; i <= c::num_current_clusters; ++i)
        out::write("(A,I3,A,A,A,EN22.9,1x,A)",
                   {" Contact no.", at1(c::current_clusterm, i).poisson_cluster_number, " - ",
                    std::string(carrier), " current ",
                    current_functions::current_through_contact(i, carrier) * factor, unit});
}

// floorv := the rounding noise of every row of A Ef - b in the stored
// coordinate form (symmetric, one element per pair), hv holding those rows,
// every level counted at least at `scale` where that is positive.
void rounding_floor(std::span<const double> x, std::span<const double> hv, std::span<double> floorv,
                    double scale) {
    const auto n = static_cast<std::size_t>(g::lengvecv);
    const auto ne = static_cast<std::size_t>(c::nummaelemente);
    const int* rows = c::matrixindicesm.data();
    std::vector<double> levels;
    if (scale > 0.0) {
        // Every level counted at least at level_scale (see level_scale).
        levels.resize(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            levels[i] = std::max(std::abs(x[i]), scale);
        x = levels;
    }
    newton_common::coordinate_noise(c::diagv.flat().first(n), std::span<const int>(rows, ne),
                                    std::span<const int>(rows + ne, ne), c::matrixwertev.flat().first(ne),
                                    true, x, hv, floorv);
}

// The same for the row-indexed block `record` of the anisotropic method.
void row_indexed_floor(int record, std::span<const double> x, std::span<const double> hv,
                       std::span<double> floorv) {
    constexpr double ulps = 16.0 * std::numeric_limits<double>::epsilon();
    const array1<double>& sa = current_3d::sa(record);
    const array1<int>& ija = current_3d::ija(record);
    for (int i = 1; i <= g::lengvecv; ++i) {
        double size = std::abs(sa(i) * at1(x, i));
        for (int p = ija(i); p < ija(i + 1); ++p)
            size += std::abs(sa(p) * at1(x, ija(p)));
        at1(floorv, i) = ulps * (2.0 * size + std::abs(at1(hv, i)));
    }
}

// Block k of F for one carrier: A(x) Ef - b with the current equation
// assembled at the installed fields, and floorv its rounding floor; a
// non-empty `unscaled` gets the floor as level_scale 0 gives it.
void carrier_residual(std::string_view carrier, int record, std::span<const double> valv,
                      std::span<double> hv, std::span<double> floorv, bool print = true,
                      std::span<double> unscaled = {}) {
    const int d = dimension();
    const bool m = d == 3 && anisotropic();
    if (d > 1) shortcut_current::define_shortcut(carrier == "el" ? "density_n" : "density_p");
    mod_deallocate_current::currentmatrix(carrier);
    if (m) {
        mod_set_dirichlet_current::set_dirichlet_current(true, record);
        mod_scale_current::scale_current(record);
        (record == 1 ? current_routines3d::current_matvec_coupled_1_3d
                     : current_routines3d::current_matvec_coupled_2_3d)(1.0, valv, 0.0, hv);
        const auto& b = c::block(record).bv;
        for (int i = 1; i <= g::lengvecv; ++i)
            at1(hv, i) -= b(i);
        row_indexed_floor(record, valv, hv, floorv);
        if (!unscaled.empty()) std::copy(floorv.begin(), floorv.end(), unscaled.begin());
    } else {
        mod_set_dirichlet_current::set_dirichlet_current(false, 1);
        mod_scale_current::scale_current();
        current_routines::current_matvec(1.0, valv, 0.0, hv);
        for (int i = 1; i <= g::lengvecv; ++i)
            at1(hv, i) -= c::bv(i);
        rounding_floor(valv, hv, floorv, level_scale);
        if (!unscaled.empty()) rounding_floor(valv, hv, unscaled, 0.0);
    }
    if (print) printcurrent2screen(d, carrier);
    if (m)
        mod_deallocate_current::deallocate_current_coupled(record);
    else
        mod_deallocate_current::deallocate_current();
    if (d > 1) shortcut_current::deallocate_shortcut("density");
}

} // namespace

std::vector<double> current_rows_beyond_floor(bool electrons, bool holes) {
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const double q = std::abs(mod_physical_constants::electron_charge);
    std::vector<double> rows, x, h, floor;
    try {
        rows.assign(L, 0.0);
        x.resize(L);
        h.resize(L);
        floor.resize(L);
    } catch (const std::bad_alloc&) {
        out::print({"Error current_rows_beyond_floor: Allocation failed."});
        stop();
    }
    // The contacts of a caller that has them defined stay.
    const bool own_contacts = c::current_clusterm.empty();
    if (own_contacts) current_functions::define_current_clusters();
    // The floors of the Newton's row weights (see level_scale).
    if (dimension() == 1) level_scale = physical_data::kbt;
    // The 1D rows ask for each node's densities several times (see
    // calculate_functional_coupled).
    std::optional<present_densities::reuse_scope> reuse;
    if (dimension() == 1) reuse.emplace();
    for (const bool electron : {true, false}) {
        if (electron ? !electrons : !holes) continue;
        const array1<double>& levels = electron ? fermi_level::fermi_nv : fermi_level::fermi_pv;
        for (std::size_t m = 0; m < L; ++m)
            x[m] = levels.flat()[m] / q;
        carrier_residual(electron ? "el" : "hl", electron ? 1 : 2, x, h, floor, false);
        for (std::size_t m = 0; m < L; ++m)
            rows[m] += std::copysign(std::max(0.0, std::abs(h[m]) - floor[m]), h[m]);
    }
    level_scale = 0.0;
    if (own_contacts) mod_deallocate_current::deallocate_current_cluster();
    // The rows as the contact currents count them, without their scale factor.
    const double scale = of_dimension(cn::scalecurrent1d, cn::scalecurrent2d, cn::scalecurrent3d);
    if (scale != 0.0 && scale != 1.0)
        for (double& r : rows)
            r /= scale;
    return rows;
}

void step_beyond_floor(bool poisson, bool electrons, bool holes, bool poisson_residual,
                       bool current_residual) {
    const int count = (poisson ? 1 : 0) + (electrons ? 1 : 0) + (holes ? 1 : 0);
    if (count == 0 || g::lengvecv == 0) return;
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const double q = std::abs(mod_physical_constants::electron_charge);
    const bool was_poisson = poissonl, was_n = fermi_nl, was_p = fermi_pl;
    const int was_length = total_length;
    poissonl = poisson;
    fermi_nl = electrons;
    fermi_pl = holes;
    total_length = count * g::lengvecv;
    std::vector<double> x, f, p;
    try {
        x.assign(static_cast<std::size_t>(total_length), 0.0);
        f.resize(x.size());
        p.resize(x.size());
    } catch (const std::bad_alloc&) {
        out::print({"Error step_beyond_floor: Allocation failed."});
        stop();
    }
    // The unknowns in the layout of the coupled solve.
    std::size_t offset = 0;
    if (poisson) {
        std::copy(potentials::phiv.begin(), potentials::phiv.end(), x.begin());
        offset += L;
    }
    for (const bool electron : {true, false}) {
        if (electron ? !electrons : !holes) continue;
        const array1<double>& level = electron ? fermi_level::fermi_nv : fermi_level::fermi_pv;
        for (std::size_t m = 0; m < L; ++m)
            x[offset + m] = level.flat()[m] / q;
        offset += L;
    }
    if (poisson) mod_poisson_block::definepoissonproblem(false);
    // The contacts of a caller that has them defined stay.
    const bool own_contacts = c::current_clusterm.empty();
    if (own_contacts) current_functions::define_current_clusters();
    // The floors as the Newton tests them (see level_scale).
    if (dimension() == 1) level_scale = physical_data::kbt;
    {
        std::optional<present_densities::reuse_scope> reuse;
        if (dimension() == 1) reuse.emplace();
        calculate_functional_coupled(x, f);
    }
    level_scale = 0.0;
    for (std::size_t m = 0; m < f.size(); ++m)
        f[m] = std::copysign(std::max(0.0, std::abs(f[m]) - row_floorv[m]), f[m]);
    const auto poisson_end = f.begin() + static_cast<std::ptrdiff_t>(poisson ? L : 0);
    if (!poisson_residual) std::fill(f.begin(), poisson_end, 0.0);
    if (!current_residual) std::fill(poisson_end, f.end(), 0.0);
    // The step measures how far the fields lie from their solution: its
    // correction is solved with the gathered Jacobian.
    newton_corr_coupled(p, x, f, correction_solves::gathered);
    // Newton-1 keeps the Jacobian for its gradient; nothing asks for it here.
    if (cn::newtonmethodc == "Newton-1") fc::deallocate_jacobian_coupled();
    offset = 0;
    if (poisson) {
        for (std::size_t m = 0; m < L; ++m)
            potentials::phiv.flat()[m] = x[m] + p[m];
        offset += L;
    }
    for (const bool electron : {true, false}) {
        if (electron ? !electrons : !holes) continue;
        array1<double>& level = electron ? fermi_level::fermi_nv : fermi_level::fermi_pv;
        for (std::size_t m = 0; m < L; ++m)
            level.flat()[m] = q * (x[offset + m] + p[offset + m]);
        offset += L;
    }
    if (poisson) mod_deallocate_poisson::deallocate_poisson();
    if (own_contacts) mod_deallocate_current::deallocate_current_cluster();
    poissonl = was_poisson;
    fermi_nl = was_n;
    fermi_pl = was_p;
    total_length = was_length;
}

void calculate_functional_coupled(std::span<const double> xv, std::span<double> fv) {
    ++open_evaluations;
    if (static_cast<int>(xv.size()) != total_length) {
        out::print({"Error calculate_functional_coupled: SIZE(xV) /= total_length"});
        stop();
    }
    const auto L = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> hv;
    try {
        hv.resize(L);
    } catch (const std::bad_alloc&) {
        out::print({"Error calculate_functional_coupled: Allocation failed."});
        stop();
    }
    fc::set_potentials(xv, poissonl, fermi_nl, fermi_pl);
    // The current rows of a 1D evaluation ask for each node's densities
    // several times at these potentials: they are computed once.
    std::optional<present_densities::reuse_scope> reuse;
    if (dimension() == 1) reuse.emplace();
    std::fill(fv.begin(), fv.end(), 0.0);
    row_floorv.resize(fv.size());
    std::fill(row_floorv.begin(), row_floorv.end(), 0.0);
    // The floors without the level scale, for a caller that asks for F at
    // this point again with level_scale 0.
    row_floor_unscaledv.assign(level_scale > 0.0 ? fv.size() : 0, 0.0);
    const bool unscaled = level_scale > 0.0;
    std::size_t offset = 0;
    const auto block = [&](std::span<double> v) { return v.subspan(offset, L); };
    const auto unscaled_block = [&]() {
        return unscaled ? std::span<double>(row_floor_unscaledv).subspan(offset, L) : std::span<double>{};
    };
    const auto cblock = [&]() { return xv.subspan(offset, L); };
    if (poissonl) {
        // In 1D the Poisson rows take the carriers' charge from the densities
        // the current rows ask for at the same fields (set_potentials installed
        // the potential of xv), computed once for both.
        const auto kept_charge = [](std::span<const double>, std::span<double> rhov) {
            for (int a = 1; a <= static_cast<int>(rhov.size()); ++a)
                at1(rhov, a) =
                    present_densities::density_at(a, "hl") + present_densities::density_at(a, "el");
        };
        // The classical residual hands on the dopants' charge it took, which
        // the charge's rounding floor needs at the same potential.
        std::vector<double> dopants;
        if (poisson_control::classl) dopants.resize(L);
        if (poisson_control::classl && reuse)
            routines_poisson_class::calc_fct_newt_non_lin_pois_with_carriers(cblock(), block(fv), kept_charge,
                                                                             dopants);
        else if (poisson_control::classl)
            routines_poisson_class::calc_fct_newt_non_lin_pois_with_carriers(
                cblock(), block(fv), densities::getelectronandholedensity_classic, dopants);
        else
            routines_sg_pois_pece::calc_fct_newt_sg_pois(cblock(), block(fv));
        routines_poisson_class::residual_noise(cblock(), block(fv), block(row_floorv));
        routines_poisson_class::charge_noise(cblock(), block(row_floorv), dopants);
        if (unscaled) std::copy_n(block(row_floorv).begin(), L, unscaled_block().begin());
        offset += L;
    }
    if (fermi_nl) {
        carrier_residual("el", 1, cblock(), block(fv), block(row_floorv), true, unscaled_block());
        offset += L;
    }
    if (fermi_pl) carrier_residual("hl", 2, cblock(), block(fv), block(row_floorv), true, unscaled_block());
    --open_evaluations;
}

bool products_run_bicgstab() {
    if (dimension() == 1) return poissonl || (fermi_nl && fermi_pl);
    return of_dimension(cn::currentpoissonlineqsolv1d, cn::currentpoissonlineqsolv2d,
                        cn::currentpoissonlineqsolv3d) == "BiCGSTAB";
}

int solve_step(std::string name, std::span<double> p, std::span<double> b, int iterations, double tolerance,
               correction_solves solves) {
    const int n = static_cast<int>(p.size());
    const bool one_carrier = !poissonl && fermi_nl != fermi_pl;
    const bool gathered = solves == correction_solves::gathered;
    if (dimension() == 1) {
        // The name is chosen here, whatever the input gives: the band LU for
        // one carrier alone, BiCGSTAB for every other combination.
        if (one_carrier) {
            name = "Lapack  ";
            out::print({fermi_nl ? "newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (1)."
                                 : "newton_corr_coupled: CurrentPoissonLinEqSolv set to 'Lapack' (2)."});
        } else if (gathered) {
            // The band LU of the gathered Jacobian, which the failure
            // warning below names as it names the band LU of one block.
            name = "Lapack  ";
        } else {
            name = "BiCGSTAB";
            out::print({"newton_corr_coupled: CurrentPoissonLinEqSolv set to 'BiCGSTAB'."});
        }
    } else if (gathered && name == "PCG_DREM" && !one_carrier) {
        // The conjugate gradient solves one carrier's block alone.
        name = "BiCGSTAB";
    }
    int status = 0;
    double residual = tolerance;
    if (name == "BiCGSTAB" && gathered) {
        jacobian_rows::matrix a;
        jacobian_rows::gather(a);
        std::vector<double> rows(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
        jacobian_rows::interleave(b, rows);
        status = jacobian_solves::preconditioned_bicgstab(a, rows, x, iterations, residual);
        jacobian_rows::deinterleave(x, p);
        out::print({"BICGSTAB (no. of iterations): ", iterations});
    } else if (name == "BiCGSTAB") {
        std::vector<double> x(p.begin(), p.end());
        bicg_templates::bicgstab_modified(n, x, iterations, residual, status, b, fc::matvec_df,
                                          fc::psolve_jac_current_df);
        std::copy(x.begin(), x.end(), p.begin());
        out::print({"BICGSTAB (no. of iterations): ", iterations});
    } else if (name == "Lapack  " && one_carrier) {
        lapack_solver(n, b, p, status);
        residual = 0.0;
    } else if (name == "Lapack  ") {
        jacobian_rows::band a;
        jacobian_rows::gather_band(a);
        std::vector<double> rows(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(n));
        jacobian_rows::interleave(b, rows);
        status = jacobian_solves::band_solve(std::move(a), rows, x);
        jacobian_rows::deinterleave(x, p);
        residual = 0.0;
    } else if (name == "PCG_DREM") {
        pcg_drem(n, p, b, 0, iterations, residual, status);
    } else {
        out::print({"Error newton_corr_coupled: CurrentPoissonLinEqSolv ill-defined: " + name});
        stop();
    }
    // A solve that did not meet its test leaves its correction as it stands;
    // the Newton goes on with it (its line search judges the step).
    if (status != 0) {
        out::print({"Warning newton_corr_coupled: CurrentPoissonLinEqSolv = " + name});
        out::print({"Info = ", status, ", Resid. = ", residual});
    }
    return status;
}

void newton_corr_coupled(std::span<double> pv, std::span<const double> xv, std::span<const double> fv,
                         correction_solves solves) {
    const std::string name = of_dimension(cn::currentpoissonlineqsolv1d, cn::currentpoissonlineqsolv2d,
                                          cn::currentpoissonlineqsolv3d);
    const int iterations = of_dimension(cn::currentpoissonlineqsolviter1d, cn::currentpoissonlineqsolviter2d,
                                        cn::currentpoissonlineqsolviter3d);
    const double tolerance =
        of_dimension(cn::currentpoissonlineqsolvresid1d, cn::currentpoissonlineqsolvresid2d,
                     cn::currentpoissonlineqsolvresid3d);
    if (xv.empty()) {
        out::print({"Error newton_corr_coupled: Vector of size zero!"});
        stop();
    }
    fc::set_potentials(xv, poissonl, fermi_nl, fermi_pl);
    std::vector<double> aux_fv;
    try {
        aux_fv.resize(xv.size());
    } catch (const std::bad_alloc&) {
        out::print({"Error newton_corr_coupled: Allocation failed"});
        stop();
    }
    {
        // The Jacobian blocks of 1D take each node's densities at these
        // potentials many times: they are computed once.
        std::optional<present_densities::reuse_scope> reuse;
        if (dimension() == 1) reuse.emplace();
        ++open_evaluations;
        fc::define_jacobian_coupled(poissonl, fermi_nl, fermi_pl);
        --open_evaluations;
    }
    std::fill(pv.begin(), pv.end(), 0.0);
    for (std::size_t i = 0; i < aux_fv.size(); ++i)
        aux_fv[i] = -fv[i];
    solve_step(name, pv, aux_fv, iterations, tolerance, solves);
    const std::string& method = cn::newtonmethodc;
    if (method == "Newton-1") return;
    if (method == "Newton-2" || method == "Newton-3") {
        fc::deallocate_jacobian_coupled();
        return;
    }
    out::print({"Error newton_corr_coupled: NewtonMethodC ill-defined."});
    stop();
}

void calc_grad_coupled(std::span<const double>, std::span<const double> fv, std::span<double> gradv) {
    ++open_evaluations;
    fc::tmatvec_df(1.0, fv, 0.0, gradv);
    fc::deallocate_jacobian_coupled();
    --open_evaluations;
}

void lapack_solver(int n, std::span<double> b, std::span<double> p, int& status) {
    constexpr int kl = 2, ku = 2, ldab = 2 * kl + ku + 1;
    std::vector<double> ab(static_cast<std::size_t>(ldab) * static_cast<std::size_t>(n), 0.0);
    std::vector<lapack_int> ipiv(static_cast<std::size_t>(n), 0);
    std::fill(p.begin(), p.end(), 0.0);
    // Entry (r, c) of the matrix is AB(5 + r - c, c), column-major.
    const auto at = [&](int r, int col) -> double& {
        return ab[static_cast<std::size_t>(col - 1) * ldab + static_cast<std::size_t>(4 + r - col)];
    };
    const auto fill = [&](int main_record, int partner_record, const array1<double>& rec,
                          const char* message) {
        const c::currentmatrixv& partner = c::block(partner_record);
        const c::currentmatrixv& main = c::block(main_record);
        if (main.nummaelemente != partner.nummaelemente) {
            out::print({message});
            stop();
        }
        for (int i = 1; i <= n; ++i)
            at(i, i) = partner.diagv(i) + main.diagv(i) + (rec.allocated() ? rec(i) : 0.0);
        for (int k = 1; k <= partner.nummaelemente; ++k) {
            const int r = partner.matrixindicesm(k, 1), col = partner.matrixindicesm(k, 2);
            if (std::abs(r - col) > kl) {
                out::print({"Error LAPACK_solver: matrix element outside the band."});
                stop();
            }
            at(r, col) = partner.matrixwertev(k) + main.matrixwertev(k);
        }
    };
    if (fermi_nl)
        fill(2, 1, fc::drec_defn8v,
             "Error LAPACK_solver: CurMatV(1)%nummaelemente /= CurMatV(2)%nummaelemente");
    if (fermi_pl)
        fill(4, 3, fc::drec_defp11v,
             "Error LAPACK_solver: CurMatV(3)%nummaelemente /= CurMatV(4)%nummaelemente");
    status = LAPACKE_dgbsv(LAPACK_COL_MAJOR, n, kl, ku, 1, ab.data(), ldab, ipiv.data(), b.data(), n);
    std::copy(b.begin(), b.begin() + n, p.begin());
}

void cnv_tarn_ija(int n, std::vector<double>& sa, std::vector<int>& ija) {
    if (fermi_nl && fermi_pl) {
        out::print(
            {"Error cnv_Tarn_ija: It seems that the case where both, fermi_nL and fermi_pL are .TRUE., "
             "is not implemented yet."});
        stop();
    }
    // The carrier's block is the sum of its "diffEF" and "matrix" records.
    // Their element lists differ in 2D and 3D (the "matrix" record keeps one
    // element per symmetric pair), so the sum is taken by (row, column)
    // rather than by list position.
    struct element {
        int row, column;
        double value;
    };
    // With the anisotropic method the two records are row-indexed
    // (module current_3d), their diagonals the first n values.
    const bool rows = dimension() == 3 && anisotropic();
    const std::array<int, 2> records = fermi_nl ? std::array<int, 2>{1, 2} : std::array<int, 2>{4, 3};
    std::vector<element> all;
    std::vector<double> diagonal(static_cast<std::size_t>(n), 0.0);
    for (const int k : records) {
        if (rows) {
            const array1<double>& v = current_3d::sa(k);
            const array1<int>& ij = current_3d::ija(k);
            for (int i = 1; i <= n; ++i) {
                at1(diagonal, i) += v(i);
                for (int p = ij(i); p < ij(i + 1); ++p)
                    all.push_back({i, ij(p), v(p)});
            }
            continue;
        }
        const c::currentmatrixv& m = c::block(k);
        const bool both_ways = (k == 2 || k == 4) && dimension() > 1;
        for (int i = 1; i <= n; ++i)
            at1(diagonal, i) += m.diagv(i);
        for (int e = 1; e <= m.nummaelemente; ++e) {
            const int r = m.matrixindicesm(e, 1), col = m.matrixindicesm(e, 2);
            all.push_back({r, col, m.matrixwertev(e)});
            if (both_ways) all.push_back({col, r, m.matrixwertev(e)});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const element& x, const element& y) {
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    std::vector<element> merged;
    for (const element& e : all) {
        if (!merged.empty() && merged.back().row == e.row && merged.back().column == e.column)
            merged.back().value += e.value;
        else
            merged.push_back(e);
    }
    const auto m = static_cast<int>(merged.size());
    const auto size = static_cast<std::size_t>(n) + 1 + static_cast<std::size_t>(m);
    sa.assign(size, 0.0);
    ija.assign(size, 0);
    for (int i = 1; i <= n; ++i)
        at1(sa, i) = at1(diagonal, i);
    int previous = 0;
    for (int k = 1; k <= m; ++k) {
        const int q = n + 1 + k;
        const element& e = at1(merged, k);
        // An exact zero keeps its place in the pattern.
        at1(sa, q) = e.value == 0.0 ? 1.0e-20 : e.value;
        at1(ija, q) = e.column;
        for (int row = previous + 1; row <= e.row; ++row)
            at1(ija, row) = q;
        previous = std::max(previous, e.row);
    }
    for (int row = previous + 1; row <= n + 1; ++row)
        at1(ija, row) = n + m + 2;
}

void pcg_drem(int n, std::span<double> p, std::span<double> b, int symmetric, int& iterations,
              double& tolerance, int& status) {
    status = 0;
    if (poissonl) {
        // The converted block holds one carrier's rows only, fewer than the
        // coupled system's; the path serves one current equation alone.
        out::print({"Error newton_corr_coupled: CurrentPoissonLinEqSolv = PCG_DREM solves one current "
                    "equation alone, not the Poisson equation coupled to the " +
                    std::string(fermi_nl ? "electron" : "hole") + " current equation."});
        out::print({"Use current-poisson-lin-eq-solv = BiCGSTAB."});
        stop();
    }
    std::vector<double> sav;
    std::vector<int> ijav;
    cnv_tarn_ija(n, sav, ijav);
    at1(sav, n + 1) = symmetric == 0 ? 1.0 : 0.0;
    if (cn::debugl) {
        // Slot 1 of the real sparse table holds the block for the writer.
        namespace sr = sparse_matrix_real;
        if (!sr::sparsev.allocated()) sr::allocatesparse_real(1, 1);
        auto& slot = sr::sparsev(1);
        slot.sa = sav;
        slot.ija = ijav;
        slot.allocatedl = true;
        sparskit_real::print_sparse_matrix_real(
            n, std::string(input_parser::rtrim(control_output::debugdirectoryc)) + "sparse_mat",
            symmetric != 0, 1);
        sparse_matrix_rout_real::deallocate_sparse_matrix_real(1);
    }
    int newpattern = 1;
    mod_pcg::pcgija_real(newpattern, n, 0, ijav, sav, p, b, cn::fillingfactorilu, iterations, tolerance,
                         status);
}

} // namespace sq3::functionals_newton_coupled

namespace sq3::mod_current_poisson_coupled {

bool stalled(std::span<const double> largest) {
    const std::size_t n = largest.size();
    if (n <= stall_iterations) return false;
    const auto split = largest.begin() + static_cast<std::ptrdiff_t>(n - stall_iterations);
    const double before = *std::min_element(largest.begin(), split);
    const double last = *std::min_element(split, largest.end());
    return last > 0.5 * before;
}

bool last_solve_converged = true;
std::optional<int> bias_step;
bool gathered_solves = false;
bool products_tried = false;
bool weighted_rows = false;
bool raw_rows_tried = false;
bool solves_off_bound = false;

namespace {

const run_state::registrar registered{[] {
    last_solve_converged = true;
    bias_step.reset();
    gathered_solves = false;
    products_tried = false;
    weighted_rows = false;
    raw_rows_tried = false;
    solves_off_bound = false;
}};

// An evaluation of F: the point, F there and the floors of its rows as an
// evaluation with level_scale 0 gives them.
struct evaluation {
    std::vector<double> x, f, floor;
};

// The row weights at x: each row divided by the larger of the tolerance and
// its rounding floor (see current_poisson_coupled); returns 0.5 |W F(x)|^2
// and keeps the evaluation in `kept`. The floors count every level at least
// at level_scale (see level_scale).
double row_weights(std::span<const double> x, double tolerance, double level_scale,
                   std::vector<double>& weights, evaluation& kept) {
    namespace fn = functionals_newton_coupled;
    std::vector<double> f(x.size());
    fn::level_scale = level_scale;
    fn::calculate_functional_coupled(x, f);
    fn::level_scale = 0.0;
    kept.x.assign(x.begin(), x.end());
    kept.f = f;
    kept.floor = fn::row_floor_unscaledv.empty() ? fn::row_floorv : fn::row_floor_unscaledv;
    weights.resize(x.size());
    double sum = 0.0;
    for (int i = 1; i <= static_cast<int>(f.size()); ++i) {
        at1(weights, i) = 1.0 / std::max(tolerance, at1(fn::row_floorv, i));
        const double weighted = at1(f, i) * at1(weights, i);
        sum += weighted * weighted;
    }
    return 0.5 * sum;
}

// How a Newton solve ended: stalled before its own end (see
// watched_correction).
enum class ending { converged, unconverged, not_a_number, stopped, stalled };

// A Newton solve ended before its own end, and the words of why.
struct failed_solve {
    ending how;
    std::string words;
};

// The correction `c` of a Newton solve that another means follows, watched:
// a solve that stalls (see stalled) ends there, where the Newton would
// otherwise crawl on to its own iteration limit. A correction that its
// linear solver left at its iteration limit is taken as it stands, as every
// correction is: the Newton fails only by its own endings.
newton_common::correction watched_correction(newton_common::correction c) {
    auto largest = std::make_shared<std::vector<double>>();
    return [c = std::move(c), largest](std::span<double> dxv, std::span<const double> x,
                                       std::span<const double> fv) {
        largest->push_back(newton_common::max_abs(fv));
        const int iteration = static_cast<int>(largest->size());
        if (stalled(*largest))
            throw failed_solve{ending::stalled,
                               "did not converge: its largest residual fell by less than half over " +
                                   std::to_string(stall_iterations) + " iterations, to iteration " +
                                   std::to_string(iteration)};
        c(dxv, x, fv);
    };
}

// Sets the level scale of the rows' floors for the life of the guard, 0
// again at its end (also when a stop ends the solve).
struct level_scale_guard {
    explicit level_scale_guard(double scale) { functionals_newton_coupled::level_scale = scale; }
    ~level_scale_guard() { functionals_newton_coupled::level_scale = 0.0; }
    level_scale_guard(const level_scale_guard&) = delete;
    level_scale_guard& operator=(const level_scale_guard&) = delete;
};

} // namespace

std::string step_words() {
    return bias_step ? "bias step " + std::to_string(*bias_step) : "the present step";
}

namespace {

// The means the run leaves in the words of its warnings.
const std::string products_words =
    "the Newton corrections solved by BiCGSTAB on the products with the Jacobian, preconditioned by its "
    "diagonal";

std::string raw_rows_words() {
    const std::string& method = control_numeric::newtonmethodc;
    return method == "Newton-2"
               ? "Newton-2 with its own line search and its test on its merit value against the "
                 "residual bound"
           : method == "Newton-3"
               ? "Newton-3 with its test on the Euclidean norm of the residual over the length of "
                 "the unknowns against the residual bound"
               : "Newton-1 with its line search on one half of the squared residual and its test "
                 "on the largest residual component against the residual bound";
}

} // namespace

void leave_products(const std::string& failure, const std::string& then) {
    gathered_solves = true;
    const std::string other =
        functionals_newton_coupled::dimension() == 1
            ? "the band LU of the Jacobian gathered into one matrix"
            : "BiCGSTAB on the Jacobian gathered into one matrix, its rows scaled and reordered, "
              "preconditioned by their band LU or incomplete LU factorisation";
    out::line(" Warning current_poisson_coupled: " + failure + " (" + products_words + ").");
    out::line(" From there on the run solves the Newton corrections with " + other + ", " + then + ".");
}

void leave_raw_rows(const std::string& failure, const std::string& then) {
    weighted_rows = true;
    out::line(" Warning current_poisson_coupled: " + failure + " (" + raw_rows_words() + ").");
    out::line(" From there on the run divides each row of the residual by the larger of that bound and the "
              "row's rounding floor at the start of each Newton solve, " +
              then + ".");
}

void restore_means(bool weighted, bool gathered, const std::string& step) {
    std::vector<std::string> again;
    if (weighted_rows && !weighted) again.push_back(raw_rows_words());
    if (gathered_solves && !gathered) again.push_back(products_words);
    weighted_rows = weighted;
    gathered_solves = gathered;
    if (again.empty()) return;
    std::string step_text = step;
    if (!step_text.empty())
        step_text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(step_text.front())));
    out::line(" Warning current_poisson_coupled: " + step_text +
              " stays unconverged with the means the run took for it; for its later steps the run takes "
              "again " +
              again.front() + (again.size() > 1 ? ", and " + again.back() : std::string()) + ".");
}

void current_poisson_coupled(bool poissonl, bool fermi_nl, bool fermi_pl) {
    namespace cn = control_numeric;
    namespace fn = functionals_newton_coupled;
    namespace g = gitter;
    using fn::of_dimension;
    const int limit = of_dimension(cn::couplcurrentpoissoniter1d, cn::couplcurrentpoissoniter2d,
                                   cn::couplcurrentpoissoniter3d);
    const double tolerance = of_dimension(cn::couplcurrentpoissonresid1d, cn::couplcurrentpoissonresid2d,
                                          cn::couplcurrentpoissonresid3d);
    const double stepmax = of_dimension(cn::couplcurrentpoissonstepmax1d, cn::couplcurrentpoissonstepmax2d,
                                        cn::couplcurrentpoissonstepmax3d);
    fn::poissonl = poissonl;
    fn::fermi_nl = fermi_nl;
    fn::fermi_pl = fermi_pl;
    last_solve_converged = true;
    const int count = (poissonl ? 1 : 0) + (fermi_nl ? 1 : 0) + (fermi_pl ? 1 : 0);
    if (count == 0) {
        out::print({"Warning current_poisson_coupled: No equations involved: RETURN."});
        fn::total_length = 0;
        return;
    }
    fn::total_length = count * g::lengvecv;
    if (poissonl) mod_poisson_block::definepoissonproblem(false);
    if (fermi_nl || fermi_pl) current_functions::define_current_clusters();
    out::print({"Solving coupled current-Poisson equation with Newton method..."});
    std::vector<double> x;
    try {
        x.assign(static_cast<std::size_t>(fn::total_length), 0.0);
    } catch (const std::bad_alloc&) {
        out::print({"Error current_poisson_coupled: Allocation failed."});
        stop();
    }
    const auto L = static_cast<std::size_t>(g::lengvecv);
    const double q = std::abs(mod_physical_constants::electron_charge);
    std::size_t offset = 0;
    if (poissonl) {
        std::copy(potentials::phiv.begin(), potentials::phiv.end(), x.begin());
        offset += L;
    }
    const auto pack = [&](const array1<double>& level) {
        for (std::size_t m = 0; m < L; ++m)
            x[offset + m] = level.flat()[m] / q;
        offset += L;
    };
    if (fermi_nl) pack(fermi_level::fermi_nv);
    if (fermi_pl) pack(fermi_level::fermi_pv);
    const bool one_d = fn::dimension() == 1 && g::lengvecv > 0;
    out::write("(A,I7)", {" Max. iterations = ", limit});
    out::write("(A,EN22.9)", {" Residual        = ", tolerance});
    // 1D floors count every level at least at k_B T / q.
    const double level_scale = one_d ? physical_data::kbt : 0.0;
    bool check = false;
    const std::string& method = cn::newtonmethodc;
    const auto correction_with = [](fn::correction_solves solves) {
        return [solves](std::span<double> p, std::span<const double> xv, std::span<const double> f) {
            fn::newton_corr_coupled(p, xv, f, solves);
        };
    };
    // The rounding floors of the rows at the last evaluation of F.
    const auto noise = [](std::span<const double>, std::span<const double>, std::span<double> floorv) {
        std::copy(fn::row_floorv.begin(), fn::row_floorv.end(), floorv.begin());
    };
    // The Newton on F itself, tolf the residual bound: Newton-1 with tolmin
    // a hundredth of it and the line search on 1/2 |F|^2, its floor tests
    // taking each row's rounding floor with every level counted at least at
    // level_scale, as the checks of the step take them; Newton-2 and
    // Newton-3 with their own line searches of newtonmaxlinesearchsteps.
    const auto solve_raw = [&](fn::correction_solves solves, bool watched) {
        std::optional<present_densities::reuse_scope> reuse;
        if (one_d) reuse.emplace();
        const level_scale_guard scale(level_scale);
        check = false;
        int iterations = limit;
        const newton_common::correction correction =
            watched ? watched_correction(correction_with(solves)) : correction_with(solves);
        if (method == "Newton-2")
            return mod_newton2::newton2(x, check, iterations, cn::newtonmaxlinesearchsteps, stepmax,
                                        tolerance, fn::calculate_functional_coupled, correction);
        if (method == "Newton-3")
            return mod_newton3::newton3(x, check, iterations, cn::newtonmaxlinesearchsteps, tolerance,
                                        fn::calculate_functional_coupled, correction);
        const auto r = newton_common::with_floor(fn::calculate_functional_coupled, noise, x.size());
        return mod_newton::newton(x, check, iterations, tolerance, 0.01 * tolerance, stepmax, 1.0e-4,
                                  r.functional, correction, fn::calc_grad_coupled,
                                  system_specific_module::debuglevel > 0, r.floor,
                                  mod_newton::floor_end::stall_or_stagnation);
    };
    // One Newton solve from x with the rows weighted and the corrections
    // solved as `solves` says.
    const auto solve_weighted = [&](fn::correction_solves solves, bool watched) {
        // The rows are tested against the larger of the tolerance and their
        // rounding floor: every row is divided by that bound at the start
        // point, so that the solvers' tests and line searches see each row
        // in units of what it can reach. Rows of a majority carrier stand at
        // a floor of terms near 1e9 A/m^2, far above the residual left in the
        // rows of the other carrier; unweighted, their noise can decide a
        // line search.
        // 1D: the densities of a point of the Newton path are computed once
        // for its residual and its Jacobian (the Jacobian follows the
        // residual at the accepted point), and again only where the potential
        // or a level moved.
        std::optional<present_densities::reuse_scope> reuse;
        if (one_d) reuse.emplace();
        std::vector<double> weights;
        evaluation at_start;
        row_weights(x, tolerance, level_scale, weights, at_start);
        out::line(
            " The residuals below are in units of the larger of this bound and each row's rounding floor.");
        // The Newton's first F is that of its start, which the weights were
        // found with: F and its floors are taken from there, the fields of
        // the start installed again.
        const auto functional = [&at_start](std::span<const double> xv, std::span<double> fv) {
            const bool same = !at_start.x.empty() && xv.size() == at_start.x.size() &&
                              std::equal(xv.begin(), xv.end(), at_start.x.begin(), [](double a, double b) {
                                  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
                              });
            if (!same) {
                at_start = {};
                fn::calculate_functional_coupled(xv, fv);
                return;
            }
            functionals_coupled::set_potentials(xv, fn::poissonl, fn::fermi_nl, fn::fermi_pl);
            std::copy(at_start.f.begin(), at_start.f.end(), fv.begin());
            fn::row_floorv = at_start.floor;
            at_start = {};
        };
        auto w = newton_common::weighted(functional, correction_with(solves), fn::calc_grad_coupled,
                                         std::move(weights), noise);
        if (watched) w.step = watched_correction(std::move(w.step));
        check = false;
        int iterations = limit;
        newton_common::status st = newton_common::status::converged;
        if (method == "Newton-1")
            st = mod_newton::newton(x, check, iterations, 1.0, 0.01, stepmax, 1.0e-4, w.functional, w.step,
                                    w.slope, system_specific_module::debuglevel > 0, w.floor,
                                    mod_newton::floor_end::stall_or_stagnation);
        else if (method == "Newton-2")
            st = mod_newton2::newton2(x, check, iterations, cn::newtonmaxlinesearchsteps, stepmax, 1.0,
                                      w.functional, w.step);
        else if (method == "Newton-3")
            st = mod_newton3::newton3(x, check, iterations, cn::newtonmaxlinesearchsteps, 1.0, w.functional,
                                      w.step);
        return st;
    };
    // One attempt: the Newton solve, its ending told by its status and x.
    // With `fallback` (another means follows) a stop of its line search or
    // of a linear solve ends the attempt instead of the run: a stop inside an
    // evaluation of F or a build of J is the run's error, whatever method the
    // solve takes; and so does a stall (watched_correction), said in
    // `failure`.
    // How the last attempt's Newton ended, for solves_off_bound.
    newton_common::status last_status = newton_common::status::converged;
    std::string failure;
    const auto attempt = [&](bool weighted, fn::correction_solves solves, bool fallback) {
        newton_common::status st = newton_common::status::converged;
        last_status = newton_common::status::not_converged;
        if (!fallback) {
            st = weighted ? solve_weighted(solves, false) : solve_raw(solves, false);
        } else {
            try {
                fn::open_evaluations = 0;
                st = weighted ? solve_weighted(solves, true) : solve_raw(solves, true);
            } catch (const stop_exception& s) {
                if (s.status() != 1 || fn::open_evaluations != 0) throw;
                if (functionals_coupled::jacobian_built()) functionals_coupled::deallocate_jacobian_coupled();
                return ending::stopped;
            } catch (const failed_solve& f) {
                if (functionals_coupled::jacobian_built()) functionals_coupled::deallocate_jacobian_coupled();
                failure = f.words;
                return f.how;
            }
        }
        last_status = st;
        if (std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); }))
            return ending::not_a_number;
        return newton_common::converged(st) ? ending::converged : ending::unconverged;
    };
    const auto how = [&failure](ending e) -> std::string {
        return e == ending::stopped        ? "stopped"
               : e == ending::not_a_number ? "ended on values that are not numbers"
               : e == ending::stalled      ? failure
                                           : "did not converge";
    };
    // The Newton takes F itself first; where that solve fails, the run weights
    // the rows from then on and solves this Newton again from its start. The
    // BiCGSTAB solves of the corrections come first as well; where a solve
    // with the rows weighted fails with them, the run leaves them for those
    // of the gathered Jacobian (see correction_solves) and solves it again.
    // The rows are weighted first: the weights change what the solve seeks,
    // the gathered Jacobian only how each correction is found, and a run
    // that fails with F itself then goes on as it would with the weights
    // from its start.
    const std::vector<double> start = x;
    const bool products = !gathered_solves && fn::products_run_bicgstab();
    const fn::correction_solves solves =
        gathered_solves ? fn::correction_solves::gathered : fn::correction_solves::products;
    if (products) products_tried = true;
    ending e = ending::converged;
    if (!weighted_rows) {
        raw_rows_tried = true;
        e = attempt(false, solves, true);
        if (e != ending::converged) {
            leave_raw_rows("The Newton solve of " + step_words() + " " + how(e),
                           "and this Newton solve again");
            x = start;
            e = attempt(true, solves, products);
        }
    } else {
        e = attempt(true, solves, products);
    }
    if (e != ending::converged && products) {
        leave_products("The Newton solve of " + step_words() + " " + how(e), "and this Newton solve again");
        x = start;
        e = attempt(true, fn::correction_solves::gathered, false);
    }
    if (check) out::print({"Non-linear poisson-Newton method converged to a local minimum."});
    last_solve_converged = e == ending::converged;
    // How the solve ended with the means it finally took.
    const bool at_bound = e == ending::converged && (last_status == newton_common::status::initial_root ||
                                                     last_status == newton_common::status::converged);
    if (!at_bound) solves_off_bound = true;
    offset = 0;
    if (poissonl) {
        std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(L), potentials::phiv.begin());
        offset += L;
    }
    const auto unpack = [&](array1<double>& level) {
        for (std::size_t m = 0; m < L; ++m)
            level.flat()[m] = q * x[offset + m];
        offset += L;
    };
    if (fermi_nl) unpack(fermi_level::fermi_nv);
    if (fermi_pl) unpack(fermi_level::fermi_pv);
    if (poissonl) mod_deallocate_poisson::deallocate_poisson();
    if ((fermi_nl || fermi_pl) && !current::current_clusterm.empty())
        mod_deallocate_current::deallocate_current_cluster();
}

} // namespace sq3::mod_current_poisson_coupled
