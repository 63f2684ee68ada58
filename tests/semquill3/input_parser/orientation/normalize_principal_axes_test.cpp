// Unit principal axes of the band minima in the parameter records of every
// material kind, and the stops on a zero axis and an unknown kind.
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/orientation/normalize_principal_axes.hpp"

#include "orientation_fixture.hpp"

#include <cmath>

namespace mm = sq3::material_models;
using test_support::run_captured;

namespace {

using axes3 = std::array<std::array<double, 3>, 3>;

// A binary with one conduction band of the given minima, an empty second
// conduction band and one valence band of one minimum.
template <class Binary> Binary binary(const std::vector<axes3>& cb, const axes3& vb) {
    Binary r;
    r.conduction_band_minima.resize(2);
    for (const auto& a : cb)
        r.conduction_band_minima[0].valleys.push_back({{0.5, 0.5, 0.5}, a});
    r.valence_band_minima.resize(1);
    r.valence_band_minima[0].valleys.push_back({{0, 0, 0}, vb});
    return r;
}

const axes3 unnormalised{{{3, 0, 4}, {0, 2, 0}, {-1, 1, 0}}};
const axes3 unit{{{0.6, 0, 0.8}, {0, 1, 0}, {-1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0}}};
const axes3 already_unit{{{1, 0, 0}, {0, 0.6, -0.8}, {0, 0.8, 0.6}}};

void expect_axes(const sq3::binary_record& r, const std::string& what) {
    for (const auto& band : r.conduction_band_minima)
        for (const auto& v : band.valleys) {
            for (std::size_t i = 0; i < 3; ++i)
                expect_row(v.principal_axes[i], unit[i], what + " conduction band");
            EXPECT_EQ(v.k_vector, (std::array<double, 3>{0.5, 0.5, 0.5})) << what;
        }
    for (std::size_t i = 0; i < 3; ++i)
        expect_row(r.valence_band_minima[0].valleys[0].principal_axes[i], already_unit[i],
                   what + " valence band");
}

} // namespace

// Every axis of every minimum of every kind's records becomes a unit vector
// of the same direction and sign; a ternary's end binaries both; a band
// without minima and a material of kind 0 are passed over.
TEST_F(OrientationTest, PrincipalAxesBecomeUnitVectorsInEveryKind) {
    materials({{"GaAs", 1}, {"AlGaAs", 2}, {"GaN", 3}, {"AlGaN", 4}, {"none", 0}});
    mm::material_to_nth_model = {1, 1, 1, 1, 0};
    mm::binary_zb_dflt = {binary<sq3::type_binary_zb_dflt>({unnormalised, unnormalised}, already_unit)};
    mm::ternary_zb_dflt.resize(1);
    mm::ternary_zb_dflt[0].binary_x = binary<sq3::type_binary_zb_dflt>({unnormalised}, already_unit);
    mm::ternary_zb_dflt[0].binary_1mx = binary<sq3::type_binary_zb_dflt>({unnormalised}, already_unit);
    mm::ternary_zb_dflt[0].bow_lattice_co = {1, 2, 3};
    mm::binary_wz_dflt = {binary<sq3::type_binary_wz_dflt>({unnormalised}, already_unit)};
    mm::ternary_wz_dflt.resize(1);
    mm::ternary_wz_dflt[0].binary_x = binary<sq3::type_binary_wz_dflt>({unnormalised}, already_unit);
    mm::ternary_wz_dflt[0].binary_1mx = binary<sq3::type_binary_wz_dflt>({unnormalised}, already_unit);

    const auto r = run_captured(sq3::mod_normalize_principal_axes::normalize_principal_axes);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    expect_axes(mm::binary_zb_dflt[0], "zincblende binary");
    expect_axes(mm::ternary_zb_dflt[0].binary_x, "zincblende binary(x)");
    expect_axes(mm::ternary_zb_dflt[0].binary_1mx, "zincblende binary(1-x)");
    expect_axes(mm::binary_wz_dflt[0], "wurtzite binary");
    expect_axes(mm::ternary_wz_dflt[0].binary_x, "wurtzite binary(x)");
    expect_axes(mm::ternary_wz_dflt[0].binary_1mx, "wurtzite binary(1-x)");
    EXPECT_EQ(mm::ternary_zb_dflt[0].bow_lattice_co, (std::vector<double>{1, 2, 3}));
}

// A zero axis, in whichever band or minimum, and a kind above 4 stop.
TEST_F(OrientationTest, ZeroAxisOrUnknownKindStops) {
    axes3 zero_row = already_unit;
    zero_row[2] = {0, 0, 0};
    for (const bool valence : {false, true}) {
        reset_state();
        materials({{"GaAs", 1}});
        mm::material_to_nth_model = {1};
        mm::binary_zb_dflt = {valence
                                  ? binary<sq3::type_binary_zb_dflt>({already_unit}, zero_row)
                                  : binary<sq3::type_binary_zb_dflt>({already_unit, zero_row}, already_unit)};
        const auto r = run_captured(sq3::mod_normalize_principal_axes::normalize_principal_axes);
        EXPECT_EQ(r.status, 1) << valence;
        EXPECT_EQ(r.message, "Error normalize_principal_axes: Division by zero.");
    }
    reset_state();
    materials({{"GaAs", 5}});
    mm::material_to_nth_model = {1};
    const auto r = run_captured(sq3::mod_normalize_principal_axes::normalize_principal_axes);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"ERROR in SUBROUTINE normalize_principal_axes",
                                                      "Material type number 5 not implemented yet."}));
}
