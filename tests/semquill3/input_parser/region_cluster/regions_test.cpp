// The check of the regions: numbering, priorities, names, shape rules,
// containment and the region border planes.
#include "sq3_geometry_fixture.hpp"

namespace {

const std::string dim2 =
    "$simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension\n";
const std::string dim3 =
    "$simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension\n";
// The domain runs from 0 to 10 on each axis, which is the limit for the out-of-domain cases below.
const std::string domain2 = "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0 "
                            "pseudomorphic-on = GaAs $end_domain-coordinates\n";
const std::string domain3 = "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0"
                            " z-coordinates = 0d0 10d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";

// The line break after the keyword puts the body on a line of its own, and the line numbers in the
// expected messages count on it.
std::string regions(const std::string& body) {
    return "$regions\n" + body + "\n$end_regions\n";
}

// Dimension, domain and regions are complete input blocks that replace those of the default
// device.
struct region_case {
    const char* what;
    std::string dimension, domain, regions;
    std::vector<std::string> lines; // expected in the output, in this order
};

} // namespace

TEST_F(GeometryTest, RegionNumbersAndPriorities) {
    device dev;
    // The numbers come in the order 2, 3, 1, which is allowed as long as they can be sorted into
    // 1, 2, 3 without a gap.
    dev.regions =
        regions("region-number = 2 base-geometry = line region-priority = 5 x-coordinates = 0d0 1d0\n"
                "region-number = 3 base-geometry = line region-priority = 1 x-coordinates = 1d0 2d0\n"
                "region-number = 1 base-geometry = line region-priority = 7 x-coordinates = 2d0 3d0");
    const outcome r = run(dev.text(), stage::regions);
    ASSERT_FALSE(r.stopped) << r.out;
    // One more than the input defines: a further region with the next number, 4, and priority 0 is
    // added at the end.
    EXPECT_EQ(number_of_regions, 4);
    // Input order is kept, so the position in the vectors is not the region number; region 1 sits
    // at index 2.
    EXPECT_EQ(region_numbers, (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(region_priorities, (std::vector<int>{5, 1, 7, 0}));
    ASSERT_EQ(region_planes.size(), 1u);
    // Each interval adds its two bounds in input order, without sorting or merging, so the shared
    // borders 1 and 2 appear twice. The added fourth region contributes no plane.
    EXPECT_EQ(region_planes[0].coordinates, (std::vector<double>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(region_planes[0].region_number, (std::vector<int>{2, 2, 3, 3, 1, 1}));
}

TEST_F(GeometryTest, RegionPlanesOfATriangleAndASemiellipsoid) {
    device dev;
    dev.dimension = dim2;
    dev.domain = domain2;
    // Corners are x, y pairs: (0, 0), (10, 0) and (0, 5).
    dev.regions = regions("region-number = 1 base-geometry = triangle region-priority = 1\n"
                          " corner-coordinates = 0d0 0d0 10d0 0d0 0d0 5d0");
    outcome r = run(dev.text(), stage::regions);
    ASSERT_FALSE(r.stopped) << r.out;
    // Each corner adds one plane per axis and repeated values stay, which gives 0, 10, 0 in x and
    // 0, 0, 5 in y.
    EXPECT_EQ(region_planes[0].coordinates, (std::vector<double>{0, 10, 0}));
    EXPECT_EQ(region_planes[1].coordinates, (std::vector<double>{0, 0, 5}));

    // The second run in this test needs the program state back at its start, or it would meet the
    // regions and planes of the first.
    reset_all();
    dev.dimension = dim3;
    dev.domain = domain3;
    dev.regions = regions("region-number = 1 base-geometry = semiellipsoid region-priority = 1\n"
                          " base-coordinates = 0d0 10d0 0d0 10d0 2d0 2d0 top-coordinates = 5d0 5d0 7d0");
    r = run(dev.text(), stage::regions);
    ASSERT_FALSE(r.stopped) << r.out;
    // Both base bounds are followed by the coordinate of the top point.
    EXPECT_EQ(region_planes[0].coordinates, (std::vector<double>{0, 10, 5}));
    EXPECT_EQ(region_planes[1].coordinates, (std::vector<double>{0, 10, 5}));
    // Along the flat axis the equal base bounds 2 and 2 count as one plane, and the top adds 7.
    EXPECT_EQ(region_planes[2].coordinates, (std::vector<double>{2, 7}));
}

TEST_F(GeometryTest, RegionErrors) {
    // Supplies the default dimension and domain blocks, which the 1D cases use unchanged.
    const device base;
    const std::string line_box = " base-geometry = line region-priority = 1 x-coordinates = 0d0 1d0\n";
    const region_case cases[] = {
        {"numbers 1 and 3",
         base.dimension,
         base.domain,
         regions("region-number = 1" + line_box + "region-number = 3" + line_box),
         {" ERROR in $region - regions are missing, number consecutively",
          " Region numbers must be sortable as (1,2,3,4,.....) !",
          " Region numbers you have defined are:", "           1           3           3",
          " The region numbers outside 1 to 2, or given twice, stand at:", " Line:            5",
          " Keyword:  $regions", " Specifier: region-number"}},
        {"numbers 1 and 1",
         base.dimension,
         base.domain,
         regions("region-number = 1" + line_box + "region-number = 1" + line_box),
         {" Error check_regions:",
          " Max. region-number < no. of defined regions:            2  <            3",
          " Possible error: You assigned to two regions the same region-number.", " Keyword: $region"}},
        {"a number near the integer maximum",
         base.dimension,
         base.domain,
         regions("region-number = 2147483647" + line_box),
         {" ERROR in $region - regions are missing, number consecutively", "  2147483647           2",
          " The region numbers outside 1 to 1, or given twice, stand at:", " Line:            4",
          " Keyword:  $regions", " Specifier: region-number"}},
        {"number 0",
         base.dimension,
         base.domain,
         regions("region-number = 0" + line_box),
         {"", " ERROR in $regions, specifier = region-number.", " region-number must be > 0",
          " Wrong input was found in line number =            4", ""}},
        {"priority equal to the minimum",
         base.dimension,
         base.domain,
         regions("region-number = 1 base-geometry = line region-priority = 0 x-coordinates = 0d0 1d0"),
         {" - ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -",
          " Detected inval input:", " keyword  : $regions", " specifier: region-priority =            0",
          " region-priority must be greater then            0"}},
        {"name of another dimension",
         base.dimension,
         base.domain,
         regions("region-number = 1 base-geometry = rectangle region-priority = 1 x-coordinates = 0d0 1d0"),
         {" Got invalid basic geometry element for 1D simulation.", " keyword  : $regions",
          " specifier: base-geometry = rectangle"}},
        {"empty interval",
         base.dimension,
         base.domain,
         regions("region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 0d0"),
         {" Unexpected values for given specifier", " keyword  : $regions",
          " specifier: x-coordinates =   0.0000000000000000  0.0000000000000000",
          " Line no. of input file:            4", " I expected pairs of xmin < xmax ... !"}},
        {"interval beyond the domain",
         base.dimension,
         base.domain,
         regions("region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 10.5d0"),
         {" Region            1  out of simulation domain!", " Please reduce size of region.",
          " coordinate axis no.            1", " domain borders:   0.0000000000000000  10.000000000000000"}},
        {"three values for an interval",
         base.dimension,
         base.domain,
         regions("region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 1d0 2d0"),
         {" Unexpected number of values for given specifier", " I need exactly 2 numbers - nothing else!",
          " Line no. of input file:            4"}},
        {"triangle with a repeated corner",
         dim2,
         domain2,
         regions("region-number = 1 base-geometry = triangle region-priority = 1\n"
                 " corner-coordinates = 0d0 0d0 4d0 0d0 0d0 0d0"),
         {" Unexpected values for given specifier.", " The above values are corner coordinate pairs.",
          " Corners of triangle must have different coordinates!"}},
        {"triangle corner outside",
         dim2,
         domain2,
         regions("region-number = 1 base-geometry = triangle region-priority = 1\n"
                 " corner-coordinates = 0d0 0d0 4d0 0d0 0d0 11d0"),
         {" Region            1  out of simulation domain!", " coordinate axis no.            2"}},
        {"corners missing",
         dim2,
         domain2,
         regions("region-number = 1 base-geometry = triangle region-priority = 1"),
         {" Missing corner-coordinates for region            1", " keyword  : $regions",
          " specifier: corner-coordinates"}},
        {"obelisk base with two flat axes",
         dim3,
         domain3,
         regions("region-number = 1 base-geometry = obelisk region-priority = 1\n"
                 " base-coordinates = 0d0 0d0 0d0 4d0 1d0 1d0 top-coordinates = 0d0 4d0 0d0 4d0 3d0 3d0"),
         {" Unexpected values for given specifier", " I expected two and only two numbers to be equal!"}},
        {"cone base lower above upper",
         dim3,
         domain3,
         regions("region-number = 1 base-geometry = cone region-priority = 1\n"
                 " base-coordinates = 4d0 0d0 0d0 4d0 1d0 1d0 top-coordinates = 0d0 4d0 0d0 4d0 3d0 3d0"),
         {" I expected pairs of xmin <= xmax , ymin <= ymax ... !"}},
        {"semiellipsoid top in the base plane",
         dim3,
         domain3,
         regions("region-number = 1 base-geometry = semiellipsoid region-priority = 1\n"
                 " base-coordinates = 0d0 4d0 0d0 4d0 1d0 1d0 top-coordinates = 2d0 2d0 1d0"),
         {" keyword  : $regions", " coordinate axis no.            3",
          " base plane coordinate:   1.0000000000000000", " Top coordinate of semiellipsoid ",
          " in base plane not allowed."}},
        {"semiellipsoid top on a base bound",
         dim3,
         domain3,
         regions("region-number = 1 base-geometry = semiellipsoid region-priority = 1\n"
                 " base-coordinates = 0d0 4d0 0d0 4d0 1d0 1d0 top-coordinates = 2d0 4d0 3d0"),
         {" coordinate axis no.            2", " base border:   4.0000000000000000",
          " Top coordinate must be lower than upper coordinate of",
          " base plane border in direction of axis mentioned above."}},
        {"semi-ellipse top on the lower bound",
         dim2,
         domain2,
         regions("region-number = 1 base-geometry = semi-ellipse region-priority = 1\n"
                 " semi-ellipse-base = 0d0 4d0 1d0 1d0 semi-ellipse-top = 0d0 3d0"),
         {" base border:   0.0000000000000000", " Top coordinate must be larger than lower coordinate of",
          " base line border in direction of axis mentioned above."}},
        {"hexagonal obelisk with its top below the base",
         dim3,
         domain3,
         regions("region-number = 1 base-geometry = hexagonal-obelisk region-priority = 1\n"
                 " base-coordinates = 0d0 4d0 0d0 4d0 5d0 5d0\n"
                 " top-coordinates = 0d0 4d0 0d0 4d0 2d0 2d0"),
         {" Unexpected values for given specifier", " keyword  : $regions",
          " coordinate axis no.            3", " base plane coordinate:   5.0000000000000000",
          " The top plane of a hexagonal-obelisk must not lie below its base plane.",
          " Line no. of input file:            6", " Input file: test.in"}},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh program state, because the case before it stopped in the
        // middle of a run.
        reset_all();
        device dev;
        dev.dimension = c.dimension;
        dev.domain = c.domain;
        dev.regions = c.regions;
        const outcome r = run(dev.text(), stage::regions);
        EXPECT_TRUE(r.stopped) << c.what;
        // The stop itself carries no text; the explanation is found in the captured output alone.
        EXPECT_EQ(r.stop, "") << c.what;
        // The expected lines appear in order.
        const auto lines = lines_of(r.out);
        // The iterator only moves forward, which enforces the order of the expected lines while
        // leaving room for other output between them.
        auto at = lines.begin();
        for (const auto& l : c.lines) {
            at = std::find(at, lines.end(), l);
            // The whole output is added to the failure text, so that a changed message can be read
            // without a second run.
            EXPECT_NE(at, lines.end()) << c.what << ": [" << l << "]\n" << r.out;
            // After a miss the iterator stands at the end, where each further line of the case
            // would fail as well and hide the first cause.
            if (at == lines.end()) break;
        }
    }
}

// Counterpart to the last error case: there the top at z = 2 lies below the base at z = 5, here
// the two heights are exchanged and the check lets the region pass.
TEST_F(GeometryTest, HexagonalObeliskWithItsTopAboveTheBaseIsAccepted) {
    device dev;
    dev.dimension = dim3;
    dev.domain = domain3;
    // The base is flat at z = 2 and the top at z = 5, both along the same axis, and all bounds
    // stay within the domain of 0 to 10, so no other rule interferes.
    dev.regions =
        regions("region-number = 1 base-geometry = hexagonal-obelisk region-priority = 1\n"
                " base-coordinates = 0d0 4d0 0d0 4d0 2d0 2d0 top-coordinates = 1d0 3d0 1d0 3d0 5d0 5d0");
    const outcome r = run(dev.text(), stage::regions);
    EXPECT_FALSE(r.stopped) << r.out;
}
