// The electrolyte of an electrolyte-gated device on the grid and its
// chemistry. In every outer-sweep step check_electrolyte marks the addresses
// of the electrolyte (and graphene) and of every ion species, sets the water
// ions from the pH of the electrolyte interface state, and writes the
// ionic-strength and Debye-length reports; the water density near the
// electrolyte's borders lowers the dielectric constant and gives the ions
// their potentials of mean force.
//
// Electrolyte 1 only. Concentrations in mol/l, potentials in V, lengths in
// nm, potentials of mean force in k_B T, ion charge densities in C/m^3.
#pragma once

#include "numerical_library/farray.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::mod_check_electrolyte {

// The outer-step set-up described above.
void check_electrolyte();
// The concentrations of the last four ion records ("H3O+", "OH-", "anion-",
// "cation+") at the pH; stops when the ion table lacks them.
void set_water_ions(double ph);

// --- bulk chemistry ---

// Sum over the ion table of z^2 c / 2; 0 for an empty table.
double calculateionicstrength();
// The buffer equilibria at the pH: A(T), pKa(T), pKa' and the buffer-ion
// concentrations (stored in the ion table) and the "Buffer" report. Returns
// the ionic strength of the last pass; 0 without a buffer.
double calcbufferionconcentration(double ph, std::optional<int> index = {});
// The bulk chemistry, the electrolyte arrays on the grid and the
// "IonicStrength" report.
void outputionicstrength(double ph, std::optional<int> index = {});

// --- Debye screening length (nm) ---

double calculatedebyescreeninglength(double eps_r);
// 0 outside the electrolyte.
double calcdebyescrlengthgridpoint(int address);
void outputdebyescreeninglength(double ph, std::optional<int> index = {});

// --- the ions at the local potential ---

// Charge density (C/m^3) of ion species i at the address at potential phi:
// Poisson-Boltzmann or linearised; 0 where the species is absent.
double calc_class_dens_single_ion(int address, double phi, int ion);
double calcionicstrengthforgridpoint(int address);
std::vector<double> calc_pka_forgridpoint(int address);
double calc_ph_forgridpoint(int address);
struct local_buffer {
    double ionic_strength = 0.0;
    std::vector<double> pka;  // one per dissociation step
    std::vector<double> conc; // one per buffer ion
};
local_buffer calcbufferionconcforgridpoint(int address, double ph);
// Fills ionic strength, pKa', pH and (with recompute_buffer) the buffer-ion
// concentrations at every address.
void calcgridpointdepionicstrength(bool recompute_buffer);
// Residuals of the latest update against the copies from before it; true
// when every one is below 1e-12.
bool checkconvergence_pka(int iteration, const array1<double>& phi_old, const array1<double>& ionic_old,
                          const array1<double>& ph_old, const array2<double>& pka_old,
                          const array2<double>& buffer_old);

// --- water density and potentials of mean force ---

// rho/rho0 at distance z from the surface, shifted by z_rho (nm).
double calculate_rho(double z, double z_rho, int hydrophobic);
// In k_B T; 0 beyond 1.4 nm and for ions without parameters.
double potentialmeanforce(double z, double z_pmf, int hydrophobic, std::string_view ion_name);
void waterdensityprofile(std::string_view model, double eps_min, double eps_max,
                         std::span<const double> region, array1<double>& epsilonv);

} // namespace sq3::mod_check_electrolyte
