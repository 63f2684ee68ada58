/*
 * Turns the voltage-controlled contacts of the input into the numbered records that the current
 * extraction reads, and answers lookups of outer face values. define_current_clusters first resets
 * the boundary arrays, then fills one record per contact from a table of contact kinds, and last
 * calls map_current_contacts on the finished list. boundary_value_current reads those arrays, so
 * it needs a build for the present dimension before it. The arrays and records are shared state in
 * the namespace current, and each new build replaces them.
 */
#include "current_block/setup_current/current_contacts.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "current_block/current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"

#include <new>
#include <span>
#include <string>

namespace sq3::current_functions {

namespace {

namespace g = gitter;
namespace c = current;

// The three kinds that become current contacts, in their order.
struct contact_kind {
    // One row of access functions per kind lets a single loop build all records. The argument of
    // cluster and voltage is the contact's number within its kind, while that of points is the
    // region cluster number that cluster returns.
    const char* label;
    int (*count)();
    int (*cluster)(int);
    std::span<const int> (*points)(int);
    double (*voltage)(int);
};

// The row order fixes the contact numbers, and callers such as current_through_contact address
// contacts by them. The lambdas bind the control "voltage", so that the ohmic and Schottky
// functions fit the same pointer types as the Fermi ones.
const contact_kind kinds[] = {
    {"Ohmic contact (voltage controlled)", [] { return mod_num_of_ohmics::num_of_ohmics("voltage"); },
     [](int l) { return mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(l, "voltage"); },
     mod_ohmic_grid_points::ohmic_grid_points, mod_voltage_for_ohmic::voltage_for_ohmic},
    {"Schottky contact (voltage controlled)",
     [] { return mod_num_of_schottkys::num_of_schottkys("voltage"); },
     [](int l) { return mod_apply_schottky_to_cluster::apply_schottky_to_cluster(l, "voltage"); },
     mod_schottky_grid_points::schottky_grid_points, mod_voltage_for_schottky::voltage_for_schottky},
    {"Fermi contact", mod_num_of_fermis::num_of_fermis, mod_apply_fermi_to_cluster::apply_fermi_to_cluster,
     mod_fermi_grid_points::fermi_grid_points, mod_voltage_for_fermi::voltage_for_fermi},
};

// The first index of the 2D and 3D arrays is the side of the box (1 lower, 2 upper), the next two
// are the node's indices along the other axes, and the last is the part of the face.
void build_boundary_arrays(int dim) {
    switch (dim) {
    case 1:
        c::currentbnd1dv = {1, 1};
        c::bndval1dv = {0.0, 0.0};
        return;
    case 2:
    case 3: {
        // A boundary face is split among the cells that meet at its node: 2 parts in 2D, 4 in 3D.
        // boundary_value_current checks against the same numbers as 2 * dim - 2.
        const int parts = dim == 2 ? 2 : 4;
        c::currentbnd_xm.allocate({2, g::n_2, g::n_3, parts}, 1);
        c::currentbnd_ym.allocate({2, g::n_1, g::n_3, parts}, 1);
        c::bndval_xm.allocate({2, g::n_2, g::n_3, parts}, 0.0);
        c::bndval_ym.allocate({2, g::n_1, g::n_3, parts}, 0.0);
        if (dim == 3) {
            c::currentbnd_zm.allocate({2, g::n_1, g::n_2, parts}, 1);
            c::bndval_zm.allocate({2, g::n_1, g::n_2, parts}, 0.0);
        } else {
            // A 2D domain has no faces normal to z, so arrays left by an earlier 3D build are
            // released here.
            c::currentbnd_zm.deallocate();
            c::bndval_zm.deallocate();
        }
        return;
    }
    default:
        out::print({"Error define_current_clusters: domain_dimension ill-defined."});
        stop();
    }
}

// A stored value counts only where the face is of kind 3. Faces that still hold the kind 1 set by
// build_boundary_arrays therefore give 0, whatever the value array contains.
double face(const array4<int>& kinds_of, const array4<double>& values, int side, int a, int b, int part) {
    return kinds_of(side, a, b, part) == 3 ? values(side, a, b, part) : 0.0;
}

[[noreturn]] void fail(std::string_view text) {
    out::print({std::string("Error boundary_value: ") + std::string(text)});
    stop();
}

} // namespace

void define_current_clusters() {
    try {
        build_boundary_arrays(module_common_masks::domain_dimension);
    } catch (const std::bad_alloc&) {
        out::print({"Error define_current_clusters: Allocation failed."});
        stop();
    }
    if (system_specific_module::debuglevel > 10)
        out::line(" Warning define_current_clusters: Boundary conditions fixed manually, not by input.");

    const int ohmic_v = mod_num_of_ohmics::num_of_ohmics("voltage");
    const int ohmic_c = mod_num_of_ohmics::num_of_ohmics("current");
    const int schottky_v = mod_num_of_schottkys::num_of_schottkys("voltage");
    const int schottky_c = mod_num_of_schottkys::num_of_schottkys("current");
    const int fermis = mod_num_of_fermis::num_of_fermis();
    const int dirichlets = mod_num_of_dirichlets::num_of_dirichlets();
    const int neumanns = mod_num_of_neumanns::num_of_neumanns();
    const int mixed = mod_num_of_mixed::num_of_mixed();
    if (mixed > 0)
        out::line("Error define_current_clusters: Mixed  boundary conditions not implemented. So they are "
                  "ignored.");
    if (ohmic_c > 0)
        out::line(
            "Error define_current_clusters: Ohmic current-controlled  boundary conditions not implemented. "
            "So they are ignored.");
    if (schottky_c > 0)
        out::line("Error define_current_clusters: Schottky current-controlled  boundary conditions not "
                  "implemented. So they are ignored.");
    if (dirichlets > 0)
        out::line(
            "Error define_current_clusters: Dirichlet  boundary conditions on current clusters in current "
            "equation not yet defined.  So they are ignored.");
    if (neumanns > 0)
        out::line(
            "Error define_current_clusters: Neumann  boundary conditions on current clusters in current "
            "equation not yet defined.  So they are ignored.");

    // With no contact the list stays empty, a state that surface_of_contact and
    // balance_cell_currents test for.
    c::current_clusterm.clear();
    // This sum has to cover the same kinds as the table, since it sizes the list that the loop
    // below fills.
    c::num_current_clusters = ohmic_v + schottky_v + fermis;
    if (c::num_current_clusters >= 1) {
        try {
            c::current_clusterm.assign(static_cast<std::size_t>(c::num_current_clusters), {});
        } catch (const std::bad_alloc&) {
            out::print({"Error define_current_clusters: Allocation failed."});
            stop();
        }
        int a = 0;
        for (const contact_kind& kind : kinds) {
            for (int l = 1; l <= kind.count(); ++l) {
                // The number a runs on across the kinds while l restarts at 1 for each: with two
                // ohmic contacts, no Schottky and one Fermi contact, the Fermi contact has l = 1
                // and a = 3.
                ++a;
                c::current_cluster& rec = at1(c::current_clusterm, a);
                const int r = kind.cluster(l);
                // Several Poisson contacts on one region cluster: the last one
                // in input order names the record.
                for (const pois_info& p : mod_poisson_regions::poisson_regions) {
                    if (p.region_cluster_number != r) continue;
                    out::line("");
                    out::print({kind.label});
                    out::print({" poisson-cluster-number = ", p.poisson_cluster_number});
                    out::print({"  region-cluster-number = ", r});
                    out::print({" Internal contact no. inside the code = ", a});
                    rec.poisson_cluster_number = p.poisson_cluster_number;
                }
                const std::span<const int> points = kind.points(r);
                // The points are copied into the record. They number material grid cells, not
                // nodes: in 1D, surface_of_contact takes cell p as lying between nodes p and p +
                // 1.
                rec.grid_pointsv.assign(points.begin(), points.end());
                rec.num_points = static_cast<int>(rec.grid_pointsv.size());
                // The voltage is looked up by the contact's number l, not by its region cluster r.
                // The factor phi0 turns it into the volts printed below.
                rec.voltage = kind.voltage(l) * mod_input_scaling::phi0;
                rec.kind_point = 2;
                out::write("(A,EN22.12,A)", {"  applied voltage                      = ", rec.voltage, " V"});
                out::line(" " + std::string(77, '-'));
            }
        }
        if (a != c::num_current_clusters) {
            out::print({"Error define_current_clusters: Internal error."});
            stop();
        }
    }
    // The call stands outside the branch, so it also runs when there is no contact, and after the
    // loop because the records must be complete.
    c::map_current_contacts();
}

double boundary_value_current(char ch, int i, int j, int k, int whichinterface) {
    const int dim = module_common_masks::domain_dimension;
    // One index at an end of its axis is enough to pass. With k = 1 this holds for any i and j, so
    // for the x and y faces the tests of the axis itself further down decide.
    if (i != 1 && i != g::n_1 && j != 1 && j != g::n_2 && k != 1 && k != g::n_3) fail("No boundary point.");
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3) fail("(i,j,k) out of range.");
    if (dim >= 2 && (whichinterface < 1 || whichinterface > 2 * dim - 2))
        fail("whichinterface out of range.");
    if (dim == 1) {
        if (ch != 'l' && ch != 'r') fail("ch ill-defined.");
        // The 1D arrays hold the left end at index 0 and the right end at 1. Here ch alone selects
        // the end, and whichinterface is not used.
        const std::size_t end = ch == 'l' ? 0 : 1;
        return c::currentbnd1dv[end] == 3 ? c::bndval1dv[end] : 0.0;
    }
    if (ch == 'x') {
        // Without this test an inner node would be taken for the upper side, since the side is
        // chosen by i == 1 alone.
        if (i != 1 && i != g::n_1) fail("Internal inconsistency.");
        return face(c::currentbnd_xm, c::bndval_xm, i == 1 ? 1 : 2, j, k, whichinterface);
    }
    if (ch == 'y') {
        if (j != 1 && j != g::n_2) fail("Internal inconsistency.");
        return face(c::currentbnd_ym, c::bndval_ym, j == 1 ? 1 : 2, i, k, whichinterface);
    }
    if (ch == 'z' && dim == 3) {
        if (k != 1 && k != g::n_3) fail("Internal inconsistency.");
        return face(c::currentbnd_zm, c::bndval_zm, k == 1 ? 1 : 2, i, j, whichinterface);
    }
    // Also reached for "z" in 2D. As fail never returns, the function needs no return value here.
    fail("ch ill-defined.");
}

// The plain product, with no sign or charge factor added: the caller's units and the sign of the
// gradient carry through.
double getcurrentdriftdiffusion(double density, double mobility, double gradient) {
    return density * mobility * gradient;
}

} // namespace sq3::current_functions
