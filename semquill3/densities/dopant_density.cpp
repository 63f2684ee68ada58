/*
 * Turns a potential into ionised dopant charge, or its derivative, one unknown at a time. The
 * bands of each carrier kind are reduced to one extreme edge, shifted by the potential and handed
 * with the quasi-Fermi level to level_sum, which adds up the levels of one dopant. dopant_density
 * and the shared worker derivative both follow this path. Vector sizes are checked before the
 * loops, because the elements are then read without a range check. Doping tables, band data and
 * Fermi levels must be filled beforehand.
 */
#include "densities/dopant_density.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq3::mod_dopant_density {

namespace {

namespace pd = physical_data;
using exponent_function::trap_occupancy;
using exponent_function::trap_occupancy_derivative;

[[noreturn]] void bad_sign(std::string_view routine, int sign) {
    out::print(
        {"Error " + std::string(routine) + ": sign must be -1 (donor) or +1 (acceptor). sign =", sign});
    stop();
}

// The level tables of the module doping, read through plain pointers in the
// loops over the unknowns: impurity n, level l is at (n - 1) + (l - 1) rows.
struct level_tables {
    const int* count;
    const double* energy;
    const double* degeneracy;
    // Stride between the levels of one impurity, so e_v and g_v need one row per entry of
    // num_levelsv. With 4 rows, level 3 of impurity 2 is at offset 1 + 2 * 4 = 9.
    std::size_t rows;
    level_tables()
        : count(doping::num_levelsv.data()), energy(doping::e_v.data()), degeneracy(doping::g_v.data()),
          rows(doping::num_levelsv.size()) {}
};

// N / C (density) or sum_l g_l f'(x_l) (derivative) of one dopant of kind
// s (-1 donor, +1 acceptor).
template <bool derivative>
inline double level_sum(const level_tables& t, double beta, double e_band, double e_f, int n, double s) {
    const auto row = static_cast<std::size_t>(n - 1);
    const int levels = t.count[row];
    double sum = 0.0;
    for (int l = 0; l < levels; ++l) {
        const std::size_t at = row + static_cast<std::size_t>(l) * t.rows;
        const double g = t.degeneracy[at];
        // The ionised share falls as x grows. A donor level 0.05 eV deep, with the band edge 0.10
        // eV above E_F and k_B T = 0.025 eV, gives x = -(-0.05 + 0.10) / 0.025 = -2, so with g = 2
        // the share is 1 / (1 + 2 exp(-2)), about 0.79.
        const double x = s * beta * (s * t.energy[at] + e_band - e_f);
        // f' leaves out the factor g that differentiating 1 / (1 + g exp(x)) brings, so it is put
        // back here.
        if constexpr (derivative)
            sum += g * trap_occupancy_derivative(x, g);
        else
            sum += trap_occupancy(x, g);
    }
    return sum;
}

// The lowest conduction-band edge (highest valence-band edge) of unknown u,
// or nothing when the unknown has no band of that kind.
bool lowest_conduction_edge(int u, double& edge) {
    // On false, edge keeps its old value and must not be used; the callers then skip the donors,
    // which contribute nothing at an unknown without a conduction band.
    const int n = pd::num_cond_bandsv(u);
    if (n < 1) return false;
    edge = pd::e_cm(1, u);
    for (int b = 2; b <= n; ++b)
        edge = std::min(edge, pd::e_cm(b, u));
    return true;
}
bool highest_valence_edge(int u, double& edge) {
    const int n = pd::num_val_bandsv(u);
    if (n < 1) return false;
    edge = pd::e_vm(1, u);
    for (int b = 2; b <= n; ++b)
        edge = std::max(edge, pd::e_vm(b, u));
    return true;
}

void check_length(std::string_view routine, std::string_view name, std::size_t size) {
    if (size != static_cast<std::size_t>(gitter::lengvecv))
        stop("Error in " + std::string(routine) + ": " + std::string(name) + " has wrong size.");
}

// The quasi-Fermi levels must cover the unknowns before they are read.
void check_fermi_levels(std::string_view routine, bool donors, bool acceptors) {
    // Only the levels of a requested kind are checked, so a donor-only call runs whatever the size
    // of fermi_pv.
    if (donors) check_length(routine, "fermi_nV", fermi_level::fermi_nv.size());
    if (acceptors) check_length(routine, "fermi_pV", fermi_level::fermi_pv.size());
}

enum class part { donors, acceptors, both };

// derivv(u) = |q| (sum of D over the selected donors - sum over the acceptors).
void derivative(std::string_view routine, part which, std::span<const double> phiv,
                std::span<double> derivv) {
    check_length(routine, "phiV", phiv.size());
    check_length(routine, "derivV", derivv.size());
    const bool donors = which != part::acceptors, acceptors = which != part::donors;
    check_fermi_levels(routine, donors, acceptors);
    // Zeroing comes before phiv is read, so derivv must not share memory with phiv.
    std::fill(derivv.begin(), derivv.end(), 0.0);
    const double q = std::abs(mod_physical_constants::electron_charge);
    const double beta = pd::betav;
    const level_tables t;
    // D = -beta s |q| C sum_l g_l f'(x_l) of every dopant.
    const double donor_factor = beta * q, acceptor_factor = -beta * q;
    for (int u = 1; u <= gitter::lengvecv; ++u) {
        const dop_type& d = doping::dopingv(u);
        // One shift serves both band kinds: a potential of 0.1 V lowers the conduction and the
        // valence edge alike by 0.1 eV.
        const double shift = q * phiv[static_cast<std::size_t>(u - 1)];
        double sum = 0.0;
        double edge = 0.0;
        if (donors && d.num_donors > 0 && lowest_conduction_edge(u, edge)) {
            const double e_f = fermi_level::fermi_nv(u);
            for (int j = 0; j < d.num_donors; ++j)
                sum += donor_factor * d.donor_concv[static_cast<std::size_t>(j)] *
                       level_sum<true>(t, beta, edge - shift, e_f,
                                       d.donor_impnumv[static_cast<std::size_t>(j)], -1.0);
        }
        // The helper overwrites edge, so the conduction value from the donor block does not reach
        // the acceptors. For a positive concentration acceptor_factor and f' are both negative and
        // their product positive; subtracting it gives the same negative sign as the donor part.
        if (acceptors && d.num_acceptors > 0 && highest_valence_edge(u, edge)) {
            const double e_f = fermi_level::fermi_pv(u);
            for (int j = 0; j < d.num_acceptors; ++j)
                sum -= acceptor_factor * d.acceptor_concv[static_cast<std::size_t>(j)] *
                       level_sum<true>(t, beta, edge - shift, e_f,
                                       d.acceptor_impnumv[static_cast<std::size_t>(j)], 1.0);
        }
        // sum already holds one |q| from the chain rule through shift; this second one turns a
        // number density into a charge density.
        derivv[static_cast<std::size_t>(u - 1)] = q * sum;
    }
}

} // namespace

double deriv_donor_or_acceptor_dens(double beta, double e_band, double e_f, int impurity_number,
                                    double concentration, int sign) {
    if (sign != -1 && sign != 1) bad_sign("deriv_donor_or_acceptor_dens", sign);
    const double s = sign;
    // Only one factor |q| enters, since this is the slope of a number density, unlike the entries
    // written by derivative. e_band is used as given, so the caller must already have included the
    // shift by the potential.
    return -beta * s * std::abs(mod_physical_constants::electron_charge) * concentration *
           level_sum<true>(level_tables(), beta, e_band, e_f, impurity_number, s);
}

void dopant_density(std::span<const double> phiv, std::span<double> rhov,
                    std::optional<std::string_view> dopantc, std::optional<int> dopantnumber_in) {
    check_length("dopant_density", "phiV", phiv.size());
    check_length("dopant_density", "rhoV", rhov.size());
    std::fill(rhov.begin(), rhov.end(), 0.0);
    bool donors = true, acceptors = true;
    if (dopantnumber_in && !dopantc) {
        out::line("If DopantNumber_in is present, then also the dopant type (dopantC) must be specified.");
        stop();
    }
    if (dopantc) {
        std::string_view kind = *dopantc;
        // Only trailing blanks are dropped: "donor  " is accepted, while " donor" or "Donor"
        // stops.
        while (!kind.empty() && kind.back() == ' ')
            kind.remove_suffix(1);
        if (kind == "donor") {
            acceptors = false;
        } else if (kind == "acceptor") {
            donors = false;
        } else {
            out::line("Error dopant_density: 'dopantC' ill-defined.");
            out::line("dopantC = " + std::string(*dopantc));
            stop();
        }
    }
    check_fermi_levels("dopant_density", donors, acceptors);
    const bool every = !dopantnumber_in;
    const int selected = dopantnumber_in.value_or(0);
    const double q = std::abs(mod_physical_constants::electron_charge);
    const double beta = pd::betav;
    const level_tables t;
    for (int u = 1; u <= gitter::lengvecv; ++u) {
        const dop_type& d = doping::dopingv(u);
        const double shift = q * phiv[static_cast<std::size_t>(u - 1)];
        double rho = 0.0;
        double edge = 0.0;
        if (donors && d.num_donors > 0 && lowest_conduction_edge(u, edge)) {
            const double e_f = fermi_level::fermi_nv(u);
            for (int j = 0; j < d.num_donors; ++j) {
                const int n = d.donor_impnumv[static_cast<std::size_t>(j)];
                // Entries that share the selected number all add up; if none matches, the result
                // at this unknown is zero.
                if (every || n == selected)
                    rho += d.donor_concv[static_cast<std::size_t>(j)] *
                           level_sum<false>(t, beta, edge - shift, e_f, n, -1.0);
            }
        }
        if (acceptors && d.num_acceptors > 0 && highest_valence_edge(u, edge)) {
            const double e_f = fermi_level::fermi_pv(u);
            for (int j = 0; j < d.num_acceptors; ++j) {
                const int n = d.acceptor_impnumv[static_cast<std::size_t>(j)];
                if (every || n == selected)
                    rho -= d.acceptor_concv[static_cast<std::size_t>(j)] *
                           level_sum<false>(t, beta, edge - shift, e_f, n, 1.0);
            }
        }
        rhov[static_cast<std::size_t>(u - 1)] = q * rho;
    }
}

void deriv_dopant_density(std::span<const double> phiv, std::span<double> derivv) {
    derivative("deriv_dopant_density", part::both, phiv, derivv);
}

void deriv_donor_density(std::span<const double> phiv, std::span<double> derivv) {
    derivative("deriv_donor_density", part::donors, phiv, derivv);
}

void deriv_acceptor_density(std::span<const double> phiv, std::span<double> derivv) {
    derivative("deriv_acceptor_density", part::acceptors, phiv, derivv);
}

// Adds up the stored tables without looking at bands, potential or Fermi levels. The total is not
// the net doping: donors 3 and acceptors 1 give 4, not 2. A null pointer skips that separate sum.
void getdopingdensity(int adr, double& total, double* donors, double* acceptors) {
    const dop_type& d = doping::dopingv(adr);
    double nd = 0.0, na = 0.0;
    for (int j = 0; j < d.num_donors; ++j)
        nd += d.donor_concv[static_cast<std::size_t>(j)];
    for (int j = 0; j < d.num_acceptors; ++j)
        na += d.acceptor_concv[static_cast<std::size_t>(j)];
    total = nd + na;
    if (donors) *donors = nd;
    if (acceptors) *acceptors = na;
}

} // namespace sq3::mod_dopant_density
