// The command line of semquill: run mode and options, the installation folder and the input files.
#pragma once

#include <string>
#include <vector>

#include "driver/file_names.hpp"

namespace semquill {

enum RunMode : int { ParseOnly = 0, StructureOnly = 1, Resume = 2, Full = 3 };

// Reads the leading options; returns the index of the first argument that is not an option. An unknown
// option (or a run mode after the first position) prints the usage text and ends the program with exit code
// -1; known options without input files, or no arguments at all, print it and end with exit code 0.
int parseOptions(int argc, const char* const* argv, RunMode& mode, bool& diagnostics, bool& logFile,
                 bool& singleTask);

void printUsage();
void printNotice();
void printVersion();

// The installation folder: the environment variable SEMQUILL, else the program's folder plus "..". It must
// hold the folder "syntax"; otherwise the program ends. A program started through the search path (a name
// without a folder) takes the folder of the running program.
void findInstallPath(const char* const* argv, Path& installPath);

// The normalised names of the arguments from first on that are readable regular files; the others are
// reported and skipped. Returns false when an argument was skipped: the run then ends with exit code -1
// after the other files.
bool collectInputFiles(int argc, const char* const* argv, int first, std::vector<std::string>& files);

} // namespace semquill
