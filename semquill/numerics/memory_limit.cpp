/*
 * Gathers the known bounds on the memory of the process, pairs each with the usage that counts
 * against it and tells whether planned arrays fit. governingMemoryBound does the gathering; the
 * queries and the message text below it start from its answer, and leftOf is where the reserve is
 * taken off. Nothing is cached, so the system is asked again on each query and two calls may give
 * different answers. HUGE_VAL stands for no limit, which lets minima and comparisons work without
 * a special case.
 */
#include "numerics/memory_limit.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace semquill {

namespace {

constexpr double reserveShare = 0.125;

// A file that cannot be opened gives an empty text, which the parsers below read as no entry or no
// limit, not as an error.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of the line "name:   N kB" of a /proc status text, in bytes; -1 when there is none.
double statusBytes(const std::string& status, const std::string& name) {
    std::istringstream lines(status);
    // The colon must follow the name directly, so that a name does not match a longer one that
    // begins with it.
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            line[name.size()] == ':') {
            const char* text = line.c_str() + name.size() + 1;
            char* after = nullptr;
            // strtod skips the blanks before the number and stops at the unit: 2048 kB gives
            // 2097152 bytes. A line without a number is passed over.
            const double kib = std::strtod(text, &after);
            if (after != text) return kib * 1024;
        }
    return -1;
}

// A limit file of a control group: a number of bytes or "max"; version 1 writes "no limit" as the largest
// page-aligned 63-bit number.
double limitOf(const std::string& path) {
    const std::string text = fileText(path);
    char* after = nullptr;
    const double v = std::strtod(text.c_str(), &after);
    // The word "max" leaves no number to read, and the version 1 value of about 9.22E+18 lies
    // above the cut at 4e18; both become HUGE_VAL, as do 0 and an empty text.
    if (after == text.c_str() || !(v > 0) || v >= 4e18) return HUGE_VAL;
    return v;
}

// The lowest limit file `name` of the group folder below `base` and of every folder above it.
double lowestUp(const std::string& base, std::string group, const std::string& name) {
    double lowest = HUGE_VAL;
    // A group above can be tighter than the group itself, so after /a/b the folder /a is read too.
    // A folder without the file yields HUGE_VAL and leaves the minimum as it was.
    for (;;) {
        const std::string folder = group.empty() || group.back() == '/' ? group : group + "/";
        lowest = std::min(lowest, limitOf(base + folder + name));
        if (group.empty() || group == "/") break;
        const std::size_t slash = group.find_last_of('/');
        group = slash == std::string::npos ? std::string() : group.substr(0, slash);
    }
    return lowest;
}

// A bound of 8 GiB with 3 GiB held leaves 8 * 0.875 - 3 = 4 GiB; with 7.5 GiB held the difference
// is negative and 0 is returned.
double leftOf(const MemoryBound& b) {
    return std::max(b.bytes * (1 - reserveShare) - b.held, 0.0);
}

} // namespace

const char* memoryCountText(MemoryCount count) {
    switch (count) {
    case MemoryCount::AddressSpace:
        return "address space";
    case MemoryCount::DataMappings:
        return "data mappings";
    case MemoryCount::Resident:
        return "resident memory";
    }
    return "memory";
}

double memoryHeld(MemoryCount count) {
    const double v =
        statusBytes(fileText("/proc/self/status"), count == MemoryCount::AddressSpace   ? "VmSize"
                                                   : count == MemoryCount::DataMappings ? "VmData"
                                                                                        : "VmRSS");
    // The -1 of a missing entry becomes 0, since a negative amount held would enlarge what is
    // left.
    return v > 0 ? v : 0.0;
}

double cgroupMemoryLimit(const std::string& cgroupText, const std::string& root) {
    double lowest = HUGE_VAL;
    std::istringstream lines(cgroupText);
    for (std::string line; std::getline(lines, line);) {
        // "hierarchy-ID:controllers:path"
        const std::size_t first = line.find(':');
        // Without a first colon the second is npos as well, so the one test below drops every
        // malformed line. Further colons stay part of the path.
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1),
                          path = line.substr(second + 1);
        // An empty controller list marks a version 2 line. Its tree may be mounted at the root or
        // under /unified, so both are tried.
        if (controllers.empty()) {
            for (const char* mount : {"", "/unified"})
                lowest = std::min(lowest, lowestUp(root + mount, path, "memory.max"));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            // The commas added around the list let "memory" match only as a whole entry, as in
            // "cpu,memory".
            lowest = std::min(lowest, lowestUp(root + "/memory", path, "memory.limit_in_bytes"));
        }
    }
    return lowest;
}

MemoryBound governingMemoryBound() {
    std::vector<MemoryBound> bounds;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page > 0)
        bounds.push_back(
            {double(pages) * double(page), "the physical memory of this machine", MemoryCount::Resident, 0});
    const struct {
        int resource;
        const char* source;
        MemoryCount counts;
    } limits[] = {{RLIMIT_AS, "the address-space limit of this process", MemoryCount::AddressSpace},
                  {RLIMIT_DATA, "the data-segment limit of this process", MemoryCount::DataMappings}};
    for (const auto& limit : limits) {
        rlimit l{};
        // The soft limit is the one the kernel enforces; an unlimited or unreadable one adds no
        // bound.
        if (getrlimit(limit.resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) continue;
        bounds.push_back({double(l.rlim_cur), limit.source, limit.counts, 0});
    }
    const double group = cgroupMemoryLimit(fileText("/proc/self/cgroup"), "/sys/fs/cgroup");
    if (std::isfinite(group))
        bounds.push_back(
            {group, "the memory limit of this process's control group", MemoryCount::Resident, 0});
    // A 32-bit program addresses 4 GiB at most, whatever the machine has.
    if (sizeof(void*) < 8)
        bounds.push_back(
            {4294967296.0, "the address space of a 32-bit program", MemoryCount::AddressSpace, 0});
    // Neither is known: no count is refused for its memory.
    if (bounds.empty()) return {HUGE_VAL, "this machine", MemoryCount::Resident, 0};
    // The smallest bound need not govern: 16 GiB of address space with 10 GiB held leaves 4 GiB,
    // while 8 GiB of physical memory with 1 GiB resident leaves 6. held must be set before leftOf
    // reads it, and on a tie the earlier bound stays.
    std::size_t least = 0;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        bounds[k].held = memoryHeld(bounds[k].counts);
        if (leftOf(bounds[k]) < leftOf(bounds[least])) least = k;
    }
    return bounds[least];
}

double memoryLeft() {
    return leftOf(governingMemoryBound());
}

bool canHold(double bytes) {
    return bytes <= memoryLeft();
}

// bytesOf must not decrease as the count grows, or the bisection may discard counts that fit. The
// result 0 is not itself tested; a negative upto also gives 0.
long long largestFitting(long long upto, const std::function<double(long long)>& bytesOf) {
    // One reading of the bound for the whole search.
    const double left = memoryLeft();
    long long low = 0, high = std::max(upto, 0LL);
    while (low < high) {
        // The midpoint is rounded up so that low = mid always advances: for low 4 and high 5 it is
        // 5, where rounding down would give 4 again and never end.
        const long long mid = low + (high - low + 1) / 2;
        if (bytesOf(mid) <= left)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

std::string byteText(double bytes) {
    if (!std::isfinite(bytes)) return "more bytes than a number holds";
    char text[64];
    const double gib = bytes / 1073741824.0;
    // Fixed notation would grow to hundreds of digits for huge values and be cut at the buffer's
    // end, hence the exponent form from a million GiB on.
    if (gib >= 1e6)
        std::snprintf(text, sizeof text, "%.3E bytes (%.3E GiB)", bytes, gib);
    else if (gib >= 0.1)
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f GiB)", bytes, gib);
    else
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f MiB)", bytes, bytes / 1048576.0);
    return text;
}

// The caller must already have found that the bytes do not fit, as this is not checked here. With
// 8 GiB bound and 3 GiB held, 9 GiB takes the first text and 5 GiB the second, which names the 4
// GiB left.
std::string memoryExcess(double bytes) {
    const MemoryBound b = governingMemoryBound();
    const std::string bound = byteText(b.bytes) + " of " + b.source;
    const std::string held = byteText(b.held) + " of " + memoryCountText(b.counts) + " already";
    if (!(bytes <= b.bytes))
        return byteText(bytes) + ", more than the " + bound + " (of which the run holds " + held +
               " and keeps an eighth free for the libraries)";
    return byteText(bytes) + ", more than the " + byteText(leftOf(b)) + " that the run has left of the " +
           bound + " (it holds " + held + " and keeps an eighth free for the libraries)";
}

} // namespace semquill
