// The device laid onto the cells of the grid: per cell the region that covers it, its material and alloy
// composition, its donor, acceptor and fixed-charge densities, its generation rate and its contact. Every
// table has the shape of Global::cellRange (0..nPoints[d]); the cells inside the device (1..cellLimit[d]-1)
// are computed, the layer at index 0 is then filled from the upper end of each direction. Index tables hold
// -1 for none; densities are internal units.
#pragma once

#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class Global;
class GridIn;
class ImpuritiesIn;
class StructureIn;

class Structure {
  public:
    explicit Structure(Global* global);
    ~Structure() noexcept(false);
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;

    // Allocates the tables, lays the regions onto the cells in list order and fills the boundary layers. The
    // grid's section names the lines nearest a point that no region gives a material.
    void initialize(const StructureIn& section, const ImpuritiesIn& impurities, const GridIn& grid);
    // Writes the structure files that are due into the current output folder: "generation" always, the
    // index fields and the densities when their output group was given.
    void output(const Grid& grid);

    Global* global;
    OutputOptions outputRegion;
    OutputOptions outputMaterial;
    OutputOptions outputAlloy;
    OutputOptions outputContact;
    OutputOptions outputImpurities;
    Array<int> regionIndex;
    Array<int> materialIndex;
    Array<double> alloy;
    Array<double> donors;
    Array<double> acceptors;
    Array<double> fixedCharge;
    Array<double> generation;
    Array<int> contactIndex;
    // Per cell the last region in list order that covers it and has doping profiles (-1: none), and per
    // region where the input gives those profiles (the item of a constant profile, the group of the others;
    // empty for a region without doping): the place that the messages of the solves which the densities
    // drive name. Kept from the set-up, after which the input no longer knows its lines.
    Array<int> dopingRegionIndex;
    std::vector<std::string> regionDopingLocation;

  private:
    void build(const StructureIn& section, const ImpuritiesIn& impurities, const GridIn& grid);
};

} // namespace semquill
