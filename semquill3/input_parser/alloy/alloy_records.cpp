/*
 * Defines the record arrays of all alloy profile kinds and the settings of the alloy sweep. Both
 * namespaces hand their own reset to run_state, and each reset empties its arrays, after which
 * allocate_alloy_structures must size them again before a record can be filled.
 */
#include "input_parser/alloy/alloy_records.hpp"

#include "common/run_state.hpp"

namespace sq3::mod_para_alloy {

std::vector<type_gaussian_3d> para_gaussian_3d, para_one_m_gaussian_3d, para_xy_gaussian_3d,
    para_xy_one_m_gaussian_3d;
std::vector<type_gaussian_2d> para_gaussian_2d, para_one_m_gaussian_2d, para_xy_gaussian_2d,
    para_xy_one_m_gaussian_2d;
std::vector<type_gaussian_1d> para_gaussian_1d, para_one_m_gaussian_1d, para_xy_gaussian_1d,
    para_xy_one_m_gaussian_1d;
// Kinds with the same fields share a record type, so only the array a record sits in, and its
// function number, tell a linear from a parabolic profile.
std::vector<type_linear> para_linear, para_parabolic, para_xy_linear;
std::vector<type_fermifunction> para_fermifunction;
std::vector<type_xy_constant> para_xy_constant;
std::vector<type_bilinear> para_bilinear, para_biparabolic, para_xy_bilinear;
std::vector<type_triparabolic> para_triparabolic;
std::vector<type_axial> para_inv_triangle, para_trumpet, para_onion;

void reset() {
    // A braced list of pointers needs a single element type, hence one loop for each record type.
    // An array added above must also join its loop here, or its records would survive a reset.
    for (auto* v :
         {&para_gaussian_3d, &para_one_m_gaussian_3d, &para_xy_gaussian_3d, &para_xy_one_m_gaussian_3d})
        v->clear();
    for (auto* v :
         {&para_gaussian_2d, &para_one_m_gaussian_2d, &para_xy_gaussian_2d, &para_xy_one_m_gaussian_2d})
        v->clear();
    for (auto* v :
         {&para_gaussian_1d, &para_one_m_gaussian_1d, &para_xy_gaussian_1d, &para_xy_one_m_gaussian_1d})
        v->clear();
    for (auto* v : {&para_linear, &para_parabolic, &para_xy_linear})
        v->clear();
    para_fermifunction.clear();
    para_xy_constant.clear();
    for (auto* v : {&para_bilinear, &para_biparabolic, &para_xy_bilinear})
        v->clear();
    para_triparabolic.clear();
    for (auto* v : {&para_inv_triangle, &para_trumpet, &para_onion})
        v->clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_para_alloy

namespace sq3::mod_para_constant {

std::vector<alloy_records::type_constant> para_constant;
// The starting values equal those set by reset, so the state is the same before and after it: no
// sweep, no steps.
bool alloysweepl = false;
int alloysweepnumberofsteps = 0;
double alloysweepconcstep = 0.0;

void reset() {
    para_constant.clear();
    alloysweepl = false;
    alloysweepnumberofsteps = 0;
    alloysweepconcstep = 0.0;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_para_constant
