// The grid store: the physical grid on which every equation is discretised.
#pragma once

namespace sq3::gitter {

// Number of region clusters of the input (set by the input driver).
extern int num_region_clusters;
// Largest material number found on the material grid (set by match_geo_to_fid).
extern int num_materials;

// Releases the store at the end of the run.
void deallocategrid();

} // namespace sq3::gitter
