// The k.p density at a point of a quantum cluster from stored multi-band
// states: the spin split of the spinor density per model, the sum over the
// k-parallel points of a well with the Fermi occupation of every state, the
// cut at the separation edge and the faults of the arguments.
#include "densities/auxiliaries/kp_densities.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "density_fixture.hpp"

#include "sq3_test_helpers.hpp"

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>

using namespace density_test;
namespace kd = sq3::kp_densities;
namespace qs = sq3::quantum_solutions;
using cplx = std::complex<double>;
using test_support::has_line;
using test_support::run_captured;

namespace {

// The background charge of the k-section above the window: |q| g n (2k)^2 /
// (4 pi^2 x) with six states per k for electrons and two for holes.
TEST(BackgroundCharge, SquareSectionOfTheInPlaneZone) {
    sq3::mod_physical_constants::electron_charge = -1.602176634e-19;
    const struct {
        const char* carrier;
        double n, k, x, charge;
    } cases[] = {
        {"el", 1.0, 0.5, 2.0, 1.217508e-20},
        {"hl", 2.0, 0.25, 0.5, 8.116722e-21},
        {"el", 2.5, 1.0, 10.0, 2.435016e-20},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(kd::backgroundchargefbefa(c.carrier, c.n, c.k, c.x), c.charge, 1e-6 * c.charge)
            << c.carrier << " " << c.n << " " << c.k << " " << c.x;
    sq3::mod_physical_constants::electron_charge = 0.0;
}

TEST(SpinorDensity, SpinsSplitTheComponentsOfEachModel) {
    // |c_i|^2 = 2^(i-1): every subset of components has its own sum.
    std::array<cplx, 8> c{};
    for (int i = 0; i < 8; ++i)
        c[static_cast<std::size_t>(i)] = std::polar(std::sqrt(std::ldexp(1.0, i)), 0.3 * i);
    struct row {
        const char* kind;
        int n;
        double up; // the sum of 2^(i-1) over the up components
    };
    const row rows[] = {
        {"4x4", 4, 1 + 2},          // up 1, 2
        {"6x6", 6, 1 + 2 + 4},      // up 1-3
        {"8x8", 8, 1 + 4 + 8 + 16}, // up 1, 3, 4, 5
    };
    for (const auto& r : rows) {
        const std::span<const cplx> s(c.data(), static_cast<std::size_t>(r.n));
        const double both = kd::spinor_density(r.kind, "BothSpin", s);
        const double up = kd::spinor_density(r.kind, "Spin_Up_", s);
        const double down = kd::spinor_density(r.kind, "SpinDown", s);
        EXPECT_NEAR(both, std::ldexp(1.0, r.n) - 1, 1e-12) << r.kind;
        EXPECT_NEAR(up, r.up, 1e-12) << r.kind;
        EXPECT_NEAR(up + down, both, 1e-12) << r.kind;
    }
    const auto bad = run_captured([&] { kd::spinor_density("8x8", "Spin_Odd", c); });
    EXPECT_TRUE(bad.stopped());
}

// Cluster 1 over the three unknowns of the row with the 8-band states of one
// carrier: two states, two k-parallel points of weights 0.25 and 0.75, one
// boundary variant, every spinor component 0.1 per Angstrom^(1/2) at every
// point, the state Fermi levels at e_f.
class KpDensity : public ClassicalRow {
  protected:
    static constexpr double e_f = 0.0; // eV
    void SetUp() override {
        install(3);
        gi::num_qr_regions = 1;
        gi::dim_qrv.allocate({1}, 3);
    }
    qs::kp_solution& states(int charge, std::array<double, 2> e1, std::array<double, 2> e2, double e_sep) {
        auto& rec = qs::kpchargev[static_cast<std::size_t>(charge - 1)].qcv.emplace_back();
        rec.kind_kpc = "8x8";
        rec.int_methodc = "1D";
        rec.num_max_ev = 2;
        rec.num_bc_sets = 1;
        rec.num_kpar = 2;
        rec.e_separate = e_sep;
        rec.eigenvaluesv.allocate({2, 1, 1, 2}, 0.0);
        for (int kp = 1; kp <= 2; ++kp) {
            rec.eigenvaluesv(1, 1, 1, kp) = e1[static_cast<std::size_t>(kp - 1)];
            rec.eigenvaluesv(2, 1, 1, kp) = e2[static_cast<std::size_t>(kp - 1)];
        }
        rec.spinorm.allocate({8, 3, 2, 1, 1, 2}, cplx(0.1, 0.0));
        rec.weightv.allocate({2}, 0.25);
        rec.weightv(2) = 0.75;
        rec.k_sl_weightv.allocate({1}, 1.0);
        auto& f = sq3::fermi_level::fermi_kpchargev[static_cast<std::size_t>(charge - 1)].qcv.emplace_back();
        f.fermim.allocate({1, 2, 3}, e_f * q);
        return rec;
    }
    // |q| times the density (m^-3) of states at the energies e (eV) with
    // k-parallel weights w: 8 components of 0.01 per Angstrom each.
    static double expected(bool electrons, const std::vector<std::pair<double, double>>& e_and_w) {
        double n = 0;
        for (const auto& [e, w] : e_and_w) {
            const double x = (electrons ? e - e_f : e_f - e) * q / kt;
            n += 8 * 0.01 * w / (1 + std::exp(x));
        }
        return q * n * 1e30;
    }
};

} // namespace

TEST_F(KpDensity, SumOverKParallelPointsWithTheCutAtTheSeparationEdge) {
    // Electrons: state 2 at k-point 2 lies above the edge 0.1 and drops out;
    // state 1 at k-point 2 lies on the edge and counts.
    states(1, {0.05, 0.1}, {0.08, 0.12}, 0.1);
    const auto el = kd::kp_dens("el", 1, 0, 2, 0.0, "BothSpin", 0);
    EXPECT_NEAR(el.density / expected(true, {{0.05, 0.25}, {0.1, 0.75}, {0.08, 0.25}}), 1.0, 1e-10);
    // One state alone, one k point alone, and the potential shift delta.
    EXPECT_NEAR(kd::kp_dens("el", 1, 2, 2, 0.0, "BothSpin", 0).density / expected(true, {{0.08, 0.25}}), 1.0,
                1e-10);
    EXPECT_NEAR(kd::kp_dens("el", 1, 0, 2, 0.0, "BothSpin", 0, 2).density / expected(true, {{0.1, 0.75}}),
                1.0, 1e-10);
    // delta lowers the levels and the edge alike: state 2 at k-point 2 stays out.
    EXPECT_NEAR(kd::kp_dens("el", 1, 2, 1, 0.02, "BothSpin", 0).density / expected(true, {{0.06, 0.25}}), 1.0,
                1e-10);
    // The spins halve the 8-band state of equal components.
    EXPECT_NEAR(kd::kp_dens("el", 1, 0, 3, 0.0, "Spin_Up_", 0).density * 2, el.density, 1e-9 * el.density);

    // Holes count at and above the edge.
    states(2, {-0.05, -0.1}, {-0.08, -0.12}, -0.1);
    EXPECT_NEAR(kd::kp_dens("hl", 1, 0, 1, 0.0, "BothSpin", 0).density /
                    expected(false, {{-0.05, 0.25}, {-0.1, 0.75}, {-0.08, 0.25}}),
                1.0, 1e-10);
}

// The density of one state from its in-plane dispersion on the square k
// grid of half-width k_max (one wedge, 2 x 2 points, energies from 1.1 to
// 0.9 eV below the Fermi level): the triangle method integrates the weight
// of the two spin states exactly, so the filled band holds w (2 k_max)^2 /
// (4 pi^2) with w = 8 x 0.01 the spinor density, up to the trapezoidal rule
// over energy steps of kT / 10; the band as far above the Fermi level holds
// nothing. No range, no density.
TEST_F(KpDensity, DensityOfAStateFromItsInPlaneDispersion) {
    auto& rec = states(1, {0.05, 0.1}, {0.08, 0.12}, 0.2);
    rec.num_kpar_side1 = rec.num_kpar_side2 = 1;
    rec.isymmetry = 1;
    rec.num_wedges = 1;
    rec.bz_symmetry_case = 7;
    rec.range_k = 0.2;
    rec.num_kpar = 4;
    rec.eigenvaluesv.allocate({2, 1, 1, 4}, 0.0);
    rec.spinorm.allocate({8, 3, 2, 1, 1, 4}, cplx(0.1, 0.0));
    const std::array<double, 4> spread{0.0, 0.1, 0.1, 0.2};
    const double k_max = 0.2,
                 full = 8 * 0.01 * (2 * k_max) * (2 * k_max) / (4 * std::numbers::pi * std::numbers::pi);
    const struct {
        double band, range, expected;
    } cases[] = {{-1.1, k_max, full}, {0.9, k_max, 0.0}, {-1.1, 0.0, 0.0}};
    for (const auto& c : cases) {
        rec.range_k = c.range;
        for (int kp = 1; kp <= 4; ++kp)
            rec.eigenvaluesv(1, 1, 1, kp) = c.band + spread[static_cast<std::size_t>(kp - 1)];
        double n = -1;
        const auto r = run_captured([&] {
            n = kd::calculate_density_gendos("el", 1, 2, 0.0, "BothSpin", 0, "8x8", 1, 1, 1, -3.0, 3.0,
                                             e_f * q);
        });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        EXPECT_NEAR(n, c.expected, 1e-3 * full) << c.band << " " << c.range;
    }
    const auto bad = run_captured(
        [] { kd::calculate_density_gendos("ex", 1, 2, 0.0, "BothSpin", 0, "8x8", 1, 1, 1, -3.0, 3.0, 0.0); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(
        has_line(bad.out + "\n " + bad.message, " Error calculate_density_gendos: chargeC ill-defined."))
        << bad.out << bad.message;
}

TEST_F(KpDensity, OneKParallelPointGivesNoDensity) {
    auto& rec = states(1, {0.05, 0.1}, {0.08, 0.12}, 0.2);
    rec.num_kpar = 1;
    EXPECT_EQ(kd::kp_dens("el", 1, 0, 1, 0.0, "BothSpin", 0).density, 0.0);
}

TEST_F(KpDensity, FaultsStop) {
    states(1, {0.05, 0.1}, {0.08, 0.12}, 0.2);
    struct row {
        const char* what;
        std::function<void()> call;
        std::string line;
    };
    const row rows[] = {
        {"state beyond the stored ones", [] { kd::kp_dens("el", 1, 3, 1, 0.0, "BothSpin", 0); },
         "Error kp_dens: MaxEv > num_ev."},
        {"k point beyond the stored ones", [] { kd::kp_dens("el", 1, 0, 1, 0.0, "BothSpin", 0, 3); },
         "Error kp_dens: num_k_par_in > num_k_par."},
        {"cluster 2", [] { kd::kp_dens("el", 2, 0, 1, 0.0, "BothSpin", 0); },
         "Error kp_dens: num_qc out of range."},
    };
    for (const auto& r : rows) {
        const auto c = run_captured(r.call);
        EXPECT_TRUE(c.stopped()) << r.what;
        EXPECT_TRUE(has_line(c.out + "\n " + c.message, " " + r.line)) << r.what << "\n"
                                                                       << c.out << c.message;
    }
}
