#include "common/output.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>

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
void set_error_stream(std::ostream* s) {
    err_stream = s;
}

void write(std::string_view format, std::initializer_list<item> items) {
    auto& os = stream();
    for (const auto& rec : fortran_format::render(format, items))
        os << rec << '\n';
}

void print(std::initializer_list<item> items) {
    stream() << fortran_format::free_format(items) << '\n';
}

void line(std::string_view t) {
    stream() << t << '\n';
}

void text(std::string_view t) {
    stream() << ' ' << t << '\n';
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
