#include "numerics/memory_limit.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace semquill {

namespace {

struct Available {
    double bytes;
    const char* source;
};

// Asked at every call: a test may lower the limits of its process.
Available available() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    Available a{pages > 0 && page > 0 ? double(pages) * double(page) : 0.0,
                "the physical memory of this machine"};
    const std::pair<int, const char*> limits[] = {{RLIMIT_AS, "the address-space limit of this process"},
                                                  {RLIMIT_DATA, "the data-segment limit of this process"}};
    for (const auto& [resource, source] : limits) {
        rlimit l{};
        if (getrlimit(resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) continue;
        if (a.bytes <= 0 || double(l.rlim_cur) < a.bytes) a = {double(l.rlim_cur), source};
    }
    // A 32-bit program addresses 4 GiB at most, whatever the machine has.
    if (sizeof(void*) < 8 && !(a.bytes <= 4294967296.0))
        a = {4294967296.0, "the address space of a 32-bit program"};
    // Neither is known: no count is refused for its memory.
    if (a.bytes <= 0) a = {HUGE_VAL, "this machine"};
    return a;
}

} // namespace

double availableMemory() {
    return available().bytes;
}

std::string byteText(double bytes) {
    if (!std::isfinite(bytes)) return "more bytes than a number holds";
    char text[64];
    const double gib = bytes / 1073741824.0;
    if (gib >= 1e6)
        std::snprintf(text, sizeof text, "%.3E bytes (%.3E GiB)", bytes, gib);
    else if (gib >= 0.1)
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f GiB)", bytes, gib);
    else
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f MiB)", bytes, bytes / 1048576.0);
    return text;
}

std::string memoryExcess(double bytes) {
    const Available a = available();
    return byteText(bytes) + ", more than the " + byteText(a.bytes) + " of " + a.source;
}

} // namespace semquill
