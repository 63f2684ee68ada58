// The contact reader: records, canonical kind words, and its input errors.
#include "contacts_fixture.hpp"

using contacts_test::contact;
namespace pr = sq3::mod_poisson_regions;

// Entries come in the order 3, 1, 2 and must end up at their own numbers. Each also carries values
// that its kind or control does not use, to show that those are dropped and not stored in a
// neighbouring part of the record.
TEST_F(ContactsTest, RecordsFollowTheirNumbersAndKeepOnlyTheirKind) {
    const outcome r =
        read("poisson-cluster-number = 3 region-cluster-number = 1 boundary-condition-type = OHMIC\n"
             " contact-control = current fixed-current = 2d-3 applied-voltage = 9d0 potential = 5d0\n"
             "poisson-cluster-number = 1 region-cluster-number = 3 boundary-condition-type = dirichlet\n"
             " potential = -0.25d0 electric-field = 7d0\n"
             "poisson-cluster-number = 2 region-cluster-number = 2 boundary-condition-type = schottky\n"
             " contact-control = current fixed-current = 1d0 applied-voltage = 4d0\n"
             " schottky-barrier = 0.8d0");
    ASSERT_FALSE(r.stopped) << r.out;
    // A clean read prints nothing: values that do not fit the kind are left out without a warning.
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(pr::poisson_regions.size(), 3u);
    // The record holds one canonical spelling whatever accepted form was typed: dirichlet becomes
    // Dirichlet, OHMIC becomes ohmic. Later code can compare kinds exactly.
    EXPECT_EQ(contact(1).typeC, "Dirichlet");
    EXPECT_EQ(contact(1).region_cluster_number, 3);
    EXPECT_EQ(contact(1).dirichlet_bc.potential, -0.25);
    // The entry gave an electric field of 7, which a Dirichlet contact does not use, so the
    // Neumann part keeps its default.
    EXPECT_EQ(contact(1).neumann_bc.electric_field, 0.0);
    EXPECT_EQ(contact(2).typeC, "Schottky");
    EXPECT_EQ(contact(2).schottky_bc.controlc, "current");
    EXPECT_EQ(contact(2).schottky_bc.fixed_current, 1.0);
    EXPECT_EQ(contact(2).schottky_bc.schottky_barrier, 0.8);
    EXPECT_EQ(contact(2).schottky_bc.applied_voltage, 0.0); // not read with "current"
    EXPECT_EQ(contact(3).typeC, "ohmic");
    EXPECT_EQ(contact(3).poisson_cluster_number, 3);
    // For ohmic contacts the control also decides which value is kept: the current 2d-3 is stored
    // and the applied voltage 9d0 is not.
    EXPECT_EQ(contact(3).ohmic_bc.fixed_current, 2e-3);
    EXPECT_EQ(contact(3).ohmic_bc.applied_voltage, 0.0);
    EXPECT_EQ(contact(3).dirichlet_bc.potential, 0.0);

    // The records of the first read are still in the shared list and have to go before a second
    // device is read.
    reset_all();
    const outcome linear =
        read("poisson-cluster-number = 1 region-cluster-number = 3 boundary-condition-type = "
             "FERMI-LINEAR Fermi-linear-reference-clusters = 2 1 applied-voltage = 3d0");
    ASSERT_FALSE(linear.stopped) << linear.out;
    EXPECT_EQ(contact(1).typeC, "Fermi-linear");
    // The references keep the order in which they were typed, 2 before 1; they are not sorted.
    EXPECT_EQ(contact(1).fermilinear_bc.reference_clusterv, (std::array<int, 2>{2, 1}));
    // Fermi-linear does not share the Fermi part of the record, so the 3d0 given as applied
    // voltage must not show up there.
    EXPECT_EQ(contact(1).fermi_bc.applied_voltage, 0.0);

    reset_all();
    const outcome none = read("");
    ASSERT_FALSE(none.stopped) << none.out;
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(pr::poisson_regions.empty());
    // The flag is set even though the list has no records. It tells that the reader has run, not
    // that there are contacts, so code that needs a contact has to look at the list.
    EXPECT_TRUE(pr::poisson_regions_allocated);
}

// Every refused entry prints the same frame followed at once by its own message, then stops. Each
// row changes one thing in an otherwise acceptable input, so the message can be traced to a single
// check.
TEST_F(ContactsTest, InputErrorsAreFramedAndStop) {
    const std::string frame = "!--------------------------------------------------------------!\n"
                              "! Detected ERROR in SUBROUTINE get_poisson_clusters.           !\n"
                              "!--------------------------------------------------------------!\n\n";
    // Completes an entry after its two numbers. The leading blank separates it from the number
    // before, and the newline lets the next entry be appended directly.
    const std::string dirichlet = " boundary-condition-type = Dirichlet potential = 0d0\n";
    struct error_case {
        const char* what;
        std::string entries;
        // Need not be the full message: further lines may follow, and some rows give only the part
        // that sets them apart.
        std::string expected; // the lines after the frame
    };
    // The check has one flag for each entry, not for each number. Numbers 2 and 3 in two entries
    // set only flag 2, giving F T; 1, 1, 2 in three entries give T T F and are not unique;
    // 2000000000 falls outside the two flags and gives T F. Kind words are matched against fixed
    // spellings, not without regard to case: OHMIC is accepted elsewhere, DiRichlet is not.
    // Control words must be lower case.
    const error_case cases[] = {
        {"numbers 2 and 3 only",
         "poisson-cluster-number = 2 region-cluster-number = 1" + dirichlet +
             "poisson-cluster-number = 3 region-cluster-number = 2" + dirichlet,
         " Poisson cluster numbers either not unique or not defined\n"
         " or can't be sorted to get ascending dense order, starting\n"
         " at one.\n"
         " Unique  =  T\n"
         " Check   =  F T\n"
         " .FALSE. signals missing input.\n"
         " Last input read: \n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: region-cluster-number\n"
         " line     :           15\n"},
        {"number 1 twice",
         "poisson-cluster-number = 1 region-cluster-number = 1" + dirichlet +
             "poisson-cluster-number = 1 region-cluster-number = 2" + dirichlet +
             "poisson-cluster-number = 2 region-cluster-number = 3" + dirichlet,
         " Poisson cluster numbers either not unique or not defined\n"
         " or can't be sorted to get ascending dense order, starting\n"
         " at one.\n"
         " Unique  =  F\n"
         " Check   =  T T F\n"},
        {"a number far beyond the entries",
         "poisson-cluster-number = 1 region-cluster-number = 1" + dirichlet +
             "poisson-cluster-number = 2000000000 region-cluster-number = 2" + dirichlet,
         " Poisson cluster numbers either not unique or not defined\n"
         " or can't be sorted to get ascending dense order, starting\n"
         " at one.\n"
         " Unique  =  T\n"
         " Check   =  T F\n"},
        {"number 0", "poisson-cluster-number = 0 region-cluster-number = 1" + dirichlet,
         " Poisson cluster numbers must be positive!\n"
         " Found: poisson-cluster-number =            0\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: poisson-cluster-number\n"},
        {"Dirichlet and Neumann on one region cluster",
         "poisson-cluster-number = 1 region-cluster-number = 2" + dirichlet +
             "poisson-cluster-number = 2 region-cluster-number = 2 boundary-condition-type = Neumann "
             "electric-field = 1d0",
         " Various Poisson boundary conditions applied to the same\n"
         " region cluster.\n"
         " Problem with cluster number :            2\n"},
        {"region cluster beyond the clusters",
         "poisson-cluster-number = 1 region-cluster-number = 4" + dirichlet,
         " Region cluster number used for poisson boundary condition\n"
         " not defined\n"
         " poisson-cluster-number =            1\n"
         " specified region-cluster-number =            4\n"
         " Maximum cluster number I know =            3\n"},
        {"region cluster 0", "poisson-cluster-number = 1 region-cluster-number = 0" + dirichlet,
         " Region cluster number used for poisson boundary condition\n"
         " not defined\n"
         " poisson-cluster-number =            1\n"
         " specified region-cluster-number =            0\n"
         " Minimum cluster number I accept = 1\n"},
        {"unknown kind word",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = DiRichlet potential "
         "= 0d0",
         " Don't know that type of boundary condition = DiRichlet\n"
         " Known types are: Dirichlet, Neumann, mixed, Ohmic, Schottky, Fermi, Fermi-linear\n"},
        {"capitalised ohmic control",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = ohmic "
         "contact-control = Voltage applied-voltage = 1d0",
         " Don't know that type of contact control = Voltage\n"
         " Known types are: 'current' or 'voltage'\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: contact-control\n"},
        {"Schottky control",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Schottky "
         "contact-control = CURRENT fixed-current = 1d0 schottky-barrier = 1d0",
         " Don't know that type of contact control = CURRENT\n"},
        {"Dirichlet without potential",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Dirichlet",
         " I need a voltage for a Dirichlet boundary condition!\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: potential\n"},
        {"Neumann without field",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Neumann",
         " I need a field for a Neumann boundary condition!\n"},
        {"mixed without field",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = mixed potential = "
         "1d0",
         " I need a field and a voltage for a mixed boundary condition!\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: electric-field\n"},
        {"Schottky voltage without barrier",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Schottky "
         "contact-control = voltage applied-voltage = 1d0",
         " Missing input for\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: schottky-barrier\n"},
        {"Fermi without voltage",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Fermi",
         " Missing input for\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: applied-voltage\n"},
        {"three Fermi-linear references",
         "poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Fermi-linear "
         "Fermi-linear-reference-clusters = 2 3 4",
         " Wrong input for\n"
         " keyword  : $poisson-boundary-conditions\n"
         " specifier: Fermi-linear-reference-clusters\n"},
    };
    for (const auto& c : cases) {
        // The case before ended in the middle of reading, so what it had stored is cleared before
        // the next input.
        reset_all();
        const outcome r = read(c.entries);
        EXPECT_TRUE(r.stopped) << c.what;
        // The explanation is printed and not carried by the stop itself, unlike some errors of the
        // domain reader.
        EXPECT_TRUE(r.stop.empty()) << c.what;
        // Joining frame and text before the search requires the message to follow the frame
        // directly; finding both somewhere in the output would not be enough.
        EXPECT_TRUE(contains(r.out, frame + c.expected)) << c.what << "\n" << r.out;
    }
}

// The definitions have to be changed before the first read, because read() writes them out
// together with the device each time it is called.
TEST_F(ContactsTest, EntryWithoutRegionClusterOrKindIsMissingInput) {
    // The shipped definitions require both; with a looser file the reader
    // still refuses an entry without them instead of taking an old value.
    contact_keywords =
        replaced(replaced(contact_keywords, "region-cluster-number integer required",
                          "region-cluster-number integer optional"),
                 "boundary-condition-type character required", "boundary-condition-type character optional");
    // The first entry is complete and the second lacks the region cluster. With this order a value
    // left over from the first entry, region cluster 1, would be at hand, and the reader must not
    // use it for the second.
    const outcome no_region =
        read("poisson-cluster-number = 1 region-cluster-number = 1 boundary-condition-type = Dirichlet "
             "potential = 0d0\n"
             "poisson-cluster-number = 2 boundary-condition-type = Dirichlet potential = 0d0");
    EXPECT_TRUE(no_region.stopped);
    // Only the message is searched for, without the frame, as the frame is covered by the test
    // above.
    EXPECT_TRUE(contains(no_region.out, " Missing input for\n"
                                        " keyword  : $poisson-boundary-conditions\n"
                                        " specifier: region-cluster-number\n"))
        << no_region.out;

    // Clears what the stopped read left behind. The loosened definitions stay in the fixture
    // member and serve the second read as well.
    reset_all();
    // Same pattern for the kind: the second entry has a potential but no kind, and must not be
    // taken as Dirichlet because the entry before it was.
    const outcome no_kind = read("poisson-cluster-number = 1 region-cluster-number = 1 "
                                 "boundary-condition-type = Dirichlet potential = 0d0\n"
                                 "poisson-cluster-number = 2 region-cluster-number = 2 potential = 0d0");
    EXPECT_TRUE(no_kind.stopped);
    EXPECT_TRUE(contains(no_kind.out, " Missing input for\n"
                                      " keyword  : $poisson-boundary-conditions\n"
                                      " specifier: boundary-condition-type\n"))
        << no_kind.out;
}
