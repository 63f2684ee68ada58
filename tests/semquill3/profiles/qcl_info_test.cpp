// The quantum-cascade histograms: bins centred on the grid values with half
// bins at the ends and both borders included, a matrix element past the
// last bin counted only by energy, nothing at all outside 1D.
#include "common/system_specific_module.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"
#include "profiles/qcl_info.hpp"

#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace qi = sq3::qcl_info_mod;
namespace co = sq3::control_output;
using test_support::contains;

namespace {

// The tests feed single transitions, given as matrix element and energy, into the global histogram
// tables between initialisation and writing. Initialisation takes its grids from the control
// values set here, so these must be in place before it runs.
class QclInfoTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        sq3::module_common_masks::domain_dimension = 1;
        // One point count serves both the energy and the matrix element grid.
        co::dos_points = 5;
        co::dos_energyminimum = 0.0;
        co::dos_energymaximum = 4.0; // energy grid 0, 1, .., 4; elements 0, 0.01, .., 0.04
        co::sg_directory_out = "out/";
        std::filesystem::create_directories("out");
    }
};

} // namespace

TEST_F(QclInfoTest, BinsBordersAndElementsPastTheGrid) {
    const auto r = run([] {
        qi::qcl_info_initialize();
        // Energy bin 2 spans 0.5 to 1.5 and bin 3 spans 1.5 to 2.5, so this transition is counted
        // in both. The last element bin ends at 0.04, so 0.05 enters no element bin.
        qi::qcl_info(0.05, 1.5);  // on the border of energy bins 2 and 3; above every element bin
        qi::qcl_info(0.02, 1.0);  // energy bin 2, element bin 3
        qi::qcl_info(0.001, 4.0); // the last (half) energy bin; the first (half) element bin
    });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Output QCL information - initialization (preliminary)...\n")) << r.out;
    EXPECT_EQ(qi::energygridstep, 1.0);
    EXPECT_NEAR(qi::matrixelementsgridstep, 0.01, 1e-15);
    const double count1[] = {0, 2, 1, 0, 1};
    // Sums of the matrix elements per energy bin: bin 2 collects 0.05 + 0.02 = 0.07, and bin 3 has
    // the shared 0.05 alone.
    const double sum2[] = {0, 0.07, 0.05, 0, 0.001};
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(qi::qcl_info_1m(1, k), count1[k - 1]);
        EXPECT_NEAR(qi::qcl_info_2m(1, k), sum2[k - 1], 1e-15);
    }
    const double count5[] = {1, 0, 1, 0, 0};
    for (int l = 1; l <= 5; ++l) {
        EXPECT_EQ(qi::qcl_info_5m(1, l), count5[l - 1]) << l;
        for (int k = 1; k <= 5; ++k) {
            // The joint table takes element bin first, energy bin second. The transition with
            // element 0.05 is missing here, although the energy histogram counts it.
            const double c = (l == 3 && k == 2) || (l == 1 && k == 5) ? 1.0 : 0.0;
            EXPECT_EQ(qi::qcl_info_3m(l, k), c) << l << " " << k;
        }
    }
    EXPECT_NEAR(qi::qcl_info_4m(3, 2), 0.02, 1e-15);
    EXPECT_NEAR(qi::qcl_info_6m(1, 1), 0.001, 1e-15);

    const auto w = run([] { qi::qcl_info_write(); });
    ASSERT_FALSE(w.stopped()) << w.message << w.out;
    EXPECT_TRUE(contains(w.out, " Write QCL information (preliminary)...\n")) << w.out;
    for (const char* f : {"out/QCL_info1.dat", "out/QCL_info2.dat", "out/QCL_info5.dat", "out/QCL_info6.dat"})
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    const auto l1 = lines("out/QCL_info1.dat");
    ASSERT_EQ(l1.size(), 6u);
    EXPECT_TRUE(contains(l1[0], "energy[eV]  QCL_Info_1M(1,:)")) << l1[0];
    EXPECT_EQ(profile_test::numbers_of(l1[2]), (std::vector<double>{1.0, 2.0}));
    // The names of the two-dimensional outputs are matched by prefix, so their endings and extra
    // companion files do not matter.
    std::size_t fields = 0;
    for (const auto& e : std::filesystem::directory_iterator("out"))
        fields += e.path().filename().string().starts_with("QCL_info3") ||
                  e.path().filename().string().starts_with("QCL_info4");
    EXPECT_GE(fields, 2u);
    // Writing releases the tables, so the results have to be checked before it and a new
    // initialisation must precede further counting.
    EXPECT_FALSE(qi::qcl_info_1m.allocated());
}

TEST_F(QclInfoTest, OnePointGridsAndAnEarlierClustersTables) {
    // With one point there is no interval to divide by; the step is 0 and the bin shrinks to the
    // single value 0, which still counts because borders are included.
    co::dos_points = 1;
    const auto r = run([] {
        qi::qcl_info_initialize();
        qi::qcl_info(0.01, 3.0);
        // Initialising again while the tables are still allocated must not stop.
        qi::qcl_info_initialize(); // the tables of a cluster that was not written
        qi::qcl_info(0.0, 0.0);
        qi::qcl_info(0.01, 0.0);
    });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(qi::energygridstep, 0.0);
    // Both later transitions have energy 0, but just one has element 0, hence 2 here and 1 in the
    // joint and element tables.
    EXPECT_EQ(qi::qcl_info_1m(1, 1), 2.0);
    EXPECT_EQ(qi::qcl_info_3m(1, 1), 1.0);
    EXPECT_EQ(qi::qcl_info_5m(1, 1), 1.0);
}

TEST_F(QclInfoTest, NothingOutsideOneDimension) {
    for (int dim : {2, 3}) {
        sq3::module_common_masks::domain_dimension = dim;
        const auto r = run([] {
            qi::qcl_info_initialize();
            qi::qcl_info(0.01, 0.1);
            qi::qcl_info_write();
        });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        // The three calls must return before printing, allocating or creating a file, and counting
        // must cope with tables that were never set up.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(qi::qcl_info_1m.allocated());
        EXPECT_TRUE(std::filesystem::is_empty("out"));
    }
}
