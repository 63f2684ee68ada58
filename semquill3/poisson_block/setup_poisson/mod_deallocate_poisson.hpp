// Building and releasing the Poisson problem of the present contacts: the
// matrix of the domain's dimension, and the release of the whole problem
// with the boundary conditions made for it.
#pragma once

namespace sq3::mod_deallocate_poisson {

// The 1D assembly in one dimension; two and three dimensions stop until
// their assembly exists.
void poissonmatrix();

// Frees the matrix, the right-hand-side data, the charge weights, the
// Poisson clusters and (2D/3D) the boundary planes. A missing array is a
// fatal error naming it.
void deallocate_poisson();

} // namespace sq3::mod_deallocate_poisson
