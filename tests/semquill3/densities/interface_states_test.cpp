// The interface states on the grid and their charge: the flattening of the
// interface-state input into entries, the charge of traps, fixed charges
// and electrolyte surface sites at the multiple point of a small 1D grid
// (values against the formulas, derivatives against finite differences),
// and the faces a state applies to in 2D and 3D.
#include "densities/add_interface_states.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"

#include "bio/electrolyte_data.hpp"
#include "common/run_state.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace ist = sq3::interfacestates;
namespace pd = sq3::physical_data;
namespace gi = sq3::gitter;
namespace idn = sq3::mod_interfacedensity;

constexpr double q = 1.602176634e-19;
constexpr double kt = 1.380649e-23 * 300.0;
constexpr double ec_ev = 1.5;
// e/cm^2 to C/m^2.
constexpr double to_si = q * 1e4;

// One entry of the flattened table.
struct entry {
    // Densities are in e/cm^2 and signed for fixed charges. The trailing defaults let a trap or
    // fixed charge be written without the electrolyte values k1, k2, c and ph.
    std::string type;
    std::array<int, 2> materials{1, 2};
    double ns = 0.0;
    double et = 0.0; // trap: eV below the band edge
    int g = 1;
    double k1 = 0.0, k2 = 0.0, c = 0.0, ph = 0.0;
};

// Tests install a table of states, place the Fermi level if a trap needs it, and read the charge
// at the single interface node through sigma().
class InterfaceCharge : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // Four cells of 1 nm, materials 1 1 2 2: one multiple point at 2 nm.
        grid_test::mesh({{grid_test::even_planes(4)}, {1, 1, 2, 2}});
        sq3::mod_physical_constants::electron_charge = -q;
        pd::betav = 1.0 / kt;
        // The number of unknowns is known only once the mesh is built, so the band edge, Fermi
        // level and potential arrays are sized after it.
        const int n = gi::lengvecv;
        pd::num_cond_bandsv.allocate({n}, 1);
        pd::e_cm.allocate({1, n}, ec_ev * q);
        sq3::fermi_level::fermi_nv.allocate({n}, 0.0);
        phi.assign(static_cast<std::size_t>(n), 0.0);
        sq3::mod_params_electrolyte::params_electrolyte.resize(1);
        // sigma() reads one column of results, so the fixture insists on exactly one multiple
        // point before taking its address.
        ASSERT_EQ(gi::num_mult_points, 1);
        // This is the unknown number, counted from 1, of the interface node's address in the grid.
        // It indexes fermi_nv directly but needs 1 subtracted for the std::vector phi.
        first = gi::addressm(gi::coord_mult_pointsm(1, 1), 1, 1);
    }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Replaces the entries.
    void install(const std::vector<entry>& entries) {
        // The table is a set of parallel vectors in which position k describes state k. All of
        // them are cleared and refilled together; one left out would shift its values against the
        // others.
        for (auto* v : {&ist::density_interface_statev, &ist::energy_interface_statev, &ist::ads_constv,
                        &ist::diss_constv, &ist::conc_ionsv, &ist::ph_valuev})
            v->clear();
        for (auto* v : {&ist::num_energy_levelsv, &ist::level_degeneraciesv, &ist::relevant_bandedgev})
            v->clear();
        ist::pos_interface_statesv.clear();
        ist::state_typev.clear();
        ist::num_interface_states = static_cast<int>(entries.size());
        for (const auto& e : entries) {
            ist::pos_interface_statesv.push_back(e.materials);
            ist::state_typev.push_back(e.type);
            ist::density_interface_statev.push_back(e.ns);
            // Each entry has one energy level, and band edge 1 is the conduction edge set up
            // above, from which the trap depth is measured downwards.
            ist::num_energy_levelsv.push_back(1);
            ist::energy_interface_statev.push_back(e.et);
            ist::level_degeneraciesv.push_back(e.g);
            ist::relevant_bandedgev.push_back(1);
            ist::ads_constv.push_back(e.k1);
            ist::diss_constv.push_back(e.k2);
            ist::conc_ionsv.push_back(e.c);
            ist::ph_valuev.push_back(e.ph);
        }
    }
    // sigma of the multiple point in C/m^2 (mode 0) or its derivative.
    double sigma(int mode, double potential) {
        // Only the potential at the first address changes between calls, and it is overwritten
        // each time, so the two sides of a finite difference do not affect each other.
        phi[static_cast<std::size_t>(first - 1)] = potential;
        // The start value -7 is one no test expects, so a result that interfacedensity leaves
        // unwritten shows up as a failure.
        sq3::array2<double> s({1, 1}, -7.0);
        idn::interfacedensity(phi, mode, s);
        return s(1, 1);
    }

    std::vector<double> phi;
    int first = 0;
};

} // namespace

// No table is installed, so the state count is what reset_all() leaves. The result must still be
// written as 0 over the -7 that sigma() puts there.
TEST_F(InterfaceCharge, NoStatesGiveZeroInBothModes) {
    for (int mode : {0, 1})
        EXPECT_EQ(sigma(mode, 0.3), 0.0);
}

TEST_F(InterfaceCharge, TrapAtItsLevelIsHalfFull) {
    // Fermi level on the level E_T = Ec - Et: occupancy 1 / (1 + g).
    for (int g : {1, 2}) {
        SCOPED_TRACE(g);
        install({{"trap", {1, 2}, 1e12, 0.4, g}});
        // At 1.5 - 0.4 = 1.1 eV the exponential in the occupancy is 1. For 1e12 states that leaves
        // 5e11 e/cm^2 with g = 1 and about 3.33e11 with g = 2.
        sq3::fermi_level::fermi_nv(first) = (ec_ev - 0.4) * q;
        EXPECT_NEAR(sigma(0, 0.0), 1e12 / (1.0 + g) * to_si, 1e-12 * to_si * 1e12);
    }
}

TEST_F(InterfaceCharge, TrapAndFixedChargeAddOnlyTheTrapHasADerivative) {
    // The gas state has by far the largest density, 5e14, yet must add nothing; the sum is 5e11 -
    // 3e11 = 2e11 e/cm^2, about 3.2e-4 C/m^2.
    install({{"trap", {1, 2}, 1e12, 0.4, 1}, {"fixed-charge", {1, 2}, -3e11}, {"gas", {1, 2}, 5e14}});
    sq3::fermi_level::fermi_nv(first) = (ec_ev - 0.4) * q;
    EXPECT_NEAR(sigma(0, 0.0), (0.5e12 - 3e11) * to_si, 1e-9);
    // The derivative of the trap charge against a central difference.
    for (double p : {-0.05, 0.0, 0.03}) {
        SCOPED_TRACE(p);
        // A step of 1e-6 V is tiny against kT/q, about 0.026 V, so the central difference is
        // accurate enough for the relative tolerance. The fixed charge cancels in it.
        const double h = 1e-6;
        const double fd = (sigma(0, p + h) - sigma(0, p - h)) / (2 * h);
        EXPECT_NEAR(sigma(1, p), fd, 1e-6 * std::abs(fd));
    }
}

TEST_F(InterfaceCharge, OneDimensionalStatesApplyInTheirMaterialOrderOnly) {
    install({{"fixed-charge", {2, 1}, 1e11}});
    EXPECT_EQ(sigma(0, 0.0), 0.0);
    // Along the grid material 1 comes before material 2. Swapping the pair in place leaves the
    // rest of the entry alone, so the order by itself turns the charge on.
    ist::pos_interface_statesv[0] = {1, 2};
    EXPECT_NEAR(sigma(0, 0.0), 1e11 * to_si, 1e-15);
}

// At pH 7, cs and ep are both 1e-7 and cancel. At pH 4, cs = 1e-4 and ep = 1e-14 / 1e-4 = 1e-10,
// so the ratio is 9.99999e-5 / 1.001001e-4 = 0.998999.
TEST_F(InterfaceCharge, SiteBindingAgainstTheModel) {
    struct sb_case {
        double ph;
        double expected; // sigma / Ns at psi = 0
    };
    // K1 = K2 = 1e-7: cs = c, ep = K1 K2 / c, sigma = Ns (cs - ep) / (cs + K1 + ep).
    const sb_case cases[] = {{7.0, 0.0}, {4.0, 0.998999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ph);
        // The concentration is computed from the pH because interfacedensity stops when the two
        // disagree.
        install({{"electrolyte", {1, 2}, 1e14, 0, 1, 1e-7, 1e-7, std::pow(10.0, -c.ph), c.ph}});
        EXPECT_NEAR(sigma(0, 0.0) / (1e14 * to_si), c.expected, 1e-6);
        for (double p : {-0.1, 0.0, 0.05}) {
            const double h = 1e-6;
            const double fd = (sigma(0, p + h) - sigma(0, p - h)) / (2 * h);
            EXPECT_NEAR(sigma(1, p), fd, 1e-6 * std::abs(fd)) << p;
        }
    }
}

TEST_F(InterfaceCharge, SiteBindingChecksPhAgainstTheConcentration) {
    // A concentration of 1.1e-7 corresponds to pH 6.96 rather than 7.0, a mismatch that must
    // already be refused.
    install({{"electrolyte", {1, 2}, 1e14, 0, 1, 1e-7, 1e-7, 1.1e-7, 7.0}});
    const auto r = grid_test::run_stopping([&] { sigma(0, 0.0); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(grid_test::has_line(
        r.out, "Error InterfaceDensity: pH value is inconsistent to concentration of relevant ions."))
        << r.out;
    // Zero sites carry no charge.
    ist::conc_ionsv[0] = 1e-7;
    // The concentration matches the pH again, so the check passes and the zero comes from the
    // density. At 0.2 V the surface is also away from its neutral point, where sigma would vanish
    // for any density.
    ist::density_interface_statev[0] = 0.0;
    EXPECT_EQ(sigma(0, 0.2), 0.0);
    EXPECT_EQ(sigma(1, 0.2), 0.0);
}

TEST_F(InterfaceCharge, AverageOverAnElectrolyteWithoutUnknownsIsZero) {
    // Starting from -1 shows that the call returned a value; a mean over no unknowns has to be 0,
    // and a NaN from 0 / 0 would fail the comparison.
    double average = -1.0;
    const auto r = grid_test::run_stopping([&] { average = idn::avereragepoissonboltzmannpot(1); });
    EXPECT_FALSE(r.did_stop) << r.out;
    EXPECT_EQ(average, 0.0);
}

// In 2D the materials are those of the four quadrants around the point. Faces 1 and 3 part
// quadrants 1|2 and 3|4, faces 2 and 4 part 1|3 and 2|4. With only quadrant 4 of material 2, faces
// 3 and 4 are the ones between unlike materials.
TEST(InterfaceFaces, FacesBetweenTheTwoMaterials) {
    struct face_case {
        const char* what;
        int dim;
        char kind;
        std::vector<int> materials;
        std::vector<int> faces; // flagged
    };
    // In 3D faces 1 to 4 part octants i and i + 4, faces 5 to 8 part 1|3, 2|4, 5|7 and 6|8, and
    // faces 9 to 12 part 1|2, 3|4, 5|6 and 7|8. Octant 8 alone thus touches faces 4, 8 and 12.
    const face_case cases[] = {
        {"2D 'a', three octants of 1, one of 2", 2, 'a', {1, 1, 1, 2}, {3, 4}},
        {"2D '|'", 2, '|', {1, 2, 1, 2}, {1, 3}},
        {"2D '|' in the other order", 2, '|', {2, 1, 2, 1}, {1, 3}},
        {"2D '-'", 2, '-', {1, 1, 2, 2}, {2, 4}},
        {"2D '-' of other materials", 2, '-', {1, 1, 3, 3}, {}},
        {"3D '/'", 3, '/', {1, 1, 1, 1, 2, 2, 2, 2}, {1, 2, 3, 4}},
        {"3D '-'", 3, '-', {2, 2, 1, 1, 2, 2, 1, 1}, {5, 6, 7, 8}},
        {"3D '|'", 3, '|', {1, 2, 1, 2, 1, 2, 1, 2}, {9, 10, 11, 12}},
        {"3D 'a', one octant of 2", 3, 'a', {1, 1, 1, 1, 1, 1, 1, 2}, {4, 8, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = c.dim;
        gi::punktartcv.allocate({1}, c.kind);
        ist::pos_interface_statesv = {{1, 2}};
        // Only the size of this vector is used, 4 faces in 2D and 12 in 3D. std::vector<bool>
        // packs its bits and cannot back a std::span<bool>, so the flags themselves go into the
        // array.
        std::vector<bool> flags(c.dim == 2 ? 4 : 12, true);
        std::array<bool, 12> f{};
        idn::getrelevantinterfaces(1, 1, c.materials, std::span<bool>(f.data(), flags.size()));
        std::vector<int> flagged;
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (f[i]) flagged.push_back(static_cast<int>(i + 1));
        EXPECT_EQ(flagged, c.faces);
    }
    sq3::run_state::reset_all();
}

namespace {

namespace ip = sq3::mod_if_state_params;

class DefineStates : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Three materials; interface k between pairs[k-1] with the listed states.
    static void interfaces(const std::vector<std::array<int, 2>>& pairs,
                           const std::vector<std::vector<int>>& lists) {
        // The pair table is filled both ways round, so an interface is found whichever material is
        // named first; 0 means the two materials share no interface.
        auto& m = sq3::mod_mat_interfaces::mat_interface_to_int_num;
        m.allocate({3, 3}, 0);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            m(pairs[k][0], pairs[k][1]) = static_cast<int>(k + 1);
            m(pairs[k][1], pairs[k][0]) = static_cast<int>(k + 1);
        }
        // Position k - 1 holds the states of interface k. There may be more lists than pairs,
        // which is how a test makes an interface without materials.
        auto& l = sq3::mod_interface_to_state_num::ifs_to_states.emplace();
        for (const auto& states : lists)
            l.push_back({states});
    }
    // The energy and degeneracy lists follow the level count, so trap(0) and trap(2) are
    // consistent inputs that are refused for their count alone.
    static ip::type_if_state trap(int levels = 1) {
        ip::type_if_state t;
        t.state_type = "trap";
        t.number_of_levels = levels;
        t.energies = std::vector<double>(static_cast<std::size_t>(levels), 0.2);
        t.degeneracies = std::vector<int>(static_cast<std::size_t>(levels), 2);
        t.state_density = 4e11;
        return t;
    }
    static ip::type_if_state kind(const std::string& type, double density) {
        ip::type_if_state t;
        t.state_type = type;
        t.state_density = density;
        return t;
    }
    static grid_test::stopped define() {
        return grid_test::run_stopping([] { sq3::mod_defineinterfacestates::defineinterfacestates(); });
    }
};

} // namespace

TEST_F(DefineStates, OneEntryPerInterfaceAndListedState) {
    // Interface 2 is given as 3 - 1 and lists the fixed charge and the trap.
    interfaces({{1, 2}, {3, 1}}, {{1}, {1, 2}});
    ip::if_state_params = {kind("fixed-charge", -2e11), trap()};
    ASSERT_FALSE(define().did_stop);
    ASSERT_EQ(ist::num_interface_states, 3);
    // Entries run interface by interface in the order each lists its states. State 1 is listed by
    // both interfaces and so appears twice, and the pair given as 3 - 1 is stored in ascending
    // order.
    EXPECT_EQ(ist::pos_interface_statesv, (std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {1, 3}}));
    EXPECT_EQ(ist::state_typev, (std::vector<std::string>{"fixed-charge", "fixed-charge", "trap"}));
    EXPECT_EQ(ist::density_interface_statev, (std::vector<double>{-2e11, -2e11, 4e11}));
    // The energy stays in eV as entered.
    EXPECT_EQ(ist::energy_interface_statev[2], 0.2);
    EXPECT_EQ(ist::level_degeneraciesv[2], 2);
    EXPECT_EQ(ist::relevant_bandedgev[2], 1);
    // A second call rebuilds the table rather than adding to it.
    ASSERT_FALSE(define().did_stop);
    EXPECT_EQ(ist::state_typev.size(), 3u);
}

TEST_F(DefineStates, EmptyListsAndUnpairedInterfaces) {
    interfaces({{1, 2}}, {{}});
    ASSERT_FALSE(define().did_stop);
    EXPECT_EQ(ist::num_interface_states, 0);
    EXPECT_TRUE(ist::state_typev.empty());
    // Interface 2 has no material pair: its entry applies nowhere.
    sq3::run_state::reset_all();
    interfaces({{1, 2}}, {{1}, {1}});
    ip::if_state_params = {kind("gas", 1e14)};
    ASSERT_FALSE(define().did_stop);
    ASSERT_EQ(ist::num_interface_states, 2);
    // The entry keeps its place in the table, but the pair 0, 0 matches no material, as these are
    // numbered from 1.
    EXPECT_EQ(ist::pos_interface_statesv[1], (std::array<int, 2>{0, 0}));
}

TEST_F(DefineStates, StatesItCannotLayOutStop) {
    struct stop_case {
        const char* what;
        ip::type_if_state state;
        std::string message; // "" for a plain stop after the line
    };
    auto electrolyte = kind("electrolyte", 1e14);
    // A value just below zero shows that the sign decides, not a size limit. The dissociation
    // constant is positive, so the message can only concern adsorption.
    electrolyte.ads_const = -1e-30;
    electrolyte.diss_const = 1e-7;
    const stop_case cases[] = {
        {"two trap levels", trap(2),
         "Error DefineInterfaceStates: number-of-energy-levels > 1 not implemented yet."},
        {"no trap level", trap(0),
         "Error DefineInterfaceStates: No energy level for interface states specified."},
        {"negative adsorption constant", electrolyte,
         "Error DefineInterfaceStates: Adsorption constant negative."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sq3::run_state::reset_all();
        // The one interface lists state 1, so the faulty state is certain to be reached when the
        // table is laid out.
        interfaces({{1, 2}}, {{1}});
        ip::if_state_params = {c.state};
        const auto r = define();
        EXPECT_TRUE(r.did_stop);
        EXPECT_EQ(r.message, c.message) << r.out;
    }
}

TEST(InterfaceChargeGrid, TwoDimensionalPlaneInterfaceGetsItsFaces) {
    // Two rows of two cells, material 1 below (y) and 2 above: the nodes of
    // the middle row are plane interface points normal to y.
    sq3::run_state::reset_all();
    // The materials are listed with x running fastest, so 1, 1 is the lower row and 2, 2 the
    // upper.
    grid_test::mesh({{grid_test::even_planes(2), grid_test::even_planes(2)}, {1, 1, 2, 2}});
    ASSERT_GT(gi::num_mult_points, 0);
    sq3::mod_physical_constants::electron_charge = -q;
    ist::num_interface_states = 1;
    ist::pos_interface_statesv = {{1, 2}};
    ist::state_typev = {"fixed-charge"};
    ist::density_interface_statev = {2e11};
    // A fixed charge uses none of these values, but the vectors are parallel to the state table
    // and each gets its one element.
    for (auto* v : {&ist::energy_interface_statev, &ist::ads_constv, &ist::diss_constv, &ist::conc_ionsv,
                    &ist::ph_valuev})
        v->assign(1, 0.0);
    for (auto* v : {&ist::num_energy_levelsv, &ist::level_degeneraciesv, &ist::relevant_bandedgev})
        v->assign(1, 0);
    std::vector<double> phi(static_cast<std::size_t>(gi::lengvecv), 0.0);
    // In 2D each multiple point has a column of four faces, where the 1D tests need a single row.
    sq3::array2<double> s({4, gi::num_mult_points}, 0.0);
    idn::interfacedensity(phi, 0, s);
    for (int mp = 1; mp <= gi::num_mult_points; ++mp) {
        SCOPED_TRACE(mp);
        ASSERT_EQ(gi::punktartcv(mp), '-');
        // Faces 2 and 4 separate the lower from the upper row and carry 2e11 e/cm^2, about 3.2e-4
        // C/m^2. Faces 1 and 3 lie between equal materials and stay at 0.
        for (int f = 1; f <= 4; ++f)
            EXPECT_NEAR(s(f, mp), f % 2 == 0 ? 2e11 * to_si : 0.0, 1e-15) << f;
    }
    // This test has no fixture to tear down, so it clears the global state itself to keep it from
    // later tests.
    sq3::run_state::reset_all();
}
