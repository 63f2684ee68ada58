#include "bio/ion_inquiry_funcs.hpp"

#include "common/stop.hpp"

namespace sq3::mod_electrolyteinquiryfuncs {

void setelectrolytephiinfinity(int, const std::array<double, 2>&) {
    not_available("setelectrolytephiinfinity");
}

std::array<double, 2> electrolytephiinfinity(int) {
    not_available("electrolytephiinfinity");
}

} // namespace sq3::mod_electrolyteinquiryfuncs
