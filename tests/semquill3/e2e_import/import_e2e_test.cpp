// Runs the built program with data imported at start-up: the shipped well
// with an imported potential (and variants with imported strain, Fermi
// levels and bad entries), the solar and black-body spectra asked for by the
// optical-absorption block, and the pn junction with a doping profile read
// from a file.
#include "sq3_output_files.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::columns;
using test_support::has_words;

namespace {

std::string example(const std::string& name) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
}

// `text` with `from` replaced by `to` (which must be there).
std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The lowest eigenvalue of the last listing of the run (eV).
double lowest_eigenvalue(const std::string& out) {
    const auto l = lines_of(out);
    for (std::size_t i = l.size(); i-- > 1;)
        if (l[i - 1] == " Eigenvalues (dir):") return test_support::numbers_of(l[i]).at(0);
    ADD_FAILURE() << "no eigenvalues in\n" << out;
    return NAN;
}

class ImportRun : public sq3_run_fixture {
  protected:
    ImportRun() : sq3_run_fixture("e2e_import_") {}
    void SetUp() override {
        sq3_run_fixture::SetUp();
        test_support::write_file(dir / "import_potential_qw_1d.dat", example("import_potential_qw_1d.dat"));
    }
    // The well example with `entry` added to its import entry.
    static std::string well(const std::string& entry = "") {
        return replaced_once(example("import_potential_qw_1d.in"),
                             " filename-potential = import_potential_qw_1d.dat\n",
                             " filename-potential = import_potential_qw_1d.dat\n" + entry);
    }
};

TEST_F(ImportRun, WellExampleTakesTheImportedPotential) {
    const auto r = run(well());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Reading in data from file: ./import_potential_qw_1d.dat")) << r.out;
    EXPECT_TRUE(has_line(r.out, " number of data points found:            2")) << r.out;
    EXPECT_TRUE(has_line(
        r.out, " main: Electrostatic potential imported from file and interpolated onto simulation grid."))
        << r.out;
    EXPECT_FALSE(contains(r.out, "Setting electrostatic potential to zero")) << r.out;
    // The rise of 0.1 V over 50 nm at every node, to the six digits of the
    // file; the two unknowns of an interface node (listed 0.001 nm to either
    // side of it) both take the node's value.
    const auto phi = columns(dir / "output" / "band_structure" / "potential1D.dat");
    ASSERT_EQ(phi.size(), 503u);
    for (const auto& [x, v] : phi)
        EXPECT_NEAR(v, 0.002 * (std::round(x * 10) / 10), 2e-6) << x;
}

TEST_F(ImportRun, ImportedStrainShiftsTheWellStates) {
    // Hydrostatic-like strain of trace 0.011: the conduction band moves by
    // a_c tr(eps), a_c = -7.17 eV in GaAs and -6.711 eV in Al(0.3)Ga(0.7)As.
    test_support::write_file(dir / "strain.dat", "x xx yy zz xy xz yz\n0 0.01 0.01 -0.009 0 0 0\n"
                                                 "50 0.01 0.01 -0.009 0 0 0\n");
    const auto plain = run(well());
    ASSERT_EQ(plain.status, 0) << plain.out;
    const auto strained = run(well(" import-strain = yes filename-strain = strain.dat\n"));
    ASSERT_EQ(strained.status, 0) << strained.out;
    EXPECT_TRUE(
        has_line(strained.out, "  strain-calculation  = $import-data-on-material-grid (import-strain)"))
        << strained.out;
    const double shift = lowest_eigenvalue(strained.out) - lowest_eigenvalue(plain.out);
    EXPECT_LT(shift, -6.711 * 0.011 + 1e-4);
    EXPECT_GT(shift, -7.17 * 0.011 - 1e-4);
}

TEST_F(ImportRun, EntriesThatCannotBeUsedStop) {
    struct row {
        const char* name;
        std::string input;
        std::vector<std::string> expected;
    };
    const std::string flag = " import-potential   = yes\n";
    const std::vector<row> rows = {
        {"a flag spelled otherwise",
         replaced_once(example("import_potential_qw_1d.in"), flag, " import-potential   = YeS\n"),
         {" Input for this flag should be either 'yes' or 'no'.", " Keyword:   $import-data-on-material-grid",
          " Specifier: import-potential"}},
        {"no file name",
         replaced_once(example("import_potential_qw_1d.in"),
                       " filename-potential = import_potential_qw_1d.dat\n", ""),
         {" In order to import data for potential, a filename has to be present."}},
        {"an entry without its source directory",
         replaced_once(example("import_potential_qw_1d.in"), " source-directory   = ./\n", ""),
         {" First specifier after keyword = $import-data-on-material-grid",
          " must be separating specifier = source-directory"}},
        {"an absorption spectrum without a solar spectrum",
         example("import_potential_qw_1d.in") + "$optical-absorption\n destination-directory = optics/\n"
                                                " import-absorption-spectrum = yes\n"
                                                " file-absorption-spectrum = import_potential_qw_1d.dat\n"
                                                "$end_optical-absorption\n",
         {" Error import_data: The absorption spectrum is interpolated onto the wavelengths of the solar "
          "spectrum,",
          " together with 'import-absorption-spectrum = yes'."}},
    };
    for (const auto& r : rows) {
        const auto res = run(r.input);
        EXPECT_EQ(res.status, 1) << r.name << "\n" << res.out;
        for (const auto& l : r.expected)
            EXPECT_TRUE(has_line(res.out, l)) << r.name << ": " << l << "\n" << res.out;
        EXPECT_FALSE(contains(res.out, "Thank you for using")) << r.name;
    }
}

// The imported electron level rises by 0.1 eV over the 50 nm of the well
// file; the classical density at a node grows by exp(level / kT) over the run
// without it, and the states of the well take the level of their nodes.
TEST_F(ImportRun, ImportedElectronFermiLevelReachesTheDensity) {
    const auto density = [this](const std::string& input) {
        const auto r = run(input);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(
            contains(r.out,
                     " Fermi level of electrons imported from file and interpolated onto simulation grid."),
            input != well())
            << r.out;
        return columns(dir / "output" / "densities" / "density1Del.dat");
    };
    const auto plain = density(well());
    const auto imported = density(well(
        " import-Fermi-level-electrons = yes filename-Fermi-level-electrons = import_potential_qw_1d.dat\n"));
    ASSERT_EQ(plain.size(), imported.size());
    const double kt = 8.617333262e-5 * 300.0; // eV
    int compared = 0;
    for (std::size_t i = 0; i < plain.size(); i += 50) {
        const auto [x, n0] = plain[i];
        if (n0 <= 0.0) continue;
        const double level = 0.002 * x;
        EXPECT_NEAR(imported[i].second / n0, std::exp(level / kt), 2e-3 * std::exp(level / kt)) << x;
        ++compared;
    }
    EXPECT_GE(compared, 8);
}

TEST_F(ImportRun, SolarAndBlackBodySpectraOfTheOpticsBlock) {
    std::string solar = "wavelength[nm] irradiance[W/m^2/nm]\n";
    for (int l = 300; l <= 1200; ++l)
        solar += std::to_string(l) + " 1\n";
    test_support::write_file(dir / "solar.dat", solar);
    const auto r = run(example("import_potential_qw_1d.in") + "$optical-absorption\n"
                                                              " destination-directory = optics/\n"
                                                              " import-solar-spectrum = yes\n"
                                                              " file-solar-spectrum = solar.dat\n"
                                                              " calculate-black-body-spectrum = yes\n"
                                                              "$end_optical-absorption\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int intensities = 0;
    for (const auto& l : lines_of(r.out)) {
        const std::string head = " intensity of solar radiation calculated from ";
        if (l.rfind(head, 0) != 0) continue;
        ++intensities;
        EXPECT_NEAR(std::stod(l.substr(l.find('=') + 1)), 900.0, 1e-5 * 900) << l;
    }
    EXPECT_EQ(intensities, 4) << r.out;
    // Planck's irradiance over 100 nm .. 6000 nm at 300 K: 18.0699 W/m^2.
    for (const char* grid : {"wavelength   ", "photon energy"}) {
        const std::string head =
            std::string(" intensity of black body calculated from ") + grid + " spectrum = ";
        bool found = false;
        for (const auto& l : lines_of(r.out))
            if (l.rfind(head, 0) == 0) {
                found = true;
                EXPECT_NEAR(std::stod(l.substr(head.size())), 18.0699, 1e-3) << l;
            }
        EXPECT_TRUE(found) << head << "\n" << r.out;
    }
    const fs::path optics = dir / "output" / "optics";
    for (const char* f : {"SolarSpectralIrradiance_sun0001.dat", "PhotoCurrent_BandGap_eV_sun0001.dat",
                          "BlackBodySpectralIrradiance.dat", "BlackBodySpectralRadiance_eV.dat"})
        EXPECT_TRUE(fs::exists(optics / f)) << f;
    EXPECT_NEAR(columns(optics / "PhotoCurrent_BandGap_eV_sun0001.dat").front().second, 544.424, 1e-3);
}

TEST_F(ImportRun, DopingProfileFromAFileActsAsTheFunction) {
    // The donors of the pn junction (0.1e18 cm^-3 on 1000 nm .. 2000 nm),
    // once from the doping function and once from a file of the same
    // profile: the same potential at every node.
    const std::string given = " doping-function-number = 2  impurity-number = 1  doping-concentration = "
                              "0.1d0  only-region = 1000d0 2000d0";
    const std::string pn = example("pn_junction_gaas_1d.in");
    const auto analytic = run(pn);
    ASSERT_EQ(analytic.status, 0) << analytic.out;
    const auto phi = columns(dir / "output" / "band_structure" / "potential1D.dat");
    fs::remove_all(dir / "output");

    test_support::write_file(dir / "donors.dat", "x[nm] donors[1e18/cm^3]\n0 0.1\n2000 0.1\n");
    const auto from_file =
        run(replaced_once(pn, given,
                          " doping-function-number = 2  impurity-number = 1  only-region = 1000d0 2000d0\n"
                          " read-in-doping-file = yes  doping-filename = donors.dat"));
    ASSERT_EQ(from_file.status, 0) << from_file.out;
    EXPECT_TRUE(has_line(from_file.out, " Reading in data from file: donors.dat")) << from_file.out;
    const auto phi_file = columns(dir / "output" / "band_structure" / "potential1D.dat");
    ASSERT_EQ(phi_file.size(), phi.size());
    for (std::size_t i = 0; i < phi.size(); ++i)
        EXPECT_NEAR(phi_file[i].second, phi[i].second, 1e-9) << phi[i].first;
}

} // namespace

// An imported potential whose rows do not each hold a point: the points are
// read as before (a point runs on over a line end, the rest of a line is not
// read), and a warning names the file, the line and its text. Before,
// a row that lacked its value took the next row's position as that value
// (a spike of 35 V at 25 nm here), and decimal commas gave another
// potential, both without a word.
TEST_F(ImportRun, ImportedRowsThatDoNotHoldAPointAreNamed) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a row without its value",
         "position[nm] potential[V]\n0 0\n15 0.03\n25\n35 0.07\n50 0.1\n",
         {" Warning ReadDataFile: Line 4 of file ./import_potential_qw_1d.dat holds fewer numbers than a "
          "data "
          "point has (2: coordinates and values); the point that starts there ends on line 5:",
          " 25", " 35 0.07"}},
        {"decimal commas",
         "0 0\n25 0,05\n50 0,1\n",
         {" Warning ReadDataFile: Line 2 of file ./import_potential_qw_1d.dat holds more than the 2 numbers "
          "of "
          "a data point (coordinates and values); the rest of the line is not read:",
          " 25 0,05", " not read: 05",
          " A comma separates numbers: a number with a decimal comma reads as two."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::write_file(dir / "import_potential_qw_1d.dat", c.text);
        const auto r = run(well());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const auto printed = lines_of(r.out);
        const auto at = std::find(printed.begin(), printed.end(), c.lines.front());
        ASSERT_NE(at, printed.end()) << r.out;
        ASSERT_GE(static_cast<std::size_t>(printed.end() - at), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(c.lines.size())), c.lines);
    }
}

// A solar spectrum is integrated over the control volumes of its
// wavelengths: one of a single wavelength is refused when it is read,
// naming its file, before any result is written; before, every step ran and
// the run ended with the optics files not finite. Two wavelengths run.
TEST_F(ImportRun, ASolarSpectrumNeedsTwoWavelengths) {
    const std::string input = example("import_potential_qw_1d.in") + "$optical-absorption\n"
                                                                     " destination-directory = optics/\n"
                                                                     " import-solar-spectrum = yes\n"
                                                                     " file-solar-spectrum = solar.dat\n"
                                                                     "$end_optical-absorption\n";
    test_support::write_file(dir / "solar.dat", "wavelength[nm] irradiance[W/m^2/nm]\n550 1.5\n");
    auto r = run(input);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(
        test_support::printed_line(r.out, -1),
        " Error import_data: The solar spectrum of file solar.dat ('file-solar-spectrum' of "
        "$optical-absorption) holds 1 wavelength; a spectrum needs at least two, the edges of the control "
        "volumes it is integrated over.");
    for (const auto& e : fs::recursive_directory_iterator(dir / "output"))
        EXPECT_FALSE(e.is_regular_file()) << e.path();

    test_support::write_file(dir / "solar.dat", "wavelength[nm] irradiance[W/m^2/nm]\n550 1.5\n560 1.5\n");
    r = run(input);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_words(
        r.out, "intensity of solar radiation calculated from wavelength spectrum = 15.000000E+00 [W/m^2]"))
        << r.out;
}
