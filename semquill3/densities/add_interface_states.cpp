/*
 * Turns the states listed for the material interfaces into a flat table, and computes from that
 * table the sheet charge, or its derivative with respect to the potential, on the faces of the
 * multiple points. defineinterfacestates must run first: it fills the parallel vectors of
 * interfacestates, which interfacedensity then reads for each multiple point and entry. There
 * getrelevantinterfaces picks the faces, a formula for the state type gives a value in e/cm^2, and
 * the sums are scaled to C/m^2 at the end. The potential of an electrolyte enters relative to a
 * reference value, and a separate function averages the potential over an electrolyte's volume.
 */
#include "densities/add_interface_states.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/ion_inquiry_funcs.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/interfaces/if_state_inquiry_funcs.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sq3::interfacestates {

// The vectors below run in parallel: element s - 1 of each belongs to entry s, and
// num_interface_states is their common length after a non-empty definition. A new vector must also
// be added to clear_entries and allocate_entries, or it falls out of step.
int num_interface_states = 0;
std::vector<std::array<int, 2>> pos_interface_statesv;
std::vector<std::string> state_typev;
std::vector<double> density_interface_statev;
std::vector<int> num_energy_levelsv;
// Holds one energy per entry, not one per level. This works because trap_entry stops the run
// unless a trap has exactly one level; the degeneracies follow the same layout.
std::vector<double> energy_interface_statev;
std::vector<int> level_degeneraciesv;
std::vector<int> relevant_bandedgev;
std::vector<double> ads_constv, diss_constv, conc_ionsv, ph_valuev;

namespace {

void clear_entries() {
    num_interface_states = 0;
    pos_interface_statesv.clear();
    state_typev.clear();
    density_interface_statev.clear();
    num_energy_levelsv.clear();
    energy_interface_statev.clear();
    level_degeneraciesv.clear();
    relevant_bandedgev.clear();
    ads_constv.clear();
    diss_constv.clear();
    conc_ionsv.clear();
    ph_valuev.clear();
}

const run_state::registrar registered{clear_entries};

} // namespace

} // namespace sq3::interfacestates

namespace sq3::mod_defineinterfacestates {

namespace {

namespace ist = interfacestates;
namespace q = mod_if_state_inquiry_funcs;

// assign replaces whatever an earlier definition left, so no old value survives. Fields that a
// state type does not use keep these zeros, for example the adsorption constant of a trap.
void allocate_entries(int n) {
    const auto size = static_cast<std::size_t>(n);
    ist::pos_interface_statesv.assign(size, {0, 0});
    ist::state_typev.assign(size, {});
    ist::density_interface_statev.assign(size, 0.0);
    ist::num_energy_levelsv.assign(size, 0);
    ist::energy_interface_statev.assign(size, 0.0);
    ist::level_degeneraciesv.assign(size, 0);
    ist::relevant_bandedgev.assign(size, 0);
    ist::ads_constv.assign(size, 0.0);
    ist::diss_constv.assign(size, 0.0);
    ist::conc_ionsv.assign(size, 0.0);
    ist::ph_valuev.assign(size, 0.0);
}

// The material pair of interface k (the last pair in row order wins); 0 0
// when no pair carries k, so the entry applies nowhere.
void material_pair(int j, int k, int listed) {
    // Only pairs with m1 <= m2 are searched, so the stored pair is in ascending order. Code that
    // compares it with the materials of a point has to allow for the order itself, as split does.
    const int m = mod_mat_interfaces::mat_interface_to_int_num.extent(1);
    for (int m1 = 1; m1 <= m; ++m1)
        for (int m2 = m1; m2 <= m; ++m2)
            if (q::interface_number(m1, m2) == k) {
                at1(ist::pos_interface_statesv, j) = {m1, m2};
                // The count recorded for the pair must agree with the length of the list being
                // expanded, otherwise the two sources of the interface data contradict each other
                // and the run ends.
                if (q::number_of_if_states(m1, m2) != listed)
                    stop("Error DefineInterfaceStates: Internal error.");
            }
}

void electrolyte_entry(int j, int t) {
    const double k1 = q::if_state_ads_const(t);
    if (k1 < 0.0) stop("Error DefineInterfaceStates: Adsorption constant negative.");
    const double k2 = q::if_state_diss_const(t);
    if (k2 < 0.0) stop("Error DefineInterfaceStates: Dissociation constant negative.");
    // Ion concentration and pH come from electrolyte 1 for every electrolyte entry, while the two
    // reaction constants belong to state t.
    const double c = mod_electrolyteinquiryfuncs::electrolyte_conc_ions(1);
    if (c < 0.0) stop("Error DefineInterfaceStates: Concentration of ions negative.");
    const double ph = mod_electrolyteinquiryfuncs::electrolyte_ph_value(1);
    if (ph < 0.0) stop("Error DefineInterfaceStates: pH value negative.");
    at1(ist::ads_constv, j) = k1;
    at1(ist::diss_constv, j) = k2;
    at1(ist::conc_ionsv, j) = c;
    at1(ist::ph_valuev, j) = ph;
}

void trap_entry(int j, int t) {
    const int levels = q::num_of_if_state_levels(t);
    if (levels > 1) stop("Error DefineInterfaceStates: number-of-energy-levels > 1 not implemented yet.");
    if (levels < 1) stop("Error DefineInterfaceStates: No energy level for interface states specified.");
    at1(ist::num_energy_levelsv, j) = levels;
    // With exactly one level ensured above, the first element is the whole list.
    at1(ist::energy_interface_statev, j) = at1(q::if_state_energies(t), 1);
    at1(ist::level_degeneraciesv, j) = at1(q::if_state_degeneracies(t), 1);
    at1(ist::relevant_bandedgev, j) = 1;
}

} // namespace

void defineinterfacestates() {
    // The count is cleared before the early returns. With a count of 0 interfacedensity returns
    // zeros without reading the vectors, so they need no clearing here.
    ist::num_interface_states = 0;
    const auto& lists = mod_interface_to_state_num::ifs_to_states;
    if (!lists) return;
    const int interfaces = static_cast<int>(lists->size());
    // The first pass only counts, so that all vectors get their final size before the second pass
    // writes to them. Lists of 2 and 1 states give n = 3: entries 1 and 2 for interface 1, entry 3
    // for interface 2. A state listed at two interfaces gets an entry for each.
    int n = 0;
    for (int k = 1; k <= interfaces; ++k)
        n += static_cast<int>(q::if_state_numbers(k).size());
    ist::num_interface_states = n;
    if (n == 0) return;
    allocate_entries(n);
    int j = 0;
    for (int k = 1; k <= interfaces; ++k) {
        const auto& states = q::if_state_numbers(k);
        for (int t : states) {
            ++j;
            material_pair(j, k, static_cast<int>(states.size()));
            const std::string type = q::if_state_type(t);
            if (type == "electrolyte") {
                electrolyte_entry(j, t);
            } else if (type == "trap") {
                // The types "fixed-charge" and "gas" need no data beyond the density and type
                // stored below; any type outside the four ends the run.
                trap_entry(j, t);
            } else if (type != "fixed-charge" && type != "gas") {
                out::line("Error DefineInterfaceStates: State type must be 'trap', 'fixed-charge' or "
                          "'electrolyte.'");
                stop();
            }
            at1(ist::density_interface_statev, j) = q::if_state_density(t);
            at1(ist::state_typev, j) = type;
        }
    }
    if (j != n) stop("Error DefineInterfaceStates: Internal error 'num_interface_states'.");
}

} // namespace sq3::mod_defineinterfacestates

namespace sq3::mod_interfacedensity {

namespace {

namespace ist = interfacestates;
namespace g = gitter;
namespace src = grid_sources;

// The faces of each dimension as octant pairs (element f - 1: face f).
constexpr std::array<std::array<int, 2>, 4> faces2d{{{1, 2}, {1, 3}, {3, 4}, {2, 4}}};
// The order matters to getrelevantinterfaces: faces 1 to 4 join octants o and o + 4, faces 5 to 8
// join o and o + 2, and faces 9 to 12 join o and o + 1. Its ranges for flat interfaces rely on
// these three groups.
constexpr std::array<std::array<int, 2>, 12> faces3d{
    {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {1, 3}, {2, 4}, {5, 7}, {6, 8}, {1, 2}, {3, 4}, {5, 6}, {7, 8}}};

double charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// Every listed octant holds material a, or every one holds b.
bool all_of(std::span<const int> materials, std::initializer_list<int> octants, int a) {
    return std::all_of(octants.begin(), octants.end(), [&](int o) { return at1(materials, o) == a; });
}

// Octant groups `lower` and `upper` hold the two materials, one each.
bool split(std::span<const int> materials, std::initializer_list<int> lower, std::initializer_list<int> upper,
           int m1, int m2) {
    // Either group may hold either material, so the result does not depend on the order of the
    // stored pair.
    return (all_of(materials, lower, m1) && all_of(materials, upper, m2)) ||
           (all_of(materials, lower, m2) && all_of(materials, upper, m1));
}

void flag_range(std::span<bool> flags, int first, int last) {
    for (int f = first; f <= last; ++f)
        at1(flags, f) = true;
}

// The site-binding charge (mode 0) or its derivative, in e/cm^2.
double electrolyte_charge(int s, double phi, int mode) {
    const double k1 = at1(ist::ads_constv, s), k2 = at1(ist::diss_constv, s);
    const double ns = at1(ist::density_interface_statev, s);
    const double c = at1(ist::conc_ionsv, s), ph = at1(ist::ph_valuev, s);
    const double b = charge() * physical_data::betav;
    // The potential counts from the electrolyte's reference value, so y0 = 0 where phi equals it.
    // b is the derivative of y0 with respect to phi and returns as a factor in the derivative
    // below.
    const double y0 = b * poissonboltzmannpotential(phi);
    if (control_numeric::debugl) {
        out::write("(A)", {" Electrolyte"});
        out::write("(A)", {" -----------"});
        const auto row = [](const char* label, double v, const char* unit) {
            out::write("(A,EN16.6,A)", {label, v, unit});
        };
        row(" adsorption constant:          K1  = ", k1, " [-]");
        row(" dissociation constant:        K2  = ", k2, " [-]");
        row(" electrostatic potential:      phi = ", phi, " [V]");
        row(" gate electrode U_G:  phiInfinityV = ",
            mod_electrolyteinquiryfuncs::electrolytephiinfinity(1)[0], " [V]");
        row(" |e| * (phi-U_G) / (k_B * T):  y0  = ", y0, " [-]");
        row(" |e|             / (k_B * T):  b   = ", b, " [As/J]");
        row(" density of surface sites:     Ns  = ", ns, " [cm^-2]");
        row(" pH value:                     pH  = ", ph, " [-]");
        out::write("(A)", {" concentration of relevant ions (related to pH value):"});
        row("                               c   = ", c, " [M]=[mol/l]");
    }
    // c = 1e-7 goes with pH 7, as -7 + 7 = 0. A concentration of 0, which electrolyte_entry lets
    // through, has an infinite logarithm and stops here for a finite pH, before the division by c
    // below. The test also precedes the return for ns = 0, so inconsistent data ends the run even
    // without surface sites.
    if (std::abs(std::log10(c) + ph) > 1e-12) {
        out::print({"pH_value = ", ph});
        out::print({"LOG10(c) = ", std::log10(c)});
        out::line("Error InterfaceDensity: pH value is inconsistent to concentration of relevant ions.");
        stop();
    }
    if (ns == 0.0) return 0.0;
    const double cs = c * std::exp(-y0);
    // cs and ep weigh the positively and negatively charged sites, and k1 the neutral ones. The
    // net charge thus stays between -ns and +ns, and vanishes where cs = ep; at y0 = 0 that means
    // c * c = k1 * k2.
    const double ep = k1 * k2 * std::exp(y0) / c;
    const double d = cs + k1 + ep;
    if (mode == 0) return ns * (cs - ep) / d;
    // This is the derivative of the line above, simplified with cs * ep = k1 * k2, so a change to
    // one formula must be carried into the other. With k1 = k2 = c = 1 and y0 = 0, cs = ep = 1 and
    // d = 3: the charge is 0 and the derivative -ns * b * 6 / 9. It is never positive, as the
    // constants are not negative.
    return -ns * b * k1 * (cs + ep + 4.0 * k2) / (d * d);
}

// The charge of a trap (mode 0) or its derivative, in e/cm^2; 0 where the
// first unknown has no conduction band.
double trap_charge(int s, int a, std::span<const double> potential, int mode) {
    const int n = physical_data::num_cond_bandsv(a);
    if (n < 1) return 0.0;
    const int relevant = at1(ist::relevant_bandedgev, s);
    if (relevant != 1 && relevant != 2) stop("Error InterfaceDensity: Relevant octant is wrong.");
    // The band edge and the potential are read at r, the Fermi level and the number of bands at a.
    // trap_entry stores 1, which makes r equal to a.
    const int r = relevant == 1 ? a : a + 1;
    // The search for the lowest band edge starts from NaN, meaning none found yet, and skips bands
    // whose energy is NaN. Edges NaN, 1.3 and 1.1 give ec = 1.1.
    double ec = std::numeric_limits<double>::quiet_NaN();
    for (int band = 1; band <= n; ++band) {
        const double e = physical_data::e_cm(band, r);
        if (!std::isnan(e) && (std::isnan(ec) || e < ec)) ec = e;
    }
    const double q = charge();
    const double beta = physical_data::betav;
    // x is 0 where the Fermi level equals ec - q * potential - q * level energy, so a positive
    // level energy places the trap below the band edge. A higher potential raises x.
    const double x = -beta * (ec - q * at1(potential, r) - q * at1(ist::energy_interface_statev, s) -
                              fermi_level::fermi_nv(a));
    const double g = at1(ist::level_degeneraciesv, s);
    const double ns = at1(ist::density_interface_statev, s);
    if (mode == 0) return ns * exponent_function::trap_occupancy(x, g);
    // The factor beta * q is the derivative of x with respect to the potential, by the chain rule.
    return beta * q * g * ns * exponent_function::trap_occupancy_derivative(x, g);
}

// In 1D and mode 0, the charge of an electrolyte surface spread over the
// region of ion 1.
void update_ion_correction(double sigma) {
    auto& correction = mod_ionconcentrationcorrection::ionconcentrationcorrection;
    // Outside 1D, or without ions, the correction is set to 0 rather than left alone, so that no
    // earlier value stays in effect.
    if (src::dim() > 1 || !mod_ion_content::ion_presentl) {
        correction = 0.0;
        return;
    }
    const auto& region = mod_ion_inquiry_funcs::region_of_ion(1);
    const double length = region.size() >= 2 ? at1(region, 2) - at1(region, 1) : 0.0;
    // sigma arrives in e/cm^2, before the scaling at the end of interfacedensity, hence the
    // separate factor 10000 * charge(). The division by the region's length turns the sheet charge
    // into a volume charge. A missing or empty region gives 0 instead of a division by zero. Each
    // call overwrites the previous value.
    correction = length > 0.0 ? sigma * 10000.0 * charge() / (length * mod_input_scaling::l0) : 0.0;
}

} // namespace

// Sets flags for the faces of point mp that separate the two materials of entry s. In 1D it
// returns without touching flags, so the caller handles that case. In 2D flags needs at least 4
// elements and in 3D at least 12, because faces are marked without a test of the length.
void getrelevantinterfaces(int mp, int s, std::span<const int> materials, std::span<bool> flags) {
    const int d = src::dim();
    if (d < 2) return;
    std::fill(flags.begin(), flags.end(), false);
    const int m1 = at1(ist::pos_interface_statesv, s)[0], m2 = at1(ist::pos_interface_statesv, s)[1];
    const char kind = g::punktartcv(mp);
    // For kind 'a' each face is judged alone by its two octants. In 2D, materials 1, 2, 2, 2 and
    // the pair 1 2 mark faces 1 and 2, but not faces 3 and 4, which have material 2 on both sides.
    if (kind == 'a') {
        const auto mark = [&](const auto& faces) {
            for (std::size_t f = 0; f < faces.size(); ++f) {
                const int a = at1(materials, faces[f][0]), b = at1(materials, faces[f][1]);
                if ((a == m1 && b == m2) || (a == m2 && b == m1)) flags[f] = true;
            }
        };
        if (d == 2)
            mark(faces2d);
        else
            mark(faces3d);
        return;
    }
    // The other kinds describe a flat interface: both sides must be uniform, and then all faces
    // crossing the plane are marked. For '|' in 2D, octants 1 and 3 lie opposite 2 and 4, which
    // faces 1 and 3 join. A kind without a matching split leaves all flags false.
    if (d == 2) {
        if (kind == '|' && split(materials, {1, 3}, {2, 4}, m1, m2)) {
            at1(flags, 1) = true;
            at1(flags, 3) = true;
        } else if (kind == '-' && split(materials, {1, 2}, {3, 4}, m1, m2)) {
            at1(flags, 2) = true;
            at1(flags, 4) = true;
        }
        return;
    }
    if (kind == '/' && split(materials, {1, 2, 3, 4}, {5, 6, 7, 8}, m1, m2))
        flag_range(flags, 1, 4);
    else if (kind == '-' && split(materials, {1, 2, 5, 6}, {3, 4, 7, 8}, m1, m2))
        flag_range(flags, 5, 8);
    else if (kind == '|' && split(materials, {1, 3, 5, 7}, {2, 4, 6, 8}, m1, m2))
        flag_range(flags, 9, 12);
}

// Fills sigma(face, multiple point) with the charge for mode 0 and with its derivative for any
// other mode. The potential is indexed by address, not by multiple point. The first extent of
// sigma must cover the faces of the dimension: 1, 4 or 12.
void interfacedensity(std::span<const double> potential, int mode, array2<double>& sigma) {
    const int nmp = g::num_mult_points;
    if (sigma.extent(2) != nmp)
        stop("Error InterfaceDensity: SIZE(interface_densM(1,:)) /= num_mult_points.");
    sigma.fill(0.0);
    const int n = ist::num_interface_states;
    if (n == 0) return;
    const int d = src::dim();
    const int noct = src::noct();
    const int nf = sigma.extent(1);
    std::array<int, 8> octants{}, materials{};
    std::array<bool, 12> faces{};
    // The spans cut the fixed arrays to the octants of this dimension, so that the uniformity test
    // below never compares unused elements.
    const std::span<int> oct(octants.data(), static_cast<std::size_t>(noct));
    const std::span<int> mat(materials.data(), static_cast<std::size_t>(noct));
    const std::span<bool> flags(faces.data(), static_cast<std::size_t>(std::min(nf, 12)));
    for (int mp = 1; mp <= nmp; ++mp) {
        structure_functions::getoctantsformultiplepoint(mp, oct);
        const auto p = structure_functions::getgridpointformultiplepoint(mp);
        const int a = g::addressm(p[0], p[1], p[2]);
        for (int o = 1; o <= noct; ++o)
            at1(mat, o) = at1(define_geometry::material_gridv, at1(oct, o));
        if (std::all_of(mat.begin(), mat.end(), [&](int m) { return m == mat[0]; }))
            stop("Error InterfaceDensity: No interface.");
        for (int s = 1; s <= n; ++s) {
            const std::string& type = at1(ist::state_typev, s);
            if (type == "gas") continue;
            const bool known = type == "electrolyte" || type == "fixed-charge" || type == "trap";
            if (!known) {
                out::line(
                    "Error InterfaceDensity: State type must be 'trap', 'fixed-charge' or 'electrolyte'.");
                stop();
            }
            std::fill(flags.begin(), flags.end(), false);
            if (d == 1) {
                const auto& pair = at1(ist::pos_interface_statesv, s);
                if (at1(mat, 1) == pair[0] && at1(mat, 2) == pair[1]) flags[0] = true;
            } else {
                getrelevantinterfaces(mp, s, mat, flags);
            }
            // Leaving here keeps the charge formulas, and the stops inside them, away from points
            // the entry does not touch.
            if (std::none_of(flags.begin(), flags.end(), [](bool f) { return f; })) continue;
            double value = 0.0;
            if (type == "electrolyte") {
                value = electrolyte_charge(s, at1(potential, a), mode);
            } else if (type == "fixed-charge") {
                // A fixed charge does not depend on the potential, so its derivative is 0.
                value = mode == 0 ? at1(ist::density_interface_statev, s) : 0.0;
            } else {
                value = trap_charge(s, a, potential, mode);
            }
            // Values are added, so several entries on one face sum up, and each marked face gets
            // the full sheet density rather than a share of it.
            for (int f = 1; f <= static_cast<int>(flags.size()); ++f)
                if (at1(flags, f)) sigma(f, mp) += value;
            if (type == "electrolyte") {
                // Only the charge itself feeds the correction; a derivative pass leaves it as it
                // stands.
                if (mode == 0) update_ion_correction(value);
                if (control_numeric::debugl) {
                    if (mode == 0) {
                        out::write("(A,EN16.6,A)",
                                   {"                   electrolyte_charge = ", value, " [e/cm^2]"});
                        out::write("(A,EN16.6,A)",
                                   {"        interface density electrolyte = ", sigma(1, mp), " [e/cm^2]"});
                    } else {
                        out::write("(A,EN16.6,A)",
                                   {" deriv. interface density electrolyte = ", sigma(1, mp), " [e/cm^2]"});
                    }
                }
            }
        }
    }
    // e/cm^2 to C/m^2 (derivatives to C/(m^2 V)).
    const double scale = charge() * 10000.0;
    // Scaling waits until all entries are summed, because the loop above works in e/cm^2
    // throughout. A density of 1e12 e/cm^2 becomes about 1.6e-3 C/m^2.
    for (int mp = 1; mp <= nmp; ++mp)
        for (int f = 1; f <= nf; ++f)
            sigma(f, mp) *= scale;
    if (control_numeric::debugl)
        for (int mp = 1; mp <= nmp; ++mp)
            for (int f = 1; f <= nf; ++f) {
                if (d == 1)
                    out::write("(A,I8,A,EN16.6,A)",
                               {" interface_densM(", mp, ") = ", sigma(f, mp), " [C/m^2]"});
                else
                    out::write("(A,I8,I3,A,EN16.6,A)",
                               {" interface_densM(", f, mp, ") = ", sigma(f, mp), " [C/m^2]"});
            }
}

double poissonboltzmannpotential(double phi) {
    return phi - mod_electrolyteinquiryfuncs::electrolytephiinfinity(1)[0];
}

// Returns the volume average of potentials::phiv over the grid elements that touch the given
// electrolyte. The result is printed and returned, not stored, and phiv is used as it is, without
// the shift of poissonboltzmannpotential.
double avereragepoissonboltzmannpot(int electrolyte) {
    const int d = src::dim();
    const int noct = src::noct();
    std::array<int, 8> addresses{};
    std::array<double, 8> shares{}, values{};
    std::array<bool, 8> marks{};
    const auto count = static_cast<std::size_t>(noct);
    double potential = 0.0, volume = 0.0;
    const auto& present = g::electrolyte_presentm;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                structure_functions::get_addresses_from_phys(i, j, k,
                                                             std::span<int>(addresses.data(), count));
                bool any = false;
                for (std::size_t o = 0; o < count; ++o) {
                    const int adr = addresses[o];
                    shares[o] = g::multiplepointsgridvolumev(adr);
                    // While no electrolyte map is allocated, no corner is marked, every element is
                    // skipped and the result is 0.
                    marks[o] = present.allocated() && present(adr, 1) == electrolyte;
                    values[o] = marks[o] ? potentials::phiv(adr) : 0.0;
                    any = any || marks[o];
                }
                if (!any) continue;
                // One marked corner is enough for the element's whole volume to count. The same v
                // weighs the potential sum and the volume sum, so a uniform weighting is kept
                // between elements of different size.
                const double v = structure_functions::volumeelement(i, j, k);
                volume += v;
                potential +=
                    structure_functions::averageparameter(std::span<const double>(values.data(), count),
                                                          std::span<const double>(shares.data(), count),
                                                          std::span<const bool>(marks.data(), count)) *
                    v;
            }
    // No unknown of the electrolyte: its average is taken as 0.
    const double average = volume > 0.0 ? potential / volume : 0.0;
    out::write("(A,EN18.6,A,I1,A)", {" TotalPotential         = ", potential, " [V m^", d, "]"});
    out::write("(A,EN18.6,A,I1,A)", {" TotalElectrolyteVolume = ", volume, " [m^", d, "]"});
    out::write("(A,EN18.6,A)", {" PotentialInfinity      = ", average, " [V]"});
    return average;
}

} // namespace sq3::mod_interfacedensity
