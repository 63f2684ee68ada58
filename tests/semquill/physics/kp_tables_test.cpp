// The bulk k.p tables of the k.p operator: evaluated at wave vectors they give the textbook 6- and 8-band
// matrices of zincblende and wurtzite (both orderings), the energies at k = 0 and the conduction mass;
// their entry counts, parameter counts and symmetrization; their rotation into region axes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "operator_fixture.hpp"
#include "physics/kp_rotation.hpp"
#include "physics/kp_tables.hpp"
#include "physics/multi_band_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using namespace op_test;

namespace {

// A zincblende set with every parameter distinct (GaAs-like magnitudes, B nonzero) and a wurtzite one.
const ZincblendeSet ZB{-0.11, hbar2m0, -0.75, -0.19, -0.42, -0.31, 0.341, 1.41, -0.11, 1.05, 0.07};
// Twenty values, as many as an unstrained 8-band wurtzite table has parameters. Some expectations
// below rest on their relative size, so changing one can reorder levels that are compared by
// position.
const WurtziteSet WZ{-0.2,   hbar2m0, -0.23, -0.31, -0.12, -0.05, 0.09, -0.35, -0.22, 0.019,
                     0.0047, 0.0051,  3.1,   0.031, 0.029, 0.74,  0.71, 0.02,  0.03,  0.04};

// An operator on the smallest grid, its table set up.
struct TableOperator {
    Array<double> none;
    std::unique_ptr<MultiBandSolver> op;
    // The flag order differs between the two signatures: this constructor takes zincblende before
    // symmetrize, setupBulk takes symmetrize first. All are bool, so a swapped pair would compile
    // without a word and build another table.
    TableOperator(int nBand, bool zincblende, bool symmetrize, bool strained = false) {
        const int n[3] = {2, 1, 1}, bc[3] = {2, 2, 2};
        op = std::make_unique<MultiBandSolver>(1, n, bc, nBand);
        op->setupBulk(symmetrize, zincblende, strained);
    }
    // Returns a reference into the operator: a later rotateBulk on op shows through it, and it
    // must not outlive the TableOperator.
    Array<complex8>& table() { return op->bulkHam_; }
};

// k = 0 leaves just the constant terms, the second vector adds products of direction 1 alone, the
// third couples directions 2 and 3, and the last makes all mixed products nonzero, such as k1 k2 =
// 0.17 * 0.41 = 0.0697.
const double WAVE_VECTORS[][3] = {{0, 0, 0}, {0.3, 0, 0}, {0, -0.2, 0.5}, {0.17, 0.41, -0.29}};

// For a plain wave vector the k factors left and right of a coefficient are numbers and commute,
// so k1*C*k2 and k2*C*k1 contribute alike. Symmetrization just moves weight between such terms,
// which is why one expected matrix serves both values of the flag.
TEST(KpTables, BulkMatricesAreTheTextbookKpMatrices) {
    for (bool zincblende : {true, false})
        for (int nBand : {6, 8})
            for (bool symmetrize : {false, true}) {
                TableOperator t(nBand, zincblende, symmetrize);
                for (const auto& k : WAVE_VECTORS) {
                    const Matrix expected =
                        zincblende ? zincblendeKane(ZB, k, nBand) : wurtziteKane(WZ, k, nBand);
                    const Matrix H = bulkMatrix(t.table(), zincblende ? ZB.params() : WZ.params(), k);
                    EXPECT_LT(maxDifference(H, expected), 1e-13)
                        << zincblende << " " << nBand << " " << symmetrize << " k " << k[0] << " " << k[1];
                }
            }
}

// Levels are compared by position, so the expected lists must stand in ascending order, degenerate
// levels repeated.
TEST(KpTables, ZoneCentreLevelsAndConductionMass) {
    const double k0[3] = {0, 0, 0};
    TableOperator zb(8, true, false);
    const auto e = eigenvalues(bulkMatrix(zb.table(), ZB.params(), k0), 8);
    // Split-off pair, fourfold valence edge, conduction pair: with the values of ZB about -0.337,
    // 0.004 and 1.41.
    const double zbLevels[8] = {ZB.Ev - 2 * ZB.Delta / 3,
                                ZB.Ev - 2 * ZB.Delta / 3,
                                ZB.Ev + ZB.Delta / 3,
                                ZB.Ev + ZB.Delta / 3,
                                ZB.Ev + ZB.Delta / 3,
                                ZB.Ev + ZB.Delta / 3,
                                ZB.Ec,
                                ZB.Ec};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(e[std::size_t(i)], zbLevels[i], 1e-13) << i;
    // The lowest conduction band along [001]: E = Ec + (S + (P^2/3)(2/Eg + 1/(Eg + Delta))) k^2.
    const double Eg = ZB.Ec - ZB.Ev - ZB.Delta / 3;
    // The gap is measured from the valence edge Ev + Delta/3, here about 1.406, so the curvature
    // is near -0.11 + 0.3675 * (1.422 + 0.572) = 0.623.
    const double curvature = ZB.S + ZB.P * ZB.P / 3 * (2 / Eg + 1 / (Eg + ZB.Delta));
    const double kz[3] = {0, 0, 1e-3};
    const auto ek = eigenvalues(bulkMatrix(zb.table(), ZB.params(), kz), 8);
    // Dividing by 1e-6, the square of kz, turns the energy shift into a curvature. What remains of
    // order k^4 is far below the relative tolerance of 1e-5, while a much smaller kz would lose
    // the shift in rounding.
    EXPECT_NEAR((ek[6] - ZB.Ec) / 1e-6, curvature, 1e-5 * std::abs(curvature));

    // Wurtzite: Ev + D1 + D2 and Ev + (D1 - D2)/2 +- sqrt(((D1 - D2)/2)^2 + 2 D3^2), each twice.
    TableOperator wz(6, false, false);
    const auto w = eigenvalues(bulkMatrix(wz.table(), WZ.params(), k0), 6);
    const double half = (WZ.D1 - WZ.D2) / 2, root = std::sqrt(half * half + 2 * WZ.D3 * WZ.D3);
    // With D1 = 0.019, D2 = 0.0047 and D3 = 0.0051, half is 0.00715 and root about 0.01016, which
    // puts the pairs at -0.0030, 0.0173 and 0.0237 above Ev. Other splittings could need another
    // order of this list.
    const double wzLevels[6] = {WZ.Ev + half - root, WZ.Ev + half - root,   WZ.Ev + half + root,
                                WZ.Ev + half + root, WZ.Ev + WZ.D1 + WZ.D2, WZ.Ev + WZ.D1 + WZ.D2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(w[std::size_t(i)], wzLevels[i], 1e-14) << i;
}

TEST(KpTables, EntryCountsAndSixBandPart) {
    TableOperator eight(8, true, false), six(6, true, false);
    const Array<complex8>& T8 = eight.table();
    // An assertion rather than an expectation: the count below is meaningless for a table of
    // another shape. The factors are parameters, operator terms, and the two band indices.
    ASSERT_EQ(T8.size(), 11 * 16 * 8 * 8);
    int nonzero = 0;
    for (int n = 0; n < T8.size(); ++n)
        nonzero += T8[n] != 0.0;
    EXPECT_EQ(nonzero, 110);
    // The 6-band table is the valence part of the 8-band one, shifted by two bands.
    for (bool zincblende : {true, false}) {
        TableOperator a(8, zincblende, false), b(6, zincblende, false);
        ASSERT_EQ(b.table().extent(1), zincblende ? 7 : 12);
        int compared = 0;
        for (int j = 1; j <= 6; ++j)
            for (int i = 1; i <= 6; ++i)
                for (int t = 1; t <= 16; ++t)
                    for (int p = 1; p <= a.table().extent(1); ++p) {
                        // Bands 1 and 2 of the 8-band table are the conduction bands, so valence
                        // band i stands at i + 2.
                        const complex8 six8 = a.table()(p, t, i + 2, j + 2);
                        // Parameters past the end of the 6-band table, such as 8 to 11 in
                        // zincblende, are compared with 0: they must not enter the valence block
                        // of the larger table either.
                        const complex8 six6 = p <= b.table().extent(1) ? b.table()(p, t, i, j) : 0.0;
                        EXPECT_EQ(six8, six6) << zincblende << " " << p << " " << t << " " << i << " " << j;
                        // Counts the nonzero entries met, so that two tables of zeros cannot pass
                        // as equal.
                        compared += six8 != 0.0;
                    }
        EXPECT_EQ(compared, zincblende ? 78 : 94);
    }
}

// For 6 and 8 zincblende bands the count follows the highest parameter number in use, not the
// number of features: strain gives 21, a field 22 with or without strain, a gFactorGap of 0 with a
// field 23, the spurious measure 24. The 2-band case with strain and field stays at 10.
TEST(KpTables, ParameterCounts) {
    const struct {
        int nBand;
        bool zincblende, strained, field, spurious;
        double gFactorGap;
        int nParam;
    } cases[] = {
        {6, true, false, false, false, -1, 7},   {8, true, false, false, false, -1, 11},
        {6, false, false, false, false, -1, 12}, {8, false, false, false, false, -1, 20},
        {8, true, false, false, true, -1, 24},   {2, true, false, false, false, -1, 10},
        {2, false, true, true, true, 0, 24},     {2, true, true, true, false, 0, 10},
        {6, true, true, false, false, -1, 21},   {8, true, true, false, false, -1, 21},
        {6, false, true, false, false, -1, 32},  {8, false, true, true, false, -1, 33},
        {6, true, false, true, false, -1, 22},   {8, true, false, true, false, 0, 23},
        {8, true, true, true, false, -1, 22},    {8, true, false, true, true, 0, 24},
    };
    for (const auto& c : cases) {
        const int n[3] = {2, 1, 1}, bc[3] = {2, 2, 2};
        MultiBandSolver op(1, n, bc, c.nBand);
        // The measure, the gap and the field go in before setupBulk, which sizes the table by
        // them; set afterwards they would leave it too short.
        op.spuriousMeasure_ = c.spurious;
        op.gFactorGap_ = c.gFactorGap;
        if (c.field) {
            const double B[3] = {0, 0, 1};
            op.setMagneticField(B);
        }
        op.setupBulk(false, c.zincblende, c.strained);
        EXPECT_EQ(op.nMatParam, c.nParam)
            << c.nBand << " " << c.zincblende << " " << c.strained << " " << c.field;
        EXPECT_EQ(op.bulkHam_.extent(1), c.nParam);
        // With two bands the request for strain is dropped, and strained_ must say so.
        EXPECT_EQ(op.strained_, c.strained && c.nBand != 2);
    }
    // A strained 6-band zincblende table has no entry for the conduction-band strain parameter 21.
    TableOperator strained(6, true, false, true);
    // The parameter index runs fastest and has 21 values, so offset 20 + 21 * n is parameter 21 of
    // the n-th combination of term and bands; n = 1 gives 41, the second term of the first band
    // pair. There are 16 terms times 36 band pairs.
    for (int n = 0; n < 16 * 36; ++n)
        EXPECT_EQ(strained.table()[20 + 21 * n], 0.0);

    const auto r = test_support::run_stopping([] { TableOperator(3, true, false); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text, "\nsetupBulk(): number of bands not implemented!\n");
}

// Entries are compared exactly, as symmetrization halves and moves coefficients that binary
// numbers hold without rounding.
TEST(KpTables, Symmetrization) {
    TableOperator wz(8, false, true), zb(8, true, true), plain(8, true, false);
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 8; ++i)
            for (int t = 1; t <= 16; ++t) {
                if (i != j) {
                    EXPECT_EQ(wz.table()(kp::M1, t, i, j), 0.0) << t << " " << i << " " << j;
                    EXPECT_EQ(wz.table()(kp::M2, t, i, j), 0.0) << t << " " << i << " " << j;
                }
                // Term 1 has no k and terms 2, 5 and 10 have the same k on both sides, so there is
                // no mirrored partner to share weight with and these entries must stay as they
                // were.
                if (t == 1 || t == 2 || t == 5 || t == 10) {
                    for (int p : {kp::Ev, kp::m0, kp::L, kp::M})
                        EXPECT_EQ(zb.table()(p, t, i, j), plain.table()(p, t, i, j));
                }
            }
    // S up - X up: P takes i/2 in both first-order terms of direction 1; the wurtzite Kane terms stay
    // one-sided; the X-Y element becomes (N+ + N-)/2 (kx ky + ky kx).
    EXPECT_EQ(zb.table()(kp::P, 3, 1, 3), complex8(0, 0.5));
    EXPECT_EQ(zb.table()(kp::P, 4, 1, 3), complex8(0, 0.5));
    // Band 5 is Z up, and terms 15 and 16 are k3*C and C*k3: the whole factor i stays on the left
    // one.
    EXPECT_EQ(wz.table()(kp::P1, 15, 1, 5), complex8(0, 1));
    EXPECT_EQ(wz.table()(kp::P1, 16, 1, 5), 0.0);
    for (int p : {kp::NP, kp::NM})
        for (int t : {6, 7})
            EXPECT_EQ(zb.table()(p, t, 3, 4), 0.5);
}

// ---- rotation ----

void rotationAboutZ(double degrees, double R[3][3]) {
    const double a = degrees * std::numbers::pi / 180;
    // The turned axes in the coordinates of the old ones, counterclockwise about z: at 30 degrees
    // x becomes (0.866, 0.5, 0).
    const double x[3] = {std::cos(a), std::sin(a), 0}, y[3] = {-std::sin(a), std::cos(a), 0},
                 z[3] = {0, 0, 1};
    axesToRotation(x, y, z, R);
}

TEST(KpRotation, IdentityAndThirtyDegrees) {
    const double I3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (bool zincblende : {true, false}) {
        // Both tables are strained, so the strain entries also go through the rotation.
        TableOperator a(8, zincblende, false, true), b(8, zincblende, false, true);
        b.op->rotateBulk(I3);
        for (int n = 0; n < a.table().size(); ++n)
            ASSERT_EQ(a.table()[n], b.table()[n]) << n;
    }
    TableOperator t(6, true, false);
    double R[3][3];
    rotationAboutZ(30, R);
    t.op->rotateBulk(R);
    // Turned orbitals but an unturned spin basis: X up - Z down becomes c/3 - i s/3, about 0.289 -
    // 0.167i, and would be 1/3 at 0 degrees. X up - Y up keeps -i/3, because c^2 + s^2 = 1.
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    // Bands of 6: X up 1, Y up 2, Z up 3, X down 4, Y down 5, Z down 6.
    EXPECT_LT(std::abs(t.table()(kp::Delta, 1, 1, 6) - complex8(c, -s) / 3.0), 1e-15);
    EXPECT_LT(std::abs(t.table()(kp::Delta, 1, 1, 2) - complex8(0, -1.0 / 3)), 1e-15);
}

TEST(KpRotation, FreeElectronTermStaysAndLSpreads) {
    double R[3][3];
    // Orthogonal axes of length 3, not normalized. The free-electron term keeps its 1 only if
    // axesToRotation scales them to unit length.
    const double x[3] = {1, 2, 2}, y[3] = {2, 1, -2}, z[3] = {2, -2, 1};
    axesToRotation(x, y, z, R);
    TableOperator t(6, true, false);
    t.op->rotateBulk(R);
    int second = 0;
    for (int j = 1; j <= 6; ++j)
        for (int i = 1; i <= 6; ++i)
            for (int term = 2; term <= 16; ++term) {
                // Terms 2, 5 and 10 are k1*C*k1, k2*C*k2 and k3*C*k3. Their sum is the square of
                // k, which no rotation changes, so m0 may gain no mixed term.
                const bool diagonalTerm = term == 2 || term == 5 || term == 10;
                const bool firstOrder = term == 3 || term == 4 || term == 8 || term == 9 || term >= 15;
                EXPECT_NEAR(std::abs(t.table()(kp::m0, term, i, j) - (diagonalTerm && i == j ? 1.0 : 0.0)), 0,
                            1e-15);
                // Integer division tells the spin blocks apart: bands 1 to 3 give 0, bands 4 to 6
                // give 1. The rotation has entries of 1/3 and 2/3 in size, so L entries are
                // multiples of 1/81, about 0.012, and 1e-3 parts them from rounding.
                if (!firstOrder && (i - 1) / 3 == (j - 1) / 3)
                    second += std::abs(t.table()(kp::L, term, i, j)) > 1e-3;
            }
    // Nine second-order terms on each of the nine orbital pairs of both spin blocks.
    EXPECT_EQ(second, 2 * 9 * 9);
}

TEST(KpRotation, RegionWaveVectorGivesCrystalSpectrum) {
    const Rotations r;
    // Pointers into r, which therefore has to live as long as the loop.
    const double(*rotations[2])[3] = {r.R110, r.R111};
    for (const auto R : rotations)
        for (bool zincblende : {true, false}) {
            TableOperator crystal(8, zincblende, false, true), region(8, zincblende, false, true);
            region.op->rotateBulk(R);
            std::vector<double> params = zincblende ? ZB.params() : WZ.params();
            // Strain parameters too: their entries turn with the orbitals.
            for (int p = int(params.size()) + 1; p <= crystal.table().extent(1); ++p)
                params.push_back(0.01 * p);
            for (const auto& k : WAVE_VECTORS) {
                double kc[3];
                // The columns of R are the region axes in crystal coordinates, so R times the
                // region vector k is the same vector seen from the crystal. The loop index hides
                // the Rotations object r here.
                for (int r = 0; r < 3; ++r)
                    kc[r] = R[r][0] * k[0] + R[r][1] * k[1] + R[r][2] * k[2];
                // The two matrices are written in different orbital bases and need not agree entry
                // by entry; their eigenvalues must.
                const auto e1 = eigenvalues(bulkMatrix(region.table(), params, k), 8);
                const auto e2 = eigenvalues(bulkMatrix(crystal.table(), params, kc), 8);
                for (int i = 0; i < 8; ++i)
                    EXPECT_NEAR(e1[std::size_t(i)], e2[std::size_t(i)], 1e-12) << zincblende << " " << i;
            }
        }
}

// The first refusal concerns a table that setupBulk does build, for two bands; the second an
// 8-band operator on which setupBulk has not run.
TEST(KpRotation, Refusals) {
    const double I3[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const auto twoBand =
        test_support::run_stopping([&] { TableOperator(2, true, false).op->rotateBulk(I3); });
    EXPECT_EQ(twoBand.text, "\nrotateBulk(): number of bands not implemented!\n");
    const auto empty = test_support::run_stopping([&] {
        const int n[3] = {2, 1, 1}, bc[3] = {2, 2, 2};
        MultiBandSolver(1, n, bc, 8).rotateBulk(I3);
    });
    EXPECT_EQ(empty.text,
              "\nrotateBulk(): bulk Hamiltonian not defined, probably setupBulk() has to be called first!\n");
    // Each row breaks one rule and keeps those tested before it: three dimensions, then two
    // dimensions with 15 instead of 16 terms, then four dimensions with a band index that starts
    // at 0.
    const struct {
        int dims, termUpper, bandLower;
        const char* text;
    } cases[] = {{3, 16, 1, "\nrotateOperators(): incorrect array dimension\n"},
                 {2, 15, 1, "\nrotateOperators(): incorrect array ranges\n"},
                 {4, 16, 0, "\nrotateOperators(): incorrect array bases\n"}};
    for (const auto& c : cases) {
        Array<complex8> table;
        if (c.dims == 2) table.allocate(1, 3, 1, c.termUpper);
        if (c.dims == 3) table.allocate(1, 3, 1, c.termUpper, 1, 2);
        if (c.dims == 4) table.allocate(1, 3, 1, c.termUpper, c.bandLower, 2, 1, 2);
        const auto r = test_support::run_stopping([&] { rotateOperators(table, I3); });
        EXPECT_EQ(r.text, c.text);
        table.undefine();
    }
}

} // namespace
