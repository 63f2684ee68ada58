#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"

#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"

namespace sq3 {

namespace bp = band_parameters;

namespace {

int count(const char* name, bp::side s, int n, int b) {
    const auto from = [&](const binary_record& r) {
        const auto& v = s == bp::side::cb ? r.number_of_minima_of_cband : r.number_of_minima_of_vband;
        // The band number is the caller's to keep in range; outside the list
        // the stop names the band instead of reading past it.
        return bp::list_value(name, n, s == bp::side::cb ? "conduction band" : "valence band", v, b);
    };
    return bp::by_kind(
        n, [&](int, const binary_record& r) { return from(r); },
        [&](int, const auto& t) { return from(t.binary_x); },
        [&](int) -> int {
            bp::unknown_model(std::string(name) + ".", "Can't use material model - not implemented yet.");
        });
}

} // namespace

int num_cb_min(int n, int b) {
    return count("num_cb_min", bp::side::cb, n, b);
}
int num_vb_min(int n, int b) {
    return count("num_vb_min", bp::side::vb, n, b);
}

} // namespace sq3
