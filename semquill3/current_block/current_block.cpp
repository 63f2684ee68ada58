#include "current_block/current_block.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/current_work.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/present_densities.hpp"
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
#include "numerical_library/templates/revcom_driver.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace sq3::current_block {

namespace {

namespace g = gitter;
namespace cn = control_numeric;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The method value as the messages show it: 17 characters.
std::string padded(std::string_view method) {
    std::string s(method);
    s.resize(std::max<std::size_t>(s.size(), 17), ' ');
    return s;
}

// The levels' equation of one carrier in the exponential variable of its
// level. The box-integrated equation couples the levels x (V) of two nodes
// by the face current G (x_i - x_j) with the conductance G taken at the
// present levels; since G grows exponentially with the level of the
// carrier, levels solved for at frozen conductances overshoot by the drop of
// the level (in units of k_B T / q) across the region where they are wrong,
// and the iteration diverges once the bias splits the levels by a few k_B T.
// In u = exp(sigma (x - ref) / V_t) (sigma = 1 for electrons, -1 for holes)
// the density is proportional to u at a fixed potential, and the same face
// current is G g (u_i - u_j) with g = |x_i - x_j| / |u_i - u_j| of the
// present levels, a factor that depends on the levels only through the drop
// across one face: solved for u, the levels of the iteration settle where
// the equation in x holds, in a few iterations. The solve is for the change
// of u, its right-hand side the residual of the equation in x at the present
// levels, so that levels near 0 (equilibrium) keep their digits.
//
// transform() turns the assembled equation (values before the contact rows
// were set, and the store after) into the one for the change of u;
// levels() gives x from its solution. Neither succeeds, and the caller
// solves for x as before, when a row holds more than its face conductances
// (a magnetic field), the levels span too many k_B T for the exponential, or
// u comes out not positive.
class exponential_levels {
  public:
    exponential_levels(std::string_view chargec, std::vector<double> before)
        : sigma_(chargec == "el" ? 1.0 : -1.0), before_(std::move(before)) {}

    bool transform() {
        namespace c = current;
        const double beta = physical_data::beta_ev_v;
        const int n = g::lengvecv;
        if (!(beta > 0.0) || n < 1 || before_.size() != static_cast<std::size_t>(c::nummaelemente))
            return false;
        const auto& levels = sigma_ > 0.0 ? fermi_level::fermi_nv : fermi_level::fermi_pv;
        const double q = e_charge();
        const auto size = static_cast<std::size_t>(n);
        // A row is a contact row when the contacts left it no coupling.
        coupled_.assign(size, 0);
        std::vector<double> sum(size, 0.0);
        for (int e = 1; e <= c::nummaelemente; ++e) {
            const int i = c::matrixindicesm(e, 1), k = c::matrixindicesm(e, 2);
            if (c::matrixwertev(e) != 0.0) at1(coupled_, i) = at1(coupled_, k) = 1;
            at1(sum, i) -= at1(before_, e);
            if (k != i) at1(sum, k) -= at1(before_, e);
        }
        // The present levels, and the contact rows' values.
        old_.resize(size);
        contact_.resize(size);
        double low = 0.0, high = 0.0;
        for (int a = 1; a <= n; ++a) {
            const bool inner = at1(coupled_, a) != 0;
            const double x = levels(a) / q;
            at1(old_, a) = x;
            at1(contact_, a) = inner ? x : c::bv(a) / c::diagv(a);
            if (inner && std::abs(c::diagv(a) - at1(sum, a)) > 1e-8 * std::abs(c::diagv(a))) return false;
            const double l = std::min(x, at1(contact_, a)), h = std::max(x, at1(contact_, a));
            low = a == 1 ? l : std::min(low, l);
            high = a == 1 ? h : std::max(high, h);
        }
        if (!std::isfinite(low) || !std::isfinite(high) || (high - low) * beta > 600.0) return false;
        const double ref = 0.5 * (low + high);
        beta_ = beta;
        u_.resize(size);
        std::vector<double> u_contact(size), diag(size, 0.0), r(size, 0.0);
        for (int a = 1; a <= n; ++a) {
            at1(u_, a) = std::exp(sigma_ * (at1(old_, a) - ref) * beta);
            at1(u_contact, a) = std::exp(sigma_ * (at1(contact_, a) - ref) * beta);
            if (at1(coupled_, a)) at1(r, a) = sigma_ * c::bv(a);
        }
        for (int e = 1; e <= c::nummaelemente; ++e) {
            const int i = c::matrixindicesm(e, 1), k = c::matrixindicesm(e, 2);
            const double conductance = -at1(before_, e);
            const bool inner_i = at1(coupled_, i) != 0, inner_k = at1(coupled_, k) != 0;
            if (conductance == 0.0 || i == k || (!inner_i && !inner_k)) continue;
            const double drop = at1(old_, i) - at1(old_, k);
            // (d / 2) / sinh(d / 2), its series where the quotient loses digits.
            const double h = 0.5 * drop * beta;
            const double bernoulli = std::abs(h) < 1e-4 ? 1.0 - h * h / 6.0 : h / std::sinh(h);
            const double scaled = conductance * bernoulli / (beta * std::sqrt(at1(u_, i) * at1(u_, k)));
            const double flux = sigma_ * conductance * drop;
            if (inner_i && inner_k) {
                c::matrixwertev(e) = -scaled;
                at1(diag, i) += scaled;
                at1(diag, k) += scaled;
                at1(r, i) -= flux;
                at1(r, k) += flux;
                continue;
            }
            // A coupling to a contact row, which the contact moved into the
            // right-hand side with the contact's value.
            const int inner = inner_i ? i : k, contact = inner_i ? k : i;
            at1(diag, inner) += scaled;
            at1(r, inner) -= sigma_ * conductance * at1(contact_, contact) + (inner_i ? flux : -flux) +
                             scaled * (at1(u_, contact) - at1(u_contact, contact));
        }
        for (int a = 1; a <= n; ++a) {
            if (at1(coupled_, a)) c::diagv(a) = at1(diag, a);
            c::bv(a) = at1(r, a);
        }
        return true;
    }

    // The levels (V) of the solution du; false when a u is not positive.
    bool levels(std::span<const double> du, std::span<double> x) const {
        for (int a = 1; a <= static_cast<int>(x.size()); ++a) {
            if (!at1(coupled_, a)) {
                at1(x, a) = at1(contact_, a);
                continue;
            }
            const double ratio = at1(du, a) / at1(u_, a);
            if (!(ratio > -1.0) || !std::isfinite(ratio)) return false;
            at1(x, a) = at1(old_, a) + sigma_ * std::log1p(ratio) / beta_;
        }
        return true;
    }

  private:
    double sigma_;
    std::vector<double> before_;
    std::vector<char> coupled_;
    std::vector<double> old_, contact_, u_;
    double beta_ = 0.0;
};

// Anderson mixing of the iterates of a fixed-point map g: from the last
// iterates x and their images g(x), the next iterate is the combination of
// the images whose residual g(x) - x is least in the span of the last
// `depth` residual differences. Where the map contracts linearly, as the
// levels of the exponential variable do by a factor of a few tenths per
// iteration, the mixed iterates converge in fewer steps to the same fixed
// point.
class anderson_mixing {
  public:
    // x: the iterate the map was applied to; image: g(x), replaced by the
    // next iterate.
    void mix(std::span<const double> x, std::span<double> image) {
        const int n = static_cast<int>(x.size());
        f_.resize(x.size());
        for (int a = 1; a <= n; ++a)
            at1(f_, a) = at1(image, a) - at1(x, a);
        if (!last_f_.empty()) {
            // The oldest pair of differences makes room for the newest.
            if (df_.size() == depth) {
                std::rotate(df_.begin(), df_.begin() + 1, df_.end());
                std::rotate(dg_.begin(), dg_.begin() + 1, dg_.end());
            } else {
                df_.emplace_back(x.size());
                dg_.emplace_back(x.size());
            }
            for (int a = 1; a <= n; ++a) {
                at1(df_.back(), a) = at1(f_, a) - at1(last_f_, a);
                at1(dg_.back(), a) = at1(image, a) - at1(last_g_, a);
            }
        }
        last_f_ = f_;
        last_g_.assign(image.begin(), image.end());
        if (df_.empty()) return;
        using revcom_driver::dot;
        // The least-squares coefficients of at most two differences by
        // their normal equations; a near-dependent pair keeps the latest.
        const std::vector<double>& d1 = df_.back();
        const double a11 = dot(d1, d1), b1 = dot(d1, f_);
        if (!(a11 > 0.0)) return;
        double g1 = b1 / a11, g2 = 0.0;
        if (df_.size() == 2) {
            const std::vector<double>& d2 = df_.front();
            const double a22 = dot(d2, d2), a12 = dot(d1, d2), b2 = dot(d2, f_);
            const double det = a11 * a22 - a12 * a12;
            if (det > 1e-10 * a11 * a22) {
                g1 = (b1 * a22 - b2 * a12) / det;
                g2 = (a11 * b2 - a12 * b1) / det;
            }
        }
        for (int a = 1; a <= n; ++a)
            at1(image, a) -= g1 * at1(dg_.back(), a) + g2 * at1(dg_.front(), a);
    }

  private:
    static constexpr std::size_t depth = 2;
    std::vector<double> f_, last_f_, last_g_;
    std::vector<std::vector<double>> df_, dg_;
};

// The means this run's box solves have taken after bias steps that did not
// converge with the ones before (take_other_means), whether the band of
// its 2D or 3D current equations is narrow enough for the complete factor
// (found from the band width of their reordered nodes at the first
// conjugate-gradient solve, without a factor; the grid stays), and whether
// the run has said that a factor could not be made.
struct means_taken {
    bool band_factor = false;
    bool exponential = false;
    std::optional<bool> band_fits;
    bool factor_failure_said = false;
};
means_taken taken;

bool factor_of_store(band_cholesky& factor) {
    return factor.factor(current::diagv.flat(), {}, current::matrixindicesm, current::matrixwertev.flat(),
                         current::nummaelemente);
}

void reset() {
    taken = {};
    factor_store_band = factor_of_store;
}

// A solve after the switch to the band factor whose matrix has no Cholesky
// factor (not positive definite) is preconditioned by the diagonal; the
// run says so once, as the warning of the switch named the band factor.
void band_factor_failed() {
    if (taken.factor_failure_said) return;
    taken.factor_failure_said = true;
    out::line(" Warning calculate_new_fermi_disc_fermi: The complete factor of the band of the current "
              "equations could not be made (their matrix is not positive definite); the conjugate gradients "
              "of this solve, and of every later solve whose factor fails, are preconditioned by the "
              "diagonal.");
}

const run_state::registrar registered{reset};

} // namespace

bool (*factor_store_band)(band_cholesky& factor) = factor_of_store;

std::optional<other_means> take_other_means() {
    const int dim = module_common_masks::domain_dimension;
    if (dim != 2 && dim != 3) return std::nullopt;
    const settings s = settings_of(dim, "solve_current_problem");
    if (s.method != "solve-for-fermi-2") return std::nullopt;
    if (!taken.band_factor && taken.band_fits.value_or(false)) {
        taken.band_factor = true;
        return other_means{
            "the conjugate gradients of the current equations preconditioned by their diagonal",
            "the complete factor of their band, its nodes reordered, as the preconditioner"};
    }
    if (dim == 2 && !s.relaxation_given && !mod_recombination::generation_on() && !taken.exponential) {
        taken.exponential = true;
        return other_means{
            "the quasi-Fermi levels solved for themselves and relaxed by "
            "'current-block-relaxation-Fermi'",
            "the exponential variable of the levels, unrelaxed, the iterates mixed with the last "
            "two"};
    }
    return std::nullopt;
}

means_state means() {
    return {taken.band_factor, taken.exponential};
}

void restore_means(const means_state& m) {
    taken.band_factor = m.band_factor;
    taken.exponential = m.exponential;
}

settings settings_of(int dim, std::string_view routine) {
    switch (dim) {
    case 1:
        return {cn::currentproblemc1d,
                cn::currentproblemiterations1d,
                cn::currentproblemresidual1d,
                cn::currentproblemcgiterations1d,
                cn::currentproblemcgresidual1d,
                cn::currentblockiterationsfermi1d,
                cn::currentblockresidualfermi1d,
                cn::currentblockrelaxationfermi1d,
                cn::currentblockrelaxationfermigiven1d};
    case 2:
        return {cn::currentproblemc2d,
                cn::currentproblemiterations2d,
                cn::currentproblemresidual2d,
                cn::currentproblemcgiterations2d,
                cn::currentproblemcgresidual2d,
                cn::currentblockiterationsfermi2d,
                cn::currentblockresidualfermi2d,
                cn::currentblockrelaxationfermi2d,
                cn::currentblockrelaxationfermigiven2d};
    case 3:
        return {cn::currentproblemc3d,
                cn::currentproblemiterations3d,
                cn::currentproblemresidual3d,
                cn::currentproblemcgiterations3d,
                cn::currentproblemcgresidual3d,
                cn::currentblockiterationsfermi3d,
                cn::currentblockresidualfermi3d,
                cn::currentblockrelaxationfermi3d,
                false};
    default:
        out::print({"Error " + std::string(routine) + ": domain_dimension ill-defined."});
        stop();
    }
}

void updaterecombinationrate() {
    for (int m = 1; m <= define_geometry::n_material_points; ++m)
        current::generationmaterialgridv(m) = mod_recombination::getgenerationrate(m);
    for (int r = 1; r <= mod_quant_recombination::number_of_rates; ++r)
        mod_calc_quant_recombination::get_quantum_rec_states(r);
    // The net rate of each address, R - G: the generation of mod_recombination::generation_at, its
    // material's share read from the table just filled rather than computed again at every address.
    thread_local std::vector<double> totals;
    totals.resize(static_cast<std::size_t>(g::lengvecv));
    mod_recombination::total_rates(totals);
    // Without quantum-state rates their generation is 0 at every node.
    const bool quantum = get_transport_on_halv::quantum_generation_on();
    for (int a = 1; a <= g::lengvecv; ++a) {
        const int m = structure_functions::getmaterialgridpointfrom_adr(a);
        const double r = at1(totals, a);
        // The quantum-state rates act at the node of the address.
        const int node = g::phys_gridm(a, 1);
        const double q_n = quantum ? get_transport_on_halv::get_quant_gen("el", node) : 0.0;
        const double q_p = quantum ? get_transport_on_halv::get_quant_gen("hl", node) : 0.0;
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
                                    std::span<double> fermiv, bool exponential) {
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

    exponential = exponential && (currentproblemc == "solve-for-fermi-2" ||
                                  (dim == 1 && currentproblemc == "solve-for-fermi-1"));
    std::optional<exponential_levels> in_u;
    {
        const current_work::timer t(current_work::spent.assembly_seconds);
        mod_deallocate_current::currentmatrix(chargec);
        if (exponential)
            in_u.emplace(chargec,
                         std::vector<double>(current::matrixwertev.begin(),
                                             current::matrixwertev.begin() + current::nummaelemente));
        mod_set_dirichlet_current::set_dirichlet_current(false, 1);
        if (in_u && !in_u->transform()) in_u.reset();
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
            // The diagonal preconditioner. Across a junction the couplings
            // span many decades, and its solves end at their tolerance with
            // levels whose face currents may still be off; a run whose bias
            // step failed so (take_other_means) preconditions a 2D or 3D grid
            // that is narrow along one axis (a diode extruded over a few
            // nodes) with the complete factor of its reordered band, which
            // solves the equations to their rounding in a step or two.
            // Whether the band fits is found from its width alone: a run
            // that keeps the diagonal makes no factor.
            thread_local band_cholesky factor;
            if (dim > 1 && !taken.band_fits)
                taken.band_fits = factor.fits(g::lengvecv, current::matrixindicesm, current::nummaelemente);
            bool diagonal = true;
            cg_templates::psolve_procedure precondition;
            if (dim > 1 && taken.band_factor) {
                ++current_work::spent.band_factors;
                diagonal = !factor_store_band(factor);
                if (diagonal)
                    band_factor_failed();
                else
                    precondition = [](std::span<double> x, std::span<const double> b) { factor.solve(x, b); };
            }
            // current_matvec's products, by rows; with the diagonal, the
            // gradients in fewer passes over their vectors.
            thread_local current_routines::row_product product;
            product.take_store();
            const cg_templates::matvec_procedure matvec = [](double alpha, std::span<const double> x,
                                                             double beta, std::span<double> y) {
                product(alpha, x, beta, y);
            };
            if (diagonal)
                cg_templates::cg_diagonal(
                    g::lengvecv, fermi_auxv, cg_iterations, cg_residual, info, current::bv.flat(), matvec,
                    [](std::span<const double> p, std::span<double> q) { return product.times(p, q); },
                    current::diagv.flat());
            else
                cg_templates::cg(g::lengvecv, fermi_auxv, cg_iterations, cg_residual, info,
                                 current::bv.flat(), matvec, precondition);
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
    if (in_u) {
        std::vector<double> levels(fermi_auxv.size());
        if (!in_u->levels(fermi_auxv, levels)) {
            calculate_new_fermi_disc_fermi(chargec, currentproblemc, fermiv);
            return;
        }
        fermi_auxv = std::move(levels);
    }
    const double q = e_charge();
    for (std::size_t a = 0; a < fermiv.size(); ++a)
        fermiv[a] = q * fermi_auxv[a];
}

void solve_current_problem() {
    solve_current_problem(settings_of(module_common_masks::domain_dimension, "solve_current_problem"));
}

void solve_current_problem(const settings& s) {
    const int dim = module_common_masks::domain_dimension;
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

    // Each linear iteration relaxes the new levels by the relaxation of the
    // settings. Two kinds of solve take them unrelaxed instead:
    // - Unless the input gives a relaxation, the box solves of a current
    //   equation that takes a generation, which solve for the exponential
    //   variable of the levels (calculate_new_fermi_disc_fermi), in which the
    //   levels of one iteration are near those of the equation's solution:
    //   the light of a solar cell raises the minority densities from
    //   equilibrium by many decades, and levels solved for themselves at the
    //   conductances of equilibrium run away (a lit Si p-i-n reached 1e33
    //   A/m^2 in 1D and 1e57 A in 3D, and the band solve of the shipped solar
    //   cell stopped). So do the 2D box solves of a run whose bias step did
    //   not converge with the levels themselves (take_other_means).
    // - The tight 1D integration of the checks' probe
    //   (s.unrelaxed_while_shrinking).
    // Either takes the relaxation of the settings once the change of the
    // levels grows from one iteration to the next, to the end of this solve.
    const bool box_solve = s.method == "solve-for-fermi-2" || (dim == 1 && s.method == "solve-for-fermi-1");
    const bool exponential = !s.relaxation_given && box_solve &&
                             (mod_recombination::generation_on() || (dim == 2 && taken.exponential));
    const bool unrelaxed =
        exponential || (dim == 1 && s.method == "integrate-current" && s.unrelaxed_while_shrinking);
    double w = unrelaxed ? 1.0 : s.relaxation;

    const auto solve = [&](std::string_view carrier, std::vector<double>& target) {
        if (s.method == "integrate-current") {
            if (dim != 1) {
                out::print({"Error solve_current_problem: 'integrate-current' only makes sense for 1D."});
                stop();
            }
            mod_integrate_current1d::calculate_new_fermi_int_current(carrier, fermiv);
        } else if (s.method == "solve-for-fermi-1" || s.method == "solve-for-fermi-2") {
            calculate_new_fermi_disc_fermi(carrier, s.method, fermiv, exponential);
        } else {
            out::print({"Error current_block: CurrentProblemC ill-defined."});
            stop();
        }
        target = fermiv;
    };

    // The densities, rates and mobilities that the rates and the solves ask
    // for are computed once for the fields they stand at
    // (present_densities::reuse_scope): the potential stays through this
    // solve, and a kept value is taken again only at the bits of the levels
    // it was computed for. The densities of quantum states take the levels
    // of their clusters beyond the address, so there a scope lives only
    // while the run-wide levels stay: from a refresh of the rates through
    // the solves of one linear iteration.
    std::optional<present_densities::reuse_scope> whole, stretch;
    if (poisson_control::classl) whole.emplace();
    const auto same_levels = [&] {
        if (!whole) stretch.emplace();
    };

    for (int k = 1; k <= s.block_iterations; ++k) {
        out::print({"current-block-iterations-Fermi = ", k, " (updating recombination)"});
        rec_old_elv.assign(current::gen_rec_elv.begin(), current::gen_rec_elv.end());
        rec_old_hlv.assign(current::gen_rec_hlv.begin(), current::gen_rec_hlv.end());
        same_levels();
        updaterecombinationrate();
        const double delta_rec = generalmath::getresidual_or_zero(current::gen_rec_elv.flat(), rec_old_elv);
        out::write("(A,EN22.9)", {" current-block-residual-Fermi = ", s.block_residual});
        out::write("(A,EN22.9)", {" Recombination: ==> delta_rec = ", delta_rec});
        if (s.block_residual > delta_rec && k > 2) break;
        fermi_el_oldv = fermi_elv;
        fermi_hl_oldv = fermi_hlv;

        double last_change = 0.0;
        anderson_mixing mixing;
        std::vector<double> both(2 * fermi_elv.size()), both_old(2 * fermi_elv.size());
        for (int j = 1; j <= s.iterations; ++j) {
            // The integration takes the net rates at the levels of this
            // iteration, as the discretized matrices evaluate their
            // recombination at every assembly: refreshed only once per block
            // iteration, the rates of a region longer than a few diffusion
            // lengths swing from one block iteration to the next and never settle.
            if (j > 1) same_levels();
            if (s.method == "integrate-current" && j > 1) updaterecombinationrate();
            // Both carriers see the same run-wide levels: those change only below.
            if (electrons) solve("el", fermi_elv);
            if (holes) solve("hl", fermi_hlv);
            stretch.reset();
            // A carrier not solved keeps its level exactly.
            for (std::size_t a = 0; a < fermi_elv.size(); ++a) {
                if (electrons) fermi_elv[a] = w * fermi_elv[a] + (1.0 - w) * fermi_el_oldv[a];
                if (holes) fermi_hlv[a] = w * fermi_hlv[a] + (1.0 - w) * fermi_hl_oldv[a];
            }
            if (exponential && w == 1.0) {
                const std::size_t n = fermi_elv.size();
                std::copy(fermi_el_oldv.begin(), fermi_el_oldv.end(), both_old.begin());
                std::copy(fermi_hl_oldv.begin(), fermi_hl_oldv.end(),
                          both_old.begin() + static_cast<std::ptrdiff_t>(n));
                std::copy(fermi_elv.begin(), fermi_elv.end(), both.begin());
                std::copy(fermi_hlv.begin(), fermi_hlv.end(), both.begin() + static_cast<std::ptrdiff_t>(n));
                mixing.mix(both_old, both);
                std::copy(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(n), fermi_elv.begin());
                std::copy(both.begin() + static_cast<std::ptrdiff_t>(n), both.end(), fermi_hlv.begin());
            }
            modify_fermi_level::setnewfermilevel(fermi_elv, "el");
            modify_fermi_level::setnewfermilevel(fermi_hlv, "hl");
            const double delta_n = generalmath::getresidual_or_zero(fermi_elv, fermi_el_oldv);
            const double delta_p = generalmath::getresidual_or_zero(fermi_hlv, fermi_hl_oldv);
            const double change = std::max(electrons ? delta_n : 0.0, holes ? delta_p : 0.0);
            if (unrelaxed && j > 1 && change > last_change) w = s.relaxation;
            last_change = change;
            fermi_el_oldv = fermi_elv;
            fermi_hl_oldv = fermi_hlv;
            out::write("(A,I8)", {" current-problem-iterations (linear)   = ", j});
            out::write("(A,EN22.9)", {"    Fermi level electrons: delta E_F,n = ", delta_n});
            out::write("(A,EN22.9)", {"    Fermi level holes:     delta E_F,p = ", delta_p});
            if (j == s.iterations)
                out::write("(A,I8)", {" Warning solve_current_problem: Maximum number of ", j,
                                      " current-problem-iterations (linear) reached."});
            // The probe's tight solve, once relaxed, moves its levels by w
            // times their distance from the next iterate: its bound on the
            // change is taken by w^2 (the residuals are squared changes), so
            // that it bounds that distance as the unrelaxed solve does.
            const double r = s.unrelaxed_while_shrinking ? s.residual * w * w : s.residual;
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
