// The grid specification: planes, centres, checks, coordinate files and warnings.
#include "sq3_geometry_fixture.hpp"

namespace planes = sq3::mod_grid_planes;

namespace {

// Wraps the body in a complete $grid-specification block, so a test writes only the specifiers.
// Several entries may share one body, each begun by its own x-grid-lines.
std::string grid(const std::string& body) {
    return "$grid-specification " + body + " $end_grid-specification\n";
}

// Gives the coordinates left by the last run for axis d, counted from 0. These are the midpoints
// between neighbouring planes and not the planes themselves, so n planes answer n - 1 values.
std::vector<double> centres(int d = 0) {
    return planes::grid_planes[static_cast<std::size_t>(d)].coordinates;
}

} // namespace

// The summary counts 6 planes, including both end lines, while the coordinates and the file hold 5
// values: planes 0, 2, 4, 6, 8, 10 have the midpoints 1, 3, 5, 7, 9.
TEST_F(GeometryTest, EqualSpacingSummaryAndCoordinateFile) {
    device dev;
    dev.extra = "$output-grid grid-coordinate = 1 0 0 output-file = x.dat $end_output-grid\n";
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // The frame is one blank and 63 dashes. The expected text ties the two framed parts together
    // with the empty line between them, so a change in spacing or order fails the test.
    const std::string dash = " " + std::string(63, '-');
    EXPECT_TRUE(
        contains(r.out, "\n" + dash + "\n number of x-grid entries found in input file =            1\n" +
                            dash + "\n\n" + dash +
                            "\n number of nodes to create in x-direction =          6\n" + dash + "\n"))
        << r.out;
    EXPECT_EQ(centres(), (std::vector<double>{1, 3, 5, 7, 9}));
    // The coordinates start half a spacing inside the domain, at 1, so the lower edge 0 has to be
    // kept apart from them.
    EXPECT_EQ(planes::x_min[0], 0.0);
    // The file is compared byte for byte: it opens with an empty line, and the mantissa of each
    // number begins with 0, so 1 is written as 0.100000E+01.
    EXPECT_EQ(test_support::read_file(dir / "output" / "x.dat"),
              "\n"
              "#----------------------------------------------------------\n"
              "#Grid planes sorted & doubles removed along direction no.1\n"
              "#----------------------------------------------------------\n"
              "    0.100000E+01\n    0.300000E+01\n    0.500000E+01\n    0.700000E+01\n    0.900000E+01\n");
}

TEST_F(GeometryTest, GrowingAndShrinkingSpacings) {
    struct factor_case {
        const char* factor;
        std::vector<double> centres;
    };
    for (const auto& c : {factor_case{"2d0", {0.5, 2, 5}}, factor_case{"0.5d0", {2, 5, 6.5}}}) {
        // The planes live at namespace level and outlast a run, so each pass resets before it
        // builds its device.
        reset_all();
        device dev;
        // Domain, region and grid lines all end at 7: a domain or region border without a matching
        // plane would stop the run before any spacing could be checked.
        dev.domain =
            "$domain-coordinates x-coordinates = 0d0 7d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";
        dev.regions = "$regions region-number = 1 base-geometry = line region-priority = 1\n"
                      " x-coordinates = 0d0 7d0 $end_regions\n";
        dev.grid = grid(std::string("x-grid-lines = 0d0 7d0 x-nodes = 2 x-grid-factors = ") + c.factor);
        const outcome r = run(dev.text(), stage::grid);
        ASSERT_FALSE(r.stopped) << r.out;
        const auto got = centres();
        // The sizes must agree before the loop, which indexes both vectors by the same i.
        ASSERT_EQ(got.size(), c.centres.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.centres[i], 1e-12) << c.factor;
    }
}

// Each row spoils one thing in an input and names what the run must report. Every row has to stop
// in the grid stage; a row that runs through fails.
TEST_F(GeometryTest, GridErrors) {
    struct error_case {
        const char* what;
        std::string domain, regions, grid;
        // Compared with the stop text by equality. Rows that fill it give no output lines, and
        // rows that give output lines leave it empty.
        std::string stop;
        // Each entry must equal a whole line of the output, leading blanks included. Their order
        // and the lines between them are not checked.
        std::vector<std::string> lines;
    };
    const device base;
    // Besides being the input of the last row, this text is the mark by which the loop picks three
    // dimensions.
    const std::string dom3 =
        "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0 z-coordinates = 0d0 "
        "10d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";
    // Nodes and factors belong to the intervals between lines, so three lines need two of each;
    // the two count rows give one. In the row with the border 1e-14, the region starts at that
    // same value and so fits the plane, which leaves the check against the domain, which is exact,
    // as the one that stops.
    const error_case cases[] = {
        {"repeated line",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 0d0 10d0 x-nodes = 0 0 x-grid-factors = 1d0 1d0"),
         "",
         {" Ascending order for x-grid-lines required."}},
        {"factor count",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 1 2 x-grid-factors = 1d0"),
         "",
         {" number of x-grid-lines   =            3",
          " Error get_grid_info: Inconsistent no. of x-grid-factors.",
          " number of x-grid-factors =            1",
          " expected number          =            2  (must be equal ",
          "                                  to 'x-grid-lines - 1')"}},
        {"node count",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 1 x-grid-factors = 1d0 1d0"),
         "",
         {" Error get_grid_info: Inconsistent no. of x-nodes.", " number of x-nodes      =            1"}},
        {"factor too small",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d-3"),
         "x-grid-factor too small",
         {}},
        {"factor too big",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d3"),
         "x-grid-factor too big",
         {}},
        {"negative node count",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 10d0 x-nodes = -1 x-grid-factors = 1d0"),
         "number of x-nodes must be >= 0",
         {}},
        {"factors missing",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 10d0 x-nodes = 4"),
         "",
         {" Couldn't find grid info for x-grid-factors.", " keyword   = $grid-specification",
          " specifier =  x-grid-factors"}},
        {"x line outside the domain",
         base.domain,
         base.regions,
         grid("x-grid-lines = 0d0 10d0 12d0 x-nodes = 4 0 x-grid-factors = 1d0 1d0"),
         "",
         {" Detected input, x-grid plane out of simulation domain"}},
        {"z line outside the domain",
         "$domain-coordinates x-coordinates = 0d0 10d0 z-coordinates = 0d0 10d0 pseudomorphic-on = GaAs "
         "$end_domain-coordinates\n",
         "$regions region-number = 1 base-geometry = rectangle region-priority = 1 x-coordinates = 0d0 4d0"
         " z-coordinates = 0d0 4d0 $end_regions\n",
         grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0 z-grid-lines = -1d0 10d0 z-nodes = 4"
              " z-grid-factors = 1d0"),
         "",
         {" Error get_grid_info: Detected input, z-grid plane out of simulation domain.", " Either",
          "  domain_boundaries(mask_xyz_to_domain(3),1) =   0.0000000000000000", " or",
          "  > d3_z_grid(i)%grid_planes(j) =  -1.0000000000000000"}},
        {"region border without a plane",
         base.domain,
         "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 5d0 "
         "$end_regions\n",
         base.grid,
         "",
         {" Error get_grid_info: Missing grid line input which fits to region: ",
          " Grid coordinate is missing for region no.            1 .",
          " Missing grid coordinate is  5.0000000000000000 for axis no.            1 .",
          " Define your grid in an appropriate way."}},
        {"domain border 1e-14 away from the lowest line",
         base.domain,
         "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 1d-14 4d0 "
         "$end_regions\n",
         grid("x-grid-lines = 1d-14 10d0 x-nodes = 4 x-grid-factors = 1d0"),
         "",
         {" Error get_grid_info: Missing grid line input which fits to global domain: "}},
        {"grid lines missing for a simulated axis",
         dom3,
         "$regions region-number = 1 base-geometry = cuboid region-priority = 1 x-coordinates = 0d0 4d0"
         " y-coordinates = 0d0 4d0 z-coordinates = 0d0 4d0 $end_regions\n",
         grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0"),
         "",
         {" Couldn't find info for grid plane coordinates.", " specifier =  y-grid-lines"}},
    };
    for (const auto& c : cases) {
        reset_all();
        device dev;
        // Rows carry no dimension of their own; it is worked out from their text. A new row with
        // more than one axis must match one of these two tests or it runs with the default
        // dimension of device.
        if (c.domain == dom3)
            dev.dimension =
                "$simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension\n";
        // The word rectangle marks the two-dimensional row. Orientation 1 0 1 selects x and z,
        // which is why its message speaks of the third entry of the mask.
        if (contains(c.regions, "rectangle"))
            dev.dimension =
                "$simulation-dimension dimension = 2 orientation = 1 0 1 $end_simulation-dimension\n";
        dev.domain = c.domain;
        dev.regions = c.regions;
        dev.grid = c.grid;
        const outcome r = run(dev.text(), stage::grid);
        EXPECT_TRUE(r.stopped) << c.what << "\n" << r.out;
        // This is checked for every row, so a stop text that turns up in a row that expects only
        // output lines fails too.
        EXPECT_EQ(r.stop, c.stop) << c.what;
        const auto lines = lines_of(r.out);
        for (const auto& l : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << c.what << ": [" << l << "]\n"
                                                                             << r.out;
    }
}

// The first entry gives planes 0, 2, 4 and the second 4, 6, 8, 10. With the shared 4 kept once,
// six planes remain and their centres are 1, 3, 5, 7, 9.
TEST_F(GeometryTest, CoincidingPlanesAreMergedAndRegionBordersHaveATolerance) {
    device dev;
    // Two entries share the line 4; the region border lies 1e-14 off a plane.
    dev.regions = "$regions region-number = 1 base-geometry = line region-priority = 1\n"
                  " x-coordinates = 0d0 4.00000000000001d0 $end_regions\n";
    dev.grid = grid("x-grid-lines = 0d0 4d0 x-nodes = 1 x-grid-factors = 1d0\n"
                    "x-grid-lines = 4d0 10d0 x-nodes = 2 x-grid-factors = 1d0");
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_TRUE(contains(r.out, " number of x-grid entries found in input file =            2\n"));
    // The total is taken before merging: 3 planes of the first entry and 4 of the second make 7,
    // although only 6 different ones exist.
    EXPECT_TRUE(contains(r.out, " number of nodes to create in x-direction =          7\n"));
    const auto c = centres();
    ASSERT_EQ(c.size(), 5u);
    for (std::size_t i = 0; i < c.size(); ++i)
        EXPECT_NEAR(c[i], 1.0 + 2.0 * static_cast<double>(i), 1e-12);
}

// A line given 1e-14 below the upper domain border merges with the border
// line of another entry; the border is kept, so its exact check passes.
TEST_F(GeometryTest, LineJustBelowTheDomainBorderMergesIntoTheBorder) {
    device dev;
    // With zero nodes per interval only the given lines become planes, so nothing but the merging
    // decides the result.
    dev.grid = grid("x-grid-lines = 0d0 4d0 9.99999999999999d0 x-nodes = 0 0 x-grid-factors = 1d0 1d0\n"
                    "x-grid-lines = 0d0 10d0 x-nodes = 0 x-grid-factors = 1d0");
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // The merged planes are 0, 4, 10. Exact comparison is intended: had the lower value been kept,
    // the last centre would lie about 5e-15 below 7.
    EXPECT_EQ(centres(), (std::vector<double>{2, 7}));
}

TEST_F(GeometryTest, AnEntrySelectingSeveralAxesWritesThemAll) {
    device dev;
    dev.dimension = "$simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension\n";
    dev.domain = "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 4d0 pseudomorphic-on = "
                 "GaAs $end_domain-coordinates\n";
    // The borders at x = 4 and y = 2 are not among the given grid lines. They fit because the
    // nodes put planes there: 2, 4, 6, 8 along x and 2 along y.
    dev.regions =
        "$regions region-number = 1 base-geometry = rectangle region-priority = 1 x-coordinates = 0d0 4d0"
        " y-coordinates = 0d0 2d0 $end_regions\n";
    dev.grid = grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0"
                    " y-grid-lines = 0d0 4d0 y-nodes = 1 y-grid-factors = 1d0");
    dev.extra = "$output-grid grid-coordinate = 1 1 0 output-file = both.dat $end_output-grid\n";
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // The text stops before the axis number, so each block can append its own; the leading line
    // break separates the blocks.
    const std::string header = "\n#----------------------------------------------------------\n"
                               "#Grid planes sorted & doubles removed along direction no.";
    const std::string rule = "#----------------------------------------------------------\n";
    // Both axes go to one file in the order x, y, each with a header. The planes 0, 2, 4 along y
    // give 1 and 3, and the unselected third axis leaves no block.
    EXPECT_EQ(
        test_support::read_file(dir / "output" / "both.dat"),
        header + "1\n" + rule +
            "    0.100000E+01\n    0.300000E+01\n    0.500000E+01\n    0.700000E+01\n    0.900000E+01\n" +
            header + "2\n" + rule + "    0.100000E+01\n    0.300000E+01\n");
}

TEST_F(GeometryTest, OutputGridEntriesThatCannotBeWritten) {
    device dev;
    dev.extra = "$output-grid grid-coordinate = 1 0 output-file = x.dat $end_output-grid\n";
    outcome r = run(dev.text(), stage::grid);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, " Error get_grid_info: I need exactly 3 numbers for grid-coordinate"))
        << r.out;
    // The 11 counts lines in the text that dev.text() puts together, so adding or removing lines
    // ahead of this block changes the number.
    EXPECT_TRUE(contains(r.out, " input file: test.in line no.           11\n")) << r.out;

    // The same device is used again with only its extra block replaced, so the second stop comes
    // from the file name.
    reset_all();
    dev.extra =
        "$output-grid grid-coordinate = 1 0 0 output-file = " + std::string(41, 'a') + " $end_output-grid\n";
    r = run(dev.text(), stage::grid);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, "output-file")) << r.out;
    EXPECT_TRUE(contains(r.out, "test.in")) << r.out;
    // A name of 41 characters must stop the run and not be cut to 40 and written under the shorter
    // name.
    EXPECT_FALSE(std::filesystem::exists(dir / "output" / std::string(40, 'a')));
}

// A total above the point limit now stops the run before the grid is built
// (grid_limits_test.cpp); a total equal to it gives no warning.
TEST_F(GeometryTest, SpacingWarningsAndAPointCountAtTheLimit) {
    // Both limits are edited in the database text before the run. The search strings include the
    // run of blanks in front of the equals sign, so they depend on its layout.
    database = replaced(database, "maximum-number-of-grid-points     = 10000000",
                        "maximum-number-of-grid-points = 7");
    database = replaced(database, "minimum-grid-width                = 1.0d-3", "minimum-grid-width = 2.0d0");
    device dev;
    // Three nodes in 0 to 4 give width 1, two nodes in 4 to 10 give width 2. The planes 0, 1, 2,
    // 3, 4, 6, 8, 10 have 7 centres, exactly the limit set above.
    dev.grid = grid("x-grid-lines = 0d0 4d0 10d0 x-nodes = 3 2 x-grid-factors = 1d0 1d0");
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // Spacings 1 (three times, the centre after 4 lies 1.5 away) and 2: the 1s are warned about.
    EXPECT_TRUE(contains(r.out, " Grid spacing is smaller than minimum grid width defined as \n")) << r.out;
    EXPECT_EQ(planes::grid_planes[0].coordinates.size(), 7u);
    EXPECT_FALSE(contains(r.out, " No. of grid points is bigger than max. no. of grid points  \n")) << r.out;
}

TEST_F(GeometryTest, SpecifiersOfAnAxisThatIsNotSimulatedAreIgnored) {
    device dev;
    // The y lines come without y-nodes or y-grid-factors. For a simulated axis the missing
    // specifiers would be an error; here the run goes on with a warning.
    dev.grid = grid("x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0 y-grid-lines = 0d0 1d0");
    const outcome r = run(dev.text(), stage::grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // This frame has 58 dashes, not the 63 of the grid summary. The blanks after the specifier
    // name in the expected text are part of the match.
    const std::string d58 = " " + std::string(58, '-');
    EXPECT_TRUE(contains(r.out, "\n" + d58 +
                                    "\n WARNING --- WARNING --- WARNING --- WARNING --- WARNING ---\n" + d58 +
                                    "\n Found unexpected info for y-grid-lines            \n"
                                    " y-direction doesn't belong to simulation domain\n"
                                    " Ignored - Ignored - Ignored - Ignored -Ignored - Ignored -\n" +
                                    d58 + "\n"))
        << r.out;
}
