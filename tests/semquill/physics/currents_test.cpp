// The drift-diffusion solver: start levels across the device, Ohm's law on a homogeneous bar, thermal
// equilibrium, the carrier checks, the files and the timing report.
#include "physics/currents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "device_fixture.hpp"
#include "numerics/units.hpp"
#include "physics/band_edges.hpp"
#include "physics/classical_density.hpp"
#include "physics/contacts.hpp"
#include "semquill_stop.hpp"
#include "text_edit.hpp"

using namespace semquill;
using sq_test::setupDevice;
using test_support::replaced;

namespace {

const sq_test::LoadedDatabase& database() {
    static const auto db = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    return db;
}

// A 1D bar along x: layers (from, to, material text) cover it, a contact on its first and last cell.
std::string bar(double length, double spacing, const std::string& layers, double leftBias, double rightBias,
                const std::string& currents = "currents { }") {
    const std::string L = std::to_string(length), h = std::to_string(spacing);
    return "global { simulate1D { } crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
           "substrate { name = \"Si\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = " +
           h + " } line { pos = " + L + " spacing = " + h +
           " } } }\n"
           "structure { " +
           layers + " region { line { x = [0, " + h + "] } contact { name = left } } region { line { x = [" +
           std::to_string(length - spacing) + ", " + L +
           "] } contact { name = right } } }\n"
           "contacts { ohmic { name = left bias = " +
           std::to_string(leftBias) + " } ohmic { name = right bias = " + std::to_string(rightBias) +
           " } }\n"
           "classical { Delta {} HH {} LH {} }\n" +
           currents + "\n";
}

std::string layer(double from, double to, const std::string& material) {
    return "region { line { x = [" + std::to_string(from) + ", " + std::to_string(to) + "] } " + material +
           " }";
}

const std::string SILICON = "binary { name = \"Si\" }";

// The bar of text in two dimensions, width nm across in lines every spacing nm: its lines along x become
// rectangles across the width.
std::string widened(std::string text, double width, double spacing) {
    const std::string w = std::to_string(width), h = std::to_string(spacing);
    text = std::regex_replace(text, std::regex(R"(line \{ x = (\[[^\]]*\]) \})"),
                              "rectangle { x = $1 y = [0, " + w + "] }");
    text = std::regex_replace(text, std::regex("simulate1D"), "simulate2D");
    return std::regex_replace(text, std::regex(R"(grid \{ xgrid)"),
                              "grid { ygrid { line { pos = 0 spacing = " + h + " } line { pos = " + w +
                                  " spacing = " + h + " } } xgrid");
}

// A device with its contacts, band edges, densities and the current solver, set up as a run does it up to
// the start levels of the first bias step.
struct Drift {
    std::unique_ptr<sq_test::Device> d;
    std::unique_ptr<Contacts> contacts;
    std::unique_ptr<BandEdges> edges;
    std::unique_ptr<ClassicalDensity> density;
    std::unique_ptr<Currents> currents;
    Array<int> poissonFree;
    test_support::stop_result result;

    explicit Drift(const std::string& text) : d(setupDevice(text)) {
        EXPECT_FALSE(d->result.stopped) << d->result.out;
        Global& g = d->global;
        contacts = std::make_unique<Contacts>(&g);
        edges = std::make_unique<BandEdges>(&g);
        density = std::make_unique<ClassicalDensity>(&g, contacts.get(), edges.get(), nullptr);
        currents = std::make_unique<Currents>(&g, contacts.get(), density.get());
        const Database& db = *database().db;
        result = test_support::run_stopping([&] {
            contacts->setup(d->input->contacts, *d->structure);
            density->setup(d->input->classical, d->input->impurities, *d->structure, nullptr);
            edges->setup(d->input->classical, db, *d->structure);
            edges->compute();
            currents->setup(d->input->currents);
            contacts->findDirichletPoints(poissonFree, currents->fermiDirichletGrid);
            contacts->setFermiDirichletValues(currents->fermiDirichletGrid, currents->fermiDirichletValues);
            currents->initFermiLevels(*edges);
        });
        EXPECT_FALSE(result.stopped) << result.out;
    }
    ~Drift() noexcept(false) {
        currents.reset();
        density.reset();
        edges.reset();
        contacts.reset();
        poissonFree.undefine();
    }

    // Homogeneous densities n and p (per volume) and ionized donors n, stored as box integrals; the
    // intrinsic density of every cell from the bands.
    void fillDensities(double n, double p) {
        const Global& g = d->global;
        for (Array<double>* a : {&density->electronDensity, &density->holeDensity, &density->ionizedDonors,
                                 &density->ionizedAcceptors}) {
            if (!a->hasData()) a->allocate(g.pointRange);
            for (int i = 0; i < a->size(); ++i) {
                const double box = 1 / g.invBoxVol[i];
                (*a)[i] = a == &density->electronDensity || a == &density->ionizedDonors ? n * box
                          : a == &density->holeDensity                                   ? p * box
                                                                                         : 0.0;
            }
        }
        test_support::run_stopping([&] { density->computeIntrinsicDensity(); });
    }
    // The densities of the classical statistics for a charge-neutral bar: the potential follows the start
    // levels, phi = phi0 - F / e, with phi0 neutral at F = 0; the intrinsic density of every cell.
    void neutralDensities() {
        const int m = points() / 2;
        double lo = -3, hi = 3;
        for (int k = 0; k < 200; ++k) {
            const double mid = (lo + hi) / 2;
            (density->chargeAtPoint(mid, 0, 0, m, 1, 1) > 0 ? lo : hi) = mid;
        }
        Array<double> phi;
        phi.allocate(d->global.pointRange);
        for (int i = 0; i < phi.size(); ++i)
            phi[i] = lo - currents->fermiElectrons[i] / Units::e;
        const auto r = test_support::run_stopping([&] {
            density->computeDensities(phi, currents->fermiElectrons, currents->fermiHoles, false, false);
            density->computeIntrinsicDensity();
        });
        EXPECT_FALSE(r.stopped) << r.text;
        phi.undefine();
    }
    test_support::stop_result solve() {
        return test_support::run_stopping([&] {
            currents->solve(*database().db, *d->structure, d->grid, true, true);
            currents->computeCurrentDensities(d->grid);
        });
    }
    double x(int i) const { return d->global.simGrid(i, 1); }
    int points() const { return d->global.nPoints[0]; }
};

} // namespace

// Start levels of a homogeneous bar fall linearly between the contacts; across a wide-gap layer the drop
// follows the series conductances exp((Ev - Ec) / insulator_bandgap).
TEST(Currents, StartLevelsFollowTheConductanceOfTheBands) {
    Drift homogeneous(bar(20, 1, layer(0, 20, SILICON), 0, 1));
    ASSERT_FALSE(homogeneous.result.stopped);
    const Currents& c = *homogeneous.currents;
    EXPECT_NEAR(c.fermiElectrons(1, 1, 1), 0.0, 1e-12);
    EXPECT_NEAR(c.fermiElectrons(homogeneous.points(), 1, 1), -1.0, 1e-12);
    for (int i = 2; i <= homogeneous.points(); ++i) {
        const double x = homogeneous.x(i);
        const double expected = x <= 1 ? 0.0 : x >= 19 ? -1.0 : -(x - 1) / 18;
        EXPECT_NEAR(c.fermiElectrons(i, 1, 1), expected, 1e-6) << x;
        EXPECT_EQ(c.fermiHoles(i, 1, 1), c.fermiElectrons(i, 1, 1)) << x;
    }
    EXPECT_NE(homogeneous.result.out.find("Initialize Fermi levels...\n"), std::string::npos);
    EXPECT_NE(homogeneous.result.out.find("Fermi level initialization time: "), std::string::npos);

    Drift layered(bar(
        30, 1, layer(0, 30, SILICON) + layer(10, 20, "ternary_constant { name = \"AlGaAs\" alloy_x = 0.9 }"),
        0, 1, "currents { insulator_bandgap = 0.5 }"));
    ASSERT_FALSE(layered.result.stopped) << layered.result.out;
    const BandEdges& e = *layered.edges;
    auto sigma = [&](int cell) {
        return std::exp((e.valenceEdge(cell, 1, 1) - e.conductionEdge(cell, 1, 1)) / 0.5);
    };
    const double s1 = sigma(5), s2 = sigma(15);
    ASSERT_LT(s2, s1);
    // Fixed points at x <= 1 and x >= 29: two silicon stretches of 9 nm and the 10 nm layer in series.
    const double drop = (10 / s2) / (18 / s1 + 10 / s2);
    const Currents& l = *layered.currents;
    EXPECT_NEAR(l.fermiElectrons(11, 1, 1) - l.fermiElectrons(21, 1, 1), drop, 1e-6);
}

// Homogeneous n-type silicon 10 um between two ohmic contacts at 0 and 0.1 V, with the densities of the
// classical statistics: J = q mu n V / L with the database's constant mobility and n the electron density
// at the centre, the same in every cell and at both contacts; equal biases carry nothing. The minimum
// density lies below the hole density ni^2 / n, so that the rates see n p = ni^2.
TEST(Currents, OhmsLawOnHomogeneousSilicon) {
    const double h = 100, L = 10000;
    for (const double rightBias : {0.1, 0.0}) {
        Drift ohm(bar(L + 2 * h, h,
                      layer(0, L + 2 * h, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0,
                      rightBias,
                      "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
                      "currents { minimum_density = 1e-6 recombination_model { SRH = yes Auger = yes "
                      "radiative = yes } }"));
        ASSERT_FALSE(ohm.result.stopped) << ohm.result.out;
        ohm.neutralDensities();
        const int centre = ohm.points() / 2;
        const double n = ohm.density->electronDensity(centre, 1, 1) * ohm.d->global.invBoxVol(centre, 1, 1);
        EXPECT_NEAR(n / (1e16 / Units::cm3), 1.0, 0.01);
        const auto r = ohm.solve();
        ASSERT_FALSE(r.stopped) << r.text << r.out;
        const Currents& c = *ohm.currents;
        const double mu = c.mobilityElectrons(centre, 1, 1);
        EXPECT_NEAR(mu / (Units::cm2 / Units::s), 1400, 1e-9);
        const double J = Units::e * mu * n * rightBias / (L * Units::nm);
        const double scale = Units::e * mu * n * 0.1 / (L * Units::nm);
        const double perCm2 = Units::A / Units::cm2;
        if (rightBias > 0) {
            EXPECT_NEAR(std::abs(c.currentElectrons(1, centre, 1, 1)) / J, 1.0, 0.01);
            EXPECT_NEAR(c.currentElectrons(1, 2, 1, 1), c.currentElectrons(1, centre, 1, 1), 1e-6 * J);
        } else {
            EXPECT_NEAR(c.currentElectrons(1, centre, 1, 1), 0.0, 1e-9 * scale);
            for (int i = 1; i <= ohm.points(); ++i) {
                EXPECT_NEAR(c.fermiElectrons(i, 1, 1), 0.0, 1e-9);
                EXPECT_NEAR(c.fermiHoles(i, 1, 1), 0.0, 1e-9);
            }
        }
        // With n p = ni^2 everywhere nothing recombines.
        for (int i = 1; i <= ohm.points(); ++i)
            for (int k = 0; k <= 3; ++k)
                EXPECT_EQ(c.recombination(i, 1, 1, k), 0.0) << i << " " << k;

        ohm.contacts->calcContactCurrents(ohm.density->electronDensity, ohm.density->holeDensity,
                                          c.mobilityElectrons, c.mobilityHoles, c.fermiElectrons,
                                          c.fermiHoles, c.minimumDensity, ohm.d->grid);
        const auto& k = ohm.contacts->contacts;
        const double left = k[0]->electronCurrent + k[0]->holeCurrent;
        const double right = k[1]->electronCurrent + k[1]->holeCurrent;
        EXPECT_NEAR(left / perCm2, -right / perCm2, 1e-6 * scale / perCm2);
        EXPECT_NEAR(std::abs(left) / scale, J / scale, 0.01 * J / scale + 1e-9);
    }
}

// The same bar between contacts at 0.5 V and 1e-12 V above it: the electrons carry q mu n dV / L in level
// differences of about 1e-14 eV per cell, some hundred rounding units of the levels near -0.5 eV. Taken
// from the levels as each contact sees them (its own at 0), both contacts carry that current within 1e-6.
TEST(Currents, ContactsResolveACurrentFarBelowTheRoundingOfTheirBias) {
    const double h = 100, L = 10000;
    const std::string text =
        replaced(bar(L + 2 * h, h,
                     layer(0, L + 2 * h, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0.5, 0.5,
                     "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
                     "currents { minimum_density = 1e-6 }"),
                 "name = right bias = 0.500000", "name = right bias = 0.500000000001");
    Drift ohm(text);
    ASSERT_FALSE(ohm.result.stopped) << ohm.result.out;
    ohm.neutralDensities();
    const auto r = ohm.solve();
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    const Currents& c = *ohm.currents;
    const auto& k = ohm.contacts->contacts;
    const double dV = k[1]->appliedBias() - k[0]->appliedBias();
    ASSERT_GT(dV, 0.9e-12);
    ASSERT_LT(dV, 1.1e-12);
    const int centre = ohm.points() / 2;
    const double n = ohm.density->electronDensity(centre, 1, 1) * ohm.d->global.invBoxVol(centre, 1, 1);
    const double J = Units::e * c.mobilityElectrons(centre, 1, 1) * n * dV / (L * Units::nm);
    std::vector<const Array<double>*> electrons, holes;
    for (int contact = 0; contact < 2; ++contact) {
        electrons.push_back(&c.levelsSeenBy(0, contact));
        holes.push_back(&c.levelsSeenBy(1, contact));
    }
    ohm.contacts->calcContactCurrents(ohm.density->electronDensity, ohm.density->holeDensity,
                                      c.mobilityElectrons, c.mobilityHoles, electrons, holes,
                                      c.minimumDensity, ohm.d->grid);
    const double left = k[0]->electronCurrent + k[0]->holeCurrent;
    const double right = k[1]->electronCurrent + k[1]->holeCurrent;
    EXPECT_NEAR(left, -right, 1e-6 * J);
    EXPECT_NEAR(std::abs(left) / J, 1.0, 0.01);
}

// The conductances behind the discretization, the current densities and the current resolution are kept
// from one to the next: a density or mobility changed in between (here doubled, then the mobility halved)
// is seen by the current densities and the resolution, bit for bit as a fresh computation gives it.
TEST(Currents, CurrentsFollowADensityOrMobilityChangedAfterTheSolve) {
    const double h = 100, L = 2000;
    Drift ohm(bar(L + 2 * h, h,
                  layer(0, L + 2 * h, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0, 0.1,
                  "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
                  "currents { minimum_density = 1e-6 }"));
    ASSERT_FALSE(ohm.result.stopped) << ohm.result.out;
    ohm.neutralDensities();
    const auto r = ohm.solve();
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    Currents& c = *ohm.currents;
    const int centre = ohm.points() / 2;
    const double J = c.currentElectrons(1, centre, 1, 1), resolution = c.currentResolution(0, ohm.d->grid);
    ASSERT_NE(J, 0.0);
    Array<double>& n = ohm.density->electronDensity;
    for (int i = 0; i < n.size(); ++i)
        n[i] *= 2;
    c.computeCurrentDensities(ohm.d->grid);
    EXPECT_EQ(c.currentElectrons(1, centre, 1, 1), 2 * J);
    EXPECT_EQ(c.currentResolution(0, ohm.d->grid), 2 * resolution);
    for (int i = 0; i < c.mobilityElectrons.size(); ++i)
        c.mobilityElectrons[i] *= 0.5;
    c.computeCurrentDensities(ohm.d->grid);
    EXPECT_EQ(c.currentElectrons(1, centre, 1, 1), J);
    EXPECT_EQ(c.currentResolution(0, ohm.d->grid), resolution);
}

// The rounding scale of the contact currents on a graded grid (cells of 1 nm at the left falling to 4 nm at
// the right) with densities and levels that differ from point to point: per cell the conductance (mean
// density of its corners, floored, times the mobility) times eps, the larger corner level magnitude and the
// cell volume over its width squared, summed over the cells; 1e-12 of the sum apart at most, for each
// carrier.
TEST(Currents, CurrentResolutionSumsEveryCellOnAGradedGrid) {
    std::string text = bar(60, 1, layer(0, 60, SILICON), 0, 0.1, "currents { minimum_density = 1e-6 }");
    text = replaced(text, "line { pos = 60.000000 spacing = 1.000000 }", "line { pos = 60 spacing = 4 }");
    // The right contact as wide as its cells.
    text = replaced(text, "x = [59.000000, 60.000000]", "x = [52, 60]");
    Drift graded(text);
    ASSERT_FALSE(graded.result.stopped) << graded.result.out;
    graded.fillDensities(1e16 / Units::cm3, 1e4 / Units::cm3);
    Currents& c = *graded.currents;
    ClassicalDensity& cd = *graded.density;
    for (int i = 0; i < cd.electronDensity.size(); ++i) {
        cd.electronDensity[i] *= 1 + 0.2 * i;
        cd.holeDensity[i] *= 1 + 0.5 * (i % 3);
        c.fermiElectrons[i] = (0.3 - 0.01 * i) * Units::eV;
        c.fermiHoles[i] = (0.05 * (i % 4) - 0.1) * Units::eV;
    }
    const Database& db = *database().db;
    ASSERT_FALSE(test_support::run_stopping([&] {
                     c.calcMobility(db, *graded.d->structure, graded.d->grid);
                 }).stopped);
    const Global& g = graded.d->global;
    const int nx = graded.points();
    ASSERT_GT(graded.x(nx) - graded.x(nx - 1), 2 * (graded.x(2) - graded.x(1)));
    for (const int carrier : {0, 1}) {
        const Array<double>& n = carrier == 0 ? cd.electronDensity : cd.holeDensity;
        const Array<double>& mu = carrier == 0 ? c.mobilityElectrons : c.mobilityHoles;
        const Array<double>& F = carrier == 0 ? c.fermiElectrons : c.fermiHoles;
        double want = 0;
        for (int x = 1; x < nx; ++x) {
            const double h = graded.x(x + 1) - graded.x(x);
            const double mean =
                (n(x, 1, 1) * g.invBoxVol(x, 1, 1) + n(x + 1, 1, 1) * g.invBoxVol(x + 1, 1, 1)) / 2;
            const double G = std::max(c.minimumDensity, mean) * mu(x, 1, 1);
            const double level = std::max(std::abs(F(x, 1, 1)), std::abs(F(x + 1, 1, 1)));
            want += G * std::numeric_limits<double>::epsilon() * level * g.gridVol(x, 1, 1) / (h * h);
        }
        ASSERT_GT(want, 0) << carrier;
        EXPECT_NEAR(c.currentResolution(carrier, graded.d->grid), want, 1e-12 * want)
            << "carrier " << carrier;
    }
}

// A point's cells of one material share their rates; at the silicon-GaAs interface every cell has its own
// material and intrinsic density. Every point's rates equal the sum over its cells outside the contacts of
// volume times the material's rate at the point's densities.
TEST(Currents, RecombinationSumsEachCellsOwnMaterial) {
    Drift junction(bar(10, 1, layer(0, 5, SILICON) + layer(5, 10, "binary { name = \"GaAs\" }"), 0, 0,
                       "currents { minimum_density = 1e-6 recombination_model { SRH = yes Auger = yes "
                       "radiative = yes } }"));
    ASSERT_FALSE(junction.result.stopped) << junction.result.out;
    junction.fillDensities(1e16 / Units::cm3, 1e12 / Units::cm3);
    Currents& c = *junction.currents;
    const Database& db = *database().db;
    Structure& structure = *junction.d->structure;
    const Global& g = junction.d->global;
    ClassicalDensity& cd = *junction.density;
    const auto check = [&](int expectedInterfaces) {
        ASSERT_FALSE(test_support::run_stopping([&] { c.calcRecombination(db, structure); }).stopped);
        int interfaces = 0;
        for (int x = 2; x < junction.points(); ++x) {
            const double inv = g.invBoxVol(x, 1, 1);
            const double n = cd.electronDensity(x, 1, 1) * inv, p = cd.holeDensity(x, 1, 1) * inv;
            const double N = (cd.ionizedAcceptors(x, 1, 1) + cd.ionizedDonors(x, 1, 1)) * inv;
            double want[3] = {0, 0, 0};
            int materials[2] = {-1, -1};
            for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                const int cx = x + g.centerNeighbors(1, b);
                if (junction.contacts->contactKind(cx, 1, 1) & FixedFermiLevel) continue; // a contact's cell
                const MaterialDb& m = *db.materials[std::size_t(structure.materialIndex(cx, 1, 1))];
                materials[b - 1] = structure.materialIndex(cx, 1, 1);
                const double ni = cd.intrinsicDensity(cx, 1, 1), V = g.gridVol(cx, 1, 1);
                const double floor = c.minimumDensity;
                const RecombinationDensities d{std::max(floor, n), std::max(floor, p), ni, n * p - ni * ni};
                want[0] += V * m.recombinationSrh(std::max(floor, N), d, 0, 0, 0);
                want[1] += V * m.recombinationAuger(d, 0, 0, 0);
                want[2] += V * m.recombinationRadiative(d, 0, 0, 0);
            }
            interfaces += materials[0] >= 0 && materials[1] >= 0 && materials[0] != materials[1];
            for (int k = 1; k <= 3; ++k) {
                EXPECT_GT(want[k - 1], 0) << x << " " << k;
                EXPECT_EQ(c.recombination(x, 1, 1, k), want[k - 1]) << x << " " << k;
            }
        }
        EXPECT_EQ(interfaces, expectedInterfaces);
    };
    check(1);
    // What the rates keep from the cells follows a change of the cells between two calls: the intrinsic
    // density of the cell left of the interface, then its material.
    int left = 1;
    while (structure.materialIndex(left, 1, 1) == structure.materialIndex(left + 1, 1, 1))
        ++left;
    cd.intrinsicDensity(left, 1, 1) *= 3;
    check(1);
    structure.materialIndex(left, 1, 1) = structure.materialIndex(left + 1, 1, 1);
    check(1);
}

// SRH alone takes its rates per item without a branch: at every point of a silicon-GaAs junction, the
// interface point with its two materials among them, each cell's rate is that of its own material's
// lifetimes at the point's own floored densities, 1e-13 of the rate apart at most, and the other components
// are zero. The lifetimes kept from one call to the next follow a dopant density changed at one point only,
// and a cell's material.
TEST(Currents, SrhAloneGivesEachCellsOwnRate) {
    const Database& db = *database().db;
    // The junction has a point with a cell of each material; the silicon bar has one material.
    const struct {
        const char* name;
        std::string layers;
        int interfaces;
    } devices[] = {{"junction", layer(0, 5, SILICON) + layer(5, 10, "binary { name = \"GaAs\" }"), 1},
                   {"silicon", layer(0, 10, SILICON), 0}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        Drift junction(bar(10, 1, device.layers, 0, 0,
                           "currents { minimum_density = 1e-6 recombination_model { SRH = yes } }"));
        ASSERT_FALSE(junction.result.stopped) << junction.result.out;
        junction.fillDensities(1e16 / Units::cm3, 1e12 / Units::cm3);
        // Densities that differ from point to point, so that a rate taken at another point's densities shows.
        ClassicalDensity& densities = *junction.density;
        for (int i = 0; i < densities.electronDensity.size(); ++i) {
            densities.electronDensity[i] *= 1 + 0.1 * i;
            densities.ionizedDonors[i] *= 1 + 0.1 * i;
            densities.holeDensity[i] *= 1 + 0.3 * i;
        }
        Currents& c = *junction.currents;
        const Structure& structure = *junction.d->structure;
        const Global& g = junction.d->global;
        const ClassicalDensity& cd = *junction.density;
        const auto ratesOfEachCell = [&](const char* when) {
            ASSERT_FALSE(
                test_support::run_stopping([&] { c.calcRecombination(db, *junction.d->structure); }).stopped);
            int interfaces = 0;
            for (int x = 2; x < junction.points(); ++x) {
                const double inv = g.invBoxVol(x, 1, 1);
                const double n = cd.electronDensity(x, 1, 1) * inv, p = cd.holeDensity(x, 1, 1) * inv;
                const double N = (cd.ionizedAcceptors(x, 1, 1) + cd.ionizedDonors(x, 1, 1)) * inv;
                const double floor = c.minimumDensity;
                double want = 0;
                int materials[2] = {-1, -1};
                for (int b = 1; b <= g.nCenterNeighbors; ++b) {
                    const int cx = x + g.centerNeighbors(1, b);
                    if (junction.contacts->contactKind(cx, 1, 1) & FixedFermiLevel) continue;
                    const MaterialDb& m = *db.materials[std::size_t(structure.materialIndex(cx, 1, 1))];
                    materials[b - 1] = structure.materialIndex(cx, 1, 1);
                    const double ni = cd.intrinsicDensity(cx, 1, 1);
                    const RecombinationDensities d{std::max(floor, n), std::max(floor, p), ni,
                                                   n * p - ni * ni};
                    want += g.gridVol(cx, 1, 1) * m.recombinationSrh(std::max(floor, N), d, 0, 0, 0);
                }
                interfaces += materials[0] >= 0 && materials[1] >= 0 && materials[0] != materials[1];
                EXPECT_GT(want, 0) << x;
                for (const int k : {0, 1})
                    EXPECT_LE(std::abs(c.recombination(x, 1, 1, k) - want), 1e-13 * want)
                        << when << ": point " << x << " component " << k;
                for (const int k : {2, 3})
                    EXPECT_EQ(c.recombination(x, 1, 1, k), 0)
                        << when << ": point " << x << " component " << k;
            }
            EXPECT_EQ(interfaces, device.interfaces) << when;
        };
        ratesOfEachCell("first call");
        // A tenfold donor density at a point of each material changes the lifetimes of its cells.
        for (const int x : {3, 8})
            densities.ionizedDonors(x, 1, 1) *= 10;
        ratesOfEachCell("donors raised at two points");
        densities.ionizedDonors(8, 1, 1) /= 10;
        ratesOfEachCell("donors of one point back");
        if (device.interfaces == 0) continue;
        // The interface moved by a cell at the same densities: the plan is made again, with the lifetimes of
        // the cell's new material.
        Structure& changed = *junction.d->structure;
        int left = 1;
        while (changed.materialIndex(left, 1, 1) == changed.materialIndex(left + 1, 1, 1))
            ++left;
        changed.materialIndex(left, 1, 1) = changed.materialIndex(left + 1, 1, 1);
        ratesOfEachCell("interface moved");
    }
    // Without a density floor, where the densities and the intrinsic density vanish the denominator is 0:
    // the rate is 0, not a quotient of zeros.
    Drift empty(bar(10, 1, layer(0, 10, SILICON), 0, 0,
                    "currents { minimum_density = 0 recombination_model { SRH = yes } }"));
    ASSERT_FALSE(empty.result.stopped) << empty.result.out;
    empty.fillDensities(0, 0);
    Array<double>& ni = empty.density->intrinsicDensity;
    std::fill(ni.data(), ni.data() + ni.size(), 0.0);
    ASSERT_FALSE(test_support::run_stopping([&] {
                     empty.currents->calcRecombination(db, *empty.d->structure);
                 }).stopped);
    for (int x = 1; x <= empty.points(); ++x)
        EXPECT_EQ(empty.currents->recombination(x, 1, 1, 0), 0) << "point " << x;
}

// The constant mobilities are left in place between calls only while their inputs and the arrays stay as
// the last call left them: each case changes one thing, after which every inner cell holds the material's
// mobility at its own material, alloy content and temperature.
TEST(Currents, ConstantMobilitiesFollowEveryChangeOfTheirInputs) {
    Drift junction(bar(10, 1, layer(0, 5, SILICON) + layer(5, 10, "binary { name = \"GaAs\" }"), 0, 0,
                       "currents { mobility_model = constant }"));
    ASSERT_FALSE(junction.result.stopped) << junction.result.out;
    Currents& c = *junction.currents;
    const Database& db = *database().db;
    Structure& structure = *junction.d->structure;
    Global& g = junction.d->global;
    // The silicon cell at the interface.
    int left = 1;
    while (structure.materialIndex(left, 1, 1) == structure.materialIndex(left + 1, 1, 1))
        ++left;
    const auto check = [&](const char* what) {
        ASSERT_FALSE(
            test_support::run_stopping([&] { c.calcMobility(db, structure, junction.d->grid); }).stopped);
        for (int x = 1; x < junction.points(); ++x) {
            const MaterialDb& m = *db.materials[std::size_t(structure.materialIndex(x, 1, 1))];
            const double a[3] = {structure.alloy(1, x, 1, 1), structure.alloy(2, x, 1, 1),
                                 structure.alloy(3, x, 1, 1)};
            EXPECT_EQ(c.mobilityElectrons(x, 1, 1),
                      m.mobility(1, 0, g.temperature, c.minimumDensity, a[0], a[1], a[2]))
                << what << " cell " << x;
            EXPECT_EQ(c.mobilityHoles(x, 1, 1),
                      m.mobility(1, 1, g.temperature, c.minimumDensity, a[0], a[1], a[2]))
                << what << " cell " << x;
        }
    };
    check("first call");
    check("nothing changed");
    structure.materialIndex(left, 1, 1) = structure.materialIndex(left + 1, 1, 1);
    check("a cell's material");
    c.mobilityHoles(2, 1, 1) *= 3;
    check("a mobility overwritten");
    g.temperature = 250;
    check("the temperature");
}

// A FixedInputs scope holds the mobilities', rates' and generation's cell inputs fixed while it lives, so
// what is kept from them is checked once per scope: a change made between two scopes (as between the
// current-Poisson loops of two bias steps) is seen in the next. Each quantity from its calls in the second
// scope is the one calls outside any scope, which compare every input, give afterwards; each change moves
// it by far more than the 1e-12 the cases allow.
TEST(Currents, FixedInputsScopesSeeChangesBetweenThem) {
    Drift junction(bar(10, 1,
                       layer(0, 5, SILICON + " generation { constant { rate = 1e20 } }") +
                           layer(5, 10, "binary { name = \"GaAs\" } generation { constant { rate = 1e20 } }"),
                       0, 0,
                       "currents { mobility_model = constant minimum_density = 1e-6 recombination_model { "
                       "SRH = yes } }"));
    ASSERT_FALSE(junction.result.stopped) << junction.result.out;
    junction.fillDensities(1e16 / Units::cm3, 1e12 / Units::cm3);
    Currents& c = *junction.currents;
    // Under the generation the rates take the excess of n p over its value at equal levels: the levels
    // split by 2 kT.
    for (int i = 0; i < c.fermiElectrons.size(); ++i)
        c.fermiElectrons[i] += 2 * Units::kB * 300;
    const Database& db = *database().db;
    Structure& structure = *junction.d->structure;
    ClassicalDensity& cd = *junction.density;
    int left = 1;
    while (structure.materialIndex(left, 1, 1) == structure.materialIndex(left + 1, 1, 1))
        ++left;
    struct Values {
        double mobility, recombination, generation;
    };
    const auto calls = [&] {
        const auto r = test_support::run_stopping([&] {
            c.calcMobility(db, structure, junction.d->grid);
            c.calcGeneration(db, structure);
            c.calcRecombination(db, structure);
        });
        EXPECT_FALSE(r.stopped) << r.text;
        return Values{c.mobilityElectrons(left, 1, 1), c.recombination(left, 1, 1, 1),
                      c.generation(left, 1, 1)};
    };
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::abs(b); };
    const auto inScope = [&] {
        const Currents::FixedInputs scope(c);
        calls();
        return calls();
    };
    const Values first = inScope();
    const struct {
        const char* what;
        std::function<void()> change;
        double Values::*moved;
    } cases[] = {
        {"a cell's material",
         [&] { structure.materialIndex(left, 1, 1) = structure.materialIndex(left + 1, 1, 1); },
         &Values::mobility},
        {"a cell's intrinsic density", [&] { cd.intrinsicDensity(left, 1, 1) *= 1e3; },
         &Values::recombination},
        {"a cell's generation rate", [&] { structure.generation(left, 1, 1) *= 3; }, &Values::generation},
        // The constant mobilities scale with (T / 300 K) to a power of the material.
        {"the temperature", [&] { junction.d->global.temperature = 250; }, &Values::mobility},
    };
    Values before = first;
    for (const auto& k : cases) {
        k.change();
        const Values scoped = inScope();
        const Values unscoped = calls();
        EXPECT_TRUE(near(scoped.*k.moved, unscoped.*k.moved))
            << k.what << ": " << scoped.*k.moved << " against " << unscoped.*k.moved;
        EXPECT_FALSE(near(scoped.*k.moved, before.*k.moved)) << k.what;
        before = scoped;
    }
    // Scopes in a row, a change between them and no call outside a scope: the second scope sees it.
    const Values last = inScope();
    structure.generation(left, 1, 1) *= 3;
    const Values afterRate = inScope();
    EXPECT_FALSE(near(afterRate.generation, last.generation)) << "generation rate, scopes in a row";
    // A scope that compares the rates' inputs with their copies afresh, then the change.
    const Values kept = inScope();
    cd.intrinsicDensity(left, 1, 1) *= 1e3;
    const Values afterDensity = inScope();
    EXPECT_FALSE(near(afterDensity.recombination, kept.recombination))
        << "intrinsic density, scopes in a row";
}

// The bar between contacts at equal biases with a density floor of 1e12 cm^-3, far above its hole density
// ni^2 / n: the floor lifts the holes in the rates' coefficients only, so nothing recombines, the levels
// stay at 0 and no current flows.
TEST(Currents, EquilibriumBelowTheDensityFloorDoesNotRecombine) {
    const double h = 100, L = 10000;
    Drift bar0(bar(L + 2 * h, h,
                   layer(0, L + 2 * h, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0, 0,
                   "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
                   "currents { minimum_density = 1e12 recombination_model { SRH = yes Auger = yes "
                   "radiative = yes } }"));
    ASSERT_FALSE(bar0.result.stopped) << bar0.result.out;
    bar0.neutralDensities();
    const int centre = bar0.points() / 2;
    const Currents& c = *bar0.currents;
    const double p = bar0.density->holeDensity(centre, 1, 1) * bar0.d->global.invBoxVol(centre, 1, 1);
    EXPECT_GT(c.minimumDensity, 1e6 * p);
    const auto r = bar0.solve();
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    for (int i = 1; i <= bar0.points(); ++i) {
        for (int k = 0; k <= 3; ++k)
            EXPECT_EQ(c.recombination(i, 1, 1, k), 0.0) << i << " " << k;
        EXPECT_EQ(c.fermiElectrons(i, 1, 1), 0.0) << i;
        EXPECT_EQ(c.fermiHoles(i, 1, 1), 0.0) << i;
    }
    for (int i = 1; i < bar0.points(); ++i)
        EXPECT_EQ(c.currentElectrons(1, i, 1, 1) + c.currentHoles(1, i, 1, 1), 0.0) << i;
}

// The same bar 400 nm wide in two dimensions: the iterative solve of the continuity equations gives the
// same current density in every cell, and the contacts carry it times the width.
TEST(Currents, OhmsLawInTwoDimensions) {
    const double h = 100, L = 10000, width = 400;
    const std::string text = bar(
        L + 2 * h, h, layer(0, L + 2 * h, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0, 0.1,
        "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
        "currents { minimum_density = 1e-6 linear_solver { abs_accuracy = 1e-14 } }");
    Drift ohm(widened(text, width, 100));
    ASSERT_FALSE(ohm.result.stopped) << ohm.result.out;
    ASSERT_EQ(ohm.d->global.nDim, 2);
    ohm.neutralDensities();
    const auto r = ohm.solve();
    ASSERT_FALSE(r.stopped) << r.text << r.out;
    const Currents& c = *ohm.currents;
    const int centre = ohm.points() / 2;
    const double n = ohm.density->electronDensity(centre, 3, 1) * ohm.d->global.invBoxVol(centre, 3, 1);
    const double J = Units::e * c.mobilityElectrons(centre, 2, 1) * n * 0.1 / (L * Units::nm);
    for (int y = 1; y <= 4; ++y) {
        EXPECT_NEAR(std::abs(c.currentElectrons(1, centre, y, 1)) / J, 1.0, 0.01) << y;
        EXPECT_NEAR(c.currentElectrons(2, centre, y, 1) / J, 0.0, 1e-6) << y;
    }
    ohm.contacts->calcContactCurrents(ohm.density->electronDensity, ohm.density->holeDensity,
                                      c.mobilityElectrons, c.mobilityHoles, c.fermiElectrons, c.fermiHoles,
                                      c.minimumDensity, ohm.d->grid);
    const auto& k = ohm.contacts->contacts;
    EXPECT_NEAR(std::abs(k[0]->electronCurrent + k[0]->holeCurrent) / (J * width), 1.0, 0.01);
    EXPECT_NEAR((k[0]->electronCurrent + k[1]->electronCurrent) / (J * width), 0.0, 1e-4);
}

// A 10 um bar 100 nm wide of 10 nm cells at 0.1 V, whose conjugate gradients stop once their iterate moves
// by less than the default accuracy: the corrections of the levels that each contact sees carry the
// contacts' currents to those of the equations solved to 1e-14, within 2 % of the correction, and no sum of
// a carrier's residual magnitudes lies below what its corrections carry; correction solves cut short of their
// target report it. Along x in one dimension the solves are direct and nothing is corrected.
TEST(Currents, LevelCorrectionsCarryTheCurrentsToTheSolvedEquations) {
    const double h = 10, L = 10000, width = 100;
    const std::string text =
        bar(L, h, layer(0, L, SILICON + " doping { constant { name = P conc = 1e16 } }"), 0.1, 0,
            "impurities { donor { name = P degeneracy = 2 energy = 0.045 } }\n"
            "currents { minimum_density = 1e-6 linear_solver { iterations = 100000 } }");
    Drift bar2(widened(text, width, h));
    ASSERT_FALSE(bar2.result.stopped) << bar2.result.out;
    bar2.neutralDensities();
    ASSERT_FALSE(bar2.solve().stopped);
    Currents& c = *bar2.currents;
    Contacts& k = *bar2.contacts;
    const auto contactCurrents = [&](auto&& levels) {
        std::vector<const Array<double>*> e, p;
        for (int contact = 0; contact < 2; ++contact) {
            e.push_back(&levels(0, contact));
            p.push_back(&levels(1, contact));
        }
        k.calcContactCurrents(bar2.density->electronDensity, bar2.density->holeDensity, c.mobilityElectrons,
                              c.mobilityHoles, e, p, c.minimumDensity, bar2.d->grid);
        return std::vector<double>{k.contacts[0]->electronCurrent, k.contacts[1]->electronCurrent};
    };
    const auto seen = [&](int carrier, int contact) -> const Array<double>& {
        return c.levelsSeenBy(carrier, contact);
    };
    const auto correction = [&](int carrier, int contact) -> const Array<double>& {
        return c.levelCorrectionSeenBy(carrier, contact);
    };
    const std::vector<double> loose = contactCurrents(seen);
    Currents::LevelResiduals residuals;
    ASSERT_TRUE(c.solveLevelCorrections(bar2.d->grid, 0.0, residuals));
    EXPECT_TRUE(residuals.solved[0] && residuals.solved[1]);
    EXPECT_TRUE(residuals.reached[0] && residuals.reached[1]);
    const std::vector<double> corrected = contactCurrents(correction);
    // Held to two iterations, the correction solves stop short of their target and say so.
    const int iterations = c.solverIterations;
    c.solverIterations = 2;
    ASSERT_TRUE(c.solveLevelCorrections(bar2.d->grid, 0.0, residuals));
    EXPECT_FALSE(residuals.reached[0]);
    EXPECT_FALSE(residuals.reached[1]);
    c.solverIterations = iterations;
    c.absAccuracy = 1e-14;
    ASSERT_FALSE(bar2.solve().stopped);
    const std::vector<double> tight = contactCurrents(seen);
    for (int contact = 0; contact < 2; ++contact) {
        const double off = tight[std::size_t(contact)] - loose[std::size_t(contact)];
        EXPECT_GT(std::abs(off), 1e-4 * std::abs(tight[std::size_t(contact)])) << contact;
        EXPECT_NEAR(corrected[std::size_t(contact)], off, 0.02 * std::abs(off)) << contact;
        EXPECT_LE(std::abs(corrected[std::size_t(contact)]), residuals.sum[0]) << contact;
    }

    Drift bar1(text);
    bar1.neutralDensities();
    ASSERT_FALSE(bar1.solve().stopped);
    EXPECT_FALSE(bar1.currents->solveLevelCorrections(bar1.d->grid, 0.0, residuals));
}

TEST(Currents, UnknownCarriersStop) {
    Drift d(bar(20, 1, layer(0, 20, SILICON), 0, 1));
    Array<double> result;
    const struct {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[&] { d.currents->discretize(2, d.d->grid); }, "\nCurrents::discretize():  Unknown carrier type.\n"},
        {[&] { d.currents->discretize(-1); }, "\nCurrents::discretize():  Unknown carrier type.\n"},
        {[&] { d.currents->computeCurrent(result, 2, d.d->grid); },
         "\nCurrents::computeCurrent():  Unknown carrier type.\n"},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_stopping(c.call);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.text, c.text);
    }
}

// The files of a step, and the timing report of the destructor: silent before any solve, four lines after.
TEST(Currents, FilesAndTimingReport) {
    {
        auto quiet = std::make_unique<Drift>(bar(20, 1, layer(0, 20, SILICON), 0, 1));
        const auto r = test_support::run_stopping([&] { quiet.reset(); });
        EXPECT_EQ(r.out.find("Current Solver Time"), std::string::npos) << r.out;
    }
    auto d = std::make_unique<Drift>(bar(20, 1, layer(0, 20, SILICON), 0, 0.2,
                                         "currents { output_currents {} output_fermi_levels {} "
                                         "output_mobilities {} output_recombination {} }"));
    d->fillDensities(1e-5, 1e-9);
    ASSERT_FALSE(d->solve().stopped);
    const auto written = test_support::run_stopping([&] { d->currents->output(d->d->grid); });
    ASSERT_FALSE(written.stopped) << written.text;
    const std::string folder = d->d->global.output.createPath();
    for (const char* name : {"mobility_electron", "mobility_hole", "recombination", "current_electron",
                             "current_hole", "fermi_level_electron", "fermi_level_hole"})
        EXPECT_TRUE(std::filesystem::exists(folder + name + ".dat")) << name;
    // Every timer ran for a few clock ticks of one millisecond.
    static double now = 0;
    const Timer::Clock previous = Timer::setClock([] { return now += 0.001; });
    d->solve();
    const auto r = test_support::run_stopping([&] { d.reset(); });
    Timer::setClock(previous);
    std::size_t at = 0;
    for (const char* label :
         {"Total Current Solver Time: ", "  -  current discretization time: ",
          "  -  mobility and recombination calculation time: ", "  -  current linear solver time: "}) {
        at = r.out.find(label, at);
        EXPECT_NE(at, std::string::npos) << label << r.out;
        if (at == std::string::npos) break;
    }
}
