// The k.p material grid and the assembled k.p operator: the rescaling of the 8-band zincblende parameters
// (GaAs of the shipped database at 4 K), strain and Zeeman terms, the bulk block of the assembled operator of
// a homogeneous periodic region against the k.p matrix at the crystal wave vector, and the hermiticity of the
// heterostructure operator with its one-sided couplings and magnetic phases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../database/database_fixture.hpp"
#include "database/material_db.hpp"
#include "operator_fixture.hpp"
#include "physics/kp_tables.hpp"
#include "physics/multi_band_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using namespace op_test;

namespace {

// The static keeps one database for the whole run, opened on the first call and shared by the
// tests after that. A test that captures output should load its material beforehand, as this first
// call may read files.
const sq_test::LoadedDatabase& shipped() {
    static const auto database = sq_test::openDatabase(sq_test::installFolder + "/syntax/zincblende.in");
    return database;
}

// One material at composition x as MultiBandQuantumSolver hands it to the operator: the average valence
// edge, the Gamma edge, the k.p list with the second-order entries times hbar^2 / 2 m0, the splittings and
// the deformation potentials.
struct KpMaterial {
    double Ev = 0, Ec = 0;
    // Zero-based: the tests use entry 0 as L, 2 as M, 5 and 6 as the two parts of N, 7 as S and 9
    // as P. The operator's own parameters count from 1 and can stand in another order.
    std::array<double, 14> list{};
    std::array<double, 3> split{};
    std::array<double, 2> cb{};
    std::array<double, 7> vb{};
};

KpMaterial material(const std::string& name, double T, double x = 0) {
    const MaterialDb& m = shipped().material(name);
    KpMaterial k;
    k.split = m.valenceBandSplittings(x, 0, 0);
    // Band offset 8 is the upper valence edge, and the average edge lies a third of split[1] below
    // it: with 0.341 eV for GaAs, 0.1137 eV lower. A gap computed from Ev therefore has to
    // subtract that third again.
    k.Ev = m.bandOffset(8, T, x, 0, 0) - k.split[1] / 3;
    k.Ec = m.bandOffset(1, T, x, 0, 0);
    k.list = m.kp8Parameters(x, 0, 0);
    // Entries 9 and 10 belong to first-order terms and keep the database's units. Scaling P at
    // entry 9 as well would break P * P / hbar2m0 = 28.8 eV for GaAs.
    for (std::size_t i = 0; i < 14; ++i)
        if (i != 9 && i != 10) k.list[i] *= hbar2m0;
    k.cb = m.deformationPotentialsCb(1, x, 0, 0);
    k.vb = m.deformationPotentialsVb(x, 0, 0);
    return k;
}

// A k.p operator on a uniform grid, its table set up (and rotated), its parameter grid allocated.
struct KpRegion {
    Array<double> coords;
    std::unique_ptr<MultiBandSolver> op;
    int n[3];

    // The kinds in bc are 1 for Dirichlet, 2 for Neumann, 3 for periodic and 4 for CBR boundaries.
    // Unused directions get one point and kind 2.
    KpRegion(int nDim, const int n_[3], const int bc[3], int nBand, double h = 0.5) {
        for (int d = 0; d < 3; ++d)
            n[d] = n_[d];
        const double spacing[3] = {h, h, h};
        uniformGrid(coords, nDim, n, spacing, bc);
        op = std::make_unique<MultiBandSolver>(nDim, n, bc, nBand);
    }
    // The operator is destroyed while the coordinates it was assembled with still exist; only then
    // is the array released, which needs the explicit call.
    ~KpRegion() {
        op.reset();
        coords.undefine();
    }
    // The order is fixed: the bulk table is set up, then rotated, then the parameter grid is
    // allocated to fit it. Switches and the magnetic field go onto op before this call, because a
    // field lengthens the parameter list, and strained must be true if setStrain is to follow.
    void setup(bool zincblende, bool strained = false, const double (*R)[3] = nullptr) {
        op->setupBulk(false, zincblende, strained);
        if (R) op->rotateBulk(R);
        op->allocParamGrid();
    }
    template <class F> void forCells(F&& f) { op_test::forCells(*op, f); }
    void fill(const KpMaterial& m) {
        forCells([&](int x, int y, int z) { setCell(m, x, y, z); });
    }
    void setCell(const KpMaterial& m, int x, int y, int z) {
        op->setMatGrid(op->paramGrid, m.Ev, m.Ec, hbar2m0, m.list, m.split, x, y, z);
    }
    // Parameter p lands at index p - 1, which is why the tests read v[kp::S - 1]. It has to be
    // called before assemble, which releases the grids.
    std::vector<double> cell(int x, int y, int z) const {
        std::vector<double> v;
        for (int p = 1; p <= op->nMatParam; ++p)
            v.push_back(op->paramGrid(p, x, y, z));
        return v;
    }
    void assemble(const double k[3]) {
        op->discretizeHamilton(coords, op->paramGrid, k);
        op->releaseMaterialGrids();
    }
};

// Four points along x and one in each other direction are enough for tests that look at a single
// cell and never assemble.
const int LINE[3] = {4, 1, 1}, NEUMANN[3] = {2, 2, 2};

// The conduction-band curvature at k = 0 in second order, with the valence bands folded in. For
// GaAs in units of hbar^2 / 2 m0: -2.88 + 28.8 / 3 * (2 / 1.518958 + 1 / 1.859958) = 14.92, so the
// effective mass is 1 / 14.92 = 0.067.
double conductionCoefficient(double S, double P, double Eg, double Delta) {
    return S + P * P / 3 * (2 / Eg + 1 / (Eg + Delta));
}

// Rescaling moves S to a chosen value and adjusts P so that the conduction-band curvature stays
// the same; L and one part of N absorb the change of P^2. Each row checks both the new values and
// these invariants.
TEST(KpMaterialGrid, RescalingOfGaAs) {
    const KpMaterial gaas = material("GaAs", 4);
    // Ev is the average valence edge, so the upper edge sits Delta / 3 above it and the gap is
    // measured from there.
    const double Delta = gaas.split[1], Eg = gaas.Ec - gaas.Ev - Delta / 3;
    const double L = gaas.list[0], M = gaas.list[2], NP = gaas.list[5], NM = gaas.list[6];
    const double S = gaas.list[7], P = gaas.list[9];
    ASSERT_NEAR(Eg, 1.518958, 1e-6);
    ASSERT_NEAR(Delta, 0.341, 1e-12);
    ASSERT_NEAR(P * P / hbar2m0, 28.8, 1e-10);
    ASSERT_NEAR(S / hbar2m0, -2.88, 1e-12);
    const double coefficient = conductionCoefficient(S, P, Eg, Delta);
    EXPECT_NEAR(coefficient / hbar2m0, 14.92165, 1e-5);
    EXPECT_NEAR(hbar2m0 / coefficient, 0.067017, 1e-6);

    // With S' = 1 the default row needs E_P' = (14.92165 - 1) / 0.618113 = 22.5228 eV, where
    // 0.618113 is the bracket of conductionCoefficient divided by 3. An offset of -1 gives S' = 0.
    // The last row keeps the list although rescale is on, since the spurious measure takes
    // precedence.
    const struct {
        const char* name;
        bool rescale, spurious;
        double sOffset, newS, newEP;
    } cases[] = {
        {"default", true, false, 0, hbar2m0, 22.5228},
        {"all into P", true, false, -1, 0, 0},
        {"list kept", false, false, 0, S, 28.8},
        {"spurious measure", true, true, 0, S, 28.8},
    };
    for (const auto& c : cases) {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.op->rescaleS_ = c.rescale;
        r.op->spuriousMeasure_ = c.spurious;
        r.op->sOffset_ = c.sOffset;
        r.setup(true);
        r.setCell(gaas, 2, 1, 1);
        const auto v = r.cell(2, 1, 1);
        const double Sn = v[kp::S - 1], Pn = v[kp::P - 1];
        EXPECT_NEAR(Sn, c.newS, 1e-15) << c.name;
        // A newEP of 0 marks a row without a reference number; the curvature check below still
        // fixes its P.
        if (c.newEP > 0) {
            EXPECT_NEAR(Pn * Pn / hbar2m0, c.newEP, 5e-5) << c.name;
        }
        EXPECT_NEAR(conductionCoefficient(Sn, Pn, Eg, Delta), coefficient, 1e-12 * coefficient) << c.name;
        // The valence bands see the conduction band through -P^2 / Eg, so L - P^2 / Eg has to stay
        // constant. In the default row E_P drops by 6.277 eV and L by 6.277 / 1.519 = 4.13 in
        // units of hbar^2 / 2 m0. M and the other part of N do not carry this term and must be
        // unchanged to the last bit.
        const double shift = (Pn * Pn - P * P) / Eg;
        EXPECT_NEAR(v[kp::L - 1], L + shift, 1e-15) << c.name;
        EXPECT_NEAR(v[kp::NP - 1], NP + shift, 1e-15) << c.name;
        EXPECT_EQ(v[kp::M - 1], M) << c.name;
        EXPECT_EQ(v[kp::NM - 1], NM) << c.name;
        // GaAs with S = -2.88 has a negative spurious measure K: stored as 0.
        if (c.spurious) {
            EXPECT_EQ(v[kp::Spurious - 1], 0.0);
        }
    }
}

// The spurious measure K = max over [100], [110], [111] of the conduction-valence product of a set.
double spuriousMeasure(const std::array<double, 14>& l) {
    const double c = hbar2m0, L = l[0], M = l[2], N = l[5] + l[6], S = l[7];
    // The maximum is positive as soon as one direction has S and its valence sum of equal sign, so
    // a set counts as stable only if all three products are zero or negative.
    return std::max({(L + c) * S, (L + M + N + 2 * c) * S / 4, (L + 2 * M + 2 * N + 3 * c) * S / 9});
}

// Both sets share S = 0.5 and differ in the valence entries, so the sign of K alone separates
// them. The rows cover K deciding by itself, forced rescaling of a stable set, and the spurious
// switch, which wins over forcing.
TEST(KpMaterialGrid, SpuriousMeasureAndForcedRescaling) {
    KpMaterial unstable = material("GaAs", 4), stable = unstable;
    unstable.list[7] = 0.5 * hbar2m0;
    stable.list[7] = 0.5 * hbar2m0;
    // In units of hbar^2 / 2 m0 these entries are L = -10, M = -5 and N = -2, so the three
    // products are -9 * 0.5 = -4.5, -15 * 0.5 / 4 = -1.875 and -21 * 0.5 / 9 = -1.17. The largest
    // is still negative.
    stable.list[0] = -10 * hbar2m0;
    stable.list[2] = -5 * hbar2m0;
    stable.list[5] = stable.list[6] = -hbar2m0;
    const double K = spuriousMeasure(unstable.list);
    ASSERT_GT(K, 0);
    ASSERT_LE(spuriousMeasure(stable.list), 0);
    const struct {
        const KpMaterial* m;
        bool forced, spurious, rescaled;
        double measure;
    } cases[] = {
        {&unstable, true, true, false, std::sqrt(K)},
        {&unstable, false, false, true, 0},
        {&stable, false, false, false, 0},
        {&stable, true, false, true, 0},
    };
    for (const auto& c : cases) {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.op->forceRescale_ = c.forced;
        r.op->spuriousMeasure_ = c.spurious;
        r.setup(true);
        r.setCell(*c.m, 1, 1, 1);
        const auto v = r.cell(1, 1, 1);
        // An untouched set has to come back bit for bit, hence exact comparison; P changes exactly
        // when S does. The stored measure is the square root of K, not K.
        EXPECT_EQ(v[kp::S - 1], c.rescaled ? hbar2m0 : c.m->list[7]) << c.forced << c.spurious;
        EXPECT_EQ(v[kp::P - 1] == c.m->list[9], !c.rescaled);
        if (c.spurious) {
            EXPECT_NEAR(v[kp::Spurious - 1], c.measure, 1e-15);
        }
    }
}

TEST(KpMaterialGrid, NegativeRescaledKaneParameterStops) {
    KpRegion r(1, LINE, NEUMANN, 8);
    r.op->sOffset_ = 20; // S' = 21 hbar^2/2m0, above the whole conduction-band coefficient
    r.setup(true);
    // The database is opened outside the capture: its reader captures the output of its own.
    const KpMaterial gaas = material("GaAs", 4);
    const auto stop = test_support::run_stopping([&] { r.setCell(gaas, 2, 1, 1); });
    ASSERT_TRUE(stop.stopped);
    // The curvature 14.92 minus 21 leaves -6.08, and divided by 0.618 this gives P'^2 of about
    // -9.8 in units of hbar^2 / 2 m0. No real P exists, so the expected text ends in the minus
    // sign.
    EXPECT_NE(stop.text.find("MultiBandSolver::setMatGrid(): rescaled P'^2 = -"), std::string::npos)
        << stop.text;
    EXPECT_NE(stop.text.find("in cell (2, 1, 1)"), std::string::npos) << stop.text;
}

TEST(KpMaterialGrid, PlacementWithoutRescaling) {
    const double B[3] = {0, 0, 4};
    // Six bands: parameters 1..7 and, with a field, the Zeeman parameter 22 only.
    for (bool field : {false, true}) {
        KpRegion r(1, LINE, NEUMANN, 6);
        // The field must be known before setup allocates the grid: it raises the parameter count
        // from 7 to 22. Parameters 8 to 21 then exist but stay zero for six bands, and 22 holds
        // muB B / 2.
        if (field) r.op->setMagneticField(B);
        r.setup(true);
        r.setCell(material("GaAs", 4), 1, 1, 1);
        const auto v = r.cell(1, 1, 1);
        ASSERT_EQ(int(v.size()), field ? 22 : 7);
        for (int p = 8; p <= int(v.size()); ++p)
            EXPECT_EQ(v[std::size_t(p - 1)], p == 22 ? Units::muB * 4 * Units::T / 2 : 0.0) << p;
    }
    // Wurtzite cells are never rescaled: the list stands in parameters 3..9 and 14..20.
    KpRegion w(1, LINE, NEUMANN, 8);
    w.setup(false);
    KpMaterial m;
    // Fourteen different values make a swapped or shifted entry visible.
    for (std::size_t i = 0; i < 14; ++i)
        m.list[i] = 0.1 * double(i + 1);
    m.split = {0.019, 0.0047, 0.0051};
    m.Ev = -0.2;
    m.Ec = 3.2;
    w.setCell(m, 2, 1, 1);
    const auto v = w.cell(2, 1, 1);
    // Index 2 + i is parameter 3 + i and index 13 + i is parameter 14 + i; for i = 6 these are
    // parameters 9 and 20, holding list entries 6 and 13.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(v[std::size_t(2 + i)], m.list[std::size_t(i)]);
        EXPECT_EQ(v[std::size_t(13 + i)], m.list[std::size_t(7 + i)]);
    }
    EXPECT_EQ(v[12], 3.2);
    const auto twoBand = test_support::run_stopping([&] {
        KpRegion r(1, LINE, NEUMANN, 2);
        r.setup(true);
        r.setCell(m, 1, 1, 1);
    });
    EXPECT_EQ(twoBand.text, "\nsetMatGrid(): this function is implemented for 6band and 8band, only\n");
}

// ---- strain ----

TEST(KpStrain, HydrostaticGapAndDegenerateQuartet) {
    KpMaterial gaas = material("GaAs", 4);
    // Valence deformation potentials in the sign of the Hamiltonian: a_v = +1.16, b = -2, d = -4.8 eV.
    const double av = 1.16, b = -2, d = -4.8;
    // Entries 0, 2 and 5 are the l, m and n of the strain Hamiltonian: 1.16 - 4 = -2.84, 1.16 + 2
    // = 3.16 and sqrt(3) * -4.8 = -8.31 eV.
    gaas.vb = {av + 2 * b, 0, av - b, 0, 0, std::sqrt(3.0) * d, 0};
    ASSERT_EQ(gaas.cb[0], -7.17);
    const double k0[3] = {0, 0, 0};
    std::vector<double> levels[2];
    for (int strained = 0; strained < 2; ++strained) {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.setup(true, true);
        r.setCell(gaas, 1, 1, 1);
        Matrix3 e{};
        // Equal compression on all axes has the trace -0.03. The unstrained pass also runs with
        // the strain flag set, so the two passes differ in the tensor alone.
        e(0, 0) = e(1, 1) = e(2, 2) = strained ? -0.01 : 0;
        r.op->setStrain(gaas.cb, gaas.vb, e, 1, 1, 1);
        levels[strained] = eigenvalues(bulkMatrix(r.op->bulkHam_, r.cell(1, 1, 1), k0), 8);
    }
    // At k = 0 the sorted levels are the split-off pair 0 and 1, the quartet 2 to 5 and the
    // conduction pair 6 and 7. Compression raises the conduction band by -7.17 * -0.03 = 0.2151 eV
    // and lowers the valence band by 1.16 * 0.03 = 0.0348 eV, so the gap opens by 0.2499 eV.
    const double gap0 = levels[0][6] - levels[0][5], gap1 = levels[1][6] - levels[1][5];
    EXPECT_NEAR(gap1 - gap0, 0.24990, 1e-9);
    EXPECT_NEAR(levels[1][2], levels[1][5], 1e-13);
    EXPECT_NEAR(levels[1][5] - levels[0][5], 3 * av * -0.01, 1e-13);

    const auto plain = test_support::run_stopping([&] {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.setup(true, false);
        r.op->setStrain(gaas.cb, gaas.vb, Matrix3{}, 1, 1, 1);
    });
    EXPECT_EQ(plain.text, "\nMultiBandSolver::setStrain(): flag strained_ set to false!\n");
}

TEST(KpStrain, DeformationPotentialBlocks) {
    // Without spin-orbit coupling and band edges the k = 0 valence block is the deformation-potential
    // Hamiltonian of the strain tensor (upper triangle given, crystal axes).
    Matrix3 e{};
    // Six different nonzero components, so that an exchanged pair of axes cannot cancel out.
    const double upper[6] = {0.011, -0.004, 0.003, -0.007, 0.002, 0.005}; // xx xy xz yy yz zz
    e(0, 0) = upper[0], e(0, 1) = upper[1], e(0, 2) = upper[2], e(1, 1) = upper[3], e(1, 2) = upper[4];
    e(2, 2) = upper[5];
    const double exx = upper[0], exy = upper[1], exz = upper[2], eyy = upper[3], eyz = upper[4],
                 ezz = upper[5];
    const std::array<double, 2> cb{-6.0, -4.0};
    const std::array<double, 7> vb{-2.1, -3.3, 1.7, 2.9, 4.1, -3.7, -2.3};
    const double k0[3] = {0, 0, 0};
    for (bool zincblende : {true, false}) {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.setup(zincblende, true);
        // There is no setCell before this call, which leaves band edges and splittings at zero and
        // only the strain terms in the matrix.
        r.op->setStrain(cb, vb, e, 1, 1, 1);
        const Matrix H = bulkMatrix(r.op->bulkHam_, r.cell(1, 1, 1), k0);
        double expected[3][3];
        if (zincblende) {
            // Zincblende uses entries 0, 2 and 5 only; the others are nonzero here, so one that
            // slipped in would show.
            const double l = vb[0], m = vb[2], n = vb[5];
            const double diag[3] = {l * exx + m * (eyy + ezz), l * eyy + m * (exx + ezz),
                                    l * ezz + m * (exx + eyy)};
            const double shear[3][3] = {{0, exy, exz}, {exy, 0, eyz}, {exz, eyz, 0}};
            for (int a = 0; a < 3; ++a)
                for (int b2 = 0; b2 < 3; ++b2)
                    expected[a][b2] = a == b2 ? diag[a] : n * shear[a][b2];
        } else {
            // Wurtzite uses all seven: z is the distinct axis, with its own l2, m2, m3 and n2.
            const double l1 = vb[0], l2 = vb[1], m1 = vb[2], m2 = vb[3], m3 = vb[4], n1 = vb[5], n2 = vb[6];
            const double block[3][3] = {{l1 * exx + m1 * eyy + m2 * ezz, n1 * exy, n2 * exz},
                                        {n1 * exy, m1 * exx + l1 * eyy + m2 * ezz, n2 * eyz},
                                        {n2 * exz, n2 * eyz, m3 * (exx + eyy) + l2 * ezz}};
            for (int a = 0; a < 3; ++a)
                for (int b2 = 0; b2 < 3; ++b2)
                    expected[a][b2] = block[a][b2];
        }
        // The matrix is 8 by 8 by rows; the 2 skips the conduction pair and 3 * s selects the
        // spin. For s = 1, a = 0, b2 = 2 this is row 5, column 7, index 47. Both spin blocks must
        // agree with the same expected block.
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 3; ++a)
                for (int b2 = 0; b2 < 3; ++b2)
                    EXPECT_NEAR(
                        std::abs(H[std::size_t((2 + a + 3 * s) * 8 + 2 + b2 + 3 * s)] - expected[a][b2]), 0,
                        1e-16)
                        << zincblende << " " << a << " " << b2;
        // Zincblende shifts with the trace, -6 * 0.009 = -0.054 eV; wurtzite weighs the plane and
        // the z axis apart, -6 * 0.004 - 4 * 0.005 = -0.044 eV. Indices 0 and 9 are the diagonal
        // entries of the two conduction states.
        const double cbShift = zincblende ? cb[0] * (exx + eyy + ezz) : cb[0] * (exx + eyy) + cb[1] * ezz;
        EXPECT_NEAR(H[0].real(), cbShift, 1e-16);
        EXPECT_NEAR(H[9].real(), cbShift, 1e-16);
    }
}

// ---- assembled operator ----

TEST(KpOperator, AssembledBulkBlockIsTheKpMatrixAtTheCrystalWaveVector) {
    // In a homogeneous periodic region the discretized operator must reduce to the bulk matrix. It
    // is checked twice: against the rotated table entry by entry, and against an independent
    // crystal-axes matrix by its levels.
    const Rotations rotations;
    const auto &R110 = rotations.R110, &R111 = rotations.R111;
    const KpMaterial gaas = material("GaAs", 4);
    const struct {
        int nDim;
        const double (*R)[3];
        double k[3];
    } cases[] = {
        {1, R110, {0.09, -0.05, 0.11}}, {2, R110, {0.07, -0.05, 0.11}}, {3, R111, {0.06, 0.08, -0.04}}};
    for (const auto& c : cases) {
        const int n[3] = {4, c.nDim > 1 ? 4 : 1, c.nDim > 2 ? 4 : 1};
        const int periodic[3] = {3, c.nDim > 1 ? 3 : 2, c.nDim > 2 ? 3 : 2};
        KpRegion r(c.nDim, n, periodic, 8);
        r.setup(true, false, c.R);
        r.fill(gaas);
        // Read before assemble, which releases the parameter grid.
        const auto params = r.cell(1, 1, 1);
        r.assemble(c.k);
        const Matrix H = assembledBlock(*r.op);
        EXPECT_LT(maxDifference(H, bulkMatrix(r.op->bulkHam_, params, c.k)), 1e-12) << c.nDim;
        // The rotated operator at the region vector k is the crystal k.p matrix at R k.
        double kc[3];
        for (int i = 0; i < 3; ++i)
            kc[i] = c.R[i][0] * c.k[0] + c.R[i][1] * c.k[1] + c.R[i][2] * c.k[2];
        // The reference is built from the cell's parameters, not from gaas.list, because
        // setMatGrid may have rescaled S, P, L and N.
        const ZincblendeSet set{params[0], params[1], params[2], params[3], params[4], params[5],
                                params[6], params[7], params[8], params[9], params[10]};
        // Eigenvalues do not depend on the basis, so this comparison holds whichever axes the
        // orbitals follow.
        const auto e1 = eigenvalues(H, 8), e2 = eigenvalues(zincblendeKane(set, kc, 8), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(e1[std::size_t(i)], e2[std::size_t(i)], 1e-12) << c.nDim << " " << i;
    }
}

// Each case is assembled without and with the field, and the difference leaves the Zeeman part
// alone. The cases vary band count, crystal and field direction.
TEST(KpOperator, ZeemanTermsShiftSpinUpAndDownByTheBohrEnergy) {
    const double muB10 = Units::muB * 10 * Units::T;
    ASSERT_NEAR(muB10 * 1e3, 0.578838, 5e-7);
    const double k0[3] = {0, 0, 0};
    const struct {
        int nBand;
        bool zincblende;
        int axis;
    } cases[] = {{8, true, 2}, {6, true, 2}, {8, false, 2}, {8, true, 0}, {6, false, 1}, {8, true, -1}};
    for (const auto& c : cases) {
        Matrix blocks[2];
        for (int field = 0; field < 2; ++field) {
            const int periodic[3] = {3, 2, 2};
            KpRegion r(1, LINE, periodic, c.nBand);
            if (field) {
                // Axis -1: a field of zero length, which has no direction and no Zeeman energy.
                double B[3] = {0, 0, 0};
                if (c.axis >= 0) B[c.axis] = 10;
                r.op->setMagneticField(B);
            }
            r.setup(c.zincblende);
            KpMaterial m = material("GaAs", 4);
            // Wurtzite reads the three splittings in its own way, so it gets a set of its own;
            // they drop out of the difference.
            if (!c.zincblende) m.split = {0.02, 0.005, 0.006};
            r.fill(m);
            r.assemble(k0);
            blocks[field] = assembledBlock(*r.op);
        }
        // muB sigma.B on the spin pair of every orbital.
        Matrix expected(blocks[0].size(), 0.0);
        // With eight bands, states 0 and 1 are the conduction pair, 2 to 4 the valence orbitals
        // with spin up and 5 to 7 those with spin down. Six bands start directly with the valence
        // states, so the partner is always 3 further on.
        const std::vector<std::array<int, 2>> pairs =
            c.nBand == 8 ? std::vector<std::array<int, 2>>{{0, 1}, {2, 5}, {3, 6}, {4, 7}}
                         : std::vector<std::array<int, 2>>{{0, 3}, {1, 4}, {2, 5}};
        for (const auto& band : pairs) {
            // A field along z adds +0.579 meV to the first state of a pair and -0.579 meV to the
            // second; along x or y it couples the two instead. The axis is tested first because -1
            // must not index PAULI.
            for (int s = 0; s < 2; ++s)
                for (int s2 = 0; s2 < 2; ++s2)
                    expected[std::size_t(band[s] * c.nBand + band[s2])] =
                        c.axis >= 0 ? muB10 * PAULI[c.axis][s][s2] : 0.0;
        }
        Matrix difference(blocks[0].size());
        for (std::size_t i = 0; i < difference.size(); ++i)
            difference[i] = blocks[1][i] - blocks[0][i];
        EXPECT_LT(maxDifference(difference, expected), 1e-15)
            << c.nBand << " " << c.zincblende << " " << c.axis;
    }
}

// Changing P changes the part of the conduction-band g factor that the valence bands supply, so a
// correction must make up for it. With E_P going from 28.8 to 22.5228 eV it is 2 / 3 * -6.2772 *
// 0.1207 = -0.505.
TEST(KpOperator, GFactorCorrectionFollowsTheRescaling) {
    const double B[3] = {0, 0, 5};
    const KpMaterial gaas = material("GaAs", 4);
    const double Delta = gaas.split[1], Eg = gaas.Ec - gaas.Ev - Delta / 3, P2 = gaas.list[9] * gaas.list[9];
    for (bool rescale : {false, true}) {
        KpRegion r(1, LINE, NEUMANN, 8);
        r.op->gFactorGap_ = 0;
        r.op->rescaleS_ = rescale;
        r.op->setMagneticField(B);
        r.setup(true);
        r.setCell(gaas, 1, 1, 1);
        const auto v = r.cell(1, 1, 1);
        // Delta g = (2/3)(E_P' - E_P) Delta / (Eg (Eg + Delta)) on the spin of the conduction band.
        const double dEP = (v[kp::P - 1] * v[kp::P - 1] - P2) / hbar2m0;
        EXPECT_NEAR(v[kp::GFactorZb - 1],
                    2.0 / 3 * dEP * Delta / (Eg * (Eg + Delta)) * Units::muB * 5 * Units::T / 2, 1e-18);
        // Without rescaling P is unchanged to the last bit, so the correction is exactly zero and
        // can be compared with ==.
        EXPECT_EQ(v[kp::GFactorZb - 1] == 0, !rescale);
    }
}

TEST(KpOperator, HeterostructureOperatorIsHermitian) {
    const Rotations rotations;
    const auto& R110 = rotations.R110;
    const KpMaterial gaas = material("GaAs", 4), algaas = material("AlGaAs", 4, 0.3);
    // Dirichlet ends along x, a periodic y direction and a free z direction. Accordingly k has no
    // x component, while its y and z components enter the operator.
    const int n[3] = {7, 4, 1}, bc[3] = {1, 3, 2};
    const double k[3] = {0, 0.2, 0.13};
    auto assembled = [&](bool hermitianStorage, bool central, bool field) {
        KpRegion r(2, n, bc, 8);
        r.op->symmetric = hermitianStorage;
        r.op->oneSidedFirstOrder = !central;
        if (field) {
            const double B[3] = {2, -3, 6};
            r.op->setMagneticField(B);
        }
        r.setup(true, false, R110);
        // The material changes between cells 3 and 4, so couplings across the interface join
        // different parameters; this is where an operator ordering that is not hermitian would
        // show.
        r.forCells([&](int x, int y, int z) { r.setCell(x < 4 ? gaas : algaas, x, y, z); });
        r.assemble(k);
        return denseMatrix(*r.op);
    };
    for (bool central : {false, true})
        for (bool field : {false, true}) {
            // Full storage computes both triangles separately. With hermitian storage the symmetry
            // check below would hold by construction.
            const Matrix A = assembled(false, central, field);
            // The stored triangle of hermitian storage, completed, is the same operator.
            EXPECT_LT(maxDifference(A, assembled(true, central, field)), 1e-12) << central << " " << field;
            const int N = int(std::sqrt(double(A.size())));
            double largest = 0, asymmetry = 0;
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    const complex8 a = A[std::size_t(i * N + j)], b = A[std::size_t(j * N + i)];
                    largest = std::max(largest, std::abs(a));
                    asymmetry = std::max(asymmetry, std::abs(a - std::conj(b)));
                }
            // The bound on the asymmetry is relative, so the matrix must first be shown to have
            // entries of a sensible size.
            EXPECT_GT(largest, 1);
            EXPECT_LT(asymmetry, 1e-13 * largest) << central << " " << field;
        }
}

TEST(KpOperator, DirichletCouplingsKeepTheirWeight) {
    const int n[3] = {4, 1, 1}, bc[3] = {1, 2, 2};
    const KpMaterial gaas = material("GaAs", 4);
    KpRegion r(1, n, bc, 6);
    r.setup(true);
    r.fill(gaas);
    const double k0[3] = {0, 0, 0};
    r.assemble(k0);
    // The coupling of the Dirichlet point 1 to point 2 within X up.
    r.op->matrix.setCurrentBlock(1, 1);
    // Without conduction states X up is block 1. The coupling out of the boundary point has to be
    // present and carry the full weight 1, not a reduced one.
    EXPECT_GT(std::abs(r.op->matrix.getEntry(1, 2)), 0.1);
    EXPECT_EQ(r.op->weight(1, 1, 1, 2, 1, 1, 1, 1), 1.0);

    // Kind 4 along x selects CBR boundaries. The material was loaded above, outside the capture,
    // so the captured text holds the stop message alone.
    const auto cbr = test_support::run_stopping([&] {
        const int kinds[3] = {4, 2, 2};
        KpRegion c(1, n, kinds, 8);
        const double B[3] = {0, 0, 1};
        c.op->setMagneticField(B);
        c.setup(true);
        c.fill(gaas);
        c.assemble(k0);
    });
    EXPECT_EQ(cbr.text,
              "\nSchroedinger<complex8>::addMagneticPhase(): magnetic fields for 8-band k.p and CBR "
              "boundaries not implemented\n");
}

} // namespace
