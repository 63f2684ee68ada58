// The quantum examples run by the built program, against numbers computed independently: the square
// GaAs/Al(0.3)Ga(0.7)As well against the finite-well (BenDaniel-Duke) levels with the second-order
// convergence of the grid, the self-consistent doped well against charge neutrality and the two-dimensional
// densities of states of both masses, bulk 8-band GaAs against its gap, spin-orbit splitting and
// conduction-band mass, Landau levels of a box in 20 T, the exchange-correlation models and the resume
// files of the solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "run_program.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::numeric_rows;
using test_support::read_file;
using test_support::replaced;
using test_support::write_file;

namespace {

using Rows = std::vector<std::vector<double>>;

// hbar^2 / 2 m0 (eV nm^2), kB (eV/K) and the Bohr magneton (eV/T) of the CODATA 2002 constants.
constexpr double C = 0.0380998208;
constexpr double KB = 8.617343e-5;
constexpr double MU_B = 5.788381804e-5;

struct Finished {
    test_support::run_result r;
    std::filesystem::path folder;
    Rows rows(const std::string& file) const { return numeric_rows(folder / file); }
};

std::string example(const std::string& name) {
    return read_file(SEMQUILL_EXAMPLES_DIR "/semquill/" + name + ".in");
}

Finished run(const std::string& name, const std::string& text, const std::string& outputFolder,
             const std::vector<std::string>& options = {}, const std::filesystem::path& reuse = {}) {
    const auto dir = reuse.empty() ? fresh_dir("quantum_examples_" + name) : reuse;
    write_file(dir / "run.in", text);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    std::vector<std::string> args = options;
    args.push_back("run.in");
    return {test_support::run_program(SEMQUILL_EXE, args, o), dir / outputFolder};
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The value of column k of the row nearest to x.
double at(const Rows& rows, double x, std::size_t k = 1) {
    const std::vector<double>* best = nullptr;
    for (const auto& row : rows)
        if (!best || std::abs(row[0] - x) < std::abs((*best)[0] - x)) best = &row;
    return best ? (*best)[k] : NAN;
}

// The bound states of a square well of width L and depth V (masses mw inside, mb outside, BenDaniel-Duke
// matching of psi and psi'/m): even states k tan(kL/2)/mw = kappa/mb, odd ones -k cot(kL/2)/mw = kappa/mb,
// each by bisection on its branch of the tangent.
double finiteWell(int n, double L, double V, double mw, double mb) {
    auto f = [&](double E) {
        const double k = std::sqrt(mw * E / C), kappa = std::sqrt(mb * (V - E) / C);
        const double t = std::tan(k * L / 2);
        return n % 2 == 1 ? k * t / mw - kappa / mb : -k / (t * mw) - kappa / mb;
    };
    // Branch n lies between k L = (n - 1) pi and n pi.
    const double pi = std::numbers::pi;
    double lo = C / mw * std::pow((n - 1) * pi / L, 2) * (1 + 1e-12) + 1e-12;
    double hi = std::min(V, C / mw * std::pow(n * pi / L, 2)) * (1 - 1e-12);
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (f(mid) > 0 ? hi : lo) = mid;
    }
    return (lo + hi) / 2;
}

constexpr double WELL_DEPTH = 0.259369; // eV: the database's Gamma offset of Al(0.3)Ga(0.7)As at 300 K
constexpr double HH_DEPTH = 0.159;      // eV: the heavy-hole offset

} // namespace

// The undoped well as shipped (0.1 nm): "  Solving 1 exact 1-band ..." for each band, the spectrum's header,
// E1 and E2 above the well's conduction-band edge and HH1 below its heavy-hole edge at the finite-well
// levels of the database's offsets and masses; on 0.2 and 0.05 nm grids E1 converges with the square of
// the spacing.
TEST(QuantumExamples, SquareWellAgainstTheFiniteWellLevels) {
    const double E1 = finiteWell(1, 10, WELL_DEPTH, 0.067, 0.0919),
                 E2 = finiteWell(2, 10, WELL_DEPTH, 0.067, 0.0919);
    const double HH1 = finiteWell(1, 10, HH_DEPTH, 0.3497, 0.3863);
    EXPECT_NEAR(E1 * 1e3, 30.844, 5e-4);
    EXPECT_NEAR(E2 * 1e3, 121.326, 5e-4);
    EXPECT_NEAR(HH1 * 1e3, 7.786, 5e-4);
    const std::string shipped = example("quantum_well_flat_1d");
    const auto f = run("flat", shipped, "output/quantum_well_flat_1d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "\n  Solving 1 exact 1-band Schroedinger equation(s)...\n")) << f.r.out;
    const std::string spectrum = read_file(f.folder / "wf_spectrum_well_gamma.dat");
    EXPECT_EQ(spectrum.substr(0, spectrum.find('\n') + 1), "no.  energy(eV)     occupation\n");
    const double Ec = at(f.rows("bandedge_gamma.dat"), 25), Ehh = at(f.rows("bandedge_hh.dat"), 25);
    const Rows gamma = f.rows("wf_spectrum_well_gamma.dat"), hh = f.rows("wf_spectrum_well_hh.dat");
    ASSERT_EQ(gamma.size(), 2u);
    ASSERT_EQ(hh.size(), 2u);
    EXPECT_NEAR((gamma[0][1] - Ec) * 1e3, 30.844, 0.1);
    EXPECT_NEAR((gamma[1][1] - Ec) * 1e3, 121.326, 0.1);
    EXPECT_NEAR((Ehh - hh[0][1]) * 1e3, 7.786, 0.1);

    const double spacings[3] = {0.2, 0.1, 0.05};
    double errors[3];
    for (int i = 0; i < 3; ++i) {
        const std::string text =
            replaced(shipped, "$spacing = 0.1 ", "$spacing = " + std::to_string(spacings[i]) + " ");
        const auto g = i == 1 ? f : run("flat_grid", text, "output/quantum_well_flat_1d");
        ASSERT_EQ(g.r.status, 0) << g.r.out;
        errors[i] = (g.rows("wf_spectrum_well_gamma.dat")[0][1] - Ec - E1) * 1e3;
    }
    EXPECT_NEAR(std::abs(errors[0]), 0.039, 0.001);
    EXPECT_NEAR(std::abs(errors[2]), 0.0024, 0.0002);
    EXPECT_NEAR(errors[0] / errors[1], 4.0, 0.1);
    EXPECT_NEAR(errors[1] / errors[2], 4.0, 0.1);
}

// The doped well converges: its electrons neutralize the donors, 1e12 cm^-2 (0.01 nm^-2) each, and the
// occupations of its states add up to that, each between the two-dimensional densities of states of the
// well's and the barrier's mass at the Fermi level 0.
TEST(QuantumExamples, SelfConsistentWellIsNeutral) {
    const auto f = run("sp", example("quantum_well_sp_1d"), "output/quantum_well_sp_1d");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    EXPECT_TRUE(contains(f.r.out, "******  SOLVING QUANTUM-POISSON EQUATIONS ******")) << f.r.out;
    EXPECT_FALSE(contains(f.r.out, "did not converge")) << f.r.out;
    const std::string charges = read_file(f.folder / "total_charges.dat");
    auto value = [&](const std::string& label) {
        const auto p = charges.find(label);
        return p == std::string::npos ? NAN : std::stod(charges.substr(p + label.size()));
    };
    EXPECT_NEAR(value("electron: "), -0.01, 1e-5) << charges;
    EXPECT_NEAR(value("donor:    "), 0.01, 1e-5) << charges;
    const double kT = KB * 300, perCm2 = 1e-14;
    double sum = 0;
    for (const auto& row : f.rows("wf_spectrum_well_gamma.dat")) {
        const double E = row[1], occupation = row[2];
        sum += occupation;
        auto sheet = [&](double m) {
            return kT * m / (2 * std::numbers::pi * C) * std::log1p(std::exp(-E / kT)) / perCm2;
        };
        EXPECT_GT(occupation, sheet(0.067)) << E;
        EXPECT_LT(occupation, sheet(0.0919)) << E;
    }
    EXPECT_NEAR(sum / 1e12, 1, 1e-3);
}

// Bulk GaAs at 4 K in 8 bands: the gap and the spin-orbit splitting at k = 0, and the conduction-band mass
// from the dispersion along y at 0.005 of 2 pi / a (0.05568 nm^-1): 0.067017 from the rescaled parameters.
TEST(QuantumExamples, BulkEightBandGaAs) {
    const auto f = run("kp8", example("kp8_bulk_gaas"), "output/kp8_bulk_gaas");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const Rows E = f.rows("wf_spectrum_bulk_kp8.dat");
    ASSERT_EQ(E.size(), 8u);
    EXPECT_NEAR(E[6][1] - E[5][1], 1.518958, 1e-4);
    EXPECT_NEAR(E[5][1] - E[0][1], 0.341, 1e-4);
    for (const char* direction : {"x", "y", "z"})
        EXPECT_TRUE(
            contains(f.r.out, std::string(direction) +
                                  "-direction: solving 11 exact 8-band Schroedinger equation(s)...\n"));
    const Rows y = f.rows("wf_dispersion_2_bulk_kp8.dat");
    ASSERT_EQ(y.size(), 11u);
    EXPECT_NEAR(y.back()[0], 0.005, 1e-15);
    const double k = 0.05568, rise = y.back()[7] - y.front()[7];
    EXPECT_NEAR(C * k * k / rise / 0.067, 1, 0.01);
    EXPECT_TRUE(std::filesystem::exists(f.folder / "wf_components_bulk_kp8.dat"));
}

// Without a magnetic field every 8-band state of bulk GaAs is one of a Kramers pair, at every wave vector of
// the three dispersions: the shift-invert solver used to return a single copy of a pair at some of them
// (along x at 0.9 of the zone), with the next level in the other's place.
TEST(QuantumExamples, BulkEightBandDispersionsHaveEveryKramersCopy) {
    const auto f = run("kp8_pairs", example("kp8_bulk_gaas"), "output/kp8_bulk_gaas");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    for (const char* file :
         {"wf_dispersion_1_bulk_kp8.dat", "wf_dispersion_2_bulk_kp8.dat", "wf_dispersion_3_bulk_kp8.dat"}) {
        const Rows rows = f.rows(file);
        ASSERT_EQ(rows.size(), 11u) << file;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 9u) << file;
            std::vector<double> e(row.begin() + 1, row.end());
            std::sort(e.begin(), e.end());
            for (std::size_t i = 0; i + 1 < e.size(); i += 2)
                EXPECT_NEAR(e[i], e[i + 1], 1e-7) << file << " k " << row[0] << " state " << i + 1;
        }
    }
}

// A periodic boundary joins a region's two ends, which meet only where the region spans a periodic direction
// of the grid: with the example's periodic grid the region may say so and keeps the bulk gap; without
// "periodic { x = yes }", or over half the period, the run stops naming the region and the direction, and
// no spectrum is written.
TEST(QuantumExamples, PeriodicRegionNeedsThePeriodicGrid) {
    const std::string periodic = replaced(example("kp8_bulk_gaas"), "        no_density = yes\n",
                                          "        boundary { x = periodic }\n        no_density = yes\n");
    const auto f = run("kp8_periodic", periodic, "output/kp8_bulk_gaas");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const Rows E = f.rows("wf_spectrum_bulk_kp8.dat");
    ASSERT_EQ(E.size(), 8u);
    EXPECT_NEAR(E[6][1] - E[5][1], 1.518958, 1e-4);
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } stops[] = {
        {"grid_not_periodic", replaced(periodic, "    periodic { x = yes }\n", ""),
         "ERROR: Quantum region 'bulk' has a periodic boundary along x, but the grid is not periodic along x "
         "(QuantumRegion::setup)!\nThe boundary is item 'x' = periodic of group 'quantum/region/boundary' in "
         "run.in, line 58; the group 'grid/periodic' does not make x periodic.\n"},
        {"half_period", replaced(periodic, "        x = [0, $cell]\n", "        x = [0, $cell / 2]\n"),
         "ERROR: Quantum region 'bulk' has a periodic boundary along x, but does not span the periodic grid "
         "along x (QuantumRegion::setup)!\nThe boundary is item 'x' = periodic of group "
         "'quantum/region/boundary' in run.in, line 59; the region's extent is item 'x' = [0, 1] of group "
         "'quantum/region' in run.in, line 58, and a periodic boundary needs the whole period of the "
         "grid.\n"},
    };
    for (const auto& c : stops) {
        const auto stopped = run(std::string("kp8_") + c.name, c.text, "output/kp8_bulk_gaas");
        EXPECT_EQ(stopped.r.status, 255) << c.name << "\n" << stopped.r.out;
        EXPECT_TRUE(contains(stopped.r.out, c.message)) << c.name << "\n" << stopped.r.out;
        EXPECT_FALSE(std::filesystem::exists(stopped.folder / "wf_spectrum_bulk_kp8.dat")) << c.name;
    }
}

// The lowest state of a 50 nm GaAs box in 20 T along z lies at the lowest Landau level lowered by the spin
// Zeeman energy: hbar omega_c / 2 - g muB B / 2 = 16.120 meV (m 0.067, g 2.0023) above the band edge.
TEST(QuantumExamples, LandauLevelOfABoxIn20Tesla) {
    const std::string text =
        "global { simulate2D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
        "  substrate { name = \"GaAs\" } magnetic_field { direction = [0, 0, 1] strength = 20 } }\n"
        "run { solve_quantum {} }\noutput { directory = \"landau\" }\n"
        "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 50 spacing = 0.5 } }\n"
        "  ygrid { line { pos = 0 spacing = 0.5 } line { pos = 50 spacing = 0.5 } } }\n"
        "contacts { fermi { name = c bias = 0 } }\n"
        "structure { region { everywhere {} binary { name = \"GaAs\" } }\n"
        "  region { rectangle { x = [0, 0.5] y = [0, 0.5] } contact { name = c } } }\n"
        "classical { Gamma {} }\n"
        "quantum { region { name = box x = [0, 50] y = [0, 50] boundary { x = dirichlet y = dirichlet }\n"
        "  Gamma { num_ev = 2 abs_cutoff = 0.66 } } }\n";
    const auto f = run("landau", text, "landau");
    ASSERT_EQ(f.r.status, 0) << f.r.out;
    const auto p = f.r.out.find("conduction band minimum: ");
    ASSERT_NE(p, std::string::npos);
    const double Ec = std::stod(f.r.out.substr(p + 25));
    const double expected = MU_B * 20 / 0.067 - 2.0023 * MU_B * 20 / 2;
    EXPECT_NEAR(expected * 1e3, 16.120, 5e-4);
    const Rows E = f.rows("wf_spectrum_box_gamma.dat");
    ASSERT_FALSE(E.empty());
    EXPECT_NEAR((E[0][1] - Ec) / expected, 1, 0.01);
}

// The exchange-correlation models in the doped well: "lda" computes the potentials without a spin
// polarization, "lsda" with one and writes its fields; a spin polarization without "lsda" stops. The solvers'
// potentials join the resume files, and a resumed run reads them instead of approximating them again.
TEST(QuantumExamples, ExchangeCorrelationAndResumeFiles) {
    const std::string well = example("quantum_well_sp_1d");
    auto with = [&](const std::string& xc) {
        return replaced(well, "quantum {\n", "quantum {\n    exchange_correlation { " + xc + " }\n");
    };
    const auto lda =
        run("lda", with("type = lda output_exchange_correlation {}"), "output/quantum_well_sp_1d");
    ASSERT_EQ(lda.r.status, 0) << lda.r.out;
    EXPECT_TRUE(contains(lda.r.out, "\nCalculating approximated exchange correlation potential...\n"));
    EXPECT_TRUE(contains(lda.r.out, "\nCalculating exchange correlation potential...\n"));
    EXPECT_FALSE(contains(lda.r.out, "Calculating spin polarization..."));
    EXPECT_TRUE(std::filesystem::exists(lda.folder / "xc_potential_well_gamma_1.dat"));
    EXPECT_FALSE(std::filesystem::exists(lda.folder / "xc_potential_well_gamma_2.dat"));
    EXPECT_TRUE(std::filesystem::exists(lda.folder / "raw_xcpot_well_gamma.dat"));
    // The potential is attractive for electrons and repulsive for holes, tens of meV at most.
    const Rows xc = lda.rows("xc_potential_well_gamma_1.dat");
    EXPECT_LT(at(xc, 25), 0);
    EXPECT_GT(at(xc, 25), -0.05);

    const auto resumed = run("lda", with("type = lda output_exchange_correlation {}"),
                             "output/quantum_well_sp_1d", {"-r"}, lda.folder.parent_path().parent_path());
    ASSERT_EQ(resumed.r.status, 0) << resumed.r.out;
    EXPECT_FALSE(contains(resumed.r.out, "Calculating approximated exchange correlation potential..."));

    // A field of 5 T along the spin axis splits the two spin copies of each level by about 0.6 meV and
    // polarizes the electrons.
    const std::string lsdaText = with("type = lsda initial_spin_pol = 0.3 output_spin_polarization {}");
    const auto lsda = run("lsda",
                          replaced(lsdaText, "    substrate { name = \"GaAs\" }\n",
                                   "    substrate { name = \"GaAs\" }\n"
                                   "    magnetic_field { direction = [0, 0, 1] strength = 5 }\n"),
                          "output/quantum_well_sp_1d");
    ASSERT_EQ(lsda.r.status, 0) << lsda.r.out;
    EXPECT_TRUE(contains(lsda.r.out, "\nCalculating spin polarization...\n"));
    for (const char* file : {"electron_spin_polarization.dat", "hole_spin_polarization.dat"})
        EXPECT_TRUE(std::filesystem::exists(lsda.folder / file)) << file;
    EXPECT_GT(std::abs(at(lsda.rows("electron_spin_polarization.dat"), 25)), 1e-3);

    // Without a field the two spin copies of each level coincide and the run settles unpolarized: each
    // spectrum holds both copies of its lowest level (the heavy holes' pair used to come out as one copy
    // of HH1 and HH2), whose spins cancel, and the polarization vanishes.
    const auto zero = run("lsda_zero_field", lsdaText, "output/quantum_well_sp_1d");
    ASSERT_EQ(zero.r.status, 0) << zero.r.out;
    for (const char* file : {"wf_spectrum_well_gamma.dat", "wf_spectrum_well_hh.dat"}) {
        const Rows E = zero.rows(file);
        ASSERT_EQ(E.size(), 2u) << file;
        ASSERT_EQ(E[0].size(), 4u) << file;
        EXPECT_NEAR(E[0][1], E[1][1], 2e-12) << file;
        EXPECT_NEAR(E[0][2], E[1][2], 1e-9 * E[0][2]) << file;
        EXPECT_NEAR(E[0][3] + E[1][3], 0, 1e-9 * E[0][2]) << file;
    }
    for (const char* file : {"electron_spin_polarization.dat", "hole_spin_polarization.dat"})
        for (const auto& row : zero.rows(file))
            EXPECT_NEAR(row[1], 0, 1e-6) << file << " " << row[0];

    const auto stop = run("lda_spin", with("type = lda initial_spin_pol = 0.3"), "output/quantum_well_sp_1d");
    EXPECT_EQ(stop.r.status, 255);
    EXPECT_TRUE(contains(stop.r.out, "\nQuantum::computeApproxXC(): LSDA model needed\n")) << stop.r.out;
}

// The zero-field LSDA run of the doped well with 3 states of each band: the heavy holes' levels are spin
// pairs, so 3 states take one copy of the second pair (the electrons' pairs are split by their
// polarization). Each solve that cuts it says so once, naming the count and the level; with 2 states
// (whole pairs) no solve does. The run used to end 91.5 % spin polarized without a word.
TEST(QuantumExamples, ACountThatCutsASpinPairIsWarnedOncePerSolve) {
    const std::string lsda = replaced(example("quantum_well_sp_1d"), "quantum {\n",
                                      "quantum {\n    exchange_correlation { type = lsda initial_spin_pol = "
                                      "0.3 output_spin_polarization {} }\n");
    const std::string three = replaced(replaced(lsda, "Gamma { num_ev = 2 }", "Gamma { num_ev = 3 }"),
                                       "HH { num_ev = 2 }", "HH { num_ev = 3 }");
    const auto cut = run("lsda_three", three, "output/quantum_well_sp_1d");
    ASSERT_EQ(cut.r.status, 0) << cut.r.out;
    // The output of each solve runs from its "Solving" line to the next.
    int solves = 0, warned = 0, here = 0;
    for (const auto& l : test_support::lines_of(cut.r.out)) {
        if (contains(l, "1-band Schroedinger equation(s)...")) {
            ++solves;
            here = 0;
        }
        if (!contains(l, "states requested cut the degenerate level")) continue;
        ++warned;
        EXPECT_EQ(++here, 1) << l;
        EXPECT_TRUE(
            contains(l, "WARNING: SparseMatrix:arpack(), the 3 states requested cut the degenerate level "
                        "at -1.49"))
            << l;
        EXPECT_TRUE(contains(l, " eV (1 of its copies among them)")) << l;
    }
    EXPECT_GE(warned, 1) << cut.r.out;
    EXPECT_LT(warned, solves);
    const auto whole = run("lsda_two", lsda, "output/quantum_well_sp_1d");
    ASSERT_EQ(whole.r.status, 0) << whole.r.out;
    EXPECT_FALSE(contains(whole.r.out, "cut the degenerate level")) << whole.r.out;
}

// A periodic cell of bulk In(0.2)Ga(0.8)As grown pseudomorphically on GaAs(001): the 8-band states at k = 0
// carry the strain of the run, so each pair sits on its strained band edge of the classical model, shifted
// from the unstrained edge by a_c tr(eps) (Gamma) and by the 6x6 strain Hamiltonian (holes).
TEST(QuantumExamples, StrainedEightBandEdges) {
    std::string text = replaced(example("kp8_bulk_gaas"), "binary { name = \"GaAs\" }",
                                "ternary_constant { name = \"InGaAs\" alloy_x = 0.2 }");
    text = replaced(text, "temperature = 4 ", "temperature = 300 ");
    text = replaced(text, "    calculate_dispersion { num_points = 11 relative_size = 0.005 }\n", "");
    text = replaced(text, "    LH {}\n", "    LH {}\n    SO {}\n    output_bandedges {}\n");
    const std::string strained =
        replaced(replaced(text, "    solve_quantum {}\n", "    solve_strain {}\n    solve_quantum {}\n"),
                 "\nclassical {", "\nstrain { pseudomorphic_strain {} }\n\nclassical {");
    const auto s = run("kp8_strained", strained, "output/kp8_bulk_gaas");
    const auto p = run("kp8_unstrained", text, "output/kp8_bulk_gaas");
    ASSERT_EQ(s.r.status, 0) << s.r.out;
    ASSERT_EQ(p.r.status, 0) << p.r.out;
    // Holes come first, the band edge nearest the gap last: split-off, light and heavy holes, then Gamma.
    const struct {
        const char* band;
        std::size_t state;
        double shift;
    } bands[] = {{"so", 0, -0.036654}, {"lh", 2, -0.050804}, {"hh", 4, 0.037279}, {"gamma", 6, 0.100122}};
    const Rows Es = s.rows("wf_spectrum_bulk_kp8.dat"), Ep = p.rows("wf_spectrum_bulk_kp8.dat");
    ASSERT_EQ(Es.size(), 8u);
    ASSERT_EQ(Ep.size(), 8u);
    for (const auto& b : bands) {
        const std::string file = std::string("bandedge_") + b.band + ".dat";
        const double edgeS = at(s.rows(file), 1), edgeP = at(p.rows(file), 1);
        for (std::size_t n : {b.state, b.state + 1}) {
            EXPECT_NEAR(Es[n][1], edgeS, 1e-9) << b.band << " " << n;
            EXPECT_NEAR(Ep[n][1], edgeP, 1e-9) << b.band << " " << n;
        }
        EXPECT_NEAR(Es[b.state][1] - Ep[b.state][1], b.shift, 2e-4) << b.band;
    }
}

// The 8-band well of the optics example (its optics left out, which take spin pairs only) by the dense
// solve: its electron and hole levels are spin pairs, so an odd count cuts the last pair, and that solve
// says so once, naming the carriers, the count and the level; whole pairs get no word. The dense solve
// computes one state more on each carrier's far side for that, and used to return the cut pair silently.
TEST(QuantumExamples, DenseSolveWarnsWhenACountCutsASpinPair) {
    std::string base = example("optics_qw_kp8_1d");
    base = base.substr(0, base.find("\noptics {")) + "\n";
    struct row {
        int electrons, holes;
        std::string line;
    };
    for (const row& c :
         {row{3, 6,
              "WARNING: Schroedinger::solveDense(), the 3 electron states requested cut the degenerate level "
              "at 0.7496"},
          row{2, 5,
              "WARNING: Schroedinger::solveDense(), the 5 hole states requested cut the degenerate level at "
              "-0.8310"},
          row{2, 6, ""}}) {
        const std::string what =
            std::to_string(c.electrons) + " electrons, " + std::to_string(c.holes) + " holes";
        const std::string text = replaced(base, "kp_8band { num_electrons = 2 num_holes = 6 lapack {} }",
                                          "kp_8band { num_electrons = " + std::to_string(c.electrons) +
                                              " num_holes = " + std::to_string(c.holes) + " lapack {} }");
        const auto r = run("dense_cut_" + std::to_string(c.electrons) + "_" + std::to_string(c.holes), text,
                           "output/optics_qw_kp8_1d");
        ASSERT_EQ(r.r.status, 0) << what << "\n" << r.r.out;
        std::size_t warned = 0;
        for (const auto& l : test_support::lines_of(r.r.out))
            if (l.find("cut the degenerate level") != std::string::npos) {
                ++warned;
                EXPECT_EQ(l.rfind(c.line, 0), 0u) << what << ": " << l;
                EXPECT_NE(
                    l.find(" eV (1 of its copies among them): sums over the states depend on the solver."),
                    std::string::npos)
                    << l;
            }
        EXPECT_EQ(warned, c.line.empty() ? 0u : 1u) << what << "\n" << r.r.out;
    }
}
