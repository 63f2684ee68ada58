/*
 * Checks, splits, joins and normalises file names that may be written with drives and with either
 * kind of slash, and asks the file system what they name. A constructor first validates its whole
 * string and stops the program through fatalStop if it is bad, then cuts it with the same split
 * functions that the validators use. The parts are stored in one form: a drive ends in ':' and a
 * directory in '/', so that plain joining gives a path again. Names with a drive or a network
 * prefix can be handled as text, but count as absent when the file system is asked.
 */
#include "driver/file_names.hpp"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

#include "driver/fatal.hpp"

namespace semquill {

const std::string FILENAME_CHARS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890 _-+.,;$%@~!#(){}[]="
    "\xC4\xD6\xDC\xE4\xF6\xFC\xDF";
// Copies the set above, so it must stay below FILENAME_CHARS: the strings of one file are
// initialised in the order of their definitions.
const std::string DIRECTORY_CHARS = FILENAME_CHARS;
const std::string DRIVE_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const std::string SEPARATOR_CHARS = "\\/";
const std::string PARENT_DIR = "..";
const std::string CURRENT_DIR = ".";

namespace {

// The characters of s, each a byte of set or the UTF-8 form of one of the set's letters above 127; npos
// when s holds any other byte.
std::size_t charactersIn(const std::string& s, const std::string& set) {
    // Counts characters, not bytes, so a two-byte letter uses up one place of a length limit. The
    // loop advances i itself, by 2 for such a letter and by 1 for a plain byte.
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        const std::size_t letter = utf8LetterLength(s.c_str() + i, set);
        if (letter == 0 && set.find(s[i]) == std::string::npos) return std::string::npos;
        i += letter == 0 ? 1 : letter;
    }
    return count;
}

bool allIn(const std::string& s, const std::string& set, std::size_t maxLength) {
    // The npos of a foreign byte is the largest std::size_t, so it fails this comparison for any
    // smaller limit and needs no test of its own.
    return charactersIn(s, set) <= maxLength;
}

// The set as a UTF-8 terminal shows it: its letters above 127, single Latin-1 bytes, in their two-byte form.
std::string readable(const std::string& set) {
    std::string text;
    for (const char c : set) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            text.push_back(c);
        } else {
            // Splits the byte into its upper two and lower six bits. 0xE4 gives 0xC0 | 3 = 0xC3
            // and 0x80 | 0x24 = 0xA4, the pair that utf8LetterLength maps back to 0xE4.
            text.push_back(static_cast<char>(0xC0 | (u >> 6)));
            text.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return text;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string filenameNotes() {
    return "Note: - Filenames may not start or end with a '.'.\n"
           "      - The maximum length of a filename is " +
           std::to_string(MAX_FILENAME_LENGTH) +
           ".\n"
           "      - Valid characters for filenames are '" +
           readable(FILENAME_CHARS) + "'.\n";
}

std::string directoryNotes() {
    return "Note: - The maximum length of a directory name is " + std::to_string(MAX_DIRECTORY_NAME_LENGTH) +
           ".\n"
           "      - Valid characters for directory names are '" +
           readable(DIRECTORY_CHARS) + "'.\n";
}

std::string driveNotes() {
    return "Note: - The maximum length of a drive name is " + std::to_string(MAX_DRIVE_NAME_LENGTH) +
           ".\n"
           "      - Valid characters for drive names are '" +
           DRIVE_CHARS + "'.\n";
}

const char* const pathNote =
    "Note: - A path consists of an optional drive and an optional series of directories!\n";

[[noreturn]] void invalidFilename(const std::string& s, const std::string& where) {
    fatalStop("ERROR: The string '" + s + "' is not a valid filename (" + where + ")!\n" + filenameNotes());
}

[[noreturn]] void invalidDirectory(const std::string& s, const std::string& where) {
    fatalStop("ERROR: The string '" + s + "' is not a valid directory name (" + where + ")!\n");
}

[[noreturn]] void invalidDrive(const std::string& s, const std::string& where) {
    fatalStop("ERROR: '" + s + "' is not a valid drive name (" + where + ")!\n" + driveNotes());
}

[[noreturn]] void invalidPath(const std::string& s, const std::string& where) {
    fatalStop("ERROR: The string '" + s + "' is not a valid path (" + where + ")!\n" + pathNote +
              driveNotes() + directoryNotes());
}

[[noreturn]] void invalidQualifiedName(const std::string& s, const std::string& where) {
    fatalStop("ERROR: The string '" + s + "' is not a valid fully qualified name (" + where + ")!\n" +
              "Note: - A qualified name consists of an optional path and an optional filename!\n" + pathNote +
              driveNotes() + directoryNotes() + filenameNotes());
}

std::string withoutTrailingSeparator(const std::string& s) {
    // Takes off one separator at most. The root "/" becomes empty, which fileStatus would read as
    // the current folder; Path::fileType puts the prefix back for that reason.
    if (!s.empty() && isSeparator(s.back())) return s.substr(0, s.size() - 1);
    return s;
}

} // namespace

std::size_t utf8LetterLength(const char* text, const std::string& set) {
    const auto lead = static_cast<unsigned char>(text[0]);
    // The second byte is read only when the first is not the terminator, so a string that ends
    // here is not overrun.
    const auto next = static_cast<unsigned char>(text[0] == '\0' ? 0 : text[1]);
    if (lead != 0xC3 || next < 0x80 || next > 0xBF) return 0;
    // After the lead byte 0xC3, the second byte plus 0x40 is the Latin-1 code: 0xA4 + 0x40 = 0xE4.
    // The result is 2 only if the set holds that byte, else 0, and the caller then judges the
    // first byte alone.
    return set.find(static_cast<char>(next + 0x40)) == std::string::npos ? 0 : 2;
}

bool isValidFilename(const std::string& s) {
    // An empty name is valid because a qualified name may consist of a path only.
    if (s.empty()) return true;
    return s.front() != '.' && s.back() != '.' && allIn(s, FILENAME_CHARS, MAX_FILENAME_LENGTH);
}

bool isValidDirectoryName(const std::string& s) {
    // The names "." and ".." pass here, since the dot is in the set and the rule against outer
    // dots holds for filenames only. A separator inside the name fails.
    return allIn(withoutTrailingSeparator(s), DIRECTORY_CHARS, MAX_DIRECTORY_NAME_LENGTH);
}

bool isValidDriveName(const std::string& s) {
    std::string name = s;
    if (!name.empty() && name.back() == ':') name.pop_back();
    return allIn(name, DRIVE_CHARS, MAX_DRIVE_NAME_LENGTH);
}

bool isValidPath(const std::string& s) {
    std::string drive, rest;
    splitDrive(s, drive, rest);
    if (!isValidDriveName(drive)) return false;
    // Empty components do not occur, because tokenize skips runs of separators. A second ':' stays
    // in rest and fails here, as it is not a directory character.
    for (const std::string& component : tokenize(rest, SEPARATOR_CHARS))
        if (!isValidDirectoryName(component)) return false;
    return true;
}

bool isValidQualifiedName(const std::string& s) {
    std::string path, file;
    // What follows the last separator is judged as a filename, so "a/../" is valid but "a/.." is
    // not: its last part starts with a dot.
    splitAtLastSeparator(s, path, file);
    return isValidPath(path) && isValidFilename(file);
}

bool isNetworkPath(const std::string& s) {
    return s.size() >= 2 && isSeparator(s[0]) && isSeparator(s[1]);
}

bool isRootedDirectory(const std::string& s) {
    return !s.empty() && isSeparator(s[0]);
}

bool isRelativePath(const std::string& s) {
    std::string drive, rest;
    splitDrive(s, drive, rest);
    // A drive alone makes a path not relative, even without a separator after it, as in "C:x". The
    // empty string is relative.
    return drive.empty() && (rest.empty() || !isSeparator(rest[0]));
}

void splitDrive(const std::string& s, std::string& drive, std::string& rest) {
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos) {
        drive.clear();
        rest = s;
    } else {
        // The colon stays with the drive: "C:/x" gives "C:" and "/x".
        drive = s.substr(0, colon + 1);
        rest = s.substr(colon + 1);
    }
}

void splitAtLastSeparator(const std::string& s, std::string& path, std::string& file) {
    std::size_t cut = s.find_last_of(SEPARATOR_CHARS);
    // Without a separator the drive's colon is the cut, so "C:file" gives "C:" and "file". The cut
    // character stays with the path, which lets the path be checked and parsed on its own.
    if (cut == std::string::npos) cut = s.find(':');
    if (cut == std::string::npos) {
        path.clear();
        file = s;
    } else {
        path = s.substr(0, cut + 1);
        file = s.substr(cut + 1);
    }
}

std::vector<std::string> tokenize(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> parts;
    std::size_t begin = s.find_first_not_of(delimiters);
    // Each round starts at a non-delimiter, so no part is empty: "//a//b/" gives "a" and "b", and
    // a string of delimiters gives nothing.
    while (begin != std::string::npos) {
        std::size_t end = s.find_first_of(delimiters, begin);
        parts.push_back(s.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = s.find_first_not_of(delimiters, end);
    }
    return parts;
}

Filename::Filename(const std::string& s) {
    if (!isValidFilename(s)) invalidFilename(s, "Filename::Filename");
    *this = split(s);
}

Filename::Filename(const std::string& name, const std::string& extension) {
    // Checking the joined name also rejects an empty name or extension, since the whole would then
    // start or end with a dot.
    const std::string whole = name + "." + extension;
    if (!isValidFilename(whole)) invalidFilename(whole, "Filename::Filename");
    name_ = name;
    extension_ = extension;
}

Filename Filename::split(const std::string& s) {
    Filename f;
    // The last dot separates the extension: "a.b.c" gives "a.b" and "c". Nothing is validated
    // here; the constructors that call it have done so.
    const std::size_t dot = s.rfind('.');
    if (dot == std::string::npos) {
        f.name_ = s;
    } else {
        f.name_ = s.substr(0, dot);
        f.extension_ = s.substr(dot + 1);
    }
    return f;
}

std::string Filename::toString() const {
    return extension_.empty() ? name_ : name_ + "." + extension_;
}

Drive::Drive(const std::string& s) {
    if (!isValidDriveName(s)) invalidDrive(s, "Drive::Drive");
    std::string letter = s;
    if (!letter.empty() && letter.back() == ':') letter.pop_back();
    // "C" and "C:" are both stored as "C:", while an empty string gets no colon, so a path without
    // a drive does not gain one.
    if (!s.empty()) value_ = letter + ":";
}

Directory::Directory(const std::string& s) {
    if (!isValidDirectoryName(s)) invalidDirectory(s, "Directory::Directory");
    const std::string name = withoutTrailingSeparator(s);
    // Either kind of trailing slash, or none, ends up as one '/', so Path can append directories
    // without adding separators.
    if (!s.empty()) value_ = name + "/";
}

Path::Path(const std::string& s) {
    if (!isValidPath(s)) invalidPath(s, "Path::Path");
    std::string drive, rest;
    splitDrive(s, drive, rest);
    drive_ = Drive(drive).str();
    network_ = isNetworkPath(s);
    rooted_ = isRootedDirectory(rest);
    // rootPrefix reads rooted_ and network_, so both must be set before this line. tokenize drops
    // the leading separators, and the prefix restores them.
    directory_ = rootPrefix();
    for (const std::string& component : tokenize(rest, SEPARATOR_CHARS))
        directory_ += Directory(component).str();
}

Path::Path(const Path& base, const std::string& s) {
    if (!isValidPath(s)) invalidPath(s, "Path::Path");
    if (isRelativePath(s)) {
        *this = base;
        // Components are only appended, so ".." stays in the path until normalized() resolves it.
        // A path that is not relative replaces the base altogether.
        for (const std::string& component : tokenize(s, SEPARATOR_CHARS))
            directory_ += Directory(component).str();
    } else {
        *this = Path(s);
    }
}

std::string Path::rootPrefix() const {
    std::string prefix;
    if (rooted_ || network_) prefix.push_back('/');
    if (network_) prefix.push_back('/');
    return prefix;
}

int Path::fileType() const {
    std::string dir = withoutTrailingSeparator(directory_);
    if (dir.empty()) dir = rootPrefix();
    return fileStatus(drive_ + dir);
}

bool Path::create(std::string* reason) const {
    // Must come before the folders are made: on this system "C:" would be an ordinary folder name
    // and would be created. The reason is left untouched in this case.
    if (namesNothingHere(str())) return false;
    const std::string dir = withoutTrailingSeparator(directory_);
    if (dir.empty()) return fileType() == 2;
    std::error_code error;
    std::filesystem::create_directories(nativeFileName(drive_ + dir), error);
    // Success is judged by what exists afterwards, not by the error code, so a folder that was
    // already there counts as made.
    const bool made = fileType() == 2;
    if (!made && reason) *reason = error ? error.message() : std::string();
    return made;
}

std::string Path::normalized() const {
    const std::vector<std::string> components = tokenize(directory_, SEPARATOR_CHARS);
    std::vector<std::string> kept;
    int up = 0;
    // Walks from the last component to the first, so each ".." is counted before the folder it
    // cancels. For "a/b/../c/", c is kept, ".." sets up to 1, b brings it back to 0 and a is kept:
    // "a/c/".
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (*it == "..") {
            ++up;
        } else if (*it == ".") {
        } else if (up > 0) {
            --up;
        } else {
            kept.push_back(*it);
        }
    }
    std::string result = drive_ + rootPrefix();
    // Any ".." left over leads above the start of a relative path and must be kept. Above a root
    // there is nothing, so "/../x/" becomes "/x/".
    if (!rooted_ && !network_)
        for (int i = 0; i < up; ++i)
            result += "../";
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        result += *it + "/";
    return result;
}

QualifiedName::QualifiedName(const std::string& s) {
    if (!isValidQualifiedName(s)) invalidQualifiedName(s, "QualifiedName::QualifiedName");
    std::string path, file;
    splitAtLastSeparator(s, path, file);
    path_ = Path(path);
    file_ = Filename::split(file);
}

QualifiedName::QualifiedName(const std::string& path, const std::string& file) {
    if (!isValidFilename(file)) invalidFilename(file, "QualifiedName::QualifiedName");
    if (!isValidPath(path)) invalidPath(path, "QualifiedName::QualifiedName");
    path_ = Path(path);
    file_ = Filename(file);
}

std::string QualifiedName::relativeTo(const Path& folder) const {
    return relativePath(folder.str(), path_.str()) + file_.toString();
}

std::string relativePath(const std::string& from, const std::string& to) {
    // A relative and an absolute path have no known common start, so the target is returned
    // unchanged.
    if (isRelativePath(from) != isRelativePath(to)) return to;
    std::string fromDrive, fromRest, toDrive, toRest;
    splitDrive(from, fromDrive, fromRest);
    splitDrive(to, toDrive, toRest);
    const std::vector<std::string> a = tokenize(fromRest, SEPARATOR_CHARS);
    const std::vector<std::string> b = tokenize(toRest, SEPARATOR_CHARS);
    std::string result;
    std::size_t shared = 0;
    if (fromDrive != toDrive) {
        if (!toDrive.empty()) result = toDrive + "/";
    } else {
        // Components are compared as text, and ".." is not resolved. From "/a/b/" to "/a/c/d/" one
        // is shared, b adds one "../" and the rest of the target follows: "../c/d/". Equal paths
        // give an empty string.
        while (shared < a.size() && shared < b.size() && a[shared] == b[shared])
            ++shared;
        for (std::size_t i = shared; i < a.size(); ++i)
            result += PARENT_DIR + "/";
    }
    for (std::size_t i = shared; i < b.size(); ++i)
        result += b[i] + "/";
    return result;
}

int QualifiedName::fileType() const {
    if (!file_.name().empty() || !file_.extension().empty()) return fileStatus(str());
    return fileStatus(withoutTrailingSeparator(path_.str()));
}

bool namesNothingHere(const std::string& name) {
    return isNetworkPath(name) || name.find(':') != std::string::npos;
}

std::string nativeFileName(const std::string& name) {
    std::string native = name;
    // A backslash is an ordinary character in a file name on this system, so it must be replaced
    // before the name goes to a system call.
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::string foreignNameNote(const std::string& name) {
    if (!namesNothingHere(name)) return std::string();
    return "Note: - Drive letters and network paths name no file on this system!\n";
}

int fileStatus(const std::string& name) {
    // An empty name stands for the current folder. The codes are 0 for nothing usable, 1 for a
    // regular file, 2 for a folder and 3 for anything else, such as a device; stat follows links,
    // so a link counts as its target.
    if (name.empty()) return 2;
    if (namesNothingHere(name)) return 0;
    struct stat info;
    if (stat(nativeFileName(name).c_str(), &info) != 0) return 0;
    if (S_ISREG(info.st_mode)) return 1;
    if (S_ISDIR(info.st_mode)) return 2;
    return 3;
}

std::string labelInFileName(const std::string& label) {
    std::string name = label;
    for (char& c : name) {
        // Without the cast, bytes above 127 would be negative where char is signed, and the test
        // for control characters would replace them. "a/b" becomes "a_b"; the length stays the
        // same.
        const auto u = static_cast<unsigned char>(c);
        if (isSeparator(c) || u < 0x20 || u == 0x7F) c = '_';
    }
    return name;
}

} // namespace semquill
