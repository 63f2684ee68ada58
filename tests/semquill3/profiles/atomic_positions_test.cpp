// The hand-over of a 1D structure to the atomistic engine: a line of ten
// 1 nm cells, GaAs in cells 1-5 and Al(x)Ga(1-x)As in 6-10, all in one
// quantum cluster, with stand-ins for the engine's entries.
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/material_models/material_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "output/control_output.hpp"
#include "profiles/atomic_positions.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"

#include <gtest/gtest.h>

namespace ro = sq3::out_routines;
namespace tbs = sq3::tbstruc;
using test_support::contains;

namespace {

struct engine_call {
    // Clusters count from 1, so a value still at 0 shows that the parameter reader was not called.
    int num_qc = 0;
    std::vector<std::string> names;
    std::vector<std::array<std::string, 2>> parents;
    std::array<double, 3> substrate{};
    std::string kind;
    int num_parents = 0;
    std::vector<double> gridv;
};

// Builds the structure in global state and replaces both engine entries with recorders, so the
// tests check what is handed over and not what an engine would compute.
class AtomicPositions : public FieldFilesTest {
  protected:
    engine_call call;

    // The mesh has to exist before the quantum cluster maps are built from it. A failed assertion
    // here is fatal, and the test body is then not run on a half-built structure.
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh(
            {{grid_test::even_planes(10, 1.0)}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, std::vector<int>(10, 1)});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        // Node positions are handed over in units of this length, so 1 nm cells give whole-number
        // coordinates.
        sq3::mod_input_scaling::l0 = 1e-9;
        sq3::gitter::num_materials = 2;
        auto& rec = sq3::quantum_models::def_quantum_modelsm.emplace_back();
        rec.num_mat_qc = 2;
        sq3::type_material_info gaas, algaas;
        gaas.material_name = "GaAs";
        gaas.material_model_number = 1;
        algaas.material_name = "Al(x)Ga(1-x)As";
        algaas.material_model_number = 2;
        // The alloy takes its two parents from the single ternary record set below; GaAs is a
        // binary and needs no such record.
        algaas.nth_model = 1;
        // Both materials need equal constants, because differing ones stop the run even with the
        // engine off.
        for (auto* m : {&gaas, &algaas})
            m->substrate_lattice_constants = {0.565325, 0.565325, 0.565325};
        sq3::module_type_material_info::material_info = {gaas, algaas};
        sq3::type_ternary_zb_dflt t;
        t.binary_x.material_name = "AlAs";
        t.binary_1mx.material_name = "GaAs";
        sq3::material_models::ternary_zb_dflt = {t};
        sq3::control_output::strain_directory_out = "strain/";
        std::filesystem::create_directories("strain");
        // The at() call throws if the code under test has not sized the record list before asking
        // for this cluster.
        tbs::read_tight_binding_params =
            [this](int qc, const std::vector<std::string>& names,
                   const std::vector<std::array<std::string, 2>>& parents) -> tbs::tb_record& {
            call.num_qc = qc;
            call.names = names;
            call.parents = parents;
            return tbs::tb.at(static_cast<std::size_t>(qc - 1));
        };
        // The nodes arrive as a span, which only views the caller's storage, so they are copied
        // here to be still valid when the test reads them after the run.
        tbs::lacewright = [this](tbs::tb_record&, const std::array<double, 3>& substrate,
                                 const std::string& kind, const std::array<std::array<double, 3>, 3>&,
                                 int parents, sq3::matrix_view<const double>, std::span<const double> gridv) {
            call.substrate = substrate;
            call.kind = kind;
            call.num_parents = parents;
            call.gridv.assign(gridv.begin(), gridv.end());
        };
    }
};

// The whole expected content of the atoms file, the same with the engine on or off.
const char* atoms_line = " 0.100000E+001 0.100000E+001 0.100000E+001";

} // namespace

// With the engine off the run is silent, but it still writes the file and leaves one record for
// the one quantum cluster.
TEST_F(AtomicPositions, EngineOffStillChecksAndWritesTheFile) {
    const auto r = run([] { ro::atomic_positions_out(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines("strain/atoms1D.dat"), std::vector<std::string>{atoms_line});
    EXPECT_EQ(call.num_qc, 0); // the engine was not asked
    ASSERT_EQ(tbs::tb.size(), 1u);
}

TEST_F(AtomicPositions, EngineReceivesMaterialsParentsSubstrateAndNodes) {
    sq3::control_tight_binding::tight_binding_onl = true;
    const auto r = run([] { ro::atomic_positions_out(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "Number of parent materials for Tight Binding: ")) << r.out;
    EXPECT_TRUE(contains(r.out, " gridV\n")) << r.out;
    EXPECT_EQ(call.num_qc, 1);
    EXPECT_EQ(call.names, (std::vector<std::string>{"GaAs", "Al(x)Ga(1-x)As"}));
    // A binary leaves its second slot at "---".
    EXPECT_EQ(call.parents, (std::vector<std::array<std::string, 2>>{{"GaAs", "---"}, {"AlAs", "GaAs"}}));
    // Parents are counted per material without merging equal names: one for GaAs plus two for the
    // alloy gives 3, although only two different names occur.
    EXPECT_EQ(call.num_parents, 3);
    EXPECT_EQ(call.kind, "cub");
    // The constants arrive multiplied by ten: 0.565325 becomes 5.65325.
    for (double a : call.substrate)
        EXPECT_NEAR(a, 5.65325, 1e-12);
    // Nodes 1 .. 10 of the eleven, at 0 .. 9 nm in units of l0.
    ASSERT_EQ(call.gridv.size(), 10u);
    for (std::size_t i = 0; i < call.gridv.size(); ++i)
        EXPECT_NEAR(call.gridv[i], static_cast<double>(i), 1e-9) << i;
    EXPECT_EQ(lines("strain/atoms1D.dat"), std::vector<std::string>{atoms_line});
}

TEST_F(AtomicPositions, RefusedStructuresStopWithoutTheFile) {
    namespace mcm = sq3::module_common_masks;
    struct row {
        const char* what;
        std::function<void()> change;
        std::string message;
    };
    // Each row changes one aspect of the valid structure from SetUp. For the substrates, a single
    // differing component of the second material is enough to be refused.
    const row rows[] = {
        {"2D in the xy plane",
         [] {
             mcm::domain_dimension = 2, mcm::mask_domain_to_xyz = {1, 2};
         },
         "Error atomic_positions_out: 2D not implemented yet."},
        {"2D, axes out of order",
         [] {
             // The same two axes as in the first row, but in descending order, must give the
             // direction message and not the 2D one.
             mcm::domain_dimension = 2, mcm::mask_domain_to_xyz = {2, 1};
         },
         "Error atomic_positions_out: Simulation direction ill-defined."},
        {"3D", [] { mcm::domain_dimension = 3; }, "Error atomic_positions_out: 3D not implemented yet."},
        {"two substrates, engine off",
         [] { sq3::module_type_material_info::material_info[1].substrate_lattice_constants[2] = 0.5; },
         "Error atomic_positions_out: All materials must have the same substrate."},
        {"a strain directory too long for the name",
         [] {
             // 79 letters and the slash make 80 characters, and atoms1D.dat adds 11, so the name
             // has 91 and exceeds the limit of 89.
             sq3::control_output::strain_directory_out = std::string(79, 'd') + "/";
             sq3::control_output::strain_directory_line = 42;
         },
         "Error atomic_positions_out: the file name '" + std::string(79, 'd') +
             "/atoms1D.dat' is longer than 89 characters."},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // These are copies taken before the change, so that every row starts from the valid
        // structure.
        const auto dim = mcm::domain_dimension;
        const auto mask = mcm::mask_domain_to_xyz;
        const auto info = sq3::module_type_material_info::material_info;
        const auto dir = sq3::control_output::strain_directory_out;
        c.change();
        const auto r = run([] { ro::atomic_positions_out(); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
        // A refused structure must be caught before the file is created.
        EXPECT_FALSE(exists("strain/atoms1D.dat"));
        // The checks above are not fatal, so this restore also runs after a failed row and the
        // next one is unaffected.
        mcm::domain_dimension = dim;
        mcm::mask_domain_to_xyz = mask;
        sq3::module_type_material_info::material_info = info;
        sq3::control_output::strain_directory_out = dir;
    }
    // The over-long name names where the directory was given.
    sq3::control_output::strain_directory_out = std::string(79, 'd') + "/";
    sq3::control_output::strain_directory_line = 42;
    const auto r = run([] { ro::atomic_positions_out(); });
    // Neither the directory name nor the limit of 89 contains these digits, so they must come from
    // the line number set above.
    EXPECT_TRUE(contains(r.out, "42")) << r.out;
    EXPECT_TRUE(contains(r.out, "$output-strain")) << r.out;
    EXPECT_TRUE(contains(r.out, "destination-directory")) << r.out;
}
