// Module `subroutines`, the transmission of the NEGF device per pair of an
// in-plane energy Ez and a total energy E from the retarded Green's
// function and the broadening of the left contact, and the current that
// the transmission carries between the two contacts' occupations.
#pragma once

#include <complex>

namespace sq3::subroutines {

// The tables of voltage step `step` and the current file of the
// test-debug directory; `voltage` (the driver's contact voltage, V) is
// written into that file unchanged.
void gettransmission(int step, double voltage);

// The two transmissions of one energy pair (iEz, iE): `first_site` from the
// first grid point alone, `trace` the trace over the left contact's block.
struct pair_transmission {
    std::complex<double> first_site, trace;
};
pair_transmission transmission_of_pair(int iez, int ie);

} // namespace sq3::subroutines
