/*
 * Evaluates one Newton step of the Poisson equation whose carrier charge is predicted from the
 * change of the potential since potv_old. The residual, the gradient and the correction all get
 * their charge term from one helper, which gives either b(phi) or its derivative. potv_old must
 * therefore stay fixed while one nonlinear solve runs. The correction hands its derivative to
 * pass_over_mod::quantum_step, the gradient tries to take it from there, and a residual evaluation
 * drops it. Working vectors live per thread between calls.
 */
#include "poisson_block/nonlinear_poisson/routines_sg_pois_pece.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/templates/cg_templates.hpp"
#include "output/out_avs.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/nonlinear_poisson/routines_poisson_class.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::routines_sg_pois_pece {

namespace g = gitter;
namespace rpc = routines_poisson_class;
using pass_over_mod::jacv;

namespace {

// Stops the run unless the dimension is 1, 2 or 3; the Newton routines call it for this check
// alone and ignore the result.
int checked_dimension(const char* who) {
    const int d = module_common_masks::domain_dimension;
    if (d < 1 || d > 3) {
        out::line(std::string("Error ") + who + ": domain_dimension ill-defined.");
        stop();
    }
    return d;
}

// The storage of the quantum residual and Jacobian evaluations, kept from
// one evaluation to the next: each use fills it with zeros first, as fresh
// storage was, and no evaluation allocates or first touches it anew.
struct quantum_scratch {
    rpc::charge_work w;
    std::vector<double> shift, rhov, dopantdensv, b;
};
quantum_scratch& scratch() {
    // One instance per thread; the reference stays valid, but the next evaluation on that thread
    // overwrites the contents.
    thread_local quantum_scratch s;
    return s;
}

// b(phi) (mode 0) or d b / d phi (mode 1) with the predicted carrier charge.
void predictor_charge(std::span<const double> phiv, int mode, std::span<double> target) {
    const auto n = static_cast<std::size_t>(g::lengvecv);
    auto& s = scratch();
    s.w.zero(module_common_masks::domain_dimension);
    mod_interfacedensity::interfacedensity(phiv, mode, s.w.interfacedensm);
    s.shift.assign(phiv.size(), 0.0);
    s.rhov.assign(n, 0.0);
    s.dopantdensv.assign(n, 0.0);
    auto& shift = s.shift;
    auto& rhov = s.rhov;
    auto& dopantdensv = s.dopantdensv;
    // Read through a raw pointer, so potv_old needs at least phiv.size() entries.
    const double* old = pass_over_mod::potv_old.data();
    // The predictor's input: with an old potential of 0.10 and a present one of 0.13, the shift is
    // 0.03.
    for (std::size_t i = 0; i < phiv.size(); ++i)
        shift[i] = phiv[i] - old[i];
    if (mode == 0) {
        densities::getelectronandholedensity(phiv, shift, rhov);
        mod_dopant_density::dopant_density(phiv, dopantdensv);
    } else {
        deriv_densities::getderivelectronandholedensity(phiv, shift, rhov);
        mod_dopant_density::deriv_dopant_density(phiv, dopantdensv);
    }
    // Carriers and dopants are summed before the right-hand side is formed, in mode 1 as
    // derivatives.
    for (std::size_t i = 0; i < n; ++i)
        rhov[i] += dopantdensv[i];
    rpc::right_hand_side_poisson(rhov, s.w.interfacedensm, s.w.bnd_sigma_xm, s.w.bnd_sigma_ym,
                                 s.w.bnd_sigma_zm, mode, target);
}

} // namespace

void calc_fct_newt_sg_pois(std::span<const double> phiv, std::span<double> f) {
    checked_dimension("calc_fct_newt_sg_pois");
    pass_over_mod::quantum_step.drop();
    const int n = g::lengvecv;
    // b shares the scratch with predictor_charge, which works in the other members and writes b
    // only as its target.
    auto& b = scratch().b;
    b.assign(static_cast<std::size_t>(n), 0.0);
    predictor_charge(phiv, 0, b);
    if (system_specific_module::debuglevel > 99) {
        const double scale = std::abs(mod_physical_constants::electron_charge) * mod_input_scaling::n3d0;
        std::vector<double> dump(b.size());
        for (std::size_t i = 0; i < b.size(); ++i)
            dump[i] = b[i] / scale;
        out_avs::write_debug_vector(dump, "density_predictor" + dimension::dimensionc +
                                              "_PoissonEquationRightHandSide");
    }
    rpc::poisson_matvec(1.0, phiv, 0.0, f);
    for (int i = 0; i < n; ++i)
        f[i] -= b[i];
}

// Forms J f as A f - (db/dphi) f, which is the gradient because J is symmetric.
void calc_grad_newt_sg_pois(std::span<const double> phiv, std::span<const double> f, std::span<double> gv) {
    checked_dimension("calc_grad_newt_sg_pois");
    const int n = g::lengvecv;
    thread_local std::vector<double> local;
    local.resize(static_cast<std::size_t>(n));
    if (!pass_over_mod::quantum_step.take(phiv, pass_over_mod::potv_old.flat(), local))
        predictor_charge(phiv, 1, local);
    rpc::poisson_matvec(1.0, f, 0.0, gv);
    // The derivative is unnegated here: with local -2 and f 3, the row gains 6.
    for (int i = 0; i < n; ++i)
        gv[i] += -local[i] * f[i];
}

void newton_corr_sg_pois(std::span<double> dx, std::span<const double> phiv, std::span<const double> f) {
    checked_dimension("newton_corr_sg_pois");
    jacv.allocate({g::lengvecv}, 0.0);
    predictor_charge(phiv, 1, jacv.flat());
    // Kept before the sign flip, since the gradient subtracts the derivative itself.
    pass_over_mod::quantum_step.keep(phiv, pass_over_mod::potv_old.flat(), jacv.flat());
    for (double& v : jacv)
        v = -v;
    // jacv must hold -db/dphi by now, as the solver reads it as the addition to A's diagonal;
    // false because no incomplete factor was built.
    rpc::solve_newton_correction("newton_corr_sg_pois", dx, f, false);
    jacv.deallocate();
}

} // namespace sq3::routines_sg_pois_pece
