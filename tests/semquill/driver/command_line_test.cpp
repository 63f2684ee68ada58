// Options, installation folder and input files of the command line.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "driver/command_line.hpp"
#include "driver/output.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

namespace {

struct Parsed {
    test_support::stop_result stop;
    int first = -1;
    RunMode mode = Full;
    bool diagnostics = false, logFile = false, singleTask = false;
};

Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "semquill");
    Parsed p;
    p.stop = run_stopping([&] {
        p.first = parseOptions(static_cast<int>(args.size()), args.data(), p.mode, p.diagnostics, p.logFile,
                               p.singleTask);
    });
    return p;
}

// Sets or removes SEMQUILL for one test and puts the old value back.
class InstallVariable {
  public:
    explicit InstallVariable(const char* value) {
        if (const char* old = std::getenv("SEMQUILL")) old_ = old, had_ = true;
        if (value)
            setenv("SEMQUILL", value, 1);
        else
            unsetenv("SEMQUILL");
    }
    ~InstallVariable() {
        if (had_)
            setenv("SEMQUILL", old_.c_str(), 1);
        else
            unsetenv("SEMQUILL");
    }

  private:
    std::string old_;
    bool had_ = false;
};

// Exit statuses of the child of asNobody beside the body's own (0 .. 3).
constexpr int unreachable = 10, locked_readable = 11, noUser = 125;

struct ChildRun {
    int status = noUser; // the body's result, or noUser where the child could not run as "nobody"
    std::string out;     // what the child printed
    std::string failed;  // where the status is noUser: what failed
};

// The text of a failed system call, with the reason errno gives.
std::string failedCall(const char* call) {
    return std::string(call) + "() failed: " + std::strerror(errno);
}

// Runs body as the user "nobody" in a child process, its standard output going to the parent: the status
// is what body returns (a stop inside it gives 100).
template <class Body> ChildRun asNobody(Body&& body) {
    ChildRun r;
    const passwd* user = getpwnam("nobody");
    if (!user) {
        r.failed = "getpwnam(\"nobody\") found no user";
        return r;
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        r.failed = failedCall("pipe");
        return r;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        r.failed = failedCall("fork");
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return r;
    }
    if (pid == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], 1);
        // The call that failed goes to the parent as all the child printed.
        const char* call = setgroups(0, nullptr) != 0 ? "setgroups"
                           : setgid(gid) != 0         ? "setgid"
                           : setuid(uid) != 0         ? "setuid"
                                                      : nullptr;
        if (call) {
            const std::string failed = failedCall(call);
            [[maybe_unused]] const ssize_t written = write(1, failed.data(), failed.size());
            _exit(noUser);
        }
        int status = 100;
        try {
            status = body();
        } catch (const semquill::ProgramExit&) {
        }
        semquill::out::flush();
        std::cout.flush();
        std::fflush(nullptr);
        _exit(status);
    }
    close(pipe_ends[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        r.out.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        r.failed = failedCall("waitpid");
        return r;
    }
    if (!WIFEXITED(status)) {
        r.failed = "the child ended on signal " + std::to_string(WTERMSIG(status));
        return r;
    }
    r.status = WEXITSTATUS(status);
    if (r.status == noUser) r.failed = r.out;
    return r;
}

} // namespace

TEST(CommandLine, UsageEndsTheProgram) {
    // Known options without files, "-h" and "--help" ask for the usage (code 0); an unknown option, or a run
    // mode after the first position, is refused with it (code -1), named on the line before. The usage is
    // these nine lines and an empty one, nothing more.
    const std::string usage = "Usage: semquill [runmode] [options] filename1 [filename2 ...]\n"
                              "Available optional runmodes are:\n"
                              "   -p:  Parse input files only\n"
                              "   -s:  Parse input files and generate structure only\n"
                              "   -r:  Resume previous execution\n"
                              "Available options are: \n"
                              "   -o:  Redirect output for each input file into a separate log file\n"
                              "   -d:  Generate additional diagnostic output\n"
                              "   -1:  Run as single task\n"
                              "\n";
    const struct {
        std::vector<const char*> args;
        int code;
        std::string before; // the line in front of the usage
    } cases[] = {
        {{}, 0, ""},
        {{"-d"}, 0, ""},
        {{"-p", "-o", "-1"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--help", "a.in"}, 0, ""},
        {{"-d", "-h", "a.in"}, 0, ""},
        {{"-d", "-r", "a.in"}, -1, "Unknown option '-r' (a run mode must come first).\n"},
        {{"-", "a.in"}, -1, "Unknown option '-'.\n"},
        {{"-x", "a.in"}, -1, "Unknown option '-x'.\n"},
        {{"-zz", "a.in"}, -1, "Unknown option '-zz'.\n"},
        {{"-zz"}, -1, "Unknown option '-zz'.\n"},
        {{"-p", "-q"}, -1, "Unknown option '-q'.\n"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(p.stop.stopped) << shown;
        EXPECT_EQ(p.stop.code, c.code) << shown;
        EXPECT_EQ(p.stop.out, c.before + usage) << shown;
    }
}

TEST(CommandLine, RunModeFirstThenFlags) {
    Parsed p = parse({"-rx", "a.in"});
    EXPECT_FALSE(p.stop.stopped);
    EXPECT_EQ(p.mode, Resume);
    EXPECT_EQ(p.first, 2);

    p = parse({"-p", "-d", "-o", "-1", "-1", "a.in", "-b.in"});
    EXPECT_EQ(p.mode, ParseOnly);
    EXPECT_TRUE(p.diagnostics && p.logFile && p.singleTask);
    EXPECT_EQ(p.first, 6); // everything from the first file on is a file

    p = parse({"-o", "a.in"});
    EXPECT_EQ(p.mode, Full);
    EXPECT_TRUE(p.logFile);
}

TEST(CommandLine, InstallationFolderFromTheVariable) {
    const std::string data = SEMQUILL_DATA_DIR "/semquill";
    {
        InstallVariable v(data.c_str());
        Path install;
        const char* argv[] = {"semquill", nullptr};
        EXPECT_FALSE(run_stopping([&] { findInstallPath(argv, install); }).stopped);
        EXPECT_EQ(install.toString(), Path(data).toString());
    }
    {
        const auto dir = test_support::fresh_dir("install_bad");
        InstallVariable v(dir.string().c_str());
        Path install;
        const char* argv[] = {"bad|name", nullptr}; // not examined when the variable is set
        const auto r = run_stopping([&] { findInstallPath(argv, install); });
        EXPECT_EQ(r.text, "ERROR: Installpath '" + Path(dir.string()).toString() +
                              "' is invalid!\nSet or change environment variable SEMQUILL.\n");
    }
}

TEST(CommandLine, InstallationFolderFromTheProgramName) {
    InstallVariable v(nullptr);
    const auto dir = test_support::fresh_dir("install_prog");
    std::filesystem::create_directories(dir / "bin");
    const std::string program = (dir / "bin" / "semquill").string();
    const char* argv[] = {program.c_str(), nullptr};
    Path install;
    EXPECT_EQ(run_stopping([&] { findInstallPath(argv, install); }).text,
              "\nERROR: Could not determine installpath!\nSet environment variable SEMQUILL.\n");

    std::filesystem::create_directories(dir / "syntax");
    EXPECT_FALSE(run_stopping([&] { findInstallPath(argv, install); }).stopped);
    EXPECT_EQ(install.toString(), (dir / "bin").string() + "/../");

    const char* bad[] = {"bad|name", nullptr};
    EXPECT_NE(
        run_stopping([&] { findInstallPath(bad, install); }).text.find("is not a valid fully qualified name"),
        std::string::npos);
}

TEST(CommandLine, InputFilesMustBeRegularFiles) {
    const auto dir = test_support::fresh_dir("input_files");
    test_support::write_file(dir / "a.in", "");
    const std::string a = (dir / "a.in").string(), b = (dir / "b.in").string(), d = dir.string();
    const char* argv[] = {"semquill", a.c_str(), b.c_str(), d.c_str(), "C:\\a.in"};
    std::vector<std::string> files;
    bool allTaken = true;
    const auto r = run_stopping([&] { allTaken = collectInputFiles(5, argv, 1, files); });
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(allTaken);
    EXPECT_EQ(files, std::vector<std::string>{a});
    const std::string rule(77, '=');
    EXPECT_NE(r.out.find("\n" + rule + "\n File '" + b + "' not found or not suitable!\n" + rule + "\n\n"),
              std::string::npos);
    EXPECT_NE(r.out.find(" File '" + d + "' not found or not suitable!\n"), std::string::npos);
    EXPECT_NE(r.out.find(" File 'C:\\a.in' not found or not suitable!\nNote: - Drive letters"),
              std::string::npos);
}

TEST(CommandLine, EveryNamedFileTakenOrNot) {
    const auto dir = test_support::fresh_dir("input_taken");
    test_support::write_file(dir / "a.in", "");
    test_support::write_file(dir / "locked.in", "");
    std::filesystem::permissions(dir / "locked.in", std::filesystem::perms::none);
    const std::string a = (dir / "a.in").string(), locked = (dir / "locked.in").string();
    std::vector<std::string> files;
    bool allTaken = false;
    const char* both[] = {"semquill", a.c_str(), a.c_str()};
    run_stopping([&] { allTaken = collectInputFiles(3, both, 1, files); });
    EXPECT_TRUE(allTaken);
    EXPECT_EQ(files, (std::vector<std::string>{a, a}));

    files.clear();
    const char* withLocked[] = {"semquill", locked.c_str(), a.c_str()};
    if (geteuid() != 0) {
        const auto r = run_stopping([&] { allTaken = collectInputFiles(3, withLocked, 1, files); });
        EXPECT_FALSE(allTaken);
        EXPECT_EQ(files, std::vector<std::string>{a});
        EXPECT_NE(r.out.find(" File '" + locked + "' not found or not suitable!\n"), std::string::npos)
            << r.out;
        return;
    }
    // Permissions do not bind the superuser, for whom the locked file is readable: the files are collected
    // as the unprivileged user "nobody", in a child process, which reports what it took in its exit status.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_exec);
    std::filesystem::permissions(dir / "a.in", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
    const auto child = asNobody([&] {
        // The folders above the test's may keep nobody out; then there is nothing to test as nobody.
        if (access(a.c_str(), R_OK) != 0) return unreachable;
        if (access(locked.c_str(), R_OK) == 0) return locked_readable;
        const bool taken = collectInputFiles(3, withLocked, 1, files);
        return (taken ? 1 : 0) + (files == std::vector<std::string>{a} ? 2 : 0);
    });
    if (child.status == noUser)
        GTEST_SKIP() << "running as the superuser, and the files could not be taken as the user \"nobody\": "
                     << child.failed;
    if (child.status == unreachable)
        GTEST_SKIP() << "running as the superuser, and the test folder " << dir
                     << " is not readable for the user \"nobody\"";
    EXPECT_NE(child.status, locked_readable) << "the file without permissions is readable for \"nobody\"";
    // Not all taken, and only a.in.
    EXPECT_EQ(child.status, 2) << child.out;
    EXPECT_NE(child.out.find(" File '" + locked + "' not found or not suitable!\n"), std::string::npos)
        << child.out;
}
