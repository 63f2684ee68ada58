// Fixed factors of the iterative k.p eigensolves on the number of states
// they compute (no input keywords). The k.p state store keeps a copy of the
// initial factor in every record it creates; the 8x8 passes raise a
// call's factor by add_num_ev_arnoldi after too few states and lower the
// stored one by dec_num_ev_arnoldi after too many.
//
// init_itjam is the start flag of the k.p it_jam solves: 0 lets the solver
// make its own start vectors, 1 starts it from the stored spinors. The
// Schroedinger-Poisson iteration clears it at its start and sets it after
// its first one-dimensional bound-state step. iwtite_it_jam is the print
// flag of those solves.
#pragma once

namespace sq3::numeric_control {

extern double mult_num_ev_arnoldi;
inline constexpr double add_num_ev_arnoldi = 0.2;
inline constexpr double dec_num_ev_arnoldi = 0.1;
inline constexpr int iwtite_it_jam = 1;
extern int init_itjam;

} // namespace sq3::numeric_control
