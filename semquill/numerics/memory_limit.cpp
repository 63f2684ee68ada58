#include "numerics/memory_limit.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace semquill {

namespace {

struct Available {
    double bytes;
    const char* source;
    // The bound counts addresses (a limit of the address space), not resident pages.
    bool addresses;
};

// Asked at every call: a test may lower the limits of its process.
Available available() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    Available a{pages > 0 && page > 0 ? double(pages) * double(page) : 0.0,
                "the physical memory of this machine", false};
    const struct {
        int resource;
        const char* source;
        bool addresses;
    } limits[] = {{RLIMIT_AS, "the address-space limit of this process", true},
                  {RLIMIT_DATA, "the data-segment limit of this process", true}};
    for (const auto& limit : limits) {
        rlimit l{};
        if (getrlimit(limit.resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) continue;
        if (a.bytes <= 0 || double(l.rlim_cur) < a.bytes)
            a = {double(l.rlim_cur), limit.source, limit.addresses};
    }
    // A 32-bit program addresses 4 GiB at most, whatever the machine has.
    if (sizeof(void*) < 8 && !(a.bytes <= 4294967296.0))
        a = {4294967296.0, "the address space of a 32-bit program", true};
    // Neither is known: no count is refused for its memory.
    if (a.bytes <= 0) a = {HUGE_VAL, "this machine", false};
    return a;
}

double held(const Available& a) {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0.0;
    const double page = double(sysconf(_SC_PAGE_SIZE));
    return double(a.addresses ? size : resident) * std::max(page, 0.0);
}

constexpr double reserveShare = 0.125;

double left(const Available& a) {
    return std::max(a.bytes * (1 - reserveShare) - held(a), 0.0);
}

} // namespace

double memoryLeft() {
    return left(available());
}

bool canHold(double bytes) {
    return bytes <= memoryLeft();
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
    const std::string bound = byteText(a.bytes) + " of " + a.source;
    if (!(bytes <= a.bytes)) return byteText(bytes) + ", more than the " + bound;
    const double h = held(a);
    return byteText(bytes) + ", more than the " + byteText(left(a)) + " that the run has left of the " +
           bound + " (it holds " + byteText(h) + " already and keeps an eighth free for the libraries)";
}

} // namespace semquill
