// Saving, pinning and restoring the fields around one output step.
#include "profiles/prepare_for_output.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>

namespace sq3::save_for_output {

// These keep the values from before the pinning; only the two functions below and reset() touch
// them in this file.
array1<double> phiv_save, builtinpotentialv_save, builtinpotential_clv_save;
array1<double> fermi_nv_save, fermi_pv_save;
array2<double> e_cm_save, e_vm_save;

namespace {
// Assigning an empty array drops the allocation, so a run that ended between saving and restoring
// leaves no old fields to the next one.
void reset() {
    phiv_save = {};
    builtinpotentialv_save = {};
    builtinpotential_clv_save = {};
    fermi_nv_save = {};
    fermi_pv_save = {};
    e_cm_save = {};
    e_vm_save = {};
}
const run_state::registrar registered{reset};
} // namespace

} // namespace sq3::save_for_output

namespace sq3::mod_prepare_for_output {

namespace sv = save_for_output;
namespace po = potentials;
namespace fl = fermi_level;
namespace pd = physical_data;

namespace {

// Set between prepare_for_output and restore_potentials; a field that was
// never allocated is saved and restored as such.
bool saved = false;
// The flag has to be cleared along with the copies above; left true, it would make the first
// prepare_for_output of a new run stop.
const run_state::registrar registered{[] { saved = false; }};

// The copy must hold its own values, because the field is overwritten in place right after it is
// saved.
template <class A> void save(A& copy, const A& field) {
    copy = field;
}

// Moves the saved array back without copying its elements, then empties the copy explicitly, since
// a moved-from object need not be empty.
template <class A> void take_back(A& field, A& copy) {
    field = std::move(copy);
    copy = {};
}

} // namespace

// A second call without a restore in between would save the pinned values over the true ones, so
// it stops instead.
void prepare_for_output() {
    if (saved) stop("Error prepare_for_output: the fields of the output step are already saved.");
    saved = true;
    save(sv::fermi_nv_save, fl::fermi_nv);
    save(sv::fermi_pv_save, fl::fermi_pv);
    save(sv::builtinpotential_clv_save, po::builtinpotential_clv);
    save(sv::builtinpotentialv_save, po::builtinpotentialv);
    save(sv::phiv_save, po::phiv);
    save(sv::e_cm_save, pd::e_cm);
    save(sv::e_vm_save, pd::e_vm);

    // The clusters must be defined before the loop, which looks up the cluster of each unknown.
    mod_define_poisson_clusters::define_poisson_clusters(false);

    const double e_f = fl::fermi_equilibrium;
    const double q = std::abs(mod_physical_constants::electron_charge);
    const int n = gitter::lengvecv;
    auto set = [](array1<double>& f, int a, double v) {
        if (f.allocated()) f(a) = v;
    };
    for (int adr = 1; adr <= n; ++adr) {
        const auto where = poisson_cluster_routines::get_cluster_from_adr(adr);
        // Unknowns outside the clusters keep their current values.
        if (where.found == 0) continue;
        const auto& c = poisson::cluster(where.cluster);
        // Only kinds 2 to 4 take the first boundary value as V; other kinds use 0. The settings
        // below keep Fermi level = -|q| times potential: with |q| = 1, V = 0.5 and E_F = 0.1 the
        // potentials become 0.4 and the Fermi levels -0.4.
        const double v = c.kind_point >= 2 && c.kind_point <= 4 ? c.bndvalv[0] : 0.0;
        set(po::phiv, adr, v - e_f / q);
        set(po::builtinpotentialv, adr, v - e_f / q);
        set(po::builtinpotential_clv, adr, v - e_f / q);
        set(fl::fermi_nv, adr, e_f - q * v);
        set(fl::fermi_pv, adr, e_f - q * v);
        // The allocation test comes first because the extent is needed for the loop over the
        // bands.
        if (pd::e_cm.allocated())
            for (int b = 1; b <= pd::e_cm.extent(1); ++b)
                pd::e_cm(b, adr) = 0.0;
        if (pd::e_vm.allocated())
            for (int b = 1; b <= pd::e_vm.extent(1); ++b)
                pd::e_vm(b, adr) = 0.0;
    }
}

// Without a preceding save this would replace the live fields by empty arrays, hence the stop.
void restore_potentials() {
    if (!saved) stop("Error restore_potentials: no fields were saved by prepare_for_output.");
    saved = false;
    take_back(fl::fermi_nv, sv::fermi_nv_save);
    take_back(fl::fermi_pv, sv::fermi_pv_save);
    take_back(po::builtinpotential_clv, sv::builtinpotential_clv_save);
    take_back(po::builtinpotentialv, sv::builtinpotentialv_save);
    take_back(po::phiv, sv::phiv_save);
    take_back(pd::e_cm, sv::e_cm_save);
    take_back(pd::e_vm, sv::e_vm_save);
    // The clusters were defined for the output step alone. List and count are cleared together so
    // that they agree, and later code that needs clusters must define them again.
    poisson::poisson_clusterm.clear();
    poisson::num_poisson_clusters = 0;
}

} // namespace sq3::mod_prepare_for_output
