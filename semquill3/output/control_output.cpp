#include "output/control_output.hpp"

namespace sq3::control_output {

std::string debugdirectoryc;

} // namespace sq3::control_output
