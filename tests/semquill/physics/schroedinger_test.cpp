// The Schroedinger operators: derivative forms with k_parallel and superlattice vectors, potentials and
// Dirichlet points, the single-band operators with their spin and Zeeman terms, and physics on the assembled
// matrices: the finite-difference spectrum of a homogeneous box, the GaAs/AlGaAs well against the
// BenDaniel-Duke energy with its second-order grid convergence, Landau levels, and gauge invariance of the
// magnetic phases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "../database/database_fixture.hpp"
#include "database/material_db.hpp"
#include "operator_fixture.hpp"
#include "physics/multi_band_solver.hpp"
#include "physics/single_band_solver.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using namespace op_test;

namespace {

// A single-band operator on a uniform grid.
template <class T> struct SingleBand {
    // Both the coordinates and the operator belong to this struct. The array is freed by hand in
    // the destructor, as the tests here do with their own arrays.
    Array<double> coords;
    std::unique_ptr<SingleBandSolver<T>> op;
    int n[3];

    // The isotropic flag is set on the finished solver and must be in place before setup() runs
    // setupBulk(), because it decides whether the term table has 2 or 7 parameters.
    SingleBand(int nDim, const int n_[3], double h, const int bc[3], int nBlock, bool isotropic,
               const double origin[3] = nullptr) {
        for (int d = 0; d < 3; ++d)
            n[d] = n_[d];
        const double spacing[3] = {h, h, h};
        uniformGrid(coords, nDim, n, spacing, bc, origin);
        op = std::make_unique<SingleBandSolver<T>>(nDim, n, bc, nBlock);
        op->isotropic = isotropic;
    }
    ~SingleBand() {
        // The operator goes first, so the coordinates it was assembled on outlive it.
        op.reset();
        coords.undefine();
    }
    // A test that needs a magnetic field calls setMagneticField() before this; the g factor and
    // the cell parameters are written afterwards, into the parameter grid allocated here.
    void setup() {
        op->setupBulk();
        op->allocParamGrid();
    }
    void forCells(const std::function<void(int, int, int)>& f) { op_test::forCells(*op, f); }
    // Every cell gets (E, M) from f.
    void fill(const std::function<void(int, int, int, double&, Matrix3&)>& f) {
        forCells([&](int x, int y, int z) {
            // E and M start at zero for every cell, so a callback may write just the entries it
            // needs, as the well test does with M(0, 0).
            double E = 0;
            Matrix3 M{};
            f(x, y, z, E, M);
            op->setHamiltonParams(op->paramGrid, E, M, x, y, z);
        });
    }
    // The mass is given in free electron masses and stored as hbar^2/2m; the off-diagonal entries
    // stay zero.
    void fillUniform(double E, double mass) {
        fill([&](int, int, int, double& e, Matrix3& M) {
            e = E;
            M(0, 0) = M(1, 1) = M(2, 2) = hbar2m0 / mass;
        });
    }
    // The material grids are released straight after the discretization, so fill() and
    // setGFactor() must come before this call. A later setPotential() works on the assembled
    // matrix and diagMissPot_.
    void assemble(const double k[3]) {
        op->discretizeHamilton(coords, op->paramGrid, k);
        op->releaseMaterialGrids();
    }
    // Zero potential and no exchange-correlation potential: only the Dirichlet reset acts.
    void noPotential() {
        // X is left without data, which setPotential() takes as no exchange-correlation potential.
        // If the operator has Dirichlet points, carrierTypes must be set beforehand, since the
        // reset stops on an undefined type.
        Array<double> V(1, n[0], 1, n[1], 1, n[2]), X;
        std::fill(V.data(), V.data() + V.size(), 0.0);
        const int offsets[3] = {0, 0, 0}, perm[3] = {0, 1, 2};
        op->setPotential(V, X, offsets, perm, -1);
        V.undefine();
    }
};

// The tensor is symmetric, which keeps the operator Hermitian, and each diagonal factor exceeds
// the sum of the other magnitudes in its row (0.7 against 0.2 + 0.15), which makes it positive
// definite. All off-diagonal entries are nonzero, so the mixed derivative terms take part.
Matrix3 anisotropicMass() {
    Matrix3 M{};
    const double m[3][3] = {{0.9, 0.2, -0.1}, {0.2, 0.7, 0.15}, {-0.1, 0.15, 1.1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M(r, c) = m[r][c] * hbar2m0 / 0.067;
    return M;
}

// In the boundary codes of these tests 1 is Dirichlet, 2 is Neumann and 3 is periodic.
const int NEUMANN[3] = {2, 2, 2};

// ---- derivative forms ----

TEST(SchroedingerForms, RealOperatorFoldsKParallelIntoTheConstantTerm) {
    const int n[3] = {5, 1, 1};
    SingleBand<double> s(1, n, 0.5, NEUMANN, 1, true);
    s.op->setupBulk();
    // In a 1D operator y is a free direction, so its second derivative becomes k^2 = 0.2^2 = 0.04
    // in the constant term (2, 1), and the y term (2, 5) is left at zero. The x term keeps its -1
    // from -d2/dx2.
    const double k[3] = {0, 0.2, 0};
    s.op->setOperators(k);
    EXPECT_NEAR(s.op->operators_(2, 1), 0.04, 1e-16);
    EXPECT_EQ(s.op->operators_(1, 1), 1.0);
    EXPECT_EQ(s.op->operators_(2, 2), -1.0);
    EXPECT_EQ(s.op->operators_(2, 5), 0.0);
    // The x direction is resolved by the grid, so a k_parallel component along it is refused
    // instead of being dropped.
    const double kx[3] = {0.1, 0, 0};
    EXPECT_EQ(test_support::run_stopping([&] { s.op->setOperators(kx); }).text,
              "\nSchroedinger<double>::setOperators(): nonzero k_parallel value in structured direction\n");
    SingleBand<double> bare(1, n, 0.5, NEUMANN, 1, true);
    EXPECT_EQ(
        test_support::run_stopping([&] { bare.op->setOperators(k); }).text,
        "\nSchroedinger<double>::setOperators(): bulkHam_ is not defined, probably setupBulk() has to be "
        "called first!\n");
}

TEST(SchroedingerForms, RealOperatorAcceptsFreeDirectionsOfAnIsotropicModelOnly) {
    // A real matrix can take k only where it enters as k^2. With an anisotropic tensor k may
    // couple to a first derivative with an imaginary factor, so those rows are refused. The flag
    // decides this, not the values: fillUniform() writes a diagonal tensor for those rows too. The
    // fifth row is refused because y is a structured direction in 2D.
    const struct {
        int nDim;
        bool isotropic;
        double k[3];
        bool accepted;
    } cases[] = {{1, false, {0, 0, 0.1}, false}, {2, false, {0, 0, 0.1}, false},
                 {1, true, {0, 0, 0.1}, true},   {2, true, {0, 0, 0.1}, true},
                 {2, true, {0, 0.1, 0}, false},  {1, true, {0, 0.3, 0.1}, true}};
    for (const auto& c : cases) {
        const int n[3] = {5, c.nDim > 1 ? 5 : 1, 1};
        SingleBand<double> s(c.nDim, n, 0.5, NEUMANN, 1, c.isotropic);
        s.setup();
        s.fillUniform(0.1, 0.067);
        const auto r = test_support::run_stopping([&] { s.assemble(c.k); });
        EXPECT_EQ(r.stopped, !c.accepted) << c.nDim << " " << c.isotropic;
        if (!c.accepted) {
            EXPECT_EQ(r.text,
                      "\nSingleBandSolver<double>::discretizeHamilton: complex version of Singlebandsolver "
                      "needed\n");
            continue;
        }
        // Only the constant term grows: every diagonal entry by (k^2) hbar^2/2m*, couplings unchanged.
        SingleBand<double> zero(c.nDim, n, 0.5, NEUMANN, 1, c.isotropic);
        zero.setup();
        zero.fillUniform(0.1, 0.067);
        const double k0[3] = {0, 0, 0};
        zero.assemble(k0);
        // With k = 0.1 the shift is 0.01 * 0.0381 / 0.067, about 5.7 meV; the last row has k^2 =
        // 0.09 + 0.01 and so ten times that. k[0] is zero in all rows and is left out.
        const double shift = (c.k[1] * c.k[1] + c.k[2] * c.k[2]) * hbar2m0 / 0.067;
        for (int i = 0; i < s.op->matrix.values().size(); ++i) {
            // This loop accepts either no change or the full shift for a stored value, without
            // knowing which entries are diagonal; the diagMissPot_ loop below then pins the shift
            // to every diagonal entry.
            const double d = s.op->matrix.values()[i] - zero.op->matrix.values()[i];
            EXPECT_TRUE(std::abs(d) < 1e-12 || std::abs(d - shift) < 1e-12) << i << " " << d;
        }
        for (int i = 0; i < s.op->diagMissPot_.size(); ++i)
            EXPECT_NEAR(s.op->diagMissPot_[i] - zero.op->diagMissPot_[i], shift, 1e-12);
    }
}

// A k.p operator set up for the forms: rotated so that every term kind occurs.
std::unique_ptr<MultiBandSolver> kpForms(int nDim, const int bc[3]) {
    // The form tests stop at setOperators() and setSuperlatVector(), so no coordinates, parameter
    // grid or matrix are needed here.
    const int n[3] = {4, nDim > 1 ? 4 : 1, nDim > 2 ? 4 : 1};
    auto op = std::make_unique<MultiBandSolver>(nDim, n, bc, 8);
    op->setupBulk(false, true, false);
    op->rotateBulk(Rotations().general);
    return op;
}

TEST(SchroedingerForms, SuperlatticeVectorActsAsKParallel) {
    // K2 of the periodic direction 2 of a 2D operator files like k_parallel k2 of a 1D operator.
    const int periodicY[3] = {2, 3, 2};
    // Direction y is structured and periodic in the first operator and free in the second. A Bloch
    // factor exp(iKy) turns d/dy into d/dy + iK, and a plane wave along a free y contributes the
    // same iK.
    auto two = kpForms(2, periodicY), one = kpForms(1, NEUMANN);
    const double zero[3] = {0, 0, 0}, K[3] = {0, 0.23, 0}, kp[3] = {0, 0.23, 0};
    two->setOperators(zero);
    // The superlattice vector is added to existing operators, so setOperators() has to run first,
    // even with k = 0.
    two->setSuperlatVector(K);
    one->setOperators(kp);
    const Array<complex8>& A = two->operators_;
    const Array<complex8>& B = one->operators_;
    // Counts the compared entries of noticeable size, so that agreement between two sets of zeros
    // cannot pass the test.
    int compared = 0;
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 8; ++i)
            for (int p = 1; p <= 11; ++p)
                for (int t : {1, 3, 4}) {
                    EXPECT_NEAR(std::abs(A(p, t, i, j) - B(p, t, i, j)), 0, 1e-15) << p << " " << t;
                    compared += std::abs(B(p, t, i, j)) > 0.01;
                }
    EXPECT_GT(compared, 50);

    // Each row trips one check. The second makes y periodic so that the periodicity check passes
    // and the missing grid along y is what stops it. The third has a valid vector and lacks just
    // the setOperators() call.
    const struct {
        int nDim;
        int bc[3];
        double K[3];
        bool withOperators;
        const char* text;
    } refusals[] = {
        {1,
         {2, 2, 2},
         {0.1, 0, 0},
         true,
         "\nSchroedinger<complex8>::setSuperlatVector(): nonzero superlattice kVector used in nonperiodic "
         "direction\n"},
        {1,
         {3, 3, 2},
         {0, 0.1, 0},
         true,
         "\nSchroedinger<complex8>::setSuperlatVector(): nonzero superlattice kVector used in nonstructured "
         "direction\n"},
        {1,
         {3, 2, 2},
         {0.1, 0, 0},
         false,
         "\nSchroedinger<complex8>::setSuperlatVector(): operators_ is not defined, probably setOperators() "
         "has "
         "to be called first!\n"},
    };
    for (const auto& r : refusals) {
        auto op = kpForms(r.nDim, r.bc);
        if (r.withOperators) op->setOperators(zero);
        EXPECT_EQ(test_support::run_stopping([&] { op->setSuperlatVector(r.K); }).text, r.text);
    }
    const double kx[3] = {0.1, 0, 0};
    EXPECT_EQ(test_support::run_stopping([&] { one->setOperators(kx); }).text,
              "\nSchroedinger<complex8>::setOperators(): nonzero k_parallel value in structured direction\n");
}

// ---- potential and Dirichlet points ----

// A 1D operator of n points with the spin signs of nBlock components and the given carrier type.
struct PotentialCase {
    SingleBand<complex8> s;
    // The temporary array of counts lives until the initializer ends, which is enough because
    // SingleBand copies the three numbers into its own member.
    PotentialCase(int n, const int bc[3], int nBlock, int carrier)
        : s(1, std::array<int, 3>{n, 1, 1}.data(), 0.5, bc, nBlock, true) {
        s.setup();
        s.fillUniform(0.2, 0.067);
        const double k0[3] = {0, 0, 0};
        s.assemble(k0);
        // The type is set after assembly and read by setPotential() when it resets Dirichlet
        // points. Passing -1 leaves it undefined, which one of the refusals relies on.
        for (int c = 1; c <= nBlock; ++c)
            s.op->carrierTypes(c) = carrier;
    }
    // Returns the matrix diagonal, one component after the other with x running fastest. The
    // values are copied out before the work array is freed.
    std::vector<double> diagonal() {
        Array<double> d(1, s.op->diagMissPot_.size());
        s.op->matrix.activate();
        s.op->matrix.getRealDiag(d);
        std::vector<double> v(d.data(), d.data() + d.size());
        d.undefine();
        return v;
    }
};

TEST(SchroedingerPotential, PotentialExchangeCorrelationAndDirichletPoints) {
    const int n = 6;
    // The potential on a simulation grid of 10 x 2 points; the region lies along simulation y from line 3.
    Array<double> V(1, 2, 1, 10, 1, 1);
    // The slopes along x and y differ, so a swapped axis or a wrong offset changes the value that
    // is read.
    for (int x = 1; x <= 2; ++x)
        for (int y = 1; y <= 10; ++y)
            V(x, y, 1) = 0.01 * y + 0.1 * x;
    // The offsets follow the region's directions and perm names the simulation direction of each.
    // Region x has offset 2 and maps to simulation y; region y has offset 1 and maps to simulation
    // x. Point 1 therefore reads V(2, 3, 1) = 0.03 + 0.2 = 0.23, and point 6 reads V(2, 8, 1) =
    // 0.28.
    const int offsets[3] = {2, 1, 0}, perm[3] = {1, 0, 2};
    auto potentialAt = [&](int x) { return V(2, x + 2, 1); };
    // The last extent tells the two kinds apart: 2 holds one potential per spin component, 1 holds
    // a potential shared by all components.
    Array<double> spinXC(1, n, 1, 1, 1, 1, 1, 2), plainXC(1, n, 1, 1, 1, 1, 1, 1), none;
    for (int x = 1; x <= n; ++x) {
        spinXC(x, 1, 1, 1) = 0.003 * x;
        spinXC(x, 1, 1, 2) = -0.005 * x;
        plainXC(x, 1, 1, 1) = 0.007 * x;
    }
    const int dirichlet[3] = {1, 2, 2};
    const struct {
        int nBlock, carrier;
        const int* bc;
        Array<double>* xc;
    } cases[] = {{2, 1, dirichlet, &spinXC},
                 {2, 0, dirichlet, &plainXC},
                 {1, 1, NEUMANN, &plainXC},
                 {1, 0, dirichlet, &none}};
    for (const auto& c : cases) {
        PotentialCase pc(n, c.bc, c.nBlock, c.carrier);
        Schroedinger<complex8>& op = *pc.s.op;
        // A copy of the diagonal without the potential, against which the expected values are
        // built after setPotential() has changed the matrix.
        Array<double> base;
        base.allocate(op.diagMissPot_);
        base = op.diagMissPot_;
        op.setPotential(V, *c.xc, offsets, perm, -1);
        double lower = 0, upper = 0;
        // The limits are read after setPotential() because they are the expected Dirichlet
        // entries: the upper one for carrier type 1 and the lower one for type 0. That puts the
        // boundary states at the far end of the spectrum from the states sought.
        op.matrix.getEigLimits(lower, upper);
        auto d = pc.diagonal();
        for (int comp = 1; comp <= c.nBlock; ++comp)
            for (int x = 1; x <= n; ++x) {
                // Component 2 at x = 3 with n = 6 is entry 8, counted from zero.
                const double got = d[std::size_t((comp - 1) * n + x - 1)];
                if (c.bc[0] == 1 && (x == 1 || x == n)) {
                    EXPECT_EQ(got, c.carrier == 1 ? upper : lower) << comp << " " << x;
                    continue;
                }
                // The potential is subtracted because an electron's energy falls where the
                // electrostatic potential rises, while the exchange-correlation potential is
                // already an energy and is added.
                double expected = base(x, 1, 1, comp) - potentialAt(x);
                if (c.xc->hasData())
                    expected += c.xc->extent(4) == 2 ? (*c.xc)(x, 1, 1, comp) : (*c.xc)(x, 1, 1, 1);
                EXPECT_NEAR(got, expected, 1e-14) << comp << " " << x;
            }
        // Repeated on the same discretization it gives the same diagonal.
        op.setPotential(V, *c.xc, offsets, perm, -1);
        EXPECT_EQ(pc.diagonal(), d);
        base.undefine();
    }
    {
        // A potential per spin needs two components; this operator has one.
        PotentialCase pc(n, NEUMANN, 1, 1);
        EXPECT_EQ(
            test_support::run_stopping([&] { pc.s.op->setPotential(V, spinXC, offsets, perm, -1); }).text,
            "\nSchroedinger::setPotential(): spin dependent Schroedinger model needed!\n");
        // The undefined type matters here because the ends are Dirichlet points that must be given
        // a value.
        PotentialCase unset(n, dirichlet, 1, -1);
        EXPECT_EQ(
            test_support::run_stopping([&] { unset.s.op->setPotential(V, none, offsets, perm, -1); }).text,
            "\nSchroedingerBase::resetDirichletVal(): undefined carrier type\n");
        pc.s.op->matrix.release();
        EXPECT_EQ(test_support::run_stopping([&] { pc.s.op->setPotential(V, none, offsets, perm, -1); }).text,
                  "\nSchroedinger::setPotential(): sparse matrix is not setup!\n");
        // This operator was constructed but not assembled, so the check for diagMissPot_ stops it.
        const int size[3] = {n, 1, 1};
        SingleBand<double> bare(1, size, 0.5, NEUMANN, 1, true);
        EXPECT_EQ(
            test_support::run_stopping([&] { bare.op->setPotential(V, none, offsets, perm, -1); }).text,
            "\nSchroedinger::setPotential(): diagMissPot_ is not defined, probably discretizeHamilton has to "
            "be called first!\n");
    }
    V.undefine();
    spinXC.undefine();
    plainXC.undefine();
}

// ---- single-band operators ----

TEST(SingleBandSolver, ComponentsAndRefusals) {
    const int n[3] = {5, 1, 1};
    EXPECT_EQ(test_support::run_stopping([&] { SingleBandSolver<double>(1, n, NEUMANN, 3); }).text,
              "\nSingleBandSolver<double>::SingleBandSolver<double>: illegal number of blocks\n");
    EXPECT_EQ(test_support::run_stopping([&] { SingleBandSolver<complex8>(1, n, NEUMANN, 3); }).text,
              "\nSingleBandSolver<complex8>::SingleBandSolver<complex8>: illegal number of blocks\n");
    // Without a field the two spin components are independent copies: both diagonal blocks equal
    // the term table and the blocks between them vanish. The carrier type stays at -1 until a
    // caller sets it.
    SingleBand<complex8> two(1, n, 0.5, NEUMANN, 2, false);
    two.op->setupBulk();
    EXPECT_EQ(two.op->spinSigns(1), 1);
    EXPECT_EQ(two.op->spinSigns(2), -1);
    EXPECT_EQ(two.op->carrierTypes(1), -1);
    const Array<complex8>& H = two.op->bulkHam_;
    ASSERT_EQ(H.extent(1), 7);
    for (int t = 1; t <= 16; ++t)
        for (int p = 1; p <= 7; ++p) {
            EXPECT_EQ(H(p, t, 1, 1), two.op->termTable(p, t));
            EXPECT_EQ(H(p, t, 2, 2), two.op->termTable(p, t));
            EXPECT_EQ(H(p, t, 1, 2), 0.0);
            EXPECT_EQ(H(p, t, 2, 1), 0.0);
        }
    const double B[3] = {0, 0, 1};
    SingleBand<double> real(1, n, 0.5, NEUMANN, 1, true);
    EXPECT_EQ(test_support::run_stopping([&] { real.op->setMagneticField(B); }).text,
              "\nSchroedinger<double>::setMagneticField(): complex version of Schroedinger discretization "
              "needed!\n");
    SingleBand<complex8> noField(1, n, 0.5, NEUMANN, 2, true);
    noField.setup();
    EXPECT_EQ(test_support::run_stopping([&] { noField.op->setGFactor(Matrix3{}, 1, 1, 1); }).text,
              "\nSingleBandSolver<complex8>::setGFactor(): flag useMagnetic_ set to false\n");
    // One component accepts a field and even allocates its grids, but the Zeeman term acts on a
    // spin pair. Both setGFactor() and the assembly therefore stop.
    SingleBand<complex8> one(1, n, 0.5, NEUMANN, 1, true);
    one.op->setMagneticField(B);
    one.setup();
    one.fillUniform(0, 0.067);
    EXPECT_EQ(
        test_support::run_stopping([&] { one.op->setGFactor(Matrix3{}, 1, 1, 1); }).text,
        "\nSingleBandSolver<complex8>::setGFactor(): 2 component version of SingleBandSolver needed!\n");
    const double k0[3] = {0, 0, 0};
    EXPECT_EQ(test_support::run_stopping([&] { one.assemble(k0); }).text,
              "\nSingleBandSolver<complex8>::addPauli(): 2 component version of SingleBandSolver needed!\n");
}

TEST(SingleBandSolver, ZeemanTermsOfTheGFactor) {
    // g tensor diag(-0.44, -0.44, -0.3): a field along z gives h = (muB/2)(-0.3) Bz on sigma_z only.
    Matrix3 g{};
    g(0, 0) = g(1, 1) = -0.44;
    g(2, 2) = -0.3;
    const int n[3] = {4, 1, 1}, periodic[3] = {3, 2, 2};
    const double k[3] = {0.05, 0.1, 0};
    // The second number indexes the Pauli matrices from zero, so a field along z selects sigma_z
    // and one along x selects sigma_x. For 8 T along z, h = (muB/2)(-0.3)(8), about -0.07 meV.
    const struct {
        double B[3];
        int pauli;
        double g;
    } cases[] = {{{0, 0, 8}, 2, -0.3}, {{6, 0, 0}, 0, -0.44}};
    for (const auto& c : cases) {
        Matrix blocks[2];
        // The operator is built once without and once with the field, so that subtracting the
        // blocks leaves the Zeeman term alone.
        for (int field = 0; field < 2; ++field) {
            SingleBand<complex8> s(1, n, 0.5, periodic, 2, true);
            if (field) s.op->setMagneticField(c.B);
            s.setup();
            s.fillUniform(0.1, 0.067);
            if (field)
                for (int x = 1; x <= 4; ++x)
                    s.op->setGFactor(g, x, 1, 1);
            if (field) {
                // One of the two components is zero in each case, so their sum is the field
                // strength. The Pauli parameters sit at 8 to 10 even in the isotropic model, which
                // itself uses parameters 1 and 2.
                const double Bmag = std::abs(c.B[0] + c.B[2]);
                for (int p = 8; p <= 10; ++p)
                    EXPECT_NEAR(s.op->paramGrid(p, 2, 1, 1),
                                p == 8 + c.pauli ? Units::muB / 2 * c.g * Bmag * Units::T : 0, 1e-18);
            }
            s.assemble(k);
            blocks[field] = assembledBlock(*s.op);
        }
        const double h = Units::muB / 2 * c.g * std::abs(c.B[0] + c.B[2]) * Units::T;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                EXPECT_NEAR(std::abs(blocks[1][std::size_t(2 * r + col)] -
                                     blocks[0][std::size_t(2 * r + col)] - h * PAULI[c.pauli][r][col]),
                            0, 1e-15);
    }
}

// ---- physics on the assembled matrix ----

TEST(SingleBandPhysics, HomogeneousBoxHasTheFiniteDifferenceSpectrum) {
    // Interior points of a Dirichlet box: E0 + (2 M / h^2)(1 - cos(j pi / (N + 1))), N the interior count.
    const int n[3] = {41, 1, 1}, bc[3] = {1, 2, 2};
    // The 41 points span 10 nm. For j = 1 the formula gives 0.05 + 0.056 = 0.106 eV, close to the
    // continuum value E0 + M (pi / 10)^2.
    const double h = 0.25, E0 = 0.05, mass = 0.067, M = hbar2m0 / mass;
    SingleBand<double> s(1, n, h, bc, 1, true);
    s.setup();
    s.fillUniform(E0, mass);
    const double k0[3] = {0, 0, 0};
    s.assemble(k0);
    // Type 1 sends the two Dirichlet entries to the upper spectral limit, so the six lowest
    // eigenvalues belong to the 39 interior points.
    s.op->carrierTypes(1) = 1;
    s.noPotential();
    const int N = n[0] - 2, wanted = 6;
    Array<double> values(1, wanted), vectors(1, n[0] * wanted);
    s.op->matrix.eigtridiag(n[0], wanted, false, values, vectors, 0);
    for (int j = 1; j <= wanted; ++j)
        EXPECT_NEAR(values(j), E0 + 2 * M / (h * h) * (1 - std::cos(j * std::numbers::pi / (N + 1))), 1e-12)
            << j;
    values.undefine();
    vectors.undefine();
}

// The even ground state of a well of width L: k tan(k L / 2) / m_w = kappa / m_b, by bisection.
double benDanielDuke(double L, double V, double mw, double mb) {
    // The difference of the two sides is negative near E = 0, where k vanishes, and rises with E
    // until the tangent diverges, so there is one root to bracket.
    auto f = [&](double E) {
        const double k = std::sqrt(mw * E / hbar2m0), kappa = std::sqrt(mb * (V - E) / hbar2m0);
        return k * std::tan(k * L / 2) / mw - kappa / mb;
    };
    // The upper end is the smaller of the well depth and the energy where k L / 2 reaches pi / 2.
    // For L = 10 and mass 0.067 that pole lies at about 0.056 eV, far below V = 0.259. The factor
    // keeps the bracket just under it, since the tangent changes sign beyond.
    double lo = 1e-9, hi = std::min(V, hbar2m0 / mw * std::pow(std::numbers::pi / L, 2)) * (1 - 1e-12);
    for (int i = 0; i < 200; ++i) {
        // A positive value means the root lies below mid. 200 halvings shrink the bracket to the
        // limit of double precision.
        const double mid = (lo + hi) / 2;
        (f(mid) > 0 ? hi : lo) = mid;
    }
    return (lo + hi) / 2;
}

TEST(SingleBandPhysics, GaAsWellConvergesToBenDanielDuke) {
    const auto database = sq_test::openDatabase(sq_test::installFolder + "/syntax/zincblende.in");
    const MaterialDb &gaas = database.material("GaAs"), &algaas = database.material("AlGaAs");
    const double V = algaas.bandOffset(1, 300, 0.3, 0, 0) - gaas.bandOffset(1, 300, 0, 0, 0);
    const double mw = 1 / gaas.inverseMassTensor(1, 0, 0, 0)[0],
                 mb = 1 / algaas.inverseMassTensor(1, 0.3, 0, 0)[0];
    // The database values are pinned first, so a changed material file fails here and not as a
    // puzzling convergence error further down.
    ASSERT_NEAR(V * 1e3, 259.369, 5e-4);
    ASSERT_NEAR(mw, 0.067, 1e-12);
    ASSERT_NEAR(mb, 0.0919, 1e-12);
    const double exact = benDanielDuke(10, V, mw, mb);
    EXPECT_NEAR(exact * 1e3, 30.844, 5e-4);
    // A 10 nm well in the middle of 40 nm with Dirichlet ends, interfaces on grid points.
    const double spacings[3] = {0.2, 0.1, 0.05};
    double errors[3];
    for (int i = 0; i < 3; ++i) {
        const double h = spacings[i];
        // The three spacings give 201, 401 and 801 points.
        const int n[3] = {int(std::lround(40 / h)) + 1, 1, 1}, bc[3] = {1, 2, 2};
        SingleBand<double> s(1, n, h, bc, 1, true);
        s.setup();
        s.fill([&](int x, int, int, double& E, Matrix3& M) {
            // Cell x lies between points x and x + 1, and this is its middle. With h = 0.2 cell 75
            // is centred at 14.9 nm in the barrier and cell 76 at 15.1 nm in the well, so no
            // centre falls on the interface at 15 nm.
            const double mid = (x - 0.5) * h;
            const bool well = mid > 15 && mid < 25;
            E = well ? 0 : V;
            M(0, 0) = hbar2m0 / (well ? mw : mb);
        });
        const double k0[3] = {0, 0, 0};
        s.assemble(k0);
        s.op->carrierTypes(1) = 1;
        s.noPotential();
        Array<double> values(1, 2), vectors(1, 2 * n[0]);
        s.op->matrix.eigtridiag(n[0], 2, false, values, vectors, 0);
        errors[i] = (values(1) - exact) * 1e3;
        values.undefine();
        vectors.undefine();
    }
    const double expected[3] = {0.0388, 0.0097, 0.0024};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::abs(errors[i]), expected[i], 0.0003) << spacings[i];
    // Halving h divides a second-order error by 4, as in 0.0388 / 0.0097. The errors keep their
    // sign here, so the ratio also requires both to lie on the same side of the exact energy.
    EXPECT_NEAR(errors[0] / errors[1], 4.0, 0.1);
    EXPECT_NEAR(errors[1] / errors[2], 4.0, 0.1);
}

// Two-component single-band operator in a field, g tensor g on the diagonal of every cell, assembled at k =
// 0.
void magneticOperator(SingleBand<complex8>& s, const double B[3], double g, const Matrix3* mass) {
    // The order matters: setGFactor() stops if no field was set, and it writes into the grid that
    // setup() allocates. A null mass means an isotropic 0.067; a full tensor needs an operator
    // built with isotropic = false.
    s.op->setMagneticField(B);
    s.setup();
    s.fill([&](int, int, int, double& E, Matrix3& M) {
        E = 0;
        if (mass) {
            M = *mass;
        } else {
            M(0, 0) = M(1, 1) = M(2, 2) = hbar2m0 / 0.067;
        }
    });
    Matrix3 gt{};
    gt(0, 0) = gt(1, 1) = gt(2, 2) = g;
    s.forCells([&](int x, int y, int z) { s.op->setGFactor(gt, x, y, z); });
    const double k0[3] = {0, 0, 0};
    s.assemble(k0);
}

// The lowest states by shift-inverted ARPACK around shift, sorted.
std::vector<double> lowest(SingleBand<complex8>& s, int wanted, double shift) {
    // The vector length counts the spin components as well as the grid points.
    const int N = s.op->nBlock * s.n[0] * s.n[1] * s.n[2];
    Array<double> values(1, wanted);
    Array<complex8> vectors(1, N * wanted);
    int nconv = 0;
    s.op->matrix.activate();
    // The iteration finds the states nearest to shift, so they are the lowest ones only if shift
    // lies below the spectrum. The caller's shift of 0 meets this, as its lowest state is near 17
    // meV.
    const int status = s.op->matrix.arpack_inv(N, wanted, 1e-12, 3000, 0, shift, 1e-12, 1e-12, 2000, false,
                                               1e-12, nconv, values, vectors, 0, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(nconv, wanted);
    std::vector<double> e(values.data(), values.data() + wanted);
    std::sort(e.begin(), e.end());
    values.undefine();
    vectors.undefine();
    return e;
}

std::vector<double> spectrum(SingleBand<complex8>& s, int wanted) {
    Matrix A = denseMatrix(*s.op);
    // The dense matrix is square, so its side is the root of its size; rounding guards against a
    // root just below the integer.
    const int N = int(std::lround(std::sqrt(double(A.size()))));
    std::vector<double> values(static_cast<std::size_t>(N));
    Matrix Z(A.size());
    lapack_diagonalize(N, A.data(), 1, wanted, 0, values.data(), Z.data(), true);
    values.resize(static_cast<std::size_t>(wanted));
    return values;
}

TEST(SingleBandPhysics, LandauLevelsWithSpinSplitting) {
    // 20 T along z on a 42 nm square: the lowest Landau level hbar omega_c / 2 = muB B / m* = 17.28 meV,
    // split by (muB / 2) g B for each spin; magnetic length 5.7 nm, spacing 1.5 nm.
    const int n[3] = {29, 29, 1}, bc[3] = {1, 1, 2};
    SingleBand<complex8> s(2, n, 1.5, bc, 2, true);
    const double B[3] = {0, 0, 20}, g = -0.44;
    magneticOperator(s, B, g, nullptr);
    s.op->carrierTypes(1) = s.op->carrierTypes(2) = 1;
    s.noPotential();
    // Here h is negative, about -0.25 meV, so the spin-up component is the lower one, near 17.03
    // meV.
    const double E0 = Units::muB * 20 * Units::T / 0.067, h = Units::muB / 2 * g * 20 * Units::T;
    ASSERT_NEAR(E0 * 1e3, 17.28, 0.01);
    const auto e = lowest(s, 4, 0);
    // The lowest state is the spin-up bulk state of the lowest level; the spin-down sector is the same
    // spectrum raised by 2 |h|.
    EXPECT_NEAR(e[0], E0 + h, 0.005 * E0);
    bool down = false;
    // The spin-down copy is expected at e[0] - 2h, about 0.51 meV higher. All four states are
    // searched because a Landau level is degenerate, and other spin-up states may lie between.
    for (double v : e)
        down = down || std::abs(v - e[0] + 2 * h) < 1e-9;
    EXPECT_TRUE(down);
}

TEST(SingleBandPhysics, MagneticPhasesAreGaugeInvariant) {
    const int n[3] = {5, 5, 4};
    const Matrix3 mass = anisotropicMass();
    // A shifted origin changes the coordinates and with them the vector potential, but not the
    // field. That is a gauge change: matrix entries gain phases and the eigenvalues must stay.
    const double B[3] = {3, -5, 7}, shifted[3] = {3.7, -2.1, 1.3};
    SingleBand<complex8> a(3, n, 0.8, NEUMANN, 2, false), b(3, n, 0.8, NEUMANN, 2, false, shifted);
    magneticOperator(a, B, 1.2, &mass);
    magneticOperator(b, B, 1.2, &mass);
    // The matrix has 2 * 5 * 5 * 4 = 200 rows, so these are complete spectra.
    const auto ea = spectrum(a, 200), eb = spectrum(b, 200);
    double largest = 0, difference = 0;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        largest = std::max(largest, std::abs(ea[i]));
        difference = std::max(difference, std::abs(ea[i] - eb[i]));
    }
    // The tolerance scales with the largest eigenvalue because rounding in the diagonalization
    // grows with the size of the matrix entries.
    EXPECT_LT(difference, 1e-12 * largest);
    // The phases change the matrix: a different field gives a different spectrum.
    SingleBand<complex8> c(3, n, 0.8, NEUMANN, 2, false);
    const double other[3] = {3, -5, 9};
    magneticOperator(c, other, 1.2, &mass);
    EXPECT_GT(std::abs(spectrum(c, 1)[0] - ea[0]), 1e-6);

    // Without a field the phases are 1 and the diagonal links rebuilt from the lists equal the plain ones.
    const double zero[3] = {0, 0, 0};
    // The first operator has a field set to zero and thus takes the magnetic path; the second has
    // none set. The g factor of 1.2 adds nothing at zero field, so the matrices can be compared
    // entry by entry.
    SingleBand<complex8> field(3, n, 0.8, NEUMANN, 2, false), plain(3, n, 0.8, NEUMANN, 2, false);
    magneticOperator(field, zero, 1.2, &mass);
    plain.setup();
    plain.fill([&](int, int, int, double& E, Matrix3& M) {
        E = 0;
        M = mass;
    });
    const double k0[3] = {0, 0, 0};
    plain.assemble(k0);
    EXPECT_LT(maxDifference(denseMatrix(*field.op), denseMatrix(*plain.op)), 1e-13);
}

} // namespace
