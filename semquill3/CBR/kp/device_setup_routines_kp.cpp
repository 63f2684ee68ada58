/*
 * Builds the geometry side of the mode from a device name and a lead count: the potential in a
 * flat and a two-index form, and a table-driven set of contact lines. The same table serves the
 * early check and the set-up, so both agree on where a lead lies. The results go into the shared
 * lead arrays and the global lead records, which the band structure code reads at each energy. The
 * potential has to be filled before the leads are built, since each contact point copies its value
 * from it.
 */
#include "CBR/kp/device_setup_routines_kp.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/get_control_cbr.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <array>
#include <string>

namespace sq3::cbr_kp::leads_kp {

// One row per lead: column 1 the orientation, column 2 the first x index, column 3 the first y
// index. get_sigma reads the same columns to find the edge on which the lead sits.
array2<int> low_contact_edge;
std::vector<kp_lead_data> lead_data;

namespace {
void reset() {
    low_contact_edge.deallocate();
    lead_data.clear();
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::cbr_kp::leads_kp

namespace sq3::cbr_kp::device_setup_routines_kp {

namespace {

namespace cc = control_cbr;
namespace lk = leads_kp;

// Orientation 1 is a line of c points along y at fixed x0, orientation 0 a line along x at fixed
// y0. Indices count from 1 and (x0, y0) is the point with the lowest index.
struct lead_row {
    int orientation, x0, y0, c;
};

// The lead table of num_leads leads on an nx x ny grid (empty for a count
// other than 2, 3 or 4).
std::vector<lead_row> lead_table(int num_leads, int nx, int ny) {
    // Full-edge leads scale with ny, the others have fixed lengths and so need a minimum grid.
    // With three leads, leads 2 and 3 cover x = 4 .. 18 and lead 1 covers y = 4 .. 18; with four,
    // leads 3 and 4 cover x = 10 .. 29.
    switch (num_leads) {
    case 2:
        return {{1, 1, 1, ny}, {1, nx, 1, ny}};
    case 3:
        return {{1, 1, 4, 15}, {0, 4, 1, 15}, {0, 4, ny, 15}};
    case 4:
        return {{1, 1, 1, ny}, {1, nx, 1, ny}, {0, 10, 1, 20}, {0, 10, ny, 20}};
    default:
        return {};
    }
}

// The last contact point of a lead lies inside the grid (the first always does).
bool fits(const lead_row& r, int nx, int ny) {
    // The first point counts as one of the c points, hence the -1: x0 = 4 with c = 15 ends at x =
    // 18.
    const int last_x = r.orientation == 1 ? r.x0 : r.x0 + r.c - 1;
    const int last_y = r.orientation == 1 ? r.y0 + r.c - 1 : r.y0;
    // A lead without points counts as fitting, because it has no last point to test.
    return r.c < 1 || (r.x0 >= 1 && r.y0 >= 1 && last_x <= nx && last_y <= ny);
}

} // namespace

void check_lead_table(std::string_view device, int num_leads, int nx, int ny) {
    const auto table = lead_table(num_leads, nx, ny);
    // An empty table skips the loop, so an unsupported lead count passes here without a message.
    // The first lead that leaves the grid ends the run.
    for (std::size_t l = 0; l < table.size(); ++l) {
        if (fits(table[l], nx, ny)) continue;
        out::print({"Error cbr_multi_band: the leads do not fit the device."});
        out::print({"device = " + std::string(fortran_text::trim(device)) + ", " + std::to_string(nx) +
                    " x " + std::to_string(ny) + " grid points"});
        out::print({"num-leads = " + std::to_string(num_leads) + ": lead " + std::to_string(l + 1) +
                    " leaves the grid."});
        stop();
    }
}

void setup_potential(std::string_view kind_of_potentialc, int nx, int ny, double delta_x_m, double delta_y_m,
                     array1<double>& potentialv, array2<double>& pot_xym) {
    // "ZeroPotential" has no branch of its own below and relies on these two fills.
    potentialv.fill(0.0);
    pot_xym.fill(0.0);
    const std::string kind(fortran_text::trim(kind_of_potentialc));
    // The T-shaped devices: 0.14 eV outside a nine-point wide channel along y
    // and a nine-point wide arm from the left edge.
    auto barrier = [&](auto outside) {
        for (int iy = 1; iy <= ny; ++iy)
            for (int ix = 1; ix <= nx; ++ix) {
                // Both forms are written together so that they cannot differ. For ny = 21 the
                // point (2, 3) goes to index 3 + 21 * 1 = 24.
                pot_xym(ix, iy) = outside(ix, iy) ? 0.14 : 0.0;
                potentialv(iy + ny * (ix - 1)) = pot_xym(ix, iy);
            }
    };
    if (kind == "Tshaped21") {
        // Zero potential remains at x = 7 .. 15 for every y, and at y = 7 .. 15 for x up to 6.
        barrier([](int ix, int iy) { return (ix <= 6 && iy <= 6) || ix > 15 || (ix <= 6 && iy > 15); });
    } else if (kind == "Tshaped41") {
        // The channel is x = 21 .. 29 and the arm y = 17 .. 25 for x up to 20.
        barrier([](int ix, int iy) { return (iy <= 16 && ix <= 20) || ix > 29 || (ix <= 20 && iy > 25); });
    } else if (kind != "ZeroPotential") {
        out::print({"Error setup_potential: kind_of_potentialC ill-defined."});
        out::print({"kind_of_potentialC = ", kind});
        stop();
    }
    device_setup_routines_cbr::output2ddata(nx, ny, delta_x_m, delta_y_m, pot_xym, cc::cbr_directoryc,
                                            "2D_potential_kp");
}

void setup_leads(int nx, int ny, int size_of_hamiltonian, double delta_x_m, double delta_y_m,
                 const array1<double>& potentialv, int& dim_t_ij) {
    const int num_leads = cc::num_leads;
    if (num_leads < 2 || num_leads > 4) stop("only 2, 3 or 4 leads possible so far!");
    const auto table = lead_table(num_leads, nx, ny);
    // Repeated here so that no contact index can leave the grid even if the caller made no check.
    // The device name is not known at this point and is passed empty.
    for (const auto& r : table)
        if (!fits(r, nx, ny)) check_lead_table("", num_leads, nx, ny);
    // The vector only grows; records beyond num_leads from a run with more leads stay in place.
    if (static_cast<int>(cbr_mod::cbr_leadv.size()) < num_leads)
        cbr_mod::cbr_leadv.resize(static_cast<std::size_t>(num_leads));
    for (int l = 1; l <= num_leads; ++l) {
        const auto& r = at1(table, l);
        lk::low_contact_edge(l, 1) = r.orientation;
        lk::low_contact_edge(l, 2) = r.x0;
        lk::low_contact_edge(l, 3) = r.y0;
        cbr_mod::lead(l).num_contact_points = r.c;
    }
    cc::dim_mat = mod_get_control_cbr::setsizeofcbrcontactmatrix(num_leads, "kp", constants::num_bands);
    // Number of unordered lead pairs: 1, 3 or 6 for 2, 3 or 4 leads, the same as the number of
    // transmission columns in open_output.
    dim_t_ij = num_leads * (num_leads - 1) / 2;

    // A second run of the mode replaces the lead records of the first.
    lk::lead_data.assign(static_cast<std::size_t>(num_leads), {});
    array2<double> contacts_xy_for_outputm({nx, ny}, 0.0);
    for (int l = 1; l <= num_leads; ++l) {
        auto& lead = cbr_mod::lead(l);
        const int c = lead.num_contact_points;
        // This is the slice size t of the lead problem, for example 4 * 15 = 60.
        const int n = constants::num_bands * c;
        lead.grid_spacing() = delta_x_m;
        lead.lead_potentialm.allocate({c, 1}, 0.0);
        lead.contact_to_gridv().allocate({c}, 0);
        auto& data = at1(lk::lead_data, l);
        // The first index selects one of the four D matrices filled by get_d_matrices.
        data.d_matricesm.allocate({4, n, n});
        data.inverse_d_matricesm.allocate({4, n, n});
        data.sigmam.allocate({n, n});
        data.boundary_matrixm.allocate({n, n});
        data.contact_eigenvectorsm.allocate({size_of_hamiltonian, n});
        const int orientation = lk::low_contact_edge(l, 1);
        if (orientation != 0 && orientation != 1)
            stop("wrong number in low_contact_edge(lead,1): must be either 0 or 1!");
        const int x0 = lk::low_contact_edge(l, 2), y0 = lk::low_contact_edge(l, 3);
        for (int j = 1; j <= c; ++j) {
            const int ix = orientation == 1 ? x0 : x0 + j - 1;
            const int iy = orientation == 1 ? y0 + j - 1 : y0;
            // If two leads share a point, the map shows the later one, while both contact lists
            // keep it. With four leads and nx = 29, the point (29, 1) belongs to leads 2 and 3 and
            // is drawn as 3.
            contacts_xy_for_outputm(ix, iy) = l;
            const int i = iy + ny * (ix - 1);
            // Contact j of the lead is tied to its grid index here, and the potential below uses
            // the same j. For nx = ny = 21 the third contact of lead 2 has index 3 + 21 * 20 =
            // 423.
            lead.contact_to_gridv()(j) = i;
            lead.lead_potentialm(j, 1) = potentialv(i);
        }
    }
    device_setup_routines_cbr::output2ddata(nx, ny, delta_x_m, delta_y_m, contacts_xy_for_outputm,
                                            cc::cbr_directoryc, "2D_Leads_kp");
}

} // namespace sq3::cbr_kp::device_setup_routines_kp
