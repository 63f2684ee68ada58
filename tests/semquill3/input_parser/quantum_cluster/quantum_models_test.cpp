// The quantum-model input: database lists, model numbers and names, the
// entries' clusters, bands and settings, the consistency checks and the
// records built from them.
#include "control_routines/superlattice.hpp"
#include "input_parser/material_models/allocate_material_models.hpp"
#include "input_parser/quantum_cluster/mod_get_quantum_models.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"

#include "quantum_fixture.hpp"

using sq3::fortran_format::free_format;
namespace models = sq3::mod_qm_models;

namespace {

std::string electrons(const std::string& body) {
    return "$quantum-model-electrons\n" + body + "\n$end_quantum-model-electrons\n";
}
std::string holes(const std::string& body) {
    return "$quantum-model-holes\n" + body + "\n$end_quantum-model-holes\n";
}

// One quantum region over the device in cluster 1, 50 cells of 1 nm.
device with_models(const std::string& blocks, const std::string& cluster_options = "") {
    // The model blocks go behind the region and the cluster they refer to. The cluster options are
    // appended to the cluster's own line, so adding one does not shift the line numbers of the
    // model blocks. With empty blocks the input still holds an active cluster, which by itself is
    // an error for the model reader.
    return quantum_device(
        50, quantum_regions(
                "region-number = 1 region-priority = 1 base-geometry = line x-coordinates = 0d0 50d0") +
                quantum_cluster("cluster-number = 1 region-numbers = 1 " + cluster_options) + blocks);
}

} // namespace

// Adds the model readers to the quantum fixture. The readers fill run-wide records such as
// qm_models, which the tests look at after the run, so a test that runs more than one input has to
// call reset_all between them.
class QuantumModelTest : public QuantumTest {
  protected:
    // Passing a reader replaces the fixture's default one, so the cluster input has to be read
    // here explicitly. The outcome holds what was printed after the materials stage, which
    // includes the output of the cluster reader as well as that of the model reader.
    outcome run_models(const std::string& input) {
        return run_quantum(input, [this] {
            // The clusters come first because the model reader checks its cluster numbers against
            // them and asks for a model for each active cluster.
            sq3::mod_get_quantum_clusters::get_quantum_clusters(domain_boundaries);
            // Has to stand between the two readers: the model reader runs last, on the material
            // models set up here.
            sq3::alloc_mat_models();
            sq3::mod_get_quantum_models::get_quantum_models();
        });
    }
};

// Reads three entries that differ in carrier, model and options, and checks both the values taken
// from the input and the defaults filled in for what an entry leaves out. The records come in the
// order electrons, then holes.
TEST_F(QuantumModelTest, RecordsByClusterCarrierAndType) {
    // Electron bands 1 (8x8 k.p) and 3 (effective mass), band 2 unnamed;
    // holes one 6x6 k.p model of valence bands 1 to 3.
    const std::string blocks =
        electrons(
            "model-number = 1 cluster-numbers = 1 model-name = 8x8kp conduction-band-numbers = 1\n"
            " method-of-brillouin-zone-integration = 1D number-of-eigenvalues-per-band = 4\n"
            "model-number = 7 cluster-numbers = 1 model-name = effective-mass conduction-band-numbers = 3\n"
            " maximum-energy-for-eigenstates = 0.3d0 separation-model = edge-model\n"
            " boundary-condition-100 = DIRICHLET num-kp-parallel = 5") +
        holes(
            "model-number = 2147483647 cluster-numbers = 1 model-name = 6x6kp valence-band-numbers = 1 2 3\n"
            " method-of-brillouin-zone-integration = DO k-range-determination-method = k-max-input\n"
            " k-range = 0.25d0 number-of-eigenvalues-per-band = 6 6 6\n"
            " occupy-exactly-max-eigenvalues-per-band = 1d0 2d0 3d0");
    const outcome r = run_models(with_models(blocks).text());
    ASSERT_FALSE(r.stopped) << r.out;
    // Three entries give three records, since each electron entry names one band and the 6x6 entry
    // keeps its three bands together. An effective-mass entry for bands 1 and 2 gives two records
    // instead, which the periodic test below relies on.
    ASSERT_EQ(models::qm_models.size(), 3u);
    const auto& m = models::qm_models;
    // Records are numbered by their position and not by the input's model-number: 1, 7 and
    // 2147483647 become 1, 2 and 3. The last of these is the largest 32-bit signed integer, so the
    // input number must not be used as an index or a table size.
    EXPECT_EQ(m[0].model_number, 1);
    EXPECT_EQ(m[0].carrier, 1);
    // The type is looked up from the model name: here effective-mass gives 1, 8x8kp gives 2 and
    // 6x6kp gives 3. Carrier 1 stands for electrons and 2 for holes.
    EXPECT_EQ(m[0].model_type, 2);
    EXPECT_EQ(m[0].bands, std::vector<int>{1});
    EXPECT_EQ(m[0].eigv, 4);
    // The integration method is stored as a number: 1D becomes 1 here, and DO becomes 3 in the
    // hole record.
    EXPECT_EQ(m[0].int_meth, 1);
    // No maximum-energy-for-eigenstates was given, so this is the default for electrons. Holes get
    // the same size with the other sign, -10.0, as their energies count downwards.
    EXPECT_EQ(m[0].emax, 10.0);
    // The entry gives eigenvalue counts but no separation-model, and the record then holds
    // "eigenvalue".
    EXPECT_EQ(m[0].sep_mod, "eigenvalue");
    // The quantized directions follow the simulation orientation, which is x alone for this line
    // device.
    EXPECT_EQ(m[0].dirs, (std::array<int, 3>{1, 0, 0}));

    EXPECT_EQ(m[1].model_number, 2);
    EXPECT_EQ(m[1].model_type, 1);
    EXPECT_EQ(m[1].bands, std::vector<int>{3});
    EXPECT_EQ(m[1].emax, 0.3);
    // The input spells the name edge-model with a hyphen, while the record holds it with an
    // underscore. Code that compares sep_mod has to use the stored spelling.
    EXPECT_EQ(m[1].sep_mod, "edge_model");
    // The condition name is accepted in capitals. Dirichlet is stored as 1 in the slot of its
    // direction, and the two directions without a condition stay 0.
    EXPECT_EQ(m[1].bcon, (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(m[1].num_kpar, 5);
    // Without num-ks specifiers each direction has one superlattice k point. An explicit 0 in a
    // periodic direction is refused, as one of the error cases below shows.
    EXPECT_EQ(m[1].num_ks, (std::array<int, 3>{1, 1, 1}));

    EXPECT_EQ(m[2].model_number, 3);
    EXPECT_EQ(m[2].carrier, 2);
    EXPECT_EQ(m[2].model_type, 3);
    // The three valence bands form one k.p problem, so they share one record with a single
    // eigenvalue count, energy limit and occupancy.
    EXPECT_EQ(m[2].num_bands, 3);
    EXPECT_EQ(m[2].bands, (std::vector<int>{1, 2, 3}));
    // The count of 6 is taken per band and not summed to 18. The three numbers have to agree; 8 8
    // 6 is one of the error cases below.
    EXPECT_EQ(m[2].eigv, 6);
    EXPECT_EQ(m[2].emax, -10.0);
    EXPECT_EQ(m[2].occupancy_max, 3.0); // the value of the group's last band
    // occupancy_min was not given; -1.0 is what the record holds in that case.
    EXPECT_EQ(m[2].occupancy_min, -1.0);
    EXPECT_EQ(m[2].int_meth, 3);
    // k-max-input is stored as 2 and needs k-range next to it; the value 0.25d0 arrives unchanged
    // in k_range.
    EXPECT_EQ(m[2].k_range_meth, 2);
    EXPECT_EQ(m[2].k_range, 0.25);
}

// Without quantum regions and clusters both readers have to pass without a stop and without
// printing a single line, so an input with no quantum part gets no extra output.
TEST_F(QuantumModelTest, NoModelsWithoutClusters) {
    device dev = quantum_device(50);
    const outcome r = run_models(dev.text());
    ASSERT_FALSE(r.stopped) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(models::qm_models.empty());
}

// A periodic condition does more than fill the record: it switches on the superlattice flags of
// its direction. The entry names two bands, which shows that the note is printed per band and that
// both records get the conditions.
TEST_F(QuantumModelTest, PeriodicDirectionSetsTheSuperlatticeFlagsAndNotes) {
    const outcome r =
        run_models(with_models(electrons("model-number = 1 cluster-numbers = 1 model-name = effective-mass "
                                         "conduction-band-numbers = 1 2\n"
                                         " boundary-condition-100 = periodic boundary-condition-001 = mixed"))
                       .text());
    ASSERT_FALSE(r.stopped) << r.out;
    // The flags are indexed by direction, x first. Only the periodic x direction sets its flag;
    // the mixed condition in z leaves index 2 false.
    EXPECT_TRUE(sq3::superlattice::superlattice2dlv_sim[0]);
    EXPECT_TRUE(sq3::superlattice::superlattice3dlv[0]);
    EXPECT_FALSE(sq3::superlattice::superlattice3dlv[2]);
    // One note per band; z is not quantized in 1D, so no other warning.
    const std::string note =
        "  Periodic boundary conditions not tested yet for every discretization method of "
        "quantum cluster.\n";
    // The search for the note below is satisfied by one occurrence, so this count is what fixes
    // the amount of output: five line ends in all, four when one is taken off. A further warning
    // would raise it.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') - 1, 4) << r.out;
    EXPECT_TRUE(contains(r.out, note));
    EXPECT_FALSE(contains(r.out, "Different boundary conditions")) << r.out;
    // Index 1 is the record of band 2. Periodic is stored as 3, the missing y condition as 0 and
    // mixed as 2; the z value is kept although z is not quantized here.
    EXPECT_EQ(models::qm_models.at(1).bcon, (std::array<int, 3>{3, 0, 2}));
}

// Runs one small input per rule of the model reader. A row says which lines the report has to
// contain, which text the stop itself carries, or, with both left empty, that the input must be
// accepted.
TEST_F(QuantumModelTest, InputErrors) {
    struct error_case {
        // The defaults let a row end after its expected lines. A row that needs only cluster
        // options still has to pass an empty stop text in front of them.
        error_case(const char* w, std::string b, std::vector<std::string> l, std::string s = "",
                   std::string o = "")
            : what(w), blocks(std::move(b)), lines(std::move(l)), stop_text(std::move(s)),
              cluster_options(std::move(o)) {}
        const char* what;
        std::string blocks;
        // Has to follow the order of the report, because the search for each line starts where the
        // one before was found. Other output may lie in between, so a row can name just the
        // telling lines.
        std::vector<std::string> lines;
        std::string stop_text; // the stop's own text, for stops that carry one
        std::string cluster_options;
    };
    // Leaves out the model number, which each row puts in front, and ends inside the band list, so
    // text appended to it goes on with that list. In the row "band owned twice" the appended 2
    // gives model 3 the bands 1 and 2, and band 1 collides with model 1.
    const std::string em = "cluster-numbers = 1 model-name = effective-mass conduction-band-numbers = 1";
    // Several reports print one number per band. For hole types 1, 4, 4 the effective-mass model
    // holds band 1 and the 4x4 model bands 2 and 3, which is refused. For the 8x8 electron model
    // at band 2 the list is 0 2: band 1 has no model and band 2 has type 2. The -10.0 in the last
    // row is the default energy limit of holes. Numbers go through free_format, so the expected
    // text has the same blanks and widths as the printed one.
    const error_case cases[] = {
        {"model number given twice",
         electrons("model-number = 2 " + em + "\nmodel-number = 2 " + em),
         {" ERROR in SUBROUTINE check_quantum_model_names_e", " contained in SUBROUTINE get_quantum_models.",
          " Quantum models in input file are not numbered unique. ",
          " Found quantum model number already in use. ", " Keyword        : $quantum-model-electrons",
          " Specifier      : model-number", free_format({"model-number   : ", 2}),
          free_format({"Line           : ", 16})}},
        {"model number 0",
         holes("model-number = 0 cluster-numbers = 1 model-name = effective-mass valence-band-numbers = 1"),
         {" ERROR in SUBROUTINE check_quantum_model_names_h", " Keyword        : $quantum-model-holes",
          free_format({"model-number   : ", 0}), free_format({"Line           : ", 15})}},
        {"unknown model name",
         electrons("model-number = 1 cluster-numbers = 1 model-name = bogus conduction-band-numbers = 1"),
         {" Quantum model >bogus< unknown to database.",
          " Corresponding keyword is  : $quantum-model-electrons", " Corresponding specifier is: model-name",
          free_format({"Last input found in line number = ", 15}),
          " Tja, der Bauer frisst nur was er kennt :-)"}},
        {"unknown integration method",
         electrons("model-number = 1 " + em + " method-of-brillouin-zone-integration = 3D"),
         {" Integration model >3D< unknown to database.", " Possible methods are:", " 1D", " 2D", " DO"}},
        {"separation model energy without energies",
         electrons("model-number = 1 " + em + " separation-model = energy"),
         {},
         "For separation model 'energy' specifier  'maximum-energy-for-eigenstates' must be present."},
        {"separation model eigenvalue without counts",
         electrons("model-number = 1 " + em + " separation-model = eigenvalue"),
         {},
         "For separation model 'eigenvalue' specifier  'number-of-eigenvalues-per-band' must be present."},
        {"active cluster without a model",
         "",
         {free_format({"ERROR - I need a model for active quantum-cluster ", 1})}},
        {"inactive cluster needs no model", "", {}, "", "deactivate-cluster = yes"},
        {"cluster number above the defined ones",
         electrons("model-number = 1 cluster-numbers = 1 2 model-name = effective-mass "
                   "conduction-band-numbers = 1"),
         {free_format({"ERROR - undefined cluster number ", 2}), " applied to quantum model.",
          free_format({"Maximum defined cluster number is ", 1})}},
        {"cluster listed twice",
         electrons("model-number = 1 cluster-numbers = 1 1 model-name = effective-mass "
                   "conduction-band-numbers = 1"),
         {free_format({"ERROR - cluster number ", 1, "already used in"}),
          " in this quantum model definition."}},
        {"band owned twice",
         electrons("model-number = 1 " + em + "\nmodel-number = 3 " + em + " 2"),
         {" Error check_for_unique_clustering", " contained in SUBROUTINE get_quantum_models.",
          " Quantum model assigned to a conduction band number which",
          " is already in use by another quantum model. ", " Keyword        : $quantum-model-electrons",
          free_format({"model-number   : ", 3}), free_format({"cluster-number : ", 1}),
          free_format({"cb-number      : ", 1})}},
        {"band number 0",
         holes("model-number = 1 cluster-numbers = 1 model-name = effective-mass valence-band-numbers = 0 1"),
         {" A band number < 1 does not exist", " Specifier          : valence-band-numbers",
          free_format({"band numbers found : ", 0, 1})}},
        {"eigenvalue counts for three bands given two",
         electrons("model-number = 1 cluster-numbers = 1 model-name = effective-mass conduction-band-numbers "
                   "= 1 2 3\n"
                   " number-of-eigenvalues-per-band = 4 2"),
         {" I need as many numbers for the number of", " conduction bands specified.",
          free_format({"conduction-band-numbers       : ", 1, 2, 3}),
          free_format({"number-of-eigenvalues-per-band: ", 4, 2}),
          free_format({"Number of conduction bands                 : ", 3}),
          free_format({"Number of 'number-of-eigenvalues-per-band's: ", 2})}},
        {"quantization axes differ from the orientation",
         electrons("model-number = 1 " + em + " quantization-along-axes = 0 1 0"),
         {" Quantization axes have to be identical to simulation orientation.", " for so long!",
          free_format({"Value Specifier: ", 0, 1, 0})}},
        {"two quantization axes",
         electrons("model-number = 1 " + em + " quantization-along-axes = 1 0"),
         {" Quantization axes have to be specified by 3 numbers."}},
        {"unknown boundary condition",
         electrons("model-number = 1 " + em + " boundary-condition-010 = NeuMann"),
         {" Error in input file:", " Keyword: $quantum-model-electrons",
          " Specifier 'boundary-condition-010' must be either", " 'neumann', 'dirichlet' or 'periodic'."}},
        {"negative superlattice k points",
         electrons("model-number = 1 " + em + " num-ks-010 = -1"),
         {" Nonsense value in input file.", " Specifier = num-ks-010",
          free_format({"Number of k points in superlattice direction =", -1})}},
        {"k-max-input without k-range",
         holes("model-number = 1 cluster-numbers = 1 model-name = effective-mass valence-band-numbers = 1\n"
               " k-range-determination-method = k-max-input"),
         {" Error $quantum-model-holes:", " If 'k-range-determination-method = k-max-input' then specifier",
          " 'k-range = (double)' must be present."}},
        {"hole types 1, 4, 4",
         holes("model-number = 1 cluster-numbers = 1 model-name = effective-mass valence-band-numbers = 1\n"
               "model-number = 2 cluster-numbers = 1 model-name = 4x4kp valence-band-numbers = 2 3\n"
               " method-of-brillouin-zone-integration = 1D"),
         {" Quantum model type does not fit to the valence band", free_format({"cluster-number : ", 1}),
          free_format({1, 4, 4}), free_format({"Meaningful: ", true, false, false})}},
        {"electron 8x8 at band 2",
         electrons("model-number = 1 cluster-numbers = 1 model-name = 8x8kp conduction-band-numbers = 2"),
         {" Quantum model type does not fit to the c-band number it ", free_format({0, 2}),
          free_format({"Meaningful: ", true, false})}},
        {"periodic quantized direction without superlattice k points",
         electrons("model-number = 1 " + em + " boundary-condition-100 = periodic num-ks-100 = 0"),
         {" For each superlattice direction has to exist a num-ks-xxx > 0",
          free_format({"quantum cluster:", 1}), " Conduction band"}},
        {"hole k.p in 1D without integration method",
         holes("model-number = 1 cluster-numbers = 1 model-name = 4x4kp valence-band-numbers = 1 2"),
         {" For k.p in valence band, an integration method", " Keyword:   quantum-model-holes"}},
        {"a band the material lacks",
         electrons(
             "model-number = 1 cluster-numbers = 1 model-name = effective-mass conduction-band-numbers = 9"),
         {" is requested. However, in the input file (or database),",
          " Any idea how to solve this problem?"}},
        {"6x6 bands with different eigenvalue counts",
         holes("model-number = 1 cluster-numbers = 1 model-name = 6x6kp valence-band-numbers = 1 2 3\n"
               " method-of-brillouin-zone-integration = 1D number-of-eigenvalues-per-band = 8 8 6"),
         {" the bands in a k.p model for the valence bands 1, 2 and 3.",
          free_format({"model type number = ", 3}),
          free_format({"number of eigenvalues for valence bands = ", 8, 8, 6}),
          free_format({"energy maximum for valence bands        = ", -10.0, -10.0, -10.0})}},
    };
    for (const auto& c : cases) {
        // Clears the run-wide state first, since most rows stop in the middle of a reader and
        // would leave half-filled tables to the next one.
        reset_all();
        const outcome r = run_models(with_models(c.blocks, c.cluster_options).text());
        // A row with neither lines nor a stop text expects a complete run. This is the case for
        // the inactive cluster, which needs no model.
        const bool should_stop = !c.lines.empty() || !c.stop_text.empty();
        EXPECT_EQ(r.stopped, should_stop) << c.what << "\n" << r.out;
        // Compared for each row, not just for those with a text: a stop that prints its report
        // must carry an empty message, and so must a run that does not stop.
        EXPECT_EQ(r.stop, c.stop_text) << c.what;
        // Does nothing for a row without lines; the two checks above are then the whole test of
        // that row.
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}

TEST_F(QuantumModelTest, BandNumbersAreCheckedBeforeTheySizeTheTables) {
    // The highest band number named for a cluster sizes its thirteen working
    // tables: 100000000 took 12 GB before the band-count check refused it.
    // The check now runs first, on every cluster, and names the input line.
    const std::string far = "100000000";
    // Region 2 lies under region 1, whose priority is higher: cluster 2 gets no point.
    const std::string two_clusters =
        quantum_regions(
            "region-number = 1 region-priority = 2 base-geometry = line x-coordinates = 0d0 50d0\n"
            "region-number = 2 region-priority = 1 base-geometry = line x-coordinates = 10d0 20d0") +
        quantum_cluster("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2");
    // Holds the complete input and not just the model blocks, because the third row needs a device
    // with two clusters.
    struct row {
        const char* what;
        std::string input;
        // The first line has a second use: whether it contains "valence" decides which keyword and
        // specifier the place of the error is checked against.
        std::vector<std::string> lines;
    };
    // The first two rows are checked against the cluster's own material, the second one although
    // its cluster is deactivated. In the third, region 1 covers 0 to 50 nm with priority 2 and so
    // takes the points of region 2 at 10 to 20 nm. Cluster 2 then has no point to tell its
    // material, and the limit is the largest band count of the materials, 3.
    const row rows[] = {
        {"active cluster",
         with_models(electrons("model-number = 1 cluster-numbers = 1 model-name = effective-mass\n"
                               " conduction-band-numbers = 1 " +
                               far))
             .text(),
         {free_format({"number ", 1, ", a conduction band number ", 100000000}),
          free_format({"only ", 3, " bands are defined for this material."})}},
        {"inactive cluster",
         with_models(holes("model-number = 1 cluster-numbers = 1 model-name = effective-mass\n"
                           " valence-band-numbers = " +
                           far),
                     "deactivate-cluster = yes")
             .text(),
         {free_format({"number ", 1, ", a valence band number ", 100000000})}},
        {"cluster without grid points",
         quantum_device(500,
                        two_clusters +
                            electrons("model-number = 1 cluster-numbers = 1 model-name = effective-mass\n"
                                      " conduction-band-numbers = 1\n"
                                      "model-number = 2 cluster-numbers = 2 model-name = effective-mass\n"
                                      " conduction-band-numbers = " +
                                      far))
             .text(),
         {free_format({"Quantum cluster number ", 2, " holds no grid point; for it"}),
          free_format({"a conduction band number ", 100000000}),
          free_format({"no material defines more than ", 3, " bands."})}},
    };
    for (const row& c : rows) {
        reset_all();
        const outcome r = run_models(c.input);
        // Ends the test at the first row that runs through, as the checks below read the report of
        // a stopped run.
        ASSERT_TRUE(r.stopped) << c.what << "\n" << r.out;
        // No record may be left behind, not even for model 1 of the third row, whose own band
        // number is valid. The check on the band numbers therefore has to precede the building of
        // all records.
        EXPECT_TRUE(models::qm_models.empty()) << c.what;
        expect_lines_in_order(r.out, c.lines, c.what);
        // Where the band number stands: the block, the specifier and the line.
        const bool holes_row = c.lines.front().find("valence") != std::string::npos;
        // Counts the line ends in front of the first place where the large number occurs, and adds
        // 1 because lines are numbered from 1. In the first row the number is on the second body
        // line, which gives 16. Computing it keeps the check right for the third row, whose region
        // and cluster blocks are longer.
        const int line =
            1 + static_cast<int>(std::count(c.input.begin(), c.input.begin() + c.input.find(far), '\n'));
        // A second search that starts again at the top of the output, so the place may be reported
        // before or after the lines checked above.
        expect_lines_in_order(r.out,
                              {holes_row ? " Keyword        : $quantum-model-holes"
                                         : " Keyword        : $quantum-model-electrons",
                               holes_row ? " Specifier      : valence-band-numbers"
                                         : " Specifier      : conduction-band-numbers",
                               free_format({"Line           : ", line})},
                              c.what);
    }
}

// The reader expects a fixed number of model names in the database, four for holes. With one taken
// away it has to stop and name the list, and not go on with three.
TEST_F(QuantumModelTest, WrongDatabaseListLength) {
    // The text has to match the database line as a whole, blanks and line end included, so that
    // exactly one entry disappears.
    database = replaced(database, " model-name = 4x4kp                      model-type-number = 4\n", "");
    // The input has an active cluster and no model, which is an error of its own. The report
    // expected here shows that the length of the database list is checked before that.
    const outcome r = run_models(with_models("").text());
    ASSERT_TRUE(r.stopped);
    expect_lines_in_order(
        r.out,
        {" Oh oh - you`re trying something new ?", free_format({"I`ve found ", 3, " entries for "}),
         " Keyword   : $quantum-models-holes", " Specifier : model-name",
         " At the time of coding this subroutine, only 4 entries were",
         " SUBROUTINE get_quantum_model_names_h contained", " in SUBROUTINE get_quantum_models."},
        "three hole models");
}

// Uses a plane device, because two quantized directions are needed before their conditions can
// differ. Each row changes only the conditions and counts the warnings that result.
TEST_F(QuantumModelTest, DifferingConditionsOfQuantizedDirectionsAreWarned) {
    device dev;
    dev.dimension = "$simulation-dimension dimension = 2 orientation = 1 1 0 $end_simulation-dimension\n";
    dev.domain = "$domain-coordinates x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0 pseudomorphic-on = "
                 "GaAs $end_domain-coordinates\n";
    dev.regions = "$regions region-number = 1 base-geometry = rectangle region-priority = 1\n"
                  " x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0 $end_regions\n";
    // Four nodes between the two grid lines make five cells, each 2 nm wide with the factor 1, in
    // both directions.
    dev.grid = "$grid-specification x-grid-lines = 0d0 10d0 x-nodes = 4 x-grid-factors = 1d0\n"
               " y-grid-lines = 0d0 10d0 y-nodes = 4 y-grid-factors = 1d0 $end_grid-specification\n";
    dev.clusters = "$region-cluster cluster-number = 1 region-numbers = 1 2 $end_region-cluster\n";
    dev.materials = "$material material-number = 1 material-name = GaAs cluster-numbers = 1 $end_material\n";
    // The same for all rows; one quantum region over the whole device and one active cluster, so
    // the single model entry appended later is enough.
    const std::string quantum =
        quantum_regions("region-number = 1 region-priority = 1 base-geometry = rectangle\n"
                        " x-coordinates = 0d0 10d0 y-coordinates = 0d0 10d0") +
        quantum_cluster("cluster-number = 1 region-numbers = 1");
    // Kept without the leading blank of the printed line, which the comparison below adds. The
    // counts compare whole lines, so the blanks at the start of all three texts matter.
    const std::string a = "Warning check_for_unique_clustering, SUBROUTINE: get_quantum_models:";
    const std::string p =
        "  Periodic boundary conditions not tested yet for every discretization method of quantum "
        "cluster.";
    const std::string q = " Different boundary conditions for one quantum cluster not tested yet for every "
                          "discretization method.";
    // a_warnings leaves out the heading that belongs to the warning about different conditions;
    // the check adds it. Rows one and two therefore both expect two headings, 2 + 0 and 1 + 1, and
    // are told apart by the other two counts. The third row shows that capitals do not make two
    // periodic conditions differ, and that two periodic directions still give one note.
    const struct {
        const char* conditions;
        int a_warnings;
        bool note_p, warning_q;
    } cases[] = {
        {"boundary-condition-010 = Dirichlet", 2, false, false},
        {"boundary-condition-100 = periodic boundary-condition-010 = dirichlet", 1, true, true},
        {"boundary-condition-100 = periodic boundary-condition-010 = PERIODIC", 0, true, false},
        {"boundary-condition-001 = dirichlet", 0, false, false}, // z is not quantized
    };
    for (const auto& c : cases) {
        reset_all();
        dev.extra = quantum + electrons("model-number = 1 cluster-numbers = 1 model-name = effective-mass\n"
                                        " conduction-band-numbers = 1 " +
                                        std::string(c.conditions));
        const outcome r = run_models(dev.text());
        ASSERT_FALSE(r.stopped) << c.conditions << "\n" << r.out;
        const auto l = lines_of(r.out);
        EXPECT_EQ(std::count(l.begin(), l.end(), " " + a), c.a_warnings + (c.warning_q ? 1 : 0))
            << c.conditions;
        EXPECT_EQ(std::count(l.begin(), l.end(), p), c.note_p ? 1 : 0) << c.conditions;
        EXPECT_EQ(std::count(l.begin(), l.end(), q), c.warning_q ? 1 : 0) << c.conditions << "\n" << r.out;
        ASSERT_EQ(models::qm_models.size(), 1u);
        // Both directions are quantized in each row, also where only one of them or only z was
        // given a condition: dirs comes from the orientation 1 1 0 and not from the boundary
        // conditions.
        EXPECT_EQ(models::qm_models[0].dirs, (std::array<int, 3>{1, 1, 0}));
    }
}
