#include "CBR/cbr_data.hpp"

#include "common/run_state.hpp"

namespace sq3::control_cbr {

bool calculatecbr_l = false, returncbrdensityl = false;
int main_qr_num = 0;
std::string cbr_chargec = "el";
int num_leads = 0, num_energy_gridpoints = 0;

void reset() {
    calculatecbr_l = false;
    returncbrdensityl = false;
    main_qr_num = 0;
    cbr_chargec = "el";
    num_leads = 0;
    num_energy_gridpoints = 0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::control_cbr

namespace sq3::cbr_mod {

std::vector<cbr_lead> cbr_leadv;
bool quasifermilevell = false;
double quasifermilevel = 0.0;
array2<double> cbr_densityv;
std::vector<double> ballisticcurrentv;
int total_num_sg = 0;

void reset() {
    cbr_leadv.clear();
    quasifermilevell = false;
    quasifermilevel = 0.0;
    cbr_densityv = {};
    ballisticcurrentv.clear();
    total_num_sg = 0;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::cbr_mod
