// Runs a built program as a child process for end-to-end tests: arguments are
// passed as a vector (no command interpreter), the working directory and extra
// environment variables can be set, and standard output, standard error and the
// exit status are captured, with the wall time, the processor time and the peak
// memory of the run.
// The child's processor time and address space can be capped, so that a run
// that loops or allocates without end is ended by the system; a time limit and
// an output limit kill a run that hangs or floods its output. The time limit
// is a guard against hangs only: it is taken on the child's processor time,
// which a busy machine does not stretch as it stretches the wall time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

// The limit for which a run was killed.
enum class stop_limit { none, processor_time, wall_time, output };

struct run_result {
    int status = -1; // exit status, or 128 + signal number
    std::string out;
    std::string err;
    bool stopped = false;                     // killed for passing the time or output limit
    stop_limit stopped_by = stop_limit::none; // which of them
    double seconds = 0.0;                     // wall time of the run
    // Processor time (user and system) of the child and the children it waited for: unlike the wall
    // time, it does not grow when other jobs share the cores, so it bounds a slow refusal or a loop.
    double cpu_seconds = 0.0;
    long max_rss_kib = 0; // peak resident memory of the child, in KiB
};

struct run_options {
    std::filesystem::path cwd;              // empty: current directory
    std::map<std::string, std::string> env; // set (or override) these
    std::vector<std::string> unset_env;     // remove these
    std::string stdin_text;                 // fed to standard input
    // Limits for runs that may hang or flood their output: the program is
    // killed past them (run_result::stopped). 0 means no limit. The time
    // limit is on the processor time of the child (user and system, of all
    // its threads), which does not grow when other jobs share the cores, and
    // on a wall time of `wall_factor` times it for a run that waits without
    // computing: on a machine loaded to four jobs a core a one-thread run's
    // wall time is about five times its processor time.
    double timeout_seconds = 0.0;
    std::size_t output_limit = 0;          // bytes of standard output and error together
    unsigned cpu_seconds = 0;              // processor-time cap of the child (0: none)
    unsigned long address_space_bytes = 0; // address-space cap of the child (0: none)
    // File-size cap of the child (0: none): a write past it fails with EFBIG, as on a file system that
    // limits the size of a file; the signal the system sends then is ignored, so the write returns.
    unsigned long file_size_bytes = 0;
};

// The wall time a run may take beyond its processor-time limit, as a factor of it.
constexpr double wall_factor = 20.0;

// The processor time (user and system, of all its threads) that the running or ended but not yet waited-for
// process `pid` has taken, from /proc/<pid>/stat; 0 where that cannot be read.
inline double process_cpu_seconds_of(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(f, text);
    // The command name in parentheses may hold blanks; the fields after it are: state (3), ..., utime (14)
    // and stime (15), in clock ticks.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::strtod(field.c_str(), nullptr);
    const long per_second = sysconf(_SC_CLK_TCK);
    return per_second > 0 ? ticks / static_cast<double>(per_second) : 0.0;
}

inline run_result run_program(const std::string& exe, const std::vector<std::string>& args,
                              const run_options& opt = {}) {
    int out_pipe[2], err_pipe[2], in_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0)
        throw std::runtime_error("pipe failed");
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        dup2(in_pipe[0], 0);
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(in_pipe[1]);
        if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
        if (opt.cpu_seconds != 0) {
            const rlimit cpu{opt.cpu_seconds, opt.cpu_seconds + 1};
            if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(125);
        }
        if (opt.address_space_bytes != 0) {
            const rlimit as{opt.address_space_bytes, opt.address_space_bytes};
            if (setrlimit(RLIMIT_AS, &as) != 0) _exit(125);
        }
        if (opt.file_size_bytes != 0) {
            const rlimit fsize{opt.file_size_bytes, opt.file_size_bytes};
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(125);
        }
        for (const auto& name : opt.unset_env)
            unsetenv(name.c_str());
        for (const auto& [k, v] : opt.env)
            setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(in_pipe[0]);
    if (!opt.stdin_text.empty()) {
        ssize_t w = write(in_pipe[1], opt.stdin_text.data(), opt.stdin_text.size());
        (void)w;
    }
    close(in_pipe[1]);

    run_result r;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_fds = 2;
    char buf[65536];
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // The child's processor time is read at most ten times a second.
    double checked_at = -1.0;
    const auto over_time_limit = [&] {
        if (opt.timeout_seconds <= 0) return stop_limit::none;
        const double now = elapsed();
        if (now > wall_factor * opt.timeout_seconds) return stop_limit::wall_time;
        if (now - checked_at < 0.1) return stop_limit::none;
        checked_at = now;
        return process_cpu_seconds_of(pid) > opt.timeout_seconds ? stop_limit::processor_time
                                                                 : stop_limit::none;
    };
    while (open_fds > 0) {
        stop_limit over = over_time_limit();
        if (over == stop_limit::none && opt.output_limit > 0 &&
            r.out.size() + r.err.size() > opt.output_limit)
            over = stop_limit::output;
        if (over != stop_limit::none && !r.stopped) {
            kill(pid, SIGKILL);
            r.stopped = true;
            r.stopped_by = over;
        }
        const int wait_ms = opt.timeout_seconds > 0 ? 100 : -1;
        const int ready = poll(fds, 2, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                if (!r.stopped) sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
    int wstatus = 0;
    rusage usage{};
    // A wait that fails leaves no status: it is an error of the run, never its success.
    pid_t waited = -1;
    do
        waited = wait4(pid, &wstatus, 0, &usage);
    while (waited < 0 && errno == EINTR);
    if (waited != pid) throw std::runtime_error("waiting for " + exe + " failed: " + std::strerror(errno));
    r.seconds = elapsed();
    r.max_rss_kib = usage.ru_maxrss;
    const auto in_seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    r.cpu_seconds = in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime);
    if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        r.status = 128 + WTERMSIG(wstatus);
    // SEMQUILL_RUN_TIMES names a file that takes a line per run (the test, the processor and wall time,
    // the status, the time limit): the measure of the time bounds and run limits of the tests.
    if (const char* times = std::getenv("SEMQUILL_RUN_TIMES"); times && *times) {
        std::ofstream log(times, std::ios::app);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        log << (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("-")) << ' '
            << r.cpu_seconds << ' ' << r.seconds << ' ' << r.status << ' ' << opt.timeout_seconds << ' '
            << exe;
        for (const auto& a : args)
            log << ' ' << a;
        log << '\n';
    }
    return r;
}

// The hard limit on `resource` that this process runs under, set outside it ("ulimit -v", say), in bytes;
// 0 when there is none.
inline unsigned long outer_hard_limit(int resource) {
    rlimit l{};
    if (getrlimit(resource, &l) != 0 || l.rlim_max == RLIM_INFINITY) return 0;
    return static_cast<unsigned long>(l.rlim_max);
}

// The hard address-space limit set outside this process, in bytes; 0 when there is none. A child's cap
// cannot be set above it: the child would end with status 125.
inline unsigned long outer_address_space_limit() {
    return outer_hard_limit(RLIMIT_AS);
}

// A child's cap of `bytes`, or the outer hard limit where that lies below it.
inline unsigned long cap_within_outer_limit(unsigned long bytes) {
    const unsigned long outer = outer_address_space_limit();
    return outer != 0 && outer < bytes ? outer : bytes;
}

// The words of a skip for what needs `bytes` where the `limit` limit ("address-space") of `outer` bytes
// set outside the test lies below them; empty when it does not or there is none (0).
inline std::string limit_below(const std::string& limit, unsigned long outer, unsigned long bytes,
                               const std::string& needed_for) {
    if (outer == 0 || outer >= bytes) return {};
    return "the " + limit + " limit of " + std::to_string(outer) +
           " bytes set outside the test lies below the " + std::to_string(bytes) + " bytes " + needed_for;
}

// The words of a skip for a run that needs an address space of `bytes`: the outer hard limit that lies
// below it; empty when there is none.
inline std::string outer_limit_below(unsigned long bytes, const std::string& needed_for) {
    return limit_below("address-space", outer_address_space_limit(), bytes, needed_for);
}

// Scratch folders of a test program are removed when the folder's test is
// done with it (remove_scratch_dir) and, at the latest, when the program
// ends, whether its tests passed or failed: each run of a test under ctest is
// a process of its own, and each left its folder behind. A non-empty
// SEMQUILL_KEEP_TEST_DIRS other than "0" keeps them, to look into a failure.
inline bool keep_test_dirs() {
    const char* keep = std::getenv("SEMQUILL_KEEP_TEST_DIRS");
    return keep && *keep && std::string(keep) != "0";
}

inline void remove_scratch_dir(const std::filesystem::path& dir) {
    if (keep_test_dirs()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

class scratch_dirs {
  public:
    void add(const std::filesystem::path& dir) {
        if (std::find(dirs_.begin(), dirs_.end(), dir) == dirs_.end()) dirs_.push_back(dir);
    }
    ~scratch_dirs() {
        // A child process forked by a test ends without touching the parent's folders.
        if (getpid() != owner_) return;
        for (const auto& dir : dirs_)
            remove_scratch_dir(dir);
    }

  private:
    std::vector<std::filesystem::path> dirs_;
    pid_t owner_ = getpid();
};

inline scratch_dirs& made_scratch_dirs() {
    static scratch_dirs dirs;
    return dirs;
}

// A fresh, empty directory below the system's temporary directory for one
// test, removed as said above.
inline std::filesystem::path fresh_dir(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("semquill_test_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    made_scratch_dirs().add(dir);
    return dir;
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The last n lines of a text (all of them when it has fewer).
inline std::vector<std::string> tail(const std::string& text, std::size_t n) {
    auto all = lines_of(text);
    if (all.size() > n) all.erase(all.begin(), all.end() - static_cast<long>(n));
    return all;
}

// The reads of a run's output lines below say where the run printed fewer
// lines than they read, in words that no line of a run matches, so that a
// check of such a run fails saying why instead of reading past its lines.

// The last n lines of a run's output, one per line, for a failure message.
inline std::string ending(const std::string& text, std::size_t n = 20) {
    const auto last = tail(text, n);
    if (last.empty()) return "the run printed nothing";
    std::string joined;
    for (const auto& l : last)
        joined += l + "\n";
    return joined;
}

// Line k of a run's output lines: k = 1 is the first line, k = -1 the last
// (k is not 0).
inline std::string printed_line(const std::vector<std::string>& lines, int k) {
    const std::size_t count = lines.size();
    const std::size_t at = static_cast<std::size_t>(k < 0 ? -static_cast<long long>(k) : k);
    if (count == 0) return "the run printed nothing";
    if (at == 0 || at > count)
        return "the run printed " + std::to_string(count) + " lines, none at line " + std::to_string(k);
    return k > 0 ? lines[at - 1] : lines[count - at];
}

// Line k of a run's output text.
inline std::string printed_line(const std::string& text, int k) {
    return printed_line(lines_of(text), k);
}

} // namespace test_support
