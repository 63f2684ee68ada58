// The engine's own data files and what is derived from them: orbital states
// and coupling numbering, the parse file, the on-site and pair sections of a
// material data file, alloy averaging of two parents, the object
// assignment, and a second engine run in one program run. Small files are
// written into a scratch directory that serves as the input directory.
#include "electronic_structure/TightBinding/lacewright/TB.hpp"
#include "electronic_structure/TightBinding/lacewright/input_data.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
namespace ctb = sq3::control_tight_binding;
using sq3::at1;
using test_support::contains;
using test_support::run_captured;

// Gives each test its own scratch directory and a freshly reset run state. The engine works on
// global parameters, so anything a test sets there would otherwise carry over into the next one.
class LacewrightDataFiles : public ::testing::Test {
  protected:
    // Some tests call this again in their body to get back to the starting state. That works
    // because the run state is reset first and create_directories accepts a directory that already
    // exists.
    void SetUp() override {
        sq3::run_state::reset_all();
        // The test name is part of the directory name, so two tests of one program run do not
        // share files.
        dir_ = std::filesystem::temp_directory_path() /
               ("lacewright_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        lw::parameter.path = dir_.string() + "/";
        // 2^-52 is the distance from 1.0 to the next larger double. It has to be set after the
        // reset.
        lw::parameter.emach = std::ldexp(1.0, -52);
    }
    void TearDown() override {
        sq3::run_state::reset_all();
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary, so it is closed and its text written out by the end of the
    // statement; the engine can open the file at once. Text from an earlier call with the same
    // name is replaced.
    void file(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // Opens a material data file as read_data does.
    void open_data(const std::string& name, const std::string& text) {
        // read_states and read_pairs are handed only their table, so the open file and the name
        // used in their messages reach them through lw::parameter. The caller closes file_num
        // again with close_file.
        file(name, text);
        lw::parameter.file_name = name;
        lw::parameter.file_num = lw::open_file((dir_ / name).string(), "read", true, false);
    }
    std::filesystem::path dir_;
};

// Drops the blank padding of the fixed-length names so that they compare equal to plain strings.
std::vector<std::string> names_of(const std::vector<lw::fixed_text<6>>& v) {
    std::vector<std::string> s;
    for (const auto& t : v)
        s.emplace_back(t.trimmed());
    return s;
}

// The return value counts the states the orbitals ask for, not the ones stored: 'p' with room for
// 2 stores px and py but returns 3. An unknown name such as 'x' adds nothing, so p, x, s gives 3 +
// 1 = 4. The order of the states follows the order of the orbitals, which is why d12 before d15
// puts dx2y2 first while plain 'd' puts it fourth.
TEST_F(LacewrightDataFiles, OrbitalStatesExpandAndNeverRunPastTheList) {
    struct case_t {
        std::vector<std::string> orbitals;
        int size;
        std::vector<std::string> states;
        int count;
    };
    const std::vector<case_t> cases = {
        {{"s", "p", "d", "s*"}, 10, {"s", "px", "py", "pz", "dxy", "dyz", "dzx", "dx2y2", "dz2r2", "s*"}, 10},
        {{"p", "x", "s"}, 4, {"px", "py", "pz", "s"}, 4},
        {{"d12", "d15"}, 5, {"dx2y2", "dz2r2", "dxy", "dyz", "dzx"}, 5},
        {{"p"}, 2, {"px", "py"}, 3}, // a list too short is filled, not overrun
    };
    for (const case_t& c : cases) {
        // The length of the list is the capacity that states_sym has to respect.
        std::vector<lw::fixed_text<6>> out(static_cast<std::size_t>(c.size));
        EXPECT_EQ(lw::states_sym(out, c.orbitals), c.count);
        EXPECT_EQ(names_of(out), c.states);
    }
}

TEST_F(LacewrightDataFiles, CouplingOrderSwapAndSort) {
    // The numbers and not the order in the file set the reference positions: pss is 2 and sps is 3
    // although sps is written first.
    file("states.in", "couplings number = 3\n 1 sss 3 sps\n 2 pss\n");
    lw::parameter.state_file = "states.in";
    lw::pair_coupling record;
    record.coupling = std::vector<lw::fixed_text<5>>{"sss", "sps", "pss"};
    EXPECT_EQ(lw::order_couplings(*record.coupling), (std::vector<int>{1, 3, 2}));
    // Swapping the two atoms turns sps into pss and the reverse, while sss stays. The record sss,
    // sps, pss is therefore looked up as sss, pss, sps, which gives 1, 2, 3 instead of 1, 3, 2.
    EXPECT_EQ(lw::swap_atoms(record), (std::vector<int>{1, 2, 3}));

    // Both value lists follow their positions: position 1 stood second, so its values 20 and 2
    // move to the front, and 10 and 1, which belong to position 3, go last.
    std::vector<int> positions{3, 1, 2};
    std::vector<double> v1{10, 20, 30};
    std::vector<double> v2{1, 2, 3};
    lw::sort_couplings(positions, v1, v2);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v1, (std::vector<double>{20, 30, 10}));
    EXPECT_EQ(v2, (std::vector<double>{2, 3, 1}));
    // Equal positions leave the values in the order they came in.
    std::vector<int> same{2, 2};
    std::vector<double> w1{7, 8};
    std::vector<double> w2{5, 6};
    lw::sort_couplings(same, w1, w2);
    EXPECT_EQ(w1, (std::vector<double>{7, 8}));

    const std::vector<std::string> reference{"sss", "sps"};
    // Trailing blanks do not count in the comparison and the result is a position counted from 1.
    // Case does count, so 'SPS' below is an unknown name and ends the run with status 1.
    EXPECT_EQ(lw::check_names(std::vector<std::string>{"sps  "}, reference), (std::vector<int>{2}));
    const auto r = run_captured([&] { lw::check_names(std::vector<std::string>{"SPS"}, reference); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " ERROR check_names: invalid name.")) << r.out;
}

// Each position 1 .. n has to be filled. An empty message marks the case that must succeed; there
// px is given before s and still lands at position 2. A position given twice shows up as the gap
// it leaves: with 1 s and 1 px it is position 2 that is reported.
TEST_F(LacewrightDataFiles, ReferencePositionsOutsideTheListOrUnfilledStop) {
    struct case_t {
        std::string text;
        std::string message;
    };
    const std::vector<case_t> cases = {
        {"states number = 2\n 2 px 1 s\n", ""},
        {"states number = 2\n 1 s 3 px\n", "list 'states number' : position 3 lies outside 1 .. 2."},
        {"states number = 2\n 1 s 1 px\n", "list 'states number' : position 2 is not given in 1 .. 2."},
        {"states number = 2\n 1 s two px\n", "an integer value is required, line 2 : value 'two'."},
    };
    for (const case_t& c : cases) {
        open_data("ref.in", c.text);
        // Declared outside the captured call so that the list can be checked after it returns.
        std::vector<std::string> list;
        const auto r = run_captured(
            [&] { list = lw::read_reference_list(lw::parameter.file_num, "ref.in", "states number"); });
        // Closed before the checks, since the next case writes and opens the same file name again.
        lw::close_file(lw::parameter.file_num);
        if (c.message.empty()) {
            EXPECT_FALSE(r.stopped()) << r.out;
            EXPECT_EQ(list, (std::vector<std::string>{"s", "px"}));
        } else {
            EXPECT_EQ(r.status, 1) << c.text;
            EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        }
    }
}

// The offset of an ion is added to each of its orbital energies, and an orbital is expanded into
// as many equal entries as its degeneracy. Ga p: 3.0 + 0.5 = 3.5, three times. N d12: 1.0 - 1.0 =
// 0.0, twice, then d15: 2.0 - 1.0 = 1.0, three times. The orbitals of one ion may run over several
// lines, as for Ga, or share one, as for N.
TEST_F(LacewrightDataFiles, OnSiteStatesWithOffsetsAndOneLetterIons) {
    open_data("m.dat", "number of ions = 2\nnumber of orbitals per ion = 3 2\nions = Ga N\n"
                       "Ga offset = 0.5\nGa onsite s -2.0 1\n p 3.0 3\n s* 6.0 1\n"
                       "N offset = -1.0\nN onsite d12 1.0 2 d15 2.0 3\n");
    lw::mat_ion_orbit table;
    const auto r = run_captured([&] { lw::read_states(table); });
    // A stopped read may leave the table incomplete, so the test ends here before the optional
    // lists are dereferenced.
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_EQ(table.ion.size(), 2u);
    const lw::ion_orbit& ga = at1(table.ion, 1);
    EXPECT_EQ(names_of(*ga.state), (std::vector<std::string>{"s", "px", "py", "pz", "s*"}));
    EXPECT_EQ(*ga.energy, (std::vector<double>{-1.5, 3.5, 3.5, 3.5, 6.5}));
    // The data give no spin-orbit entry, and the field then stays without a value instead of
    // holding zeros.
    EXPECT_FALSE(ga.so_energy.has_value());
    const lw::ion_orbit& n = at1(table.ion, 2);
    EXPECT_EQ(names_of(*n.state), (std::vector<std::string>{"dx2y2", "dz2r2", "dxy", "dyz", "dzx"}));
    EXPECT_EQ(*n.energy, (std::vector<double>{0.0, 0.0, 1.0, 1.0, 1.0}));
    lw::close_file(lw::parameter.file_num);
}

TEST_F(LacewrightDataFiles, OrbitalsThatDoNotMatchTheirDegeneracyStop) {
    struct case_t {
        std::string onsite;
        std::string message;
    };
    const std::vector<case_t> cases = {
        {"Ga onsite s 1.0 1 p 2.0 2\n",
         "ion 'Ga', orbital 'p' : degeneracy 2 differs from the 3 states of the orbital."},
        {"Ga onsite s 1.0 1 f 2.0 7\n",
         "ion 'Ga', orbital 'f' : unknown orbital name (s, s*, p, d, d12 or d15)."},
        {"Ga onsite s 1.0 1 p x 3\n", "Data 'Ga onsite' : a real value is required, line 5 : value 'x'."},
        {"", "Data list 'Ga onsite' missing."},
    };
    for (const case_t& c : cases) {
        open_data("m.dat", "number of ions = 1\nnumber of orbitals per ion = 2\nions = Ga\nGa offset = 0\n" +
                               c.onsite);
        lw::mat_ion_orbit table;
        const auto r = run_captured([&] { lw::read_states(table); });
        lw::close_file(lw::parameter.file_num);
        EXPECT_EQ(r.status, 1) << c.onsite;
        EXPECT_TRUE(contains(r.out, "file 'm.dat'")) << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    }
}

// A pair line holds the two ions, the number of couplings and the neighbour order: 'Ga As 2 1'
// announces two couplings for first neighbours, 'As As 0 2' none for second neighbours.
TEST_F(LacewrightDataFiles, PairSection) {
    open_data("m.dat", "number of pairs = 2\npair 1 = Ga As 2 1\npair 2 = As As 0 2\n"
                       "Ga As coupling 12\nwrong 9 9\nGa As coupling 1\nsss -1.6 2.0\nsps 2.5 3.0 ignored\n"
                       "Ga As pair reference distance 1 = 2.448\nAs As coupling 2\n"
                       "As As pair reference distance 2 = 4.0\n");
    // One table serves all three reads, so the test also shows that a read replaces what an
    // earlier one left.
    lw::mat_pair_coupling table;
    // "Ga As coupling 1" also answers a line that continues it without a
    // blank, so the first such line in the file wins: its two couplings are
    // "wrong 9 9" and the line of the real label, which is no coupling.
    auto r = run_captured([&] { lw::read_pairs(table); });
    ASSERT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Data 'Ga As coupling 1' : a real value is required, line 6 : value 'As'."))
        << r.out;
    lw::close_file(lw::parameter.file_num);

    // The same data without the 'coupling 12' block, so the label now finds its own line. Each
    // coupling line gives the name, the energy and the distance exponent; text after these is
    // skipped.
    open_data("m.dat", "number of pairs = 2\npair 1 = Ga As 2 1\npair 2 = As As 0 2\n"
                       "Ga As coupling 1\nsss -1.6 2.0\nsps 2.5 3.0 ignored\n"
                       "Ga As pair reference distance 1 = 2.448\nAs As coupling 2\n"
                       "As As pair reference distance 2 = 4.0\n");
    r = run_captured([&] { lw::read_pairs(table); });
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_EQ(table.pair.size(), 2u);
    const lw::pair_coupling& p = at1(table.pair, 1);
    EXPECT_EQ(*p.energy, (std::vector<double>{-1.6, 2.5}));
    EXPECT_EQ(*p.dist, (std::vector<double>{2.0, 3.0}));
    EXPECT_EQ(p.ref_dist, 2.448);
    // With zero couplings the list exists but is empty, so it may be dereferenced.
    EXPECT_TRUE(at1(table.pair, 2).energy->empty());
    EXPECT_EQ(at1(table.pair, 2).order, 2);
    lw::close_file(lw::parameter.file_num);

    // Zero pairs is a valid file that needs no further labels, and the two pairs of the previous
    // read must be gone afterwards.
    open_data("m.dat", "number of pairs = 0\n");
    r = run_captured([&] { lw::read_pairs(table); });
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(table.pair.empty());
    lw::close_file(lw::parameter.file_num);
}

// A parse file for read_parse with the $tight-binding settings it copies.
class LacewrightParseFile : public LacewrightDataFiles {
  protected:
    // The base set-up has to run first because it resets the run state; settings made before it
    // would be lost.
    void SetUp() override {
        LacewrightDataFiles::SetUp();
        lw::parameter.parse_file = "parse.in";
        ctb::supercell_end = {10, 10, 10};
        ctb::periodic_boundariesc = "xy";
        ctb::eigenvalues_filenamec = "ev.dat";
        // The solver settings differ on purpose from the empty and false values of the reset
        // engine state, so a test can tell whether read_parse copied them.
        ctb::diagonalization_methodc = "lanczos";
        ctb::conductionl = true;
        ctb::conduction_guess = {1.0, 2.0};
    }
    // n counts the matrix as well: n = 2 reads the matrix and object 1.
    test_support::captured parse(const std::string& text, int n) {
        file("parse.in", text);
        return run_captured([n] { lw::read_parse(n); });
    }
};

// The entries of the matrix carry no object number. In the engine's lists the matrix takes
// position 1, so object k of the parse file is found at position k + 1.
const std::string matrix = "supercell = GaAs\nis an alloy = F\nnumber of parent materials = 1\n"
                           "parent material file 1 = GaAs.dat\nshape file = none\n";

// The well start is passed as text so that a test can put something there that is not a number.
std::string object(int k, const std::string& name, const std::string& well_start = "1.0") {
    const std::string ks = std::to_string(k);
    return "object " + ks + " = " + name + "\nobject " + ks +
           " is an alloy = F\nnumber of parent materials in object " + ks +
           " = 1\nparent material file 1 in object " + ks + " = " + name + ".dat\nwell flag " + ks +
           " = T\nwell start " + ks + " = " + well_start + "\nwell end " + ks + " = 2.0\nshape file " + ks +
           " = none\n";
}

// Object 12 stands first in the file. If the label 'object 1' also matched 'object 12', the run
// would take InAs and its data file in place of AlAs.
TEST_F(LacewrightParseFile, ObjectLabelsMatchWholeNumbers) {
    const auto r = parse(object(12, "InAs") + matrix + object(1, "AlAs"), 2);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "\n  INCLUDING 1 OBJECTS\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\n object 1 : AlAs\n")) << r.out;
    EXPECT_EQ(at1(lw::input_data.object_file, 2).files.at(0), "AlAs.dat");
    EXPECT_EQ(at1(lw::parameter.QW_start, 2), 1.0);
    EXPECT_TRUE(contains(r.out, "\n  => xy periodic boundary conditions.\n")) << r.out;
    // Nothing is diagonalised: no solver setting is taken, the result file name is.
    EXPECT_TRUE(lw::parameter.diag_method == "");
    EXPECT_FALSE(lw::parameter.conduction_flag);
    EXPECT_TRUE(lw::parameter.eigenvalues_file == "ev.dat");
}

// The concentration goes to lw::parameter, the disorder parameter to lw::input_data, both at
// position 1 for the matrix. The random placement flag is left at its reset value, which selects
// the averaged treatment.
TEST_F(LacewrightParseFile, AlloysWithoutRandomPlacementAreVirtualCrystals) {
    const std::string alloy =
        "supercell = AlGaAs\nis an alloy = T\nalloy concentration = 0.3\n"
        "disorder parameter = 0.1\nnumber of parent materials = 2\n"
        "parent material file 1 = GaAs.dat\nparent material file 2 = AlAs.dat\nshape file = none\n";
    const auto r = parse(alloy, 1);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "\n  => alloys treated in the VCA approximation.\n")) << r.out;
    EXPECT_EQ(at1(lw::parameter.alloy_conc, 1), 0.3);
    EXPECT_EQ(at1(lw::input_data.disorder_param, 1), 0.1);
}

// The one-parent alloy leaves out the parent file line, so the count itself must be refused before
// file names are looked for. The last case asks for two materials and supplies only the matrix.
TEST_F(LacewrightParseFile, BadEntriesStop) {
    struct case_t {
        std::string text;
        int n;
        std::string message;
    };
    const std::string one_parent_alloy = "supercell = AlGaAs\nis an alloy = T\nalloy concentration = 0.3\n"
                                         "disorder parameter = 0.1\nnumber of parent materials = 1\n";
    const std::vector<case_t> cases = {
        {matrix + object(1, "AlAs", "start"), 2,
         "Data list should have the form :   'well start 1 = coordinates of point'."},
        {one_parent_alloy, 1,
         "data 'number of parent materials' : an alloy needs exactly 2 parent material files, not 1."},
        {"is an alloy = F\n", 1, "Data list 'supercell =' missing."},
        {matrix, 2, "Data list 'object 1 =' missing."},
    };
    for (const case_t& c : cases) {
        sq3::run_state::reset_all();
        // The reset clears the parse file name and the settings with it, so they are put back for
        // each case.
        SetUp();
        const auto r = parse(c.text, c.n);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(contains(r.out, "parse.in")) << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    }
}

// The averaging tests depend on the number of states and not on their names, so every state is
// called 's'.
lw::ion_orbit ion(const char* name, std::vector<double> energy) {
    lw::ion_orbit r;
    r.name = name;
    // The size is read here, before the energies are moved away in the next statement.
    r.state = std::vector<lw::fixed_text<6>>(energy.size(), lw::fixed_text<6>("s"));
    r.energy = std::move(energy);
    return r;
}

// One first-neighbour sss coupling with reference distance d, distance exponent eta and energy e.
lw::pair_coupling pair(const char* a, const char* b, double d, double eta, double e) {
    lw::pair_coupling p;
    p.ions = {lw::element_name(a), lw::element_name(b)};
    p.order = 1;
    p.ref_dist = d;
    p.coupling = std::vector<lw::fixed_text<5>>{"sss"};
    p.energy = std::vector<double>{e};
    p.dist = std::vector<double>{eta};
    return p;
}

struct alloy_result {
    lw::mat_ion_orbit ions;
    lw::mat_pair_coupling pairs;
};

// x is the weight of the second parent and b the disorder parameter. The ion table needs its final
// size before the two state calls, since they fill it in place, and one counter starting at 0 is
// handed from the common to the uncommon species.
alloy_result average(const std::vector<lw::mat_ion_orbit>& ions, double x, double b) {
    alloy_result r;
    r.ions.ion.resize(static_cast<std::size_t>(lw::alloy_ion_count(ions)));
    int counter = 0;
    lw::alloy_states_common(r.ions, ions, counter, x, b);
    lw::alloy_states_uncommon(r.ions, ions, counter, x, b);
    std::vector<lw::mat_pair_coupling> pairs(2);
    at1(pairs, 1).pair = {pair("Ga", "As", 2.0, 2.0, -1.0)};
    at1(pairs, 2).pair = {pair("Al", "As", 2.5, 3.0, -2.0)};
    lw::alloy_pairs(r.pairs, pairs, x, b);
    return r;
}

// Without random placement the ions at one position of the two parents are averaged whatever their
// species, so Ga and Al get the same energies.
TEST_F(LacewrightDataFiles, AlloyAveragingOfTwoParents) {
    std::vector<lw::mat_ion_orbit> ions(2);
    at1(ions, 1).ion = {ion("Ga", {1.0, 2.0}), ion("As", {-4.0})};
    at1(ions, 2).ion = {ion("Al", {3.0, 6.0}), ion("As", {-8.0})};
    // The end points give back the parents.
    for (const double x : {0.0, 1.0}) {
        const alloy_result r = average(ions, x, 0.7);
        const int p = x == 0.0 ? 1 : 2;
        EXPECT_EQ(*at1(r.ions.ion, 1).energy, *at1(at1(ions, p).ion, 1).energy);
        EXPECT_EQ(*at1(r.ions.ion, 2).energy, *at1(at1(ions, p).ion, 2).energy); // As, common
        EXPECT_EQ(*at1(r.ions.ion, 3).energy, *at1(at1(ions, p).ion, 1).energy);
        EXPECT_NEAR(at1(r.pairs.pair, 1).ref_dist, p == 1 ? 2.0 : 2.5, 1e-15);
        EXPECT_NEAR(at1(*at1(r.pairs.pair, 2).energy, 1), p == 1 ? -1.0 : -2.0, 1e-14);
    }
    // x = 0.5, b = 2: A + D is P2. Parents [Ga, As] and [Al, As] give
    // [Ga, As, Al]: parent 1's ions in its order, then the other species.
    const alloy_result r = average(ions, 0.5, 2.0);
    std::vector<std::string> order;
    for (const lw::ion_orbit& i : r.ions.ion)
        order.emplace_back(i.name.trimmed());
    EXPECT_EQ(order, (std::vector<std::string>{"Ga", "As", "Al"}));
    EXPECT_EQ(*at1(r.ions.ion, 2).energy, (std::vector<double>{-8.0}));
    EXPECT_EQ(*at1(r.ions.ion, 1).energy, (std::vector<double>{3.0, 6.0}));
    EXPECT_EQ(*at1(r.ions.ion, 3).energy, (std::vector<double>{3.0, 6.0}));
    // Couplings: each parent scaled to unit distance, averaged, scaled back,
    // plus the disorder term.
    const double d = 2.25;
    const double eta = 2.5;
    const double expected =
        (0.5 * -2.0 * std::pow(2.5, 3.0) + 0.5 * -1.0 * std::pow(2.0, 2.0)) / std::pow(d, eta) +
        0.25 * 2.0 * (-2.0 + 1.0);
    EXPECT_NEAR(at1(*at1(r.pairs.pair, 1).energy, 1), expected, 1e-13);
    EXPECT_TRUE(at1(at1(r.pairs.pair, 2).ions, 1) == "Al");

    // Random placement: the species of one parent keep their values.
    lw::parameter.alloy_random = true;
    const alloy_result random = average(ions, 0.5, 2.0);
    // The common species As is still averaged, but without the disorder term: -6 here against -8
    // above.
    EXPECT_EQ(*at1(random.ions.ion, 2).energy, (std::vector<double>{-6.0}));
    EXPECT_EQ(*at1(random.ions.ion, 1).energy, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(*at1(random.ions.ion, 3).energy, (std::vector<double>{3.0, 6.0}));
}

// Averaging pairs the parents' ions by position. A shared species therefore has to stand at the
// same place in both, the lists must be equally long, and ions at one position need the same
// number of states even when their species differ, as Ga and Al do in the third case.
TEST_F(LacewrightDataFiles, AlloyParentsThatDoNotLineUpStop) {
    lw::strings files;
    files.files = {lw::fixed_text<200>("GaAs.dat"), lw::fixed_text<200>("AlAs.dat")};
    // Both pair tables stay empty, so only the ion lists can cause the stop.
    std::vector<lw::mat_pair_coupling> pairs(2);
    struct case_t {
        std::vector<lw::ion_orbit> p1, p2;
        std::string message;
    };
    const std::vector<case_t> cases = {
        {{ion("Ga", {1.0}), ion("As", {2.0})},
         {ion("As", {2.0}), ion("Al", {1.0})},
         "the ion 'As' stands at position 2 in the first parent and 1 in the second"},
        {{ion("Ga", {1.0}), ion("As", {2.0})}, {ion("Al", {1.0})}, "the parents list 2 and 1 ions"},
        {{ion("Ga", {1.0}), ion("As", {2.0})},
         {ion("Al", {1.0, 2.0}), ion("As", {2.0})},
         "the ions at position 1 have different numbers of states"},
    };
    for (const case_t& c : cases) {
        std::vector<lw::mat_ion_orbit> ions(2);
        at1(ions, 1).ion = c.p1;
        at1(ions, 2).ion = c.p2;
        const auto r = run_captured([&] { lw::check_alloy_parents(ions, pairs, files); });
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(contains(r.out, "'GaAs.dat' and 'AlAs.dat'")) << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    }
    // alloy_states_common is called here without check_alloy_parents and has a stop of its own
    // when a common ion has different numbers of states.
    std::vector<lw::mat_ion_orbit> ions(2);
    at1(ions, 1).ion = {ion("Ga", {1.0})};
    at1(ions, 2).ion = {ion("Ga", {1.0, 2.0})};
    lw::mat_ion_orbit alloy;
    alloy.ion.resize(1);
    int counter = 0;
    const auto r = run_captured([&] { lw::alloy_states_common(alloy, ions, counter, 0.5, 0.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "ERROR - wrong TB onsite parameters");
}

// Six atoms along axis 3 at z = 0, 1, ..., 5 Angstrom of a supercell 10 long.
class LacewrightObjects : public LacewrightDataFiles {
  protected:
    // The coordinates are fractions of the supercell vectors: j / 10 of a length of 10 puts atom j
    // + 1 at z = j. Atoms 1, 3, 5 are A, the others B, and all start in the matrix, object 1. The
    // lists are appended to, so repeated calls depend on the base reset to empty them.
    void SetUp() override {
        LacewrightDataFiles::SetUp();
        lw::parameter.n_basis = 6;
        lw::parameter.prim = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
        for (int j = 0; j < 6; ++j) {
            lw::parameter.basis.coord.push_back({0.0, 0.0, j / 10.0});
            lw::parameter.basis.name.emplace_back(j % 2 == 0 ? "A" : "B");
            lw::parameter.basis.object.push_back(1);
        }
        lw::parameter.ion_data.resize(2);
        at1(lw::parameter.ion_data, 1).ion = {ion("A", {}), ion("B", {})};
        lw::parameter.well_flag = {false, true};
        lw::parameter.QW_start = {0.0, 1.0};
        lw::parameter.QW_end = {0.0, 4.0};
        lw::parameter.shape_file = {lw::file_name_text(), lw::file_name_text("shape.dat")};
    }
    std::vector<std::string> names() const {
        std::vector<std::string> s;
        for (const auto& n : lw::parameter.basis.name)
            s.emplace_back(n.trimmed());
        return s;
    }
};

// Relabelling goes by position in the ion lists: the matrix has (A, B) and the object (C, B), so
// inside the well A becomes C and B stays B. No shape file is written for this part, since the
// well flag is set.
TEST_F(LacewrightObjects, WellAndShapeRegionsAndRelabelling) {
    // Both ends of a well belong to it: atoms 2 .. 5.
    at1(lw::parameter.ion_data, 2).ion = {ion("C", {}), ion("B", {})};
    lw::assign_objects(2);
    EXPECT_EQ(lw::parameter.basis.object, (std::vector<int>{1, 2, 2, 2, 2, 1}));
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "B", "C", "B"}));

    // Listed as (B, C): A becomes B, then every B becomes C.
    SetUp();
    at1(lw::parameter.ion_data, 2).ion = {ion("B", {}), ion("C", {})};
    lw::assign_objects(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "C", "C", "C", "B"}));

    // A shape line claims atoms with r2 <= z < r3.
    SetUp();
    // With the well flag off the region comes from the shape file, one line per atom. Atom 1 at z
    // = 0 lies in 0 .. 1 and atom 3 at z = 2 in 2 .. 9. Atom 2 at z = 1 and atom 4 at z = 3 sit on
    // their upper bounds and stay in the matrix.
    lw::parameter.well_flag = {false, false};
    at1(lw::parameter.ion_data, 2).ion = {ion("C", {}), ion("B", {})};
    file("shape.dat", "0 0 1\n0 0 1\n0 2 9\n0 0 3\n0 5 9\n0 9 9\n");
    const auto r = run_captured([] { lw::assign_objects(2); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(lw::parameter.basis.object, (std::vector<int>{2, 1, 2, 1, 1, 1}));
}

// The second matrix ion would have no counterpart to be renamed to. The message counts objects
// without the matrix, so list position 2 is reported as object 1.
TEST_F(LacewrightObjects, AnObjectWithFewerIonsThanTheMatrixStops) {
    at1(lw::parameter.ion_data, 2).ion = {ion("C", {})};
    const auto r = run_captured([] { lw::assign_objects(2); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "ERROR in the material data of object 1 : it has 1 ions, the matrix 2."))
        << r.out;
}

// Nothing is reset between the two runs and the record is reused, so the engine itself must clear
// what the first run built up. The example files are copied so that the result file lands in the
// scratch directory.
TEST_F(LacewrightDataFiles, SecondEngineRunStartsFromTheResetState) {
    const std::filesystem::path example =
        std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "lacewright_gaas_1d";
    for (const char* name : {"parse.in", "GaAs.dat", "states.in", "kvectors.in"})
        std::filesystem::copy_file(example / name, dir_ / name);
    ctb::screen_output = 0;
    ctb::input_directoryc = dir_.string() + "/";
    ctb::input_parsec = "parse.in";
    ctb::cinchel_state_filenamec = "states.in";
    ctb::supercell_end = {12, 12, 12};
    ctb::nearest_neighbors_order = 1;
    ctb::periodic_boundariesc = "xy";
    ctb::k_vector_filenamec = "kvectors.in";
    ctb::eigenvalues_filenamec = "ev.dat";
    ctb::diagonalizationl = false;
    sq3::tbstruc::tb_record record;
    const std::vector<double> grid{0.0, 10.0};
    // Three displacement components at two grid points, all zero: the crystal is unstrained.
    const std::vector<double> field(6, 0.0);
    for (int run = 1; run <= 2; ++run) {
        const auto r = run_captured([&] {
            lw::lacewright(record, {5.65325, 5.65325, 5.65325}, "cub", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1,
                           sq3::matrix_view<const double>(field.data(), 3, 2), grid);
        });
        EXPECT_EQ(r.status, 0) << "run " << run << "\n" << r.out;
        // Two whole cells of 5.65325 fit into 12 along each axis, and only the third axis has open
        // faces. A face has 2 x 2 cell squares with 2 atoms each and 2 broken bonds per atom, that
        // is 16, and two faces make 32. Atoms left over from the first run would change this
        // number.
        EXPECT_TRUE(contains(r.out, " Number of dangling bonds -> 32\n")) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir_ / "ev.dat"));
    }
}

} // namespace
