// Raw files of the k.p and single-band states and of the strain: layout of
// the records per dimension, round trips, and the checks of stored counts
// and table sizes against the current run.
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/new_strain.hpp"
#include "strain/strain_tensor_access.hpp"

#include "../output/field_files_fixture.hpp"
#include "sq3_imported_strain.hpp"

namespace qs = sq3::quantum_solutions;
namespace qm = sq3::quantum_models;
namespace g = sq3::gitter;
namespace sdu = sq3::save_data_unformatted;
namespace riu = sq3::read_in_unformatted;
using test_support::contains;

namespace {

class QuantumStatesTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        dimension("1D");
    }
    // Sets the string and the integer together so that they cannot disagree: '2' - '0' gives 2 for
    // "2D".
    static void dimension(const std::string& d) {
        sq3::dimension::dimensionc = d;
        sq3::module_common_masks::domain_dimension = d[0] - '0';
    }
    // Clusters with the given grid-point counts, each using k.p for electrons.
    static void clusters(std::vector<int> points) {
        const int n = static_cast<int>(points.size());
        g::num_qr_regions = n;
        g::dim_qrv.allocate({n});
        g::qcv.allocate({n});
        qm::def_quantum_modelsm.assign(static_cast<std::size_t>(n), {});
        for (int q = 1; q <= n; ++q) {
            kp_electrons(q, true);
            g::dim_qrv(q) = points[static_cast<std::size_t>(q - 1)];
            g::qcv(q).norm_sgv.allocate({g::dim_qrv(q)}, 0.25 * q);
        }
    }
    // Cluster q: one material whose conduction band is treated with 8-band
    // k.p or classically, its valence band classically.
    static void kp_electrons(int q, bool kp) {
        auto& m = qm::def_quantum_modelsm[static_cast<std::size_t>(q - 1)];
        m.num_mat_qc = 1;
        m.num_condv.allocate({1}, 1);
        m.num_valv.allocate({1}, 1);
        m.treat_elc.allocate({1, 1}, kp ? "kp_8b" : "class");
        m.treat_hlc.allocate({1, 1}, "class");
    }
    // The first element is start + 1.25, not start. The running value stays a double, so an
    // integer table gets the truncated steps: 1.25, 2.5, 3.75 become 1, 2, 3.
    template <class T, int R>
    static void ramp(sq3::farray<T, R>& t, const std::array<int, R>& e, double start) {
        t.allocate(e);
        double v = start;
        for (T& x : t)
            x = static_cast<T>(v += 1.25);
    }
    template <class T, int R> static std::vector<T> values(const sq3::farray<T, R>& t) {
        return {t.begin(), t.end()};
    }
    // An electron state of cluster q with 2 eigenvalues over np grid points.
    static qs::kp_solution state(int np, double start) {
        qs::kp_solution s;
        s.num_max_ev = 2;
        s.num_bc_sets = 1;
        ramp(s.eigenvaluesv, {2, 1, 1, 3}, start);
        s.spinorm.allocate({8, np, 2, 1, 1, 3});
        // Real and imaginary parts run at different rates, so neither a shifted element nor an
        // exchange of the two parts goes unnoticed.
        for (std::size_t i = 0; i < s.spinorm.size(); ++i)
            s.spinorm.flat()[i] = {start + static_cast<double>(i), -0.5 * static_cast<double>(i)};
        s.e_separate = start;
        s.e_separate2 = 2 * start;
        s.separationmodelc = "eigenvalue";
        s.kind_kpc = "8x8";
        s.boundarycv = {"DIR", "---", "---"};
        s.num_kpar = 3;
        s.int_methodc = "1D";
        s.k_range_det_method = "k-max-input             ";
        s.k_max = 0.3;
        ramp(s.k_yv, {3}, start);
        ramp(s.k_zv, {3}, -start);
        ramp(s.weightv, {3}, 0.5);
        // A half-width of 1 describes 2 * 1 + 1 = 3 map entries, matching the extent of the
        // k-point map allocated next.
        s.num_kpar_side1 = 1;
        ramp(s.k_xy_im, {3, 1}, 0);
        s.num_K_x = 3;
        s.range_k = 7.5;
        return s;
    }
    // Electron states of the clusters; no hole states.
    static void store(std::vector<qs::kp_solution> states) {
        qs::kpchargev[0].qcv = std::move(states);
        qs::kpchargev[1].qcv.clear();
    }
    // The number of records of a raw file, each frame checked.
    static int records(const std::string& file) {
        sq3::raw_records::record_reader r(file, "test");
        const std::string b = bytes(file);
        int n = 0;
        for (std::size_t pos = 0; pos < b.size(); ++n) {
            const auto l = static_cast<std::size_t>(r.begin("record"));
            r.end();
            pos += l + 8;
        }
        return n;
    }
};

} // namespace

TEST_F(QuantumStatesTest, KpRecordsPerDimension) {
    clusters({4});
    store({state(4, 1.0)});
    // Collects what the saves print, so the message can be compared.
    sq3::out::capture cap;
    sdu::save_kp("", 1);
    EXPECT_TRUE(contains(cap.str(), " Writing k.p data to file: kp_store1D_ind001.raw"));
    // 1D without superlattice: records 1 to 15 and 18 to 31 for the electrons, one false logical for the
    // holes.
    EXPECT_EQ(records("kp_store1D_ind001.raw"), 29 + 1);
    // A 1D superlattice adds the presence logical and, when present, the superlattice tables.
    sq3::superlattice::superlattice1dl = true;
    sdu::save_kp("", 2);
    EXPECT_EQ(records("kp_store1D_ind002.raw"), 29 + 1 + 1);
    // Once both tables are filled, the file grows by one record over the previous save, so the two
    // tables share it.
    ramp(qs::kpchargev[0].qcv[0].k_xv, {2}, 0.0);
    ramp(qs::kpchargev[0].qcv[0].k_sl_weightv, {2}, 5.0);
    sdu::save_kp("", 3);
    EXPECT_EQ(records("kp_store1D_ind003.raw"), 29 + 2 + 1);
    const auto saved = values(qs::kpchargev[0].qcv[0].k_sl_weightv);
    // Zeroed but still allocated: the values compared below can only come from the file.
    qs::kpchargev[0].qcv[0].k_sl_weightv.fill(0.0);
    riu::read_kp("", 3);
    EXPECT_EQ(values(qs::kpchargev[0].qcv[0].k_sl_weightv), saved);
    // Switched off again so that the counts below are those without a superlattice.
    sq3::superlattice::superlattice1dl = false;
    // The stored state is not changed between the dimensions; the dimension alone decides which
    // records are written.
    dimension("2D");
    sdu::save_kp("");
    EXPECT_EQ(records("kp_store2D.raw"), 15 + 3 + 1);
    dimension("3D");
    sdu::save_kp("");
    EXPECT_EQ(records("kp_store3D.raw"), 13 + 1);
    // No cluster with k.p: no file, and reading prints nothing.
    kp_electrons(1, false);
    sdu::save_kp("x");
    // Both ways of joining "x" to the file name are checked, as a suffix and as a directory.
    EXPECT_FALSE(exists("kp_store3Dx.raw") || exists("x/kp_store3D.raw"));
    // The directory does not exist, so a read that tried to open a file would be noticed.
    const auto r = run([] { riu::read_kp("nowhere"); });
    EXPECT_FALSE(r.stopped());
    EXPECT_EQ(r.out, "");
}

TEST_F(QuantumStatesTest, KpRoundTripAndStoredSizesChecked) {
    clusters({4, 3});
    // Different grid sizes and start values per cluster make exchanged clusters visible.
    store({state(4, 1.0), state(3, 10.0)});
    sq3::out::capture cap;
    sdu::save_kp("");
    const auto saved = qs::kpchargev;
    // As in a run that reads its states back: no sampling made the k-point
    // maps, whose shape comes from the stored half-widths.
    store({state(4, 0.0), state(3, 0.0)});
    for (qs::kp_solution& s : qs::kpchargev[0].qcv)
        s.k_xy_im = {};
    // For the empty maps the read has to provide the storage itself: half-width 1 gives 3 entries.
    riu::read_kp("");
    for (int q = 0; q < 2; ++q) {
        const auto& a = saved[0].qcv[static_cast<std::size_t>(q)];
        const auto& b = qs::kpchargev[0].qcv[static_cast<std::size_t>(q)];
        EXPECT_EQ(values(a.eigenvaluesv), values(b.eigenvaluesv));
        EXPECT_EQ(values(a.spinorm), values(b.spinorm));
        EXPECT_EQ(values(a.weightv), values(b.weightv));
        EXPECT_EQ(values(a.k_xy_im), values(b.k_xy_im));
        EXPECT_EQ(a.e_separate2, b.e_separate2);
        EXPECT_EQ(a.k_range_det_method, b.k_range_det_method);
        EXPECT_EQ(a.num_K_x, b.num_K_x);
        EXPECT_EQ(a.range_k, b.range_k);
    }

    struct c {
        std::function<void()> change;
        const char* message;
    };
    // Each case alters one thing in the current run and leaves the file as saved above, so the
    // message names the stored value first and that of this run second.
    for (const c& t : {
             // Three eigenvalues here against the two in the file.
             c{[] {
                   ramp(qs::kpchargev[0].qcv[0].eigenvaluesv, {3, 1, 1, 3}, 0.0);
               },
               "Error read_kp: file 'kp_store1D.raw', el in cluster 1: the stored number of eigenvalues 2 "
               "differs from 3 of this run."},
             c{[] { ramp(qs::kpchargev[0].qcv[0].weightv, {4}, 0.0); },
               "Error read_kp: file 'kp_store1D.raw', el in cluster 1: the stored number of k-parallel "
               "points 3 "
               "differs from 4 of this run."},
             c{[] { qs::kpchargev[0].qcv[1].spinorm = {}; },
               "Error read_kp: file 'kp_store1D.raw', el in cluster 2: the file holds spinors, this run has "
               "no "
               "table for them."},
             c{[] {
                   qs::kpchargev[0].qcv[1].spinorm.allocate({8, 2, 2, 1, 1, 3});
               },
               "Error read_kp: file 'kp_store1D.raw', spinors of el in cluster 2: the record holds 2304 "
               "bytes, "
               "expected 1536."},
             c{[] { qs::kpchargev[0].qcv.clear(); },
               "Error read_kp: file 'kp_store1D.raw', el in cluster 1: the file holds k.p states that do not "
               "exist in this run."},
         }) {
        // Rebuilt for each case, so that the change of the previous one does not cause the next
        // error.
        store({state(4, 0.0), state(3, 0.0)});
        t.change();
        const auto r = run([] { riu::read_kp(""); });
        EXPECT_EQ(r.status, 1) << t.message;
        EXPECT_EQ(r.message, t.message);
    }
    // Half-widths that do not describe the stored map.
    for (const auto& [side, message] : {
             // Half-width 2 calls for 5 entries of 4 bytes, 20 bytes, while the map written has 3
             // entries, 12 bytes. A negative half-width is rejected by itself, before a map size
             // is derived from it.
             std::pair{2, "Error read_kp: file 'kp_store1D.raw', k-point map of el in cluster 1: the record "
                          "holds 12 bytes, expected 20."},
             std::pair{-1, "Error read_kp: file 'kp_store1D.raw', el in cluster 1: the stored half-width -1 "
                           "of the k grid is negative."},
         }) {
        store({state(4, 0.0), state(3, 0.0)});
        qs::kpchargev[0].qcv[0].num_kpar_side1 = side;
        // The save writes the inconsistent half-width as it stands; it is the read that finds it.
        sdu::save_kp("");
        const auto r = run([] { riu::read_kp(""); });
        EXPECT_EQ(r.message, message);
    }
    // Saved anew, because the file of the loop still carries the half-width -1.
    store({state(4, 1.0), state(3, 10.0)});
    sdu::save_kp("");
    std::string b = bytes("kp_store1D.raw");
    // The last 12 bytes are the record of the holes, so a cut of 100 bytes reaches into the
    // spinors of cluster 2.
    b.resize(b.size() - 100);
    test_support::write_file("kp_store1D.raw", b);
    store({state(4, 0.0), state(3, 0.0)});
    const auto r = run([] { riu::read_kp(""); });
    EXPECT_EQ(r.message,
              "Error read_kp: file 'kp_store1D.raw', spinors of el in cluster 2: the file ends inside "
              "the record.");
}

TEST_F(QuantumStatesTest, SpinorFileFollowsEachClusterSize) {
    dimension("3D");
    clusters({4, 3});
    store({state(4, 1.0), state(3, 2.0)});
    // This file takes both carriers, so the holes need states as well, with the same grid sizes as
    // the electrons.
    qs::kpchargev[1].qcv = {state(4, 5.0), state(3, 6.0)};
    sdu::save_raw_kp_states("", 2);
    ASSERT_TRUE(exists("raw_kp_spinor_ind002.raw"));
    // Per cluster: nP, weights, then per carrier S1, S2, 2 eigenvalues, 2 nP spinors, 6 fields.
    const auto per = [](int np) { return 2 + 2 * (2 + 2 + 2 * np + 6); };
    EXPECT_EQ(records("raw_kp_spinor_ind002.raw"), per(4) + per(3));
    sq3::raw_records::record_reader r("raw_kp_spinor_ind002.raw", "test");
    EXPECT_EQ(r.int_record("nP"), 4);
    // Electrons keep their states; missing hole states are enough to stop the save.
    qs::kpchargev[1].qcv.clear();
    std::filesystem::create_directory("d");
    const auto s = run([] { sdu::save_raw_kp_states("d"); });
    EXPECT_EQ(s.message, "Error raw_kp_out3D: kpChargeV not associated.");
    // The file is there although the save stopped, so it is opened before the missing states are
    // noticed.
    EXPECT_TRUE(exists("d/raw_kp_spinor.raw"));
}

TEST_F(QuantumStatesTest, SingleBandStates) {
    clusters({3});
    // One single-band equation for the electrons and none set for the holes, whose part of the
    // file is therefore just their count.
    qm::def_quantum_modelsm[0].sg_chargeV[0].num_sg = 1;
    const auto make = [](double start) {
        qs::sg_solution s;
        s.num_ev = 2;
        s.num_deg = 1;
        s.num_k_sl = 1;
        ramp(s.eigenvaluesv, {2, 1, 1}, start);
        ramp(s.psi_realm, {3, 2, 1, 1}, start);
        s.separationmodelc = "max_energy";
        return s;
    };
    qs::sgchargev[0].qcv = {{{make(1.0)}}};
    // Each eigenvalue is followed by one record per grid point, here 3, which gives 12 records in
    // total.
    sdu::save_schroedinger();
    // el: count, extents, flag, 2 x (eigenvalue + 3 values); hl: count.
    EXPECT_EQ(records("schroedinger_store1D.raw"), 1 + 1 + 1 + 2 * 4 + 1);
    // Kept as a copy, since the states are replaced before the read.
    const auto saved = qs::sgchargev[0].qcv[0].sgv[0];
    // Same extents, other numbers: without a working read the comparisons would fail.
    qs::sgchargev[0].qcv = {{{make(-9.0)}}};
    riu::read_schroedinger();
    EXPECT_EQ(values(qs::sgchargev[0].qcv[0].sgv[0].psi_realm), values(saved.psi_realm));
    EXPECT_EQ(values(qs::sgchargev[0].qcv[0].sgv[0].eigenvaluesv), values(saved.eigenvaluesv));

    // The file was written with real wave functions, so its flag contradicts the current run.
    sq3::magnetic_field::magneticl = true; // wave functions become complex
    auto r = run([] { riu::read_schroedinger(); });
    EXPECT_EQ(r.message, "Error read_schroedinger: Psi_complexL() inconsistent.");
    // Must be off again, or the complex flag would also disagree in the next check.
    sq3::magnetic_field::magneticl = false;
    // The file was written for 3 grid points; changing only the cluster size makes the stored
    // extents differ.
    g::dim_qrv(1) = 4;
    r = run([] { riu::read_schroedinger(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.message, "differ from those of this run")) << r.message;
}

TEST_F(QuantumStatesTest, ComplexSingleBandStatesKeepingOneKVector) {
    // Two superlattice K vectors, complex wave functions stored for one of them:
    // each K vector's records carry that one wave function, none is read past.
    clusters({2});
    // Index 1, so this time the holes carry the equation and the electrons contribute only their
    // count.
    qm::def_quantum_modelsm[0].sg_chargeV[1].num_sg = 1;
    sq3::magnetic_field::magneticl = true;
    const auto make = [](double start) {
        qs::sg_solution s;
        // The last extent differs on purpose: two K vectors for the eigenvalues, one for the wave
        // functions. Taking the K count from the eigenvalues to index the wave functions would run
        // past the table.
        ramp(s.eigenvaluesv, {1, 1, 2}, start);
        s.psi_complexm.allocate({2, 1, 1, 1});
        s.psi_complexm(1, 1, 1, 1) = {start, 1.0};
        s.psi_complexm(2, 1, 1, 1) = {-start, 2.0};
        s.energy_max = start;
        return s;
    };
    qs::sgchargev[1].qcv = {{{make(3.0)}}};
    // Ten records are expected. The single wave function is written twice, once after the
    // eigenvalue of each K vector.
    sdu::save_schroedinger();
    // el: count; hl: count, extents, flag, 2 x (eigenvalue + 2 values).
    EXPECT_EQ(records("schroedinger_store1D.raw"), 1 + 1 + 1 + 1 + 2 * 3);
    const auto saved = qs::sgchargev[1].qcv[0].sgv[0];
    qs::sgchargev[1].qcv = {{{make(0.0)}}};
    riu::read_schroedinger();
    const auto& s = qs::sgchargev[1].qcv[0].sgv[0];
    EXPECT_EQ(values(s.eigenvaluesv), values(saved.eigenvaluesv));
    EXPECT_EQ(values(s.psi_complexm), values(saved.psi_complexm));
    EXPECT_EQ(s.energy_max, 3.0);
    // make() does not set this count; the read fills it in from the file.
    EXPECT_EQ(s.num_k_sl, 2);
    // A table that does not hold the grid points of the cluster stops before it is written.
    qs::sgchargev[1].qcv[0].sgv[0].psi_complexm.allocate({1, 1, 1, 1});
    const auto r = run([] { sdu::save_schroedinger(); });
    EXPECT_EQ(r.message, "Error save_schroedinger: the states of equation 1 of hl in cluster 1 do not match "
                         "its 2 grid points.");
}

TEST_F(QuantumStatesTest, StrainFilesOfBothSchemes) {
    namespace st = sq3::strain_data;
    sq3::define_geometry::n_material_points = 3;
    // 1D, older scheme: one record of six Voigt components per point, even without a strain calculation.
    test_support::import_strain(3, [](int i) {
        sq3::strain_access::tensor t{};
        t[0][0] = 0.01 * i;
        t[1][2] = t[2][1] = 0.5;
        return t;
    });
    sdu::save_strain("", 0);
    // The imported tensors are dropped before the read, so the strain checked below comes from the
    // file.
    sq3::mod_import_data::reset();
    EXPECT_EQ(records("strain_store_eps1D_ind000.raw"), 3);
    auto r = run([] { riu::read_strain("", true, 0); });
    ASSERT_FALSE(r.stopped()) << r.message;
    EXPECT_TRUE(contains(r.out, " Reading in strain for raw-sweep-index =     0 from file "
                                "'strain_store_eps1D_ind000.raw' ..."));
    // The first index is the Voigt component, the second the point: 0.01 * 2 for point 2, and
    // component 4 is twice the yz entry, 2 * 0.5 = 1.
    EXPECT_EQ(st::eps_gridm(1, 2), 0.02);
    EXPECT_EQ(st::eps_gridm(4, 3), 1.0);
    // The first read allocated the table, and a second one refuses to overwrite it.
    r = run([] { riu::read_strain("", true, 0); });
    EXPECT_EQ(r.message, "Error read_strain: eps_gridM already allocated before reading in values.");
    // With the flag off the read returns without stopping, even though the table is still
    // allocated.
    EXPECT_FALSE(run([] { riu::read_strain("", false); }).stopped());

    // Newer scheme: displacements and results, read back before the scheme is set up again.
    sq3::control_numeric::newstrainroutinel = true;
    dimension("2D");
    // The grid must match the displacement table below: 3 components on 3 x 2 x 1 points, 18
    // values.
    g::n_1 = 3;
    g::n_2 = 2;
    g::n_3 = 1;
    // Unlike the older scheme, this one writes a file only once a strain calculation is switched
    // on.
    sdu::save_strain("");
    EXPECT_FALSE(exists("strain_store2D.raw")); // no strain calculated
    sq3::strain_info::strain_calcl = true;
    st::um.allocate({3, 3, 2, 1});
    for (std::size_t i = 0; i < st::um.size(); ++i)
        st::um.flat()[i] = 1e-3 * static_cast<double>(i);
    sq3::new_strain::latticeconstantsresultv = {0.5, 0.6, 0.7};
    sq3::new_strain::eps_off_diag_resm[0][1] = 0.25;
    sdu::save_strain("");
    EXPECT_EQ(records("strain_store2D.raw"), 3);
    // Copied first, because the table has to be deallocated before the read will accept it.
    const auto um = std::vector<double>(st::um.begin(), st::um.end());
    st::um.deallocate();
    // Clears the stored results, so the lattice constants and the off-diagonal entry compared
    // below are those of the file.
    sq3::new_strain::reset();
    // The read sets the scheme up again for the extraction: the rotation of
    // material 1 (here the identity), the air clusters and the c axes.
    sq3::type_material_info m;
    m.material_number = 1;
    sq3::module_type_material_info::material_info = {m};
    g::num_materials = 1;
    // Two axes for the 2D domain; x and y in their natural order add no permutation, which leaves
    // the rotation of the material as the identity.
    sq3::module_common_masks::mask_domain_to_xyz = {1, 2};
    r = run([] { riu::read_strain("", true); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_EQ(std::vector<double>(st::um.begin(), st::um.end()), um);
    EXPECT_EQ(sq3::new_strain::latticeconstantsresultv[2], 0.7);
    EXPECT_EQ(sq3::new_strain::eps_off_diag_resm[0][1], 0.25);
    EXPECT_TRUE(contains(r.out, " There are no air clusters.\n")) << r.out;
    EXPECT_EQ(sq3::new_strain::rotm, (sq3::matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    // The displacements are now allocated, so the newer scheme refuses a second read just as the
    // older one does.
    r = run([] { riu::read_strain("", true); });
    EXPECT_EQ(r.message, "Error read_strain: uM already associated before reading in values.");
}
