// The memory line printed before a large array is allocated, so that a user
// sees early why a run is slow or fails. Small arrays stay silent; the
// debug level lowers the threshold.
#pragma once

#include <cstdint>
#include <string_view>

namespace sq3::memorymanagement {

// Size of an array of arraysize elements of type "REAL" (8 bytes) or
// "COMPLEX" (16 bytes) in MiB; any other type stops the run.
void getrequiredmemory(std::int64_t arraysize, std::string_view elementtype, double& megabytes);
// Prints the description and the estimate when it exceeds 10 MiB (debug
// level 0), 5 MiB (levels 1 to 5) or 1 MiB (level 6 and above).
void printrequiredmemory(std::int64_t arraysize, std::string_view elementtype, std::string_view description);

} // namespace sq3::memorymanagement
