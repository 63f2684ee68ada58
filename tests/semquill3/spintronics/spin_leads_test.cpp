// The leads of the spin NEGF device: transverse modes against the open
// tight-binding chain, closed-form self-energies against -t exp(i theta)
// and against the decimated surface Green's function of the lead, and the
// iterated self-energies against both, with the device's spin-orbit terms
// and the lead's own field.
#include "spin_device_fixture.hpp"

#include "numerical_library/lapack_interface.hpp"

#include <cmath>
#include <numbers>

using namespace spin_test;

namespace {

using cmatrix = sq3::matrix<complex8>;

// The products are added into c, so the result depends on a newly constructed matrix being zero.
// Indices run from 1, with the row index innermost to follow column-major storage. a.cols() must
// equal b.rows(), and this is not checked.
cmatrix multiply(const cmatrix& a, const cmatrix& b) {
    cmatrix c(a.rows(), b.cols());
    for (int j = 1; j <= b.cols(); ++j)
        for (int l = 1; l <= a.cols(); ++l)
            for (int i = 1; i <= a.rows(); ++i)
                c(i, j) += a(i, l) * b(l, j);
    return c;
}

// Solves A X = 1 with LAPACK. The argument is taken by value because zgesv overwrites the matrix
// with its LU factors, while x starts as the unit matrix and is overwritten by the solution. For a
// singular matrix the expectation records a failure, but the function still returns, and x is then
// not an inverse.
cmatrix inverse(cmatrix a) {
    const int n = a.rows();
    cmatrix x(n, n);
    for (int i = 1; i <= n; ++i)
        x(i, i) = 1.0;
    std::vector<lapack_int> piv(static_cast<std::size_t>(n));
    EXPECT_EQ(LAPACKE_zgesv(LAPACK_COL_MAJOR, n, n, a.data(), n, piv.data(), x.data(), n), 0);
    return x;
}

// Largest modulus of an entry, zero for an empty matrix. surface_green uses it to decide when the
// couplings have died out, and one test uses it to make sure a reference is not trivially small.
double max_abs(const cmatrix& a) {
    double m = 0.0;
    for (int j = 1; j <= a.cols(); ++j)
        for (int i = 1; i <= a.rows(); ++i)
            m = std::max(m, std::abs(a(i, j)));
    return m;
}

// Surface Green's function of a semi-infinite chain of identical blocks in
// the form A = E*1 - H: diagonal block a, coupling from the surface block to
// the next one in, b = A(s, s - 1), and back, c = A(s - 1, s). Decimation
// doubles the eliminated length at every step.
cmatrix surface_green(const cmatrix& a, const cmatrix& b, const cmatrix& c) {
    const int n = a.rows();
    // Four matrices carry the recursion: surface is the outermost block, which has a neighbour on
    // one side only, bulk is a block with neighbours on both sides, and alpha and beta are the
    // remaining inward and backward couplings.
    cmatrix surface = a, bulk = a, alpha = b, beta = c;
    for (int i = 1; i <= n; ++i) {
        // The small positive imaginary part of the energy selects the retarded solution. Inside
        // the band the couplings of a chain at a strictly real energy do not decay, so the
        // decimation would not settle.
        surface(i, i) += complex8(0.0, 1e-13);
        bulk(i, i) += complex8(0.0, 1e-13);
    }
    // After k steps alpha and beta connect blocks 2^k apart. A damping of 1e-13 acts over an
    // enormous number of blocks, but since the distance doubles each time some fifty steps
    // suffice, and 200 is a generous bound.
    for (int step = 0; step < 200 && max_abs(alpha) + max_abs(beta) > 1e-15; ++step) {
        const cmatrix g = inverse(bulk);
        // All four products are formed from the old alpha, beta and bulk before anything is
        // updated. Updating in place would mix two levels of the recursion.
        const cmatrix agb = multiply(multiply(alpha, g), beta), bga = multiply(multiply(beta, g), alpha);
        const cmatrix aga = multiply(multiply(alpha, g), alpha), bgb = multiply(multiply(beta, g), beta);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                // Eliminating the next block corrects the surface block from one side only, hence
                // agb alone, while a bulk block is corrected from both sides.
                surface(i, j) -= agb(i, j);
                bulk(i, j) -= agb(i, j) + bga(i, j);
                // The minus sign comes from the elimination: the removed block contributes -g
                // times its couplings, so two successive couplings combine to -alpha g alpha. This
                // holds for the E*1 - H form, where the blocks already contain -H.
                alpha(i, j) = -aga(i, j);
                beta(i, j) = -bgb(i, j);
            }
    }
    return inverse(surface);
}

// The block of the dense device matrix between two device lines (columns
// for an x lead, rows for a y lead) in the lead-local order, spin down after
// spin up.
cmatrix line_block(bool columns, int line1, int line2) {
    const int n = columns ? nc::ny : nc::nx, points = nc::nx * nc::ny;
    auto index = [&](int line, int k) {
        const int site = (k - 1) % n + 1, spin = (k - 1) / n + 1;
        return (columns ? line + (site - 1) * nc::nx : site + (line - 1) * nc::nx) + (spin - 1) * points;
    };
    cmatrix m(2 * n, 2 * n);
    // Reads gv::leftm directly, so the dense matrix must have been built at the wanted energy
    // without its leads. Otherwise the self-energies at the edge lines would be counted as part of
    // the chain.
    for (int l = 1; l <= 2 * n; ++l)
        for (int k = 1; k <= 2 * n; ++k)
            m(k, l) = gv::leftm(index(line1, k), index(line2, l));
    return m;
}

// dx dy Sigma of a lead of a device that is uniform along the lead, from the
// decimated surface Green's function of the lead continued by translation,
// with the lead's own field (bx, by, bz) on its sites.
cmatrix decimated_lead(int code, double bx, double by, double bz) {
    // Codes 1 and 3 are the left and right leads, whose lines are device columns. Codes 2 and 4
    // are the up and down leads, whose lines are device rows.
    const bool columns = code == 1 || code == 3;
    const bool outward_up = code == 3 || code == 2; // the lead continues to higher columns (rows)
    const int n = columns ? nc::ny : nc::nx;
    // Any line could serve as the repeating block, since the device is uniform along the lead. The
    // lead field below is added to whatever field the device matrix already contains.
    cmatrix a = line_block(columns, 2, 2);
    for (int x = 1; x <= n; ++x) {
        // The blocks hold E*1 - H, so the field term b.sigma enters with a minus sign: -bz for
        // spin up, +bz for spin down, and -(bx - i by) and -(bx + i by) between the two spins.
        a(x, x) -= bz;
        a(n + x, n + x) += bz;
        a(x, n + x) += complex8(-bx, by);
        a(n + x, x) += complex8(-bx, -by);
    }
    // Uniform: M(1, 2) couples any line to the next higher one.
    const cmatrix up = line_block(columns, 1, 2), down = line_block(columns, 2, 1);
    // surface_green expects the coupling away from the device first. That is up for a lead
    // continuing to higher lines and down for one continuing to lower lines; swapping them would
    // describe the chain running the other way.
    const cmatrix g = outward_up ? surface_green(a, up, down) : surface_green(a, down, up);
    // The self-energy is the coupling from the device edge into the lead, the surface Green's
    // function, and the coupling back. Both couplings carry the sign of -H, so the two signs
    // cancel.
    return outward_up ? multiply(multiply(up, g), down) : multiply(multiply(down, g), up);
}

// The self-energy arrays are stored per area, so each entry is multiplied by dx dy. The result is
// an energy and can be compared directly with -t exp(i theta) or with decimated_lead.
cmatrix stored_lead(const sq3::negf_array<complex8, 2>& self) {
    cmatrix m(self.extent(1), self.extent(2));
    const double area = nc::delta_x * nc::delta_y;
    for (int j = 1; j <= m.cols(); ++j)
        for (int i = 1; i <= m.rows(); ++i)
            m(i, j) = area * self(i, j);
    return m;
}

// Loops over the extents of a and indexes b with them, so b must be at least as large. Where the
// extents are in question the tests assert them before calling this.
double max_difference(const cmatrix& a, const cmatrix& b) {
    double d = 0.0;
    for (int j = 1; j <= a.cols(); ++j)
        for (int i = 1; i <= a.rows(); ++i)
            d = std::max(d, std::abs(a(i, j) - b(i, j)));
    return d;
}

std::vector<std::string> file_lines(const std::string& name) {
    return test_support::lines(test_support::read_file(name));
}

} // namespace

class SpinLeads : public spin_device_test {
  protected:
    // Solves the transverse modes of the leads and shows the captured output if the solver stops.
    // An ASSERT leaves only this helper, so a failure here marks the test as failed but does not
    // end the calling test.
    void run_modes() {
        const auto r = test_support::run_captured([] { solve_schroedinger(); });
        ASSERT_FALSE(r.stopped()) << r.out;
    }
};

TEST_F(SpinLeads, TransverseModesOfAUniformEdgeAreThoseOfTheOpenChain) {
    for (const bool spin : {false, true}) {
        SCOPED_TRACE(spin ? "with spin" : "without spin");
        device d;
        d.spin = spin;
        set_device(d);
        // Only the left lead gets a field. The other three leads are expected without any
        // splitting, which also shows that the field of one lead does not leak into another.
        pc::b_field_left = spin ? 0.004 : 0.0;
        run_modes();
        const double t = d.hopping();
        // Holds references to the global arrays rather than copies, so a lead entry is meaningful
        // only until the modes are solved again or the arrays are released.
        struct lead {
            const sq3::negf_array<double, 1>& levels;
            const sq3::negf_array<double, 2>& vectors;
            int n;
            double split;
        };
        for (const lead& l :
             {lead{gv::eigen_downv, gv::down_vectorm, 10, 0.0}, lead{gv::eigen_upv, gv::up_vectorm, 10, 0.0},
              lead{gv::eigen_leftv, gv::left_vectorm, 8, pc::b_field_left},
              lead{gv::eigen_rightv, gv::right_vectorm, 8, 0.0}}) {
            const int n = l.n;
            ASSERT_EQ(l.levels.extent(1), spin ? 2 * n : n);
            for (int j = 1; j <= n; ++j) {
                // Levels of an open chain of n sites with hopping t on a flat potential. For n = 8
                // and 2t = 1.1373 the lowest lies 1.1373 * (1 - cos 20 deg) = 0.0686 above the
                // potential.
                const double exact = d.potential + 2 * t * (1 - std::cos(j * std::numbers::pi / (n + 1)));
                EXPECT_NEAR(l.levels(j), exact - l.split, 1e-12);
                if (spin) {
                    // The spin-up copy occupies levels 1..n and is lowered by the field, while the
                    // spin-down copy occupies n+1..2n and is raised. With a field of 0.004 the two
                    // copies are 0.008 apart.
                    EXPECT_NEAR(l.levels(n + j) - l.levels(j), 2 * l.split, 1e-15);
                }
                // sqrt(2/(n+1)) sin(i j pi/(n+1)) up to its sign.
                const double sign = l.vectors(1, j) > 0 ? 1.0 : -1.0;
                for (int i = 1; i <= n; ++i) {
                    const double v = std::sqrt(2.0 / (n + 1)) * std::sin(i * j * std::numbers::pi / (n + 1));
                    // An eigenvector is defined up to its sign. The first component of the exact
                    // mode, sin(j pi/(n+1)), is positive for each j from 1 to n, so the sign of
                    // the computed first component fixes the comparison for the whole column.
                    EXPECT_NEAR(l.vectors(i, j), sign * v, 1e-12);
                    if (spin) {
                        // The spin-down modes repeat the spin-up ones bit for bit in the lower
                        // half, and the mixed blocks are exactly zero, so exact comparisons are
                        // appropriate here.
                        EXPECT_EQ(l.vectors(n + i, n + j), l.vectors(i, j));
                        EXPECT_EQ(l.vectors(i, n + j), 0.0);
                        EXPECT_EQ(l.vectors(n + i, j), 0.0);
                    }
                }
            }
        }
    }
}

TEST_F(SpinLeads, ModeFilesOfEachLead) {
    device d;
    set_device(d);
    // Only device column 1 is changed, and the left lead must take its potential from there. The
    // values run from 0.61 to 0.68, which makes a shifted or reversed row order visible in the
    // file.
    for (int j = 1; j <= 8; ++j)
        gv::potentialm(1, j) = 0.6 + 0.01 * j;
    pc::b_field_left = 0.002;
    run_modes();
    const auto potential = file_lines("NEGF_spin/contact/left/potential.dat");
    ASSERT_EQ(potential.size(), 8U);
    EXPECT_EQ(potential[0], " 0.610000E+00");
    EXPECT_EQ(potential[7], " 0.680000E+00");
    // The first spin copy only: e_j - B.
    const auto levels = file_lines("NEGF_spin/contact/left/eigenvalues.dat");
    // Eight lines although the array holds sixteen levels. The files carry six digits after a
    // leading zero, so rounding is at most 5e-7 on a mantissa of at least 0.1, which is the
    // relative tolerance of 5e-6 used here.
    ASSERT_EQ(levels.size(), 8U);
    for (int j = 1; j <= 8; ++j)
        EXPECT_NEAR(test_support::numbers_of(levels[static_cast<std::size_t>(j - 1)])[0], gv::eigen_leftv(j),
                    5e-6 * gv::eigen_leftv(j));
    // Every mode file holds its whole column: the mode, then n zeros.
    for (int j = 1; j <= 8; ++j) {
        const auto v = test_support::numbers_of(
            test_support::read_file("NEGF_spin/contact/left/Evector_00" + std::to_string(j) + ".dat"));
        ASSERT_EQ(v.size(), 16U);
        // The tolerance scales with the stored value and is zero for the spin-down half of the
        // column, so those entries must read back as exact zeros.
        for (int i = 1; i <= 16; ++i)
            EXPECT_NEAR(v[static_cast<std::size_t>(i - 1)], gv::left_vectorm(i, j),
                        5e-6 * std::abs(gv::left_vectorm(i, j)));
    }
    // A ninth file would be the first mode of the spin-down copy, which is not written.
    EXPECT_FALSE(std::filesystem::exists("NEGF_spin/contact/left/Evector_009.dat"));
    EXPECT_EQ(file_lines("NEGF_spin/contact/down/potential.dat").size(), 10U);
    EXPECT_TRUE(std::filesystem::exists("NEGF_spin/contact/up/Evector_010.dat"));
    // The clean GaAs wire: V + 2t(1 - cos(j pi/9)) on its left lead.
    gv::potentialm.fill(d.potential);
    // The expected numbers follow from the potential 0.622482 and 2t = 1.1373: the second level is
    // 0.622482 + 1.1373 * (1 - cos 40 deg) = 0.88856. Finding eight lines again also shows that a
    // second run replaces the files instead of appending to them.
    pc::b_field_left = 0.0;
    run_modes();
    const auto wire = file_lines("NEGF_spin/contact/left/eigenvalues.dat");
    ASSERT_EQ(wire.size(), 8U);
    EXPECT_EQ(wire[0], " 0.691070E+00");
    EXPECT_EQ(wire[1], " 0.888560E+00");
    EXPECT_EQ(wire[2], " 0.119113E+01");
    EXPECT_EQ(file_lines("NEGF_spin/contact/left/potential.dat")[0], " 0.622482E+00");
}

TEST_F(SpinLeads, LeadsOfManyPointsGetTheWorkSpaceTheyNeedAndTooManyAreRefused) {
    device d;
    d.spin = false;
    d.nx = 3;
    d.ny = 150;
    set_device(d);
    run_modes();
    EXPECT_NEAR(gv::eigen_leftv(1), d.potential + 2 * d.hopping() * (1 - std::cos(std::numbers::pi / 151)),
                1e-12);
    // 3n - 1 is the smallest work length LAPACK's real symmetric eigensolver dsyev accepts, 449
    // for the 150 points of this lead.
    EXPECT_GE(gv::dim_work, 3 * 150 - 1);

    d.ny = 1000;
    // Removes the output of the first run, so that the missing file checked at the end is evidence
    // about the refused run.
    std::filesystem::remove_all("NEGF_spin");
    set_device(d);
    const auto r = test_support::run_captured([] { solve_schroedinger(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error solve_schroedinger: the left lead has 1000 points; its mode files are "
                                "numbered from 001 to 999."))
        << r.out;
    // Refused before anything is written.
    EXPECT_FALSE(std::filesystem::exists("NEGF_spin/contact/down/eigenvalues.dat"));
}

// With a single transverse site the only level is the potential plus 2t, because cos(pi/2) is
// zero, and the self-energy reduces to one number per spin that can be checked by hand.
TEST_F(SpinLeads, ClosedFormOfAOneSiteLeadIsMinusTExpIPhase) {
    device d;
    d.nx = 5;
    d.ny = 1;
    set_device(d);
    run_modes();
    const double t = d.hopping(), bottom = gv::eigen_leftv(1);
    ASSERT_NEAR(bottom, d.potential + 2 * t, 1e-12);
    get_contacts(bottom + 0.05);
    const complex8 sigma = nc::delta_x * nc::delta_y * gv::left_contact_selfm(1, 1);
    // Worked by hand: t = 0.56865 and cos(theta) = 1 - 0.05/1.1373 = 0.95604, so the real part is
    // -0.56865 * 0.95604 = -0.54365. With sin(theta) = 0.29325 the imaginary part is -0.16676,
    // negative as a retarded self-energy requires.
    EXPECT_NEAR(sigma.real(), -0.543650, 5e-7);
    EXPECT_NEAR(sigma.imag(), -0.166756, 5e-7);
    const double theta = std::acos(1 - 0.05 / (2 * t));
    EXPECT_NEAR(std::abs(sigma + t * std::exp(complex8(0.0, theta))), 0.0, 1e-14);
    // Spin down sees the same level, the spin blocks stay apart.
    EXPECT_EQ(gv::left_contact_selfm(2, 2), gv::left_contact_selfm(1, 1));
    EXPECT_EQ(gv::left_contact_selfm(1, 2), complex8(0.0));

    // A propagating mode with zero amplitude at the sites gives nothing, not 0/0.
    gv::left_vectorm.fill(0.0);
    get_contacts(bottom + 0.05);
    for (const complex8 x : gv::left_contact_selfm)
        EXPECT_EQ(x, complex8(0.0));

    struct energy_case {
        const char* what;
        double above_bottom;
    };
    // A mode contributes only strictly inside its band, which extends from the bottom to the
    // bottom plus 4t. The bottom itself counts as outside: there theta is zero and the formula
    // would give -t, but the stored value is zero.
    for (const energy_case c : {energy_case{"below the band", -0.01}, energy_case{"at the band bottom", 0.0},
                                energy_case{"above the band top", 4 * t + 0.01}}) {
        SCOPED_TRACE(c.what);
        // The modes must be solved again because the vectors were zeroed above. With zero
        // amplitudes the self-energy would vanish at any energy and the check would prove nothing.
        run_modes();
        get_contacts(bottom + c.above_bottom);
        for (const complex8 x : gv::left_contact_selfm)
            EXPECT_EQ(x, complex8(0.0));
    }
}

TEST_F(SpinLeads, ClosedFormOfAnUnevenEdgeEqualsTheDecimatedLeadWhenEveryModePropagates) {
    device d;
    d.nx = 5;
    d.ny = 4;
    set_device(d);
    // Uniform along x, uneven across it.
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 5; ++i)
            gv::potentialm(i, j) = 0.6 + 0.01 * j * j;
    run_modes();
    // The energy lies 0.3t above the highest level, and the next assertion keeps it below the top
    // of the lowest mode's band. All modes then propagate; for an evanescent mode the closed form
    // gives zero while the decimated lead keeps a real part, and the two would differ.
    const double energy = gv::eigen_leftv(4) + 0.3 * d.hopping();
    ASSERT_LT(energy - gv::eigen_leftv(1), 4 * d.hopping());
    get_contacts(energy);
    // The closed form does not supply the reference. This builds the dense matrix without leads
    // that decimated_lead reads through line_block.
    get_inverse_green(energy, 1, false);
    for (const int code : {1, 3}) {
        const cmatrix closed = stored_lead(code == 1 ? gv::left_contact_selfm : gv::right_contact_selfm);
        EXPECT_LT(max_difference(closed, decimated_lead(code, 0.0, 0.0, 0.0)), 1e-10) << code;
        // The modes are real, so the matrix is symmetric without conjugation. It is not Hermitian,
        // since its imaginary part describes the escape into the lead.
        for (int j = 1; j <= 8; ++j)
            for (int i = 1; i <= 8; ++i)
                EXPECT_EQ(closed(i, j), closed(j, i));
    }
}

TEST_F(SpinLeads, SpinSplitClosedFormShiftsTheWaveNumberOfTheSpinCombinations) {
    device d;
    d.nx = 4;
    d.ny = 6;
    set_device(d);
    run_modes();
    // One propagating mode of the down lead.
    const double energy = 0.5 * (gv::eigen_downv(1) + gv::eigen_downv(2));
    get_contacts(energy);
    const cmatrix plain = stored_lead(gv::down_contact_selfm);
    // A marker value: get_contacts2 is expected to leave the left lead alone, which the marker
    // reveals after the call.
    gv::left_contact_selfm.fill(complex8(7.0));
    get_contacts2(energy);
    const cmatrix split0 = stored_lead(gv::down_contact_selfm);
    EXPECT_LT(max_difference(split0, plain), 1e-15);
    EXPECT_EQ(gv::left_contact_selfm(1, 1), complex8(7.0));

    pc::magnetic_y = 0.02;
    get_contacts2(energy);
    // Shift of the wave number by the field along y: half the field divided by kinetic_y dy^2. One
    // lattice step then adds the phase s*dy to one spin combination and removes it from the other.
    const double s = 0.5 * pc::magnetic_y / (pc::kinetic_y * nc::delta_y * nc::delta_y);
    const cmatrix split = stored_lead(gv::down_contact_selfm);
    const int n = 4;
    for (int l = 1; l <= n; ++l)
        for (int m = 1; m <= n; ++m) {
            // (up + down)/sqrt(2) sees kappa + s, (up - down)/sqrt(2) kappa - s.
            const complex8 sym =
                0.5 * (split(m, l) + split(m, n + l) + split(n + m, l) + split(n + m, n + l));
            const complex8 anti =
                0.5 * (split(m, l) - split(m, n + l) - split(n + m, l) + split(n + m, n + l));
            // Projecting the four spin blocks on the combinations diagonalises a field along y as
            // it is used here. Multiplying the plain result by exp(+-i s dy) is the same as
            // replacing kappa by kappa +- s in exp(i kappa dy).
            EXPECT_NEAR(std::abs(sym - plain(m, l) * std::exp(complex8(0.0, s * nc::delta_y))), 0.0, 1e-14);
            EXPECT_NEAR(std::abs(anti - plain(m, l) * std::exp(complex8(0.0, -s * nc::delta_y))), 0.0, 1e-14);
        }

    // The split form needs both spin copies, so calling it on a spinless device must stop with
    // status 1 instead of reading blocks that are not there.
    gv::include_spinl = false;
    const auto r = test_support::run_captured([energy] { get_contacts2(energy); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error get_contacts2:")) << r.out;
}

TEST_F(SpinLeads, IteratedOneSiteLeadAgreesWithTheClosedForm) {
    device d;
    d.nx = 5;
    d.ny = 1;
    set_device(d);
    run_modes();
    const double bottom = gv::eigen_leftv(1);
    struct tolerance_case {
        double above_bottom, relative;
    };
    std::vector<tolerance_case> cases{{0.05, 1e-8}};
    // Energies from 0.02 to 0.15 above the band bottom in steps of 0.01. The limit lies slightly
    // above 0.15 because repeated addition of 0.01 is inexact and might otherwise drop the last
    // case.
    for (double e = 0.02; e <= 0.1501; e += 0.01)
        cases.push_back({e, 1e-6});
    for (const tolerance_case c : cases) {
        SCOPED_TRACE(c.above_bottom);
        // iterative_contact is given just a lead code, so the energy reaches it through the matrix
        // built here. The build must therefore precede it at each new energy.
        get_inverse_green(bottom + c.above_bottom, 1, false);
        iterative_contact(1);
        iterative_contact(3);
        const cmatrix left = stored_lead(gv::left_contact_selfm),
                      right = stored_lead(gv::right_contact_selfm);
        // get_contacts writes to the same arrays as the iteration, so the iterated results have
        // been copied to left and right beforehand. The device is uniform, hence one closed form
        // serves both ends.
        get_contacts(bottom + c.above_bottom);
        const cmatrix closed = stored_lead(gv::left_contact_selfm);
        EXPECT_LT(max_difference(left, closed), c.relative * std::abs(closed(1, 1)));
        EXPECT_LT(max_difference(right, closed), c.relative * std::abs(closed(1, 1)));
    }
}

TEST_F(SpinLeads, IteratedLeadsWithSpinOrbitTermsEqualTheDecimatedTranslatedLead) {
    struct lead_case {
        const char* what;
        int nx, ny;
        double rashba, bia;
        std::array<double, 3> field; // the lead's own field
    };
    for (const lead_case c :
         {lead_case{"Rashba, x leads", 5, 4, 1.0, 0.0, {0.0, 0.0, 0.0}},
          lead_case{"Rashba and BIA, lead field, x leads", 5, 4, 1.0, 0.4, {0.003, -0.002, 0.004}},
          lead_case{"Rashba, y leads", 4, 5, 1.0, 0.0, {0.0, 0.0, 0.0}},
          lead_case{"Rashba and BIA, lead field, y leads", 4, 5, 0.6, -0.5, {0.002, 0.003, -0.001}}}) {
        SCOPED_TRACE(c.what);
        device d;
        d.nx = c.nx;
        d.ny = c.ny;
        d.rashba = c.rashba;
        d.bia = c.bia;
        set_device(d);
        // Relies on the table above, where the cases with x leads have ny = 4 and those with y
        // leads have ny = 5. In each case the lead edge has four points, which is why n is fixed.
        const bool x_leads = c.ny == 4;
        const int n = 4;
        // The lowest transverse level of a four-point edge without spin terms, plus 0.05, so the
        // energy lies within the band of the first mode.
        const double energy =
            d.potential + 2 * d.hopping() * (1 - std::cos(std::numbers::pi / (n + 1))) + 0.05;
        for (double* b : {&pc::bx_field_left, &pc::bx_field_right, &pc::bx_field_up, &pc::bx_field_down})
            *b = c.field[0];
        for (double* b : {&pc::by_field_left, &pc::by_field_right, &pc::by_field_up, &pc::by_field_down})
            *b = c.field[1];
        for (double* b : {&pc::bz_field_left, &pc::bz_field_right, &pc::bz_field_up, &pc::bz_field_down})
            *b = c.field[2];
        get_inverse_green(energy, 1, false);
        for (const int code : x_leads ? std::vector<int>{1, 3} : std::vector<int>{2, 4}) {
            iterative_contact(code);
            const auto& self = code == 1   ? gv::left_contact_selfm
                               : code == 3 ? gv::right_contact_selfm
                               : code == 2 ? gv::up_contact_selfm
                                           : gv::down_contact_selfm;
            ASSERT_EQ(self.extent(1), 2 * n);
            // The reference reads the device matrix after the iteration has run, so it also
            // depends on iterative_contact leaving that matrix as it was built.
            const cmatrix exact = decimated_lead(code, c.field[0], c.field[1], c.field[2]);
            EXPECT_LT(max_difference(stored_lead(self), exact), 1e-7) << "lead " << code;
            // Guards against a vacuous agreement: two vanishing matrices would pass the difference
            // check.
            EXPECT_GT(max_abs(exact), 0.1);
        }
    }
}

TEST_F(SpinLeads, IteratedLeadDoesNotDependOnWhatItsMatrixHeldBefore) {
    device d;
    d.nx = 4;
    d.ny = 3;
    d.rashba = 1.0;
    set_device(d);
    get_inverse_green(0.75, 1, false);
    iterative_contact(4);
    const std::vector<complex8> first(gv::down_contact_selfm.begin(), gv::down_contact_selfm.end());
    // Replaces the result by an array of the wrong shape filled with nonzero values. The iteration
    // must resize it to 2*nx = 8 in both directions and start from its own initial state, so the
    // second result is equal bit for bit.
    gv::down_contact_selfm.deallocate();
    gv::down_contact_selfm.allocate({3, 5});
    gv::down_contact_selfm.fill(complex8(1.0, 1.0));
    iterative_contact(4);
    ASSERT_EQ(gv::down_contact_selfm.extent(1), 8);
    ASSERT_EQ(gv::down_contact_selfm.extent(2), 8);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), gv::down_contact_selfm.begin()));
    // A code other than 1, 2 and 3 is the down lead.
    gv::down_contact_selfm.fill(complex8(0.0));
    iterative_contact(7);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), gv::down_contact_selfm.begin()));
}

TEST_F(SpinLeads, ReorderedRegimeCutsTheYLeadsFromTheBandAndAddsTheFieldPerSite) {
    device d;
    d.nx = 3;
    d.ny = 4;
    d.rashba = 0.8;
    d.bia = 0.3;
    d.bz = 0.002;
    set_device(d);
    pc::bx_field_up = 0.004;
    pc::by_field_up = -0.003;
    pc::bz_field_down = 0.005;
    const double energy = 0.8;
    get_inverse_green(energy, 1, false);
    iterative_contact(2);
    iterative_contact(4);
    // Copies the dense results before switching, because the reordered run writes the up and down
    // leads into the same arrays in another order.
    const cmatrix up = stored_lead(gv::up_contact_selfm), down = stored_lead(gv::down_contact_selfm);
    gv::reorderedl = true;
    get_inverse_green(energy, 1, false);
    iterative_contact(2);
    iterative_contact(4);
    // Dense lead order x + 3(s - 1), interleaved 2(x - 1) + s.
    auto dense_of = [](int j) { return (j + 1) / 2 + 3 * (1 - j % 2); };
    // dense_of translates the interleaved index: 3 is site 2 with spin up and gives 2, while 4 is
    // site 2 with spin down and gives 2 + 3 = 5.
    for (int l = 1; l <= 6; ++l)
        for (int k = 1; k <= 6; ++k) {
            const double area = nc::delta_x * nc::delta_y;
            EXPECT_NEAR(std::abs(area * gv::up_contact_selfm(k, l) - up(dense_of(k), dense_of(l))), 0.0,
                        1e-12);
            EXPECT_NEAR(std::abs(area * gv::down_contact_selfm(k, l) - down(dense_of(k), dense_of(l))), 0.0,
                        1e-12);
        }
}

TEST_F(SpinLeads, SpinlessLeadsAreTheSpinUpBlockOfTheSpinLeads) {
    device d;
    d.nx = 4;
    d.ny = 3;
    set_device(d);
    const double energy = 0.75;
    get_inverse_green(energy, 1, false);
    std::array<cmatrix, 4> spin_leads;
    for (int code = 1; code <= 4; ++code) {
        iterative_contact(code);
        spin_leads[static_cast<std::size_t>(code - 1)] = stored_lead(code == 1   ? gv::left_contact_selfm
                                                                     : code == 2 ? gv::up_contact_selfm
                                                                     : code == 3 ? gv::right_contact_selfm
                                                                                 : gv::down_contact_selfm);
    }
    d.spin = false;
    set_device(d);
    for (const bool banded : {false, true}) {
        gv::reorderedl = banded;
        // Without spin the build includes the leads: none yet.
        for (auto* self : {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::up_contact_selfm,
                           &gv::down_contact_selfm})
            self->fill(complex8(0.0));
        get_inverse_green(energy, 1, false);
        // The banded form supports the y leads alone, so the loop visits codes 2 and 4 there and
        // all four codes in the dense form.
        for (int code = banded ? 2 : 1; code <= 4; code += banded ? 2 : 1) {
            iterative_contact(code);
            const cmatrix spinless = stored_lead(code == 1   ? gv::left_contact_selfm
                                                 : code == 2 ? gv::up_contact_selfm
                                                 : code == 3 ? gv::right_contact_selfm
                                                             : gv::down_contact_selfm);
            // A spinless lead has one index per edge point: ny = 3 for the x leads and nx = 4 for
            // the y leads. The same indices address the spin-up block at the top left of the
            // stored spin lead.
            const int n = code == 1 || code == 3 ? 3 : 4;
            ASSERT_EQ(spinless.rows(), n);
            for (int l = 1; l <= n; ++l)
                for (int k = 1; k <= n; ++k)
                    EXPECT_NEAR(
                        std::abs(spinless(k, l) - spin_leads[static_cast<std::size_t>(code - 1)](k, l)), 0.0,
                        1e-12);
        }
    }
}

TEST_F(SpinLeads, LeadsThatCannotBeIteratedStopNamingTheLead) {
    struct stop_case {
        int nx, ny, code;
        bool reordered;
        const char* message;
    };
    // The iteration uses three device lines at the edge. The first four cases fall short of that
    // in the direction of the lead, and the last two have enough lines but use the reordered form,
    // which has no x leads.
    for (const stop_case c :
         {stop_case{2, 4, 1, false,
                    "Error iterative_contact: the left lead needs three device columns at its edge; "
                    "the device has 2."},
          stop_case{2, 4, 3, false,
                    "Error iterative_contact: the right lead needs three device columns at its "
                    "edge; the device has 2."},
          stop_case{4, 1, 2, false,
                    "Error iterative_contact: the up lead needs three device rows at its edge; the "
                    "device has 1."},
          stop_case{4, 2, 4, false,
                    "Error iterative_contact: the down lead needs three device rows at its edge; "
                    "the device has 2."},
          stop_case{4, 4, 1, true, "no left contact possible in the faster regime"},
          stop_case{4, 4, 3, true, "no right contact possible in the faster regime"}}) {
        SCOPED_TRACE(c.message);
        device d;
        d.nx = c.nx;
        d.ny = c.ny;
        set_device(d);
        gv::reorderedl = c.reordered;
        // Builds the matrix outside the capture, so the captured stop and its message come from
        // iterative_contact itself.
        get_inverse_green(0.7, 1, false);
        const auto r = test_support::run_captured([&c] { iterative_contact(c.code); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    }
}

TEST_F(SpinLeads, DiagnosticsShowTheLastPassOnlyWhenAskedFor) {
    device d;
    d.nx = 4;
    d.ny = 3;
    set_device(d);
    get_inverse_green(0.75, 1, false);
    iterative_contact(1);
    EXPECT_FALSE(std::filesystem::exists("test"));
    sq3::control_numeric::debugl = true;
    test_support::run_captured([] {
        iterative_contact(1);
        iterative_contact(3);
    });
    const auto rows = file_lines("test/selfRM.dat");
    ASSERT_EQ(rows.size(), 6U);
    const auto first = test_support::numbers_of(rows[0]);
    ASSERT_EQ(first.size(), 6U);
    // Compares the second number of the first row with the stored value without the area factor.
    // The tiny absolute term keeps the tolerance positive when the entry is zero.
    EXPECT_NEAR(first[1], gv::left_contact_selfm(1, 2).real(), 1e-6 * std::abs(first[1]) + 1e-300);
    // 18 is three device columns times three rows times two spins, the size of the edge region
    // used by the iteration.
    EXPECT_EQ(file_lines("test/aiinv_cgreenRM.dat").size(), 18U);
    EXPECT_EQ(test_support::numbers_of(file_lines("test/cgreenRM.dat")[0]).size(), 18U);
    for (const char* name :
         {"test/lrpart_cgreen.dat", "test/ltau1M.dat", "test/rinv_cgreenRM.dat", "test/cgreenRM2.dat",
          "test/rtau1M.dat", "test/rselfRM.dat", "test/raiselfRM.dat"})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    // E13.6 fields.
    EXPECT_EQ(rows[0].size(), 6U * 14U);
}
