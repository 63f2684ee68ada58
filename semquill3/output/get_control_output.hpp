// The reader of the output-control blocks of the input file and the query of
// the output resolution per dimension.
#pragma once

#include <string>
#include <string_view>

namespace sq3::get_control_output {

// Reads "$output-file-format", "$output-bandstructure", "$output-current-data",
// "$output-densities", "$output-strain", "$output-1-band-schroedinger",
// "$output-kp-data" and "$output-raw-data", in this order, into
// control_output, and creates the directories they name (and the debug
// directory when the debug level is above 0). Bad input ends the run with a
// message that names the line, the keyword and the specifier.
void get_control_out();

// The output resolution stored for the dimension ("1D", "2D" or "3D"):
// 1 for "all", 0 for "average". Any other dimension text ends the run.
void getresolution(std::string_view dimensionc, int& resolution);

// The directory that a "destination-directory" of an output block names: the
// output directory followed by the value, ending in a separator (writers
// append their file names directly), made to exist.
std::string destination_directory(std::string_view value);
// The same name, not created.
std::string destination_name(std::string_view value);

} // namespace sq3::get_control_output
