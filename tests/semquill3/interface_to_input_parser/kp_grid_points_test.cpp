// The k.p sets at material grid points, on a one-dimensional grid of two
// points whose materials come from the shipped database.
#include "../input_parser/band_parameters/band_fixture.hpp"

#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/mod_grid_planes.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"

#include <cmath>

namespace kp = sq3::input_kp_parameters;
namespace cn = sq3::control_numeric;
using test_support::run_captured;

namespace {

// Point 1 is GaAs, point 2 GaN, at 300 K with the Varshni law on.
class KpGridPoints : public BandFixture {
  protected:
    // The two maps send point 1 to cluster 1 to material 1, and point 2 to cluster 2 to material
    // 2, so a routine called with point i works on the i-th loaded material. The database and the
    // constants come first because the expected values in the tests are built from both.
    void SetUp() override {
        BandFixture::SetUp();
        load_database({{1, "GaAs"}, {3, "GaN"}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // constants that were not read.
        ASSERT_FALSE(run_captured([] { sq3::read_constants_and_scaling(); }).stopped());
        sq3::module_common_masks::domain_dimension = 1;
        sq3::module_common_grid_conversion::grid_size = {2};
        sq3::mod_grid_planes::grid_planes = {sq3::grid_type{{0.0, 1.0}}};
        sq3::define_geometry::n_material_points = 2;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 2};
        sq3::module_cluster_to_material::cluster_to_material = {1, 2};
        // The band edges depend on this switch and on the temperature: the GaAs gap of 1.4224821
        // eV expected below is the 300 K value.
        cn::varshniparametersonl = true;
        sq3::mod_global_parameters::lattice_temp = 300;
    }
    // Factor between the dimensionless k^2 parameters of the database and the values the routines
    // return. It also links the Kane quantities through E_P = P^2 / h().
    static double h() { return sq3::derived_constants::h2b2m_evaa2; }
};

} // namespace

TEST_F(KpGridPoints, DatabaseValuesAndRescaledS) {
    const auto& eight = sq3::material_models::binary_zb_dflt[0].kp8x8_parameters;
    auto r = kp::get_8x8_kp_zb_parameters(1);
    // The scaling of the k^2 terms is hbar^2/2m0 in eV Angstrom^2 with the shipped factors.
    EXPECT_NEAR(r.l, eight[0] * h(), 1e-9);
    // The database keeps N as one entry, while the routine returns it in two parts. N- takes the
    // value of entry 1 and N+ the remainder, so their sum gives entry 2 again.
    EXPECT_NEAR(r.nplus, (eight[2] - eight[1]) * h(), 1e-9);
    EXPECT_NEAR(r.nminus, eight[1] * h(), 1e-9);
    // The Kane entry is read as an energy E_P here, hence the square root. The end of this test
    // switches to the other reading.
    EXPECT_NEAR(r.p, std::sqrt(eight[4] * h()), 1e-12);
    EXPECT_EQ(r.s, eight[5]);
    // e_v is the mean of the three valence bands and the band top lies Delta/3 above it, so a
    // third of the spin-orbit splitting 0.341 has to come off to get the gap.
    EXPECT_NEAR(r.e_c - r.e_v - 0.341 / 3, 1.4224821, 1e-6);

    cn::kp_8x8_rescale_s_to_one = true;
    r = kp::get_8x8_kp_zb_parameters(1);
    EXPECT_EQ(r.s, 1.0);
    const double e_g = 1.4224821, e_p = r.p * r.p / h();
    // With S fixed at 1 the Kane energy alone must reproduce the electron mass in 1/m = S + E_P/3
    // (2/E_g + 1/(E_g + Delta)). For m = 0.067 this is 3 * 13.925 / 1.9731 = 21.173 eV.
    EXPECT_NEAR(e_p, 3 * (1 / 0.067 - 1) / (2 / e_g + 1 / (e_g + 0.341)), 1e-5);
    EXPECT_NEAR(e_p, 21.173, 1e-3);
    // The reverse direction: S = 1 and the fitted E_P must lead back to the mass that went in.
    EXPECT_NEAR(kp::get_electronmass_zb(1, e_g, e_p, 0.341), 0.067, 1e-6);
    EXPECT_NEAR(r.m, -3.86 * h(), 1e-9); // M' = M of the 6-band set
    // The Kane query obeys the same flag, so it must return the fitted energy and agree with the P
    // of the 8-band set.
    const auto k = kp::getkanematrixelemente_p(1);
    EXPECT_EQ(k.lattice_typec, "zb");
    EXPECT_NEAR(k.e_p1, e_p, 1e-9);

    // Rescaling has to be off before the raw entries are compared, because it replaces the Kane
    // values by ones fitted to the mass.
    cn::kp_8x8_rescale_s_to_one = false;
    cn::momentummatrixelement_ev_l = false; // the Kane entry read as P
    EXPECT_EQ(kp::get_6x6_kp_zb_parameters(1).p, eight[4]);
    const auto w = kp::get_8x8_kp_wz_parameters(2);
    EXPECT_EQ(w.p1, 16.265);
    // The entry is a P now, so an energy is obtained as P^2 / h(), the inverse of the square root
    // used above.
    EXPECT_NEAR(kp::getkanematrixelemente_p(2).e_p2, 17.292 * 17.292 / h(), 1e-9);
    EXPECT_EQ(kp::getcrystaltype(2), "wz");
}

TEST_F(KpGridPoints, Stops) {
    // The output is compared line by line, so the padding of the integers belongs to the expected
    // text.
    const std::vector<std::string> range = {
        " Error get_8x8_kp_zb_parameters: material grid point 'i' out of range.",
        " 'i' must be larger than 1, and must not be larger than 'n_material_points'.",
        "  i                 =            0", "  n_material_points =            2"};
    // Points 0 and 3 are the nearest numbers outside the valid range 1 to 2.
    auto c = run_captured([] { kp::get_8x8_kp_zb_parameters(0); });
    EXPECT_EQ(lines(c.out), range);
    c = run_captured([] { kp::get_8x8_kp_zb_parameters(3); });
    EXPECT_TRUE(contains(c.out, "  i                 =            3")) << c.out;

    struct row {
        std::function<void()> setup;
        std::function<void()> call;
        std::string message; // the stop's text, or a line printed before a plain stop
    };
    // A reference into the database, not a copy: the setups below change the very record that the
    // routines read.
    auto& gaas = sq3::material_models::binary_zb_dflt[0];
    // Each row makes one condition false and leaves the rest intact. The mass row changes one of
    // the three Gamma masses by 1e-7, which must already count as not spherical.
    const std::vector<row> rows = {
        {[] { cn::kp_8x8_rescale_s_to_one = cn::kp_8x8_rescale_s_to_zero = true; },
         [] { kp::get_8x8_kp_zb_parameters(1); },
         "Error get_8x8_kp_zb_parameters: kp_8x8_rescale_S_to_ONE and kp_8x8_rescale_S_to_ZERO cannot be "
         "both true."},
        {[] { cn::kp_8x8_rescale_s_to_one = cn::kp_8x8_rescale_s_to_zero = true; },
         [] { kp::get_8x8_kp_wz_parameters(2); },
         "Error get_8x8_kp_wz_parameters: kp_8x8_rescale_S_to_ONE and kp_8x8_rescale_S_to_ZERO cannot be "
         "both true."},
        {[&] { gaas.conduction_band_masses[2] = 0.0670001; }, [] { kp::get_8x8_kp_zb_parameters(1); },
         "Error get_8x8_kp_zb_parameters: conduction-band-masses for Gamma not spherical."},
        {[] { cn::kp_8x8from6x6paramsl = cn::luttinger8x8kpl = true; },
         [] { kp::get_8x8_kp_zb_parameters(1); },
         " Error get_8x8_kp_zb_parameters: Both kp_8x8from6x6paramsL and Luttinger8x8kpL are .TRUE."},
        {[] {}, [] { kp::get_6x6_kp_zb_parameters(2); },
         " Error get_6x6_kp_zb_parameters: material grid point           2 (material GaN) is not zincblende"},
        {[&] {
             // One conduction band with two masses: the band is left without its third mass.
             gaas.conduction_bands = 1;
             gaas.conduction_band_masses = {0.067, 0.067};
         },
         [] { kp::get_8x8_kp_zb_parameters(1); },
         " Error get_8x8_kp_zb_parameters: material grid point           1 (material GaAs): conduction band "
         "1 has"},
        {[] {}, [] { sq3::alloy(26, 1, std::vector<double>{0.0}); }, " For function no. 25 >onion<"},
    };
    // The setup runs outside the capture and its changes are global, so each pass puts back the
    // flags and the GaAs record. Otherwise a later row could stop on the condition of an earlier
    // one.
    for (const auto& r : rows) {
        const bool from6 = cn::kp_8x8from6x6paramsl, l8 = cn::luttinger8x8kpl;
        const auto saved = gaas;
        r.setup();
        const auto got = run_captured(r.call);
        EXPECT_EQ(got.status, 1) << r.message;
        // Some stops carry their text in the message, others print it and then stop plainly.
        // Either place is accepted.
        EXPECT_TRUE(got.message == r.message || contains(got.out, r.message)) << r.message << "\n"
                                                                              << got.message << got.out;
        cn::kp_8x8_rescale_s_to_one = cn::kp_8x8_rescale_s_to_zero = false;
        cn::kp_8x8from6x6paramsl = from6;
        cn::luttinger8x8kpl = l8;
        gaas = saved;
    }
    // kp_8x8from6x6paramsl with luttinger8x8kpl leaves the 6-band routine alone.
    cn::kp_8x8from6x6paramsl = cn::luttinger8x8kpl = true;
    // The same pair of flags stopped the 8-band routine in the table above.
    EXPECT_FALSE(run_captured([] { kp::get_6x6_kp_zb_parameters(1); }).stopped());
    // Function 0 with no parameters is valid and gives a single zero.
    EXPECT_EQ(sq3::alloy(0, 0, std::vector<double>{0.5}), std::vector<double>{0.0});
}

TEST_F(KpGridPoints, LatticeTypeOfAQuantumCluster) {
    namespace g = sq3::gitter;
    // Cluster 1 holds the GaAs point alone. Cluster 2 lists the GaN point first and the GaAs point
    // second, so it mixes two lattice types.
    g::num_qr_regions = 2;
    g::map_qr_halvardv.allocate({2});
    g::map_qr_halvardv(1).number_of_points = 1;
    g::map_qr_halvardv(1).halvard_grid_points.allocate({1}, 1);
    g::map_qr_halvardv(2).number_of_points = 2;
    g::map_qr_halvardv(2).halvard_grid_points.allocate({2});
    g::map_qr_halvardv(2).halvard_grid_points(1) = 2;
    g::map_qr_halvardv(2).halvard_grid_points(2) = 1;
    EXPECT_EQ(kp::get_kp_lattice_type(1), "zb");
    // The first member fixes the type as wz, and the GaAs point with model 1 then contradicts it.
    // This is why the report shows both values together.
    const auto c = run_captured([] { kp::get_kp_lattice_type(2); });
    EXPECT_EQ(lines(c.out),
              (std::vector<std::string>{
                  " Error get_kp_lattice_type: Within k.p region only zincblende or wurtzite allowed.",
                  " n        =            2", " model    =            1", " latticeC = wz"}));
    // Two clusters are set up, so 3 is the first number past the end.
    EXPECT_EQ(run_captured([] { kp::get_kp_lattice_type(3); }).message,
              "Error get_kp_lattice_type: num_qc out of range.");
}

TEST_F(KpGridPoints, FlagsChooseTheSets) {
    // Luttinger set with kappa: L = -g1 - 4 g2 - 1, N- = 3 kappa - 3 g3 + 1 (GaAs 6.98, 2.06, 2.93, 1.2).
    cn::luttingerparametersl = cn::luttinger_kappal = true;
    auto z = kp::get_6x6_kp_zb_parameters(1);
    // For GaAs the dimensionless values are L = -6.98 - 8.24 - 1 = -16.22 and N- = 3.6 - 8.79 + 1
    // = -4.19, both then scaled by h().
    EXPECT_NEAR(z.l, (-6.98 - 4 * 2.06 - 1) * h(), 1e-9);
    EXPECT_NEAR(z.nminus, (3 * 1.2 - 3 * 2.93 + 1) * h(), 1e-9);
    EXPECT_NEAR(z.delta_so, 0.341, 1e-12);
    // The Luttinger flags must be cleared before the wurtzite part, which expects sets built from
    // the 6-band database entries.
    cn::luttingerparametersl = cn::luttinger_kappal = false;

    // Wurtzite S rescaled to 1: each Kane energy reproduces the mass of its
    // direction, and L1' is rebuilt from the 6-band set with E_P1.
    cn::kp_8x8_rescale_s_to_one = true;
    const auto w = kp::get_8x8_kp_wz_parameters(2);
    EXPECT_EQ(w.s1, 1.0);
    EXPECT_EQ(w.s2, 1.0);
    const auto& six = sq3::material_models::binary_wz_dflt[0].kp6x6_parameters;
    // The three splittings follow the six band parameters in the same database vector, at
    // positions 6 to 8.
    const double d1 = six[6], d2 = six[7], d3 = six[8];
    // The fit of the Kane energies refers to this gap, so the checks must derive it from the
    // returned band edges together with the splittings.
    const double e_g = kp::get_band_gap_wz(w.e_c, w.e_v, d1, d2, d3);
    const double e_p1 = w.p1 * w.p1 / h(), e_p2 = w.p2 * w.p2 / h();
    // The leading argument is S = 1. P1 belongs to the direction parallel to the c axis and P2 to
    // the perpendicular one, and each is tested against its own mass of 0.2.
    EXPECT_NEAR(kp::get_electronmass_wz(1, e_g, e_p1, d1, d2, d3, "parallel"), 0.2, 1e-9);
    EXPECT_NEAR(kp::get_electronmass_wz(1, e_g, e_p2, d1, d2, d3, "perpendicular"), 0.2, 1e-9);
    const double l1 = six[1] + six[3] + six[4] - 1;
    // The 8-band model treats the coupling to the conduction band explicitly, so its share
    // E_P1/E_g is added back to the 6-band value. E_P1 must be the rescaled one, not the database
    // entry.
    EXPECT_NEAR(w.l1, (l1 + e_p1 / e_g) * h(), 1e-9);
    EXPECT_NEAR(w.delta1, d1, 1e-12);
}
