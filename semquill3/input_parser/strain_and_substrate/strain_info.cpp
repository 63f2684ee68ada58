/*
 * Defines the strain settings of the run and registers reset() with run_state; the starting values
 * and those in reset() must be kept equal.
 */
#include "input_parser/strain_and_substrate/strain_info.hpp"

#include "common/run_state.hpp"

namespace sq3::strain_info {

bool strain_calcl = false;
int buffer_matnumber = 1;
std::string bnd_strain_cond_xc = "neu", bnd_strain_cond_yc = "neu", bnd_strain_cond_zc = "neu";

void reset() {
    strain_calcl = false;
    buffer_matnumber = 1;
    bnd_strain_cond_xc = bnd_strain_cond_yc = bnd_strain_cond_zc = "neu";
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::strain_info
