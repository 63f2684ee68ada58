// The layer parameters of a strained superlattice: vertical lattice
// constants, the hydrostatic shift and the d-level splitting of the axial
// strain, the orientation of the directed couplings, the wrap of the stack,
// the bond vectors, a second run on another stack, and the potential ramp.
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/layerparams.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <vector>

namespace {

namespace tp = sq3::tb_params;
namespace lm = sq3::lattice_mod;
namespace lc = sq3::layer_couplings;
namespace lp = sq3::mod_layerparams;

constexpr int Ga = 1, Al = 2, As = 11;

// Two compounds, GaAs and AlAs, with distinct values for each orientation.
void compound(int c, int a, double a0, double c11, double c12, double scale) {
    for (auto* t : {&tp::a0m, &tp::c11m, &tp::c12m, &tp::davm, &tp::bdeffm, &tp::sssm, &tp::topvalm}) {
        const double v = t == &tp::a0m    ? a0
                         : t == &tp::c11m ? c11
                         : t == &tp::c12m ? c12
                                          : scale * (t == &tp::davm     ? -8
                                                     : t == &tp::bdeffm ? 2
                                                     : t == &tp::sssm   ? -1.6
                                                                        : 0.1);
        (*t)(c, a) = (*t)(a, c) = v;
    }
    tp::spsm(c, a) = 2.5 * scale;
    tp::spsm(a, c) = 1.9 * scale;
    tp::eta_spsm(c, a) = 3.0 * scale;
    tp::eta_spsm(a, c) = 4.0 * scale;
    tp::edmt2(c, a) = 13.0 * scale;
    tp::edme(c, a) = 14.0 * scale;
    tp::edmt2(a, c) = 23.0 * scale;
    tp::edme(a, c) = 24.0 * scale;
    tp::esm(c, a) = -2.0 * scale;
    tp::esm(a, c) = -8.0 * scale;
}

class ConverterLayerParams : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::flow_control::no_strain_l = false;
        tp::nr_cations = tp::nr_anions = 6;
        compound(Ga, As, 5.6533, 12.21, 5.66, 1.0);
        compound(Al, As, 5.6611, 12.5, 5.34, 1.1);
        tp::natm(Ga, Ga) = 3;
        tp::natm(Al, Al) = 3;
        tp::natm(As, As) = 5;
        lm::a_lateral = 5.60;
    }
    void TearDown() override { sq3::run_state::reset_all(); }
    static void stack(const std::vector<int>& atoms) {
        const int n = static_cast<int>(atoms.size());
        lm::layatomm.allocate({2, n}, 0);
        lm::layconcm.allocate({2, n}, 0.0);
        for (int l = 1; l <= n; ++l) {
            lm::layatomm(1, l) = lm::layatomm(2, l) = atoms[static_cast<std::size_t>(l - 1)];
            lm::layconcm(1, l) = 1.0;
        }
    }
    static lp::layer_geometry run(int n) {
        sq3::out::capture cap;
        return lp::layerparams(n, 2);
    }
};

TEST_F(ConverterLayerParams, StrainedGeometryAndOnSiteShifts) {
    stack({Ga, As, Al, As});
    const lp::layer_geometry g = run(4);
    // Bonds: 1 GaAs, 2 AsAl, 3 AlAs, 4 As -> Ga of the next period.
    const double eps = 5.60 / 5.6533 - 1.0, d = 2 * 5.66 / 12.21;
    const double vlat_gaas = 5.6533 * (1 - d * eps);
    EXPECT_NEAR(g.vlat[0], vlat_gaas, 1e-12);
    EXPECT_NEAR(g.vlat[3], vlat_gaas, 1e-12);
    EXPECT_NEAR(g.a_eq[1], 5.6611, 1e-12);
    EXPECT_NEAR(tp::a_vertm(Ga, As), vlat_gaas, 1e-12);
    EXPECT_NEAR(tp::a_vertm(As, Ga), vlat_gaas, 1e-12);
    EXPECT_NEAR(g.height, (g.vlat[0] + g.vlat[1] + g.vlat[2] + g.vlat[3]) / 4, 1e-12);

    // Layer 1 (Ga) sees GaAs above and below: hydrostatic shift of both halves,
    // the t2 levels split by the axial strain, the e levels not.
    const double ax = (vlat_gaas - 5.60) / 5.6533, hyd = (2 * 5.60 + vlat_gaas) / 5.6533 - 3;
    const double h = -8.0 * hyd, b = 2.0;
    EXPECT_NEAR(lc::eps_sv[0], -2.0 + h, 1e-12);
    EXPECT_NEAR(lc::eps_dm(1, 1), 13.0 + 2 * b * ax + h, 1e-12);
    EXPECT_NEAR(lc::eps_dm(2, 1), 13.0 - b * ax + h, 1e-12);
    EXPECT_NEAR(lc::eps_dm(3, 1), 13.0 - b * ax + h, 1e-12);
    EXPECT_NEAR(lc::eps_dm(4, 1), 14.0 + h, 1e-12);
    EXPECT_NEAR(lc::eps_dm(5, 1), 14.0 + h, 1e-12);
    EXPECT_GT(std::abs(ax), 1e-3);
    // Layer 2 (As) takes half from GaAs below and half from AlAs above.
    const double eps_al = 5.60 / 5.6611 - 1.0, d_al = 2 * 5.34 / 12.5;
    const double vlat_al = 5.6611 * (1 - d_al * eps_al);
    const double h_al = -8.0 * 1.1 * ((2 * 5.60 + vlat_al) / 5.6611 - 3);
    EXPECT_NEAR(g.vlat[1], vlat_al, 1e-12);
    EXPECT_NEAR(lc::eps_sv[1], 0.5 * (-8.0 * 1.1 + h_al - 8.0 + h), 1e-12);

    // Directed couplings: the orbital on layer L first; the stack wraps.
    EXPECT_EQ(lc::couplings(lc::spsv, 1), 2.5);
    EXPECT_EQ(lc::couplings(lc::pssv, 1), 1.9);
    EXPECT_EQ(lc::couplings(lc::spsv, 2), 1.9 * 1.1);
    EXPECT_EQ(lc::couplings(lc::pssv, 2), 2.5 * 1.1);
    EXPECT_EQ(lc::couplings(lc::spsv, 4), 1.9);
    EXPECT_EQ(lc::eta_couplings(lc::pssv, 1), 4.0);
    EXPECT_EQ(lc::eta_couplings(lc::spsv, 2), 4.0 * 1.1);
    EXPECT_EQ(lc::couplings(lc::sssv, 3), -1.6 * 1.1);
    EXPECT_EQ(g.nel[0] + g.nel[1] + g.nel[2] + g.nel[3], 16.0);

    // Bonds from cation to anion; layer 1's downward bonds use the last layer.
    const double s = 5.60 / (2 * std::sqrt(2.0));
    EXPECT_NEAR(g.bondv(1, 1, 1), s, 1e-12);
    EXPECT_NEAR(g.bondv(1, 4, 2), -s, 1e-12);
    EXPECT_NEAR(g.bondv(1, 1, 3), g.vlat[0] / 4, 1e-12);
    EXPECT_NEAR(g.bondv(1, 3, 3), -g.vlat[3] / 4, 1e-12);
    EXPECT_NEAR(g.bondv(2, 1, 3), g.vlat[0] / 4, 1e-12);
    EXPECT_NEAR(g.bondv(2, 3, 3), -g.vlat[1] / 4, 1e-12);
}

TEST_F(ConverterLayerParams, NoStrainAndASecondStack) {
    stack({Ga, As, Al, As});
    sq3::flow_control::no_strain_l = true;
    lp::layer_geometry g = run(4);
    EXPECT_EQ(g.vlat[0], 5.6533);
    EXPECT_EQ(tp::a_vertm(Al, As), 5.6611);
    EXPECT_EQ(lc::eps_dm(1, 1), 13.0);
    EXPECT_EQ(lc::eps_sv[0], -2.0);
    EXPECT_NEAR(g.bondv(1, 1, 1), 5.60 / (2 * std::sqrt(2.0)), 1e-12);

    // A bias sweep runs the converter again, on whatever stack it has then.
    stack({Al, As, Al, As, Ga, As, Ga, As});
    g = run(8);
    EXPECT_EQ(lc::eps_sv.size(), 8u);
    EXPECT_EQ(lc::couplings.extent(2), 8);
    EXPECT_EQ(lc::couplings(lc::spsv, 5), 2.5);
    EXPECT_EQ(g.a_eq[0], 5.6611);
}

TEST_F(ConverterLayerParams, PotentialRampAndNodeChecks) {
    namespace gi = sq3::general_input;
    const std::vector<double> vlat = {4.0, 8.0, 4.0, 4.0};
    gi::lay_potv = {1, 4};
    gi::pot_nodev = {0.0, 0.4};
    const lp::potential_profile p = lp::potential(4, vlat, 5.0);
    // z = 0, 1, 3, 4 Angstrom: a straight ramp, 0.1 eV/A = 10^4 kV/cm.
    EXPECT_NEAR(p.pot[1], 0.1, 1e-14);
    EXPECT_NEAR(p.pot[2], 0.3, 1e-14);
    EXPECT_NEAR(p.pot[3], 0.4, 1e-14);
    for (double f : p.field)
        EXPECT_NEAR(f, 10000.0, 1e-9);
    EXPECT_NEAR(p.fieldc, 10000.0, 1e-9);

    gi::lay_potv = {2, 4};
    try {
        lp::potential(4, vlat, 5.0);
        ADD_FAILURE() << "no stop";
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.message(), "ERROR in field - lay_potV(1) must be equal 1");
    }
    gi::lay_potv = {1, 3};
    try {
        lp::potential(4, vlat, 5.0);
        ADD_FAILURE() << "no stop";
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.message(), "ERROR in field - last lay_potV must be equal nr_layers");
    }
}

} // namespace

// The input writer on the layer parameters: the pairs of the coupling table
// with their orientation, the name of an alloy plane and the accuracy of an
// unstrained stack.
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/cinchel_output.hpp"

#include "cinchel_fixture.hpp"

#include <fstream>
#include <sstream>

namespace {

class ConverterInputWriter : public cinchel_test::cinchel_dir {
  protected:
    void SetUp() override {
        cinchel_test::cinchel_dir::SetUp();
        sq3::run_state::reset_all();
        sq3::flow_control::no_strain_l = true;
        tp::nr_cations = tp::nr_anions = 6;
        compound(Ga, As, 5.6533, 12.21, 5.66, 1.0);
        compound(Al, As, 5.6533, 12.5, 5.34, 1.1); // lattice matched: no bond changes length
        lm::a_lateral = 5.6533;
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        cinchel_test::cinchel_dir::TearDown();
    }
};

TEST_F(ConverterInputWriter, PairsNamesAndAccuracy) {
    const int n = 4;
    lm::layatomm.allocate({2, n}, 0);
    lm::layconcm.allocate({2, n}, 0.0);
    const int atoms[4][2] = {{Ga, Al}, {As, As}, {Ga, Ga}, {As, As}};
    const double conc[4][2] = {{0.5, 0.5}, {1, 0}, {1, 0}, {1, 0}};
    for (int l = 1; l <= n; ++l)
        for (int s = 1; s <= 2; ++s) {
            lm::layatomm(s, l) = atoms[l - 1][s - 1];
            lm::layconcm(s, l) = conc[l - 1][s - 1];
        }
    sq3::out::capture cap;
    const lp::layer_geometry g = lp::layerparams(n, 2);
    // Mark the couplings of the last bond so that the exchanged columns show.
    lc::couplings(lc::spsv, 4) = 0.25;
    lc::couplings(lc::pssv, 4) = 0.75;
    lc::couplings(lc::dppv, 4) = 0.125;
    const std::string path = write("sl.in", "");
    const double accuracy = sq3::mod_cinchel_output::cinchel_output(
        path, n, g.height, g.a_eq, {0.1, 0.0, 0.0, 0.0}, g.bondv, sq3::mod_materialinput::atom_names());
    EXPECT_NEAR(accuracy, 1.0, 1e-12);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    const auto lines = test_support::lines_of(text.str());
    std::vector<std::string> pairs;
    std::string first_pair;
    bool in = false;
    for (const std::string& l : lines) {
        if (l == " $tb_coupling_elements") {
            in = true;
        } else if (in && l == " $end") {
            break;
        } else if (in) {
            pairs.push_back(l.substr(0, 20));
            if (first_pair.empty()) first_pair = l;
        }
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{" 'Gx'   1 'As'   4 1", " 'Gx'   1 'As'   2 1",
                                               " 'Ga'   3 'As'   2 1", " 'Ga'   3 'As'   4 1"}));
    // Pair (1, 4): column "sps" holds pssv(4), "pss" spsv(4), "pdp" dppv(4).
    EXPECT_EQ(first_pair.substr(31, 22), "   0.750000   0.250000") << first_pair;
    EXPECT_EQ(first_pair.substr(20 + 14 * 11, 11), "   0.125000") << first_pair;
    EXPECT_TRUE(test_support::has_words(text.str(), "accuracy = 1.00000"));
    EXPECT_TRUE(test_support::has_words(text.str(), "basis_name( 1)='Gx'"));
    // The on-site energies carry the layer potential.
    EXPECT_TRUE(test_support::contains(text.str(), " 'Gx'   1   -2.0000000000")) << text.str();
    // Atom 5 would lie straight above atom 1: the four steps of a group add
    // up to no lateral shift; atom 4 sits at (s, s, 3 vlat/4) less a bond.
    EXPECT_TRUE(test_support::contains(
        text.str(), " basis =\n        0.0000000000        0.0000000000        0.0000000000\n"))
        << text.str();
}

} // namespace
