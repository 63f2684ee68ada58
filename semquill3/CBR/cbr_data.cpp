/*
 * Holds the shared state of the contact block reduction in two groups: the settings in control_cbr
 * and the working arrays and results in cbr_mod. Each group has a reset that puts its variables
 * back to their starting values and is handed to run_state through a registrar object. The three
 * functions at the end report a wrong allocation state and stop the run.
 */
#include "CBR/cbr_data.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

namespace sq3::control_cbr {

bool calculatecbr_l = false;
bool calculatecbr_dos_l = false;
bool selfconsistentcbr_l = false;
// The one switch that starts as true; reset has to set it back to true, not clear it with the
// others.
bool extractquasifermilevell = true;
bool read_in_cbr_statesl = false;
bool returncbrdensityl = false;
std::string cbr_directoryc;
int main_qr_num = 0;
int num_leads = 0;
array1<int> num_eigenvectors_used;
double e_min = 0.0, e_max = 0.0;
int num_energy_gridpoints = 0;
bool adaptiveenergygridl = false;
std::string adaptiveenergygridc;
std::string cbr_leadmodesc;
std::string cbr_chargec;
int num_sg_cbr = 0;
array1<int> num_deg_v;
// Size of the contact space, to which sigma, gamma, G0 and the identity matrix have to conform.
int dim_mat = 0;
double grid_factor = 1.2;
double eps_e = 0.0, weight_e = 0.0, weight_t = 0.0;
bool log_res_l = false;

// The starting values are written a second time here. A changed default, such as grid_factor =
// 1.2, must be changed in both places, and a new variable left out here would keep its old value
// through a reset.
void reset() {
    calculatecbr_l = false;
    calculatecbr_dos_l = false;
    selfconsistentcbr_l = false;
    extractquasifermilevell = true;
    read_in_cbr_statesl = false;
    returncbrdensityl = false;
    cbr_directoryc.clear();
    main_qr_num = 0;
    num_leads = 0;
    num_eigenvectors_used = {};
    e_min = e_max = 0.0;
    num_energy_gridpoints = 0;
    adaptiveenergygridl = false;
    adaptiveenergygridc.clear();
    cbr_leadmodesc.clear();
    cbr_chargec.clear();
    num_sg_cbr = 0;
    num_deg_v = {};
    dim_mat = 0;
    grid_factor = 1.2;
    eps_e = weight_e = weight_t = 0.0;
    log_res_l = false;
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::control_cbr

namespace sq3::cbr_mod {

std::vector<cbr_lead> cbr_leadv;
int devicegridpoints = 0;
int total_num_sg = 0;
array1<int> total_to_sgv, total_to_degv;
array1<int> grid_to_contact;
array2<double> cbr_densityv;
// First index the eigenvalue, second the CBR equation, so one column is the spectrum of one
// equation.
array2<double> main_eigenvaluesm;
// Indices are grid point, state and equation; the LDOS product relies on the states of one
// equation being contiguous.
array3<double> main_eigenvectorsm;
array4<double> transmissionm;
array1<double> ballisticcurrentv;
array1<double> energygridv, energygrid_de_v;
// Must be dim_mat x dim_mat before a contact matrix is inverted; the inversion copies it as its
// starting point.
array2<std::complex<double>> identitymatrixm;
std::vector<reduced_eigenvector> psih0_v;
array2<std::complex<double>> k_vectorm;
int maxval_num_modes = 0;
array3<std::complex<double>> main_eigenvectors_cm;
bool quasifermilevell = false;
double quasifermilevel = 0.0;

void reset() {
    cbr_leadv.clear();
    devicegridpoints = 0;
    total_num_sg = 0;
    total_to_sgv = {};
    total_to_degv = {};
    grid_to_contact = {};
    cbr_densityv = {};
    main_eigenvaluesm = {};
    main_eigenvectorsm = {};
    transmissionm = {};
    ballisticcurrentv = {};
    energygridv = {};
    energygrid_de_v = {};
    identitymatrixm = {};
    psih0_v.clear();
    k_vectorm = {};
    maxval_num_modes = 0;
    main_eigenvectors_cm = {};
    quasifermilevell = false;
    quasifermilevel = 0.0;
}

namespace {
// Separate from the object of the same name in control_cbr: each unnamed namespace registers its
// own reset.
const run_state::registrar registered{reset};
} // namespace

// For an array that should still be empty; not_held covers the opposite case. The text reads
// "Error routine: name is already allocated."
void held_already(std::string_view routine, std::string_view name) {
    out::print({"Error " + std::string(routine) + ": " + std::string(name) + " is already allocated."});
    stop();
}

void allocation_failed(std::string_view routine, std::string_view name) {
    out::print({"Error " + std::string(routine) + ": Allocation of " + std::string(name) + " failed."});
    stop();
}

void not_held(std::string_view routine, std::string_view name) {
    out::print({"Error " + std::string(routine) + ": " + std::string(name) + " is not allocated."});
    stop();
}

} // namespace sq3::cbr_mod
