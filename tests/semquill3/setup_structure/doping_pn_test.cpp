// The shipped GaAs pn-diode example read in-process: the geometry, doping
// and impurity readers, the mesh and then the doping set-up, twice, as the
// device set-up of two outer-sweep steps runs it.
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "input_parser/doping/read_doping_info.hpp"
#include "setup_structure/material_data_block_3.hpp"

#include "sq3_geometry_fixture.hpp"

#include <cmath>
#include <filesystem>

namespace {

class PnDiode : public GeometryTest {};

} // namespace

TEST_F(PnDiode, AcceptorsLeftDonorsRightAndTheTypesAtEverySetup) {
    write("keywords.in", shipped_data_file("keywords.in"));
    write("db_keys.in", shipped_data_file("db_keys.in"));
    write("database.in", database);
    write("test.in", test_support::read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                             "gaas_pn_1d.in"));
    // The order matters: the input and the database are read before the stages that use them, and
    // the material grid, doping and impurities are in place before the mesh is generated. The
    // doping set-up itself is left out here, because it is run and checked separately below.
    const auto r = test_support::run_captured([this] {
        sq3::read_and_analyze_input("test.in", true, false);
        sq3::d_read_and_analyze_input("database.in", true);
        run_stages(stage::material_grid);
        sq3::doping_input::read_doping_info();
        sq3::impurity_input::read_impurity_info();
        sq3::mod_input_scaling::l0 = 1e-9;
        // A concentration unit of 1 leaves the doping unscaled, so the expected values below are
        // those of the doping functions themselves.
        sq3::mod_input_scaling::n3d0 = 1.0;
        sq3::dimension::dimensionc = "1D";
        sq3::system_specific_module::debuglevel = 0;
        sq3::generate_mesh_module::generate_mesh();
    });
    ASSERT_FALSE(r.stopped()) << r.message << "\n" << r.out;

    for (int step = 1; step <= 2; ++step) {
        const auto s = test_support::run_captured([step] {
            // The first step has nothing to release. The second must release first, because
            // setting up over arrays that still exist stops the run.
            if (step > 1) sq3::material_data_block_three::deallocate_doping();
            sq3::material_data_block_three::setup_doping();
        });
        ASSERT_FALSE(s.stopped()) << s.message;
        // The full output has to be the same in both steps, so the type list is printed again at
        // each set-up.
        EXPECT_EQ(s.out, " type-name   = n-type\n" + sq3::fortran_format::free_format({"type number = ", 1}) +
                             "\n type-name   = p-type\n" +
                             sq3::fortran_format::free_format({"type number = ", 2}) + "\n");
    }
    namespace dop = sq3::doping;
    ASSERT_EQ(dop::numberofdonors, 1);
    ASSERT_EQ(dop::numberofacceptors, 1);
    // Node 1 at 0 nm, the last at 2000 nm, and the node at 1000 nm between
    // the two regions averages its two cells.
    const int last = sq3::gitter::n_1;
    int middle = 1;
    // This picks the node nearest to 1000 nm; the assertion after it makes sure that a node really
    // lies there, since otherwise no node would average both regions equally.
    for (int i = 1; i <= last; ++i)
        if (std::abs(sq3::gitter::xgridv_nm(i) - 1000.0) < std::abs(sq3::gitter::xgridv_nm(middle) - 1000.0))
            middle = i;
    ASSERT_NEAR(sq3::gitter::xgridv_nm(middle), 1000.0, 1e-9);
    struct node_case {
        int node;
        double acceptors, donors;
    };
    // The node just left of the middle still has acceptor cells on both sides and keeps 0.1. The
    // middle one averages 0.1 and 0 for either kind, which gives 0.05 twice.
    const node_case cases[] = {{1, 0.1, 0.0}, {middle - 1, 0.1, 0.0}, {middle, 0.05, 0.05}, {last, 0.0, 0.1}};
    for (const auto& c : cases) {
        const auto& rec = dop::dopingv(sq3::gitter::addressm(c.node, 1, 1));
        // Every node carries one entry of each kind, even where its concentration is 0, so the
        // entry counts do not tell the regions apart.
        ASSERT_EQ(rec.num_acceptors, 1);
        ASSERT_EQ(rec.num_donors, 1);
        EXPECT_EQ(rec.acceptor_impnumv[0], 2);
        EXPECT_EQ(rec.donor_impnumv[0], 1);
        EXPECT_NEAR(rec.acceptor_concv[0], c.acceptors, 1e-15) << c.node;
        EXPECT_NEAR(rec.donor_concv[0], c.donors, 1e-15) << c.node;
    }
}
