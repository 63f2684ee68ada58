#include "output/read_import_data.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_import_data {

bool import_staticepsilon_datal = false;
std::vector<double> staticepsilon_datam;
bool import_strain_datal = false;
std::vector<double> strain_datam;

void reset() {
    import_staticepsilon_datal = false;
    staticepsilon_datam.clear();
    import_strain_datal = false;
    strain_datam.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_import_data

namespace sq3::read_import_data {

void import_data() {
    not_available("import_data");
}

} // namespace sq3::read_import_data
