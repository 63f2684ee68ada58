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

// The memory rule. Every bound that the kernel or the machine puts on the
// process counts something of its own, and a count is checked against each
// by what the process holds of that:
//   the address-space limit (RLIMIT_AS), and the 4 GiB of a 32-bit program:
//     the address space (VmSize of /proc/self/status);
//   the data-segment limit (RLIMIT_DATA): the data mappings, the private
//     writable mappings the kernel counts against it (VmData);
//   the memory limit of the process's control group, and the machine's
//     physical memory: the resident memory (VmRSS).
// Of each bound an eighth stays free for what the libraries take once the
// solves start (the buffers and stacks of the BLAS threads, the solvers'
// workspaces, the gaps of a 32-bit address space). What a run may still take
// is the least, over the bounds, of seven eighths of the bound less what it
// counts (never below 0); the bound that leaves the least is the one the
// messages name. The largest count that fits is found by bisection.

// What a bound counts of the process.
enum class counted { address_space, data_mappings, resident };
// "address space", "data mappings", "resident memory".
std::string_view counted_text(counted c);

struct memory_bound {
    double bytes;       // the bound; HUGE_VAL when none is known
    const char* source; // "the address-space limit of this process", ...
    counted counts;
    double held; // what the process holds of what the bound counts (bytes)
};

// The bound that leaves the run the least, asked anew at every call (a test
// may lower the limits of its process).
memory_bound governing_bound();
// What the process holds of what c counts, from /proc/self/status; 0 when
// unknown.
double held_bytes(counted c);
// The lowest memory limit of the control groups of the process whose
// /proc/self/cgroup text is `cgroup_text`, read below `root` (the mount
// point of the control-group file systems, /sys/fs/cgroup): of a version-2
// group memory.max, of a version-1 memory group memory.limit_in_bytes, of
// the group and every group above it. HUGE_VAL when there is none.
double cgroup_limit(std::string_view cgroup_text, const std::string& root);
// What new arrays may still take: seven eighths of the governing bound less
// what it counts of the process, never below 0.
double bytes_left();
// Whether `bytes` more fit in bytes_left(). The check of every count whose
// arrays are allocated in the run.
bool can_hold(double bytes);
// The largest count n in 0 .. upto for which can_hold(bytes_of(n)), found by
// bisection; the bytes grow with the count.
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
//   "<bytes> in all, more than the <available> of <source>."  (or, within the
//   bound, more than what the run has left of it beside what it holds of
//   what the bound counts and the reserve of an eighth)
//   "The largest value that fits is <largest>."   (omitted when largest < 0)
//   "It fits in the <left> that the run has left of the <available> of
//   <source>: it holds <held> of <what the bound counts> already, and an
//   eighth is kept for the libraries."   (likewise)
void too_large_lines(std::string_view name, long long value, std::string_view arrays, double bytes,
                     long long largest);

} // namespace sq3::memorymanagement
