// The "$NEGF-spintronics" reader: start values, the checks of its values, the
// output tree and the derived reordering switch.
#include "spintronics/common_spin.hpp"

#include "sq3_reader_fixture.hpp"

namespace gv = sq3::global_variables_spin;
namespace nc = sq3::numerical_constants_spin;
namespace pc = sq3::physical_constants_spin;
namespace fs = std::filesystem;
using test_support::has_words;

namespace {

// An input without the section.
const std::string other = "$other\n x = 1\n$end_other\n";

// An entry that passes every check; `extra` goes before its end.
std::string section(const std::string& extra = "", const std::string& on = "yes") {
    // Each specifier has a line of its own ending in a newline, so without() and replaced() can
    // change one of them and leave the rest valid. `extra` must end in a newline too, or the end
    // marker would be joined to its last line. The numbers use the Fortran exponent "d0".
    return "$NEGF-spintronics\n"
           " NEGF-spintronics-on = " +
           on +
           "\n"
           " scattering-iterations = 0\n"
           " grid-points-in-energy = 40\n"
           " minimum-energy = 0.1d0\n"
           " bulk-inversion-asymmetry = 0.01d0\n"
           " structure-inversion-asymmetry = 0.02d0\n"
           " Fermi-level-left = 0.3d0\n"
           " Fermi-level-right = 0.2d0\n"
           " Fermi-level-up = 0.1d0\n"
           " Fermi-level-down = 0.0d0\n" +
           extra + "$end_NEGF-spintronics\n";
}

std::string without(std::string text, const std::string& line) {
    // Works on a copy, so the caller's text stays whole. A line that is not found leaves the text
    // as it was; the input would then be valid and the stop that the test expects would not come.
    const auto p = text.find(line);
    if (p != std::string::npos) text.erase(p, line.size());
    return text;
}

} // namespace

// Hands input texts to the reader through run() or run_stops() and then looks at the printed text,
// the spin modules' global values and the directories below "out/". Those globals outlive a
// reading, so a test with several inputs calls again() before each further one.
class NegfSpinTest : public sq3_reader_fixture {
  protected:
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        // The optional "$other" section lets an input without "$NEGF-spintronics" still be a valid
        // file.
        write("keywords.in", keyword_blocks("$NEGF-spintronics", "$NEGF-spintronics") +
                                 "$other optional\nx integer optional\n$end_other optional\n");
        sq3::system_specific_module::outputdirc = "out/";
    }
    // A fresh program state for a further input within one test.
    void again() {
        // The output directory has to be set after reset_all(), as in SetUp(), because the
        // expected paths all begin with "out/". The keyword file is not written again.
        reset_all();
        sq3::system_specific_module::outputdirc = "out/";
    }
    static void read() { sq3::get_control_negf::get_control_negf_spin(); }
};

TEST_F(NegfSpinTest, WithoutSectionStartValuesStayAndNothingIsCreated) {
    // A previous reading must not leak into a run without the section.
    nc::ne = 7;
    // Both stale values differ from the start values, so a reader that returned early without
    // resetting them would be caught: 7 has to become 120 again. The directory returns to its bare
    // "NEGF_spin/", without "out/" in front, as no tree is made.
    gv::negfspindirectoryc = "elsewhere/";
    run(other, read);
    EXPECT_FALSE(gv::negf_spintronicsl);
    EXPECT_EQ(gv::negfspindirectoryc, "NEGF_spin/");
    EXPECT_EQ(nc::ne, 120);
    EXPECT_DOUBLE_EQ(nc::min_e, 0.075);
    EXPECT_EQ(gv::scattering_iterations, 30);
    EXPECT_TRUE(gv::contactsleftandrightl);
    EXPECT_FALSE(gv::reorderedl);
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(NegfSpinTest, SwitchedOffStillReadsChecksAndCreatesTheTree) {
    // "no" clears the switch and nothing else: the values are still stored and the directories
    // still made. The field is given for the left contact alone, so that the right one can show
    // its start value.
    const std::string text = run(section(" magnetic-field-B-left = 1.0d0 2.0d0 3.0d0\n", "no"), read);
    EXPECT_FALSE(gv::negf_spintronicsl);
    EXPECT_EQ(gv::negfspindirectoryc, "out/NEGF_spin/");
    // "densities/eden" holds the per-energy lesser diagonals of the mode.
    for (const char* d : {"", "transmissions", "contact", "densities", "densities/eden", "ret_green", "test",
                          "contact/left", "contact/right", "contact/up", "contact/down", "contact/test"})
        EXPECT_TRUE(fs::is_directory(fs::path("out/NEGF_spin") / d)) << d;
    EXPECT_EQ(nc::ne, 40);
    EXPECT_DOUBLE_EQ(pc::mu_up, 0.1);
    // The three entries are x, y and z in this order, so the y component is the second one, 2.0.
    // The right contact was not given and stays 0.
    EXPECT_DOUBLE_EQ(pc::by_field_left, 2.0);
    EXPECT_DOUBLE_EQ(pc::bz_field_right, 0.0);
    EXPECT_TRUE(has_words(text, "scattering-iterations = 0"));
    // Contacts left and right computed: no reordering, nothing printed about it.
    EXPECT_FALSE(gv::reorderedl);
    EXPECT_FALSE(contains(text, "reordering"));
}

TEST_F(NegfSpinTest, GivenDirectoryIsBelowTheOutputDirectory) {
    run(section(" directory-NEGF-spintronics = spin/\n"), read);
    EXPECT_EQ(gv::negfspindirectoryc, "out/spin/");
    EXPECT_TRUE(fs::is_directory("out/spin/contact/down"));
    // Without its closing separator the name still is a directory of its own.
    again();
    run(section(" directory-NEGF-spintronics = spin2\n"), read);
    EXPECT_EQ(gv::negfspindirectoryc, "out/spin2/");
    EXPECT_TRUE(fs::is_directory("out/spin2/transmissions"));
    // This is the path that would result if "spin2" and "transmissions" were joined without a
    // separator.
    EXPECT_FALSE(fs::exists("out/spin2transmissions"));
}

TEST_F(NegfSpinTest, WrongValuesStopWithTheirReport) {
    struct wrong {
        std::string input;
        std::vector<std::string> expected;
    };
    const std::string full = section();
    // Each input breaks one thing in an otherwise valid section. The limits differ: 0 grid points
    // are refused, while 0 scattering iterations pass in section() and -1 is the first wrong
    // value. A required specifier that is left out is reported like a value of the wrong type. The
    // first case lists the common lines of the report, the others just what sets them apart.
    const std::vector<wrong> cases = {
        {replaced(full, "grid-points-in-energy = 40", "grid-points-in-energy = 0"),
         {" Error detected in SUBROUTINE get_control_NEGF_spin.",
          " The expected integer value must be a positive number.", " Keyword  : $NEGF-spintronics",
          " Specifier: grid-points-in-energy"}},
        {replaced(full, "scattering-iterations = 0", "scattering-iterations = -1"),
         {" The expected integer value must be a nonnegative number.", " Specifier: scattering-iterations"}},
        {section(" magnetic-field-B-up = 1.0d0 2.0d0\n"),
         {" I expect exactly three entries.", " Specifier: magnetic-field-B-up"}},
        {without(full, " Fermi-level-up = 0.1d0\n"),
         {" Input for this flag should be a double value.", " Specifier: Fermi-level-up"}},
        {without(full, " grid-points-in-energy = 40\n"),
         {" Input for this flag should be an integer.", " Specifier: grid-points-in-energy"}},
        {section(" include-spin = maybe\n"),
         {" Input for this flag should be either 'yes' or 'no'.", " Specifier: include-spin"}},
    };
    for (const auto& c : cases) {
        // A stopped reading may leave values behind, so every case, the first one included, starts
        // from a reset state.
        again();
        const std::string text = run_stops(c.input, read);
        for (const auto& l : c.expected)
            EXPECT_TRUE(has_line(text, l)) << l << "\n" << text;
        if (c.input.find("= 0\n grid") == std::string::npos &&
            c.input.find("energy = 0\n") != std::string::npos) {
            EXPECT_TRUE(has_words(text, "Your wrong entry was: 0")) << text;
        }
    }
}

TEST_F(NegfSpinTest, ContactArrangementDecidesTheReordering) {
    const std::vector<std::string> automatic = {
        " If 'calculate-contact-left  = no' and", "    'calculate-contact-right = no' and",
        "    'calculate-transmission  = no' then I automatically set:", "    'contacts-left-and-right = no'"};
    const std::string reorder = " The calculations are speeded up by reordering the whole Hamiltonian,";

    // The three spellings "no", "No" and "NO" show that case does not matter. With all three
    // calculations off, the reader itself sets contacts-left-and-right to no, and from that
    // follows the reordering.
    std::string text = run(section(" calculate-contact-left = no\n calculate-contact-right = No\n"
                                   " calculate-transmission = NO\n"),
                           read);
    for (const auto& l : automatic)
        EXPECT_TRUE(has_line(text, l)) << l << "\n" << text;
    EXPECT_TRUE(has_line(text, reorder));
    EXPECT_TRUE(has_line(text, " some reprogramming is necessary."));
    EXPECT_FALSE(gv::contactsleftandrightl);
    EXPECT_TRUE(gv::reorderedl);

    // Contacts computed but not arranged left and right: only the reordering lines.
    again();
    text = run(section(" contacts-left-and-right = no\n"), read);
    // Here the input sets the arrangement and the calculations keep their start values, so the
    // message about the automatic setting must be absent.
    EXPECT_FALSE(contains(text, "automatically"));
    EXPECT_TRUE(has_line(text, reorder));
    // The switch follows the arrangement, whether the reader or the input set it to no.
    EXPECT_TRUE(gv::reorderedl);
}
