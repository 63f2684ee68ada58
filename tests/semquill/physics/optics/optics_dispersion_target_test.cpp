// The band-character weights of optics states: pure basis states of 8 and 6 bands at every k point they
// are put to, the merge of spin partners, the k = 0 table and the index check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/optics/optics_dispersion_target.hpp"
#include "physics/optics/optics_spinors.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::printed;
using test_support::run_stopping;

namespace {

OpticsKGrid plane() {
    OpticsKGrid g;
    g.k1First = g.k2First = -1;
    g.k1Last = g.k2Last = 1;
    g.reference[0] = 0;
    g.reference[2] = 1;
    return g;
}

// A state of R components on a two-point line, weights 1, with the given components (unnormalised).
struct State {
    Array<complex8> psi;
    Array<double> w;
    State(int R, const std::vector<complex8>& c) : psi(1, 2, 1, 1, 1, 1, 1, R), w(1, 2, 1, 1, 1, 1) {
        for (int x = 1; x <= 2; ++x) {
            w(x, 1, 1) = 1;
            for (int k = 1; k <= R; ++k)
                psi(x, 1, 1, k) = 3.0 * c[std::size_t(k - 1)];
        }
    }
    ~State() noexcept(false) {
        psi.undefine();
        w.undefine();
    }
};

const double A = std::sqrt(0.5);

} // namespace

TEST(OpticsKDisperionTarget, PureStatesAndTheirMergedTable) {
    OpticsKDisperionTarget t;
    EXPECT_EQ(printed([&] { t.init(plane(), 4); }), "axis of quantization: (0,0,1)\n");
    State hhUp(8, {0, 0, -A, complex8(0, -A), 0, 0, 0, 0});  // hh+
    State hhDown(8, {0, 0, 0, 0, 0, A, complex8(0, -A), 0}); // hh-
    State sUp(8, {1, 0, 0, 0, 0, 0, 0, 0});
    for (int i = -1; i <= 1; ++i)
        t.put(1, i, 0, hhUp.psi, hhUp.w);
    t.put(2, 0, 0, hhDown.psi, hhDown.w);
    t.put(3, 0, 0, sUp.psi, sUp.w);
    for (int i = -1; i <= 1; ++i) {
        EXPECT_NEAR(t.components[OpticsKDisperionTarget::HH_UP]->values(i, 0, 1), 1.0, 1e-14) << i;
        for (int c : {0, 2, 3, 4, 5, 6, 7})
            EXPECT_NEAR(t.components[std::size_t(c)]->values(i, 0, 1), 0.0, 1e-14) << c;
    }
    EXPECT_NEAR(t.components[OpticsKDisperionTarget::HH_DOWN]->values(0, 0, 2), 1.0, 1e-14);

    const auto dir = test_support::fresh_dir("optics_components");
    const std::string unmerged = (dir / "unmerged.dat").string(),
                      table = (dir / "componentk0_well.dat").string();
    t.write("component_%s.disp", unmerged);
    EXPECT_EQ(test_support::read_file(unmerged), "index\ts+\ts-\thh+\tlh+\tlh-\thh-\tso+\tso-\n"
                                                 "1\t0\t0\t1\t0\t0\t0\t0\t0\n"
                                                 "2\t0\t0\t0\t0\t0\t1\t0\t0\n"
                                                 "3\t1\t0\t0\t0\t0\t0\t0\t0\n"
                                                 "4\t0\t0\t0\t0\t0\t0\t0\t0\n");
    t.finish();
    t.write("component_%s.disp", table);
    // States 1 and 3 remain, the hh- weight of state 2 is dropped with it: 4 states give 2 rows.
    EXPECT_EQ(test_support::read_file(table), "index\ts\thh\tlh\tso\n1\t0\t1\t0\t0\n2\t1\t0\t0\t0\n");
}

TEST(OpticsKDisperionTarget, SixBandsSingleStatesAndBadIndex) {
    OpticsKDisperionTarget t;
    printed([&] { t.init(plane(), 1); });
    // 6 bands: lh+ = (2 Z up - (X + iY) down) / sqrt(6); the s columns stay 0.
    const double b = std::sqrt(1.0 / 6.0);
    State lh(6, {0, 0, 2 * b, -b, complex8(0, -b), 0});
    t.put(1, 1, -1, lh.psi, lh.w);
    EXPECT_NEAR(t.components[OpticsKDisperionTarget::LH_UP]->values(1, -1, 1), 1.0, 1e-14);
    EXPECT_EQ(t.components[OpticsKDisperionTarget::S_UP]->values(1, -1, 1), 0.0);
    // One state per component: nothing is cropped, the spin partners are still added.
    t.components[OpticsKDisperionTarget::LH_DOWN]->values(1, -1, 1) = 0.25;
    t.finish();
    EXPECT_EQ(t.components[OpticsKDisperionTarget::LH_UP]->states, 1);
    EXPECT_NEAR(t.components[OpticsKDisperionTarget::LH_UP]->values(1, -1, 1), 1.25, 1e-14);
    // A single-band vector is ignored; a state beyond the count stops.
    State single(1, {1});
    t.put(1, 0, 0, single.psi, single.w);
    EXPECT_EQ(run_stopping([&] { t.put(2, 0, 0, lh.psi, lh.w); }).text,
              "\nOpticsKDisperionTarget::put(): Bad index.\n");
}
