// The voltage sweeps: reading, the voltages of every step and the contacts
// they are written into.
#include "control_routines/control_magnetic.hpp"
#include "control_routines/sweeps.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include "contacts_fixture.hpp"

#include <functional>

using contacts_test::contact;
namespace vs = sq3::voltage_sweep;

namespace {

// The three start values 0.5, 0.25 and 0 differ, so a voltage written into the wrong contact shows
// up. They also live in different fields: the ohmic and Fermi contacts hold applied_voltage, the
// Dirichlet contact holds potential.
const std::string three_contacts = "poisson-cluster-number = 1 region-cluster-number = 1 "
                                   "boundary-condition-type = ohmic contact-control = voltage"
                                   " applied-voltage = 0.5d0\n"
                                   "poisson-cluster-number = 2 region-cluster-number = 2 "
                                   "boundary-condition-type = Dirichlet potential = 0.25d0\n"
                                   "poisson-cluster-number = 3 region-cluster-number = 3 "
                                   "boundary-condition-type = Fermi applied-voltage = 0d0";

// The driver's start table after set_voltage_sweep: four rows.
sq3::array2<double> start_table() {
    // Rows are sweeps and columns are contacts. The column count is that of the widest sweep, and
    // the 0.0 fill covers rows without a sweep as well as the tail of sweeps with fewer contacts.
    sq3::array2<double> t({4, vs::maxsizepoissonclusterssweep()}, 0.0);
    // The table and getactualvoltage count from 1 while voltagesweepv counts from 0, hence the s -
    // 1. The inner bound is taken from the sweep's own vector, because another sweep may have more
    // contacts.
    for (int s = 1; s <= vs::numberofvoltagesweeps; ++s)
        for (int f = 1;
             f <= static_cast<int>(vs::voltagesweepv[static_cast<std::size_t>(s - 1)].actualvoltagev.size());
             ++f)
            t(s, f) = vs::getactualvoltage(s, f);
    return t;
}

} // namespace

// The table is read step by step, with one value per listed contact: 1 and 2 belong to step 1, 3
// and 4 to step 2. Its length must therefore be 2 steps * 2 contacts = 4.
TEST_F(ContactsTest, TableOfVoltagesGivesOneRowPerStep) {
    const outcome r =
        read(three_contacts, "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 2\n"
                             " number-of-steps = 2 table-of-voltages = 1d0 2d0 3d0 4d0");
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, " number of voltage-sweeps =     1\n");
    EXPECT_TRUE(vs::anyvoltagesweepactivel);
    EXPECT_EQ(vs::maxsizepoissonclusterssweep(), 2);
    // The input has no data-out-every-nth-step, so 1 is the default.
    EXPECT_EQ(vs::voltagesweepv[0].dataouteverynthstep, 1);

    // The first call makes the contacts' input voltages available as the actual voltages. The
    // start table has to be copied here, before a step is taken, since every later step is
    // computed from it.
    vs::set_voltage_sweep();
    const auto start = start_table();
    EXPECT_EQ(start(1, 1), 0.5);
    EXPECT_EQ(start(1, 2), 0.25);
    // Row 0 holds the voltages from the contact input and rows 1 and 2 hold the table entries, so
    // the table does not include the starting point.
    const double expected[3][2] = {{0.5, 0.25}, {1, 2}, {3, 4}};
    // Two steps mean three voltage points, because step 0 is the unchanged start. Each pass hands
    // over the same start table, so steps do not build on one another.
    for (int step = 0; step <= 2; ++step) {
        // There is one step index per possible sweep, and sweep 1 uses the first slot.
        // increasevoltage works out the new voltages and the set_voltage_sweep after it brings
        // them into the contacts, so the two calls must stay in this order.
        const int indices[4] = {step, 0, 0, 0};
        vs::increasevoltage(start, indices);
        vs::set_voltage_sweep();
        EXPECT_EQ(contact(1).ohmic_bc.applied_voltage, expected[step][0]) << step;
        EXPECT_EQ(contact(2).dirichlet_bc.potential, expected[step][1]) << step;
    }
    std::string kind;
    double value = 0;
    int steps = 0;
    bool any = false;
    // The loop ended at step 2, where contact 2, the last one in the sweep's list, stands at 4.
    // That is the value reported, while the step count is the number from the input.
    sq3::sweeps::getsweepinfo(kind, value, steps, any);
    EXPECT_EQ(kind, "voltage");
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(steps, 2);

    // The next outer step starts again from the first voltages, not from the
    // last step of the previous one.
    vs::set_voltage_sweep();
    EXPECT_EQ(contact(1).ohmic_bc.applied_voltage, 0.5);
    EXPECT_EQ(contact(2).dirichlet_bc.potential, 0.25);
    // Not just the contact fields but also the sweep's actual voltages are back at the start, so a
    // new start table would come out the same.
    EXPECT_EQ(start_table()(1, 1), 0.5);
}

// Sweep 1 is switched off but still counts as a sweep and keeps its number, which is why the
// active one is addressed as number 2 throughout.
TEST_F(ContactsTest, OneStepSizeMovesEveryContactAndInactiveSweepsStay) {
    const outcome r =
        read(three_contacts, "sweep-number = 1 sweep-active = no poisson-cluster-number = 2\n"
                             " step-size = 1d0 number-of-steps = 3\n"
                             "sweep-number = 2 sweep-active = yes poisson-cluster-number = 1 3\n"
                             " step-size = 0.1d0 number-of-steps = 4 data-out-every-nth-step = 2");
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(vs::numberofvoltagesweeps, 2);
    // The input gives a single step size for two contacts, and it is repeated so that each contact
    // has its own entry.
    EXPECT_EQ(vs::voltagesweepv[1].stepsizev, (std::vector<double>{0.1, 0.1}));
    EXPECT_EQ(vs::voltagesweepv[1].dataouteverynthstep, 2);
    vs::set_voltage_sweep();
    const auto start = start_table();
    // The second slot belongs to sweep 2, which is put at step 3. Contact 1 goes to 0.5 + 3 * 0.1
    // = 0.8 and contact 3 to 0 + 3 * 0.1 = 0.3, while contact 2 belongs to the inactive sweep and
    // keeps 0.25.
    const int indices[4] = {0, 3, 0, 0};
    vs::increasevoltage(start, indices);
    vs::set_voltage_sweep();
    // 0.1 has no exact binary form, so the sums are compared with a tolerance of a few units in
    // the last place. Contact 2 was not moved and can be compared exactly.
    EXPECT_DOUBLE_EQ(contact(1).ohmic_bc.applied_voltage, 0.8);
    EXPECT_DOUBLE_EQ(contact(3).fermi_bc.applied_voltage, 0.3);
    EXPECT_EQ(contact(2).dirichlet_bc.potential, 0.25);
    // The inquiry reports the last active sweep: its last contact and its steps.
    std::string kind;
    double value = 0;
    int steps = 0;
    bool any = false;
    sq3::sweeps::getsweepinfo(kind, value, steps, any);
    EXPECT_DOUBLE_EQ(value, 0.3);
    EXPECT_EQ(steps, 4);
}

// Each case breaks one rule of the sweep input and must stop the run. The expected lines are
// looked up one by one, so a case may list just part of the message.
TEST_F(ContactsTest, SweepInputErrors) {
    struct error_case {
        const char* what;
        std::string contacts, sweeps;
        std::vector<std::string> lines;
    };
    // This is the rest of a valid sweep on contact 1, to be put behind a sweep number. The newline
    // at its end gives every sweep a line of its own, and the line number expected for the fifth
    // sweep depends on that.
    const std::string entry =
        " sweep-active = yes poisson-cluster-number = 1 step-size = 1d0 number-of-steps = 1\n";
    // The length checks compare counts: 2 step sizes fit neither 1 nor 3 contacts, and 3 table
    // values miss 2 * 2 = 4. Step counts are accepted from 0 to 1000000, so both -1 and the
    // largest 32-bit integer are refused by the same check. The last two cases have flawless sweep
    // entries and fail because of the contact: its voltage must be a quantity that can be set.
    const error_case cases[] = {
        {"two step sizes for three contacts",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 2 3 step-size = 1d0 2d0 "
         "number-of-steps = 1",
         {" Error $voltage-sweep:", " The number of entries in 'step-size' must be equal to ONE or equal to",
          " the number of entries 'poisson-cluster-number'.", " SIZE(poisson-cluster-number) =            3",
          " SIZE(step-size)              =            2"}},
        {"more step sizes than contacts",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 step-size = 1d0 2d0 number-of-steps "
         "= 1",
         {" The number of entries in 'step-size' cannot be larger than"}},
        {"table of the wrong length",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 2 number-of-steps = 2\n"
         " table-of-voltages = 1d0 2d0 3d0",
         {" The number of entries in 'table-of-voltages' must be consistent to the",
          "     SIZE(table-of-voltages) = number-of-steps * SIZE(poisson-cluster-number)",
          "     SIZE(table-of-voltages) =            3",
          "     number-of-steps * SIZE(poisson-cluster-number) =            4"}},
        {"a step count beyond what a sweep can run",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 step-size = 1d0 number-of-steps = "
         "2147483647",
         {" Error $voltage-sweep:",
          " 'number-of-steps' must lie between 0 and      1000000 : each step is a solve of the device.",
          " number-of-steps =   2147483647", " keyword:  $voltage-sweep", " specifier:number-of-steps"}},
        {"a step count below 0",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 step-size = 1d0 number-of-steps = "
         "-1",
         {" 'number-of-steps' must lie between 0 and      1000000 : each step is a solve of the device.",
          " number-of-steps =           -1"}},
        {"step size and table",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 step-size = 1d0 number-of-steps = "
         "1\n"
         " table-of-voltages = 1d0",
         {" Either 'step-size' must be present or 'table-of-voltages', but not both."}},
        {"neither",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 number-of-steps = 1",
         {" Either 'step-size' must be present or 'table-of-voltages'.", " You specified none of them."}},
        {"sweep numbers 1 and 3",
         three_contacts,
         "sweep-number = 1" + entry + "sweep-number = 3" + entry,
         {" Please check consistent numbering", " keyword:  $voltage-sweep", " specifier:sweep-number"}},
        {"a fifth sweep",
         three_contacts,
         "sweep-number = 1" + entry + "sweep-number = 2" + entry + "sweep-number = 3" + entry +
             "sweep-number = 4" + entry + "sweep-number = 5" + entry,
         {" Error $voltage-sweep: At most 4 voltage sweeps are possible.", " line:               23",
          " keyword:  $voltage-sweep", " specifier:sweep-number"}},
        {"sweep-active maybe",
         three_contacts,
         "sweep-number = 1 sweep-active = maybe poisson-cluster-number = 1 step-size = 1d0 number-of-steps = "
         "1",
         {" Input for this flag should be either 'yes' or 'no'.", " specifier:sweep-active"}},
        {"data out every 0th step",
         three_contacts,
         "sweep-number = 1" + entry + " data-out-every-nth-step = 0",
         {" keyword:  $voltage-sweep", " specifier:data-out-every-nth-step",
          " Value must be > 0. Your value:            0"}},
        {"contact that does not exist",
         three_contacts,
         "sweep-number = 1 sweep-active = yes poisson-cluster-number = 1 4 step-size = 1d0 number-of-steps = "
         "1",
         {" Error:", " Specified poisson-cluster-number not defined: cluster =            4",
          " You sprecified:   1.0000000000000000  4.0000000000000000"}},
        {"Neumann contact",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Neumann "
         "electric-field = 0d0",
         "sweep-number = 1" + entry,
         {" Error in $voltage-sweep:", " Specified Poisson-cluster            1",
          " should be either 'ohmic', 'Schottky', 'Fermi', 'Fermi-linear' or 'Dirichlet'."}},
        {"current-controlled Schottky contact",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Schottky"
         " contact-control = current fixed-current = 0d0 schottky-barrier = 0.7d0",
         "sweep-number = 1" + entry,
         {" Contact control of Poisson cluster            1", " has to be 'voltage' instead of current"}},
    };
    for (const auto& c : cases) {
        // The previous case stopped partway through reading and its data is still in the global
        // state, so every case starts from a reset.
        reset_all();
        const outcome r = read(c.contacts, c.sweeps);
        // EXPECT is used instead of ASSERT so that one failing case does not hide those after it.
        EXPECT_TRUE(r.stopped) << c.what;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": " << l << "\n" << r.out;
    }
}

TEST_F(ContactsTest, NoSweepsWithoutEntries) {
    const outcome r = read(three_contacts);
    ASSERT_FALSE(r.stopped) << r.out;
    sq3::out::capture cap;
    // The call runs under its own capture, so the count line is compared apart from what read
    // printed.
    vs::get_voltage_sweep();
    EXPECT_EQ(cap.str(), " number of voltage-sweeps =     0\n");
    EXPECT_EQ(vs::numberofvoltagesweeps, 0);
    // The width is 1 and not 0 when there are no sweeps, so a table sized by it still has a
    // column.
    EXPECT_EQ(vs::maxsizepoissonclusterssweep(), 1);
    EXPECT_FALSE(sq3::sweeps::anysweepactivel());
    std::string kind;
    // The flag starts as true so that the check below proves getsweeptype clears it.
    bool any = true;
    sq3::sweeps::getsweeptype(kind, any);
    EXPECT_EQ(kind, "no_sweep");
    EXPECT_FALSE(any);
}

// The sweep flags are set directly, without reading input. Two cases switch on a second kind as
// well, which fixes the order: magnetic before electric, electric before temperature.
TEST(SweepInquiry, KindsByPrecedence) {
    namespace cm = sq3::control_magnetic;
    namespace ce = sq3::control_electricfield;
    namespace gp = sq3::mod_global_parameters;
    struct kind_case {
        const char* kind;
        std::function<void()> set;
        double value;
        int steps;
    };
    // The electric field is reported in another scale than it is stored: 1e7 comes back as 100, a
    // factor of 1e-5. The magnetic field and the temperature come back unchanged.
    const kind_case cases[] = {
        {"electric",
         [] {
             ce::electricfieldsweepl = true;
             ce::electric_field_strength = 1e7;
             ce::electricfieldsweepnumberofsteps = 4;
             gp::temperaturesweepl = true;
         },
         100.0, 4},
        {"magnetic",
         [] {
             // The dimension has to be set because a magnetic sweep in 1D ends the run, as the
             // last part of the test shows.
             sq3::module_common_masks::domain_dimension = 2;
             cm::magneticfieldsweepl = true;
             cm::magnetic_field_strength = 3.0;
             cm::magneticfieldsweepnumberofsteps = 6;
             ce::electricfieldsweepl = true;
         },
         3.0, 6},
        {"temperature",
         [] {
             gp::temperaturesweepl = true;
             gp::lattice_temp = 77.0;
             gp::temperaturesweepnumberofsteps = 2;
         },
         77.0, 2},
    };
    for (const auto& c : cases) {
        // The setters only switch flags on. Without the reset, the magnetic flag of the second
        // case would still win over temperature in the third.
        sq3::run_state::reset_all();
        c.set();
        std::string kind;
        double value = 0;
        int steps = 0;
        bool any = false;
        sq3::sweeps::getsweepinfo(kind, value, steps, any);
        EXPECT_EQ(kind, c.kind);
        EXPECT_TRUE(any);
        EXPECT_DOUBLE_EQ(value, c.value) << c.kind;
        EXPECT_EQ(steps, c.steps) << c.kind;
        EXPECT_TRUE(sq3::sweeps::anysweepactivel());
    }
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 1;
    cm::magneticfieldsweepl = true;
    // The inquiry ends the run with status 1 here, so it is called through run_captured, which
    // hands back the status and the output.
    const auto r = test_support::run_captured([] {
        std::string kind;
        bool any = false;
        sq3::sweeps::getsweeptype(kind, any);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Error GetSweepType: Magnetic field sweep does not make sense in 1D.\n");
    // The flag and the dimension are global, so they are cleared again for tests that run later in
    // the same process.
    sq3::run_state::reset_all();
}
