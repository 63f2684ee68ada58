// The strain step: which strain model wins, its lines, the 1D restriction of
// the numerical strain, and the calls it hands on.
#include "strain/strain_control.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "output/control_output.hpp"
#include "output/read_import_data.hpp"
#include "strain/strain_services.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <functional>
#include <string>
#include <vector>

namespace fc = sq3::flow_control;
using test_support::lines;

namespace {

struct outcome {
    std::string out;
    bool stopped = false;
};

outcome strain_step(int dimension, const std::function<void()>& settings) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = dimension;
    settings();
    sq3::out::capture cap;
    outcome r;
    try {
        sq3::mod_set_strain::set_strain();
    } catch (const sq3::stop_exception&) {
        r.stopped = true;
    }
    r.out = cap.str();
    return r;
}

const std::string homogeneous = "  strain-calculation  = homogeneous-strain";
const std::vector<std::string> homogeneous_warning = {
    "  WARNING: 'homogeneous-strain' only works for layers (e.g. in 1D) ",
    "  where the strain is homogeneous in 2 directions.",
    "  Make sure that this is appropriate for your 2D/3D geometry."};

} // namespace

class StrainStepTest : public ::testing::Test {
  protected:
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(StrainStepTest, ModelsPrintTheirLinesInPrecedence) {
    struct row {
        const char* name;
        int dimension;
        std::function<void()> settings;
        std::vector<std::string> expected;
        bool stopped;
    };
    std::vector<std::string> homogeneous_2d = {homogeneous};
    homogeneous_2d.insert(homogeneous_2d.end(), homogeneous_warning.begin(), homogeneous_warning.end());
    const std::vector<row> rows = {
        {"import wins over minimization",
         2,
         [] {
             sq3::mod_import_data::import_strain_datal = true;
             fc::strain_minimization = true;
         },
         {"  strain-calculation  = $import-data-on-material-grid (import-strain)"},
         false},
        {"homogeneous in 1D", 1, [] { fc::homogeneous_strain = true; }, {homogeneous}, false},
        {"homogeneous in 2D warns and goes on", 2, [] { fc::homogeneous_strain = true; }, homogeneous_2d,
         false},
        {"hydrostatic in 3D",
         3,
         [] { fc::hydrostatic_strain = true; },
         {"  strain-calculation  = hydrostatic-strain",
          "  WARNING 'hydrostatic-strain':", "  Make sure that this is appropriate for your 2D/3D geometry."},
         false},
        {"no model prints nothing", 2, [] {}, {}, false},
        {"minimization in 1D needs the new routine",
         1,
         [] { fc::strain_minimization = true; },
         {"  strain-calculation  = strain-minimization", "  Now calculate strain.",
          "Error set_strain: Numerical strain in 1D is possible only if 'new-strain-routine = yes'."},
         true},
        {"minimization in 2D goes to the solver",
         2,
         [] { fc::strain_minimization = true; },
         {"  strain-calculation  = strain-minimization", "  Now calculate strain.",
          " Error calculate_strain: not available in this build."},
         true},
        {"minimization in 1D with the new routine goes to the solver",
         1,
         [] {
             fc::strain_minimization = true;
             sq3::control_numeric::newstrainroutinel = true;
         },
         {"  strain-calculation  = strain-minimization", "  Now calculate strain.",
          " Error calculate_strain: not available in this build."},
         true},
        {"zero strain",
         1,
         [] { fc::no_strain_l = true; },
         {"  strain-calculation  = zero-strain-amorphous"},
         false},
        {"requested strain output is handed on",
         1,
         [] { sq3::control_output::strain_out = true; },
         {" Error output_strain: not available in this build."},
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto got = strain_step(r.dimension, r.settings);
        EXPECT_EQ(lines(got.out), r.expected) << got.out;
        EXPECT_EQ(got.stopped, r.stopped);
    }
}

TEST_F(StrainStepTest, ZeroStrainSetsTheZeroTensorSwitch) {
    strain_step(1, [] { fc::no_strain_l = true; });
    EXPECT_TRUE(sq3::strain_data::straintensorzerol);
    strain_step(1, [] { fc::homogeneous_strain = true; });
    EXPECT_FALSE(sq3::strain_data::straintensorzerol);
    // The Voigt table is ready for the strain code.
    EXPECT_EQ(sq3::strain_data::map_tensor_to_voigtm[1][2], 4);
}
