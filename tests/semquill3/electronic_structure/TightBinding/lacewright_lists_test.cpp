// The engine's list family, the look-ups of coupling and on-site records in
// a small two-object fixture, and the parameter print-outs line by line.
#include "electronic_structure/TightBinding/lacewright/lists.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::lines;
using test_support::run_captured;

// Builds a coupling record without its optional arrays of couplings, energies and exponents. The
// names keep the order given, which matters because the look-up has to find (As, Ga) for Ga and As
// too.
lw::pair_coupling pair(const char* a, const char* b, int order = 1) {
    lw::pair_coupling p;
    p.ions = {lw::element_name(a), lw::element_name(b)};
    p.order = order;
    return p;
}

lw::ion_orbit ion(const char* name) {
    lw::ion_orbit r;
    r.name = name;
    return r;
}

// Atoms Ga (object 1), As (object 1), As (object 2), In (object 2). Object 1
// holds the pairs (Ga, Ga) and (As, Ga) and the ions Ga, As; object 2 the
// pair (As, Ga) and the ion Ga only.
class LacewrightLists : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        // Name and object are parallel arrays over the atoms, and n_basis must equal their length.
        // The object number, counted from 1, selects the entry of pair_data and ion_data that
        // belongs to an atom.
        auto& b = lw::parameter.basis;
        for (const auto& [name, object] :
             std::vector<std::pair<const char*, int>>{{"Ga", 1}, {"As", 1}, {"As", 2}, {"In", 2}}) {
            b.name.emplace_back(name);
            b.object.push_back(object);
        }
        lw::parameter.n_basis = 4;
        lw::parameter.pair_data.resize(2);
        sq3::at1(lw::parameter.pair_data, 1).pair = {pair("Ga", "Ga"), pair("As", "Ga")};
        sq3::at1(lw::parameter.pair_data, 2).pair = {pair("As", "Ga")};
        lw::parameter.ion_data.resize(2);
        sq3::at1(lw::parameter.ion_data, 1).ion = {ion("Ga"), ion("As")};
        sq3::at1(lw::parameter.ion_data, 2).ion = {ion("Ga")};
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(LacewrightLists, CheckPairSearchesTheFirstAtomsObjectFirst) {
    struct pair_case {
        int i, j, object, position;
    };
    // The result gives the object and the position in its list, both counted from 1. Atoms 1 and 3
    // are Ga of object 1 and As of object 2: asked as (1, 3) the pair is found second in object 1,
    // asked as (3, 1) it is found first in object 2.
    const std::vector<pair_case> cases = {
        {1, 1, 1, 1}, {1, 2, 1, 2}, {2, 1, 1, 2}, // stored (As, Ga), found for Ga, As
        {1, 3, 1, 2}, {3, 1, 2, 1},               // different objects: the first atom's object wins
    };
    for (const pair_case& c : cases) {
        const lw::table_position p = lw::check_pair(c.i, c.j);
        EXPECT_EQ(p.object, c.object) << c.i << "," << c.j;
        EXPECT_EQ(p.position, c.position) << c.i << "," << c.j;
    }
    // Neither the object of In nor that of As holds this pair, so the search ends in a stop. The
    // names appear in the order of the call.
    auto r = run_captured([] { lw::check_pair(4, 2); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "ERROR in routine 'check_pair' : ", "",
                                "no coupling parameters were included in the input files for the pair "
                                "'In - As'."}));
}

TEST_F(LacewrightLists, CheckIonSearchesOnlyTheAtomsObject) {
    const lw::table_position p = lw::check_ion(2);
    EXPECT_EQ(p.object, 1);
    EXPECT_EQ(p.position, 2);
    // The names are compared without regard to trailing blanks, so "H" in the basis finds "H " in
    // the ion list. Both places are changed because the look-up goes from the atom's name to the
    // record's.
    sq3::at1(lw::parameter.basis.name, 1) = "H";
    sq3::at1(sq3::at1(lw::parameter.ion_data, 1).ion, 1).name = "H ";
    EXPECT_EQ(lw::check_ion(1).position, 1);
    // As exists in object 1's list, but atom 3 belongs to object 2.
    auto r = run_captured([] { lw::check_ion(3); });
    // Unlike check_pair, which prints its text, this stop carries it in the message.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "ERROR - incorrect reference atom list : check program algorithm.");
}

TEST_F(LacewrightLists, ListsAppendInOrderAndReleaseLongChains) {
    // The head owns the first node and each node owns the next, while the cursor is a plain
    // pointer to the last node and owns nothing. The first node has to go through create_list,
    // which sets both; add_list then needs only the cursor.
    std::unique_ptr<lw::names> head;
    lw::names* cursor = nullptr;
    for (const char* n : {"Ga", "As", "In"}) {
        auto node = std::make_unique<lw::names>();
        node->nbr = {lw::element_name(n)};
        if (!head)
            lw::create_list(std::move(node), head, cursor);
        else
            lw::add_list(std::move(node), cursor);
    }
    std::vector<std::string> walked;
    for (const lw::names* n = head.get(); n; n = n->next.get())
        walked.emplace_back(n->nbr.front().trimmed());
    EXPECT_EQ(walked, (std::vector<std::string>{"Ga", "As", "In"}));
    EXPECT_EQ(cursor->nbr.front(), "In");
    // Deleting also sets the caller's head to null, which is what makes the second call below
    // harmless. The cursor is not passed in, so it must not be used afterwards.
    lw::delete_list(head);
    EXPECT_EQ(head, nullptr);
    lw::delete_list(head); // an empty list stays empty
    EXPECT_EQ(head, nullptr);

    // One node per atom of a large supercell: released without deep recursion.
    lw::nearest_neighbour* near = nullptr;
    lw::create_list(std::make_unique<lw::nearest_neighbour>(), lw::parameter.start_near, near);
    // Destroying such a chain through its owning pointers alone would nest one destructor call per
    // node, and 200000 levels can exhaust the stack. The nodes have to be released one after
    // another. Counting starts at 2 because create_list has already placed the first.
    for (int k = 2; k <= 200000; ++k)
        lw::add_list(std::make_unique<lw::nearest_neighbour>(), near);
    lw::delete_list(lw::parameter.start_near);
    EXPECT_EQ(lw::parameter.start_near, nullptr);
}

TEST_F(LacewrightLists, PairCouplingPrintOut) {
    lw::mat_pair_coupling table;
    // Twelve records take the numbering to two digits, so the headings show that "pair 1" and
    // "pair 12" are both printed without padding.
    for (int p = 1; p <= 12; ++p)
        table.pair.push_back(pair("Ga", "H", 12));
    lw::pair_coupling& first = table.pair.front();
    first.ref_dist = 2.448;
    first.coupling = std::vector<lw::fixed_text<5>>{"sss", "sps"};
    // With six decimals 1234567.0 needs 14 characters but the field has ten, so it is printed as
    // ten asterisks. Couplings, energies and exponents are matched by position and must have the
    // same length.
    first.energy = std::vector<double>{-1.5, 1234567.0};
    first.dist = std::vector<double>{2.0, 3.5};
    const std::vector<std::string> first_record = {
        "",
        "---",
        "",
        "pair 1 = Ga H ",
        "",
        "",
        "12 nearest neighbours",
        "",
        "reference distance =   2.448000 Angstrom",
        "",
        " TB couplings energies ( eV ) and distance scaling exponent :",
        "",
        "  sss        -1.500000       2.000000",
        "  sps       **********       3.500000",
    };
    // A record without coupling arrays: pair, order and distance only.
    const std::vector<std::string> last_record = {"",
                                                  "---",
                                                  "",
                                                  "pair 12 = Ga H ",
                                                  "",
                                                  "",
                                                  "12 nearest neighbours",
                                                  "",
                                                  "reference distance =   0.000000 Angstrom"};
    auto out = lines(run_captured([&] { lw::write_list_pair_coupling(table); }).out);
    const std::vector<std::string> title = {"", "***", "", "TB COUPLING PARAMETERS"};
    // The sizes add up to 4 + 14 + 11 * 9 = 117 lines. This has to be an assertion that ends the
    // test, since the ranges below would otherwise reach outside a shorter output. The records
    // between the first and the last are checked only through this count.
    ASSERT_EQ(out.size(), title.size() + first_record.size() + 11 * last_record.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4), title);
    EXPECT_EQ(std::vector<std::string>(out.begin() + 4, out.begin() + 4 + first_record.size()), first_record);
    EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(last_record.size()), out.end()),
              last_record);
}

TEST_F(LacewrightLists, IonOrbitPrintOutShowsSpinOrbitOnlyWithRelat) {
    lw::mat_ion_orbit table;
    table.ion.push_back(ion("As"));
    table.ion.front().state = std::vector<lw::fixed_text<6>>{"s", "px"};
    table.ion.front().energy = std::vector<double>{-8.3431, 1.0414};
    // The spin-orbit values are present from the start, so the first print-out shows that relat
    // decides whether they appear, not their presence. The flag is shared state and is reset in
    // TearDown.
    table.ion.front().so_orb = std::vector<lw::fixed_text<1>>{"p"};
    table.ion.front().so_energy = std::vector<double>{0.42};
    const std::vector<std::string> without_so = {"",
                                                 "***",
                                                 "",
                                                 "ONSITE TB PARAMETERS",
                                                 "",
                                                 "---",
                                                 "",
                                                 "ion 1 = As",
                                                 "",
                                                 "",
                                                 " TB orbital states and energies ( eV ) :",
                                                 "",
                                                 "  s           -8.343100",
                                                 "  px           1.041400"};
    EXPECT_EQ(lines(run_captured([&] { lw::write_list_ion_orbit(table); }).out), without_so);
    lw::parameter.relat = true;
    std::vector<std::string> with_so = without_so;
    for (const char* l : {"", " Spin-orbit orbital and energy ( eV ) :", "", "  p states       0.420000"})
        with_so.emplace_back(l);
    EXPECT_EQ(lines(run_captured([&] { lw::write_list_ion_orbit(table); }).out), with_so);
}

// The printers of the list family, one per node type, in free format: each
// node's payload on a line of its own (a list of integers without its array
// passed over), a neighbour node's arrays in the order ind, order, dist, vec
// where present, then its count. None of the engine calls them.
TEST_F(LacewrightLists, PrintersWriteEachNodesPayloadInFreeFormat) {
    const auto printed = [](const auto* head) {
        return lines(run_captured([&] { lw::write_list(head); }).out);
    };
    // Takes ownership of two nodes of the same type and links them as the engine does. The node
    // type is taken from the pointer, so one helper serves every list, and the local cursor is no
    // longer needed once both are linked.
    const auto chain = [](auto first, auto second) {
        using node = typename decltype(first)::element_type;
        std::unique_ptr<node> head;
        node* cursor = nullptr;
        lw::create_list(std::move(first), head, cursor);
        lw::add_list(std::move(second), cursor);
        return head;
    };
    auto name_a = std::make_unique<lw::names>(), name_b = std::make_unique<lw::names>();
    name_a->nbr = {lw::element_name("Ga"), lw::element_name("As")};
    name_b->nbr = {lw::element_name("H")};
    // The temporary head lives until the end of the full expression, so the plain pointer stays
    // valid while the list is printed. Names follow each other without a separator, each padded to
    // two characters, hence "GaAs" and "H ".
    EXPECT_EQ(printed(chain(std::move(name_a), std::move(name_b)).get()),
              (std::vector<std::string>{" GaAs", " H "}));
    auto dp_a = std::make_unique<lw::dps>(), dp_b = std::make_unique<lw::dps>();
    dp_a->nbr = {0.5, -2.0};
    // The second node has no numbers but still gives a line holding one blank, whereas a list of
    // integers without its array gives no line at all.
    EXPECT_EQ(printed(chain(std::move(dp_a), std::move(dp_b)).get()),
              (std::vector<std::string>{"  0.50000000000000000 -2.0000000000000000", " "}));
    auto int_a = std::make_unique<lw::ints>(), int_b = std::make_unique<lw::ints>();
    int_b->nbr = std::vector<int>{3, -12};
    EXPECT_EQ(printed(chain(std::move(int_a), std::move(int_b)).get()),
              (std::vector<std::string>{"           3         -12"}));
    auto c_a = std::make_unique<lw::cplxs>(), c_b = std::make_unique<lw::cplxs>();
    c_a->nbr = {1.0, -0.5};
    // The second node was never assigned a value and prints as complex zero.
    EXPECT_EQ(printed(chain(std::move(c_a), std::move(c_b)).get()),
              (std::vector<std::string>{" (1.0000000000000000,-0.50000000000000000)",
                                        " (0.0000000000000000,0.0000000000000000)"}));
    auto near = std::make_unique<lw::nearest_neighbour>(), bare = std::make_unique<lw::nearest_neighbour>();
    near->ind = std::vector<int>{1, 2};
    near->order = std::vector<int>{0, 1};
    near->dist = std::vector<double>{0.0, 2.5};
    near->vec = std::vector<std::array<int, 3>>{{0, 0, 0}, {1, 0, -1}};
    near->n_coupled = 2;
    // The translations are written as one flat row, three integers per neighbour. The bare node
    // has none of the arrays, so only its count, 0, is printed.
    EXPECT_EQ(
        printed(chain(std::move(near), std::move(bare)).get()),
        (std::vector<std::string>{"           1           2", "           0           1",
                                  "  0.0000000000000000  2.5000000000000000",
                                  "           0           0           0           1           0          -1",
                                  "           2", "           0"}));
}

} // namespace
