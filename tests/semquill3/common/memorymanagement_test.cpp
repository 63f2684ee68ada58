#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "memory_scenarios.hpp"
#include "sanitizer.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace ssm = sq3::system_specific_module;
using namespace sq3::memorymanagement;

namespace {

std::string report(std::int64_t size, const char* type, int level) {
    ssm::debuglevel = level;
    sq3::out::capture cap;
    printrequiredmemory(size, type, "  Allocating the matrix.");
    ssm::debuglevel = 0;
    return cap.str();
}

} // namespace

TEST(MemoryReport, ThresholdDependsOnTheDebugLevel) {
    // Exactly 10 MiB stays silent at level 0; one element more prints.
    EXPECT_EQ(report(1310720, "REAL", 0), "");
    EXPECT_EQ(report(1310721, "REAL", 0),
              "   Allocating the matrix.\n"
              " Memory needed [   REAL(8)]:  8 byte *      1310721 =       10.000 MB (MiB)\n");
    EXPECT_EQ(report(655360, "REAL", 1), "");
    EXPECT_NE(report(655361, "REAL", 5), "");
    EXPECT_EQ(report(131072, "REAL", 6), "");
    EXPECT_EQ(report(1000000, "REAL", 1),
              "   Allocating the matrix.\n"
              " Memory needed [   REAL(8)]:  8 byte *      1000000 =        7.629 MB (MiB)\n");
    EXPECT_EQ(report(1048576, "COMPLEX", 6),
              "   Allocating the matrix.\n"
              " Memory needed [COMPLEX(8)]: 16 byte *      1048576 =       16.000 MB (MiB)\n");
    EXPECT_EQ(report(200000000, "COMPLEX", 0), "   Allocating the matrix.\n"
                                               " Memory needed [COMPLEX(8)]: 16 byte *    200000000 =     "
                                               "3051.758 MB (MiB) =        2.980 GB (GiB)\n");
}

TEST(MemoryReport, Megabytes) {
    double mb = 0.0;
    getrequiredmemory(1048576, "COMPLEX", mb);
    EXPECT_DOUBLE_EQ(mb, 16.0);
    getrequiredmemory(3000000000LL, "REAL  ", mb);
    EXPECT_DOUBLE_EQ(mb, 8.0 * 3000000000.0 / 1048576.0);
}

TEST(MemoryReport, UnknownTypeStopsWithItsOwnMessage) {
    double mb = 0.0;
    try {
        getrequiredmemory(10, "real", mb);
        ADD_FAILURE() << "no stop";
    } catch (const sq3::stop_exception& e) {
        EXPECT_EQ(e.status(), 1);
        EXPECT_EQ(e.message(), "Error GetRequiredMemory: Only 'REAL' or 'COMPLEX' are supported.");
    }
}

TEST(MemoryReport, NegativeSizeWarnsAndGoesOn) {
    EXPECT_EQ(report(-1, "REAL", 6), " Warning PrintRequiredMemory: ArraySize < 0\n"
                                     " ArraySize =                    -1 . It must be larger than zero.\n"
                                     " For values larger than 2,147,483,647, please use INTEGER(8)\n");
}

// An address-space bound just above what the process holds: nothing is left
// beside it and the reserve, so no size fits, and the lines of a refused
// count say so instead of naming a negative amount.
TEST(MemoryBound, NothingLeftIsNeverANegativeAmount) {
    if (test_support::sanitized_build)
        GTEST_SKIP() << "the sanitizer reserves more address space than any cap";
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(f, nullptr);
    unsigned long size = 0, resident = 0;
    ASSERT_EQ(std::fscanf(f, "%lu %lu", &size, &resident), 2);
    std::fclose(f);
    const double held = static_cast<double>(size) * static_cast<double>(sysconf(_SC_PAGE_SIZE));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit cap = old;
    cap.rlim_cur = static_cast<rlim_t>(held * 1.05) + (1u << 20);
    if (old.rlim_max != RLIM_INFINITY && cap.rlim_cur > old.rlim_max) GTEST_SKIP() << "hard limit too low";
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    const bool fits_a_byte = can_hold(1.0);
    std::string lines;
    {
        sq3::out::capture cap_out;
        too_large_lines("x-nodes", 5001, "the matrix", 1048576.0, -1);
        lines = cap_out.str();
    }
    ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
    EXPECT_FALSE(fits_a_byte);
    EXPECT_NE(lines.find("nothing left of the"), std::string::npos) << lines;
    EXPECT_NE(lines.find("the address-space limit of this process"), std::string::npos) << lines;
    EXPECT_FALSE(std::regex_search(lines, std::regex("-[0-9]"))) << lines;
}

// Each bound is checked against what it counts of the process (test_support's check, which both programs'
// memory rules pass).
TEST(MemoryBound, EachLimitIsCheckedAgainstWhatItCounts) {
    const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE));
    test_support::check_each_limit_against_what_it_counts(
        counted::address_space, counted::data_mappings, counted::resident,
        std::min(physical, cgroup_limit(test_support::own_cgroup_text(), "/sys/fs/cgroup")), governing_bound,
        bytes_left, [](long long upto, auto bytes_of) { return largest_held(upto, bytes_of); });
}

// The largest count is the exact one of its bytes, not one near it: of a count whose arrays grow with its
// square (the dense solvers), n fits and n + 1 does not.
TEST(MemoryBound, LargestCountIsExact) {
    constexpr double mib = 1048576.0;
    const auto square = [mib](long long n) { return double(n) * double(n) * mib; };
    const long long n = largest_held(1LL << 30, square);
    const double left = bytes_left();
    EXPECT_GT(n, 0);
    EXPECT_LE(square(n), left);
    EXPECT_GT(square(n + 1), left);
    EXPECT_EQ(largest_held(n - 1, square), n - 1);
}

// The limit of a control group: the lowest of the group's file and those of the groups above it, in
// either version; "max" and version 1's largest number are no limit.
TEST(MemoryBound, ControlGroupLimitIsTheLowestOfTheGroupAndThoseAboveIt) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("sq3_cgroup_" + std::to_string(getpid()));
    for (const auto& c : test_support::write_group_tree(root))
        EXPECT_EQ(cgroup_limit(c.text, root.string()), c.limit) << c.text;
    fs::remove_all(root);
}
