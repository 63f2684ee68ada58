// "$contact-type" (the contact model, its averaging ranges and the contact
// block they widen) and the device-profile sections of the profiles read.
#include "negf_input_fixture.hpp"

#include <fstream>

using namespace negf_test;

namespace {

// Puts the given key lines into a "$contact-type" section, so that a test spells out just the keys
// it is about. The callers pass whole lines, each with its own line break.
std::string contact(const std::string& body) {
    return block("$contact-type", body);
}

// Copies a profile into a vector, so that one EXPECT_EQ compares both its length and every point.
// The profiles count their points from 1 and the vector from 0: grid point i is element i - 1.
std::vector<double> values(const sq3::negf_array<double, 1>& p) {
    return {p.begin(), p.end()};
}

} // namespace

TEST_F(NegfInput, AveragingRangesWidenTheContactBlock) {
    // nr_dself 6 and the start value 5 of c_nz: the left range decides.
    const std::string out = settings(contact(" type = periodic\n start_left = 3\n end_left = 12\n"));
    // The left range runs from point 3 to point 12 with both ends counted: 12 - 3 + 1 = 10 points,
    // more than the start value 5 and more than nr_dself.
    EXPECT_EQ(nc::c_nz, 10);
    EXPECT_EQ(gv::contact_typec, 'P');
    EXPECT_EQ(gv::contact_sc_limit, 0.05);
    // The right side defaults to the mirror of the left one, nz - 1 and nz,
    // and says so.
    EXPECT_EQ(gv::periodic_boundarym, (std::array<int, 4>{3, 12, 38, 39}));
    // The four lines are two pairs, a key and the default taken for it, first for start_right and
    // then for end_right. The size is asserted before the indexing, since a missing message would
    // leave the vector too short.
    const auto right = lines_from(out, " Specifier: start_right", 4);
    ASSERT_EQ(right.size(), 4u) << out;
    EXPECT_TRUE(has_words(right[1], "taking the default value: 38")) << right[1];
    EXPECT_EQ(right[2], " Specifier: end_right");
    EXPECT_TRUE(has_words(right[3], "taking the default value: 39")) << right[3];
}

TEST_F(NegfInput, AveragingPointsOutsideTheDeviceFallBack) {
    // The grid has the points 1 to 39, so 0 and 40 are the nearest values outside it on either
    // side. Both give the default 1; the upper one is not clamped to 39.
    for (const char* start : {"0", "40"}) {
        SCOPED_TRACE(start);
        // Both rounds expect the same result, so the state is reset to keep the second from
        // passing on what the first one left.
        reset_state();
        const std::string out =
            settings(contact(" type = direct\n start_left = " + std::string(start) + "\n"));
        EXPECT_EQ(gv::periodic_boundarym[0], 1);
        // The hint for a rejected value is written "Specifier:start_left", without the blank that
        // the message for an absent key has ("Specifier: start_right"). The search text has to
        // keep this difference.
        const auto hint = lines_from(out, " Specifier:start_left", 2);
        ASSERT_EQ(hint.size(), 2u) << out;
        EXPECT_TRUE(has_words(hint[1], "taking the default value: 1")) << hint[1];
    }
}

TEST_F(NegfInput, ContactModels) {
    // One input and what it must leave behind: the contact letter, the three flags and one line of
    // the output.
    struct row {
        const char* body;
        char letter;
        bool entropic, heated, quasi_periodic;
        const char* line;
    };
    // The type is recognised in any of the spellings used here, with capitals or without. The
    // entropic model shares the letter 'D' and is told apart by its flag alone; the unknown type
    // "ohmic" also ends at 'D', with a message. "heated" takes effect with the laser type, while
    // the indirect type turns it down and reports the Fermi distribution instead.
    const row rows[] = {
        {" type = Entropic\n", 'D', true, false, false,
         " default: slope of the poisson potential gets changed if convergency <  1.0000000000000000E-002"},
        {" type = Real_Periodic\n contact_sc_limit = 0.2d0\n", 'R', false, false, false,
         " Using real_periodic contacts"},
        {" type = LASER\n contact_occupation = heated\n heated_part = 0.3d0\n", 'L', false, true, false,
         " Using laser contacts"},
        {" type = indirect\n contact_occupation = heated\n", 'I', false, false, false,
         " setting contact_occupation to the default entry - Fermi distribution"},
        {" type = ohmic\n contact_occupation = periodic\n", 'D', false, false, true,
         " No readable statement given for the contact type!"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.body);
        reset_state();
        // The first row turns this flag on. Clearing it before each read makes the later rows show
        // what their own type does to it.
        gv::entropicl = false;
        const std::string out = settings(contact(r.body));
        EXPECT_EQ(gv::contact_typec, r.letter);
        EXPECT_EQ(gv::entropicl, r.entropic);
        EXPECT_EQ(gv::heated_leadsl, r.heated);
        EXPECT_EQ(gv::contact_occl, r.quasi_periodic);
        EXPECT_TRUE(has_line(out, r.line)) << out;
    }
    // This looks at the state after the last row: the 0.3 that the laser row gave for heated_part
    // must not have lasted until here.
    EXPECT_EQ(gv::heated_part, 0.0);
}

TEST_F(NegfInput, ContactTemperaturesAndDrifts) {
    // A device temperature unlike both contact temperatures, so that a contact which took it over
    // by mistake would show up as 77 in the checks below.
    pc::temperature = 77.0;
    settings(contact(" type = direct\n contact_temperature = 300d0\n right_contact_temperature = 310d0\n"
                     " left_drift = 0.01d0\n"));
    // The general key also sets the left contact, which has no key of its own here; the right
    // contact's own key wins over it.
    EXPECT_EQ(gv::contact_temperature, 300.0);
    EXPECT_EQ(gv::left_contact_temperature, 300.0);
    EXPECT_EQ(gv::right_contact_temperature, 310.0);
    EXPECT_EQ(gv::left_drift, 0.01);
    EXPECT_EQ(gv::right_drift, -1e-10);

    // The re-read of entropic contacts takes only the slope limit; that of
    // the others only the drifts.
    write("test.in", contact(" type = direct\n left_drift = 0.02d0\n slope_limit = 0.5d0\n"));
    // The file now holds both keys. With entropicl still false the drift follows the file, and
    // slope_limit keeps 0.01 although the file says 0.5.
    auto r = test_support::run_captured(damping_reread);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(gv::left_drift, 0.02);
    EXPECT_EQ(gv::slope_limit, 0.01);
    // The file stays the same for the second read, so the flag alone accounts for the new
    // slope_limit.
    gv::entropicl = true;
    r = test_support::run_captured(damping_reread);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(gv::slope_limit, 0.5);
    EXPECT_TRUE(
        has_words(r.out, "slope of the poisson potential gets changed if convergency < 0.50000000000000000"))
        << r.out;
}

TEST_F(NegfInput, WithoutProfileSectionsTheMainSimulationsProfilesAreAsked) {
    // The input is not empty but has just a section unrelated to the profiles, so every profile
    // falls to its default treatment.
    const auto r = run("$other\n x = 1\n$end_other\n", profiles_read);
    EXPECT_TRUE(gv::getdopingprofilel && gv::getcbprofilel && gv::geteffmassprofilel &&
                gv::getnonparabolicityprofilel && gv::getdielectricprofilel);
    // Alloy is the exception: nothing is requested for it, and its concentration stays at zero on
    // all points, as checked below.
    EXPECT_FALSE(gv::getalloyprofilel);
    for (const char* l :
         {" ==> 'get-doping-from-semquill = yes'", " ==> 'get-cb-from-semquill = yes'",
          " ==> 'get-cb-masses-from-semquill = yes'", " ==> 'get-nonparabolicity-from-semquill = yes'",
          " ==> 'get-dielectric-from-semquill = yes'"})
        EXPECT_TRUE(has_line(r, l)) << l;
    // The contact potential has c_nz points, the length of the contact grid; the profiles after it
    // have the 39 points of the device.
    EXPECT_EQ(values(gv::left_contact_potv), std::vector<double>(nc::c_nz, 0.0));
    EXPECT_EQ(values(gv::roughness_widthv), std::vector<double>(39, 6.0));
    EXPECT_EQ(values(gv::correlation_lengthv), std::vector<double>(39, 80.0));
    EXPECT_EQ(values(gv::alloy_concentrationv), std::vector<double>(39, 0.0));
}

// Entries in input order, a later one overwriting where they meet; points no
// entry covers keep the driver's start values.
TEST_F(NegfInput, ProfileEntriesOnRangesOfGridPoints) {
    run(block("$doping-function-NEGF", " doping_density = 1d-6  start_point = 1  end_point = 10\n"
                                       " doping_density = 2d-6  start_point = 5  end_point = 20\n") +
            block("$mass-profile", " effective_mass = 0.09d0  start_point = 30  end_point = 39\n"),
        profiles_read);
    // Points 5 to 10 belong to both entries and take the second one's value. This leaves 1e-6 on
    // points 1 to 4, 2e-6 on points 5 to 20 and the start value 0 from point 21 on.
    std::vector<double> doping(39, 0.0);
    std::fill(doping.begin(), doping.begin() + 4, 1e-6);
    std::fill(doping.begin() + 4, doping.begin() + 20, 2e-6);
    EXPECT_EQ(values(gv::dopingv), doping);
    std::vector<double> mass(39, 0.067);
    std::fill(mass.begin() + 29, mass.end(), 0.09);
    EXPECT_EQ(values(gv::massv), mass);
    // A section in the input replaces the request to the main simulation for that profile.
    EXPECT_FALSE(gv::getdopingprofilel || gv::geteffmassprofilel);
}

TEST_F(NegfInput, RangeKeysFallBackToTheWholeDevice) {
    // An end before the start, and a contact start below 1: the hint block
    // and the whole admissible range.
    const std::string out =
        run(block("$potential-profile", " potential_height = 0.1d0 start_point = 9 end_point = 4\n") +
                block("$left-contact-potential-profile",
                      " left_potential_height = 0.2d0 left_start_point = 0 left_end_point = 3\n"),
            profiles_read);
    // The start 9 is kept and the end 4 gives way to 39, so points 1 to 8 keep their 0.
    std::vector<double> potential(39, 0.1);
    std::fill(potential.begin(), potential.begin() + 8, 0.0);
    EXPECT_EQ(values(gv::ex_potentialv), potential);
    // Here the start 0 gives way to 1 while the valid end 3 is kept: three points are set.
    std::vector<double> left(nc::c_nz, 0.0);
    std::fill(left.begin(), left.begin() + 3, 0.2);
    EXPECT_EQ(values(gv::left_contact_potv), left);
    const auto end = lines_from(out, " Specifier:end_point", 2);
    ASSERT_EQ(end.size(), 2u) << out;
    EXPECT_TRUE(has_words(end[1], "taking the default value: 39")) << end[1];
}

// A range key that falls back to its default keeps the hint, which names an
// integer as the fault, and then says where the given point lies
// and which points the entry sets.
TEST_F(NegfInput, RangeKeysThatFallBackSayWhereTheirPointLies) {
    // One entry, the points it must set and the warnings it must print, in the order of their
    // output.
    struct row {
        const char* keyword;
        const char* entry;
        int from, to; // the points the entry sets; to = 0: the last point of the contact grid, C
        std::vector<std::string> warnings;
    };
    const std::string set = ": the entry is set on the points ";
    const row rows[] = {
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = 11 end_point = 7\n",
         11,
         39,
         {"end_point = 7 (line 2 of test.in, $potential-profile) lies before start_point = 11 of its entry" +
          set + "11 to 39 of the NEGF grid."}},
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = 30 end_point = 45\n",
         30,
         39,
         {"end_point = 45 (line 2 of test.in, $potential-profile) lies past the last point 39 of the NEGF "
          "grid" +
          set + "30 to 39 of the NEGF grid."}},
        // One point past the last.
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = 30 end_point = 40\n",
         30,
         39,
         {"end_point = 40 (line 2 of test.in, $potential-profile) lies past the last point 39 of the NEGF "
          "grid" +
          set + "30 to 39 of the NEGF grid."}},
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = 45 end_point = 50\n",
         1,
         39,
         {"start_point = 45 (line 2 of test.in, $potential-profile) lies past the last point 39 of the NEGF "
          "grid" +
              set + "1 to 39 of the NEGF grid.",
          "end_point = 50 (line 2 of test.in, $potential-profile) lies past the last point 39 of the NEGF "
          "grid" +
              set + "1 to 39 of the NEGF grid."}},
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = 0 end_point = 5\n",
         1,
         5,
         {"start_point = 0 (line 2 of test.in, $potential-profile) lies before the first point 1 of the NEGF "
          "grid" +
          set + "1 to 5 of the NEGF grid."}},
        {"$potential-profile",
         " potential_height = 0.1d0 start_point = -2 end_point = -1\n",
         1,
         39,
         {"start_point = -2 (line 2 of test.in, $potential-profile) lies before the first point 1 of the "
          "NEGF "
          "grid" +
              set + "1 to 39 of the NEGF grid.",
          "end_point = -1 (line 2 of test.in, $potential-profile) lies before the entry's start, point 1" +
              set + "1 to 39 of the NEGF grid."}},
        {"$potential-profile",
         " potential_height = 0.1d0\n start_point = 3\n end_point = 2\n",
         3,
         39,
         {"end_point = 2 (line 4 of test.in, $potential-profile) lies before start_point = 3 of its entry" +
          set + "3 to 39 of the NEGF grid."}},
        {"$nonparabolicity-profile",
         " nonparabolicity = 0.1d0 start-point = 5 end-point = 3\n",
         5,
         39,
         {"end-point = 3 (line 2 of test.in, $nonparabolicity-profile) lies before start-point = 5 of its "
          "entry" +
          set + "5 to 39 of the NEGF grid."}},
        {"$left-contact-potential-profile",
         " left_potential_height = 0.1d0 left_start_point = 2 left_end_point = 40\n",
         2,
         0,
         {"left_end_point = 40 (line 2 of test.in, $left-contact-potential-profile) lies past the last point "
          "C "
          "of the contact grid" +
          set + "2 to C of the contact grid."}},
        // Ranges in order, and an entry without range keys: the hint alone.
        {"$potential-profile", " potential_height = 0.1d0 start_point = 3 end_point = 3\n", 3, 3, {}},
        {"$potential-profile", " potential_height = 0.1d0 start_point = 1 end_point = 39\n", 1, 39, {}},
        {"$potential-profile", " potential_height = 0.1d0\n", 1, 39, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        reset_state();
        const std::string out = run(block(r.keyword, r.entry), profiles_read);
        std::vector<std::string> said, expected;
        // Keeps the warnings that name this section and cuts off the leading " Warning: ", which
        // is 10 characters long.
        for (const auto& l : test_support::lines(out))
            if (l.rfind(" Warning: ", 0) == 0 && contains(l, r.keyword)) said.push_back(l.substr(10));
        // Works on a copy, since the placeholder C is replaced by the contact grid's length, known
        // at run time. The blanks around C keep other capitals out of the match, and at + 1 steps
        // over the first blank. With a length of 10, "2 to C of" becomes "2 to 10 of".
        for (std::string w : r.warnings) {
            for (auto at = w.find(" C "); at != std::string::npos; at = w.find(" C ", at))
                w.replace(at + 1, 1, std::to_string(nc::c_nz));
            expected.push_back(w);
        }
        // Whole lists are compared, so a surplus warning fails as well; the rows with an empty
        // list demand that none is printed.
        EXPECT_EQ(said, expected) << out;
        const int to = r.to == 0 ? nc::c_nz : r.to;
        const bool contact = std::string(r.keyword) == "$left-contact-potential-profile";
        const auto& p = contact                                          ? gv::left_contact_potv
                        : std::string(r.keyword) == "$potential-profile" ? gv::ex_potentialv
                                                                         : gv::non_parabolv;
        // Every row enters the value 0.1, so the points outside its range must still hold 0.
        for (int i = 1; i <= static_cast<int>(p.size()); ++i)
            EXPECT_EQ(p(i), i >= r.from && i <= to ? 0.1 : 0.0) << i;
        // Each warning follows the hint of its key.
        if (!r.warnings.empty()) {
            EXPECT_TRUE(contains(out, "taking the default value:")) << out;
        }
    }
}

TEST_F(NegfInput, RoughnessAndDielectricDefaults) {
    const std::string out =
        run(block("$roughness-profile", " roughness_width = 0.3d0 start_point = 3 end_point = 7\n") +
                block("$dielectric-profile", " dielectric_const = 12.9d0 dielectric_inf = 0d0\n"),
            profiles_read);
    // The input gives lengths in nm and the arrays hold ten times that number: 0.3 becomes 3.0 on
    // points 3 to 7, and the default 80.0 is printed as 8.000000 nm.
    std::vector<double> width(39, 6.0);
    std::fill(width.begin() + 2, width.begin() + 7, 3.0);
    EXPECT_EQ(values(gv::roughness_widthv), width);
    EXPECT_EQ(values(gv::correlation_lengthv), std::vector<double>(39, 80.0));
    EXPECT_TRUE(has_line(out, " Setting the correlation_length to the default value:     8.000000 [nm]"))
        << out;
    // Without range keys the entry covers all 39 points. Its dielectric_inf of zero is not
    // accepted, and 10.89 takes its place.
    EXPECT_EQ(values(gv::dielec_eps0v), std::vector<double>(39, 12.9));
    EXPECT_EQ(values(gv::dielec_epsinfv), std::vector<double>(39, 10.89));
    EXPECT_TRUE(has_line(out, " Input for this flag should be a double value.")) << out;
}
