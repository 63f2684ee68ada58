// The alloy-function input: kinds and instances of the materials, the
// checks of the database's kinds and the material models, the constant
// profile with its sweep, and the readers of the other kinds, on the
// shipped keyword definitions and database. The materials are set directly
// (as the material input leaves them), the input holds only the profiles.
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/read_profile_parameters/read_alloy_info.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/treat_profiles/mod_alloy.hpp"

#include "simulated_axes.hpp"
#include "sq3_reader_fixture.hpp"

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace mi = sq3::module_type_material_info;
namespace pc = sq3::mod_para_constant;
namespace pa = sq3::mod_para_alloy;

// The function is the name expected by the material itself. The reader compares it with the
// function-name of the entry in the input for a ternary, while a binary can leave it empty.
struct material {
    int model;            // 1 zb binary, 2 zb ternary, ...
    std::string function; // "alloy-function" of "$material"
};

// The entries with every number of a real-valued specifier written in the
// input's double-precision form ("0.3" becomes "0.3d0").
std::string in_double_form(const std::string& entries) {
    // These specifiers take integers or text and keep their numbers as written. A new integer
    // specifier used in a test has to be added here, or its value gets the suffix of a double.
    // Real specifiers need no entry.
    static const std::set<std::string> integral = {
        "material-number", "function-name", "alloy-sweep-active", "alloy-sweep-number-of-steps",
        "gauss-dir",       "gauss-plane",   "orientation"};
    std::string result, specifier, previous;
    std::istringstream lines(entries);
    // The text is handled line by line so that the result has as many lines as the entries. The
    // reports quote line numbers, and joining lines would shift them.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        result += ' ';
        for (std::string w; words >> w;) {
            // The name of a specifier is known only once the equals sign after it is met, hence
            // the memory of one word. The sign must stand between blanks to be seen. The specifier
            // outlives the line, so values continued on the next line are still judged by the
            // right name.
            if (w == "=") specifier = previous;
            // A number consists of signs, points and digits with at least one digit, so "-0.1"
            // qualifies. Names such as "gaussian-1d" contain letters and do not, and a value
            // already written with an exponent letter is left alone.
            const bool number = w.find_first_not_of("+-.0123456789") == std::string::npos &&
                                w.find_first_of("0123456789") != std::string::npos;
            // For example, "material-number = 1 xalloy = 0.3" becomes "material-number = 1 xalloy
            // = 0.3d0": the 1 belongs to a name in the set, the 0.3 does not.
            if (number && !integral.contains(specifier)) w += "d0";
            result += w + ' ';
            previous = w;
        }
        result += '\n';
    }
    return result;
}

// GoogleTest builds a new fixture object for each test, so a replacement text set in one test does
// not reach the next. Within a test it stays in force until it is changed.
class AlloyInput : public sq3_reader_fixture {
  protected:
    // Database text replaced before it is read ("" for the shipped one).
    std::string db_from, db_to;

    // Reads the database and `entries` as the body of "$alloy-function"
    // (none when empty), with the materials and simulated axes given, then
    // runs the alloy-function input.
    test_support::captured read(const std::vector<material>& materials, const std::string& entries,
                                const std::string& axes = "x") {
        // The module-wide state outlives a call, and several tests call read in a loop. Clearing
        // it first keeps the records and materials of one case out of the next, and it has to come
        // before the materials are pushed below.
        reset_all();
        // The optional $other keyword gives the input something to hold when a test wants no
        // $alloy-function block at all.
        write("keywords.in", keyword_blocks("$alloy-function", "$alloy-function") +
                                 "$other optional\nx integer optional\n$end_other optional\n");
        read_database(db_from, db_to);
        parse(entries.empty() ? std::string("$other x = 1 $end_other\n")
                              : "$alloy-function\n" + in_double_form(entries) + "$end_alloy-function\n");
        simulate(axes);
        // Materials are numbered from 1 in the order given, so material n is found at index n - 1
        // of material_info.
        for (std::size_t m = 0; m < materials.size(); ++m) {
            sq3::type_material_info r;
            r.material_number = static_cast<int>(m) + 1;
            r.material_model_number = materials[m].model;
            r.alloy_function = materials[m].function;
            mi::material_info.push_back(r);
        }
        // Only this last step runs under the capture. A stop becomes a status and a text that the
        // test can look at, whereas the database and the input are read outside it and are
        // expected to succeed.
        return test_support::run_captured([] { sq3::module_read_alloy_info::read_alloy_info(); });
    }

    // One ternary (material 1) with an entry of the kind and its specifiers.
    test_support::captured read_kind(const std::string& kind, const std::string& specifiers,
                                     const std::string& axes = "x") {
        // The material and the entry name the same kind, and the material is a ternary, so the
        // assignment checks pass and the profile is really read. What a case then reports comes
        // from its specifiers or axes.
        return read({{2, kind}}, " material-number = 1 function-name = " + kind + " " + specifiers + "\n",
                    axes);
    }
};

// The frame title of a routine, as every message of these readers opens.
std::string title(std::string text) {
    // resize pads a short text with blanks and would cut a longer one at 63 characters, so the
    // closing mark always stands in column 64.
    text.resize(63, ' ');
    return text + "!";
}

// Each line must be printed, in this order.
void expect_lines(const std::string& what, const test_support::captured& r,
                  const std::vector<std::string>& expected) {
    EXPECT_EQ(r.status, 1) << what << "\n" << r.out;
    const auto got = test_support::lines(r.out);
    std::size_t at = 0;
    for (const auto& l : expected) {
        // The search goes forward from the last match and skips lines that are not listed, so a
        // case can name just the telling lines of a report. Lines are compared whole: a differing
        // blank or digit counts as missing.
        while (at < got.size() && got[at] != l)
            ++at;
        EXPECT_LT(at, got.size()) << what << ": missing or out of order: [" << l << "]\n" << r.out;
        // Once the output is used up, the remaining lines would fail as well, so one failure is
        // reported for the case.
        if (at == got.size()) return;
    }
}

TEST_F(AlloyInput, NumbersTheInstancesOfEachKindByMaterial) {
    // The entries come in the order 5, 2, 3 on purpose. Counting by input order would make
    // material 5 the first constant profile, while counting by material makes it the second.
    const auto r = read({{1, ""}, {2, "constant"}, {2, "linear"}, {1, ""}, {2, "constant"}},
                        " material-number = 5 function-name = constant xalloy = 0.25\n"
                        " material-number = 2 function-name = constant xalloy = 0.3\n"
                        " material-number = 3 function-name = linear xalloy-from-to = 0.1 0.3\n"
                        "   vary-from-pos-to-pos = 10 20 orientation = 1 0 0\n");
    ASSERT_FALSE(r.stopped()) << r.out;
    // The pairs are function number and instance. The database numbers constant as 7 and linear as
    // 8, and the instance count starts anew for each kind, so material 3 is instance 1 although a
    // constant precedes it. The binaries keep 0 for both.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {7, 1}, {8, 1}, {0, 0}, {7, 2}};
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(mi::material_info[m].alloy_function_number, expected[m].first) << m + 1;
        EXPECT_EQ(mi::material_info[m].alloy_function_instance, expected[m].second) << m + 1;
    }
    EXPECT_TRUE(mi::alloypresentl);
    const std::vector<double> at = {12.5};
    // Instance 1 is material 2 with 0.3 and instance 2 is material 5 with 0.25, so swapped records
    // would show up here.
    EXPECT_DOUBLE_EQ(sq3::alloy(7, 1, at)[0], 0.3);
    EXPECT_DOUBLE_EQ(sq3::alloy(7, 2, at)[0], 0.25);
    // The position 12.5 lies a quarter of the way from 10 to 20, which gives 0.1 + 0.25 * 0.2 =
    // 0.15.
    EXPECT_NEAR(sq3::alloy(8, 1, at)[0], 0.15, 1e-15);
    // The records are indexed from 0, so instance 2 is element 1.
    EXPECT_EQ(pc::para_constant[1].function_name, "constant");
    EXPECT_EQ(pc::para_constant[1].function_number, 7);
    EXPECT_FALSE(pc::alloysweepl);
}

TEST_F(AlloyInput, BinariesNeedNoProfile) {
    // Without entries nothing is assigned.
    auto r = read({{1, ""}, {3, ""}}, "");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_FALSE(mi::alloypresentl);
    EXPECT_TRUE(pc::para_constant.empty());
    // A binary's entry is counted and its record made, but left unread.
    r = read({{1, "constant"}}, " material-number = 1 function-name = constant\n");
    // The entry has no xalloy, which stops a ternary (see "no content" in the sweep test). That it
    // passes here shows that the specifiers of a binary's entry are not asked for.
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(mi::material_info[0].alloy_function_number, 0);
    EXPECT_EQ(mi::material_info[0].alloy_function_instance, 0);
    EXPECT_EQ(pc::para_constant.size(), 1u);
    EXPECT_FALSE(mi::alloypresentl);
}

TEST_F(AlloyInput, AssignmentFaultsStop) {
    const std::string frame = title("! Got troubles in SUBROUTINE read_alloy_info");
    // The lines are those that identify the report, not its full text. Where the frame is listed
    // first, the case also fixes which routine complains.
    struct fault {
        const char* what;
        std::vector<material> materials;
        std::string entries;
        std::vector<std::string> lines;
    };
    // Names are compared with their case, so "Constant" is unknown beside "constant". The second
    // case has two faults, an unknown name and material 9 out of one, and expects the report of
    // the name, which fixes the order of the two checks. In the case of the ternary without entry,
    // the function named by the material does not replace the missing entry.
    const std::vector<fault> cases = {
        {"an unknown name",
         {{2, "constant"}},
         " material-number = 1 function-name = Constant xalloy = 0.3\n",
         {frame, " Function name Constant not known by data base!"}},
        {"an unknown name before a bad material",
         {{2, "constant"}},
         " material-number = 9 function-name = Constant xalloy = 0.3\n",
         {" Function name Constant not known by data base!"}},
        {"material 0",
         {{2, "constant"}},
         " material-number = 0 function-name = constant xalloy = 0.3\n",
         {" Invalid material number = 0. You are trying to apply", " Last keyword  : $alloy-function",
          " Last specifier: function-name", " Last line read: 2"}},
        {"a material named twice",
         {{2, "constant"}},
         " material-number = 1 function-name = constant xalloy = 0.3\n"
         " material-number = 1 function-name = constant xalloy = 0.2\n",
         {" Alloy function multiply defined for material no. 1"}},
        {"a ternary without entry",
         {{1, ""}, {2, "constant"}},
         " material-number = 1 function-name = constant\n",
         {frame, " Missing input for material no. 2", " keyword  : $alloy-function",
          " specifier: material-number"}},
        {"kinds that differ",
         {{2, "linear"}},
         " material-number = 1 function-name = constant xalloy = 0.3\n",
         {" Inconsistent input for material no. 1", " expected : linear", " found    : constant",
          " Expected name taken from input for >alloy-function< under", " keyword >$material< ."}},
    };
    for (const auto& k : cases)
        expect_lines(k.what, read(k.materials, k.entries), k.lines);
    // Kinds that differ are no fault of a binary, which needs no profile.
    const auto r = read({{1, "linear"}}, " material-number = 1 function-name = constant xalloy = 0.3\n");
    EXPECT_FALSE(r.stopped()) << r.out;
}

TEST_F(AlloyInput, DatabaseFaultsStopBeforeTheyIndexATable) {
    const std::string frame = title("! Got troubles in SUBROUTINE read_alloy_info");
    // Four different faults of the numbering share this report, so the cases using it cannot be
    // told apart by their output, only by their label.
    const std::vector<std::string> numbering = {frame, " Obviously, you have corrupted your data base.",
                                                " Function numbers in the data base must be numbered dense,"};
    struct fault {
        const char* what;
        std::string from, to;
        std::vector<std::string> lines;
    };
    // The text to replace is searched in the shipped database, so its blanks count and a change of
    // layout there has to be followed here. The numbers must run from 1 to 25 without gap or
    // repeat: 3 turned into 2 repeats one, onion moved from 25 to 27 leaves a gap, 26 lies above
    // the count and -1 below the start. Renaming function 8 to constant clashes with function 7.
    const std::vector<fault> cases = {
        {"a number twice", "function-number =  3 ", "function-number =  2 ", numbering},
        {"a gap", "function-number = 25   function-name = onion",
         "function-number = 27   function-name = onion", numbering},
        {"a number above the kinds", "function-number = 25 ", "function-number = 26 ", numbering},
        {"a number below one", "function-number =  1 ", "function-number = -1 ", numbering},
        {"a name twice",
         "=  8   function-name = linear",
         "=  8   function-name = constant",
         {frame, " by function name constant"}},
        {"a misspelt kind",
         "function-name = Fermi-function",
         "function-name = fermi-function",
         {title("! Got troubles in SUBROUTINE allocate_alloy_structures."),
          " Alloy function name fermi-function for function   ",
          " number 24 does not agree with internal list", ">Fermi-function<"}},
        {"a model without needs",
         "material-model-number = 2   needs-alloy-function = .TRUE. ",
         "material-model-number = 2 ",
         {frame, " Missing entry in data base for:", " keyword  : $default-material-models",
          " specifier: needs-alloy-function"}},
        {"a model without type",
         "needs-alloy-function = .TRUE.    alloy-function-type = 1",
         "needs-alloy-function = .TRUE.",
         {" specifier: alloy-function-type"}},
    };
    for (const auto& k : cases) {
        // The replacement must be set before read, which hands it to the database reader. The
        // input is the same correct one for all cases, so the stop can come only from the
        // database. The faults concern other functions than the constant profile in use as well,
        // which shows that the whole table is checked.
        db_from = k.from;
        db_to = k.to;
        expect_lines(k.what,
                     read({{2, "constant"}}, " material-number = 1 function-name = constant xalloy = 0.3\n"),
                     k.lines);
    }
}

TEST_F(AlloyInput, ConstantProfileSweeps) {
    // The step and the step count are the values expected in the module-wide sweep variables, not
    // in the record of the profile. They stay at 0 when no sweep is active, and a case that must
    // stop does not use them.
    struct sweep {
        const char* what;
        std::string specifiers;
        double last_step = 0.0;
        int steps = 0;
        std::vector<std::string> lines; // empty: accepted
    };
    // This exact text also serves further down to tell whether a case has its sweep switched on,
    // so the cases must use it rather than spell the specifier out.
    const std::string sweeping = "alloy-sweep-active = yes ";
    // The content at the end of the sweep, start plus steps times step size, must stay between 0
    // and 1. From 0.2 in steps of 0.1, eight steps end at 1.0 and pass, nine end at 1.1 and stop;
    // from 0.5 downwards, five steps reach 0 and six reach -0.1. A little rounding is forgiven: an
    // excess of 5e-14 passes, while 0.9 + 0.1000000000002 exceeds 1 by 2e-13 and stops.
    const std::vector<sweep> cases = {
        {"up to one",
         "xalloy = 0.2 " + sweeping + "alloy-sweep-step-size = 0.1 alloy-sweep-number-of-steps = 8",
         0.1,
         8,
         {}},
        {"past one",
         "xalloy = 0.2 " + sweeping + "alloy-sweep-step-size = 0.1 alloy-sweep-number-of-steps = 9",
         0,
         0,
         {" It seems that 'alloy-sweep-number-of-steps' multiplied by",
          " concentration larger than 1 which does not make sense.", " x = 1.1000000000000001"}},
        {"down to zero",
         "xalloy = 0.5 " + sweeping + "alloy-sweep-step-size = -0.1 alloy-sweep-number-of-steps = 5",
         -0.1,
         5,
         {}},
        {"below zero",
         "xalloy = 0.5 " + sweeping + "alloy-sweep-step-size = -0.1 alloy-sweep-number-of-steps = 6",
         0,
         0,
         {" 'alloy-sweep-step-size' leads to a negative alloy", " concentration which does not make sense."}},
        {"rounding above one",
         "xalloy = 1.00000000000005 " + sweeping +
             "alloy-sweep-step-size = 0.1 alloy-sweep-number-of-steps = 0",
         0.1,
         0,
         {}},
        {"more than rounding",
         "xalloy = 0.9 " + sweeping +
             "alloy-sweep-step-size = 0.1000000000002 alloy-sweep-number-of-steps = 1",
         0,
         0,
         {" concentration larger than 1 which does not make sense."}},
        {"content above one",
         "xalloy = 1.5",
         0,
         0,
         {" Alloy concentration must be less than >one< ! I`ve found",
          " xalloy = 1.5000000000000000 in line no. 2"}},
        {"a form of no", "xalloy = 0.3 alloy-sweep-active = No", 0, 0, {}},
        {"neither yes nor no",
         "xalloy = 0.3 alloy-sweep-active = y",
         0,
         0,
         {title("! Got troubles in SUBROUTINE read_para_constant."),
          " Entry for 'alloy-sweep-active' must be 'yes' or 'no'."}},
        {"no step size",
         "xalloy = 0.3 " + sweeping + "alloy-sweep-number-of-steps = 2",
         0,
         0,
         {" Entry for 'alloy-sweep-step-size' must be present if", " 'alloy-sweep-active = yes'."}},
        {"no number of steps",
         "xalloy = 0.3 " + sweeping + "alloy-sweep-step-size = 0.1",
         0,
         0,
         {" Entry for 'alloy-sweep-number-of-steps' must be present if"}},
        {"a negative number of steps",
         "xalloy = 0.3 " + sweeping + "alloy-sweep-step-size = 0.1 alloy-sweep-number-of-steps = -1",
         0,
         0,
         {" Entry for 'alloy-sweep-number-of-steps' must not be negative."}},
        {"no content",
         "alloy-sweep-active = no",
         0,
         0,
         {" Missing input for", " Keyword  : $alloy-function", " Specifier: xalloy",
          " This input is required for the alloying function.", " constant of material no. 1"}},
    };
    for (const auto& k : cases) {
        const auto r = read_kind("constant", k.specifiers);
        // A case with expected lines is finished once its report is found. The values left behind
        // by a stopped reader are not looked at.
        if (!k.lines.empty()) {
            expect_lines(k.what, r, k.lines);
            continue;
        }
        ASSERT_FALSE(r.stopped()) << k.what << "\n" << r.out;
        // "No" with a capital is accepted as a form of no, and a case without the sweeping text
        // must leave both the module-wide flag and the flag in the record false.
        const bool active = k.specifiers.find(sweeping) != std::string::npos;
        EXPECT_EQ(pc::alloysweepl, active) << k.what;
        EXPECT_EQ(pc::para_constant[0].sweep_activel, active) << k.what;
        EXPECT_DOUBLE_EQ(pc::alloysweepconcstep, k.last_step) << k.what;
        EXPECT_EQ(pc::alloysweepnumberofsteps, k.steps) << k.what;
    }
    // A step size without the sweep stays in the record only.
    ASSERT_FALSE(read_kind("constant", "xalloy = 0.5 alloy-sweep-step-size = 0.1").stopped());
    // The record keeps what the input said, whereas the module-wide step is set only by an active
    // sweep. Code that reads the record therefore has to look at its flag too.
    EXPECT_DOUBLE_EQ(pc::para_constant[0].sweep_step_size, 0.1);
    EXPECT_DOUBLE_EQ(pc::alloysweepconcstep, 0.0);
    // Two sweeping profiles: the second one stops.
    const std::string sweep = " function-name = constant xalloy = 0.2 alloy-sweep-active = yes"
                              " alloy-sweep-step-size = 0.1 alloy-sweep-number-of-steps = 2\n";
    // Either profile would be accepted alone, since 0.2 + 2 * 0.1 = 0.4 stays below 1. The stop
    // comes from the second one meeting a sweep that is already active.
    expect_lines("two sweeps",
                 read({{2, "constant"}, {2, "constant"}},
                      " material-number = 1" + sweep + " material-number = 2" + sweep),
                 {" Only one alloy 'function-number' can have", " 'alloy-sweep-active = yes' at present."});
}

// Many cases leave out the specifiers after the faulty one, although a missing one is a fault as
// well. The report expected is that of the first fault met, so these cases also fix the order in
// which a reader checks its input. Reordering the checks in a reader can make them fail with a
// report of missing input.
struct reader_fault {
    const char* what;
    std::string kind, specifiers, axes;
    std::vector<std::string> lines;
};

// This is the second line of the report on a wrong number of values. The report on the four
// contents of a bilinear profile ends differently and is spelled out in its case.
const std::string petty = " and not less - I`m somewhat petty with respect to that.";

TEST_F(AlloyInput, GaussianReadersCheckWhatTheyRead) {
    // This is a valid set for the 2D kinds except for the plane, so a case can add a single fault.
    // The rotation angles may be left out.
    const std::string g2 = "gauss-center = 0 0 gauss-width = 1 4 xalloy-minimum = 0.1 xalloy-maximum = 0.3 ";
    // The same specifier has different lengths by kind: the xy 2D kind wants three rotation
    // angles, the plain one a single angle. A width must be above zero, a minimum not negative and
    // a maximum not below its minimum. A direction has one axis different from zero and a plane
    // has two, so 1 1 0 is refused as a direction and 1 0 0 as a plane.
    const std::vector<reader_fault> cases = {
        {"xy 2D with one angle",
         "xy-gaussian-2d",
         g2 + "rotation-angles = 0.5 gauss-plane = 1 1 0",
         "xy",
         {title("! Got troubles in SUBROUTINE read_para_xy_gaussian_2d"), " Inconsistent input for",
          " Specifier: rotation-angles", " Exactly 3 numbers are expected for this specifier - not more",
          petty}},
        {"plain 2D with three angles",
         "one-m-gaussian-2d",
         g2 + "rotation-angles = 1 2 3 gauss-plane = 1 1 0",
         "xy",
         {title("! Got troubles in SUBROUTINE read_para_one_m_gaussian_2d"),
          " What I`ve found is:  1.0000000000000000 2.0000000000000000 3.0000000000000000",
          " Exactly 1 number is expected for this specifier - not more"}},
        {"no plane",
         "one-m-gaussian-2d",
         g2,
         "xy",
         {" Missing input for", " Specifier: gauss-plane",
          " This input is required for the alloying function", " one-m-gaussian-2d of material no. 1"}},
        {"a centre too many",
         "gaussian-2d",
         "gauss-center = 0 0 0",
         "xy",
         {" Exactly 2 numbers are expected for this specifier - not more"}},
        {"a width of zero",
         "gaussian-1d",
         "gauss-center = 0 gauss-width = 0",
         "x",
         {" Uups - whether I can represent a delta function nor a",
          " Specifier: gauss-width = 0.0000000000000000", " Line     : 2"}},
        {"a negative minimum",
         "gaussian-3d",
         "gauss-center = 0 0 0 gauss-width = 1 1 1 xalloy-minimum = -0.1 xalloy-maximum = 0.3",
         "xyz",
         {" Ehh - what`s that? Should I put holes in the alloy. You",
          " Specifier: xalloy-minimum = -0.10000000000000001"}},
        {"a maximum below the minimum",
         "gaussian-1d",
         "gauss-center = 0 gauss-width = 1 xalloy-minimum = 0.3 xalloy-maximum = 0.2",
         "x",
         {" Usually, the maximum is not smaller than the minimum - did",
          " xalloy-minimum = 0.29999999999999999", " xalloy-maximum = 0.20000000000000001"}},
        {"a direction of two axes",
         "gaussian-1d",
         "gauss-center = 0 gauss-width = 1 xalloy-minimum = 0.1 xalloy-maximum = 0.3 gauss-dir = 1 1 0",
         "x",
         {" Only one of the following entries allowed:", " 1 0 0  ||  0 1 0  ||  0 0 1",
          " What I`ve found is:  1 1 0"}},
        {"xy plane of one axis",
         "xy-gaussian-2d",
         g2 + "gauss-plane = 1 0 0",
         "xy",
         {" 1 1 0  ||  0 1 1  ||  1 0 1", " What I`ve found is:  1 0 0"}},
        {"xy 3D without maximum",
         "xy-one-m-gaussian-3d",
         "gauss-center = 0 0 0 gauss-width = 1 1 1 xalloy-minimum = 0.1",
         "xyz",
         {title("! Got troubles in SUBROUTINE read_para_xy_one_m_gaussian_3d"), " Specifier: xalloy-maximum",
          " xy-one-m-gaussian-3d of material no. 1"}},
    };
    for (const auto& k : cases)
        expect_lines(k.what, read_kind(k.kind, k.specifiers, k.axes), k.lines);

    // A tilted 2D profile read from the input answers as its formula says.
    auto r = read_kind("gaussian-2d", g2 + "rotation-angles = 0.7853981633974483 gauss-plane = 1 1 0", "xy");
    ASSERT_FALSE(r.stopped()) << r.out;
    // Turned by 45 degrees, the point (1, 0) has the squared components 0.5 and 0.5. With widths 1
    // and 4 the exponent is 0.5 / 2 + 0.5 / 32 = 0.265625, and 0.1 + 0.2 * exp(-0.265625) =
    // 0.2533453. Unequal widths are needed here, since a round profile would not notice the angle.
    EXPECT_NEAR(sq3::alloy(2, 1, std::vector<double>{1, 0})[0], 0.2533453, 5e-8);
    // The xy kinds store what they are given, unchecked, and three angles.
    r = read_kind("xy-gaussian-1d",
                  "gauss-center = 0 gauss-width = -1 xalloy-minimum = 0.5 xalloy-maximum = 0.2"
                  " gauss-dir = 0 -1 0");
    ASSERT_FALSE(r.stopped()) << r.out;
    // The input gave no angles, so the three zeros are what the reader fills in by itself.
    EXPECT_EQ(pa::para_xy_gaussian_1d[0].rotation_angles, (std::vector<double>{0, 0, 0}));
    EXPECT_DOUBLE_EQ(pa::para_xy_gaussian_1d[0].gauss_width[0], -1.0);
    // A plain 1D kind reads angles of any length and keeps none.
    r = read_kind("gaussian-1d", "gauss-center = 10 gauss-width = 2 xalloy-minimum = 0.1 xalloy-maximum = 0.3"
                                 " rotation-angles = 1 2 gauss-dir = 1 0 0");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(pa::para_gaussian_1d[0].rotation_angles.empty());
    // The position 14 lies two widths from the centre 10, so the content is 0.1 + 0.2 * exp(-2) =
    // 0.1270671.
    EXPECT_NEAR(sq3::alloy(3, 1, std::vector<double>{14})[0], 0.1270671, 5e-8);
}

TEST_F(AlloyInput, GradedReadersCheckWhatTheyRead) {
    // These two specifiers are valid, so the cases that start with them get as far as the origin
    // or the orientation.
    const std::string ok = "xalloy-from-to = 0.1 0.3 vary-from-pos-to-pos = 10 20 ";
    // Both contents must lie between 0 and 1. The positions must ascend, and equal ones get a
    // report of their own because the difference is required to be at least 1e-30. The origin of a
    // Fermi function must lie inside the range: 10 is the lower end of 10 to 20 and is refused. An
    // orientation needs exactly one entry different from zero, so both 1 1 0 and 0 0 0 stop.
    const std::vector<reader_fault> cases = {
        {"a negative content",
         "linear",
         "xalloy-from-to = -0.01 0.3",
         "x",
         {title("! Got troubles in SUBROUTINE read_para_linear."), " Unphysical input for",
          " Specifier: xalloy-from-to", " Alloy concentration must be positive! I`ve found",
          " xalloy-from-to = -1.0000000000000000E-002 0.29999999999999999 in line no. 2"}},
        {"a content above one",
         "parabolic",
         "xalloy-from-to = 0.3 1.01",
         "x",
         {title("! Got troubles in SUBROUTINE read_para_parabolic."),
          " Alloy concentration must be less than >one< ! I`ve found"}},
        {"one content",
         "linear",
         "xalloy-from-to = 0.3",
         "x",
         {" Exactly 2 numbers are expected for this specifier - not more", petty}},
        {"positions the wrong way",
         "linear",
         "xalloy-from-to = 0.1 0.3 vary-from-pos-to-pos = 20 10",
         "x",
         {" Unexpected input for", " lower position , higher position . I`ve found"}},
        {"equal positions",
         "linear",
         "xalloy-from-to = 0.1 0.3 vary-from-pos-to-pos = 10 10",
         "x",
         {" Unpleasent input for", " should differ by at least 10^-30. I`ve found", " this subroutine."}},
        {"an origin at the range's end",
         "Fermi-function",
         ok + "origin = 10",
         "x",
         {title("! Got troubles in SUBROUTINE read_para_FermiFunction."),
          " For input of origin of Fermi function it must hold:", " origin          = 10.000000000000000"}},
        {"two origins",
         "Fermi-function",
         ok + "origin = 12 13",
         "x",
         {" Exactly 1 number is expected for this specifier - not more"}},
        {"no decay length",
         "Fermi-function",
         ok + "origin = 15 orientation = 1 0 0",
         "x",
         {" Missing input for", " Specifier: Fermi-function-lambda"}},
        {"two axes",
         "linear",
         ok + "orientation = 1 1 0",
         "x",
         {" Only one of the following entries allowed:", " What I`ve found is:  1 1 0"}},
        {"no axis", "linear", ok + "orientation = 0 0 0", "x", {" What I`ve found is:  0 0 0"}},
        {"an axis of two numbers",
         "parabolic",
         ok + "orientation = 1 0",
         "x",
         {" Exactly 3 numbers are expected for this specifier - not more"}},
        {"xy-constant without content",
         "xy-constant",
         "",
         "x",
         {title("! Got troubles in SUBROUTINE read_para_xy_constant"), " Specifier: xalloy"}},
    };
    for (const auto& k : cases)
        expect_lines(k.what, read_kind(k.kind, k.specifiers, k.axes), k.lines);

    auto r =
        read_kind("Fermi-function", ok + "origin = 15 Fermi-function-lambda = 1 orientation = 0 -1 0", "xy");
    ASSERT_FALSE(r.stopped()) << r.out;
    // At the origin of the Fermi function the content is halfway between its ends, (0.1 + 0.3) / 2
    // = 0.2. The orientation 0 -1 0 selects y, and its sign does no harm. Had x = 0 been used, 15
    // decay lengths away, the result would lie close to one of the ends.
    EXPECT_NEAR(sq3::alloy(24, 1, std::vector<double>{0, 15})[0], 0.2, 1e-15);
    // The contents 2 and -1 and the descending positions 5 and 1 would each stop the plain linear
    // reader. The xy kind accepts them and keeps the values in the order given.
    r = read_kind("xy-linear", "xalloy-from-to = 2 -1 vary-from-pos-to-pos = 5 1 orientation = 0 0 1");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(pa::para_xy_linear[0].xalloy_from_to, (std::array<double, 2>{2, -1}));
    // An axis that is not simulated passes the reader and stops the evaluation.
    r = read_kind("linear", ok + "orientation = 0 0 1", "xy");
    ASSERT_FALSE(r.stopped()) << r.out;
    // The reader checks only that one axis is named, not that it is simulated. z passes in an xy
    // simulation, and the stop comes from the first evaluation, so that call needs a capture of
    // its own.
    expect_lines("an axis not simulated", test_support::run_captured([] {
                     sq3::alloy(8, 1, std::vector<double>{0, 0});
                 }),
                 {title("! Got troubles in FUNCTION linear."),
                  " You specified an alloy function which varies in a direction"});
}

TEST_F(AlloyInput, CornerReadersCheckWhatTheyRead) {
    // The four x y pairs go round the rectangle: (0,0), (10,0), (10,20), (0,20). Neighbouring
    // corners share a coordinate, which the reader verifies.
    const std::string rect = "position-corners = 0 0 10 0 10 20 0 20 ";
    // The contents follow the same round, so 0.4 belongs to (10,20) and 0.3 to (0,20). Four
    // different values make a mix-up of corners visible.
    const std::string corners = "xalloy-at-corners = 0.1 0.2 0.4 0.3 ";
    // In the case of corners that do not meet, the fourth corner has x = 1 where the first has 0,
    // so the sides are not parallel to the axes. In the rectangle of no width both x values are 0.
    // The plane 2 0 0 is reported as not simulated, while 1 1 1 in three dimensions fails for
    // naming three axes. The box of the last case is sound, 10 by 20 by 40 with eight corners, so
    // only the two simulated dimensions are at fault.
    const std::vector<reader_fault> cases = {
        {"three contents",
         "bilinear",
         "xalloy-at-corners = 0.1 0.2 0.3",
         "xy",
         {title("! Got troubles in SUBROUTINE read_para_bilinear."),
          " Exactly 4 numbers are expected for this specifier - not",
          " more and not less - take care, I`ll become angry"}},
        {"a content above one",
         "bilinear",
         "xalloy-at-corners = 0.1 0.2 1.01 0.3",
         "xy",
         {" Alloy concentration must be less than >one< ! I`ve found"}},
        {"a negative content",
         "triparabolic",
         "xalloy-minimum = 0.1 xalloy-at-corners = 0 0 0 0 0 0 0 -0.01",
         "xyz",
         {title("! Got troubles in SUBROUTINE read_para_triparabolic."),
          " Alloy concentration must be positive! I`ve found"}},
        {"corners that do not meet",
         "bilinear",
         corners + "position-corners = 0 0 10 0 10 20 1 20",
         "xy",
         {" Four coordinate pairs (8 numbers) are expected with the", " Same names indicate equal numbers!",
          "  ---------------------------------", " |x1,y2 (4)               x2,y2 (3)|"}},
        {"a rectangle of no width",
         "bilinear",
         corners + "position-corners = 0 0 0 0 0 20 0 20",
         "xy",
         {" whereby  x1 < x2  and  y1 < y2 !"}},
        {"seven corner coordinates",
         "bilinear",
         corners + "position-corners = 0 0 10 0 10 20 0",
         "xy",
         {" Exactly 8 numbers are expected for this specifier - not more", petty}},
        {"a plane in 1D",
         "bilinear",
         corners + rect + "orientation = 1 1 0",
         "x",
         {" Inconsistent input for", " Give me some hints in which way I should apply an alloying"}},
        {"a plane not simulated",
         "bilinear",
         corners + rect + "orientation = 2 0 0",
         "xy",
         {" Alloying function varies in a plane which is not simulated!",
          " simulation_orientation      =  1 1 0", " alloy conc. varies in plane =  2 0 0"}},
        {"three axes for a rectangle",
         "biparabolic",
         "xalloy-minimum = 0.1 " + corners + rect + "orientation = 1 1 1",
         "xyz",
         {" Only one of the following entries allowed:", " 1 1 0  ||  0 1 1  ||  1 0 1"}},
        {"a centre content above one",
         "biparabolic",
         "xalloy-minimum = 1.5",
         "xy",
         {" Specifier: xalloy-minimum", " xalloy-minimum = 1.5000000000000000 in line no. 2"}},
        {"a box in 2D",
         "triparabolic",
         "xalloy-minimum = 0.1 xalloy-at-corners = 0.3 0.3 0.3 0.3 0.3 0.3 0.3 0.3 position-corners = 0 0 0 "
         "10 0 0 10 "
         "20 0 0 20 0 0 0 40 10 0 40 10 20 40 0 20 40 orientation = 1 1 1",
         "xy",
         {" Inconsistent input for", " Keyword  : $alloy-function"}},
    };
    for (const auto& k : cases)
        expect_lines(k.what, read_kind(k.kind, k.specifiers, k.axes), k.lines);

    auto r = read_kind("bilinear", corners + rect + "orientation = 1 -1 0", "xy");
    ASSERT_FALSE(r.stopped()) << r.out;
    // The point lies 0.2 along x and 0.25 along y. The lower side gives 0.1 + 0.2 * 0.1 = 0.12,
    // the upper one 0.3 + 0.2 * 0.1 = 0.32, and between them 0.12 + 0.25 * 0.2 = 0.17. The
    // negative entry in the orientation still names the xy plane.
    EXPECT_NEAR(sq3::alloy(9, 1, std::vector<double>{2, 5})[0], 0.17, 1e-15);
    // The xy kind takes contents outside 0 to 1, four corners in one point and a plane in a 1D
    // simulation, each of which stops the plain bilinear reader.
    r = read_kind("xy-bilinear",
                  "xalloy-at-corners = -1 2 0 0 position-corners = 5 5 5 5 5 5 5 5 orientation = 1 1 0");
    ASSERT_FALSE(r.stopped()) << r.out;
    // Unequal corners of a biparabolic profile stop only when it is evaluated.
    r = read_kind("biparabolic", "xalloy-minimum = 0.1 " + corners + rect + "orientation = 1 1 0", "xy");
    ASSERT_FALSE(r.stopped()) << r.out;
}

TEST_F(AlloyInput, AxialReadersCheckWhatTheyRead) {
    // These three kinds need three simulated axes. The first two cases have valid parameters and a
    // full origin, so the dimension alone stops them. The parameters of onion and trumpet may not
    // exceed 1, though 1 itself is accepted, as the trumpet read below shows. The last case is
    // complete apart from its origin, which has no default.
    const std::vector<reader_fault> cases = {
        {"a cone in 2D",
         "inv-triangle",
         "xalloy-from-to = 0.2 0.8 origin = 0 0 0",
         "xy",
         {title("! Got troubles in SUBROUTINE read_para_inv_triangle"), " Inconsistent input for",
          " The alloy function inv-triangle varies with the distance from a",
          " three-dimensional simulation. The simulation has dimension 2."}},
        {"an onion in 1D",
         "onion",
         "onion-parameters = 0.1 0.2 0.01 0.5 origin = 0 0 0",
         "x",
         {title("! Got troubles in SUBROUTINE read_para_onion"),
          " three-dimensional simulation. The simulation has dimension 1."}},
        {"three trumpet parameters",
         "trumpet",
         "trumpet-parameters = 0.3 0.9 0.1",
         "xyz",
         {title("! Got troubles in SUBROUTINE read_para_trumpet"),
          " Exactly 4 numbers are expected for this specifier - not more", petty}},
        {"a parameter above one",
         "onion",
         "onion-parameters = 0.1 0.2 1.5 0.5",
         "xyz",
         {" Unphysical input for", " parameters must be between 0d0 and 1d0"}},
        {"a content above one",
         "inv-triangle",
         "xalloy-from-to = 1.0 1.01",
         "xyz",
         {" Alloy concentration must be less than >one< ! I`ve found"}},
        {"a negative content",
         "inv-triangle",
         "xalloy-from-to = -0.1 0.5",
         "xyz",
         {" Alloy concentration must be positive! I`ve found"}},
        {"an origin in a plane",
         "trumpet",
         "trumpet-parameters = 0.3 0.9 0.1 1 origin = 0 0",
         "xyz",
         {" Specifier: origin", " Exactly 3 numbers are expected for this specifier - not more"}},
        {"no origin",
         "onion",
         "onion-parameters = 0.1 0.2 0.01 0.5",
         "xyz",
         {" Missing input for", " Specifier: origin"}},
    };
    for (const auto& k : cases)
        expect_lines(k.what, read_kind(k.kind, k.specifiers, k.axes), k.lines);

    // r = 2 from the axis, 5 above the origin.
    const auto r = read_kind("trumpet", "trumpet-parameters = 0.3 0.9 0.1 1 origin = 1 1 -2", "xyz");
    ASSERT_FALSE(r.stopped()) << r.out;
    // The inner factor is exp(-2 / e) = 0.479, so the bracket is 0.9 - 0.6 * 0.479 = 0.6125 and
    // the content 1 - 0.6125 = 0.3875. The first two parameters describe the bracket and not the
    // content itself, hence the subtraction from 1. The origin away from zero on each axis makes
    // sure that it is subtracted from the position.
    EXPECT_NEAR(sq3::alloy(20, 1, std::vector<double>{3, 1, 3})[0],
                1.0 - (0.9 + (0.3 - 0.9) * std::exp(-2.0 * std::exp(-1.0))), 1e-15);
}

} // namespace
