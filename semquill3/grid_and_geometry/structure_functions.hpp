// Read-only look-ups between the numberings of one device: material points
// (cells), nodes of the physical grid with their octants, addresses
// (unknowns, with copies at material interfaces) and the local numbering of
// every quantum cluster. They keep no state and write only their outputs, so
// threaded loops may call them; each is a constant-time array access except
// the nearest-point searches and the cluster extents.
//
// Conventions: indices count from 1; i, j, k run along domain axes 1, 2, 3
// and are 1 on the axes the domain does not have. Lists per octant or corner
// are spans whose entry o-1 belongs to octant (corner) o; callers pass at
// least 2^dim entries. Corner c of cell (ci, cj, ck) is the node with bit 0
// of c-1 selecting ci+1 (else ci) along axis 1, bit 1 along axis 2 and bit 2
// along axis 3; the node sees the cell as its octant 2^dim + 1 - c.
#pragma once

#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/farray.hpp"

#include <array>
#include <span>
#include <string>

namespace sq3::structure_functions {

using int3 = std::array<int, 3>;

namespace detail {
// The error lines of the inline look-ups below, then a plain stop.
[[noreturn, gnu::cold]] void address_out_of_range(const char* first_line, int adr);
[[noreturn, gnu::cold]] void dimension_ill_defined(const char* line);
[[noreturn, gnu::cold]] void local_node_out_of_range(int num_qc, int i_qc);
} // namespace detail

// --- the node stencils of the box discretisations ---

// Offsets (di, dj, dk) of the 19 neighbour groups of a node in three
// dimensions, in the order of the strain and single-band box stencils: the
// six face neighbours around the node (group 4) first, then the twelve edge
// neighbours.
inline constexpr std::array<int3, 19> stencil_groups_3d = {{{0, 0, -1},
                                                            {0, -1, 0},
                                                            {-1, 0, 0},
                                                            {0, 0, 0},
                                                            {1, 0, 0},
                                                            {0, 1, 0},
                                                            {0, 0, 1},
                                                            {-1, -1, 0},
                                                            {1, -1, 0},
                                                            {-1, 1, 0},
                                                            {1, 1, 0},
                                                            {-1, 0, -1},
                                                            {1, 0, -1},
                                                            {-1, 0, 1},
                                                            {1, 0, 1},
                                                            {0, -1, -1},
                                                            {0, 1, -1},
                                                            {0, -1, 1},
                                                            {0, 1, 1}}};
// The same for two dimensions: four face neighbours around the node (group 3),
// then the four corner neighbours.
inline constexpr std::array<int3, 9> stencil_groups_2d = {{{0, -1, 0},
                                                           {-1, 0, 0},
                                                           {0, 0, 0},
                                                           {1, 0, 0},
                                                           {0, 1, 0},
                                                           {-1, -1, 0},
                                                           {1, -1, 0},
                                                           {-1, 1, 0},
                                                           {1, 1, 0}}};

// --- cells and their corners ---

// Node indices of the corners of cell i_j_k in corner order; the optional
// list gets, per corner, the octant under which that node sees the cell.
void getoctantsformaterialgridpoint(int i_j_k, std::span<int> iv, std::span<int> jv, std::span<int> kv,
                                    std::span<int> octants = {});

// Row c-1 for corner c: columns 1..dim the node indices, column dim+1 the
// address of that node as seen from the cell.
using corner_table = std::array<std::array<int, 4>, 8>;
corner_table convertmaterialgrid_to_physgrid(int i_j_k);
// Node of corner c of cell i_j_k (from the table in two and three dimensions).
int3 get_ijk(int i_j_k, int c, const corner_table& table);

// --- nodes and their octants ---

// Per axis the material indices of the cells on the lower ([0]) and upper
// ([1]) side of the node, clamped at the domain ends; (1, 1) on axes the
// domain does not have.
std::array<std::array<int, 2>, 3> getadjacentoctantcoordinates(int i, int j, int k);
// adjoining_coordm(o, i, j, k) for o = 1 .. size of the list.
void getmaterialgridnumofoctants(int i, int j, int k, std::span<int> list);
// Material number of the cell of each octant.
void getmaterialnumberofoctants(int i, int j, int k, std::span<int> list);
int3 getgridpointformultiplepoint(int mp);
void getoctantsformultiplepoint(int mp, std::span<int> list);

// --- addresses ---

// Address of node (i, j, k) as seen from an octant. No range check on the node.
int get_address(int i, int j, int k, int octant);
// The address seen from each octant 1 .. 2^dim.
void get_addresses_from_phys(int i, int j, int k, std::span<int> list);
// Node (i, j, k) of an address; stops on an address outside 1 .. lengvecV.
// Inline, as are the cluster look-ups below: the density loops ask them once
// per node and evaluation.
inline int3 getphysicalgridpointfrom_adr(int adr) {
    if (adr < 1 || adr > gitter::lengvecv) [[unlikely]]
        detail::address_out_of_range("Error GetPhysicalGridPointFrom_adr: 'adr' out of range.", adr);
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) [[unlikely]]
        detail::dimension_ill_defined("Error GetPhysicalGridPointFrom_adr: domain_dimension ill-defined.");
    const auto& g = gitter::phys_gridm;
    return {g(adr, 1), dim >= 2 ? g(adr, 2) : 1, dim == 3 ? g(adr, 3) : 1};
}
int getmaterialgridpointfrom_adr(int adr);

// --- volumes and averages ---

// Box volume of a node (a length in one dimension, an area in two).
double volumeelement(int i, int j, int k);
// Volume-weighted average of the parameter over the octants taken into
// account (all when the flags are not given).
double averageparameter(std::span<const double> parameterv, std::span<const double> volumev,
                        std::span<const bool> takeintoaccountlv = {});
// Sum over all addresses of dataV(adr) times the address volume.
double integratemultiplegrid_data(std::span<const double> datav);

// --- boundary ---

bool is_boundarypoint(int i, int j, int k);
// Two-character code of the node's place on the domain boundary ("in" inside).
std::string whichkindofboundarypoint(int i, int j, int k);
// Lower corner of the domain (internal length unit), 0 on axes not simulated.
std::array<double, 3> getsimulationdomainboundarypoint();

// --- coordinates and printing ---

// Node nearest to a position (dim coordinates, nm), axis by axis, the lower
// index winning a tie; printed when print is true.
int3 getphysicalgridpointfromcoord(std::span<const double> position, bool print);
// Material point nearest to a position.
int getmaterialgridpointfromcoord(std::span<const double> position, bool print);
// Whether the nearest-point search finds a material point for a position:
// it starts from a distance of material_search_radius_nm along every axis
// and takes a point that is nearer along at least one of them, so a
// position at least that far from every material point along every axis
// finds none. Needs the geometry grid, not the material numbering.
inline constexpr double material_search_radius_nm = 1.0e5;
bool material_point_within_search_radius(std::span<const double> position);
// Index along each domain axis (1 on axes not simulated) of the material
// point that getmaterialgridpointfromcoord takes for a position, and its
// coordinates (nm); needs the geometry grid only.
struct material_point_place {
    int3 index{1, 1, 1};
    std::array<double, 3> x{};
};
material_point_place nearest_material_point_place(std::span<const double> position);
void printgridpoint_i_j_k_nm(int i, int j, int k);

// --- quantum clusters ---

// Whether all corner nodes of octant oct of node (i, j, k) lie in cluster num_qc.
bool octant_in_qr(int i, int j, int k, int oct, int num_qc);
// averageparameter over the octants that lie in the cluster.
double averageparameterinquantumcluster(int i, int j, int k, int num_qc, std::span<const double> volumev,
                                        std::span<const double> parameterv);
// One dimension: whether nodes i-1 and i+1 lie in the cluster of node i.
std::array<bool, 2> octants_in_qc1d(int num_qc, int i);
// Quantum cluster of the cell of each octant.
void getquclusternumberofoctants(int i, int j, int k, std::span<int> list);
// Smallest ([0]) and largest ([1]) node index of the cluster along axis d.
std::array<int, 2> getquclusterminmaxgridpoints(int num_qc, int d);
// Cluster ([0]) and local index ([1]) of a node, both 0 outside all clusters.
inline std::array<int, 2> get_numqc_iqc_from_ijk_phys(int i, int j, int k) {
    const int q = gitter::quantum_gridm(i, j, k);
    return {q, q != 0 ? gitter::quantumreg_numm(i, j, k) : 0};
}
inline std::array<int, 2> get_numqc_iqc_from_adr(int adr) {
    const auto p = getphysicalgridpointfrom_adr(adr);
    return get_numqc_iqc_from_ijk_phys(p[0], p[1], p[2]);
}
// Node (i, j, k) of local node i_qc of cluster num_qc; stops on an i_qc
// outside 1 .. dim_qrV(num_qc).
inline int3 getphysicalgridpoint_from_iqr(int num_qc, int i_qc) {
    if (i_qc < 1 || i_qc > gitter::dim_qrv(num_qc)) [[unlikely]]
        detail::local_node_out_of_range(num_qc, i_qc);
    const int dim = module_common_masks::domain_dimension;
    if (dim < 1 || dim > 3) [[unlikely]]
        detail::dimension_ill_defined("Error GetPhysicalGridPoint_from_iqr: domain_dimension ill-defined.");
    const auto& g = gitter::inv_quantumreg_numm;
    return {g(num_qc, i_qc, 1), dim >= 2 ? g(num_qc, i_qc, 2) : 1, dim == 3 ? g(num_qc, i_qc, 3) : 1};
}
// table(d, i_qc): coordinate (nm) along axis d of local node i_qc; the table
// is given dim rows and one column per local node.
void getquantumgridcoordinates(int num_qc, array2<double>& table);
void get_addresses_from_iqc(int num_qc, int i_qc, std::span<int> list);
// Cluster-local material index of the material at an address (0 when the
// material is not in the cluster); stops on an address outside 1 ..
// lengvecV. Inline: the density loops ask it once per node.
inline int get_qc_material_from_adr(int num_qc, int adr) {
    if (adr < 1 || adr > gitter::lengvecv) [[unlikely]]
        detail::address_out_of_range("Error Get_qc_material_From_adr: 'adr' out of range.", adr);
    return gitter::map_qr_to_materialv(gitter::mat_numberv(adr), num_qc);
}

} // namespace sq3::structure_functions
