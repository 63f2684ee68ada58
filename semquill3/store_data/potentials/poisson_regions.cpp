/*
 * Keeps the contact list and answers questions about it by scanning it in order. The counting
 * functions give the range of n that the lookup functions accept, because both apply the same kind
 * and control tests. Numbers are positions among the matching contacts, not positions in the list.
 */
#include "store_data/potentials/poisson_regions.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_poisson_regions {

std::vector<poisson_region> poisson_regions;

void reset() {
    poisson_regions.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_poisson_regions

namespace sq3::poisson_contacts {

namespace pr = mod_poisson_regions;

namespace {

// The control word is checked before the scan, so a wrong one stops the run even when the list is
// empty. It is compared exactly, without trimming blanks.
int count_controlled(std::string_view kind, std::string_view control, std::string_view routine) {
    if (control != "voltage" && control != "current") {
        out::print({"Error " + std::string(routine) + ": control ill-defined. control = ", control});
        stop();
    }
    int n = 0;
    for (const auto& c : pr::poisson_regions)
        if (c.kind == kind && (kind == "ohmic" ? c.ohmic_control : c.schottky_control) == control) ++n;
    return n;
}

} // namespace

int num_of_dirichlets() {
    int n = 0;
    for (const auto& c : pr::poisson_regions)
        if (c.kind == "Dirichlet") ++n;
    return n;
}

int num_of_ohmics(std::string_view control) {
    return count_controlled("ohmic", control, "num_of_ohmics");
}

int num_of_schottkys(std::string_view control) {
    return count_controlled("Schottky", control, "num_of_schottkys");
}

// Contacts of kind "mixed" are not counted here. An n below 1 matches nothing, as the count starts
// at 1, and ends in the stop.
double potential_for_dirichlet(int n) {
    int count = 0;
    for (const auto& c : pr::poisson_regions)
        if (c.kind == "Dirichlet" && ++count == n) return c.dirichlet_potential;
    out::print({"Error potential_for_dirichlet: No entry for dirichlet contact ", n});
    stop();
}

// The count rises after both tests pass, so current-controlled contacts take no number. With ohmic
// contacts controlled by voltage, current, voltage in that order, n = 2 returns the voltage of the
// third.
double voltage_for_ohmic(int n) {
    int count = 0;
    for (const auto& c : pr::poisson_regions)
        if (c.kind == "ohmic" && c.ohmic_control == "voltage" && ++count == n) return c.ohmic_voltage;
    out::print({"No entry for voltage controlled ohmic contact ", n});
    stop();
}

double voltage_for_schottky(int n) {
    int count = 0;
    for (const auto& c : pr::poisson_regions)
        if (c.kind == "Schottky" && c.schottky_control == "voltage" && ++count == n)
            return c.schottky_voltage;
    out::print({"No entry for voltage controlled Schottky contact ", n});
    stop();
}

} // namespace sq3::poisson_contacts
