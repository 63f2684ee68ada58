// The density files of a classical 1D device without contacts, the
// integration over region clusters and the frame of the output step.
#include "densities/densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/control_output.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/density_output.hpp"
#include "profiles/mod_output.hpp"
#include "profiles/prepare_for_output.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../densities/density_fixture.hpp"
#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <sstream>

namespace ro = sq3::out_routines;
namespace gi = sq3::gitter;
namespace pd = sq3::physical_data;
using test_support::contains;

using profile_test::numbers_of;

namespace {

// Four 5 nm cells, two region clusters (cells 1-2 and 3-4) of one material,
// GaAs-like classical bands, Fermi level 0.1 eV below the conduction edge.
class DensityOutputTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        const int n = 5;
        row.install(n, 1.4225, 0.0, 1.3225); // starts from a fresh run state
        grid_test::mesh({{grid_test::even_planes(4, 5.0)}});
        ASSERT_EQ(gi::lengvecv, n);
        sq3::mod_input_scaling::n3d0 = 1e24;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1, 2, 2};
        sq3::poisson_control::classl = true;
        sq3::potentials::phiv = sq3::array1<double>({n}, 0.0);
        sq3::potentials::builtinpotentialv = sq3::array1<double>({n}, 0.0);
        sq3::potentials::builtinpotential_clv = sq3::array1<double>({n}, 0.0);
        gi::poissonclusterpointsv = sq3::array1<int>({n}, 0);
        namespace pol = sq3::polarizations;
        pol::background_piezov = sq3::array1<double>({n}, 0.0);
        pol::background_pyrov = sq3::array1<double>({n}, 0.0);
        pol::boundary_piezo1dv = sq3::array1<double>({2}, 0.0);
        pol::boundary_pyro1dv = sq3::array1<double>({2}, 0.0);
        sq3::doping::dopingv.allocate({n}); // no dopant anywhere
    }
    struct row_installer : density_test::ClassicalRow {
        using ClassicalRow::install;
        void TestBody() override {}
    } row;
};

} // namespace

TEST_F(DensityOutputTest, ClassicalElectronsAndSpaceCharge) {
    const double q = density_test::q;
    const double n_el = std::abs(sq3::densities::getdensity_for_multiple_grid(3, "el")) / q;
    const double n_hl = std::abs(sq3::densities::getdensity_for_multiple_grid(3, "hl")) / q;
    ASSERT_GT(n_el, 1e21);
    const auto r = run([] {
        ro::density_output("el", "", 2);
        ro::density_output("sp", "");
    });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto l = lines("density1Del_ind002.dat");
    ASSERT_EQ(l.size(), 6u);
    EXPECT_TRUE(contains(l[0], "el[1e18/cm3]"));
    for (std::size_t i = 1; i < l.size(); ++i) {
        const auto v = numbers_of(l[i]);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_NEAR(v[1], n_el / 1e24, 1e-5 * n_el / 1e24);
    }
    const auto bands = lines("density1DGamma_L_X_ind002.dat");
    EXPECT_TRUE(contains(bands[0], "el_Gamma[1e18/cm3]"));
    EXPECT_NEAR(numbers_of(bands[2])[1], n_el / 1e24, 1e-5 * n_el / 1e24);
    // Space charge in elementary charges: holes minus electrons.
    const auto sp = lines("density1Dspace_charge.dat");
    EXPECT_NEAR(numbers_of(sp[3])[1], (n_hl - n_el) / 1e24, 1e-5 * n_el / 1e24);
}

TEST_F(DensityOutputTest, IntegrationOverRegionClusters) {
    // A density jumping at 10 nm: 1e24 m^-3 in cluster 1, 3e24 in cluster 2;
    // the node at 10 nm carries the left value into cluster 1 only when it is
    // an interface node, so use two values that agree there.
    std::vector<double> v = {1e24, 1e24, 1e24, 3e24, 3e24};
    std::vector<double> sums(2);
    ro::density_int_out(v, sums);
    // Cluster 1: nodes 1, 2 (half cells) and half of node 3's left cell.
    EXPECT_NEAR(sums[0], 1e24 * 10e-9 * 1e-4, 1e6);
    EXPECT_NEAR(sums[1], (1e24 * 2.5e-9 + 3e24 * 7.5e-9) * 1e-4, 1e6);
    std::vector<double> wrong(3);
    const auto r = run([&] { ro::density_int_out(v, wrong); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.message + r.out, "ERROR in density_int_out: int_densV has wrong dimension!"));

    // Through the dispatcher: electrons of the uniform row, per cluster.
    const double n_el = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "el")) / density_test::q;
    ro::density_output("el", "", {}, sums, true);
    EXPECT_NEAR(sums[0], n_el * 10e-9 * 1e-4, 1e-9 * n_el * 10e-9 * 1e-4);
    EXPECT_NEAR(sums[1], sums[0], 1e-9 * sums[0]);
    EXPECT_FALSE(exists("density1Del.dat"));
}

TEST_F(DensityOutputTest, UnknownCodesStop) {
    for (const char* code : {"ie", "xx"}) {
        const auto r = run([&] { ro::density_output1d(code, ""); });
        EXPECT_TRUE(r.stopped()) << code;
        EXPECT_TRUE(contains(r.message + r.out, "Error out_routines: chargeC ill-defined.")) << code;
    }
    const auto r = run([] { ro::density_output("zz", ""); });
    EXPECT_TRUE(contains(r.message + r.out, "Error density_output: chargeC ill-defined."));
    // Interface charges of a 1D device are not this writer's: nothing happens.
    ro::density_output1d("if", "");
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(DensityOutputTest, OutputFrameRestoresEveryField) {
    namespace pf = sq3::mod_prepare_for_output;
    const auto before = sq3::fermi_level::fermi_nv;
    sq3::potentials::phiv(2) = 0.25;
    pf::prepare_for_output();
    // No contact: nothing pinned.
    EXPECT_EQ(sq3::potentials::phiv(2), 0.25);
    sq3::potentials::phiv(2) = 9.0;
    sq3::fermi_level::fermi_nv(1) = 9.0;
    pd::e_cm(1, 1) = 9.0;
    pf::restore_potentials();
    EXPECT_EQ(sq3::potentials::phiv(2), 0.25);
    EXPECT_EQ(sq3::fermi_level::fermi_nv(1), before(1));
    EXPECT_EQ(pd::e_cm(1, 1), 1.4225 * density_test::q);
    EXPECT_FALSE(sq3::save_for_output::phiv_save.allocated());
    const auto r = run([] { pf::restore_potentials(); });
    EXPECT_TRUE(r.stopped());
}

TEST_F(DensityOutputTest, ClassicalStepWritesWhatIsSwitchedOn) {
    namespace co = sq3::control_output;
    namespace mi = sq3::module_type_material_info;
    mi::material_info.assign(1, {});
    mi::material_info[0].material_model_number = 1;
    sq3::module_cluster_to_material::cluster_to_material = {1, 1};
    for (int a = 1; a <= gi::lengvecv; ++a)
        sq3::potentials::phiv(a) = 0.05 * (a - 1); // 0.05 V per 5 nm
    std::filesystem::create_directories("out");
    co::band_struc_directory_out = co::current_directory_out = co::density_directory_out = "out/";
    co::resolution1d = "all";
    co::potential_out = co::electric_field_out = co::fermi_levels_out_l = true;
    co::electron_dens_out_l = co::charge_dens_out_l = true;
    co::band_struc_cb_numbers_out = std::vector<int>{1};
    const auto before = sq3::potentials::phiv;
    const auto r = run([] { sq3::mod_output::output(3); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Writing out densities...done"));
    for (const char* f : {"out/potential1D_ind003.dat", "out/electric_field1D_ind003.dat",
                          "out/BandEdges1D_ind003.dat", "out/FermiLevel1D_ind003.dat",
                          "out/density1Del_ind003.dat", "out/density1Dspace_charge_ind003.dat"})
        EXPECT_TRUE(exists(f)) << f;
    // Switched off: no file.
    for (const char* f : {"out/density1Dhl_ind003.dat", "out/density1Ddopants_ionized_ind003.dat",
                          "out/intrinsic_density1D_ind003.dat"})
        EXPECT_FALSE(exists(f)) << f;
    // The potential file has no header line; the field is -0.05 V / 5 nm.
    const auto p = lines("out/potential1D_ind003.dat");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(numbers_of(p[4])[1], 0.2, 1e-9);
    EXPECT_NEAR(numbers_of(lines("out/electric_field1D_ind003.dat")[2])[1], -1.0e7, 1e-2);
    // The frame put every field back.
    for (int a = 1; a <= gi::lengvecv; ++a)
        EXPECT_EQ(sq3::potentials::phiv(a), before(a));

    // A quantum step of a 1D device that asks for no states writes none;
    // one that asks for the states of a band of a device without quantum
    // models writes none either and goes to the end of the step.
    sq3::poisson_control::classl = false;
    const auto q = run([] { sq3::mod_output::output(); });
    EXPECT_FALSE(q.stopped()) << q.message << q.out;
    EXPECT_TRUE(contains(q.out, " Writing out quantum mechanics... (single-band)")) << q.out;
    sq3::control_output::sg_cb_numbers_out = std::vector<int>{1};
    const auto w = run([] { sq3::mod_output::output(); });
    EXPECT_FALSE(w.stopped()) << w.message << w.out;
    EXPECT_FALSE(contains(w.out, "Output of el eigenvalues")) << w.out;
    EXPECT_TRUE(contains(w.out, "(==> This is the SYSTEM time for the whole output.)")) << w.out;
}

namespace {

// A 2D device of 3 x 2 cells of 5 nm, two region clusters (the left column
// of cells and the rest), the classical bands of the 1D row on all 12 unknowns.
class DensityFieldsTest : public DensityOutputTest {
  protected:
    void SetUp() override {
        DensityOutputTest::SetUp();
        const int n = 12;
        row.install(n, 1.4225, 0.0, 1.3225);
        grid_test::mesh({{grid_test::even_planes(3, 5.0), grid_test::even_planes(2, 5.0)}});
        ASSERT_EQ(gi::lengvecv, n);
        sq3::mod_input_scaling::n3d0 = 1e24;
        sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 2, 2, 1, 2, 2};
        sq3::poisson_control::classl = true;
        sq3::potentials::phiv = sq3::array1<double>({n}, 0.0);
        gi::poissonclusterpointsv = sq3::array1<int>({n}, 0);
        sq3::doping::dopingv.allocate({n});
        sq3::control_output::resolution2d = "all";
    }
    static std::vector<double> values(const std::string& file) {
        std::vector<double> v;
        for (const std::string& l : lines(file))
            v.push_back(std::stod(l));
        return v;
    }
};

} // namespace

TEST_F(DensityFieldsTest, FieldsOfTheCodesWithContactsBlank) {
    const double n_el = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "el")) / density_test::q;
    const double n_hl = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "hl")) / density_test::q;
    gi::poissonclusterpointsv(5) = 1; // one contact unknown
    const auto r = run([] {
        for (const char* code : {"el", "hl", "sp", "dp", "fb"})
            ro::density_output(code, "", 7);
    });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const struct {
        const char* file;
        double value;   // at every unknown but the contact
        double contact; // at the contact
    } cases[] = {
        {"density2Del_ind007", n_el / 1e24, 0},
        {"density2Dhl_ind007", n_hl / 1e24, 0},
        {"density2Dspace_charge_ind007", (n_hl - n_el) / 1e24, 0},
        {"density2Ddopants_ionized_ind007", 0, 0},
        {"density2Ddonors_ionized_ind007", 0, 0},
        {"density2Dacceptors_ionized_ind007", 0, 0},
        // No full-band density in 2D: a zero field, contacts not blanked.
        {"density2Dfb_ind007", 0, 0},
    };
    for (const auto& c : cases) {
        const auto v = values(std::string(c.file) + ".dat");
        ASSERT_EQ(v.size(), 12u) << c.file;
        for (std::size_t a = 0; a < v.size(); ++a)
            EXPECT_NEAR(v[a], a == 4 ? c.contact : c.value, 1e-5 * n_el / 1e24) << c.file << " " << a + 1;
    }
    EXPECT_TRUE(contains(bytes("density2Del_ind007.fld"), "label  = density[1e18/cm3]\n"));
    // A single donor and a single acceptor kind write no per-impurity fields.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_FALSE(contains(e.path().string(), "impurity")) << e.path();
}

TEST_F(DensityFieldsTest, IntegrationOverRegionClusters) {
    // A uniform density: each cluster gets its cell area times the density, in cm^-1.
    std::vector<double> v(12, 2e24), sums(2);
    ro::density_int_out(v, sums);
    const double cell = 5e-9 * 5e-9;
    EXPECT_NEAR(sums[0], 2e24 * 2 * cell * 0.01, 1e-9 * sums[0]);
    EXPECT_NEAR(sums[1], 2e24 * 4 * cell * 0.01, 1e-9 * sums[1]);
    // A value at one corner node counts for a quarter of its one cell; an
    // edge node between clusters splits its half cells between them.
    std::fill(v.begin(), v.end(), 0.0);
    v[0] = 4e24; // node (1, 1)
    v[1] = 4e24; // node (2, 1): cells 1 (cluster 1) and 2 (cluster 2)
    ro::density_int_out(v, sums);
    EXPECT_NEAR(sums[0], 4e24 * 2 * 0.25 * cell * 0.01, 1e-9 * sums[0]);
    EXPECT_NEAR(sums[1], 4e24 * 0.25 * cell * 0.01, 1e-9 * sums[1]);

    // Through the dispatcher: electrons, per cluster; no field written.
    const double n_el = std::abs(sq3::densities::getdensity_for_multiple_grid(1, "el")) / density_test::q;
    ro::density_output("el", "", {}, sums, true);
    EXPECT_NEAR(sums[0], n_el * 2 * cell * 0.01, 1e-9 * sums[0]);
    EXPECT_NEAR(sums[1], 2 * sums[0], 1e-9 * sums[1]);
    EXPECT_FALSE(exists("density2Del.dat"));
    // Codes without an integral leave the array as it is.
    const auto before = sums;
    ro::density_output("fb", "", {}, sums, true);
    EXPECT_EQ(sums, before);
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(DensityFieldsTest, PolarizationChargeWithoutInterfaces) {
    // One material: no multiple point, so only the background charge shows.
    namespace pol = sq3::polarizations;
    pol::background_pyrov = sq3::array1<double>({12}, 0.0);
    pol::background_pyrov(6) = 3.0 * density_test::q * 1e24;
    pol::interface_pyrov = sq3::array2<double>({4, 1}, 0.0);
    pd::epsilonv = sq3::array1<double>({12}, 12.9);
    const auto r = run([] { ro::density_output("py", ""); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto v = values("density2Dpyro.dat");
    ASSERT_EQ(v.size(), 12u);
    for (std::size_t a = 0; a < v.size(); ++a)
        EXPECT_NEAR(v[a], a == 5 ? 3.0 : 0.0, 1e-12) << a + 1;
}
