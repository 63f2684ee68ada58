#include "common/output.hpp"
#include "common/output_count.hpp"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

namespace sq3::out {

namespace {
std::ostream* log_stream = nullptr;
std::ostream* err_stream = nullptr;

// Standard output is line buffered from the start, also where it goes to a
// file or a pipe: a log followed with "tail -f" shows every line as it is
// written, and what comes on standard error stands in order with it. The
// cost is one write per line (bench/semquill3_output_buffering).
[[maybe_unused]] const bool line_buffered = std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;
} // namespace

std::ostream& stream() {
    return log_stream ? *log_stream : std::cout;
}
std::ostream& error_stream() {
    return err_stream ? *err_stream : std::cerr;
}
void set_stream(std::ostream* s) {
    log_stream = s;
}

namespace {
// Lines of several threads of a parallel loop interleave only as whole
// lines: each line is composed first and handed to the stream as one string,
// under one lock.
std::mutex line_lock;
unsigned long long written = 0;

void put_line(std::string rec) {
    rec += '\n';
    const std::lock_guard<std::mutex> hold(line_lock);
    stream().write(rec.data(), static_cast<std::streamsize>(rec.size()));
    ++written;
}
} // namespace

unsigned long long lines_written() {
    const std::lock_guard<std::mutex> hold(line_lock);
    return written;
}

void write(std::string_view format, std::initializer_list<item> items) {
    for (auto& rec : fortran_format::render(format, items))
        put_line(std::move(rec));
}

void print(std::initializer_list<item> items) {
    put_line(fortran_format::free_format(items));
}

void line(std::string_view t) {
    put_line(std::string(t));
}

void text(std::string_view t) {
    put_line(' ' + std::string(t));
}

std::string sformat(std::string_view format, std::initializer_list<item> items) {
    auto recs = fortran_format::render(format, items);
    return recs.empty() ? std::string() : recs.front();
}

void flush() {
    stream().flush();
    error_stream().flush();
}

struct capture::impl {
    std::ostringstream out, err;
    std::ostream* old_out;
    std::ostream* old_err;
};

capture::capture() : p_(new impl) {
    p_->old_out = log_stream;
    p_->old_err = err_stream;
    log_stream = &p_->out;
    err_stream = &p_->err;
}

capture::~capture() {
    log_stream = p_->old_out;
    err_stream = p_->old_err;
    delete p_;
}

std::string capture::str() const {
    return p_->out.str();
}
std::string capture::err() const {
    return p_->err.str();
}

} // namespace sq3::out
