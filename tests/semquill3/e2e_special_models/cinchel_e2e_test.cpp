// End-to-end runs of flow scheme 200 with the integrated tight-binding
// program on the shipped example "cinchel_gap_bulk" (two-atom GaP cell,
// sp3s* with spin-orbit coupling, H of dimension 20) and its variants.
// Expected energies: the built-in bulk model of the same parameters (flow
// scheme 60) at Gamma and X, shifted by the valence-band top E_ref =
// -0.000001 eV.
#include "cinchel_band_files.hpp"
#include "sq3_run_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

using cinchel_e2e::fields;
using test_support::has_words;
using test_support::numbers_of;
using test_support::replaced;

const std::filesystem::path example_dir =
    std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cinchel_gap_bulk";

class CinchelRuns : public sq3_run_fixture {
  protected:
    CinchelRuns() : sq3_run_fixture("sq3_cinchel_") {}
    void SetUp() override {
        sq3_run_fixture::SetUp();
        for (const char* f : {"gap_cinchel.in", "gap_k_vectors.in", "states.in"})
            test_support::write_file(dir / f, read_file(example_dir / f));
    }
    static std::string input() { return read_file(example_dir / "cinchel_gap_bulk.in"); }
    // The example with one "$cinchel" line replaced.
    static std::string with(const std::string& from, const std::string& to) {
        return replaced(input(), from, to);
    }
    static std::string with_zheevx(std::string text) {
        return replaced(
            text, "$simulation-flow-control",
            "$numeric-control\n simulation-dimension = 1\n schroedinger-kp-ev-solv = LAPACK-ZHEEVX\n"
            "$end_numeric-control\n\n$simulation-flow-control");
    }
    void k_vectors(const std::string& records) const {
        test_support::write_file(dir / "gap_k_vectors.in", records);
    }
    // "gap10.in": the example's cell with the five d states added at 30 eV
    // (no d couplings), so that the s, p and s* bands stay as they are.
    void write_ten_state_input() const {
        std::string ten = read_file(example_dir / "gap_cinchel.in");
        ten = replaced(ten, "state_name = 's', 'px', 'py', 'pz', 'se'",
                       "state_name = 's', 'px', 'py', 'pz', 'se', 'dxy', 'dyz', 'dzx', 'dx2y2', 'dz2r2'");
        ten = replaced(ten, "7.9967\n", "7.9967 30 30 30 30 30\n");
        ten = replaced(ten, "11.9005\n", "11.9005 30 30 30 30 30\n");
        test_support::write_file(dir / "gap10.in", ten);
    }
    bool exists(const std::string& name) const {
        return std::filesystem::exists(dir / "output" / "tb" / name);
    }
    std::vector<std::string> lines(const std::string& name) const {
        return lines_of(read_file(dir / "output" / "tb" / name));
    }
    static int count_lines(const std::string& text, const std::string& part) {
        int n = 0;
        for (const std::string& l : lines_of(text))
            n += l.find(part) != std::string::npos;
        return n;
    }
};

const char* const setting_option = " cinchel-option                  = eigenvalues-only";
const char* const setting_debug = " debug-level                     = 1";
const char* const setting_sample = " k-vectors-sample-type           = band";
const char* const setting_file = " filename-cinchel                = gap_cinchel.in";

// Gamma, bands 1..19 (window 1..19 around band 8), from the built-in bulk model
// (flow scheme 60) of the same parameters.
const std::vector<double> gamma_bands = {
    -13.188529, -13.188529, -0.080011, -0.080011, 0,        0,        0,        0,        2.778901, 2.778901,
    4.844643,   4.844643,   5.034782,  5.034782,  5.034782, 5.034782, 7.996701, 7.996701, 11.900501};

TEST_F(CinchelRuns, ExampleWritesTheBandStructureOfLGammaX) {
    const auto r = run(input());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* l : {" main: Special feature:            Cinchel (superlattice)",
                          "  Using Scholz model:", " number_of_band_fermienergy =        8"})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    EXPECT_TRUE(has_words(r.out, "dimension of Hamiltonian: N = 20")) << r.out;
    EXPECT_EQ(count_lines(r.out, " k vector = "), 4);
    EXPECT_FALSE(contains(r.out, "Calculate eigenvalues in interval"));
    const auto ek = lines("out_ek_cinchel.dat");
    ASSERT_EQ(ek.size(), 4u);
    EXPECT_EQ(std::count(ek[0].begin(), ek[0].end(), '\t'), 3 + 19);
    const std::vector<std::vector<double>> k = {{1, 0.5, 0.5, 0.5}, {2, 0, 0, 0}, {3, 0, 0.5, 0.5}};
    for (std::size_t m = 0; m < 3; ++m) {
        const auto v = fields(ek[m + 1]);
        ASSERT_EQ(v.size(), 4u + 19u) << ek[m + 1];
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(v[i], k[m][i]);
        // Kramers pairs: spin degenerate at L, Gamma and X.
        for (std::size_t b = 4; b + 1 < 22; b += 2)
            EXPECT_NEAR(v[b], v[b + 1], 2e-6) << m << " " << b;
    }
    const auto g = fields(ek[2]);
    for (std::size_t b = 0; b < 19; ++b)
        EXPECT_NEAR(g[4 + b], gamma_bands[b], 2e-6) << "band " << b + 1;
    const auto x = fields(ek[3]);
    EXPECT_NEAR(x[4], -11.386578, 2e-6);
    EXPECT_NEAR(x[12], 2.431682, 2e-6);
    EXPECT_NEAR(x[13], 2.431682, 2e-6);
    // The unshifted file is larger by E_ref; the k index stands first.
    const auto edges = lines("out_ek_cinchel_new_bandedges.dat");
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0].substr(0, 6), "#    \t");
    EXPECT_EQ(edges[2].substr(0, 13), "           2\t");
    EXPECT_NEAR(fields(edges[2])[9], 2.778901 - 0.000001, 2e-6);
}

// ZHEEVX solves the window only, with the same energies; a lattice-only
// run stops after the lattice printout without opening a file.
TEST_F(CinchelRuns, WindowSolverAndLatticeOnly) {
    auto r = run(input());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto full = lines("out_ek_cinchel.dat");
    r = run(with_zheevx(input()));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(count_lines(r.out, " Calculate eigenvalues in interval [       1,      19]."), 4) << r.out;
    const auto window = lines("out_ek_cinchel.dat");
    ASSERT_EQ(window.size(), full.size());
    for (std::size_t m = 1; m < full.size(); ++m) {
        const auto a = fields(full[m]), b = fields(window[m]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9) << m << " " << i;
    }
    std::filesystem::remove_all(dir / "output");
    r = run(with(setting_debug, " debug-level = 1\n calculate-only-lattice-geometry = yes"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "   2 P         1 Ga         1    2.35992")) << r.out;
    EXPECT_FALSE(contains(r.out, "gap_k_vectors.in")) << r.out;
    EXPECT_FALSE(contains(r.out, " k vector = "));
    EXPECT_FALSE(exists("out_ek_cinchel.dat"));
}

// The path value of the first two files: the signed |k| for "xyz"
// (negative with a negative x or y component, not with only z negative),
// the k index in 12 columns for other sample types.
TEST_F(CinchelRuns, PathValueOfTheBandFiles) {
    // Cartesian (units 2 pi / a): 0.5 b1 = (-1/2, 1/2, 1/2), b2 + b3 along
    // +x, 0.5 b3 = (1/2, 1/2, -1/2).
    k_vectors("    3   0.0 0.0 0.0\n 1.0 0.5 0.0 0.0\n 2.0 0.0 0.5 0.5\n 3.0 0.0 0.0 0.5\n");
    const double two_pi_a = 2 * M_PI / 5.45;
    struct row {
        const char* type;
        std::vector<double> path;
    };
    const row rows[] = {
        {"xyz", {-std::sqrt(0.75) * two_pi_a, two_pi_a, std::sqrt(0.75) * two_pi_a}},
        {"band", {1, 2, 3}},
    };
    for (const row& c : rows) {
        const auto r = run(with(setting_sample, std::string(" k-vectors-sample-type = ") + c.type));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        for (const char* f : {"out_ek_cinchel_new.dat", "out_ek_cinchel_new_bandedges.dat"}) {
            const auto l = lines(f);
            ASSERT_EQ(l.size(), 4u) << f;
            EXPECT_EQ(l[0].rfind(std::string(c.type) == "xyz" ? "|k|[1/Angstrom] \t" : "#    \t", 0), 0u)
                << f;
            for (std::size_t m = 0; m < 3; ++m) {
                EXPECT_NEAR(fields(l[m + 1])[0], c.path[m], 1e-9) << c.type << " " << f << " " << m;
                if (std::string(c.type) == "band") {
                    EXPECT_EQ(l[m + 1].find('\t'), 12u);
                }
            }
        }
    }
}

// No vectors: Gamma alone, the matrix files keep their headers. Three
// vectors with the second and third along [100] and [010]: the Rashba-BIA
// table, one line per band pair of the window whose upper band the solver
// produced (ZHEEV: up to band 20; ZHEEVX: up to the window's top, 19).
TEST_F(CinchelRuns, NoVectorsAndTheRashbaTable) {
    k_vectors("    0   0.0 0.0 0.0\n");
    const std::string matrices =
        replaced(with(setting_option, " cinchel-option = eigenvalues-only\n output-Hamiltonian = full\n"
                                      " calculate-k-derivatives = all"),
                 setting_debug, " debug-level = 1");
    auto r = run(matrices);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(count_lines(r.out, " k vector = "), 1);
    EXPECT_TRUE(contains(r.out, "reference energy at Gamma point: E_ref =")) << r.out;
    for (const char* f : {"hamcinchelout.dat", "derivative1.dat", "derivative2.dat"}) {
        ASSERT_EQ(lines(f).size(), 2u) << f;
        EXPECT_EQ(lines(f)[1], "        0") << f;
    }
    EXPECT_EQ(lines("hamcinchelout.dat")[0],
              " nr k-vectors//cart. k-vec,actual dim/full matrix column-wise - only "
              "nonzero elmts.. row col Re H Im H");
    EXPECT_EQ(lines("derivative1.dat")[0],
              " nr k-vectors//cart. k-vec,actual dim/full spin-up matrices Re "
              "(d/dk_i)H(k), Im (d/dk_i)H(k), i=x,y,z/ column-wise - only nonzero elmts");
    EXPECT_EQ(lines("out_ek_cinchel.dat").size(), 1u);

    k_vectors("    3   0.0 0.0 0.0\n 1.0 0.01 0.0 0.0\n 2.0 0.0 0.05 0.05\n 3.0 0.05 0.0 0.05\n");
    // One record per k vector after Gamma in each matrix file.
    r = run(matrices);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* f : {"hamcinchelout.dat", "derivative1.dat", "derivative2.dat"})
        EXPECT_EQ(count_lines(read_file(dir / "output" / "tb" / f), "  k-vector, matrix dim/matrix"), 3) << f;
    struct row {
        bool zheevx;
        int lines;
    };
    for (const row c : {row{false, 10}, row{true, 9}}) {
        r = run(c.zheevx ? with_zheevx(input()) : input());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const auto at = r.out.find(" Rashba-BIA coupling from 100 and 010 in eVA");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string table = r.out.substr(at, r.out.find(" main: flow-scheme part finished.") - at);
        EXPECT_EQ(count_lines(table, "     (  "), c.lines) << table;
        EXPECT_EQ(count_lines(table, "(  -6/  -7)"), 1) << table;
        EXPECT_EQ(count_lines(table, "(  12/  11)"), c.zheevx ? 0 : 1) << table;
        // The splittings of every k vector skip the same pair.
        EXPECT_EQ(count_lines(r.out, "dE(  11)/2dk.."), c.zheevx ? 0 : 3) << r.out;
    }
}

// The layer densities of a ten-state input (d at 30 eV) for the lowest
// conduction pair: headings, the weights of a normalised band, the shifted
// copy; without a zero vector the files hold their headings only.
TEST_F(CinchelRuns, LayerDensitiesAtGamma) {
    write_ten_state_input();
    const std::string in =
        replaced(with(setting_option, " cinchel-option = eigenvectors-and-density\n"
                                      " number-of-band-for-psi = 1\n number-of-bands-to-plot = 1"),
                 setting_file, " filename-cinchel = gap10.in");
    auto r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " |wave function(band,Gamma)|^2 to out_wavegamma")) << r.out;
    const auto sq = lines("Gamma_psi_squared.dat"), sh = lines("Gamma_psi_squared_shift.dat");
    ASSERT_EQ(sq.size(), 3u);
    ASSERT_EQ(sh.size(), 3u);
    EXPECT_EQ(test_support::words_of(sq[0]),
              (std::vector<std::string>{"Layer", "band001_all", "band001_s", "band001_pxy", "band001_pz",
                                        "band001_d", "band001_s*", "band001[eV]"}));
    EXPECT_EQ(sq[0].size(), 8u * 14u);
    std::vector<double> total(7, 0.0);
    for (std::size_t p = 1; p <= 2; ++p) {
        const auto v = numbers_of(sq[p]), w = numbers_of(sh[p]);
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[0], static_cast<double>(p));
        EXPECT_NEAR(v[1], v[2] + v[3] + v[4] + v[5] + v[6], 5e-7);
        EXPECT_NEAR(v[7], 2.778901, 2e-6);
        for (std::size_t i = 1; i < 7; ++i) {
            total[i] += v[i];
            EXPECT_NEAR(w[i], v[i] + v[7], 2e-7) << p << " " << i;
        }
        EXPECT_NEAR(w[7], v[7], 1e-7);
    }
    EXPECT_NEAR(total[1], 1.0, 2e-7);
    EXPECT_NEAR(total[2] + total[3] + total[4] + total[5] + total[6], 1.0, 1e-6);
    const auto psi = lines("Gamma_psi_band002.dat");
    ASSERT_EQ(psi.size(), 3u);
    EXPECT_EQ(test_support::words_of(psi[0]).size(), 41u);
    EXPECT_EQ(test_support::words_of(psi[0])[3], "s_dn_real");
    EXPECT_EQ(numbers_of(psi[1]).size(), 41u);

    k_vectors("    1   0.0 0.0 0.0\n 1.0 0.0 0.5 0.5\n");
    r = run(in);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* f :
         {"Gamma_psi_squared.dat", "Gamma_psi_squared_shift.dat", "Gamma_psi_squared_shift_bandedges.dat",
          "Gamma_psi_band001.dat", "Gamma_psi_band002.dat"})
        EXPECT_EQ(lines(f).size(), 1u) << f;
}

TEST_F(CinchelRuns, GTensorOfTheConductionDoublet) {
    const auto r = run(with(setting_option, " cinchel-option = eigenvectors-and-g-factor\n"
                                            " calculate-k-derivatives = first\n number-of-band-for-psi = 1"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Free g-tensor...")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Total g-tensor...")) << r.out;
    // The z axis of the doublet's pseudo-spin stays the z axis here, so the
    // total tensor's eigenvalues hold g = 1.904804.
    EXPECT_TRUE(contains(r.out, "1.90480")) << r.out;
    EXPECT_TRUE(exists("derivative1.dat"));
}

// Analyses the input cannot serve stop before the k loop, naming the
// cause, and leave no band-structure file behind.
TEST_F(CinchelRuns, AnalysesTheInputCannotServeStopAtSetUp) {
    const std::string density = " cinchel-option = eigenvectors-and-density\n number-of-bands-to-plot = 1\n";
    const std::string gfactor = " cinchel-option = eigenvectors-and-g-factor\n";
    std::string plain = read_file(example_dir / "gap_cinchel.in");
    test_support::write_file(dir / "gap_nonrel.in",
                             replaced(plain, "relativistic = .true.", "relativistic = .false."));
    write_ten_state_input();
    struct row {
        std::string settings;
        bool zheevx, nonrelativistic;
        std::string cause;
        bool ten_states = false;
    };
    const row rows[] = {
        {density + " number-of-band-for-psi = 1", false, false, "need the ten states s, px, py, pz, s*"},
        {density + " number-of-band-for-psi = 32", false, false,
         "40 .. 41 (number-of-band-for-psi = 32, number-of-bands-to-plot = 1), lie outside 1 .. 40.", true},
        {density + " number-of-band-for-psi = 11", true, false, "lie outside the band window 1 .. 19", true},
        {gfactor + " number-of-band-for-psi = 1", false, false, "needs the first k-derivatives"},
        {gfactor + " calculate-k-derivatives = first", false, true,
         "needs a spin-resolved (relativistic) input."},
        {gfactor + " calculate-k-derivatives = all", true, false, "use LAPACK-ZHEEV."},
        {gfactor + " calculate-k-derivatives = first\n number-of-band-for-psi = 12", false, false,
         "bands 20 and 21 (number-of-band-for-psi = 12), lies outside 1 .. 20."},
    };
    for (const row& c : rows) {
        std::filesystem::remove_all(dir / "output");
        std::string in = with(setting_option, c.settings);
        if (c.nonrelativistic) in = replaced(in, setting_file, " filename-cinchel = gap_nonrel.in");
        if (c.ten_states) in = replaced(in, setting_file, " filename-cinchel = gap10.in");
        const auto r = run(c.zheevx ? with_zheevx(in) : in);
        EXPECT_EQ(r.status, 1) << c.settings;
        EXPECT_TRUE(contains(r.out, "Error cinchel: ")) << r.out;
        EXPECT_TRUE(contains(r.out, c.cause)) << c.cause << "\n" << r.out;
        EXPECT_FALSE(exists("out_ek_cinchel.dat")) << c.settings;
        EXPECT_FALSE(contains(r.out, " k vector = ")) << c.settings;
    }
}

} // namespace
