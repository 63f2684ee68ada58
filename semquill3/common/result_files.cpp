#include "common/result_files.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace sq3::result_files {

namespace {

namespace fs = std::filesystem;

// The coarse clock is the one the kernel stamps files with, so a file
// written at once after the start is not older than it.
timespec run_start{};
bool started = false;
bool complete = false;

// The files whose writers declared columns of infinities, by device and
// inode, so that any spelling of the path finds them.
struct declared_file {
    dev_t device;
    ino_t inode;
    std::vector<int> columns;
};
std::vector<declared_file> declared;

// The files that could not be written, in the order found; `stop` the
// message of the last stop thrown for the file, `named` once the run has
// said it: the stop reported, or the end of the run. A stop is no naming
// until it is reported: a caller may take it as the failure of one attempt
// and go on, and of two threads that stop at once only one is reported.
// The record outlives the program's statics, whose streams may still record
// a file when they are destroyed.
struct unwritten_file {
    std::string path;
    int error;
    bool named;
    std::string stop;
};
struct unwritten_record {
    std::mutex mutex;
    std::vector<unwritten_file> files;
};
unwritten_record& unwritten_files() {
    static unwritten_record* const record = new unwritten_record;
    return *record;
}

void reset() {
    run_start = {};
    started = false;
    complete = false;
    declared.clear();
    unwritten_record& u = unwritten_files();
    const std::lock_guard<std::mutex> lock(u.mutex);
    u.files.clear();
}
const run_state::registrar registered{reset};

bool not_older(const timespec& t) {
    return t.tv_sec > run_start.tv_sec || (t.tv_sec == run_start.tv_sec && t.tv_nsec >= run_start.tv_nsec);
}

// A walk of a folder the user may have pointed at a large tree (the working
// directory) ends after this many entries.
constexpr int most_entries = 100000;

bool token_char(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.' || c == '_';
}

bool non_finite_word(std::string_view w) {
    if (!w.empty() && (w.front() == '+' || w.front() == '-')) w.remove_prefix(1);
    if (w.size() != 3 && w.size() != 8) return false;
    std::array<char, 8> lower{};
    for (std::size_t i = 0; i < w.size(); ++i)
        lower[i] = static_cast<char>(w[i] | 0x20);
    const std::string_view l(lower.data(), w.size());
    return l == "nan" || l == "inf" || l == "infinity";
}

// Reads the file in blocks; a word cut at the end of a block is carried
// into the next. Binary files are passed over.
bool file_holds_non_finite(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    constexpr std::size_t block = 1 << 20;
    constexpr std::size_t longest_word = 9; // a sign and "Infinity"
    std::vector<char> buffer(block + longest_word + 1);
    std::size_t carried = 0;
    bool first = true;
    for (;;) {
        const std::size_t n = std::fread(buffer.data() + carried, 1, block, f.get());
        if (n == 0) return carried > 0 && holds_non_finite_number(buffer.data(), carried);
        if (first && std::string_view(buffer.data(), n).find('\0') != std::string_view::npos) return false;
        first = false;
        const std::size_t size = carried + n;
        std::size_t end = size;
        while (end > 0 && token_char(static_cast<unsigned char>(buffer[end - 1])))
            --end;
        if (holds_non_finite_number(buffer.data(), end)) return true;
        const std::size_t tail = size - end;
        // A cut word longer than any such number stays one that is not.
        if (tail > longest_word) {
            std::fill_n(buffer.data(), longest_word + 1, 'x');
            carried = longest_word + 1;
        } else {
            std::copy(buffer.data() + end, buffer.data() + size, buffer.data());
            carried = tail;
        }
    }
}

// The columns declared for the file at `path`, or null.
const std::vector<int>* declared_columns(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return nullptr;
    for (const declared_file& d : declared)
        if (d.device == st.st_dev && d.inode == st.st_ino) return &d.columns;
    return nullptr;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A file with declared columns, line by line: an "Infinity" of its own in a
// declared column passes; any other word that is not finite counts.
bool declared_file_holds_non_finite(const std::string& path, const std::vector<int>& columns) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    std::string line;
    for (int c = 0; c != EOF;) {
        line.clear();
        while ((c = std::fgetc(f.get())) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        int column = 0;
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && blank(line[i]))
                ++i;
            if (i == line.size()) break;
            const std::size_t start = i;
            while (i < line.size() && !blank(line[i]))
                ++i;
            ++column;
            const std::string_view field(line.data() + start, i - start);
            if (field == "Infinity" && std::find(columns.begin(), columns.end(), column) != columns.end())
                continue;
            if (holds_non_finite_number(field.data(), field.size())) return true;
        }
    }
    return false;
}

// With the record's mutex held.
unwritten_file& record_locked(const std::string& path, int error) {
    for (unwritten_file& u : unwritten_files().files)
        if (u.path == path) {
            if (u.error == 0) u.error = error;
            return u;
        }
    return unwritten_files().files.emplace_back(unwritten_file{path, error, false, {}});
}

std::string reason(int error) {
    return error == 0 ? std::string() : " (" + std::string(std::strerror(error)) + ")";
}

} // namespace

void record_unwritten(const std::string& path, int error) {
    const std::lock_guard<std::mutex> lock(unwritten_files().mutex);
    record_locked(path, error);
}

void stop_on_unwritten() {
    std::string message;
    {
        const std::lock_guard<std::mutex> lock(unwritten_files().mutex);
        for (unwritten_file& u : unwritten_files().files)
            if (!u.named) {
                message = "Error: cannot write the file '" + u.path + "'" + reason(u.error) + ".";
                u.stop = message;
                break;
            }
    }
    if (!message.empty()) stop(message);
}

void stop_unwritten(std::string_view routine, const std::string& path, int error) {
    std::string message;
    {
        const std::lock_guard<std::mutex> lock(unwritten_files().mutex);
        unwritten_file& u = record_locked(path, error);
        message = "Error " + std::string(routine) + ": cannot write the file '" + path + "'" +
                  reason(u.error) + ".";
        u.stop = message;
    }
    stop(message);
}

void stop_reported(std::string_view message) {
    const std::lock_guard<std::mutex> lock(unwritten_files().mutex);
    for (unwritten_file& u : unwritten_files().files)
        if (!u.named && !u.stop.empty() && u.stop == message) u.named = true;
}

int check_written(int status) {
    result_stream::close_open_streams();
    std::vector<std::string> lines;
    {
        const std::lock_guard<std::mutex> lock(unwritten_files().mutex);
        for (unwritten_file& u : unwritten_files().files)
            if (!u.named) {
                u.named = true;
                lines.push_back("  " + u.path + reason(u.error));
            }
    }
    if (lines.empty()) return status;
    out::print({"Error: the run could not write these files completely:"});
    constexpr std::size_t listed = 10;
    for (std::size_t i = 0; i < lines.size() && i < listed; ++i)
        out::print({lines[i]});
    if (lines.size() > listed)
        out::print({"  and " + std::to_string(lines.size() - listed) + " more files."});
    out::flush();
    return 1;
}

void infinity_allowed_in_columns(const std::string& path, std::vector<int> columns) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    for (declared_file& d : declared)
        if (d.device == st.st_dev && d.inode == st.st_ino) {
            d.columns = std::move(columns);
            return;
        }
    declared.push_back({st.st_dev, st.st_ino, std::move(columns)});
}

void mark_run_start() {
    clock_gettime(CLOCK_REALTIME_COARSE, &run_start);
    started = true;
}

std::string output_folder_name() {
    const std::string dir = directoryfileexist::getglobaldirectoryname("");
    return dir.empty() ? "./" : dir;
}

std::vector<std::string> files_of_run() {
    std::vector<std::string> files;
    if (!started) return files;
    const std::string dir = directoryfileexist::native_path(output_folder_name());
    struct stat top {};
    if (stat(dir.c_str(), &top) != 0 || !S_ISDIR(top.st_mode)) return files;
    int entries = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && ++entries <= most_entries; it.increment(ec)) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0) continue;
        // The walk stays on the file system of the output folder (no /proc
        // below a working directory "/"), and an empty file holds no number.
        if (S_ISDIR(st.st_mode) && st.st_dev != top.st_dev) it.disable_recursion_pending();
        if (!S_ISREG(st.st_mode) || st.st_size == 0) continue;
        if (not_older(st.st_mtim)) files.push_back(it->path().string());
    }
    return files;
}

bool holds_non_finite_number(const char* text, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        while (i < size && !token_char(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < size && token_char(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start && non_finite_word(std::string_view(text + start, i - start))) return true;
    }
    return false;
}

std::vector<std::string> files_with_non_finite_numbers() {
    std::vector<std::string> found;
    for (const std::string& f : files_of_run()) {
        const std::vector<int>* columns = declared_columns(f);
        if (columns ? declared_file_holds_non_finite(f, *columns) : file_holds_non_finite(f))
            found.push_back(f);
    }
    std::sort(found.begin(), found.end());
    return found;
}

int check_results(int status) {
    const std::vector<std::string> found = files_with_non_finite_numbers();
    if (found.empty()) return status;
    out::print({"Error: the results of this run hold numbers that are not finite (NaN or Infinity):"});
    constexpr std::size_t listed = 10;
    for (std::size_t i = 0; i < found.size() && i < listed; ++i)
        out::print({"  " + found[i]});
    if (found.size() > listed)
        out::print({"  and " + std::to_string(found.size() - listed) + " more files."});
    out::flush();
    return 1;
}

void mark_run_complete() {
    complete = true;
}

void mark_unfinished() {
    if (complete) return;
    const std::size_t n = files_of_run().size();
    if (n == 0) return;
    out::print({"The run did not finish: the " + std::to_string(n) +
                (n == 1 ? " file it wrote in '" : " files it wrote in '") + output_folder_name() +
                (n == 1 ? "' is incomplete." : "' are incomplete.")});
    out::flush();
}

} // namespace sq3::result_files
