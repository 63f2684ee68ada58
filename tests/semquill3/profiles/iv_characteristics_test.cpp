// The current-voltage files: which runs write them, the column order with
// the swept contact first, header and rows, the integrated-current file of
// 1D runs with its solar-cell columns and report, and the columns of the
// contact-block reduction.
#include "CBR/cbr_data.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_poisson/current_poisson.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "output/control_output.hpp"
#include "output/mod_solar.hpp"
#include "profiles/iv_characteristics.hpp"

#include "../poisson_block/poisson_fixture.hpp"
#include "column_rows.hpp"

#include <algorithm>
#include <sstream>

using namespace poisson_test;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace fs = std::filesystem;
namespace c = sq3::current;
namespace vs = sq3::voltage_sweep;

namespace {

// The writer takes its input from global state and puts its files in the working directory. So
// each test builds the globals anew and runs inside a fresh directory of its own.
class IvCharacteristics : public PoissonTest {
  protected:
    // Initialised when the fixture is constructed, thus before SetUp changes directory; TearDown
    // needs this value to get back.
    fs::path old_dir = fs::current_path();
    fs::path dir = test_support::fresh_dir("iv_characteristics");

    // A 1D box of 10 cells with ohmic contacts on cells 1 and 10, the
    // contact currents of one step, and a sweep of Poisson cluster `swept`.
    void SetUp() override {
        PoissonTest::SetUp();
        fs::current_path(dir);
        device();
    }
    // Kept apart from SetUp so that tests looping over cases can call reset() and then device() to
    // start each case from the same configuration, one that does write its files.
    void device() {
        box(1, 10);
        region_clusters({{1}, {10}});
        contacts({contact("ohmic", 1, 0.0), contact("ohmic", 2, 0.0)});
        c::num_contacts = 2;
        // One row per contact; the columns are electron current, hole current and voltage, filled
        // by step().
        c::current_through_contactsv.allocate({2, 3}, 0.0);
        namespace cg = sq3::mod_current_cluster_grid_points;
        cg::n_current_clusters_defined = 1;
        cg::cluster_active = {true};
        sq3::control_output::sweep_iv_out = true;
        // One entry per cell. Cells a test leaves alone stay at zero, so the integrated currents
        // come only from the cells it sets.
        sq3::current_1d::current_el1dv.allocate({10}, 0.0);
        sq3::current_1d::current_hl1dv.allocate({10}, 0.0);
        sweeps({{2.0}});
    }
    void TearDown() override {
        // The directory has to be left before it is removed.
        fs::current_path(old_dir);
        fs::remove_all(dir);
        PoissonTest::TearDown();
    }
    // Each inner list is one sweep with the Poisson clusters it moves: {{1.0}, {7.0}} is two
    // sweeps, {{2.0, 1.0}} one sweep of two clusters. A call replaces the earlier sweeps and keeps
    // the separate counter equal to the vector's size.
    static void sweeps(const std::vector<std::vector<double>>& clusters) {
        vs::voltagesweepv.clear();
        for (const auto& cl : clusters) {
            sq3::type_of_voltagesweep s;
            s.poissonclusternumberv = cl;
            vs::voltagesweepv.push_back(s);
        }
        vs::numberofvoltagesweeps = static_cast<int>(clusters.size());
    }
    // One step: contact j's electron and hole currents and voltage.
    static void step(std::array<double, 6> v) {
        // The flat list holds contact 1's three values, then contact 2's: the voltage of contact 2
        // (j = 2, col = 3) is v[5].
        for (int j = 1; j <= 2; ++j)
            for (int col = 1; col <= 3; ++col)
                c::current_through_contactsv(j, col) = v[static_cast<std::size_t>(3 * (j - 1) + col - 1)];
    }
    // With `first` true the file is started anew with its header; with false a row is added to the
    // existing one. A run that stops fails the test here, and the captured text is returned for
    // checks on the messages.
    std::string write(bool first) {
        const auto r = run_captured(
            [first] { sq3::out_routines::output_iv_characteristics("IV_characteristics1D", first); });
        EXPECT_FALSE(r.stopped()) << r.out;
        return r.out;
    }
    // Splitting at blanks drops the padding, which works because no column name contains a blank.
    static std::vector<std::string> header(const std::string& file) {
        std::istringstream h(test_support::lines_of(test_support::read_file(file)).at(0));
        std::vector<std::string> words;
        for (std::string w; h >> w;)
            words.push_back(w);
        return words;
    }
};

} // namespace

TEST_F(IvCharacteristics, SweptContactFirstAndOneRowPerStep) {
    step({1.0, 2.0, 0.0, -1.5, -1.5, 0.25});
    // The integrated-current file takes the cells next to each contact:
    // cell 3 for the contact on cell 1, minus cell 8 for that on cell 10.
    sq3::current_1d::current_el1dv(3) = 5.0;
    sq3::current_1d::current_el1dv(8) = 4.0;
    sq3::current_1d::current_hl1dv(3) = 0.5;
    const std::string out = write(true);
    EXPECT_TRUE(has_line(out, " Output of I-V characteristics done."));
    const std::vector<std::string> want = {"VOLT_CL002[V]",       "VOLT_CL001[V]",      "CUR_EL002[A/m^2]",
                                           "CUR_EL001[A/m^2]",    "CUR_HL002[A/m^2]",   "CUR_HL001[A/m^2]",
                                           "CUR_TOTAL002[A/m^2]", "CUR_TOTAL001[A/m^2]"};
    EXPECT_EQ(header("IV_characteristics1D.dat"), want);
    // The 22 characters are a leading blank, the 13-character name and 8 more blanks, so the exact
    // padding is checked here, which header() can't see.
    EXPECT_EQ(test_support::lines_of(test_support::read_file("IV_characteristics1D.dat"))[0].substr(0, 22),
              " VOLT_CL002[V]        ")
        << "20-character entries";
    step({1.0, 2.0, 0.1, -1.5, -1.5, 0.3});
    write(false);
    const auto rows = test_support::numeric_rows("IV_characteristics1D.dat");
    ASSERT_EQ(rows.size(), 2u);
    // Pairs of columns, contact 2 before contact 1: voltages, electron currents, hole currents,
    // totals. The totals are electron plus hole current: -1.5 - 1.5 = -3 and 1 + 2 = 3.
    EXPECT_EQ(rows[0], (std::vector<double>{0.25, 0.0, -1.5, 1.0, -1.5, 2.0, -3.0, 3.0}));
    EXPECT_EQ(rows[1][1], 0.1);
    const auto integrated = test_support::numeric_rows("IV_characteristics1D_new.dat");
    ASSERT_EQ(integrated.size(), 2u);
    // Contact 2 gets minus cell 8, so 4.0 appears as -4.0, while contact 1 gets cell 3 unchanged:
    // 5.0 + 0.5 = 5.5 in total. The contact currents passed to step() don't enter this file; its
    // voltages do.
    EXPECT_EQ(integrated[0], (std::vector<double>{0.25, 0.0, -4.0, 5.0, 0.0, 0.5, -4.0, 5.5}));

    // Another method of the current problem writes no integrated-current file;
    // without a contact of the swept cluster the contacts stand in order.
    fs::remove("IV_characteristics1D_new.dat");
    sq3::control_numeric::currentproblemc1d = "solve-for-fermi-1";
    sweeps({{1.0}, {7.0}});
    const std::string two = write(true);
    // This says something only because the file left by the two steps above was removed first.
    EXPECT_FALSE(fs::exists("IV_characteristics1D_new.dat"));
    EXPECT_EQ(header("IV_characteristics1D.dat")[0], "VOLT_CL001[V]");
    std::size_t warnings = 0;
    for (const auto& l : test_support::lines_of(two))
        warnings += l == " Warning Output_IV_characteristics: Check numbering of voltage sweep clusters.";
    EXPECT_EQ(warnings, 2u);
    sweeps({{2.0, 1.0}});
    const std::string several = write(true);
    EXPECT_TRUE(
        has_line(several, " CHECK Output_IV_characteristics: This is not general enough for voltage sweep!"));
    EXPECT_EQ(header("IV_characteristics1D.dat")[0], "VOLT_CL002[V]") << "the first cluster of the sweep";
}

TEST_F(IvCharacteristics, RunsThatWriteNothing) {
    // Each setting is applied to a device that would otherwise write, so the silence can only come
    // from that setting. The third case also turns CBR on, to show that it does not stand in for
    // an active cluster.
    const struct {
        const char* what;
        std::function<void()> setting;
    } cases[] = {
        {"IV-curve-out off", [] { sq3::control_output::sweep_iv_out = false; }},
        {"no contacts", [] { c::num_contacts = 0; }},
        {"no active cluster, even with CBR",
         [] {
             sq3::mod_current_cluster_grid_points::cluster_active = {false};
             sq3::control_cbr::calculatecbr_l = true;
         }},
        {"no current cluster and no CBR",
         [] { sq3::mod_current_cluster_grid_points::n_current_clusters_defined = 0; }},
    };
    for (const auto& k : cases) {
        reset();
        device();
        k.setting();
        const std::string out = write(true);
        EXPECT_EQ(out, "") << k.what;
        // The cases share one directory, so a file written by one case would make the later ones
        // fail here too.
        EXPECT_FALSE(fs::exists("IV_characteristics1D.dat")) << k.what;
    }
}

TEST_F(IvCharacteristics, SolarCellOfTwoContacts) {
    namespace s = sq3::mod_solar;
    s::calculatesolarcelll = true;
    s::power_solarintensity = 1000.0;
    sweeps({{1.0}});
    // Column 2 is contact 2 (n side at U), column 1 contact 1 at 0 V. Steps:
    // U = 0 with I = -20 (short circuit), U = 0.4 with I = -10, U = 0.6 with I = +2.
    const struct {
        double u, total_1, total_2;
    } steps[] = {{0.0, 20.0, -20.0}, {0.4, 10.0, -10.0}, {0.6, -2.0, 2.0}};
    std::string out;
    bool first = true;
    for (const auto& st : steps) {
        // The totals are fed in through the electron current alone. Cell 8 gets the opposite sign
        // because the writer negates it for contact 2; the contact currents in step() stay zero,
        // and only its voltages matter here.
        sq3::current_1d::current_el1dv(3) = st.total_1;
        sq3::current_1d::current_el1dv(8) = -st.total_2;
        step({0, 0, 0.0, 0, 0, st.u});
        out += write(first);
        first = false;
    }
    const auto rows = test_support::numeric_rows("IV_characteristics1D_new.dat");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 11u);
    EXPECT_EQ(header("IV_characteristics1D_new.dat").back(), "efficiency[%]");
    // The three solar-cell columns are added to the integrated-current file only; this one keeps
    // its 8.
    EXPECT_EQ(test_support::numeric_rows("IV_characteristics1D.dat")[0].size(), 8u);
    // P = U I with I = (total 2 - total 1) / 2: -4 W/m^2 delivered at 0.4 V, 0.4 % of 1000 W/m^2.
    EXPECT_NEAR(rows[1][8], -4.0, 1e-9);
    EXPECT_NEAR(rows[1][9], 4.0, 1e-9);
    EXPECT_NEAR(rows[1][10], 0.4, 1e-9);
    // At 0.6 V the current is (2 - (-2)) / 2 = 2, so U I = +1.2 is positive and the delivered
    // power is given as zero, not as -1.2.
    EXPECT_EQ(rows[2][9], 0.0) << "power taken from the outside";
    EXPECT_DOUBLE_EQ(s::i_shortcircuit, -20.0);
    EXPECT_TRUE(contains(out, "Short-circuit current of solar cell: I_sc = "));
    // The current changes sign between 0.4 and 0.6 V.
    EXPECT_DOUBLE_EQ(s::v_opencircuit, 0.5);
    EXPECT_TRUE(contains(out, " Open-circuit voltage of solar cell: U_oc = "));
    EXPECT_DOUBLE_EQ(s::p_maximumpower, 4.0);
    EXPECT_DOUBLE_EQ(s::u_maximumpower, 0.4);
}

// The table of the solar-cell figures names the figures that come from
// bias steps whose current-Poisson iteration the run lists as not
// converged, right after its closing line; the table's own lines stay as
// they are. Five steps: short circuit at step 0, the maximum power at
// step 2 (step 1's power is exceeded), the current's sign change between
// steps 3 and 4.
TEST_F(IvCharacteristics, SolarCellTableNamesItsFiguresFromUnconvergedSteps) {
    namespace s = sq3::mod_solar;
    const struct {
        double u, current;
    } points[] = {{0.0, -20.0}, {0.2, -18.0}, {0.4, -12.0}, {0.5, -4.0}, {0.6, 2.0}};
    const std::string head = " Warning SolarCellFeatures: figures of this table come from bias steps whose "
                             "current-Poisson iteration did NOT converge:";
    const std::string closing = " These figures are not converged; the end of the run lists those steps.";
    const struct {
        const char* what;
        // Step numbers can repeat between characteristics. Entries already in the list when the
        // first point is written must not be taken for steps of this one, even if the number
        // matches a figure's step.
        std::vector<int> listed_before; // noted before the first point
        std::vector<int> listed;        // noted while the step runs
        std::vector<std::string> lines; // after the table's closing line
    } cases[] = {
        {"every step converged", {}, {}, {}},
        {"a step no figure comes from", {}, {1}, {}},
        {"a step of the same number listed before the characteristic", {2}, {}, {}},
        {"short circuit", {}, {0}, {head, "   I_sc: bias step 0", "   FF: from I_sc above", closing}},
        {"the step before the sign change",
         {},
         {3},
         {head, "   U_oc: the current changes sign between bias steps 3 and 4; step 3 did not converge",
          "   FF: from U_oc above", closing}},
        {"the step after it",
         {},
         {4},
         {head, "   U_oc: the current changes sign between bias steps 3 and 4; step 4 did not converge",
          "   FF: from U_oc above", closing}},
        {"both",
         {},
         {3, 4},
         {head, "   U_oc: the current changes sign between bias steps 3 and 4; neither converged",
          "   FF: from U_oc above", closing}},
        {"the maximum-power point",
         {},
         {2},
         {head, "   I_max, U_max, P_max, P_solar and eta: bias step 2", "   FF: from I_max and U_max above",
          closing}},
        {"all figures",
         {},
         {0, 1, 2, 3},
         {head, "   I_sc: bias step 0",
          "   U_oc: the current changes sign between bias steps 3 and 4; step 3 did not converge",
          "   I_max, U_max, P_max, P_solar and eta: bias step 2",
          "   FF: from I_sc, U_oc, I_max and U_max above", closing}},
    };
    const std::string stars = " " + std::string(88, '*');
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        reset();
        device();
        s::calculatesolarcelll = true;
        s::power_solarintensity = 1000.0;
        sweeps({{1.0}});
        namespace cp = sq3::mod_current_poisson;
        cp::unconverged_steps = k.listed_before;
        bool first = true;
        for (int n = 0; n < 5; ++n) {
            const auto& p = points[n];
            // The step number and its entry in the list are both set before write(), which is when
            // the figures are picked up from the step.
            sq3::mod_current_poisson_coupled::bias_step = n;
            if (std::find(k.listed.begin(), k.listed.end(), n) != k.listed.end())
                cp::unconverged_steps.push_back(n);
            sq3::current_1d::current_el1dv(3) = -p.current;
            sq3::current_1d::current_el1dv(8) = -p.current;
            step({0, 0, 0.0, 0, 0, p.u});
            write(first);
            first = false;
        }
        // The expected lines below name fixed steps, so the figures must first be shown to come
        // from those steps.
        ASSERT_DOUBLE_EQ(s::i_shortcircuit, -20.0);
        ASSERT_DOUBLE_EQ(s::u_maximumpower, 0.4);
        ASSERT_DOUBLE_EQ(s::v_opencircuit, 0.55);
        const auto r = run_captured([] { sq3::solar::solarcellfeatures(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto lines = test_support::lines_of(r.out);
        const auto title = std::find(lines.begin(), lines.end(), " Solar cell results");
        // Guards the fixed offsets below, up to title + 15; it also fails if the title isn't
        // found, as the difference is then zero.
        ASSERT_GE(lines.end() - title, 15) << r.out;
        EXPECT_EQ(title[2],
                  " short-circuit current:     I_sc  =       -20.000000 [A/m^2]  (photo current: It "
                  "increases with smaller band gap.)");
        // P_max / (I_sc U_oc) = 4.8 / (20 * 0.55) = 0.436364.
        EXPECT_EQ(title[10], " fill factor:               FF    =         0.436364");
        EXPECT_EQ(title[14], stars);
        // Everything printed after the row of stars is compared, so a case with no expected lines
        // also proves that no warning appears.
        const std::vector<std::string> after(title + 15, lines.end());
        EXPECT_EQ(after, k.lines) << r.out;
    }
}

TEST_F(IvCharacteristics, ContactBlockReductionColumns) {
    sq3::control_cbr::calculatecbr_l = true;
    sq3::cbr_mod::cbr_leadv.resize(2);
    sq3::cbr_mod::lead(1).chemical_potential = 0.3;
    sq3::cbr_mod::lead(2).chemical_potential = -0.1;
    sq3::cbr_mod::total_num_sg = 1;
    sq3::cbr_mod::ballisticcurrentv.allocate({3});
    sq3::cbr_mod::ballisticcurrentv(1) = 7.0;
    sq3::cbr_mod::ballisticcurrentv(2) = 7.5;
    // A third entry that must not reach the file: with two leads and total_num_sg = 1, just the
    // first two values become columns.
    sq3::cbr_mod::ballisticcurrentv(3) = 99.0;
    step({1.0, 0.0, 0.0, 2.0, 0.0, 0.0});
    write(true);
    const auto h = header("IV_characteristics1D.dat");
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h[8], "CBRcurrent[A/m^2]");
    const auto rows = test_support::numeric_rows("IV_characteristics1D.dat");
    ASSERT_EQ(rows.size(), 1u);
    // The voltages are the negated chemical potentials of the leads, -(-0.1) = 0.1 and -0.3, not
    // the zeros given to step(). Contact 2 leads in the first 8 columns, but the two ballistic
    // currents keep their stored order.
    EXPECT_EQ(rows[0], (std::vector<double>{0.1, -0.3, 2.0, 1.0, 0.0, 0.0, 2.0, 1.0, 7.0, 7.5}));
    EXPECT_FALSE(fs::exists("IV_characteristics1D_new.dat"));
}
