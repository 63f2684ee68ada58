// The checkpoint of a NEGF run on a small state: the record layout of the
// files (their lengths), a save and restore that gives back every array bit
// for bit, the restore request by "run.txt", the files clean_up leaves, and
// the restores that must not start (another grid, an emptied checkpoint)
// and the save that cannot be framed.
#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/negf_checkpoint.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <complex>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace sg = sq3::subroutines;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace fs = std::filesystem;
using complex8 = std::complex<double>;
using test_support::contains;
using test_support::run_captured;

namespace {

template <class T, int R> std::vector<unsigned char> bytes_of(const sq3::negf_array<T, R>& a) {
    std::vector<unsigned char> b(a.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), a.data(), b.size());
    return b;
}

// A ballistic state of 4 points, 3 in-plane and 2 total energies, with
// random numbers in every array that the checkpoint holds.
class Checkpoint : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_checkpoint");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorystopc = "stop/";
        gv::greendirectorycontactc = "contact/";
        gv::greendirectoryscratesc = "sc_rates/";
        gv::greendirectorytestdebugc = (dir_ / "test_debug" / "").string();
        fs::create_directories(dir_ / "stop");
        allocate(4);
        std::mt19937_64 g(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (auto* a : {&gv::greenrt4, &gv::greenlt4})
            for (complex8& x : a->flat())
                x = {u(g), u(g)};
        for (complex8& x : gv::selfbrt5.flat())
            x = {u(g), u(g)};
        for (auto* v : {&gv::densityv, &gv::potentialv, &gv::massv, &gv::currv, &gv::e_mappingv})
            for (double& x : v->flat())
                x = u(g);
        for (double& x : gv::kineticm.flat())
            x = u(g);
        nc::devicelength = 8.0;
        nc::delta = 2.0;
        pc::muv = {0.05, 0.0};
        pc::debye_screening_length = 75.0;
        gv::poisson_counter = 20;
        gv::cycle_counter = 2;
        gv::density_convergence = 3e-6;
        gv::ballisticl = true;
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    // The arrays of a run with nz points (selfrt4, selflt4 and the coupling
    // tables stay unallocated, as in a ballistic run).
    static void allocate(int nz) {
        nc::nz = nz;
        nc::nez = 3;
        nc::ne = 2;
        nc::nr_dself = 1;
        nc::c_nz = 2;
        for (auto* a : {&gv::greenrt4, &gv::greenlt4}) {
            a->deallocate();
            ASSERT_TRUE(a->allocate({nz, nz, nc::nez, nc::ne}));
        }
        gv::selfbrt5.deallocate();
        ASSERT_TRUE(gv::selfbrt5.allocate({2, 2, nc::nez, nc::ne, 2}));
        for (auto* v : {&gv::densityv, &gv::potentialv, &gv::massv}) {
            v->deallocate();
            ASSERT_TRUE(v->allocate({nz}));
        }
        gv::currv.deallocate();
        ASSERT_TRUE(gv::currv.allocate({2}, {nz - 1}));
        gv::e_mappingv.deallocate();
        ASSERT_TRUE(gv::e_mappingv.allocate({nc::ne}));
        gv::kineticm.deallocate();
        ASSERT_TRUE(gv::kineticm.allocate({nz, nc::ne}));
    }
    fs::path stop_dir() const { return dir_ / "stop"; }
    std::uintmax_t size_of(const char* name) const { return fs::file_size(stop_dir() / name); }
    test_support::captured save(double voltage = 0.05) {
        return run_captured([&] { sg::progress_saver2(voltage); });
    }
    test_support::captured restore(double& voltage, bool& restored) {
        return run_captured([&] { sg::progress_continue2(voltage, restored); });
    }
    fs::path dir_;
};

} // namespace

// Records of 60 and 104 bytes with their frames; five texts of 987 bytes.
TEST_F(Checkpoint, RecordLayout) {
    const auto r = save();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(size_of("numerical_constants.sav"), 180u);
    EXPECT_EQ(size_of("dir_names.sav"), 4943u);
    EXPECT_EQ(size_of("physical_constants.sav"), 8u + 7u * 8u);
    EXPECT_EQ(size_of("green.sav"), 2u * (8u + 16u * 4u * 4u * 3u * 2u));
    EXPECT_EQ(size_of("self.sav"), 0u); // not allocated in a ballistic run
    EXPECT_EQ(size_of("theta_integral6T4.sav"), 0u);
    EXPECT_EQ(size_of("selfB.sav"), 8u + 16u * 2u * 2u * 3u * 2u * 2u);
    EXPECT_EQ(test_support::printed_line(r.out, 1), " writing the Green's functions on hard drive");
    EXPECT_EQ(test_support::printed_line(r.out, -1), " The saving of the program process is done!");
}

// Without "run.txt" nothing is read; with it every saved value comes back
// bit for bit, the voltage and the counters included.
TEST_F(Checkpoint, SaveAndRestoreGiveBackEveryArray) {
    ASSERT_FALSE(save(0.05).stopped());
    const auto green = bytes_of(gv::greenrt4), lesser = bytes_of(gv::greenlt4),
               leads = bytes_of(gv::selfbrt5);
    const auto density = bytes_of(gv::densityv), current = bytes_of(gv::currv),
               hopping = bytes_of(gv::kineticm);
    for (auto* a : {&gv::greenrt4, &gv::greenlt4})
        a->fill({});
    gv::selfbrt5.fill({});
    gv::densityv.fill(0.0);
    gv::currv.fill(0.0);
    gv::kineticm.fill(0.0);
    gv::poisson_counter = 3;
    pc::debye_screening_length = 1.0;

    double voltage = 0.3;
    bool restored = false;
    auto r = restore(voltage, restored);
    EXPECT_FALSE(restored);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(gv::poisson_counter, 3);

    test_support::write_file(stop_dir() / "run.txt", "restart\n");
    r = restore(voltage, restored);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(restored);
    EXPECT_EQ(voltage, 0.05);
    EXPECT_EQ(gv::poisson_counter, 20);
    EXPECT_EQ(gv::cycle_counter, 2);
    EXPECT_EQ(gv::density_convergence, 3e-6);
    EXPECT_EQ(pc::debye_screening_length, 75.0);
    EXPECT_EQ(bytes_of(gv::greenrt4), green);
    EXPECT_EQ(bytes_of(gv::greenlt4), lesser);
    EXPECT_EQ(bytes_of(gv::selfbrt5), leads);
    EXPECT_EQ(bytes_of(gv::densityv), density);
    EXPECT_EQ(bytes_of(gv::currv), current);
    EXPECT_EQ(bytes_of(gv::kineticm), hopping);
    EXPECT_EQ(gv::greendirectorystopc, "stop/");
    EXPECT_EQ(test_support::printed_line(r.out, -1), " The reading of former program process is done!");
}

// A normal end leaves every file empty but the directory names; a restore
// request then finds no state and stops before any value changes.
TEST_F(Checkpoint, CleanUpEmptiesTheCheckpoint) {
    ASSERT_FALSE(save().stopped());
    const auto r = run_captured([] { sg::clean_up(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& names = sg::clean_up_file_names();
    ASSERT_EQ(names.size(), 22u);
    for (const std::string& n : names)
        EXPECT_EQ(fs::file_size(stop_dir() / n), n == "dir_names.sav" ? 4943u : 0u) << n;

    test_support::write_file(stop_dir() / "run.txt", "");
    double voltage = 0.3;
    bool restored = false;
    const auto density = bytes_of(gv::densityv);
    const auto c = restore(voltage, restored);
    EXPECT_TRUE(c.stopped());
    EXPECT_FALSE(restored);
    EXPECT_TRUE(contains(c.out, "Error progress_continue2: The checkpoint file " +
                                    (stop_dir() / "green.sav").string() + " ends before record 1"))
        << c.out;
    EXPECT_TRUE(contains(c.out, "holds 0 bytes of it, this run's arrays take 1536 bytes.")) << c.out;
    EXPECT_EQ(voltage, 0.3);
    EXPECT_EQ(bytes_of(gv::densityv), density);
}

// A checkpoint of a run with another number of grid points does not fit:
// the restore names green.sav and both lengths, and changes nothing.
TEST_F(Checkpoint, AnotherGridStopsTheRestore) {
    ASSERT_FALSE(save().stopped());
    allocate(5);
    gv::poisson_counter = 4;
    test_support::write_file(stop_dir() / "run.txt", "");
    double voltage = 0.3;
    bool restored = false;
    const auto c = restore(voltage, restored);
    EXPECT_TRUE(c.stopped());
    EXPECT_TRUE(contains(c.out, (stop_dir() / "green.sav").string() +
                                    " does not fit this run: record 1 (greenRT4) holds " +
                                    std::to_string(16 * 4 * 4 * 3 * 2) + " bytes, this run's arrays take " +
                                    std::to_string(16 * 5 * 5 * 3 * 2) + " bytes."))
        << c.out;
    EXPECT_EQ(nc::nz, 5);
    EXPECT_EQ(gv::poisson_counter, 4);
    EXPECT_FALSE(restored);
}

// An array beyond 2^31 - 1 bytes cannot be framed: the save is skipped with
// a warning naming it, and the previous checkpoint stays as it was. (The
// array is allocated but never touched, so it costs no memory.)
TEST_F(Checkpoint, ArrayTooLargeForARecordKeepsThePreviousCheckpoint) {
    ASSERT_FALSE(save().stopped());
    const auto before = size_of("green.sav");
    gv::greenlt4.deallocate();
    ASSERT_TRUE(gv::greenlt4.allocate({1024, 1024, 129, 1})); // 2164260864 bytes
    const auto r = save();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Warning progress_saver2: greenLT4 takes 2164260864 bytes")) << r.out;
    EXPECT_TRUE(contains(r.out, "The checkpoint is skipped; the previous one is kept.")) << r.out;
    EXPECT_FALSE(contains(r.out, "writing the Green's functions")) << r.out;
    EXPECT_EQ(size_of("green.sav"), before);
}
