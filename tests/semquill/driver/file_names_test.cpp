// Validated file and folder names: the rules, the normalised form, names relative to a folder, and the
// file-system status on this system.
#include <gtest/gtest.h>

#include "driver/file_names.hpp"
#include "run_program.hpp"
#include "semquill_stop.hpp"

using namespace semquill;
using test_support::run_stopping;

TEST(FileNames, FilenameRules) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"", true},
        {"a.b.in", true},
        {"run 1.in", true},
        {"(x)_[y]{z}=+-,;$%@~!#.in", true},
        {"\xE4\xF6\xFC\xDF.in", true},
        {".hidden", false},
        {"name.", false},
        {"a*b", false},
        {"a\tb", false},
        {"a:b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a\"b", false},
        {std::string(253, 'a'), true},
        {std::string(254, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidFilename(c.name), c.valid) << c.name;

    const Filename f("a.b.in");
    EXPECT_EQ(f.name(), "a.b");
    EXPECT_EQ(f.extension(), "in");
    EXPECT_EQ(Filename("device", "log").toString(), "device.log");
    EXPECT_EQ(Filename("README").toString(), "README");
}

// Names typed on a UTF-8 system hold the letters above 127 of the name sets in two bytes ("\xC3\xBC" for the
// Latin-1 "\xFC"): each such letter is valid and counts as one character of the 253, as its Latin-1 byte
// does. Other UTF-8 letters and lone bytes of one stay invalid; the message lists the letters as UTF-8.
TEST(FileNames, Utf8FormsOfTheLettersOfNames) {
    const std::string letters = "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F";
    std::string u253;
    for (int k = 0; k < 253; ++k)
        u253 += "\xC3\xBC";
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"q07_qw_\xC3\xBC.in", true}, {letters + ".in", true}, {"\xE4\xC3\xB6.in", true}, {u253, true},
        {u253 + "a", false},          {"\xC3\xA9.in", false},  {"a\xC3", false},          {"\xC3.in", false},
        {"\xBC.in", false},           {"\xC3\xC3\xBC", false}, {"\xC3\xE0.in", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidFilename(c.name), c.valid) << c.name;
        EXPECT_EQ(isValidDirectoryName(c.name), c.valid) << c.name;
    }
    const std::string U = "\xC3\x9C", u = "\xC3\xBC";
    EXPECT_EQ(Path("output/" + U + "bung").str(), "output/" + U + "bung/");
    EXPECT_EQ(QualifiedName(U + "bung\\q07_qw_" + u + ".in").str(), U + "bung/q07_qw_" + u + ".in");

    const auto r = run_stopping([] { QualifiedName("a|b"); });
    for (const char* kind : {"filenames", "directory names"})
        EXPECT_NE(r.text.find(std::string("      - Valid characters for ") + kind +
                              " are 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890 "
                              "_-+.,;$%@~!#(){}[]=" +
                              letters + "'.\n"),
                  std::string::npos)
            << kind << ": " << r.text;
}

// A label goes into a file name with its separators and control characters as "_": it can name no other
// folder. The characters a label may show, and everything else, stay.
TEST(FileNames, LabelsInFileNames) {
    const struct {
        std::string label, name;
    } cases[] = {
        {"axis", "axis"},
        {"../up", ".._up"},
        {"a/../../../sect_escaped", "a_.._.._.._sect_escaped"},
        {"/rooted", "_rooted"},
        {"..\\win\\path", ".._win_path"},
        {"tab\tnew\nline\r", "tab_new_line_"},
        {std::string("nul\0end", 7), "nul_end"},
        {"del\x7F", "del_"},
        {"x = 1, y = 2.5", "x = 1, y = 2.5"},
        {"\xE4\xF6", "\xE4\xF6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelInFileName(c.label), c.name) << c.label;
}

TEST(FileNames, ComponentLengthLimit) {
    EXPECT_TRUE(isValidPath("/data/" + std::string(253, 'd') + "/x"));
    EXPECT_FALSE(isValidPath("/data/" + std::string(254, 'd') + "/x"));
    EXPECT_TRUE(isValidQualifiedName("/data/" + std::string(253, 'f')));
    EXPECT_FALSE(isValidQualifiedName("/data/" + std::string(254, 'f')));
    EXPECT_TRUE(isValidDirectoryName(std::string(253, 'd') + "\\"));
}

TEST(FileNames, DrivesAndPaths) {
    EXPECT_FALSE(isValidPath("ab:\\x"));
    EXPECT_FALSE(isValidPath("C:\\a:b\\x"));
    EXPECT_TRUE(isValidPath("C:"));
    EXPECT_EQ(Drive("c").str(), "c:");
    EXPECT_EQ(Drive("").str(), "");
    EXPECT_EQ(Directory("run/").str(), "run/");
    EXPECT_EQ(Directory("run\\").str(), "run/");
    EXPECT_EQ(tokenize("\\a//b/", SEPARATOR_CHARS), (std::vector<std::string>{"a", "b"}));

    // The normalised form, shown in messages and handed to the file system, separates folders with "/".
    const struct {
        const char* name;
        const char* normalised;
    } names[] = {
        {"C:\\data\\run 1\\device.in", "C:/data/run 1/device.in"},
        {"C:/data/run 1/device.in", "C:/data/run 1/device.in"},
        {"/home/user//run/x.in", "/home/user/run/x.in"},
        {"\\home\\a\\run\\input.in", "/home/a/run/input.in"},
        {"/home/a/run\\input.in", "/home/a/run/input.in"},
        {"../x.in", "../x.in"},
        {"..\\x.in", "../x.in"},
        {"x.in", "x.in"},
        {"\\\\server\\share\\x.in", "//server/share/x.in"},
    };
    for (const auto& c : names) {
        EXPECT_EQ(QualifiedName(c.name).toString(), c.normalised) << c.name;
        EXPECT_EQ(QualifiedName(QualifiedName(c.name).toString()).toString(), c.normalised) << c.name;
    }

    const QualifiedName driveOnly("C:name.in");
    EXPECT_EQ(driveOnly.getPath().drive(), "C:");
    EXPECT_EQ(driveOnly.getPath().directory(), "");
    EXPECT_EQ(driveOnly.getFilename().toString(), "name.in");

    const Path network("\\\\server\\share\\");
    EXPECT_TRUE(network.isNetwork());
    EXPECT_EQ(network.directory(), "//server/share/");
    EXPECT_EQ(QualifiedName("\\\\server\\share\\x.in").getPath().rootPrefix(), "//");

    const Path prog("C:\\prog\\");
    EXPECT_EQ(Path(prog, "..\\syntax").toString(), "C:/prog/../syntax/");
    EXPECT_EQ(Path(prog, "D:\\other").toString(), "D:/other/");
    EXPECT_EQ(Path(Path("/opt/semquill"), "syntax").toString(), "/opt/semquill/syntax/");
    EXPECT_EQ(Path("").toString(), "");
    EXPECT_TRUE(isRelativePath("sub\\dir"));
    EXPECT_FALSE(isRelativePath("/sub"));
}

TEST(FileNames, NamesRelativeToAFolder) {
    const struct {
        const char* from;
        const char* to;
        const char* relative;
    } rows[] = {
        {"/data/run/", "/data/run/", ""},
        {"/data/", "/data/run/out/", "run/out/"},
        {"/data/run/a/", "/data/run/b/c/", "../b/c/"},
        {"/data/run/a/", "/data/", "../../"},
        {"a/b/", "a/c/", "../c/"},
        {"", "out/", "out/"},
        // Components compare as exact strings.
        {"/Data/", "/data/x/", "../data/x/"},
        // Either separator.
        {"\\data\\run\\", "/data/run/out/", "out/"},
        // One relative, the other not: the full path.
        {"out/", "/data/x/", "/data/x/"},
        {"/data/", "out/x/", "out/x/"},
        // Other drives: the drive of the target and all its components; none without a drive.
        {"C:/data/", "D:/run/x/", "D:/run/x/"},
        {"C:/data/", "/run/x/", "run/x/"},
        {"C:/data/run/", "C:/data/out/", "../out/"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(relativePath(r.from, r.to), r.relative) << r.from << " -> " << r.to;
    EXPECT_EQ(QualifiedName("/data/run/out/plot.dat").relativeTo(Path("/data/")), "run/out/plot.dat");
    EXPECT_EQ(QualifiedName("C:\\data\\plot.dat").relativeTo(Path("C:\\data\\run")), "../plot.dat");
    EXPECT_EQ(QualifiedName("plot.dat").relativeTo(Path("/data/")), "plot.dat");
}

TEST(FileNames, InvalidNamesStopWithTheRules) {
    const auto r = run_stopping([] { Filename(".in"); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.text.substr(0, r.text.find('\n') + 1),
              "ERROR: The string '.in' is not a valid filename (Filename::Filename)!\n");
    EXPECT_NE(r.text.find("Note: - Filenames may not start or end with a '.'.\n"
                          "      - The maximum length of a filename is 253.\n"),
              std::string::npos);

    const auto q = run_stopping([] { QualifiedName("a|b"); });
    EXPECT_EQ(
        q.text.substr(0, q.text.find('\n') + 1),
        "ERROR: The string 'a|b' is not a valid fully qualified name (QualifiedName::QualifiedName)!\n");
    EXPECT_NE(
        q.text.find("Note: - A qualified name consists of an optional path and an optional filename!\n"
                    "Note: - A path consists of an optional drive and an optional series of directories!\n"
                    "Note: - The maximum length of a drive name is 1.\n"),
        std::string::npos);
    EXPECT_EQ(run_stopping([] { Drive("ab"); }).text.substr(0, 48),
              "ERROR: 'ab' is not a valid drive name (Drive::Dr");
    EXPECT_EQ(run_stopping([] { Directory("a*"); }).text,
              "ERROR: The string 'a*' is not a valid directory name (Directory::Directory)!\n");
    EXPECT_EQ(run_stopping([] { QualifiedName("dir", "x."); }).text.substr(0, 79),
              "ERROR: The string 'x.' is not a valid filename (QualifiedName::QualifiedName)!\n");
}

TEST(FileNames, FileStatusOnThisSystem) {
    const auto dir = test_support::fresh_dir("file_names");
    test_support::write_file(dir / "a.in", "x = 1");
    const QualifiedName file((dir / "a.in").string());
    EXPECT_EQ(file.fileType(), 1);
    EXPECT_EQ(QualifiedName((dir / "b.in").string()).fileType(), 0);
    EXPECT_EQ(QualifiedName(dir.string() + "/").fileType(), 2);
    EXPECT_EQ(Path(dir.string()).fileType(), 2);
    EXPECT_EQ(Path("/").fileType(), 2);
    EXPECT_EQ(fileStatus(""), 2);
    EXPECT_EQ(fileStatus("/dev/null"), 3);
    // Drive letters and network paths are valid names that name nothing here.
    EXPECT_EQ(fileStatus("C:\\"), 0);
    EXPECT_EQ(QualifiedName("\\\\tmp\\x.in").fileType(), 0);
    EXPECT_EQ(nativeFileName("\\tmp\\x.in"), "/tmp/x.in");
    EXPECT_EQ(foreignNameNote("/tmp/x"), "");
    EXPECT_NE(foreignNameNote("C:x"), "");
}

// A folder that starts at a root (a separator, after a drive letter or not) is rooted; a relative one, or a
// drive letter alone, is not.
TEST(FileNames, RootedFolders) {
    const struct {
        const char* name;
        bool rooted;
    } cases[] = {
        {"/home/a/", true}, {"\\home\\a\\", true}, {"C:\\prog\\", true}, {"C:/prog/", true},
        {"run/", false},    {"..\\run\\", false},  {"C:", false},        {"C:run\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path(c.name).isRooted(), c.rooted) << c.name;
}
