// The section "quantum": the quantum regions of the device, where Schroedinger equations are solved, each
// with its extent (nm), boundary conditions, band models and output settings, beside a debug level and the
// exchange-correlation settings. A model combines the band definition its key names (input/classical_in.hpp,
// or the two k.p sets here) with the eigensolver, density and k-space settings of QuantumModelIn; energies
// are eV.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "input/classical_in.hpp"
#include "input/group.hpp"
#include "input/solver_settings.hpp"

namespace semquill {

class ModelLinearSolverIn : public Group {
  public:
    ModelLinearSolverIn();

    int iterations = 500;
    // Per simulation dimension: 1D, 2D, 3D.
    std::array<double, 3> abs_accuracy{1e-8, 1e-8, 1e-8};
    double rel_accuracy = 1e-8;
    double shift = 0;
    bool flag = false;
};

class KIntegrationIn : public Group {
  public:
    KIntegrationIn();

    double relative_size = 1;
    int num_points = 10;
    int num_subpoints = 5;
    int max_symmetry = 3; // 1 "no", 2 "C2", 3 "full"
};

// The settings of one model. The band definition is the other base of every model class; band() reaches it.
class QuantumModelIn : public virtual Group {
  public:
    QuantumModelIn();
    virtual const BandIn& band() const = 0;
    void print() const;

    int num_ev = 0, num_electrons = 0, num_holes = 0;
    // The second serves the models of electrons and holes together (carrier -1), the first all others.
    std::array<double, 2> accuracy{1e-10, 1e-7};
    int iterations = 500;
    int absCutoffGiven = 0;
    double cutoff = 0.3;
    double abs_cutoff = 0;
    int absShiftGiven = 0;
    double shift = 0.1;
    double abs_shift = 0;
    int order_polynomial = 15, order_chebyshev = 20, order_legendre = 20;
    int preconditioner = 1; // 0 polynomial, 1 chebyshev, 2 legendre
    Group lapack, arpack_inv;
    // Per simulation dimension: 1 the dense eigensolver, 2 the shift-and-invert one.
    std::array<int, 3> eigensolver{2, 2, 2};
    bool full_band_density = false;
    ModelLinearSolverIn linear_solver;
    double shift_min_CB = 0, shift_max_VB = 0;
    int spuriousGiven = 0;
    std::vector<double> spurious_handling;
    KIntegrationIn k_integration;

  protected:
    void doPrepare() override;
};

// A model of the band class Band.
template <class Band> class QuantumModel : public Band, public QuantumModelIn {
  public:
    const BandIn& band() const override { return *this; }
};

// The k.p band sets: type 56 with six bands for the holes, 57 with eight for electrons and holes together.
class Kp6BandIn : public BandIn {
  public:
    Kp6BandIn();
};

class Kp8BandIn : public BandIn {
  public:
    Kp8BandIn();
};

class QuantumBoundaryIn : public Group {
  public:
    QuantumBoundaryIn();

    // BoundaryAssignment codes: 1 dirichlet, 2 neumann, 3 periodic, 4 cbr.
    int x = 2, y = 2, z = 2;
};

class DispersionIn : public Group {
  public:
    DispersionIn();

    int num_points = 10;
    double relative_size = 1;
};

class ExchangeCorrelationIn : public Group {
  public:
    ExchangeCorrelationIn();

    int type = 0; // 0 none, 1 LDA, 2 LSDA
    double initial_spin_pol = 0;
    OutputOptionsIn output_spin_polarization;
    OutputOptionsIn output_exchange_correlation;
};

class QuantumRegionIn : public NamedGroup {
  public:
    QuantumRegionIn();
    ~QuantumRegionIn() override;
    void print() const;
    // Where the input gives the extent along direction d (0 x, 1 y, 2 z): "item 'x' = [0, 20] of group ...".
    std::string extentLocation(int d) const;

    std::array<double, 2> x{0, 0}, y{0, 0}, z{0, 0};
    // The values given for x, y and z.
    int extentGiven[3] = {0, 0, 0};
    QuantumBoundaryIn boundary;
    std::vector<std::unique_ptr<QuantumModelIn>> models;
    DispersionIn calculate_dispersion;
    OutputOptionsIn output_wavefunctions;
    bool no_density = false;

  protected:
    // An extent takes its lower and its upper bound: one value alone stops, naming the item.
    void doPrepare() override;
};

class QuantumIn : public Group {
  public:
    QuantumIn();
    ~QuantumIn() override;
    void print() const;

    std::vector<std::unique_ptr<QuantumRegionIn>> regions;
    int debuglevel = 2;
    ExchangeCorrelationIn exchange_correlation;

  protected:
    // Rejects region names that repeat, ignoring letter case.
    void doPrepare() override;
};

} // namespace semquill
