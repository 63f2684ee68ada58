// Which kind of sweep the run performs and the present value of its sweep
// variable, for the labels of the output. Precedence: magnetic field,
// electric field, doping, alloy, temperature, voltage.
#pragma once

#include <string>

namespace sq3::sweeps {

// kind: "magnetic", "electric", "doping", "alloy", "temperature", "voltage" or
// "no_sweep"; any is false only for "no_sweep". A magnetic-field sweep of a
// one-dimensional domain ends the run.
void getsweeptype(std::string& kind, bool& any);

// Also the present value (T, kV/cm, doping concentration, alloy content, K,
// V) and the number of steps; both 0 without a sweep.
void getsweepinfo(std::string& kind, double& value, int& steps, bool& any);

void getsweepvariable(double& value);

// A magnetic-field, electric-field, doping, alloy or temperature sweep is on,
// or a voltage sweep is active.
bool anysweepactivel();

} // namespace sq3::sweeps
