// Grid lines from positions and spacings, the simulation grid of Global with its ghost coordinates and box
// volumes, the neighbour tables, the box walk and the subgrids of quantum regions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device_fixture.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"
#include "physics/grid_neighbors.hpp"

using namespace semquill;
using sq_test::setupDevice;
using test_support::run_stopping;

namespace {

const std::string global1D =
    "global { simulate1D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 "
    "substrate { name = \"GaAs\" } }\n";

std::string gridX(const std::string& lines, bool periodic = false) {
    return "grid { xgrid { " + lines + " }" + (periodic ? " periodic { x = yes }" : "") + " }\n";
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

double root(double target, int n) {
    // (r^(n+1) - 1) / (r - 1) = target by Newton's method, independent of the bisection under test.
    double r = 1.5;
    for (int i = 0; i < 100; ++i) {
        const double f = (std::pow(r, n + 1) - 1) / (r - 1) - target;
        const double df =
            ((n + 1) * std::pow(r, n) * (r - 1) - (std::pow(r, n + 1) - 1)) / ((r - 1) * (r - 1));
        r -= f / df;
    }
    return r;
}

} // namespace

TEST(GridLines, GradedIntervalsKeepEveryGivenPosition) {
    const double r = root(10, 5);
    std::vector<double> rising{0}, falling{0};
    double step = 1;
    for (int i = 0; i < 5; ++i) {
        rising.push_back(rising.back() + step);
        step *= r;
    }
    rising.push_back(10);
    step = std::pow(r, 5);
    for (int i = 0; i < 5; ++i) {
        falling.push_back(falling.back() + step);
        step /= r;
    }
    falling.push_back(10);
    std::vector<double> even;
    for (int i = 0; i <= 10; ++i)
        even.push_back(i);

    const struct {
        std::vector<double> spacings, expected;
    } cases[] = {{{1, 1}, even}, {{1, 2}, rising}, {{2, 1}, falling}};
    for (const auto& c : cases) {
        const std::vector<double> lines = ExponentialGridder::generate({0, 10}, c.spacings);
        ASSERT_EQ(lines.size(), c.expected.size()) << c.spacings[0] << " " << c.spacings[1];
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_NEAR(lines[i], c.expected[i], 1e-10) << i;
        EXPECT_EQ(lines.back(), 10.0); // the given position itself, not the sum of the steps
    }
    EXPECT_NEAR(falling[5] - falling[4], r, 1e-10);
    EXPECT_NEAR(10 - falling[5], 1.0, 1e-10);

    // An interval no longer than one of its spacings gets no intermediate line; one position, one line.
    EXPECT_EQ(ExponentialGridder::generate({0, 2}, {3, 0.5}), (std::vector<double>{0, 2}));
    EXPECT_EQ(ExponentialGridder::generate({4}, {1}), (std::vector<double>{4}));
    const auto none = run_stopping([] { ExponentialGridder::generate({}, {}); });
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.out, "\nExponentialGridder ERROR: No grid lines are specified!\n");
}

TEST(GridLines, MidpointsAndSplitPoints) {
    Grid source, mid, split;
    source[0].setLines({0, 5, 10});
    gridMidpoints(mid, source);
    gridSplitPoints(split, source);
    EXPECT_EQ(mid[0].values(), (std::vector<double>{2.5, 7.5}));
    EXPECT_EQ(mid[1].values(), (std::vector<double>{0}));
    const std::vector<double> s = split[0].values();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], 0);
    EXPECT_NEAR(s[1], 4.999, 1e-12);
    EXPECT_NEAR(s[2], 5.001, 1e-12);
    EXPECT_EQ(s[3], 10);
    EXPECT_EQ(split[2].values(), (std::vector<double>{0}));
}

TEST(GridLines, CountThatOverflowsStopsNamingTheInterval) {
    const auto d = setupDevice(
        global1D + gridX("line { pos = 0 spacing = 1e-6 } line { pos = 1e3 spacing = 1e-6 }"), false);
    ASSERT_TRUE(d->result.stopped);
    EXPECT_EQ(d->result.code, FATAL_EXIT_CODE);
    EXPECT_TRUE(has(d->result.out,
                    "points is larger than the limit of 20000000 points; most of them come from "
                    "the interval between item 'pos' = 0 of group 'grid/xgrid/line'"))
        << d->result.out;
}

// One graded interval of length L from spacing 1 to 20 has ln 20 / ln((L - 1) / (L - 20)) intermediate
// lines and its end, rounded; for L far above the spacings the quotient rounds to 1 and only
// ln(1 + x) = x - x^2 / 2, x = 19 / (L - 20), keeps the count's digits. The count is the refusal's.
TEST(GridLines, CountOfAWideGradedIntervalKeepsItsDigits) {
    for (const double L : {1e12, 1e14, 1e16}) {
        const auto d = setupDevice(
            global1D + gridX("line { pos = 0 spacing = 1 } line { pos = " + formatG(L) + " spacing = 20 }"),
            false);
        ASSERT_TRUE(d->result.stopped) << L;
        const std::string& out = d->result.out;
        const std::string head = "ERROR: The simulation grid of ";
        const auto at = out.find(head);
        ASSERT_NE(at, std::string::npos) << out;
        const double points = std::stod(out.substr(at + head.size()));
        const double x = 19 / (L - 20);
        const double expected = 1 + std::floor(std::log(20.0) / (x * (1 - x / 2)) + 0.5);
        EXPECT_NEAR(points / expected, 1, 1e-9) << L << "\n" << out;
    }
}

TEST(GlobalGrid, GhostsBoxVolumesAndTables) {
    const auto d =
        setupDevice(global1D + gridX("line { pos = 0 spacing = 20 } line { pos = 10 spacing = 20 }"), false);
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const Global& g = d->global;
    EXPECT_EQ(g.nDim, 1);
    EXPECT_EQ(g.nCenterNeighbors, 2);
    EXPECT_EQ(g.nPoints[0], 2);
    EXPECT_EQ(g.nPoints[1], 1);
    EXPECT_DOUBLE_EQ(g.simGrid(0, 1), -10);
    EXPECT_DOUBLE_EQ(g.simGrid(3, 1), 20);
    EXPECT_DOUBLE_EQ(g.gridVol(0, 1, 1), 0);
    EXPECT_DOUBLE_EQ(g.gridVol(1, 1, 1), 5);
    EXPECT_DOUBLE_EQ(g.gridVol(2, 1, 1), 0);
    EXPECT_DOUBLE_EQ(g.invBoxVol(1, 1, 1), 0.2);
    EXPECT_DOUBLE_EQ(g.invBoxVol(2, 1, 1), 0.2);
    // Box b of centerNeighbors pairs with corner 2^nDim + 1 - b of cellCorners; rows beyond nDim are 0.
    for (int b = 1; b <= 2; ++b) {
        EXPECT_EQ(g.centerNeighbors(1, b) + 1, g.cellCorners(1, b));
        EXPECT_EQ(g.cellCorners(1, 3 - b), -g.centerNeighbors(1, b));
        EXPECT_EQ(g.centerNeighbors(2, b), 0);
        EXPECT_EQ(g.cellCorners(3, b), 0);
    }
    EXPECT_EQ(g.magneticField[0], 0.0);
    EXPECT_EQ(g.magneticField[2], 0.0);
    EXPECT_FALSE(g.magneticFieldGiven);
    // Without an "output" section the files go into the input file's folder.
    EXPECT_EQ(g.output.rootFolder, d->folder);
    EXPECT_EQ(g.output.format1D, 0);
    EXPECT_EQ(g.output.format2D, 2);
    // GaAs at 300 K has a lattice constant near 0.565 nm.
    EXPECT_TRUE(g.substrate.present);
    EXPECT_NEAR(g.substrate.latticeConstants[0], 0.5653, 2e-3);
}

TEST(GlobalGrid, PeriodicDirectionWrapsTheLastInterval) {
    const auto d = setupDevice(global1D + gridX("line { pos = 0 spacing = 1 } line { pos = 1 spacing = 1 } "
                                                "line { pos = 3 spacing = 2 } line { pos = 6 spacing = 3 }",
                                                true),
                               false);
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const Global& g = d->global;
    EXPECT_EQ(g.boundary[0], 3);
    ASSERT_EQ(g.nPoints[0], 3);
    EXPECT_DOUBLE_EQ(g.simGrid(4, 1), 6);
    EXPECT_DOUBLE_EQ(g.simGrid(0, 1), -3);
    EXPECT_DOUBLE_EQ(1 / g.invBoxVol(1, 1, 1), 2);
    double period = 0;
    for (int i = 1; i <= 3; ++i)
        period += 1 / g.invBoxVol(i, 1, 1);
    EXPECT_DOUBLE_EQ(period, 6);
}

TEST(GlobalGrid, SetupStops) {
    const std::string twoD = "global { simulate2D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } "
                             "temperature = 300 }\n";
    const auto degenerate =
        setupDevice(twoD + gridX("line { pos = 0 spacing = 1 } line { pos = 2 spacing = 1 }"), false);
    ASSERT_TRUE(degenerate.get()->result.stopped);
    const std::string stop = degenerate->result.out.substr(degenerate->result.out.find("\nERROR"));
    EXPECT_EQ(stop.rfind("\nERROR: Grid is degenerate (Global::setup)!\nThe simulation is 2D (group "
                         "'global/simulate2D' in ",
                         0),
              0u)
        << stop;
    EXPECT_TRUE(has(stop,
                    "), but the grid has more than one line along 1 of its directions (lines along x, y, "
                    "z: 3, 1, 1).\n"))
        << stop;

    // Without a substrate the lattice is absent and a reader that needs it asks for one.
    const std::string noSubstrate =
        "global { simulate1D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } "
        "temperature = 300 }\n";
    const auto absent =
        setupDevice(noSubstrate + gridX("line { pos = 0 spacing = 1 } line { pos = 2 spacing = 1 }"), false);
    ASSERT_FALSE(absent->result.stopped) << absent->result.out;
    EXPECT_FALSE(absent->global.substrate.present);
    EXPECT_EQ(absent->global.substrate.latticeConstants[0], 0.0);
    const auto reader = run_stopping([&] { absent->global.substrate.require("Strain::setup"); });
    EXPECT_TRUE(reader.stopped);
    EXPECT_TRUE(has(reader.out, "needs a \"substrate\" (Strain::setup)")) << reader.out;
}

TEST(GlobalGrid, InPlaneLatticeOfTheSubstrate) {
    // A cubic lattice of constant 1 with (1, 0, 0) planes: the in-plane cell is the unit square.
    const double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double u[3], v[3];
    inPlaneLattice(a, {1, 0, 0}, 1.0, u, v);
    EXPECT_NEAR(std::fabs(u[1] * v[2] - u[2] * v[1]), 1.0, 1e-12);
    EXPECT_NEAR(u[0], 0, 1e-12);
    EXPECT_NEAR(v[0], 0, 1e-12);
    // A spacing that no pair of lattice vectors can match ends the search with the indices named.
    const auto endless = run_stopping([&] { inPlaneLattice(a, {1, 0, 0}, 0.3, u, v); });
    EXPECT_TRUE(endless.stopped);
    EXPECT_TRUE(has(endless.out, "x_hkl = (1,0,0)")) << endless.out;

    // The zincblende GaAs substrate with x along [001]: the in-plane reciprocal cell has the area
    // (2 pi)^2 / (a^2 / 2) of the fcc (001) planes.
    const auto d =
        setupDevice(global1D + gridX("line { pos = 0 spacing = 1 } line { pos = 2 spacing = 1 }"), false);
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const double* b = d->global.substrate.inPlaneReciprocal;
    const double lattice = d->global.substrate.latticeConstants[0];
    EXPECT_NEAR(std::fabs(b[0] * b[3] - b[1] * b[2]), 4 * M_PI * M_PI / (lattice * lattice / 2), 1e-6);
}

TEST(GlobalGrid, SolverSwitches) {
    const std::string run = "run { solve_strain { } solve_poisson { } solve_quantum { } }\n";
    const auto d = setupDevice(
        global1D + run + gridX("line { pos = 0 spacing = 1 } line { pos = 2 spacing = 1 }"), false);
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    EXPECT_TRUE(d->switches.strain);
    EXPECT_TRUE(d->switches.poisson);
    EXPECT_FALSE(d->switches.currentPoisson);
    EXPECT_EQ(d->switches.outerIterations, 30);
    EXPECT_FALSE(d->switches.strainWithoutOuterLoop);
}

TEST(Neighbors, Tables) {
    Array<int> box(1, 3, 1, 8);
    for (int i = 0; i < box.size(); ++i)
        box[i] = 7;
    GridNeighbors::setCenterNeighbors(box, 3);
    EXPECT_EQ(box(1, 6), 0);
    EXPECT_EQ(box(2, 6), -1);
    EXPECT_EQ(box(3, 6), 0);
    EXPECT_EQ(box(1, 1) + box(2, 1) + box(3, 1), -3);
    const auto zero = run_stopping([&] { GridNeighbors::setCenterNeighbors(box, 0); });
    EXPECT_TRUE(has(zero.out, "GridNeighbors::setCenterNeighbors(): Input dimension out of range."))
        << zero.out;

    Array<int> face(1, 4, 1, 2);
    for (int i = 0; i < face.size(); ++i)
        face[i] = 7;
    GridNeighbors::setNearestNeighbors(face, 1);
    EXPECT_EQ(face(1, 1), -1);
    EXPECT_EQ(face(1, 2), 1);
    EXPECT_EQ(face(2, 1), 7); // rows beyond the dimension are kept

    Array<int> all(1, 3, -13, 13);
    for (int i = 0; i < all.size(); ++i)
        all[i] = 0;
    GridNeighbors::setAllNeighbors(all, 3);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(all(d, 13), 1);
        EXPECT_EQ(all(d, -13), -1);
        EXPECT_EQ(all(d, 0), 0);
    }
    // Column o1 + 3 o2 + 9 o3.
    EXPECT_EQ(all(1, 3), 0);
    EXPECT_EQ(all(2, 3), 1);
    EXPECT_EQ(all(3, -9), -1);
    Array<int> line(1, 3, -1, 1);
    for (int i = 0; i < line.size(); ++i)
        line[i] = 5;
    GridNeighbors::setAllNeighbors(line, 1);
    EXPECT_EQ(line(1, -1), -1);
    EXPECT_EQ(line(1, 0), 0);
    EXPECT_EQ(line(1, 1), 1);
    box.undefine();
    face.undefine();
    all.undefine();
    line.undefine();
}

TEST(Neighbors, IteratorVisitsXFastest) {
    const int sizes[3] = {2, 3, 1};
    const int maps[2][3] = {{0, 1, 2}, {1, 0, 2}};
    for (const auto& map : maps) {
        GridIterator it(sizes, map);
        std::vector<std::array<int, 3>> seen;
        while (it.count != it.total) {
            seen.push_back({it.current[0], it.current[1], it.current[2]});
            it.next();
        }
        const int expected[6][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}};
        ASSERT_EQ(seen.size(), 6u);
        for (int s = 0; s < 6; ++s) {
            EXPECT_EQ(seen[s][map[0]], expected[s][0]);
            EXPECT_EQ(seen[s][map[1]], expected[s][1]);
            EXPECT_EQ(seen[s][2], 1);
        }
    }
}

TEST(Subgrid, LineSelectionAndAxes) {
    Grid sim;
    sim[0].setLines({0, 1, 2, 3, 4});
    sim[1].setLines({0, 5, 10});
    const int kinds[3] = {1, 2, 2};

    const struct {
        double box[3][2];
        std::vector<double> x;
        int nDim, changed;
        int axisMap[3];
    } cases[] = {
        // The edges within pm of a line include it at both ends.
        {{{1 + 0.0005, 3 + 0.0005}, {0, 10}, {0, 0}}, {1, 2, 3}, 2, 0, {0, 1, 2}},
        // A single y line of an x-y grid: one-dimensional along x.
        {{{0, 4}, {5, 5}, {0, 0}}, {0, 1, 2, 3, 4}, 1, 1, {0, 1, 2}},
        // A single x line: one-dimensional along y.
        {{{2, 2}, {0, 10}, {0, 0}}, {2}, 1, 1, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        Subgrid s;
        s.setup(sim, c.box, kinds);
        EXPECT_EQ(s.grid[0].values(), c.x);
        EXPECT_EQ(s.nDim, c.nDim);
        EXPECT_EQ(s.dimensionChanged, c.changed);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(s.axisMap[k], c.axisMap[k]) << k;
            EXPECT_EQ(s.axes[c.axisMap[k]][k], 1.0);
        }
    }

    // A plane in x-z of a 3D grid has axisMap (0, 2, 1).
    Grid cube;
    cube[0].setLines({0, 1});
    cube[1].setLines({0, 1});
    cube[2].setLines({0, 1});
    const double plane[3][2] = {{0, 1}, {0, 0}, {0, 1}};
    Subgrid xz;
    xz.setup(cube, plane, kinds);
    EXPECT_EQ(xz.axisMap[0], 0);
    EXPECT_EQ(xz.axisMap[1], 2);
    EXPECT_EQ(xz.axisMap[2], 1);
    EXPECT_EQ(xz.grid[1].lineCount(), 1);

    // A box between two lines selects none; a periodic direction covered whole stays periodic, one ending
    // on the period end without the first line is refused.
    Grid ring;
    ring[0].setLines({0, 1, 2, 3});
    ring[0].periodic = 1;
    const double between[3][2] = {{0.2, 0.8}, {0, 0}, {0, 0}};
    const double whole[3][2] = {{0, 3}, {0, 0}, {0, 0}};
    const double end[3][2] = {{1, 3}, {0, 0}, {0, 0}};
    Subgrid s;
    EXPECT_TRUE(has(run_stopping([&] { s.setup(ring, between, kinds); }).out,
                    "ERROR: Subgrid is empty (Subgrid::setup)"));
    s.setup(ring, whole, kinds);
    EXPECT_EQ(s.boundary[0], 3);
    EXPECT_EQ(s.gridSize[0], 3);
    EXPECT_EQ(
        run_stopping([&] { s.setup(ring, end, kinds); }).out,
        "\nERROR: Second non-unique grid line belongs to subgrid but first one does not (Subgrid:setup)!\n");
    EXPECT_EQ(boundaryName(4), "cbr");
    EXPECT_TRUE(has(run_stopping([] { boundaryName(5); }).out, "ERROR: Unknown BoundaryAssignment type!"));
}
