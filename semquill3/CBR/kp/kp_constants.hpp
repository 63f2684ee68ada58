// Run-wide settings of the multi-band k.p CBR mode: the device grid, the band
// count, the grid spacing and the density controls. The driver sets them
// before it calls any other routine of the mode; the device set-up, the
// four-band matrices, the lead band structure, the closed device and the
// transmission read them. Lengths in Angstrom unless named "_m" (scaled
// length unit of the input scaling), energies in eV.
#pragma once

#include <string>

namespace sq3::cbr_kp::constants {

extern int nx;                       // grid points along x
extern int ny;                       // grid points along y (equal to nx)
extern int num_bands;                // k.p bands per grid point (4)
extern int max_num_ev;               // closed-device eigenvectors used
extern double fermi_level;           // eV, upper end of the density integral (T = 0)
extern double density_energy_cutoff; // eV
extern double delta_x;               // Angstrom, spacing along x and y of the k.p operator
extern double delta_y;               // Angstrom, equal to delta_x
extern double delta_x_m;             // scaled length unit
extern double delta_y_m;             // scaled length unit
extern bool calculatedensityl;
extern std::string boundary_conditionsc;
extern std::string labelstatesc;
extern std::string labelgroupvelocityc;
extern std::string labeldispersionc;

} // namespace sq3::cbr_kp::constants
