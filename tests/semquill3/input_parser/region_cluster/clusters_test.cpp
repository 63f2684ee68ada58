// The region clusters: numbering, regions of every cluster, priorities,
// point lists, constant Fermi levels and the cluster file.
#include "sq3_geometry_fixture.hpp"

#include <cmath>

namespace belongs = sq3::mod_belongs_to_cluster;
namespace points = sq3::mod_cluster_grid_points;

namespace {

std::string clusters(const std::string& body) {
    return "$region-cluster\n" + body + "\n$end_region-cluster\n";
}

// Ten unit cells on 0 .. 10 and two regions on them.
device ten_cells(const std::string& regions) {
    device dev;
    dev.regions = "$regions\n" + regions + "\n$end_regions\n";
    // Nine inner nodes with factor 1 cut 0 .. 10 into ten equal cells, so point p has its centre
    // at p - 0.5. A region 4 .. 10 therefore holds the points 5 to 10, with centres 4.5 to 9.5.
    dev.grid = "$grid-specification x-grid-lines = 0d0 10d0 x-nodes = 9 x-grid-factors = 1d0\n"
               "$end_grid-specification\n";
    return dev;
}

// Element p - 1 holds the cluster number of point p; points and clusters both count from 1.
std::vector<int> cluster_of_points() {
    return belongs::belongs_to_cluster;
}

} // namespace

// The order of the entries in the input must not matter for the result: a cluster is known by its
// number, not by its position in the block.
TEST_F(GeometryTest, ClustersGivenOutOfOrder) {
    device dev;
    dev.clusters = clusters("cluster-number = 2 region-numbers = 1\ncluster-number = 1 region-numbers = 2");
    const outcome r = run(dev.text(), stage::clusters);
    ASSERT_FALSE(r.stopped) << r.out;
    // This list keeps the order of the input, unlike the point lists checked below, which are
    // sorted by cluster number.
    EXPECT_EQ(cluster_numbers, (std::vector<int>{2, 1}));
    const std::string d63 = " " + std::string(63, '-');
    EXPECT_TRUE(contains(r.out, "\n" + d63 + "\n number of entries for  $region-cluster =            2\n" +
                                    d63 + "\n\n"));
    // Region 1 (0 .. 4) holds the points 1 and 2 (centres 1 and 3).
    EXPECT_TRUE(contains(r.out, " Region line processed:            2 grid points\n"
                                " no. of clusters                            =        2\n"
                                " cluster     1: no. of material grid points =        3\n"
                                " cluster     2: no. of material grid points =        2\n"))
        << r.out;
    // Region 1 went to cluster 2, so its two points carry a 2. The other three points lie in the
    // default region 2, which went to cluster 1.
    EXPECT_EQ(cluster_of_points(), (std::vector<int>{2, 2, 1, 1, 1}));
    // The index is the cluster number minus 1, while the stored point numbers count from 1.
    // Element 0 is thus cluster 1 with the points 3, 4 and 5.
    EXPECT_EQ(points::cluster_grid_points[0].grid_points, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(points::cluster_grid_points[1].grid_points, (std::vector<int>{1, 2}));
}

// Each case is a cluster block that must stop the run. The expected lines have to appear in the
// given order, but other output may stand between them, so a case lists just the lines that matter
// to it.
TEST_F(GeometryTest, ClusterErrors) {
    struct error_case {
        // Names the case in a failure message, since all cases share the same checks.
        const char* what;
        std::string clusters;
        std::vector<std::string> lines;
    };
    const std::string d60 = " " + std::string(60, '-');
    const error_case cases[] = {
        {"cluster number 0",
         clusters("cluster-number = 0 region-numbers = 1 2"),
         {"", " ERROR in $region-cluster, specifier = cluster-number.", " Cluster-number must be > 0",
          " Wrong input was found in line number =            8", ""}},
        {"numbers 1 and 3",
         clusters("cluster-number = 1 region-numbers = 1\ncluster-number = 3 region-numbers = 2"),
         {"", " ERROR in $region-cluster - clusters are missing.",
          " Numbering must be unique and ascending 1,2,3,4... ",
          " Cluster numbers you have defined are:", "           1           3", "",
          " The cluster numbers outside 1 to 2, or given twice, stand at:", " Line:            9",
          " Keyword:  $region-cluster", " Specifier: cluster-number"}},
        {"a number near the integer maximum",
         clusters("cluster-number = 2147483647 region-numbers = 1 2"),
         {" ERROR in $region-cluster - clusters are missing.", "  2147483647"}},
        {"numbers 1 and 1",
         clusters("cluster-number = 1 region-numbers = 1\ncluster-number = 1 region-numbers = 2"),
         {" number of entries for  $region-cluster =            2",
          " max. cluster-number in $region-cluster =            1",
          " ERROR: multiple defined region clusters",
          " cluster numbers you have defined are:            1           1"}},
        {"unknown region",
         clusters("cluster-number = 1 region-numbers = 1 2 7"),
         {d60, " ERROR: Who in the hell is region no.            7  ?",
          " Region numbers I know are:            1           2",
          " Give me a hint what you are talking about!",
          " The region-cluster to which this alien should belong is  ", " cluster no.            1",
          " You wrote this crazy input in line number =            8", d60}},
        {"region in two clusters",
         clusters("cluster-number = 1 region-numbers = 1 2\ncluster-number = 2 region-numbers = 2"),
         {" ERROR: Assignment of one region to different clusters!",
          " Region no.            2  already assigned to cluster.",
          " Region belongs to cluster no.            1", " and (?) to cluster no.            2",
          " Clean up your brain - drink a coffee - correct input file"}},
        {"default region in no cluster",
         clusters("cluster-number = 1 region-numbers = 1"),
         {"", " ERROR in $region-cluster - regions are missing.",
          " Any region must belong to a cluster - don't forget the default",
          " region - that's region no.            2 .", " Region numbers are:", "           1           2",
          " These regions belong to cluster numbers:", "           1           0",
          " Zeros indicate missing assignments.", ""}},
    };
    for (const auto& c : cases) {
        // The results are kept in namespace-scope variables that outlive a run, so each case
        // starts from a reset; otherwise it could see the clusters of the case before it.
        reset_all();
        device dev;
        dev.clusters = c.clusters;
        const outcome r = run(dev.text(), stage::clusters);
        EXPECT_TRUE(r.stopped) << c.what;
        const auto lines = lines_of(r.out);
        auto at = lines.begin();
        for (const auto& l : c.lines) {
            // The search goes on from the last match instead of from the top. This is what
            // enforces the order of the lines, and it lets the closing dashes of a message be
            // found after its opening dashes.
            at = std::find(at, lines.end(), l);
            EXPECT_NE(at, lines.end()) << c.what << ": [" << l << "]\n" << r.out;
            // After a miss the search position is the end of the output, so every further line
            // would fail too. Stopping here reports just the first missing line.
            if (at == lines.end()) break;
        }
    }
}

// Naming region 1 twice within one cluster leaves no doubt where it belongs, so the run goes on
// with a warning. Naming a region in two different clusters is an error, as the cases above show.
TEST_F(GeometryTest, RegionListedTwiceInOneClusterIsAWarning) {
    device dev;
    dev.clusters = clusters("cluster-number = 1 region-numbers = 1 1 2");
    const outcome r = run(dev.text(), stage::clusters);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_TRUE(contains(
        r.out, " WARNING:  Multiple assignment of region            1  to\n cluster no.            1\n"
               " Don`t sleep when you type your input!\n"))
        << r.out;
}

TEST_F(GeometryTest, HigherPriorityTakesTheCommonPointsInEitherOrder) {
    // Both passes describe the same geometry; only the order and the numbers of the two regions
    // are swapped. This shows that the priority decides about the common points, not the position
    // in the input.
    for (bool high_first : {false, true}) {
        reset_all();
        const std::string low =
            "region-number = 1 base-geometry = line region-priority = 5 x-coordinates = 0d0 6d0\n";
        const std::string high =
            "region-number = 2 base-geometry = line region-priority = 7 x-coordinates = 4d0 10d0\n";
        // In the other order the region of priority 7 comes first and has the number 1.
        device dev = ten_cells(high_first ? replaced(high, "= 2 ", "= 1 ") + replaced(low, "= 1 ", "= 2 ")
                                          : low + high);
        // The two lines cover the whole device, yet the default region, number 3 here, still has
        // to be put in a cluster, or the run would stop. It joins cluster 2 and gets no point.
        dev.clusters =
            clusters("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2 3");
        const outcome r = run(dev.text(), stage::clusters);
        ASSERT_FALSE(r.stopped) << r.out;
        // Points 5 and 6 (centres 4.5, 5.5) lie in both; they go to the region of priority 7.
        const int high_cluster = high_first ? 1 : 2;
        // Maps 1 to 2 and 2 to 1.
        const int low_cluster = 3 - high_cluster;
        // Start with all points in the cluster of priority 7, then give back points 1 to 4
        // (centres 0.5 to 3.5), which lie only in the region 0 .. 6.
        std::vector<int> want(10, high_cluster);
        for (int p = 0; p < 4; ++p)
            want[static_cast<std::size_t>(p)] = low_cluster;
        EXPECT_EQ(cluster_of_points(), want) << high_first;
    }
}

TEST_F(GeometryTest, EqualPrioritiesTheLaterRegionTakesOverWithWarnings) {
    const std::string regions =
        "region-number = 1 base-geometry = line region-priority = 3 x-coordinates = 0d0 6d0\n"
        "region-number = 2 base-geometry = line region-priority = 3 x-coordinates = 4d0 10d0";
    // The switch may change only what is printed. The region that takes the common points must be
    // the same in both passes.
    for (bool warnings_on : {true, false}) {
        reset_all();
        warnings = warnings_on;
        device dev = ten_cells(regions);
        dev.clusters =
            clusters("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2 3");
        const outcome r = run(dev.text(), stage::clusters);
        ASSERT_FALSE(r.stopped) << r.out;
        // indexi orders the equal priorities (3, 3, 0) as regions 2, 1: region 1 comes last.
        EXPECT_TRUE(contains(r.out, " Region line processed:            6 grid points\n")) << r.out;
        // Region 2 is processed first and takes points 5 to 10, the six points of the line above.
        // Region 1 then holds points 1 to 6: four that were free and two, 5 and 6, taken over from
        // region 2.
        EXPECT_TRUE(
            contains(r.out, " Region line processed:            6 grid points (           4 +        2 )\n"))
            << r.out;
        std::size_t warnings_printed = 0;
        // Searching again from one character after each match counts every occurrence and makes
        // sure the loop moves on.
        for (std::size_t p = r.out.find("Found overlapping regions"); p != std::string::npos;
             p = r.out.find("Found overlapping regions", p + 1))
            ++warnings_printed;
        // One warning is printed for each point that changes hands, here for points 5 and 6.
        EXPECT_EQ(warnings_printed, warnings_on ? 2u : 0u);
        if (warnings_on) {
            EXPECT_TRUE(contains(r.out, " -- WARNING --- REGION --- WARNING --- WARNING ---------------\n"
                                        " Found overlapping regions with equal priority! I`ll take the \n"
                                        " New region number:            1 .\n"
                                        " Old region number:            2 .\n"));
        }
        // Points 5 and 6 end in cluster 1 because region 1 was processed last. Had region 2 come
        // last, they would carry a 2.
        EXPECT_EQ(cluster_of_points(), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2}));
    }
}

TEST_F(GeometryTest, NarrowRegionAndConstantFermiLevels) {
    // Centres 2, 4.1 and 7.1: the region 4 .. 4.2 holds the middle one.
    device dev;
    dev.regions =
        "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 4d0 4.2d0"
        " $end_regions\n";
    // Zero nodes leave each interval between two grid lines as a single cell. The three cells are
    // 4, 0.2 and 5.8 wide, which tests a region that is much narrower than its neighbours.
    dev.grid = "$grid-specification x-grid-lines = 0d0 4d0 4.2d0 10d0 x-nodes = 0 0 0\n"
               " x-grid-factors = 1d0 1d0 1d0 $end_grid-specification\n";
    // Only cluster 2 gets a constant level, and only for electrons, so the checks below can tell a
    // value stored for the wrong cluster or the wrong carrier.
    dev.clusters = clusters("cluster-number = 1 region-numbers = 1\n"
                            "cluster-number = 2 region-numbers = 2 apply-constant-el-Fermi-level = -0.25d0");
    const outcome r = run(dev.text(), stage::clusters);
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_TRUE(contains(r.out, " Region line processed:            1 grid points\n")) << r.out;
    EXPECT_EQ(cluster_of_points(), (std::vector<int>{2, 1, 2}));
    // One value per cluster, in order of the cluster number. A cluster without the specifier keeps
    // 0, and the hole levels stay 0 as none was given.
    EXPECT_EQ(points::fermilevel_el_clusterv, (std::vector<double>{0.0, -0.25}));
    EXPECT_EQ(points::fermilevel_hl_clusterv, (std::vector<double>{0.0, 0.0}));
}

TEST_F(GeometryTest, ClusterFileOfThePoints) {
    device dev;
    dev.extra = "$output-geometry cluster-numbers = clusters.dat $end_output-geometry\n";
    const outcome r = run(dev.text(), stage::clusters);
    ASSERT_FALSE(r.stopped) << r.out;
    // The first line is the number of points. Each further line holds the cluster number of a
    // point and its x coordinate, in the order of the points.
    EXPECT_EQ(test_support::read_file(dir / "clusters.dat"), "     5\n"
                                                             "   1     0.100000E+01\n"
                                                             "   1     0.300000E+01\n"
                                                             "   2     0.500000E+01\n"
                                                             "   2     0.700000E+01\n"
                                                             "   2     0.900000E+01\n");
    // The second run needs a reset because the first one has already filled the cluster data.
    reset_all();
    dev.extra = "$output-geometry cluster-numbers = " + std::string(41, 'c') + " $end_output-geometry\n";
    const outcome too_long = run(dev.text(), stage::clusters);
    EXPECT_TRUE(too_long.stopped);
    EXPECT_TRUE(contains(too_long.out, "cluster-numbers")) << too_long.out;
    // A name of 41 characters must stop the run. It must not be cut to 40 characters and written
    // under that shorter name.
    EXPECT_FALSE(std::filesystem::exists(dir / std::string(40, 'c')));
}

TEST_F(GeometryTest, HexagonalObeliskGetsEveryPointInsideIt) {
    // Flat sides at x = 2 and 6; the corners along y reach 4 +- 2/cos(30), beyond the pair lists.
    device dev;
    dev.dimension = "$simulation-dimension dimension = 3 orientation = 1 1 1 $end_simulation-dimension\n";
    dev.domain = "$domain-coordinates x-coordinates = 0d0 8d0 y-coordinates = 0d0 8d0 z-coordinates = 0d0 4d0"
                 " pseudomorphic-on = GaAs $end_domain-coordinates\n";
    dev.regions = "$regions region-number = 1 base-geometry = hexagonal-obelisk region-priority = 1\n"
                  " base-coordinates = 2d0 6d0 2d0 6d0 0d0 0d0 top-coordinates = 2d0 6d0 2d0 6d0 3d0 3d0\n"
                  "$end_regions\n";
    // The cells are 0.5 wide in x and 0.1 in y. The fine step in y is needed to get centres into
    // the narrow corners: the corner ends at about y = 1.69, and the centre (3.75, 1.85) lies
    // inside it although y is below 2.
    dev.grid = "$grid-specification\n"
               " x-grid-lines = 0d0 2d0 6d0 8d0 x-nodes = 3 7 3 x-grid-factors = 1d0 1d0 1d0\n"
               " y-grid-lines = 0d0 2d0 6d0 8d0 y-nodes = 19 39 19 y-grid-factors = 1d0 1d0 1d0\n"
               " z-grid-lines = 0d0 3d0 4d0 z-nodes = 2 0 z-grid-factors = 1d0 1d0\n"
               "$end_grid-specification\n";
    const outcome r = run(dev.text(), stage::clusters);
    ASSERT_FALSE(r.stopped) << r.out;
    namespace conv = sq3::module_common_grid_conversion;
    // The same base and top coordinates as in the region text above, as pairs for x, y and z. Both
    // must be changed together, or the comparison below would test a different shape.
    const std::vector<double> hex{2, 6, 2, 6, 0, 0, 2, 6, 2, 6, 3, 3};
    int inside = 0, beyond_pair_lists = 0;
    // The shape test is called directly for each point and its answer compared with the cluster
    // that the run assigned. A point that the assignment skips or adds therefore shows up at once.
    for (int p = 1; p <= static_cast<int>(belongs::belongs_to_cluster.size()); ++p) {
        std::array<double, 3> x{};
        conv::get_geo_coordinates(x, p);
        const bool in = sq3::mod_cluster_regions::point_in_shape(
            sq3::mod_cluster_regions::base_geometry::hexagonal_obelisk, hex, 1, x);
        inside += in;
        // Counts the inside points whose y lies outside the given pair 2 .. 6, which a search
        // limited to the coordinate pairs would miss.
        if (in && (x[1] < 2 || x[1] > 6)) ++beyond_pair_lists;
        // Cluster 1 holds the obelisk and cluster 2 the default region around it. The assertion
        // ends the test at the first wrong point, so a general failure does not print thousands of
        // messages.
        ASSERT_EQ(belongs::belongs_to_cluster[static_cast<std::size_t>(p - 1)], in ? 1 : 2)
            << x[0] << " " << x[1] << " " << x[2];
    }
    // Guards the test itself: on a coarser grid no centre might fall into the corners, and the
    // loop would pass without having tried them.
    EXPECT_GT(beyond_pair_lists, 0);
    // The printed count must agree with the count made here, written in a field of 12 columns.
    EXPECT_TRUE(contains(r.out, " Region hexagonal-obelisk processed: " +
                                    sq3::fortran_format::format_i(inside, 12) + " grid points\n"))
        << r.out;
}
