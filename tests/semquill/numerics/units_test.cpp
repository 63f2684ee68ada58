// The unit constants carry the rounding of their defining expressions: checks against values computed
// independently from the SI definitions, exact where the table gives the exact double.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/units.hpp"

namespace U = semquill::Units;

// Two tables of unit constants drive these tests. The first is compared bit for bit and the second
// within a relative tolerance chosen for each row. Every row carries a name that is printed on
// failure, and a failing row does not keep the later ones from being checked.
TEST(Units, ExactValuesOfTheDefiningChain) {
    const struct {
        const char* name;
        double value, expected;
    } cases[] = {
        {"eV", U::eV, 1.0},
        {"e", U::e, 1.0},
        {"m0", U::m0, 1.0},
        {"m", U::m, 999999999.9999999},
        {"nm", U::nm, 0.9999999999999999},
        {"pm", U::pm, 0.0009999999999999998},
        {"1/s", 1 / U::s, 2.3844558677248278e-15},
        {"fs", U::fs, 0.41938289298437226},
        {"Ry", U::Ry, 13.605692299999998},
        {"C", U::C, U::J},
        {"W", U::W, U::A},
        {"F", U::F, U::C},
        {"Ohm", U::Ohm, 1 / U::A},
    };
    // Exact equality is deliberate: m is 999999999.9999999 and not 1e9, so regrouping the factors
    // of a defining expression can change the last bit and fail a row.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.name;
    }
}

TEST(Units, DerivedConstantsAgreeWithTheirPhysicalValues) {
    const struct {
        const char* name;
        double value, expected, relTol;
    } cases[] = {
        {"kB*300 K (eV)", U::kB * 300, 0.025852, 5e-6},
        {"hbar^2/2m0 (eV A^2)", U::hbar2_2m0 / (U::Angstrom * U::Angstrom), 3.80998, 5e-6},
        {"hbar^2/2m0 (eV nm^2)", U::hbar2_2m0, 0.038099818295848714, 1e-14},
        {"cm", U::cm, 1e7, 1e-15},
        {"cm3", U::cm3, 1e21, 1e-15},
        {"GPa", U::GPa, 6.24150947960772, 1e-13},
        {"T", U::T, 4.1938289298437e-4, 1e-13},
        {"A", U::A, 14882.603902, 1e-10},
        {"eps0", U::eps0, 0.055263497194, 1e-10},
        {"c", U::c, 714.84188558, 1e-10},
        {"muB (eV per tesla)", U::muB * U::T, 5.78838e-5, 1e-5},
        {"e/eps0", U::e_eps0, 18.095126997, 1e-10},
    };
    for (const auto& c : cases) {
        // The tolerance scales with the expected value: kB*300 may be off by 5e-6 * 0.025852,
        // about 1.3e-7, while cm3 may be off by 1e6.
        EXPECT_NEAR(c.value, c.expected, c.relTol * std::fabs(c.expected)) << c.name;
    }
}
