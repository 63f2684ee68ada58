// The reader of "$atomic-layers" with the shipped keyword definitions: the
// layer table and its inquiry functions, and the framed reports of bad
// numbering, missing species and contents that do not add up to 1.
#include "electronic_structure/TightBinding/layer_inquiry_funcs.hpp"
#include "electronic_structure/TightBinding/read_layer_info.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>
#include <vector>

namespace {

namespace li = sq3::mod_layer_inquiry_funcs;

// Each test starts from a keyword file written here with the definitions for the two blocks that
// layers() produces; read() then serves inputs that are expected to pass, and read_stops() those
// on which the reader must stop.
class AtomicLayers : public sq3_reader_fixture {
  protected:
    // GoogleTest calls just the most derived SetUp, so the base one has to be called by hand,
    // before the keyword file is written.
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$material", "$material") + "\n" +
                                 keyword_blocks("$atomic-layers", "$atomic-layers"));
    }
    // The end keyword is appended directly to the entries, so these must finish with a newline for
    // it to start its own line.
    static std::string layers(const std::string& entries) {
        return "$material material-number = 1 material-name = GaAs $end_material\n$atomic-layers\n" +
               entries + "$end_atomic-layers\n";
    }
    std::string read(const std::string& in) {
        return run(in, [] { sq3::mod_read_layer_info::read_layer_info(); });
    }
    std::string read_stops(const std::string& in) {
        return run_stops(in, [] { sq3::mod_read_layer_info::read_layer_info(); });
    }
};

std::string frame(const std::string& routine) {
    std::string title = "! Got troubles in SUBROUTINE " + routine + ".";
    // Padding to 63 characters puts the closing mark in column 64. The fixed text takes 30
    // characters, so a routine name of more than 33 would be cut.
    title.resize(63, ' ');
    return "!--------------------------------------------------------------!\n" + title +
           "!\n!--------------------------------------------------------------!\n\n";
}

} // namespace

TEST_F(AtomicLayers, LayersInAnyOrderAndTheDefaultSecondSpecies) {
    EXPECT_EQ(read(layers(" layer-number = 3 ion-1-name = Ga ion-1-content = 0.3d0"
                          " ion-2-name = Al ion-2-content = 0.7d0\n"
                          " layer-number = 1 ion-1-name = As ion-1-content = 1d0\n"
                          " layer-number = 2 ion-1-name = In ion-1-content = 0.5d0"
                          " ion-2-name = Ga ion-2-content = 0.5d0\n")),
              "");
    EXPECT_TRUE(sq3::mod_layer_content::layer_presentl);
    ASSERT_EQ(li::number_of_all_layers(), 3);
    // In input order the third record would be layer 2; getting 3 shows that the look-up goes by
    // layer number.
    EXPECT_EQ(li::number_of_layer(3), 3);
    EXPECT_EQ(li::name_of_ion(3, 2), "Al");
    // Compared without a tolerance: 0.3d0 must be read as the same double as the literal 0.3.
    EXPECT_EQ(li::concentration_of_ion(3, 1), 0.3);
    // Only the first species given: the second takes its name and content 0.
    EXPECT_EQ(li::name_of_ion(1, 2), "As");
    EXPECT_EQ(li::concentration_of_ion(1, 2), 0.0);
    // A layer outside the table reports and gives a blank record.
    sq3::out::capture cap;
    // The table holds layers 1 to 3, so 4 and 0 test just beyond either end.
    EXPECT_EQ(li::concentration_of_ion(4, 1), 0.0);
    EXPECT_TRUE(li::name_of_ion(0, 1).empty());
    // The 4 in the report is the layer argument, not the ion argument, which was 1.
    EXPECT_TRUE(has_line(cap.str(), " This error call was due to ion number            4")) << cap.str();
}

// A missing block is no error: the reader returns without output and leaves the flag false.
TEST_F(AtomicLayers, WithoutTheBlockTheTableIsEmpty) {
    EXPECT_EQ(read("$material material-number = 1 material-name = GaAs $end_material\n"), "");
    EXPECT_FALSE(sq3::mod_layer_content::layer_presentl);
    EXPECT_EQ(li::number_of_all_layers(), 0);
}

TEST_F(AtomicLayers, BadInputStopsWithAFramedReport) {
    struct bad_case {
        const char* what;
        std::string entries;
        std::string routine;
        std::vector<std::string> lines;
    };
    // A full content of 1 keeps the sum check satisfied, so the numbering is the one defect in the
    // cases that use this.
    const std::string one = " ion-1-name = Ga ion-1-content = 1d0\n";
    // Numbering must run from 1 without gaps or repeats: 1, 2, 2 has largest number 2 but 3
    // layers.
    const bad_case cases[] = {
        {"numbers 1, 2, 2",
         " layer-number = 1" + one + " layer-number = 2" + one + " layer-number = 2" + one,
         "read_layer_info",
         {" Detected inconsistent input:", " smallest layer number =            1",
          " largest  layer number =            2", " total number layers   =            3"}},
        {"numbers from 2",
         " layer-number = 2" + one,
         "read_layer_info",
         {" Found unexpected input for layer-number. Minimum layer-number",
          " number must be >1<, however I found            2"}},
        {"no first content",
         " layer-number = 1 ion-1-name = Ga\n",
         "read_layer_info",
         {" Missing input:", " Last specifier: ion-1-content"}},
        {"contents 0.3 and 0.6",
         " layer-number = 1 ion-1-name = Ga ion-1-content = 0.3d0 ion-2-name = Al ion-2-content = 0.6d0\n",
         "read_layer_data",
         {" Your alloy concentrations do not add up to 1.0!", " ion-1-name = Ga", " ion-2-name = Al",
          " Last specifier: ion-2-content"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = read_stops(layers(c.entries));
        // The frame must open the output, not merely occur in it.
        EXPECT_EQ(out.substr(0, frame(c.routine).size()), frame(c.routine)) << out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << "missing: [" << l << "]\n" << out;
        // Comparing two truth values also demands that the sum is absent from the other reports.
        // In doubles 0.3 + 0.6 falls just below 0.9, hence the run of nines.
        EXPECT_EQ(contains(out, " SUM =   0.8999999999"), c.routine == "read_layer_data") << out;
        // SetUp runs once per test, not per case, so what a stopped read left behind is cleared
        // here.
        reset_state();
    }
}
