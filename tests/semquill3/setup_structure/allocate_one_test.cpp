// The run-wide fields: extents, zero start, the contact table and the notes
// on contact kinds the current equations ignore.
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "setup_structure/allocate_one.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/current_fields.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace {

using test_support::has_line;
using test_support::lines;

// Both boundary records get the same control word, so a row can name any contact type without
// minding which record belongs to it. The default "voltage" makes ohmic and Schottky contacts
// count in num_contacts; "current" turns them into ignored ones that only give a note.
sq3::pois_info contact(const std::string& type, const std::string& control = "voltage") {
    sq3::pois_info c;
    c.typeC = type;
    c.ohmic_bc.controlc = control;
    c.schottky_bc.controlc = control;
    return c;
}

// The notes are compared as whole lines, so their spacing is part of the check, such as the two
// spaces before "So" and those inside "boundary  conditions" in the next one.
const std::string mixed_note =
    " Info allocate_one:  Mixed boundary conditions not yet implemented.  So they are ignored.";
const std::string current_note =
    " Info allocate_one:  Current-controlled boundary  conditions not yet implemented.  So they are ignored.";
const std::string dirichlet_note =
    " Info allocate_one:  Dirichlet boundary conditions on current clusters in "
    "current equation not yet defined.  So they are ignored.";
const std::string neumann_note = " Info allocate_one:  Neumann boundary conditions on current clusters in "
                                 "current equation not yet defined.  So they are ignored.";

class AllocateOneTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(1); }
    void TearDown() override { sq3::run_state::reset_all(); }
    static void reset(int dimension) {
        // The reset has to come before the sizes are set, because it clears the run-wide state
        // they belong to. The sizes 7 and 9 differ on purpose in effect: a field allocated with
        // the wrong one of the two extents fails its size check.
        sq3::run_state::reset_all();
        sq3::module_common_masks::domain_dimension = dimension;
        sq3::define_geometry::n_material_points = 7;
        sq3::gitter::lengvecv = 9;
    }
    // Clusters are numbered from 1 in list order. The list is taken by value because the numbers
    // are written into it before it is moved into place, and the separate allocated flag must be
    // set along with it.
    static void contacts(std::vector<sq3::pois_info> list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i].poisson_cluster_number = static_cast<int>(i) + 1;
        sq3::mod_poisson_regions::poisson_regions = std::move(list);
        sq3::mod_poisson_regions::poisson_regions_allocated = true;
    }
    static std::string allocate() {
        sq3::out::capture cap;
        sq3::mod_allocate_one::allocate_one();
        return cap.str();
    }
};

} // namespace

TEST_F(AllocateOneTest, FieldsStartAtZeroWithTheirExtents) {
    // Values left over from elsewhere must not survive.
    sq3::fermi_level::fermi_equilibrium = 0.7;
    // This array is not among the fields allocate_one sets up; the test expects the call to
    // release it, which is checked further down.
    sq3::pass_over_mod::potv_old.allocate({3}, 1.0);
    contacts({contact("ohmic"), contact("Schottky"), contact("Fermi")});
    allocate();
    for (const auto* a :
         {&sq3::potentials::phiv, &sq3::potentials::builtinpotentialv, &sq3::potentials::builtinpotential_clv,
          &sq3::fermi_level::fermi_nv, &sq3::fermi_level::fermi_pv, &sq3::physical_data::dens_intrinsicv,
          &sq3::physical_data::intrinsicdensityv, &sq3::current::gen_rec_elv, &sq3::current::gen_rec_hlv}) {
        ASSERT_EQ(a->size(), 9u);
        for (double v : *a)
            EXPECT_EQ(v, 0.0);
    }
    // These follow the 7 material points instead of the 9 unknowns, and only their extents are
    // checked here.
    for (const auto* a : {&sq3::current::generationmaterialgridv, &sq3::current_1d::current_el1dv,
                          &sq3::current_1d::current_hl1dv})
        EXPECT_EQ(a->size(), 7u);
    EXPECT_EQ(sq3::fermi_level::fermi_equilibrium, 0.0);
    EXPECT_FALSE(sq3::pass_over_mod::potv_old.allocated());
    // All three contacts count: the ohmic and the Schottky one through the default voltage
    // control, and the Fermi one, which needs no control word.
    EXPECT_EQ(sq3::current::num_contacts, 3);
    EXPECT_EQ(sq3::current::current_through_contactsv.extent(1), 3);
    EXPECT_EQ(sq3::current::current_through_contactsv.extent(2), 3);

    sq3::mod_allocate_one::deallocate_one();
    EXPECT_FALSE(sq3::potentials::phiv.allocated());
    EXPECT_FALSE(sq3::current_1d::current_el1dv.allocated());
    EXPECT_FALSE(sq3::current::current_through_contactsv.allocated());
}

TEST_F(AllocateOneTest, TwoDimensionsHaveNoLineCurrents) {
    // SetUp has already prepared one dimension, so the state is cleared and sized again for two.
    reset(2);
    allocate();
    EXPECT_FALSE(sq3::current_1d::current_el1dv.allocated());
    EXPECT_FALSE(sq3::current_1d::current_hl1dv.allocated());
    EXPECT_TRUE(sq3::current::generationmaterialgridv.allocated());
    // Releasing does not ask for the line currents.
    EXPECT_NO_THROW(sq3::mod_allocate_one::deallocate_one());
}

TEST_F(AllocateOneTest, ContactKindsGiveTheCountAndTheNotes) {
    struct row {
        const char* name;
        std::vector<sq3::pois_info> list;
        int num_contacts;
        std::vector<std::string> notes;
    };
    // Notes come in a fixed order, mixed, current-controlled, then Neumann, whatever the order of
    // the list: the untreated row lists Neumann first and still expects it last. A Fermi-linear
    // contact neither counts nor gives a note. Repeats of one type share a note, while ohmic and
    // Schottky under current control each give their own. In the last row four of five contacts
    // count, all but the Dirichlet one.
    const std::vector<row> rows = {
        {"no contacts", {}, 0, {}},
        {"all Dirichlet", {contact("Dirichlet"), contact("Dirichlet")}, 0, {dirichlet_note}},
        {"untreated kinds",
         {contact("Neumann"), contact("mixed"), contact("Fermi-linear"), contact("ohmic", "current")},
         0,
         {mixed_note, current_note, neumann_note}},
        {"two current-controlled ohmics print once",
         {contact("ohmic", "current"), contact("ohmic", "current")},
         0,
         {current_note}},
        {"current-controlled ohmic and Schottky print twice",
         {contact("ohmic", "current"), contact("Schottky", "current")},
         0,
         {current_note, current_note}},
        {"voltage-controlled and Fermi count",
         {contact("ohmic"), contact("Dirichlet"), contact("Schottky"), contact("Fermi"), contact("ohmic")},
         4,
         {dirichlet_note}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs a fresh state, since a second allocation on top of the first stops the
        // run.
        reset(1);
        contacts(r.list);
        const std::string text = allocate();
        EXPECT_EQ(sq3::current::num_contacts, r.num_contacts);
        EXPECT_EQ(sq3::current::current_through_contactsv.extent(1), r.num_contacts);
        // Comparing the whole list also catches an extra note, a repeated one or a changed order,
        // and an empty list demands that nothing is printed.
        EXPECT_EQ(lines(text), r.notes) << text;
    }
}

TEST_F(AllocateOneTest, SecondAllocationNamesTheArray) {
    allocate();
    sq3::out::capture cap;
    // The array named below exists only in one dimension, so this test depends on the
    // one-dimensional state from SetUp.
    EXPECT_THROW(sq3::mod_allocate_one::allocate_one(), sq3::stop_exception);
    EXPECT_TRUE(has_line(cap.str(), " Error allocate_one: current_el1dv is already allocated.")) << cap.str();
}
