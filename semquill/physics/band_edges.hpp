// The conduction and valence bands the "classical" section asks for, each a Band with its valleys, and per
// cell their band edges (eV, without the electrostatic energy), effective densities of states and inverse
// effective masses; BandEdges adds the lowest conduction and highest valence edge of every cell.
//
// Per-cell arrays have the shape of Global::cellRange; the cells inside the device are computed and the
// boundary layer of periodic directions is filled from the last cell.
#pragma once

#include <memory>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class BandIn;
class ClassicalIn;
class Database;
class Global;
class Structure;
class Subgrid;

// What the band-edge files need of the contacts: the bias of the contact a cell belongs to when that contact
// pins the band edge there (every kind but "fermi"); null for a cell in no contact or a "fermi" contact.
class ContactCells {
  public:
    virtual ~ContactCells() noexcept(false) = default;
    virtual const double* pinnedBias(int x, int y, int z) const = 0;
};

class Band {
  public:
    Band(Global* global, const BandIn& group);
    ~Band() noexcept(false);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    // Edges, densities of states and inverse masses of every cell from its material and alloy.
    void setup(const Database& database, const Structure& structure);
    // Writes "bandedge_<name>" with one component per valley: averaged over the box of every point, or
    // with "averaged" off as the cell values on both sides of every line (a step profile).
    void output(const Array<double>& potential, const ContactCells& contacts, const Grid& grid,
                const OutputOptions& options);

    Global* global;
    int carrier = 0;
    int type = 0;
    int degeneracy = 0;
    int nValleys = 0;
    std::vector<std::array<double, 3>> valleyDirection;
    std::vector<std::array<std::array<double, 3>, 3>> valleyAxes;
    Array<double> edge;
    Array<double> densityOfStates;
    Array<double> inverseMass;
};

class BandEdges {
  public:
    explicit BandEdges(Global* global);
    ~BandEdges() noexcept(false);
    BandEdges(const BandEdges&) = delete;
    BandEdges& operator=(const BandEdges&) = delete;

    // One band per given group, in the order Gamma, X, Delta, L, HH, LH, SO, each set up.
    void setup(const ClassicalIn& section, const Database& database, const Structure& structure);
    // Shifts the edges by the strain of each cell (crystal coordinates): electron valleys by their
    // deformation potentials, the heavy-hole, light-hole and split-off bands by the given per-cell shifts.
    void applyStrain(const Array<Matrix3>& strainTensor, const Array<double>& heavyHoleShift,
                     const Array<double>& lightHoleShift, const Array<double>& splitOffShift,
                     const Database& database, const Structure& structure);
    // Lowest conduction and highest valence edge of every cell.
    void compute();
    void releaseBandArrays();
    // Conduction and valence edges minus e phi averaged over the box of every point of a subgrid; the
    // results are indexed by the subgrid's local point indices (from 1) in simulation-direction order.
    // With splitOff the split-off edge the same way.
    void averageOnSubgrid(const Subgrid& subgrid, const Array<double>& potential, Array<double>& conduction,
                          Array<double>& valence, Array<double>* splitOff = nullptr) const;
    // The band-edge files of every band, when "output_bandedges" was given.
    void output(const Array<double>& potential, const ContactCells& contacts, const Grid& grid);

    Global* global;
    OutputOptions outputBandEdges;
    std::vector<std::unique_ptr<Band>> bands;
    Band* gammaBand = nullptr;
    Array<double> conductionEdge;
    Array<double> valenceEdge;
    // The split-off edge of every cell, with its strain shift, whether the section asks for the band or not:
    // a quantum region that solves the split-off band takes it for its valence-band maximum where it lies
    // higher (a negative spin-orbit splitting).
    Array<double> splitOffEdge;
};

} // namespace semquill
