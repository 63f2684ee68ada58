// The magnetic field for the quantum parts: its Cartesian components, the
// vector potential of the symmetric gauge, the Peierls phase factors of the
// finite-difference links around a quantum grid point, and the degeneracy of
// a Landau level of the quantum clusters with its file per sweep step.
//
// Units: coordinates and spacings in metres, B in tesla, the vector
// potential in tesla metre; a phase is exp(-i |e|/hbar (displacement . A)).
// Link order z-, y-, x-, x+, y+, z+; diagonal links (x-,y-), (x+,y-),
// (x-,y+), (x+,y+), then in 3D the x-z and the y-z plane in the same pattern.
#pragma once

#include <array>
#include <complex>
#include <string_view>
#include <vector>

namespace sq3::magnetic_functions {

std::array<double, 3> calculatebxbybz(double strength, const std::array<int, 3>& direction);
std::array<double, 3> vectorpotential(double x, double y, double z);
std::array<double, 3> vectorpot_on_physgrid(int i, int j, int k);

struct peierls_phases {
    std::array<std::array<double, 3>, 6> link_potential{}; // mean A of each axis link
    std::vector<std::array<double, 3>> cell_potential;     // mean A of each cell in a coordinate plane
    std::array<std::complex<double>, 6> link_phase{};      // 0 where a link does not exist
    std::vector<std::complex<double>> diagonal_phase;
};
// The phases around quantum grid point (i, j, k) of a 2D or 3D grid.
peierls_phases get_vectorpot_for_kp(int i, int j, int k);

// The warning of a path that computes states without the magnetic field
// (only the single-band finite-difference assemblies take its phases):
// when the field is switched on at a strength other than 0 T (a field of
// 0 T is one that no path leaves out; in a field sweep the first step past
// 0 T warns), once per run and path, the routine, the field's strength with
// its line in the input, and `states`, the states that it does not enter.
// The results stay those without the field.
void warn_field_not_entered(std::string_view routine, std::string_view states);

// Degeneracy (without spin) of one Landau level of the quantum clusters,
// from the cluster area normal to the field; the last cluster's value.
int calcdegeneracylandaulevel();
// Writes the degeneracy of the present inner sweep step (step 0 starts the file).
void outputdegeneracylandaulevel(int step);

} // namespace sq3::magnetic_functions
