// Module `subroutines`: the first-order Born correction of the NEGF mode.
// Every state (E, Ez) with E > Ez gains delta^2 G^R Sigma^< G^A in its lesser
// Green's function (G^A = (G^R)^H, Sigma^< expanded from the band storage of
// selflt4); the states with E <= Ez are set to zero. Works in place, so a
// second call adds the correction again.
#pragma once

namespace sq3::subroutines {

void first_order_born();

} // namespace sq3::subroutines
