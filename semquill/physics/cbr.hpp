// Contact block reduction: ballistic transmission between the leads of an open device, and optionally the
// lead-resolved integrated local density of states (ILDOS), from the eigenstates of the closed device.
//
// One Cbr per "cbr" group works on the quantum region of the group's name. Its leads are the two ends along
// x in 1D, and in 2D/3D quantum regions of one dimension less lying in the first or last grid plane of the
// device. One CbrSolver per device quantum solver builds the Green's function in the contact space spanned
// by the lead modes (G0 from the closed-device states), opens it with the lead self-energies (Dyson
// equation) and accumulates transmission and ILDOS on an energy grid. Energies eV, lengths nm, masses m0.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

class CbrIn;
class Global;
class OutputSettings;
class Quantum;
class QuantumRegion;
class QuantumSolver;
class Lead;

// The complex wave vector (1/nm) of a tight-binding lead of hopping t (eV) and spacing a (nm) at energy E
// above the reference e0: arccos(1 - (E - e0)/(2t))/a, real in [0, pi/a] inside the band, with an imaginary
// part outside.
complex8 leadWaveVector(double E, double e0, double t, double a);

// The retarded self-energy (eV) of that lead for a device boundary of kind 1 "dirichlet" (-t e^{ika}),
// 4 "cbr" (t (1 - e^{ika})) or 2 "neumann" (t (1 - e^{ika}) + (e0 - E)/2).
complex8 leadSelfEnergy(double E, double e0, double t, double a, unsigned boundaryKind);

// One lead seen by one quantum solver.
class LeadChannel {
  public:
    // k (1/nm) and Sigma (eV) of mode (from 1) at energy E; hole flips the sign of the hopping.
    complex8 waveVector(double E, bool hole, int mode) const;
    complex8 selfEnergy(double E, bool hole, int mode) const;
    // The hopping energy t = s hbar^2 / (2 m0 m a^2), s = -1 for holes.
    double hopping(bool hole) const;
    // The mode's reference energy: the lead solver's transverse eigenvalue, or in 1D Ec - e phi.
    double referenceEnergy(int mode) const;

    Lead* lead = nullptr;
    QuantumSolver* solver = nullptr;
    unsigned boundaryKind = 0;
    double mass = 0;
    double bandEdge = 0;
    double potential = 0;
    int modeCount = 1;
};

class Lead {
  public:
    Lead() = default;
    ~Lead() noexcept(false);
    Lead(const Lead&) = delete;
    Lead& operator=(const Lead&) = delete;
    // 1D lead at end 0 (low end, side +1) or 1 (high end, side -1) of the device region.
    void setupEnd(const Global& global, const QuantumRegion& device, int end);
    // 2D/3D lead from a lead quantum region.
    void setup(const Global& global, const QuantumRegion& device, const QuantumRegion& leadRegion);

    std::vector<std::unique_ptr<LeadChannel>> channels;
    int pointCount = 0;
    int direction = 0;
    int side = 1;
    int position = 0;
    double spacing = 0;
    // Per contact point (1..pointCount): the 0-based linear position of its device point in the device
    // region's point order, and (2D/3D) the point's indices in the lead region's own subgrid.
    Array<int> points;
    std::vector<std::array<int, 3>> leadIndices;
};

class CbrSolver {
  public:
    CbrSolver(Global* global, bool ildos);
    ~CbrSolver() noexcept(false);
    CbrSolver(const CbrSolver&) = delete;
    CbrSolver& operator=(const CbrSolver&) = delete;

    // Claims one channel of every lead that belongs to the same band as solver.
    void setup(QuantumSolver* solver, const std::vector<std::unique_ptr<Lead>>& leads,
               const std::vector<double>& options);
    // Eigenvalues, sizes and work arrays of this run; the 1D lead potentials from potential (x, y, z).
    void init(const Array<double>& potential);
    // The projections of the device states on the lead modes at the contacts (and the device states for the
    // ILDOS).
    void project();
    // The energies of the window in steps of deltaEnergy. A window whose energies and transmissions do not
    // fit the memory stops before they are allocated, naming `where` (the locations of the window's items).
    void setEnergyGrid(double minEnergy, bool minRelative, double maxEnergy, bool maxRelative,
                       double deltaEnergy, const std::string& where = "");
    // The two-level two-particle model from options: the carrier states times the two levels of the second
    // charge, coupled by its Coulomb potential; doubles the contact space, the channels and the ILDOS points.
    void initTwoParticleModel();
    // The reduced Green's function G (and with ILDOS its full counterpart) at energy E; false when the Dyson
    // system could not be solved.
    bool solve(double E);
    // The energy loop: transmission per pair and energy, and the ILDOS.
    void calculate();
    // The transmission file and the ILDOS fields into the step's output folder; name is the device's.
    void output(OutputSettings& settings, const std::string& name);

    Global* global;
    std::vector<double> options;
    QuantumSolver* solver = nullptr;
    int channelCount = 0;
    std::vector<LeadChannel*> channels;
    bool doubleWeight = false;
    int reducedSize = 0;
    Array<complex8> projections;
    bool ildos = false;
    int fullSize = 0;
    Array<complex8> eigenvectors;
    int pairCount = 0;
    int stateCount = 0;
    int particleCount = 1;
    Array<double> eigenvalues;
    Array<double> energies;
    Array<double> transmission;
    Array<double> ildosDensity;
    Array<complex8> sigma;
    Array<double> gamma;
    Array<complex8> g0;
    Array<complex8> g;
    Array<complex8> dysonMatrix;
    Array<complex8> dysonInverse;
    // ILDOS: per state and contact function w P_k(r) / (E - E_k), and that times (1 - Sigma G0)^-1; the
    // device states times the latter are the open-device Green's function from the contacts to every point.
    Array<complex8> scaledProjections;
    Array<complex8> stateToContact;
    Array<complex8> gFull;
    // Energies of the last calculate whose Dyson system could not be solved: their transmission is not a
    // number and they add nothing to the ILDOS.
    int failedEnergies = 0;

  private:
    std::vector<int> pivots;
    bool hole() const;
    void releaseWork();
};

class Cbr {
  public:
    explicit Cbr(Global* global) : global(global) {}
    void setup(const CbrIn& group, const Quantum& quantum);
    void run(const Array<double>& potential);

    Global* global;
    std::string name;
    double minEnergy = 0, maxEnergy = 0;
    bool minRelative = true, maxRelative = true;
    double deltaEnergy = 0;
    std::string windowLocation; // of the window and step items, for the messages
    bool ildos = false;
    std::vector<double> options;
    // Declared after the leads so that the solvers, which point into the leads' channels, go first.
    std::vector<std::unique_ptr<Lead>> leads;
    std::vector<std::unique_ptr<CbrSolver>> solvers;
};

class CbrList {
  public:
    void setup(const std::vector<std::unique_ptr<CbrIn>>& groups, Global* global, const Quantum& quantum);
    // Nothing for an empty list; otherwise the banner, every Cbr and the elapsed time. Returns per solver
    // with energies whose Dyson system could not be solved "N energies of '<solver>' (cbr '<name>')".
    std::vector<std::string> run(const Array<double>& potential);
    // The files of every calculation.
    void output(OutputSettings& settings);
    bool empty() const { return list.empty(); }

    std::vector<std::unique_ptr<Cbr>> list;
};

} // namespace semquill
