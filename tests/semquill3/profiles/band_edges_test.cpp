// Band-edge profiles of a 1D zincblende device: the per-band files and the
// combined table with the quasi-Fermi levels.
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "output/control_output.hpp"
#include "profiles/band_edges.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <sstream>

namespace pr = sq3::profiles;
namespace gi = sq3::gitter;
namespace co = sq3::control_output;
namespace pd = sq3::physical_data;
using test_support::contains;

using profile_test::numbers_of;
using profile_test::q;
using profile_test::words_of;

namespace {

// Four 1 nm cells of materials 1, 1, 2, 2 (one interface node at 2 nm).
// Material 1 has 1 Gamma and 4 L minima, material 2 no L minimum; each
// minimum has a band-edge row of its own (a strained device). Edges:
// Gamma 1.5 eV, L minimum j at 1.7 + 0.01 j eV, hh 0 eV; potential 0.1 V.
class BandEdgesTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{grid_test::even_planes(4, 1.0)}, {1, 1, 2, 2}});
        ASSERT_EQ(gi::lengvecv, 6);
        sq3::mod_physical_constants::electron_charge = -q;
        namespace mi = sq3::module_type_material_info;
        mi::material_info.assign(2, {});
        for (auto& m : mi::material_info)
            m.material_model_number = 1;
        sq3::module_cluster_to_material::cluster_to_material = {1, 2};
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1, 2, 2};

        namespace nb = sq3::mod_new_band_struc;
        nb::old_mat_band_struc = std::make_unique<nb::old_material_band_struc>();
        nb::old_mat_band_struc->material.resize(2);
        const int minima[2][3] = {{1, 4, 3}, {1, 0, 3}};
        for (int m = 0; m < 2; ++m) {
            auto& s = nb::old_mat_band_struc->material[static_cast<std::size_t>(m)];
            s.num_old_bands = 3;
            s.old_band.resize(3);
            // Every minimum a band of its own after strain splitting: Gamma
            // row 1, the L minima rows 2-5, the X minima rows 6-8.
            const int first_row[3] = {1, 2, 6};
            for (int b = 0; b < 3; ++b) {
                auto& band = s.old_band[static_cast<std::size_t>(b)];
                band.num_minima = minima[m][b];
                band.minima.resize(static_cast<std::size_t>(minima[m][b]));
                for (int j = 0; j < minima[m][b]; ++j)
                    band.minima[static_cast<std::size_t>(j)].new_band_no = first_row[b] + j;
            }
        }
        const int n = gi::lengvecv;
        gi::mat_numberv = sq3::array1<int>({n}, 1);
        for (int a = 4; a <= n; ++a)
            gi::mat_numberv(a) = 2; // right copy of the interface and beyond
        pd::e_cm = sq3::array2<double>({8, n}, 0.0);
        pd::e_vm = sq3::array2<double>({3, n}, 0.0);
        for (int a = 1; a <= n; ++a) {
            pd::e_cm(1, a) = 1.5 * q;
            for (int j = 1; j <= 4; ++j)
                pd::e_cm(1 + j, a) = (1.7 + 0.01 * j) * q;
        }
        sq3::potentials::phiv = sq3::array1<double>({n}, 0.1);
        sq3::fermi_level::fermi_nv = sq3::array1<double>({n}, 0.7 * q);
        sq3::fermi_level::fermi_pv = sq3::array1<double>({n}, 0.6 * q);
        std::filesystem::create_directories("bands");
        std::filesystem::create_directories("fermi");
    }
};

} // namespace

TEST_F(BandEdgesTest, CombinedTableHasEveryMinimumAndTheFermiLevels) {
    co::fermi_levels_out_l = true;
    co::band_struc_cb_numbers_out = std::vector<int>{1, 2};
    co::band_struc_vb_numbers_out = std::vector<int>{1};
    const auto r = run([] { pr::outputbandedgesfermilevels("bands/", "fermi/"); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Writing out Gamma conduction band edge."));
    EXPECT_TRUE(exists("fermi/FermiLevel1D.dat"));
    for (const char* f : {"bands/cb1D_Gamma.dat", "bands/cb1D_L.dat", "bands/vb1D_hh.dat"})
        EXPECT_TRUE(exists(f)) << f;

    const auto l = lines("bands/BandEdges1D.dat");
    ASSERT_EQ(l.size(), 7u); // header and one line per unknown
    const auto h = words_of(l[0]);
    const std::vector<std::string> header = {"position[nm]",    "Gamma_bandedge[eV]", "L_bandedge[eV]",
                                             "L_bandedge[eV]",  "L_bandedge[eV]",     "L_bandedge[eV]",
                                             "hh_bandedge[eV]", "FermiLevel_el[eV]",  "FermiLevel_hl[eV]"};
    EXPECT_EQ(h, header);
    // First unknown (material 1): edges minus the potential; last (material 2): no L minimum.
    const auto first = numbers_of(l[1]);
    ASSERT_EQ(first.size(), 9u);
    const double expected[9] = {0.0, 1.4, 1.61, 1.62, 1.63, 1.64, -0.1, 0.7, 0.6};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(first[i], expected[i], 1e-6) << i;
    const auto last = numbers_of(l[6]);
    for (std::size_t i = 2; i < 6; ++i)
        EXPECT_EQ(last[i], 0.0) << i;
    EXPECT_NEAR(last[1], 1.4, 1e-6);

    // The L file: four headed minimum columns, the interface node twice.
    const auto lf = lines("bands/cb1D_L.dat");
    ASSERT_EQ(lf.size(), 7u);
    EXPECT_EQ(lf[0],
              "position[nm]  L_bandedge_a[eV]   L_bandedge_b[eV]   L_bandedge_c[eV]   L_bandedge_d[eV]");
    EXPECT_NEAR(numbers_of(lf[3])[0], 1.999, 1e-9);
    EXPECT_NEAR(numbers_of(lf[4])[0], 2.001, 1e-9);
    EXPECT_NEAR(numbers_of(lf[3])[4], 1.64, 1e-6);
    EXPECT_EQ(numbers_of(lf[4])[4], 0.0);
}

TEST_F(BandEdgesTest, ListsAndSwitches) {
    struct c {
        bool fermi;
        std::optional<std::vector<int>> cb, vb;
        bool combined;
        std::size_t columns;
    };
    for (const c& t : {c{true, {}, {}, false, 0}, c{true, std::vector<int>{}, {}, true, 3},
                       c{false, std::vector<int>{1}, {}, true, 2}}) {
        std::filesystem::remove("bands/BandEdges1D_ind007.dat");
        std::filesystem::remove("fermi/FermiLevel1D_ind007.dat");
        co::fermi_levels_out_l = t.fermi;
        co::band_struc_cb_numbers_out = t.cb;
        co::band_struc_vb_numbers_out = t.vb;
        pr::outputbandedgesfermilevels("bands/", "fermi/", 7);
        EXPECT_EQ(exists("fermi/FermiLevel1D_ind007.dat"), t.fermi);
        ASSERT_EQ(exists("bands/BandEdges1D_ind007.dat"), t.combined);
        if (t.combined) {
            EXPECT_EQ(words_of(lines("bands/BandEdges1D_ind007.dat")[0]).size(), t.columns);
        }
    }
}

// Unstrained valleys share one band-edge row: the six X minima of a Si-like
// material all read row 3, after the Gamma and L rows, in the per-band file,
// in the combined table and in a 2D field.
TEST_F(BandEdgesTest, EquivalentMinimaReadTheRowOfTheirBand) {
    namespace nb = sq3::mod_new_band_struc;
    const int minima[3] = {1, 4, 6};
    for (auto& s : nb::old_mat_band_struc->material)
        for (int b = 0; b < 3; ++b) {
            auto& band = s.old_band[static_cast<std::size_t>(b)];
            band.num_minima = minima[b];
            band.minima.assign(static_cast<std::size_t>(minima[b]), {});
            for (auto& mn : band.minima)
                mn.new_band_no = b + 1;
        }
    const int n = gi::lengvecv;
    pd::e_cm = sq3::array2<double>({3, n}, 0.0);
    for (int a = 1; a <= n; ++a) {
        pd::e_cm(1, a) = 2.0 * q;
        pd::e_cm(2, a) = 1.8 * q;
        pd::e_cm(3, a) = 1.2 * q;
    }
    co::fermi_levels_out_l = false;
    co::band_struc_cb_numbers_out = std::vector<int>{3};
    co::band_struc_vb_numbers_out = std::vector<int>{1};
    const auto r = run([] { pr::outputbandedgesfermilevels("bands/", "fermi/"); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto x = lines("bands/cb1D_X.dat");
    ASSERT_EQ(x.size(), 7u);
    for (std::size_t i = 1; i < x.size(); ++i) {
        const auto v = numbers_of(x[i]);
        ASSERT_EQ(v.size(), 7u) << x[i];
        for (std::size_t m = 1; m < v.size(); ++m)
            EXPECT_NEAR(v[m], 1.1, 1e-6) << i << " " << m;
    }
    const auto t = numbers_of(lines("bands/BandEdges1D.dat")[2]);
    ASSERT_EQ(t.size(), 8u); // position, six X minima, hh
    EXPECT_NEAR(t[6], 1.1, 1e-6);
    EXPECT_NEAR(t[7], -0.1, 1e-6);

    // A minimum without a band-edge row stops naming it.
    nb::old_mat_band_struc->material[0].old_band[2].minima[5].new_band_no = 4;
    const auto bad = run([] { pr::outputbandedgesfermilevels("bands/", "fermi/"); });
    ASSERT_TRUE(bad.stopped());
    EXPECT_TRUE(
        contains(bad.message + bad.out, "minimum 6 of conduction band 3 of material 1 has no band-edge row"))
        << bad.message << bad.out;
}
