// Reader of "$poisson-boundary-conditions": the contacts of the device, one
// entry per Poisson cluster, into mod_poisson_regions::poisson_regions.
#pragma once

namespace sq3::module_get_poisson_clusters {

// Reads and checks the block and fills the contact records; bad input ends
// the run with a framed message that names the place. Needs the number of
// region clusters (the materials are read first).
void get_poisson_clusters();

// The largest Poisson cluster number of the last read.
extern int max_region_number;

void reset();

} // namespace sq3::module_get_poisson_clusters
