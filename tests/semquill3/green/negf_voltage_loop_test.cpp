// The voltage sweep of the NEGF mode with stand-ins for the Green's
// functions, density and the other services of later parts: its bias
// points, outer iterations, inner cycles, checkpoints, contact dispatch,
// files and voltage steps.
#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/mod_scattered_green.hpp"
#include "green/negf_files.hpp"
#include "green/negf_loop_services.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace msg = sq3::mod_scattered_green;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace vs = sq3::voltage_sweep;
namespace fs = std::filesystem;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

// What the stand-ins saw.
struct pass_seen {
    int step, poisson_counter;
    double voltage, mu_left, mu_right;
};
std::vector<pass_seen> passes;
std::vector<int> saves; // poisson_counter at each checkpoint
std::vector<std::string> contact_models;
int converge_at = 1; // the outer test succeeds from this poisson_counter on

// Copies the globals at the moment of the call, because the loop goes on changing them; a list of
// references would show only the last state. With one bias point, entry 0 is the first pass with
// poisson_counter 0, and entry k is outer iteration k.
void initialisation_seen(int step, double voltage) {
    passes.push_back({step, gv::poisson_counter, voltage, pc::muv[0], pc::muv[1]});
}
// Decides the outer test only when the caller passes both an outer number and a flag. Any other
// call leaves the flag as it was.
void density_seen(int, std::optional<int> outer, bool* conv) {
    if (outer && conv) *conv = gv::poisson_counter >= converge_at;
}
// The argument is ignored; the counter comes from the global, so the list shows which outer
// iterations were already complete when the checkpoint was written.
void saver_seen(double) {
    saves.push_back(gv::poisson_counter);
}
void contacts_seen(const char* model, double) {
    contact_models.emplace_back(model);
}

class VoltageLoop : public ::testing::Test {
  protected:
    // Tests also call this by hand between cases, since a sweep releases greenlt4 and fills the
    // recording lists. The reset stands first so that it cannot undo the settings made below it.
    void SetUp() override {
        sq3::run_state::reset_all();
        passes.clear();
        saves.clear();
        contact_models.clear();
        converge_at = 1;
        auto& s = msg::services();
        s.get_intmass = [] {};
        s.initialisation = initialisation_seen;
        // Never reports convergence, so in these tests the inner cycle runs up to its limit and
        // the number of cycles can be predicted.
        s.get_green = [](int, bool* c) {
            if (c) *c = false;
        };
        s.get_density = density_seen;
        s.getselfenergies = [] {};
        s.get_current = [](int, double) {};
        s.scattering_rate = [] {};
        s.spectralfunction_ldos = [](int) {};
        s.progress_continue2 = [](double&, bool&) {};
        s.progress_saver2 = saver_seen;
        s.poissolve = [](double, int) {};
        s.contacts = contacts_seen;
        s.clean_up = [] {};

        dir_ = test_support::fresh_dir("negf_loop");
        // Joining with an empty name leaves a separator at the end, which is needed because file
        // names are appended to this string directly, as for IV.dat below.
        gv::greendirectoryc = (dir_ / "").string();
        // Relative to the directory above: its files are expected under dir_/contact.
        gv::greendirectorycontactc = "contact/";
        gv::convergencedirectoryc = (dir_ / "convergence" / "").string();
        fs::create_directories(dir_ / "contact");
        fs::create_directories(dir_ / "convergence");
        nc::nz = 3;
        nc::nez = 1; // test_greenL.mtx reads in-plane point 1
        nc::ne = 2;
        nc::max_cycle_counterv = {5, 5, 5};
        // The extents are read here, so nz, nez and ne must be set before. The profiles get 3
        // points and greenlt4 gets 3 x 3 x 1 x 2 elements.
        for (auto* p : {&gv::densityv, &gv::old_densityv, &gv::potentialv})
            ASSERT_TRUE(p->allocate({nc::nz}));
        ASSERT_TRUE(gv::greenlt4.allocate({nc::nz, nc::nz, nc::nez, nc::ne}));
        // Must follow the assignment of greendirectoryc, or the IV file would not land in the
        // scratch folder where iv() reads it.
        msg::iv_characteristics = sq3::negf_files::replace_file(gv::greendirectoryc + "IV.dat");
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    // Runs the whole loop and returns its log. A stop inside the loop becomes a status in the
    // result, so the caller has to check stopped() before it trusts the recorded lists.
    test_support::captured sweep(double voltage = 0.0) {
        return run_captured([&] { msg::negf_voltage_loop("test.in", true, voltage); });
    }
    std::vector<std::string> iv() const {
        return test_support::lines(test_support::read_file(dir_ / "IV.dat"));
    }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (const auto& l : test_support::lines(text))
            n += contains(l, part) ? 1 : 0;
        return n;
    }
    fs::path dir_;
};

} // namespace

TEST_F(VoltageLoop, OneBiasPointWithoutSweep) {
    // The outer test fails at poisson_counter 1 and 2 and succeeds at 3, which gives three outer
    // iterations after the first pass.
    converge_at = 3;
    const auto r = sweep();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, "  voltage sweep step no. =            0")) << r.out;
    // The first pass and outer iterations 1 to 3.
    ASSERT_EQ(passes.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(passes[static_cast<std::size_t>(k)].poisson_counter, k);
        EXPECT_EQ(passes[static_cast<std::size_t>(k)].step, 0);
    }
    // Inner cycles only from the second outer iteration on.
    EXPECT_EQ(count(r.out, " Inner cycle has finished."), 2);
    EXPECT_TRUE(has_line(r.out, " Get new Green's functions for poisson_counter = 1.")) << r.out;
    for (const char* f : {"minimum_conduction_band_edge_ind000.dat", "convergence_density_ind000.dat",
                          "convergence_density_temp_ind000.dat", "screening_length_Debye_ind000.dat",
                          "screening_length_Lindhard_ind000.dat"})
        EXPECT_TRUE(fs::exists(dir_ / "convergence" / f)) << f;
    EXPECT_EQ(test_support::lines(
                  test_support::read_file(dir_ / "convergence" / "minimum_conduction_band_edge_ind000.dat")),
              (std::vector<std::string>{" ConvergencyCounter  MIN(E_c)[eV]"}));
    EXPECT_TRUE(fs::exists(dir_ / "contact" / "poisson_slope_ind000.dat"));
    // One line per point of the lesser function's check file, one IV line.
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "test_greenL.mtx")).size(), 3u);
    ASSERT_EQ(iv().size(), 1u);
    EXPECT_EQ(test_support::numbers_of(iv()[0]), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_TRUE(contains(r.out, " the program ran ")) << r.out;
    // The run's arrays are released at its end.
    EXPECT_FALSE(gv::greenlt4.allocated());
}

TEST_F(VoltageLoop, CheckpointsAndInnerCycleLimits) {
    // Checkpoints at the start of outer iterations 3, 5 and 7.
    converge_at = 7;
    // A checkpoint sees the count of completed outer iterations: iteration 3 starts with
    // poisson_counter 2, a multiple of 2, and saves. The start of iteration 1, with counter 0,
    // must not save although 0 is a multiple too.
    gv::save_every_nth_iteration = 2;
    ASSERT_FALSE(sweep().stopped());
    EXPECT_EQ(saves, (std::vector<int>{2, 4, 6}));

    struct cycle_case {
        bool ballistic, poisson;
        int converge_at;
        std::vector<int> cycles; // inner cycles of outer iterations 2, 3, ...
    };
    // With Poisson, outer iteration 2 allows min(2 * 2, 5) = 4 cycles and iteration 3 allows min(2
    // * 3, 5) = 5. The number of entries in a row is converge_at - 1, as iteration 1 has no inner
    // cycle.
    const std::vector<cycle_case> cases{
        {true, false, 3, {2, 2}}, // ballistic: at most two
        {false, true, 3, {4, 5}}, // min(2 poisson_counter, max_cycle_counter)
        {false, false, 2, {5}},   // without Poisson only the limit ends the cycle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converge_at);
        SetUp();
        gv::ballisticl = c.ballistic;
        gv::solvepoissonequationl = c.poisson;
        converge_at = c.converge_at;
        // A period of 0 switches the checkpoint off.
        gv::save_every_nth_iteration = 0;
        const auto r = sweep();
        ASSERT_FALSE(r.stopped()) << r.out;
        std::vector<int> cycles;
        // Holds the latest cycle_counter printed. The finishing line turns it into the length of
        // that cycle, and the return to 0 keeps it from leaking into the next one.
        int last = 0;
        for (const auto& l : test_support::lines(r.out)) {
            const std::string label = " Inner cycle: cycle_counter = ";
            const auto at = l.find(label);
            if (at != std::string::npos)
                last = static_cast<int>(test_support::numbers_of(l.substr(at + label.size())).at(0));
            if (contains(l, " Inner cycle has finished.")) {
                cycles.push_back(last);
                last = 0;
            }
        }
        EXPECT_EQ(cycles, c.cycles);
        // SetUp emptied the list after the first sweep, so this judges the period of 0 alone.
        EXPECT_TRUE(saves.empty());
    }
}

TEST_F(VoltageLoop, SweepOfOneContactMovesItsChemicalPotential) {
    for (int contact : {1, 2}) {
        SCOPED_TRACE(contact);
        SetUp();
        // Two contacts; sweep 1 moves one of them by 0.1 V in 3 steps.
        sq3::mod_poisson_regions::poisson_regions.resize(2);
        sq3::mod_poisson_regions::region(1).poisson_cluster_number = 1;
        sq3::mod_poisson_regions::region(2).poisson_cluster_number = 2;
        // The count and the length of voltagesweepv have to agree.
        vs::numberofvoltagesweeps = 1;
        vs::voltagesweepv.resize(1);
        auto& s = vs::voltagesweepv.front();
        s.sweepactivel = true;
        // Three steps mean four bias points, since step 0 at zero bias is run as well.
        s.numberofsteps = 3;
        s.stepsizev = {0.1};
        // The sweep finds its contact by this cluster number, which is stored as a double and must
        // match one of the regions above.
        s.poissonclusternumberv = {static_cast<double>(contact)};
        const auto r = sweep();
        ASSERT_FALSE(r.stopped()) << r.out;
        // One first pass and one outer iteration per bias point.
        ASSERT_EQ(passes.size(), 8u);
        for (int k = 0; k <= 3; ++k) {
            const pass_seen& p = passes[static_cast<std::size_t>(2 * k)];
            EXPECT_EQ(p.step, k);
            // voltage = muv(1) - muv(2); the swept contact's level drops by dV.
            EXPECT_NEAR(p.voltage, contact == 1 ? -0.1 * k : 0.1 * k, 1e-12);
            // For contact 1 at k = 2 the left level is -0.2 and the right one 0, so voltage is
            // -0.2 and the IV file shows +0.2. For contact 2 the right level drops instead and
            // both signs turn round.
            EXPECT_NEAR(contact == 1 ? p.mu_left : p.mu_right, -0.1 * k, 1e-12);
            EXPECT_NEAR(contact == 1 ? p.mu_right : p.mu_left, 0.0, 1e-15);
            EXPECT_TRUE(fs::exists(dir_ / "convergence" /
                                   ("convergence_density_ind00" + std::to_string(k) + ".dat")));
        }
        EXPECT_TRUE(contains(r.out, contact == 1 ? "Voltage sweep of left contact: applied bias = "
                                                 : "Voltage sweep of right contact: applied bias = "))
            << r.out;
        // One IV line per bias point: the applied bias -voltage first.
        const auto lines = iv();
        ASSERT_EQ(lines.size(), 4u);
        for (int k = 0; k <= 3; ++k)
            EXPECT_NEAR(test_support::numbers_of(lines[static_cast<std::size_t>(k)])[0],
                        contact == 1 ? 0.1 * k : -0.1 * k, 1e-6);
    }
}

TEST_F(VoltageLoop, ContactModelDispatch) {
    gv::contact_scat = 1;
    converge_at = 2;
    // The expected models are in call order, so a call that is missing, added or moved makes the
    // comparison fail.
    struct dispatch_case {
        char type;
        std::vector<std::string> models; // outer 1, outer 2, inner cycle 1 of outer 2
    };
    const std::vector<dispatch_case> cases{
        {'D', {"get_direct_bulk_contacts", "get_direct_bulk_contacts", "get_direct_bulk_contacts"}},
        {'P', {"get_laser_contacts3", "get_laser_contacts3", "get_laser_contacts3"}},
        // The inner cycle computes no contact for real periodic contacts.
        {'R', {"get_real_barrier_contacts", "get_real_barrier_contacts"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        gv::contact_scat = 1;
        // Ballistic runs have at most two inner cycles, and only the first of them is expected to
        // add a contact call.
        gv::ballisticl = true;
        converge_at = 2;
        gv::contact_typec = c.type;
        ASSERT_FALSE(sweep().stopped());
        EXPECT_EQ(contact_models, c.models);
    }
    SetUp();
    gv::contact_scat = 1;
    // A letter that the dispatch does not know must end the run with status 1 and a message that
    // repeats the letter.
    gv::contact_typec = 'X';
    const auto r = sweep();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error scattered_green: contact_typeC ill-defined. contact_typeC = X"))
        << r.out;
}
