// The material parameters of one single-band equation around one grid point
// of a quantum cluster, as its discretization needs them: band edges,
// potential energies and inverse-mass tensors of the 2^dim octants, with the
// averages at the faces of the point's control volume.
//
// Octant o = 1 + sx + 2 sy + 4 sz (s = 1 for the cell on the high side of
// the point along that axis); faces 1 -z, 2 -y, 3 -x, 4 +x, 5 +y, 6 +z.
// Carrier "el" or "hl". Energies in eV, potentials in V, inverse masses in
// 1/m0; hole tensors are negated, so that hole masses come out negative.
// phi is the electrostatic potential on the unknowns (addresses 1-based:
// element adr - 1).
#pragma once

#include "numerical_library/farray.hpp"
#include "numerical_library/routines_for_eigensolver/lapack.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::extract_sg_parameters {

using lapack::matrix3;

// The band equation num_sg stands for in a material of the cluster.
int get_band_number(int num_qc, int num_sg, std::string_view chargeC, int material);
void get_band_numbers(int num_qc, int num_sg, std::string_view chargeC, std::span<const int> addresses,
                      std::span<int> bands);
// Per octant: its box volume and band edge / |e| - phi of its unknown.
void getpotentialenergy(std::span<const int> addresses, std::span<const int> bands,
                        std::span<const double> phi, std::string_view chargeC, std::span<double> volumes,
                        std::span<double> energies);
// The band edge / |e| - phi of the two octants of each node of a pass over
// a one-dimensional cluster, as get_band_numbers and getpotentialenergy give
// them (stops included): the band of a material is looked up once for each
// run of addresses of that material, not once per address.
class octant_energies_1d {
  public:
    octant_energies_1d(int num_qc, int num_sg, std::string_view chargeC, std::span<const double> phi);
    std::array<double, 2> operator()(std::span<const int, 2> addresses);

  private:
    int band_of(int address);
    int num_qc_, num_sg_;
    std::string_view chargeC_;
    std::span<const double> phi_;
    int material_ = 0, band_ = 0; // the material of the last look-up (0: none yet)
    const array2<double>* edges_ = nullptr;
};
// Band edge of a material point minus the mean potential of its cell's corners.
double get_e_edge(int point, int band, std::string_view chargeC, std::span<const double> phi);
// Inverse-mass tensor of a material point outside the quantum model.
matrix3 get_sg_paramsforextramatpoint(int point, int band, int valley, std::string_view chargeC);
// The equation's tensor at a material point, in calculation axes; false
// (and a zero tensor) outside every quantum region.
bool get_sgmaterialparameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC, int point,
                              matrix3& tensor);

struct sg_point_parameters {
    double potential_energy = 0;
    std::array<std::array<double, 3>, 6> face_masses{};
    std::vector<std::array<double, 3>> octant_masses;
    std::vector<matrix3> octant_axes;
    std::array<matrix3, 6> face_axes{};
    std::vector<std::string> boundary; // per direction
};
// Finite-difference parameters at physical node (i, j, k), 2D and 3D.
sg_point_parameters get_sg_materialparameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                              int i, int j, int k, std::span<const double> phi);

// Box-integration parameters for the 2^dim material points around a point
// (0 for an octant without one). An electron octant outside the quantum
// model takes the tensor of the bulk minimum of entry num_deg (the first of
// the minima it groups), as the points inside do.
void get_sg_material_parameters(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                std::span<const int> points, std::span<const double> phi,
                                std::span<double> band_edges, std::span<matrix3> tensors);

} // namespace sq3::extract_sg_parameters
