// Output controls of the run: which quantities are written, in which format
// and into which directories.
#pragma once

#include <string>

namespace sq3::control_output {

// Directory of the debug files: the output directory followed by "debug/".
extern std::string debugdirectoryc;

} // namespace sq3::control_output
