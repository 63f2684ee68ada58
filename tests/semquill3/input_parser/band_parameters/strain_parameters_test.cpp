// Deformation potentials, elastic constants with their stability checks, the
// spontaneous polarization and the valley counts of the bulk bands.
#include "band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"
#include "input_parser/piezo_pyro_electricity/sp_polar.hpp"

#include <cmath>
#include <limits>

using test_support::run_captured;

namespace {

// The tests feed hand-built records, and in one case the whole database, to the functions that
// read strain-related values by material number. They check how ternaries mix their two binaries,
// which messages end the run for unknown model kinds, and when elastic constants count as stable.
// Values are compared in crystal axes, except for the polarization, which is also turned into
// simulation axes.
class StrainParameters : public BandFixture {};

// The absolute potentials vary by argument; the other lists are fixed, so two binaries built here
// differ only where a test changes them. That lets a bowing act alone: with -4.8 or 9 at both
// ends, the deviation at x = 0.5 comes from the bowing term.
sq3::type_binary_zb_dflt strained_zb(double av, std::vector<double> acb) {
    auto r = zb_binary();
    r.absolute_deformation_potential_vb = av;
    r.absolute_deformation_potentials_cbs = std::move(acb);
    r.uniax_vb_deformation_potentials = {-2.0, -4.8};
    r.uniax_cb_deformation_potentials = {0, 0, 9};
    r.elastic_constants_values = {122, 57, 60};
    r.number_of_minima_of_cband = {1, 4, 3};
    r.number_of_minima_of_vband = {1, 1, 1};
    return r;
}

} // namespace

TEST_F(StrainParameters, TernariesBowEveryList) {
    auto a = strained_zb(1.0, {-7, -6, -5});
    auto b = strained_zb(3.0, {-9, -8, -7});
    b.elastic_constants_values = {100, 40, 50};
    // Band 2 has 2 minima here and 4 in the other binary, so the 4 expected from the ternary below
    // can only come from binary(x).
    b.number_of_minima_of_cband = {1, 2, 2};
    auto t = zb_ternary(a, b);
    t.bow_abs_defpot_vb = 0.4;
    t.bow_abs_defpot_cbs = {1, 0, 0};
    t.bow_uniax_vb_defpots = {0, 0.8};
    t.bow_uniax_cb_defpots = {0, 0, 4};
    t.bow_elastic_constants = {8, 0, 0};
    const int bin = add(1, a);
    const int ter = add(2, t);
    EXPECT_EQ(sq3::abs_defpot_cbs(bin, {}), (std::vector<double>{-7, -6, -5}));
    EXPECT_EQ(sq3::uniax_vb_defpots(bin, {}), (std::vector<double>{-2.0, -4.8}));
    struct row {
        double x;
        double av, acb1, d, xi3, c11;
    };
    // x = 1: binary(x); x = 0: binary(1-x); x = 0.5: mean minus a quarter of the bowing.
    for (const row& r : {row{1, 1, -7, -4.8, 9, 122}, row{0, 3, -9, -4.8, 9, 100},
                         row{0.5, 2 - 0.1, -8 - 0.25, -4.8 - 0.2, 9 - 1, 111 - 2}}) {
        EXPECT_NEAR(sq3::abs_defpot_vb(ter, {r.x}), r.av, 1e-12) << r.x;
        EXPECT_NEAR(sq3::abs_defpot_cbs(ter, {r.x})[0], r.acb1, 1e-12) << r.x;
        EXPECT_NEAR(sq3::uniax_vb_defpots(ter, {r.x})[1], r.d, 1e-12) << r.x;
        EXPECT_NEAR(sq3::uniax_cb_defpots(ter, {r.x})[2], r.xi3, 1e-12) << r.x;
        EXPECT_NEAR(sq3::elastic_constants(ter, {r.x})[0], r.c11, 1e-12) << r.x;
    }
    // The valley count of a ternary is binary(x)'s at every content.
    EXPECT_EQ(sq3::num_cb_min(ter, 2), 4);
    EXPECT_EQ(sq3::num_cb_min(bin, 3), 3);
    EXPECT_EQ(sq3::num_vb_min(bin, 1), 1);

    // One bowing value cannot serve three potentials. The length mismatch has to end the run with
    // a message naming the function, not read past the short list.
    t.bow_uniax_cb_defpots = {0};
    const int short_bow = add(2, t);
    const auto c = run_captured([&] { sq3::uniax_cb_defpots(short_bow, {0.5}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(contains(c.out, "uniax_cb_defpots")) << c.out;
}

TEST_F(StrainParameters, UnknownModelKinds) {
    // Model kind 5 is one that these functions do not implement; each has to stop the run instead
    // of returning a value.
    const int odd = add_unknown(5);
    const std::string rule = "!--------------------------------------------------------------!";
    struct row {
        std::function<void()> call;
        std::string title, message;
    };
    // The titles and messages differ in their full stops and apostrophes (Can`t against Can't).
    // The comparison is exact, so they must be kept as the functions print them.
    const std::vector<row> rows = {
        {[&] { sq3::abs_defpot_cbs(odd, {}); }, "abs_defpot_cbs.",
         "Can`t use material model - not implemented yet."},
        {[&] { sq3::abs_defpot_vb(odd, {}); }, "abs_defpot_vb.",
         "Can`t use material model - not implemented yet."},
        {[&] { sq3::uniax_cb_defpots(odd, {}); }, "uniax_cb_defpots",
         "Can`t use material model - not implemented yet"},
        {[&] { sq3::uniax_vb_defpots(odd, {}); }, "uniax_vb_defpots",
         "Can`t use material model - not implemented yet"},
        {[&] { sq3::elastic_constants(odd, {}); }, "elastic_constants",
         "Can`t use material model - not implemented yet"},
        {[&] { sq3::sp_polar(odd, {}); }, "sp_polar", "Can`t use material model - not implemented yet."},
        {[&] { sq3::num_cb_min(odd, 1); }, "num_cb_min.", "Can't use material model - not implemented yet."},
        {[&] { sq3::num_vb_min(odd, 1); }, "num_vb_min.", "Can't use material model - not implemented yet."},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_EQ(c.status, 1);
        std::string title = "! Got troubles in FUNCTION " + r.title;
        // The box is 64 characters wide: the title is padded with blanks to 63, and the closing
        // mark takes the last column. A longer title would be cut here.
        title.resize(63, ' ');
        EXPECT_EQ(lines(c.out), (std::vector<std::string>{rule, title + "!", rule, "", " " + r.message}))
            << c.out;
    }
    // This function words its message differently and prints the model number on a second line, so
    // it does not fit the table above.
    const auto c = run_captured([&] { sq3::sp_polar_xyz(odd, {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_TRUE(contains(c.out, "! Got troubles in FUNCTION sp_polar_xyz")) << c.out;
    EXPECT_TRUE(contains(c.out, " Unknown material model number - not implemented yet.\n No. =            5"))
        << c.out;
}

TEST_F(StrainParameters, ElasticStability) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        std::vector<double> c;
        std::vector<std::string> failed; // the conditions printed, in order; empty: passes
    };
    const std::string sum = " Error CheckElasticConstants: It must hold: c11 + 2 c12 > 0.";
    const std::string hex = " Error CheckElasticConstants: It must hold: ( c11 + c12 ) c33 > 2 c13^2.";
    const std::string c44 = " Error CheckElasticConstants: It must hold: c44 > 0.";
    const std::string c12 = " Error CheckElasticConstants: It must hold: c11 > |c12|.";
    // Three values are checked as cubic and five as hexagonal constants; all zeros pass as not
    // given. For instance 100 + 2 (-60) = -20 breaks the sum rule, and (390 + 145) 398 = 212930 is
    // less than 2 * 400^2 = 320000, while c13 = 106 gives only 22472. A comparison with NaN is
    // false, so a condition must be tested as "does not hold" for NaN to be caught.
    const std::vector<row> rows = {
        {{0, 0, 0}, {}},
        {{0, 0, 0, 0, 0}, {}},
        {{122.1, 56.6, 60}, {}},
        {{100, -60, 50}, {sum}},
        {{100, 120, 50}, {c12}},
        {{100, 40, 0}, {c44}},
        {{390, 145, 106, 398, 105}, {}},
        {{390, 145, 400, 398, 105}, {hex}},
        {{1, 2, 3, 4}, {}}, // no check applies to four values
        // A NaN must not slip through as a stable constant.
        {{nan, 50, 60}, {sum, c12}},
        {{100, 40, nan}, {c44}},
        {{390, 145, nan, 398, 105}, {hex}},
    };
    for (const auto& r : rows) {
        const auto c = run_captured([&] { sq3::checkelasticconstants(1, r.c); });
        // An assertion that stops the test, because the checks below only make sense if the run
        // ended exactly when a condition was expected to fail.
        ASSERT_EQ(c.stopped(), !r.failed.empty()) << c.out;
        if (r.failed.empty()) continue;
        EXPECT_EQ(c.status, 1);
        auto got = lines(c.out);
        // Every broken condition is printed before the run ends, as the NaN row with two shows.
        // Three further lines follow here; they are counted but not compared.
        ASSERT_EQ(got.size(), r.failed.size() + 3) << c.out;
        got.resize(r.failed.size());
        EXPECT_EQ(got, r.failed);
    }
}

TEST_F(StrainParameters, FailedCheckNamesTheMaterial) {
    auto a = strained_zb(1, {-7, -7, -7});
    // c11 + 2 c12 = 100 - 120 = -20, so reading the constants is enough to trigger the check; the
    // test does not call it directly.
    a.elastic_constants_values = {100, -60, 50};
    const int n = add(1, a, "Soft");
    const auto c = run_captured([&] { sq3::elastic_constants(n, {}); });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(lines(c.out),
              (std::vector<std::string>{" Error CheckElasticConstants: It must hold: c11 + 2 c12 > 0.",
                                        " elastic constants = [ 100 -60 50 ] [GPa]",
                                        " material number   =            1", " material name     = Soft",
                                        " The elastic constants stand at:",
                                        " elastic-constants of binary-type B1.000000: no entry of "
                                        "$binary-zb-default in the input or the database gives it"}));
}

TEST_F(StrainParameters, DatabaseEntries) {
    const auto& all = database_materials();
    // The materials are numbered in list order from 1, so material n is all[n - 1]. The fixed
    // numbers 18 and 21 below depend on that order.
    load_database(all);
    for (int n = 1; n <= static_cast<int>(all.size()); ++n) {
        // Model kinds 1 and 2 are zincblende binary and ternary; from 3 on they are wurtzite.
        const bool wz = all[n - 1].first >= 3;
        // The two pure ends and a mixture, since a ternary's bowing could push constants out of
        // the stable range even where both binaries are stable.
        for (double x : {0.0, 0.3, 1.0}) {
            const auto c = run_captured([&] { sq3::elastic_constants(n, {x}); });
            EXPECT_FALSE(c.stopped()) << all[n - 1].second << " x = " << x << "\n" << c.out;
            const auto p = sq3::sp_polar(n, {x});
            if (!wz) {
                // Zincblende must give exact zeros, not merely small numbers.
                EXPECT_EQ(p, (std::array<double, 3>{0, 0, 0})) << all[n - 1].second;
            }
            EXPECT_EQ(sq3::uniax_vb_defpots(n, {x}).size(), wz ? 6u : 2u) << all[n - 1].second;
        }
    }
    EXPECT_EQ(sq3::elastic_constants(18, {}), (std::vector<double>{390, 145, 106, 398, 105}));
    EXPECT_EQ(sq3::sp_polar(18, {}), (std::array<double, 3>{0, 0, -0.034}));
    EXPECT_EQ(sq3::abs_defpot_vb(1, {}), 1.16);

    // Polarization in simulation axes: the crystal c axis turned onto simulation x.
    auto& info = sq3::module_type_material_info::material_info[17];
    // The third column is (1, 0, 0), so the crystal vector (0, 0, -0.034) becomes (-0.034, 0, 0).
    info.transform_cxyz_to_xyz = {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
    const auto px = sq3::sp_polar_xyz(18, {});
    EXPECT_NEAR(px[0], -0.034, 1e-15);
    EXPECT_NEAR(px[2], 0, 1e-15);

    // The switch overrides the material data for binary and ternary alike. It is set last because
    // the checks above need the real -0.034.
    sq3::control_numeric::pyroconstantszerol = true;
    EXPECT_EQ(sq3::sp_polar(18, {}), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(sq3::sp_polar(21, {0.3}), (std::array<double, 3>{0, 0, 0}));
}
