// The per-material parameters of the simple-drift models in use: the
// material lists with the end binaries of alloys, the blocks of the
// mobility-model families and of the three recombination kinds, their
// counts, and the report of what is missing.
#include "current_fixture.hpp"

namespace td = sq3::mod_transport_models;
using sq3::fortran_format::free_format;

namespace {

// Rulers of the reports, each with one leading blank: 59 stars open the report of a wrong count,
// 56 the report of missing values, and 63 stand above each single missing value.
const std::string stars56 = " " + std::string(56, '*');
const std::string stars59 = " " + std::string(59, '*');
const std::string stars63 = " " + std::string(63, '*');

// Fills with blanks up to a fixed field width, as the reports print their names: padded("Ge", 89)
// is "Ge" and 87 blanks. The text must not be longer than `width`, because the subtraction is
// unsigned and would wrap to a huge count.
std::string padded(const std::string& s, std::size_t width) {
    return s + std::string(width - s.size(), ' ');
}

// The closing keyword is built from the opening one without its "$": "$SRH-recombination" ends
// with "$end_SRH-recombination". The body starts on a line of its own.
std::string block(const std::string& keyword, const std::string& body) {
    return keyword + "\n" + body + "\n$end_" + keyword.substr(1) + "\n";
}

// One current cluster over the device with one model of the mobility model
// and settings.
std::string one_model(const std::string& mobility, const std::string& settings = "") {
    // The three blocks refer to each other by number: the drift model names current model 1, which
    // names cluster 1, which names region 1. `settings` lands inside the drift-model entry, so it
    // may only hold specifiers of that block.
    return current_cluster("cluster-number = 1 region-numbers = 1") +
           current_models("model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift-model") +
           drift_models("model-number = 1 current-model-numbers = 1 mobility-model = " + mobility + " " +
                        settings);
}

// Two region clusters of 25 cells each: `first` on 0 .. 25 nm, `second` on 25 .. 50 nm.
device two_materials(const std::string& first, const std::string& second, const std::string& extra) {
    // Starts from the common device and replaces only its regions, region clusters and materials;
    // whatever else the fixture set up, with `extra`, stays.
    device dev = current_device(50, extra);
    dev.regions =
        "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 25d0\n"
        " region-number = 2 base-geometry = line region-priority = 1 x-coordinates = 25d0 50d0\n"
        "$end_regions\n";
    dev.clusters = "$region-cluster cluster-number = 1 region-numbers = 1 3\n"
                   " cluster-number = 2 region-numbers = 2 $end_region-cluster\n";
    // Material 1 belongs to region cluster 1 and material 2 to cluster 2, so the order of the
    // arguments decides which material's points come first. Both get a constant alloy function,
    // whether they are alloys or not.
    dev.materials =
        "$material material-number = 1 material-name = " + first +
        " cluster-numbers = 1 alloy-function = constant\n material-number = 2 material-name = " + second +
        " cluster-numbers = 2 alloy-function = constant $end_material\n";
    return dev;
}

} // namespace

TEST_F(CurrentTest, AnAlloyBringsItsEndBinaries) {
    // The alloy's points come first, GaAs later: the list is the alloy, AlAs
    // (its x end) and GaAs, and GaAs is not listed again. The alloy reads
    // the bowing names and is never sign-checked; AlAs has no recombination
    // entries in the database and is given here.
    const std::string extra =
        one_model("mobility-model-constant", "SRH-recombination = yes Auger-recombination = yes") +
        block("$SRH-recombination",
              "material-name = Al(x)Ga(1-x)As n-bow-N-ref = 0d0 n-bow-tau = -1d-9\n"
              " p-bow-N-ref = 1d15 p-bow-tau = 2d-9\n"
              "material-name = AlAs n-N-ref = 1d16 n-tau = 1d-8 p-N-ref = 2d16 p-tau = 2d-8") +
        block("$Auger-recombination",
              "material-name = AlAs n-C = 3d-31 p-C = 4d-31\n"
              "material-name = Al(x)Ga(1-x)As n-C = 9d-30 n-bow-C = -1d-31 p-bow-C = 2d-31");
    // GaAs gets no values from `extra`, so its rows below come from the database, while the AlAs
    // rows for SRH and Auger come from the input: both sources meet in one table.
    const outcome r = run_models(two_materials("Al(x)Ga(1-x)As", "GaAs", extra).text());
    ASSERT_FALSE(r.stopped) << r.out;
    const auto& s = td::simple_drift.at(0);
    EXPECT_EQ(s.material_namesv, (std::vector<std::string>{"Al(x)Ga(1-x)As", "AlAs", "GaAs"}));
    EXPECT_EQ(s.is_alloyv, (std::vector<bool>{true, false, false}));
    // The end binaries are positions in the material list counted from 1: {2, 3} points at AlAs
    // and GaAs. A material that is no alloy has {0, 0}, which is no position.
    EXPECT_EQ(s.end_binariesv, (std::vector<std::array<int, 2>>{{2, 3}, {0, 0}, {0, 0}}));
    // In the parameter tables the first index is the material and the second the parameter, both
    // from 1, in the order of the lists above. The alloy's row holds bowing values, here 0 for the
    // first mobility, between 200 for AlAs and 8500 for GaAs.
    EXPECT_EQ(s.mobility_parametersm(1, 1), 0.0);
    EXPECT_EQ(s.mobility_parametersm(2, 1), 200.0);
    EXPECT_EQ(s.mobility_parametersm(3, 1), 8500.0);
    // Column 2 is n-tau, which must be positive for a binary; the alloy's row holds n-bow-tau =
    // -1d-9 and keeps its sign.
    EXPECT_EQ(s.srh_parametersm(1, 2), -1e-9);
    EXPECT_EQ(s.srh_parametersm(3, 2), 1e-9);
    // The alloy's Auger entry gives both n-C = 9d-30 and n-bow-C = -1d-31. The bowing value is the
    // one stored, and the plain one leaves no trace in this row.
    EXPECT_EQ(s.auger_parametersm(1, 1), -1e-31);
    EXPECT_EQ(s.auger_parametersm(1, 2), 2e-31);
    EXPECT_EQ(s.auger_parametersm(2, 2), 4e-31);
    EXPECT_EQ(s.auger_parametersm(3, 1), 1e-30);
}

TEST_F(CurrentTest, MobilityBlockMessages) {
    struct message_case {
        const char* what;
        // `extra` goes into the input file. `database_from` is a piece of the shipped database
        // that is replaced by `database_to`; when it is empty the database stays as shipped.
        std::string mobility, material, extra, database_from, database_to;
        std::vector<std::string> lines;
        // Most reports end the run, so a case only states this when the run goes on.
        bool stops = true;
    };
    // Must match the shipped database to the blank, as it serves as search text for a replacement.
    const std::string constant_count = "material-name = GaAs   number-of-parameters = 4";
    // Each case changes one thing. The doubled Arora block is found although the constant model is
    // in use. A block given in the input alone does not stand in for the database's block. The
    // name "mobility-model-foo" is added to the registry first, so that it is a registered name
    // and only the family is lacking. The count of 5 is set in the GaAs block while the device is
    // made of Si, and is reported all the same.
    const message_case cases[] = {
        {"two Arora blocks of Si, whatever the model in use",
         "mobility-model-constant",
         "Si",
         "",
         "$mobility-model-arora\n",
         "$mobility-model-arora\n material-name = Si n-mu-min = 1d0\n",
         {" Material: Si  assigned twice in mobility-model-arora!", " Need unique declaration, please!"}},
        {"a material without a block of its family",
         "mobility-model-arora",
         "Ge",
         "",
         "",
         "",
         {" mobility-model-arora: No parameters specified for material:", " " + padded("Ge", 89)}},
        {"a surface model's block only in the input",
         "mobility-model-lom",
         "Ge",
         block("$mobility-model-lom", "material-name = Ge n-acoust-B = 1d7"),
         "",
         "",
         {" Mobility model-lom : no parameters specified for material:", " " + padded("Ge", 89)}},
        {"a registry name that is no family",
         "mobility-model-foo",
         "Si",
         "",
         "$end_mobility-models",
         " model-name = mobility-model-foo   model-type-number = 20\n$end_mobility-models",
         {" Mobility model: mobility-model-foo not implemented yet.",
          " Possible models: mobility-model-simba-0   mobility-model-simba-0e",
          "                  mobility-model-masetti   mobility-model-minimos"}},
        {"no count in the family's first block: the line names the model's first material",
         "mobility-model-arora",
         "Si",
         "",
         "material-name = Si   number-of-parameters = 16",
         "material-name = Si",
         {" Parameter :number-of-parameters not present for mobility model:", " mobility-model-arora",
          " mobility-model-arora  and material:Si"}},
        {"a count of 5 for the constant model is reported, the run goes on",
         "mobility-model-constant",
         "Si",
         "",
         constant_count,
         "material-name = GaAs   number-of-parameters = 5",
         {"", stars59, "  keyword: " + padded("$mobility-model-constant", 40),
          "  specifier: " + padded("number-of-parameters", 40),
          "  Number of parameters in mobility-model-constant inconsistent with ",
          "  module 'get_current_models'!", "  If you change something in the database, you have to adapt",
          "  the corresponding entries in the module."},
         false},
        {"a value in neither file",
         "mobility-model-constant",
         "Si",
         "",
         "n-gamma-lattice-temp = 2.5d0   p-mu-lattice-temp = 450.0d0",
         "n-gamma-lattice-temp = 2.5d0",
         {stars56, "", stars63, "  ERROR IN mobility-model-constant",
          " specifier: p-mu-lattice-temp missing for", " material: Si"}},
    };
    // Every round starts from the state of a new run and the shipped database; otherwise the
    // replacement made for one case would still be there in the next.
    for (const auto& c : cases) {
        reset_all();
        database = shipped_data_file("database.in");
        if (!c.database_from.empty()) database = replaced(database, c.database_from, c.database_to);
        const outcome r = run_models(current_device(50, one_model(c.mobility) + c.extra, c.material).text());
        EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        expect_lines_in_order(r.out, c.lines, c.what);
    }
}

TEST_F(CurrentTest, RecombinationCountsAndMissingValues) {
    // Two clusters with simple-drift models of their own: each model in use
    // reports the SRH count of 5, switched on or not, and goes on with 4.
    const std::string two_models =
        current_regions(current_region(1, 1, "0d0", "25d0")) +
        current_cluster("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2") +
        current_models("model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift-model\n"
                       "model-number = 2 cluster-numbers = 2 transport-model-name = simple-drift-model") +
        drift_models("model-number = 1 current-model-numbers = 1 mobility-model = mobility-model-constant\n"
                     " charge-carriers = electrons-only SRH-recombination = yes\n"
                     "model-number = 2 current-model-numbers = 2 mobility-model = mobility-model-arora\n"
                     " minimum-density-electrons = 1d3");
    // The search text runs on into the n-N-ref line to single out the SRH entry of Si: other
    // blocks, such as that of the constant mobility model, have four parameters as well.
    database = replaced(database, "material-name = Si   number-of-parameters = 4\n  n-N-ref",
                        "material-name = Si   number-of-parameters = 5\n  n-N-ref");
    const outcome r = run_models(current_device(50, two_models).text());
    ASSERT_FALSE(r.stopped) << r.out;
    const std::vector<std::string> count = {"",
                                            stars59,
                                            "  keyword: $SRH-recombination",
                                            "  specifier: number-of-parameters",
                                            " Number of parameters in SRH-recombination inconsistent with ",
                                            " module 'get_current_models'!",
                                            " If you change something in the database, youu have to adapt",
                                            " the corresponding entries in the module"};
    // The whole report is expected two times in a row, once for each model. The copy is extended
    // from `count` and not from itself, since a vector may not be given its own elements as the
    // range to insert.
    std::vector<std::string> twice = count;
    twice.insert(twice.end(), count.begin(), count.end());
    expect_lines_in_order(r.out, twice, "two models in use");
    ASSERT_EQ(td::simple_drift.size(), 2u);
    // The input says "electrons-only", but the stored word is the short "el-only"; code that asks
    // for the carriers has to compare with the stored form.
    EXPECT_EQ(td::simple_drift[0].charge_carriersc, "el-only");
    // The number of the module's own table is kept, not the 5 read from the database.
    EXPECT_EQ(td::simple_drift[0].num_srh_parameters, 4);
    EXPECT_TRUE(td::simple_drift[0].srh_recombinationl);
    EXPECT_EQ(td::simple_drift[1].mobility_modelc, "mobility-model-arora");
    // The density is stored scaled by 1e6: 1d3 in the input becomes 1e9. Element 0 belongs to the
    // electrons.
    EXPECT_EQ(td::simple_drift[1].minimum_densityv[0], 1e9);
    EXPECT_FALSE(td::simple_drift[1].srh_recombinationl);
    // The accessors read the first model.
    EXPECT_EQ(td::getchargecarriersc(), "el-only");
    // The first model sets no minimum density and has 1e-4, whereas the second holds 1e9, so the
    // value also tells which of the two models was read.
    EXPECT_EQ(td::getminimumdensity("el"), 1e-4);

    // GaP and AlP have no SRH entries: given two of four values each in the
    // input, the report names all four missing ones, material by material.
    reset_all();
    // Without the shipped text the count of 5 from above would still be in the database and bring
    // its own report.
    database = shipped_data_file("database.in");
    const std::string extra =
        one_model("mobility-model-constant", "SRH-recombination = yes direct-recombination = yes") +
        block("$SRH-recombination", "material-name = GaP n-N-ref = 1d17 p-N-ref = 1d17\n"
                                    "material-name = AlP n-N-ref = 1d17 p-N-ref = 1d17");
    const outcome missing = run_models(two_materials("GaP", "AlP", extra).text());
    EXPECT_TRUE(missing.stopped);
    // One ruler opens the report, then five lines follow for each missing value: two materials
    // with two specifiers each make 1 + 4 * 5 = 21 lines.
    std::vector<std::string> report = {stars56};
    // The order of the loops is the order of the report: both specifiers of GaP first, then both
    // of AlP.
    for (const char* material : {"GaP", "AlP"})
        for (const char* spec : {"n-tau", "p-tau"})
            for (const std::string& l : {std::string(), stars63, std::string("  ERROR IN SRH-recombination "),
                                         " specifier: " + std::string(spec) + " missing for",
                                         " material:  " + std::string(material)})
                report.push_back(l);
    const auto all = lines_of(missing.out);
    // Output before the report is skipped, but from the ruler to the end everything must match.
    // Thus nothing may follow the SRH report, although direct recombination is switched on too.
    const auto at = std::find(all.begin(), all.end(), stars56);
    ASSERT_NE(at, all.end()) << missing.out;
    EXPECT_EQ(std::vector<std::string>(at, all.end()), report);

    // The direct kind names the material after one blank.
    reset_all();
    const outcome direct = run_models(
        current_device(50, one_model("mobility-model-constant", "direct-recombination = yes"), "Ge").text());
    EXPECT_TRUE(direct.stopped);
    expect_lines_in_order(direct.out,
                          {stars56, "", stars63, "  ERROR IN direct-RECOMBINATION ",
                           " specifier: C-opt missing for", " material: Ge"},
                          "direct");
}

TEST_F(CurrentTest, AccessorsWithoutASimpleDriftModel) {
    // No model has been read here, so the list of models is empty, and both accessors must end
    // with a message of their own instead of reading a first element that does not exist.
    const auto chargeless = test_support::run_captured([] { td::getchargecarriersc(); });
    EXPECT_EQ(chargeless.status, 1);
    EXPECT_EQ(chargeless.message,
              "Error GetChargeCarriersC: No simple-drift model is defined (no current cluster).");
    const auto densityless = test_support::run_captured([] { td::getminimumdensity("hl"); });
    EXPECT_EQ(densityless.message,
              "Error GetMinimumDensity: No simple-drift model is defined (no current cluster).");
    // One default-built model is enough to get past the check for an empty list, so that the check
    // of the carrier name is reached.
    td::simple_drift.assign(1, sq3::simple_drift_type{});
    const auto wrong = test_support::run_captured([] { td::getminimumdensity("ho"); });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.message, "Error GetMinimumDensity: chargeC ill-defined. chargeC = ho");
}
