// Where and how the files of a run are written: the output root folder below which every file goes, the
// folder of the current bias step (made when its first file is written), the plot format per dimension,
// the silent switch of the writers and the output sections (lines, planes, boxes) plotted for every field.
// OutputOptions is a solver's copy of one output group of the input.
#pragma once

#include <string>
#include <vector>

namespace semquill {

class OutputIn;
class OutputOptionsIn;

struct OutputSection {
    std::string name;
    // A line: the two fixed coordinates in cyclic order after its direction; a plane: its coordinate, 0.
    double firstPosition = 0, secondPosition = 0;
    int direction = 0; // the line's direction or the plane's normal; 0 for a box
    int dimension = 0; // 1 line, 2 plane, 3 box
    double crop[6] = {0, 0, 0, 0, 0, 0};
    bool cropOn[3] = {false, false, false};
};

class OutputSettings {
  public:
    // Fills the settings from the prepared "output" section and the folder of the input file.
    void setup(const OutputIn& section, const std::string& inputFolder);
    // The current step's folder with a trailing separator, made at the first call of the step.
    std::string createPath();
    // A new bias step writes into root/subFolder (the root itself for an empty name).
    void setSweepFolder(const std::string& subFolder);

    int format1D = 0;
    int format2D = 2;
    int format3D = 2;
    std::string inputFolder;
    std::string rootFolder;
    std::string sweepFolder;
    bool folderCreated = false;
    std::string currentFolder;
    bool silent = true;
    std::vector<OutputSection> sections;
};

struct OutputOptions {
    // Copies the group: enabled when it was given.
    void assign(const OutputOptionsIn& group);

    bool enabled = false;
    bool boxes = false;
    bool averaged = false;
    bool all_k_points = false;
    bool amplitudes = false;
    bool probabilities = false;
    int max_num = -1;
    bool crystal_system = false;
    bool simulation_system = false;
};

} // namespace semquill
