// Entry of semquill3: hands the command line over, runs the main program and
// turns a stop into the exit status.
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "main/main_program.hpp"

#include <exception>
#include <new>
#include <string>

int main(int argc, char** argv) {
    sq3::command_line_module::set_process_arguments(argc, argv);
    try {
        sq3::main_program::run();
    } catch (const sq3::stop_exception& e) {
        return sq3::report_stop(e);
    } catch (const std::bad_alloc&) {
        sq3::out::print({"Allocation failed: out of memory."});
        sq3::out::flush();
        return 1;
    } catch (const std::exception& e) {
        sq3::out::print({"Error main: " + std::string(e.what())});
        sq3::out::flush();
        return 1;
    }
    sq3::out::flush();
    return 0;
}
