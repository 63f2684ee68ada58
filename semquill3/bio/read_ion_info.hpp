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
