// The interband absorption of the 10 nm GaAs well of the example
// qw_absorption_kp_1d.in end to end: the k.p states of the k-parallel grid,
// their files, the absorption edge and step against the two-dimensional
// joint density of states, and a second run that reads the states back.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string example() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_absorption_kp_1d.in");
}

std::vector<std::vector<double>> rows(const std::string& text) {
    std::vector<std::vector<double>> r;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::vector<double> v;
        double x;
        while (l >> x)
            v.push_back(x);
        if (!v.empty()) r.push_back(v);
    }
    return r;
}

std::int32_t int_at(const std::string& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (int b = 3; b >= 0; --b)
        u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
    return static_cast<std::int32_t>(u);
}

// Component c (0-based) at node p (0-based) of state `state` of the first
// record (the zone centre) of a state file of `nodes` nodes: the states one
// after the other, each node's 8 components as real and imaginary part,
// little-endian doubles.
std::complex<double> spinor_amplitude(const std::string& raw, std::size_t nodes, int state, std::size_t p,
                                      std::size_t c) {
    const std::size_t at = 16 * ((std::size_t(state - 1) * nodes + p) * 8 + c);
    double part[2];
    for (std::size_t k = 0; k < 2; ++k) {
        std::uint64_t u = 0;
        for (int b = 7; b >= 0; --b)
            u = (u << 8) | static_cast<unsigned char>(raw.at(at + 8 * k + std::size_t(b)));
        part[k] = std::bit_cast<double>(u);
    }
    return {part[0], part[1]};
}

class OpticsAbsorptionRun : public sq3_run_fixture {
  protected:
    OpticsAbsorptionRun() : sq3_run_fixture("e2e_optics_absorption_") {}
    std::string optics(const std::string& name) { return read_file(ran_in / "output" / "optics" / name); }
};

// One run computes the states and the spectrum, the second reads the
// states back and must give the same spectrum. The first is the shared run
// of the example; the second runs on a copy of its results.
TEST_F(OpticsAbsorptionRun, WellAbsorptionAndReadBack) {
    const auto r = run_shared(example());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " CalculateOptics: Done optics.\n")) << r.out;

    const std::string absorption = optics("absorption.dat");
    EXPECT_EQ(absorption.substr(0, absorption.find('\n')),
              " energy[eV]  absorption[1/m] absorptionNoSmoothing[1/m]");
    const auto a = rows(absorption);
    ASSERT_EQ(a.size(), 201u);
    double a_max = 0.0;
    for (const auto& v : a) {
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v[1], v[2]); // no smoothing
        a_max = std::max(a_max, v[1]);
    }

    // The lowest zone-centre transition, e1 - hh1 (E_g(300 K) 1.424 eV plus
    // the 8-band confinement energies: 1.4624 eV), is the edge: nothing
    // below it, absorption within two photon steps above it.
    const auto t = rows(optics("matrix_elements_interband.dat"));
    ASSERT_FALSE(t.empty());
    double edge = 1e9;
    for (const auto& v : t)
        edge = std::min(edge, v[2]);
    EXPECT_NEAR(edge, 1.4624, 0.010);
    const double step = 0.001;
    for (const auto& v : a) {
        if (v[0] < edge - 1e-9) {
            EXPECT_LT(v[1], 1e-6 * a_max) << v[0];
        }
        if (v[0] > edge + 2 * step) {
            EXPECT_GT(v[1], 0.0) << v[0];
        }
    }
    const auto alpha_at = [&](double E) {
        for (const auto& v : a)
            if (std::abs(v[0] - E) < 0.5 * step) return v[1];
        return -1.0;
    };
    // 20 meV above the edge a 50 nm device absorbs 0.1-3 %.
    const double l = 50e-9;
    const double above = alpha_at(std::round((edge + 0.020) / step) * step) * l;
    EXPECT_GT(above, 1e-3);
    EXPECT_LT(above, 3e-2);
    // The heavy-hole step below the light-hole edge (1.477 eV) against the
    // 2D joint density of states with the Kane element: alpha L =
    // e^2 (m_r/m0) E_P / (4 n_r c eps0 hbar^2 omega), m_r of m_e = 0.067 and
    // the in-plane heavy-hole mass 1/(gamma1 + gamma2) = 0.111 (GaAs), E_P
    // and n_r the run's cluster means; within 20 %.
    const double e = 1.602176634e-19, hbar = 1.054571817e-34, c = 2.99792458e8, eps0 = 8.8541878128e-12;
    const double m_r = 0.067 * 0.111 / (0.067 + 0.111), E_P = 26.952 * e, n_r = std::sqrt(12.2218);
    const double E = 1.475, omega = E * e / hbar;
    const double expected = e * e * m_r * E_P / (4 * n_r * c * eps0 * hbar * hbar * omega);
    EXPECT_NEAR(alpha_at(E) * l, expected, 0.2 * expected);

    // The state files: the 8x8 model in line 3 of the eigenvalue file, the
    // k-point table of the 105 points of thread 0 in order, and spinor files
    // of N records of 128 x 41 x M bytes.
    std::istringstream el(optics("optics_out_eigenvalues_el1D.txt"));
    std::string line;
    for (int i = 1; i <= 3; ++i)
        std::getline(el, line);
    EXPECT_EQ(line, " 8x8");
    const int N = 105;
    const std::string table = optics("k_parallel_threads_table.raw");
    ASSERT_EQ(table.size(), 20u + 8u * N);
    EXPECT_EQ(int_at(table, 0), 4);
    EXPECT_EQ(int_at(table, 4), N);
    EXPECT_EQ(int_at(table, 8), 4);
    EXPECT_EQ(int_at(table, 12), 8 * N);
    for (int k = 1; k <= N; ++k) {
        EXPECT_EQ(int_at(table, 16 + 8 * static_cast<std::size_t>(k - 1)), 0);
        EXPECT_EQ(int_at(table, 20 + 8 * static_cast<std::size_t>(k - 1)), k);
    }
    EXPECT_EQ(fs::file_size(ran_in / "output/optics/optics_out_spinor_el1D_thread_id000.raw"),
              128u * 41 * 2 * N);
    EXPECT_EQ(fs::file_size(ran_in / "output/optics/optics_out_spinor_hl1D_thread_id000.raw"),
              128u * 41 * 12 * N);
    // The spin vector of the lowest electron state at the zone centre (the
    // middle of the k-plane field) is that of the run's own state 1, whatever
    // basis of its Kramers pair the solver chose: from its conduction-band
    // components u and d in the first record, p = sum conj(u) d over the
    // nodes, S = (2 Re p, -2 Im p, sum |u|^2 - |d|^2).
    {
        const std::string raw = optics("optics_out_spinor_el1D_thread_id000.raw");
        std::complex<double> p{};
        double sz = 0.0;
        for (std::size_t node = 0; node < 41; ++node) {
            const auto u = spinor_amplitude(raw, 41, 1, node, 0), d = spinor_amplitude(raw, 41, 1, node, 1);
            p += std::conj(u) * d;
            sz += std::norm(u) - std::norm(d);
        }
        std::vector<std::vector<double>> spin;
        std::istringstream in(optics("kp_optics_el_composition.dat"));
        for (double sx, sy, s3; in >> sx >> sy >> s3;)
            spin.push_back({sx, sy, s3});
        const auto side = std::size_t(std::lround(std::sqrt(double(spin.size()))));
        ASSERT_EQ(side * side, spin.size());
        ASSERT_EQ(side % 2, 1u);
        const auto& centre = spin[side * (side / 2) + side / 2];
        const double expected[3] = {2 * p.real(), -2 * p.imag(), sz};
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(centre[k], expected[k], 1e-5 * std::abs(expected[2]) + 1e-6) << k;
    }

    // The spin spectra: linearly polarised light excites as many electrons
    // of either spin in the symmetric well (its spin pairs are degenerate,
    // and the cells of each star of the k-parallel grid hold the images of
    // the states of its k point).
    const std::string pol = optics("polarization.dat");
    EXPECT_EQ(pol.substr(0, pol.find('\n')),
              "energy[eV]     EL_UP          EL_DOWN               HL_UP          "
              "HL_DOWN               P_EL           P_HL");
    const auto p = rows(pol);
    EXPECT_GT(p.size(), 100u);
    for (const auto& v : p) {
        ASSERT_EQ(v.size(), 7u);
        EXPECT_NEAR(v[5], 0.0, 1e-6) << v[0];
    }
    // The well's fourfold axis: the in-plane tensor is isotropic, chi_yy =
    // chi_zz and chi_yz = 0 (imaginary parts, columns 5, 7 and 13).
    const auto chi = rows(optics("susceptibility_tensor.dat"));
    ASSERT_EQ(chi.size(), 201u);
    double chi_max = 0.0;
    for (const auto& v : chi)
        chi_max = std::max(chi_max, std::abs(v[4]));
    EXPECT_GT(chi_max, 0.0);
    for (const auto& v : chi) {
        EXPECT_NEAR(v[4], v[6], 1e-9 * chi_max) << v[0];
        EXPECT_NEAR(v[12], 0.0, 1e-9 * chi_max) << v[0];
    }

    fs::copy(ran_in / "output", dir / "output", fs::copy_options::recursive);
    const auto back =
        run(test_support::replaced(example(), " calculate-optics        = yes\n",
                                   " calculate-optics        = yes\n read-in-k-points = yes\n"));
    ASSERT_EQ(back.status, 0) << back.out;
    EXPECT_TRUE(contains(back.out, " Reading in k.p eigenstates.\n")) << back.out;
    EXPECT_FALSE(contains(back.out, "Calculate k.p eigenstates for k_parallel =     105")) << back.out;
    EXPECT_EQ(optics("absorption.dat"), absorption);
}

// Absorption inside the conduction band up to 0.80 eV on the smallest
// grid: the zone-centre dipole table includes the diagonal pairs, and the
// e1 pair's dipole with the e2 pair, |<1|z|3>|^2 + |<1|z|4>|^2, is the
// single-band z12^2 = 609.5 A^2 of the well within 6 %. Closing the
// cluster 5 nm into the barriers costs the single-band value only 0.3 %
// (607.7 A^2); the 8-band states are tighter: the energy-dependent mass of
// the Kane model alone gives 595.3 A^2 on this cluster, the 8-band states
// 575.6 A^2 on these 0.5 nm cells and 578.1 A^2 on 0.25 nm cells (second
// order: about 579 A^2, 5.0 % below, in the limit). The e1 states sit at
// the well's centre, 250 A: |<1|z|1>|^2 = 250^2 A^2.
TEST_F(OpticsAbsorptionRun, IntraConductionBandDipoles) {
    std::string input = example();
    input = test_support::replaced(input, "interband-only", "intra-cb-only");
    input = test_support::replaced(input, "e-max-state = 0.70d0", "e-max-state = 0.80d0");
    input = test_support::replaced(input, "e-min-photon = 1.40d0  e-max-photon = 1.60d0",
                                   "e-min-photon = 0.01d0  e-max-photon = 0.21d0");
    for (int i = 0; i < 2; ++i)
        input = test_support::replaced(input, " num-kp-parallel                      = 729",
                                       " num-kp-parallel                      = 9");
    const auto r = run(input);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string z = optics("matrix_elements_el_z.dat");
    EXPECT_EQ(z.substr(0, z.find('\n')), " n      m      <n|z|m>^2      energy[eV]");
    EXPECT_EQ(optics("matrix_elements_el_p.dat").substr(0, 40), " n      m      <n|p|m>^2      energy[eV]");
    double dipole = 0.0;
    bool diagonal = false;
    for (const auto& v : rows(z)) {
        ASSERT_EQ(v.size(), 4u);
        if (v[0] == v[1]) {
            diagonal = true;
            EXPECT_EQ(v[3], 0.0);
        }
        if (v[1] == 1 && (v[0] == 3 || v[0] == 4)) dipole += v[2];
        if (v[0] == 1 && v[1] == 1) {
            EXPECT_NEAR(std::sqrt(v[2]), 250.0, 1e-3);
        }
    }
    EXPECT_TRUE(diagonal);
    EXPECT_NEAR(dipole, 609.5, 0.06 * 609.5);
    // Every pair prints the squared dipole of the run's own zone-centre
    // states, whatever basis of their Kramers pairs the solver chose: the
    // first record of the electrons' state file holds their spinors on the
    // 41 nodes of the cluster (15 to 35 nm, 5 Angstrom apart, equal box
    // lengths), states outer, nodes, then the 8 components as real and
    // imaginary parts.
    const std::string raw = optics("optics_out_spinor_el1D_thread_id000.raw");
    const std::size_t nodes = 41;
    int states = 0;
    for (const auto& v : rows(z))
        states += v[0] == v[1] ? 1 : 0;
    ASSERT_GT(states, 2);
    const std::size_t record = 128 * nodes * std::size_t(states);
    ASSERT_EQ(raw.size() % record, 0u) << raw.size();
    const auto amplitude = [&](int state, std::size_t p, std::size_t c) {
        return spinor_amplitude(raw, nodes, state, p, c);
    };
    int pairs = 0;
    for (const auto& v : rows(z)) {
        const int n = int(v[0]), m = int(v[1]);
        std::complex<double> sum{};
        for (std::size_t p = 0; p < nodes; ++p)
            for (std::size_t c = 0; c < 8; ++c)
                sum += std::conj(amplitude(n, p, c)) * (150.0 + 5.0 * double(p)) * amplitude(m, p, c) * 5.0;
        EXPECT_NEAR(v[2], std::norm(sum), 1e-9 * std::max(1.0, v[2])) << n << " " << m;
        ++pairs;
    }
    EXPECT_EQ(pairs, states * (states + 1) / 2);
    EXPECT_FALSE(fs::exists(dir / "output" / "optics" / "matrix_elements_interband.dat"));
    EXPECT_TRUE(fs::exists(dir / "output" / "optics" / "k0_el_wavefunctions_squared_shift.dat"));
    EXPECT_FALSE(fs::exists(dir / "output" / "optics" / "k0_hl_wavefunctions_squared_shift.dat"));
}

// A periodic direction is refused before any optics state is solved.
TEST_F(OpticsAbsorptionRun, PeriodicBoundaryStops) {
    std::string input = example();
    for (int i = 0; i < 2; ++i)
        input = test_support::replaced(input, " boundary-condition-100               = Dirichlet",
                                       " boundary-condition-100               = periodic");
    for (int i = 0; i < 2; ++i)
        input = test_support::replaced(input, " num-kp-parallel                      = 729",
                                       " num-kp-parallel                      = 9");
    const auto r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(
        r.err, "STOP Error optics_update_kp1D: Only Dirichlet boundary conditions supported so far,"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "Solve k.p Hamiltonian once")) << r.out;
}

const std::string densities_block =
    "$output-densities\n destination-directory = densities/\n electrons = yes\n"
    " holes = yes\n subband-density = yes\n$end_output-densities\n";

// The subband densities of a carrier's `states` k.p states in the output
// folder `out`: every state in the integrated table and in the column file,
// their sum at every node the quantum part of the carrier's density, their
// integrated values its integral; `largest` the largest of that density.
void check_subband_densities(const fs::path& out, const std::string& carrier, std::size_t states,
                             double& largest) {
    SCOPED_TRACE(carrier);
    const fs::path d = out / "densities";
    const auto integrated = rows(read_file(d / ("subband1D_" + carrier + "8x8kp_qc001_integrated.dat")));
    ASSERT_EQ(integrated.size(), states);
    const auto each = rows(read_file(d / ("subband1D_" + carrier + "8x8kp_qc001.dat")));
    const auto total = rows(read_file(d / ("density1D" + carrier + ".dat")));
    ASSERT_EQ(each.size(), total.size());
    ASSERT_FALSE(total.empty());
    // Every state is in the column file; column 2 of the density is its
    // quantum part (1e18 / cm^3).
    ASSERT_EQ(each.front().size(), states + 1);
    largest = 0.0;
    double integral = 0.0;
    for (std::size_t k = 0; k < total.size(); ++k) {
        largest = std::max(largest, std::abs(total[k][2]));
        if (k > 0) integral += 0.5 * (total[k][2] + total[k - 1][2]) * (total[k][0] - total[k - 1][0]);
    }
    for (std::size_t k = 0; k < total.size(); ++k) {
        ASSERT_NEAR(each[k][0], total[k][0], 1e-9);
        double sum = 0.0;
        for (std::size_t n = 1; n < each[k].size(); ++n)
            sum += each[k][n];
        EXPECT_NEAR(sum, total[k][2], 1e-5 * largest) << each[k][0];
    }
    double sum = 0.0;
    for (const auto& v : integrated)
        sum += v[1];
    // 1e18 / cm^3 times nm: 1e11 / cm^2.
    EXPECT_NEAR(sum, integral * 1e11, 1e-4 * std::abs(integral) * 1e11);
}

// The subband densities of 8-band electrons and holes, whose counts of
// states differ: the full-band background of a state takes it from both
// carriers, and a carrier without that state adds none. Before, every such
// run stopped after its densities with "Error kp_dens: MaxEv > num_ev."
// (exit 1). The 8-band well (four electron and six hole states): the states'
// densities add up at every node to the quantum density the run writes, and
// their integrated table to its integral.
TEST_F(OpticsAbsorptionRun, SubbandDensitiesOfEightBandElectronsAndHoles) {
    const auto r = run(read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_kp_1d.in") +
                       densities_block);
    ASSERT_EQ(r.status, 0) << r.err;
    double largest = 0.0;
    check_subband_densities(dir / "output", "el", 4, largest);
    EXPECT_GT(largest, 1e-15);
    check_subband_densities(dir / "output", "hl", 6, largest);
    EXPECT_GT(largest, 1e-17);
}

// The densities of an optics run are those of the states the quantum model
// solved on all its k-parallel points, as the run without the optics writes
// them, and the spectrum does not depend on them. Before, the model kept the
// spinors of one k-parallel point when the optics was on, and every quantum
// density of such a run came out 0: written as 0 after the eigenstates
// (flow-scheme 3), and left out of the Schroedinger-Poisson iteration before
// the optics (flow-scheme 2), whose potential then held the donors' electrons
// in the classical part alone. The absorption well on 49 k-parallel points
// with the states of both carriers in the column files: in its own window
// the optics solves 2 electron and 12 hole states, the model 2 of each. The
// second row is the well doped with 1e18 cm^-3 donors and solved
// self-consistently, the optics window moved with its bands: 4 electron and
// 30 hole states in it, its lowest 8 meV above its lower end (26 before, on
// the potential without the quantum density).
TEST_F(OpticsAbsorptionRun, DensitiesOfTheModelStatesBesideTheOptics) {
    struct row {
        const char* name;
        bool self_consistent;
        const char* hole_states; // the optics' count of hole states
    };
    const row rows_of_runs[] = {
        {"eigenstates", false, "   12 hole     eigenvalues within energy interval"},
        {"Schroedinger-Poisson", true, "   30 hole     eigenvalues within energy interval"}};
    for (const auto& c : rows_of_runs) {
        SCOPED_TRACE(c.name);
        std::string input = example();
        for (int i = 0; i < 2; ++i)
            input = test_support::replaced(input, " num-kp-parallel                      = 729",
                                           " num-kp-parallel                      = 49");
        input = test_support::replaced(input, " destination-directory = kp/\n",
                                       " destination-directory = kp/\n cb-num-ev-min = 1  cb-num-ev-max = 2\n"
                                       " vb-num-ev-min = 1  vb-num-ev-max = 2\n");
        if (c.self_consistent) {
            input = test_support::replaced(input, " flow-scheme        = 3", " flow-scheme        = 2");
            input = test_support::replaced(input, " zero-potential            = yes\n", "");
            input = test_support::replaced(input, "e-min-state = -0.95d0  e-max-state = 0.70d0",
                                           "e-min-state = -1.75d0  e-max-state = 0.10d0");
            input +=
                "$doping-function\n doping-function-number = 1  impurity-number = 1"
                "  doping-concentration = 1d0  only-region = 20d0 30d0\n$end_doping-function\n"
                "$impurity-parameters\n impurity-number = 1  impurity-name = donor  impurity-type = n-type\n"
                " number-of-energy-levels = 1  energy-levels-relative = -1d0"
                "  degeneracy-of-energy-levels = 2\n$end_impurity-parameters\n";
        }
        const std::string without_optics =
            test_support::replaced(input, " calculate-optics        = yes", " calculate-optics        = no");

        // The run without the optics: the reference densities.
        fs::remove_all(dir / "output");
        const auto ref = run(without_optics + densities_block);
        ASSERT_EQ(ref.status, 0) << ref.err;
        const fs::path d = dir / "output" / "densities";
        std::vector<std::vector<double>> reference[4];
        const char* files[4] = {"density1Del.dat", "density1Dhl.dat",
                                "subband1D_el8x8kp_qc001_integrated.dat",
                                "subband1D_hl8x8kp_qc001_integrated.dat"};
        for (int f = 0; f < 4; ++f)
            reference[f] = rows(read_file(d / files[f]));

        std::string spectrum[2];
        for (int with = 0; with < 2; ++with) {
            SCOPED_TRACE(with ? "with densities" : "without");
            fs::remove_all(dir / "output");
            const auto o = run(input + (with ? densities_block : ""));
            ASSERT_EQ(o.status, 0) << o.err;
            EXPECT_TRUE(contains(o.out, c.hole_states)) << o.out;
            spectrum[with] = read_file(dir / "output" / "optics" / "absorption.dat");
            EXPECT_EQ(fs::exists(d / "subband1D_hl8x8kp_qc001.dat"), with == 1);
            if (!with) continue;
            double largest = 0.0;
            for (const char* carrier : {"el", "hl"})
                check_subband_densities(dir / "output", carrier, 2, largest);
            // Every column of the densities and of the integrated tables as
            // without the optics, to their printed digits.
            for (int f = 0; f < 4; ++f) {
                SCOPED_TRACE(files[f]);
                const auto got = rows(read_file(d / files[f]));
                ASSERT_EQ(got.size(), reference[f].size());
                for (std::size_t col = 1; col < reference[f].front().size(); ++col) {
                    double scale = 0.0;
                    for (const auto& v : reference[f])
                        scale = std::max(scale, std::abs(v.at(col)));
                    // The quantum parts and the states' densities are
                    // carried by the states; none of them is 0.
                    if (f >= 2 || col == 2) {
                        EXPECT_GT(scale, 0.0) << col;
                    }
                    double worst = 0.0;
                    std::size_t at = 0;
                    for (std::size_t k = 0; k < got.size(); ++k)
                        if (std::abs(got[k].at(col) - reference[f][k].at(col)) > worst) {
                            worst = std::abs(got[k].at(col) - reference[f][k].at(col));
                            at = k;
                        }
                    EXPECT_LE(worst, 1e-5 * scale)
                        << "column " << col << ", row " << at << ": " << got[at].at(col) << " against "
                        << reference[f][at].at(col);
                }
            }
        }
        ASSERT_FALSE(spectrum[0].empty());
        EXPECT_EQ(spectrum[0], spectrum[1]);
    }
}

} // namespace
