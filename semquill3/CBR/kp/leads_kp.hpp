// Lead state of the multi-band k.p CBR mode. A lead of c contact points has
// n = num_bands c contact degrees of freedom, band fastest, in the order of
// its contact points. All arrays count from 1.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <vector>

namespace sq3::cbr_kp::leads_kp {

using cplx = std::complex<double>;

struct kp_lead_data {
    array3<cplx> d_matricesm;           // (4, n, n): the four D matrices
    array3<cplx> inverse_d_matricesm;   // (4, n, n): their inverses
    array2<cplx> sigmam;                // (n, n): self-energy
    array2<cplx> boundary_matrixm;      // (n, n): added to the closed device at the contact points
    array2<cplx> contact_eigenvectorsm; // (Hamiltonian size, n): closed-device eigenvectors at the contact
    // Forward propagating, forward evanescent, backward propagating, backward
    // evanescent states.
    std::array<int, 4> num_statesv{};
};

// (lead, 1): 1 when the contact points run along y at fixed x, 0 along x at
// fixed y; (lead, 2), (lead, 3): x and y index of the first contact point.
extern array2<int> low_contact_edge;
extern std::vector<kp_lead_data> lead_data; // lead l is element l (at1)

} // namespace sq3::cbr_kp::leads_kp
