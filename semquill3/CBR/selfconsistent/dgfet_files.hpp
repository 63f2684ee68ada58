// Line layouts shared by the files of the double-gate device.
#pragma once

#include <span>
#include <string>

namespace sq3::dgfet_files {

// "(1000(" ",E14.6))": every value as one blank and E14.6.
std::string e14_line(std::span<const double> values);
// The trimmed CBR output directory followed by the name.
std::string in_directory(const std::string& name);

} // namespace sq3::dgfet_files
