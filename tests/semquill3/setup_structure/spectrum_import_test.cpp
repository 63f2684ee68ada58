// The spectra of the start-up import: an optical spectrum interpolated onto
// given wavelengths, the solar spectrum with its photon flux and
// photocurrent files, and the stops of spectra that cannot be used.
#include "import_data_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace ms = sq3::mod_solar;
namespace rid = sq3::read_import_data;
using test_support::has_words;

// Feeds small spectrum files to the start-up import and compares the printed lines, the files
// below "optics/" and the values left in `ms` with results that can be worked out by hand.
// flat_solar_spectrum() writes the input and sets the switches, so it has to run before import()
// or import_stops(). The first test calls readinspectrum() directly and needs no solar spectrum.
// Switches and arrays are shared state, so a test that imports more than once calls reset_state()
// in between and then sets its input again.
class SpectrumImport : public ImportDataTest {
  protected:
    // A solar spectrum of 1 W/(m^2 nm) from 300 nm to 1200 nm in steps of 1 nm.
    void flat_solar_spectrum() {
        std::string text = "wavelength[nm] irradiance[W/m^2/nm]\n";
        // Both ends are included, which gives 901 points but 900 intervals of 1 nm; the integral
        // is therefore 900 W/m^2.
        for (int l = 300; l <= 1200; ++l)
            text += std::to_string(l) + " 1\n";
        write("solar.dat", text);
        ms::importsolarspectruml = true;
        ms::filenamesolarspectrumc = "solar.dat";
    }
    // The value after "=" of the printed line that starts with `head` (and
    // ends with `tail`).
    static double printed_value(const std::string& out, const std::string& head, const std::string& tail) {
        // The size test has to precede compare(): for a line shorter than `tail` the unsigned
        // difference would wrap and compare() would throw. Because the whole end of the line must
        // match, the tail " [W/m^2]" passes over a line that goes on with " (davint)". stod()
        // stops after the number and ignores the unit.
        for (const auto& l : lines(out))
            if (l.rfind(head, 0) == 0 && l.size() >= tail.size() &&
                l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
                return std::stod(l.substr(head.size()));
        // ASSERT_* cannot be used in a function that returns a value, so the failure is recorded
        // here. The NAN also fails the caller's EXPECT_NEAR, since no comparison with it holds.
        ADD_FAILURE() << "no line " << head << "..." << tail << " in\n" << out;
        return NAN;
    }
};

TEST_F(SpectrumImport, OpticalSpectraAreScaledAndInterpolated) {
    write("abs.dat", "lambda[nm] alpha[1/cm]\n400 1e4\n600 1e2\n");
    // One target lies on a file point, one half way between two and one beyond the last. With 1/cm
    // turned into 1/m (factor 100) they give 1e6, (1e6 + 1e4) / 2 = 5.05e5 and 1e4: past 600 nm
    // the last value is held, not extrapolated.
    const std::vector<double> targets{400, 500, 700};
    const std::vector<sq3::datamap::datagrid> grid{{400, 0, 0}, {500, 0, 0}, {700, 0, 0}};
    sq3::array2<double> alpha;
    auto r = test_support::run_captured(
        [&] { rid::readinspectrum("absorption", "abs.dat", "optics/", 3, targets, grid, alpha); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // `alpha` was handed over without a size, so this shows that the reader gave it one row per
    // target. It is an ASSERT because the element reads below depend on it.
    ASSERT_EQ(alpha.extent(1), 3);
    EXPECT_DOUBLE_EQ(alpha(1, 1), 1e6); // 1/m
    EXPECT_DOUBLE_EQ(alpha(2, 1), 5.05e5);
    EXPECT_DOUBLE_EQ(alpha(3, 1), 1e4);
    // The file is read twice: once as it is, once for the interpolation.
    int reads = 0;
    for (const auto& l : lines(r.out))
        reads += l == " Reading in data from file: abs.dat";
    EXPECT_EQ(reads, 2) << r.out;

    using rows = std::vector<std::pair<double, double>>;
    // E = h c / (q lambda) in eV with lambda in metres, about 3.10 eV at 400 nm and 1.77 eV at 700
    // nm.
    const double e400 = h * c / q / 400e-9, e500 = h * c / q / 500e-9, e600 = h * c / q / 600e-9,
                 e700 = h * c / q / 700e-9;
    // The ASSERT protects want[i] in the loop, but leaves just this lambda, so the test goes on
    // with the next file. The tolerances are relative to the wanted value; a wanted 0 would demand
    // an exact match.
    const auto near_rows = [](const rows& got, const rows& want, const std::string& name) {
        ASSERT_EQ(got.size(), want.size()) << name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-5 * want[i].first) << name << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-5 * want[i].second) << name << i;
        }
    };
    near_rows(optics_file("AbsorptionCoefficient.dat"), {{400, 1e6}, {600, 1e4}}, "raw");
    // Photon energy falls as the wavelength grows, so the rows are in reverse order to stay
    // ascending: 600 nm (2.07 eV) comes before 400 nm (3.10 eV). The coefficients themselves are
    // the same as per wavelength.
    near_rows(optics_file("AbsorptionCoefficient_eV.dat"), {{e600, 1e4}, {e400, 1e6}}, "raw per energy");
    near_rows(optics_file("AbsorptionCoefficient_interpolated.dat"), {{400, 1e6}, {500, 5.05e5}, {700, 1e4}},
              "interpolated");
    near_rows(optics_file("AbsorptionCoefficient_eV_interpolated.dat"),
              {{e700, 1e4}, {e500, 5.05e5}, {e400, 1e6}}, "interpolated per energy");
    EXPECT_EQ(lines(test_support::read_file(dir / "optics" / "AbsorptionCoefficient_eV.dat"))[0],
              "PhotonEnergy[eV] AbsorptionCoefficient[1/m]");

    // A reflectivity keeps its values.
    write("refl.dat", "400 0.3\n600 0.5\n");
    sq3::array2<double> refl;
    r = test_support::run_captured(
        [&] { rid::readinspectrum("reflection", "refl.dat", "optics/", 3, targets, grid, refl); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Half way between 0.3 and 0.5; the factor 100 of the absorption would give 40 here.
    EXPECT_DOUBLE_EQ(refl(2, 1), 0.4);
    near_rows(optics_file("Reflectivity.dat"), {{400, 0.3}, {600, 0.5}}, "reflectivity");
    EXPECT_EQ(lines(test_support::read_file(dir / "optics" / "Reflectivity_interpolated.dat"))[0],
              "PhotonWavelength[nm] Reflectivity[]");

    // Another kind stops after the file was read.
    for (const char* kind : {"reflectivity", "Absorption"}) {
        // Kinds are matched exactly: "reflectivity" is not the accepted word "reflection", and
        // "Absorption" fails by its capital letter alone.
        r = test_support::run_captured(
            [&] { rid::readinspectrum(kind, "refl.dat", "optics/", 3, targets, grid, refl); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has_line(r.out, " Reading in data from file: refl.dat")) << r.out;
        EXPECT_TRUE(has_words(r.out, std::string("Error ReadInSpectrum: kindC ill-defined. kindC = ") + kind))
            << r.out;
    }
}

TEST_F(SpectrumImport, FlatSolarSpectrumGivesItsIntensityAndPhotocurrent) {
    flat_solar_spectrum();
    const std::string out = import();
    EXPECT_FALSE(contains(out, "number of suns")) << out;
    const std::string head = " intensity of solar radiation calculated from ";
    // The same 900 W/m^2 must come out of the wavelength grid and of the energy grid, each with
    // two integrations. Plain and davint lines share their head, so the tail tells them apart.
    for (const auto& [grid, tail] :
         std::vector<std::pair<std::string, std::string>>{{"wavelength    spectrum = ", " [W/m^2]"},
                                                          {"wavelength    spectrum = ", " [W/m^2] (davint)"},
                                                          {"photon energy spectrum = ", " [W/m^2]"},
                                                          {"photon energy spectrum = ", " [W/m^2] (davint)"}})
        EXPECT_NEAR(printed_value(out, head + grid, tail), 900.0, 1e-5 * 900) << grid << tail;
    EXPECT_NEAR(ms::power_solarintensity, 900.0, 1e-9);

    // The grids: energies ascend, the last one belongs to the shortest wavelength.
    ASSERT_EQ(ms::spectrumgridpoints, 901);
    EXPECT_EQ(ms::spectrumwavelengthv(1), 300.0);
    // Index 1 of the wavelengths and index 901 of the energies are the same 300 nm point, at about
    // 4.13 eV. Code that pairs the two arrays has to reverse one of them.
    EXPECT_NEAR(ms::spectrumenergyv(901), h * c / q / 300e-9, 1e-12);
    for (int k = 2; k <= 901; ++k)
        ASSERT_LT(ms::spectrumenergyv(k - 1), ms::spectrumenergyv(k)) << k;
    // The work arrays of the light generation are released.
    EXPECT_FALSE(ms::spectrumwavelengthdeltav.allocated());
    EXPECT_TRUE(ms::data_xyz_gridv.empty());

    // The photocurrent above the lowest band gap is that of the whole
    // spectrum, q (l2^2 - l1^2) / (2 h c) for 1 W/(m^2 nm); above the gap
    // at 1107 nm it is that of 300 nm .. 1107 nm plus the half control
    // volume beyond 1107 nm that the sum over the energy grid holds.
    const auto current = optics_file("PhotoCurrent_BandGap_eV_sun0001.dat");
    // Rows ascend in energy, so front() is the gap at 1200 nm and back() the one at 300 nm. The
    // size is asserted because a row is picked by its index below.
    ASSERT_EQ(current.size(), 901u);
    // The photon flux per wavelength is lambda / (h c), whose integral gives the squares. One 1e-9
    // is enough: it turns lambda into metres, while the nm of the integration cancels the "per nm"
    // of the irradiance. The result is about 544 A/m^2.
    const double whole = q * (1200.0 * 1200.0 - 300.0 * 300.0) * 1e-9 / (2 * h * c);
    EXPECT_NEAR(current.front().second, whole, 1e-5 * whole);
    // Row 0 is 1200 nm and each row is 1 nm shorter, so 1107 nm is row 93.
    const auto at1107 = current[1200 - 1107];
    EXPECT_NEAR(at1107.first, h * c / q / 1107e-9, 1e-5);
    // The last term is half of a 1 nm volume at 1107 nm, about 0.45 of 458 A/m^2. That is some
    // hundred times the tolerance, so the check would fail without it.
    const double above =
        q * (1107.0 * 1107.0 - 300.0 * 300.0) * 1e-9 / (2 * h * c) + 0.5 * q * 1107e-9 / (h * c);
    EXPECT_NEAR(at1107.second, above, 1e-5 * above);
    // The photon flux above the highest gap is that point's flux times its width.
    const auto flux = optics_file("PhotonFlux_BandGap_eV_sun0001.dat");
    const auto per_ev = optics_file("PhotonFlux_eV_sun0001.dat");
    // The highest energy has a neighbour on one side only, so its width is half the distance to
    // the 301 nm point, about 0.0069 eV.
    const double top = (h * c / q / 300e-9 - h * c / q / 301e-9) / 2;
    EXPECT_NEAR(flux.back().second, per_ev.back().second * top, 1e-5 * flux.back().second);
    for (const char* f : {"SolarSpectralIrradiance_eV_sun0001.dat", "SolarSpectralIrradiance_sun0001.dat",
                          "PhotonFlux_sun0001.dat"})
        EXPECT_EQ(optics_file(f).size(), 901u) << f;
}

TEST_F(SpectrumImport, NumberOfSunsScalesTheSpectrumAndNamesTheFiles) {
    flat_solar_spectrum();
    ms::numberofsuns = 2.5;
    const std::string out = import();
    EXPECT_TRUE(has_line(out, " number of suns =         2.500000 (light intensity)")) << out;
    // The count is also printed as an integer, 2 for 2.5, and that integer names the files
    // ("sun0002"). The spectrum itself is scaled with the full 2.5, hence 2.5 * 900 = 2250 W/m^2.
    EXPECT_TRUE(has_line(out, " number of suns =      2 (light intensity) (integer)")) << out;
    EXPECT_NEAR(ms::power_solarintensity, 2250.0, 1e-9);
    const auto irradiance = optics_file("SolarSpectralIrradiance_sun0002.dat");
    ASSERT_EQ(irradiance.size(), 901u);
    EXPECT_DOUBLE_EQ(irradiance[100].second, 2.5);
    // The flux is the scaled irradiance divided by the photon energy in eV, not in joules: 2.5 /
    // 4.13, about 0.605 at 300 nm.
    EXPECT_NEAR(ms::photonfluxv(1), 2.5 / (h * c / q / 300e-9), 1e-12);

    // More suns than four digits can name stop.
    reset_state();
    flat_solar_spectrum();
    ms::numberofsuns = 12000;
    const std::string many = import_stops();
    EXPECT_TRUE(has_line(many, " Error int_to_char9999: Only integers 0 <= x <= 9999 are allowed.")) << many;
}

TEST_F(SpectrumImport, SpectraThatCannotBeUsedStop) {
    struct row {
        const char* name;
        std::string solar; // empty: no solar spectrum
        bool absorption, reflectivity, transmission;
        std::vector<std::string> expected;
    };
    // The order check is strict, so a repeated wavelength fails like a descending one. A leading 0
    // is in ascending order and passes that check, which is why it has a stop of its own. The
    // three rows without a solar spectrum differ in the last line of the message, so the full text
    // is listed once.
    const std::vector<row> rows = {
        {"wavelengths going down",
         "l f\n300 1\n302 1\n301 1\n",
         false,
         false,
         false,
         {" Error ReadInDataFromFile: x input coordinates of file solar.dat",
          "                           are not in ascending order.", " First line contains:", "l f"}},
        {"a wavelength twice",
         "300 1\n300 1\n301 1\n",
         false,
         false,
         false,
         {" Error ReadInDataFromFile: x input coordinates of file solar.dat",
          "                           are not in ascending order."}},
        {"a wavelength of zero",
         "0 1\n300 1\n",
         false,
         false,
         false,
         {" Error import_data: The wavelengths of the solar spectrum must be positive: solar.dat"}},
        {"absorption without a solar spectrum",
         "",
         true,
         false,
         false,
         {" Error import_data: The absorption spectrum is interpolated onto the wavelengths of the solar "
          "spectrum,",
          " Please specify 'import-solar-spectrum = yes' and 'file-solar-spectrum' in '$optical-absorption'",
          " together with 'import-absorption-spectrum = yes'."}},
        {"reflectivity without a solar spectrum",
         "",
         false,
         true,
         false,
         {" together with 'import-reflectivity-spectrum = yes'."}},
        {"transmission without a solar spectrum",
         "",
         false,
         false,
         true,
         {" together with 'import-transmission-spectrum = yes'."}},
    };
    for (const auto& r : rows) {
        // Each row starts from a fresh state; otherwise the solar switch of an earlier row would
        // still be on in the rows that must run without it.
        reset_state();
        write("spectrum.dat", "400 1\n600 2\n");
        if (!r.solar.empty()) {
            write("solar.dat", r.solar);
            ms::importsolarspectruml = true;
            ms::filenamesolarspectrumc = "solar.dat";
        }
        ms::importabsorptionspectruml = r.absorption;
        ms::importreflectivityspectruml = r.reflectivity;
        ms::importtransmissionspectruml = r.transmission;
        ms::filenameabsorptionspectrumc = ms::filenamereflectivityspectrumc =
            ms::filenametransmissionspectrumc = "spectrum.dat";
        const std::string out = import_stops();
        for (const auto& l : r.expected)
            EXPECT_TRUE(has_line(out, l)) << r.name << ": " << l << "\n" << out;
        // Nothing was interpolated onto an empty grid.
        EXPECT_FALSE(contains(out, "Reading in data from file: spectrum.dat")) << r.name << "\n" << out;
        // The stop comes before any output, so even a row that has a solar file leaves no spectrum
        // behind.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "optics")) << r.name;
    }
}

// The solar cell's light generation follows the interpolation; without a
// light axis (which the optics reader always sets) it stops there.
TEST_F(SpectrumImport, AbsorptionFollowsTheSolarWavelengthsThenTheSolarCellIsAsked) {
    flat_solar_spectrum();
    write("abs.dat", "300 1e4\n1200 1e2\n");
    ms::importabsorptionspectruml = ms::calculatesolarcelll = true;
    ms::filenameabsorptionspectrumc = "abs.dat";
    // The run ends in a stop, but the interpolation is already done by then, so its matrix and its
    // file can still be checked.
    const std::string out = import_stops();
    EXPECT_EQ(test_support::printed_line(out, -1),
              " Error read_import_data: Any IncidentLightDirectionLV must be .TRUE. (internal error).")
        << out;
    ASSERT_EQ(ms::absorptioncoefficientm.extent(1), 901);
    EXPECT_DOUBLE_EQ(ms::absorptioncoefficientm(1, 1), 1e6);
    // Row k belongs to 299 + k nm, so row 451 is 750 nm, the middle of 300 nm and 1200 nm, with
    // the value 505000 1/m.
    EXPECT_NEAR(ms::absorptioncoefficientm(451, 1), (1e6 + 1e4) / 2, 1e-6); // 750 nm, half way
    EXPECT_EQ(optics_file("AbsorptionCoefficient_interpolated.dat").size(), 901u);
}

} // namespace
