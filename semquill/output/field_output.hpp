// One field over the simulation grid or a quantum subgrid: the grid's coordinates go to the embedded Output,
// the wanted components are attached, the whole field is plotted in the format of its dimension and then
// every output section of the settings (a line, a plane or a box, cropped and named after the section).
// Per-cell fields are written on the cell midpoints, as boxes on the split points of the lines.
#pragma once

#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "output/output.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class FieldOutput {
  public:
    FieldOutput(const std::string& directory, const std::string& fileName, bool silent);
    virtual ~FieldOutput() = default;

    // The title, the value label beside the three axes in nm, and the file formats of settings.
    void describe(const std::string& title, const std::string& valueLabel, const OutputSettings& settings);
    // Coordinates of a per-cell field: the midpoints, and as boxes the split points, with one extra point.
    void setGrid(const Grid& grid);
    // Data coordinates from data, output coordinates from shown, extra points before the data in every
    // direction and after it in the directions below the grid's dimension (one fewer when periodic).
    void setGridCoordinates(const Grid& grid, const Grid& data, const Grid& shown, int extra);
    void appendComponents(const Array<double>& data, int first, int last);
    void appendComponents(const Array<int>& data, int first, int last);
    void appendComponents(const Array<complex8>& data, int first, int last);
    void plotAll(const std::vector<OutputSection>& sections, bool pointValues);
    void write(const Grid& grid, const Array<double>& data, const std::vector<OutputSection>& sections);
    void write(const Grid& grid, const Array<int>& data, const std::vector<OutputSection>& sections);

    Output output;
    std::string directory;
    std::string fileName;
    int dimension = 0;
    int firstComponent = 1, lastComponent = 1;
    double unit = 1;
    int format1D = 0, format2D = 2, format3D = 2;
    bool boxes = false;
};

} // namespace semquill
