// The memory rule of semquill: each bound is checked against what it counts of the process, as the
// process's own status gives it, read here for itself: the address space under an address-space limit, the
// data mappings under a data-segment limit, the resident memory under the physical memory (or a control
// group). Untouched mappings of 256 MiB, writable and read-only, set the three counts that far apart, so a
// bound that took another count's amount would be off by that much. What is left is seven eighths of the
// bound less that amount, and the largest count that fits is the one found exactly.
#include "numerics/memory_limit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "memory_scenarios.hpp"
#include "sanitizer.hpp"

using namespace semquill;

TEST(MemoryLimit, EachLimitIsCheckedAgainstWhatItCounts) {
    constexpr double mib = 1048576.0, tolerance = 8 * mib;
    const test_support::untouched_mappings apart(256u << 20);
    ASSERT_TRUE(apart.made());
    const struct {
        int resource; // -1: none
        const char* source;
        MemoryCount counts;
        const char* field;
    } cases[] = {
        {RLIMIT_AS, "the address-space limit of this process", MemoryCount::AddressSpace, "VmSize"},
        {RLIMIT_DATA, "the data-segment limit of this process", MemoryCount::DataMappings, "VmData"},
        {-1, nullptr, MemoryCount::Resident, "VmRSS"},
    };
    for (const auto& c : cases) {
        // The sanitizers map terabytes of shadow memory, as address space and as data, so that
        // neither limit can be set a little above what the process holds.
        if (c.resource >= 0 && test_support::sanitized_build) continue;
        const double before = test_support::status_bytes(c.field);
        ASSERT_GT(before, 0) << c.field;
        const double cap = before + 1024 * mib;
        std::unique_ptr<test_support::soft_limit> limit;
        if (c.resource >= 0) {
            limit = std::make_unique<test_support::soft_limit>(c.resource, cap);
            if (!limit->ok()) continue;
        }
        const MemoryBound b = governingMemoryBound();
        const double left = memoryLeft();
        const long long units = largestFitting(1LL << 40, [](long long n) { return double(n) * mib; });
        const double after = test_support::status_bytes(c.field);
        limit.reset();
        EXPECT_EQ(b.counts, c.counts) << c.field << ": " << b.source;
        if (c.source) {
            EXPECT_STREQ(b.source, c.source);
        }
        EXPECT_GE(b.held, std::min(before, after) - tolerance) << c.field;
        EXPECT_LE(b.held, std::max(before, after) + tolerance) << c.field;
        if (c.source) {
            EXPECT_NEAR(left, 0.875 * cap - before, tolerance) << c.field;
            EXPECT_NEAR(double(units) * mib, 0.875 * cap - before, tolerance + mib) << c.field;
        }
        EXPECT_LE(double(units) * mib, left) << c.field;
    }
    // A bound above another can leave less: an address-space limit 1 GiB above the physical memory, with
    // 8 GiB of the address space reserved and untouched, leaves far less than the physical memory does.
    if (test_support::sanitized_build) return;
    const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE));
    const test_support::untouched_mappings reserved(std::size_t(8) << 30);
    ASSERT_TRUE(reserved.made());
    const test_support::soft_limit limit(RLIMIT_AS, physical + 1024 * mib);
    if (!limit.ok()) return;
    EXPECT_STREQ(governingMemoryBound().source, "the address-space limit of this process");
    EXPECT_NEAR(memoryLeft(), 0.875 * (physical + 1024 * mib) - test_support::status_bytes("VmSize"),
                tolerance);
}

// The largest count is the exact one of its bytes, not one near it: of a count whose arrays grow with its
// square (the dense solvers), n fits and n + 1 does not.
TEST(MemoryLimit, LargestCountIsExact) {
    constexpr double mib = 1048576.0;
    const auto square = [](long long n) { return double(n) * double(n) * mib; };
    const long long n = largestFitting(1LL << 30, square);
    const double left = memoryLeft();
    EXPECT_GT(n, 0);
    EXPECT_LE(square(n), left);
    EXPECT_GT(square(n + 1), left);
    EXPECT_EQ(largestFitting(n - 1, square), n - 1);
}

// The limit of a control group: the lowest of the group's file and those of the groups above it, in either
// version; "max" and version 1's largest number are no limit.
TEST(MemoryLimit, ControlGroupLimitIsTheLowestOfTheGroupAndThoseAboveIt) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("semquill_cgroup_" + std::to_string(getpid()));
    for (const auto& c : test_support::write_group_tree(root))
        EXPECT_EQ(cgroupMemoryLimit(c.text, root.string()), c.limit) << c.text;
    fs::remove_all(root);
}
