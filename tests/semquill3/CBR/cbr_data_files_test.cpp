// The CBR data file: its name, its records (two leads give 17, whose
// lengths follow the extents of the run), a bit-for-bit round trip of every
// stored field, and the stops for a file of another input, a file that is
// missing, a directory that is missing and a data set beyond three digits.
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_data_files.hpp"
#include "CBR/get_control_cbr.hpp"
#include "common/run_state.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <gtest/gtest.h>

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace cs = sq3::calc_cbr_states_mod;
using test_support::has_line;
using test_support::run_captured;

// The payload lengths of the records of a file.
std::vector<std::int32_t> record_lengths(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::int32_t> v;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        std::int32_t n = 0;
        std::memcpy(&n, bytes.data() + at, 4);
        v.push_back(n);
        // A record is its payload between two four-byte length markers. A first record of 28 bytes
        // therefore puts the next marker at offset 36.
        at += 8 + static_cast<std::size_t>(n);
    }
    return v;
}

// Comparing raw bytes is stricter than comparing values: 0.0 and -0.0 differ, and a NaN equals its
// own copy. The container must keep its elements contiguous behind data().
template <class A> std::vector<unsigned char> bits(const A& a) {
    const auto* p = reinterpret_cast<const unsigned char*>(a.data());
    return {p, p + a.size() * sizeof(*a.data())};
}

class CbrDataFiles : public ::testing::Test {
  protected:
    cbr_test::scratch work;
    // The reference is bound to a member of work, so work has to be declared before it.
    const std::filesystem::path& dir = work.dir;

    void SetUp() override {
        // The relative path ends up below dir, where the tests look for the files.
        std::filesystem::create_directories("CBR");
        // The slash belongs to the setting, since the file name is appended directly to it.
        cc::cbr_directoryc = "CBR/";
        sq3::dimension::dimensionc = "2D";
    }

    // Two leads of 3 contact points with 2 and 3 modes, 7 device points, 4
    // eigenvectors and the CBR equations of degeneracies (2, 1); every
    // stored field holds values of its own.
    static void prepared_state(int device_points = 7) {
        sq3::module_common_masks::domain_dimension = 2;
        // Two Schroedinger equations with degeneracies 2 and 1 make 2 + 1 = 3 CBR equations, the
        // last extent of the mode energies and projections.
        cc::num_sg_cbr = 2;
        cc::num_deg_v.allocate({2});
        cc::num_deg_v(1) = 2;
        cc::num_deg_v(2) = 1;
        cc::num_leads = 2;
        cc::num_eigenvectors_used.allocate({3}, 4);
        cc::num_energy_gridpoints = 3;
        cc::e_max = 1;
        // Lead l has l + 1 modes, so the total is 2 + 3 = 5.
        cc::dim_mat = 5;
        cm::devicegridpoints = device_points;
        cm::cbr_leadv.assign(2, {});
        sq3::gitter::dim_qrv.allocate({3}, 6);
        for (int l = 1; l <= 2; ++l) {
            cm::lead(l).lead_qr_num = l + 1;
            cm::lead(l).num_modes_used.allocate({3}, l + 1);
        }
        // The extents set above must be in place before this call, and the fields can be filled
        // only after it has created the arrays.
        ASSERT_FALSE(run_captured(sq3::allocate_cbr_mod::allocate_cbr).stopped());
        // The counter runs on through all arrays, and steps of a third have no finite binary form,
        // so the doubles use their full mantissa and a rounded copy would show up. Integer arrays
        // take the truncated value: the seven entries of grid_to_contact become 0, 0, 1, 1, 1, 2,
        // 2.
        double v = 0.125;
        const auto fill = [&v](auto& a) {
            for (auto& x : a)
                x = static_cast<std::remove_reference_t<decltype(x)>>(v += 1.0 / 3.0);
        };
        fill(cm::grid_to_contact);
        fill(cm::main_eigenvaluesm);
        for (auto& l : cm::cbr_leadv) {
            fill(l.contact_to_leadv);
            fill(l.contact_to_devicev);
            fill(l.effective_massv);
            fill(l.mode_energiesm);
            fill(l.projectionsm);
            // This overwrites the count after the arrays have their extents, so it is plain data
            // to be stored and no longer matches the 3 points.
            l.num_contact_points = static_cast<int>(v += 1);
            l.contact_spacing = v / 7;
        }
    }
};

} // namespace

TEST_F(CbrDataFiles, NamesCarryDimensionAndDataSet) {
    EXPECT_EQ(cs::cbr_data_filename(1), "CBR/Save_CBR_data2D_001.raw");
    EXPECT_EQ(cs::cbr_data_filename(7), "CBR/Save_CBR_data2D_007.raw");
    sq3::dimension::dimensionc = "1D";
    EXPECT_EQ(cs::cbr_data_filename(std::nullopt), "CBR/Save_CBR_data1D.raw");
    // The number has three digits, so 999 is the largest data set and 1000 stops.
    const auto r = run_captured([] { cs::cbr_data_filename(1000); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error int_to_char999: Only integers 0 <= x <= 999 are allowed.")) << r.out;
}

TEST_F(CbrDataFiles, RecordsAndBitForBitRoundTrip) {
    prepared_state();
    ASSERT_FALSE(run_captured([] { cs::save_cbr_data(7); }).stopped());
    const auto file = dir / "CBR" / "Save_CBR_data2D_007.raw";
    // 1 + 2 x 5 + 6 records: three CBR equations, 4 eigenvectors.
    EXPECT_EQ(record_lengths(file), (std::vector<std::int32_t>{28, 12, 12, 24, 48, 192, 12, 12, 24, 72, 288,
                                                               4, 12, 12, 8, 16, 96}));

    std::vector<std::vector<unsigned char>> before;
    // Collects the bytes of the stored fields in a fixed order, so that two calls can be compared
    // as a whole; with keep set the result also becomes the reference.
    const auto stored = [&before](bool keep) {
        std::vector<std::vector<unsigned char>> now{bits(cm::grid_to_contact), bits(cm::main_eigenvaluesm),
                                                    bits(cm::total_to_sgv), bits(cm::total_to_degv)};
        for (const auto& l : cm::cbr_leadv) {
            for (auto b : {bits(l.contact_to_leadv), bits(l.contact_to_devicev), bits(l.effective_massv),
                           bits(l.mode_energiesm), bits(l.projectionsm)})
                now.push_back(b);
            // The scalars are wrapped in vectors because bits() needs data() and size().
            now.push_back(bits(std::vector<int>{l.num_contact_points}));
            now.push_back(bits(std::vector<double>{l.contact_spacing}));
        }
        if (keep) before = now;
        return now;
    };
    stored(true);
    // The fields reset from here on can match the reference again only if the reading puts the
    // file's values back. Their extents are kept, as the expected record lengths follow from them.
    for (auto* a : {&cm::main_eigenvaluesm})
        a->fill(0.0);
    cm::grid_to_contact.fill(0);
    cm::total_to_sgv.fill(0);
    cm::total_num_sg = 0;
    for (auto& l : cm::cbr_leadv) {
        l.contact_to_leadv.fill(0);
        l.projectionsm.fill(-1.0);
        l.num_contact_points = 0;
        l.contact_spacing = 0.0;
    }
    const auto r = run_captured([] { cs::read_cbr_data(7); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(cm::total_num_sg, 3);
    EXPECT_EQ(stored(false), before);
}

TEST_F(CbrDataFiles, FileOfAnotherInputStops) {
    prepared_state();
    ASSERT_FALSE(run_captured([] { cs::save_cbr_data(0); }).stopped());
    sq3::allocate_cbr_mod::deallocate_cbr();
    // One more device point makes the first record 8 x 4 = 32 bytes long, against the 28 in the
    // file.
    prepared_state(8);
    const auto r = run_captured([] { cs::read_cbr_data(0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message,
              "Error Read_CBR_data: file 'CBR/Save_CBR_data2D_000.raw', record 1 (grid_to_contact): "
              "the record holds 28 bytes, expected 32.");

    // A file with a record more than this input writes.
    {
        std::ofstream f(dir / "CBR" / "Save_CBR_data2D_000.raw", std::ios::binary | std::ios::app);
        const std::int32_t four = 4, value = 1;
        for (const std::int32_t* w : {&four, &value, &four})
            f.write(reinterpret_cast<const char*>(w), 4);
    }
    sq3::allocate_cbr_mod::deallocate_cbr();
    // Back to 7 points, so that each expected record fits and the appended one is what stops the
    // reading.
    prepared_state();
    const auto more = run_captured([] { cs::read_cbr_data(0); });
    EXPECT_EQ(more.status, 1);
    // The message counts 12 = 1 + 5 + 6, not 17, because the five fields of a lead carry the same
    // numbers for both leads. By the same count the projections of lead 2 are record 6 below.
    EXPECT_EQ(more.message, "Error Read_CBR_data: file 'CBR/Save_CBR_data2D_000.raw' holds more records than "
                            "the 12 of this input.");

    // One lead array of other extents: the record of that array stops the reading.
    sq3::allocate_cbr_mod::deallocate_cbr();
    prepared_state();
    // 3 x 4 x 2 doubles take 192 bytes, while the file holds the 288 of three equations.
    cm::lead(2).projectionsm.allocate({3, 4, 2});
    const auto lead = run_captured([] { cs::read_cbr_data(0); });
    EXPECT_EQ(lead.status, 1);
    EXPECT_EQ(lead.message,
              "Error Read_CBR_data: file 'CBR/Save_CBR_data2D_000.raw', record 6 (projectionsM of "
              "lead 2): the record holds 288 bytes, expected 192.");
}

TEST_F(CbrDataFiles, MissingFileAndDirectory) {
    prepared_state();
    const auto missing = run_captured([] { cs::read_cbr_data(3); });
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(test_support::contains(missing.out, "Save_CBR_data2D_003.raw does not exist."))
        << missing.out;
    // This directory is never created, so opening the file for writing fails; saving does not make
    // it.
    cc::cbr_directoryc = "nowhere/";
    const auto r = run_captured([] { cs::save_cbr_data(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Unable to open file: nowhere/Save_CBR_data2D.raw")) << r.out;
    EXPECT_TRUE(has_line(r.out, " See if directory exists.")) << r.out;
}

TEST_F(CbrDataFiles, ControlsFile) {
    prepared_state();
    cc::main_qr_num = 1;
    cc::cbr_chargec = "el";
    cm::lead(2).lead_below_device_l = true;
    ASSERT_FALSE(run_captured(sq3::mod_get_control_cbr::save_control_cbr).stopped());
    const auto file = dir / "CBR" / "Save_control_CBR.raw";
    EXPECT_EQ(record_lengths(file), (std::vector<std::int32_t>{4, 4, 8, 8, 8, 12, 12, 12, 8, 8, 4, 4, 8, 2}));
    std::ifstream f(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::int32_t below[2];
    // The four records before it have payloads of 4, 4, 8 and 8 bytes, each with 8 bytes of
    // markers: 12 + 12 + 16 + 16 = 56, and 4 more skip the leading marker. The flags are stored as
    // four-byte integers, one for each lead.
    std::memcpy(below, bytes.data() + 2 * 12 + 2 * 16 + 4, 8); // the fifth record's payload
    EXPECT_EQ(below[0], 0);
    EXPECT_EQ(below[1], 1);
    // The file ends with the two characters of the charge type and the four-byte closing marker,
    // so the text starts 6 bytes before the end.
    EXPECT_EQ(std::string(bytes.end() - 6, bytes.end() - 4), "el");
    cc::cbr_directoryc = "nowhere/";
    const auto r = run_captured(sq3::mod_get_control_cbr::save_control_cbr);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Unable to open file: nowhere/Save_control_CBR.raw")) << r.out;
}
