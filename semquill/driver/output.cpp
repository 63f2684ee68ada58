#include "driver/output.hpp"

#include <cstdio>
#include <iostream>

namespace semquill::out {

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
