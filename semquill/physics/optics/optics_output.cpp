/*
 * Writes the optics results as text files. fileName builds a path, and each writer opens its
 * stream through open, streams its lines and ends in close. A failed open returns before anything
 * is written; a failed write or close is caught once at the end, where a partly written regular
 * file is dropped. Failures are reported through the driver output and not returned, so a caller
 * cannot tell from the call whether the file exists.
 */
#include "physics/optics/optics_output.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace OpticsOutput {

namespace {

// Opens file for writing, or reports it under writer and returns false.
bool open(std::ofstream& stream, const std::string& file, const char* writer) {
    stream.open(file, std::ios::out | std::ios::trunc);
    if (stream) return true;
    out::text(std::string("\n") + writer + ": Could not open file '" + file + "'");
    out::unwrittenFile(file);
    return false;
}

// Closes the stream; a write or close failure is reported like an open failure and a partly written
// regular file removed.
void close(std::ofstream& stream, const std::string& file, const char* writer) {
    stream.close();
    // Stream error bits stick, and buffered text may be flushed only by the close, so this one
    // test covers earlier failed writes too.
    if (stream) return;
    out::text(std::string("\n") + writer + ": Could not write file '" + file + "'");
    out::unwrittenFile(file);
    // Only a regular file is ours to remove: a device or a link target is left as it is.
    std::error_code ignored;
    // symlink_status looks at the link itself, not at its target. With the error code passed in, a
    // failed query or removal does not throw.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ignored)))
        std::filesystem::remove(file, ignored);
}

} // namespace

std::string fileName(const std::string& folder, const std::string& kind, const std::string& name,
                     const std::string& part, const std::string& extension) {
    // Only the labels are made safe; folder and kind go in as given, so folder has to carry its
    // own trailing separator.
    const std::string safeName = labelInFileName(name);
    if (part.empty())
        return formatString("%s%s_%s.%s", folder.c_str(), kind.c_str(), safeName.c_str(), extension.c_str());
    return formatString("%s%s_%s_%s.%s", folder.c_str(), kind.c_str(), safeName.c_str(),
                        labelInFileName(part).c_str(), extension.c_str());
}

void outputHistogram(const std::string& file, double dE, const Array<double>& h, double factor) {
    static const char* const WRITER = "OpticsOutput::outputHistogram()";
    std::ofstream stream;
    if (!open(stream, file, WRITER)) return;
    // An array without data leaves an empty file.
    if (h.hasData())
        for (int i = h.lower(1); i <= h.upper(1); ++i)
            stream << i * dE / Units::eV << "\t" << factor * h(i) << std::endl;
    close(stream, file, WRITER);
}

void outputSpectrum(const std::string& file, const Array<double>& A, const std::string& header) {
    static const char* const WRITER = "OpticsOutput::outputSpectrum()";
    std::ofstream stream;
    if (!open(stream, file, WRITER)) return;
    if (!header.empty()) stream << header << std::endl;
    if (A.hasData())
        for (int j = A.lower(2); j <= A.upper(2); ++j)
            for (int i = A.lower(1); i <= A.upper(1); ++i) {
                // Not-a-number fails the comparison and is written as it is, not as 0.
                const double v = std::fabs(A(i, j)) < 1e-10 ? 0.0 : A(i, j);
                stream << v;
                if (i < A.upper(1))
                    stream << "\t";
                else
                    stream << std::endl;
            }
    close(stream, file, WRITER);
}

void outputTable(const std::string& file, const char* writer,
                 const std::function<void(std::ostream&)>& body) {
    std::ofstream stream;
    if (!open(stream, file, writer)) return;
    // body need not check the stream, since close sees the error bits it leaves.
    body(stream);
    close(stream, file, writer);
}

} // namespace OpticsOutput

} // namespace semquill
