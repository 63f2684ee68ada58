// Strain-split conduction bands: the grouping of valleys by their strained
// energies, its merge over the points of a material, the two reports, the
// strained band edges and the accessors of the new bands.
#include "strained_point_fixture.hpp"

#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/material_parameters/energies/dispersions.hpp"
#include "model_solid_theory/cb_new_energy.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "model_solid_theory/strain_split_bands.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <algorithm>
#include <array>

namespace nbs = sq3::mod_new_band_struc;
using test_support::run_captured;

namespace {

class StrainSplit : public StrainedPointFixture {
  protected:
    // Runs the set-up and returns what it printed.
    std::string generate() {
        const auto c = run_captured([] { nbs::gen_new_band_struc(); });
        EXPECT_FALSE(c.stopped()) << c.out;
        return c.out;
    }
    // (old band, old minimum) of every minimum of new band b of material m.
    static std::vector<std::pair<int, int>> members(int m, int b) {
        std::vector<std::pair<int, int>> r;
        for (const auto& mn : nbs::new_mat_band_struc->material[m - 1].new_band[b - 1].minima)
            r.emplace_back(mn.old_band_no, mn.old_min_no);
        return r;
    }
    static void set_xi(int record, std::vector<double> xi) {
        sq3::material_models::binary_zb_dflt[record - 1].uniax_cb_deformation_potentials = std::move(xi);
    }
};

} // namespace

TEST_F(StrainSplit, UnstrainedBulkBandsStayWhole) {
    make_points({{1, "Si"}, {1, "GaAs"}, {1, "Ge"}}, {1, 1, 2});
    const std::string out = generate();
    ASSERT_EQ(nbs::new_mat_band_struc->material.size(), 3u);
    // Si lists its six Delta valleys as minima of their own, GaAs its three X valleys.
    const std::vector<std::pair<int, int>> si_x{{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}},
        gaas_x{{3, 1}, {3, 2}, {3, 3}};
    for (int m = 1; m <= 2; ++m) {
        const auto& s = nbs::new_mat_band_struc->material[m - 1];
        ASSERT_EQ(s.num_new_bands, 3) << m;
        EXPECT_EQ(members(m, 1), (std::vector<std::pair<int, int>>{{1, 1}}));
        EXPECT_EQ(members(m, 2), (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}, {2, 3}, {2, 4}}));
        EXPECT_EQ(members(m, 3), m == 1 ? si_x : gaas_x) << m;
    }
    // Ge has no grid point: no bands, but its header is printed.
    EXPECT_EQ(nbs::new_mat_band_struc->material[2].num_new_bands, 0);
    EXPECT_EQ(nbs::old_mat_band_struc->material[2].num_old_bands, 0);
    EXPECT_EQ(sq3::get_max_cbands(), 3);
    EXPECT_EQ(sq3::cb_num_new_bands(3), 3);
    // Two spin states per valley: Si 1, 4 and 6 valleys, GaAs (point 3) 1, 4 and 3.
    const int degeneracy[] = {2, 8, 12};
    EXPECT_EQ(sq3::cb_new_degeneracy(3, 3), 6);
    for (int b = 1; b <= 3; ++b) {
        EXPECT_EQ(sq3::cb_new_degeneracy(1, b), degeneracy[b - 1]);
        // Unstrained, the edge is the bulk energy without the ordering offset.
        EXPECT_DOUBLE_EQ(sq3::cb_new_energy(1, b), sq3::cb_energy(1, b, {0}));
        EXPECT_DOUBLE_EQ(sq3::cb_new_dos_mass(1, b), sq3::dos_cb_mass(1, b, {0}));
        EXPECT_EQ(sq3::cb_new_nonpar(1, b), sq3::cb_nonpar(1, b, {0}));
    }
    const auto l = lines(out);
    const auto has = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) != l.end(); };
    EXPECT_TRUE(has(" Old conduction band structure:")) << out;
    EXPECT_TRUE(has(" New conduction band structure:")) << out;
    EXPECT_TRUE(has(" material-number =            3")) << out;
    EXPECT_TRUE(has(" material-name   = Ge")) << out;
    EXPECT_TRUE(has(" conduction band: Gamma =           1")) << out;
    EXPECT_TRUE(has("    new band no. =           2    new minimum no. =           4")) << out;
    EXPECT_TRUE(has(" => new conduction band no. = 1")) << out;
    EXPECT_TRUE(has("    old conduction band no. = 1       Gamma")) << out;
    EXPECT_TRUE(has("    old conduction band no. = 3       X")) << out;
    EXPECT_TRUE(has("    old minimum no.         = 4                (spin degeneracy = 2)")) << out;
    EXPECT_TRUE(has(" " + std::string(66, '-'))) << out;
}

TEST_F(StrainSplit, BiaxialStrainSplitsTheXValleys) {
    // Three Si points, strained only at point 2: the split holds for the whole material.
    make_points({{1, "Si"}}, {1, 1, 1});
    const double xi = 9.16, par = -0.01, perp = 0.0077;
    set_xi(1, {0, 0, xi});
    strain([&](int i) { return i == 2 ? biaxial(par, perp) : tensor{}; });
    generate();
    const auto& s = nbs::new_mat_band_struc->material[0];
    ASSERT_EQ(s.num_new_bands, 4);
    // The valleys along +-x and +-y, then those along +-z.
    EXPECT_EQ(members(1, 3), (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
    EXPECT_EQ(members(1, 4), (std::vector<std::pair<int, int>>{{3, 5}, {3, 6}}));
    EXPECT_EQ(sq3::cb_num_new_bands(2), 4);
    EXPECT_EQ(sq3::cb_new_degeneracy(2, 3), 8);
    EXPECT_EQ(sq3::cb_new_degeneracy(2, 4), 4);
    const auto& old = nbs::old_mat_band_struc->material[0].old_band[2];
    EXPECT_EQ(old.new_bands, (std::vector<int>{3, 4}));
    EXPECT_EQ(old.minima[2].new_band_no, 3);
    EXPECT_EQ(old.minima[2].new_min_no, 3);
    EXPECT_EQ(old.minima[5].new_band_no, 4);
    EXPECT_EQ(old.minima[5].new_min_no, 2);
    // Model-solid shifts: a tr e + Xi (k^T e k - tr e / 3), a = 4.18 eV of the Delta valleys.
    const double ex = sq3::cb_energy(1, 3, {0}), a = 4.18, tr = 2 * par + perp;
    EXPECT_NEAR(sq3::cb_new_energy(2, 3), ex + a * tr + xi * (par - perp) / 3, 1e-13);
    EXPECT_NEAR(sq3::cb_new_energy(2, 4), ex + a * tr - 2 * xi * (par - perp) / 3, 1e-13);
    EXPECT_DOUBLE_EQ(sq3::cb_new_energy(1, 4), ex);
    EXPECT_DOUBLE_EQ(sq3::cb_new_dos_mass(2, 4), sq3::dos_cb_mass(1, 3, {0}));
    EXPECT_NEAR(sq3::cb_new_kxyz_min(2, 4, 1)[2], 0.85, 1e-15);
    EXPECT_NEAR(sq3::cb_new_kxyz_min(2, 4, 2)[2], -0.85, 1e-15);
    EXPECT_NEAR(sq3::cb_new_masses_xyz(2, 4, 1)[2][2], 0.916, 1e-12);

    // Without the uniaxial potential each bulk band stays one new band.
    set_xi(1, {0, 0, 0});
    generate();
    EXPECT_EQ(nbs::new_mat_band_struc->material[0].num_new_bands, 3);
}

// The grouping at one point: at the strained point the X valleys of Si form
// two new bands (four and two valleys) at their model-solid energies plus
// the ordering offset of 1e-5 eV per bulk band; at an unstrained point the
// six stay together.
TEST_F(StrainSplit, GroupingAtOnePoint) {
    make_points({{1, "Si"}}, {1, 1});
    const double xi = 9.16, par = -0.01, perp = 0.0077, a = 4.18, tr = 2 * par + perp;
    set_xi(1, {0, 0, xi});
    strain([&](int i) { return i == 2 ? biaxial(par, perp) : tensor{}; });
    generate();
    const double ex = sq3::cb_energy(1, 3, {0});
    const struct {
        int point;
        std::vector<int> minima_per_band;
        std::vector<double> x_valley_energies; // of new bands 3 and up
        std::array<int, 2> old_3_6;            // new band and new minimum of old valley (3, 6)
    } cases[] = {
        {1, {1, 4, 6}, {ex + 3e-5}, {3, 6}},
        {2,
         {1, 4, 4, 2},
         {ex + a * tr + xi * (par - perp) / 3 + 3e-5, ex + a * tr - 2 * xi * (par - perp) / 3 + 3e-5},
         {4, 2}},
    };
    for (const auto& c : cases) {
        nbs::new_band_struc ns;
        nbs::old_band_struc os;
        const auto r = run_captured([&] { nbs::cb_new_bands(c.point, ns, os); });
        ASSERT_FALSE(r.stopped()) << r.out;
        ASSERT_EQ(ns.num_new_bands, static_cast<int>(c.minima_per_band.size())) << c.point;
        for (std::size_t b = 0; b < c.minima_per_band.size(); ++b) {
            EXPECT_EQ(ns.new_band[b].num_minima, c.minima_per_band[b]) << c.point << " " << b;
            EXPECT_EQ(ns.new_band[b].minima.size(), static_cast<std::size_t>(c.minima_per_band[b]));
        }
        for (std::size_t k = 0; k < c.x_valley_energies.size(); ++k)
            EXPECT_NEAR(ns.new_band[2 + k].energy, c.x_valley_energies[k], 1e-12) << c.point << " " << k;
        for (const auto& m : ns.new_band[2].minima)
            EXPECT_EQ(m.old_band_no, 3);
        ASSERT_EQ(os.num_old_bands, 3);
        EXPECT_EQ(os.old_band[2].minima[5].new_band_no, c.old_3_6[0]) << c.point;
        EXPECT_EQ(os.old_band[2].minima[5].new_min_no, c.old_3_6[1]) << c.point;
    }
}

TEST_F(StrainSplit, RunsOfAlikePointsSplitAsEveryPointDoes) {
    // Four Si points and GaAs between them; wherever the strained points
    // stand (alone at the end, in a run, first), Si splits its X valleys.
    const double xi = 9.16, par = -0.01, perp = 0.0077;
    const std::vector<std::vector<int>> strained{{5}, {2, 4, 5}, {1}, {4}};
    make_points({{1, "Si"}, {1, "GaAs"}}, {1, 1, 2, 1, 1});
    set_xi(1, {0, 0, xi});
    for (const auto& set : strained) {
        strain([&](int i) {
            return std::find(set.begin(), set.end(), i) != set.end() ? biaxial(par, perp) : tensor{};
        });
        generate();
        const auto& s = nbs::new_mat_band_struc->material[0];
        ASSERT_EQ(s.num_new_bands, 4) << set.front();
        EXPECT_EQ(members(1, 3), (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
        EXPECT_EQ(members(1, 4), (std::vector<std::pair<int, int>>{{3, 5}, {3, 6}}));
        EXPECT_EQ(nbs::new_mat_band_struc->material[1].num_new_bands, 3);
    }
}

TEST_F(StrainSplit, GammaValleyUnderHydrostaticStrainAndWurtzite) {
    make_points({{1, "GaAs"}, {3, "GaN"}}, {1, 2});
    const double e = 0.003, xi = 1.5;
    set_xi(1, {xi, 0, 0});
    auto& gan = sq3::material_models::binary_wz_dflt[0];
    gan.absolute_deformation_potentials_cbs = {-4.9, -4.9, -11.3};
    strain([&](int) { return biaxial(e, 2 * e); });
    strain([&](int i) { return i == 1 ? biaxial(e, e) : biaxial(e, 2 * e); });
    generate();
    // The zero k-vector is used unnormalised: 3 a e - Xi e.
    EXPECT_NEAR(sq3::cb_new_energy(1, 1), sq3::cb_energy(1, 1, {0}) + 3 * -7.17 * e - xi * e, 1e-13);
    // Wurtzite: a1 (e11 + e22) + a3 e33 on band 1.
    EXPECT_NEAR(sq3::cb_new_energy(2, 1), sq3::cb_energy(2, 1, {0}) - 4.9 * 2 * e - 11.3 * 2 * e, 1e-13);

    gan.absolute_deformation_potentials_cbs = {-4.9, -4.8, -11.3};
    auto c = run_captured([] { nbs::gen_new_band_struc(); });
    EXPECT_EQ(
        c.message,
        "Error cb_new_bands: Absolute deformation potentials for a1 and a2 axes must be equal in wurtzite.");
    gan.absolute_deformation_potentials_cbs = {-4.9, -4.9, -11.3};
    gan.uniax_cb_deformation_potentials = {0.5};
    c = run_captured([] { nbs::gen_new_band_struc(); });
    EXPECT_EQ(
        c.message,
        "Error cb_new_bands: Uniaxial deformation potentials in wurtzite should be zero in database so far.");
    // The wurtzite labels of getbandname, not Gamma/L/X of zincblende, in the reports.
    gan.uniax_cb_deformation_potentials = {0};
    const std::string out = generate();
    EXPECT_TRUE(contains(
        out, "    old conduction band no. = 1       " +
                 [] {
                     auto s = sq3::getbandname("wz", "el", 1, "long");
                     s.erase(s.find_last_not_of(' ') + 1);
                     return s;
                 }()))
        << out;
}

TEST_F(StrainSplit, Stops) {
    make_points({{1, "GaAs"}}, {1});
    generate();
    auto c = run_captured([] { sq3::cb_new_energy(1, 4); });
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(
        lines(c.out),
        (std::vector<std::string>{
            " Error cb_new_energy:", " SIZE(new_mat_band_struc%material(material)%new_band) < band_number",
            " SIZE(new_mat_band_struc%material(material)%new_band) =            3",
            "                                          band_number =            4",
            "  grid_point =            1", "     cluster =            1", "    material = GaAs",
            "         pos =   0.0000000000000000"}))
        << c.out;

    nbs::old_band_struc a, b;
    a.num_old_bands = 1;
    a.old_band.resize(1);
    a.old_band[0].num_minima = 1;
    a.old_band[0].minima = {{1, 1}};
    a.old_band[0].spin_degeneracy = 2;
    b = a;
    b.old_band[0].spin_degeneracy = 4;
    c = run_captured([&] { nbs::check_consistency(a, b); });
    EXPECT_EQ(lines(c.out), (std::vector<std::string>{" Error check_consistency: Unequal spin degeneracy.",
                                                      " struc1%old_band(i)%spin_degeneracy =            2",
                                                      " struc2%old_band(i)%spin_degeneracy =            4"}));
    b = a;
    b.num_old_bands = 2;
    b.old_band.resize(2);
    c = run_captured([&] { nbs::check_consistency(a, b); });
    EXPECT_EQ(c.message, "Error check_consistency: Inconsistent number of bulk bands.");
}

TEST_F(StrainSplit, MergeIsTheCommonRefinement) {
    // Band 1 with five minima: grouping {1,2,3}{4,5} and {1,2}{3,4,5} refine to {1,2}{3}{4,5}.
    const auto grouping = [](std::vector<int> groups) {
        nbs::old_band_struc s;
        s.num_old_bands = 2;
        s.old_band.resize(2);
        s.old_band[0].num_minima = static_cast<int>(groups.size());
        s.old_band[0].spin_degeneracy = 2;
        for (int g : groups)
            s.old_band[0].minima.push_back({g, 0});
        s.old_band[1].num_minima = 1;
        s.old_band[1].spin_degeneracy = 2;
        s.old_band[1].minima = {{groups.back() + 1, 1}};
        return s;
    };
    const auto r = nbs::check_consistency(grouping({1, 1, 1, 2, 2}), grouping({1, 1, 2, 2, 2}));
    std::vector<std::pair<int, int>> got;
    for (const auto& m : r.old_band[0].minima)
        got.emplace_back(m.new_band_no, m.new_min_no);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}}));
    EXPECT_EQ(r.old_band[0].new_bands, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(r.old_band[1].new_bands, (std::vector<int>{4}));
    EXPECT_EQ(r.old_band[1].minima[0].new_band_no, 4);
    // More than twenty groups: the tables follow the counts.
    std::vector<int> many(30);
    for (int i = 0; i < 30; ++i)
        many[static_cast<std::size_t>(i)] = i + 1;
    const auto big = nbs::check_consistency(grouping(many), grouping(many));
    EXPECT_EQ(big.old_band[0].num_new_bands, 30);
    EXPECT_EQ(big.old_band[1].new_bands, (std::vector<int>{31}));

    EXPECT_EQ(nbs::get_max_array({1, 3, 3, 2}), 2);
    EXPECT_EQ(nbs::get_max_array({}), 1);
    EXPECT_EQ(nbs::energy_sort({0.3, 0.1, 0.3, 0.2}), (std::vector<int>{2, 4, 1, 3}));
    // The module's third routine without a caller: its report of a wrong band number.
    const auto wrong = run_captured([] { nbs::cb_new_bands_error(); });
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.out.find(" Wrong band number in subroutine cb_new_bands.\n"), std::string::npos)
        << wrong.out;
}

TEST_F(StrainSplit, Dispersions) {
    make_points({{1, "Si"}}, {1});
    // Delta valleys 5 and 6 along z at (0, 0, +-0.85): masses 0.916 along z, 0.19 across.
    const auto d = sq3::cb_dispersion(1, 3, {0.1, 0, 1.2}, {0});
    ASSERT_EQ(d.size(), 6u);
    EXPECT_NEAR(d[4], 0.1 * 0.1 / 0.19 + 0.35 * 0.35 / 0.916, 1e-12);
    EXPECT_NEAR(d[5], 0.1 * 0.1 / 0.19 + 2.05 * 2.05 / 0.916, 1e-12);
    EXPECT_EQ(sq3::vb_dispersion(1, 1, {0, 0, 0}, {0}), std::vector<double>{0.0});
}

TEST_F(StrainSplit, EveryDatabaseMaterial) {
    const auto& all = database_materials();
    std::vector<int> points;
    for (int m = 1; m <= static_cast<int>(all.size()); ++m)
        points.push_back(m);
    make_points(all, points);
    strain([](int) { return biaxial(-0.005, 0.004); });
    const std::string out = generate();
    for (int i = 1; i <= static_cast<int>(all.size()); ++i) {
        const auto c = run_captured([&] {
            for (int b = 1; b <= sq3::cb_num_new_bands(i); ++b)
                sq3::cb_new_energy(i, b);
        });
        EXPECT_FALSE(c.stopped()) << all[i - 1].second << "\n" << c.out;
    }
    // GaN from the database: a2 (e11 + e22) + a1 e33 with a2 = -11.3, a1 = -4.9 eV.
    EXPECT_NEAR(sq3::cb_new_energy(18, 1), sq3::cb_energy(18, 1, {0}) - 11.3 * -0.01 - 4.9 * 0.004, 1e-12);
}
