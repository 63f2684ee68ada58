// The energy integral of the spin NEGF mode and its outputs: the lesser
// Green's function against the spectral function of the same solve, the
// energy weights, the reset and convergence measure of a sweep, the second
// integration form, the phonon self-energies, the retarded and potential
// tables, and the two small helpers (spin-current arrays, triangle test).
#include "spin_device_fixture.hpp"

#include "common/command_line_module.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "main/main_program.hpp"
#include "spintronics/functions_spin.hpp"

#include <cmath>
#include <filesystem>

using namespace spin_test;
namespace fs = std::filesystem;

namespace {

// Returns the parsed numbers of each line as one row, so size() counts the lines of the table. A
// file that cannot be opened gives an empty table, which makes the size checks fail.
std::vector<std::vector<double>> read_table(const std::string& name) {
    std::ifstream f(name);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(f, line);)
        rows.push_back(test_support::numbers_of(line));
    return rows;
}

// Keeps the text of each line unparsed, for checks on the exact column format and not just the
// values.
std::vector<std::string> file_lines(const std::string& name) {
    std::ifstream f(name);
    std::vector<std::string> out;
    for (std::string line; std::getline(f, line);)
        out.push_back(line);
    return out;
}

// The tests work on global arrays, so the order of calls matters: set_wire sizes and clears them,
// solve_energy leaves the Green's function in greenrm, and sweep then integrates from it. A later
// sweep without a new solve reuses the same greenrm.
class SpinMode : public spin_device_test {
  protected:
    // A small Rashba wire with the arrays of the energy integral, the
    // constants of the occupations and the density directories; the
    // energies run from 0.60 to 0.90 eV, every lead at 0.90 eV. The first
    // transverse modes of the leads open at 0.774 eV (up, down) and 0.839 eV
    // (left, right).
    void set_wire(bool spin, bool reordered, int ne) {
        device d;
        d.nx = 5;
        d.ny = 4;
        d.rashba = 1.0;
        d.spin = spin;
        set_device(d);
        gv::reorderedl = reordered;
        nc::ne = ne;
        nc::min_e = 0.60;
        nc::max_e = 0.90;
        // Temperature, charge and Boltzmann constant together set kT in eV for spin_fermi:
        // 1.3807e-23 * 300 / 1.6022e-19 is about 0.02585.
        pc::temperature = 300.0;
        pc::elementary_charge = 1.6022e-19;
        sq3::mod_physical_constants::boltzmann_constant = 1.3807e-23;
        pc::mu_left = pc::mu_right = pc::mu_up = pc::mu_down = 0.90;
        // Number of matrix rows: 5 * 4 = 20 grid points, doubled to 40 when both spins are
        // carried.
        const int n = (spin ? 2 : 1) * d.nx * d.ny;
        if (spin) {
            // The sums start from zero, and so do the old densities, which makes the convergence
            // measure of a first sweep predictable.
            for (auto* a : {&gv::spin_densityt3, &gv::spin_correlationt3, &gv::old_densityt3}) {
                sq3::spin_arrays::ensure(*a, {d.nx, d.ny, 2}, "test");
                a->fill(complex8(0.0));
            }
            sq3::spin_arrays::ensure(gv::int_greenlm, {n, ne}, "test");
        } else {
            sq3::spin_arrays::ensure(gv::densitym, {d.nx, d.ny}, "test");
            gv::densitym.fill(complex8(0.0));
        }
        for (auto* v : {&pc::mu_upv, &pc::mu_downv}) {
            sq3::spin_arrays::ensure(*v, {d.nx}, "test");
            v->fill(0.90);
        }
        // A test may call set_wire several times with different settings. Removing the old
        // densities first keeps a file from an earlier pass from satisfying an "exists" check or
        // breaking a "does not exist" one.
        fs::remove_all("NEGF_spin/densities");
        fs::create_directories("NEGF_spin/densities/eden");
        fs::create_directories("NEGF_spin/ret_green");
    }
    static leads open_leads(bool reordered) { return reordered ? leads{false, false, true, true} : leads{}; }
    // The energy integral of ne calls at one energy, quietly.
    static void sweep(void (*integrate)(double, int), double energy) {
        // The calls run from ie = 1 to ne in order, since the sums build up over the sweep and are
        // only complete after the last energy. Each call gets the same energy, so greenrm stays
        // valid throughout and only the weights differ.
        const auto r = test_support::run_captured([&] {
            for (int ie = 1; ie <= nc::ne; ++ie)
                integrate(energy, ie);
        });
        // A fatal assertion leaves only this helper. The calling test carries on with its own
        // checks, and the captured output is printed to explain the stop.
        ASSERT_FALSE(r.stopped()) << r.out;
    }
};

} // namespace

// With every lead at the same occupation f and no other broadening,
// G Sigma< G^dagger = -f (G - G^dagger): the lesser diagonal is f times the
// spectral function and the spin-mixing elements follow from G alone.
TEST_F(SpinMode, LesserFunctionIsOccupationTimesSpectralFunction) {
    struct form {
        bool spin, reordered;
    };
    // Three layouts: both spins in separate blocks, both spins interleaved point by point, and no
    // spin.
    for (const form fm : {form{true, false}, form{true, true}, form{false, false}}) {
        SCOPED_TRACE(testing::Message() << "spin " << fm.spin << " reordered " << fm.reordered);
        set_wire(fm.spin, fm.reordered, 1);
        const double e = 0.88;
        // The solve must come before the sweep, because both the integration and the expected
        // values below read the greenrm it leaves.
        test_support::run_captured([&] { solve_energy(e, open_leads(fm.reordered)); });
        sweep(integrate_glesser, e);
        // With a single energy the weight is the whole range, 0.90 - 0.60 = 0.30 eV. The
        // occupation at 0.88 eV is 1 / (1 + exp(-0.02 / 0.02585)), about 0.68, so the check for
        // more than 0.5 confirms that the state lies below the chemical potential.
        const double f = spin_fermi(e, 0.90), w = nc::max_e - nc::min_e;
        ASSERT_GT(f, 0.5);
        const int points = nc::nx * nc::ny;
        double scale = 0.0, worst = 0.0;
        for (int j = 1; j <= nc::ny; ++j)
            for (int i = 1; i <= nc::nx; ++i) {
                // Grid points are numbered from 1 with i running fastest: i = 2, j = 3 gives p = 2
                // + 2 * 5 = 12.
                const int p = i + (j - 1) * nc::nx;
                // Rows of the two spins at point p. For p = 12 the block layout uses rows 12 and
                // 20 + 12 = 32, the interleaved one rows 23 and 24.
                const int r1 = fm.reordered ? 2 * p - 1 : p, r2 = fm.reordered ? 2 * p : points + p;
                // One element of -f (G - G^dagger). On the diagonal it reduces to -2i f Im G(r,
                // r), which is purely imaginary; off the diagonal both G(r, s) and G(s, r) are
                // needed.
                auto lesser = [&](int r, int s) {
                    return -f * (gv::greenrm(r, s) - std::conj(gv::greenrm(s, r)));
                };
                // The largest diagonal element sets the size against which the worst deviation is
                // judged, so the tolerance does not depend on the units of G.
                scale = std::max(scale, std::abs(lesser(r1, r1)));
                // Without spin there are only 20 rows, so r2 = 20 + p must not be used. The single
                // density is compared and the spin checks are skipped.
                if (!fm.spin) {
                    worst = std::max(worst, std::abs(gv::densitym(i, j) - w * lesser(p, p)));
                    continue;
                }
                worst = std::max(worst, std::abs(gv::spin_densityt3(i, j, 1) - w * lesser(r1, r1)));
                worst = std::max(worst, std::abs(gv::spin_densityt3(i, j, 2) - w * lesser(r2, r2)));
                // Component 1 of the correlation is the (up, down) element and component 2 the
                // (down, up) element. Swapping the two would be noticed here.
                worst = std::max(worst, std::abs(gv::spin_correlationt3(i, j, 1) - w * lesser(r1, r2)));
                worst = std::max(worst, std::abs(gv::spin_correlationt3(i, j, 2) - w * lesser(r2, r1)));
                // "eden" shows the spin-up diagonal in both regimes.
                EXPECT_LT(std::abs(gv::int_greenlm(p, 1) - gv::spin_densityt3(i, j, 1) / w),
                          1e-14 * std::abs(gv::int_greenlm(p, 1)));
            }
        ASSERT_GT(scale, 0.0);
        EXPECT_LT(worst, 1e-10 * scale * w);
        if (fm.spin) {
            // The energy-resolved table has one row for each i (5), while the summed density has
            // one row for each j (4).
            EXPECT_EQ(read_table("NEGF_spin/densities/eden/001eden.dat").size(), 5u);
            EXPECT_EQ(read_table("NEGF_spin/densities/sumden.dat").size(), 4u);
            EXPECT_TRUE(fs::exists("NEGF_spin/densities/sumden_avs.fld"));
            EXPECT_FALSE(fs::exists("NEGF_spin/densities/rel_polar_avs.fld"));
        } else {
            EXPECT_EQ(read_table("NEGF_spin/densities/density.dat").size(), 4u);
            // This pass comes after two spin passes that did write the file, so the check depends
            // on set_wire having cleared the directory.
            EXPECT_FALSE(fs::exists("NEGF_spin/densities/eden/001eden.dat"));
        }
    }
}

// The weights (max_e - min_e)/ne, halved at both ends from three energies
// on, over a sweep whose Green's function does not change.
TEST_F(SpinMode, SweepWeightsResetAndConvergence) {
    struct weights {
        int ne;
        double total; // sum of the weights over (max_e - min_e)
    };
    // Worked totals for a range of 0.3 eV: with ne = 3 the step is 0.1 and 0.05 + 0.1 + 0.05 =
    // 0.2, two thirds of the range. With ne = 4 the step is 0.075 and 0.0375 + 2 * 0.075 + 0.0375
    // = 0.225, three quarters. With one or two energies nothing is halved and the total is the
    // full range.
    for (const weights c : {weights{1, 1.0}, weights{2, 1.0}, weights{3, 2.0 / 3.0}, weights{4, 0.75}}) {
        SCOPED_TRACE(c.ne);
        set_wire(true, false, c.ne);
        test_support::run_captured([] { solve_energy(0.88); });
        sweep(integrate_glesser, 0.88);
        // Row 7 is the point i = 2, j = 2, since 2 + 1 * 5 = 7, which is the point read from the
        // density below. As greenrm is the same at each energy, the sum is this one value times
        // the total weight.
        const complex8 single = gv::int_greenlm(7, 1);
        EXPECT_NEAR(std::abs(gv::spin_densityt3(2, 2, 1) - c.total * 0.3 * single), 0.0,
                    1e-14 * std::abs(single));
        // Against zero the first sweep changes everything; the same sweep
        // again changes nothing, and the densities do not pile up.
        EXPECT_EQ(gv::conv_density, 1.0);
        const complex8 first = gv::spin_densityt3(2, 2, 1);
        // Nothing is solved again, so the second sweep repeats the same arithmetic and the results
        // can be compared for exact equality.
        sweep(integrate_glesser, 0.88);
        EXPECT_EQ(gv::conv_density, 0.0);
        EXPECT_EQ(gv::spin_densityt3(2, 2, 1), first);

        // The second form over the same energies gives the same sums.
        sq3::negf_array<complex8, 3> kept;
        // The results of the first form need copies of their own, because the second form writes
        // to the same global arrays.
        kept.allocate({nc::nx, nc::ny, 2});
        std::copy(gv::spin_densityt3.begin(), gv::spin_densityt3.end(), kept.begin());
        sq3::negf_array<complex8, 3> kept_c;
        kept_c.allocate({nc::nx, nc::ny, 2});
        std::copy(gv::spin_correlationt3.begin(), gv::spin_correlationt3.end(), kept_c.begin());
        // integrate_glesser2 adds to whatever the arrays hold and does not clear them, unlike
        // integrate_glesser. Without these two fills the sums would come out doubled.
        gv::spin_densityt3.fill(complex8(0.0));
        gv::spin_correlationt3.fill(complex8(0.0));
        sweep(integrate_glesser2, 0.88);
        for (int s = 1; s <= 2; ++s)
            for (int j = 1; j <= nc::ny; ++j)
                for (int i = 1; i <= nc::nx; ++i) {
                    EXPECT_NEAR(std::abs(gv::spin_densityt3(i, j, s) - kept(i, j, s)), 0.0,
                                1e-12 * std::abs(kept(i, j, s)));
                    // The tolerance is taken from the density at the same point and not from the
                    // correlation, which can be much smaller and would then ask for more than
                    // rounding allows.
                    EXPECT_NEAR(std::abs(gv::spin_correlationt3(i, j, s) - kept_c(i, j, s)), 0.0,
                                1e-12 * std::abs(kept(i, j, s)));
                }
    }
}

// With scattering every row adds (dx dy)^2 sum_m |G(r, m)|^2 selflm(m).
TEST_F(SpinMode, ScatteringAddsTheLocalLesserSelfEnergy) {
    set_wire(true, false, 2);
    test_support::run_captured([] { solve_energy(0.88); });
    sweep(integrate_glesser, 0.88);
    // Both values are copied before the second sweep overwrites int_greenlm.
    const complex8 ballistic = gv::int_greenlm(9, 2), ballistic_first = gv::int_greenlm(9, 1);
    // Scattering is switched on only after the ballistic sweep and without a new solve. With
    // greenrm unchanged, the difference between the sweeps is the scattering term alone.
    gv::scatteringl = true;
    const int n = gv::greenrm.extent(1);
    sq3::spin_arrays::ensure(gv::selflm, {n, 2}, "test");
    // Only the second energy gets a self-energy. It grows with m, from 0.001i to 0.040i, so that
    // summing over the wrong rows would change the result.
    for (int m = 1; m <= n; ++m)
        gv::selflm(m, 2) = complex8(0.0, 1e-3 * m);
    sweep(integrate_glesser, 0.88);
    complex8 extra(0.0);
    // The expected term is summed independently from row 9 of greenrm, running over both spins.
    for (int m = 1; m <= n; ++m)
        extra += std::norm(gv::greenrm(9, m)) * gv::selflm(m, 2);
    extra *= std::pow(nc::delta_x * nc::delta_y, 2);
    // The tolerance is relative to the added term, not to the total, so the term itself is tested
    // to about twelve digits.
    EXPECT_NEAR(std::abs(gv::int_greenlm(9, 2) - ballistic - extra), 0.0, 1e-12 * std::abs(extra));
    // Column 1 has no self-energy: it is the ballistic one.
    EXPECT_EQ(gv::int_greenlm(9, 1), ballistic_first);
}

TEST_F(SpinMode, OccupationTakesTheModeTemperatureAndCharge) {
    // The one-dimensional mode's constants stay as they were.
    sq3::physical_constants::elementary_charge = 0.0;
    // These values differ on purpose from the ones spin_fermi should use: a zero charge or 100 K
    // in place of 300 K would give a clearly different occupation.
    sq3::physical_constants::temperature = 100.0;
    sq3::mod_physical_constants::boltzmann_constant = 1.3807e-23;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.6022e-19;
    const double kt = 1.3807e-23 * 300.0 / 1.6022e-19;
    // The factor 11.5129... is ln(99999), so the occupation is 1 / (1 + 99999) = 1e-5. This holds
    // only if kT is formed from the mode's own temperature and charge.
    EXPECT_NEAR(spin_fermi(0.75 + 11.512915464920228 * kt, 0.75), 1e-5, 1e-15);
    EXPECT_EQ(spin_fermi(0.75, 0.75), 0.5);
    EXPECT_EQ(sq3::physical_constants::elementary_charge, 0.0);
}

TEST_F(SpinMode, RelativeValuesNeedMoreThanTheSmallestDensity) {
    set_wire(true, false, 1);
    // No lead broadens: the sums add nothing and only the tables are written.
    for (auto* self :
         {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::up_contact_selfm, &gv::down_contact_selfm})
        self->fill(complex8(0.0));
    // No solve has run in this test, so the matrix that the integration reads is provided here
    // with 2 * 20 = 40 rows.
    sq3::spin_arrays::ensure(gv::greenrm, {2 * 20, 2 * 20}, "test");
    // The first point lies exactly at the limit of 1e-15 and the second above it. A density equal
    // to the limit is not enough: its relative value is written as 0.
    gv::spin_densityt3(1, 1, 1) = complex8(0.0, 1e-15);
    gv::spin_densityt3(2, 1, 1) = complex8(0.0, 2e-15);
    gv::spin_correlationt3(2, 1, 1) = complex8(0.5e-15, 0.5e-15);
    // The second form is used because it keeps the densities set above, where integrate_glesser
    // would reset them.
    sweep(integrate_glesser2, 0.88);
    const auto polar = read_table("NEGF_spin/densities/rel_polar.dat");
    const auto x = read_table("NEGF_spin/densities/rel_xden.dat");
    const auto y = read_table("NEGF_spin/densities/rel_yden.dat");
    ASSERT_EQ(polar.size(), 4u);
    EXPECT_EQ(polar[0][0], 0.0);
    // The second point has spin-up density only, so its polarisation is 2e-15 / 2e-15 = 1. Its
    // correlation parts give 0.5e-15 / 2e-15 = 0.25 for both x and y.
    EXPECT_EQ(polar[0][1], 1.0);
    EXPECT_EQ(x[0][1], 0.25);
    EXPECT_EQ(y[0][1], 0.25);
    // Two columns of 13 characters each, with the mantissa below one: 1e-15 appears as
    // 0.100000E-14.
    EXPECT_EQ(file_lines("NEGF_spin/densities/upden.dat")[0].substr(0, 26), " 0.100000E-14 0.200000E-14");
}

TEST_F(SpinMode, PhononPrefactorScalesWithItsParameters) {
    struct parameters {
        double d, t, v, factor;
    };
    nc::delta_x = nc::delta_y = 10.0;
    pc::planck_constant_evs = 4.1357e-15;
    pc::mass_density = 5300.0 * 1e-30;
    sq3::mod_physical_constants::boltzmann_constant = 1.3807e-23;
    // Sets all three varying parameters on each call, so no case depends on the one before. The
    // factor is not used here; it is the expected ratio to the reference case.
    auto prefactor = [](const parameters& p) {
        pc::acoustic_deformation_potential = p.d;
        pc::temperature = p.t;
        pc::sound_velocity = p.v * 1e10;
        return la_phonon_prefactor();
    };
    const double c = prefactor({7.0, 300.0, 5200.0, 1.0});
    EXPECT_NEAR(c, 1.04810e-2, 5e-8);
    // Doubling one parameter at a time shows the powers: the deformation potential enters squared
    // (4), the temperature linearly (2) and the sound velocity as an inverse cube (1/8). A zero
    // deformation potential must give zero.
    for (const parameters p : {parameters{14.0, 300.0, 5200.0, 4.0}, parameters{7.0, 600.0, 5200.0, 2.0},
                               parameters{7.0, 300.0, 10400.0, 0.125}, parameters{0.0, 300.0, 5200.0, 0.0}})
        EXPECT_NEAR(prefactor(p), p.factor * c, 1e-15 * c) << p.d << " " << p.t << " " << p.v;
}

// On a grid of 0.008 eV the +-0.03 eV window spans the grid points at or
// below its ends; the weights are those of the whole grid and the highest
// energy never enters.
TEST_F(SpinMode, PhononSelfEnergiesIntegrateTheWindow) {
    const int ne = 11, n = 4;
    nc::ne = ne;
    nc::delta_x = nc::delta_y = 10.0;
    pc::planck_constant_evs = 4.1357e-15;
    pc::mass_density = 5300.0 * 1e-30;
    pc::acoustic_deformation_potential = 7.0;
    pc::temperature = 300.0;
    pc::sound_velocity = 5200.0 * 1e10;
    sq3::mod_physical_constants::boltzmann_constant = 1.3807e-23;
    for (auto* a : {&gv::int_greenrm, &gv::int_greenlm, &gv::selfrm, &gv::selflm})
        sq3::spin_arrays::ensure(*a, {n, ne}, "test");
    sq3::spin_arrays::ensure(gv::e_mappingv, {ne}, "test");
    for (int k = 1; k <= ne; ++k) {
        gv::e_mappingv(k) = 0.008 * (k - 1);
        for (int i = 1; i <= n; ++i) {
            // The huge value at the highest energy acts as a marker: if that point entered the
            // retarded integral, the result would miss its tolerance by far.
            gv::int_greenrm(i, k) = k == ne ? complex8(1e6) : complex8(1.0, -1.0);
            // The lesser value depends on the row, so the check on row 3 expects 2 * 3 = 6i and
            // would expose a mixed-up row.
            gv::int_greenlm(i, k) = complex8(0.0, 2.0 * i);
        }
    }
    const auto r = test_support::run_captured(inelastic_la_phonons);
    ASSERT_FALSE(r.stopped());
    EXPECT_TRUE(test_support::contains(r.out, " calculation of the self-energies"));
    const double c = la_phonon_prefactor();
    struct window {
        int ie;
        double weights; // eV
    };
    // At ie = 1 (0 eV) the window holds points 1 to 4, with the first one halved: 0.004 + 3 *
    // 0.008. At ie = 6 (0.040 eV) the ends 0.010 and 0.070 fall back to 0.008 and 0.064, points 2
    // to 9, eight full weights. At ie = 11 (0.080 eV) the lower end 0.050 falls back to 0.048,
    // point 7, and the top point is left out: four weights.
    for (const window w : {window{1, 0.004 + 3 * 0.008}, window{6, 8 * 0.008}, window{11, 4 * 0.008}}) {
        SCOPED_TRACE(w.ie);
        EXPECT_NEAR(std::abs(gv::selfrm(3, w.ie) - c * w.weights * complex8(1.0, -1.0)), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(gv::selflm(3, w.ie) - c * w.weights * complex8(0.0, 6.0)), 0.0, 1e-14);
    }
}

TEST_F(SpinMode, RetardedTablesAndFields) {
    nc::nx = 3;
    nc::ny = 2;
    nc::delta_x = 5.0;
    nc::delta_y = 5.0;
    make_tree();
    fs::create_directories("NEGF_spin/ret_green");
    gv::include_spinl = true;
    sq3::spin_arrays::ensure(gv::diag_greenrm, {6, 4}, "test");
    gv::diag_greenrm.fill(complex8(0.0));
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) {
            // Spin up fills the block of rows 1 to 3 and columns 1 to 2, spin down that of rows 4
            // to 6 and columns 3 to 4. Both get the same values, so the difference tables are zero
            // wherever nothing else is set.
            gv::diag_greenrm(i, j) = complex8(-0.25, -1.5);
            gv::diag_greenrm(3 + i, 2 + j) = complex8(-0.25, -1.5);
        }
    // A single unequal point at i = 3, j = 2 shows the orientation of the tables, with rows over i
    // and columns over j, and the sign of the difference.
    gv::diag_greenrm(3, 2) = complex8(0.5, -0.5); // spin up only
    ret_output(1);
    const std::string r = "NEGF_spin/ret_green/";
    EXPECT_EQ(file_lines(r + "001uprealgreenRM.dat"),
              (std::vector<std::string>{" -.250000E+00 -.250000E+00", " -.250000E+00 -.250000E+00",
                                        " -.250000E+00 0.500000E+00"}));
    // The "aimag" tables hold minus the imaginary part: -1.5 is written as +1.5.
    EXPECT_EQ(file_lines(r + "001upaimaggreenRM.dat")[0], " 0.150000E+01 0.150000E+01");
    // The difference is up minus down: 0.5 - 1.5 = -1 at the changed point.
    EXPECT_EQ(file_lines(r + "001diffaimaggreenRM.dat"),
              (std::vector<std::string>{" 0.000000E+00 0.000000E+00", " 0.000000E+00 0.000000E+00",
                                        " 0.000000E+00 -.100000E+01"}));
    EXPECT_EQ(file_lines(r + "001diffrealgreenRM.dat")[0], " 0.000000E+00 0.000000E+00");
    // The total adds minus the imaginary parts of both spins: 1.5 + 1.5 = 3.
    EXPECT_EQ(file_lines("NEGF_spin/total_den001.dat")[0], " 0.300000E+01 0.300000E+01");
    for (const char* ending : {".fld", ".dat", ".coord"}) {
        EXPECT_TRUE(fs::exists(r + "realgreenRM_up001_avs" + ending));
        EXPECT_TRUE(fs::exists(std::string("NEGF_spin/total_den001_avs") + ending));
    }
    // Counts the plain tables only. The "_avs" companions also end in .dat and would otherwise be
    // included.
    int files = 0;
    for (const auto& f : fs::directory_iterator(r))
        files +=
            f.path().extension() == ".dat" && f.path().filename().string().find("_avs") == std::string::npos;
    EXPECT_EQ(files, 8);

    // Without spin: only the two sum names, with the spinless diagonal.
    fs::remove_all(r);
    fs::create_directories(r);
    gv::include_spinl = false;
    // The spinless diagonal has the shape 3 by 2 instead of 6 by 4, so the old array is released
    // before the new one is prepared.
    gv::diag_greenrm.deallocate();
    sq3::spin_arrays::ensure(gv::diag_greenrm, {3, 2}, "test");
    gv::diag_greenrm.fill(complex8(2.0, -0.125));
    ret_output(999);
    EXPECT_EQ(file_lines(r + "999realgreenRM.dat")[2], " 0.200000E+01 0.200000E+01");
    EXPECT_EQ(file_lines(r + "999aimaggreenRM.dat")[0], " 0.125000E+00 0.125000E+00");
    EXPECT_FALSE(fs::exists(r + "999uprealgreenRM.dat"));
}

TEST_F(SpinMode, PotentialTablesAndTheTestProfile) {
    struct profile {
        int nx;
        std::string row;
    };
    for (const profile& p :
         {profile{9, " 0.000000E+00 0.000000E+00 0.100000E-01 0.100000E-01 -.200000E-01 0.100000E-01 "
                     "0.100000E-01 0.000000E+00 0.000000E+00"},
          profile{4, " 0.100000E-01 0.100000E-01 0.100000E-01 0.100000E-01"}}) {
        nc::nx = p.nx;
        nc::ny = 2;
        make_tree();
        // The two profiles differ in nx, so the arrays of the previous pass are released before
        // being sized again.
        gv::potentialm.deallocate();
        sq3::spin_arrays::ensure(gv::potentialm, {p.nx, 2}, "test");
        for (auto* v : {&pc::mu_upv, &pc::mu_downv}) {
            v->deallocate();
            sq3::spin_arrays::ensure(*v, {p.nx}, "test");
        }
        // The two potentials differ so that an exchange of up and down would be noticed.
        pc::mu_up = 0.25;
        pc::mu_down = 0.5;
        fill_potential();
        writepotential();
        // The profile depends on i alone, so the ny = 2 rows of the table are identical.
        EXPECT_EQ(file_lines("NEGF_spin/potentialM.dat"), (std::vector<std::string>{p.row, p.row}));
        // Reading the last element shows that the scalar potential was spread over the whole
        // length of the array.
        EXPECT_EQ(pc::mu_downv(p.nx), 0.5);
        EXPECT_EQ(file_lines("NEGF_spin/fermi_upV.dat").size(), 1u);
        EXPECT_EQ(test_support::numbers_of(file_lines("NEGF_spin/fermi_upV.dat")[0]),
                  std::vector<double>(static_cast<std::size_t>(p.nx), 0.25));
    }
}

TEST_F(SpinMode, SpinCurrentArraysArePreparedOnce) {
    nc::nx = 3;
    nc::ny = 2;
    gv::include_spinl = true;
    spin_current();
    ASSERT_TRUE(gv::y_spin_currentt3.allocated());
    EXPECT_EQ(gv::x_spin_currentt3.extent(3), 2);
    // A marker in the last element: it survives only if the second call leaves the array alone.
    gv::x_spin_currentt3(3, 2, 2) = complex8(4.0, 1.0);
    // With nx changed, a second preparation would show up as an extent of 7 instead of 3.
    nc::nx = 7;
    spin_current();
    EXPECT_EQ(gv::x_spin_currentt3.extent(1), 3);
    EXPECT_EQ(gv::x_spin_currentt3(3, 2, 2), complex8(4.0, 1.0));

    // One array is released so that the next call cannot simply find everything in place; without
    // spin it must stop with its message.
    gv::x_spin_currentt3.deallocate();
    gv::include_spinl = false;
    const auto r = test_support::run_captured(spin_current);
    EXPECT_TRUE(r.stopped());
    EXPECT_EQ(r.out, " spin not included!\n");
}

TEST(SpinTriangle, PointsInsideOnAVertexAndOutside) {
    struct point {
        int x, y;
        bool inside;
    };
    // The triangle is bounded by x = 0, y = 0 and x + y = 4: (1, 2) has the sum 3 and is inside,
    // (3, 3) has 6 and is outside. The vertices count as inside, while other points on an edge are
    // not covered here.
    for (const point p :
         {point{1, 1, true}, point{0, 0, true}, point{4, 0, true}, point{0, 4, true}, point{1, 2, true},
          point{3, 3, false}, point{5, 1, false}, point{-1, 1, false}, point{1, -1, false}})
        EXPECT_EQ(sq3::functions_spin::triangle(0, 0, 4, 0, 0, 4, p.x, p.y), p.inside) << p.x << "," << p.y;
    // Two equal vertices: only the vertices themselves.
    EXPECT_FALSE(sq3::functions_spin::triangle(0, 0, 0, 0, 3, 0, 1, 0));
    EXPECT_TRUE(sq3::functions_spin::triangle(0, 0, 0, 0, 3, 0, 3, 0));
}

// A whole run of the example in-process, on two energies: what the mode
// leaves behind for the rest of the run.
TEST_F(SpinMode, WholeRunReleasesItsArraysAndKeepsItsBoltzmannConstant) {
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        test_support::write_file(dir / name, test_support::shipped_data_file(name));
    std::string input =
        test_support::read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / "rashba_wire_2d.in");
    const std::string from = "grid-points-in-energy         = 50";
    // The text must match the example exactly, spaces included. If it were not found, replace
    // would be given npos and throw, so the test ends here with a clear failure instead.
    ASSERT_NE(input.find(from), std::string::npos);
    input.replace(input.find(from), from.size(), "grid-points-in-energy         = 2");
    test_support::write_file(dir / "run.in", input);
    // The arguments are set before run, which takes the name of the input file from them.
    sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "run.in"});
    const auto r = test_support::run_captured([] { sq3::main_program::run(); });
    ASSERT_FALSE(r.stopped()) << r.message;
    EXPECT_TRUE(test_support::contains(r.out, "  2D NEGF spintronics"));
    // The constant is shared with the rest of the program, so the mode must leave it with this
    // value when it finishes.
    EXPECT_EQ(sq3::mod_physical_constants::boltzmann_constant, 1.3807e-23);
    for (const auto* a :
         {&gv::greenrm, &gv::leftm, &gv::int_greenlm, &gv::diag_greenrm, &gv::left_contact_selfm})
        EXPECT_FALSE(a->allocated());
    EXPECT_FALSE(gv::spin_densityt3.allocated());
    EXPECT_FALSE(gv::potentialm.allocated());
    EXPECT_GT(nc::end_time, nc::start_time);
}
