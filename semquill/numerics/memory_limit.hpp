// The memory a run can hold, against which an input count is checked before it sizes an array: a count
// whose arrays could never be held stops at once with the item's location and the limit, instead of
// after gigabytes of allocation with a message that names no item.
//
// The rule: every bound that the kernel or the machine puts on the process counts something of its own,
// and a count is checked against each by what the process holds of that:
// - the address-space limit (RLIMIT_AS) and the 4 GiB of a 32-bit program count the address space
//   (VmSize of /proc/self/status);
// - the data-segment limit (RLIMIT_DATA) counts the data mappings, the private writable mappings that the
//   kernel counts against it (VmData);
// - the memory limit of the process's control group and the machine's physical memory count the resident
//   memory (VmRSS).
// Of each bound an eighth stays free for what the libraries take once the solves start (the buffers and
// stacks of the BLAS threads, the solvers' workspaces, the output's buffers). What a run may still take is
// the least, over the bounds, of seven eighths of the bound less what it counts, never below 0; the bound
// that leaves the least is the one the messages name. The largest count that fits is found by bisection.
#pragma once

#include <functional>
#include <string>

namespace semquill {

// What a bound counts of the process.
enum class MemoryCount { AddressSpace, DataMappings, Resident };

struct MemoryBound {
    double bytes;       // the bound; HUGE_VAL when none is known
    const char* source; // "the address-space limit of this process", ...
    MemoryCount counts;
    double held; // what the process holds of what the bound counts (bytes)
};

// The bound that leaves the run the least, asked anew at every call: a test may lower the limits of its
// process.
MemoryBound governingMemoryBound();

// What the process holds of what `count` counts, from /proc/self/status; 0 when unknown.
double memoryHeld(MemoryCount count);

// "address space", "data mappings", "resident memory".
const char* memoryCountText(MemoryCount count);

// The lowest memory limit of the control groups named by `cgroupText` (the text of /proc/self/cgroup),
// read below `root` (where the control-group file systems are mounted, /sys/fs/cgroup): memory.max of a
// version-2 group, memory.limit_in_bytes of a version-1 memory group, of the group and of every group
// above it. HUGE_VAL when there is none.
double cgroupMemoryLimit(const std::string& cgroupText, const std::string& root);

// The bytes new arrays may still take: seven eighths of the governing bound less what it counts of the
// process, never below 0.
double memoryLeft();

// Arrays of this many bytes fit in what is left.
bool canHold(double bytes);

// The largest count n in 0 .. upto whose arrays, of bytesOf(n) bytes, fit in what is left, found by
// bisection; the bytes grow with the count.
long long largestFitting(long long upto, const std::function<double(long long)>& bytesOf);

// "1.600E+11 bytes (149.0 GiB)".
std::string byteText(double bytes);

// The text of arrays of `bytes` that do not fit: "<bytes>, more than the <available> of <source> (of which
// the run holds <held> of <what the bound counts> already and keeps an eighth free for the libraries)", or,
// when they are within the bound but not within what is left of it, "<bytes>, more than the <left> that
// the run has left of the <available> of <source> (it holds <held> of <what the bound counts> already and
// keeps an eighth free for the libraries)".
std::string memoryExcess(double bytes);

} // namespace semquill
