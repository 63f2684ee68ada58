// Flow-schemes 20 and 21: the eigenstates of the device in a homogeneous
// electric field. 20 solves the Poisson equation first and shifts the band
// edges with the field; 21 takes the present potential as given. Both set
// the quasi-Fermi levels to follow the field.
#include "main/driver_modes.hpp"

#include "CBR/cbr_data.hpp"
#include "MonteCarlo/montecarlo.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/flow_control.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "main/driver_calls.hpp"
#include "main/setup_services.hpp"
#include "output/mod_import_data.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/main_spin.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace sq3::main_program {

namespace {

namespace ce = control_electricfield;
namespace g = gitter;
namespace pd = physical_data;
namespace calls = driver_calls;

// The potential and band edges without the field, taken at the first step
// of an outer step: every later step adds its own field to them, so the
// shift never accumulates over a sweep.
array1<double> field_free_phiv;
array2<double> field_free_e_cm, field_free_e_vm;

void reset() {
    release_field_free_copies();
}
const run_state::registrar registered{reset};

void say(const char* text) {
    out::print({text});
}

// The length of the device between its contacts (1D): from the first to the
// last address that belongs to no Poisson cluster.
double device_length() {
    mod_define_poisson_clusters::define_poisson_clusters(false);
    auto free = [](int a) { return poisson_cluster_routines::get_cluster_from_adr(a).found == 0; };
    int first = 1, last = g::lengvecv;
    while (first <= g::lengvecv && !free(first))
        ++first;
    while (last >= 1 && !free(last))
        --last;
    if (first > last) {
        out::print({"Error main: ELECTRIC_FIELD_FromVoltageL: every grid point belongs to a contact,"});
        out::print({"            so the device between the contacts has no length."});
        stop();
    }
    const int i1 = structure_functions::getphysicalgridpointfrom_adr(first)[0];
    const int i2 = structure_functions::getphysicalgridpointfrom_adr(last)[0];
    return g::xgridv(i2) - g::xgridv(i1);
}

void strength_from_voltage(int scheme) {
    if (module_common_masks::domain_dimension != 1)
        stop("Error main: ELECTRIC_FIELD_FromVoltageL only possible for 1D.");
    const double length = device_length();
    out::write("(A,EN16.6,A)", {" main: relevant device length = ", length / mod_input_scaling::l0, " [nm]"});
    const double voltage = first_swept_voltage(scheme);
    ce::electric_field_strength = voltage / length;
    out::print({"actual voltage of sweep-number = 1:", voltage, " [V]"});
    say("Warning GetElectricFieldFromVoltage: This routine only works if");
    say(" 'applied-voltage  = 0d0' at one  contact and");
    say(" 'applied-voltage /= 0d0' at the other contact.");
}

// The axis along which the field points: the only axis in 1D, else the one
// with a direction component of magnitude 1. A direction with more than one
// non-zero component, or none in 2D and 3D, ends the run.
int field_axis() {
    const auto& d = ce::electric_field_directionv;
    // In 64 bits: the reader checks the direction only of a field that is on.
    const long long units = std::llabs(static_cast<long long>(d[0])) +
                            std::llabs(static_cast<long long>(d[1])) +
                            std::llabs(static_cast<long long>(d[2]));
    const int dim = module_common_masks::domain_dimension;
    if (units > 1 || (units == 0 && dim > 1)) {
        say("Error main: Electric field direction must be either '1 0 0', '0 1 0' or '0 0 1'.");
        out::print({"electric-field-direction = ", d[0], d[1], d[2]});
        out::print({"Keyword:  ", "$electric-field"});
        out::print({"Specifier: ", "electric-field-direction"});
        if (units == 0) say("(Without '$electric-field' or with 'electric-field-on = no' it is '0 0 0'.)");
        stop();
    }
    if (dim == 1) return 1;
    for (int axis = 1; axis <= 3; ++axis)
        if (std::llabs(static_cast<long long>(d[static_cast<std::size_t>(axis - 1)])) == 1) return axis;
    return 1;
}

// Node positions along an axis, measured from the middle of the domain.
std::vector<double> centred_positions(const array1<double>& h, int nodes, double length) {
    std::vector<double> x(static_cast<std::size_t>(nodes));
    double sum = 0.0;
    for (int i = 1; i <= nodes; ++i) {
        x[static_cast<std::size_t>(i - 1)] = sum - length / 2.0;
        if (i < nodes) sum += h(i);
    }
    return x;
}

// Number of addresses of the node beyond its first.
int further_addresses(int i, int j, int k) {
    const int mp = g::pointinfom(i, j, k);
    if (mp == 0) return 0;
    const int dim = module_common_masks::domain_dimension;
    if (dim == 1) return 1;
    switch (g::punktartcv(mp)) {
    case '-':
    case '/':
    case '|':
        return 1;
    case 'a':
        return dim == 2 ? 3 : 7;
    default:
        return 0;
    }
}

} // namespace

void release_field_free_copies() {
    field_free_phiv.deallocate();
    field_free_e_cm.deallocate();
    field_free_e_vm.deallocate();
}

void potential_with_field(int scheme, int& sweep_step) {
    const bool solve = scheme == 20;
    if (solve)
        say("main: The electrostatic potential is calculated as specified in input file.");
    else
        say("main: The electrostatic potential is assumed to be constant.");
    say("      Then an electric field is added to it.");
    if (!solve) say("      If an electric field is applied, the potential has linear slope.");
    say("      Finally the eigenstates are calculated.");

    const auto n = static_cast<std::size_t>(g::lengvecv);
    std::vector<double> fermi_el(n), fermi_hl(n);
    const bool first = !field_free_phiv.allocated();
    if (solve) {
        // The Poisson step sees the band edges of the set-up, not those that
        // carry the field of the previous step.
        if (!first) {
            pd::e_cm = field_free_e_cm;
            pd::e_vm = field_free_e_vm;
        }
        say("main: But first we are calling the Poisson block.");
    }
    poisson_control::classl = false;
    if (solve) calls::poisson_block();
    if (first) {
        field_free_e_cm = pd::e_cm;
        field_free_e_vm = pd::e_vm;
    }
    // Flow-scheme 20 has a new field-free solution at every step; with an
    // electric-field sweep every step keeps the reference of the first.
    if (first || (solve && !ce::electricfieldsweepl)) field_free_phiv = potentials::phiv;

    if (ce::electric_field_fromvoltagel) strength_from_voltage(scheme);
    const double strength = ce::electric_field_strength;
    const auto& d = ce::electric_field_directionv;
    say(" main: Adding electric field to calculated electrostatic potential.");
    out::write("(A,EN16.6,A)", {" main: Electric field             = ", strength * 1e-5, " [kV/cm]"});
    out::write("(A,I2,I2,I2)", {" main: Electric field orientation = ", d[0], d[1], d[2]});
    const int axis = field_axis();

    const std::array<const array1<double>*, 3> spacing{&g::h_1v, &g::h_2v, &g::h_3v};
    const std::array<int, 3> nodes{g::n_1, g::n_2, g::n_3};
    const auto ax = static_cast<std::size_t>(axis - 1);
    const std::vector<double> x = centred_positions(*spacing[ax], nodes[ax], g::simulationlengthv[ax]);
    const double charge = std::abs(mod_physical_constants::electron_charge);
    const int ncb = pd::e_cm.extent(1), nvb = pd::e_vm.extent(1);
    for (int i = 1; i <= g::n_1; ++i)
        for (int j = 1; j <= g::n_2; ++j)
            for (int k = 1; k <= g::n_3; ++k) {
                const std::array<int, 3> ijk{i, j, k};
                const double xa = x[static_cast<std::size_t>(ijk[ax] - 1)];
                const double u = xa * strength * charge;
                // Every address of an interface node gets the field of the
                // node added to its own field-free values, so the band
                // offset between the materials that meet there stays.
                const int a0 = g::addressm(i, j, k);
                for (int a = a0; a <= a0 + further_addresses(i, j, k); ++a) {
                    potentials::phiv(a) = xa * strength + field_free_phiv(a);
                    if (solve) {
                        for (int b = 1; b <= ncb; ++b)
                            pd::e_cm(b, a) = field_free_e_cm(b, a) - u;
                        for (int b = 1; b <= nvb; ++b)
                            pd::e_vm(b, a) = field_free_e_vm(b, a) - u;
                    }
                    fermi_el[static_cast<std::size_t>(a - 1)] = -u;
                    fermi_hl[static_cast<std::size_t>(a - 1)] = -u;
                }
            }
    // An imported quasi-Fermi level is left as it was installed; otherwise
    // both levels follow the field. Every copy of a node holds the same
    // level, so the whole vectors give each quantum point the level that the
    // address form gives it.
    if (!mod_import_data::import_fermi_el_datal) modify_fermi_level::setnewfermilevel(fermi_el, "el");
    if (!mod_import_data::import_fermi_hl_datal) modify_fermi_level::setnewfermilevel(fermi_hl, "hl");
    if (solve) calls::poisson_block();

    say("main: Calculate eigenstates.");
    // With CBR the state preparation solves the eigenstates itself, after the
    // CBR arrays and the contact map exist: the finite-difference set-up of
    // the main region takes its boundary conditions from the contact map, so
    // the states cannot come first. Restored CBR states are not solved there,
    // so then the eigenstates follow the restore, which brings the map.
    const bool cbr = control_cbr::calculatecbr_l;
    if (cbr) {
        say("main: Calculate CBR");
        calls::allocate_cbr();
        calls::calc_cbr_states(potentials::phiv.flat(), sweep_step);
    }
    const bool solved_by_cbr = cbr && !control_cbr::read_in_cbr_statesl;
    if (!flow_control::raw_kp_eigenstates_inl && !solved_by_cbr)
        calls::calculate_eigenstates(potentials::phiv.flat());
    else if (!solved_by_cbr)
        mod_calculate_eigenstates::calculate_single_band_states(potentials::phiv.flat());
    mod_montecarlo::montecarlo();
    if (global_variables_spin::negf_spintronicsl) green_2d::green_2d_spin();
    if (cbr) calls::cbr_routine(sweep_step);
}

} // namespace sq3::main_program
