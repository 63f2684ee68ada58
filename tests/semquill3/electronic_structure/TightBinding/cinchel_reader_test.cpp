// The cinchel input files: the group and table forms, the readers' results
// and their stops.
#include "electronic_structure/TightBinding/Cinchel/cinchel_files.hpp"
#include "electronic_structure/TightBinding/Cinchel/inputparser.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include "cinchel_fixture.hpp"

using namespace sq3::cinchel;
using cinchel_test::stops;

namespace {

TEST(CinchelGroups, ValueForms) {
    // Indexed elements, repeats, empty values, D exponents, logicals, doubled
    // quotes, comments, a capital group name and "&end".
    const std::string text = "junk $other x=1 /\n"
                             " &MyGroup ! opens here\n"
                             "  V = 1.5D-1, 2*3e0 ,, 7 ! a comment\n"
                             "  m(2,1) = 9, 3*, 4  flag = .False. T  name = 'it''s' ,\n"
                             "  n = +3 &END\n";
    // The start values differ from anything in the text, so an element that the group leaves alone
    // can be told from one that it sets.
    std::vector<double> v(6, -1.0), m(6, 0.0);
    std::vector<char> flag(2, 1);
    std::string name;
    int n = 0;
    // Each entry ties a name to its storage and its dimensions; empty dimensions mean a scalar.
    // Names match without regard to case, as "M" receives m(2,1). The 6 after the text is its
    // width, to which shorter values are padded.
    const nl_variable vars[] = {{"v", std::span<double>(v), {6}},
                                {"M", std::span<double>(m), {2, 3}},
                                {"flag", nl_logical{flag}, {2}},
                                {"name", nl_text{{&name, 1}, 6}, {}},
                                {"n", std::span<int>(&n, 1), {}}};
    const nl_outcome r = read_group(text, "mygroup", vars);
    ASSERT_EQ(r.status, nl_status::ok) << r.detail;
    // 1.5D-1 sets the first element and 2*3e0 the next two. The empty value between the commas
    // leaves the fourth at -1, 7 goes to the fifth, and the sixth gets no value.
    EXPECT_EQ(v, (std::vector<double>{0.15, 3.0, 3.0, -1.0, 7.0, -1.0}));
    // m(2,1) is element 2 (first index fastest); 3* skips elements 3..5.
    EXPECT_EQ(m, (std::vector<double>{0, 9, 0, 0, 0, 4}));
    // The values start at element 1 without an index, so .False. and T land in the two elements in
    // order.
    EXPECT_EQ(flag, (std::vector<char>{0, 1}));
    // The doubled quote counts as one character, which leaves four characters and two padding
    // blanks.
    EXPECT_EQ(name, "it's  ");
    EXPECT_EQ(n, 3);
}

TEST(CinchelGroups, MissingAndFaulty) {
    double x = 0;
    int i = 0;
    const nl_variable vars[] = {{"x", std::span<double>(&x, 1), {}}, {"i", std::span<int>(&i, 1), {}}};
    struct row {
        const char* text;
        nl_status status;
        const char* detail;
    };
    // The first row shows that a group name must match as a whole: $grp2 does not count as grp and
    // is reported as missing, which is a different status from a syntax error inside the group
    // that was found.
    for (const row& c : {row{"$grp2 x = 1 /", nl_status::missing, "missing"},
                         row{"$grp\n y = 1 /", nl_status::faulty, "line 2, variable y: not a variable"},
                         row{"$grp x = 1.5.3 /", nl_status::faulty, "the value 1.5.3 is not a real"},
                         row{"$grp i = 2.5 /", nl_status::faulty, "is not an integer"},
                         row{"$grp x = 1, 2 /", nl_status::faulty, "more values than elements"},
                         row{"$grp x = 1", nl_status::faulty, "not closed"}}) {
        const nl_outcome r = read_group(c.text, "grp", vars);
        EXPECT_EQ(r.status, c.status) << c.text;
        // Only a fragment of the detail is compared, since the full text also carries the position
        // in the input.
        EXPECT_TRUE(test_support::contains(r.detail, c.detail)) << c.text << ": " << r.detail;
    }
}

TEST(CinchelLists, ItemsAndSlash) {
    const list_items a = split_list(" 'P'  2, Ga 1 1 -1.5D0 / 7 8");
    // Blanks and commas both separate items, quotes are removed, and the slash ends the list, so 7
    // and 8 are not returned. The items stay text until parse_real or a similar call converts
    // them.
    EXPECT_EQ(a.items, (std::vector<std::string>{"P", "2", "Ga", "1", "1", "-1.5D0"}));
    EXPECT_TRUE(a.slash);
    double x = 0;
    EXPECT_TRUE(parse_real("-1.5D0", x));
    EXPECT_EQ(x, -1.5);
    // The whole item must be a number; a valid start followed by other characters is rejected.
    EXPECT_FALSE(parse_real("1.5x", x));
}

TEST(CheckNames, PositionsAndInvalidName) {
    // Positions count from 1 and trailing blanks are ignored, so "pz" matches the padded "pz   "
    // at 4. An empty name matches the blank reference entry at 3.
    const std::vector<std::string> ref{"s    ", "px   ", "     ", "pz   "};
    EXPECT_EQ(sq3::lacewright::check_names(std::vector<std::string>{"pz", "s    ", ""}, ref),
              (std::vector<int>{4, 1, 3}));
    const std::string out = stops([&] {
        // Names are case sensitive, so PX is not px. The message gives the position of the
        // offending name, 2, and lists the reference names.
        sq3::lacewright::check_names(std::vector<std::string>{"s", "PX"}, ref);
    });
    EXPECT_TRUE(test_support::has_line(out, " ERROR check_names: invalid name.")) << out;
    EXPECT_TRUE(test_support::contains(out, "names(           2 ) = PX")) << out;
    EXPECT_TRUE(test_support::contains(out, "reference_names(           4 ) = pz")) << out;
}

class CinchelReader : public cinchel_test::cinchel_dir {
  protected:
    // Same order of calls as the fixture's read_model, but with a selectable debug level, with the
    // distance model and without a capture, so that the tests can see the printed text. Later
    // readers use what earlier ones put into m, so the calls cannot be rearranged freely.
    cinchel_model read_all(const std::string& parsefile, int debug = 0) {
        cinchel_model m;
        get_subject(parsefile, debug);
        get_lattice(parsefile, debug, m);
        get_states_and_couplings(statefile, parsefile, debug, m);
        get_tb_onsite_elements(parsefile, debug, m);
        if (m.relativistic) get_spin_orbit(parsefile, debug, m);
        // Works out which couplings change places when a pair is given in reverse. It needs the
        // coupling names read before and must run before get_tb_coupling, which may meet a
        // reversed row.
        swap_basis_pair_couplings(m);
        get_tb_coupling(parsefile, debug, m);
        if (m.lattice.fuzzyequal) get_distance_dependence(parsefile, debug, m);
        return m;
    }
};

TEST_F(CinchelReader, ZincblendeInEitherOrder) {
    cinchel_model a, b;
    std::string printed;
    {
        sq3::out::capture cap;
        a = read_all(write("usual.in", cinchel_test::zincblende_groups + cinchel_test::zincblende_tables));
        // The readers look up each group or table by name from the start of the file, so placing
        // the tables before the groups must give the same model.
        b = read_all(
            write("tables_first.in", cinchel_test::zincblende_tables + cinchel_test::zincblende_groups));
        printed = cap.str();
    }
    // Debug 0: only the file notices and the two subject lines.
    EXPECT_TRUE(test_support::contains(printed, " compound_name = GaP bulk")) << printed;
    for (const cinchel_model* m : {&a, &b}) {
        EXPECT_EQ(m->nbasis, 2);
        // Names are stored padded to five characters, so a comparison with a bare "Ga" would fail.
        EXPECT_EQ(m->basis_names, (std::vector<std::string>{"Ga   ", "P    "}));
        EXPECT_EQ(m->lattice.prim1, (vec3{0.0, 2.725, 2.725}));
        EXPECT_EQ(sq3::at1(m->lattice.basis, 2), (vec3{1.3625, 1.3625, 1.3625}));
        EXPECT_TRUE(m->relativistic);
        EXPECT_EQ(m->state_index, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(m->no_d, 1);
        // Positions of the requested couplings in the list of the state file. They are not
        // consecutive: the first five come at the start, but seps and pses stand at 9 and 10.
        EXPECT_EQ(m->coup_index, (std::vector<int>{1, 2, 3, 4, 5, 9, 10}));
        // Counted among the requested couplings, sps (2) and pss (3) are partners, as are seps (6)
        // and pses (7). A coupling such as sss that reads the same both ways points to itself.
        EXPECT_EQ(sq3::at1(m->swap, 2), 3);
        EXPECT_EQ(sq3::at1(m->swap, 6), 7);
        EXPECT_EQ(sq3::at1(m->swap, 1), 1);
        // One entry for each pair in the order (1,1), (2,1), (2,2); only P-Ga has a row in the
        // coupling table, with star 1.
        EXPECT_EQ(m->stars, (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(m->tb_coup(2, 1, 2), 2.6536144);
        // The first index is the atom and the second the state, so this is the s energy of P.
        EXPECT_EQ(m->onsite(2, 1), -8.63163);
        EXPECT_EQ(sq3::at1(m->lambda_p, 1), 0.07212);
    }
}

TEST_F(CinchelReader, SwappedRowStoresTheSameData) {
    // The row for (1, 2) with every pair of reversed couplings exchanged.
    std::string t = cinchel_test::zincblende_tables;
    // Values 2 and 3 and values 6 and 7 trade places, while sss, pps and ppp stay. The reader has
    // to undo this when it stores the row under (2,1).
    t = test_support::replaced(
        t, " P 2 Ga 1 1  -1.8027175 2.6536144 2.6454651 2.8949825 -0.7607575 2.9001935 2.7422824",
        " Ga 1 P 2 1  -1.8027175 2.6454651 2.6536144 2.8949825 -0.7607575 2.7422824 2.9001935");
    cinchel_model a, b;
    std::string printed;
    {
        sq3::out::capture cap;
        a = read_all(write("a.in", cinchel_test::zincblende_groups + cinchel_test::zincblende_tables));
        b = read_all(write("b.in", cinchel_test::zincblende_groups + t));
        printed = cap.str();
    }
    // Exact equality is right here, since the same decimal texts are parsed and only moved, with
    // no arithmetic in between.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(a.tb_coup(2, 1, k), b.tb_coup(2, 1, k)) << k;
    EXPECT_TRUE(test_support::contains(printed, "warning in get_tb_coupling, swapped coupls for atoms..."))
        << printed;
}

TEST_F(CinchelReader, Stops) {
    const std::string g = cinchel_test::zincblende_groups, t = cinchel_test::zincblende_tables;
    // 109 names are one more than the limit of 108 shown in the expected message.
    std::string names109 = " basis_name = ";
    for (int i = 1; i <= 109; ++i)
        names109 += "'A" + std::to_string(i) + "' ";
    struct row {
        std::string name, text;
        std::vector<std::string> lines;
    };
    const std::vector<row> cases{
        {"capital table",
         g + test_support::replaced(t, "$tb_coupling_elements", "$TB_COUPLING_ELEMENTS"),
         {" ERROR inputlist_check, no valid name_of_list in file - check whether initial $ is in second "
          "column"}},
        {"table in column 2",
         g + test_support::replaced(t, " $tb_onsite_elements", "$tb_onsite_elements"),
         {" ERROR inputlist_check, no valid name_of_list in file - check whether initial $ is in second "
          "column"}},
        {"109 atoms",
         test_support::replaced(g, " basis_name = 'Ga', 'P'", names109) + t,
         {" ERROR get_lattice too many basisatoms:", " nr_basisatoms > maxbasis_D ",
          " nr_basisatoms =          109", " maxbasis_D    =          108",
          " Increase maxbasis_D in MODULE cinchel_parameters."}},
        {"sps without pss",
         test_support::replaced(g, "'sps', 'pss', ", "'sps', ") + t,
         {" ERROR swap_basis_pair_couplings, sps also requires pss in input"}},
        {"wrong atom name",
         g + test_support::replaced(t, " Ga 1  -1.778", " Gb 1  -1.778"),
         {" ERROR get_tb_onsite_elements, wrong atom labeling"}},
        {"star 4",
         g + test_support::replaced(t, " P 2 Ga 1 1 ", " P 2 Ga 1 4 "),
         {" ERROR get_tb_coupling, too many stars requested"}},
        {"short row",
         g + test_support::replaced(t, " 2.9001935 2.7422824", ""),
         {" ERROR get_tb_coupling, invalid tb data"}},
        {"lattice typo",
         test_support::replaced(g, "prim3 =", "prim4 =") + t,
         {" ERROR get_lattice: namelist lattice either missing or syntax error",
          " file " + (dir_ / "in.in").string() + ": line 5, variable prim4: not a variable of this group"}},
        // Only lines up to the table's end line are checked.
        {"long line", g + std::string(254, ' ') + "x\n" + t, {}},
    };
    for (const row& c : cases) {
        // All cases share the name in.in, which the lattice case also expects inside its message.
        const std::string f = write("in.in", c.text);
        const std::string out = stops([&] { read_all(f); });
        for (const std::string& l : c.lines)
            EXPECT_TRUE(test_support::has_line(out, l)) << c.name << ":\n" << out;
        // This case has no complete lines to compare, so a fragment of the message is looked for
        // instead.
        if (c.name == "long line") {
            EXPECT_TRUE(test_support::contains(out, "ERROR inputlist_check, line contains too many data"))
                << out;
        }
    }
}

TEST_F(CinchelReader, BlankFirstBasisNameGivesNoAtoms) {
    // The group opens, sets one element and closes on a single line. A blank first name counts as
    // the end of the list of atoms, so nothing else needs to be given.
    const std::string f = write("in.in", "$lattice basis_name(1) = ' ' $end\n");
    cinchel_model m;
    sq3::out::capture cap;
    get_lattice(f, 0, m);
    EXPECT_EQ(m.nbasis, 0);
}

TEST_F(CinchelReader, KVectorsAndDerivativeWords) {
    cinchel_model m;
    {
        sq3::out::capture cap;
        // A k-vector file that does not exist is not an error: the reader warns and falls back to
        // the single point k = 0.
        get_kvectors((dir_ / "none.dat").string(), 1, m);
        EXPECT_TRUE(test_support::has_line(cap.str(), " WARNING - no k-vectorfile found, take k=(0,0,0)"));
    }
    EXPECT_EQ(m.k_vectors, (std::vector<vec3>{{0, 0, 0}}));
    // Only the count 3 is used from the first line. Each further line holds a running number and
    // three components; commas and D exponents are accepted, and the extra 9 9 is ignored.
    get_kvectors(write("k.dat", "    3   0.0 0.0 0.0\n 1 0.1 0.2 0.3\n 2, 0.5D0 0 0 9 9\n 3 1 1 1\n"), 0, m);
    EXPECT_EQ(m.k_vectors, (std::vector<vec3>{{0.1, 0.2, 0.3}, {0.5, 0, 0}, {1, 1, 1}}));
    // The model still holds three vectors from the call before, so an empty result shows that the
    // reader replaces the list and does not append to it.
    get_kvectors(write("k0.dat", "0\n"), 0, m);
    EXPECT_TRUE(m.k_vectors.empty());
    // The count is valid here but the second vector contains a word, so the stop comes from the
    // vector lines and not from the first line.
    EXPECT_TRUE(
        test_support::has_line(stops([&] { get_kvectors(write("kb.dat", "2\n1 0 0 0\n2 0 x 0\n"), 0, m); }),
                               " incorrect format kvectorfile"));
    EXPECT_TRUE(test_support::has_line(stops([&] { get_kvectors(write("kc.dat", "two\n"), 0, m); }),
                                       " incorrect 1.line kvectorfile"));
    struct word {
        const char* w;
        int first, second;
    };
    // The same model is used for all four words, so each call has to set both flags: "second" must
    // clear the first flag that "first" has just set.
    for (const word c : {word{"none", 0, 0}, word{"first", 1, 0}, word{"second", 0, 1}, word{"both", 1, 1}}) {
        get_derivative(c.w, m);
        EXPECT_EQ(m.first_derivative, c.first) << c.w;
        EXPECT_EQ(m.second_derivative, c.second) << c.w;
    }
}

} // namespace

// The place of each table of a file: its header line (from 1) and the
// number of lines up to its end marker, blank lines included; a table
// name that no header carries in the second column stops.
TEST_F(CinchelReader, PlaceOfEachTableInAFile) {
    // Both $ and # open a table here, and an end marker may carry further text, as in $end_first.
    // The third header starts in column 1 on purpose.
    const std::string f = write("tables.in", "! two tables\n"
                                             " $first\n"
                                             "  1 2\n"
                                             "\n"
                                             "  3 4\n"
                                             " $end_first\n"
                                             " #second\n"
                                             " #end\n"
                                             "$third\n");
    const struct {
        const char* name;
        int data_lines, header_line;
    } cases[] = {{"first", 3, 2}, {"second", 0, 7}};
    for (const auto& c : cases) {
        sq3::out::capture quiet;
        const table_place p = inputlist_check(f, c.name);
        EXPECT_EQ(p.data_lines, c.data_lines) << c.name;
        EXPECT_EQ(p.header_line, c.header_line) << c.name;
    }
    // The name does occur in the file, but its marker is in the first column, so it is not taken
    // as a header and the search stops the run.
    const std::string out = stops([&] { inputlist_check(f, "third"); });
    EXPECT_TRUE(test_support::contains(out, "ERROR inputlist_check, no valid name_of_list in file")) << out;
}
