// The quantum regions and clusters: numbering and shape checks, placement by
// priority, point lists, activity, constant Fermi levels and the map file.
#include "quantum_fixture.hpp"

#include <fstream>
#include <numeric>

namespace qm = sq3::mod_qm_cluster_grid_points;
using sq3::fortran_format::free_format;

namespace {

// Clusters are numbered from 1 but stored from index 0. at() throws for a number without a
// cluster, 0 included, since 0 - 1 becomes a huge index; a wrong number thus fails the test
// instead of reading outside the vector.
std::vector<int> points_of(int cluster) {
    return qm::qm_cluster_grid_points.at(static_cast<std::size_t>(cluster - 1)).grid_points;
}

} // namespace

// The plainest case, followed from the input to the written map: 50 nm in 500 cells of 0.1 nm, one
// region over all of them and one cluster made of that region.
TEST_F(QuantumTest, OneRegionOverTheWholeDeviceWithMapFile) {
    const device dev = quantum_device(
        500, quantum_regions(
                 "region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 0d0 50d0") +
                 quantum_cluster("cluster-number = 1 region-numbers = 1") +
                 "$output-geometry cluster-numbers = rc_map.dat quantum-cluster-numbers = qc_map.dat\n"
                 "$end_output-geometry\n");
    const outcome r = run_quantum(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, " quantum cluster     1: no. of material grid points =      500\n");
    EXPECT_EQ(qm::n_qm_clusters_defined, 1);
    EXPECT_EQ(points_of(1).size(), 500u);
    EXPECT_EQ(points_of(1).front(), 1);
    EXPECT_EQ(points_of(1).back(), 500);
    // The input gives neither deactivate-cluster nor a Fermi level, so these are the defaults:
    // active and 0.
    EXPECT_EQ(qm::cluster_active, std::vector<bool>{true});
    EXPECT_EQ(qm::fermilevelconstantchargev[0].fermi_levelv, std::vector<double>{0.0});

    std::ifstream f(dir / "qc_map.dat");
    std::vector<std::string> file;
    for (std::string l; std::getline(f, l);)
        file.push_back(l);
    ASSERT_EQ(file.size(), 501u);
    EXPECT_EQ(file[0], "   500");
    // The loop starts after the heading line, which holds the number of points. A row opens with
    // the cluster number in four characters and a blank; ASSERT ends the test at the first wrong
    // row instead of reporting up to 500 of them.
    for (std::size_t l = 1; l < file.size(); ++l)
        ASSERT_EQ(file[l].substr(0, 5), "   1 ") << l;
    // Cell centres: 0.05 nm first, 49.95 nm last.
    EXPECT_EQ(file[1], "   1     0.500000E-01");
    EXPECT_EQ(file[500], "   1     0.499500E+02");
}

TEST_F(QuantumTest, MapFileThatCannotBeOpenedEndsTheRun) {
    // A directory of that name is in the way. A separator in the name would
    // not reach another directory: it becomes "_".
    std::filesystem::create_directory(dir / "in_qc.dat");
    // The name in/qc.dat turns into in_qc.dat, which the directory already occupies. A directory
    // cannot be opened as an output file, so the failure does not depend on file permissions.
    const device dev = quantum_device(
        50, quantum_regions(
                "region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 0d0 50d0") +
                quantum_cluster("cluster-number = 1 region-numbers = 1") +
                "$output-geometry cluster-numbers = rc.dat quantum-cluster-numbers = in/qc.dat\n"
                "$end_output-geometry\n");
    const outcome r = run_quantum(dev.text());
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, " Error in OPEN for output file >in_qc.dat< containing \n"
                                " quantum cluster numbers on grid!\n"))
        << r.out;
}

TEST_F(QuantumTest, TwoEqualPrioritiesOverlapTheLowerNumberWins) {
    // Region 1 on 0 .. 20 nm, region 2 on 10 .. 30 nm in 50 cells of 1 nm:
    // centres 10.5 .. 19.5 are shared. Region 2 is placed first, so region 1
    // takes each shared point over with a warning.
    const device dev = quantum_device(
        50,
        quantum_regions(
            "region-number = 1 region-priority = 2 base-geometry = line x-coordinates = 0d0 20d0\n"
            "region-number = 2 region-priority = 2 base-geometry = line x-coordinates = 10d0 30d0") +
            quantum_cluster("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2"));
    const outcome r = run_quantum(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    // One warning is four lines long. The new number is 1 and the old one 2 because region 2
    // already holds the point when region 1 arrives; placing them the other way round would swap
    // the two.
    const std::string warning =
        free_format({"-- WARNING --- QUANTUM REGION --- WARNING --- WARNING -------"}) + "\n" +
        free_format({"Found overlapping regions with equal priority! I`ll take the "}) + "\n" +
        free_format({"New quantum region number: ", 1, "."}) + "\n" +
        free_format({"Old quantum region number: ", 2, "."}) + "\n";
    std::size_t n_warnings = 0;
    // The search goes on one character after each hit. The opening line occurs once per warning,
    // so no warning is counted twice.
    for (auto at = r.out.find(warning); at != std::string::npos; at = r.out.find(warning, at + 1))
        ++n_warnings;
    EXPECT_EQ(n_warnings, 10u) << r.out;
    // Region 1 keeps all its points, 1 to 20. Region 2 reaches over 11 to 30 but loses the ten
    // shared points 11 to 20, which leaves 21 to 30.
    std::vector<int> one(20), two(10);
    std::iota(one.begin(), one.end(), 1);
    std::iota(two.begin(), two.end(), 21);
    EXPECT_EQ(points_of(1), one);
    EXPECT_EQ(points_of(2), two);
    const auto& belongs = sq3::mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster;
    ASSERT_EQ(belongs.size(), 50u);
    // The map is indexed from 0: index 14 is point 15 at 14.5 nm, in the overlap; index 25 is
    // point 26 at 25.5 nm, in region 2 alone; index 40, at 40.5 nm, lies in no region, which is
    // shown as 0.
    EXPECT_EQ(belongs[14], 1);
    EXPECT_EQ(belongs[25], 2);
    EXPECT_EQ(belongs[40], 0);

    // Without warnings the placement is the same and nothing is printed but the counts.
    reset_all();
    // Set after reset_all, so that the reset cannot undo it.
    warnings = false;
    const outcome quiet = run_quantum(dev.text());
    EXPECT_FALSE(contains(quiet.out, "WARNING")) << quiet.out;
    EXPECT_EQ(points_of(1), one);
}

TEST_F(QuantumTest, HigherPriorityInsideLowerAndEmptyRegions) {
    // Region 1 (priority 5) inside region 2 (priority 1); region 3 lies
    // between the last cell centre (49.5) and the domain border: its
    // cluster is empty and no point outside the grid is touched.
    const device dev = quantum_device(
        50, quantum_regions(
                "region-number = 2 region-priority = 1 base-geometry = line x-coordinates = 0d0 50d0\n"
                "region-number = 1 region-priority = 5 base-geometry = line x-coordinates = 20d0 25d0\n"
                "region-number = 3 region-priority = 7 base-geometry = line x-coordinates = 49.7d0 50d0") +
                quantum_cluster("cluster-number = 1 region-numbers = 1 deactivate-cluster = YES\n"
                                " apply-constant-el-Fermi-level = 0.25d0\n"
                                "cluster-number = 2 region-numbers = 2 deactivate-cluster = yEs\n"
                                " apply-constant-hl-Fermi-level = -1d0\n"
                                "cluster-number = 3 region-numbers = 3 deactivate-cluster = Yes"));
    // The regions are entered in the order 2, 1, 3; this is accepted because the numbers, once
    // sorted, have no gap.
    const outcome r = run_quantum(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING"));
    EXPECT_TRUE(contains(r.out, " quantum cluster     1: no. of material grid points =        5\n"
                                " quantum cluster     2: no. of material grid points =       45\n"
                                " quantum cluster     3: no. of material grid points =        0\n"))
        << r.out;
    // Centres 20.5 to 24.5 fall into region 1, which makes the points 21 to 25; region 2 keeps the
    // other 45 of the 50.
    EXPECT_EQ(points_of(1), (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_TRUE(points_of(3).empty());
    // Only the three listed spellings switch a cluster off.
    EXPECT_EQ(qm::cluster_active, (std::vector<bool>{false, true, false}));
    // Index 0 holds the values of apply-constant-el-Fermi-level and index 1 those of
    // apply-constant-hl-Fermi-level, one per cluster. A cluster that does not give a value has 0.0
    // there, so 0.25 appears in the first list and -1 in the second.
    EXPECT_EQ(qm::fermilevelconstantchargev[0].fermi_levelv, (std::vector<double>{0.25, 0.0, 0.0}));
    EXPECT_EQ(qm::fermilevelconstantchargev[1].fermi_levelv, (std::vector<double>{0.0, -1.0, 0.0}));
}

TEST_F(QuantumTest, WithoutClustersNothingIsPlaced) {
    const device dev = quantum_device(
        50, quantum_regions(
                "region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 0d0 9d0") +
                "$output-geometry cluster-numbers = rc.dat quantum-cluster-numbers = qc.dat "
                "$end_output-geometry\n");
    // A region alone is not enough: with no cluster to belong to, it is not placed on the grid, so
    // no points are counted and nothing is printed.
    const outcome r = run_quantum(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(qm::n_qm_clusters_defined, 0);
    // The map stays empty and is not filled with 50 zeros, so its size cannot be taken for the
    // number of grid points when there are no clusters.
    EXPECT_TRUE(sq3::mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster.empty());
    EXPECT_TRUE(qm::cluster_active.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "qc.dat"));
}

// Each case is a faulty region section in a 50 nm device without any cluster, so the stop has to
// come from the checks of the regions themselves.
TEST_F(QuantumTest, RegionErrors) {
    struct error_case {
        const char* what;
        std::string regions;
        std::vector<std::string> lines;
    };
    auto entry = [](const std::string& number, const std::string& priority, const std::string& rest) {
        return "region-number = " + number + " region-priority = " + priority + " " + rest + "\n";
    };
    const std::string box = "base-geometry = line x-coordinates = 0d0 10d0";
    // In the report on numbering a gap shows as 0: 1 and 3 are listed as 1 0 3, and 1 given twice
    // as 1 0. A number near the integer maximum is listed as given, since a list of that length is
    // out of the question. The case with priority 0 also has the numbers 1 and 3, and so fixes
    // which of the two errors is reported first.
    const error_case cases[] = {
        {"numbers 1 and 3",
         entry("1", "1", box) + entry("3", "1", box),
         {" ERROR in $quantum-region:", " Either regions are missing or multiple defined!",
          " Quantum region numbers must be sortable as (1,2,3,4,.....) !",
          " Quantum region numbers you have defined are:", free_format({1, 0, 3}),
          " The quantum region numbers outside 1 to 2, or given twice, stand at:", " Line:           10",
          " Keyword:  $quantum-regions", " Specifier: region-number"}},
        {"numbers 1 and 1",
         entry("1", "1", box) + entry("1", "1", box),
         {" Either regions are missing or multiple defined!", free_format({1, 0})}},
        {"a number near the integer maximum: listed as given, never used as a size",
         entry("1", "1", box) + entry("2147483647", "1", box),
         {" Either regions are missing or multiple defined!", free_format({1, 2147483647})}},
        {"number 0",
         entry("1", "1", box) + entry("0", "1", box),
         {"", " ERROR in $quantum-regions, specifier = region-number.", " region-number must be > 0",
          free_format({"Wrong input was found in line number = ", 10}), ""}},
        {"priority at the minimum, reported before the numbering",
         entry("1", "0", box) + entry("3", "1", box),
         {" - ERROR --- ERROR --- ERROR --- ERROR --- ERROR --- ERROR -", " Detected inval input:",
          " keyword  : $quantum-regions", free_format({"specifier: region-priority = ", 0}),
          free_format({"region-priority", " must be greater then ", 0})}},
        {"a 2D name in 1D",
         entry("1", "1", "base-geometry = rectangle x-coordinates = 0d0 1d0"),
         {" Got invalid basic geometry element for 1D simulation.", " keyword  : $quantum-regions",
          " specifier: base-geometry = rectangle"}},
        {"equal ends",
         entry("1", "1", "base-geometry = line x-coordinates = 5d0 5d0"),
         {" Unexpected values for given specifier", " keyword  : $quantum-regions",
          free_format({"specifier: ", "x-coordinates", " = ", 5.0, 5.0}),
          free_format({"Line no. of input file: ", 9}), " I expected pairs of xmin < xmax ... !"}},
        {"beyond the domain",
         entry("1", "1", "base-geometry = line x-coordinates = 1d0 60d0"),
         {free_format({"Quantum region ", 1, " out of simulation domain!"}),
          " Please reduce size of quantum region.", " keyword  : $quantum-regions"}},
        {"coordinates missing",
         entry("1", "1", "base-geometry = line"),
         {free_format({"Missing ", "x-coordinates", " for region ", 1}), " keyword  : $quantum-regions",
          " specifier: x-coordinates"}},
        {"three values",
         entry("1", "1", "base-geometry = line x-coordinates = 1d0 2d0 3d0"),
         {" Unexpected number of values for given specifier", " I need exactly 2 numbers - nothing else!"}},
    };
    for (const auto& c : cases) {
        reset_all();
        const device dev = quantum_device(50, quantum_regions(c.regions));
        const outcome r = run_quantum(dev.text());
        EXPECT_TRUE(r.stopped) << c.what;
        // Some cases list only part of the report; the second one, for instance, leaves out lines
        // that the first already checks.
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}

// The scheme is that of the region errors, but with two valid regions and a questionable cluster
// section. One case runs through to the end, so whether the run stops is part of the table.
TEST_F(QuantumTest, ClusterErrors) {
    struct error_case {
        const char* what;
        std::string clusters;
        std::vector<std::string> lines;
        bool stops = true;
    };
    const std::string d60 = " " + std::string(60, '-');
    const std::string routine = " SUBROUTINE check_quantum_clusters                  ";
    const error_case cases[] = {
        {"cluster number 0",
         "cluster-number = 0 region-numbers = 1 2",
         {"", " ERROR in $quantum-cluster, specifier = cluster-number.", " Cluster-number must be > 0",
          free_format({"Wrong input was found in line number = ", 13}), ""}},
        {"numbers 1 and 1",
         "cluster-number = 1 region-numbers = 1\ncluster-number = 1 region-numbers = 2",
         {"", " ERROR in $quantum-cluster - clusters are missing or ", " multiply defined ",
          " Ordering of numbers must be possible in a natural", " unique and ascending way (1,2,3,4...). ",
          " Cluster numbers you have defined are:", free_format({1, 1}), ""}},
        {"a number near the integer maximum",
         "cluster-number = 1 region-numbers = 1\ncluster-number = 2147483647 region-numbers = 2",
         {" ERROR in $quantum-cluster - clusters are missing or ", free_format({1, 2147483647}),
          " The cluster numbers outside 1 to 2, or given twice, stand at:", " Line:           14",
          " Keyword:  $quantum-cluster", " Specifier: cluster-number"}},
        {"unknown region",
         "cluster-number = 1 region-numbers = 1 2 7",
         {"", d60, free_format({"ERROR: Who in the hell is region no. ", 7, " ?"}),
          free_format({"Region numbers I know are: ", 1, 2}), " Give me a hint what you are talking about!",
          " The quantum-cluster to which this alien should belong is  ", free_format({"cluster no. ", 1}),
          free_format({"You wrote this crazy input in line number = ", 13}), " Keyword   = :$quantum-cluster",
          " Specifier = :region-numbers", routine, d60, ""}},
        {"region in two clusters",
         "cluster-number = 1 region-numbers = 1 2\ncluster-number = 2 region-numbers = 2",
         {" ERROR: Assignment of one region to different clusters!",
          free_format({"Region no. ", 2, " already assigned to cluster."}),
          free_format({"Region belongs to cluster no. ", 1}),
          free_format({"and (?) to quantum cluster no. ", 2}),
          " Clean up your brain - drink a coffee - correct input file", " Keyword   = :$quantum-cluster"}},
        {"region in no cluster",
         "cluster-number = 1 region-numbers = 2",
         {"", " WARNING SENT BY SUBROUTINE check_quantum_clusters                  ",
          " WARNING in $quantum-cluster - some defined quantum regions are",
          " not in use as part of a quantum cluster.                      ", " Region numbers are:",
          free_format({1, 2}), " These regions belong to cluster numbers:", free_format({0, 1}),
          " Zeros indicate quantum regions not in use.", " This is probably an error in your input file."}},
        {"region listed twice: a warning",
         "cluster-number = 1 region-numbers = 1 1 2",
         {free_format({"WARNING:  Multiple assignment of region ", 1, " to"}),
          free_format({"quantum cluster no. ", 1}), " Don`t sleep when you type your input!",
          " Keyword   = :$quantum-cluster", " quantum cluster     1: no. of material grid points =       20"},
         false},
    };
    // The regions touch at 10 nm but share no point, as the nearest centres are 9.5 and 10.5, so
    // their equal priorities cause no overlap warning. Together they cover the points 1 to 20.
    const std::string regions = quantum_regions(
        "region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 0d0 10d0\n"
        "region-number = 2 region-priority = 1 base-geometry = line x-coordinates = 10d0 20d0");
    for (const auto& c : cases) {
        reset_all();
        const device dev = quantum_device(50, regions + quantum_cluster(c.clusters));
        const outcome r = run_quantum(dev.text());
        // A mismatch prints the whole output with the name of the case, and EXPECT lets the
        // remaining cases run.
        EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}
