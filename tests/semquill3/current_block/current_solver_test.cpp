// The current block at a fixed potential: a uniform n-type resistor between
// two ohmic contacts against Ohm's law by direct integration and by the
// banded solve, the integration's current through a region with
// recombination, the settings of the iterations, the current extraction,
// the contact currents and the stops.
#include "common/fortran_format.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block.hpp"
#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"
#include "current_block/current_work.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/integrate_current1d.hpp"
#include "numerical_library/templates/band_cholesky.hpp"
#include "store_data/fermi_level.hpp"

#include "current_device_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>

using current_test::CurrentDevice;
using sq3::at1;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
namespace c = sq3::current;
namespace c1 = sq3::current_1d;
namespace cn = sq3::control_numeric;
namespace fl = sq3::fermi_level;
namespace g = sq3::gitter;
namespace cb = sq3::current_block;
namespace cf = sq3::current_functions;

namespace {

constexpr double q = density_test::q;
constexpr double h = 5e-9;
constexpr double mu_n = 1400e-4;
constexpr double level = 1.3225; // eV: electrons 0.1 eV below the band edge

class CurrentSolver : public CurrentDevice {
  protected:
    // A resistor of `cells` cells with ohmic contacts on the first and the
    // last cell, the right one at `volts`; the equilibrium level is the
    // device's, so the contacts fix the levels it starts from.
    void resistor(int cells, double volts, const std::vector<int>& materials = {}) {
        device({cells}, level, level, materials);
        if (!materials.empty()) model("mobility-model-constant", {{"Si", "Si"}, {"Material2", "Si"}});
        current_fields();
        fl::fermi_equilibrium = level * q;
        contacts({{1}, {cells}}, {0.0, volts});
    }
    // Runs the current block quietly; fails the test on a stop.
    std::string solve() {
        const auto r = run_captured([] { cb::solve_current_problem(); });
        EXPECT_FALSE(r.stopped()) << r.out;
        return r.out;
    }
    // sigma V / L with the electron conductivity of the first address.
    double ohm(double volts, int cells) { return density(1, "el") * mu_n * volts / ((cells - 2) * h); }
};

} // namespace

TEST_F(CurrentSolver, ResistorFollowsOhmsLawByEitherMethod) {
    const int cells = 20;
    const double volts = 1e-4;
    for (const char* method : {"integrate-current", "solve-for-fermi-1", "solve-for-fermi-2"}) {
        SCOPED_TRACE(method);
        resistor(cells, volts);
        cn::currentproblemc1d = method;
        // Enough linear iterations that the relaxed levels settle: the
        // changes are measured against the whole level (1.3 eV here), so the
        // default bound would stop long before.
        cn::currentproblemiterations1d = 200;
        cn::currentproblemresidual1d = 1e-30;
        const std::string out = solve();
        const double j = ohm(volts, cells);
        // The current of every cell between the contacts (A/m^2, along +x):
        // from the contact at 0 V towards the one at +V the electrons' level
        // falls, so the current flows towards -x.
        for (int t = 2; t <= cells - 1; ++t)
            EXPECT_NEAR(c1::current_el1dv(t), -j, 2e-3 * j) << t;
        EXPECT_EQ(c1::integrated_currentl, std::string(method) == "integrate-current");
        // The levels fall monotonically from one contact's level to the other's.
        for (int a = 3; a <= cells; ++a)
            EXPECT_LE(fl::fermi_nv(a), fl::fermi_nv(a - 1) * (1 + 1e-15)) << a;
        EXPECT_NEAR(fl::fermi_nv(2) / q, level, 1e-12);
        EXPECT_NEAR(fl::fermi_nv(cells) / q, level - volts, 1e-12);
        // The contact records are released at the end.
        EXPECT_TRUE(c::current_clusterm.empty());
        EXPECT_TRUE(contains(out, " current-block-iterations-Fermi =            3  (updating recombination)"))
            << "without recombination the block loop ends at its third iteration";
        EXPECT_FALSE(contains(out, " current-block-iterations-Fermi =            4"));
    }
}

TEST_F(CurrentSolver, IntegrationWithRecombinationAndAtAnInterface) {
    // A uniform net generation: the current grows by q G h across every
    // cell, the first cell carrying the region's current J0 unchanged.
    resistor(12, 1e-3);
    std::vector<double> fermi(fl::fermi_nv.begin(), fl::fermi_nv.end());
    std::vector<double> currentv(static_cast<std::size_t>(g::n_1 - 1), 0.0);
    const double rate = -1e27; // m^-3 s^-1: recombination minus generation
    c::gen_rec_elv.fill(rate);
    sq3::out::capture quiet;
    sq3::mod_integrate_current1d::integrate_current1d("el", 2, 12, fermi, level * q, (level - 1e-3) * q, 0, 0,
                                                      currentv, "E_l_E_r");
    for (int t = 3; t <= 11; ++t)
        EXPECT_NEAR(at1(currentv, t) - at1(currentv, t - 1), q * rate * h, 1e-9 * std::abs(q * rate * h))
            << t;
    EXPECT_EQ(at1(currentv, 1), 0.0);
    EXPECT_EQ(at1(currentv, 12), 0.0) << "cells outside the region";
    EXPECT_NEAR(fermi[1] / q, level, 1e-12);
    EXPECT_NEAR(fermi[11] / q, level - 1e-3, 1e-12);

    // Both copies of an inner interface node take one level.
    resistor(10, 1e-3, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
    ASSERT_EQ(g::lengvecv, 12);
    cn::currentproblemiterations1d = 100;
    solve();
    EXPECT_EQ(fl::fermi_nv(6), fl::fermi_nv(7));
    EXPECT_LT(fl::fermi_nv(8), fl::fermi_nv(6));
}

// A heterojunction: the bands of the second material lie 0.1 eV further
// from the carriers' level (the conduction edge for the electrons, both
// valence edges for the holes), so the two copies of the interface node
// hold densities some 50 times apart, and each cell takes the copy of its
// own side. Beside the flat sides, sides whose bands rise away from the
// carriers by 0.01 eV a node, as under a field, so that every node's
// density differs from its neighbours' (some 1.5 times): each cell takes
// both its own nodes' densities, the one it shares with the cell before
// included. Without recombination every cell carries the current of the
// Slotboom form integrated cell by cell by the trapezoidal rule,
//   J = s (exp(s beta E_r) - exp(s beta E_l)) / sum_cells h/2 beta/mu (1/kappa_l + 1/kappa_r),
// kappa = n exp(-s beta F) at the cell's two ends, s = +1 for electrons and
// -1 for holes, with the levels F it starts from; both copies end at one level.
TEST_F(CurrentSolver, IntegrationAcrossAHeterojunctionTakesEachCellItsOwnSide) {
    namespace pd = sq3::physical_data;
    struct carrier_case {
        const char* carrier;
        double s;     // sign of the carrier's exponent
        double start; // eV, the level of every address and of the left end
    };
    struct sides {
        const char* what;
        double slope; // eV a node by which the bands move away from the carriers' level
    };
    for (const sides& b : {sides{"flat sides", 0.0}, sides{"graded sides", 0.01}}) {
        for (const carrier_case& c : {carrier_case{"el", 1.0, level}, carrier_case{"hl", -1.0, 0.1}}) {
            SCOPED_TRACE(std::string(b.what) + ", " + c.carrier);
            const bool el = c.s > 0.0;
            resistor(10, 1e-3, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
            ASSERT_EQ(g::lengvecv, 12);
            ASSERT_NE(g::pointinfom(6, 1, 1), 0) << "node 6 is the interface, addresses 6 and 7";
            // Addresses 7 to 12 belong to the second material: the copy of node
            // 6 in cell 6 and nodes 7 to 11.
            for (int a = 1; a <= 12; ++a) {
                const int node = a <= 6 ? a : a - 1;
                const double shift = ((a >= 7 ? 0.1 : 0.0) + b.slope * node) * q;
                if (el)
                    pd::e_cm(1, a) += shift;
                else
                    for (int v = 1; v <= 2; ++v)
                        pd::e_vm(v, a) -= shift;
            }
            auto& levels = el ? fl::fermi_nv : fl::fermi_pv;
            levels.fill(c.start * q);
            ASSERT_GT(density(6, c.carrier), 20.0 * density(7, c.carrier));
            if (b.slope > 0.0) {
                ASSERT_GT(density(3, c.carrier), 1.4 * density(4, c.carrier));
            }

            std::vector<double> fermi(levels.begin(), levels.end());
            std::vector<double> currentv(static_cast<std::size_t>(g::n_1 - 1), 0.0);
            const double e_l = c.start * q, e_r = (c.start - 1e-3) * q;
            {
                sq3::out::capture quiet;
                sq3::mod_integrate_current1d::integrate_current1d(c.carrier, 2, 10, fermi, e_l, e_r, 0, 0,
                                                                  currentv, "E_l_E_r");
            }
            double mu = 0.0, mu_second = 0.0; // cm^2/Vs
            sq3::get_transport_on_halv::get_mobility_input(2, c.carrier, mu);
            sq3::get_transport_on_halv::get_mobility_input(7, c.carrier, mu_second);
            ASSERT_EQ(mu, mu_second);
            const double beta = pd::betav;
            const auto kappa = [&](int a) {
                return density(a, c.carrier) / q * std::exp(-c.s * beta * c.start * q);
            };
            double sum = 0.0;
            for (int t = 2; t <= 9; ++t) {
                const int left = t <= 5 ? t : t + 1, right = t + 1 <= 6 ? t + 1 : t + 2;
                sum += h / 2 * beta / (mu * 1e-4) * (1.0 / kappa(left) + 1.0 / kappa(right));
            }
            const double j = c.s * (std::exp(c.s * beta * e_r) - std::exp(c.s * beta * e_l)) / sum;
            for (int t = 2; t <= 9; ++t)
                EXPECT_NEAR(at1(currentv, t), j, 1e-9 * std::abs(j)) << "cell " << t;
            EXPECT_EQ(fermi[5], fermi[6]) << "the copies of the interface node";
            EXPECT_NEAR(fermi[1] / q, c.start, 1e-12);
            EXPECT_NEAR(fermi[10] / q, c.start - 1e-3, 1e-12);
        }
    }
}

TEST_F(CurrentSolver, IterationSettingsAndCarriers) {
    resistor(8, 1e-3);
    std::vector<double> holes(fl::fermi_pv.begin(), fl::fermi_pv.end());
    std::vector<double> electrons(fl::fermi_nv.begin(), fl::fermi_nv.end());
    // No block iteration: nothing changes, but the contacts are built and released.
    cn::currentblockiterationsfermi1d = 0;
    const std::string none = solve();
    EXPECT_TRUE(contains(none, "Ohmic contact (voltage controlled)"));
    EXPECT_TRUE(c::current_clusterm.empty());
    EXPECT_TRUE(std::equal(electrons.begin(), electrons.end(), fl::fermi_nv.begin()));

    // Electrons only: the holes keep their levels and show no change; the
    // warning of the last linear iteration comes even when it converges.
    cn::currentblockiterationsfermi1d = 1;
    cn::currentproblemiterations1d = 2;
    sq3::mod_transport_models::simple_drift[0].charge_carriersc = "el-only";
    const std::string el = solve();
    EXPECT_TRUE(std::equal(holes.begin(), holes.end(), fl::fermi_pv.begin()));
    EXPECT_TRUE(has_line(el, "    Fermi level holes:     delta E_F,p =        0.000000000E+00")) << el;
    EXPECT_TRUE(contains(el, " Warning solve_current_problem: Maximum number of        2\n"
                             " current-problem-iterations (linear) reached."))
        << el;
    EXPECT_FALSE(std::equal(electrons.begin(), electrons.end(), fl::fermi_nv.begin()));

    const struct {
        std::function<void()> setting;
        std::vector<std::string> lines;
    } stops[] = {
        {[] { sq3::mod_transport_models::simple_drift[0].charge_carriersc = "el+hl  "; },
         {" Error current_poisson: ChargeCarriersC ill-defined."}},
        {[] { cn::currentproblemc1d = "solve-for-fermi-3"; },
         {" Error current_block: CurrentProblemC ill-defined."}},
    };
    for (const auto& s : stops) {
        resistor(8, 1e-3);
        s.setting();
        const auto r = run_captured([] { cb::solve_current_problem(); });
        EXPECT_EQ(r.status, 1);
        for (const auto& l : s.lines)
            EXPECT_TRUE(has_line(r.out, l)) << l << "\n" << r.out;
    }
}

TEST_F(CurrentSolver, BandSolveOfASingularSystemStops) {
    // Without contacts the current equation fixes no level: LAPACK finds the
    // matrix not positive definite and the run stops with its INFO.
    device({6});
    current_fields();
    contacts({}, {});
    cn::currentproblemc1d = "solve-for-fermi-1";
    const auto r = run_captured([] { cb::solve_current_problem(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error LAPACK_solver: Error in BandedMatrix")) << r.out;
    EXPECT_TRUE(contains(r.out, " INFO                = "));
    EXPECT_TRUE(has_line(r.out, " dimension of matrix =            7"));

    // 1D methods in two dimensions.
    device({2, 2});
    current_fields();
    contacts({{1}}, {0.0});
    for (const char* method : {"integrate-current"}) {
        cn::currentproblemc2d = method;
        const auto two = run_captured([] { cb::solve_current_problem(); });
        EXPECT_EQ(two.status, 1);
        EXPECT_TRUE(
            has_line(two.out, " Error solve_current_problem: 'integrate-current' only makes sense for 1D."));
    }
    std::vector<double> b(9), x(9);
    const auto lapack = run_captured([&] { cb::lapack_solver(9, b, x); });
    EXPECT_TRUE(has_line(lapack.out, " Error LAPACK_solver: This solver only works for 1D."));
}

TEST_F(CurrentSolver, RegionsAndTheirEnds) {
    // A single transport cell between two contacts cannot be integrated.
    resistor(3, 1e-3);
    auto r = run_captured([] { cb::solve_current_problem(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error integrate_current1D: left/right point number wrong.")) << r.out;

    // Without a contact on the left the region opens at node 1 and takes the
    // domain end (kind 1, level 0 there).
    device({10}, level, level);
    current_fields();
    fl::fermi_equilibrium = level * q;
    contacts({{10}}, {0.0});
    std::vector<double> fermi(static_cast<std::size_t>(g::lengvecv));
    sq3::out::capture quiet;
    sq3::mod_integrate_current1d::calculate_new_fermi_int_current("el", fermi);
    EXPECT_TRUE(contains(quiet.str(), "from point       1 to      10 (el)")) << quiet.str();
    EXPECT_EQ(fermi[0], 0.0);

    // A cell of a deactivated cluster carries no current and cannot be integrated.
    sq3::mod_current_model::current_model = {{"deactivated", 1}};
    r = run_captured([&] { sq3::mod_integrate_current1d::calculate_new_fermi_int_current("el", fermi); });
    EXPECT_TRUE(has_line(
        r.out, " Error calculate_new_fermi_int_current: Cannot handle model 'no_transport' thus far."));
}

// The integration of a reuse scope walks the stretches between the contacts
// once and takes them again for the other carrier; a later scope finds
// those of the contacts it sees: here a third contact on cell 5 splits the
// stretch from node 2 to node 10 at nodes 5 and 6.
TEST_F(CurrentSolver, EachReuseScopeIntegratesTheStretchesOfItsContacts) {
    resistor(10, 1e-3);
    std::vector<double> fermi(static_cast<std::size_t>(g::lengvecv));
    const auto both_carriers = [&] {
        sq3::out::capture quiet;
        {
            const sq3::present_densities::reuse_scope scope;
            sq3::mod_integrate_current1d::calculate_new_fermi_int_current("el", fermi);
            sq3::mod_integrate_current1d::calculate_new_fermi_int_current("hl", fermi);
        }
        return quiet.str();
    };
    const auto stretch = [](int l, int r, const char* carrier) {
        return " from point " + sq3::fortran_format::format_i(l, 7) + " to " +
               sq3::fortran_format::format_i(r, 7) + " (" + carrier + ").";
    };
    std::string out = both_carriers();
    for (const char* carrier : {"el", "hl"})
        EXPECT_TRUE(contains(out, stretch(2, 10, carrier))) << out;
    contacts({{1}, {5}, {10}}, {0.0, 0.0, 1e-3});
    out = both_carriers();
    for (const char* carrier : {"el", "hl"}) {
        EXPECT_TRUE(contains(out, stretch(2, 5, carrier))) << out;
        EXPECT_TRUE(contains(out, stretch(6, 10, carrier))) << out;
        EXPECT_FALSE(contains(out, stretch(2, 10, carrier))) << out;
    }
}

TEST_F(CurrentSolver, ExtractedCurrents) {
    // A uniform level carries no current in any octant.
    device({3, 3});
    current_fields();
    for (int oct : {1, 2, 3, 4})
        for (double v : cf::extract_current(2, 2, 1, oct, "el", true))
            EXPECT_EQ(v, 0.0);
    // Octant 2 of node (1, 1) lies below the first row; octant 4 is a cell.
    auto r = run_captured([] { cf::extract_current(1, 1, 1, 2, "el", true); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has_line(r.out, " Error extract_current: Indices out of range."));
    r = run_captured([] { cf::extract_current(1, 1, 1, 4, "el", true); });
    EXPECT_FALSE(r.stopped());
    r = run_captured([] { cf::extract_current(5, 1, 1, 1, "el", true); });
    EXPECT_TRUE(has_line(r.out, " oct         =            1")) << r.out;

    // A level rising along x: the x currents of octants 1 and 2 point out of
    // the node's box on either side, and the net recombination does not
    // depend on the carrier.
    for (int a = 1; a <= g::lengvecv; ++a)
        fl::fermi_nv(a) += 1e-6 * q * g::phys_gridm(a, 1);
    const double left = cf::extract_current(2, 2, 1, 1, "el", true)[0];
    const double right = cf::extract_current(2, 2, 1, 2, "el", true)[0];
    EXPECT_GT(right, 0.0);
    EXPECT_LT(left, 0.0);
    EXPECT_NEAR(right, -left, 1e-4 * right);
    EXPECT_EQ(cf::get_net_recombination(2, 2, 1, 1, "el"), cf::get_net_recombination(2, 2, 1, 1, "hl"));
    r = run_captured([] { cf::get_net_recombination(2, 2, 1, 5, "el"); });
    EXPECT_TRUE(has_line(r.out, " Error get_net_recombination: octant out of range."));

    // 1D at debug level 100: the floor of the face density is announced.
    device({4}, level, level);
    current_fields();
    sq3::mod_transport_models::simple_drift[0].minimum_densityv = {0.0, 1e12};
    for (int debug : {99, 100}) {
        sq3::system_specific_module::debuglevel = debug;
        r = run_captured([] { cf::extract_current(2, 1, 1, 2, "hl", true); });
        EXPECT_EQ(has_line(r.out, " minimum density is used for current calculation."), debug == 100);
    }
}

TEST_F(CurrentSolver, ContactCurrents) {
    // A two-contact resistor: the two contacts balance.
    resistor(10, 2e-3);
    cn::currentproblemiterations1d = 200;
    cn::currentproblemresidual1d = 1e-30;
    solve();
    const auto r = run_captured([] { sq3::mod_update_current_contacts::update_current_contacts(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // An integrated step takes the integrated current densities next to each contact.
    const double j = c1::current_el1dv(5);
    EXPECT_NEAR(c::current_through_contactsv(1, 1), j, 1e-12 * std::abs(j));
    EXPECT_NEAR(c::current_through_contactsv(2, 1), -j, 1e-12 * std::abs(j));
    EXPECT_EQ(c::current_through_contactsv(2, 3), 2e-3);
    EXPECT_TRUE(contains(r.out, " Contact no.  1 -    el current "));
    EXPECT_TRUE(contains(r.out, " Contact no.  2 - total current "));
    EXPECT_TRUE(
        contains(r.out, "        conservation of current        0.000000000E+00 [A/cm^2] (should be ~zero)"))
        << r.out;
    // The printed currents are in A/cm^2, the stored ones in A/m^2.
    EXPECT_TRUE(contains(r.out, sq3::out::sformat("(EN22.9)", {j * 1e-4}))) << r.out;
    EXPECT_TRUE(c::current_clusterm.empty());

    // A step not integrated takes the box-face currents and leaves them in current_1d.
    c1::current_el1dv.fill(0.0);
    c1::integrated_currentl = false;
    ASSERT_FALSE(run_captured([] { sq3::mod_update_current_contacts::update_current_contacts(); }).stopped());
    EXPECT_NEAR(c1::current_el1dv(5), j, 2e-3 * std::abs(j));
    EXPECT_NEAR(c::current_through_contactsv(1, 1), c1::current_el1dv(2), 1e-9 * std::abs(j));

    // The number of contacts the set-up counted must not change.
    c::num_contacts = 3;
    const auto changed = run_captured([] { sq3::mod_update_current_contacts::update_current_contacts(); });
    EXPECT_TRUE(has_line(changed.out, " Error update_current_contacts: Number of contacts has changed."));

    // Without contacts only the conservation line, with 0.
    device({4});
    current_fields();
    contacts({}, {});
    const auto none = run_captured([] { sq3::mod_update_current_contacts::update_current_contacts(); });
    EXPECT_EQ(none.out,
              "        conservation of current        0.000000000E+00 [A/cm^2] (should be ~zero)\n");

    // 2D: a contact of cells 1 and 2 (a 3 x 2 grid) has surface nodes on its
    // right and top; the shared node (2, 2) is counted once.
    device({3, 2}, level, level);
    current_fields();
    contacts({{1, 2}}, {0.0});
    for (int a = 1; a <= g::lengvecv; ++a)
        fl::fermi_nv(a) += 1e-3 * q * g::phys_gridm(a, 2);
    const auto two =
        run_captured([] { c::current_through_contactsv(1, 1) = cf::current_through_contact(1, "el"); });
    ASSERT_FALSE(two.stopped()) << two.out;
    // The free octant cells of its surface nodes, each node once (nodes
    // (1, 1) and (2, 1) see the contact in all their octants, the domain end
    // standing in for the cells below).
    const struct {
        int i, j, oct;
    } faces[] = {{3, 1, 4}, {1, 2, 4}, {2, 2, 3}, {2, 2, 4}, {3, 2, 2}, {3, 2, 3}, {3, 2, 4}};
    double sum = 0.0;
    for (const auto& f : faces)
        for (double v : cf::extract_current(f.i, f.j, 1, f.oct, "el", true))
            sum += v;
    EXPECT_NE(sum, 0.0);
    EXPECT_NEAR(c::current_through_contactsv(1, 1), sum, 1e-12 * std::abs(sum));
}

namespace {

// Restores the factor of the band that the solves take after the switch.
struct factor_hook {
    explicit factor_hook(bool (*hook)(sq3::band_cholesky&)) : saved(cb::factor_store_band) {
        cb::factor_store_band = hook;
    }
    ~factor_hook() { cb::factor_store_band = saved; }
    bool (*saved)(sq3::band_cholesky&);
};

} // namespace

// A 2D resistor, 12 x 3 cells, its contacts on the first and the last
// column of cells. Its solves precondition their conjugate gradients by the
// diagonal and make no factor of the band: whether the band fits is found
// from the width of its reordered nodes. After the switch to the band
// factor every solve makes one and ends at the same levels; a solve whose
// factor fails takes the diagonal, which the run says once, however many
// such solves follow.
TEST_F(CurrentSolver, TwoDimensionalSolvesFactorTheirBandOnlyAfterTheSwitch) {
    device({12, 3}, level, level);
    current_fields();
    contacts({{1, 13, 25}, {12, 24, 36}}, {0.0, 0.02});
    const std::vector<double> start_n(fl::fermi_nv.begin(), fl::fermi_nv.end()),
        start_p(fl::fermi_pv.begin(), fl::fermi_pv.end());
    // Each solve from the same start.
    const auto from_start = [&] {
        std::copy(start_n.begin(), start_n.end(), fl::fermi_nv.begin());
        std::copy(start_p.begin(), start_p.end(), fl::fermi_pv.begin());
        return solve();
    };
    const std::string failed =
        " Warning calculate_new_fermi_disc_fermi: The complete factor of the band of the "
        "current equations could not be made";
    namespace cw = sq3::current_work;
    const std::string diagonal = from_start();
    EXPECT_GT(cw::spent.cg_iterations.size(), 1u);
    EXPECT_EQ(cw::spent.band_factors, 0);
    const std::vector<double> levels(fl::fermi_nv.begin(), fl::fermi_nv.end());
    EXPECT_GT(std::abs(levels.back() - levels.front()), 0.01 * q);
    const auto other = cb::take_other_means();
    ASSERT_TRUE(other);
    EXPECT_NE(other->taken.find("complete factor of their band"), std::string::npos) << other->taken;

    // The same solves with the band factor: the diagonal's end at their
    // tolerance some 2e-8 eV from the levels the factor gives.
    std::size_t before = cw::spent.cg_iterations.size();
    const std::string banded = from_start();
    EXPECT_EQ(cw::spent.band_factors, static_cast<int>(cw::spent.cg_iterations.size() - before));
    EXPECT_FALSE(contains(banded, failed)) << banded;
    for (int a = 1; a <= g::lengvecv; ++a)
        EXPECT_NEAR(fl::fermi_nv(a), at1(levels, a), 1e-6 * q) << a;
    for (std::size_t k = before; k < cw::spent.cg_iterations.size(); ++k)
        EXPECT_LE(cw::spent.cg_iterations[k], 3) << k;

    // Factors that fail: the diagonal's solves again, said once.
    const factor_hook fails([](sq3::band_cholesky&) { return false; });
    before = cw::spent.cg_iterations.size();
    const int tried = cw::spent.band_factors;
    const std::string unfactored = from_start() + from_start();
    EXPECT_EQ(cw::spent.band_factors - tried, static_cast<int>(cw::spent.cg_iterations.size() - before));
    EXPECT_EQ(test_support::count_of(unfactored, failed), 1u) << unfactored;
    EXPECT_FALSE(contains(diagonal, failed));
    for (int a = 1; a <= g::lengvecv; ++a)
        EXPECT_NEAR(fl::fermi_nv(a), at1(levels, a), 1e-9 * q) << a;
}
