// Classical carrier statistics of the device: from the electrostatic potential and the two quasi-Fermi
// levels, the electron and hole densities of every band and valley (Fermi-Dirac integral of order 1/2), the
// ionized donors and acceptors (occupation of their levels), the fixed charges, and the derivative of the
// net charge with respect to the potential that the Newton solver of the Poisson equation needs. Also the
// intrinsic density of every cell and the local charge at one point, whose zero is charge neutrality.
//
// Everything is box-integrated: a quantity belongs to a grid point and collects the 2^nDim cells around it,
// each with its gridVol share. The cells of a point that count are those inside the device (gridVol not 0)
// that belong to no fixed-potential or ohmic contact. The four density arrays hold integrals over the
// point's box (numbers of carriers); times invBoxVol they are densities. Energies eV, potential V, densities
// nm^-3, volumes nm^nDim.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "numerics/array.hpp"
#include "output/output_settings.hpp"
#include "physics/bisection.hpp"
#include "physics/grid_direction.hpp"
#include "physics/numbered_scope.hpp"

namespace semquill {

class BandEdges;
class ClassicalIn;
class Contacts;
class Global;
class ImpuritiesIn;
class QuantumRegion;
class Structure;

using QuantumRegionList = std::vector<std::unique_ptr<QuantumRegion>>;

class ClassicalDensity : public BisectionFunction {
  public:
    ClassicalDensity(Global* global, Contacts* contacts, BandEdges* bandEdges,
                     const QuantumRegionList* quantumRegions);
    ~ClassicalDensity() noexcept(false) override;
    ClassicalDensity(const ClassicalDensity&) = delete;
    ClassicalDensity& operator=(const ClassicalDensity&) = delete;

    // Output options, the per-point arrays and the dopant tables. polarizationCharge is the strain part's
    // polarization charge per point (null or empty when it holds none); it is viewed, as are the
    // structure's dopant and fixed-charge tables, which must outlive this object.
    void setup(const ClassicalIn& section, const ImpuritiesIn& impurities, Structure& structure,
               Array<double>* polarizationCharge);
    // deviceVolume: per point the gridVol of the cells that count.
    void calcDeviceVolume();
    // quantumBands: per point the bits of the bands whose density an active quantum region supplies.
    void markQuantumRegions();

    // With a result array that has storage: the right-hand side of the Poisson equation, the net charge of
    // every point's box times e/eps0. With an empty one: the four density arrays instead. The quantum switch
    // leaves out the bands that quantum regions supply at a point; the valley switch gives every valley its
    // own edge (clear: the first valley's edge with the valley count as weight).
    // With keepDensities, a right-hand side on gathered terms keeps the walk's densities: computeDensities
    // at bit-identical arguments, switches and temperature takes them instead of walking again, until the
    // terms are gathered again or released or another charge is computed.
    void computeCharge(const Array<double>& phi, const Array<double>& electronFermi,
                       const Array<double>& holeFermi, Array<double>& result, bool quantum, bool valleys,
                       bool keepDensities = false);
    // computeCharge into the four density arrays.
    void computeDensities(const Array<double>& phi, const Array<double>& electronFermi,
                          const Array<double>& holeFermi, bool quantum, bool valleys);
    // The derivative of computeCharge's right-hand side with respect to the potential (every term <= 0).
    void computeChargeDerivative(const Array<double>& phi, const Array<double>& electronFermi,
                                 const Array<double>& holeFermi, Array<double>& result, bool quantum,
                                 bool valleys);

    // Stops at the temperature's item where a term of computeCharge or computeChargeDerivative at these
    // arguments is not finite because kT is too small for the numbers the program computes with: a band's
    // Fermi argument beyond the largest at which its Fermi integral is finite (so that its density is an
    // infinity, or not a number where the band's vanishing density of states multiplies it), a kT of 0, or a
    // derivative factor e^2 / (eps0 kT) beyond the largest double. The stop names the first such term and
    // the lowest temperature at which all of them are finite at these arguments. Returns where every term
    // is finite or where those that are not stay so at 1 K (energies out of range, not the temperature).
    void refuseTemperatureOfNonFiniteTerms(const Array<double>& phi, const Array<double>& electronFermi,
                                           const Array<double>& holeFermi, bool quantum, bool valleys) const;

    // Gathers, for the given switches, the terms of every point that do not depend on the potential or
    // the Fermi levels (the counted cells' volumes, dopant densities, band edges and weights, the fixed
    // charge): computeCharge and computeChargeDerivative with the same switches then walk these lists
    // instead of the cells, with the same operations in the same order. The band edges, dopants and
    // fixed charges must stay as they are until releaseTerms, after which the cells are walked again.
    void freezeTerms(bool quantum, bool valleys);
    void releaseTerms();
    // True while terms gathered for these switches are in place.
    bool termsFrozenFor(bool quantum, bool valleys) const { return frozenFor(quantum, valleys); }

    // The densities of the quantum solvers of the active regions, added to the two targets (with targets
    // given, electrons with factor -weight and holes with +weight so one array can collect charge) or,
    // when either target is empty, to electronDensity and holeDensity.
    void calcQuantumDensities(const Array<double>& electronFermi, const Array<double>& holeFermi,
                              Array<double>& electronTarget, Array<double>& holeTarget, bool densityMode,
                              double weight);
    void updateQuantumDensities(const Array<double>& electronFermi, const Array<double>& holeFermi);
    void quantumDensitiesInto(const Array<double>& electronFermi, const Array<double>& holeFermi,
                              Array<double>& electronTarget, Array<double>& holeTarget);
    void addQuantumDerivatives(const Array<double>& phi, const Array<double>& electronFermi,
                               const Array<double>& holeFermi, Array<double>& result);

    // The density fields that are due and, with either of them, "total_charges.dat", into the current
    // output folder. A "total_charges.dat" that cannot be written stops naming the file.
    void output(const Grid& grid);

    // The residual of the intrinsic level for the cell the index's first three components name.
    double value(double x, const Array<int>& index) override;
    // True for cells outside the device.
    bool skip(const Array<int>& index) override;
    // p - n of cell (i, j, k) at the Fermi level x (eV), every band and valley with its own edge; stores
    // sqrt(n p) into intrinsicDensity.
    double intrinsicResidual(double x, int i, int j, int k);
    // intrinsicDensity of every cell, solved from mid-gap; border cells of periodic directions wrapped.
    void computeIntrinsicDensity();
    // "density_intrinsic" when its output group was given.
    void outputIntrinsic(const Grid& grid);
    // Net charge per volume (e nm^-3) at point (i, j, k) for potential phi and the two levels: the band
    // edges averaged over the box first, every cell counted (contact cells too), the first valley for all.
    double chargeAtPoint(double phi, double electronFermi, double holeFermi, int i, int j, int k) const;
    // The terms of chargeAtPoint that do not depend on the potential and the levels, for a search that
    // asks one point at many potentials: its box's inverse volume, fixed charge, mean band edges, dopant
    // numbers and band weights.
    struct BoxTerms {
        double inverseVolume = 0, fixed = 0, conductionEdge = 0, valenceEdge = 0;
        std::vector<double> donors, acceptors, bandEdges, bandWeights;
    };
    void boxTerms(BoxTerms& box, int i, int j, int k) const;
    // chargeAtPoint from the terms boxTerms gathered, with the same value bit for bit.
    double chargeAtPoint(double phi, double electronFermi, double holeFermi, const BoxTerms& box) const;
    // refuseTemperatureOfNonFiniteTerms for the terms of chargeAtPoint at point (i, j, k).
    void refuseTemperatureAtPoint(double phi, double electronFermi, double holeFermi, const BoxTerms& box,
                                  int i, int j, int k) const;

    // While a FixedLevels lives, the quasi-Fermi level arrays that computeCharge, computeDensities and
    // computeChargeDerivative are given keep their values: the densities kept with a right-hand side copy
    // and compare a level array only once per scope and array, the potential at every call. The Poisson
    // solve of the current-Poisson loop and the densities after it, which change the potential only, open
    // one.
    class FixedLevels : NumberedScope {
      public:
        explicit FixedLevels(ClassicalDensity& density) : NumberedScope(density.levelsScope_) {}
    };

    Global* global;
    Contacts* deviceContacts;
    BandEdges* bandEdges;
    const QuantumRegionList* quantumRegions;
    OutputOptions carrierOutput;
    OutputOptions dopantOutput;
    OutputOptions intrinsicOutput;
    int nDonorTypes = 0;
    int nAcceptorTypes = 0;
    Array<double> donorDensity;
    Array<double> acceptorDensity;
    Array<double> donorDegeneracy;
    Array<double> acceptorDegeneracy;
    Array<double> donorEnergy;
    Array<double> acceptorEnergy;
    Array<double> fixedCharge;
    Array<double> polarizationCharge;
    Array<int> quantumBands;
    Array<double> deviceVolume;
    Array<double> electronDensity;
    Array<double> holeDensity;
    Array<double> ionizedDonors;
    Array<double> ionizedAcceptors;
    Array<double> intrinsicDensity;

  private:
    // The potential-independent terms of every point, in the order of forPoints and, within a point, in
    // the order forCellTerms visits them. Terms of one point with the same kind, dopant type or carrier and
    // edge (bit for bit) have the same argument at any potential and Fermi levels, so they share one value
    // of their function: the bands' shared values come first in the value array, the dopants' after them.
    enum class TermKind { donor, acceptor, band };
    struct SharedValue {
        TermKind kind;
        int index;   // dopant type, or carrier (0 electrons) of a band
        double edge; // band edge without the potential energy
    };
    struct FrozenTerms {
        bool ready = false, quantum = false, valleys = false;
        std::vector<double> fixed; // per point: the polarization part and every cell's fixed charge
        // The terms of one of the charge's four sums, point after point in the walk's order, in parallel
        // lists: factors a (a dopant's density, a band's weight in density) and b (the dopant's cell
        // volume; empty in the band sums) and the index of the term's shared value. The derivative's one
        // sum has each term's coefficient (density times volume, or the weight) in a. In the sums without
        // b the terms of a point with one shared value are one, with the sum of their coefficients. runs:
        // the points in order as runs of {terms per point, points}; within a run the lists stand by
        // position, the first term of every point of the run, then the second of every point, and so on.
        struct Sum {
            std::vector<double> a, b;
            std::vector<int> value;
            std::vector<std::array<int, 2>> runs;
        };
        Sum donors, acceptors, electrons, holes, slopes;
        // The shared values of the bands and of the dopants, point after point; point k owns bands
        // firstBand[k] to firstBand[k + 1] - 1, likewise for the dopants, whose levels' energies and
        // degeneracies stand beside them.
        std::vector<SharedValue> bands, dopants;
        std::vector<int> firstBand, firstDopant;
        std::vector<double> dopantEnergy, dopantDegeneracy;
        // The same as flat lists: per band value its edge, point and carrier (1 electrons), per dopant value
        // its edge, point and kind (1 donor).
        std::vector<double> bandEdge, dopantEdge;
        std::vector<int> bandPoint, bandElectron, dopantPoint, dopantDonor;
        // One evaluation's arguments of the shared values, the charge's function values and the
        // derivative's, and the exponentials of the bands' arguments where the Fermi integrals' series or
        // Boltzmann form takes them. keptArguments: the arguments and exponentials are those of the kept
        // residual.
        std::vector<double> bandArgument, dopantArgument, value, slope, bandExp;
        // The dopants' exponentials of one evaluation: exp(u) for the charge, exp(h) and exp(-h) for the
        // derivative; and their arguments.
        std::vector<double> dopantExp, dopantExpMinus, dopantExpArgument;
        bool keptArguments = false;
        // The sums of every point before they are combined.
        std::vector<double> sums;
        // Storage for putting the lists by position.
        std::vector<double> scratch;
        std::vector<int> scratchIndex;
    };
    FrozenTerms frozen;
    // The arguments of every shared value at the given potential and Fermi levels (the band edge's eta,
    // the dopant level's u), computed as the cell walk computes them.
    void gatheredArguments(const Array<double>& phi, const Array<double>& electronFermi,
                           const Array<double>& holeFermi);
    // The four sums of every point from the shared values in values, each sum's terms in the walk's order:
    // sink(k, n, p, ND, NA, fixed) for the points k = 0, 1, ... in the order of forPoints.
    template <class Sink> void gatheredSums(const double* values, Sink&& sink);
    // The four density arrays from the charge's values of the gathered terms.
    void gatheredDensities();
    // The residual walk kept with keepDensities: its potential and Fermi levels; its function values stay
    // in frozen.value, from which computeDensities takes the densities at the same arguments.
    struct KeptDensities {
        bool valid = false, quantum = false, valleys = false;
        double temperature = 0;
        Array<double> phi, EFn, EFp;
        // The level arrays the copies were taken from, and the FixedLevels scope they were taken in.
        const Array<double>*electronSource = nullptr, *holeSource = nullptr;
        std::uint64_t scope = 0;
    };
    KeptDensities kept;
    // The number of the FixedLevels scope that lives (0: none).
    std::uint64_t levelsScope_ = 0;
    // True when the kept copies of the levels were taken from these arrays in the scope that lives, so
    // that they hold the arrays' values.
    bool keptLevelsOf(const Array<double>& electronFermi, const Array<double>& holeFermi) const {
        return levelsScope_ != 0 && kept.scope == levelsScope_ && kept.electronSource == &electronFermi &&
               kept.holeSource == &holeFermi;
    }
    // True when the kept walk was at these switches, this temperature and bit-identical arguments.
    bool keptAt(const Array<double>& phi, const Array<double>& electronFermi, const Array<double>& holeFermi,
                bool quantum, bool valleys) const;
    bool frozenFor(bool quantum, bool valleys) const {
        return frozen.ready && frozen.quantum == quantum && frozen.valleys == valleys;
    }

    // True for a cell of a point that takes part in the densities.
    bool counts(int x, int y, int z) const;
    // Walks the counted cells around point (x, y, z), every energy shifted by the potential energy U:
    // donor(t, N, V, ec) and acceptor(t, N, V, ev) for each dopant type present in the cell (density N,
    // cell volume V, band edges ec and ev), band(carrier, weight, E) for each band and valley the point's
    // claimed quantum bands leave to the classical part (E the valley edge), and cell(V, cx, cy, cz) last.
    template <class Donor, class Acceptor, class Band, class Cell>
    void forCellTerms(int x, int y, int z, double U, int claimed, bool valleys, Donor&& donor,
                      Acceptor&& acceptor, Band&& band, Cell&& cell) const;
    // forCellTerms at the potential and levels of point (x, y, z) with every term's reduced energy:
    // donor(u, degeneracy, N, V), acceptor(u, degeneracy, N, V), band(carrier, eta, weight), cell as there.
    template <class Donor, class Acceptor, class Band, class Cell>
    void forReducedTerms(int x, int y, int z, const Array<double>& phi, const Array<double>& electronFermi,
                         const Array<double>& holeFermi, bool quantum, bool valleys, Donor&& donor,
                         Acceptor&& acceptor, Band&& band, Cell&& cell) const;
    // Writes "total_charges.dat" into folder.
    void writeTotalCharges(const std::string& folder) const;
};

// Ionized fraction of a level with degeneracy g at reduced energy u: 1 / (1 + g exp(u)), 1 for u <= -37.
double ionizedFraction(double u, double g);
// Its derivative with respect to -u: g exp(u) / (1 + g exp(u))^2, without overflow.
double ionizedFractionSlope(double u, double g);

} // namespace semquill
