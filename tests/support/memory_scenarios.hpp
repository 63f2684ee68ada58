// What the tests of the memory rule of both programs read of the process for themselves: the fields of
// /proc/self/status, parsed here independently of the programs, and the limits that each case sets; and
// the check, common to both programs, that each bound is checked against what it counts.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "run_program.hpp"
#include "sanitizer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// The value of "Name:  N kB" of /proc/self/status in bytes; -1 when it is missing.
inline double status_bytes(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string key;
    for (std::string line; std::getline(in, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.compare(0, colon, name) != 0 || colon != std::strlen(name))
            continue;
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str() + colon + 1, "%llu", &kib) == 1) return double(kib) * 1024.0;
    }
    return -1.0;
}

// Mappings that set the three counts apart: `bytes` of writable private memory that is never touched (in
// the address space and the data mappings, not resident) and as much read-only memory (in the address
// space only).
struct untouched_mappings {
    explicit untouched_mappings(std::size_t bytes) : size(bytes) {
        writable =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        readable = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~untouched_mappings() {
        if (writable != MAP_FAILED) munmap(writable, size);
        if (readable != MAP_FAILED) munmap(readable, size);
    }
    untouched_mappings(const untouched_mappings&) = delete;
    untouched_mappings& operator=(const untouched_mappings&) = delete;
    bool made() const { return writable != MAP_FAILED && readable != MAP_FAILED; }
    std::size_t size;
    void* writable = MAP_FAILED;
    void* readable = MAP_FAILED;
};

// Raises the peak resident memory above the resident amount: `bytes` touched page by page and given back,
// so that the peak (VmHWM) lies at least that far above what the process holds (VmRSS). False when the
// block could not be mapped.
inline bool touch_and_free(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    std::memset(p, 1, bytes);
    munmap(p, bytes);
    return true;
}

// The address-space and data-segment limits of the process as a test finds them, set outside it ("ulimit
// -v", say): the soft ones as the test starts, the hard ones as below_hard asks. A soft limit leaves seven
// eighths of it less what it counts; where that is less than a case's own bound leaves, the outside limit
// decides the case's figures, and the case is skipped with the words of `deciding`.
struct outside_limits {
    struct limit {
        int resource;
        const char* name;
        const char* field; // what it counts, in /proc/self/status
        double soft = HUGE_VAL;
    };
    limit limits[2] = {{RLIMIT_AS, "address-space", "VmSize"}, {RLIMIT_DATA, "data-segment", "VmData"}};
    outside_limits() {
        for (limit& l : limits) {
            rlimit r{};
            if (getrlimit(l.resource, &r) != 0) continue;
            if (r.rlim_cur != RLIM_INFINITY) l.soft = double(r.rlim_cur);
        }
    }
    static std::string bytes_text(double bytes) {
        return std::to_string(static_cast<long long>(bytes)) + " bytes";
    }
    // Why a case that sets `own` (-1: nothing) and whose bound leaves `left` bytes is decided by another
    // limit; empty when none leaves less, within `tolerance`.
    std::string deciding(int own, double left, double tolerance) const {
        for (const limit& l : limits) {
            if (l.resource == own || !std::isfinite(l.soft)) continue;
            const double its_left = 0.875 * l.soft - status_bytes(l.field);
            if (its_left < left + tolerance)
                return "the " + std::string(l.name) + " limit of " + bytes_text(l.soft) +
                       " set outside the test leaves " + bytes_text(its_left) + ", no more than the " +
                       bytes_text(left) + " that the case's own bound leaves";
        }
        return {};
    }
    // Why a case cannot set its limit of `bytes` on `resource`: the hard limit set outside lies below it.
    std::string below_hard(int resource, double bytes) const {
        for (const limit& l : limits)
            if (l.resource == resource)
                return limit_below("hard " + std::string(l.name), outer_hard_limit(resource),
                                   static_cast<unsigned long>(bytes), "that the case sets");
        return {};
    }
};

// A soft limit of the process, set for the life of the object; ok() is false when it could not be set.
struct soft_limit {
    soft_limit(int resource_, double bytes) : resource(resource_) {
        if (getrlimit(resource, &old) != 0) return;
        rlimit cap = old;
        cap.rlim_cur = rlim_t(bytes);
        if (old.rlim_max != RLIM_INFINITY && cap.rlim_cur > old.rlim_max) return;
        set = setrlimit(resource, &cap) == 0;
    }
    ~soft_limit() {
        if (set) setrlimit(resource, &old);
    }
    soft_limit(const soft_limit&) = delete;
    soft_limit& operator=(const soft_limit&) = delete;
    bool ok() const { return set; }
    int resource;
    rlimit old{};
    bool set = false;
};

// A folder of control-group files for the tests of the control-group limit: each file with its text.
inline void write_group_file(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A text of /proc/self/cgroup and the memory limit it gives in the tree of write_group_tree.
struct group_limit_case {
    const char* text;
    double limit;
};

// Control-group files of both versions below `root` (made anew): a version-2 group without a limit below
// one of 1 GiB, a version-2 group of 512 MiB under the "unified" mount, a version-1 group whose "no limit"
// is the largest page-aligned 63-bit number below one of 2 GiB. Returns the texts of /proc/self/cgroup and
// the limit that each gives: the lowest of the group's file and those of the groups above it, in either
// version; "max" and version 1's largest number are no limit.
inline std::vector<group_limit_case> write_group_tree(const std::filesystem::path& root) {
    std::filesystem::remove_all(root);
    write_group_file(root / "a/b/memory.max", "max\n");
    write_group_file(root / "a/memory.max", "1073741824\n");
    write_group_file(root / "unified/c/memory.max", "536870912\n");
    write_group_file(root / "memory/x/y/memory.limit_in_bytes", "9223372036854771712\n");
    write_group_file(root / "memory/x/memory.limit_in_bytes", "2147483648\n");
    return {
        {"0::/a/b\n", 1073741824.0},
        {"0::/c\n", 536870912.0},
        {"4:memory:/x/y\n2:cpu:/x\n", 2147483648.0},
        {"5:cpu,memory:/x/y\n", 2147483648.0},
        {"4:memory:/x/y\n0::/a/b\n", 1073741824.0},
        {"3:pids:/a\n", HUGE_VAL},
        {"0::/elsewhere\n", HUGE_VAL},
    };
}

// The text of /proc/self/cgroup, for the control-group limit of the resident bound.
inline std::string own_cgroup_text() {
    std::ifstream in("/proc/self/cgroup");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each bound of a program's memory rule is checked against what it counts of the process, as the process's
// own status gives it, read here for itself: the address space under an address-space limit, the data
// mappings under a data-segment limit, the resident memory under the physical memory (or a control group,
// `resident_bound` the lower of the two). Untouched mappings of 256 MiB, writable and read-only, set the
// three counts that far apart, and a block touched and given back sets the peak resident memory above
// the resident amount, so a bound that took another count's amount, or the peak, would be off by that
// much. What is left is seven eighths of the bound less that amount, and the largest count that fits is
// the one found exactly. A case that a limit set outside the test decides ("ulimit -v"), or whose limit
// lies above such a hard limit, is skipped, and the check says which and why.
// `Bound` has the fields source, counts and held; governing(), left() and largest(upto, bytes_of) are the
// program's.
template <class Count, class Governing, class Left, class Largest>
void check_each_limit_against_what_it_counts(Count address_space, Count data_mappings, Count resident,
                                             double resident_bound, Governing governing, Left left,
                                             Largest largest) {
    constexpr double mib = 1048576.0, tolerance = 8 * mib;
    const outside_limits outside;
    std::string skipped;
    const auto skip = [&](const std::string& what, const std::string& why) {
        skipped += (skipped.empty() ? "" : "; ") + what + ": " + why;
    };
    const untouched_mappings apart(256u << 20);
    if (!apart.made() && std::isfinite(outside.limits[0].soft))
        GTEST_SKIP() << "the address-space limit of " << outside_limits::bytes_text(outside.limits[0].soft)
                     << " set outside the test holds no two mappings of 256 MiB beside the test";
    ASSERT_TRUE(apart.made());
    const struct {
        int resource; // -1: none
        const char* source;
        Count counts;
        const char* field;
    } cases[] = {
        {RLIMIT_AS, "the address-space limit of this process", address_space, "VmSize"},
        {RLIMIT_DATA, "the data-segment limit of this process", data_mappings, "VmData"},
        {-1, nullptr, resident, "VmRSS"},
    };
    for (const auto& c : cases) {
        // The sanitizers map terabytes of shadow memory, as address space and as data, so that
        // neither limit can be set a little above what the process holds.
        if (c.resource >= 0 && sanitized_build) continue;
        if (c.resource < 0) {
            ASSERT_TRUE(touch_and_free(128u << 20));
            ASSERT_GT(status_bytes("VmHWM") - status_bytes("VmRSS"), 64 * mib);
        }
        const double before = status_bytes(c.field);
        ASSERT_GT(before, 0) << c.field;
        const double cap = c.source ? before + 1024 * mib : resident_bound;
        if (const std::string why = c.source ? outside.below_hard(c.resource, cap) : std::string();
            !why.empty()) {
            skip(c.field, why);
            continue;
        }
        if (const std::string why = outside.deciding(c.resource, 0.875 * cap - before, tolerance);
            !why.empty()) {
            skip(c.field, why);
            continue;
        }
        std::unique_ptr<soft_limit> limit;
        if (c.resource >= 0) {
            limit = std::make_unique<soft_limit>(c.resource, cap);
            ASSERT_TRUE(limit->ok()) << c.field;
        }
        const auto b = governing();
        const double is_left = left();
        const long long units = largest(1LL << 40, [](long long n) { return double(n) * mib; });
        const double after = status_bytes(c.field);
        limit.reset();
        EXPECT_EQ(b.counts, c.counts) << c.field << ": " << b.source;
        if (c.source) {
            EXPECT_STREQ(b.source, c.source);
        }
        EXPECT_GE(b.held, std::min(before, after) - tolerance) << c.field;
        EXPECT_LE(b.held, std::max(before, after) + tolerance) << c.field;
        if (c.source) {
            EXPECT_NEAR(is_left, 0.875 * cap - before, tolerance) << c.field;
            EXPECT_NEAR(double(units) * mib, 0.875 * cap - before, tolerance + mib) << c.field;
        }
        EXPECT_LE(double(units) * mib, is_left) << c.field;
    }
    // A bound above another can leave less: an address-space limit 1 GiB above the physical memory, with
    // 8 GiB of the address space reserved and untouched, leaves far less than the physical memory does.
    if (!sanitized_build) {
        const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE));
        const double cap = physical + 1024 * mib;
        if (const std::string why = outside.below_hard(RLIMIT_AS, cap); !why.empty()) {
            skip("an address-space limit above the physical memory", why);
        } else if (const untouched_mappings reserved(std::size_t(8) << 30); !reserved.made()) {
            // Only a soft limit set outside the test keeps the reservation from being made.
            ASSERT_TRUE(std::isfinite(outside.limits[0].soft));
            skip("an address-space limit above the physical memory",
                 "the address-space limit of " + outside_limits::bytes_text(outside.limits[0].soft) +
                     " set outside the test holds no 8 GiB reservation");
        } else {
            const soft_limit limit(RLIMIT_AS, cap);
            ASSERT_TRUE(limit.ok());
            EXPECT_STREQ(governing().source, "the address-space limit of this process");
            EXPECT_NEAR(left(), 0.875 * cap - status_bytes("VmSize"), tolerance);
        }
    }
    if (!skipped.empty()) GTEST_SKIP() << "decided by limits set outside the test: " << skipped;
}

} // namespace test_support
