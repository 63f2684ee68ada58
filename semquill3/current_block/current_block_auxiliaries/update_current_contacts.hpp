// The contact currents at the end of a bias step: the electron, hole and
// total current leaving every current contact, stored with the contact's
// applied voltage in current::current_through_contactsv (internal units:
// A/m^2 in 1D, A/m in 2D, A in 3D) and printed in A/cm^2, A/cm or A, with
// the sum over all contacts, which vanishes when the current is conserved.
//
// A 1D step whose currents were integrated ("integrate-current") takes each
// contact's currents from the integrated current densities of the cells
// next to it; every other 1D step those of the balance of its discrete
// equations, which it leaves in current_1d for every cell. In 2D and 3D a
// contact whose faces conduct more than those of all others together takes
// the balance of its carrier's discrete equations
// (current_functions::balanced_contact_currents); every other contact, and
// every contact of the anisotropic 3D stencil, the current through the
// faces of its surface.
//
// With two contacts of which one lies wholly before the other along an axis
// the total current through every plane of faces between them is compared
// with the current leaving the first contact
// (current_functions::plane_conservation), and last_planes keeps the
// comparison for the convergence check of the step, which holds every
// plane to its allowance. Planes that do not resolve the current (their
// rounding beyond the share of it) do not measure the contact currents: the
// step is then judged by its planes and, as one without planes, by its
// rows and the probe of the whole step.
//
// A caller may hand over the residual of the current rows beyond their
// rounding floor (functionals_newton_coupled::current_rows_beyond_floor),
// computed only where no planes that the step is held to apply: the rows
// bound the change they make to the current of any plane, a contact's own
// faces included (current_functions::planes_shift), and last_rows keeps
// that bound.
//
// A caller may also hand over a probe of the whole step: the contact
// currents after steps of its equations, the Poisson rows' included,
// toward their solution, one where that is near, more where their moves
// shrink slowly, with what is left of the distance beyond the last one. On
// every measured step the probe runs after the conservation line (its
// lines, and those of the solves it makes, follow the line); the largest
// change of a contact's current it finds, with that rest, is kept in
// last_rows. Where that exceeds the allowance the probe runs a second time
// with the Poisson rows' residual left out, which tells the change the
// current rows make from the one the Poisson rows add. Where the step is
// held to planes that apply and resolve its current and stand in for its
// current rows (planes_for_rows), the probe takes the Poisson rows alone.
//
// The allowance of a change is 1e-3 of the largest contact current, and at
// least the rounding of the contact currents: each is a sum of as many
// terms as the device has unknowns, of the size of the contacts' carrier
// currents, and a current through faces holds only the digits its level
// differences keep. Under a generation it is at least 1e-4 of the largest current
// of either carrier at the contacts (and the planes' allowance too): a
// current that is zero by symmetry (a lit symmetric resistor at 0 V, whose
// carriers' currents cancel at each contact) is held to what the solve
// resolves of its carriers' currents.
//
// After the probe a line gives what the step's checks measured against
// their allowances, each allowance after the figure it bounds; of planes
// that the probe's further solve of the step judged, where it leaves the
// plane nearest its allowance, and, where it brings none nearer the contact
// current, that they stand at the rounding of their faces
// (last_planes_at_rounding).
#pragma once

#include "current_block/setup_current/current_extraction.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sq3::mod_update_current_contacts {

// The comparison of the last call (applies false where there was none).
extern current_functions::plane_check last_planes;
// The same comparison where the probe's steps of the last call end, for a
// step whose planes it judges (see last_planes_at_rounding); applies false
// where it judged none.
extern current_functions::plane_check last_planes_after;
// The comparison of the planes at the present fields with the current
// leaving contact 1 as contact_currents gives it (the contacts defined);
// applies false where the step has no planes that measure its current.
current_functions::plane_check present_planes();

// Whether the planes of the last call that stand off the contact current
// by more than the share of it stand where the rounding of their faces
// leaves them, for a step held to its planes whose rows they do not stand
// in for (the coupled Newton's in 2D). The probe's further solve of the
// step (its Newton steps on the rows beyond their rounding floor) tells:
// where it brings every plane within its allowance, or one such plane within
// the share or to a tenth of its deviation (current_functions::
// planes_brought_nearer), the step's bound was too loose and the planes
// judge it, within their allowance or beyond it; where it leaves them as
// far off, a tighter bound would not move them either, and they stand at
// the rounding of their faces, which their allowance only estimates (where
// their levels lie a few units in the last place apart, the majority side
// of a p+n diode, the rounding can exceed the estimate several times, as
// the kernel's rounding decides). last_planes_judged tells whether the
// further solve judged them (false where no plane is off by more than the
// share or no further solve ran; last_planes_at_rounding is then false).
extern bool last_planes_judged, last_planes_at_rounding;

// The electron and hole currents of every contact (1 .. num_current_clusters).
using contact_table = std::vector<std::array<double, 2>>;

// The rows a probe takes: every row of the step, the current rows alone
// (the Poisson rows asking for no change of their own), or the Poisson rows
// alone.
enum class probe_rows { whole_step, current_rows, poisson_rows };

// What a probe found: the contact table where its steps ended; the part
// of the distance to the solution that the shrinking of its last moves
// leaves beyond that table (0 after a single step; infinite where the moves
// do not shrink or the steps are not numbers), in the units of the
// contact currents; the words of what it did in the checks line (empty:
// those of its step_probe); and, where probe_bounds asks for them, the
// planes where its steps end (present_planes).
struct probe_result {
    contact_table table;
    double rest = 0.0;
    std::string words;
    std::optional<current_functions::plane_check> planes;
};

// The allowance of a probe's distance and the rounding of the contact
// currents, below which a move is noise (see row_check), in the units of
// the contact currents; and whether the probe gives the planes where its
// steps end (probe_result::planes).
struct probe_bounds {
    double allowance = 0.0, rounding = 0.0;
    bool planes = false;
};

// A probe: from the present fields, which it leaves as they were, and the
// step's contact table `from`, the result of its steps of the rows named,
// taken until their moves fall well within the allowance or to the
// rounding; its whole step and its step of the Poisson rows alone in the
// words of the checks line ("one more ..."); and whether it takes the
// Poisson rows (else its whole step is its only one).
struct step_probe {
    std::function<probe_result(probe_rows, const contact_table& from, const probe_bounds& bounds)> step;
    std::string words, poisson_words;
    bool poisson_rows = true;
};

// The largest change of a contact's total current from table `from` to
// table `to`, and the contact (its number) where it is; a change that is
// not a number counts as the largest.
std::pair<double, int> largest_change(const contact_table& from, const contact_table& to);

// The measures of the last call, in the units of the contact currents:
// tested is false where no rows were handed over; bound is the largest
// change of a plane's current that the rows beyond their rounding can make
// (current_functions::planes_shift) and current the current it is held
// against (the scale of the planes, or largest where no planes apply);
// probed tells whether the probe ran, moved is then the largest change of a
// contact's total current it found with the rest its moves leave, at
// contact `moved_contact`; largest is the largest |total current| of the
// contacts, or under a generation the largest current of either carrier at
// them where 1e-4 of that is larger than 1e-3 of the totals (carriers then
// true), rounding the rounding of the contact currents and allowance, which
// moved is held against, the larger of 1e-3 of largest (with carriers
// 1e-4) and rounding;
// words are those of the probe's steps, and poisson_only tells whether it
// took the Poisson rows alone. split tells whether the second probe ran
// (moved above the allowance); current_moved is then the largest change
// that the current rows alone make and poisson_moved the largest change
// that the Poisson rows add to it, over the contacts.
struct row_check {
    bool tested = false, probed = false, split = false, poisson_only = false, carriers = false;
    double bound = 0.0, current = 0.0, moved = 0.0, largest = 0.0, rounding = 0.0, allowance = 0.0;
    double current_moved = 0.0, poisson_moved = 0.0;
    int moved_contact = 0;
    std::string words;
};

// The allowance of row_check in the words of the warnings: "1e-3 of the
// largest contact current, <largest>" (with carriers "1e-4 of the largest
// carrier current at the contacts, <largest>") or, where the rounding is
// the larger, "the rounding of the contact currents, <rounding>"; where
// every contact current is zero, "the allowance of a step whose contact
// currents are all zero, 0".
std::string allowance_words(const row_check& rows);
// The scale of row_check in those words: "the largest contact current" or
// "the largest carrier current at the contacts".
std::string largest_words(const row_check& rows);
extern row_check last_rows;

// A move of the probe as the messages print it (ESw.d): a move that is not a
// finite number, a step that diverged, is said in words.
std::string moved_figure(double moved, int w, int d);

// Whether the checks measure the step whose currents the table holds: its
// contacts lie at different voltages, or a current equation takes a
// generation (mod_recombination::generation_on), which drives a current at
// equal voltages too. Otherwise the contact current is noise, and so are
// its ratios.
bool measured_step();

// The electron and hole currents leaving every contact at the present
// fields, as the table takes them (the contacts defined); in 1D a step that
// was not integrated also leaves the cells' current densities in current_1d.
// A non-null `rounding` gets, per contact, the rounding of its total current
// that its faces leave (current_functions::carrier_contact_currents; 0 in
// 1D, whose contacts take the cells' currents).
contact_table contact_currents(std::vector<double>* rounding = nullptr);

// Rebuilds the contacts, fills the table, prints it and releases the
// contacts. A number of contacts other than the one the device set-up
// counted ends the run. rows (empty where they do not apply) and probe
// (its step empty where there is none): see above. planes_held: whether
// the step is held to its planes (2D); the line then gives their allowance.
// planes_for_rows (as planes_held where not given): whether planes that
// resolve the current stand in for the step's current rows where the step
// is held to them, or where they lie within their allowance (the block
// iteration of 2D and 3D, whose levels solve the current equations with
// their contact rows at every iteration; the coupled Newton's residual
// holds the contact rows too, which no plane measures, and its rows and
// probe run on).
void update_current_contacts(const std::function<std::vector<double>()>& rows = {},
                             const step_probe& probe = {}, bool planes_held = true,
                             std::optional<bool> planes_for_rows = std::nullopt);

} // namespace sq3::mod_update_current_contacts
