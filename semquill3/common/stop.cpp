/*
 * Ends a run by flushing the log and throwing stop_exception, and turns a caught one into its
 * texts and an exit status. Places in the input form a chain per thread through outer_, from which
 * only the innermost is printed.
 */
#include "common/stop.hpp"

#include "common/output.hpp"

#include <ostream>
#include <sstream>
#include <utility>

namespace sq3 {

void stop() {
    out::flush();
    throw stop_exception(1, "");
}

void stop(std::string_view message) {
    out::flush();
    throw stop_exception(1, std::string(message));
}

void stop_at(std::string_view message, const std::function<void()>& place) {
    out::flush();
    std::ostream& log = out::stream();
    std::ostringstream lines;
    // The log is switched to a local text while place() prints, and the flush before switching
    // back moves the last lines there; report_stop can then write them after the STOP text.
    out::set_stream(&lines);
    place();
    out::flush();
    out::set_stream(&log);
    throw stop_exception(1, std::string(message), lines.str());
}

void stop_normal() {
    out::flush();
    throw stop_exception(0, "");
}

namespace {
thread_local const stop_place* innermost_place = nullptr;
} // namespace

stop_place::stop_place(std::function<void()> lines) : lines_(std::move(lines)), outer_(innermost_place) {
    innermost_place = this;
}

stop_place::~stop_place() {
    innermost_place = outer_;
}

void print_stop_place() {
    if (innermost_place && innermost_place->lines_) innermost_place->lines_();
}

int report_stop(const stop_exception& e) {
    out::flush();
    if (!e.message().empty()) {
        out::error_stream() << "STOP " << e.message() << '\n';
        out::error_stream().flush();
    }
    if (!e.after().empty()) {
        out::stream() << e.after();
        out::flush();
    }
    return e.status();
}

void not_available(std::string_view routine) {
    out::print({"Error " + std::string(routine) + ": not available in this build."});
    stop();
}

} // namespace sq3
