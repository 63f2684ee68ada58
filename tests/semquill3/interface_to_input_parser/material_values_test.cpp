// Material values at material grid points of database materials: the
// effective density of states against its closed form and the GaAs values,
// band counts and energies of the strain-split bands, the three-band rule of
// the valence band, the dielectric constants (database and imported) with
// their positivity checks, the LO-phonon energy and its device mean.
#include "../model_solid_theory/strained_point_fixture.hpp"

#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/strain_split_bands.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <functional>
#include <limits>

namespace ib2 = sq3::input_block_two;
using test_support::run_captured;

namespace {

// Comparisons with NaN are false, so a check written as "value <= 0" would let it pass. The
// positivity tests use it for this reason.
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

class MaterialValues : public StrainedPointFixture {
  protected:
    // Points of the listed materials, the new band structure built, 300 K.
    void points(const std::vector<std::pair<int, std::string>>& materials,
                const std::vector<int>& point_material) {
        // The points must exist before the band structure is generated from them. The temperature
        // set next enters the effective densities of states.
        make_points(materials, point_material);
        sq3::physical_data::temperaturev = 300;
        // The run is captured so that a stop becomes a test failure that shows its output.
        const auto c = run_captured([] { sq3::mod_new_band_struc::gen_new_band_struc(); });
        ASSERT_FALSE(c.stopped()) << c.out;
    }
    // Records are counted from 1 here. The reference is writable, so a test changes the database
    // itself through it.
    static sq3::type_binary_zb_dflt& record(int r) { return sq3::material_models::binary_zb_dflt[r - 1]; }
};

} // namespace

TEST_F(MaterialValues, EffectiveDensityOfStatesOfTheUnitMassAndOfGaAs) {
    points({{1, "GaAs"}}, {1, 1});
    // 2 (2 pi m0 k_B 300 K / h^2)^(3/2), in m^-3.
    const double unit = 2.5094122252e25;
    // The starting value -7 can not be a result, so an entry that was not written would show.
    std::vector<double> r(3, -7.0);
    // The density is g/2 times |md|^(3/2) times the unit value, with the sign of md kept. The
    // third entry gives 1/2 * 0.25^(3/2) = 0.5 * 0.125, and the negative mass in the second must
    // not turn into a NaN.
    const std::vector<double> g = {2, 2, 1}, md = {1, -1, 0.25};
    ib2::getdos(r, 3, g, md);
    EXPECT_NEAR(r[0] / unit, 1.0, 1e-6);
    EXPECT_NEAR(r[1] / unit, -1.0, 1e-6);
    EXPECT_NEAR(r[2] / unit, 0.5 * 0.125, 1e-6);
    std::vector<double> untouched(2, -7.0);
    // With a count of zero the output must stay as it was.
    ib2::getdos(untouched, 0, g, md);
    EXPECT_EQ(untouched, std::vector<double>(2, -7.0));

    int n = 0;
    std::vector<double> cb(5, 9.0), vb(5, 9.0);
    // The number of bands is returned in n, and the entries of the vector beyond it are set to
    // zero, which cb[3] shows.
    ib2::density_of_state_cond(1, n, cb);
    ASSERT_EQ(n, 3);
    // The factor 1e-6 converts from m^-3 to cm^-3. The value follows from 2.5094e19 * 0.067^1.5 =
    // 4.352e17.
    EXPECT_NEAR(cb[0] * 1e-6, 4.352e17, 0.001e17); // Gamma, m = 0.067
    EXPECT_EQ(cb[3], 0.0);
    // Unlike the conduction band call, the band count goes in here. Point 2 is the same GaAs as
    // point 1.
    ib2::density_of_state_val(2, 3, vb);
    EXPECT_NEAR((vb[0] + vb[1]) * 1e-6, 5.867e18, 0.001e18); // heavy + light holes
    EXPECT_EQ(vb[4], 0.0);
    // Doubling the temperature scales every value by 2^(3/2).
    sq3::physical_data::temperaturev = 600;
    std::vector<double> hot(5);
    ib2::density_of_state_cond(1, n, hot);
    // The masses do not change with this temperature setting, so the ratio is 2^1.5 = 2.828 to
    // rounding.
    EXPECT_NEAR(hot[0] / cb[0], std::pow(2.0, 1.5), 1e-12);

    // The count passed in has to agree with the three valence bands of the material. The buffer of
    // five is large enough, so the count alone causes this stop.
    const auto mismatch = run_captured([&] { ib2::density_of_state_val(1, 2, vb); });
    EXPECT_EQ(mismatch.message, "Error density_of_state_val: Internal error.");
    std::vector<double> two(2);
    // Here the count is right but the buffer holds two entries, and the routine must stop instead
    // of writing past its end.
    const auto shorter = run_captured([&] { ib2::density_of_state_val(1, 3, two); });
    EXPECT_EQ(shorter.message, "Error density_of_state_val: Number of bands out of range.");
    const auto non_parab = run_captured([&] { ib2::non_parab_cond(1, n, two); });
    EXPECT_EQ(non_parab.message, "error non_parab_cond: number of bands out of range");
}

TEST_F(MaterialValues, BandEnergiesAndCountsOfThePoint) {
    points({{1, "GaAs"}, {3, "GaN"}}, {1, 2});
    int max_cb = 0, max_vb = 0;
    // The maximum runs over the points of the grid, so a caller can size one buffer for all of
    // them.
    ib2::get_maxval_bands(max_cb, max_vb);
    EXPECT_EQ(max_vb, 3);
    EXPECT_EQ(max_cb, std::max(sq3::cb_num_new_bands(1), sq3::cb_num_new_bands(2)));
    int n = 0;
    // One entry more than the largest band count, so the last one lies beyond the bands of either
    // point and must come back as zero instead of 5.
    std::vector<double> e(static_cast<std::size_t>(max_cb) + 1, 5.0);
    ib2::conduction_band(1, n, e);
    ASSERT_EQ(n, 3);
    // Bands are numbered from 1 in the query and stored from index 0.
    for (int b = 1; b <= n; ++b)
        EXPECT_DOUBLE_EQ(e[static_cast<std::size_t>(b - 1)], sq3::cb_new_energy(1, b));
    EXPECT_EQ(e.back(), 0.0);
    std::vector<double> v(4, 5.0);
    ib2::valence_band(1, n, v);
    ASSERT_EQ(n, 3);
    // Unstrained GaAs: heavy and light holes at E_v + Delta/3, split-off 2 Delta/3 lower.
    EXPECT_NEAR(v[0], -0.9136666667 + 0.341 / 3, 1e-9);
    EXPECT_NEAR(v[1], v[0], 1e-12);
    EXPECT_NEAR(v[2], -0.9136666667 - 2 * 0.341 / 3, 1e-9);
    EXPECT_EQ(v[3], 0.0);
    int nv = 0;
    std::vector<double> alpha(3, 1.0);
    // The valence bands get a non-parabolicity of zero, which has to overwrite the ones in the
    // buffer.
    ib2::non_parab_val(1, nv, alpha);
    EXPECT_EQ(nv, 3);
    EXPECT_EQ(alpha, std::vector<double>(3, 0.0));
}

TEST_F(MaterialValues, AMaterialWithTwoValenceBandsStops) {
    points({{1, "GaAs"}}, {1});
    // Changed after points() has built the band structure, so the stop that is checked comes from
    // valence_band itself.
    record(1).valence_bands = 2;
    int n = 0;
    std::vector<double> v(3);
    const auto r = run_captured([&] { ib2::valence_band(1, n, v); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message,
              "Error valence_band: Usually three valence bands are expected (heavy, light, split-off hole).");
}

TEST_F(MaterialValues, PointNumbersOutsideTheMaterialGridStop) {
    // Three points make 1 to 3 the valid range. Numbers 0 and 4 must stop, and 3 must pass, which
    // shows that the upper bound is inclusive.
    points({{1, "GaAs"}}, {1, 1, 1});
    int n = 0;
    std::vector<double> v(3);
    // The lambdas share n and v by reference. Three entries in v are enough for GaAs, so a stop
    // can not come from the size of the buffer.
    const std::vector<std::pair<std::function<void(int)>, std::string>> calls = {
        {[&](int i) { ib2::valence_band(i, n, v); }, "Error valence_band: Number of point out of range."},
        {[&](int i) { ib2::conduction_band(i, n, v); },
         "Error conduction_band: Number of point out of range."},
        {[&](int i) { ib2::lo_phononenergy_at_gridpoint(i); },
         "Error LO_PhononEnergy_at_GridPoint: Number of point out of range."},
        {[&](int i) { ib2::dielectric_epsilon_optic(i); },
         "Error dielectric_epsilon_optic: Number of point out of range."},
        {[&](int i) { ib2::epsilon_material(i); }, "Error epsilon_material: Number of point out of range."},
        {[&](int i) { ib2::epsilon_materialv(i); }, "Error epsilon_material: Number of point out of range."},
        {[&](int i) { ib2::density_of_state_val(i, 3, v); },
         "Error density_of_state_val: Number of point out of range."},
        {[&](int i) { ib2::non_parab_val(i, n, v); }, "Error non_parab_val: Number of point out of range."},
    };
    for (const auto& [call, message] : calls) {
        for (int i : {0, 4})
            EXPECT_EQ(run_captured([&] { call(i); }).message, message) << "point " << i;
        EXPECT_FALSE(run_captured([&] { call(3); }).stopped()) << message;
    }
}

TEST_F(MaterialValues, DielectricConstantsAndPhononEnergyMustBePositive) {
    points({{1, "GaAs"}, {1, "AlAs"}}, {1, 1, 1, 2});
    EXPECT_NEAR(ib2::epsilon_material(1), 12.9, 1e-12);
    EXPECT_NEAR(ib2::dielectric_epsilon_optic(4), 8.16, 1e-12);
    record(1).lo_phonon_energy_value = 0.036;
    record(2).lo_phonon_energy_value = 0.030;
    // The mean is taken over the points, not over the materials: (3 * 0.036 + 0.030) / 4 = 0.0345,
    // whereas the mean of the two materials would be 0.033.
    EXPECT_NEAR(ib2::average_lo_phononenergy(), 0.0345, 1e-12);

    // "out" is the expected start of the printed text and "message" the text of the stop. A stop
    // uses one of the two, and the other stays empty.
    struct bad_value {
        std::function<void()> set;
        std::function<void()> call;
        std::string out, message;
    };
    const auto eps = [] { ib2::epsilon_material(1); };
    const std::string eps_line =
        "Error epsilon_material: epsilon must be positive (static dielectric constant).\n";
    // The cases cover zero, a negative component and NaN. In the last one the average stops with
    // the message of the single-point query, as it takes its values from there.
    const bad_value cases[] = {
        {[] {
             record(1).static_dielectric_constants = {0, 0, 0};
         },
         eps, eps_line, ""},
        // A NaN is caught by the material's mean already.
        {[] {
             record(1).static_dielectric_constants = {not_a_number, 12, 12};
         },
         eps, " Error aver_st_dielc: the product", ""},
        {[] {
             record(1).static_dielectric_constants = {12, 12, -1};
         },
         [] { ib2::epsilon_materialv(1); },
         "Error epsilon_materialV: epsilonV must be positive (static dielectric constant).\n", ""},
        {[] { record(1).optical_dielectric_constant = 0; }, [] { ib2::dielectric_epsilon_optic(1); }, "",
         "Error dielectric_epsilon_optic: epsilon must be positive (optical dielectric constant)."},
        {[] { record(1).optical_dielectric_constant = not_a_number; },
         [] { ib2::dielectric_epsilon_optic(1); }, "",
         "Error dielectric_epsilon_optic: epsilon must be positive (optical dielectric constant)."},
        {[] { record(1).lo_phonon_energy_value = not_a_number; },
         [] { ib2::lo_phononenergy_at_gridpoint(2); }, "",
         "Error LO_PhononEnergy_at_GridPoint: LO phonon energy must be positive."},
        {[] { record(1).lo_phonon_energy_value = 0; }, [] { ib2::average_lo_phononenergy(); }, "",
         "Error LO_PhononEnergy_at_GridPoint: LO phonon energy must be positive."},
    };
    for (const auto& c : cases) {
        // The record is saved as a whole and put back after the call, so the bad value of one case
        // does not reach the next.
        const auto saved = record(1);
        c.set();
        const auto r = run_captured(c.call);
        EXPECT_EQ(r.status, 1) << c.out << c.message;
        // This comparison is exact also for an empty text: a stop that printed its reason must not
        // carry a message as well.
        EXPECT_EQ(r.message, c.message);
        // Only the beginning is compared, since more output may follow. An empty expectation
        // matches any output.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        record(1) = saved;
    }
}

TEST_F(MaterialValues, ImportedStaticConstants) {
    points({{1, "GaAs"}}, {1, 1});
    namespace imp = sq3::mod_import_data;
    // With this switch on, the constants come from the imported array and no longer from the GaAs
    // record.
    imp::import_staticepsilon_datal = true;
    // Fills the array from a flat list, three components per point: component 1 of point 2 is
    // v[3].
    const auto constants = [](std::array<double, 6> v) {
        imp::staticepsilon_datam.allocate({2, 3});
        for (int p = 1; p <= 2; ++p)
            for (int c = 1; c <= 3; ++c)
                imp::staticepsilon_datam(p, c) = v[static_cast<std::size_t>(3 * (p - 1) + c - 1)];
    };
    constants({10, 12, 14, 10, 0, 14});
    // The scalar is the geometric mean, the cube root of 10 * 12 * 14 = 1680. The arithmetic mean
    // would be 12.
    EXPECT_NEAR(ib2::epsilon_material(1), 11.8878439055, 1e-9);
    EXPECT_EQ(ib2::epsilon_materialv(1), (std::array<double, 3>{10, 12, 14}));
    // A constant that is not positive is not replaced by 1: the run stops.
    const std::string lines =
        " Error epsilon_materialV: epsilonV must be positive (static dielectric constant).\n"
        "              ==> Setting epsilonV to 1 (default).\n";
    // The scalar and the vector query must give identical output, both in the name of the vector
    // routine.
    for (const auto& call : std::vector<std::function<void()>>{[] { ib2::epsilon_material(2); },
                                                               [] { ib2::epsilon_materialv(2); }}) {
        const auto r = run_captured(call);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, lines);
    }
    // Two negative components leave the product at +1680, so the geometric mean alone looks valid.
    // The stop shows that the components are checked one by one.
    constants({10, 12, 14, -10, -12, 14});
    EXPECT_TRUE(run_captured([] { ib2::epsilon_material(2); }).stopped());
}
