// The material grid for the rest of the run: the geometry grid point for
// point, in the same numbering, with the material of every point, and the
// quantum cluster of every point for the mesh generation.
#pragma once

#include <vector>

namespace sq3::define_geometry {

extern int n_material_points;
// Element p - 1: the material number of material grid point p.
extern std::vector<int> material_gridv;
// The quantum cluster of every point: refers to (shares) the vector of the
// quantum clusters; null when no quantum cluster is defined.
extern std::vector<int>* quantum_halvardv;
extern int iquantumregions;

// Fixes the material grid from the region clusters and their materials,
// sets gitter::num_materials and prints the points of every material.
void match_geo_to_fid();

void reset();

} // namespace sq3::define_geometry
