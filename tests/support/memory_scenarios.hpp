// What the tests of the memory rule of both programs read of the process for themselves: the fields of
// /proc/self/status, parsed here independently of the programs, and the limits that each case sets.
#pragma once

#include <sys/mman.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

} // namespace test_support
