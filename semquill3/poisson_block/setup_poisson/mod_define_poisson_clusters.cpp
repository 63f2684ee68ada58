/*
 * Turns the contact records of the input into the boundary data of the Poisson problem.
 * define_poisson_clusters sets the periodic flag, gives the planes their defaults and refuses
 * contact kinds it cannot take. Fermi and Fermi-linear contacts then only set quasi-Fermi levels
 * through fermi_setters, while ohmic, Schottky, Dirichlet and Neumann contacts become numbered
 * records in poisson_clusterm. The cell lookup poisson_contact_cells is built last, from the
 * finished records. Results are left in the shared poisson and poisson_1d state, and
 * poisson_control::built_inl changes both which contacts count and which values they get.
 */
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"

#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <cmath>
#include <string>

namespace sq3::mod_define_poisson_clusters {

namespace {

// These two are plain functions with the exact signatures of fermi_level_setters, so the table can
// hold them as pointers.
void uniform_setter(int cluster, double level, std::string_view carrier) {
    modify_fermi_level::applyfermitoregioncluster(cluster, level, carrier);
}
void linear_setter(int cluster, double left, double right, int direction) {
    modify_fermi_level::applyfermitoregionclusterlinear(cluster, left, right, direction);
}

} // namespace

fermi_level_setters fermi_setters{uniform_setter, linear_setter};

// Puts the standard setters back, so a replacement made through fermi_setters does not outlive a
// reset.
void reset() {
    fermi_setters = {uniform_setter, linear_setter};
}

namespace {

const run_state::registrar registered{reset};

namespace pr = mod_poisson_regions;
namespace masks = module_common_masks;
using namespace sq3::poisson;

// Callers rely on stop() ending the run: contact_on, for one, has no return after its call to
// fail.
[[noreturn]] void fail(std::string_view text) {
    out::print({"Error define_poisson_clusters: " + std::string(text)});
    stop();
}

// EN22.12 is Fortran's engineering notation, whose exponent is a multiple of three: 0.25 reads
// 250.000000000000E-03.
void en_line(std::string_view text, double value, std::string_view unit) {
    out::write("(A,EN22.12,A)", {text, value, unit});
}

void dashes() {
    out::print({std::string(77, '-')});
}

// The contact record that covers region cluster rc.
const pois_info& contact_on(int rc) {
    // The first matching record wins and a cluster without one is fatal, so callers need no check.
    // The reference points into poisson_regions and holds only while that list is unchanged.
    for (const auto& r : pr::poisson_regions)
        if (r.region_cluster_number == rc) return r;
    fail("Internal error.");
}

bool per(int axis) {
    // axis counts x, y, z from 1 and indexes the array unchecked, so callers must pass 1 to 3.
    // Only the exact text "per" means periodic.
    const std::string* c[] = {&control_numeric::poissonboundcond_x_c, &control_numeric::poissonboundcond_y_c,
                              &control_numeric::poissonboundcond_z_c};
    return *c[axis - 1] == "per";
}

void create_planes() {
    using gitter::n_1, gitter::n_2, gitter::n_3;
    const int dim = masks::domain_dimension;
    // Both ends start as kind 1 with value 0, the kind add_record also gets for a Neumann contact,
    // here with zero field. neumann_in_1d later replaces only the value.
    poisson_1d::poissonbnd1dv = {1, 1};
    poisson_1d::bndval1dv = {0.0, 0.0};
    // All planes are released whatever the present dimension, so none remain from an earlier
    // problem with other extents or more dimensions.
    for (auto* a : {&poissonbnd_xm, &poissonbnd_ym, &poissonbnd_zm})
        a->deallocate();
    for (auto* a : {&bndval_xm, &bndval_ym, &bndval_zm})
        a->deallocate();
    if (dim < 2) return;
    // The last extent is 2 in 2D and 4 in 3D; the middle two run over the grid directions lying in
    // the plane. With n_1 = 10, n_2 = 20 and n_3 = 5 in 3D, the x planes are 2 x 20 x 5 x 4 and
    // the z planes 2 x 10 x 20 x 4.
    const int faces = dim == 2 ? 2 : 4;
    poissonbnd_xm.allocate({2, n_2, n_3, faces}, 1);
    bndval_xm.allocate({2, n_2, n_3, faces}, 0.0);
    poissonbnd_ym.allocate({2, n_1, n_3, faces}, 1);
    bndval_ym.allocate({2, n_1, n_3, faces}, 0.0);
    if (dim == 3) {
        poissonbnd_zm.allocate({2, n_1, n_2, faces}, 1);
        bndval_zm.allocate({2, n_1, n_2, faces}, 0.0);
    }
}

void contact_header(bool outputl, std::string_view title, int rc) {
    if (!outputl) return;
    out::line("");
    out::print({title});
    out::print({"poisson-cluster-number = ", contact_on(rc).poisson_cluster_number});
    out::print({" region-cluster-number = ", rc});
}

void fermi_contacts(bool outputl, std::array<double, 2>& levels) {
    const int fermis = mod_num_of_fermis::num_of_fermis();
    if (fermis == 0) return;
    // Returning here calls no setter and leaves the shared levels at 0.
    if (poisson_control::built_inl) {
        out::print({"Fermi contacts are ignored when calculating built-in potential."});
        out::print({"This is necessary in order to treat Schottky contacts correctly."});
        return;
    }
    for (int n = 1; n <= fermis; ++n) {
        const int rc = mod_apply_fermi_to_cluster::apply_fermi_to_cluster(n);
        contact_header(outputl, "Fermi contact", rc);
        const double v = mod_voltage_for_fermi::voltage_for_fermi(n);
        if (outputl) {
            en_line("  applied voltage                      = ", v, " V");
            en_line("  Fermi level                          = ", -v, " eV");
            dashes();
        }
        // A positive voltage lowers the electron energy, hence the minus sign: 0.5 V gives a level
        // of -0.5 eV.
        fermi_setters.uniform(rc, -v, "");
        // The first two contacts also leave their levels for fermi_linear_contacts, as starting
        // values for the left and right side. A third contact still sets its own region.
        if (n <= 2) levels[static_cast<std::size_t>(n - 1)] = -v;
    }
}

// The Fermi level of the reference contact `ref` of a Fermi-linear contact.
double reference_level(const pois_info& ref, int left_or_right, int ref_number, double level) {
    // The search runs from the region cluster of the reference back to the contact number that
    // carries the voltage. If no contact matches, the level passed in is returned unchanged.
    const int rc = ref.region_cluster_number;
    const std::string& kind = ref.typeC;
    if (kind == "Fermi") {
        for (int m = 1; m <= mod_num_of_fermis::num_of_fermis(); ++m)
            if (mod_apply_fermi_to_cluster::apply_fermi_to_cluster(m) == rc)
                level = -mod_voltage_for_fermi::voltage_for_fermi(m);
    } else if (kind == "Schottky") {
        // m counts within the voltage-controlled contacts, so the count and the cluster lookup
        // must use the same selector. The ohmic branch works alike.
        for (int m = 1; m <= mod_num_of_schottkys::num_of_schottkys("voltage"); ++m)
            if (mod_apply_schottky_to_cluster::apply_schottky_to_cluster(m, "voltage") == rc)
                level = -mod_voltage_for_schottky::voltage_for_schottky(m);
    } else if (kind == "ohmic") {
        for (int m = 1; m <= mod_num_of_ohmics::num_of_ohmics("voltage"); ++m)
            if (mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(m, "voltage") == rc)
                level = -mod_voltage_for_ohmic::voltage_for_ohmic(m);
    } else if (kind == "Fermi-linear") {
        // A Fermi-linear reference has no level of its own to hand on.
        fail("Fermi-linear does not make sense here.");
    } else {
        out::print({"Error define_poisson_clusters: This case has not been tested yet."});
        out::print({"                                 LeftOrRight         = ", left_or_right});
        out::print({"               ReferenceClusterV(LeftOrRight)        = ", ref_number});
        out::print({"poisson_regions(ReferenceClusterV(LeftOrRight))%typeC = " + kind});
        stop();
    }
    return level;
}

void fermi_linear_contacts(bool outputl, std::array<double, 2>& levels) {
    const int linears = mod_num_of_fermis_linear::num_of_fermis_linear();
    if (linears == 0) return;
    if (poisson_control::built_inl) {
        out::print({"Fermi-linear contacts are ignored when calculating built-in potential."});
        out::print({"This is necessary in order to treat Schottky contacts correctly."});
        return;
    }
    for (int n = 1; n <= linears; ++n) {
        const int rc = modapplyfermilineartocluster::apply_fermilinear_to_cluster(n);
        const pois_info& r = contact_on(rc);
        const auto& refs = r.fermilinear_bc.reference_clusterv;
        // A contact that refers to itself would need its own level in order to find it, so this is
        // ruled out before any level is looked up.
        if (r.poisson_cluster_number == refs[0] || r.poisson_cluster_number == refs[1]) {
            out::print({"Error define_poisson_clusters: The reference cluster for the"});
            out::print({"Fermi-linear contact cannot be equal to the Fermi-linear cluster number."});
            out::print({"Fermi-linear contact"});
            out::print({"poisson-cluster-number = ", r.poisson_cluster_number});
            out::print({" reference-clusters    = ", refs[0], refs[1]});
            stop();
        }
        if (outputl) {
            contact_header(true, "Fermi-linear contact", rc);
            out::print({" reference-clusters    = ", refs[0], refs[1]});
        }
        for (int lr = 1; lr <= 2; ++lr) {
            const int ref = at1(refs, lr);
            // The reference is used as a position in poisson_regions, counted from 1, so it is
            // checked before region() is called. With 4 records, both 0 and 5 stop the run.
            if (ref < 1 || ref > static_cast<int>(pr::poisson_regions.size())) {
                out::print({"Error define_poisson_clusters: Fermi-linear reference cluster not defined."});
                out::print({" reference-clusters    = ", refs[0], refs[1]});
                stop();
            }
            // level refers into the shared pair, so a side whose reference matches no contact
            // keeps what the slot held, from fermi_contacts or from an earlier Fermi-linear
            // contact.
            double& level = at1(levels, lr);
            level = reference_level(pr::region(ref), lr, ref, level);
            if (outputl) out::print({" FermiLevelsV(", lr, ") = ", level, " [eV]"});
        }
        if (outputl) dashes();
        // Both sides must be settled before this call, since it hands over the left and the right
        // level together; the final 1 is the direction.
        fermi_setters.linear(rc, levels[0], levels[1], 1);
    }
}

// One record of the list: its contact, points, kind and value.
void add_record(int& c, int rc, std::span<const int> points, int kind, double value, bool outputl,
                std::string_view title, std::string_view label, std::string_view unit) {
    // c is the number of the record, counted from 1 and raised before use, so the caller starts it
    // at 0 and it ends equal to the number of records written. The record must already exist: the
    // list is sized beforehand and does not grow here.
    ++c;
    poisson_cluster& p = cluster(c);
    const pois_info& r = contact_on(rc);
    contact_header(outputl, title, rc);
    if (outputl) out::print({"Internal Poisson boundary condition no. inside the code = ", c});
    p.poisson_cluster_number = r.poisson_cluster_number;
    // The points are copied, so the span has to stay valid only during this call and may view a
    // temporary.
    p.grid_pointsv.assign(points.begin(), points.end());
    p.num_points = static_cast<int>(points.size());
    p.kind_point = kind;
    p.bndvalv = {value, 0.0, 0.0};
    if (outputl) {
        en_line(label, value, unit);
        dashes();
    }
}

void electrolyte_lines() {
    const auto phi = mod_electrolyteinquiryfuncs::electrolytephiinfinity(1);
    out::print({"Electrolyte: Reference potential that enters the Poisson-Boltzmann equation:"});
    en_line("  => PhiInfinityV(0) = ", phi[0], " V (equilibrium)");
    en_line("  => PhiInfinityV(1) = ", phi[1], " V (gate electrode in electrolyte)");
    out::print(
        {"CHECK: Probably do something like this:  PhiInfinityV(1) = PhiInfinityV(0) + potential * phi0"});
}

// The end of a one-dimensional domain that a single Neumann contact touches:
// 1 when it holds the first cell, 2 when it holds the last.
int neumann_end(std::span<const int> points) {
    // Cells lie between grid points, so n_1 points give n_1 - 1 cells. With n_1 = 101, the points
    // {1, 2, 3} hold cell 1 and give end 1, while {99, 100} hold the last cell and give end 2.
    const int last = gitter::n_1 - 1;
    bool left = false, right = false;
    for (int m : points) {
        left = left || m == 1;
        right = right || m == last;
    }
    if (left == right)
        fail("A single Neumann contact in 1D must hold the first or the last cell of the domain, not both or "
             "neither.");
    return left ? 1 : 2;
}

// bndval1dv has one slot for each end of the domain, which limits the Neumann contacts to two.
void neumann_in_1d(int n, int neumanns, std::span<const int> points, double field, bool outputl) {
    if (neumanns > 2) fail("Only two Neumann boundary conditions possible in 1D.");
    if (neumanns == 2) {
        // With two contacts the list order decides: contact 1 writes the left value and contact 2
        // the right one, without a look at points.
        at1(poisson_1d::bndval1dv, n) = field;
        if (outputl) {
            out::print(
                {"Warning define_poisson_clusters: Please check if Neumann boundary conditions are set "
                 "correctly in 1D."});
            out::print({"Left  boundary (Neumann): poisson-cluster-number = 1"});
            out::print({"Right boundary (Neumann): poisson-cluster-number = 2"});
            out::print({"Warning define_poisson_clusters: Neumann not tested yet for 1D."});
        }
    } else {
        // The number of a lone contact says nothing about its end, so its cells decide. The other
        // end keeps the zero from create_planes.
        const int end = neumann_end(points);
        at1(poisson_1d::bndval1dv, end) = field;
        if (outputl) {
            out::print({end == 1 ? "Left  boundary (Neumann): poisson-cluster-number = 1"
                                 : "Right boundary (Neumann): poisson-cluster-number = 2"});
            out::print({"Warning define_poisson_clusters: Please check if Neumann boundary"});
            out::print({"conditions are set correctly in 1D."});
            out::print({"Warning define_poisson_clusters: Neumann not tested yet for 1D."});
        }
    }
    if (mod_ion_content::ion_presentl) electrolyte_lines();
}

} // namespace

void define_poisson_clusters(bool outputl) {
    using namespace sq3;
    // Everything from an earlier definition is dropped first, so the function can run again after
    // built_inl or the contacts change, and the early return below leaves no old records behind.
    setperiodicboundaryconditions();
    create_planes();
    poisson_clusterm.clear();
    poisson_contact_cells.clear();
    num_poisson_clusters = 0;

    const int ohmics_v = mod_num_of_ohmics::num_of_ohmics("voltage");
    const int ohmics_c = mod_num_of_ohmics::num_of_ohmics("current");
    const int schottkys_v = mod_num_of_schottkys::num_of_schottkys("voltage");
    const int schottkys_c = mod_num_of_schottkys::num_of_schottkys("current");
    const int dirichlets = mod_num_of_dirichlets::num_of_dirichlets();
    const int neumanns = mod_num_of_neumanns::num_of_neumanns();
    const int mixed = mod_num_of_mixed::num_of_mixed();

    // A contact the equation cannot take would leave its region unfixed
    // without notice: the run ends instead.
    if (mixed > 0)
        fail("Mixed                        boundary conditions not implemented. So they are ignored.");
    if (ohmics_c > 0)
        fail("Ohmic current-controlled     boundary conditions not implemented. So they are ignored.");
    if (schottkys_c > 0)
        fail("Schottky current-controlled  boundary conditions not implemented. So they are ignored.");

    // Levels that no contact provides start at 0 eV.
    std::array<double, 2> fermi_levels{0.0, 0.0};
    // The order matters, because the Fermi-linear step starts from the levels the Fermi step
    // leaves. Neither adds a record, so both stand outside the count below.
    fermi_contacts(outputl, fermi_levels);
    fermi_linear_contacts(outputl, fermi_levels);

    // The count sizes the list, so it must cover exactly the four loops below; the check after
    // them catches a mismatch. Records are numbered in loop order: with two ohmic, one Schottky
    // and one Dirichlet contact, the Dirichlet one is record 4.
    num_poisson_clusters = ohmics_v + schottkys_v + dirichlets + neumanns;
    // A device with Fermi contacts alone ends here, with its levels set, no records and a cleared
    // cell lookup.
    if (num_poisson_clusters == 0) return;
    poisson_clusterm.assign(static_cast<std::size_t>(num_poisson_clusters), poisson_cluster{});

    const bool built_in = poisson_control::built_inl;
    const double phi0 = mod_input_scaling::phi0;
    int c = 0;
    // For the built-in potential an ohmic contact takes kind 1 with value 0, the same as a
    // zero-field Neumann contact. Otherwise it takes kind 3 with its voltage times phi0.
    for (int n = 1; n <= ohmics_v; ++n) {
        const int rc = mod_apply_ohmic_to_cluster::apply_ohmic_to_cluster(n, "voltage");
        const auto points = mod_ohmic_grid_points::ohmic_grid_points(rc);
        if (built_in)
            add_record(c, rc, points, 1, 0.0, outputl,
                       "Ohmic Poisson boundary condition (voltage controlled)",
                       "  applied voltage (built-in)                              = ", " V");
        else
            add_record(c, rc, points, 3, mod_voltage_for_ohmic::voltage_for_ohmic(n) * phi0, outputl,
                       "Ohmic Poisson boundary condition (voltage controlled)",
                       "  applied voltage                                         = ", " V");
    }
    // For the built-in potential the barrier replaces the voltage and has a kind of its own, 4.
    // Dividing by the electron charge turns the barrier energy into a potential, and the absolute
    // value keeps the sign of the charge out of it.
    for (int n = 1; n <= schottkys_v; ++n) {
        const int rc = mod_apply_schottky_to_cluster::apply_schottky_to_cluster(n, "voltage");
        const auto points = mod_schottky_grid_points::schottky_grid_points(rc);
        if (built_in)
            add_record(c, rc, points, 4,
                       mod_barrier_for_schottky::barrier_for_schottky(n, "voltage") * mod_input_scaling::e0 /
                           std::abs(mod_physical_constants::electron_charge),
                       outputl, "Schottky Poisson boundary condition (voltage controlled)",
                       "  Schottky barrier (built-in)         = ", " V");
        else
            add_record(c, rc, points, 3, mod_voltage_for_schottky::voltage_for_schottky(n) * phi0, outputl,
                       "Schottky Poisson boundary condition (voltage controlled)",
                       "  applied voltage (Schottky contact)  = ", " V");
    }
    for (int n = 1; n <= dirichlets; ++n) {
        const int rc = mod_apply_dirichlet_to_cluster::apply_dirichlet_to_cluster(n);
        // Unlike the two loops above, this one ignores built_inl: a Dirichlet contact gets the
        // same potential in both cases.
        const double p = mod_potential_for_dirichlet::potential_for_dirichlet(n) * phi0;
        add_record(c, rc, mod_dirichlet_grid_points::dirichlet_grid_points(rc), 2, p, outputl,
                   "Dirichlet Poisson boundary condition",
                   "  potential                                               = ", " V");
        if (mod_ion_content::ion_presentl) {
            // With ions present, the electrolyte reference follows the contact: both entries get
            // p, and they must be set before electrolyte_lines reads them back. Several Dirichlet
            // contacts set it in turn.
            mod_electrolyteinquiryfuncs::setelectrolytephiinfinity(1, {p, p});
            electrolyte_lines();
        }
    }
    for (int n = 1; n <= neumanns; ++n) {
        const int rc = mod_apply_neumann_to_cluster::apply_neumann_to_cluster(n);
        const auto points = mod_neumann_grid_points::neumann_grid_points(rc);
        const double field = mod_field_for_neumann::field_for_neumann(n);
        add_record(c, rc, points, 1, field, outputl, "Neumann Poisson boundary condition",
                   "  electric field                                          = ", " V/m");
        // This check follows add_record, so with outputl on, the contact is described before the
        // run ends.
        if (masks::domain_dimension != 1) fail("Neumann not yet implemented for 2D and 3D.");
        neumann_in_1d(n, neumanns, points, field, outputl);
    }
    if (c != num_poisson_clusters) fail("Internal error.");

    // This must follow the loops, as it reads the points of the finished records. The accessor
    // returns a reference, so it copies no list.
    poisson_contact_cells.build(
        poisson_clusterm, [](const poisson_cluster& p) -> const std::vector<int>& { return p.grid_pointsv; });
}

// Only a one-dimensional domain has a flag to set here; 2D and 3D pass through, and any other
// dimension is fatal.
void setperiodicboundaryconditions() {
    switch (masks::domain_dimension) {
    case 1: {
        // The single domain axis may lie along x, y or z: a mask of {3} takes the z setting. An
        // empty mask becomes 0 and fails the range check, which protects the lookup in per.
        const int d = masks::mask_domain_to_xyz.empty() ? 0 : masks::mask_domain_to_xyz[0];
        if (d < 1 || d > 3) fail("Simulation direction ill-defined.");
        poisson_1d::periodic1dl = per(d);
        break;
    }
    case 2:
    case 3:
        break;
    default:
        out::print({"Error SetPeriodicBoundaryConditions: domain_dimension ill-defined."});
        stop();
    }
}

void getperiodicboundarycondpoisson(std::array<bool, 3>& periodiclv) {
    // Entries follow the domain axes, not x, y, z. A 2D domain with mask {1, 3} gets the x flag in
    // entry 0 and the z flag in entry 1, and entry 2 stays false. A dimension outside 1 to 3
    // leaves all three false.
    periodiclv = {false, false, false};
    const auto& m = masks::mask_domain_to_xyz;
    const int dim = masks::domain_dimension;
    if (dim == 1) {
        const int m1 = m.empty() ? 0 : m[0];
        if (m1 < 1 || m1 > 3) {
            out::print({"Error GetPeriodicBoundaryCondPoisson: Simulation direction ill-defined."});
            stop();
        }
        periodiclv[0] = per(m1);
    } else if (dim == 2) {
        const int m1 = m.size() > 0 ? m[0] : 0, m2 = m.size() > 1 ? m[1] : 0;
        // The axes must rise, so together with the outer bounds tested next both lie in 1 to 3. A
        // missing entry counts as 0 and is caught here as well: a mask of {2} gives 2 >= 0.
        if (m1 >= m2) {
            out::print({"Error GetPeriodicBoundaryCondPoisson: mask_domain_to_xyz inconsistent."});
            stop();
        }
        if (m1 < 1 || m2 > 3) {
            out::print({"Error GetPeriodicBoundaryCondPoisson: Internal error."});
            stop();
        }
        periodiclv[0] = per(m1);
        periodiclv[1] = per(m2);
    } else if (dim == 3) {
        // In 3D the domain axes are taken as x, y and z directly, without reading the mask.
        periodiclv = {per(1), per(2), per(3)};
    }
}

} // namespace sq3::mod_define_poisson_clusters
