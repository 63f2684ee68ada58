// Messages that named no place, or the wrong one, by runs of the built
// program on shipped examples with one edit: a region that two clusters
// list, a mobility model without a kind, an alloy function on a binary
// material, and a missing "$end_" line, whose later mismatches named blocks
// "$end_end_..." that no input has.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class LocatedMessages : public sq3_run_fixture {
  protected:
    LocatedMessages() : sq3_run_fixture("e2e_located_messages_") {}

    test_support::run_result run_edited(const char* example, const std::string& from, const std::string& to) {
        const std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example);
        fs::remove_all(dir / "output");
        return run(test_support::replaced(text, from, to));
    }
};

// Each stop ends with the lines of where its cause stands, after its own lines.
TEST_F(LocatedMessages, StopsNameTheLinesOfTheirCause) {
    const struct {
        const char* example;
        std::string from, to;
        std::vector<std::string> last; // among the last lines, in this order
    } rows[] = {
        {"pn_junction_si_current_1d.in",
         "cluster-number = 3  region-numbers = 3",
         "cluster-number = 3  region-numbers = 3 5",
         {" ERROR: Assignment of one region to different clusters!",
          " Region 5 is listed by $region-cluster cluster-number = 2:", " Line:           46",
          " Keyword:  $region-cluster", " Specifier: region-numbers",
          " Region 5 is listed by $region-cluster cluster-number = 3:", " Line:           47"}},
        {"pn_junction_si_current_1d.in",
         "mobility-model = mobility-model-constant",
         "mobility-model = mobility-model-simba",
         {" Error get_mobility_tensor: Mobility model:mobility-model-simbanot implemented.",
          " The mobility model 'mobility-model-simba' is not implemented: the models are "
          "mobility-model-constant, -arora, -masetti, -minimos, -lom, -dar and -simba-0 .. -simba-5, "
          "-simba-0e .. -simba-5e.",
          " Line:          106", " Keyword:  $simple-drift-models", " Specifier: mobility-model"}},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.to);
        const auto r = run_edited(c.example, c.from, c.to);
        EXPECT_EQ(r.status, 1);
        const auto lines = lines_of(r.out);
        auto at = lines.begin();
        for (const auto& l : c.last) {
            at = std::find(at, lines.end(), l);
            EXPECT_NE(at, lines.end()) << l << "\n" << test_support::ending(r.out, 30);
        }
    }
}

// The alloy function of a binary material takes no part in the run: said
// once, naming the item and its line; the run goes on as before.
TEST_F(LocatedMessages, AnAlloyFunctionOnABinaryIsSaidOnce) {
    const auto r = run_edited("pn_junction_si_current_1d.in", "material-name = Si  cluster-numbers",
                              "material-name = Si  alloy-function = constant  cluster-numbers");
    EXPECT_EQ(r.status, 0) << test_support::ending(r.out);
    const std::string warning =
        " Warning read_alloy_info: material 1 'Si' of material-model zb-binary takes no "
        "alloy content: its alloy-function = constant plays no part in the run.";
    const auto lines = lines_of(r.out);
    const auto at = std::find(lines.begin(), lines.end(), warning);
    ASSERT_NE(at, lines.end()) << test_support::ending(r.out, 40);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    ASSERT_GT(std::distance(at, lines.end()), 3);
    EXPECT_EQ(*(at + 1), " Line:           52");
    EXPECT_EQ(*(at + 3), " Specifier: alloy-function");
    // An alloy, whose model takes the function, is not warned of.
    const auto alloy = run_edited("qw_gaas_algaas_1d.in", "flow-scheme        = 3", "flow-scheme        = 3");
    EXPECT_FALSE(contains(alloy.out, "Warning read_alloy_info:"));
}

// A missing "$end_" line: every mismatch names an end keyword of a block the
// input has, and the closing line names the block left open.
TEST_F(LocatedMessages, AMissingEndLineNamesBlocksTheInputHas) {
    for (const char* missing : {"$end_global-parameters", "$end_simulation-flow-control"}) {
        SCOPED_TRACE(missing);
        const auto r = run_edited("qw_gaas_algaas_1d.in", missing, "");
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(contains(r.out, "$end_end_")) << r.out.substr(0, 6000);
        EXPECT_TRUE(contains(r.out, "expected end keyword was >$end_"));
        const std::string open = std::string(missing).substr(5);
        EXPECT_TRUE(contains(r.out, " The keyword $" + open + " in line ")) << test_support::ending(r.out);
    }
    const auto r = run_edited("qw_gaas_algaas_1d.in", "$end_global-parameters", "");
    const auto lines = lines_of(r.out);
    // The first mismatch expects the end of the open block; the next ones, after
    // "$end_simulation-flow-control" took an opening slot, the end of that block.
    const std::vector<std::string> expected = {" expected end keyword was >$end_global-parameters<",
                                               " expected end keyword was >$end_simulation-flow-control<"};
    std::vector<std::string> found;
    for (const auto& l : lines)
        if (l.rfind(" expected end keyword was >", 0) == 0 && found.size() < 2) found.push_back(l);
    EXPECT_EQ(found, expected);
}

} // namespace

namespace {

// The number (from 1) of the line of `text` that holds `part`.
int line_holding(const std::string& text, const std::string& part) {
    const auto lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no line holds " << part;
    return 0;
}

} // namespace

// A newcomer's slips: a material name the database lacks, a region number
// that two regions take, and a material entry without its name. Each keeps
// its own report and names the line after it (before, the report alone).
TEST_F(LocatedMessages, NewcomersSlipsNameTheirLine) {
    const struct {
        const char* example;
        std::string from, to;
        std::string report;             // the first line of the report
        std::vector<std::string> place; // after it, words squeezed; "@" stands for the line of `to`
        std::string second;             // a second edited line to name, or none
    } rows[] = {
        {"pn_junction_si_current_1d.in",
         "material-number = 1  material-name = Si ",
         "material-number = 1  material-name = SI ",
         " Unknown material name: >>>SI<<<",
         {" The name is none of the material-names of $default-materials in the database database.in; it "
          "stands at:",
          " Line: @", " Keyword: $material", " Specifier: material-name"},
         ""},
        {"pn_junction_gaas_1d.in",
         "region-number = 4  base-geometry = line  region-priority = 2  x-coordinates = 1990d0",
         "region-number = 3  base-geometry = line  region-priority = 2  x-coordinates = 1990d0",
         " Max. region-number < no. of defined regions:            4  <            5",
         {" region-number = 3 stands in 2 entries of $regions, on lines # and @ of run.in."},
         "region-number = 3  base-geometry = line  region-priority = 2  x-coordinates =    0d0"},
        {"pn_junction_gaas_1d.in",
         "material-number = 1  material-name = GaAs  cluster-numbers",
         "material-number = 1  cluster-numbers",
         " Couldn't find required input for:",
         {" Entry 1 of $material, which starts on line @ of run.in, gives no material-name."},
         ""},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.to);
        const std::string input = test_support::replaced(
            read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / c.example), c.from, c.to);
        const auto r = run_edited(c.example, c.from, c.to);
        EXPECT_EQ(r.status, 1);
        const auto lines = lines_of(r.out);
        auto at = std::find(lines.begin(), lines.end(), c.report);
        ASSERT_NE(at, lines.end()) << test_support::ending(r.out);
        const std::string edited = std::to_string(line_holding(input, c.to));
        for (std::string l : c.place) {
            if (const auto p = l.find('@'); p != std::string::npos) l.replace(p, 1, edited);
            if (const auto p = l.find('#'); p != std::string::npos)
                l.replace(p, 1, std::to_string(line_holding(input, c.second)));
            at = std::find_if(at, lines.end(), [&](const std::string& s) {
                return test_support::squeezed(s) == test_support::squeezed(l);
            });
            EXPECT_NE(at, lines.end()) << "missing, or out of order: " << l << "\n"
                                       << test_support::ending(r.out);
        }
    }
}
