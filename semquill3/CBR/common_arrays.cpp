/*
 * Holds the shared arrays of the rectangular device and of its leads, sizes them, and averages
 * material values from cells onto nodes and links. The allocation routines take their sizes from
 * the CBR control data and the device constants, which must be set before. The look-ups read the
 * cell arrays, so these have to be allocated and filled first. Each group of variables has its own
 * reset, registered with the run state, which returns it to the empty state that a new allocation
 * expects.
 */
#include "CBR/common_arrays.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/grid_conversion.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cstdlib>
#include <string>

namespace sq3::common_arrays {

array3<double> bound_states;
array2<double> bound_state_energiesm;
array1<int> num_bound_statesv;
array1<double> deriv_dens;
array1<double> dopant_densityv;
cell_array<int> material_grid_xy;
cell_array<double> cb_grid_xy;
cell_array<double> inv_meff_grid_xy;
cell_array<double> eps_grid_xy;
cell_array<double> dopand_grid_xym;
array1<double> band_edge, eps;
array2<double> inv_effective_mass;
int num_resonances = 0;
array1<double> resonance_energiesv;

// Assigning an empty array drops the storage as well as the values, so allocated() is false again
// and the next allocation is accepted.
void reset() {
    bound_states = {};
    bound_state_energiesm = {};
    num_bound_statesv = {};
    deriv_dens = {};
    dopant_densityv = {};
    material_grid_xy = {};
    cb_grid_xy = {};
    inv_meff_grid_xy = {};
    eps_grid_xy = {};
    dopand_grid_xym = {};
    band_edge = {};
    eps = {};
    inv_effective_mass = {};
    num_resonances = 0;
    resonance_energiesv = {};
}

namespace {

// An object at namespace scope, so reset is registered during program start without a call from
// elsewhere.
const run_state::registrar registered{reset};

constexpr std::string_view routine = "AllocateCommonArrays";

// Counterpart of cbr_mod::hold for cell arrays. A held array is reported before anything is
// allocated, so its contents are not silently replaced.
template <class T>
void hold_cells(cell_array<T>& a, int components, int n_x, int n_y, std::string_view name) {
    if (a.allocated()) cbr_mod::held_already(routine, name);
    // Picks between the two overloads: 3 components on 50 x 20 nodes give 3 x 51 x 21 values,
    // while 0 components give one value for each of the 51 x 21 cells.
    if (components > 0)
        a.allocate(components, n_x, n_y);
    else
        a.allocate(n_x, n_y);
}

} // namespace

void allocatecommonarrays() {
    namespace cc = control_cbr;
    namespace cm = cbr_mod;
    namespace dc = device_constants_cbr_example;
    // Read once here, so later changes to the control data do not resize what is held.
    const int ne = cc::num_energy_gridpoints, nl = cc::num_leads, g = cm::devicegridpoints;
    cm::hold(cm::energygridv, {ne}, routine, "EnergyGridV");
    cm::hold(cm::energygrid_de_v, {ne}, routine, "EnergyGrid_dE_V");
    cm::hold(cm::transmissionm, {3, nl, nl, ne}, routine, "transmissionM");
    // Room for 40 states per lead, the same bound as in the energies held next.
    cm::hold(bound_states, {nl, 40, g}, routine, "bound_states");
    cm::hold(bound_state_energiesm, {nl, 40}, routine, "bound_state_energiesM");
    cm::hold(num_bound_statesv, {nl}, routine, "num_bound_statesV");
    cm::hold(dc::pot, {g}, routine, "pot");
    cm::hold(potentials::pot_xc_exv, {g}, routine, "pot_xc_exV");
    cm::hold(potentials::pot_xc_cov, {g}, routine, "pot_xc_coV");
    cm::hold(deriv_dens, {g}, routine, "deriv_dens");
    cm::hold(dopant_densityv, {g}, routine, "dopant_densityV");
    // The potential sits on the nodes, so it takes n_x x n_y values, without the extra row and
    // column of the cell arrays below.
    cm::hold(dc::pot_xy, {dc::n_x, dc::n_y}, routine, "pot_xy");
    hold_cells(material_grid_xy, 0, dc::n_x, dc::n_y, "material_grid_xy");
    hold_cells(cb_grid_xy, 0, dc::n_x, dc::n_y, "cb_grid_xy");
    // Three inverse masses per cell, from which get_mass_ij picks one by valley and link
    // direction.
    hold_cells(inv_meff_grid_xy, 3, dc::n_x, dc::n_y, "inv_meff_grid_xy");
    hold_cells(eps_grid_xy, 0, dc::n_x, dc::n_y, "eps_grid_xy");
    hold_cells(dopand_grid_xym, 0, dc::n_x, dc::n_y, "dopand_grid_xyM");
}

} // namespace sq3::common_arrays

namespace sq3::leads {

array2<int> num_modes;
array2<int> contacts;
array2<double> couplingm;
int max_contact_size = 0;
array1<int> max_num_modes, dim_matv;

void reset() {
    num_modes = {};
    contacts = {};
    couplingm = {};
    max_contact_size = 0;
    max_num_modes = {};
    dim_matv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

void allocateleads() {
    namespace dc = device_constants_cbr_example;
    constexpr std::string_view routine = "AllocateLeads";
    // The leads and the device points must be known by now, as in allocatecommonarrays.
    const int nl = control_cbr::num_leads, g = cbr_mod::devicegridpoints;
    cbr_mod::hold(leads_cbr::low_contact_edge, {nl, 3}, routine, "low_contact_edge");
    cbr_mod::hold(num_modes, {nl, 3}, routine, "num_modes");
    cbr_mod::hold(leads_cbr::neumannboundaryconditionv, {g}, routine, "NeumannBoundaryConditionV");
    cbr_mod::hold(contacts, {dc::n_x, dc::n_y}, routine, "contacts");
}

} // namespace sq3::leads

namespace sq3::hamiltoncbr {

five_point::diagonals matrix;

// Clears the matrix in place, where the other resets assign empty arrays.
void reset() {
    matrix.clear();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::hamiltoncbr

namespace sq3::eigensolver_arpack_routines2d {

void matvec_sg_arpack2d(int n, std::span<const double> d, std::span<const double> x, int /*w*/,
                        std::span<double> y) {
    // The main diagonal comes in as an argument while the other terms are taken from the shared
    // matrix, which must be set up before the product is formed.
    hamiltoncbr::matrix.product(n, d, x, y);
}

} // namespace sq3::eigensolver_arpack_routines2d

namespace sq3::material_to_phys_grid {

namespace {

// The cells are pairs of x and y counted from 0, in the order in which cell_array takes them.
struct link {
    int x, y;     // node i
    bool along_x; // the link runs along x
    std::array<std::array<int, 2>, 2> cells;
};

// The two cells beside the link from node i to node j; nodes that are not
// neighbours (j = i among them) stop the run with the caller's message.
link cells_of(int i, int j, const std::string& not_neighbours) {
    const int n_x = device_constants_cbr_example::n_x;
    int xi = 0, yi = 0, xj = 0, yj = 0;
    grid_conversion::i_to_xy(i, n_x, xi, yi);
    grid_conversion::i_to_xy(j, n_x, xj, yj);
    // Neighbours differ by one step along one axis. The same node gives 0 and a diagonal pair 2.
    // With n_x = 10, nodes 10 and 11 are (10, 1) and (1, 2), give 10 and stop, although their
    // numbers are adjacent.
    if (std::abs(xi - xj) + std::abs(yi - yj) != 1) stop(not_neighbours);
    // From node (4, 3) to (5, 3) the link runs between the cells (4, 2) below and (4, 3) above.
    if (xj == xi + 1) return {xi, yi, true, {{{xi, yi - 1}, {xi, yi}}}};
    // The same link walked backwards, from (5, 3) to (4, 3), gives the same two cells, so swapping
    // i and j leaves the means unchanged.
    if (xj == xi - 1) return {xi, yi, true, {{{xi - 1, yi - 1}, {xi - 1, yi}}}};
    // From node (4, 3) to (4, 4) the cells are (3, 3) on the left and (4, 3) on the right.
    if (yj == yi + 1) return {xi, yi, false, {{{xi - 1, yi}, {xi, yi}}}};
    // What remains is the step down in y, as the distance test has ruled out everything else.
    return {xi, yi, false, {{{xi - 1, yi - 1}, {xi, yi - 1}}}};
}

} // namespace

double get_eps_ij(int i, int j) {
    const auto l = cells_of(i, j, "ERROR in routine get_parameters_ij: i and j are not neighboring points");
    const auto& e = common_arrays::eps_grid_xy;
    return (e(l.cells[0][0], l.cells[0][1]) + e(l.cells[1][0], l.cells[1][1])) / 2;
}

// Node (4, 3) takes the cells (3, 2), (4, 2), (3, 3) and (4, 3). Nodes on the rim reach cells with
// index 0, n_x or n_y, so the outer ring of cells needs values too.
double get_band_edge(int i) {
    int x = 0, y = 0;
    grid_conversion::i_to_xy(i, device_constants_cbr_example::n_x, x, y);
    const auto& c = common_arrays::cb_grid_xy;
    return (c(x - 1, y - 1) + c(x, y - 1) + c(x - 1, y) + c(x, y)) / 4;
}

double get_mass_ij(int v, int i, int j) {
    // Must come before the table below is read, because v - 1 is its row.
    if (v < 1 || v > 3) {
        out::print({"ERROR in routine get_mass_ij: valley_index has to be between 1 and ", 3});
        stop();
    }
    const auto l = cells_of(i, j, "ERROR in routine get_mass_ij: i and j are not neighboring points");
    // Mass component by valley (row) on links along x and along y.
    static constexpr int component[3][2] = {{2, 1}, {3, 2}, {2, 3}};
    // Valley 1 takes component 2 along x and 1 along y, valley 2 takes 3 and 2, valley 3 takes 2
    // and 3.
    const int c = component[v - 1][l.along_x ? 0 : 1];
    const auto& m = common_arrays::inv_meff_grid_xy;
    // The mean is taken over the inverse masses themselves: 4 and 6 give 5.
    return (m(c, l.cells[0][0], l.cells[0][1]) + m(c, l.cells[1][0], l.cells[1][1])) / 2;
}

} // namespace sq3::material_to_phys_grid
