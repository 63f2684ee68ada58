// The settings and results of the contact-block-reduction transport that the
// densities read. The transport itself is not part of this build; its
// set-up fills these fields, and until then they keep the values of a run
// without it.
//
//   control_cbr: calculatecbr_l (the transport runs), returncbrdensityl (its
//     density replaces the single-band density of the main cluster),
//     main_qr_num (the main quantum cluster), cbr_chargec ("el"/"hl"),
//     num_leads, num_energy_gridpoints.
//   cbr_mod: cbr_leadv(lead) with the lead's chemical potential (eV);
//     quasifermilevell and quasifermilevel (eV): a trial chemical potential
//     that replaces the leads' while set; cbr_densityv(iqc, 1): the carrier
//     density at local point iqc of the main cluster, units of 1e18 cm^-3.
#pragma once

#include "numerical_library/farray.hpp"

#include <string>
#include <vector>

namespace sq3::control_cbr {

extern bool calculatecbr_l, returncbrdensityl;
extern int main_qr_num;
extern std::string cbr_chargec;
extern int num_leads, num_energy_gridpoints;

void reset();

} // namespace sq3::control_cbr

namespace sq3::cbr_mod {

struct cbr_lead {
    double chemicalpotential = 0.0; // eV
};

extern std::vector<cbr_lead> cbr_leadv; // element l - 1: lead l
extern bool quasifermilevell;
extern double quasifermilevel; // eV
extern array2<double> cbr_densityv;
// The ballistic current of every single-band equation of the transport,
// then their sum (entries 1 .. total_num_sg + 1).
extern std::vector<double> ballisticcurrentv;
extern int total_num_sg;

void reset();

} // namespace sq3::cbr_mod
