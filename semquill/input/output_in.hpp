// The section "output": the output folder, the file formats of 2D and 3D field output (0 Origin,
// 1 AvsAscii, 2 AvsBinary), the silent switch, and named sections (cuts) of the domain: lines ("section1D"),
// planes ("section2D") and boxes ("section"). Coordinates and ranges are in nm.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "driver/file_names.hpp"
#include "input/group.hpp"

namespace semquill {

class SectionIn : public NamedGroup {
  public:
    SectionIn();

    double x = 0, y = 0, z = 0;
    int xGiven = 0, yGiven = 0, zGiven = 0;
    std::array<double, 2> range_x{0, 0}, range_y{0, 0}, range_z{0, 0};
    int rangeXGiven = 0, rangeYGiven = 0, rangeZGiven = 0;

  protected:
    // Puts every given range in ascending order.
    void doPrepare() override;
};

// A line: it runs along direction (0 x, 1 y, 2 z); c1 and c2 are the fixed coordinates of the axes
// (direction + 1) mod 3 and (direction + 2) mod 3.
class Section1DIn : public SectionIn {
  public:
    double firstCoordinate = 0;
    double secondCoordinate = 0;
    int direction = 0;

  protected:
    void doPrepare() override;
};

// A plane normal to the axis normal at the fixed coordinate.
class Section2DIn : public SectionIn {
  public:
    double fixedCoordinate = 0;
    int normal = 0;

  protected:
    void doPrepare() override;
};

class OutputIn : public Group {
  public:
    OutputIn();

    std::string directory;
    Path folder; // directory as a folder path, set by doPrepare
    int format2D = 2;
    int format3D = 2;
    bool silent = true;
    std::vector<std::unique_ptr<SectionIn>> sections;
    std::vector<std::unique_ptr<Section1DIn>> sections1D;
    std::vector<std::unique_ptr<Section2DIn>> sections2D;

  protected:
    void doPrepare() override;
};

} // namespace semquill
