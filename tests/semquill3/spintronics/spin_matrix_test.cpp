// The device matrix E*1 - H - Sigma of the spin NEGF mode: its entries
// against a worked case and against an independent assembly from Pauli
// matrices and central differences, the band form against the dense form,
// the lead and scattering terms, and the periodic closure.
#include "spin_device_fixture.hpp"

#include <array>
#include <random>

using namespace spin_test;

namespace {

const complex8 I(0.0, 1.0);

// Pauli matrices, index (spin, spin), spin up first.
complex8 pauli(int which, int s, int t) {
    // Indexed as [matrix][row spin][column spin] with x, y and z at 0, 1 and 2. The spins are
    // passed as 1 and 2 and shifted to zero-based positions, so pauli(1, 1, 2) is -i.
    static const std::array<std::array<std::array<complex8, 2>, 2>, 3> p{
        {{{{0.0, 1.0}, {1.0, 0.0}}}, {{{0.0, -I}, {I, 0.0}}}, {{{1.0, 0.0}, {0.0, -1.0}}}}};
    return p[static_cast<std::size_t>(which)][static_cast<std::size_t>(s - 1)]
            [static_cast<std::size_t>(t - 1)];
}

// Position in the dense order: x runs fastest, then y, then spin. On a 3 x 2 grid, site (2, 1)
// with spin down is 2 + 0 + 6 = 8.
int dense(int ix, int iy, int s) {
    return ix + (iy - 1) * nc::nx + (s - 1) * nc::nx * nc::ny;
}
// Position in the band order: spin runs fastest, then x, then y. Site (2, 1) with spin down is 2*2
// - 2 + 2 = 4, whereas the dense order puts it a whole spin block away. Keeping the two spins of a
// site adjacent is what keeps the band narrow.
int interleaved(int ix, int iy, int s) {
    return 2 * (ix + (iy - 1) * nc::nx) - 2 + s;
}

// E*1 - H assembled from the operators: hopping, potential, the Zeeman term
// b.sigma and rashba (sx ky - sy kx) + bia (sy ky - sx kx) with k = -i d/dx
// by central differences.
sq3::matrix<complex8> reference_matrix(double energy) {
    // The matrix has both spins even when gv::include_spinl is false. The spinless test makes use
    // of this and compares with the spin-up block at the top left.
    const int nx = nc::nx, ny = nc::ny, n = 2 * nx * ny;
    sq3::matrix<complex8> a(n, n);
    for (int iy = 1; iy <= ny; ++iy)
        for (int ix = 1; ix <= nx; ++ix)
            for (int s = 1; s <= 2; ++s)
                for (int t = 1; t <= 2; ++t) {
                    const int r = dense(ix, iy, s);
                    complex8 h = pc::bx_field * pauli(0, s, t) + pc::by_field * pauli(1, s, t) +
                                 pc::bz_field * pauli(2, s, t);
                    if (s == t) h += 2 * pc::kinetic_x + 2 * pc::kinetic_y + gv::potentialm(ix, iy);
                    // Entries are accumulated as E*1 - H, so each term of H is subtracted. The
                    // energy appears for equal spins alone, while the field also connects the two
                    // spins of a site.
                    a(r, dense(ix, iy, t)) += (s == t ? energy : 0.0) - h;
                    // kx couples ix to ix +- 1 with -+ i/(2 dx), ky likewise.
                    const complex8 kx = -I / (2 * nc::delta_x), ky = -I / (2 * nc::delta_y);
                    // The part of the spin-orbit term containing kx is -(rashba sy + bia sx) kx.
                    // The step to the lower neighbour has the opposite sign, which is why the
                    // backward lines below use -to_x.
                    const complex8 to_x =
                        -pc::rashba_x * pauli(1, s, t) * kx - pc::bia_x * pauli(0, s, t) * kx;
                    const complex8 to_y =
                        pc::rashba_y * pauli(0, s, t) * ky + pc::bia_y * pauli(1, s, t) * ky;
                    // H contains -kinetic_x between neighbours, so E*1 - H gains +kinetic_x.
                    // Neighbours beyond the edge are skipped, which gives hard walls; the periodic
                    // closure is not part of this reference.
                    if (ix < nx) a(r, dense(ix + 1, iy, t)) -= to_x - (s == t ? pc::kinetic_x : 0.0);
                    if (ix > 1) a(r, dense(ix - 1, iy, t)) -= -to_x - (s == t ? pc::kinetic_x : 0.0);
                    if (iy < ny) a(r, dense(ix, iy + 1, t)) -= to_y - (s == t ? pc::kinetic_y : 0.0);
                    if (iy > 1) a(r, dense(ix, iy - 1, t)) -= -to_y - (s == t ? pc::kinetic_y : 0.0);
                }
    return a;
}

// Fills an n x n self-energy with unrelated complex numbers. Having no symmetry, it exposes a
// transposed index or swapped spin blocks. The generator is passed by reference, so successive
// leads get different numbers.
void random_fill(sq3::negf_array<complex8, 2>& m, int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    sq3::spin_arrays::ensure(m, {n, n}, "test");
    for (complex8& x : m)
        x = complex8(u(rng), u(rng));
}

} // namespace

class SpinMatrix : public spin_device_test {};

TEST_F(SpinMatrix, WorkedCaseRowsInDenseAndBandForm) {
    every_term(2, 1);
    pc::rashba_y = pc::bia_y = 0.0;
    gv::potentialm.fill(0.0);
    get_inverse_green(1.0, 1, false);
    // Dense order u(1), u(2), d(1), d(2). The diagonals -0.6 and -0.4 are -0.5 with bz = 0.1
    // subtracted or added, and 0.5 is kinetic_x. The entry -0.2 + 0.3i is -(bx - i by) with bx =
    // 0.2 and by = 0.3, and -0.1 - 0.15i is -(rashba_x + i bia_x)/(2 dx).
    const complex8 rows[4][4] = {{-0.6, 0.5, {-0.2, 0.3}, {-0.1, -0.15}},
                                 {0.5, -0.6, {0.1, 0.15}, {-0.2, 0.3}},
                                 {{-0.2, -0.3}, {0.1, -0.15}, -0.4, 0.5},
                                 {{-0.1, 0.15}, {-0.2, -0.3}, 0.5, -0.4}};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_NEAR(std::abs(gv::leftm(i, j) - rows[i - 1][j - 1]), 0.0, 1e-15) << i << "," << j;
    // The same numbers in the interleaved order u(1), d(1), u(2), d(2).
    gv::reorderedl = true;
    get_inverse_green(1.0, 1, false);
    // Maps a dense index to its interleaved position: the second dense entry, spin up at site 2,
    // is third in the band order.
    const int order[4] = {1, 3, 2, 4};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(inverse_green_entry(order[i - 1], order[j - 1]), rows[i - 1][j - 1]) << i << "," << j;
}

TEST_F(SpinMatrix, EveryTermAgreesWithTheOperatorsAndTheBandFormHoldsTheSameMatrix) {
    struct grid {
        int nx, ny;
    };
    // The one-point and single-line grids check that no coupling is created beyond an edge, and 3
    // x 4 has all couplings with unequal sides, so that an exchange of nx and ny shows.
    for (const grid g : {grid{1, 1}, grid{1, 4}, grid{4, 1}, grid{3, 4}}) {
        SCOPED_TRACE(testing::Message() << g.nx << " x " << g.ny);
        every_term(g.nx, g.ny);
        const double energy = 0.83;
        const auto reference = reference_matrix(energy);
        get_inverse_green(energy, 1, false);
        const int n = 2 * g.nx * g.ny;
        double worst = 0.0;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                worst = std::max(worst, std::abs(gv::leftm(i, j) - reference(i, j)));
                // No self-energy: E*1 - H is Hermitian.
                EXPECT_EQ(gv::leftm(i, j), std::conj(gv::leftm(j, i)));
            }
        EXPECT_LT(worst, 1e-14);
        // Read back in the interleaved order (zero outside the band), the
        // band form is the dense matrix, so nothing lies outside the band.
        sq3::matrix<complex8> dense_copy(n, n);
        // Copied before the second build, so the comparison does not depend on what the band build
        // does to leftm.
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                dense_copy(i, j) = gv::leftm(i, j);
        gv::reorderedl = true;
        get_inverse_green(energy, 1, false);
        // The farthest coupling goes from spin up at one site to spin down one row higher, 2*nx +
        // 1 positions away. LAPACK's band factorization needs that many rows above the diagonal,
        // as many below, the same again for fill-in, and the diagonal: 3*(2*nx + 1) + 1 = 6*nx +
        // 4, or 22 for nx = 3.
        EXPECT_EQ(gv::abm.extent(1), 6 * g.nx + 4);
        for (int y1 = 1; y1 <= g.ny; ++y1)
            for (int x1 = 1; x1 <= g.nx; ++x1)
                for (int s1 = 1; s1 <= 2; ++s1)
                    for (int y2 = 1; y2 <= g.ny; ++y2)
                        for (int x2 = 1; x2 <= g.nx; ++x2)
                            for (int s2 = 1; s2 <= 2; ++s2)
                                ASSERT_EQ(
                                    inverse_green_entry(interleaved(x1, y1, s1), interleaved(x2, y2, s2)),
                                    dense_copy(dense(x1, y1, s1), dense(x2, y2, s2)));
        // A second build gives the same band.
        std::vector<complex8> first(gv::abm.begin(), gv::abm.end());
        // Were the build to add to existing values instead of starting afresh, the entries would
        // double here.
        get_inverse_green(energy, 1, false);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), gv::abm.begin()));
        // Returns to the dense form for the next grid and releases the band, whose size belongs to
        // this one.
        gv::reorderedl = false;
        gv::abm.deallocate();
    }
}

TEST_F(SpinMatrix, LeadsAreSubtractedAtTheirSitesOncePerContactStep) {
    std::mt19937 rng(7);
    struct grid {
        int nx, ny;
    };
    for (const grid g : {grid{1, 1}, grid{3, 2}}) {
        SCOPED_TRACE(testing::Message() << g.nx << " x " << g.ny);
        every_term(g.nx, g.ny);
        // The left and right leads act on the ny points of a column and the other two on the nx
        // points of a row, each with two spins, which sets the sizes 2*ny and 2*nx.
        random_fill(gv::left_contact_selfm, 2 * g.ny, rng);
        random_fill(gv::right_contact_selfm, 2 * g.ny, rng);
        random_fill(gv::down_contact_selfm, 2 * g.nx, rng);
        random_fill(gv::up_contact_selfm, 2 * g.nx, rng);
        get_inverse_green(0.5, 1, false);
        const int n = 2 * g.nx * g.ny;
        sq3::matrix<complex8> expected(n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                expected(i, j) = gv::leftm(i, j);
        const double area = nc::delta_x * nc::delta_y;
        for (int s = 1; s <= 2; ++s)
            for (int t = 1; t <= 2; ++t) {
                for (int a = 1; a <= g.ny; ++a)
                    for (int b = 1; b <= g.ny; ++b) {
                        // Index within the lead: edge point first, then spin. On the 3 x 2 grid
                        // point 2 with spin down is 4 in the left lead, but dense(1, 2, 2) = 1 + 3
                        // + 6 = 10 in the device.
                        const int r = a + (s - 1) * g.ny, c = b + (t - 1) * g.ny;
                        expected(dense(1, a, s), dense(1, b, t)) -= area * gv::left_contact_selfm(r, c);
                        // The terms are subtracted cumulatively because a corner site belongs to
                        // two leads, and on the 1 x 1 grid all four leads act on the same two
                        // entries.
                        expected(dense(g.nx, a, s), dense(g.nx, b, t)) -=
                            area * gv::right_contact_selfm(r, c);
                    }
                for (int a = 1; a <= g.nx; ++a)
                    for (int b = 1; b <= g.nx; ++b) {
                        const int r = a + (s - 1) * g.nx, c = b + (t - 1) * g.nx;
                        expected(dense(a, 1, s), dense(b, 1, t)) -= area * gv::down_contact_selfm(r, c);
                        expected(dense(a, g.ny, s), dense(b, g.ny, t)) -= area * gv::up_contact_selfm(r, c);
                    }
            }
        const auto r = test_support::run_captured([] { get_inverse_green(0.5, 1, true); });
        EXPECT_EQ(r.out, " adding contacts!\n");
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                EXPECT_NEAR(std::abs(gv::leftm(i, j) - expected(i, j)), 0.0, 1e-13) << i << "," << j;
        // A second step subtracts the leads again: twice the change.
        get_inverse_green(0.5, 1, true);
        // A build with the flag false starts over and discards the contact steps made so far. This
        // gives a clean starting matrix for the two steps that follow.
        get_inverse_green(0.5, 1, false);
        std::vector<complex8> built(gv::leftm.begin(), gv::leftm.end());
        get_inverse_green(0.5, 1, true);
        get_inverse_green(0.5, 1, true);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                // The change made by a single contact step, taken from the expected matrix. The
                // copy is a flat column-major vector, so entry (i, j) is at (j - 1)*n + i - 1; for
                // n = 4, entry (2, 3) is at 9.
                const complex8 once = expected(i, j) - built[static_cast<std::size_t>((j - 1) * n + i - 1)];
                EXPECT_NEAR(std::abs(gv::leftm(i, j) - built[static_cast<std::size_t>((j - 1) * n + i - 1)] -
                                     2.0 * once),
                            0.0, 1e-13);
            }
    }
}

TEST_F(SpinMatrix, ScatteringChangesTheDiagonalOnlyByTheColumnOfItsEnergy) {
    every_term(3, 2);
    gv::scatteringl = true;
    const int n = 12;
    sq3::spin_arrays::ensure(gv::selfrm, {n, 2}, "test");
    for (int k = 1; k <= n; ++k) {
        // Column 1 has a different value in each row, and column 2 holds a constant far from all
        // of them. Reading the wrong energy column or the wrong row would change the result
        // visibly.
        gv::selfrm(k, 1) = complex8(0.01 * k, -0.02 * k);
        gv::selfrm(k, 2) = complex8(-0.5, 0.7);
    }
    gv::scatteringl = false;
    get_inverse_green(0.4, 1, false);
    std::vector<complex8> without(gv::leftm.begin(), gv::leftm.end());
    gv::scatteringl = true;
    get_inverse_green(0.4, 1, false);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            const complex8 change = gv::leftm(i, j) - without[static_cast<std::size_t>((j - 1) * n + i - 1)];
            // The second argument of get_inverse_green is the energy index, 1 here, so column 1 is
            // the one expected. The term is diagonal in site and spin and is scaled by dx dy like
            // the leads.
            const complex8 expected = i == j ? -nc::delta_x * nc::delta_y * gv::selfrm(i, 1) : 0.0;
            EXPECT_NEAR(std::abs(change - expected), 0.0, 1e-14) << i << "," << j;
        }
    // The band form carries no scattering term.
    gv::reorderedl = true;
    // Energy index 2 would bring in the large constant if the term were applied. Entry (1, 1) is
    // site 1 with spin up in both orders, so it can be compared with the dense value without
    // translation.
    get_inverse_green(0.4, 2, false);
    EXPECT_EQ(inverse_green_entry(1, 1), without[0]);
}

TEST_F(SpinMatrix, SpinlessMatrixIsCompleteWhateverTheFlagAndItsBandKeepsTheNearEntries) {
    every_term(3, 4);
    gv::include_spinl = false;
    std::mt19937 rng(3);
    random_fill(gv::left_contact_selfm, 4, rng);
    random_fill(gv::right_contact_selfm, 4, rng);
    random_fill(gv::down_contact_selfm, 3, rng);
    random_fill(gv::up_contact_selfm, 3, rng);
    const int n = 12;
    get_inverse_green(0.7, 1, false);
    std::vector<complex8> with_false(gv::leftm.begin(), gv::leftm.end());
    // Without spin the leads are subtracted during the build itself, so the flag makes no
    // difference and a repeated call does not subtract them twice.
    get_inverse_green(0.7, 1, true);
    EXPECT_TRUE(std::equal(with_false.begin(), with_false.end(), gv::leftm.begin()));
    // Kinetic, potential and leads only: the spinless block of the operator
    // assembly without spin terms.
    pc::rashba_x = pc::rashba_y = pc::bia_x = pc::bia_y = pc::bx_field = pc::by_field = pc::bz_field = 0.0;
    const auto reference = reference_matrix(0.7);
    const double area = nc::delta_x * nc::delta_y;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
            complex8 expected = reference(i, j);
            // Recovers the grid position from the spinless index: on this 3 x 4 grid i = 5 is x =
            // 2, y = 2. A corner site fulfils two of the conditions below and receives both leads.
            const int xi = (i - 1) % 3 + 1, yi = (i - 1) / 3 + 1, xj = (j - 1) % 3 + 1, yj = (j - 1) / 3 + 1;
            if (xi == 1 && xj == 1) expected -= area * gv::left_contact_selfm(yi, yj);
            if (xi == 3 && xj == 3) expected -= area * gv::right_contact_selfm(yi, yj);
            if (yi == 1 && yj == 1) expected -= area * gv::down_contact_selfm(xi, xj);
            if (yi == 4 && yj == 4) expected -= area * gv::up_contact_selfm(xi, xj);
            EXPECT_NEAR(std::abs(gv::leftm(i, j) - expected), 0.0, 1e-14) << i << "," << j;
        }
    gv::reorderedl = true;
    get_inverse_green(0.7, 1, false);
    // Without spin the neighbouring row is nx = 3 positions away, so the storage is 3*nx + 1 = 10
    // rows by the same count as in the spin case.
    EXPECT_EQ(gv::abm.extent(1), 3 * 3 + 1);
    // The x leads connect all rows of an edge column. Rows 1 and 2 are 3 positions apart and stay
    // in the band, while rows 1 and 3 are 6 apart and read back as zero.
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(inverse_green_entry(i, j), std::abs(i - j) <= 3 ? gv::leftm(i, j) : complex8(0.0));
}

TEST_F(SpinMatrix, BandedContactStepActsOnTheEdgeRowsInInterleavedOrder) {
    std::mt19937 rng(11);
    struct grid {
        int nx, ny;
    };
    for (const grid g : {grid{2, 3}, grid{2, 1}}) {
        SCOPED_TRACE(testing::Message() << g.nx << " x " << g.ny);
        every_term(g.nx, g.ny);
        gv::reorderedl = true;
        random_fill(gv::down_contact_selfm, 2 * g.nx, rng);
        random_fill(gv::up_contact_selfm, 2 * g.nx, rng);
        // Filled although the band form takes no left lead: the expected matrix below contains no
        // trace of it, so any use of it would show.
        random_fill(gv::left_contact_selfm, 2 * g.ny, rng);
        get_inverse_green(0.3, 1, false);
        // In the interleaved order the m = 2*nx entries of a row are contiguous, so the down lead
        // is the leading block and the up lead the trailing one.
        const int n = 2 * g.nx * g.ny, m = 2 * g.nx;
        sq3::matrix<complex8> before(n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                before(i, j) = inverse_green_entry(i, j);
        const auto r = test_support::run_captured([] { get_inverse_green(0.3, 1, true); });
        EXPECT_EQ(r.out, "");
        const double area = nc::delta_x * nc::delta_y;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                complex8 expected = before(i, j);
                // The lead indices already follow the interleaved order and need no translation.
                // On the 2 x 1 grid n equals m, and both leads are subtracted from the same block.
                if (i <= m && j <= m) expected -= area * gv::down_contact_selfm(i, j);
                if (i > n - m && j > n - m) expected -= area * gv::up_contact_selfm(i - n + m, j - n + m);
                EXPECT_NEAR(std::abs(inverse_green_entry(i, j) - expected), 0.0, 1e-14) << i << "," << j;
            }
    }
}

TEST_F(SpinMatrix, PeriodicClosureCopiesTheNeighbourCouplingsAcrossTheBoundary) {
    struct grid {
        int nx, ny;
        const char* direction;
    };
    // In the grids with two points along the closed direction the first and last lines are already
    // neighbours. The closure must then add to the existing couplings; overwriting them would fail
    // here.
    for (const grid g : {grid{3, 4, "y"}, grid{2, 2, "y"}, grid{4, 3, "x"}, grid{2, 3, "x"}}) {
        SCOPED_TRACE(testing::Message() << g.nx << " x " << g.ny << " " << g.direction);
        every_term(g.nx, g.ny);
        get_inverse_green(0.6, 1, false);
        const int n = 2 * g.nx * g.ny;
        sq3::matrix<complex8> expected(n, n);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                expected(i, j) = gv::leftm(i, j);
        const bool x = std::string(g.direction) == "x";
        const int last = x ? g.nx : g.ny, lines = x ? g.ny : g.nx;
        auto at = [&](int along, int line, int s) {
            return x ? dense(along, line, s) : dense(line, along, s);
        };
        // For four points the entry (1, 4) receives the coupling (2, 1), and (4, 1) receives (3,
        // 4). The sources are read from the untouched leftm while the sums go into the copy, so no
        // added term is read back as a source.
        for (int line = 1; line <= lines; ++line)
            for (int s = 1; s <= 2; ++s)
                for (int t = 1; t <= 2; ++t) {
                    // Translation: 1 -> 0 is 2 -> 1, last -> last + 1 is last - 1 -> last.
                    expected(at(1, line, s), at(last, line, t)) += gv::leftm(at(2, line, s), at(1, line, t));
                    expected(at(last, line, s), at(1, line, t)) +=
                        gv::leftm(at(last - 1, line, s), at(last, line, t));
                }
        const auto r = test_support::run_captured([&] { make_periodic(g.direction); });
        EXPECT_EQ(r.out, std::string(" make the inverse Green's function periodic in ") + g.direction + "\n");
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                EXPECT_EQ(gv::leftm(i, j), expected(i, j)) << i << "," << j;
    }
}

TEST_F(SpinMatrix, PeriodicClosureWithOnePointAlongItsDirectionStops) {
    for (const char* direction : {"x", "y"}) {
        // Gives the closed direction a single point and the other three. With one point there is
        // no second line whose coupling could be copied across the boundary.
        every_term(std::string(direction) == "x" ? 1 : 3, std::string(direction) == "y" ? 1 : 3);
        get_inverse_green(0.6, 1, false);
        const auto r = test_support::run_captured([&] { make_periodic(direction); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, std::string("Error make_periodic: the device has 1 grid point along ") +
                                        direction + "; it cannot be made periodic in that direction."))
            << r.out;
    }
}

TEST_F(SpinMatrix, RunResetReleasesTheWorkArraysAndRestoresTheStartValues) {
    every_term(3, 2);
    // These settings are moved away from their start values first. Without that the comparisons
    // after the reset would hold even if it did nothing.
    gv::include_spinl = false;
    gv::negfspindirectoryc = "elsewhere/";
    pc::periodicl = true;
    nc::ne = 9;
    get_inverse_green(0.5, 1, false);
    test_support::run_captured([] { solve_green(1); });
    // Confirms that solve_green really allocated the array, so that finding it released later says
    // something about the reset.
    ASSERT_TRUE(gv::greenrm.allocated());
    sq3::run_state::reset_all();
    for (const auto* a : {&gv::leftm, &gv::greenrm, &gv::diag_greenrm, &gv::left_contact_selfm})
        EXPECT_FALSE(a->allocated());
    EXPECT_FALSE(gv::potentialm.allocated());
    EXPECT_FALSE(gv::ipiv.allocated());
    EXPECT_TRUE(gv::include_spinl);
    EXPECT_EQ(gv::negfspindirectoryc, "NEGF_spin/");
    EXPECT_FALSE(pc::periodicl);
    // The grid returns to its empty state, while the energy settings return to nonzero start
    // values, so the reset has to restore defaults and not simply clear everything.
    EXPECT_EQ(nc::nx, 0);
    EXPECT_EQ(nc::ne, 120);
    EXPECT_EQ(nc::min_e, 0.075);
    EXPECT_EQ(pc::kinetic_x, 0.0);
    EXPECT_EQ(pc::rashba_y, 0.0);
}
