/*
 * Fills module arrays shared with the rest of the solver from a geometry fixed in code, and writes
 * most of them out as text tables for inspection. The material step paints cells in layers and
 * then copies each material's constants onto the cell grids. The doping step averages the donor
 * cells onto nodes, so it must run after the material step. The potential and lead steps use
 * neither result; the lead step depends on the chosen number of leads. The large grids are not
 * allocated here and must already exist, the cell grids with indices from 0.
 */
#include "CBR/selfconsistent/device_setup.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/dgfet_files.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <array>

namespace sq3::device_setup_routines {

namespace {

namespace ca = common_arrays;
namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;

// One row of the lead table: orientation (0: a row of nodes at fixed y, 1: a
// column at fixed x), the first node (x, y), the contact size and the modes
// per valley.
struct lead_layout {
    int orientation, x, y, size;
    std::array<int, 3> modes;
};

// An entry's position is its lead number, so reordering rows renumbers the leads. A contact covers
// size consecutive nodes from its first one: with four leads, the columns starting at y = 68 with
// 54 nodes end at y = 121. A new row must stay within the node grid, since nothing checks it
// later.
std::vector<lead_layout> layouts(int num_leads) {
    const int n_x = dc::n_x, n_y = dc::n_y;
    switch (num_leads) {
    case 4:
        return {{0, 1, 1, 60, {5, 10, 5}},
                {0, 1, n_y, 60, {7, 14, 7}},
                {1, n_x, 68, 54, {5, 5, 10}},
                {1, 1, 68, 54, {5, 5, 10}}};
    case 3:
        return {{0, 4, 1, 36, {3, 3, 3}}, {1, 1, 10, 31, {2, 2, 2}}, {1, n_x, 10, 31, {2, 2, 2}}};
    case 2:
        return {{0, 1, 1, n_x, {5, 9, 5}}, {0, 1, n_y, n_x, {3, 6, 3}}};
    default:
        stop("only 2 or 3 leads possible so far!");
    }
}

// One free-format line per cell, i outermost, with the printed coordinates
// 0.25 (i - 1) and 0.25 (j - 1) nm.
template <class Value> void write_cells(const std::string& name, Value value) {
    field_text::text_file f(dgfet_files::in_directory(name), "Setup_material_grid");
    // Index 0 is the outer layer of cells, so the printed coordinates start at -0.25 nm. They give
    // the low corner of a cell, not its centre.
    for (int i = 0; i <= dc::n_x; ++i)
        for (int j = 0; j <= dc::n_y; ++j)
            f.line(fortran_format::free_format({0.25 * (i - 1), 0.25 * (j - 1), value(i, j)}));
    f.close();
}

} // namespace

// Freeing the three tables before allocating them lets the setup run again.
void setup_material_grid() {
    ca::band_edge.deallocate();
    ca::eps.deallocate();
    ca::inv_effective_mass.deallocate();
    ca::band_edge.allocate({2});
    ca::eps.allocate({2});
    ca::inv_effective_mass.allocate({2, 3});
    ca::band_edge(1) = 0.0;
    ca::band_edge(2) = 3.0;
    ca::eps(1) = 11.7;
    ca::eps(2) = 3.9;
    const std::array<double, 3> body{1.0 / 0.19, 1.0 / 0.19, 1.0 / 0.9};
    for (int d = 1; d <= 3; ++d) {
        ca::inv_effective_mass(1, d) = at1(body, d);
        ca::inv_effective_mass(2, d) = 2.0;
    }

    auto& material = ca::material_grid_xy;
    auto& donors = ca::dopand_grid_xym;
    for (int j = 0; j <= dc::n_y; ++j)
        for (int i = 0; i <= dc::n_x; ++i) {
            // Every cell starts as heavily doped semiconductor. The later passes only overwrite,
            // so whatever they leave untouched, such as the regions beyond the gate oxides, keeps
            // these values.
            material(i, j) = 1;
            donors(i, j) = -1e20;
        }
    const auto oxide = [&](int i, int j) {
        material(i, j) = 2;
        donors(i, j) = 0.0;
    };
    for (int j = 0; j <= dc::n_y; ++j)
        for (int i = 0; i <= dc::n_x; ++i) {
            // Cell centre in nm. Centres fall at odd multiples of 0.125, so none lies on y = 20 or
            // 27.5: rows 81 to 110 form the gate section and no row belongs to two sections.
            const double x = (2.5 * i - 1.25) * 0.1, y = (2.5 * j - 1.25) * 0.1;
            // The body narrows from 9 nm at y = 0 to 3 nm at y = 20 nm ...
            if (y <= 20.0) {
                const double t = 0.15 * y;
                if (x <= t + 3.0 || x >= 12.0 - t) oxide(i, j);
            }
            // ... and widens again from y = 27.5 nm to the far end.
            if (y >= 27.5) {
                const double t = 0.15 * (y - 27.5);
                if (x <= 6.0 - t || x >= t + 9.0) oxide(i, j);
            }
            const bool gate = y >= 20.0 && y <= 27.5;
            // Two oxide layers of 1 nm, four cells each (i = 21 to 24 and 37 to 40), enclose a 3
            // nm channel, i = 25 to 36, which gets the weak doping below.
            if (gate && ((x >= 5.0 && x <= 6.0) || (x >= 9.0 && x <= 10.0))) oxide(i, j);
            if (gate && x >= 6.0 && x <= 9.0) donors(i, j) = -1e16;
        }
    for (int j = 0; j <= dc::n_y; ++j)
        for (int i = 0; i <= dc::n_x; ++i) {
            // The grids receive values, not references, so a later change to the material tables
            // does not reach them until this loop runs again.
            const int m = material(i, j);
            ca::eps_grid_xy(i, j) = ca::eps(m);
            ca::cb_grid_xy(i, j) = ca::band_edge(m);
            for (int d = 1; d <= 3; ++d)
                ca::inv_meff_grid_xy(d, i, j) = ca::inv_effective_mass(m, d);
        }
    write_cells("2D_material_grid.dat", [&](int i, int j) -> fortran_format::item { return material(i, j); });
    write_cells("2D_cb_grid.dat", [](int i, int j) -> fortran_format::item { return ca::cb_grid_xy(i, j); });
    write_cells("2D_mass_grid_mt.dat",
                [](int i, int j) -> fortran_format::item { return ca::inv_meff_grid_xy(1, i, j); });
    write_cells("2D_mass_grid_ml.dat",
                [](int i, int j) -> fortran_format::item { return ca::inv_meff_grid_xy(3, i, j); });
}

void setup_doping() {
    auto& n = ca::dopant_densityv;
    std::fill(n.begin(), n.end(), 0.0);
    const auto& c = ca::dopand_grid_xym;
    field_text::text_file f(dgfet_files::in_directory("2D_Doping_dens.dat"), "Setup_doping");
    for (int i = 1; i <= dc::n_x; ++i)
        for (int j = 1; j <= dc::n_y; ++j) {
            const int k = i + dc::n_x * (j - 1);
            // At an interface the mean mixes both sides: node (25, 90) touches two oxide cells
            // with 0 and two channel cells with -1e16, giving -5e15. Nodes with i = 1 or j = 1
            // need the cells of index 0.
            n(k) = 0.25 * (c(i, j) + c(i - 1, j) + c(i, j - 1) + c(i - 1, j - 1));
            const std::array<double, 3> v{0.25 * (i - 1), 0.25 * (j - 1), n(k)};
            f.line(dgfet_files::e14_line(v));
        }
    f.close();
}

// Copies the potential as it stands now, so it has to be called again after pot changes for pot_xy
// to follow.
void setup_potential() {
    for (int j = 1; j <= dc::n_y; ++j)
        for (int i = 1; i <= dc::n_x; ++i)
            dc::pot_xy(i, j) = dc::pot(i + dc::n_x * (j - 1));
}

void setup_leads() {
    const int nl = control_cbr::num_leads;
    // An unsupported lead count stops here, before any lead data is changed.
    const std::vector<lead_layout> table = layouts(nl);
    auto& edge = leads_cbr::low_contact_edge;
    leads::max_contact_size = 0;
    for (int l = 1; l <= nl; ++l) {
        const lead_layout& t = at1(table, l);
        edge(l, 1) = t.orientation;
        edge(l, 2) = t.x;
        edge(l, 3) = t.y;
        auto& lead = cm::lead(l);
        lead.num_contact_points = t.size;
        lead.num_modes_used.deallocate();
        lead.num_modes_used.allocate({3});
        for (int v = 1; v <= 3; ++v)
            lead.num_modes_used(v) = at1(t.modes, v);
        leads::max_contact_size = std::max(leads::max_contact_size, t.size);
    }
    leads::max_num_modes.deallocate();
    leads::dim_matv.deallocate();
    leads::max_num_modes.allocate({3});
    leads::dim_matv.allocate({3});
    // The largest mode count and the sum over leads are kept per valley. With four leads, valley 1
    // has 5, 7, 5 and 5 modes, giving 7 and 22.
    for (int v = 1; v <= 3; ++v) {
        int largest = 0, sum = 0;
        for (int l = 1; l <= nl; ++l) {
            largest = std::max(largest, cm::lead(l).modes(v));
            sum += cm::lead(l).modes(v);
        }
        leads::max_num_modes(v) = largest;
        leads::dim_matv(v) = sum;
        out::print({"valley = ", v, ": DIM_MAT = ", sum});
    }
    for (int l = 1; l <= nl; ++l) {
        auto& map = cm::lead(l).contact_to_gridv();
        map.deallocate();
        map.allocate({cm::lead(l).num_contact_points}, 0);
    }
    // Needs the largest contact size over all leads, hence its place after the first loop.
    cm::hold(leads::couplingm, {nl, leads::max_contact_size}, "Setup_leads", "couplingm");
    auto& contacts = leads::contacts;
    auto& neumann = leads_cbr::neumannboundaryconditionv;
    // Clearing both maps first removes marks of an earlier lead layout. Afterwards 0 means no lead
    // in contacts, and only contact nodes hold -1 in neumann.
    std::fill(contacts.begin(), contacts.end(), 0);
    std::fill(neumann.begin(), neumann.end(), 0.0);
    for (int l = 1; l <= nl; ++l) {
        const int o = edge(l, 1), s = edge(l, 2), first = edge(l, 3);
        if (o != 0 && o != 1) stop("wrong number in low_contact_edge(i,1): must be either 0 or 1!");
        auto& lead = cm::lead(l);
        for (int m = 1; m <= lead.num_contact_points; ++m) {
            const int x = o == 0 ? s + m - 1 : s, y = o == 0 ? first : first + m - 1;
            // Neighbours in a row contact differ by 1 in k, those in a column contact by n_x. For
            // the column at x = 61 starting at y = 68, k runs 4148, 4209 and so on. If two
            // contacts shared a node, the later lead would take it in contacts while both kept it
            // in their own lists.
            const int k = x + dc::n_x * (y - 1);
            contacts(x, y) = l;
            neumann(k) = -1.0;
            lead.contact_to_gridv()(m) = k;
        }
    }
    field_text::text_file f(dgfet_files::in_directory("2D_Leads.dat"), "Setup_leads");
    for (int i = 1; i <= dc::n_x; ++i)
        for (int j = 1; j <= dc::n_y; ++j)
            f.line(fortran_format::free_format({0.25 * (i - 1), 0.25 * (j - 1), contacts(i, j)}));
    f.close();
}

} // namespace sq3::device_setup_routines
