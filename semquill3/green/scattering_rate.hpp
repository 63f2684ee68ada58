// Module `subroutines`, the scattering rates of the NEGF states from the
// retarded scattering self-energy. A ballistic calculation has no
// self-energy and writes no rates; the rates themselves are not part of
// this build.
#pragma once

namespace sq3::subroutines {

// Returns at once when the calculation is ballistic; otherwise stops the
// run under its own name.
void scattering_rate();

} // namespace sq3::subroutines
