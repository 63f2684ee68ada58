// Single-band quantum densities at a point of a quantum cluster: the
// density laws of one eigenstate in each domain dimension (a 2D subband of a
// well, a 1D subband of a wire, a discrete level of a dot), the in-plane mass
// of each state averaged with its probability density, and the sum over the
// stored states of one Schroedinger equation that the point density adds to
// the classical part. With it, the Fermi-integral settings of each domain
// dimension that every density routine evaluates its integrals with.
//
// Units: energies in J (eigenvalues and the separation energy are stored in
// eV and multiplied by |q| here), beta in 1/J, beta_ev in 1/eV, psi2 = |psi|^2
// in m^-D (the stored wave functions are normalised per Angstrom^D), masses in
// units of m0. The laws return m^-3 (deriv 0) or m^-3 V^-1 (deriv 1).
// Carrier "el" or "hl"; carrier index 1 electrons, 2 holes.
#pragma once

#include "control_routines/control_numeric.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::sg_densities {

// Carrier index of chargec (1 for "el", 2 for "hl"); any other code prints
// "Error <routine>: chargeC ill-defined." and stops.
int carrier_index(std::string_view routine, std::string_view chargec);

// |q| times the density (deriv 0) or its derivative with respect to the
// potential (deriv 1) of Schroedinger equation num_sg at local point iqr of
// cluster num_qc, material num_mat of the cluster; num_ev 0 sums all states,
// num_ev > 0 takes that state alone (0 beyond the stored ones); delta (V)
// lowers every level and the separation energy. States above the separation
// energy (electrons; below it for holes) are left to the classical part.
double sg_dens(std::string_view chargec, int num_qc, int num_sg, int num_ev, int iqr, int num_mat,
               double delta, int deriv);
// sg_dens for all states at once: returns the value of num_ev 0 and puts
// the value of num_ev = ev into per_state[ev - 1] for every stored state
// (per_state holds sg_dens_state_count entries), bit for bit as the calls
// state by state give them. Only where sg_dens_states_apply(num_qc): the sum
// over all states of the contact-block-reduction cluster is no sum of states.
double sg_dens_states(std::string_view chargec, int num_qc, int num_sg, int iqr, int num_mat, double delta,
                      int deriv, std::span<double> per_state);
// The per-state values of sg_dens_states for the states 1 .. per_state.size()
// alone (0 beyond the stored states), bit for bit the same, without the sum
// over all states.
void sg_dens_first_states(std::string_view chargec, int num_qc, int num_sg, int iqr, int num_mat,
                          double delta, int deriv, std::span<double> per_state);
int sg_dens_state_count(std::string_view chargec, int num_qc, int num_sg);
bool sg_dens_states_apply(int num_qc);

// The density that the contact-block-reduction (CBR) transport injects at
// local point iqr of its main cluster, for single-band equation num_sg and
// degeneracy entry d of the CBR carrier: the transverse occupation of each
// energy point (the subband law of the domain dimension with |psi|^2 = 1,
// at the chemical potential of the lead, or at the trial quasi-Fermi level
// when cbr_mod::quasifermilevell is set) times the LDOS of the lead and the
// width of the energy cell. m^-3 (deriv 0).
//   sg_dens_cbr_forenergylead: one energy point ie and lead;
//   sg_dens_cbr_forenergy: summed over the leads;
//   sg_dens_cbr: summed over the energy points.
double sg_dens_cbr(int iqr, int num_sg, int d, double g, double delta, int deriv);
double sg_dens_cbr_forenergy(int iqr, int ie, int num_sg, int d, double g, double delta, int deriv);
double sg_dens_cbr_forenergylead(int iqr, int ie, int lead, int num_sg, int d, double g, double delta,
                                 int deriv);
// The transverse occupation alone (m^-2 in 1D, m^-1 in 2D, 1 in 3D), which
// depends on the energy point, the lead and the mass m only; callers that
// sweep many points with one mass compute it once per energy and lead.
double cbr_transverse_factor(int ie, int lead, double m, double g, double delta, int deriv);
// The in-plane mass of the CBR carrier at local point iqr of the main cluster
// (0 in 3D, where the law needs none).
double cbr_parallel_mass(int iqr, int num_sg, int d);
// The CBR equation (1 .. cbr_mod::total_num_sg) of single-band equation
// num_sg and degeneracy entry d; a pair outside the table stops.
int cbr_equation_of(int num_sg, int d);

// One state of energy de: the density of its 2D subband (1D domains) up to
// the optional cut-off energy e_cut.
double dens_subband1d(std::string_view chargec, double m, double psi2, double de, double beta, double e_f,
                      double g, int deriv, std::optional<double> e_cut = std::nullopt);
// A function's value at the last argument it was asked for, keyed on the
// argument's bits.
struct last_value {
    std::uint64_t key = 0;
    double value = 0.0;
    bool known = false;
};
// dens_subband1d of many states or nodes at one cut-off energy, bit for bit
// as the single calls with e_cut give them: the term of the cut-off depends
// on the call only through e_f and is found once for a run of calls at the
// same Fermi level (the same bits).
class subband1d_at_cut {
  public:
    subband1d_at_cut(std::string_view chargec, double beta, double e_cut, int deriv);
    double operator()(double m, double psi2, double de, double e_f, double g);

  private:
    bool hl_;
    double beta_, e_cut_;
    int deriv_;
    last_value cut_;  // the cut-off's term at the last Fermi level
    last_value last_; // the subband law's function at the last reduced energy
};
// Its 1D subband (2D domains) between the subband bottom and e_cut.
double dens_subband2d(std::string_view chargec, double m, double psi2, double de, double beta, double beta_ev,
                      double e_f, double g, int deriv, double e_cut);
// A discrete level (3D domains), Fermi-occupied or with a fixed occupation.
double dens_subband3d(std::string_view chargec, double psi2, double de, double beta, double beta_ev,
                      double e_f, double g, int deriv, std::optional<double> factor = std::nullopt);

// The in-plane mass of state ev of degeneracy entry d at superlattice vector
// K, averaged with its probability density: the mean of the node masses
// weighted with |psi|^2 times the nodes' boxes, times the weight of entry d
// (1, or 0.5 for each entry of a mixed boundary); bc holds the boundary
// kinds of the entry, three characters per direction. 1D and 2D domains.
double getmassparallel_averaged(int num_qc, int charge, int num_sg, int d, int ev, std::string_view bc,
                                int K);
// Stores the averaged mass of states 1 .. n_ev after a solve (nothing in 3D).
void setmassparallel_averaged(int num_qc, int charge, int num_sg, int d, int n_ev, int K);
double get_mass_par_averaged(int num_qc, int charge, int num_sg, int d, int ev, int K);

// The exact-occupation factor of dot state ev from the bounds of
// "occupy-exactly-max/min-eigenvalues-per-band" (a bound not above 0 is off);
// empty when neither bound applies.
std::optional<double> checkspecialfermifactor(int ev, double n_max, double n_min);

// The method character ("3" or "4") and the precision of the Fermi
// integrals of domain dimension dim (1, 2, 3); another dim stops. Inline:
// every density request at a node asks for them.
[[noreturn]] void fermi_dimension_error(const char* routine, int dim);
inline char getfermifunctionmode(int dim) {
    const std::string* mode = nullptr;
    switch (dim) {
    case 1:
        mode = &control_numeric::fermifunctionmode1d;
        break;
    case 2:
        mode = &control_numeric::fermifunctionmode2d;
        break;
    case 3:
        mode = &control_numeric::fermifunctionmode3d;
        break;
    default:
        fermi_dimension_error("GetFermiFunctionMode", dim);
    }
    // An unset mode falls back to the reader's default, the rational approximation.
    return mode->empty() ? '4' : mode->front();
}
inline double getfermifunctionprecision(int dim) {
    switch (dim) {
    case 1:
        return control_numeric::fermifunctionprecision1d;
    case 2:
        return control_numeric::fermifunctionprecision2d;
    case 3:
        return control_numeric::fermifunctionprecision3d;
    default:
        fermi_dimension_error("GetFermiFunctionPrecision", dim);
    }
}

} // namespace sq3::sg_densities
