// The text files of the optics: spectra over photon energy (one "energy<TAB>value" line per energy index)
// and tables of values per state. A file is named folder + kind + "_" + name [+ "_" + part] + "." +
// extension, the name and part being labels of the input made safe for a file name. A file that cannot be
// opened or written is reported and skipped (a partly written one is removed); the run goes on. Numbers are
// written in the stream's default format, six significant digits.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "numerics/array.hpp"

namespace semquill {

namespace OpticsOutput {

std::string fileName(const std::string& folder, const std::string& kind, const std::string& name,
                     const std::string& part, const std::string& extension);
// Lines "i dE / eV <TAB> factor h(i)" for every index of h.
void outputHistogram(const std::string& file, double dE, const Array<double>& h, double factor);
// The header line (unless empty), then one line per row j of A: A(i, j) over its columns i, tab-separated,
// values below 1e-10 in magnitude written as 0.
void outputSpectrum(const std::string& file, const Array<double>& A, const std::string& header);
// The lines body writes, into file; failures reported under the name of writer.
void outputTable(const std::string& file, const char* writer, const std::function<void(std::ostream&)>& body);

} // namespace OpticsOutput

} // namespace semquill
