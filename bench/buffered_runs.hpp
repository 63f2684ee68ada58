// The cost of line-buffered standard output for a verbose run with its log in
// a file. The run itself is timed in child processes, with the log fully
// buffered and line buffered alternately (the least times of each kind). On
// a shared machine the difference of whole runs drowns in their spread, so
// the cost is also measured apart: the run's own log lines written to a file
// many times over, fully buffered and line buffered, give the extra time per
// line, which times the run's number of lines is the run's extra time.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

struct child_times {
    double wall = -1.0, cpu = -1.0; // negative when the child failed
};

// The times of run() in a child process whose standard output goes into
// `log` with the buffering `mode` (_IOFBF or _IOLBF).
inline child_times timed_child(const std::string& log, int mode, const std::function<int()>& run) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen(log.c_str(), "w", stdout)) _exit(2);
        std::setvbuf(stdout, nullptr, mode, BUFSIZ);
        const int status = run();
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// Runs both kinds `repetitions` times, prints the figures and returns 0 when
// line buffering costs at most `limit_percent`.
inline int compare_buffering(const char* name, const std::string& log, int repetitions,
                             const std::function<int()>& run, double limit_percent = 5.0) {
    child_times full{1e30, 1e30}, line{1e30, 1e30};
    for (int k = 0; k < repetitions; ++k) {
        for (auto [mode, best] : {std::pair{_IOFBF, &full}, std::pair{_IOLBF, &line}}) {
            const child_times t = timed_child(log, mode, run);
            if (t.cpu < 0) {
                std::printf("%s: a run failed\n", name);
                return 1;
            }
            best->wall = std::min(best->wall, t.wall);
            best->cpu = std::min(best->cpu, t.cpu);
        }
    }
    std::vector<std::string> lines;
    {
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);)
            lines.push_back(std::move(l));
    }
    // The log written `rounds` times in a child of each kind: the extra
    // processor time per line of the line-buffered one.
    const int rounds = 200;
    const auto write_log = [&] {
        for (int r = 0; r < rounds; ++r)
            for (const std::string& l : lines)
                std::fprintf(stdout, "%s\n", l.c_str());
        return 0;
    };
    double full_writes = 1e30, line_writes = 1e30;
    for (int k = 0; k < 5; ++k) {
        full_writes = std::min(full_writes, timed_child(log + ".copy", _IOFBF, write_log).cpu);
        line_writes = std::min(line_writes, timed_child(log + ".copy", _IOLBF, write_log).cpu);
    }
    std::remove((log + ".copy").c_str());
    const double per_line =
        (line_writes - full_writes) / (static_cast<double>(rounds) * static_cast<double>(lines.size()));
    const double cost = 100.0 * per_line * static_cast<double>(lines.size()) / full.cpu;
    std::printf("%s: verbose run of %zu log lines into a file, least of %d runs each: fully buffered %.3f s "
                "processor (%.3f s wall), line buffered %.3f s processor (%.3f s wall)\n",
                name, lines.size(), repetitions, full.cpu, full.wall, line.cpu, line.wall);
    std::printf("%s: one write per line costs %.2f us more (the log written %d times over): %+.3f %% of the "
                "run (limit %.0f %%)\n",
                name, 1e6 * per_line, rounds, cost, limit_percent);
    return cost <= limit_percent ? 0 : 1;
}

} // namespace bench_support
