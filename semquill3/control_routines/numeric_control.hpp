// Run-wide factor of the eigensolver on the number of eigenvalues it is
// asked for; the k.p state store keeps a copy in every record it creates.
#pragma once

namespace sq3::numeric_control {

extern double mult_num_ev_arnoldi;

} // namespace sq3::numeric_control
