#include "driver/spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace semquill {

int spawnWait(const char* path, char* const argv[]) {
    if (!path || !*path || !argv || !argv[0] || !*argv[0]) return -1;
    pid_t child = 0;
    const bool searched = std::strchr(path, '/') == nullptr;
    const int started = searched ? posix_spawnp(&child, path, nullptr, nullptr, argv, environ)
                                 : posix_spawn(&child, path, nullptr, nullptr, argv, environ);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return static_cast<signed char>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace semquill
