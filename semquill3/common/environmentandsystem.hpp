// The environment report of the start-up: selects the operating-system
// conventions in force and prints word size, home directory, working
// directory and the environment variables that describe the machine.
#pragma once

#include <string_view>

namespace sq3::environmentandsystem {

// operatingsystemc: "windows" selects the Windows conventions; "linux",
// "mac" and "unix" the Linux ones; any other word stops the run.
void getenvironmentinformation(std::string_view operatingsystemc);

} // namespace sq3::environmentandsystem
