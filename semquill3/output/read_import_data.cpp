/*
 * Holds the arrays of imported data, each with a flag, and puts them back to their initial state.
 * reset lowers the flags and empties the arrays, while import_data lowers the flags alone and then
 * ends the run if a solar or black-body spectrum was requested.
 */
#include "output/read_import_data.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "output/mod_solar.hpp"

namespace sq3::mod_import_data {

bool import_staticepsilon_datal = false;
std::vector<double> staticepsilon_datam;
bool import_strain_datal = false;
std::vector<double> strain_datam;
bool import_potential_datal = false;
std::vector<double> potential_datam;
bool import_generation_datal = false;
array2<double> generation_datam;
bool import_fermi_el_datal = false, import_fermi_hl_datal = false;
array2<double> fermi_el_datam, fermi_hl_datam;

void reset() {
    import_potential_datal = false;
    potential_datam.clear();
    import_staticepsilon_datal = false;
    staticepsilon_datam.clear();
    import_strain_datal = false;
    strain_datam.clear();
    import_generation_datal = false;
    generation_datam.deallocate();
    import_fermi_el_datal = import_fermi_hl_datal = false;
    fermi_el_datam.deallocate();
    fermi_hl_datam.deallocate();
}

// Constructed during static initialization, so reset is handed to run_state without a call from
// any other code.
const run_state::registrar registered{reset};

} // namespace sq3::mod_import_data

namespace sq3::read_import_data {

void import_data() {
    namespace d = mod_import_data;
    // The arrays keep their contents here, so a reader has to test the flag before it uses an
    // array.
    d::import_staticepsilon_datal = false;
    d::import_strain_datal = false;
    d::import_potential_datal = false;
    d::import_generation_datal = false;
    d::import_fermi_el_datal = false;
    d::import_fermi_hl_datal = false;
    namespace s = mod_solar;
    // One of the six requests is enough to end the run.
    if (s::importsolarspectruml || s::importabsorptionspectruml || s::importreflectivityspectruml ||
        s::importtransmissionspectruml || s::calculatesolarcelll || s::calculateblackbodyspectruml)
        not_available("import_data");
}

} // namespace sq3::read_import_data
