// The current-model input: the database's registries, the numbering and
// names of "$current-models" and "$simple-drift-models", the links between
// clusters and models, the settings, the material lists and the
// per-material mobility and recombination parameters.
#include "current_fixture.hpp"

namespace cg = sq3::mod_current_cluster_grid_points;
namespace td = sq3::mod_transport_models;
using sq3::fortran_format::free_format;

namespace {

// Banner lines of the expected messages. The widths are part of what is compared: sign errors of
// parameters are framed by 47 stars, a bad yes/no value by 63 and a bad charge-carriers value by
// 65. The leading blank belongs to the printed line, as it does in the other expected lines.
const std::string stars47 = " " + std::string(47, '*');
const std::string stars59 = " " + std::string(59, '*');
const std::string stars63 = " " + std::string(63, '*');
const std::string stars65 = " " + std::string(65, '*');

// Pads a keyword or specifier with blanks to the 40 characters in which some messages print it:
// "$mobility-model-arora" has 21 characters and gets 19 blanks. The argument must not be longer
// than 40, because the subtraction is unsigned and would wrap to a huge count.
std::string padded40(const std::string& s) {
    return s + std::string(40 - s.size(), ' ');
}

// The input line (from 1) of the first occurrence of `part`.
int line_of(const std::string& text, const std::string& part) {
    // The line number is one more than the count of newlines in front of the match, so a match in
    // the first line gives 1. The first match decides, so `part` must occur and be long enough not
    // to match an earlier place.
    const auto at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Current cluster 1 (the default current region, the whole device) with
// current model 1 and simple-drift model 1 of the mobility model and settings.
std::string one_model(const std::string& mobility = "mobility-model-constant",
                      const std::string& settings = "") {
    // The settings go on the same input line as the rest of the simple-drift entry, so a message
    // about a bad setting names the line on which that entry starts. All links use number 1: the
    // entry points to current model 1, which points to cluster 1.
    return current_cluster("cluster-number = 1 region-numbers = 1") +
           current_models("model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift-model") +
           drift_models("model-number = 1 current-model-numbers = 1 mobility-model = " + mobility + " " +
                        settings);
}

// The three spellings are deliberately different: YES, yes and Yes must all switch a kind on,
// while SettingsOfASimpleDriftEntry expects nO to be refused.
const std::string all_recombination =
    "SRH-recombination = YES Auger-recombination = yes direct-recombination = Yes";

// Copies row i into a vector so that a whole row can be compared in one expectation. Both indices
// of array2 start at 1 here, hence the loop from 1 up to and including extent(2).
std::vector<double> row(const sq3::array2<double>& m, int i) {
    std::vector<double> v;
    for (int j = 1; j <= m.extent(2); ++j)
        v.push_back(m(i, j));
    return v;
}

// The message prints the density per cm^3, the record holds it per m^3. The default of 1e-4 m^-3
// is 1e-10 cm^-3, which is printed as 100.000000E-12.
const std::string default_electrons = " Minimum density for electrons set to:     100.000000E-12 [1/cm^3]  "
                                      "(drift-diffusion model) (default value)";
const std::string default_holes = " Minimum density for     holes set to:     100.000000E-12 [1/cm^3]  "
                                  "(drift-diffusion model) (default value)";

} // namespace

// Follows silicon through the whole chain with nothing overridden in the input, so each parameter
// row must come from the database. It then repeats the run with germanium and the recombination
// kinds left off.
TEST_F(CurrentTest, SiliconRecordsFromTheDatabase) {
    const outcome r =
        run_models(current_device(50, one_model("mobility-model-constant", all_recombination)).text());
    ASSERT_FALSE(r.stopped) << r.out;
    expect_lines_in_order(r.out, {default_electrons, default_holes}, "default densities");
    // A size mismatch has to end the test here, since the next lines index element 0. The vector
    // is indexed by cluster number minus 1, and this input defines one cluster.
    ASSERT_EQ(sq3::mod_current_model::current_model.size(), 1u);
    EXPECT_EQ(sq3::mod_current_model::current_model[0].transport_modelc, "simple-drift-model");
    EXPECT_EQ(sq3::mod_current_model::current_model[0].simple_drift_number, 1);
    ASSERT_EQ(td::simple_drift.size(), 1u);
    const auto& s = td::simple_drift[0];
    EXPECT_EQ(s.num_materials, 1);
    EXPECT_EQ(s.material_namesv, std::vector<std::string>{"Si"});
    EXPECT_EQ(s.is_alloyv, std::vector<bool>{false});
    // Silicon is not an alloy, so its pair of end binaries stays at 0, 0.
    EXPECT_EQ(s.end_binariesv, (std::vector<std::array<int, 2>>{{0, 0}}));
    EXPECT_EQ(s.mobility_modelc, "mobility-model-constant");
    EXPECT_EQ(s.charge_carriersc, "el - hl");
    EXPECT_TRUE(s.srh_recombinationl && s.auger_recombinationl && s.direct_recombinationl);
    EXPECT_EQ(s.minimum_densityv, (std::array<double, 2>{1e-4, 1e-4}));
    // The published values of the database, equal to the second program's.
    EXPECT_EQ(s.num_mobility_parameters, 4);
    // Electron values come first in a row, then hole values: 1400 and 2.5 belong to electrons, 450
    // and 2.2 to holes. The column order is fixed by these expectations, so a reader that reorders
    // its specifiers changes what code indexing the row gets.
    EXPECT_EQ(row(s.mobility_parametersm, 1), (std::vector<double>{1400, 2.5, 450, 2.2}));
    EXPECT_EQ(s.num_srh_parameters, 4);
    // Each carrier has its reference density followed by its lifetime, so n-tau is column 2 and
    // p-N-ref column 3. The lifetime is kept as the database writes it, 3.95d-4, unlike the
    // minimum densities, which are converted.
    EXPECT_EQ(row(s.srh_parametersm, 1), (std::vector<double>{7.1e15, 3.95e-4, 7.1e15, 3.95e-4}));
    EXPECT_EQ(s.num_auger_parameters, 2);
    EXPECT_EQ(row(s.auger_parametersm, 1), (std::vector<double>{2.8e-31, 9.9e-32}));
    EXPECT_EQ(s.num_direct_parameters, 1);
    EXPECT_EQ(row(s.direct_parametersm, 1), std::vector<double>{1.1e-14});
    EXPECT_EQ(td::getchargecarriersc(), "el - hl");
    EXPECT_EQ(td::getminimumdensity("el"), 1e-4);
    // The lookup returns a row number starting at 1 and 0 when no material matches. Trailing
    // blanks do not count, but letter case does, so "si" finds nothing.
    EXPECT_EQ(td::material_row(s, "Si  "), 1);
    EXPECT_EQ(td::material_row(s, "si"), 0);

    // A kind that is switched off needs no values: Ge has no recombination entries.
    reset_all();
    const outcome ge = run_models(current_device(50, one_model(), "Ge").text());
    ASSERT_FALSE(ge.stopped) << ge.out;
    // The mobility row must still be filled although no recombination kind is read, which shows
    // that the mobility parameters do not depend on those switches.
    EXPECT_EQ(row(td::simple_drift[0].mobility_parametersm, 1),
              (std::vector<double>{3900, 1.66, 1900, 2.33}));
    EXPECT_FALSE(td::simple_drift[0].srh_recombinationl);
}

// Checks the row length and both ends of the row for each mobility family. A parameter that is
// dropped, added or moved at either end shows up without listing up to 70 values; a swap in the
// middle of a row would not be noticed.
TEST_F(CurrentTest, EveryMobilityFamilyReadsItsSiliconBlock) {
    struct family_case {
        std::string model;
        int count;
        double first, last; // the first electron and the last hole value
    };
    // The two simba variants share the same expected count and end values. The last Arora value,
    // -0.146, is negative and must be read without a stop, so the sign check cannot cover every
    // parameter of a block.
    const family_case cases[] = {
        {"mobility-model-arora", 16, 88, -0.146},    {"mobility-model-masetti", 20, 1417, 2.0},
        {"mobility-model-minimos", 18, 1430, 0.065}, {"mobility-model-simba-3e", 28, 0.72, 18690},
        {"mobility-model-simba", 28, 0.72, 18690},   {"mobility-model-lom", 38, 4.75e7, 300},
        {"mobility-model-dar", 70, 3.61e7, 7.2e20},
    };
    // The records live at namespace scope and outlive a run, so every family starts with a reset;
    // otherwise element 0 could still describe the family before it.
    for (const auto& c : cases) {
        reset_all();
        const outcome r = run_models(current_device(50, one_model(c.model)).text());
        ASSERT_FALSE(r.stopped) << c.model << "\n" << r.out;
        const auto& s = td::simple_drift[0];
        EXPECT_EQ(s.mobility_modelc, c.model);
        // The count must be asserted before it is used as a column index below, because a shorter
        // row would be read past its end.
        ASSERT_EQ(s.num_mobility_parameters, c.count) << c.model;
        EXPECT_EQ(s.mobility_parametersm(1, 1), c.first) << c.model;
        EXPECT_EQ(s.mobility_parametersm(1, c.count), c.last) << c.model;
    }
}

// Checks how a value from the input block takes precedence over the database value, specifier by
// specifier, and which values stop the run. The same sign rules are exercised from both sources,
// since the message differs depending on where the bad value was found.
TEST_F(CurrentTest, InputOverridesAndSignChecks) {
    // Empty members switch parts of a case off: an empty `database_from` keeps the shipped
    // database, an empty `srh` skips the comparison of that row, and an empty `stops` means that
    // the run has to succeed. In stopping cases `mobility_first` is not looked at and keeps its 0.
    struct override_case {
        const char* what;
        std::string mobility, settings, block, database_from, database_to;
        std::vector<double> srh;        // the SRH row when the run goes on
        std::vector<std::string> stops; // the message when it stops
        double mobility_first = 0;      // position 1 of the mobility row
    };
    const std::string srh_on = "SRH-recombination = yes";
    auto srh = [](const std::string& body) {
        return "$SRH-recombination\n" + body + "\n$end_SRH-recombination\n";
    };
    auto arora = [](const std::string& body) {
        return "$mobility-model-arora\n" + body + "\n$end_mobility-model-arora\n";
    };
    const override_case cases[] = {
        {"only n-tau in the input",
         "mobility-model-constant",
         srh_on,
         srh("material-name = Si n-tau = 2d-4"),
         "",
         "",
         {7.1e15, 2e-4, 7.1e15, 3.95e-4},
         {},
         1400},
        {"the first of two entries of a material",
         "mobility-model-constant",
         srh_on,
         srh("material-name = Si n-tau = 2d-4\nmaterial-name = Si n-tau = 1d-4 p-tau = 1d-4"),
         "",
         "",
         {7.1e15, 2e-4, 7.1e15, 3.95e-4},
         {},
         1400},
        {"a negative input lifetime",
         "mobility-model-constant",
         srh_on,
         srh("material-name = Si n-tau = -1d0"),
         "",
         "",
         {},
         {"", stars47, free_format({"ERROR IN INPUT FILE  LINE:", 18}), " keyword:$SRH-recombination",
          " specifier:n-tau", " value should be >= 0 !!!", stars47}},
        {"a lifetime of zero, which divides",
         "mobility-model-constant",
         srh_on,
         srh("material-name = Si p-N-ref = 0d0"),
         "",
         "",
         {},
         {"", stars47, free_format({"ERROR IN INPUT FILE  LINE:", 18}), " keyword:$SRH-recombination",
          " specifier:p-N-ref", " value should be >= 0 !!!", stars47}},
        {"a negative database lifetime",
         "mobility-model-constant",
         srh_on,
         "",
         "n-tau = 3.95d-4   p-N-ref",
         "n-tau = -3.95d-4   p-N-ref",
         {},
         {"", stars47, "database line", " keyword:$SRH-recombination", " specifier:n-tau"}},
        {"a switched-off kind reads nothing, not even a bad value",
         "mobility-model-constant",
         "",
         srh("material-name = Si n-tau = -1d0"),
         "",
         "",
         {},
         {},
         1400},
        {"Arora: a negative n-mu-min is accepted",
         "mobility-model-arora",
         "",
         arora("material-name = Si n-mu-min = -1d0"),
         "",
         "",
         {},
         {},
         -1.0},
        {"Arora: a negative n-n0 in the input",
         "mobility-model-arora",
         "",
         arora("material-name = Si n-n0 = -1d0"),
         "",
         "",
         {},
         {"", stars47, free_format({"ERROR IN INPUT FILE  LINE:", 18}),
          " keyword:" + padded40("$mobility-model-arora"), " specifier:" + padded40("n-n0"),
          " value should be >= 0 !!!", stars47}},
        {"Arora: a negative n-n0 in the database",
         "mobility-model-arora",
         "",
         "",
         "n-n0 = 1.26d17",
         "n-n0 = -1.26d17",
         {},
         {"", stars47, "database line", " Keyword:" + padded40("$mobility-model-arora"),
          " Specifier:" + padded40("n-n0"), " Value should be >= 0 !!!", stars47}},
    };
    for (const auto& c : cases) {
        reset_all();
        // The database text is set again for each case, so a replacement made for one case cannot
        // leak into the next.
        database = shipped_data_file("database.in");
        if (!c.database_from.empty()) database = replaced(database, c.database_from, c.database_to);
        // The parameter block is appended behind the simple-drift entry that selects the model, so
        // it is found although it stands after the block that refers to it.
        const outcome r = run_models(current_device(50, one_model(c.mobility, c.settings) + c.block).text());
        EXPECT_EQ(r.stopped, !c.stops.empty()) << c.what << "\n" << r.out;
        if (r.stopped) {
            // The database line is that of the value.
            std::vector<std::string> expected = c.stops;
            // The number of a database line is not known when the table is written, so the table
            // holds the marker "database line", which is exchanged here in a copy. The number is
            // looked up with the replaced text in the modified database, and the wording depends
            // on the reader: the Arora one prints "DATABASE!" with an exclamation mark, the SRH
            // one does not.
            for (auto& l : expected)
                if (l == "database line")
                    l = free_format({c.mobility == "mobility-model-arora" ? "ERROR IN DATABASE! LINE:"
                                                                          : "ERROR IN DATABASE LINE:",
                                     line_of(database, c.database_to)});
            expect_lines_in_order(r.out, expected, c.what);
            continue;
        }
        const auto& s = td::simple_drift[0];
        // Cases with SRH recombination switched off give no row to compare with.
        if (!c.srh.empty()) {
            EXPECT_EQ(row(s.srh_parametersm, 1), c.srh) << c.what;
        }
        // For Arora the expected -1 replaces the database's 88 in column 1, so this also proves
        // that the negative input value was really taken over and not skipped. For the constant
        // model 1400 shows that the SRH block leaves the mobility row alone.
        EXPECT_EQ(s.mobility_parametersm(1, 1), c.mobility_first) << c.what;
    }
}

// Checks the optional settings of one simple-drift entry: what is printed, what is stored and
// which spellings are refused. Values are case-sensitive for charge-carriers, so "Electrons-only"
// stops the run.
TEST_F(CurrentTest, SettingsOfASimpleDriftEntry) {
    struct settings_case {
        const char* what;
        std::string settings;
        std::vector<std::string> lines;
        bool stops;
        std::string carriers;
    };
    const std::string place = "model-number = 1 current-model-numbers = 1";
    // A density given in the input is printed without the "(default value)" suffix, while the
    // carrier that is not mentioned keeps its default line. An empty `lines` list leaves the
    // output unchecked, and `carriers` is the short form kept in the record, not the word from the
    // input.
    const settings_case cases[] = {
        {"a given minimum density",
         "minimum-density-electrons = 1d6",
         {" Minimum density for electrons set to:       1.000000E+06 [1/cm^3]  (drift-diffusion model)",
          default_holes},
         false,
         "el - hl"},
        {"electrons only", "charge-carriers = electrons-only", {}, false, "el-only"},
        {"holes only", "charge-carriers = holes-only", {}, false, "hl-only"},
        {"both, named", "charge-carriers = electrons-and-holes", {}, false, "el - hl"},
        {"a capital E",
         "charge-carriers = Electrons-only",
         {"", stars65, " ERROR in input file.", " Keyword:   $simple-drift-models",
          " Specifier: charge-carriers should be either 'electrons-only',",
          "            'holes-only' or 'electrons-and-holes' (default).", stars65},
         true,
         ""},
        {"nO",
         "Auger-recombination = nO",
         {"", stars63, " ERROR in input file.", " Keyword:   $simple-drift-models",
          " Specifier: Auger-recombination should be either 'yes' or 'no'.", stars63},
         true,
         ""},
    };
    for (const auto& c : cases) {
        reset_all();
        const device dev = current_device(50, one_model("mobility-model-constant", c.settings));
        const outcome r = run_models(dev.text());
        EXPECT_EQ(r.stopped, c.stops) << c.what << "\n" << r.out;
        expect_lines_in_order(r.out, c.lines, c.what);
        if (c.stops) {
            const std::string text = dev.text();
            // The line is computed from the same text that was run, so these cases do not depend
            // on the length of the device part. free_format builds the line so that the blanks
            // around the number match the program's own number formatting.
            EXPECT_TRUE(has_line(r.out, free_format({"Line:      ", line_of(text, c.settings)}))) << r.out;
            continue;
        }
        EXPECT_EQ(td::simple_drift[0].charge_carriersc, c.carriers) << c.what;
    }
    // The stored density is in m^-3.
    reset_all();
    ASSERT_FALSE(
        run_models(current_device(50, one_model("mobility-model-constant", "minimum-density-electrons = 1d6"))
                       .text())
            .stopped);
    // 1d6 per cm^3 times 1e6 gives 1e12 per m^3. The hole value must stay at 1e-4: the default is
    // already per m^3 and must not be scaled again.
    EXPECT_EQ(td::simple_drift[0].minimum_densityv, (std::array<double, 2>{1e12, 1e-4}));
    EXPECT_EQ(td::getminimumdensity("el"), 1e12);
    EXPECT_EQ(td::getminimumdensity("hl"), 1e-4);
}

TEST_F(CurrentTest, OneEntryForThreeCurrentModels) {
    // Three current models of cluster 1: the last decides its transport
    // model; one simple-drift entry prints three electron lines, then three
    // hole lines.
    const std::string input =
        current_cluster("cluster-number = 1 region-numbers = 1") +
        current_models("model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift-model\n"
                       "model-number = 2 cluster-numbers = 1 transport-model-name = simple-drift-model\n"
                       "model-number = 3 cluster-numbers = 1 transport-model-name = simple-drift-model") +
        drift_models(
            "model-number = 1 current-model-numbers = 3 1 2 mobility-model = mobility-model-constant\n"
            " minimum-density-holes = 2d3");
    // The current models are listed as 3 1 2 to show that the order of the list does not have to
    // be ascending. The density lines are printed once per listed current model, not once per
    // simple-drift entry.
    const outcome r = run_models(current_device(50, input).text());
    ASSERT_FALSE(r.stopped) << r.out;
    const std::string holes =
        " Minimum density for     holes set to:       2.000000E+03 [1/cm^3]  (drift-diffusion model)";
    expect_lines_in_order(r.out,
                          {default_electrons, default_electrons, default_electrons, holes, holes, holes},
                          "three models");
    // There are three current models but one cluster, and element 0 stands for that cluster. All
    // three models lead to simple-drift entry 1, whose hole density is 2e3 per cm^3 times 1e6, or
    // 2e9 per m^3.
    EXPECT_EQ(sq3::mod_current_model::current_model[0].simple_drift_number, 1);
    EXPECT_EQ(td::simple_drift[0].minimum_densityv[1], 2e9);
}

// Bad numbers and names in either block must stop the run before any simple-drift record is built.
// Numbers have to be unique and run from 1 to the number of entries, and names must match the
// database registry exactly.
TEST_F(CurrentTest, NumberAndNameErrors) {
    struct name_case {
        const char* what;
        std::string models, drift;
        std::vector<std::string> lines;
    };
    const std::string model1 =
        "model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift-model";
    const std::string drift1 =
        "model-number = 1 current-model-numbers = 1 mobility-model = mobility-model-constant";
    const name_case cases[] = {
        {"an unknown transport model",
         "model-number = 1 cluster-numbers = 1 transport-model-name = simple-drift",
         drift1,
         {" transport model >simple-drift< unknown to database.",
          " Corresponding keyword is  : $current-models", " Corresponding specifier is: transport-model-name",
          free_format({"Last input found in line number = ", 12}),
          " Tja, der Bauer frisst nur was er kennt :-)"}},
        {"a mobility model in other letter case",
         model1,
         "model-number = 1 current-model-numbers = 1 mobility-model = Mobility-model-constant",
         {" Mobility model >Mobility-model-constant< unknown to database.",
          " Corresponding keyword is  : $simple-drift-models",
          " Corresponding specifier is: mobility-model"}},
        {"a repeated current model",
         model1 + "\n" + model1,
         drift1,
         {" current models in input file are not numbered unique. ",
          " Found current model number already in use. ", " Keyword        : " + padded40("$current-models"),
          " Specifier      : " + padded40("model-number"), free_format({"model-number   : ", 1}),
          free_format({"Line           : ", 13})}},
        {"a repeated simple-drift model",
         model1,
         drift1 + "\n" + drift1,
         {" simple-drift-models in input file are not numbered unique. ",
          " Found current model number already in use. ",
          " Keyword        : " + padded40("$simple-drift-models")}},
        {"current models 1 and 3",
         model1 + "\nmodel-number = 3 cluster-numbers = 1 transport-model-name = simple-drift-model",
         drift1,
         {" current models in input file must be numbered 1, 2, 3, ... without gaps. ",
          free_format({"Found model number outside 1 to the number of entries:", 2}),
          " Keyword        : " + padded40("$current-models"), free_format({"model-number   : ", 3}),
          free_format({"Line           : ", 13})}},
        {"simple-drift model 0",
         model1,
         "model-number = 0 current-model-numbers = 1 mobility-model = mobility-model-constant",
         {" simple-drift-models in input file must be numbered 1, 2, 3, ... without gaps. ",
          free_format({"model-number   : ", 0})}},
    };
    for (const auto& c : cases) {
        reset_all();
        const std::string input = current_cluster("cluster-number = 1 region-numbers = 1") +
                                  current_models(c.models) + drift_models(c.drift);
        const outcome r = run_models(current_device(50, input).text());
        EXPECT_TRUE(r.stopped) << c.what;
        expect_lines_in_order(r.out, c.lines, c.what);
        EXPECT_TRUE(td::simple_drift.empty()) << c.what;
    }

    // Both registries are read on every run.
    reset_all();
    // Takes the registry of mobility models out of the database. The input has no current models
    // at all, and the reader runs without the cluster and material steps before it, yet the run
    // must still stop.
    database = without_block(shipped_data_file("database.in"), "$mobility-models");
    const outcome r =
        run_current(current_device(50).text(), [] { sq3::mod_get_current_models::get_current_models(); });
    EXPECT_TRUE(r.stopped);
    // Compares the complete output, not a selection of lines, so anything else printed before the
    // stop fails the test.
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{" No mobility models specified in database.in!",
                                                         " Cannot calculate current without model!"}));
}

TEST_F(CurrentTest, WithoutClustersOnlyTheNamesAreChecked) {
    // Links to clusters and models that do not exist pass, and nothing is built.
    const std::string input =
        current_models("model-number = 1 cluster-numbers = 7 7 transport-model-name = simple-drift-model") +
        drift_models("model-number = 1 current-model-numbers = 5 mobility-model = mobility-model-foo");
    // Registers the name used by the input, so the name check passes. No parameter values are
    // supplied for it, which does no harm because no material parameters are read without
    // clusters.
    database = replaced(database, "$end_mobility-models",
                        " model-name = mobility-model-foo   model-type-number = 20\n$end_mobility-models");
    const outcome r = run_models(current_device(50, input).text());
    ASSERT_FALSE(r.stopped) << r.out;
    // Both lists stay empty although the input has an entry for each. The cluster number 7 given
    // twice is accepted here, whereas LinksBetweenClustersAndModels expects a repeated number to
    // stop the run once clusters exist.
    EXPECT_TRUE(sq3::mod_current_model::current_model.empty());
    EXPECT_TRUE(td::simple_drift.empty());
    EXPECT_FALSE(contains(r.out, "Minimum density"));

    reset_all();
    // The same input with an unregistered name must stop, so the early way out without clusters
    // has to come after the name check.
    const outcome unknown =
        run_models(current_device(50, replaced(input, "mobility-model-foo", "mobility-model-bar")).text());
    EXPECT_TRUE(unknown.stopped);
    EXPECT_TRUE(has_line(unknown.out, " Mobility model >mobility-model-bar< unknown to database."))
        << unknown.out;
}

// Uses four clusters to check each link of the chain from simple-drift entry to current model to
// cluster. The default region takes the number after the given ones, so with three regions in the
// input it is 4, and cluster 3 refers to it by that number.
TEST_F(CurrentTest, LinksBetweenClustersAndModels) {
    // Current regions 1 (0 .. 10 nm), 2 (10 .. 20 nm) and the default region
    // 3, one per cluster; cluster 4 holds no point and is switched off.
    const std::string clusters =
        current_regions(current_region(1, 1, "0d0", "10d0") + current_region(2, 1, "10d0", "20d0") +
                        current_region(3, 9, "49.8d0", "50d0")) +
        current_cluster("cluster-number = 1 region-numbers = 1\ncluster-number = 2 region-numbers = 2\n"
                        "cluster-number = 3 region-numbers = 4\n"
                        "cluster-number = 4 region-numbers = 3 deactivate-cluster = yes");
    struct link_case {
        const char* what;
        std::string models, drift;
        std::vector<std::string> lines;
    };
    const std::string drift1 =
        "model-number = 1 current-model-numbers = 1 mobility-model = mobility-model-constant";
    // Each entry ends with a newline, so several calls can be joined into one block.
    auto model = [](int n, const std::string& list) {
        return "model-number = " + std::to_string(n) + " cluster-numbers = " + list +
               " transport-model-name = simple-drift-model\n";
    };
    const link_case cases[] = {
        {"cluster 5",
         model(1, "1 2 3 5"),
         drift1,
         {free_format({"ERROR - undefined cluster number ", 5}), " applied to current model.",
          free_format({"Maximum defined cluster number is ", 4}),
          free_format({"Input found in line no. ", 21})}},
        {"cluster 0",
         model(1, "0"),
         drift1,
         {free_format({"ERROR - undefined cluster number ", 0}),
          " current cluster number must be positive!"}},
        {"cluster 1 twice",
         model(1, "1 2 1 3"),
         drift1,
         {free_format({"ERROR - cluster number ", 1, "already used in"}),
          " in this current model definition."}},
        {"current model 2 of 1",
         model(1, "1 2 3"),
         "model-number = 1 current-model-numbers = 1 2 mobility-model = mobility-model-constant",
         {free_format({"ERROR - undefined current-model-number", 2}), " applied to current model."}},
        {"current model 0",
         model(1, "1 2 3"),
         "model-number = 1 current-model-numbers = 0 mobility-model = mobility-model-constant",
         {free_format({"ERROR - undefined current-model-number number ", 0}),
          " current-model-number must be positive!"}},
        {"three active clusters without a model and a model without settings",
         model(1, "4") + model(2, "4"),
         drift1,
         {free_format({"ERROR - I need a model for active current-cluster ", 1}),
          " Computers do what you want - sometimes. However, a hint",
          " what you want - if you know - would be useful. ",
          free_format({"ERROR - I need a model for active current-cluster ", 2}),
          free_format({"ERROR - I need a model for active current-cluster ", 3}),
          free_format({"ERROR - I need a transport model for each current model ", 2})}},
    };
    for (const auto& c : cases) {
        reset_all();
        const outcome r = run_models(
            current_device(50, clusters + current_models(c.models) + drift_models(c.drift)).text());
        EXPECT_TRUE(r.stopped) << c.what << "\n" << r.out;
        expect_lines_in_order(r.out, c.lines, c.what);
    }

    // An inactive cluster may go without a model; one that is listed gets
    // "deactivated", and so does the simple-drift model that only it uses,
    // complete as its entry is.
    reset_all();
    // The links cross on purpose: current models 1 and 3 serve clusters 1, 3 and 2 through
    // simple-drift entry 1, while model 2 serves just the inactive cluster 4 through entry 2.
    const std::string models_ok = model(1, "1 3") + model(2, "4") + model(3, "2");
    const std::string drift_ok =
        "model-number = 1 current-model-numbers = 1 3 mobility-model = mobility-model-constant\n"
        " charge-carriers = holes-only minimum-density-holes = 1d2\n"
        "model-number = 2 current-model-numbers = 2 mobility-model = mobility-model-arora SRH-recombination "
        "= yes";
    const outcome ok =
        run_models(current_device(50, clusters + current_models(models_ok) + drift_models(drift_ok)).text());
    ASSERT_FALSE(ok.stopped) << ok.out;
    const auto& cm = sq3::mod_current_model::current_model;
    // The list has one element per cluster, here 4, and not one per current model, of which there
    // are 3. Element 1 is cluster 2, which reaches simple-drift entry 1 by way of current model 3.
    ASSERT_EQ(cm.size(), 4u);
    EXPECT_EQ(cm[0].transport_modelc, "simple-drift-model");
    EXPECT_EQ(cm[0].simple_drift_number, 1);
    EXPECT_EQ(cm[1].simple_drift_number, 1);
    EXPECT_EQ(cm[3].transport_modelc, "deactivated");
    // Number 0 stands for no simple-drift model, since valid numbers start at 1. Code that uses it
    // as an index minus 1 has to test for this first.
    EXPECT_EQ(cm[3].simple_drift_number, 0);
    ASSERT_EQ(td::simple_drift.size(), 2u);
    EXPECT_EQ(td::simple_drift[0].charge_carriersc, "hl-only");
    // The getters must report the settings of entry 1, which is in use, and not the defaults left
    // in the deactivated entry 2. The density is 1d2 per cm^3, or 1e8 per m^3.
    EXPECT_EQ(td::getchargecarriersc(), "hl-only");
    EXPECT_EQ(td::getminimumdensity("hl"), 1e8);
    // The entry asked for Arora mobility and SRH recombination, but none of this may survive: the
    // record holds default settings, no materials and no parameter matrix. Readers of the records
    // must check for "deactivated" before touching the matrix.
    const auto& off = td::simple_drift[1];
    EXPECT_EQ(off.mobility_modelc, "deactivated");
    EXPECT_EQ(off.num_materials, 0);
    EXPECT_EQ(off.charge_carriersc, "el - hl");
    EXPECT_FALSE(off.srh_recombinationl);
    EXPECT_EQ(off.minimum_densityv, (std::array<double, 2>{1e-4, 1e-4}));
    EXPECT_FALSE(off.mobility_parametersm.allocated());
}
