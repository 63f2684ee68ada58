// The net recombination of electrons and holes and the generation of
// carriers that balance the divergence of the currents: Shockley-Read-Hall
// recombination through a trap at the intrinsic level with
// doping-dependent lifetimes, Auger recombination and direct (band-to-band)
// recombination, each switched on per simple-drift model, with the
// per-material parameters of the point's current cluster (alloys
// interpolated with bowing). Besides the rates: their change for given
// changes of the two densities (the Newton Jacobians), the rate of one kind
// at a solution address, the rate integrated over a node's control volume,
// and the generation rate of a material grid point.
//
// Nothing is kept between calls. Units: densities, their changes and the
// doping in m^-3 in the point-level operations; the address-level ones
// (suffix _input, getrecombinationrate) take the carrier densities as the
// density routines give them, charge densities in C/m^3. Rates in
// m^-3 s^-1. The database values are in cm units: reference densities
// cm^-3, the direct coefficient cm^3/s, the Auger coefficients cm^6/s,
// lifetimes s.
//
// A point of no current cluster, of a "deactivated" model, and every point
// of a run without current clusters contributes rate 0.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::mod_recombination {

// C (n p - ni^2), or its change C (p dn + n dp).
double direct_recombination(int i_material, double n, double p, double dn, double dp, double ni,
                            bool derivative);
// (n p - ni^2) / (tau_p (n + ni) + tau_n (p + ni)) with tau = tau_0 / (1 + N / N_ref),
// or its change dR/dn dn + dR/dp dp.
double srh_recombination(int i_material, double doping, double n, double p, double dn, double dp, double ni,
                         bool derivative);
// (C_n n + C_p p) (n p - ni^2), or its change.
double auger_recombination(int i_material, double n, double p, double dn, double dp, double ni,
                           bool derivative);

// The rate of each mechanism, as the total's parts.
struct recombination_parts {
    double srh = 0.0, auger = 0.0, direct = 0.0;
};

// The total rate at a point; `parts`, when given, receives the mechanisms'
// rates. A transport model other than "simple-drift-model" or
// "deactivated" ends the run.
double get_recombination(int i_material, double doping, double n, double p, double ni,
                         recombination_parts* parts = nullptr);
// The change of the total rate for the changes dn, dp; a point of a
// "deactivated" model (or any model but "simple-drift-model") ends the run.
double get_deriv_recombination(int i_material, double doping, double n, double p, double dn, double dp,
                               double ni);

// The same at solution address `adr` with charge densities; the doping is
// that of the address.
double get_recombination_input(int i_material, int adr, double n, double p, double ni,
                               recombination_parts* parts = nullptr);
double get_deriv_recombination_input(int i_material, int adr, double n, double p, double dn, double dp,
                                     double ni);

// The rate of kind "SRH", "Auger", "direct" or "total" (trailing blanks
// ignored, case significant) at address adr, from the present densities
// and the intrinsic density there; any other kind ends the run.
double getrecombinationrate(int adr, std::string_view kind);

// getrecombinationrate(adr, "total") of every address adr into totalv(adr)
// (as many as the addresses), the look-ups that do not depend on the
// address made once.
void total_rates(std::span<double> totalv);

// The rate "total" at address adr from the electron and hole densities n
// and p (C/m^3, magnitudes taken) that the caller holds for the present
// potential with the quantum levels unshifted, as getrecombinationrate
// would evaluate them: a whole-matrix assembly passes the densities it has
// evaluated already instead of evaluating them again.
double getrecombinationrate_from(int adr, double n, double p);

// The total rate integrated over the control volume of node (i, j, k),
// times |e| (a charge rate); with average = true the rate averaged over the
// volume instead (average = false ends the run).
double getintegratedrecombination(int i, int j, int k, std::optional<bool> average = std::nullopt);

// The generation that the current equation of carrier chargec ("el" or
// "hl") takes at address adr (m^-3 s^-1): that of the address's material
// grid point (getgenerationrate) and the quantum-state generation of the
// carrier at the address's node, as the integrated 1D current takes them
// (current_block::updaterecombinationrate). 0 in a dark run.
double generation_at(int adr, std::string_view chargec);

// Whether any current equation of the run takes a generation: imported
// generation data, the light of the solar-cell calculation, or quantum-state
// rates of a 1D quantum run.
bool generation_on();

// The net rate of the current equation of carrier chargec, the total
// recombination less generation_at, integrated over the control volume of
// node (i, j, k), times |e| (a charge rate): the rate the box equations of
// the carrier balance. In a dark run it is getintegratedrecombination(i, j, k)
// to the last bit.
double getintegratednetrate(int i, int j, int k, std::string_view chargec);

// The derivative of getintegratedrecombination(i, j, k) with respect to the
// unknowns of the node: option 1 the potential, 2 the electron and 3 the
// hole quasi-Fermi potential (V), each taken at every address the integral
// reads; another option ends the run. A carrier density depends on the
// potential and its quasi-Fermi potential through their sum, so d|rho_n|
// = -d rho_n/d phi and d|rho_p| = d rho_p/d phi per volt.
double getintegratedrecombination_derivative(int i, int j, int k, int option);
// The same for each of up to three options, into values (as many as
// options), the densities and their changes at each address looked up
// once for all of them.
void getintegratedrecombination_derivatives(int i, int j, int k, std::span<const int> options,
                                            std::span<double> values);

// The generation rate of material grid point i_material (m^-3 s^-1): the
// imported generation data and the light generation of the solar-cell
// calculation, each while it is on; 0 otherwise.
double getgenerationrate(int i_material);

} // namespace sq3::mod_recombination
