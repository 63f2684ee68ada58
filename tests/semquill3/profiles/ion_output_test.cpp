// The ion profiles of a 1D electrolyte device: the charge code is checked
// before anything else, and without ions nothing is written or integrated.
#include "bio/mod_ion_content.hpp"
#include "common/run_state.hpp"
#include "profiles/density_output.hpp"

#include "../../support/sq3_test_helpers.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(IonOutput1D, ChargeCodeIsCheckedFirstAndNoIonsDoNothing) {
    sq3::run_state::reset_all();
    ASSERT_FALSE(sq3::mod_ion_content::ion_presentl);
    const auto bad = test_support::run_captured([] { sq3::out_routines::ion_output1d("el", "./"); });
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(test_support::contains(bad.out + bad.message, "Error ion_output1D: chargeC ill-defined."))
        << bad.out << bad.message;
    std::vector<double> integrals{1.5, 2.5};
    for (const char* code : {"io", "ie", "ih"}) {
        const auto r = test_support::run_captured(
            [&] { sq3::out_routines::ion_output1d(code, "./no_such_directory/", {}, integrals, true); });
        EXPECT_FALSE(r.stopped()) << code << r.out;
    }
    EXPECT_EQ(integrals, (std::vector<double>{1.5, 2.5}));
    sq3::run_state::reset_all();
}
