// The section "grid": per axis a list of grid lines (a position and the spacing wanted there, nm) and the
// periodic flags. The section sorts and checks the lines; the grid set-up makes the points from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input/group.hpp"

namespace semquill {

class GridLineIn : public Group {
  public:
    GridLineIn();

    double pos = 0;
    double spacing = 0;
};

class GridLinesIn : public Group {
  public:
    explicit GridLinesIn(std::string axis);

    std::vector<std::unique_ptr<GridLineIn>> lines;
    // Filled by doPrepare, sorted by position.
    std::vector<double> positions;
    std::vector<double> spacings;

  protected:
    void doPrepare() override;

  private:
    std::string axis_;
};

class PeriodicIn : public Group {
  public:
    PeriodicIn();

    bool x = false, y = false, z = false;
};

class GridIn : public Group {
  public:
    GridIn();
    void print() const;

    GridLinesIn xgrid{"x"};
    GridLinesIn ygrid{"y"};
    GridLinesIn zgrid{"z"};
    PeriodicIn periodic;

  protected:
    void doPrepare() override;
};

} // namespace semquill
