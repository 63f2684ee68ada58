// The memory a run can hold, against which an input count is checked before it sizes an array: a count
// whose arrays could never be held stops at once with the item's location and the limit, instead of
// after gigabytes of allocation with a message that names no item.
#pragma once

#include <string>

namespace semquill {

// The bytes new arrays may still take. The bound is the machine's physical memory, or the address-space
// or data-segment limit of the process when one is lower, and 4 GiB at most in a 32-bit program; from it
// go what the process holds already (its address space when the bound is one of addresses, else its
// resident memory) and an eighth of the bound, which stays free for what the libraries take once the solves
// start (the buffers and stacks of the BLAS threads, the solvers' workspaces, the output's buffers). Never
// below 0.
double memoryLeft();

// Arrays of this many bytes fit in what is left.
bool canHold(double bytes);

// "1.600E+11 bytes (149.0 GiB)".
std::string byteText(double bytes);

// The text of arrays of `bytes` that do not fit: "<bytes>, more than the <available> of <source>", or,
// when they are within the bound but not within what is left of it, "<bytes>, more than the <left> that
// the run has left of the <available> of <source> (...)".
std::string memoryExcess(double bytes);

} // namespace semquill
