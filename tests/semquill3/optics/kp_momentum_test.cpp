// The momentum elements of k.p states, on homogeneous GaAs over 10 nm with
// periodic conditions (box integration, cells of 0.5 nm), computed by
// whole in-process runs and then called on the states they left: at the
// zone centre the lowest states have constant envelopes, so the elements
// are those of the bulk Kane model. Along x, the two conduction states
// couple to the four heavy and light holes with sum |M|^2 = 4 E_P / 3.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/recombination_models/rec_direct_qw_fast.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "main/main_program.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "optics/optics.hpp"
#include "profiles/optical_matrix_elements.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_data_dir_fixture.hpp"
#include "sq3_gaas_cube_input.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
namespace qs = sq3::quantum_solutions;
using cplx = std::complex<double>;
using sq3::array2;
using sq3::array3;

// The checks run on the states of a run (below the tests).
void eight_band_checks();
void arnoldi_checks();
void opening_checks();
void six_band_checks();
using test_support::contains;

namespace {

const char* const bulk8 = R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings

$simulation-dimension
 dimension   = 1
 orientation = 1 0 0
$end_simulation-dimension

$domain-coordinates
 x-coordinates = 0d0 10d0
 pseudomorphic-on = GaAs
$end_domain-coordinates

$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 10d0
$end_regions

$grid-specification
 x-grid-lines   = 0d0 10d0
 x-nodes        = 19
 x-grid-factors = 1d0
$end_grid-specification

$region-cluster
 cluster-number = 1  region-numbers = 1 2
$end_region-cluster

$material
 material-number = 1  material-name = GaAs  cluster-numbers = 1
$end_material

$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters

$simulation-flow-control
 flow-scheme        = 3
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control

$numeric-control
 simulation-dimension           = 1
 zero-potential                 = yes
 schroedinger-kp-discretization = box-integration
 schroedinger-kp-ev-solv        = LAPACK-ZHEEVX
$end_numeric-control

$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0d0 10d0
$end_quantum-regions

$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster

$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = 8x8kp
 conduction-band-numbers              = 1
 method-of-brillouin-zone-integration = 1D
 number-of-eigenvalues-per-band       = 2
 separation-model                     = eigenvalue
 boundary-condition-100               = periodic
 k-range-determination-method         = bulk-dispersion-analysis
 num-kp-parallel                      = 1
$end_quantum-model-electrons

$quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = 8x8kp
 valence-band-numbers                 = 1 2 3
 method-of-brillouin-zone-integration = 1D
 number-of-eigenvalues-per-band       = 6 6 6
 separation-model                     = eigenvalue
 boundary-condition-100               = periodic
 k-range-determination-method         = bulk-dispersion-analysis
 num-kp-parallel                      = 1
$end_quantum-model-holes

$output-kp-data
 destination-directory = kp/
 cb-num-ev-min = 1  cb-num-ev-max = 2
 vb-num-ev-min = 1  vb-num-ev-max = 6
 optical-matrix-element-output = yes  dipole-transition-type = el-hl
 initial-band-min = 1  initial-band-max = 2  final-band-min = 1  final-band-max = 6
$end_output-kp-data
)";

// A GaAs cube of 4 nm in 3D on cells of 0.5 nm, its quantum region of 3 nm
// (Dirichlet): the 8-band electrons and holes by box integration and
// Jacobi-Davidson, whose states mix the bands.
std::string cube8() {
    std::string models;
    for (const char* carrier : {"electrons", "holes"})
        models +=
            std::string("$quantum-model-") + carrier +
            "\n model-number = 1  cluster-numbers = 1  model-name = 8x8kp\n" +
            (carrier[0] == 'e' ? " conduction-band-numbers = 1\n number-of-eigenvalues-per-band = 4\n"
                               : " valence-band-numbers = 1 2 3\n number-of-eigenvalues-per-band = 4 4 4\n") +
            " separation-model = eigenvalue\n boundary-condition-100 = Dirichlet\n"
            " boundary-condition-010 = Dirichlet\n boundary-condition-001 = Dirichlet\n"
            " method-of-brillouin-zone-integration = 1D\n num-kp-parallel = 1\n$end_quantum-model-" +
            carrier + "\n";
    return test_support::gaas_cube_input(4.0, 7,
                                         " 8x8kp-params-rescale-S-to = one\n"
                                         " schroedinger-kp-discretization = box-integration\n"
                                         " schroedinger-kp-ev-solv = Jacobi-Davidson\n"
                                         " schroedinger-kp-residual = 1d-12\n") +
           models +
           "$output-kp-data\n destination-directory = kp/\n"
           " optical-matrix-element-output = yes  dipole-transition-type = el-hl\n"
           " initial-band-min = 1  initial-band-max = 2  final-band-min = 1  final-band-max = 2\n"
           "$end_output-kp-data\n";
}

// The 8 components of state ev at every node of a record's first k point.
array2<cplx> spinor_of(const qs::kp_solution& s, int ev) {
    const int nodes = s.spinorm.extent(2);
    array2<cplx> v({8, nodes});
    for (int p = 1; p <= nodes; ++p)
        for (int b = 1; b <= 8; ++b)
            v(b, p) = s.spinorm(b, p, ev, 1, 1, 1);
    return v;
}

// What a call printed and the stop's message.
template <class F> std::pair<std::string, std::string> stopping(F&& f) {
    sq3::out::capture cap;
    std::string message;
    try {
        f();
    } catch (const sq3::stop_exception& e) {
        message = "stop: " + e.message();
    }
    return {cap.str(), message};
}

class KpMomentum : public sq3_data_dir_fixture {
  protected:
    KpMomentum() : sq3_data_dir_fixture("optics_kp_momentum") {}

    // Runs the program in-process on the bulk input; its first request of
    // the optical output runs `probe` on the states of the run, then every
    // request is served as usual.
    void run_with(std::function<void()> probe, const std::string& input = bulk8) {
        namespace os = sq3::optics_services;
        auto done = std::make_shared<bool>(false);
        os::oscillator_strength_kp = [probe, done](auto&&... a) {
            if (!*done) {
                *done = true;
                probe();
            }
            sq3::optics::oscillator_strength_kp(a...);
        };
        test_support::write_file(dir / "bulk.in", input);
        fs::current_path(dir);
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "bulk.in"});
        sq3::out::capture cap;
        ASSERT_NO_THROW(sq3::main_program::run()) << cap.str();
        EXPECT_TRUE(*done) << cap.str();
    }
};

} // namespace

TEST_F(KpMomentum, EightBandSumIsTheKaneEnergy) {
    run_with([] { eight_band_checks(); });
}

void eight_band_checks() {
    const double ep = sq3::input_kp_parameters::getkanematrixelemente_p(1).e_p1;
    array2<double> f({2, 6}), e({2, 6});
    array2<cplx> m({2, 6});
    sq3::optics::oscillator_strength_kp(1, "el", 1, 2, "hl", 1, 6, {1.0, 0.0, 0.0}, 1, f, e, m);
    double hh_lh = 0.0, rest = 0.0;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 6; ++j) {
            (j <= 4 ? hh_lh : rest) += std::norm(m(i, j));
            EXPECT_NEAR(f(i, j), std::norm(m(i, j)) / e(i, j), 1e-12 * (1.0 + f(i, j)));
        }
    EXPECT_NEAR(hh_lh, 4.0 * ep / 3.0, 1e-6 * ep);
    EXPECT_NEAR(rest, 0.0, 1e-9); // states 5 and 6 are heavy holes of the next k of the period
    EXPECT_NEAR(e(1, 1), 0.62248214285714287 + 0.8, 1e-6);

    // One element between two spinors the caller supplies, without the
    // tables' scaling by sqrt(2 E_H); the spinors come back divided by
    // sqrt(s) (1D), s = 1 Angstrom / Bohr radius.
    {
        const auto& el_kp = qs::kpchargev[0].qcv[0];
        auto bra = spinor_of(el_kp, 1), ket = spinor_of(qs::kpchargev[1].qcv[0], 1);
        const cplx first = bra(1, 1);
        cplx element{};
        sq3::optics::optical_matrix_element(1, {1.0, 0.0, 0.0}, element, {0.0, 0.0, 0.0}, el_kp.boundarycv,
                                            bra, ket);
        namespace pc = sq3::mod_physical_constants;
        EXPECT_NEAR(std::abs(element) * std::sqrt(2.0 * pc::hartree_ev), std::abs(m(1, 1)), 1e-12 * ep);
        EXPECT_NEAR(std::abs(bra(1, 1) - first / std::sqrt(1e-10 / pc::bohr_radius)), 0.0, 1e-15);
    }

    // A polarisation of any length acts as its direction.
    array2<double> f2({2, 6}), e2({2, 6});
    array2<cplx> m2({2, 6});
    sq3::optics::oscillator_strength_kp(1, "el", 1, 2, "hl", 1, 6, {3.0, 0.0, 0.0}, 1, f2, e2, m2);
    EXPECT_NEAR(std::abs(m2(1, 1)), std::abs(m(1, 1)), 1e-12);
    // A state with itself, and the two spin partners of the lowest
    // conduction level: pairs without transition energy or strength.
    array2<double> f3({2, 2}), e3({2, 2});
    array2<cplx> m3({2, 2});
    sq3::optics::oscillator_strength_kp(1, "el", 1, 2, "el", 1, 2, {1.0, 0.0, 0.0}, 1, f3, e3, m3);
    EXPECT_EQ(f3(1, 1), 0.0);
    EXPECT_EQ(e3(1, 2), 0.0);
    EXPECT_EQ(f3(1, 2), 0.0);

    // The symmetry code 5 folds (0.4, -0.1) onto (0.1, 0.4): the same
    // elements as a code-free record at (0.1, 0.4). The velocity of the
    // conduction states along y tells the two k vectors apart.
    auto& holes = qs::kpchargev[1].qcv[0];
    auto& els = qs::kpchargev[0].qcv[0];
    const auto at = [&](double ky, double kz, int code) {
        for (auto* s : {&holes, &els}) {
            s->k_yv(1) = ky;
            s->k_zv(1) = kz;
            s->bz_symmetry_case = code;
        }
        array2<double> a({2, 2}), b({2, 2});
        array2<cplx> c({2, 2});
        sq3::optics::oscillator_strength_kp(1, "el", 1, 2, "el", 1, 2, {0.0, 1.0, 0.0}, 1, a, b, c);
        return c;
    };
    const auto kept_holes = holes, kept_els = els;
    const auto folded = at(0.4, -0.1, 5), plain = at(0.1, 0.4, 0), other = at(0.4, 0.1, 0);
    holes = kept_holes;
    els = kept_els;
    double same = 0.0, differs = 0.0;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            same = std::max(same, std::abs(folded(i, j) - plain(i, j)));
            differs = std::max(differs, std::abs(std::abs(other(i, j)) - std::abs(plain(i, j))));
        }
    EXPECT_LT(same, 1e-12);
    EXPECT_GT(differs, 1e-6);

    // The hole level with the largest element to the first electron moved
    // onto that electron's level: within a few rounding units, or within
    // the noise of an iterative solver, the pair is degenerate (no
    // transition energy, no strength, however large its element); a
    // micro-electronvolt apart it is a transition.
    int h = 1;
    for (int j = 2; j <= 4; ++j)
        if (std::norm(m(1, j)) > std::norm(m(1, h))) h = j;
    const double e_el = els.eigenvaluesv(1, 1, 1, 1), e_hl = holes.eigenvaluesv(h, 1, 1, 1);
    struct split_case {
        double split; // eV
        bool degenerate;
    };
    for (const auto& c : {split_case{0.0, true}, split_case{4.0 * 2.2e-16 * e_el, true},
                          split_case{-1e-10, true}, split_case{1e-6, false}, split_case{-1e-3, false}}) {
        SCOPED_TRACE(c.split);
        holes.eigenvaluesv(h, 1, 1, 1) = e_el + c.split;
        array2<double> a({1, 1}), b({1, 1});
        array2<cplx> d({1, 1});
        sq3::optics::oscillator_strength_kp(1, "el", 1, 1, "hl", h, h, {1.0, 0.0, 0.0}, 1, a, b, d);
        EXPECT_GT(std::norm(d(1, 1)), 0.1 * ep);
        if (c.degenerate) {
            EXPECT_EQ(b(1, 1), 0.0);
            EXPECT_EQ(a(1, 1), 0.0);
        } else {
            EXPECT_NEAR(b(1, 1), std::abs(c.split), 1e-12);
            EXPECT_NEAR(a(1, 1), std::norm(d(1, 1)) / b(1, 1), 1e-9 * a(1, 1));
        }
    }
    holes.eigenvaluesv(h, 1, 1, 1) = e_hl;
}

// The velocity operator comes from the k.p assembly, which under the
// "arpack" solver puts the Arnoldi shift of the Hamiltonian (1e-5 eV in 3D)
// on the diagonal of bands 6-8 of it too. The states of the cube give the
// same elements (electrons 1-2 to holes 1-4 and to electrons 1-4, along x,
// z and x + y, and between two spinors the caller supplies) with the solver
// set to arpack as with the run's Jacobi-Davidson, within 1e-12 of elements
// of up to 2.5 (measured: 5.1e-15). Before, the shift over the box volume
// moved them by up to 2.0e-9, a thousandfold the elements of the forbidden
// pairs (in a dot of 2 nm, 1e-12 by Jacobi-Davidson).
TEST_F(KpMomentum, ElementsUnderTheArnoldiSolverCarryNoShift) {
    run_with([] { arnoldi_checks(); }, cube8());
}

void arnoldi_checks() {
    namespace cn = sq3::control_numeric;
    std::string& solver = cn::schroedingerkpevsolv3d;
    const std::string own = solver;
    struct table {
        array2<cplx> m;
        cplx pair;
    };
    const auto elements = [](const char* t2, const std::array<double, 3>& pol) {
        array2<double> f({2, 4}), e({2, 4});
        table t{array2<cplx>({2, 4}), {}};
        sq3::optics::oscillator_strength_kp(1, "el", 1, 2, t2, 1, 4, pol, 1, f, e, t.m);
        const auto& el_kp = qs::kpchargev[0].qcv[0];
        auto bra = spinor_of(el_kp, 1), ket = spinor_of(qs::kpchargev[t2[0] == 'e' ? 0 : 1].qcv[0], 3);
        sq3::optics::optical_matrix_element(1, pol, t.pair, {0.0, 0.0, 0.0}, el_kp.boundarycv, bra, ket);
        return t;
    };
    struct pair_case {
        const char* t2;
        std::array<double, 3> pol;
    };
    double largest = 0.0;
    for (const auto& c : {pair_case{"hl", {1, 0, 0}}, pair_case{"hl", {0, 0, 1}}, pair_case{"hl", {1, 1, 0}},
                          pair_case{"el", {1, 0, 0}}}) {
        SCOPED_TRACE(std::string(c.t2) + " " + std::to_string(c.pol[0]) + " " + std::to_string(c.pol[2]));
        solver = own;
        const auto plain = elements(c.t2, c.pol);
        EXPECT_EQ(sq3::mod_setup_kp_mat::assembled_arnoldi_shift(1).shift, 0.0);
        solver = "arpack";
        const auto arnoldi = elements(c.t2, c.pol);
        // The assembly did put the shift on the matrix.
        EXPECT_GT(sq3::mod_setup_kp_mat::assembled_arnoldi_shift(1).shift, 0.0);
        solver = own;
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 4; ++j) {
                largest = std::max(largest, std::abs(plain.m(i, j)));
                EXPECT_NEAR(std::abs(arnoldi.m(i, j) - plain.m(i, j)), 0.0, 1e-12) << i << " " << j;
            }
        EXPECT_NEAR(std::abs(arnoldi.pair - plain.pair), 0.0, 1e-12);
    }
    EXPECT_GT(largest, 1.0);
}

TEST_F(KpMomentum, OpeningChecksStopWithTheirTexts) {
    run_with([] { opening_checks(); });
}

void opening_checks() {
    array2<double> f({1, 1}), e({1, 1});
    array2<cplx> m({1, 1});
    struct row {
        int qc, k;
        const char* t1;
        const char* t2;
        int dim;
        std::string text;
    };
    const row rows[] = {
        {2, 1, "el", "hl", 1, "Error oscillator_strength_kp: num_qc out of range."},
        {1, 2, "el", "hl", 3, "Error oscillator_strength_kp: In 3D, k_par_index must be equal to 1."},
        {1, 1, "xx", "hl", 1, "Error oscillator_strength_kp: Wrong input particle type1C."},
        {1, 1, "el", "h", 1, "Error oscillator_strength_kp: Wrong input particle type2C."},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.text);
        sq3::module_common_masks::domain_dimension = c.dim;
        const auto [out, message] = stopping([&] {
            sq3::optics::oscillator_strength_kp(c.qc, c.t1, 1, 1, c.t2, 1, 1, {1, 0, 0}, c.k, f, e, m);
        });
        EXPECT_TRUE(contains(out + message, c.text)) << out << message;
    }
    sq3::module_common_masks::domain_dimension = 1;
    EXPECT_EQ(sq3::optics::fermi(0.3, 0.3, 0.025), 0.5);
}

// Single-band electrons with 6-band holes, made from the zone-centre
// states of the run: the electron a constant envelope normalised over the
// boxes of the period (the closing cell included, as the states of the run
// are), the holes the valence components 3-8 of the four heavy
// and light holes. The constant envelope takes from each hole state its
// three components of one spin, so over both spins and the four states the
// squares add up to 4, each weighted with (E_P1 + 2 E_P2) / 3. Through the
// velocity operator the electron's two spins couple to them with 4 E_P / 3
// along x.
TEST_F(KpMomentum, SixBandElementsWithSingleBandElectrons) {
    run_with([] { six_band_checks(); });
}

void six_band_checks() {
    const int n = sq3::gitter::dim_qrv(1);
    const auto w = sq3::state_measures::kp(1, 2);
    double volume = 0.0;
    for (int p = 1; p <= n; ++p)
        volume += w[static_cast<std::size_t>(p - 1)];
    // 21 nodes of 0.5 nm closing the 10 nm cell with one more: 10.5 nm.
    EXPECT_NEAR(volume, 105.0, 1e-9);
    std::vector<cplx> psi(static_cast<std::size_t>(n), cplx{1.0 / std::sqrt(volume), 0.0});
    auto eight = qs::kpchargev[1].qcv[0];
    auto& six = qs::kpchargev[1].qcv[0];
    six.spinorm.allocate({6, n, 4, 1, 1, 1});
    for (int i = 1; i <= 4; ++i)
        for (int p = 1; p <= n; ++p)
            for (int c = 1; c <= 6; ++c)
                six.spinorm(c, p, i, 1, 1, 1) = eight.spinorm(c + 2, p, i, 1, 1, 1);
    const double ep = sq3::input_kp_parameters::getkanematrixelemente_p(1).e_p1;
    double total = 0.0;
    for (int i = 1; i <= 4; ++i)
        for (const char* spin : {"up  ", "down"}) {
            double m2 = 0.0;
            std::array<double, 3> xyz{}, weighted{};
            sq3::opticalmatrixelements::calculate6x6kpmatrixelement(1, i, 1, psi, spin, m2, xyz, weighted);
            EXPECT_NEAR(m2, xyz[0] + xyz[1] + xyz[2], 1e-14);
            for (std::size_t a = 0; a < 3; ++a)
                EXPECT_NEAR(weighted[a], xyz[a] * ep, 1e-12);
            total += m2;
        }
    EXPECT_NEAR(total, 4.0, 1e-9);

    double m2 = 0.0;
    std::array<double, 3> xyz{}, weighted{};
    const auto [out, message] = stopping([&] {
        sq3::opticalmatrixelements::calculate6x6kpmatrixelement(1, 1, 1, psi, "Up", m2, xyz, weighted);
    });
    EXPECT_TRUE(contains(out, "Error Calculate6x6kpMatrixElement: spinC ill-defined. spinC = Up")) << out;
    EXPECT_FALSE(message.empty());
    std::vector<cplx> longer(static_cast<std::size_t>(n + 1));
    const auto [out2, message2] = stopping([&] {
        sq3::opticalmatrixelements::calculate6x6kpmatrixelement(1, 1, 1, longer, "up", m2, xyz, weighted);
    });
    EXPECT_TRUE(contains(out2, "electron envelope of ")) << out2;

    six = eight;
    const auto electrons = qs::sgchargev[0].qcv;
    qs::sg_solution el;
    el.num_ev = 1;
    el.num_deg = 1;
    el.eigenvaluesv.allocate({1, 1, 1}, 0.62248214285714287);
    el.psi_realm.allocate({n, 1, 1, 1}, 1.0 / std::sqrt(volume));
    qs::sgchargev[0].qcv.resize(1);
    qs::sgchargev[0].qcv[0].sgv = {el};
    // The quantum-well emission model takes 6-band holes only.
    {
        double rate = 0.0;
        const auto [out, message] =
            stopping([&] { sq3::mod_rec_direct_qw_fast::rec_direct_qw_fast(1, n, rate, 0.1, 11, 1.0, 1); });
        EXPECT_EQ(message, "stop: error rec_direct_qw: no 6x6-kp done in this quantumregion") << out;
    }
    array2<double> f({1, 4}), e({1, 4});
    array3<cplx> m({1, 4, 2});
    sq3::optics::oscillator_strength_sb_kp(1, 1, 1, 1, 4, {1.0, 0.0, 0.0}, 1, f, e, m);
    double sum = 0.0;
    for (int i = 1; i <= 4; ++i) {
        sum += std::norm(m(1, i, 1)) + std::norm(m(1, i, 2));
        EXPECT_NEAR(f(1, i), (std::norm(m(1, i, 1)) + std::norm(m(1, i, 2))) / e(1, i), 1e-9);
    }
    EXPECT_NEAR(sum, 4.0 * ep / 3.0, 1e-6 * ep);
    six = eight;
    qs::sgchargev[0].qcv = electrons;

    // A zero polarisation gives 0; a phase of the polarisation multiplies
    // the element.
    array2<cplx> a({8, n}, cplx{0.3, 0.1}), b({8, n}, cplx{-0.2, 0.4});
    const cplx c{1.5, 0.0};
    EXPECT_EQ(sq3::opticalmatrixelements::optical_matrix_element_kp(1, a, b, {}, c), cplx{});
    const cplx x = sq3::opticalmatrixelements::optical_matrix_element_kp(1, a, b, {cplx{1, 0}, 0, 0}, c);
    const cplx phase{0.6, 0.8};
    const cplx y = sq3::opticalmatrixelements::optical_matrix_element_kp(1, a, b, {phase * 2.0, 0, 0}, c);
    EXPECT_NEAR(std::abs(y - phase * x), 0.0, 1e-12);
}
