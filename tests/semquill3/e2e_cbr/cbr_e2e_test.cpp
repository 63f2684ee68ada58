// Runs the built program on the two CBR examples: the section is read and
// checked at the set-up, the CBR flow schemes allocate the arrays of the
// step, prepare the states (closed device, lead modes, projections, the CBR
// data file, or its restore) and then stop at the transport, which this
// build does not hold; the same input without the section runs through with
// CBR off.
#include "sq3_run_fixture.hpp"

#include <gtest/gtest.h>

#include "text_edit.hpp"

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
    // The run prepared the CBR states of the step and stopped at the transport.
    static void stopped_at_the_transport(const test_support::run_result& r) {
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " main: Calculate CBR")) << r.out;
        EXPECT_TRUE(has_line(r.out, " Warning Set_ChemicalPotential_Leads: No contacts are defined."))
            << r.out;
        EXPECT_TRUE(has_line(r.out, "Project eigenfunctions onto lead modes.")) << r.out;
        EXPECT_EQ(tail(r.out, 1).front(), " Error cbr_routine: not available in this build.") << r.out;
    }
};

} // namespace

TEST_F(CbrRun, BarrierExampleReadsAndAllocates) {
    const auto r = run(example("cbr_barrier_1d.in"));
    stopped_at_the_transport(r);
    EXPECT_TRUE(has_line(r.out, " Number of energy steps for CBR: num-energy-steps =    600")) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " number of (quantum) grid points in (main) quantum cluster no.  1:      451"));
    EXPECT_TRUE(has_line(r.out, " ==>   Using num-modes-per-lead =     1 for lead #  2.")) << r.out;
    EXPECT_TRUE(fs::is_directory(dir / "output" / "CBR"));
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
    stopped_at_the_transport(r);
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
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_EQ(tail(again.out, 1).front(), " Error cbr_routine: not available in this build.") << again.out;
    EXPECT_FALSE(contains(again.out, "CBR method: Calculating eigenstates...")) << again.out;
    EXPECT_FALSE(contains(again.out, "effective mass =")) << again.out;
    EXPECT_FALSE(contains(again.out, "Project eigenfunctions")) << again.out;
    EXPECT_EQ(read_file(saved), bytes);
    EXPECT_EQ(fs::last_write_time(saved), written);
}

TEST_F(CbrRun, ChannelLeadModesFollowTheChain) {
    const std::string in = example("cbr_channel_2d.in");
    const auto r = run(in);
    stopped_at_the_transport(r);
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
    ASSERT_EQ(e.size(), 41u);
    // t = hbar^2 / (2 m h^2) for m = 0.067 and h = 0.5 nm, from the constants of the database.
    const double hbar = 6.62607015e-34 / (2 * std::numbers::pi);
    const double t = hbar * hbar / (2 * 9.1093837015e-31) / 1.602176634e-19 * 1e20 / 0.067 / 25.0;
    EXPECT_NEAR(t, 2.274616, 1e-6);
    const auto chain = [&](int n) { return 2 * t * (1 - std::cos(n * std::numbers::pi / 42)); };
    const double edge = e[0] - chain(1);
    EXPECT_NEAR(edge, 0.622482, 1e-5);
    for (int n = 1; n <= 41; ++n)
        EXPECT_NEAR(e[static_cast<std::size_t>(n - 1)], edge + chain(n), 1e-9) << n;
    EXPECT_NEAR(e[0] - edge, 12.721e-3, 1e-6);
    EXPECT_NEAR(e[2] - edge, 114.059e-3, 1e-6);
    // Unit modes times sqrt(10): every mode column of the squares sums to 10.
    const auto squares = [&] {
        std::vector<std::vector<double>> rows;
        for (const auto& line :
             test_support::lines(read_file(cbr / "1Dmodes_lead001_sg001_psi_squared.dat"))) {
            rows.push_back(test_support::numbers_of(line));
            EXPECT_EQ(rows.back().size(), 42u) << line;
        }
        return rows;
    };
    const auto psi2 = squares();
    ASSERT_EQ(psi2.size(), 41u);
    std::vector<double> sums(41, 0.0);
    for (const auto& v : psi2)
        for (std::size_t k = 0; k < 41 && k + 1 < v.size(); ++k)
            sums[k] += v[k + 1];
    for (double sum : sums)
        EXPECT_NEAR(sum, 10.0, 1e-4);

    // The lead's own quantum region gives the same modes.
    const auto own =
        run(replaced(in, " num-energy-steps      = 250",
                     " num-energy-steps      = 250\n lead-modes-calculation = semquill3-quantum-cluster"));
    stopped_at_the_transport(own);
    const auto e_own = energies();
    ASSERT_EQ(e_own.size(), 41u);
    for (std::size_t i = 0; i < 41; ++i)
        EXPECT_NEAR(e_own[i], e[i], 1e-8) << i;
    // And the same mode shapes on the contact points.
    const auto psi2_own = squares();
    ASSERT_EQ(psi2_own.size(), psi2.size());
    for (std::size_t c = 0; c < psi2.size(); ++c)
        for (std::size_t k = 0; k < psi2[c].size() && k < psi2_own[c].size(); ++k)
            EXPECT_NEAR(psi2_own[c][k], psi2[c][k], 1e-5) << c << " " << k;
}

TEST_F(CbrRun, EveryCbrFlowSchemeOfTheLinePreparesTheStates) {
    const std::string in = example("cbr_barrier_1d.in");
    for (int fs : {12, 20, 21, 700}) {
        SCOPED_TRACE(fs);
        const auto r = run(scheme(in, fs) + (fs == 20 || fs == 21 ? field : ""));
        stopped_at_the_transport(r);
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
    stopped_at_the_transport(r);
    for (const char* line :
         {" lead no.   1: minimum and maximum grid points along x direction:      2,      3",
          "       device: minimum and maximum grid points along x direction:      4,     13",
          " lead no.   1 is left  of 'device'.", " lead no.   2 is right  of 'device'.",
          " ==>   Using num-modes-per-lead =    41 for lead #  2."})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CbrRun, TwoDimensionalFieldSchemePreparesTheStates) {
    // The banded box-integration solver of the channel needs no contact map
    // before the CBR arrays exist, so flow-scheme 21 reaches the transport.
    const auto r = run(scheme(example("cbr_channel_2d.in"), 21) + field);
    stopped_at_the_transport(r);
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
