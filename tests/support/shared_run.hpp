// A run of semquill3 or semquill3_x64 that several tests read. Under ctest
// each test is a process of its own, so such a run is made once per build,
// in a folder below SEMQUILL_SHARED_RUNS_DIR (in the build tree) named after
// the program, its input and its arguments, and the tests of every test
// program of the build read it there.
//
// The folder holds the shipped data files, the special-function tables of
// NEGF scattering (input_files/, a link to the shipped folder) and the input
// as "run.in". The program runs there with "-inputfile run.in" and the extra
// arguments, with OMP_NUM_THREADS, OMP_STACKSIZE and GOMP_STACKSIZE unset,
// so that the thread count is the input's. Its exit status and its standard
// output and error are kept beside the folder. The run is made again when the program
// (its size and modification time), the data files or the environment that
// steers the numerical libraries and the sanitizers differ from those it was
// made with. A lock on the folder makes a test that asks while another
// process makes the run wait for it.
//
// The tests only read the folder: a test that writes into it, or runs the
// program there again, spoils the run for the others.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run_program.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace test_support {

struct shared_run_result {
    run_result r;
    std::filesystem::path dir; // where it ran
};

namespace shared_run_detail {

inline std::uint64_t fnv1a(std::string_view text, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

inline std::string hex(std::uint64_t h) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The lock of a folder, held while the object lives.
class folder_lock {
  public:
    explicit folder_lock(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + file.string());
    }
    ~folder_lock() { ::close(fd_); }
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;

  private:
    int fd_;
};

inline const char* const unset_variables[] = {"OMP_NUM_THREADS", "OMP_STACKSIZE", "GOMP_STACKSIZE"};

// The environment variables of the numerical libraries, the thread run time
// and the sanitizers that the run sees.
inline std::string environment() {
    std::string text;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        bool unset = false;
        for (const char* name : unset_variables)
            unset = unset || v.substr(0, v.find('=')) == name;
        if (unset) continue;
        for (const char* prefix : {"OMP_", "GOMP_", "OPENBLAS_", "ASAN_", "UBSAN_", "LSAN_"})
            if (v.rfind(prefix, 0) == 0) text += std::string(v) + '\n';
    }
    return text;
}

// What the run depends on besides its input: the program's size and
// modification time, the data files and the environment.
inline std::string dependencies(const std::string& exe, const std::vector<std::filesystem::path>& data) {
    struct stat st {};
    if (::stat(exe.c_str(), &st) != 0) throw std::runtime_error("no program " + exe);
    std::string text = exe + '\n' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) +
                       '.' + std::to_string(st.st_mtim.tv_nsec) + '\n';
    for (const auto& file : data)
        text += file.filename().string() + ' ' + hex(fnv1a(read_file(file))) + '\n';
    return text + environment();
}

} // namespace shared_run_detail

// The run of `exe` on `input` with `extra` arguments, made by this call or
// by an earlier one of any test of the build. A run that passes
// `timeout_seconds` is killed and not kept.
inline shared_run_result shared_run(const std::string& exe, const std::string& input,
                                    const std::vector<std::string>& extra = {}, double timeout_seconds = 0) {
    namespace fs = std::filesystem;
    namespace d = shared_run_detail;
    const fs::path data = fs::path(SEMQUILL_DATA_DIR) / "semquill3";
    std::vector<fs::path> files;
    for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
        files.push_back(data / name);
    for (const auto& e : fs::directory_iterator(data / "input_files" / "NEGF"))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin() + 3, files.end());

    std::string name = exe + '\n' + input;
    for (const auto& a : extra)
        name += '\n' + a;
    // The folder is named after the environment as well: tests whose
    // environments differ (the threaded tests set the OpenMP wait policy)
    // get runs of their own, and none removes a folder that another reads.
    name += '\n' + d::environment();
    const std::string depends = d::dependencies(exe, files);
    const fs::path root(SEMQUILL_SHARED_RUNS_DIR);
    fs::create_directories(root);
    const std::string base = "run_" + d::hex(d::fnv1a(name));
    const fs::path dir = root / base, stamp = root / (base + ".stamp");
    const d::folder_lock lock(root / (base + ".lock"));

    shared_run_result s;
    s.dir = dir;
    if (fs::exists(stamp) && read_file(stamp) == depends) {
        s.r.out = read_file(root / (base + ".out"));
        s.r.err = read_file(root / (base + ".err"));
        s.r.status = std::stoi(read_file(root / (base + ".status")));
        return s;
    }
    fs::remove(stamp);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::size_t k = 0; k < 3; ++k)
        fs::copy_file(files[k], dir / files[k].filename());
    fs::create_directory_symlink(data / "input_files", dir / "input_files");
    write_file(dir / "run.in", input);
    run_options opt;
    opt.cwd = dir;
    opt.timeout_seconds = timeout_seconds;
    for (const char* v : d::unset_variables)
        opt.unset_env.emplace_back(v);
    std::vector<std::string> args{"-inputfile", "run.in"};
    args.insert(args.end(), extra.begin(), extra.end());
    s.r = run_program(exe, args, opt);
    if (s.r.stopped) return s;
    write_file(root / (base + ".out"), s.r.out);
    write_file(root / (base + ".err"), s.r.err);
    write_file(root / (base + ".status"), std::to_string(s.r.status));
    // The stamp last, whole or not at all: a run that is cut short is made again.
    write_file(root / (base + ".stamp.part"), depends);
    fs::rename(root / (base + ".stamp.part"), stamp);
    return s;
}

} // namespace test_support
