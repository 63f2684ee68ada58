// semquill: reads the run mode and options, finds the installation folder and processes each input file: a
// Simulator loads it with its material database and runs it in the chosen run mode.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "driver/simulator.hpp"
#include "driver/spawn.hpp"
#include "numerics/blas_threads.hpp"

namespace {

using namespace semquill;

bool normalEnd = false;

// Every fatal stop after the options were read ends with this line; a normal end stays silent.
void exitNotice() {
    if (!normalEnd) out::line("Terminating program !!");
}

// A run whose log of option -o could not be written ends with exit code -1: its messages are lost.
bool unwrittenLog = false;

// Option -o: standard output handle 1 goes into the log file of the input file while it is processed, fatal
// messages and the exit notice included.
class OutputRedirect {
  public:
    explicit OutputRedirect(bool active) : active_(active) {}
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;

    void redirect(const QualifiedName& logName) {
        if (!active_) return;
        if (!namesNothingHere(logName.str())) log_ = std::fopen(nativeFileName(logName.str()).c_str(), "w");
        if (!log_) fatalStop("ERROR: Cannot create log file '" + logName.toString() + "' (processFile)!\n");
        out::flush();
        saved_ = dup(1);
        if (saved_ < 0 || dup2(fileno(log_), 1) < 0)
            fatalStop("ERROR: Cannot redirect output into log file '" + logName.toString() +
                      "' (processFile)!\n");
        // From here on a failed write of standard output is one of the log.
        out::clearError();
        logName_ = logName.toString();
        redirected_ = true;
    }

    void restore() {
        if (!active_) return;
        if (redirected_) {
            const bool written = logWritten();
            dup2(saved_, 1);
            close(saved_);
            redirected_ = false;
            const bool closed = std::fclose(log_) == 0;
            log_ = nullptr;
            if (!written || !closed) reportUnwrittenLog();
        }
        if (log_) {
            std::fclose(log_);
            log_ = nullptr;
        }
    }

    // After a fatal stop the output stays in the log, so that the exit notice lands there too; a log that
    // could not take every line is said on standard error, where the user sees it.
    ~OutputRedirect() {
        if (!unwindingAfterStop())
            restore();
        else if (redirected_ && !logWritten())
            reportUnwrittenLog();
    }

  private:
    // Whether every message since the redirection reached the log (a full disk, a file-size limit).
    static bool logWritten() {
        out::flush();
        return !out::hasError();
    }

    // Standard error, not the log and not standard output: the message must reach the user whose log is
    // lost, also where standard output itself goes elsewhere.
    void reportUnwrittenLog() {
        unwrittenLog = true;
        out::clearError();
        std::fprintf(stderr, "ERROR: Could not write log file '%s'; the log is incomplete!\n",
                     logName_.c_str());
        std::fflush(stderr);
    }

    bool active_;
    bool redirected_ = false;
    int saved_ = -1;
    std::FILE* log_ = nullptr;
    std::string logName_;
};

// A run that ended with unconverged solves ends with exit code -1, so that a script can tell.
bool unconvergedRun = false;

// A run that could not write a result file ends so too: the writers that let the run go on after their own
// line have recorded the file, and these lines name them again among the run's last.
bool unwrittenRun = false;

void printUnwrittenFiles() {
    const std::vector<std::string> files = out::takeUnwrittenFiles();
    if (files.empty()) return;
    unwrittenRun = true;
    std::ostream& os = out::stream();
    os << "\nERROR: The run could not write " << files.size()
       << (files.size() == 1 ? " result file" : " result files") << "; its results are incomplete:\n";
    constexpr std::size_t listed = 10;
    for (std::size_t i = 0; i < files.size() && i < listed; ++i)
        os << "  " << files[i] << '\n';
    if (files.size() > listed) os << "  and " << files.size() - listed << " more files.\n";
    out::flush();
}

void processFile(const std::string& fileName, const Path& installPath, RunMode mode, bool diagnostics,
                 bool logFile) {
    const std::string rule(77, '=');
    const QualifiedName input(fileName);
    const QualifiedName logName(input.getPath().str(),
                                Filename(input.getFilename().name(), "log").toString());
    OutputRedirect redirect(logFile);
    redirect.redirect(logName);
    std::vector<UnconvergedStep> unconverged;
    {
        Simulator simulator(diagnostics, true);
        try {
            out::line("\n" + rule + "\n PROCESSING FILE: " + fileName + "\n" + rule + "\n");
            simulator.load(fileName, installPath.toString());
            simulator.run(mode);
        } catch (...) {
            // The bias steps before a stop have written their results: the ones that did not converge are
            // named after the stop's own lines, as at a normal end.
            printUnconvergedSteps(simulator.unconvergedSteps);
            printUnwrittenFiles();
            throw;
        }
        out::line("\n" + rule + "\n DONE.\n" + rule + "\n");
        unconverged = simulator.unconvergedSteps;
    }
    // After the timing summaries: these are the run's last lines.
    printUnconvergedSteps(unconverged);
    printUnwrittenFiles();
    unconvergedRun = unconvergedRun || !unconverged.empty();
    redirect.restore();
}

// One input file in a child process of this program: the program name, the options before the first file
// (run mode and flags, so that each child writes its own log with -o) and the file. The arguments go to the
// child as they are, without quotes around them. A child that fails does not stop the files after it, but
// it is reported with its exit code, and the run then ends with exit code -1 after the last file. Returns
// whether the child ended normally. A file whose name starts with '-' goes to the child as "./" and the
// name, so that the child reads it as the file it is and not as an option; such a name is never rooted.
bool runChildProcess(char** argv, int first, const std::string& fileName) {
    std::vector<std::string> args;
    args.reserve(first + 1);
    for (int i = 0; i < first; ++i)
        args.emplace_back(argv[i]);
    args.push_back(!fileName.empty() && fileName[0] == '-' ? "./" + fileName : fileName);
    std::vector<char*> vector;
    for (std::string& a : args)
        vector.push_back(a.data());
    vector.push_back(nullptr);
    out::flush();
    std::fflush(stdout);
    const int code = spawnWait(argv[0], vector.data());
    if (code == 0) return true;
    out::stream() << "\nERROR: Processing file '" << fileName << "' failed with exit code " << code << "!\n"
                  << std::flush;
    return false;
}

// Steps of a run after the start; a stop or an exception anywhere in them ends in runGuarded.
int run(int argc, char** argv) {
    useOneBlasThread();
    out::stream().precision(14);
    printNotice();
    printVersion();

    RunMode mode = Full;
    bool diagnostics = false, logFile = false, singleTask = false;
    const int first = parseOptions(argc, argv, mode, diagnostics, logFile, singleTask);
    std::atexit(exitNotice);

    Path installPath;
    findInstallPath(argv, installPath);
    std::vector<std::string> files;
    bool allDone = collectInputFiles(argc, argv, first, files);

    // One file, or option -1: the files are processed one after the other in this process; otherwise each
    // runs in a child process of its own, one at a time.
    for (const std::string& file : files)
        if (singleTask || files.size() == 1)
            processFile(file, installPath, mode, diagnostics, logFile);
        else if (!runChildProcess(argv, first, file))
            allDone = false;

    // A named file that could not be processed, or whose child failed, leaves its mark in the exit code.
    normalEnd = true;
    return allDone && !unconvergedRun && !unwrittenRun && !unwrittenLog ? 0 : FATAL_EXIT_CODE;
}

} // namespace

int main(int argc, char** argv) {
    return runGuarded(run, argc, argv);
}
