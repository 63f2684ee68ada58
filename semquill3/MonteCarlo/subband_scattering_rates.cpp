/*
 * Adds two scattering columns, interface roughness and ionized impurities, to the cumulative rate
 * table of the subband slots. The costly part, the overlap of a subband's charge with itself and
 * with the impurities, is evaluated by overlap_sums and stored per angle, energy bin and subband
 * in overlap_table. That table has to be built from the same data before the rate routines run,
 * since they only look values up. Each rate routine sums over the scattering angle, adds its rate
 * to the column the running count points at, stores the result one column further and advances the
 * count. The order of the calls therefore fixes the column of a mechanism.
 */
#include "MonteCarlo/subband_scattering_rates.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace sq3::montecarlotablessilicon {

namespace {

namespace cm = control_montecarlo;
namespace pc = mod_physical_constants;

constexpr int first_subband = num_bulk_bands + 1;
constexpr double final_energy_floor = 1e-9; // [eV]
constexpr int num_angles = 100;
constexpr double dtheta = 2.0 * std::numbers::pi / num_angles;
constexpr double exponent_limit = 300.0;
// Must stay equal to exp(-exponent_limit): it replaces the exponential of point pairs beyond the
// limit, so changing one constant alone would make the sums jump at the window edge.
constexpr double exp_floor = 5.148200222412013e-131; // exp(-300)
// The k.p density of states of the subband tables times this is the
// two-spin density of states per J and m^2.
constexpr double dos_unit = 2.11679e37;

// Interface roughness: correlation length, height and the field printed
// with them.
constexpr double surface_lambda = 2e-9;        // [m]
constexpr double surface_delta = 5e-10;        // [m]
constexpr double surface_field = 2.5e7;        // [V/m]
// Lower bound for the density that screens the impurities, so an almost empty gas still has a
// finite screening term: 1e14 is raised to 5e14.
constexpr double min_screening_density = 5e14; // [1/m^2]

std::string path_of(std::string_view file) {
    return std::string(field_text::trim(cm::mcdirectoryc)) + std::string(file);
}

// An empty span counts as all zero, so a region without points is skipped like a subband without
// envelope.
bool all_zero(std::span<const double> v) {
    for (double x : v)
        if (x != 0.0) return false;
    return true;
}

// What the angle sums of a subband bin need: the final wave vector and the
// mass of screening and rate; the bin contributes only when reached.
struct subband_bin {
    // While this is false the other members stay zero and the bin gets no rate.
    bool reached = false;
    double k_final = 0.0; // [1e8 1/m]
    double mass = 0.0;    // [m0]
    double dos = 0.0;     // the tabulated density of states (ifullband 1)
};

subband_bin bin_of(const subband_rate_data& d, const silicon_tables& t, int i, int k, double step) {
    subband_bin b;
    const double energy = bin_energy(t, i, k);
    const double ef = energy - t.valley_separation(i, i);
    // Written as a negated comparison so that an undefined energy is rejected together with those
    // at or below the floor.
    if (!(ef > final_energy_floor)) return b;
    b.reached = true;
    const double alpha = t.alpha(i);
    // Inverts the nonparabolic relation ef (1 + alpha ef) = momentum_to_energy k^2. For ef = 0.1
    // and alpha = 0.5 the left side is 0.105 instead of 0.1.
    b.k_final = std::sqrt(ef * (1.0 + alpha * ef) / t.momentum_to_energy(i));
    if (d.ifullband == 1) {
        const double e_dos =
            t.band_edge_energyv(first_subband) + t.valley_separation(first_subband, i) + energy;
        b.dos = d.dos_m(i - num_bulk_bands, dos_index(e_dos, step, d.dos_points));
        // A two-dimensional band with two spins has the density of states m / (pi hbar^2). Solving
        // for m gives the mass that reproduces the tabulated value, so an empty point of the table
        // yields mass 0.
        b.mass = std::numbers::pi * pc::reduced_planck_constant * pc::reduced_planck_constant * dos_unit *
                 b.dos / pc::electron_mass;
    } else {
        b.mass = t.massesv(i);
    }
    return b;
}

// q of angle step n for the final wave vector k' [1e8 1/m], in 1/m.
double wave_vector(double k_final, int n) {
    // The scattering is elastic, so both wave vectors have length k' and q^2 = 2 k'^2 (1 - cos
    // theta). Step 50 is backscattering with q = 2 k'. The factor 1e16 is the square of the 1e8
    // unit of k'.
    const double q2 = 2.0 * k_final * k_final * (1.0 - std::cos(dtheta * n)) * 1e16;
    return q2 > 1e-30 ? std::sqrt(q2) : 0.0;
}

// The weighted density of slot i over the points (column i - 6).
std::span<const double> density_of(const hole_region& r, int i) {
    // Without points there is no first element whose address could be taken. Otherwise the span
    // views the region's own storage, relying on a column being contiguous, and is valid only as
    // long as the region.
    if (r.n_z == 0) return {};
    return {&r.weighted_density(1, i - num_bulk_bands), static_cast<std::size_t>(r.n_z)};
}

void put_e14(field_text::text_file& f, double v) {
    f.put(' ');
    f.put(fortran_format::format_e(v, 14, 6));
}

// One line per bin: the bin energy of slot 46 and column m of slots 7-46.
void write_subband_column(std::string_view file, std::string_view routine, const silicon_tables& t, int m) {
    field_text::text_file f(path_of(file), routine);
    for (int k = 1; k <= num_energy_steps; ++k) {
        put_e14(f, bin_energy(t, num_bands_max, k));
        // Column m is cumulative, so the file shows the sum up to this mechanism; its own rate is
        // the difference from the column before.
        for (int i = first_subband; i <= num_bands_max; ++i)
            put_e14(f, t.relativ_probability(i, k, m));
        f.end_line();
    }
    f.close();
}

} // namespace

double dos_step(const subband_rate_data& d) {
    // A grid with fewer than two points has no element (1, 2) and is treated like a zero step.
    const double step = d.dos_points >= 2 ? d.sgdos_m(1, 2) : 0.0;
    if (step == 0.0) {
        out::print({"Error TotScattProbLOPhEmissVB2D: sgDOS_M(1,2) = 0 (Division by zero!)"});
        stop();
    }
    return step;
}

int dos_index(double energy, double step, int dos_points) {
    const int last = std::max(dos_points - 1, 1);
    const double r = energy / step;
    // Negative or undefined quotients take the first point, large ones the last.
    if (!(r >= 0.0)) return 1;
    // Comparing before the cast keeps huge quotients from overflowing the integer. With 10 points
    // last is 9: energy 0.25 at step 0.1 gives 2.5 and point 3, while a quotient of 9 or more
    // gives point 9.
    if (r >= static_cast<double>(last)) return last;
    return std::min(static_cast<int>(r) + 1, last);
}

// The work arrays are sized once and overwritten by each evaluation, so one object must not be
// used by two threads at a time. The prefix sums need one element more for the empty sum.
overlap_sums::overlap_sums(std::span<const double> z)
    : z_(z.begin(), z.end()), gap_factor_(z.size()), prefix_(z.size() + 1), left_(z.size()), right_(z.size()),
      s_(z.size()), lo_(z.size()), hi_(z.size()) {}

// Picks the plain recursion when even the two outermost points, the farthest apart because z
// ascends, lie within the exponent limit, and the windowed form otherwise. Both f and g must have
// one entry per point. Three points with factor 0.5 between neighbours and f = 1, 2, 4 give L = 1,
// 2.5, 5.25 and R = 2, 2, 0, hence S = 3, 4.5, 5.25 and a form factor of 3 + 9 + 21 = 33.
overlap_values overlap_sums::evaluate(double q, std::span<const double> f, std::span<const double> g) {
    const int n = static_cast<int>(z_.size());
    overlap_values v;
    if (n == 0) return v;
    if (!(q > 0.0) || !std::isfinite(q) || q * (at1(z_, n) - at1(z_, 1)) > exponent_limit) {
        windowed(q, f);
        for (int a = 1; a <= n; ++a) {
            v.form_factor += at1(f, a) * at1(s_, a);
            v.impurity += at1(g, a) * at1(s_, a) * at1(s_, a);
        }
        return v;
    }
    // Every pair within the limit: L_a = f_a + g_(a-1) L_(a-1) upwards, then
    // R_a = g_a (f_(a+1) + R_(a+1)) downwards with S_a = L_a + R_a; a
    // repeated spacing reuses its factor.
    double l = at1(f, 1), gap_before = -1.0;
    at1(left_, 1) = l;
    for (int a = 2; a <= n; ++a) {
        const double gap = at1(z_, a) - at1(z_, a - 1);
        // The starting value -1 of gap_before matches no spacing of ascending points, so the first
        // factor is computed rather than read from before the array.
        const double factor = gap == gap_before ? at1(gap_factor_, a - 2) : std::exp(-q * gap);
        gap_before = gap;
        at1(gap_factor_, a - 1) = factor;
        l = at1(f, a) + factor * l;
        at1(left_, a) = l;
    }
    double r = 0.0;
    for (int a = n; a >= 1; --a) {
        const double s = at1(left_, a) + r;
        v.form_factor += at1(f, a) * s;
        v.impurity += at1(g, a) * s * s;
        // Prepares the right sum of point a - 1 after point a has been used; moving it up would
        // count f_a twice in S_a.
        if (a > 1) r = at1(gap_factor_, a - 1) * (at1(f, a) + r);
    }
    return v;
}

// Fills s_ for the cases the plain recursion does not cover. Two window edges move with the point
// and never turn back, so the work stays proportional to the number of points although pairs are
// compared.
void overlap_sums::windowed(double q, std::span<const double> f) {
    const int n = static_cast<int>(z_.size());
    // prefix_ holds P(b) = f_1 + .. + f_b at element b + 1.
    at1(prefix_, 1) = 0.0;
    for (int b = 1; b <= n; ++b)
        at1(prefix_, b + 1) = at1(prefix_, b) + at1(f, b);
    if (!(q > 0.0) || !std::isfinite(q)) {
        // q = 0: every factor is 1; an infinite q makes every product
        // undefined, which takes the floor.
        const double factor = q > 0.0 ? exp_floor : 1.0;
        for (int a = 1; a <= n; ++a)
            at1(s_, a) = factor * at1(prefix_, n + 1);
        return;
    }
    for (int k = 1; k < n; ++k) {
        const double gap = at1(z_, k + 1) - at1(z_, k);
        at1(gap_factor_, k) =
            k > 1 && gap == at1(z_, k) - at1(z_, k - 1) ? at1(gap_factor_, k - 1) : std::exp(-q * gap);
    }
    auto near = [&](int a, int b) { return q * std::abs(at1(z_, a) - at1(z_, b)) <= exponent_limit; };

    // Left sums over the window b <= a, less the points that leave it.
    int lo = 1;
    for (int a = 1; a <= n; ++a) {
        double l = at1(f, a);
        if (a > 1) l += at1(gap_factor_, a - 1) * at1(left_, a - 1);
        const int lo_before = lo;
        // Stops at b = a at the latest, because a point is at distance zero from itself and q is
        // finite here.
        while (!near(a, lo))
            ++lo;
        // The recursion has carried these points along, so their terms are taken out with the
        // exponential for the distance to a. With q times the spacing equal to 100, point 5 drops
        // point 1, whose exponent has reached 400.
        for (int b = lo_before; b < lo; ++b)
            l -= at1(f, b) * std::exp(-q * (at1(z_, a) - at1(z_, b)));
        at1(left_, a) = l;
        at1(lo_, a) = lo;
    }
    // Right sums over the window b > a, less the points that leave it.
    int hi = n;
    at1(right_, n) = 0.0;
    at1(hi_, n) = n;
    for (int a = n - 1; a >= 1; --a) {
        double r = at1(gap_factor_, a) * (at1(f, a + 1) + at1(right_, a + 1));
        const int hi_before = hi;
        // Mirrors the left pass: the upper edge only moves down as a decreases and cannot pass a.
        while (!near(a, hi))
            --hi;
        for (int b = hi + 1; b <= hi_before; ++b)
            r -= at1(f, b) * std::exp(-q * (at1(z_, b) - at1(z_, a)));
        at1(right_, a) = r;
        at1(hi_, a) = hi;
    }
    // The points outside the window take the floor.
    const double total = at1(prefix_, n + 1);
    for (int a = 1; a <= n; ++a) {
        // Sums f below lo and above hi. The prefix array is shifted by one, so element lo holds
        // P(lo - 1) and element hi + 1 holds P(hi). With 10 points, lo = 2 and hi = 8 this is f_1
        // + f_9 + f_10.
        const double far = at1(prefix_, at1(lo_, a)) + (total - at1(prefix_, at1(hi_, a) + 1));
        at1(s_, a) = at1(left_, a) + at1(right_, a) + (far != 0.0 ? exp_floor * far : 0.0);
    }
}

namespace {

constexpr int num_table_angles = num_angles / 2 + 1;

// The table row of angle step n: steps n and 100 - n have the same
// wave vector, step 100 (q = 0) the last row.
int table_angle(int n) {
    // Steps 30 and 70 share row 30 because the cosine is symmetric about pi; step 50 has its own
    // row and step 100 takes row 51.
    if (n == num_angles) return num_table_angles;
    return n <= num_angles / 2 ? n : num_angles - n;
}

} // namespace

// Evaluates 51 distinct wave vectors per bin instead of 100 and serves both rate routines from one
// pass. Subbands without envelope and bins below the floor are skipped and keep zeros.
overlap_table::overlap_table(const subband_rate_data& d, const silicon_tables& t)
    : form_factor_({num_table_angles, num_energy_steps, num_subbands}),
      impurity_({num_table_angles, num_energy_steps, num_subbands}) {
    overlap_sums overlap(d.region.z);
    const std::span<const double> g(d.region.weighted_impurity);
    for (int i = first_subband; i <= num_bands_max; ++i) {
        const int s = i - num_bulk_bands;
        const auto f = density_of(d.region, i);
        if (all_zero(f)) continue;
        for (int k = 1; k <= num_energy_steps; ++k) {
            // The threshold and the wave vector must agree with bin_of. If only one of them
            // changed, the rate sums would combine overlaps and q of different wave vectors, or
            // find zeros in a bin they regard as reached.
            const double ef = bin_energy(t, i, k) - t.valley_separation(i, i);
            if (!(ef > final_energy_floor)) continue;
            const double k_final = std::sqrt(ef * (1.0 + t.alpha(i) * ef) / t.momentum_to_energy(i));
            for (int row = 1; row <= num_table_angles; ++row) {
                const int n = row == num_table_angles ? num_angles : row;
                const overlap_values v = overlap.evaluate(wave_vector(k_final, n), f, g);
                form_factor_(row, k, s) = v.form_factor;
                impurity_(row, k, s) = v.impurity;
            }
        }
    }
}

// Takes the band slot (7 .. 46), not the subband number, and an angle step from 1 to 100; neither
// is checked here.
overlap_values overlap_table::at(int slot, int bin, int angle_step) const {
    const int row = table_angle(angle_step), s = slot - num_bulk_bands;
    return {form_factor_(row, bin, s), impurity_(row, bin, s)};
}

void totscattprobsurfroughvb2d(int& inum_scattering_mechanism, const subband_rate_data& d,
                               const overlap_table& overlaps, silicon_tables& t) {
    out::print({"... surface roughness scattering among 2D hole subbands."});
    out::print({"Parameters for interface roughness scattering:"});
    out::print({"surface_lambda = ", surface_lambda, " [m]"});
    out::print({"surface_delta  = ", surface_delta, " [m]"});
    out::print({"surface_field  = ", surface_field, " [V/m] ?"});
    const int c = inum_scattering_mechanism, m = c + 1;
    const double hbar = pc::reduced_planck_constant, e = pc::electron_charge, m0 = pc::electron_mass;
    const double eps = t.epsilon_static, eps0 = pc::vacuum_permeability;
    const double dl = surface_delta * surface_lambda;
    // The factor 1e-15 turns a rate per second into one per femtosecond.
    const double k_sr = dl * dl * m0 * 1e-15 / (2.0 * hbar * hbar * hbar);
    const double screening = e * e * m0 / (2.0 * std::numbers::pi * eps0 * eps * hbar * hbar);
    // The effective field comes from the depletion density plus half the sheet density, and it
    // enters the rate squared.
    const double f_eff = std::abs(e) * (d.depletion_density + d.sheet_density / 2.0) / (eps * eps0);
    const double lambda2 = surface_lambda * surface_lambda;
    const bool on = cm::surfaceroughnessscatteringl;
    // The grid step is requested only when densities of states are used, since dos_step would stop
    // a parabolic run that has no grid.
    const double step = d.ifullband == 1 ? dos_step(d) : 0.0;
    for (int i = first_subband; i <= num_bands_max; ++i) {
        // The carrier stays in its own subband, so the final band is the initial one.
        t.final_state_valley(i, m) = i;
        for (int k = 1; k <= num_energy_steps; ++k) {
            if (d.ifullband != 0 && d.ifullband != 1) {
                out::print({"Error TotScattProbSurfRoughVB2D: ifullband ill-defined."});
                stop();
            }
            const subband_bin b = bin_of(d, t, i, k, step);
            double rate = 0.0;
            // A zero mass from the tabulated density of states means there are no final states,
            // hence no rate.
            if (b.reached && on && !(d.ifullband == 1 && b.mass == 0.0)) {
                double sigma = 0.0;
                for (int n = 1; n <= num_angles; ++n) {
                    const double q = wave_vector(b.k_final, n);
                    const double ff = overlaps.at(i, k, n).form_factor;
                    double den = q + ff * screening * b.mass;
                    // The denominator vanishes only for q = 0 without screening. The numerator
                    // holds q^2, so replacing it by 1 makes the term 0 instead of undefined.
                    if (den == 0.0) den = 1.0;
                    // The roughness correlation damps large transfers: q = 1e9 1/m with the 2 nm
                    // length gives 1 / (1 + 2) = 1/3.
                    sigma += dtheta / (1.0 + q * q * lambda2 / 2.0) * q * q / (den * den);
                }
                rate = b.mass * sigma * k_sr * e * e * f_eff * f_eff;
            }
            // Written even when the rate is zero: the column must repeat its predecessor so that
            // the table stays cumulative and the mechanism occupies an empty interval.
            t.relativ_probability(i, k, m) = t.relativ_probability(i, k, c) + rate;
        }
    }
    write_subband_column("table_scattering_surface_roughness_2DHG.dat", "TotScattProbSurfRoughVB2D", t, m);
    inum_scattering_mechanism = m;
}

void totscattprobionizedimpvb2d(int& inum_scattering_mechanism, const subband_rate_data& d,
                                const overlap_table& overlaps, silicon_tables& t) {
    out::print({"... ionized impurity scattering among 2D hole subbands."});
    const int c = inum_scattering_mechanism, m = c + 1;
    const double hbar = pc::reduced_planck_constant, e = pc::electron_charge, m0 = pc::electron_mass;
    const double eps = t.epsilon_static, eps0 = pc::vacuum_permeability;
    const double e2 = e * e;
    const double p_2d =
        e2 * e2 * m0 * 1e-15 / (8.0 * std::numbers::pi * hbar * hbar * hbar * (eps0 * eps) * (eps0 * eps));
    double ns = d.sheet_density;
    // The negated comparison also sends an undefined density to the minimum.
    if (!(ns >= min_screening_density)) ns = min_screening_density;
    // This screening term depends on density and temperature but not on the band mass, unlike the
    // one for roughness, which is multiplied by the mass inside the angle sum.
    const double screening = ns * e2 / (2.0 * eps0 * eps * pc::boltzmann_constant * d.temperature);
    const bool on = cm::ionizedimpurityscatteringl;
    const double step = d.ifullband == 1 ? dos_step(d) : 0.0;
    for (int i = first_subband; i <= num_bands_max; ++i) {
        t.final_state_valley(i, m) = i;
        for (int k = 1; k <= num_energy_steps; ++k) {
            const subband_bin b = bin_of(d, t, i, k, step);
            double rate = 0.0;
            if (b.reached && on) {
                double sigma = 0.0;
                for (int n = 1; n <= num_angles; ++n) {
                    const double v = n == 1 || n == num_angles ? 0.5 : 1.0;
                    const double q = wave_vector(b.k_final, n);
                    const overlap_values o = overlaps.at(i, k, n);
                    const double ff = o.form_factor, imp = o.impurity;
                    double den = q + ff * screening;
                    // Happens at q = 0 for a subband without envelope. Its impurity overlap is
                    // zero as well, so the substitute 1 lets the term vanish instead of becoming 0
                    // / 0.
                    if (den == 0.0) {
                        if (d.ifullband == 0) out::print({"eps_q = 0 !!, q_phon, help_eps,j", q, ff, i});
                        den = 1.0;
                    }
                    sigma += v * dtheta * imp / (den * den);
                }
                if (d.ifullband == 1) {
                    rate = b.dos == 0.0 ? 0.0 : b.mass * sigma * p_2d;
                } else {
                    rate = t.massesv(i) * sigma * p_2d;
                    out::print({"evaluating imp. scattering (double integral):"});
                    out::print({"ispecies = ", i, "  ietable =", k, "  idimtable  =  ", num_energy_steps});
                    out::print({"pimpur =", rate});
                }
            }
            t.relativ_probability(i, k, m) = t.relativ_probability(i, k, c) + rate;
        }
    }
    write_subband_column("table_scattering_ionized_impurity_2DHG.dat", "TotScattProbIonizedImpVB2D", t, m);
    // Advanced last, so that the next mechanism builds on the column just completed.
    inum_scattering_mechanism = m;
}

} // namespace sq3::montecarlotablessilicon
