// The rate columns of the Monte Carlo scattering table: every mechanism in
// its fixed column range of the cumulative table (polar optical phonons and
// impurities 1-7, LO phonon emission 2-41 and absorption 42-81, acoustic
// phonons 82-121, interface roughness and subband impurities 122-123), the
// final slot of every column and the total rate of every slot and bin.
//
// Bulk slots 1-6 fill their own columns only, so their chains break and
// their totals (read from the last column) are 0: the carriers of the Monte
// Carlo driver live in the subband slots 7-46 alone.
#pragma once

#include "MonteCarlo/subband_scattering_rates.hpp"

namespace sq3::montecarlotablessilicon {

// Fills the table, the final slots and the totals of t from the set-up in d
// and t; writes the table files of every mechanism. A total above 100 1/fs
// stops the run naming bin and slot.
void rate_columns(const subband_rate_data& d, silicon_tables& t);

} // namespace sq3::montecarlotablessilicon
