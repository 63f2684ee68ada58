// Profiles of the device itself and the k-point suffixes of file names.
#include "control_routines/superlattice.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "profiles/device_profiles.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

#include <sstream>

namespace pr = sq3::profiles;
namespace gi = sq3::gitter;
using test_support::contains;

namespace {

// Four 1 nm cells with a material change at node 3. That node counts twice, so 5 nodes give the 6
// unknowns asserted in SetUp, with unknowns 3 and 4 both lying at 2 nm.
class DeviceProfilesTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{grid_test::even_planes(4, 1.0)}, {1, 1, 2, 2}});
        ASSERT_EQ(gi::lengvecv, 6);
    }
};

} // namespace

TEST_F(DeviceProfilesTest, KPointSuffixes) {
    EXPECT_EQ(pr::get_k_superlatticec(12), std::string(11, ' '));
    // The suffix keeps a fixed width of 11 characters: four for "_kSL", then the number
    // zero-padded to at least four digits, then blanks. 12 gives "0012" and three blanks, while
    // seven digits fill the field exactly.
    sq3::superlattice::superlattice1dl = true;
    EXPECT_EQ(pr::get_k_superlatticec(12), "_kSL0012   ");
    EXPECT_EQ(pr::get_k_superlatticec(123456), "_kSL123456 ");
    EXPECT_EQ(pr::get_k_superlatticec(1234567), "_kSL1234567");
    EXPECT_EQ(pr::get_k_parallelc(7), "_kpar0007");
    // Four digits are the limit here, so 10000 stops the run instead of yielding a longer or cut
    // suffix.
    const auto r = run([] { pr::get_k_parallelc(10000); });
    EXPECT_TRUE(r.stopped());
}

TEST_F(DeviceProfilesTest, ElectrolyteProfilesOnlyWithElectrolyte) {
    // No unknown in the electrolyte: no file and no log line, ion columns or not.
    gi::electrolyte_presentm = sq3::array2<int>({6, 3}, 0);
    // Only a later column is set. Column 1 stays zero, and that alone must suppress all output.
    gi::electrolyte_presentm(1, 2) = 1;
    auto r = run([] { pr::electrolyte_profile_out(""); });
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty("."));

    // Unknowns 4 to 6 are the right-hand side of the interface, starting with the second copy of
    // node 3.
    for (int a = 4; a <= 6; ++a)
        gi::electrolyte_presentm(a, 1) = 1;
    r = run([] { pr::electrolyte_profile_out(""); });
    ASSERT_FALSE(r.stopped()) << r.message;
    // The log names just the last file written, although the main and ion001 files exist too.
    EXPECT_EQ(r.out, " Plotted electrolyte_profile1D_ion002.dat\n");
    const auto l = lines("electrolyte_profile1D.dat");
    ASSERT_EQ(l.size(), 6u); // one line per unknown, no header
    EXPECT_TRUE(exists("electrolyte_profile1D_ion001.dat"));
    std::istringstream last(l[5]);
    double x = 0, v = 0;
    last >> x >> v;
    EXPECT_EQ(v, 1.0);
}

TEST_F(DeviceProfilesTest, QuantumGridOnlyWithQuantumRegions) {
    pr::quantum_grid_out("");
    EXPECT_TRUE(std::filesystem::is_empty("."));
    gi::num_qr_regions = 1;
    // Sized by the 5 nodes, not the 6 unknowns.
    gi::quantum_gridm = sq3::array3<int>({5, 1, 1}, 0);
    gi::quantum_gridm(2, 1, 1) = gi::quantum_gridm(3, 1, 1) = 1;
    const auto r = run([] { pr::quantum_grid_out(""); });
    ASSERT_FALSE(r.stopped()) << r.message;
    EXPECT_TRUE(contains(r.out, " Plotted quantum_grid1D.dat"));
    const auto l = lines("quantum_grid1D.dat");
    ASSERT_GE(l.size(), 6u);
    EXPECT_TRUE(contains(l[0], "QuantumClusterNumber"));
}
