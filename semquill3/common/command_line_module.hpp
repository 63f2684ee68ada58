// The command line of semquill3: echoed whole, each known option looked up,
// checked and stored in the run-wide system settings, which then take
// precedence over the same settings of the input file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sq3::command_line_module {

// Width of one argument.
inline constexpr std::size_t argument_length = 267;
// Width of the whole command line as it is echoed.
inline constexpr std::size_t command_line_length = 987;

// The process's arguments (element 0 the program as invoked), handed over by
// the program entry before anything asks for them.
void set_process_arguments(std::vector<std::string> arguments);
void set_process_arguments(int argc, char** argv);

// Prints the usage: the options and what each one sets.
void print_usage();

// Echoes and checks the command line. An argument that is no option and no
// option's value is ignored with a warning that names it; "-h" and "--help"
// print the usage and end the run with status 0. The names become "---" and their
// flags false unless the options give them; operatingsystem becomes
// operatingsystemc unless "-system" gives another word.
void echo_command_line(std::string& inputfilename, bool& inputfilenamegivenl, std::string& databasefilename,
                       bool& databasefilenamegivenl, std::string& operatingsystem);

// The whole command line; the status is nonzero when it was longer than
// the echo can hold (it is then cut for the echo only).
void give_complete_command_line(std::string& commandline, int& status);
// The command name and the arguments; an argument longer than its width
// stops the run.
void give_commands(std::vector<std::string>& commandsv, int& status);
// Looks a token up among the arguments 1..n. Codes: -3 token not in the
// allowed list, -1 absent, -2 found (no range asked for), 0 found with its
// value range (first, last argument behind it before the next allowed token).
int parse_commands(const std::vector<std::string>& commandsv, std::string_view token,
                   const std::vector<std::string>* allowed = nullptr, std::pair<int, int>* range = nullptr);
// True for the texts that name no directory: '', ., .\, ./, \ and /.
bool nodirectoryspecifiedl(std::string_view text);
// The explanation printed behind a debug level.
std::string debuginfoc(int level);

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::command_line_module
