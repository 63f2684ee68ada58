// Fixed factors of the iterative k.p eigensolves on the number of states
// they compute (no input keywords). The k.p state store keeps a copy of the
// initial factor in every record it creates; the 8x8 passes raise a
// call's factor by add_num_ev_arnoldi after too few states and lower the
// stored one by dec_num_ev_arnoldi after too many.
#pragma once

namespace sq3::numeric_control {

extern double mult_num_ev_arnoldi;
inline constexpr double add_num_ev_arnoldi = 0.2;
inline constexpr double dec_num_ev_arnoldi = 0.1;

} // namespace sq3::numeric_control
