// Doping and generation profiles of a structure region: the value they give a cell, the Gaussian cell
// average that keeps the peak and the dose, the species a profile applies to, and the stops of profiles
// that cannot be built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bound_group.hpp"
#include "input/contacts_in.hpp"
#include "input/impurities_in.hpp"
#include "input/region_profiles.hpp"
#include "numerics/units.hpp"

using semquill::Point3;
using semquill::RegionG;
using sq_test::bindGroup;
namespace Units = semquill::Units;

namespace {

const double perCm3 = 1 / Units::cm3;
const double ratePerCm3 = 1 / (Units::cm3 * Units::s);
const double pi = std::acos(-1.0);
const Point3 tiny{1e-4, 1e-4, 1e-4};

// The sum over a grid of n^dimension cells of width h centred on the origin of the value times the cell
// volume: the number of impurities the profile puts into the grid.
double integrate(const RegionG::DopingG& doping, int dimension, int n, double h) {
    Point3 w{1, 1, 1};
    for (int a = 0; a < dimension; ++a)
        w[static_cast<std::size_t>(a)] = h;
    const int ny = dimension > 1 ? n : 1, nz = dimension > 2 ? n : 1;
    const auto centre = [&](int i, int count) { return count == 1 ? 0 : (i + 0.5 - count / 2.0) * h; };
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                sum += doping.concentration({centre(i, n), centre(j, ny), centre(k, nz)}, w, 0, 0);
    double volume = 1;
    for (int a = 0; a < dimension; ++a)
        volume *= h;
    return sum * volume;
}

} // namespace

TEST(RegionProfiles, LinearAndConstantValues) {
    const auto doping = bindGroup<RegionG::DopingG>("doping { linear { conc = [1e17, 1e18] x = [0, 100] } }");
    const auto generation =
        bindGroup<RegionG::GenerationG>("generation { linear { rate = [1e20, 2e20] x = [0, 100] } }");
    ASSERT_FALSE(doping.result.stopped || generation.result.stopped)
        << doping.result.out << generation.result.out;
    const struct {
        double x, conc, rate;
    } cases[] = {
        {50, 5.5e17, 1.5e20}, {0, 1e17, 1e20}, {-10, 1e17, 1e20}, {100, 1e18, 2e20}, {150, 1e18, 2e20}};
    for (const auto& c : cases) {
        EXPECT_NEAR(doping->concentration({c.x, 3, -4}, tiny, 0, 0) / perCm3, c.conc, c.conc * 1e-12) << c.x;
        EXPECT_NEAR(generation->rate({c.x, 3, -4}, tiny, 0) / ratePerCm3, c.rate, c.rate * 1e-12) << c.x;
    }
    // Each profile adds to the value it is handed; "remove" discards it.
    const auto added =
        bindGroup<RegionG::DopingG>("doping { constant { conc = 1e18 } constant { conc = 2e17 } }");
    EXPECT_NEAR(added->concentration({0, 0, 0}, tiny, 3, 5e17 * perCm3) / perCm3, 1.7e18, 1e6);
    const auto removed = bindGroup<RegionG::DopingG>("doping { remove {} constant { conc = 2e17 } }");
    EXPECT_NEAR(removed->concentration({0, 0, 0}, tiny, 3, 5e17 * perCm3) / perCm3, 2e17, 1e5);
    const auto generated = bindGroup<RegionG::GenerationG>(
        "generation { constant { rate = 1e21 } remove {} constant { rate = 3 } }");
    EXPECT_NEAR(generated->rate({0, 0, 0}, tiny, 7) / ratePerCm3, 3, 1e-12);
}

// The cell value of a Gaussian is its mean over the cell along each axis with a sigma, so that conc is the
// peak and the sum over the cells of value times volume is the dose, whatever the number of sigmas.
TEST(RegionProfiles, GaussianKeepsPeakAndDose) {
    const double sigma = 10;
    const struct {
        const char* profile;
        int dimension;
        double dose; // internal units
    } cases[] = {
        {"gaussian1D { sigma_x = 10 dose = 1e12 x = 0 }", 1, 1e12 / Units::cm2},
        {"gaussian2D { sigma_x = 10 sigma_y = 10 dose = 1e6 }", 2, 1e6 / Units::cm},
        {"gaussian3D { sigma_x = 10 sigma_y = 10 sigma_z = 10 dose = 1000 }", 3, 1000},
    };
    for (const auto& c : cases) {
        const auto doping = bindGroup<RegionG::DopingG>("doping { " + std::string(c.profile) + " }");
        ASSERT_FALSE(doping.result.stopped) << c.profile << doping.result.out;
        const double peak = c.dose / std::pow(2 * std::sqrt(pi) * sigma, c.dimension);
        const int n = c.dimension == 3 ? 60 : 400;
        const double h = c.dimension == 3 ? 4.0 : 0.6;
        EXPECT_NEAR(integrate(*doping.group, c.dimension, n, h), c.dose, c.dose * 1e-6) << c.profile;
        EXPECT_NEAR(doping->concentration({0, 0, 0}, tiny, 0, 0), peak, peak * 1e-6) << c.profile;
        EXPECT_NEAR(doping->concentration({20, 0, 0}, tiny, 0, 0), peak * std::exp(-1.0), peak * 1e-6)
            << c.profile;
    }
    // No sigma: the peak everywhere; two sigmas: never above the peak.
    const auto flat = bindGroup<RegionG::DopingG>("doping { gaussian3D { conc = 1e18 } }");
    EXPECT_NEAR(flat->concentration({30, -40, 50}, {2, 2, 2}, 0, 0) / perCm3, 1e18, 1e6);
    const auto two =
        bindGroup<RegionG::DopingG>("doping { gaussian2D { conc = 1e18 sigma_x = 5 sigma_z = 5 } }");
    const double centre = two->concentration({0, 0, 0}, {1, 1, 1}, 0, 0) / perCm3;
    EXPECT_LT(centre, 1e18);
    EXPECT_GT(centre, 0.99e18);
    // "conc" wins over "dose"; the dose of a generation profile is read in the unit of the rate.
    const auto both =
        bindGroup<RegionG::DopingG>("doping { gaussian1D { conc = 1e18 dose = 1 sigma_x = 3 } }");
    EXPECT_NEAR(both->concentration({0, 0, 0}, tiny, 0, 0) / perCm3, 1e18, 1e8);
    const auto light =
        bindGroup<RegionG::GenerationG>("generation { gaussian1D { dose = 1e21 sigma_y = 10 y = 5 } }");
    EXPECT_NEAR(light->rate({0, 5, 0}, tiny, 0) / ratePerCm3, 1e21 / (2 * std::sqrt(pi) * 10), 1e21 * 1e-8);
}

TEST(RegionProfiles, SpeciesOfAProfile) {
    const auto impurities = bindGroup<semquill::ImpuritiesIn>(
        "impurities { donor { name = Si degeneracy = 2 energy = 0.006 } acceptor { name = C degeneracy = 4 "
        "energy = 0.026 } charge { name = Q type = positive } }");
    ASSERT_FALSE(impurities.result.stopped) << impurities.result.out;
    const auto doping = bindGroup<RegionG::DopingG>(
        "doping { constant { name = C conc = 1e17 } constant { conc = 1e16 } remove { name = Q } }");
    ASSERT_FALSE(test_support::run_stopping([&] { doping->initIndex(*impurities.group); }).stopped);
    EXPECT_EQ(doping->profiles[0]->speciesNumber, 1);
    EXPECT_EQ(doping->profiles[1]->speciesNumber, -1);
    EXPECT_EQ(doping->profiles[2]->speciesNumber, 2);
    const double start = 1e18 * perCm3;
    const struct {
        int species;
        double conc;
    } cases[] = {{0, 1.01e18}, {1, 1.11e18}, {2, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(doping->concentration({0, 0, 0}, tiny, c.species, start) / perCm3, c.conc, 1e6)
            << c.species;

    const auto wrongCase = bindGroup<RegionG::DopingG>("doping { constant { name = si conc = 1 } }");
    const auto r = test_support::run_stopping([&] { wrongCase->initIndex(*impurities.group); });
    EXPECT_EQ(r.text,
              "ERROR: Unknown impurity 'si' (RegionG::DopingG::DopingTypeG::initIndex)\nThe item 'name' = "
              "si of group 'doping/constant' in input.in, line 1 names no impurity of the section "
              "'impurities'.\n");
    EXPECT_EQ(r.code, -1);
}

TEST(RegionProfiles, ProfilesThatCannotBeBuiltStop) {
    const struct {
        const char* group;
        const char* message;
    } cases[] = {
        // Each names the width that stops it.
        {"doping { gaussian1D { sigma_x = 0 dose = 1 } }",
         "\nERROR: sigma_x, sigma_y, and sigma_z must be positive "
         "(RegionG::DopingG::GaussianG::doPrepare)!\nThe width is item 'sigma_x' = 0 of group "
         "'doping/gaussian1D' in input.in, line 1.\n"},
        {"doping { gaussian3D { sigma_x = 1 sigma_z = -2 dose = 1 } }",
         "\nERROR: sigma_x, sigma_y, and sigma_z must be positive "
         "(RegionG::DopingG::GaussianG::doPrepare)!\nThe width is item 'sigma_z' = -2 of group "
         "'doping/gaussian3D' in input.in, line 1.\n"},
        {"generation { gaussian2D { sigma_y = 0 rate = 1 } }",
         "\nERROR: sigma_x, sigma_y, and sigma_z must be positive "
         "(RegionG::GenerationG::GaussianG::doPrepare)!\nThe width is item 'sigma_y' = 0 of group "
         "'generation/gaussian2D' in input.in, line 1.\n"},
        {"doping { linear { name = Si conc = [1, 2] x = [4, 4] } }",
         "ERROR: Identical starting and ending point in linear doping profile for dopant 'Si'!\n"},
        {"doping { linear { conc = [1, 2] } }",
         "ERROR: Identical starting and ending point in linear doping profile for dopant ''!\n"},
        {"generation { linear { rate = [1, 2] y = [1, 1] } }",
         "ERROR: Identical starting and ending point in linear generation profile!\n"},
        {"doping { constant { name = Si } }", "ERROR: Variable 'conc' is not initialized!\n"},
    };
    for (const auto& c : cases) {
        const std::string text = c.group;
        const auto r = text.rfind("doping", 0) == 0 ? bindGroup<RegionG::DopingG>(text).result
                                                    : bindGroup<RegionG::GenerationG>(text).result;
        EXPECT_TRUE(r.stopped) << c.group;
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.text, c.message) << c.group;
    }
}
