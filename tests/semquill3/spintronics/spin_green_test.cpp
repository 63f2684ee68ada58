// The retarded Green's function of the spin NEGF device: the inverse per
// unit area of the device matrix in the dense, the band and the spinless
// form, its diagonal on the grid, and a failed solve.
#include "spin_device_fixture.hpp"

#include "control_routines/control_magnetic.hpp"

using namespace spin_test;

namespace {

// A device with every term of the Hamiltonian and lead self-energies that
// make the matrix non-Hermitian; the leads are random but absorbing.
void lossy_device(bool spin, bool banded) {
    every_term(3, 4);
    gv::include_spinl = spin;
    gv::reorderedl = banded;
    nc::ne = 3;
    // Site x with spin t sits at 2(x - 1) + t in the band form's lead
    // matrices and at x + 3(t - 1) in the dense form's.
    const int spins = spin ? 2 : 1;
    for (auto* self : {&gv::down_contact_selfm, &gv::up_contact_selfm}) {
        sq3::spin_arrays::ensure(*self, {spins * 3, spins * 3}, "test");
        self->fill(complex8(0.0));
        for (int t = 1; t <= spins; ++t)
            for (int x = 1; x <= 3; ++x) {
                const int k = banded && spin ? 2 * (x - 1) + t : x + 3 * (t - 1);
                (*self)(k, k) = complex8(0.001 * (x + 3 * t), -0.002 - 0.0005 * t);
            }
    }
}

// The device matrix of the current form as a dense matrix in its own order.
sq3::matrix<complex8> current_matrix(int n) {
    sq3::matrix<complex8> a(n, n);
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i)
            a(i, j) = inverse_green_entry(i, j);
    return a;
}

} // namespace

class SpinGreen : public spin_device_test {};

TEST_F(SpinGreen, GreenFunctionTimesMatrixIsTheIdentityPerUnitArea) {
    struct form {
        bool spin, banded;
    };
    for (const form f : {form{true, false}, form{true, true}, form{false, false}, form{false, true}}) {
        SCOPED_TRACE(testing::Message() << "spin " << f.spin << " banded " << f.banded);
        lossy_device(f.spin, f.banded);
        get_inverse_green(0.35, 1, false);
        get_inverse_green(0.35, 1, true);
        const int n = (f.spin ? 2 : 1) * 12;
        const auto a = current_matrix(n);
        const auto r = test_support::run_captured([] { solve_green(1); });
        EXPECT_EQ(r.out, f.banded ? " start ZGBSV\n end ZGBSV\n" : " start ZGESV\n");
        const double area = nc::delta_x * nc::delta_y;
        double worst = 0.0;
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i) {
                complex8 ga(0.0);
                for (int l = 1; l <= n; ++l)
                    ga += gv::greenrm(i, l) * a(l, j);
                worst = std::max(worst, std::abs(ga * area - (i == j ? 1.0 : 0.0)));
            }
        EXPECT_LT(worst, 1e-12);
        // With spin the dense solve releases the matrix, which every build
        // allocates afresh; without spin it stays with its owner.
        EXPECT_EQ(gv::leftm.allocated(), !f.spin ? true : f.banded);
    }
}

TEST_F(SpinGreen, DiagonalOnTheGridIsTheSameFromTheDenseAndTheBandSolve) {
    sq3::negf_array<complex8, 2> dense;
    for (const bool banded : {false, true}) {
        lossy_device(true, banded);
        get_inverse_green(0.35, 1, false);
        get_inverse_green(0.35, 1, true);
        test_support::run_captured([] { solve_green(1); });
        ASSERT_EQ(gv::diag_greenrm.extent(1), 6);
        ASSERT_EQ(gv::diag_greenrm.extent(2), 8);
        for (int j = 1; j <= 8; ++j)
            for (int i = 1; i <= 6; ++i)
                if ((i <= 3) != (j <= 4)) {
                    EXPECT_EQ(gv::diag_greenrm(i, j), complex8(0.0)) << i << "," << j;
                }
        // The local Green's function of an absorbing device has a negative
        // imaginary part (a positive density of states).
        EXPECT_LT(gv::diag_greenrm(2, 3).imag(), 0.0);
        if (!banded) {
            dense.allocate({6, 8});
            std::copy(gv::diag_greenrm.begin(), gv::diag_greenrm.end(), dense.begin());
        }
    }
    for (int j = 1; j <= 8; ++j)
        for (int i = 1; i <= 6; ++i)
            EXPECT_NEAR(std::abs(gv::diag_greenrm(i, j) - dense(i, j)), 0.0,
                        1e-12 * std::abs(dense(i, j)) + 1e-15);
}

TEST_F(SpinGreen, SpinlessSolveGivesTheSpinUpBlockOfTheSpinSolveWithoutSpinTerms) {
    lossy_device(true, false);
    pc::rashba_x = pc::rashba_y = pc::bia_x = pc::bia_y = pc::bx_field = pc::by_field = pc::bz_field = 0.0;
    std::vector<complex8> up_lead, down_lead;
    for (int k = 1; k <= 3; ++k) {
        up_lead.push_back(gv::up_contact_selfm(k, k));
        down_lead.push_back(gv::down_contact_selfm(k, k));
    }
    get_inverse_green(0.35, 1, false);
    get_inverse_green(0.35, 1, true);
    test_support::run_captured([] { solve_green(1); });
    std::vector<complex8> spin_up;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            spin_up.push_back(gv::diag_greenrm(i, j));

    lossy_device(false, false);
    pc::rashba_x = pc::rashba_y = pc::bia_x = pc::bia_y = pc::bx_field = pc::by_field = pc::bz_field = 0.0;
    for (int k = 1; k <= 3; ++k) {
        gv::up_contact_selfm(k, k) = up_lead[static_cast<std::size_t>(k - 1)];
        gv::down_contact_selfm(k, k) = down_lead[static_cast<std::size_t>(k - 1)];
    }
    get_inverse_green(0.35, 1, false);
    test_support::run_captured([] { solve_green(1); });
    ASSERT_EQ(gv::diag_greenrm.extent(1), 3);
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(
                std::abs(gv::diag_greenrm(i, j) - spin_up[static_cast<std::size_t>(i - 1 + 3 * (j - 1))]),
                0.0, 1e-12);
}

TEST_F(SpinGreen, ScatteringKeepsTheDiagonalOfEveryEnergyInItsColumn) {
    lossy_device(true, false);
    gv::scatteringl = true;
    sq3::spin_arrays::ensure(gv::selfrm, {24, 3}, "test");
    for (int ie = 1; ie <= 2; ++ie) {
        get_inverse_green(0.3 + 0.1 * ie, ie, false);
        get_inverse_green(0.3 + 0.1 * ie, ie, true);
        test_support::run_captured([ie] { solve_green(ie); });
        for (int k = 1; k <= 24; ++k)
            EXPECT_EQ(gv::int_greenrm(k, ie), gv::greenrm(k, k));
    }
    EXPECT_NE(gv::int_greenrm(1, 1), gv::int_greenrm(1, 2));
    EXPECT_EQ(gv::int_greenrm(1, 3), complex8(0.0));
}

TEST_F(SpinGreen, SingularMatrixStopsTheRunWithTheSolversStatus) {
    for (const bool banded : {false, true}) {
        lossy_device(true, banded);
        for (auto* self : {&gv::down_contact_selfm, &gv::up_contact_selfm})
            self->fill(complex8(0.0));
        pc::kinetic_x = pc::kinetic_y = pc::rashba_x = pc::rashba_y = pc::bia_x = pc::bia_y = 0.0;
        pc::bx_field = pc::by_field = pc::bz_field = 0.0;
        gv::potentialm.fill(0.0);
        get_inverse_green(0.0, 1, false);
        const auto r = test_support::run_captured([] { solve_green(1); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(test_support::has_words(r.out, banded ? "error in ZGBSV, info was 1"
                                                          : "error in ZGESV, info was 1"))
            << r.out;
    }
}

// A field whose Zeeman energy closes the spin-up diagonal at the energy of
// the solve makes the matrix singular; the stop names the device's field,
// which a field that is off (no Zeeman term) does not.
TEST_F(SpinGreen, FailedSolveNamesTheDevicesField) {
    for (const bool field : {true, false}) {
        lossy_device(true, false);
        for (auto* self : {&gv::down_contact_selfm, &gv::up_contact_selfm})
            self->fill(complex8(0.0));
        pc::kinetic_x = pc::kinetic_y = pc::rashba_x = pc::rashba_y = pc::bia_x = pc::bia_y = 0.0;
        pc::bx_field = pc::by_field = 0.0;
        pc::bz_field = field ? 0.25 : 0.0;
        sq3::control_magnetic::magnetic_field_strength = 0.25;
        sq3::control_magnetic::magnetic_field_strength_line = 7;
        gv::potentialm.fill(0.0);
        get_inverse_green(field ? 0.25 : 0.0, 1, false);
        const auto r = test_support::run_captured([] { solve_green(1); });
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(test_support::has_words(r.out, "error in ZGESV, info was 1")) << r.out;
        EXPECT_EQ(contains(r.out, "The device's magnetic field"), field) << r.out;
        if (field) {
            EXPECT_TRUE(contains(r.out,
                                 " The device's magnetic field, magnetic-field-strength =  "
                                 "0.25000000000000000 [T], enters this matrix as its Zeeman energies B_x, "
                                 "B_y, B_z (taken as eV):  0.0000000000000000  0.0000000000000000  "
                                 "0.25000000000000000\n Line:            7\n Keyword:  $magnetic-field\n"
                                 " Specifier: magnetic-field-strength\n"))
                << r.out;
        }
    }
    sq3::control_magnetic::reset();
}

TEST_F(SpinGreen, SolveWithoutABuiltMatrixStops) {
    lossy_device(true, false);
    const auto r = test_support::run_captured([] { solve_green(1); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        contains(r.out, "Error solve_green: the inverse Green's function of the device has not been built."));
}
