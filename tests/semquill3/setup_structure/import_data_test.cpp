// "$import-data-on-material-grid": which quantities an entry imports, onto
// which grid, from which path, and how a bad entry stops.
#include "import_data_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

namespace d = sq3::mod_import_data;
using test_support::has_words;

// Runs the start-up import on the fixture's four-cell mesh and checks the flags, arrays and
// printed lines it leaves in the import module. The inputs are built as text, mostly through
// section(), and parsed and imported by import(), or by import_stops() where the run has to end in
// an error. The results live in global state, so a test that imports more than once calls
// reset_state() in between. Data files go below the test directory, and the source directory of an
// entry is relative to it.
class ImportData : public ImportDataTest {};

// An entry of the section with `lines` after its source directory.
std::string section(const std::string& lines, const std::string& directory = "data") {
    return "$import-data-on-material-grid\n source-directory = " + directory + "\n" + lines +
           "$end_import-data-on-material-grid\n";
}

TEST_F(ImportData, WithoutTheSectionNothingIsImported) {
    // Three flags start out true, so the checks below show that the import clears them itself and
    // does not rely on their defaults.
    d::import_potential_datal = d::import_strain_datal = d::import_generation_datal = true;
    EXPECT_EQ(import(), "");
    for (bool f : {d::import_staticepsilon_datal, d::import_strain_datal, d::import_potential_datal,
                   d::import_fermi_el_datal, d::import_fermi_hl_datal, d::import_generation_datal})
        EXPECT_FALSE(f);
    for (const auto* a : {&d::staticepsilon_datam, &d::strain_datam, &d::potential_datam, &d::fermi_el_datam,
                          &d::fermi_hl_datam, &d::generation_datam})
        EXPECT_FALSE(a->allocated());
}

TEST_F(ImportData, EveryQuantityGoesOntoItsGrid) {
    // Linear profiles over the 4 nm: each column c of a file is c + x (or a
    // multiple of x), so the value shows the position it was taken at.
    std::filesystem::create_directories(dir / "data");
    // The first column is x in nm, and two rows are enough for a linear profile. Files with a
    // header line and files without one are both covered.
    write("data/eps.dat", "x exx eyy ezz\n0 10 11 12\n4 14 15 16\n");
    // Column k holds k times x, so a mixed-up component order would show in the values.
    write("data/strain.dat", "x xx yy zz xy xz yz\n0 0 0 0 0 0 0\n4 4 8 12 16 20 24\n");
    write("data/phi.dat", "x phi\n0 0\n4 0.4\n");
    write("data/fel.dat", "0 1\n4 5\n");
    write("data/fhl.dat", "0 -1\n4 -5\n");
    write("data/gen.dat", "0 0\n4 40\n");
    // The directory has no closing separator: one is put before each name.
    const std::string out =
        import(section(" import-static-dielectric-constants = yes\n"
                       " filename-static-dielectric-constants = eps.dat\n"
                       " import-strain = YES filename-strain = strain.dat\n"
                       " import-potential = Yes filename-potential = phi.dat\n"
                       " import-Fermi-level-electrons = yes filename-Fermi-level-electrons = fel.dat\n"
                       " import-Fermi-level-holes = yes filename-Fermi-level-holes = fhl.dat\n"
                       " import-generation = yes filename-generation = gen.dat\n"));
    EXPECT_EQ(test_support::printed_line(out, 1), " keyword:   $import-data-on-material-grid");
    EXPECT_EQ(lines(out)[1], " specifier:  source-directory = data");
    for (const char* f : {"eps", "strain", "phi", "fel", "fhl", "gen"})
        EXPECT_TRUE(has_line(out, std::string(" Reading in data from file: data/") + f + ".dat")) << out;
    // The stored directory stays as entered; the separator appears in the file paths but not here.
    EXPECT_EQ(d::source_directoryc, "data");

    struct row {
        const char* name;
        bool flag;
        const sq3::array2<double>* data;
        int points, columns;
        double slope; // per nm, of column 1
        double offset;
    };
    // The flags are copied into the rows, so the table has to be built after the import. The
    // arrays are held by pointer.
    const std::vector<row> rows = {
        {"static dielectric constants", d::import_staticepsilon_datal, &d::staticepsilon_datam, 4, 3, 1, 10},
        {"strain", d::import_strain_datal, &d::strain_datam, 4, 6, 1, 0},
        {"potential", d::import_potential_datal, &d::potential_datam, 6, 1, 0.1, 0},
        {"electron Fermi level", d::import_fermi_el_datal, &d::fermi_el_datam, 6, 1, 1, 1},
        {"hole Fermi level", d::import_fermi_hl_datal, &d::fermi_hl_datam, 6, 1, -1, -1},
        {"generation", d::import_generation_datal, &d::generation_datam, 4, 1, 10, 0},
    };
    const std::array<double, 4> centres{0.5, 1.5, 2.5, 3.5};
    // Five nodes give six unknowns, because the material interface at x = 2 nm carries one for
    // each side. Both copies expect the same imported value.
    const std::array<double, 6> nodes{0, 1, 2, 2, 3, 4}; // node 3 twice
    for (const auto& r : rows) {
        EXPECT_TRUE(r.flag) << r.name;
        ASSERT_TRUE(r.data->allocated()) << r.name;
        // The extents are asserted before the loop because the point count also indexes the
        // position tables below.
        ASSERT_EQ(r.data->extent(1), r.points) << r.name;
        ASSERT_EQ(r.data->extent(2), r.columns) << r.name;
        for (int p = 1; p <= r.points; ++p) {
            // The point count tells the grids apart: 4 means cell centres, 6 means unknowns. For
            // the potential at point 5, x is 3 nm and the expected value is 0.1 * 3 = 0.3.
            const double x = r.points == 4 ? centres[p - 1] : nodes[p - 1];
            EXPECT_NEAR((*r.data)(p, 1), r.offset + r.slope * x, 1e-12) << r.name << " point " << p;
        }
    }
    // Cell 2 has its centre at 1.5 nm, and the third column is 12 + x, which gives 13.5.
    EXPECT_NEAR(d::staticepsilon_datam(2, 3), 13.5, 1e-12);
    // Cell 3 has its centre at 2.5 nm, so the sixth column gives 6 * 2.5 = 15.
    EXPECT_NEAR(d::strain_datam(3, 6), 15.0, 1e-12); // yz = 6 x

    // The Fermi levels as the Fermi-level set-up takes them.
    ASSERT_EQ(d::imported_fermi_level("el").size(), 6u);
    // The returned vector counts from 0, so index 3 is the second copy of the interface node at x
    // = 2 nm: -1 - 2 = -3.
    EXPECT_NEAR(d::imported_fermi_level("hl")[3], -3.0, 1e-12);
    // Releasing drops the values but keeps the flag, so a caller can still tell that the level was
    // imported. An empty vector therefore does not mean that no import took place.
    d::release_fermi_level("el");
    EXPECT_TRUE(d::imported_fermi_level("el").empty());
    EXPECT_TRUE(d::fermi_level_imported("el"));
    // A carrier name other than the two used above stops the run instead of returning false.
    EXPECT_EQ(test_support::run_captured([] { d::fermi_level_imported("bo"); }).status, 1);
}

TEST_F(ImportData, SwitchesOffLeaveNoData) {
    std::filesystem::create_directories(dir / "data");
    // absent.dat is deliberately not written, so an attempt to read it would stop the run.
    write("data/phi.dat", "0 0\n4 0.4\n");
    // "no" with a file name reads nothing; a later entry replaces the
    // switches of an earlier one.
    const std::string out =
        import("$import-data-on-material-grid\n"
               " source-directory = data/ import-potential = yes filename-potential = phi.dat\n"
               " import-generation = no filename-generation = absent.dat\n"
               " source-directory = data/ import-potential = NO filename-potential = phi.dat\n"
               "$end_import-data-on-material-grid\n");
    // The first entry is really carried out before the second one switches it off, so the later
    // "NO" has to free an array that was already filled, not just clear its flag.
    EXPECT_TRUE(has_line(out, " Reading in data from file: data/phi.dat")) << out;
    EXPECT_FALSE(contains(out, "absent.dat")) << out;
    EXPECT_FALSE(d::import_potential_datal);
    EXPECT_FALSE(d::potential_datam.allocated());
    EXPECT_FALSE(d::import_generation_datal);
    EXPECT_FALSE(d::generation_datam.allocated());
}

TEST_F(ImportData, BadEntriesStop) {
    struct row {
        std::string entry;
        std::vector<std::string> expected;
    };
    // Besides the misspelt flag, each row switches on one quantity without giving its file name.
    // "YeS" is refused although "yes", "YES" and "Yes" are accepted above, so the comparison is
    // not simply case-blind.
    const std::vector<row> rows = {
        {" import-potential = YeS\n",
         {" Input for this flag should be either 'yes' or 'no'.", "Line: 3",
          "Keyword: $import-data-on-material-grid", "Specifier: import-potential"}},
        {" import-static-dielectric-constants = yes\n",
         {" In order to import data for the static dielectric constants, a filename has to be present."}},
        {" import-strain = yes\n", {" In order to import data for strain, a filename has to be present."}},
        {" import-potential = yes\n",
         {" In order to import data for potential, a filename has to be present."}},
        {" import-Fermi-level-electrons = yes\n",
         {" In order to import data for the Fermi level of the electrons, a filename has to be present."}},
        {" import-Fermi-level-holes = yes\n",
         {" In order to import data for the Fermi level of the holes, a filename has to be present."}},
        {" import-generation = yes\n",
         {" In order to import data for generation rate, a filename has to be present."}},
    };
    for (const auto& r : rows) {
        const std::string out = import_stops(section(r.entry));
        // Either match is enough: the report pads its columns with blanks, so "Line: 3" is
        // compared by words, while the full messages can match as whole lines.
        for (const auto& l : r.expected)
            EXPECT_TRUE(has_line(out, l) || has_words(out, l)) << r.entry << l << "\n" << out;
        // A stopped import leaves the parser and the module state part-way, so the next row starts
        // from a fresh state.
        reset_state();
    }
    // The four lines of the flag error, as they stand.
    EXPECT_EQ(tail(import_stops(section(" import-potential = YeS\n")), 4),
              (std::vector<std::string>{" Input for this flag should be either 'yes' or 'no'.",
                                        " Line:            3", " Keyword:   $import-data-on-material-grid",
                                        " Specifier: import-potential"}));

    // A directory that does not exist is only noted; the file then cannot be opened.
    reset_state();
    // This directory ends in a separator, and the path in the error shows that no second one is
    // added.
    const std::string missing =
        import_stops(section(" import-potential = yes filename-potential = phi.dat\n", "nowhere/"));
    EXPECT_TRUE(has_line(missing, " The directory       'nowhere/' does not exist yet.")) << missing;
    EXPECT_TRUE(has_line(missing, " Error FileExistREAD: File nowhere/phi.dat does not exist.")) << missing;
    EXPECT_TRUE(
        has_line(missing, " Error in keyword '$import-data-on-material-grid' or '$doping-function':"));
}

} // namespace
