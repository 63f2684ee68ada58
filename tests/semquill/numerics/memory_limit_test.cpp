// The memory rule of semquill: each bound is checked against what it counts of the process (the check of
// test_support, which both programs' rules pass), the largest count that fits is the one found exactly,
// and a control group's limit is the lowest up its tree.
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
    const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE));
    test_support::check_each_limit_against_what_it_counts(
        MemoryCount::AddressSpace, MemoryCount::DataMappings, MemoryCount::Resident,
        std::min(physical, cgroupMemoryLimit(test_support::own_cgroup_text(), "/sys/fs/cgroup")),
        governingMemoryBound, memoryLeft,
        [](long long upto, auto bytes_of) { return largestFitting(upto, bytes_of); });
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
