// The reader of the electrolytes ("$electrolyte", one block per electrolyte)
// and of the buffer data ("$buffer-solutions", "$buffer-constant-A(T)"),
// first from the material database, then overriding it from the input
// file. Fills the electrolyte table of electrolyte_data.hpp. Every input
// error ends the run with a framed report.
#pragma once

#include "input_parser/common_input_parser/get_domain_info.hpp"

namespace sq3::mod_readelectrolyteinfo {

// Checks the electrolyte numbering, sizes the table and fills it. Without
// "$electrolyte" the table stays empty and no buffer block is read. Regions
// must lie inside the domain borders (one [min, max] per domain axis).
void readelectrolyteinfo(const domain_boundaries_type& domain_borders);

} // namespace sq3::mod_readelectrolyteinfo

namespace sq3::mod_readelectrolytedata {

// Fills every record of the sized table, the buffer of the electrolyte of
// the last block and the A(T) table; returns at once for an empty table.
void readelectrolytedata(const domain_boundaries_type& domain_borders);

} // namespace sq3::mod_readelectrolytedata

namespace sq3::mod_read_ion_info {

// The reader of "$electrolyte-ion-content": checks that the entries number
// the ions 1 .. N and give concentration, valency and region, then builds
// the ion table of mod_ion_content.hpp (the input ions, the buffer ions of
// electrolyte 1 and the four water and counter ions) and checks that the
// electrolyte is neutral. Without the block the table stays empty. The block
// needs an electrolyte: without "$electrolyte" the run stops.
void read_ion_info(const domain_boundaries_type& domain_borders);

} // namespace sq3::mod_read_ion_info

namespace sq3::mod_read_ion_data {

// Fills the sized ion table; returns at once when it is empty.
void read_ion_data(const domain_boundaries_type& domain_borders);
// Prints the ion table with the total charge density; stops the run when
// the electrolyte is not neutral.
void checkforchargeneutrality();

} // namespace sq3::mod_read_ion_data
