/*
 * Gives every replaceable service entry its storage and binds it to the real solver. The entries
 * are global std::function objects, so a caller reaches whatever is bound at the moment of the
 * call, and a rebinding counts for all later calls. One local function makes all the bindings; it
 * runs during static initialisation and is also handed to run_state, so both ways lead to the same
 * set. Some bindings are lambdas, a few of which adapt or supply arguments; the others name the
 * service directly.
 */
#include "main/driver_calls.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/calc_cbr_states.hpp"
#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "bio/electrolyte_services.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_services.hpp"
#include "common/run_state.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "current_poisson/current_poisson.hpp"
#include "densities/add_interface_states.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "main/setup_services.hpp"
#include "poisson_block/mod_poisson_block.hpp"
#include "profiles/mod_output.hpp"

namespace sq3::main_program::driver_calls {

// Defined here without a target: an entry called before reset() has bound it throws
// std::bad_function_call.
std::function<void()> poisson_block;
std::function<void(std::optional<int>)> output;
std::function<void(std::span<double>)> calculate_eigenstates;
std::function<void(int)> current_poisson;
std::function<void(int, double)> applyfermitoregioncluster;
std::function<void(int, std::string_view, double, std::string_view)> applyfermitoquantumcluster;
std::function<void(std::span<double>, std::string_view)> dft_linear_poisson3d;
std::function<void(std::span<double>, double, double, double, double, double)> calc_cbr_phi_bias;
std::function<void()> allocate_cbr;
std::function<void(std::span<const double>, int)> calc_cbr_states;
std::function<void(int)> cbr_routine;
std::function<void(int)> cbr_routine_qv;
std::function<void()> deallocate_cbr;
std::function<std::string(int)> electrolytedirectoryc;
std::function<bool(int)> includebuffer;
std::function<bool(int)> pka_spatialdependence;
std::function<int()> number_of_all_ions;
std::function<std::string(int)> name_of_ion;
std::function<void(double, std::optional<int>)> outputionicstrength;
std::function<void(double, std::optional<int>)> outputdebyescreeninglength;
std::function<void(bool)> calcgridpointdepionicstrength;
// The last parameter is a non-const reference that the std::function passes on, so a bound service
// writes to the caller's own flag.
std::function<void(int, const array1<double>&, const array1<double>&, const array1<double>&,
                   const array2<double>&, const array2<double>&, bool&)>
    checkconvergence_pka;
std::function<void(std::span<const double>, bool, array2<double>&)> interfacedensity;
std::function<double(double)> poissonboltzmannpotential;

namespace {

namespace es = mod_electrolyte_services;

void reset() {
    poisson_block = [] { mod_poisson_block::poisson_block(); };
    output = [](std::optional<int> step) { mod_output::output(step); };
    calculate_eigenstates = [](std::span<double> phi) {
        mod_calculate_eigenstates::calculate_eigenstates(phi);
    };
    current_poisson = [](int step) { mod_current_poisson::current_poisson(step); };
    applyfermitoregioncluster = [](int c, double v) { modify_fermi_level::applyfermitoregioncluster(c, v); };
    applyfermitoquantumcluster = modify_fermi_level::applyfermitoquantumcluster;
    // The flow scheme asks for the potential of the background charges alone:
    // no applied field.
    dft_linear_poisson3d = [](std::span<double> phi, std::string_view mode) {
        mod_dft_linear_poisson3d::dft_linear_poisson3d(phi, mode, {},
                                                       mod_dft_linear_poisson3d::vec3{0.0, 0.0, 0.0});
    };
    // The qualification is needed: inside driver_calls the bare name finds the entry itself, and
    // the line would assign the entry to itself. The same holds for cbr_routine and cbr_routine_qv
    // below.
    calc_cbr_phi_bias = main_program::calc_cbr_phi_bias;
    allocate_cbr = allocate_cbr_mod::allocate_cbr;
    calc_cbr_states = [](std::span<const double> potential, int step) {
        calc_cbr_states_mod::calc_cbr_states(potential, step);
    };
    cbr_routine = main_program::cbr_routine;
    cbr_routine_qv = main_program::cbr_routine_qv;
    deallocate_cbr = allocate_cbr_mod::deallocate_cbr;
    electrolytedirectoryc = mod_electrolyteinquiryfuncs::electrolytedirectoryc;
    includebuffer = mod_electrolyteinquiryfuncs::includebuffer;
    pka_spatialdependence = mod_electrolyteinquiryfuncs::pka_spatialdependence;
    number_of_all_ions = mod_ion_inquiry_funcs::number_of_all_ions;
    name_of_ion = mod_ion_inquiry_funcs::name_of_ion;
    outputionicstrength = es::outputionicstrength;
    outputdebyescreeninglength = es::outputdebyescreeninglength;
    calcgridpointdepionicstrength = es::calcgridpointdepionicstrength;
    checkconvergence_pka = es::checkconvergence_pka;
    // The entry takes a bool but the service an integer, so true is passed as 1 and false as 0;
    // sigma goes through by reference.
    interfacedensity = [](std::span<const double> phi, bool derivative, array2<double>& sigma) {
        mod_interfacedensity::interfacedensity(phi, derivative ? 1 : 0, sigma);
    };
    poissonboltzmannpotential = mod_interfacedensity::poissonboltzmannpotential;
}
// Passes reset to run_state by address, since the function has internal linkage and no other file
// can name it.
const run_state::registrar registered{reset};
// The real services from program start; the entries above are defined before
// this line, so they exist when it runs.
const bool initialised = (reset(), true);

} // namespace

} // namespace sq3::main_program::driver_calls
