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
