// The grid store: the physical grid on which every equation is discretised.
#pragma once

namespace sq3::gitter {

// Releases the store at the end of the run.
void deallocategrid();

} // namespace sq3::gitter
