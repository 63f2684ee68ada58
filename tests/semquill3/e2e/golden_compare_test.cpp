// The comparison of a transcript or column file with its golden copy: text
// and spacing exactly, numbers within the tolerance of the test, the first
// differing line reported, and the golden copy rewritten on request.
#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_golden.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using test_support::matches_golden;
using test_support::tolerance;

namespace {

// The tests decide themselves whether the golden copy is rewritten.
class GoldenCompare : public ::testing::Test {
  protected:
    // Declared before golden, whose initializer uses it: members are initialized in the order of
    // their declaration.
    fs::path dir = test_support::fresh_dir("golden_compare");
    fs::path golden = dir / "sample.golden";
    // Stays empty when the variable was not set at all, which TearDown tells apart from a variable
    // set to an empty text.
    std::optional<std::string> saved;

    // Copies the value into a string before unsetenv, since the pointer that getenv returns need
    // not outlive a change of the environment. With the variable cleared, a test run started with
    // "1" cannot turn the comparisons below into rewrites.
    void SetUp() override {
        if (const char* v = std::getenv("SEMQUILL_UPDATE_GOLDEN")) saved = v;
        unsetenv("SEMQUILL_UPDATE_GOLDEN");
    }
    void TearDown() override {
        if (saved) setenv("SEMQUILL_UPDATE_GOLDEN", saved->c_str(), 1);
        test_support::remove_scratch_dir(dir);
    }
};

const std::string sample = " Mesh finished.\n"
                           "  n_1         =              61\n"
                           " total device length =      1.23456789012345E+01 [nm]\n"
                           "    0.100000E+01   -2.50000000000000D-03\n"
                           " residual = 0.0E+00\n"
                           " grid_x1.dat 2D n_1 (x,z)=(1,3)\n";

// `sample` with its first `from` replaced by `to`.
std::string changed(const std::string& from, const std::string& to) {
    std::string s = sample;
    s.replace(s.find(from), from.size(), to);
    return s;
}

} // namespace

TEST_F(GoldenCompare, NumbersWithinTheToleranceTextExactly) {
    test_support::write_file(golden, sample);
    // Relative: a change in the 15th digit of 1.23456789012345E+01 is about 8e-15 of the value and
    // passes, one in the 5th digit is about 8e-5 and fails.
    const tolerance fine{1e-12};
    const struct {
        const char* what;
        std::string actual;
        // The optional second number is an absolute floor. Against a golden 0, 1.0E-20 is off by
        // its whole size, so no small relative tolerance accepts it, but a floor of 1e-15 does.
        // With 0.9, 2 and 3 would agree as numbers, so the "2D" row fails only if its digit is
        // compared as text.
        tolerance tol;
        bool agrees;
    } cases[] = {
        {"the same text", sample, fine, true},
        {"15th digit", changed("1.23456789012345E+01", "1.23456789012346E+01"), fine, true},
        {"15th digit, D exponent", changed("2.50000000000000D-03", "2.50000000000001D-03"), fine, true},
        {"5th digit", changed("1.23456789012345E+01", "1.23466789012345E+01"), fine, false},
        {"5th digit, D exponent", changed("2.50000000000000D-03", "2.50010000000000D-03"), fine, false},
        {"another form of the same number", changed("0.100000E+01", "1.00000E+00"), fine, true},
        {"the sign", changed("-2.5", "+2.5"), fine, false},
        {"an integer", changed("61\n", "62\n"), fine, false},
        {"within the absolute floor", changed("0.0E+00", "1.0E-20"), {1e-12, 1e-15}, true},
        {"near zero without a floor", changed("0.0E+00", "1.0E-20"), fine, false},
        {"a word", changed("Mesh finished.", "Mesh Finished."), fine, false},
        {"the spacing", changed("=              61", "=             61"), fine, false},
        // Digits inside names are text, however loose the tolerance.
        {"a file name", changed("grid_x1.dat", "grid_x2.dat"), {0.9}, false},
        {"a dimension", changed("2D", "3D"), {0.9}, false},
        {"an index name", changed("n_1 (", "n_2 ("), {0.9}, false},
        {"a number in brackets", changed("(1,3)", "(1,3.0000000000000001)"), fine, true},
        {"a line more", sample + " extra\n", fine, false},
        {"a line less", sample.substr(0, sample.rfind(" grid_x1")), fine, false},
        {"no line end at the end", sample.substr(0, sample.size() - 1), fine, false},
    };
    for (const auto& c : cases) {
        const auto r = matches_golden(c.actual, golden, c.tol);
        // EXPECT rather than ASSERT, so that one wrong row does not hide the rows after it.
        EXPECT_EQ(static_cast<bool>(r), c.agrees) << c.what << ": " << r.message();
    }
}

TEST_F(GoldenCompare, FailureShowsTheFirstDifferingLineOfBoth) {
    test_support::write_file(golden, sample);
    const auto r = matches_golden(changed("1.23456789012345E+01", "1.23466789012345E+01"), golden, {1e-12});
    ASSERT_FALSE(r);
    const std::string m = r.message();
    EXPECT_NE(m.find(golden.string() + ":3: 1.23456789012345E+01 became 1.23466789012345E+01"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("\n  golden:  total device length =      1.23456789012345E+01 [nm]\n"
                     "  actual:  total device length =      1.23466789012345E+01 [nm]\n"),
              std::string::npos)
        << m;

    const auto shorter = matches_golden(sample.substr(0, sample.find("  n_1")), golden, {1e-12});
    EXPECT_NE(std::string(shorter.message()).find(":2: the text ends before the golden copy"),
              std::string::npos)
        << shorter.message();
}

TEST_F(GoldenCompare, UpdateRewritesTheGoldenCopy) {
    const std::string next = changed("61", "63");
    // The fixture's folder has no sample.golden until the update below writes it, and a missing
    // copy must count as a failure.
    EXPECT_FALSE(matches_golden(next, golden, {1e-12})); // no golden copy yet

    setenv("SEMQUILL_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(matches_golden(next, golden, {1e-12}));
    unsetenv("SEMQUILL_UPDATE_GOLDEN");
    EXPECT_EQ(test_support::read_file(golden), next);
    EXPECT_TRUE(matches_golden(next, golden, {1e-12}));
    // The sample still has 61 where the copy now has 63, which shows that the comparison is back
    // to comparing once the variable is unset.
    EXPECT_FALSE(matches_golden(sample, golden, {1e-12}));

    setenv("SEMQUILL_UPDATE_GOLDEN", "0", 1); // only "1" rewrites
    // The text must differ from the copy here: a rewrite would then both succeed and change the
    // file, and the next line checks that the file kept its content.
    EXPECT_FALSE(matches_golden(sample, golden, {1e-12}));
    EXPECT_EQ(test_support::read_file(golden), next);
}
