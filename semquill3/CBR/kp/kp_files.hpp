// File names and line appends of the multi-band k.p CBR output.
#pragma once

#include <string>
#include <string_view>

namespace sq3::cbr_kp::common_routines {

// directory + label + "_lead" + the digit of lead (0 .. 9) + "_kp.dat";
// trailing blanks of directory and label are dropped.
std::string getfilename(int lead, std::string_view directoryc, std::string_view labelc);

// Appends one line to the named file (created when absent); a file that
// cannot be written stops the run naming it.
void append_line(const std::string& filename, const std::string& line);

} // namespace sq3::cbr_kp::common_routines

#include "numerical_library/farray.hpp"

namespace sq3::cbr_kp::common_routines {

// Starts the output of a run: the state-count file with its header (lines of
// earlier calls are dropped), "transmission_kp.dat" and the per-lead
// dispersion and group-velocity files with their headers.
void open_output();
// Reports the closing of the per-lead files.
void close_output();
// With calculatedensityl the hole density from densitymatrixm and the
// closed-device eigenvectors ("DensityMatrix_kp", "2D_density_kp"); always
// "DOS_kp.dat", one line per energy point (dos_v / 2 pi).
void density_output(bool calculatedensityl, int size_of_hamiltonian, const array1<double>& dos_v);

} // namespace sq3::cbr_kp::common_routines
