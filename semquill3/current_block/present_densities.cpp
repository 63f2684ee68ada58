/*
 * Gives the electron or hole density and its derivative at an address and, while a reuse_scope
 * lives, remembers the results in one table shared by the whole file. through_memo and
 * unshifted_pass::at read and fill the same slots, matched by potential, shift, quasi-Fermi level
 * and classical switch, so a change in one of these forces a new evaluation. Outside a scope the
 * calls go straight to the density routines. The end of the outermost scope invalidates the slots,
 * and its epoch number lets other code tell the values of one scope from those of another.
 */
#include "current_block/present_densities.hpp"

#include "common/run_state.hpp"
#include "densities/densities.hpp"
#include "densities/deriv_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/potentials/potentials.hpp"

#include <bit>
#include <cstdint>
#include <vector>

namespace sq3::present_densities {

namespace {

double shift_at(int adr) {
    const auto& old = pass_over_mod::potv_old;
    return old.allocated() ? potentials::phiv(adr) - old(adr) : 0.0;
}

// The classical densities take no shift.
double compute_density(int adr, double phi, std::string_view chargec) {
    if (poisson_control::classl) return densities::classical_density(adr, phi, chargec);
    return densities::density(adr, phi, shift_at(adr), chargec, 0, 0, "BothSpin");
}

double compute_deriv(int adr, double phi, std::string_view chargec) {
    if (poisson_control::classl) return deriv_densities::classical_deriv_density(adr, phi, chargec);
    return deriv_densities::deriv_density(adr, phi, shift_at(adr), chargec);
}

// One kept value and the inputs it was computed for.
struct kept {
    // The inputs are held as bit patterns so that a match is exact: 0.0 and -0.0 count as
    // different, and a NaN matches a NaN with the same bits, which == on doubles would deny.
    std::uint64_t phi = 0, shift = 0, fermi = 0;
    bool classical = false, valid = false;
    double value = 0.0;
};

// Slots by (address, carrier, density or derivative), 0-based:
// 4 * (adr - 1) + 2 * hole + derivative.
std::vector<kept> slots;
bool active = false;
// Grows by one with each outermost scope, so the first is number 1 and 0 stays free for "no
// scope". reset leaves it alone, so a number is not handed out again afterwards.
std::uint64_t epoch = 0;

void reset() {
    slots.clear();
    active = false;
}

const run_state::registrar registered{reset};

template <class Compute>
double through_memo(int adr, std::string_view chargec, int derivative, bool shifted, Compute&& compute) {
    const double phi = potentials::phiv(adr);
    const bool hole = chargec == "hl";
    // These cases bypass the table: without a scope nothing may be kept, and an unknown carrier or
    // an address outside 1 to lengvecv has no slot.
    if (!active || (!hole && chargec != "el") || adr < 1 || adr > gitter::lengvecv)
        return compute(adr, phi, chargec);
    // Address 3, "hl", derivative gives 4 * 2 + 2 + 1 = 11, the last of that address's four slots.
    const auto index =
        4 * static_cast<std::size_t>(adr - 1) + (hole ? 2U : 0U) + static_cast<std::size_t>(derivative);
    const array1<double>& level = hole ? fermi_level::fermi_pv : fermi_level::fermi_nv;
    if (!level.allocated() || static_cast<int>(level.flat().size()) < adr) return compute(adr, phi, chargec);
    if (slots.size() <= index) slots.resize(4 * static_cast<std::size_t>(gitter::lengvecv));
    const double fermi = level(adr);
    const auto phi_bits = std::bit_cast<std::uint64_t>(phi);
    // An unshifted density is keyed with shift 0.0 in the same slot that density_at uses. While
    // potv_old is unset the two share one evaluation; with a nonzero shift each replaces the
    // other's kept value.
    const auto shift_bits = std::bit_cast<std::uint64_t>(shifted ? shift_at(adr) : 0.0);
    const auto fermi_bits = std::bit_cast<std::uint64_t>(fermi);
    kept& k = slots[index];
    if (k.valid && k.phi == phi_bits && k.shift == shift_bits && k.fermi == fermi_bits &&
        k.classical == poisson_control::classl)
        return k.value;
    k = {phi_bits, shift_bits, fermi_bits, poisson_control::classl, true, compute(adr, phi, chargec)};
    return k.value;
}

} // namespace

double density_at(int adr, std::string_view chargec) {
    return through_memo(adr, chargec, 0, true, compute_density);
}

double unshifted_density_at(int adr, std::string_view chargec) {
    return through_memo(adr, chargec, 0, false, [](int a, double, std::string_view c) {
        return densities::getdensity_for_multiple_grid(a, c);
    });
}

double deriv_density_at(int adr, std::string_view chargec) {
    return through_memo(adr, chargec, 1, true, compute_deriv);
}

unshifted_pass::unshifted_pass() {
    const auto covers = [](const array1<double>& level) {
        return level.allocated() && static_cast<int>(level.flat().size()) >= gitter::lengvecv;
    };
    // Both level arrays are checked for the full address range here so that at can index them
    // directly. If either falls short, at goes through unshifted_density_at, which tests each
    // address itself.
    kept_ = active && covers(fermi_level::fermi_nv) && covers(fermi_level::fermi_pv);
    if (!kept_) return;
    if (slots.size() < 4 * static_cast<std::size_t>(gitter::lengvecv))
        slots.resize(4 * static_cast<std::size_t>(gitter::lengvecv));
    classical_ = poisson_control::classl;
    settings_ = density_dispatch::dimension_settings();
}

double unshifted_pass::at(int adr, bool hole) const {
    const std::string_view chargec = hole ? "hl" : "el";
    if (!kept_ || adr < 1 || adr > gitter::lengvecv) return unshifted_density_at(adr, chargec);
    const double phi = potentials::phiv(adr);
    const double fermi = hole ? fermi_level::fermi_pv(adr) : fermi_level::fermi_nv(adr);
    const auto phi_bits = std::bit_cast<std::uint64_t>(phi);
    const auto fermi_bits = std::bit_cast<std::uint64_t>(fermi);
    constexpr std::uint64_t no_shift = 0; // the bits of 0.0
    kept& k = slots[4 * static_cast<std::size_t>(adr - 1) + (hole ? 2U : 0U)];
    if (k.valid && k.phi == phi_bits && k.shift == no_shift && k.fermi == fermi_bits &&
        k.classical == classical_)
        return k.value;
    double value = 0.0;
    if (classical_) {
        // densities::getdensity_for_multiple_grid of a classical run, the
        // settings it records included.
        value = density_dispatch::classical_density_at(adr, phi, !hole, settings_);
        densities::fermifunctionprecision = settings_.precision;
        densities::fermifunctionmode = settings_.mode;
    } else {
        value = densities::getdensity_for_multiple_grid(adr, chargec);
    }
    k = {phi_bits, no_shift, fermi_bits, classical_, true, value};
    return value;
}

// Only a scope that finds active unset is the outer one; a nested scope changes neither the epoch
// nor the kept values, at its start or its end.
reuse_scope::reuse_scope() : outer_(!active) {
    if (outer_) ++epoch;
    active = true;
}

reuse_scope::~reuse_scope() {
    if (!outer_) return;
    active = false;
    // Clearing the flags alone keeps the table's memory for the next scope.
    for (kept& k : slots)
        k.valid = false;
}

std::uint64_t reuse_epoch() {
    return active ? epoch : 0;
}

} // namespace sq3::present_densities
