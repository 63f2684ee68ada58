/*
 * Works out how each lead of a CBR calculation touches the device: which lead and device points
 * meet, and the potential, effective mass and grid spacing at the contact. A one-dimensional
 * device takes its two end points as contacts, while in two and three dimensions every lead is a
 * cluster of grid points whose device-side plane is searched. The results go into the shared lead
 * records and the map from device points to leads. The number of contact points has to be known
 * first, since the tables of potentials and modes are sized by it.
 */
#include "CBR/setup_geometry.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::calc_cbr_states_mod {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace g = gitter;
namespace sg = mod_calculate_sg_eigenvalues;

const array1<double>& spacings(int d) {
    return d == 1 ? g::h_1v : (d == 2 ? g::h_2v : g::h_3v);
}

// The mass of a CBR carrier as the CBR keeps it: electrons as they are,
// holes with the sign reversed.
void store_mass(double& to, double mass) {
    // With any other carrier string the target keeps its old value.
    if (cc::cbr_chargec == "el")
        to = mass;
    else if (cc::cbr_chargec == "hl")
        to = -mass;
}

// Both numbers count from 1, while the carrier index is 0 for electrons and 1 for holes; anything
// other than "hl" selects the electrons.
const quantum_models::data_sg& equation(int region, int k) {
    const int carrier = cc::cbr_chargec == "hl" ? 1 : 0;
    return at1(
        at1(quantum_models::def_quantum_modelsm, region).sg_chargeV[static_cast<std::size_t>(carrier)].sg, k);
}

// Treats the two ends of the main region as leads of one point each. Potential and masses are read
// from the main region itself, as no lead cluster is involved.
void one_dimensional(std::span<const double> potential) {
    const int main = cc::main_qr_num;
    const int n = cm::devicegridpoints;
    const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(main, 1);
    // The first and the last interval of the main region.
    cm::lead(1).contact_spacing = g::h_1v(lo);
    // Spacing i lies between points i and i + 1. With lo = 1 and hi = 101 the two contacts take
    // spacings 1 and 100.
    cm::lead(2).contact_spacing = g::h_1v(hi - 1);
    for (auto& l : cm::cbr_leadv) {
        l.num_contact_points = 1;
        cm::renew(l.lead_potentialm, {1, cm::total_num_sg}, "Setup_geometry", "lead_potentialM");
        l.contact_to_leadv(1) = 1;
        l.lead_points_xyzv = {1, 1, 1};
    }
    // These device points must be set before the loop over the equations, which looks up the lead
    // potentials through them.
    cm::lead(1).contact_to_devicev(1) = 1;
    cm::lead(2).contact_to_devicev(1) = n;

    farray<char, 2> inside({n, 2});
    farray<double, 2> octant_masses({n, 2});
    // n points bound n - 1 intervals, and the contacts take the masses of the first and the last,
    // so the device needs at least two points.
    std::vector<double> interval_masses(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int s = 1; s <= cm::total_num_sg; ++s) {
        const auto [k, j] = allocate_cbr_mod::getschroedingerinfo(s);
        out::write("(A,I2,A)",
                   {" CBR: effective masses for Schroedinger equation no. ", s, " (CBR numbering)"});
        // The masses are first collected on the octants around each point and then reduced to one
        // value per interval, from which the two end values are taken.
        sg::mapmassesonoctants(main, k, j, cc::cbr_chargec, inside, octant_masses);
        sg::detail::cell_masses(inside, octant_masses, interval_masses);
        store_mass(cm::lead(1).effective_massv(s), interval_masses.front());
        store_mass(cm::lead(2).effective_massv(s), interval_masses.back());
        for (int lead = 1; lead <= cc::num_leads; ++lead) {
            auto& l = cm::lead(lead);
            l.lead_potentialm(1, s) =
                sg::getpotential(main, k, cc::cbr_chargec, l.contact_to_devicev(1), potential);
            out::write("(A,I2,A,en18.8,A)",
                       {" Lead ", lead, ": effective mass = ", l.effective_massv(s), " [m0]"});
        }
    }
}

// The contact points of one lead: its points on the face towards the device,
// in their order in the lead's cluster, with the device point behind each.
void contacts_of(int lead, std::span<const double> potential) {
    auto& l = cm::lead(lead);
    const int r = l.lead_qr_num, d = l.propagation_direction, dim = module_common_masks::domain_dimension;
    const int nc = l.num_contact_points;
    const auto [min_prop, max_prop] = structure_functions::getquclusterminmaxgridpoints(r, d);
    // A lead below the device faces it with its highest plane and finds the device one index
    // further up; any other lead uses its lowest plane and looks down. A lead on planes 1 and 2
    // below the device has face 2 and device plane 3; one on planes 9 and 10 above it has face 9
    // and device plane 8.
    const int face = l.lead_below_device_l ? max_prop : min_prop;
    const int step = l.lead_below_device_l ? 1 : -1;
    const auto wrong_face = [&](int found) {
        out::print({"Error Setup_geometry: The contact face of lead no. ", lead, " (quantum region ", r,
                    ") holds ", found, " grid points,"});
        out::print({"but the lead needs half its grid points: ", nc,
                    ". Both planes of a lead must hold the same points."});
        stop();
    };
    int m = 0;
    for (int k = 1; k <= g::dim_qrv(r); ++k) {
        if (g::inv_quantumreg_numm(r, k, d) != face) continue;
        // The test comes before the tables are written, so a surplus point never goes past the nc
        // entries. The rest is counted only for the message: with nc = 20 and 25 points on the
        // face, m stops at 21 and the remaining 4 make 25.
        if (++m > nc) {
            int found = m;
            for (int rest = k + 1; rest <= g::dim_qrv(r); ++rest)
                if (g::inv_quantumreg_numm(r, rest, d) == face) ++found;
            wrong_face(found);
        }
        l.contact_to_leadv(m) = k;
        // The potential is taken at the lead's own point k in the lead's region, not at the device
        // point behind it.
        for (int s = 1; s <= cm::total_num_sg; ++s)
            l.lead_potentialm(m, s) = sg::getpotential(r, allocate_cbr_mod::getschroedingerinfo(s).first,
                                                       cc::cbr_chargec, k, potential);
        // Axes beyond the dimension of the domain keep index 1, so a two-dimensional run looks up
        // the grid with a third index of 1.
        std::array<int, 3> node{1, 1, 1};
        for (int a = 1; a <= dim; ++a)
            node[static_cast<std::size_t>(a - 1)] = g::inv_quantumreg_numm(r, k, a);
        node[static_cast<std::size_t>(d - 1)] += step;
        // The region has to be checked first, because the point number counts within its own
        // region. Zero marks a neighbour outside the main region.
        const int p = g::quantum_gridm(node[0], node[1], node[2]) == cc::main_qr_num
                          ? g::quantumreg_numm(node[0], node[1], node[2])
                          : 0;
        if (p == 0) {
            out::print({"Error Setup_geometry: Contact point no. ", m, " of lead no. ", lead,
                        " has no grid point of the main quantum region behind it."});
            stop();
        }
        l.contact_to_devicev(m) = p;
        // A device point reached by several leads keeps the last one written, which is the highest
        // lead number since the leads are handled in ascending order.
        cm::grid_to_contact(p) = lead;
    }
    // Too many points were caught inside the loop, so a difference here means too few, including
    // none at all.
    if (m != nc) wrong_face(m);
}

// Sizes the tables of one lead, has contacts_of fill them, and then derives the mass and spacing
// along the propagation direction.
void lead_of_cluster(int lead, std::span<const double> potential) {
    auto& l = cm::lead(lead);
    const int r = l.lead_qr_num, d = l.propagation_direction, dim = module_common_masks::domain_dimension;
    const double l0 = mod_input_scaling::l0;
    // The check comes before any look-up along the missing axis.
    if (d == 3 && dim == 2) stop("Error Setup_geometry: This is possible only for 3D.");
    out::write("(A,I2,A,I8)",
               {" number of     (quantum) grid points in lead no. ", lead, ": ", g::dim_qrv(r)});
    // A lead consists of two equal planes, of which one touches the device: 122 points give 61
    // contact points. contacts_of checks this count against the plane it finds.
    l.num_contact_points = g::dim_qrv(r) / 2;
    out::write("(A,I2,A,I8)",
               {" number of new (quantum) grid points in lead no. ", lead, ": ", l.num_contact_points});
    cm::renew(l.lead_potentialm, {l.num_contact_points, cm::total_num_sg}, "Setup_geometry",
              "lead_potentialM");
    l.lead_points_xyzv = {1, 1, 1};
    for (int a = 1; a <= dim; ++a) {
        const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(r, a);
        l.lead_points_xyzv[static_cast<std::size_t>(a - 1)] = hi - lo + 1;
        out::write("(A,I1,A,I2,A,I7)", {" number of (quantum) grid points along direction ", a,
                                        " in lead no. ", lead, ": ", hi - lo + 1});
    }
    contacts_of(lead, potential);

    const int cells = g::map_qr_halvardv(r).number_of_points;
    for (int s = 1; s <= cm::total_num_sg; ++s) {
        const auto [k, j] = allocate_cbr_mod::getschroedingerinfo(s);
        // The masses per cell and axis that the single-band Hamiltonian takes.
        const auto& masses = dim == 2 ? equation(r, k).mass_xym : equation(r, k).mass_xyzm;
        // Plain mean over the cells of the lead, each with the same weight whatever its size, for
        // the propagation axis only: cells of 0.2 and 0.4 give 0.3. A lead without cells gets 0.
        double sum = 0.0;
        for (int p = 1; p <= cells; ++p)
            sum += masses(j, p, d);
        const double mean = cells > 0 ? sum / cells : 0.0;
        if (cc::cbr_chargec == "hl") {
            out::print(
                {"The mass of 'CBR_LeadV(lead)%effective_massV' is negative for holes, and positive for "
                 "electrons."});
            out::print(
                {"At least, this is the case in a 1D simulation. Check this here and very likely, a negative "
                 "sign"});
            out::print({"has to be added here."});
        }
        // For holes the sign is reversed in store_mass, so a mean of -0.5 is stored as 0.5.
        store_mass(l.effective_massv(s), mean);
    }

    const auto [min_prop, max_prop] = structure_functions::getquclusterminmaxgridpoints(r, d);
    (void)max_prop;
    out::write("(A,I2,A,I6)", {" Lead ", lead, ": min_prop = ", min_prop});
    if (d >= 1 && d <= 3) {
        static const char* const lines[3] = {" propagation direction: 'x', h_1V(x_min_prop) = ",
                                             " propagation direction: 'y', h_2V(y_min_prop) = ",
                                             " propagation direction: 'z', h_3V(z_min_prop) = "};
        // This is the interval that starts at the lead's lowest plane, whichever side the device
        // is on. It is stored unscaled; the division by l0 serves the printed nanometres only.
        l.contact_spacing = spacings(d)(min_prop);
        out::write("(A,     F10.3,A)", {lines[d - 1], l.contact_spacing / l0, " [nm]"});
    }
    out::write("(A,I2,A,F10.3,A)",
               {" Lead ", lead, ":                contact grid spacing = ", l.contact_spacing / l0, " [nm]"});
    for (int s = 1; s <= cm::total_num_sg; ++s)
        out::write("(A,     F10.3,A)",
                   {"                             effective masses = ", l.effective_massv(s), " [m0]"});
}

} // namespace

// The lead records must already name each lead's region, propagation direction and side of the
// device when the domain has more than one dimension.
void setup_geometry(std::span<const double> potential) {
    if (module_common_masks::domain_dimension == 1)
        one_dimensional(potential);
    else
        for (int lead = 1; lead <= cc::num_leads; ++lead)
            lead_of_cluster(lead, potential);
    // The mode matrices are square in the number of contact points, which both branches above have
    // set by now.
    for (auto& l : cm::cbr_leadv)
        cm::renew(l.lead_modesm, {l.num_contact_points, l.num_contact_points}, "Setup_geometry",
                  "lead_modesM");
}

} // namespace sq3::calc_cbr_states_mod
