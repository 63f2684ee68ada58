// The mobility of a carrier at a material grid point, as the mobility model
// of the point's current cluster gives it: the simple-drift model of the
// cluster names the model, and the model's per-material parameters (read
// by get_current_models) give its value for the point's material, alloys
// interpolated with bowing. Eighteen model names are known: the constant,
// Arora, Masetti and Minimos models, the SIMBA model in six kinds with and
// without the reduction by the perpendicular field ("-0" .. "-5", "-0e" ..
// "-5e"), and the surface models of Lombardi ("mobility-model-lom") and
// Darwish ("mobility-model-dar"). Every model gives an isotropic tensor.
//
// Nothing is kept between calls: the lattice temperature of the current
// sweep step (physical_data::temperaturev) and the model records are read
// at every call. Units: fields in V/cm, dopings and densities in cm^-3,
// temperature in K, mobility in cm^2/Vs.
#pragma once

#include "numerical_library/matrix_view.hpp"

#include <optional>
#include <string_view>

namespace sq3::get_mobility {

// The further inputs that only the 2D current equations pass: the field
// perpendicular to the current path (read by the "e" kinds of SIMBA and by
// both surface models), the density of the carrier in question (not below
// its minimum density), the electron plus hole density and the acceptor and
// donor concentrations (read by the Darwish model).
struct mobility_inputs {
    std::optional<double> field_perp, density, density_total, acceptors, donors;
};

// The mobility tensor of cell `cell` for "el" or "hl" at the driving field
// `field` along the current path and the total doping `doping`. False, with
// a zero tensor, when no current clusters are defined, the cell belongs to
// none or its cluster's transport model is not "simple-drift-model"
// ("deactivated"). A model name that is none of the eighteen, a material
// the model does not list, a carrier other than "el" or "hl" and a model
// parameter out of its range end the run with the model's message.
bool get_mobility_tensor(int cell, std::string_view chargeC, double field, double doping, matrix3& tensor,
                         const mobility_inputs& inputs = {});

// The cell's mobility depends on nothing but its material, the carrier and
// the lattice temperature: its current model is a simple-drift model with
// "mobility-model-constant".
bool mobility_is_constant(int cell);

// The cell's mobility law reads the driving field: the SIMBA, Lombardi and
// Darwish models. The constant, Arora, Masetti and Minimos laws read the
// material, the carrier, the doping and the temperature alone. True also
// where the cell has no simple-drift model or an unknown one, for which
// get_mobility_tensor gives its answer.
bool mobility_reads_field(int cell);

// After a stop on the mobility of `material`: the line that names its
// mobility model `model`, and the place of the material's entry in the
// model's block, of the input file where it gives one, else of the
// database (its electron or hole mobility at the lattice temperature, or
// the specifier `parameter`, where the entry gives it, else its material
// name).
void place_mobility_entry(std::string_view model, std::string_view material, bool electrons,
                          std::string_view parameter = {});

// |density| * mobility: the conductivity of one carrier.
double calculateconductivity(double density, double mobility);
// |a| * b + |c| * d: the conductivity of two carriers.
double calculatetotalconductivity(double a, double b, double c, double d);
// 1 / s, and 0 for s = 0.
double calculateresistivity(double s);

} // namespace sq3::get_mobility
