// The run-wide state of the contact block reduction (CBR): the controls read
// from "$CBR-current" with what the checks derive from them (control_cbr),
// and the lead table with the per-step state of the device (cbr_mod).
//
// Vocabulary. The "main region" is the quantum cluster of the device; a lead
// is a quantum cluster of its own beside it, two grid planes thick along its
// propagation direction (in 1D the two ends of the main region, one point
// each). The contact points of a lead are its n_c points on the face towards
// the device. The CBR solves each single-band equation of its carrier once per
// degenerate copy (valley): the CBR equations t = 1 .. total_num_sg number the
// pairs (single-band equation k, degeneracy index j), k outermost, and every
// per-equation array uses this numbering. The contact space ("reduced space")
// has dim_mat entries, lead by lead, mode by mode.
//
// Index base and units. Every array counts from 1 (farray). Energies in eV,
// lead spacings in metres, masses in units of the free-electron mass.
//
// Lifecycle. get_control_cbr reads the controls and builds the lead table at
// every outer step (releasing the previous one). allocate_cbr and
// deallocate_cbr hold the per-step arrays, those of cbr_mod and those of each
// lead record, for one bias step; allocating an array that is held, or
// releasing one that is not, stops the run naming the array.
#pragma once

#include "numerical_library/farray.hpp"

#include <array>
#include <complex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace sq3::control_cbr {

extern bool calculatecbr_l;          // "calculate-CBR"
extern bool calculatecbr_dos_l;      // "calculate-CBR-DOS"
extern bool selfconsistentcbr_l;     // "self-consistent-CBR"
extern bool extractquasifermilevell; // "extract-quasi-Fermi-level" (true at start)
extern bool read_in_cbr_statesl;     // "read-in-CBR-states"
extern bool returncbrdensityl;       // the density calculation takes the CBR density
// Output directory; its value is the prefix of every CBR file name (it ends
// in a separator). Empty until a "$CBR-current" is read.
extern std::string cbr_directoryc;
extern int main_qr_num; // quantum region of the device
extern int num_leads;
// Closed-device eigenvectors used: three equal entries (not allocated until read).
extern array1<int> num_eigenvectors_used;
extern double e_min, e_max;       // eV
extern int num_energy_gridpoints; // num-energy-steps + 1
extern bool adaptiveenergygridl;
// "no", "AdaptiveExponentialGrid", "AdaptiveLinearGrid" or "AdaptiveGridNEGF".
extern std::string adaptiveenergygridc;
// "semquill3-quantum-cluster", "CBR-quantum-cluster" or "CBR-lead-Hamiltonian".
extern std::string cbr_leadmodesc;
// Derived by the checks: the carrier ("el" or "hl"), its single-band
// equations in the main region and their degeneracies, and the size of the
// contact matrix.
extern std::string cbr_chargec;
extern int num_sg_cbr;
extern array1<int> num_deg_v;
extern int dim_mat;
// Factor of the adaptive energy grid (fixed).
extern double grid_factor;
// Refinement of the energy grid of the external-voltage-sweep CBR.
extern double eps_e, weight_e, weight_t;
extern bool log_res_l;

// Eigenvectors used for CBR equation c (0 before they are read). The table
// has three equal entries, so later equations read the first.
inline int eigenvectors_used(int c) {
    const int entries = num_eigenvectors_used.allocated() ? num_eigenvectors_used.extent(1) : 0;
    return entries == 0 ? 0 : num_eigenvectors_used(c <= entries ? c : 1);
}

void reset();

} // namespace sq3::control_cbr

namespace sq3::cbr_mod {

// One lead. The per-step arrays are held from allocate_cbr (or the geometry
// set-up, which creates lead_potentialm and lead_modesm anew on every call)
// to deallocate_cbr; lead_modesm is released by the state preparation.
struct cbr_lead {
    int num_contact_points = 0;            // n_c: 1 in 1D, half the lead cluster's points in 2D/3D
    std::array<int, 3> lead_points_xyzv{}; // points of the lead cluster along x, y, z
    double contact_spacing = 0.0;          // spacing along the propagation direction at the contact, m
    array1<double> effective_massv;        // (total_num_sg), m0
    array1<int> contact_to_devicev;        // (n_c): device (main-region) point behind each contact point
    array1<int> contact_to_leadv;          // (n_c): the point in the lead's own cluster
    bool lead_below_device_l = false;      // the lead lies on the low side of the device
    int lead_qr_num = 0;                   // quantum region of the lead
    int propagation_direction = 0;         // 1, 2, 3 for x, y, z
    std::string propagation_directionc;    // "x", "y" or "z"
    array1<int> num_modes_used;            // (3): modes used, three equal entries
    array2<double> mode_energiesm;         // (mode, CBR equation), eV
    array3<double> projectionsm;           // (mode, eigenvector, CBR equation)
    array2<double> lead_modesm;            // (mode, contact point)
    array2<double> lead_potentialm;        // (contact point, CBR equation), eV
    // (device point, energy point, CBR equation): each equation keeps its own
    // LDOS, so its density and LDOS files are formed from that equation's.
    array3<double> lead_ldosm;
    array2<double> lead_integrated_ldosm; // (CBR equation, energy point)
    double chemical_potential = 0.0;      // eV

    // Modes used for CBR equation c (0 when unset). The table has three
    // equal entries, so later equations read the first.
    int modes(int c) const {
        const int entries = num_modes_used.allocated() ? num_modes_used.extent(1) : 0;
        return entries == 0 ? 0 : num_modes_used(c <= entries ? c : 1);
    }
    // The names the transport code gives these fields.
    double& grid_spacing() { return contact_spacing; }
    double grid_spacing() const { return contact_spacing; }
    // In the built-in 2D example device the contact-to-lead map holds the
    // linear grid index of each contact point.
    array1<int>& contact_to_gridv() { return contact_to_leadv; }
    const array1<int>& contact_to_gridv() const { return contact_to_leadv; }
    array2<double>& mode_energym() { return mode_energiesm; }
    const array2<double>& mode_energym() const { return mode_energiesm; }
    array2<double>& mode_vectorm() { return lead_modesm; }
    const array2<double>& mode_vectorm() const { return lead_modesm; }
    array3<double>& mode_projectionm() { return projectionsm; }
    const array3<double>& mode_projectionm() const { return projectionsm; }
    array3<double>& ldosm() { return lead_ldosm; }
    const array3<double>& ldosm() const { return lead_ldosm; }
    array2<double>& dosm() { return lead_integrated_ldosm; }
    const array2<double>& dosm() const { return lead_integrated_ldosm; }
};

// One closed-device eigenvector on the contact space: dim_mat components.
struct reduced_eigenvector {
    array1<double> vectorv;
};

// The lead table: lead l is element l (at1); empty until "$CBR-current" is read.
extern std::vector<cbr_lead> cbr_leadv;
// Lead l (1 .. num_leads).
inline cbr_lead& lead(int l) {
    return at1(cbr_leadv, l);
}

extern int devicegridpoints;                    // points of the main region
extern int total_num_sg;                        // CBR equations
extern array1<int> total_to_sgv, total_to_degv; // (total_num_sg)
extern array1<int> grid_to_contact;       // (devicegridpoints): lead of a contact's device point, else 0
extern array2<double> cbr_densityv;       // (devicegridpoints, total_num_sg), 1e18 cm^-3
extern array2<double> main_eigenvaluesm;  // (eigenvalue, CBR equation), eV
extern array3<double> main_eigenvectorsm; // (device point, eigenvector, CBR equation)
// (CBR equation, lead, lead, energy point); the double-gate device holds 3 valleys first.
extern array4<double> transmissionm;
extern array1<double> ballisticcurrentv;             // (total_num_sg + 1), A/m^2; the last entry is the sum
extern array1<double> energygridv, energygrid_de_v;  // (num_energy_gridpoints), eV
extern array2<std::complex<double>> identitymatrixm; // (dim_mat, dim_mat)
extern std::vector<reduced_eigenvector> psih0_v;     // eigenvectors of one CBR equation on the contact space
extern array2<std::complex<double>> k_vectorm;       // (lead, mode), 1/Angstrom
extern int maxval_num_modes;
extern array3<std::complex<double>> main_eigenvectors_cm; // multi-band k.p CBR
extern bool quasifermilevell;                             // a trial chemical potential replaces the leads'
extern double quasifermilevel;                            // eV

void reset();

// Gives the array its extents, filled with zeros. An array that is held
// already, or a failed allocation, stops the run naming the routine and the
// array.
[[noreturn]] void held_already(std::string_view routine, std::string_view name);
[[noreturn]] void allocation_failed(std::string_view routine, std::string_view name);
[[noreturn]] void not_held(std::string_view routine, std::string_view name);
template <class T, int R>
void hold(farray<T, R>& a, const std::type_identity_t<std::array<int, R>>& extents, std::string_view routine,
          std::string_view name) {
    if (a.allocated()) held_already(routine, name);
    try {
        a.allocate(extents, T{});
    } catch (const std::bad_alloc&) {
        allocation_failed(routine, name);
    }
}
// The same for an array that the caller replaces on every call.
template <class T, int R>
void renew(farray<T, R>& a, const std::type_identity_t<std::array<int, R>>& extents, std::string_view routine,
           std::string_view name) {
    a.deallocate();
    hold(a, extents, routine, name);
}
// Releases the array; one that is not held stops the run naming it.
template <class T, int R> void release(farray<T, R>& a, std::string_view routine, std::string_view name) {
    if (!a.allocated()) not_held(routine, name);
    a.deallocate();
}

} // namespace sq3::cbr_mod
