// The nonlinear Poisson solver of the device: the box discretization of div(eps grad phi) = -rho with the
// static dielectric tensor of every cell, the potential fixed at the contact points, starting values by
// local charge neutrality (or imported from a field file), and the Newton solution with the charge of the
// classical (and, on request, quantum) densities. It writes the potential and the electric field.
//
// Units: potential V, lengths nm, charges in e; the right-hand side is the box charge times e/eps0, so the
// operator (-1 times the relative permittivity on its second-order terms) needs no further factor. Every
// per-point array has the Global's pointRange; at Dirichlet points potential equals dirichletPotential
// throughout a solve.
#pragma once

#include <memory>
#include <string>

#include "driver/timer.hpp"
#include "numerics/array.hpp"
#include "output/output_settings.hpp"
#include "physics/bisection.hpp"
#include "physics/classical_density.hpp"
#include "physics/grid_direction.hpp"
#include "physics/newton_solver.hpp"
#include "physics/poisson.hpp"

namespace semquill {

class Contacts;
class Currents;
class Database;
class Global;
class PoissonIn;
class Structure;

class PoissonSolver : public NewtonFunction, public BisectionFunction {
  public:
    PoissonSolver(Global* global, Contacts* contacts, ClassicalDensity* density, Currents* currents);
    ~PoissonSolver() noexcept(false) override;
    PoissonSolver(const PoissonSolver&) = delete;
    PoissonSolver& operator=(const PoissonSolver&) = delete;

    // The quasi-Fermi levels (eV) the densities are evaluated with: the drift-diffusion solver's two arrays.
    // They must hold data before the first initContactsNeutral and outlive this object's solves.
    void useFermiLevels(Array<double>& electrons, Array<double>& holes);

    // Settings, the potential and the two contact arrays, the Newton solver. solved: whether the run solves
    // the Poisson equation (the default of "charge_neutral").
    void setup(const PoissonIn& section, bool solved);
    // Builds the operator with the dielectric tensor of every cell (0 in ohmic contacts) and the contact
    // points of poissonFree as Dirichlet points.
    void discretize(const Database& database, const Structure& structure);
    // The potential of local charge neutrality at the Dirichlet points, from -EFn / e.
    void initContactsNeutral();
    // The Dirichlet right-hand side of the current dirichletPotential; the matrix stays.
    void updateContacts();
    // Starting potential: imported, or the contact values and -EFn / e, then (with chargeNeutral) local
    // charge neutrality at the free points.
    void initPotential();
    // Newton solution from the current potential. Returns the Newton status: 0 converged, -1 not (the
    // warnings are printed and the potential the iteration left stays in place). linearSolvesAtLimit counts
    // the Newton directions of the solve whose linear solve stopped at its iteration limit. With keepTerms
    // the density's gathered charge terms stay for the caller, who releases them; terms a caller kept from
    // a solve with the same switches are taken again instead of gathered anew, so between such solves the
    // caller leaves band edges, dopants and fixed charges as they are.
    int solve(bool quantum, bool valleys, bool keepTerms = false);
    // "potential" and "electric_field" into the current output folder, when their groups were given.
    void output(const Grid& grid);
    // E (V/nm) per inner cell, [1..nDim] x cellRange; 0 in the cells of contacts other than "fermi".
    void calcElectricField(Array<double>& E, const Grid& grid) const;

    void residual(const Array<double>& x, Array<double>& F) override;
    void newtonDirection(const Array<double>& x, const Array<double>& F, Array<double>& dx) override;
    // Sixteen rounding units of every term of the residual at x: |A| |x|, the charge and the Dirichlet
    // coupling, and the charge's change over one rounding unit of x (from the Jacobian's last diagonal).
    bool roundingFloor(const Array<double>& x, const Array<double>& F, Array<double>& floor) override;
    // Stops at the temperature's item where the classical charge at x is not finite because of it.
    void nonFiniteIterate(const Array<double>& x) override;
    // Net charge at the point of index for the potential x, the electron quasi-Fermi level for both carriers.
    double value(double x, const Array<int>& index) override;
    // The points bisectionMode excludes: free points when 1, Dirichlet points when 0.
    bool skip(const Array<int>& index) override;
    // Gathers the potential-independent charge terms of the point that value is asked for next.
    void startElement(const Array<int>& index) override;
    // Stops at the temperature's item where the charge of the point at x is not finite because of it.
    void nonFiniteRoot(double x, const Array<int>& index) override;

    Global* global;
    Contacts* contacts;
    ClassicalDensity* density;
    Currents* currents;
    OutputOptions outputPotential;
    OutputOptions outputField;
    int debugLevel = 2;
    bool chargeNeutral = true;
    std::string importName;
    int linearIterations = 1000;
    double linearAbsAccuracy = 0;
    double linearRelAccuracy = 0;
    double dkrValue = 0;
    bool useCscg = false;
    int linearSolvesAtLimit = 0;
    int newtonIterations = 30;
    int searchSteps = 20;
    double newtonResidual = 0;
    int bisectionIterations = 20;
    double bisectionResidual = 0;
    double bisectionDelta = 5;
    bool quantumSwitch = false;
    bool valleySwitch = false;
    bool isotropic = true;
    int bisectionMode = 0;
    std::unique_ptr<Poisson> operator_;
    Array<double> dirichletRhs;
    std::unique_ptr<NewtonSolver> newton;
    Array<double> referencePotential;
    Array<double> savedDiagonal;
    Array<double> charge;
    Array<double> chargeDerivative;
    // The operator's values as they were, and |x|, while roundingFloor multiplies by |A|.
    Array<double> floorValues_, floorMagnitudes_;
    Timer discretizationTimer;
    Timer totalTimer;
    Timer linearSolverTimer;
    Array<double> materialGrid;
    Array<double> dirichletPotential;
    Array<int> poissonFree;
    Array<double> shiftedElectronFermi;
    Array<double> shiftedHoleFermi;
    Array<double> potential;

  private:
    // The starting potential of the field file importName, interpolated at every point.
    void importPotential();
    // Electron and hole levels shifted by the change of the potential since the solve began.
    void shiftFermiLevels(const Array<double>& x);

    Array<double>* electronFermi_ = nullptr;
    // The charge terms of the point the bisection solves.
    ClassicalDensity::BoxTerms box_;
    Array<double>* holeFermi_ = nullptr;
};

} // namespace semquill
