// Interface multiple points and the numbering of the unknowns. A node whose
// octants do not all have the same material lies on a material interface and
// gets one unknown (address) per side, or one per octant; every address
// carries its node, material, cell and part of the node's box volume.
#pragma once

namespace sq3::multiple_points {

// Classifies the nodes, numbers the addresses with their volumes and
// materials, and builds the node coordinates. expected_volume is the device
// length, area or volume in nm^dim that the mesh generation printed.
void generate_multiple_points(double expected_volume);

// The steps of generate_multiple_points, in the order it calls them.
void generatemultiplepoints();
void countmultiplepoints();
void definematerialnumbers();
void determine_x_y_z_coordv();

} // namespace sq3::multiple_points
