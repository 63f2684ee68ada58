// The contacts of the input become the boundary conditions of a Poisson
// problem: the Poisson clusters with their cells, kinds and values, the
// boundary planes of the domain, the quasi-Fermi levels of Fermi and
// Fermi-linear contacts, and the periodic flags.
#pragma once

#include <array>
#include <string_view>

namespace sq3::mod_define_poisson_clusters {

// Rebuilds the clusters and the planes of module poisson (and poisson_1d);
// `outputl` describes every boundary condition on standard output.
// Contacts that the equation cannot take (mixed, current-controlled) and
// inconsistent Fermi-linear references end the run.
void define_poisson_clusters(bool outputl);

// Sets the periodic flag of a one-dimensional domain.
void setperiodicboundaryconditions();

// The periodic flag of every domain axis of the domain.
void getperiodicboundarycondpoisson(std::array<bool, 3>& periodiclv);

// The quasi-Fermi-level setters the Fermi and Fermi-linear contacts call
// (levels in eV); tests put recorders in their place.
struct fermi_level_setters {
    void (*uniform)(int cluster, double level, std::string_view carrier);
    void (*linear)(int cluster, double left, double right, int direction);
};
extern fermi_level_setters fermi_setters;

void reset();

} // namespace sq3::mod_define_poisson_clusters
