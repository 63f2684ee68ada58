// The memory a run can hold, against which an input count is checked before it sizes an array: a count
// whose arrays could never be held stops at once with the item's location and the limit, instead of
// after gigabytes of allocation with a message that names no item.
#pragma once

#include <string>

namespace semquill {

// The bytes a run can hold at most: the machine's physical memory, or the address-space or data-segment
// limit of the process when one is lower, and 4 GiB at most in a 32-bit program.
double availableMemory();

// "1.600E+11 bytes (149.0 GiB)".
std::string byteText(double bytes);

// The text of arrays of `bytes` that do not fit: "<bytes>, more than the <available> of <source>".
std::string memoryExcess(double bytes);

} // namespace semquill
