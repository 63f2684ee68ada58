#include "input_parser/elastic_constants/elastic_constants.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sq3 {

namespace bp = band_parameters;

std::vector<double> elastic_constants(int n, const bp::alloy_content& alloyc) {
    auto c = bp::by_kind(
        n, [](int, const binary_record& r) { return r.elastic_constants_values; },
        [&](int, const auto& t) {
            return bp::bowed_list("elastic_constants", n, bp::alloy_x("elastic_constants", n, alloyc),
                                  t.binary_x.elastic_constants_values, t.binary_1mx.elastic_constants_values,
                                  t.bow_elastic_constants);
        },
        [](int) -> std::vector<double> {
            bp::unknown_model("elastic_constants", "Can`t use material model - not implemented yet");
        });
    checkelasticconstants(n, c);
    return c;
}

void checkelasticconstants(int n, const std::vector<double>& c) {
    if (std::all_of(c.begin(), c.end(), [](double v) { return v == 0; })) return; // air
    if (c.size() != 3 && c.size() != 5) return;
    // Each condition is written as "holds", so that a NaN operand fails it.
    bool failed = false;
    if (c.size() == 3 && !(c[0] + 2 * c[1] > 0)) {
        out::print({"Error CheckElasticConstants: It must hold: c11 + 2 c12 > 0."});
        failed = true;
    }
    if (c.size() == 5 && !((c[0] + c[1]) * c[3] > 2 * c[2] * c[2])) {
        out::print({"Error CheckElasticConstants: It must hold: ( c11 + c12 ) c33 > 2 c13^2."});
        failed = true;
    }
    if (!(c.back() > 0)) {
        out::print({"Error CheckElasticConstants: It must hold: c44 > 0."});
        failed = true;
    }
    if (!(c[0] > std::abs(c[1]))) {
        out::print({"Error CheckElasticConstants: It must hold: c11 > |c12|."});
        failed = true;
    }
    if (!failed) return;
    std::string values = "elastic constants = [";
    for (double v : c) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", v);
        values += buf;
    }
    values += " ] [GPa]";
    out::print({values});
    out::print({"material number   = ", n});
    std::string name = bp::material_name(n);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    out::print({"material name     = " + name});
    stop();
}

} // namespace sq3
