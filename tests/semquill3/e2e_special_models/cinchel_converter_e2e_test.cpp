// End-to-end runs of flow scheme 200 from the device through the
// superlattice converter to the integrated tight-binding program, on the
// shipped example "cinchel_gap_sl_converter": four planes Ga P Ga P of GaP
// with the sp3s* GaP set of the built-in bulk model (d levels at 30 eV).
// Expected energies: Gamma of the stack folds bulk Gamma and bulk X(001)
// together, so it holds the bulk values of the built-in model at both
// points (E_ref within 1e-6 of 0).
#include "cinchel_band_files.hpp"
#include "sq3_run_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cinchel_e2e::fields;
using test_support::replaced;

const std::filesystem::path example_dir =
    std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "cinchel_gap_sl_converter";

class CinchelConverterRuns : public sq3_run_fixture {
  protected:
    CinchelConverterRuns() : sq3_run_fixture("sq3_cinchel_sl_") {}
    void SetUp() override {
        sq3_run_fixture::SetUp();
        for (const char* f : {"materials.in", "distances.in", "states.in"})
            test_support::write_file(dir / f, read_file(example_dir / f));
    }
    static std::string input() { return read_file(example_dir / "cinchel_gap_sl_converter.in"); }
    std::string tb(const std::string& name) const { return read_file(dir / "output" / "tb" / name); }
};

TEST_F(CinchelConverterRuns, ExampleWritesTheStackAndItsBands) {
    const auto r = run(input());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* l : {" main: Special feature: Rashba ==> Cinchel (superlattice)",
                          "Nr layers, nr els and total height of supercell in [nm]:    4   16.0000    0.5451",
                          "absolute band number of top of val.b...   16",
                          "Using      500 k points between vertices. (resolution of k vectors to be sampled)",
                          " main: Special feature:            Cinchel (superlattice)"})
        EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "METALLIC"));

    const auto structure = lines_of(tb("out_structure.txt"));
    ASSERT_EQ(structure.size(), 5u);
    EXPECT_EQ(structure[2], "   2  P (1.0000)P (0.0000)     0.000     0.000        0.0000        0.0000      "
                            "1.362625    1.362625");
    const auto edges_nm = lines_of(tb("band_edges_unstrained_nm.dat"));
    ASSERT_EQ(edges_nm.size(), 5u);
    EXPECT_EQ(edges_nm[4].substr(0, 12), "    0.545050");

    // The input file: no strain, the coupling pairs from odd atoms, the
    // on-site energies of the GaP set.
    const std::string in = tb("sl_cinchel.in");
    for (const char* l :
         {" accuracy =    1.00000", " prim3 =         0.0000000000        0.0000000000        5.4505000000",
          " basis_name(  4)='P '", " tb_coup_name(21)='ddd'"})
        EXPECT_TRUE(has_line(in, l)) << l << "\n" << in;
    std::vector<std::string> pairs;
    bool in_couplings = false;
    for (const std::string& l : lines_of(in)) {
        if (l == " $tb_coupling_elements")
            in_couplings = true;
        else if (in_couplings && l == " $end")
            break;
        else if (in_couplings)
            pairs.push_back(l.substr(0, 20));
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{" 'Ga'   1 'P '   4 1", " 'Ga'   1 'P '   2 1",
                                               " 'Ga'   3 'P '   2 1", " 'Ga'   3 'P '   4 1"}));
    EXPECT_TRUE(contains(in, " 'Ga'   1   -1.7780000000    4.1725900000")) << in;

    const auto k = lines_of(tb("sl_k_vectors.in"));
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0].substr(0, 5), "    2");
    EXPECT_EQ(lines_of(tb("k_vectors_new.dat")).size(), 3u);

    // Gamma of the stack: bulk Gamma (s bonding, s antibonding) and bulk X
    // (lowest band, conduction-band minimum) of the built-in GaP model.
    const auto ek = lines_of(tb("out_ek_cinchel.dat"));
    ASSERT_GE(ek.size(), 2u);
    const auto gamma = fields(ek[1]);
    for (double e : {-13.188529, 2.778901, -11.386578, 2.431682}) {
        const bool found =
            std::any_of(gamma.begin() + 4, gamma.end(), [e](double v) { return std::abs(v - e) < 5e-6; });
        EXPECT_TRUE(found) << e << "\n" << ek[1];
    }
}

// An alloy plane Ga(0.95) Zn(0.05) leaves 15.95 valence electrons: the run
// warns and goes on with band 16 as the valence-band top.
TEST_F(CinchelConverterRuns, FractionalElectronCountWarns) {
    const auto r = run(replaced(input(), " layer-number = 1  ion-1-name = Ga  ion-1-content = 1d0",
                                " layer-number = 1  ion-1-name = Ga  ion-1-content = 0.95d0"
                                "  ion-2-name = Zn  ion-2-content = 0.05d0"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, " WARNING - METALLIC STATE")) << r.out;
    EXPECT_TRUE(has_line(r.out, "absolute band number of top of val.b...   16")) << r.out;
    EXPECT_TRUE(contains(r.out, "\nNr layers, nr els and total height of supercell in [nm]:    4   15.9500"))
        << r.out;
    EXPECT_TRUE(has_line(tb("sl_cinchel.in"), " basis_name(  1)='Gx'"));
}

// Too few k points for the vertices of a path stop before any k file is written.
TEST_F(CinchelConverterRuns, TooFewKPointsStopBeforeTheKFiles) {
    const auto r = run(replaced(replaced(input(), " k-vectors-sample-type           = two",
                                         " k-vectors-sample-type           = band\n number-of-k-points = 3"),
                                "cinchel-method                  = rashba2cinchel-cinchel",
                                "cinchel-method                  = rashba2cinchel-cinchel"));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out,
                         "Error rashba2cinchel: number-of-k-points = 3 is below 4, the number of vertices of "
                         "k-vectors-sample-type = band"))
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "output" / "tb" / "sl_k_vectors.in"));
    EXPECT_FALSE(std::filesystem::exists(dir / "output" / "tb" / "k_vectors_new.dat"));
}

} // namespace
