#include "driver/output.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <utility>

namespace semquill::out {

namespace {
// Standard output is line buffered from the start, also where it goes to a file or a pipe: a log followed
// with "tail -f" shows every line as it is written, the lines written with text() too, and what comes on
// standard error stands in order with it. The cost is one write per line (bench/semquill_output_buffering).
[[maybe_unused]] const bool lineBuffered = std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;

std::mutex unwrittenMutex;
std::vector<std::string> unwritten;
} // namespace

std::ostream& stream() {
    return std::cout;
}

void text(std::string_view text) {
    stream() << text;
}

void line(std::string_view text) {
    stream() << text << std::endl;
}

void flush() {
    stream().flush();
    std::fflush(stdout);
}

bool hasError() {
    return !stream() || std::ferror(stdout) != 0;
}

void clearError() {
    stream().clear();
    std::clearerr(stdout);
}

void unwrittenFile(const std::string& name) {
    const std::lock_guard<std::mutex> lock(unwrittenMutex);
    if (std::find(unwritten.begin(), unwritten.end(), name) == unwritten.end()) unwritten.push_back(name);
}

std::vector<std::string> takeUnwrittenFiles() {
    const std::lock_guard<std::mutex> lock(unwrittenMutex);
    return std::exchange(unwritten, {});
}

} // namespace semquill::out
