// The quantum region list read from the "quantum" section and the single-band term table.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "physics/discretization.hpp"
#include "physics/quantum.hpp"

using namespace semquill;
using sq_test::setupDevice;

namespace {

const std::string device =
    "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
    "substrate { name = \"GaAs\" } }\n"
    "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
    "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } }\n";

TEST(Quantum, SectionWithoutRegionsGivesAnEmptyList) {
    auto d = setupDevice(device + "quantum { debuglevel = 3 exchange_correlation { type = lsda } }\n");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    Quantum quantum(&d->global);
    quantum.setup(d->input->quantum, d->grid, nullptr, nullptr, nullptr);
    EXPECT_TRUE(quantum.regions.empty());
    EXPECT_EQ(quantum.debugLevel, 3);
    EXPECT_EQ(quantum.exchangeCorrelationType, 2);
    EXPECT_EQ(quantum.findRegion("qw"), nullptr);
    EXPECT_EQ(quantum.findRegion(""), nullptr);
}

TEST(Quantum, RegionSetUpIsNotPartOfThisBuild) {
    auto d = setupDevice(device + "quantum { region { name = QW x = [2, 8] Gamma { } } }\n");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    Quantum quantum(&d->global);
    const auto r = test_support::run_stopping(
        [&] { quantum.setup(d->input->quantum, d->grid, nullptr, nullptr, nullptr); });
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.text.find("Error QuantumRegion::setup: not available in this build."), std::string::npos)
        << r.text;
}

TEST(Quantum, FindRegionMatchesWholeNamesFirstInOrder) {
    Global global;
    Quantum quantum(&global);
    for (const char* name : {"well", "dot", "well"}) {
        quantum.regions.push_back(std::make_unique<QuantumRegion>(&global, nullptr));
        quantum.regions.back()->name = name;
    }
    EXPECT_EQ(quantum.findRegion("well"), quantum.regions[0].get());
    EXPECT_EQ(quantum.findRegion("dot"), quantum.regions[1].get());
    EXPECT_EQ(quantum.findRegion("wel"), nullptr);
    EXPECT_EQ(quantum.findRegion("wells"), nullptr);
    EXPECT_EQ(quantum.findRegion("Well"), nullptr);
}

TEST(SingleBandTerms, TablesAndCellParameters) {
    Matrix3 M{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M(r, c) = 10 * (r + 1) + (c + 1); // M(r,c) = "rc"
    const struct {
        bool isotropic;
        int params;
        std::vector<std::array<int, 2>> ones;
        std::vector<double> cell;
    } cases[] = {
        {true, 2, {{1, 1}, {2, 2}, {2, 5}, {2, 10}}, {-0.5, 11}},
        {false,
         7,
         {{1, 1}, {2, 2}, {3, 5}, {5, 10}, {4, 6}, {4, 7}, {6, 11}, {6, 12}, {7, 13}, {7, 14}},
         {-0.5, 11, 22, 21, 33, 31, 32}},
    };
    for (const auto& c : cases) {
        SingleBandTerms set;
        set.isotropic = c.isotropic;
        set.setupHamiltonTerms();
        ASSERT_EQ(set.nParams, c.params);
        int nonZero = 0;
        for (int p = 1; p <= c.params; ++p)
            for (int t = 1; t <= 16; ++t)
                nonZero += set.terms(p, t) != 0;
        EXPECT_EQ(nonZero, int(c.ones.size()));
        for (const auto& [p, t] : c.ones)
            EXPECT_EQ(set.terms(p, t), 1.0) << p << " " << t;
        const int n[3] = {5, 1, 1};
        Array<double> grid;
        Discretization<double>::allocMatArray(grid, 1, n, c.params, true);
        std::fill(grid.data(), grid.data() + grid.size(), 0.0);
        set.setHamiltonParams(grid, -0.5, M, 2, 1, 1);
        for (int p = 1; p <= c.params; ++p)
            EXPECT_EQ(grid(p, 2, 1, 1), c.cell[p - 1]) << p;
        grid.undefine();
    }
}

} // namespace
