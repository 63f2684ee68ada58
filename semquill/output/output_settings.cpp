/*
 * Flattens the parsed output section into one list of lines, planes and boxes, and supplies the
 * folder that a step's files go into. setup has to come first, since createPath builds on
 * rootFolder. setSweepFolder only marks the cached folder as stale; the next createPath makes the
 * new one, so a step that never asks for a path creates no folder.
 */
#include "output/output_settings.hpp"

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "input/output_in.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

namespace {

// The range of direction d lands in crop[2d] and crop[2d + 1], so y fills entries 2 and 3. The
// numbers are copied even where no range was given; cropOn tells whether they count.
void copyCrop(OutputSection& s, const SectionIn& in) {
    const std::array<double, 2>* ranges[3] = {&in.range_x, &in.range_y, &in.range_z};
    const int given[3] = {in.rangeXGiven, in.rangeYGiven, in.rangeZGiven};
    for (int d = 0; d < 3; ++d) {
        s.crop[2 * d] = (*ranges[d])[0];
        s.crop[2 * d + 1] = (*ranges[d])[1];
        s.cropOn[d] = given[d] > 0;
    }
}

} // namespace

void OutputSettings::setup(const OutputIn& section, const std::string& folder) {
    const Path input(folder);
    inputFolder = input.str();
    rootFolder = Path(input, section.directory).normalized();
    format2D = section.format2D;
    format3D = section.format3D;
    silent = section.silent;
    // Clearing first lets a repeated setup replace the sections instead of doubling them.
    sections.clear();
    for (const auto& in : section.sections1D) {
        OutputSection s;
        s.name = in->getName();
        s.dimension = 1;
        s.direction = in->direction;
        s.firstPosition = in->firstCoordinate;
        s.secondPosition = in->secondCoordinate;
        copyCrop(s, *in);
        sections.push_back(s);
    }
    for (const auto& in : section.sections2D) {
        OutputSection s;
        s.name = in->getName();
        s.dimension = 2;
        s.direction = in->normal;
        s.firstPosition = in->fixedCoordinate;
        copyCrop(s, *in);
        sections.push_back(s);
    }
    for (const auto& in : section.sections) {
        OutputSection s;
        s.name = in->getName();
        s.dimension = 3;
        copyCrop(s, *in);
        sections.push_back(s);
    }
}

void OutputSettings::setSweepFolder(const std::string& subFolder) {
    sweepFolder = subFolder;
    // currentFolder still holds the previous step's path until createPath runs again.
    folderCreated = false;
}

std::string OutputSettings::createPath() {
    if (folderCreated) return currentFolder;
    const Path folder(Path(rootFolder), sweepFolder);
    // A file of the folder's name is never replaced: the run stops before it writes.
    if (folder.fileType() == 1)
        fatalError("ERROR: Could not create path '" + folder.str() + "': a file of that name is in the way.");
    std::string reason;
    if (folder.fileType() == 0) folder.create(&reason);
    // The type is asked again instead of relying on create's result, so a folder that already
    // existed passes and a failed creation stops the run with the system's reason, if there is
    // one.
    if (folder.fileType() != 2)
        fatalError("ERROR: Could not create path '" + folder.str() + "'." +
                   (reason.empty() ? std::string() : " The system says: " + reason + "."));
    currentFolder = folder.str();
    folderCreated = true;
    return currentFolder;
}

void OutputOptions::assign(const OutputOptionsIn& group) {
    enabled = group.enabled();
    boxes = group.boxes;
    averaged = group.averaged;
    all_k_points = group.all_k_points;
    amplitudes = group.amplitudes;
    probabilities = group.probabilities;
    max_num = group.max_num;
    crystal_system = group.crystal_system;
    simulation_system = group.simulation_system;
}

} // namespace semquill
