// The numerical controls of a run: iteration limits, residuals, step limits
// and solver choices of every solver, and the switches of material models,
// statistics, superlattice, many-body, tight-binding and CBR options.
//
// A setting that depends on the simulation dimension is three variables
// ending in 1d, 2d and 3d. Selector texts hold one canonical spelling and are
// compared as exact strings by their consumers. The reader of
// "$numeric-control" assigns every default at its start and then overwrites
// what the input gives; afterwards the values are only read.
#pragma once

#include <array>
#include <string>

namespace sq3::control_numeric {

// The global debug level was above 0 when the controls were read.
extern bool debugl;

// Strain solver.
extern bool newstrainroutinel;
extern bool homogeneousstrainsimsysteml;
extern bool strainsymmsparsematrixl;
extern std::string strainlineqsolv1d, strainlineqsolv2d,
    strainlineqsolv3d; // "BiCGSTAB", "PCG_Drem", "QMRducpl"
extern int strainiterations1d, strainiterations2d, strainiterations3d;
extern double strainresidual1d, strainresidual2d, strainresidual3d;
extern int strainvolumecoriteration;
extern double strainvolumecorresidual;
extern int fillingfactorilu;

// Newton iteration of the nonlinear Poisson equation.
extern std::string newtonmethodc; // "Newton-1", "Newton-2", "Newton-3"
extern int newtonmaxlinesearchsteps;
extern int nonlinpoissoniterations1d, nonlinpoissoniterations2d, nonlinpoissoniterations3d;
extern double nonlinpoissonresidual1d, nonlinpoissonresidual2d, nonlinpoissonresidual3d;
extern double nonlinpoissonstepmax1d, nonlinpoissonstepmax2d, nonlinpoissonstepmax3d;
// "lapack", "lapack-full", "lapack-tridiagonal", "cg", "PCG_Drem"
extern std::string nonlinpoissoncglineqsolv1d, nonlinpoissoncglineqsolv2d, nonlinpoissoncglineqsolv3d;
extern int nonlinpoissoncgiterations1d, nonlinpoissoncgiterations2d, nonlinpoissoncgiterations3d;
extern double nonlinpoissoncgresidual1d, nonlinpoissoncgresidual2d, nonlinpoissoncgresidual3d;

// Current-Poisson iteration and the block-iterative current equation.
// "blockit", "coupled", "anisotr"
extern std::string currentpoissonmethod1d, currentpoissonmethod2d, currentpoissonmethod3d;
extern bool currentpoissonmethodcouplealll;
// "BiCGSTAB", "Lapack", "PCG_DREM", "QMRducpl"
extern std::string currentpoissonlineqsolv1d, currentpoissonlineqsolv2d, currentpoissonlineqsolv3d;
extern int currentpoissonlineqsolviter1d, currentpoissonlineqsolviter2d, currentpoissonlineqsolviter3d;
extern double currentpoissonlineqsolvresid1d, currentpoissonlineqsolvresid2d, currentpoissonlineqsolvresid3d;
extern int currentpoissoniterations1d, currentpoissoniterations2d, currentpoissoniterations3d;
extern double currentpoissonresidual1d, currentpoissonresidual2d, currentpoissonresidual3d;
extern int currentblockiterationsfermi1d, currentblockiterationsfermi2d, currentblockiterationsfermi3d;
extern double currentblockresidualfermi1d, currentblockresidualfermi2d, currentblockresidualfermi3d;
extern double currentblockrelaxationfermi1d, currentblockrelaxationfermi2d, currentblockrelaxationfermi3d;
// Whether the input gave the 1D (2D) relaxation: with one, the box solves
// of a current equation under a generation, and in 2D those after a bias
// step that failed with the levels themselves, keep solving for the levels
// and relaxing them by it, where they would otherwise take the exponential
// variable of the levels unrelaxed (solve_current_problem).
extern bool currentblockrelaxationfermigiven1d, currentblockrelaxationfermigiven2d;
extern int couplcurrentpoissoniter1d, couplcurrentpoissoniter2d, couplcurrentpoissoniter3d;
extern double couplcurrentpoissonresid1d, couplcurrentpoissonresid2d, couplcurrentpoissonresid3d;
extern double couplcurrentpoissonstepmax1d, couplcurrentpoissonstepmax2d, couplcurrentpoissonstepmax3d;

// Current problem for a fixed potential.
// "integrate-current", "solve-for-fermi-1" (LAPACK), "solve-for-fermi-2" (conjugate gradients)
extern std::string currentproblemc1d, currentproblemc2d, currentproblemc3d;
extern int currentproblemiterations1d, currentproblemiterations2d, currentproblemiterations3d;
extern double currentproblemresidual1d, currentproblemresidual2d, currentproblemresidual3d;
extern int currentproblemcgiterations1d, currentproblemcgiterations2d, currentproblemcgiterations3d;
extern double currentproblemcgresidual1d, currentproblemcgresidual2d, currentproblemcgresidual3d;

// Single-band Schroedinger equation.
extern bool schroedmassanisotropic1dl, schroedmassanisotropic2dl, schroedmassanisotropic3dl;
extern bool boxintegrationl;
extern std::string schroedinger1bandevsolv1d, schroedinger1bandevsolv2d, schroedinger1bandevsolv3d;
extern bool schroedinger1bandshiftinvertl;
extern int schroedinger1banditerations1d, schroedinger1banditerations2d, schroedinger1banditerations3d;
extern double schroedinger1bandresidual1d, schroedinger1bandresidual2d, schroedinger1bandresidual3d;
extern int schroedinger1bandmoreev1d, schroedinger1bandmoreev2d, schroedinger1bandmoreev3d;
extern double schroedingerchearnelcutoff; // eV
extern double schroedingerchearnhlcutoff; // eV

// k.p Schroedinger equation and the Schroedinger-Poisson iteration.
// "finite-differences", "finitedifference1D", "box-integration"
extern std::string schroedingerkpdiscrc1d, schroedingerkpdiscrc2d, schroedingerkpdiscrc3d;
// The finite-difference schemes difference their first-order terms one-sided
// (true) or centrally (false, the default).
extern bool schroedingerkponesided1dl, schroedingerkponesided2dl, schroedingerkponesided3dl;
extern std::string schroedingerkpevsolv1d, schroedingerkpevsolv2d, schroedingerkpevsolv3d;
extern bool schroedingerkpshiftinvertl;
extern int schroedingerkpiterations1d, schroedingerkpiterations2d, schroedingerkpiterations3d;
extern double schroedingerkpresidual1d, schroedingerkpresidual2d, schroedingerkpresidual3d;
extern int schroedingerkpmoreev1d, schroedingerkpmoreev2d, schroedingerkpmoreev3d;
// "precor", "newton"
extern std::string schroedingerpoissonproblem1d, schroedingerpoissonproblem2d, schroedingerpoissonproblem3d;
extern int schroedingerpoissonprecoriter1d, schroedingerpoissonprecoriter2d, schroedingerpoissonprecoriter3d;
extern double schroedingpoissonprecorresid1d, schroedingpoissonprecorresid2d, schroedingpoissonprecorresid3d;

// Auxiliary matrices, starting potential, Poisson boundaries, scaling.
extern int poissonallocateauxiliary2d, poissonallocateauxiliary3d;
extern int currentallocateauxiliary2d, currentallocateauxiliary3d;
extern double phiv_initial; // V
extern bool zeropotentiall;
extern bool calcbuiltinpot_qm_l;
extern std::string poissonboundcond_x_c, poissonboundcond_y_c, poissonboundcond_z_c; // "neu", "dir", "per"
extern double scalepoisson1d, scalepoisson2d, scalepoisson3d;
extern double scalecurrent1d, scalecurrent2d, scalecurrent3d;

// Statistics and material-model switches.
extern std::string fermifunctionmode1d, fermifunctionmode2d, fermifunctionmode3d; // "3" Goano, "4" Marvindel
extern double fermifunctionprecision1d, fermifunctionprecision2d, fermifunctionprecision3d;
extern double separationenergyshift1d, separationenergyshift2d, separationenergyshift3d;
extern double separationenergyshift_ev; // eV; 0 means: use the computed separation energy
extern bool varshniparametersonl;
extern bool latticeconstantstempcoeffonl;
extern bool luttingerparametersl;
extern bool luttinger_kappal;
extern bool luttinger8x8kpl;
extern bool valencebandmassesfromkpl;
extern bool kpcvtermsymmetrizationl;
extern bool kpvvtermsymmetrizationl;
extern bool kp_8x8from6x6paramsl;
extern bool kp_8x8calculates_l;
extern bool kp_8x8_rescale_s_to_one;
extern bool kp_8x8_rescale_s_to_zero;
extern bool momentummatrixelement_ev_l;
extern bool straintransforms_k_vectors;
extern bool brokengapl;
extern bool fullbanddensityl;
extern bool piezochargeatboundariesl;
extern bool pyrochargeatboundariesl;
extern bool piezoconstantszerol;
extern bool pyroconstantszerol;
extern bool piezosecondorderl;
extern bool discretize_only_oncel;
// The shift (eV, no input) that the Hamiltonian assemblies add to selected
// diagonal entries when the Arnoldi eigensolver "arpack" is used, per
// simulation dimension.
inline constexpr double disturb_arnoldi1d = 1e-8, disturb_arnoldi2d = 1e-8, disturb_arnoldi3d = 1e-5;
extern bool discontinouschargedens1bandl;

// Superlattice.
// "whole", "100-only", "010-only", "001-only", "110-only", "101-only", "011-only", "111-only"
extern std::string superlatticeoptionc;
extern std::string superlatticewhichpointsc; // "positive"
extern bool sl_savewavefunctionsl;

// Exchange-correlation, excitons, tight binding and CBR lead modes.
extern bool xc_polarizedl;
extern bool xc_exchangel;
extern bool xc_correlationl;
extern bool coulombmatrixelementl;
extern bool calculateexcitonl;
extern bool excitonlambdal;            // "exciton-lambda" was given in the entry read last
extern double excitonlambda;           // scaled length unit
extern bool excitonlambdasteplengthl;  // "exciton-lambda-step-length" was given in the entry read last
extern double excitonlambdasteplength; // scaled length unit
extern int excitoniterations;
extern double excitonresidual;
extern int excitonelectronstatenumber;
extern int excitonholestatenumber;
extern int totalnumelstatesexciton;
extern int totalnumhlstatesexciton;
extern int totalnumelstatesexciton_line; // input lines of the two counts; 0 when not given
extern int totalnumhlstatesexciton_line;
extern bool electronholescreeningl;
extern bool impurityscreeningl;
extern bool impurityscreeningdonorl;
extern bool impurityscreeningacceptorl;
extern std::string tightbindingmethodc;
extern std::array<double, 16> tightbindingparametersv;
extern int numberoftbparameters;
extern double potentialfluctuation;      // eV
extern double fluctuationenergygridstep; // eV
extern double fluctuation_sigma_factor;  // in units of potentialfluctuation
extern int numberofpotflucparameters;
extern std::string tbcalculateparameterc; // "no", "E2p", "gamma1"
extern std::string cbr_arccosc;           // "arccos", "acosIN", "use_ln"

// Puts every setting to its default (the reader's first step; also the
// state at program start).
void set_defaults();

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::control_numeric
