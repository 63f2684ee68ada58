/*
 * Sets up the shared state of system_specific_module (both convention records, the one in force
 * and the word-size flag) from the given system word, then prints the report from it and from the
 * process environment. The conventions in force decide which variable names the home directory and
 * which separator splits its value. An unknown system word, or a home value without that
 * separator, stops the run.
 */
#include "common/environmentandsystem.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace sq3::environmentandsystem {

namespace ssm = sq3::system_specific_module;
using fortran_text::trim;

namespace {

const std::string rule = " " + std::string(78, '-');

// An unset variable gives nullopt and one set to nothing gives an empty text, so callers can tell
// them apart; the copy into a std::string supplies the terminating null that getenv needs.
std::optional<std::string> environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

// Unset and empty variables print alike, as ''.
void variable_line(std::string_view name) {
    const std::string value = environment_variable(name).value_or("");
    out::write("(A,A,A,A)", {" Environment variable '", trim(name), "' = ", trim(value)});
}

} // namespace

void getenvironmentinformation(std::string_view operatingsystemc) {
    // Both records are filled before the choice below, which assigns one of them to currentsystem.
    ssm::linux = ssm::linux_conventions();
    ssm::windows = ssm::windows_conventions();
    const std::string name(trim(operatingsystemc));
    if (name == "windows") {
        ssm::currentsystem = ssm::windows;
    } else if (name == "linux" || name == "mac" || name == "unix") {
        ssm::currentsystem = ssm::linux;
    } else {
        out::print({"Error GetEnvironmentInformation: OperatingSystemC ill-defined."});
        out::print({"OperatingSystemC = " + name});
        stop();
    }

    out::line("");
    out::line(rule);
    out::line(" Environment / System information");
    out::line(rule);

    // Only the Windows conventions tell a 32-bit system apart.
    ssm::operatingsystem64bitl =
        name == "windows" ? environment_variable("ProgramFiles(x86)").has_value() : true;
    out::print({ssm::operatingsystem64bitl ? "Your operating system is 64-bit."
                                           : "Your operating system is 32-bit."});

    const std::string home_name(trim(ssm::currentsystem.homevariablec));
    if (const auto home = environment_variable(home_name)) {
        variable_line(home_name);
        const std::string value(trim(*home));
        // Keeps the text up to and including the last separator: with "/", a value of "/home/user"
        // prints as "/home/".
        const auto last = value.rfind(ssm::currentsystem.dirseparatorc);
        if (last == std::string::npos) {
            out::print({"No directory."});
            stop();
        }
        out::print({"directory = " + value.substr(0, last + 1)});
        out::print({"Your working directory is:"});
        // The working directory is asked of the file system; no command
        // interpreter is started.
        std::error_code ec;
        // With the error code a failure does not throw; a blank line is printed instead.
        const auto cwd = std::filesystem::current_path(ec);
        out::line(ec ? std::string() : cwd.string());
    } else {
        // A missing home variable is only reported, and the run goes on.
        out::print({"Error GetEnvironmentInformation:"});
        out::print({"Environment variable '" + home_name + "' is not known."});
    }

    variable_line("OS");
    if (ssm::debuglevel > 0) {
        variable_line("OMP_NUM_THREADS");
        variable_line("OMP_STACKSIZE");
    }
    variable_line("NUMBER_OF_PROCESSORS");
    variable_line("MACHINE");
    variable_line("PROCESSOR_ARCHITECTURE");
    variable_line("PROCESSOR_IDENTIFIER");
    out::line(rule);
}

} // namespace sq3::environmentandsystem
