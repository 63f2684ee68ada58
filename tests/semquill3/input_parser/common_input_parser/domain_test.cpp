// The simulation domain: dimension, orientation, masks and borders.
#include "sq3_geometry_fixture.hpp"

namespace masks = sq3::module_common_masks;

namespace {

// Pastes both values in as plain text, so a test can pass counts or numbers that the reader must
// refuse, such as "1 0" or "46342 0 0". The closing newline lets two results be joined into two
// complete entries, which the duplicate-entry case below relies on.
std::string dimension(const std::string& d, const std::string& orientation) {
    return "$simulation-dimension dimension = " + d + " orientation = " + orientation +
           " $end_simulation-dimension\n";
}

} // namespace

// Takes the one plane whose axes are not neighbours, x and z, so that an axis number in the domain
// and its number in space differ: z is axis 3 in space but axis 2 of the domain.
TEST_F(GeometryTest, DomainInTheXZPlane) {
    device dev;
    dev.dimension = dimension("2", "1 0 1");
    dev.domain = "$domain-coordinates x-coordinates = 0d0 10d0 z-coordinates = -5d0 5d0 pseudomorphic-on = "
                 "GaAs $end_domain-coordinates\n";
    const outcome r = run(dev.text(), stage::domain);
    ASSERT_FALSE(r.stopped) << r.out;
    // Compares the whole output, so an extra warning would fail the test as much as a wrong plane
    // would.
    EXPECT_EQ(r.out, " Performing a 2D simulation in (x,z) plane.\n");
    EXPECT_EQ(masks::domain_dimension, 2);
    // The parentheses around the braced vector are needed: the preprocessor does not treat braces
    // as grouping, so the commas inside would otherwise split the macro argument.
    EXPECT_EQ(masks::simulation_orientation, (std::vector<int>{1, 0, 1}));
    // From domain axis to space axis, counted from 1: the first simulated axis is x (1), the
    // second is z (3). The length equals the domain dimension.
    EXPECT_EQ(masks::mask_domain_to_xyz, (std::vector<int>{1, 3}));
    // The inverse mask has one entry for each space axis. Here x maps to domain axis 1, z to
    // domain axis 2, and the 0 marks y as not simulated, so a 0 must not be used as an axis
    // number.
    EXPECT_EQ(masks::mask_xyz_to_domain, (std::vector<int>{1, 0, 2}));
    // Must be an ASSERT, because the next check indexes the vector. The borders are stored per
    // simulated axis, so there are two and not three.
    ASSERT_EQ(domain_boundaries.size(), 2u);
    // Index 1 is the second simulated axis, here z, and not y. Code that reads the borders has to
    // go through the masks to know which space axis an index means.
    EXPECT_EQ(domain_boundaries[1], (std::array<double, 2>{-5, 5}));
}

// Together with the (x,z) test above, covers both the axis naming and the choice between "along",
// "plane" and "space", which follows the dimension.
TEST_F(GeometryTest, StartUpLineOfEveryOrientation) {
    struct orientation_case {
        const char *dim, *orientation, *line;
    };
    for (const auto& c : {orientation_case{"1", "0 1 0", " Performing a 1D simulation along y direction."},
                          orientation_case{"1", "0 0 1", " Performing a 1D simulation along z direction."},
                          orientation_case{"2", "1 1 0", " Performing a 2D simulation in (x,y) plane."},
                          orientation_case{"2", "0 1 1", " Performing a 2D simulation in (y,z) plane."},
                          orientation_case{"3", "1 1 1", " Performing a 3D simulation in (x,y,z) space."}}) {
        // The reader leaves its results in variables shared by the whole program, so each pass has
        // to clear them before it reads the next device.
        reset_all();
        device dev;
        dev.dimension = dimension(c.dim, c.orientation);
        // Gives borders for all three axes in each case, so one block serves every orientation.
        // Axes outside the simulation then draw warnings, which is why only the first printed line
        // is compared below.
        dev.domain =
            "$domain-coordinates x-coordinates = 0d0 1d0 y-coordinates = 0d0 1d0 z-coordinates = 0d0 1d0"
            " pseudomorphic-on = GaAs $end_domain-coordinates\n";
        const outcome r = run(dev.text(), stage::domain);
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_EQ(test_support::printed_line(r.out, 1), c.line);
    }
}

// Each case breaks one rule of the dimension or domain entry. A failure reports either through the
// text carried by the stop or through printed lines, and the table records which of the two
// applies, so moving a message from one channel to the other breaks a case.
TEST_F(GeometryTest, DomainErrors) {
    struct error_case {
        const char* what;
        std::string dimension, domain;
        std::string stop;               // the stop text, or empty for a plain stop
        std::vector<std::string> lines; // printed lines expected in the output
    };
    // Valid borders for x and y, used by the cases that are meant to fail on the dimension entry
    // alone.
    const std::string xy = "$domain-coordinates x-coordinates = 0d0 1d0 y-coordinates = 0d0 1d0 "
                           "pseudomorphic-on = GaAs $end_domain-coordinates\n";
    // Several inputs are picked so that only one check can catch them. Orientation 2 0 0 with
    // dimension 2 has the right sum, 2, and is refused for its value. Dimension 4 with 1 1 1 1 and
    // dimension 0 with 0 0 0 also have matching sums and are refused for their range. Three x
    // numbers are refused even though x is not simulated: the count is checked for an ignored axis
    // too.
    const error_case cases[] = {
        {"orientation sum differs from the dimension",
         dimension("3", "1 1 0"),
         xy,
         "",
         {" Detected inconsistent input! ", " Sum of array elements in simulation_orientation must be",
          " equal to the value given for specifier `dimension`", " keyword  : $simulation-dimension",
          " specifier: orientation =            1           1           0",
          " specifier:  dimension =            3"}},
        {"orientation value 2",
         dimension("2", "2 0 0"),
         xy,
         "",
         {" I`ve no idea what I should do with the following input data:",
          " specifier: orientation =            2           0           0",
          " Allowed values : 1 1 1, 1 1 0, 1 0 1, .... , 0 1 0, 0 0 1"}},
        {"orientation of two values",
         dimension("1", "1 0"),
         xy,
         "",
         {" Detected inconsistent input!", " Specified maximimum dimension was            3"}},
        {"dimension 4", dimension("4", "1 1 1 1"), xy, "", {" domain dimension must be <            4"}},
        {"dimension 0", dimension("0", "0 0 0"), xy, "", {" domain dimension must be >            0"}},
        {"two dimension entries",
         dimension("1", "1 0 0") + dimension("1", "1 0 0"),
         xy,
         "Only one entry allowed for $simulation-dimension",
         {}},
        {"equal x borders",
         dimension("1", "1 0 0"),
         "$domain-coordinates x-coordinates = 1d0 1d0 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         "x-coord. $domain-coordinates must be ascending ordered",
         {}},
        {"y borders descending",
         dimension("1", "0 1 0"),
         "$domain-coordinates x-coordinates = 0d0 1d0 y-coordinates = 2d0 1d0 pseudomorphic-on = GaAs "
         "$end_domain-coordinates\n",
         "y-coord. $domain-coordinates must be in ascending order",
         {}},
        {"three x numbers while x is not simulated",
         dimension("1", "0 1 0"),
         "$domain-coordinates x-coordinates = 0d0 1d0 2d0 y-coordinates = 0d0 1d0 pseudomorphic-on = GaAs "
         "$end_domain-coordinates\n",
         "need 2 numbers for x-coordinates in $domain-coordinates",
         {}},
        {"no border for simulated y",
         dimension("2", "1 1 0"),
         "$domain-coordinates x-coordinates = 0d0 1d0 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         "",
         {" Detected inconsistent input!", " You specified the y-direction as a coordinate of the",
          " I need data for keyword   = $domain-coordinates", "                 specifier = y-coordinates"}},
        {"two x entries",
         dimension("1", "1 0 0"),
         "$domain-coordinates x-coordinates = 0d0 1d0 x-coordinates = 0d0 2d0 pseudomorphic-on = GaAs "
         "$end_domain-coordinates\n",
         "",
         {" Only one entry allowed for x-coord. $domain-coordinates", " I`ve got            2"}},
    };
    // Uses EXPECT throughout, so one failing case does not hide the others. The case text in each
    // message tells which row failed.
    for (const auto& c : cases) {
        reset_all();
        device dev;
        dev.dimension = c.dimension;
        dev.domain = c.domain;
        const outcome r = run(dev.text(), stage::domain);
        EXPECT_TRUE(r.stopped) << c.what;
        // Checked for every case, so a plain stop that starts to carry a text is noticed as well.
        EXPECT_EQ(r.stop, c.stop) << c.what;
        // Searches for whole lines, so the blanks that pad the printed numbers count. The order of
        // the lines and any further output are left open.
        const auto lines = lines_of(r.out);
        for (const auto& l : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": " << l << "\n"
                                                                             << r.out;
    }
}

// Values too large for the reader's arithmetic: borders whose sums and
// differences (cell widths and centres, device lengths) would overflow stop
// the run naming the entry; an orientation value whose square overflows is
// refused like any value other than 0 or 1.
TEST_F(GeometryTest, ValuesTooLargeForTheArithmetic) {
    struct large_case {
        const char* what;
        std::string dimension, domain;
        // One row is expected to pass, which shows that the limit refuses only what the arithmetic
        // cannot hold and not every large number.
        bool stops;
        std::vector<std::string> lines;
    };
    const std::string head = " Error get_domain_info: a coordinate is too large to be used.";
    const std::string place = " input file: test.in line no.            2";
    const std::string keyword = " keyword   = $domain-coordinates";
    // The largest double is about 1.797e308, half of it about 8.99e307. Borders -1d308 and 1d308
    // differ by 2e308, which overflows. With 0 and 1d308 the difference fits, but the border is
    // above the half; -9d307 is beyond it on the negative side. Borders of -8d307 and 8d307 stay
    // below the half and differ by 1.6e308, which still fits. For the orientation, 46342 squared
    // is 2147580964, more than the 2147483647 a 32-bit int can hold.
    const large_case cases[] = {
        {"difference overflows",
         dimension("1", "1 0 0"),
         "$domain-coordinates x-coordinates = -1d308 1d308 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         true,
         {head, place, keyword,
          " specifier = x-coordinates = -1.0000000000000000E+308  1.0000000000000000E+308"}},
        {"upper border above half the largest number",
         dimension("1", "1 0 0"),
         "$domain-coordinates x-coordinates = 0d0 1d308 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         true,
         {head, place, keyword}},
        {"z border of an (x,z) domain",
         dimension("2", "1 0 1"),
         "$domain-coordinates x-coordinates = 0d0 1d0 z-coordinates = -9d307 0d0 pseudomorphic-on = GaAs "
         "$end_domain-coordinates\n",
         true,
         {head, place, keyword, " specifier = z-coordinates = -9.0000000000000005E+307  0.0000000000000000"}},
        {"large borders that can be used",
         dimension("1", "1 0 0"),
         "$domain-coordinates x-coordinates = -8d307 8d307 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         false,
         {}},
        {"orientation value 46342",
         dimension("1", "46342 0 0"),
         "$domain-coordinates x-coordinates = 0d0 1d0 pseudomorphic-on = GaAs $end_domain-coordinates\n",
         true,
         {" I`ve no idea what I should do with the following input data:",
          " specifier: orientation =        46342           0           0"}},
    };
    for (const auto& c : cases) {
        reset_all();
        device dev;
        dev.dimension = c.dimension;
        dev.domain = c.domain;
        const outcome r = run(dev.text(), stage::domain);
        // Compares against the flag instead of expecting a stop, because the table mixes refused
        // and accepted borders.
        EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << ": [" << l << "]\n" << r.out;
        // Borders are compared only for a run that went through; what a stopped run leaves in them
        // is not specified here.
        if (!c.stops) {
            // Exact equality is intended: accepted borders must be stored as read, without
            // clamping or scaling.
            EXPECT_EQ(domain_boundaries, (sq3::domain_boundaries_type{{-8e307, 8e307}})) << c.what;
        }
    }
}

// An axis outside the simulation may still have borders. They cost a warning but do not stop the
// run, and they must not reach the stored borders.
TEST_F(GeometryTest, BorderOfAnAxisThatIsNotSimulatedIsIgnored) {
    device dev;
    dev.dimension = dimension("1", "0 1 0");
    // The line break after the x numbers puts y on the next input line, so the line reported in
    // the warning belongs to x and not to the end of the entry.
    dev.domain = "$domain-coordinates x-coordinates = 0d0 1d0\n y-coordinates = 3d0 4d0 pseudomorphic-on = "
                 "GaAs $end_domain-coordinates\n";
    const outcome r = run(dev.text(), stage::domain);
    ASSERT_FALSE(r.stopped) << r.out;
    // The start-up line comes before the warning. Reading the first printed line in the
    // orientation test above depends on this order.
    EXPECT_EQ(r.out, " Performing a 1D simulation along y direction.\n"
                     "\n"
                     " WARNING----WARNING---WARNING---WARNING---WARNING---WARNING\n"
                     " x-direction doesn`t belong to the simulation domain\n"
                     " Input for specifier: x-coordinates ignored.\n"
                     " Input was found in line no.            2  of input file.\n");
    // One simulated axis gives one pair, and it is the y pair 3 and 4. Had x been kept, 0 and 1
    // would appear here, either first or in addition.
    EXPECT_EQ(domain_boundaries, (sq3::domain_boundaries_type{{3, 4}}));
}

// The limits of the dimension come from the database and not from the input file, so this test
// damages the database text and runs an otherwise ordinary device.
TEST_F(GeometryTest, DatabaseLimitsOfTheDimensionMustBeUnique) {
    // A second restrictions entry that gives the minimum again.
    database =
        replaced(database, "$end_program_restrictions",
                 " lowest-temperature-allowed = 1.0d0 min_dimension_domain = 2\n$end_program_restrictions");
    const outcome r = run(device{}.text(), stage::domain);
    EXPECT_TRUE(r.stopped);
    const auto lines = lines_of(r.out);
    // Guards the iterator arithmetic below: stepping back seven from the end of a shorter vector
    // would be undefined behaviour.
    ASSERT_GE(lines.size(), 7u) << r.out;
    // Takes only the end of the output, so whatever is printed before the message does not matter.
    const std::vector<std::string> frame(lines.end() - 7, lines.end());
    // The last line holds a position in the database that shifts whenever that text changes. It is
    // therefore inserted from the output itself, which leaves six lines compared word for word.
    EXPECT_EQ(frame,
              (std::vector<std::string>{" Oh no - you`re starting to damage your data base",
                                        " I`ve found            2  entries for the minimum dimension",
                                        " of the simulation domain. Better you don`t touch this part",
                                        " of the program before you've learned whats going on in it",
                                        " Corresponding keyword is  : $program_restrictions",
                                        " Corresponding specifier is:  min_dimension_domain", frame.back()}));
    // Asking rfind to search from position 0 can match only at the start, so this tests the prefix
    // of the last line and leaves the number open.
    EXPECT_EQ(frame.back().rfind(" Last input found in line number = ", 0), 0u);
}

// Each row takes one block away from a complete device and runs just as far as the stage that
// needs it. Leaving out the dimension gives the same message as giving dimension 0.
TEST_F(GeometryTest, DeviceWithoutAGeometryKeyword) {
    struct missing_case {
        // A pointer to member lets the table name the block to take away, so one loop can serve
        // all six.
        std::string device::*block;
        // The last stage to run. It has to be the one that reads the block, since an earlier one
        // would end before the block is missed.
        stage last;
        std::vector<std::string> lines;
    };
    const missing_case cases[] = {
        {&device::dimension, stage::domain, {" domain dimension must be >            0"}},
        {&device::domain,
         stage::domain,
         {" I need data for keyword   = $domain-coordinates", "                 specifier = x-coordinates"}},
        {&device::regions,
         stage::regions,
         {" Couldn`t find keyword = $regions", " The device needs this keyword, but it",
          " doesn`t show up in your input file = test.in !", ""}},
        {&device::grid,
         stage::grid,
         {" Couldn't find info for grid plane coordinates.", " keyword   = $grid-specification",
          " specifier =  x-grid-lines"}},
        {&device::clusters,
         stage::clusters,
         {" Couldn`t find keyword = $region-cluster", " The device needs this keyword, but it",
          " doesn`t show up in your input file = test.in !", ""}},
        {&device::materials,
         stage::materials,
         {" Couldn`t find keyword = $material", " The device needs this keyword, but it",
          " doesn`t show up in your input file = test.in !", ""}},
    };
    for (const auto& c : cases) {
        reset_all();
        device dev;
        // Reads as dev.*(c.block), because member access binds tighter than the pointer-to-member
        // operator. Only that block is overwritten; the others keep the defaults of the device.
        dev.*c.block = "";
        const outcome r = run(dev.text(), c.last);
        EXPECT_TRUE(r.stopped) << c.lines.front();
        const auto lines = lines_of(r.out);
        // Keeps the subtraction below within the vector when less is printed than expected.
        ASSERT_GE(lines.size(), c.lines.size());
        // The message has to be the very end of the output. Lines from earlier stages may stand
        // before it and are not compared. The cast makes the unsigned size a signed offset.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.lines.size()), lines.end()),
                  c.lines)
            << r.out;
    }
}
