// Read access to the numerical controls that are stored once per simulation
// dimension. Each getter takes the dimension (1, 2 or 3) and returns the
// value stored for it; any other dimension ends the run.
#pragma once

#include <string>

namespace sq3::getcontrols {

std::string getkpeigenvaluesolver(int dim);    // canonical k.p eigensolver
std::string get1bandeigenvaluesolver(int dim); // canonical single-band eigensolver
std::string getkpdiscretization(int dim);      // canonical k.p discretization
// The finite-difference k.p schemes take one-sided differences of their
// first-order terms (else central ones).
bool getkponesideddifferencesl(int dim);
bool getschroedmassanisotropicl(int dim);
double getnonlinpoissonresidual(int dim);

} // namespace sq3::getcontrols
