#include "electronic_structure/TightBinding/layer_inquiry_funcs.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

namespace sq3::mod_params_layer {
std::vector<type_atomic_layer> params_layer;
}

namespace sq3::mod_layer_content {
bool layer_presentl = false;
}

namespace sq3::mod_layer_inquiry_funcs {

namespace {

void reset() {
    mod_params_layer::params_layer.clear();
    mod_layer_content::layer_presentl = false;
}
const run_state::registrar registered{reset};

// The record of layer n, or a blank one after the report; the blank record
// is renewed on every such call, so nothing written through it is read back.
mod_params_layer::type_atomic_layer& record(int n) {
    auto& t = mod_params_layer::params_layer;
    if (n >= 1 && n <= static_cast<int>(t.size())) return at1(t, n);
    error(1, n);
    static mod_params_layer::type_atomic_layer blank;
    blank = {};
    return blank;
}

mod_params_layer::type_layer_ion& species(int n, int i) {
    auto& r = record(n);
    if (i == 1 || i == 2) return at1(r.ions, i);
    static mod_params_layer::type_layer_ion blank;
    blank = {};
    return blank;
}

} // namespace

void error(int code, int n) {
    // The layer family shares the report of the ion family.
    reader_trouble::unknown_record("ion", code, n);
}

int number_of_all_layers() {
    return static_cast<int>(mod_params_layer::params_layer.size());
}
int& number_of_layer(int n) {
    return record(n).layer_number;
}
std::string& name_of_ion(int n, int i) {
    return species(n, i).name;
}
double& concentration_of_ion(int n, int i) {
    return species(n, i).content;
}

} // namespace sq3::mod_layer_inquiry_funcs
