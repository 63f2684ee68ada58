// The 8-band matrices of a mirror-symmetric AlAs | GaAs | AlAs well in 1D.
// Box integration and the finite differences with central first-order
// terms (their default): inversion and time reversal keep every spin pair
// degenerate at any k parallel; the node blocks are Hermitian pairwise (the
// block of a node towards its neighbour is the adjoint of the neighbour's
// block back), the inversion of the grid about the well's centre turns H(k)
// into H(-k), and the spectrum comes in degenerate pairs. One-sided
// differences of the first-order terms (forward above the band diagonal,
// backward below it) break the inversion at first order in the spacing:
// the spin splitting of the e1 and hh1 pairs halves with the spacing.
#include "kp_matrix_fixture.hpp"

#include "discretization/box_int_routines.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/structure_functions.hpp"

#include <cmath>
#include <memory>

namespace {

namespace kb = sq3::discretize_kp_box;
namespace dk = sq3::mod_discretize_kp;
using sq3::at1;
using test_support::run_captured;

class KpWellSymmetry : public KpMatrix {
  protected:
    // 8 nm in 16 s cells of 0.5 / s nm: AlAs, 3 nm of GaAs in the middle,
    // AlAs; the cluster leaves out the first and the last cell, so its
    // 16 s - 1 nodes lie symmetric about the well's centre.
    void well(const std::string& scheme = "box-integration", int s = 1) {
        std::vector<int> materials, clusters;
        for (int c = 1; c <= 16 * s; ++c) {
            materials.push_back(c > 5 * s && c <= 11 * s ? 1 : 2);
            clusters.push_back(c == 1 || c == 16 * s ? 0 : 1);
        }
        sq3::control_numeric::kp_8x8_rescale_s_to_one = true;
        device({{1, "GaAs"}, {1, "AlAs"}}, {grid_test::even_planes(16 * s, 0.5 / s)}, materials, clusters);
        models(1, {eight_band(), eight_band()});
        finish();
        controls(1, scheme);
        sq3::box_int_routines::setperiodiclength_global(1, {"dir", "dir", "dir"}, false);
    }

    // The blocks of node iqr at k.
    std::unique_ptr<kb::box_point> blocks(int iqr, const std::array<double, 3>& k) {
        auto work = std::make_unique<kb::box_workspace>();
        auto point = std::make_unique<kb::box_point>();
        const auto r =
            run_captured([&] { kb::get_differential_kp_box(iqr, 1, k, "ham", {}, *point, *work); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return point;
    }
    // The largest entry of the blocks of a node towards its upper neighbour,
    // and the largest deviation from pairwise Hermitian blocks: (p -> p+1)
    // against the adjoint of (p+1 -> p), and the node's own block.
    std::pair<double, double> skew_of_node_blocks(const std::string& scheme, int n,
                                                  const std::array<double, 3>& k) {
        double skew = 0, largest = 0;
        const auto track = [&](cplx up, cplx back, cplx own, cplx own_mirror) {
            skew = std::max(skew, std::abs(up - std::conj(back)));
            skew = std::max(skew, std::abs(own - std::conj(own_mirror)));
            largest = std::max(largest, std::abs(up));
        };
        for (int p = 1; p < n; ++p) {
            if (scheme == "box-integration") {
                const auto here = blocks(p, k), next = blocks(p + 1, k);
                for (int b = 1; b <= 8; ++b)
                    for (int c = 1; c <= 8; ++c)
                        track(here->blocks(b, c, 15), next->blocks(c, b, 13), here->blocks(b, c, 14),
                              here->blocks(c, b, 14));
                continue;
            }
            dk::fd_point here, next;
            const std::vector<std::string> boundary{"dir"};
            const auto r = run_captured([&] {
                here = dk::get_differential_kp(p, 1, k[0], k[1], k[2], boundary);
                next = dk::get_differential_kp(p + 1, 1, k[0], k[1], k[2], boundary);
            });
            EXPECT_FALSE(r.stopped()) << r.out << r.message;
            for (int b = 1; b <= 8; ++b)
                for (int c = 1; c <= 8; ++c)
                    track(sq3::at1(here.blocks, 5)(b, c), sq3::at1(next.blocks, 3)(c, b),
                          sq3::at1(here.blocks, 4)(b, c), sq3::at1(here.blocks, 4)(c, b));
        }
        return {largest, skew};
    }
};

} // namespace

TEST_F(KpWellSymmetry, SpinPairsStayDegenerateAwayFromTheZoneCentre) {
    for (const char* scheme : {"box-integration", "finitedifference1D", "finite-differences"}) {
        SCOPED_TRACE(scheme);
        fresh();
        well(scheme);
        const int n = sq3::gitter::dim_qrv(1);
        ASSERT_EQ(n, 15);
        // The points of the cluster lie symmetric about the well's centre.
        const auto x = [](int p) {
            return sq3::gitter::xgridv_nm(sq3::gitter::inv_quantumreg_numm(1, p, 1));
        };
        for (int p = 1; p <= n; ++p)
            ASSERT_NEAR(x(p) + x(n + 1 - p), 2 * 4.0, 1e-12) << p;
        const std::array<double, 3> ks[] = {
            {0, 0.02, 0}, {0, 0.015, 0.01}, {0, 0.05, 0.05}, {0, -0.03, 0.08}};
        for (const auto& k : ks) {
            const std::string at = " at k = (" + std::to_string(k[1]) + ", " + std::to_string(k[2]) + ")";
            const auto [largest, skew] = skew_of_node_blocks(scheme, n, k);
            EXPECT_GT(largest, 1.0) << at;
            EXPECT_LT(skew, 1e-10 * largest) << at;

            // Inversion about the centre: point p to n + 1 - p, the S bands even
            // and the p-like bands odd, turns H(k) into H(-k).
            const auto plus = assemble("lapack", {"dir"}, k[0], k[1], k[2]);
            const auto minus = assemble("lapack", {"dir"}, -k[0], -k[1], -k[2]);
            ASSERT_FALSE(plus.stopped) << plus.out << plus.message;
            ASSERT_FALSE(minus.stopped) << minus.out << minus.message;
            const auto mirror = [&](int row) {
                const int p = (row - 1) / 8 + 1, b = (row - 1) % 8 + 1;
                return std::pair{(n - p) * 8 + b, b <= 2 ? 1.0 : -1.0};
            };
            double broken = 0;
            for (int c = 1; c <= plus.n; ++c)
                for (int r = 1; r <= plus.n; ++r) {
                    const auto [r2, sr] = mirror(r);
                    const auto [c2, sc] = mirror(c);
                    broken = std::max(broken, std::abs(sr * sc * plus(r2, c2) - minus(r, c)));
                }
            EXPECT_LT(broken, 1e-10 * largest) << at;

            // Kramers pairs.
            const auto e = spectrum(plus);
            double split = 0;
            for (std::size_t m = 0; m + 1 < e.size(); m += 2)
                split = std::max(split, e[m + 1] - e[m]);
            EXPECT_LT(split, 1e-9) << at;
        }
    }
}

TEST_F(KpWellSymmetry, OneSidedDifferencesSplitSpinPairsAtFirstOrderInTheSpacing) {
    // e1 is the lowest of the 2 n conduction-like states above the 6 n
    // valence-like ones, hh1 the highest of those.
    const std::array<double, 3> k{0, 0.03, 0.02};
    std::array<double, 2> e1{}, hh1{};
    for (int s = 1; s <= 2; ++s) {
        fresh();
        well("finitedifference1D", s);
        sq3::control_numeric::schroedingerkponesided1dl = true;
        const auto a = assemble("lapack", {"dir"}, k[0], k[1], k[2]);
        ASSERT_FALSE(a.stopped) << a.out << a.message;
        const auto e = spectrum(a);
        const std::size_t v = 6 * static_cast<std::size_t>(sq3::gitter::dim_qrv(1));
        at1(e1, s) = e[v + 1] - e[v];
        at1(hh1, s) = e[v - 1] - e[v - 2];
    }
    for (const auto& [name, split] : {std::pair{"e1", e1}, std::pair{"hh1", hh1}}) {
        EXPECT_GT(split[1], 1e-5) << name;
        EXPECT_NEAR(split[0] / split[1], 2.0, 0.3) << name << ": " << split[0] << " " << split[1];
    }
}
