// The base-geometry vocabulary of the database: unique entries, sizes.
#include "sq3_geometry_fixture.hpp"

TEST_F(GeometryTest, DatabaseWithoutBaseGeometries) {
    // Takes the whole block out of the database text before the run, so the first lookup in it,
    // for 1D-base-geometry-1, finds 0 entries.
    database = without_block(database, "$region_restrictions");
    const outcome r = run(device{}.text(), stage::regions);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(tail(r.out, 7),
              (std::vector<std::string>{" Oh no - you`re starting to damage your data base",
                                        " I`ve found            0  entries for an entry which must be",
                                        " uniquely defined. Better you don`t touch this part",
                                        " of the program before you've learned whats going on in it",
                                        " Corresponding keyword is  : $region_restrictions",
                                        " Corresponding specifier is: 1D-base-geometry-1",
                                        " Last input found in line number =           -1"}));
}

TEST_F(GeometryTest, TwoMinimumPriorities) {
    // Puts a second minimum-priority in front of the end marker, so the entry is found twice
    // although it has to be unique.
    database = replaced(database, "$end_region-default", " minimum-priority = 1\n$end_region-default");
    const outcome r = run(device{}.text(), stage::regions);
    EXPECT_TRUE(r.stopped);
    const auto lines = tail(r.out, 7);
    EXPECT_EQ(lines[1], " I`ve found            2  entries for a quantity which must be");
    EXPECT_EQ(lines[2], " uniquely defined. Better you don`t touch that part of the");
    EXPECT_EQ(lines[4], " Corresponding keyword is  : $region-default");
}

TEST_F(GeometryTest, DatabaseSizeTooSmallForItsGeometry) {
    // A line needs two values, its lower and upper bound, but the database now announces one.
    database = replaced(database, "size-1D-base-geometry-1 = 2", "size-1D-base-geometry-1 = 1");
    // Runs on to the clusters, because the message comes from cluster_regions.
    const outcome r = run(device{}.text(), stage::clusters);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(tail(r.out, 4),
              (std::vector<std::string>{
                  " Error cluster_regions: the database gives too few values for a base geometry.",
                  " Corresponding keyword is  : $region_restrictions",
                  " Corresponding specifier is: size-1D-base-geometry-1 =            1",
                  " The base geometry takes            2  values."}));
}

// Sizes are the lengths of the value lists, in the order of the names: 3D starts with 6 for the
// cuboid and ends with 18 for the prism, six corners of three coordinates.
TEST_F(GeometryTest, SizesOfTheDimension) {
    run(device{}.text(), stage::domain);
    std::array<int, 6> s{};
    // Sets the dimension directly, so one run serves all three queries.
    sq3::module_common_masks::domain_dimension = 3;
    sq3::mod_check_regions::sizes(s);
    EXPECT_EQ(s, (std::array<int, 6>{6, 12, 12, 9, 12, 18}));
    sq3::module_common_masks::domain_dimension = 2;
    sq3::mod_check_regions::sizes(s);
    // The array still holds the 3D sizes here, so the three zeros show that unused entries are
    // overwritten; 2D has just three shapes.
    EXPECT_EQ(s, (std::array<int, 6>{4, 6, 6, 0, 0, 0}));
    sq3::module_common_masks::domain_dimension = 0;
    sq3::mod_check_regions::sizes(s);
    EXPECT_EQ(s, (std::array<int, 6>{}));
}
