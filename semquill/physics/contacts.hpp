// The electrical contacts of a device: one record per group of the "contacts" section, and per cell the
// contact that owns it and that contact's kind bits. The same object turns the contacts into boundary
// conditions on the grid points and steps them through their bias ranges.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "physics/band_edges.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class ContactIn;
class ContactsIn;
class Global;
class Structure;

// Kind bits of a contact.
enum ContactKind : int {
    FixedPotential = 1,
    Ohmic = 2,
    SchottkyBarrier = 8,
    FixedFermiLevel = 16,
};

class Contact {
  public:
    explicit Contact(const ContactIn& group);

    // step * voltageStep + startBias: the bias every user of a contact's voltage takes.
    double appliedBias() const { return double(step) * voltageStep + startBias; }

    int index = 0;
    std::string name;
    int kind = 0;
    double barrier = 0; // eV
    double startBias = 0;
    double endBias = 0;
    double voltageStep = 0;
    int numSteps = 1;
    int step = 0;
    double electronCurrent = 0;
    double holeCurrent = 0;
    // How far electronCurrent + holeCurrent can be off by the rounding of the levels and products they are
    // taken from: a few units in the last place of each level times the conductance of its face, and of
    // every term.
    double currentRounding = 0;
    double bias = 0; // appliedBias() of the current step, kept for the band-edge files
    // Where the input gives the contact and where the structure's regions name it, for messages after the
    // input is released.
    std::string location;
    std::string namedAt;
    // Whether the contact owns a cell of the grid: one that no region names owns none and acts nowhere.
    bool ownsCells = true;
};

class Contacts : public ContactCells {
  public:
    explicit Contacts(Global* global);
    ~Contacts() noexcept(false) override;
    Contacts(const Contacts&) = delete;
    Contacts& operator=(const Contacts&) = delete;

    // Builds the records in list order and the per-cell kind codes from the structure's contact index.
    void setup(const ContactsIn& section, Structure& structure);

    // Once per run: which points have a fixed potential (poissonFree 0) and fixed quasi-Fermi levels
    // (fermiFree 0). Both masks are allocated over the point range when they have no storage.
    void findDirichletPoints(Array<int>& poissonFree, Array<int>& fermiFree) const;
    // Per point the applied bias that fixes the quasi-Fermi levels; the mean contact bias at free points.
    void setFermiDirichletValues(const Array<int>& fermiFree, Array<double>& fermiValues) const;
    // Fixed potential of the Dirichlet points that touch a Schottky contact or lie inside an ohmic one.
    void setSchottkyDirichletValues(const Array<double>& fermiValues, const Array<double>& conductionEdge,
                                    const Array<int>& poissonFree, Array<double>& potential) const;
    void printVoltages() const;
    // "sweep_%03i..." over the contacts with more than one bias point; empty when the run has one step.
    std::string sweepDirectory() const;
    // Advances the sweep, first contact fastest; true when the whole sweep has been run.
    bool nextBiasStep();

    const double* pinnedBias(int x, int y, int z) const override;

    // Electron and hole current of every contact from the cells next to it: per cell and direction the
    // mobility, the mean corner density (at least minimumDensity) and the quasi-Fermi-level difference
    // across the cell, times face area over spacing, signed by the side on which the contact lies.
    // Densities are box integrals per point, mobilities per cell, quasi-Fermi levels in eV per point.
    void calcContactCurrents(const Array<double>& electrons, const Array<double>& holes,
                             const Array<double>& electronMobility, const Array<double>& holeMobility,
                             const Array<double>& electronFermi, const Array<double>& holeFermi,
                             double minimumDensity, const Grid& grid);
    // The same with the quasi-Fermi levels each contact's currents are taken from, indexed by contact.
    void calcContactCurrents(const Array<double>& electrons, const Array<double>& holes,
                             const Array<double>& electronMobility, const Array<double>& holeMobility,
                             const std::vector<const Array<double>*>& electronFermi,
                             const std::vector<const Array<double>*>& holeFermi, double minimumDensity,
                             const Grid& grid);
    // photoCurrent: the radiative component of the recombination summed over the device when bit 4 of the
    // models is set, else -1.
    void sumPhotoCurrent(int recombinationModels, const Array<double>& recombination);
    // One line per bias step in "iv_characteristics.dat", "iv_electrons.dat" and "iv_holes.dat" of the
    // output root folder; the files are created with their headers at the first call. A file that cannot
    // be created or written stops the program naming it.
    void outputIV();
    // The three files with their headers where they are not open yet, the photo current's column with
    // photoColumn (which outputIV takes from photoCurrent), and no line: for a bias step that has no
    // results to write.
    void openIvFiles(bool photoColumn);

    Global* global;
    int stepCounter = 0;
    std::string outputPath;
    std::ofstream ivFile;
    std::ofstream ivHolesFile;
    std::ofstream ivElectronsFile;
    double photoCurrent = -1;
    std::vector<std::unique_ptr<Contact>> contacts;
    Array<int> contactIndex;
    Array<int> contactKind;

  private:
    // Stops at a contact that owns no cell of the device (while others own some) or every cell of it,
    // naming the contact, and warns of a contact that no region names; notes where the regions name
    // each contact.
    void checkContactCells(const ContactsIn& section);
    // Why a contact owns no cell (or, with everyCell, every cell of the device).
    static std::string ownershipText(const Contact& contact, bool everyCell);
    // What the cells around a grid point make of it.
    struct PointContacts {
        bool potential = false;    // a cell fixes the potential
        bool fermi = false;        // a cell fixes the quasi-Fermi levels
        bool poissonFixed = false; // a Poisson Dirichlet point
        bool fermiFixed = false;   // a Fermi-level Dirichlet point
    };
    PointContacts pointContacts(int x, int y, int z) const;
    // The cells next to the contacts and the contacts around each, as calcContactCurrents walks them;
    // kept with a copy of contactIndex and made again when it differs.
    struct ContactNeighbours;
    struct NeighboursDeleter {
        void operator()(ContactNeighbours* k) const;
    };
    std::unique_ptr<ContactNeighbours, NeighboursDeleter> neighbours_;
    ContactNeighbours& contactNeighbours();
};

} // namespace semquill
