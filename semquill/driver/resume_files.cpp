/*
 * Saves and reloads the arrays of a bias step, one binary file per array, in the folder that the
 * output settings give. Writer and reader take their file names from the same table and helper, so
 * the two must change together.
 */
#include "driver/resume_files.hpp"

#include "driver/file_names.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "output/output_settings.hpp"

namespace semquill {

namespace {

std::string fileIn(const std::string& folder, const std::string& name) {
    return nativeFileName(QualifiedName(folder, name).str());
}

// Separators in the label become "_", so a solver named "a/b" gives "raw_xcpot_a_b.dat".
std::string solverFile(const ExchangeCorrelationFile& solver) {
    return formatString("raw_xcpot_%s.dat", labelInFileName(solver.solverName).c_str());
}

// Entry i belongs to arrays[i] in both functions below; reordering one list alone would load a
// quantity into another's array.
const char* const MAIN_FILES[3] = {"raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat"};

} // namespace

void writeResumeFiles(OutputSettings& output, const Array<double>& potential,
                      const Array<double>& electronFermi, const Array<double>& holeFermi,
                      const std::vector<ExchangeCorrelationFile>& solvers) {
    const std::string folder = output.createPath();
    const Array<double>* arrays[3] = {&potential, &electronFermi, &holeFermi};
    for (int i = 0; i < 3; ++i)
        arrays[i]->saveBinary(fileIn(folder, MAIN_FILES[i]).c_str());
    // A null or empty array writes nothing, which the reader tolerates.
    for (const ExchangeCorrelationFile& solver : solvers)
        if (solver.potential && solver.potential->hasData())
            solver.potential->saveBinary(fileIn(folder, solverFile(solver)).c_str());
}

bool readResumeFiles(OutputSettings& output, Array<double>& potential, Array<double>& electronFermi,
                     Array<double>& holeFermi, const std::vector<ExchangeCorrelationFile>& solvers) {
    const std::string folder = output.createPath();
    Array<double>* arrays[3] = {&potential, &electronFermi, &holeFermi};
    for (int i = 0; i < 3; ++i) {
        const QualifiedName name(folder, MAIN_FILES[i]);
        if (name.fileType() == 0) return false;
        arrays[i]->loadBinary(nativeFileName(name.str()).c_str());
    }
    // The vector is const, but its pointers lead to the caller's arrays, which are filled in
    // place; a missing file leaves its array untouched.
    for (const ExchangeCorrelationFile& solver : solvers) {
        const QualifiedName name(folder, solverFile(solver));
        if (solver.potential && name.fileType() != 0)
            solver.potential->loadBinary(nativeFileName(name.str()).c_str());
    }
    return true;
}

} // namespace semquill
