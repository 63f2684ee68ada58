// The resume files of a bias step: the electrostatic potential, both quasi-Fermi levels and the
// exchange-correlation potential of every quantum solver that has one, as binary array files in the step's
// output folder (made when it does not exist yet). A run in resume mode reads them back instead of solving
// the step again.
#pragma once

#include <string>
#include <vector>

#include "numerics/array.hpp"

namespace semquill {

class OutputSettings;

// The exchange-correlation potential of one quantum solver, written to "raw_xcpot_<solver>.dat".
struct ExchangeCorrelationFile {
    std::string solverName;
    Array<double>* potential = nullptr;
};

// Writes "raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat" in this order, then one file for every
// solver whose exchange-correlation array holds data. Existing files are overwritten.
void writeResumeFiles(OutputSettings& output, const Array<double>& potential,
                      const Array<double>& electronFermi, const Array<double>& holeFermi,
                      const std::vector<ExchangeCorrelationFile>& solvers);

// Reads the three main files in order into potential, electronFermi and holeFermi; at the first that does not
// exist it returns false, keeping what was read before. Then the exchange-correlation files that exist (the
// others are skipped). Returns true when the three main files were read.
bool readResumeFiles(OutputSettings& output, Array<double>& potential, Array<double>& electronFermi,
                     Array<double>& holeFermi, const std::vector<ExchangeCorrelationFile>& solvers);

} // namespace semquill
