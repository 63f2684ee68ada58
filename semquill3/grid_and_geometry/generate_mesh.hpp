// Mesh generation after the input: the physical grid around the material
// grid (nodes, spacings, node counts, device length and volume), the cells
// around every node, the volume of every cell, then the interface multiple
// points with the numbering of the unknowns, and the octant normals of the
// box integration.
#pragma once

namespace sq3::generate_mesh_module {

// Builds the grid store from the material grid; once per run, after all input.
void generate_mesh();

// Volume of the cell of every material point.
void setmaterialgridvolume();

} // namespace sq3::generate_mesh_module
