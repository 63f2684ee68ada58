// Contact currents from the cells next to the contacts, and the current-voltage files of a sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "device_fixture.hpp"
#include "numerics/units.hpp"
#include "physics/contacts.hpp"
#include "physics/global.hpp"
#include "physics/structure.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using sq_test::setupDevice;

namespace {

// A GaAs bar from 0 to 10 nm in steps of 1 nm along x, in 2D also 0..4 nm in y, in 3D also 0..3 nm in z;
// contact "a" on the first and "b" on the last cell layer along x.
std::string bar(int dim, const std::string& contacts) {
    std::string grid = "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } ";
    if (dim >= 2) grid += "ygrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } } ";
    if (dim == 3) grid += "zgrid { line { pos = 0 spacing = 1 } line { pos = 3 spacing = 1 } } ";
    grid += "}\n";
    auto shape = [&](double x0, double x1) {
        const std::string x = "x = [" + std::to_string(x0) + ", " + std::to_string(x1) + "]";
        return dim == 1   ? "line { " + x + " }"
               : dim == 2 ? "rectangle { " + x + " y = [0, 4] }"
                          : "cuboid { " + x + " y = [0, 4] z = [0, 3] }";
    };
    auto contactRegion = [&](double x0, double x1, const char* name) {
        return "region { " + shape(x0, x1) + " binary { name = \"GaAs\" } contact { name = " + name + " } }";
    };
    return "global { simulate" + std::to_string(dim) +
           "D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"GaAs\" } }\n" +
           grid + "structure { region { " + shape(0, 10) + " binary { name = \"GaAs\" } } " +
           contactRegion(0, 1, "a") + contactRegion(9, 10, "b") + " }\n" + contacts + "\n";
}

struct Bar {
    std::unique_ptr<sq_test::Device> d;
    std::unique_ptr<Contacts> contacts;
    Array<double> n, p, muN, muP, efn, efp;

    Bar(int dim, const std::string& section = "contacts { ohmic { name = a bias = 0 } ohmic { name = b bias "
                                              "= 0 } }")
        : d(setupDevice(bar(dim, section))) {
        EXPECT_FALSE(d->result.stopped) << d->result.out;
        contacts = std::make_unique<Contacts>(&d->global);
        const auto r =
            test_support::run_stopping([&] { contacts->setup(d->input->contacts, *d->structure); });
        EXPECT_FALSE(r.stopped) << r.out;
        const Global& g = d->global;
        for (Array<double>* a : {&n, &p, &efn, &efp})
            a->allocate(g.pointRange);
        for (Array<double>* a : {&muN, &muP}) {
            a->allocate(g.cellRange);
            std::fill(a->data(), a->data() + a->size(), 0.0);
        }
    }
    ~Bar() noexcept(false) {
        for (Array<double>* a : {&n, &p, &muN, &muP, &efn, &efp})
            a->undefine();
        contacts.reset();
    }
    // Densities per volume nDen, pDen everywhere (stored as box integrals), uniform mobilities, quasi-Fermi
    // levels from level(x coordinate in nm).
    template <class F> void fill(double nDen, double pDen, double mun, double mup, F&& level) {
        const Global& g = d->global;
        for (int z = 1; z <= g.nPoints[2]; ++z)
            for (int y = 1; y <= g.nPoints[1]; ++y)
                for (int x = 1; x <= g.nPoints[0]; ++x) {
                    const double box = 1 / g.invBoxVol(x, y, z);
                    n(x, y, z) = nDen * box;
                    p(x, y, z) = pDen * box;
                    efn(x, y, z) = level(g.simGrid(x, 1));
                    efp(x, y, z) = 0.5 * level(g.simGrid(x, 1));
                }
        std::fill(muN.data(), muN.data() + muN.size(), mun);
        std::fill(muP.data(), muP.data() + muP.size(), mup);
    }
    void currents(double minimum) {
        contacts->calcContactCurrents(n, p, muN, muP, efn, efp, minimum, d->grid);
    }
};

} // namespace

// With a uniform field along x every cell next to a contact carries mu n dF/dx through its face; the left
// contact takes the current with the sign of the gradient, the right one with the opposite sign, and the
// The cells next to the contacts are kept from one call to the next: a contact grown by one cell layer in
// between moves them, and the currents are those of an object that meets the grown contact first.
TEST(ContactCurrents, ContactGrownBetweenCallsMovesTheCellsNextToIt) {
    for (const int dim : {1, 2, 3}) {
        Bar b(dim);
        b.fill(2e-3, 4e-3, 3.0, 0.5, [](double x) { return -0.01 * x * x; });
        b.currents(1e-12);
        const auto& c = b.contacts->contacts;
        const double before[2] = {c[0]->electronCurrent, c[0]->holeCurrent};
        const Global& g = b.d->global;
        Array<int>& index = b.d->structure->contactIndex;
        for (int z = 1; z <= g.cellLimit[2] - 1; ++z)
            for (int y = 1; y <= g.cellLimit[1] - 1; ++y)
                index(2, y, z) = index(1, y, z);
        b.currents(1e-12);
        Contacts fresh(&b.d->global);
        const auto r = test_support::run_stopping([&] {
            fresh.setup(b.d->input->contacts, *b.d->structure);
            fresh.calcContactCurrents(b.n, b.p, b.muN, b.muP, b.efn, b.efp, 1e-12, b.d->grid);
        });
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_NE(c[0]->electronCurrent, before[0]) << dim;
        EXPECT_NE(c[0]->holeCurrent, before[1]) << dim;
        EXPECT_EQ(c[0]->electronCurrent, fresh.contacts[0]->electronCurrent) << dim;
        EXPECT_EQ(c[0]->holeCurrent, fresh.contacts[0]->holeCurrent) << dim;
        EXPECT_EQ(c[1]->electronCurrent, fresh.contacts[1]->electronCurrent) << dim;
    }
}

// 2D and 3D bars add up the cells of their cross sections of 4 nm and 4 x 3 nm^2.
TEST(ContactCurrents, UniformFieldGivesOhmicCurrentsOfOppositeSigns) {
    for (const int dim : {1, 2, 3}) {
        Bar b(dim);
        const double slope = -0.01, mun = 3.0, mup = 0.5, nDen = 2e-3, pDen = 4e-3;
        b.fill(nDen, pDen, mun, mup, [&](double x) { return slope * x; });
        b.currents(1e-12);
        const double width = dim == 1 ? 1.0 : dim == 2 ? 4.0 : 12.0;
        const auto& c = b.contacts->contacts;
        EXPECT_NEAR(c[0]->electronCurrent, mun * nDen * slope * width, 1e-15) << dim;
        EXPECT_NEAR(c[1]->electronCurrent, -mun * nDen * slope * width, 1e-15) << dim;
        EXPECT_NEAR(c[0]->holeCurrent, mup * pDen * 0.5 * slope * width, 1e-15) << dim;
        EXPECT_NEAR(c[1]->holeCurrent, -mup * pDen * 0.5 * slope * width, 1e-15) << dim;

        // A uniform level carries nothing; vanishing densities conduct with the minimum density.
        b.fill(nDen, pDen, mun, mup, [](double) { return -0.3; });
        b.currents(1e-12);
        EXPECT_EQ(c[0]->electronCurrent, 0.0);
        EXPECT_EQ(c[1]->holeCurrent, 0.0);
        b.fill(0, -1, mun, mup, [&](double x) { return slope * x; });
        b.currents(1e-5);
        EXPECT_NEAR(c[0]->electronCurrent, mun * 1e-5 * slope * width, 1e-18) << dim;
        EXPECT_NEAR(c[0]->holeCurrent, mup * 1e-5 * 0.5 * slope * width, 1e-18) << dim;
    }
}

// Moving every level by the same amount leaves the exact currents as they are; what changes is the
// rounding of the level differences, which each contact's currentRounding bounds. With levels near 1000
// (internal units) for steps of 0.01 per cell the currents move by about 1e-11 of themselves, and the
// rounding stays within 1e-9 of the current, for holes flowing against the electrons too.
TEST(ContactCurrents, RoundingBoundsWhatAShiftOfEveryLevelChanges) {
    for (const int dim : {1, 2, 3}) {
        Bar b(dim);
        const double slope = -0.01, mun = 3.0, mup = 0.5, nDen = 2e-3, pDen = 4e-3;
        const auto run = [&](double shift, std::vector<double>& totals, std::vector<double>& rounding) {
            b.fill(nDen, pDen, mun, mup, [&](double x) { return shift + slope * x; });
            // Holes against the electrons: their level rises along x.
            const Global& g = b.d->global;
            for (int z = 1; z <= g.nPoints[2]; ++z)
                for (int y = 1; y <= g.nPoints[1]; ++y)
                    for (int x = 1; x <= g.nPoints[0]; ++x)
                        b.efp(x, y, z) = shift - 0.5 * slope * g.simGrid(x, 1);
            b.currents(1e-12);
            totals.clear();
            rounding.clear();
            for (const auto& c : b.contacts->contacts) {
                totals.push_back(c->electronCurrent + c->holeCurrent);
                rounding.push_back(c->currentRounding);
            }
        };
        std::vector<double> near, far, roundNear, roundFar;
        run(0.0, near, roundNear);
        run(1000.0, far, roundFar);
        ASSERT_EQ(near.size(), 2u);
        double moved = 0;
        for (std::size_t k = 0; k < near.size(); ++k) {
            const double I = std::abs(near[k]);
            ASSERT_GT(I, 0.0);
            moved = std::max(moved, std::abs(far[k] - near[k]) / I);
            EXPECT_LE(std::abs(far[k] - near[k]), roundNear[k] + roundFar[k]) << dim << " contact " << k;
            EXPECT_LE(roundFar[k], 1e-9 * I) << dim << " contact " << k;
            EXPECT_LT(roundNear[k], roundFar[k]) << dim << " contact " << k;
        }
        EXPECT_GT(moved, 0.0) << dim << ": the shift must change the computed currents";
    }
}

TEST(ContactCurrents, PhotoCurrentIsTheRadiativeRecombinationOfTheDevice) {
    Bar b(1);
    Array<double> R;
    R.allocate(b.d->global.pointRange, 0, 3);
    for (int i = 0; i < R.size(); ++i)
        R[i] = 1;
    for (int x = 1; x <= b.d->global.nPoints[0]; ++x)
        R(x, 1, 1, 3) = x;
    const struct {
        int models;
        double photo;
    } cases[] = {{0, -1}, {1 | 2, -1}, {4, 66}, {7, 66}};
    for (const auto& c : cases) {
        b.contacts->sumPhotoCurrent(c.models, R);
        EXPECT_DOUBLE_EQ(b.contacts->photoCurrent, c.photo) << c.models;
    }
    R.undefine();
}

// Header and one line per step, every word followed by a blank; currents of a 1D run in A/cm^2 and the
// photocurrent only in iv_characteristics.dat.
TEST(ContactCurrents, CurrentVoltageFilesGrowByOneLinePerStep) {
    for (const bool photo : {false, true}) {
        Bar b(1, "contacts { ohmic { name = a bias = [0, 0.5] steps = 1 } ohmic { name = b bias = 0 } }");
        const std::string folder = b.d->folder + (photo ? "photo/" : "dark/");
        std::filesystem::create_directories(folder);
        b.contacts->outputPath = folder;
        const double u = Units::A / Units::cm2;
        for (int step = 0; step < 2; ++step) {
            b.contacts->contacts[0]->step = step;
            b.contacts->contacts[0]->electronCurrent = 2e-3 * u * (step + 1);
            b.contacts->contacts[0]->holeCurrent = 1e-3 * u;
            b.contacts->contacts[1]->electronCurrent = -2e-3 * u * (step + 1);
            b.contacts->contacts[1]->holeCurrent = -1e-3 * u;
            b.contacts->photoCurrent = photo ? 5e-4 * u : -1;
            const auto r = test_support::run_stopping([&] { b.contacts->outputIV(); });
            ASSERT_FALSE(r.stopped) << r.text;
        }
        b.contacts.reset(); // closes the files
        const std::string head = "a_V b_V a_I b_I ";
        const std::vector<std::string> all = {head + (photo ? "photo_I " : ""),
                                              "0 0 0.003 -0.003 " + std::string(photo ? "0.0005 " : ""),
                                              "0.5 0 0.005 -0.005 " + std::string(photo ? "0.0005 " : "")};
        EXPECT_EQ(test_support::lines_of(test_support::read_file(folder + "iv_characteristics.dat")), all);
        EXPECT_EQ(test_support::lines_of(test_support::read_file(folder + "iv_electrons.dat")),
                  (std::vector<std::string>{head, "0 0 0.002 -0.002 ", "0.5 0 0.004 -0.004 "}));
        EXPECT_EQ(test_support::lines_of(test_support::read_file(folder + "iv_holes.dat")),
                  (std::vector<std::string>{head, "0 0 0.001 -0.001 ", "0.5 0 0.001 -0.001 "}));
    }
}

// A file that cannot be created stops the run naming it, instead of losing its lines.
TEST(ContactCurrents, CurrentVoltageFileThatCannotBeCreatedStops) {
    Bar b(1);
    const std::string folder = b.d->folder + "missing/";
    b.contacts->outputPath = folder;
    const auto r = test_support::run_stopping([&] { b.contacts->outputIV(); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.text, "\nERROR: Could not open file '" + folder + "iv_characteristics.dat'!\n");
}

// Currents per cm of the unused direction in 2D, in A in 3D.
TEST(ContactCurrents, CurrentUnitFollowsTheDimension) {
    const struct {
        int dim;
        double unit;
    } cases[] = {{2, Units::A / Units::cm}, {3, Units::A}};
    for (const auto& c : cases) {
        Bar b(c.dim);
        b.contacts->outputPath = b.d->folder;
        b.contacts->contacts[0]->electronCurrent = 0.25 * c.unit;
        b.contacts->contacts[1]->holeCurrent = -0.5 * c.unit;
        const auto r = test_support::run_stopping([&] { b.contacts->outputIV(); });
        ASSERT_FALSE(r.stopped) << r.text;
        b.contacts.reset();
        EXPECT_EQ(test_support::lines_of(test_support::read_file(b.d->folder + "iv_characteristics.dat"))[1],
                  "0 0 0.25 -0.5 ")
            << c.dim;
    }
}
