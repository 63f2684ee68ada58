/*
 * Defines the run-wide current fields of two namespaces and hands one reset function for both to
 * run_state through a static registrar.
 */
#include "current_block/current_fields.hpp"

#include "common/run_state.hpp"

namespace sq3::current {

array1<double> gen_rec_elv, gen_rec_hlv;
array1<double> generationmaterialgridv;
array2<double> current_through_contactsv;
int num_contacts = 0;

void reset_fields() {
    gen_rec_elv = {};
    gen_rec_hlv = {};
    generationmaterialgridv = {};
    current_through_contactsv = {};
    num_contacts = 0;
    // These are defined further down; the header's extern declarations make them visible here.
    current_1d::current_el1dv = {};
    current_1d::current_hl1dv = {};
    current_1d::integrated_currentl = false;
}

namespace {
const run_state::registrar registered{reset_fields};
} // namespace

} // namespace sq3::current

namespace sq3::current_1d {

array1<double> current_el1dv, current_hl1dv;
bool integrated_currentl = false;

} // namespace sq3::current_1d
