/*
 * Stores one solved quasi-Fermi level in the electron or hole array at a given address, so levels
 * must not be empty and that array must already cover adr.
 */
#include "current_block/mod_setnewfermilevel.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "store_data/fermi_level.hpp"

namespace sq3::mod_setnewfermilevel {

void setnewfermilevel(std::span<const double> levels, std::string_view chargec, int adr) {
    if (chargec == "el") {
        fermi_level::fermi_nv(adr) = levels[0];
    } else if (chargec == "hl") {
        fermi_level::fermi_pv(adr) = levels[0];
    } else {
        out::print({"Error SetNewFermiLevel: chargeC ill-defined."});
        stop();
    }
}

} // namespace sq3::mod_setnewfermilevel
