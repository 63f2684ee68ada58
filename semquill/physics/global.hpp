// The run-wide description of the simulated device that every solver reads.
//
// Grid numbering: directions 1, 2, 3 (x, y, z), of which the first nDim are in use; an unused direction has
// one line and one point. Points of direction d are 1..nPoints[d]; 0 and nPoints[d]+1 are ghost points that
// exist only in the coordinate table simGrid. Cell c lies between points c and c+1, cells are 0..nPoints[d].
// Material data belong to cells, fields to points. Box b (1..2^nDim) of a point is the cell at the point's
// indices plus the offsets of column b of centerNeighbors (0 or -1; bit d-1 of b-1 clear gives -1). Lengths
// are nm; a box volume is a length in 1D, an area in 2D.
#pragma once

#include <array>
#include <string>

#include "numerics/array.hpp"
#include "numerics/array_definition.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class Database;
class ExecuteIn;
class GlobalIn;
class MaterialDb;

// Lattice data of the substrate. Without a substrate in the input every entry is 0 and present is false;
// a reader that needs it calls require().
struct SubstrateLattice {
    double latticeConstants[3] = {0, 0, 0};
    double reciprocal[3][3] = {};     // row i = b_i in simulation coordinates
    double inPlaneReciprocal[4] = {}; // (b1.y, b1.z, b2.y, b2.z) of the planes normal to x
    double opticalDielectric[3][3] = {};
    bool present = false;
    // The substrate's material and alloy content, for messages about its values.
    const MaterialDb* material = nullptr;
    double alloy[3] = {0, 0, 0};

    // Stops with a message asking for a substrate when none was given; where names the reader.
    void require(const char* where) const;
};

struct SolverSwitches {
    bool strain = false;
    bool poisson = false;
    bool currentPoisson = false;
    bool quantum = false;
    bool outerIteration = false;
    bool optics = false;
    bool strainWithoutOuterLoop = false;
    int outerIterations = 0;
    double outerResidual = 0;
    bool outerSubspace = true;
    double outerResidualFactor = 0;
    bool outerOutputLog = false;
    int currentIterations = 0;
    double currentResidualElectrons = 0;
    double currentResidualHoles = 0;
    double currentAlpha = 0;
    double outerAlpha = 0;
    // Where the input sets the iteration limits of the two loops ("item 'iterations' = 200 of group ...").
    std::string currentIterationsLocation;
    std::string outerIterationsLocation;
    // Where the input sets the relaxation of the current-Poisson loop ("item 'alpha_classical' = 0.1 ...").
    std::string currentAlphaLocation;
};

class Global {
  public:
    Global();
    ~Global() noexcept(false);
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    // Fills every member from the "global" section, the material database and the three grid directions.
    void setup(const GlobalIn& section, const Database& database, const Grid& grid);

    int nDim = 0;
    int nCenterNeighbors = 0;
    double temperature = 0;
    // Where the input gives the temperature ("item 'temperature' = 300 of group 'global' in ..., line n").
    std::string temperatureLocation;
    // Where the input gives the magnetic field's strength (empty without a field), for messages.
    std::string magneticFieldLocation;
    int nLines[3] = {0, 0, 0};
    int nPoints[3] = {0, 0, 0};
    int boundary[3] = {2, 2, 2};
    Array<double> simGrid;
    ArrayDefinition pointRange;
    ArrayDefinition cellRange;
    int gridSize[3] = {0, 0, 0};
    int cellLimit[3] = {0, 0, 0};
    Array<int> centerNeighbors;
    Array<int> cellCorners;
    Array<double> gridVol;
    Array<double> invBoxVol;
    SubstrateLattice substrate;
    int crystal = -1;
    double rotation[3][3] = {};
    int hkl[2][3] = {};
    bool magneticFieldGiven = false;
    double magneticField[3] = {0, 0, 0};
    OutputSettings output;

  private:
    void setupSubstrate(const GlobalIn& section, const Database& database);
};

// Calls body(x, y, z) for every grid point, z outermost.
template <class F> void forPoints(const Global& g, F&& body) {
    for (int z = 1; z <= g.gridSize[2]; ++z)
        for (int y = 1; y <= g.gridSize[1]; ++y)
            for (int x = 1; x <= g.gridSize[0]; ++x)
                body(x, y, z);
}

// Calls body(x, y, z) for every cell inside the device, 1 to cellLimit - 1 in each direction (cellLimit is
// at least 2), z outermost.
template <class F> void forInnerCells(const Global& g, F&& body) {
    for (int z = 1; z <= g.cellLimit[2] - 1; ++z)
        for (int y = 1; y <= g.cellLimit[1] - 1; ++y)
            for (int x = 1; x <= g.cellLimit[0] - 1; ++x)
                body(x, y, z);
}

// Completes the ghost rows 0 and n+1 of the coordinate table in place.
void setSimulationGrid(Array<double>& simGrid, const int boundary[3], int dimension, const int sizes[3]);
// Per cell the share that belongs to each of its corner points: the product of the half widths; the outside
// cells of a non-periodic direction get 0. Allocates gridVol when it has no storage.
void calcGridVol(Array<double>& gridVol, const int boundary[3], int dimension, const int sizes[3],
                 const Array<double>& simGrid);
// 1 / box volume of every point. Allocates invBoxVol when it has no storage.
void calcInvBoxVol(Array<double>& invBoxVol, int dimension, const int sizes[3], const Array<double>& gridVol);
// out[i][k] = sum over j of rotation[j][k] in[i][j]: three vectors turned from crystal into simulation
// coordinates.
double (*rotateVectors(double out[3][3], const double rotation[3][3], const double in[3][3]))[3];
// Reciprocal vectors 2 pi (a_{i+1} x a_{i+2}) / |a1 . (a2 x a3)|.
void reciprocalVectors(double b[3][3], const double a[3][3]);
// Two vectors spanning the lattice of the planes with indices h (spacing D) of the lattice a: candidates
// are tried until two span a cell of the plane's area. Stops naming the indices after a bounded number of
// candidates.
void inPlaneLattice(const double a[3][3], const std::array<int, 3>& h, double D, double u[3], double v[3]);

void setSolverSwitches(SolverSwitches& switches, const ExecuteIn& run, const Global& global);

} // namespace semquill
