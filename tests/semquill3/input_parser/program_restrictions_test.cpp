// The database limits of "$program_restrictions": each must be given in
// exactly one entry, the reader that relies on it names keyword, specifier
// and line when it is not, and a limit read once is kept for the run.
#include "database_fixture.hpp"

#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/program_restrictions.hpp"
#include "sq3_geometry_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace pr = sq3::program_restrictions;

const std::string end_line = "$end_program_restrictions";

// The shipped database with a second restrictions entry giving `extra`, and
// the database line of that entry.
std::pair<std::string, int> with_second_entry(const std::string& database, const std::string& extra) {
    const auto at = database.find(end_line);
    const int line = 1 + static_cast<int>(std::count(database.begin(), database.begin() + at, '\n'));
    // The temperature limit and `extra` share one line, so one line number holds for both. With an
    // empty `extra` the entry still repeats the temperature limit, which the last test below
    // relies on.
    return {replaced(database, end_line, " lowest-temperature-allowed = 1.0d0 " + extra + "\n" + end_line),
            line};
}

// An integer as a free-format line shows it after a text.
std::string number(int n) {
    // A separating blank and then a field of 11 characters: 2 gives eleven blanks and the digit,
    // -1 gives ten blanks and the two characters.
    return " " + sq3::fortran_format::format_i(n, 11);
}

} // namespace

// Each case spoils one limit of the shipped database, by repeating it or by deleting its line, and
// runs a plain device up to the stage that reads this limit. The loop overwrites the fixture's
// `database`, so the shipped text is kept in `d` for the next case.
TEST_F(GeometryTest, RestrictionsGivenTwiceOrNotAtAll) {
    const std::string d = database;
    const std::string gap = "of the program before you've learned whats going on in it";
    struct limit_case {
        const char* what;
        std::string extra;   // given again in a second entry; empty: `removed` is taken out
        std::string removed; // the shipped line of the limit
        stage last;
        std::vector<std::string> frame; // without the closing line of the last value's line number
        int line = 0;                   // -1: the line the closing line names is -1
    };
    // The texts are written out one by one because they differ in wording and even punctuation
    // from limit to limit. A repeated limit leaves `line` at 0 until the loop fills it in; a
    // deleted one has no entry to point to, so its report is expected to name line -1.
    const std::vector<limit_case> cases = {
        {"minimum dimension twice",
         "min_dimension_domain = 1",
         "",
         stage::domain,
         {" Oh no - you`re starting to damage your data base",
          " I`ve found            2  entries for the minimum dimension",
          " of the simulation domain. Better you don`t touch this part", " " + gap,
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is:  min_dimension_domain"}},
        {"maximum dimension twice",
         "max_dimension_domain = 3",
         "",
         stage::domain,
         {" Oh no - you`re starting to damage your data base!",
          " I`ve found            2  entries for the maximum dimension",
          " of the simulation domain. Better you don`t touch this part", " " + gap,
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: max_dimension_domain"}},
        {"smallest grid factor twice",
         "minimum-grid-factor = 1.0d-2",
         "",
         stage::grid,
         {" Oh no - you`re starting to damage your data base",
          " I`ve found            2  entries for the smallest grid factor",
          " which I can handle. Better you don`t touch this part of the",
          " program before you've learned whats going on in it",
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: minimum-grid-factor"}},
        {"largest grid factor missing",
         "",
         " maximum-grid-factor               = 1.0d2\n",
         stage::grid,
         {" Oh no - you`re starting to damage your data base", " I`ve found            0",
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: maximum-grid-factor"},
         -1},
        {"delta twice",
         "delta-to-treat-grid-factor-as-one = 1.0d-6",
         "",
         stage::grid,
         {" Oh no - you`re starting to damage your data base",
          " I`ve found            2  entries although exactly one",
          " is expected. Better you don`t touch this part of the",
          " program before you've learned whats going on in it",
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: delta-to-treat-grid-factor-as-one"}},
        {"number of grid points twice",
         "maximum-number-of-grid-points = 10",
         "",
         stage::grid,
         {" Oh no - you`re starting to damage your data base",
          " I`ve found            2  entries for a quantity which should be",
          " uniquely defined. Better you don`t touch this part of the",
          " program before you've learned whats going on in it.",
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: maximum-number-of-grid-points"}},
        {"largest grid width missing",
         "",
         " maximum-grid-width                = 1.0d4\n",
         stage::grid,
         {" Oh no - you`re starting to damage your data base",
          " I`ve found            0  entries for a quantity which should be",
          " uniquely defined. Better you don`t touch this part of the",
          " program before you've learned whats going on in it.",
          " Corresponding keyword is  : $program_restrictions",
          " Corresponding specifier is: maximum-grid-width"},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Limits already read are kept, so without a fresh start a case could run on values taken
        // from the database of the case before.
        reset_all();
        int line = c.line;
        if (c.extra.empty()) {
            database = replaced(d, c.removed, "");
        } else {
            std::tie(database, line) = with_second_entry(d, c.extra);
        }
        const outcome r = run(device{}.text(), c.last);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.stop, "");
        std::vector<std::string> expected = c.frame;
        expected.push_back(" Last input found in line number = " + number(line));
        // The comparison counts back from the end of the output, so messages of earlier steps do
        // not matter, but the report has to be the last thing printed.
        EXPECT_EQ(tail(r.out, expected.size()), expected) << r.out;
    }
}

TEST_F(GeometryTest, RestrictionsAreReadOncePerRun) {
    // The first reading is kept: a database read later changes nothing until
    // the limits are forgotten.
    ASSERT_FALSE(run(device{}.text(), stage::domain).stopped);
    EXPECT_EQ(pr::max_dimension_domain().value, 3);
    EXPECT_EQ(pr::minimum_grid_factor().value, 1.0e-2);
    const int line = pr::max_dimension_domain().line;
    EXPECT_GT(line, 0);

    // Both replacements keep the number of lines, so the limit must be found on the same line
    // again after the reset below.
    write("database.in", replaced(replaced(database, "max_dimension_domain = 3", "max_dimension_domain = 2"),
                                  "1.0d-2", "2.0d-2"));
    // Only the parsed input is emptied here; the limits are left alone, as their survival is what
    // the test checks.
    sq3::d_common_queues::keywords = {};
    sq3::d_common_queues::collected_input = {};
    sq3::d_common_nodes::position = {};
    {
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("database.in", true);
    }
    EXPECT_EQ(pr::max_dimension_domain().value, 3);
    EXPECT_EQ(pr::minimum_grid_factor().value, 1.0e-2);

    // From here the next call for a limit has to look it up in the parsed database again, which
    // gives the new values without another run.
    pr::reset();
    EXPECT_EQ(pr::max_dimension_domain().value, 2);
    EXPECT_EQ(pr::max_dimension_domain().line, line);
    EXPECT_EQ(pr::minimum_grid_factor().value, 2.0e-2);
}

// GoogleTest allows one fixture class per suite name, and the tests above are built on another
// one, so this derived class gives the temperature check a suite of its own.
class LowestTemperatureTest : public DatabaseTest {};

TEST_F(LowestTemperatureTest, GivenInExactlyOneEntry) {
    const std::string frame = "!-------------------------------------------------------------------------!\n"
                              "!------ ERROR in subroutine read_global_parameters.    -------------------!\n"
                              "!-------------------------------------------------------------------------!\n";
    // The names are printed in fields of 89 characters filled up with blanks, so the expected text
    // needs the trailing blanks too. resize would cut a longer name; both names used here are
    // shorter.
    const auto field = [](std::string s) {
        s.resize(89, ' ');
        return s;
    };
    const std::string names = " Keyword   = " + field("$program_restrictions") +
                              "\n Specifier = " + field("lowest-temperature-allowed") + "\n";
    const auto [db, line] = with_second_entry(shipped_data_file("database.in"), "");
    read_input("$global-parameters lattice-temperature = 300.0d0 $end_global-parameters\n");
    read_shipped_db(&db);
    const auto r = test_support::run_captured([] { sq3::read_global_parameters(); });
    EXPECT_TRUE(r.stopped());
    // Here the complete output is compared, not just its end, and the line number stands without
    // padding, unlike in the reports above.
    EXPECT_EQ(r.out, frame + " Entries in database are not unique!\n" + names +
                         " Last entry was found in line no. " + std::to_string(line) + " of database.\n");

    // With one entry the limit and its line are kept for the report of a
    // temperature below it.
    reset_all();
    read_input("$global-parameters lattice-temperature = 300.0d0 $end_global-parameters\n");
    read_shipped_db();
    EXPECT_FALSE(test_support::run_captured([] { sq3::read_global_parameters(); }).stopped());
    EXPECT_EQ(pr::lowest_temperature_allowed().value, 1.0);
    const std::string shipped = shipped_data_file("database.in");
    // The expected line is that of the first mention of the name, which holds as long as the
    // database does not mention it before the entry itself.
    const auto at = shipped.find("lowest-temperature-allowed");
    EXPECT_EQ(pr::lowest_temperature_allowed().line,
              1 + static_cast<int>(std::count(shipped.begin(), shipped.begin() + at, '\n')));
}
