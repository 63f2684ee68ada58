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

class DopingInput : public GeometryTest {
  protected:
    // Parses the device with `blocks` appended and runs the geometry readers,
    // then the doping and the impurity reader.
    outcome read(const std::string& blocks, bool impurities = true) {
        reset_state();
        domain_boundaries.clear();
        region_numbers.clear();
        region_priorities.clear();
        cluster_numbers.clear();
        region_planes.clear();
        write("keywords.in",
              geometry_keywords() + "\n" + keyword_blocks("$doping-function", "$impurity-parameters"));
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("database.in", database);
        device d;
        d.extra = blocks;
        write("test.in", d.text());
        outcome r;
        sq3::out::capture cap;
        try {
            sq3::read_and_analyze_input("test.in", true, false);
            sq3::d_read_and_analyze_input("database.in", true);
            run_stages(stage::materials);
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
    return " doping-function-number = " + std::to_string(number) +
           " impurity-number = " + std::to_string(impurity) + " doping-concentration = 1d0 " + more + "\n";
}
std::string doping_block(const std::string& entries) {
    return "$doping-function\n" + entries + "$end_doping-function\n";
}
const std::string donor_block = "$impurity-parameters impurity-number = 1 impurity-type = n-type\n"
                                " number-of-energy-levels = 1 energy-levels-relative = 0.005d0\n"
                                " degeneracy-of-energy-levels = 2 $end_impurity-parameters\n";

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
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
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
    ASSERT_TRUE(dd::para_doping_func.has_value());
    EXPECT_EQ(dd::para_doping_func->size(), 2u);
}

TEST_F(DopingInput, DirectionVectorsAreCheckedInOrder) {
    struct direction_case {
        std::string values;
        std::string first_line; // first line after the frame
        std::string shown;      // the line that shows the input
    };
    const direction_case cases[] = {
        {"1 1 0", " Invalid input:", " Input I`ve found:            1           1           0"},
        {"0 1 1", " Invalid input:", " Input I`ve found:            0           1           1"},
        {"0 0 2", " Invalid input:", " Input I`ve found:            0           0           2"},
        {"1 0", " Wrong dimension for input array:", " Specified dimension is            2"},
        {"0 1 0", " Invalid input: Direction doesn´t belong to simulation domain",
         " Actual simulation orientation is:            1           0           0"},
    };
    for (const auto& c : cases) {
        const auto r =
            read(doping_block(function(
                     1, "position = 5d0 base-function-1 = gauss-1d apply-function-1-along-dir = " + c.values +
                            " parameters-base-function-1 = 5d0 1d0 0.1d0 1d0")) +
                 donor_block);
        ASSERT_TRUE(r.stopped) << c.values;
        EXPECT_TRUE(contains(r.out, doping_data_frame + padded(c.first_line) + "\n")) << r.out;
        EXPECT_TRUE(has_line(r.out, c.shown)) << r.out;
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
    const std::string sweep =
        "doping-sweep-active = yes doping-sweep-step-size = -0.25d0 doping-sweep-number-of-steps = ";
    {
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
        EXPECT_TRUE(has_line(r.out, " I have:  T F T")) << r.out;
    }
    {
        // Doping functions without any impurity input: the smallest number reads as 0.
        const auto r = read(doping_block(function(1)));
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
    ASSERT_EQ(q::number_of_impurities(), 3);
    EXPECT_EQ(q::impurity_type_number(1), 1);
    EXPECT_EQ(q::impurity_type_number(2), 2);
    EXPECT_EQ(q::impurity_type_number(3), 3);
    EXPECT_EQ(q::impurity_name(1), "Si");
    EXPECT_EQ(q::impurity_name(2), "unknown");
    EXPECT_EQ(q::impurity_levels(2), (std::vector<double>{0.026, 0.1}));
    EXPECT_EQ(q::impurity_degeneracies(2), (std::vector<int>{4, 2}));
    EXPECT_EQ(q::impurity_cb_to_st_times(1), nullptr);
    ASSERT_NE(q::impurity_st_to_vb_times(3), nullptr);

    // A number outside the records prints the inquiry message and stops.
    for (int n : {0, 4}) {
        const auto bad = test_support::run_captured([n] { q::impurity_type_number(n); });
        EXPECT_EQ(bad.status, 1) << n;
        EXPECT_TRUE(contains(bad.out, " Illegal call to a impurity inquiry function that\n")) << bad.out;
        EXPECT_TRUE(has_line(bad.out, free_line("This Error Call was due to impurity number ", n)))
            << bad.out;
    }
}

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
