/*
 * Holds the imported column data as namespace variables, one flag and one array per quantity. The
 * Fermi-level functions find the electron or hole pair through one lookup by carrier name, so they
 * share its error stop. reset clears the whole store and is handed to run_state.
 */
#include "output/mod_import_data.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::mod_import_data {

std::string source_directoryc;
bool import_staticepsilon_datal = false;
bool import_strain_datal = false;
bool import_potential_datal = false;
bool import_fermi_el_datal = false;
bool import_fermi_hl_datal = false;
bool import_generation_datal = false;
array2<double> staticepsilon_datam;
array2<double> strain_datam;
array2<double> potential_datam;
array2<double> fermi_el_datam;
array2<double> fermi_hl_datam;
array2<double> generation_datam;

namespace {

// References, so deallocating through this pair frees the module's own array and not a copy.
struct carrier_data {
    bool& imported;
    array2<double>& data;
};

// No return follows stop(), so this relies on that call not coming back.
carrier_data carrier(std::string_view chargec) {
    if (chargec == "el") return {import_fermi_el_datal, fermi_el_datam};
    if (chargec == "hl") return {import_fermi_hl_datal, fermi_hl_datam};
    out::print({"Error mod_import_data: chargeC ill-defined. chargeC = ", chargec});
    stop();
}

} // namespace

bool fermi_level_imported(std::string_view chargec) {
    return carrier(chargec).imported;
}

// The result views the stored array without copying it, so it must not be used after
// release_fermi_level or reset.
std::span<const double> imported_fermi_level(std::string_view chargec) {
    const array2<double>& d = carrier(chargec).data;
    if (!d.allocated() || d.extent(2) < 1) return {};
    // Column 1 comes first in the column-major array.
    return d.flat().first(static_cast<std::size_t>(d.extent(1)));
}

void release_fermi_level(std::string_view chargec) {
    carrier(chargec).data.deallocate();
}

void reset() {
    source_directoryc.clear();
    import_staticepsilon_datal = import_strain_datal = import_potential_datal = false;
    import_fermi_el_datal = import_fermi_hl_datal = import_generation_datal = false;
    for (array2<double>* a : {&staticepsilon_datam, &strain_datam, &potential_datam, &fermi_el_datam,
                              &fermi_hl_datam, &generation_datam})
        a->deallocate();
}

// Defined below the variables, so within this file they are constructed before reset is
// registered.
const run_state::registrar registered{reset};

} // namespace sq3::mod_import_data
