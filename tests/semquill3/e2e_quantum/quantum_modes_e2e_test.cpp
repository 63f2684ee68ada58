// Runs the built program on the GaAs/AlGaAs quantum-well example in the
// modes that compute the well states in a homogeneous electric field
// (flow-schemes 20 and 21) and in the post-processing mode (111), and with
// output requests that this build cannot serve: each must stop the run under
// the routine that would serve it, never be skipped.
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
using test_support::numbers_of;
using test_support::replaced;
using test_support::value_at;

namespace {

std::string well() {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in");
}

std::string with_scheme(const std::string& scheme) {
    return replaced(well(), "flow-scheme        = 3", "flow-scheme = " + scheme);
}

const std::string band_edges = "$output-bandstructure\n destination-directory = band_structure/\n"
                               " conduction-band-numbers = 1\n$end_output-bandstructure\n";

// 50 kV/cm along x.
const std::string field = "$electric-field\n electric-field-on = yes  electric-field-strength = 5d6"
                          "  electric-field-direction = 1 0 0\n$end_electric-field\n";

// Index of the first line equal to `l`, or the number of lines.
long line_index(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) - lines.begin();
}

class QuantumModesRun : public sq3_run_fixture {
  protected:
    QuantumModesRun() : sq3_run_fixture("e2e_quantum_modes_") {}
    fs::path sg() const { return dir / "output" / "Schroedinger_1band"; }
};

} // namespace

TEST_F(QuantumModesRun, FieldSchemesSolveTheTiltedWell) {
    // Reference levels above the conduction-band edge in the middle of the
    // well, from a finite-difference solve of the BenDaniel-Duke equation on
    // the same 0.1 nm grid (masses 0.067 and 0.0919, edges 0.622482 and
    // 0.881788 eV, the interface nodes at their mean, Dirichlet ends) with
    // the edge lowered by e F (x - 25 nm): the field lowers the first level
    // by 1.67 meV (second-order Stark shift) and barely moves the second.
    struct row {
        const char* what;
        std::string input;
        double e1, e2; // meV above the edge at 25 nm
        double tilt;   // eV, edge at 0 nm minus edge at 50 nm
    };
    for (const row& c : {
             row{"20 without field", with_scheme("20") + band_edges, 30.8515, 121.3279, 0.0},
             row{"20 with field", with_scheme("20") + band_edges + field, 29.1790, 121.4209, 0.25},
             row{"21 with field", with_scheme("21") + band_edges + field, 29.1790, 121.4209, 0.25},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "output");
        const auto r = run(c.input);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(has_line(r.out, " main: Calculate eigenstates."));
        EXPECT_TRUE(has_line(r.out, " Thank you for using semquill3!"));
        const auto edge = columns(dir / "output" / "band_structure" / "BandEdges1D.dat");
        EXPECT_NEAR(value_at(edge, 0.0) - value_at(edge, 50.0), c.tilt, 2e-5);
        const auto ev = lines_of(read_file(sg() / "ev1D_cb001_qc001_sg001_deg001_dir.dat"));
        ASSERT_EQ(ev.size(), 4u);
        const double centre = value_at(edge, 25.0);
        EXPECT_NEAR((numbers_of(ev[1])[1] - centre) * 1e3, c.e1, 0.02);
        EXPECT_NEAR((numbers_of(ev[2])[1] - centre) * 1e3, c.e2, 0.02);
    }
}

TEST_F(QuantumModesRun, PostProcessingSchemeEndsTheRun) {
    const auto r = run(with_scheme("111"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(tail(r.out, 2), (std::vector<std::string>{" main: Special feature: Output of post-processing "
                                                        "of results done.",
                                                        " main: Program ends successfully."}));
    // Without densities of states over a sweep nothing is written.
    EXPECT_TRUE(fs::is_empty(sg()));
}

TEST_F(QuantumModesRun, QuantumOutputRequestsStopUnderTheirRoutine) {
    const std::string sg_block_end = " cb-max-ev               = 3\n";
    struct row {
        const char* what;
        std::string input;
        std::string last;           // the last line printed; empty: the run ends normally
        std::string before;         // a line printed before it
        bool states_written = true; // the eigenvalue file of the band is written first
    };
    for (const row& c : {
             row{"nothing unserved", well(), "", " Writing out quantum mechanics... (k.p)"},
             // Served: the three kinds of the band's states, then the k.p output.
             row{"intraband matrix elements",
                 replaced(well(), sg_block_end, sg_block_end + " intraband-matrix-elements = yes\n"), "",
                 " Print out matrix element: o"},
             // Served: without bound-state sets the overlap file has no pair to write.
             row{"interband matrix elements",
                 replaced(well(), sg_block_end, sg_block_end + " interband-matrix-elements = yes\n"), "",
                 " Writing out quantum mechanics... (k.p)"},
             row{"properties at a grid position",
                 well() + "$output-bandstructure\n destination-directory = band_structure/\n"
                          " output-grid-position = 25d0\n$end_output-bandstructure\n",
                 "", " Writing out quantum mechanics... (k.p)"},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "output");
        const auto r = run(c.input);
        const auto lines = lines_of(r.out);
        const long before = line_index(lines, c.before);
        ASSERT_LT(before, static_cast<long>(lines.size())) << r.out;
        EXPECT_EQ(fs::exists(sg() / "ev1D_cb001_qc001_sg001_deg001_dir.dat"), c.states_written);
        if (c.last.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            // The quantum output closes with its CPU-time line, inside the
            // whole output.
            const long cpu =
                line_index(lines, "    (==> This is the CPU    time for the whole quantum output.)");
            const long system = line_index(lines, "    (==> This is the SYSTEM time for the whole output.)");
            EXPECT_LT(before, cpu);
            EXPECT_LT(cpu, system);
            EXPECT_LT(system, static_cast<long>(lines.size()));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(test_support::printed_line(r.out, -1), c.last);
            EXPECT_LT(before, line_index(lines, c.last));
        }
    }
}

TEST_F(QuantumModesRun, GridPositionTableOfTheWellCentre) {
    // The centre of the 10 nm GaAs well: the band edges of the run's
    // database (GaAs gap 1.422482 eV above a valence edge of -0.8 eV) at
    // zero potential, the position and the octant; three conduction and
    // three valence bands give 14 names and values.
    const auto r = run(well() + "$output-bandstructure\n destination-directory = band_structure/\n"
                                " output-grid-position = 25d0\n$end_output-bandstructure\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto l = lines_of(read_file(dir / "output" / "GridPointProperties.dat"));
    ASSERT_EQ(l.size(), 2u);
    const std::vector<std::string> names = {
        "sweep_variable", "E_c1[eV]",     "E_c2[eV]",     "E_c3[eV]",          "E_v1[eV]",
        "E_v2[eV]",       "E_v3[eV]",     "potential[V]", "dens_el[1e18/cm3]", "dens_hl[1e18/cm3]",
        "Fermi_el[eV]",   "Fermi_hl[eV]", "position[nm]", "octant[]"};
    std::string header;
    for (const auto& n : names)
        header += "  " + n + std::string(19 - n.size(), ' ');
    EXPECT_EQ(l[0], header);
    const auto v = numbers_of(l[1]);
    ASSERT_EQ(v.size(), 14u);
    EXPECT_EQ(l[1].size(), 14u * 21u);
    EXPECT_NEAR(v[1] - v[7], 0.622482, 1e-6);
    EXPECT_NEAR(v[4] - v[7], -0.800000, 1e-6);
    EXPECT_NEAR(v[12], 25.0, 1e-9);
    EXPECT_EQ(v[13], 1.0);
}

TEST_F(QuantumModesRun, PredictorCorrectorWritesThePotentialOfEachIteration) {
    // The doped well of the Schroedinger-Poisson example on 0.4 nm cells, in
    // 1D and extruded over 4 nm in y: above debug level 2 every iteration
    // first writes its potential into the debug directory, a column file in
    // 1D and a field in 2D, and both start from the same potential.
    using test_support::read_field;
    std::string one = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_sp_1d.in");
    one = replaced(one, " debug-level                = 0", " debug-level = 3");
    one = replaced(one, " x-nodes        = 199  99  199", " x-nodes        = 49  24  49");
    std::string two =
        replaced(one, " dimension   = 1\n orientation = 1 0 0", " dimension   = 2\n orientation = 1 1 0");
    two =
        replaced(two, " x-coordinates = 0d0 50d0\n", " x-coordinates = 0d0 50d0\n y-coordinates = 0d0 4d0\n");
    for (const char* x :
         {"x-coordinates =  0d0 20d0", "x-coordinates = 20d0 30d0", "x-coordinates = 30d0 50d0"})
        two = replaced(two, std::string("base-geometry = line  region-priority = 1  ") + x,
                       std::string("base-geometry = rectangle  region-priority = 1  ") + x +
                           "  y-coordinates = 0d0 4d0");
    two = replaced(
        two, " x-grid-factors = 1d0  1d0  1d0\n",
        " x-grid-factors = 1d0  1d0  1d0\n y-grid-lines = 0d0 4d0\n y-nodes = 3\n y-grid-factors = 1d0\n");
    two = replaced(two, "only-region = 20d0 30d0", "only-region = 20d0 30d0 0d0 4d0");
    two = replaced(two, " simulation-dimension                   = 1", " simulation-dimension = 2");
    two = replaced(two, "base-geometry = line  x-coordinates = 0d0 50d0",
                   "base-geometry = rectangle  x-coordinates = 0d0 50d0  y-coordinates = 0d0 4d0");
    two = replaced(two, " boundary-condition-100         = Dirichlet\n",
                   " boundary-condition-100         = Dirichlet\n boundary-condition-010 = periodic\n");

    const fs::path debug = dir / "output" / "debug";
    const auto r1 = run(one);
    ASSERT_EQ(r1.status, 0) << r1.out;
    const auto phi1 = columns(debug / "potential1D_iter001.dat");
    ASSERT_FALSE(phi1.empty());
    EXPECT_TRUE(fs::exists(debug / "potential1D_iter002.dat"));

    fs::remove_all(dir / "output");
    run(two);
    const auto f = read_field(debug, "potential2D_iter001");
    ASSERT_EQ(f.dims.size(), 2u);
    ASSERT_EQ(f.dims[0], static_cast<long>(phi1.size()));
    ASSERT_FALSE(f.values.empty());
    for (std::size_t n = 0; n < f.values.size(); ++n)
        ASSERT_NEAR(f.values[n], phi1[n % phi1.size()].second, 1.5e-6) << "value " << n;
}
