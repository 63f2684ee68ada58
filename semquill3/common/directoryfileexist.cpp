#include "common/directoryfileexist.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace sq3::directoryfileexist {

namespace fs = std::filesystem;
namespace ssm = sq3::system_specific_module;
using fortran_text::trim;

namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

std::string file_label(std::string_view label) {
    std::string s(trim(label));
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) c = '_';
    }
    return s;
}

std::string installed_data_directory() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "share/semquill3";
    return fs::weakly_canonical(program.parent_path() / ".." / "share" / "semquill3", ec).string();
}

std::string native_path(std::string_view path) {
    std::string p(path);
    for (auto& c : p)
        if (c == '\\') c = '/';
    return p;
}

std::string join_path(std::string_view directory, std::string_view name) {
    std::string dir(trim(directory));
    if (!dir.empty() && !name.empty() && !is_separator(dir.back())) dir += ssm::currentsystem.dirseparatorc;
    dir += name;
    return dir;
}

std::string getglobaldirectoryname(std::string_view name) {
    std::string dir(trim(ssm::outputdirc));
    if (!dir.empty() && !is_separator(dir.back())) dir += ssm::currentsystem.dirseparatorc;
    std::string global = dir + std::string(trim(name));
    if (global.size() > path_length) {
        // A cut path would write somewhere else.
        out::print({"Error GetGlobalDirectoryName: The path is longer than 987 characters:"});
        out::print({global});
        stop();
    }
    if (ssm::debuglevel >= 100) {
        out::write("(A,A)", {"                OutputDirC   = ", ssm::outputdirc});
        out::write("(A,I5)", {" LEN(TRIM(      OutputDirC)) = ", fortran_text::len_trim(ssm::outputdirc)});
        out::write("(A,A)", {"                directoryC   = ", name});
        out::write("(A,I5)", {" LEN(TRIM(      directoryC)) = ", fortran_text::len_trim(name)});
        out::write("(A,A)", {"          GlobalDirectoryC   = ", global});
        out::write("(A,I5)", {" LEN(TRIM(GlobalDirectoryC)) = ", fortran_text::len_trim(global)});
    }
    return global;
}

std::string getdirectoryname_int_to_char999(std::string_view directory, std::string_view label, int index) {
    if (index < 0) {
        out::print({"Error GetDirectoryName_int_to_char999: index < 0"});
        out::print({"directoryC = " + std::string(directory)});
        out::print({"labelC     = " + std::string(label)});
        out::print({"index      = ", index});
        stop();
    }
    std::string name =
        join_path(directory, std::string(trim(label)) + zero_padded_integer::int_to_char999(index));
    name += ssm::currentsystem.dirseparatorc;
    directoryexist(name);
    return name;
}

namespace {

// The directory's path without its final separators, so that a file of the
// name is seen as the file it is ("file/" does not exist at all).
fs::path directory_path(std::string_view directory) {
    std::string p = native_path(trim(directory));
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

bool checkdirectoryexists(std::string_view directory) {
    const std::string_view name = trim(directory);
    if (name.empty()) return true;
    std::error_code ec;
    const fs::path path = directory_path(name);
    if (fs::is_directory(path, ec)) return true;
    out::write("(A,A,A)", {" The directory       '", name, "' does not exist yet."});
    // The line above does not tell a missing name from one a file holds.
    if (fs::exists(fs::symlink_status(path, ec))) out::line(" A file of that name is in the way.");
    return false;
}

std::string createdirectory(std::string_view directory) {
    std::string path(trim(directory));
    const int length = static_cast<int>(path.size());
    out::write("(A,A,A)", {" Trying to create:   '", path, "'"});
    const auto last = path.find_last_of("/\\");
    const int p = last == std::string::npos ? 0 : static_cast<int>(last) + 1; // 1-based, 0: none
    if (p == 0) {
        out::print({"Warning CreateDirectory:"});
        out::print({"It seems that no slash '/' or backslash '\\' was present in the filename."});
        // Nothing ends in a separator, so there is no directory part to create.
        return {};
    }
    const char sep = ssm::currentsystem.dirseparatorc;
    for (auto& c : path)
        if (is_separator(c)) c = sep;
    if (p < length) {
        out::line(" Warning CreateDirectory:");
        out::write(
            "(A,A,A)",
            {" Last character of directory name should be equal to slash '/' or backslash '", "\\", "'."});
        out::write("(A,A,A)", {"  directory name = ", path, "    (directory that should be created)"});
        out::write("(A,A,A)", {"  directory name = ", path.substr(0, static_cast<std::size_t>(p)),
                               "    (directory that will be created)"});
        out::write("(A,I5)", {"  string length of directory name = ", length});
        out::write("(A,I5,A)", {"  But I only use the first ", p, " characters."});
    }
    const std::string dir = std::string(trim(path.substr(0, static_cast<std::size_t>(p - 1)))) + sep;
    const std::string command = std::string(trim(ssm::currentsystem.mkdircommandc)) + " \"" + dir + "\"";
    out::write("(A,A,A)", {" CALL system: '", command, "'"});
    // The file system creates the directory (and missing parents); a failure
    // is noticed by the caller's second existence check.
    std::string target = native_path(dir);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    std::error_code ec;
    fs::create_directories(target, ec);
    out::write("(A,A,A)", {" CALL system: '", command, "' finished."});
    return ec ? ec.message() : std::string();
}

void directoryexist(std::string_view directory) {
    if (checkdirectoryexists(directory)) return;
    // A file in the way is never replaced: creating the directory fails,
    // and the second check says why.
    const std::string reason = createdirectory(directory);
    if (checkdirectoryexists(directory)) return;
    out::line(" Error DirectoryExist: I was not successful in creating this directory: ");
    out::text(trim(directory));
    out::line(" Please create it manually and start the executable again.");
    if (!reason.empty()) out::line(" The system says: " + reason);
    stop();
}

void fileexistwrite(std::string_view filename) {
    const std::string name(trim(filename));
    const fs::path path(native_path(name));
    std::error_code ec;
    bool ok = false;
    if (fs::exists(path, ec)) {
        // Opened for appending, so that an existing file is not truncated.
        if (!fs::is_directory(path, ec)) {
            result_stream f(path, std::ios::app);
            ok = static_cast<bool>(f);
        }
    } else if (!name.empty()) {
        // A new file can be created when its directory exists and is writable.
        fs::path parent = path.parent_path();
        if (parent.empty()) parent = ".";
        ok = fs::is_directory(parent, ec) && ::access(parent.c_str(), W_OK | X_OK) == 0;
    }
    if (!ok) {
        out::line(" Error FileExistWRITE: Unable to open the file:");
        out::write("(A,A,A)", {" '", name, "'"});
        out::line(" Please check if directory exists.");
        stop();
    }
}

namespace {

bool readable_file(const std::string& name) {
    if (name.empty()) return false;
    const std::string path = native_path(name);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return false;
    std::ifstream f(path);
    return static_cast<bool>(f);
}

} // namespace

std::string unreadable_reason(std::string_view filename) {
    const std::string name(trim(filename));
    if (readable_file(name)) return {};
    const fs::path path = native_path(name);
    std::error_code ec;
    if (name.empty() || !fs::exists(path, ec)) return "The file was not found.";
    if (fs::is_directory(path, ec)) return "It is a directory, not a file.";
    std::ifstream f(path);
    return "The system says: " + std::error_code(errno, std::generic_category()).message();
}

void fileexistread(std::string_view filename, std::optional<int> kind) {
    const std::string name(trim(filename));
    if (readable_file(name)) return;
    out::write("(A,A,A)", {" Error FileExistREAD: File ", name, " does not exist."});
    out::line(" Please check if either directory or filename is wrong.");
    if (kind) errormessage(*kind);
    stop();
}

void directoryfileexistread(std::string_view directory, std::string_view filename) {
    const std::string full = join_path(directory, trim(filename));
    if (readable_file(full)) return;
    out::write("(A,A,A)", {" Error DirectoryFileExistREAD: File ", trim(filename), " does"});
    out::write("(A,A)", {" not exist in directory: ", trim(directory)});
    out::line(" Please check if either directory or filename is wrong.");
    stop();
}

void errormessage(int kind) {
    switch (kind) {
    case 1:
        out::line(" Error in keyword '$strain-calculation-models':");
        out::line(" You chose 'strain-calculation = raw-strain-in',");
        out::line(" therefore a file containing the raw data must exist.");
        out::line(" If the file exists, maybe you forgot to specify the");
        out::line(" directory to read in from: 'raw-directory-in = ...'");
        break;
    case 2:
        out::line(" Error in keyword '$import-data-on-material-grid' or '$doping-function':");
        out::line(" A file containing data to be read in must exist.");
        break;
    case 4:
        out::line(" Error macro: A macro file must exist if you want to read in a macro from a file.");
        break;
    default:
        out::line("[No specific error message defined.]");
        break;
    }
}

int countlinesinfile(std::string_view filename) {
    const std::string name(trim(filename));
    std::ifstream f;
    if (readable_file(name)) f.open(native_path(name));
    if (!f.is_open()) {
        out::write("(A,A)", {" Error: Cannot OPEN file = ", name});
        out::line(" File doesn't exist or unit 10 is already connected!");
        out::line(" " + unreadable_reason(name));
        stop();
    }
    int count = 0;
    for (std::string line; std::getline(f, line);)
        ++count;
    return count;
}

void readfileandstorelines(std::string_view filename, std::vector<std::string>& lines) {
    const std::string name(trim(filename));
    std::ifstream f;
    if (readable_file(name)) f.open(native_path(name));
    if (!f.is_open()) {
        out::print({" Error ReadFileAndStoreLines: Cannot OPEN file = ", name});
        out::print({" File doesn't exist or unit 10 is already connected!"});
        out::print({" " + unreadable_reason(name)});
        stop();
    }
    std::string line;
    for (auto& element : lines) {
        if (!std::getline(f, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        element = line;
    }
}

} // namespace sq3::directoryfileexist
