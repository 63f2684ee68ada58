// The extent of the k-parallel sampling of the k.p states of one quantum
// cluster: every state that can still be occupied lies inside it. The energy
// a state gains at |k| is estimated by the shift E_n(k) - E_n(0) of the bulk
// k.p bands at the cluster's material points, added to a reference state
// energy; the range is the |k| at which that estimate crosses the occupation
// limit of the Fermi levels. One- and two-dimensional domains (k-parallel is
// a plane for a well, the wire axis for a wire). k in 1/Angstrom, energies
// in eV; carrier "el" or "hl".
#pragma once

#include <functional>
#include <string_view>

namespace sq3::determine_range_for_kpar {

// E_ref: the energy of the first state at the first k-parallel point;
// E_cap: the separation energy of the cluster's k.p states, which bounds the
// occupation limit. Writes the range into range_k. Every check stops the run.
void get_range_k(int num_qc, std::string_view chargeC, double E_ref, double E_cap, double& range_k);

// The band shift (eV) of the cluster at |k| = k along the k-parallel
// directions of the domain: 1D the extreme of the directions y, z and their
// diagonal, 2D along z.
double extremous_energy(int num_qc, std::string_view chargeC, double k);
// The band shift at one k vector: per material point of the cluster the
// shift of the carrier's bands, combined over the points (the smallest for
// electrons, the largest for holes).
double extremous_energy_for_kbulk(int num_qc, std::string_view chargeC, double kx, double ky, double kz);

// The bracket search and the clamp of get_range_k: E_lim the occupation
// limit, shift(k) the band shift at |k| = k; constants of domain dimension
// dim (1 or 2). Prints the warnings and the result line.
double search_range_k(std::string_view chargeC, double E_ref, double E_lim,
                      const std::function<double(double)>& shift, int dim);

} // namespace sq3::determine_range_for_kpar
