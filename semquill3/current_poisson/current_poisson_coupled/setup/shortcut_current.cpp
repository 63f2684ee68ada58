/*
 * Fills and empties two vectors, one with a carrier's charge density and one with its derivative,
 * whose values hold for the potential at which they were computed. define_shortcut computes them
 * through evaluate, then the public vectors and use flags offer them to readers until
 * deallocate_shortcut empties them. Filling and emptying must alternate for each cache, since both
 * functions test the flag and the vector and end the run on a mismatch. reset clears both caches
 * without such tests.
 */
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/present_densities.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/text_util.hpp"

#include <new>

namespace sq3::shortcut_current {

array1<double> short_densityv;
array1<double> short_other_densityv;
array1<double> short_deriv_densityv;
bool use_densityl = false;
bool use_deriv_densityl = false;

namespace {

// Both views refer to string literals chosen in define_shortcut, not to the caller's modeC, so
// they stay valid after the caller's text is gone.
std::string_view density_carrier;       // "el" or "hl" while the density cache is filled
std::string_view deriv_density_carrier; // the same for the derivative cache

[[noreturn]] void fail(std::string_view message) {
    out::print({message});
    stop();
}

// The values of one mode at every address, in `values`: the densities of
// the present fields, through the values a reuse scope of them keeps
// (present_densities), which are the same computations: the solves of both
// carriers at the same levels, the electrons' and the holes' matrix, ask
// for both densities.
void evaluate(bool derivative, std::string_view carrier, array1<double>& values) {
    // Addresses count from 1, and the vector must already have gitter::lengvecv elements.
    for (int a = 1; a <= gitter::lengvecv; ++a)
        values(a) = derivative ? present_densities::deriv_density_at(a, carrier)
                               : present_densities::density_at(a, carrier);
}

} // namespace

void define_shortcut(std::string_view modeC) {
    const std::string_view mode = input_parser::rtrim(modeC);
    const bool density = mode == "density_n" || mode == "density_p";
    const bool derivative = mode == "deriv_d_n" || mode == "deriv_d_p";
    if (!density && !derivative) fail("Error define_shortcut: 'modeC' ill-defined.");
    // The name has passed the check above, so its last letter is enough to pick the carrier:
    // "deriv_d_p" ends in p and gives "hl".
    const std::string_view carrier = mode.back() == 'n' ? "el" : "hl";
    // The two references bind to the flag and vector of the chosen mode, so one body serves both
    // caches and the other cache is neither tested nor changed.
    bool& used = density ? use_densityl : use_deriv_densityl;
    array1<double>& cache = density ? short_densityv : short_deriv_densityv;
    if (used)
        fail(density
                 ? "Error define_shortcut: 'use_densityL'  must be .FALSE. when 'define_shortcut' is called."
                 : "Error define_shortcut: 'use_deriv_densityL'  must be .FALSE. when 'define_shortcut' is "
                   "called.");
    if (cache.allocated())
        fail(density
                 ? "Error define_shortcut: 'short_densityV'  must not be allocated when 'define_shortcut' "
                   "is called."
                 : "Error define_shortcut: 'short_deriv_densityV'  must not be allocated when "
                   "'define_shortcut' is called.");
    // The values go into a work vector first, so that the cache is set only
    // once it holds all of them.
    array1<double> work;
    try {
        work.allocate({gitter::lengvecv}, 0.0);
    } catch (const std::bad_alloc&) {
        fail(density ? "Error define_shortcut: Allocation of 'short_densityV' failed."
                     : "Error define_shortcut: Allocation of 'short_deriv_densityV' failed.");
    }
    evaluate(derivative, carrier, work);
    array1<double> other;
    // Only the density mode needs the second carrier. For "density_n", short_densityv gets the
    // electrons and short_other_densityv the holes; a derivative mode leaves short_other_densityv
    // as it was.
    if (density) {
        try {
            other.allocate({gitter::lengvecv}, 0.0);
        } catch (const std::bad_alloc&) {
            fail("Error define_shortcut: Allocation of 'short_densityV' failed.");
        }
        evaluate(false, carrier == "el" ? "hl" : "el", other);
        short_other_densityv = std::move(other);
    }
    cache = std::move(work);
    // The flag is raised after the moves, so a set flag implies that the vectors behind it are
    // filled.
    used = true;
    (density ? density_carrier : deriv_density_carrier) = carrier;
}

// The names carry no carrier suffix here: "density" empties that cache whichever carrier it holds,
// while "density_n" ends the run as ill-defined.
void deallocate_shortcut(std::string_view modeC) {
    const std::string_view mode = input_parser::rtrim(modeC);
    if (mode == "density") {
        if (!use_densityl)
            fail("Error deallocate_shortcut: 'use_densityL'  must be .TRUE. when 'deallocate_shortcut' is "
                 "called.");
        if (!short_densityv.allocated())
            fail("Error deallocate_shortcut: 'short_densityV'  must be allocated when 'deallocate_shortcut' "
                 "is called.");
        short_densityv.deallocate();
        short_other_densityv.deallocate();
        use_densityl = false;
        density_carrier = {};
    } else if (mode == "deriv_d") {
        if (!use_deriv_densityl)
            fail("Error deallocate_shortcut: 'use_deriv_densityL'  must be .TRUE. when 'deallocate_shortcut' "
                 "is called.");
        if (!short_deriv_densityv.allocated())
            fail("Error deallocate_shortcut: 'short_deriv_densityV'  must be allocated when "
                 "'deallocate_shortcut' is called.");
        short_deriv_densityv.deallocate();
        use_deriv_densityl = false;
        deriv_density_carrier = {};
    } else {
        fail("Error deallocate_shortcut: 'modeC' ill-defined.");
    }
}

std::string_view short_density_carrier() {
    return density_carrier;
}

std::string_view short_deriv_density_carrier() {
    return deriv_density_carrier;
}

// Unlike deallocate_shortcut it tests neither flags nor allocation, and it returns flags and
// carrier names to their starting values.
void reset() {
    short_densityv.deallocate();
    short_other_densityv.deallocate();
    short_deriv_densityv.deallocate();
    use_densityl = false;
    use_deriv_densityl = false;
    density_carrier = {};
    deriv_density_carrier = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::shortcut_current
