// The materials of the region clusters and the material grid.
#include "sq3_geometry_fixture.hpp"

#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"

namespace info = sq3::module_type_material_info;
namespace c2m = sq3::module_cluster_to_material;

namespace {

// Four regions (0-2, 2-4, 4-6 and the default region 6-10), one cluster each.
device four_clusters(const std::string& materials) {
    // Region n goes to cluster n, so a material given to a cluster can be followed to one stretch
    // of the device. The fourth region is not listed in the block; it is the default region, which
    // takes what the three lines leave over.
    device dev;
    dev.regions = "$regions\n"
                  " region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 2d0\n"
                  " region-number = 2 base-geometry = line region-priority = 1 x-coordinates = 2d0 4d0\n"
                  " region-number = 3 base-geometry = line region-priority = 1 x-coordinates = 4d0 6d0\n"
                  "$end_regions\n";
    dev.clusters = "$region-cluster\n"
                   " cluster-number = 1 region-numbers = 1\n cluster-number = 2 region-numbers = 2\n"
                   " cluster-number = 3 region-numbers = 3\n cluster-number = 4 region-numbers = 4\n"
                   "$end_region-cluster\n";
    dev.materials = "$material\n" + materials + "\n$end_material\n";
    return dev;
}

// Returns what was printed after the header line and the one line that follows it, down to the end
// of the output. The header must therefore have at least one line after it. Without a header the
// result is empty, which fails the comparison with any expected report.
std::vector<std::string> report_after_header(const std::string& out) {
    const auto lines = lines_of(out);
    auto at = std::find(lines.begin(), lines.end(), " Got troubles in SUBROUTINE get_material_info");
    if (at == lines.end()) return {};
    return {at + 2, lines.end()};
}

} // namespace

// The materials come in the order 2, 3, 1 and must be stored by number. They also cover the ways
// to get a model and a type: both from the database for GaAs, and a model from the input for AlAs.
TEST_F(GeometryTest, MaterialsInAnyOrderWithDatabaseDefaults) {
    const device dev =
        four_clusters("material-number = 2 material-name = Al(x)Ga(1-x)As cluster-numbers = 3 4\n"
                      "  alloy-function = constant\n"
                      "material-number = 3 material-name = AlAs material-model = zb-ternary"
                      " cluster-numbers = 2 alloy-function = ignored\n"
                      "material-number = 1 material-name = GaAs cluster-numbers = 1");
    const outcome r = run(dev.text(), stage::materials);
    ASSERT_FALSE(r.stopped) << r.out;
    // An assertion, because the lines below index the three elements.
    ASSERT_EQ(info::material_info.size(), 3u);
    const auto& m = info::material_info;
    EXPECT_EQ(m[0].material_name, "GaAs");
    // The input gives GaAs no model and no type, so both values must come from the database entry
    // of that name.
    EXPECT_EQ(m[0].material_model, "zb-binary");
    EXPECT_EQ(m[0].material_model_number, 1);
    EXPECT_EQ(m[0].material_type, "GaAs");
    EXPECT_EQ(m[1].material_model_number, 2);
    // One material may serve several clusters; the list keeps them all.
    EXPECT_EQ(m[1].cluster_numbers, (std::vector<int>{3, 4}));
    // A known name with another model of the database: the input's model, the database's type.
    EXPECT_EQ(m[2].material_model, "zb-ternary");
    EXPECT_EQ(m[2].material_type, "AlAs");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(m[static_cast<std::size_t>(n)].material_number, n + 1);
    // Indexed by cluster number minus 1: cluster 1 has material 1, cluster 2 has material 3, and
    // clusters 3 and 4 share material 2.
    EXPECT_EQ(c2m::cluster_to_material, (std::vector<int>{1, 3, 2, 2}));
    // Takes everything from the first material to the end of the output. As the whole text is
    // compared, nothing may be printed after the summary. The alloy function line appears for the
    // two materials that were given one and not for GaAs.
    const std::string summary = r.out.substr(r.out.find(" material-number        =            1"));
    EXPECT_EQ(summary, " material-number        =            1\n"
                       " material-name          = GaAs\n"
                       " material-model         = zb-binary\n"
                       " material-model-number  =            1\n"
                       " material-type          = GaAs\n"
                       " apply to clusters      =            1\n"
                       " material-number        =            2\n"
                       " material-name          = Al(x)Ga(1-x)As\n"
                       " material-model         = zb-ternary\n"
                       " material-model-number  =            2\n"
                       " material-type          = Al(x)Ga(1-x)As\n"
                       " apply to clusters      =            3           4\n"
                       " alloy function         = constant\n"
                       " material-number        =            3\n"
                       " material-name          = AlAs\n"
                       " material-model         = zb-ternary\n"
                       " material-model-number  =            2\n"
                       " material-type          = AlAs\n"
                       " apply to clusters      =            2\n"
                       " alloy function         = ignored\n");
}

// Each case must stop the run with exactly the report listed. The whole rest of the output is
// compared, so an added, missing or reordered line fails the case.
TEST_F(GeometryTest, MaterialErrors) {
    struct error_case {
        const char* what;
        std::string materials;
        // The complete report without its header, one element per output line.
        std::vector<std::string> report;
    };
    const error_case cases[] = {
        {"numbers 1, 1, 3",
         "material-number = 1 material-name = GaAs cluster-numbers = 1\n"
         "material-number = 1 material-name = GaAs cluster-numbers = 2\n"
         "material-number = 3 material-name = GaAs cluster-numbers = 3 4",
         {" ERROR:  keyword: $material  specifier: material-number",
          " Material numbering must be unique and dense!",
          " I've gotten 'material-number's =            1           0           3",
          " Zeros indicate missing material number", " Most likely, you used a number twice.",
          " The material numbers outside 1 to 3, or given twice, stand at:", " Line:           18",
          " Keyword:  $material", " Specifier: material-number"}},
        {"numbers 1, 2, 4",
         "material-number = 1 material-name = GaAs cluster-numbers = 1\n"
         "material-number = 2 material-name = GaAs cluster-numbers = 2\n"
         "material-number = 4 material-name = GaAs cluster-numbers = 3 4",
         {" ERROR  keyword: $material specifier: material-number",
          " Material numbers can`t be orderd ascendingly, starting at 1",
          " I`ve gotten material-number =            4", " The total number of materials is            3",
          " Line:           19", " Keyword:  $material", " Specifier: material-number"}},
        {"unknown model",
         "material-number = 1 material-name = GaAs material-model = zb-quaternary cluster-numbers = 1 2 3 4",
         {" ERROR: Do not know material-model specified in the input file",
          " I`ve gotten material-model = zb-quaternary",
          " Suspect entry was found in line no.           17"}},
        {"unknown name without a type",
         "material-number = 1 material-name = Xy material-model = zb-binary cluster-numbers = 1 2 3 4",
         {" ERROR: Missing material-type of material-name = Xy",
          " I need an entry for specifier >material-type< because the",
          " specified material-name is not known in the database!"}},
        {"cluster that does not exist",
         "material-number = 1 material-name = GaAs cluster-numbers = 1 2 3 4 5",
         {" ERROR: Wrong Cluster number!", " Give me a hint in which way I should apply the material      ",
          " number            1  to the       ",
          " cluster number            5 . This cluster number doesn`t exist! ",
          " The device has region clusters 1 to           4 ; the material's cluster numbers stand at:",
          " Line:           17", " Keyword:  $material", " Specifier: cluster-numbers"}},
        {"cluster given to two materials",
         "material-number = 1 material-name = GaAs cluster-numbers = 1 2\n"
         "material-number = 2 material-name = AlAs cluster-numbers = 2 3 4",
         {" ERROR: Cluster number appears twice under keyword = $material",
          " You assigned to cluster number            2  already the material",
          " number            1 . Now, you are trying to",
          " convince me, that I should use another material number,      ",
          " namely number            2 .      ", " The cluster numbers of the two materials stand at:",
          " Line:           17", " Keyword:  $material", " Specifier: cluster-numbers", " Line:           18",
          " Keyword:  $material", " Specifier: cluster-numbers"}},
        {"cluster without material",
         "material-number = 1 material-name = GaAs cluster-numbers = 1 2\n"
         "material-number = 2 material-name = AlAs cluster-numbers = 4",
         {" ERROR: Found cluster(s) which consist of no material.        ",
          " material numbers            1           1           0           2",
          " The positions with zeros are the cluster numbers which carry ",
          " no material information.                                     "}},
    };
    for (const auto& c : cases) {
        // Clears the materials and clusters that the case before left in the namespace-scope
        // variables.
        reset_all();
        const outcome r = run(four_clusters(c.materials).text(), stage::materials);
        EXPECT_TRUE(r.stopped) << c.what;
        // On a mismatch the full output is printed as well, since the report alone is empty when
        // the header is missing.
        EXPECT_EQ(report_after_header(r.out), c.report) << c.what << "\n" << r.out;
    }
}

// Names are compared with regard to case: gaas does not match the GaAs of the database. It counts
// as unknown, and an unknown name has no entry from which a model could be taken, so the input has
// to give one.
TEST_F(GeometryTest, UnknownMaterialNameNeedsAModel) {
    const outcome r =
        run(four_clusters("material-number = 1 material-name = gaas cluster-numbers = 1 2 3 4").text(),
            stage::materials);
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, " material-model for material >>>gaas<<< is not specified.\n"
                                " material-model for unknown material name must be specified\n"
                                " as one of the models in the database.\n"
                                " Unknown material name: >>>gaas<<<\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " the database, you will have to specify the specifier 'material-model'.\n"));
}

TEST_F(GeometryTest, KnownMaterialWithoutTypeInTheDatabase) {
    // Removes the type from the database text before the run. The pattern has to match the
    // fixture's text exactly, including the four spaces between the two specifiers; if that text
    // is changed, this line must follow.
    database = replaced(database, "material-model = zb-binary    material-type = GaAs",
                        "material-model = zb-binary");
    const outcome r =
        run(four_clusters("material-number = 1 material-name = GaAs cluster-numbers = 1 2 3 4").text(),
            stage::materials);
    EXPECT_TRUE(r.stopped);
    // The name is known here, so the message sends the user to the database. For the unknown name
    // Xy in the cases above, it asks for an entry in the input instead.
    EXPECT_EQ(report_after_header(r.out),
              (std::vector<std::string>{" ERROR: Missing material-type of material-name = GaAs",
                                        " I need an entry for specifier >material-type< in the database",
                                        " Known material-name must have a material-type there!"}));
}

TEST_F(GeometryTest, MaterialGridOfFiftyPoints) {
    device dev;
    dev.domain =
        "$domain-coordinates x-coordinates = 0d0 50d0 pseudomorphic-on = GaAs $end_domain-coordinates\n";
    dev.regions =
        "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 20d0"
        " $end_regions\n";
    // With 19 and 29 inner nodes the two intervals have 20 and 30 cells, which makes 50 points,
    // each 1 wide.
    dev.grid = "$grid-specification x-grid-lines = 0d0 20d0 50d0 x-nodes = 19 29 x-grid-factors = 1d0 1d0"
               " $end_grid-specification\n";
    // The numbers are crossed on purpose: cluster 1 gets material 2 and cluster 2 gets material 1.
    // A grid filled with cluster numbers in place of material numbers would then fail the checks.
    dev.materials = "$material material-number = 1 material-name = GaAs cluster-numbers = 2\n"
                    " material-number = 2 material-name = AlAs cluster-numbers = 1 $end_material\n";
    const outcome r = run(dev.text(), stage::material_grid);
    ASSERT_FALSE(r.stopped) << r.out;
    // The names are right-aligned in a field of 20 columns.
    EXPECT_TRUE(contains(r.out,
                         " no. of material grid points        =           50\n"
                         " no. of materials present in device =            2\n"
                         " material no.     1 (                GaAs):        30 material grid points\n"
                         " material no.     2 (                AlAs):        20 material grid points\n"))
        << r.out;
    namespace geo = sq3::define_geometry;
    EXPECT_EQ(geo::n_material_points, 50);
    // Region 1 covers 0 .. 20 and holds the first 20 points. They belong to cluster 1 and so to
    // material 2; the other 30 points keep material 1.
    std::vector<int> want(50, 1);
    std::fill(want.begin(), want.begin() + 20, 2);
    EXPECT_EQ(geo::material_gridv, want);
    EXPECT_EQ(sq3::gitter::num_materials, 2);
    // No quantum cluster is defined.
    EXPECT_EQ(geo::quantum_halvardv, nullptr);
    // Without a quantum cluster the count of quantum regions is 0 and the array above stays a null
    // pointer, so code that reads the array has to look at the count first.
    EXPECT_EQ(geo::iquantumregions, 0);
}

// A material may be defined without any cluster. It then has no point, and what is printed depends
// on whether a material with a higher number has points.
TEST_F(GeometryTest, MaterialsWithoutPointsAndLongNames) {
    struct grid_case {
        const char* what;
        std::string materials;
        std::string lines;
    };
    // The number of materials present is the highest material number found on the grid, not a
    // count of the materials in use. In the first case InAs, number 3, has no point, so the number
    // is 2 and InAs is not listed. In the second case material 3 has points, so the number is 3
    // and material 1 is listed with 0 points. Its name is longer than the field and is cut after
    // 20 characters, at Al(x)In(1-x)As-strai.
    const grid_case cases[] = {
        {"the highest material has no point",
         "material-number = 1 material-name = GaAs cluster-numbers = 1\n"
         "material-number = 2 material-name = AlAs cluster-numbers = 2\n"
         "material-number = 3 material-name = InAs",
         " no. of materials present in device =            2\n"
         " material no.     1 (                GaAs):         2 material grid points\n"
         " material no.     2 (                AlAs):         3 material grid points\n"},
        {"material 1 has no point and a long name",
         "material-number = 1 material-name = Al(x)In(1-x)As-strained-well material-model = zb-ternary\n"
         "  material-type = Al(x)In(1-x)As\n"
         "material-number = 2 material-name = GaAs cluster-numbers = 1\n"
         "material-number = 3 material-name = AlAs cluster-numbers = 2",
         " no. of materials present in device =            3\n"
         " material no.     1 (Al(x)In(1-x)As-strai):         0 material grid points\n"
         " material no.     2 (                GaAs):         2 material grid points\n"
         " material no.     3 (                AlAs):         3 material grid points\n"},
    };
    for (const auto& c : cases) {
        reset_all();
        // The default device has two clusters with 2 and 3 points, which are the counts that the
        // expected lines show for the materials in use.
        device dev;
        dev.materials = "$material\n" + c.materials + "\n$end_material\n";
        const outcome r = run(dev.text(), stage::material_grid);
        ASSERT_FALSE(r.stopped) << c.what << "\n" << r.out;
        // The expected lines are one block of text, so they must follow each other directly in the
        // output.
        EXPECT_TRUE(contains(r.out, c.lines)) << c.what << "\n" << r.out;
    }
}
