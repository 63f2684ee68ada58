// The quantum driver and its regions: the settings of the "quantum" section, the banner and selection of a
// solve, the timing report, the regions' subgrids, density volumes, band-gap report and solver choice, and
// the single-band term table.
#include <gtest/gtest.h>

#include "device_fixture.hpp"
#include "driver/timer.hpp"
#include "physics/discretization.hpp"
#include "physics/quantum.hpp"
#include "physics/single_band_solver.hpp"
#include "quantum_fixture.hpp"

#include <sstream>

using namespace semquill;
using sq_test::FakeSolver;
using sq_test::gaasWell;
using sq_test::setupDevice;
using sq_test::setupQuantum;
using sq_test::TestRegion;
using test_support::printed;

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
    EXPECT_EQ(quantum.xcModel, 2);
    EXPECT_EQ(quantum.findRegion("qw"), nullptr);
    EXPECT_EQ(quantum.findRegion(""), nullptr);
}

// The banner names the selection or purpose; a region is solved only when the selection takes it. Without a
// region marked "no_density", selection 2 prints the banner and solves nothing; purpose 2 skips the band-gap
// report and asks every solver for its dispersion instead of solving.
TEST(Quantum, SolveBannerAndSelection) {
    auto q =
        setupQuantum(gaasWell(20, "region { name = well x = [5, 15] Gamma { num_ev = 1 } } "
                                  "region { name = bulk x = [0, 20] no_density = yes HH { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const std::string banner = "\n*----  SOLVING QUANTUM MECHANICS *---";
    const struct {
        int selection, purpose;
        bool withNoDensityRegion;
        const char* mode;
        int wellSolves, bulkSolves;
        bool report;
    } cases[] = {
        {2, 0, false, " (quantum regions without density only)", 0, 0, false},
        {2, 0, true, " (quantum regions without density only)", 0, 1, true},
        {1, 0, true, " (and calculate density)", 1, 0, true},
        {1, 1, true, " (and calculate density)", 1, 0, true},
        {3, 2, true, " (determine k-dispersion only)", 0, 0, false},
        {3, 0, true, " (and calculate density)", 1, 1, true},
    };
    for (const auto& c : cases) {
        Quantum quantum(&q->global());
        quantum.regions.push_back(std::move(q->regions[0]));
        if (c.withNoDensityRegion) quantum.regions.push_back(std::move(q->regions[1]));
        FakeSolver& well = static_cast<FakeSolver&>(*quantum.regions[0]->solvers[0]);
        const int wellBefore = well.solves;
        const auto precision = out::stream().precision(14);
        const std::string text = printed([&] {
            quantum.solve(q->database(), q->structure(), q->potential, false, c.selection, c.purpose);
        });
        out::stream().precision(precision);
        EXPECT_EQ(text.substr(0, banner.size() + std::string(c.mode).size() + 2), banner + c.mode + "\n\n")
            << text;
        if (!c.report) {
            EXPECT_EQ(text, banner + c.mode + "\n\n");
        } else {
            EXPECT_NE(text.find("valence band maximum: "), std::string::npos) << text;
        }
        EXPECT_EQ(well.solves - wellBefore, c.wellSolves) << c.selection << c.purpose;
        if (c.withNoDensityRegion) {
            FakeSolver& bulk = static_cast<FakeSolver&>(*quantum.regions[1]->solvers[0]);
            EXPECT_EQ(bulk.solves, c.bulkSolves) << c.selection << c.purpose;
            bulk.solves = 0;
            q->regions[1] = std::move(quantum.regions[1]);
        }
        q->regions[0] = std::move(quantum.regions[0]);
        quantum.regions.clear();
    }
}

double fakeNow = 0;
double fakeClock() {
    fakeNow += 0.25;
    return fakeNow;
}

// The driver's timer runs only inside its solves; its total is reported when the driver ends, and only when
// it solved.
TEST(Quantum, SolutionTimeIsReportedOnlyAfterASolve) {
    auto q = setupQuantum(gaasWell(10, "region { name = well x = [0, 10] }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    const Timer::Clock previous = Timer::setClock(fakeClock);
    const std::string silent = printed([&] {
        Quantum quantum(&q->global());
        quantum.setup(q->m->d->input->quantum, q->m->d->grid, nullptr, q->m->contacts.get(),
                      q->m->edges.get());
    });
    EXPECT_EQ(silent.find("Total Quantum Solution Time: "), std::string::npos) << silent;
    fakeNow = 0;
    const std::string timed = printed([&] {
        Quantum quantum(&q->global());
        quantum.setup(q->m->d->input->quantum, q->m->d->grid, nullptr, q->m->contacts.get(),
                      q->m->edges.get());
        quantum.solve(q->database(), q->structure(), q->potential, false, 1, 0);
        quantum.solve(q->database(), q->structure(), q->potential, false, 3, 2);
    });
    Timer::setClock(previous);
    // Two solves, each started and stopped once on a clock that advances 0.25 s per reading.
    EXPECT_NE(timed.find("Total Quantum Solution Time: 0.5[s]\n"), std::string::npos) << timed;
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

// The shortfalls of the solvers' eigen solutions are collected once each, in region and solver order, and
// cleared, so the next bias step starts without them.
TEST(Quantum, EigenShortfallsAreCollectedOnce) {
    auto q =
        setupQuantum(gaasWell(10, "region { name = a x = [0, 10] Gamma { num_ev = 2 } HH { num_ev = 2 } } "
                                  "region { name = b x = [0, 10] Gamma { num_ev = 2 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    q->solver(0, 0).eigenShortfalls = {"a_gamma, k index 0: 1 of 2 states",
                                       "a_gamma, k index 0: 1 of 2 states"};
    q->solver(0, 1).eigenShortfalls = {"a_hh, k index 0: accuracy not reached"};
    q->solver(1, 0).eigenShortfalls = {"b_gamma, k index 0: 0 of 2 states"};
    Quantum quantum(&q->global());
    quantum.regions = std::move(q->regions);
    EXPECT_EQ(quantum.takeEigenShortfalls(),
              (std::vector<std::string>{"a_gamma, k index 0: 1 of 2 states",
                                        "a_hh, k index 0: accuracy not reached",
                                        "b_gamma, k index 0: 0 of 2 states"}));
    EXPECT_TRUE(quantum.takeEigenShortfalls().empty());
}

// The region's subgrid and its grid quantities: the grid-size line, the dispersion settings, box factors,
// and density volumes that leave out the cells of contacts (a point whose cells all lie in a contact gets
// none).
TEST(QuantumRegion, SubgridAndDensityVolumes) {
    const std::string contacts = "ohmic { name = left bias = 0 } ohmic { name = right bias = 0 }";
    const std::string body = "region { line { x = [0, 2] } contact { name = left } } region { line { x = [9, "
                             "10] } contact { name = right } }";
    auto q =
        setupQuantum(gaasWell(10,
                              "region { name = well x = [0, 6] calculate_dispersion { num_points = 7 } } "
                              "region { name = bulk x = [0, 10] no_density = yes }",
                              contacts, body));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    EXPECT_NE(q->result.out.find("\n***** Quantum Subgrid ******     Gridsize: 7 * 1 * 1 = 7\n"),
              std::string::npos)
        << q->result.out;
    EXPECT_NE(q->result.out.find("\n***** Quantum Subgrid ******     Gridsize: 11 * 1 * 1 = 11\n"),
              std::string::npos);
    QuantumRegion& well = q->region(0);
    EXPECT_EQ(well.dispersionPoints, 7);
    EXPECT_EQ(well.dispersionSize, 1.0);
    EXPECT_EQ(q->region(1).dispersionPoints, 1);
    EXPECT_EQ(q->region(1).dispersionSize, 0.0);
    // Lines at 0..6 nm, 1 nm apart: box lengths 0.5 at the ends and 1 inside; the contact covers [0, 2].
    const double volumes[7] = {0, 0, 0.5, 1, 1, 1, 0.5};
    for (int x = 1; x <= 7; ++x) {
        EXPECT_DOUBLE_EQ(well.densityVolume(x, 1, 1), volumes[x - 1]) << x;
        EXPECT_DOUBLE_EQ(well.boxFactors(x, 1, 1), x == 1 || x == 7 ? std::sqrt(2.0) : 1.0) << x;
    }
    EXPECT_FALSE(q->region(1).densityVolume.hasData());
    EXPECT_TRUE(well.contributesDensity());
    EXPECT_FALSE(q->region(1).contributesDensity());
}

// The band-gap report of a solve: the extremes of the band edges on the subgrid, with a warning when they
// overlap, after which the solvers still solve; purpose 2 prints no report.
TEST(QuantumRegion, BandGapReport) {
    auto q = setupQuantum(gaasWell(10, "region { name = well x = [0, 10] Gamma { num_ev = 1 } }"));
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    TestRegion& r = q->region(0);
    const auto precision = out::stream().precision(14);
    std::string text = printed([&] { q->solve(); });
    const double Ec = r.conductionMinimum, Ev = r.valenceMaximum;
    EXPECT_GT(Ec - Ev, 1.4);
    std::ostringstream expected;
    expected.precision(14);
    expected << "valence band maximum: " << Ev << "\nconduction band minimum: " << Ec << "\n\n";
    EXPECT_EQ(text, expected.str());
    // A potential rising by 3 V along the well lowers the edges by 3 eV at its far end: they overlap.
    for (int x = 1; x <= 11; ++x)
        q->potential(x, 1, 1) = 0.3 * (x - 1);
    text = printed([&] { q->solve(); });
    EXPECT_NE(text.find("WARNING: Quantum region has no energy gap !!\n\n"), std::string::npos) << text;
    EXPECT_LT(r.conductionMinimum, r.valenceMaximum);
    EXPECT_EQ(r.solver(0).solves, 2);
    EXPECT_EQ(r.solver(0).conductionOffset, r.conductionMinimum);
    EXPECT_EQ(r.solver(0).valenceOffset, r.valenceMaximum);
    EXPECT_EQ(printed([&] { q->solve(3, 2); }), "");
    out::stream().precision(precision);
}

// One solver per band group and valley, of the class the group needs: complex wave functions for k space
// away from the zone centre of a zincblende crystal, in a magnetic field and along a periodic direction with
// a dispersion; k.p groups the multi-band solver.
TEST(QuantumRegion, SolverKindsAndValleys) {
    using K = SolverKind;
    const std::string kInt = " k_integration { num_points = 3 } ";
    const struct {
        std::string groups;
        int crystal;
        bool field;
        std::vector<K> kinds;
        std::vector<std::string> names;
    } cases[] = {
        {"Gamma { }" + std::string("HH { }"),
         0,
         false,
         {K::SingleBandReal, K::SingleBandReal},
         {"qw_gamma", "qw_hh"}},
        {"Gamma {" + kInt + "}", 0, false, {K::SingleBandReal}, {"qw_gamma"}},
        {"Gamma {" + kInt + "}", 1, false, {K::SingleBandComplex}, {"qw_gamma"}},
        {"X {" + kInt + "}",
         0,
         false,
         {K::SingleBandComplex, K::SingleBandComplex, K::SingleBandComplex},
         {"qw_x1", "qw_x2", "qw_x3"}},
        {"L { }",
         0,
         false,
         {K::SingleBandReal, K::SingleBandReal, K::SingleBandReal, K::SingleBandReal},
         {"qw_l1", "qw_l2", "qw_l3", "qw_l4"}},
        {"Delta { }",
         0,
         false,
         {K::SingleBandReal, K::SingleBandReal, K::SingleBandReal},
         {"qw_x1", "qw_x2", "qw_x3"}},
        {"LH { }", 0, true, {K::SingleBandComplex}, {"qw_lh"}},
        {"kp_8band {" + kInt + "} kp_6band {" + kInt + "}",
         0,
         false,
         {K::MultiBand, K::MultiBand},
         {"qw_kp8", "qw_kp6"}},
    };
    for (const auto& c : cases) {
        std::string text = gaasWell(10, "region { name = qw x = [0, 10] " + c.groups + " }");
        const std::string bands = "classical { Gamma {} HH {} LH {} }";
        text.replace(text.find(bands), bands.size(), "classical { Gamma {} X {} L {} HH {} LH {} SO {} }");
        auto q = setupQuantum(text, false, {}, [&](sq_test::DeviceModels& m) {
            m.d->global.crystal = c.crystal;
            m.d->global.magneticFieldGiven = c.field;
        });
        ASSERT_FALSE(q->result.stopped) << c.groups << q->result.out;
        TestRegion& r = q->region(0);
        EXPECT_EQ(r.kinds, c.kinds) << c.groups;
        ASSERT_EQ(r.solvers.size(), c.names.size()) << c.groups;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(r.solver(i).name, c.names[i]);
            // The valleys of one group are numbered; separate groups each have valley 1.
            EXPECT_EQ(r.solver(i).valleyIndex, c.names.size() >= 3 ? int(i) + 1 : 1) << c.names[i];
            EXPECT_EQ(r.solver(i).setups, 1);
        }
    }
}

// A periodic direction that carries a dispersion needs complex wave functions.
TEST(QuantumRegion, PeriodicDispersionNeedsComplexStates) {
    std::string text =
        gaasWell(10, "region { name = ring x = [0, 10] calculate_dispersion { num_points = 4 } Gamma { } }");
    const std::string grid = "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }";
    text.replace(
        text.find(grid), grid.size(),
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } periodic { x = yes } }");
    auto q = setupQuantum(text);
    ASSERT_FALSE(q->result.stopped) << q->result.out;
    EXPECT_EQ(q->region(0).subgrid.boundary[0], 3);
    EXPECT_EQ(q->region(0).kinds, std::vector<SolverKind>{SolverKind::SingleBandComplex});
}

// A k.p group needs k space in a region of a 1D or 2D simulation that computes density.
TEST(QuantumRegion, MultiBandDensityNeedsKIntegration) {
    auto q = setupQuantum(gaasWell(10, "region { name = well x = [0, 10] kp_8band { num_ev = 8 } }"));
    ASSERT_TRUE(q->result.stopped);
    EXPECT_EQ(q->result.text, "\nERROR: Density calculation for quantum region 'well' requires k space "
                              "integration for kp-8-band!\n");
    auto none =
        setupQuantum(gaasWell(10, "region { name = well x = [0, 10] no_density = yes kp_6band { } }"));
    EXPECT_FALSE(none->result.stopped) << none->result.out;
}

TEST(SingleBandModel, TablesAndCellParameters) {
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
        SingleBandModel set;
        set.isotropic = c.isotropic;
        set.setupHamiltonTerms();
        ASSERT_EQ(set.nParam, c.params);
        int nonZero = 0;
        for (int p = 1; p <= c.params; ++p)
            for (int t = 1; t <= 16; ++t)
                nonZero += set.termTable(p, t) != 0;
        EXPECT_EQ(nonZero, int(c.ones.size()));
        for (const auto& [p, t] : c.ones)
            EXPECT_EQ(set.termTable(p, t), 1.0) << p << " " << t;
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
