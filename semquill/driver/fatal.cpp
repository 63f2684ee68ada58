/*
 * Ends the program by throwing ProgramExit, so destructors run on the way up to runGuarded, which
 * returns the exit code. StopNote objects keep their notes in one shared list, and fatalStop
 * collects them before it throws, while the scopes that registered them still live.
 */
#include "driver/fatal.hpp"

#include <new>
#include <vector>

#include "driver/output.hpp"

namespace semquill {

namespace {

std::vector<std::function<std::string()>>& stopNotes() {
    static std::vector<std::function<std::string()>> notes;
    return notes;
}

} // namespace

StopNote::StopNote(std::string note) {
    stopNotes().push_back([note = std::move(note)] { return note; });
}

StopNote::StopNote(std::function<std::string()> note) {
    stopNotes().push_back(std::move(note));
}

StopNote::~StopNote() {
    // Removes the newest note, whichever object added it, so StopNotes must end in the reverse
    // order of their creation, as local variables do.
    stopNotes().pop_back();
}

void fatalStop(const std::string& text) {
    std::string all = text;
    for (const auto& made : stopNotes())
        if (const std::string note = made(); !note.empty()) all += note + "\n";
    out::text(all);
    out::flush();
    throw ProgramExit(FATAL_EXIT_CODE, all);
}

void fatalError(const std::string& message) {
    fatalStop(message + "\n");
}

void fatalMessage(const std::string& message) {
    fatalStop("\n" + message + "\n");
}

void endProgram(int code) {
    out::flush();
    throw ProgramExit(code, std::string());
}

int runGuarded(int (*body)(int, char**), int argc, char** argv) {
    try {
        return body(argc, argv);
    } catch (const ProgramExit& stop) {
        // ProgramExit derives from std::exception, so its handler must stay ahead of that one;
        // otherwise the text would be printed twice and code 0 lost.
        return stop.exitCode();
    } catch (const std::bad_alloc&) {
        out::text("\nERROR: Memory allocation failure!\n");
    } catch (const std::exception& error) {
        out::text(std::string("\nERROR: ") + error.what() + " (main)!\n");
    } catch (...) {
        out::text("\nERROR: Unknown exception (main)!\n");
    }
    out::flush();
    return FATAL_EXIT_CODE;
}

bool unwindingAfterStop() {
    return std::uncaught_exceptions() > 0;
}

} // namespace semquill
