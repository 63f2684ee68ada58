#include "driver/command_line.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill {

namespace {

// The compiler's date "Mmm dd yyyy" pads a one-digit day with a blank; the banner shows "Jan 6 2012".
std::string buildDate() {
    std::string date = __DATE__;
    if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
    return date;
}

// The program as the system started it. A program name without a folder was found through the search path,
// not in the current folder, so its own folder comes from the running program; empty when that is unknown.
std::string runningProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

// A regular file that this process may not read is no input it can process.
bool isReadable(const std::string& name) {
    return access(nativeFileName(name).c_str(), R_OK) == 0;
}

} // namespace

void printUsage() {
    out::stream() << "Usage: semquill [runmode] [options] filename1 [filename2 ...]\n"
                     "Available optional runmodes are:\n"
                     "   -p:  Parse input files only\n"
                     "   -s:  Parse input files and generate structure only\n"
                     "   -r:  Resume previous execution\n"
                     "Available options are: \n"
                     "   -o:  Redirect output for each input file into a separate log file\n"
                     "   -d:  Generate additional diagnostic output\n"
                     "   -1:  Run as single task\n"
                     "\n"
                  << std::flush;
}

void printNotice() {
    const std::string rule(75, '=');
    out::stream() << rule << "\n"
                  << " semquill++ - simulation of semiconductor nanostructures\n"
                  << rule << "\n"
                  << " This program is built with libraries of other parties.\n"
                  << " Their names and the terms under which they are used are listed in\n"
                  << " the file NOTICE.txt in the installation folder.\n"
                  << rule << "\n\n"
                  << std::flush;
}

void printVersion() {
    out::line("semquill++ (1.0.9) " + buildDate());
}

int parseOptions(int argc, const char* const* argv, RunMode& mode, bool& diagnostics, bool& logFile,
                 bool& singleTask) {
    int first = 1;
    while (first < argc && argv[first][0] == '-')
        ++first;
    // Only the second character of an option counts, and a run mode may only come first. "-h" and "--help"
    // print the usage and end the program normally. An unknown option is named and ends the program with
    // code -1 after the usage, so that a script can tell that nothing was done.
    for (int i = 1; i < first; ++i) {
        const char c = argv[i][1];
        if (c == 'h' || std::string(argv[i]) == "--help") {
            printUsage();
            endProgram(0);
        }
        if (i == 1 && c == 'p')
            mode = ParseOnly;
        else if (i == 1 && c == 's')
            mode = StructureOnly;
        else if (i == 1 && c == 'r')
            mode = Resume;
        else if (c == 'd')
            diagnostics = true;
        else if (c == 'o')
            logFile = true;
        else if (c == '1')
            singleTask = true;
        else {
            out::stream() << "Unknown option '" << argv[i] << "'"
                          << (c == 'p' || c == 's' || c == 'r' ? " (a run mode must come first)" : "")
                          << ".\n"
                          << std::flush;
            printUsage();
            endProgram(FATAL_EXIT_CODE);
        }
    }
    // Known options alone, or no arguments at all, ask for the usage.
    if (first >= argc) {
        printUsage();
        endProgram(0);
    }
    return first;
}

void findInstallPath(const char* const* argv, Path& installPath) {
    const char* variable = std::getenv("SEMQUILL");
    if (variable) {
        installPath = Path(std::string(variable));
    } else {
        QualifiedName program{std::string(argv[0])};
        if (program.getPath().str().empty()) {
            const std::string running = runningProgram();
            if (!running.empty()) program = QualifiedName(running);
        }
        installPath = Path(program.getPath().toString() + PARENT_DIR);
    }
    if (Path(installPath, "syntax").fileType() == 2) return;
    if (!variable)
        fatalStop("\nERROR: Could not determine installpath!\nSet environment variable SEMQUILL.\n");
    fatalStop("ERROR: Installpath '" + installPath.toString() + "' is invalid!\n" +
              "Set or change environment variable SEMQUILL.\n");
}

bool collectInputFiles(int argc, const char* const* argv, int first, std::vector<std::string>& files) {
    const std::string rule(77, '=');
    bool allTaken = true;
    for (int i = first; i < argc; ++i) {
        const QualifiedName name{std::string(argv[i])};
        if (name.fileType() == 1 && isReadable(name.str())) {
            files.push_back(name.toString());
            continue;
        }
        allTaken = false;
        out::stream() << "\n"
                      << rule << "\n"
                      << " File '" << argv[i] << "' not found or not suitable!\n"
                      << foreignNameNote(argv[i]) << rule << "\n\n"
                      << std::flush;
    }
    return allTaken;
}

} // namespace semquill
