// k.p quantum densities at a point of a quantum cluster: the multi-band
// states of the k.p state store (quantum_solutions::kpchargev) turned into
// the electron or hole density at one quantum grid point, or into its
// derivative with respect to the electrostatic potential. Quantum wells (1D
// domains) sum over the stored k-parallel points or integrate a density of
// states built from the in-plane dispersion; wires (2D) integrate along the
// wire axis; dots (3D) sum discrete levels.
//
// Units: eigenvalues and the separation edge in eV (multiplied by |q| here),
// Fermi levels in J, beta in 1/J; spinors normalised per Angstrom^d. The
// results are |q| times a density in m^-3, or its derivative in C m^-3 V^-1.
// A state counts up to the separation edge: electrons at or below it, holes
// at or above it (the classical tail above it is the caller's).
//
// Spin selectors (8 characters): "BothSpin", "Spin_Up_", "SpinDown"; spinor
// components per model: "4x4" up 1, 2 and down 3, 4; "6x6" up 1-3, down
// 4-6; "8x8" up 1, 3, 4, 5 and down 2, 6, 7, 8.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <string_view>

namespace sq3::kp_densities {

struct kp_density {
    double density = 0.0;    // |q| times the density, or its derivative (deriv 1)
    double background = 0.0; // the full-band background charge contained in it (1D domains)
};

// All states (num_ev 0) or state num_ev of cluster num_qc at local point
// iqr; delta (V) lowers every level and the separation edge; deriv 0 the
// density, 1 its derivative. num_k_par_in, when given and positive, takes
// that one k-parallel point alone. Every check stops the run.
kp_density kp_dens(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                   std::string_view spinc, int deriv, std::optional<int> num_k_par_in = std::nullopt);

// The three dimensions; kp_dens dispatches on the domain dimension.
kp_density kp_dens1d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                     std::string_view spinc, int deriv, std::optional<int> num_k_par_in = std::nullopt);
double kp_dens2d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                 std::string_view spinc, int deriv, std::optional<int> num_k_par_in = std::nullopt);
double kp_dens3d(std::string_view chargec, int num_qc, int num_ev, int iqr, double delta,
                 std::string_view spinc, int deriv);

// |c|^2 summed over the spin's components of the model; "BothSpin" sums all.
double spinor_density(std::string_view kind_kpc, std::string_view spinc,
                      std::span<const std::complex<double>> spinor);
double getspinordensity(std::span<const std::complex<double>> spinor);

// The density of state ev (boundary variant b, superlattice vector K) at
// point iqr from its in-plane dispersion on the square k grid of the
// cluster, before the final scaling; E_low (holes) or E_high (electrons)
// bounds the energy window (eV), E_F in J.
double calculate_density_gendos(std::string_view chargec, int num_qc, int iqr, double delta,
                                std::string_view spinc, int deriv, std::string_view kind_kpc, int ev, int K,
                                int b, double E_low, double E_high, double E_F);

// |q| g n A(k) / (4 pi^2 x), g 6 for electrons and 2 for holes, A(k) the
// area of the square k section of half-width k.
double backgroundchargefbefa(std::string_view chargec, double n, double k, double x);

} // namespace sq3::kp_densities
