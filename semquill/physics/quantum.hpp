// The quantum driver's list of quantum regions, read from the "quantum" section, and the single-band
// Hamiltonian terms on the box discretization: v + k1 M11 k1 + k2 M22 k2 + k3 M33 k3 + the mixed terms,
// with v the band edge and M the inverse effective-mass tensor of a cell.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "numerics/array.hpp"
#include "numerics/matrix3.hpp"
#include "output/output_settings.hpp"
#include "physics/grid_direction.hpp"

namespace semquill {

class BandEdges;
class Contacts;
class Database;
class Global;
class QuantumIn;
class QuantumRegionIn;
class Strain;
class Structure;

// One quantum region. Its set-up (subgrid and solvers) is not part of this build and stops the program.
class QuantumRegion {
  public:
    QuantumRegion(Global* global, BandEdges* bandEdges) : global(global), bandEdges(bandEdges) {}
    void setup(const QuantumRegionIn& group, const Grid& grid, Strain* strain, Contacts* contacts,
               bool spinPolarized);

    Global* global;
    BandEdges* bandEdges;
    std::string name;
};

class Quantum {
  public:
    explicit Quantum(Global* global) : global(global) {}

    void setup(const QuantumIn& section, const Grid& grid, Strain* strain, Contacts* contacts,
               BandEdges* bandEdges);
    // The approximate exchange-correlation potential from the classical densities: nothing without an
    // exchange-correlation model, else not available in this build.
    void computeApproxXC(const Database& database, const Structure& structure,
                         const Array<double>& electronFermi, const Array<double>& holeFermi,
                         const Array<double>& potential, bool valleys);
    // The exchange-correlation potential of every quantum solver from its densities; not available in
    // this build.
    void computeExchangeCorrelation(const Database& database, const Structure& structure,
                                    const Array<double>& electronFermi, const Array<double>& holeFermi);
    // The quantum solve of one pass; not available in this build.
    void solve(const Database& database, const Structure& structure, const Array<double>& potential,
               bool subspace, int pass, int mode);
    // The first region whose name equals name exactly, or null.
    QuantumRegion* findRegion(const std::string& name) const;

    Global* global;
    int debugLevel = 0;
    int exchangeCorrelationType = 0;
    double initialSpinPolarization = 0;
    OutputOptions outputSpinPolarization;
    OutputOptions outputExchangeCorrelation;
    std::vector<std::unique_ptr<QuantumRegion>> regions;
};

// The term table of a single-band operator: parameter 1 the band edge on term 1, the mass-tensor
// components on the second-order and mixed terms (isotropic: M11 on all three second-order terms).
struct SingleBandTerms {
    ~SingleBandTerms() noexcept(false) { terms.undefine(); }
    void setupHamiltonTerms();
    // Parameters of cell (i, j, k): v, M11 and, unless isotropic, M22, M21, M33, M31, M32.
    void setHamiltonParams(Array<double>& paramGrid, double v, const Matrix3& M, int i, int j, int k) const;

    bool isotropic = true;
    int nParams = 0;
    Array<double> terms;
};

} // namespace semquill
