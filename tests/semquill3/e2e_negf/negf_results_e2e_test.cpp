// Runs the built program on the ballistic NEGF examples to the end of their
// voltage sweeps and checks the results against independent numbers: the
// density of the flat chain, its Debye length, occupations and density of
// states; the transmission of the 2 nm barrier against the transfer matrix
// of the same chain and the continuum formula; the current of the barrier
// from the Green's functions against the current of the transmission; the
// peak of the resonant-tunnelling diode; and the checkpoint files that a
// normal end leaves.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using test_support::numbers_of;
using test_support::replaced;

namespace {

constexpr double h2b2m = 3.80998; // hbar^2 / (2 m0), eV Angstrom^2
constexpr double kt = 1.380649e-23 * 300.0 / 1.602176634e-19;

class NegfResultsRun : public sq3_run_fixture {
  protected:
    NegfResultsRun() : sq3_run_fixture("e2e_negf_results_") {}
    static std::string example(const char* name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    fs::path negf() const { return ran_in / "output" / "NEGF_data"; }
    // The rows of a table below the NEGF directory (after its header lines).
    std::vector<std::vector<double>> table(const fs::path& file, std::size_t header_lines = 0) const {
        std::vector<std::vector<double>> rows;
        const auto lines = lines_of(read_file(file));
        for (std::size_t k = header_lines; k < lines.size(); ++k)
            rows.push_back(numbers_of(lines[k]));
        return rows;
    }
    // The grid of "mapping_E_ind000.dat" or "mapping_Ez_ind000.dat".
    std::vector<double> grid(const char* name) const {
        std::vector<double> g;
        for (const auto& row : table(negf() / name, 1))
            g.push_back(row.at(1));
        return g;
    }
    // The number after `label` on the last line that holds it.
    static double last_value(const std::string& out, const std::string& label) {
        const auto at = out.rfind(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? NAN : numbers_of(out.substr(at + label.size()))[0];
    }
};

// Transmission of the tight-binding chain of hopping t with on-site
// energies 2t + u(n) between leads whose band edges lie at ul (left) and ur
// (right), by the transfer matrix: the outgoing wave on the right carried
// back site by site to the left lead. 0 where a lead has no states.
double chain_transmission(double e, double t, const std::vector<double>& u, double ul = 0.0,
                          double ur = 0.0) {
    using c = std::complex<double>;
    if (!(e > ul && e > ur)) return 0.0;
    const double kl = std::acos(1.0 - (e - ul) / (2.0 * t)), kr = std::acos(1.0 - (e - ur) / (2.0 * t));
    const int n = static_cast<int>(u.size());
    auto wave = [](double k, int site) { return std::exp(c(0.0, k * site)); };
    c right = wave(kr, n + 2), here = wave(kr, n + 1); // psi(n + 2), psi(n + 1)
    for (int site = n + 1; site >= 0; --site) {
        const double onsite = site > n ? ur : site < 1 ? ul : u[static_cast<std::size_t>(site - 1)];
        const c left = (2.0 * t + onsite - e) / t * here - right;
        right = here;
        here = left;
    }
    // here = psi(-1), right = psi(0): the incoming amplitude of the left lead.
    const c incoming = (here - right * wave(kl, 1)) / (wave(kl, -1) - wave(kl, 1));
    return std::sin(kr) / std::sin(kl) / std::norm(incoming);
}

} // namespace

// The flat 4 nm chain at 0 V on grids of 100 total and 40 in-plane energies.
TEST_F(NegfResultsRun, FlatChainDensityOccupationAndDensityOfStates) {
    std::string input = example("negf_ballistic_flat_4nm.in");
    input = replaced(input, " grid_points_in_Ez      = 8\n", " grid_points_in_Ez      = 40\n");
    input = replaced(input, " grid_points_in_E       = 8\n", " grid_points_in_E       = 100\n");
    input = replaced(input, " solve-Poisson-equation = no\n",
                     " solve-Poisson-equation = no\n output-quasi-Fermi-level = yes\n");
    input += "$dielectric-profile\n dielectric_const = 12.93d0  dielectric_inf = 10.89d0  start_point = 1  "
             "end_point = 20\n$end_dielectric-profile\n";
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The quadrature of the exact lattice spectral function, the same at
    // every point; N_c F_1/2(0) of the bulk is 1.56 % higher.
    const auto density = table(negf() / "density_ind000.dat", 1);
    EXPECT_EQ(lines_of(read_file(negf() / "density_ind000.dat"))[0], "position[nm]   density[1e18/cm3]");
    ASSERT_EQ(density.size(), 20u);
    for (const auto& row : density)
        EXPECT_NEAR(row.at(1), 0.327861, 1e-5) << row.at(0);
    EXPECT_NEAR(4.35195e17 * 0.765147 / (0.327861e18 * 1.0156), 1.0, 1e-4);

    // sqrt(k_B T eps0 eps / (e^2 n)) with eps = 12.93.
    EXPECT_NEAR(last_value(r.out, "      Debye screening length = "), 7.50621, 1e-5);
    // No bias, no current.
    const auto iv = table(negf() / "IV_characteristics1D_NEGF.dat");
    ASSERT_EQ(iv.size(), 1u);
    EXPECT_EQ(iv[0].at(0), 0.0);
    EXPECT_LT(std::abs(iv[0].at(1)), 1e-4);

    const auto e = grid("mapping_E_ind000.dat"), ez = grid("mapping_Ez_ind000.dat");
    ASSERT_EQ(e.size(), 100u);
    ASSERT_EQ(ez.size(), 40u);
    // In equilibrium every pair below its total energy is occupied by f(E).
    const auto fermi = table(negf() / "fermi001.dat");
    ASSERT_EQ(fermi.size(), 39u); // in-plane points 2..40
    for (std::size_t j = 2; j <= 40; ++j) {
        ASSERT_EQ(fermi[j - 2].size(), 100u);
        for (std::size_t i = 1; i <= 100; ++i) {
            const double want = ez[j - 1] < e[i - 1] - 1e-12 ? 1.0 / (std::exp(e[i - 1] / kt) + 1.0) : 0.0;
            EXPECT_NEAR(fermi[j - 2][i - 1], want, 1e-6) << j << " " << i;
        }
    }
    EXPECT_EQ(table(negf() / "fermi_Emapping.dat").size(), 99u);

    // The density of states of the chain, L / (2 pi t delta sin theta), up
    // to the total energy E(ne - 1) at which the spectrum is taken.
    const double t = h2b2m / (0.067 * 4.0);
    auto dos = [t](double energy) {
        const double c = 1.0 - energy / (2.0 * t);
        return 40.0 / (2.0 * M_PI * t * 2.0 * std::sqrt(1.0 - c * c));
    };
    EXPECT_NEAR(dos(0.1), 2.67201, 1e-5);
    const auto d = table(negf() / "DOS_ind000.dat", 1);
    ASSERT_EQ(d.size(), 40u);
    for (std::size_t j = 0; j < 40; ++j) {
        const double want = ez[j] < e[98] ? dos(ez[j]) : 0.0;
        EXPECT_NEAR(d[j].at(1), want, 5e-6 * want) << ez[j];
    }

    // A normal end empties the checkpoint but for the directory names.
    for (const auto& f : fs::directory_iterator(negf() / "stop"))
        EXPECT_EQ(fs::file_size(f.path()), f.path().filename() == "dir_names.sav" ? 4943u : 0u) << f.path();
}

// The 2 nm barrier of 0.2 eV at 0 V: the transmission of the first site at
// the highest total energy is the chain's, and close to the continuum's.
TEST_F(NegfResultsRun, BarrierTransmission) {
    const auto r =
        run(replaced(example("negf_barrier_1d.in"), "applied-voltage = -0.05d0", "applied-voltage = 0d0"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Print out transmission coefficient T(E) as a function of energy."))
        << r.out;
    const auto e = grid("mapping_E_ind000.dat");
    const auto rows = table(negf() / "transmission_ind000.dat", 1);
    EXPECT_EQ(lines_of(read_file(negf() / "transmission_ind000.dat"))[0], " Ez_mappingV[eV]  Transmission[]");
    ASSERT_EQ(rows.size(), 60u);
    const double t = h2b2m / 0.067, v0 = 0.2, a = 20.0;
    std::vector<double> u(30, 0.0);
    std::fill(u.begin() + 5, u.begin() + 25, v0);
    int compared = 0;
    for (const auto& row : rows) {
        const double ez = row.at(0);
        if (!(ez < e.back())) continue;
        ++compared;
        EXPECT_NEAR(row.at(1), chain_transmission(ez, t, u), 2e-6) << ez;
        // Below the barrier sinh of kappa a, above it sin of k a.
        const double k = std::sqrt(std::abs(v0 - ez) / (h2b2m / 0.067));
        const double s = ez < v0 ? std::sinh(k * a) : std::sin(k * a);
        EXPECT_NEAR(row.at(1), 1.0 / (1.0 + v0 * v0 * s * s / (4.0 * ez * std::abs(v0 - ez))), 1e-3) << ez;
    }
    EXPECT_GT(compared, 50);
}

// The barrier with the left contact at -0.05 V: the current of the Green's
// functions, conserved along the device, is the Landauer sum of the
// transmission.
TEST_F(NegfResultsRun, BarrierCurrentAtFiftyMillivolts) {
    const auto r = run_shared(example("negf_barrier_1d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto iv = table(negf() / "IV_characteristics1D_NEGF.dat");
    ASSERT_EQ(iv.size(), 1u);
    ASSERT_EQ(iv[0].size(), 3u);
    EXPECT_EQ(iv[0][0], -0.05);
    EXPECT_NEAR(iv[0][1], 1.41814e5, 1e-3 * 1.41814e5);
    EXPECT_EQ(iv[0][2], -0.05);
    const auto landauer = table(ran_in / "output" / "test_debug" / "current_transmission_ind000.dat", 1);
    ASSERT_EQ(landauer.size(), 1u);
    EXPECT_EQ(landauer[0].at(0), 0.05);
    EXPECT_NEAR(1e16 * landauer[0].at(1), iv[0][1], 1e-6 * iv[0][1]); // six digits of each file
    EXPECT_NEAR(last_value(r.out, " The maximum current difference is "), 0.0, 1e-9);

    // The Tsu-Esaki current of the chain's transmission under the linear
    // drop, on a fine grid of longitudinal energies (1.41892e5 A/cm^2): the
    // cubic grids of the run give 0.055 % less.
    const int n = 30;
    const double t = h2b2m / 0.067, drop = 0.05;
    std::vector<double> u(n);
    for (int z = 1; z <= n; ++z)
        u[static_cast<std::size_t>(z - 1)] = (z >= 6 && z <= 25 ? 0.2 : 0.0) + drop * (n - z) / (n - 1.0);
    double supply_sum = 0.0;
    const int steps = 20000;
    const double de = 1.0 / steps;
    for (int k = 0; k < steps; ++k) {
        const double ez = (k + 0.5) * de;
        const double supply = std::log((1.0 + std::exp((drop - ez) / kt)) / (1.0 + std::exp(-ez / kt)));
        supply_sum += chain_transmission(ez, t, u, u.front(), u.back()) * supply * de;
    }
    const double q = 1.602176634e-19, hbar = 1.054571817e-34, m0 = 9.1093837015e-31;
    const double tsu_esaki =
        q * 0.067 * m0 * kt * q / (2.0 * M_PI * M_PI * hbar * hbar * hbar) * supply_sum * q * 1e-4;
    EXPECT_NEAR(tsu_esaki, 1.41892e5, 1.0);
    EXPECT_NEAR(iv[0][1] / tsu_esaki, 1.0 - 0.00055, 1e-4);
    EXPECT_NEAR(last_value(r.out, " The averaged current for applied bias of V =     -0.050000000 [V] is: "),
                1e16 * landauer[0].at(1), 1e-5 * iv[0][1]);
}

// The dissipated power of the barrier at -0.05 V, as shipped and with its
// profile lowered by 0.1 eV, so that the band minimum lies below the zero of
// the energies: at every inner point the trapezoid sum over the total
// energies of the written energy-resolved current times the energy above
// the band minimum, taken at the lower end of each interval; the mean of
// the points in the averaged file and in the run's line. The band minimum
// is that of the written band edge. The six digits of the energy-resolved
// current hold the sum to 5e-6 of itself (to 3e-7 and 5e-8 here); an energy
// measured from the lowest total energy (1e-5 eV above the band minimum)
// moves it by 9e-5 and 5e-5.
TEST_F(NegfResultsRun, DissipatedPowerIsTheEnergyWeightedCurrent) {
    for (const bool lowered : {false, true}) {
        SCOPED_TRACE(lowered ? "the profile lowered by 0.1 eV" : "as shipped");
        std::string input = example("negf_barrier_1d.in");
        if (lowered)
            for (const auto& [from, to] : {std::pair{"potential_height = 0d0    start_point = 1 ",
                                                     "potential_height = -0.1d0 start_point = 1 "},
                                           std::pair{"potential_height = 0.2d0  start_point = 6 ",
                                                     "potential_height = 0.1d0  start_point = 6 "},
                                           std::pair{"potential_height = 0d0    start_point = 26",
                                                     "potential_height = -0.1d0 start_point = 26"}})
                input = replaced(input, from, to);
        const auto r = lowered ? run(input) : run_shared(input);
        ASSERT_EQ(r.status, 0) << r.out << r.err;

        double lowest_edge = std::numeric_limits<double>::infinity();
        for (const auto& row : table(negf() / "conduction_band_edge_ind000.dat", 1))
            lowest_edge = std::min(lowest_edge, row.at(1));
        const auto minima = table(negf() / "convergence" / "minimum_conduction_band_edge_ind000.dat", 1);
        ASSERT_FALSE(minima.empty());
        const double min_pot = minima.back().at(1);
        EXPECT_NEAR(min_pot, lowered ? -0.1 : 0.0, 1e-9);
        EXPECT_NEAR(min_pot, lowest_edge, 1e-6);

        const auto e = grid("mapping_E_ind000.dat");
        const auto resolved = table(negf() / "current_energy_resolved_ind000_ij.dat");
        const auto power = table(negf() / "dissipated_power_ind000.dat", 1);
        EXPECT_EQ(lines_of(read_file(negf() / "dissipated_power_ind000.dat"))[0],
                  "position[nm]  DissipatedPower[Watts/cm^2] ");
        ASSERT_EQ(e.size(), 50u);
        ASSERT_EQ(power.size(), 28u);
        ASSERT_EQ(resolved.size(), power.size() * e.size());
        double sum = 0;
        for (std::size_t j = 0; j < power.size(); ++j) {
            const auto at = [&](std::size_t i) -> const std::vector<double>& {
                return resolved[j * e.size() + i];
            };
            double p = 0;
            for (std::size_t i = 0; i < e.size(); ++i) {
                ASSERT_EQ(at(i).size(), 3u);
                EXPECT_EQ(at(i)[0], power[j].at(0)) << j << " " << i;
                EXPECT_NEAR(at(i)[1], e[i], 5e-6 * std::abs(e[i])) << j << " " << i;
                if (i + 1 < e.size())
                    p += (e[i + 1] - e[i]) * (e[i] - min_pot) * (at(i)[2] + at(i + 1)[2]) / 2;
            }
            EXPECT_NEAR(power[j].at(1), p, 1e-5 * p) << power[j].at(0) << " nm";
            sum += p;
        }
        const double mean = sum / static_cast<double>(power.size());
        EXPECT_GT(mean, 1e4);
        const auto averaged = table(negf() / "dissipated_power_averaged_ind000.dat");
        ASSERT_EQ(averaged.size(), 1u);
        ASSERT_EQ(averaged[0].size(), 1u);
        EXPECT_NEAR(averaged[0][0], mean, 1e-5 * mean);
        // The run's line: its label, the value in 16 places and the unit.
        const std::string label = " The (averaged) dissipated power is ", unit = " [Watts/cm^2].";
        std::string line;
        for (const auto& l : lines_of(r.out))
            if (l.rfind(label, 0) == 0) line = l;
        ASSERT_EQ(line.size(), label.size() + 16 + unit.size()) << line;
        EXPECT_TRUE(line.ends_with(unit)) << line;
        EXPECT_NEAR(std::stod(line.substr(label.size(), 16)), mean, 1e-5 * mean) << line;
    }
}

// The resonant-tunnelling diode from 0 to 0.25 V: the current peaks at
// 0.175 V with 2.97e5 A/cm^2 and falls to 1 / 2.23 of it at 0.25 V.
TEST_F(NegfResultsRun, ResonantTunnellingPeak) {
    const auto r = run(example("negf_rtd_1d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto iv = table(negf() / "IV_characteristics1D_NEGF.dat");
    ASSERT_EQ(iv.size(), 11u);
    std::size_t peak = 0;
    for (std::size_t k = 0; k < iv.size(); ++k) {
        EXPECT_NEAR(iv[k].at(0), -0.025 * static_cast<double>(k), 1e-9) << k;
        if (iv[k].at(1) > iv[peak].at(1)) peak = k;
    }
    EXPECT_EQ(peak, 7u);
    EXPECT_NEAR(iv[peak].at(1), 2.97e5, 0.02 * 2.97e5);
    EXPECT_NEAR(iv[peak].at(1) / iv[10].at(1), 2.23, 0.1);
    EXPECT_LT(std::abs(iv[0].at(1)), 1e-4);
}
