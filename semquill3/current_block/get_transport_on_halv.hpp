// What the current equations ask about single grid points: the transport
// model and the current cluster (or contact) of a material grid point, and
// in one dimension the mobility of a carrier along a cell and the generation
// term that the quantum-state recombination rates put on a node.
//
// Material grid points and x node indices count from 1. Mobility in
// cm^2/Vs, velocity in cm/s, generation in the unit of the rates'
// "netto-gen-rate".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sq3::get_transport_on_halv {

// modelC: "DriftDiffAll" (drift-diffusion), "no_transport" (a deactivated
// cluster, or a point of no current cluster) or "contact_bndC" (a point of
// a contact of the current equations); cluster: the contact's number for a
// contact point, the current cluster's otherwise. Ends the run for a point
// out of range, without current clusters, for an unknown transport model
// and for a point of two contacts.
void get_transport_model(int i_material, std::string& modelC, int& cluster);

// Mobility along x of cell i_material for "el" or "hl" from the field across
// the cell and the mean doping of its two nodes (1D); velocity, when given,
// receives the drift velocity (mobility times the field). Ends the run when
// the cell has no mobility model.
void get_mobility_input(int i_material, std::string_view chargeC, double& mobility,
                        double* velocity = nullptr);

// get_mobility_input of one carrier for the cells of a walk over them: the
// carrier and the reuse scope are looked up once, when the walk starts, and
// a mobility kept under the scope that needs no field is returned at once.
// The scope may not change while the walk lives.
class mobility_walk {
  public:
    explicit mobility_walk(std::string_view chargeC);
    double operator()(int i_material) const;

  private:
    std::uint64_t epoch_;
    bool hole_;
    std::string_view chargec_;
};

// Whether the quantum-state rates put a generation on the nodes: in a
// quantum phase of one dimension with rates.
bool quantum_generation_on();

// Minus the sum of rate times the carrier's profile over the quantum-state
// rates of the node's quantum cluster; 0 where quantum_generation_on is
// false and at nodes outside the rates' clusters.
double get_quant_gen(std::string_view chargeC, int node);

} // namespace sq3::get_transport_on_halv
