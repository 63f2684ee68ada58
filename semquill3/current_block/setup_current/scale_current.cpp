/*
 * Checks the optional block number, picks the factor for the simulated dimension and multiplies
 * matrix values and right-hand side by it in place, since a factor on one side alone would change
 * the solution. Nothing records the scaling, so a second call multiplies again.
 */
#include "current_block/setup_current/scale_current.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_matrix.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

namespace sq3::mod_scale_current {

namespace {

template <class A> void scale(A& a, double s) {
    for (double& v : a)
        v *= s;
}

} // namespace

void scale_current(std::optional<int> whichmatrix) {
    namespace cn = control_numeric;
    namespace c = current;
    if (whichmatrix && (*whichmatrix < 1 || *whichmatrix > 4)) {
        out::print({"Error scale_current: whichmatrix out of range."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const double s = dim == 1 ? cn::scalecurrent1d : dim == 2 ? cn::scalecurrent2d : cn::scalecurrent3d;
    if (!whichmatrix) {
        scale(c::matrixwertev, s);
        scale(c::bv, s);
        scale(c::diagv, s);
        return;
    }
    c::currentmatrixv& m = c::block(*whichmatrix);
    if (dim == 1) scale(m.db1dv, s);
    scale(m.bv, s);
    // The right-hand side is already scaled here; with this method the matrix values come from
    // current_3d, and the early return leaves the block's matrixwertev and diagv as they are.
    if (cn::currentpoissonmethod3d.substr(0, 7) == "anisotr") {
        scale(current_3d::sa(*whichmatrix), s);
        return;
    }
    scale(m.matrixwertev, s);
    scale(m.diagv, s);
}

} // namespace sq3::mod_scale_current
