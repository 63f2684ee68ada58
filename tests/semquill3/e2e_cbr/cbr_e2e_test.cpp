// Runs the built program on the two CBR examples: the section is read and
// checked at the set-up, the CBR flow schemes allocate the arrays of the
// step, prepare the states (closed device, lead modes, projections, the CBR
// data file, or its restore) and compute the transmission, checked against
// the closed forms of a barrier, a double barrier and a hard-wall channel;
// the same input without the section runs through with CBR off.
#include "sq3_cbr_channel.hpp"
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::replaced;

namespace {

const std::string field = "$electric-field\n electric-field-on = yes\n electric-field-strength = 0d0\n"
                          " electric-field-direction = 1 0 0\n$end_electric-field\n";

class CbrRun : public sq3_run_fixture {
  protected:
    CbrRun() : sq3_run_fixture("e2e_cbr_") {}

    static std::string example(const std::string& name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
    static std::string scheme(const std::string& input, int flow_scheme) {
        return replaced(input, "flow-scheme        = 10",
                        "flow-scheme        = " + std::to_string(flow_scheme));
    }
    // The run prepared the CBR states of the step and computed the transmission.
    static void ran_the_transport(const test_support::run_result& r, bool prepared = true) {
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " main: Calculate CBR")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Warning Set_ChemicalPotential_Leads: No contacts are defined."))
            << r.out;
        EXPECT_EQ(has_line(r.out, "Project eigenfunctions onto lead modes."), prepared) << r.out;
        EXPECT_TRUE(
            has_line(r.out, " CBR: Calculation of transmission coefficient T(E) and LDOS(E) finished."))
            << r.out;
    }
    // Energy and T_01_02 of every line of the transmission file of the step.
    void channel_plateaus() const;
    std::vector<std::pair<double, double>> transmission(const std::string& dim) const {
        const auto l = test_support::lines(
            read_file(dir / "output" / "CBR" / ("transmission" + dim + "_cb_sg001_ind000_CBR.dat")));
        EXPECT_EQ(l.front().substr(0, 24), "energy[eV]       T_01_02");
        std::vector<std::pair<double, double>> t;
        for (std::size_t i = 1; i < l.size(); ++i) {
            const auto v = test_support::numbers_of(l[i]);
            t.emplace_back(v.at(0), v.at(1));
        }
        return t;
    }
};

} // namespace

// The hard-wall channel conducts one more mode above each lead-mode energy:
// on the inner half of each plateau T is 1, 2, 3, below the first mode 0.
// The 200 states kept of the 1640 of the closed device leave T short of the
// mode count, by up to 0.08 % on the third plateau: within 0.1 % of it, a
// bound that a discretization fault misses by far (half boxes at the
// contact nodes of a box-integrated device left the third plateau 2.3 %
// low). In the middle of the plateaus T is 0.9998, 1.9997 and 2.9979 to the
// last of these digits.
void CbrRun::channel_plateaus() const {
    const double ec = 0.62248214286;
    const std::vector<double> modes{12.721e-3, 50.811e-3, 114.059e-3, 202.11e-3};
    const std::vector<double> middle{0.9998, 1.9997, 2.9979};
    const auto t = transmission("2D");
    ASSERT_EQ(t.size(), 251u);
    for (std::size_t p = 0; p + 1 < modes.size(); ++p) {
        const double w = modes[p + 1] - modes[p];
        int points = 0;
        for (const auto& [e, tr] : t)
            if (e - ec >= modes[p] + w / 4 && e - ec <= modes[p + 1] - w / 4) {
                EXPECT_NEAR(tr, p + 1.0, 1e-3 * (p + 1.0)) << e - ec;
                ++points;
            }
        EXPECT_GT(points, 10);
        const auto at_middle = std::min_element(t.begin(), t.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.first - ec - (modes[p] + w / 2)) < std::abs(b.first - ec - (modes[p] + w / 2));
        });
        EXPECT_NEAR(at_middle->second, middle[p], 1e-4) << at_middle->first - ec;
    }
    for (const auto& [e, tr] : t)
        if (e - ec < modes[0]) {
            EXPECT_EQ(tr, 0.0) << e - ec;
        }
}

TEST_F(CbrRun, BarrierExampleReadsAndAllocates) {
    const auto r = run(example("cbr_barrier_1d.in"));
    ran_the_transport(r);
    EXPECT_TRUE(has_line(r.out, " Number of energy steps for CBR: num-energy-steps =    600")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " number of (quantum) grid points in (main) quantum cluster no.  1:      451"));
    EXPECT_TRUE(has_line(r.out, " ==>   Using num-modes-per-lead =     1 for lead #  2.")) << r.out;
    EXPECT_TRUE(fs::is_directory(dir / "output" / "CBR"));
    EXPECT_TRUE(has_line(r.out, " dimension of CBR contact matrix (i.e. reduced matrix): DIM_MAT =      2"));
    EXPECT_TRUE(has_line(r.out, " main: ************ DONE CBR *************")) << r.out;

    // The BenDaniel-Duke barrier: V0 and the masses of the run, a = 5 nm.
    const double v0 = 0.259306, mw = 0.067, mb = 0.0919, a = 50.0, h2b2m = 3.80998212, ec = 0.62248214286;
    const auto closed = [&](double e) {
        const double k = std::sqrt(e * mw / h2b2m), q = std::sqrt(std::abs(v0 - e) * mb / h2b2m);
        const double eta = (q / mb) / (k / mw);
        if (e < v0) return 1 / (1 + std::pow((eta + 1 / eta) / 2, 2) * std::pow(std::sinh(q * a), 2));
        return 1 / (1 + std::pow((eta - 1 / eta) / 2, 2) * std::pow(std::sin(q * a), 2));
    };
    EXPECT_NEAR(closed(0.1), 8.049e-3, 1e-6);
    EXPECT_NEAR(closed(0.2), 5.282e-2, 1e-5);
    EXPECT_NEAR(closed(0.3), 0.3276, 1e-4);
    const auto t = transmission("1D");
    ASSERT_EQ(t.size(), 601u);
    int compared = 0;
    for (const auto& [e, tr] : t) {
        const double de = e - ec;
        if (de <= 0 || de > 0.6 + 1e-9 || std::abs(de - v0) < 1e-9) continue;
        EXPECT_NEAR(tr, closed(de), 1e-3) << de;
        ++compared;
    }
    EXPECT_EQ(compared, 600);
}

// The resonance of a double barrier (3 nm Al(0.3)Ga(0.7)As, 5 nm GaAs, 3 nm
// Al(0.3)Ga(0.7)As) lies at 76.568 meV above the band edge by the transfer
// matrix of the same band offset and masses.
TEST_F(CbrRun, DoubleBarrierResonance) {
    std::string in = example("cbr_barrier_1d.in");
    const auto from = in.find("$domain-coordinates"), to = in.find("$global-parameters");
    in.replace(from, to - from, R"($domain-coordinates
 x-coordinates    = 0d0 51d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates =  0d0 20d0
 region-number = 2  base-geometry = line  region-priority = 1  x-coordinates = 20d0 23d0
 region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 23d0 28d0
 region-number = 4  base-geometry = line  region-priority = 1  x-coordinates = 28d0 31d0
 region-number = 5  base-geometry = line  region-priority = 1  x-coordinates = 31d0 51d0
$end_regions
$grid-specification
 x-grid-lines   = 0d0 20d0 23d0 28d0 31d0 51d0
 x-nodes        = 199  29  49  29  199
 x-grid-factors = 1d0  1d0  1d0  1d0  1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3 5 6
 cluster-number = 2  region-numbers = 2 4
$end_region-cluster
$material
 material-number = 1  material-name = GaAs            cluster-numbers = 1
 material-number = 2  material-name = Al(x)Ga(1-x)As  alloy-function = constant  cluster-numbers = 2
$end_material
$alloy-function
 material-number = 2  function-name = constant  xalloy = 0.3d0
$end_alloy-function
)");
    in = replaced(in, "x-coordinates = 0d0 45d0", "x-coordinates = 0d0 51d0");
    in = replaced(in, "number-of-eigenvalues-per-band = 451", "number-of-eigenvalues-per-band = 511");
    in = replaced(in, "num-eigenvectors-used = 451", "num-eigenvectors-used = 511");
    // 0.1 meV steps from 60 to 90 meV above the band edge.
    in = replaced(in, "E-min                 = 0.622482d0", "E-min                 = 0.682482d0");
    in = replaced(in, "E-max                 = 1.222482d0", "E-max                 = 0.712482d0");
    in = replaced(in, "num-energy-steps      = 600", "num-energy-steps      = 300");
    const auto r = run(in);
    ran_the_transport(r);
    const auto t = transmission("1D");
    ASSERT_EQ(t.size(), 301u);
    const auto peak =
        std::max_element(t.begin(), t.end(), [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_NEAR(peak->first - 0.62248214286, 76.568e-3, 0.5e-3);
    EXPECT_GT(peak->second, 0.99);
}

// The lengths of the records of a file of length-framed records.
std::vector<std::int32_t> record_lengths(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    std::vector<std::int32_t> lengths;
    for (std::int32_t n = 0; f.read(reinterpret_cast<char*>(&n), 4);) {
        lengths.push_back(n);
        f.seekg(n + 4, std::ios::cur);
    }
    return lengths;
}

int count_lines(const std::string& text, const std::string& line) {
    int n = 0;
    for (const auto& l : test_support::lines(text))
        n += l == line ? 1 : 0;
    return n;
}

TEST_F(CbrRun, BarrierStatesAreSavedAndRestored) {
    const std::string in = example("cbr_barrier_1d.in");
    const auto r = run(in);
    ran_the_transport(r);
    for (const char* line :
         {" CBR: effective masses for Schroedinger equation no.  1 (CBR numbering)",
          " Lead  1: effective mass =    67.00000000E-03 [m0]",
          " Special boundary conditions for CBR (Schroedinger equation):",
          " Lead  1: Band edge =   622.48214286E-03 [eV]", " Lead  2: Band edge =   622.48214286E-03 [eV]"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    EXPECT_EQ(count_lines(r.out, "CBR method: Calculating eigenstates..."), 1);
    EXPECT_EQ(count_lines(r.out, "Project eigenfunctions onto lead modes."), 1);
    // The GaAs edge of the run is the band edge of both leads.
    EXPECT_TRUE(contains(r.out, "622.48214286E-03")) << r.out;

    // 451 points, 451 states, one mode per lead.
    const fs::path saved = dir / "output" / "CBR" / "Save_CBR_data1D_000.raw";
    const std::vector<std::int32_t> lengths{1804, 4, 4, 8, 8, 3608, 4, 4, 8, 8, 3608, 4, 4, 4, 8, 16, 3608};
    EXPECT_EQ(record_lengths(saved), lengths);
    const std::string bytes = read_file(saved);
    const auto written = fs::last_write_time(saved);

    const auto again = run(replaced(in, " num-energy-steps      = 600",
                                    " num-energy-steps      = 600\n read-in-CBR-states    = yes"));
    ran_the_transport(again, false);
    EXPECT_FALSE(contains(again.out, "CBR method: Calculating eigenstates...")) << again.out;
    EXPECT_FALSE(contains(again.out, "effective mass =")) << again.out;
    EXPECT_FALSE(contains(again.out, "Project eigenfunctions")) << again.out;
    EXPECT_EQ(read_file(saved), bytes);
    EXPECT_EQ(fs::last_write_time(saved), written);
}

TEST_F(CbrRun, ChannelLeadModesFollowTheChain) {
    const std::string in = example("cbr_channel_2d.in");
    const auto r = run(in);
    ran_the_transport(r);
    channel_plateaus();
    const fs::path cbr = dir / "output" / "CBR";
    const auto energies = [&] {
        const auto l = test_support::lines(read_file(cbr / "ev_1Dmodes_lead001_sg001.dat"));
        EXPECT_EQ(l.front(), "num_ev   eigenvalue[eV]");
        std::vector<double> e;
        for (std::size_t i = 1; i < l.size(); ++i)
            e.push_back(test_support::numbers_of(l[i]).at(1));
        return e;
    };
    const auto e = energies();
    ASSERT_EQ(e.size(), 21u);
    // t = hbar^2 / (2 m h^2) for m = 0.067 and h = 0.5 nm, from the constants of the database.
    const double hbar = 6.62607015e-34 / (2 * std::numbers::pi);
    const double t = hbar * hbar / (2 * 9.1093837015e-31) / 1.602176634e-19 * 1e20 / 0.067 / 25.0;
    EXPECT_NEAR(t, 2.274616, 1e-6);
    const auto chain = [&](int n) { return 2 * t * (1 - std::cos(n * std::numbers::pi / 42)); };
    const double edge = e[0] - chain(1);
    EXPECT_NEAR(edge, 0.622482, 1e-5);
    for (int n = 1; n <= 21; ++n)
        EXPECT_NEAR(e[static_cast<std::size_t>(n - 1)], edge + chain(n), 1e-9) << n;
    EXPECT_NEAR(e[0] - edge, 12.721e-3, 1e-6);
    EXPECT_NEAR(e[2] - edge, 114.059e-3, 1e-6);
    // Unit modes times sqrt(10): every mode column of the squares sums to 10.
    const auto squares = [&] {
        std::vector<std::vector<double>> rows;
        for (const auto& line :
             test_support::lines(read_file(cbr / "1Dmodes_lead001_sg001_psi_squared.dat"))) {
            rows.push_back(test_support::numbers_of(line));
            EXPECT_EQ(rows.back().size(), 22u) << line;
        }
        return rows;
    };
    const auto psi2 = squares();
    ASSERT_EQ(psi2.size(), 41u);
    std::vector<double> sums(21, 0.0);
    for (const auto& v : psi2)
        for (std::size_t k = 0; k < 21 && k + 1 < v.size(); ++k)
            sums[k] += v[k + 1];
    for (double sum : sums)
        EXPECT_NEAR(sum, 10.0, 1e-4);

    // The lead's own quantum region gives the same modes, and so the same
    // plateaus.
    const auto own =
        run(replaced(in, " num-energy-steps      = 250",
                     " num-energy-steps      = 250\n lead-modes-calculation = semquill3-quantum-cluster"));
    ran_the_transport(own);
    channel_plateaus();
    const auto e_own = energies();
    ASSERT_EQ(e_own.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i)
        EXPECT_NEAR(e_own[i], e[i], 1e-8) << i;
    // And the same mode shapes on the contact points.
    const auto psi2_own = squares();
    ASSERT_EQ(psi2_own.size(), psi2.size());
    for (std::size_t c = 0; c < psi2.size(); ++c)
        for (std::size_t k = 0; k < psi2[c].size() && k < psi2_own[c].size(); ++k)
            EXPECT_NEAR(psi2_own[c][k], psi2[c][k], 1e-5) << c << " " << k;
}

// With 25 modes per lead the 36 lowest states of a lead region hold 25
// transverse profiles and the repeats, excited between its two planes, of
// the lowest 11 (from 2t = 4.55 eV above them on). The modes of the lead
// region are the 25 profiles: the plateaus and, at every energy, T of the
// chain's modes (taking the lowest 25 states, T was 0.0025, 0.019 and 0.17
// in the middle of the plateaus).
TEST_F(CbrRun, ChannelLeadRegionModesSkipTheirExcitedRepeats) {
    const std::string in =
        replaced(replaced(example("cbr_channel_2d.in"), "num-modes-per-lead    = 21 21",
                          "num-modes-per-lead    = 25 25"),
                 "number-of-eigenvalues-per-band = 21", "number-of-eigenvalues-per-band = 36");
    const auto chain = run(in);
    ran_the_transport(chain);
    const auto t_chain = transmission("2D");
    const auto own =
        run(replaced(in, " num-energy-steps      = 250",
                     " num-energy-steps      = 250\n lead-modes-calculation = semquill3-quantum-cluster"));
    ran_the_transport(own);
    channel_plateaus();
    const auto t_own = transmission("2D");
    ASSERT_EQ(t_own.size(), t_chain.size());
    for (std::size_t i = 0; i < t_own.size(); ++i)
        EXPECT_NEAR(t_own[i].second, t_chain[i].second, 1e-8) << t_own[i].first;
}

TEST_F(CbrRun, EveryCbrFlowSchemeOfTheLinePreparesTheStates) {
    const std::string in = example("cbr_barrier_1d.in");
    for (int fs : {12, 20, 21, 700}) {
        SCOPED_TRACE(fs);
        const auto r = run(scheme(in, fs) + (fs == 20 || fs == 21 ? field : ""));
        ran_the_transport(r);
        if (fs >= 20 && fs <= 21) {
            EXPECT_TRUE(has_line(r.out, " Special boundary conditions for CBR (Schroedinger equation):"))
                << r.out;
        }
    }
    const auto two = run(scheme(in, 2));
    EXPECT_EQ(two.status, 1);
    EXPECT_TRUE(
        contains(two.err, "STOP CBR not implemented for flow-scheme = 2. Try flow-scheme = 10 instead."));
}

TEST_F(CbrRun, ChannelExampleChecksItsLeads) {
    const auto r = run(example("cbr_channel_2d.in"));
    ran_the_transport(r);
    for (const char* line :
         {" lead no.   1: minimum and maximum grid points along x direction:      2,      3",
          "       device: minimum and maximum grid points along x direction:      4,     43",
          " lead no.   1 is left  of 'device'.", " lead no.   2 is right  of 'device'.",
          " ==>   Using num-modes-per-lead =    21 for lead #  2."})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

// Flow-scheme 21 with a field of zero: the banded box-integration solver of
// the short channel and the finite differences of the shipped channel, whose
// main region takes its boundary conditions from the contact map of the CBR
// set-up, both reach the transport, the shipped channel with the plateaus of
// flow-scheme 10, its states solved once. Restored states bring the contact
// map, so the eigenstates that follow the restore run too.
TEST_F(CbrRun, TwoDimensionalFieldSchemePreparesTheStates) {
    const auto r = run(scheme(test_support::short_cbr_channel(), 21) + field);
    ran_the_transport(r);
    const std::string shipped = scheme(example("cbr_channel_2d.in"), 21) + field;
    const auto fd = run(shipped);
    ran_the_transport(fd);
    channel_plateaus();
    EXPECT_EQ(count_lines(fd.out, "CBR method: Calculating eigenstates..."), 1);
    fs::remove(dir / "output" / "CBR" / "transmission2D_cb_sg001_ind000_CBR.dat");
    const auto again = run(replaced(shipped, " num-energy-steps      = 250",
                                    " num-energy-steps      = 250\n read-in-CBR-states    = yes"));
    ran_the_transport(again, false);
    channel_plateaus();
}

TEST_F(CbrRun, WrongFlagStopsTheSetUp) {
    const auto r = run(
        replaced(example("cbr_barrier_1d.in"), "calculate-CBR         = yes", "calculate-CBR         = Yes"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " **************** ERROR ***************************")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Input for this flag should be either 'yes' or 'no'.")) << r.out;
    EXPECT_TRUE(has_line(r.out, " specifier: calculate-CBR" + std::string(76, ' '))) << r.out;
    EXPECT_FALSE(contains(r.out, "main: flow-scheme =")) << r.out;
}

TEST_F(CbrRun, WithoutTheSectionTheTransportStaysOff) {
    std::string in = example("cbr_barrier_1d.in");
    in.erase(in.find("$CBR-current"));
    const auto r = run(in);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " main: Transmission via CBR")) << r.out;
    EXPECT_FALSE(contains(r.out, "main: Calculate CBR")) << r.out;
    EXPECT_FALSE(fs::exists(dir / "output" / "CBR"));
}

// The flat GaAs layer with both leads at 0 eV: inside, the density is the
// nondegenerate bulk value N_c exp(-E_c / kT), N_c = 2 (m kT / (2 pi
// hbar^2))^(3/2), within 3% (the adaptive grid's sum over the band-edge
// singularity gives -1.8%); the two end points, half boxes, hold twice that,
// each lead half of it; the quasi-Fermi level is 0 eV at every point. The
// CBR step writes the DOS and densities only; the output step adds the LDOS
// of each lead, of all leads and at the boundaries.
TEST_F(CbrRun, DensityOfAFlatLayer) {
    const auto r = run(example("cbr_density_1d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Adaptive energy grid: Emin =   622.48214286E-03 [eV]")) << r.out;
    EXPECT_TRUE(contains(r.out, "                       Emax =   937.906")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Setting new (electron and hole) quasi-Fermi levels...")) << r.out;

    constexpr double kb = 1.380649e-23, q = 1.602176634e-19, m0 = 9.1093837015e-31, hbar = 1.054571817e-34,
                     t = 300.0, ec = 0.62248214286;
    const double nc = 2 * std::pow(0.067 * m0 * kb * t / (2 * std::numbers::pi * hbar * hbar), 1.5);
    EXPECT_NEAR(nc * 1e-6, 4.352e17, 0.001e17);
    const double bulk = nc * std::exp(-ec * q / (kb * t)) * 1e-6 / 1e18; // 1e18 cm^-3
    EXPECT_NEAR(bulk, 1.519e-11, 0.001e-11);

    const fs::path cbr = dir / "output" / "CBR";
    const auto column = [&](const std::string& name) {
        const auto l = test_support::lines(read_file(cbr / name));
        EXPECT_EQ(l.front(), " position[nm]   density[1e18/cm3]") << name;
        std::vector<double> v;
        for (std::size_t i = 1; i < l.size(); ++i)
            v.push_back(test_support::numbers_of(l[i]).at(1));
        return v;
    };
    const auto total = column("density1D_sg001_ind000.dat");
    const auto lead1 = column("density1D_sg001_Lead01_ind000.dat");
    const auto lead2 = column("density1D_sg001_Lead02_ind000.dat");
    ASSERT_EQ(total.size(), 301u);
    for (std::size_t i = 1; i + 1 < total.size(); ++i)
        EXPECT_NEAR(total[i], bulk, 0.03 * bulk) << i;
    EXPECT_NEAR(total.front(), 2 * total[1], 1e-3 * total[1]);
    EXPECT_NEAR(total.back(), 2 * total[1], 1e-3 * total[1]);
    for (std::size_t i = 0; i < total.size(); ++i) {
        EXPECT_NEAR(lead1[i], total[i] / 2, 1e-3 * total[i]) << i;
        EXPECT_NEAR(lead2[i], total[i] / 2, 1e-3 * total[i]) << i;
    }
    const auto fermi = test_support::lines(read_file(cbr / "_FermiLevel_el_CBR_ind000.dat"));
    ASSERT_EQ(fermi.size(), 301u);
    for (const auto& l : fermi)
        EXPECT_EQ(test_support::numbers_of(l).at(1), 0.0) << l;

    for (const char* name :
         {"LocalDOS1D_sg001_Lead01.dat", "LocalDOS1D_sg001_Lead02.dat", "LocalDOS1D_sg001.dat",
          "LocalDOS_at_boundaries1D_sg001.dat", "DOS1D_sg001.dat", "DOS1D_sg001_ind000.dat",
          "EnergyResolvedDensity1D_sg001.dat", "_FermiLevel_el_CBR.dat"})
        EXPECT_TRUE(fs::exists(cbr / name)) << name;
    for (const char* name :
         {"LocalDOS1D_sg001_ind000.dat", "LocalDOS1D_sg001_Lead01_ind000.dat",
          "LocalDOS_at_boundaries1D_sg001_ind000.dat", "EnergyResolvedDensity1D_sg001_ind000.dat"})
        EXPECT_FALSE(fs::exists(cbr / name)) << name;
    // 500 energies: the two leads share their band edge and each adds its
    // cluster, so the 20 cluster energies, from E - 0.05 meV to E + 15.42
    // meV, appear twice; every other energy once, ascending. The density
    // above and the LDOS integral below are those of the distinct energies.
    const auto grid = test_support::lines(read_file(cbr / "EnergyGrid.dat"));
    ASSERT_EQ(grid.size(), 501u);
    EXPECT_NEAR(test_support::numbers_of(grid[1]).at(1), ec - 5e-5, 1e-11);
    int twice = 0;
    for (std::size_t i = 2; i < grid.size(); ++i) {
        const double below = test_support::numbers_of(grid[i - 1]).at(1),
                     here = test_support::numbers_of(grid[i]).at(1);
        if (grid[i].substr(8) == grid[i - 1].substr(8)) {
            ++twice;
            EXPECT_LT(here, ec + 15.5e-3) << grid[i];
        } else {
            EXPECT_LT(below, here) << grid[i];
        }
    }
    EXPECT_EQ(twice, 20);
    const auto dos = test_support::lines(read_file(cbr / "DOS1D_sg001.dat"));
    ASSERT_EQ(dos.size(), 501u);
    EXPECT_EQ(dos.front(), "  energy[eV]  Lead001  Lead002  SumOfAllLeads");
    // Per point an empty line and the integrals of lead 1, lead 2 and all leads.
    EXPECT_TRUE(
        has_line(r.out, " All leads:     Integral LDOS(   301,E) dE =      0.944 [nm^-1] (including spin)"))
        << r.out;
}

// The NEGF kind of adaptive grid: blocks around the two band-edge peaks
// (equal here), sorted ascending, then the density as before.
TEST_F(CbrRun, NegfAdaptiveGridRunsThrough) {
    const auto r = run(replaced(example("cbr_density_1d.in"), "adaptive-exponential", "adaptive-NEGF"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Setup adaptive energy grid (subroutine of NEGF algorithm).")) << r.out;
    EXPECT_TRUE(has_line(r.out, "                       Emax =     1.22248200E+00 [eV]")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Message EnsureMonotonousGrid: Regrouping has been required.")) << r.out;
    const auto l = test_support::lines(read_file(dir / "output" / "CBR" / "EnergyGrid.dat"));
    ASSERT_EQ(l.size(), 501u);
    std::vector<double> e;
    for (std::size_t i = 1; i < l.size(); ++i)
        e.push_back(test_support::numbers_of(l[i]).at(1));
    EXPECT_TRUE(std::is_sorted(e.begin(), e.end()));
    EXPECT_GT(e.front(), 0.62248214286);
    EXPECT_NEAR(e.back(), 1.222482 - 1e-5, 1e-9);
}

// Self-consistent CBR of the flat layer with 1e18 cm^-3 donors in its middle
// third (1e12 cm^-2, fully ionised) and zero-field ends: every
// predictor-corrector iteration takes the CBR states and the CBR density as
// its quantum step and reports the change of the Fermi level with the
// potential's; the loop converges to a neutral layer, the integrated CBR
// electron density equal to the donors' within 1%.
TEST_F(CbrRun, SelfConsistentCbrIteratesWithTheCbrDensity) {
    std::string in = replaced(example("cbr_density_1d.in"), " adaptive-energy-grid  = adaptive-exponential",
                              " adaptive-energy-grid  = adaptive-exponential\n self-consistent-CBR   = yes");
    in = replaced(in, " zero-potential       = yes\n", "");
    in += R"(
$doping-function
 doping-function-number = 1  impurity-number = 1  doping-concentration = 1d0  only-region = 10d0 20d0
$end_doping-function

$impurity-parameters
 impurity-number = 1  impurity-name = donor  impurity-type = n-type
 number-of-energy-levels = 1  energy-levels-relative = -1d0  degeneracy-of-energy-levels = 2
$end_impurity-parameters
)";
    const auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " main: Self-consistent CBR calculation.")) << r.out;
    const auto l = test_support::lines(r.out);
    const auto count = [&](const std::string& text) {
        return std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.starts_with(text); });
    };
    const auto iterations = count(" Schroedinger-Poisson iteration ");
    EXPECT_GE(iterations, 2) << r.out;
    EXPECT_EQ(count(" achieved precision for Fermi level = "), iterations) << r.out;
    // The CBR step of the flow scheme and one per iteration.
    EXPECT_GE(count(" CBR: Calculation of transmission coefficient T(E) and LDOS(E) finished."),
              iterations + 1);
    EXPECT_TRUE(contains(r.out, " max. deviation of Fermi level             in last iteration: ")) << r.out;
    EXPECT_FALSE(contains(r.out, "Maximum number of iterations exceeded.")) << r.out;
    double last = 0.0;
    for (const auto& line : l)
        if (line.starts_with(" IntegratedDensity = ")) last = std::stod(line.substr(21));
    EXPECT_NEAR(last, 1.0, 0.01) << r.out;
}

// The external voltage sweep of a 3D wire over the two steps of the
// "indexmap.dat" shipped with the example, run on its shipped control files:
// each step builds its bias potential, the CBR states, and a transmission
// file that follows the closed-device eigenvalues (its own file per step,
// named with the step index), and leaves its marker. The bias of 0.1 V
// lowers the first level.
TEST_F(CbrRun, ExternalVoltageSweepOfAWire) {
    const fs::path example_dir = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cbr_wire_sweep_3d";
    fs::copy(example_dir / "output", dir / "output", fs::copy_options::recursive);
    ASSERT_FALSE(fs::exists(dir / "output" / "sweep_ctrl" / "idx000.dat"));
    const auto r = run(read_file(example_dir / "cbr_wire_sweep_3d.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto l = test_support::lines(r.out);
    EXPECT_EQ(std::count(l.begin(), l.end(), " CBR_routine_NEW"), 2) << r.out;
    EXPECT_EQ(std::count(l.begin(), l.end(), " main: Voltage step end"), 2) << r.out;
    // zf: the 7 nm of the device along z less z_off.
    EXPECT_TRUE(contains(r.out, " QV: zi=  1.0000000000000000 zf=  6.00000000000000")) << r.out;
    std::vector<double> first_level;
    for (const auto& s : l)
        if (s.starts_with(" E_n = ")) first_level.push_back(test_support::numbers_of(s.substr(7)).at(0));
    ASSERT_GE(first_level.size(), 2u);
    for (int step : {0, 1}) {
        const std::string index = "00" + std::to_string(step);
        EXPECT_TRUE(fs::exists(dir / "output" / "sweep_ctrl" / ("idx" + index + ".dat")));
        const auto t = test_support::lines(
            read_file(dir / "output" / "CBR" / ("transmission3D_cb_sg001_ind" + index + "_CBR.dat")));
        ASSERT_GT(t.size(), 3u);
        EXPECT_EQ(t.front().substr(0, 24), "energy[eV]       T_01_02");
        EXPECT_NEAR(test_support::numbers_of(t[1]).at(0), 0.622482, 1e-9);
        double last = 0.0;
        for (std::size_t i = 1; i < t.size(); ++i) {
            const auto v = test_support::numbers_of(t[i]);
            EXPECT_GT(v.at(0), last) << t[i]; // ascending: the window starts below the first level
            last = v.at(0);
            EXPECT_GE(v.at(1), 0.0);
            EXPECT_LE(v.at(1), 1.0 + 1e-6);
        }
    }
    const auto second_run_level = [&] {
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i] == " main: Voltage step end")
                for (std::size_t j = i; j < l.size(); ++j)
                    if (l[j].starts_with(" E_n = ")) return test_support::numbers_of(l[j].substr(7)).at(0);
        return 0.0;
    }();
    EXPECT_LT(second_run_level, first_level.front() - 0.01);
}
