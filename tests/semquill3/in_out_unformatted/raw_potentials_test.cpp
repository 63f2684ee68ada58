// Raw state files: record framing, file names, the potentials and
// Fermi-level files, and the contact voltages they restore.
#include "control_routines/flow_control.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../output/field_files_fixture.hpp"

#include <cstring>
#include <fstream>

namespace rr = sq3::raw_records;
namespace sd = sq3::save_data;
namespace pot = sq3::potentials;
namespace fl = sq3::fermi_level;
namespace pr = sq3::mod_poisson_regions;
using test_support::contains;

namespace {

class RawStateTest : public FieldFilesTest {
  protected:
    // The dimension string becomes part of the file names, so the names expected below contain 1D.
    void SetUp() override {
        FieldFilesTest::SetUp();
        sq3::dimension::dimensionc = "1D";
    }
    // Dividing by i + 0.3 gives values such as 1/1.3 that have no short binary form, so a loss of
    // precision on the way through a file would show.
    static void fill(sq3::array1<double>& v, int n, double start) {
        v.allocate({n});
        for (int i = 1; i <= n; ++i)
            v(i) = start / (i + 0.3);
    }
    // Two Dirichlet, a voltage- and a current-controlled ohmic, a Schottky contact.
    static sq3::pois_info contact(const char* kind, double value, const char* control = "") {
        sq3::pois_info c;
        c.poisson_cluster_number = static_cast<int>(pr::poisson_regions.size()) + 1;
        c.typeC = kind;
        // The value lands only in the field that belongs to the contact type; the potentials of
        // the other types stay zero.
        c.dirichlet_bc.potential = c.typeC == "Dirichlet" ? value : 0.0;
        c.mixed_bc.potential = c.typeC == "mixed" ? value : 0.0;
        if (c.typeC == "ohmic") c.ohmic_bc = {control, value, 0.0};
        if (c.typeC == "Schottky") c.schottky_bc = {control, value, 0.0, 0.0};
        return c;
    }
    // The tests address these contacts by position: 0 and 2 are Dirichlet, 1 is the
    // voltage-controlled ohmic, 3 the current-controlled one and 4 the Schottky contact.
    static void contacts() {
        pr::poisson_regions.clear();
        for (const auto& c :
             {contact("Dirichlet", 0.1), contact("ohmic", 0.5, "voltage"), contact("Dirichlet", -0.2),
              contact("ohmic", 9.0, "current"), contact("Schottky", 0.7, "voltage")})
            pr::poisson_regions.push_back(c);
        pr::poisson_regions_allocated = true;
    }
    // Allocates all five arrays with n points. The start values differ, so two arrays exchanged in
    // a file would not compare equal.
    static void state(int n) {
        fill(pot::builtinpotential_clv, n, 1.0);
        fill(pot::builtinpotentialv, n, -2.0);
        fill(pot::phiv, n, 3.0e-5);
        fill(fl::fermi_nv, n, 1.6e-19);
        fill(fl::fermi_pv, n, -1.6e-19);
    }
    static std::vector<double> copy(const sq3::array1<double>& v) { return {v.begin(), v.end()}; }
    // Cuts bytes off the end of a file. drop must not exceed the file size, since the unsigned
    // difference would wrap.
    static void truncate(const std::string& file, std::size_t drop) {
        std::string b = bytes(file);
        b.resize(b.size() - drop);
        test_support::write_file(file, b);
    }
};

} // namespace

TEST_F(RawStateTest, RecordsRoundTripAndEveryFrameIsChecked) {
    {
        // The block ends the writer's lifetime before the file is read back as bytes.
        rr::record_writer w("r.raw", "test");
        // The payload length is announced first: integer 4, real 8, logical 4, text 5, complex 16,
        // together 37 bytes.
        w.begin(4 + 8 + 4 + 5 + 16);
        w.put_int(-7);
        w.put_real(0.1);
        w.put_logical(true);
        w.put_text("abc", 5);
        w.put_complex({1.0, -2.0});
        w.end();
        // An empty record is still framed, so it occupies 8 bytes.
        w.begin(0);
        w.end();
        w.int_record(42);
    }
    const std::string b = bytes("r.raw");
    // Each record has a 4-byte length before and after its payload: 45 bytes for the mixed record,
    // 8 for the empty one and 12 for the integer, 65 in all.
    ASSERT_EQ(b.size(), 4u + 37 + 4 + 8 + 12);
    EXPECT_EQ(int_at(b, 0), 37);
    // The trailer of the first record follows its 4-byte header and 37 payload bytes, at offset
    // 41.
    EXPECT_EQ(int_at(b, 41), 37);
    {
        rr::record_reader r("r.raw", "test");
        r.begin("mixed");
        EXPECT_EQ(r.get_int(), -7);
        EXPECT_EQ(r.get_real(), 0.1);
        EXPECT_TRUE(r.get_logical());
        // Text shorter than its field is filled with blanks and comes back at full width.
        EXPECT_EQ(r.get_text(5), "abc  ");
        EXPECT_EQ(r.get_complex(), std::complex<double>(1.0, -2.0));
        r.end();
        // begin returns the payload length, which is how a caller can recognise an empty record.
        EXPECT_EQ(r.begin("empty"), 0u);
        r.end();
        EXPECT_EQ(r.int_record("answer"), 42);
    }
    // Each fault stops with the file and what was being read.
    struct c {
        std::function<void(rr::record_reader&)> read;
        const char* message;
    };
    for (const c& t : {
             // Five reals need 40 bytes, three more than the record holds.
             c{[](rr::record_reader& r) {
                   r.begin("mixed");
                   std::vector<double> v(5);
                   r.get_reals(v);
               },
               "Error test: file 'r.raw', mixed: the record holds 37 bytes, fewer than the 40 bytes "
               "expected."},
             c{[](rr::record_reader& r) { r.int_record("count"); },
               "Error test: file 'r.raw', count: the record holds 37 bytes, expected 4."},
             c{[](rr::record_reader& r) {
                   // end() may be called with payload unread, as for the 37 bytes of record 1. The
                   // file has three records, so the fourth begin meets its end.
                   for (int i = 0; i < 4; ++i) {
                       r.begin("record " + std::to_string(i + 1));
                       r.end();
                   }
               },
               "Error test: file 'r.raw', record 4: the file ends before this record."},
         }) {
        const auto r = run([&] {
            rr::record_reader rd("r.raw", "test");
            t.read(rd);
        });
        EXPECT_EQ(r.status, 1) << t.message;
        EXPECT_EQ(r.message, t.message);
    }
    std::string bad = b;
    // The length is stored with its lowest byte first, so changing this one byte turns 37 into 36.
    bad[41] = 36; // trailer of the first record
    test_support::write_file("t.raw", bad);
    // No field is read: the comparison of trailer and header takes place without the payload being
    // consumed.
    auto r = run([] {
        rr::record_reader rd("t.raw", "test");
        rd.begin("mixed");
        rd.end();
    });
    EXPECT_EQ(r.message,
              "Error test: file 't.raw', mixed: the record trailer holds 36 bytes, the header 37.");
    // The last record is 12 bytes long. Dropping 6 leaves its header and two of the four payload
    // bytes, so the record starts but cannot be completed.
    truncate("r.raw", 6);
    r = run([] {
        rr::record_reader rd("r.raw", "test");
        // Record a is left without end(); the next begin still finds the second record, as
        // otherwise the error would not name c.
        rd.begin("a");
        rd.begin("b");
        rd.end();
        rd.int_record("c");
    });
    EXPECT_EQ(r.message, "Error test: file 'r.raw', c: the file ends inside the record.");
}

TEST_F(RawStateTest, FileNames) {
    EXPECT_EQ(sd::raw_filename("D/", sd::potential_filec, 3), "D/potentials_store1D_ind003.raw");
    EXPECT_EQ(sd::raw_filename("D/", sd::potential_filec), "D/potentials_store1D.raw");
    // Index 0 is a valid sweep index and gets its suffix; only leaving the argument out gives a
    // name without one.
    EXPECT_EQ(sd::raw_filename("", sd::fermi_filec, 0), "fermi_store1D_ind000.raw");
    // A directory without a separator is joined with one.
    EXPECT_EQ(sd::raw_filename("out", sd::potential_filec), "out/potentials_store1D.raw");
    // The suffix has three digits, so 1000 does not fit and stops instead of widening the name.
    const auto r = run([] { sd::raw_filename("", sd::potential_filec, 1000); });
    EXPECT_EQ(r.status, 1);
}

TEST_F(RawStateTest, PotentialsRoundTripBitForBit) {
    contacts();
    state(7);
    // Copies taken before the save, because the arrays themselves are overwritten below.
    const auto clv = copy(pot::builtinpotential_clv), biv = copy(pot::builtinpotentialv),
               phi = copy(pot::phiv);
    const auto fn = copy(fl::fermi_nv), fp = copy(fl::fermi_pv);
    std::filesystem::create_directory("out");
    sq3::save_data_unformatted::save_potentials("out", true, true, 2);
    const std::string b = bytes("out/potentials_store1D_ind002.raw");
    // Three 12-byte count records open the file, so their payloads lie at offsets 4, 16 and 28.
    // The current-controlled ohmic contact is not counted.
    EXPECT_EQ(int_at(b, 4), 2);                                          // Dirichlet contacts
    EXPECT_EQ(int_at(b, 16), 1);                                         // voltage-controlled ohmic
    EXPECT_EQ(int_at(b, 28), 1);                                         // voltage-controlled Schottky
    // The sum is 36 + 64 + 20 + 228 = 348 bytes. Three logicals share one 20-byte record, and each
    // array has a 12-byte size record ahead of its 7 reals.
    EXPECT_EQ(b.size(), 3u * 12 + 4u * 16 + 20 + 3u * (12 + 8 + 7 * 8)); // counts, voltages, flags, arrays

    // The arrays must keep their 7 points, since the read compares sizes and does not adapt them;
    // the values are wiped below.
    state(7);
    // Only the four stored voltages are spoiled. Region 3 is left alone because the file has no
    // value to restore it from.
    for (double* v :
         {&pr::poisson_regions[0].dirichlet_bc.potential, &pr::poisson_regions[1].ohmic_bc.applied_voltage,
          &pr::poisson_regions[2].dirichlet_bc.potential,
          &pr::poisson_regions[4].schottky_bc.applied_voltage})
        *v = 99.0;
    for (auto* a :
         {&pot::builtinpotential_clv, &pot::builtinpotentialv, &pot::phiv, &fl::fermi_nv, &fl::fermi_pv})
        a->fill(0.0);
    const auto r = run([] { sq3::read_in_unformatted::read_potentials("out", true, true, 2); });
    ASSERT_FALSE(r.stopped()) << r.message;
    EXPECT_TRUE(contains(r.out, " Reading in potential for raw-sweep-index =     2 from file "
                                "'out/potentials_store1D_ind002.raw' ..."));
    EXPECT_TRUE(contains(r.out, " Reading in Fermi levels for raw-sweep-index =     2"));
    // The size is compared first, which keeps memcmp within both buffers. Comparing bytes is
    // stricter than ==, which takes 0.0 and -0.0 as equal.
    const auto same = [](const std::vector<double>& a, const sq3::array1<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), 8 * a.size()) == 0;
    };
    EXPECT_TRUE(same(clv, pot::builtinpotential_clv));
    EXPECT_TRUE(same(biv, pot::builtinpotentialv));
    EXPECT_TRUE(same(phi, pot::phiv));
    EXPECT_TRUE(same(fn, fl::fermi_nv));
    EXPECT_TRUE(same(fp, fl::fermi_pv));
    EXPECT_EQ(pr::poisson_regions[0].dirichlet_bc.potential, 0.1);
    EXPECT_EQ(pr::poisson_regions[1].ohmic_bc.applied_voltage, 0.5);
    EXPECT_EQ(pr::poisson_regions[2].dirichlet_bc.potential, -0.2);
    // Never stored and never changed, so this is still the value from contacts().
    EXPECT_EQ(pr::poisson_regions[3].ohmic_bc.applied_voltage, 9.0);
    EXPECT_EQ(pr::poisson_regions[4].schottky_bc.applied_voltage, 0.7);
}

TEST_F(RawStateTest, StoredSizesAndTruncationAreChecked) {
    state(5);
    sq3::save_data_unformatted::save_potentials("", true, true);
    // An electron Fermi array of another length stops before anything is read into it.
    fl::fermi_nv.allocate({6}, -1.0);
    // The two flags choose potentials and Fermi levels separately, so this call needs only the
    // Fermi file.
    auto r = run([] { sq3::read_in_unformatted::read_potentials("", false, true); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "Error read_potentials: fermi_nV has wrong size.");
    // The old contents survive the refused read, which shows that the size is checked before the
    // data are transferred.
    EXPECT_EQ(copy(fl::fermi_nv), std::vector<double>(6, -1.0));

    // The file still holds 5 points from the save above, against 4 here.
    pot::phiv.allocate({4});
    r = run([] { sq3::read_in_unformatted::read_potentials("", true, false); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error read_potentials: phiV has wrong size."));

    // Back to 5 points, so that the size check passes and the read reaches the damaged data.
    state(5);
    // phiV is the last array in the file. Nine bytes take its 4-byte trailer and 5 bytes of its
    // values.
    truncate("potentials_store1D.raw", 9);
    r = run([] { sq3::read_in_unformatted::read_potentials("", true, false); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message,
              "Error read_potentials: file 'potentials_store1D.raw', phiV: the file ends inside the record.");

    // Only files without an index were saved, so index 4 names a file that does not exist.
    r = run([] { sq3::read_in_unformatted::read_potentials("", false, true, 4); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "fermi_store1D_ind004.raw does not exist."));
}

TEST_F(RawStateTest, PresenceFlagsAndMissingArrays) {
    // With the presence flags off, the arrays need not be allocated for the save; what remains are
    // three counts and the record of the flags.
    sd::builtinpotential_cll = sd::builtinpotentiall = sd::phivl = false;
    sq3::save_data_unformatted::save_potentials("", true, false);
    EXPECT_EQ(bytes("potentials_store1D.raw").size(), 3u * 12 + 20);
    EXPECT_FALSE(exists("fermi_store1D.raw"));
    sd::reset();
    state(3);
    // A marker value: the file has no phiV, so the read must leave it as it is.
    pot::phiv.fill(5.0);
    EXPECT_FALSE(run([] { sq3::read_in_unformatted::read_potentials("", true, false); }).stopped());
    // The flag was set back by reset() and is false again because the read takes it from the file.
    EXPECT_FALSE(sd::phivl);
    EXPECT_EQ(copy(pot::phiv), std::vector<double>(3, 5.0));

    // The flags have to be on again; otherwise the save would skip the missing array instead of
    // stopping.
    sd::reset();
    pot::builtinpotentialv.deallocate();
    auto r = run([] { sq3::save_data_unformatted::save_potentials("", true, false); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error save_potentials: BuiltInPotentialV not associated."));
    // The Fermi levels have no such flag here, so a missing array stops the save directly.
    fl::fermi_pv.deallocate();
    r = run([] { sq3::save_data_unformatted::save_potentials("", false, true); });
    EXPECT_EQ(r.message, "Error save_potentials: fermi_pV not associated.");
}

TEST_F(RawStateTest, ContactVoltageSetters) {
    namespace spv = sq3::set_poisson_cluster_voltage;
    contacts();
    // Contacts are numbered from 1 within their own type, not by position in the region list:
    // ohmic contact 1 is region 1, behind a Dirichlet contact.
    spv::set_voltage_for_ohmic(1, 1.5); // the current-controlled contact is skipped
    EXPECT_EQ(pr::poisson_regions[1].ohmic_bc.applied_voltage, 1.5);
    // There are two Dirichlet contacts. A number beyond them gives a message but does not stop the
    // run, unlike the ohmic and Schottky setters below.
    auto r = run([] { spv::set_voltage_for_dirichlet(3, 4.0); });
    EXPECT_FALSE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Can`t find requested number of dirichlet boundary condition"));
    // The second ohmic contact is current-controlled, so there is no voltage-controlled one with
    // number 2.
    r = run([] { spv::set_voltage_for_ohmic(2, 4.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "!---- ERROR in FUNCTION set_voltage_for_ohmic(ohmic_num)  ---!"));
    EXPECT_TRUE(contains(r.out, "No entry for voltage controlled ohmic contact            2"));
    // Numbers start at 1, so 0 matches no contact although a Schottky contact exists.
    r = run([] { spv::set_voltage_for_schottky(0, 4.0); });
    EXPECT_EQ(r.status, 1);
    pr::poisson_regions.push_back(contact("mixed", 0.0));
    spv::set_voltage_for_mixed(1, -3.0);
    EXPECT_EQ(pr::poisson_regions.back().mixed_bc.potential, -3.0);
}
