/*
 * Sets up and tears down the arrays that one contact block reduction step works on, and answers
 * small queries about them. The arrays themselves live in cbr_mod and are sized from the controls
 * in control_cbr, so both must be filled before allocate_cbr runs. That call numbers the
 * equations, holds the arrays, then builds the identity, the energy grid and the lead chemical
 * potentials; deallocate_cbr undoes it. A file-local flag records which of the two ran last and
 * lets the end-of-step release do nothing when there is nothing to give back. The look-ups at the
 * end read the numbering and contact tables, so they depend on that allocation.
 */
#include "CBR/allocate_cbr.hpp"

#include "CBR/cbr_data.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <algorithm>

namespace sq3::allocate_cbr_mod {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;

constexpr std::string_view allocating = "Allocate_CBR";
constexpr std::string_view releasing = "Deallocate_CBR";

// allocate_cbr ran and deallocate_cbr has not yet.
bool held = false;

// Clears the flag alone; the arrays in cbr_mod are not touched here.
void reset() {
    held = false;
}
const run_state::registrar registered{reset};

// Largest entry of the eigenvector counts (0 before they are read).
int eigenvectors_used() {
    // One array extent has to serve every equation, hence the largest count and not the count of a
    // particular one.
    const auto& v = cc::num_eigenvectors_used;
    return v.allocated() && v.size() > 0 ? *std::max_element(v.begin(), v.end()) : 0;
}

// Contact points of lead i: 1 in 1D, half the points of its region otherwise.
int contact_points(int i) {
    if (module_common_masks::domain_dimension == 1) return 1;
    // A lead region consists of two equal planes of points and only one of them is the contact. A
    // region of 2 x 21 = 42 points therefore gives 21 contact points, and an odd count cannot be
    // split this way.
    const int d = gitter::dim_qrv(cm::lead(i).lead_qr_num);
    if (d % 2 != 0) {
        out::print(
            {"Error Allocate_CBR: I expect an even number of contact grid points in a 2D or 3D simulation."});
        out::print({"lead no. ", i});
        out::print({"dim_qr_lead = ", d});
        stop();
    }
    return d / 2;
}

} // namespace

void allocate_cbr() {
    // Every lead is checked before anything is held.
    for (int i = 1; i <= cc::num_leads; ++i)
        contact_points(i);

    // The total is summed first because it is the extent of both numbering tables, which the
    // second pass then fills.
    const int nsg = cc::num_sg_cbr;
    cm::total_num_sg = 0;
    for (int k = 1; k <= nsg; ++k)
        cm::total_num_sg += cc::num_deg_v(k);
    const int t = cm::total_num_sg;
    cm::hold(cm::total_to_sgv, {t}, allocating, "total_to_sgV");
    cm::hold(cm::total_to_degv, {t}, allocating, "total_to_degV");
    // Equations are numbered with the degeneracy index running fastest. Two single-band equations
    // with degeneracies 2 and 1 give t = 3, total_to_sgv = 1, 1, 2 and total_to_degv = 1, 2, 1.
    int n = 0;
    for (int k = 1; k <= nsg; ++k)
        for (int j = 1; j <= cc::num_deg_v(k); ++j) {
            ++n;
            cm::total_to_sgv(n) = k;
            cm::total_to_degv(n) = j;
        }

    // Extents used below: g device points, e eigenvectors, ne energies, t equations, and per lead
    // nc contact points and m modes.
    const int g = cm::devicegridpoints;
    const int e = eigenvectors_used();
    const int ne = cc::num_energy_gridpoints;
    cm::hold(cm::grid_to_contact, {g}, allocating, "grid_to_contact");
    cm::hold(cm::cbr_densityv, {g, t}, allocating, "CBR_densityV");
    for (int i = 1; i <= cc::num_leads; ++i) {
        auto& l = cm::lead(i);
        const int nc = contact_points(i);
        // The largest mode count fits every equation of this lead. Without a count array m is 0,
        // and the mode and projection arrays get an empty first extent.
        const int m = l.num_modes_used.allocated()
                          ? *std::max_element(l.num_modes_used.begin(), l.num_modes_used.end())
                          : 0;
        cm::hold(l.contact_to_leadv, {nc}, allocating, "contact_to_leadV");
        cm::hold(l.contact_to_devicev, {nc}, allocating, "contact_to_deviceV");
        cm::hold(l.effective_massv, {t}, allocating, "effective_massV");
        cm::hold(l.mode_energiesm, {m, t}, allocating, "mode_energiesM");
        cm::hold(l.projectionsm, {m, e, t}, allocating, "projectionsM");
        cm::hold(l.lead_ldosm, {g, ne, t}, allocating, "lead_ldosM");
        // The index order differs from lead_ldosm: here the equation comes first and the energy
        // second, there the energy precedes the equation.
        cm::hold(l.lead_integrated_ldosm, {t, ne}, allocating, "lead_integrated_ldosM");
    }
    cm::hold(cm::main_eigenvaluesm, {e, t}, allocating, "main_eigenvaluesM");
    cm::hold(cm::main_eigenvectorsm, {g, e, t}, allocating, "main_eigenvectorsM");
    cm::hold(cm::transmissionm, {t, cc::num_leads, cc::num_leads, ne}, allocating, "transmissionM");
    cm::hold(cm::ballisticcurrentv, {t + 1}, allocating, "BallisticCurrentV");
    held = true;

    set_identitymatrixm(cc::dim_mat);
    allocateenergygridcbr(ne, cc::e_min, cc::e_max);
    set_chemicalpotential_leads();
}

void deallocate_cbr() {
    cm::release(cm::total_to_sgv, releasing, "total_to_sgV");
    cm::release(cm::total_to_degv, releasing, "total_to_degV");
    cm::release(cm::grid_to_contact, releasing, "grid_to_contact");
    cm::release(cm::cbr_densityv, releasing, "CBR_densityV");
    // Goes through the whole lead table, whereas allocation counts up to num_leads, so the table
    // must keep the same entries between the two calls. lead_modesm is left alone; calc_cbr_states
    // drops it itself.
    for (auto& l : cm::cbr_leadv) {
        cm::release(l.contact_to_leadv, releasing, "contact_to_leadV");
        cm::release(l.contact_to_devicev, releasing, "contact_to_deviceV");
        cm::release(l.effective_massv, releasing, "effective_massV");
        cm::release(l.mode_energiesm, releasing, "mode_energiesM");
        cm::release(l.projectionsm, releasing, "projectionsM");
        // A step that restored its state from a data file never made it.
        l.lead_potentialm.deallocate();
        cm::release(l.lead_ldosm, releasing, "lead_ldosM");
        cm::release(l.lead_integrated_ldosm, releasing, "lead_integrated_ldosM");
    }
    cm::release(cm::main_eigenvaluesm, releasing, "main_eigenvaluesM");
    cm::release(cm::main_eigenvectorsm, releasing, "main_eigenvectorsM");
    cm::release(cm::transmissionm, releasing, "transmissionM");
    cm::release(cm::ballisticcurrentv, releasing, "BallisticCurrentV");
    deallocateenergygridcbr();
    deallocate_identitymatrixm();
    held = false;
}

bool cbr_arrays_held() {
    return held;
}

void deallocate_cbr_of_step() {
    // A second call in the same step does nothing, since deallocate_cbr clears the flag.
    if (held) deallocate_cbr();
}

void allocateenergygridcbr(int n, double e_lo, double e_hi) {
    // A count below 1 stops in the grid spacing with its own message.
    const double de = generalmath::getgridspacing(e_lo, e_hi, n);
    cm::hold(cm::energygridv, {n}, "AllocateEnergyGridCBR", "EnergyGridV");
    double spacing = de;
    generalmath::setupgridarray(e_lo, e_hi, n, spacing, cm::energygridv.flat());
    cm::hold(cm::energygrid_de_v, {n}, "AllocateEnergyGridCBR", "EnergyGrid_dE_V");
    // Filled after setupgridarray, so the widths take the value that spacing has once the grid is
    // built.
    cm::energygrid_de_v.fill(spacing);
}

void deallocateenergygridcbr() {
    cm::release(cm::energygridv, "DeallocateEnergyGridCBR", "EnergyGridV");
    cm::release(cm::energygrid_de_v, "DeallocateEnergyGridCBR", "EnergyGrid_dE_V");
}

void set_chemicalpotential_leads() {
    namespace pr = mod_poisson_regions;
    if (!pr::poisson_regions_allocated) {
        out::print({"Warning Set_ChemicalPotential_Leads: No leads are allocated."});
        for (auto& l : cm::cbr_leadv)
            l.chemical_potential = 0.0;
        return;
    }
    const int contacts = static_cast<int>(pr::poisson_regions.size());
    // Contacts and leads are paired purely by number, which makes sense only when the counts
    // agree.
    if (contacts == cc::num_leads) {
        out::write("(A)", {" Set the chemical potentials (Fermi levels) in the leads..."});
        for (int i = 1; i <= cc::num_leads; ++i) {
            // Ohmic contacts hold their applied voltage; the others 0.
            auto& l = cm::lead(i);
            // An applied voltage of 0.5 V gives -0.5 eV. At 0 V the subtraction yields +0, where a
            // plain sign change would yield -0 and could show up in the printed line.
            l.chemical_potential = 0.0 - pr::region(i).ohmic_bc.applied_voltage; // never -0
            out::write("(A,I2,A,EN18.8,A)",
                       {" Lead ", i, ": chemical potential = ", l.chemical_potential, " [eV]"});
        }
        return;
    }
    // Some contacts exist but not one per lead, so no pairing is possible and the run ends.
    if (contacts >= 1) {
        out::print({"Error Set_ChemicalPotential_Leads: For a CBR simulation,"});
        out::print({"exactly 'num-leads = ", cc::num_leads, "' contacts have to be present."});
        out::print(
            {"number of poisson-clusters = ", contacts, " (should be equal to '2' in a 1D simulation)"});
        stop();
    }
    // Reached only with zero contacts and a nonzero num_leads; unlike a wrong count, this is
    // tolerated with a warning.
    out::write("(A)", {" Warning Set_ChemicalPotential_Leads: No contacts are defined."});
    out::write("(A)", {" Thus the chemical potentials (Fermi levels) in the leads are set to 0 eV."});
    for (auto& l : cm::cbr_leadv)
        l.chemical_potential = 0.0;
}

void set_identitymatrixm(int n) {
    const int m = std::max(n, 0);
    // Only the diagonal is written afterwards, so the zeros elsewhere have to come from renew. A
    // negative n is treated as 0 and gives an empty matrix.
    cm::renew(cm::identitymatrixm, {m, m}, "Set_IdentityMatrixM", "IdentityMatrixM");
    for (int i = 1; i <= m; ++i)
        cm::identitymatrixm(i, i) = {1.0, 0.0};
}

void deallocate_identitymatrixm() {
    cm::release(cm::identitymatrixm, "Deallocate_IdentityMatrixM", "IdentityMatrixM");
}

void allocatepsih0_v(int n, int m) {
    if (!cm::psih0_v.empty()) cm::held_already("AllocatePsiH0_V", "psiH0_V");
    cm::psih0_v.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (auto& r : cm::psih0_v)
        cm::hold(r.vectorv, {m}, "AllocatePsiH0_V", "psiH0_V%vector");
}

void deallocatepsih0_v(int n) {
    if (n > static_cast<int>(cm::psih0_v.size())) cm::not_held("DeallocatePsiH0_V", "psiH0_V");
    // Releases the first n vectors by name; clear() then destroys all records, including those
    // beyond a smaller n.
    for (int i = 1; i <= n; ++i)
        cm::release(at1(cm::psih0_v, i).vectorv, "DeallocatePsiH0_V", "psiH0_V%vector");
    cm::psih0_v.clear();
}

std::pair<int, int> getschroedingerinfo(int t) {
    // Inverse of the numbering made in allocate_cbr; t runs from 1 to total_num_sg.
    return {cm::total_to_sgv(t), cm::total_to_degv(t)};
}

double getcbrdensity(int point, std::string_view carrier, int k) {
    if (carrier != cc::cbr_chargec) return 0.0;
    double sum = 0.0;
    // Adds up the degenerate copies of equation k. With degeneracies 2 and 1, k = 1 collects t = 1
    // and 2. A stored sum of 1e-6 is returned as 1e18.
    for (int t = 1; t <= cm::total_num_sg; ++t)
        if (cm::total_to_sgv(t) == k) sum += cm::cbr_densityv(point, t);
    return sum * 1e24;
}

void specialboundaryconditionscbr(int qr, int point, std::span<std::string> bc) {
    if (!cc::calculatecbr_l || qr != cc::main_qr_num) return;
    if (point == 1) {
        out::print({"Special boundary conditions for CBR (Schroedinger equation):"});
        out::print({"Neumann boundary conditions at contacts, else Dirichlet."});
    }
    const int dim = module_common_masks::domain_dimension;
    // In 1D the answer needs no contact table, so this case returns before the check that the
    // table is allocated.
    if (dim == 1) {
        std::fill(bc.begin(), bc.end(), "neu");
        return;
    }
    if (dim != 2 && dim != 3) stop("Error SpecialBoundaryConditionsCBR: domain_dimension ill-defined.");
    if (!cm::grid_to_contact.allocated()) {
        out::print({"Error neighbor_points_sg: SUBROUTINE Allocate_CBR has not been called yet."});
        out::print({"Please choose appropriate flow-scheme suited for CBR."});
        stop();
    }
    std::fill(bc.begin(), bc.end(), "dir");
    // Zero means the point belongs to no contact; any other entry is the lead number. In 2D, a
    // contact point of a lead with propagation direction 2 ends up with "dir", "neu".
    const int c = cm::grid_to_contact(point);
    if (c != 0) at1(bc, cm::lead(c).propagation_direction) = "neu";
}

} // namespace sq3::allocate_cbr_mod
