// The interband overlap files of the single-band and 8-band models and the
// field that labels them, on the well of sg_state_fixture.hpp with hole
// states equal to the electron states (so the overlaps are 1 on the
// diagonal and 0 elsewhere).
#include "common/fortran_format.hpp"
#include "control_routines/control_magnetic.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/interband_matrix_elements.hpp"
#include "profiles/mod_output.hpp"
#include "profiles/quantum_cluster_field.hpp"
#include "store_data/potentials/potentials.hpp"

#include "profile_text.hpp"
#include "sg_state_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace ro = sq3::out_routines3d;
namespace co = sq3::control_output;
namespace ff = sq3::fortran_format;
using namespace sg_output_test;
using test_support::contains;

namespace {

// The name the single-band tests expect when no step index is given and both sides carry the
// boundary code "dir". A step index adds "_ind002" and the like, and two different codes are both
// written, as in "dirneu".
const std::string step_file = "out/interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir.dat";

// Extends the electron well of the base fixture with a hole side, so that each pair of states has
// an overlap and a transition energy known in advance.
class InterbandTest : public SgStateOutputTest {
  protected:
    // The base SetUp has to run first: the model record, the well states and the cluster used
    // below come from it.
    void SetUp() override {
        SgStateOutputTest::SetUp();
        // Index 0 holds electrons and index 1 holes, here as in the solution stores.
        model().sg_chargeV[1].num_sg = 1;
        model().sg_chargeV[1].sg = {equation({1, 1})};
        auto holes = well_states(3);
        for (int n = 1; n <= 3; ++n)
            holes.eigenvaluesv(n, 1, 1) = -0.01 * n;
        // The wave functions are those of the electrons and only the energies differ, which makes
        // hole i and electron j orthonormal to each other.
        qs::sgchargev[1].qcv = {qs::sg_diff_energy{{holes}}};
        // Box volumes in Angstrom: the well states are normalised per Angstrom.
        auto& w = sq3::gitter::qcv(1).norm_sgv;
        // Every node gets a 10 Angstrom box, then the two end nodes are cut to half a box. Without
        // these weights the overlap sums would not come out as 1.
        w.allocate({nodes}, 10.0);
        w(1) = w(nodes) = 5.0;
        // With the input field switched off the field is derived from the potential, so a
        // potential of zero gives the 0.0 expected in the header.
        sq3::potentials::phiv.allocate({sq3::gitter::lengvecv}, 0.0);
        sq3::control_electricfield::electric_field_onc = "no ";
    }
    // The potential is global and would otherwise outlive the test. The field switch needs no
    // reset here, because each SetUp sets it to "no " again.
    void TearDown() override {
        sq3::potentials::phiv = {};
        SgStateOutputTest::TearDown();
    }
};

} // namespace

TEST_F(InterbandTest, PairsOfStatesWithEnergiesAndOverlaps) {
    // The numbers 1, 2 and 1, 5 are the first and last electron state and the first and last hole
    // state.
    const auto r = run([] { ro::intermatrixelementsout("out/", 1, 1, 1, 2, 1, 5, std::nullopt, "o"); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Writing out interband matrix elements for conduction band = 1 and valence "
                                "band = 1.\n"));
    const auto l = lines(step_file);
    // Four header lines, then one line for each of the 3 x 2 pairs, 10 in all. The file is printed
    // if the count is wrong.
    ASSERT_EQ(l.size(), 4u + 3u * 2u) << test_support::read_file(step_file);
    EXPECT_EQ(l[0], " Electric field in z-direction [kV/cm]: " + ff::format_en(0.0, 18, 6));
    EXPECT_EQ(l[1], " TransitionEnergy[eV]   SpatialOverlapMatrixElement|<psi_hl_i|psi_el_j>|^2");
    // The hole band name fills its 30 characters.
    EXPECT_EQ(l[2], "    heavy hole" + std::string(20, ' ') + " <-> Gamma conduction band");
    EXPECT_EQ(l[3], " " + std::string(95, '-'));
    // Hole states 1 .. 3 (5 asked for), electron states 1 .. 2.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            // Holes run in the outer loop and electrons in the inner one: the pair i = 2, j = 1 is
            // at index 4 + 2 + 0 = 6.
            const std::string& row = l[static_cast<std::size_t>(4 + 2 * (i - 1) + (j - 1))];
            const std::string label =
                " |<psi_vb00" + std::to_string(i) + "|psi_cb00" + std::to_string(j) + "_>|^2";
            // The label takes exactly 27 characters, and the column positions used below rely on
            // that.
            ASSERT_EQ(row.substr(0, 27), label);
            if (i == j) {
                const auto v = profile_test::numbers_of(row.substr(27));
                ASSERT_EQ(v.size(), 2u);
                // Hole energies are negative, so subtracting them adds: the pair 2, 2 gives
                // energy(2) + 0.02.
                EXPECT_NEAR(v[0], energy(j) + 0.01 * i, 1e-9);
                EXPECT_NEAR(v[1], 1.0, 1e-9);
            } else {
                // A forbidden pair leaves the energy column blank.
                EXPECT_EQ(row.substr(27, 18), std::string(18, ' '));
                // The blank energy field covers characters 27 to 44, so the overlap starts at 45.
                EXPECT_NEAR(std::stod(row.substr(45)), 0.0, 1e-9);
            }
        }
    bool table = false;
    // Only the start of the name is compared; what follows "_2Dplot" is left open.
    for (const auto& e : std::filesystem::directory_iterator("out"))
        table = table || e.path().filename().string().starts_with(
                             "interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir_2Dplot");
    EXPECT_TRUE(table);
}

TEST_F(InterbandTest, DifferentBoundaryCodesJoinInTheName) {
    model().sg_chargeV[1].sg[0].boundary_codes = {{"neu"}};
    const auto r = run([] { ro::intermatrixelementsout("out/", 1, 1, 1, 1, 1, 1, std::nullopt, "o"); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out,
                         " Warning InterMatrixElementsOut: Different boundary conditions for electrons "
                         "and holes have been used.\n Electrons: dir\n Holes:     neu\n"))
        << r.out;
    // One electron and one hole state give a single pair below the four header lines.
    EXPECT_EQ(lines("out/interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dirneu.dat").size(), 5u);
}

TEST_F(InterbandTest, SweepFileGainsTheGroundPairAtEachStep) {
    // The second 0 must discard the rows of the first two calls; if it appended instead, the file
    // would hold more than the four lines expected below.
    for (int step : {0, 1, 0, 1, 2}) {
        const auto r = run([&] { ro::intermatrixelementsout("out/", 1, 1, 1, 2, 1, 2, step, "o"); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
    }
    const auto l = lines("out/sweep_interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir.dat");
    ASSERT_EQ(l.size(), 4u); // step 0 starts anew: its header and steps 0, 1, 2
    // The comparison skips the first 21 characters, the column ahead of "type".
    EXPECT_EQ(l[0].substr(21),
              " type                      el-hl[eV]         el[eV]            hl[eV]            "
              "matrix_element  ");
    // The label fills characters 13 to 41, so the four numbers of the header begin at 42:
    // transition energy, electron energy, hole energy and matrix element.
    const auto v = profile_test::numbers_of(l[1].substr(42));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0], energy(1) + 0.01, 1e-9);
    EXPECT_NEAR(v[1], energy(1), 1e-9);
    EXPECT_NEAR(v[2], -0.01, 1e-9);
    EXPECT_NEAR(v[3], 1.0, 1e-9);
    EXPECT_EQ(l[1].substr(13, 29), "   |<psi_vb001|psi_cb001_>|^2");
    // Besides the sweep file each step has its own pair file, here with 4 header lines and 2 x 2
    // pairs.
    EXPECT_EQ(lines("out/interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir_ind002.dat").size(), 8u);
    // First states above the ground pair: the sweep file keeps its header.
    const auto r = run([&] { ro::intermatrixelementsout("out/", 1, 1, 2, 2, 1, 2, 0, "o"); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Step 0 starts the file anew, which drops the earlier rows, and no row follows because
    // electron state 1 is outside the range.
    EXPECT_EQ(lines("out/sweep_interband1D_qc001_vb001_sg001_cb001_sg001_deg001_dir.dat").size(), 1u);
}

TEST_F(InterbandTest, FirstStatesAndKindsAreChecked) {
    struct row {
        int min_el, min_hl;
        const char* kind;
        bool no_cluster;
        std::string last; // the last line printed; empty: no stop
    };
    // Each stopping row passes the checks tested above it. The last row repeats the bad hole index
    // without a cluster, which shows that the cluster count is looked at first and the call
    // returns silently.
    const row rows[] = {
        {0, 0, "o", false, " Error InterMatrixElementsOut: min_ev_el <= 0. min_ev_el =            0"},
        {1, 0, "o", false, " Error InterMatrixElementsOut: min_ev_hl <= 0. min_ev_hl =            0"},
        {1, 1, "x", false, "Error MatrixElementsOut: kindMEC ill-defined."},
        {1, 0, "o", true, ""},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.last);
        const int clusters = sq3::gitter::num_qr_regions;
        if (c.no_cluster) sq3::gitter::num_qr_regions = 0;
        const auto r =
            run([&] { ro::intermatrixelementsout("out/", 1, 1, c.min_el, 2, c.min_hl, 2, {}, c.kind); });
        // Restored before the assertions, so that a failing one cannot leave the global count at
        // 0.
        sq3::gitter::num_qr_regions = clusters;
        if (c.last.empty()) {
            EXPECT_FALSE(r.stopped());
            EXPECT_EQ(r.out, "");
        } else {
            ASSERT_TRUE(r.stopped());
            // The text may be in the printed output or in the stop message, so both are searched.
            EXPECT_TRUE(contains(r.out + r.message, c.last)) << r.out << r.message;
            EXPECT_FALSE(std::filesystem::exists(step_file));
        }
    }
}

TEST_F(InterbandTest, FieldAcrossTheCluster) {
    // A potential linear in x with slope s gives s also on a non-uniform
    // grid; a constant one gives 0; the input field wins when it is on.
    namespace gi = sq3::gitter;
    // Widens three cells by factors of 1.6, 2.5 and 2.8, so a field computed from an even spacing
    // would miss s.
    for (int i : {2, 5, 6})
        gi::h_1v(i) *= 1.0 + 0.3 * i;
    const double s = 2.5e7; // V/m over a cluster of 10 nm
    double x = 0;
    // x is the position of node i, the sum of the spacings before it. The last node has no spacing
    // after it. The offset of 0.1 must drop out of the field.
    for (int i = 1; i <= nodes; ++i) {
        sq3::potentials::phiv(gi::addressm(i, 1, 1)) = 0.1 + s * x;
        if (i < nodes) x += gi::h_1v(i);
    }
    double field = 0;
    ro::getelectricfield(1, field);
    // The field has the sign of the potential's slope, not the opposite one.
    EXPECT_NEAR(field, s, 1e-9 * s);
    sq3::potentials::phiv.allocate({gi::lengvecv}, 1.5);
    ro::getelectricfield(1, field);
    // Equal potentials cancel exactly, so no tolerance is needed.
    EXPECT_EQ(field, 0.0);
    sq3::control_electricfield::electric_field_onc = "yes";
    sq3::control_electricfield::electric_field_strength = 2e6;
    ro::getelectricfield(1, field);
    // The potential is still constant and would give 0, so this value can only come from the
    // input.
    EXPECT_EQ(field, 2e6);
}

TEST_F(InterbandTest, OutputStepWritesTheKpRequest) {
    // A cluster of single-band states answers the k.p request with its
    // single-band pairs, electrons from the wider of the two windows.
    sq3::poisson_control::classl = false;
    co::kp_directory_out = "out/";
    co::kp_inter_matrix_outl = true;
    // The single-band electron window is 1 to 1 and the k.p one 1 to 2, so the wider one gives two
    // electron states.
    co::sg_cb_min_ev_out = co::kp_vb_min_ev_out = co::kp_cb_min_ev_out = 1;
    co::sg_cb_max_ev_out = 1;
    co::kp_cb_max_ev_out = co::kp_vb_max_ev_out = 2;
    const auto r = run([] { sq3::mod_output::output(std::nullopt); });
    // Cleared before the assertions, so that the request does not carry over to later tests.
    co::kp_inter_matrix_outl = false;
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Writing out interband matrix elements for conduction band = 1")) << r.out;
    // Four header lines and 2 x 2 pairs; the narrower electron window would give only 6 lines.
    EXPECT_EQ(lines(step_file).size(), 8u);
}

TEST_F(InterbandTest, EightBandPairsCarryEnergiesAndNoOverlap) {
    model().treat_elc.allocate({2, 1}, "kp_8b");
    model().treat_hlc.allocate({2, 3}, "kp_8b");
    const auto r0 = run([] { ro::intermatrixelementsout("out/", 1, 1, 1, 2, 1, 2, std::nullopt, "o"); });
    ASSERT_FALSE(r0.stopped()) << r0.out;
    EXPECT_EQ(r0.out, ""); // no k.p states stored: nothing to pair
    // Electrons (c = 0) get 1.6 and 1.7 eV, holes (c = 1) -0.05 and -0.10 eV. Only energies and
    // boundary codes are filled in, no wave functions.
    for (int c : {0, 1}) {
        qs::kp_solution s;
        s.num_max_ev = 2;
        s.eigenvaluesv.allocate({2, 1, 1, 1}, 0.0);
        for (int n = 1; n <= 2; ++n)
            s.eigenvaluesv(n, 1, 1, 1) = c == 0 ? 1.5 + 0.1 * n : -0.05 * n;
        s.boundarycv = {"dir", "---", "---"};
        qs::kpchargev[static_cast<std::size_t>(c)].qcv = {s};
    }
    const auto r = run([] { ro::intermatrixelementsout("out/", 1, 1, 1, 2, 1, 2, std::nullopt, "o"); });
    // The stores are global, so they are emptied before an assertion can leave the test.
    qs::kpchargev[0].qcv.clear();
    qs::kpchargev[1].qcv.clear();
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    for (const char* spin : {"up", "dn"}) {
        SCOPED_TRACE(spin);
        // The file name spells the spin "down", while the pair label uses "dn".
        const std::string suffix = std::string(spin) == "up" ? "_up" : "_down";
        const auto l = lines("out/interband1D_qc001_vb_cb_dir" + suffix + ".dat");
        ASSERT_GE(l.size(), 4u + 4u);
        EXPECT_EQ(l[2], "    8x8 k.p holes  <-> Gamma conduction band");
        const std::string& row = l.back(); // hole 2, electron 2
        // The two spin letters follow the underscore, which makes this label 29 characters long
        // instead of 27.
        EXPECT_EQ(row.substr(0, 29), std::string(" |<psi_vb002|psi_cb002_") + spin + ">|^2");
        const auto v = profile_test::numbers_of(row.substr(29));
        ASSERT_EQ(v.size(), 11u);
        // Electron 2 at 1.7 eV less hole 2 at -0.10 eV gives 1.8 eV; the ten numbers after it are
        // exactly zero.
        EXPECT_NEAR(v[0], 1.7 + 0.1, 1e-9);
        for (std::size_t k = 1; k < v.size(); ++k)
            EXPECT_EQ(v[k], 0.0);
    }
}
