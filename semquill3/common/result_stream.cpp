#include "common/result_stream.hpp"

#include "common/result_files.hpp"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

namespace sq3 {

namespace {

// The streams open now, so that the end of a run can close the ones that a
// writer keeps open across its steps (at namespace scope, they would be
// closed only after the run's end has been judged). The list outlives every
// stream: one at namespace scope of another file may still be open when the
// program's statics are destroyed.
struct open_list {
    std::mutex mutex;
    std::vector<result_stream*> streams;
};
open_list& open_streams() {
    static open_list* const list = new open_list;
    return *list;
}

void watch(result_stream* s) {
    open_list& l = open_streams();
    const std::lock_guard<std::mutex> lock(l.mutex);
    l.streams.push_back(s);
}

void unwatch(result_stream* s) {
    open_list& l = open_streams();
    const std::lock_guard<std::mutex> lock(l.mutex);
    const auto it = std::find(l.streams.begin(), l.streams.end(), s);
    if (it != l.streams.end()) l.streams.erase(it);
}

void rewatch(result_stream* from, result_stream* to) {
    open_list& l = open_streams();
    const std::lock_guard<std::mutex> lock(l.mutex);
    std::replace(l.streams.begin(), l.streams.end(), from, to);
}

} // namespace

// A long text goes past the buffer to the file at once; when that write
// fails, nothing of it is left for the close to try again, so its errno is
// kept here. A buffered text that could not be written stays in the buffer,
// and the close meets the same failure. errno is read only after a text
// that falls short: the write that failed set it.
std::streamsize result_stream::buffer::xsputn(const char* s, std::streamsize n) {
    const std::streamsize put = std::filebuf::xsputn(s, n);
    if (put < n && error == 0) error = errno;
    return put;
}

result_stream::result_stream(result_stream&& other) noexcept
    : std::ostream(std::move(other)), buf_(std::move(other.buf_)), path_(std::move(other.path_)),
      watched_(other.watched_) {
    set_rdbuf(&buf_);
    if (watched_) rewatch(&other, this);
    other.watched_ = false;
}

result_stream& result_stream::operator=(result_stream&& other) noexcept {
    if (this == &other) return *this;
    settle();
    std::ostream::operator=(std::move(other));
    buf_ = std::move(other.buf_);
    path_ = std::move(other.path_);
    watched_ = other.watched_;
    if (watched_) rewatch(&other, this);
    other.watched_ = false;
    return *this;
}

result_stream::~result_stream() {
    settle();
}

void result_stream::open(const std::string& path, std::ios::openmode mode) {
    settle();
    result_files::stop_on_unwritten();
    path_ = path;
    buf_.error = 0;
    errno = 0;
    if (!buf_.open(path, mode | std::ios::out)) {
        buf_.error = errno;
        setstate(std::ios::failbit);
        return;
    }
    clear();
    watched_ = true;
    watch(this);
}

bool result_stream::settle() {
    if (!watched_) return true;
    watched_ = false;
    unwatch(this);
    errno = 0;
    if (!buf_.close()) {
        if (buf_.error == 0) buf_.error = errno;
        setstate(std::ios::failbit);
    }
    if (!fail()) return true;
    result_files::record_unwritten(path_, buf_.error);
    return false;
}

void result_stream::close() {
    if (watched_) {
        settle();
        return;
    }
    if (!buf_.close()) setstate(std::ios::failbit);
}

void result_stream::stop_unless_open(std::string_view routine) const {
    if (!is_open()) result_files::stop_unwritten(routine, path_, buf_.error);
}

void result_stream::close_or_stop(std::string_view routine) {
    if (!settle()) result_files::stop_unwritten(routine, path_);
}

void result_stream::close_open_streams() {
    std::vector<result_stream*> streams;
    {
        open_list& l = open_streams();
        const std::lock_guard<std::mutex> lock(l.mutex);
        streams = l.streams;
    }
    for (result_stream* s : streams)
        s->settle();
}

} // namespace sq3
