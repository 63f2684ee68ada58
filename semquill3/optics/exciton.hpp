// Exciton binding energies computed after the states of a sweep step: the
// bulk exciton of the well material as reference, and the variational
// exciton of a quantum well (1D run) with a hydrogen-like in-plane trial
// function of one length lambda and the fixed single-band envelopes along z.
//
// Units: SI inside (lengths in m, energies in eV, masses in m0); the table
// file and the messages give lengths in nm and energies in meV. Index 1 and 2
// of the three-vectors are the in-plane directions, 3 the growth direction.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::exciton {

struct bulk_exciton {
    std::array<double, 3> radius{}; // Bohr radii a(1..3), m
    double energy = 0.0;            // E_B, eV (negative when bound)
};

// Isotropic hydrogen model: a(1) = a_H eps(1)/mu(1), E_B = -mu(1) Ry/eps(1)^2;
// a(2) and a(3) are copies of a(1).
bulk_exciton calculatebulkexcitonzincblende(const std::array<double, 3>& eps,
                                            const std::array<double, 3>& mu);

// Variational scan over the anisotropy parameter alpha (19 999 values) for
// a uniaxial crystal; writes the scan to "exciton_wurtzite_test.dat" in the
// given directory. Unequal in-plane constants or masses stop the run.
bulk_exciton calculatebulkexcitonwurtzite(const std::array<double, 3>& eps, const std::array<double, 3>& mu,
                                          std::string_view directory);

// The envelope pairs of the variational energy, grouped by the distance
// |z_e - z_h|: the in-plane integral depends on a pair only through that
// distance, so every group is integrated once per lambda with the summed
// weights h_e h_h w_e w_h of its pairs.
struct orrin_pairs {
    std::vector<double> distance; // |z_e - z_h| of each group, m, ascending
    std::vector<double> weight;   // summed h_e h_h w_e w_h of the group's pairs
};

// z, h: positions and box widths (m) of the quantum points; we, wh: the
// envelope weights (1/m) of the electron and hole states at those points.
orrin_pairs group_orrin_pairs(std::span<const double> z, std::span<const double> h,
                              std::span<const double> we, std::span<const double> wh);

// Kinetic plus Coulomb energy (eV) of the trial function of length lambda
// (m) with in-plane integration resolution r (floor(1/r) points up to
// 15 lambda); mu: reduced masses, eps: dielectric constants.
double orrin_energy(const orrin_pairs& pairs, double lambda, const std::array<double, 3>& mu,
                    const std::array<double, 3>& eps, double r);

// The envelopes of a well for the second variational method: positions z
// and box widths h (m) of the quantum points, the weights (1/m) of the
// chosen electron and hole states and of state 1 of each carrier, and the
// chosen pairs grouped by distance.
struct well_envelopes {
    std::vector<double> z, h, we, wh, we1, wh1;
    orrin_pairs pairs;
};
well_envelopes make_well_envelopes(std::vector<double> z, std::vector<double> h, std::vector<double> we,
                                   std::vector<double> wh, std::vector<double> we1, std::vector<double> wh1);

// The envelope-averaged electron-hole Coulomb potential (eV) at in-plane
// distance rho (m); positions: those of the last electron and hole points
// of the sum (both the last quantum point).
void getcoulombpotential(double rho, const std::array<double, 3>& eps, const well_envelopes& env,
                         std::array<double, 2>& positions, double& v);

// The energy (eV) of the trial function of length lambda (m) by the second
// method: the in-plane integral on a fixed 41 x 41 grid of spacing
// 3 a(1)/20 (a(1) the bulk Bohr radius) with the averaged potential,
// divided by the grid norm and the envelope moment D. trial_function "1"
// takes the in-plane distance, "2" adds the distance of the returned
// positions.
void calculateexcitonenergypessel(double lambda, const std::array<double, 3>& mu,
                                  const std::array<double, 3>& eps, double bulk_radius,
                                  std::string_view trial_function, const well_envelopes& env, double& e);

// The one-dimensional (quantum well) exciton: "sg" single-band states only;
// writes "exciton_energy1D_sg.dat" into the directory.
void calculateexciton1d(std::string_view kp_or_single_band, std::string_view trial_function,
                        const std::string& directory);

// The state files of the step: whether its output wrote them and, in a
// sweep, the step index in their names.
struct step_states {
    bool written = true;
    std::optional<int> sweep_index;
};

// Called after every inner sweep step: does nothing unless
// "calculate-exciton" is on, then dispatches on the simulation dimension.
void calculateexciton(const std::string& directory, const step_states& states = {});

} // namespace sq3::exciton
