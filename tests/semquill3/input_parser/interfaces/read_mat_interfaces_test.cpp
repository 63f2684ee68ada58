// The reader of "$material-interfaces" and "$interface-states" with the
// shipped keyword definitions and database: the tables and their inquiry
// functions on a good input, and the framed reports of bad input.
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"
#include "input_parser/interfaces/read_mat_interfaces.hpp"

#include "sq3_reader_fixture.hpp"

#include <string>
#include <vector>

namespace {

namespace q = sq3::mod_if_state_inquiry_funcs;

// The opening that every report in the bad input table must have, with the empty line that ends
// it.
const std::string frame = "!--------------------------------------------------------------!\n"
                          "! Got troubles in SUBROUTINE read_mat_interfaces.              !\n"
                          "!--------------------------------------------------------------!\n\n";

// Runs the reader on input texts put together from small pieces. The static helpers only build
// text; read and read_stops run it and hand back the output, the first for inputs that pass, the
// second for inputs that must stop.
class MatInterfaces : public sq3_reader_fixture {
  protected:
    // The keyword definitions are written before the database is read, and both are in place
    // before a test body runs. They cover the material block and the two blocks under test.
    void SetUp() override {
        sq3_reader_fixture::SetUp();
        write("keywords.in", keyword_blocks("$material", "$material") + "\n" +
                                 keyword_blocks("$material-interfaces", "$interface-states"));
        read_database();
    }
    // Materials 1 .. `materials`, then the given blocks.
    static std::string input(const std::string& blocks, int materials = 3) {
        // The default of three materials fixes the largest valid number, on which the tests rely
        // when they use 4 or 7 as out of range. All share the name GaAs, since interfaces are told
        // apart by material number and not by name.
        std::string s = "$material\n";
        for (int m = 1; m <= materials; ++m)
            s += " material-number = " + std::to_string(m) + " material-name = GaAs\n";
        return s + "$end_material\n" + blocks;
    }
    static std::string interfaces(const std::string& entries) {
        return "$material-interfaces\n" + entries + "$end_material-interfaces\n";
    }
    static std::string states(const std::string& entries) {
        return "$interface-states\n" + entries + "$end_interface-states\n";
    }
    std::string read(const std::string& in) {
        return run(in, [] { sq3::mod_read_mat_interfaces::read_mat_interfaces(); });
    }
    std::string read_stops(const std::string& in) {
        return run_stops(in, [] { sq3::mod_read_mat_interfaces::read_mat_interfaces(); });
    }
};

// A complete trap with one level, so its energy, degeneracy and both transition times are lists of
// one entry. The error rows lengthen one list at a time to break the agreement with
// number-of-energy-levels.
const std::string trap = " state-number = 1 state-type = trap interface-density = 1d12\n"
                         " number-of-energy-levels = 1 energy-levels-relative = 0.3d0\n"
                         " degeneracy-of-energy-levels = 2\n"
                         " transition-times-cb-to-levels = 1d-9 transition-times-levels-to-vb = 2d-9\n";
// In the lists of two, the weak value comes first and the strong one second: the inquiries answer
// 0.5 for the weak coefficient, 2d13 for the strong frequency and -1.0 for the strong state. The
// strong energy must be the lower one.
const std::string gas = " state-number = 4 state-type = gas interface-density = 1d14 pressure = 1d5\n"
                        " surface-phonon-frequencies = 1d13 2d13 accomodation-coefficients = 0.5d0 0.6d0\n"
                        " energy-levels-chemisorbed-states = -0.5d0 -1.0d0\n"
                        " free-molecule-energy = -0.1d0 molecule-mass = 32d0\n";

} // namespace

// Interface 2 is given before 1 and state 4 before 2 and 3, so the answers show that entries are
// filed by their number and not by their place in the input.
TEST_F(MatInterfaces, TablesAndInquiriesOfAGoodInput) {
    const std::string out = read(input(
        interfaces(" interface-number = 2 apply-between-material-numbers = 3 1 state-numbers = 2 4\n"
                   " interface-number = 1 apply-between-material-numbers = 1 2 state-numbers = 1 2 3\n") +
        states(trap + gas +
               " state-number = 2 state-type = fixed-charge interface-density = -5d11\n"
               " state-number = 3 state-type = electrolyte interface-density = 2d14\n"
               " adsorption-constant = 1d-7 dissociation-constant = 2d-7\n")));
    EXPECT_EQ(out, "");
    // The order of the two materials does not matter: interface 1 is found as 1, 2 and as 2, 1,
    // and interface 2, given as 3 1, is found as 1, 3.
    EXPECT_EQ(q::interface_number(1, 2), 1);
    EXPECT_EQ(q::interface_number(2, 1), 1);
    EXPECT_EQ(q::interface_number(1, 3), 2);
    // Both materials exist but share no interface, which answers 0 and is no error.
    EXPECT_EQ(q::interface_number(2, 3), 0);
    EXPECT_EQ(q::number_of_if_states(3, 1), 2);
    EXPECT_EQ(q::if_state_numbers(1), (std::vector<int>{1, 2, 3}));
    // Material numbers outside the table answer 0 and read nothing.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 4}, std::pair{-3, 2}, std::pair{4, 4}}) {
        EXPECT_EQ(q::interface_number(a, b), 0);
        EXPECT_EQ(q::number_of_if_states(a, b), 0);
    }
    EXPECT_EQ(q::if_state_type(1), "trap");
    EXPECT_EQ(q::num_of_if_state_levels(1), 1);
    EXPECT_EQ(q::if_state_energies(1), std::vector<double>{0.3});
    EXPECT_EQ(q::if_state_degeneracies(1), std::vector<int>{2});
    EXPECT_EQ(q::if_state_times_st_to_vb(1), std::vector<double>{2e-9});
    // A fixed charge may have a negative density and keeps its sign, while a trap or an
    // electrolyte with a negative one stops the reader.
    EXPECT_EQ(q::if_state_density(2), -5e11);
    // A fixed charge has no levels, so the list is empty and does not hold a placeholder.
    EXPECT_TRUE(q::if_state_energies(2).empty());
    EXPECT_EQ(q::if_state_ads_const(3), 1e-7);
    EXPECT_EQ(q::if_state_diss_const(3), 2e-7);
    EXPECT_EQ(q::if_state_pressure(4), 1e5);
    EXPECT_EQ(q::if_state_surfphonfreqstrong(4), 2e13);
    EXPECT_EQ(q::if_state_accomodcoeffweak(4), 0.5);
    EXPECT_EQ(q::if_state_strongchemisorbstate(4), -1.0);
    EXPECT_EQ(q::if_state_moleculemass(4), 32.0);
    // A field of another kind and a state outside the table give 0.
    EXPECT_EQ(q::if_state_pressure(1), 0.0);
    // Output is captured from here on because asking for a state beyond the last, 4, prints a
    // notice besides answering 0.
    sq3::out::capture cap;
    EXPECT_EQ(q::if_state_density(9), 0.0);
    EXPECT_TRUE(has_line(cap.str(), " interface state            9  is not known; its value is taken as 0."))
        << cap.str();
}

// With no $material-interfaces block the reader leaves quietly. The state given here has number 0
// and a negative trap density, so reading it could not pass unnoticed.
TEST_F(MatInterfaces, WithoutInterfacesNothingIsRead) {
    // The states block is not even read: its error would stop the run.
    EXPECT_EQ(read(input(states(" state-number = 0 state-type = trap interface-density = -1d0\n"))), "");
    EXPECT_EQ(q::interface_number(1, 2), 0);
    EXPECT_EQ(q::number_of_if_states(1, 2), 0);
    // The table from interfaces to states tests false after such a read, so code that uses it has
    // to test it first.
    EXPECT_FALSE(sq3::mod_interface_to_state_num::ifs_to_states);
}

TEST_F(MatInterfaces, IfStateNumbersOutsideTheInterfacesStops) {
    // One interface makes 1 the only valid number; 0 and 2 below are its neighbours on either
    // side.
    read(input(interfaces(" interface-number = 1 apply-between-material-numbers = 1 2 state-numbers = 1\n") +
               states(" state-number = 1 state-type = fixed-charge interface-density = 1d11\n")));
    for (int i : {0, 2}) {
        // Unlike the inquiries by material pair, which answer 0 when out of range, this one stops
        // the program with status 1.
        const auto r = test_support::run_captured([i] { q::if_state_numbers(i); });
        EXPECT_TRUE(r.stopped());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, "The requested interface number")) << r.out;
        // Compares two truth values: the sentence must appear for 0 and must be absent for 2, so
        // the two sides of the range get different reports.
        EXPECT_EQ(contains(r.out, "their state numbers is nonsense."), i < 1) << r.out;
    }
}

TEST_F(MatInterfaces, BadInputStopsWithAFramedReport) {
    // The smallest good pair: one interface that lists one state. Each row below changes a single
    // piece of it or swaps in another kind of state.
    const std::string one = " interface-number = 1 apply-between-material-numbers = 1 2 state-numbers = 1\n";
    const std::string fixed = " state-number = 1 state-type = fixed-charge interface-density = 1d11\n";
    // Changes one value of the gas state. The rows then renumber the result from 4 to 1, since the
    // lowest state number must be 1 and the interface lists state 1; otherwise the numbering would
    // be reported first.
    const auto gas_with = [](const std::string& from, const std::string& to) {
        return replaced(gas, from, to);
    };
    struct bad_case {
        const char* what;
        std::string in;
        std::vector<std::string> lines;
    };
    // Some rows pin down a boundary. Numbers 1 and 3 print as T F T, with F for the missing 2.
    // State types are matched by case, so Trap is unknown. A gas pressure of 0 is refused with the
    // text for negative values, and a transition time of 0 is refused as well. The search text for
    // materials includes the start of the next specifier, so it hits that list alone.
    const bad_case cases[] = {
        {"no material block",
         interfaces(one) + states(fixed),
         {" Couldn`t find any material specifications in input file,"}},
        {"interface numbers 1, 3",
         input(interfaces(one + replaced(one, "interface-number = 1", "interface-number = 3") + "") +
               states(fixed)),
         {" Interface numbering not dense. I`ve found input as follows:", " I have:  T F T"}},
        {"interface number twice",
         input(interfaces(one + one) + states(fixed)),
         {" Interface numbering not unique. Interface number            1"}},
        {"three materials of an interface",
         input(interfaces(replaced(one, "= 1 2 state", "= 1 2 3 state")) + states(fixed)),
         {" Invalid input:", " interface. However            3  are present."}},
        {"material above the largest",
         input(interfaces(replaced(one, "= 1 2 state", "= 1 7 state")) + states(fixed)),
         {" maximum material number            3   specified."}},
        {"an interface of one material",
         input(interfaces(replaced(one, "= 1 2 state", "= 2 2 state")) + states(fixed)),
         {" Stupid input:", " Where is the interface between materials which are the same?"}},
        {"states block missing",
         input(interfaces(one)),
         {" Missing input:", " Last specifier:  state-number"}},
        {"state numbers from 2",
         input(interfaces(one) + states(replaced(fixed, "number = 1", "number = 2"))),
         {" Smallest interface state number must be 1 !"}},
        {"unknown state type",
         input(interfaces(one) + states(replaced(fixed, "fixed-charge", "Trap"))),
         {" Unknown state-type name:", " state-type = Trap"}},
        {"trap of density -1",
         input(interfaces(one) +
               states(replaced(trap, "interface-density = 1d12", "interface-density = -1d0"))),
         {" Inconsistent input for interface-density:", " state-number =            1"}},
        {"trap energies of another count",
         input(interfaces(one) + states(replaced(trap, "relative = 0.3d0", "relative = 0.3d0 0.4d0"))),
         {" The number of energies you specified =            2"}},
        {"trap transition times of another count",
         input(interfaces(one) + states(replaced(trap, "cb-to-levels = 1d-9", "cb-to-levels = 1d-9 1d-9"))),
         {" However, I found            2  transition times."}},
        {"listed trap with a zero time",
         input(interfaces(one) + states(replaced(trap, "levels-to-vb = 2d-9", "levels-to-vb = 0d0"))),
         {" for transitions from state levels to valence bands",
          " were found to be zero or negative. No kidding!"}},
        {"electrolyte of negative density",
         input(interfaces(one) +
               states(" state-number = 1 state-type = electrolyte interface-density = -2d0\n"
                      " adsorption-constant = 1d0 dissociation-constant = 1d0\n")),
         {" You specified a negative value for", " your value =  -2.0000000000000000"}},
        {"gas pressure 0",
         input(interfaces(one) + states(replaced(gas_with("pressure = 1d5", "pressure = 0d0"),
                                                 "state-number = 4", "state-number = 1"))),
         {" You specified a negative value for", " However, I expect a positive value."}},
        {"gas energies -1.0 -0.5",
         input(interfaces(one) + states(replaced(gas_with("-0.5d0 -1.0d0", "-1.0d0 -0.5d0"),
                                                 "state-number = 4", "state-number = 1"))),
         {" The energy of the strongly chemisorbed state must be more",
          " energy of strongly chemisorbed state =  -0.50000000000000000"}},
        {"listed state above the last",
         input(interfaces(replaced(one, "state-numbers = 1", "state-numbers = 1 2")) + states(fixed)),
         {" keyword = $interface-states is            1 ."}},
        {"state listed twice",
         input(interfaces(replaced(one, "state-numbers = 1", "state-numbers = 1 1")) + states(fixed)),
         {" Interface state is specified twice at interface            1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = read_stops(c.in);
        // The report must begin with the frame, so nothing may be printed ahead of it. Shorter
        // output fails the comparison without an error from substr.
        EXPECT_EQ(out.substr(0, frame.size()), frame) << out;
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(out, l)) << "missing: [" << l << "]\n" << out;
        // The next row must not see tables filled before this stop. After the reset the database
        // is read again, as in SetUp, while the keyword file is not written anew.
        reset_state();
        read_database();
    }
}

// Missing transition times only warn, whereas times that are zero or of the wrong count stop the
// run. State 1 is listed by two interfaces, so each of the two directions is reported twice.
TEST_F(MatInterfaces, TrapWithoutTransitionTimesWarnsOncePerListingInterface) {
    const std::string bare =
        replaced(trap, " transition-times-cb-to-levels = 1d-9 transition-times-levels-to-vb = 2d-9\n", "");
    const std::string out = read(
        input(interfaces(" interface-number = 1 apply-between-material-numbers = 1 2 state-numbers = 1\n"
                         " interface-number = 2 apply-between-material-numbers = 2 3 state-numbers = 1\n") +
              states(bare)));
    // Counts the places where the text begins. The search resumes one character after each hit, so
    // the loop moves forward and ends when find has no further match.
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto p = out.find(text); p != std::string::npos; p = out.find(text, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("for transitions from conduction bands to state."), 2u) << out;
    EXPECT_EQ(count("for transitions from state levels to valence bands."), 2u) << out;
    EXPECT_TRUE(has_line(out, " IGNORED - maybe I`ll have an idea what to do later on.")) << out;
    // The times stay an empty list after the warning; no default value is put in their place.
    EXPECT_FALSE(q::if_state_times_cb_to_st(1).size());
}
