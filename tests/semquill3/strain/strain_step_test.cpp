// The strain step: which strain model wins, its lines, the 1D restriction of
// the numerical strain, and the calls it hands on.
#include "strain/strain_control.hpp"

#include "input_parser/strain_and_substrate/strain_info.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "output/control_output.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/strain_services.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fc = sq3::flow_control;
using test_support::lines;

namespace {

// The text printed during one strain step and whether a stop_exception ended it; stopped stays
// false unless the catch below sets it.
struct outcome {
    std::string out;
    bool stopped = false;
};

// Runs set_strain once from a fresh state. The order matters: the reset comes first so nothing
// leaks in from an earlier run, then the dimension, then the caller's settings, which therefore
// survive the reset. Nothing is reset afterwards, so a test can look at the strain data the step
// left behind.
outcome strain_step(int dimension, const std::function<void()>& settings) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = dimension;
    settings();
    // Capturing begins after the settings have run, so the text holds what set_strain itself
    // prints.
    sq3::out::capture cap;
    outcome r;
    // Other exception types pass through and fail the test. The text is read after the try block,
    // so lines printed before a stop are kept and can be compared.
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
    // strain_step leaves its state in place, so the reset here keeps the last run of one test out
    // of the next.
    void TearDown() override { sq3::run_state::reset_all(); }
};

// Each row gives a dimension and settings, and the full list of printed lines must match in order,
// so an extra line fails a row just as a missing one does.
TEST_F(StrainStepTest, ModelsPrintTheirLinesInPrecedence) {
    struct row {
        const char* name;
        int dimension;
        std::function<void()> settings;
        std::vector<std::string> expected;
        bool stopped;
    };
    // The model's own line comes first and the three warning lines follow, four lines in all; the
    // 1D row expects the first line alone.
    std::vector<std::string> homogeneous_2d = {homogeneous};
    homogeneous_2d.insert(homogeneous_2d.end(), homogeneous_warning.begin(), homogeneous_warning.end());
    const std::vector<row> rows = {
        {"import wins over minimization",
         2,
         [] {
             // Both models are switched on at once. Only the import line is expected, so
             // minimization must not even announce itself.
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
          "Error set_strain: Numerical strain in 1D is possible only if 'new-strain-routine = yes'.",
          " strain-calculation = strain-minimization in 1D takes 'new-strain-routine = yes' in "
          "$numeric-control; "
          "the input gives none."},
         true},
        {"minimization without its model read calculates nothing",
         2,
         [] { fc::strain_minimization = true; },
         {"  strain-calculation  = strain-minimization", "  Now calculate strain.",
          "  Calculation of strain finished."},
         false},
        {"minimization in 1D with the new routine is let through",
         1,
         [] {
             // The settings are those of the stopping 1D row plus this one switch, so the
             // difference between the two rows comes from the switch alone.
             fc::strain_minimization = true;
             sq3::control_numeric::newstrainroutinel = true;
         },
         {"  strain-calculation  = strain-minimization", "  Now calculate strain.",
          "  Calculation of strain finished."},
         false},
        {"zero strain",
         1,
         [] { fc::no_strain_l = true; },
         {"  strain-calculation  = zero-strain-amorphous"},
         false},
        {"requested strain output is handed on",
         1,
         [] { sq3::control_output::strain_out = true; },
         {"Done strain output.", "  Output of strain finished."},
         false},
    };
    // The rows are independent of their order, because strain_step resets the state before each of
    // them.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const auto got = strain_step(r.dimension, r.settings);
        EXPECT_EQ(lines(got.out), r.expected) << got.out;
        EXPECT_EQ(got.stopped, r.stopped);
    }
}

// The energy densities of a step whose strain files are not written are
// released: the next outer-sweep step makes them again instead of stopping.
TEST_F(StrainStepTest, EnergyDensitiesWithoutStrainFilesDoNotBlockTheNextStep) {
    // Asks for the energy density output under zero strain. The expected energy is therefore 0,
    // whatever volume and charge are set here.
    const auto settings = [] {
        fc::no_strain_l = true;
        sq3::control_output::elasticenergydensityout_l = true;
        sq3::gitter::simulationvolume = 1;
        sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
    };
    const auto first = strain_step(1, settings);
    EXPECT_FALSE(first.stopped) << first.out;
    // An array still allocated at this point would meet the second step below, which runs on the
    // same state.
    EXPECT_FALSE(sq3::strain_data::elasticenergydensityv.allocated());
    sq3::out::capture cap;
    // Calls set_strain directly, since strain_step would reset the state first and hide anything
    // the first step had left allocated.
    sq3::mod_set_strain::set_strain(2);
    EXPECT_TRUE(
        test_support::has_line(cap.str(), " energy of elastic deformation =     0.00000000E+00 [eV/nm^2]"))
        << cap.str();
}

// The returned text is ignored here; the test reads the state that strain_step leaves behind.
TEST_F(StrainStepTest, ZeroStrainSetsTheZeroTensorSwitch) {
    strain_step(1, [] { fc::no_strain_l = true; });
    EXPECT_TRUE(sq3::strain_data::straintensorzerol);
    // This run starts from a reset, so it shows that the homogeneous model does not set the
    // switch, not that it clears one already set.
    strain_step(1, [] { fc::homogeneous_strain = true; });
    EXPECT_FALSE(sq3::strain_data::straintensorzerol);
    // The Voigt table is ready for the strain code.
    EXPECT_EQ(sq3::strain_data::map_tensor_to_voigtm[1][2], 4);
}

// The raw strain file: written after the strain step when asked, read back
// by a later step that reads the raw strain, under the outer step's number.
TEST_F(StrainStepTest, RawStrainIsSavedAndReadBackUnderTheOuterStep) {
    namespace fs = std::filesystem;
    // The raw directories below are relative paths, so the working directory is moved to a scratch
    // directory and the old one is kept for the end of the test.
    const fs::path old_dir = fs::current_path();
    const fs::path dir = test_support::fresh_dir("strain_step_raw");
    fs::current_path(dir);
    namespace st = sq3::strain_data;
    // Shared by the writing and the reading half. Input and output directory are the same, so the
    // second half finds the files of the first, and the point count matches the array's second
    // extent.
    const auto settings = [] {
        sq3::dimension::dimensionc = "2D";
        sq3::define_geometry::n_material_points = 2;
        fc::raw_directory_in = "raw";
        sq3::control_output::raw_directory_out = "raw";
    };
    fs::create_directories("raw");
    // The array is allocated inside the callback because strain_step resets the state before
    // calling it.
    const auto saved = strain_step(2, [&] {
        settings();
        sq3::control_output::raw_strain_out = true;
        sq3::strain_info::strain_calcl = true;
        // Six components for each of the two material points, filled with 0.001 to 0.012. All
        // twelve values differ, so a swapped order would show when they are read back.
        st::eps_gridm.allocate({6, 2});
        for (int i = 1; i <= 12; ++i)
            st::eps_gridm.flat()[static_cast<std::size_t>(i - 1)] = 0.001 * i;
    });
    // strain_step calls set_strain without a step; write once more under step 3.
    EXPECT_EQ(lines(saved.out), std::vector<std::string>{"  Output of raw-strain finished."}) << saved.out;
    sq3::out::capture cap;
    // The array and settings of the first call are still in place, so this call writes them again,
    // now with the step in the file name: 3 becomes ind003.
    sq3::mod_set_strain::set_strain(3);
    EXPECT_TRUE(fs::exists("raw/strain_store_eps2D.raw"));
    EXPECT_TRUE(fs::exists("raw/strain_store_eps2D_ind003.raw"));

    // Clears the strain held in memory, so the values compared below have to come from the file.
    // The dimension is set by hand because strain_step cannot pass a step number.
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 2;
    settings();
    fc::raw_strain_inl = true;
    // Asked for with the raw output on too, the strain read back is not written again.
    sq3::control_output::raw_strain_out = true;
    sq3::out::capture read_cap;
    sq3::mod_set_strain::set_strain(3);
    // Asserted rather than expected, since the loop below reads the array's elements.
    ASSERT_TRUE(st::eps_gridm.allocated());
    for (int i = 1; i <= 12; ++i)
        EXPECT_DOUBLE_EQ(st::eps_gridm.flat()[static_cast<std::size_t>(i - 1)], 0.001 * i);
    EXPECT_TRUE(test_support::has_line(read_cap.str(), "  Reading in of raw-strain finished."))
        << read_cap.str();
    EXPECT_FALSE(test_support::has_line(read_cap.str(), "  Output of raw-strain finished."));
    // Leaves the scratch directory before deleting it, so the process is not left in a directory
    // that no longer exists.
    fs::current_path(old_dir);
    test_support::remove_scratch_dir(dir);
}
