/*
 * Works out how much more memory the process may take and words the messages for sizes that do not
 * fit. governing_bound gathers the limits of machine, process, control group and pointer width,
 * reads what the process already holds against each, and picks the one with the least room.
 * bytes_left, can_hold, largest_held and the message functions build on that choice. Nothing is
 * cached: each call reads the limits and /proc again, so answers follow the process as it grows.
 * getrequiredmemory and printrequiredmemory stand apart: they compute and print an array's size
 * without consulting any bound.
 */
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
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::memorymanagement {

namespace {

// An eighth of each bound stays free for what the libraries take once the
// solves start: the buffers and stacks of the BLAS threads, the solvers'
// workspaces, and the gaps of a 32-bit address space.
constexpr double reserve_share = 0.125;

// Trailing blanks are dropped so that padded Fortran names match. The comparison is
// case-sensitive, so "real" ends in stop like any unknown type.
int bytes_per_element(std::string_view elementtype) {
    const std::string_view type = fortran_text::trim(elementtype);
    if (type == "COMPLEX") return 16;
    if (type == "REAL") return 8;
    stop("Error GetRequiredMemory: Only 'REAL' or 'COMPLEX' are supported.");
}

// The value of a "Name:   N kB" line of /proc/self/status in bytes; -1 when
// there is none.
double status_bytes(const std::string& status, std::string_view name) {
    std::size_t at = 0;
    while (at < status.size()) {
        const std::size_t end = status.find('\n', at);
        const std::string_view line(status.data() + at,
                                    (end == std::string::npos ? status.size() : end) - at);
        // The colon must follow the name directly, so a longer field name that begins with the
        // same letters does not match. strtod then skips the blanks and stops before the unit:
        // "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            const std::string rest(line.substr(name.size() + 1));
            char* after = nullptr;
            const double kib = std::strtod(rest.c_str(), &after);
            if (after != rest.c_str()) return kib * 1024.0;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return -1.0;
}

// Reads in chunks until nothing more comes, because files under /proc do not report their length
// beforehand. A file that cannot be opened gives an empty text, which status_bytes turns into -1
// and limit_of into HUGE_VAL.
std::string file_text(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A limit file of a control group: a number of bytes, or "max" (none).
double limit_of(const std::string& path) {
    // A missing file, the word "max" and a value of 0 all come out as HUGE_VAL, so a std::min over
    // several limits passes them by.
    const std::string text = file_text(path);
    char* after = nullptr;
    const double v = std::strtod(text.c_str(), &after);
    // Version 1 writes "no limit" as the largest page-aligned 63-bit number.
    if (after == text.c_str() || !(v > 0.0) || v >= 4.0e18) return HUGE_VAL;
    return v;
}

// The lowest of the limit files `name` of folder `group` below `base` and of
// every folder above it up to `base`.
double lowest_up(const std::string& base, std::string group, const char* name) {
    double lowest = HUGE_VAL;
    while (true) {
        // A parent group's limit also binds the groups inside it, so the smallest value met on the
        // way up counts.
        lowest = std::min(lowest,
                          limit_of(base + group + (group.empty() || group.back() == '/' ? "" : "/") + name));
        if (group.empty() || group == "/") break;
        const std::size_t slash = group.find_last_of('/');
        group = slash == std::string::npos ? std::string() : group.substr(0, slash);
    }
    return lowest;
}

// What a run may still take under bound b: seven eighths of it less what the
// process holds of what it counts; never below 0.
double left_of(const memory_bound& b) {
    // With a bound of 8 GiB and 2 GiB held, 7 - 2 = 5 GiB are left. The held field must be filled
    // in before the call.
    return std::max(b.bytes * (1.0 - reserve_share) - b.held, 0.0);
}

} // namespace

// The words are set into sentences after "of" and "its", so new ones must read well in both
// places.
std::string_view counted_text(counted c) {
    switch (c) {
    case counted::address_space:
        return "address space";
    case counted::data_mappings:
        return "data mappings";
    case counted::resident:
        return "resident memory";
    }
    return "memory";
}

// A status line that is missing or unreadable counts as nothing held, which leaves only the
// reserve to be taken off the bound.
double held_bytes(counted c) {
    const std::string status = file_text("/proc/self/status");
    const double v = status_bytes(status, c == counted::address_space   ? "VmSize"
                                          : c == counted::data_mappings ? "VmData"
                                                                        : "VmRSS");
    return v > 0.0 ? v : 0.0;
}

double cgroup_limit(std::string_view cgroup_text, const std::string& root) {
    double lowest = HUGE_VAL;
    std::size_t at = 0;
    while (at < cgroup_text.size()) {
        const std::size_t end = cgroup_text.find('\n', at);
        const std::string line(
            cgroup_text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        // The position moves on before the line is parsed, so the continue below cannot meet the
        // same line again.
        at = end == std::string_view::npos ? cgroup_text.size() : end + 1;
        // "hierarchy-ID:controllers:path"
        const std::size_t first = line.find(':'),
                          second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1),
                          path = line.substr(second + 1);
        // An empty controller list marks version 2, as in "0::/jobs/7". Its tree is mounted either
        // at the root itself or, beside version 1, under "/unified", so both are tried.
        if (controllers.empty()) {
            for (const char* mount : {"", "/unified"})
                lowest = std::min(lowest, lowest_up(root + mount, path, "memory.max"));
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            // The added commas match whole controller names: "cpu,memory" becomes ",cpu,memory,"
            // and is found, while a name that merely contains the word is not.
            lowest = std::min(lowest, lowest_up(root + "/memory", path, "memory.limit_in_bytes"));
        }
    }
    return lowest;
}

memory_bound governing_bound() {
    std::vector<memory_bound> bounds;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page > 0)
        bounds.push_back({static_cast<double>(pages) * static_cast<double>(page),
                          "the physical memory of this machine", counted::resident, 0.0});
    // Each limit is paired with the counter it is charged against, so that held_bytes later
    // subtracts the matching quantity.
    const struct {
        int resource;
        const char* source;
        counted counts;
    } limits[] = {{RLIMIT_AS, "the address-space limit of this process", counted::address_space},
                  {RLIMIT_DATA, "the data-segment limit of this process", counted::data_mappings}};
    for (const auto& lim : limits) {
        rlimit l{};
        // The soft limit is the one the kernel enforces; an unlimited one adds no bound.
        if (getrlimit(lim.resource, &l) != 0 || l.rlim_cur == RLIM_INFINITY) continue;
        bounds.push_back({static_cast<double>(l.rlim_cur), lim.source, lim.counts, 0.0});
    }
    const double group = cgroup_limit(file_text("/proc/self/cgroup"), "/sys/fs/cgroup");
    if (std::isfinite(group))
        bounds.push_back({group, "the memory limit of this process's control group", counted::resident, 0.0});
    // A 32-bit program addresses 4 GiB at most, whatever the machine holds.
    if constexpr (sizeof(void*) == 4)
        bounds.push_back(
            {4294967296.0, "the address space of this 32-bit program", counted::address_space, 0.0});
    // None is known: no count is refused for its memory.
    if (bounds.empty()) return {HUGE_VAL, "this machine", counted::resident, 0.0};
    // The least room decides, not the smallest bound. With 8 GiB resident and 1 GiB held, 6 GiB
    // are left; with 10 GiB of address space and 4 GiB held, only 4.75 GiB are left, so the larger
    // bound governs. On a tie the earlier entry stays. The pointer is good only while the vector
    // does not grow, and the result is returned as a copy.
    const memory_bound* least = nullptr;
    double least_left = HUGE_VAL;
    for (memory_bound& b : bounds) {
        b.held = held_bytes(b.counts);
        const double left = left_of(b);
        if (!least || left < least_left) {
            least = &b;
            least_left = left;
        }
    }
    return *least;
}

double bytes_left() {
    return left_of(governing_bound());
}

// A size exactly equal to what is left still fits.
bool can_hold(double bytes) {
    return bytes <= bytes_left();
}

// Binary search for the largest count whose size fits; bytes_of must not decrease as the count
// grows. Zero is returned without being tested, so it can also mean that nothing fits, and a
// negative upto gives 0 as well. With upto 10, 100 bytes each and 450 left, the search tries 5, 2,
// 3 and 4 and returns 4.
long long largest_held(long long upto, const std::function<double(long long)>& bytes_of) {
    // One reading of the bound for the whole search: what the process holds does not change meanwhile.
    const double left = bytes_left();
    long long low = 0, high = upto;
    while (low < high) {
        // The midpoint is rounded up. Rounded down, low 3 and high 4 would give 3 again, and low =
        // mid would loop forever.
        const long long mid = low + (high - low + 1) / 2;
        if (bytes_of(mid) <= left)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// Sizes from 0.1 GiB (102.4 MiB) are also given in GiB, smaller ones in MiB: 3221225472 reads
// "3.221E+09 bytes (3.0 GiB)" and 52428800 reads "5.243E+07 bytes (50.0 MiB)".
std::string bytes_text(double bytes) {
    char text[64];
    if (!std::isfinite(bytes)) return "more bytes than a number holds";
    const double gib = bytes / 1073741824.0;
    // From here on the fixed-point figure would be a long row of digits, so only the exponential
    // form is printed.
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
    const memory_bound b = governing_bound();
    // Checked against what the run holds of what the bound counts and the reserve (can_hold).
    const double left = left_of(b);
    const std::string of_bound = bytes_text(b.bytes) + " of " + b.source;
    const std::string held = ": it holds " + bytes_text(b.held) + " of " +
                             std::string(counted_text(b.counts)) +
                             " already, and an eighth is kept for the libraries.";
    out::print(
        {std::string(name) + " = " + std::to_string(value) + " is too large for the memory of this run:"});
    out::print({"it sizes " + std::string(arrays) + ","});
    // A request above the whole bound is reported without the held amount, which would not matter.
    // For 8 GiB with 2 GiB held, a request of 9 GiB takes this branch and one of 6 GiB the next,
    // which names the 5 GiB left.
    if (bytes > b.bytes)
        out::print({bytes_text(bytes) + " in all, more than the " + of_bound + "."});
    else if (left > 0.0)
        out::print({bytes_text(bytes) + " in all, more than the " + bytes_text(left) +
                    " that the run has left of the " + of_bound + held});
    else
        out::print({bytes_text(bytes) + " in all, while the run has nothing left of the " + of_bound + held});
    // A negative largest tells that the caller has no fitting value to suggest.
    if (largest < 0) return;
    out::print({"The largest value that fits is " + std::to_string(largest) + "."});
    out::print({"It fits in the " + bytes_text(left) + " that the run has left of the " + of_bound + held});
}

// Prints nothing when no bound is known.
void bound_line() {
    const memory_bound b = governing_bound();
    if (!std::isfinite(b.bytes)) return;
    out::print({"The memory of this run is bounded by " + bytes_text(b.bytes) + " of " + b.source +
                ", which counts its " + std::string(counted_text(b.counts)) + "."});
}

// Both factors become double before the product, so a large count cannot overflow an integer. The
// unit is 1048576 bytes: 1000000 COMPLEX elements give about 15.26.
void getrequiredmemory(std::int64_t arraysize, std::string_view elementtype, double& megabytes) {
    megabytes =
        static_cast<double>(bytes_per_element(elementtype)) * static_cast<double>(arraysize) / 1048576.0;
}

void printrequiredmemory(std::int64_t arraysize, std::string_view elementtype, std::string_view description) {
    // A negative size only warns here; its negative megabytes then stay below the threshold, so no
    // size line follows.
    if (arraysize < 0) {
        out::print({"Warning PrintRequiredMemory: ArraySize < 0"});
        out::print({"ArraySize = ", arraysize, ". It must be larger than zero."});
        out::print({"For values larger than 2,147,483,647, please use INTEGER(8)"});
    }
    double megabytes = 0.0;
    getrequiredmemory(arraysize, elementtype, megabytes);
    const int level = system_specific_module::debuglevel;
    // Higher debug levels report smaller arrays. 1000000 REAL elements, about 7.63 MiB, are silent
    // at level 0 and printed from level 1.
    const double threshold = level <= 0 ? 10.0 : (level <= 5 ? 5.0 : 1.0);
    if (!(megabytes > threshold)) return;
    const std::string_view type = fortran_text::trim(elementtype);
    const int bytes = bytes_per_element(elementtype);
    out::write("(A,A)", {" ", fortran_text::trim(description)});
    // The items must keep the order of the descriptors. A7 pads "REAL" to the length of "COMPLEX",
    // I2 holds 8 or 16, and I12 takes counts of up to 12 digits before it fills with stars.
    if (megabytes < 1000.0)
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A)", {" Memory needed [", type, "(8)]: ", bytes, " byte * ",
                                                   arraysize, " = ", megabytes, " MB (MiB)"});
    else
        out::write("(A,A7,A,I2,A,I12,A,F12.3,A,F12.3,A)",
                   {" Memory needed [", type, "(8)]: ", bytes, " byte * ", arraysize, " = ", megabytes,
                    " MB (MiB) = ", megabytes / 1024.0, " GB (GiB)"});
}

} // namespace sq3::memorymanagement
