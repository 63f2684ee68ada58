// The reader of the "$tight-binding-parameters" entries of the material
// database: the records of the materials of a quantum cluster and their
// parents, the listing, and the stops on missing or unusable values, with
// fixture entries in place of the shipped database's own; and the shipped
// sp3d5s* entries of GaAs and AlAs, whose bulk bands in the engine's
// Slater-Koster and spin-orbit tables have the band edges of the published
// set.
#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"

#include "sq3_reader_fixture.hpp"

#include <lapacke.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

namespace tbs = sq3::tbstruc;
namespace ct = sq3::control_tight_binding;

const char* couplings[] = {"sss",  "sps",  "ss*s", "sds",   "pss",  "pps", "ps*s",
                           "pds",  "s*ss", "s*ps", "s*s*s", "s*ds", "dss", "dps",
                           "ds*s", "dds",  "ppp",  "pdp",   "dpp",  "ddp", "ddd"};

// An entry of `ions` ions whose coupling k is (k, -k, 99).
std::string entry(const std::string& name, int ions) {
    std::string s = " material-name = " + name + "\n number-of-ions = " + std::to_string(ions) +
                    "\n name-ion-1 = As\n spin-orbit-ion-1-p = 0.42d0\n spin-orbit-ion-1-d = 0d0\n"
                    " number-of-orbitals-per-ion-1 = 10\n onsite-ion-1-s = -5.5d0\n onsite-ion-1-p = 4d0\n"
                    " onsite-ion-1-s* = 19d0\n onsite-ion-1-d = 13d0\n offset-ion-1 = 0.1d0\n";
    if (ions == 2)
        s += " name-ion-2 = Ga\n spin-orbit-ion-2-p = 0.17d0\n spin-orbit-ion-2-d = 0d0\n"
             " number-of-orbitals-per-ion-2 = 10\n onsite-ion-2-s = -0.4d0\n onsite-ion-2-p = 6.3d0\n"
             " onsite-ion-2-s* = 19d0\n onsite-ion-2-d = 13d0\n offset-ion-2 = 0.2d0\n";
    s += " number-of-pairs = 1\n pair-1-ion-1 = As\n pair-1-ion-2 = Ga\n pair-1-number-of-parameters = 3\n"
         " pair-1-nearest-neighbors = 1\n";
    int k = 0;
    for (const char* c : couplings) {
        ++k;
        s += std::string(" ion-ion-coupling-1-") + c + " = " + std::to_string(k) + "d0 -" +
             std::to_string(k) + "d0 99d0\n";
    }
    return s + " ion-ion-pair-1-reference-distance-nn = 2.45d0\n";
}

class TightBindingParameters : public sq3_reader_fixture {
  protected:
    void reset_state() override {
        reset_all();
        ct::tight_binding_onl = true;
        tbs::tb.assign(1, {});
    }
    // The shipped database with `entries` in place of its own tight-binding entries.
    void database(const std::string& entries) {
        std::string shipped = shipped_data_file("database.in");
        const std::size_t begin = shipped.find("\n$tight-binding-parameters\n");
        const std::string end = "\n$end_tight-binding-parameters\n";
        ASSERT_NE(begin, std::string::npos);
        shipped.erase(begin + 1, shipped.find(end, begin) + end.size() - begin - 1);
        write("db_keys.in", shipped_data_file("db_keys.in"));
        write("test.db",
              shipped + "\n$tight-binding-parameters\n" + entries + "$end_tight-binding-parameters\n");
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
    }
    using parents_t = std::vector<std::array<std::string, 2>>;
    test_support::captured read(const std::vector<std::string>& names, const parents_t& parents, int qc = 1) {
        return test_support::run_captured(
            [&] { sq3::mod_read_tight_binding_params::read_tight_binding_params(qc, names, parents); });
    }
};

TEST_F(TightBindingParameters, MaterialsAndParentsAreFilledAndListed) {
    database(entry("GaAs", 2) + entry("Si", 1) + entry("Ge", 1));
    const auto r = read({"GaAs", "Si", "Si(x)Ge(1-x)"}, {{"GaAs", "---"}, {"Si", "---"}, {"Si", "Ge"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& m = tbs::tb.at(0).mat_list;
    ASSERT_EQ(m.size(), 3u);
    struct row {
        const char* type;
        std::vector<std::string> models;
    };
    const row expected[] = {
        {"binary", {"binary"}}, {"simple", {"simple"}}, {"ternary", {"simple", "simple"}}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m[i].mat_type, expected[i].type) << i;
        ASSERT_EQ(m[i].parent_list.size(), expected[i].models.size()) << i;
        for (std::size_t p = 0; p < m[i].parent_list.size(); ++p)
            EXPECT_EQ(m[i].parent_list[p].model, expected[i].models[p]) << i << p;
    }
    EXPECT_EQ(m[2].parent_list[1].parent_name, "Ge");
    const tbs::tb_parent_data& gaas = m[0].parent_list.at(0);
    ASSERT_EQ(gaas.ion_list.size(), 2u);
    EXPECT_EQ(gaas.ion_list[1].ion_name, "Ga");
    EXPECT_EQ(gaas.ion_list[1].onsite_energy, (std::array<double, 4>{-0.4, 6.3, 19.0, 13.0}));
    EXPECT_EQ(gaas.ion_list[0].orbital, (std::array<std::string, 4>{"s", "p", "s*", "d"}));
    EXPECT_EQ(gaas.ion_list[1].offset, 0.2);
    ASSERT_EQ(gaas.pair_list.size(), 1u);
    const tbs::pairdata& pair = gaas.pair_list[0];
    // The first two numbers of each coupling; the third is not used.
    EXPECT_EQ(pair.coupling_value[20], (std::array<double, 2>{21.0, -21.0}));
    EXPECT_EQ(pair.coupling_name[10], "s*s*s");
    EXPECT_EQ(pair.ref_dist, 2.45);
    // The listing walks n_param couplings.
    EXPECT_TRUE(has_line(r.out, " number of materials =            3")) << r.out;
    EXPECT_TRUE(has_line(r.out, " number of parents =        2 for material =        3")) << r.out;
    EXPECT_TRUE(has_line(r.out, " name for parent   =        1  of material =        1 = GaAs")) << r.out;
    EXPECT_TRUE(contains(r.out, " ss*s  3.0000000000000000 -3.0000000000000000\n")) << r.out;
    EXPECT_FALSE(contains(r.out, " sds ")) << r.out;
}

TEST_F(TightBindingParameters, NamesMatchWholeAndCaseSensitiveTheLastEntryStands) {
    database(entry("GaAs", 2) + replaced(entry("GaAs", 2), "offset-ion-1 = 0.1d0", "offset-ion-1 = 0.7d0") +
             entry("gaas", 1));
    const auto r = read({"GaAs"}, {{"GaAs", "---"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const auto& parent = tbs::tb.at(0).mat_list.at(0).parent_list.at(0);
    EXPECT_EQ(parent.n_ions, 2);
    EXPECT_EQ(parent.ion_list.at(0).offset, 0.7);
    std::size_t listings = 0;
    for (std::size_t at = r.out.find("name for parent"); at != std::string::npos;
         at = r.out.find("name for parent", at + 1))
        ++listings;
    EXPECT_EQ(listings, 2u);
}

TEST_F(TightBindingParameters, PairCountsOtherThanOneKeepPairOneAtMost) {
    for (const auto& [count, pairs] : {std::pair{0, 0u}, std::pair{2, 1u}}) {
        reset_state();
        database(
            replaced(entry("GaAs", 2), "number-of-pairs = 1", "number-of-pairs = " + std::to_string(count)));
        const auto r = read({"GaAs"}, {{"GaAs", "---"}});
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto& parent = tbs::tb.at(0).mat_list.at(0).parent_list.at(0);
        EXPECT_EQ(parent.n_pairs, count);
        EXPECT_EQ(parent.pair_list.size(), pairs) << count;
    }
}

TEST_F(TightBindingParameters, ASecondIonIsOptionalTheFirstIsNot) {
    database(replaced(entry("GaAs", 2), " offset-ion-2 = 0.2d0\n", ""));
    EXPECT_FALSE(read({"GaAs"}, {{"GaAs", "---"}}).stopped());
    reset_state();
    database(replaced(entry("GaAs", 2), " offset-ion-1 = 0.1d0\n", ""));
    const auto r = read({"GaAs"}, {{"GaAs", "---"}});
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(r.out.substr(r.out.find(" ERROR")), " ERROR detected in SUBROUTINE read_tight_binding_params.\n"
                                                  " Keyword   : $tight-binding-parameters\n"
                                                  " Specifier : offset-ion-1\n"
                                                  " Apparently an important entry is missing.\n");
}

TEST_F(TightBindingParameters, ThreeIonsStopWithTheDoubledHeader) {
    database(replaced(entry("GaAs", 2), "number-of-ions = 2", "number-of-ions = 3"));
    const auto r = read({"GaAs"}, {{"GaAs", "---"}});
    ASSERT_TRUE(r.stopped());
    const std::string block = " ERROR detected in SUBROUTINE read_tight_binding_params.\n"
                              " Keyword   : $tight-binding-parameters\n"
                              " Specifier : number-of-ions\n";
    EXPECT_TRUE(contains(r.out, block + block +
                                    " Number of ions should be '1' (e.g. Si) or '2' (e.g. GaAs).\n"
                                    " Your wrong entry was:            3\n"))
        << r.out;
}

TEST_F(TightBindingParameters, CouplingValuesTheRecordCannotHoldStopNamingTheSpecifier) {
    struct row {
        std::string from, to, specifier;
    };
    const row rows[] = {
        {"pair-1-number-of-parameters = 3", "pair-1-number-of-parameters = 22",
         "pair-1-number-of-parameters"},
        {"ion-ion-coupling-1-pds = 8d0 -8d0 99d0", "ion-ion-coupling-1-pds = 8d0", "ion-ion-coupling-1-pds"},
    };
    for (const row& c : rows) {
        reset_state();
        database(replaced(entry("GaAs", 2), c.from, c.to));
        const auto r = read({"GaAs"}, {{"GaAs", "---"}});
        ASSERT_TRUE(r.stopped()) << c.specifier;
        EXPECT_TRUE(contains(r.out, "Database file: test.db")) << r.out;
        EXPECT_TRUE(contains(r.out, " Keyword:   $tight-binding-parameters\n")) << r.out;
        EXPECT_TRUE(contains(r.out, " Specifier: " + c.specifier + "\n")) << r.out;
    }
}

TEST_F(TightBindingParameters, AnIonNameLongerThanItsFieldStopsNamingTheDatabase) {
    database(replaced(entry("GaAs", 2), "name-ion-2 = Ga", "name-ion-2 = " + std::string(41, 'G')));
    const auto r = read({"GaAs"}, {{"GaAs", "---"}});
    ASSERT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "Input too long: value in file test.db")) << r.out;
    EXPECT_TRUE(contains(r.out, "specifier   = name-ion-2")) << r.out;
}

TEST_F(TightBindingParameters, EngineOffOrASecondClusterReadNothing) {
    database(entry("GaAs", 2));
    ct::tight_binding_onl = false;
    auto r = read({"GaAs"}, {{"GaAs", "---"}});
    ASSERT_FALSE(r.stopped());
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(tbs::tb.at(0).mat_list.empty());
    ct::tight_binding_onl = true;
    tbs::tb.assign(2, {});
    r = read({"GaAs"}, {{"GaAs", "---"}}, 2);
    ASSERT_TRUE(r.stopped());
    EXPECT_EQ(
        r.out,
        " Error read_tight_binding_params: In tight binding only one quantum cluster possible so far.\n");
}

// The bulk bands of a two-ion entry at the wave vector k (units 2 pi / a):
// the 40 x 40 Bloch Hamiltonian of the cation (ion 1) and the anion (ion 2)
// with the four bonds (a / 4)(+-1, +-1, +-1) of even sign product, their
// couplings from the engine's Slater-Koster table and the on-site
// spin-orbit blocks of the engine; eigenvalues ascending.
std::vector<double> bulk_bands(const tbs::tb_parent_data& parent, const std::array<double, 3>& k) {
    namespace lw = sq3::lacewright;
    using cplx = std::complex<double>;
    // The engine's slot order of the couplings.
    static const char* slots[21] = {"sss",  "sps",  "pss",  "pps",  "ppp", "s*s*s", "s*ss",
                                    "ss*s", "s*ps", "ps*s", "sds",  "dss", "pds",   "dps",
                                    "pdp",  "dpp",  "s*ds", "ds*s", "dds", "ddp",   "ddd"};
    const tbs::pairdata& pair = parent.pair_list.at(0);
    lw::sk_parameters v{};
    for (int slot = 0; slot < 21; ++slot)
        for (int c = 0; c < tbs::number_of_couplings; ++c)
            if (pair.coupling_name[static_cast<std::size_t>(c)] == slots[slot])
                v[static_cast<std::size_t>(slot)] = pair.coupling_value[static_cast<std::size_t>(c)][0];
    constexpr int n = 40; // (ion, spin, orbital) = 20 * ion + 10 * spin + orbital, from 0
    std::vector<cplx> h(n * n);
    auto at = [&](int r, int c) -> cplx& { return h[static_cast<std::size_t>(c * n + r)]; };
    for (int ion = 0; ion < 2; ++ion) {
        const tbs::iondata& d = parent.ion_list.at(static_cast<std::size_t>(ion));
        const double onsite[10] = {d.onsite_energy[0], d.onsite_energy[1], d.onsite_energy[1],
                                   d.onsite_energy[1], d.onsite_energy[2], d.onsite_energy[3],
                                   d.onsite_energy[3], d.onsite_energy[3], d.onsite_energy[3],
                                   d.onsite_energy[3]};
        for (int spin = 0; spin < 2; ++spin) {
            lw::so_table same{}, flip{};
            lw::spin_sparse(spin + 1, {d.so_p, d.so_d}, same, flip);
            const int row = 20 * ion + 10 * spin, other = 20 * ion + 10 * (1 - spin);
            for (int i = 0; i < 10; ++i) {
                at(row + i, row + i) += onsite[i];
                for (int j = 0; j < 10; ++j) {
                    at(row + i, row + j) += same[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    at(row + i, other + j) += flip[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                }
            }
        }
    }
    const int bonds[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    for (const auto& b : bonds) {
        lw::sk_table e{};
        const double r = std::sqrt(3.0);
        lw::koster_slater({b[0] / r, b[1] / r, b[2] / r}, v, e);
        const cplx phase = std::polar(1.0, 0.5 * M_PI * (k[0] * b[0] + k[1] * b[1] + k[2] * b[2]));
        for (int spin = 0; spin < 2; ++spin)
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j) {
                    const cplx t = phase * e[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    at(10 * spin + i, 20 + 10 * spin + j) += t;
                    at(20 + 10 * spin + j, 10 * spin + i) += std::conj(t);
                }
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            EXPECT_LT(std::abs(at(r, c) - std::conj(at(c, r))), 1e-12) << r << " " << c;
    std::vector<double> w(n);
    EXPECT_EQ(LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', n, reinterpret_cast<lapack_complex_double*>(h.data()),
                            n, w.data()),
              0);
    return w;
}

// The shipped entries of GaAs and AlAs, read by the reader from the shipped
// database, give the band edges of the published sp3d5s* set (J.-M. Jancu
// et al., Phys. Rev. B 57, 6493 (1998)): the lowest conduction state at
// Gamma, X and L above the top of the valence band, and the split-off
// energy of GaAs (eight valence states of two spins at each k: the s-like
// pair, the split-off pair and the fourfold top at Gamma). The edges are printed to
// 1 meV; 2 meV covers their rounding. A spin-orbit entry taken as the whole
// splitting rather than its third would give GaAs a split-off energy near
// 1 eV.
TEST_F(TightBindingParameters, ShippedEntriesGiveThePublishedBulkBandEdges) {
    write("db_keys.in", shipped_data_file("db_keys.in"));
    write("test.db", shipped_data_file("database.in"));
    {
        sq3::out::capture cap;
        sq3::d_read_and_analyze_input("test.db", true);
    }
    const auto r = read({"GaAs", "AlAs"}, {{"GaAs", "---"}, {"AlAs", "---"}});
    ASSERT_FALSE(r.stopped()) << r.out;
    const struct {
        double gamma, x, l, split_off;
    } published[] = {{1.519, 1.989, 1.837, 0.340}, {3.130, 2.223, 2.581, 0.0}};
    for (std::size_t m = 0; m < 2; ++m) {
        const auto& parent = tbs::tb.at(0).mat_list.at(m).parent_list.at(0);
        SCOPED_TRACE(parent.parent_name);
        ASSERT_EQ(parent.ion_list.size(), 2u);
        ASSERT_EQ(parent.pair_list.size(), 1u);
        const std::vector<double> gamma = bulk_bands(parent, {0, 0, 0});
        const double top = gamma[7];
        EXPECT_LT(top - gamma[4], 1e-9); // the fourfold Gamma-8v above the split-off pair
        EXPECT_NEAR(gamma[8] - top, published[m].gamma, 2e-3);
        EXPECT_NEAR(bulk_bands(parent, {1, 0, 0})[8] - top, published[m].x, 2e-3);
        EXPECT_NEAR(bulk_bands(parent, {0.5, 0.5, 0.5})[8] - top, published[m].l, 2e-3);
        if (published[m].split_off > 0.0) {
            EXPECT_NEAR(top - gamma[3], published[m].split_off, 2e-3);
        }
    }
}

} // namespace
