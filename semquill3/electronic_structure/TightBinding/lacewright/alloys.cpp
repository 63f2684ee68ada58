// Random relabelling of the sites of an alloy material.
#include "electronic_structure/TightBinding/lacewright/alloys.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"

#include <cmath>
#include <random>
#include <vector>

namespace sq3::lacewright {

namespace {

// The default state of the generator: the same sequence in every run.
std::mt19937_64 generator;

// Assigning a default-constructed engine brings back the fixed seed, so after a reset the draws
// repeat from the first number.
void reset_generator() {
    generator = std::mt19937_64{};
}
const run_state::registrar registered{reset_generator};

// Whole names are compared, so sites of other species stay as they are, and equal `from` and `to`
// change nothing.
void relabel(std::span<element_name> names, const element_name& from, const element_name& to) {
    for (element_name& n : names)
        if (n == from) n = to;
}

} // namespace

double alloy_uniform() {
    // The upper 53 bits give every double of [0, 1) on the grid 2^-53,
    // the same on every platform.
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// An empty ref_name leaves names and x untouched. With a single entry r1 and r2 are the same name.
void random_alloy(std::span<element_name> names, double& x, std::span<const element_name> ref_name) {
    if (ref_name.empty()) return;
    const element_name r1 = ref_name.front();
    const element_name r2 = ref_name.back();
    if (equiv_val(1e-10, x, 1.0)) {
        relabel(names, r1, r2);
        return;
    }
    if (equiv_val(1e-10, x, 0.0)) {
        relabel(names, r2, r1);
        return;
    }
    // Sites that already carry r2 go back to r1 first, so an earlier realisation does not add to
    // this one and slots collects the sites of both species.
    relabel(names, r2, r1);
    std::vector<int> slots;
    const int count = static_cast<int>(names.size());
    for (int i = 1; i <= count; ++i)
        if (at1(names, i) == r1) slots.push_back(i);
    const int nc = static_cast<int>(slots.size());
    // This return also keeps the divisions by nc below from meeting zero.
    if (nc == 0) {
        // No site to replace: the concentration cannot be realised.
        out::line("");
        out::print({"Random alloy treatment"});
        out::line("");
        out::print({"No atom named ", std::string(r1.trimmed()), ": no site is replaced."});
        out::line("");
        return;
    }
    // The count is h or h + 1, whichever comes closer to x, and a tie keeps h + 1. With nc = 10
    // and x = 0.26, h is 2; 3/10 is off by 0.04 and 2/10 by 0.06, so n is 3 and x becomes 0.3.
    const int h = static_cast<int>(x * nc);
    int n = h + 1;
    if (std::fabs(static_cast<double>(n) / nc - x) > std::fabs(static_cast<double>(h) / nc - x)) n = h;
    x = static_cast<double>(n) / nc;
    out::line("");
    out::print({"Random alloy treatment"});
    out::line("");
    out::print({"Concentration = ", x});
    out::line("");
    out::print({"Total number of cations = ", nc});
    out::line("");
    out::print({"Replaced cations = ", n});
    out::line("");
    // Only successful replacements are counted, so exactly n different sites change. The loop ends
    // because n is at most nc for x between 0 and 1.
    for (int replaced = 0; replaced < n;) {
        // A random number of draws is skipped before one is used. If both draws give 0.5, m is 50
        // and l is 26, and the last of 27 further draws becomes u. Changing the number of draws
        // changes every later realisation.
        const int m = static_cast<int>(99.0 * alloy_uniform() + 1.0);
        const int l = static_cast<int>(alloy_uniform() * m + 1.0);
        double u = 0.0;
        for (int i = 0; i <= l; ++i)
            u = alloy_uniform();
        // Since u stays below 1, j runs from 1 to nc: with nc = 10, u = 0.57 gives 6.
        const int j = static_cast<int>(u * nc) + 1;
        int& slot = at1(slots, j);
        // A zero marks a slot that was used before; site numbers start at 1, so zero cannot be a
        // site.
        if (slot == 0) continue;
        at1(names, slot) = r2;
        slot = 0;
        ++replaced;
    }
}

} // namespace sq3::lacewright
