/*
 * Puts one factor on the assembled matrix, the fixed right-hand side and the charge weights, in
 * place. The switch picks the factor and scales the sheet-charge weights, which are stored
 * differently in one dimension; the arrays common to the three cases follow. It has to run after
 * the assembly, and a second call would multiply again.
 */
#include "poisson_block/setup_poisson/mod_scale_poisson.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

namespace sq3::mod_scale_poisson {

namespace {

template <class A> void times(A& a, double s) {
    for (auto& v : a)
        v *= s;
}

} // namespace

void scale_poisson() {
    namespace p = poisson;
    if (!p::diagv.allocated()) {
        out::line("Error scale_poisson: Poisson matrix not defined.");
        stop();
    }
    double s = 1.0;
    switch (module_common_masks::domain_dimension) {
    case 1:
        s = control_numeric::scalepoisson1d;
        times(poisson_1d::skasigma1d_v, s);
        poisson_1d::bnd_sigma1dv[0] *= s;
        poisson_1d::bnd_sigma1dv[1] *= s;
        break;
    case 2:
        s = control_numeric::scalepoisson2d;
        times(p::skasigmam, s);
        times(p::ska_bnd_xm, s);
        times(p::ska_bnd_ym, s);
        break;
    case 3:
        s = control_numeric::scalepoisson3d;
        times(p::skasigmam, s);
        times(p::ska_bnd_xm, s);
        times(p::ska_bnd_ym, s);
        times(p::ska_bnd_zm, s);
        break;
    default:
        out::line("Error scale_poisson: domain_dimension ill-defined.");
        stop();
    }
    times(p::matrixwertev, s);
    times(p::bv, s);
    times(p::diagv, s);
    // The weights take the factor too, because later right-hand sides are built from them and
    // would otherwise no longer fit the matrix.
    times(p::rho_singlepointv, s);
    times(p::skarhom, s);
}

} // namespace sq3::mod_scale_poisson
