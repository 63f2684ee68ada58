// The carrier density, the local density of states (LDOS) and the density of
// states (DOS) that the CBR transport of one step found, and the quasi-Fermi
// level that reproduces that density.
//
// Each CBR equation i_sg (1 .. cbr_mod::total_num_sg) is written on its own,
// from its own slice of the lead LDOS (cbr_lead::ldosm(point, energy, i_sg)).
// Densities are stored in cbr_mod::cbr_densityv and written in 1e18 cm^-3,
// LDOS per nm and eV, DOS per eV, both with the spin factor 2. Files go into
// control_cbr::cbr_directoryc; an output index appends "_ind" and three digits.
// flag: false from within the CBR step, true on the output step of a sweep,
// which adds the energy-resolved and spatially resolved files.
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <span>

namespace sq3::mod_cbr_routine {

// densitym(point, lead) with the sum over the leads in column num_leads + 1,
// energyresolveddensitym(point, energy, lead) likewise, in m^-3 (each
// energy-resolved value carries the width of its energy cell). The caller
// gives both their shapes. Prints the integrated density.
void sg_density_cbr(int i_sg, array2<double>& densitym, array3<double>& energyresolveddensitym);

// Computes, stores and writes the density of CBR equation i_sg, then sets
// the quasi-Fermi levels from it.
void outputcbrdensity(int i_sg, bool flag, std::optional<int> step = std::nullopt);

// Writes the LDOS files (flag; 1D and 2D) and the DOS file of CBR equation i_sg.
void outputldos(int i_sg, bool flag, std::optional<int> step = std::nullopt);

// At every point of the main region the Fermi level whose density equals the
// CBR density; installs it for electrons and holes (0 eV elsewhere) and
// writes it when the Fermi-level output is on. densityv serves the debug print.
void extractquasifermilevel(std::span<const double> densityv, std::optional<int> step = std::nullopt);

} // namespace sq3::mod_cbr_routine
