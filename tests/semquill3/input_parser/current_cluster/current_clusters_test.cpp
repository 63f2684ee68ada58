// The current regions and clusters: numbering and shape checks, the default
// current region, placement by priority, point lists, activity and the map
// file.
#include "current_fixture.hpp"

#include <fstream>
#include <numeric>

namespace cg = sq3::mod_current_cluster_grid_points;
using sq3::fortran_format::free_format;

namespace {

// Clusters count from 1 and the vector from 0. With at(), asking for a cluster that was not built
// throws instead of reading past the end.
std::vector<int> points_of(int cluster) {
    return cg::current_cluster_grid_points.at(static_cast<std::size_t>(cluster - 1)).grid_points;
}

// Both ends are included: range(11, 15) gives the five points 11 to 15. last must not be below
// first - 1, since the size would turn negative and wrap to a huge number in the cast.
std::vector<int> range(int first, int last) {
    std::vector<int> v(static_cast<std::size_t>(last - first + 1));
    std::iota(v.begin(), v.end(), first);
    return v;
}

} // namespace

// One input region makes the default region number 2. Region 1 already covers all 50 nm, so the
// default region gets no point, yet the cluster still has to name it because every current region
// must belong to a cluster.
TEST_F(CurrentTest, OneRegionOverTheDeviceWithMapFile) {
    const device dev = current_device(
        50, current_regions(current_region(1, 1, "0d0", "50d0")) +
                current_cluster("cluster-number = 1 region-numbers = 1 2") +
                "$output-geometry cluster-numbers = rc_map.dat current-cluster-numbers = cc_map.dat\n"
                "$end_output-geometry\n");
    const outcome r = run_current(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, " current cluster     1: no. of material grid points =       50\n");
    EXPECT_EQ(cg::n_current_clusters_defined, 1);
    EXPECT_EQ(points_of(1), range(1, 50));
    EXPECT_EQ(cg::cluster_active, std::vector<bool>{true});
    // The map has one entry per material grid point and holds the number of the current cluster
    // the point lies in.
    EXPECT_EQ(sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster, std::vector<int>(50, 1));
    EXPECT_TRUE(cg::any_active_current_cluster());

    // The file has one header line with the number of points and then one line per point, 51 in
    // all. A point line gives the cluster number and the cell centre, running from 0.5 to 49.5 for
    // cells of 1 nm.
    const auto file = lines_of(test_support::read_file(dir / "cc_map.dat"));
    ASSERT_EQ(file.size(), 51u);
    EXPECT_EQ(file[0], "    50");
    EXPECT_EQ(file[1], "   1     0.500000E+00");
    EXPECT_EQ(file[50], "   1     0.495000E+02");
}

// The higher priority number wins, whatever the order of the regions in the input. Each cluster
// holds the region of the same number, so the points of a cluster show directly what its region
// received.
TEST_F(CurrentTest, DefaultRegionPrioritiesAndActivity) {
    // Region 2 (priority 1) covers 0 .. 30 nm with region 1 (priority 5)
    // inside on 10 .. 15 nm; region 3 lies between the last cell centre
    // (49.5) and the domain border, so no point is a candidate; the default
    // region 4 takes 30 .. 50 nm.
    const device dev = current_device(
        50, current_regions(current_region(2, 1, "0d0", "30d0") + current_region(1, 5, "10d0", "15d0") +
                            current_region(3, 7, "49.7d0", "50d0")) +
                current_cluster("cluster-number = 1 region-numbers = 1 deactivate-cluster = YES\n"
                                "cluster-number = 2 region-numbers = 2 deactivate-cluster = yEs\n"
                                "cluster-number = 3 region-numbers = 3 deactivate-cluster = Yes\n"
                                "cluster-number = 4 region-numbers = 4 deactivate-cluster = no"));
    const outcome r = run_current(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    // Point n has its centre at n - 0.5. Region 1 holds the centres 10.5 to 14.5, which are points
    // 11 to 15. Region 2 covers 30 points and loses those 5, leaving 25. The default region takes
    // 31 to 50, which is 20, and the counts add up to 50.
    EXPECT_EQ(r.out, " current cluster     1: no. of material grid points =        5\n"
                     " current cluster     2: no. of material grid points =       25\n"
                     " current cluster     3: no. of material grid points =        0\n"
                     " current cluster     4: no. of material grid points =       20\n");
    EXPECT_EQ(points_of(1), range(11, 15));
    // A region without points is not an error: its cluster stays in the list with an empty point
    // list and keeps its number.
    EXPECT_TRUE(points_of(3).empty());
    EXPECT_EQ(points_of(4), range(31, 50));
    // Only the three spellings of yes switch a cluster off.
    EXPECT_EQ(cg::cluster_active, (std::vector<bool>{false, true, false, true}));
    // Clusters 2 and 4 are active. The spelling yEs is not accepted as a yes, so it leaves cluster
    // 2 switched on without an error.
    EXPECT_TRUE(cg::any_active_current_cluster());

    // Without "$current-regions" the default region 1 holds every point,
    // and clusters that are all switched off still get their points.
    reset_all();
    const outcome all = run_current(
        current_device(50, current_cluster("cluster-number = 1 region-numbers = 1 deactivate-cluster = yes"))
            .text());
    ASSERT_FALSE(all.stopped) << all.out;
    EXPECT_EQ(points_of(1), range(1, 50));
    EXPECT_EQ(cg::cluster_active, std::vector<bool>{false});
    // The answer depends on the activity flags and not on the points, which are all assigned here.
    EXPECT_FALSE(cg::any_active_current_cluster());
}

// Region 1 covers points 1 to 20 and region 2 covers 11 to 30, so points 11 to 20 are contested.
// Cluster 2 also holds the default region 3 with points 31 to 50, which is why its list runs from
// 21 to 50 without a gap.
TEST_F(CurrentTest, EqualPrioritiesOverlapTheLowerNumberWins) {
    // Region 1 on 0 .. 20 nm, region 2 on 10 .. 30 nm: region 2 is placed
    // first, so region 1 takes the ten shared points over with a warning each.
    const device dev = current_device(
        50, current_regions(current_region(1, 2, "0d0", "20d0") + current_region(2, 2, "10d0", "30d0")) +
                current_cluster(
                    "cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2 3"));
    // The four lines are joined into one string, so a warning counts only if it appears whole and
    // in this order. free_format lays out the numbers as the program's own list output does.
    const std::string warning =
        free_format({"-- WARNING --- CURRENT REGION --- WARNING --- WARNING -------"}) + "\n" +
        free_format({"Found overlapping regions with equal priority! I`ll take the "}) + "\n" +
        free_format({"New current region number: ", 1, "."}) + "\n" +
        free_format({"Old current region number: ", 2, "."}) + "\n";
    // The switch decides about the printing alone: the points must come out the same with the
    // warnings on and off.
    for (bool on : {true, false}) {
        reset_all();
        // The switch is set after the reset, so the reset cannot undo it.
        warnings = on;
        const outcome r = run_current(dev.text());
        ASSERT_FALSE(r.stopped) << r.out;
        std::size_t n_warnings = 0;
        // Each search starts one character behind the last hit. The block cannot overlap itself,
        // so every warning is counted once, giving one for each of the ten shared points.
        for (auto at = r.out.find(warning); at != std::string::npos; at = r.out.find(warning, at + 1))
            ++n_warnings;
        EXPECT_EQ(n_warnings, on ? 10u : 0u) << r.out;
        EXPECT_EQ(points_of(1), range(1, 20));
        EXPECT_EQ(points_of(2), range(21, 50));
    }
}

// Regions alone have no effect. Without a "$current-cluster" entry the regions are not placed,
// nothing is printed, and the map file is not written although the input names one.
TEST_F(CurrentTest, WithoutClustersNothingIsPlaced) {
    const device dev = current_device(50, current_regions(current_region(1, 1, "0d0", "9d0")) +
                                              "$output-geometry cluster-numbers = rc.dat "
                                              "current-cluster-numbers = cc.dat $end_output-geometry\n");
    const outcome r = run_current(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(cg::n_current_clusters_defined, 0);
    // The map is empty and not filled with zeros, so its size must be checked before it is indexed
    // by grid point.
    EXPECT_TRUE(sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.empty());
    EXPECT_TRUE(cg::current_cluster_grid_points.empty());
    EXPECT_FALSE(cg::any_active_current_cluster());
    EXPECT_FALSE(std::filesystem::exists(dir / "cc.dat"));
}

TEST_F(CurrentTest, TwoDimensionalBoxes) {
    // A rectangle over both axes; the map file has two counts and two
    // coordinates per point.
    device dev;
    dev.dimension = "$simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension\n";
    dev.domain =
        "$domain-coordinates x-coordinates = 0d0 4d0 y-coordinates = 0d0 2d0 $end_domain-coordinates\n";
    dev.regions = "$regions region-number = 1 base-geometry = rectangle region-priority = 1\n"
                  " x-coordinates = 0d0 4d0 y-coordinates = 0d0 2d0 $end_regions\n";
    // The node counts leave out the two end lines: 3 nodes on 0 .. 4 nm make 4 cells, and 1 node
    // on 0 .. 2 nm makes 2 cells.
    dev.grid = "$grid-specification x-grid-lines = 0d0 4d0 x-nodes = 3 x-grid-factors = 1d0\n"
               " y-grid-lines = 0d0 2d0 y-nodes = 1 y-grid-factors = 1d0 $end_grid-specification\n";
    dev.clusters = "$region-cluster cluster-number = 1 region-numbers = 1 2 $end_region-cluster\n";
    dev.materials = "$material material-number = 1 material-name = Si cluster-numbers = 1 $end_material\n";
    // Region 1 is the upper left quarter of the device. The other six cells fall to the default
    // region 2, which forms cluster 2.
    dev.extra =
        current_regions("region-number = 1 region-priority = 3 base-geometry = rectangle\n"
                        " x-coordinates = 0d0 2d0 y-coordinates = 1d0 2d0") +
        current_cluster("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2") +
        "$output-geometry cluster-numbers = rc.dat current-cluster-numbers = cc.dat $end_output-geometry\n";
    const outcome r = run_current(dev.text());
    // Points are numbered along x first, so the lower row is 1 to 4 and the upper row 5 to 8. The
    // first two cells of the upper row are therefore points 5 and 6.
    ASSERT_FALSE(r.stopped) << r.out;
    // Cells of 1 nm: centres x = 0.5 .. 3.5, y = 0.5, 1.5; the region holds x 0.5, 1.5 at y 1.5.
    EXPECT_EQ(points_of(1), (std::vector<int>{5, 6}));
    const auto file = lines_of(test_support::read_file(dir / "cc.dat"));
    // One header line and 4 * 2 point lines make 9. With the header at index 0, the index of a
    // line is also its point number: file[5] is point 5 at x = 0.5, y = 1.5, and file[8] is the
    // last point, in the default region's cluster.
    ASSERT_EQ(file.size(), 9u);
    EXPECT_EQ(file[0], "     4     2");
    EXPECT_EQ(file[5], "   1     0.500000E+00     0.150000E+01");
    EXPECT_EQ(file[8], "   2     0.350000E+01     0.150000E+01");
}

// Each case has a single wrong entry or a wrong numbering, and the run must stop with the message
// for it. No current clusters are given, so these checks must act on the regions even when no
// cluster uses them.
TEST_F(CurrentTest, RegionErrors) {
    struct error_case {
        const char* what;
        std::string regions;
        std::vector<std::string> lines;
    };
    auto entry = [](const std::string& number, const std::string& priority, const std::string& rest) {
        return "region-number = " + number + " region-priority = " + priority + " " + rest + "\n";
    };
    // A valid line inside the 50 nm device, so the numbering and priority cases cannot fail on the
    // geometry.
    const std::string box = "base-geometry = line x-coordinates = 0d0 10d0";
    const std::vector<std::string> numbering = {
        " ERROR in $current-region:", " Either regions are missing or multiply defined!",
        " Current region numbers must be sortable as (1,2,3,4,.....) !",
        " Current region numbers you have defined are:"};
    // The head is taken by value, so each case appends its own list of numbers to a copy and
    // numbering stays as it is.
    auto with = [](std::vector<std::string> head, const std::string& tail) {
        head.push_back(tail);
        return head;
    };
    // In the number lists a 0 marks a place that no region fills: 1 and 3 leave the second place
    // empty, while 1, 2, 2 leaves the third empty because the repeated 2 does not get one. The
    // limits are strict: a priority of 0 is refused, and so is an interval from 5 to 5, as the
    // lower end must be below the upper. An end at 60 lies outside the 50 nm device.
    const error_case cases[] = {
        {"numbers 1 and 3", entry("1", "1", box) + entry("3", "1", box),
         with(numbering, free_format({1, 0, 3, 0}))},
        {"numbers 1, 2, 2", entry("1", "1", box) + entry("2", "1", box) + entry("2", "1", box),
         with(numbering, free_format({1, 2, 0, 0}))},
        {"a number near the integer maximum: listed as given, never used as a size",
         entry("1", "1", box) + entry("2147483647", "1", box),
         with(numbering, free_format({1, 2147483647, 0}))},
        {"number 0",
         entry("1", "1", box) + entry("0", "1", box),
         {"", " ERROR in $current-regions, specifier = region-number.", " region-number must be > 0",
          free_format({"Wrong input was found in line number = ", 10}), ""}},
        {"priority at the minimum",
         entry("1", "0", box),
         {" - ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -", " Detected inval input:",
          " keyword  : $current-regions", free_format({"specifier: region-priority = ", 0}),
          free_format({"region-priority", " must be greater then ", 0})}},
        {"a 2D name in 1D",
         entry("1", "1", "base-geometry = rectangle x-coordinates = 0d0 1d0"),
         {" Got invalid basic geometry element for 1D simulation.", " keyword  : $current-regions",
          " specifier: base-geometry = rectangle"}},
        {"equal ends",
         entry("1", "1", "base-geometry = line x-coordinates = 5d0 5d0"),
         {" Unexpected values for given specifier", " keyword  : $current-regions",
          free_format({"specifier: ", "x-coordinates", " = ", 5.0, 5.0}),
          free_format({"Line no. of input file: ", 9}), " I expected pairs of xmin < xmax ... !"}},
        {"beyond the domain",
         entry("1", "1", "base-geometry = line x-coordinates = 1d0 60d0"),
         {free_format({"Current region ", 1, " out of simulation domain!"}),
          " Please reduce size of current region.", " keyword  : $current-regions"}},
        {"coordinates missing",
         entry("1", "1", "base-geometry = line"),
         {free_format({"Missing ", "x-coordinates", " for region ", 1}), " keyword  : $current-regions",
          " specifier: x-coordinates"}},
    };
    for (const auto& c : cases) {
        // The case before stopped in the middle of the input, so its leftovers are cleared before
        // the next device is read.
        reset_all();
        const device dev = current_device(50, current_regions(c.regions));
        const outcome r = run_current(dev.text());
        EXPECT_TRUE(r.stopped) << c.what;
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}

// Region 3 is the default region here and has to be assigned like the others, so 4 is the first
// unknown number. Leaving region 3 out prints a text headed WARNING but still stops the run; its
// two lists are read in pairs, regions 1 2 3 over clusters 1 1 0, where 0 means unassigned. Naming
// region 1 twice in the same cluster is the one case that carries on.
TEST_F(CurrentTest, ClusterErrors) {
    struct error_case {
        const char* what;
        std::string clusters;
        std::vector<std::string> lines;
        // Most cases end the run, so this is the default and only the last case has to override
        // it.
        bool stops = true;
    };
    const std::string d60 = " " + std::string(60, '-');
    // The blanks at the end belong to the expected line, so they must not be trimmed.
    const std::string routine = " SUBROUTINE check_current_clusters                  ";
    // Two input regions and the default region 3.
    const error_case cases[] = {
        {"cluster number 0",
         "cluster-number = 0 region-numbers = 1 2 3",
         {"", " ERROR in $current-cluster, specifier = cluster-number.", " Cluster-number must be > 0",
          free_format({"Wrong input was found in line number = ", 14}), ""}},
        {"numbers 1 and 3",
         "cluster-number = 1 region-numbers = 1\ncluster-number = 3 region-numbers = 2 3",
         {"", " ERROR in $current-cluster - clusters are missing or", " multiply defined",
          " Ordering of numbers must be possible in a natural", " unique and ascending way (1,2,3,4...).",
          " Cluster numbers you have defined are:", free_format({1, 0, 3}), "",
          " The cluster numbers outside 1 to 2, or given twice, stand at:", " Line:           15",
          " Keyword:  $current-cluster", " Specifier: cluster-number"}},
        {"region N + 2",
         "cluster-number = 1 region-numbers = 1 2 3 4",
         {"", d60, free_format({"ERROR: Who in the hell is region no. ", 4, " ?"}),
          free_format({"Region numbers I know are: ", 1, 2, 3}),
          " Give me a hint what you are talking about!",
          " The current-cluster to which this alien should belong is", free_format({"cluster no. ", 1}),
          free_format({"You wrote this crazy input in line number = ", 14}), " Keyword   = :$current-cluster",
          " Specifier = :region-numbers", routine, d60, ""}},
        {"region in two clusters",
         "cluster-number = 1 region-numbers = 1 2 3\ncluster-number = 2 region-numbers = 2",
         {" ERROR: Assignment of one region to different clusters!",
          free_format({"Region no. ", 2, " already assigned to cluster."}),
          free_format({"Region belongs to cluster no. ", 1}),
          free_format({"and (?) to current cluster no. ", 2}),
          " Clean up your brain - drink a coffee - correct input file", " Keyword   = :$current-cluster"}},
        {"the default region in no cluster",
         "cluster-number = 1 region-numbers = 1 2",
         {"", " WARNING in $current-cluster - some defined current regions are",
          " not in use as part of a current cluster.", " Region numbers are:", free_format({1, 2, 3}),
          " These regions belong to cluster numbers:", free_format({1, 1, 0}),
          " Zeros indicate current regions not in use.", " If you want that - I don`t care either.",
          " WARNING SENT BY SUBROUTINE check_current_clusters                  ", ""}},
        {"region listed twice: a warning, and the default region named like any other",
         "cluster-number = 1 region-numbers = 1 1 2 3",
         {free_format({"WARNING:  Multiple assignment of region ", 1, " to"}),
          free_format({"current cluster no. ", 1}), " Don`t sleep when you type your input!",
          " Keyword   = :$current-cluster", " current cluster     1: no. of material grid points =       50"},
         false},
    };
    // The two regions cover 0 .. 20 nm and the default region the rest. A cluster with all three
    // therefore holds all 50 points, the number the last case expects.
    const std::string regions =
        current_regions(current_region(1, 1, "0d0", "10d0") + current_region(2, 1, "10d0", "20d0"));
    for (const auto& c : cases) {
        reset_all();
        const outcome r = run_current(current_device(50, regions + current_cluster(c.clusters)).text());
        // The result is compared with c.stops and not just expected to be true, because a repeated
        // region must leave the run going.
        EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}

TEST_F(CurrentTest, DatabaseWithTooFewValuesForAGeometryStops) {
    // The geometry readers ran on the shipped database; the current regions
    // then meet a database whose interval takes one value.
    const device dev = current_device(50, current_regions(current_region(1, 1, "0d0", "10d0")) +
                                              current_cluster("cluster-number = 1 region-numbers = 1 2"));
    // The function passed as second argument takes the place of the plain call for the current
    // clusters, so the database can be exchanged between reading the geometry and placing the
    // current regions.
    const outcome r = run_current(dev.text(), [this] {
        // A 1D line needs two values, xmin and xmax. The changed copy of the database says that it
        // takes one, while the input still gives both.
        write("short.db", replaced(database, "size-1D-base-geometry-1 = 2", "size-1D-base-geometry-1 = 1"));
        // Queues and nodes are cleared before the second database is read, so the sizes found
        // afterwards come from short.db. The clusters must be built last, since they look up these
        // sizes.
        sq3::d_common_queues::reset();
        sq3::d_common_nodes::reset();
        sq3::d_read_and_analyze_input("short.db", true);
        sq3::mod_get_current_clusters::get_current_clusters(domain_boundaries);
    });
    EXPECT_TRUE(r.stopped);
    // The message names both numbers, the 1 from the database and the 2 that the geometry needs,
    // so the wrong database entry can be found from the output.
    expect_lines_in_order(
        r.out,
        {" Error cluster_current_regions: the database gives too few values for a base geometry.",
         " Corresponding keyword is  : $region_restrictions",
         free_format({"Corresponding specifier is: size-1D-base-geometry-1 = ", 1}),
         free_format({"The base geometry takes ", 2, " values."})},
        "short list");
    // The stop comes before any cluster is built, so no partly filled point list is left behind.
    EXPECT_TRUE(cg::current_cluster_grid_points.empty());
}
