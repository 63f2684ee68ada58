// The special-function tables of the NEGF scattering: the fixed-width field
// reader, the three loaders on the shipped tables and on small hand-made
// files, and the generator tool that wrote the shipped tables.
#include "common/fortran_format.hpp"
#include "common/run_state.hpp"
#include "green/global_variables.hpp"
#include "green/occupation_functions.hpp"
#include "green/special_function_tables.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace sft = sq3::special_function_tables;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;

namespace {

// The slash at the end is needed, because file names are appended directly, both here and by the
// loaders.
const std::string shipped = std::string(SEMQUILL_DATA_DIR) + "/semquill3/input_files/NEGF/";

// The value at the last table argument at or below x, as the consumers look it up.
double look_up(const sq3::negf_array<double, 2>& t, double x) {
    // Column 1 holds the arguments and column 2 the values. The value is taken from the row found,
    // without interpolation, so an argument that lies on the grid returns the very number in the
    // file.
    std::vector<double> xs;
    for (int i = 1; i <= t.extent(1); ++i)
        xs.push_back(t(i, 1));
    return t(sq3::functions::locate(xs, x), 2);
}

// Line i holds i * step in a field of 12 characters with 6 decimals, so a value read back tells
// which line it came from. With a positive step the numbers rise, which also makes the text a
// valid abscissa file.
std::string numbered_lines(int n, double step) {
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += sq3::fortran_format::format_e(i * step, 12, 6) + "\n";
    return s;
}

class Tables : public ::testing::Test {
  protected:
    std::filesystem::path dir = test_support::fresh_dir("special_function_tables");
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override {
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
    void write(const std::string& name, const std::string& text) {
        test_support::write_file(dir / name, text);
    }
    // Called by the tests that write their own tables; the loaders then look in the scratch folder
    // instead of the shipped one.
    void use_scratch() { gv::negfinputdirectoryc = dir.string() + "/"; }
};

TEST(TableField, ReadsTheFirstFieldOfALine) {
    // An empty value means that the reader must reject the field, which differs from a blank
    // field: that reads as 0.
    struct row {
        const char* line;
        int width, decimals;
        std::optional<double> value;
    };
    // The rules are those of Fortran input. A written decimal point wins over the decimals
    // argument; without one the last 6 digits are the fraction, so 1500000 gives 1.5 and 15E1
    // gives 0.000015 * 10 = 1.5e-4. Blanks inside the field are skipped, the exponent letter may
    // be D, and it may be left out before a signed exponent.
    const row rows[] = {
        {"0.250000E+01 and further text", 12, 6, 2.5},
        {"1.5", 12, 6, 1.5},
        {"0.15D+01", 12, 6, 1.5},
        {"0.15d+01", 12, 6, 1.5},
        {"0.15+01", 12, 6, 1.5},
        {"1500000", 12, 6, 1.5},
        {"15E1", 12, 6, 1.5e-4},
        {" 1 . 5 ", 12, 6, 1.5},
        {"", 12, 6, 0.0},
        {"            99", 12, 6, 0.0}, // the digits lie beyond the field
        {"-.268032E+00", 12, 6, -0.268032},
        {"-0.26803248E+00", 15, 12, -0.26803248},
        {"1500000000000", 15, 12, 1.5},
        {"abc", 12, 6, std::nullopt},
        {"1.5E", 12, 6, std::nullopt},
        {"1.5E+0x", 12, 6, std::nullopt},
        {"1..5", 12, 6, std::nullopt},
        {"-", 12, 6, std::nullopt},
        {"E+01", 12, 6, std::nullopt},
    };
    for (const row& r : rows) {
        const std::optional<double> v = sft::read_real_field(r.line, r.width, r.decimals);
        // Ends the test on a mismatch, so that below this line a value in v implies one in the row
        // and both can be dereferenced.
        ASSERT_EQ(v.has_value(), r.value.has_value()) << '"' << r.line << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *r.value) << '"' << r.line << '"';
        }
    }
}

TEST_F(Tables, ShippedTablesLoadOnceAndGiveTheirFunctions) {
    gv::negfinputdirectoryc = shipped;
    const auto first = run_captured([] { sft::read_bessel(); });
    ASSERT_FALSE(first.stopped()) << first.out;
    EXPECT_TRUE(contains(first.out, "I have found all Bessel function files:")) << first.out;
    EXPECT_TRUE(contains(first.out, "  o " + shipped + "map.dat")) << first.out;
    EXPECT_TRUE(contains(first.out, "  o " + shipped + "BesselI.dat")) << first.out;
    EXPECT_TRUE(has_line(first.out, " with the length:       40001")) << first.out;
    ASSERT_EQ(gv::besselm.extent(1), 40001);
    // I_0(10) to the six digits of the file. The exact comparison holds because the look-up
    // returns the stored number itself.
    EXPECT_DOUBLE_EQ(look_up(gv::besselm, 10.0), 0.281572e4);
    EXPECT_DOUBLE_EQ(look_up(gv::besselm, 0.0), 1.0);

    // A second call (every later bias point) prints nothing and keeps the table.
    const auto second = run_captured([] { sft::read_bessel(); });
    EXPECT_TRUE(second.out.empty()) << second.out;
    EXPECT_EQ(gv::besselm.extent(1), 40001);

    // This table needs three files, the abscissas and the real and imaginary parts, while the
    // other two loaders need two.
    const auto elliptic = run_captured([] { sft::read_elliptic(); });
    ASSERT_FALSE(elliptic.stopped()) << elliptic.out;
    EXPECT_TRUE(contains(elliptic.out, "  o " + shipped + "aimag_elliptic.dat")) << elliptic.out;
    EXPECT_TRUE(has_line(elliptic.out, " with the length:       10001")) << elliptic.out;
    // E(0.5) = 1.4674622; the table holds six digits.
    EXPECT_NEAR(look_up(gv::ellipticm, 0.5), 1.4674622, 1e-5);
    // E(0) = pi/2. The argument is the modulus k, not the parameter m = k^2: E at m = 0.5 would be
    // about 1.3506, not the 1.4674622 expected above.
    EXPECT_NEAR(look_up(gv::ellipticm, 0.0), std::numbers::pi / 2, 1e-5);

    const auto bessely = run_captured([] { sft::read_bessely(); });
    ASSERT_FALSE(bessely.stopped()) << bessely.out;
    EXPECT_TRUE(contains(bessely.out, "I have found all files required for Re(BesselY(I*x)):"))
        << bessely.out;
    EXPECT_TRUE(has_line(bessely.out, " with the length:       20000")) << bessely.out;
    // Re Y_0(i) = -(2/pi) K_0(1) = -0.26803248.
    EXPECT_NEAR(look_up(gv::besselym, 1.0), -0.26803248, 1e-8);
}

TEST_F(Tables, MissingFilesStopWithTheAdvice) {
    // Only the files in present are written, so each loader finds its set incomplete. DIR in the
    // expected lines stands for the scratch folder.
    struct row {
        std::vector<const char*> present;
        void (*loader)();
        std::vector<std::string> lines;
    };
    // The Bessel message must name both files although map.dat exists: it lists what the loader
    // needs, not just what is absent.
    const row rows[] = {
        {{"map.dat"},
         sft::read_bessel,
         {" I have not found the Bessel function files:", "   o DIR/map.dat", "   o DIR/BesselI.dat",
          " Please switch off interface roughness scattering",
          " in order to igore interface roughness scattering.",
          "    ==> interface-roughness-scattering = no"}},
        {{"elliptic_map.dat", "real_elliptic.dat"},
         sft::read_elliptic,
         {" I have not found the Elliptic function files:", "   o DIR/aimag_elliptic.dat",
          " in order to ignore interface roughness scattering."}},
        {{"real_BesselY.dat"},
         sft::read_bessely,
         {" I have not found all files required for Re(BesselY(I*x)):", "   o DIR/mapping_realBesselY.dat",
          " Please switch off electron-electron scattering", "    ==> electron-electron = no"}},
    };
    use_scratch();
    for (const row& r : rows) {
        // Empties the folder, so that files written for one row cannot complete the set of
        // another.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* name : r.present)
            write(name, numbered_lines(5, 0.1));
        const auto c = run_captured(r.loader);
        EXPECT_EQ(c.status, 1) << c.out;
        // Taken by value, because DIR is replaced in the copy. One replacement is enough here, as
        // no expected line names more than one path.
        for (std::string line : r.lines) {
            if (const auto p = line.find("DIR"); p != std::string::npos) line.replace(p, 3, dir.string());
            EXPECT_TRUE(has_line(c.out, line)) << line << "\n" << c.out;
        }
        EXPECT_FALSE(contains(c.out, "I have found")) << c.out;
    }
    // Checked after all three loaders have failed: none of them may leave a table behind that a
    // later call would take for a loaded one.
    EXPECT_FALSE(gv::besselm.allocated() || gv::ellipticm.allocated() || gv::besselym.allocated());
}

// The abscissa file sets the length: extra value lines are not read, a blank
// line counts as a row reading 0, and one line is too few to look anything up.
TEST_F(Tables, AbscissaFileSetsTheLength) {
    use_scratch();
    // The blank line and 999 numbers make 1000 rows: row 1 is 0, row 2 is 0.01 and row 1000 is
    // 9.99. Of the 1200 value lines the last 200 go unread, so row 1000 holds 1000.0.
    write("map.dat", "\n" + numbered_lines(999, 0.01));
    write("BesselI.dat", numbered_lines(1200, 1.0));
    const auto c = run_captured([] { sft::read_bessel(); });
    ASSERT_FALSE(c.stopped()) << c.out;
    EXPECT_TRUE(has_line(c.out, " with the length:        1000")) << c.out;
    ASSERT_EQ(gv::besselm.extent(1), 1000);
    EXPECT_EQ(gv::besselm(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(gv::besselm(2, 1), 0.01);
    EXPECT_DOUBLE_EQ(gv::besselm(1000, 2), 1000.0);

    // A table that is still allocated would make the next call return without reading, so it has
    // to go before the second file is tried.
    gv::besselm.deallocate();
    write("map.dat", "0.100000E+01\n");
    const auto one = run_captured([] { sft::read_bessel(); });
    // A map of one line is reported like a missing file, although both files exist.
    EXPECT_EQ(one.status, 1) << one.out;
    EXPECT_TRUE(contains(one.out, "I have not found the Bessel function files:")) << one.out;
    EXPECT_FALSE(gv::besselm.allocated());
}

// Bad contents stop naming the file, the line and the field, and leave no table.
TEST_F(Tables, BadContentsStopNamingFileLineAndField) {
    struct row {
        std::string map, values, aimag, message;
    };
    const std::string five = numbered_lines(5, 0.1);
    const row rows[] = {
        {five, numbered_lines(3, 1.0), five,
         "Error read_elliptic: file DIR/real_elliptic.dat, line 4: the file ends here; it needs as many "
         "lines as "
         "DIR/elliptic_map.dat (5)."},
        {five, five, numbered_lines(4, 1.0),
         "Error read_elliptic: file DIR/aimag_elliptic.dat, line 5: the file ends here; it needs as many "
         "lines as "
         "DIR/elliptic_map.dat (5)."},
        {five, "1.0\n2.0\nnan\n4.0\n5.0\n", five,
         "Error read_elliptic: file DIR/real_elliptic.dat, line 3: the field \"nan\" is not a number."},
        {"0.1\n0.2\n0.2\n0.3\n", five, five,
         "Error read_elliptic: file DIR/elliptic_map.dat, line 3: the abscissa \"0.2\" does not rise above "
         "that of "
         "the line before."},
    };
    use_scratch();
    for (const row& r : rows) {
        // All three files are rewritten for every row, so the fault of the row before is gone.
        write("elliptic_map.dat", r.map);
        write("real_elliptic.dat", r.values);
        write("aimag_elliptic.dat", r.aimag);
        const auto c = run_captured([] { sft::read_elliptic(); });
        EXPECT_EQ(c.status, 1) << c.out;
        std::string message = " " + r.message;
        // Repeats until no DIR is left, since the messages about a short file name two paths.
        for (std::size_t p; (p = message.find("DIR")) != std::string::npos;)
            message.replace(p, 3, dir.string());
        EXPECT_TRUE(has_line(c.out, message)) << message << "\n" << c.out;
        // Holds also for the rows whose abscissa file is good and whose fault shows up only in a
        // later file.
        EXPECT_FALSE(gv::ellipticm.allocated());
    }
}

#ifdef NEGF_TABLES_EXE
// The shipped tables are exactly what the generator writes.
TEST_F(Tables, GeneratorWritesTheShippedTables) {
    // The generator runs as a process of its own and takes the output folder as its only argument.
    const auto r = test_support::run_program(NEGF_TABLES_EXE, {dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares whole texts, so a change in the generator's number format fails as much as a
    // changed value, and the shipped files must be renewed with it. Comparing inside EXPECT_TRUE
    // keeps a failure from printing the tables.
    for (const char* name : {"map.dat", "BesselI.dat", "elliptic_map.dat", "real_elliptic.dat",
                             "aimag_elliptic.dat", "mapping_realBesselY.dat", "real_BesselY.dat"})
        EXPECT_TRUE(test_support::read_file(dir / name) == test_support::read_file(shipped + name)) << name;
}
#endif

} // namespace
