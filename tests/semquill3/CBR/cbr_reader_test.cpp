// The reader of "$CBR-current" and the checks of the device and lead regions
// on small devices: what a 1D and a 2D section fill in, the flag rules, every
// reader error and every check against the quantum regions, the lowered mode
// and eigenvector counts, and a second reading at the next outer step.
#include "cbr_fixture.hpp"

#include <filesystem>

using namespace cbr_test;
using test_support::contains;
using test_support::has_line;
using test_support::replaced;

namespace {

// Errors in reading the section print this banner; the region checks further down print a row of
// 79 asterisks instead.
const std::string heading = " **************** ERROR ***************************";

class CbrReader : public CbrDevice {};

// Every lead's first mode count, in lead order.
std::vector<int> modes_used() {
    // Each lead carries three mode counts; only the first is compared, which is the one the tests
    // below set through num-modes-per-lead.
    std::vector<int> v;
    for (const auto& l : cm::cbr_leadv)
        v.push_back(l.num_modes_used(1));
    return v;
}

} // namespace

TEST_F(CbrReader, LineDeviceHasTwoOnePointLeads) {
    // Ten cells of 0.5 nm have eleven nodes, the 11 grid points expected in the output and in
    // devicegridpoints.
    line(grid_test::even_planes(10, 0.5), 8);
    // The added layout contradicts itself, five leads but three region numbers, and names z as the
    // direction. In 2D such a mismatch is an error; here the reading must pass and still yield two
    // leads along x.
    const auto r = read(replaced(line_section(), "main-qr-num = 1\n",
                                 "main-qr-num = 1\n num-leads = 5\n lead-qr-numbers = 7 8 9\n"
                                 " propagation-direction = 3 3 3\n"));
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Number of energy steps for CBR: num-energy-steps =    100")) << r.out;
    // The 100 steps are intervals, so with both end points there are 101 energies.
    EXPECT_EQ(cc::num_energy_gridpoints, 101);
    EXPECT_TRUE(
        has_line(r.out, " number of (quantum) grid points in (main) quantum cluster no.  1:       11"));
    // 1D ignores the lead layout of the input.
    ASSERT_EQ(cc::num_leads, 2);
    ASSERT_EQ(cm::cbr_leadv.size(), 2u);
    for (const auto& l : cm::cbr_leadv) {
        EXPECT_EQ(l.lead_qr_num, 1);
        EXPECT_EQ(l.propagation_direction, 1);
        EXPECT_EQ(l.propagation_directionc, "x");
        EXPECT_EQ(std::vector<int>(l.num_modes_used.begin(), l.num_modes_used.end()),
                  (std::vector<int>{1, 1, 1}));
    }
    // The contact matrix has one row per mode summed over the leads, here 1 + 1.
    EXPECT_EQ(cc::dim_mat, 2);
    EXPECT_EQ(cc::cbr_chargec, "el");
    EXPECT_EQ(cc::num_sg_cbr, 1);
    EXPECT_EQ(cc::num_deg_v(1), 1);
    EXPECT_EQ(cm::devicegridpoints, 11);
    EXPECT_EQ(cc::cbr_leadmodesc, "CBR-lead-Hamiltonian");
    EXPECT_EQ(cc::adaptiveenergygridc, "no");
    EXPECT_TRUE(cc::calculatecbr_l);
    EXPECT_EQ(cc::cbr_directoryc, "output/CBR/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "output" / "CBR"));
    EXPECT_TRUE(has_line(r.out, " Minimum energy for CBR: E-min =   700.000000000000E-03 [eV]")) << r.out;
}

TEST_F(CbrReader, LineDeviceNeedsItsMainRegion) {
    // The region checks of 2D and 3D do not run in 1D, but the main region is
    // looked up there too.
    line(grid_test::even_planes(10, 0.5), 8);
    // The line device has a region 1 but no region 2, so the lookup of the main region must end
    // the run with status 1.
    const auto r = read(replaced(line_section(), "main-qr-num = 1", "main-qr-num = 2"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " ERROR in CBR control: quantum region sepcified in")) << r.out;
    EXPECT_TRUE(has_line(r.out, " 'main-qr-num' :            2  does not exist!")) << r.out;
}

TEST_F(CbrReader, NoSectionLeavesTheTransportOff) {
    line(grid_test::even_planes(10, 0.5), 8);
    // An input without the section is valid: the reading prints nothing, sizes no leads, and
    // leaves the eigenvector counts unallocated.
    const auto r = read("");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(cc::calculatecbr_l);
    EXPECT_TRUE(cc::extractquasifermilevell);
    EXPECT_TRUE(cm::cbr_leadv.empty());
    EXPECT_FALSE(cc::num_eigenvectors_used.allocated());
    EXPECT_EQ(cc::cbr_directoryc, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "output"));
}

TEST_F(CbrReader, FlagsTakeOnlyLowerCaseAndFollowCalculateCbr) {
    line(grid_test::even_planes(10, 0.5), 8);
    struct row {
        std::string calculate, dos, self;
        bool calculate_l, dos_l, self_l;
    };
    // With calculate-CBR = yes the DOS flag comes out true even when its own input is 'no', while
    // self-consistent-CBR keeps the value given. With calculate-CBR = no all three come out false,
    // whatever the other two say.
    for (const row& c :
         {row{"yes", "no", "yes", true, true, true}, row{"yes", "yes", "no", true, true, false},
          row{"no", "yes", "yes", false, false, false}}) {
        const auto r = read(replaced(line_section(), "calculate-CBR = yes\n",
                                     "calculate-CBR = " + c.calculate + "\n calculate-CBR-DOS = " + c.dos +
                                         "\n self-consistent-CBR = " + c.self + "\n"));
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(cc::calculatecbr_l, c.calculate_l) << c.calculate << c.dos << c.self;
        EXPECT_EQ(cc::calculatecbr_dos_l, c.dos_l) << c.calculate << c.dos << c.self;
        EXPECT_EQ(cc::selfconsistentcbr_l, c.self_l) << c.calculate << c.dos << c.self;
        // The echo repeats the input text and not the resulting flag: the first row prints 'no'
        // although calculatecbr_dos_l is true.
        EXPECT_TRUE(has_line(r.out, " calculate-CBR-DOS = " + c.dos)) << r.out;
    }
    // The comparison is exact in case, so a capitalised 'yes' is an error and does not count as
    // 'no'.
    for (const char* spelling : {"Yes", "YES"}) {
        const auto r =
            read(replaced(line_section(), "calculate-CBR = yes", std::string("calculate-CBR = ") + spelling));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has_line(r.out, heading)) << r.out;
        EXPECT_TRUE(has_line(r.out, " Input for this flag should be either 'yes' or 'no'.")) << r.out;
        EXPECT_TRUE(contains(r.out, " line: ")) << r.out;
        // Keyword and specifier are padded with blanks to a field of 89 characters: 12 for
        // "$CBR-current" plus 77 blanks here, 13 for "calculate-CBR" plus 76 below.
        EXPECT_TRUE(has_line(r.out, " keyword:   " + std::string("$CBR-current") + std::string(89 - 12, ' ')))
            << r.out;
        EXPECT_TRUE(has_line(r.out, " specifier: calculate-CBR" + std::string(89 - 13, ' '))) << r.out;
    }
}

TEST_F(CbrReader, OneDimensionalModesMustBeOneOne) {
    line(grid_test::even_planes(10, 0.5), 8);
    // The text ends right after the equals sign, so each case only appends its list of numbers and
    // a line end.
    const std::string with_modes = line_section() + " num-modes-per-lead = ";
    struct row {
        std::string modes, message;
    };
    // The rows break one rule each by value, by count and by sign. "1 0" also differs from "1 1",
    // yet it must be reported as not positive.
    for (const row& c :
         {row{"2 1", " 'num-modes-per-lead' numbers must be exactly equal to '1 1' in a 1D simulation."},
          row{"1", " number of entries in 'num-modes-per-lead' must be equal to 'num-leads'!"},
          row{"1 0", " 'num-modes-per-lead' numbers must be positive!"}}) {
        const auto r = read(with_modes + c.modes + "\n");
        EXPECT_EQ(r.status, 1) << c.modes;
        EXPECT_TRUE(has_line(r.out, c.message)) << r.out;
        EXPECT_TRUE(has_line(r.out, " specifier:  num-modes-per-lead")) << r.out; // trimmed form
    }
    const auto ok = read(with_modes + "1 1\n");
    ASSERT_FALSE(ok.stopped()) << ok.out;
    // The confirmation for lead 2 shows that the whole list was taken over and not just its first
    // entry.
    EXPECT_TRUE(has_line(ok.out, " ==> Setting num-modes-per-lead =     1 for lead #  2.")) << ok.out;
}

TEST_F(CbrReader, EveryReaderErrorOfATwoDimensionalSection) {
    // One valid device serves all the cases, since each error comes from the text of the section
    // alone.
    channel_device({});
    struct row {
        std::string from, to, message;
    };
    // The wording for a missing main-qr-num has no comma after 'no', unlike the one for the lead
    // entries, so the two texts cannot share this constant.
    const std::string need = " SINCE read-in-CBR-states = 'no', you have to specify:";
    // Each row replaces `from` by `to` in a section that is otherwise valid; an empty `to` removes
    // the whole line. One change per row ties the message to a single cause.
    const std::vector<row> cases{
        {" main-qr-num = 1\n", "", " SINCE read-in-CBR-states = 'no' you have to specify:"},
        {" num-leads = 2\n", "", need},
        {" lead-qr-numbers = 2 3\n", "", need},
        {"lead-qr-numbers = 2 3", "lead-qr-numbers = 2",
         " number of entries in 'lead-qr-numbers' must be equal to 'num-leads'!"},
        // A count far beyond its list stops before it sizes the leads.
        {"num-leads = 2", "num-leads = 2147483647",
         " number of entries in 'lead-qr-numbers' must be equal to 'num-leads'!"},
        {"lead-qr-numbers = 2 3", "lead-qr-numbers = 2 0", " lead qr numbers must be positive!"},
        {" propagation-direction = 1 1\n", "", need},
        {"propagation-direction = 1 1", "propagation-direction = 1",
         " number of entries in 'propagation-direction' must be equal to 'num-leads'!"},
        {"propagation-direction = 1 1", "propagation-direction = 1 0",
         " propagation-direction must be 1,2, or 3 (i.e. x, y or z direction)!"},
        {"propagation-direction = 1 1", "propagation-direction = 4 1",
         " propagation-direction must be 1,2, or 3 (i.e. x, y or z direction)!"},
        {"num-modes-per-lead = 4 4", "num-modes-per-lead = 4",
         " number of entries in 'num-modes-per-lead' must be equal to 'num-leads'!"},
        {"num-modes-per-lead = 4 4", "num-modes-per-lead = 4 0",
         " 'num-modes-per-lead' numbers must be positive!"},
        {" num-modes-per-lead = 4 4\n", "",
         " Please specify number of modes used for calculation of transmission for each lead:"},
        {" num-eigenvectors-used = 20\n", "", " Please specify:"},
        {" E-min = 0.7d0\n", "", " Please specify:"},
        {" E-max = 1.2d0\n", "", " Please specify:"},
        {" num-energy-steps = 50\n", "", " Please specify:"},
        {"num-energy-steps = 50\n", "num-energy-steps = 50\n adaptive-energy-grid = exponential\n",
         " 'adaptive-NEGF' or 'no'."},
        {"num-energy-steps = 50\n", "num-energy-steps = 50\n lead-modes-calculation = lead-Hamiltonian\n",
         " 'CBR-quantum-cluster' or "},
        // Without the transport the section is still read in full.
        {"calculate-CBR = yes\n main-qr-num = 1\n", "calculate-CBR = no\n",
         " SINCE read-in-CBR-states = 'no' you have to specify:"},
    };
    for (const row& c : cases) {
        const auto r = read(replaced(channel_section(), c.from, c.to));
        EXPECT_EQ(r.status, 1) << c.from << " -> " << c.to;
        EXPECT_TRUE(has_line(r.out, heading)) << r.out;
        EXPECT_TRUE(has_line(r.out, c.message)) << c.from << " -> " << c.to << "\n" << r.out;
    }
}

TEST_F(CbrReader, GridChoicesAreMapped) {
    channel_device({});
    struct row {
        std::string value, kind;
        bool adaptive;
    };
    // The stored names do not follow one pattern: for NEGF the word Grid stands before the method,
    // for the other two it stands last. Only 'no' is stored as typed and leaves
    // adaptiveenergygridl false.
    for (const row& c : {row{"adaptive-exponential", "AdaptiveExponentialGrid", true},
                         row{"adaptive-linear", "AdaptiveLinearGrid", true},
                         row{"adaptive-NEGF", "AdaptiveGridNEGF", true}, row{"no", "no", false}}) {
        const auto r = read(channel_section() + " adaptive-energy-grid = " + c.value +
                            "\n lead-modes-calculation = semquill3-quantum-cluster\n");
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(cc::adaptiveenergygridc, c.kind);
        EXPECT_EQ(cc::adaptiveenergygridl, c.adaptive);
        EXPECT_EQ(cc::cbr_leadmodesc, "semquill3-quantum-cluster");
        EXPECT_TRUE(has_line(r.out, " adaptive-energy-grid = " + c.value)) << r.out;
    }
}

TEST_F(CbrReader, TwoDimensionalChannelPassesTheChecks) {
    channel_device({});
    // Along x the nine nodes split into 1 .. 2 for lead 1, 3 .. 7 for the device and 8 .. 9 for
    // lead 2. The regions neither overlap nor leave a node between them, which the position check
    // requires. The device has 20 points, five columns of four nodes.
    const auto r = read(channel_section());
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " lead no.   1: minimum and maximum grid points along x direction:      1,      2"))
        << r.out;
    EXPECT_TRUE(
        has_line(r.out, "       device: minimum and maximum grid points along x direction:      3,      7"));
    EXPECT_TRUE(has_line(r.out, " lead no.   1 is left  of 'device'."));
    EXPECT_TRUE(
        has_line(r.out, " lead no.   2: minimum and maximum grid points along x direction:      8,      9"));
    EXPECT_TRUE(has_line(r.out, " lead no.   2 is right  of 'device'."));
    // This flag holds what the printed "left" and "right" say: true for the lead whose nodes come
    // before those of the device along its direction.
    EXPECT_TRUE(cm::lead(1).lead_below_device_l);
    EXPECT_FALSE(cm::lead(2).lead_below_device_l);
    EXPECT_EQ(modes_used(), (std::vector<int>{4, 4}));
    // Four modes in each of two leads give 4 + 4 = 8.
    EXPECT_EQ(cc::dim_mat, 8);
    EXPECT_EQ(cm::devicegridpoints, 20);
}

TEST_F(CbrReader, ChecksOfTheQuantumRegions) {
    // The device and the section are varied separately: region and direction errors come from the
    // text, size, position and boundary errors from the device. lead_bcon has a default, so only
    // the last case has to name it.
    struct row {
        std::string name;
        channel device;
        std::string from, to, message;
        std::array<int, 3> lead_bcon = {0, 1, 1};
    };
    const channel plain;
    channel thick;
    // Two neighbouring cells of region 2 have three nodes along x, one more than a lead may have.
    thick.columns = {2, 2, 0, 1, 1, 1, 1, 0, 3};
    channel apart;
    // Two empty cells after the lead put nodes 1 and 2 in the lead and start the device at node 4,
    // so node 3 belongs to neither. With one empty cell the regions would be direct neighbours.
    apart.columns = {2, 0, 0, 1, 1, 1, 1, 0, 3};
    // The leads are four cells high, the device only the middle two.
    channel taller;
    // The cells are listed row by row. In the outer rows 0 and 3 the device cells become 0 while
    // the lead cells stay, so each lead has five nodes across and the device only three.
    taller.rows = 4;
    for (int y = 0; y < 4; ++y)
        for (int col : {2, 0, 1, 1, 1, 1, 0, 3})
            taller.cells.push_back(col == 1 && (y == 0 || y == 3) ? 0 : col);
    const std::vector<row> cases{
        {"main region unknown", plain, "main-qr-num = 1", "main-qr-num = 5",
         " ERROR in CBR control: quantum region sepcified in"},
        {"lead region unknown", plain, "lead-qr-numbers = 2 3", "lead-qr-numbers = 2 9",
         " 'lead-qr-numbers' :            2           9  does not exist!"},
        {"lead is the device", plain, "lead-qr-numbers = 2 3", "lead-qr-numbers = 1 3",
         "  is identical to  'main-qr-num' :            1"},
        {"leads share a region", plain, "lead-qr-numbers = 2 3", "lead-qr-numbers = 2 2",
         " ERROR IN CBR control: quantum regions for leads must be all different!"},
        {"direction z in 2D", plain, "propagation-direction = 1 1", "propagation-direction = 3 1",
         " ERROR in CBR-control: In two dimensions direction can be only 1 ('x') or 2 ('y') "},
        {"lead three nodes thick", thick, "", "",
         " ERROR in CBR-control: Size of lead quantum region wrong."},
        {"lead a node away", apart, "", "", " ERROR in CBR-control: Position of lead quantum region wrong!"},
        {"lead wider than the device", taller, "", "",
         " lead cross section must be within main cross section!"},
        {"lead without Neumann ends",
         plain,
         "",
         "",
         " ERROR in CBR-control: Neumann boundary conditions",
         {1, 1, 1}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.name);
        SgStore::SetUp(); // a fresh run for every device
        channel_device(c.device, 20, 4, c.lead_bcon);
        // An empty `from` means that the device itself is at fault, so the valid section is read
        // unchanged.
        const auto r = read(c.from.empty() ? channel_section() : replaced(channel_section(), c.from, c.to));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has_line(r.out, std::string(" ") + std::string(79, '*'))) << r.out;
        EXPECT_TRUE(has_line(r.out, c.message)) << r.out;
    }
}

TEST_F(CbrReader, LeadQuantizingOtherBandsStops) {
    channel_device({});
    // Region 2 is the first lead. It gets a hole model beside its electrons, while the device
    // keeps electrons alone, so the two no longer quantize the same bands.
    auto holes = electrons(2, {0, 1, 1}, 4, 2);
    holes.carrier = 2;
    sq3::mod_qm_models::qm_models.push_back(holes);
    // The storage is set up again because the model was added after channel_device had run; a stop
    // here would make the reading below meaningless.
    ASSERT_FALSE(
        grid_test::run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); }).did_stop);
    const auto r = read(channel_section());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error get_control_CBR: Same bands must be quantized in")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Corresponding to lead number:            1")) << r.out;
    // The two lines differ only in their first entry, the added hole band: sg_1b in the lead,
    // class in the device.
    EXPECT_TRUE(has_line(r.out, "  lead:   treat_hlC = sg_1b class class")) << r.out;
    EXPECT_TRUE(has_line(r.out, "  device: treat_hlC = class class class")) << r.out;
}

TEST_F(CbrReader, DeviceWithBothCarriersStops) {
    line(grid_test::even_planes(10, 0.5), 8);
    // This time the second carrier is added to region 1, the device itself. A section describes
    // one carrier, so the reading cannot choose between them and stops.
    auto holes = electrons(1, {0, 0, 0}, 8, 1);
    holes.carrier = 2;
    sq3::mod_qm_models::qm_models.push_back(holes);
    ASSERT_FALSE(
        grid_test::run_stopping([] { sq3::allocate_quantum_states::allocate_quantum_states_sg(); }).did_stop);
    const auto r = read(line_section());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " ERROR in CBR-control: Only one band allowed in CBR so far.")) << r.out;
}

TEST_F(CbrReader, FewerStatesThanAskedLowerTheCounts) {
    // The leads solve 3 states but 4 modes are asked; the device 20 of 50.
    channel_device({}, 20, 3);
    const auto r =
        read(replaced(channel_section(), "num-eigenvectors-used = 20", "num-eigenvectors-used = 50"));
    // Although the first message says "Error", asking for too many modes or eigenvectors is no
    // reason to stop: the counts are lowered to what was solved and the reading goes on.
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " Error get_control_CBR: Maximum number of modes must be less")) << r.out;
    EXPECT_TRUE(has_line(r.out, " n =     1: number-of-eigenvalues-per-band =     3")) << r.out;
    EXPECT_TRUE(has_line(r.out, " ==>   Using num-modes-per-lead =     3 for lead #  2.")) << r.out;
    EXPECT_EQ(modes_used(), (std::vector<int>{3, 3}));
    // The matrix size must follow the lowered counts, 3 + 3 = 6. With the requested modes it would
    // be 8 and no longer match the leads.
    EXPECT_EQ(cc::dim_mat, 6);
    EXPECT_TRUE(has_line(r.out, " Warning $CBR-current:  Maximum number of eigenvectors used must be less"));
    EXPECT_TRUE(has_line(
        r.out, "      ==>  I will use:  num-eigenvectors-used =           20          20          20"))
        << r.out;
    // The lowered value is stored in all three entries; the last one is checked to show that it is
    // not just the first.
    EXPECT_EQ(cc::num_eigenvectors_used(3), 20);
}

// An empty energy range and an energy grid without steps leave nothing to
// compute: each stops the run with its message (before, the run went on and
// reported a transmission of no energy).
TEST_F(CbrReader, EnergyRangeErrorsStop) {
    // E-min is 0.7 in the section, so an equal E-max already counts as an empty range. The
    // expected 0.69999999999999996 is the double nearest to 0.7 written with 17 digits.
    const struct {
        const char* from;
        const char* to;
        std::vector<std::string> lines;
    } cases[] = {
        {"E-max = 1.2d0",
         "E-max = 0.7d0",
         {" E-min must be less than E-max.", " E-min =   0.69999999999999996",
          " E-max =   0.69999999999999996"}},
        {"num-energy-steps = 100",
         "num-energy-steps = 0",
         {" ERROR in CBR control: num-energy-steps must be greater than 0."}},
        // Each step is a solve: 1e9 of them would run for days.
        {"num-energy-steps = 100",
         "num-energy-steps = 1000000000",
         {" 'num-energy-steps' must not be above 1000000.", " num-energy-steps =   1000000000"}},
    };
    for (const auto& c : cases) {
        // The device is built anew for every case, so a stopped reading leaves nothing behind for
        // the next one.
        line(grid_test::even_planes(10, 0.5), 8);
        const auto r = read(replaced(line_section(), c.from, c.to));
        EXPECT_TRUE(r.stopped()) << c.to << "\n" << r.out;
        for (const std::string& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.to << ": " << l << "\n" << r.out;
    }
}

TEST_F(CbrReader, SecondReadingStartsAfresh) {
    channel_device({});
    ASSERT_FALSE(read(channel_section()).stopped());
    // The step's arrays are held when the next outer step reads the section again.
    ASSERT_FALSE(test_support::run_captured([] { sq3::allocate_cbr_mod::allocate_cbr(); }).stopped());
    // Both counts differ from the first reading, and the two leads differ from each other, so a
    // value kept from before would show.
    const auto r =
        read(replaced(replaced(channel_section(), "num-modes-per-lead = 4 4", "num-modes-per-lead = 2 3"),
                      "num-eigenvectors-used = 20", "num-eigenvectors-used = 7"));
    ASSERT_FALSE(r.stopped()) << r.out;
    // Arrays sized for the old counts must be gone after the reading; allocate_cbr then builds
    // them for the new ones.
    EXPECT_FALSE(sq3::allocate_cbr_mod::cbr_arrays_held());
    ASSERT_EQ(cm::cbr_leadv.size(), 2u);
    EXPECT_EQ(modes_used(), (std::vector<int>{2, 3}));
    EXPECT_EQ(cc::num_eigenvectors_used(1), 7);
    // A size of 1 shows that the second reading replaces the list and does not append to it.
    EXPECT_EQ(cc::num_deg_v.size(), 1u);
    EXPECT_EQ(cc::dim_mat, 5);
    // And the step after it allocates again.
    EXPECT_FALSE(test_support::run_captured([] { sq3::allocate_cbr_mod::allocate_cbr(); }).stopped());
}

TEST_F(CbrReader, ContactMatrixSizes) {
    // The leads are made by hand with different contact points and three modes each, so a size
    // built from points cannot be confused with one built from modes.
    cm::cbr_leadv.resize(2);
    cm::lead(1).num_contact_points = 10;
    cm::lead(2).num_contact_points = 12;
    for (auto& l : cm::cbr_leadv)
        l.num_modes_used.allocate({3}, 3);
    namespace g = sq3::mod_get_control_cbr;
    // For "kp" the size is contact points times bands, (10 + 12) * 8 = 176; with one band it is
    // 22, and trailing blanks in the kind do not matter. For "sg" it is the sum of the modes, 3 +
    // 3 = 6. No leads give 0.
    EXPECT_EQ(g::setsizeofcbrcontactmatrix(2, "kp", 8), 176);
    EXPECT_EQ(g::setsizeofcbrcontactmatrix(2, "kp  ", 1), 22);
    EXPECT_EQ(g::setsizeofcbrcontactmatrix(2, "sg", 1), 6);
    EXPECT_EQ(g::setsizeofcbrcontactmatrix(0, "kp", 8), 0);
    struct row {
        std::string kind;
        int bands;
        std::string message;
    };
    // The band count is checked against the kind: 3 is not in the list for "kp", and "sg" takes 1
    // alone. An unknown kind stops even with a valid band count.
    for (const row& c :
         {row{"kp", 3,
              " number of bands must equal '1', '2', '4', '6' or '8' for k.p. num_bands =            3"},
          row{"sg", 2, " number of bands must equal '1' for single-band. num_bands =            2"},
          row{"xx", 1, " CBR_kindC ill-defined."}}) {
        const auto r = test_support::run_captured([&] { g::setsizeofcbrcontactmatrix(2, c.kind, c.bands); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has_line(r.out, " Error SetSizeofCBRContactMatrix: CBR_kindC = " + c.kind)) << r.out;
        EXPECT_TRUE(has_line(r.out, c.message)) << r.out;
    }
}
