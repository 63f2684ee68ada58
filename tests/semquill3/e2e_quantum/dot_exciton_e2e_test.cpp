// Runs the built program on the quantum-dot exciton example: a 6 nm GaAs
// cube in a 14 nm Al(0.3)Ga(0.7)As box, single-band electrons and heavy
// holes. The first-order Coulomb energy of the cube's ground states is
// e^2 2.88 / (4 pi eps0 eps a) with a of about 7.5 nm (the states leak into
// the barrier): 43 meV; the Hartree iteration must land near it. Variants:
// no Hartree iteration (the overlap of e1 and hh1), the biexciton, the
// donor screening of an undoped dot, and the electron-hole screening with
// two hole equations (its potential enters phiv once per output step).
#include "sq3_run_fixture.hpp"

#include "column_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::count_of;

class DotExcitonRun : public sq3_run_fixture {
  protected:
    DotExcitonRun() : sq3_run_fixture("e2e_dot_exciton_") {}

    // The example with each (from, to) replacement made once.
    test_support::run_result run_edited(const std::vector<std::pair<std::string, std::string>>& edits = {}) {
        std::string input = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "dot_exciton_3d.in");
        for (const auto& e : edits) {
            const auto p = input.find(e.first);
            EXPECT_NE(p, std::string::npos) << e.first;
            if (p != std::string::npos) input.replace(p, e.first.size(), e.second);
        }
        return run(input);
    }
    // The same with k.p holes ("6x6kp", bands 1 to 3) and, for "8x8kp",
    // k.p electrons too; cells of 2 nm for the 8-band model.
    test_support::run_result run_kp(const std::string& model,
                                    std::vector<std::pair<std::string, std::string>> edits = {}) {
        edits.push_back({" model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
                         " valence-band-numbers           = 1\n number-of-eigenvalues-per-band = 2\n",
                         " model-number = 1  cluster-numbers = 1  model-name = " + model +
                             "\n valence-band-numbers           = 1 2 3\n"
                             " number-of-eigenvalues-per-band = 4 4 4\n"});
        if (model == "8x8kp") {
            edits.push_back({" model-number = 1  cluster-numbers = 1  model-name = effective-mass\n"
                             " conduction-band-numbers        = 1\n number-of-eigenvalues-per-band = 2\n",
                             " model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n"
                             " conduction-band-numbers        = 1\n number-of-eigenvalues-per-band = 4\n"});
            for (const char* axis : {"x", "y", "z"})
                edits.push_back({std::string(" ") + axis + "-nodes        = 13",
                                 std::string(" ") + axis + "-nodes        = 6"});
        }
        return run_edited(edits);
    }
    std::string sg_file(const std::string& name) const {
        return read_file(dir / "output" / "Schroedinger_1band" / name);
    }
    fs::path band(const std::string& name) const { return dir / "output" / "band_structure" / name; }
    // Every number of a field's value file.
    std::vector<double> field(const std::string& name) const {
        std::vector<double> v;
        for (const auto& l : lines_of(read_file(band(name + ".dat"))))
            for (double x : test_support::numbers_of(l))
                v.push_back(x);
        return v;
    }
};

TEST_F(DotExcitonRun, HartreeIterationGivesTheCubeExciton) {
    const auto r = run_edited();
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
    const auto rows = lines_of(sg_file("exciton_energy3Dcb001_vb001.dat"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], " E field [V/m], E_ex [eV], E_el - E_hl, E_el0 - E_hl0,   E_el,         E_hl,         "
                       "Delta_Ex,   REAL(inter_matV(1)), mat_el,  mat_hl ");
    ASSERT_LE(rows.size(), 11u);
    EXPECT_EQ(r.out.find("Maximum number of iterations reached!"), std::string::npos);
    // The box has interface copies at the cube's faces; every Poisson solve
    // must converge on them, with the incomplete factor as on any grid: in
    // 27 iterations (48 with the diagonal alone).
    EXPECT_EQ(count_of(r.out, " cg info:"), 2 * (rows.size() - 1));
    EXPECT_FALSE(contains(r.out, "Warning DFT_linear_poisson3D"));
    for (std::size_t at = r.out.find(" cg info:"); at != std::string::npos;
         at = r.out.find(" cg info:", at + 1))
        EXPECT_LT(std::stoi(r.out.substr(at + 9)), 38) << r.out.substr(at, 60);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const auto v = test_support::numbers_of(rows[k]);
        ASSERT_EQ(v.size(), 10u);
        EXPECT_EQ(v[0], 0.0);
        EXPECT_LT(v[8], 0.0);
        EXPECT_GT(v[9], 0.0);
        EXPECT_NEAR(v[1], v[2] - 0.5 * (v[8] - v[9]), 1e-5);
        EXPECT_NEAR(v[6], v[3] - v[1], 1e-5);
    }
    const auto last = test_support::numbers_of(rows.back());
    EXPECT_GT(last[6], 0.015);
    EXPECT_LT(last[6], 0.080);
    EXPECT_NEAR(last[6], 0.043, 0.005);
    for (const char* f : {"potential_exciton_el_ind001.fld", "potential_exciton_hl_ind001.fld"})
        EXPECT_TRUE(fs::exists(band(f))) << f;
    // The exciton states under index 1 (no sweep step).
    EXPECT_TRUE(
        fs::exists(dir / "output" / "Schroedinger_1band" / "ev3D_cb001_ind001_qc001_sg001_deg001_dir.dat"));
}

TEST_F(DotExcitonRun, WithoutHartreeIterationTheOverlapIsRecorded) {
    const auto r = run_edited({{" calculate-exciton      = yes", " calculate-exciton      = no"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(sg_file("exciton_energy3Dcb001_vb001.dat"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], " E field [V/m], E_el0 - E_hl0 [eV], REAL(inter_matV(1)) ");
    const auto v = test_support::numbers_of(rows[1]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_GT(v[2], 0.85);
    EXPECT_LE(v[2], 1.0 + 1e-9);
    EXPECT_FALSE(fs::exists(dir / "output" / "Schroedinger_1band" / "spinor_composition.dat"));
}

// A GaAs box without barriers: the hard walls of the quantum region give
// electrons and holes the same ground envelope whatever their masses, so
// the squared overlap is 1.
TEST_F(DotExcitonRun, EqualEnvelopesOverlapFully) {
    const auto r =
        run_edited({{" calculate-exciton      = yes", " calculate-exciton      = no"},
                    {"material-name = Al(x)Ga(1-x)As  alloy-function = constant", "material-name = GaAs"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(sg_file("exciton_energy3Dcb001_vb001.dat"));
    ASSERT_EQ(rows.size(), 2u);
    const auto v = test_support::numbers_of(rows[1]);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[2], 1.0, 2e-6);
}

TEST_F(DotExcitonRun, TwoAndTwoStatesMakeABiexciton) {
    const auto r = run_edited({{" exciton-residual       = 1d-4",
                                " exciton-residual       = 1d-4\n number-of-electron-states-for-exciton = 2\n"
                                " number-of-hole-states-for-exciton = 2"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(sg_file("biexciton_energy3Dcb001_vb001.dat"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_NE(rows[0].find("E_biex [eV]"), std::string::npos);
    EXPECT_EQ(test_support::numbers_of(rows[1]).size(), 12u);
    EXPECT_TRUE(fs::exists(band("potential_biexciton_el_ind001.fld")));
}

TEST_F(DotExcitonRun, DonorScreeningOfAnUndopedDotChangesNothing) {
    const auto r = run_edited({{" calculate-exciton      = yes", " electron-hole-screening = donor"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto before = field("potential_no_impurities_ind"), after = field("potential_impurities_total_ind");
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    for (std::size_t a = 0; a < before.size(); ++a)
        ASSERT_NEAR(before[a], after[a], 1e-12) << a;
    EXPECT_TRUE(
        fs::exists(dir / "output" / "Schroedinger_1band" / "ev3D_cb001_ind111_qc001_sg001_deg001_dir.dat"));
    EXPECT_FALSE(fs::exists(dir / "output" / "Schroedinger_1band" / "exciton_energy3Dcb001_vb001.dat"));
}

TEST_F(DotExcitonRun, ElectronHoleScreeningNeedsAnUnchargedPair) {
    const auto r = run_edited(
        {{" exciton-residual       = 1d-4", " exciton-residual       = 1d-4\n electron-hole-screening = yes\n"
                                            " number-of-electron-states-for-exciton = 2"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err)
                  .find("Error el_hl_screening: Number of electron and hole states must be equal "
                        "(i.e. uncharged 'exciton')."),
              std::string::npos)
        << r.err;
}

// Two hole equations, each screened in turn: the second call takes back the
// first call's potential, so its first total potential is the device
// potential plus (1 - alpha) times its own pair potential (alpha 0.2).
TEST_F(DotExcitonRun, ScreeningPotentialEntersOncePerStep) {
    const auto r = run_edited({
        {" exciton-residual       = 1d-4", " exciton-residual       = 1d-4\n electron-hole-screening = yes"},
        {" valence-band-numbers           = 1\n number-of-eigenvalues-per-band = 2\n",
         " valence-band-numbers           = 1 2\n number-of-eigenvalues-per-band = 2 2\n"},
        {" valence-band-numbers    = 1\n", " valence-band-numbers    = 1 2\n"},
        {" destination-directory = band_structure/\n",
         " destination-directory = band_structure/\n potential = yes\n"},
    });
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
    for (const char* j : {"001", "002"}) {
        const auto rows = lines_of(sg_file(std::string("el_hl_screening_energy3Dcb001_vb") + j + ".dat"));
        ASSERT_GE(rows.size(), 2u) << j;
        EXPECT_EQ(rows[0],
                  " E_el - E_hl, E_el0 - E_hl0, E_el,         E_hl,         Delta_el_hl,  delta_el,    "
                  "delta_hl ");
    }
    const auto device = field("potential3D"), pair = field("potential_elhl_screening_ind001"),
               total = field("potential_elhl_screening_total_ind001");
    ASSERT_EQ(device.size(), pair.size());
    ASSERT_EQ(total.size(), pair.size());
    double largest = 0.0;
    for (std::size_t a = 0; a < pair.size(); ++a) {
        largest = std::max(largest, std::abs(pair[a]));
        ASSERT_NEAR(total[a], device[a] + 0.8 * pair[a],
                    1e-5 * (std::abs(device[a]) + std::abs(pair[a])) + 1e-15)
            << a;
    }
    EXPECT_GT(largest, 1e-3);
    EXPECT_TRUE(fs::exists(band("potential_elhl_screening_damp_ind001.fld")));
}

TEST_F(DotExcitonRun, StateNumberBeyondTheStoreStopsNamingBoth) {
    const auto r = run_edited({{" exciton-residual       = 1d-4",
                                " exciton-residual       = 1d-4\n exciton-hole-state-number = 3"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.out.find("Error coulomb_matrix_element: hole state 3 is needed, but quantum cluster 1 holds 2 "
                   "hole states of single-band equation 1."),
        std::string::npos)
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_FALSE(fs::exists(dir / "output" / "Schroedinger_1band" / "exciton_energy3Dcb001_vb001.dat"));
}

// The output lists three valence bands for a cluster with two hole
// equations: the third call ends after its problem kind.
TEST_F(DotExcitonRun, HoleEquationBeyondTheClusterEndsTheCall) {
    const auto r = run_edited({
        {" calculate-exciton      = yes", " calculate-exciton      = no"},
        {" valence-band-numbers           = 1\n number-of-eigenvalues-per-band = 2\n",
         " valence-band-numbers           = 1 2\n number-of-eigenvalues-per-band = 2 2\n"},
        {" valence-band-numbers    = 1\n", " valence-band-numbers    = 1 2 1\n"},
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "excitonC = exciton"), 3u);
    EXPECT_EQ(count_of(r.out, "Now get E field..."), 2u);
    EXPECT_TRUE(fs::exists(dir / "output" / "Schroedinger_1band" / "exciton_energy3Dcb001_vb002.dat"));
    EXPECT_FALSE(fs::exists(dir / "output" / "Schroedinger_1band" / "exciton_energy3Dcb001_vb003.dat"));
}

// Without damping (alpha 0) no damped field is written; two spin states of
// the ground pair (K = 2) give twice the pair potential of one (K = 1).
TEST_F(DotExcitonRun, PairDensityCountsEachSpinState) {
    std::vector<std::vector<double>> potentials;
    for (const char* k : {"1", "2"}) {
        SCOPED_TRACE(k);
        const auto r =
            run_edited({{" exciton-residual       = 1d-4",
                         std::string(" exciton-residual       = 1d-4\n electron-hole-screening = yes\n"
                                     " exciton-iterations = 1\n current-block-relaxation-Fermi = 0d0\n"
                                     " number-of-electron-states-for-exciton = ") +
                             k + "\n number-of-hole-states-for-exciton = " + k}});
        ASSERT_EQ(r.status, 0) << r.err;
        potentials.push_back(field("potential_elhl_screening_ind001"));
        EXPECT_FALSE(fs::exists(band("potential_elhl_screening_damp_ind001.fld")));
        EXPECT_TRUE(fs::exists(band("potential_elhl_screening_total_ind001.fld")));
    }
    ASSERT_EQ(potentials[0].size(), potentials[1].size());
    double largest = 0.0;
    for (std::size_t a = 0; a < potentials[0].size(); ++a) {
        largest = std::max(largest, std::abs(potentials[0][a]));
        ASSERT_NEAR(potentials[1][a], 2.0 * potentials[0][a], 1e-5 * std::abs(potentials[1][a]) + 1e-15) << a;
    }
    EXPECT_GT(largest, 1e-3);
}

// 8-band electrons and holes: the composition of the four starting spinors,
// each normalised, and the closing record of the four interband elements.
TEST_F(DotExcitonRun, EightBandSpinorComposition) {
    const auto r = run_kp("8x8kp", {{" calculate-exciton      = yes", " calculate-exciton      = no"}});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
    EXPECT_TRUE(contains(r.out, "=> modeC = kp_8b"));
    const auto rows = lines_of(sg_file("spinor_composition.dat"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "E field      compositionM(i,:)    SUM(compositionM(i,:))");
    for (std::size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const auto v = test_support::numbers_of(rows[i]);
        ASSERT_EQ(v.size(), 10u);
        double sum = 0.0;
        for (std::size_t c = 1; c <= 8; ++c)
            sum += v[c];
        EXPECT_NEAR(v[9], 1.0, 1e-6);
        EXPECT_NEAR(sum, 1.0, 5e-6);
    }
    const auto result = lines_of(sg_file("exciton_energy3Dcb001_vb001.dat"));
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0], " E field [V/m], E_el0 - E_hl0 [eV], REAL(inter_matV), REAL(SUM(inter_matV))/4 ");
    const auto v = test_support::numbers_of(result[1]);
    ASSERT_EQ(v.size(), 7u);
    // Six printed digits: the mean of the four rounded elements misses the
    // rounded mean by up to the sum of their rounding halves.
    using test_support::printed_half_unit;
    double rounding = printed_half_unit(v[6], 6);
    for (std::size_t t = 2; t <= 5; ++t)
        rounding += 0.25 * printed_half_unit(v[t], 6);
    EXPECT_GT(v[6], 0.0);
    EXPECT_NEAR(v[6], 0.25 * (v[2] + v[3] + v[4] + v[5]), rounding);
}

// Single-band electrons with 6-band holes: the composition file is left
// empty, the interband warning is printed; the electron-hole screening has
// no charge to build in this mode and stops naming it.
TEST_F(DotExcitonRun, SixBandHolesAndTheirScreeningStop) {
    const auto r = run_kp("6x6kp", {{" calculate-exciton      = yes", " calculate-exciton      = no"}});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
    EXPECT_TRUE(contains(r.out, "=> modeC = kp_6b"));
    EXPECT_TRUE(
        contains(r.out, "Warning coulomb_matrix_element: Calculation of 'inter_matV' not tested yet"));
    EXPECT_TRUE(fs::exists(dir / "output" / "Schroedinger_1band" / "spinor_composition.dat"));
    EXPECT_EQ(sg_file("spinor_composition.dat"), "");
    EXPECT_EQ(lines_of(sg_file("exciton_energy3Dcb001_vb001.dat")).size(), 2u);

    const auto s = run_kp("6x6kp", {{" calculate-exciton      = yes",
                                     " calculate-exciton      = yes\n electron-hole-screening = yes"}});
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(contains(s.out,
                         "Error el_hl_screening: The electron-hole screening needs single-band electrons "
                         "and holes (modeC = 'sg_1b'), but modeC = 'kp_6b'."))
        << s.out.substr(s.out.size() > 2000 ? s.out.size() - 2000 : 0);
    EXPECT_FALSE(contains(s.out, "el-hl screening iteration ="));
}

// The Hartree iteration with 6-band holes: the k.p update of the holes,
// the single-band update of the electrons; the exciton lands near the
// single-band one (41 meV).
TEST_F(DotExcitonRun, SixBandHoleHartreeIteration) {
    const auto r = run_kp("6x6kp");
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0) << r.err;
    const auto rows = lines_of(sg_file("exciton_energy3Dcb001_vb001.dat"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], " E field [V/m], E_ex [eV], E_el - E_hl, E_el0 - E_hl0, Delta_Ex, REAL(inter_matV), "
                       "REAL(SUM(inter_matV))/4 ");
    const auto last = test_support::numbers_of(rows.back());
    ASSERT_EQ(last.size(), 10u);
    EXPECT_GT(last[4], 0.015);
    EXPECT_LT(last[4], 0.080);
    EXPECT_EQ(r.out.find("Maximum number of iterations reached!"), std::string::npos);
}

} // namespace

// The cube made an array periodic along z (15 nm: 14 cells of 1 nm and the
// one that closes the period; the quantum region reaches both ends of z) and
// the same array moved by 7 nm along z, so that the cube straddles the
// period's end. Without the Hartree iteration, the overlap of e1 and hh1 is
// that of the other and that of the written |psi|^2 of both states, each
// node carrying a box of 1 nm^3, (sum |psi_e| |psi_h|)^2, and the two
// lowest electron states are orthonormal: by the default scheme and by box
// integration. The 8-band model on 2 nm cells (16 nm along z, moved by 8
// nm) writes four spinors each of weight 1. Before, the overlaps and the
// compositions weighed the states with the node volumes, which lack the
// cell that closes the period: the moved cube's overlap 0.8737 (default
// scheme) and 0.5385 (box integration) against 0.8835 and 0.8814 of the
// cube inside the period, the intraband overlap of the two electron states
// 5.4e-2 (1e-16 inside), and the 8-band spinors 0.588 and 0.553 (0.9965 and
// 0.9979 inside the period).
TEST_F(DotExcitonRun, OverlapOfAPeriodicArrayDoesNotDependOnWhereItsPeriodStarts) {
    const auto periodic = [](double cell, int cells, int moved, const std::string& numeric) {
        std::vector<std::pair<std::string, std::string>> edits;
        // The cube on cells 4 / cell .. 10 / cell - 1 of the z period, moved.
        std::vector<std::pair<int, int>> runs;
        const int first = static_cast<int>(std::lround(4 / cell)),
                  width = static_cast<int>(std::lround(6 / cell));
        for (int c = 0; c < cells - 1; ++c) {
            if (((c - moved - first) % cells + cells) % cells >= width) continue;
            if (!runs.empty() && runs.back().second == c)
                ++runs.back().second;
            else
                runs.emplace_back(c, c + 1);
        }
        const auto nm = [&](int c) { return std::to_string(static_cast<int>(std::lround(c * cell))) + "d0"; };
        std::string cubes, numbers;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            cubes += " region-number = " + std::to_string(r + 2) +
                     "  base-geometry = cuboid  region-priority = 2  x-coordinates = 4d0 10d0  y-coordinates "
                     "= 4d0 "
                     "10d0  z-coordinates = " +
                     nm(runs[r].first) + " " + nm(runs[r].second) + "\n";
            numbers += " " + std::to_string(r + 2);
        }
        edits.push_back(
            {" region-number = 2  base-geometry = cuboid  region-priority = 2  x-coordinates = 4d0 10d0 "
             " y-coordinates = 4d0 10d0  z-coordinates = 4d0 10d0\n",
             cubes});
        edits.push_back({" cluster-number = 1  region-numbers = 1 3\n cluster-number = 2  region-numbers = 2",
                         " cluster-number = 1  region-numbers = 1 " + std::to_string(runs.size() + 2) +
                             "\n cluster-number = 2  region-numbers =" + numbers});
        edits.push_back({"z-coordinates = 2d0 12d0\n$end_quantum-regions",
                         "z-coordinates = 0d0 14d0\n$end_quantum-regions"});
        edits.push_back({" calculate-exciton      = yes", " calculate-exciton      = no" + numeric});
        edits.push_back({" cb-max-ev               = 2\n",
                         " cb-max-ev               = 2\n intraband-matrix-elements = yes\n"});
        for (int carrier = 0; carrier < 2; ++carrier)
            edits.push_back(
                {" boundary-condition-001         = Dirichlet\n",
                 " boundary-condition-001         = periodic\n num-ks-001                     = 1\n"});
        return edits;
    };
    const auto overlap = [&] {
        const auto v = test_support::numbers_of(lines_of(sg_file("exciton_energy3Dcb001_vb001.dat")).at(1));
        return v.size() == 3 ? v[2] : std::nan("");
    };
    const struct {
        const char* name;
        std::string numeric;
    } schemes[] = {{"the default scheme", ""},
                   {"box integration", "\n schroedinger-masses-anisotropic = box"}};
    for (const auto& s : schemes) {
        std::vector<double> got;
        for (const int moved : {0, 7}) {
            const auto r = run_edited(periodic(1.0, 15, moved, s.numeric));
            ASSERT_EQ(r.status, 0) << s.name << ", moved by " << moved << "\n" << test_support::ending(r.out);
            got.push_back(overlap());
            double amplitude = 0;
            const fs::path states = dir / "output" / "Schroedinger_1band";
            // The values of a state's field, node by node.
            const auto values = [&](const char* stem) {
                std::vector<double> v;
                for (const auto& l : lines_of(read_file(states / (std::string(stem) + ".dat"))))
                    for (const double x : test_support::numbers_of(l))
                        v.push_back(x);
                return v;
            };
            const auto e = values("3Dcb001_qc001_sg001_deg001_dirdirper_ev001");
            const auto h = values("3Dvb001_qc001_sg001_deg001_dirdirper_ev001");
            ASSERT_EQ(e.size(), 11u * 11u * 15u) << s.name;
            ASSERT_EQ(h.size(), e.size()) << s.name;
            for (std::size_t p = 0; p < e.size(); ++p)
                amplitude += std::sqrt(e[p] * h[p]);
            EXPECT_NEAR(got.back(), amplitude * amplitude, 1e-4) << s.name << ", moved by " << moved;
            // The intraband overlaps of the two electron states: orthonormal.
            const auto o =
                lines_of(read_file(states / "intraband_o3D_cb001_qc001_sg001_deg001_dirdirper.dat"));
            int pairs = 0;
            for (const auto& l : o) {
                if (l.rfind(" <psi00", 0) != 0) continue;
                const double v = std::stod(l.substr(l.find('>') + 1));
                EXPECT_NEAR(v, l[7] == l[15] ? 1.0 : 0.0, 1e-6)
                    << s.name << ", moved by " << moved << ": " << l;
                ++pairs;
            }
            EXPECT_EQ(pairs, 4) << s.name;
        }
        EXPECT_GT(got[0], 0.85) << s.name;
        EXPECT_NEAR(got[1], got[0], 1e-6) << s.name;
    }
    for (const int moved : {0, 4}) {
        auto edits = periodic(2.0, 8, moved, "\n schroedinger-kp-discretization = box-integration");
        const auto r = run_kp("8x8kp", edits);
        ASSERT_EQ(r.status, 0) << "8 bands, moved by " << moved << "\n" << test_support::ending(r.out);
        const auto rows = lines_of(sg_file("spinor_composition.dat"));
        ASSERT_EQ(rows.size(), 5u);
        for (std::size_t i = 1; i <= 4; ++i)
            EXPECT_NEAR(test_support::numbers_of(rows[i]).at(9), 1.0, 1e-5)
                << "8 bands, moved by " << moved << ", spinor " << i;
    }
}
