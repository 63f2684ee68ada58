#include "driver/output.hpp"

#include <cstdio>
#include <iostream>

namespace semquill::out {

namespace {
// Standard output is line buffered from the start, also where it goes to a file or a pipe: a log followed
// with "tail -f" shows every line as it is written, the lines written with text() too, and what comes on
// standard error stands in order with it. The cost is one write per line (bench/semquill_output_buffering).
[[maybe_unused]] const bool lineBuffered = std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ) == 0;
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

} // namespace semquill::out
