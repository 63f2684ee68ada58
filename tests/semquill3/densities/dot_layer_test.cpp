// Quantum-dot layers: the level density against its limits (a deep level is
// full, a level at the Fermi level half full) and its derivative against a
// central difference; the cluster map; the reader of
// "$quantum-dot-layer-density" with its conversions and located stops.
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/mod_special_densities1d.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "../input_parser/current_cluster/current_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace sd = sq3::mod_special_densities1d;
namespace cs = sq3::mod_calc_special_dens1d;

// Multiplying by q turns eV into J, the unit of the level energies and widths here; dividing a
// returned charge density by q gives a number density.
constexpr double q = 1.602176634e-19;
constexpr double kt = 1.380649e-23 * 300.0;

// The single electron level lies 1 eV below the band edge, so the edge passed to dens() decides
// where the level stands against the Fermi level.
class DotLayerDensity : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_physical_constants::electron_charge = -q;
        sd::dot_layer d;
        d.sheet_dens = 1e15;  // 1e11 cm^-2
        d.sheet_width = 5e-9; // 5 nm
        d.cb_num_eigenvalues = 1;
        d.cb_eigenvaluesv = {-1.0 * q};
        // The width is stored as a standard deviation: a full width at half maximum of 10 meV
        // divided by 2 sqrt(2 ln 2) = 2.3548 gives about 4.25 meV.
        d.cb_widthv = {0.01 * q / 2.3548200450309493};
        d.cb_degeneracyv = {2};
        d.vb_num_eigenvalues = 0;
        sd::dotlayerv = {d};
        // The layer count is kept apart from the vector, so a test that resizes dotlayerv has to
        // set both.
        sd::num_dot_layer_dens = 1;
    }
    void TearDown() override { sq3::run_state::reset_all(); }
    // Both energies are in J. With deriv = 0 the result is a charge density, with deriv = 1 its
    // derivative with respect to the potential.
    static double dens(const char* c, double e_c, double e_f, int deriv = 0) {
        return cs::special_density(c, 1, e_c, 1.0 / kt, e_f, deriv);
    }
};

TEST_F(DotLayerDensity, DeepAndHalfFullLevels) {
    // 1 eV below the edge, the Fermi level at the edge: every level full,
    // 2 sheet / width = 0.4e18 cm^-3.
    const double full = 2.0 * 1e15 / 5e-9;
    // The level is 1 eV / 0.02585 eV, about 39 kT, below the Fermi level, so its empty fraction is
    // near 1e-17 and the tolerance only has to cover the integration.
    EXPECT_NEAR(dens("el", 0.0, 0.0) / q, full, 1e-6 * full);
    EXPECT_NEAR(full * 1e-6, 0.4e18, 1e6);
    // The Fermi level on the level: half of it (the Gaussian is symmetric
    // about F, and so is 1 - occupation), within the integrator's tolerance.
    EXPECT_NEAR(dens("el", 0.0, -1.0 * q) / q, full / 2, 1e-5 * full);
    // No hole levels: no holes.
    EXPECT_EQ(dens("hl", 0.0, 0.0), 0.0);
    // Holes occupy the level when the Fermi level lies far below it.
    sd::dotlayerv[0].vb_num_eigenvalues = 1;
    // This hole level sits on the edge at 0 eV, about 39 kT above the Fermi level at -1 eV.
    // Degeneracy 1 gives 1e15 / 5e-9 = 2e23 m^-3, half the electron value above.
    sd::dotlayerv[0].vb_eigenvaluesv = {0.0};
    sd::dotlayerv[0].vb_widthv = {0.01 * q};
    sd::dotlayerv[0].vb_degeneracyv = {1};
    EXPECT_NEAR(dens("hl", 0.0, -1.0 * q) / q, 1e15 / 5e-9, 1e-6 * 1e15 / 5e-9);
}

TEST_F(DotLayerDensity, DerivativeFollowsTheLevel) {
    // Near the Fermi level the occupation changes; the potential lowers the
    // edge by |q| dphi: the derivative is q^2 dn/dphi.
    const double e_c = 0.99 * q, e_f = 0.0, dphi = 1e-5;
    // With the edge at 0.99 eV the level stands at -0.01 eV, about 0.4 kT below the Fermi level. A
    // higher potential lowers the edge, so the term with e_c - q * dphi is the upper point of the
    // difference.
    const double numeric = (dens("el", e_c - q * dphi, e_f) - dens("el", e_c + q * dphi, e_f)) / (2 * dphi);
    EXPECT_NEAR(dens("el", e_c, e_f, 1), numeric, 1e-4 * std::abs(numeric));
    EXPECT_GT(numeric, 0.0);
}

TEST_F(DotLayerDensity, ClustersMapToTheirFirstActiveLayer) {
    sq3::gitter::num_qr_regions = 3;
    sd::dotlayerv.assign(3, {});
    sd::num_dot_layer_dens = 3;
    for (std::size_t k = 0; k < 3; ++k) {
        // All three layers claim cluster 2, but the first is inactive, so layers 2 and 3 compete
        // and the lower number must win.
        sd::dotlayerv[k].quantum_region = 2;
        sd::dotlayerv[k].model_active = k > 0;
    }
    cs::init_dens_to_quantreg();
    // The map is indexed by cluster and holds layer numbers counted from 1, with 0 for a cluster
    // that has no active layer.
    EXPECT_EQ(sd::dotlayernum_to_quclusterv, (std::vector<int>{0, 2, 0}));
    cs::deallocatedotlayer();
    EXPECT_TRUE(sd::dotlayernum_to_quclusterv.empty());
    // After the map is emptied the lookup must still answer, with 0 for no layer.
    EXPECT_EQ(sd::dot_layer_of_cluster(2), 0);
}

// Set 1 is for electrons and set 2 for holes, which is what cb-set-number = 1 and vb-set-number =
// 2 in the layer text rely on.
std::string blocks(const std::string& layers) {
    return "$quantum-bound-states\n"
           " set-number = 1 quantum-region = 1 num-schroedinger-equation = 1 charge = el"
           " x-left = 1d0 x-right = 2d0 threshold = 0.5d0\n"
           " set-number = 2 quantum-region = 1 num-schroedinger-equation = 1 charge = hl"
           " x-left = 1d0 x-right = 2d0 threshold = 0.5d0\n"
           "$end_quantum-bound-states\n"
           "$quantum-dot-layer-density\n" +
           layers + "\n$end_quantum-dot-layer-density\n";
}
// A valid entry that the fault cases alter by exact text, so changing a specifier or its spacing
// here means changing the matching search strings too.
const std::string layer =
    " density-number = 1 quantum-region = 1 sheet-density = 1d11 sheet-width = 5d0 model-active = yes"
    " use-bound-states = no cb-set-number = 1 cb-number-of-eigenvalues = 2 cb-eigenvalues = -0.1d0 -0.05d0"
    " cb-width-eigenvalues = 0.01d0 0.02d0 cb-degeneracy-eigenvalues = 2 4 cb-occupy-levels = 0 0"
    " vb-set-number = 2 vb-number-of-eigenvalues = 1 vb-eigenvalues = 0.1d0 vb-width-eigenvalues = 0.01d0"
    " vb-degeneracy-eigenvalues = 2 vb-occupy-levels = -1";

class DotLayerInput : public CurrentTest {
  protected:
    // The bound-state sets are read before the layers, which refer to them by number. The lambda's
    // settings matter to the checks: one quantum region makes region 2 a fault, and l0 = 1e-9
    // makes lengths nanometres.
    outcome read(const std::string& extra) {
        sq3::run_state::reset_all();
        return run_current(current_device(50, extra).text(), [] {
            sq3::gitter::num_qr_regions = 1;
            sq3::mod_input_scaling::l0 = 1e-9;
            sq3::mod_physical_constants::electron_charge = -q;
            sq3::mod_read_bound_states::read_bound_states();
            sq3::mod_get_special_densities::get_special_densities_input();
        });
    }
};

TEST_F(DotLayerInput, LayerAndItsConversions) {
    const outcome r = read(blocks(layer));
    ASSERT_FALSE(r.stopped) << r.out;
    ASSERT_EQ(sd::num_dot_layer_dens, 1);
    const sd::dot_layer& d = sd::dotlayerv[0];
    EXPECT_EQ(d.quantum_region, 1);
    // 1e11 cm^-2 times 1e4 is 1e15 m^-2.
    EXPECT_DOUBLE_EQ(d.sheet_dens, 1e15);
    EXPECT_DOUBLE_EQ(d.sheet_width, 5e-9);
    EXPECT_TRUE(d.model_active);
    EXPECT_FALSE(d.use_sg_states);
    ASSERT_EQ(d.cb_eigenvaluesv.size(), 2u);
    EXPECT_DOUBLE_EQ(d.cb_eigenvaluesv[1], -0.05 * q);
    // Input widths are full widths at half maximum in eV, so 0.02 becomes 0.02 * q / 2.3548 J, a
    // standard deviation of about 8.5 meV.
    EXPECT_DOUBLE_EQ(d.cb_widthv[1], 0.02 * q / 2.3548200450309493);
    EXPECT_EQ(d.cb_degeneracyv, (std::vector<int>{2, 4}));
    EXPECT_EQ(d.vb_occupyv, (std::vector<int>{-1}));
    // Without entries no layer and no bound-state sets are needed.
    const outcome none = read("");
    ASSERT_FALSE(none.stopped) << none.out;
    EXPECT_EQ(sd::num_dot_layer_dens, 0);
}

TEST_F(DotLayerInput, FaultsStopWithTheirPlace) {
    // Only the first match in a copy of the layer is replaced. A search text that is absent makes
    // std::string::replace throw std::out_of_range, so a stale case fails instead of testing the
    // valid layer.
    const auto with = [](const std::string& from, const std::string& to) {
        std::string s = layer;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // Each case departs from the valid layer in one place, so the expected message can be tied to
    // that change.
    const struct {
        std::string what, layers;
        std::vector<std::string> lines;
    } rows[] = {
        {"list longer than its count",
         with("vb-eigenvalues = 0.1d0", "vb-eigenvalues = 0.1d0 0.2d0 0.3d0"),
         {" number of entries must be equal to 'vb-number-of-eigenvalues'  "}},
        {"occupation outside -1 .. 1",
         with("cb-occupy-levels = 0 0", "cb-occupy-levels = 0 2"),
         {" VALUE must be -1,0,1 nothing else!"}},
        {"electron levels on a hole set",
         with("cb-set-number = 1", "cb-set-number = 2"),
         {" specified set of bound states has wrong charge!", " specifier: 'cb-set-number'"}},
        {"set beyond the sets",
         with("vb-set-number = 2", "vb-set-number = 3"),
         {" specified set of bound states does not exist!", " specifier: 'vb-set-number'"}},
        {"missing cluster",
         with("quantum-region = 1", "quantum-region = 2"),
         {" quantum region does not exist:            2"}},
        {"level without width",
         with("cb-width-eigenvalues = 0.01d0 0.02d0", "cb-width-eigenvalues = 0.01d0 0d0"),
         {" level width must be above 0:   0.0000000000000000"}},
        {"layer numbers out of order",
         with("density-number = 1", "density-number = 2"),
         {" rate numbers have to be ordered from 1 .. n"}},
        {"missing list",
         with("vb-degeneracy-eigenvalues = 2", ""),
         {" missing specifier for 'vb-degeneracy-eigenvalues' "}},
    };
    for (const auto& row : rows) {
        const outcome r = read(blocks(row.layers));
        EXPECT_TRUE(r.stopped) << row.what;
        expect_lines_in_order(r.out, row.lines, row.what);
    }
    // A layer needs bound-state sets.
    const outcome r = read("$quantum-dot-layer-density\n" + layer + "\n$end_quantum-dot-layer-density\n");
    EXPECT_TRUE(r.stopped);
    expect_lines_in_order(r.out, {" A set of bound states has to be specified in input"}, "no sets");
    // A wrong flag is reported and leaves it false.
    const outcome flag = read(blocks(with("model-active = yes", "model-active = maybe")));
    // Unlike the faults above, a bad flag does not stop the run, so the layer can be inspected
    // afterwards.
    ASSERT_FALSE(flag.stopped) << flag.out;
    expect_lines_in_order(flag.out, {" wrong input for :", " input should be either 'yes' or 'no' !"},
                          "flag");
    EXPECT_FALSE(sd::dotlayerv[0].model_active);
}

} // namespace
