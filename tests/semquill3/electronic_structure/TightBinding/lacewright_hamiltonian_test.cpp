// The engine's sparse Hamiltonian on the GaAs supercell of the sp3s* set of
// Vogl et al. (1983): element counts by storage, the three storages giving
// one Hermitian matrix, the bulk Gamma band edges of the dense matrix and of
// the Lanczos search, dangling bonds with spin-orbit coupling, the zero
// filter and the stream's records; the spin-orbit and hydrogen tables; the
// band-edge rules; the Lanczos solver on a chain with known eigenvalues.
#include "electronic_structure/TightBinding/lacewright/band_edges.hpp"
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"
#include "electronic_structure/TightBinding/lacewright/parameter.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"
#include "electronic_structure/TightBinding/tight_binding.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_davidson.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/routines_for_eigensolver/mod_precond_ilu_davidson.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "lacewright_gaas_cells.hpp"
#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using cplx = std::complex<double>;
using sq3::at1;
using test_support::contains;
using test_support::run_captured;

using lacewright_gaas::ep_as;
using lacewright_gaas::ep_ga;
using lacewright_gaas::es_as;
using lacewright_gaas::es_ga;

class LacewrightHamiltonian : public ::testing::Test {
  protected:
    std::filesystem::path dir = test_support::fresh_dir("lacewright_hamiltonian");
    void TearDown() override {
        sq3::run_state::reset_all();
        test_support::remove_scratch_dir(dir);
    }

    // The GaAs supercell of 2 x 2 x 2 cells, periodic by `bc`, in storage `format`.
    test_support::captured build(const char* bc, const char* format, bool spin = false) {
        return run_captured([&] {
            lacewright_gaas::matrix(bc);
            lacewright_gaas::sp3s_star(dir);
            auto& ions = at1(lw::parameter.ion_data, 1).ion;
            if (spin) {
                // Test values of lambda_p; lambda_d is missing and taken as 0.
                at1(ions, 1).so_energy = std::vector<double>{0.1};
                at1(ions, 2).so_energy = std::vector<double>{0.2};
            }
            lacewright_gaas::cells({2, 2, 2});
            lacewright_gaas::hamiltonian_sizes(spin);
            lw::parameter.sparse_format = format;
            lw::sparse_ham();
        });
    }
};

// The stored matrix as a dense one (column-major); a triangle is completed
// with the conjugates.
std::vector<cplx> dense(bool triangle) {
    const int n = lw::parameter.n_ham;
    std::vector<cplx> h(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    int row = 0;
    int k = 0;
    for (const int e : lw::parameter.a) {
        if (e < 0) {
            row = -e;
            continue;
        }
        const cplx v = at1(lw::parameter.ab, ++k);
        h[static_cast<std::size_t>(e - 1) * n + static_cast<std::size_t>(row - 1)] += v;
        if (triangle && e != row)
            h[static_cast<std::size_t>(row - 1) * n + static_cast<std::size_t>(e - 1)] += std::conj(v);
    }
    return h;
}

std::vector<double> eigenvalues(std::vector<cplx> h, int n) {
    std::vector<double> w(static_cast<std::size_t>(n));
    const lapack_int info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', n,
                                          reinterpret_cast<lapack_complex_double*>(h.data()), n, w.data());
    EXPECT_EQ(info, 0);
    return w;
}

// Bulk Gamma edges of the set: the p-like valence top and the s-like conduction minimum.
const double valence_top = 0.5 * (ep_ga + ep_as) - std::hypot(0.5 * (ep_ga - ep_as), 1.9546);
const double conduction_min = 0.5 * (es_ga + es_as) + std::hypot(0.5 * (es_ga - es_as), 6.4513);

TEST_F(LacewrightHamiltonian, StoragesCountTheirElementsAndGiveOneHermitianMatrix) {
    struct storage_case {
        const char* format;
        int elements;
        bool triangle;
    };
    std::vector<cplx> reference;
    for (const storage_case& c : {storage_case{"full", 5952, false}, storage_case{"upper", 3136, true},
                                  storage_case{"lower", 3136, true}}) {
        const auto r = build("xyz", c.format);
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(contains(r.out, "=> Number of atoms in the supercell : 64")) << r.out;
        EXPECT_TRUE(contains(r.out, "=> Number of lines in full Hamiltonian : 320")) << r.out;
        EXPECT_EQ(lw::parameter.n_value, c.elements) << c.format;
        EXPECT_EQ(lw::parameter.n_sparse, c.elements + 320) << c.format;
        const std::vector<cplx> h = dense(c.triangle);
        if (reference.empty()) {
            // The full storage builds both blocks of every bond on its own:
            // it is Hermitian only when the exchanged pair record is right.
            for (int i = 0; i < 320; ++i)
                for (int j = 0; j < 320; ++j)
                    ASSERT_NEAR(std::abs(h[static_cast<std::size_t>(j) * 320 + i] -
                                         std::conj(h[static_cast<std::size_t>(i) * 320 + j])),
                                0.0, 1e-12)
                        << i << " " << j;
            reference = h;
        } else {
            for (std::size_t i = 0; i < h.size(); ++i)
                ASSERT_NEAR(std::abs(h[i] - reference[i]), 0.0, 1e-12) << c.format << " " << i;
        }
    }
}

TEST_F(LacewrightHamiltonian, DenseAndLanczosBandEdgesAreTheBulkGammaEdges) {
    ASSERT_FALSE(build("xyz", "upper").stopped());
    const std::vector<double> w = eigenvalues(dense(true), 320);
    double below = -1e9, above = 1e9;
    for (const double e : w) {
        if (e < 0.7) below = std::max(below, e);
        if (e >= 0.7) above = std::min(above, e);
    }
    // The couplings are given to 1e-6 eV.
    EXPECT_NEAR(below, valence_top, 1e-5);
    EXPECT_NEAR(above, conduction_min, 1e-5);
    lw::parameter.tolerance = 1e-6;
    const auto edge = [&](double l1, double l2, bool conduction) {
        std::array<double, 2> e{};
        for (int i = 0; i < 2; ++i) {
            lw::parameter.lambda = i == 0 ? l1 : l2;
            const auto r = run_captured([&] {
                lw::lanczos(2000, (dir / (conduction ? "result_con.dat" : "result_val.dat")).string());
            });
            EXPECT_TRUE(lw::parameter.test) << r.out;
            e[static_cast<std::size_t>(i)] = at1(lw::parameter.energy, 1);
        }
        return lw::lanczos_edge(l1, l2, e[0], e[1], conduction);
    };
    EXPECT_NEAR(edge(1.2, 1.3, true), above, 1e-5);
    EXPECT_NEAR(edge(0.2, 0.3, false), below, 1e-5);
}

// A target inside the gap: the ten eigenvalues nearest it lie on both sides
// (the threefold valence top, the conduction minimum and the bands above
// it). The solver used to shift its correction equation by the pair of its
// first steps and so gathered only values above the gap at sigma = 0.7.
TEST_F(LacewrightHamiltonian, DavidsonFindsEveryCopyOfTheTenEigenvaluesNearestATargetInTheGap) {
    ASSERT_FALSE(build("xyz", "upper").stopped());
    std::vector<double> w = eigenvalues(dense(true), 320);
    // The distinct levels of the dense spectrum and their multiplicities.
    std::vector<std::pair<double, int>> levels;
    std::sort(w.begin(), w.end());
    for (const double e : w)
        if (levels.empty() || e - levels.back().first > 1e-6)
            levels.emplace_back(e, 1);
        else
            ++levels.back().second;
    const auto a = lw::parameter.a;
    const auto ab = lw::parameter.ab;
    for (const double sigma : {0.2, 0.4, 0.7}) {
        lw::parameter.a = a;
        lw::parameter.ab = ab;
        std::vector<double> found(10);
        const auto r = run_captured([&] {
            lw::tb_sparse_davidson();
            sq3::mod_precond_ilu_davidson::setup_david_precond_jac_c(cplx(sigma), 1);
            sq3::farray<cplx, 2> v({320, 10}, cplx{});
            int nconv = 0;
            sq3::mod_eigensolver_davidson::eigensolver_davidson(1, 320, 10, found, v, cplx(sigma), true,
                                                                nconv, 1000, 1e-6);
            // The vectors of a degenerate level span it: they are
            // orthonormal (they used to come out nearly parallel).
            double overlap = 0;
            for (int a = 1; a <= 10; ++a)
                for (int b = 1; b < a; ++b) {
                    cplx d = 0;
                    for (int i = 1; i <= 320; ++i)
                        d += std::conj(v(i, b)) * v(i, a);
                    overlap = std::max(overlap, std::abs(d));
                }
            EXPECT_LT(overlap, 1e-8) << sigma;
            sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
            EXPECT_EQ(nconv, 10) << sigma;
        });
        ASSERT_FALSE(r.stopped()) << r.out;
        // A residual of 1e-6 places each value within 1e-6 eV of a level.
        // Each level nearer the target than the farthest value found comes
        // with every copy; the farthest level may be cut (the last value
        // asked for can fall inside it), and none is found more often than
        // its multiplicity.
        std::vector<int> hits(levels.size(), 0);
        double farthest = 0.0;
        for (const double f : found) {
            std::size_t k = 0;
            for (std::size_t l = 1; l < levels.size(); ++l)
                if (std::fabs(levels[l].first - f) < std::fabs(levels[k].first - f)) k = l;
            EXPECT_NEAR(f, levels[k].first, 1e-6) << "sigma " << sigma;
            ++hits[k];
            farthest = std::max(farthest, std::fabs(f - sigma));
        }
        for (std::size_t k = 0; k < levels.size(); ++k) {
            const auto [level, copies] = levels[k];
            EXPECT_LE(hits[k], copies) << "sigma " << sigma << ", level " << level;
            if (std::fabs(level - sigma) < farthest - 1e-6) {
                EXPECT_EQ(hits[k], copies) << "sigma " << sigma << ", level " << level;
            }
        }
        const lw::edges e = lw::davidson_edges(found, sigma);
        EXPECT_NEAR(e.valence, valence_top, 1e-5) << sigma;
        EXPECT_NEAR(e.conduction, conduction_min, 1e-5) << sigma;
    }
}

// GaP with spin-orbit coupling, the sp3s* set of the built-in bulk model in
// two-centre form (Vss = 4 V(ss sigma), Vxx = 4/3 (V(pp sigma) + 2 V(pp pi)),
// Vxy = 4/3 (V(pp sigma) - V(pp pi)), V(s, p) = 4/sqrt(3) V(sp sigma)) and
// lambda = Delta/3 on each ion. The 2 x 2 x 2 supercell folds the 32 wave
// vectors (2 pi/a)(n1, n2, n3)/2 of the crystal onto its Gamma point, so its
// 640 eigenvalues are those of the bulk 20 x 20 matrix there: the valence
// top at Gamma, the conduction minimum at W = (2 pi/a)(1, 1/2, 0). The
// Lanczos search (complex values) finds both edges.
TEST_F(LacewrightHamiltonian, GaPWithSpinOrbitCouplingHasTheBulkBandsFoldedOntoGamma) {
    namespace tb = sq3::tightbinding;
    const tb::sp3s_parameters& g = tb::built_in_gap;
    const auto r = run_captured([&] {
        lacewright_gaas::matrix("xyz");
        lacewright_gaas::sp3s_star(dir);
        const auto ion = [](const char* name, double es, double ep, double ess, double delta) {
            lw::ion_orbit o = lacewright_gaas::sp3s_ion(name, es, ep, ess);
            o.so_energy = std::vector<double>{delta / 3.0};
            return o;
        };
        at1(lw::parameter.ion_data, 1).ion = {ion("Ga", at1(g, 3), at1(g, 4), at1(g, 6), at1(g, 16)),
                                              ion("P", at1(g, 1), at1(g, 2), at1(g, 5), at1(g, 15))};
        lw::pair_coupling& p = at1(at1(lw::parameter.pair_data, 1).pair, 1);
        p.ions = {"Ga", "P"};
        const double sp = std::sqrt(3.0) / 4.0;
        const double ppp = 0.25 * (at1(g, 8) - at1(g, 9));
        // sss, sps (s of Ga, p of P), pss, pps, ppp, s*ps, ps*s.
        p.energy = std::vector<double>{
            0.25 * at1(g, 7), sp * at1(g, 12), sp * at1(g, 11), 0.75 * at1(g, 9) + ppp, ppp,
            sp * at1(g, 14),  sp * at1(g, 13)};
        // The couplings are not scaled with distance: the GaAs cell serves.
        lacewright_gaas::cells({2, 2, 2});
        lacewright_gaas::hamiltonian_sizes(true);
        lw::parameter.sparse_format = "upper";
        lw::sparse_ham();
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_EQ(lw::parameter.n_ham, 640);
    std::vector<double> w = eigenvalues(dense(true), 640);
    std::vector<double> bulk;
    double gamma_top = 0.0, w_bottom = 0.0;
    for (int n1 = 0; n1 < 4; ++n1)
        for (int n2 = 0; n2 < 4; ++n2)
            for (int n3 = 0; n3 < 2; ++n3) { // n and n + (2, 2, 2) are the same point
                tb::hamiltonian20 h0{}, h{};
                tb::setup_sp3s_hamiltonian(g, M_PI * n1, M_PI * n2, M_PI * n3, 1.0, h0, h);
                const std::vector<double> e = eigenvalues(std::vector<cplx>(h.begin(), h.end()), 20);
                bulk.insert(bulk.end(), e.begin(), e.end());
                if (n1 == 0 && n2 == 0 && n3 == 0) gamma_top = at1(e, 8);
                if (n1 == 2 && n2 == 1 && n3 == 0) w_bottom = at1(e, 9);
            }
    std::sort(bulk.begin(), bulk.end());
    ASSERT_EQ(bulk.size(), w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        ASSERT_NEAR(w[i], bulk[i], 1e-9) << i;
    // Four valence bands of each spin in each of the 32 folded points.
    const double top = at1(w, 256), bottom = at1(w, 257);
    EXPECT_NEAR(top, gamma_top, 1e-9);
    EXPECT_NEAR(bottom, w_bottom, 1e-9);
    EXPECT_NEAR(top, -0.000001, 5e-7);
    EXPECT_NEAR(bottom, 2.427608, 5e-7);
    lw::parameter.tolerance = 1e-8;
    const auto edge = [&](double l1, double l2, bool conduction) {
        std::array<double, 2> e{};
        for (int i = 0; i < 2; ++i) {
            lw::parameter.lambda = i == 0 ? l1 : l2;
            const auto solve = run_captured([&] { lw::lanczos(4000, (dir / "result.dat").string()); });
            EXPECT_TRUE(lw::parameter.test) << solve.out;
            e[static_cast<std::size_t>(i)] = at1(lw::parameter.energy, 1);
        }
        return lw::lanczos_edge(l1, l2, e[0], e[1], conduction);
    };
    EXPECT_NEAR(edge(2.0, 2.1, true), bottom, 1e-6);
    EXPECT_NEAR(edge(0.2, 0.3, false), top, 1e-6);
}

TEST_F(LacewrightHamiltonian, DanglingBondsWithSpinOwnHydrogenOrbitalsOfTheirSpin) {
    const auto r = build("xy", "full", true);
    ASSERT_FALSE(r.stopped()) << r.out;
    const int n = lw::parameter.n_ham;
    ASSERT_EQ(lw::parameter.n_dg_bond, 32);
    ASSERT_EQ(n, 2 * (5 * 64 + 32));
    const std::vector<cplx> h = dense(false);
    const auto H = [&](int i, int j) {
        return h[static_cast<std::size_t>(j - 1) * n + static_cast<std::size_t>(i - 1)];
    };
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            ASSERT_NEAR(std::abs(H(i, j) - std::conj(H(j, i))), 0.0, 1e-12) << i << " " << j;
    // Walk the atoms' blocks: every hydrogen row holds e_h = 0 on its
    // diagonal (stored although zero) and couples only to its atom's
    // states of the same spin.
    int start = 0;
    int hydrogen_rows = 0;
    for (int c = 1; c <= 64; ++c) {
        const int ndg = at1(lw::parameter.n_dg, c);
        for (int s = 1; s <= 2; ++s)
            for (int m = 1; m <= ndg; ++m) {
                const int row = start + 10 + (s - 1) * ndg + m;
                ++hydrogen_rows;
                for (int j = 1; j <= n; ++j) {
                    const bool own = j > start + (s - 1) * 5 && j <= start + s * 5;
                    if (!own && j != row) {
                        EXPECT_EQ(H(row, j), cplx{}) << row << " " << j;
                    }
                }
            }
        start += 2 * (5 + ndg);
    }
    EXPECT_EQ(hydrogen_rows, 64);
    int diagonal_h = 0;
    int row = 0;
    for (const int e : lw::parameter.a) {
        if (e < 0)
            row = -e;
        else if (e == row && row > 10 && row <= 10 + 2 * at1(lw::parameter.n_dg, 1))
            ++diagonal_h;
    }
    EXPECT_EQ(diagonal_h, 2 * at1(lw::parameter.n_dg, 1));
    // Spin-orbit coupling splits the p-like valence top: the spin-orbit
    // energies enter between spin 1 and spin 2 of one atom (F) and within one spin (S).
    EXPECT_NE(H(2, 5 + 4), cplx{}); // px spin 1 - pz spin 2 of atom 1
    EXPECT_NE(H(3, 2), cplx{});     // py - px of one spin
}

TEST_F(LacewrightHamiltonian, ZeroFilterDependsOnFloatingDistancesAndUnknownStorageStops) {
    for (const bool fuzzy : {false, true}) {
        ASSERT_FALSE(build("xyz", "upper").stopped());
        const int plain = lw::parameter.n_value;
        // Ga s on-site energy 0.0005 eV: dropped by the absolute filter,
        // kept when only machine zeros are dropped.
        const auto again = run_captured([&] {
            at1(*at1(at1(lw::parameter.ion_data, 1).ion, 1).energy, 1) = 0.0005;
            lw::parameter.fuzzy = fuzzy;
            lw::parameter.accur = 1.0;
            lw::sparse_ham();
        });
        ASSERT_FALSE(again.stopped()) << again.out;
        EXPECT_EQ(lw::parameter.n_value, fuzzy ? plain : plain - 32) << fuzzy;
    }
    const auto r = build("xyz", "Upper");
    ASSERT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.out, "wrong type in list 'sparse format'")) << r.out;
}

TEST_F(LacewrightHamiltonian, SOrbitalClusterSolvesAgreeWithTheDenseMatrix) {
    // 2000 atoms with one s orbital each (the s energies and sss coupling of
    // the set), periodic in x and y, a hydrogen orbital on every dangling
    // bond of the two (001) faces.
    const auto built = run_captured([&] {
        lacewright_gaas::matrix("xy");
        lacewright_gaas::sp3s_star(dir);
        for (lw::ion_orbit& o : at1(lw::parameter.ion_data, 1).ion) {
            o.energy = std::vector<double>{at1(*o.energy, 1)};
            o.state = std::vector<lw::fixed_text<6>>{"s"};
            o.ind_ref = {1};
        }
        lw::pair_coupling& p = at1(at1(lw::parameter.pair_data, 1).pair, 1);
        p.coupling = std::vector<lw::fixed_text<5>>{"sss"};
        p.energy = std::vector<double>{-1.612825};
        p.dist = std::vector<double>{0.0};
        p.ind_ref = {1};
        lacewright_gaas::cells({5, 5, 10});
        lacewright_gaas::hamiltonian_sizes(false);
        lw::parameter.n_st.assign(static_cast<std::size_t>(lw::parameter.n_basis), 1);
        lw::parameter.n_ham = lw::parameter.n_basis + lw::parameter.n_dg_bond;
        lw::parameter.sparse_format = "upper";
        lw::sparse_ham();
    });
    ASSERT_FALSE(built.stopped()) << built.out;
    ASSERT_EQ(lw::parameter.n_basis, 2000);
    const int n = lw::parameter.n_ham;
    ASSERT_EQ(n, 2200);
    std::vector<double> w = eigenvalues(dense(true), n);
    // Lanczos: the eigenvalue nearest each of two guesses per edge.
    const auto nearest = [&](double guess) {
        double best = w.front();
        for (const double e : w)
            if (std::fabs(e - guess) < std::fabs(best - guess)) best = e;
        return best;
    };
    lw::parameter.tolerance = 1e-10;
    const auto edge = [&](double l1, double l2, bool conduction) {
        std::array<double, 2> e{};
        for (int i = 0; i < 2; ++i) {
            lw::parameter.lambda = i == 0 ? l1 : l2;
            run_captured([&] { lw::lanczos(4000, (dir / "result.dat").string()); });
            e[static_cast<std::size_t>(i)] = at1(lw::parameter.energy, 1);
        }
        return lw::lanczos_edge(l1, l2, e[0], e[1], conduction);
    };
    // The band gap of the s model lies between the two s bands.
    const double l_high = 0.5 * (es_ga + es_as);
    EXPECT_NEAR(edge(l_high + 0.05, l_high + 0.1, true), nearest(l_high + 0.1), 1e-9);
    EXPECT_NEAR(edge(l_high - 0.1, l_high - 0.05, false), nearest(l_high - 0.1), 1e-9);
    // Davidson: the ten eigenvalues nearest sigma.
    const auto a = lw::parameter.a;
    const auto ab = lw::parameter.ab;
    const double sigma = l_high;
    std::vector<double> found(10);
    const auto r = run_captured([&] {
        if (!sq3::sparse_matrix::sparsev.allocated()) sq3::sparse_matrix::allocatesparse(1, 1);
        lw::tb_sparse_davidson();
        sq3::mod_precond_ilu_davidson::setup_david_precond_jac_c(cplx(sigma), 1);
        sq3::farray<cplx, 2> v({n, 10}, cplx{});
        int nconv = 0;
        sq3::mod_eigensolver_davidson::eigensolver_davidson(1, n, 10, found, v, cplx(sigma), true, nconv,
                                                            1000, 1e-11);
        sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
        EXPECT_EQ(nconv, 10);
    });
    ASSERT_FALSE(r.stopped()) << r.out;
    std::sort(w.begin(), w.end(),
              [&](double p, double q) { return std::fabs(p - sigma) < std::fabs(q - sigma); });
    std::sort(found.begin(), found.end(),
              [&](double p, double q) { return std::fabs(p - sigma) < std::fabs(q - sigma); });
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(found[i], w[i], 1e-9) << i;
}

TEST(LacewrightStream, RecordsOfAHundredThousandEntries) {
    struct stream_case {
        int entries;
        std::vector<int> records;
    };
    for (const stream_case& c :
         {stream_case{250000, {100000, 100000, 50000}}, stream_case{100000, {100000}}, stream_case{7, {7}}}) {
        lw::sparse_stream<int> s;
        for (int i = 1; i <= c.entries; ++i)
            lw::store_ind(s, i);
        s.flush();
        EXPECT_EQ(s.record_sizes, c.records) << c.entries;
        ASSERT_EQ(static_cast<int>(s.records.size()), c.entries);
        EXPECT_EQ(s.records.back(), c.entries);
        EXPECT_EQ(s.total, c.entries);
    }
}

TEST(LacewrightTables, SpinOrbitBlocksAreHermitianAcrossSpinsAndHydrogenKeepsSLikeSlots) {
    lw::so_table S1, F1, S2, F2;
    lw::spin_sparse(1, {0.3, 0.1}, S1, F1);
    lw::spin_sparse(2, {0.3, 0.1}, S2, F2);
    for (std::size_t i = 0; i < 10; ++i)
        for (std::size_t j = 0; j < 10; ++j) {
            EXPECT_EQ(S1[i][j], std::conj(S1[j][i]));
            EXPECT_EQ(S2[i][j], std::conj(S1[i][j]));
            // The block (spin 2, spin 1) is the conjugate transpose of (spin 1, spin 2).
            EXPECT_EQ(F2[i][j], std::conj(F1[j][i]));
        }
    EXPECT_EQ(S1[2][1], cplx(0.0, 0.3));                       // (py, px)
    EXPECT_EQ(S1[5][8], cplx(0.0, 0.2));                       // (dxy, dx2y2)
    EXPECT_EQ(F1[1][3], cplx(-0.3, 0.0));                      // (px, pz)
    EXPECT_NEAR(F1[6][9].imag(), std::sqrt(3.0) * 0.1, 1e-15); // (dyz, dz2r2)
    lw::spin_sparse(3, {0.3, 0.1}, S1, F1);
    for (const auto& row : F1)
        for (const cplx v : row)
            EXPECT_EQ(v, cplx{});

    lw::sk_parameters p{};
    for (int s = 1; s <= 21; ++s)
        at1(p, s) = s;
    lw::hydrogen_coupling(p);
    for (int s = 1; s <= 21; ++s) {
        const bool kept = s == 1 || s == 2 || s == 3 || s == 7 || s == 8 || s == 11 || s == 12;
        EXPECT_EQ(at1(p, s), kept ? s : 0.0) << s;
    }
}

TEST(LacewrightBandEdges, DavidsonRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct edge_case {
        std::vector<double> eigenvalues;
        double sigma, valence, conduction;
    };
    for (const edge_case& c :
         {edge_case{{-1.0, 0.2, 0.9, 1.4}, 0.5, 0.2, 0.9},
          edge_case{{1.4, 0.9, nan, 0.2, -1.0}, 0.5, 0.2, 0.9}, edge_case{{-1.0, 0.2, 0.9}, 0.9, 0.2, 0.9},
          edge_case{{0.9, 1.4}, 0.5, 0.9, 0.9}, edge_case{{-1.0, 0.2}, 0.5, nan, nan}}) {
        const lw::edges e = lw::davidson_edges(c.eigenvalues, c.sigma);
        if (std::isnan(c.valence)) {
            EXPECT_TRUE(std::isnan(e.valence) && std::isnan(e.conduction));
        } else {
            EXPECT_DOUBLE_EQ(e.valence, c.valence);
            EXPECT_DOUBLE_EQ(e.conduction, c.conduction);
        }
    }
}

TEST(LacewrightBandEdges, LanczosRuleFromOneOrTwoGuesses) {
    lw::parameter.emach = std::ldexp(1.0, -52);
    struct edge_case {
        double l1, l2, e1, e2;
        bool conduction;
        double edge; // NaN: no side fits
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const edge_case& c :
         {edge_case{1.0, 1.0, 0.3, 0.0, true, 1.3}, edge_case{0.5, 0.5, 0.2, 0.0, false, 0.3},
          edge_case{1.0, 1.2, 0.1, 0.3, true, 0.9}, edge_case{1.0, 1.2, 0.5, 0.3, true, 1.5},
          edge_case{1.0, 1.2, 0.1, 0.1, true, nan}, edge_case{1.0, 1.2, nan, 0.3, false, nan}}) {
        const double e = lw::lanczos_edge(c.l1, c.l2, c.e1, c.e2, c.conduction);
        if (std::isnan(c.edge))
            EXPECT_TRUE(std::isnan(e)) << c.l1 << " " << c.e1 << " " << c.e2;
        else
            EXPECT_NEAR(e, c.edge, 1e-12);
    }
    sq3::run_state::reset_all();
}

// A chain of n s orbitals with on-site 0 (dropped by the filter, so no
// diagonal is stored) and hopping -1: eigenvalues -2 cos(j pi / (n + 1)).
void chain(int n, bool with_diagonal) {
    sq3::run_state::reset_all();
    lw::parameter.emach = std::ldexp(1.0, -52);
    lw::parameter.n_ham = n;
    for (int r = 1; r <= n; ++r) {
        lw::parameter.a.push_back(-r);
        if (with_diagonal) {
            lw::parameter.a.push_back(r);
            lw::parameter.ab.emplace_back(0.0, 0.0);
        }
        if (r < n) {
            lw::parameter.a.push_back(r + 1);
            lw::parameter.ab.emplace_back(-1.0, 0.0);
        }
    }
    lw::parameter.n_sparse = static_cast<int>(lw::parameter.a.size());
    lw::parameter.n_value = static_cast<int>(lw::parameter.ab.size());
}

TEST(LacewrightLanczos, ChecksEveryTwentiethStepAndFindsTheNearestEigenvalue) {
    const auto dir = test_support::fresh_dir("lacewright_lanczos");
    const std::string file = (dir / "result_con.dat").string();
    chain(50, false);
    lw::parameter.tolerance = 1e-8;
    lw::parameter.lambda = 0.5;
    at1(lw::parameter.energy, 1) = 7.0;
    // Fewer than 40 steps: no check, the energies stay, the file is empty.
    auto r = run_captured([&] { lw::lanczos(39, file); });
    EXPECT_FALSE(lw::parameter.test);
    EXPECT_EQ(at1(lw::parameter.energy, 1), 7.0);
    EXPECT_EQ(test_support::read_file(file), "");
    // The shift reaches every row although no diagonal element is stored.
    r = run_captured([&] { lw::lanczos(400, file); });
    double nearest = 1e9;
    for (int j = 1; j <= 50; ++j)
        nearest = std::min(nearest, std::fabs(-2.0 * std::cos(j * M_PI / 51.0) - 0.5));
    EXPECT_NEAR(at1(lw::parameter.energy, 1), nearest, 1e-9) << r.out;
    const auto lines = test_support::lines_of(test_support::read_file(file));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "   40");
    EXPECT_EQ(lines[1].substr(0, 5), "   60");
    // The progress line at step 100 when the solve gets there.
    if (lines.size() >= 4) {
        EXPECT_TRUE(contains(r.out, "  100")) << r.out;
    }
    // A diagonal stored as zero gives the same result.
    chain(50, true);
    lw::parameter.tolerance = 1e-8;
    lw::parameter.lambda = 0.5;
    r = run_captured([&] { lw::lanczos(400, file); });
    EXPECT_NEAR(at1(lw::parameter.energy, 1), nearest, 1e-9);
    test_support::remove_scratch_dir(dir);
    sq3::run_state::reset_all();
}

TEST(LacewrightLanczos, ExhaustedKrylovSpaceEndsTheRecurrence) {
    // Two orbitals: the Krylov space of the folded operator from the first
    // unit vector has dimension 1 ((H - 0)^2 = identity), so beta vanishes at step 1.
    const auto dir = test_support::fresh_dir("lacewright_lanczos_small");
    chain(2, false);
    lw::parameter.tolerance = 1e-8;
    lw::parameter.lambda = 0.0;
    const auto r = run_captured([&] { lw::lanczos(100, (dir / "r.dat").string()); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NEAR(at1(lw::parameter.energy, 1), 1.0, 1e-12);
    EXPECT_TRUE(std::isfinite(at1(lw::parameter.energy, 2)));
    test_support::remove_scratch_dir(dir);
    sq3::run_state::reset_all();
}

TEST(LacewrightLanczos, BiconjugateGradientSolvesTheStoredMatrix) {
    chain(30, false);
    std::vector<cplx> x(30, cplx{}), b(30, cplx{}), y(30);
    for (int i = 1; i <= 30; ++i)
        at1(b, i) = cplx(1.0 / i, 0.1 * i);
    double error = 0.0;
    int iterations = 0, status = 9;
    run_captured([&] { lw::zbicg(0.0, x, b, 200, 1e-12, error, iterations, status); });
    EXPECT_EQ(status, 0);
    lw::prod_z(y, x);
    for (int i = 1; i <= 30; ++i)
        EXPECT_NEAR(std::abs(at1(y, i) - at1(b, i)), 0.0, 1e-9) << i;
    sq3::run_state::reset_all();
}

// Three layers of one cell (counts 8 and 3): 60 elements, element i equal
// to i (imaginary part 1 for the first), so the density of layer l is the
// sum of i^2 over its 20 elements; layer 3 writes its cell as 1.5. A
// negative shift is written in full in the file names; a vector shorter
// than the layers stops before any file.
TEST(LacewrightLanczos, PlotWritesTheVectorAndTheLayerDensities) {
    const auto dir = test_support::fresh_dir("lacewright_plot");
    const auto old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::vector<cplx> v(60);
    for (int i = 1; i <= 60; ++i)
        at1(v, i) = cplx(i, i == 1 ? 1.0 : 0.0);
    lw::parameter.lambda = -0.3;
    const auto r = run_captured([&] { lw::plot(v, 8, 3); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(contains(r.out, "sub - plot           3           1")) << r.out;
    const auto vec = test_support::lines_of(test_support::read_file(dir / "vec_-300"));
    ASSERT_EQ(vec.size(), 61u);
    EXPECT_EQ(vec[0], "        -300           3           1");
    EXPECT_EQ(vec[1], "  1.0000000000000000  1.0000000000000000");
    const auto density = test_support::lines_of(test_support::read_file(dir / "plot_-300"));
    ASSERT_EQ(density.size(), 6u);
    const auto squares = [](int first, int last) {
        double s = 0.0;
        for (int i = first; i <= last; ++i)
            s += static_cast<double>(i) * i;
        return s;
    };
    const double expected[3] = {squares(1, 20) + 1.0, squares(21, 40), squares(41, 60)};
    for (int l = 0; l < 3; ++l) {
        std::istringstream in(density[static_cast<std::size_t>(2 * l)]);
        int layer = 0;
        double cell = 0.0, d = 0.0;
        in >> layer >> cell >> d;
        EXPECT_EQ(layer, l + 1);
        EXPECT_EQ(cell, l == 2 ? 1.5 : 1.0) << density[static_cast<std::size_t>(2 * l)];
        EXPECT_NEAR(d, expected[l], 1e-9) << l;
        EXPECT_EQ(density[static_cast<std::size_t>(2 * l + 1)], "");
    }
    lw::parameter.lambda = 1.55;
    const auto s = run_captured([&] { lw::plot(std::span<const cplx>(v).first(59), 8, 3); });
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(contains(s.out, "need")) << s.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "vec_1550"));
    std::filesystem::current_path(old_dir);
    test_support::remove_scratch_dir(dir);
    sq3::run_state::reset_all();
}

TEST(LacewrightDavidson, CopyIntoTheSparseStoreGivesTheChainEigenvalues) {
    chain(60, false);
    lw::parameter.sparse_format = "upper";
    const auto r = run_captured([&] {
        sq3::sparse_matrix::allocatesparse(1, 1);
        lw::tb_sparse_davidson();
        EXPECT_TRUE(lw::parameter.a.empty());
        sq3::mod_precond_ilu_davidson::setup_david_precond_jac_c(cplx(0.3), 1);
        std::vector<double> w(4);
        sq3::farray<cplx, 2> v({60, 4}, cplx{});
        int nconv = 0;
        sq3::mod_eigensolver_davidson::eigensolver_davidson(1, 60, 4, w, v, cplx(0.3), true, nconv, 1000,
                                                            1e-10);
        sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
        EXPECT_EQ(nconv, 4);
        std::vector<double> exact;
        for (int j = 1; j <= 60; ++j)
            exact.push_back(-2.0 * std::cos(j * M_PI / 61.0));
        std::sort(exact.begin(), exact.end(),
                  [](double p, double q) { return std::fabs(p - 0.3) < std::fabs(q - 0.3); });
        std::vector<double> found = w;
        std::sort(found.begin(), found.end(),
                  [](double p, double q) { return std::fabs(p - 0.3) < std::fabs(q - 0.3); });
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(found[static_cast<std::size_t>(i)], exact[static_cast<std::size_t>(i)], 1e-7) << i;
    });
    EXPECT_FALSE(r.stopped()) << r.out;
    sq3::run_state::reset_all();
}

} // namespace
