// The nodal displacement file of a 1D device: the field of the newer strain
// scheme, and the displacement integrated from the strain tensors relative
// to a lattice that fits the substrate.
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "profiles/displacements.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/strain_tensor_access.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"
#include "sq3_imported_strain.hpp"

namespace pr = sq3::profiles;
namespace gi = sq3::gitter;
using profile_test::numbers_of;
using test_support::contains;

TEST_F(FieldFilesTest, DisplacementsOneLinePerNode) {
    grid_test::mesh({{grid_test::even_planes(3, 2.0)}});
    sq3::strain_data::um = sq3::array4<double>({3, 4, 1, 1}, 0.0);
    // Node 4 gets 4e-12, which the expected line shows as 0.400000E-011 in its last column, after
    // the position 6 nm and two zero components.
    for (int i = 1; i <= 4; ++i)
        sq3::strain_data::um(3, i, 1, 1) = 1e-12 * i;
    // Selects the displacements stored above, so no strain tensor or material has to be set up for
    // this test.
    sq3::control_numeric::newstrainroutinel = true;
    const auto r = run([] { pr::displ_strain_out("", 7); });
    ASSERT_FALSE(r.stopped()) << r.message;
    const auto l = lines("displacements1D_ind007.dat");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], " 0.600000E+001 0.000000E+000 0.000000E+000 0.400000E-011");
}

TEST_F(FieldFilesTest, DisplacementsIntegratedFromTheStrain) {
    // Three 2 nm cells of a zincblende material with a = 0.5 nm.
    grid_test::mesh({{grid_test::even_planes(3, 2.0)}});
    sq3::type_binary_zb_dflt rec;
    rec.lattice_constants = {0.5, 0.5, 0.5};
    // Zero temperature coefficients keep the lattice constant at 0.5 whatever the temperature, so
    // the substrate mismatch below is exact.
    rec.lattice_constants_temp_coeff = {0, 0, 0};
    sq3::material_models::binary_zb_dflt = {rec};
    sq3::type_material_info m;
    m.material_number = 1;
    m.material_model_number = 1;
    m.nth_model = 1;
    // Identity rotation: crystal and simulation axes coincide, and the tensor components can be
    // compared directly.
    for (int i = 0; i < 3; ++i)
        m.transform_cxyz_to_xyz[i][i] = 1;
    sq3::module_type_material_info::material_info = {m};
    sq3::module_cluster_to_material::cluster_to_material = {1};
    sq3::mod_belongs_to_cluster::belongs_to_cluster = {1, 1, 1};
    sq3::flow_control::homogeneous_strain = true;
    // Diagonal strain with a growing zz and a shear xz.
    test_support::import_strain(3, [](int p) {
        // The zz strain differs in each cell (0.002, 0.004, 0.006), so a sum that skips or shifts
        // a cell gives a wrong displacement.
        return sq3::strain_access::tensor{{{0.01, 0, 1e-3}, {0, 0.01, 0}, {1e-3, 0, 0.002 * p}}};
    });
    const struct {
        const char* name;
        double substrate;
        bool no_strain;
        // Relative mismatch of the substrate to the material: (0.505 - 0.5) / 0.5 = 0.01.
        double zz_offset; // subtracted from every T(3,3)
    } cases[] = {
        {"matching substrate", 0.5, false, 0.0},
        {"substrate 1% larger", 0.505, false, 0.01},
    };
    const double h = 2e-9;
    for (const auto& c : cases) {
        auto& info = sq3::module_type_material_info::material_info[0];
        info.substrate_lattice_constants = {c.substrate, c.substrate, c.substrate};
        const auto r = run([] { pr::displ_strain_out(""); });
        ASSERT_FALSE(r.stopped()) << c.name << r.message << r.out;
        const auto l = lines("displacements1D.dat");
        // Node 1 has no line; it is the zero point from which the displacement is summed.
        ASSERT_EQ(l.size(), 3u) << c.name; // nodes 2 to 4
        double zz = 0;
        for (int b = 1; b <= 3; ++b) {
            // Running sum of strain times cell width. With the matching substrate it gives 4e-12,
            // 1.2e-11 and 2.4e-11; with the larger one every cell is negative and the sum ends at
            // -3.6e-11.
            zz += (0.002 * b - c.zz_offset) * h;
            const auto v = numbers_of(l[static_cast<std::size_t>(b - 1)]);
            ASSERT_EQ(v.size(), 4u);
            EXPECT_NEAR(v[0], 2.0 * b, 1e-9) << c.name;
            // The shear enters twice, as 2 * T(1,3), and grows by 4e-12 per cell. The substrate
            // offset touches the diagonal only, so both cases expect the same x displacement.
            EXPECT_NEAR(v[1], 2 * 1e-3 * h * b, 1e-6 * h) << c.name;
            // The yz shear is zero, so y must be exactly 0, without a tolerance.
            EXPECT_EQ(v[2], 0.0) << c.name;
            EXPECT_NEAR(v[3], zz, 1e-6 * h) << c.name;
        }
        // The integration also leaves its result in the shared displacement array, not just in the
        // file.
        EXPECT_TRUE(sq3::strain_data::um.allocated());
    }
    // Zero strain: no displacement anywhere.
    sq3::mod_import_data::import_strain_datal = false;
    // The imported tensors are switched off first so that the zero strain applies. The 1% larger
    // substrate of the last case is still set, and even so every displacement must be exactly
    // zero.
    sq3::flow_control::no_strain_l = true;
    ASSERT_FALSE(run([] { pr::displ_strain_out(""); }).stopped());
    for (const auto& line : lines("displacements1D.dat"))
        for (std::size_t k = 1; k < 4; ++k)
            EXPECT_EQ(numbers_of(line)[k], 0.0);
}
