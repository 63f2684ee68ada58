// The model routines behind get_mobility_tensor, one per model family, each
// giving the scalar mobility (cm^2/Vs) of one point and carrier; only
// get_mobility_tensor calls them. Each finds the point's parameter row in
// the simple-drift record (carrier "el" takes the first half of the row,
// "hl" the second) and ends the run with the family's own messages when the
// material is not listed or the carrier is neither "el" nor "hl". The bulk
// models take alloys (interpolated with bowing), the surface models refuse
// them.
//
// Fields in V/cm, dopings and densities in cm^-3; t = T / 300 K with T the
// lattice temperature of the current sweep step.
#pragma once

#include "current_block/get_mobility_tensor.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"

#include <array>
#include <span>
#include <string_view>

namespace sq3::get_mobility {

// The families, for the messages and the parameter counts.
enum class family { constant, arora, masetti, minimos, simba, lombardi, darwish };

// The largest parameter row of any family (Darwish: 35 per carrier).
inline constexpr std::size_t max_row = 70;
using row_buffer = std::array<double, max_row>;

// The carrier's half of the point's parameter row, in `buffer`.
std::span<const double> carrier_parameters(family f, const simple_drift_type& record, int point,
                                           std::string_view carrier, row_buffer& buffer);

double mobilitymodel_constant(const simple_drift_type& record, int point, std::string_view carrier);
double mobilitymodel_arora(const simple_drift_type& record, int point, std::string_view carrier,
                           double doping);
double mobilitymodel_masetti(const simple_drift_type& record, int point, std::string_view carrier,
                             double doping);
double mobilitymodel_minimos(const simple_drift_type& record, int point, std::string_view carrier,
                             double doping);
// kind 0 .. 5; the perpendicular field only for the "e" names.
double mobilitymodel_simba(const simple_drift_type& record, int point, std::string_view carrier, double field,
                           double doping, int kind, std::optional<double> field_perp);
double mobilitymodel_lombardi(const simple_drift_type& record, int point, std::string_view carrier,
                              double field, double doping, std::optional<double> field_perp);
// Needs the densities and concentrations of `inputs` (2D only); without them
// the run ends naming the model.
double mobilitymodel_darwish(const simple_drift_type& record, int point, std::string_view carrier,
                             double field, double doping, const mobility_inputs& inputs);

} // namespace sq3::get_mobility
