// End-to-end runs of the special models: flow schemes 1000 to 1100 on the
// shipped example "mbe_flux.in" (its device only gives the run a grid), with
// the flow scheme, the temperature and the model's own input file changed per
// test, and the gas sensor (flow scheme 50) on "gas_sensor_1d.in". Expected numbers are computed
// independently from the closed forms.
#include "sq3_run_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using test_support::numbers_of;

class special_models : public sq3_run_fixture {
  protected:
    special_models() : sq3_run_fixture("sq3_special_") {}

    test_support::run_result run_scheme(int scheme, double temperature = 1000.0) {
        std::string input =
            read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "mbe_flux.in");
        replace(input, "flow-scheme        = 1000", "flow-scheme        = " + std::to_string(scheme));
        replace(input, "lattice-temperature = 1000.0d0",
                "lattice-temperature = " + std::to_string(temperature) + "d0");
        return run(input);
    }

    // The first number after the first line that starts with `label`, leading
    // blanks of both not counted.
    static double value_after(const std::string& out, std::string label) {
        label.erase(0, label.find_first_not_of(' '));
        for (std::string l : lines_of(out)) {
            l.erase(0, l.find_first_not_of(' '));
            if (l.rfind(label, 0) == 0) {
                const auto v = numbers_of(l.substr(label.size()));
                if (!v.empty()) return v.front();
            }
        }
        ADD_FAILURE() << "no line " << label;
        return NAN;
    }

    std::vector<double> numbers_in(const std::string& name) const {
        std::vector<double> v;
        for (const std::string& l : lines_of(read_file(dir / name)))
            for (double x : numbers_of(l))
                v.push_back(x);
        return v;
    }

    // The shipped gas-sensor example with each first text replaced by the second.
    test_support::run_result
    run_gas_sensor(const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        std::string input =
            read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "gas_sensor_1d.in");
        for (const auto& [from, to] : edits)
            replace(input, from, to);
        return run(input);
    }

  private:
    static void replace(std::string& s, const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.replace(at, from.size(), to);
    }
};

double relative(double a, double b) {
    return std::abs(a - b) / std::abs(b);
}

TEST_F(special_models, MbeFluxFiguresAndWaferMap) {
    const auto r = run_scheme(1000);
    ASSERT_EQ(r.status, 0) << r.out;
    // n = p / (k_B T), 1/(n sqrt2 pi d^2), sqrt(N_A / (2 pi M k_B T)) (p_vap - p).
    const double kb = 1.380649e-23, na = 6.02214076e23, t = 1000.0;
    const double n = 1e-9 / (kb * t);
    EXPECT_LT(relative(value_after(r.out, "GasConcentration = "), n), 1e-12);
    EXPECT_LT(
        relative(value_after(r.out, " mean free path = "), 1.0 / (n * std::sqrt(2.0) * M_PI * 7.29e-20)),
        1e-12);
    const double rate =
        std::sqrt(na / (kb * 2.0 * M_PI * 0.06972 * t)) * (4e10 * std::pow(10.0, -13800.0 / t) - 1e-9);
    EXPECT_LT(relative(value_after(r.out, "MaximumEvaporationRate = "), rate), 1e-12);
    EXPECT_LT(relative(rate, 6.32593e18), 1e-5);

    const auto flux = numbers_in("MBE_wafer_flux.dat");
    ASSERT_EQ(flux.size(), 101u * 101u);
    int inside = 0;
    double max = 0.0;
    std::size_t at_max = 0;
    for (std::size_t k = 0; k < flux.size(); ++k) {
        if (flux[k] != 0.0) ++inside;
        if (flux[k] > max) max = flux[k], at_max = k;
    }
    EXPECT_EQ(inside, 7845);
    // x runs fastest: the centre is point (51, 51); cos^2 of atan(0.05/0.2) = 16/17.
    EXPECT_NEAR(flux[50 + 50 * 101], 16.0 / 17.0, 1e-6);
    EXPECT_NEAR(max, 0.963963, 1e-6);
    EXPECT_EQ(at_max % 101, 70u); // x = +0.02 m
    EXPECT_EQ(at_max / 101, 50u); // y = 0
    EXPECT_EQ(flux.front(), 0.0); // the corners lie outside the wafer
    EXPECT_EQ(flux.back(), 0.0);
}

TEST_F(special_models, MbeEvaporationRateIsNegativeBelowTheBackgroundPressure) {
    const auto r = run_scheme(1000, 300.0);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_LT(relative(value_after(r.out, "MaximumEvaporationRate = "), -1.82182e13), 1e-5);
}

// The stack of the reflectivity runs: air to glass in `layers` layers of
// 100 nm, 0.4 to 0.6 micrometres in two steps.
std::string reflectivity_input(int layers, const std::string& control = "output = 'no'") {
    return "&epsilon epsilon_2 = (1.0, 0.0), epsilon_1 = (2.25, 0.0) /\n"
           "&angle angleofincidence = 0.0 /\n"
           "&number_of_layers numberoflayers = " +
           std::to_string(layers) +
           " layer_thickness = 100.0 /\n"
           "&wavelength lambda_min = 0.4, lambda_max = 0.6, lambda_steps = 2 /\n"
           "&control " +
           control + " /\n";
}

TEST_F(special_models, ReflectivityOfGradedStacks) {
    struct stack {
        int layers;
        std::vector<double> expected; // at 0.4, 0.5, 0.6 micrometres
    };
    // One layer: both indices of its interface are those of air, nothing is
    // reflected. Two layers: one air/glass step, r^2 / (1 - r^2) with r = 0.2
    // (the recursion's own model, not the Fresnel 0.04). Three layers: the
    // middle layer takes the Bruggeman mixture at x = 0.5, 1.5420489.
    const std::vector<stack> stacks = {
        {1, {0.0, 0.0, 0.0}},
        {2, {0.04 / 0.96, 0.04 / 0.96, 0.04 / 0.96}},
        {3, {0.00905565, 0.0290505, 0.0144915}},
    };
    for (const stack& s : stacks) {
        test_support::write_file(dir / "Reflectivity.dat", reflectivity_input(s.layers));
        const auto r = run_scheme(1002);
        ASSERT_EQ(r.status, 0) << r.out;
        // The run ends with the model: no step output follows.
        EXPECT_EQ(test_support::printed_line(r.out, -1), " Reflectivity finished.");
        const auto v = numbers_in("Reflectivity_output_wavelength.dat");
        ASSERT_EQ(v.size(), 6u) << s.layers;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[2 * i], 0.4 + 0.1 * static_cast<double>(i), 1e-12);
            EXPECT_NEAR(v[2 * i + 1], s.expected[i], 1e-7) << s.layers << " layers, point " << i;
        }
        if (s.layers == 3) {
            const auto eps = numbers_in("Reflectivity_input_complex_dielectric_constant_epsilon.dat");
            ASSERT_EQ(eps.size(), 18u);
            // (b + sqrt(b^2 + 8 e1 e2)) / 4 with b = (3x - 1) e1 + (2 - 3x) e2.
            const double b = 0.5 * 2.25 + 0.5 * 1.0;
            EXPECT_NEAR(eps[6 + 2], (b + std::sqrt(b * b + 8.0 * 2.25)) / 4.0, 1e-6);
            const auto e = numbers_in("Reflectivity_output_energy.dat");
            ASSERT_EQ(e.size(), 6u);
            EXPECT_NEAR(e[0], 1.23984198 / 0.4, 1e-6); // h c / (e lambda) in eV, lambda in micrometres
        }
    }
}

TEST_F(special_models, ReflectivityInputErrors) {
    struct bad_input {
        std::string text;
        std::string message;
    };
    const std::vector<bad_input> cases = {
        {reflectivity_input(2, "output = 'Yes'"), "Unknown option: output = Yes"},
        {reflectivity_input(2, ""), "Unknown option: output = "},
        {"&epsilon epsilon_2 = (1.0, 0.0) /\n", "the group '&angle' is missing."},
        {reflectivity_input(0), "numberoflayers =            0  (it must be at least 1)."},
        {"&epsilon epsilon_2 = (1.0 0.0) /\n",
         "variable 'epsilon_2': the value '(1.0 0.0)' is not a complex pair"},
        {"&epsilon epsilon_3 = (1.0, 0.0) /\n", "the group '&epsilon' has no variable 'epsilon_3'"},
    };
    for (const bad_input& c : cases) {
        test_support::write_file(dir / "Reflectivity.dat", c.text);
        const auto r = run_scheme(1002);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(contains(r.out, c.message)) << c.message << "\n" << r.out.substr(r.out.size() - 400);
        EXPECT_FALSE(std::filesystem::exists(dir / "Reflectivity_output_wavelength.dat")) << c.message;
    }
    const auto angle = reflectivity_input(2);
    test_support::write_file(dir / "Reflectivity.dat", angle.substr(0, angle.find("&angle")) +
                                                           "&angle angleofincidence = 0.1 /" +
                                                           angle.substr(angle.find("/\n&number") + 1));
    const auto r = run_scheme(1002);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error Get_phi1: Angle must be in radiant and not in degree.")) << r.out;
}

std::string raman_input(const std::string& shape_assignment, int w_grid = 301) {
    return "&sample l = 100.0d-9, a0 = 0.543d-9, " + shape_assignment +
           " /\n"
           "&wavenumber w_min = 50000.0, w_max = 53000.0, w_grid = " +
           std::to_string(w_grid) +
           " /\n"
           "&wavevector q_min = -1.0, q_max = 1.0, q_grid = 201 /\n"
           "&natural_linewidth gamma0 = 350.0 /\n"
           "&phonon_dispersion a = 1.714e9, b = 1.0e9 /\n";
}

TEST_F(special_models, RamanSpectrumOfASiliconSphere) {
    test_support::write_file(dir / "RamanSpectrum_1st_order.dat", raman_input("shape = 'sphere'"));
    const auto r = run_scheme(1001);
    ASSERT_EQ(r.status, 0) << r.out;
    // w(0) = sqrt(A + B), printed once: only the first wavenumber meets q = 0 at w_min.
    std::size_t reports = 0;
    for (std::size_t at = r.out.find(" [cm^-1]]"); at != std::string::npos;
         at = r.out.find(" [cm^-1]]", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    EXPECT_NEAR(value_after(r.out, "  w0 = w(q=0) = "), std::sqrt(2.714e9) * 0.01, 1e-9);
    EXPECT_NEAR(value_after(r.out, "   (w_grid point = "), 204.0, 0.0);
    EXPECT_NEAR(value_after(r.out, "==> w_max        = "), 520.30, 1e-9);

    // The spectrum against the sum over q written out here, at a few points.
    const auto v = numbers_in("I_omega.dat");
    ASSERT_EQ(v.size(), 2u * 301u);
    const double ratio = 100.0 / 0.543;
    for (int i : {0, 100, 203, 300}) {
        const double omega = 50000.0 + 10.0 * i;
        double sum = 0.0;
        for (int k = 0; k < 201; ++k) {
            const double q = -1.0 + 0.01 * k;
            const double w = std::sqrt(1.714e9 + 1.0e9 * std::cos(q * M_PI / 2.0));
            const double weight = std::exp(-q * q * ratio * ratio / (16.0 * M_PI * M_PI));
            sum += weight * 4.0 * M_PI * q * q / (175.0 * 175.0 + (omega - w) * (omega - w)) * 0.01;
        }
        EXPECT_NEAR(v[2 * static_cast<std::size_t>(i)], omega * 0.01, 1e-9);
        EXPECT_LT(relative(v[2 * static_cast<std::size_t>(i) + 1], sum), 1e-12) << "point " << i;
    }
}

TEST_F(special_models, RamanInputErrors) {
    struct bad_input {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<bad_input> cases = {
        {raman_input("shape = 'Sphere'"), {"shape not implemented.", "shape = Sphere"}},
        {raman_input("a0 = 0.543d-9"), {"shape not implemented."}},
        {raman_input("shape = 'thin_film_erf_real'"),
         {"FUNCTION ERF MUST NOT BE IN COMMENTS to get correct results!!!",
          "shape = thin_film_erf_real has no confinement weight."}},
        {raman_input("shape = 'sphere'", 1),
         {"'RamanSpectrum_1st_order.dat', group '&wavenumber': w_grid = "}},
        {raman_input("shape = 'sphere'").substr(0, raman_input("shape = 'sphere'").find("&wavevector")),
         {"the group '&wavevector' is missing."}},
    };
    for (const bad_input& c : cases) {
        test_support::write_file(dir / "RamanSpectrum_1st_order.dat", c.text);
        const auto r = run_scheme(1001);
        EXPECT_EQ(r.status, 1) << c.lines.front();
        for (const std::string& l : c.lines)
            EXPECT_TRUE(contains(r.out, l)) << l << "\n" << r.out.substr(r.out.size() - 400);
        EXPECT_FALSE(std::filesystem::exists(dir / "I_omega.dat")) << c.lines.front();
    }
}

TEST_F(special_models, FrenkelExcitonTransfer) {
    const auto r = run_scheme(1100);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "  2.198985   2.216786   2.375912   2.409813   2.531144   2.565101"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "best choice lwork       680.00")) << r.out;
    EXPECT_EQ(test_support::printed_line(r.out, -1), " Frenkel: exciton_transfer finished.");
    const auto lines = lines_of(r.out);
    const auto at = std::find(lines.begin(), lines.end(), "squared transition dipoles, Debye**2");
    ASSERT_NE(at, lines.end());
    const auto sums = numbers_of(*(at + 1));
    ASSERT_EQ(sums.size(), 2u);
    // The eigenvectors form a complete basis: the squared dipoles of the
    // eigenstates add up to those of the basis states, 6.93^2 sin^2(41 deg)
    // (resp. cos^2) times twice the sum of F_nu^2 over nu = 0..9.
    double fsum = 0.0, factorial = 1.0;
    for (int n = 0; n <= 9; ++n) {
        if (n > 0) factorial *= n;
        fsum += std::exp(-0.88) * std::pow(0.88, n) / factorial;
    }
    const double mu = 6.929999828338623, angle = 41.0 * M_PI / 180.0;
    EXPECT_NEAR(sums[0], 2.0 * fsum * std::pow(mu * std::sin(angle), 2), 1e-6);
    EXPECT_NEAR(sums[1], 2.0 * fsum * std::pow(mu * std::cos(angle), 2), 1e-6);
    EXPECT_NEAR(sums[0], 41.341122, 1e-6);
    EXPECT_NEAR(sums[1], 54.708670, 1e-6);

    for (int unit : {30, 31, 32, 33, 34, 35, 36, 37, 39, 40, 43, 44, 45, 50})
        EXPECT_TRUE(std::filesystem::exists(dir / ("fort." + std::to_string(unit)))) << unit;
    EXPECT_FALSE(std::filesystem::exists(dir / "fort.38")); // the 420-state matrix is symmetric
    const auto table = lines_of(read_file(dir / "fort.31"));
    ASSERT_GT(table.size(), 2u);
    EXPECT_EQ(table[0], "         nu_e=0  nu_e=1  nu_e=2  nu_e=3  nu_e=4  nu_e=5  nu_e=5  nu_e=7  nu_e=8 ");
    EXPECT_EQ(numbers_of(table[1].substr(7)).front(), 0.64404);
    EXPECT_EQ(lines_of(read_file(dir / "fort.34")).size(), 1001u);
    EXPECT_EQ(lines_of(read_file(dir / "fort.33")).size(), 20u);
    EXPECT_EQ(lines_of(read_file(dir / "fort.43")).size(), 420u);
}

TEST_F(special_models, GasSensorSweepsTheField) {
    const auto r = run_gas_sensor();
    ASSERT_EQ(r.status, 0) << r.out;
    // sqrt(10 eps0 k_B T / (e^2 N_D)) at 300 K, N_D = 1e22 m^-3.
    const double eps0 = 8.8541878128e-12, kb = 1.380649e-23, e = 1.602176634e-19;
    EXPECT_LT(
        relative(value_after(r.out, "DebyeLength = "), std::sqrt(10.0 * eps0 * kb * 300.0 / (e * e * 1e22))),
        1e-10);
    EXPECT_LT(relative(value_after(r.out, "DebyeLength = "), 3.77978e-8), 1e-5);

    const auto zero_dos = lines_of(read_file(dir / "gas_sensor_zeroDOS.dat"));
    ASSERT_EQ(zero_dos.size(), 22u);
    EXPECT_EQ(zero_dos[0], " ElectricField DeltaSurfacePotential doping_concentration");
    for (std::size_t k = 1; k < zero_dos.size(); ++k) {
        const auto v = numbers_of(zero_dos[k]);
        ASSERT_EQ(v.size(), 3u);
        const double field = -1e7 + 1e6 * static_cast<double>(k - 1);
        EXPECT_NEAR(v[0], field, 1e-6);
        // (E eps0)^2 / (2 |e| 10 eps0 N_D): 0.0276317 V at +-1e7 V/m, 0 at E = 0.
        EXPECT_NEAR(v[1], field * field * eps0 / (2.0 * e * 10.0 * 1e22), 5e-6 * std::max(v[1], 1e-9))
            << k; // six digits in the file
    }
    EXPECT_EQ(numbers_of(zero_dos[1])[1], 0.276317e-1);
    EXPECT_EQ(numbers_of(zero_dos[11])[1], 0.0);

    const auto effect = lines_of(read_file(dir / "gas_sensor_electroadsorptive_effect.dat"));
    ASSERT_EQ(effect.size(), 22u);
    std::vector<double> band_bending;
    for (std::size_t k = 1; k < effect.size(); ++k) {
        const auto v = numbers_of(effect[k]);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_NEAR(v[3] + v[4], 1.0, 1e-6) << k; // f0 + f- (rounded to six decimals)
        band_bending.push_back(v[1]);
    }
    // The band bending follows the field through the charge balance.
    EXPECT_NE(band_bending.front(), band_bending[10]);
}

TEST_F(special_models, GasSensorWithoutSurfaceSites) {
    const auto r = run_gas_sensor(
        {{"state-type = gas  interface-density = 1d14", "state-type = gas  interface-density = 0d0"}});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto effect = lines_of(read_file(dir / "gas_sensor_electroadsorptive_effect.dat"));
    ASSERT_EQ(effect.size(), 22u);
    for (std::size_t k = 1; k < effect.size(); ++k) {
        const auto v = numbers_of(effect[k]);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[5], 1.0) << k;  // Theta
        EXPECT_EQ(v[2], 0.0) << k;  // sigma
        EXPECT_EQ(v[6], v[3]) << k; // Theta_0 = f0
        EXPECT_EQ(v[7], v[4]) << k; // Theta_minus = f-
    }
}

TEST_F(special_models, GasSensorNeedsStateTwoOfTypeGas) {
    struct bad_case {
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> lines;
    };
    const std::string gas_state =
        " state-number = 2  state-type = gas  interface-density = 1d14  pressure = 1d5\n"
        "   surface-phonon-frequencies = 1d13 2d13  accomodation-coefficients = 0.5d0 0.6d0\n"
        "   energy-levels-chemisorbed-states = -0.5d0 -1.0d0\n"
        "   free-molecule-energy = -0.1d0  molecule-mass = 32d0\n";
    const std::vector<bad_case> cases = {
        {{{"state-numbers = 1 2", "state-numbers = 1"}, {gas_state, ""}},
         {" Error GasSensor: The gas sensor takes its parameters from interface state 2 of type 'gas'.",
          " Keyword:    $interface-states", " Specifier:  state-number = 2 is missing."}},
        {{{gas_state, " state-number = 2  state-type = fixed-charge  interface-density = 1d11\n"}},
         {" Input file: run.in", " Line:                56",
          " Specifier:  state-type = fixed-charge (of state-number = 2; expected: gas)"}},
    };
    for (const bad_case& c : cases) {
        const auto r = run_gas_sensor(c.edits);
        EXPECT_EQ(r.status, 1) << c.lines.back();
        for (const std::string& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out.substr(r.out.size() - 600);
        EXPECT_FALSE(std::filesystem::exists(dir / "gas_sensor_zeroDOS.dat"));
    }
}

} // namespace
