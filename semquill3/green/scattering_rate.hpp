// Module `subroutines`, the scattering rates of the NEGF states from the
// retarded scattering self-energy: for every (Ez, E) state the banded
// self-energy around a grid point is Fourier-transformed at the state's
// longitudinal wave vector of the nearest-neighbour dispersion there, and
// the rate is -(4 pi / h) delta Im of it (1/s). A ballistic calculation has
// no self-energy and writes nothing.
//
// Files in greendirectoryc, rewritten by every call: "decay_time.mtx" (ne
// records of nez rates at the first grid point), "decay_time2.mtx" (the
// rate at the lowest Ez per E) and "average_decay_time.dat" (the Ez average
// per E). Below greendirectoryscratesc: the snapshot "sc_rate<nnn>.dat" at
// cycle_counter 1, 5, 15 and 50, and one record appended to each history
// "sc_rate_left.mtx", "sc_rate_right.mtx", "sc_rate_mid.mtx",
// "sc_rate_mid2.mtx" and "E_mappingV.mtx" (which the NEGF driver creates).
#pragma once

namespace sq3::subroutines {

void scattering_rate();

} // namespace sq3::subroutines
