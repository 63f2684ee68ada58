/*
 * Turns the doping given per material cell into one record of donor and acceptor concentrations
 * for each solution unknown. setup_doping takes the dopant counts first, since they size the
 * impurity maps, the level tables and the storage; it then reads the profile files, points each
 * record of dopingv at its columns of four shared stores, and fills the concentrations node by
 * node from a table of the cells. The state lives in sq3::doping, and deallocate_doping has to run
 * before setup_doping can run again. gettotaldopingformaterialgrid stands apart: it sums the
 * doping functions on the material grid and touches none of that state.
 */
#include "setup_structure/material_data_block_3.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/doping_functions.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "interface_to_input_parser/input_block_3.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "setup_structure/importdatafromfile.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace sq3::doping {

// num_dopants is donors plus acceptors and max_levels the larger of their two level counts; traps
// enter neither.
int numberofdonors = 0, numberofacceptors = 0, numberoftraps = 0, num_dopants = 0;
int max_don_levels = 0, max_acc_levels = 0, max_trap_levels = 0, max_levels = 0;
array1<int> mapdonortoimpuritynumv, mapacceptortoimpuritynumv, maptraptoimpuritynumv;
// Indexed by impurity number, as are the rows of e_v and g_v, not by position among the donors or
// acceptors. The maps above lead from such a position to the number.
array1<int> num_levelsv;
array2<double> e_v, g_v;
// The records own no concentrations: their spans point into the stores below and hold only while
// those stay allocated.
array1<dop_type> dopingv;

namespace {
// The storage the records of dopingv view: per unknown u, column u.
array2<double> donor_conc_store, acceptor_conc_store;
array2<int> donor_impnum_store, acceptor_impnum_store;
} // namespace

// Also zeroes the counts, which deallocate_doping leaves as they are, and makes no check of its
// own that the arrays are allocated.
void reset() {
    numberofdonors = numberofacceptors = numberoftraps = num_dopants = 0;
    max_don_levels = max_acc_levels = max_trap_levels = max_levels = 0;
    for (auto* a :
         {&mapdonortoimpuritynumv, &mapacceptortoimpuritynumv, &maptraptoimpuritynumv, &num_levelsv})
        a->deallocate();
    e_v.deallocate();
    g_v.deallocate();
    dopingv.deallocate();
    donor_conc_store.deallocate();
    acceptor_conc_store.deallocate();
    donor_impnum_store.deallocate();
    acceptor_impnum_store.deallocate();
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::doping

namespace sq3::material_data_block_three {

namespace {

namespace imp = mod_imp_inquiry_funcs;
namespace src = grid_sources;
using namespace sq3::doping;

// The check makes a second setup_doping without deallocate_doping between stop at the first map
// instead of overwriting it.
template <class A> void create(A& a, std::string_view name, const auto& extents) {
    if (a.allocated()) stop("Error setup_doping: " + std::string(name) + " is already allocated.");
    a.allocate(extents);
}

template <class A> void release(A& a, std::string_view name) {
    if (!a.allocated()) stop("Error deallocate_doping: " + std::string(name) + " is not allocated.");
    a.deallocate();
}

// The donors and acceptors of every material cell, already in internal
// units: column p holds cell p. Every cell lists every donor and acceptor
// (the type decides, not the concentration), in ascending impurity number.
struct cell_dopants {
    array2<double> donors, acceptors;
};

// Row d is paired with entry d of mapdonortoimpuritynumv by order alone, since the impurity
// numbers get_doping hands back are not consulted; both have to list the donors in the same order.
// The same holds for the acceptors.
cell_dopants dopants_of_cells() {
    const int cells = src::n_material_points();
    const int impurities = imp::number_of_impurities();
    cell_dopants c;
    c.donors.allocate({std::max(numberofdonors, 1), std::max(cells, 1)});
    c.acceptors.allocate({std::max(numberofacceptors, 1), std::max(cells, 1)});
    std::vector<int> donor_numbers(static_cast<std::size_t>(impurities)),
        acceptor_numbers(static_cast<std::size_t>(impurities));
    std::vector<double> donor_conc(static_cast<std::size_t>(impurities)),
        acceptor_conc(static_cast<std::size_t>(impurities));
    const double n3d0 = mod_input_scaling::n3d0;
    for (int p = 1; p <= cells; ++p) {
        int nd = 0, na = 0;
        input_block_three::get_doping(p, nd, na, donor_numbers, acceptor_numbers, donor_conc, acceptor_conc);
        // Fills nd rows, whereas write_mean and write_cell read numberofdonors rows, so the two
        // counts have to agree for every cell.
        for (int d = 1; d <= nd; ++d)
            c.donors(d, p) = at1(donor_conc, d) * n3d0;
        for (int a = 1; a <= na; ++a)
            c.acceptors(a, p) = at1(acceptor_conc, a) * n3d0;
    }
    return c;
}

// Writes the record of unknown u as the mean of the cells of the octants
// whose bit `bit` of (octant - 1) equals `side`; bit -1 takes every octant.
void write_mean(int u, const std::array<int, 8>& cell, int noct, int bit, int side, const cell_dopants& c) {
    dop_type& r = dopingv(u);
    int taken = 0;
    std::array<int, 8> set{};
    // With noct = 4, bit 0 and side 1 the values o - 1 = 1 and 3 pass, so octants 2 and 4 are
    // taken; bit 1 and side 0 take octants 1 and 2.
    for (int o = 1; o <= noct; ++o)
        if (bit < 0 || (((o - 1) >> bit) & 1) == side) set[static_cast<std::size_t>(taken++)] = cell[o - 1];
    // taken is noct for bit -1 and half of it for a side, so in 3D a side gives w = 0.25. A cell
    // that fills several octants counts once for each of them.
    const double w = 1.0 / taken;
    for (int d = 1; d <= numberofdonors; ++d) {
        double s = 0.0;
        for (int t = 0; t < taken; ++t)
            s += c.donors(d, set[static_cast<std::size_t>(t)]);
        r.donor_concv[static_cast<std::size_t>(d - 1)] = s * w;
    }
    for (int a = 1; a <= numberofacceptors; ++a) {
        double s = 0.0;
        for (int t = 0; t < taken; ++t)
            s += c.acceptors(a, set[static_cast<std::size_t>(t)]);
        r.acceptor_concv[static_cast<std::size_t>(a - 1)] = s * w;
    }
}

// Writes the record of unknown u from one cell.
void write_cell(int u, int cell, const cell_dopants& c) {
    dop_type& r = dopingv(u);
    for (int d = 1; d <= numberofdonors; ++d)
        r.donor_concv[static_cast<std::size_t>(d - 1)] = c.donors(d, cell);
    for (int a = 1; a <= numberofacceptors; ++a)
        r.acceptor_concv[static_cast<std::size_t>(a - 1)] = c.acceptors(a, cell);
}

void import_doping_files() {
    if (mod_doping_file::num_of_dopingfiles <= 0) return;
    auto& files = mod_doping_file::doping_file_infov;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto& file = files[i];
        if (!file.read_in_filel) continue;
        const int n = static_cast<int>(i) + 1;
        out::print({"Doping concentration profile for doping function no. ", n});
        // A profile already in memory is kept. deallocate_doping does not release it, so a later
        // setup_doping does not read the file again while it stays allocated.
        if (file.doping_datam.allocated()) {
            out::print({"is not read read in again from file ", file.filenamec});
            out::print({"because 'DOPING_DATAM' is already associated."});
            continue;
        }
        out::print({"is read from file ", file.filenamec});
        importdatafromfile::readindatafromfile(file.doping_datam, src::dim(), 1, src::n_material_points(),
                                               file.filenamec);
    }
}

} // namespace

void setup_doping() {
    const int dim = src::dim();
    const int noct = src::noct();
    const int impurities = imp::number_of_impurities();

    const auto counts = input_block_three::number_of_dopants();
    numberofdonors = counts.donors;
    numberofacceptors = counts.acceptors;
    numberoftraps = counts.traps;
    max_don_levels = counts.max_donor_levels;
    max_acc_levels = counts.max_acceptor_levels;
    max_trap_levels = counts.max_trap_levels;

    create(mapdonortoimpuritynumv, "mapdonortoimpuritynumv", std::array<int, 1>{numberofdonors});
    create(mapacceptortoimpuritynumv, "mapacceptortoimpuritynumv", std::array<int, 1>{numberofacceptors});
    create(maptraptoimpuritynumv, "maptraptoimpuritynumv", std::array<int, 1>{numberoftraps});
    input_block_three::assignimpuritynumbers(numberofdonors, numberofacceptors, numberoftraps,
                                             mapdonortoimpuritynumv.flat(), mapacceptortoimpuritynumv.flat(),
                                             maptraptoimpuritynumv.flat());
    // max_levels sets the columns of the level tables: with at most 1 donor, 2 acceptor and 3 trap
    // levels they get 2 columns, as no trap levels are stored.
    num_dopants = numberofdonors + numberofacceptors;
    max_levels = std::max(max_don_levels, max_acc_levels);

    // Level tables over every impurity number, so that a trap numbered below
    // a dopant leaves that dopant its row.
    create(num_levelsv, "num_levelsv", std::array<int, 1>{impurities});
    create(g_v, "g_v", std::array<int, 2>{impurities, max_levels});
    create(e_v, "e_v", std::array<int, 2>{impurities, max_levels});
    // Entries the loop below does not reach, such as the rows of traps and levels beyond an
    // impurity's own count, keep this 1.0.
    g_v.fill(1.0);
    // Buffers shared by all impurities: after each call only the first levels entries belong to
    // impurity n, which is why the copy stops there.
    std::vector<double> g(static_cast<std::size_t>(max_levels)), e(static_cast<std::size_t>(max_levels));
    for (int n = 1; n <= impurities; ++n) {
        const int type = imp::impurity_type_number(n);
        // If impurity 2 of 3 is a trap, rows 1 and 3 are filled and row 2 is passed over.
        if (type != 1 && type != 2) continue;
        const int levels = input_block_three::dopant_characteristics(n, g, e);
        num_levelsv(n) = levels;
        for (int l = 1; l <= levels; ++l) {
            g_v(n, l) = at1(g, l);
            e_v(n, l) = at1(e, l) * mod_input_scaling::e0;
        }
    }

    // Done ahead of dopants_of_cells, so that the profiles are in memory before get_doping is
    // asked for any cell.
    import_doping_files();

    const int unknowns = gitter::lengvecv;
    dopingv.deallocate();
    dopingv.allocate({unknowns});
    // The stores are allocated before the spans are taken and must not be reallocated while the
    // records are in use. Extents of at least 1 keep them valid when there are no donors or no
    // acceptors.
    doping::donor_conc_store.allocate({std::max(numberofdonors, 1), std::max(unknowns, 1)});
    doping::acceptor_conc_store.allocate({std::max(numberofacceptors, 1), std::max(unknowns, 1)});
    doping::donor_impnum_store.allocate({std::max(numberofdonors, 1), std::max(unknowns, 1)});
    doping::acceptor_impnum_store.allocate({std::max(numberofacceptors, 1), std::max(unknowns, 1)});
    for (int u = 1; u <= unknowns; ++u) {
        dop_type& r = dopingv(u);
        r.num_donors = numberofdonors;
        r.num_acceptors = numberofacceptors;
        const auto nd = static_cast<std::size_t>(numberofdonors);
        const auto na = static_cast<std::size_t>(numberofacceptors);
        if (nd > 0) {
            // The span covers nd consecutive elements from the top of column u, which relies on
            // the first index running fastest in array2.
            r.donor_concv = {&doping::donor_conc_store(1, u), nd};
            r.donor_impnumv = {&doping::donor_impnum_store(1, u), nd};
            std::copy(mapdonortoimpuritynumv.begin(), mapdonortoimpuritynumv.end(), r.donor_impnumv.begin());
        }
        if (na > 0) {
            r.acceptor_concv = {&doping::acceptor_conc_store(1, u), na};
            r.acceptor_impnumv = {&doping::acceptor_impnum_store(1, u), na};
            std::copy(mapacceptortoimpuritynumv.begin(), mapacceptortoimpuritynumv.end(),
                      r.acceptor_impnumv.begin());
        }
    }

    // Each cell is asked once here, because neighbouring nodes share cells and would otherwise
    // repeat the query.
    const cell_dopants cells = dopants_of_cells();
    const int n1 = gitter::n_1, n2 = gitter::n_2, n3 = gitter::n_3;
    std::array<int, 8> cell{};
    for (int k = 1; k <= n3; ++k)
        for (int j = 1; j <= n2; ++j)
            for (int i = 1; i <= n1; ++i) {
                if (dim == 1) {
                    // Node i lies between cells i - 1 and i, and an end node takes its one cell
                    // twice. With n1 = 5, node 3 gets cells 2 and 3, node 1 gets 1 and 1, node 5
                    // gets 4 and 4.
                    cell[0] = std::max(i - 1, 1);
                    cell[1] = std::min(i, n1 - 1);
                    if (i == 1) cell[0] = cell[1] = 1;
                    if (i == n1) cell[0] = cell[1] = n1 - 1;
                } else {
                    structure_functions::getmaterialgridnumofoctants(
                        i, j, k, std::span<int>(cell.data(), std::size_t(noct)));
                }
                // t is the first unknown of the node; the copies of a multiple point follow it
                // without gaps, and mp is 0 for an ordinary node.
                const int t = gitter::addressm(i, j, k);
                const int mp = gitter::pointinfom(i, j, k);
                if (mp == 0) {
                    write_mean(t, cell, noct, -1, 0, cells);
                } else if (dim == 1) {
                    // The lower copy takes the cell before the interface and the upper one the
                    // cell after it, so the step in doping stays sharp. At node 3, t gets cell 2
                    // and t + 1 gets cell 3.
                    write_cell(t, cell[0], cells);
                    write_cell(t + 1, cell[1], cells);
                } else {
                    // The kind of point picks the bit that separates its two sides: 0 for '|', 1
                    // for '-', 2 for '/'. The side with the bit clear goes to t, the other to t +
                    // 1.
                    switch (gitter::punktartcv(mp)) {
                    case '|':
                        write_mean(t, cell, noct, 0, 0, cells);
                        write_mean(t + 1, cell, noct, 0, 1, cells);
                        break;
                    case '-':
                        write_mean(t, cell, noct, 1, 0, cells);
                        write_mean(t + 1, cell, noct, 1, 1, cells);
                        break;
                    case '/':
                        // Bit 2 is set only in octants 5 to 8. With the four octants of 2D, side 1
                        // would take none and write_mean would divide by zero.
                        if (dim != 3) stop("Error setup_doping: Multiple point ill-defined.");
                        write_mean(t, cell, noct, 2, 0, cells);
                        write_mean(t + 1, cell, noct, 2, 1, cells);
                        break;
                    case 'a':
                        // Here the node has one unknown per octant, and octant o goes to t + o - 1
                        // unaveraged.
                        for (int o = 1; o <= noct; ++o)
                            write_cell(t + o - 1, cell[static_cast<std::size_t>(o - 1)], cells);
                        break;
                    default:
                        stop("Error setup_doping: Multiple point ill-defined.");
                    }
                }
            }
}

// Needs a completed setup_doping, since release stops at the first array that is not allocated.
void deallocate_doping() {
    release(g_v, "g_v");
    release(e_v, "e_v");
    release(num_levelsv, "num_levelsv");
    // The records go before the stores they view, so that no record is left pointing at freed
    // storage.
    release(dopingv, "dopingv");
    doping::donor_conc_store.deallocate();
    doping::acceptor_conc_store.deallocate();
    doping::donor_impnum_store.deallocate();
    doping::acceptor_impnum_store.deallocate();
    release(mapdonortoimpuritynumv, "mapdonortoimpuritynumv");
    release(mapacceptortoimpuritynumv, "mapacceptortoimpuritynumv");
    release(maptraptoimpuritynumv, "maptraptoimpuritynumv");
}

// total needs at least one element per material cell; any beyond that stay zero. The contributions
// of all doping functions are added without regard to the impurity they belong to.
void gettotaldopingformaterialgrid(std::span<double> total) {
    std::fill(total.begin(), total.end(), 0.0);
    const int dim = src::dim();
    for (int p = 1; p <= src::n_material_points(); ++p) {
        const auto x = input_block_one::material_coordinates(p);
        const std::span<const double> coordinates(x.data(), static_cast<std::size_t>(dim));
        const int material = src::material_of(p);
        for (int f = 1; f <= doping_functions::num_doping_functions(); ++f)
            at1(total, p) += doping_functions::doping_concentration(f, p, coordinates, material);
    }
    // Scaled once after the sum, so the functions are added in input units and the result is in
    // internal ones, as in dopants_of_cells.
    for (double& v : total)
        v *= mod_input_scaling::n3d0;
}

} // namespace sq3::material_data_block_three
