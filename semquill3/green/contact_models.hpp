// Module `blocks`, the contact models of the NEGF mode: for every pair of a
// total energy E and a longitudinal energy Ez (E > Ez) and for both
// contacts (1 left, 2 right) they fill the contact-block Green's function
// contact_greenrt5, the retarded and lesser boundary self-energies selfbrt5
// and selfblt5, the lesser contact self-energy contact_selflt5 and the
// coherent boundary self-energy coh_selfbrt3 of an ideal chain. The blocks
// are c_nz x c_nz; block point c_nz of the left lead touches device point 1,
// block point 1 of the right lead touches device point nz. Self-energies and
// the block Green's function are stored divided by delta (Angstrom).
//
// Every model but the periodic laser one makes one step of the fixed-point
// iteration of the lead's surface Green's function per call, starting from
// the selfbrt5 that the previous call (or the NEGF set-up) left. The models
// keep their drift vectors (and the real periodic one its damping factor)
// between calls: one thread, one call at a time.
#pragma once

namespace sq3::blocks {

// contact_typec "D": leads of repeated blocks carrying the device's end
// point and its scattering self-energy.
void get_direct_bulk_contacts(double voltage);
// "I": leads whose scattering is iterated in ten block passes from the
// device's Green's functions and self-energies.
void get_indirect_bulk_contacts(double voltage);
// "L": as "I" with the contact potential profiles and no heated leads.
void get_laser_contacts(double voltage);
// "P": contact blocks closed by an ideal chain, with Fermi, heated-lead or
// quasi-periodic occupation.
void get_laser_contacts3(double voltage);
// "R": periodic contact cells with the device's scattering and an
// artificial scattering term that shrinks as the density converges.
void get_real_barrier_contacts(double voltage);

// The model named by the voltage loop's contact dispatch (one of the five
// routine names above); another name stops the run under that name.
void contact_model(const char* model, double voltage);

} // namespace sq3::blocks
