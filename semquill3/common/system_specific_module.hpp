// Run-wide system settings: output directory, debug level, thread counts,
// the operating-system word and the path and command conventions in force.
// The command line sets them first, the input file's global settings second
// (unless the command line already did); afterwards they are only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The GNU dialects predefine `linux`; the record below carries that name.
#ifdef linux
#undef linux
#endif

namespace sq3::system_specific_module {

// One set of operating-system conventions.
struct systemspecific {
    char dirseparatorc = ' ';  // path separator
    std::string listcommandc;  // command that lists a directory
    std::string mkdircommandc; // command that makes a directory
    std::string pwdcommandc;   // command that prints the working directory
    std::string homevariablec; // environment variable of the user's home directory
};

// The two records as the environment report fills them.
systemspecific windows_conventions();
systemspecific linux_conventions();

// The operating-system word of the system this program was built for.
inline constexpr const char* native_operatingsystem = "linux";

// Output directory; blank means the working directory.
extern std::string outputdirc;
extern int debuglevel;
extern bool debuglevell; // the command line gave a debug level above 0
extern int numberofthreads;
extern std::int64_t openmp_stacksize; // bytes
extern bool setthreadsviacommandlinel;
extern bool setoutputdirviacommandlinel;
extern bool setdebuglevelviacommandlinel;
extern std::string operatingsystemc;
extern bool operatingsystem64bitl;
extern systemspecific windows;
extern systemspecific linux;
extern systemspecific currentsystem;
// The block of build facts printed by the start and closing banners
// (entries 1 to 10 at indices 0 to 9); empty outside the run.
extern std::vector<std::string> sq3_buildinfo_cv;

// Puts every value back to its start value (used between runs in tests).
void reset();

} // namespace sq3::system_specific_module
