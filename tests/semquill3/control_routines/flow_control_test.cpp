// The simulation dimension as text and the flow-control reader.
#include "control_fixture.hpp"

#include "control_routines/flow_control.hpp"

namespace fc = sq3::flow_control;
namespace gfc = sq3::get_flow_control;

// A plain TEST without the fixture, so no default dimension is set up; each step assigns the
// global itself before set_dimension reads it.
TEST(SetDimension, TextOfTheDomainDimension) {
    for (int dim : {1, 2, 3}) {
        sq3::module_common_masks::domain_dimension = dim;
        gfc::set_dimension();
        EXPECT_EQ(sq3::dimension::dimensionc, std::to_string(dim) + "D");
    }
    sq3::module_common_masks::domain_dimension = 0;
    // The capture starts after the valid calls, and the exact comparison shows that the error line
    // is all the refused 0 prints.
    sq3::out::capture cap;
    EXPECT_THROW(gfc::set_dimension(), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error set_dimension: domain_dimension must be equal to 1,2 or 3.\n");
}

namespace {

std::string flow(const std::string& body) {
    return "$simulation-flow-control\n" + body + "$end_simulation-flow-control\n";
}

// Must match the database text exactly. The test of a further model passes it as the piece to
// replace, together with a copy that has one more model appended, so a change of these lines in
// the database has to be made here as well.
const std::string models_block = "$strain-calculation-models\n"
                                 " model-type-number = 0   model-name = zero-strain-amorphous";

} // namespace

class FlowControl : public ControlTest {
  protected:
    // The base class writes the keyword definitions first. The database is read after that,
    // because the reader looks up the name of the strain model in it.
    void SetUp() override {
        ControlTest::SetUp();
        read_database();
    }
};

TEST_F(FlowControl, WithoutTheBlockTheFlowSchemeIsMissing) {
    const std::string out = run_stops("$numeric-control simulation-dimension = 1 $end_numeric-control\n",
                                      gfc::get_flow_control_input);
    EXPECT_EQ(lines(out),
              (std::vector<std::string>{" Sorry, but I need a certain 'flow-scheme' for keyword:",
                                        " $simulation-flow-control. For possible modes see documentation."}));
}

TEST_F(FlowControl, DefaultsOfTheRestartInputs) {
    // Values other than the defaults are planted first: 5 must come back as -1 and true as false,
    // which shows that the reader assigns the defaults instead of leaving old values. The output
    // directory is set because raw_directory_in takes it over when the input names none.
    sq3::system_specific_module::outputdirc = "output/";
    fc::raw_sweep_index = 5;
    fc::raw_pot_inl = true;
    EXPECT_EQ(run(flow(" flow-scheme = 2\n strain-calculation = homogeneous-strain\n"),
                  gfc::get_flow_control_input),
              "");
    EXPECT_EQ(fc::control_scheme, 2);
    EXPECT_EQ(fc::raw_directory_in, "output/");
    EXPECT_EQ(fc::raw_sweep_index, -1);
    EXPECT_FALSE(fc::raw_pot_inl);
    EXPECT_EQ((std::vector<bool>{fc::no_strain_l, fc::homogeneous_strain, fc::strain_minimization,
                                 fc::raw_strain_inl, fc::hydrostatic_strain}),
              (std::vector<bool>{false, true, false, false, false}));
}

TEST_F(FlowControl, RestartInputsAsGiven) {
    // The flags are written as Yes, NO and yes, which are all accepted; yEs is not, as the table
    // of bad inputs shows.
    run(flow(" flow-scheme = 3 raw-directory-in = old/run/ raw-potential-in = Yes raw-fermi-levels-in = NO\n"
             " raw-kp-eigenstates-in = yes raw-sweep-index-in = 4 strain-calculation = raw-strain-in\n"),
        gfc::get_flow_control_input);
    EXPECT_EQ(fc::raw_directory_in, "old/run/");
    EXPECT_TRUE(fc::raw_pot_inl);
    EXPECT_FALSE(fc::raw_fermi_inl);
    EXPECT_TRUE(fc::raw_kp_eigenstates_inl);
    EXPECT_EQ(fc::raw_sweep_index, 4);
    EXPECT_TRUE(fc::raw_strain_inl);
    EXPECT_FALSE(fc::homogeneous_strain);
}

TEST_F(FlowControl, BadInputsStopWithTheirMessage) {
    // The unknown model is reported with the database line of the last strain model name.
    const auto db = lines(
        test_support::read_file(std::filesystem::path(SEMQUILL_DATA_DIR) / "semquill3" / "database.in"));
    int last_model_line = 0;
    bool in_block = false;
    for (std::size_t k = 0; k < db.size(); ++k) {
        // A search from the end limited to position 0 matches only at the start of a line, so this
        // is a prefix test. The closing keyword begins with $end_ and therefore can't be taken for
        // the opening one.
        if (db[k].rfind("$strain-calculation-models", 0) == 0) in_block = true;
        if (db[k].rfind("$end_strain-calculation-models", 0) == 0) in_block = false;
        // Each hit overwrites the one before, so the last model line of the block remains. The
        // index counts from 0 and reported line numbers from 1, hence the added 1.
        if (in_block && db[k].find("model-name") != std::string::npos)
            last_model_line = static_cast<int>(k) + 1;
    }
    const std::string n = std::to_string(last_model_line);
    const struct {
        std::string body;
        std::vector<std::string> last;
    } rows[] = {
        {" flow-scheme = 1\n raw-potential-in = yEs\n strain-calculation = hydrostatic-strain\n",
         {" ***************************************************",
          " Input for this flag should be either 'yes' or 'no'.", " Keyword:       $simulation-flow-control",
          " Specifier:     raw-potential-in", " Error in line:            3"}},
        {" flow-scheme = 1\n",
         {" ERROR in 'module flow-control':", " Specifier 'strain-calculation' required!",
          " Keyword:       $simulation-flow-control", " Specifier:     strain-calculation"}},
        {" flow-scheme = 1 strain-calculation = foo\n",
         {" strain-calculation >foo< unknown to database.",
          " Corresponding keyword is  : $strain-calculation-models",
          " Corresponding specifier is: model-name",
          " Last input found in line number =" + std::string(13 - n.size(), ' ') + n,
          " For possible models look in database.in", " keyword : $strain-calculation-models"}},
    };
    for (const auto& row : rows) {
        // A stop can leave flags of the previous row set, so each row starts from a reset and
        // reads the database again.
        reset();
        read_database();
        const std::string out = run_stops(flow(row.body), gfc::get_flow_control_input);
        EXPECT_EQ(tail(out, row.last.size()), row.last) << row.body;
    }
}

// A model the database lists under another name than the five known ones
// is accepted and sets no strain flag.
TEST_F(FlowControl, OtherListedModelSetsNoStrainFlag) {
    reset();
    read_database(models_block, models_block + "\n model-type-number = 9   model-name = my-own-model");
    // Set beforehand to show that the reader clears the flags even when the model matches none of
    // them.
    fc::hydrostatic_strain = true;
    run(flow(" flow-scheme = 1 strain-calculation = my-own-model\n"), gfc::get_flow_control_input);
    EXPECT_EQ((std::vector<bool>{fc::no_strain_l, fc::homogeneous_strain, fc::strain_minimization,
                                 fc::raw_strain_inl, fc::hydrostatic_strain}),
              (std::vector<bool>(5, false)));
}

// The strain-minimisation model reads a block of its own, which an input
// with that model must give; its absence names the choice of the model.
TEST_F(FlowControl, StrainMinimizationReadsItsModel) {
    const std::string out = run_stops(flow(" flow-scheme = 1 strain-calculation = strain-minimization\n"),
                                      gfc::get_flow_control_input);
    // The flag is already true when the stop comes, so the choice of the model is stored before
    // its block is asked for.
    EXPECT_TRUE(fc::strain_minimization);
    EXPECT_EQ(tail(out, 6),
              (std::vector<std::string>{
                  "Sorry but I need a certain 'substrate-cluster-number'",
                  "for the strain-minimization-model model!",
                  " strain-calculation = strain-minimization asks for it:", " Line:            2",
                  " Keyword:  $simulation-flow-control", " Specifier: strain-calculation"}));
}

// A block with two entries is read entry by entry, the later one winning,
// and the reader ends.
TEST_F(FlowControl, EveryEntryIsReadAndTheLastOneWins) {
    // The second entry gives no raw-sweep-index-in, so the 2 of the first gives way to -1:
    // defaults are applied to each entry, not once for the whole block.
    run(flow(" flow-scheme = 1 strain-calculation = zero-strain-amorphous raw-sweep-index-in = 2\n"
             " flow-scheme = 3 strain-calculation = hydrostatic-strain\n"),
        gfc::get_flow_control_input);
    EXPECT_EQ(fc::control_scheme, 3);
    EXPECT_EQ(fc::raw_sweep_index, -1);
    EXPECT_FALSE(fc::no_strain_l);
    EXPECT_TRUE(fc::hydrostatic_strain);

    // A bad value in a later entry is still found.
    reset();
    read_database();
    const std::string out = run_stops(flow(" flow-scheme = 1 strain-calculation = zero-strain-amorphous\n"
                                           " flow-scheme = 3 strain-calculation = hydrostatic\n"),
                                      gfc::get_flow_control_input);
    EXPECT_EQ(test_support::printed_line(out, 1), " strain-calculation >hydrostatic< unknown to database.");
}

// A database without the list of strain models knows no model: the report
// names line -1, as for any keyword the database lacks.
TEST_F(FlowControl, DatabaseWithoutStrainModels) {
    const std::string db = shipped_data_file("database.in");
    const auto begin = db.find("$strain-calculation-models\n");
    // The newline belongs to the pattern, so adding its length to the position found cuts the
    // block out together with its whole closing line.
    const std::string end = "$end_strain-calculation-models\n";
    const auto stop = db.find(end, begin);
    // If the opening keyword were not found, begin would be npos and the second search would fail
    // too, so this one check covers both before any arithmetic on the positions.
    ASSERT_NE(stop, std::string::npos);
    reset();
    read_database(db.substr(begin, stop + end.size() - begin), "");
    const std::string out = run_stops(flow(" flow-scheme = 1 strain-calculation = hydrostatic-strain\n"),
                                      gfc::get_flow_control_input);
    // The specifier named here is model-type-number, while an unknown name is reported under
    // model-name when the database has the list.
    EXPECT_EQ(tail(out, 6),
              (std::vector<std::string>{" strain-calculation >hydrostatic-strain< unknown to database.",
                                        " Corresponding keyword is  : $strain-calculation-models",
                                        " Corresponding specifier is: model-type-number",
                                        " Last input found in line number =           -1",
                                        " For possible models look in database.in",
                                        " keyword : $strain-calculation-models"}));
}
