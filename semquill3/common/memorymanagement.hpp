// The memory line printed before a large array is allocated, so that a user
// sees early why a run is slow or fails. Small arrays stay silent; the
// debug level lowers the threshold.
//
// The memory a run can hold, against which an input count is checked before
// it sizes an array: a count whose arrays could never be held stops at once
// with a message that names the count, its arrays and the limit, instead of
// after gigabytes of allocation with a message that names nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sq3::memorymanagement {

// Size of an array of arraysize elements of type "REAL" (8 bytes) or
// "COMPLEX" (16 bytes) in MiB; any other type stops the run.
void getrequiredmemory(std::int64_t arraysize, std::string_view elementtype, double& megabytes);
// Prints the description and the estimate when it exceeds 10 MiB (debug
// level 0), 5 MiB (levels 1 to 5) or 1 MiB (level 6 and above).
void printrequiredmemory(std::int64_t arraysize, std::string_view elementtype, std::string_view description);

// The bytes a run can hold at most: the machine's physical memory, or the
// address-space or data-segment limit of the process, or the 4 GiB address
// space of a 32-bit program, whichever is lowest.
double available_bytes();
// The largest count whose arrays fit in available_bytes() when each unit of
// the count takes bytes_per_unit (> 0); at most 2147483647.
int largest_count(double bytes_per_unit);
// Whether arrays of `bytes` fit in available_bytes().
bool fits(double bytes);
// Whether `bytes` more fit beside what the process holds already (its
// address space under an address-space bound, else its resident memory)
// and an eighth of the bound kept free for the libraries' own memory.
// The check of a count whose arrays are allocated later in the run.
bool can_hold(double bytes);
// The largest count n in 0 .. upto for which can_hold(bytes_of(n)); the
// bytes grow with the count.
long long largest_held(long long upto, const std::function<double(long long)>& bytes_of);
// After an allocation failed: "The memory of this run is bounded by
// <available> of <source>.", when a bound is known.
void bound_line();
// A byte count for messages: "1.600E+11 bytes (149.0 GiB)".
std::string bytes_text(double bytes);
// The lines of a count too large for the memory, for the reader to follow
// with the place of the value and a stop:
//   "<name> = <value> is too large for the memory of this run:"
//   "it sizes <arrays>,"
//   "<bytes> in all, more than the <available> of <source>."
//   "The largest value that fits is <largest>."   (omitted when largest < 0)
void too_large_lines(std::string_view name, long long value, std::string_view arrays, double bytes,
                     long long largest);

} // namespace sq3::memorymanagement
