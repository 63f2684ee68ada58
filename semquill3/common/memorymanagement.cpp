#include "common/memorymanagement.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace sq3::memorymanagement {

namespace {

int bytes_per_element(std::string_view elementtype) {
    const std::string_view type = fortran_text::trim(elementtype);
    if (type == "COMPLEX") return 16;
    if (type == "REAL") return 8;
    stop("Error GetRequiredMemory: Only 'REAL' or 'COMPLEX' are supported.");
}

struct available_memory {
    double bytes;
    const char* source;
    // The bound is one of addresses (a limit of the process's address space
    // or the 4 GiB of a 32-bit program), not of the memory it holds.
    bool addresses = false;
};

// Asked once per call: a test may lower the limits of its process.
available_memory available() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    available_memory a{pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : 0.0,
                       "the physical memory of this machine"};
    struct limit {
        int resource;
        const char* source;
        bool addresses;
    };
    const limit limits[] = {{RLIMIT_AS, "the address-space limit of this process", true},
                            {RLIMIT_DATA, "the data-segment limit of this process", false}};
    for (const limit& lim : limits) {
        rlimit l{};
        if (getrlimit(lim.resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) continue;
        const double b = static_cast<double>(l.rlim_cur);
        if (a.bytes <= 0.0 || b < a.bytes) a = {b, lim.source, lim.addresses};
    }
    // A 32-bit program addresses 4 GiB at most, whatever the machine holds.
    if constexpr (sizeof(void*) == 4) {
        constexpr double address_space = 4294967296.0;
        if (a.bytes <= 0.0 || address_space < a.bytes)
            a = {address_space, "the address space of this 32-bit program", true};
    }
    // None is known: no count is refused for its memory.
    if (a.bytes <= 0.0) a = {HUGE_VAL, "this machine"};
    return a;
}

// What the process holds already, in bytes: its address space when the
// bound is one of addresses, else its resident memory. 0 when unknown.
double in_use(const available_memory& a) {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0.0;
    const double page = static_cast<double>(sysconf(_SC_PAGE_SIZE));
    return (a.addresses ? static_cast<double>(size) : static_cast<double>(resident)) * page;
}

} // namespace

double available_bytes() {
    return available().bytes;
}

int largest_count(double bytes_per_unit) {
    const double n = std::floor(available_bytes() / std::max(bytes_per_unit, 1e-300));
    return n >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

bool fits(double bytes) {
    return bytes <= available_bytes();
}

// An eighth of the bound stays free for what the libraries take once the
// solves start: the buffers and stacks of the BLAS threads, the solvers'
// workspaces, and the gaps of a 32-bit address space.
constexpr double reserve_share = 0.125;

namespace {

// What a run may still take: the bound less the reserve and what the
// process holds already; never below 0.
double left_of(const available_memory& a) {
    return std::max(a.bytes * (1.0 - reserve_share) - in_use(a), 0.0);
}

} // namespace

bool can_hold(double bytes) {
    return bytes <= left_of(available());
}

long long largest_held(long long upto, const std::function<double(long long)>& bytes_of) {
    long long low = 0, high = upto;
    while (low < high) {
        const long long mid = low + (high - low + 1) / 2;
        if (can_hold(bytes_of(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

std::string bytes_text(double bytes) {
    char text[64];
    if (!std::isfinite(bytes)) return "more bytes than a number holds";
    const double gib = bytes / 1073741824.0;
    if (gib >= 1e9) {
        std::snprintf(text, sizeof text, "%.3E bytes", bytes);
        return text;
    }
    if (gib >= 0.1)
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f GiB)", bytes, gib);
    else
        std::snprintf(text, sizeof text, "%.3E bytes (%.1f MiB)", bytes, bytes / 1048576.0);
    return text;
}

void too_large_lines(std::string_view name, long long value, std::string_view arrays, double bytes,
                     long long largest) {
    const available_memory a = available();
    out::print(
        {std::string(name) + " = " + std::to_string(value) + " is too large for the memory of this run:"});
    out::print({"it sizes " + std::string(arrays) + ","});
    if (bytes > a.bytes) {
        out::print(
            {bytes_text(bytes) + " in all, more than the " + bytes_text(a.bytes) + " of " + a.source + "."});
    } else {
        // Checked against what the run holds already and the reserve (can_hold).
        const double left = left_of(a);
        if (left > 0.0)
            out::print({bytes_text(bytes) + " in all, more than the " + bytes_text(left) +
                        " that the run has left of the " + bytes_text(a.bytes) + " of " + a.source +
                        " (an eighth is kept for the libraries)."});
        else
            out::print({bytes_text(bytes) + " in all, while the run has nothing left of the " +
                        bytes_text(a.bytes) + " of " + a.source +
                        " (it holds the rest already, and an eighth is kept for the libraries)."});
    }
    if (largest >= 0) out::print({"The largest value that fits is " + std::to_string(largest) + "."});
}

void bound_line() {
    const available_memory a = available();
    if (!std::isfinite(a.bytes)) return;
    out::print({"The memory of this run is bounded by " + bytes_text(a.bytes) + " of " + a.source + "."});
}

void getrequiredmemory(std::int64_t arraysize, std::string_view elementtype, double& megabytes) {
    megabytes =
        static_cast<double>(bytes_per_element(elementtype)) * static_cast<double>(arraysize) / 1048576.0;
}

void printrequiredmemory(std::int64_t arraysize, std::string_view elementtype, std::string_view description) {
    if (arraysize < 0) {
        out::print({"Warning PrintRequiredMemory: ArraySize < 0"});
        out::print({"ArraySize = ", arraysize, ". It must be larger than zero."});
        out::print({"For values larger than 2,147,483,647, please use INTEGER(8)"});
    }
    double megabytes = 0.0;
    getrequiredmemory(arraysize, elementtype, megabytes);
    const int level = system_specific_module::debuglevel;
    const double threshold = level <= 0 ? 10.0 : (level <= 5 ? 5.0 : 1.0);
    if (!(megabytes > threshold)) return;
    const std::string_view type = fortran_text::trim(elementtype);
    const int bytes = bytes_per_element(elementtype);
    out::write("(A,A)", {" ", fortran_text::trim(description)});
    if (megabytes < 1000.0)
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A)", {" Memory needed [", type, "(8)]: ", bytes, " byte * ",
                                                   arraysize, " = ", megabytes, " MB (MiB)"});
    else
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A,F12.3,A)",
                   {" Memory needed [", type, "(8)]: ", bytes, " byte * ", arraysize, " = ", megabytes,
                    " MB (MiB) = ", megabytes / 1024.0, " GB (GiB)"});
}

} // namespace sq3::memorymanagement
