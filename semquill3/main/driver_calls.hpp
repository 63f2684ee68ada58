// The services that the driver's own modes (the temperature series, the
// field, electrolyte, Fermi-level and external-sweep modes) call. Each is
// reached through a replaceable entry, so that a test can run a mode with a
// stand-in for a solver that the test does not exercise; reset() (through
// run_state) puts the real services back.
#pragma once

#include "numerical_library/farray.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sq3::main_program::driver_calls {

// The Poisson block, the step's output and the eigenstates at a potential.
extern std::function<void()> poisson_block;
extern std::function<void(std::optional<int> step)> output;
extern std::function<void(std::span<double> potential)> calculate_eigenstates;

// The current-Poisson iteration of a bias step.
extern std::function<void(int sweep_step)> current_poisson;

// Fermi levels of region clusters (V) and of quantum clusters (carrier "el"
// or "hl", level in eV, mode "quantum-Fermi-level").
extern std::function<void(int cluster, double level)> applyfermitoregioncluster;
extern std::function<void(int cluster, std::string_view carrier, double level, std::string_view mode)>
    applyfermitoquantumcluster;

// The potential of the background charge and the contact-block reduction.
extern std::function<void(std::span<double> potential, std::string_view charge)> dft_linear_poisson3d;
extern std::function<void(std::span<double> potential, double x1, double x2, double position, double voltage,
                          double angle)>
    calc_cbr_phi_bias;
extern std::function<void()> allocate_cbr;
extern std::function<void(std::span<const double> potential, int step)> calc_cbr_states;
extern std::function<void(int step)> cbr_routine;
extern std::function<void(int step)> cbr_routine_qv;
extern std::function<void()> deallocate_cbr;

// The electrolyte and its ions.
extern std::function<std::string(int electrolyte)> electrolytedirectoryc;
extern std::function<bool(int electrolyte)> includebuffer;
extern std::function<bool(int electrolyte)> pka_spatialdependence;
extern std::function<int()> number_of_all_ions;
extern std::function<std::string(int ion)> name_of_ion;
extern std::function<void(double ph, std::optional<int> ph_step)> outputionicstrength;
extern std::function<void(double ph, std::optional<int> ph_step)> outputdebyescreeninglength;
extern std::function<void(bool iterate)> calcgridpointdepionicstrength;
extern std::function<void(int iteration, const array1<double>& phi, const array1<double>& ionic_strength,
                          const array1<double>& ph, const array2<double>& pka, const array2<double>& buffer,
                          bool& converged)>
    checkconvergence_pka;
extern std::function<void(std::span<const double> potential, bool flag, array2<double>& densities)>
    interfacedensity;
extern std::function<double(double potential)> poissonboltzmannpotential;

} // namespace sq3::main_program::driver_calls
