/*
 * Sets up the two-dimensional example device: its potential, the contact edges of its leads, and
 * an output field for each. setup_potential and setup_leads leave their results in the namespace
 * arrays above them and in the lead table of cbr_mod. Within setup_leads, layout gives the edges,
 * contact_points checks them and lists their grid points, and the arrays are then filled from that
 * list. The lead table must already have its entries, and lead 1 its contact_spacing, before
 * setup_leads runs. Both routines end in output2ddata, which stops the run on an array of the
 * wrong shape.
 */
#include "CBR/device_setup_routines_cbr.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/grid_conversion.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::device_constants_cbr_example {

// The set-up routines below take grid size and spacing as arguments and neither read nor set n_x,
// n_y and dx here; of this group they fill just pot and pot_xy.
int n_x = 0, n_y = 0;
bool cbr_dgfet_l = false;
array1<double> pot;
array2<double> pot_xy;
double dx = 0.0, ev_erg = 0.0, t_evunits = 0.0, t_erg = 0.0;
std::string cbr_boundaryconditionc;

void reset() {
    n_x = n_y = 0;
    dx = ev_erg = t_evunits = t_erg = 0.0;
    cbr_boundaryconditionc.clear();
    cbr_dgfet_l = false;
    pot = {};
    pot_xy = {};
}

namespace {
// Defined for its constructor alone, which hands reset to run_state during static initialisation.
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::device_constants_cbr_example

namespace sq3::leads_cbr {

array2<int> low_contact_edge;
array1<double> neumannboundaryconditionv;

void reset() {
    low_contact_edge = {};
    neumannboundaryconditionv = {};
}

namespace {
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::leads_cbr

namespace sq3::device_setup_routines_cbr {

namespace {

namespace dc = device_constants_cbr_example;
namespace cm = cbr_mod;

// One contact edge of the example: its kind (1 along y, 0 along x), its
// first point and its number of points.
struct edge {
    int kind, x, y, points;
};

// Three leads take the whole left column, x = 15..27 of the bottom row and the whole right column;
// two leads take y = 5..19 on the left and y = 1..20 on the right. The positions are fixed, so the
// grid has to fit them: two leads need n_y of at least 20, three need n_x of at least 28.
std::vector<edge> layout(int num_leads, int n_x, int n_y) {
    if (num_leads == 3) return {{1, 1, 1, n_y}, {0, 15, 1, 13}, {1, n_x, 1, n_y}};
    if (num_leads == 2) return {{1, 1, 5, 15}, {1, n_x, 1, 20}};
    stop("only 2 or 3 leads possible so far!");
}

// The contact points of every edge, checked against the grid and against
// each other before anything is held or written.
std::vector<std::vector<std::array<int, 2>>> contact_points(const std::vector<edge>& edges, int n_x,
                                                            int n_y) {
    const auto grid = [&] { return std::to_string(n_x) + " x " + std::to_string(n_y) + " points"; };
    // setup_leads later calls cm::lead(l) for l up to the number of edges, so a shorter table has
    // to stop here. A longer one passes.
    if (static_cast<int>(cm::cbr_leadv.size()) < static_cast<int>(edges.size()))
        stop("Error Setup_Leads: the lead table holds " + std::to_string(cm::cbr_leadv.size()) +
             " leads, the device " + std::to_string(edges.size()) + ".");
    // Holds 0 for a free grid point and otherwise the number of the lead that took it. Leads
    // therefore count from 1 here, or the first one would look like a free point.
    std::vector<int> owner(static_cast<std::size_t>(std::max(n_x, 0) * std::max(n_y, 0)), 0);
    std::vector<std::vector<std::array<int, 2>>> points(edges.size());
    for (std::size_t l = 0; l < edges.size(); ++l) {
        const edge& e = edges[l];
        const int lead = static_cast<int>(l + 1);
        if (e.kind != 0 && e.kind != 1) stop("wrong number in low_contact_edge(i,1): must be either 0 or 1!");
        int x = e.x, y = e.y;
        for (int k = 1; k <= e.points; ++k) {
            // Has to come before the index is formed: a point outside the grid would address owner
            // out of bounds or wrap into a neighbouring row.
            if (x < 1 || x > n_x || y < 1 || y > n_y)
                stop("Error Setup_Leads: the contact edge of lead " + std::to_string(lead) +
                     " leaves the grid of " + grid() + " at (" + std::to_string(x) + ", " +
                     std::to_string(y) + ").");
            int i = 0;
            grid_conversion::xy_to_i(x, y, n_x, i);
            int& o = owner[static_cast<std::size_t>(i - 1)];
            // A point can belong to one lead only, since the map and the index lists hold one lead
            // per point. With three leads and n_x = 27, lead 2 ends at (27, 1), where lead 3
            // begins, and the run stops.
            if (o != 0)
                stop("Error Setup_Leads: lead " + std::to_string(lead) + " shares the grid point (" +
                     std::to_string(x) + ", " + std::to_string(y) + ") with lead " + std::to_string(o) +
                     " on the grid of " + grid() + ".");
            o = lead;
            points[l].push_back({x, y});
            if (e.kind == 1)
                ++y;
            else
                ++x;
        }
    }
    return points;
}

// The first coordinate is 0 and the division by l0 turns metres into nm: a spacing of 1e-9 m puts
// point 3 at 2 nm. A count of zero or below gives an empty list.
std::vector<double> coordinates(int n, double spacing) {
    std::vector<double> c(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 1; i <= n; ++i)
        c[static_cast<std::size_t>(i - 1)] = spacing * (i - 1) / mod_input_scaling::l0;
    return c;
}

} // namespace

void setup_potential(int n_x, int n_y, int i0, int j0, double dx, double sigma, double v_wall) {
    dc::pot.allocate({n_x * n_y}, 0.0);
    dc::pot_xy.allocate({n_x, n_y}, 0.0);
    for (int y = 1; y <= n_y; ++y)
        for (int x = 1; x <= n_x; ++x) {
            const double ax = dx * (i0 - x), ay = dx * (j0 - y);
            double v = std::exp(-(ax * ax + ay * ay) / (sigma * sigma));
            const bool wall = y >= 22 && (x == 17 || x == 18 || x == 24 || x == 25);
            // A wall raises the potential and never lowers it: with v_wall = 0.4, a Gaussian value
            // of 0.9 stays. NaN needs its own test because it compares false with everything; it
            // arises as 0/0 at the centre point when sigma is 0.
            if (wall && (std::isnan(v) || v < v_wall)) v = v_wall;
            // The same value goes into both arrays, so they must be changed together. For n_x =
            // 28, point (3, 2) has the linear index 3 + 28 = 31.
            dc::pot(x + n_x * (y - 1)) = v;
            dc::pot_xy(x, y) = v;
        }
    output2ddata(n_x, n_y, dx, dx, dc::pot_xy, control_cbr::cbr_directoryc, "2D_potential");
}

void setup_leads(int num_leads, int n_x, int n_y) {
    const auto edges = layout(num_leads, n_x, n_y);
    // Runs before the first allocate, so that a rejected layout stops the run with the arrays and
    // the lead table still untouched.
    const auto points = contact_points(edges, n_x, n_y);

    leads_cbr::low_contact_edge.allocate({num_leads, 3}, 0);
    leads_cbr::neumannboundaryconditionv.allocate({n_x * n_y}, 0.0);
    for (int l = 1; l <= num_leads; ++l) {
        const edge& e = edges[static_cast<std::size_t>(l - 1)];
        leads_cbr::low_contact_edge(l, 1) = e.kind;
        leads_cbr::low_contact_edge(l, 2) = e.x;
        leads_cbr::low_contact_edge(l, 3) = e.y;
        auto& lead = cm::lead(l);
        lead.num_contact_points = e.points;
        lead.contact_to_leadv.allocate({e.points}, 0);
        lead.lead_potentialm.allocate({e.points, 1}, 0.0);
        out::write("(A,I3,A,I6)", {" number of contact grid points in lead no. ", l, ": ", e.points});
    }
    // The lead numbers are held as doubles because output2ddata takes an array of doubles; 0 marks
    // a point without a contact.
    array2<double> map({n_x, n_y}, 0.0);
    for (int l = 1; l <= num_leads; ++l) {
        auto& lead = cm::lead(l);
        int k = 0;
        for (const auto& [x, y] : points[static_cast<std::size_t>(l - 1)]) {
            map(x, y) = l;
            int i = 0;
            grid_conversion::xy_to_i(x, y, n_x, i);
            // Contact point k is the k-th point walked along the edge. contact_points lists
            // exactly e.points of them per lead, so k ends at the size allocated above.
            lead.contact_to_leadv(++k) = i;
            leads_cbr::neumannboundaryconditionv(i) = -1.0;
        }
    }
    // The spacing of lead 1 serves both axes and all leads. It affects just the coordinates
    // written with the field, not the contact lists.
    const double s = cm::lead(1).contact_spacing;
    output2ddata(n_x, n_y, s, s, map, control_cbr::cbr_directoryc, "2D_Leads");
}

void output2ddata(int n_x, int n_y, double dx, double dy, const array2<double>& data_xym,
                  std::string_view directory, std::string_view labelc, std::optional<bool> text_file) {
    const auto wrong = [&](std::string_view which, int extent, std::string_view name, int n) {
        out::print({"Error: (SIZE(data_xyM(" + std::string(which) + ")) /= " + std::string(name) + ")"});
        out::print({"        SIZE(data_xyM(" + std::string(which) + ") = ", extent});
        out::print({"                       " + std::string(name) + " = ", n});
        out::print({" labelC = ", labelc});
        stop();
    };
    // An array that was never allocated counts as 0 x 0, so it fails the checks below with a
    // message instead of being asked for its extents.
    const int e1 = data_xym.allocated() ? data_xym.extent(1) : 0;
    const int e2 = data_xym.allocated() ? data_xym.extent(2) : 0;
    // The view passed to the AVS writer is built from the bare data pointer with n_x and n_y, so
    // both extents must match or it would describe the wrong memory.
    if (e1 != n_x) wrong(":,1", e1, "N_x", n_x);
    if (e2 != n_y) wrong("1,:", e2, "N_y", n_y);
    const auto x = coordinates(n_x, dx), y = coordinates(n_y, dy);

    if (text_file.value_or(false)) {
        const std::string name = std::string(directory) + std::string(labelc) + "_xy.dat";
        directoryfileexist::fileexistwrite(name);
        result_stream f(directoryfileexist::native_path(name));
        // Here y runs fastest, the reverse of the linear grid index: the lines of x = 1 come
        // first, for all y.
        for (int i = 1; i <= n_x; ++i)
            for (int j = 1; j <= n_y; ++j)
                f << fortran_format::render("(1000(\" \",E14.6))",
                                            {x[static_cast<std::size_t>(i - 1)],
                                             y[static_cast<std::size_t>(j - 1)], data_xym(i, j)})
                         .front()
                  << '\n';
        // Tested once after the last line, so a failed text file stops the run before the AVS
        // field is written.
        if (!f) stop("Error Output2DData: cannot write the file '" + name + "'.");
    }
    out_avs::write2dmatrixavs_r(x, y, matrix_view<const double>(data_xym.data(), n_x, n_y), labelc, labelc,
                                directory);
}

} // namespace sq3::device_setup_routines_cbr
