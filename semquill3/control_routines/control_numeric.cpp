/*
 * Holds the numeric settings of a run as plain namespace variables and gives every one of them its
 * default. A small template, set3, assigns the settings that come in threes, and set_defaults
 * walks through the whole list with it. The defaults are put in place once during static
 * initialisation; reset, which is handed to the run_state registrar, puts them back later and
 * differs only in the debug flag. Since set_defaults overwrites everything without looking at the
 * old values, it has to run before any input value is stored, or that input is lost.
 */
#include "control_routines/control_numeric.hpp"

#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"

namespace sq3::control_numeric {

// The definitions carry no initial values: numbers and flags are zero and strings empty until
// set_defaults runs. A new setting therefore needs two edits, its definition here and an
// assignment in set_defaults. Without the second, a number would start at zero and a value changed
// in one run would survive reset into the next.
bool debugl;
bool newstrainroutinel;
bool homogeneousstrainsimsysteml;
bool strainsymmsparsematrixl;
// The suffixes 1d, 2d and 3d mark the simulation dimension a value belongs to, and set3 is passed
// them in that order. The strings must stay defined above the initialiser at the end of the file:
// within one source file, namespace variables are constructed in order of definition, and
// set_defaults assigns to these strings while that is going on.
std::string strainlineqsolv1d, strainlineqsolv2d, strainlineqsolv3d;
int strainiterations1d, strainiterations2d, strainiterations3d;
double strainresidual1d, strainresidual2d, strainresidual3d;
int strainvolumecoriteration;
double strainvolumecorresidual;
int fillingfactorilu;
std::string newtonmethodc;
int newtonmaxlinesearchsteps;
int nonlinpoissoniterations1d, nonlinpoissoniterations2d, nonlinpoissoniterations3d;
double nonlinpoissonresidual1d, nonlinpoissonresidual2d, nonlinpoissonresidual3d;
double nonlinpoissonstepmax1d, nonlinpoissonstepmax2d, nonlinpoissonstepmax3d;
std::string nonlinpoissoncglineqsolv1d, nonlinpoissoncglineqsolv2d, nonlinpoissoncglineqsolv3d;
int nonlinpoissoncgiterations1d, nonlinpoissoncgiterations2d, nonlinpoissoncgiterations3d;
double nonlinpoissoncgresidual1d, nonlinpoissoncgresidual2d, nonlinpoissoncgresidual3d;
std::string currentpoissonmethod1d, currentpoissonmethod2d, currentpoissonmethod3d;
bool currentpoissonmethodcouplealll;
std::string currentpoissonlineqsolv1d, currentpoissonlineqsolv2d, currentpoissonlineqsolv3d;
int currentpoissonlineqsolviter1d, currentpoissonlineqsolviter2d, currentpoissonlineqsolviter3d;
double currentpoissonlineqsolvresid1d, currentpoissonlineqsolvresid2d, currentpoissonlineqsolvresid3d;
int currentpoissoniterations1d, currentpoissoniterations2d, currentpoissoniterations3d;
double currentpoissonresidual1d, currentpoissonresidual2d, currentpoissonresidual3d;
int currentblockiterationsfermi1d, currentblockiterationsfermi2d, currentblockiterationsfermi3d;
double currentblockresidualfermi1d, currentblockresidualfermi2d, currentblockresidualfermi3d;
double currentblockrelaxationfermi1d, currentblockrelaxationfermi2d, currentblockrelaxationfermi3d;
// These flags exist for 1D and 2D only, while the relaxation value itself has a 3D form too, so
// they cannot be set through set3.
bool currentblockrelaxationfermigiven1d, currentblockrelaxationfermigiven2d;
int couplcurrentpoissoniter1d, couplcurrentpoissoniter2d, couplcurrentpoissoniter3d;
double couplcurrentpoissonresid1d, couplcurrentpoissonresid2d, couplcurrentpoissonresid3d;
double couplcurrentpoissonstepmax1d, couplcurrentpoissonstepmax2d, couplcurrentpoissonstepmax3d;
std::string currentproblemc1d, currentproblemc2d, currentproblemc3d;
int currentproblemiterations1d, currentproblemiterations2d, currentproblemiterations3d;
double currentproblemresidual1d, currentproblemresidual2d, currentproblemresidual3d;
int currentproblemcgiterations1d, currentproblemcgiterations2d, currentproblemcgiterations3d;
double currentproblemcgresidual1d, currentproblemcgresidual2d, currentproblemcgresidual3d;
bool schroedmassanisotropic1dl, schroedmassanisotropic2dl, schroedmassanisotropic3dl;
bool boxintegrationl;
std::string schroedinger1bandevsolv1d, schroedinger1bandevsolv2d, schroedinger1bandevsolv3d;
bool schroedinger1bandshiftinvertl;
int schroedinger1banditerations1d, schroedinger1banditerations2d, schroedinger1banditerations3d;
double schroedinger1bandresidual1d, schroedinger1bandresidual2d, schroedinger1bandresidual3d;
int schroedinger1bandmoreev1d, schroedinger1bandmoreev2d, schroedinger1bandmoreev3d;
double schroedingerchearnelcutoff;
double schroedingerchearnhlcutoff;
std::string schroedingerkpdiscrc1d, schroedingerkpdiscrc2d, schroedingerkpdiscrc3d;
bool schroedingerkponesided1dl, schroedingerkponesided2dl, schroedingerkponesided3dl;
std::string schroedingerkpevsolv1d, schroedingerkpevsolv2d, schroedingerkpevsolv3d;
bool schroedingerkpshiftinvertl;
int schroedingerkpiterations1d, schroedingerkpiterations2d, schroedingerkpiterations3d;
double schroedingerkpresidual1d, schroedingerkpresidual2d, schroedingerkpresidual3d;
int schroedingerkpmoreev1d, schroedingerkpmoreev2d, schroedingerkpmoreev3d;
std::string schroedingerpoissonproblem1d, schroedingerpoissonproblem2d, schroedingerpoissonproblem3d;
int schroedingerpoissonprecoriter1d, schroedingerpoissonprecoriter2d, schroedingerpoissonprecoriter3d;
double schroedingpoissonprecorresid1d, schroedingpoissonprecorresid2d, schroedingpoissonprecorresid3d;
int poissonallocateauxiliary2d, poissonallocateauxiliary3d;
int currentallocateauxiliary2d, currentallocateauxiliary3d;
double phiv_initial;
bool zeropotentiall;
bool calcbuiltinpot_qm_l;
std::string poissonboundcond_x_c, poissonboundcond_y_c, poissonboundcond_z_c;
double scalepoisson1d, scalepoisson2d, scalepoisson3d;
double scalecurrent1d, scalecurrent2d, scalecurrent3d;
std::string fermifunctionmode1d, fermifunctionmode2d, fermifunctionmode3d;
double fermifunctionprecision1d, fermifunctionprecision2d, fermifunctionprecision3d;
double separationenergyshift1d, separationenergyshift2d, separationenergyshift3d;
double separationenergyshift_ev;
bool varshniparametersonl;
bool latticeconstantstempcoeffonl;
bool luttingerparametersl;
bool luttinger_kappal;
bool luttinger8x8kpl;
bool valencebandmassesfromkpl;
bool kpcvtermsymmetrizationl;
bool kpvvtermsymmetrizationl;
bool kp_8x8from6x6paramsl;
bool kp_8x8calculates_l;
bool kp_8x8_rescale_s_to_one;
bool kp_8x8_rescale_s_to_zero;
bool momentummatrixelement_ev_l;
bool straintransforms_k_vectors;
bool brokengapl;
bool fullbanddensityl;
bool piezochargeatboundariesl;
bool pyrochargeatboundariesl;
bool piezoconstantszerol;
bool pyroconstantszerol;
bool piezosecondorderl;
bool discretize_only_oncel;
bool discontinouschargedens1bandl;
std::string superlatticeoptionc;
std::string superlatticewhichpointsc;
bool sl_savewavefunctionsl;
bool xc_polarizedl;
bool xc_exchangel;
bool xc_correlationl;
bool coulombmatrixelementl;
bool calculateexcitonl;
bool excitonlambdal;
double excitonlambda;
bool excitonlambdasteplengthl;
double excitonlambdasteplength;
int excitoniterations;
double excitonresidual;
int excitonelectronstatenumber;
int excitonholestatenumber;
int totalnumelstatesexciton;
int totalnumhlstatesexciton;
int totalnumelstatesexciton_line;
int totalnumhlstatesexciton_line;
bool electronholescreeningl;
bool impurityscreeningl;
bool impurityscreeningdonorl;
bool impurityscreeningacceptorl;
std::string tightbindingmethodc;
// The array has a fixed room of 16 entries, so numberoftbparameters, which is kept apart from it,
// must stay within 0 to 16.
std::array<double, 16> tightbindingparametersv;
int numberoftbparameters;
double potentialfluctuation;
double fluctuationenergygridstep;
double fluctuation_sigma_factor;
int numberofpotflucparameters;
std::string tbcalculateparameterc;
std::string cbr_arccosc;
namespace {
// All six arguments share the one type T, and deduction allows no conversion between them. A
// string default therefore has to be written as std::string("lapack"), because a bare literal
// would deduce a character array, and a double default as 1.0, because 1 would deduce int. The
// values go in by position: 1e-8, 1e-12, 1e-8 gives the second variable, the 2D one, 1e-12.
template <class T> void set3(T& v1, T& v2, T& v3, const T& a, const T& b, const T& c) {
    v1 = a;
    v2 = b;
    v3 = c;
}
// Passes one value three times to the form above, so that 1D, 2D and 3D start equal; the number of
// arguments, four or six, selects the overload.
template <class T> void set3(T& v1, T& v2, T& v3, const T& a) {
    set3(v1, v2, v3, a, a, a);
}
} // namespace

// Assigns every setting defined above and reads nothing but the debug level, so calling it again
// gives the same result as long as that level has not changed. Values are only stored, not
// checked, and no assignment depends on an earlier one; the order just follows the definitions.
void set_defaults() {
    // The level is sampled at the moment of the call: 0 gives false, 1 or more gives true. A later
    // change of the level does not reach debugl until set_defaults runs again.
    debugl = system_specific_module::debuglevel > 0;

    newstrainroutinel = false;
    homogeneousstrainsimsysteml = false;
    strainsymmsparsematrixl = false;
    set3(strainlineqsolv1d, strainlineqsolv2d, strainlineqsolv3d, std::string("BiCGSTAB"));
    set3(strainiterations1d, strainiterations2d, strainiterations3d, 2000);
    set3(strainresidual1d, strainresidual2d, strainresidual3d, 1e-12);
    strainvolumecoriteration = 50;
    strainvolumecorresidual = 1e-6;
    fillingfactorilu = 10;

    newtonmethodc = "Newton-1";
    newtonmaxlinesearchsteps = 20;
    // Here the dimensions differ: up to 100 iterations in 1D but 50 in 2D and 3D. The residual on
    // the next line is not graded by dimension either, as 2D has the tightest bound, 1e-12 against
    // 1e-8 for the other two.
    set3(nonlinpoissoniterations1d, nonlinpoissoniterations2d, nonlinpoissoniterations3d, 100, 50, 50);
    set3(nonlinpoissonresidual1d, nonlinpoissonresidual2d, nonlinpoissonresidual3d, 1e-8, 1e-12, 1e-8);
    set3(nonlinpoissonstepmax1d, nonlinpoissonstepmax2d, nonlinpoissonstepmax3d, 0.01);
    set3(nonlinpoissoncglineqsolv1d, nonlinpoissoncglineqsolv2d, nonlinpoissoncglineqsolv3d,
         std::string("lapack"), std::string("PCG_Drem"), std::string("PCG_Drem"));
    set3(nonlinpoissoncgiterations1d, nonlinpoissoncgiterations2d, nonlinpoissoncgiterations3d, 1000);
    set3(nonlinpoissoncgresidual1d, nonlinpoissoncgresidual2d, nonlinpoissoncgresidual3d, 1e-6);

    // The 3D default is another method than the 1D and 2D one, so a change to the settings of one
    // method does not act on all dimensions alike.
    set3(currentpoissonmethod1d, currentpoissonmethod2d, currentpoissonmethod3d, std::string("coupled"),
         std::string("coupled"), std::string("blockit"));
    currentpoissonmethodcouplealll = true;
    set3(currentpoissonlineqsolv1d, currentpoissonlineqsolv2d, currentpoissonlineqsolv3d,
         std::string("BiCGSTAB"));
    set3(currentpoissonlineqsolviter1d, currentpoissonlineqsolviter2d, currentpoissonlineqsolviter3d, 4000,
         4000, 10000);
    set3(currentpoissonlineqsolvresid1d, currentpoissonlineqsolvresid2d, currentpoissonlineqsolvresid3d,
         1e-10);
    set3(currentpoissoniterations1d, currentpoissoniterations2d, currentpoissoniterations3d, 15, 100, 5);
    set3(currentpoissonresidual1d, currentpoissonresidual2d, currentpoissonresidual3d, 1e-8, 1e-10, 1e-6);
    set3(currentblockiterationsfermi1d, currentblockiterationsfermi2d, currentblockiterationsfermi3d, 10, 1,
         1);
    set3(currentblockresidualfermi1d, currentblockresidualfermi2d, currentblockresidualfermi3d, 1e-10);
    set3(currentblockrelaxationfermi1d, currentblockrelaxationfermi2d, currentblockrelaxationfermi3d, 0.2);
    // The flags go back to false together with the default 0.2. The value alone cannot show
    // whether it was chosen, since an input may also be 0.2; only the flag can.
    currentblockrelaxationfermigiven1d = false;
    currentblockrelaxationfermigiven2d = false;
    set3(couplcurrentpoissoniter1d, couplcurrentpoissoniter2d, couplcurrentpoissoniter3d, 100);
    // The residual of a current row is the current a box does not balance,
    // in A/m^2 (1D), A/m (2D) and A (3D). Where a bound leaves boxes whose
    // unbalanced currents move a contact current by more than 1e-3 of the
    // largest, Newton steps of the step's equations (the probe of the
    // current-Poisson step) move it that far, and the step is reported
    // unconverged, naming this control; an input lowers it for such a
    // device. A lit device's rows at equilibrium carry q G times a box, in
    // 2D some 4e-8 A/m at 1e21 cm^-3 s^-1: within this bound, so that its
    // Newton starts at a root; 1d-13 solves it.
    set3(couplcurrentpoissonresid1d, couplcurrentpoissonresid2d, couplcurrentpoissonresid3d, 1e-6, 1e-6,
         1e-10);
    set3(couplcurrentpoissonstepmax1d, couplcurrentpoissonstepmax2d, couplcurrentpoissonstepmax3d, 0.01);

    set3(currentproblemc1d, currentproblemc2d, currentproblemc3d, std::string("integrate-current"),
         std::string("solve-for-fermi-2"), std::string("solve-for-fermi-2"));
    set3(currentproblemiterations1d, currentproblemiterations2d, currentproblemiterations3d, 15, 5, 5);
    set3(currentproblemresidual1d, currentproblemresidual2d, currentproblemresidual3d, 1e-10);
    set3(currentproblemcgiterations1d, currentproblemcgiterations2d, currentproblemcgiterations3d, 1000, 2000,
         500);
    // Close to the limit of double precision: the spacing of doubles at 1 is about 2.2e-16, so
    // 1e-14 is only some 45 of these steps. A relative residual can hardly be pushed much lower,
    // however many iterations are allowed.
    set3(currentproblemcgresidual1d, currentproblemcgresidual2d, currentproblemcgresidual3d, 1e-14);

    set3(schroedmassanisotropic1dl, schroedmassanisotropic2dl, schroedmassanisotropic3dl, false);
    boxintegrationl = false;
    // LAPACK works on dense or banded matrices, which fits the small matrices of 1D. ARPACK
    // iterates for a few eigenvalues of a large sparse matrix, which fits 2D and 3D, and as an
    // iterative method it needs an iteration limit and a residual.
    set3(schroedinger1bandevsolv1d, schroedinger1bandevsolv2d, schroedinger1bandevsolv3d,
         std::string("lapack"), std::string("arpack"), std::string("arpack"));
    schroedinger1bandshiftinvertl = false;
    set3(schroedinger1banditerations1d, schroedinger1banditerations2d, schroedinger1banditerations3d, 1000);
    set3(schroedinger1bandresidual1d, schroedinger1bandresidual2d, schroedinger1bandresidual3d, 1e-12);
    set3(schroedinger1bandmoreev1d, schroedinger1bandmoreev2d, schroedinger1bandmoreev3d, 5);
    schroedingerchearnelcutoff = 5.0;
    schroedingerchearnhlcutoff = 5.0;

    set3(schroedingerkpdiscrc1d, schroedingerkpdiscrc2d, schroedingerkpdiscrc3d,
         std::string("finitedifference1D"), std::string("finite-differences"),
         std::string("finite-differences"));
    set3(schroedingerkponesided1dl, schroedingerkponesided2dl, schroedingerkponesided3dl, false);
    set3(schroedingerkpevsolv1d, schroedingerkpevsolv2d, schroedingerkpevsolv3d, std::string("lapack"),
         std::string("arpack"), std::string("arpack"));
    schroedingerkpshiftinvertl = false;
    // The limit grows with the dimension, 100, 200, 500, while the residual below is loosened from
    // 1e-7 over 1e-6 to 1e-5, so a 3D solve may take more steps and still end less exact than a 1D
    // one.
    set3(schroedingerkpiterations1d, schroedingerkpiterations2d, schroedingerkpiterations3d, 100, 200, 500);
    set3(schroedingerkpresidual1d, schroedingerkpresidual2d, schroedingerkpresidual3d, 1e-7, 1e-6, 1e-5);
    set3(schroedingerkpmoreev1d, schroedingerkpmoreev2d, schroedingerkpmoreev3d, 5);
    set3(schroedingerpoissonproblem1d, schroedingerpoissonproblem2d, schroedingerpoissonproblem3d,
         std::string("precor"));
    set3(schroedingerpoissonprecoriter1d, schroedingerpoissonprecoriter2d, schroedingerpoissonprecoriter3d,
         12);
    set3(schroedingpoissonprecorresid1d, schroedingpoissonprecorresid2d, schroedingpoissonprecorresid3d,
         1e-9);

    // Integer sizes, ten times larger in 3D than in 2D. They are held as int, so with the usual 32
    // bits a raised value must stay below about 2.1e9.
    poissonallocateauxiliary2d = 500000;
    poissonallocateauxiliary3d = 5000000;
    currentallocateauxiliary2d = 500000;
    currentallocateauxiliary3d = 5000000;
    phiv_initial = 0.0;
    zeropotentiall = false;
    calcbuiltinpot_qm_l = false;
    // Here the three values belong to the axes x, y and z, not to the dimensions 1D, 2D and 3D;
    // set3 only serves to assign three variables.
    set3(poissonboundcond_x_c, poissonboundcond_y_c, poissonboundcond_z_c, std::string("neu"));
    // The scale rises by a factor of 1e9 with each added dimension, while the current scale stays
    // at 1 throughout.
    set3(scalepoisson1d, scalepoisson2d, scalepoisson3d, 1.0, 1e9, 1e18);
    set3(scalecurrent1d, scalecurrent2d, scalecurrent3d, 1.0);

    // The mode is text, not a number, so it has to be compared with "4" and not with 4.
    set3(fermifunctionmode1d, fermifunctionmode2d, fermifunctionmode3d, std::string("4"));
    set3(fermifunctionprecision1d, fermifunctionprecision2d, fermifunctionprecision3d, 1e-6);
    set3(separationenergyshift1d, separationenergyshift2d, separationenergyshift3d, 0.05);
    separationenergyshift_ev = 0.0;
    varshniparametersonl = true;
    latticeconstantstempcoeffonl = true;
    luttingerparametersl = false;
    luttinger_kappal = false;
    luttinger8x8kpl = false;
    valencebandmassesfromkpl = false;
    kpcvtermsymmetrizationl = false;
    kpvvtermsymmetrizationl = false;
    kp_8x8from6x6paramsl = false;
    kp_8x8calculates_l = false;
    // With both rescale flags false neither rescaling is selected, which makes this a third state
    // beside the two named ones.
    kp_8x8_rescale_s_to_one = false;
    kp_8x8_rescale_s_to_zero = false;
    momentummatrixelement_ev_l = true;
    straintransforms_k_vectors = false;
    brokengapl = false;
    fullbanddensityl = false;
    piezochargeatboundariesl = false;
    pyrochargeatboundariesl = false;
    piezoconstantszerol = false;
    pyroconstantszerol = false;
    piezosecondorderl = false;
    discretize_only_oncel = true;
    discontinouschargedens1bandl = false;

    superlatticeoptionc = "whole";
    superlatticewhichpointsc = "positive";
    sl_savewavefunctionsl = true;

    xc_polarizedl = false;
    xc_exchangel = false;
    xc_correlationl = false;
    coulombmatrixelementl = false;
    calculateexcitonl = false;
    excitonlambdal = false;
    excitonlambda = 0.0;
    excitonlambdasteplengthl = false;
    // The step length is non-zero although its flag is false, so the flag and not the value tells
    // whether a step length was set.
    excitonlambdasteplength = 1e-10;
    excitoniterations = 5;
    excitonresidual = 1e-5;
    excitonelectronstatenumber = 1;
    excitonholestatenumber = 1;
    totalnumelstatesexciton = 1;
    totalnumhlstatesexciton = 1;
    // Input lines count from 1, so 0 can stand for no line. The totals above cannot show this
    // themselves, because their default 1 is also a possible input.
    totalnumelstatesexciton_line = 0;
    totalnumhlstatesexciton_line = 0;
    electronholescreeningl = false;
    impurityscreeningl = false;
    impurityscreeningdonorl = false;
    impurityscreeningacceptorl = false;
    tightbindingmethodc = "bulk-zincblende-sp3s*-nn";
    // Clears all 16 entries along with the count below, so that a run which sets fewer parameters
    // than the one before does not find old values behind its own.
    tightbindingparametersv.fill(0.0);
    numberoftbparameters = 0;
    potentialfluctuation = 0.0;
    fluctuationenergygridstep = 1e-4;
    fluctuation_sigma_factor = 4.0;
    numberofpotflucparameters = 0;
    tbcalculateparameterc = "no";
    cbr_arccosc = "arccos";
}

// The two steps must keep this order. With a debug level of 2, set_defaults makes debugl true and
// the line after it turns it off; the other way round the flag would stay true.
void reset() {
    set_defaults();
    debugl = false; // as at program start, whatever the debug level is now
}

// Hands reset over by constructing an object during static initialisation, so nothing in this file
// calls reset itself. The initialiser that follows uses the comma operator because set_defaults
// returns nothing: the call runs first, then true becomes the value of a constant that exists only
// for that side effect.
const run_state::registrar registered{reset};

namespace {
// The settings hold their defaults from program start on.
[[maybe_unused]] const bool defaults_at_start = (set_defaults(), true);
} // namespace

} // namespace sq3::control_numeric
