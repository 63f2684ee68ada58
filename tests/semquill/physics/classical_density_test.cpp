#include "physics/classical_density.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "device_fixture.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/global.hpp"

using namespace semquill;

// GaAs at 300 K (gap 1.42248 eV, masses 0.067, 0.35 and 0.09): n_i = sqrt(Nc Nv) exp(-Eg / 2kT) with
// N = 2 (m kT / 2 pi hbar^2)^(3/2) is 1.801e6 cm^-3; the shipped HH and LH masses 0.3497 and 0.0901 move
// it by 0.05 %.
TEST(ClassicalDensity, IntrinsicDensityOfGaAs) {
    auto d = sq_test::setupDevice(
        "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
        "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } }\n"
        "classical { Gamma {} HH {} LH {} }\n");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    BandEdges edges(&d->global);
    edges.setup(d->input->classical, *database.db, *d->structure);
    edges.compute();
    ASSERT_NEAR(edges.conductionEdge(5, 1, 1) - edges.valenceEdge(5, 1, 1), 1.42248, 1e-5);
    {
        ClassicalDensity density(&d->global, &edges);
        const auto r = test_support::run_stopping([&] { density.computeIntrinsicDensity(); });
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_EQ(r.out.find("bisection failures"), std::string::npos) << r.out;
        const int last = d->global.nPoints[0];
        for (int x = 1; x < last; ++x)
            EXPECT_NEAR(density.intrinsicDensity(x, 1, 1) * Units::cm3 / 1.801e6, 1, 0.005) << "cell " << x;
        EXPECT_EQ(density.intrinsicDensity(0, 1, 1), 0) << "non-periodic border cell";
        EXPECT_EQ(density.intrinsicDensity(last, 1, 1), 0) << "outside cell";
    }
}
