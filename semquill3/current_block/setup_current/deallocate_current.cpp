/*
 * Selects the assembly routine for the run's dimension and 3D method, and releases what such
 * assemblies allocated. Matrix arrays go through one helper that ends the run when an array is
 * absent, so builds and releases must alternate strictly. The assembly in 2D and isotropic 3D
 * likewise refuses a store that is still allocated. Contacts are handled more leniently and may be
 * released repeatedly.
 */
#include "current_block/setup_current/deallocate_current.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/setup_current/current_setup1d.hpp"
#include "current_block/setup_current/current_setup2d3d.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <string>

namespace sq3::mod_deallocate_current {

namespace {

namespace c = current;

bool anisotropic() {
    // Compares the first seven characters only, so longer spellings that begin with "anisotr"
    // match too; a shorter setting does not.
    return control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
}

// Releasing an array that is not allocated ends the run, naming it.
template <class A> void release(A& a, const std::string& name) {
    if (!a.allocated()) {
        out::print({"Error deallocate_current: " + name + " is not allocated."});
        stop();
    }
    a.deallocate();
}

} // namespace

void currentmatrix(std::string_view chargec) {
    switch (module_common_masks::domain_dimension) {
    case 1:
        current_setup1d::currentmatrix1d(chargec);
        return;
    case 2:
        current_setup2d3d::currentmatrix2d3d(chargec);
        return;
    case 3:
        if (anisotropic()) {
            if (chargec != "el" && chargec != "hl") {
                out::print({"Error CurrentMatrix: chargeC ill-defined."});
                stop();
            }
            // Electrons use block 1 and holes block 2, so the matching release is
            // deallocate_current_coupled with that number, not deallocate_current.
            setup_currentmatrix3d_aniso::currentmatrix_for_coupled_aniso(chargec == "el" ? 1 : 2, chargec,
                                                                         "matrix");
            return;
        }
        current_setup2d3d::currentmatrix2d3d(chargec);
        return;
    default:
        out::print({"Error CurrentMatrix: domain_dimension ill-defined."});
        stop();
    }
}

void deallocate_current() {
    release(c::matrixindicesm, "matrixindicesM");
    release(c::matrixwertev, "matrixwerteV");
    release(c::bv, "bV");
    release(c::diagv, "diagV");
    release(c::matrixposv, "matrixposV");
}

void deallocate_current_coupled(int whichmatrix) {
    // The range is checked first because the number selects the block and the arrays of current_3d
    // below.
    if (whichmatrix < 1 || whichmatrix > 4) {
        out::print({"Error deallocate_current_coupled: whichmatrix out of range."});
        stop();
    }
    c::currentmatrixv& m = c::block(whichmatrix);
    // In 1D this array comes in addition to those released below.
    if (module_common_masks::domain_dimension == 1) release(m.db1dv, "CurMatV(whichmatrix)%db1dV");
    if (!anisotropic()) {
        release(m.matrixindicesm, "CurMatV(whichmatrix)%matrixindicesM");
        release(m.matrixwertev, "CurMatV(whichmatrix)%matrixwerteV");
        release(m.bv, "CurMatV(whichmatrix)%bV");
        release(m.diagv, "CurMatV(whichmatrix)%diagV");
        release(m.matrixposv, "CurMatV(whichmatrix)%matrixposV");
        return;
    }
    release(m.bv, "CurMatV(whichmatrix)%bV");
    const std::string k = std::to_string(whichmatrix);
    release(current_3d::ija(whichmatrix), "ija_" + k);
    release(current_3d::sa(whichmatrix), "sa_" + k);
}

void deallocate_current_cluster() {
    // Without contacts the call does nothing, so a second call in a row is allowed.
    if (c::current_clusterm.empty()) return;
    c::current_clusterm.clear();
    c::current_contact_cells.clear();
}

} // namespace sq3::mod_deallocate_current
