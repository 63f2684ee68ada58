// Entry of semquill3: hands the command line over, runs the main program and
// turns a stop into the exit status. The end of every run looks at the files
// the run wrote: a file that could not be written is named and the run exits
// 1, a run that ends normally with numbers that are not finite in its
// results exits 1, and a run that stops says in its last log line that its
// files are incomplete.
#include "common/command_line_module.hpp"
#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/result_files.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include <exception>
#include <new>
#include <string>

namespace {

int ended(int status) {
    status = sq3::result_files::check_written(status);
    if (status == 0) return sq3::result_files::check_results(status);
    sq3::result_files::mark_unfinished();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    sq3::command_line_module::set_process_arguments(argc, argv);
    sq3::result_files::mark_run_start();
    try {
        sq3::main_program::run();
    } catch (const sq3::stop_exception& e) {
        const int status = sq3::report_stop(e);
        sq3::result_files::stop_reported(e.message());
        return ended(status);
    } catch (const std::bad_alloc&) {
        sq3::out::print({"Allocation failed: out of memory."});
        sq3::memorymanagement::bound_line();
        sq3::out::flush();
        return ended(1);
    } catch (const std::exception& e) {
        sq3::out::print({"Error main: " + std::string(e.what())});
        sq3::out::flush();
        return ended(1);
    }
    sq3::out::flush();
    return ended(0);
}
