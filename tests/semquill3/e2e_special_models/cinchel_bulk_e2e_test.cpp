// End-to-end runs of the integrated tight-binding program on the shipped
// examples with the sp3s* sets of Vogl et al. (d levels at 30 eV, no
// spin-orbit coupling): flow scheme 222 on bulk GaAs ("cinchel_gaas_bulk")
// and flow scheme 200 on (GaAs)n/(AlAs)n superlattices
// ("cinchel_gaas_alas_sl", n = 4, and its stack edited to n = 1 and 13).
// Expected energies: the bulk ones are the eigenvalues of the 10 x 10
// sp3s* H(k) of the built-in bulk model with this set, each twice (spin);
// the superlattice ones come from an independent Slater-Koster
// construction of the stack. Tolerances 2e-6 (bulk) and 1e-5 (stacks).
#include "cinchel_band_files.hpp"
#include "sq3_run_fixture.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cinchel_e2e::fields;

const std::filesystem::path examples = std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";

class CinchelBulkRuns : public sq3_run_fixture {
  protected:
    CinchelBulkRuns() : sq3_run_fixture("sq3_cinchel_bulk_") {}
    void copy(const std::string& example) {
        for (const char* f : {"materials.in", "distances.in", "states.in"})
            test_support::write_file(dir / f, read_file(examples / example / f));
    }
    std::string tb(const std::string& name) const { return read_file(dir / "output" / "tb" / name); }
};

std::vector<double> numbers(const std::string& line) {
    std::vector<double> v;
    std::istringstream in(line);
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

TEST_F(CinchelBulkRuns, GaasBandsAtGammaAndX) {
    copy("cinchel_gaas_bulk");
    const auto r = run(read_file(examples / "cinchel_gaas_bulk" / "cinchel_gaas_bulk.in"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* l :
         {" main: Special feature: Rashba ==> Cinchel (bulk)", "Bulk sp3s*d5 ...  GaAs",
          "strain (a// - a0)/a0) ...  0.00000000", " main: Special feature:            Cinchel (bulk)",
          "kx,ky,kz in prim rec. latt. and energies in eV..."})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    EXPECT_TRUE(has_line(tb("bulk_cinchel.in"), " accuracy =    1.00000"));

    struct level {
        double e;
        int times; // without spin
    };
    const std::vector<level> expected[2] = {{{-12.549999, 1},
                                             {0.000004, 3},
                                             {1.549999, 1},
                                             {4.709996, 3},
                                             {6.738600, 1},
                                             {8.591400, 1},
                                             {30.0, 10}},
                                            {{-9.965526, 1},
                                             {-7.495825, 1},
                                             {-2.890056, 2},
                                             {2.029995, 1},
                                             {2.380003, 1},
                                             {7.600056, 2},
                                             {10.238922, 1},
                                             {11.852431, 1},
                                             {30.0, 10}}};
    const auto noshift = lines_of(tb("out_ek_cinchel_bulk_new_noshift.dat"));
    const auto shifted = lines_of(tb("out_ek_cinchel_bulk_new.dat"));
    ASSERT_EQ(noshift.size(), 3u);
    ASSERT_EQ(shifted.size(), 3u);
    for (std::size_t m = 0; m < 2; ++m) {
        const std::vector<double> e = numbers(noshift[m + 1]), s = numbers(shifted[m + 1]);
        ASSERT_EQ(e.size(), 41u);
        ASSERT_EQ(s.size(), 41u);
        EXPECT_EQ(e[0], double(m));
        std::size_t b = 1;
        for (const level& l : expected[m])
            for (int t = 0; t < 2 * l.times; ++t, ++b) {
                EXPECT_NEAR(e[b], l.e, 2e-6) << "k point " << m + 1 << " band " << b;
                EXPECT_NEAR(s[b], l.e - 0.000004, 2e-6) << "k point " << m + 1 << " band " << b;
            }
    }
}

// Gap E(nb + 1) - E(nb) and E(nb) at Gamma of the stack; the reference
// band nb is the valence-band top.
struct stack_edges {
    double gap, top;
};
stack_edges edges_of(const std::string& bandedges) {
    const auto rows = test_support::lines_of(bandedges);
    EXPECT_GE(rows.size(), 2u);
    const std::vector<double> f = fields(rows.at(1));
    // Path value, then bands -15 .. 11 relative to the valence-band top.
    return {f.at(17) - f.at(16), f.at(16)};
}

std::string stack(int n, const char* barrier) {
    std::string s;
    int l = 0;
    for (const char* c : {"Ga", barrier})
        for (int i = 0; i < n; ++i)
            for (const char* atom : {c, "As"})
                s += " layer-number = " + std::to_string(++l) + " ion-1-name = " + atom +
                     " ion-1-content = 1d0\n";
    return "$atomic-layers\n" + s + "$end_atomic-layers";
}

TEST_F(CinchelBulkRuns, GaasAlasSuperlatticeGapsFold) {
    copy("cinchel_gaas_alas_sl");
    const std::string input = read_file(examples / "cinchel_gaas_alas_sl" / "cinchel_gaas_alas_sl.in");
    const std::size_t from = input.find("\n$atomic-layers") + 1, to = input.find("\n$end_atomic-layers") + 19;
    struct row {
        int n;
        const char* barrier;
        double gap, top; // top: E(nb) - E_ref of bulk GaAs is 0 at n = 0
    };
    const row rows[] = {
        {4, "Al", 1.993428, -0.189968},
        {1, "Al", 2.151689, -0.263062},
        {13, "Al", 1.705119, -0.044055},
        {1, "Ga", 1.549995, 0.000004}, // GaAs/GaAs: the bulk edges
    };
    for (const row& c : rows) {
        const std::string in = c.n == 4 && std::string(c.barrier) == "Al"
                                   ? input
                                   : input.substr(0, from) + stack(c.n, c.barrier) + input.substr(to);
        const auto r = run(in);
        ASSERT_EQ(r.status, 0) << c.n << c.barrier << r.out << r.err;
        std::string top = "reference energy at Gamma point: E_ref = ";
        const std::size_t at = r.out.find(top);
        ASSERT_NE(at, std::string::npos) << r.out;
        const double eref = std::stod(r.out.substr(at + top.size(), 30));
        EXPECT_NEAR(eref, c.top, 1e-5) << c.n << c.barrier;
        const stack_edges e = edges_of(tb("out_ek_cinchel_new_bandedges.dat"));
        EXPECT_NEAR(e.gap, c.gap, 1e-5) << c.n << c.barrier;
        EXPECT_NEAR(e.top, eref, 1e-9) << c.n << c.barrier;
        if (c.n == 4) {
            EXPECT_NEAR(e.top + e.gap, 1.803459, 1e-5);
        }
    }
}

} // namespace
