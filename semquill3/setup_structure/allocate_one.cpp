/*
 * Creates the fields that live for the whole run and releases them again. Two small helpers guard
 * every array, so creating one twice or releasing one that does not exist stops the run with its
 * name. Sizes come from the material points, the number of unknowns and the number of contacts,
 * all of which must be settled first. The lists in the two public functions must stay in step: a
 * field added to one needs its line in the other.
 */
#include "setup_structure/allocate_one.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current_fields.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/contact_inquiries.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <new>
#include <string>
#include <string_view>

namespace sq3::mod_allocate_one {

namespace {

// Allocates zero-filled, or stops if the array already exists, which would mean allocate_one ran
// twice without a release between. The extents may be of any rank; a failed allocation is left to
// the caller's handler.
template <class A> void create(A& a, std::string_view name, const auto& extents) {
    if (a.allocated()) {
        out::print({"Error allocate_one: ", name, " is already allocated."});
        stop();
    }
    a.allocate(extents, 0.0);
}

// The counterpart of create: a missing array stops the run instead of being passed over.
template <class A> void release(A& a, std::string_view name) {
    if (!a.allocated()) {
        out::print({"Error deallocate_one: ", name, " is not allocated."});
        stop();
    }
    a.deallocate();
}

// Decides whether the 1D current arrays exist. Creation and release both ask it, so the domain
// dimension must not change between them.
bool one_dimensional() {
    return module_common_masks::domain_dimension == 1;
}

} // namespace

void allocate_one() {
    // Two lengths are in use: the 1D currents and the generation are sized by material points, the
    // densities, recombination, Fermi levels and potentials by unknowns. Mixing them up would give
    // an array the wrong extent.
    const int points = define_geometry::n_material_points;
    const int unknowns = gitter::lengvecv;
    using std::array;
    // One handler covers the whole group, so its message names the grid sizes and not the single
    // array that failed.
    try {
        if (one_dimensional()) {
            create(current_1d::current_el1dv, "current_el1dv", array<int, 1>{points});
            create(current_1d::current_hl1dv, "current_hl1dv", array<int, 1>{points});
        }
        create(current::generationmaterialgridv, "generationmaterialgridv", array<int, 1>{points});
        create(physical_data::dens_intrinsicv, "dens_intrinsicv", array<int, 1>{unknowns});
        create(physical_data::intrinsicdensityv, "intrinsicdensityv", array<int, 1>{unknowns});
        create(current::gen_rec_elv, "gen_rec_elv", array<int, 1>{unknowns});
        create(current::gen_rec_hlv, "gen_rec_hlv", array<int, 1>{unknowns});
        create(fermi_level::fermi_nv, "fermi_nv", array<int, 1>{unknowns});
        create(fermi_level::fermi_pv, "fermi_pv", array<int, 1>{unknowns});
        create(potentials::builtinpotential_clv, "builtinpotential_clv", array<int, 1>{unknowns});
        create(potentials::builtinpotentialv, "builtinpotentialv", array<int, 1>{unknowns});
        create(potentials::phiv, "phiv", array<int, 1>{unknowns});
    } catch (const std::bad_alloc&) {
        // The grid passed its point limit but its fields do not fit: name the grid that sizes them.
        out::print({"Error allocate_one: Allocation failed: the fields of the " + std::to_string(points) +
                    " points of the grid (" + std::to_string(unknowns) +
                    " unknowns) do not fit in the memory of this run."});
        memorymanagement::bound_line();
        out::print({" Reduce the nodes of $grid-specification ('x-nodes', 'y-nodes', 'z-nodes')."});
        stop();
    }
    // Clears what an earlier solution may have left behind. This array is not created here and has
    // no line in deallocate_one.
    pass_over_mod::potv_old.deallocate();
    fermi_level::fermi_equilibrium = 0.0;

    // Ohmic and Schottky contacts are counted by control type because only the voltage-controlled
    // ones enter num_contacts; the current-controlled ones are just reported.
    const int ohmic_voltage = mod_num_of_ohmics::num_of_ohmics("voltage");
    const int ohmic_current = mod_num_of_ohmics::num_of_ohmics("current");
    const int schottky_voltage = mod_num_of_schottkys::num_of_schottkys("voltage");
    const int schottky_current = mod_num_of_schottkys::num_of_schottkys("current");
    const int fermis = mod_num_of_fermis::num_of_fermis();
    const int dirichlets = mod_num_of_dirichlets::num_of_dirichlets();
    const int neumanns = mod_num_of_neumanns::num_of_neumanns();
    const int mixed = mod_num_of_mixed::num_of_mixed();

    // Contacts the current equations do not treat are reported and left out.
    const std::string_view current_controlled = " Info allocate_one:  Current-controlled boundary  "
                                                "conditions not yet implemented.  So they are ignored.";
    // The reports are for information: none of them stops the run, and none of these counts enters
    // the sum below.
    if (mixed > 0)
        out::line(
            " Info allocate_one:  Mixed boundary conditions not yet implemented.  So they are ignored.");
    if (ohmic_current > 0) out::line(current_controlled);
    if (schottky_current > 0) out::line(current_controlled);
    if (dirichlets > 0)
        out::line(
            " Info allocate_one:  Dirichlet boundary conditions on current clusters in current equation "
            "not yet defined.  So they are ignored.");
    if (neumanns > 0)
        out::line(" Info allocate_one:  Neumann boundary conditions on current clusters in current equation "
                  "not yet defined.  So they are ignored.");

    // Sets the row count of the contact current array: two ohmic and one Schottky contact under
    // voltage control plus one Fermi contact give 4 rows of 3 columns.
    current::num_contacts = ohmic_voltage + schottky_voltage + fermis;
    // Has its own handler because the size depends on the contacts, so the advice to reduce grid
    // nodes would not fit here.
    try {
        create(current::current_through_contactsv, "current_through_contactsv",
               array<int, 2>{current::num_contacts, 3});
    } catch (const std::bad_alloc&) {
        out::print({"Error allocate_one: Allocation failed."});
        stop();
    }
}

// Needs a completed allocate_one: a second call, or one without it, stops at the first array found
// missing. num_contacts and the equilibrium Fermi level keep their values.
void deallocate_one() {
    if (one_dimensional()) {
        release(current_1d::current_el1dv, "current_el1dv");
        release(current_1d::current_hl1dv, "current_hl1dv");
    }
    release(current::generationmaterialgridv, "generationmaterialgridv");
    release(physical_data::dens_intrinsicv, "dens_intrinsicv");
    release(physical_data::intrinsicdensityv, "intrinsicdensityv");
    release(current::gen_rec_elv, "gen_rec_elv");
    release(current::gen_rec_hlv, "gen_rec_hlv");
    release(fermi_level::fermi_nv, "fermi_nv");
    release(fermi_level::fermi_pv, "fermi_pv");
    release(potentials::builtinpotential_clv, "builtinpotential_clv");
    release(potentials::builtinpotentialv, "builtinpotentialv");
    release(potentials::phiv, "phiv");
    release(current::current_through_contactsv, "current_through_contactsv");
}

} // namespace sq3::mod_allocate_one
