// Currents from the solved quasi-Fermi levels, with the box geometry of the
// current equations: the current through the box faces of a node inside one
// of its octant cells, the total current of a carrier leaving a contact,
// the net recombination of a node in one octant, and in 1D the box-face
// current density of every cell.
//
// A component is n mu (F2 - F1) / h times the face area: n the mean of the
// two end densities (C/m^3), mu the edge mobility (m^2/Vs), F the
// quasi-Fermi potentials (V); a current in A (3D), A/m (2D), A/m^2 (1D),
// signed so that it leaves the node's box. Octant o = 1 + x + 2y + 4z, with
// x, y, z set for the cell on the upper side along that axis.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace sq3::current_functions {

// One component per simulated axis for octant oct of node (i, j, k); with
// minimum_densityl the face density is raised to the model's floor; with
// current_densityl the components are divided by their face areas; a
// non-null `conductance` gets the faces' n mu area / h added, a non-null
// `level_conductance` each face's n mu area / h times the larger |level|
// (V) of its two ends.
std::vector<double> extract_current(int i, int j, int k, int oct, std::string_view chargec,
                                    bool minimum_densityl, bool current_densityl = false,
                                    double* conductance = nullptr, double* level_conductance = nullptr);

// The current of carrier "el" or "hl" leaving contact `contact` (1 ..
// num_current_clusters) through the faces of its surface nodes.
double current_through_contact(int contact, std::string_view chargec);

// The total current of both carriers through the planes of faces between
// two contacts of which one lies wholly before the other along some axis
// (exactly two contacts, every surface node of one before every surface
// node of the other along that axis; the first such axis): each plane (the
// faces between node layers m and m + 1 along the axis, for m from the last
// layer of the lower contact to the one before the first layer of the
// upper one) carries the current that leaves the lower contact.
// largest_deviation is the largest |plane current - contact_current| over
// the planes. Each plane is allowed 1e-3 of |contact_current|, the
// rounding of its face currents (each face's conductance times 16 units
// in the last place of the largest level of its carrier, and a few of its
// own value) and the rounding of the contact current it is compared with;
// plane_deviation and plane_allowance are those of the plane
// whose deviation comes nearest its allowance (the largest ratio), and a
// deviation above its allowance shows levels that do not solve the current
// equations. Under a generation the share is that of the carrier rule
// (share_of_current, with the largest carrier current at the contacts that
// the caller hands over; carriers then true). scale is the current the
// allowance is a share of, |contact_current| or that carrier current.
// All in the units of the contact current. resolves is false where the
// rounding of some plane (that of its faces and of the contact current)
// exceeds the share: such planes cannot tell a current off by the share
// from their rounding (the planes of a majority carrier's faces at low
// bias: up to 300 times the current of a p+n Si diode at 0.03 V), and the
// contact currents are then judged by the probe of the whole step; each
// plane is still held to its own allowance, which levels that do not solve
// the current equations exceed (the 2D diode's plane beside its p contact,
// 3.5e-2 off at 0.1 V where its rounding is 6.1e-3).
// The planes whose deviation exceeds the share (rule.allowance()) carry
// another current than the contact's: where their rounding allows it, so
// that no plane lies beyond its allowance, the current densities there are
// rounding, not the current. off_planes counts them, off_from and off_to are
// the node layers below the first and above the last of them along the
// axis, off_largest the largest deviation among them.
// beyond_planes counts the planes whose deviation exceeds their allowance;
// deviations and allowances hold each plane's, in the order of the planes
// along the axis.
// `applies` is false (and the rest 0) where the geometry has no such
// planes. Isotropic stencil only.
struct plane_check {
    bool applies = false, carriers = false, resolves = true;
    int axis = 0, planes = 0, off_planes = 0, off_from = 0, off_to = 0, beyond_planes = 0;
    double contact_current = 0.0, scale = 0.0, largest_deviation = 0.0, plane_deviation = 0.0,
           plane_allowance = 0.0, share = 0.0, off_largest = 0.0;
    std::vector<double> deviations, allowances;
};
// first_contact_current: the total current leaving contact 1 (its balance
// current); the planes are compared with it, or with its negation when
// contact 1 is the upper one. carrier_scale: the largest current of either
// carrier at the contacts where a generation drives them, else 0.
// first_contact_rounding: the rounding of first_contact_current (see
// carrier_contact_currents).
plane_check plane_conservation(double first_contact_current, double carrier_scale = 0.0,
                               double first_contact_rounding = 0.0);

// For a quantity of every address (1 .. lengvecv) that changes the current
// of the planes of plane_conservation by its value, such as the residual of
// a node's current rows: the largest change it makes to the current of a
// plane between the two contacts, from either contact (the largest |sum|
// over the node layers between one contact and a plane). Where no two
// contacts lie one before the other, the sum of the |values|, which bounds
// the change of any surface's current.
double planes_shift(std::span<const double> row_values);

// Whether a further solve of a step, whose planes `before` lie beyond their
// allowance and stand where the solve leaves them in `after`, brings them
// nearer the contact current: every plane within its allowance, or a plane
// off by more than the share that lay beyond its allowance and that it
// brings within the share of the current (the field resolved there) or to
// a tenth of its deviation at most, or whose faces round by at most the
// share and that it brings within the share, or whose faces round by at
// most the current the share is of and that it brings within a tenth of the
// share. Planes at the rounding of their faces stay as far off: the further
// solve moves only levels whose rows lie beyond their rounding floor; a
// plane whose faces round by many times the current falls within the share
// by chance.
bool planes_brought_nearer(const plane_check& before, const plane_check& after);

// The currents of carrier "el" or "hl" leaving every contact. In 2D and
// 3D (the isotropic stencil) with more than one contact a contact whose
// faces conduct more than those of all others together takes the net
// source of the free nodes less the others' currents (the balance of the
// discrete equations), elsewhere the current through its faces. The
// current matrix must not be assembled.
// With each current its rounding: that of the faces it sums (the face
// current of a carrier in the majority, whose level differences are a few
// units in the last place of the levels, holds only the digits those
// leave), for a balance current that of the other contacts' faces; 0 on
// the anisotropic 3D stencil, which gives no conductance.
struct carrier_contact_currents {
    std::vector<double> current, rounding;
};
carrier_contact_currents balanced_contact_currents(std::string_view chargec);

// The net rate of the current equation of carrier chargec, times |q|, at the
// address of node (i, j, k) seen from `octant`: getrecombinationrate("total")
// less the generation there (mod_recombination::generation_at), so that the
// box equations take the imported and the light generation as the
// integrated 1D current does.
double get_net_recombination(int i, int j, int k, int octant, std::string_view chargec);

// v(b) - v(a), where an index counts only when it is at least 1 and less
// than the size of v (otherwise its term is 0).
double getcurrent(int a, int b, std::span<const double> v);

// 1D: the current of one carrier leaving contact `contact` taken from the
// cells' current densities v next to it: getcurrent(first - 2, last + 2, v)
// with the first and last point of the contact.
double current_1d_of_contact(int contact, std::span<const double> v);

// 1D: current_1d's current densities of every cell from the box-face
// current of the present levels and potential, for a step whose currents
// were not integrated.
void box_face_current_1d();

} // namespace sq3::current_functions
