// The readers of "$doping-function" and "$impurity-parameters" on a small
// one-dimensional device (two materials), run after the geometry readers as
// the input driver runs them, with the shipped keyword definitions and
// database.
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "input_parser/doping/read_doping_info.hpp"

#include "sq3_geometry_fixture.hpp"

#include <string>
#include <vector>

namespace {

namespace dd = sq3::mod_para_doping_func;

// Tests change the database text or the blocks and then call read, which returns the printed text
// and whether a stop came. Results of an accepted input are looked up afterwards in the namespaces
// that the readers fill.
class DopingInput : public GeometryTest {
  protected:
    // Parses the device with `blocks` appended and runs the geometry readers,
    // then the doping and the impurity reader.
    outcome read(const std::string& blocks, bool impurities = true) {
        // Several tests call read in a loop, so whatever an earlier run left has to go before the
        // new files are written.
        reset_state();
        domain_boundaries.clear();
        region_numbers.clear();
        region_priorities.clear();
        cluster_numbers.clear();
        region_planes.clear();
        write("keywords.in",
              geometry_keywords() + "\n" + keyword_blocks("$doping-function", "$impurity-parameters"));
        write("db_keys.in", shipped_data_file("db_keys.in"));
        // The text comes from the fixture's database member. A test that edits it keeps the edit
        // for its later calls of read, unless it puts the old text back.
        write("database.in", database);
        device d;
        d.extra = blocks;
        write("test.in", d.text());
        outcome r;
        sq3::out::capture cap;
        try {
            // The order matters: input and database must be parsed before the geometry stages, and
            // the doping reader needs the domain and the materials these stages set up, for
            // instance to refuse a direction or a material number the device doesn't have.
            sq3::read_and_analyze_input("test.in", true, false);
            sq3::d_read_and_analyze_input("database.in", true);
            run_stages(stage::materials);
            // Remembers how much was printed up to here, so that an accepted input returns the
            // output of the doping and impurity readers alone. After a stop the whole text is
            // returned, since the stop may come before this mark exists.
            const auto parsed = cap.str().size();
            sq3::doping_input::read_doping_info();
            if (impurities) sq3::impurity_input::read_impurity_info();
            r.out = cap.str().substr(parsed);
        } catch (const sq3::stop_exception& e) {
            r.stopped = true;
            r.stop = e.message();
            r.out = cap.str();
        }
        return r;
    }
};

// One doping function of constant concentration; `more` adds specifiers.
std::string function(int number, const std::string& more = "", int impurity = 1) {
    // The concentration is fixed at 1d0, which the sweep tests count on. An entry without a
    // concentration has to be spelled out by the test. Impurity 1 is the default because
    // donor_block defines just that number.
    return " doping-function-number = " + std::to_string(number) +
           " impurity-number = " + std::to_string(impurity) + " doping-concentration = 1d0 " + more + "\n";
}
std::string doping_block(const std::string& entries) {
    return "$doping-function\n" + entries + "$end_doping-function\n";
}
// A complete, valid impurity 1, so that tests of the doping functions don't stop for want of an
// impurity.
const std::string donor_block = "$impurity-parameters impurity-number = 1 impurity-type = n-type\n"
                                " number-of-energy-levels = 1 energy-levels-relative = 0.005d0\n"
                                " degeneracy-of-energy-levels = 2 $end_impurity-parameters\n";

// The frames name the routine that stopped. Tests join the first message line directly to the
// frame, which checks both the routine and that nothing was printed between the two.
const std::string doping_info_frame = "!--------------------------------------------------------------!\n"
                                      "! Got troubles in SUBROUTINE read_doping_info                  !\n"
                                      "!--------------------------------------------------------------!\n\n";
const std::string doping_data_frame = "!--------------------------------------------------------------!\n"
                                      "! Got troubles in SUBROUTINE read_doping_data.                 !\n"
                                      "!--------------------------------------------------------------!\n\n";
const std::string impurity_frame = "!--------------------------------------------------------------!\n"
                                   "! Got troubles in SUBROUTINE read_impurity_info                !\n"
                                   "!--------------------------------------------------------------!\n\n";

// A text line of the readers: padded with blanks to 61 characters.
std::string padded(const std::string& s) {
    // Counts characters and not bytes: UTF-8 continuation bytes have the top bits 10 and are
    // skipped. " If you don´t specify a doping concentration, you have to" has 58 bytes but 57
    // characters, so it gets 4 blanks.
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    // n is unsigned, so without the comparison a text longer than 61 would make 61 - n wrap round
    // to a huge count. Longer texts are returned as they are.
    return s + std::string(n < 61 ? 61 - n : 0, ' ');
}

// A line of a text and a number in free format.
std::string free_line(const std::string& text, int value) {
    return sq3::fortran_format::free_format({text, value});
}

} // namespace

TEST_F(DopingInput, DopingFunctionNumbersMustBeOneToNEachOnce) {
    struct numbering {
        std::vector<int> numbers;
        int smallest, largest, total;
    };
    // Each list breaks the rule in its own way: {2, 3} doesn't begin at one, {1, 1, 2} has a
    // number twice, and {1, 3} leaves out 2.
    const numbering cases[] = {{{2, 3}, 2, 3, 2}, {{1, 1, 2}, 1, 2, 3}, {{1, 3}, 1, 3, 3}};
    for (const auto& c : cases) {
        std::string entries;
        for (int n : c.numbers)
            entries += function(n);
        const auto r = read(doping_block(entries) + donor_block);
        ASSERT_TRUE(r.stopped) << r.out;
        EXPECT_TRUE(contains(r.out, doping_info_frame + padded(" Detected inconsistent input:") + "\n"))
            << r.out;
        EXPECT_TRUE(has_line(r.out, free_line("Smallest doping function number = ", c.smallest))) << r.out;
        EXPECT_TRUE(has_line(r.out, free_line("Bigest   doping function number = ", c.largest))) << r.out;
        EXPECT_TRUE(has_line(r.out, free_line("total number doping functions   = ", c.total))) << r.out;
    }
    // Entry order does not matter.
    const auto r = read(doping_block(function(2) + function(1)) + donor_block);
    ASSERT_FALSE(r.stopped) << r.out;
    // Must be an ASSERT, since the next line reaches into the optional.
    ASSERT_TRUE(dd::para_doping_func.has_value());
    EXPECT_EQ(dd::para_doping_func->size(), 2u);
}

TEST_F(DopingInput, DirectionVectorsAreCheckedInOrder) {
    struct direction_case {
        std::string values;
        std::string first_line; // first line after the frame
        std::string shown;      // the line that shows the input
    };
    // "1 1 0" and "0 1 1" hold allowed values but sum to 2, "0 0 2" has a value other than 0 or 1,
    // and "1 0" is too short. "0 1 0" is a proper direction, but the device extends along 1 0 0,
    // so it fails at the comparison with the domain.
    const direction_case cases[] = {
        {"1 1 0", " Invalid input:", " Input I`ve found:            1           1           0"},
        {"0 1 1", " Invalid input:", " Input I`ve found:            0           1           1"},
        {"0 0 2", " Invalid input:", " Input I`ve found:            0           0           2"},
        {"1 0", " Wrong dimension for input array:", " Specified dimension is            2"},
        {"0 1 0", " Invalid input: Direction doesn´t belong to simulation domain",
         " Actual simulation orientation is:            1           0           0"},
    };
    for (const auto& c : cases) {
        // Position and parameters are valid, which leaves the direction as the one thing to
        // complain about.
        const auto r =
            read(doping_block(function(
                     1, "position = 5d0 base-function-1 = gauss-1d apply-function-1-along-dir = " + c.values +
                            " parameters-base-function-1 = 5d0 1d0 0.1d0 1d0")) +
                 donor_block);
        ASSERT_TRUE(r.stopped) << c.values;
        EXPECT_TRUE(contains(r.out, doping_data_frame + padded(c.first_line) + "\n")) << r.out;
        EXPECT_TRUE(has_line(r.out, c.shown)) << r.out;
        // The message about the simulation domain is left out of this check, because it isn't
        // required to name the last keyword.
        EXPECT_TRUE(has_line(r.out, " Last keyword  : $doping-function") || c.values == "0 1 0") << r.out;
    }
    // Message 2 (a value other than 0 or 1) and 3 (not summing to 1) end differently from 1.
    const auto two =
        read(doping_block(
                 function(1, "position = 5d0 base-function-1 = gauss-1d apply-function-1-along-dir = 0 0 2 "
                             "parameters-base-function-1 = 5d0 1d0 0.1d0 1d0")) +
             donor_block);
    EXPECT_TRUE(has_line(two.out, padded(" Valid input is 0 0 1 and permutations of these 3 numbers.")))
        << two.out;
}

TEST_F(DopingInput, DopingSweepEndsAtANonNegativeConcentration) {
    // Ends with an open "=", so that each case appends its number of steps.
    const std::string sweep =
        "doping-sweep-active = yes doping-sweep-step-size = -0.25d0 doping-sweep-number-of-steps = ";
    {
        // Starting from 1, four steps of -0.25 end at exactly 0, which is still allowed. The fifth
        // step in the next block would reach -0.25, and the message shows that value as x_final.
        const auto r = read(doping_block(function(1, sweep + "4")) + donor_block);
        ASSERT_FALSE(r.stopped) << r.out;
        EXPECT_TRUE(dd::dopingsweepl);
        EXPECT_EQ(dd::dopingsweepnumberofsteps, 4);
        EXPECT_DOUBLE_EQ(dd::dopingsweepconcstep, -0.25);
    }
    {
        const auto r = read(doping_block(function(1, sweep + "5")) + donor_block);
        ASSERT_TRUE(r.stopped);
        EXPECT_TRUE(has_line(r.out, padded(" concentration which does not make sense."))) << r.out;
        EXPECT_TRUE(has_line(r.out, " x_final =  -0.25000000000000000")) << r.out;
    }
    {
        // Each sweep is valid by itself, 1 - 2 * 0.25 = 0.5, so the stop is due to there being two
        // of them.
        const auto r = read(doping_block(function(1, sweep + "2") + function(2, sweep + "2")) + donor_block);
        ASSERT_TRUE(r.stopped);
        EXPECT_TRUE(contains(r.out, doping_data_frame +
                                        padded(" Only one doping 'function-number' can have") + "\n" +
                                        padded(" 'doping-sweep-active = yes' at present.") + "\n"))
            << r.out;
    }
}

TEST_F(DopingInput, ImpurityNumbersMustStartAtOneAndBeDense) {
    const std::string levels = " number-of-energy-levels = 1 energy-levels-relative = 0.005d0"
                               " degeneracy-of-energy-levels = 2\n";
    {
        const auto r = read(
            doping_block(function(1)) + "$impurity-parameters impurity-number = 1 impurity-type = n-type" +
            levels + " impurity-number = 3 impurity-type = p-type" + levels + "$end_impurity-parameters\n");
        ASSERT_TRUE(r.stopped);
        EXPECT_TRUE(
            contains(r.out, impurity_frame +
                                padded(" Impurity numbering not dense. I`ve found input as follows:") + "\n"))
            << r.out;
        // One flag for each number from 1 to the largest, 3. The F in second place says that
        // impurity 2 is absent.
        EXPECT_TRUE(has_line(r.out, " I have:  T F T")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Largest impurity number = 3, but only 2 impurity entries.")) << r.out;
    }
    {
        // A number far past the entries: no flag per number up to it (a
        // 200 MB line, 9 GB of tables), the entry that names it instead.
        const auto r = read(doping_block(function(1)) +
                            "$impurity-parameters impurity-number = 1 impurity-type = n-type" + levels +
                            " impurity-number = 100000000 impurity-type = p-type" + levels +
                            "$end_impurity-parameters\n");
        ASSERT_TRUE(r.stopped);
        EXPECT_TRUE(contains(
            r.out, padded(" Position of >FALSE< refers to impurity number.") + "\n" +
                       " Largest impurity number = 100000000, but only 2 impurity entries.\n" +
                       " Keyword         = $impurity-parameters\n" + " Specifier       = impurity-number\n"))
            << r.out;
        // With the flag list left out, the size limit checks that nothing else in the output grows
        // with the impurity number.
        EXPECT_FALSE(contains(r.out, "I have:"));
        EXPECT_LT(r.out.size(), 4000u);
    }
    {
        // Doping functions without any impurity input: the smallest number reads as 0.
        const auto r = read(doping_block(function(1)));
        // The doping function refers to an impurity, so a missing "$impurity-parameters" block
        // stops instead of counting as zero impurities.
        ASSERT_TRUE(r.stopped);
        EXPECT_TRUE(has_line(r.out, " number must be >one<, however I found            0")) << r.out;
    }
    {
        // No doping functions: nothing of the database is needed, no impurity is read.
        database = without_block(database, "$known-doping-functions");
        const auto r = read(donor_block);
        ASSERT_FALSE(r.stopped) << r.out;
        ASSERT_TRUE(dd::para_doping_func.has_value());
        EXPECT_TRUE(dd::para_doping_func->empty());
        EXPECT_EQ(sq3::mod_imp_inquiry_funcs::number_of_impurities(), 0);
    }
}

TEST_F(DopingInput, ImpuritiesAreReadAndServedByNumber) {
    const auto r =
        read(doping_block(function(1) + function(2, "", 2) + function(3, "", 3)) +
             "$impurity-parameters\n"
             " impurity-number = 2 impurity-type = p-type number-of-energy-levels = 2\n"
             "  energy-levels-relative = 0.026d0 0.1d0 degeneracy-of-energy-levels = 4 2\n"
             " impurity-number = 1 impurity-name = Si impurity-type = n-type number-of-energy-levels = 1\n"
             "  energy-levels-relative = 0.005d0 degeneracy-of-energy-levels = 2\n"
             " impurity-number = 3 impurity-type = trap number-of-energy-levels = 1\n"
             "  energy-levels-relative = 0.5d0 degeneracy-of-energy-levels = 1\n"
             "  transition-times-cb-to-levels = 1d0 transition-times-levels-to-vb = 2d0\n"
             "$end_impurity-parameters\n");
    ASSERT_FALSE(r.stopped) << r.out;
    namespace q = sq3::mod_imp_inquiry_funcs;
    // An ASSERT, because a number without a record makes the inquiries below stop instead of
    // return.
    ASSERT_EQ(q::number_of_impurities(), 3);
    EXPECT_EQ(q::impurity_type_number(1), 1);
    EXPECT_EQ(q::impurity_type_number(2), 2);
    EXPECT_EQ(q::impurity_type_number(3), 3);
    EXPECT_EQ(q::impurity_name(1), "Si");
    EXPECT_EQ(q::impurity_name(2), "unknown");
    EXPECT_EQ(q::impurity_levels(2), (std::vector<double>{0.026, 0.1}));
    EXPECT_EQ(q::impurity_degeneracies(2), (std::vector<int>{4, 2}));
    // Transition times that weren't given come back as a null pointer, so callers have to test
    // before they read through it. Impurity 3 did give them.
    EXPECT_EQ(q::impurity_cb_to_st_times(1), nullptr);
    ASSERT_NE(q::impurity_st_to_vb_times(3), nullptr);

    // A number outside the records prints the inquiry message and stops.
    for (int n : {0, 4}) {
        // 0 and 4 are the nearest numbers outside 1 to 3. An inquiry with such a number stops, so
        // it runs in run_captured, which hands back status and output for the checks.
        const auto bad = test_support::run_captured([n] { q::impurity_type_number(n); });
        EXPECT_EQ(bad.status, 1) << n;
        EXPECT_TRUE(contains(bad.out, " Illegal call to a impurity inquiry function that\n")) << bad.out;
        EXPECT_TRUE(has_line(bad.out, free_line("This Error Call was due to impurity number ", n)))
            << bad.out;
    }
}

// The trap is complete except for its two transition times. Impurity 3 of the test above is the
// same kind of entry with both times and is accepted.
TEST_F(DopingInput, TrapsInUseNeedTransitionTimes) {
    const auto r =
        read(doping_block(function(1)) +
             "$impurity-parameters impurity-number = 1 impurity-type = trap number-of-energy-levels = 1\n"
             " energy-levels-relative = 0.5d0 degeneracy-of-energy-levels = 1 $end_impurity-parameters\n");
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, impurity_frame +
                                    sq3::fortran_format::free_format({"Impurity number ", 1, " is a trap."}) +
                                    "\n"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, padded(" levels to the valence band."))) << r.out;
}

TEST_F(DopingInput, EachBadEntryStopsWithItsMessage) {
    struct bad_entry {
        std::string entry;       // the specifiers of the one entry
        // Points to one of the frame constants above, so a row also states which of the two
        // routines has to report the entry.
        const std::string* head; // the frame of the routine that reports it
        std::string first;       // the first line after the frame
        std::string also;        // a further line of the message ("" for none)
    };
    auto free = [](std::initializer_list<sq3::out::item> items) {
        return sq3::fortran_format::free_format(items);
    };
    // A valid start of a gauss entry with the parameters left open; the rows add one bad list
    // each: too small a width, a third value above the fourth, or three numbers instead of four.
    const std::string gauss = "position = 5d0 base-function-1 = gauss-1d apply-function-1-along-dir = 1 0 0 ";
    // Some rows sit right beside an accepted input. The region "5d0 5d0" has two numbers but no
    // extent, and material 3 is one more than the device has. A missing concentration stops both
    // without "read-in-doping-file" and with it set to "no"; the next test leaves the
    // concentration out with "Yes" and a file name, and passes.
    const bad_entry cases[] = {
        {function(1, "base-function-1 = gauss apply-function-1-along-dir = 1 0 0"), &doping_info_frame,
         " Function name gauss not known by data base!", ""},
        {function(1,
                  "position = 5d0 base-function-1 = gauss-1d parameters-base-function-1 = 5d0 1d0 0d0 1d0"),
         &doping_info_frame, padded(" Missing input:"),
         padded(" I have to know the direction to which I should apply")},
        {function(1, "base-function-1 = gauss-1d apply-function-1-along-dir = 1 0 0"), &doping_info_frame,
         padded(" Missing input:"), padded(" Some parameters are sometimes a good idea for")},
        {function(1, "only-region = 5d0 5d0"), &doping_data_frame,
         padded(" Unexpected values for input array:"), free({"Input found: ", 5.0, 5.0})},
        {function(1, "only-region = 0d0"), &doping_data_frame, padded(" Wrong dimension for input array:"),
         free({"Actually I`m waiting for ", 2, " numbers."})},
        {function(1, "exclude-materials = 3"), &doping_data_frame,
         padded(" Inconsistent values for input array:"), free({"Wrong material number: ", 3})},
        {function(1, "position = 1d0 2d0"), &doping_data_frame, padded(" Wrong dimension for input array:"),
         free({"Specified dimension is ", 2})},
        {function(1, "base-function-1 = gauss-1d apply-function-1-along-dir = 1 0 0 "
                     "parameters-base-function-1 = 5d0 1d0 0d0 1d0"),
         &doping_data_frame, padded(" Missing input for:"), free({"Actual doping function number = ", 1})},
        {function(1, gauss + "parameters-base-function-1 = 5d0 0.1d0 0d0 1d0"), &doping_data_frame,
         free({"A gauss width of ", 0.1, " seems to be pretty small to me"}), ""},
        {function(1, gauss + "parameters-base-function-1 = 5d0 1d0 2d0 1d0"), &doping_data_frame,
         padded(" Unexpected parameters for base doping function gauss-1d. The"), ""},
        {function(1, gauss + "parameters-base-function-1 = 5d0 1d0 0d0"), &doping_data_frame,
         padded(" Give me exactly as many numbers as I want: For the doping"),
         free({"base function no. ", 2, " - thats >gauss-1d< I expect four"})},
        {function(1, "position = 5d0 base-function-1 = linear apply-function-1-along-dir = 1 0 0 "
                     "parameters-base-function-1 = 0d0 10d0 -1d0 1d0"),
         &doping_data_frame, free({"A doping concentration of ", -1.0, 1.0}), padded(" and 4th parameter.")},
        {" doping-function-number = 1 impurity-number = 1 doping-concentration = -1d0\n", &doping_data_frame,
         free({"A doping concentration of ", -1.0}), ""},
        {" doping-function-number = 1 impurity-number = 1 read-in-doping-file = no\n", &doping_data_frame,
         padded(" If you don´t specify a doping concentration, you have to"), ""},
        {" doping-function-number = 1 impurity-number = 1\n", &doping_data_frame,
         padded(" If you don´t specify a doping concentration, you have to"), ""},
        {function(1, "read-in-doping-file = maybe"), &doping_data_frame,
         padded(" Input flag for `read-in-doping-file` must be either `yes`"), ""},
        {function(1, "read-in-doping-file = yes"), &doping_data_frame,
         padded(" As you set the flag 'read-in-doping-file' to 'yes', you must"), ""},
        {function(1, "doping-sweep-active = yes doping-sweep-number-of-steps = 2"), &doping_data_frame,
         padded(" Entry for 'doping-sweep-step-size' must be present if"), ""},
        {function(1,
                  "doping-sweep-active = yes doping-sweep-step-size = 1d0 doping-sweep-number-of-steps = -1"),
         &doping_data_frame, padded(" Entry for 'doping-sweep-number-of-steps' must not be negative."), ""},
    };
    for (const auto& c : cases) {
        const auto r = read(doping_block(c.entry) + donor_block);
        ASSERT_TRUE(r.stopped) << c.entry;
        EXPECT_TRUE(contains(r.out, *c.head + c.first + "\n")) << c.entry << "\n" << r.out;
        // Rows without a further line skip the check, since looking for an empty line would say
        // nothing about the message.
        if (!c.also.empty()) {
            EXPECT_TRUE(has_line(r.out, c.also)) << c.entry << "\n" << r.out;
        }
    }
}

TEST_F(DopingInput, AcceptedEntriesFileWithoutConcentrationAndLinearWarnings) {
    const auto r =
        read(doping_block(" doping-function-number = 1 impurity-number = 1 read-in-doping-file = Yes"
                          " doping-filename = profile.dat\n" +
                          function(2, "read-in-doping-file = NO") +
                          function(3, "position = 0d0 base-function-1 = linear "
                                      "apply-function-1-along-dir = 1 0 0 "
                                      "parameters-base-function-1 = 5d0 5d0 1d0 1d0")) +
             donor_block);
    ASSERT_FALSE(r.stopped) << r.out;
    // Counts the functions that read a file, one of three. doping_file_infov has its places by
    // function number, less one, and not by file, so place 1 exists for function 2 with its flag
    // off.
    EXPECT_EQ(sq3::mod_doping_file::num_of_dopingfiles, 1);
    EXPECT_TRUE(sq3::mod_doping_file::doping_file_infov[0].read_in_filel);
    EXPECT_EQ(sq3::mod_doping_file::doping_file_infov[0].filenamec, "profile.dat");
    EXPECT_FALSE(sq3::mod_doping_file::doping_file_infov[1].read_in_filel);
    // p3 = p4 and p1 >= p2 only warn.
    EXPECT_TRUE(contains(r.out, " You specified a 'linear' doping function. However, I think\n"
                                " that you specified a constant doping function instead.\n"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " the value of the 1st parameter.")) << r.out;
    // Directions without a base function are constant.
    EXPECT_EQ((*dd::para_doping_func)[0].base_functionv, (std::vector<int>{1}));
    // Index 2 is doping function 3. Its one direction has the database number of "linear", 5,
    // where the function without a base function got 1.
    EXPECT_EQ((*dd::para_doping_func)[2].base_functionv, (std::vector<int>{5}));
}

TEST_F(DopingInput, DatabaseNumbersOfTheBaseFunctionsAreChecked) {
    // Exchanges the names of functions 2 and 3. Each search text includes the number, so the
    // second replacement can't hit the row the first one has just renamed.
    database = replaced(database, "doping-function-number = 2   doping-function-name = gauss-1d",
                        "doping-function-number = 2   doping-function-name = step-1d");
    database = replaced(database, "doping-function-number = 3   doping-function-name = step-1d",
                        "doping-function-number = 3   doping-function-name = gauss-1d");
    struct swapped {
        std::string name;
        std::string line;
    };
    // Asking for gauss-1d now finds number 3 in the database, while the reader takes 3 to be
    // step-1d. The message names the function the reader connects with the number, so each row
    // expects the other name.
    const swapped cases[] = {
        {"gauss-1d", sq3::fortran_format::free_format({">step-1d<  corresponding to function number ", 3})},
        {"step-1d", sq3::fortran_format::free_format({">gauss-1d<  corresponding to function number ", 2})},
    };
    for (const auto& c : cases) {
        const auto r = read(doping_block(function(1, "position = 5d0 base-function-1 = " + c.name +
                                                         " apply-function-1-along-dir = 1 0 0 "
                                                         "parameters-base-function-1 = 5d0 1d0 0.5d0 1d0")) +
                            donor_block);
        ASSERT_TRUE(r.stopped) << c.name;
        EXPECT_TRUE(contains(r.out, doping_data_frame +
                                        padded(" Internal error. Settings for base function number and the") +
                                        "\n"))
            << r.out;
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
    }
    // Numbers with a gap, and a name given twice.
    const std::string shipped = database;
    struct corrupted {
        std::string from, to, line;
    };
    // Changing 5 to 6 leaves a gap, changing it to 1 makes a duplicate, and the third row gives
    // the name "constant" to two numbers.
    const corrupted broken[] = {
        {"doping-function-number = 5", "doping-function-number = 6",
         padded(" Function numbers in the data base must be numbered dense,")},
        {"doping-function-number = 5", "doping-function-number = 1",
         padded(" Function numbers in the data base must be numbered dense,")},
        {"doping-function-name = linear", "doping-function-name = constant",
         sq3::fortran_format::free_format({"by function name ", "constant"})},
    };
    for (const auto& c : broken) {
        // Starts from the kept text for each row, so the damage of one doesn't carry over to the
        // next. The kept text still has the two names exchanged; function(1) names no base
        // function, so these rows don't meet that.
        database = replaced(shipped, c.from, c.to);
        const auto r = read(doping_block(function(1)) + donor_block);
        ASSERT_TRUE(r.stopped) << c.to;
        EXPECT_TRUE(
            contains(r.out, doping_info_frame + padded(" Obviously, you have corrupted your data base.")))
            << r.out;
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
    }
    database = shipped;
    // A database without the block: the first doping function stops.
    database = without_block(database, "$known-doping-functions");
    // The entry names no base function, yet it stops: even a plain constant doping needs the list
    // of known functions. The number 0 in the message is what the search has when there is no
    // list.
    const auto r = read(doping_block(function(1)) + donor_block);
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(contains(
        r.out, doping_info_frame +
                   sq3::fortran_format::free_format({"Couldn`t find function number ", 0, " in data base."}) +
                   "\n"))
        << r.out;
}

TEST_F(DopingInput, EachBadImpurityStopsWithItsMessage) {
    // Builds an impurity that is valid by default, with one energy level and one degeneracy, so a
    // row changes just the argument it wants to break.
    auto entry = [](int n, const std::string& type = "n-type", const std::string& levels = "0.005d0",
                    const std::string& more = "") {
        return " impurity-number = " + std::to_string(n) + " impurity-type = " + type +
               " number-of-energy-levels = 1 energy-levels-relative = " + levels +
               " degeneracy-of-energy-levels = 2 " + more + "\n";
    };
    auto block = [](const std::string& entries) {
        return "$impurity-parameters\n" + entries + "$end_impurity-parameters\n";
    };
    auto free = [](std::initializer_list<sq3::out::item> items) {
        return sq3::fortran_format::free_format(items);
    };
    struct bad_impurity {
        std::string functions, impurities, first;
    };
    // The rows with two energies or two transition times contradict the one level that entry
    // declares. The last two rows have a valid impurity 1, and the fault is in the doping
    // function, which refers to impurity 2 or 0, outside the range 1 to 1.
    const bad_impurity cases[] = {
        {function(1), block(entry(1) + entry(2) + entry(2)),
         free({"Impurity numbering not unique. Impurity number ", 2})},
        {function(1), block(entry(2) + entry(3)),
         padded(" Found unexpected input for impurity number. Minimum impurity")},
        {function(1), block(entry(1, "n-type", "0.005d0 0.01d0")), padded(" Inconsistent input:")},
        {function(1), block(entry(1, "n-type", "0.005d0", "transition-times-cb-to-levels = 1d0 2d0")),
         padded(" Inconsistent input:")},
        {function(1), block(entry(1, "donor")), padded(" Don`t know what you mean with input:")},
        {function(1, "", 2), block(entry(1)), padded(" Inconsistent input:")},
        {function(1, "", 0), block(entry(1)), padded(" Inconsistent input:")},
    };
    for (const auto& c : cases) {
        const auto r = read(doping_block(c.functions) + c.impurities);
        ASSERT_TRUE(r.stopped) << c.impurities;
        EXPECT_TRUE(contains(r.out, impurity_frame + c.first + "\n")) << c.impurities << "\n" << r.out;
    }
    // A database with a fourth impurity type stops after everything else was accepted.
    database = replaced(database, "$end_known-impurity-types",
                        " impurity-type-name = deep   impurity-type-number = 4\n$end_known-impurity-types");
    // The entry is the plain valid one, so the stop comes from the additional type in the database
    // alone, even though no impurity uses it.
    const auto r = read(doping_block(function(1)) + block(entry(1)));
    ASSERT_TRUE(r.stopped);
    EXPECT_TRUE(contains(r.out, impurity_frame + padded(" Paranoia test incomplete:") + "\n")) << r.out;
    // The record can be read in spite of the stop, which shows that it was stored before the check
    // of the types ran.
    EXPECT_EQ(sq3::mod_imp_inquiry_funcs::impurity_type_number(1), 1);
}
