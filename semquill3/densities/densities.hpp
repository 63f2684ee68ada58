// Carrier charge densities at the unknowns: the one entry through which the
// Poisson and current solvers and the output obtain electron and hole
// densities, and the wrappers over the grid.
//
// density(adr, phi, delta, carrier, band, num_ev, spin [, option]) is the
// charge density in C/m^3 at unknown adr (1 .. gitter::lengvecv) for the
// potential phi (V) there: negative for electrons ("el"), positive for holes
// ("hl"). delta (V) lowers every quantum level (0 without quantum states).
// band 0 takes all bands, k > 0 band k alone; num_ev 0 all quantum states;
// spin "BothSpin", "Spin_Up_" or "SpinDown". The option selects a part:
//   absent   the full density
//   "class"  the purely classical density, inside quantum clusters too
//   "cl_pt"  classical bands and the classical tails of quantum bands
//   "qm_pt"  the quantum states alone (0 outside quantum clusters)
//   "fb_bg"  the full-band background charge of the k.p states (0 outside)
// A classical band b holds N F_1/2(eta) + 2.5 alpha N F_3/2(eta), with
// eta = beta (E_F - E_c) for electrons and beta (E_v - E_F) for holes and
// the band edges shifted by -|q| phi. Vectors cover the unknowns, element
// adr - 1 for unknown adr.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sq3::density_dispatch {
class node_memo;
}

namespace sq3::densities {

// The Fermi-integral settings of the last call (set anew by every call).
extern double fermifunctionprecision;
extern char fermifunctionmode;

double density(int adr, double phi, double delta, std::string_view chargec, int band, int num_ev,
               std::string_view spinc, std::optional<std::string_view> optionc = std::nullopt);
// density(adr, phi, delta, chargec, 0, 0, "BothSpin", "class") for any delta,
// the same value with the same checks, without reading the option text.
double classical_density(int adr, double phi, std::string_view chargec);
// The same through the parts that the requests at one node share (see
// density_dispatch::node_memo): the same value, each shared part computed
// once while the requests stay at one node.
double density(density_dispatch::node_memo& memo, int adr, double phi, double delta, std::string_view chargec,
               int band, int num_ev, std::string_view spinc,
               std::optional<std::string_view> optionc = std::nullopt);
// density(memo, ...) for each state selector num_evs[j] in place of num_ev,
// into results[j] (as many as num_evs): the same values, the node's checks and
// look-ups made once for all selectors.
void density_of_states(density_dispatch::node_memo& memo, int adr, double phi, double delta,
                       std::string_view chargec, int band, std::span<const int> num_evs,
                       std::string_view spinc, std::optional<std::string_view> optionc,
                       std::span<double> results);

// One request of density_parts: a band selector and an option as for density.
struct density_part {
    int band = 0;
    std::optional<std::string_view> optionc;
};
// density(memo, adr, phi, delta, chargec, parts[j].band, num_ev, spinc,
// parts[j].optionc) into results[j] (as many as parts), in the order of the
// parts: the same values, checks and messages, the checks of the node and
// the carrier and the settings look-up made once for all parts.
void density_parts(density_dispatch::node_memo& memo, int adr, double phi, double delta,
                   std::string_view chargec, int num_ev, std::string_view spinc,
                   std::span<const density_part> parts, std::span<double> results);

// densv(adr) = density(hl) + density(el) with the shift deltav(adr), all bands and states.
void getelectronandholedensity(std::span<const double> phiv, std::span<const double> deltav,
                               std::span<double> densv);
// The same, purely classical and without shift.
void getelectronandholedensity_classic(std::span<const double> phiv, std::span<double> densv);
// The density of one carrier at the run's potential potentials::phiv(adr):
// purely classical while poisson_control::classl is set.
double getdensity_for_multiple_grid(int adr, std::string_view chargec);
double getdensity_for_multiple_grid(density_dispatch::node_memo& memo, int adr, std::string_view chargec);
// The mean of getdensity_for_multiple_grid over the 2^dim corners of material point ijk.
double getdensity_for_materialgridpoint(int ijk, std::string_view chargec);
// The full-band background charge of both carriers at the run's potential.
double fullbandbackgrounddensity_multiple(int adr, int num_ev = 0);
// Carriers, ionised dopants and the piezo- and pyroelectric charges.
void gettotalchargedensity(std::span<const double> phiv, std::span<double> totalv);
// One dimension: the background polarization charges plus the interface
// charges (per box volume) at interface points and the charges of the
// domain ends at the first and last unknown.
void get_piezo_pyro_charge(std::span<double> piezov, std::span<double> pyrov);

} // namespace sq3::densities
