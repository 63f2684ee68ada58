// The dispatch shared by the carrier density at an address (densities) and
// its derivative with respect to the potential (deriv_densities): what kind
// of point the address is, which bands of a quantum cluster are classical,
// single-band or k.p, and the classical band densities and tails.
//
// Units: energies in J, potentials in V, betav in 1/J, beta_ev_v in 1/V;
// the densities of states carry |q|, so results are charge densities in
// C/m^3 (derivatives in C/(m^3 V)). The magnitude is computed; the callers
// negate it for electrons.
#pragma once

#include "common/one_based.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sq3::density_dispatch {

// The internal option a density call asks for.
enum class option { full, classical, classical_part, quantum_part, full_band_background };

struct fermi_settings {
    char mode = '4';
    double precision = 1e-6;
};

struct request {
    int adr = 0;
    double phi = 0.0;   // V
    double delta = 0.0; // V, level shift of the quantum states
    bool electron = true;
    std::string_view chargec = "el";
    int band = 0;   // 0 all bands, else one band
    int num_ev = 0; // 0 all states
    std::string_view spinc = "BothSpin";
    option opt = option::full;
    int deriv = 0; // 0 density, 1 derivative with respect to phi
};

// Stops with "Error <routine>: <name> has wrong size." unless size is the
// number of grid points.
void check_size(std::string_view routine, std::string_view name, std::size_t size);

// Stops with "Error density: Index i out of range." unless adr is a grid
// point address (1-based).
void check_address(int adr);

// Stops with "Error density: Band selector out of range." and the request's
// data when r.band is negative.
void check_band(const request& r);

// true for "el", false for "hl"; anything else stops with
// "Error density: chargeC ill-defined.".
bool electron_carrier(std::string_view chargec);

// Translates the optional option argument; an unknown one (or "fb_bg" when
// background_allowed is false) stops with "Error density: optionC_in ill-defined.".
option translate_option(const std::string_view* optionc, bool background_allowed);

// What the treatments of a cluster material's bands ask of a carrier's
// density, in band order: a classical band, the k.p states of the cluster
// (taken once) with the part of their band above the separation energy, or
// a single-band equation with the part of its band above its separation
// energy. It depends on the cluster, its material, the carrier, the band
// selector, the option and the full-band setting alone, while the material
// data and the states stay as they are.
struct band_step {
    enum class kind { classical, kp, sg } what;
    int band;
    int num_sg;   // sg: the equation
    bool states;  // kp, sg: the quantum part is asked for
    bool tail;    // kp, sg: the classical part above e_sep is asked for
    double e_sep; // kp, sg: the separation energy, eV (unshifted)
};

// The steps of the requests of one carrier, option and band selector in
// material mat of cluster num_qc (nb its band count), once built.
struct cluster_plan {
    bool electron = true;
    option opt = option::full;
    int band = 0;
    bool built = false;
    int num_qc = 0, mat = 0, nb = 0;
    std::vector<band_step> steps;
};

// The parts of the density that several requests at one node share: the
// quantum cluster of the node, the single-band sums of each Schroedinger
// equation (all states and each state alone) and the classical density of
// each band, with and without a lower edge. A request through it looks its parts up instead of computing them
// again; they stay valid while the node, the potential, the shift, the
// carrier, the derivative order and the Fermi settings keep the same bits,
// and are dropped on any change of these. The caller holds it over the
// requests of one pass over the nodes at most, while the states and
// material data stay as they are. It keeps its storage, and the plans of
// the band treatments, from node to node.
class node_memo {
  public:
    // Drops the parts unless r and fs name the node of the stored ones: the
    // comparison inline, the change of node out of line.
    void enter(const request& r, const fermi_settings& fs) {
        if (!valid_ || adr_ != r.adr || phi_ != std::bit_cast<std::uint64_t>(r.phi) ||
            delta_ != std::bit_cast<std::uint64_t>(r.delta) || electron_ != r.electron || deriv_ != r.deriv ||
            mode_ != fs.mode || precision_ != std::bit_cast<std::uint64_t>(fs.precision))
            change_node(r, fs);
    }

    // count slots from first; while not whole, only the first `known` hold
    // their states and `all` is unset.
    struct sg_part {
        int num_qc, num_sg, iqc, mat, first, count, known;
        bool whole;
        double all;
    };
    struct band_part {
        int band;
        bool from_edge;
        std::uint64_t edge_bits;
        double value;
    };
    std::vector<sg_part> sg;
    std::vector<double> states; // per-state sums of the sg parts, sg_part::first + ev - 1
    std::vector<band_part> bands;
    // The node's cluster, local index and cluster material (0 until found).
    bool located = false;
    int num_qc = 0, iqc = 0, mat = 0;

    // The plan of r's carrier, option and band selector (unbuilt when new).
    // The plans stay from node to node, as the material data and states do.
    // The requests at each node come in one order: the plan after the last
    // one found is tried here, the others in plan_search.
    cluster_plan& plan_of(const request& r) {
        const std::size_t n = plans.size();
        if (n > 0) {
            const std::size_t j = last_plan_ + 1 >= n ? 0 : last_plan_ + 1;
            cluster_plan& e = at1(plans, j + 1);
            if (e.electron == r.electron && e.opt == r.opt && e.band == r.band) {
                last_plan_ = j;
                return e;
            }
        }
        return plan_search(r);
    }
    std::vector<cluster_plan> plans;

  private:
    void change_node(const request& r, const fermi_settings& fs);
    cluster_plan& plan_search(const request& r);
    std::size_t last_plan_ = 0; // index of the plan plan_of found last
    bool valid_ = false;
    int adr_ = 0, deriv_ = 0;
    bool electron_ = true;
    char mode_ = '4';
    std::uint64_t phi_ = 0, delta_ = 0, precision_ = 0;
};

// Checks address, carrier and selectors of a call, then sets the Fermi
// settings of the domain dimension and returns the magnitude of the density
// (or of its derivative). Stops on every fault named in the module headers.
double point_density(const request& r, fermi_settings& settings, node_memo* memo = nullptr);
// point_density for each state selector num_evs[j] in place of r.num_ev,
// into results[j] (as many as num_evs): the same values, with the checks and
// look-ups of the node made once.
void point_densities(const request& r, fermi_settings& settings, node_memo* memo,
                     std::span<const int> num_evs, std::span<double> results);

// point_densities without the checks and the settings look-up, for a caller
// that made them once for many requests: r names an address, a band and
// selectors that the checks pass, settings the Fermi settings of the domain
// dimension.
void node_densities(const request& r, const fermi_settings& settings, node_memo* memo,
                    std::span<const int> num_evs, std::span<double> results);

// The charge of both carriers at every address with the shift deltav(adr):
// the hole magnitude plus the negated electron magnitude of the full
// density (deriv 0) or of its derivative (deriv 1), all bands and states,
// what the per-address calls without option sum, with their checks and
// settings look-ups made once. settings receives the Fermi settings the
// calls used (unchanged when there are no addresses).
void carrier_charge(std::span<const double> phiv, std::span<const double> deltav, int deriv,
                    std::span<double> chargev, fermi_settings& settings);

// The classical charge at every address, the hole magnitude plus the
// negated electron magnitude (deriv 0), or the same of the derivatives
// (deriv 1): what the per-address calls with option "class" sum, without
// repeating their argument checks and settings look-ups at every address.
// settings receives the Fermi settings the calls used (unchanged when there
// are no addresses).
void classical_charge(std::span<const double> phiv, int deriv, std::span<double> chargev,
                      fermi_settings& settings);

// The charge density (deriv 0) or its derivative (deriv 1) of the carrier
// chargec at address adr and potential phi as densities::density and
// deriv_densities::deriv_density give it with option "class" (all bands,
// all states, any shift; negative for electrons), without translating an
// option text: the checks of the address and the carrier, the classical
// magnitude of every band, and the Fermi settings of the domain dimension
// that the call took into precision and mode.
double classical_point_density(int adr, double phi, std::string_view chargec, int deriv, double& precision,
                               char& mode);

// The Fermi settings of the domain dimension, as every density call takes them.
fermi_settings dimension_settings();

// classical_point_density(adr, phi, "el" or "hl", 0, ...) for a caller that
// walks many addresses: adr a grid point address and settings those of
// dimension_settings(), both checked or taken once by the caller.
double classical_density_at(int adr, double phi, bool electron, const fermi_settings& settings);

// The product of the classical electron and hole magnitudes at every
// address, each what the per-address call with option "class" gives (the
// electron one taken before the hole one), without the checks and settings
// look-ups of those calls at every address. settings as for classical_charge.
void classical_products(std::span<const double> phiv, std::span<double> productv, fermi_settings& settings);

} // namespace sq3::density_dispatch
