#include "common/system_specific_module.hpp"

#include "common/run_state.hpp"

namespace sq3::system_specific_module {

systemspecific windows_conventions() {
    return {'\\', "dir", "mkdir", "echo %CD%", "HOMEPATH"};
}
systemspecific linux_conventions() {
    return {'/', "ls", "mkdir", "pwd", "HOME"};
}

// The records hold their conventions from the start and the current one is
// the native record, so that file services work before the environment
// report has selected the conventions of the "-system" option.
std::string outputdirc = "output/";
int debuglevel = 0;
bool debuglevell = false;
int numberofthreads = 1;
std::int64_t openmp_stacksize = 0;
bool setthreadsviacommandlinel = false;
bool setoutputdirviacommandlinel = false;
bool setdebuglevelviacommandlinel = false;
std::string operatingsystemc = native_operatingsystem;
bool operatingsystem64bitl = false;
systemspecific windows = windows_conventions();
systemspecific linux = linux_conventions();
systemspecific currentsystem = linux_conventions();
std::vector<std::string> sq3_buildinfo_cv;

void reset() {
    outputdirc = "output/";
    debuglevel = 0;
    debuglevell = false;
    numberofthreads = 1;
    openmp_stacksize = 0;
    setthreadsviacommandlinel = false;
    setoutputdirviacommandlinel = false;
    setdebuglevelviacommandlinel = false;
    operatingsystemc = native_operatingsystem;
    operatingsystem64bitl = false;
    windows = windows_conventions();
    linux = linux_conventions();
    currentsystem = linux_conventions();
    sq3_buildinfo_cv.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::system_specific_module
