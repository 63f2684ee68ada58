// The local k.p operator of a cell for box integration and its basis
// change: the zero-order part in the bases of zincblende and wurtzite, the
// momentum coupling in its two forms, hydrostatic strain, the tables of the
// basis change and the Hermiticity checks; the rotations and the scale
// factor; the node blocks against the stencil of one band pair, and the
// optical operator against the derivative of the Hamiltonian.
#include "kp_matrix_fixture.hpp"

#include "discretization/box_int_routines.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_deformation_pot.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_imported_strain.hpp"

#include <cmath>
#include <memory>

namespace {

namespace kb = sq3::discretize_kp_box;
namespace bi = sq3::box_int_routines;
using sq3::at1;
using test_support::run_captured;
using cplx = std::complex<double>;

// Shares one way of building the operator among the tests. Band positions and directions are
// counted from 1: c0 is the zero order in k, cl and cr are the left and right first-order sets
// with one direction index, and c2 is the second order with two. Material, strain and switches are
// global state read while the operator is built, so a test sets them before it calls
// cell_operator.
class KpBoxOperator : public KpMatrix {
  protected:
    // The operator of material point 1 in the crystal's basis.
    std::unique_ptr<kb::cell_operator> cell_operator(const std::string& crystal) {
        std::array<double, 21> p{};
        // EXPECT is used here because the fatal ASSERT macros of GoogleTest need a function that
        // returns void, and this one returns the operator.
        EXPECT_TRUE(sq3::extract_kp_parameters::get_kp_parameters(1, p));
        auto h = std::make_unique<kb::cell_operator>();
        // A stop inside the library is caught by run_captured and becomes a test failure that
        // shows the printed output and the message. The operator is returned even then, so later
        // checks of the caller still run.
        const auto r = run_captured([&] { kb::kphamiltonian(1, p, crystal, *h); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        return h;
    }
    // Gives the tests the same 21 numbers that cell_operator feeds into the Hamiltonian, so
    // expected values follow the material in use. The tests read index 12 as P1, 16 and 17 as the
    // conduction and valence energies, and 18 to 20 as d1, d2 and d3. The values belong to the
    // current material and have to be fetched again after gaas is called with another one.
    static std::array<double, 21> parameters() {
        std::array<double, 21> p{};
        sq3::extract_kp_parameters::get_kp_parameters(1, p);
        return p;
    }
    // Every entry of c0 except the listed ones is zero.
    static void expect_only(const kb::cell_operator& h,
                            const std::vector<std::tuple<int, int, cplx>>& entries) {
        // All 64 entries are visited, so a coupling that appears where none is listed fails as
        // surely as a wrong listed value. Both halves of a coupling have to be listed, since (4,
        // 8) does not imply (8, 4).
        for (int c = 1; c <= 8; ++c)
            for (int r = 1; r <= 8; ++r) {
                cplx want = 0;
                // The scan does not stop at a match, so if a position were listed twice the last
                // value would count.
                for (const auto& [er, ec, v] : entries)
                    if (er == r && ec == c) want = v;
                EXPECT_NEAR(std::abs(h.c0(r, c) - want), 0.0, 1e-12) << "C0(" << r << "," << c << ")";
            }
    }
};

// The spin-orbit test matrix on positions 3..8: d2, d3 and c on the local
// diagonal entries 1, 2, 4, 5.
void spin_orbit(kb::cell_operator& h, double c, double d2, double d3) {
    // Entries come in conjugate pairs, which keeps the matrix Hermitian as change_kp_basis
    // demands. Only the listed positions are written and the others keep what they held, so the
    // operator has to be empty beforehand.
    const cplx i(0, 1);
    // Shifts the local indices past the two S states: set(1, 2, v) writes c0(3, 4) and set(6, 1,
    // v) writes c0(8, 3).
    const auto set = [&](int r, int s, cplx v) { h.c0(2 + r, 2 + s) = v; };
    set(1, 2, -i * d2);
    set(2, 1, i * d2);
    set(4, 5, i * d2);
    set(5, 4, -i * d2);
    set(1, 6, d3);
    set(6, 1, d3);
    set(2, 6, -i * d3);
    set(6, 2, i * d3);
    set(3, 4, -d3);
    set(4, 3, -d3);
    set(3, 5, i * d3);
    set(5, 3, -i * d3);
    // Local entries 3 and 6 are the two Z states, at positions 5 and 8 before the basis change.
    // They get no diagonal term, which is why c shows up only on the X and Y combinations later.
    for (int n : {1, 2, 4, 5})
        set(n, n, c);
}

} // namespace

// Zincblende must come out fully diagonal, while wurtzite keeps four off-diagonal entries from d3.
// The operator is built for real material parameters, so this covers the filling of the zero order
// together with the basis change.
TEST_F(KpBoxOperator, ZeroOrderPartInTheBasisOfTheCrystal) {
    gaas(1, 3);
    // The shift is a global that moves conduction and valence energies alike. The wurtzite half
    // below expects energies without the 0.05, so it depends on the shift being zero again after
    // fresh().
    kb::e_pot_shift = 0.05;
    const auto p = parameters();
    // Index 19 holds a third of the splitting. Four states rise by so / 3 and two fall by 2 * so /
    // 3, so the shifts add up to zero and ev stays the mean of the six valence entries.
    const double so = 3 * p[19]; // Delta_so
    const double ec = p[16] + 0.05, ev = p[17] + 0.05;
    expect_only(*cell_operator("zb"), {{1, 1, ec},
                                       {2, 2, ec},
                                       {3, 3, ev + so / 3},
                                       {4, 4, ev + so / 3},
                                       {5, 5, ev + so / 3},
                                       {6, 6, ev + so / 3},
                                       {7, 7, ev - 2 * so / 3},
                                       {8, 8, ev - 2 * so / 3}});

    fresh();
    gaas(1, 3, 1.0, {}, "GaN", 3);
    const auto w = parameters();
    const double d1 = w[18], d2 = w[19], d3 = w[20], v = w[17];
    // d1 and d2 act only on positions 3 to 6, the X and Y combinations, so the Z states at 7 and 8
    // stay at v. d3 ties each Z state to one of the combinations lowered by d2: 8 to 4 and 7 to 6.
    expect_only(*cell_operator("wz"), {{1, 1, w[16]},
                                       {2, 2, w[16]},
                                       {3, 3, v + d1 + d2},
                                       {5, 5, v + d1 + d2},
                                       {4, 4, v + d1 - d2},
                                       {6, 6, v + d1 - d2},
                                       {7, 7, v},
                                       {8, 8, v},
                                       {4, 8, std::sqrt(2.0) * d3},
                                       {8, 4, std::sqrt(2.0) * d3},
                                       {6, 7, std::sqrt(2.0) * d3},
                                       {7, 6, std::sqrt(2.0) * d3}});
}

TEST_F(KpBoxOperator, MomentumCouplingInItsLeftAndRightSets) {
    // Wurtzite keeps Z up at position 7: the S-Z coupling along z is P1.
    gaas(1, 3, 1.0, {}, "GaN", 3);
    const double p1 = parameters()[12];
    const cplx i(0, 1);
    // Without symmetrization the whole coupling sits in one set per entry: cl(1, 7) = i P1 and
    // cr(7, 1) = -i P1. With it each set carries half of both entries. The sum cl + cr is the same
    // in the two forms, i P1 at (1, 7) and -i P1 at (7, 1).
    for (const bool symmetric : {false, true}) {
        // The switch takes effect while the operator is built, so it is set before cell_operator
        // and the operator is built anew in each pass.
        sq3::control_numeric::kpcvtermsymmetrizationl = symmetric;
        const auto h = cell_operator("wz");
        const double f = symmetric ? 0.5 : 1.0;
        EXPECT_NEAR(std::abs(h->cl(1, 7, 3) - i * f * p1), 0.0, 1e-12) << symmetric;
        EXPECT_NEAR(std::abs(h->cl(7, 1, 3) - (symmetric ? -i * f * p1 : cplx(0))), 0.0, 1e-12) << symmetric;
        EXPECT_NEAR(std::abs(h->cr(7, 1, 3) + i * f * p1), 0.0, 1e-12) << symmetric;
        EXPECT_NEAR(std::abs(h->cr(1, 7, 3) - (symmetric ? i * f * p1 : cplx(0))), 0.0, 1e-12) << symmetric;
    }
}

TEST_F(KpBoxOperator, HydrostaticStrainShiftsTheValenceDiagonalOnly) {
    gaas(1, 3, 1.0, {}, "GaN", 3);
    // Has to be built before the strain is imported, because the import changes global state that
    // every later operator reads.
    const auto plain = cell_operator("wz");
    const double t = 0.01;
    // The callback ignores its argument and gives every material point the same diagonal tensor,
    // so there is no shear that could create off-diagonal terms.
    test_support::import_strain(sq3::define_geometry::n_material_points, [t](int) {
        sq3::strain_access::tensor e{};
        for (int d = 0; d < 3; ++d)
            e[static_cast<std::size_t>(d)][static_cast<std::size_t>(d)] = t;
        return e;
    });
    const auto strained = cell_operator("wz");
    const auto dp = sq3::input_deformation_pot::get_deformation_pot_vb(1);
    // Both sums follow from equal strain t in the three directions: across belongs to the X and Y
    // states, along to the Z states.
    const double across = (dp.l1 + dp.m1 + dp.m2) * t, along = (2 * dp.m3 + dp.l2) * t;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            // Positions 1 and 2 must not move, 3 to 6 move by across, and 7 and 8 by along. The
            // split at 6 holds for the wurtzite order only, where both Z states come last.
            const double shift = r != c ? 0.0 : (r <= 2 ? 0.0 : (r <= 6 ? across : along));
            EXPECT_NEAR(std::abs(strained->c0(r, c) - plain->c0(r, c) - shift), 0.0, 1e-12) << r << "," << c;
        }
    // Keeps the comparison from passing on vanishing potentials: with t = 0.01 the sum l1 + m1 +
    // m2 has to exceed 0.01 in size.
    EXPECT_GT(std::abs(across), 1e-4);
}

TEST_F(KpBoxOperator, DisplacementGradientTurnsTheWaveVector) {
    // With "strain-transforms-k-vectors" k becomes (1 - D) k: a uniform
    // gradient D = d I scales the second order by (1 - d)^2 and the first by
    // 1 - d; without the switch the gradient is not read. The distortion of
    // imported strain is the strain itself.
    gaas(1, 3, 1.0, {}, "GaN", 3);
    // The expected factors are 0.98 for the first order and 0.98 * 0.98 = 0.9604 for the second. A
    // multiple of the unit matrix does not mix directions, so each entry can be compared with its
    // own counterpart.
    const double d = 0.02;
    test_support::import_strain(sq3::define_geometry::n_material_points, [d](int) {
        sq3::strain_access::tensor g{};
        for (int a = 0; a < 3; ++a)
            g[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = d;
        return g;
    });
    // Unlike in the hydrostatic test, the reference is built after the import. Strain is then
    // present in both operators and the switch is the only difference between them.
    const auto plain = cell_operator("wz");
    sq3::control_numeric::straintransforms_k_vectors = true;
    const auto turned = cell_operator("wz");
    for (int b2 = 1; b2 <= 8; ++b2)
        for (int b1 = 1; b1 <= 8; ++b1) {
            for (int i = 1; i <= 3; ++i) {
                EXPECT_NEAR(std::abs(turned->cl(b1, b2, i) - (1 - d) * plain->cl(b1, b2, i)), 0.0, 1e-12);
                EXPECT_NEAR(std::abs(turned->cr(b1, b2, i) - (1 - d) * plain->cr(b1, b2, i)), 0.0, 1e-12);
                for (int j = 1; j <= 3; ++j)
                    EXPECT_NEAR(
                        std::abs(turned->c2(b1, b2, i, j) - (1 - d) * (1 - d) * plain->c2(b1, b2, i, j)), 0.0,
                        1e-12);
            }
            // The zero order has no factor of k, so turning k must leave it alone. The comparison
            // is exact because both operators compute it from the same input.
            EXPECT_EQ(turned->c0(b1, b2), plain->c0(b1, b2));
        }
}

// Feeds hand-made matrices straight into change_kp_basis, so the tables are tested apart from the
// material parameters.
TEST_F(KpBoxOperator, BasisTablesOfTheCrystals) {
    // The spin-orbit matrix turns diagonal in the zincblende basis.
    auto h = std::make_unique<kb::cell_operator>();
    const double d = 0.1;
    spin_orbit(*h, 0, d, d);
    kb::change_kp_basis(*h, "zb");
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            // With d = 0.1 the diagonal becomes 0.1 at positions 3 to 6 and -0.2 at 7 and 8. The S
            // states and everything off the diagonal are zero.
            const double want = r != c || r < 3 ? 0.0 : (r <= 6 ? d : -2 * d);
            EXPECT_NEAR(std::abs(h->c0(r, c) - want), 0.0, 1e-15) << r << "," << c;
        }
    // In the wurtzite basis: c +- d2 on the (X +- iY) states, sqrt(2) d3 couplings to Z.
    h->clear();
    const double c0 = 0.3, d2 = 0.02, d3 = 0.05;
    spin_orbit(*h, c0, d2, d3);
    kb::change_kp_basis(*h, "wz");
    const double s = std::sqrt(2.0) * d3;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            double want = 0;
            // With the numbers above, positions 3 and 5 become 0.32, positions 4 and 6 become
            // 0.28, and the couplings are about 0.0707. The Z states at 7 and 8 stay zero, since c
            // was not set on them.
            if (r == c && (r == 3 || r == 5)) want = c0 + d2;
            if (r == c && (r == 4 || r == 6)) want = c0 - d2;
            if ((r == 4 && c == 8) || (r == 8 && c == 4) || (r == 6 && c == 7) || (r == 7 && c == 6))
                want = s;
            EXPECT_NEAR(std::abs(h->c0(r, c) - want), 0.0, 1e-15) << r << "," << c;
        }
    // Wurtzite moves Z up from position 5 to 7 and keeps S and Z down, in
    // every coefficient matrix.
    kb::cell_operator x;
    for (int c = 1; c <= 8; ++c)
        for (int r = 1; r <= 8; ++r) {
            // The real part is symmetric and the imaginary part antisymmetric in r and c, so the
            // matrix is Hermitian and passes the check made before the transformation. Each pair
            // of positions has its own real part, and swapping r and c flips the sign of the
            // imaginary part, so a misplaced entry is noticed. For r = 1, c = 7 the value is 0.87
            // - 0.18i.
            const cplx v(0.1 * (r + c) + 0.01 * r * c, 0.03 * (r - c));
            x.c0(r, c) = v;
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j)
                    x.c2(r, c, i, j) = v * (i == j ? 1.0 : 0.0);
        }
    // The change works in place, so x is kept as the source of the expected values.
    kb::cell_operator y = x;
    kb::change_kp_basis(y, "wz");
    // Each item names the position after the change first and the one before it second. Only pairs
    // made of S and Z states appear, because these states are moved or kept, whereas the X and Y
    // states are combined.
    const std::pair<std::pair<int, int>, std::pair<int, int>> kept[] = {
        {{7, 7}, {5, 5}}, {{7, 8}, {5, 8}}, {{8, 8}, {8, 8}}, {{1, 7}, {1, 5}}, {{1, 2}, {1, 2}}};
    for (const auto& [to, from] : kept) {
        EXPECT_NEAR(std::abs(y.c0(to.first, to.second) - x.c0(from.first, from.second)), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(y.c2(to.first, to.second, 2, 2) - x.c2(from.first, from.second, 2, 2)), 0.0,
                    1e-15);
    }
    const auto other = run_captured([&] { kb::change_kp_basis(y, "cu"); });
    EXPECT_TRUE(other.stopped());
    EXPECT_TRUE(test_support::has_line(
        other.out, " Error change_kp_basis: Crystal structure different from 'zb' and 'wz'."));
}

// The constant and quadratic checks are reached through change_kp_basis, which runs them before it
// transforms, and also by a direct call. The text passed to checkhermiticity returns as the last
// printed line and tells which stage failed.
TEST_F(KpBoxOperator, HermiticityChecksOfTheCoefficients) {
    // A diagonal entry with an imaginary part: the difference is twice it.
    const struct {
        double imaginary;
        bool fails;
    } diagonal[] = {{6e-11, true}, {5e-11, false}, {5.000001e-11, true}};
    // The three values bracket the limit. 5e-11 gives a difference of exactly 1e-10, which still
    // passes, so the limit itself is allowed. 5.000001e-11 lies just beyond it and 6e-11 gives
    // 1.2e-10.
    for (const auto& c : diagonal) {
        kb::cell_operator h;
        h.c0(4, 4) = cplx(1.0, c.imaginary);
        const auto r = run_captured([&] { kb::change_kp_basis(h, "zb"); });
        EXPECT_EQ(r.stopped(), c.fails) << c.imaginary;
        if (!c.fails) continue;
        const auto lines = test_support::lines_of(r.out);
        // Fatal on purpose, as the indexing below needs all six lines.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], " i =            4   j =            4");
        EXPECT_EQ(lines[4], " Hamiltonian matrix is not hermitian: constant terms");
        EXPECT_EQ(lines[5], " before transformation");
    }
    // The second-order check pairs C2(b1, b2, i, j) with C2(b2, b1, j, i).
    kb::cell_operator q;
    // The partner has both the bands and the directions swapped. The values are real, so
    // conjugation plays no part here.
    q.c2(1, 2, 1, 2) = q.c2(2, 1, 2, 1) = 1.0;
    EXPECT_FALSE(run_captured([&] { kb::checkhermiticity(q, "before transformation"); }).stopped());
    // Without this, c2(2, 1, 2, 1) from the case above would remain and still match c2(1, 2, 1,
    // 2).
    q.clear();
    // Here the bands are swapped but the directions are not, so neither entry finds its partner.
    q.c2(1, 2, 1, 2) = q.c2(2, 1, 1, 2) = 1.0;
    const auto quad = run_captured([&] { kb::change_kp_basis(q, "zb"); });
    ASSERT_TRUE(quad.stopped());
    const auto lines = test_support::lines_of(quad.out);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "           1           2");
    EXPECT_EQ(lines[8], " Hamiltonian matrix is not hermitian: quadratic terms");
    EXPECT_EQ(lines[9], " before transformation");
    EXPECT_EQ(q.c2(1, 2, 1, 2), cplx(1.0)); // nothing transformed
    // A left set without its right partner, in either order of the pair.
    for (const bool lower : {false, true}) {
        // A new operator in each pass leaves exactly one first-order entry set and the right set
        // empty. The two passes show that the check finds a lone entry above the diagonal as well
        // as below it.
        kb::cell_operator l;
        (lower ? l.cl(3, 1, 1) : l.cl(1, 3, 1)) = cplx(0, 1);
        const auto lin = run_captured([&] { kb::checkhermiticity(l, "after transformation"); });
        ASSERT_TRUE(lin.stopped()) << lower;
        EXPECT_EQ(test_support::tail(lin.out, 2),
                  (std::vector<std::string>{" Hamiltonian matrix is not hermitian: linear terms",
                                            " after transformation"}));
    }
}

TEST_F(KpBoxOperator, RotationsAndScaleFactor) {
    // A quarter turn about z: x goes to y.
    const kb::matrix3r r{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    std::array<std::array<cplx, 3>, 3> x{{{2.0, 0, 0}, {0, 3.0, 0}, {0, 0, 5.0}}};
    // The tensor is turned on both of its indices, so the 2 of xx moves to yy and the 3 of yy to
    // xx. A turn the other way would give the same result.
    kb::rotate_quad(r, x);
    EXPECT_EQ(x[0][0], cplx(3.0));
    EXPECT_EQ(x[1][1], cplx(2.0));
    EXPECT_EQ(x[2][2], cplx(5.0));
    std::array<cplx, 3> v{cplx(0, 7.0), 0, 0};
    kb::rotate_linear(r, v);
    // This settles the sense of rotation: the opposite turn would put -7i here.
    EXPECT_EQ(v[1], cplx(0, 7.0));
    EXPECT_EQ(v[0], cplx(0));

    // The expected values follow sqrt(2^dim / product of the pair sums), with one pair of lengths
    // per direction. The last case gives (1 + 3) * (2 + 2) * (0.5 + 1.5) = 32 and sqrt(8 / 32) =
    // 0.5. In the 1D case the nines lie beyond the dimension and must not count, and a zero on one
    // side is allowed because only the sum enters.
    const struct {
        int dim;
        std::array<double, 6> hv;
        double diag;
    } cases[] = {{1, {0, 2.5, 9, 9, 9, 9}, std::sqrt(2 / 2.5)},
                 {2, {1, 1, 1, 1, 0, 0}, 1.0},
                 {3, {1, 1, 1, 1, 1, 1}, 1.0},
                 {3, {1, 3, 2, 2, 0.5, 1.5}, std::sqrt(8.0 / 32.0)}};
    for (const auto& c : cases) {
        sq3::module_common_masks::domain_dimension = c.dim;
        EXPECT_NEAR(kb::get_diag(c.hv), c.diag, 1e-15) << c.dim;
    }
    // In 2D the product is (1 + 2) * (0 + 0) = 0, which stops the run. The third pair is not part
    // of the product but is printed all the same.
    sq3::module_common_masks::domain_dimension = 2;
    const auto zero = run_captured([] { kb::get_diag({1, 2, 0, 0, 5, 6}); });
    EXPECT_TRUE(zero.stopped());
    EXPECT_EQ(
        test_support::lines_of(zero.out),
        (std::vector<std::string>{" hV(1) =   1.0000000000000000   hV(2) =   2.0000000000000000",
                                  " hV(3) =   0.0000000000000000   hV(4) =   0.0000000000000000",
                                  " hV(5) =   5.0000000000000000   hV(6) =   6.0000000000000000",
                                  " val =   0.0000000000000000", " Error Get_diag: Division by zero."}));
}

TEST_F(KpBoxOperator, NodeBlocksAreTheStencilsOfEveryBandPair) {
    // A 2D GaAs cluster with a potential that differs from cell to cell, at a
    // general wave vector: the blocks of an interior node, all pairs at once,
    // are the stencils of discretize_element (Hamiltonian) and of
    // discretize_nabla_operator (optical operator) of each pair.
    gaas(2, 5);
    // The values run from 0 to 0.06 and repeat after seven entries, so mixing up neighbouring
    // cells shows in the Hamiltonian.
    for (std::size_t a = 0; a < phi.size(); ++a)
        phi[a] = 0.01 * static_cast<double>(a % 7);
    controls(2, "box-integration");
    sq3::box_int_routines::setperiodiclength_global(1, {"dir", "dir", "dir"}, false);
    const std::array<double, 3> k{0.02, -0.01, 0.005}, e{0.3, 0.5, -0.2};
    // This is node 13: counting from 1, two steps in along each direction when a row holds five
    // nodes, which keeps it away from the boundary.
    const int iqr = 1 + 2 + 5 * 2;
    const auto [i, j, kk] = sq3::structure_functions::getphysicalgridpoint_from_iqr(1, iqr);
    for (const bool optics : {false, true}) {
        auto work = std::make_unique<kb::box_workspace>();
        auto point = std::make_unique<kb::box_point>();
        const auto r = run_captured(
            [&] { kb::get_differential_kp_box(iqr, 1, k, optics ? "opt" : "ham", e, *point, *work); });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        namespace br = sq3::mod_box_int_routines;
        std::array<int, 4> cells{};
        // Fixes the order of the four cells around the node. Operators, parameter rows and octant
        // arrays below all rely on this same order.
        bi::adjoining_mat_points(i, j, kk, br::periodiclv, br::neumannlv, br::min_pointv, br::max_pointv,
                                 false, cells);
        std::string crystal;
        const auto par = sq3::extract_kp_parameters::get_kp_material_parameters(i, j, kk, optics, crystal);
        std::vector<std::unique_ptr<kb::cell_operator>> ops;
        for (int o = 1; o <= 4; ++o) {
            ops.push_back(std::make_unique<kb::cell_operator>());
            // Cells and parameter rows are counted from 1 while ops is indexed from 0, so cell o
            // ends up in ops[o - 1].
            kb::kphamiltonian(at1(cells, o), par.row(o), crystal, *ops.back());
        }
        const auto hv =
            bi::get_hv_periodic(i, j, kk, br::periodiclv, br::neumannlv, br::min_pointv, br::max_pointv);
        for (int b2 = 1; b2 <= 8; ++b2)
            for (int b1 = 1; b1 <= 8; ++b1) {
                // Value-initialised for each pair because the loop below fills only the first four
                // octants, which is all that a 2D node has.
                bi::octant_tensors<cplx> e2{};
                bi::octant_vectors<cplx> el{}, er{};
                bi::octant_scalars<cplx> e0{};
                for (std::size_t o = 0; o < 4; ++o) {
                    for (int a = 1; a <= 3; ++a) {
                        for (int b = 1; b <= 3; ++b)
                            e2[o][static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(b - 1)] =
                                ops[o]->c2(b1, b2, a, b);
                        el[o][static_cast<std::size_t>(a - 1)] = ops[o]->cl(b1, b2, a);
                        er[o][static_cast<std::size_t>(a - 1)] = ops[o]->cr(b1, b2, a);
                    }
                    e0[o] = ops[o]->c0(b1, b2);
                }
                std::array<cplx, 27> want;
                if (optics) {
                    // The zero order e0 is not passed, since it does not depend on k and drops out
                    // of the derivative. The lengths go in as one pair per direction, with the
                    // side as the first index of hv.
                    want = kb::discretize_nabla_operator(e2, el, er, k, {hv[0][0], hv[1][0]},
                                                         {hv[0][1], hv[1][1]}, {hv[0][2], hv[1][2]}, e);
                } else {
                    bi::stencil_c s;
                    bi::discretize_element(s, e2, el, er, e0, k, {hv[0][0], hv[1][0]}, {hv[0][1], hv[1][1]},
                                           {hv[0][2], hv[1][2]});
                    want = s.v;
                }
                for (int m = 1; m <= 27; ++m)
                    EXPECT_NEAR(std::abs(point->blocks(b1, b2, m) - at1(want, m)), 0.0, 1e-10)
                        << (optics ? "opt" : "ham") << " pair " << b1 << "," << b2 << " block " << m;
            }
        // The zeros for the third direction do no harm, as get_diag uses only the first two pairs
        // in 2D.
        EXPECT_NEAR(point->diag, kb::get_diag({hv[0][0], hv[1][0], hv[0][1], hv[1][1], 0, 0}), 1e-15);
    }
}

// For one band, H = a k^2 + b k + c gives ((k + 1)^2 - (k - 1)^2) / 2 = 2k, so the difference is 2
// a k + b with no remainder. The constant term, and the potential with it, cancels.
TEST_F(KpBoxOperator, OpticalOperatorIsTheDerivativeOfTheHamiltonian) {
    // H is quadratic in k, so its central difference at unit steps along e is
    // exact: the assembled "opt" matrix is (H(k + e) - H(k - e)) / 2.
    gaas(2, 4);
    for (std::size_t a = 0; a < phi.size(); ++a)
        phi[a] = 0.02 * static_cast<double>(a % 5);
    controls(2, "box-integration");
    const std::vector<std::string> walls{"per", "dir"};
    // e has unit length, as 0.36 + 0.64 = 1, and it is used undivided both as the step and as the
    // direction of the optical operator.
    const std::array<double, 3> k{0.01, 0.02, -0.03}, e{0.6, -0.8, 0.0};
    const auto up = assemble("lapack", walls, k[0] + e[0], k[1] + e[1], k[2] + e[2]);
    const auto down = assemble("lapack", walls, k[0] - e[0], k[1] - e[1], k[2] - e[2]);
    const auto opt = assemble("lapack", walls, k[0], k[1], k[2], {"opt", e});
    ASSERT_FALSE(opt.stopped) << opt.out << opt.message;
    // The three matrices are read with the same indices below, so a difference in size has to end
    // the test here.
    ASSERT_EQ(opt.n, up.n);
    double worst = 0, largest = 0;
    for (int c = 1; c <= opt.n; ++c)
        for (int r = 1; r <= c; ++r) {
            worst = std::max(worst, std::abs(opt(r, c) - 0.5 * (up(r, c) - down(r, c))));
            largest = std::max(largest, std::abs(opt(r, c)));
        }
    EXPECT_LT(worst, 1e-9);
    // Two empty matrices would satisfy the comparison above, so a sizeable entry is required as
    // well.
    EXPECT_GT(largest, 1.0);
    // The scale factor comes from the grid lengths alone, hence the exact comparison between the
    // two jobs.
    EXPECT_EQ(opt.diag, up.diag);

    // The entry's own checks.
    auto work = std::make_unique<kb::box_workspace>();
    auto point = std::make_unique<kb::box_point>();
    // Each case breaks one argument and keeps the others valid, so the message can be tied to a
    // single check. "Ham" shows that the job name is compared with its case.
    const struct {
        int iqr, num_qc;
        const char* job;
        const char* message;
    } failures[] = {{1, 2, "ham", "Error get_differential_kp_box: num_qc out of range."},
                    {17, 1, "ham", "Error get_differential_kp_box: iqr out of range."},
                    {1, 1, "Ham", "discretize_kp_box: job name error"}};
    for (const auto& f : failures)
        EXPECT_EQ(run_captured([&] {
                      kb::get_differential_kp_box(f.iqr, f.num_qc, k, f.job, e, *point, *work);
                  }).message,
                  f.message);
}
