// The contacts of the device as the input gives them: one record per entry
// of "$poisson-boundary-conditions", indexed by its Poisson cluster number
// (1 .. N). Every record carries the value groups of all seven kinds; only
// the group of its own kind (typeC) is meaningful, the others hold zeros and
// empty texts. Values are kept as given: voltages and potentials in V,
// fields in V/m, currents as given, Schottky barriers in eV.
//
// The kind words stored in typeC are "Dirichlet", "Neumann", "mixed",
// "ohmic", "Schottky", "Fermi" and "Fermi-linear" (note the lower-case
// "mixed" and "ohmic"); the control words of ohmic and Schottky contacts
// are "voltage" and "current". Texts are held without trailing blanks.
#pragma once

#include "common/one_based.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3 {

struct dirichlet_type {
    double potential = 0.0;
};
struct neumann_type {
    double electric_field = 0.0;
};
struct mixed_type {
    double electric_field = 0.0;
    double potential = 0.0;
};
struct ohmic_type {
    std::string controlc;
    double applied_voltage = 0.0;
    double fixed_current = 0.0;
};
struct schottky_type {
    std::string controlc;
    double applied_voltage = 0.0;
    double fixed_current = 0.0;
    double schottky_barrier = 0.0;
};
struct fermi_type {
    double applied_voltage = 0.0;
};
struct fermilinear_type {
    std::array<int, 2> reference_clusterv{}; // Poisson cluster numbers of the two references
};

struct pois_info {
    int poisson_cluster_number = 0;
    int region_cluster_number = 0;
    std::string typeC;
    dirichlet_type dirichlet_bc;
    neumann_type neumann_bc;
    mixed_type mixed_bc;
    ohmic_type ohmic_bc;
    schottky_type schottky_bc;
    fermi_type fermi_bc;
    fermilinear_type fermilinear_bc;
};

} // namespace sq3

namespace sq3::mod_poisson_regions {

// Element k - 1 is the contact with Poisson cluster number k; empty before
// the contacts are read and for an input without contacts.
extern std::vector<pois_info> poisson_regions;
// The contacts have been read (the block may have had no entries).
extern bool poisson_regions_allocated;

// Record k (1 .. N).
inline pois_info& region(int k) {
    return at1(poisson_regions, k);
}

void reset();

} // namespace sq3::mod_poisson_regions
