// The inquiry functions of the ion and electrolyte tables: a record number
// outside the table prints the report of the illegal call and gives a blank
// record, whose fields read 0, and the run goes on; values given through a
// record are stored in it.
#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ii = sq3::mod_ion_inquiry_funcs;
namespace ei = sq3::mod_electrolyteinquiryfuncs;

class Inquiries : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        sq3::mod_ion_content::type_of_ion na;
        na.number = 1;
        na.name = "Na+";
        na.concentration = 0.1;
        na.valency = 1;
        sq3::mod_params_ion::params_ion = {na};
        sq3::mod_electrolytecontent::type_of_electrolyte e;
        e.ph = 7.0;
        e.concions = 1e-7;
        sq3::mod_params_electrolyte::params_electrolyte = {e};
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(Inquiries, NumbersOutsideTheTablesReportAndGiveZero) {
    struct bad_case {
        const char* noun;
        int n;
        double value;
    };
    sq3::out::capture cap;
    const bad_case cases[] = {{"ion", 0, ii::concentration_of_ion(0)},
                              {"ion", 2, ii::valency_of_ion(2)},
                              {"electrolyte", 2, ei::electrolyte_ph_value(2)},
                              {"electrolyte", -1, ei::electrolytephiinfinity(-1)[1]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noun);
        EXPECT_EQ(c.value, 0.0);
        EXPECT_NE(cap.str().find("This error call was due to " + std::string(c.noun) + " number"),
                  std::string::npos)
            << cap.str();
    }
    EXPECT_TRUE(ii::name_of_ion(5).empty());
    EXPECT_TRUE(ei::electrolyteregionofions(3).empty());
    // A write through a blank record is not read back.
    ii::concentration_of_ion(7) = 3.0;
    EXPECT_EQ(ii::concentration_of_ion(7), 0.0);
}

TEST_F(Inquiries, RecordsInsideTheTablesAreReadAndWritten) {
    EXPECT_EQ(ii::number_of_all_ions(), 1);
    EXPECT_EQ(ii::name_of_ion(1), "Na+");
    // Each record keeps its own ion number; past the table the blank record's 0.
    sq3::mod_ion_content::type_of_ion cl;
    cl.number = 4;
    cl.name = "Cl-";
    sq3::mod_params_ion::params_ion.push_back(cl);
    EXPECT_EQ(ii::number_of_ion(1), 1);
    EXPECT_EQ(ii::number_of_ion(2), 4);
    {
        sq3::out::capture quiet;
        EXPECT_EQ(ii::number_of_ion(3), 0);
    }
    ii::concentration_of_ion(1) = 0.2;
    EXPECT_EQ(sq3::mod_params_ion::params_ion[0].concentration, 0.2);
    EXPECT_EQ(ei::number_of_all_electrolytes(), 1);
    EXPECT_EQ(ei::electrolyte_conc_ions(1), 1e-7);
    ei::setelectrolytephiinfinity(1, {0.1, 0.2});
    EXPECT_EQ(ei::electrolytephiinfinity(1)[1], 0.2);
}
