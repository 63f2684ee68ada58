#include "driver/fatal.hpp"

#include <iostream>

namespace semquill {

void fatalStop(const std::string& text) {
    std::cout << text << std::flush;
    throw ProgramExit(FATAL_EXIT_CODE, text);
}

void fatalError(const std::string& message) {
    fatalStop(message + "\n");
}

void endProgram(int code) {
    std::cout << std::flush;
    throw ProgramExit(code, std::string());
}

void notAvailable(const std::string& routine) {
    fatalError("Error " + routine + ": not available in this build.");
}

bool unwindingAfterStop() {
    return std::uncaught_exceptions() > 0;
}

} // namespace semquill
