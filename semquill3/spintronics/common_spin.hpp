// Settings of the two-dimensional spin-resolved NEGF mode, read from
// "$NEGF-spintronics", and the reader that fills them and creates the
// mode's output tree.
#pragma once

#include <string>

namespace sq3::global_variables_spin {

extern bool negf_spintronicsl;
extern std::string negfspindirectoryc;
extern std::string negfspindirtransmissionsc;
extern bool include_spinl;
extern bool scatteringl;
extern int scattering_iterations;
extern double bia_coupling;
extern double sia_coupling;
extern bool calculatecontactleftl, calculatecontactrightl, calculatecontactupl, calculatecontactdownl;
extern bool calculatetransmissionl;
extern bool contactsleftandrightl;
// Set at program start only; the reader changes it but does not reset it.
extern bool reorderedl;

} // namespace sq3::global_variables_spin

namespace sq3::numerical_constants_spin {

extern int ne;
extern double min_e;

} // namespace sq3::numerical_constants_spin

namespace sq3::physical_constants_spin {

extern double bx_field_left, by_field_left, bz_field_left;
extern double bx_field_right, by_field_right, bz_field_right;
extern double bx_field_up, by_field_up, bz_field_up;
extern double bx_field_down, by_field_down, bz_field_down;
extern double mu_left, mu_right, mu_up, mu_down;
extern bool magnetic_contactsl;

} // namespace sq3::physical_constants_spin

namespace sq3::get_control_negf {

// Reads every entry of "$NEGF-spintronics"; without the section the start
// values stay and nothing is created.
void get_control_negf_spin();

} // namespace sq3::get_control_negf
