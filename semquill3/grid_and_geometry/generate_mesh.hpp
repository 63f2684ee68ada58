// Mesh generation after the input: the physical grid, node counts, volumes,
// multiple points and unknown addresses built from the material grid.
#pragma once

namespace sq3::generate_mesh_module {

void generate_mesh();

} // namespace sq3::generate_mesh_module
