// The k.p parameter sets of the material points: the kind and length of the
// sets by the models of a cluster, the look-up of a point, the strain shift
// of the conduction-band edge, the symmetrization control, and the report
// files with their names, headers and coordinate columns.
#include "kp_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "electronic_structure/setup_and_storage_of_data/write_kp_parameters.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_imported_strain.hpp"

#include <filesystem>

namespace ks = sq3::mod_setup_kp_parameters;
namespace store = sq3::kp_parameters;
namespace fs = std::filesystem;
using test_support::run_captured;

namespace {

// Adds to the device fixture a standard two-material well and a listing of the report files in the
// test's directory. A test builds the device first, then sets the models of its clusters, and only
// then calls build_store, which reads both.
class KpParameterSets : public KpDevice {
  protected:
    // Four cells of 1 nm in one cluster: GaAs, GaAs, AlAs, AlAs.
    void well(const std::vector<std::pair<int, std::string>>& materials = {{1, "GaAs"}, {1, "AlAs"}}) {
        // The two cell lists give the material and the cluster of each cell. The cluster therefore
        // has two materials, and models() needs one band entry for each of them, in this order.
        device(materials, {grid_test::even_planes(4)}, {1, 1, 2, 2}, {1, 1, 1, 1});
    }
    std::vector<std::string> report_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".dat") names.push_back(e.path().filename().string());
        // A directory iterator gives no defined order, so the names are sorted before they are
        // compared with fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// Runs the same four-point well with different models and checks the record of the cluster, the
// look-up of each point and the reports. The 4-band model has no kind of its own: it is stored as
// "6x6_zb" with 7 values like the 6-band one, and only its report names begin with "4x4".
TEST_F(KpParameterSets, KindAndLengthFollowTheModelsOfTheCluster) {
    struct row {
        const char* name;
        std::vector<std::pair<int, std::string>> materials;
        bands models;
        const char* kind;
        int length;
        // An empty list means that the files of the row are not compared, not that none are
        // written.
        std::vector<std::string> files;
    };
    const row rows[] = {
        {"8-band both carriers",
         {{1, "GaAs"}, {1, "AlAs"}},
         eight_band(),
         "8x8_zb",
         10,
         {"8x8kp_Luttinger_parameters1D_used.dat", "8x8kp_parameters1D_used.dat",
          "8x8kp_parameters1D_used_check.dat"}},
        {"8-band electrons only", {{1, "GaAs"}, {1, "AlAs"}}, {{"kp_8b"}, {"sg_1b"}}, "8x8_zb", 10, {}},
        {"4-band holes",
         {{1, "GaAs"}, {1, "AlAs"}},
         {{"sg_1b"}, {"kp_4b", "kp_4b"}},
         "6x6_zb",
         7,
         {"4x4kp_Luttinger_parameters1D_used.dat", "4x4kp_parameters1D_used.dat",
          "4x4kp_parameters1D_used_check.dat"}},
        {"6-band holes",
         {{1, "GaAs"}, {1, "AlAs"}},
         {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}},
         "6x6_zb",
         7,
         {}},
        {"8-band wurtzite",
         {{3, "GaN"}, {3, "AlN"}},
         eight_band(),
         "8x8_wz",
         21,
         {"8x8kp_RashbaShekaPikus_parameters1D_used.dat", "8x8kp_parameters1D_used.dat"}},
        {"6-band wurtzite",
         {{3, "GaN"}, {3, "AlN"}},
         {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}},
         "6x6_wz",
         15,
         {"6x6kp_RashbaShekaPikus_parameters1D_used.dat", "6x6kp_parameters1D_used.dat"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        reset_all();
        // The rows share one directory, and reset_all clears program state only as far as this
        // test relies on it. Without the removal, the "4x4" row would still list the "8x8" reports
        // of an earlier row.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".dat") fs::remove(e.path());
        well(r.materials);
        models(1, {r.models, r.models});
        build_store();
        const auto& c = store::kp_parametersv(1);
        EXPECT_EQ(c.kind_kpc, r.kind);
        EXPECT_EQ(c.length, r.length);
        ASSERT_EQ(c.number_of_sets, 4);
        for (int i = 1; i <= 4; ++i) {
            const auto k = ks::check_kp(i);
            EXPECT_EQ(k.kind, r.kind);
            EXPECT_EQ(k.num_qc, 1);
            // All four points belong to cluster 1 in ascending order, so the position within the
            // cluster equals the number of the material point here. With several clusters the two
            // can differ.
            EXPECT_EQ(k.index, i);
            EXPECT_EQ(k.kp_flag, 1);
        }
        // The sets follow the cluster's list: points 1 and 2 GaAs, 3 and 4 the other material.
        EXPECT_EQ(std::vector<double>(c.set(1).begin(), c.set(1).end()),
                  std::vector<double>(c.set(2).begin(), c.set(2).end()));
        // Sets are numbered from 1 and the values within a set from 0. Points 2 and 3 are the
        // neighbours on either side of the material interface, so their first values must differ.
        EXPECT_NE(c.set(2)[0], c.set(3)[0]);
        if (!r.files.empty()) {
            EXPECT_EQ(report_files(), r.files);
            // A header and one line per point.
            for (const auto& f : r.files)
                EXPECT_EQ(test_support::lines_of(test_support::read_file(dir / f)).size(), 5u) << f;
        }
    }
}

// Pins the meaning of each of the ten positions in an "8x8_zb" set, since readers of the store
// address them by number. The first four are divided by h() to compare them with the database
// numbers in units of hbar^2/2m0.
TEST_F(KpParameterSets, EightBandSetHoldsTheDatabaseValuesAndTheStrainedEdge) {
    well();
    models(1, {eight_band(), eight_band()});
    build_store();
    const auto set = store::kp_parametersv(1).set(1);
    // GaAs: L' M' N' B E_P S = 2.739842001 -3.86 1.379842001 0 28.8 -2.88 (hbar^2/2m0, eV).
    EXPECT_NEAR(set[0] / h(), 2.739842001, 1e-9);
    EXPECT_NEAR(set[1] / h(), -3.86, 1e-9);
    // N' is stored as two parts that add up to it. The second part equals M' = -3.86, so the first
    // is 1.379842001 + 3.86 = 5.239842001.
    EXPECT_NEAR(set[2] / h(), 1.379842001 + 3.86, 1e-9);
    EXPECT_NEAR(set[3] / h(), -3.86, 1e-9);
    EXPECT_NEAR(set[4], 0.341, 1e-12);
    EXPECT_NEAR(set[5], -0.9136666667, 1e-9);
    // The set holds P, not E_P, so the value is squared and divided by h() to get back the 28.8
    // eV.
    EXPECT_NEAR(set[6] * set[6] / h(), 28.8, 1e-9);
    EXPECT_EQ(set[7], 0.0);
    EXPECT_EQ(set[8], -2.88);
    // Without strain the edge is E_c at 300 K: 0.719 - 5.405e-4 * 300^2 / (300 + 204).
    const double e_c = 0.719 - 5.405e-4 * 300.0 * 300.0 / 504.0;
    EXPECT_NEAR(set[9], e_c, 1e-9);

    // A hydrostatic strain of trace 0.01 shifts it by a_c times the trace (a_c = -7.17 eV).
    test_support::import_strain(sq3::define_geometry::n_material_points, [](int) {
        sq3::strain_access::tensor t{};
        // The diagonal adds up to 0.004 + 0.004 + 0.002 = 0.01, so the edge moves by -7.17 * 0.01
        // = -0.0717 eV.
        t[0][0] = t[1][1] = 0.004;
        t[2][2] = 0.002;
        return t;
    });
    // The strain enters when the sets are built, so the store has to be built again, and the set
    // is fetched anew instead of reusing `set` from the first build.
    build_store();
    EXPECT_NEAR(store::kp_parametersv(1).set(1)[9], e_c - 7.17 * 0.01, 1e-9);
}

TEST_F(KpParameterSets, ParametersThatAdmitSpuriousSolutionsAreNamed) {
    // GaAs of the database has S = -2.88 < 0 (E_P = 28.8 eV, E_g(300 K) =
    // 1.422482 eV, Delta = 0.341 eV): S >= 0 would need E_P <= 28.8 - 2.88 /
    // ((E_g + 2 Delta / 3) / (E_g (E_g + Delta))) = 24.421 eV. AlAs (S =
    // 0.04), a rescaled S, the 6-band model and GaN / AlN (S1, S2 > 0) admit
    // none.
    const double e_g = 0.719 - 5.405e-4 * 300.0 * 300.0 / 504.0 + 0.9136666667 - 0.341 / 3;
    // S falls linearly with E_P, with the bracket as slope, here about 0.6577 per eV. Raising S
    // from -2.88 to 0 takes 2.88 / 0.6577 = 4.379 eV off E_P.
    const double e_p_max = 28.8 - 2.88 / ((e_g + 2 * 0.341 / 3) / (e_g * (e_g + 0.341)));
    ASSERT_NEAR(e_p_max, 24.421, 1e-3);
    struct row {
        const char* what;
        std::vector<std::pair<int, std::string>> materials;
        bands models;
        bool rescale_to_one;
        // The warning is expected as its complete three lines, and an empty list demands that no
        // warning is printed at all.
        std::vector<std::string> warning;
    };
    const row rows[] = {
        {"8-band GaAs | AlAs",
         {{1, "GaAs"}, {1, "AlAs"}},
         eight_band(),
         false,
         {" Warning setup_kp_parameters: The 8-band k.p parameters of material GaAs (quantum cluster 1) "
          "admit spurious solutions:",
          "   S =    -2.8800 < 0 (E_P =   28.800 eV; S >= 0 needs E_P <=   24.421 eV).",
          "   Rescale S with '8x8kp-params-rescale-S-to' in $numeric-control, or lower E_P."}},
        {"S rescaled to one", {{1, "GaAs"}, {1, "AlAs"}}, eight_band(), true, {}},
        {"6-band holes", {{1, "GaAs"}, {1, "AlAs"}}, {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}}, false, {}},
        {"8-band wurtzite", {{3, "GaN"}, {3, "AlN"}}, eight_band(), false, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        well(r.materials);
        // The control has to be set after the fresh start and before build_store, which uses it
        // while it makes the sets.
        sq3::control_numeric::kp_8x8_rescale_s_to_one = r.rescale_to_one;
        models(1, {r.models, r.models});
        const auto out = test_support::lines_of(build_store());
        std::vector<std::string> warning;
        // Keeps the warning line and the two lines after it. A later warning replaces an earlier
        // one, so one for AlAs, the second material, would show up as a mismatch.
        for (auto it = out.begin(); it != out.end(); ++it)
            if (it->find("Warning setup_kp_parameters") != std::string::npos)
                warning.assign(it, std::min(it + 3, out.end()));
        EXPECT_EQ(warning, r.warning);
    }
}

// The symmetrized parts each become half of the original sum, so N = N+ + N- is unchanged and only
// its division between the two parts differs.
TEST_F(KpParameterSets, SymmetrizationMakesNPlusEqualNMinus) {
    well();
    models(1, {{{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}}, {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}}});
    build_store();
    const auto plain = store::kp_parametersv(1).set(1);
    // The two numbers are copied out before the second build, so the comparison does not depend on
    // what `plain` refers to once the store has been rebuilt.
    const double np = plain[2], nm = plain[3];
    EXPECT_NE(np, nm);
    sq3::control_numeric::kpvvtermsymmetrizationl = true;
    build_store();
    const auto sym = store::kp_parametersv(1).set(1);
    EXPECT_EQ(sym[2], sym[3]);
    EXPECT_NEAR(sym[2] + sym[3], np + nm, 1e-12);
}

// Separates the outcomes of check_kp: a point in a single-band cluster and a point in no cluster
// are ordinary answers with flag 0, while a point number outside 1 to 4 or an inconsistent cluster
// list stops the program.
TEST_F(KpParameterSets, LookUpOutsideTheStore) {
    // Cells 1-2 in a k.p cluster, 3 in a single-band cluster, 4 in none.
    device({{1, "GaAs"}}, {grid_test::even_planes(4)}, {1, 1, 1, 1}, {1, 1, 2, 0});
    models(1, {eight_band()});
    models(2, {single_band()});
    build_store();
    // The single-band cluster still has a record in the store, so an empty kind is what marks it
    // as having no k.p sets.
    EXPECT_TRUE(store::kp_parametersv(2).kind_kpc.empty());
    const auto single = ks::check_kp(3);
    // The cluster number is reported even though it has no k.p model. A caller has to test
    // kp_flag, because a nonzero cluster number alone does not mean that a set exists.
    EXPECT_EQ(single.num_qc, 2);
    EXPECT_EQ(single.kp_flag, 0);
    EXPECT_EQ(single.kind, "------");
    const auto none = ks::check_kp(4);
    EXPECT_EQ(none.num_qc, 0);
    EXPECT_EQ(none.kp_flag, 0);

    const auto zero = run_captured([] { ks::check_kp(0); });
    EXPECT_TRUE(zero.stopped());
    EXPECT_EQ(test_support::lines_of(zero.out),
              (std::vector<std::string>{
                  " Error check_kp: material grid point 'i_material' out of range.",
                  " 'i_material' must be larger than 1, and must not be larger than 'n_material_points'.",
                  "  i_material        =            0", "  n_material_points =            4",
                  "  If 'i_material = 0' or 'i_material - 1 = n_material_points',",
                  "  you could decrease the size of your quantum cluster by one grid point."}));
    // The device has four points, so 5 is the first number past the upper end.
    EXPECT_TRUE(run_captured([] { ks::check_kp(5); }).stopped());

    // A point listed twice in the 1D cluster list is an inconsistency.
    auto& list = sq3::gitter::map_qr_halvardv(1).halvard_grid_points;
    // Entry 2 now repeats point 1, and the count of 2 makes both entries part of the list. The
    // look-up of point 1 then matches twice, which must not be settled by silently taking one of
    // the matches.
    list(2) = 1;
    sq3::gitter::number_halv_whole_to_qrv(1) = 2;
    EXPECT_EQ(run_captured([] { ks::check_kp(1); }).message, "Error check_kp: Inconsistency.");
}

// An empty cluster list leaves the store unallocated, so code that runs after the setup has to
// check allocated() before it indexes the store.
TEST_F(KpParameterSets, WithoutQuantumClustersNothingIsBuilt) {
    device({{1, "GaAs"}}, {grid_test::even_planes(2)}, {1, 1}, {});
    EXPECT_EQ(build_store(), "");
    EXPECT_FALSE(store::kp_parametersv.allocated());
    EXPECT_TRUE(report_files().empty());
    // The look-up says so and reports cluster 0 (not a cluster left unset).
    const auto r = run_captured([] {
        const auto k = ks::check_kp(1);
        EXPECT_EQ(k.num_qc, 0);
        EXPECT_EQ(k.kp_flag, 0);
        EXPECT_EQ(k.index, 0);
        EXPECT_EQ(k.kind, "------");
    });
    // The look-up prints this line and still returns a usable result; it does not stop as it does
    // for a point number out of range.
    EXPECT_EQ(r.out, " error check_kp: no quantum cluster defined\n");
}

// The names depend on the number of clusters and not on how many of them use k.p: with two
// clusters the first one's reports carry "qc001" even while it alone has sets.
TEST_F(KpParameterSets, ReportNamesOfSeveralClustersAndDimensions) {
    // Two clusters, the second without k.p: names carry the cluster number.
    device({{1, "GaAs"}}, {grid_test::even_planes(4)}, {1, 1, 1, 1}, {1, 1, 2, 2});
    models(1, {eight_band()});
    models(2, {single_band()});
    build_store();
    EXPECT_EQ(report_files(), (std::vector<std::string>{"8x8kp_Luttinger_parameters1D_qc001_used.dat",
                                                        "8x8kp_parameters1D_qc001_used.dat",
                                                        "8x8kp_parameters1D_qc001_used_check.dat"}));
    models(2, {eight_band()});
    build_store();
    // Three reports for each of the two clusters. The second build writes those of cluster 1 under
    // the same names, so they are not counted twice.
    EXPECT_EQ(report_files().size(), 6u);
    EXPECT_TRUE(fs::exists(dir / "8x8kp_parameters1D_qc002_used_check.dat"));

    // 2D: no reports at the default debug level, two coordinate columns above 99.
    reset_all();
    // The 1D reports are still in the directory after the reset and would make the check for an
    // empty list below fail.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dat") fs::remove(e.path());
    device({{1, "GaAs"}}, {grid_test::even_planes(2), grid_test::even_planes(2)}, {1, 1, 1, 1}, {1, 1, 1, 1});
    models(1, {eight_band()});
    build_store();
    EXPECT_TRUE(report_files().empty());
    // The level is read when the reports are written, so the store is built once more after it has
    // been raised.
    sq3::system_specific_module::debuglevel = 100;
    build_store();
    const auto text = test_support::lines_of(test_support::read_file(dir / "8x8kp_parameters2D_used.dat"));
    // A header and one line for each of the 2 * 2 points.
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[0].rfind("           grid_x[nm]       grid_y[nm] L'", 0), 0u) << text[0];
    EXPECT_EQ(test_support::numbers_of(text[4]).size(), 14u); // x, y and twelve values
    EXPECT_NEAR(test_support::numbers_of(text[4])[1], 1.5, 1e-12);
    // The debug level is global, so it is put back for the tests that follow.
    sq3::system_specific_module::debuglevel = 0;
}

TEST_F(KpParameterSets, AReportThatCannotBeCreatedStopsWithItsName) {
    well();
    models(1, {eight_band(), eight_band()});
    // Joining the empty name leaves a separator at the end of the path, so a file name can be
    // appended to the string directly. The directory "missing" is not created, which makes opening
    // the first report fail.
    sq3::mod_materialparameters::materialdirectory_out_c = (dir / "missing" / "").string();
    const auto r = run_captured([] { ks::setup_kp_parameters(); });
    EXPECT_TRUE(r.stopped());
    // The message carries the full path of "8x8kp_parameters1D_used.dat", which shows that this
    // report is the first one opened.
    EXPECT_EQ(r.message, "Error setup_kp_parameters: cannot create the file '" +
                             (dir / "missing" / "8x8kp_parameters1D_used.dat").string() + "'.");
}

TEST_F(KpParameterSets, AKindWithoutSetsStops) {
    well();
    // The 4-band model uses the sets of kind "6x6_zb", so "4x4_zb" names no set and is refused
    // even for a valid point.
    const auto k = run_captured([] { ks::get_kp_paramsformatpoint("4x4_zb", 1); });
    EXPECT_TRUE(k.stopped());
    EXPECT_EQ(test_support::lines_of(k.out),
              (std::vector<std::string>{" Error setup_kp_parameters: kind_kpC ill-defined.",
                                        " kind_kpC = 4x4_zb"}));
}

// The headers are compared character by character because the column names have to stay above
// their numbers. A control changes a name without moving the columns: "(m_c)[m0]" becomes "
// m_c[m0] ", and "(kappa)" becomes " kappa ", each with the same width.
TEST(KpReportHeaders, ColumnNamesFollowTheKindAndTheControls) {
    namespace w = sq3::write_kp_parameters;
    namespace cn = sq3::control_numeric;
    sq3::run_state::reset_all();
    struct row {
        const char* kind;
        int file;
        // These two stand for the controls kp_8x8_rescale_s_to_one and luttinger_kappal. The first
        // affects the mass columns of the 8-band file 1, the second the kappa columns of the
        // zinc-blende file 2.
        bool s_computed, kappa;
        std::string header;
    };
    const std::string p1 = "    material_grid[nm]";
    const row rows[] = {
        {"6x6_zb", 1, false, false,
         p1 + " L                M                N+               N-               N"},
        {"8x8_zb", 1, false, false,
         p1 + " L'               M'=M             N+'              N-'=N-           (N'=N+'+N-)      B   "
              "             E_P[eV]          (P)              S=1+2F           (F=(S-1)/2)     (m_c)[m0] "
              "         E_gap[eV]"},
        {"8x8_zb", 1, true, false,
         p1 + " L'               M'=M             N+'              N-'=N-           (N'=N+'+N-)      B   "
              "             E_P[eV]          (P)              S=1+2F           (F=(S-1)/2)      m_c[m0]  "
              "        E_gap[eV]"},
        {"6x6_wz", 1, false, false,
         p1 + " L1               L2               M1               M2               M3               N1+ "
              "             N2+              N1-              N2-              N1               N2"},
        {"8x8_wz", 1, true, false,
         p1 + " L1'              L2'              M1'=M1           M2'=M2           M3'=M3           N1+'"
              "             N2+'             N1-'=N1-         N2-'=N2-         (N1'=N1+'+N1-)   (N2'=N2+'"
              "+N2-)   E_P1[eV]         E_P2[eV]         (P1)             (P2)             S1=1+2F1      "
              "   S2=1+2F2         (F1=(S1-1)/2)    (F2=(S2-1)/2)    m_c_par[m0]     m_c_perp[m0]    E_ga"
              "p[eV]"},
        {"8x8_wz", 1, false, false,
         p1 + " L1'              L2'              M1'=M1           M2'=M2           M3'=M3           N1+'"
              "             N2+'             N1-'=N1-         N2-'=N2-         (N1'=N1+'+N1-)   (N2'=N2+'"
              "+N2-)   E_P1[eV]         E_P2[eV]         (P1)             (P2)             S1=1+2F1      "
              "   S2=1+2F2         (F1=(S1-1)/2)    (F2=(S2-1)/2)   (m_c_par)[m0]    (m_c_perp)[m0]    E_"
              "gap[eV]"},
        {"6x6_zb", 2, false, true,
         p1 + " gamma1           gamma2           gamma3             kappa          (A)              (B) "
              "             (C^2)            (m_hh_iso)       (m_lh_iso)       (m_so_iso)       (m_hh_100"
              ")       (m_lh_100)       (m_hh_110)       (m_lh_110)       (m_hh_111)       (m_lh_111)    "
              "   sigma            pi               delta            F                G                H1"
              "               H2"},
        {"6x6_zb", 2, false, false,
         p1 + " gamma1           gamma2           gamma3           (kappa)          (A)              (B) "
              "             (C^2)            (m_hh_iso)       (m_lh_iso)       (m_so_iso)       (m_hh_100"
              ")       (m_lh_100)       (m_hh_110)       (m_lh_110)       (m_hh_111)       (m_lh_111)    "
              "   sigma            pi               delta            F                G                H1"
              "               H2"},
        {"8x8_zb", 2, false, false,
         p1 + " gamma1'          gamma2'          gamma3'          (kappa)'         gamma1           gamm"
              "a2           gamma3           (kappa)          (A)              (B)              (C^2)    "
              "        (m_hh_iso)       (m_lh_iso)       (m_so_iso)       (m_hh_100)       (m_lh_100)    "
              "   (m_hh_110)       (m_lh_110)       (m_hh_111)       (m_lh_111)       sigma            si"
              "gma'           pi'=pi           delta'=delta     F                F'               G'=G   "
              "          H1'=H1           H2'=H2"},
        {"8x8_zb", 2, false, true,
         p1 + " gamma1'          gamma2'          gamma3'            kappa'         gamma1           gamm"
              "a2           gamma3             kappa          (A)              (B)              (C^2)    "
              "        (m_hh_iso)       (m_lh_iso)       (m_so_iso)       (m_hh_100)       (m_lh_100)    "
              "   (m_hh_110)       (m_lh_110)       (m_hh_111)       (m_lh_111)       sigma            si"
              "gma'           pi'=pi           delta'=delta     F                F'               G'=G   "
              "          H1'=H1           H2'=H2"},
        {"6x6_wz", 2, false, false,
         p1 + " A1               A2               A3               A4               A5               A6"},
        {"8x8_wz", 2, false, false,
         p1 + " A1'              A2'=A2           A3'              A4'              A5'              A6' "
              "             A1               A2               A3               A4               A5       "
              "        A6"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.kind) + " file " + std::to_string(r.file));
        // Both controls are set for each row, so no row inherits a value from the one before it.
        cn::kp_8x8_rescale_s_to_one = r.s_computed;
        cn::luttinger_kappal = r.kappa;
        EXPECT_EQ(w::header_line(r.kind, r.file, "1D"), r.header);
    }
    // Both controls return to false before the header of file 3 is checked. Only the beginning of
    // that header is compared: rfind with position 0 returns 0 exactly when the line starts with
    // the text. "3D" puts three coordinate columns in front.
    cn::kp_8x8_rescale_s_to_one = cn::luttinger_kappal = false;
    EXPECT_EQ(w::header_line("6x6_zb", 3, "3D")
                  .rfind("           grid_x[nm]       grid_y[nm]       grid_z[nm]   "
                         "nonconvexity      M+1-N-<0    M+1+N-<0    L+1-N+<0    "
                         "L+1+2N+<0    [",
                         0),
              0u);
    EXPECT_EQ(run_captured([] { w::header_line("4x4_zb", 1, "1D"); }).message,
              "Error setup_kp_parameters: kind_kpC in quantum cluster wrong.");
    // File 3 has no header for wurtzite, in keeping with the wurtzite rows of the report test
    // above, which list no "_check" file.
    EXPECT_TRUE(run_captured([] { w::header_line("8x8_wz", 3, "1D"); }).stopped());
    sq3::run_state::reset_all();
}
