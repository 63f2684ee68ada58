// File and directory services of the whole program: paths below the output
// directory, directories made to exist, files checked before they are
// written or read, and text files counted and read line by line. A failed
// check stops the run with a message that names the file.
//
// Paths may use either separator; every call to the file system uses the
// native one (a "\" becomes "/"), and directories are created by the file
// system itself, their names taken literally.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::directoryfileexist {

// Maximum length of a path.
inline constexpr std::size_t path_length = 987;

// The output directory followed by the relative name. An output directory
// that does not end in a separator gets one in between, so that the result
// with an empty name is the output directory as a directory name.
std::string getglobaldirectoryname(std::string_view name);
// directory + label + three-digit index + separator; the directory is made to exist.
std::string getdirectoryname_int_to_char999(std::string_view directory, std::string_view label, int index);
// Returns only when the directory exists, creating it if needed. A name
// held by a file that is no directory, or a directory the file system cannot
// create, stops the run with the reason.
void directoryexist(std::string_view directory);
// Whether the directory exists (a blank name is the working directory).
bool checkdirectoryexists(std::string_view directory);
// Creates the directory up to the last separator of the name; returns the
// file system's reason when it could not, else an empty text.
std::string createdirectory(std::string_view directory);
// Returns only when the file can be created for writing. An existing file
// is neither truncated nor deleted.
void fileexistwrite(std::string_view filename);
// Returns only when the file exists and can be opened for reading; kind
// selects the explanation printed when it does not.
void fileexistread(std::string_view filename, std::optional<int> kind = std::nullopt);
// The same for the file in the directory.
void directoryfileexistread(std::string_view directory, std::string_view filename);
// Prints the explanation of a missing input file of the given kind.
void errormessage(int kind);
// Why a file cannot be read, as a line after the lines of an open failure:
// "The file was not found.", "It is a directory, not a file." or the
// system's reason; an empty text when it can be read.
std::string unreadable_reason(std::string_view filename);
// Number of lines of the file (a last line without line end counts).
int countlinesinfile(std::string_view filename);
// Reads the first lines of the file into the elements of lines, in order,
// until lines is full or the file ends; elements without a line keep their
// contents. Lines are kept whole; one trailing carriage return is removed.
void readfileandstorelines(std::string_view filename, std::vector<std::string>& lines);

// A label of the input (a material name, a quantity, a file name given for a
// file of the output directory) as it goes into a file name: trailing blanks
// removed, and path separators and control characters turned into "_", so
// that no file built from it lands outside its directory. Other characters,
// "." among them, stay.
std::string file_label(std::string_view label);

// The folder where an installation keeps the data files that a run needs in
// its working directory ("keywords.in", "db_keys.in", "database.in"): the
// program's own folder, then "../share/semquill3".
std::string installed_data_directory();

// The path as the file system is asked for it: every "\" becomes "/".
std::string native_path(std::string_view path);
// Joins a directory and a name, with a separator of the current conventions
// in between when the directory does not end in one.
std::string join_path(std::string_view directory, std::string_view name);

} // namespace sq3::directoryfileexist
