// The light generation of the solar cell needs a light axis; the optics
// reader always sets one, so its absence is an internal error that stops the
// run before anything is computed.
#include "output/mod_solar.hpp"
#include "setup_structure/light_generation.hpp"

#include "sq3_test_helpers.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LightGeneration, NoLightAxisStops) {
    sq3::mod_solar::reset();
    const auto r = test_support::run_captured([] { sq3::light_generation::calculate_light_generation(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              " Error read_import_data: Any IncidentLightDirectionLV must be .TRUE. (internal error).\n");
    EXPECT_FALSE(sq3::mod_solar::generationratelightmatgridv.allocated());
}

} // namespace
