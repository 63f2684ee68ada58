/*
 * Keeps the argument list of the run and turns it into the settings that other modules read from
 * system_specific_module, plus the file names and system name handed back to the caller. The list
 * is stored by set_process_arguments, which has to come before echo_command_line; otherwise only
 * the program name is seen. echo_command_line resets the settings, prints the arguments, warns
 * about strays and then looks up one option after another. Each lookup goes through check_option
 * to parse_commands, whose return code decides whether there is a value, nothing to do, or a
 * normal end of the run.
 */
#include "common/command_line_module.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

namespace sq3::command_line_module {

namespace ssm = sq3::system_specific_module;
using fortran_text::trim;

namespace {

// Built on first use, so it exists whenever another routine asks for it. Entry 0 is the program
// name and has to be present: the callers compute the number of arguments as size() - 1 and read
// entry 0 unchecked.
std::vector<std::string>& process_arguments() {
    static std::vector<std::string> arguments{"semquill3"};
    return arguments;
}

const std::string rule = " " + std::string(78, '-');

// The options in the order of the allowed list; a value range ends at the
// next argument that is one of them.
const std::vector<std::string> allowed_tokens = {"-threads",   "-version",  "-v",      "-outputdirectory",
                                                 "-inputfile", "-database", "-system", "-debuglevel"};

// The options that take the argument behind them as their value.
bool takes_value(std::string_view option) {
    // These two options end the run by themselves, so an argument behind them is not marked as a
    // value and gets the warning of check_arguments.
    return option != "-version" && option != "-v";
}

// An argument that is neither an option nor the value right behind an
// option that takes one is ignored, with a warning that names it; one that
// names an existing file gets the hint how an input file is given. A
// request for help prints the usage and ends the run with status 0.
void check_arguments(const std::vector<std::string>& commandsv) {
    const std::size_t n = commandsv.size();
    // Marking is a pass of its own, so that the second pass can judge each argument knowing
    // whether an option stands in front of it. In "-threads 4 8" the 4 is marked as a value and
    // the 8 is reported.
    std::vector<bool> known(n, false);
    for (std::size_t i = 1; i < n; ++i) {
        const std::string_view a = trim(commandsv[i]);
        if (std::find(allowed_tokens.begin(), allowed_tokens.end(), a) == allowed_tokens.end()) continue;
        known[i] = true;
        if (takes_value(a) && i + 1 < n) known[i + 1] = true;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const std::string a(trim(commandsv[i]));
        // This test comes before the one for help, so "-h" directly behind an option that takes a
        // value counts as that value and prints no usage.
        if (known[i]) continue;
        if (a == "-h" || a == "--help" || a == "-help") {
            print_usage();
            stop_normal();
        }
        out::print(
            {"Warning: The argument '" + a + "' is neither an option nor an option's value; it is ignored."});
        // With the error code argument, a text that cannot be examined as a path gives false and
        // does not throw.
        std::error_code ec;
        if (std::filesystem::is_regular_file(a, ec))
            out::print({"semquill3 reads its input file only through an option: use -inputfile " + a});
    }
}

// An integer in the whole (blank-trimmed) text, as a read with "(i20)"
// would accept it; nothing when the text is no integer.
std::optional<int> read_integer(std::string_view text) {
    std::string_view t = fortran_text::trim_both(text);
    if (t.size() > 20) return std::nullopt;
    // std::from_chars accepts a minus sign but no plus, so one plus is stripped by hand. What
    // follows may not start with another sign; otherwise "+-5" would be read as -5.
    const bool plus = !t.empty() && t.front() == '+';
    if (plus) t.remove_prefix(1);
    if (t.empty() || t.front() == '+' || (plus && t.front() == '-')) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Both conditions are needed: the first rejects numbers outside the range of int, the second
    // rejects a number followed by other characters, such as "4x".
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// value and integer are filled only when the option was found with an argument behind it. An empty
// integer on a given option means that its value is no integer, which the numeric options treat as
// an error.
struct option_value {
    bool given = false;         // the option is on the command line
    std::string value;          // the argument right behind it
    std::optional<int> integer; // the value read as an integer
};

// Looks one option up. Options without a value end the run when present.
option_value check_option(const std::vector<std::string>& commandsv, const std::string& option,
                          bool with_range) {
    option_value result;
    std::pair<int, int> range{0, 0};
    // Without a range, parse_commands answers -2 for an option that is present, and that code ends
    // the run normally below. This is how the options without a value work.
    const int code = parse_commands(commandsv, option, &allowed_tokens, with_range ? &range : nullptr);
    result.given = code != -1;
    // The level is read afresh at each lookup, so the messages of level 99 appear only once
    // -debuglevel itself has been evaluated.
    const bool debug99 = ssm::debuglevel == 99;
    if (code != 0) {
        if (debug99) out::print({"CheckToken: I did not find a parameter for " + option + "."});
        if (code == -2) stop_normal();
        if (code == -1 && debug99) out::print({"Token '" + option + "' was not present. No problem."});
        return result;
    }
    const int n = static_cast<int>(commandsv.size()) - 1;
    // The range starts right behind the option. For an option in the last place n it starts at n +
    // 1, where there is no argument to read.
    if (range.first > n) {
        out::print({"Error echo_command_line: The option '" + option +
                    "' needs a value, but it is the last argument."});
        stop();
    }
    // Only the first argument of the range becomes the value; further ones before the next option
    // have already been reported by check_arguments.
    result.value = std::string(trim(commandsv[static_cast<std::size_t>(range.first)]));
    result.integer = read_integer(result.value);
    if (debug99) {
        out::print({"values_indexV(1) = ", range.first});
        if (result.integer) {
            out::print({"nmax = ", *result.integer});
        } else {
            out::print({"value is no integer!"});
            out::print({"'" + option + "' has the value '" + result.value + "'."});
            out::print({"The range for token '" + option + "' is: ", range.first, range.second});
            for (int i = range.first; i <= range.second; ++i)
                out::print({i, std::string(trim(commandsv[static_cast<std::size_t>(i)]))});
        }
    }
    return result;
}

// The second line of a range error: the value as a number, or as given
// when it is no integer.
void value_line(std::string_view label, const option_value& v, std::string_view option) {
    const std::string tail = " [ '" + std::string(option) + "' ]";
    // The integer is printed when there is one, so "+0" appears as 0; any other value is shown as
    // it was typed.
    if (v.integer)
        out::print({label, *v.integer, tail});
    else
        out::print({label, v.value, tail});
}

} // namespace

// The text is written by hand and not derived from allowed_tokens. A new option has to be entered
// in that list, here and in echo_command_line, and in takes_value if it stands alone.
void print_usage() {
    out::line(" Usage: semquill3 [-inputfile FILE] [-database FILE] [-outputdirectory DIR] [-threads N]");
    out::line("                  [-debuglevel N] [-system NAME] [-version | -v] [-h | --help]");
    out::line(" The options semquill3 knows:");
    out::line("   -inputfile FILE        the input file (default: input.in of the working directory)");
    out::line(
        "   -database FILE         the material database (default: database.in of the working directory)");
    out::line("   -outputdirectory DIR   the folder of the results (default: output-directory of the input)");
    out::line("   -threads N             the number of parallel threads (N >= 1)");
    out::line("   -debuglevel N          how much debug information is printed (N >= 0)");
    out::line("   -system NAME           the operating-system conventions of the paths");
    out::line("   -version, -v           prints the version and the build facts and stops");
    out::line("   -h, --help             prints this usage and stops");
}

void set_process_arguments(std::vector<std::string> arguments) {
    // Keeps entry 0 in place, on which the rest of the code relies.
    if (arguments.empty()) arguments.push_back("semquill3");
    process_arguments() = std::move(arguments);
}

void set_process_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // A null pointer becomes an empty argument and is not skipped, so the positions of the later
    // arguments stay the same.
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    set_process_arguments(std::move(arguments));
}

// Joins the arguments with single blanks and no quotes, so an argument that holds a blank looks
// like two. The result suits display only; the options are taken from the separate arguments of
// give_commands.
void give_complete_command_line(std::string& commandline, int& status) {
    const auto& arguments = process_arguments();
    std::string whole;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) whole += ' ';
        whole += arguments[i];
    }
    status = 0;
    // A line that is too long is cut and reported with status -1, but the run goes on, since
    // echo_command_line only prints this text.
    if (whole.size() > command_line_length) {
        status = -1;
        whole.resize(command_line_length);
        out::print({"Error give_complete_command_line: GET_COMMAND failed with status = ", status});
    }
    commandline = whole;
}

void give_commands(std::vector<std::string>& commandsv, int& status) {
    const auto& arguments = process_arguments();
    const int n = static_cast<int>(arguments.size()) - 1;
    // One entry per argument, the program name included, so the indices here match those of the
    // stored list and those parse_commands returns.
    commandsv.assign(arguments.size(), std::string());
    status = 0;
    if (ssm::debuglevell) out::write("(A,I3)", {" number of command arguments = ", n});
    for (int i = 0; i <= n; ++i) {
        const std::string& argument = arguments[static_cast<std::size_t>(i)];
        if (argument.size() > argument_length) {
            // A cut argument would name another file or directory: the run
            // stops instead of going on with it.
            status = -1;
            out::print({"Error give_commands: GET_COMMAND_ARGUMENT failed: status = ", status, " arg = ", i});
            for (int j = 0; j < i; ++j)
                out::write("(A,I3,A,A)",
                           {" command argument", j, " = ", commandsv[static_cast<std::size_t>(j)]});
            out::print({"An argument may hold at most 267 characters."});
            stop();
        }
        commandsv[static_cast<std::size_t>(i)] = argument;
        if (ssm::debuglevell) out::write("(A,I3,A,A)", {" command argument", i, " = ", argument});
    }
}

// Finds the first argument equal to the token and the arguments that belong to it. Returns 0 with
// the range filled, -1 when the token is absent, -2 when it is present but no range was asked for,
// and -3 when it is not in the allowed list. With the arguments "-threads 4 -inputfile a.in", the
// token "-threads" is found at 1 and gets the range 2 to 2.
int parse_commands(const std::vector<std::string>& commandsv, std::string_view token,
                   const std::vector<std::string>* allowed, std::pair<int, int>* range) {
    const std::string_view t = trim(token);
    auto is_allowed = [allowed](std::string_view s) {
        if (!allowed) return false;
        for (const auto& a : *allowed)
            if (trim(a) == s) return true;
        return false;
    };
    if (allowed && !is_allowed(t)) return -3;
    const int n = static_cast<int>(commandsv.size()) - 1;
    int j = 0;
    // The search ends at the first match, so a repeated option keeps its first value.
    for (int i = 1; i <= n && j == 0; ++i)
        if (trim(commandsv[static_cast<std::size_t>(i)]) == t) j = i;
    if (j == 0) return -1;
    if (!range) return -2;
    // Without a later option the range reaches the last argument. This also holds when no allowed
    // list is given, because then nothing counts as an option.
    int k = n + 1;
    for (int i = j + 1; i <= n; ++i) {
        if (is_allowed(trim(commandsv[static_cast<std::size_t>(i)]))) {
            k = i;
            break;
        }
    }
    *range = {j + 1, k - 1};
    return 0;
}

// Recognises the spellings that name no folder of their own. echo_command_line answers them with
// an empty output directory, yet still records that the option was given.
bool nodirectoryspecifiedl(std::string_view text) {
    const std::string_view t = trim(text);
    return t == "''" || t == "." || t == ".\\" || t == "./" || t == "\\" || t == "/";
}

std::string debuginfoc(int level) {
    switch (level) {
    case 0:
        return "(no debug information is printed out)";
    case 1:
        return "(modest debug information is printed out)";
    case 2:
        return "(a lot of debug information is printed out)";
    // Covers 3 and above, including the level 99 that check_option looks for.
    default:
        return "(special debug option)";
    }
}

void echo_command_line(std::string& inputfilename, bool& inputfilenamegivenl, std::string& databasefilename,
                       bool& databasefilenamegivenl, std::string& operatingsystem) {
    // The dashes stay in place when an option is missing, so a caller has to look at the two flags
    // before using a name.
    inputfilename = "---";
    databasefilename = "---";
    operatingsystem = ssm::operatingsystemc;
    inputfilenamegivenl = false;
    databasefilenamegivenl = false;
    // The settings are shared by the whole run and start from their defaults on each call. The
    // debug settings must be reset before the calls below, because give_commands and check_option
    // read them.
    ssm::numberofthreads = 1;
    ssm::debuglevel = 0;
    ssm::debuglevell = false;
    ssm::setdebuglevelviacommandlinel = false;
    ssm::setthreadsviacommandlinel = false;
    ssm::setoutputdirviacommandlinel = false;

    std::string commandline;
    int status = 0;
    give_complete_command_line(commandline, status);

    out::line("");
    out::line(rule);
    out::line(" Command line information");
    out::line(rule);
    out::write("(A,A)", {" command line        = ", trim(commandline)});

    std::vector<std::string> commandsv;
    give_commands(commandsv, status);
    const int n = static_cast<int>(commandsv.size()) - 1;
    out::write("(A,3x,A,A)", {" command name    ", " = ", trim(commandsv[0])});
    for (int i = 1; i <= n; ++i)
        out::write("(A,I3,A,A)",
                   {" command argument", i, " = ", trim(commandsv[static_cast<std::size_t>(i)])});
    out::write("(A,I3)", {" number of command arguments = ", n});
    // Runs before any option is evaluated, so a request for help is answered even when another
    // option has a bad value.
    check_arguments(commandsv);

    // The options are checked in this fixed order, whatever their order on
    // the command line; the debug level comes first so that level 99
    // already applies to the checks of the others.
    if (const auto v = check_option(commandsv, "-debuglevel", true); v.given) {
        // The test for a missing integer has to come first, as the comparison reads the integer.
        if (!v.integer || *v.integer < 0) {
            out::print({"'debuglevel' must be zero (default) or a positive integer."});
            value_line(" debuglevel = ", v, "-debuglevel");
            stop();
        }
        ssm::debuglevel = *v.integer;
        ssm::debuglevell = ssm::debuglevel > 0;
        ssm::setdebuglevelviacommandlinel = true;
        out::write("(A,I5,1x,A)",
                   {" Using debug-level = ", ssm::debuglevel, trim(debuginfoc(ssm::debuglevel))});
    }
    if (const auto v = check_option(commandsv, "-threads", true); v.given) {
        if (!v.integer || *v.integer < 1) {
            out::print({"Number of parallel threads must be a positive integer larger than zero."});
            value_line("number-of-parallel-threads = ", v, "-threads");
            stop();
        }
        ssm::numberofthreads = *v.integer;
        ssm::setthreadsviacommandlinel = true;
        out::write("(A,I5,A,A,A)",
                   {" Using ", ssm::numberofthreads, " parallel ",
                    ssm::numberofthreads == 1 ? "thread" : "threads", " (useful for multi-core CPUs)."});
    }
    // The results are not needed: check_option does not return when one of these is present. They
    // come after the two numeric options, so a bad thread number stops the run first.
    check_option(commandsv, "-version", false);
    check_option(commandsv, "-v", false);
    if (const auto v = check_option(commandsv, "-outputdirectory", true); v.given) {
        if (nodirectoryspecifiedl(v.value)) {
            ssm::outputdirc.clear();
        } else {
            std::string dir = v.value;
            // On Windows a quoted folder ending in a backslash, "C:\out\", reaches the program as
            // C:\out" because the backslash escapes the closing quote. Turning the quote into a
            // backslash restores the path.
            for (auto& c : dir)
                if (c == '"') c = '\\';
            ssm::outputdirc = dir;
        }
        ssm::setoutputdirviacommandlinel = true;
        out::write("(A,A,A)", {" Using the output directory: '", trim(ssm::outputdirc), "'"});
    }
    if (const auto v = check_option(commandsv, "-inputfile", true); v.given) {
        inputfilename = v.value;
        inputfilenamegivenl = true;
        out::write("(A,A,A)", {" Reading in input file:      '", inputfilename, "'"});
    }
    if (const auto v = check_option(commandsv, "-database", true); v.given) {
        databasefilename = v.value;
        databasefilenamegivenl = true;
        out::write("(A,A,A)", {" Reading in database file:   '", databasefilename, "'"});
    }
    if (const auto v = check_option(commandsv, "-system", true); v.given) {
        // The name goes to the caller only; operatingsystemc, which supplied the default, is left
        // as it was.
        operatingsystem = v.value;
        out::write("(A,A,A)", {" Operating system:           '", operatingsystem, "'"});
    }

    // The first call ran while debuglevell was still false and printed nothing of its own. This
    // one repeats it with the final level, so the arguments are listed.
    if (ssm::debuglevel == 99) give_commands(commandsv, status);
    out::line(rule);
}

void reset() {
    // Only the argument list goes back to its initial state here; echo_command_line resets the
    // settings itself.
    process_arguments() = {"semquill3"};
}

// Constructed during static initialisation, which hands reset to run_state; nothing in this
// namespace calls it directly.
const run_state::registrar registered{reset};

} // namespace sq3::command_line_module
