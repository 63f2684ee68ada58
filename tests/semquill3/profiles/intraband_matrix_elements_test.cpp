// The intraband files of single-band states, on a hard-wall well of 99
// nodes with 1 Angstrom spacing (L = (N + 1) h = 100 Angstrom) whose states
// are the exact eigenvectors of the discrete kinetic operator for m* =
// 0.067: psi_n(k) = sqrt(2 / L) sin(n pi k / (N + 1)) and
// E_n = (h2b2m / m*) 2 (1 - cos(n pi / (N + 1))) / h^2.
#include "common/system_specific_module.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "profiles/intraband_matrix_elements.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"
#include "sg_state_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>

namespace ro = sq3::out_routines3d;
namespace qm = sq3::quantum_models;
namespace qs = sq3::quantum_solutions;
namespace pc = sq3::mod_physical_constants;
using test_support::contains;
using cplx = std::complex<double>;

namespace {

constexpr int n_nodes = 99, n_states = 10;
constexpr double length = 100.0, mass = 0.067, h2b2m = 3.80998212;
const double pi = std::numbers::pi;

double level(int n) {
    return h2b2m / mass * 2.0 * (1.0 - std::cos(n * pi / (n_nodes + 1)));
}

const std::string z_file = "out/intraband_z1D_cb001_qc001_sg001_deg001_dir.dat";

class IntrabandTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{grid_test::even_planes(n_nodes - 1, 0.1)},
                         std::vector<int>(n_nodes - 1, 1),
                         std::vector<int>(n_nodes - 1, 1)});
        const auto r = grid_test::run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
        ASSERT_FALSE(r.did_stop) << r.out;
        ASSERT_EQ(sq3::gitter::dim_qrv(1), n_nodes);
        namespace nbs = sq3::mod_new_band_struc;
        nbs::old_mat_band_struc = std::make_unique<nbs::old_material_band_struc>();
        nbs::old_mat_band_struc->material = {sg_output_test::bands_of({{1}})};
        auto& rec = qm::def_quantum_modelsm.emplace_back();
        rec.num_mat_qc = 1;
        rec.treat_elc.allocate({1, 1}, "sg_1b");
        rec.treat_hlc.allocate({1, 3}, "sg_1b");
        rec.num_condv.allocate({1}, 1);
        rec.num_valv.allocate({1}, 3);
        rec.sg_chargeV[0].num_sg = 1;
        rec.sg_chargeV[0].sg = {sg_output_test::equation({1})};
        qs::sg_solution st;
        st.num_ev = n_states;
        st.num_deg = 1;
        st.eigenvaluesv.allocate({n_states, 1, 1}, 0.0);
        st.psi_realm.allocate({n_nodes, n_states, 1, 1}, 0.0);
        st.mass_par_averagedm.allocate({1, n_states, 1}, mass);
        for (int n = 1; n <= n_states; ++n) {
            st.eigenvaluesv(n, 1, 1) = level(n);
            for (int k = 1; k <= n_nodes; ++k)
                st.psi_realm(k, n, 1, 1) = std::sqrt(2.0 / length) * std::sin(n * pi * k / (n_nodes + 1));
        }
        qs::sgchargev[0].qcv = {qs::sg_diff_energy{{st}}};
        qs::sgchargev[1].qcv = {qs::sg_diff_energy{}};
        sq3::potentials::phiv.allocate({sq3::gitter::lengvecv}, 0.0);
        sq3::control_electricfield::electric_field_onc = "no ";
        pc::reduced_planck_constant = 1.054571817e-34;
        pc::electron_mass = 9.1093837015e-31;
        pc::electron_charge = -1.602176634e-19;
        sq3::derived_constants::h2b2m_evaa2 = h2b2m;
        std::filesystem::create_directories("out");
    }
};

// The numbers after the pair label of a record.
std::vector<double> pair_values(const std::vector<std::string>& l, const std::string& label) {
    for (const auto& row : l)
        if (row.starts_with(" " + label)) return profile_test::numbers_of(row.substr(label.size() + 1));
    ADD_FAILURE() << "no record " << label;
    return {};
}

} // namespace

TEST_F(IntrabandTest, HardWallDipoleOscillatorStrengthAndSumRule) {
    const auto r = run([] { ro::intramatrixelementsout("el", "out/", 1, 1, 20, "sg", 'z', false); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Print out matrix element: z\n")) << r.out;
    const auto l = lines(z_file);
    ASSERT_GE(l.size(), 16u);
    EXPECT_EQ(l[0], " " + std::string(89, '-'));
    EXPECT_EQ(l[1], " Intersubband transitions");
    EXPECT_EQ(l[2], "  => Gamma conduction band");
    EXPECT_EQ(l[6], "  ");
    EXPECT_EQ(l[8], "                  Intersubband dipole moment < psi_f* | z | psi_i >  [Angstrom]");
    EXPECT_EQ(l[14],
              "                                                               m* [m_0]      lifetime [ps]");
    // 16 L / (9 pi^2) and the continuum oscillator strength 768 / (81 pi^2)
    // shifted by the discrete levels.
    const auto v = pair_values(l, "<psi002*|z|psi001>");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], 16.0 * length / (9.0 * pi * pi), 0.002);
    EXPECT_NEAR(v[1], 0.9603, 5e-4);
    EXPECT_NEAR(v[2], 0.1683025, 1e-6);
    EXPECT_NEAR(v[3], mass, 1e-12);
    EXPECT_EQ(v[4], 0.0);
    // Parity forbids 1 -> 3: label and M only.
    const auto w = pair_values(l, "<psi003*|z|psi001>");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NEAR(w[0], 0.0, 1e-9);
    // The diagonal pair has no transition energy: M, m* and the lifetime.
    EXPECT_EQ(pair_values(l, "<psi001*|z|psi001>").size(), 3u);
    // Ten states: the sum rule is nearly complete; downward pairs count
    // negative, so the sum of state 2 is below that of state 1.
    std::vector<double> sums;
    for (const auto& row : l)
        if (row.starts_with("Sum rule of oscillator strength: f_j,"))
            sums.push_back(std::stod(row.substr(43)));
    ASSERT_EQ(sums.size(), static_cast<std::size_t>(n_states));
    EXPECT_EQ(l.back(), "  ");
    EXPECT_NEAR(sums[0], 0.9987, 5e-4);
    EXPECT_LT(sums[1], sums[0]);
}

// Complex states (a magnetic field, k.p spinors) carry an arbitrary phase
// each: the printed elements are moduli, the same for any phases. State n
// of the hard-wall box gets the phase exp(i n 0.7), so the real part alone
// would print |cos 0.7| of the 1 -> 2 dipole and momentum.
TEST_F(IntrabandTest, ComplexStatesGiveThePhaseFreeModulus) {
    auto& st = qs::sgchargev[0].qcv[0].sgv[0];
    st.psi_complexm.allocate({n_nodes, n_states, 1, 1}, {0.0, 0.0});
    for (int n = 1; n <= n_states; ++n)
        for (int k = 1; k <= n_nodes; ++k)
            st.psi_complexm(k, n, 1, 1) = st.psi_realm(k, n, 1, 1) * std::polar(1.0, 0.7 * n);
    const auto r = run([] { ro::intramatrixelementsout("el", "out/", 1, 1, 3, "sg", 'a', false); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const auto z = pair_values(lines(z_file), "<psi002*|z|psi001>");
    ASSERT_EQ(z.size(), 5u);
    EXPECT_NEAR(z[0], 16.0 * length / (9.0 * pi * pi), 0.002);
    EXPECT_NEAR(z[1], 0.9603, 5e-4);
    const auto p =
        pair_values(lines("out/intraband_pz1D_cb001_qc001_sg001_deg001_dir.dat"), "<psi002*|pz|psi001>");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p[0], 8.0 / (3.0 * length), 6e-5);
    const auto o =
        pair_values(lines("out/intraband_o1D_cb001_qc001_sg001_deg001_dir.dat"), "<psi001*|psi001>");
    ASSERT_EQ(o.size(), 1u);
    EXPECT_NEAR(o[0], 1.0, 1e-6);
}

// States 2 and 3 put into one level and mixed by an angle a and a phase
// f, 2' = c 2 + s e^(i f) 3 and 3' = -s e^(-i f) 2 + c 3 (c = cos a,
// s = sin a): an equally good pair of eigenstates, of which each prints
// the elements of its own vector. State 3 has the parity of state 1, so
// from state 1 the level's dipole and momentum go to 2' as c times those
// of the pure state 2 and to 3' as s times them; inside the level
// |<3'|z|2'>| = |c^2 - s^2 e^(2 i f)| |<3|z|2>|. The sum over the level's
// partners, and with it the sum rule of state 1, does not depend on a. No
// field fills with asterisks.
TEST_F(IntrabandTest, EachStateOfADegenerateLevelPrintsItsOwnElements) {
    auto& st = qs::sgchargev[0].qcv[0].sgv[0];
    st.eigenvaluesv(3, 1, 1) = level(2) + 1e-13;
    st.psi_complexm.allocate({n_nodes, n_states, 1, 1}, {0.0, 0.0});
    const double phase = 0.8;
    const auto load = [&](double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        const cplx ph = std::polar(1.0, phase);
        for (int k = 1; k <= n_nodes; ++k) {
            for (int m = 1; m <= n_states; ++m)
                st.psi_complexm(k, m, 1, 1) = st.psi_realm(k, m, 1, 1);
            const double a = st.psi_realm(k, 2, 1, 1), b = st.psi_realm(k, 3, 1, 1);
            st.psi_complexm(k, 2, 1, 1) = c * a + s * ph * b;
            st.psi_complexm(k, 3, 1, 1) = -s * std::conj(ph) * a + c * b;
        }
    };
    const std::string p_file = "out/intraband_pz1D_cb001_qc001_sg001_deg001_dir.dat";
    const auto first = [](const std::vector<double>& v) { return v.empty() ? -1.0 : v[0]; };
    double z21 = 0, z32 = 0, p21 = 0, sum_rule = 0;
    for (double angle : {0.0, 0.6}) {
        SCOPED_TRACE(angle);
        load(angle);
        const auto r = run([] { ro::intramatrixelementsout("el", "out/", 1, 1, 4, "sg", 'a', false); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        const auto z = lines(z_file), p = lines(p_file);
        for (const auto& l : {z, p, lines("out/intraband_o1D_cb001_qc001_sg001_deg001_dir.dat")})
            for (const auto& row : l)
                EXPECT_EQ(row.find("**"), std::string::npos) << row;
        double sum = 0;
        for (const auto& row : z)
            if (row.starts_with("Sum rule of oscillator strength: f_j,001 = "))
                sum = std::stod(row.substr(43));
        if (angle == 0.0) {
            z21 = first(pair_values(z, "<psi002*|z|psi001>"));
            z32 = first(pair_values(z, "<psi003*|z|psi002>"));
            p21 = first(pair_values(p, "<psi002*|pz|psi001>"));
            sum_rule = sum;
            EXPECT_NEAR(z21, 16.0 * length / (9.0 * pi * pi), 0.002);
            EXPECT_GT(z32, 1.0);
            EXPECT_NEAR(first(pair_values(z, "<psi003*|z|psi001>")), 0.0, 1e-9);
            EXPECT_NEAR(first(pair_values(p, "<psi003*|pz|psi001>")), 0.0, 1e-9);
            continue;
        }
        const double c = std::cos(angle), s = std::sin(angle);
        EXPECT_NEAR(first(pair_values(z, "<psi002*|z|psi001>")), c * z21, 1e-6 * z21);
        EXPECT_NEAR(first(pair_values(z, "<psi003*|z|psi001>")), s * z21, 1e-6 * z21);
        EXPECT_NEAR(first(pair_values(p, "<psi002*|pz|psi001>")), c * p21, 1e-6 * p21);
        EXPECT_NEAR(first(pair_values(p, "<psi003*|pz|psi001>")), s * p21, 1e-6 * p21);
        const double inside = std::abs(c * c - s * s * std::polar(1.0, 2.0 * phase));
        EXPECT_NEAR(first(pair_values(z, "<psi003*|z|psi002>")), inside * z32, 1e-6 * z32);
        EXPECT_NEAR(sum, sum_rule, 1e-8);
    }
}

TEST_F(IntrabandTest, AllKindsGiveOverlapMomentumAndTable) {
    const auto r = run([] { ro::intramatrixelementsout("el", "out/", 1, 1, 3, "sg", 'a', false, 2); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out, " Print out matrix element: z\n Print out matrix element: pz\n Print out "
                                "matrix element: o\n"))
        << r.out;
    // The step index goes into every name.
    const auto o = lines("out/intraband_o1D_cb001_ind002_qc001_sg001_deg001_dir.dat");
    EXPECT_EQ(o[8], "                    Spatial overlap integral  < psi_f* | psi_i >  []");
    const auto self = pair_values(o, "<psi001*|psi001>");
    ASSERT_EQ(self.size(), 1u);
    EXPECT_NEAR(self[0], 1.0, 1e-6);
    const auto off = pair_values(o, "<psi002*|psi001>");
    ASSERT_EQ(off.size(), 2u);
    EXPECT_NEAR(off[0], 0.0, 1e-6);
    EXPECT_NEAR(off[1], level(2) - level(1), 1e-6);
    // <psi2|d/dz|psi1> = 8 / (3 L) in the continuum; its oscillator
    // strength agrees with that of the dipole. The half quotients at the
    // two end nodes take 0.2 % off.
    const auto p = lines("out/intraband_pz1D_cb001_ind002_qc001_sg001_deg001_dir.dat");
    EXPECT_EQ(p[8], "      Intersubband dipole moment < psi_f* | pz | psi_i >[- i h_bar / Angstrom]");
    const auto v = pair_values(p, "<psi002*|pz|psi001>");
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NEAR(v[0], 8.0 / (3.0 * length), 6e-5);
    EXPECT_NEAR(v[1], 0.9603, 4e-3);
    // The momentum element of a real state with itself vanishes.
    EXPECT_EQ(pair_values(p, "<psi001*|pz|psi001>").size(), 1u);
    bool table = false;
    for (const auto& e : std::filesystem::directory_iterator("out"))
        table = table || e.path().filename().string().starts_with(
                             "intraband_pz1D_cb001_ind002_qc001_sg001_deg001_dir_2Dplot");
    EXPECT_TRUE(table);
}

TEST_F(IntrabandTest, StateRangesAndRequestsThatWriteNothing) {
    struct row {
        int first, last;
        const char* model;
        std::size_t pairs; // pair records in the file; npos: no file
    };
    const row rows[] = {
        {0, 2, "sg", 4},  {-3, 2, "sg", 4},  {3, 2, "sg", 4},
        {9, 40, "sg", 4}, {11, 40, "sg", 0}, {1, 2, "kp", std::string::npos},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.last) + " " + c.model);
        std::filesystem::remove(z_file);
        const auto r =
            run([&] { ro::intramatrixelementsout("el", "out/", 1, c.first, c.last, c.model, 'z', false); });
        ASSERT_FALSE(r.stopped()) << r.message << r.out;
        if (c.pairs == std::string::npos) {
            EXPECT_FALSE(std::filesystem::exists(z_file));
            continue;
        }
        std::size_t n = 0;
        for (const auto& l : lines(z_file))
            n += l.starts_with(" <psi");
        EXPECT_EQ(n, c.pairs);
    }
}

TEST_F(IntrabandTest, BadRequestsStop) {
    struct row {
        const char* charge;
        char kind;
        bool lifetime;
        int debug;
        std::string message;
    };
    const row rows[] = {
        {"xx", 'z', false, 0, "Error IntraMatrixElementsOut: chargeC ill-defined."},
        {"el", 'q', false, 0, "Error IntraMatrixElementsOut: kindMEC ill-defined."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.message);
        sq3::system_specific_module::debuglevel = c.debug;
        const auto r =
            run([&] { ro::intramatrixelementsout(c.charge, "out/", 1, 1, 2, "sg", c.kind, c.lifetime); });
        EXPECT_TRUE(r.stopped());
        EXPECT_TRUE(contains(r.message + r.out, c.message)) << r.message << r.out;
        EXPECT_FALSE(std::filesystem::exists(z_file));
    }
}

// Above debug level 3 every dipole record with an energy feeds the cascade
// histograms of the cluster, written into the single-band directory.
TEST_F(IntrabandTest, DebugLevelFourFillsTheCascadeTables) {
    sq3::system_specific_module::debuglevel = 4;
    sq3::control_output::sg_directory_out = "out/";
    sq3::control_output::dos_points = 101; // energy bins of 0.025 eV up to 2.5 eV
    const auto r = run([] { ro::intramatrixelementsout("el", "out/", 1, 1, 4, "sg", 'z', false); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(contains(r.out,
                         " Preliminary test feature: CALL QCL_Info_Initialize. (only if 'debug-level > "
                         "3')\n Output QCL information - initialization (preliminary)...\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Write QCL information (preliminary)...\n")) << r.out;
    std::size_t records = 0;
    for (const auto& l : lines(z_file))
        records += l.starts_with(" <psi") && profile_test::numbers_of(l.substr(19)).size() == 5;
    double counted = 0.0;
    const auto l1 = lines("out/QCL_info1.dat");
    for (std::size_t k = 1; k < l1.size(); ++k)
        counted += profile_test::numbers_of(l1[k]).at(1);
    EXPECT_EQ(records, 8u); // the pairs of opposite parity, both ways
    EXPECT_EQ(counted, static_cast<double>(records));
}

// The running sums give the double sum of the form factor, on uneven nodes
// with a complex transition density, for a phonon wave number short and
// long against the spread of the nodes.
TEST(LoPhononFormFactor, RunningSumsEqualTheDoubleSum) {
    const int n = 301;
    std::vector<double> x(n), w(n);
    std::vector<std::complex<double>> a(n), run(n);
    double pos = 0.0;
    for (int p = 0; p < n; ++p) {
        const double h = 1e-10 * (1.0 + 0.5 * std::sin(0.7 * p));
        pos += h;
        x[static_cast<std::size_t>(p)] = pos;
        w[static_cast<std::size_t>(p)] = h * 1e10;
        a[static_cast<std::size_t>(p)] = {std::sin(0.05 * p) * std::exp(-0.01 * p), std::cos(0.11 * p) * 0.3};
    }
    for (double q : {1e7, 3e8, 2e9, 0.0}) {
        SCOPED_TRACE(q);
        double direct = 0.0;
        for (int p = 0; p < n; ++p)
            for (int r = 0; r < n; ++r) {
                const auto i = static_cast<std::size_t>(p), j = static_cast<std::size_t>(r);
                direct +=
                    (std::conj(a[i]) * a[j]).real() * std::exp(-q * std::abs(x[i] - x[j])) * w[i] * w[j];
            }
        const double fast = ro::lo_phonon_form_factor(q, a, w, x, run);
        EXPECT_NEAR(fast, direct, 1e-12 * std::abs(direct));
    }
}
