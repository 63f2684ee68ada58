// The lattice temperature of the run and the optional sweep over it. The
// database gives the default temperature and the lowest one the program
// accepts; the input block "$global-parameters" may override the temperature
// and switch the sweep on. The program driver's outer loop later advances
// lattice_temp step by step during a sweep.
#pragma once

namespace sq3::mod_global_parameters {

extern double lattice_temp;               // K, of the run (of the first sweep step)
extern bool temperaturesweepl;            // a temperature sweep is requested
extern double temperaturesweepstepsize;   // K
extern int temperaturesweepstepsize_line; // input line of "temperature-sweep-step-size"; 0 when not given
extern int temperaturesweepnumberofsteps; // number of sweep steps
extern int temperaturesweepdataout;       // output every n-th sweep step
extern int lattice_temp_line;             // line of the temperature: of the input, else of the database
extern bool lattice_temp_from_input;      // the input gives the temperature

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::mod_global_parameters

namespace sq3 {

// Sets the five values above; prints nothing when all is well. A value that
// is missing, not unique or out of range ends the run with a located message.
void read_global_parameters();

} // namespace sq3
