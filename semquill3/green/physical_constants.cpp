#include "green/physical_constants.hpp"

#include "common/run_state.hpp"

namespace sq3::physical_constants {

double temperature;
double elementary_charge;
double planck_constant;
double dielectric_const;
double lo_phononenergy;
std::array<double, 2> muv;
std::array<double, 3> lattice_constv;
double sound_velocity;
double mass_density;
double acoustic_deformation_potential;
double debye_screening_length;
double plasmon_energy;
double mobility;
double max_local_charge, kinetic;

void reset() {
    temperature = 100.0;
    elementary_charge = planck_constant = dielectric_const = 0.0;
    lo_phononenergy = 0.035;
    muv = {};
    lattice_constv = {5.6534, 5.6534, 5.6534};
    sound_velocity = 5.2e13;
    mass_density = 5.32e-27;
    acoustic_deformation_potential = 10.0;
    debye_screening_length = 50.0;
    plasmon_energy = 0.005;
    mobility = 2.2e19;
    max_local_charge = kinetic = 0.0;
}

namespace {
const run_state::registrar registered{reset};
// The start values from program start; the values above are defined before
// this line, so they exist when it runs.
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::physical_constants
