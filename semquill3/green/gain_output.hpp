// The optical response of the NEGF device from its retarded and lesser
// Green's functions: for every photon energy of an equidistant grid
// (min_photon .. max_photon, photon_number points, eV) the local optical
// conductivity sigma(z) of the interior grid points (a current-current
// kernel of G^R and G^< at (Ez, E) and at the pair shifted up by the photon
// energy, taken at the grid point below without interpolation, plus a
// diamagnetic term from G^<), the local dielectric function 1 + i sigma /
// (omega eps0 eps_r) and the local gain (negative absorption, 1/m inside,
// 1/cm in the files), and the gain averaged over the device range
// gainintegratedevicefromtov (nm). Only pairs with E > Ez carry states.
//
// Files (replaced at every call) in greendirectoryc with the suffix "_ind"
// + NNN: gain_Re, gain_Im (debug level above 0), gain_integrated_energy,
// gain_integrated_wavelength (longest photon energy first), sigma_Re,
// sigma_Im, sigma_Im_aver, and AVS fields of gain and sigma over position
// and photon energy. Reads the NEGF state, changes none of it.
#pragma once

namespace sq3::subroutines {

// `step` is the voltage-sweep step (0..999) of the file names.
void calculateandoutputgain(int step);

} // namespace sq3::subroutines
