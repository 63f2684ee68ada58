#include "profiles/resonance_1d.hpp"

#include "input_parser/constants_and_scaling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using cd = std::complex<double>;
using sq3::calc_res_comp_square_root::c_root;

// The branch with its cut on the negative imaginary axis: the negative real
// axis maps onto the positive imaginary axis and the cut itself onto the
// lower branch.
TEST(ResonanceRoot, BranchCutOnTheNegativeImaginaryAxis) {
    const double r2 = std::sqrt(2.0);
    struct row {
        cd z, root;
    };
    for (const row& c :
         {row{-4.0, cd(0.0, 2.0)}, row{cd(0.0, -4.0), cd(r2, -r2)}, row{cd(-3.0, -4.0), cd(-1.0, 2.0)},
          row{cd(-3.0, 4.0), cd(1.0, 2.0)}, row{cd(3.0, -4.0), cd(2.0, -1.0)}, row{0.0, 0.0}, row{9.0, 3.0},
          row{cd(0.0, 4.0), cd(r2, r2)}}) {
        const cd w = c_root(c.z);
        EXPECT_NEAR(w.real(), c.root.real(), 1e-14) << c.z;
        EXPECT_NEAR(w.imag(), c.root.imag(), 1e-14) << c.z;
        EXPECT_NEAR(std::abs(w * w - c.z), 0.0, 1e-13) << c.z;
    }
    EXPECT_NEAR(c_root(-4.0).real(), 2.0 * 6.123233995736766e-17, 1e-30);
}

// Below the lead potential the lead factor describes a decaying wave: real,
// negative, of magnitude below one; its derivative matches a difference
// quotient above the potential, where the wave propagates.
TEST(ResonanceLeadFactor, DecaysBelowAndDifferentiatesAbove) {
    sq3::derived_constants::h2b2m_evaa2 = 3.80998;
    sq3::calc_res_constants::x_step_res = 1.0;
    sq3::calc_res_constants::scale = 1.0;
    const cd below = sq3::calc_res_bound_funcs::get_beta(0.1, 0.3, 0.067);
    EXPECT_LT(below.real(), 0.0);
    EXPECT_GT(below.real(), -1.0);
    EXPECT_NEAR(below.imag(), 0.0, 1e-15);
    const cd e(0.5, -0.01);
    const double h = 1e-7;
    const cd quotient = (sq3::calc_res_bound_funcs::get_beta(e + h, 0.3, 0.067) -
                         sq3::calc_res_bound_funcs::get_beta(e - h, 0.3, 0.067)) /
                        (2.0 * h);
    EXPECT_NEAR(std::abs(sq3::calc_res_bound_funcs::get_dbeta(e, 0.3, 0.067) - quotient), 0.0, 1e-7);
    sq3::calc_res_constants::reset();
}

} // namespace
