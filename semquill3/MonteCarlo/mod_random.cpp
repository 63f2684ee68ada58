/*
 * Fills the lag table from a seed, then makes each deviate by subtracting one table entry from
 * another and storing the difference back. Seeding must come first: after a run reset the state is
 * all zeros and every draw returns 1e-50.
 */
#include "MonteCarlo/mod_random.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <cmath>

namespace sq3::mod_random {

drandomizer_state drandomizer;

namespace {
void reset() {
    drandomizer = drandomizer_state{};
}
const run_state::registrar registered{reset};
} // namespace

void inirand(int seed) {
    drandomizer_state& d = drandomizer;
    d.mz = 0.0;
    d.mbig = 1e9;
    d.fac = 1e-9;
    // The remainder keeps the sign of the dividend.
    double mj = std::fmod(static_cast<double>(seed) - 1234.0, d.mbig);
    at1(d.ma, 55) = mj;
    double mk = 1.0;
    // Fill the table in the scattered order 21 i mod 55.
    for (int i = 1; i <= 54; ++i) {
        const int ii = (21 * i) % 55;
        at1(d.ma, ii) = mk;
        mk = mj - mk;
        if (mk < d.mz) mk += d.mbig;
        mj = at1(d.ma, ii);
    }
    // Warm the table up.
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 1; i <= 55; ++i) {
            double& entry = at1(d.ma, i);
            entry -= at1(d.ma, 1 + (i + 30) % 55);
            if (entry < d.mz) entry += d.mbig;
        }
    d.inext = 0;
    // Running 31 entries ahead in a ring of 55 gives the lag of 24. The first draw replaces entry
    // 1 by entry 1 minus entry 32.
    d.inextp = 31;
}

double drandom() {
    drandomizer_state& d = drandomizer;
    if (++d.inext == 56) d.inext = 1;
    if (++d.inextp == 56) d.inextp = 1;
    double mj = at1(d.ma, d.inext) - at1(d.ma, d.inextp);
    if (mj < d.mz) mj += d.mbig;
    at1(d.ma, d.inext) = mj;
    const double r = mj * d.fac;
    if (r <= 1e-50) return 1e-50;
    if (r >= 0.9999999999) return 0.9999999999;
    return r;
}

} // namespace sq3::mod_random
