// The black-body spectrum: Planck's law, the irradiance and radiance of an
// energy density, and the total irradiance and files at a lattice
// temperature, against a fine Simpson integration of Planck's law.
#include "control_routines/control_optics.hpp"
#include "electronic_structure/TightBinding/tight_binding/solar.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"

#include "sq3_reader_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The exact SI values, in SI units. The fixture writes the same numbers into the program's
// constants, so a difference in the results cannot come from the constants.
constexpr double h = 6.62607015e-34, c = 2.99792458e8, k = 1.380649e-23, q = 1.602176634e-19;
constexpr double pi = std::numbers::pi;

double planck_irradiance(double lambda, double t) {
    // The spectral energy density 8 pi h c / lambda^5 / (exp(x) - 1) times c / 4, in W/m^2 per
    // metre of wavelength. expm1 keeps the digits where x is small: at 10 um and 5800 K x is only
    // about 0.25.
    return c / 4 * 8 * pi * h * c / std::pow(lambda, 5) / std::expm1(h * c / (lambda * k * t));
}

// Simpson's rule with 2 * 10^5 intervals over 100 nm .. 6000 nm (W/m^2).
double irradiance_100_6000(double t) {
    // Simpson's rule needs an even number of intervals. The step is 0.0295 nm, far finer than the
    // grid of about 4 nm in the files.
    const int n = 200000;
    const double a = 100e-9, b = 6000e-9, dx = (b - a) / n;
    double s = planck_irradiance(a, t) + planck_irradiance(b, t);
    // The two ends count once and are already in the sum; inside, odd points count four times and
    // even points twice.
    for (int i = 1; i < n; ++i)
        s += (i % 2 ? 4 : 2) * planck_irradiance(a + i * dx, t);
    return s * dx / 3;
}

class BlackBody : public sq3_reader_fixture {
  protected:
    void reset_state() override {
        reset_all();
        namespace pc = sq3::mod_physical_constants;
        pc::planck_constant = h;
        pc::speed_of_light = c;
        pc::boltzmann_constant = k;
        pc::electron_charge = q;
        // This has to name the directory that the spectrum test creates and from which `rows`
        // reads.
        sq3::control_optics::opticsdirectoryc = "optics/";
    }
    std::vector<std::vector<double>> rows(const std::string& name) const {
        std::vector<std::vector<double>> r;
        // Lines that do not yield exactly two numbers are passed over, so the number of rows is
        // the number of data points.
        for (const auto& l : lines(test_support::read_file(dir / "optics" / (name + ".dat"))))
            if (const auto v = test_support::numbers_of(l); v.size() == 2) r.push_back(v);
        return r;
    }
    // `grid` has to be given with the blanks printed in the report, which pads `wavelength` to the
    // 13 characters of `photon energy`.
    static double intensity(const std::string& out, const std::string& grid) {
        const std::string head = " intensity of black body calculated from " + grid + " spectrum = ";
        for (const auto& l : lines(out))
            if (l.rfind(head, 0) == 0 && l.ends_with(" [W/m^2]")) return std::stod(l.substr(head.size()));
        ADD_FAILURE() << "no line " << head << "\n" << out;
        // ADD_FAILURE does not leave the function, so a value is still needed; NAN also fails
        // every comparison made with it.
        return NAN;
    }
};

TEST_F(BlackBody, PlanckLawAndItsConversions) {
    namespace s = sq3::solar;
    for (double lambda : {300e-9, 1e-6, 10e-6})
        for (double t : {300.0, 5800.0})
            EXPECT_NEAR(s::blackbodyspectralenergydensity(lambda, t), planck_irradiance(lambda, t) * 4 / c,
                        1e-12 * planck_irradiance(lambda, t) * 4 / c);
    // For a density of 2 the irradiance is 2 * c / 4 and the radiance 2 * c / (4 pi). The kind may
    // be padded with blanks, but its case counts: `Irradiance` stops with status 1.
    EXPECT_DOUBLE_EQ(s::convertspectralenergydensity("irradiance", 2.0), c / 2);
    EXPECT_DOUBLE_EQ(s::convertspectralenergydensity("radiance  ", 2.0), c / (2 * pi));
    auto r = test_support::run_captured([] { s::convertspectralenergydensity("Irradiance", 1.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::has_words(r.out,
                                        "Error ConvertSpectralEnergyDensity: kindC ill-defined. kindC = "
                                        "Irradiance"))
        << r.out;
    r = test_support::run_captured([] { s::blackbodyspectralenergydensity(0.0, 300); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "lambda is smaller or equal than zero. lambda = ")) << r.out;
}

TEST_F(BlackBody, SpectrumAtTheLatticeTemperature) {
    std::filesystem::create_directories(dir / "optics");
    sq3::mod_global_parameters::lattice_temp = 300;
    const auto r = test_support::run_captured(sq3::solar::calculateblackbodyspectrum);
    ASSERT_FALSE(r.stopped()) << r.out;
    // 18.0699 W/m^2 at 300 K: 3.93 % of sigma T^4, the rest lies beyond 6000 nm.
    const double reference = irradiance_100_6000(300);
    // Both integrals have to meet the same reference, the one over the photon energy with a
    // tolerance ten times wider.
    EXPECT_NEAR(intensity(r.out, "wavelength   "), reference, 1e-6 * reference) << r.out;
    EXPECT_NEAR(intensity(r.out, "photon energy"), reference, 1e-5 * reference) << r.out;
    EXPECT_FALSE(sq3::mod_blackbody::blackbodywavelengthv.allocated());

    const auto density = rows("BlackBodySpectralEnergyDensity");
    const auto irradiance = rows("BlackBodySpectralIrradiance");
    const auto radiance = rows("BlackBodySpectralRadiance");
    const auto irradiance_ev = rows("BlackBodySpectralIrradiance_eV");
    const auto radiance_ev = rows("BlackBodySpectralRadiance_eV");
    const auto density_ev = rows("BlackBodySpectralEnergyDensity_eV");
    // 1475 points make 1474 equal steps between 100 and 6000 nm.
    for (const auto* f : {&density, &irradiance, &radiance, &irradiance_ev, &radiance_ev, &density_ev})
        ASSERT_EQ(f->size(), 1475u);
    EXPECT_EQ(density.front()[0], 100.0);
    EXPECT_EQ(density.back()[0], 6000.0);
    // The energy files also start at the smallest value, so they begin with the longest
    // wavelength: 1239.84 eV nm / 6000 nm = 0.20664 eV, and 100 nm gives 12.3984 eV at the end.
    EXPECT_NEAR(irradiance_ev.front()[0], 0.206640, 1e-6);
    EXPECT_NEAR(irradiance_ev.back()[0], 12.3984, 1e-4);
    for (std::size_t i = 0; i < 1475; ++i) {
        // The files hold six digits: each value within 1e-5 of its size.
        const double tolerance = 2e-5 * irradiance[i][1], tolerance_ev = 2e-5 * irradiance_ev[i][1];
        EXPECT_NEAR(irradiance[i][1], pi * radiance[i][1], tolerance) << i;
        EXPECT_NEAR(irradiance_ev[i][1], pi * radiance_ev[i][1], tolerance_ev) << i;
        EXPECT_NEAR(irradiance[i][1], c / 4 * 1e-6 * density[i][1], tolerance) << i;
        const double lambda = (100.0 + static_cast<double>(i) * 5900.0 / 1474.0) * 1e-9;
        // The factor 1e-9 turns the value per metre into one per nanometre, the unit of the file.
        EXPECT_NEAR(irradiance[i][1], planck_irradiance(lambda, 300) * 1e-9, tolerance) << i;
    }
    EXPECT_EQ(lines(test_support::read_file(dir / "optics" / "BlackBodySpectralRadiance_eV.dat"))[0],
              "PhotonEnergy[eV] SpectralRadiance[W/m^2*eV^-1*sr^-1]");

    // A hotter body radiates more.
    sq3::mod_global_parameters::lattice_temp = 600;
    // The second run follows in the same process, so it also shows that the temperature is read
    // anew and nothing is kept from 300 K.
    const auto hot = test_support::run_captured(sq3::solar::calculateblackbodyspectrum);
    EXPECT_NEAR(intensity(hot.out, "wavelength   "), irradiance_100_6000(600),
                1e-6 * irradiance_100_6000(600));
}

} // namespace
