// The nodal displacement file of a 1D device with the newer strain scheme.
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "profiles/displacements.hpp"
#include "store_data/strain/strain_data.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

namespace pr = sq3::profiles;
namespace gi = sq3::gitter;
using test_support::contains;

TEST_F(FieldFilesTest, DisplacementsOneLinePerNode) {
    grid_test::mesh({{grid_test::even_planes(3, 2.0)}});
    sq3::strain_data::um = sq3::array4<double>({3, 4, 1, 1}, 0.0);
    for (int i = 1; i <= 4; ++i)
        sq3::strain_data::um(3, i, 1, 1) = 1e-12 * i;
    // The older scheme integrates the strain tensors, not part of this build.
    auto r = run([] { pr::displ_strain_out("", 7); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.message + r.out, "getstraintensor_xyz"));

    sq3::control_numeric::newstrainroutinel = true;
    r = run([] { pr::displ_strain_out("", 7); });
    ASSERT_FALSE(r.stopped()) << r.message;
    const auto l = lines("displacements1D_ind007.dat");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[3], " 0.600000E+001 0.000000E+000 0.000000E+000 0.400000E-011");
}
