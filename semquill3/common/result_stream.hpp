// The file stream of the text and data files a run writes: an output stream
// on a file, opened and closed as std::ofstream is, that keeps the name of
// its file and looks at how the file ends. A file that was opened but whose
// writes, flush or close failed (a full disk, a file-size limit) is recorded
// as not written (result_files::record_unwritten) with the cause the system
// gave for the first failure, so the run cannot end as a success.
//
// A writer that can stop at once calls close_or_stop(); every other file is
// judged when it is closed or destroyed. A file that cannot be opened is
// the writer's to report: stop_unless_open() stops the run naming it. Opening a file first stops the run
// when an earlier file was recorded as not written and the run has not named it,
// so a run on a full disk ends at its next file; the end of the run closes
// the streams still open (the tables a run keeps open across its steps) and
// names the files it could not write.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

namespace sq3 {

class result_stream : public std::ostream {
  public:
    result_stream() : std::ostream(nullptr) { rdbuf(&buf_); }
    explicit result_stream(const std::string& path, std::ios::openmode mode = std::ios::out)
        : result_stream() {
        open(path, mode);
    }
    explicit result_stream(const char* path, std::ios::openmode mode = std::ios::out)
        : result_stream(std::string(path), mode) {}
    explicit result_stream(const std::filesystem::path& path, std::ios::openmode mode = std::ios::out)
        : result_stream(path.string(), mode) {}
    result_stream(result_stream&& other) noexcept;
    result_stream& operator=(result_stream&& other) noexcept;
    result_stream(const result_stream&) = delete;
    result_stream& operator=(const result_stream&) = delete;
    ~result_stream() override;

    // Opens the file as std::ofstream does (std::ios::out is always added; a
    // failure sets failbit); a file still open in this stream is closed first.
    void open(const std::string& path, std::ios::openmode mode = std::ios::out);
    void open(const char* path, std::ios::openmode mode = std::ios::out) { open(std::string(path), mode); }
    void open(const std::filesystem::path& path, std::ios::openmode mode = std::ios::out) {
        open(path.string(), mode);
    }
    bool is_open() const { return buf_.is_open(); }
    // A writer's check of its open: where the file could not be opened, the
    // run stops as for a file that could not be written, "Error <routine>:
    // cannot write the file '<path>' (<reason>).", with the reason the
    // system gave for the open.
    void stop_unless_open(std::string_view routine) const;
    // Writes what is buffered and closes the file (a failure sets failbit); a
    // file that could not be written is recorded.
    void close();
    // Closes as close() does; a file that could not be written stops the run:
    // "Error <routine>: cannot write the file '<path>' (<reason>)."
    void close_or_stop(std::string_view routine);
    // The name the file was opened under.
    const std::string& path() const { return path_; }

    // Closes every stream still open, recording the files that could not be
    // written. The end of a run calls it.
    static void close_open_streams();

  private:
    // The file buffer, which keeps the errno of a failed write that the
    // close cannot repeat.
    class buffer : public std::filebuf {
      public:
        buffer() = default;
        buffer(buffer&& other) noexcept : std::filebuf(std::move(other)), error(other.error) {}
        buffer& operator=(buffer&& other) noexcept {
            std::filebuf::operator=(std::move(other));
            error = other.error;
            return *this;
        }
        int error = 0;

      protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override;
    };

    // Closes a watched stream; false when its file could not be written.
    bool settle();
    buffer buf_;
    std::string path_;
    bool watched_ = false; // opened here, and not closed since
};

} // namespace sq3
