// Run-wide fields of the current equations, created once per run by
// mod_allocate_one::allocate_one: generation and generation-recombination
// terms, the table of contact currents and, in 1D, the current densities.
#pragma once

#include "numerical_library/farray.hpp"

namespace sq3::current {

extern array1<double> gen_rec_elv, gen_rec_hlv; // per unknown (gitter::lengvecv)
extern array1<double> generationmaterialgridv;  // per material grid point
// Row i: contact i of the current solver; columns: electron current, hole
// current, applied voltage.
extern array2<double> current_through_contactsv;
extern int num_contacts;

void reset_fields();

} // namespace sq3::current

namespace sq3::current_1d {

// Electron and hole current density (A/m^2, along +x) of every cell.
extern array1<double> current_el1dv, current_hl1dv; // per material grid point, 1D only
// The densities come from the last integration of the current equations
// ("integrate-current"); false when the last solve filled them from each
// cell's box-face current.
extern bool integrated_currentl;

} // namespace sq3::current_1d
