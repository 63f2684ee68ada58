// End-to-end runs of the built-in bulk tight-binding models (flow scheme 60)
// on the shipped example "tight_binding_sp3s_gaas_1d.in" and its variants,
// and of the integrated tight-binding program's modes 200 and 222 up to the
// parts this build does not hold. Expected numbers: closed forms at Gamma,
// the energies of the GaAs set at X and L from an independent dense
// diagonalisation of the same 10 x 10 H(k), and the analytic graphene bands.
#include "sq3_run_fixture.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

using test_support::numbers_of;

class TightBindingRuns : public sq3_run_fixture {
  protected:
    TightBindingRuns() : sq3_run_fixture("sq3_tb_") {}

    static std::string example() {
        return read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                         "tight_binding_sp3s_gaas_1d.in");
    }
    static std::string edited(std::string s, const std::string& from, const std::string& to) {
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
    // The example with its parameter line replaced by `line`.
    static std::string parameters(const std::string& line) {
        return edited(example(),
                      " tight-binding-parameters = -8.3431d0 1.0414d0 -2.6569d0 3.6686d0 8.5914d0 6.7386d0\n"
                      "                            -6.4513d0 1.9546d0 5.0779d0 0d0 4.48d0 5.7839d0\n"
                      "                            4.8422d0 4.8077d0 0d0 0d0\n",
                      line);
    }
    std::vector<std::string> lines(const std::string& name) const { return lines_of(read_file(dir / name)); }
    // The numbers of line n (from 1) of a file, the index field first.
    std::vector<double> line(const std::string& name, std::size_t n) const {
        const auto all = lines(name);
        EXPECT_GE(all.size(), n) << name;
        return all.size() >= n ? numbers_of(all[n - 1]) : std::vector<double>{};
    }
    // Each value of `expected` twice (the spin-degenerate pairs), within tol.
    static void expect_pairs(const std::vector<double>& row, const std::vector<double>& expected, double tol,
                             const std::string& what) {
        ASSERT_EQ(row.size(), 2 * expected.size() + 1) << what;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(row[2 * i + 1], expected[i], tol) << what << " band " << 2 * i + 1;
            EXPECT_NEAR(row[2 * i + 2], expected[i], tol) << what << " band " << 2 * i + 2;
        }
    }
};

double lower(double a, double c, double v) {
    return (a + c) / 2 - std::sqrt((a - c) * (a - c) / 4 + v * v);
}
double upper(double a, double c, double v) {
    return (a + c) / 2 + std::sqrt((a - c) * (a - c) / 4 + v * v);
}

TEST_F(TightBindingRuns, GaAsBandStructureOfTheExample) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " Tight-binding: Calculate band structure E(kx,ky,kz).")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Writing tight-binding output to folder: output/kp/")) << r.out;
    const std::string kp = "output/kp/";
    ASSERT_EQ(lines(kp + "BandStructure.dat").size(), 1312u);
    // Without spin-orbit splittings both files are the same.
    EXPECT_EQ(read_file(dir / (kp + "BandStructure.dat")),
              read_file(dir / (kp + "BandStructure_without_so.dat")));
    // Gamma, k point 347: the s and p bonding/antibonding pairs, the two s*
    // levels; the gap of 1.55 eV the set is fitted to. 1 meV.
    const double tol = 1e-3;
    const double s1 = lower(-8.3431, -2.6569, -6.4513), s2 = upper(-8.3431, -2.6569, -6.4513);
    const double p1 = lower(1.0414, 3.6686, 1.9546), p2 = upper(1.0414, 3.6686, 1.9546);
    expect_pairs(line(kp + "BandStructure.dat", 347), {s1, p1, p1, p1, s2, p2, p2, p2, 6.7386, 8.5914}, tol,
                 "Gamma");
    EXPECT_NEAR(s2 - p1, 1.55, tol);
    expect_pairs(line(kp + "BandStructure.dat", 747),
                 {-9.965526, -7.495825, -2.890056, -2.890056, 2.029995, 2.380003, 7.600056, 7.600056,
                  10.238922, 11.852431},
                 tol, "X");
    expect_pairs(line(kp + "BandStructure.dat", 1),
                 {-10.824174, -6.986179, -1.398606, -1.398606, 1.690238, 3.812329, 6.108606, 6.108606,
                  9.300412, 12.047375},
                 tol, "L");
    // The k points run from L to Gamma without gap; the last is Gamma.
    const auto k = lines(kp + "k_vectors.dat");
    ASSERT_EQ(k.size(), 1313u);
    EXPECT_EQ(numbers_of(k.back()), (std::vector<double>{1312, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto k1 = numbers_of(k[1]);
    EXPECT_NEAR(k1[5], 0.5, 1e-6);
    EXPECT_NEAR(k1[8], std::sqrt(0.75), 1e-6);
    // The rows of H at the 346 points of L - Gamma, then H of the last k
    // point (Gamma) as built, column by column, real and imaginary parts
    // alternating: the on-site s energy of the anion first, Vss g0 = Vss
    // at the head of column 2.
    for (const char* name : {"Hamiltonian_real.dat", "Hamiltonian_imag.dat"}) {
        const auto h = lines(kp + name);
        ASSERT_EQ(h.size(), 346u * 20u + 40u) << name;
        const auto first = numbers_of(h[346 * 20]);
        ASSERT_EQ(first.size(), 20u);
        EXPECT_NEAR(first[0], -8.3431, 1e-6);
        EXPECT_EQ(first[1], 0.0);
        EXPECT_NEAR(numbers_of(h[346 * 20 + 2])[0], -6.4513, 1e-6);
        EXPECT_EQ(numbers_of(h[19]).front(), 20); // row index of the first point's last row
    }
}

TEST_F(TightBindingRuns, BuiltInSetWithSpinOrbitCoupling) {
    const auto r = run(parameters(""));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_pairs(line("output/kp/BandStructure.dat", 347),
                 {-13.188530, -0.080012, -0.000001, -0.000001, 2.778900, 4.844642, 5.034781, 5.034781,
                  7.996700, 11.900500},
                 1e-4, "Gamma with spin-orbit"); // the files hold six significant digits
    const auto without = line("output/kp/BandStructure_without_so.dat", 347);
    ASSERT_EQ(without.size(), 21u);
    for (std::size_t i = 3; i <= 8; ++i)
        EXPECT_NEAR(without[i], -0.026512, 1e-6);
    for (std::size_t i = 11; i <= 16; ++i)
        EXPECT_NEAR(without[i], 4.971242, 1e-5);
}

TEST_F(TightBindingRuns, ZincblendeMethodWithThreeParametersStopsBeforeWriting) {
    const auto r = run(parameters(" tight-binding-parameters = 0d0 2.7d0 0d0\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error SetupTBHamiltonian: TightBindingMethodC ill-defined.")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "output/kp/BandStructureGraphene.dat"));
}

TEST_F(TightBindingRuns, GrapheneBandsAlongThePathAndOnTheGrid) {
    const std::string graphene = edited(parameters(" tight-binding-parameters = 0d0 2.7d0 0d0\n"),
                                        "bulk-zincblende-sp3s*-nn", "bulk-graphene-Saito-nn");
    const auto r = run(edited(graphene, " destination-directory = kp/\n",
                              " destination-directory = kp/\n bulk-kp-dispersion-3D = graphene\n"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string kp = "output/kp/";
    ASSERT_EQ(lines(kp + "BandStructureGraphene.dat").size(), 1092u);
    // K (Dirac point), Gamma (width 6 gamma0) and M.
    struct point {
        std::size_t n;
        double e;
    };
    for (const point p : {point{1, 0.0}, point{1092, 0.0}, point{462, 8.1}, point{862, 2.7}}) {
        const auto v = line(kp + "BandStructureGraphene.dat", p.n);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_NEAR(v[1], -p.e, 1e-6) << p.n;
        EXPECT_NEAR(v[2], p.e, 1e-6) << p.n;
    }
    for (std::size_t n : {1u, 1092u}) {
        const auto kpl = line(kp + "BandStructureGraphene_kp.dat", n);
        EXPECT_NEAR(kpl[1], 0.0, 1e-6);
        EXPECT_NEAR(kpl[2], 0.0, 1e-6);
    }
    const auto lattice = lines(kp + "lattice_vectors.dat");
    EXPECT_EQ(lattice.size(), 2u + 2u + 2u + 3u + 2u + 6u + 2u + 3u);
    EXPECT_EQ(lattice[2], " 0.8660 -0.5000  0.0000 ");
    // The two tables of the grid: 201 x 201 points (N = 100) from -2/3 to
    // 2/3; Gamma at the centre, K at the edge's middle in ky.
    for (const char* stem : {"BandStructureGraphene_cb", "BandStructureGraphene_vb"}) {
        EXPECT_EQ(lines(kp + stem + ".dat").size(), 201u * 201u) << stem;
        const auto coord = lines(kp + stem + ".coord");
        ASSERT_EQ(coord.size(), 402u) << stem;
        EXPECT_NEAR(numbers_of(coord.front())[0], -2.0 / 3, 1e-6);
        EXPECT_NEAR(numbers_of(coord[200])[0], 2.0 / 3, 1e-6);
    }
    const auto cb = lines(kp + "BandStructureGraphene_cb.dat");
    EXPECT_NEAR(numbers_of(cb[100 + 100 * 201])[0], -8.1, 1e-5);
    EXPECT_TRUE(contains(r.out, "no. of grid points between M     <==> K:     ")) << r.out;
}

// Modes 200 and 222 with a "$cinchel" section: both converters check their
// parameter files first; the files a program run needs are checked first,
// and both programs read them (empty here).
TEST_F(TightBindingRuns, IntegratedProgramModesCheckTheirFiles) {
    const std::string base = edited(example(), "flow-scheme        = 60", "flow-scheme        = 200");
    auto with = [&](const std::string& scheme, const std::string& method) {
        return edited(edited(base, "flow-scheme        = 200", "flow-scheme        = " + scheme),
                      "$simulation-flow-control",
                      "$cinchel\n calculate-tight-binding-cinchel = yes\n cinchel-method = " + method +
                          "\n input-directory = tbin/\n filename-material-parameters = m.in\n"
                          " filename-distance-parameters = d.in\n filename-states = states.in\n"
                          " k-vectors-sample-type = band\n k-vector = 0d0 0d0 0d0\n$end_cinchel\n\n"
                          "$simulation-flow-control");
    };
    // Without the section nothing runs.
    auto r = run(base);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    struct row {
        std::string scheme, method;
        bool files;
        std::string line;
        std::string stop;
    };
    const row rows[] = {
        {"200", "rashba2cinchel", false, " main: Special feature: Rashba ==> Cinchel (superlattice)",
         "Error FileExistREAD: File tbin/m.in does not exist."},
        {"222", "rashba2cinchel-cinchel", false, " main: Special feature: Rashba ==> Cinchel (bulk)",
         "Error FileExistREAD: File tbin/m.in does not exist."},
        {"200", "cinchel", false, " Error FileExistREAD: File tbin/states.in does not exist.", ""},
        {"200", "cinchel", true, " main: Special feature:            Cinchel (superlattice)",
         "ERROR get_subject, namelist subject missing"},
        {"222", "cinchel", true, " main: Special feature:            Cinchel (bulk)",
         "ERROR get_subject, namelist subject missing"},
    };
    for (const row& c : rows) {
        std::filesystem::remove_all(dir / "tbin");
        if (c.files) {
            std::filesystem::create_directories(dir / "tbin");
            for (const char* f : {"states.in", "cinchel.in", "k_vectors.in"})
                test_support::write_file(dir / "tbin" / f, "\n");
        }
        r = run(with(c.scheme, c.method));
        EXPECT_EQ(r.status, 1) << c.scheme << c.method;
        EXPECT_TRUE(has_line(r.out, c.line)) << r.out;
        if (!c.stop.empty()) {
            EXPECT_TRUE(contains(r.out + r.err, c.stop)) << r.out << r.err;
        }
    }
}

} // namespace
