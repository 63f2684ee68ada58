// The grid store: the physical grid on which every equation is discretised,
// the numbering of the unknowns (addresses) with their copies at material
// interfaces, and the grids of the quantum clusters.
//
// Vocabulary. Axes 1, 2, 3 are the domain axes (only the first
// domain_dimension exist). The material grid has one material per point,
// numbered with axis 1 fastest. The physical grid has one node more than
// material points along every simulated axis (one node on the others);
// material point i is the cell between nodes i and i+1. The octants of a
// node are its 2^dim adjoining cells, numbered o = 1 + b1 + 2 b2 + 4 b3 with
// b = 0 for the cell on the lower side along that axis and b = 1 for the
// upper side. At the domain ends a side outside the domain names the cell
// inside, so every octant entry is a real cell.
//
// Kinds of interface multiple points (punktartcv), by the materials of the
// octants; the copies of a node occupy consecutive addresses from
// adr = addressm(i,j,k):
//   ordinary (pointinfom = 0): one address for every octant;
//   '|' interface normal to axis 1: octants 1,3,5,7 use adr, 2,4,6,8 adr+1;
//   '-' normal to axis 2: octants 1,2,5,6 use adr, 3,4,7,8 adr+1;
//   '/' normal to axis 3: octants 1-4 use adr, 5-8 adr+1;
//   'a' any other pattern: octant o uses adr+o-1.
// In one dimension a multiple point has two copies, octant 1 uses adr and
// octant 2 adr+1.
//
// Units: after mesh generation every length of the store is in the internal
// length unit (nm times mod_input_scaling::l0), volumes in that unit to the
// power dim; only the arrays whose names end in _nm hold nm.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>

namespace sq3::gitter {

// Node counts per axis (1 on axes that are not simulated).
extern int n_1, n_2, n_3;
// Material points per axis.
extern int n_1_matgrid, n_2_matgrid, n_3_matgrid;
// Largest material number on the material grid.
extern int num_materials;
extern int num_region_clusters;
// Coordinate of node 1 along each axis (lower domain border), internal unit.
extern double x_0, y_0, z_0;
// h_dv(m): distance from node m to node m+1 along axis d (1 .. n_d - 1).
extern array1<double> h_1v, h_2v, h_3v;
// Device length along each simulated axis (entry d-1 for axis d).
extern std::array<double, 3> simulationlengthv;
extern double simulationvolume;
// adjoining_coordm(o, i, j, k): material point number of octant o of node (i, j, k).
extern array4<int> adjoining_coordm;
// Volume of every material cell.
extern array1<double> materialgridvolumev;
// Node coordinates, internal unit and nm; all three always allocated.
extern array1<double> xgridv, ygridv, zgridv;
extern array1<double> xgridv_nm, ygridv_nm, zgridv_nm;
// 1D only: one coordinate per address, the copies of a multiple point
// 0.001 nm below and above their node.
extern array1<double> xmultigridv_nm;
// 0 for an ordinary node, else its multiple-point number.
extern array3<int> pointinfom;
// First address of every node.
extern array3<int> addressm;
extern int num_mult_points;
// Number of addresses (unknowns per scalar field).
extern int lengvecv;
// Kind of every multiple point: '|', '-', '/' or 'a'.
extern array1<char> punktartcv;
// coord_mult_pointsm(mp, d): node index of multiple point mp along axis d.
extern array2<int> coord_mult_pointsm;
// phys_gridm(adr, d): node index of address adr along axis d.
extern array2<int> phys_gridm;
// Material number and material point (cell) of every address.
extern array1<int> mat_numberv;
extern array1<int> materialgridpointv;
// The share of the node's box volume that belongs to every address.
extern array1<double> multiplepointsgridvolumev;
// Poisson boundary cluster of every address; 0 after mesh generation.
extern array1<int> poissonclusterpointsv;
extern bool poissonclusterpointsl;
// Electrolyte presence per address and ion species.
extern array2<int> electrolyte_presentm;

// Quantum clusters (built by the quantum-region set-up).
struct quantumregions_halvard {
    int number_of_points = 0;
    array1<int> halvard_grid_points; // material points of the cluster, ascending
};
struct norm {
    array1<double> norm_sgv; // box volume of every local node
};

extern int num_qr_regions;
// Cluster of every node, 0 for none; always allocated by the set-up.
extern array3<int> quantum_gridm;
// Local node number of every node within its cluster, 0 outside.
extern array3<int> quantumreg_numm;
// Local address number of every address within its cluster, 0 outside.
extern array1<int> quantumreg_num_dblev;
// Nodes and addresses of every cluster.
extern array1<int> dim_qrv;
extern array1<int> dim_qr_dblev;
// inv_quantumreg_numm(q, n, d): node index along axis d of local node n of cluster q.
extern array3<int> inv_quantumreg_numm;
// qr_extentm(q, d, 1) and (q, d, 2): smallest and largest node index of
// cluster q along axis d, kept with inv_quantumreg_numm by the set-up.
extern array3<int> qr_extentm;
extern array1<quantumregions_halvard> map_qr_halvardv;
// Position of every material point in the list of its cluster, 0 outside.
extern array1<int> number_halv_whole_to_qrv;
// map_qr_to_materialv(m, q): local index of material m in cluster q, 0 if absent.
extern array2<int> map_qr_to_materialv;
extern array1<norm> qcv;

// Empties the whole store, quantum maps included (a fresh run; tests).
void reset();

} // namespace sq3::gitter
