// Validated file and folder names. Every name from the command line, the environment, an input file or the
// program's own tables passes through these values: they check it against fixed character sets and lengths,
// split it into drive, folders, name and extension, and rebuild it in the normalised form with a "/" after
// every folder. Both "\" and "/" separate folders on input; the normalised form is the one shown in messages
// and handed to the file system, so a name a message shows can be pasted as it stands. A drive letter or a
// network ("\\server") prefix is a valid name that names nothing on this system.
#pragma once

#include <string>
#include <vector>

namespace semquill {

extern const std::string FILENAME_CHARS;
extern const std::string DIRECTORY_CHARS;
extern const std::string DRIVE_CHARS;
extern const std::string SEPARATOR_CHARS;
extern const std::string PARENT_DIR;
extern const std::string CURRENT_DIR;

inline constexpr std::size_t MAX_FILENAME_LENGTH = 253;
inline constexpr std::size_t MAX_DIRECTORY_NAME_LENGTH = 253;
inline constexpr std::size_t MAX_DRIVE_NAME_LENGTH = 1;

// The letters of the name sets above 127 (A, O and U with diaeresis, their lower-case forms, sharp s) are
// single Latin-1 bytes in the sets; a name may hold each as that byte or as its two-byte UTF-8 form, which a
// name typed on a UTF-8 system holds. Either counts as one character of the name's length.
// The length of the UTF-8 form of a letter of set above 127 at text (2), or 0 where none begins there.
std::size_t utf8LetterLength(const char* text, const std::string& set);

bool isValidFilename(const std::string& s);
bool isValidDirectoryName(const std::string& s);
bool isValidDriveName(const std::string& s);
bool isValidPath(const std::string& s);
bool isValidQualifiedName(const std::string& s);
bool isNetworkPath(const std::string& s);
bool isRootedDirectory(const std::string& s);
bool isRelativePath(const std::string& s);

// Drive part up to and including the first ':', and the rest.
void splitDrive(const std::string& s, std::string& drive, std::string& rest);
// Path part up to and including the last separator (or the first ':'), and the file part.
void splitAtLastSeparator(const std::string& s, std::string& path, std::string& file);
// The maximal runs of characters not in delimiters, in order.
std::vector<std::string> tokenize(const std::string& s, const std::string& delimiters);

class Filename {
  public:
    Filename() = default;
    explicit Filename(const std::string& s);
    Filename(const std::string& name, const std::string& extension);

    // Name before the last '.', extension after it (no validation).
    static Filename split(const std::string& s);

    const std::string& name() const { return name_; }
    const std::string& extension() const { return extension_; }
    std::string toString() const;

  private:
    std::string name_;
    std::string extension_;
};

// The normalised drive: empty, or one letter followed by ':'.
class Drive {
  public:
    explicit Drive(const std::string& s);
    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }

  private:
    std::string value_;
};

// The normalised folder component: empty, or the name followed by one "/".
class Directory {
  public:
    explicit Directory(const std::string& s);
    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }

  private:
    std::string value_;
};

class Path {
  public:
    Path() = default;
    explicit Path(const std::string& s);
    // base extended by s when s is relative; otherwise the path of s alone.
    Path(const Path& base, const std::string& s);

    const std::string& drive() const { return drive_; }
    const std::string& directory() const { return directory_; }
    bool isRooted() const { return rooted_; }
    bool isNetwork() const { return network_; }

    std::string rootPrefix() const;
    std::string str() const { return drive_ + directory_; }
    std::string toString() const { return str(); }
    // 0 missing, 1 regular file, 2 folder, 3 other.
    int fileType() const;
    // Makes the folder and its missing parents; whether the folder is there afterwards. When it is not and
    // reason is given, *reason becomes the system's explanation (empty if it gave none).
    bool create(std::string* reason = nullptr) const;
    // The path with "." and ".." resolved, each component followed by "/"; a relative path keeps the ".."
    // that lead above it, a rooted one drops them.
    std::string normalized() const;

  private:
    std::string drive_;
    std::string directory_;
    bool rooted_ = false;
    bool network_ = false;
};

class QualifiedName {
  public:
    QualifiedName() = default;
    explicit QualifiedName(const std::string& s);
    QualifiedName(const std::string& path, const std::string& file);

    std::string str() const { return path_.str() + file_.toString(); }
    std::string toString() const { return str(); }
    Path getPath() const { return path_; }
    Filename getFilename() const { return file_; }
    int fileType() const;
    // The name relative to the folder: relativePath from the folder to the name's folder, then the file's
    // name and extension.
    std::string relativeTo(const Path& folder) const;

  private:
    Path path_;
    Filename file_;
};

// The path that leads from folder `from` to folder `to`, each folder component followed by "/": the full path
// of `to` when one of the two is relative and the other is not; when their drives differ, the drive of `to`
// and "/" (nothing without a drive) and every component of `to`; otherwise, after the leading components
// the two share, ".." for every remaining component of `from` and then the remaining components of `to`.
// Equal folders give the empty path. Components are compared as exact strings; "\" and "/" both separate
// them. Neither name is validated: the rule serves names a caller has already built.
std::string relativePath(const std::string& from, const std::string& to);

// 2 for an empty name (the current folder), 0 when the name does not exist or cannot be reached, 1 for a
// regular file, 2 for a folder, 3 for anything else.
int fileStatus(const std::string& name);

// True for a name with a drive letter or a network prefix: such names exist on other systems only.
bool namesNothingHere(const std::string& name);
// The name as the file system of this system takes it: separators become "/".
std::string nativeFileName(const std::string& name);
// A note line for messages about a name that cannot be opened here; empty for other names.
std::string foreignNameNote(const std::string& name);
// A label of the input (a section name, for example) as it goes into a file name: path separators and
// control characters become "_", so that the file stays in its folder. Other characters stay as they are.
std::string labelInFileName(const std::string& label);

} // namespace semquill
