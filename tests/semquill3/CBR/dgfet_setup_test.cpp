// The double-gate device of the self-consistent CBR: its materials, doping
// and leads with their files, the lead modes of a contact, the closed-device
// Hamiltonian and the Poisson operator.
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/lead_routines.hpp"
#include "CBR/selfconsistent/newton_own.hpp"
#include "common/run_state.hpp"
#include "control_routines/control_numeric.hpp"
#include "numerical_library/eigensolver_driver/mod_eigensolver_arpack.hpp"
#include "store_data/potentials/potentials.hpp"

#include "dgfet_fixture.hpp"
#include "text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace {

using namespace dgfet_test;
using test_support::has_line;
using test_support::run_captured;

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    return l;
}
std::vector<double> numbers(const std::string& s) {
    std::istringstream in(s);
    std::vector<double> v;
    for (double x = 0; in >> x;)
        v.push_back(x);
    return v;
}

class DgfetSetup : public DgfetDevice {};

} // namespace

// Materials and donors of the cells that the layout names, and the layout
// of the four cell files (i outermost, printed coordinates one cell lower).
TEST_F(DgfetSetup, MaterialGridAndFiles) {
    build();
    // Cell (i, j) is centred at 0.25 i - 0.125 nm: x = 7.375 is i = 30, y = 23.875 is j = 96.
    EXPECT_EQ(ca::material_grid_xy(30, 96), 1);
    EXPECT_DOUBLE_EQ(ca::dopand_grid_xym(30, 96), -1e16);
    EXPECT_EQ(ca::material_grid_xy(22, 96), 2);
    EXPECT_DOUBLE_EQ(ca::dopand_grid_xym(22, 96), 0.0);
    EXPECT_EQ(ca::material_grid_xy(10, 96), 1);
    EXPECT_DOUBLE_EQ(ca::dopand_grid_xym(10, 96), -1e20);
    // The row at y = 10.125 nm (j = 41): oxide exactly outside 4.52 < x < 10.48.
    for (int i = 0; i <= 61; ++i) {
        const double x = 0.25 * i - 0.125;
        EXPECT_EQ(ca::material_grid_xy(i, 41), (x < 4.52 || x > 10.48) ? 2 : 1) << "x = " << x;
    }
    const auto material = lines_of("2D_material_grid.dat");
    ASSERT_EQ(material.size(), 62u * 192u);
    EXPECT_EQ(numbers(material[0]), (std::vector<double>{-0.25, -0.25, 2}));
    // Cell (30, 96) is line 30 * 192 + 96 (0-based), printed at 7.25 23.75.
    EXPECT_EQ(numbers(material[30 * 192 + 96]), (std::vector<double>{7.25, 23.75, 1}));
    EXPECT_EQ(numbers(material[22 * 192 + 96]), (std::vector<double>{5.25, 23.75, 2}));
    EXPECT_EQ(numbers(material[10 * 192 + 96]), (std::vector<double>{2.25, 23.75, 1}));
    for (const char* f : {"2D_cb_grid.dat", "2D_mass_grid_mt.dat", "2D_mass_grid_ml.dat"}) {
        const auto l = lines_of(f);
        ASSERT_EQ(l.size(), 62u * 192u) << f;
        EXPECT_EQ(numbers(l[0])[0], -0.25) << f;
    }
    EXPECT_DOUBLE_EQ(numbers(lines_of("2D_mass_grid_ml.dat")[30 * 192 + 96])[2], 1.0 / 0.9);
    EXPECT_DOUBLE_EQ(numbers(lines_of("2D_cb_grid.dat")[22 * 192 + 96])[2], 3.0);
}

// Node densities are the mean of four cells: -5e19 where a funnel node has
// two oxide cells; the file starts at node (1, 1) in E14.6.
TEST_F(DgfetSetup, DopingIsTheMeanOfFourCells) {
    build();
    EXPECT_DOUBLE_EQ(ca::dopant_densityv(node(13, 1)), -5e19);
    EXPECT_DOUBLE_EQ(ca::dopant_densityv(node(31, 96)), -1e16);
    const auto l = lines_of("2D_Doping_dens.dat");
    ASSERT_EQ(l.size(), 11651u);
    EXPECT_EQ(l[0].substr(0, 30), "   0.000000E+00   0.000000E+00");
    EXPECT_EQ(l[12 * 191], "   0.300000E+01   0.000000E+00  -0.500000E+20");
    EXPECT_EQ(numbers(l[30 * 191 + 95])[2], -1e16);
}

// The four-lead layout: contact nodes, sizes of the contact spaces, the
// lead file; other lead counts.
TEST_F(DgfetSetup, LeadsOfTheFourLeadLayout) {
    build();
    EXPECT_TRUE(has_line(setup_out, " valley =            1 : DIM_MAT =           22")) << setup_out;
    EXPECT_TRUE(has_line(setup_out, " valley =            2 : DIM_MAT =           34")) << setup_out;
    EXPECT_TRUE(has_line(setup_out, " valley =            3 : DIM_MAT =           32")) << setup_out;
    EXPECT_EQ(sq3::leads::max_num_modes(1), 7);
    EXPECT_EQ(sq3::leads::max_num_modes(2), 14);
    EXPECT_EQ(sq3::leads::max_num_modes(3), 10);
    EXPECT_EQ(sq3::leads::max_contact_size, 60);
    for (int j = 68; j <= 121; ++j) {
        EXPECT_EQ(sq3::leads::contacts(61, j), 3);
        EXPECT_EQ(sq3::leads::contacts(1, j), 4);
    }
    EXPECT_EQ(sq3::leads::contacts(61, 67), 0);
    EXPECT_EQ(sq3::leads::contacts(61, 1), 0);
    EXPECT_EQ(cm::lead(4).contact_to_gridv()(1), node(1, 68));
    EXPECT_EQ(cm::lead(2).contact_to_gridv()(60), node(60, 191));
    EXPECT_DOUBLE_EQ(sq3::leads_cbr::neumannboundaryconditionv(node(61, 100)), -1.0);
    EXPECT_DOUBLE_EQ(sq3::leads_cbr::neumannboundaryconditionv(node(61, 1)), 0.0);
    const auto l = lines_of("2D_Leads.dat");
    ASSERT_EQ(l.size(), 11651u);
    EXPECT_EQ(numbers(l[60 * 191 + 67]), (std::vector<double>{15.0, 16.75, 3}));
    EXPECT_EQ(numbers(l[60 * 191]), (std::vector<double>{15.0, 0.0, 0}));
    EXPECT_EQ(numbers(l[0]), (std::vector<double>{0.0, 0.0, 1}));
}

TEST_F(DgfetSetup, OtherLeadCounts) {
    struct row {
        int leads;
        std::vector<int> dim;
    };
    for (const row& c : {row{2, {8, 15, 8}}, row{3, {7, 7, 7}}}) {
        sq3::run_state::reset_all();
        build(4, c.leads);
        for (int v = 1; v <= 3; ++v)
            EXPECT_EQ(sq3::leads::dim_matv(v), c.dim[static_cast<std::size_t>(v - 1)]) << c.leads;
    }
    sq3::run_state::reset_all();
    build(4, 5);
    const auto r = run_captured(sq3::device_setup_routines::setup_leads);
    EXPECT_EQ(r.message, "only 2 or 3 leads possible so far!");
}

// Constant mass and potential along a contact of n nodes: the tridiagonal
// cross-section has the lead energies Ec + V + 2t - 2t cos(pi k / (n + 1));
// the edge contact has mirrored end links. The table form gives the same 8
// lowest, an edge contact has its boundary link, an inner one none.
TEST_F(DgfetSetup, LeadModesOfAUniformContact) {
    build();
    const double g = 1.0 / 0.3, v0 = 0.125;
    uniform(g);
    std::fill(dc::pot_xy.begin(), dc::pot_xy.end(), v0);
    const double t = g * h2b2m / 6.25;
    const auto r = run_captured([] { sq3::lead_routines::calc_lead_modes(3, 1); });
    ASSERT_FALSE(r.stopped()) << r.out;
    const int n = 54;
    const auto& e = cm::lead(3).mode_energym();
    for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(e(k, 1), v0 + 2 * t - 2 * t * std::cos(std::numbers::pi * k / (n + 1)), 1e-12) << k;
    // Lead 3 sits on the edge x = n_x: its link into the device is t; each
    // normalised mode couples with t.
    for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(sq3::leads::couplingm(3, k), t, 1e-12);
    EXPECT_NEAR(sq3::leads_cbr::neumannboundaryconditionv(node(61, 70)), t, 1e-15);
    double norm = 0;
    for (int m = 1; m <= n; ++m)
        norm += cm::lead(3).mode_vectorm()(2, m) * cm::lead(3).mode_vectorm()(2, m);
    EXPECT_NEAR(norm, 1.0, 1e-12);

    // Lead 1 spans the row y = 1 from x = 1: its first node mirrors its link.
    sq3::array2<double> table({4, 8}, 0.0);
    ASSERT_FALSE(run_captured([&] { sq3::lead_routines::calc_lead_modes(1, 2, &table); }).stopped());
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR(table(1, k), v0 + 2 * t - 2 * t * std::cos(std::numbers::pi * k / 61), 1e-12);

    // A lead on an inner row touches no edge: no boundary link, no coupling.
    sq3::leads_cbr::low_contact_edge(3, 1) = 0;
    sq3::leads_cbr::low_contact_edge(3, 2) = 2;
    sq3::leads_cbr::low_contact_edge(3, 3) = 50;
    ASSERT_FALSE(run_captured([] { sq3::lead_routines::calc_lead_modes(3, 1); }).stopped());
    for (int k = 1; k <= n; ++k)
        EXPECT_EQ(sq3::leads::couplingm(3, k), 0.0);
    EXPECT_EQ(sq3::leads_cbr::neumannboundaryconditionv(node(2, 50)), 0.0);

    sq3::leads_cbr::low_contact_edge(3, 1) = 2;
    const auto bad = run_captured([] { sq3::lead_routines::calc_lead_modes(3, 1); });
    EXPECT_EQ(bad.message, "wrong number in low_contact_edge(lead,1): must be either 0 or 1!");
}

// Diagonal of the closed-device Hamiltonian: interior nodes their four links,
// an edge node that is no contact its inner link twice, a contact node once
// (its boundary link is subtracted); no coupling across a row end; the
// exchange-correlation terms only when switched on; shift-invert stops.
TEST_F(DgfetSetup, ClosedDeviceHamiltonian) {
    namespace h = sq3::hamiltoncbr;
    build();
    const double g = 2.0;
    uniform(g);
    std::fill(dc::pot.begin(), dc::pot.end(), 0.25);
    std::fill(sq3::potentials::pot_xc_exv.begin(), sq3::potentials::pot_xc_exv.end(), 7.0);
    const double t = g * h2b2m / 6.25;
    for (int l = 1; l <= 4; ++l)
        ASSERT_FALSE(run_captured([l] { sq3::lead_routines::calc_lead_modes(l, 1); }).stopped());
    sq3::control_numeric::xc_exchangel = false;
    sq3::mod_cbr_routine_dgfet::setup_h0(1);
    EXPECT_NEAR(h::matrix.diag(node(30, 100)), 0.25 + 4 * t, 1e-12);
    EXPECT_NEAR(h::matrix.l1_diag(node(30, 100)), -t, 1e-12);
    EXPECT_NEAR(h::matrix.r2_diag(node(30, 100)), -t, 1e-12);
    // (1, 30) lies on the left edge and on no lead: its link to (2, 30) counts twice.
    EXPECT_NEAR(h::matrix.diag(node(1, 30)), 0.25 + 4 * t, 1e-12);
    // (1, 80) is a node of lead 4: the inner link once.
    EXPECT_NEAR(h::matrix.diag(node(1, 80)), 0.25 + 3 * t, 1e-12);
    EXPECT_EQ(h::matrix.l1_diag(node(1, 80)), 0.0);
    EXPECT_EQ(h::matrix.r1_diag(node(61, 79)), 0.0);
    sq3::control_numeric::xc_exchangel = true;
    sq3::mod_cbr_routine_dgfet::setup_h0(1);
    EXPECT_NEAR(h::matrix.diag(node(30, 100)), 7.25 + 4 * t, 1e-12);
    sq3::control_numeric::xc_exchangel = false;

    sq3::control_numeric::schroedinger1bandshiftinvertl = true;
    cc::num_eigenvectors_used.allocate({3}, 2);
    std::vector<double> ev(2);
    sq3::array2<double> vec({11651, 2}, 0.0);
    const auto r = run_captured([&] { sq3::mod_cbr_routine_dgfet::diagonalize_h0(ev, vec, 1); });
    EXPECT_EQ(r.message, "Shift-invert not implemented yet. Linear equation solver is missing.");
}

// The lowest closed-device states of the Lanczos iteration on H are those
// of the Hamiltonian: each pair has a residual at the level of the
// tolerance, the vectors are orthonormal and the values ascend and agree
// with those of a Lanczos iteration to a tolerance of its own. ARPACK
// draws the start vector from a generator that runs on through every
// ARPACK solve of the process, so whether the regular mode converges
// within its 1000 restarts depends on the solves before this one (it
// converges as the first of its process, and ends at its limit with 5 of
// the 6 states after the two Chebyshev-filtered tests of this binary).
// Either ending is the method's: where the regular mode ends at its
// limit, the run says so once, right after ARPACK's lines, and takes the
// states by the shift-invert iteration; where it converges, it says
// nothing. The states are the lowest in both.
TEST_F(DgfetSetup, ClosedDeviceStatesAreTheLowest) {
    namespace h = sq3::hamiltoncbr;
    build();
    uniform(1.0 / 0.19);
    // A well deeper towards the centre, so that no level is degenerate.
    for (int i = 1; i <= dc::n_x; ++i)
        for (int j = 1; j <= dc::n_y; ++j)
            dc::pot(node(i, j)) = 1e-4 * ((i - 31) * (i - 31) + 0.3 * (j - 90) * (j - 90)) + 0.01 * i / 61.0;
    for (int l = 1; l <= 4; ++l)
        ASSERT_FALSE(run_captured([l] { sq3::lead_routines::calc_lead_modes(l, 1); }).stopped());
    const int nev = 6, n = 11651;
    cc::num_eigenvectors_used.allocate({3}, nev);
    std::vector<double> ev(nev), plain(nev);
    sq3::array2<double> vec({n, nev}, 0.0), plain_vec({n, nev}, 0.0);
    const auto r = run_captured([&] { sq3::mod_cbr_routine_dgfet::diagonalize_h0(ev, vec, 1); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    const std::string limit = "  ARNOLDI: Maximum number of iterations reached,\n"
                              "           increase max_iterations or decrease tolerance\n",
                      said = " Warning Diagonalize_H0: the Lanczos iteration on the closed-device "
                             "Hamiltonian of valley            1  did not converge in 1000 restarts;";
    const std::size_t at_limit = r.out.find(limit), warned = r.out.find(said);
    if (at_limit == std::string::npos) {
        EXPECT_EQ(warned, std::string::npos) << "the regular mode converged: no shift-invert solve\n"
                                             << r.out;
    } else {
        EXPECT_EQ(warned, at_limit + limit.size()) << "the warning follows ARPACK's lines\n" << r.out;
        EXPECT_EQ(r.out.find(said, at_limit + limit.size() + 1), std::string::npos) << "said once\n" << r.out;
        EXPECT_EQ(r.out.find(limit, at_limit + 1), std::string::npos)
            << "the shift-invert iteration converges\n"
            << r.out;
    }

    sq3::mod_cbr_routine_dgfet::setup_h0(1);
    const auto product = [](int rows, std::span<const double> d, std::span<const double> x, int flag,
                            std::span<double> y) {
        sq3::eigensolver_arpack_routines2d::matvec_sg_arpack2d(rows, d, x, flag, y);
    };
    int nconv = 0;
    const auto lanczos = run_captured([&] {
        sq3::mod_eigensolver_arpack::eigensolver_real_arpack(1, n, true, "SA", nev, 1e-12, 100000, 0.0, 0.0,
                                                             1, nconv, plain, plain_vec,
                                                             h::matrix.diag.flat(), {}, product);
    });
    ASSERT_FALSE(lanczos.stopped()) << lanczos.out;
    std::vector<double> hv(n);
    for (int i = 1; i <= nev; ++i) {
        if (i > 1) {
            EXPECT_GT(ev[i - 1], ev[i - 2]);
        }
        EXPECT_NEAR(ev[i - 1], plain[i - 1], 1e-10) << i;
        const std::span<const double> v(&vec(1, i), n);
        product(n, h::matrix.diag.flat(), v, 1, hv);
        double residual = 0.0;
        for (int k = 0; k < n; ++k)
            residual = std::max(residual, std::abs(hv[k] - ev[i - 1] * v[k]));
        EXPECT_LT(residual, 1e-9) << i;
        for (int j = 1; j <= i; ++j) {
            double dot = 0.0;
            for (int k = 1; k <= n; ++k)
                dot += vec(k, i) * vec(k, j);
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-10) << i << " " << j;
        }
    }
}

// The Poisson operator is a pure Neumann operator: zero on a constant; with
// one permittivity e the interior diagonal is 4 epsilon_dk e and a corner
// holds its two couplings.
TEST_F(DgfetSetup, PoissonOperator) {
    namespace pm = sq3::poisson_matrix;
    build();
    ASSERT_FALSE(run_captured(sq3::mod_poisson::setup_poisson).stopped());
    std::vector<double> x(11651, 1.7), y(11651, 1.0);
    sq3::mod_poisson::matvec_poisson(11651, x, y);
    EXPECT_LT(
        *std::max_element(y.begin(), y.end(), [](double a, double b) { return std::abs(a) < std::abs(b); }),
        1e-12);
    for (auto* a : {&pm::matrix.diag, &pm::matrix.r1_diag, &pm::matrix.l1_diag, &pm::matrix.r2_diag,
                    &pm::matrix.l2_diag})
        a->deallocate();
    const double e = 3.9, c = sq3::device_constants::epsilon_dk * e;
    uniform(1.0, e);
    sq3::mod_poisson::setup_poisson();
    EXPECT_NEAR(pm::matrix.diag(node(30, 100)), 4 * c, 1e-15);
    EXPECT_NEAR(pm::matrix.l2_diag(node(30, 100)), -c, 1e-15);
    EXPECT_NEAR(pm::matrix.diag(1), 2 * c, 1e-15);
    EXPECT_EQ(pm::matrix.l1_diag(node(1, 5)), 0.0);
    const auto again = run_captured(sq3::mod_poisson::setup_poisson);
    EXPECT_EQ(again.status, 1);
}
