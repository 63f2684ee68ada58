/*
 * Holds the one process-wide copy of the NEGF state, which other code reads and writes directly,
 * with no accessor or lock in between. The impurity self-energy code, for instance, takes greenrt4
 * and greenlt4, the profiles and the coupling table from here and adds its result into selfrt4 and
 * selflt4. Two functions take the state back: one frees the arrays and leaves the scalars alone,
 * the other also restores the start values. The second runs once during static initialisation,
 * after all the definitions, so a static initialiser in another translation unit must not rely on
 * these values.
 */
#include "green/global_variables.hpp"

#include "common/run_state.hpp"

namespace sq3::global_variables {

bool gainl, solvepoissonequationl, first_order_bornl, rescaling_greenl, calculatetransmissionl;
bool correlationfunctionoutputl, outputquasifermilevell, k_resolvedl, readinputfileagainl,
    originalnegfoutputl;
bool getcbprofilel, getpotentiall, getpotentialguessravelinl, getpotentialguesschempotl;
bool geteffmassprofilel, getnonparabolicityprofilel, getdielectricprofilel, getalloyprofilel;
bool getdopingprofilel, gettotaldopingprofilel;
bool zero_driftvector_in_contactsl, given_slopel, use_max_driftvectorl;
bool elastic_acoustic_phonon_scatteringl, inelastic_acoustic_phonon_scatteringl, pop_phononl;
bool electron_electronl, charged_impl, inter_facel, gaussian_correlationl, alloy_scatteringl;
bool ballisticl, tormig_approximationl, boostl, plasmonl;
bool entropicl, contact_occl, heated_leadsl, contact_poissl, laser_contactl, direct_contactl;

int gainoutputevery_nth_iteration, photon_number, save_every_nth_iteration;
// The impurity code uses sc_boost_factor as a modulus once boostl is set, so it must be non-zero
// by then. It keeps the Ez intervals k with k % f == 1 % f: a factor of 3 gives k = 1, 4, 7, while
// a factor of 1 gives every k, because 1 % 1 is 0.
int contact_scat, sc_boost_factor;
std::array<int, 4> periodic_boundarym;
int number_of_lopairs, number_of_plasmonpairs;

double max_energy_factor, grid_power, e_grid_power;
double min_photon, max_photon;
std::array<double, 2> gainintegratedevicefromtov;
double schroedpoissonpredictor_lambda;
double built_in_potential;
double poisson_slope;
double driftvector_maximum, off_drift, multi_drift, left_drift, right_drift;
double pauli, artificial_acoustic;
double contact_sc_pot;
double sc_boost_limit, contact_sc_limit, heated_part;
double contact_temperature, left_contact_temperature, right_contact_temperature;
double contact_den_diff, slope_limit;
double max_ee_transfer, plasmon_cutoff, max_phonon;
std::array<double, 2> contact_densityv;
// eta scales the impurity self-energies linearly through eta / (4 delta^2); while it still has its
// start value 0, that mechanism contributes nothing.
double kappa, beta, eta;

char contact_typec;
std::string poissonnewtonmethodc, schroedingerpoissonpredictorc;
std::string crystal_type_negf_c;
// File names are appended by plain concatenation, so the trailing separator matters: "out/" yields
// "out/dopingM.dat", "out" would yield "outdopingM.dat".
std::string greendirectoryc, greendirectorycontactc, greendirectoryscratesc, greendirectorytestdebugc;
std::string greendirectorystopc, greendirectory_k_resolvedc, structuredirectoryc, convergencedirectoryc;
std::string negfdirectorystructurec, negfdirectoryconvergencec, negfinputdirectoryc;
std::string filenameiterationsdensityc, filenameiterationscurrentc;

int poisson_counter, cycle_counter;
int poissonslopecounter, convergencycounter, convergencycounter_temp, min_pot_convergencycounter;
double min_pot, aver_current, left_avercurrent, right_avercurrent;
double density_convergence;

// The impurity code adds to selfrt4 and selflt4 and does not clear them, so old contents stay in
// the sum unless they are zeroed first. In their band layout the matrix elements (5,3) and (3,5)
// both sit in row 3, at d = 2 and d = -2; rows with k + |d| > nz match no matrix element.
negf_array<complex8, 4> greenrt4, greenlt4;
negf_array<complex8, 4> selfrt4, selflt4;
negf_array<complex8, 5> contact_greenrt5, contact_selflt5, selfbrt5, selfblt5;
negf_array<complex8, 3> coh_selfbrt3;
negf_array<complex8, 3> g0_diagt3;
negf_array<complex8, 3> g0_upt3, g0_downt3;
negf_array<complex8, 2> unitym;

negf_array<double, 1> e_mappingv, ez_mappingv;
negf_array<double, 1> kineticv;
// kineticm(1, i) divides the Ez step in the impurity sum, so it must be filled and non-zero for
// each total energy that lies above an Ez point.
negf_array<double, 2> kineticm, non_par_massm;
negf_array<double, 2> int_massm;
negf_array<double, 2> ez_spectrumm;
negf_array<double, 1> average_spectrum_e_v, average_spectrum_ez_v;
negf_array<bool, 2> lo_couplingm, plasmon_couplingm;

// The sign of dopingv counts. For neighbouring values 2 and -4 the averaged impurity form uses the
// window mean -1, the full form its modulus 1.
negf_array<double, 1> dopingv, ex_potentialv, potentialv, massv, non_parabolv;
// The impurity factor divides by the square of a window mean of dielec_eps0v: values 12 and 14
// average to 13 and give 1/169. A zero mean would make it infinite.
negf_array<double, 1> dielec_eps0v, dielec_epsinfv, roughness_widthv, correlation_lengthv;
negf_array<double, 1> alloy_concentrationv, alloy_pot_differencev;
negf_array<double, 1> densityv, old_densityv;
negf_array<double, 1> currv;
negf_array<double, 1> left_contact_potv, right_contact_potv;
negf_array<double, 1> min_potv;

// The first index is the distance |d|, so the bands d and -d share an entry. With the boost only
// both ends of each kept interval are filled in the second index, for a factor of 3 the columns 1,
// 2, 4, 5, 7, 8.
negf_array<double, 4> theta_integral6t4;
negf_array<int, 1> lo_abs_numberv, lo_emi_numberv;
negf_array<double, 1> lo_abs_normv, lo_emi_normv;
negf_array<coupled_pairs, 1> lo_pairsv;
negf_array<double, 5> lo_theta_intt5;
negf_array<int, 1> plasmon_abs_numberv, plasmon_emi_numberv;
negf_array<double, 1> plasmon_abs_normv, plasmon_emi_normv;
negf_array<coupled_pairs, 1> plasmon_pairsv;
negf_array<double, 5> plasmon_theta_intt5;
negf_array<double, 5> theta_wl_debyet5;
negf_array<double, 2> besselm, ellipticm, besselym;

// Also runs on arrays that were never allocated, at program start and for mechanisms that are
// switched off, so deallocate() has to accept those. An array added to the module needs an entry
// here, or it stays allocated into the next run.
void release_arrays() {
    // Takes the arrays by reference, so the module's own storage is freed; the fold lets one call
    // mix element types and ranks.
    auto release = [](auto&... a) { (a.deallocate(), ...); };
    release(greenrt4, greenlt4, selfrt4, selflt4, contact_greenrt5, contact_selflt5, selfbrt5, selfblt5,
            coh_selfbrt3, g0_diagt3, g0_upt3, g0_downt3, unitym);
    release(e_mappingv, ez_mappingv, kineticv, kineticm, non_par_massm, int_massm, ez_spectrumm,
            average_spectrum_e_v, average_spectrum_ez_v, lo_couplingm, plasmon_couplingm);
    release(dopingv, ex_potentialv, potentialv, massv, non_parabolv, dielec_eps0v, dielec_epsinfv,
            roughness_widthv, correlation_lengthv, alloy_concentrationv, alloy_pot_differencev, densityv,
            old_densityv, currv, left_contact_potv, right_contact_potv, min_potv);
    release(theta_integral6t4, lo_abs_numberv, lo_emi_numberv, lo_abs_normv, lo_emi_normv, lo_pairsv,
            lo_theta_intt5, plasmon_abs_numberv, plasmon_emi_numberv, plasmon_abs_normv, plasmon_emi_normv,
            plasmon_pairsv, plasmon_theta_intt5, theta_wl_debyet5, besselm, ellipticm, besselym);
}

// Must not run while threads of an energy loop are still reading the module, since it frees the
// arrays they index. Each scalar is named by hand, so one left out would carry its value into the
// next run.
void reset() {
    for (bool* b : {&gainl,
                    &solvepoissonequationl,
                    &first_order_bornl,
                    &rescaling_greenl,
                    &calculatetransmissionl,
                    &correlationfunctionoutputl,
                    &outputquasifermilevell,
                    &k_resolvedl,
                    &readinputfileagainl,
                    &originalnegfoutputl,
                    &getcbprofilel,
                    &getpotentiall,
                    &getpotentialguessravelinl,
                    &getpotentialguesschempotl,
                    &geteffmassprofilel,
                    &getnonparabolicityprofilel,
                    &getdielectricprofilel,
                    &getalloyprofilel,
                    &getdopingprofilel,
                    &gettotaldopingprofilel,
                    &zero_driftvector_in_contactsl,
                    &given_slopel,
                    &use_max_driftvectorl,
                    &elastic_acoustic_phonon_scatteringl,
                    &inelastic_acoustic_phonon_scatteringl,
                    &pop_phononl,
                    &electron_electronl,
                    &charged_impl,
                    &inter_facel,
                    &gaussian_correlationl,
                    &alloy_scatteringl,
                    &ballisticl,
                    &tormig_approximationl,
                    &boostl,
                    &plasmonl,
                    &entropicl,
                    &contact_occl,
                    &heated_leadsl,
                    &contact_poissl,
                    &laser_contactl,
                    &direct_contactl})
        *b = false;
    for (int* i :
         {&gainoutputevery_nth_iteration, &photon_number, &save_every_nth_iteration, &contact_scat,
          &sc_boost_factor, &number_of_lopairs, &number_of_plasmonpairs, &poisson_counter, &cycle_counter,
          &poissonslopecounter, &convergencycounter, &convergencycounter_temp, &min_pot_convergencycounter})
        *i = 0;
    periodic_boundarym = {};
    // Five scalar doubles are absent from this list because they start from non-zero values,
    // assigned below.
    for (double* d : {&max_energy_factor,
                      &grid_power,
                      &e_grid_power,
                      &min_photon,
                      &max_photon,
                      &schroedpoissonpredictor_lambda,
                      &built_in_potential,
                      &poisson_slope,
                      &off_drift,
                      &multi_drift,
                      &left_drift,
                      &right_drift,
                      &artificial_acoustic,
                      &contact_sc_pot,
                      &sc_boost_limit,
                      &contact_sc_limit,
                      &heated_part,
                      &contact_temperature,
                      &left_contact_temperature,
                      &right_contact_temperature,
                      &contact_den_diff,
                      &slope_limit,
                      &max_phonon,
                      &kappa,
                      &beta,
                      &eta,
                      &min_pot,
                      &aver_current,
                      &left_avercurrent,
                      &right_avercurrent})
        *d = 0.0;
    gainintegratedevicefromtov = {};
    contact_densityv = {};
    driftvector_maximum = -1.0;
    pauli = 0.5;
    max_ee_transfer = 3.0;
    plasmon_cutoff = 0.05;
    density_convergence = 1.0;

    contact_typec = ' ';
    poissonnewtonmethodc.clear();
    schroedingerpoissonpredictorc.clear();
    crystal_type_negf_c = "zb";
    for (std::string* s :
         {&greendirectoryc, &greendirectorycontactc, &greendirectoryscratesc, &greendirectorytestdebugc,
          &greendirectorystopc, &greendirectory_k_resolvedc, &structuredirectoryc, &convergencedirectoryc})
        s->clear();
    // Unlike the directories just cleared, these texts have defaults, which hold until something
    // overwrites them.
    negfdirectorystructurec = "structure/";
    negfdirectoryconvergencec = "convergence/";
    negfinputdirectoryc = "input_files/NEGF/";
    filenameiterationsdensityc = "iterations_density.mtx";
    filenameiterationscurrentc = "iterations_current.mtx";

    // Afterwards no element may be accessed before a new allocate(), and pointers or views taken
    // earlier into the arrays dangle.
    release_arrays();
}

namespace {
// Passes the function itself, not its result; the separate call below is what sets the values for
// the first run.
const run_state::registrar registered{reset};
// The start values from program start; the values above are defined before
// this line, so they exist when it runs.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::global_variables
