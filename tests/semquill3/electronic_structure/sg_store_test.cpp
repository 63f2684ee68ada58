// The single-band model store: equations, degeneracy entries, boundary
// words, masses on the cluster grid, the eigenvalue cap, the state arrays and
// the report; the in-plane mass of a 1D structure; the stops on bad models.
#include "sg_store_fixture.hpp"

#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "output/control_output.hpp"
#include "run_program.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sg_test;
using grid_test::has_line;
using grid_test::run_stopping;
namespace g = sq3::gitter;
namespace qm = sq3::quantum_models;
namespace qs = sq3::quantum_solutions;
namespace se = sq3::sg_equations;
using sq3::allocate_quantum_states::allocate_quantum_states_sg;

namespace {

// An unopened file inserts nothing into the stream, so the result is an empty string rather than
// an error. A report that was never written therefore shows up as failed line checks in the
// caller.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

// A symmetric well with masses of 0.15 in the outer cells and 0.06 in the inner ones. The four
// cells give five nodes, and nodes 2 and 4 are material interfaces, which is what the tests of
// doubled points rely on. The band and mass maps are keyed by material number, which is the
// one-based position in the name list: 1 is GaAs and 2 is AlAs.
class SgWell : public SgStore {
  protected:
    // AlAs | GaAs | GaAs | AlAs, 2 nm cells, one cluster over all four.
    void SetUp() override {
        SgStore::SetUp();
        bands = {{1, one_band(1)}, {2, one_band(1)}};
        gamma_mass = {{1, 0.06}, {2, 0.15}};
        device({0, 2, 4, 6, 8}, {2, 1, 1, 2}, {1, 1, 1, 1}, {"GaAs", "AlAs"});
    }
};

TEST_F(SgWell, OneEquationWithItsReport) {
    // The first argument picks the carrier, 1 for electrons and 2 for holes, and the list holds
    // the band numbers to treat. The optional third argument selects the boundary condition,
    // Dirichlet when it is left out, and the fourth the number of eigenvalues.
    sq3::mod_qm_models::qm_models = {model(1, {1})};
    const auto dir = test_support::fresh_dir("sg_store_report");
    sq3::control_output::sg_structure_out = true;
    sq3::control_output::sg_directory_out = dir.string() + "/";
    sg_test::one_minimum_split_bands(2);

    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    EXPECT_TRUE(
        has_line(r.out, " No. of 1-band Schroedinger equations (el) to calculate:  1 (total, incl. effective "
                        "mass tensor)"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " have different conduction band edges (due to strain):     num_sg =  1"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, " main: Allocate quantum states done (single-band)."));

    // Two index conventions meet from here on: plain vectors such as sg_chargeV count from 0, with
    // electrons at 0 and holes at 1, while arrays read with round brackets count from 1.
    const auto& rec = qm::def_quantum_modelsm.at(0);
    EXPECT_EQ(rec.num_mat_qc, 2);
    EXPECT_EQ(rec.treat_elc(1, 1), "sg_1b");
    EXPECT_EQ(rec.treat_hlc(2, 3), "class");
    // This is an assertion because at(0) below needs the one electron equation. The hole side must
    // be left empty in the definitions as well as in the solutions.
    ASSERT_EQ(rec.sg_chargeV[0].num_sg, 1);
    EXPECT_EQ(rec.sg_chargeV[1].num_sg, 0);
    EXPECT_TRUE(rec.sg_chargeV[1].sg.empty());
    EXPECT_TRUE(qs::sgchargev[1].qcv.at(0).sgv.empty());
    const auto& eq = rec.sg_chargeV[0].sg.at(0);
    EXPECT_EQ(eq.num_deg, 1);
    EXPECT_EQ(eq.boundary_codes.at(0).at(0), "dir");
    // Each minimum counts twice in the degeneracy, so the single minimum of this band gives 1 * 2
    // = 2.
    EXPECT_DOUBLE_EQ(eq.degeneracy(1, 2), 2.0);
    EXPECT_NEAR(eq.mass_quantizedm(1, 1), 0.15, 1e-12); // cell 1 is AlAs
    EXPECT_NEAR(eq.mass_quantizedm(1, 2), 0.06, 1e-12);

    const auto& st = qs::sgchargev[0].qcv.at(0).sgv.at(0);
    EXPECT_EQ(st.num_ev, 3);
    EXPECT_EQ(st.num_k_sl, 1);
    EXPECT_EQ(st.k_sl_iM(1, 1, 1), 1);
    EXPECT_NEAR(st.energy_max, 0.5, 1e-12);
    // Only one of the two state arrays is allocated. Dirichlet ends allow real wave functions,
    // whereas a periodic axis needs the complex array, as OccupationSummaryAndComplexStates
    // checks.
    EXPECT_TRUE(st.psi_realm.allocated());
    EXPECT_FALSE(st.psi_complexm.allocated());
    EXPECT_EQ(st.psi_realm.extent(1), g::dim_qrv(1));
    EXPECT_EQ(sq3::fermi_level::fermi_sgchargev[0].qcv.at(0).sgv.at(0).fermim.extent(3), g::dim_qrv(1));

    const std::string report = read_file(dir / "sg_definition1D.txt");
    EXPECT_TRUE(has_line(report, sq3::fortran_format::free_format({"Quantum cluster:    ", 1}))) << report;
    EXPECT_TRUE(has_line(
        report, sq3::fortran_format::free_format({"This region contains", 2, " different materials."})))
        << report;
    EXPECT_TRUE(has_line(report, "                   1         1.000     dir         2")) << report;
    EXPECT_TRUE(has_line(report, sq3::fortran_format::free_format({"Material number:    ", 2, "  ", "AlAs"})))
        << report;
    // No hole model was given, so the report must not contain a valence band section at all.
    EXPECT_EQ(report.find("Valence band"), std::string::npos);
    test_support::remove_scratch_dir(dir);
}

// A cluster with G grid points supports at most G eigenvalues. The two cases sit on either side of
// that limit: 6 requested is cut to 5 with a warning, while 5 requested passes silently, so the
// comparison has to be strict.
TEST_F(SgWell, EigenvalueCapAtTheGridPoints) {
    const int G = 5; // nodes of the four cells
    const struct {
        int requested, kept;
        bool warned;
    } cases[] = {{G + 1, G, true}, {G, G, false}};
    for (const auto& c : cases) {
        // The store is built anew on each pass, so the second case also shows that nothing of the
        // first one's cap remains.
        sq3::mod_qm_models::qm_models = {model(1, {1}, 1, c.requested)};
        const auto r = run_stopping([] { allocate_quantum_states_sg(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        EXPECT_EQ(has_line(r.out, " Warning allocate_quantum_states_sg: Too many eigenvalues requested!"),
                  c.warned)
            << c.requested;
        if (c.warned) {
            EXPECT_TRUE(
                has_line(r.out, "         no. of eigenvalues  >  no. of quantum grid points:     6 >     5"));
            EXPECT_TRUE(has_line(
                r.out, " Setting no. of eigenvalues to  no. of quantum grid points:   num_ev =     5"));
        }
        // The cap has to be applied before the arrays are sized. Were only num_ev lowered, the
        // eigenvalue and state arrays would still have room for 6 and disagree with it.
        const auto& st = qs::sgchargev[0].qcv.at(0).sgv.at(0);
        EXPECT_EQ(st.num_ev, c.kept);
        EXPECT_EQ(st.eigenvaluesv.extent(1), c.kept);
        EXPECT_EQ(st.psi_realm.extent(2), c.kept);
    }
}

// A mixed boundary solves every degeneracy entry twice, once with Neumann and once with Dirichlet
// ends. Each copy has scale 0.5, so the pair together weighs as much as one ordinary entry.
TEST_F(SgWell, MixedBoundaryDoublesEveryEntry) {
    // Electrons of band 1 and holes of bands 1 and 3, all mixed along x.
    sq3::mod_qm_models::qm_models = {model(1, {1}, 2), model(2, {1, 3}, 2)};
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    // The printed total counts entries, not bands: one electron band with one group of minima
    // gives 1 * 2 = 2, and the two hole bands below give 2 * 2 = 4.
    EXPECT_TRUE(
        has_line(r.out, " No. of 1-band Schroedinger equations (el) to calculate:  2 (total, incl. effective "
                        "mass tensor)"));
    EXPECT_TRUE(
        has_line(r.out, " No. of 1-band Schroedinger equations (hl) to calculate:  4 (total, incl. effective "
                        "mass tensor)"));
    for (int c : {0, 1}) {
        const auto& eqs = qm::def_quantum_modelsm.at(0).sg_chargeV[static_cast<std::size_t>(c)];
        for (const auto& eq : eqs.sg) {
            ASSERT_EQ(eq.num_deg, 2);
            EXPECT_EQ(eq.boundary_codes[0], (std::vector<std::string>{"neu", "dir"}));
            EXPECT_DOUBLE_EQ(eq.scalev(1), 0.5);
            EXPECT_DOUBLE_EQ(eq.scalev(2), 0.5);
            // Both copies carry the full degeneracy of their group; the halving is held in scalev
            // alone. Halving the degeneracy too would count the states at half their weight.
            EXPECT_DOUBLE_EQ(eq.degeneracy(1, 1), eq.degeneracy(2, 1));
        }
    }
    // Holes: equations for bands 1 and 3, with their own degeneracies and masses.
    const auto& hl = qm::def_quantum_modelsm.at(0).sg_chargeV[1];
    ASSERT_EQ(hl.num_sg, 2);
    // Equations are numbered consecutively while the model may skip bands, so the second equation
    // belongs to band 3. Code that starts from an equation index must go through bandnumv to reach
    // the band.
    EXPECT_EQ(hl.sg[1].bandnumv(1), 3);
    EXPECT_DOUBLE_EQ(hl.sg[0].degeneracy(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(hl.sg[1].degeneracy(1, 2), 2.0);
    EXPECT_NEAR(hl.sg[1].mass_quantizedm(1, 1), 0.3, 1e-12);
}

TEST_F(SgWell, InPlaneMassOfTheUnknowns) {
    // Cell 3 (GaAs) has content 1: in-plane mass 0.08 beside 0.06 of cell 2.
    content = {{3, 1.0}};
    sq3::mod_qm_models::qm_models = {model(1, {1})};
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    // Reads the mass at one side of a node. addressm gives the address of the node's first copy,
    // the next copy follows directly after it, and quantumreg_num_dblev turns that address into
    // the cluster's own number for the doubled point. Copy 1 is meaningful only at an interface,
    // here nodes 2 and 4.
    const auto mass = [](int node, int copy) {
        return qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0).mass_parallelm(
            1, g::quantumreg_num_dblev(g::addressm(node, 1, 1) + copy));
    };
    EXPECT_NEAR(mass(1, 0), 0.15, 1e-12); // end node: its one cell
    EXPECT_NEAR(mass(2, 0), 0.15, 1e-12); // interface AlAs | GaAs: each side its own
    EXPECT_NEAR(mass(2, 1), 0.06, 1e-12);
    // Node 3 lies inside GaAs and has a single copy, so its two equally wide cells are averaged:
    // (0.06 + 0.08) / 2 = 0.07. At an interface the sides stay separate, which is why node 4 keeps
    // 0.08 and 0.15 instead of a mean.
    EXPECT_NEAR(mass(3, 0), 0.07, 1e-12); // ordinary node between 0.06 and 0.08
    EXPECT_NEAR(mass(4, 0), 0.08, 1e-12);
    EXPECT_NEAR(mass(4, 1), 0.15, 1e-12);
    // The access function takes the physical node indices as its last three arguments and must
    // return the same value as the direct look-up above.
    EXPECT_NEAR(qm::getparallelmass("el", 1, 1, 1, 3, 1, 1), 0.07, 1e-12);
    // Minima compared at every point: a content that changes the mass does not split one minimum.
    EXPECT_EQ(qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0).num_deg, 1);
}

// The mesh names no quantum cluster, so the set-up has to return without a stop, without printing
// and without creating a record.
TEST_F(SgStore, NoQuantumClusterBuildsNothing) {
    grid_test::mesh({{{0, 1, 2}}});
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    EXPECT_FALSE(r.did_stop);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(qm::def_quantum_modelsm.empty());
}

TEST_F(SgStore, SiliconValleysGroupByQuantizedAndInPlaneMass) {
    silicon = true;
    bands = {{1, one_band(6)}};
    device({0, 1, 2, 3}, {1, 1, 1}, {1, 1, 1}, {"Si"});
    sq3::mod_qm_models::qm_models = {model(1, {1})};
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    const auto& eq = qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0);
    ASSERT_EQ(eq.num_deg, 2); // the two x valleys, the four y and z valleys
    EXPECT_DOUBLE_EQ(eq.degeneracy(1, 1), 4.0);
    EXPECT_DOUBLE_EQ(eq.degeneracy(2, 1), 8.0);
    EXPECT_NEAR(eq.mass_quantizedm(1, 1), 0.92, 1e-12);
    EXPECT_NEAR(eq.mass_quantizedm(2, 1), 0.19, 1e-12);
    // In the plane, a y or z valley shows one light and one heavy axis, so its mass is their
    // geometric mean, sqrt(0.19 * 0.92), about 0.418.
    EXPECT_NEAR(eq.mass_parallelm(2, 2), std::sqrt(0.19 * 0.92), 1e-12);
    // One band yields a single equation record with two entries, and the printed total counts the
    // entries.
    EXPECT_TRUE(
        has_line(r.out, " No. of 1-band Schroedinger equations (el) to calculate:  2 (total, incl. effective "
                        "mass tensor)"));
}

// Each row is a model set that has to end in a stop, together with the message lines that identify
// it. Checking the lines matters because a stop for some unrelated reason would otherwise pass as
// well.
TEST_F(SgStore, BadModelsStop) {
    const struct {
        const char* what;
        // Number of equal minima given to band 1 of the only material. The value 31 is the
        // smallest that exceeds the limit of 30 per degeneracy group; the other rows use 1 so that
        // only their own error can arise.
        int minima;
        std::vector<sq3::type_qm_model> models;
        std::vector<std::string> lines;
    } cases[] = {
        {"electron band above the cluster's bands",
         1,
         {model(1, {2})},
         {sq3::fortran_format::free_format({"Error get_models: quantum cluster = ", 1, " carrier = ", "el"}),
          sq3::fortran_format::free_format(
              {"band number = ", 2, " lies outside the bands 1 ..", 1, " of the cluster."})}},
        {"hole band above the cluster's bands",
         1,
         {model(2, {4})},
         {sq3::fortran_format::free_format({"Error get_models: quantum cluster = ", 1, " carrier = ", "hl"}),
          sq3::fortran_format::free_format(
              {"band number = ", 4, " lies outside the bands 1 ..", 3, " of the cluster."})}},
        {"a group of 31 equal minima",
         31,
         {model(1, {1})},
         {sq3::fortran_format::free_format({"Error get_sg_el_data: quantum cluster = ", 1, " band = ", 1}),
          sq3::fortran_format::free_format({"A degeneracy group holds more than", 30, "minima."})}},
        {"a band named twice",
         1,
         {model(1, {1}), model(1, {1})},
         {" Error get_sg_el_data:", sq3::fortran_format::free_format({"band number,", 1}),
          sq3::fortran_format::free_format({"in quantum cluster:", 1}),
          " double assigned for single band quantization!"}},
    };
    for (const auto& c : cases) {
        bands = {{1, one_band(c.minima)}};
        gamma_mass = {{1, 0.067}};
        device({0, 1, 2}, {1, 1}, {1, 1}, {"GaAs"});
        sq3::mod_qm_models::qm_models = c.models;
        const auto r = run_stopping([] { allocate_quantum_states_sg(); });
        EXPECT_TRUE(r.did_stop) << c.what;
        // The carrier's own band count sets the limit in the messages: 1 for electrons in this
        // cluster but 3 for holes, so hole band 4 is the first one out of range.
        for (const auto& l : c.lines)
            EXPECT_TRUE(has_line(r.out, l)) << c.what << "\n" << r.out;
    }
}

// The entry counts are handed to get_sg_el_data by the caller and have to agree with the grouping
// it finds itself. The well has one group in equation 1, so a count of 1 is accepted and a count
// of 2 stops.
TEST_F(SgWell, EntryCountsMustMatchTheGrouping) {
    sq3::mod_qm_models::qm_models = {model(1, {1})};
    const std::vector<int> matv{1, 2}, aux{1, 2, 3, 4};
    se::sg_equation_data d;
    const std::vector<int> good{1}, bad{2};
    sq3::out::capture cap;
    EXPECT_NO_THROW(se::get_sg_el_data(1, 1, good, matv, 1, aux, d));
    const auto r = run_stopping([&] { se::get_sg_el_data(1, 1, bad, matv, 1, aux, d); });
    EXPECT_TRUE(r.did_stop);
    EXPECT_TRUE(has_line(r.out, sq3::fortran_format::free_format(
                                    {"Error get_sg_el_data: quantum cluster = ", 1, " equation = ", 1})))
        << r.out;
    const auto h = run_stopping([&] { se::get_sg_hl_data(1, 1, 1, matv, aux, d); });
    EXPECT_TRUE(h.did_stop); // no hole model: no equation 1
}

// mass_parallel takes an inverse mass tensor and the normal of the plane, and returns one over the
// square root of the determinant within the plane. For the diagonal 0.1, 0.2, 0.4 the normal x
// leaves 0.2 * 0.4 = 0.08, and the normal z leaves 0.1 * 0.2 = 0.02.
TEST(MassParallel, InPlaneMassAndSymmetryCheck) {
    sq3::run_state::reset_all();
    sq3::module_common_masks::domain_dimension = 1;
    EXPECT_NEAR(se::mass_parallel({{{0.1, 0, 0}, {0, 0.2, 0}, {0, 0, 0.4}}}, {1, 0, 0}), 1 / std::sqrt(0.08),
                1e-12);
    EXPECT_NEAR(se::mass_parallel({{{0.1, 0, 0}, {0, 0.2, 0}, {0, 0, 0.4}}}, {0, 0, 1}), 1 / std::sqrt(0.02),
                1e-12);
    // The two differences bracket the symmetry tolerance: elements that differ by 2e-9 stop the
    // run, and 0.5e-9 is accepted as rounding.
    const struct {
        double difference;
        bool stops;
    } cases[] = {{2e-9, true}, {0.5e-9, false}};
    for (const auto& c : cases) {
        // The unequal pair lies in the y-z plane, the one that counts for the normal x. Its
        // determinant is 2 * 4 - 0.3 * 0.3 = 7.91, apart from the tiny difference, which is why
        // the result is compared with the looser bound of 1e-9.
        const sq3::matrix3x3 m{{{1, 0, 0}, {0, 2, 0.3}, {0, 0.3 + c.difference, 4}}};
        const auto r = run_stopping([&] { se::mass_parallel(m, {1, 0, 0}); });
        EXPECT_EQ(r.did_stop, c.stops) << c.difference;
        if (c.stops) {
            EXPECT_EQ(r.message, "Error mass_par: Mass tensor not symmetric!");
        } else
            EXPECT_NEAR(se::mass_parallel(m, {1, 0, 0}), 1 / std::sqrt(8 - 0.09), 1e-9);
    }
    // Empty braces give a tensor of zeros, and the direction is zero too, so no in-plane mass can
    // be formed.
    EXPECT_EQ(run_stopping([] {
                  se::mass_parallel({}, {0, 0, 0});
              }).message,
              "Error mass_par: Something went wrong!");
    sq3::module_common_masks::domain_dimension = 2;
    EXPECT_EQ(run_stopping([] {
                  se::mass_parallel({}, {1, 0, 0});
              }).message,
              "Error mass_par: Function only makes sense for 1D simulations.");
    // The dimension is global state and was set to 2 above. This test has no fixture, so it resets
    // the state itself before other tests run.
    sq3::run_state::reset_all();
}

TEST_F(SgWell, OccupationSummaryAndComplexStates) {
    // Occupation limits 4 and 1: the summary block with 3 relevant subbands.
    auto q = model(1, {1});
    q.occupancy_max = 4;
    q.occupancy_min = 1;
    sq3::mod_qm_models::qm_models = {q};
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    EXPECT_TRUE(has_line(
        r.out, sq3::fortran_format::free_format({" number of quantum cluster       = ", 1, " (", "el", ")"})))
        << r.out;
    EXPECT_TRUE(has_line(
        r.out, sq3::fortran_format::free_format({" number of relevant subbands or sublevels = ", 3.0})))
        << r.out;

    // Periodic along the quantized axis with 5 K values: complex states of
    // one K column unless all are kept; real again without the period.
    auto p = model(1, {1}, 3);
    // Five superlattice vectors along x, the quantized and periodic axis, and one along each of
    // the others.
    p.num_ks = {5, 1, 1};
    sq3::mod_qm_models::qm_models = {p};
    sq3::control_numeric::superlatticewhichpointsc = "AllPoint";
    // Energies are stored for all 5 K values in both passes. The flag changes only the last extent
    // of the wave functions, from 1 shared column to 5, so code that reads states by K has to look
    // at that extent first.
    for (bool keep : {false, true}) {
        sq3::control_numeric::sl_savewavefunctionsl = keep;
        const auto c = run_stopping([] { allocate_quantum_states_sg(); });
        ASSERT_FALSE(c.did_stop) << c.out;
        const auto& st = qs::sgchargev[0].qcv.at(0).sgv.at(0);
        EXPECT_EQ(st.num_k_sl, 5);
        EXPECT_EQ(st.eigenvaluesv.extent(3), 5);
        ASSERT_TRUE(st.psi_complexm.allocated());
        EXPECT_FALSE(st.psi_realm.allocated());
        EXPECT_EQ(st.psi_complexm.extent(4), keep ? 5 : 1);
        EXPECT_EQ(qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0).boundary_codes[0][0], "per");
    }
}

// No device is built here, so the dimension has to be checked before the function looks into the
// store.
TEST_F(SgStore, ParallelMassOnlyInOneAndTwoDimensions) {
    sq3::module_common_masks::domain_dimension = 3;
    EXPECT_EQ(run_stopping([] { qm::getparallelmass("el", 1, 1, 1, 1, 1, 1); }).message,
              "Error GetParallelMass: This function only makes sense for 1D or 2D but not for 3D.");
}

TEST_F(SgStore, TwoDimensionalInterfaceCopyOutsideTheClusterTakesTheKnownMasses) {
    // Two columns of cells, materials 1 | 2; only the first column is in the
    // cluster. The interface nodes are multiple points of kind '|' whose
    // +x copy has no cell of the cluster.
    bands = {{1, one_band(1)}, {2, one_band(1)}};
    gamma_mass = {{1, 0.06}, {2, 0.15}};
    // The cell lists run along x first, so materials 1, 2, 1, 2 and clusters 1, 0, 1, 0 form
    // columns: x from 0 to 1 is material 1 inside the cluster, and x from 1 to 2 is material 2
    // outside it.
    grid_test::mesh({{{0, 1, 2}, {0, 1, 2}}, {1, 2, 1, 2}, {1, 0, 1, 0}});
    // The cluster maps are built by hand after the mesh and before the allocation, which needs
    // them for its grid points.
    ASSERT_FALSE(run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); }).did_stop);
    sq3::type_material_info a, b;
    a.material_name = "GaAs";
    b.material_name = "AlAs";
    sq3::module_type_material_info::material_info = {a, b};
    auto q = model(1, {1});
    // Quantized along both x and y, which makes this a two-dimensional problem with z as the free
    // direction.
    q.dirs = {1, 1, 0};
    sq3::mod_qm_models::qm_models = {q};
    const auto r = run_stopping([] { allocate_quantum_states_sg(); });
    ASSERT_FALSE(r.did_stop) << r.out;
    const auto& eq = qm::def_quantum_modelsm.at(0).sg_chargeV[0].sg.at(0);
    // A nonzero entry marks a multiple point and is at the same time its index into punktartcv, so
    // the assertion has to come before that look-up.
    ASSERT_NE(g::pointinfom(2, 2, 1), 0);
    EXPECT_EQ(g::punktartcv(g::pointinfom(2, 2, 1)), '|');
    const int adr = g::addressm(2, 2, 1);
    // Both copies have a number in the cluster although the second lies in material 2. Having no
    // cluster cell to average, it must take the 0.06 known from the inside, not the 0.15 of the
    // material it touches and not an unset value.
    for (int copy = 0; copy < 2; ++copy) {
        const int idble = g::quantumreg_num_dblev(adr + copy);
        ASSERT_GE(idble, 1) << copy;
        EXPECT_NEAR(eq.mass_parallelm(1, idble), 0.06, 1e-12) << copy;
    }
    // Node (1, 2) on the outer edge is no interface and serves as the ordinary case for
    // comparison.
    EXPECT_NEAR(eq.mass_parallelm(1, g::quantumreg_num_dblev(g::addressm(1, 2, 1))), 0.06, 1e-12);
}
