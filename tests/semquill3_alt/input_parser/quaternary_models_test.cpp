// The quaternary alloy tables and the zincblende reader under its
// quaternary name.
#include "input_parser/material_models/allocate_quaternary_models.hpp"
#include "input_parser/material_models/quaternary_records.hpp"
#include "input_parser/material_models/read_zb_quaternary_models.hpp"

#include "../../semquill3/input_parser/material_models/override_fixture.hpp"

#include <set>
#include <string>
#include <vector>

using namespace override_tests;

namespace {

// Every list of a new binary record is absent, as the ternary allocation gives them.
template <class Binary> bool fresh(const Binary& b) {
    return !b.filled && dump(b) == dump(Binary{}) && b.binary_type.empty();
}

template <class Table> void expect_fresh_table(const Table& table, std::size_t count) {
    ASSERT_EQ(table.size(), count);
    std::set<const void*> binaries;
    for (const auto& q : table) {
        for (const auto* b : {&q.binary_1, &q.binary_2, &q.binary_3}) {
            EXPECT_TRUE(fresh(*b));
            binaries.insert(b);
        }
        EXPECT_TRUE(q.quaternary_type.empty());
    }
    EXPECT_EQ(binaries.size(), 3 * count); // distinct records
}

TEST(QuaternaryTables, AllocationByCount) {
    sq3::run_state::reset_all();
    EXPECT_TRUE(mm::quaternary_zb_dflt.empty());
    EXPECT_TRUE(mm::quaternary_wz_dflt.empty());
    for (int n : {0, -1}) {
        mm::allocate_zb_quaternary_models(2);
        mm::allocate_zb_quaternary_models(n);
        EXPECT_TRUE(mm::quaternary_zb_dflt.empty()) << n;
        mm::allocate_wz_quaternary_models(n);
        EXPECT_TRUE(mm::quaternary_wz_dflt.empty()) << n;
    }
    mm::allocate_zb_quaternary_models(2);
    expect_fresh_table(mm::quaternary_zb_dflt, 2);
    // A second call replaces the table with new records, without error;
    // each crystal's call leaves the other table alone.
    mm::quaternary_zb_dflt[0].binary_2.binary_type = "GaAs";
    mm::allocate_wz_quaternary_models(3);
    expect_fresh_table(mm::quaternary_wz_dflt, 3);
    EXPECT_EQ(mm::quaternary_zb_dflt.size(), 2u);
    EXPECT_EQ(mm::quaternary_zb_dflt[0].binary_2.binary_type, "GaAs");
    mm::quaternary_wz_dflt[2].material_name = "AlInGaN";
    mm::allocate_zb_quaternary_models(1);
    expect_fresh_table(mm::quaternary_zb_dflt, 1);
    EXPECT_EQ(mm::quaternary_wz_dflt.size(), 3u);
    EXPECT_EQ(mm::quaternary_wz_dflt[2].material_name, "AlInGaN");
    sq3::run_state::reset_all();
}

class QuaternaryReader : public override_fixture<sq3::type_binary_zb_dflt> {
  protected:
    // Both zincblende readers with the alloy reader `alloys`, after a fresh
    // preparation; quaternary tables present beforehand.
    test_support::captured run(const std::string& input, void (*alloys)()) {
        reset_state();
        prepare(input, {{2, "Al(x)Ga(1-x)As"}});
        mm::allocate_zb_quaternary_models(2);
        mm::quaternary_zb_dflt[1].quaternary_type = "AlGaInAs";
        return test_support::run_captured([alloys] {
            mm::read_zb_binary_models();
            alloys();
        });
    }
};

// The same records and the same messages as the ternary reader, and the
// quaternary tables as they were.
TEST_F(QuaternaryReader, ReadsAsTheTernaryReader) {
    for (const std::string& values :
         {std::string(" bow-conduction-band-energies = 0.5d0 0d0 0.055d0\n"),
          std::string(" bow-conduction-band-energies = 0.5d0 0d0 0.055d0 1d0\n")}) {
        SCOPED_TRACE(values);
        const auto input = ternary_entry("Al(x)Ga(1-x)As", values);
        const auto ternary = run(input, mm::read_zb_ternary_models);
        const auto records = mm::ternary_zb_dflt;
        const auto quaternary = run(input, mm::read_zb_quaternary_models);
        EXPECT_EQ(quaternary.out, ternary.out);
        EXPECT_EQ(quaternary.stopped(), ternary.stopped());
        EXPECT_EQ(quaternary.status, ternary.status);
        ASSERT_EQ(mm::ternary_zb_dflt.size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(dump_bowing(mm::ternary_zb_dflt[k]), dump_bowing(records[k]));
            EXPECT_EQ(dump(mm::ternary_zb_dflt[k].binary_x), dump(records[k].binary_x));
            EXPECT_EQ(dump(mm::ternary_zb_dflt[k].binary_1mx), dump(records[k].binary_1mx));
        }
        ASSERT_EQ(mm::quaternary_zb_dflt.size(), 2u);
        EXPECT_EQ(mm::quaternary_zb_dflt[1].quaternary_type, "AlGaInAs");
        EXPECT_TRUE(fresh(mm::quaternary_zb_dflt[0].binary_1));
    }
}

} // namespace
