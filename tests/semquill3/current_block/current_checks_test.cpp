// The measures of a current step's convergence on a small device with
// levels set by hand: the change that rows beyond their rounding can make
// to the current of the planes between two contacts (planes_shift), the
// planes' own currents against the contact current (plane_conservation),
// the residual of the current rows beyond their rounding floor
// (current_rows_beyond_floor) and when the contact table runs its probe.
// The device is the 5 nm cell bar of the current tests with both levels at
// mid-gap, so that electrons and holes conduct alike; the contacts are
// ohmic on the first and the last cell.
#include "common/fortran_format.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block_auxiliaries/update_current_contacts.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/fermi_level.hpp"

#include "current_device_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using current_test::CurrentDevice;
using test_support::contains;
using test_support::run_captured;
namespace c = sq3::current;
namespace cf = sq3::current_functions;
namespace cn = sq3::control_numeric;
namespace fl = sq3::fermi_level;
namespace g = sq3::gitter;

namespace {

constexpr double q = density_test::q;
constexpr double h = 5e-9;
constexpr double mid = 0.71125; // eV: mid-gap of the fixture's bands (1.4225 and 0 eV)
constexpr int cells = 10;       // nodes 1 .. 11; contact surfaces at nodes 2 and 10

class CurrentChecks : public CurrentDevice {
  protected:
    // The bar with its contacts on the first and the last cell (`swapped`:
    // contact 1 on the last), contact 2 at `volts`, and both levels falling
    // linearly by `volts` from one contact surface to the other.
    void bar(double volts, bool swapped = false) {
        device({cells}, mid, mid);
        current_fields();
        fl::fermi_equilibrium = mid * q;
        if (swapped)
            contacts({{cells}, {1}}, {volts, 0.0});
        else
            contacts({{1}, {cells}}, {0.0, volts});
        for (int k = 1; k <= g::n_1; ++k) {
            const int from_lower = std::clamp(k - 2, 0, cells - 2);
            const double level = (mid - volts * from_lower / (cells - 2)) * q;
            fl::fermi_nv(k) = level;
            fl::fermi_pv(k) = level;
        }
    }
    // The conductance n mu / h of a carrier's cell (A/(m^2 V)) at the
    // densities of node 1.
    double conductance(const char* carrier) {
        double mu = 0.0;
        sq3::get_transport_on_halv::get_mobility_input(1, carrier, mu);
        return density(1, carrier) * mu * 1e-4 / h;
    }
    // Rows of the nodes given, 0 elsewhere.
    static std::vector<double> rows(const std::map<int, double>& at) {
        std::vector<double> v(static_cast<std::size_t>(g::lengvecv), 0.0);
        for (const auto& [node, value] : at)
            sq3::at1(v, node) = value;
        return v;
    }
};

} // namespace

// The plane above node layer m carries the contact current changed by the
// rows between it and either contact; the bound is the largest change from
// either side. Rows of a contact's own nodes change no plane. Without two
// contacts one before the other (three contacts here) the bound is the sum
// of the rows' magnitudes.
TEST_F(CurrentChecks, RowsMoveThePlanesFromEitherContact) {
    bar(1e-3);
    const double a = 1e-4;
    const struct {
        const char* name;
        std::map<int, double> at;
        double bound;
    } cases[] = {
        {"one row beside contact 1", {{3, a}}, a},
        {"one row beside contact 2", {{9, -a}}, a},
        {"a row beside each, the larger beside contact 2", {{3, -a}, {9, 2 * a}}, 2 * a},
        {"a row beside each, the larger beside contact 1", {{3, 2 * a}, {9, -a}}, 2 * a},
        {"rows that cancel between the contacts", {{4, a}, {5, -a}}, a},
        {"rows of the contacts' own nodes", {{1, a}, {2, a}, {10, a}, {11, a}}, 0.0},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(cf::planes_shift(rows(k.at)), k.bound, 1e-15 * a) << k.name;

    device({cells}, mid, mid);
    current_fields();
    contacts({{1}, {5}, {cells}}, {0.0, 0.0, 0.0});
    EXPECT_NEAR(cf::planes_shift(rows({{3, a}, {7, -2 * a}})), 3 * a, 1e-15 * a) << "three contacts";
}

// Levels that fall linearly carry the same current through every plane; a
// step of one cell's level difference off by 0.5e-3 or 2e-3 puts that
// plane as far off, and only the second is beyond its allowance (1e-3 of
// the contact current; the faces' rounding is near 1e-5 of it here). The
// contact current is that of contact 1, negated where contact 1 is the
// upper one. With holes flowing against the electrons the allowance is of
// the total current, not of either carrier's; under a generation it is
// 1e-4 of the largest carrier current where that exceeds ten times the
// total (holes cancelling 99 % of the electrons' current here: a plane 5e-4
// of the electrons' current off is beyond it, one 0.5e-4 off within), and
// of the total where it does not (holes cancelling half).
TEST_F(CurrentChecks, PlanesAgainstTheContactCurrent) {
    const double volts = 1e-8, step = volts / (cells - 2);
    const struct {
        const char* name;
        bool swapped;
        double electron_off,
            hole_slope; // the 6th cell's electron step off by (a share of the total); holes' slope against
                        // the electrons'
        bool beyond;
        bool lit = false; // the caller hands over the electrons' current as the largest carrier current
    } cases[] = {
        {"0.5e-3 off", false, 0.5e-3, 1.0, false},
        {"2e-3 off", false, 2e-3, 1.0, true},
        {"0.5e-3 off, contact 1 the upper one", true, 0.5e-3, 1.0, false},
        {"2e-3 off, contact 1 the upper one", true, 2e-3, 1.0, true},
        {"holes against the electrons, 0.5e-3 of the total off", false, 0.5e-3, -0.5, false},
        {"holes against the electrons, 2e-3 of the total off", false, 2e-3, -0.5, true},
        {"lit, holes against the electrons, 0.5e-3 of the total off", false, 0.5e-3, -0.5, false, true},
        {"lit, holes against the electrons, 2e-3 of the total off", false, 2e-3, -0.5, true, true},
        {"lit, holes cancelling the electrons, 5e-4 of the electrons' current off", false, 5e-2, -0.99, true,
         true},
        {"lit, holes cancelling the electrons, 0.5e-4 of the electrons' current off", false, 5e-3, -0.99,
         false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bar(volts, k.swapped);
        const double gn = conductance("el"), gp = conductance("hl");
        // Electrons fall by `step` per cell; holes by hole_slope steps of
        // gn / gp, so that their current is hole_slope times the electrons'.
        const double hole_step = k.hole_slope * step * gn / gp;
        const double total = gn * step + gp * hole_step; // |current| along the bar
        for (int n = 1; n <= g::n_1; ++n) {
            const int t = std::clamp(n - 2, 0, cells - 2);
            // From node 7 on the electron levels carry the extra step of cell 6 (nodes 6-7).
            const double extra = n >= 7 ? k.electron_off * total / gn : 0.0;
            fl::fermi_nv(n) = (mid - step * t - extra) * q;
            fl::fermi_pv(n) = (mid - hole_step * t) * q;
        }
        // The current leaving contact 1: towards +x from the lower one, the
        // levels falling along +x.
        const double first = (k.swapped ? 1.0 : -1.0) * total, electrons = gn * step;
        const cf::plane_check p = cf::plane_conservation(first, k.lit ? electrons : 0.0);
        ASSERT_TRUE(p.applies);
        EXPECT_EQ(p.axis, 1);
        EXPECT_EQ(p.planes, cells - 2);
        EXPECT_NEAR(std::abs(p.contact_current), total, 1e-6 * total);
        EXPECT_NEAR(p.largest_deviation, k.electron_off * total, 2e-2 * k.electron_off * total);
        const bool carriers = k.lit && 0.1 * electrons > total;
        EXPECT_EQ(p.carriers, carriers);
        const double allowed = carriers ? 1e-4 * electrons : 1e-3 * total;
        EXPECT_NEAR(p.scale, carriers ? electrons : total, 1e-6 * p.scale);
        EXPECT_GE(p.plane_allowance, allowed);
        // The faces' rounding: near 1e-5 of the carriers' currents (16 units
        // in the last place of the levels in each face's level difference).
        EXPECT_LT(p.plane_allowance, allowed + 4e-5 * electrons);
        EXPECT_EQ(p.plane_deviation > p.plane_allowance, k.beyond);
    }
}

// Levels that solve the current equations leave no row beyond its rounding
// floor; a level raised by d at a node beside either contact leaves rows at
// that node and its free neighbours only, -2 G d and G d for the cell
// conductance G, so that the plane between that node and the contact is
// moved by 2 G d against the contact current, for either carrier. The rows
// come in the unit of the contact currents whatever the scale of the
// current rows.
TEST_F(CurrentChecks, RowsBeyondTheirFloorAreWhatTheLevelsDoNotSolve) {
    const double volts = 1e-8, rise = 1e-9;
    const struct {
        const char* name;
        int node;
        const char* carrier;
        double scale;
    } cases[] = {
        {"solved", 0, "el", 1.0},
        {"electrons raised beside contact 1", 3, "el", 1.0},
        {"electrons raised beside contact 2", 9, "el", 1.0},
        {"holes raised beside contact 1", 3, "hl", 1.0},
        {"holes raised beside contact 2, rows scaled", 9, "hl", 4.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bar(volts);
        cn::scalecurrent1d = k.scale;
        if (k.node != 0) (std::string(k.carrier) == "el" ? fl::fermi_nv : fl::fermi_pv)(k.node) += rise * q;
        const double g_cell = conductance(k.carrier);
        std::vector<double> r;
        const auto run =
            run_captured([&] { r = sq3::functionals_newton_coupled::current_rows_beyond_floor(true, true); });
        ASSERT_FALSE(run.stopped()) << run.out;
        ASSERT_EQ(r.size(), static_cast<std::size_t>(g::lengvecv));
        for (int n = 1; n <= g::lengvecv; ++n)
            if (k.node == 0 || std::abs(n - k.node) > 1) {
                EXPECT_EQ(sq3::at1(r, n), 0.0) << n;
            }
        // The contacts that planes_shift asks for.
        sq3::out::capture quiet;
        cf::define_current_clusters();
        const double bound = cf::planes_shift(r);
        if (k.node == 0)
            EXPECT_EQ(bound, 0.0);
        else
            EXPECT_NEAR(bound, 2 * g_cell * rise, 2e-3 * g_cell * rise);
    }
}

// The contact table runs its probe on every biased step, after the
// conservation line, and keeps the largest change of a contact's total
// current it finds, at whichever contact, with the rest that the probe says
// its moves leave beyond its last table; where that is beyond 1e-3 of the
// largest contact current the probe runs again without the Poisson rows,
// which splits the change into the current rows' part and the part the
// Poisson rows add. Where planes that the step is held to apply, the probe
// takes the Poisson rows alone, once; a probe without Poisson rows (that of
// quantum densities) takes its whole step, once, whatever it finds. A change that overflows the two
// exponent digits of the line keeps its letter; a probe that says what it
// did has its words in the line.
TEST_F(CurrentChecks, ProbeOfTheWholeStepRunsOnEveryBiasedStepAndSplitsWhatMovesTheCurrent) {
    using sq3::mod_update_current_contacts::probe_bounds;
    using sq3::mod_update_current_contacts::probe_result;
    using sq3::mod_update_current_contacts::probe_rows;
    const double volts = 1e-8;
    const struct {
        const char* name;
        int contact;                // whose hole current the probe moves
        double whole, current_rows; // by these shares of the contact current
        double rest;                // the rest the whole step's probe leaves, a share
        bool held;                  // the step held to its planes
        std::vector<probe_rows> calls;
        const char* figure;       // of the checks line
        const char* words;        // of the probe's result, empty for the probe's own
        bool poisson_rows = true; // the probe takes the Poisson rows (not with quantum densities)
    } cases[] = {
        {"within the allowance, contact 2",
         2,
         3e-4,
         0.0,
         0.0,
         false,
         {probe_rows::whole_step},
         " 3.000E-04",
         ""},
        {"beyond it by the Poisson rows, contact 1",
         1,
         2e-3,
         5e-4,
         0.0,
         false,
         {probe_rows::whole_step, probe_rows::current_rows},
         " 2.000E-03",
         ""},
        {"beyond it by the current rows, the Poisson rows' share far within the allowance, contact 2",
         2,
         3e-3,
         2.9e-3,
         0.0,
         false,
         {probe_rows::whole_step, probe_rows::current_rows},
         " 3.000E-03",
         ""},
        {"diverged",
         1,
         6.104e168,
         0.0,
         0.0,
         false,
         {probe_rows::whole_step, probe_rows::current_rows},
         " 6.104E+168",
         ""},
        {"within the allowance, beyond it with the rest of its moves",
         1,
         4e-4,
         0.0,
         8e-4,
         false,
         {probe_rows::whole_step, probe_rows::current_rows},
         " 1.200E-03",
         "a further solve"},
        {"held to its planes, contact 2",
         2,
         2e-3,
         0.0,
         0.0,
         true,
         {probe_rows::poisson_rows},
         " 2.000E-03",
         ""},
        {"held to its planes, a probe without Poisson rows, beyond the allowance",
         2,
         2e-3,
         0.0,
         0.0,
         true,
         {probe_rows::whole_step},
         " 2.000E-03",
         "",
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bar(volts);
        cf::box_face_current_1d();
        const double current = std::abs(cf::current_1d_of_contact(1, sq3::current_1d::current_el1dv.flat()) +
                                        cf::current_1d_of_contact(1, sq3::current_1d::current_hl1dv.flat()));
        ASSERT_GT(current, 0.0);
        std::vector<probe_rows> calls;
        std::vector<double> allowances;
        const sq3::mod_update_current_contacts::step_probe probe{
            [&](probe_rows rows, const sq3::mod_update_current_contacts::contact_table& from,
                const probe_bounds& bounds) {
                calls.push_back(rows);
                allowances.push_back(bounds.allowance);
                sq3::out::line("PROBE LINE");
                sq3::mod_update_current_contacts::contact_table t = from;
                const bool split = rows == probe_rows::current_rows;
                sq3::at1(t, k.contact)[1] += (split ? k.current_rows : k.whole) * current;
                return probe_result{t, split ? 0.0 : k.rest * current, split ? "" : k.words, {}};
            },
            "one more step", "one more Poisson step", k.poisson_rows};
        const auto run = run_captured(
            [&] { sq3::mod_update_current_contacts::update_current_contacts({}, probe, k.held); });
        ASSERT_FALSE(run.stopped()) << run.out;
        const auto& rows = sq3::mod_update_current_contacts::last_rows;
        EXPECT_TRUE(rows.probed);
        EXPECT_NEAR(rows.moved, (k.whole + k.rest) * current, 1e-6 * k.whole * current);
        EXPECT_EQ(rows.moved_contact, k.contact);
        EXPECT_NEAR(rows.largest, current, 1e-9 * current);
        EXPECT_EQ(calls, k.calls);
        for (double a : allowances)
            EXPECT_NEAR(a, 1e-3 * current, 1e-12 * current);
        EXPECT_EQ(rows.split, k.calls.size() == 2);
        const bool poisson_only = k.held && k.poisson_rows;
        EXPECT_EQ(rows.poisson_only, poisson_only);
        if (rows.split) {
            EXPECT_NEAR(rows.current_moved, k.current_rows * current, 1e-6 * k.whole * current);
            EXPECT_NEAR(rows.poisson_moved, (k.whole - k.current_rows) * current, 1e-6 * k.whole * current);
        }
        // The probe's lines follow the conservation line; the checks' line
        // follows them with the probe's figure.
        const auto conservation = run.out.find("        conservation of current ");
        const auto probe_line = run.out.find("PROBE LINE");
        const std::string checks = std::string(*k.words       ? k.words
                                               : poisson_only ? "one more Poisson step"
                                                              : "one more step") +
                                   " moves a contact current by " + k.figure +
                                   " of the largest contact current, allowed  1.000E-03";
        const auto checks_line = run.out.find(checks);
        ASSERT_NE(conservation, std::string::npos) << run.out;
        ASSERT_NE(checks_line, std::string::npos) << run.out;
        EXPECT_LT(conservation, probe_line);
        EXPECT_LT(probe_line, checks_line);
    }
    // At equal voltages without generation nothing is measured.
    bar(0.0);
    int calls = 0;
    const auto run = run_captured([&] {
        sq3::mod_update_current_contacts::update_current_contacts(
            {},
            {[&](probe_rows, const sq3::mod_update_current_contacts::contact_table& from,
                 const probe_bounds&) {
                 ++calls;
                 return probe_result{from, 0.0, {}, {}};
             },
             "x", "y", true},
            false);
    });
    ASSERT_FALSE(run.stopped()) << run.out;
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(sq3::mod_update_current_contacts::last_rows.probed);
}

// Planes whose rounding exceeds the share of the current do not measure
// the contact currents. The bar's levels fall by 1e-11 V from one contact
// to the other, 1.25e-12 V a cell, a few units in the last place of levels
// at mid-gap: the rounding of the planes' faces is twice the current and
// every plane lies within its allowance, whatever the current. The step,
// held to its planes, is judged by the probe of its whole step, which finds
// its contact current 1e-2 from the solution, and is refused; a probe of
// the Poisson rows alone, which planes that resolve the current call for,
// finds nothing to move, and would have passed that current. At 1e-8 V the
// planes resolve the current and the Poisson rows' probe is the one taken.
TEST_F(CurrentChecks, PlanesThatDoNotResolveTheCurrentLeaveItToTheProbeOfTheWholeStep) {
    using sq3::mod_update_current_contacts::probe_bounds;
    using sq3::mod_update_current_contacts::probe_result;
    using sq3::mod_update_current_contacts::probe_rows;
    for (const double volts : {1e-11, 1e-8}) {
        SCOPED_TRACE(volts);
        const bool resolved = volts > 1e-10;
        bar(volts);
        cf::box_face_current_1d();
        const double current = std::abs(cf::current_1d_of_contact(1, sq3::current_1d::current_el1dv.flat()) +
                                        cf::current_1d_of_contact(1, sq3::current_1d::current_hl1dv.flat()));
        ASSERT_GT(current, 0.0);
        std::vector<probe_rows> calls;
        // The current rows of the solution lie 1e-2 of the current away;
        // the Poisson rows move nothing.
        const sq3::mod_update_current_contacts::step_probe probe{
            [&](probe_rows rows, const sq3::mod_update_current_contacts::contact_table& from,
                const probe_bounds&) {
                calls.push_back(rows);
                sq3::mod_update_current_contacts::contact_table t = from;
                if (rows != probe_rows::poisson_rows) sq3::at1(t, 1)[1] += 1e-2 * current;
                return probe_result{t, 0.0, {}, {}};
            },
            "one more step", "one more Poisson step", true};
        const auto run =
            run_captured([&] { sq3::mod_update_current_contacts::update_current_contacts({}, probe, true); });
        ASSERT_FALSE(run.stopped()) << run.out;
        const auto& planes = sq3::mod_update_current_contacts::last_planes;
        const auto& rows = sq3::mod_update_current_contacts::last_rows;
        ASSERT_TRUE(planes.applies);
        EXPECT_EQ(planes.resolves, resolved);
        EXPECT_LE(planes.plane_deviation, planes.plane_allowance) << "every plane within its allowance";
        ASSERT_TRUE(rows.probed);
        ASSERT_FALSE(calls.empty());
        if (resolved) {
            EXPECT_EQ(calls.front(), probe_rows::poisson_rows);
            EXPECT_LE(rows.moved, rows.allowance);
            continue;
        }
        EXPECT_EQ(calls.front(), probe_rows::whole_step);
        EXPECT_NEAR(rows.moved, 1e-2 * current, 1e-6 * current);
        EXPECT_GT(rows.moved, rows.allowance) << "the step's current lies beyond the allowance";
    }
}

// Under a generation the probe of a step is held to 1e-4 of the largest
// carrier current at the contacts where that current exceeds ten times the
// largest total, and the checks' line and the warnings say so; where it
// does not, or without a generation, to 1e-3 of the total. The bar's holes
// flow against its electrons, cancelling 99 % or half of their current at
// each contact (or holes carrying 2 % more than the electrons); the probe
// moves contact 2's hole current by a share of the electrons' current.
TEST_F(CurrentChecks, UnderAGenerationTheProbeIsHeldToTheCarriersWhereTheirCurrentsCancel) {
    using sq3::mod_update_current_contacts::probe_bounds;
    using sq3::mod_update_current_contacts::probe_result;
    using sq3::mod_update_current_contacts::probe_rows;
    const double volts = 1e-8, step = volts / (cells - 2);
    const struct {
        const char* name;
        bool lit;
        double hole_slope; // holes' current against the electrons'
        double moved;      // the probe's move, a share of the electrons' current
        bool carriers;     // the carrier rule acts
        bool beyond;       // the move exceeds the allowance
    } cases[] = {
        {"lit, cancelling, 5e-4 of the electrons", true, -0.99, 5e-4, true, true},
        {"lit, cancelling, 0.5e-4 of the electrons", true, -0.99, 0.5e-4, true, false},
        {"lit, cancelling, the holes' current the larger", true, -1.02, 0.5e-4, true, false},
        {"lit, half cancelled, 3e-4 of the electrons", true, -0.5, 3e-4, false, false},
        {"dark, cancelling, 5e-5 of the electrons", false, -0.99, 5e-5, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The bar with its holes' levels against the electrons'. The
        // generation's switch decides the checks' rule; its rate is 0.
        const auto device_of_case = [&] {
            bar(volts);
            sq3::mod_import_data::import_generation_datal = k.lit;
            sq3::mod_import_data::generation_datam.allocate({sq3::define_geometry::n_material_points, 1},
                                                            0.0);
            const double hole_step = k.hole_slope * step * conductance("el") / conductance("hl");
            for (int n = 1; n <= g::n_1; ++n)
                fl::fermi_pv(n) = (mid - hole_step * std::clamp(n - 2, 0, cells - 2)) * q;
        };
        device_of_case();
        cf::box_face_current_1d();
        const double el = cf::current_1d_of_contact(1, sq3::current_1d::current_el1dv.flat()),
                     hl = cf::current_1d_of_contact(1, sq3::current_1d::current_hl1dv.flat());
        const double electrons = std::abs(el), total = std::abs(el + hl),
                     carrier = std::max(electrons, std::abs(hl));
        ASSERT_GT(electrons, 0.0);
        ASSERT_NEAR(total, std::abs(1.0 + k.hole_slope) * electrons, 1e-3 * electrons);
        const sq3::mod_update_current_contacts::step_probe probe{
            [&](probe_rows, const sq3::mod_update_current_contacts::contact_table& from,
                const probe_bounds&) {
                sq3::mod_update_current_contacts::contact_table t = from;
                sq3::at1(t, 2)[1] += k.moved * electrons;
                return probe_result{t, 0.0, {}, {}};
            },
            "one more step", "one more Poisson step", true};
        const auto run = run_captured(
            [&] { sq3::mod_update_current_contacts::update_current_contacts({}, probe, false); });
        ASSERT_FALSE(run.stopped()) << run.out;
        const auto& rows = sq3::mod_update_current_contacts::last_rows;
        EXPECT_EQ(rows.carriers, k.carriers);
        EXPECT_NEAR(rows.largest, k.carriers ? carrier : total, 1e-6 * electrons);
        EXPECT_NEAR(rows.allowance, (k.carriers ? 1e-4 : 1e-3) * rows.largest, 1e-6 * rows.allowance);
        EXPECT_EQ(rows.moved > rows.allowance, k.beyond) << rows.moved << " " << rows.allowance;
        const std::string scale =
            k.carriers ? "the largest carrier current at the contacts" : "the largest contact current";
        EXPECT_TRUE(
            contains(run.out, " of " + scale + ", allowed  " + (k.carriers ? "1.000E-04" : "1.000E-03")))
            << run.out;
        EXPECT_EQ(sq3::mod_update_current_contacts::allowance_words(rows),
                  std::string(k.carriers ? "1e-4 of " : "1e-3 of ") + scale + ", " +
                      sq3::fortran_format::format_es_lettered(rows.largest, 12, 4));
        // Without a probe the line ends on the bound of the rows beyond
        // their floor, a share of the planes' scale, and its allowance.
        device_of_case();
        const auto unprobed = run_captured([&] {
            sq3::mod_update_current_contacts::update_current_contacts(
                [&] {
                    return this->rows({{5, 1e-6 * electrons}});
                },
                {}, false);
        });
        ASSERT_FALSE(unprobed.stopped()) << unprobed.out;
        const std::string plane_scale =
            k.carriers ? "the largest carrier current at the contacts" : "the contact current";
        EXPECT_TRUE(contains(unprobed.out, " move the current of a plane between the contacts by at most "))
            << unprobed.out;
        EXPECT_TRUE(contains(unprobed.out, " of " + plane_scale + ", allowed  " +
                                               (k.carriers ? "1.000E-04" : "1.000E-03") + "\n"))
            << unprobed.out;
    }
    // A step whose contact currents are all zero (the coupled Newton of 3D
    // that takes the unlit levels for the root of a lit step at 0 V) has no
    // current to take a share of, and its words say so rather than give 1e-3
    // of a largest current of 0.
    const sq3::mod_update_current_contacts::row_check zero;
    EXPECT_EQ(sq3::mod_update_current_contacts::allowance_words(zero),
              "the allowance of a step whose contact currents are all zero,   0.0000E+00");
}

// The largest change of a contact's total current between two contact
// tables names the contact where it is; a change that is not a number is
// the largest wherever it lies among the contacts, so that a probe whose
// step left a NaN at one contact is never read as a small move.
TEST_F(CurrentChecks, LargestChangeOfTheContactsKeepsANumberThatIsNot) {
    device({cells}, mid, mid);
    current_fields();
    contacts({{1}, {5}, {cells}}, {0.0, 0.0, 0.0});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    using table = sq3::mod_update_current_contacts::contact_table;
    const table from{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}};
    const struct {
        const char* name;
        table to;
        bool not_a_number;
        double moved;
        int contact;
    } cases[] = {
        {"numbers", {{0.1, 0.0}, {0.0, -0.3}, {0.2, 0.0}}, false, 0.3, 2},
        {"carriers that cancel", {{0.1, -0.1}, {0.0, 0.0}, {0.05, 0.0}}, false, 0.05, 3},
        {"a NaN between numbers", {{0.1, 0.0}, {nan, 0.0}, {0.2, 0.0}}, true, 0.0, 2},
        {"a NaN first", {{0.0, nan}, {0.1, 0.0}, {0.2, 0.0}}, true, 0.0, 1},
        {"a NaN last", {{0.1, 0.0}, {0.2, 0.0}, {nan, 0.0}}, true, 0.0, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto [moved, contact] = sq3::mod_update_current_contacts::largest_change(from, k.to);
        EXPECT_EQ(std::isnan(moved), k.not_a_number);
        if (!k.not_a_number) {
            EXPECT_NEAR(moved, k.moved, 1e-15);
        }
        EXPECT_EQ(contact, k.contact);
    }
}

namespace {

// Planes of one step in units of the contact current, the share 1e-3:
// each plane's deviation and allowance (the share and the rounding of its
// faces), the planes beyond their allowance counted as the check counts
// them.
cf::plane_check planes_of(const std::vector<std::pair<double, double>>& planes) {
    cf::plane_check p;
    p.applies = true;
    p.share = 1e-3;
    for (const auto& [deviation, allowance] : planes) {
        p.deviations.push_back(deviation);
        p.allowances.push_back(allowance);
        if (deviation > allowance) ++p.beyond_planes;
    }
    p.planes = static_cast<int>(planes.size());
    return p;
}

} // namespace

// Whether the further solve of a step brings its planes nearer the contact
// current, on planes as the steps of the tests' diodes give them. A plane
// whose faces round by more than the current moves by chance: the
// heterojunction's plane at a rounding of 1.7e8 currents that the solve
// takes from 7.5e7 to within the share has not been brought nearer, nor the
// no-SRH heterojunction's plane at a rounding of 5e5 shares that falls from
// just beyond the share to within a tenth of it, nor a plane at a rounding
// of 3 currents that falls as far, nor one that lies off by less than the
// share before; a plane beyond its allowance that falls to 3e-12, or to a
// tenth of its deviation, or within the share, has; so has the n+p mirror's
// plane at a rounding of about a share that falls from 1.65 shares to
// 2.6e-4 of one, a plane within a rounding of 0.4 that falls within a tenth
// of the share, and one that falls within the share where its faces round
// by less than the share; every plane brought within its allowance counts
// too, but not a further solve whose planes are no numbers.
TEST(PlanesBroughtNearer, ByTheFurtherSolveOfTheStep) {
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> before, after;
        bool nearer;
    } rows[] = {
        {"rounding of 1.7e8 currents, within the share by chance",
         {{7.533e7, 1.679e8}, {3e4, 1.6e8}},
         {{5e-4, 1.679e8}, {3e4, 1.6e8}},
         false},
        {"rounding of 1.7e8 currents, as far off", {{7.533e7, 1.679e8}}, {{7.531e7, 1.679e8}}, false},
        {"beyond its allowance, to 3e-12",
         {{1.65e-3, 1.2e-3}, {1.4e-3, 1.1e-3}},
         {{3e-12, 1.2e-3}, {1.4e-3, 1.1e-3}},
         true},
        {"beyond its allowance, to a tenth of its deviation", {{0.5, 0.01}}, {{0.04, 0.01}}, true},
        {"beyond its allowance, to a sixth of its deviation", {{0.5, 0.01}}, {{0.08, 0.01}}, false},
        {"beyond its allowance, to five times the share",
         {{0.02, 0.01}, {0.5, 0.01}},
         {{5e-3, 0.01}, {0.3, 0.01}},
         false},
        {"within a rounding of 0.4, to a twentieth of the share",
         {{0.2, 0.401}, {0.5, 0.01}},
         {{5e-5, 0.401}, {0.3, 0.01}},
         true},
        {"rounding of 5e5 shares, from just beyond the share to a tenth of it",
         {{1.09e-3, 540.0}, {0.5, 0.01}},
         {{4e-6, 540.0}, {0.3, 0.01}},
         false},
        {"rounding of 3 currents, to a twentieth of the share",
         {{2.0, 3.001}, {0.5, 0.01}},
         {{5e-5, 3.001}, {0.3, 0.01}},
         false},
        {"rounding of a share, from 1.65 shares to 2.6e-4 of one",
         {{1.65e-3, 2.2e-3}, {0.5, 0.01}},
         {{2.6e-7, 2.2e-3}, {0.3, 0.01}},
         true},
        {"within a rounding of 0.4, to half the share",
         {{0.2, 0.401}, {0.5, 0.01}},
         {{5e-4, 0.401}, {0.3, 0.01}},
         false},
        {"rounding below the share, within the share",
         {{1.5e-3, 1.8e-3}, {0.5, 0.01}},
         {{9e-4, 1.8e-3}, {0.3, 0.01}},
         true},
        {"rounding above the share, within the share",
         {{1.5e-3, 2.2e-3}, {0.5, 0.01}},
         {{9e-4, 2.2e-3}, {0.3, 0.01}},
         false},
        {"within the share before", {{8e-4, 1.8e-3}, {0.5, 0.01}}, {{0.0, 1.8e-3}, {0.3, 0.01}}, false},
        {"every plane brought within its allowance", {{5e-3, 4e-3}}, {{3.9e-3, 4e-3}}, true},
        {"a further solve that gives no number",
         {{5e-3, 4e-3}, {0.5, 0.01}},
         {{std::numeric_limits<double>::quiet_NaN(), 4e-3}, {std::numeric_limits<double>::quiet_NaN(), 0.01}},
         false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(cf::planes_brought_nearer(planes_of(r.before), planes_of(r.after)), r.nearer);
    }
}
