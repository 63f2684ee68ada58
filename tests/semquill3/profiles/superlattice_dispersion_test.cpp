// The single-band superlattice dispersion fields of a 2D periodic cluster:
// 4 x 2 cells of 1 nm, periodic along x and y, one electron equation with
// two states on a 3 x 2 grid of K vectors, one position of which was not
// computed.
#include "control_routines/control_numeric.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "profiles/superlattice_dispersion.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ro = sq3::out_routines;
namespace qs = sq3::quantum_solutions;
using profile_test::numbers_of;

namespace {

// The fixture fills the global quantum model, solution and superlattice settings by hand, so each
// test calls superlattice_dispersion on known energies without solving anything. The tests then
// judge it by the files it leaves in the folder sg.
class SuperlatticeDispersion : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        // The eight ones put each of the 4 x 2 = 8 cells in cluster 1; the vector needs one entry
        // per cell.
        grid_test::mesh({{grid_test::even_planes(4), grid_test::even_planes(2)}, {}, std::vector<int>(8, 1)});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-built cluster map.
        ASSERT_FALSE(r.did_stop) << r.out;
        // The model record and the solution below are filled for exactly one region.
        ASSERT_EQ(sq3::gitter::num_qr_regions, 1);
        auto& rec = sq3::quantum_models::def_quantum_modelsm.emplace_back();
        rec.num_mat_qc = 1;
        rec.sg_chargeV[0].num_sg = 1;
        rec.sg_chargeV[0].sg.resize(1);
        rec.sg_chargeV[0].sg[0].num_deg = 1;
        qs::sg_solution st;
        st.num_ev = 2;
        st.num_deg = 1;
        st.num_K_x = 3;
        st.num_K_y = 2;
        // K vector m at grid position (i, j), none at (2, 2); energy of state
        // n at vector m: n + m / 10.
        st.k_sl_iM.allocate({3, 2, 1}, -1);
        // Rows run over i and columns over j, so vector 4 sits at (1, 2). The -1 marks the
        // position without a vector.
        const int numbers[3][2] = {{1, 4}, {2, -1}, {3, 5}};
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 2; ++j)
                st.k_sl_iM(i, j, 1) = numbers[i - 1][j - 1];
        // The last extent counts vectors, not grid positions: five vectors for six positions.
        st.eigenvaluesv.allocate({2, 1, 5}, 0.0);
        for (int n = 1; n <= 2; ++n)
            for (int m = 1; m <= 5; ++m)
                st.eigenvaluesv(n, 1, m) = n + m / 10.0;
        // This stores a copy of st, so its maps and energies have to be complete by now.
        qs::sgchargev[0].qcv = {qs::sg_diff_energy{{st}}};
        std::filesystem::create_directories("sg");
        sq3::superlattice::superlattice2dlv = {true, true};
        sq3::control_numeric::superlatticeoptionc = "whole";
    }
    // The listing covers names only, and the folder must exist because directory_iterator throws
    // on a missing one.
    static std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("sg"))
            names.push_back(e.path().filename().string());
        // Directory iteration has no specified order; sorting makes the comparison with a literal
        // list repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(SuperlatticeDispersion, OneFieldPerStateOverTheKGrid) {
    // States 1 .. 5 asked for: two computed.
    const auto r = run([] { ro::superlattice_dispersion("sg/", 1, 5, 1, 2); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // Comparing the whole list also catches surplus files, such as any for the states 3 to 5 that
    // were not computed.
    EXPECT_EQ(files(), (std::vector<std::string>{
                           "SL_disp2Del_qc001_sg001_deg001_ev001_2Dplot.coord",
                           "SL_disp2Del_qc001_sg001_deg001_ev001_2Dplot.dat",
                           "SL_disp2Del_qc001_sg001_deg001_ev001_2Dplot.fld",
                           "SL_disp2Del_qc001_sg001_deg001_ev002_2Dplot.coord",
                           "SL_disp2Del_qc001_sg001_deg001_ev002_2Dplot.dat",
                           "SL_disp2Del_qc001_sg001_deg001_ev002_2Dplot.fld",
                       }));
    const auto fld = lines("sg/SL_disp2Del_qc001_sg001_deg001_ev002_2Dplot.fld");
    EXPECT_TRUE(std::find(fld.begin(), fld.end(), "label  = SL_dispersion2D") != fld.end());
    // x fastest; the position without a K vector holds 0.
    std::vector<double> values;
    // All numbers are gathered into one list, so the check does not depend on how many stand on a
    // line.
    for (const auto& l : lines("sg/SL_disp2Del_qc001_sg001_deg001_ev002_2Dplot.dat"))
        for (double v : numbers_of(l))
            values.push_back(v);
    // State 2 has energy 2 + m / 10. The row j = 1 holds vectors 1, 2, 3 and gives 2.1, 2.2, 2.3;
    // the row j = 2 holds 4, none, 5 and gives 2.4, 0, 2.5.
    const std::vector<double> expected = {2.1, 2.2, 2.3, 2.4, 0.0, 2.5};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
}

TEST_F(SuperlatticeDispersion, StepNamesAndCasesThatWriteNothing) {
    auto r = run([] { ro::superlattice_dispersion("sg/", 2, 2, 1, 1, 4); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(exists("sg/SL_disp2Del_ind004_qc001_sg001_deg001_ev002_2Dplot.fld"));
    // One state makes three files: .coord, .dat and .fld.
    EXPECT_EQ(files().size(), 3u);

    struct row {
        const char* what;
        // Changes add up from row to row, as nothing is undone in the loop; SetUp sets both
        // globals again for the next test.
        std::function<void()> change;
    };
    const row rows[] = {
        {"a first state above the last", [] {}},
        {"another superlattice option", [] { sq3::control_numeric::superlatticeoptionc = "100-only"; }},
        {"not a superlattice",
         [] {
             sq3::superlattice::superlattice2dlv = {false, false};
         }},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // Emptying the folder removes the files of the call above, which would otherwise be
        // counted here.
        std::filesystem::remove_all("sg");
        std::filesystem::create_directories("sg");
        c.change();
        r = run([] { ro::superlattice_dispersion("sg/", 3, 2, 1, 1); });
        EXPECT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(files().empty());
    }
}
