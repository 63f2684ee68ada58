// What the carrier densities ask of the electrolyte: the equation of the
// electrolyte, the ion species and the charge of one ion species at an
// address. The tables come from the electrolyte and ion input; the
// buffer-ion concentrations on the grid and the potentials of mean force
// from the electrolyte set-up of the outer step.
#pragma once

#include "bio/ion_inquiry_funcs.hpp"

#include <string>

namespace sq3::mod_ion_services {

using mod_electrolyteinquiryfuncs::name_of_electrolyteequation;
using mod_electrolyteinquiryfuncs::number_of_all_bufferions;
using mod_electrolyteinquiryfuncs::pka_spatialdependence;
using mod_ion_inquiry_funcs::concentration_of_ion;
using mod_ion_inquiry_funcs::number_of_all_ions;
using mod_ion_inquiry_funcs::valency_of_ion;

double pmf_of_ion(int ion, int adr);
double bufferionconcentration(int slot, int adr);
bool usepotentialmeanforcel();
// Charge density of ion species i at the address (0 where it is absent).
double calc_class_dens_single_ion(int adr, double phi, int ion);

} // namespace sq3::mod_ion_services
