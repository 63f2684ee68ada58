// A fixed model of molecular-beam epitaxy: from the lattice temperature, taken
// as the gas temperature, the background gas concentration, the mean free path
// and the maximum evaporation rate of the source, and the relative flux of an
// effusion cell over a wafer of 5 cm radius, written as the field
// "MBE_wafer_flux" into the working directory.
#pragma once

namespace sq3::mbeflux {

// Relative flux at the wafer point (x, y) (m); 0 outside the wafer.
double wafer_flux(double x, double y);

// The whole flow scheme: prints the figures and writes the field.
void calculatembe_flux();

} // namespace sq3::mbeflux
