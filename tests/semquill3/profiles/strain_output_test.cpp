// The strain files: the tensors of an imported strain field in crystal and
// simulation axes, a displacement gradient read off nodal displacements,
// the hydrostatic strain and biaxial ratio, the file sets of 1D, 2D and 3D
// devices, and the elastic energy density.
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/control_output.hpp"
#include "output/mod_import_data.hpp"
#include "profiles/strain_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/new_strain.hpp"
#include "strain/strain_tensor_access.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"
#include "sq3_imported_strain.hpp"
#include "sq3_output_files.hpp"

#include <filesystem>

namespace pr = sq3::profiles;
namespace sa = sq3::strain_access;
namespace co = sq3::control_output;
using profile_test::numbers_of;
using test_support::contains;
using tensor = sa::tensor;

namespace {

class StrainOutputTest : public FieldFilesTest {
  protected:
    // Cells of 2 nm along each simulated axis (cells per axis given), one
    // material whose crystal axes are the simulation axes.
    void device(std::vector<int> cells) {
        std::vector<std::vector<double>> planes;
        for (int c : cells)
            planes.push_back(grid_test::even_planes(c, 2.0));
        grid_test::mesh({planes});
        sq3::type_material_info m;
        m.material_number = 1;
        for (int i = 0; i < 3; ++i)
            m.transform_cxyz_to_xyz[i][i] = 1;
        sq3::module_type_material_info::material_info = {m};
        sq3::flow_control::homogeneous_strain = true;
    }
    // The imported strain: biaxial (par, par, perp) plus a shear xy that
    // grows with the point number.
    static void field(double par, double perp) {
        test_support::import_strain(sq3::define_geometry::n_material_points, [=](int p) {
            return tensor{{{par, 1e-3 * p, 0}, {1e-3 * p, par, 0}, {0, 0, perp}}};
        });
    }
    // Nodal displacements of the box-integration scheme on the 1D device
    // along x (Angstrom): u_y = 0.02 x^2 / 2 / nm, so that the displacement
    // gradient du_y/dx grows from cell to cell and du_x/dy is zero; the
    // material (a = 0.5 nm) is its own reference lattice.
    static void displacements_1d() {
        box_integration_material();
        auto& um = sq3::strain_data::um;
        um = sq3::array4<double>({3, sq3::gitter::n_1, 1, 1}, 0.0);
        for (int i = 1; i <= sq3::gitter::n_1; ++i) {
            const double x = 20.0 * (i - 1); // Angstrom
            um(2, i, 1, 1) = 0.01 * x * x / 10;
        }
    }
    // The material of the box-integration scheme, its own reference lattice.
    static void box_integration_material() {
        sq3::mod_import_data::reset();
        sq3::type_binary_zb_dflt rec;
        rec.lattice_constants = {0.5, 0.5, 0.5};
        rec.lattice_constants_temp_coeff = {0, 0, 0};
        sq3::material_models::binary_zb_dflt = {rec};
        auto& m = sq3::module_type_material_info::material_info[0];
        m.material_model_number = 1;
        m.nth_model = 1;
        sq3::module_cluster_to_material::cluster_to_material = {1};
        sq3::mod_belongs_to_cluster::belongs_to_cluster = sq3::define_geometry::material_gridv;
        sq3::control_numeric::newstrainroutinel = true;
        sq3::new_strain::init_rotm();
        sq3::new_strain::latticeconstantsresultv = {5, 5, 5};
    }
    static std::vector<std::string> files() {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator("."))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    static int count(const std::string& extension) {
        int n = 0;
        for (const auto& f : files())
            if (f.size() > extension.size() && f.substr(f.size() - extension.size()) == extension) ++n;
        return n;
    }
};

} // namespace

TEST_F(StrainOutputTest, OneDimensionalCrystalStrainOnly) {
    device({3});
    field(-0.01, 0.008);
    co::strain_crystal_system = true;
    formats("Origin");
    const auto r = run([] { pr::output_strain("", 7); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, "Done strain output."));
    EXPECT_EQ(files(), (std::vector<std::string>{"strain_cr1D_ind007.dat", "strain_cr1D_ind007.plt"}));
    const auto l = lines("strain_cr1D_ind007.dat");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0],
              " position[nm]  e_cr_xx       e_cr_yy       e_cr_zz       e_cr_xy       e_cr_xz       e_cr_yz");
    EXPECT_EQ(l[2], " 0.300000E+001 -.100000E-001 -.100000E-001 0.800000E-002 0.200000E-002 0.000000E+000 "
                    "0.000000E+000");
    EXPECT_TRUE(contains(bytes("strain_cr1D_ind007.plt"), "eps_yz\n"));
}

TEST_F(StrainOutputTest, BiaxialRatioAndHydrostaticStrain) {
    device({3});
    co::strain_simulation_system = co::displacementtensorsimsys = true;
    const struct {
        double par, perp;
        bool hydro;
        std::size_t numbers; // per line
        double D;
    } cases[] = {
        {-0.01, 0.008, true, 9, 0.8},
        {-0.01, 0.008, false, 7, 0},
        {0.0, 0.008, true, 9, 0}, // no in-plane strain: D = 0
    };
    // The growth axis is x: in-plane yy and zz.
    for (const auto& c : cases) {
        test_support::import_strain(3, [&](int) {
            return tensor{{{c.perp, 0, 0}, {0, c.par, 0}, {0, 0, c.par}}};
        });
        co::hydrostatic_strain_out = c.hydro;
        const auto r = run([] { pr::output_strain(""); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        const auto l = lines("strain_sim1D.dat");
        ASSERT_EQ(l.size(), 4u);
        EXPECT_EQ(contains(l[0], "e_hydro      D"), c.hydro);
        const auto v = numbers_of(l[1]);
        ASSERT_EQ(v.size(), c.numbers);
        if (c.hydro) {
            EXPECT_NEAR(v[7], c.perp + 2 * c.par, 1e-15);
            EXPECT_NEAR(v[8], c.D, 1e-6);
        }
        EXPECT_EQ(numbers_of(lines("displacement_tensor_sim1D.dat")[3]).size(), 10u);
    }
    // In-plane strains that differ: no biaxial ratio.
    test_support::import_strain(3, [](int) {
        return tensor{{{0.008, 0, 0}, {0, -0.01, 0}, {0, 0, -0.011}}};
    });
    co::hydrostatic_strain_out = true;
    ASSERT_FALSE(run([] { pr::output_strain(""); }).stopped());
    EXPECT_EQ(numbers_of(lines("strain_sim1D.dat")[1])[8], 0.0);
    // A displacement gradient keeps its one-sided shear: du_y/dx is the
    // column u_yx, and u_xy stays 0. Cell 3 spans x = 40..60 A:
    // du_y/dx = 0.01 (60^2 - 40^2) / 10 / 20 = 0.1.
    displacements_1d();
    co::hydrostatic_strain_out = false;
    const auto moved = run([] { pr::output_strain(""); });
    ASSERT_FALSE(moved.stopped()) << moved.message << moved.out;
    const auto u = numbers_of(lines("displacement_tensor_sim1D.dat")[3]);
    ASSERT_EQ(u.size(), 10u);
    EXPECT_EQ(u[4], 0.0);
    EXPECT_NEAR(u[5], 0.1, 1e-12);
    // Its strain is the symmetric part: e_xy = 0.05.
    EXPECT_NEAR(numbers_of(lines("strain_sim1D.dat")[3])[4], 0.05, 1e-12);
    sq3::control_numeric::newstrainroutinel = false;
    sq3::strain_data::um.deallocate();
    // A growth axis that is none of x, y, z stops.
    test_support::import_strain(3, [](int) { return tensor{{{0.008, 0, 0}, {0, -0.01, 0}, {0, 0, -0.01}}}; });
    sq3::module_common_masks::mask_domain_to_xyz = {4};
    const auto bad = run([] { pr::output_strain(""); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_EQ(bad.message, "Error output_strain: Simulation direction ill-defined.");
}

TEST_F(StrainOutputTest, TwoDimensionalColumnFilesAndFields) {
    device({2, 3});
    field(-0.01, 0.008);
    co::strain_crystal_system = co::displacementtensorcrystalsys = co::strain_simulation_system =
        co::displacementtensorsimsys = co::hydrostatic_strain_out = true;
    const auto r = run([] { pr::output_strain("", 2); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(count(".fld"), 6 + 9 + 6 + 9 + 1);
    for (const char* f : {"strain2D_x_y_e_ij_cr_ind002.dat", "displacement_tensor2D_x_y_u_ij_cr_ind002.dat",
                          "strain2D_x_y_e_ij_sim_ind002.dat", "displacement_tensor2D_x_y_u_ij_sim_ind002.dat",
                          "e_cr_xx2D_ind002.fld", "u_sim_yx2D_ind002.fld", "e_hydro2D_ind002.fld"})
        EXPECT_TRUE(exists(f)) << f;
    // y outer, x inner: the second line is cell (2, 1), point 2. Strain lines
    // have two blanks between numbers and none in front.
    const auto l = lines("strain2D_x_y_e_ij_cr_ind002.dat");
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[0].substr(0, 16), " x[nm]          ");
    EXPECT_EQ(l[2],
              "0.300000E+001  0.100000E+001  -.100000E-001  -.100000E-001  0.800000E-002  0.200000E-002  "
              "0.000000E+000  0.000000E+000  -.120000E-001");
    const auto u = lines("displacement_tensor2D_x_y_u_ij_cr_ind002.dat");
    EXPECT_EQ(u[2].substr(0, 28), " 0.300000E+001 0.100000E+001");
    EXPECT_EQ(numbers_of(u[6]).size(), 11u);
}

// In 2D the fields of a computed strain come from the scheme's own
// extraction: for u = A x the displacement gradient is A everywhere, the
// strain its symmetric part.
TEST_F(StrainOutputTest, FieldsOfNodalDisplacementsInTwoDimensions) {
    device({2, 3});
    box_integration_material();
    const double A[3][2] = {{0.01, 0.02}, {-0.03, 0.04}, {0.05, 0.06}};
    auto& um = sq3::strain_data::um;
    um = sq3::array4<double>({3, sq3::gitter::n_1, sq3::gitter::n_2, 1}, 0.0);
    for (int i = 1; i <= sq3::gitter::n_1; ++i)
        for (int j = 1; j <= sq3::gitter::n_2; ++j)
            for (int c = 1; c <= 3; ++c)
                um(c, i, j, 1) =
                    1e10 * (A[c - 1][0] * sq3::gitter::xgridv(i) + A[c - 1][1] * sq3::gitter::ygridv(j));
    co::strain_crystal_system = false;
    co::strain_simulation_system = co::displacementtensorsimsys = true;
    const auto r = run([] { pr::output_strain(""); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto u_yx = test_support::read_field(".", "u_sim_yx2D");
    const auto e_xy = test_support::read_field(".", "e_sim_xy2D");
    const auto u_zy = test_support::read_field(".", "u_sim_zy2D");
    ASSERT_FALSE(u_yx.values.empty());
    ASSERT_EQ(e_xy.values.size(), u_yx.values.size());
    ASSERT_EQ(u_zy.values.size(), u_yx.values.size());
    for (std::size_t p = 0; p < u_yx.values.size(); ++p) {
        EXPECT_NEAR(u_yx.values[p], A[1][0], 1e-6) << p;
        EXPECT_NEAR(e_xy.values[p], (A[0][1] + A[1][0]) / 2, 1e-6) << p;
        EXPECT_NEAR(u_zy.values[p], A[2][1], 1e-6) << p;
    }
}

TEST_F(StrainOutputTest, ThreeDimensionalFieldsOnly) {
    device({2, 2, 2});
    field(-0.01, 0.008);
    co::strain_simulation_system = true;
    const auto r = run([] { pr::output_strain(""); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(count(".fld"), 6);
    EXPECT_EQ(count(".dat"), 6); // one data file per field, no column file
    EXPECT_TRUE(exists("e_sim_xy3D.fld"));
}

TEST_F(StrainOutputTest, ElasticEnergyDensityInBothUnits) {
    device({3});
    co::elasticenergydensityout_l = true;
    sq3::mod_physical_constants::electron_charge = -profile_test::q;
    namespace sd = sq3::strain_data;
    for (const bool gj : {true, false}) {
        co::elasticenergydensityout_gj_l = gj;
        sd::elasticenergydensityv = sq3::array1<double>({3}, gj ? 2.5e9 : 1e9);
        const auto r = run([] { pr::output_strain("", 3); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        const auto l =
            lines(gj ? "ElasticEnergyDensity1D_GJ_ind003.dat" : "ElasticEnergyDensity1D_eV_ind003.dat");
        ASSERT_EQ(l.size(), 4u);
        EXPECT_TRUE(contains(l[0], gj ? "ElasticEnergyDensity[GJ/m^3]" : "ElasticEnergyDensity[eV/nm^3]"));
        const double want = gj ? 2.5 : 1e9 * 1e-27 / profile_test::q;
        EXPECT_NEAR(numbers_of(l[2])[1], want, 1e-6 * want);
        EXPECT_FALSE(sd::elasticenergydensityv.allocated()); // released once written
    }
}
