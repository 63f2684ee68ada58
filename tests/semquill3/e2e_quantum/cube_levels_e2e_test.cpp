// Runs the built program on the 6 nm GaAs cube of the exciton example
// (dot_exciton_3d.in: Al(0.3)Ga(0.7)As box, cells of 1 nm, 11^3 points in
// the quantum cluster, isotropic masses, so real wave functions) with the
// real ARPACK driver. The cube's symmetry makes its excited levels
// threefold; the Arnoldi iteration from one start vector holds one copy of
// each, and the driver used to return a level with a copy missing and the
// next level in its place (state 4 at 1.184469 eV with "schroedinger-1band-
// more-ev = 0"), with exit 0 and no word. A periodic well, whose levels
// are pairs, checks the word of the one-dimensional single-band solve.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The lowest electron and the highest hole levels of the same matrix by
// LAPACK's dense dsyev (the run's sparse matrix, scaled as the solver sees
// it, made dense), eV: 1, 3, 3, 1, 2, 1, 3, 3 copies.
const std::vector<double> electrons{
    0.904280838356, 1.058735788269, 1.058735788269, 1.058735788269, 1.184469446119, 1.184469446119,
    1.184469446119, 1.231334960955, 1.254939375494, 1.254939375494, 1.290161811266, 1.336291663501,
    1.336291663501, 1.336291663501, 1.351020830239, 1.351020830239, 1.351020830239, 1.426662774292};
const std::vector<double> holes{
    -0.855896211833, -0.905914286971, -0.905914286971, -0.905914286971, -0.952890582581, -0.952890582581,
    -0.952890582581, -0.967442381923, -0.973171136180, -0.973171136180, -0.995783817524, -1.006209254334,
    -1.006209254334, -1.006209254334, -1.013806316584, -1.013806316584, -1.013806316584, -1.029283935204};

class CubeLevels : public sq3_run_fixture {
  protected:
    CubeLevels() : sq3_run_fixture("e2e_cube_levels_") {}

    static std::string example() {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "dot_exciton_3d.in");
    }
    // The listings of the electron and the hole solve.
    static std::vector<std::vector<double>> listings(const std::string& out) {
        return test_support::eigenvalue_listings(out, " Eigenvalues (dir dir dir):");
    }
};

} // namespace

// More-ev 0 to 3 and counts 2 to 17, electrons and holes: the states asked
// for are the dense solver's within 1e-6 eV, and each solve whose count
// ends inside a level says so once, naming the count (every other solve
// says nothing). Without the completion 18 of the 128 listings miss a copy.
TEST_F(CubeLevels, RealArnoldiGivesEveryCopyAndWarnsWhereTheCountCutsALevel) {
    std::string base =
        test_support::replaced(example(), " coulomb-matrix-element = yes\n calculate-exciton      = yes\n",
                               " schroedinger-1band-ev-solv = arpack\n");
    for (int more = 0; more <= 3; ++more)
        for (int count = 2; count <= 17; ++count) {
            const std::string what =
                "more-ev " + std::to_string(more) + ", " + std::to_string(count) + " states";
            std::string text = test_support::replaced(base, " schroedinger-1band-ev-solv = arpack\n",
                                                      " schroedinger-1band-ev-solv = arpack\n"
                                                      " schroedinger-1band-more-ev = " +
                                                          std::to_string(more) + "\n");
            // The electron model, then the hole model.
            for (int model = 0; model < 2; ++model)
                text = test_support::replaced(text, "number-of-eigenvalues-per-band = 2\n",
                                              "number-of-eigenvalues-per-band = " + std::to_string(count) +
                                                  "\n");
            const auto r = run(text);
            ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
            const auto all = listings(r.out);
            ASSERT_EQ(all.size(), 2u) << what;
            std::size_t cut = 0;
            for (int carrier = 0; carrier < 2; ++carrier) {
                const std::vector<double>& want = carrier == 0 ? electrons : holes;
                ASSERT_EQ(all[carrier].size(), static_cast<std::size_t>(count + more)) << what;
                for (int k = 0; k < count; ++k)
                    EXPECT_NEAR(all[carrier][k], want[k], 1e-6)
                        << what << ", carrier " << carrier << ", state " << k + 1;
                if (std::abs(want[count] - want[count - 1]) < 1e-6) ++cut;
            }
            EXPECT_EQ(test_support::count_of(r.out, " Warning calculate_sg_eigenvalues: the " +
                                                        std::to_string(count) +
                                                        " states asked for cut the degenerate level at"),
                      cut)
                << what << "\n"
                << r.out;
            EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), cut) << what;
            EXPECT_FALSE(contains(r.out, "further copies of the degenerate levels failed")) << what;
        }
}

// The example as shipped: 2 states and 5 more of the default, so the solver
// lists 7 of each carrier, every copy of the three levels among them (it
// used to list the second threefold level twice and the next level after).
TEST_F(CubeLevels, ExcitonExampleListsEveryCopy) {
    const auto r = run(example());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto all = listings(r.out);
    ASSERT_GE(all.size(), 2u) << r.out;
    for (int carrier = 0; carrier < 2; ++carrier) {
        const std::vector<double>& want = carrier == 0 ? electrons : holes;
        ASSERT_EQ(all[carrier].size(), 7u) << r.out;
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_NEAR(all[carrier][k], want[k], 1e-6) << "carrier " << carrier << ", state " << k + 1;
    }
}

namespace {

// The one-dimensional well example (qw_gaas_algaas_1d.in) with no aluminium
// and periodic along x: a ring of 50 nm of GaAs, whose single-band electron
// levels above the lowest are pairs (the waves of wave vector k and -k),
// solved by the one-dimensional single-band solver.
class RingLevels : public sq3_run_fixture {
  protected:
    RingLevels() : sq3_run_fixture("e2e_ring_levels_") {}

    test_support::run_result run_with(int states, const std::string& solver = "lapack") {
        std::string text = read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "qw_gaas_algaas_1d.in");
        text = test_support::replaced(text, "xalloy = 0.3d0", "xalloy = 0d0");
        text = test_support::replaced(text, "boundary-condition-100         = Dirichlet",
                                      "boundary-condition-100         = Periodic");
        text = test_support::replaced(text, " zero-potential       = yes\n",
                                      " zero-potential       = yes\n schroedinger-1band-ev-solv = " + solver +
                                          "\n");
        return run(test_support::replaced(text, "number-of-eigenvalues-per-band = 3",
                                          "number-of-eigenvalues-per-band = " + std::to_string(states)));
    }
};

} // namespace

// The solve looks at the state after the last one kept: a count that ends
// inside a pair (2 or 4 states) is warned about once, naming the count, the
// level and the one copy kept, and a count that ends with a whole pair (3)
// is not, with each dense solver of the one-dimensional path (the index
// window ones compute one state more than the count for that). The states
// kept are the lowest of a solve asked for 5 (the ground state and two
// pairs) within 1e-6 eV. Before, no count was warned about; then LAPACK-DSYEVX
// and LAPACK-ZHEEVX, which computed exactly the count, still cut silently.
TEST_F(RingLevels, CountThatEndsInsideAPairIsWarnedOnce) {
    const auto whole = run_with(5);
    ASSERT_EQ(whole.status, 0) << whole.out;
    const auto reference = test_support::eigenvalue_listings(whole.out, " Eigenvalues (per):");
    ASSERT_EQ(reference.size(), 1u) << whole.out;
    const std::vector<double>& want = reference[0];
    ASSERT_EQ(want.size(), 5u) << whole.out;
    EXPECT_NEAR(want[1], want[2], 1e-9);
    EXPECT_NEAR(want[3], want[4], 1e-9);
    EXPECT_GT(want[1] - want[0], 1e-3);
    EXPECT_GT(want[3] - want[2], 1e-3);
    EXPECT_FALSE(contains(whole.out, "cut the degenerate level")) << whole.out;
    struct row {
        int states;
        std::string level; // the level cut as printed, to 6 digits; empty for none
    };
    for (const std::string solver : {"lapack", "LAPACK-DSYEVX", "LAPACK-ZHEEVX"})
        for (const row& c : {row{2, "6.31426"}, row{3, ""}, row{4, "6.58256"}}) {
            const std::string what = solver + ", " + std::to_string(c.states) + " states";
            const auto r = run_with(c.states, solver);
            ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
            const auto all = test_support::eigenvalue_listings(r.out, " Eigenvalues (per):");
            ASSERT_EQ(all.size(), 1u) << what << "\n" << r.out;
            ASSERT_EQ(all[0].size(), static_cast<std::size_t>(c.states)) << what << "\n" << r.out;
            for (std::size_t k = 0; k < all[0].size(); ++k)
                EXPECT_NEAR(all[0][k], want[k], 1e-6) << what << ", state " << k + 1;
            const bool cut = !c.level.empty();
            EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), cut ? 1u : 0u)
                << what << "\n"
                << r.out;
            if (cut) {
                EXPECT_TRUE(contains(r.out, " Warning sg_1D: the " + std::to_string(c.states) +
                                                " states asked for cut the degenerate level at  " + c.level))
                    << what << "\n"
                    << r.out;
                EXPECT_TRUE(contains(r.out, "E-01 eV (1 of its copies among them)")) << what;
            }
        }
}

// it_jam on the cube with box integration (complex states, 5000
// iterations), the dot that the 3D smoother over the unknowns six apart
// serves: its solves take that smoother and no other (no word of a second
// solve). Its values lie up to 1.6e-6 eV off and the holes' copies of the
// threefold levels 3.1e-6 eV apart, so the gap of its copies comes from the
// residuals of its states. 2 states cut the threefold level of each carrier
// (one warning per solve), 4 take it whole (none); the states are ARPACK's
// of the same matrix within 1e-5 eV. Before, neither carrier was warned
// about with 2 states.
TEST_F(CubeLevels, ItJamWarnsOncePerSolveWhoseCountCutsTheThreefoldLevel) {
    const std::string box = test_support::replaced(
        example(), " coulomb-matrix-element = yes\n calculate-exciton      = yes\n",
        " schroedinger-masses-anisotropic = box\n schroedinger-1band-iterations = 5000\n");
    const auto with = [&](const std::string& solver, int count) {
        std::string text = test_support::replaced(
            box, " zero-potential         = yes\n",
            " zero-potential         = yes\n schroedinger-1band-ev-solv = " + solver + "\n");
        for (int model = 0; model < 2; ++model)
            text = test_support::replaced(text, "number-of-eigenvalues-per-band = 2\n",
                                          "number-of-eigenvalues-per-band = " + std::to_string(count) + "\n");
        return run(text);
    };
    const auto reference = with("arpack", 4);
    ASSERT_EQ(reference.status, 0) << reference.out;
    const auto want = listings(reference.out);
    ASSERT_EQ(want.size(), 2u) << reference.out;
    for (const int count : {2, 4}) {
        const std::string what = std::to_string(count) + " states";
        const auto r = with("it_jam", count);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.out;
        const auto all = listings(r.out);
        ASSERT_EQ(all.size(), 2u) << what;
        for (int carrier = 0; carrier < 2; ++carrier) {
            ASSERT_EQ(all[carrier].size(), static_cast<std::size_t>(count)) << what;
            for (int k = 0; k < count; ++k)
                EXPECT_NEAR(all[carrier][k], want[carrier][k], 1e-5) << what << ", carrier " << carrier;
        }
        EXPECT_EQ(test_support::count_of(r.out,
                                         " Warning calculate_sg_eigenvalues: the 2 states asked for cut the "
                                         "degenerate level at"),
                  count == 2 ? 2u : 0u)
            << what << "\n"
            << r.out;
        EXPECT_EQ(test_support::count_of(r.out, "cut the degenerate level"), count == 2 ? 2u : 0u) << what;
        EXPECT_EQ(
            test_support::count_of(r.out, "taken again with the smoother over the neighbouring unknowns"), 0u)
            << what << "\n"
            << r.out;
    }
}
